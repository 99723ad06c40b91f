/*
 * Checks the conversion of Chinese text between Simplified, Traditional and Taiwan's forms. Text
 * goes into a converter in pieces, converted text is appended to a buffer, and finish() releases
 * what was held back; much of the testing shows that the place of the cuts does not change the
 * result. The dictionary folder is static state shared by all converters, so it is reset around
 * each test while some tests point it at temporary copies, whole or damaged. Two tests take OpenCC
 * itself as the reference, one for single dictionary lookups and one for a whole novel.
 */
#include "ChineseConverter.h"
#include "NovelText.h"
#include "OpenccDictionaries.h"
#include "PrefixDictionary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <opencc/Converter.hpp>
#include <opencc/TextDict.hpp>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

// Lets the enum be stored in a QVariant, as the test columns and QFETCH need. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(ChineseConversion)

namespace {

// Each call makes its own converter, so no held-back bytes pass from one call to the next. The
// pieces are views: the bytes behind them must outlive the call.
QByteArray convert(ChineseConversion conversion, const QList<QByteArrayView> &pieces)
{
    ChineseConverter converter(conversion);
    QByteArray out;
    for (const QByteArrayView piece : pieces)
        converter.feed(piece, out);
    // Without this the end of the text, still held back in case a phrase goes on, would be missing
    // from the result.
    converter.finish(out);
    return out;
}

QByteArray convert(ChineseConversion conversion, QByteArrayView text)
{
    // The list type is spelled out so that the overload above is chosen; bare braces around the
    // view could select this function again.
    return convert(conversion, QList<QByteArrayView> { text });
}

// The text fed in pieces of the given size.
QList<QByteArrayView> chunks(QByteArrayView text, qsizetype size)
{
    QList<QByteArrayView> pieces;
    // The last piece takes what is left: 10 bytes in pieces of 4 give 4, 4 and 2. An empty text
    // gives no pieces, and the size must be above zero or the loop would not end.
    for (qsizetype i = 0; i < text.size(); i += size)
        pieces.append(text.sliced(i, std::min(size, text.size() - i)));
    return pieces;
}

// Debian's dictionaries on Linux; on Windows the same as text (OpenCC there
// is built without marisa-trie).
QString dictionaryFile(const QString &name)
{
#ifdef Q_OS_WIN
    return name + u".txt"_s;
#else
    return name + u".ocd2"_s;
#endif
}

// Creates the target with its parents and stops at the first failure. QFile::copy does not
// overwrite, so none of the files may exist in the target yet.
bool copyDictionaries(const QString &from, const QString &to, const QStringList &files)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString &name : files)
        if (!QFile::copy(from + u'/' + name, to + u'/' + name))
            return false;
    return true;
}

// What the conversion to Simplified reads: its configuration and two dictionaries. The rows of
// dictionariesMissing leave out or damage one of these.
const QStringList simplifiedFiles { u"t2s.json"_s, dictionaryFile(u"TSPhrases"_s), dictionaryFile(u"TSCharacters"_s) };
// Enough for all three conversions, for tests that move the whole folder elsewhere.
const QStringList allFiles { u"t2s.json"_s, u"s2t.json"_s, u"s2twp.json"_s, dictionaryFile(u"TSPhrases"_s),
    dictionaryFile(u"TSCharacters"_s), dictionaryFile(u"STPhrases"_s), dictionaryFile(u"STCharacters"_s),
    dictionaryFile(u"TWPhrases"_s), dictionaryFile(u"TWVariants"_s) };

} // namespace

class TestChineseConverter : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init before and cleanup after every row, also when a check has failed and left
    // the test early. Otherwise the next test could inherit a temporary folder that is already
    // deleted.
    void init() { ChineseConverter::setDictionaryFolder({}); }
    void cleanup() { ChineseConverter::setDictionaryFolder({}); }

    void phrases_data();
    void phrases();
    void everyWayOfFeeding_data();
    void everyWayOfFeeding();
    void bytesOutsideChinese_data();
    void bytesOutsideChinese();
    void longLineCutAfterSentence();
    void longLineWithoutPunctuation();
    void dictionariesMissing_data();
    void dictionariesMissing();
    void folderWithChineseName();
    void loadedOnManyThreadsAtOnce();
    void prefixDictionaryAsTextDict_data();
    void prefixDictionaryAsTextDict();
    void sameAsOpencc_data();
    void sameAsOpencc();
};

