/*
 * Builds the translatable texts that describe a file: its encoding, its line breaks, its size or
 * why it has none. toolTip() starts with the line from encodingLine() and adds line-break details
 * only where they still hold. The functions keep no state; tr() looks up a text when called, so
 * texts must be fetched again after the language changes.
 */
#include "FileListTexts.h"

#include "SizeFormat.h"

using namespace Qt::StringLiterals;

namespace {

// withSystem adds the system a style belongs to; the short form goes inside the text for mixed
// breaks. Mixed has no name of its own here, as toolTip() words that case itself.
QString lineBreakName(LineBreakStyle style, bool withSystem)
{
    switch (style) {
    case LineBreakStyle::Lf:
        return withSystem ? FileListTexts::tr("LF（Unix）") : u"LF"_s;
    case LineBreakStyle::CrLf:
        return withSystem ? FileListTexts::tr("CRLF（Windows）") : u"CRLF"_s;
    case LineBreakStyle::Cr:
        return withSystem ? FileListTexts::tr("CR（旧式Mac）") : u"CR"_s;
    case LineBreakStyle::Mixed:
    case LineBreakStyle::None:
        break;
    }
    return FileListTexts::tr("无");
}

} // namespace

QString FileListTexts::encodingName(TextEncoding encoding)
{
    if (encoding == TextEncoding::Unknown)
        return tr("无法识别");
    const EncodingInfo &info = encodingInfo(encoding);
    const QString name = QString::fromUtf16(info.name);
    return *info.byteOrderMark ? tr("%1（带BOM）").arg(name) : name;
}

QString FileListTexts::encodingLine(const TextProperties &properties, TextEncoding chosen)
{
    // The order of these checks matters: a choice made by hand wins even when the file could not
    // be read, and the uncertain wording is reached only once an encoding was found.
    if (chosen != TextEncoding::Unknown)
        return tr("编码：%1（手动指定）").arg(encodingName(chosen));
    if (!properties.readable)
        return tr("无法读取此文件，编码未知");
    if (properties.encoding == TextEncoding::Unknown)
        return tr("编码：无法识别（可能不是文本文件）");
    if (properties.uncertain)
        return tr("编码：可能是%1（文字太少，无法确定）").arg(encodingName(properties.encoding));
    return tr("编码：%1").arg(encodingName(properties.encoding));
}

QString FileListTexts::toolTip(const TextProperties &properties, TextEncoding chosen)
{
    const QString encodingLine = FileListTexts::encodingLine(properties, chosen);
    // Read with the detected encoding; a hand-chosen one keeps CR and LF
    // where they are unless it changes the unit width.
    if (!properties.readable || properties.encoding == TextEncoding::Unknown
        || (chosen != TextEncoding::Unknown && isUtf16(chosen) != isUtf16(properties.encoding)))
        return encodingLine;
    // A mixed file with mostly CRLF reads 混合（以CRLF为主）.
    const QString breaks = properties.lineBreaks == LineBreakStyle::Mixed
            ? tr("混合（以%1为主）").arg(lineBreakName(properties.commonLineBreak, false))
            : lineBreakName(properties.lineBreaks, true);
    // Passing the three texts to one arg() call fills them in a single pass, so a % inside one is
    // not taken for a marker.
    return tr("%1\n换行符：%2\n%3")
        .arg(encodingLine, breaks, properties.endsWithLineBreak ? tr("结尾有换行") : tr("结尾没有换行"));
}

QString FileListTexts::pendingToolTip()
{
    return tr("正在读取文件的大小和编码…");
}

QString FileListTexts::timesListedNote(int times)
{
    return tr("此文件在列表中出现了 %1 次，合并时会重复写入").arg(times);
}

QString FileListTexts::sizeText(qint64 size, SizeProblem problem, const QLocale &locale)
{
    // Zero is a real size, so an empty file shows a byte count.
    return size < 0 ? sizeProblemText(problem) : formatByteCount(size, locale);
}

QString FileListTexts::pendingSizeText()
{
    // Short enough for the size column's 75 pixels.
    return tr("读取中");
}

QString FileListTexts::sizeProblemText(SizeProblem problem)
{
    switch (problem) {
    case SizeProblem::Folder:
        return tr("文件夹，不能合并");
    case SizeProblem::Device:
        return tr("设备，不能合并");
    case SizeProblem::Pipe:
        return tr("管道，不能合并");
    case SizeProblem::Socket:
        return tr("套接字，不能合并");
    case SizeProblem::GarbledName:
        return tr("文件名乱码，不能合并");
    case SizeProblem::Unreadable:
        break;
    }
    return unmeasurableSizeText();
}

QString FileListTexts::unmeasurableSizeText()
{
    return tr("无法读取");
}
