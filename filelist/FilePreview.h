#pragma once

#include "EncodingDetection.h"
#include "FileFacts.h"

#include <QString>

// The beginning of a file as text, for a quick look before merging it.
struct FilePreview
{
    enum class Status {
        Text,       // text holds its start, decoded
        Empty,      // no bytes, or a byte-order mark alone
        NotText,    // no encoding fits the bytes
        Unreadable, // the file could not be opened or read: problem says why
    };
    Status status = Status::Unreadable;
    SizeProblem problem = SizeProblem::Unreadable;
    qint64 size = 0;
    TextProperties properties; // as detected (the list's tooltip says the same)
    TextEncoding chosen = TextEncoding::Unknown;
    QString text;
    bool cut = false; // the file goes on after text
    // Bytes that are not text in the encoding stop the text there: their offset, else -1.
    qint64 invalidAt = -1;
};

// How much of a file a preview shows.
inline constexpr qsizetype PreviewSize = 8 * 1024;

// Reads the start of the file (enough to detect its encoding, and no more
// whatever its size) and decodes PreviewSize bytes of it in chosen, or else
// the detected encoding. Blocks on a slow file: call it off the window's thread.
FilePreview readFilePreview(const QString &path, TextEncoding chosen = TextEncoding::Unknown);
