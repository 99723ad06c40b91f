#include "CommandLine.h"

#include "MergeEngine.h"
#include "MergeWithProgress.h"
#include "NaturalSort.h"
#include "PathRules.h"

#include <QCommandLineParser>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

enum ExitStatus { Merged = 0, MergeFailed = 1, WrongArguments = 2, Interrupted = 130 };

constexpr int ProgressDelayMs = 1000;
constexpr int ProgressRefreshMs = 200;

const QString MergeName = u"merge"_s;
const QString OutputName = u"output"_s;
const QString Utf8Name = u"utf8"_s;
const QString NewlineName = u"newline"_s;
const QString HeadingsName = u"headings"_s;
const QString NaturalSortName = u"natural-sort"_s;
// What only a merge takes: without --merge, each is an error on the terminal.
const QStringList MergeOnlyNames = {OutputName, Utf8Name, NewlineName, HeadingsName, NaturalSortName};

// Set by Ctrl+C or a termination request; the merge then stops, writes
// nothing and leaves no temporary file behind.
std::atomic<bool> g_interrupted { false };
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onInterrupt(int)
{
    g_interrupted.store(true, std::memory_order_relaxed);
}

void printError(const QString &text)
{
    const QByteArray bytes = (text + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

int wrongArguments(const QString &text)
{
    printError(QCoreApplication::translate("CommandLine", "%1: %2\n用 --help 查看用法。")
                   .arg(QCoreApplication::applicationName(), text));
    return WrongArguments;
}

bool stderrIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr));
#else
    return isatty(STDERR_FILENO);
#endif
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + u" MB"_s;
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
        QString text = u'\r' + QCoreApplication::translate("CommandLine", "正在合并文件：%1").arg(megabytes(done));
        if (total > 0)
            text += QCoreApplication::translate("CommandLine", " / %1（%2%）")
                        .arg(megabytes(total))
                        .arg(std::min<qint64>(done, total) * 100 / total);
        // Spaces cover what a longer line before left.
        const QByteArray bytes = (text + u"    "_s).toLocal8Bit();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
        m_shown = true;
        m_sinceShown.start();
    }

    // The line ends so that what follows starts on its own.
    void finish()
    {
        if (m_shown)
            std::fputs("\n", stderr);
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
        { Utf8Name, QCoreApplication::translate("CommandLine", "统一转换为UTF-8。") },
        { NewlineName, QCoreApplication::translate("CommandLine", "文件之间补充换行。") },
        { HeadingsName, QCoreApplication::translate("CommandLine", "在每个文件前插入文件名。") },
        { NaturalSortName,
            QCoreApplication::translate("CommandLine", "合并前按文件名的自然顺序排列（第2章在第10章之前）。") },
    });
    parser.addPositionalArgument(u"files"_s,
        QCoreApplication::translate("CommandLine", "要加入列表或合并的文件，按给出的顺序。"),
        QCoreApplication::translate("CommandLine", "[文件...]"));
}

int runCommandLineMerge(QCommandLineParser &parser, const QStringList &arguments)
{
    if (!parser.parse(arguments))
        return wrongArguments(parser.errorText());
    if (!parser.isSet(MergeName)) {
        for (const QString &name : MergeOnlyNames) {
            if (parser.isSet(name))
                return wrongArguments(
                    QCoreApplication::translate("CommandLine", "选项 --%1 只能与 --merge 一起使用。").arg(name));
        }
    }
    QStringList inputs = parser.positionalArguments();
    const QString output = parser.value(OutputName);
    if (output.isEmpty())
        return wrongArguments(
            QCoreApplication::translate("CommandLine", "缺少输出文件，请用 -o 文件 给出合并结果写到哪里。"));
    if (output == u"-"_s || inputs.contains(u"-"_s))
        return wrongArguments(QCoreApplication::translate("CommandLine",
            "不接受“-”作为文件名：合并不读标准输入，也不写到标准输出。"
            "名为“-”的文件请写作 ./-"));
    if (inputs.isEmpty())
        return wrongArguments(QCoreApplication::translate("CommandLine", "没有需要合并的文件，请在选项后给出文件。"));

    if (parser.isSet(NaturalSortName)) {
        // The order the window's "按名称排序" gives, by the names it shows.
        QStringList names;
        for (const QString &input : std::as_const(inputs))
            names.append(fileNamePart(input));
        QStringList sorted;
        for (const int i : naturalOrder(names))
            sorted.append(inputs.at(i));
        inputs = std::move(sorted);
    }
    MergeOptions options;
    options.convertToUtf8 = parser.isSet(Utf8Name);
    options.addLineBreaks = parser.isSet(NewlineName);
    if (parser.isSet(HeadingsName)) {
        for (const QString &input : std::as_const(inputs))
            options.headings.append(mergeHeading(fileNamePart(input)));
    }

    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    ProgressLine progress;
    MergeControl control;
    control.cancel = &g_interrupted;
    if (stderrIsTerminal())
        control.progress = [&progress](qint64 done, qint64 total) { progress.update(done, total); };
    const MergeResult result = mergeFiles(inputs, output, control, options);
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
    printError(mergeFailureText(result));
    return MergeFailed;
}
