/*
 * Checks the rules that turn text files into a book: which names are mere numbers, which lines are
 * headings, how files group into volumes, which language and XML text come out, and whether a
 * cover image is accepted. Each check is a pair of slots: the _data slot fills a table, then QTest
 * runs its partner once per row, which fetches the columns by name and compares the rule's answer
 * with the row's. Rows share no state, so a new case is one more row.
 */
#include "BookLanguage.h"
#include "BookRules.h"
#include "CoverImage.h"
#include "XmlText.h"

#include "ImageFixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The slots carry the names of the functions they test, so inside the class a bare name finds the
// slot. Hence the leading :: on those calls; without it they would not compile.
class TestBookRules : public QObject
{
    Q_OBJECT

private slots:
    void isOnlyNumber_data();
    void isOnlyNumber();
    void readsLikeHeading_data();
    void readsLikeHeading();
    void sameTitle_data();
    void sameTitle();
    void chapterStart_data();
    void chapterStart();
    void bookLayout_data();
    void bookLayout();
    void language_data();
    void language();
    void xmlCleaned_data();
    void xmlCleaned();
    void appendXmlEscaped_data();
    void appendXmlEscaped();
    void withoutLeadingSpaces_data();
    void withoutLeadingSpaces();
    void inspectCover_data();
    void inspectCover();
};

void TestBookRules::isOnlyNumber_data()
{
    // Column names and types must agree with the QFETCH calls in the partner slot and with the
    // values streamed into each row. QTest checks this at run time, not the compiler.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("number");
    QTest::newRow("digits") << u"0001"_s << true;
    QTest::newRow("full-width digits") << u"１２"_s << true;
    QTest::newRow("Chinese numerals") << u"一百二十"_s << true;
    QTest::newRow("financial numerals") << u"壹拾"_s << true;
    QTest::newRow("spaces around") << u" 12 "_s << true;
    QTest::newRow("chapter form") << u"第1章"_s << false;
    QTest::newRow("number and title") << u"001 出发"_s << false;
    // 统一 ends in the numeral 一, so finding a numeral is not enough: the whole name has to be one.
    QTest::newRow("word holding a numeral") << u"统一"_s << false;
    // A check that merely looked for a character that is no numeral would let the empty name
    // through.
    QTest::newRow("empty") << QString() << false;
}

void TestBookRules::isOnlyNumber()
{
    QFETCH(QString, name);
    QFETCH(bool, number);
    QCOMPARE(::isOnlyNumber(name), number);
}

void TestBookRules::readsLikeHeading_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("heading");
    QTest::newRow("第 numeral 章") << u"第十二章 风雨"_s << true;
    QTest::newRow("第 digits 回") << u"第3回"_s << true;
    QTest::newRow("第 numeral 卷") << u"第一卷 初入江湖"_s << true;
    QTest::newRow("卷 numeral") << u"卷二 归途"_s << true;
    QTest::newRow("named part") << u"楔子"_s << true;
    QTest::newRow("named part with title") << u"后记 写在最后"_s << true;
    QTest::newRow("number then title") << u"001 出发"_s << true;
    QTest::newRow("number with 、") << u"12、归来"_s << true;
    QTest::newRow("number alone") << u"7"_s << true;
    QTest::newRow("Chapter") << u"Chapter 3: The Road"_s << true;
    // 第二 could open a heading, but 天 is no part word as 章, 回 and 卷 are.
    QTest::newRow("sentence") << u"第二天早上，他出门了。"_s << false;
    QTest::newRow("第 without a part") << u"第一次见面的时候"_s << false;
    // The start alone would pass; the full stop at the end overrules it.
    QTest::newRow("ends as a sentence") << u"第一章 他走了。"_s << false;
    QTest::newRow("plain text") << u"天色已晚"_s << false;
    // Digits count when a separator or the end of the line follows, as in the rows 001 出发, 12、归来
    // and 7. Here 年 follows directly.
    QTest::newRow("number inside a word") << u"1984年的冬天"_s << false;
    QTest::newRow("word starting like a part") << u"序列号"_s << false;
    // 4 + 60 = 64 characters. The start is that of a heading, so the length alone decides.
    QTest::newRow("too long") << (u"第一章 "_s + QString(60, u'长')) << false;
    QTest::newRow("empty") << QString() << false;
}

