#include "UserTexts.h"

#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TextTranscoder::Error)
Q_DECLARE_METATYPE(UserTexts::Interface)
Q_DECLARE_METATYPE(OutputEncoding)

namespace {

MergeResult failedOn(MergeResult::Problem problem)
{
    MergeResult r;
    r.status = MergeResult::Failed;
    r.failedPath = u"第1章.txt"_s;
    r.problem = problem;
    return r;
}

} // namespace

class TestUserTexts : public QObject
{
    Q_OBJECT

private slots:
    void conversionReason_saysWhere_data();
    void conversionReason_saysWhere();
    void conversionFailure_namesTheOutputEncoding();
    void uncertainEncoding_advisesWhatTheInterfaceOffers_data();
    void uncertainEncoding_advisesWhatTheInterfaceOffers();
    void unencodable_namesCharacterLineAndWayOut_data();
    void unencodable_namesCharacterLineAndWayOut();
    void unencodableHeading_notConverting_namesInputsEncoding_data();
    void unencodableHeading_notConverting_namesInputsEncoding();
    void noRoom_givesBothSizes();
    void fileError_windowsCodeSaidAsErrno();
    void mergeFailure_namesSideAndFile();
};

void TestUserTexts::conversionReason_saysWhere_data()
{
    QTest::addColumn<TextTranscoder::Error>("error");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("expected");
    using E = TextTranscoder::Error;
    // Offsets count from one, as people do.
    QTest::newRow("invalid") << E::Invalid << qint64(34) << TextEncoding::ShiftJis
                             << u"第35个字节起的内容不是有效的Shift_JIS文本"_s;
    QTest::newRow("cut at the end") << E::IncompleteAtEnd << qint64(2) << TextEncoding::Gb18030
                                    << u"文件结尾是不完整的GB18030/GBK字符（第3个字节起）"_s;
    QTest::newRow("byte-order mark named") << E::Invalid << qint64(3) << TextEncoding::Utf8Bom
                                           << u"第4个字节起的内容不是有效的UTF-8（带BOM）文本"_s;
    QTest::newRow("unknown encoding") << E::UnknownEncoding << qint64(0) << TextEncoding::Unknown
                                      << u"无法识别文件的编码，不能转换为UTF-8"_s;
    QTest::newRow("no converter here") << E::Unsupported << qint64(0) << TextEncoding::EucJp
                                       << u"此系统不能转换EUC-JP编码"_s;
}

// Whatever the inputs were converted to is named, not always UTF-8.
void TestUserTexts::conversionFailure_namesTheOutputEncoding()
{
    QCOMPARE(UserTexts::conversionReason(TextTranscoder::Error::UnknownEncoding, 0, TextEncoding::Unknown,
                                         OutputEncoding::Utf8Bom),
             u"无法识别文件的编码，不能转换为UTF-8（带BOM）"_s);
    MergeResult r = failedOn(MergeResult::Problem::Conversion);
    r.outputEncoding = OutputEncoding::Gb18030;
    r.conversionError = TextTranscoder::Error::Invalid;
    r.errorOffset = 9;
    r.encoding = TextEncoding::Big5;
    QCOMPARE(UserTexts::mergeFailure(r, UserTexts::Interface::CommandLine),
             u"文件合并失败，没有写入任何内容。\n\n无法转换为GB18030的文件：\n第1章.txt\n\n原因：第10个字节起的内容不是有效的Big5文本"_s);
}

void TestUserTexts::conversionReason_saysWhere()
{
    QFETCH(TextTranscoder::Error, error);
    QFETCH(qint64, offset);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, expected);
    QCOMPARE(UserTexts::conversionReason(error, offset, encoding), expected);
}

void TestUserTexts::uncertainEncoding_advisesWhatTheInterfaceOffers_data()
{
    QTest::addColumn<UserTexts::Interface>("where");
    QTest::addColumn<QString>("expected");
    QTest::newRow("window: the list's menu")
            << UserTexts::Interface::Window
            << u"文字太少，无法可靠地判断它的编码（可能是Big5），没有转换。请在文件列表的右键菜单“编码”中为它指定编码"_s;
    QTest::newRow("command line: no list there")
            << UserTexts::Interface::CommandLine
            << u"文字太少，无法可靠地判断它的编码（可能是Big5），没有转换。去掉 --encoding、--line-breaks、--utf8 和 --to-… 可按原样合并"_s;
}

void TestUserTexts::uncertainEncoding_advisesWhatTheInterfaceOffers()
{
    QFETCH(UserTexts::Interface, where);
    QFETCH(QString, expected);
    MergeResult r = failedOn(MergeResult::Problem::UncertainEncoding);
    r.encoding = TextEncoding::Big5;
    QCOMPARE(UserTexts::failureReason(r, where), expected);
    QVERIFY(UserTexts::mergeFailure(r, where).contains(u"无法转换为UTF-8的文件"_s));
}

