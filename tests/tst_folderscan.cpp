#include "FolderScan.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFolderScan : public QObject
{
    Q_OBJECT

private slots:
    void scan_data();
    void scan();
    void missingFolder_notReadable();
    void cancelled_stopsEarly();
};

void TestFolderScan::scan_data()
{
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QStringList>("expected");

    // The list's own natural order: Chinese (by pinyin) before Latin letters.
    QTest::newRow("with subfolders")
        << true
        << QStringList{u"第2章.txt"_s, u"第10章.txt"_s, u"卷2/第1章.txt"_s, u"卷2/第3章.txt"_s,
                       u"卷10/第1章.txt"_s, u"folder.txt/inner.txt"_s, u"link.txt"_s};
    QTest::newRow("this folder only") << false << QStringList{u"第2章.txt"_s, u"第10章.txt"_s, u"link.txt"_s};
}

// One small tree with each case: names not taken (".TXT", other suffixes,
// hidden ones), a folder named like a text file, a link to a file, a link
// back up the tree, and numbers that sort by value.
void TestFolderScan::scan()
{
#ifdef Q_OS_WIN
    QSKIP("the fixture's links are shortcut files on Windows (QFile::link), and its order of Chinese and Latin "
          "names needs pinyin collation, which Wine lacks");
#endif
    QFETCH(bool, recursive);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QDir root(dir.path());
    for (const QString &folder : {u"卷2"_s, u"卷10"_s, u".secret"_s, u"folder.txt"_s})
        QVERIFY(root.mkdir(folder));
    for (const QString &file : {u"第10章.txt"_s, u"第2章.txt"_s, u"第1章.TXT"_s, u"notes.md"_s, u".hidden.txt"_s,
                                u"卷2/第3章.txt"_s, u"卷2/第1章.txt"_s, u"卷10/第1章.txt"_s, u".secret/x.txt"_s,
                                u"folder.txt/inner.txt"_s})
        QVERIFY(writeFile(root.filePath(file), "x"));
    QVERIFY(QFile::link(root.filePath(u"第2章.txt"_s), root.filePath(u"link.txt"_s)));
    QVERIFY(QFile::link(root.path(), root.filePath(u"卷2/loop"_s)));
    QVERIFY(QFile::link(root.filePath(u"卷2"_s), root.filePath(u"卷2/self"_s)));

    const FolderScan scan = scanTextFiles(root.path(), recursive);
    QVERIFY(scan.readable);
    QCOMPARE(scan.unreadableFolders, 0);
    QStringList relative;
    for (const QString &path : scan.files)
        relative.append(root.relativeFilePath(QDir::fromNativeSeparators(path)));
    QCOMPARE(relative, expected);
}

void TestFolderScan::missingFolder_notReadable()
{
    QTemporaryDir dir;
    const FolderScan scan = scanTextFiles(dir.filePath(u"missing"_s), true);
    QVERIFY(!scan.readable);
    QVERIFY(scan.files.isEmpty());
}

void TestFolderScan::cancelled_stopsEarly()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(u"a.txt"_s), "x"));
    const std::atomic<bool> cancel {true};
    QVERIFY(scanTextFiles(dir.path(), true, &cancel).files.isEmpty());
    QCOMPARE(scanTextFiles(dir.path(), true).files.size(), 1);
}

QTEST_GUILESS_MAIN(TestFolderScan)
#include "tst_folderscan.moc"
