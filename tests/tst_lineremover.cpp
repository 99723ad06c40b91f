#include "LineRemover.h"
#include "LiteralSearch.h"
#include "RemovalRules.h"
#include "RequiredText.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Removal
{
    QByteArray out;
    QList<qint64> counts;
    bool ok = true;
};

// The rules over one input fed in pieces cut at the given offsets.
Removal removeLines(const QString &rules, QByteArrayView text, const QList<qsizetype> &cuts = {})
{
    LineRemover remover(RemovalRules::fromText(rules));
    Removal r;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        r.ok = r.ok && remover.feed(text.sliced(from, cut - from), r.out);
        from = cut;
    }
    r.ok = r.ok && remover.feed(text.sliced(from), r.out) && remover.finish(r.out);
    r.counts = remover.counts();
    return r;
}

// What the rules mean, line by line on each line alone: the reference the
// block-wide search is held to.
QByteArray removeLineByLine(const RemovalRules &rules, const QString &text)
{
    QString out;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        bool named = false;
        for (const RemovalRule &rule : rules.rules())
            named = named || (rule.isExpression ? rule.expression.match(line).hasMatch() : line.contains(rule.text));
        if (!named)
            out += i + 1 < lines.size() ? line + u'\n' : line; // a line goes with its break
    }
    return out.toUtf8();
}

// Lines of novel text with the junk of download sites among them.
QString novelWithJunk(int lines)
{
    const QStringList pieces { u"　　他抬起头，看着远处的山峰。"_s, u"本章未完，请点击下一页继续阅读"_s, u""_s,
        u"“你来了？”她问。"_s, u"最新章节请访问 www.example.com"_s, u"   "_s, u"第12章 风起"_s, u"求月票！求推荐票！"_s,
        u"a b"_s, u"ab"_s, u"aaa"_s, u"（本章完）"_s, u"\t\t"_s, u"他说：“好。”"_s, u"xyz"_s, u"b a"_s, u"ba"_s };
    QRandomGenerator random(20261219);
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out.append(pieces.at(random.bounded(int(pieces.size()))));
    return out.join(u'\n');
}

} // namespace

class TestLineRemover : public QObject
{
    Q_OBJECT

private slots:
    void rulesRead_data();
    void rulesRead();
    void rulesRefused_data();
    void rulesRefused();
    void removal_data();
    void removal();
    void everySplitBetweenReads();
    void blockSearchAsLineByLine_data();
    void blockSearchAsLineByLine();
    void runawayExpressionStops_data();
    void runawayExpressionStops();
    void removedLinesNamed();
    void countsOverInputs();
    void inputLinesOfOutputLines();
    void longLineKept();
    void literalSearch_data();
    void literalSearch();
    void requiredTexts_data();
    void requiredTexts();
};

void TestLineRemover::rulesRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rules"); // "=" plain, "/" expression, then the line
    QTest::addColumn<QList<qsizetype>>("lines");

    QTest::newRow("plain") << u"本章未完"_s << QStringList { u"=本章未完"_s } << QList<qsizetype> { 1 };
    QTest::newRow("expression") << u"/^求.*票$/"_s << QStringList { u"/^求.*票$/"_s } << QList<qsizetype> { 1 };
    QTest::newRow("both, empty lines ignored")
        << u"\n本章未完\n\n   \n/www\\..*/\n"_s << QStringList { u"=本章未完"_s, u"/www\\..*/"_s }
        << QList<qsizetype> { 2, 5 };
    QTest::newRow("CRLF and surrounding spaces")
        << u"  本章未完 \r\n\t求月票\r\n"_s << QStringList { u"=本章未完"_s, u"=求月票"_s }
        << QList<qsizetype> { 1, 2 };
    QTest::newRow("slashes alone are text")
        << u"/\n//\n"_s << QStringList { u"=/"_s, u"=//"_s } << QList<qsizetype> { 1, 2 };
    QTest::newRow("one slash is text") << u"/本章"_s << QStringList { u"=/本章"_s } << QList<qsizetype> { 1 };
    QTest::newRow("none") << u"\n  \n"_s << QStringList {} << QList<qsizetype> {};
}

void TestLineRemover::rulesRead()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rules);
    QFETCH(QList<qsizetype>, lines);
    const QByteArray file = "\xEF\xBB\xBF" + text.toUtf8();
    for (const RemovalRules &read : { RemovalRules::fromText(text), RemovalRules::fromUtf8(file) }) {
        QVERIFY(read.isValid());
        QCOMPARE(read.size(), rules.size());
        for (qsizetype i = 0; i < rules.size(); ++i) {
            QCOMPARE(read.at(i).isExpression, rules.at(i).startsWith(u'/'));
            QCOMPARE(read.at(i).text, read.at(i).isExpression ? rules.at(i) : rules.at(i).sliced(1));
            QCOMPARE(read.at(i).line, lines.at(i));
        }
    }
}

