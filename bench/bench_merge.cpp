// The merge engine against GNU cat writing the same output from the same
// inputs, the way a user meets it: wall time (alternating runs, the ratio of
// each pair and medians) and peak memory.
//
//   bench_merge [--dir DIR] [--rounds N] [--sets abcde] [--keep]
//
// Data sets (made in DIR, default /tmp/txtmerge-bench, deleted at the end
// unless --keep): (a) 8 files of 512 MiB; (b) 2,000 files of 256 KiB;
// (c) 100,000 files of 100 bytes; (d) a 5 GiB sparse file between two small
// ones; (e) 2 files of 2 GiB.
//
// The engine makes its output durable (synced before it takes its name), so
// cat's side is "cat inputs > out" followed by fsync of out, as `sync out`
// does. Every run writes a fresh output, after the outputs before it were
// removed and the disk synced (so neither side pays for the other's
// write-back); the inputs are read through once before a set's runs, as
// files a user has just made or fetched are in the page cache. Each side has
// one untimed warm-up run per set, then they alternate, each pair in the
// other order than the last. Each run is a child process started by a small
// launcher, so its peak memory (ru_maxrss) is its own and not this program's.

#include "MergeEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 KiB = 1024, MiB = 1024 * KiB, GiB = 1024 * MiB;

struct DataSet
{
    char key;
    const char *title;
    QStringList inputs; // relative to the set's folder
    qint64 bytes = 0;
};

// Text-like bytes: printable ASCII, some multi-byte UTF-8, line breaks.
QByteArray textBlock(qint64 size, quint32 seed)
{
    static const char *const words[] = { "the ", "merge ", "of ", "text ", "文件 ", "合并 ", "第", "章 ", "and ",
        "line ", "0123 ", "，", "。\r\n", "\n" };
    QByteArray out;
    out.reserve(size + 16);
    quint32 x = seed * 2654435761u + 1;
    while (out.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out += words[x % (sizeof words / sizeof *words)];
    }
    out.truncate(size);
    return out;
}

bool writeWhole(const QString &path, qint64 size, quint32 seed, const QByteArray &block)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    qint64 offset = (seed * 7919) % (block.size() / 2);
    while (ok && size > 0) {
        const qint64 n = std::min<qint64>(size, block.size() / 2);
        ok = ::write(fd, block.constData() + offset, size_t(n)) == n;
        size -= n;
    }
    return ::close(fd) == 0 && ok;
}

bool makeSet(const QString &dir, DataSet &set)
{
    QDir().mkpath(dir);
    const QByteArray block = textBlock(4 * MiB, set.key);
    auto add = [&](const QString &name, qint64 size, quint32 seed) {
        set.inputs.append(name);
        set.bytes += size;
        return QFile::exists(dir + u'/' + name) && QFileInfo(dir + u'/' + name).size() == size
            ? true
            : writeWhole(dir + u'/' + name, size, seed, block);
    };
    switch (set.key) {
    case 'a':
        for (int i = 0; i < 8; ++i)
            if (!add(u"part%1.txt"_s.arg(i), 512 * MiB, i))
                return false;
        return true;
    case 'b':
        for (int i = 0; i < 2000; ++i)
            if (!add(u"%1.txt"_s.arg(i, 4, 10, QLatin1Char('0')), 256 * KiB, i))
                return false;
        return true;
    case 'c':
        for (int i = 0; i < 100000; ++i)
            if (!add(u"%1.txt"_s.arg(i, 6, 10, QLatin1Char('0')), 100, i))
                return false;
        return true;
    case 'e':
        for (int i = 0; i < 2; ++i)
            if (!add(u"half%1.txt"_s.arg(i), 2 * GiB, i))
                return false;
        return true;
    case 'd': {
        if (!add(u"head.txt"_s, 1000, 1))
            return false;
        const QString big = dir + u"/sparse.txt"_s;
        QFile f(big);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(5 * GiB) || !f.seek(0) || f.write(block.left(MiB)) != MiB
            || !f.seek(5 * GiB - MiB) || f.write(block.left(MiB)) != MiB)
            return false;
        f.close();
        set.inputs.append(u"sparse.txt"_s);
        set.bytes += 5 * GiB;
        return add(u"tail.txt"_s, 1000, 2);
    }
    }
    return false;
}

