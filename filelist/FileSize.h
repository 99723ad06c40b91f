#pragma once

#include <QLocale>
#include <QString>

// Byte length of the regular file at path, or -1 when it cannot be opened
// for reading or is not a regular file (missing, folder, device, no access).
// Other programs may hold the file open; no exclusive access is needed.
qint64 QueryFileSize(const QString &path);

// Size text as the list shows it: "0 KB", "1 KB", "1,024 KB", "1.50 MB".
// Units are powers of two; the separators come from the locale.
QString FormatByteCount(qint64 bytes, const QLocale &locale = QLocale());

// Size text for the file at path; UnmeasurableSizeText() when it cannot be measured.
QString FormatFileSize(const QString &path, const QLocale &locale = QLocale());

QString UnmeasurableSizeText();