void TestLineRemover::rulesRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<RemovalRules::Problem>("problem");
    QTest::addColumn<qsizetype>("line");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<qsizetype>("offset");

    QTest::newRow("unclosed group") << QByteArray("本章未完\n\n/(第.*章/\n") << RemovalRules::Problem::InvalidExpression
                                    << qsizetype(3) << u"/(第.*章/"_s << qsizetype(6);
    QTest::newRow("nothing to repeat") << QByteArray("/*求票/") << RemovalRules::Problem::InvalidExpression
                                       << qsizetype(1) << u"/*求票/"_s << qsizetype(1);
    QTest::newRow("GBK file") << QByteArray("\xb1\xbe\xd5\xc2") << RemovalRules::Problem::NotUtf8 << qsizetype(0)
                              << QString() << qsizetype(1);
    QTest::newRow("bad byte after text") << QByteArray("\xEF\xBB\xBFok\n\xff") << RemovalRules::Problem::NotUtf8
                                         << qsizetype(0) << QString() << qsizetype(7);
}

// Refused before anything runs, and the whole list with it: one bad rule
// makes no rules, not fewer.
void TestLineRemover::rulesRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(RemovalRules::Problem, problem);
    QFETCH(qsizetype, line);
    QFETCH(QString, rule);
    QFETCH(qsizetype, offset);
    const RemovalRules rules = RemovalRules::fromUtf8(bytes);
    QVERIFY(!rules.isValid());
    QVERIFY(rules.isEmpty());
    QCOMPARE(rules.error().problem, problem);
    QCOMPARE(rules.error().line, line);
    QCOMPARE(rules.error().rule, rule);
    QCOMPARE(rules.error().offset, offset);
    QCOMPARE(rules.error().reason.isEmpty(), problem == RemovalRules::Problem::NotUtf8);
}

void TestLineRemover::removal_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QList<qint64>>("counts");

    const QString chapter = u"第1章\n本章未完，请点击下一页继续阅读\n他来了。\n求月票！\n她走了。\n本章未完\n"_s;
    QTest::newRow("plain") << u"本章未完"_s << chapter << u"第1章\n他来了。\n求月票！\n她走了。\n"_s
                           << QList<qint64> { 2 };
    QTest::newRow("expression") << u"/^求.+票/"_s << chapter
                                << u"第1章\n本章未完，请点击下一页继续阅读\n他来了。\n她走了。\n本章未完\n"_s
                                << QList<qint64> { 1 };
    QTest::newRow("both") << u"本章未完\n/^求.+票/"_s << chapter << u"第1章\n他来了。\n她走了。\n"_s
                          << QList<qint64> { 2, 1 };
    QTest::newRow("none matching") << u"www.\n/^\\d+$/"_s << chapter << chapter << QList<qint64> { 0, 0 };
    QTest::newRow("all matching") << u"/^/"_s << chapter << QString() << QList<qint64> { 6 };
    QTest::newRow("empty rule line ignored")
        << u"\n\n本章未完\n\n"_s << chapter << u"第1章\n他来了。\n求月票！\n她走了。\n"_s << QList<qint64> { 2 };
    QTest::newRow("no rules") << QString() << chapter << chapter << QList<qint64> {};
    QTest::newRow("first rule counts") << u"/。$/\n了"_s << chapter
                                       << u"第1章\n本章未完，请点击下一页继续阅读\n求月票！\n本章未完\n"_s
                                       << QList<qint64> { 2, 0 };
    QTest::newRow("CRLF") << u"求月票"_s << u"甲\r\n求月票\r\n乙\r\n"_s << u"甲\r\n乙\r\n"_s << QList<qint64> { 1 };
    QTest::newRow("CR") << u"/^求/"_s << u"甲\r求月票\r乙"_s << u"甲\r乙"_s << QList<qint64> { 1 };
    QTest::newRow("last line without break") << u"求月票"_s << u"甲\n求月票"_s << u"甲\n"_s << QList<qint64> { 1 };
    QTest::newRow("empty lines by expression")
        << u"/^\\s*$/"_s << u"甲\n\n  \n　\n乙"_s << u"甲\n乙"_s << QList<qint64> { 3 };
    QTest::newRow("not across lines") << u"/甲\\s*乙/"_s << u"甲\n乙\n甲 乙\n"_s << u"甲\n乙\n"_s
                                      << QList<qint64> { 1 };
    QTest::newRow("the line alone, not the block")
        << u"/(?<![^x])乙/"_s << u"甲\n乙\n"_s << u"甲\n"_s << QList<qint64> { 1 };
    QTest::newRow("Unicode classes") << u"/^\\w{2}$/"_s << u"甲乙\n甲乙丙\n"_s << u"甲乙丙\n"_s << QList<qint64> { 1 };
    QTest::newRow("case matters") << u"WWW"_s << u"www.a.com\nWWW.A.COM\n"_s << u"www.a.com\n"_s << QList<qint64> { 1 };
}