void TestChineseConverter::phrases_data()
{
    QTest::addColumn<ChineseConversion>("conversion");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const auto trad = ChineseConversion::ToTraditional;
    const auto simp = ChineseConversion::ToSimplified;
    const auto taiwan = ChineseConversion::ToTaiwan;
    // 发 is 發 or 髮, 后 後 or 后, 干 乾 or 幹: the phrase decides.
    QTest::newRow("头发") << trad << u"头发"_s << u"頭髮"_s;
    QTest::newRow("发展") << trad << u"发展"_s << u"發展"_s;
    QTest::newRow("后来") << trad << u"后来"_s << u"後來"_s;
    QTest::newRow("皇后") << trad << u"皇后"_s << u"皇后"_s;
    // One character, two outcomes side by side: 干 becomes 乾 within each of these phrases, whereas
    // the Simplified rows below show 幹 as another source of the same 干.
    QTest::newRow("干燥, 干杯") << trad << u"干燥 一干二净 干杯"_s << u"乾燥 一乾二淨 乾杯"_s;
    QTest::newRow("sentence to Traditional")
        << trad << u"我们后来去理发，头发短了。"_s << u"我們後來去理髮，頭髮短了。"_s;
    QTest::newRow("里面, Hong Kong form") << trad << u"皇后在里面。"_s << u"皇后在裏面。"_s;
    QTest::newRow("頭髮") << simp << u"頭髮"_s << u"头发"_s;
    QTest::newRow("發展") << simp << u"發展"_s << u"发展"_s;
    QTest::newRow("後來") << simp << u"後來"_s << u"后来"_s;
    QTest::newRow("皇后 to Simplified") << simp << u"皇后"_s << u"皇后"_s;
    QTest::newRow("裡面") << simp << u"皇后在裡面。"_s << u"皇后在里面。"_s;
    QTest::newRow("乾隆, 幹") << simp << u"乾隆年間，他幹了一件事。"_s << u"乾隆年间，他干了一件事。"_s;
    QTest::newRow("软件") << taiwan << u"软件"_s << u"軟體"_s;
    QTest::newRow("内存") << taiwan << u"内存"_s << u"記憶體"_s;
    QTest::newRow("sentence to Taiwan") << taiwan << u"这个软件占用很多内存。皇后在里面。"_s
                                        << u"這個軟體佔用很多記憶體。皇后在裡面。"_s;
    // The same word as in the 软件 row above: here the characters change but the word stays, while
    // the Taiwan conversion replaces it with 軟體.
    QTest::newRow("软件 without Taiwan's words") << trad << u"软件"_s << u"軟件"_s;
    // Both scripts in one text, so a conversion in either direction would show.
    QTest::newRow("none") << ChineseConversion::None << u"头发與頭髮"_s << u"头发與頭髮"_s;
}

void TestChineseConverter::phrases()
{
    QFETCH(ChineseConversion, conversion);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    ChineseConverter converter(conversion);
    // Checked first so that a missing dictionary is reported by its file name, not as a puzzling
    // difference in the text. The conversion below uses a converter of its own.
    QVERIFY2(converter.isValid(), qPrintable(converter.errorString()));
    QCOMPARE(QString::fromUtf8(convert(conversion, input.toUtf8())), expected);
}

void TestChineseConverter::everyWayOfFeeding_data()
{
    QTest::addColumn<ChineseConversion>("conversion");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // All three kinds of line break occur, and \r\n in particular can be cut between its two
    // bytes.
    QTest::newRow("to Traditional") << ChineseConversion::ToTraditional
                                    << u"头发\r\n后来发展\n皇后\r里面 text 12\r\n他的头发"_s
                                    << u"頭髮\r\n後來發展\n皇后\r裏面 text 12\r\n他的頭髮"_s;
    QTest::newRow("to Taiwan") << ChineseConversion::ToTaiwan << u"内存和软件\n内存"_s << u"記憶體和軟體\n記憶體"_s;
    QTest::newRow("to Simplified") << ChineseConversion::ToSimplified << u"後來的頭髮。\r\n\r\n發展"_s
                                   << u"后来的头发。\r\n\r\n发展"_s;
}

