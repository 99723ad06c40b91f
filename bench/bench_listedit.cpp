// Cost of one move, one delete and a clear through the window's own buttons,
// with the list shown, at a small and a large number of rows; and the same
// steps on the model alone, without a view. A rebuild of the whole list (reset
// and refill) is timed beside them as the cost to stay clear of.
//
//   bench_listedit [count]     (default 100000)

#include "BenchSupport.h"
#include "FileListModel.h"
#include "MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Lets the view lay out and repaint, so that cost is part of the figure.
void settle()
{
    // The second pass handles events that the first one caused to be posted, such as a repaint
    // requested during layout.
    QApplication::processEvents();
    QApplication::processEvents();
}

// Made-up rows with sizes that repeat every 5,000: row 5003 gets 3 * 1024 = 3072 bytes. The modulo
// also keeps the product well inside int at any count.
QList<FileEntry> entries(int count)
{
    QList<FileEntry> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = u"第%1章.txt"_s.arg(i);
        result.append({name, u"/home/user/books/"_s + name, (i % 5000) * 1024, {}, quint8(i % 2)});
    }
    return result;
}

// Medians in milliseconds. Both measuring functions fill this by position, so the field order must
// match their return lists.
struct Figures
{
    double move, del, clear, rebuild;
};

Figures measure(int count, int rounds)
{
    MainWindow window;
    window.show();
    auto *list = window.findChild<QTreeView *>(u"fileListView"_s);
    // Looks a button up by object name; findChild() gives null for an unknown name, so these
    // strings must follow any renaming in the window.
    auto button = [&](const char *name) { return window.findChild<QPushButton *>(QString::fromLatin1(name)); };
    FileListModel *model = window.fileList();
    const QList<FileEntry> rows = entries(count);
    model->appendEntries(rows);
    settle();

    // Leaves exactly one row selected, in view and already painted, so none of that work falls
    // into the step timed next.
    auto selectMiddle = [&] {
        const QModelIndex middle = model->index(model->rowCount() / 2, 0);
        list->selectionModel()->setCurrentIndex(middle, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list->scrollTo(middle, QAbstractItemView::PositionAtCenter);
        settle();
    };

    std::vector<double> move, del, clear, rebuild;
    QElapsedTimer t;
    selectMiddle();
    // Up on even rounds and down on odd ones, so the moves do not carry the row steadily towards
    // one end.
    for (int r = 0; r < rounds; ++r) {
        QPushButton *b = button(r % 2 ? "downButton" : "upButton");
        t.start();
        b->click();
        settle();
        move.push_back(t.nsecsElapsed() / 1e6);
    }
    for (int r = 0; r < rounds; ++r) {
        // Done again each round, before the clock starts, because the row selected last time has
        // been deleted.
        selectMiddle();
        t.start();
        button("removeButton")->click();
        settle();
        del.push_back(t.nsecsElapsed() / 1e6);
    }
    for (int r = 0; r < rounds; ++r) {
        // The view settles once for clear and refill together. This also brings back the rows
        // deleted above, so the clear below is timed on a full list.
        t.start();
        model->clear();
        model->appendEntries(rows);
        settle();
        rebuild.push_back(t.nsecsElapsed() / 1e6);
        selectMiddle();
        t.start();
        button("clearButton")->click();
        settle();
        clear.push_back(t.nsecsElapsed() / 1e6);
        // Refills outside the timed part, so the next rebuild again starts by clearing a full
        // list.
        model->appendEntries(rows);
        settle();
    }
    return {median(move), median(del), median(clear), median(rebuild)};
}

// The same steps on a model that no view watches.
Figures measureModel(int count, int rounds)
{
    FileListModel model;
    const QList<FileEntry> rows = entries(count);
    model.appendEntries(rows);
    std::vector<double> move, del, clear, rebuild;
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        const int middle = model.rowCount() / 2;
        t.start();
        // The destination is the row to insert before, counted before the move. With 1,000 rows,
        // 500 goes up with destination 499 and down with 502; 501 would leave it in place.
        model.moveRows({}, middle, 1, {}, r % 2 ? middle + 2 : middle - 1);
        move.push_back(t.nsecsElapsed() / 1e6);
    }
    for (int r = 0; r < rounds; ++r) {
        t.start();
        model.removeRows(model.rowCount() / 2, 1);
        del.push_back(t.nsecsElapsed() / 1e6);
    }
    for (int r = 0; r < rounds; ++r) {
        t.start();
        model.clear();
        model.appendEntries(rows);
        rebuild.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        model.clear();
        clear.push_back(t.nsecsElapsed() / 1e6);
        model.appendEntries(rows);
    }
    return {median(move), median(del), median(clear), median(rebuild)};
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before QApplication, which picks its platform plugin on construction. A value set
    // by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A move needs a neighbour, hence at least 2 rows; text that is not a number gives 0 and so
    // also ends up as 2.
    const int count = argc > 1 ? std::max(2, atoi(argv[1])) : 100000;
    const int rounds = 9;
    // With a count of 1,000 or less both sizes are equal, and the small and large columns measure
    // the same thing.
    const int small = std::min(1000, count);

    const Figures shownSmall = measure(small, rounds);
    const Figures shownLarge = measure(count, rounds);
    const Figures modelSmall = measureModel(small, rounds);
    const Figures modelLarge = measureModel(count, rounds);
    std::printf("rounds: %d, medians in ms, platform %s\n", rounds, qPrintable(QApplication::platformName()));
    std::printf("%-26s %12s %12s %12s %12s\n", "", "shown", "shown", "model only", "model only");
    std::printf("%-26s %12d %12d %12d %12d\n", "rows", small, count, small, count);
    // The member pointer picks one step's median out of all four results, so each call prints a
    // full row.
    const auto line = [&](const char *what, double Figures::*field) {
        std::printf("%-26s %12.3f %12.3f %12.3f %12.3f\n", what, shownSmall.*field, shownLarge.*field,
                    modelSmall.*field, modelLarge.*field);
    };
    line("move one row", &Figures::move);
    line("delete one row", &Figures::del);
    line("clear", &Figures::clear);
    line("reference: rebuild list", &Figures::rebuild);
    return 0;
}
