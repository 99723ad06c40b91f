/*
 * Exercises mergeFiles end to end by writing input files into a fresh temporary folder, merging
 * them into a file or a QIODevice, and comparing the bytes, the MergeResult and the folder listing
 * with what each data row expects. Failures are turned into short strings by factsOf and
 * fileFacts, so a row can state the expected reason as plain text. Rows come from the _data slots,
 * and init and cleanup give each row its own folder. Some tests install process-wide hooks, a file
 * size limit or a dictionary folder, and must put these back before a check can leave the function
 * early.
 */
#include "EncodingDetection.h"
#include "FileIo.h"
#include "ChineseConverter.h"
#include "MergeEngine.h"
#include "NovelText.h"
#include "TestSupport.h"
#include "TextTranscoder.h"

#include "SampleTexts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#ifdef Q_OS_WIN
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#endif
#ifdef Q_OS_UNIX
#  include <fcntl.h>
#  include <sys/resource.h>
#  include <sys/socket.h>
#  include <sys/stat.h>
#  include <sys/sysmacros.h>
#  include <sys/un.h>
#  include <unistd.h>
#endif

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH carry row values through Qt's meta-type system, so the enums used as
// column types are declared to it here, outside any namespace.
Q_DECLARE_METATYPE(OutputEncoding)
Q_DECLARE_METATYPE(OutputLineBreaks)
Q_DECLARE_METATYPE(ChineseConversion)
Q_DECLARE_METATYPE(FileIo::OutputCall::Kind)
Q_DECLARE_METATYPE(FileIo::FileError::Operation)
Q_DECLARE_METATYPE(TextEncoding)

namespace {

// What a failed file call says, the fact that decides the user's words
// first (their words for each are tested in tst_usertexts).
QString fileFacts(const FileIo::FileError &error)
{
    // The checks run from the most specific fact to the least, and the first that holds hides the
    // rest. A read-only file, for instance, is reported as "read-only" whatever error code came
    // with it.
    if (error.unusableName)
        return u"unusable name"_s;
    if (error.readOnly)
        return u"read-only"_s;
    if (!error.missingRoot.isEmpty())
        return u"missing "_s + error.missingRoot;
    // Missing and Regular say nothing about why the call failed, so they leave the switch and the
    // error code below decides. The other kinds are themselves the reason.
    switch (error.kind) {
    case FileIo::FileKind::Folder:
        return u"a folder"_s;
    case FileIo::FileKind::Device:
        return u"a device"_s;
    case FileIo::FileKind::Fifo:
        return u"a FIFO"_s;
    case FileIo::FileKind::Socket:
        return u"a socket"_s;
    case FileIo::FileKind::Other:
        return u"not a plain file"_s;
    case FileIo::FileKind::Missing:
    case FileIo::FileKind::Regular:
        break;
    }
    // The codes the rows name get their symbolic names, so an expected string such as "ENOENT"
    // reads the same on platforms where the numbers differ.
    const std::pair<int, const char *> names[] = {
        {ENOENT, "ENOENT"}, {ENOTDIR, "ENOTDIR"}, {EISDIR, "EISDIR"},   {EACCES, "EACCES"},
        {ENOSPC, "ENOSPC"}, {EFBIG, "EFBIG"},     {EROFS, "EROFS"},     {ENAMETOOLONG, "ENAMETOOLONG"},
        {ELOOP, "ELOOP"},   {EBUSY, "EBUSY"},     {ETXTBSY, "ETXTBSY"},
    };
    const int code = error.errnoCode();
    for (const auto &[value, name] : names) {
        if (code == value)
            return QString::fromLatin1(name);
    }
    // A code outside the table is still reported by its number, which keeps an unexpected failure
    // readable in the test's message.
    if (code != 0)
        return u"errno %1"_s.arg(code);
    // Code 0 means the failure carried no error number. That is the case for a QIODevice with its
    // own error string: failingDevice expects "system: test device is full" from here.
    return u"system: "_s + error.systemText;
}

// A failure in facts, for comparing and for a test's own messages.
QString factsOf(const MergeResult &r)
{
    const QString encoding = encodingName(r.encoding);
    switch (r.problem) {
    case MergeResult::Problem::None:
        // Problem::None covers both success and cancellation, so ok() has to tell them apart.
        return r.ok() ? u"merged"_s : u"cancelled"_s;
    case MergeResult::Problem::File:
        return fileFacts(r.fileError);
    case MergeResult::Problem::UncertainEncoding:
        return u"too little text, maybe "_s + encoding;
    case MergeResult::Problem::Conversion:
        switch (r.conversionError) {
        case TextTranscoder::Error::UnknownEncoding:
            return u"no encoding recognised"_s;
        case TextTranscoder::Error::Unsupported:
            // A missing converter can concern either side. failedOnOutput decides whether the
            // output's key or the input's encoding name is the one printed.
            return u"no converter for "_s + (r.failedOnOutput ? outputEncodingKey(r.outputEncoding) : encoding);
        case TextTranscoder::Error::Invalid:
            // errorOffset counts from zero and the message counts from one. With "abc" before the
            // first bad byte the offset is 3 and the text says "from byte 4".
            return u"not %1 from byte %2"_s.arg(encoding).arg(r.errorOffset + 1);
        case TextTranscoder::Error::IncompleteAtEnd:
            return u"%1 cut at the end, from byte %2"_s.arg(encoding).arg(r.errorOffset + 1);
        case TextTranscoder::Error::None:
            break;
        }
        return u"conversion"_s;
    case MergeResult::Problem::Unencodable:
        // The code point is padded to at least four hex digits: 0xE9 gives U+00E9, while 0x20BB7
        // keeps its five. When the output encoding is Unchanged, the encoding that lacks the
        // character is the input's, hence "its own".
        return u"U+%1 on line %2 not in %3"_s.arg(QString::number(uint(r.character), 16).toUpper().rightJustified(4, u'0'))
            .arg(r.line)
            .arg(r.outputEncoding == OutputEncoding::Unchanged ? u"its own "_s + encoding
                                                               : outputEncodingKey(r.outputEncoding));
    case MergeResult::Problem::NoRoom:
        return u"no room"_s;
    case MergeResult::Problem::Dictionaries:
        return u"dictionaries: "_s + r.dictionaryError;
    case MergeResult::Problem::Cover:
        return u"cover refused: problem %1, %2x%3"_s.arg(int(r.coverProblem)).arg(r.coverWidth).arg(r.coverHeight);
    case MergeResult::Problem::BookText:
        return u"book text refused: U+%1"_s.arg(QString::number(uint(r.character), 16).toUpper());
    case MergeResult::Problem::RulesRefused:
        return u"rules refused: line %1"_s.arg(r.rulesError.line);
    case MergeResult::Problem::RuleGaveUp:
        return u"rule on line %1 gave up on line %2"_s.arg(r.rulesError.line).arg(r.line);
    }
    // Reached only by a value without a case above. Each listed problem returns from its case.
    return QString();
}

// Bytes of every value, CR and LF included, different for each seed.
QByteArray pattern(qint64 size, int seed)
{
    // Left uninitialized because the loop below writes every byte. Multiplying by 31 alone would
    // repeat every 256 bytes; adding i / 251 shifts the sequence as it goes, so a block copied
    // from the wrong place, or twice, shows up in a comparison. For seed 1 the bytes at 0, 1 and
    // 251 are 7, 38 and 109.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7 + i / 251) & 0xff);
    return bytes;
}

#ifdef Q_OS_UNIX
// Lowers the process's file size limit for one scope: writes beyond it fail
// with EFBIG, even for root.
class FileSizeLimit
{
public:
    // A size of 0 means no limit, which lets rows without one use the same code path. The limit
    // applies to the whole process, so an object of this class should live just around the merge
    // and not around the fixture's own writes.
    explicit FileSizeLimit(qint64 bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        if (bytes == 0)
            return;
        // Only the soft limit is changed and the hard one is copied as it was. Raising the soft
        // limit again later therefore needs no privilege.
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(bytes);
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // Restores only what the constructor managed to change. With a size of 0, or after a
        // refused setrlimit, there is nothing to undo.
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_old);
    }

private:
    rlimit m_old {};
    bool m_set = false;
};
#else
// Windows has no file size limit per process.
class FileSizeLimit
{
public:
    // Accepts and ignores the size so that callers compile unchanged. The rows that need a real
    // limit are skipped in failure() on this platform.
    explicit FileSizeLimit(qint64) { }
};
#endif

// Takes capacity bytes, then fails every write, like a disk that fills up.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 capacity)
        : m_capacity(capacity)
    {
        // Opened by the constructor so that the device can be handed to mergeFiles at once.
        // Opening does not fail with a capacity of 0; the first write does.
        open(QIODevice::WriteOnly);
    }
    // What the device accepted, in order. It doubles as the fill level, since the room left is the
    // capacity minus its size.
    QByteArray received;

protected:
    // Reading is refused outright, as the device is opened for writing only; QIODevice requires
    // the override.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        // A write larger than the room left is taken in part and reports the smaller count, and
        // only the next one returns -1. With a capacity of 1 MiB + 5, a first write of 1 MiB
        // leaves room for five bytes: the following write returns 5 and the one after it fails.
        const qint64 room = m_capacity - received.size();
        if (room <= 0) {
            setErrorString(u"test device is full"_s);
            return -1;
        }
        const qint64 n = std::min(room, len);
        received.append(data, n);
        return n;
    }

private:
    qint64 m_capacity;
};

// The UTF-8 byte-order mark. Rows put it before an input to check where the mark is kept, dropped
// or written once.
const QByteArray Utf8Bom("\xEF\xBB\xBF");

// "乱码.txt" in GBK bytes, as names unpacked from a Chinese zip archive are.
const QByteArray GbkName("\xC2\xD2\xC2\xEB.txt");

// Yields an empty array where the system cannot write the text in that encoding; gb18030IsGbkOnly
// and the four-byte rows depend on this.
QByteArray encoded(const char *encoding, const QString &text)
{
    return encodeText(encoding, text);
}

// GB18030 extends GBK, so text made of GBK's characters gets the same two-byte codes from either.
QByteArray gbk(const QString &text)
{
    return encoded("GB18030", text);
}

// Opens a chapter: enough Chinese for a sure verdict.
const QString ChapterOpening = u"第一章 风雨夜归人。那天晚上雨下得很大。"_s;

// The mark is added by hand because the encoder is asked for UTF-16LE by name, a form without one.
// Tests that need text without a mark call encoded directly.
QByteArray utf16LE(const QString &text)
{
    return "\xFF\xFE" + encoded("UTF-16LE", text);
}

// The same with the big-endian mark. Two inputs that differ only in byte order must each get
// breaks and headings in their own order.
QByteArray utf16BE(const QString &text)
{
    return "\xFE\xFF" + encoded("UTF-16BE", text);
}

#ifdef Q_OS_WIN
// The break expected where no input has one to copy. Expectations built with it hold on every
// platform.
const QByteArray NativeBreak("\r\n");
#else
const QByteArray NativeBreak("\n");
#endif

QByteArray big5(const QString &text)
{
    return encoded("Big5", text);
}

// Long enough for a sure verdict of Big5.
const QString TraditionalOpening = SampleTexts::traditionalChinese().at(1);

// Every break of text (CRLF, CR, LF) as lineBreak; an empty one keeps them.
QString withBreaks(QString text, const QString &lineBreak)
{
    // Null and empty both count as "keep", which is what breakOf returns for Keep, so the two
    // functions can be chained without a special case.
    if (lineBreak.isEmpty())
        return text;
    // CRLF must be folded before lone CR, or each CRLF would count as two breaks. The first
    // replace does not look again at its own result: "j\r\r\nk" becomes "j\r\nk" and then
    // "j\n\nk", two breaks for the CR and the CRLF.
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    return text.replace(u'\n', lineBreak);
}

QString breakOf(OutputLineBreaks lineBreaks)
{
    // Keep yields a null string, which withBreaks takes as leaving the text alone.
    return lineBreaks == OutputLineBreaks::CrLf ? u"\r\n"_s : lineBreaks == OutputLineBreaks::Lf ? u"\n"_s : QString();
}

// Where GB18030 is written with GBK's code page (Wine lacks 54936): its
// four-byte codes and the euro sign cannot be written.
bool gb18030IsGbkOnly()
{
    // The probe is U+20BB7, which needs a four-byte code. An empty result shows that this system
    // cannot write those codes.
    return encoded("GB18030", u"𠮷"_s).isEmpty();
}

// The output's calls as the merge makes them, and the one a test makes fail.
QList<FileIo::OutputCall> s_calls;
// Empty means that no call is made to fail. It is process-wide, so a test that sets it has to
// reset it before its first check.
std::optional<FileIo::OutputCall::Kind> s_failingCall;

// Installed as the outputCall hook. The call is recorded before the decision to fail it, so a
// failed call appears in s_calls too. Returning 0 lets the call go ahead; anything else is the
// system error it should report.
int recordCall(const FileIo::OutputCall &call)
{
    s_calls.append(call);
#ifdef Q_OS_WIN
    // The hook answers in the platform's own error numbers. The test that uses it still expects
    // errnoCode() to be EIO on both platforms.
    constexpr int IoError = ERROR_WRITE_FAULT;
#else
    constexpr int IoError = EIO;
#endif
    // An empty optional compares unequal to every kind, so with no failing call chosen this
    // returns 0.
    return s_failingCall == call.kind ? IoError : 0;
}

// Finds the first call of a kind, or the last one when last is set. It returns -1 if there was
// none, and since -1 is below every index, a check that one kind came before another also passes
// when the first kind did not occur.
qsizetype indexOfCall(FileIo::OutputCall::Kind kind, bool last = false)
{
    qsizetype found = -1;
    // Without last the loop ends as soon as something is found; with last it runs on and lets
    // later matches overwrite earlier ones.
    for (qsizetype i = 0; i < s_calls.size() && (found < 0 || last); ++i) {
        if (s_calls.at(i).kind == kind)
            found = i;
    }
    return found;
}

qsizetype countOfCalls(FileIo::OutputCall::Kind kind)
{
    return std::count_if(s_calls.begin(), s_calls.end(),
                         [kind](const FileIo::OutputCall &c) { return c.kind == kind; });
}

} // namespace

