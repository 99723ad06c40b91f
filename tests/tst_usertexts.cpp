/*
 * Pins down the Chinese sentences that UserTexts makes out of a failed merge, a file error or the
 * note on a successful merge. The tests fill in a MergeResult or FileError by hand, or get one
 * from MergeResult's own factory functions, and compare the resulting text, so no merge runs and
 * no file is touched. Most sentences come in tables: a _data function pairs the facts with the
 * expected text, and the test of the same name runs once for each row. Where a row also carries an
 * Interface, the same facts must lead to advice that fits either the window or the command line.
 */
#include "UserTexts.h"

#include <QDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

// Makes these types known to Qt's meta-type system, through which addColumn() and QFETCH pass the
// values of a table.
Q_DECLARE_METATYPE(TextTranscoder::Error)
Q_DECLARE_METATYPE(UserTexts::Interface)
Q_DECLARE_METATYPE(OutputEncoding)
Q_DECLARE_METATYPE(FileIo::FileError)

namespace {

// The common start of most failures here. Fields not set keep MergeResult's defaults, and each
// test adds just the facts its problem needs. The path is part of many expected messages, so
// changing it here means changing those too.
MergeResult failedOn(MergeResult::Problem problem)
{
    MergeResult r;
    r.status = MergeResult::Failed;
    r.failedPath = u"第1章.txt"_s;
    r.problem = problem;
    return r;
}

} // namespace

// Each test builds its own values, so the tests can run alone or in another order.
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
    void wrongEncoding_advisesWhatTheInterfaceOffers_data();
    void wrongEncoding_advisesWhatTheInterfaceOffers();
    void folderInput_commandLineSuggestsAWildcard_data();
    void folderInput_commandLineSuggestsAWildcard();
    void noRoom_givesBothSizes();
    void fileError_saysTheFact_data();
    void fileError_saysTheFact();
    void fileError_windowsCodeSaidAsErrno();
    void dictionaries_nameTheFileAndNoInput();
    void mergeFailure_namesSideAndFile();
    void bookRefused_saysWhy_data();
    void bookRefused_saysWhy();
    void mergeNote_countsDroppedCharacters();
};

// The offset passed in counts from zero and the sentence from one: 34 becomes byte 35, and 2
// becomes byte 3. The last two rows expect no position at all, since there the conversion fails
// for the encoding as a whole and not at some byte.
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
    // Offset 3 is the first byte after the three bytes of the mark. The mark is therefore counted
    // like any other bytes, and the sentence says byte 4.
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
    // Two encodings appear in one message and must not be swapped: the output's (GB18030) in the
    // line above the file name, the input's (Big5) in the reason. Offset 9 is shown as byte 10,
    // and the command line's advice follows after a full stop.
    MergeResult r = failedOn(MergeResult::Problem::Conversion);
    r.outputEncoding = OutputEncoding::Gb18030;
    r.conversionError = TextTranscoder::Error::Invalid;
    r.errorOffset = 9;
    r.encoding = TextEncoding::Big5;
    QCOMPARE(UserTexts::mergeFailure(r, UserTexts::Interface::CommandLine),
             u"文件合并失败，没有写入任何内容。\n\n无法转换为GB18030的文件：\n第1章.txt\n\n原因：第10个字节起的内容不是有效的Big5文本。请用 --input-encoding 指定它的编码"_s);
}

void TestUserTexts::conversionReason_saysWhere()
{
    QFETCH(TextTranscoder::Error, error);
    QFETCH(qint64, offset);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, expected);
    // The output encoding is left out here, and the row for an unknown encoding then expects UTF-8
    // as the target.
    QCOMPARE(UserTexts::conversionReason(error, offset, encoding), expected);
}

// The guessed encoding is offered as a possibility, never as a fact. The command line gets two
// ways out: name the input's encoding, with the guess reused as the sample argument "big5", or
// drop the converting options and merge the bytes as they are. The window points to its menu
// alone.
void TestUserTexts::uncertainEncoding_advisesWhatTheInterfaceOffers_data()
{
    QTest::addColumn<UserTexts::Interface>("where");
    QTest::addColumn<QString>("expected");
    QTest::newRow("window: the list's menu")
            << UserTexts::Interface::Window
            << u"文字太少，无法可靠地判断它的编码（可能是Big5），没有转换。请在文件列表的右键菜单“编码”中为它指定编码"_s;
    QTest::newRow("command line: no list there")
            << UserTexts::Interface::CommandLine
            << u"文字太少，无法可靠地判断它的编码（可能是Big5），没有转换。请用 --input-encoding 指定它的编码（如 --input-encoding big5），或去掉 --encoding、--line-breaks、--utf8 和 --to-… 按原样合并"_s;
}

