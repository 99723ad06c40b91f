/*
 * Feeds short scripted books to EpubWriter and checks the zip that reaches its output function,
 * down to single header bytes for the first entry. write() turns a script into writer calls, in
 * the order cover, volumes and chapters, finish(), and collects the bytes. readBook() then unpacks
 * them, and opfText(), spineHrefs(), pageFacts() and the two outline readers pull out what the
 * tests compare. The last two tests bypass write(), because they need an output that refuses data
 * or a writer destroyed before finish().
 */
#include "EpubWriter.h"

#include "EpubFixtures.h"
#include "ImageFixtures.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Fixed values, so a test can call metadata() again to get what it should find in the book. An
// empty language leaves the writer to determine it from the text, as language_onEveryPage() does.
EpubMetadata metadata(const QString &language = u"zh-CN"_s)
{
    EpubMetadata m;
    m.title = u"雨夜归人"_s;
    m.author = u"江南"_s;
    m.language = language;
    m.identifier = u"urn:uuid:12345678-1234-4234-8234-123456789abc"_s;
    // Given in UTC, so the expected "2026-12-19T10:30:00Z" does not depend on the time zone of the
    // machine.
    m.modified = QDateTime(QDate(2026, 12, 19), QTime(10, 30), Qt::UTC);
    return m;
}

// A book described in a few words: "[卷一]" begins a volume, "[/]" ends it,
// "name=text" is a chapter. Text is fed in pieces of `piece` bytes (0: whole).
struct Written
{
    QByteArray zip;
    // Characters the writer left out because XML cannot hold them.
    qint64 dropped = 0;
    // True when finish() succeeded and ok() still held after it.
    bool ok = false;
    QString language;
};

// A chapter step needs an "=", and its name must not begin with "[", or it would be taken for a
// volume.
Written write(
    const QStringList &script, const EpubMetadata &m = metadata(), int piece = 0, const QByteArray &cover = {})
{
    Written out;
    // The lambda refers to out, which is declared before the writer and so is still there when the
    // writer is destroyed.
    EpubWriter w(m, [&](const char *data, qint64 size) {
        out.zip.append(data, size);
        return true;
    });
    // Given before the first volume or chapter, since the cover's page is expected to lead the
    // spine.
    if (!cover.isEmpty())
        w.setCover(cover, "image/png", "png");
    for (const QString &step : script) {
        // Must be tested before the plain "[" case: "[/]" also starts with "[" and would open a
        // volume named "/".
        if (step == u"[/]") {
            w.endVolume();
        } else if (step.startsWith(u'[')) {
            // Strips both brackets: "[卷一]" has 4 characters, so mid(1, 2) leaves "卷一".
            w.beginVolume(step.mid(1, step.size() - 2));
        } else {
            // The first "=" divides the step, so later ones stay in the text.
            const qsizetype eq = step.indexOf(u'=');
            w.beginChapter(step.left(eq));
            // Encoded before it is cut, so that piece counts bytes and a cut can fall inside a
            // character.
            const QByteArray text = step.mid(eq + 1).toUtf8();
            const qsizetype n = piece > 0 ? piece : std::max<qsizetype>(1, text.size());
            // With 10 bytes and pieces of 3 the calls carry 3, 3, 3 and 1 bytes. Empty text makes
            // no addText() call at all.
            for (qsizetype at = 0; at < text.size(); at += n)
                w.addText(QByteArrayView(text).sliced(at, std::min(n, text.size() - at)));
            w.endChapter();
        }
    }
    // finish() is called even if the script left a volume open; the writer has to close it.
    out.ok = w.finish() && w.ok();
    out.dropped = w.droppedCharacters();
    out.language = w.language();
    return out;
}

// Returns the first group of the first match in the package document, so the pattern needs a
// group. No match, or no content.opf, gives an empty string.
QString opfText(const BookFiles &book, const QString &pattern)
{
    const QRegularExpressionMatch m
        = QRegularExpression(pattern).match(QString::fromUtf8(book.files.value(u"OEBPS/content.opf"_s)));
    return m.hasMatch() ? m.captured(1) : QString();
}

