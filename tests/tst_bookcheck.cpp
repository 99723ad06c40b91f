/*
 * Runs checkBook over small lists of files and compares its findings as short strings. A data row
 * gives the files, the two options and the strings expected; writeFixtures puts the files in a
 * temporary folder and makes one item of each, so a fixture's place in the row is the number a
 * finding names. describe then turns the findings into text such as "missing 第3章 @1,2", and a
 * whole result is compared at once. The later tests set facts, findings or a cancel flag by hand,
 * and the last one gets its result from BookChecker through a signal.
 */
#include "BookCheck.h"
#include "BookChecker.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A file of the list: its path under the test's folder and its bytes; a
// null content stands for a text of its own, unlike every other file's.
struct Fixture
{
    // May lead through folders, as in "卷一/第1章.txt"; writeFixtures creates them, and only the last
    // part becomes the item's file name.
    QString path;
    // Null asks for generated text and "<missing>" for no file at all; anything else, zero length
    // included, is written as it stands.
    QByteArray bytes;
};
using Fixtures = QList<Fixture>;

// The empty braces give a null array, which is what writeFixtures tests for.
Fixture chapter(const QString &path)
{
    return {path, {}};
}

// A null array passed in would be taken for a request for generated text, so it becomes an empty
// one that is not null.
Fixture file(const QString &path, const QByteArray &bytes)
{
    return {path, bytes.isNull() ? QByteArray("") : bytes};
}

// The marker is not written to disk: writeFixtures skips the file but still lists the item, so the
// check meets a path with nothing behind it.
Fixture missingFile(const QString &path)
{
    return {path, QByteArray("<missing>")};
}

// Enough Chinese for the detector to be sure of its encoding.
const QString &longText()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QString text = u"夜色渐深，城外的山路上只剩下风声。他提着灯笼走了很久，终于看见那座破旧的庙宇，"
                                u"门前的石狮子早已残缺不全。\n"_s;
    return text;
}

// Gives the kind, the number where the kind has one, and the rows after "@", counted from 0. The
// texts before and after wrap the number: 第, 6 and 章 give "same number 第6章 @0,1".
QString describe(const BookFinding &f)
{
    QStringList rows;
    for (const int row : f.rows)
        rows.append(QString::number(row));
    const QString at = u" @"_s + rows.join(u',');
    const QString number = f.before + QString::number(f.first) + f.after;
    using K = BookFinding::Kind;
    // There is no default label, so a compiler that warns about unhandled enum values points here
    // when a kind is added.
    switch (f.kind) {
    case K::MissingChapters:
        // A gap can span several numbers: first 3 and last 5 give "第3-5章", while equal ends drop
        // the dash and give "第3章".
        return u"missing "_s + f.before + QString::number(f.first)
            + (f.last != f.first ? u"-"_s + QString::number(f.last) : QString()) + f.after + at;
    case K::SameNumber:
        return u"same number "_s + number + at;
    case K::SameBytes:
        return u"same bytes"_s + at;
    case K::SameText:
        return u"same text"_s + at;
    case K::Empty:
        return u"empty"_s + at;
    case K::NoText:
        return u"no text"_s + at;
    case K::TitleRepeated:
        return u"title"_s + at;
    case K::GuessedEncoding:
        return u"guessed"_s + at;
    case K::Unreadable:
        return u"unreadable"_s + at;
    }
    return {};
}

// Keeps the order of the findings, so comparing the lists checks their order too.
QStringList describe(const QList<BookFinding> &findings)
{
    QStringList out;
    for (const BookFinding &f : findings)
        out.append(describe(f));
    return out;
}

// The files written under dir, as the list's items, in order.
QList<BookCheckItem> writeFixtures(const QString &dir, const Fixtures &files)
{
    QList<BookCheckItem> items;
    int serial = 0;
    for (const Fixture &f : files) {
        const QString path = dir + u'/' + f.path;
        QDir().mkpath(QFileInfo(path).path());
        // The serial number makes each generated text differ from the others, so chapters do not
        // turn up as copies of one another by accident. It counts generated files only: the first
        // begins "正文 1" even when other files stand before it.
        const QByteArray bytes = f.bytes.isNull()
            ? (u"正文 "_s + QString::number(++serial) + u"\n"_s + longText()).toUtf8()
            : f.bytes;
        if (bytes != "<missing>")
            writeFile(path, bytes);
        // No encoding or other fact about the file is stated here; check_takesTheListsFacts adds
        // such facts to its items afterwards.
        items.append({QFileInfo(path).fileName(), path, TextEncoding::Unknown, {}});
    }
    return items;
}

} // namespace

