/*
 * Runs mergeFiles with the EPUB format and reads the finished book back to check its outline,
 * pages and metadata. The tests write small text files into the directory that init renews, merge
 * them with options based on bookOptions, and take the result apart with readBook, navOutline and
 * chapterParagraphs. Chapters are found by ids such as c0001, counted through the whole book in
 * input order, while folders become volumes such as v001. The refused and cancelled cases start
 * with an old output file and compare the directory listing before and after, so that neither a
 * changed book nor a leftover goes unnoticed.
 */
#include "MergeEngine.h"

#include "EpubFixtures.h"
#include "ImageFixtures.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

MergeOptions bookOptions()
{
    MergeOptions options;
    options.format = OutputFormat::Epub;
    options.book.title = u"雨夜归人"_s;
    options.book.author = u"江南"_s;
    return options;
}

// The chapters of a page in order, every page of that chapter.
QStringList chapterParagraphs(const BookFiles &book, const QString &id)
{
    QStringList all;
    for (const QString &name : book.names) {
        // Matches c0001.xhtml and c0001-2.xhtml but not c00012.xhtml, since the id must be
        // followed by the extension or a hyphen. The order is that of book.names.
        if (name == u"OEBPS/text/"_s + id + u".xhtml"_s || name.startsWith(u"OEBPS/text/"_s + id + u'-'))
            all += pageFacts(book.files.value(name)).paragraphs;
    }
    return all;
}

} // namespace

class TestEpubOutput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void book_fromFoldersAndEncodings();
    void conversion_textTitlesAndLanguage_data();
    void conversion_textTitlesAndLanguage();
    void headings_nameTheChapters();
    void refused_nothingWritten_data();
    void refused_nothingWritten();
    void cancelled_oldOutputKept();
    void dropped_counted();
    void device_receivesTheBook();

private:
    QStringList novel();
    std::optional<QTemporaryDir> m_dir;
};