void TestUserTexts::unencodable_namesCharacterLineAndWayOut_data()
{
    QTest::addColumn<UserTexts::Interface>("where");
    QTest::addColumn<OutputEncoding>("encoding");
    QTest::addColumn<uint>("character");
    QTest::addColumn<qint64>("line"); // 0: in the heading
    QTest::addColumn<QString>("expected");
    const auto window = UserTexts::Interface::Window;
    const auto commandLine = UserTexts::Interface::CommandLine;
    QTest::newRow("window: the menu")
        << window << OutputEncoding::Big5 << 0x20BB7u << qint64(12)
        << u"文件合并失败，没有写入任何内容。\n\n无法转换为Big5的文件：\n第1章.txt\n\n原因：第12行的字符“𠮷”（U+20BB7）"
           u"无法用Big5编码表示。请在文件列表的右键菜单“输出编码”中选择能表示它的编码（如UTF-8）"_s;
    QTest::newRow("command line: --encoding, a code of four digits")
        << commandLine << OutputEncoding::Gb18030 << 0xE9u << qint64(1)
        << u"文件合并失败，没有写入任何内容。\n\n无法转换为GB18030的文件：\n第1章.txt\n\n原因：第1行的字符“é”（U+00E9）"
           u"无法用GB18030编码表示。请用 --encoding 选择能表示它的编码（如 --encoding utf-8）"_s;
    QTest::newRow("heading, in the window")
        << window << OutputEncoding::Big5 << 0x3042u << qint64(0)
        << u"文件合并失败，没有写入任何内容。\n\n无法转换为Big5的文件：\n第1章.txt\n\n原因：文件名中的字符“あ”（U+3042）"
           u"无法用Big5编码表示，不能作为标题写入。请在文件列表的右键菜单“输出编码”中选择能表示它的编码（如UTF-8）"_s;
}

void TestUserTexts::unencodable_namesCharacterLineAndWayOut()
{
    QFETCH(UserTexts::Interface, where);
    QFETCH(OutputEncoding, encoding);
    QFETCH(uint, character);
    QFETCH(qint64, line);
    QFETCH(QString, expected);
    MergeResult r = failedOn(MergeResult::Problem::Unencodable);
    r.outputEncoding = encoding;
    r.character = character;
    r.line = line;
    QCOMPARE(UserTexts::mergeFailure(r, where), expected);
}

void TestUserTexts::unencodableHeading_notConverting_namesInputsEncoding_data()
{
    QTest::addColumn<UserTexts::Interface>("where");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("expected");
    QTest::newRow("window, Big5")
        << UserTexts::Interface::Window << TextEncoding::Big5
        << u"文件合并失败，没有写入任何内容。\n\n无法转换为Big5的文件：\n第1章.txt\n\n原因：文件名中的字符“𠮷”（U+20BB7）"
           u"无法用Big5编码表示，不能作为标题写入。请在文件列表的右键菜单“输出编码”中选择能表示它的编码（如UTF-8）"_s;
    QTest::newRow("command line, Shift_JIS")
        << UserTexts::Interface::CommandLine << TextEncoding::ShiftJis
        << u"文件合并失败，没有写入任何内容。\n\n无法转换为Shift_JIS的文件：\n第1章.txt\n\n原因：文件名中的字符“𠮷”（U+20BB7）"
           u"无法用Shift_JIS编码表示，不能作为标题写入。请用 --encoding 选择能表示它的编码（如 --encoding utf-8）"_s;
}

// Without conversion the heading's encoding is the input's own, and the
// message names it, not "不转换".
void TestUserTexts::unencodableHeading_notConverting_namesInputsEncoding()
{
    QFETCH(UserTexts::Interface, where);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, expected);
    const MergeResult r
        = MergeResult::unencodable(u"第1章.txt"_s, OutputEncoding::Unchanged, encoding, U'\U00020BB7', 0);
    QCOMPARE(UserTexts::mergeFailure(r, where), expected);
}

void TestUserTexts::noRoom_givesBothSizes()
{
    MergeResult r = failedOn(MergeResult::Problem::NoRoom);
    r.failedOnOutput = true;
    r.bytesNeeded = qint64(4) << 30;
    r.bytesAvailable = qint64(1229) << 20;
    QCOMPARE(UserTexts::failureReason(r, UserTexts::Interface::CommandLine),
             u"磁盘空间不足：需要 4.00 GB，只有 1.20 GB 可用"_s);
}

// Windows reports its own numbers; the user reads the same words as on Linux.
void TestUserTexts::fileError_windowsCodeSaidAsErrno()
{
    FileIo::FileError error;
    error.codeKind = FileIo::FileError::CodeKind::Windows;
    error.code = 2; // ERROR_FILE_NOT_FOUND
    QCOMPARE(UserTexts::fileErrorReason(error), u"找不到该文件或其所在的文件夹"_s);
    error.code = 5; // ERROR_ACCESS_DENIED
    QCOMPARE(UserTexts::fileErrorReason(error), u"没有访问权限"_s);
    error.code = 0x12345678;
    error.systemText = u"odd failure"_s;
    QCOMPARE(UserTexts::fileErrorReason(error), u"系统提示：odd failure"_s);
}

void TestUserTexts::mergeFailure_namesSideAndFile()
{
    MergeResult r = failedOn(MergeResult::Problem::File);
    r.fileError.codeKind = FileIo::FileError::CodeKind::Errno;
    r.fileError.code = EACCES;
    QCOMPARE(UserTexts::mergeFailure(r, UserTexts::Interface::Window),
             u"文件合并失败，没有写入任何内容。\n\n无法读取文件：\n第1章.txt\n\n原因：没有访问权限"_s);
    r.failedOnOutput = true;
    QVERIFY(UserTexts::mergeFailure(r, UserTexts::Interface::CommandLine).contains(u"无法写入文件：\n第1章.txt"_s));
}

QTEST_GUILESS_MAIN(TestUserTexts)
#include "tst_usertexts.moc"