// Qt Test runs each slot once for every row of the slot with the same name plus _data, and init
// and cleanup around each of those runs. A test may therefore assume an empty folder, but not that
// the hooks or static variables above were reset for it.
class TestMergeEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void merge_data();
    void merge();
    void outputIsAnInput_getsTheOriginalBytes();
    void failure_data();
    void failure();
    void inputInUse_namesItAndKeepsOutput();
    void refused_saysWhyAndKeepsOutput_data();
    void refused_saysWhyAndKeepsOutput();
    void failingDevice_data();
    void failingDevice();
    void cancel_data();
    void cancel();
    void progress_totalOfInputsFromTheStart();
    void oddFiles_data();
    void oddFiles();
    void kernelCopyStopsShort_restIsRead();
    void readOnlyFullVolume_saysReadOnly();
    void sparseInputOver4GiB_mergedExactly();
    void options_data();
    void options();
    void convert_characterAcrossReads_data();
    void convert_characterAcrossReads();
    void convert_undecodable_failsWithNoOutput_data();
    void convert_undecodable_failsWithNoOutput();
    void convert_fileChangedBeforeItsTurn_readAsItIsThen_data();
    void convert_fileChangedBeforeItsTurn_readAsItIsThen();
    void chosenEncoding_usedInsteadOfDetection_data();
    void chosenEncoding_usedInsteadOfDetection();
    void outputEncodingAndLineBreaks_data();
    void outputEncodingAndLineBreaks();
    void lineBreaksAcrossReads_data();
    void lineBreaksAcrossReads();
    void unencodable_refusedWithCharacterAndLine_data();
    void unencodable_refusedWithCharacterAndLine();

    void chinese_data();
    void chinese();
    void chinese_unencodableAfterConversion_lineOfTheInput();
    void chinese_dictionariesMissing_nothingWritten();
    void headings_data();
    void headings();
    void headingText_data();
    void headingText();
    void durable_syncedThenRenamedThenNameSynced_data();
    void durable_syncedThenRenamedThenNameSynced();
    void durable_failedCall_failsTheMerge_data();
    void durable_failedCall_failsTheMerge();
    void largeInput_convertedInPieces_sameAsOneStream_data();
    void largeInput_convertedInPieces_sameAsOneStream();
private:
    // Row data is built before the test's folder exists, so rows hold bare names and tests pass
    // them through here to get the full path.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Merges into a file and into a device; both must hold expected.
    void expectMerged(const QStringList &inputs, const MergeOptions &options, const QByteArray &expected);

    // Owned by this class: created in init and deleted in cleanup. It is null between runs, so
    // path() may be called only from within a test.
    QTemporaryDir *m_dir = nullptr;
};

// A failing QVERIFY or QCOMPARE returns from this helper only, not from the test that called it.
// The failure is recorded all the same, but the caller carries on with its next statement.
void TestMergeEngine::expectMerged(const QStringList &inputs, const MergeOptions &options, const QByteArray &expected)
{
    const MergeResult r = mergeFiles(inputs, path(u"out.txt"_s), {}, options);
    QVERIFY2(r.ok(), qPrintable(factsOf(r)));
    QCOMPARE(readFile(path(u"out.txt"_s)), expected);
    // The count reported must match the file exactly, including marks, headings and breaks that
    // the merge added itself.
    QCOMPARE(r.bytesWritten, qint64(expected.size()));

    // The second pass covers the output that is not a file: no temporary file, no rename and no
    // kernel copy between descriptors can help there, yet the bytes must be the same.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(mergeFiles(inputs, &buffer, {}, options).ok());
    QCOMPARE(buffer.data(), expected);
}

void TestMergeEngine::initTestCase()
{
#ifdef Q_OS_UNIX
    // Past RLIMIT_FSIZE a write fails with EFBIG, unless the signal kills us first.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void TestMergeEngine::init()
{
    // A new folder for every row means that a listing shows exactly what this row made, and
    // leftovers of an earlier row cannot hide a temporary file.
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestMergeEngine::cleanup()
{
    // Deleting the QTemporaryDir removes the folder with what is in it. Read-only files, mounts
    // and names that Qt cannot spell must be dealt with by the test before this runs.
    delete m_dir;
    m_dir = nullptr;
}

// The order column holds indexes into files, not names. With files "ab" and "c" and the order 0,
// 1, 0, the expected output is "abcab", and the first file is opened twice under one path.
void TestMergeEngine::merge_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<QList<int>>("order");

    const QByteArray bom = "\xEF\xBB\xBF";
    // The inputs give "12\r\n3": without options the merge puts nothing between inputs, even where
    // one ends without a break.
    QTest::newRow("line break inside, none added") << QList<QByteArray>{"1", "2\r\n", "3"} << QList<int>{0, 1, 2};
    QTest::newRow("byte-order mark kept in the middle")
        << QList<QByteArray>{"first\n", bom + "第二\n"} << QList<int>{0, 1};
    QTest::newRow("zero-length input adds nothing") << QList<QByteArray>{"x", "", "y"} << QList<int>{0, 1, 2};
    QTest::newRow("same file twice") << QList<QByteArray>{"ab", "c"} << QList<int>{0, 1, 0};
    QTest::newRow("list order, not name order") << QList<QByteArray>{"A", "B", "C"} << QList<int>{2, 0, 1};
    // Around the 1 MiB buffer (four of Windows' 256 KiB ones) and the switch to
    // the kernel's copy.
    QTest::newRow("inputs across buffer boundaries")
        << QList<QByteArray>{pattern((1 << 20) - 1, 1), pattern(2, 2), pattern((1 << 20) + 1, 3),
                             pattern(3 * (1 << 20) + 7, 4), pattern(1, 5)}
        << QList<int>{0, 1, 2, 3, 4};
    // The large input is 40 MiB and 3 bytes, and the small one comes before and after it. This
    // checks that the buffered bytes and the kernel's copy land in the right order.
    QTest::newRow("large input in several kernel chunks")
        << QList<QByteArray>{pattern(100, 1), pattern(40 * (1 << 20) + 3, 2)} << QList<int>{0, 1, 0};
    // The sizes run from 0 to 1499 twice, 2,248,500 bytes in all. That is more than twice 1 MiB,
    // made of pieces that do not line up with it, with two empty files among them.
    QList<QByteArray> many;
    QList<int> all;
    for (int i = 0; i < 3000; ++i) {
        many.append(pattern(i % 1500, i));
        all.append(i);
    }
    QTest::newRow("many small inputs fill the buffer often") << many << all;
}

// Merges the same inputs to a file and to a buffer and compares both with the plain concatenation
// of the row's bytes.
void TestMergeEngine::merge()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QList<int>, order);

    QStringList inputs;
    QByteArray expected;
    for (int i : order) {
        const QString name = path(u"第%1章.txt"_s.arg(i));
        // An index that occurs again in the order refers to the file already written, so the same
        // path is passed twice instead of a copy.
        if (!QFile::exists(name))
            QVERIFY(writeFile(name, files.at(i)));
        inputs.append(name);
        expected += files.at(i);
    }

    // The output has a folder of its own. The listing below can then demand that it holds the
    // output and nothing else, which a forgotten temporary file would break.
    const QString out = path(u"out/合并.txt"_s);
    QVERIFY(QDir().mkpath(path(u"out"_s)));
    // An older file is put in the output's place so that the merge has to replace it, including
    // where the new contents are shorter, as in the one-letter rows.
    QVERIFY(writeFile(out, "an older file of that name"));
    const MergeResult toFile = mergeFiles(inputs, out);
    QVERIFY2(toFile.ok(), qPrintable(factsOf(toFile)));
    QCOMPARE(toFile.bytesWritten, qint64(expected.size()));
    QVERIFY(readFile(out) == expected);
    QCOMPARE(listing(path(u"out"_s)), QStringList{out});

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const MergeResult toDevice = mergeFiles(inputs, &buffer);
    QVERIFY2(toDevice.ok(), qPrintable(factsOf(toDevice)));
    QVERIFY(buffer.data() == expected);
}

// The output path is also the first and the third input. The result can be right only if the old
// a.txt stays readable until the last input is copied: writing in place would lose it before its
// second turn.
void TestMergeEngine::outputIsAnInput_getsTheOriginalBytes()
{
    const QByteArray a = pattern(3 << 20, 1); // large enough for the kernel copy
    QVERIFY(writeFile(path(u"a.txt"_s), a));
    QVERIFY(writeFile(path(u"b.txt"_s), "bee"));
    const QStringList inputs = {path(u"a.txt"_s), path(u"b.txt"_s), path(u"a.txt"_s)};

    const MergeResult r = mergeFiles(inputs, path(u"a.txt"_s));
    QVERIFY2(r.ok(), qPrintable(factsOf(r)));
    QVERIFY(readFile(path(u"a.txt"_s)) == a + "bee" + a);
    // The folder must hold the two named files and no other, so whatever the merge wrote to in the
    // meantime is gone.
    QCOMPARE(listing(m_dir->path()), (QStringList{path(u"a.txt"_s), path(u"b.txt"_s)}));
}

// sizeLimit is in bytes, 0 for none. failed is the path the result must name, and onOutput says
// which side it was on, so the same kind of error is checked for inputs and for the output.
void TestMergeEngine::failure_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("output");
    QTest::addColumn<qint64>("sizeLimit");
    QTest::addColumn<QString>("failed");
    QTest::addColumn<bool>("onOutput");
    QTest::addColumn<QString>("facts");

    const QStringList ab = {u"a.txt"_s, u"b.txt"_s};
    const QString out = u"out.txt"_s;
    QTest::newRow("missing input") << QStringList{u"a.txt"_s, u"gone.txt"_s, u"b.txt"_s} << out << qint64(0)
                                   << u"gone.txt"_s << false << u"ENOENT"_s;
    QTest::newRow("folder as input") << QStringList{u"a.txt"_s, u"folder.txt"_s} << out << qint64(0)
                                     << u"folder.txt"_s << false << u"a folder"_s;
    QTest::newRow("output folder missing") << ab << u"nowhere/out.txt"_s << qint64(0) << u"nowhere/out.txt"_s
                                           << true << u"ENOENT"_s;
    QTest::newRow("output is a folder") << ab << u"folder.txt"_s << qint64(0) << u"folder.txt"_s << true
                                        << u"a folder"_s;
    QTest::newRow("output folder is a file") << ab << u"a.txt/out.txt"_s << qint64(0) << u"a.txt/out.txt"_s
                                             << true << u"ENOTDIR"_s;
    // 304 characters, beyond the 255 bytes that common file systems allow for one name.
    const QString longName = QString(300, u'x') + u".txt"_s;
    QTest::newRow("output name too long") << ab << longName << qint64(0) << longName << true << u"ENAMETOOLONG"_s;
    // a.txt and b.txt hold 60 KiB each. The 100 KiB limit is thus passed within the second input,
    // while the total is still small.
    QTest::newRow("write limit while buffering") << ab << out << qint64(100 << 10) << out << true
                                                 << u"EFBIG"_s;
    // 60 KiB and then 5 MiB under a limit of 2 MiB: the limit is reached in the middle of the
    // large input.
    QTest::newRow("write limit during kernel copy") << QStringList{u"a.txt"_s, u"big.txt"_s} << out
                                                    << qint64(2 << 20) << out << true
                                                    << u"EFBIG"_s;
}

// Every row expects the same aftermath: the named path and reason, an unchanged folder listing,
// and an old output that still has its contents.
void TestMergeEngine::failure()
{
    QFETCH(QStringList, inputs);
    QFETCH(QString, output);
    QFETCH(qint64, sizeLimit);
    QFETCH(QString, failed);
    QFETCH(bool, onOutput);
    QFETCH(QString, facts);
#ifndef Q_OS_UNIX
    if (sizeLimit > 0)
        QSKIP("needs a per-process file size limit (RLIMIT_FSIZE), which Windows has not");
    if (runningUnderWine() && output.size() > 255)
        QSKIP("Wine reports a name longer than the file system allows as a missing path (Windows: name too long)");
#endif

    QVERIFY(writeFile(path(u"a.txt"_s), pattern(60 << 10, 1)));
    QVERIFY(writeFile(path(u"b.txt"_s), pattern(60 << 10, 2)));
    QVERIFY(writeFile(path(u"big.txt"_s), pattern(5 << 20, 3)));
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder.txt"_s));
    QVERIFY(writeFile(path(u"out.txt"_s), "kept as it was"));
    // Taken after the whole fixture is in place, so any difference later is the merge's doing.
    const QStringList before = listing(m_dir->path());

    QStringList full;
    for (const QString &name : inputs)
        full.append(path(name));
    MergeResult r;
    {
        // The limit ends with this block. It must not be in force for the checks that follow, nor
        // for other writes of the test process, such as a log.
        const FileSizeLimit limit {sizeLimit};
        r = mergeFiles(full, path(output));
    }
    QCOMPARE(r.status, MergeResult::Failed);
    QCOMPARE(r.failedPath, path(failed));
    QCOMPARE(r.failedOnOutput, onOutput);
    QCOMPARE(factsOf(r), facts);
    // An equal listing shows two things at once: no temporary file was left, and no missing folder
    // was created for the output.
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(path(u"out.txt"_s)), QByteArray("kept as it was"));
}

// Another program holds an input without sharing it: Windows refuses the open.
void TestMergeEngine::inputInUse_namesItAndKeepsOutput()
{
#ifndef Q_OS_WIN
    QSKIP("POSIX has no mandatory file locks: a file in use can still be read");
#else
    QVERIFY(writeFile(path(u"a.txt"_s), "a"));
    QVERIFY(writeFile(path(u"用.txt"_s), "b"));
    QVERIFY(writeFile(path(u"out.txt"_s), "kept as it was"));
    // The share mode 0 denies every other open of the file until the handle is closed, even one
    // from this same process. That is enough to stand in for another program.
    const HANDLE holder = CreateFileW(reinterpret_cast<const wchar_t *>(path(u"用.txt"_s).utf16()), GENERIC_READ, 0,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(holder != INVALID_HANDLE_VALUE);
    const QStringList before = listing(m_dir->path());
    const MergeResult r = mergeFiles({path(u"a.txt"_s), path(u"用.txt"_s)}, path(u"out.txt"_s));
    // Closed before the first check, since a failed check returns at once and would leave the file
    // locked against the folder's clean-up.
    CloseHandle(holder);
    QCOMPARE(r.status, MergeResult::Failed);
    QCOMPARE(r.failedPath, path(u"用.txt"_s));
    QVERIFY(!r.failedOnOutput);
    QCOMPARE(factsOf(r), u"EBUSY"_s);
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(path(u"out.txt"_s)), QByteArray("kept as it was"));
#endif
}

