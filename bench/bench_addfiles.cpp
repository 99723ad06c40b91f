// Cost of appending many files to the list, size queries and text detection
// included, against a plain loop that only opens and measures the same files,
// and against the same append without detection.
//
//   bench_addfiles [count]     (default 100000)

#include "BenchSupport.h"
#include "FileListModel.h"
#include "FileSize.h"
#include "PathRules.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const int rounds = 5;

    QTemporaryDir dir;
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(u"第%1章.txt"_s.arg(i));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(QByteArray(100 + i % 5000, 'x'));
        paths.append(path);
    }
    std::printf("files: %d, rounds: %d (alternating, medians)\n", count, rounds);

    std::vector<double> plain, sizes, model, view;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        volatile long long sink = bareOpenLoop(paths);
        (void)sink;
        plain.push_back(t.nsecsElapsed() / 1e6);

        FileListModel withoutDetection;
        t.restart();
        withoutDetection.appendEntries(sizesOnly(paths));
        sizes.push_back(t.nsecsElapsed() / 1e6);

        FileListModel bare;
        t.restart();
        bare.appendEntries(withFacts(paths));
        model.push_back(t.nsecsElapsed() / 1e6);

        // The same append into a list shown on screen, as the window does it.
        FileListModel shown;
        QTreeView tree;
        tree.setModel(&shown);
        tree.setUniformRowHeights(true);
        tree.setRootIsDecorated(false);
        tree.resize(453, 201);
        tree.show();
        QApplication::processEvents();
        t.restart();
        shown.appendEntries(withFacts(paths));
        QApplication::processEvents();
        view.push_back(t.nsecsElapsed() / 1e6);
    }

    const double base = median(plain);
    std::printf("%-28s %10.1f ms\n", "plain open+measure loop", base);
    std::printf("%-28s %10.1f ms  %.2fx\n", "append, no text detection", median(sizes), median(sizes) / base);
    std::printf("%-28s %10.1f ms  %.2fx\n", "append to model", median(model), median(model) / base);
    std::printf("%-28s %10.1f ms  %.2fx\n", "append to shown list", median(view), median(view) / base);
    return 0;
}