void TestLineRemover::removal()
{
    QFETCH(QString, rules);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(QList<qint64>, counts);
    const Removal r = removeLines(rules, input.toUtf8());
    QVERIFY(r.ok);
    QCOMPARE(QString::fromUtf8(r.out), expected);
    QCOMPARE(r.counts, counts);
}

void TestLineRemover::everySplitBetweenReads()
{
    const QString rules = u"本章未完\n/^求.+票/\n/^\\s*$/"_s;
    const QByteArray text = u"甲\r\n本章未完\r\n求月票！\r\n\r\n  \r乙\n本章未完"_s.toUtf8();
    const Removal whole = removeLines(rules, text);
    QCOMPARE(whole.out, u"甲\r\n乙\n"_s.toUtf8());
    for (qsizetype cut = 1; cut < text.size(); ++cut) {
        const Removal r = removeLines(rules, text, { cut });
        QCOMPARE(r.out, whole.out);
        QCOMPARE(r.counts, whole.counts);
    }
    QList<qsizetype> everyByte;
    for (qsizetype cut = 1; cut < text.size(); ++cut)
        everyByte.append(cut);
    QCOMPARE(removeLines(rules, text, everyByte).out, whole.out);
}

void TestLineRemover::blockSearchAsLineByLine_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("searchesBlocks");

    QTest::newRow("anchors") << u"/^第\\d+章 风起$/"_s << true;
    QTest::newRow("end anchor") << u"/票！$/"_s << true;
    QTest::newRow("empty line") << u"/^$/"_s << true;
    QTest::newRow("whitespace class runs over breaks") << u"/^\\s*$/"_s << true;
    QTest::newRow("negated class runs over breaks") << u"/^[^a]*$/"_s << true;
    QTest::newRow("negated class then text") << u"/[^b]b/"_s << true;
    QTest::newRow("word boundary") << u"/\\bb$/"_s << true;
    QTest::newRow("dot") << u"/a.b/"_s << true;
    QTest::newRow("dot all") << u"/(?s)a.b/"_s << true;
    QTest::newRow("options") << u"/(?i)XYZ/"_s << true;
    QTest::newRow("named group") << u"/(?<x>a)\\k<x>/"_s << true;
    QTest::newRow("alternation") << u"/^(?:求月票|（本章完）)/"_s << true;
    QTest::newRow("lookahead") << u"/a(?!\\S)/"_s << false;
    QTest::newRow("lookbehind") << u"/(?<![^x])b/"_s << false;
    QTest::newRow("atomic") << u"/(?>a[^b]*)$/"_s << false;
    QTest::newRow("possessive") << u"/a[^b]*+$/"_s << false;
    QTest::newRow("subject start") << u"/\\Ab/"_s << false;
    QTest::newRow("subject end") << u"/a\\z/"_s << false;
    QTest::newRow("verb") << u"/(*COMMIT)a/"_s << false;
}

// However an expression is searched for, the lines it removes are the lines
// it matches on their own.
void TestLineRemover::blockSearchAsLineByLine()
{
    QFETCH(QString, rule);
    QFETCH(bool, searchesBlocks);
    const RemovalRules rules = RemovalRules::fromText(rule);
    QVERIFY(rules.isValid());
    QCOMPARE(rules.at(0).searchesBlocks, searchesBlocks);
    const QString text = novelWithJunk(2000);
    const QByteArray expected = removeLineByLine(rules, text);
    QVERIFY(expected != text.toUtf8());
    QCOMPARE(removeLines(rule, text.toUtf8()).out, expected);
    QCOMPARE(removeLines(rule, text.toUtf8(), { 333, 4000, 4001 }).out, expected);
}

