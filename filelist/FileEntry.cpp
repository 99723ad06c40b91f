/*
 * Turns a row's facts into the text of its size column and stores the facts once they arrive,
 * keeping pending, failed and measured sizes apart.
 */
#include "FileEntry.h"

#include "FileSize.h"
#include "PathRules.h"

using namespace Qt::StringLiterals;

QString FileEntry::sizeText(const QLocale &locale) const
{
    if (!factsKnown())
        return pendingText();
    return size < 0 ? sizeProblemText(sizeProblem) : FormatByteCount(size, locale);
}

void FileEntry::setFacts(const FileFacts &facts)
{
    // Any negative size becomes -1, so a failed read is never mistaken for a pending one (-2).
    size = facts.size < 0 ? Unmeasurable : facts.size;
    sizeProblem = facts.problem;
    text = facts.text;
}

FileEntry FileEntry::fromPath(const QString &path)
{
    FileEntry entry;
    entry.name = fileNamePart(path);
    entry.location = path;
    return entry;
}

QString FileEntry::pendingText()
{
    return u"读取中"_s;
}

QString FileEntry::pendingToolTip()
{
    return u"正在读取文件的大小和编码…"_s;
}
