#include "AddQueue.h"
#include "FileListModel.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Slice = AddQueue::SliceSize;

QString fileName(const QString &prefix, qsizetype i)
{
    return prefix + QString::number(i).rightJustified(5, u'0') + u".txt"_s;
}

QStringList fileNames(const QString &prefix, qsizetype count)
{
    QStringList names;
    for (qsizetype i = 0; i < count; ++i)
        names.append(fileName(prefix, i));
    return names;
}

// An add of count paths that notes which paths it was asked for, in order.
struct NotedPaths
{
    QString prefix;
    qsizetype count;
    QList<qsizetype> asked;

    std::shared_ptr<AddQueue::Add> add()
    {
        return AddQueue::Add::fromPaths(count, [this](qsizetype i) -> QString {
            asked.append(i);
            return u"/d/"_s + fileName(prefix, i);
        });
    }
    QList<qsizetype> everyIndex() const
    {
        QList<qsizetype> all;
        for (qsizetype i = 0; i < count; ++i)
            all.append(i);
        return all;
    }
};

} // namespace

class TestAddQueue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shortAdd_inBeforeStartReturns_data();
    void shortAdd_inBeforeStartReturns();
    void longAdd_slicesGoInInOrder();
    void adds_takeTurnsInOrder();
    void completePendingAdds_putsTheRestInNow();
    void abandonPendingAdds_stopsWhereItStands();
    void stopAndStart_takeRowsOutAndGoOn_data();
    void stopAndStart_takeRowsOutAndGoOn();

private:
    QStringList names() const;
    // Each row the model gets, noted with whether the queue said it was putting it in.
    void watchInserts();

    std::unique_ptr<FileListModel> m_files;
    std::unique_ptr<AddQueue> m_queue;
    QList<bool> m_insertedByQueue;
};

void TestAddQueue::init()
{
    m_files = std::make_unique<FileListModel>();
    // The paths name no files: every row's facts come back at once.
    m_files->setFactsReadFunction([](const QString &) { return FileFacts(); });
    m_queue = std::make_unique<AddQueue>(m_files.get());
    m_insertedByQueue.clear();
    // Each slice takes longer than a turn's budget: one slice a turn.
    connect(m_files.get(), &QAbstractItemModel::rowsInserted, this, [] { QTest::qSleep(12); });
}

void TestAddQueue::cleanup()
{
    m_queue.reset();
    m_files.reset();
}

QStringList TestAddQueue::names() const
{
    QStringList result;
    for (const FileEntry &entry : m_files->entries())
        result.append(entry.name);
    return result;
}

void TestAddQueue::watchInserts()
{
    connect(m_files.get(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last; ++row)
            m_insertedByQueue.append(m_queue->isInserting());
    });
}

void TestAddQueue::shortAdd_inBeforeStartReturns_data()
{
    QTest::addColumn<bool>("fromPaths");
    QTest::newRow("paths, an empty one skipped") << true;
    QTest::newRow("entries") << false;
}

void TestAddQueue::shortAdd_inBeforeStartReturns()
{
    QFETCH(bool, fromPaths);
    const QStringList paths = {u"/d/b.txt"_s, QString(), u"/d/a.txt"_s};
    QList<FileEntry> entries;
    for (const QString &path : paths) {
        if (!path.isEmpty())
            entries.append(FileEntry::fromPath(path));
    }
    m_files->appendPaths({u"/d/z.txt"_s});
    watchInserts();
    const auto add = fromPaths ? AddQueue::Add::fromPaths(paths.size(), [&](qsizetype i) { return paths.at(i); })
                               : AddQueue::Add::fromEntries(entries);

    m_queue->start(add);
    QCOMPARE(names(), (QStringList {u"z.txt"_s, u"b.txt"_s, u"a.txt"_s}));
    QVERIFY(!m_queue->isAdding());
    QCOMPARE(add->rowCount(), 2);
    QVERIFY(!add->hasMore());
    QCOMPARE(m_insertedByQueue, QList<bool>({true, true}));
    QVERIFY(!m_queue->isInserting());
}

// Paths are made as their slice goes in, in order, each once; the last slice
// may be short.
void TestAddQueue::longAdd_slicesGoInInOrder()
{
    NotedPaths noted {u"a"_s, 3 * Slice + 1, {}};
    const auto add = noted.add();
    m_queue->start(add);
    QCOMPARE(m_files->rowCount(), Slice);
    QCOMPARE(noted.asked.size(), Slice);
    QVERIFY(m_queue->isAdding());
    QVERIFY(add->hasMore());

    QTRY_VERIFY(!m_queue->isAdding());
    QCOMPARE(names(), fileNames(u"a"_s, noted.count));
    QCOMPARE(noted.asked, noted.everyIndex());
    QCOMPARE(add->rowCount(), noted.count);
    QVERIFY(!add->hasMore());
}

