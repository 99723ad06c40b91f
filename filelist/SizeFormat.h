#pragma once

#include <QLocale>
#include <QString>

// Size text as the list shows it: "0 KB", "1 KB", "1,024 KB", "1.50 MB".
// Units are powers of two; the separators come from the locale.
QString formatByteCount(qint64 bytes, const QLocale &locale = QLocale());

QString unmeasurableSizeText();

// Why a file has no size to show, kept with its row in a byte; the text is
// made when the row is shown.
enum class SizeProblem : quint8 { Unreadable, Folder, Device, Pipe, Socket, GarbledName };
// Why it cannot be merged where that is what it is ("设备，不能合并"), else unmeasurableSizeText().
QString sizeProblemText(SizeProblem problem);

// The size column's text: the byte count, or why there is none (size < 0).
QString sizeText(qint64 size, SizeProblem problem, const QLocale &locale = QLocale());
