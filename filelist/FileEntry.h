#pragma once

#include "FileSize.h"
#include "TextEncoding.h"

#include <QLocale>
#include <QString>

// One row of the file list. Only location is read again later (by the merge);
// the size and the text properties are found once, in the background, after
// the row is made (see FileFactsReader), and never refreshed.
struct FileEntry
{
    // Values of size besides a byte count.
    static constexpr qint64 Unmeasurable = -1;
    static constexpr qint64 Pending = -2; // the facts are still being read

    QString name;
    QString location;
    qint64 size = Pending;
    TextProperties text = {};
    quint8 imageIndex = 0;
    SizeProblem sizeProblem = SizeProblem::Unreadable; // why, when size is Unmeasurable
    // The encoding a person chose in the list; Unknown: the detected one applies.
    TextEncoding chosenEncoding = TextEncoding::Unknown;
    quint32 id = 0; // given by the list; never reused within it

    bool factsKnown() const { return size != Pending; }
    // "1,024 KB", "无法读取", or pendingText() while the facts are not known.
    QString sizeText(const QLocale &locale = QLocale()) const;
    void setFacts(const FileFacts &facts);
    // Name and location only; the facts are pending.
    static FileEntry fromPath(const QString &path);
    // Shown until the facts are known: in the size column (short enough for
    // its 75 pixels), and as the row's tooltip.
    static QString pendingText();
    static QString pendingToolTip();
};
