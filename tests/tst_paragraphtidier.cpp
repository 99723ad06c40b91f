/*
 * Checks how ParagraphTidier rewrites text: ordinary lines get an indent of two U+3000, headings
 * get none, outer whitespace goes, and a run of empty lines shrinks to one. Most tests go through
 * tidy(), which feeds a text in one or more pieces and then calls finish(). The others drive a
 * tidier directly, because they need several inputs in a row, inserted text, or the mapping from
 * output lines back to input lines. One tidier serves successive inputs, with finish() called
 * after each.
 */
#include "ChapterHeading.h"
#include "ParagraphTidier.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The text fed in pieces cut at the given offsets.
QByteArray tidy(QByteArrayView text, const QList<qsizetype> &cuts = {})
{
    ParagraphTidier tidier;
    QByteArray out;
    qsizetype from = 0;
    // Offsets count from the start of the whole text and must not descend, since sliced() takes no
    // negative length. What follows the last cut is fed after the loop, so without cuts the text
    // goes in as a single piece.
    for (const qsizetype cut : cuts) {
        tidier.feed(text.sliced(from, cut - from), out);
        from = cut;
    }
    tidier.feed(text.sliced(from), out);
    tidier.finish(out);
    return out;
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

class TestParagraphTidier : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void everySplitBetweenReads_data();
    void everySplitBetweenReads();
    void headings_data();
    void headings();
    void insertedHeadingNotIndented();
    void emptyLinesRunOnIntoTheNextInput();
    void longLineInPieces();
    void inputLinesOfOutputLines();
};

void TestParagraphTidier::lines_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const QString p = u"　　"_s; // the indent
    QTest::newRow("no indent") << u"他走了。\n"_s << p + u"他走了。\n"_s;
    QTest::newRow("ASCII spaces") << u"    他走了。\n"_s << p + u"他走了。\n"_s;
    QTest::newRow("one space") << u" 他走了。\n"_s << p + u"他走了。\n"_s;
    QTest::newRow("tab") << u"\t他走了。\n"_s << p + u"他走了。\n"_s;
    QTest::newRow("two tabs") << u"\t\t他走了。\n"_s << p + u"他走了。\n"_s;
    QTest::newRow("one U+3000") << u"　他走了。\n"_s << p + u"他走了。\n"_s;
    // Already in the wanted form, so tidying such a line again changes nothing.
    QTest::newRow("two U+3000 stay") << u"　　他走了。\n"_s << p + u"他走了。\n"_s;
    QTest::newRow("four U+3000") << u"　　　　他走了。\n"_s << p + u"他走了。\n"_s;
    QTest::newRow("no-break spaces") << u"\u00A0\u00A0他走了。\n"_s << p + u"他走了。\n"_s;
    QTest::newRow("mixed") << u" \t　\u00A0\u2003他走了。\n"_s << p + u"他走了。\n"_s;
    // U+FEFF at the start of a line is dropped like whitespace; if it stayed, it would sit between
    // the indent and the text.
    QTest::newRow("byte-order mark inside a text") << u"\uFEFF他走了。\n"_s << p + u"他走了。\n"_s;
    QTest::newRow("trailing spaces") << u"他走了。   \n"_s << p + u"他走了。\n"_s;
    QTest::newRow("trailing tab and U+3000") << u"他走了。\t　\n"_s << p + u"他走了。\n"_s;
    QTest::newRow("trailing no-break space") << u"他走了。\u00A0\n"_s << p + u"他走了。\n"_s;
    QTest::newRow("spaces inside stay") << u"  Hello  world  \n"_s << p + u"Hello  world\n"_s;
    QTest::newRow("ASCII prose") << u"It was late.\n"_s << p + u"It was late.\n"_s;
    QTest::newRow("one empty line stays") << u"甲\n\n乙\n"_s << p + u"甲\n\n"_s + p + u"乙\n"_s;
    QTest::newRow("run of empty lines") << u"甲\n\n\n\n乙\n"_s << p + u"甲\n\n"_s + p + u"乙\n"_s;
    // Lines of nothing but whitespace count as empty, so four different ones in a row leave a
    // single empty line without an indent.
    QTest::newRow("whitespace-only lines in a run") << u"甲\n  \n\t\n　　\n乙\n"_s << p + u"甲\n\n"_s + p + u"乙\n"_s;
    QTest::newRow("whitespace-only line alone becomes empty") << u"甲\n \n乙\n"_s << p + u"甲\n\n"_s + p + u"乙\n"_s;
    QTest::newRow("run at the start") << u"\n\n\n甲\n"_s << u"\n"_s + p + u"甲\n"_s;
    QTest::newRow("run at the end") << u"甲\n\n\n\n"_s << p + u"甲\n\n"_s;
    // No break is added where the input ends without one, yet the trailing spaces still go.
    QTest::newRow("last line without break") << u"甲\n  乙  "_s << p + u"甲\n"_s + p + u"乙"_s;
    // Whitespace that no break follows is no line of its own: it yields neither an indent nor an
    // empty line.
    QTest::newRow("whitespace after the last break") << u"甲\n   "_s << p + u"甲\n"_s;
    QTest::newRow("CRLF kept") << u"  甲 \r\n\r\n\r\n乙\r\n"_s << p + u"甲\r\n\r\n"_s + p + u"乙\r\n"_s;
    QTest::newRow("CR kept") << u"  甲\r\r\r乙\r"_s << p + u"甲\r\r"_s + p + u"乙\r"_s;
    // The empty line that stays is the first of the run, with its own break: LF is kept after the
    // CRLF of 甲, and the CR of the second empty line goes.
    QTest::newRow("mixed breaks") << u"甲\r\n\n\r乙\n"_s << p + u"甲\r\n\n"_s + p + u"乙\n"_s;
    QTest::newRow("empty input") << QString() << QString();
    QTest::newRow("only whitespace") << u"  \n\t\n"_s << u"\n"_s;
}