// Lists the pages in reading order by looking up each spine idref in the manifest. The paths are
// relative to OEBPS, for example "text/c0001.xhtml".
QStringList spineHrefs(const BookFiles &book)
{
    const QString opf = QString::fromUtf8(book.files.value(u"OEBPS/content.opf"_s));
    QHash<QString, QString> hrefOf;
    // Relies on id and href being the first two attributes, in that order. The space after "<item"
    // keeps itemref elements out.
    static const QRegularExpression item(u"<item id=\"([^\"]+)\" href=\"([^\"]+)\""_s);
    for (const QRegularExpressionMatch &m : item.globalMatch(opf))
        hrefOf.insert(m.captured(1), m.captured(2));
    QStringList hrefs;
    static const QRegularExpression ref(u"<itemref idref=\"([^\"]+)\""_s);
    // An idref without a manifest item becomes a text that no expected list contains, so a broken
    // reference fails the comparison instead of vanishing.
    for (const QRegularExpressionMatch &m : ref.globalMatch(opf))
        hrefs.append(hrefOf.value(m.captured(1), u"<not in the manifest>"_s));
    return hrefs;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a test with a _data slot once per row
// of it. The tests share no state: each builds its own books.
class TestEpubWriter : public QObject
{
    Q_OBJECT

private slots:
    void mimetype_firstStoredWithoutExtraField();
    void package_saysWhatTheBookIs();
    void contents_nestedInNavAndNcx_data();
    void contents_nestedInNavAndNcx();
    void chapter_paragraphsAndTitle_data();
    void chapter_paragraphsAndTitle();
    void chapter_sameForAnyPieces_data();
    void chapter_sameForAnyPieces();
    void longChapter_cutAtParagraphEnds();
    void hugeLine_keptWhole();
    void language_onEveryPage_data();
    void language_onEveryPage();
    void cover_firstWithItsPage();
    void failingSink_nothingMoreWritten();
    void abandoned_nothingMoreWritten();
};

// Reads the raw bytes, as a program recognising an EPUB would: the type has to be found at a fixed
// place without unpacking anything.
void TestEpubWriter::mimetype_firstStoredWithoutExtraField()
{
    const Written w = write({ u"一=text"_s });
    QVERIFY(w.ok);
    // The local header: signature, method (8), name length (26), extra length (28).
    const QByteArray &z = w.zip;
    QCOMPARE(z.left(4), "PK\x03\x04"_ba);
    // Zip numbers are little-endian, low byte first. The casts keep a byte above 127 from turning
    // negative, and method 0 means stored.
    QCOMPARE(quint8(z[8]) | quint8(z[9]) << 8, 0);
    // 8 is the length of "mimetype".
    QCOMPARE(quint8(z[26]) | quint8(z[27]) << 8, 8);
    QCOMPARE(quint8(z[28]) | quint8(z[29]) << 8, 0);
    // The fixed header takes 30 bytes. With no extra field, the 8 bytes of the name are followed
    // directly by the 20 bytes of content, 28 in all.
    QCOMPARE(z.mid(30, 28), "mimetypeapplication/epub+zip"_ba);
    const BookFiles book = readBook(z);
    QVERIFY(book.ok);
    QCOMPARE(book.names.first(), u"mimetype"_s);
    QCOMPARE(book.methods.value(u"mimetype"_s), 0);
}

// Compares the package document with metadata(), then checks that the container points to it and
// that the NCX carries the same identifier.
void TestEpubWriter::package_saysWhatTheBookIs()
{
    const BookFiles book = readBook(write({ u"一=text"_s }).zip);
    QVERIFY(book.ok);
    QVERIFY(book.files.value(u"META-INF/container.xml"_s).contains("full-path=\"OEBPS/content.opf\""));
    QCOMPARE(opfText(book, u"<dc:identifier id=\"book-id\">([^<]*)<"_s), metadata().identifier);
    QCOMPARE(opfText(book, u"<dc:title>([^<]*)<"_s), u"雨夜归人"_s);
    QCOMPARE(opfText(book, u"<dc:creator>([^<]*)<"_s), u"江南"_s);
    QCOMPARE(opfText(book, u"<dc:language>([^<]*)<"_s), u"zh-CN"_s);
    QCOMPARE(opfText(book, u"<meta property=\"dcterms:modified\">([^<]*)<"_s), u"2026-12-19T10:30:00Z"_s);
    QCOMPARE(opfText(book, u"<package [^>]*version=\"([^\"]*)\""_s), u"3.0"_s);
    QVERIFY(book.files.value(u"OEBPS/toc.ncx"_s).contains(metadata().identifier.toUtf8()));
    const QByteArray css = book.files.value(u"OEBPS/style.css"_s);
    QVERIFY(css.contains("text-indent: 2em"));
    // Fonts, colours and page or paragraph margins are left to the reader's own settings. The
    // search is for substrings, so "font" also catches font-size and font-family.
    for (const char *forced : { "font", "color", "p { margin", "body {" })
        QVERIFY2(!css.contains(forced), forced);
    // Whatever comes without an author has none, rather than an empty one.
    EpubMetadata anonymous = metadata();
    // The whole creator element has to be gone, not just its content.
    anonymous.author.clear();
    QVERIFY(!readBook(write({ u"一=text"_s }, anonymous).zip).files.value(u"OEBPS/content.opf"_s).contains("creator"));
}

// In an outline an entry is "title>page", entries are divided by ";" and a volume's chapters stand
// in brackets after its page.
void TestEpubWriter::contents_nestedInNavAndNcx_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("outline");
    QTest::newRow("chapters only") << QStringList { u"第1章=a"_s, u"第2章=b"_s }
                                   << u"第1章>text/c0001.xhtml;第2章>text/c0002.xhtml"_s;
    // Chapters are numbered through the whole book and volumes separately: the chapter after 卷一 is
    // c0002, not c0001, and 后记 ends up as c0005. The name 0001 gives way to the heading in its
    // text.
    QTest::newRow("volumes between top-level chapters")
        << QStringList { u"序章=a"_s, u"[卷一]"_s, u"0001=第一章 风雨\nb"_s, u"0002=c"_s, u"[/]"_s, u"[卷二]"_s,
               u"0003=d"_s, u"[/]"_s, u"后记=e"_s }
        << u"序章>text/c0001.xhtml;卷一>text/v001.xhtml[第一章 风雨>text/c0002.xhtml;0002>text/c0003.xhtml];"
           u"卷二>text/v002.xhtml[0003>text/c0004.xhtml];后记>text/c0005.xhtml"_s;
    // No "[/]" here: finish() has to close the volume, with its chapter still nested in it.
    QTest::newRow("a volume left open") << QStringList { u"[上]"_s, u"1=a"_s }
                                        << u"上>text/v001.xhtml[1>text/c0001.xhtml]"_s;
    // The name must come back exactly as given, so "&amp;" is not taken for an entity. U+0001 has
    // no place in XML and is dropped.
    QTest::newRow("names with markup") << QStringList { u"<b>&amp;=a"_s, u"卷\u0001=b"_s }
                                       << u"<b>&amp;>text/c0001.xhtml;卷>text/c0002.xhtml"_s;
}

