/*
 * Runs a merge from the terminal without a window, and answers help, version and argument errors
 * there. commandLineMode looks at the raw arguments; the functions that parse need a parser
 * already filled by describeCommandLine. A merge builds one MergeRequest through a chain of read
 * functions, each returning an error text or an empty string, and runMerge acts on it only when
 * the whole chain has passed. The chain has a fixed order, since later steps use the inputs and
 * book settings stored by earlier ones. g_interrupted is shared by the merges of one run.
 */
#include "CommandLine.h"

#include "BookOptions.h"
#include "ConsoleOutput.h"
#include "EachFolder.h"
#include "MergeEngine.h"
#include "NaturalSort.h"
#include "PathRules.h"
#include "ProgressLine.h"
#include "UserTexts.h"
#include "Wildcards.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// 130 follows the shell convention for a program ended by Ctrl+C: 128 plus signal number 2.
enum ExitStatus { Merged = 0, MergeFailed = 1, WrongArguments = 2, Interrupted = 130 };

// Option names are kept without dashes, as QCommandLineParser wants them; the raw scan and the
// help text add the dashes themselves.
const QString HelpName = u"help"_s;
const QString VersionName = u"version"_s;
const QString MergeName = u"merge"_s;
const QString OutputName = u"output"_s;
const QString EncodingName = u"encoding"_s;
const QString InputEncodingName = u"input-encoding"_s;
const QString LineBreaksName = u"line-breaks"_s;
const QString Utf8Name = u"utf8"_s;
const QString NewlineName = u"newline"_s;
const QString HeadingsName = u"headings"_s;
const QString NaturalSortName = u"natural-sort"_s;
const QString TidyName = u"tidy"_s;
const QString RemoveLinesName = u"remove-lines"_s;
// The Chinese conversions, at most one of them.
const QList<std::pair<QString, ChineseConversion>> ChineseNames = {
    {chineseConversionKey(ChineseConversion::ToSimplified), ChineseConversion::ToSimplified},
    {chineseConversionKey(ChineseConversion::ToTraditional), ChineseConversion::ToTraditional},
    {chineseConversionKey(ChineseConversion::ToTaiwan), ChineseConversion::ToTaiwan},
};
// What only a merge takes: without --merge, each is an error on the terminal.
const QStringList MergeOnlyNames = QStringList{ OutputName, EncodingName, InputEncodingName, LineBreaksName, Utf8Name,
    NewlineName, HeadingsName, NaturalSortName, ChineseNames.at(0).first, ChineseNames.at(1).first,
    ChineseNames.at(2).first, TidyName, RemoveLinesName } + BookOptions::names();
// The values --encoding and --line-breaks take, as help and errors list them.
const QList<OutputEncoding> EncodingValues
    = {OutputEncoding::Utf8, OutputEncoding::Utf8Bom, OutputEncoding::Gb18030, OutputEncoding::Big5};
const QList<OutputLineBreaks> LineBreakValues = {OutputLineBreaks::Keep, OutputLineBreaks::CrLf, OutputLineBreaks::Lf};

// Built from the same list that readEncoding checks against, so the help and the error message
// name exactly the accepted values.
QString encodingValues()
{
    QStringList keys;
    for (const OutputEncoding encoding : EncodingValues)
        keys.append(outputEncodingKey(encoding));
    return keys.join(u"、"_s);
}

// The names --input-encoding takes: those of the list's "编码" menu.
QString inputEncodingValues()
{
    QStringList keys;
    for (const TextEncoding encoding : encodingsOfferedByHand())
        keys.append(encodingKeys(encoding));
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
// The flag may be set from a signal handler, where an atomic that takes a lock could deadlock.
static_assert(std::atomic<bool>::is_always_lock_free);

void printError(const QString &text)
{
    ConsoleOutput::write(stderr, text + u'\n');
}

// Prints the reason and returns the exit status, so that a caller can end with its result
// directly.
int wrongArguments(const QString &text)
{
    printError(QCoreApplication::translate("CommandLine", "%1: %2\n用 --help 查看用法。")
                   .arg(QCoreApplication::applicationName(), text));
    return WrongArguments;
}

} // namespace