// Lets the test table carry lists of fixtures as a column type. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Fixture)

class TestBookCheck : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the two by name: the slot ending in _data fills the table, then the other runs
    // once for each row.
    void check_findsWhatTheListShows_data();
    void check_findsWhatTheListShows();
    void check_sameTextInTwoEncodings();
    void check_takesTheListsFacts();
    void laterCopies_keepTheFirstOfEach();
    void check_cancelled_saysSo();
    void checker_runsOffTheCallersThread();
};

void TestBookCheck::check_findsWhatTheListShows_data()
{
    // QFETCH looks the columns up by these names and types, so a change here needs the same change
    // there.
    QTest::addColumn<Fixtures>("files");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<bool>("headings");
    // An empty list means that the check must find nothing.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("a clean book")
            << Fixtures{chapter(u"楔子.txt"_s), chapter(u"第1章 初遇.txt"_s), chapter(u"第2章.txt"_s),
                        chapter(u"第3章.txt"_s), chapter(u"番外一.txt"_s), chapter(u"番外二.txt"_s)}
            << true << true << QStringList();
    QTest::newRow("names without numbers")
            << Fixtures{chapter(u"楔子.txt"_s), chapter(u"人物介绍.txt"_s), chapter(u"尾声.txt"_s),
                        chapter(u"后记.txt"_s)}
            << false << false << QStringList();
    // A gap is reported at its two neighbours: 第2章 is row 1 and 第4章 is row 2.
    QTest::newRow("gap in digits")
            << Fixtures{chapter(u"第1章.txt"_s), chapter(u"第2章.txt"_s), chapter(u"第4章.txt"_s)} << false << false
            << QStringList{u"missing 第3章 @1,2"_s};
    // The names use full-width digits, but the finding writes the missing numbers in plain ones.
    QTest::newRow("gap in full-width digits")
            << Fixtures{chapter(u"第１章.txt"_s), chapter(u"第２章.txt"_s), chapter(u"第６章 归来.txt"_s)} << false
            << false << QStringList{u"missing 第3-5章 @1,2"_s};
    // One row can border two gaps: 第四章, row 2, ends the first and begins the second.
    QTest::newRow("gap in Chinese numerals")
            << Fixtures{chapter(u"第一章.txt"_s), chapter(u"第二章.txt"_s), chapter(u"第四章.txt"_s),
                        chapter(u"第十章.txt"_s)}
            << false << false << QStringList{u"missing 第3章 @1,2"_s, u"missing 第5-9章 @2,3"_s};
    // 1, 二 and 肆 count as 1, 2 and 4 of one series.
    QTest::newRow("gap in forms mixed")
            << Fixtures{chapter(u"第1回.txt"_s), chapter(u"第二回.txt"_s), chapter(u"第肆回.txt"_s)} << false << false
            << QStringList{u"missing 第3回 @1,2"_s};
    // The index in front runs 1, 2, 3 without a gap; the chapter numbers 1, 2, 4 are the ones that
    // count.
    QTest::newRow("a running index in front")
            << Fixtures{chapter(u"0001_第一章.txt"_s), chapter(u"0002_第二章.txt"_s), chapter(u"0003_第四章.txt"_s)}
            << false << false << QStringList{u"missing 第3章 @1,2"_s};
    QTest::newRow("numbers alone")
            << Fixtures{chapter(u"001.txt"_s), chapter(u"002.txt"_s), chapter(u"005.txt"_s)} << false << false
            << QStringList{u"missing 3-4 @1,2"_s};
    // Extras are a series of their own: 番外一 after 第2章 is no step back, and the gap between 1 and 3
    // is theirs.
    QTest::newRow("numbered extras")
            << Fixtures{chapter(u"第1章.txt"_s), chapter(u"第2章.txt"_s), chapter(u"番外一.txt"_s),
                        chapter(u"番外三.txt"_s)}
            << false << false << QStringList{u"missing 番外2 @2,3"_s};
    QTest::newRow("volumes by folder, counting again")
            << Fixtures{chapter(u"卷一/第1章.txt"_s), chapter(u"卷一/第2章.txt"_s), chapter(u"卷二/第1章.txt"_s),
                        chapter(u"卷二/第2章.txt"_s)}
            << false << false << QStringList();
    // Here the numbers run on through the folders: 30 to 31 is no gap, but 31 to 34 is one, with
    // its neighbours in different folders.
    QTest::newRow("volumes by folder, counting on")
            << Fixtures{chapter(u"卷一/第29章.txt"_s), chapter(u"卷一/第30章.txt"_s), chapter(u"卷二/第31章.txt"_s),
                        chapter(u"卷三/第34章.txt"_s)}
            << false << false << QStringList{u"missing 第32-33章 @2,3"_s};
    // A volume may start again at 1, and a list that starts at 29 reports nothing missing before
    // it.
    QTest::newRow("volumes by name, counting again")
            << Fixtures{chapter(u"卷一 第29章.txt"_s), chapter(u"卷一 第30章.txt"_s), chapter(u"卷二 第1章.txt"_s),
                        chapter(u"第三卷 第1章.txt"_s), chapter(u"第三卷 第2章.txt"_s)}
            << false << false << QStringList();
    // 第1章 in two volumes is no double; only the step from 1 to 3 inside the second volume is
    // reported.
    QTest::newRow("volumes by name, a gap inside one")
            << Fixtures{chapter(u"第一部 第1章.txt"_s), chapter(u"第二部 第1章.txt"_s), chapter(u"第二部 第3章.txt"_s)}
            << false << false << QStringList{u"missing 第2章 @1,2"_s};
    // The two generated texts differ, so only the number joins these rows.
    QTest::newRow("a number twice")
            << Fixtures{chapter(u"第6章 告别.txt"_s), chapter(u"第6章 告别 修订.txt"_s), chapter(u"第7章.txt"_s)}
            << false << false << QStringList{u"same number 第6章 @0,1"_s};
    QTest::newRow("parts of a chapter are no doubles")
            << Fixtures{chapter(u"第1章（上）.txt"_s), chapter(u"第1章（下）.txt"_s), chapter(u"第2章.txt"_s)}
            << false << false << QStringList();
    // Both names carry the number 12, but the files are the same, so the finding about bytes
    // stands alone and the number is not reported as well.
    QTest::newRow("a number twice as a copy")
            << Fixtures{file(u"第12章.txt"_s, longText().toUtf8()), file(u"第12章(1).txt"_s, longText().toUtf8()),
                        chapter(u"第13章.txt"_s)}
            << false << false << QStringList{u"same bytes @0,1"_s};
    QTest::newRow("identical bytes whatever the names")
            << Fixtures{file(u"a.txt"_s, longText().toUtf8()), chapter(u"b.txt"_s),
                        file(u"c.txt"_s, longText().toUtf8()), file(u"d.txt"_s, longText().toUtf8())}
            << false << false << QStringList{u"same bytes @0,2,3"_s};
    // Past a chapter's size a file is compared only with those of its size,
    // and only as far as they agree: the last byte tells these apart.
    QByteArray large = longText().toUtf8().repeated(8000);
    // The copy shares its data with large until the write below, which detaches it and leaves
    // large unchanged.
    QByteArray largeOther = large;
    // The final byte is the newline, so this changes the one before it, the end of the closing 。,
    // and keeps the size.
    largeOther[largeOther.size() - 2] = 'x';
    // 全 is one byte longer than the rest, and 中 has the same size but differs near its end, so
    // only rows 0 and 2 match.
    QTest::newRow("large files")
            << Fixtures{file(u"上.txt"_s, large), file(u"中.txt"_s, largeOther), file(u"下.txt"_s, large),
                        file(u"全.txt"_s, large + "\n")}
            << false << false << QStringList{u"same bytes @0,2"_s};
    // The second write replaces the first, and both items then point at the same file.
    QTest::newRow("one file listed twice")
            << Fixtures{chapter(u"第1章.txt"_s), chapter(u"第1章.txt"_s), chapter(u"第2章.txt"_s)} << false << false
            << QStringList{u"same bytes @0,1"_s};
    // Zero bytes are "empty"; blanks, ideographic spaces or a lone byte order mark are "no text".
    // The two empty files, rows 1 and 5, are not reported as copies of each other.
    QTest::newRow("empty and blank files")
            << Fixtures{chapter(u"第1章.txt"_s), file(u"第2章.txt"_s, ""), file(u"第3章.txt"_s, " \r\n\t\r\n"),
                        file(u"第4章.txt"_s, u"\u3000\u3000\n\n"_s.toUtf8()), file(u"第5章.txt"_s, "\xEF\xBB\xBF"),
                        file(u"第6章.txt"_s, "")}
            << false << false
            << QStringList{u"empty @1"_s, u"no text @2"_s, u"no text @3"_s, u"no text @4"_s, u"empty @5"_s};
    // Differs from the file name 第1章 告别 in its punctuation and must still count as the same title.
    const QByteArray titled = (u"第1章：告别！\n"_s + longText()).toUtf8();
    // The third file has a blank line and an indent before its title, and its name has a
    // full-width digit and space and a capital suffix; it still matches.
    QTest::newRow("a title repeated, with headings")
            << Fixtures{file(u"第1章 告别.txt"_s, titled), chapter(u"第2章 重逢.txt"_s),
                        file(u"第３章　启程.TXT"_s, (u"\r\n  第3章 启程\r\n"_s + longText()).toUtf8())}
            << false << true << QStringList{u"title @0"_s, u"title @2"_s};
    // The second file opens with chapter 4's title under the name of chapter 5. The words agree
    // but the number does not, so it is no repeat.
    QTest::newRow("a title repeated, in GBK")
            << Fixtures{file(u"第4章 归途.txt"_s, encodeText("GB18030", u"\u3000\u3000第4章 归途\r\n"_s + longText())),
                        file(u"第5章 归途.txt"_s, encodeText("GB18030", u"第4章 归途\r\n"_s + longText()))}
            << true << true << QStringList{u"title @0"_s};
    QTest::newRow("a title repeated, without headings")
            << Fixtures{file(u"第1章 告别.txt"_s, titled), chapter(u"第2章 重逢.txt"_s)} << false << false
            << QStringList();
    // Only two Chinese characters, too few for the detector to be sure.
    const QByteArray fewChinese = encodeText("GB18030", u"Chapter 1\nHe said 你好.\n"_s);
    QTest::newRow("an encoding guessed, converting")
            << Fixtures{file(u"a.txt"_s, fewChinese), chapter(u"b.txt"_s)} << true << false
            << QStringList{u"guessed @0"_s};
    // A doubtful encoding is reported only when the files are to be converted.
    QTest::newRow("an encoding guessed, not converting")
            << Fixtures{file(u"a.txt"_s, fewChinese), chapter(u"b.txt"_s)} << false << false << QStringList();
    // The name of the unreadable file still counts as chapter 2, so no gap is reported between 1
    // and 3.
    QTest::newRow("a file that cannot be read")
            << Fixtures{chapter(u"第1章.txt"_s), missingFile(u"第2章.txt"_s), chapter(u"第3章.txt"_s)} << false
            << false << QStringList{u"unreadable @1"_s};
}