void TestEpubWriter::contents_nestedInNavAndNcx()
{
    QFETCH(QStringList, script);
    QFETCH(QString, outline);
    const BookFiles book = readBook(write(script).zip);
    QVERIFY(book.ok);
    QCOMPARE(navOutline(book.files.value(u"OEBPS/nav.xhtml"_s)), outline);
    QCOMPARE(ncxOutline(book.files.value(u"OEBPS/toc.ncx"_s)), outline);
    // Every entry's page exists, and the spine reads every page in that order.
    const QStringList spine = spineHrefs(book);
    // A page starts right after a ">". The one inside "<b>" is followed by "&amp;", so it does not
    // match.
    static const QRegularExpression target(u">(text/[^;\\[\\]]+)"_s);
    QStringList targets;
    for (const QRegularExpressionMatch &m : target.globalMatch(outline))
        targets.append(m.captured(1));
    QStringList pages;
    for (const QString &name : book.names) {
        // Cutting the 6 characters of "OEBPS/" leaves the path as the manifest writes it.
        if (name.startsWith(u"OEBPS/text/"_s))
            pages.append(name.mid(6));
    }
    // Spine, order in the zip and outline must agree. This holds because these chapters fit on one
    // page each; further pages of a long chapter are in the spine but not in the outline.
    QCOMPARE(spine, pages);
    QCOMPARE(targets, pages);
}

