/*
 * Tests the list of files to be merged: adding, moving, sorting, dragging, removing and renaming
 * rows, and marking files listed twice. Paths get rows at once, while size and encoding are read
 * in the background and delivered through the event loop, so many tests edit the list in between
 * and check that facts reach their own rows. HeldFirstRead stops the reader inside its first file
 * to make that moment certain. Tests that need no reading use modelWith(), whose entries come with
 * a size. A QAbstractItemModelTester watches many of the tests for broken model signals.
 */
#include "EncodingDetection.h"
#include "FileFacts.h"
#include "FileListModel.h"
#include "FileListTexts.h"
#include "SizeFormat.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Files named by letters, each of its own size, and a read function for the
// model that notes every file it reads and holds the first read until
// carryOn is released.
struct HeldFirstRead
{
    // Holds the files and removes them when the object goes.
    QTemporaryDir dir;
    QStringList paths;
    // Released once, when the first read has begun; a test waits for it before it edits the list.
    QSemaphore inFirstRead;
    // Released by the test after its edits, which lets the first read finish.
    QSemaphore carryOn;
    // Guards readNames, which the reader's thread fills and the test's thread reads.
    QMutex mutex;
    // File names in the order their reads began, the held one included.
    QStringList readNames;

    explicit HeldFirstRead(const char *names)
    {
        for (const QString &name : letters(names)) {
            QFile f(dir.filePath(name));
            // paths grows with each file, so the sizes differ: A has 1025 bytes, B 2049, C 3073.
            // Facts given to the wrong row can then be told by the size.
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray(1024 * (paths.size() + 1) + 1, 'x'));
            paths.append(f.fileName());
        }
    }
    // The function keeps a pointer to this object, so the object has to outlive the model using
    // it. The tests declare it before the model for that reason.
    FileFactsReader::ReadFunction readFunction()
    {
        return [this](const QString &path) {
            bool first;
            {
                // The lock covers just the note. If it were kept during the wait below, read()
                // would block until carryOn is released.
                QMutexLocker lock(&mutex);
                first = readNames.isEmpty();
                readNames.append(QFileInfo(path).fileName());
            }
            // Tells the test that the read is under way, then waits. Later reads pass straight
            // through.
            if (first) {
                inFirstRead.release();
                carryOn.acquire();
            }
            return readFileFacts(path);
        };
    }
    // Returns a copy taken under the lock, so a test can look while the reader is still working.
    QStringList read()
    {
        QMutexLocker lock(&mutex);
        return readNames;
    }
};

} // namespace

class TestFileListModel : public QObject
{
    Q_OBJECT

private slots:
    void appendPaths_rowsAtOnce_factsFollowOnce();
    void editsWhilePending_factsLandOnTheirOwnRows_data();
    void editsWhilePending_factsLandOnTheirOwnRows();
    void removedWhilePending_isNeverRead_data();
    void removedWhilePending_isNeverRead();
    void takeEntries_factsGoWithTheEntries();
    void toolTip_textPropertiesOnEveryColumn_followRow();
    void columns_headersAndAlignment();
    void editName_leavesLocation();
    void moveRows_data();
    void moveRows();
    void modelTester_survivesEveryChange();
    void sortByName_data();
    void sortByName();
    void sortByName_selectionFollowsEntry();
    void insertEntries_data();
    void insertEntries();
    void reorder_inverseOrderRestores();
    void dropMimeData_movesDraggedRows_data();
    void dropMimeData_movesDraggedRows();
    void dropMimeData_refusesOtherDrags();
    void duplicates_markedWhileListedTwice_data();
    void duplicates_markedWhileListedTwice();

private:
    static FileListModel *modelWith(const QStringList &names, QObject *parent);
    static QStringList names(const FileListModel &model);
};

// Entries made here already have a size, so nothing is pending and the paths under /d need not
// exist. The parent owns the model.
FileListModel *TestFileListModel::modelWith(const QStringList &names, QObject *parent)
{
    auto *model = new FileListModel(parent);
    QList<FileEntry> entries;
    for (const QString &n : names)
        entries.append({n, u"/d/"_s + n, 1024});
    model->appendEntries(entries);
    return model;
}

// Names in row order, which is how most tests describe the list.
QStringList TestFileListModel::names(const FileListModel &model)
{
    QStringList result;
    for (const FileEntry &e : model.entries())
        result.append(e.name);
    return result;
}