void TestLineRemover::runawayExpressionStops_data()
{
    QTest::addColumn<QString>("rule");
    QTest::newRow("searched in blocks") << u"/(a+)+$/"_s;
    QTest::newRow("searched line by line") << u"/(?=a)(a+)+$/"_s;
}

// Backtracking without end is cut short by the engine's limit, which the
// removal reports as a failure of that rule on that line, in well under the
// time a merge would otherwise hang.
void TestLineRemover::runawayExpressionStops()
{
    QFETCH(QString, rule);
    LineRemover remover(RemovalRules::fromText(QString(u"本章未完\n\n"_s + rule)));
    QCOMPARE(remover.rules().at(1).searchesBlocks, rule == u"/(a+)+$/"_s);
    const QByteArray text = "ok\nfine\n" + QByteArray(5000, 'a') + "b\nnever reached\n";
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    const bool ok = remover.feed(text, out) && remover.finish(out);
    QVERIFY(!ok);
    QVERIFY2(timer.elapsed() < 60'000, "the match limit applies");
    QCOMPARE(remover.failedRule(), 1);
    QCOMPARE(remover.rules().at(remover.failedRule()).line, 3);
    QCOMPARE(remover.failedLine(), 3);
    QVERIFY(!remover.feed("more\n", out)); // stays stopped
}

void TestLineRemover::removedLinesNamed()
{
    LineRemover remover(RemovalRules::fromText(u"本章未完\n/^求/"_s));
    QStringList removed;
    remover.setRemovedHandler([&](qsizetype rule, qint64 line, QByteArrayView text) {
        removed.append(u"%1:%2:%3"_s.arg(rule).arg(line).arg(QString::fromUtf8(text)));
    });
    QByteArray out;
    QVERIFY(remover.feed("\xe7\x94\xb2\n本章未完。\r\n乙\n求月票", out));
    QVERIFY(remover.finish(out));
    QVERIFY(remover.feed("求票\n", out));
    QVERIFY(remover.finish(out));
    QCOMPARE(removed, (QStringList { u"0:2:本章未完。"_s, u"1:4:求月票"_s, u"1:1:求票"_s }));
    QCOMPARE(remover.removedLines(), 3);
}

void TestLineRemover::countsOverInputs()
{
    LineRemover remover(RemovalRules::fromText(u"求月票\n本章未完"_s));
    QByteArray out;
    for (int input = 0; input < 3; ++input) {
        QVERIFY(remover.feed(u"甲\n求月票\n本章未完\n求月票"_s.toUtf8(), out));
        QVERIFY(remover.finish(out));
    }
    QCOMPARE(remover.counts(), (QList<qint64> { 6, 3 }));
    QCOMPARE(remover.removedLines(), 9);
    QCOMPARE(QString::fromUtf8(out), u"甲\n甲\n甲\n"_s);
}

void TestLineRemover::inputLinesOfOutputLines()
{
    LineRemover remover(RemovalRules::fromText(u"x"_s));
    QByteArray out;
    QVERIFY(remover.feed("x\na\nx\nx\nb\nc\nx\nd", out));
    QVERIFY(remover.finish(out));
    QCOMPARE(out, QByteArray("a\nb\nc\nd"));
    const QList<qint64> from { 2, 5, 6, 8 };
    for (qsizetype i = 0; i < from.size(); ++i)
        QCOMPARE(remover.inputLine(i + 1), from.at(i));
    QVERIFY(remover.feed("a\nx\nb\n", out));
    QCOMPARE(remover.inputLine(2), 3); // the next input counts anew
}

// A line without a break past maxLine() cannot be judged whole: it stays,
// in every piece, and the lines after it are judged again.
void TestLineRemover::longLineKept()
{
    const QByteArray longLine = "本章未完" + QByteArray(LineRemover::maxLine() + 100, 'x');
    const QByteArray text = "本章未完\n" + longLine + "\n本章未完\n甲\n";
    for (const QList<qsizetype> &cuts : { QList<qsizetype> {}, QList<qsizetype> { 20, 70000, 1048600 } }) {
        const Removal r = removeLines(u"本章未完\n/^x/"_s, text, cuts);
        QVERIFY(r.ok);
        QCOMPARE(r.out, longLine + "\n甲\n");
        QCOMPARE(r.counts, (QList<qint64> { 2, 0 }));
    }
}

void TestLineRemover::literalSearch_data()
{
    QTest::addColumn<QStringList>("needles");
    QTest::newRow("Chinese") << QStringList { u"本章未完"_s, u"求月票"_s, u"请点击下一页"_s, u"最新章节"_s };
    QTest::newRow("with a short ASCII one") << QStringList { u"本章未完"_s, u"ab"_s, u"www."_s };
    QTest::newRow("one byte") << QStringList { u"a"_s, u"求月票"_s };
    QTest::newRow("prefixes of each other") << QStringList { u"求月票"_s, u"求月"_s, u"月票！"_s };
    QTest::newRow("long") << QStringList { QString(u"很长的广告"_s).repeated(30), u"广告"_s };
    QTest::newRow("short ones sharing a byte")
        << QStringList { u"a"_s, u"ab"_s, u"ba"_s, u"票！"_s, u"！"_s, u"求月票"_s };
}

// Every occurrence, in order, as a search for each needle alone finds them;
// and in each line, every needle it holds.
void TestLineRemover::literalSearch()
{
    QFETCH(QStringList, needles);
    QList<QByteArray> bytes;
    for (const QString &n : needles)
        bytes.append(n.toUtf8());
    const LiteralSearch search(bytes);
    const QByteArray text = novelWithJunk(3000).toUtf8() + QString(u"很长的广告"_s).repeated(31).toUtf8();
    LiteralSearch::Scan scan(search, text);
    qsizetype found = 0;
    for (qsizetype from = 0; from <= text.size(); ++from) {
        qsizetype expected = -1;
        for (const QByteArray &n : bytes) {
            const qsizetype at = text.indexOf(n, from);
            if (at >= 0 && (expected < 0 || at < expected))
                expected = at;
        }
        const qsizetype at = scan.next(from);
        QCOMPARE(at, expected);
        QCOMPARE(search.find(text, from), expected);
        if (at < 0)
            break;
        ++found;
        from = at;
    }
    QVERIFY(found > 10);
    for (const QByteArray &line : text.split('\n')) {
        QList<bool> held(bytes.size(), false);
        search.forEachIn(line, [&](int needle) { held[needle] = true; });
        for (qsizetype n = 0; n < bytes.size(); ++n)
            QCOMPARE(held.at(n), line.contains(bytes.at(n)));
    }
}

void TestLineRemover::requiredTexts_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("classes joined to a run") << u"^\\s*[（(]本章完[)）]\\s*$"_s
                                             << QStringList{u"（本章完)"_s, u"（本章完）"_s, u"(本章完)"_s, u"(本章完）"_s};
    QTest::newRow("the longest run") << u"最新章节.*www\\.[a-z]+\\.com"_s << QStringList{u"最新章节"_s};
    QTest::newRow("a group of alternatives and a class") << u"^\\s*(PS|ps)[:：]"_s
                                                         << QStringList{u"PS:"_s, u"PS："_s, u"ps:"_s, u"ps："_s};
    QTest::newRow("an optional letter splits the run") << u"求月?票"_s << QStringList{u"求"_s};
    QTest::newRow("a repeated one ends it") << u"x{2,}yz"_s << QStringList{u"yz"_s};
    QTest::newRow("after a class escape") << u"\\d+章"_s << QStringList{u"章"_s};
    QTest::newRow("a negated class needs nothing") << u"[^a]bc"_s << QStringList{u"bc"_s};
    QTest::newRow("escaped punctuation is text") << u"a\\.b"_s << QStringList{u"a.b"_s};
    QTest::newRow("alternatives at the top") << u"本章|未完"_s << QStringList{};
    QTest::newRow("options") << u"(?i)www"_s << QStringList{};
    QTest::newRow("a lookahead") << u"a(?=b)"_s << QStringList{};
    QTest::newRow("a brace not every engine reads alike") << u"a{,3}b"_s << QStringList{};
    QTest::newRow("outside the BMP") << u"𠮷"_s << QStringList{};
    QTest::newRow("a hex escape") << u"\\x{672C}章"_s << QStringList{};
    QTest::newRow("nothing literal") << u"^.*$"_s << QStringList{};
}

// What the reading says is needed, and that no line the expression matches
// lacks it.
void TestLineRemover::requiredTexts()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, texts);
    QCOMPARE(::requiredTexts(pattern), texts);
    const QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    QVERIFY(expression.isValid());
    if (texts.isEmpty())
        return;
    for (const QString &line : novelWithJunk(3000).split(u'\n') + QStringList{u"PS：求月"_s, u"xxyz"_s, u"7章"_s}) {
        if (expression.match(line).hasMatch())
            QVERIFY2(std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return line.contains(t); }),
                     qPrintable(line));
    }
}

QTEST_APPLESS_MAIN(TestLineRemover)
#include "tst_lineremover.moc"
