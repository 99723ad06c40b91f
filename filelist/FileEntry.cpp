#include "filelist/FileEntry.h"

#include "filelist/PathRules.h"
#include "filelist/FileListTexts.h"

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
    entry.name = FileNamePart(path);
    entry.location = path;
    return entry;
}