void TestFileListModel::appendPaths_rowsAtOnce_factsFollowOnce()
{
    QTemporaryDir dir;
    const QString big = dir.filePath(u"第1章.txt"_s);
    const QString missing = dir.filePath(u"missing.txt"_s);
    QFile f(big);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 1537 bytes is just over one and a half KB and shows as 2 KB.
    f.write(QByteArray(1537, 'x'));
    f.close();

    FileListModel model;
    QSignalSpy pendingChanges(&model, &FileListModel::pendingFactsChanged);
    // An entry that brings its size: it is not counted as pending, and its row shows "0 KB" from
    // the start.
    model.appendEntries({{u"first"_s, u"/x/first"_s, 0}});
    model.appendPaths({big, missing, big});

    // Rows with name and location at once; facts arrive only from the event loop.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(names(model), (QStringList{u"first"_s, u"第1章.txt"_s, u"missing.txt"_s, u"第1章.txt"_s}));
    QCOMPARE(model.locations(), (QStringList{u"/x/first"_s, big, missing, big}));
    // One for each path added, so the file listed twice counts twice.
    QCOMPARE(model.pendingFacts(), 3);
    QCOMPARE(model.index(0, FileListModel::SizeColumn).data().toString(), u"0 KB"_s);
    // Starts at 1 because row 0 was known from the beginning.
    for (int row = 1; row < 4; ++row) {
        QCOMPARE(model.index(row, FileListModel::SizeColumn).data().toString(), u"读取中"_s);
        // The first line: the file listed twice has a note after it.
        const QString tip = model.index(row, FileListModel::LocationColumn).data(Qt::ToolTipRole).toString();
        QCOMPARE(tip.section(u'\n', 0, 0), u"正在读取文件的大小和编码…"_s);
    }

    // Runs the event loop until the facts have been delivered.
    QTRY_COMPARE(model.pendingFacts(), 0);
    // The signal carries the number still pending, and the last one has to say that none are left.
    QCOMPARE(pendingChanges.last().at(0).toInt(), 0);
    QCOMPARE(model.index(1, FileListModel::SizeColumn).data().toString(), formatByteCount(1537));
    QCOMPARE(model.index(2, FileListModel::SizeColumn).data().toString(), FileListTexts::unmeasurableSizeText());
    QCOMPARE(model.index(3, FileListModel::SizeColumn).data().toString(), formatByteCount(1537));

    // The size text is not refreshed when the file changes later.
    QVERIFY(f.open(QIODevice::Append));
    // The file now has 5633 bytes, which would show as 6 KB if the row were read again.
    f.write(QByteArray(4096, 'y'));
    f.close();
    // The wait runs the event loop, so a late refresh would have its chance to show.
    QTest::qWait(50);
    QCOMPARE(model.index(1, FileListModel::SizeColumn).data().toString(), formatByteCount(1537));
}

void TestFileListModel::editsWhilePending_factsLandOnTheirOwnRows_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("expected"); // names afterwards, in row order
    QTest::newRow("move E to the top") << u"move"_s << letters("EABCD");
    QTest::newRow("sort by name") << u"sort"_s << letters("ABCDE");
    QTest::newRow("remove B") << u"remove"_s << letters("ACDE");
    // D and E are dragged as one block and keep their order.
    QTest::newRow("drag D and E above A") << u"drag"_s << letters("DEABC");
    QTest::newRow("rename C") << u"rename"_s << QStringList{u"A"_s, u"B"_s, u"新名"_s, u"D"_s, u"E"_s};
}

// Each file's size is its own; a fact landing on the wrong row shows as another size.
void TestFileListModel::editsWhilePending_factsLandOnTheirOwnRows()
{
    // The edits run before the event loop does, so no facts have reached the model yet when rows
    // change places.
    QFETCH(QString, edit);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QHash<QString, qint64> sizeOf;
    QStringList paths;
    for (const QString &name : letters("ABCDE")) {
        const QString path = dir.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 2048 bytes for A, 4096 for B, up to 10240 for E.
        const qint64 size = 2048 * (paths.size() + 1);
        f.write(QByteArray(size, 'x'));
        sizeOf.insert(path, size);
        paths.append(path);
    }
    FileListModel model;
    // Fails the test if a change breaks the rules of Qt item models, such as rows changing without
    // the matching signals.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.appendPaths(paths);
    if (edit == u"move") {
        // Takes one row, number 4, and puts it before row 0.
        QVERIFY(model.moveRows({}, 4, 1, {}, 0));
    } else if (edit == u"sort") {
        // First puts A and B behind E, giving CDEAB; the list was in order already and sorting it
        // would have changed nothing.
        QVERIFY(model.moveRows({}, 0, 2, {}, 5));
        model.sortByName();
    } else if (edit == u"remove") {
        QVERIFY(model.removeRows(1, 1));
    } else if (edit == u"drag") {
        // mimeData() hands its object over to the caller, hence the unique_ptr.
        std::unique_ptr<QMimeData> data(model.mimeData({model.index(3, 0), model.index(4, 0)}));
        QVERIFY(model.dropMimeData(data.get(), Qt::MoveAction, 0, 0, {}));
    } else if (edit == u"rename") {
        QVERIFY(model.setData(model.index(2, FileListModel::NameColumn), u"新名"_s));
    }
    // Rows that were moved or renamed are still awaited; a removed one is not, which leaves 4
    // after "remove B".
    QCOMPARE(model.pendingFacts(), int(expected.size()));

    QTRY_COMPARE(model.pendingFacts(), 0);
    QCOMPARE(names(model), expected);
    for (int row = 0; row < model.rowCount(); ++row) {
        const FileEntry &e = model.entry(row);
        // Looked up by location, since the rename case changes the name and the location stays.
        QCOMPARE(e.size, sizeOf.value(e.location));
        QCOMPARE(model.index(row, FileListModel::SizeColumn).data().toString(), formatByteCount(e.size));
    }
}