// Whether the output holds the inputs, byte for byte (streamed, not loaded).
bool sameAsInputs(const QString &dir, const DataSet &set, const QString &output)
{
    QFile out(output);
    if (!out.open(QIODevice::ReadOnly) || out.size() != set.bytes)
        return false;
    QByteArray a(MiB, Qt::Uninitialized), b(MiB, Qt::Uninitialized);
    for (const QString &name : set.inputs) {
        QFile in(dir + u'/' + name);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        for (;;) {
            const qint64 n = in.read(a.data(), MiB);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            if (out.read(b.data(), n) != n || std::memcmp(a.constData(), b.constData(), size_t(n)) != 0)
                return false;
        }
    }
    return true;
}

// Reads every input once, so that they are in the page cache.
void readThrough(const QString &dir, const DataSet &set)
{
    QByteArray buffer(MiB, Qt::Uninitialized);
    for (const QString &name : set.inputs) {
        QFile in(dir + u'/' + name);
        if (in.open(QIODevice::ReadOnly))
            while (in.read(buffer.data(), MiB) > 0) { }
    }
}

struct Run
{
    double ms = 0;
    long maxRssKiB = 0;
    bool ok = false;
};

// Runs the command through this program's --launch mode in dir.
Run launch(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), QStringList { u"--launch"_s } + args);
    Run r;
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return r;
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 2)
        return r;
    r.ms = f[0].toDouble() / 1e6;
    r.maxRssKiB = f[1].toLong();
    r.ok = true;
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// --launch [--stdout FILE] [--sync FILE] -- CMD ARGS...: runs CMD as a child of
// this small process, then prints "nanoseconds max-rss-KiB".
int launchMode(int argc, char *argv[])
{
    const char *toStdout = nullptr, *syncFile = nullptr;
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (!std::strcmp(argv[i], "--stdout") && i + 1 < argc)
            toStdout = argv[++i];
        else if (!std::strcmp(argv[i], "--sync") && i + 1 < argc)
            syncFile = argv[++i];
    }
    if (++i >= argc)
        return 2;
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        if (toStdout) {
            const int fd = ::open(toStdout, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0)
                _exit(126);
            ::close(fd);
        }
        execvp(argv[i], argv + i);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 1;
    if (syncFile) {
        const int fd = ::open(syncFile, O_WRONLY);
        if (fd < 0 || fsync(fd) != 0)
            return 1;
        ::close(fd);
    }
    std::printf("%lld %ld\n", static_cast<long long>(t.nsecsElapsed()), usage.ru_maxrss);
    return 0;
}

// --engine OUTPUT LISTFILE: one merge, as the window runs it.
int engineMode(int argc, char *argv[])
{
    if (argc != 4)
        return 2;
    QFile list(QFile::decodeName(argv[3]));
    if (!list.open(QIODevice::ReadOnly))
        return 1;
    QStringList inputs;
    for (const QByteArray &line : list.readAll().split('\n'))
        if (!line.isEmpty())
            inputs.append(QString::fromUtf8(line));
    // With a progress listener, as the window has one.
    std::atomic<qint64> done { 0 }, total { -1 };
    MergeControl control;
    control.progress = [&](qint64 d, qint64 t) {
        done.store(d, std::memory_order_relaxed);
        total.store(t, std::memory_order_relaxed);
    };
    const MergeResult r = mergeFiles(inputs, QFile::decodeName(argv[2]), control);
    if (!r.ok())
        std::fprintf(stderr, "merge failed: %s: problem %d, code %d %s\n", qPrintable(r.failedPath), int(r.problem),
                     r.fileError.code, qPrintable(r.fileError.systemText));
    return r.ok() ? 0 : 1;
}

