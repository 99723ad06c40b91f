#include "filelist/FileEntry.h"

#include "filelist/FileSize.h"
#include "filelist/PathRules.h"

FileEntry FileEntry::fromPath(const QString &path, const QLocale &locale)
{
    FileEntry entry;
    entry.name = FileNamePart(path);
    entry.sizeText = FormatQueriedSize(QueryFileSize(path, &entry.text), locale);
    entry.location = path;
    return entry;
}