void TestMergeEngine::refused_saysWhyAndKeepsOutput_data()
{
    QTest::addColumn<QString>("input"); // the second input; "b.txt" in the test folder when relative
    QTest::addColumn<QString>("output"); // likewise, "out.txt"
    QTest::addColumn<QString>("hold"); // how another program holds the file that fails, if one does
    QTest::addColumn<bool>("onOutput");
    QTest::addColumn<QString>("facts");

    QTest::newRow("read-only output") << u"b.txt"_s << u"readonly.txt"_s << QString() << true << u"read-only"_s;
#ifdef Q_OS_WIN
    const QString q = missingDrive();
    QTest::newRow("output on a missing drive")
        << u"b.txt"_s << q + u"\\out.txt"_s << QString() << true << u"missing %1"_s.arg(q);
    // A drive letter without a backslash is relative to that drive's current folder. The missing
    // root reported must be the drive all the same.
    QTest::newRow("output on a drive-relative name")
        << u"b.txt"_s << q + u"out.txt"_s << QString() << true << u"missing %1"_s.arg(q);
    QTest::newRow("input on a missing drive")
        << q + u"\\b.txt"_s << u"out.txt"_s << QString() << false << u"missing %1"_s.arg(q);
    QTest::newRow("output on a missing share")
        << u"b.txt"_s << u"\\\\txtmerge-nosuchhost\\share\\out.txt"_s << QString() << true
        << u"missing \\\\txtmerge-nosuchhost\\share"_s;
    QTest::newRow("output open in another program")
        << u"b.txt"_s << u"out.txt"_s << u"no-delete"_s << true << u"EBUSY"_s;
    QTest::newRow("input locked by another program")
        << u"b.txt"_s << u"out.txt"_s << u"lock"_s << false << u"EBUSY"_s;
    QTest::newRow("input shared with no other program")
        << u"b.txt"_s << u"out.txt"_s << u"share-none"_s << false << u"EBUSY"_s;
#endif
}

// Refused before a byte is written, and said as the user would put it: the
// old output stays as it was, read-only mark included, and no temporary file
// is left behind.
void TestMergeEngine::refused_saysWhyAndKeepsOutput()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, hold);
    QFETCH(bool, onOutput);
    QFETCH(QString, facts);
    // Names with a colon or a leading backslash are full Windows paths already and are used as
    // they stand; others are placed in the test's folder.
    const auto full
        = [this](const QString &name) { return name.contains(u':') || name.startsWith(u'\\') ? name : path(name); };
    QVERIFY(writeFile(path(u"a.txt"_s), "a"));
    QVERIFY(writeFile(path(u"b.txt"_s), "b"));
    QVERIFY(writeFile(path(u"out.txt"_s), "kept as it was"));
    QVERIFY(writeFile(path(u"readonly.txt"_s), "kept as it was"));
    QVERIFY(setReadOnly(path(u"readonly.txt"_s), true));
    // The read-only mark is taken off even when a check fails, because Windows does not delete a
    // file that carries it and the folder could not be cleaned up.
    const auto writable = qScopeGuard([this] { setReadOnly(path(u"readonly.txt"_s), false); });
    const QString failed = onOutput ? full(output) : full(input);
#ifdef Q_OS_WIN
    if (hold == u"lock" && runningUnderWine())
        QSKIP(
            "Wine keeps byte-range locks from other programs' reads only where they lock too (Windows: a read fails)");
    std::optional<FileHolder> holder;
    // The hold is put on whichever file the row expects to fail, input or output, and is verified
    // first: a hold that did not take would make the row test nothing.
    if (!hold.isEmpty()) {
        holder.emplace(hold, failed);
        QVERIFY(holder->isHolding());
    }
#else
    Q_UNUSED(hold);
#endif
    const QStringList before = listing(m_dir->path());

    const MergeResult r = mergeFiles({ path(u"a.txt"_s), full(input) }, full(output));
    QCOMPARE(r.status, MergeResult::Failed);
    QCOMPARE(r.failedPath, failed);
    QCOMPARE(r.failedOnOutput, onOutput);
    QCOMPARE(factsOf(r), facts);
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(path(u"readonly.txt"_s)), QByteArray("kept as it was"));
    QVERIFY(isReadOnly(path(u"readonly.txt"_s)));
#ifdef Q_OS_WIN
    // The hold is released before out.txt is read back, since in one row that is the very file
    // being held.
    holder.reset();
#endif
    QCOMPARE(readFile(path(u"out.txt"_s)), QByteArray("kept as it was"));
}

void TestMergeEngine::failingDevice_data()
{
    // The number of bytes that FailingDevice accepts before it refuses. It also gives the length
    // of the prefix that must have arrived.
    QTest::addColumn<qint64>("capacity");
    QTest::newRow("fails at the first write") << qint64(0);
    QTest::newRow("fails part-way through a write") << qint64((1 << 20) + 5);
}

void TestMergeEngine::failingDevice()
{
    QFETCH(qint64, capacity);
    // 700 KiB and 900 KiB together pass both capacities, 0 and 1 MiB + 5, so the device is sure to
    // fill up before the end.
    const QByteArray a = pattern(700 << 10, 1), b = pattern(900 << 10, 2);
    QVERIFY(writeFile(path(u"a.txt"_s), a));
    QVERIFY(writeFile(path(u"b.txt"_s), b));

    FailingDevice device(capacity);
    const MergeResult r = mergeFiles({path(u"a.txt"_s), path(u"b.txt"_s)}, &device);
    QCOMPARE(r.status, MergeResult::Failed);
    QVERIFY(r.failedOnOutput);
    // A device has no path, so the side is told by failedOnOutput alone.
    QVERIFY(r.failedPath.isEmpty());
    QCOMPARE(factsOf(r), u"system: test device is full"_s);
    // What arrived must be the exact start of the merged bytes: a short write may lose nothing and
    // repeat nothing. For a capacity of 0 the prefix is empty.
    QVERIFY(device.received == QByteArray(a + b).left(capacity));
}

void TestMergeEngine::cancel_data()
{
    QTest::addColumn<qint64>("cancelAfter"); // bytes; -1: before the start
    QTest::newRow("before the start") << qint64(-1);
    QTest::newRow("after the first progress") << qint64(0);
    QTest::newRow("between kernel chunks") << qint64(20 << 20);
    // A negative mark of its own: -2 asks to cancel from the flushing callback, while values from
    // 0 up are byte counts checked in the progress callback.
    QTest::newRow("while flushing to the disk") << qint64(-2);
}

// Whatever the moment of the cancel, the old output must survive and the listing must not change.
// The callbacks set the flag that the merge reads through control.cancel.
void TestMergeEngine::cancel()
{
    QFETCH(qint64, cancelAfter);
    const bool duringFlush = cancelAfter == -2;
    QVERIFY(writeFile(path(u"a.txt"_s), pattern(10, 1)));
    QVERIFY(writeFile(path(u"big.txt"_s), pattern(60 << 20, 2)));
    QVERIFY(writeFile(path(u"out.txt"_s), "kept as it was"));
    const QStringList before = listing(m_dir->path());

    // Set from the start for the -1 row only, so that merge has to notice the flag before it does
    // anything visible.
    std::atomic<bool> stop {cancelAfter == -1};
    qint64 lastDone = 0;
    bool flushed = false;
    MergeControl control;
    control.cancel = &stop;
    control.progress = [&](qint64 done, qint64) {
        lastDone = done;
        // The duringFlush test is needed because every count is greater than -2. Without it the
        // flush row would stop at the first progress report and never get to the flush.
        if (!duringFlush && done > cancelAfter)
            stop = true;
    };
    control.flushing = [&](qint64, qint64) {
        flushed = true;
        if (duringFlush)
            stop = true;
    };
    const MergeResult r = mergeFiles({path(u"a.txt"_s), path(u"big.txt"_s)}, path(u"out.txt"_s), control);
    QCOMPARE(r.status, MergeResult::Cancelled);
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(path(u"out.txt"_s)), QByteArray("kept as it was"));
    // This works both ways: the flush row must really have reached the flush, and in the others
    // the cancel must have taken effect before it.
    QCOMPARE(flushed, duringFlush);
    // Stops within a chunk, not at the end of the input.
    QVERIFY(duringFlush || lastDone < (40 << 20));
}

// The total has to be known before the first byte is copied, so every report must carry the same
// 3,146,728 bytes (1000 + 3 MiB), and the last one must reach it.
void TestMergeEngine::progress_totalOfInputsFromTheStart()
{
    QVERIFY(writeFile(path(u"a.txt"_s), pattern(1000, 1)));
    QVERIFY(writeFile(path(u"b.txt"_s), pattern(3 << 20, 2)));
    QList<std::pair<qint64, qint64>> reports;
    MergeControl control;
    control.progress = [&](qint64 done, qint64 total) { reports.append({done, total}); };
    const MergeResult r = mergeFiles({path(u"a.txt"_s), path(u"b.txt"_s)}, path(u"out.txt"_s), control);
    QVERIFY2(r.ok(), qPrintable(factsOf(r)));
    // At least two reports are required, so that the loop below checks more than a single report
    // at the end.
    QVERIFY(reports.size() >= 2);
    for (const auto &[done, total] : reports) {
        QCOMPARE(total, qint64(1000 + (3 << 20)));
        QVERIFY(done <= total);
    }
    QCOMPARE(reports.last().first, qint64(1000 + (3 << 20)));
}

// Things that are not plain files, on either side, and names at the limits.
// Each row lists the inputs and the output by the names of the fixture made in
// oddFiles(); failed empty means the merge must succeed.
void TestMergeEngine::oddFiles_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("failed");
    QTest::addColumn<QString>("facts");

    const QString device = u"a device"_s, fifo = u"a FIFO"_s, socket = u"a socket"_s, folder = u"a folder"_s,
                  loop = u"ELOOP"_s, name = u"unusable name"_s;
    // Places the odd file between two plain ones, so a merge that stops at it has an input behind
    // it and one still ahead. For output rows the argument is a plain name, and a.txt is then
    // simply merged twice.
    const auto in = [](const QString &odd) { return QStringList{u"a.txt"_s, odd, u"b.txt"_s}; };
    const QString out = u"out.txt"_s;
    QTest::newRow("input /dev/zero") << in(u"/dev/zero"_s) << out << u"/dev/zero"_s << device;
    QTest::newRow("input link to /dev/zero") << in(u"zero-link"_s) << out << u"zero-link"_s << device;
    QTest::newRow("input device node") << in(u"null-node"_s) << out << u"null-node"_s << device;
    QTest::newRow("input FIFO, no writer") << in(u"fifo"_s) << out << u"fifo"_s << fifo;
    QTest::newRow("input FIFO fed by a writer") << in(u"fed-fifo"_s) << out << u"fed-fifo"_s << fifo;
    QTest::newRow("input link to a FIFO") << in(u"fifo-link"_s) << out << u"fifo-link"_s << fifo;
    QTest::newRow("input socket") << in(u"socket"_s) << out << u"socket"_s << socket;
    QTest::newRow("input link to a socket") << in(u"socket-link"_s) << out << u"socket-link"_s << socket;
    QTest::newRow("input folder") << in(u"folder"_s) << out << u"folder"_s << folder;
    QTest::newRow("input link to a folder") << in(u"folder-link"_s) << out << u"folder-link"_s << folder;
    QTest::newRow("input link loop") << in(u"loop"_s) << out << u"loop"_s << loop;
    // "乱码.txt" in GBK as Qt hands it over (U+FFFD for what is not UTF-8);
    // a file spelled with those characters exists too and must not be taken.
    const QString mangled = QFile::decodeName(GbkName);
    QTest::newRow("input name not valid UTF-8") << in(mangled) << out << mangled << name;
    // The odd input comes last, behind 3 MiB of good data. The expected result is the same as when
    // it comes early.
    QTest::newRow("input last, after a large one") << QStringList{u"big.txt"_s, u"a.txt"_s, u"fifo"_s} << out
                                                   << u"fifo"_s << fifo;

    QTest::newRow("output device node") << in(u"a.txt"_s) << u"null-node"_s << u"null-node"_s << device;
    QTest::newRow("output link to a device node") << in(u"a.txt"_s) << u"null-node-link"_s << u"null-node-link"_s
                                                  << device;
    QTest::newRow("output FIFO") << in(u"a.txt"_s) << u"fifo"_s << u"fifo"_s << fifo;
    QTest::newRow("output link to a FIFO") << in(u"a.txt"_s) << u"fifo-link"_s << u"fifo-link"_s << fifo;
    QTest::newRow("output socket") << in(u"a.txt"_s) << u"socket"_s << u"socket"_s << socket;
    QTest::newRow("output link to a folder") << in(u"a.txt"_s) << u"folder-link"_s << u"folder-link"_s << folder;
    QTest::newRow("output link loop") << in(u"a.txt"_s) << u"loop"_s << u"loop"_s << loop;
    QTest::newRow("output name not valid UTF-8") << in(u"a.txt"_s) << mangled << mangled << name;
    // The size of this input is made from the free space of the volume, so the output could not
    // fit. The row expects this to be reported as lack of room and on the output's side.
    QTest::newRow("output volume too small") << QStringList{u"a.txt"_s, u"huge-sparse"_s} << out << out
                                             << u"no room"_s;

    QTest::newRow("output link to a file: target replaced, link kept")
        << in(u"a.txt"_s) << u"out-link"_s << QString() << QString();
    QTest::newRow("output name of 255 bytes replaced") << in(u"a.txt"_s) << u"long255"_s << QString() << QString();
    QTest::newRow("output name of 255 bytes, new") << in(u"b.txt"_s) << u"long255-new"_s << QString() << QString();
}