void TestFileListModel::removedWhilePending_isNeverRead_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("read");  // files the reader opened, in order
    QTest::addColumn<QStringList>("rows");  // names left, F added after the edit
    // The reader is held inside A's read while the edit happens.
    QTest::newRow("clear") << u"clear"_s << letters("AF") << letters("F");
    QTest::newRow("remove C") << u"removeC"_s << letters("ABDEF") << letters("ABDEF");
    // The result for A arrives without a row to go to and must not land on B, which now stands in
    // its place.
    QTest::newRow("remove A while it is read") << u"removeA"_s << letters("ABCDEF") << letters("BCDEF");
    QTest::newRow("remove B to D") << u"removeBCD"_s << letters("AEF") << letters("AEF");
}

void TestFileListModel::removedWhilePending_isNeverRead()
{
    QFETCH(QString, edit);
    QFETCH(QStringList, read);
    QFETCH(QStringList, rows);
    HeldFirstRead files("ABCDEF");
    const QStringList &paths = files.paths;
    FileListModel model;
    // Set before any path is added, so that the first read is already the held one.
    model.setFactsReadFunction(files.readFunction());
    // Five of the six files; F is kept for after the edit.
    model.appendPaths(paths.mid(0, 5));
    // Waits up to 5 seconds until the reader is inside A. Without this the edit could come before
    // the first read, and the order of reads would be uncertain.
    QVERIFY(files.inFirstRead.tryAcquire(1, 5000));
    if (edit == u"clear")
        model.clear();
    else if (edit == u"removeC")
        QVERIFY(model.removeRows(2, 1));
    else if (edit == u"removeA")
        QVERIFY(model.removeRows(0, 1));
    else if (edit == u"removeBCD")
        QVERIFY(model.removeRows(1, 3));
    // Added while the reader is still held, to show that files added after a removal are read as
    // usual.
    model.appendPaths({paths.at(5)});
    files.carryOn.release();

    QTRY_COMPARE(model.pendingFacts(), 0);
    QTest::qWait(20); // a stray result for a removed row would arrive by now
    QCOMPARE(names(model), rows);
    // Checks both that removed files were not opened and that the others were opened once, in
    // order.
    QCOMPARE(files.read(), read);
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.entry(row).size, QFileInfo(model.entry(row).location).size());
}

// Entries taken out and put back (as an undo and a redo do) keep the facts
// they had; those still pending are read after they come back, and never twice.
void TestFileListModel::takeEntries_factsGoWithTheEntries()
{
    HeldFirstRead files("ABCDE");
    const QStringList &paths = files.paths;
    FileListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setFactsReadFunction(files.readFunction());
    model.appendPaths(paths);
    QVERIFY(files.inFirstRead.tryAcquire(1, 5000));

    // Takes B, C and D out of the list while A is being read and the others wait.
    QList<FileEntry> taken = model.takeEntries(1, 3);
    QCOMPARE(taken.size(), 3);
    QCOMPARE(taken.at(0).name, u"B"_s);
    QCOMPARE(taken.at(2).location, paths.at(3));
    QCOMPARE(names(model), letters("AE"));
    // A and E are left waiting; the three taken out are no longer counted.
    QCOMPARE(model.pendingFacts(), 2);
    // Back in the list without facts, the three entries are pending again, now above A.
    model.insertEntries(0, taken);
    QCOMPARE(model.pendingFacts(), 5);
    files.carryOn.release();
    QTRY_COMPARE(model.pendingFacts(), 0);
    QCOMPARE(names(model), letters("BCDAE"));

    // Known facts travel with their entries: no second read.
    taken = model.takeEntries(0, 2);
    // C, the third file made, brings the size already read.
    QCOMPARE(taken.at(1).size, QFileInfo(paths.at(2)).size());
    model.appendEntries(taken);
    QCOMPARE(model.pendingFacts(), 0);
    QTest::qWait(20);
    // A was under way and E had kept its place in the queue, so B, C and D were read after them.
    // The second time out added no reads.
    QCOMPARE(files.read(), letters("AEBCD"));
    QCOMPARE(names(model), letters("DAEBC"));
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.entry(row).size, QFileInfo(model.entry(row).location).size());
    // Rows 4 and 5 are asked for, but row 4 is the last: nothing is taken, not even the row that
    // exists.
    QVERIFY(model.takeEntries(4, 2).isEmpty());
    QCOMPARE(model.rowCount(), 5);
}