// Cut anywhere, even inside a character or between the two characters of a
// phrase, the text converts as it does whole.
void TestChineseConverter::everyWayOfFeeding()
{
    QFETCH(ChineseConversion, conversion);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QByteArray text = input.toUtf8();
    QCOMPARE(QString::fromUtf8(convert(conversion, text)), expected);
    QCOMPARE(QString::fromUtf8(convert(conversion, chunks(text, 1))), expected);
    // Both ends are included, so one of the two pieces is empty at 0 and at the full size. In the
    // first row 头发 takes bytes 0 to 5: a split at 3 parts the phrase, one at 1, 2, 4 or 5 breaks a
    // character.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QByteArray out = convert(conversion, { QByteArrayView(text).first(i), QByteArrayView(text).sliced(i) });
        QVERIFY2(QString::fromUtf8(out) == expected, qPrintable(u"split at byte %1"_s.arg(i)));
    }
}

void TestChineseConverter::bytesOutsideChinese_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("line breaks and ASCII")
        << QByteArray("plain\r\n\ttext\rand\n\n\r\r\nmore\r") << QByteArray("plain\r\n\ttext\rand\n\n\r\r\nmore\r");
    QTest::newRow("control bytes") << QByteArray("\x1a\x7f\x0c") << QByteArray("\x1a\x7f\x0c");
    // Rows with NUL state their length, because QByteArray would otherwise end at the first NUL.
    QTest::newRow("NUL between phrases") << QByteArray("\0头发\0后来\0", 14) << QByteArray("\0頭髮\0後來\0", 14);
    // The NUL parts the phrase, so 发 is converted on its own and becomes 發, not the 髮 of 头发.
    QTest::newRow("NUL inside a phrase") << QByteArray("头\0发", 7) << QByteArray("頭\0發", 7);
    QTest::newRow("byte not UTF-8") << QByteArray("头发\xff后来") << QByteArray("頭髮\xff後來");
    QTest::newRow("lone continuation byte") << QByteArray("\x80头发") << QByteArray("\x80頭髮");
    QTest::newRow("overlong form") << QByteArray("\xc0\xafx\xe0\x80\xaf") << QByteArray("\xc0\xafx\xe0\x80\xaf");
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80后来") << QByteArray("\xed\xa0\x80後來");
    // The first two bytes of a three-byte character. They are held back while a third could still
    // come, and finish() has to hand them over unchanged.
    QTest::newRow("character cut short at the end") << QByteArray("后来\xe5\xa4") << QByteArray("後來\xe5\xa4");
    // Here the line break shows that the character will not be completed, so the two bytes pass
    // through and the next line converts as usual.
    QTest::newRow("cut short before a break") << QByteArray("\xe5\xa4\n发展") << QByteArray("\xe5\xa4\n發展");
    QTest::newRow("emoji and Latin") << QByteArray("😀 café 头发") << QByteArray("😀 café 頭髮");
}

// Only Chinese changes; breaks, ASCII, NUL and bytes that are not UTF-8 stay,
// and do not stop the text around them from converting.
void TestChineseConverter::bytesOutsideChinese()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(convert(ChineseConversion::ToTraditional, input), expected);
    // Byte by byte, a valid character and a broken one look alike at first, so this also tests the
    // decision to wait or to let go.
    QCOMPARE(convert(ChineseConversion::ToTraditional, chunks(input, 1)), expected);
}