void TestUserTexts::uncertainEncoding_advisesWhatTheInterfaceOffers()
{
    QFETCH(UserTexts::Interface, where);
    QFETCH(QString, expected);
    MergeResult r = failedOn(MergeResult::Problem::UncertainEncoding);
    r.encoding = TextEncoding::Big5;
    QCOMPARE(UserTexts::failureReason(r, where), expected);
    // The line above the file name depends on the problem: here it says that the file could not be
    // converted, not that it could not be read. No output encoding was set, so UTF-8 is the one
    // named.
    QVERIFY(UserTexts::mergeFailure(r, where).contains(u"无法转换为UTF-8的文件"_s));
}

void TestUserTexts::unencodable_namesCharacterLineAndWayOut_data()
{
    QTest::addColumn<UserTexts::Interface>("where");
    QTest::addColumn<OutputEncoding>("encoding");
    // Holds a whole code point, not a UTF-16 unit, so that characters beyond U+FFFF fit.
    QTest::addColumn<uint>("character");
    QTest::addColumn<qint64>("line"); // 0: in the heading
    QTest::addColumn<QString>("expected");
    const auto window = UserTexts::Interface::Window;
    const auto commandLine = UserTexts::Interface::CommandLine;
    // U+20BB7 takes two UTF-16 units (D842 DFB7), so the message has to put the character together
    // from its code point and write five digits. Treating it as a single 16-bit unit would show
    // another character.
    QTest::newRow("window: the menu")
        << window << OutputEncoding::Big5 << 0x20BB7u << qint64(12)
        << u"文件合并失败，没有写入任何内容。\n\n无法转换为Big5的文件：\n第1章.txt\n\n原因：第12行的字符“𠮷”（U+20BB7）"
           u"无法用Big5编码表示。请在文件列表的右键菜单“输出编码”中选择能表示它的编码（如UTF-8）"_s;
    // Codes below four digits are padded with zeros: 0xE9 is written U+00E9. The line is shown as
    // given, since it already counts from one, unlike the byte offsets.
    QTest::newRow("command line: --encoding, a code of four digits")
        << commandLine << OutputEncoding::Gb18030 << 0xE9u << qint64(1)
        << u"文件合并失败，没有写入任何内容。\n\n无法转换为GB18030的文件：\n第1章.txt\n\n原因：第1行的字符“é”（U+00E9）"
           u"无法用GB18030编码表示。请用 --encoding 选择能表示它的编码（如 --encoding utf-8）"_s;
    // Lines of text start at 1, which leaves 0 free to mean the heading. The sentence then blames
    // the file name instead of a line and adds that the name cannot be written as a heading.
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

// The advice is still to choose an output encoding, although none was chosen: converting to UTF-8
// is what gives the heading an encoding that can hold the character.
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

void TestUserTexts::wrongEncoding_advisesWhatTheInterfaceOffers_data()
{
    QTest::addColumn<UserTexts::Interface>("where");
    QTest::addColumn<TextTranscoder::Error>("error");
    QTest::addColumn<QString>("expected");
    using E = TextTranscoder::Error;
    using I = UserTexts::Interface;
    // Both pieces of advice are joined to the reason with a full stop, which the rows add
    // themselves. The last row has neither, and would fail if advice were appended to every
    // conversion error.
    const QString window = u"请在文件列表的右键菜单“编码”中为它指定编码"_s;
    const QString commandLine = u"请用 --input-encoding 指定它的编码"_s;
    // A 29-byte GBK chapter: too short to be told, not converted.
    QTest::newRow("unknown, window") << I::Window << E::UnknownEncoding
                                     << u"无法识别文件的编码，不能转换为UTF-8。"_s + window;
    QTest::newRow("unknown, command line") << I::CommandLine << E::UnknownEncoding
                                           << u"无法识别文件的编码，不能转换为UTF-8。"_s + commandLine;
    QTest::newRow("not valid in the one detected, window")
        << I::Window << E::Invalid << u"第10个字节起的内容不是有效的Big5文本。"_s + window;
    QTest::newRow("cut at the end, command line")
        << I::CommandLine << E::IncompleteAtEnd << u"文件结尾是不完整的Big5字符（第10个字节起）。"_s + commandLine;
    // Nothing the person chooses helps where the system has no converter.
    QTest::newRow("no converter here, window") << I::Window << E::Unsupported << u"此系统不能转换Big5编码"_s;
}

void TestUserTexts::wrongEncoding_advisesWhatTheInterfaceOffers()
{
    QFETCH(UserTexts::Interface, where);
    QFETCH(TextTranscoder::Error, error);
    QFETCH(QString, expected);
    MergeResult r = failedOn(MergeResult::Problem::Conversion);
    r.conversionError = error;
    r.errorOffset = 9;
    // An unknown encoding has no name to show, so that error goes with Unknown. The other errors
    // arise while reading the file as some particular encoding, here Big5. The fixed offset 9 is
    // why the rows expect byte 10.
    r.encoding = error == TextTranscoder::Error::UnknownEncoding ? TextEncoding::Unknown : TextEncoding::Big5;
    QCOMPARE(UserTexts::failureReason(r, where), expected);
}

void TestUserTexts::folderInput_commandLineSuggestsAWildcard_data()
{
    QTest::addColumn<UserTexts::Interface>("where");
    QTest::addColumn<bool>("output");
    QTest::addColumn<QString>("expected");
    const QString folder = u"这是一个文件夹，不是文件"_s;
    QTest::newRow("an input, command line")
        << UserTexts::Interface::CommandLine << false
        << folder + u"；要合并其中的文本文件，请写作 "_s + QDir::toNativeSeparators(u"章节/*.txt"_s);
    // A pattern for several files would make no sense as the one file to write, so the output gets
    // the bare fact.
    QTest::newRow("the output, command line") << UserTexts::Interface::CommandLine << true << folder;
    QTest::newRow("an input, window: the list adds a folder's files") << UserTexts::Interface::Window << false
                                                                       << folder;
}

void TestUserTexts::folderInput_commandLineSuggestsAWildcard()
{
    QFETCH(UserTexts::Interface, where);
    QFETCH(bool, output);
    QFETCH(QString, expected);
    MergeResult r = failedOn(MergeResult::Problem::File);
    // Replaces the path set by failedOn(), because the suggested pattern starts with this name.
    r.failedPath = u"章节"_s;
    r.failedOnOutput = output;
    // The kind is the one fact given about the error. No code is set, so the sentence has to come
    // from the kind alone.
    r.fileError.kind = FileIo::FileKind::Folder;
    QCOMPARE(UserTexts::failureReason(r, where), expected);
}

void TestUserTexts::noRoom_givesBothSizes()
{
    MergeResult r = failedOn(MergeResult::Problem::NoRoom);
    r.failedOnOutput = true;
    // Sizes are shown in binary units with two decimals: 4 << 30 bytes are 4.00 GB, and 1229 << 20
    // bytes are 1229 / 1024, or 1.20 GB. The cast comes before the shift because 4 << 30 does not
    // fit in a 32-bit int.
    r.bytesNeeded = qint64(4) << 30;
    r.bytesAvailable = qint64(1229) << 20;
    QCOMPARE(UserTexts::failureReason(r, UserTexts::Interface::CommandLine),
             u"磁盘空间不足：需要 4.00 GB，只有 1.20 GB 可用"_s);
}

void TestUserTexts::fileError_saysTheFact_data()
{
    QTest::addColumn<FileIo::FileError>("error");
    QTest::addColumn<QString>("expected");

    // The plain case, an errno value and nothing else. The constants are used instead of numbers
    // because their values differ between platforms.
    const auto withErrno = [](int code) {
        FileIo::FileError e;
        e.codeKind = FileIo::FileError::CodeKind::Errno;
        e.code = code;
        return e;
    };
    // EACCES alone would read 没有访问权限, so a row made here fails if the code is looked at before the
    // kind.
    const auto ofKind = [&](FileIo::FileKind kind) {
        FileIo::FileError e = withErrno(EACCES); // the kind says more than the call's code
        e.kind = kind;
        return e;
    };
    // These four errors carry a more exact fact beside an ordinary code, and that fact must win.
    // ENOENT alone would say that the file was not found, which hides that the name is unreadable
    // or that the whole drive or network share is missing. EACCES alone would speak of access
    // rights where the file is merely read-only.
    FileIo::FileError unusable = withErrno(ENOENT);
    unusable.unusableName = true;
    FileIo::FileError readOnly = withErrno(EACCES);
    readOnly.readOnly = true;
    FileIo::FileError drive = withErrno(ENOENT);
    drive.missingRoot = u"Q:"_s;
    FileIo::FileError share = withErrno(ENOENT);
    share.missingRoot = u"\\\\host\\share"_s;
    // Has no code at all, just the system's own text. That text is quoted behind a prefix which
    // marks it as the system's words.
    FileIo::FileError device;
    device.operation = FileIo::FileError::Operation::Write;
    device.systemText = u"test device is full"_s;

    QTest::newRow("unusable name")
        << unusable << u"文件名中有无法识别的字符（可能不是UTF-8编码，例如从压缩包解出的GBK文件名），"
                       u"无法确定它指的是哪个文件；请先把文件改名"_s;
    QTest::newRow("read-only output") << readOnly << u"目标文件是只读的"_s;
    QTest::newRow("missing drive") << drive << u"找不到驱动器 Q:"_s;
    QTest::newRow("missing share") << share << u"找不到网络位置 \\\\host\\share"_s;
    QTest::newRow("folder") << ofKind(FileIo::FileKind::Folder) << u"这是一个文件夹，不是文件"_s;
    QTest::newRow("device") << ofKind(FileIo::FileKind::Device) << u"这是一个设备，不是普通文件"_s;
    QTest::newRow("FIFO") << ofKind(FileIo::FileKind::Fifo) << u"这是一个管道（FIFO），不是普通文件"_s;
    QTest::newRow("socket") << ofKind(FileIo::FileKind::Socket) << u"这是一个套接字，不是普通文件"_s;
    QTest::newRow("ENOENT") << withErrno(ENOENT) << u"找不到该文件或其所在的文件夹"_s;
    QTest::newRow("ENOTDIR") << withErrno(ENOTDIR) << u"路径中有一部分不是文件夹"_s;
    // The code alone leads to the same sentence as the Folder kind above, so the user reads one
    // wording whichever way the folder was noticed.
    QTest::newRow("EISDIR") << withErrno(EISDIR) << u"这是一个文件夹，不是文件"_s;
    QTest::newRow("ENAMETOOLONG") << withErrno(ENAMETOOLONG) << u"文件名太长"_s;
    QTest::newRow("EFBIG") << withErrno(EFBIG) << u"文件太大，超出了允许的大小"_s;
    QTest::newRow("ENOSPC") << withErrno(ENOSPC) << u"磁盘空间不足"_s;
    QTest::newRow("EROFS") << withErrno(EROFS) << u"磁盘是只读的"_s;
    QTest::newRow("ELOOP") << withErrno(ELOOP) << u"符号链接的层次太多"_s;
    // This code and ETXTBSY below share one sentence, as both mean to the user that another
    // program holds the file.
    QTest::newRow("EBUSY") << withErrno(EBUSY) << u"文件正被其他程序使用"_s;
    QTest::newRow("ETXTBSY") << withErrno(ETXTBSY) << u"文件正被其他程序使用"_s;
    QTest::newRow("a device's own words") << device << u"系统提示：test device is full"_s;
}

// The facts the merge engine reports (tst_mergeengine), in the user's words.
void TestUserTexts::fileError_saysTheFact()
{
    QFETCH(FileIo::FileError, error);
    QFETCH(QString, expected);
    // No Interface is passed, so these sentences cannot depend on where they are shown. Advice
    // that does, such as the wildcard for a folder, is tested through failureReason() instead.
    QCOMPARE(UserTexts::fileErrorReason(error), expected);
}

// Windows reports its own numbers; the user reads the same words as on Linux.
void TestUserTexts::fileError_windowsCodeSaidAsErrno()
{
    FileIo::FileError error;
    // The kind has to go with the number, because the two sets of numbers overlap: 2 is also
    // ENOENT on Linux, but 5 is EIO there and access denied here. Read as errno, the second check
    // would get the wrong sentence.
    error.codeKind = FileIo::FileError::CodeKind::Windows;
    error.code = 2; // ERROR_FILE_NOT_FOUND
    QCOMPARE(UserTexts::fileErrorReason(error), u"找不到该文件或其所在的文件夹"_s);
    error.code = 5; // ERROR_ACCESS_DENIED
    QCOMPARE(UserTexts::fileErrorReason(error), u"没有访问权限"_s);
    // A number without a sentence of its own falls back to the system's text, with the same prefix
    // as the device row above.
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
    // The same result with just the side changed: the line above the file name turns from reading
    // to writing. The first check relies on failedOnOutput being false by default.
    r.failedOnOutput = true;
    QVERIFY(UserTexts::mergeFailure(r, UserTexts::Interface::CommandLine).contains(u"无法写入文件：\n第1章.txt"_s));
}

// No file is at fault: the message names the dictionary that did not load
// and no input.
void TestUserTexts::dictionaries_nameTheFileAndNoInput()
{
    const QString missing = u"/usr/share/opencc/t2s.json"_s;
    // The path goes into the reason, in brackets. The block that otherwise names a file between
    // the opening sentence and the reason must be missing, which comparing the whole message
    // proves.
    const MergeResult r = MergeResult::dictionariesMissing(missing);
    QCOMPARE(UserTexts::mergeFailure(r, UserTexts::Interface::Window),
             u"文件合并失败，没有写入任何内容。\n\n原因：无法载入简繁转换的词典（/usr/share/opencc/t2s.json），请重新安装本程序"_s);
}

void TestUserTexts::bookRefused_saysWhy_data()
{
    QTest::addColumn<MergeResult>("result");
    QTest::addColumn<QString>("expected");
    // For a file that is no image the problem is all that counts. The size of 100 bytes is passed
    // along but does not appear in the message.
    CoverImage image;
    image.problem = CoverImage::Problem::NotImage;
    QTest::newRow("not an image") << MergeResult::coverRefused(u"封面.jpg"_s, image, 100)
                                  << u"文件合并失败，没有写入任何内容。\n\n不能用作封面的图片：\n封面.jpg\n\n"
                                     u"原因：封面不是JPEG、PNG或GIF图片"_s;
    // Here the byte count decides the wording: 12 << 20 bytes are shown as 12.0 MB beside the
    // limit of 10.0 MB. The 20 by 20 pixels are harmless and stay out of the message.
    image = {CoverImage::Problem::TooLarge, "image/png", "png", 20, 20};
    QTest::newRow("too large") << MergeResult::coverRefused(u"c.png"_s, image, qint64(12) << 20)
                               << u"文件合并失败，没有写入任何内容。\n\n不能用作封面的图片：\nc.png\n\n"
                                  u"原因：封面图片太大（12.0 MB），不能超过10.0 MB"_s;
    // Width comes before height, as the expected 5000×300 shows. Only the width is above 4096, so
    // the sentence has to state that the limit holds for both sides.
    image = {CoverImage::Problem::TooManyPixels, "image/jpeg", "jpg", 5000, 300};
    QTest::newRow("too many pixels") << MergeResult::coverRefused(u"c.jpg"_s, image, 1000)
                                     << u"文件合并失败，没有写入任何内容。\n\n不能用作封面的图片：\nc.jpg\n\n"
                                        u"原因：封面图片太大（5000×300像素），宽和高都不能超过4096像素"_s;
    // The character cannot be seen, so the message gives its code alone, padded to four digits:
    // 0x1 becomes U+0001. No file is named, since the fault lies in what was typed as title or
    // author.
    QTest::newRow("title") << MergeResult::bookTextRefused(MergeResult::BookField::Title, 0x1)
                           << u"文件合并失败，没有写入任何内容。\n\n原因：书名中有电子书不能容纳的字符"
                              u"（U+0001，一个不可见的特殊字符），请删去它"_s;
    QTest::newRow("author") << MergeResult::bookTextRefused(MergeResult::BookField::Author, 0xFFFF)
                            << u"文件合并失败，没有写入任何内容。\n\n原因：作者中有电子书不能容纳的字符"
                               u"（U+FFFF，一个不可见的特殊字符），请删去它"_s;
}

void TestUserTexts::bookRefused_saysWhy()
{
    QFETCH(MergeResult, result);
    QFETCH(QString, expected);
    QCOMPARE(UserTexts::mergeFailure(result, UserTexts::Interface::Window), expected);
}

void TestUserTexts::mergeNote_countsDroppedCharacters()
{
    // With the second argument left out nothing was dropped, and the note is empty. The byte count
    // of 100 never shows up in it.
    QCOMPARE(UserTexts::mergeNote(MergeResult::succeeded(100)), QString());
    QCOMPARE(UserTexts::mergeNote(MergeResult::succeeded(100, 3)), u"文中有3个电子书不能容纳的不可见字符，已略去。"_s);
}

// Building texts needs no widgets and no display, so a QCoreApplication is enough. A test that
// creates a window could not be added here without changing this macro.
QTEST_GUILESS_MAIN(TestUserTexts)
#include "tst_usertexts.moc"