// The tooltip describes encoding, line breaks and the end of the text. It must be the same in the
// whole row and move with it.
void TestFileListModel::toolTip_textPropertiesOnEveryColumn_followRow()
{
    QTemporaryDir dir;
    const QString gbk = dir.filePath(u"b.txt"_s);
    const QString utf8 = dir.filePath(u"a.txt"_s);
    const QByteArray gbkText = encodeText("GB18030", u"第一章 风雨夜归人。那天晚上雨下得很大。\r\n"_s);
    // The first text ends with CR LF. The second starts with a UTF-8 BOM, has one LF and does not
    // end with a line break.
    for (const auto &[path, bytes] : {std::pair{gbk, gbkText},
                                      std::pair{utf8, QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD\n\xE6\x96\x87")}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString gbkTip = u"编码：GB18030/GBK\n换行符：CRLF（Windows）\n结尾有换行"_s;
    const QString utf8Tip = u"编码：UTF-8（带BOM）\n换行符：LF（Unix）\n结尾没有换行"_s;
    const QString missingTip = u"无法读取此文件，编码未知"_s;

    FileListModel model;
    model.appendPaths({gbk, dir.filePath(u"missing.txt"_s), utf8});
    QTRY_COMPARE(model.pendingFacts(), 0);
    // Gives one tooltip per row. If a row's columns differ, it returns a message instead, which
    // fails the comparison and names the row.
    const auto tips = [&model] {
        QStringList result;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString tip = model.index(row, 0).data(Qt::ToolTipRole).toString();
            for (int column = 1; column < model.columnCount(); ++column) {
                if (model.index(row, column).data(Qt::ToolTipRole).toString() != tip)
                    return QStringList{u"columns differ in row %1"_s.arg(row)};
            }
            result.append(tip);
        }
        return result;
    };
    QCOMPARE(tips(), (QStringList{gbkTip, missingTip, utf8Tip}));

    // Detected once: the row keeps what the file was when it was added.
    QFile f(gbk);
    // Opening for writing empties the file, so encoding, line breaks and ending all differ from
    // what the row was told.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("now ascii");
    f.close();
    // Moves the changed file from the top to the end, then sorting puts it between a.txt and
    // missing.txt. Its old tooltip has to follow it both times.
    QVERIFY(model.moveRows({}, 0, 1, {}, 3));
    QCOMPARE(tips(), (QStringList{missingTip, utf8Tip, gbkTip}));
    model.sortByName();
    QCOMPARE(tips(), (QStringList{utf8Tip, gbkTip, missingTip}));
}

void TestFileListModel::columns_headersAndAlignment()
{
    FileListModel model;
    model.appendEntries({{u"a.txt"_s, u"/d/a.txt"_s, 1024}});
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"名称"_s);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"大小"_s);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), u"位置"_s);
    // The role also carries the vertical alignment, so the mask leaves the horizontal part for
    // comparison.
    const auto alignment = [&](int column) {
        return Qt::Alignment(model.index(0, column).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(alignment(FileListModel::SizeColumn), Qt::AlignRight);
    QVERIFY(!(alignment(FileListModel::NameColumn) & Qt::AlignRight));
    // Names can be edited; the location cannot, as it says which file is read.
    QVERIFY(model.flags(model.index(0, FileListModel::NameColumn)) & Qt::ItemIsEditable);
    QVERIFY(!(model.flags(model.index(0, FileListModel::LocationColumn)) & Qt::ItemIsEditable));
}

void TestFileListModel::editName_leavesLocation()
{
    FileListModel model;
    model.appendEntries({{u"a.txt"_s, u"/d/a.txt"_s, 1024}});
    QVERIFY(model.setData(model.index(0, FileListModel::NameColumn), u"序章"_s));
    // setData() has to refuse by itself, since it can be called without looking at flags().
    QVERIFY(!model.setData(model.index(0, FileListModel::LocationColumn), u"/etc/passwd"_s));
    QCOMPARE(model.entry(0).name, u"序章"_s);
    QCOMPARE(model.locations(), QStringList{u"/d/a.txt"_s});
}

// As in Qt's moveRows(), the destination is the row to insert before, counted before the move. For
// B "down" in ABC it is 3, the end, not 2.
void TestFileListModel::moveRows_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("B up") << 1 << 0 << true << QStringList{u"B"_s, u"A"_s, u"C"_s};
    QTest::newRow("B down") << 1 << 3 << true << QStringList{u"A"_s, u"C"_s, u"B"_s};
    QTest::newRow("C to top") << 2 << 0 << true << QStringList{u"C"_s, u"A"_s, u"B"_s};
    QTest::newRow("A to bottom") << 0 << 3 << true << QStringList{u"B"_s, u"C"_s, u"A"_s};
    QTest::newRow("onto itself") << 1 << 1 << false << QStringList{u"A"_s, u"B"_s, u"C"_s};
    // Before row 2 is where row 1 already stands, so there is nothing to move and the call returns
    // false.
    QTest::newRow("just after itself") << 1 << 2 << false << QStringList{u"A"_s, u"B"_s, u"C"_s};
    // With three rows, 3 is the last destination allowed.
    QTest::newRow("past the end") << 0 << 4 << false << QStringList{u"A"_s, u"B"_s, u"C"_s};
}