// A line with no break far longer than what is held back: converted as it
// arrives, and cut after the end of a sentence, not inside 头发, which lies
// across the point where the held-back text is full.
void TestChineseConverter::longLineCutAfterSentence()
{
    const QByteArray sentence = "他的头发很多。"; // 21 bytes; 发 alone would be 發
    QByteArray text = "Chapter"; // puts 头|发 across maxHeldBack()
    while (text.size() < 4 * ChineseConverter::maxHeldBack())
        text += sentence;
    // Guards the setup. 头 starts 7 + 6 bytes in and then every 21 bytes, so it ends exactly at the
    // limit only if maxHeldBack() is 16 more than a multiple of 21. If the limit changes, the
    // opening word needs another length.
    QCOMPARE(text.mid(ChineseConverter::maxHeldBack() - 3, 6), QByteArray("头发"));
    const QByteArray expectedSentence = convert(ChineseConversion::ToTraditional, sentence);
    QCOMPARE(expectedSentence, QByteArray("他的頭髮很多。"));
    QByteArray expected = "Chapter";
    // The 7 is the length of "Chapter"; the rest is a whole number of sentences. A phrase parted
    // at a cut would show 發 in place of 髮 somewhere in this text.
    expected += expectedSentence.repeated((text.size() - 7) / sentence.size());

    // Single bytes, middling pieces, and the whole text in one call. In the last case feed()
    // itself has to give out all but the permitted rest.
    for (const qsizetype size : { qsizetype(1), qsizetype(1000), text.size() }) {
        ChineseConverter converter(ChineseConversion::ToTraditional);
        QByteArray out;
        qsizetype fed = 0;
        for (const QByteArrayView piece : chunks(text, size)) {
            converter.feed(piece, out);
            fed += piece.size();
            // What is held back stays within bounds (the conversion keeps the length here).
            QVERIFY(fed - out.size() <= ChineseConverter::maxHeldBack());
        }
        converter.finish(out);
        QVERIFY2(out == expected, qPrintable(u"fed in pieces of %1 bytes"_s.arg(size)));
    }
}

// With nothing to cut after, the cut still falls between characters, at the
// same place however the text is fed.
void TestChineseConverter::longLineWithoutPunctuation()
{
    QByteArray text = "x";
    while (text.size() < 3 * ChineseConverter::maxHeldBack())
        text += "头发后来";
    // A cut may part 头发 here and change the form 发 takes, so the full result is not spelled out.
    // The text fed whole serves as the reference for the text in pieces.
    const QByteArray whole = convert(ChineseConversion::ToTraditional, text);
    // Decoding puts a replacement character in place of broken bytes, so the round trip gives the
    // same bytes only if every character is intact.
    QCOMPARE(QString::fromUtf8(whole).toUtf8(), whole); // no character broken
    // Each character here has one counterpart, so an equal length shows that none was lost or
    // doubled at a cut.
    QCOMPARE(QString::fromUtf8(whole).size(), QString::fromUtf8(text).size());
    QVERIFY(whole.startsWith("x頭髮後來頭髮"));
    QCOMPARE(convert(ChineseConversion::ToTraditional, chunks(text, 1)), whole);
    // 4097 is no multiple of 3, so the ends of the pieces fall at changing places within the
    // characters.
    QCOMPARE(convert(ChineseConversion::ToTraditional, chunks(text, 4097)), whole);
}

void TestChineseConverter::dictionariesMissing_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<QString>("named");
    // The configuration lists the dictionaries and so is read first, which makes it the file to be
    // named when there is nothing at all.
    QTest::newRow("no folder") << QStringList() << QString() << u"t2s.json"_s;
    QTest::newRow("no dictionary") << QStringList { u"t2s.json"_s, dictionaryFile(u"TSCharacters"_s) } << QString()
                                   << dictionaryFile(u"TSPhrases"_s);
    // The first dictionary loads here, so the error has to name the one that failed and not simply
    // the first in the list.
    QTest::newRow("second dictionary missing") << QStringList { u"t2s.json"_s, dictionaryFile(u"TSPhrases"_s) }
                                               << QString() << dictionaryFile(u"TSCharacters"_s);
    QTest::newRow("damaged dictionary") << simplifiedFiles << dictionaryFile(u"TSCharacters"_s)
                                        << dictionaryFile(u"TSCharacters"_s);
    QTest::newRow("damaged configuration") << simplifiedFiles << u"t2s.json"_s << u"t2s.json"_s;
}