void TestParagraphTidier::lines()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromUtf8(tidy(utf8(input))), expected);
}

void TestParagraphTidier::everySplitBetweenReads_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("LF") << u"  第1章 开端\n\n\n\t他来了。 \n\u00A0她走了。"_s;
    QTest::newRow("CRLF") << u"　第1章 开端\r\n\r\n\r\n  他来了。　\r\n 她走了。\r\n"_s;
    QTest::newRow("CR") << u"他来了。\r\r\r  她走了。\r"_s;
}

// A line, a break or a character cut between two reads comes out as if read
// whole: every single cut, and a byte at a time.
void TestParagraphTidier::everySplitBetweenReads()
{
    QFETCH(QString, input);
    const QByteArray text = utf8(input);
    // This proves agreement between the ways of cutting, not correctness; the expected texts
    // themselves are pinned in lines().
    const QByteArray whole = tidy(text);
    for (qsizetype cut = 1; cut < text.size(); ++cut)
        QCOMPARE(tidy(text, { cut }), whole);
    QList<qsizetype> everyByte;
    for (qsizetype cut = 1; cut < text.size(); ++cut)
        everyByte.append(cut);
    // Feeding single bytes leaves state open across many calls in a row, which one cut cannot
    // show: a three-byte character then spans three calls.
    QCOMPARE(tidy(text, everyByte), whole);
}

void TestParagraphTidier::headings_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("heading");

    QTest::newRow("第1章 开端") << u"第1章 开端"_s << true;
    QTest::newRow("indented heading") << u"  第1章 开端  "_s << true;
    QTest::newRow("第一章") << u"第一章"_s << true;
    QTest::newRow("第十一回") << u"第十一回 风雪山神庙"_s << true;
    QTest::newRow("full-width digits") << u"第１２章　重逢"_s << true;
    QTest::newRow("colon") << u"第三卷：风起"_s << true;
    QTest::newRow("卷二") << u"卷二 风起"_s << true;
    QTest::newRow("第一百二十节") << u"第一百二十节"_s << true;
    QTest::newRow("title run on") << u"第1章开端"_s << true;
    QTest::newRow("title with a comma after a space") << u"第3章 你好，世界"_s << true;
    // An ordinal alone does not make a heading: 第二 must be followed by a unit such as 章, 回, 卷 or
    // 节, and 天 is none.
    QTest::newRow("第二天") << u"第二天早上他醒了"_s << false;
    QTest::newRow("第一次") << u"第一次见面"_s << false;
    // Here 第三回 does match number and unit, so the rest of the line has to decide. Compare the
    // accepted title with a comma, which has a space after the unit.
    QTest::newRow("prose that starts like one") << u"第三回合开始了，双方都很谨慎。"_s << false;
    // The line has 42 characters with its space and no punctuation, so its length is what sets it
    // apart from the accepted titles.
    QTest::newRow("too long for a heading")
        << u"第一章 这是一个长得不像标题的句子它一直说下去说到超过了四十个字还没有停下来的意思呢"_s << false;
    QTest::newRow("卷起") << u"卷起袖子"_s << false;
    QTest::newRow("number alone") << u"第"_s << false;
    QTest::newRow("prose") << u"他走了。"_s << false;
}

