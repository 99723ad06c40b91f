#pragma once

#include "SizeFormat.h"
#include "TextEncoding.h"

#include <QLocale>
#include <QString>

namespace FileIo {
struct FileError;
}

// What adding a file finds out about it, from one open.
struct FileFacts
{
    qint64 size = -1; // -1: cannot be measured, for the reason in problem
    TextProperties text = {};
    SizeProblem problem = SizeProblem::Unreadable;
};

// The size of the regular file at path and its text properties, read from
// one open; other programs may hold the file open. Anything else (missing,
// folder, device, no access, a name that did not survive decoding) gets
// size -1 and why.
FileFacts readFileFacts(const QString &path);

// Why a file that failed to open has no size, as the list tells it.
SizeProblem sizeProblemOf(const FileIo::FileError &error);

// The size text for the file at path, from an open without the text's look.
QString fileSizeText(const QString &path, const QLocale &locale = QLocale());