void TestFileListModel::moveRows()
{
    QFETCH(int, from);
    QFETCH(int, destination);
    QFETCH(bool, moved);
    QFETCH(QStringList, expected);
    // Parent of the model, which is deleted with it at the end of the test.
    QObject owner;
    FileListModel *model = modelWith({u"A"_s, u"B"_s, u"C"_s}, &owner);
    QCOMPARE(model->moveRows({}, from, 1, {}, destination), moved);
    QCOMPARE(names(*model), expected);
    // Location travels with its row.
    for (const FileEntry &e : model->entries())
        QCOMPARE(e.location, u"/d/"_s + e.name);
}

void TestFileListModel::modelTester_survivesEveryChange()
{
    QObject owner;
    FileListModel *model = modelWith({u"A"_s, u"B"_s, u"C"_s, u"D"_s}, &owner);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->appendEntries({{u"E"_s, u"/d/E"_s, 1024, {}, 1}});
    // E goes to the top (EABCD), then E and A to the end (BCDEA). Row 1, C, is renamed and then
    // removed together with D, leaving B, E, A.
    QVERIFY(model->moveRows({}, 4, 1, {}, 0));
    QVERIFY(model->moveRows({}, 0, 2, {}, 5));
    QVERIFY(model->setData(model->index(1, 0), u"renamed"_s));
    QVERIFY(model->removeRows(1, 2));
    // Three rows are left, so row 5 does not exist and the removal is refused.
    QVERIFY(!model->removeRows(5, 1));
    // New images change how rows look, not how many there are.
    model->setImages({QIcon(), QIcon()});
    model->clear();
    QCOMPARE(model->rowCount(), 0);
}

void TestFileListModel::sortByName_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");
    // By plain text comparison x10 would come before x9.
    QTest::newRow("numbers by value") << QStringList{u"x10.txt"_s, u"x9.txt"_s, u"x100.txt"_s, u"x1.txt"_s}
                                      << QStringList{u"x1.txt"_s, u"x9.txt"_s, u"x10.txt"_s, u"x100.txt"_s};
    QTest::newRow("chapters") << QStringList{u"第10章.txt"_s, u"第2章.txt"_s, u"第1章.txt"_s, u"第11章.txt"_s}
                              << QStringList{u"第1章.txt"_s, u"第2章.txt"_s, u"第10章.txt"_s, u"第11章.txt"_s};
    // By character codes the capital C would come before a and b.
    QTest::newRow("case ignored") << QStringList{u"b.txt"_s, u"C.txt"_s, u"a.txt"_s}
                                  << QStringList{u"a.txt"_s, u"b.txt"_s, u"C.txt"_s};
    // Not a book's front or back matter (序章, 尾声), which go first and last.
    QTest::newRow("chinese by pinyin") << QStringList{u"序列.txt"_s, u"附录.txt"_s, u"尾巴.txt"_s}
                                       << QStringList{u"附录.txt"_s, u"尾巴.txt"_s, u"序列.txt"_s};
    // 010 counts as 10 and so comes after 9, although its first digit is smaller.
    QTest::newRow("leading zeros") << QStringList{u"p010.txt"_s, u"p9.txt"_s} << QStringList{u"p9.txt"_s, u"p010.txt"_s};
}