void TestBookRules::readsLikeHeading()
{
    QFETCH(QString, line);
    QFETCH(bool, heading);
    QCOMPARE(::readsLikeHeading(line), heading);
}

void TestBookRules::sameTitle_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("equal") << u"第一章 风雨"_s << u"第一章 风雨"_s << true;
    QTest::newRow("spaces") << u"第一章 风雨"_s << u"第一章　　风雨 "_s << true;
    QTest::newRow("punctuation") << u"第一章：风雨"_s << u"第一章 风雨"_s << true;
    QTest::newRow("full-width letters") << u"Ｃｈａｐｔｅｒ １"_s << u"chapter 1"_s << true;
    QTest::newRow("brackets") << u"【第一章】风雨"_s << u"第一章风雨"_s << true;
    QTest::newRow("other words") << u"第一章 风雨"_s << u"第一章 雷电"_s << false;
    // Numbers are compared as written, not by value: 1 and 一 stay different.
    QTest::newRow("numbers written otherwise") << u"第1章 风雨"_s << u"第一章 风雨"_s << false;
    QTest::newRow("a longer line") << u"风雨"_s << u"风雨交加的夜晚"_s << false;
    // Nothing is left of either side once punctuation is ignored, and two titles with nothing left
    // must not count as the same.
    QTest::newRow("punctuation only") << u"……"_s << u"。"_s << false;
}

void TestBookRules::sameTitle()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    // Asked in both orders, since a rule that only looked for one title inside the other could
    // pass one way and fail the other.
    QCOMPARE(::sameTitle(a, b), same);
    QCOMPARE(::sameTitle(b, a), same);
}

void TestBookRules::chapterStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("firstLineIsTitle");
    QTest::newRow("name, text below") << u"第1章 出发"_s << u"天刚亮。"_s << u"第1章 出发"_s << false;
    // The line differs from the name by an ideographic space. It still counts as the title, and
    // the title keeps the spelling of the name.
    QTest::newRow("name repeated in the text") << u"第1章 出发"_s << u"第1章　出发"_s << u"第1章 出发"_s << true;
    QTest::newRow("number, heading line") << u"0001"_s << u"第一章 风雨"_s << u"第一章 风雨"_s << true;
    // A name that is only a number gives way to a heading line, which is taken without the spaces
    // around it.
    QTest::newRow("number, heading with spaces") << u"12"_s << u"  第十二回  "_s << u"第十二回"_s << true;
    QTest::newRow("number, text line") << u"0002"_s << u"天色已晚，他还没回来。"_s << u"0002"_s << false;
    QTest::newRow("number, no text") << u"0003"_s << QString() << u"0003"_s << false;
    // 序 is a name in its own right, so the heading below does not replace it and stays part of the
    // text.
    QTest::newRow("name, heading line of another") << u"序"_s << u"第一章 风雨"_s << u"序"_s << false;
}

void TestBookRules::chapterStart()
{
    QFETCH(QString, name);
    QFETCH(QString, firstLine);
    QFETCH(QString, title);
    QFETCH(bool, firstLineIsTitle);
    const ChapterStart start = ::chapterStart(name, firstLine);
    QCOMPARE(start.title, title);
    QCOMPARE(start.firstLineIsTitle, firstLineIsTitle);
}