void TestBookCheck::check_findsWhatTheListShows()
{
    QFETCH(Fixtures, files);
    QFETCH(bool, converts);
    QFETCH(bool, headings);
    QFETCH(QStringList, expected);
    // Deletes its files when it goes out of scope, so it has to outlive both runs.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<BookCheckItem> items = writeFixtures(dir.path(), files);
    // One reader or several: the same findings, in list order.
    for (const int threads : {1, 3}) {
        BookCheckControl control;
        control.threads = threads;
        const BookCheckResult result = checkBook(items, {converts, headings}, control);
        QVERIFY(!result.cancelled);
        QCOMPARE(describe(result.findings), expected);
    }
}

// GBK and UTF-8 bytes of one text are one chapter twice.
void TestBookCheck::check_sameTextInTwoEncodings()
{
    const QString text = longText() + longText();
    const QByteArray gbk = encodeText("GB18030", text);
    // Without this, a failed encoding would show up below as a puzzling difference in the
    // findings, since rows 2 and 4 would be empty files.
    QVERIFY(!gbk.isEmpty());
    QTemporaryDir dir;
    const Fixtures files{chapter(u"第1章.txt"_s), file(u"第2章.txt"_s, text.toUtf8()), file(u"第2章 GBK.txt"_s, gbk),
                         file(u"第2章 BOM.txt"_s, "\xEF\xBB\xBF" + text.toUtf8()), file(u"第3章.txt"_s, gbk)};
    const QList<BookCheckItem> items = writeFixtures(dir.path(), files);
    const BookCheckResult result = checkBook(items);
    // Rows 2 and 4 have the same bytes, so row 2 alone stands for them in the finding about text,
    // next to the UTF-8 file and the one with a byte order mark.
    QCOMPARE(describe(result.findings), (QStringList{u"same text @1,2,3"_s, u"same bytes @2,4"_s}));
    // 1,2,3 leaves 2 and 3, and 2,4 leaves 4: row 2 is listed once although it is also the first
    // of a group.
    QCOMPARE(laterCopies(result.findings), (QList<int>{2, 3, 4}));
}