void TestFileListModel::sortByName()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    // Skips this one row of data; the others still run under Wine.
    if (runningUnderWine() && std::strcmp(QTest::currentDataTag(), "chinese by pinyin") == 0)
        QSKIP("Wine's CompareStringEx has no pinyin order for zh-CN (Windows has)");
    QObject owner;
    FileListModel *model = modelWith(input, &owner);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->sortByName();
    QCOMPARE(names(*model), expected);
}

void TestFileListModel::sortByName_selectionFollowsEntry()
{
    // Equal names (case aside) keep their previous relative order.
    FileListModel model;
    // a and A come before B and b, and within each pair the earlier row stays first: /2, /4, /1,
    // /3.
    model.appendEntries({{u"B"_s, u"/1"_s, 0}, {u"a"_s, u"/2"_s, 0},
                         {u"b"_s, u"/3"_s, 0}, {u"A"_s, u"/4"_s, 0}});
    // A view keeps its selection in persistent indexes, so this one stands for a selected row. It
    // starts on b in row 2 and must end on b in row 3.
    const QPersistentModelIndex selected = model.index(2, 0);
    model.sortByName();
    QCOMPARE(model.locations(), (QStringList{u"/2"_s, u"/4"_s, u"/1"_s, u"/3"_s}));
    QCOMPARE(selected.row(), 3);
    QCOMPARE(selected.data().toString(), u"b"_s);
}

// A row equal to the number of rows inserts at the end; beyond that, or below 0, the list stays
// unchanged.
void TestFileListModel::insertEntries_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("at the start") << 0 << letters("XYABC");
    QTest::newRow("in the middle") << 2 << letters("ABXYC");
    QTest::newRow("at the end") << 3 << letters("ABCXY");
    QTest::newRow("past the end: nothing") << 4 << letters("ABC");
    QTest::newRow("before the start: nothing") << -1 << letters("ABC");
}

void TestFileListModel::insertEntries()
{
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    QObject owner;
    FileListModel *model = modelWith(letters("ABC"), &owner);
    // Also sees to it that the refused rows do not announce an insertion that then fails to
    // happen.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->insertEntries(row, {{u"X"_s, u"/d/X"_s, 1024}, {u"Y"_s, u"/d/Y"_s, 1024}});
    QCOMPARE(names(*model), expected);
}