void TestBookRules::bookLayout_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("volumes");
    // One entry for each path, in the same order: an index into the volume names, or -1 for a file
    // outside any volume.
    QTest::addColumn<QList<int>>("volumeOf");
    QTest::newRow("one folder") << QStringList { u"/书/1.txt"_s, u"/书/2.txt"_s } << QStringList()
                                << QList<int> { -1, -1 };
    QTest::newRow("two volumes with a preface and an afterword") << QStringList {
        u"/书/序章.txt"_s, u"/书/卷一/1.txt"_s, u"/书/卷一/2.txt"_s, u"/书/卷二/1.txt"_s, u"/书/后记.txt"_s
    } << QStringList { u"卷一"_s, u"卷二"_s } << QList<int> { -1, 0, 0, 1, -1 };
    QTest::newRow("one subfolder is no volume")
        << QStringList { u"/书/序章.txt"_s, u"/书/正文/1.txt"_s } << QStringList() << QList<int> { -1, -1 };
    // Volumes follow the order of the files, not the set of folders. Joining the two runs of 上
    // would move its second file ahead of 下.
    QTest::newRow("a folder twice is two runs")
        << QStringList { u"/书/上/1.txt"_s, u"/书/下/1.txt"_s, u"/书/上/2.txt"_s }
        << QStringList { u"上"_s, u"下"_s, u"上"_s } << QList<int> { 0, 1, 2 };
    QTest::newRow("folders of the same name") << QStringList { u"/书/一部/卷一/1.txt"_s, u"/书/二部/卷一/1.txt"_s }
                                              << QStringList { u"卷一"_s, u"卷一"_s } << QList<int> { 0, 1 };
    // As plain strings both paths start with /书/卷1, which would wrongly pass for their common
    // folder. Only whole folder names may be compared, which leaves /书.
    QTest::newRow("names sharing a start") << QStringList { u"/书/卷1/1.txt"_s, u"/书/卷10/1.txt"_s }
                                           << QStringList { u"卷1"_s, u"卷10"_s } << QList<int> { 0, 1 };
    QTest::newRow("drive letters") << QStringList { u"C:/书/卷一/1.txt"_s, u"C:/书/卷二/1.txt"_s }
                                   << QStringList { u"卷一"_s, u"卷二"_s } << QList<int> { 0, 1 };
    QTest::newRow("relative names") << QStringList { u"a.txt"_s, u"b.txt"_s } << QStringList() << QList<int> { -1, -1 };
}

void TestBookRules::bookLayout()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, volumes);
    QFETCH(QList<int>, volumeOf);
    const BookLayout layout = ::bookLayout(paths);
    QCOMPARE(layout.volumeNames, volumes);
    QCOMPARE(layout.volumeOf, volumeOf);
}

void TestBookRules::language_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("language");
    QTest::newRow("Simplified") << u"他们说这个时候还没有来，我们就走吧。"_s << u"zh-CN"_s;
    QTest::newRow("Traditional") << u"他們說這個時候還沒有來，我們就走吧。"_s << u"zh-TW"_s;
    QTest::newRow("Taiwan's forms") << u"為了大眾"_s << u"zh-TW"_s;
    // The single quoted 们 is outvoted by the Traditional characters around it, so one character of
    // the other script does not settle the language.
    QTest::newRow("mostly Traditional with a quote") << u"這個說法來自「们」字的簡體。他們說過。"_s << u"zh-TW"_s;
    // With nothing to count for either side the answer is zh-CN, as it is for Latin text in the
    // next row.
    QTest::newRow("no telling characters") << u"我的天"_s << u"zh-CN"_s;
    QTest::newRow("Latin") << u"The quick brown fox"_s << u"zh-CN"_s;
}

void TestBookRules::language()
{
    QFETCH(QString, text);
    QFETCH(QString, language);
    ScriptTally tally;
    tally.add(text);
    QCOMPARE(tally.language(), language);
}

void TestBookRules::xmlCleaned_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<qint64>("dropped");
    // The code of the first character that XML does not allow, or -1 when there is none.
    QTest::addColumn<qint64>("first");
    QTest::newRow("clean") << u"第一章\t<风雨> & \u00e9"_s << u"第一章\t<风雨> & \u00e9"_s << 0LL << -1LL;
    // The _s literal knows its own length, so the closing NUL is part of the text and is the third
    // character dropped.
    QTest::newRow("C0 controls") << u"a\u0001b\u001fc\u0000"_s << u"abc"_s << 3LL << 1LL;
    QTest::newRow("noncharacters") << u"a\uFFFEb\uFFFF"_s << u"ab"_s << 2LL << 0xFFFELL;
    // The b between the two halves keeps them from forming a valid pair.
    QTest::newRow("lone surrogates") << (u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00)) << u"ab"_s << 2LL << 0xD800LL;
    QTest::newRow("pair kept") << u"𠀀\U0001F600"_s << u"𠀀\U0001F600"_s << 0LL << -1LL;
    QTest::newRow("line breaks kept") << u"a\r\nb"_s << u"a\r\nb"_s << 0LL << -1LL;
    // In UTF-8 these are EF BF BD, EF BF AF and EE BE BF, close to the EF BF BE and EF BF BF of
    // the noncharacters. A byte scan that checks too few bytes would drop them.
    QTest::newRow("near the noncharacters") << u"\uFFFD\uFFEF\uEFBF"_s << u"\uFFFD\uFFEF\uEFBF"_s << 0LL << -1LL;
}

