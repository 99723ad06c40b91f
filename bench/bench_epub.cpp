// An EPUB book against the same merge into a UTF-8 text: 3,000 chapters of
// GBK text (about 30 MB) in 10 folders, merged by mergeFiles() into
// book.epub (chapters, volumes from the folders) and into book.txt
// (converted to UTF-8), each run a child process timed from spawn to exit
// with its peak memory; the two sides alternate, each pair in the other order
// than the last. Prints the medians and the median and worst of the ratios.
// Then one book of 100 MB (1,000 chapters of 100 KB) for its peak memory.
//
//   bench_epub [--dir DIR] [--rounds N] [--big-mb N] [--keep]
//   bench_epub --make DIR CHAPTERS BYTES     the chapters alone, DIR/list.txt naming them
//   bench_epub --merge epub|text LIST OUT    one merge, as the runs above time it
//
// The chapters are made in DIR (default /tmp/txtmerge-bench-epub, deleted at
// the end unless --keep) from common Simplified words, the same every time.

#include "BenchSupport.h"
#include "MergeEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>

#include <cstdio>
#include <cstring>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

using namespace Qt::StringLiterals;

namespace {

const char *const words[] = { "的", "了", "是", "在", "他", "她", "我们", "你", "说", "道", "一个", "没有", "什么",
    "时候", "自己", "知道", "这样", "出来", "起来", "看见", "已经", "因为", "所以", "但是", "还是", "只是", "头发",
    "发展", "后来", "国家", "学校", "时间", "问题", "东西", "地方", "觉得", "听说", "关系", "开始", "电话", "天气",
    "风雨", "夜归", "楼上", "门口", "车站", "书房", "灯光", "历史", "准备", "简单", "应该", "当然", "江湖", "剑" };

// A chapter of about size bytes of GBK: a heading line, then paragraphs
// indented with two ideographic spaces, CR LF as Windows writes them.
QByteArray chapter(int number, qint64 size, quint32 &x)
{
    QString text = u"第%1章 风雨夜归\r\n"_s.arg(number);
    while (text.size() * 2 < size) {
        text += u"\u3000\u3000"_s;
        const int n = 20 + int(x % 200);
        for (int i = 0; i < n; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            text += QString::fromUtf8(words[x % (sizeof words / sizeof *words)]);
            if (x % 9 == 0)
                text += u'，';
        }
        text += u"。\r\n"_s;
    }
    QStringEncoder gbk("GBK");
    return gbk.encode(text);
}

// chapters files of about size bytes each in 10 folders under dir; the list
// of their paths, in order, written to dir/list.txt.
bool makeBook(const QString &dir, int chapters, qint64 size)
{
    QDir book(dir);
    if (!book.removeRecursively() || !QDir().mkpath(dir))
        return false;
    quint32 x = 2463534242u;
    QFile list(book.filePath(u"list.txt"_s));
    if (!list.open(QIODevice::WriteOnly))
        return false;
    for (int c = 0; c < chapters; ++c) {
        const QString folder = u"卷%1"_s.arg(c * 10 / chapters + 1);
        book.mkpath(folder);
        const QString path = book.filePath(folder + u"/%1.txt"_s.arg(c + 1, 4, 10, QLatin1Char('0')));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(chapter(c + 1, size, x)) < 0)
            return false;
        list.write(path.toUtf8() + '\n');
    }
    return list.flush();
}

// --merge text|epub LIST OUT: the merge the window would run.
int mergeMode(const QString &format, const QString &listPath, const QString &output)
{
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly))
        return 1;
    QStringList inputs;
    while (!list.atEnd())
        inputs.append(QString::fromUtf8(list.readLine()).trimmed());
    MergeOptions options;
    options.encoding = OutputEncoding::Utf8;
    if (format == "epub"_L1) {
        options.format = OutputFormat::Epub;
        options.book.title = u"风雨夜归"_s;
    }
    const MergeResult result = mergeFiles(inputs, output, {}, options);
    if (!result.ok())
        std::fprintf(stderr, "merge failed (problem %d)\n", int(result.problem));
    return result.ok() ? 0 : 1;
}

struct Child
{
    double ms = 0;
    long peakKiB = 0;
    bool ok = false;
};

Child spawnChild(const std::vector<QByteArray> &args)
{
    std::vector<char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    Child c;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return c;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return c;
    c.ms = double(clock.nsecsElapsed()) / 1e6;
    c.peakKiB = usage.ru_maxrss;
    c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return c;
}