void TestChineseConverter::dictionariesMissing()
{
    QFETCH(QStringList, present);
    QFETCH(QString, damaged);
    QFETCH(QString, named);
    // Read before the folder is changed below, since it is the source of all the copies.
    const QString installed = ChineseConverter::dictionaryFolder();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(u"opencc"_s);
    // With nothing to copy the folder is not even created, which is the case of the first row.
    if (!present.isEmpty())
        QVERIFY(copyDictionaries(installed, folder, present));
    // Cuts the file to half its size. ReadWrite keeps the content when opening, and the file is
    // closed at the end of this block, before the converter reads it.
    if (!damaged.isEmpty()) {
        QFile f(folder + u'/' + damaged);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() / 2));
    }
    ChineseConverter::setDictionaryFolder(folder);
    ChineseConverter converter(ChineseConversion::ToSimplified);
    QVERIFY(!converter.isValid());
    QCOMPARE(converter.errorString(), QDir::toNativeSeparators(folder + u'/' + named));
    // Put right, the same folder is read again.
    QVERIFY(copyDictionaries(installed, dir.filePath(u"good"_s), simplifiedFiles));
    // The good copy was made beside the folder and now takes its place under the same path.
    // setDictionaryFolder is not called again, so a converter that remembered the earlier failure
    // would fail here. If the folder did not exist, removing it still succeeds.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().rename(dir.filePath(u"good"_s), folder));
    QVERIFY(ChineseConverter(ChineseConversion::ToSimplified).isValid());
}

// Windows opens a narrow path in the ANSI code page: a user folder such as
// C:\Users\张三 must still work.
void TestChineseConverter::folderWithChineseName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Two new levels, with Chinese characters and spaces in both the path's names, so each way of
    // opening a file has to cope with them.
    const QString folder = dir.filePath(u"张三 的文件/词典 opencc"_s);
    QVERIFY(copyDictionaries(ChineseConverter::dictionaryFolder(), folder, allFiles));
    ChineseConverter::setDictionaryFolder(folder);
    // Together the three conversions read configurations and dictionaries of every kind in the
    // folder, not just the first one opened.
    for (const auto conversion :
        { ChineseConversion::ToSimplified, ChineseConversion::ToTraditional, ChineseConversion::ToTaiwan }) {
        ChineseConverter converter(conversion);
        QVERIFY2(converter.isValid(), qPrintable(converter.errorString()));
    }
    QCOMPARE(QString::fromUtf8(convert(ChineseConversion::ToTaiwan, "头发和软件")), u"頭髮和軟體"_s);
}

// A merge converts on a worker thread: several loading the same fresh folder
// at once get one set of dictionaries and convert alike.
void TestChineseConverter::loadedOnManyThreadsAtOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(copyDictionaries(ChineseConverter::dictionaryFolder(), dir.path(), allFiles));
    // Set before any thread starts, as the folder is shared by all of them. It is a new path, so
    // the threads have to load it rather than find it already loaded.
    ChineseConverter::setDictionaryFolder(dir.path());
    const QByteArray text = QByteArray("我们后来去理发，头发短了。这个软件占用很多内存。\n").repeated(200);
    // Sized beforehand: each thread writes only its own element, so no lock is needed as long as
    // the vector does not grow.
    std::vector<QByteArray> results(6);
    std::vector<std::thread> threads;
    // i is captured by value because the loop changes it while the threads run. Even ones convert
    // to Traditional, odd ones to Taiwan's forms, so two sets of dictionaries load at once.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            results[i] = convert(i % 2 ? ChineseConversion::ToTaiwan : ChineseConversion::ToTraditional, text);
        });
    // All threads are joined before the first comparison: a failing QCOMPARE returns from the
    // test, and destroying a thread not yet joined ends the program.
    for (std::thread &t : threads)
        t.join();
    const QByteArray traditional = QByteArray("我們後來去理髮，頭髮短了。這個軟件佔用很多內存。\n").repeated(200);
    const QByteArray taiwan = QByteArray("我們後來去理髮，頭髮短了。這個軟體佔用很多記憶體。\n").repeated(200);
    for (size_t i = 0; i < results.size(); ++i)
        QCOMPARE(results[i], i % 2 ? taiwan : traditional);
}