// The name goes to beginChapter() and the text to addText(); title, paragraphs and dropped are
// what should come out.
void TestEpubWriter::chapter_paragraphsAndTitle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<qint64>("dropped");
    QTest::newRow("lines are paragraphs") << u"第1章"_s << u"一\n二\r\n三\r四"_s << u"第1章"_s
                                          << QStringList { u"一"_s, u"二"_s, u"三"_s, u"四"_s } << 0LL;
    // Leading spaces go, ideographic ones included, but trailing ones stay: "  二  " becomes "二  ".
    QTest::newRow("blank lines and leading spaces dropped") << u"第1章"_s << u"\n\n\u3000\u3000一\n \t \n  二  \n"_s
                                                            << u"第1章"_s << QStringList { u"一"_s, u"二  "_s } << 0LL;
    // The comparison skips blank lines and leading spaces, and takes the ideographic space in the
    // line as equal to the plain one in the name.
    QTest::newRow("first line repeating the name")
        << u"第1章 出发"_s << u"\n  第1章　出发\n天亮了。"_s << u"第1章 出发"_s << QStringList { u"天亮了。"_s } << 0LL;
    QTest::newRow("second line repeating the name kept")
        << u"第1章"_s << u"一\n第1章"_s << u"第1章"_s << QStringList { u"一"_s, u"第1章"_s } << 0LL;
    // A name of digits says little, so the chapter heading found in the first line replaces it and
    // is not repeated as a paragraph.
    QTest::newRow("numbered name takes the heading line")
        << u"0007"_s << u"第七章 归途\n他回来了。"_s << u"第七章 归途"_s << QStringList { u"他回来了。"_s } << 0LL;
    // An ordinary sentence is no heading: the number stays as title and the sentence stays in the
    // text.
    QTest::newRow("numbered name, no heading")
        << u"0008"_s << u"他回来了。"_s << u"0008"_s << QStringList { u"他回来了。"_s } << 0LL;
    QTest::newRow("markup is text") << u"a"_s << u"<p>x & y</p> ]]>"_s << u"a"_s
                                    << QStringList { u"<p>x & y</p> ]]>"_s } << 0LL;
    // Four characters are dropped: U+0001, U+0008, U+FFFE and U+001F. The second line held nothing
    // else, so it makes no paragraph.
    QTest::newRow("characters XML cannot hold")
        << u"a"_s << u"x\u0001y\u0008\uFFFE\n\u001f"_s << u"a"_s << QStringList { u"xy"_s } << 4LL;
    // A chapter without text still gets its page, with the heading alone.
    QTest::newRow("empty") << u"空"_s << QString() << u"空"_s << QStringList() << 0LL;
}

void TestEpubWriter::chapter_paragraphsAndTitle()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QStringList, paragraphs);
    QFETCH(qint64, dropped);
    const Written w = write({ name + u'=' + text });
    QVERIFY(w.ok);
    QCOMPARE(w.dropped, dropped);
    const PageFacts page = pageFacts(readBook(w.zip).files.value(u"OEBPS/text/c0001.xhtml"_s));
    QVERIFY(page.wellFormed);
    QCOMPARE(page.title, title);
    QCOMPARE(page.heading, title);
    QCOMPARE(page.paragraphs, paragraphs);
}

// Common Chinese characters take 3 bytes in UTF-8 and 𠀀 takes 4, so these sizes cut them at
// different places; 1 delivers every byte alone.
void TestEpubWriter::chapter_sameForAnyPieces_data()
{
    QTest::addColumn<int>("piece");
    for (const int n : { 1, 2, 3, 7 })
        QTest::addRow("%d bytes", n) << n;
}

// Pieces cut line breaks (CR LF) and characters (UTF-8) in two.
void TestEpubWriter::chapter_sameForAnyPieces()
{
    QFETCH(int, piece);
    // Combines a heading line that replaces the number, CR LF, a lone CR, a blank line and a
    // 4-byte character.
    const QStringList script = { u"0001=\u3000第一章 风雨\r\n\r\n他说：“走！”\r\n 𠀀字\r最后"_s, u"b=x\ny"_s };
    const BookFiles whole = readBook(write(script).zip);
    const BookFiles pieces = readBook(write(script, metadata(), piece).zip);
    QVERIFY(whole.ok && pieces.ok);
    QCOMPARE(pieces.names, whole.names);
    // Compares the unpacked files, so the compressed bytes themselves may differ.
    QCOMPARE(pieces.files, whole.files);
    QCOMPARE(pageFacts(whole.files.value(u"OEBPS/text/c0001.xhtml"_s)).paragraphs,
        (QStringList { u"他说：“走！”"_s, u"𠀀字"_s, u"最后"_s }));
}

