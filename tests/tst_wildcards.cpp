#include "TestSupport.h"
#include "Wildcards.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The wildcards of file arguments, as cmd users type them: expanded by the
// program on Windows, left to the shell elsewhere.
class TestWildcards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matches_data();
    void matches();
    void matchesOf_data();
    void matchesOf();
    void expand_onWindowsOnly();

private:
    QTemporaryDir m_dir;
};

// A novel's folder with Chinese names: chapters numbered in digits and in
// Chinese, a suffix in capitals, something else, a hidden file and a folder.
void TestWildcards::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QDir root(m_dir.path());
    QVERIFY(root.mkpath(u"小说 集/卷二.txt"_s));
    for (const QString &file : {u"第1章.txt"_s, u"第2章.txt"_s, u"第10章.txt"_s, u"第九章.txt"_s, u"序章.TXT"_s,
                                u"目录.md"_s, u".备份.txt"_s})
        QVERIFY(writeFile(root.filePath(u"小说 集/"_s + file), "x"));
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestWildcards::matches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("star, suffix") << u"*.txt"_s << u"第1章.txt"_s << true;
    QTest::newRow("star, case ignored") << u"*.txt"_s << u"序章.TXT"_s << true;
    QTest::newRow("star, other suffix") << u"*.txt"_s << u"目录.md"_s << false;
    QTest::newRow("star, suffix must end the name") << u"*.txt"_s << u"a.txt.bak"_s << false;
    QTest::newRow("star matches nothing too") << u"第*章.txt"_s << u"第章.txt"_s << true;
    QTest::newRow("star after a false start") << u"*章.txt"_s << u"章节.章.txt"_s << true;
    QTest::newRow("two stars") << u"*卷*.txt"_s << u"第一卷 第二章.txt"_s << true;
    QTest::newRow("question mark, one Chinese character") << u"第?章.txt"_s << u"第九章.txt"_s << true;
    QTest::newRow("question mark, one digit") << u"第?章.txt"_s << u"第1章.txt"_s << true;
    QTest::newRow("question mark, not two") << u"第?章.txt"_s << u"第10章.txt"_s << false;
    QTest::newRow("question mark, not none") << u"第?章.txt"_s << u"第章.txt"_s << false;
    QTest::newRow("question mark, a character beyond the BMP") << u"?.txt"_s << u"𠮷.txt"_s << true;
    QTest::newRow("brackets are themselves") << u"[作者]*.txt"_s << u"[作者]第1章.txt"_s << true;
    QTest::newRow("brackets are no class") << u"[ab].txt"_s << u"a.txt"_s << false;
    QTest::newRow("no wildcard, same name") << u"附录.txt"_s << u"附录.TXT"_s << true;
}

void TestWildcards::matches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(wildcardMatches(pattern, name), matches);
}

void TestWildcards::matchesOf_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");
    // In the order of the names, case ignored, as a shell would list them; the
    // chapter order is --natural-sort's work.
    QTest::newRow("*.txt")
        << u"小说 集/*.txt"_s
        << QStringList{u"小说 集/卷二.txt"_s, u"小说 集/序章.TXT"_s, u"小说 集/第10章.txt"_s, u"小说 集/第1章.txt"_s,
                       u"小说 集/第2章.txt"_s, u"小说 集/第九章.txt"_s};
    QTest::newRow("第?章.txt")
        << u"小说 集/第?章.txt"_s
        << QStringList{u"小说 集/第1章.txt"_s, u"小说 集/第2章.txt"_s, u"小说 集/第九章.txt"_s};
    QTest::newRow("the folder as given, a name without wildcards")
        << u"./小说 集/目录.md"_s << QStringList{u"./小说 集/目录.md"_s};
    QTest::newRow("no match") << u"小说 集/*.epub"_s << QStringList();
    QTest::newRow("no such folder") << u"没有/*.txt"_s << QStringList();
    QTest::newRow("in the current folder") << u"*"_s << QStringList{u"小说 集"_s};
}

void TestWildcards::matchesOf()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);
    QCOMPARE(wildcardMatchesOf(pattern), expected);
}

// The arguments in their order, each pattern replaced by its matches; a
// pattern without any is reported as given. Elsewhere the shell has done it.
void TestWildcards::expand_onWindowsOnly()
{
    const QStringList arguments = {u"小说 集/第1?章.txt"_s, u"附录.txt"_s, u"小说 集/*.epub"_s, u"小说 集/第?章.txt"_s};
    const ExpandedArguments expanded = expandFileArguments(arguments);
#ifdef Q_OS_WIN
    QCOMPARE(expanded.paths,
             (QStringList{u"小说 集/第10章.txt"_s, u"附录.txt"_s, u"小说 集/第1章.txt"_s, u"小说 集/第2章.txt"_s,
                          u"小说 集/第九章.txt"_s}));
    QCOMPARE(expanded.unmatched, QStringList{u"小说 集/*.epub"_s});
    QCOMPARE(expandFileArguments({u"小说 集\\第?章.txt"_s}).paths,
             (QStringList{u"小说 集\\第1章.txt"_s, u"小说 集\\第2章.txt"_s, u"小说 集\\第九章.txt"_s}));
#else
    QCOMPARE(expanded.paths, arguments);
    QCOMPARE(expanded.unmatched, QStringList());
#endif
}

QTEST_GUILESS_MAIN(TestWildcards)
#include "tst_wildcards.moc"
