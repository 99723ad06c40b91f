/*
 * Opens a file once to learn its size and text properties, and turns a failed open into the reason
 * shown in place of a size.
 */
#include "FileFacts.h"

#include "FileIo.h"

FileFacts readFileFacts(const QString &path)
{
    FileFacts facts;
    FileIo::InputFile file;
    FileIo::FileError error;
    if (!file.open(path, &error)) {
        facts.problem = sizeProblemOf(error);
        return facts;
    }
    facts.size = file.size();
    // Detection reads through the file already open, so size and text come from the same file even
    // if the path is replaced meanwhile.
    facts.text = detectTextProperties(
        facts.size, [&file](qint64 offset, char *data, qint64 maxSize) { return file.readAt(offset, data, maxSize); });
    return facts;
}

SizeProblem sizeProblemOf(const FileIo::FileError &error)
{
    // Comes first: a garbled name outranks whatever kind was found.
    if (error.unusableName)
        return SizeProblem::GarbledName;
    switch (error.kind) {
    case FileIo::FileKind::Folder:
        return SizeProblem::Folder;
    case FileIo::FileKind::Device:
        return SizeProblem::Device;
    case FileIo::FileKind::Fifo:
        return SizeProblem::Pipe;
    case FileIo::FileKind::Socket:
        return SizeProblem::Socket;
    case FileIo::FileKind::Missing:
    // A regular file lands here when it exists but would not open.
    case FileIo::FileKind::Regular:
    case FileIo::FileKind::Other:
        break;
    }
    return SizeProblem::Unreadable;
}

QString fileSizeText(const QString &path, const QLocale &locale)
{
    FileIo::InputFile file;
    FileIo::FileError error;
    return file.open(path, &error) ? formatByteCount(file.size(), locale) : sizeProblemText(sizeProblemOf(error));
}