// A chapter too long for one page continues in files numbered -2, -3 and so on. They share its
// title, and the next chapter is still c0002.
void TestEpubWriter::longChapter_cutAtParagraphEnds()
{
    QString text;
    QStringList lines;
    for (int i = 0; text.size() < 300'000; ++i) { // about 900 KB of UTF-8
        lines.append(u"第%1段：夜雨敲窗，灯下读书。"_s.arg(i));
        text += lines.last() + u'\n';
    }
    const BookFiles book = readBook(write({ u"0001=第一章 长夜\n"_s + text, u"2=x"_s }).zip);
    QVERIFY(book.ok);
    const QStringList pages = { u"text/c0001.xhtml"_s, u"text/c0001-2.xhtml"_s, u"text/c0001-3.xhtml"_s,
        u"text/c0001-4.xhtml"_s, u"text/c0002.xhtml"_s };
    QCOMPARE(spineHrefs(book), pages);
    // The contents name a split chapter once, at its first page.
    QCOMPARE(navOutline(book.files.value(u"OEBPS/nav.xhtml"_s)), u"第一章 长夜>text/c0001.xhtml;2>text/c0002.xhtml"_s);
    QStringList read;
    for (int i = 0; i < 4; ++i) {
        const QByteArray xhtml = book.files.value(u"OEBPS/"_s + pages[i]);
        const PageFacts page = pageFacts(xhtml);
        QVERIFY(page.wellFormed);
        QCOMPARE(page.title, u"第一章 长夜"_s);
        QCOMPARE(page.heading, i == 0 ? u"第一章 长夜"_s : QString());
        QCOMPARE(page.lang, u"zh-CN"_s);
        // Past the size by less than a paragraph.
        QVERIFY2(xhtml.size() < EpubWriter::PageSize + 200, QByteArray::number(xhtml.size()).constData());
        // Together with the upper limit this puts the cut at the first paragraph end at or past
        // PageSize; the last page holds the rest.
        if (i < 3)
            QVERIFY(xhtml.size() >= EpubWriter::PageSize);
        read += page.paragraphs;
    }
    // Joined together, the pages give back the lines: none lost, repeated or cut in two.
    QCOMPARE(read, lines);
}

