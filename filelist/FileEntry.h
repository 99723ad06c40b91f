#pragma once

#include "text/TextEncoding.h"

#include <QLocale>
#include <QString>

// One row of the file list. Only location is read again later (by the merge);
// the size text and the text properties are found once, when the entry is made.
struct FileEntry
{
    QString name;
    QString sizeText;
    QString location;
    int imageIndex = 0;
    TextProperties text = {};
    // The encoding a person chose in the list; Unknown: the detected one applies.
    TextEncoding chosenEncoding = TextEncoding::Unknown;

    static FileEntry fromPath(const QString &path, const QLocale &locale = QLocale());
};
