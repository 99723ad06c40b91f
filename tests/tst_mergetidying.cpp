/*
 * Runs whole merges on small inputs in a temporary folder and checks the bytes written and the
 * MergeResult that comes back. A data-driven test covers text output, merging each row twice, to a
 * path and to a QBuffer; the others cover the book format and three ways to fail. Each test gets
 * its inputs from write(), fills a MergeOptions and calls mergeFiles(). The folder behind m_dir is
 * what they share, and init() and cleanup() renew it around each run.
 */
#include "EpubFixtures.h"
#include "MergeEngine.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Columns of the data table hold their values through Qt's metatype system, so the two enums are
// declared to it.
Q_DECLARE_METATYPE(OutputEncoding)
Q_DECLARE_METATYPE(ChineseConversion)

namespace {

// Serves for GBK input and for the expected bytes of the GB18030 row, as GB18030 keeps GBK's codes
// for the characters used here.
QByteArray gbk(const QString &text)
{
    return encodeText("GB18030", text);
}

// Long enough for detection to be sure of GBK.
const QString Sentence = u"那天晚上雨下得很大，街上几乎没有行人。"_s;

} // namespace

// Removing lines and tidying paragraphs inside a merge: their order among the
// text steps, with headings, conversions and the output's encoding, the
// counts that come back, and how they fail.
class TestMergeTidying : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row too, not just each function, so an out.txt from one
    // row is never there for the next.
    void init();
    void cleanup();
    void steps_data();
    void steps();
    void epub_linesRemovedParagraphsAsTheyAre();
    void unencodable_namesTheLineOfTheInput();
    void refusedRules_nothingWritten();
    void runawayExpression_stopsAndNamesRuleAndLine();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Names the files 1.txt, 2.txt and so on, in the order they are to be merged. An empty list
    // means that a file could not be written.
    QStringList write(const QList<QByteArray> &files);

    QTemporaryDir *m_dir = nullptr;
};

void TestMergeTidying::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestMergeTidying::cleanup()
{
    delete m_dir;
    // path() goes through this pointer, so it must not outlive the folder.
    m_dir = nullptr;
}

QStringList TestMergeTidying::write(const QList<QByteArray> &files)
{
    QStringList inputs;
    for (qsizetype i = 0; i < files.size(); ++i) {
        inputs.append(path(u"%1.txt"_s.arg(i + 1)));
        if (!writeFile(inputs.last(), files.at(i)))
            return {};
    }
    return inputs;
}