// By the rule itself, and in the tidied text: a heading keeps no indent.
void TestParagraphTidier::headings()
{
    QFETCH(QString, line);
    QFETCH(bool, heading);
    // The rule gets the line with its outer spaces still on, so it has to accept an indented
    // heading by itself.
    QCOMPARE(isChapterHeading(line), heading);
    const QByteArray tidied = tidy(utf8(line + u'\n'));
    QCOMPARE(tidied.startsWith("\u3000\u3000"), !heading);
    // trimmed() also strips U+3000, so the indent and the break drop out and the comparison shows
    // that the text between them is untouched.
    QCOMPARE(QString::fromUtf8(tidied).trimmed(), line.trimmed());
}

// The heading the merge inserts (and the empty line after it) goes on as it
// is, and the input's own empty lines after it run on from that one.
void TestParagraphTidier::insertedHeadingNotIndented()
{
    ParagraphTidier tidier;
    QByteArray out;
    tidier.feed(utf8(u"甲\n"_s), out);
    tidier.finish(out);
    // The title has no chapter number, so it goes without an indent because it came through
    // feedAdded(), not because of the heading rule. Its outer spaces are removed all the same.
    tidier.feedAdded(utf8(u"  风雨夜归  \n\n"_s), out);
    tidier.feed(utf8(u"\n\n  他来了。\n"_s), out);
    tidier.finish(out);
    QCOMPARE(QString::fromUtf8(out), u"　　甲\n风雨夜归\n\n　　他来了。\n"_s);
    QCOMPARE(tidier.inputLine(1), 3); // the heading's lines count for no input
}

void TestParagraphTidier::emptyLinesRunOnIntoTheNextInput()
{
    ParagraphTidier tidier;
    QByteArray out;
    tidier.feed(utf8(u"甲\n\n\n"_s), out);
    // finish() ends the input but must not forget that an empty line was just written; otherwise
    // the next input's empty lines would add a second one.
    tidier.finish(out);
    tidier.feed(utf8(u"\n\n乙\n"_s), out);
    tidier.finish(out);
    QCOMPARE(QString::fromUtf8(out), u"　　甲\n\n　　乙\n"_s);
}

// Past what is held back, a line goes on in pieces: its leading and trailing
// whitespace still go, whatever piece they fall in, and its text stays whole.
void TestParagraphTidier::longLineInPieces()
{
    const qsizetype size = ParagraphTidier::maxHeldBack() * 3;
    // A unit is four bytes, three for 字 and one for the space, so the text is about three times
    // what is held back. It ends in a space that belongs to the trailing whitespace, hence
    // chopped(1) in the expected result.
    const QByteArray middle = QByteArray("字 ").repeated(size / 4);
    // Ten bytes more than is held back, so the whitespace itself outgrows the limit before it is
    // known whether text or a break follows.
    const QByteArray spaces = QByteArray(" ").repeated(ParagraphTidier::maxHeldBack() + 10);
    const QByteArray text = spaces + middle + spaces + "\n\n\n" + spaces + "\n乙\n";
    const QByteArray expected = "\u3000\u3000" + middle.chopped(1) + "\n\n\u3000\u3000乙\n";
    QCOMPARE(tidy(text), expected);
    QCOMPARE(tidy(text, { 1000, size, size + 7 }), expected);
}

void TestParagraphTidier::inputLinesOfOutputLines()
{
    ParagraphTidier tidier;
    QByteArray out;
    tidier.feed(utf8(u"甲\n\n\n\n乙\n丙\n\n\n丁\n"_s), out);
    // Out: 甲, empty, 乙, 丙, empty, 丁 from lines 1, 2, 5, 6, 7, 9.
    const QList<qint64> from { 1, 2, 5, 6, 7, 9 };
    for (qsizetype i = 0; i < from.size(); ++i)
        QCOMPARE(tidier.inputLine(i + 1), from.at(i));
    tidier.finish(out);
    QCOMPARE(tidier.inputLine(6), 9); // still, for a message about the input's end
}

QTEST_APPLESS_MAIN(TestParagraphTidier)
#include "tst_paragraphtidier.moc"