// The command line of a timing run.
struct Settings
{
    QString root = u"/tmp/txtmerge-bench"_s;
    QString keys = u"abcde"_s;
    int rounds = 5;
    bool keep = false;
};

bool parseSettings(const QStringList &args, Settings *settings)
{
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--dir"_s && i + 1 < args.size())
            settings->root = args[++i];
        else if (args[i] == u"--rounds"_s && i + 1 < args.size())
            settings->rounds = std::max(1, args[++i].toInt());
        else if (args[i] == u"--sets"_s && i + 1 < args.size())
            settings->keys = args[++i];
        else if (args[i] == u"--keep"_s)
            settings->keep = true;
        else
            return false;
    }
    return true;
}

bool enoughRoom(const QString &root)
{
    QDir().mkpath(root);
    struct statvfs fs = {};
    if (statvfs(QFile::encodeName(root).constData(), &fs) != 0)
        return true;
    const double freeGiB = double(fs.f_bavail) * double(fs.f_frsize) / double(GiB);
    std::printf(
        "free space in %s: %.1f GiB (the five sets and an output need about 14 GiB)\n", qPrintable(root), freeGiB);
    if (freeGiB < 16) {
        std::fprintf(stderr, "not enough free space\n");
        return false;
    }
    return true;
}

bool makeSets(const Settings &settings, std::vector<DataSet> *sets)
{
    static const char *const titles[] = { "(a) 8 x 512 MiB", "(b) 2,000 x 256 KiB", "(c) 100,000 x 100 B",
        "(d) 5 GiB sparse + 2 small", "(e) 2 x 2 GiB" };
    for (const QChar k : settings.keys) {
        const char key = char(k.toLatin1());
        if (key < 'a' || key > 'e')
            continue;
        DataSet set;
        set.key = key;
        set.title = titles[key - 'a'];
        std::printf("making %s ...\n", set.title);
        std::fflush(stdout);
        if (!makeSet(settings.root + u'/' + QLatin1Char(key), set)) {
            std::fprintf(stderr, "could not make data set %c\n", key);
            return false;
        }
        sets->push_back(set);
    }
    ::sync(); // no write-back of the data sets during the runs
    return true;
}

QString joined(const std::vector<double> &v, int decimals)
{
    QString s;
    for (double x : v)
        s += QString::number(x, 'f', decimals) + u' ';
    return s.trimmed();
}

// Times one set, the engine and cat taking turns, and prints its row; false
// when a run fails. *same: whether the engine's output matched the inputs.
class SetTimer
{
public:
    SetTimer(const QString &root, int rounds)
        : m_root(root)
        , m_rounds(rounds)
    { }
    ~SetTimer() { removeOutputs(); }

    bool time(const DataSet &set, bool *same, QString *runLog);

private:
    QStringList engineArgs(const QString &out) const
    {
        return QStringList { u"--"_s, QCoreApplication::applicationFilePath(), u"--engine"_s, out, m_list };
    }
    QStringList catArgs(const DataSet &set, const QString &out) const
    {
        return QStringList { u"--stdout"_s, out, u"--sync"_s, out, u"--"_s, u"cat"_s } + set.inputs;
    }
    // A new output name, every earlier output removed and the disk synced.
    QString fresh()
    {
        removeOutputs();
        m_outputs.append(m_root + u"/out-%1.txt"_s.arg(++m_serial));
        return m_outputs.last();
    }
    void removeOutputs()
    {
        for (const QString &o : std::as_const(m_outputs))
            QFile::remove(o);
        m_outputs.clear();
        ::sync();
        ::usleep(300 * 1000);
    }

    const QString m_root;
    const int m_rounds;
    QString m_list;
    QStringList m_outputs; // every output not yet removed
    int m_serial = 0;
};