void TestChineseConverter::prefixDictionaryAsTextDict_data()
{
    QTest::addColumn<QByteArray>("word");
    // 头, 头发 and 头发很多 are keys, 头发很 is not. A search that gave up at the first start that is no key
    // would miss the longest.
    QTest::newRow("longest of three, past a start that is no key") << QByteArray("头发很多。");
    QTest::newRow("start of a key, not the key") << QByteArray("头发很少");
    QTest::newRow("two values") << QByteArray("发干杯吧");
    QTest::newRow("4-byte character") << QByteArray("𠮷野家の𠮷");
    QTest::newRow("1- and 2-byte characters") << QByteArray("éabcd");
    // ab only begins the key abc, so the answer has to fall back to the shorter key a.
    QTest::newRow("ASCII start of a key") << QByteArray("abd");
    QTest::newRow("no key") << QByteArray("x头发");
    QTest::newRow("empty") << QByteArray();
}

// Windows answers its text dictionaries with PrefixDictionary: for every word
// and every length, cut inside a character or not, it finds the entries
// TextDict finds.
void TestChineseConverter::prefixDictionaryAsTextDict()
{
    QFETCH(QByteArray, word);
    QTemporaryFile file;
    QVERIFY(file.open());
    // A tab parts the key from its values and a space parts one value from the next, so 发 and 干
    // have two each. The keys mix characters of one to four bytes.
    file.write("头\t頭\n头发\t頭髮\n头发很多\t頭髮很多\n发\t發 髮\n干\t乾 幹\n干杯\t乾杯\n"
               "𠮷\t吉\n𠮷野家\t吉野家\né\te\na\tA\nabc\tABC\n");
    file.close();
    FILE *f = std::fopen(QFile::encodeName(file.fileName()).constData(), "rb");
    QVERIFY(f);
    const opencc::TextDictPtr text = opencc::TextDict::NewFromFile(f);
    std::fclose(f);
    // Built from the entries that the TextDict holds, so text has to live as long as prefix is
    // used.
    const PrefixDictionary prefix(text->GetLexicon());
    QCOMPARE(prefix.KeyMaxLength(), text->KeyMaxLength());

    // Gives a missing match a text of its own, so that it can be compared and printed like a found
    // one.
    const auto key = [](opencc::Optional<const opencc::DictEntry *> entry) {
        return entry.IsNull() ? QByteArray("(none)") : QByteArray::fromStdString(entry.Get()->Key());
    };
    const auto keys = [](const std::vector<const opencc::DictEntry *> &entries) {
        QByteArrayList list;
        for (const opencc::DictEntry *entry : entries)
            list.append(QByteArray::fromStdString(entry->Key()));
        return list.join(' ');
    };
    // Guards against a row that passes only because neither dictionary finds anything. At the end
    // it must be false just for the empty word and the one starting with x.
    bool anyMatch = false;
    // From nothing to the whole word, byte by byte: 头发 alone gives the lengths 0 to 6, of which 1,
    // 2, 4 and 5 end inside a character.
    for (qsizetype len = 0; len <= word.size(); ++len) {
        const QByteArray at = "at length " + QByteArray::number(len);
        const auto expected = text->MatchPrefix(word.constData(), size_t(len));
        const auto found = prefix.MatchPrefix(word.constData(), size_t(len));
        QVERIFY2(key(found) == key(expected),
            QByteArray(at + ": " + key(found) + " instead of " + key(expected)).constData());
        // The very entries, whose values the conversion reads.
        QVERIFY2(found.IsNull() || found.Get() == expected.Get(), at.constData());
        anyMatch = anyMatch || !expected.IsNull();
        // TextDict gives a match again for each byte the length, or its
        // longest key, ends inside a character (it pads the word with NULs).
        std::vector<const opencc::DictEntry *> allExpected = text->MatchAllPrefixes(word.constData(), size_t(len));
        // unique removes only equal neighbours, which is enough as the repeats follow one another.
        // The order is kept, so the comparison below checks that too.
        allExpected.erase(std::unique(allExpected.begin(), allExpected.end()), allExpected.end());
        const QByteArray all = keys(prefix.MatchAllPrefixes(word.constData(), size_t(len)));
        QVERIFY2(
            all == keys(allExpected), QByteArray(at + ": " + all + " instead of " + keys(allExpected)).constData());
        // Match wants the whole text as key, unlike the prefix searches above: 头发很 finds nothing
        // here, though 头发 begins it.
        QCOMPARE(key(prefix.Match(word.constData(), size_t(len))), key(text->Match(word.constData(), size_t(len))));
    }
    QCOMPARE(anyMatch, !word.isEmpty() && !word.startsWith('x'));
}