// Builds one fixture for all rows, resolves the row's names in it, and merges once. Everything the
// fixture opens or creates outside Qt's reach is released by scope guards, because any check may
// return early.
void TestMergeEngine::oddFiles()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs, sockets, device nodes and symbolic links made by POSIX calls: not on Windows");
#else
    QFETCH(QStringList, inputs);
    QFETCH(QString, output);
    QFETCH(QString, failed);
    QFETCH(QString, facts);

    const QByteArray a = pattern(60 << 10, 1), b = pattern(70 << 10, 2);
    QVERIFY(writeFile(path(u"a.txt"_s), a));
    QVERIFY(writeFile(path(u"b.txt"_s), b));
    QVERIFY(writeFile(path(u"big.txt"_s), pattern(3 << 20, 3)));
    QVERIFY(writeFile(path(u"out.txt"_s), "kept as it was"));
    // The POSIX calls need the path as bytes in the file system's encoding, which is what
    // QFile::encodeName gives.
    const auto native = [this](const QString &name) { return QFile::encodeName(path(name)); };
    const QString mangled = QFile::decodeName(GbkName);
    // Makes sure that the decoding really lost something. Were the name valid UTF-8 here, the row
    // would test an ordinary file.
    QVERIFY(mangled.contains(QChar::ReplacementCharacter));
    QVERIFY(writeFile(path(mangled), "another file"));
    // Joined as bytes, since a QString cannot carry this name: decoding replaces its bytes and
    // encoding it again gives a different name.
    const QByteArray gbkPath = QFile::encodeName(m_dir->path()) + '/' + GbkName;
    const int gbk = ::open(gbkPath.constData(), O_WRONLY | O_CREAT, 0644);
    // By its bytes: the temporary folder's clean-up cannot spell its name.
    const auto removeGbk = qScopeGuard([&] { ::unlink(gbkPath.constData()); });
    // The descriptor is tested before the write, so a file system that refuses such names fails
    // here rather than later in the merge.
    QVERIFY(gbk >= 0 && ::write(gbk, "gbk", 3) == 3);
    ::close(gbk);
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));
    // 255 bytes: the longest name ext4 and most others allow.
    const QString long255 = QString(80, u'长') + u"0123456789abcde.txt"_s.left(255 - 240);
    // 80 characters of three bytes make 240, and the 15 characters left of the ASCII part fill it
    // up to 255. The cut drops the ".txt", which does not matter here as the name is only ever
    // given by path.
    QCOMPARE(QFile::encodeName(long255).size(), 255);
    const QString long255New = QString(80, u'新') + u"0123456789abcde.txt"_s.left(255 - 240);
    QVERIFY(writeFile(path(long255), "an old long one"));
    QCOMPARE(mkfifo(native(u"fifo"_s).constData(), 0600), 0);
    QCOMPARE(mkfifo(native(u"fed-fifo"_s).constData(), 0600), 0);
    // Held open for writing with data waiting, like a writer that goes on.
    const int writer = ::open(native(u"fed-fifo"_s).constData(), O_RDWR | O_NONBLOCK);
    // Bound to a path further down, which creates the socket's entry in the folder.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const auto closeFixture = qScopeGuard([&] {
        ::close(writer);
        ::close(sock);
    });
    QVERIFY(writer >= 0);
    // Seven bytes wait in the FIFO. A merge that opened it would get data at once, so the row does
    // not rely on a blocked open to show the difference.
    QCOMPARE(::write(writer, "endless", 7), ssize_t(7));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray sockPath = native(u"socket"_s);
    // sun_path is a short fixed array. The strict comparison leaves room for the terminating zero,
    // which comes from the structure being zeroed.
    QVERIFY(size_t(sockPath.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, sockPath.constData(), size_t(sockPath.size()));
    QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // A device node of our own (root only), so that a fault replaces nothing real.
    const bool haveNode = ::mknod(native(u"null-node"_s).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    // Relative targets are looked up from the link's own folder, so these names stay inside the
    // fixture. loop and loop2 point at each other, which makes resolving either fail with ELOOP.
    const QList<std::pair<const char16_t *, QString>> links = {
        {u"zero-link", u"/dev/zero"_s},     {u"fifo-link", u"fifo"_s},
        {u"socket-link", u"socket"_s},      {u"folder-link", u"folder"_s},
        {u"loop", u"loop2"_s},              {u"loop2", u"loop"_s},
        {u"out-link", u"out.txt"_s},        {u"null-node-link", u"null-node"_s},
    };
    for (const auto &[link, target] : links)
        QVERIFY(QFile::link(target, path(QString::fromUtf16(link))));
    {
        QFile huge(path(u"huge-sparse"_s));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One GiB more than the volume has free. resize only sets the length, so the file takes
        // next to no space itself.
        QVERIFY(huge.resize(QStorageInfo(m_dir->path()).bytesAvailable() + (qint64(1) << 30)));
    }
    // startsWith also covers null-node-link, whose target would be missing without the node. Rows
    // that do not involve the node run without root.
    if (!haveNode && (inputs.contains(u"null-node"_s) || output.startsWith(u"null-node"_s)))
        QSKIP("making a device node needs root");

    // Rows name the fixture's files symbolically: the two long names are replaced by the real
    // ones, absolute names such as /dev/zero are kept, and the rest is placed in the test's
    // folder.
    const auto full = [&](const QString &name) {
        if (name == u"long255"_s)
            return path(long255);
        if (name == u"long255-new"_s)
            return path(long255New);
        return name.startsWith(u'/') ? name : path(name);
    };
    QStringList fullInputs;
    QByteArray expected;
    for (const QString &name : inputs) {
        fullInputs.append(full(name));
        // Contents are collected only for rows that should succeed. In the others an input may be
        // a device without an end, or a FIFO that blocks the reader.
        if (failed.isEmpty())
            expected += readFile(full(name));
    }
    // Read only where that cannot block or go on forever.
    const auto contents = [](const QString &file) {
        return QFileInfo(file).isFile() ? readFile(file) : QByteArray("<not a file>");
    };
    const QStringList before = listing(m_dir->path());
    const QByteArray outputBefore = contents(full(output));

    MergeResult r;
    {
        // Should an odd input be read after all, this stops it from filling the disk.
        const FileSizeLimit limit {16 << 20};
        r = mergeFiles(fullInputs, full(output));
    }
    if (failed.isEmpty()) {
        QVERIFY2(r.ok(), qPrintable(factsOf(r)));
        QCOMPARE(readFile(full(output)), expected);
        QStringList after = before;
        // A new output adds exactly one name to the folder. The list is sorted again because it is
        // compared element by element with a fresh listing.
        if (!before.contains(full(output))) {
            after.append(full(output));
            after.sort();
        }
        QCOMPARE(listing(m_dir->path()), after);
        // Writing through a link must leave the link in place and put the new contents into the
        // file it points to, not replace the link by a file.
        if (output == u"out-link"_s) {
            QVERIFY(QFileInfo(path(output)).isSymLink());
            QCOMPARE(readFile(path(u"out.txt"_s)), expected);
        }
        return;
    }
    QCOMPARE(r.status, MergeResult::Failed);
    QCOMPARE(r.failedPath, full(failed));
    // The row's failed name tells the side by itself: it equals the output's name only where the
    // output is at fault.
    QCOMPARE(r.failedOnOutput, failed == output);
    QCOMPARE(factsOf(r), facts);
    QCOMPARE(listing(m_dir->path()), before);
    // The output must be what it was, be it absent, a device or a file. contents() answers for
    // anything but a regular file with a fixed text, so comparing cannot block.
    QCOMPARE(contents(full(output)), outputBefore);
    QCOMPARE(readFile(path(u"out.txt"_s)), QByteArray("kept as it was"));
#endif
}

#ifdef Q_OS_LINUX
namespace {
// Bytes that stopsShort may still copy. It counts down across all inputs of a merge, and
// kernelCopyStopsShort_restIsRead sets it before use.
qint64 s_kernelBudget = 0;

// A kernel copy that reports the end early, as some FUSE and network file
// systems do: after the budget it copies nothing.
FileIo::KernelCopy stopsShort(int in, int out, qint64 maxSize, qint64 *copied)
{
    if (s_kernelBudget <= 0)
        return FileIo::KernelCopy::AtEnd;
    // The request is capped by the budget, so the count cannot fall below zero. Null offsets make
    // the call use and advance both files' own positions, which is what lets ordinary reads carry
    // on from where it stopped.
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(std::min(maxSize, s_kernelBudget)), 0);
    // A result of 0 is the kernel's own end of file. An error is reported as Unavailable, the
    // answer for a file system that does not support the call.
    if (n <= 0)
        return n == 0 ? FileIo::KernelCopy::AtEnd : FileIo::KernelCopy::Unavailable;
    s_kernelBudget -= n;
    *copied = n;
    return FileIo::KernelCopy::Copied;
}
} // namespace
#endif

// A read-only volume counts no free space (a disc, a full stick mounted
// read-only): the reason given is that it is read-only, not that it is full.
void TestMergeEngine::readOnlyFullVolume_saysReadOnly()
{
#ifndef Q_OS_LINUX
    QSKIP("mounts a tmpfs");
#else
    const QString mount = path(u"ro"_s);
    QVERIFY(QDir().mkpath(mount));
    // Small enough to fill in a moment. Where mounting is refused the test is skipped instead of
    // failing, since that says nothing about the merge.
    if (QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=64k"_s, u"tmpfs"_s, mount}) != 0)
        QSKIP("cannot mount a tmpfs here (needs root and the right to mount)");
    // Runs at the end of this function and so before cleanup() deletes the folder: a folder with
    // something mounted on it cannot be removed.
    const auto unmount = qScopeGuard([mount] { QProcess::execute(u"umount"_s, {mount}); });
    const QString old = mount + u"/out.txt"_s;
    QVERIFY(writeFile(old, "kept as it was"));
    QFile fill(mount + u"/fill"_s);
    QVERIFY(fill.open(QIODevice::WriteOnly));
    // Ends at the first write that takes fewer than 4096 bytes, which is when the volume is full.
    while (fill.write(QByteArray(4096, 'x')) == 4096) { }
    fill.close();
    QCOMPARE(QProcess::execute(u"mount"_s, {u"-o"_s, u"remount,ro"_s, mount}), 0);
    // Confirms the state under test, a read-only volume that reports no free space. A check for
    // room alone would give the wrong reason here.
    QCOMPARE(QStorageInfo(mount).bytesAvailable(), 0);

    QVERIFY(writeFile(path(u"a.txt"_s), "a"));
    const MergeResult r = mergeFiles({path(u"a.txt"_s), path(u"a.txt"_s)}, old, MergeControl());
    QCOMPARE(r.status, MergeResult::Failed);
    QCOMPARE(r.failedPath, old);
    QCOMPARE(factsOf(r), u"EROFS"_s);
    QCOMPARE(readFile(old), QByteArray("kept as it was"));
#endif
}

// After 3 MiB the replaced kernel copy claims to be at the end of a 20 MiB file. The merge must
// not believe it: the remaining 17 MiB have to be read the ordinary way, and the inputs that
// follow have to land behind them.
void TestMergeEngine::kernelCopyStopsShort_restIsRead()
{
#ifndef Q_OS_LINUX
    QSKIP("the kernel's copy between files (copy_file_range) is Linux's");
#else
    const QByteArray a = pattern(20 << 20, 1), b = pattern(100, 2);
    QVERIFY(writeFile(path(u"a.txt"_s), a));
    QVERIFY(writeFile(path(u"b.txt"_s), b));
    s_kernelBudget = 3 << 20;
    FileIo::TestHooks hooks;
    hooks.copy = &stopsShort;
    FileIo::setTestHooks(hooks);
    const MergeResult r = mergeFiles({path(u"a.txt"_s), path(u"b.txt"_s), path(u"a.txt"_s)}, path(u"out.txt"_s));
    // The hooks are shared by the whole process, so they are cleared before the first check, which
    // may leave the function.
    FileIo::setTestHooks({});
    QVERIFY2(r.ok(), qPrintable(factsOf(r)));
    // An untouched budget means that the hook was not called at all, so there is nothing to judge.
    if (s_kernelBudget == 3 << 20)
        QSKIP("this build copies without the kernel");
    QCOMPARE(s_kernelBudget, qint64(0)); // the kernel did copy, and then stopped short
    QVERIFY(readFile(path(u"out.txt"_s)) == a + b + a);
#endif
}

// Sizes and offsets past 32 bits must survive the merge. The input is 4,294,967,306 bytes long
// with marks at its start, across the 4 GiB boundary and at its end, so a truncated offset would
// misplace or lose one of them.
void TestMergeEngine::sparseInputOver4GiB_mergedExactly()
{
    const qint64 bigSize = (qint64(1) << 32) + 10;
    // The input is sparse but the output may be written in full, hence room for all of it and 1
    // GiB to spare.
    if (QStorageInfo(m_dir->path()).bytesAvailable() < bigSize + (qint64(1) << 30))
        QSKIP("not enough free space for a 4 GiB output");

    const QString big = path(u"big.txt"_s);
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(bigSize)); // a hole, except for the marks below
        QVERIFY(f.seek(0) && f.write("BEGIN") == 5);
        QVERIFY(f.seek((qint64(1) << 32) - 2) && f.write("WRAP") == 4); // across the 32-bit boundary
        QVERIFY(f.seek(bigSize - 3) && f.write("END") == 3);
    }
    QVERIFY(writeFile(path(u"head.txt"_s), "head\n"));
    QVERIFY(writeFile(path(u"tail.txt"_s), "tail"));

    const QString out = path(u"out.txt"_s);
    const MergeResult r = mergeFiles({path(u"head.txt"_s), big, path(u"tail.txt"_s)}, out);
    QVERIFY2(r.ok(), qPrintable(factsOf(r)));
    QCOMPARE(r.bytesWritten, 5 + bigSize + 4);

    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.size(), 5 + bigSize + 4);
    // Reads a few bytes at a position. A failed seek gives an empty array, which then differs from
    // the expected bytes.
    auto at = [&f](qint64 pos, qint64 len) { return f.seek(pos) ? f.read(len) : QByteArray(); };
    QCOMPARE(at(0, 10), QByteArray("head\nBEGIN"));
    QCOMPARE(at(5 + (qint64(1) << 30), 4), QByteArray(4, '\0'));
    // Positions in the output are shifted by the five bytes of "head\n". WRAP starts two bytes
    // before the boundary, so reading from three before it gives a zero, the four letters and
    // another zero.
    QCOMPARE(at(5 + (qint64(1) << 32) - 3, 6), QByteArray("\0WRAP\0", 6));
    // Starts one byte before END: the zero, the three letters and all of tail.txt make the eight
    // bytes.
    QCOMPARE(at(5 + bigSize - 4, 8), QByteArray("\0ENDtail", 8));
    f.close();
    // Frees the 4 GiB as soon as the checks are done.
    QFile::remove(out);
}