// A file of one line is one paragraph, however long, written in pieces.
void TestEpubWriter::hugeLine_keptWhole()
{
    // One round of these characters is 4 UTF-16 units and 9 bytes, so the line has 50,000 rounds,
    // or 450,000 bytes. The first piece ends 4,997 bytes into it, which is 555 rounds and 2 bytes:
    // inside a 长.
    QString line;
    while (line.size() < 200'000)
        line += u"长𠀀é"_s;
    const Written w = write({ u"a=\u3000"_s + line + u"\n尾"_s }, metadata(), 5000);
    const BookFiles book = readBook(w.zip);
    QVERIFY(book.ok);
    QCOMPARE(pageFacts(book.files.value(u"OEBPS/text/c0001.xhtml"_s)).paragraphs, (QStringList { line }));
    // The next paragraph opens a second page, as the first was full long before its line ended.
    QCOMPARE(pageFacts(book.files.value(u"OEBPS/text/c0001-2.xhtml"_s)).paragraphs, QStringList { u"尾"_s });
}

void TestEpubWriter::language_onEveryPage_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("tocWord");
    // A given language wins, although the text is Simplified.
    QTest::newRow("given") << u"zh-TW"_s << u"他们说这个"_s << u"zh-TW"_s << u"目錄"_s;
    QTest::newRow("Simplified text") << QString() << u"他们说这个时候还没有来。"_s << u"zh-CN"_s << u"目录"_s;
    QTest::newRow("Traditional text") << QString() << u"他們說這個時候還沒有來。"_s << u"zh-TW"_s << u"目錄"_s;
    // Decided after the first MiB when nothing tells: what follows is not waited for.
    QTest::newRow("told too late") << QString() << (QString(600'000, u'的') + u"他們說這個時候還沒有來。"_s)
                                   << u"zh-CN"_s << u"目录"_s;
}

// The cover and volume pages stand before the text that decides the language, yet they must carry
// it too.
void TestEpubWriter::language_onEveryPage()
{
    QFETCH(QString, given);
    QFETCH(QString, text);
    QFETCH(QString, language);
    QFETCH(QString, tocWord);
    const Written w
        = write({ u"[卷一]"_s, u"1="_s + text, u"2=的"_s }, metadata(given), 4096, imageBytes(60, 80, "PNG"));
    QCOMPARE(w.language, language);
    const BookFiles book = readBook(w.zip);
    QVERIFY(book.ok);
    QCOMPARE(opfText(book, u"<dc:language>([^<]*)<"_s), language);
    QStringList pages = spineHrefs(book);
    // The contents page is not in the spine, so it is added by hand.
    pages.append(u"nav.xhtml"_s);
    // The long row still makes one page of its first chapter, because its text is a single
    // paragraph.
    QCOMPARE(pages.size(), 5); // cover, volume, two chapters, nav
    for (const QString &href : std::as_const(pages)) {
        const PageFacts page = pageFacts(book.files.value(u"OEBPS/"_s + href));
        QCOMPARE(page.lang, language);
        QCOMPARE(page.xmlLang, language);
    }
    QCOMPARE(pageFacts(book.files.value(u"OEBPS/nav.xhtml"_s)).heading, tocWord);
}

void TestEpubWriter::cover_firstWithItsPage()
{
    const QByteArray cover = imageBytes(60, 80, "PNG");
    const BookFiles book = readBook(write({ u"1=a"_s }, metadata(), 0, cover).zip);
    QVERIFY(book.ok);
    // The image goes in byte for byte.
    QCOMPARE(book.files.value(u"OEBPS/images/cover.png"_s), cover);
    const QString opf = QString::fromUtf8(book.files.value(u"OEBPS/content.opf"_s));
    QVERIFY(opf.contains(
        u"<item id=\"cover-image\" href=\"images/cover.png\" media-type=\"image/png\" properties=\"cover-image\"/>"_s));
    // The EPUB 2 way of naming the cover, beside the EPUB 3 property checked above.
    QVERIFY(opf.contains(u"<meta name=\"cover\" content=\"cover-image\"/>"_s));
    QCOMPARE(spineHrefs(book), (QStringList { u"text/cover.xhtml"_s, u"text/c0001.xhtml"_s }));
    QVERIFY(book.files.value(u"OEBPS/text/cover.xhtml"_s).contains("<img src=\"../images/cover.png\""));
    // No cover: neither the image nor its page.
    const BookFiles plain = readBook(write({ u"1=a"_s }).zip);
    QVERIFY(!plain.files.value(u"OEBPS/content.opf"_s).contains("cover"));
}

// Lets the output fail at the first write, near the start and further into the book. The writer
// has to stay silent from then on, whatever its caller still does.
void TestEpubWriter::failingSink_nothingMoreWritten()
{
    QString text;
    for (int i = 0; i < 20'000; ++i)
        text += u"第%1段。\n"_s.arg(i);
    for (const qint64 limit : { 0LL, 30LL, 5000LL, 60'000LL }) {
        qint64 taken = 0;
        int callsAfterRefusal = 0;
        bool refused = false;
        EpubWriter w(metadata(), [&](const char *, qint64 size) {
            if (refused)
                ++callsAfterRefusal;
            // A write that does not fit is refused whole and taken stays as it was, so
            // bytesWritten() must not count it.
            if (taken + size > limit) {
                refused = true;
                return false;
            }
            taken += size;
            return true;
        });
        // Goes on after the refusal without looking at ok(), as a caller might. Each chapter has
        // about 289 KB of text before compression.
        for (int c = 0; c < 5; ++c) {
            w.beginChapter(QString::number(c));
            w.addText(text.toUtf8());
            w.endChapter();
        }
        QVERIFY2(!w.finish(), QByteArray::number(limit).constData());
        QVERIFY(!w.ok());
        // Makes sure the limit was really reached; otherwise the count of later calls would prove
        // nothing.
        QVERIFY(refused);
        QCOMPARE(callsAfterRefusal, 0);
        QCOMPARE(w.bytesWritten(), taken);
    }
}

// A merge that fails or is cancelled drops its writer before finish(): what
// the compressor still has must not reach the output after that.
void TestEpubWriter::abandoned_nothingMoreWritten()
{
    QByteArray text;
    for (int i = 0; i < 50'000; ++i)
        text += "第" + QByteArray::number(i) + "段：夜雨敲窗。\n";
    // Declared outside the block, so it can be read after the writer is gone.
    qint64 taken = 0;
    {
        EpubWriter w(metadata(), [&](const char *, qint64 size) {
            taken += size;
            return true;
        });
        // The chapter is left open and finish() is not called, so the block's end destroys a
        // writer in the middle of its work.
        w.beginChapter(u"1"_s);
        w.addText(text);
        QCOMPARE(w.bytesWritten(), taken);
        // Set back to zero so that whatever the destructor sends shows up as the full count.
        taken = 0;
    }
    QCOMPARE(taken, 0);
}

QTEST_GUILESS_MAIN(TestEpubWriter)
#include "tst_epubwriter.moc"
