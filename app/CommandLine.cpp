#include "CommandLine.h"

#include "ConsoleOutput.h"
#include "MergeEngine.h"
#include "NaturalSort.h"
#include "PathRules.h"
#include "SizeFormat.h"
#include "UserTexts.h"

#include <QCommandLineParser>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

enum ExitStatus { Merged = 0, MergeFailed = 1, WrongArguments = 2, Interrupted = 130 };

constexpr int ProgressDelayMs = 1000;
constexpr int ProgressRefreshMs = 200;

const QString MergeName = u"merge"_s;
const QString OutputName = u"output"_s;
const QString EncodingName = u"encoding"_s;
const QString LineBreaksName = u"line-breaks"_s;
const QString Utf8Name = u"utf8"_s;
const QString NewlineName = u"newline"_s;
const QString HeadingsName = u"headings"_s;
const QString NaturalSortName = u"natural-sort"_s;
// The Chinese conversions, at most one of them.
const QList<std::pair<QString, ChineseConversion>> ChineseNames = {
    {chineseConversionKey(ChineseConversion::ToSimplified), ChineseConversion::ToSimplified},
    {chineseConversionKey(ChineseConversion::ToTraditional), ChineseConversion::ToTraditional},
    {chineseConversionKey(ChineseConversion::ToTaiwan), ChineseConversion::ToTaiwan},
};
// What only a merge takes: without --merge, each is an error on the terminal.
const QStringList MergeOnlyNames = {OutputName,   EncodingName,    LineBreaksName,         Utf8Name,
                                    NewlineName,  HeadingsName,    NaturalSortName,        ChineseNames.at(0).first,
                                    ChineseNames.at(1).first, ChineseNames.at(2).first};
// The values --encoding and --line-breaks take, as help and errors list them.
const QList<OutputEncoding> EncodingValues
    = {OutputEncoding::Utf8, OutputEncoding::Utf8Bom, OutputEncoding::Gb18030, OutputEncoding::Big5};
const QList<OutputLineBreaks> LineBreakValues = {OutputLineBreaks::Keep, OutputLineBreaks::CrLf, OutputLineBreaks::Lf};

QString encodingValues()
{
    QStringList keys;
    for (const OutputEncoding encoding : EncodingValues)
        keys.append(outputEncodingKey(encoding));
    return keys.join(u"、"_s);
}

QString lineBreakValues()
{
    QStringList keys;
    for (const OutputLineBreaks lineBreaks : LineBreakValues)
        keys.append(outputLineBreaksKey(lineBreaks));
    return keys.join(u"、"_s);
}

// Set by Ctrl+C or a termination request; the merge then stops, writes
// nothing and leaves no temporary file behind.
std::atomic<bool> g_interrupted { false };
static_assert(std::atomic<bool>::is_always_lock_free);

void printError(const QString &text)
{
    ConsoleOutput::write(stderr, text + u'\n');
}

int wrongArguments(const QString &text)
{
    printError(QCoreApplication::translate("CommandLine", "%1: %2\n用 --help 查看用法。")
                   .arg(QCoreApplication::applicationName(), text));
    return WrongArguments;
}

// One line on the terminal, rewritten in place, once a merge has lasted.
class ProgressLine
{
public:
    ProgressLine() { m_clock.start(); }

    void update(qint64 done, qint64 total)
    {
        if (m_clock.elapsed() < ProgressDelayMs || (m_shown && m_sinceShown.elapsed() < ProgressRefreshMs))
            return;
        QString text = u'\r' + QCoreApplication::translate("CommandLine", "正在合并文件：%1").arg(formatByteCount(done, SizeStyle::Brief));
        if (total > 0)
            text += QCoreApplication::translate("CommandLine", " / %1（%2%）")
                        .arg(formatByteCount(total, SizeStyle::Brief))
                        .arg(std::min<qint64>(done, total) * 100 / total);
        // Spaces cover what a longer line before left.
        ConsoleOutput::write(stderr, text + u"    "_s);
        m_shown = true;
        m_sinceShown.start();
    }

    // The line ends so that what follows starts on its own.
    void finish()
    {
        if (m_shown)
            ConsoleOutput::write(stderr, u"\n"_s);
    }

private:
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceShown;
    bool m_shown = false;
};

} // namespace