void TestFileListModel::reorder_inverseOrderRestores()
{
    QObject owner;
    FileListModel *model = modelWith(letters("CADB"), &owner);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QPersistentModelIndex selected = model->index(0, 0);
    // Entry i of the order is the old row that goes to row i. In CADB, A is in row 1, B in 3, C in
    // 0 and D in 2, hence 1, 3, 0, 2.
    const std::vector<int> order = model->orderByName();
    QCOMPARE(order, (std::vector<int>{1, 3, 0, 2}));
    model->reorder(order);
    QCOMPARE(names(*model), letters("ABCD"));
    // The persistent index started on C in row 0 and follows it to row 2.
    QCOMPARE(selected.row(), 2);
    // An empty order means that the names are sorted already.
    QVERIFY(model->orderByName().empty());

    // Turns the order round: old row order[i] gets i. From 1, 3, 0, 2 comes 2, 0, 3, 1, which
    // picks C, A, D, B out of ABCD.
    std::vector<int> inverse(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        inverse[size_t(order[i])] = int(i);
    model->reorder(inverse);
    QCOMPARE(names(*model), letters("CADB"));
    QCOMPARE(selected.row(), 0);

    // Rows appended after an order was made stay where they are.
    model->appendEntries({{u"E"_s, u"/d/E"_s, 1024}});
    const QPersistentModelIndex appended = model->index(4, 0);
    // The order has four entries and the list five rows; the fifth is left alone.
    model->reorder(order);
    QCOMPARE(names(*model), letters("ABCDE"));
    QCOMPARE(appended.row(), 4);
    QCOMPARE(selected.row(), 2);
}

// The drop row is counted before the dragged rows leave, so "A above D" is row 3 although A ends
// up in row 2.
void TestFileListModel::dropMimeData_movesDraggedRows_data()
{
    QTest::addColumn<QList<int>>("dragged");
    QTest::addColumn<int>("dropRow"); // -1: below the last row
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("B above A") << QList<int>{1} << 0 << true << letters("BACD");
    QTest::newRow("A above D") << QList<int>{0} << 3 << true << letters("BCAD");
    QTest::newRow("A below the last") << QList<int>{0} << -1 << true << letters("BCDA");
    QTest::newRow("D above B") << QList<int>{3} << 1 << true << letters("ADBC");
    // The rows are given last first, as a selection may list them; the block still keeps its order
    // in the list.
    QTest::newRow("B and C above A") << QList<int>{2, 1} << 0 << true << letters("BCAD");
    // A drop that would change nothing is refused, as are rows that do not form one block.
    QTest::newRow("B onto its own place") << QList<int>{1} << 1 << false << letters("ABCD");
    QTest::newRow("B just below itself") << QList<int>{1} << 2 << false << letters("ABCD");
    QTest::newRow("D below the last") << QList<int>{3} << -1 << false << letters("ABCD");
    QTest::newRow("A and C: not one block") << QList<int>{0, 2} << -1 << false << letters("ABCD");
}

void TestFileListModel::dropMimeData_movesDraggedRows()
{
    QFETCH(QList<int>, dragged);
    QFETCH(int, dropRow);
    QFETCH(bool, moved);
    QFETCH(QStringList, expected);
    QObject owner;
    FileListModel *model = modelWith(letters("ABCD"), &owner);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QModelIndexList indexes;
    // Adds each cell of a row, as a view does when whole rows are selected. The model must still
    // count the row once.
    for (int row : dragged) {
        for (int column = 0; column < model->columnCount(); ++column)
            indexes.append(model->index(row, column));
    }
    std::unique_ptr<QMimeData> data(model->mimeData(indexes));

    // The answer given while hovering has to agree with the drop itself. mimeData() is allowed to
    // return null for rows that cannot be dragged.
    const bool accepted = data && model->canDropMimeData(data.get(), Qt::MoveAction, dropRow, 0, {});
    QCOMPARE(accepted, moved);
    // After a refused drop the names below must still be in their first order.
    QCOMPARE(data && model->dropMimeData(data.get(), Qt::MoveAction, dropRow, 0, {}), moved);
    QCOMPARE(names(*model), expected);
    for (const FileEntry &e : model->entries())
        QCOMPARE(e.location, u"/d/"_s + e.name);
}

void TestFileListModel::dropMimeData_refusesOtherDrags()
{
    QObject owner;
    FileListModel *model = modelWith({u"A"_s, u"B"_s, u"C"_s}, &owner);
    // Has as many rows as the first model, so the row number alone would fit both. The drag has to
    // say which model it came from.
    FileListModel *other = modelWith({u"X"_s, u"Y"_s, u"Z"_s}, &owner);
    std::unique_ptr<QMimeData> fromOther(other->mimeData({other->index(2, 0)}));
    std::unique_ptr<QMimeData> own(model->mimeData({model->index(2, 0)}));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(u"/d/X.txt"_s)});

    // Another list's rows, or files from outside, are no move within this list.
    QVERIFY(!model->dropMimeData(fromOther.get(), Qt::MoveAction, 0, 0, {}));
    QVERIFY(!model->dropMimeData(&files, Qt::MoveAction, 0, 0, {}));
    // Only a move, and only between rows of the top level.
    QVERIFY(!model->dropMimeData(own.get(), Qt::CopyAction, 0, 0, {}));
    QVERIFY(!model->dropMimeData(own.get(), Qt::MoveAction, 0, 0, model->index(0, 0)));
    QCOMPARE(names(*model), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    // The same data is accepted once action and target are right, which shows that those were the
    // reasons for refusing it.
    QVERIFY(model->dropMimeData(own.get(), Qt::MoveAction, 0, 0, {}));
    QCOMPARE(names(*model), (QStringList{u"C"_s, u"A"_s, u"B"_s}));
    // Rows can be dropped between, never onto, other rows.
    QVERIFY(model->flags({}) & Qt::ItemIsDropEnabled);
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsDropEnabled));
    QVERIFY(model->flags(model->index(0, 2)) & Qt::ItemIsDragEnabled);
}

void TestFileListModel::duplicates_markedWhileListedTwice_data()
{
    // Files by letter, a step, then per row how often its file is listed ("." once).
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("expected");
    // "2.2" reads: A is listed twice, B once, A twice.
    QTest::newRow("added: A twice") << u"ABA"_s << QString() << u"2.2"_s;
    QTest::newRow("all different") << u"ABC"_s << QString() << u"..."_s;
    QTest::newRow("thrice") << u"AAA"_s << QString() << u"333"_s;
    QTest::newRow("one A deleted") << u"ABA"_s << u"remove 0"_s << u".."_s;
    QTest::newRow("B deleted") << u"ABA"_s << u"remove 1"_s << u"22"_s;
    QTest::newRow("one of three deleted") << u"AAA"_s << u"remove 1"_s << u"22"_s;
    QTest::newRow("A added again") << u"ABC"_s << u"add A"_s << u"2..2"_s;
    // The list becomes CABC, so the marks are on the first and last rows.
    QTest::newRow("inserted at the top") << u"ABC"_s << u"insert C"_s << u"2..2"_s;
    // The earlier entries must not be counted any more: A is alone after the clear.
    QTest::newRow("cleared, then A added") << u"ABA"_s << u"clear"_s << u"."_s;
    QTest::newRow("moved") << u"ABA"_s << u"move 2 0"_s << u"22."_s;
    // The first A becomes Z and is sorted behind B. It still counts as the same file, since the
    // location decides and not the name.
    QTest::newRow("renamed, then sorted") << u"AAB"_s << u"rename 0"_s << u"2.2"_s;
#ifdef Q_OS_WIN
    QTest::newRow("case differs: one file") << u"Aa"_s << QString() << u"22"_s;
#else
    QTest::newRow("case differs: two files") << u"Aa"_s << QString() << u".."_s;
#endif
}

