/*
 * Turns a byte count, or the reason there is none, into the text of a size. sizeText() chooses
 * between the two by the sign of the size, which keeps negative values away from the unsigned
 * arithmetic in formatByteCount().
 */
#include "SizeFormat.h"

using namespace Qt::StringLiterals;

QString formatByteCount(qint64 bytes, const QLocale &locale)
{
    const quint64 v = quint64(bytes);
    const double megabytes = double(v) / 1024.0 / 1024.0;
    // Exactly 1048576 bytes is not above 1.0, so it is shown as 1,024 KB and not as 1.00 MB.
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
    // For example, 1535 bytes give 2047 / 1024 = 1 and 1536 give 2048 / 1024 = 2.
    return groups.toString((v + 512) / 1024) + u" KB"_s;
}

QString unmeasurableSizeText()
{
    return u"无法读取"_s;
}

QString sizeProblemText(SizeProblem problem)
{
    switch (problem) {
    case SizeProblem::Folder:
        return u"文件夹，不能合并"_s;
    case SizeProblem::Device:
        return u"设备，不能合并"_s;
    case SizeProblem::Pipe:
        return u"管道，不能合并"_s;
    case SizeProblem::Socket:
        return u"套接字，不能合并"_s;
    case SizeProblem::GarbledName:
        return u"文件名乱码，不能合并"_s;
    case SizeProblem::Unreadable:
        break;
    }
    return unmeasurableSizeText();
}

QString sizeText(qint64 size, SizeProblem problem, const QLocale &locale)
{
    // The problem is ignored when the size is not negative.
    return size < 0 ? sizeProblemText(problem) : formatByteCount(size, locale);
}