void TestEpubOutput::init()
{
    // Runs before each test and each data row. emplace destroys the previous QTemporaryDir, which
    // removes its files, and makes a new one, so no row meets another's output.
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

// 书/序章.txt, 书/卷一/0001.txt, 书/卷一/0002.txt, 书/卷二/第3章 归来.txt, 书/后记.txt
// in GBK, UTF-8 with a byte-order mark, UTF-16 and plain UTF-8.
QStringList TestEpubOutput::novel()
{
    const QDir book(m_dir->filePath(u"书"_s));
    book.mkpath(u"卷一"_s);
    book.mkpath(u"卷二"_s);
    // The list order is the merge order and so fixes the chapter numbers. The UTF-16 text brings
    // its byte-order mark as its own first character, U+FEFF.
    const QList<std::pair<QString, QByteArray>> files = {
        { u"序章.txt"_s, encodeText("GBK", u"序章\r\n\u3000\u3000那一夜，雨下得很大。\r\n"_s) },
        { u"卷一/0001.txt"_s, "\xEF\xBB\xBF" + utf8(u"第一章 风雨\n他们说这是真的。\n"_s) },
        { u"卷一/0002.txt"_s, encodeText("UTF-16LE", u"\uFEFF  天亮了。\r\n\r\n  他走了。"_s) },
        { u"卷二/第3章 归来.txt"_s, utf8(u"第3章 归来\n  <终> & “完”\n"_s) },
        { u"后记.txt"_s, utf8(u"完。"_s) },
    };
    QStringList paths;
    for (const auto &[name, bytes] : files) {
        paths.append(book.filePath(name));
        // No bytes means the text could not be encoded. The empty list tells the caller that the
        // input is incomplete.
        if (bytes.isEmpty() || !writeFile(paths.last(), bytes))
            return {};
    }
    return paths;
}

void TestEpubOutput::book_fromFoldersAndEncodings()
{
    const QStringList inputs = novel();
    QVERIFY(!inputs.isEmpty());
    const QString output = m_dir->filePath(u"雨夜归人.epub"_s);
    qint64 lastDone = 0;
    bool flushed = false;
    MergeControl control;
    control.progress = [&](qint64 done, qint64) { lastDone = done; };
    control.flushing = [&](qint64, qint64) { flushed = true; };
    const MergeResult result = mergeFiles(inputs, output, control, bookOptions());
    QVERIFY2(result.ok(), qPrintable(result.fileError.systemText));
    QCOMPARE(result.droppedCharacters, 0);
    QCOMPARE(result.bytesWritten, QFileInfo(output).size());
    QVERIFY(flushed);
    qint64 total = 0;
    for (const QString &p : inputs)
        total += QFileInfo(p).size();
    // Progress is counted in bytes of the input files, so its last report must equal the sum of
    // their sizes, not the size of the book.
    QCOMPARE(lastDone, total);

    const BookFiles book = readBook(readFile(output));
    QVERIFY(book.ok);
    // In the outline an entry is title>target, and brackets hold the chapters of a volume.
    // 0001.txt is named by its first line, 第一章 风雨, while 0002.txt opens with ordinary text and
    // keeps its file name, 0002. Chapter numbers run on across the volumes.
    QCOMPARE(navOutline(book.files.value(u"OEBPS/nav.xhtml"_s)),
        u"序章>text/c0001.xhtml;卷一>text/v001.xhtml[第一章 风雨>text/c0002.xhtml;0002>text/c0003.xhtml];"
        u"卷二>text/v002.xhtml[第3章 归来>text/c0004.xhtml];后记>text/c0005.xhtml"_s);
    // The file's first line, 序章, has become the title and is not repeated as a paragraph; the two
    // ideographic spaces of indent are gone as well.
    QCOMPARE(chapterParagraphs(book, u"c0001"_s), QStringList { u"那一夜，雨下得很大。"_s });
    QCOMPARE(chapterParagraphs(book, u"c0002"_s), QStringList { u"他们说这是真的。"_s });
    QCOMPARE(chapterParagraphs(book, u"c0003"_s), (QStringList { u"天亮了。"_s, u"他走了。"_s }));
    // The angle brackets and the ampersand have to be escaped in the page and come back unchanged
    // once it is parsed.
    QCOMPARE(chapterParagraphs(book, u"c0004"_s), QStringList { u"<终> & “完”"_s });
    const QString opf = QString::fromUtf8(book.files.value(u"OEBPS/content.opf"_s));
    QVERIFY(opf.contains(u"<dc:title>雨夜归人</dc:title>"_s));
    QVERIFY(opf.contains(u"<dc:creator>江南</dc:creator>"_s));
    QVERIFY(opf.contains(u"<dc:language>zh-CN</dc:language>"_s));
    QCOMPARE(listing(m_dir->path()).filter(u"合并中"_s), QStringList());
}

void TestEpubOutput::conversion_textTitlesAndLanguage_data()
{
    QTest::addColumn<int>("conversion");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("chapter");
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<QString>("volume");
    // The first two rows differ in words, not only in characters: to Taiwan turns 软件 into 軟體, to
    // Traditional keeps the word as 軟件.
    QTest::newRow("to Taiwan") << int(ChineseConversion::ToTaiwan) << QString() << u"軟體"_s << u"記憶體不夠了"_s
                               << u"卷一 開始"_s;
    QTest::newRow("to Traditional") << int(ChineseConversion::ToTraditional) << QString() << u"軟件"_s
                                    << u"內存不夠了"_s << u"卷一 開始"_s;
    QTest::newRow("to Simplified, language named")
        << int(ChineseConversion::ToSimplified) << u"zh-TW"_s << u"软件"_s << u"内存不够了"_s << u"卷一 开始"_s;
}

void TestEpubOutput::conversion_textTitlesAndLanguage()
{
    QFETCH(int, conversion);
    QFETCH(QString, language);
    QFETCH(QString, chapter);
    QFETCH(QString, paragraph);
    QFETCH(QString, volume);
    const QDir dir(m_dir->path());
    dir.mkpath(u"卷一 开始"_s);
    dir.mkpath(u"卷二"_s);
    const QStringList inputs = { dir.filePath(u"卷一 开始/软件.txt"_s), dir.filePath(u"卷二/2.txt"_s) };
    QVERIFY(writeFile(inputs[0], utf8(u"内存不够了\n"_s)));
    QVERIFY(writeFile(inputs[1], utf8(u"这个\n"_s)));
    MergeOptions options = bookOptions();
    options.chinese = ChineseConversion(conversion);
    options.book.language = language;
    const QString output = dir.filePath(u"b.epub"_s);
    const MergeResult result = mergeFiles(inputs, output, {}, options);
    QVERIFY(result.ok());
    const BookFiles book = readBook(readFile(output));
    QVERIFY(book.ok);
    // A language named in the options wins. Otherwise simplified output gives zh-CN, and both
    // traditional kinds give zh-TW.
    const QString expectedLanguage = !language.isEmpty()     ? language
        : conversion == int(ChineseConversion::ToSimplified) ? u"zh-CN"_s
                                                             : u"zh-TW"_s;
    const QString opf = QString::fromUtf8(book.files.value(u"OEBPS/content.opf"_s));
    QVERIFY(opf.contains(u"<dc:language>%1</dc:language>"_s.arg(expectedLanguage)));
    QCOMPARE(pageFacts(book.files.value(u"OEBPS/text/c0001.xhtml"_s)).lang, expectedLanguage);
    QCOMPARE(navOutline(book.files.value(u"OEBPS/nav.xhtml"_s)).section(u'>', 0, 0), volume);
    QCOMPARE(pageFacts(book.files.value(u"OEBPS/text/c0001.xhtml"_s)).heading, chapter);
    QCOMPARE(chapterParagraphs(book, u"c0001"_s), QStringList { paragraph });
    // The book's own title is the user's, as typed.
    QVERIFY(opf.contains(u"<dc:title>雨夜归人</dc:title>"_s));
}

void TestEpubOutput::headings_nameTheChapters()
{
    const QStringList inputs = { m_dir->filePath(u"a.txt"_s), m_dir->filePath(u"b.txt"_s) };
    QVERIFY(writeFile(inputs[0], "one\n"));
    QVERIFY(writeFile(inputs[1], "two\n"));
    MergeOptions options = bookOptions();
    // One heading for each input, in order; the first replaces the file name a, the second equals
    // the file name b.
    options.headings = { u"第一章 改过的名字"_s, u"b"_s };
    options.addLineBreaks = true;
    const QString output = m_dir->filePath(u"b.epub"_s);
    QVERIFY(mergeFiles(inputs, output, {}, options).ok());
    const BookFiles book = readBook(readFile(output));
    QCOMPARE(
        navOutline(book.files.value(u"OEBPS/nav.xhtml"_s)), u"第一章 改过的名字>text/c0001.xhtml;b>text/c0002.xhtml"_s);
    // What the merge adds between texts has no place in a book.
    QCOMPARE(chapterParagraphs(book, u"c0001"_s), QStringList { u"one"_s });
    QCOMPARE(chapterParagraphs(book, u"c0002"_s), QStringList { u"two"_s });
}

void TestEpubOutput::refused_nothingWritten_data()
{
    QTest::addColumn<QString>("coverName");
    QTest::addColumn<QByteArray>("cover");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<int>("problem");
    QTest::addColumn<int>("coverProblem");
    using P = MergeResult::Problem;
    using C = CoverImage::Problem;
    QTest::newRow("cover not an image") << u"封面.jpg"_s << "not a picture"_ba << u"书"_s << QString() << int(P::Cover)
                                        << int(C::NotImage);
    // A valid 20 by 20 picture with MaxCoverBytes zeros behind it: the total exceeds the limit by
    // the size of the PNG, while the picture itself stays small, so only the byte count can be the
    // cause.
    QByteArray large = imageBytes(20, 20, "PNG");
    large.append(QByteArray(MaxCoverBytes, '\0'));
    QTest::newRow("cover over 10 MiB") << u"cover.png"_s << large << u"书"_s << QString() << int(P::Cover)
                                       << int(C::TooLarge);
    // 4100 by 8 makes only 32,800 pixels, so the row depends on the long side and not on the area.
    QTest::newRow("cover too many pixels") << u"cover.png"_s << imageBytes(4100, 8, "PNG") << u"书"_s << QString()
                                           << int(P::Cover) << int(C::TooManyPixels);
    // An empty cover is not written to disk, so the path names no file. That counts as a file
    // problem, not as a cover problem.
    QTest::newRow("cover missing") << u"missing.png"_s << QByteArray() << u"书"_s << QString() << int(P::File)
                                   << int(C::None);
    // XML 1.0 allows neither U+0001 nor U+FFFF, even escaped, so such a title or author cannot be
    // stored in the package document.
    QTest::newRow("title with a control")
        << QString() << QByteArray() << u"书\u0001名"_s << QString() << int(P::BookText) << int(C::None);
    QTest::newRow("author with U+FFFF") << QString() << QByteArray() << u"书"_s << u"某\uFFFF"_s << int(P::BookText)
                                        << int(C::None);
}

void TestEpubOutput::refused_nothingWritten()
{
    QFETCH(QString, coverName);
    QFETCH(QByteArray, cover);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(int, problem);
    QFETCH(int, coverProblem);
    const QStringList inputs = { m_dir->filePath(u"1.txt"_s), m_dir->filePath(u"2.txt"_s) };
    QVERIFY(writeFile(inputs[0], "one\n") && writeFile(inputs[1], "two\n"));
    const QString output = m_dir->filePath(u"old.epub"_s);
    QVERIFY(writeFile(output, "the old book"));
    MergeOptions options = bookOptions();
    options.book.title = title;
    options.book.author = author;
    if (!coverName.isEmpty()) {
        options.book.coverPath = m_dir->filePath(coverName);
        if (!cover.isEmpty())
            QVERIFY(writeFile(options.book.coverPath, cover));
    }
    const QStringList before = listing(m_dir->path());
    const MergeResult result = mergeFiles(inputs, output, {}, options);
    QCOMPARE(result.status, MergeResult::Failed);
    QCOMPARE(int(result.problem), problem);
    QCOMPARE(int(result.coverProblem), coverProblem);
    if (problem == int(MergeResult::Problem::Cover) || problem == int(MergeResult::Problem::File))
        QCOMPARE(result.failedPath, options.book.coverPath);
    if (coverProblem == int(CoverImage::Problem::TooLarge))
        QCOMPARE(result.coverBytes, qint64(cover.size()));
    // The result names the offending character: U+0001 when the title holds it, otherwise the
    // U+FFFF of the author row.
    if (problem == int(MergeResult::Problem::BookText))
        QCOMPARE(result.character, title.contains(u'\u0001') ? char32_t(1) : char32_t(0xFFFF));
    QCOMPARE(readFile(output), "the old book"_ba);
    QCOMPARE(listing(m_dir->path()), before);
}

void TestEpubOutput::cancelled_oldOutputKept()
{
    QStringList inputs;
    for (int i = 0; i < 40; ++i) {
        inputs.append(m_dir->filePath(u"%1.txt"_s.arg(i)));
        // 字 takes three bytes in UTF-8, so each file has 120,001 bytes and all 40 have 4,800,040.
        // Half of that is exactly 20 files, and the flag is set at the first progress report above
        // 2,400,020.
        QVERIFY(writeFile(inputs.last(), utf8(QString(40'000, u'字') + u'\n')));
    }
    const QString output = m_dir->filePath(u"old.epub"_s);
    QVERIFY(writeFile(output, "the old book"));
    std::atomic<bool> cancel = false;
    MergeControl control;
    // Only the address is passed: the flag must outlive the merge, which has to notice the change
    // made from inside the progress callback.
    control.cancel = &cancel;
    control.progress = [&](qint64 done, qint64 total) {
        if (done > total / 2)
            cancel = true;
    };
    const QStringList before = listing(m_dir->path());
    QCOMPARE(mergeFiles(inputs, output, control, bookOptions()).status, MergeResult::Cancelled);
    QCOMPARE(readFile(output), "the old book"_ba);
    QCOMPARE(listing(m_dir->path()), before);
}

void TestEpubOutput::dropped_counted()
{
    const QStringList inputs = { m_dir->filePath(u"1.txt"_s), m_dir->filePath(u"2.txt"_s) };
    // The literal is split because b is a hex digit and would be read as part of \x01. The two
    // control characters here and U+FFFE in the second file make the three that are dropped; the
    // text around them closes up to ab and cd.
    QVERIFY(writeFile(inputs[0],
        "a\x01"
        "b\x1f\n"));
    QVERIFY(writeFile(inputs[1], utf8(u"c\uFFFEd\n"_s)));
    const QString output = m_dir->filePath(u"b.epub"_s);
    const MergeResult result = mergeFiles(inputs, output, {}, bookOptions());
    QVERIFY(result.ok());
    QCOMPARE(result.droppedCharacters, 3);
    const BookFiles book = readBook(readFile(output));
    QCOMPARE(chapterParagraphs(book, u"c0001"_s), QStringList { u"ab"_s });
    QCOMPARE(chapterParagraphs(book, u"c0002"_s), QStringList { u"cd"_s });
}

void TestEpubOutput::device_receivesTheBook()
{
    const QStringList inputs = novel();
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    const MergeResult result = mergeFiles(inputs, &device, {}, bookOptions());
    QVERIFY(result.ok());
    QCOMPARE(result.bytesWritten, device.size());
    const BookFiles book = readBook(device.data());
    QVERIFY(book.ok);
    // An EPUB archive must have its mimetype entry first, so that the format can be recognised
    // from the leading bytes.
    QCOMPARE(book.names.first(), u"mimetype"_s);
    // c0005 is 后记.txt, the last input, so the book has reached the device down to its final
    // chapter.
    QCOMPARE(chapterParagraphs(book, u"c0005"_s), QStringList { u"完。"_s });
}

QTEST_GUILESS_MAIN(TestEpubOutput)
#include "tst_epuboutput.moc"