void TestFileListModel::duplicates_markedWhileListedTwice()
{
    QFETCH(QString, files);
    QFETCH(QString, step);
    QFETCH(QString, expected);
    // The letter gives both name and location, so equal letters are the same file.
    const auto entryOf = [](QChar letter) { return FileEntry{letter, u"/d/"_s + letter + u".txt"_s, 1024}; };
    FileListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<FileEntry> entries;
    for (QChar letter : files)
        entries.append(entryOf(letter));
    model.appendEntries(entries);

    // A mark is a text colour in the location column; rows without one return no colour there.
    const auto marked = [&model](int row) {
        return model.index(row, FileListModel::LocationColumn).data(Qt::ForegroundRole).isValid();
    };
    // Kept by entry id, because the step may move rows or remove them.
    QHash<quint32, bool> markedBefore;
    for (int row = 0; row < model.rowCount(); ++row)
        markedBefore.insert(model.entry(row).id, marked(row));
    // Created after the entries were added, so it records the signals of the step alone.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // An empty step splits into one empty word, which matches no branch and leaves the list as it
    // was.
    const QStringList words = step.split(u' ');
    if (words.first() == u"remove"_s) {
        QVERIFY(model.removeRows(words.at(1).toInt(), 1));
    } else if (words.first() == u"add"_s) {
        model.appendEntries({entryOf(words.at(1).front())});
    } else if (words.first() == u"insert"_s) {
        model.insertEntries(0, {entryOf(words.at(1).front())});
    } else if (words.first() == u"clear"_s) {
        model.clear();
        model.appendEntries({entryOf(u'A')});
    } else if (words.first() == u"move"_s) {
        QVERIFY(model.moveRows({}, words.at(1).toInt(), 1, {}, words.at(2).toInt()));
    } else if (words.first() == u"rename"_s) {
        QVERIFY(model.setData(model.index(words.at(1).toInt(), FileListModel::NameColumn), u"Z"_s));
        model.sortByName();
    }

    QString times;
    for (int row = 0; row < model.rowCount(); ++row) {
        const int n = model.timesListed(row);
        times += n > 1 ? QString::number(n) : u"."_s;
        QCOMPARE(marked(row), n > 1);
        // The note closes the tooltip, after whatever else it says, and is expected in each
        // column.
        const QString note = u"此文件在列表中出现了 %1 次，合并时会重复写入"_s.arg(n);
        for (int column = 0; column < model.columnCount(); ++column)
            QCOMPARE(model.index(row, column).data(Qt::ToolTipRole).toString().endsWith(note), n > 1);
    }
    QCOMPARE(times, expected);

    // A row whose mark changed is repainted; a name being typed is never signalled.
    const auto signalled = [&changed](const QModelIndex &cell) {
        for (const QList<QVariant> &args : changed) {
            const QModelIndex from = args.at(0).value<QModelIndex>();
            const QModelIndex to = args.at(1).value<QModelIndex>();
            if (from.row() <= cell.row() && cell.row() <= to.row() && from.column() <= cell.column()
                && cell.column() <= to.column())
                return true;
        }
        return false;
    };
    for (int row = 0; row < model.rowCount(); ++row) {
        // Rows the step added have no earlier state and are passed over here.
        const auto before = markedBefore.constFind(model.entry(row).id);
        if (before != markedBefore.cend() && *before != marked(row))
            QVERIFY2(signalled(model.index(row, FileListModel::LocationColumn)), qPrintable(u"row %1"_s.arg(row)));
        // The rename is left out because changing a name rightly announces that cell.
        if (words.first() != u"rename"_s)
            QVERIFY(!signalled(model.index(row, FileListModel::NameColumn)));
    }
}

// Starts a QCoreApplication without a user interface, which still provides the event loop that
// delivers the facts.
QTEST_GUILESS_MAIN(TestFileListModel)
#include "tst_filelistmodel.moc"