void TestMergeEngine::options_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<bool>("convert");
    QTest::addColumn<bool>("lineBreaks");
    QTest::addColumn<QByteArray>("expected");

    // Four inputs in four encodings with different breaks. The three rows that use it differ in
    // their options alone, so their expected outputs can be compared side by side.
    const QList<QByteArray> mixed = {gbk(ChapterOpening + u"\r\n天色已晚"_s), Utf8Bom + u"第二章\n"_s.toUtf8(),
                                     utf16LE(u"第三章\r\n结尾"_s), "Chapter 4"};
    QTest::newRow("both off: the bytes unchanged")
        << mixed << false << false << QByteArray(mixed[0] + mixed[1] + mixed[2] + mixed[3]);
    QTest::newRow("convert: GBK, UTF-8 BOM, UTF-16 LE, ASCII to UTF-8 without BOMs")
        << mixed << true << false << QString(ChapterOpening + u"\r\n天色已晚第二章\n第三章\r\n结尾Chapter 4"_s).toUtf8();
    // The first input uses CRLF and gets one, and so does the third. The second ends in a line
    // feed already, so nothing is added after it.
    QTest::newRow("convert and breaks: each in its own style, none after the last")
        << mixed << true << true
        << QString(ChapterOpening + u"\r\n天色已晚\r\n第二章\n第三章\r\n结尾\r\nChapter 4"_s).toUtf8();
    QTest::newRow("convert: UTF-16 BE, a mark inside the text kept")
        << QList<QByteArray>{utf16BE(u"中\uFEFF文"_s), "."} << true << false << u"中\uFEFF文."_s.toUtf8();
    QTest::newRow("breaks: CRLF file, LF file, last one not followed")
        << QList<QByteArray>{"a\r\nb", "c\nd", "e"} << false << true << QByteArray("a\r\nb\r\nc\nd\ne");
    // A break has to be written in the units of the input it follows: four bytes for CRLF in
    // little-endian UTF-16, and the two bytes 00 0A for a line feed in big-endian.
    QTest::newRow("breaks: UTF-16 LE and BE get theirs in UTF-16")
        << QList<QByteArray>{utf16LE(u"中\r\n文"_s), utf16BE(u"x\ny"_s), "z"} << false << true
        << QByteArray(utf16LE(u"中\r\n文"_s) + QByteArray("\r\0\n\0", 4) + utf16BE(u"x\ny"_s)
                      + QByteArray("\0\n", 2) + "z");
    // Two CRLF against one LF, so CRLF is added.
    QTest::newRow("breaks: mixed file takes its most common")
        << QList<QByteArray>{"a\r\nb\r\nc\nd", "e"} << false << true << QByteArray("a\r\nb\r\nc\nd\r\ne");
    // Two inputs use LF and one CRLF, so "one line" gets an LF. "c\nd" gets its own, the inputs
    // that end in a break get none, and nothing follows "last".
    QTest::newRow("breaks: a file without any takes the one most inputs use")
        << QList<QByteArray>{"one line", "a\nb\n", "c\nd", "x\r\ny\r\n", "last"} << false << true
        << QByteArray("one line\na\nb\nc\nd\nx\r\ny\r\nlast");
    QTest::newRow("breaks: no input has any, the system's own")
        << QList<QByteArray>{"a", "b"} << false << true << QByteArray("a" + NativeBreak + "b");
    // A byte-order mark alone counts as no text. Only "x\ny" is owed a break here, and the mark
    // itself is still copied.
    QTest::newRow("breaks: none after an empty or a mark-only input, nor one that has it")
        << QList<QByteArray>{"x\ny", "", Utf8Bom, "z\n", "w"} << false << true
        << QByteArray("x\ny\n" + Utf8Bom + "z\nw");
    // The length is given because the bytes contain zeros, at which a plain literal would be cut.
    QTest::newRow("breaks: none after an input that is not text")
        << QList<QByteArray>{QByteArray("PK\x03\x04\0\0", 6), "a"} << false << true
        << QByteArray("PK\x03\x04\0\0a", 7);
    // Whether an input is the last one is judged by text: "b" is followed only by empty inputs and
    // one that is not text, so it gets no break, while "a" gets the system's.
    QTest::newRow("breaks: none after the last text, though empty and binary files follow")
        << QList<QByteArray>{"a", "", "b", "", QByteArray("PK\x03\x04\0\0", 6), ""} << false << true
        << QByteArray("a" + NativeBreak + "b" + QByteArray("PK\x03\x04\0\0", 6));
    QTest::newRow("convert and breaks: none after the last text, though empty files follow")
        << QList<QByteArray>{"a", Utf8Bom, "b", "", Utf8Bom} << true << true << QByteArray("a" + NativeBreak + "b");
    // Each language in its legacy encodings, converted into one UTF-8 text.
    const QList<std::pair<const char *, QString>> languages = {
        {"GB18030", SampleTexts::simplifiedChinese().at(0)}, {"Big5", SampleTexts::traditionalChinese().at(1)},
        {"Shift_JIS", SampleTexts::japanese().at(0)},        {"EUC-JP", SampleTexts::japanese().at(1)},
        {"EUC-KR", SampleTexts::korean().at(0)},             {"windows-1252", SampleTexts::western().at(4)},
        {"UTF-16LE", SampleTexts::western().at(1)},
    };
    // Each input is its sample twice with a CRLF between, so each has a break style to copy. The
    // joined text adds a CRLF after every input and then chops the last one, because no break
    // follows the final input.
    QList<QByteArray> legacy;
    QString joined;
    for (const auto &[codec, text] : languages) {
        legacy.append(encoded(codec, text + u"\r\n"_s + text));
        joined += text + u"\r\n"_s + text + u"\r\n"_s;
    }
    joined.chop(2);
    QTest::newRow("convert and breaks: Chinese, Japanese, Korean, Western and UTF-16 without a mark")
        << legacy << true << true << joined.toUtf8();
    // Past the 1 MiB buffer the rest of an input is copied by the kernel.
    const QByteArray big = QByteArray("line\r\n").repeated(400000) + "no break";
    // 2,400,008 bytes, more than the 1 MiB buffer holds, ending without a break. The missing CRLF
    // must still be added behind the part that was not read through the buffer.
    QTest::newRow("breaks: after an input copied by the kernel")
        << QList<QByteArray>{big, "next"} << false << true << QByteArray(big + "\r\nnext");
}

void TestMergeEngine::options()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(bool, convert);
    QFETCH(bool, lineBreaks);
    QFETCH(QByteArray, expected);

    QStringList inputs;
    for (int i = 0; i < files.size(); ++i) {
        inputs.append(path(u"%1.txt"_s.arg(i)));
        QVERIFY(writeFile(inputs.last(), files.at(i)));
    }
    MergeOptions options;
    options.encoding = convert ? OutputEncoding::Utf8 : OutputEncoding::Unchanged;
    options.addLineBreaks = lineBreaks;
    expectMerged(inputs, options, expected);
    // With both options off, explicit options and no options must take the same route to the same
    // bytes.
    if (!convert && !lineBreaks) {
        // The same bytes as a merge that was given no options at all.
        QVERIFY(mergeFiles(inputs, path(u"plain.txt"_s)).ok());
        QCOMPARE(readFile(path(u"plain.txt"_s)), expected);
    }
}

void TestMergeEngine::convert_characterAcrossReads_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");

    // The character starts `before` bytes ahead of the end of the first read;
    // the text opens with Chinese so that it is detected as its encoding, not
    // as ASCII.
    const auto around = [](QByteArray (*encode)(const QString &), int bom, const QString &c, int before) {
        // The sizes are taken without the mark: lead for the opening and unit for one filler
        // letter, 1 byte or 2 in UTF-16. For GBK the opening takes 39 bytes, so with before = 1
        // there are MergeConvertReadSize - 40 letters and the character starts one byte before
        // that size.
        const qsizetype lead = encode(ChapterOpening).size() - bom;
        const qsizetype unit = encode(u"x"_s).size() - bom;
        const QString text =
            ChapterOpening + QString((MergeConvertReadSize - bom - lead - before) / unit, u'x') + c + u"尾"_s;
        return std::make_pair(encode(text), text);
    };
    const auto utf8 = [](const QString &t) { return t.toUtf8(); };
    const auto add = [](const char *name, const std::pair<QByteArray, QString> &row) {
        QTest::newRow(name) << row.first << row.second;
    };
    add("GBK two bytes, 1 before", around(gbk, 0, u"中"_s, 1));
    // Wine cannot write these (no GB18030 code page): empty there, and skipped.
    if (gbk(u"𠀀"_s).isEmpty()) {
        // The rows stay in place with empty content, so the same row names exist everywhere and
        // the test itself decides to skip them.
        for (const char *name : {"GB18030 four bytes, 1 before", "GB18030 four bytes, 2 before",
                                 "GB18030 four bytes, 3 before"})
            QTest::newRow(name) << QByteArray() << QString();
    } else {
        // One, two and three bytes before the end are all the places where a four-byte code can be
        // split.
        add("GB18030 four bytes, 1 before", around(gbk, 0, u"𠀀"_s, 1));
        add("GB18030 four bytes, 2 before", around(gbk, 0, u"𠀀"_s, 2));
        add("GB18030 four bytes, 3 before", around(gbk, 0, u"𠀀"_s, 3));
    }
    add("UTF-8 three bytes, 1 before", around(utf8, 0, u"中"_s, 1));
    add("UTF-8 three bytes, 2 before", around(utf8, 0, u"中"_s, 2));
    add("UTF-8 four bytes, 3 before", around(utf8, 0, u"𠀀"_s, 3));
    // A surrogate pair takes four bytes. Two before the end leaves the high half in one read and
    // the low half in the next, each a whole unit but no character.
    add("UTF-16 LE surrogate pair, 2 before", around(utf16LE, 2, u"𠀀"_s, 2));
    add("UTF-16 BE surrogate pair, 2 before", around(utf16BE, 2, u"𠀀"_s, 2));
}

void TestMergeEngine::convert_characterAcrossReads()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    if (content.isEmpty() && runningUnderWine())
        QSKIP("Wine has no GB18030 code page (54936), only GBK (936): no four-byte codes");
    QVERIFY(writeFile(path(u"a.txt"_s), content));
    QVERIFY(writeFile(path(u"b.txt"_s), "."));
    MergeOptions options;
    options.encoding = OutputEncoding::Utf8;
    const MergeResult r = mergeFiles({path(u"a.txt"_s), path(u"b.txt"_s)}, path(u"out.txt"_s), {}, options);
    QVERIFY2(r.ok(), qPrintable(factsOf(r)));
    // The text after the split must be complete as well: the closing 尾 and the second input's "."
    // show that the decoder was back in step.
    QVERIFY(readFile(path(u"out.txt"_s)) == QString(text + u'.').toUtf8());
}

void TestMergeEngine::convert_undecodable_failsWithNoOutput_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("facts");

    // Long enough to push the bad bytes past what detection reads, so they are met during the
    // conversion and not before it.
    const QByteArray xs(300000, 'x');
    const QByteArray opening = gbk(ChapterOpening);
    // The opening takes 39 bytes, so the bad one is the 300,040th. The expectation is computed
    // from the sizes and stays right if the opening changes.
    QTest::newRow("GBK, bad byte past what detection read")
        << QByteArray(opening + xs + "\x80")
        << u"not GB18030/GBK from byte %1"_s.arg(opening.size() + xs.size() + 1);
    QTest::newRow("Big5, a code without a character far in")
        << QByteArray(encoded("Big5", SampleTexts::traditionalChinese().at(1)) + xs + "\x81\x40")
        << u"not Big5 from byte %1"_s.arg(encoded("Big5", SampleTexts::traditionalChinese().at(1)).size() + xs.size() + 1);
    QTest::newRow("GBK, too short to be sure") << gbk(u"第一章\r\n"_s)
        << u"too little text, maybe GB18030/GBK"_s;
    // 中 takes three bytes and the filler 300,000, so the stray byte is number 300,004, counted
    // from one.
    QTest::newRow("UTF-8, stray byte far in")
        << QByteArray(u"中"_s.toUtf8() + xs + "\xFF") << u"not UTF-8 from byte 300004"_s;
    // Two of the three bytes of a character at the very end. Nothing invalid follows them, so the
    // result must say that the text is cut, not that it is wrong, and must name the first byte of
    // the unfinished character.
    QTest::newRow("UTF-8 ending inside a character")
        << QByteArray(u"中"_s.toUtf8() + xs + "\xE4\xB8") << u"UTF-8 cut at the end, from byte 300004"_s;
    QTest::newRow("binary, not guessed")
        << QByteArray("PK\x03\x04\0\0", 6) << u"no encoding recognised"_s;
    QTest::newRow("UTF-16 holding a NUL character, not taken for text")
        << QByteArray("a\0\0\0b\0", 6) << u"no encoding recognised"_s;
}

// The bad input stands between two good ones, so the failure has to stop a merge that already had
// something to write. The old output must remain and no other file may be left.
void TestMergeEngine::convert_undecodable_failsWithNoOutput()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, facts);
    QVERIFY(writeFile(path(u"坏.txt"_s), content));
    QVERIFY(writeFile(path(u"c.txt"_s), "c"));
    QVERIFY(writeFile(path(u"out.txt"_s), "kept as it was"));
    const QStringList before = listing(m_dir->path());

    MergeOptions options;
    options.encoding = OutputEncoding::Utf8;
    options.addLineBreaks = true;
    const MergeResult r =
        mergeFiles({path(u"c.txt"_s), path(u"坏.txt"_s), path(u"c.txt"_s)}, path(u"out.txt"_s), {}, options);
    QCOMPARE(r.status, MergeResult::Failed);
    QCOMPARE(r.failedPath, path(u"坏.txt"_s));
    QVERIFY(r.failedOnConversion());
    QVERIFY(!r.failedOnOutput);
    QCOMPARE(factsOf(r), facts);
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(path(u"out.txt"_s)), QByteArray("kept as it was"));
}

void TestMergeEngine::convert_fileChangedBeforeItsTurn_readAsItIsThen_data()
{
    QTest::addColumn<bool>("lineBreaks");
    QTest::newRow("convert") << false;
    QTest::newRow("convert and breaks, which looks at every file first") << true;
}

