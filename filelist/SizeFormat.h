#pragma once

#include <QLocale>
#include <QString>

// How exact a size is given; units are powers of two either way.
enum class SizeStyle {
    // As the list shows sizes, to the kilobyte: "0 KB", "1 KB", "1,024 KB",
    // "1.50 MB", with the locale's separators.
    List,
    // Where a size only gives an idea (progress, free space): "12 KB",
    // "531.0 MB", "4.00 GB", plain digits.
    Brief,
};

QString formatByteCount(qint64 bytes, SizeStyle style, const QLocale &locale = QLocale());
inline QString formatByteCount(qint64 bytes, const QLocale &locale = QLocale())
{
    return formatByteCount(bytes, SizeStyle::List, locale);
}
