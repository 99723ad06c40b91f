#include "filelist/FileEntry.h"

#include "filelist/FileSize.h"
#include "filelist/PathRules.h"

FileEntry FileEntry::fromPath(const QString &path, const QLocale &locale)
{
    FileEntry entry;
    entry.name = FileNamePart(path);
    const qint64 size = QueryFileSize(path, &entry.text);
    entry.sizeText = size < 0 ? UnmeasurableSizeText(path) : FormatByteCount(size, locale);
    entry.location = path;
    return entry;
}