CommandLineMode commandLineMode(int argc, char *argv[])
{
    bool merge = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--") == 0)
            break;
        for (const char *info : {"-h", "-?", "--help", "--help-all", "-v", "--version"}) {
            if (std::strcmp(arg, info) == 0)
                return CommandLineMode::InfoOnly;
        }
        // The merge's own options too, so that using them without --merge is
        // answered on the terminal rather than by a window.
        const QString given = QString::fromLocal8Bit(arg);
        if (given.startsWith(u"-o") || given.startsWith(u"--" + MergeName))
            merge = true;
        for (const QString &name : MergeOnlyNames) {
            if (given.startsWith(u"--" + name))
                merge = true;
        }
    }
    return merge ? CommandLineMode::Merge : CommandLineMode::Window;
}

void describeCommandLine(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine",
        "把多个文本文件按顺序合并为一个文件。\n"
        "不带 --merge 时打开窗口，给出的文件按顺序加入列表；\n"
        "带 --merge 时不打开窗口，把文件合并到 -o 指定的文件后退出"
        "（成功时退出码为 0，失败为 1，参数错误为 2）。"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        { MergeName, QCoreApplication::translate("CommandLine", "不打开窗口，直接合并给出的文件。") },
        { { u"o"_s, OutputName },
            QCoreApplication::translate(
                "CommandLine", "合并结果写入的文件（与 --merge 一起用）；已有的同名文件被替换。"),
            u"OUT"_s },
        { EncodingName,
            QCoreApplication::translate("CommandLine",
                "把每个文件从它的编码转换为此编码后合并：%1（utf-8 不带BOM，utf-8-bom 只在开头写一个BOM）。"
                "有此编码无法表示的字符时不合并。")
                .arg(encodingValues()),
            u"ENCODING"_s },
        { LineBreaksName,
            QCoreApplication::translate("CommandLine",
                "换行符：%1（保持原样，Windows 的 CRLF，Linux、macOS 的 LF）。crlf 和 lf 也转换编码，"
                "未给出 --encoding 时转换为 UTF-8。")
                .arg(lineBreakValues()),
            u"STYLE"_s },
        { Utf8Name, QCoreApplication::translate("CommandLine", "同 --encoding utf-8。") },
        { ChineseNames.at(0).first,
            QCoreApplication::translate("CommandLine", "把繁体字转为简体字（按词组转换，如“頭髮”转为“头发”）。") },
        { ChineseNames.at(1).first,
            QCoreApplication::translate("CommandLine", "把简体字转为繁体字（按词组转换，如“头发”转为“頭髮”）。") },
        { ChineseNames.at(2).first,
            QCoreApplication::translate("CommandLine", "把简体字转为繁体字，并用台湾的常用词（如“软件”转为“軟體”）。") },
        { NewlineName, QCoreApplication::translate("CommandLine", "文件之间补充换行。") },
        { HeadingsName, QCoreApplication::translate("CommandLine", "在每个文件前插入文件名。") },
        { NaturalSortName,
            QCoreApplication::translate("CommandLine", "合并前按文件名的自然顺序排列（第2章在第10章之前）。") },
    });
    parser.addPositionalArgument(u"files"_s,
        QCoreApplication::translate("CommandLine", "要加入列表或合并的文件，按给出的顺序。"),
        QCoreApplication::translate("CommandLine", "[文件...]"));
}

int answerOnTerminal(QCommandLineParser &parser, const QStringList &arguments)
{
    // Qt writes these in the system's code page, which on Windows holds
    // Chinese only where that is the system's language; --help-all is rare
    // enough to leave to it.
    if (!ConsoleOutput::isAvailable(stdout) || arguments.contains(u"--help-all"_s))
        return -1;
    const QString name = QCoreApplication::applicationName();
    if (!parser.parse(arguments)) {
        ConsoleOutput::write(stderr, name + u": "_s + parser.errorText() + u'\n');
        return 1;
    }
    if (parser.isSet(u"version"_s)) {
        ConsoleOutput::write(stdout, name + u' ' + QCoreApplication::applicationVersion() + u'\n');
        return 0;
    }
    if (parser.isSet(u"help"_s)) {
        ConsoleOutput::write(stdout, parser.helpText());
        return 0;
    }
    return -1;
}

