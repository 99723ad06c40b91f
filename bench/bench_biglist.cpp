// Adding 100,000 files to the window, by a drop and at start-up from the
// command line, with the files' data in the page cache and dropped from it:
// time to the first paint of the list with its rows, the longest stall of the
// event loop, time until every row's facts (size, text properties) are known,
// peak memory, and what one row costs in memory. Beside them, the same files
// opened and measured (and read as the facts reader reads them) in a bare loop.
//
//   bench_biglist [count] [--rounds N]        (default 100000 files, 3 rounds)
//
// Each run is a process of its own (this program with --child), so that its
// peak memory is its own; runs alternate between the cases.

#include "BenchSupport.h"
#include "FileListModel.h"
#include "MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QStringList makePaths(const QString &dir, int count)
{
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i)
        paths.append(dir + u"/第"_s + QString::number(i) + u"章.txt"_s);
    return paths;
}

// Drops each file's data from the page cache; inodes and names stay cached.
void evictData(const QStringList &paths)
{
    for (const QString &p : paths) {
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The bare loops: open + fstat, and open + fstat + the reads detection makes
// (up to 64 KiB from the start; these files are shorter, so that is all of it).
double bareLoop(const QStringList &paths, bool read)
{
    QElapsedTimer t;
    t.start();
    if (bareOpenLoop(paths, read) < 0)
        std::puts("");
    return t.nsecsElapsed() / 1e6;
}

// CPU time of the calling thread: on a busy machine a gap between ticks can be
// the scheduler's doing; this tells how much of it was the window's own work.
double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd; // mmapped blocks (a long list's array) too
}

// Heap taken by a string's characters (the chunk malloc gave it).
size_t stringHeap(const QString &s)
{
    const auto *d = const_cast<QString &>(s).data_ptr().d_ptr();
    return d ? malloc_usable_size(const_cast<QArrayData *>(static_cast<const QArrayData *>(d))) + sizeof(size_t)
             : 0;
}

// A 5 ms timer: the longest gap between its ticks is the longest stall.
class StallMeter
{
public:
    StallMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const double gapMs = m_sinceTick.nsecsElapsed() / 1e6;
            const double cpu = threadCpuMs();
            if (gapMs > m_longestGapMs) {
                m_longestGapMs = gapMs;
                m_longestGapCpuMs = cpu - m_cpuAtTick;
            }
            m_cpuAtTick = cpu;
            m_sinceTick.restart();
        });
    }

    void start()
    {
        m_sinceTick.start();
        m_cpuAtTick = threadCpuMs();
        m_ticker.start();
    }
    void stop() { m_ticker.stop(); }
    double longestGapMs() const { return m_longestGapMs; }
    // What this thread itself worked during it.
    double longestGapCpuMs() const { return m_longestGapCpuMs; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    double m_cpuAtTick = 0;
    double m_longestGapMs = 0;
    double m_longestGapCpuMs = 0;
};

// As the file manager hands files over: a text/uri-list that the drop parses.
std::unique_ptr<QMimeData> uriList(const QStringList &paths)
{
    QByteArray list;
    for (const QString &p : paths)
        list += QUrl::fromLocalFile(p).toEncoded() + "\r\n";
    auto drop = std::make_unique<QMimeData>();
    drop->setData(u"text/uri-list"_s, list);
    return drop;
}

void dropOn(QWidget *target, QMimeData *drop)
{
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, drop, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropEvent(QPointF(at), Qt::CopyAction, drop, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEvent);
}

// Calls painted() whenever the watched widget paints.
class PaintWatch : public QObject
{
public:
    std::function<void()> painted;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && painted)
            painted();
        return QObject::eventFilter(o, e);
    }
};

// The heap a row costs besides its name and location.
double rowBytes(const MainWindow &window, size_t heapBefore, int count)
{
    size_t strings = 0;
    for (const FileEntry &e : window.fileList()->entries())
        strings += stringHeap(e.name) + stringHeap(e.location);
    return (double(heapInUse()) - double(heapBefore) - double(strings)) / count;
}