// A file listed as GBK is UTF-8 by the time the merge reaches it: read as
// GBK its bytes would pass and come out as garbage, without any error.
void TestMergeEngine::convert_fileChangedBeforeItsTurn_readAsItIsThen()
{
    QFETCH(bool, lineBreaks);
    const QString first = path(u"1.txt"_s);
    const QString changing = path(u"2.txt"_s);
    const QString later = SampleTexts::simplifiedChinese().at(2) + u'\n';
    QVERIFY(writeFile(first, gbk(SampleTexts::simplifiedChinese().at(0) + u'\n')));
    QVERIFY(writeFile(changing, gbk(SampleTexts::simplifiedChinese().at(1) + u'\n')));
    // Measured in bytes of the input, the unit in which progress is counted here, so the callback
    // can tell when the first file is done.
    const qint64 firstSize = QFileInfo(first).size();

    MergeControl control;
    bool changed = false;
    control.progress = [&](qint64 done, qint64) {
        // Fires once, when the whole first file has been consumed and the second has yet to be
        // read for conversion. If the write fails, changed stays false and the check after the
        // merge reports it.
        if (!changed && done >= firstSize) {
            changed = writeFile(changing, later.toUtf8());
        }
    };
    MergeOptions options;
    options.encoding = OutputEncoding::Utf8;
    options.addLineBreaks = lineBreaks;
    const MergeResult r = mergeFiles({first, changing}, path(u"out.txt"_s), control, options);
    QVERIFY2(r.ok(), qPrintable(factsOf(r)));
    // Without this check the test could pass while the file had never been replaced.
    QVERIFY(changed);
    QCOMPARE(QString::fromUtf8(readFile(path(u"out.txt"_s))), SampleTexts::simplifiedChinese().at(0) + u'\n' + later);
}

void TestMergeEngine::chosenEncoding_usedInsteadOfDetection_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<TextEncoding>("chosen");
    QTest::addColumn<bool>("convert");
    QTest::addColumn<QByteArray>("expected"); // empty: the merge fails
    QTest::addColumn<QString>("facts");

    using E = TextEncoding;
    // Too short for detection to be sure; a person knows.
    QTest::newRow("short GBK, chosen") << gbk(u"第一章\r\n"_s) << E::Gb18030 << true << u"第一章\r\n."_s.toUtf8()
                                       << QString();
    QTest::newRow("short Big5, chosen") << encoded("Big5", u"第一章"_s) << E::Big5 << true << u"第一章."_s.toUtf8()
                                        << QString();
    // Three ASCII letters are valid in both encodings, so the first GBK byte is the fourth. A
    // chosen encoding must be obeyed even where it does not fit, and must fail instead of falling
    // back to detection.
    QTest::newRow("GBK chosen as UTF-8: stops at the first byte that is not")
        << QByteArray("abc" + gbk(ChapterOpening)) << E::Utf8 << true << QByteArray()
        << u"not UTF-8 from byte 4"_s;
    // Without conversion the choice still decides the form of an added break.
    QTest::newRow("UTF-16 LE without a mark, chosen: break in UTF-16")
        << encoded("UTF-16LE", u"中"_s) << E::Utf16LE << false
        << QByteArray(encoded("UTF-16LE", u"中"_s) + encoded("UTF-16LE", NativeBreak == "\n" ? u"\n"_s : u"\r\n"_s)
                      + ".")
        << QString();
}

void TestMergeEngine::chosenEncoding_usedInsteadOfDetection()
{
    QFETCH(QByteArray, content);
    QFETCH(TextEncoding, chosen);
    QFETCH(bool, convert);
    QFETCH(QByteArray, expected);
    QFETCH(QString, facts);
    QVERIFY(writeFile(path(u"a.txt"_s), content));
    QVERIFY(writeFile(path(u"b.txt"_s), "."));
    MergeOptions options;
    // Each row uses one of the two options: conversion shows the choice in the decoded text, and
    // an added break shows it in the bytes of the break.
    options.encoding = convert ? OutputEncoding::Utf8 : OutputEncoding::Unchanged;
    options.addLineBreaks = !convert;
    options.chosenEncodings = {chosen}; // none for b.txt: detected
    const MergeResult r = mergeFiles({path(u"a.txt"_s), path(u"b.txt"_s)}, path(u"out.txt"_s), {}, options);
    // On failure out.txt must not appear at all, as this test has no older output to preserve.
    if (expected.isEmpty()) {
        QCOMPARE(r.status, MergeResult::Failed);
        QCOMPARE(r.failedPath, path(u"a.txt"_s));
        QCOMPARE(factsOf(r), facts);
        QVERIFY(!QFile::exists(path(u"out.txt"_s)));
        return;
    }
    QVERIFY2(r.ok(), qPrintable(factsOf(r)));
    QCOMPARE(readFile(path(u"out.txt"_s)), expected);
}

void TestMergeEngine::outputEncodingAndLineBreaks_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<OutputEncoding>("encoding");
    QTest::addColumn<OutputLineBreaks>("lineBreaks");
    QTest::addColumn<bool>("addBreaks");
    QTest::addColumn<bool>("headings"); // 甲, 乙, 丙, ... in list order
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("beyondGbk");

    using E = OutputEncoding;
    using L = OutputLineBreaks;
    QTest::newRow("UTF-8 from GBK, Big5, UTF-16 LE and UTF-8 with a mark")
        << QList<QByteArray>{gbk(ChapterOpening + u"\r\n"_s), big5(TraditionalOpening + u"\r\n"_s),
                             utf16LE(u"繁體\n"_s), Utf8Bom + u"尾"_s.toUtf8()}
        << E::Utf8 << L::Keep << false << false
        << QString(ChapterOpening + u"\r\n"_s + TraditionalOpening + u"\r\n繁體\n尾"_s).toUtf8() << false;
    QTest::newRow("UTF-8 with a mark: once at the start, the inputs' marks dropped")
        << QList<QByteArray>{Utf8Bom + "a", utf16BE(u"中"_s), Utf8Bom + "b"} << E::Utf8Bom << L::Keep << false << false
        << QByteArray(Utf8Bom + u"a中b"_s.toUtf8()) << false;
    // The mark belongs to the output, not to its text, so it is written even when the inputs hold
    // nothing to convert.
    QTest::newRow("UTF-8 with a mark: only the mark from empty inputs")
        << QList<QByteArray>{"", Utf8Bom} << E::Utf8Bom << L::Keep << false << false << Utf8Bom << false;
    // The first characters are spelled as literal bytes, so the row does not rest entirely on the
    // same encoder that builds the other half of the expectation.
    QTest::newRow("GB18030 from UTF-8, UTF-16 and Big5")
        << QList<QByteArray>{u"中文\n"_s.toUtf8(), utf16LE(u"繁體\r\n"_s), big5(TraditionalOpening)} << E::Gb18030
        << L::Keep << false << false
        << QByteArray("\xD6\xD0\xCE\xC4\n" + gbk(u"繁體\r\n"_s + TraditionalOpening)) << false;
    // The literal is split after \xE3 because a hex escape takes every hex digit that follows, and
    // the "5" would become part of it.
    QTest::newRow("GB18030: four-byte codes and the euro sign")
        << QList<QByteArray>{u"€5 𠮷野家"_s.toUtf8()} << E::Gb18030 << L::Keep << false << false
        << QByteArray("\xA2\xE3" "5 \x95\x34\xB2\x35\xD2\xB0\xBC\xD2") << true;
    QTest::newRow("Big5 from UTF-8, UTF-16 BE and Big5")
        << QList<QByteArray>{u"中文\r\n"_s.toUtf8(), utf16BE(u"繁體"_s), big5(TraditionalOpening)} << E::Big5
        << L::Keep << false << false << QByteArray("\xA4\xA4\xA4\xE5\r\n" + big5(u"繁體"_s + TraditionalOpening))
        << false;

    // Each file's breaks on their own: a CR ending one file and an LF
    // starting the next are two breaks.
    const QList<QByteArray> breaks = {"a\nb\n", "c\rd\r", "\ne\r\nf\r\n", "g\r\nh\ni\rj\r\r\nk\n\rl"};
    for (const L style : {L::CrLf, L::Lf}) {
        QByteArray expected;
        // Each file is converted by itself and joined afterwards. Converting the joined text would
        // fuse the CR that ends the second file with the LF that starts the third, giving one
        // break where two are expected.
        for (const QByteArray &file : breaks)
            expected += withBreaks(QString::fromLatin1(file), breakOf(style)).toLatin1();
        QTest::newRow(style == L::CrLf ? "CRLF from LF, CR, CRLF and mixed files" : "LF from LF, CR, CRLF and mixed files")
            << breaks << E::Utf8 << style << false << false << expected << false;
    }
    // A change of breaks alone needs the text decoded, so Unchanged together with a break style
    // gives UTF-8 here and not the input's GB18030.
    QTest::newRow("line breaks alone: UTF-8")
        << QList<QByteArray>{gbk(ChapterOpening + u"\r\n第二行\r\n"_s)} << E::Unchanged << L::Lf << false << false
        << QString(ChapterOpening + u"\n第二行\n"_s).toUtf8() << false;
    QTest::newRow("CRLF: breaks added between files in it, not in the files' own")
        << QList<QByteArray>{"a\nb", "c\nd", "e"} << E::Utf8 << L::CrLf << true << false
        << QByteArray("a\r\nb\r\nc\r\nd\r\ne") << false;
    // A heading is followed by its break and an empty line. The first input does not end in a
    // break, so one is written before 乙 to start it on a new line.
    QTest::newRow("LF: headings and added breaks in it, into GB18030")
        << QList<QByteArray>{gbk(ChapterOpening + u"\r\n结尾"_s), "x\r\ny"} << E::Gb18030 << L::Lf << true << true
        << gbk(u"甲\n\n"_s + ChapterOpening + u"\n结尾\n乙\n\nx\ny"_s) << false;
    // addBreaks is off, yet "a" is followed by a CRLF: a heading has to begin a line whatever that
    // option says. The input's own mark before "b" is dropped.
    QTest::newRow("UTF-8 with a mark and CRLF: the mark before the first heading")
        << QList<QByteArray>{"a", Utf8Bom + "b\n"} << E::Utf8Bom << L::CrLf << false << true
        << QByteArray(Utf8Bom + u"甲\r\n\r\na\r\n乙\r\n\r\nb\r\n"_s.toUtf8()) << false;
    QTest::newRow("Big5, headings, breaks kept: the common one after a file without any")
        << QList<QByteArray>{big5(TraditionalOpening + u"\r\n"_s), "z"} << E::Big5 << L::Keep << false << true
        << big5(u"甲\r\n\r\n"_s + TraditionalOpening + u"\r\n乙\r\n\r\nz"_s) << false;
}

void TestMergeEngine::outputEncodingAndLineBreaks()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(OutputEncoding, encoding);
    QFETCH(OutputLineBreaks, lineBreaks);
    QFETCH(bool, addBreaks);
    QFETCH(bool, headings);
    QFETCH(QByteArray, expected);
    QFETCH(bool, beyondGbk);
    if (beyondGbk && gb18030IsGbkOnly())
        QSKIP("Wine has no GB18030 code page (54936), only GBK (936): what GBK lacks is refused there");

    MergeOptions options;
    options.encoding = encoding;
    options.lineBreaks = lineBreaks;
    options.addLineBreaks = addBreaks;
    QStringList inputs;
    for (int i = 0; i < files.size(); ++i) {
        inputs.append(path(u"%1.txt"_s.arg(i)));
        QVERIFY(writeFile(inputs.last(), files.at(i)));
        // The string has four names, so a row with headings may have at most four files.
        if (headings)
            options.headings.append(u"甲乙丙丁"_s.at(i));
    }
    expectMerged(inputs, options, expected);
}

void TestMergeEngine::lineBreaksAcrossReads_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<OutputLineBreaks>("lineBreaks");

    // A CR as the last byte of the first two reads of a converted input, and
    // as its last byte; then a second input, after which no break is owed.
    const auto acrossReads = [](const char *after) -> QByteArray {
        // 中 makes sure that the text is not plain ASCII. The first filler brings the text to one
        // byte short of the detection prefix, so the CR is the prefix's last byte and after begins
        // the next read; the second filler does the same one full read further on.
        QByteArray text = u"中"_s.toUtf8();
        text += QByteArray(TextDetectPrefixSize - 1 - text.size(), 'x') + '\r' + after;
        text += QByteArray(TextDetectPrefixSize + MergeConvertReadSize - 1 - text.size(), 'y') + '\r' + after;
        return text + "end\r";
    };
    for (const OutputLineBreaks style : {OutputLineBreaks::Keep, OutputLineBreaks::CrLf, OutputLineBreaks::Lf}) {
        const QByteArray name = style == OutputLineBreaks::Keep ? "kept" : style == OutputLineBreaks::CrLf ? "CRLF" : "LF";
        // The LF arrives in the read after its CR. Treating the pair as two breaks would double
        // the line, and holding the CR back for too long would lose it.
        QTest::newRow(QByteArray("CRLF split between reads, " + name).constData()) << acrossReads("\n") << style;
        // Here a letter follows, so the CR must come out as a break of its own, both between the
        // reads and at the end of the input.
        QTest::newRow(QByteArray("lone CR at the end of a read, " + name).constData()) << acrossReads("z") << style;
    }
}

void TestMergeEngine::lineBreaksAcrossReads()
{
    QFETCH(QByteArray, content);
    QFETCH(OutputLineBreaks, lineBreaks);
    QVERIFY(writeFile(path(u"a.txt"_s), content));
    QVERIFY(writeFile(path(u"b.txt"_s), "next"));
    MergeOptions options;
    options.encoding = OutputEncoding::Utf8;
    options.lineBreaks = lineBreaks;
    options.addLineBreaks = true;
    const MergeResult r = mergeFiles({path(u"a.txt"_s), path(u"b.txt"_s)}, path(u"out.txt"_s), {}, options);
    QVERIFY2(r.ok(), qPrintable(factsOf(r)));
    // The content ends in a CR, so nothing is added before "next" although addLineBreaks is on.
    // Its last break is converted like the others.
    const QByteArray expected = withBreaks(QString::fromUtf8(content), breakOf(lineBreaks)).toUtf8() + "next";
    QVERIFY(readFile(path(u"out.txt"_s)) == expected);
}

