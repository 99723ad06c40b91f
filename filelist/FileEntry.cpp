#include "FileEntry.h"

#include "FileListTexts.h"
#include "PathRules.h"

using namespace Qt::StringLiterals;

QString FileEntry::sizeText(const QLocale &locale) const
{
    if (!factsKnown())
        return FileListTexts::pendingSizeText();
    return FileListTexts::sizeText(size, sizeProblem, locale);
}

void FileEntry::setFacts(const FileFacts &facts)
{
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