// Works on the raw arguments with plain string tests, so it needs neither a parser nor an
// application object. A help or version option wins at once, even after --merge; otherwise the
// scan runs to the end or to "--", and a single merge option is enough for Merge.
CommandLineMode commandLineMode(int argc, char *argv[])
{
    bool merge = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // What follows "--" is a file name even if it starts with a dash, so "-- --merge" still
        // opens the window.
        if (std::strcmp(arg, "--") == 0)
            break;
        for (const char *info : {"-h", "-?", "--help", "--help-all", "-v", "--version"}) {
            if (std::strcmp(arg, info) == 0)
                return CommandLineMode::InfoOnly;
        }
        // The merge's own options too, so that using them without --merge is
        // answered on the terminal rather than by a window.
        const QString given = QString::fromLocal8Bit(arg);
        // Prefixes are compared because a value may be attached, as in -obook.txt or
        // --output=book.txt. A longer unknown word such as --merged also counts as a merge, and
        // the parser then reports it on the terminal.
        if (given.startsWith(u"-o") || given.startsWith(u"--" + MergeName))
            merge = true;
        for (const QString &name : MergeOnlyNames) {
            if (given.startsWith(u"--" + name))
                merge = true;
        }
    }
    return merge ? CommandLineMode::Merge : CommandLineMode::Window;
}

namespace {

// One option as the parser takes it and --help shows it: the program's own
// words, with no stock lines of Qt's.
struct OptionText
{
    QStringList names;
    QString valueName; // empty: a switch
    QString description;
};

// The one table behind both the parser and --help, so an option added here appears in both. It is
// rebuilt at each call, which looks the translations up at that moment, and the accepted values
// are filled in from the lists above.
QList<OptionText> optionTexts()
{
    const QString encodingValue = QCoreApplication::translate("CommandLine", "编码");
    QList<OptionText> texts = {
        { { u"h"_s, u"?"_s, HelpName }, QString(), QCoreApplication::translate("CommandLine", "显示本说明后退出。") },
        { { u"v"_s, VersionName }, QString(), QCoreApplication::translate("CommandLine", "显示版本号后退出。") },
        { { MergeName }, QString(), QCoreApplication::translate("CommandLine", "不打开窗口，直接合并给出的文件。") },
        { { u"o"_s, OutputName }, QCoreApplication::translate("CommandLine", "输出文件"),
            QCoreApplication::translate("CommandLine",
                "合并结果写入的文件（与 --merge 一起用），以 .epub 结尾时为电子书；已有的同名文件被替换。"
                "与 --each-folder 一起用时为输出文件夹。") },
        { { EncodingName }, encodingValue,
            QCoreApplication::translate("CommandLine",
                "把每个文件从它的编码转换为此编码后合并：%1（utf-8 不带BOM，utf-8-bom 只在开头写一个BOM）。"
                "有此编码无法表示的字符时不合并。")
                .arg(encodingValues()) },
        { { InputEncodingName }, encodingValue,
            QCoreApplication::translate(
                "CommandLine", "按此编码读取每个文件，不自动检测（文字太少、无法判断编码时用）：%1。")
                .arg(inputEncodingValues()) },
        { { LineBreaksName }, QCoreApplication::translate("CommandLine", "换行符"),
            QCoreApplication::translate("CommandLine",
                "换行符：%1（保持原样，Windows 的 CRLF，Linux、macOS 的 LF）。crlf 和 lf 也转换编码，"
                "未给出 --encoding 时转换为 UTF-8。")
                .arg(lineBreakValues()) },
        { { Utf8Name }, QString(), QCoreApplication::translate("CommandLine", "同 --encoding utf-8。") },
        { { ChineseNames.at(0).first }, QString(),
            QCoreApplication::translate("CommandLine", "把繁体字转为简体字（按词组转换，如“頭髮”转为“头发”）。") },
        { { ChineseNames.at(1).first }, QString(),
            QCoreApplication::translate("CommandLine", "把简体字转为繁体字（按词组转换，如“头发”转为“頭髮”）。") },
        { { ChineseNames.at(2).first }, QString(),
            QCoreApplication::translate(
                "CommandLine", "把简体字转为繁体字，并用台湾的常用词（如“软件”转为“軟體”）。") },
        { { TidyName }, QString(),
            QCoreApplication::translate("CommandLine",
                "整理段落：每段开头统一为两个全角空格，去掉行尾空白，连续的空行只留一行，章节标题不缩进。"
                "也转换编码，未给出 --encoding 时转换为 UTF-8。") },
        { { RemoveLinesName }, QCoreApplication::translate("CommandLine", "规则文件"),
            QCoreApplication::translate("CommandLine",
                "按规则文件（UTF-8，每行一条规则）删除行：普通文字删除含有它的行，/…/ 之间是正则表达式，"
                "删除与之匹配的行；空行不算规则。合并成功后列出每条规则删除的行数。也转换编码。") },
        { { NewlineName }, QString(), QCoreApplication::translate("CommandLine", "文件之间补充换行。") },
        { { HeadingsName }, QString(), QCoreApplication::translate("CommandLine", "在每个文件前插入文件名。") },
        { { NaturalSortName }, QString(),
            QCoreApplication::translate("CommandLine", "合并前按文件名的自然顺序排列（第2章在第10章之前）。") },
    };
    // The book options come from BookOptions, converted to the same form, and so stand last in the
    // help.
    for (const QCommandLineOption &option : BookOptions::options())
        texts.append({ option.names(), option.valueName(), option.description() });
    return texts;
}

// Each option on a line of its own and its description indented below it,
// so that no column has to fit Chinese text of any width.
QString helpText()
{
    const QString name = QCoreApplication::applicationName();
    QString text = QCoreApplication::translate("CommandLine",
        "用法：%1 [文件或文件夹...]\n"
        "　　　%1 --merge -o 输出文件 [选项] 文件...\n"
        "　　　%1 --merge --each-folder -o 输出文件夹 [选项] 文件夹...\n\n")
                       .arg(name);
    text += QCoreApplication::translate("CommandLine",
        "把多个文本文件按顺序合并为一个文件。\n"
        "不带 --merge 时打开窗口，给出的文件按顺序加入列表，文件夹加入其中的 .txt 文件；\n"
        "带 --merge 时不打开窗口，把文件合并到 -o 指定的文件后退出"
        "（成功时退出码为 0，失败为 1，参数错误为 2）。\n"
        "文件名中的 * 和 ? 在 Windows 上由本程序展开，按名称排列。");
    text += u"\n\n"_s + QCoreApplication::translate("CommandLine", "选项：") + u'\n';
    for (const OptionText &option : optionTexts()) {
        QStringList names;
        // One letter takes one dash, a longer name two: the names o and output become "-o,
        // --output".
        for (const QString &n : option.names)
            names.append((n.size() == 1 ? u"-"_s : u"--"_s) + n);
        text += u"  "_s + names.join(u", "_s);
        if (!option.valueName.isEmpty())
            text += u' ' + option.valueName;
        text += u"\n      "_s + option.description + u'\n';
    }
    return text;
}

} // namespace