// The list has read each file's encoding when it was added; the check goes by that.
void TestBookCheck::check_takesTheListsFacts()
{
    QTemporaryDir dir;
    QList<BookCheckItem> items = writeFixtures(dir.path(), {chapter(u"第1章.txt"_s), chapter(u"第2章.txt"_s)});
    TextProperties guessed;
    guessed.readable = true;
    guessed.hasText = true;
    guessed.encoding = TextEncoding::Utf8;
    guessed.uncertain = true;
    // The generated text has Chinese enough to be certain, so the doubt reported below can only
    // come from these facts.
    items[1].known = guessed;
    QCOMPARE(describe(checkBook(items, {true, false}).findings), QStringList{u"guessed @1"_s});
    items[1].chosenEncoding = TextEncoding::Utf8; // a person's word settles it
    QCOMPARE(describe(checkBook(items, {true, false}).findings), QStringList());
}

// Each group of copies loses its first row and the rest are merged in ascending order: 1,4,7 gives
// 4 and 7, and 0,5 gives 5. Rows that share only a number add nothing, as their texts may differ.
void TestBookCheck::laterCopies_keepTheFirstOfEach()
{
    BookFinding bytes;
    bytes.kind = BookFinding::Kind::SameBytes;
    bytes.rows = {1, 4, 7};
    BookFinding text = bytes;
    text.kind = BookFinding::Kind::SameText;
    text.rows = {0, 5};
    BookFinding number = bytes;
    number.kind = BookFinding::Kind::SameNumber;
    number.rows = {2, 3};
    QCOMPARE(laterCopies({bytes, number, text}), (QList<int>{4, 5, 7}));
    QCOMPARE(laterCopies({number}), QList<int>());
}

