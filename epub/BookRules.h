#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// How a list of text files becomes a book: the chapters' titles and the
// volumes. Pure functions of names and lines; the writer applies them.

// A name that is only a number: digits of any script or Chinese numerals
// ("0001", "１２", "一百二十"), spaces around it ignored.
bool isOnlyNumber(QStringView name);

// A line that a chapter would start with: short (at most 50 characters), not
// a sentence (no "。" at its end), and either 第 + number + a part of a book
// (第十二章, 第3回, 第一卷), Chapter/卷/章 + number, a number then a title
// ("001 出发", "12、归来"), a number alone, or one of the usual named parts
// (序章, 楔子, 后记, 番外…).
bool readsLikeHeading(QStringView line);

// Whether two titles say the same, whatever their spaces and punctuation,
// full or half width, and case.
bool sameTitle(QStringView a, QStringView b);

struct ChapterStart
{
    QString title;
    bool firstLineIsTitle = false; // the first line is the title: not repeated in the body
};

// A chapter's title from its file's name without ".txt" and its first
// non-empty line (without leading spaces): the name; when the name is only a
// number and the line reads like a heading, the line. A first line that says
// the title is not repeated below it.
ChapterStart chapterStart(QStringView nameTitle, QStringView firstLine);

// The volumes of a book made of these files, in order. When the files come
// from two or more folders under the folder that holds them all, each run of
// consecutive files from one such folder is a volume named after that folder;
// files directly in the common folder stand alone. Otherwise: no volumes.
struct BookLayout
{
    QStringList volumeNames;
    QList<int> volumeOf; // per file: an index into volumeNames, or -1
};
BookLayout bookLayout(const QStringList &paths);

// The name of the folder that holds all the files ("雨夜归人" for
// 雨夜归人/卷一/1.txt and 雨夜归人/卷二/1.txt); empty when that is the root.
QString bookFolderName(const QStringList &paths);
