/*
 * Turns merge results, file errors and refused rules into the sentences a person reads.
 * mergeFailure() frames a whole message around failureReason(), which chooses by the result's
 * problem and passes file, conversion, cover and rule errors on to the function for each. Nothing
 * is kept between calls: the wording depends on the arguments and the translation in use. Where
 * advice or detail differs, Interface chooses between the window's menus and the command line's
 * options.
 */
#include "UserTexts.h"

#include "FileListTexts.h"
#include "SizeFormat.h"

#include <QDir>

#include <cerrno>

using namespace Qt::StringLiterals;

// The order of the tests decides which cause is named when an error carries several: name,
// read-only target and missing root first, then the kind of file, then the error code. A folder is
// thus called a folder whatever code came with it.
QString UserTexts::fileErrorReason(const FileIo::FileError &error)
{
    if (error.unusableName)
        return tr("文件名中有无法识别的字符（可能不是UTF-8编码，例如从压缩包解出的GBK文件名），"
                  "无法确定它指的是哪个文件；请先把文件改名");
    if (error.readOnly)
        return tr("目标文件是只读的");
    if (!error.missingRoot.isEmpty()) {
        // Two leading backslashes mark a network path, as in \\server\share; any other root is
        // reported as a drive.
        return error.missingRoot.startsWith(u"\\\\"_s) ? tr("找不到网络位置 %1").arg(error.missingRoot)
                                                       : tr("找不到驱动器 %1").arg(error.missingRoot);
    }
    switch (error.kind) {
    case FileIo::FileKind::Folder:
        return tr("这是一个文件夹，不是文件");
    case FileIo::FileKind::Device:
        return tr("这是一个设备，不是普通文件");
    case FileIo::FileKind::Fifo:
        return tr("这是一个管道（FIFO），不是普通文件");
    case FileIo::FileKind::Socket:
        return tr("这是一个套接字，不是普通文件");
    case FileIo::FileKind::Other:
        return tr("这不是普通文件");
    // Neither kind explains a failure by itself, so the error code below has to.
    case FileIo::FileKind::Missing:
    case FileIo::FileKind::Regular:
        break;
    }
    switch (error.errnoCode()) {
    case ENOENT:
        return tr("找不到该文件或其所在的文件夹");
    case ENOTDIR:
        return tr("路径中有一部分不是文件夹");
    case EISDIR:
        return tr("这是一个文件夹，不是文件");
    case EACCES:
    case EPERM:
        return tr("没有访问权限");
    case ENOSPC:
        return tr("磁盘空间不足");
#ifdef EDQUOT
    // Not every platform defines this code, and a case label needs a constant that exists.
    case EDQUOT:
        return tr("超出了磁盘配额");
#endif
    case EFBIG:
        return tr("文件太大，超出了允许的大小");
    case EROFS:
        return tr("磁盘是只读的");
    case EIO:
        return tr("读写磁盘时出错");
    case ENAMETOOLONG:
        return tr("文件名太长");
    case ELOOP:
        return tr("符号链接的层次太多");
    case EMFILE:
    case ENFILE:
        return tr("打开的文件太多");
    case ENOMEM:
        return tr("内存不足");
    case EBUSY:
    case ETXTBSY:
        return tr("文件正被其他程序使用");
    }
    // A code without a case above still gives the system's words or, failing those, its number, so
    // the reason does not come out empty.
    if (!error.systemText.isEmpty())
        return tr("系统提示：%1").arg(error.systemText);
    return tr("未知错误（%1）").arg(error.code);
}

QString UserTexts::outputEncodingName(OutputEncoding encoding)
{
    // There is no default case, so compilers can warn when an enumerator is added without a name
    // here.
    switch (encoding) {
    case OutputEncoding::Unchanged:
        return tr("不转换（逐字节合并）");
    case OutputEncoding::Utf8:
        return u"UTF-8"_s;
    case OutputEncoding::Utf8Bom:
        return tr("UTF-8（带BOM）");
    case OutputEncoding::Gb18030:
        return u"GB18030"_s;
    case OutputEncoding::Big5:
        return u"Big5"_s;
    }
    return QString();
}

// Names the encoding that added text has to fit. Without the test for Unchanged, a message would
// say that a character cannot be written in “不转换（逐字节合并）”, which is no encoding.
QString UserTexts::targetEncodingName(const MergeResult &result)
{
    // Not converting, what the merge adds is written in the input's own encoding.
    if (result.outputEncoding == OutputEncoding::Unchanged)
        return FileListTexts::encodingName(result.encoding);
    return outputEncodingName(result.outputEncoding);
}

QString UserTexts::conversionReason(TextTranscoder::Error error, qint64 offset, TextEncoding encoding,
                                    OutputEncoding to)
{
    const QString name = FileListTexts::encodingName(encoding);
    switch (error) {
    case TextTranscoder::Error::UnknownEncoding:
        // The source encoding is unknown, so this message names the target instead.
        return tr("无法识别文件的编码，不能转换为%1").arg(outputEncodingName(to));
    case TextTranscoder::Error::Unsupported:
        return tr("此系统不能转换%1编码").arg(name);
    case TextTranscoder::Error::Invalid:
        // The offset counts from zero and the message from one: offset 9 is shown as byte 10.
        return tr("第%1个字节起的内容不是有效的%2文本").arg(offset + 1).arg(name);
    case TextTranscoder::Error::IncompleteAtEnd:
        return tr("文件结尾是不完整的%1字符（第%2个字节起）").arg(name).arg(offset + 1);
    case TextTranscoder::Error::None:
        break;
    }
    return QString();
}

