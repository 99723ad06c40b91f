// How long the window stops answering while it checks a book before the
// merge: the longest gap between the ticks of a 5 ms timer on the window's
// thread, from the click on 开始合并 until the dialog with the findings is
// up, and the time that took.
//
//   bench_window_check [--dir DIR] [--files N] [--rounds N] [--keep]
//
// The book is bench_check's (made in DIR, default /tmp/txtmerge-bench-check,
// deleted at the end unless --keep), in UTF-8 and in GB18030, with headings
// on, so that every chapter is a finding (its first line is its title) and
// the dialog lists thousands. Each round adds the files to a fresh window,
// once right away (their facts still being read, so the check detects
// encodings itself) and once after the list has read them all. Runs on any
// platform Qt has (QT_QPA_PLATFORM=offscreen needs no display).

#include "BookFixture.h"
#include "CheckDialog.h"
#include "FileListModel.h"
#include "ListActions.h"
#include "MainWindow.h"
#include "MergeOptionsMenu.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Measure
{
    double stallMs = 0;
    double tookMs = 0;
    int findings = 0;
};

Measure checkOnce(const QStringList &paths, bool factsFirst)
{
    MainWindow window;
    window.show();
    window.appendFiles(paths);
    window.findChild<QAction *>(u"insertHeadingsAction"_s)->setChecked(true);
    if (factsFirst) {
        while (window.fileList()->pendingFacts() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    Measure m;
    QElapsedTimer clock, sinceTick;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    bool measuring = false;
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
        if (measuring)
            m.stallMs = std::max(m.stallMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.start();
        auto *dialog = qobject_cast<CheckDialog *>(QApplication::activeModalWidget());
        if (measuring && dialog && dialog->isVisible()) {
            measuring = false;
            m.tookMs = double(clock.nsecsElapsed()) / 1e6;
            m.findings = dialog->findChild<QWidget *>(u"findingList"_s)->property("count").toInt();
            dialog->findChild<QPushButton *>(u"backButton"_s)->click();
        }
    });
    ticks.start(5);
    QTimer::singleShot(20, &window, [&] {
        measuring = true;
        clock.start();
        sinceTick.start();
        window.findChild<QPushButton *>(u"mergeButton"_s)->click();
    });
    while (m.tookMs == 0 && (!measuring || clock.elapsed() < 60000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return m;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    BookFixture::Options options;
    if (!BookFixture::readOptions(args, &options)) {
        std::fprintf(stderr, "usage: bench_window_check [--dir DIR] [--files N] [--rounds N] [--keep]\n");
        return 2;
    }
    const QString &dir = options.dir;
    const int files = options.files;
    const int rounds = options.rounds;
    const bool keep = options.keep;
    std::printf("%d rounds each; the longest stall of any round, the median time to the findings\n\n", rounds);
    std::printf("| book | files | the list's facts | longest stall | to the findings (median) | findings |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const char *codec : {"UTF-8", "GB18030"}) {
        const QList<BookCheckItem> items = BookFixture::makeBook(dir + u'/' + QString::fromLatin1(codec), files, codec);
        QStringList paths;
        for (const BookCheckItem &item : items)
            paths.append(item.location);
        for (const bool factsFirst : {true, false}) {
            double stall = 0;
            std::vector<double> took;
            int findings = 0;
            for (int r = 0; r < rounds; ++r) {
                const Measure m = checkOnce(paths, factsFirst);
                stall = std::max(stall, m.stallMs);
                took.push_back(m.tookMs);
                findings = m.findings;
            }
            std::printf("| %s | %lld | %s | %.0f ms | %.0f ms | %d |\n", codec, (long long)paths.size(),
                        factsFirst ? "read" : "still being read", stall, median(took), findings);
        }
    }
    if (!keep)
        QDir(dir).removeRecursively();
    return 0;
}
