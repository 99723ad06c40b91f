/*
 * Writes small files to a temporary folder, has readFilePreview read them back, and compares the
 * result field by field. One table covers readable files, with their detected or chosen encoding,
 * their text and whether it was cut; the other covers paths that cannot be read and the reason
 * reported. Qt Test calls each _data function first, then runs the test of the same name once per
 * row.
 */
#include "FilePreview.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using Status = FilePreview::Status;

class TestFilePreview : public QObject
{
    Q_OBJECT

private slots:
    void preview_showsTheStart_data();
    void preview_showsTheStart();
    void preview_unreadable_saysWhy_data();
    void preview_unreadable_saysWhy();
};

namespace {

// Built once, on the first call. Its Chinese characters take three bytes each in UTF-8, so the
// encodings in the table give clearly different bytes for the same text.
const QString &sentence()
{
    static const QString text = u"第一章 夜行\n夜色渐深，城外的山路上只剩下风声。他提着灯笼走了很久。\n"_s;
    return text;
}

} // namespace

void TestFilePreview::preview_showsTheStart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("chosen");
    QTest::addColumn<Status>("status");
    QTest::addColumn<TextEncoding>("encoding"); // the one detected
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");

    QTest::newRow("UTF-8") << sentence().toUtf8() << TextEncoding::Unknown << Status::Text << TextEncoding::Utf8
                           << sentence() << false;
    QTest::newRow("GBK, decoded") << encodeText("GB18030", sentence()) << TextEncoding::Unknown << Status::Text
                                  << TextEncoding::Gb18030 << sentence() << false;
    // utf16() gives code units in the machine's own byte order, which agrees with the FF FE mark
    // on a little-endian one. size() counts those units, hence two bytes for each. The mark itself
    // is not expected in the text.
    QTest::newRow("UTF-16 with its mark")
            << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(sentence().utf16()), sentence().size() * 2)
            << TextEncoding::Unknown << Status::Text << TextEncoding::Utf16LEBom << sentence() << false;
    // Chosen by hand: read so, whatever the detector thinks.
    QTest::newRow("an encoding chosen") << QByteArray("caf\xE9 cr\xE8me\n") << TextEncoding::Windows1252
                                        << Status::Text << TextEncoding::Windows1252 << u"café crème\n"_s << false;
    // Each QChar takes at least one byte in UTF-8, so three times PreviewSize in length is sure to
    // exceed the limit in bytes.
    QString longText;
    while (longText.size() < 3 * PreviewSize)
        longText += sentence();
    // As many whole characters as fit.
    QString start;
    // The limit counts UTF-8 bytes, not characters: with two bytes left, a three-byte 夜 no longer
    // fits and ends the loop. Going by single QChars is enough because sentence() has no surrogate
    // pairs.
    for (const QChar c : longText) {
        if ((start + c).toUtf8().size() > PreviewSize)
            break;
        start += c;
    }
    QTest::newRow("only the start of a long file")
            << longText.toUtf8() << TextEncoding::Unknown << Status::Text << TextEncoding::Utf8
            << start << true;
    QTest::newRow("empty") << QByteArray() << TextEncoding::Unknown << Status::Empty << TextEncoding::Ascii
                           << QString() << false;
    // The file is three bytes long and still counts as empty, since nothing follows the mark.
    QTest::newRow("a byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << TextEncoding::Unknown << Status::Empty
                                             << TextEncoding::Utf8Bom << QString() << false;
    // The length is passed because the literal holds zero bytes, at the first of which a plain C
    // string would end.
    QByteArray binary("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    // 37 is odd, so the values (11, 48, 85 and so on) pass through all 256 bytes before repeating.
    for (int i = 0; i < 2000; ++i)
        binary.append(char((i * 37 + 11) % 256));
    QTest::newRow("not text") << binary << TextEncoding::Unknown << Status::NotText << TextEncoding::Unknown
                              << QString() << false;
}

void TestFilePreview::preview_showsTheStart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, chosen);
    QFETCH(Status, status);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);
    QFETCH(bool, cut);
    // Bytes are meant to be empty in one row only; in another row it means the text could not be
    // encoded on this system.
    if (bytes.isEmpty() && QByteArray(QTest::currentDataTag()) != "empty")
        QSKIP(NotEncodableHere);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"第1章.txt"_s);
    QVERIFY(writeFile(path, bytes));
    const FilePreview preview = readFilePreview(path, chosen);
    QCOMPARE(preview.status, status);
    QCOMPARE(preview.size, bytes.size());
    // The encoding is compared only where it was detected and the file is text; for the other rows
    // the column is not checked.
    if (chosen == TextEncoding::Unknown && status != Status::NotText)
        QCOMPARE(preview.properties.encoding, encoding);
    QCOMPARE(preview.chosen, chosen);
    QCOMPARE(preview.text, text);
    QCOMPARE(preview.cut, cut);
    // Holds for the long file too: a character split by the limit must not be reported as invalid
    // bytes.
    QCOMPARE(preview.invalidAt, -1);
}

void TestFilePreview::preview_unreadable_saysWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<SizeProblem>("problem");
    QTest::newRow("missing") << u"gone.txt"_s << SizeProblem::Unreadable;
    QTest::newRow("a folder") << u"folder.txt"_s << SizeProblem::Folder;
}

void TestFilePreview::preview_unreadable_saysWhy()
{
    QFETCH(QString, name);
    QFETCH(SizeProblem, problem);
    QTemporaryDir dir;
    // Made for both rows. The folder bears a .txt name, so the name alone cannot tell it from a
    // file.
    QVERIFY(QDir(dir.path()).mkdir(u"folder.txt"_s));
    const FilePreview preview = readFilePreview(dir.filePath(name));
    QCOMPARE(preview.status, Status::Unreadable);
    QCOMPARE(preview.problem, problem);
    QVERIFY(preview.text.isEmpty());
}

QTEST_GUILESS_MAIN(TestFilePreview)
#include "tst_filepreview.moc"