// One run: prints "paint stall stallCpu facts rssKb rowBytes" (ms, ms, ms, ms, KiB, bytes).
int runChild(const QString &way, const QString &dir, int count, int argc, char *argv[])
{
    QApplication app(argc, argv);
    const size_t heapBefore = heapInUse();
    double paintMs = -1;
    double factsMs = -1;
    QElapsedTimer clock;
    StallMeter stalls;
    std::unique_ptr<MainWindow> window;
    QStringList paths = makePaths(dir, count);
    std::unique_ptr<QMimeData> drop;
    if (way == u"drop") {
        drop = uriList(paths);
        paths.clear();
        window = std::make_unique<MainWindow>();
        window->show();
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 500)
            QApplication::processEvents();
    }

    PaintWatch watch;
    const auto watchWindow = [&] {
        auto *list = window->findChild<QAbstractItemView *>(u"fileListView"_s);
        list->viewport()->installEventFilter(&watch);
        watch.painted = [&] {
            if (paintMs < 0 && window->fileList()->rowCount() > 0)
                paintMs = clock.nsecsElapsed() / 1e6;
        };
        QObject::connect(window->fileList(), &FileListModel::pendingFactsChanged, &app, [&](int pending) {
            if (pending == 0 && window->fileList()->rowCount() == count && factsMs < 0) {
                factsMs = clock.nsecsElapsed() / 1e6;
                QTimer::singleShot(0, &app, &QApplication::quit);
            }
        });
    };

    QTimer::singleShot(0, &app, [&] {
        stalls.start();
        clock.start();
        if (way == u"drop") {
            watchWindow();
            dropOn(window->findChild<QAbstractItemView *>(u"fileListView"_s), drop.get());
        } else {
            // As main() starts with files on the command line.
            window = std::make_unique<MainWindow>();
            watchWindow();
            window->appendFiles(paths);
            window->show();
        }
    });
    QTimer::singleShot(600000, &app, &QApplication::quit);
    app.exec();
    stalls.stop();

    paths.clear();
    drop.reset();
    QApplication::processEvents();
    const double bytes = rowBytes(*window, heapBefore, count);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f %.1f %.1f %.1f %ld %.0f\n", paintMs, stalls.longestGapMs(), stalls.longestGapCpuMs(), factsMs,
                usage.ru_maxrss, bytes);
    return factsMs < 0 ? 1 : 0;
}

struct Figures
{
    std::vector<double> paint, stall, stallCpu, facts, rss, row;
};

bool runOnce(const QString &self, const QString &way, const QString &dir, int count, Figures *f)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {u"--child"_s, way, dir, QString::number(count)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split(' ');
    if (v.size() != 6)
        return false;
    f->paint.push_back(v[0].toDouble());
    f->stall.push_back(v[1].toDouble());
    f->stallCpu.push_back(v[2].toDouble());
    f->facts.push_back(v[3].toDouble());
    f->rss.push_back(v[4].toDouble() / 1024.0);
    f->row.push_back(v[5].toDouble());
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        int childArgc = 1;
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]),
                        childArgc, argv);
    }

    int count = 100000;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, atoi(argv[++i]));
        else
            count = std::max(1, atoi(argv[i]));
    }

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList paths = makePaths(dir.path(), count);
    for (int i = 0; i < count; ++i) {
        QFile f(paths.at(i));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(100 + i % 5000, 'x')) < 0)
            return 1;
    }
    ::sync();
    std::printf("files: %d (100 to 5,099 bytes), rounds: %d (alternating, medians)\n", count, rounds);

    std::vector<double> fstatWarm, fstatCold, readWarm, readCold;
    std::map<QString, Figures> figures;
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList cases = {u"drop warm"_s, u"drop cold"_s, u"args warm"_s, u"args cold"_s};
    for (int r = 0; r < rounds; ++r) {
        bareLoop(paths, true); // warm the cache for the warm loops
        fstatWarm.push_back(bareLoop(paths, false));
        readWarm.push_back(bareLoop(paths, true));
        evictData(paths);
        fstatCold.push_back(bareLoop(paths, false));
        evictData(paths);
        readCold.push_back(bareLoop(paths, true));
        for (const QString &c : cases) {
            const bool cold = c.endsWith(u"cold"_s);
            if (cold)
                evictData(paths);
            else
                bareLoop(paths, true);
            if (!runOnce(self, c.section(u' ', 0, 0), dir.path(), count, &figures[c])) {
                std::fprintf(stderr, "run failed: %s\n", qPrintable(c));
                return 1;
            }
        }
    }

    std::printf("\nbare loops            page cache warm    data not cached\n");
    std::printf("open + fstat          %10.0f ms      %10.0f ms\n", median(fstatWarm), median(fstatCold));
    std::printf("open + fstat + read   %10.0f ms      %10.0f ms\n", median(readWarm), median(readCold));
    std::printf("\n%-11s %12s %14s %9s %12s %10s %10s\n", "case", "first paint", "longest stall", "(own cpu)",
                "all facts", "peak RSS", "row bytes");
    for (const QString &c : cases) {
        const Figures &f = figures[c];
        std::printf("%-11s %9.0f ms %11.0f ms %6.0f ms %9.0f ms %6.0f MiB %10.0f\n", qPrintable(c), median(f.paint),
                    median(f.stall), median(f.stallCpu), median(f.facts), median(f.rss), median(f.row));
    }
    std::printf("(own cpu: the window thread's CPU time within the longest stall; row bytes: heap per row\n"
                " beyond its name and path strings, all facts known)\n");
    return 0;
}
