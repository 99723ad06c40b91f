#include "SizeFormat.h"

using namespace Qt::StringLiterals;

QString formatByteCount(qint64 bytes, SizeStyle style, const QLocale &locale)
{
    if (style == SizeStyle::Brief) {
        constexpr double MiB = 1024.0 * 1024.0, GiB = 1024.0 * MiB;
        if (bytes >= qint64(GiB))
            return QString::number(double(bytes) / GiB, 'f', 2) + u" GB"_s;
        if (bytes >= qint64(MiB))
            return QString::number(double(bytes) / MiB, 'f', 1) + u" MB"_s;
        return QString::number((bytes + 1023) / 1024) + u" KB"_s;
    }
    const quint64 v = quint64(bytes);
    const double megabytes = double(v) / 1024.0 / 1024.0;
    if (megabytes > 1.0) {
        QLocale noGroups = locale;
        noGroups.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        return noGroups.toString(megabytes, 'f', 2) + u" MB"_s;
    }
    if (v == 0)
        return u"0 KB"_s;
    if (v < 1024)
        return u"1 KB"_s;
    // Whole kilobytes, halves rounded up; integer arithmetic keeps it exact.
    QLocale groups = locale;
    groups.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return groups.toString((v + 512) / 1024) + u" KB"_s;
}