// Must run before anything is parsed: the parser rejects options it has not been given. An empty
// valueName makes the option a switch that takes no value.
void describeCommandLine(QCommandLineParser &parser)
{
    for (const OptionText &option : optionTexts())
        parser.addOption(QCommandLineOption(option.names, option.description, option.valueName));
}

// Parses first, so a mistake in the arguments is reported even beside --help, with status 1. When
// both are given, --version is answered and --help is not.
int answerOnTerminal(QCommandLineParser &parser, const QStringList &arguments)
{
    const QString name = QCoreApplication::applicationName();
    if (!parser.parse(arguments)) {
        ConsoleOutput::tell(stderr, name + u": "_s + parser.errorText() + u'\n');
        return 1;
    }
    if (parser.isSet(VersionName)) {
        ConsoleOutput::tell(stdout, name + u' ' + QCoreApplication::applicationVersion() + u'\n');
        return 0;
    }
    if (parser.isSet(HelpName)) {
        ConsoleOutput::tell(stdout, helpText());
        return 0;
    }
    // Not an exit status: the caller goes on, and the parser keeps the parsed arguments for it.
    return -1;
}

namespace {

// What a merge on the command line was asked for.
struct MergeRequest
{
    QStringList inputs; // the folders, with --each-folder
    QString output;
    // Shared settings. With --each-folder the headings and the book's facts are left out here and
    // filled into a copy for each folder.
    MergeOptions options;
    BookOptions book;
    // Remembered apart from options.headings, because with --each-folder the files to name are
    // known only when each folder is scanned.
    bool headings = false;
    QList<EachFolder::Book> folders; // with --each-folder: an output for each
};

// One heading for each input in the same order, so it must be called after any sorting of the
// inputs.
QStringList headingsFor(const QStringList &inputs)
{
    QStringList headings;
    for (const QString &input : inputs)
        headings.append(mergeHeading(fileNamePart(input)));
    return headings;
}

// Each returns why the arguments are wrong, or nothing.
QString readFiles(const QCommandLineParser &parser, MergeRequest *request)
{
    // Reached without --merge when commandLineMode saw another merge option: "--utf8 a.txt" ends
    // here with an error naming --utf8.
    if (!parser.isSet(MergeName)) {
        for (const QString &name : MergeOnlyNames) {
            if (parser.isSet(name))
                return QCoreApplication::translate("CommandLine", "选项 --%1 只能与 --merge 一起使用。").arg(name);
        }
    }
    // cmd and PowerShell leave *.txt as it is: the program expands it there.
    const ExpandedArguments files = expandFileArguments(parser.positionalArguments());
    // A pattern that matches nothing stops the whole merge; going on would leave chapters out of
    // the result.
    if (!files.unmatched.isEmpty())
        return UserTexts::unmatchedPatterns(files.unmatched);
    request->inputs = files.paths;
    request->output = parser.value(OutputName);
    // Asked of the parser directly, since request->book is not read until readBook.
    const bool eachFolder = BookOptions::eachFolderAsked(parser);
    if (request->output.isEmpty() && eachFolder)
        return QCoreApplication::translate("CommandLine", "缺少输出文件夹，请用 -o 文件夹 给出各个文件写到哪里。");
    if (request->output.isEmpty())
        return QCoreApplication::translate("CommandLine", "缺少输出文件，请用 -o 文件 给出合并结果写到哪里。");
    // Only the bare name is refused; "./-" is a different string and passes as a file.
    if (request->output == u"-"_s || request->inputs.contains(u"-"_s))
        return QCoreApplication::translate("CommandLine",
            "不接受“-”作为文件名：合并不读标准输入，也不写到标准输出。"
            "名为“-”的文件请写作 ./-");
    // An empty list of folders is let through here, because EachFolder::plan reports it in words
    // that fit folders.
    if (request->inputs.isEmpty() && !eachFolder)
        return QCoreApplication::translate("CommandLine", "没有需要合并的文件，请在选项后给出文件。");
    if (parser.isSet(NaturalSortName)) {
        // The order the window's "按名称排序" gives, by the names it shows.
        QStringList names;
        for (const QString &input : std::as_const(request->inputs))
            names.append(fileNamePart(input));
        QStringList sorted;
        // naturalOrder gives positions, not names. For x/第10章.txt and y/第2章.txt it gives 1, 0, so
        // the full paths are taken in that order although only their last parts were compared.
        for (const int i : naturalOrder(names))
            sorted.append(request->inputs.at(i));
        request->inputs = std::move(sorted);
    }
    return QString();
}

// The book's facts, or the output of each folder.
QString readBook(const QCommandLineParser &parser, MergeRequest *request)
{
    // Comes before the format is used below, since format(), eachFolder() and bookFor() answer
    // from what read has stored. It is given the output as well as the parser.
    if (const QString wrong = request->book.read(parser, request->output); !wrong.isEmpty())
        return wrong;
    request->options.format = request->book.format();
    // Each folder gets its own output path now, so that a name clash or a missing folder is found
    // before the first merge. The facts of each book wait until runEachFolder.
    if (request->book.eachFolder())
        return EachFolder::plan(request->inputs, request->output, request->book.format(), &request->folders);
    if (request->options.format == OutputFormat::Epub)
        request->options.book = request->book.bookFor(request->inputs, request->output);
    return QString();
}

// Leaves options->encoding and options->lineBreaks at their defaults when their options are
// absent. What one choice implies for the other is settled later by normalized(), in
// readTextOptions.
QString readEncoding(const QCommandLineParser &parser, MergeOptions *options)
{
    if (parser.isSet(EncodingName)) {
        const QString value = parser.value(EncodingName);
        const std::optional<OutputEncoding> encoding = outputEncodingForKey(value);
        // Two tests: the key must be known, and its encoding must be one of those offered here. An
        // encoding that has a key but is not in EncodingValues is refused with the same message.
        if (!encoding || !EncodingValues.contains(*encoding))
            return QCoreApplication::translate("CommandLine", "--encoding 不接受“%1”，可用的值：%2。")
                .arg(value, encodingValues());
        // Giving both is accepted when they agree: --utf8 with --encoding utf-8 passes, while
        // --utf8 with --encoding gb18030 is an error.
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

// A rule that is not an expression is refused here, before anything is
// written, as wrong arguments are.
QString readRules(const QCommandLineParser &parser, MergeOptions *options)
{
    if (!parser.isSet(RemoveLinesName))
        return QString();
    const QString path = parser.value(RemoveLinesName);
    QFile file(path);
    // A rules file that cannot be opened is an error, not an empty set of rules; otherwise lines
    // meant to be removed would stay in the output unnoticed.
    if (!file.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("CommandLine", "无法读取净化规则文件 %1：%2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    options->removalRules = RemovalRules::fromUtf8(file.readAll());
    // The rules are stored before they are tested, but an invalid set never reaches a merge,
    // because the error text returned here ends the chain.
    if (!options->removalRules.isValid())
        return QCoreApplication::translate("CommandLine", "%1（%2）")
            .arg(UserTexts::rulesError(options->removalRules.error()), QDir::toNativeSeparators(path));
    return QString();
}

// A short chapter's encoding cannot be told from its few characters: the
// person names it, as the list's "编码" menu does for one file.
QString readInputEncoding(const QCommandLineParser &parser, MergeRequest *request)
{
    if (!parser.isSet(InputEncodingName))
        return QString();
    const QString value = parser.value(InputEncodingName);
    const TextEncoding encoding = encodingForKey(value);
    // Unknown stands for a name that is not recognised, so it cannot itself be chosen; detection
    // is had by leaving the option out.
    if (encoding == TextEncoding::Unknown)
        return QCoreApplication::translate("CommandLine", "--input-encoding 不接受“%1”，可用的值：%2。")
            .arg(value, inputEncodingValues());
    request->options.chosenEncodings = QList<TextEncoding>(request->inputs.size(), encoding);
    return QString();
}

// Must follow readBook, whose eachFolder() decides about headings, and readEncoding, whose choices
// normalized() needs to see. It comes last in the chain so that normalized() works on the complete
// set of options.
QString readTextOptions(const QCommandLineParser &parser, MergeRequest *request)
{
    MergeOptions &options = request->options;
    QStringList chineseSet;
    // Goes through all the conversions instead of stopping at the first, so that the error can
    // list every one that was given. With two set, options.chinese holds the later one, but the
    // merge is refused.
    for (const auto &[name, conversion] : ChineseNames) {
        if (parser.isSet(name)) {
            chineseSet.append(u"--"_s + name);
            options.chinese = conversion;
        }
    }
    if (chineseSet.size() > 1)
        return QCoreApplication::translate("CommandLine", "%1 只能选一个。").arg(chineseSet.join(u"、"_s));
    options.addLineBreaks = parser.isSet(NewlineName);
    options.tidyParagraphs = parser.isSet(TidyName);
    if (const QString wrong = readRules(parser, &options); !wrong.isEmpty())
        return wrong;
    // With --each-folder, each output's own files give its headings.
    request->headings = parser.isSet(HeadingsName);
    if (request->headings && !request->book.eachFolder())
        options.headings = headingsFor(request->inputs);
    // What the options imply, as the window's menu would show it.
    options = options.normalized();
    return QString();
}

// One merge, its progress on the terminal, stopped by Ctrl+C.
MergeResult mergeWithProgressLine(const QStringList &inputs, const QString &output, const MergeOptions &options)
{
    ProgressLine progress([](const QString &text) { ConsoleOutput::write(stderr, text); });
    MergeControl control;
    // The merge watches the flag through this pointer. Nothing here clears the flag, so once it is
    // set a following merge would see it too.
    control.cancel = &g_interrupted;
    // Without a terminal, as when stderr goes to a file, no updates are sent, and the file is not
    // filled with rewritten progress lines.
    if (ConsoleOutput::isTerminal(stderr))
        control.progress = [&progress](qint64 done, qint64 total) { progress.update(done, total); };
    const MergeResult result = mergeFiles(inputs, output, control, options);
    // Ends the progress line before the caller prints its messages; a cancelled and a failed merge
    // both count as stopped.
    progress.finish(result.ok() ? ProgressLine::End::Merged : ProgressLine::End::Stopped);
    return result;
}

// --each-folder: each folder's files merged on their own, with the same options.
int runEachFolder(const MergeRequest &request)
{
    // Installed before the first folder, so Ctrl+C ends the series cleanly and not the program at
    // once.
    ConsoleOutput::setInterruptFlag(&g_interrupted);
    const auto merge = [&request](const EachFolder::Book &book, const QStringList &inputs) {
        // A copy for each folder: headings and book facts belong to one output and must not carry
        // over to the next.
        MergeOptions options = request.options;
        // inputs are the files found in this folder, so the headings match them one to one.
        if (request.headings)
            options.headings = headingsFor(inputs);
        if (options.format == OutputFormat::Epub)
            options.book = request.book.bookForFolder(book.folder, book.name);
        return mergeWithProgressLine(inputs, book.outputPath, options);
    };
    const EachFolder::Summary summary = EachFolder::makeAll(request.folders, merge);
    // Tested before the failures: a run that was interrupted after a failed folder returns 130,
    // not 1.
    if (summary.interrupted)
        return Interrupted;
    // One failed folder is enough for status 1, even when the other outputs were written.
    return summary.failed.isEmpty() ? Merged : MergeFailed;
}

// Turns the outcome of the merge into an exit status. The counts of removed lines go to stdout as
// a result, while notes and errors go to stderr, so that redirecting one does not mix in the
// other.
int runMerge(const MergeRequest &request)
{
    if (request.book.eachFolder())
        return runEachFolder(request);
    ConsoleOutput::setInterruptFlag(&g_interrupted);
    const MergeResult result = mergeWithProgressLine(request.inputs, request.output, request.options);
    switch (result.status) {
    case MergeResult::Succeeded:
        // With rules given, the report is printed even if they removed nothing, which shows a rule
        // that matched no line.
        if (!request.options.removalRules.isEmpty())
            ConsoleOutput::write(stdout,
                UserTexts::removedLines(
                    request.options.removalRules, result.removedLines, UserTexts::Interface::CommandLine)
                    + u'\n');
        // A note does not change the status: the merge has succeeded and still returns 0.
        if (const QString note = UserTexts::mergeNote(result); !note.isEmpty())
            printError(note);
        return Merged;
    case MergeResult::Cancelled:
        printError(QCoreApplication::translate("CommandLine", "合并已中断，没有写入任何内容。"));
        return Interrupted;
    // Leaves the switch for the failure message below.
    case MergeResult::Failed:
        break;
    }
    printError(UserTexts::mergeFailure(result, UserTexts::Interface::CommandLine));
    return MergeFailed;
}

} // namespace

// Parses again by itself, so it does not depend on answerOnTerminal having run. Here a parse error
// gives status 2.
int runCommandLineMerge(QCommandLineParser &parser, const QStringList &arguments)
{
    if (!parser.parse(arguments))
        return wrongArguments(parser.errorText());
    MergeRequest request;
    // The first error stops the chain: each later step runs only while wrong is empty, so one
    // message is printed and no step sees a request left half filled by a failed one.
    QString wrong = readFiles(parser, &request);
    if (wrong.isEmpty())
        wrong = readBook(parser, &request);
    if (wrong.isEmpty())
        wrong = readEncoding(parser, &request.options);
    if (wrong.isEmpty())
        wrong = readInputEncoding(parser, &request);
    if (wrong.isEmpty())
        wrong = readTextOptions(parser, &request);
    return wrong.isEmpty() ? runMerge(request) : wrongArguments(wrong);
}