// Gives only the cause, with advice where the person can act on it; the failing file is named by
// mergeFailure(). None gives an empty string.
QString UserTexts::failureReason(const MergeResult &result, Interface where)
{
    switch (result.problem) {
    case MergeResult::Problem::File:
        // A folder given to the command line: the shell, or this program on
        // Windows, would have listed its files for a pattern.
        if (where == Interface::CommandLine && !result.failedOnOutput
            && result.fileError.kind == FileIo::FileKind::Folder)
            return tr("%1；要合并其中的文本文件，请写作 %2")
                .arg(fileErrorReason(result.fileError), QDir::toNativeSeparators(result.failedPath + u"/*.txt"_s));
        return fileErrorReason(result.fileError);
    case MergeResult::Problem::UncertainEncoding: {
        const QString name = FileListTexts::encodingName(result.encoding);
        // Each interface names the way out it has.
        if (where == Interface::Window)
            return tr("文字太少，无法可靠地判断它的编码（可能是%1），没有转换。请在文件列表的右键菜单“编码”中为它指定编码")
                .arg(name);
        // Takes what stands before the first slash, so the example shows a single key: “a/b” gives
        // “a”, and a string without a slash is used whole.
        return tr("文字太少，无法可靠地判断它的编码（可能是%1），没有转换。请用 --input-encoding 指定它的编码"
                  "（如 --input-encoding %2），或去掉 --encoding、--line-breaks、--utf8 和 --to-… 按原样合并")
            .arg(name, encodingKeys(result.encoding).section(u'/', 0, 0));
    }
    case MergeResult::Problem::Conversion: {
        // Here the target encoding is what the system lacks, so the message names that and not the
        // input's, and specifying an input encoding would not help.
        if (result.failedOnOutput)
            return tr("此系统不能转换为%1编码").arg(outputEncodingName(result.outputEncoding));
        const QString reason
            = conversionReason(result.conversionError, result.errorOffset, result.encoding, result.outputEncoding);
        // Unsupported is the system's doing; the rest, a wrong or unknown encoding, the person can put right.
        if (result.conversionError == TextTranscoder::Error::Unsupported)
            return reason;
        return where == Interface::Window ? tr("%1。请在文件列表的右键菜单“编码”中为它指定编码").arg(reason)
                                          : tr("%1。请用 --input-encoding 指定它的编码").arg(reason);
    }
    case MergeResult::Problem::Unencodable: {
        const char32_t c = result.character;
        // A character above U+FFFF becomes a surrogate pair here, which a single QChar could not
        // hold.
        const QString character = QString::fromUcs4(&c, 1);
        // Pads to at least four hexadecimal digits and cuts nothing off: 0xA9 gives U+00A9, while
        // 0x1F600 stays U+1F600.
        const QString code = u"U+"_s + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
        const QString name = targetEncodingName(result);
        const QString advice = where == Interface::Window
            ? tr("请在文件列表的右键菜单“输出编码”中选择能表示它的编码（如UTF-8）")
            : tr("请用 --encoding 选择能表示它的编码（如 --encoding utf-8）");
        // A positive line places the character in the text. Otherwise it came from a file name
        // that was to be written as a title, and there is no line to give.
        if (result.line > 0)
            return tr("第%1行的字符“%2”（%3）无法用%4编码表示。%5")
                .arg(QString::number(result.line), character, code, name, advice);
        return tr("文件名中的字符“%1”（%2）无法用%3编码表示，不能作为标题写入。%4").arg(character, code, name, advice);
    }
    case MergeResult::Problem::NoRoom:
        return tr("磁盘空间不足：需要 %1，只有 %2 可用")
            .arg(formatByteCount(result.bytesNeeded, SizeStyle::Brief),
                 formatByteCount(result.bytesAvailable, SizeStyle::Brief));
    case MergeResult::Problem::Dictionaries:
        return tr("无法载入简繁转换的词典（%1），请重新安装本程序").arg(result.dictionaryError);
    case MergeResult::Problem::RulesRefused:
        return rulesError(result.rulesError);
    case MergeResult::Problem::RuleGaveUp:
        // Two different lines are shown: the rule's place in the rules, then the place in the file
        // where matching gave up. One arg() call fills all three places together, so a rule that
        // itself contains “%3” is shown as written.
        return tr("净化规则第%1行的“%2”在此文件的第%3行上匹配不完（正则表达式回溯过多），合并已停止。请改写这条规则")
            .arg(QString::number(result.rulesError.line), result.rulesError.rule, QString::number(result.line));
    case MergeResult::Problem::Cover:
        return coverReason(result);
    case MergeResult::Problem::BookText: {
        // The character is invisible, so the message shows only its code.
        const QString code = u"U+"_s + QString::number(uint(result.character), 16).toUpper().rightJustified(4, u'0');
        return result.bookField == MergeResult::BookField::Title
            ? tr("书名中有电子书不能容纳的字符（%1，一个不可见的特殊字符），请删去它").arg(code)
            : tr("作者中有电子书不能容纳的字符（%1，一个不可见的特殊字符），请删去它").arg(code);
    }
    case MergeResult::Problem::None:
        break;
    }
    return QString();
}