void TestBookRules::xmlCleaned()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QFETCH(qint64, dropped);
    QFETCH(qint64, first);
    qint64 count = 0;
    QCOMPARE(::xmlCleaned(text, &count), cleaned);
    QCOMPARE(count, dropped);
    QCOMPARE(firstNonXmlCharacter(text), first);
    // The book's text comes as UTF-8, where no surrogate stands alone.
    if (QTest::currentDataTag() == QByteArray("lone surrogates"))
        return;
    const QByteArray utf8 = text.toUtf8();
    QByteArray scratch;
    // Set back so that the UTF-8 form is judged by its own count, not by what the QString form
    // left there.
    count = 0;
    QCOMPARE(xmlCleanedUtf8(utf8, scratch, &count).toByteArray(), cleaned.toUtf8());
    QCOMPARE(count, dropped);
}

void TestBookRules::appendXmlEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << u"第一章 风雨"_s << u"第一章 风雨"_s;
    QTest::newRow("markup") << u"<p>a & b</p>"_s << u"&lt;p&gt;a &amp; b&lt;/p&gt;"_s;
    QTest::newRow("at both ends") << u"&中<"_s << u"&amp;中&lt;"_s;
    // XML forbids ]]> in character data, so > is escaped as well as < and &.
    QTest::newRow("CDATA end") << u"]]>"_s << u"]]&gt;"_s;
    // Quotes stay, so the result suits text between tags, not a quoted attribute value.
    QTest::newRow("quotes as they are") << u"\"'“”"_s << u"\"'“”"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestBookRules::appendXmlEscaped()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    // Text already in the buffer must survive: the function appends, it does not replace.
    QByteArray out = "before";
    ::appendXmlEscaped(text.toUtf8(), out);
    QCOMPARE(QString::fromUtf8(out), u"before"_s + escaped);
}

void TestBookRules::withoutLeadingSpaces_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("paragraph");
    QTest::newRow("ideographic spaces") << u"\u3000\u3000他说。"_s << u"他说。"_s;
    QTest::newRow("ASCII spaces and tabs") << u" \t 他说。 "_s << u"他说。 "_s;
    QTest::newRow("inner spaces kept") << u"他 说"_s << u"他 说"_s;
    QTest::newRow("no-break space kept") << u"\u00a0他说"_s << u"\u00a0他说"_s;
    QTest::newRow("blank") << u" \u3000\t"_s << QString();
}

void TestBookRules::withoutLeadingSpaces()
{
    QFETCH(QString, line);
    QFETCH(QString, paragraph);
    QCOMPARE(::withoutLeadingSpaces(QStringView(line)).toString(), paragraph);
    // The temporary from toUtf8() lives to the end of this statement, so the result has to be
    // copied with toByteArray() here and not kept as a view.
    QCOMPARE(::withoutLeadingSpaces(QByteArrayView(line.toUtf8())).toByteArray(), paragraph.toUtf8());
}

