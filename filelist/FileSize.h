#pragma once

#include "TextEncoding.h"

#include <QLocale>
#include <QString>

// Byte length of the regular file at path, or -1 when it cannot be opened
// for reading or is not a regular file (missing, folder, device, no access),
// or its name did not survive decoding (U+FFFD in it, on POSIX).
// Other programs may hold the file open; no exclusive access is needed.
qint64 QueryFileSize(const QString &path);

// The same, and from the same open the file's text properties into *text
// (readable == false whenever the size is -1): adding a file opens it once.
qint64 QueryFileSize(const QString &path, TextProperties *text);

// Size text as the list shows it: "0 KB", "1 KB", "1,024 KB", "1.50 MB".
// Units are powers of two; the separators come from the locale.
QString FormatByteCount(qint64 bytes, const QLocale &locale = QLocale());

// Size text for the file at path. Where it cannot be measured: why it cannot
// be merged where that is what it is ("设备，不能合并"), else UnmeasurableSizeText().
QString FormatFileSize(const QString &path, const QLocale &locale = QLocale());

QString UnmeasurableSizeText();

// The reason in two steps, so that the file is looked at once (on the facts
// reader's thread) and the text made when a row is shown.
enum class SizeProblem : quint8 { Unreadable, Folder, Device, Pipe, Socket, GarbledName };
SizeProblem findSizeProblem(const QString &path);
QString sizeProblemText(SizeProblem problem);

// What adding a file finds out about it, from one open.
struct FileFacts
{
    qint64 size = -1; // -1: cannot be measured, for the reason in problem
    TextProperties text = {};
    SizeProblem problem = SizeProblem::Unreadable;
};

FileFacts readFileFacts(const QString &path);
