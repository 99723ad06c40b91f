#pragma once

#include <QString>
#include <QStringView>

// Where a name puts its file in a book's numbering, read as the natural
// order reads numbers: the chapter's number, the part of it (上, 中, 下) if
// any, and the series it counts in: the text before the number with the
// numbers in it by value (so 卷一 and 卷二, or 番外 and 第…章, are series of
// their own), within the file's folder.
struct ChapterKey
{
    bool numbered = false; // false: the name has no chapter number to go by
    QString series;
    quint64 number = 0;
    quint64 part = 0; // 0: the whole chapter
    // How the name writes the number around it: "第" and "章", "番外" and "".
    QString before;
    QString after;
};

// folder: the file's folder, as its location gives it.
ChapterKey chapterKey(QStringView name, const QString &folder);