bool SetTimer::time(const DataSet &set, bool *same, QString *runLog)
{
    const QString dir = m_root + u'/' + QLatin1Char(set.key);
    m_list = m_root + u"/inputs.lst"_s;
    {
        QFile f(m_list);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(set.inputs.join(u'\n').toUtf8());
    }
    // Read through once: the inputs are in the page cache, as a user's
    // recent files are, on both sides alike.
    readThrough(dir, set);
    for (int side = 0; side < 2; ++side) {
        const QString out = fresh();
        if (!launch(dir, side == 0 ? engineArgs(out) : catArgs(set, out)).ok) {
            std::fprintf(stderr, "warm-up run failed on set %c\n", set.key);
            return false;
        }
    }
    std::vector<double> engineMs, catMs, ratios;
    long engineRss = 0, catRss = 0;
    for (int r = 0; r < m_rounds; ++r) {
        double pair[2] = {};
        for (int side = 0; side < 2; ++side) {
            const bool engine = (side == 0) == (r % 2 == 0);
            const QString out = fresh();
            const Run run = launch(dir, engine ? engineArgs(out) : catArgs(set, out));
            if (!run.ok) {
                std::fprintf(stderr, "%s run failed on set %c\n", engine ? "engine" : "cat", set.key);
                return false;
            }
            (engine ? engineMs : catMs).push_back(run.ms);
            pair[engine ? 0 : 1] = run.ms;
            long &rss = engine ? engineRss : catRss;
            rss = std::max(rss, run.maxRssKiB);
        }
        ratios.push_back(pair[0] / pair[1]);
    }
    // The last engine output, checked against the inputs.
    const QString checked = fresh();
    *same = launch(dir, engineArgs(checked)).ok && sameAsInputs(dir, set, checked);
    removeOutputs();

    *runLog += u"%1: engine %2; cat %3 (ms); ratios %4\n"_s.arg(QLatin1String(set.title), joined(engineMs, 0),
                                                            joined(catMs, 0), joined(ratios, 2));
    std::printf("| %s | %.2f GiB | %.0f ms | %.0f ms | %.2f | %.2f | %.1f MiB | %.1f MiB |%s\n", set.title,
        double(set.bytes) / double(GiB), median(engineMs), median(catMs), median(ratios),
        *std::max_element(ratios.begin(), ratios.end()), engineRss / 1024.0, catRss / 1024.0,
        *same ? "" : " OUTPUT DIFFERS");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && !std::strcmp(argv[1], "--launch"))
        return launchMode(argc, argv);
    if (argc > 1 && !std::strcmp(argv[1], "--engine"))
        return engineMode(argc, argv);

    QCoreApplication app(argc, argv);
    Settings settings;
    if (!parseSettings(app.arguments(), &settings)) {
        std::fprintf(stderr, "usage: bench_merge [--dir DIR] [--rounds N] [--sets abcde] [--keep]\n");
        return 2;
    }
    std::vector<DataSet> sets;
    if (!enoughRoom(settings.root) || !makeSets(settings, &sets))
        return 1;

    std::printf("\n%d rounds per set, engine and cat alternating; medians\n\n", settings.rounds);
    std::printf("| set | data | engine | cat + fsync | ratio (median of pairs) | worst pair | engine peak RSS | cat peak RSS |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    bool allOk = true;
    QString runLog;
    {
        SetTimer timer(settings.root, settings.rounds);
        for (const DataSet &set : sets) {
            bool same = false;
            if (!timer.time(set, &same, &runLog))
                return 1;
            allOk = allOk && same;
        }
    }
    std::printf("\nevery run, in order:\n%s", qPrintable(runLog));
    QFile::remove(settings.root + u"/inputs.lst"_s);
    if (!settings.keep)
        QDir(settings.root).removeRecursively();
    return allOk ? 0 : 1;
}