namespace {

// The start of a JPEG as cameras write it, up to its frame header (Qt for
// Windows is built without a JPEG writer): JFIF, a table, the frame.
QByteArray jpegHeader(int width, int height, quint8 frame = 0xC0, bool fillBytes = false)
{
    // Lengths are given throughout because these literals hold NUL bytes, at which QByteArray
    // would otherwise stop.
    QByteArray b("\xFF\xD8", 2);
    b += QByteArray("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    // The segment length 0x43 is 67: two length bytes, one byte before the table, and its 64
    // entries.
    b += QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, '\x10');
    // Any number of FF bytes may stand before a marker code, so a reader has to skip the extra
    // two.
    if (fillBytes)
        b += QByteArray("\xFF\xFF\xFF", 3);
    else
        b += '\xFF';
    b += char(frame);
    b += QByteArray("\x00\x11\x08", 3);
    // Height comes before width, high byte first: 300 is 01 2C. Wrapping every second byte in a
    // QByteArray keeps + a concatenation; two bare chars would be added as numbers.
    b += char(height >> 8) + QByteArray(1, char(height & 0xFF)) + char(width >> 8) + QByteArray(1, char(width & 0xFF));
    b += QByteArray("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    b += QByteArray("\xFF\xD9", 2);
    return b;
}

} // namespace

void TestBookRules::inspectCover_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QByteArray>("mediaType");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    using P = CoverImage::Problem;
    QTest::newRow("JPEG") << jpegHeader(300, 400) << int(P::None) << "image/jpeg"_ba << 300 << 400;
    QTest::newRow("progressive JPEG, fill bytes")
        << jpegHeader(4096, 4096, 0xC2, true) << int(P::None) << "image/jpeg"_ba << 4096 << 4096;
    QTest::newRow("PNG") << imageBytes(4096, 10, "PNG") << int(P::None) << "image/png"_ba << 4096 << 10;
    // GIF stores its size low byte first: 40 01 is 0x0140 = 320 and F0 00 is 240.
    QTest::newRow("GIF header") << QByteArray("GIF89a\x40\x01\xf0\x00\x00\x00\x00", 13) << int(P::None)
                                << "image/gif"_ba << 320 << 240;
    // The limit is on each side, not the area: 4097 x 10 is refused, while 4096 x 4096 passes
    // above. Type and size are still reported.
    QTest::newRow("too wide") << imageBytes(4097, 10, "PNG") << int(P::TooManyPixels) << "image/png"_ba << 4097 << 10;
    QTest::newRow("too tall") << jpegHeader(10, 5000) << int(P::TooManyPixels) << "image/jpeg"_ba << 10 << 5000;
    // A real PNG with zeros behind it: the header stays readable, so type and size are expected
    // even though the file is too large.
    QByteArray big = imageBytes(20, 20, "PNG");
    big.append(QByteArray(MaxCoverBytes, '\0'));
    QTest::newRow("over 10 MiB") << big << int(P::TooLarge) << "image/png"_ba << 20 << 20;
    QTest::newRow("text") << "第一章 风雨\n"_ba << int(P::NotImage) << QByteArray() << 0 << 0;
    QTest::newRow("BMP") << imageBytes(20, 20, "BMP") << int(P::NotImage) << QByteArray() << 0 << 0;
    // The first 20 bytes are the start and the JFIF segment, so 60 ends inside the table and the
    // frame with the size is not reached.
    QTest::newRow("JPEG cut before its frame")
        << jpegHeader(30, 30).left(60) << int(P::NotImage) << QByteArray() << 0 << 0;
    // The table claims 65535 bytes where the data ends. Following that length without a bounds
    // check would read outside the buffer.
    QTest::newRow("JPEG table's length running past the end")
        << jpegHeader(30, 30).left(20) + QByteArray("\xFF\xDB\xFF\xFF", 4) << int(P::NotImage) << QByteArray() << 0
        << 0;
    QTest::newRow("empty") << QByteArray() << int(P::NotImage) << QByteArray() << 0 << 0;
}

void TestBookRules::inspectCover()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, problem);
    QFETCH(QByteArray, mediaType);
    QFETCH(int, width);
    QFETCH(int, height);
    const CoverImage image = ::inspectCover(bytes);
    QCOMPARE(int(image.problem), problem);
    QCOMPARE(QByteArray(image.mediaType), mediaType);
    QCOMPARE(image.width, width);
    QCOMPARE(image.height, height);
}

// No window system is needed. The class is declared in a .cpp file, so the moc output has to be
// included below it.
QTEST_GUILESS_MAIN(TestBookRules)
#include "tst_bookrules.moc"