void TestMergeTidying::steps_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("tidy");
    QTest::addColumn<ChineseConversion>("chinese");
    QTest::addColumn<OutputEncoding>("encoding");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QList<qint64>>("counts");

    const auto none = ChineseConversion::None;
    const QString p = u"　　"_s;
    // Two empty lines become one, four spaces become two ideographic ones, and the spaces at the
    // line's end go. The heading gets no indent and CRLF stays. The output is UTF-8 although the
    // encoding is Unchanged and the input GBK.
    QTest::newRow("tidy alone: GBK in, UTF-8 out")
        << QList<QByteArray> { gbk(u"第1章 开端\r\n\r\n\r\n    "_s + Sentence + u"  \r\n") } << QString() << true
        << none << OutputEncoding::Unchanged << QStringList()
        << QString(u"第1章 开端\r\n\r\n"_s + p + Sentence + u"\r\n").toUtf8() << QList<qint64>();
    // A plain rule matches anywhere in a line, one between slashes is an expression. Counts follow
    // the order of the rules: the first takes a line from each input, so 2, the second only 求月票,
    // so 1.
    QTest::newRow("rules alone, counted over every input")
        << QList<QByteArray> { u"甲\n本章未完\n求月票\n"_s.toUtf8(), gbk(Sentence + u"\n本章未完，请翻页\n"_s) }
        << u"本章未完\n/^求.票$/"_s << false << none << OutputEncoding::Unchanged << QStringList()
        << QString(u"甲\n"_s + Sentence + u"\n"_s).toUtf8() << QList<qint64> { 2, 1 };
    // 头发 is removed as written, before it becomes 頭髮; the indent comes
    // after the conversion, on the text as it will be read.
    QTest::newRow("remove lines, then 简繁, then tidy")
        << QList<QByteArray> { u"头发很长。\n  后来他走了。\n"_s.toUtf8() } << u"头发"_s << true
        << ChineseConversion::ToTraditional << OutputEncoding::Utf8 << QStringList()
        << QString(p + u"後來他走了。\n"_s).toUtf8() << QList<qint64> { 1 };
    // The second rule, 来, is in the heading 风雨 来 as well, yet takes only 他来了。 and counts 1. The
    // first input is then left with nothing but its heading and one empty line.
    QTest::newRow("headings not indented, nor removed, empty lines after them one")
        << QList<QByteArray> { u"\n\n  他来了。\n本章未完\n"_s.toUtf8(), u"她走了。"_s.toUtf8() } << u"本章未完\n来"_s
        << true << none << OutputEncoding::Utf8 << QStringList { u"风雨 来"_s, u"夜归"_s }
        << QString(u"风雨 来\n\n"_s + u"夜归\n\n"_s + p + u"她走了。"_s).toUtf8() << QList<qint64> { 1, 1 };
    // The line 第2章 风起 is known as a heading from its text, as no headings are given: it loses its
    // tab and gets no indent. No empty line is added where the input has none.
    QTest::newRow("tidied into GB18030") << QList<QByteArray> { u"\t第2章 风起\n\t他来了。\n"_s.toUtf8() } << QString()
                                         << true << none << OutputEncoding::Gb18030 << QStringList()
                                         << gbk(u"第2章 风起\n"_s + p + u"他来了。\n"_s) << QList<qint64>();
    // An expression that matches at the start of any line takes all three, 丙 without a line break
    // included. An empty result is still a success.
    QTest::newRow("every line removed") << QList<QByteArray> { u"甲\n乙\n"_s.toUtf8(), u"丙"_s.toUtf8() } << u"/^/"_s
                                        << false << none << OutputEncoding::Utf8 << QStringList() << QByteArray()
                                        << QList<qint64> { 3 };
}

void TestMergeTidying::steps()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QString, rules);
    QFETCH(bool, tidy);
    QFETCH(ChineseConversion, chinese);
    QFETCH(OutputEncoding, encoding);
    QFETCH(QStringList, headings);
    QFETCH(QByteArray, expected);
    QFETCH(QList<qint64>, counts);

    MergeOptions options;
    options.removalRules = RemovalRules::fromText(rules);
    options.tidyParagraphs = tidy;
    options.chinese = chinese;
    options.encoding = encoding;
    options.headings = headings;
    // Each row must ask for work on the text, even the one with rules alone, where tidying,
    // conversion and encoding are all left off.
    QVERIFY(options.converts());
    const QStringList inputs = write(files);
    QVERIFY(!inputs.isEmpty());
    const MergeResult r = mergeFiles(inputs, path(u"out.txt"_s), {}, options);
    QVERIFY(r.ok());
    QCOMPARE(readFile(path(u"out.txt"_s)), expected);
    QCOMPARE(r.removedLines, counts);

    // The overload that writes to a device must give the same bytes as the one that writes to a
    // path.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(mergeFiles(inputs, &buffer, {}, options).ok());
    QCOMPARE(buffer.data(), expected);
}