void TestMergeEngine::unencodable_refusedWithCharacterAndLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("heading"); // empty: no headings
    QTest::addColumn<OutputEncoding>("encoding");
    QTest::addColumn<OutputLineBreaks>("lineBreaks");
    QTest::addColumn<uint>("character");
    // Counted from one in the input's own lines; 0 stands for the input's heading.
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("facts");
    QTest::addColumn<bool>("gbkOnly"); // only where GB18030 is written with GBK's code page

    using E = OutputEncoding;
    using L = OutputLineBreaks;
    QTest::newRow("Big5: a character outside the BMP on line 3")
        << u"中文\n第二行\r\n有𠮷字\n"_s.toUtf8() << QString() << E::Big5 << L::Keep << 0x20BB7u << qint64(3)
        << u"U+20BB7 on line 3 not in big5"_s << false;
    // 30,000 lines come first, so the line count has to be carried across many reads. The
    // character named is the first that does not fit, ひ.
    QTest::newRow("Big5: a kana after many reads")
        << QByteArray(u"繁體中文的一行字\r\n"_s.toUtf8().repeated(30000) + u"ひらがな"_s.toUtf8()) << QString() << E::Big5
        << L::Keep << 0x3072u << qint64(30001) << u"U+3072 on line 30001 not in big5"_s << false;
    QTest::newRow("Big5: é, which Windows' best fit would write as e")
        << u"café"_s.toUtf8() << QString() << E::Big5 << L::Keep << 0xE9u << qint64(1)
        << u"U+00E9 on line 1 not in big5"_s << false;
    QTest::newRow("Big5 with LF: lines as the input has them")
        << QByteArray("a\rb\r\nc\n\rd" + u"𠮷"_s.toUtf8()) << QString() << E::Big5 << L::Lf << 0x20BB7u << qint64(5)
        << u"U+20BB7 on line 5 not in big5"_s << false;
    // Three bytes of 中 and the filler come to one less than the detection prefix, so the CR added
    // by the next two rows is the last byte of the first read.
    const QByteArray upToRead = u"中"_s.toUtf8() + QByteArray(TextDetectPrefixSize - 4, 'x');
    QTest::newRow("Big5: after a CRLF split between reads, one line")
        << QByteArray(upToRead + "\r\n" + u"あ"_s.toUtf8()) << QString() << E::Big5 << L::CrLf << 0x3042u
        << qint64(2) << u"U+3042 on line 2 not in big5"_s << false;
    QTest::newRow("Big5: after a lone CR at the end of a read, one line")
        << QByteArray(upToRead + "\r" + u"あ"_s.toUtf8()) << QString() << E::Big5 << L::Keep << 0x3042u << qint64(2)
        << u"U+3042 on line 2 not in big5"_s << false;
    QTest::newRow("Big5: in the heading")
        << u"中文"_s.toUtf8() << u"𠮷野家"_s << E::Big5 << L::Keep << 0x20BB7u << qint64(0)
        << u"U+20BB7 on line 0 not in big5"_s << false;
    // Not converting, a heading is written in its input's own encoding, and
    // refused like one in the output's: never written in another encoding.
    QTest::newRow("not converting: a Big5 text's heading with a character Big5 lacks")
        << big5(TraditionalOpening) << u"𠮷野家"_s << E::Unchanged << L::Keep << 0x20BB7u << qint64(0)
        << u"U+20BB7 on line 0 not in its own Big5"_s << false;
    // The text would be copied as it is, but its heading cannot be written in Windows-1252. The
    // first character of the heading, 第, is the one named.
    QTest::newRow("not converting: a Western text's heading in Chinese")
        << encoded("windows-1252", SampleTexts::western().at(0)) << u"第2章"_s << E::Unchanged << L::Keep << 0x7B2Cu
        << qint64(0) << u"U+7B2C on line 0 not in its own Windows-1252/ISO-8859-1"_s << false;
    QTest::newRow("GB18030 with GBK's code page: a character GBK lacks")
        << u"中文\n𠮷"_s.toUtf8() << QString() << E::Gb18030 << L::Keep << 0x20BB7u << qint64(2)
        << u"U+20BB7 on line 2 not in gb18030"_s << true;
    QTest::newRow("GB18030 with GBK's code page: the euro sign, not its byte 0x80")
        << u"价格：€5"_s.toUtf8() << QString() << E::Gb18030 << L::Keep << 0x20ACu << qint64(1)
        << u"U+20AC on line 1 not in gb18030"_s << true;
}

// Nothing is written: the old output stays, no temporary file is left.
void TestMergeEngine::unencodable_refusedWithCharacterAndLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, heading);
    QFETCH(OutputEncoding, encoding);
    QFETCH(OutputLineBreaks, lineBreaks);
    QFETCH(uint, character);
    QFETCH(qint64, line);
    QFETCH(QString, facts);
    QFETCH(bool, gbkOnly);
    // These rows describe the refusal that happens only where four-byte codes cannot be written.
    // Elsewhere the same text converts and there is nothing to refuse.
    if (gbkOnly && !gb18030IsGbkOnly())
        QSKIP("this system writes every character in GB18030; only where its code page (54936) is missing "
              "(Wine) is GBK's used, and what GBK lacks refused");

    const QString good = path(u"好.txt"_s);
    const QString bad = path(u"坏.txt"_s);
    QVERIFY(writeFile(good, u"好\n"_s.toUtf8()));
    QVERIFY(writeFile(bad, content));
    QVERIFY(writeFile(path(u"out.txt"_s), "kept as it was"));
    const QStringList before = listing(m_dir->path());

    MergeOptions options;
    options.encoding = encoding;
    options.lineBreaks = lineBreaks;
    // One heading for each input. The outer two are harmless, so the result must name the middle
    // input whether its heading or its text is at fault.
    if (!heading.isEmpty())
        options.headings = QStringList{u"好"_s, heading, u"好"_s};
    const MergeResult r = mergeFiles({good, bad, good}, path(u"out.txt"_s), {}, options);
    QCOMPARE(r.status, MergeResult::Failed);
    QCOMPARE(r.problem, MergeResult::Problem::Unencodable);
    QCOMPARE(r.failedPath, bad);
    // The output's encoding is what lacks the character, but the user has to look in the input, so
    // the failure is charged to the input.
    QVERIFY(!r.failedOnOutput);
    QCOMPARE(uint(r.character), character);
    QCOMPARE(r.line, line);
    QCOMPARE(factsOf(r), facts);
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(path(u"out.txt"_s)), QByteArray("kept as it was"));
}

void TestMergeEngine::chinese_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<ChineseConversion>("conversion");
    QTest::addColumn<OutputEncoding>("encoding");
    QTest::addColumn<OutputLineBreaks>("lineBreaks");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QByteArray>("expected");

    using C = ChineseConversion;
    using E = OutputEncoding;
    using L = OutputLineBreaks;
    // By phrase, not by character: 发 is 髮 in 头发 and 發 in 发展; 后 stays in 皇后.
    QTest::newRow("to Traditional from UTF-8 and GBK, encoding unchanged: UTF-8")
        << QList<QByteArray>{u"头发很长。\r\n"_s.toUtf8(), gbk(u"后来他去发展了。皇后来了"_s)} << C::ToTraditional
        << E::Unchanged << L::Keep << QStringList()
        << u"頭髮很長。\r\n後來他去發展了。皇后來了"_s.toUtf8();
    // Big5 is recognised only with some text.
    QTest::newRow("to Simplified from Big5, headings converted too, LF")
        << QList<QByteArray>{big5(u"頭髮很長。後來\r\n"_s.repeated(20)), big5(u"他去發展了。"_s.repeated(20))}
        << C::ToSimplified << E::Utf8 << L::Lf << QStringList{u"第一章 頭髮"_s, u"第二章 發展"_s}
        << QString(u"第一章 头发\n\n"_s + u"头发很长。后来\n"_s.repeated(20) + u"第二章 发展\n\n"_s
                   + u"他去发展了。"_s.repeated(20))
               .toUtf8();
    // The conversion replaces words and not just characters: 软件 becomes 軟體 and 内存 becomes 記憶體, one
    // character longer. The output may therefore be longer than the input.
    QTest::newRow("Taiwan's words, into Big5")
        << QList<QByteArray>{u"软件和内存\n"_s.toUtf8()} << C::ToTaiwan << E::Big5 << L::Keep << QStringList()
        << big5(u"軟體和記憶體\n"_s);
    // The phrase straddles the first read (the detection prefix), and later
    // the end of a full read, on a short line: a line is converted whole.
    const auto straddling = [](qint64 at, const QString &phrase) -> QByteArray {
        QByteArray text = u"中\n"_s.toUtf8();
        while (text.size() < at - 60)
            text += QByteArray(99, 'x') + '\n';
        text += QByteArray(at - 3 - text.size(), 'y'); // the phrase's first character ends the read
        return text + phrase.toUtf8() + '\n';
    };
    // 发 has two Traditional forms and needs 头 before it to become 髮. If the converter were given
    // the two reads separately, the phrase would be lost.
    for (const qint64 at : {TextDetectPrefixSize, TextDetectPrefixSize + MergeConvertReadSize}) {
        QTest::newRow(at == TextDetectPrefixSize ? "a phrase across the first read" : "a phrase across a later read")
            << QList<QByteArray>{straddling(at, u"头发"_s)} << C::ToTraditional << E::Utf8 << L::Keep << QStringList()
            << straddling(at, u"頭髮"_s);
    }
}

void TestMergeEngine::chinese()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(ChineseConversion, conversion);
    QFETCH(OutputEncoding, encoding);
    QFETCH(OutputLineBreaks, lineBreaks);
    QFETCH(QStringList, headings);
    QFETCH(QByteArray, expected);

    MergeOptions options;
    options.chinese = conversion;
    options.encoding = encoding;
    options.lineBreaks = lineBreaks;
    options.headings = headings;
    // A Chinese conversion by itself must count as converting, also in the row whose output
    // encoding is Unchanged, since the text has to be decoded for it.
    QVERIFY(options.converts());
    QStringList inputs;
    for (int i = 0; i < files.size(); ++i) {
        inputs.append(path(u"%1.txt"_s.arg(i)));
        QVERIFY(writeFile(inputs.last(), files.at(i)));
    }
    expectMerged(inputs, options, expected);
}

// Conversion keeps every line, so the line named is the input's own.
void TestMergeEngine::chinese_unencodableAfterConversion_lineOfTheInput()
{
    const QString input = path(u"a.txt"_s);
    QVERIFY(writeFile(input, u"头发\n后来\r\n有𠮷字\n"_s.toUtf8()));
    MergeOptions options;
    options.chinese = ChineseConversion::ToTraditional;
    options.encoding = OutputEncoding::Big5;
    const MergeResult r = mergeFiles({input}, path(u"out.txt"_s), {}, options);
    QCOMPARE(r.problem, MergeResult::Problem::Unencodable);
    QCOMPARE(uint(r.character), 0x20BB7u);
    QCOMPARE(r.line, qint64(3));
    QVERIFY(!QFile::exists(path(u"out.txt"_s)));
}

void TestMergeEngine::chinese_dictionariesMissing_nothingWritten()
{
    const QString input = path(u"a.txt"_s);
    QVERIFY(writeFile(input, u"头发"_s.toUtf8()));
    QVERIFY(writeFile(path(u"out.txt"_s), "kept as it was"));
    const QStringList before = listing(m_dir->path());
    const QString missing = path(u"no dictionaries"_s);
    // The folder is a setting of the whole process. It is put back right after the merge, ahead of
    // the checks, so that later tests find the dictionaries again.
    ChineseConverter::setDictionaryFolder(missing);
    MergeOptions options;
    options.chinese = ChineseConversion::ToSimplified;
    const MergeResult r = mergeFiles({input}, path(u"out.txt"_s), {}, options);
    ChineseConverter::setDictionaryFolder({});
    QCOMPARE(r.status, MergeResult::Failed);
    QCOMPARE(r.problem, MergeResult::Problem::Dictionaries);
    // The message shows the path as the platform writes it, so the expected path is converted the
    // same way before the search.
    QVERIFY2(r.dictionaryError.contains(QDir::toNativeSeparators(missing)), qPrintable(r.dictionaryError));
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(path(u"out.txt"_s)), QByteArray("kept as it was"));
}