// A second add waits until the first has put everything in.
void TestAddQueue::adds_takeTurnsInOrder()
{
    NotedPaths first {u"a"_s, 2 * Slice, {}};
    const auto firstAdd = first.add();
    const auto secondAdd
        = AddQueue::Add::fromPaths(2, [](qsizetype i) -> QString { return u"/d/"_s + fileName(u"b"_s, i); });
    m_queue->start(firstAdd);
    m_queue->start(secondAdd);
    QCOMPARE(m_files->rowCount(), Slice);
    QCOMPARE(secondAdd->rowCount(), 0);
    QVERIFY(secondAdd->hasMore());

    QTRY_VERIFY(!m_queue->isAdding());
    QCOMPARE(names(), fileNames(u"a"_s, first.count) + fileNames(u"b"_s, 2));
    QCOMPARE(firstAdd->rowCount(), first.count);
    QCOMPARE(secondAdd->rowCount(), 2);
}

void TestAddQueue::completePendingAdds_putsTheRestInNow()
{
    NotedPaths first {u"a"_s, 3 * Slice, {}};
    NotedPaths second {u"b"_s, Slice + 1, {}};
    m_queue->start(first.add());
    m_queue->start(second.add());
    m_files->appendPaths({u"/d/z.txt"_s}); // not the queue's
    watchInserts();

    m_queue->completePendingAdds();
    QVERIFY(!m_queue->isAdding());
    QCOMPARE(names(),
             fileNames(u"a"_s, Slice) + QStringList {u"z.txt"_s} + fileNames(u"a"_s, 3 * Slice).mid(Slice)
                 + fileNames(u"b"_s, second.count));
    QCOMPARE(first.asked, first.everyIndex());
    QCOMPARE(second.asked, second.everyIndex());
    QCOMPARE(m_insertedByQueue, QList<bool>(2 * Slice + second.count, true));
    QVERIFY(!m_queue->isInserting());
}

// The adds keep the rows they have put in and give nothing more.
void TestAddQueue::abandonPendingAdds_stopsWhereItStands()
{
    NotedPaths first {u"a"_s, 3 * Slice, {}};
    const auto firstAdd = first.add();
    const auto secondAdd = AddQueue::Add::fromPaths(1, [](qsizetype) { return u"/d/b.txt"_s; });
    m_queue->start(firstAdd);
    m_queue->start(secondAdd);

    m_queue->abandonPendingAdds();
    QVERIFY(!m_queue->isAdding());
    QVERIFY(!firstAdd->hasMore());
    QVERIFY(!secondAdd->hasMore());
    m_queue->completePendingAdds();
    QTest::qWait(20);
    QCOMPARE(names(), fileNames(u"a"_s, Slice));
    QCOMPARE(first.asked.size(), Slice);
    QCOMPARE(firstAdd->rowCount(), Slice);
    QCOMPARE(secondAdd->rowCount(), 0);
}

void TestAddQueue::stopAndStart_takeRowsOutAndGoOn_data()
{
    QTest::addColumn<int>("times");
    QTest::newRow("once") << 1;
    // Stopped again while its rows are going back in.
    QTest::newRow("twice in a row") << 2;
}

// Undoing an add in progress stops it and takes its rows out; a redo puts the
// same entries back, without making their paths again, and goes on where it stood.
void TestAddQueue::stopAndStart_takeRowsOutAndGoOn()
{
    QFETCH(int, times);
    m_files->appendPaths({u"/d/z.txt"_s});
    NotedPaths noted {u"a"_s, 16 * Slice, {}};
    const auto add = noted.add();
    m_queue->start(add);
    QTRY_VERIFY(add->rowCount() >= 2 * Slice);
    QVERIFY(add->hasMore());

    for (int i = 0; i < times; ++i) {
        m_queue->stop(add);
        QVERIFY(!m_queue->isAdding());
        QCOMPARE(names(), QStringList {u"z.txt"_s});
        QCOMPARE(add->rowCount(), 0);
        QVERIFY(add->hasMore());
        // The first of the rows taken out is back at once, the rest follow.
        m_queue->start(add);
        QVERIFY(m_queue->isAdding());
        QCOMPARE(m_files->rowCount(), 1 + Slice);
        QCOMPARE(m_files->entry(1).name, fileName(u"a"_s, 0));
    }
    QTRY_VERIFY(!m_queue->isAdding());
    QCOMPARE(names(), QStringList {u"z.txt"_s} + fileNames(u"a"_s, noted.count));
    QCOMPARE(noted.asked, noted.everyIndex());
    QCOMPARE(add->rowCount(), noted.count);
}

QTEST_GUILESS_MAIN(TestAddQueue)
#include "tst_addqueue.moc"