void TestBookCheck::check_cancelled_saysSo()
{
    QTemporaryDir dir;
    // Chapter 2 is missing, so a check that ran to its end would have a finding to report.
    const QList<BookCheckItem> items
            = writeFixtures(dir.path(), {chapter(u"第1章.txt"_s), chapter(u"第3章.txt"_s)});
    // Set before the check starts. The control holds only a pointer to it, so it must live until
    // checkBook returns.
    std::atomic<bool> cancel {true};
    BookCheckControl control;
    control.cancel = &cancel;
    int reported = 0;
    control.progress = [&](int, int) { ++reported; };
    const BookCheckResult result = checkBook(items, {}, control);
    QVERIFY(result.cancelled);
    QVERIFY(result.findings.isEmpty());
    QCOMPARE(reported, 0);
}

void TestBookCheck::checker_runsOffTheCallersThread()
{
    QTemporaryDir dir;
    QList<BookCheckItem> items;
    Fixtures files;
    for (int i = 1; i <= 40; ++i) {
        // Leaves 39 files. With rows counted from 0, chapter 16 is row 15 and chapter 18, moved up
        // by one, is row 16.
        if (i != 17)
            files.append(chapter(u"第%1章.txt"_s.arg(i)));
    }
    items = writeFixtures(dir.path(), files);
    BookChecker checker(items, {});
    // Connected before start, so that the signal cannot be missed.
    QSignalSpy finished(&checker, &BookChecker::finished);
    checker.start();
    QVERIFY(checker.isRunning());
    // Runs an event loop for up to ten seconds, in which a signal from another thread can be
    // delivered.
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
    // The first index picks the emission, the second its argument.
    const auto result = finished.at(0).at(0).value<BookCheckResult>();
    QCOMPARE(describe(result.findings), QStringList{u"missing 第17章 @15,16"_s});
    QCOMPARE(checker.done(), checker.total());
    QVERIFY(!checker.isRunning());
}

// No widgets are used, so a core application is enough; it is still needed for the event loop of
// the last test.
QTEST_GUILESS_MAIN(TestBookCheck)
#include "tst_bookcheck.moc"