void TestMergeEngine::headings_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<bool>("convert");
    QTest::addColumn<bool>("lineBreaks");
    QTest::addColumn<QByteArray>("expected");

    // Headings are 甲, 乙, 丙, ... in list order.
    const QByteArray lf = u"甲\n\n"_s.toUtf8();
    // 二 ends without a break and both options are off, yet an LF is written before 乙. The last
    // input keeps its own ending.
    QTest::newRow("UTF-8 with LF, a break added so the next heading starts a line")
        << QList<QByteArray>{u"一\n二"_s.toUtf8(), u"三\n"_s.toUtf8()} << false << false
        << QByteArray(lf + u"一\n二\n乙\n\n三\n"_s.toUtf8());
    QTest::newRow("GBK with CRLF: heading in GBK, CRLF")
        << QList<QByteArray>{gbk(ChapterOpening + u"\r\n"_s), gbk(ChapterOpening)} << false << false
        << QByteArray(gbk(u"甲\r\n\r\n"_s + ChapterOpening + u"\r\n乙\r\n\r\n"_s + ChapterOpening));
    // A byte-order mark only works at the very start, so the heading goes between the mark and the
    // text. The UTF-16 inputs keep their marks in the middle of the output, since nothing is
    // converted.
    QTest::newRow("UTF-8 BOM and UTF-16 LE/BE: the mark first, then the heading in its encoding")
        << QList<QByteArray>{Utf8Bom + "a\n", utf16LE(u"中\r\n"_s), utf16BE(u"文\n"_s)} << false << false
        << QByteArray(Utf8Bom + u"甲\n\na\n"_s.toUtf8() + utf16LE(u"乙\r\n\r\n中\r\n"_s)
                      + utf16BE(u"丙\n\n文\n"_s));
    // Plain ASCII does not tell which encoding its heading should have, so it takes the one of the
    // inputs around it; UTF-8 here would put unreadable bytes into a GBK text.
    QTest::newRow("ASCII among GBK: the heading in GBK")
        << QList<QByteArray>{gbk(ChapterOpening + u"\n"_s), "plain\n", gbk(ChapterOpening + u"\n"_s)} << false << false
        << QByteArray(gbk(u"甲\n\n"_s + ChapterOpening + u"\n乙\n\nplain\n丙\n\n"_s + ChapterOpening + u"\n"_s));
    // The bytes of an input that is not text are left exactly as they are, so the next heading
    // follows them directly without a break. The break style comes from the one input that has
    // any, CRLF.
    QTest::newRow("not text: heading in UTF-8 with the common break, nothing added after it")
        << QList<QByteArray>{"x\r\n", QByteArray("PK\x03\x04\0", 5), "y"} << false << false
        << QByteArray(u"甲\r\n\r\nx\r\n乙\r\n\r\n"_s.toUtf8() + QByteArray("PK\x03\x04\0", 5)
                      + u"丙\r\n\r\ny"_s.toUtf8());
    QTest::newRow("empty input: its heading and the empty line only")
        << QList<QByteArray>{"", "b"} << false << false
        << QByteArray(u"甲"_s.toUtf8() + NativeBreak + NativeBreak + u"乙"_s.toUtf8() + NativeBreak + NativeBreak + "b");
    QTest::newRow("with breaks: none after the last, as without headings")
        << QList<QByteArray>{"a", "b"} << false << true
        << QByteArray(u"甲"_s.toUtf8() + NativeBreak + NativeBreak + "a" + NativeBreak + u"乙"_s.toUtf8()
                      + NativeBreak + NativeBreak + "b");
    QTest::newRow("convert: headings in UTF-8 with each input's breaks, marks dropped")
        << QList<QByteArray>{gbk(ChapterOpening + u"\r\n第二"_s), utf16LE(u"中\n"_s), Utf8Bom + "z"} << true << false
        << QString(u"甲\r\n\r\n"_s + ChapterOpening + u"\r\n第二\r\n乙\n\n中\n丙\r\n\r\nz"_s).toUtf8();
    // The GBK input has no break of its own, so its heading, the empty line and the added break
    // take the LF of the second input.
    QTest::newRow("convert and breaks")
        << QList<QByteArray>{gbk(ChapterOpening), u"第二\n"_s.toUtf8()} << true << true
        << QString(u"甲\n\n"_s + ChapterOpening + u"\n乙\n\n第二\n"_s).toUtf8();
}

void TestMergeEngine::headings()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(bool, convert);
    QFETCH(bool, lineBreaks);
    QFETCH(QByteArray, expected);

    const QString names = u"甲乙丙丁"_s;
    MergeOptions options;
    options.encoding = convert ? OutputEncoding::Utf8 : OutputEncoding::Unchanged;
    options.addLineBreaks = lineBreaks;
    QStringList inputs;
    for (int i = 0; i < files.size(); ++i) {
        inputs.append(path(u"%1.txt"_s.arg(i)));
        QVERIFY(writeFile(inputs.last(), files.at(i)));
        options.headings.append(names.at(i));
    }
    expectMerged(inputs, options, expected);
}

void TestMergeEngine::headingText_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("heading");

    QTest::newRow("suffix dropped") << u"第1章 开端.txt"_s << u"第1章 开端"_s;
    QTest::newRow("suffix in capitals dropped") << u"README.TXT"_s << u"README"_s;
    QTest::newRow("other suffix kept") << u"notes.md"_s << u"notes.md"_s;
    QTest::newRow("only the last suffix") << u"a.txt.txt"_s << u"a.txt"_s;
    // CR and LF are each replaced by a space, so the CRLF leaves two between b and c. A heading
    // must stay on one line.
    QTest::newRow("line breaks in a name become spaces") << u"a\nb\r\nc.txt"_s << u"a b  c"_s;
}

void TestMergeEngine::headingText()
{
    QFETCH(QString, shown);
    QFETCH(QString, heading);
    QCOMPARE(mergeHeading(shown), heading);
}

void TestMergeEngine::durable_syncedThenRenamedThenNameSynced_data()
{
    QTest::addColumn<bool>("converts");
    QTest::newRow("bytes copied") << false;
    QTest::newRow("text converted") << true;
}

// Checks the order that makes the replacement last through a power cut: the data is written and
// synced, then the file gets its name, then the name itself is synced. The hook records the calls
// and the indexes in s_calls are compared.
void TestMergeEngine::durable_syncedThenRenamedThenNameSynced()
{
    QFETCH(bool, converts);
    using Call = FileIo::OutputCall;
    // The text takes 1,560,000 bytes and is merged twice, enough for the conversion to need more
    // than one write.
    QVERIFY(writeFile(path(u"a.txt"_s), gbk(ChapterOpening).repeated(40000)));
    QVERIFY(writeFile(path(u"out.txt"_s), "old"));
    MergeOptions options;
    if (converts)
        options.encoding = OutputEncoding::Utf8;
    // The list outlives a test, so calls recorded by an earlier row would shift every index.
    s_calls.clear();
    FileIo::TestHooks hooks;
    hooks.outputCall = &recordCall;
    FileIo::setTestHooks(hooks);
    const MergeResult r = mergeFiles({path(u"a.txt"_s), path(u"a.txt"_s)}, path(u"out.txt"_s), {}, options);
    FileIo::setTestHooks({});
    QVERIFY2(r.ok(), qPrintable(factsOf(r)));

    QVERIFY(!s_calls.isEmpty());
    QCOMPARE(s_calls.first().kind, Call::Create);
    QCOMPARE(countOfCalls(Call::Create), 1);
    // Demanded for conversion only, because bytes that are just copied may reach the output
    // without write calls, through the kernel's copy.
    if (converts)
        QVERIFY(countOfCalls(Call::Write) > 1);
    const qsizetype synced = indexOfCall(Call::SyncData);
    QCOMPARE(countOfCalls(Call::SyncData), 1);
    // The last write of all must come before the sync; anything written later would not be covered
    // by it. The next check asks the same of the range syncs.
    QVERIFY(indexOfCall(Call::Write, true) < synced);
    QVERIFY(indexOfCall(Call::SyncRange, true) < synced);
    const qsizetype renamed = indexOfCall(Call::Rename);
    QCOMPARE(countOfCalls(Call::Rename), 1);
    QVERIFY(synced < renamed);
    // Compared as QFileInfo, which looks at the file meant and not at the spelling of its path.
    QCOMPARE(QFileInfo(s_calls.at(renamed).path), QFileInfo(path(u"out.txt"_s)));
#ifdef Q_OS_WIN
    // The rename is on the disk when it returns; there is no folder to sync.
    QCOMPARE(s_calls.at(renamed).flags, quint32(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    QCOMPARE(s_calls.size(), renamed + 1);
#else
    // Two calls counted from the rename, itself and the folder's sync, so nothing else may follow.
    QCOMPARE(s_calls.size(), renamed + 2);
    QCOMPARE(s_calls.last().kind, Call::SyncFolder);
    QCOMPARE(QFileInfo(s_calls.last().path), QFileInfo(m_dir->path()));
#endif
}

void TestMergeEngine::durable_failedCall_failsTheMerge_data()
{
    using Call = FileIo::OutputCall;
    using Operation = FileIo::FileError::Operation;
    QTest::addColumn<Call::Kind>("failing");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("renamed");

    QTest::newRow("the file's sync") << Call::SyncData << Operation::Sync << false;
    QTest::newRow("the rename") << Call::Rename << Operation::Rename << false;
#ifndef Q_OS_WIN
    // The new file has its name then, but a power cut could still take it.
    QTest::newRow("the folder's sync") << Call::SyncFolder << Operation::Sync << true;
#endif
}

// Fails one chosen call with an I/O error. Up to the rename the old output must survive; once the
// rename is done the new contents are in place, but the merge must still report failure.
void TestMergeEngine::durable_failedCall_failsTheMerge()
{
    QFETCH(FileIo::OutputCall::Kind, failing);
    QFETCH(FileIo::FileError::Operation, operation);
    QFETCH(bool, renamed);
    QVERIFY(writeFile(path(u"a.txt"_s), "new"));
    QVERIFY(writeFile(path(u"out.txt"_s), "old"));
    const QStringList before = listing(m_dir->path());
    s_calls.clear();
    s_failingCall = failing;
    FileIo::TestHooks hooks;
    hooks.outputCall = &recordCall;
    FileIo::setTestHooks(hooks);
    const MergeResult r = mergeFiles({path(u"a.txt"_s)}, path(u"out.txt"_s));
    // Both the hooks and the chosen failure are cleared before the first check. Left behind, they
    // would go on recording or failing the output calls of later merges.
    FileIo::setTestHooks({});
    s_failingCall.reset();

    QCOMPARE(r.status, MergeResult::Failed);
    QVERIFY(r.failedOnOutput);
    // The user's path is named in every row, even where the call that failed was on the folder.
    QCOMPARE(r.failedPath, path(u"out.txt"_s));
    QCOMPARE(r.problem, MergeResult::Problem::File);
    QCOMPARE(r.fileError.operation, operation);
    // The hook returned the platform's own code, and the portable one must come out of it.
    QCOMPARE(r.fileError.errnoCode(), EIO);
    QCOMPARE(readFile(path(u"out.txt"_s)), renamed ? QByteArray("new") : QByteArray("old"));
    QCOMPARE(listing(m_dir->path()), before); // no temporary file left
}

void TestMergeEngine::largeInput_convertedInPieces_sameAsOneStream_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<ChineseConversion>("chinese");
    QTest::addColumn<qint64>("badOffset"); // -1: converts

    const QByteArray novel = NovelText().make(5 * 1000 * 1000);
    // Cuts the novel just behind the first line feed at or after size, so the part ends with a
    // whole line.
    const auto linesUpTo = [&novel](qsizetype size) { return novel.left(novel.indexOf('\n', size) + 1); };
    const QByteArray gbk = encodeText("GB18030", QString::fromUtf8(novel));
    // A failed encoding would leave an empty input, for which every comparison below would hold
    // trivially.
    QVERIFY(!gbk.isEmpty());
    QTest::newRow("GBK, to Traditional") << gbk << TextEncoding::Gb18030 << ChineseConversion::ToTraditional
                                         << qint64(-1);
    // One more character after the last line feed makes a final line without a break, which must
    // not be dropped or joined wrongly.
    QTest::newRow("GBK, no break at the end") << gbk + encodeText("GB18030", u"第"_s) << TextEncoding::Gb18030 << ChineseConversion::ToTaiwan
                                              << qint64(-1);
    // The mark is dropped at the start only; after a line feed, where pieces
    // start, it is text.
    const QByteArray marks = "\xEF\xBB\xBF" + QByteArray(novel).replace("\n", "\n\xEF\xBB\xBF");
    QTest::newRow("UTF-8, marks at the start and after every line feed")
        << marks << TextEncoding::Utf8Bom << ChineseConversion::ToTaiwan << qint64(-1);
    // Nine MiB without a line break: the rest of the input goes in one stream.
    const QByteArray longLine = linesUpTo(2500000) + QByteArray(9 * 1024 * 1024, 'x') + linesUpTo(2000000);
    QTest::newRow("a line longer than a piece") << longLine << TextEncoding::Utf8 << ChineseConversion::ToTraditional
                                                << qint64(-1);
    // The byte after a line feed starts a character, as 0x0A is no part of a multi-byte code in
    // GB18030. The invalid byte is put there, a little past 3 MiB, and its position is the exact
    // offset the result must report.
    QByteArray bad = gbk;
    const qint64 at = 3 * 1024 * 1024 + 17;
    const qint64 start = bad.indexOf('\n', at) + 1; // a character's start
    bad[start] = '\x80';
    QTest::newRow("GBK, an invalid byte in the fourth piece") << bad << TextEncoding::Gb18030
                                                              << ChineseConversion::ToTraditional << start;
    // A lead byte with nothing after it. The offset expected is where that byte stands, the size
    // of the complete text before it.
    QTest::newRow("GBK, cut inside the last character") << gbk + "\xB5" << TextEncoding::Gb18030
                                                        << ChineseConversion::ToTraditional << qint64(gbk.size());
}

// An input of megabytes is converted in pieces on several threads; what comes
// out is what the same steps make of it in one stream, and a bad byte is
// named at its offset in the input.
void TestMergeEngine::largeInput_convertedInPieces_sameAsOneStream()
{
    QFETCH(QByteArray, content);
    QFETCH(TextEncoding, encoding);
    QFETCH(ChineseConversion, chinese);
    QFETCH(qint64, badOffset);
    QVERIFY(writeFile(path(u"big.txt"_s), content));
    MergeOptions options;
    options.encoding = OutputEncoding::Utf8;
    options.chinese = chinese;
    // The offset has to be counted from the start of the input and not of the piece in which the
    // byte was found, and no output may exist afterwards.
    if (badOffset >= 0) {
        const MergeResult r = mergeFiles({ path(u"big.txt"_s) }, path(u"out.txt"_s), {}, options);
        QVERIFY(r.failedOnConversion());
        QCOMPARE(r.errorOffset, badOffset);
        QVERIFY(!QFile::exists(path(u"out.txt"_s)));
        return;
    }
    // Builds the reference with the same two classes, each fed the whole input in a single call,
    // so that no boundary between pieces can affect it.
    TextTranscoder transcoder(encoding);
    ChineseConverter converter(chinese);
    QByteArray decoded, expected;
    // finish has to follow feed: it settles a character left open at the end, and fails if one is
    // incomplete. The converter's finish likewise hands over what it still holds.
    QVERIFY(transcoder.feed(content, decoded) && transcoder.finish(decoded));
    converter.feed(decoded, expected);
    converter.finish(expected);
    const MergeResult r = mergeFiles({ path(u"big.txt"_s) }, path(u"out.txt"_s), {}, options);
    QVERIFY2(r.ok(), qPrintable(factsOf(r)));
    const QByteArray merged = readFile(path(u"out.txt"_s));
    // The sizes are compared first because a mismatch there prints two numbers, while the
    // comparison of the megabytes only says that they differ.
    QCOMPARE(merged.size(), expected.size());
    QVERIFY(merged == expected);
}

// Runs the slots under a QCoreApplication, so no display is needed. The include below it brings in
// moc's code, which a class with Q_OBJECT needs when it is defined in a source file.
QTEST_GUILESS_MAIN(TestMergeEngine)
#include "tst_mergeengine.moc"