namespace {

// What a merge on the command line was asked for.
struct MergeRequest
{
    QStringList inputs;
    QString output;
    MergeOptions options;
};

// Each returns why the arguments are wrong, or nothing.
QString readFiles(const QCommandLineParser &parser, MergeRequest *request)
{
    if (!parser.isSet(MergeName)) {
        for (const QString &name : MergeOnlyNames) {
            if (parser.isSet(name))
                return QCoreApplication::translate("CommandLine", "选项 --%1 只能与 --merge 一起使用。").arg(name);
        }
    }
    request->inputs = parser.positionalArguments();
    request->output = parser.value(OutputName);
    if (request->output.isEmpty())
        return QCoreApplication::translate("CommandLine", "缺少输出文件，请用 -o 文件 给出合并结果写到哪里。");
    if (request->output == u"-"_s || request->inputs.contains(u"-"_s))
        return QCoreApplication::translate("CommandLine",
            "不接受“-”作为文件名：合并不读标准输入，也不写到标准输出。"
            "名为“-”的文件请写作 ./-");
    if (request->inputs.isEmpty())
        return QCoreApplication::translate("CommandLine", "没有需要合并的文件，请在选项后给出文件。");
    if (parser.isSet(NaturalSortName)) {
        // The order the window's "按名称排序" gives, by the names it shows.
        QStringList names;
        for (const QString &input : std::as_const(request->inputs))
            names.append(fileNamePart(input));
        QStringList sorted;
        for (const int i : naturalOrder(names))
            sorted.append(request->inputs.at(i));
        request->inputs = std::move(sorted);
    }
    return QString();
}

QString readEncoding(const QCommandLineParser &parser, MergeOptions *options)
{
    if (parser.isSet(EncodingName)) {
        const QString value = parser.value(EncodingName);
        const std::optional<OutputEncoding> encoding = outputEncodingForKey(value);
        if (!encoding || !EncodingValues.contains(*encoding))
            return QCoreApplication::translate("CommandLine", "--encoding 不接受“%1”，可用的值：%2。")
                .arg(value, encodingValues());
        if (parser.isSet(Utf8Name) && *encoding != OutputEncoding::Utf8)
            return QCoreApplication::translate("CommandLine", "--utf8 即 --encoding utf-8，不能与 --encoding %1 同时使用。")
                .arg(value);
        options->encoding = *encoding;
    } else if (parser.isSet(Utf8Name)) {
        options->encoding = OutputEncoding::Utf8;
    }
    if (parser.isSet(LineBreaksName)) {
        const QString value = parser.value(LineBreaksName);
        const std::optional<OutputLineBreaks> lineBreaks = outputLineBreaksForKey(value);
        if (!lineBreaks)
            return QCoreApplication::translate("CommandLine", "--line-breaks 不接受“%1”，可用的值：%2。")
                .arg(value, lineBreakValues());
        options->lineBreaks = *lineBreaks;
    }
    return QString();
}

QString readTextOptions(const QCommandLineParser &parser, MergeRequest *request)
{
    MergeOptions &options = request->options;
    QStringList chineseSet;
    for (const auto &[name, conversion] : ChineseNames) {
        if (parser.isSet(name)) {
            chineseSet.append(u"--"_s + name);
            options.chinese = conversion;
        }
    }
    if (chineseSet.size() > 1)
        return QCoreApplication::translate("CommandLine", "%1 只能选一个。").arg(chineseSet.join(u"、"_s));
    options.addLineBreaks = parser.isSet(NewlineName);
    if (parser.isSet(HeadingsName)) {
        for (const QString &input : std::as_const(request->inputs))
            options.headings.append(mergeHeading(fileNamePart(input)));
    }
    // What the options imply, as the window's menu would show it.
    options = options.normalized();
    return QString();
}

int runMerge(const MergeRequest &request)
{
    ConsoleOutput::setInterruptFlag(&g_interrupted);
    ProgressLine progress;
    MergeControl control;
    control.cancel = &g_interrupted;
    if (ConsoleOutput::isTerminal(stderr))
        control.progress = [&progress](qint64 done, qint64 total) { progress.update(done, total); };
    const MergeResult result = mergeFiles(request.inputs, request.output, control, request.options);
    progress.finish();

    switch (result.status) {
    case MergeResult::Succeeded:
        return Merged;
    case MergeResult::Cancelled:
        printError(QCoreApplication::translate("CommandLine", "合并已中断，没有写入任何内容。"));
        return Interrupted;
    case MergeResult::Failed:
        break;
    }
    printError(UserTexts::mergeFailure(result, UserTexts::Interface::CommandLine));
    return MergeFailed;
}

} // namespace

int runCommandLineMerge(QCommandLineParser &parser, const QStringList &arguments)
{
    if (!parser.parse(arguments))
        return wrongArguments(parser.errorText());
    MergeRequest request;
    QString wrong = readFiles(parser, &request);
    if (wrong.isEmpty())
        wrong = readEncoding(parser, &request.options);
    if (wrong.isEmpty())
        wrong = readTextOptions(parser, &request);
    return wrong.isEmpty() ? runMerge(request) : wrongArguments(wrong);
}