// A book takes its text from the same steps: the lines go, counted, and its
// paragraphs are what they would be untidied (a page indents them itself).
void TestMergeTidying::epub_linesRemovedParagraphsAsTheyAre()
{
    const QStringList inputs = write({u"第1章 开端\n\n\n  他来了。\n本章未完，请点击下一页\n\t她走了。 \n"_s.toUtf8(),
                                      u"第2章 风起\n求月票！\n夜深了。"_s.toUtf8()});
    const QString output = path(u"book.epub"_s);
    MergeOptions options;
    options.format = OutputFormat::Epub;
    options.book.title = u"雨夜"_s;
    // The expression has no $, so it takes 求月票！ with its closing mark. Each rule finds one line,
    // in different inputs, hence the counts 1 and 1.
    options.removalRules = RemovalRules::fromText(u"本章未完\n/^求.+票/"_s);
    options.tidyParagraphs = true;
    const MergeResult r = mergeFiles(inputs, output, {}, options);
    QVERIFY(r.ok());
    QCOMPARE(r.removedLines, (QList<qint64>{1, 1}));
    const BookFiles book = readBook(readFile(output));
    QVERIFY(book.ok);
    // The heading line is not among the paragraphs, and the spaces and tab around the text are
    // gone.
    QCOMPARE(pageFacts(book.files.value(u"OEBPS/text/c0001.xhtml"_s)).paragraphs,
             (QStringList{u"他来了。"_s, u"她走了。"_s}));
    QCOMPARE(pageFacts(book.files.value(u"OEBPS/text/c0002.xhtml"_s)).paragraphs, QStringList{u"夜深了。"_s});
}

// Lines removed and empty lines dropped before it: the line named is still
// the one in the input.
void TestMergeTidying::unencodable_namesTheLineOfTheInput()
{
    const QStringList inputs = write({ u"本章未完\n\n\n\n求月票\n有𠮷字\n"_s.toUtf8() });
    MergeOptions options;
    options.removalRules = RemovalRules::fromText(u"本章未完\n求月票"_s);
    options.tidyParagraphs = true;
    options.encoding = OutputEncoding::Big5;
    const MergeResult r = mergeFiles(inputs, path(u"out.txt"_s), {}, options);
    QCOMPARE(r.problem, MergeResult::Problem::Unencodable);
    // The character lies beyond the BMP and takes two UTF-16 units; the result must give the whole
    // code point, not one half.
    QCOMPARE(uint(r.character), 0x20BB7u);
    QCOMPARE(r.line, qint64(6));
}

void TestMergeTidying::refusedRules_nothingWritten()
{
    const QStringList inputs = write({ "a\n" });
    QVERIFY(writeFile(path(u"out.txt"_s), "kept"));
    MergeOptions options;
    options.removalRules = RemovalRules::fromText(u"ok\n/[/\n"_s);
    const MergeResult r = mergeFiles(inputs, path(u"out.txt"_s), {}, options);
    QCOMPARE(r.problem, MergeResult::Problem::RulesRefused);
    QCOMPARE(r.rulesError.line, 2);
    QCOMPARE(readFile(path(u"out.txt"_s)), QByteArray("kept"));
}

void TestMergeTidying::runawayExpression_stopsAndNamesRuleAndLine()
{
    // With a b after the run of a's, $ can't match, and a backtracking engine would try every way
    // to split 5000 letters between the two plus signs. The first input is harmless, so the merge
    // stops only after it has got through a file.
    const QStringList inputs = write({ "fine\n", "ok\n" + QByteArray(5000, 'a') + "b\nmore\n" });
    QVERIFY(writeFile(path(u"out.txt"_s), "kept"));
    // Taken once the inputs and out.txt exist, so the comparison at the end also shows any
    // temporary file left behind.
    const QStringList before = listing(m_dir->path());
    MergeOptions options;
    options.removalRules = RemovalRules::fromText(u"本章未完\n/(a+)+$/"_s);
    const MergeResult r = mergeFiles(inputs, path(u"out.txt"_s), {}, options);
    QCOMPARE(r.problem, MergeResult::Problem::RuleGaveUp);
    QCOMPARE(r.failedPath, inputs.at(1));
    QCOMPARE(r.rulesError.rule, u"/(a+)+$/"_s);
    QCOMPARE(r.rulesError.line, 2);
    // Counted within the second input; over both inputs it would be 3. The 2 in rulesError is the
    // rule's own line in the rules.
    QCOMPARE(r.line, qint64(2));
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(path(u"out.txt"_s)), QByteArray("kept"));
}

// The class is declared in a .cpp file, so moc's output is included below; Qt Test finds the slots
// through it.
QTEST_GUILESS_MAIN(TestMergeTidying)
#include "tst_mergetidying.moc"