// The 3,000 chapters, as a book and as a text, in turns; false when a run failed.
bool sideBySide(const QByteArray &self, const QString &dir, int rounds)
{
    const QString chapters = dir + u"/chapters"_s;
    if (!makeBook(chapters, 3000, 10'000)) {
        std::fprintf(stderr, "cannot make the chapters in %s\n", qPrintable(dir));
        return false;
    }
    const QByteArray list = QFile::encodeName(chapters + u"/list.txt"_s);
    const QByteArray epub = QFile::encodeName(dir + u"/book.epub"_s);
    const QByteArray text = QFile::encodeName(dir + u"/book.txt"_s);
    auto runEpub = [&] { return spawnChild({ self, "--merge", "epub", list, epub }); };
    auto runText = [&] { return spawnChild({ self, "--merge", "text", list, text }); };
    runEpub(); // warm-up: the chapters in the page cache
    runText();
    std::vector<double> epubMs, textMs, ratios;
    long epubPeak = 0, textPeak = 0;
    for (int r = 0; r < rounds; ++r) {
        const bool epubFirst = r % 2 == 0;
        const Child first = epubFirst ? runEpub() : Child();
        const Child t = runText();
        const Child e = epubFirst ? first : runEpub();
        if (!e.ok || !t.ok) {
            std::fprintf(stderr, "a merge failed\n");
            return false;
        }
        epubMs.push_back(e.ms);
        textMs.push_back(t.ms);
        ratios.push_back(e.ms / t.ms);
        epubPeak = std::max(epubPeak, e.peakKiB);
        textPeak = std::max(textPeak, t.peakKiB);
    }
    std::printf("3,000 chapters in 10 folders, GBK; %d rounds, medians\n", rounds);
    std::printf("%-28s %10s %12s %10s\n", "", "ms", "peak RSS", "output");
    std::printf("%-28s %10.0f %8ld KiB %7.1f MB\n", "EPUB (book.epub)", median(epubMs), epubPeak,
        double(QFileInfo(QFile::decodeName(epub)).size()) / 1e6);
    std::printf("%-28s %10.0f %8ld KiB %7.1f MB\n", "UTF-8 text (book.txt)", median(textMs), textPeak,
        double(QFileInfo(QFile::decodeName(text)).size()) / 1e6);
    std::printf(
        "EPUB / text: median %.2f, worst %.2f\n", median(ratios), *std::max_element(ratios.begin(), ratios.end()));
    std::fflush(stdout);
    return QDir(chapters).removeRecursively();
}

// One book of mb MB for its peak memory.
bool bigBook(const QByteArray &self, const QString &dir, qint64 mb)
{
    const QString big = dir + u"/big"_s;
    if (!makeBook(big, 1000, mb * 1000)) {
        std::fprintf(stderr, "cannot make the big book in %s\n", qPrintable(dir));
        return false;
    }
    const Child b = spawnChild(
        { self, "--merge", "epub", QFile::encodeName(big + u"/list.txt"_s), QFile::encodeName(dir + u"/big.epub"_s) });
    if (!b.ok) {
        std::fprintf(stderr, "the big merge failed\n");
        return false;
    }
    qint64 input = 0;
    for (const QString &sub : QDir(big).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QFileInfo &f : QDir(big + u'/' + sub).entryInfoList(QDir::Files))
            input += f.size();
    std::printf("a book of %.0f MB of GBK in 1,000 chapters: %.0f ms, peak RSS %ld KiB (%.1f MiB)\n",
        double(input) / 1e6, b.ms, b.peakKiB, double(b.peakKiB) / 1024);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && !std::strcmp(argv[1], "--make")) // for a profiler: the chapters alone
        return makeBook(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoll(argv[4])) ? 0 : 1;
    if (argc == 5 && !std::strcmp(argv[1], "--merge"))
        return mergeMode(
            QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    QString dir = u"/tmp/txtmerge-bench-epub"_s;
    int rounds = 7;
    qint64 bigMb = 100;
    bool keep = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--dir"_L1 && i + 1 < args.size())
            dir = args[++i];
        else if (args[i] == "--rounds"_L1 && i + 1 < args.size())
            rounds = args[++i].toInt();
        else if (args[i] == "--big-mb"_L1 && i + 1 < args.size())
            bigMb = args[++i].toLongLong();
        else if (args[i] == "--keep"_L1)
            keep = true;
    }
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const bool ok = sideBySide(self, dir, rounds) && bigBook(self, dir, bigMb);
    if (!keep)
        QDir(dir).removeRecursively();
    return ok ? 0 : 1;
}