// Reads the cover fields of the result, which matter only when its problem is Cover. Sizes are
// shown beside their limits, so the person knows how far to reduce the picture.
QString UserTexts::coverReason(const MergeResult &result)
{
    switch (result.coverProblem) {
    case CoverImage::Problem::NotImage:
        return tr("封面不是JPEG、PNG或GIF图片");
    case CoverImage::Problem::TooLarge:
        return tr("封面图片太大（%1），不能超过%2")
            .arg(formatByteCount(result.coverBytes, SizeStyle::Brief), formatByteCount(MaxCoverBytes, SizeStyle::Brief));
    case CoverImage::Problem::TooManyPixels:
        return tr("封面图片太大（%1×%2像素），宽和高都不能超过%3像素")
            .arg(result.coverWidth)
            .arg(result.coverHeight)
            .arg(MaxCoverSide);
    case CoverImage::Problem::None:
        break;
    }
    return QString();
}

QString UserTexts::mergeFailure(const MergeResult &result, Interface where)
{
    // No file is at fault: the program's own dictionaries are missing, the
    // book's title or author cannot be written, or the rules were refused.
    if (result.problem == MergeResult::Problem::Dictionaries || result.problem == MergeResult::Problem::BookText
        || result.problem == MergeResult::Problem::RulesRefused)
        return tr("文件合并失败，没有写入任何内容。\n\n原因：%1").arg(failureReason(result, where));
    // The first condition that holds describes the file, so the order matters: a failure on the
    // output is called a write failure even when its problem is a conversion. What matches none of
    // them is reported as a file that could not be read.
    const QString what = result.failedOnOutput                   ? tr("无法写入文件")
        : result.failedOnConversion()                            ? tr("无法转换为%1的文件").arg(targetEncodingName(result))
        : result.problem == MergeResult::Problem::Cover          ? tr("不能用作封面的图片")
        : result.problem == MergeResult::Problem::RuleGaveUp     ? tr("净化规则无法处理的文件")
                                                                 : tr("无法读取文件");
    return tr("文件合并失败，没有写入任何内容。\n\n%1：\n%2\n\n原因：%3")
        .arg(what, QDir::toNativeSeparators(result.failedPath), failureReason(result, where));
}

// The offset is a byte position for NotUtf8 and a character position for InvalidExpression. Unlike
// in conversionReason(), nothing is added to it, so it must already count from one.
QString UserTexts::rulesError(const RemovalRules::Error &error)
{
    switch (error.problem) {
    case RemovalRules::Problem::NotUtf8:
        return tr("净化规则不是UTF-8编码的文本（第%1个字节无效）").arg(error.offset);
    case RemovalRules::Problem::InvalidExpression:
        return tr("净化规则第%1行的“%2”不是有效的正则表达式：%3（第%4个字符处）")
            .arg(QString::number(error.line), error.rule, error.reason, QString::number(error.offset));
    case RemovalRules::Problem::None:
        break;
    }
    return QString();
}

QString UserTexts::removedLines(const RemovalRules &rules, const QList<qint64> &counts, Interface where)
{
    if (rules.isEmpty())
        return QString();
    // The window gets one sum and the command line a line per rule: counts of 3, 0 and 2 give 5 in
    // the window, but three lines on the command line, the zero included.
    if (where == Interface::Window) {
        qint64 total = 0;
        for (const qint64 n : counts)
            total += n;
        return tr("净化规则共删除了 %1 行。").arg(total);
    }
    QStringList lines;
    // Counts are matched to rules by position; value() gives 0 for a rule beyond the end of the
    // list, where at() would be out of range.
    for (qsizetype i = 0; i < rules.size(); ++i)
        lines.append(tr("%1: %2 行").arg(rules.at(i).text).arg(counts.value(i)));
    return lines.join(u'\n');
}

QString UserTexts::mergeNote(const MergeResult &result)
{
    // Without dropped characters there is no note, so a caller can test for an empty string.
    if (result.droppedCharacters <= 0)
        return QString();
    return tr("文中有%1个电子书不能容纳的不可见字符，已略去。").arg(result.droppedCharacters);
}

// Expects at least one pattern, since an empty list would leave a gap in the sentence. Two
// patterns, a*.txt and b*.txt, are listed as “a*.txt”、“b*.txt”.
QString UserTexts::unmatchedPatterns(const QStringList &patterns)
{
    QStringList quoted;
    for (const QString &pattern : patterns)
        quoted.append(tr("“%1”").arg(pattern));
    return tr("没有与%1匹配的文件。").arg(quoted.join(u"、"_s));
}