void TestChineseConverter::sameAsOpencc_data()
{
    QTest::addColumn<ChineseConversion>("conversion");
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("traditionalInput");
    QTest::newRow("s2t") << ChineseConversion::ToTraditional << u"s2t.json"_s << false;
    QTest::newRow("t2s") << ChineseConversion::ToSimplified << u"t2s.json"_s << true;
    QTest::newRow("s2twp") << ChineseConversion::ToTaiwan << u"s2twp.json"_s << false;
}

// The converter against OpenCC's own segmentation and conversion over the
// same dictionaries, on a few megabytes of novel, byte for byte. OpenCC
// never matches across a line break, so its conversion of the whole text is
// what the converter's line-by-line work must give.
void TestChineseConverter::sameAsOpencc()
{
    QFETCH(ChineseConversion, conversion);
    QFETCH(QString, config);
    QFETCH(bool, traditionalInput);
    const QString folder = ChineseConverter::dictionaryFolder();
    const auto reference = loadOpenccConverter(folder, config);
    // If loading failed the converter is null, and the message gives the file at fault.
    QVERIFY2(reference.converter, qPrintable(reference.failedFile));

    QByteArray text = NovelText().make(2 * 1000 * 1000);
    // Where segmentation and the chain part ways, and text beside Chinese.
    text += "我们的软件在内存里。后来皇后的头发干了，他干活很干净。\n"
            "𠮷野家的鱼香肉丝，éà ASCII 123，一只猫只是在台上看了看钟表；鬆了一口氣\n"
            "数据库、服务器、打印机、鼠标和硬盘，信息和网络，出租车和自行车。\n";
    // The generated text is Simplified and would leave t2s little to do, so OpenCC turns it into
    // Traditional first.
    if (traditionalInput) {
        const auto toTraditional = loadOpenccConverter(folder, u"s2t.json"_s);
        QVERIFY(toTraditional.converter);
        text = QByteArray::fromStdString(toTraditional.converter->Convert(text.toStdString()));
    }
    const QByteArray expected = QByteArray::fromStdString(reference.converter->Convert(text.toStdString()));
    // Equal texts would mean that the reference changed nothing, and a converter that merely
    // copies its input would pass.
    QVERIFY(expected != text);
    // 100007 leaves a remainder when divided by 3, so the cuts between pieces drift through the
    // characters instead of falling at the same place in each.
    const QByteArray converted = convert(conversion, chunks(text, 100 * 1000 + 7));
    // Lines are split only after a mismatch, so the message shows the first differing line and not
    // megabytes of text.
    if (converted != expected) {
        const QList<QByteArray> got = converted.split('\n'), want = expected.split('\n');
        for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
            QVERIFY2(got[i] == want[i], qPrintable(u"line %1: %2 instead of %3"_s.arg(i + 1).arg(
                QString::fromUtf8(got[i]), QString::fromUtf8(want[i]))));
        // Reached when all the shared lines agree: the difference must then be in the number of
        // lines, so a mismatch cannot go unreported.
        QCOMPARE(got.size(), want.size());
    }
}

QTEST_GUILESS_MAIN(TestChineseConverter)
#include "tst_chineseconverter.moc"
