// What detecting each file's encoding adds to adding many files to the list,
// what detection costs per file in each legacy encoding, how fast inputs
// convert to UTF-8 and UTF-8 to each output encoding, and what the merge
// options cost in a merge (time, and peak memory against the size of the input).
//
//   bench_encoding [count]     (default 10000)
//   bench_encoding --compare-detectors   (uchardet against ICU's detector)
//   bench_encoding --against-iconv [--mb N] [--rounds N]
//       a converting merge into UTF-8 against glibc's iconv followed by fsync,
//       side by side (Linux): a generated novel of N MB (default 60) in GBK and
//       in Big5, and Japanese and Korean sample text in Shift_JIS and EUC-KR
//   bench_encoding --cores [--mb N] [--rounds N]
//       a converting merge of one large GBK novel (N MB, default 60) on two
//       cores against the same on one (taskset -c 0,1 and -c 0), with and
//       without 简繁 (Linux)

#include "BenchSupport.h"
#include "ChineseConverter.h"
#include "EncodingDetection.h"
#include "FileFacts.h"
#include "FileListModel.h"
#include "MergeEngine.h"
#include "NovelText.h"
#include "OutputEncoder.h"
#include "PathRules.h"
#include "SampleTexts.h"
#include "TextTranscoder.h"
#include "UserTexts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#  include <psapi.h>
#else
#  include "ChildRuns.h"
#  include <fcntl.h>
#  include <unistd.h>
#endif

#ifdef TXTMERGE_HAVE_ICU
#  include <unicode/ucsdet.h>
#  include <uchardet/uchardet.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Whole lines of text up to at least size bytes, so that no file ends inside a character.
QByteArray linesOf(const QByteArray &line, qsizetype size)
{
    QByteArray out;
    out.reserve(size + line.size());
    while (out.size() < size)
        out.append(line);
    return out;
}

// What detection cannot avoid: open each file and read the bytes it reads.
qint64 readOnly(const QStringList &paths)
{
    qint64 total = 0;
    QByteArray buffer(TextDetectPrefixSize, Qt::Uninitialized);
    for (const QString &p : paths) {
        QFile f(p);
        if (f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            total += f.read(buffer.data(), qMin<qint64>(f.size(), buffer.size()));
    }
    return total;
}


// Size query and detection, each opening the file.
QList<FileEntry> twoOpens(const QStringList &paths)
{
    QList<FileEntry> entries = sizesOnly(paths);
    for (FileEntry &e : entries)
        e.text = detectTextProperties(e.location);
    return entries;
}

// Drops the files' data from the page cache (their inodes stay), as for files
// not read since the machine started: detection then reads from the disk.
// Windows lets only administrators empty its cache: false there.
bool evictData(const QStringList &paths)
{
#ifdef Q_OS_WIN
    Q_UNUSED(paths);
    return false;
#else
    for (const QString &p : paths) {
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    return true;
#endif
}

struct MergeFigures
{
    double seconds = -1;
    long peakKb = -1;
};

// --merge ENCODING LINE-BREAKS ADD-BREAKS OUTPUT INPUT...: one merge in a
// process of its own, so that its peak memory is the merge's and not this
// program's. ENCODING and LINE-BREAKS by their keys ("gb18030", "crlf"); a
// 简繁 conversion after a '+' ("utf-8+to-traditional").
int mergeChild(int argc, char *argv[])
{
    if (argc < 7)
        return 2;
    MergeOptions options;
    const QStringList encoding = QString::fromLatin1(argv[2]).split(u'+');
    options.encoding = outputEncodingForKey(encoding.first()).value_or(OutputEncoding::Unchanged);
    if (encoding.size() > 1)
        options.chinese = chineseConversionForKey(encoding.last()).value_or(ChineseConversion::None);
    options.lineBreaks = outputLineBreaksForKey(QString::fromLatin1(argv[3])).value_or(OutputLineBreaks::Keep);
    options.addLineBreaks = argv[4][0] == '1';
    QStringList inputs;
    for (int i = 6; i < argc; ++i)
        inputs.append(QFile::decodeName(argv[i]));
    QElapsedTimer t;
    t.start();
    const MergeResult r = mergeFiles(inputs, QFile::decodeName(argv[5]), {}, options);
    if (!r.ok()) {
        std::fprintf(stderr, "merge failed: %s\n", qPrintable(UserTexts::failureReason(r, UserTexts::Interface::CommandLine)));
        return 1;
    }
    long peakKb = -1;
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters {};
    if (K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        peakKb = long(counters.PeakWorkingSetSize / 1024);
#else
    // VmHWM, not ru_maxrss: that one keeps the parent's peak across fork and exec.
    QFile status(u"/proc/self/status"_s);
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peakKb = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
#endif
    std::printf("%lld %ld\n", static_cast<long long>(t.nsecsElapsed()), peakKb);
    return 0;
}

MergeFigures timedMerge(const QStringList &inputs, const QString &out, const MergeOptions &options)
{
    QFile::remove(out);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{u"--merge"_s, outputEncodingKey(options.encoding), outputLineBreaksKey(options.lineBreaks),
                            options.addLineBreaks ? u"1"_s : u"0"_s, out}
                    + inputs);
    MergeFigures f;
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return f;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        return f;
    f.seconds = fields[0].toLongLong() / 1e9;
    f.peakKb = fields[1].toLong();
    return f;
}

// Median of five runs over input, fed in pieces of pieceSize to a fresh
// feed(piece) each run (made by start()), then finish(); -1 when one fails.
template<typename Start>
double piecesMBps(const QByteArray &input, qsizetype pieceSize, const Start &start)
{
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        t.start();
        auto [feed, finish] = start();
        for (qsizetype i = 0; i < input.size(); i += pieceSize) {
            if (!feed(QByteArrayView(input).sliced(i, qMin(pieceSize, input.size() - i))))
                return -1;
        }
        if (!finish())
            return -1;
        runs.push_back(t.nsecsElapsed() / 1e9);
    }
    return input.size() / 1048576.0 / median(runs);
}

double convertMBps(TextEncoding from, const QByteArray &input)
{
    return piecesMBps(input, 64 * 1024, [from] {
        auto transcoder = std::make_shared<TextTranscoder>(from);
        auto out = std::make_shared<QByteArray>();
        return std::make_pair(
            [=](QByteArrayView piece) {
                out->resize(0);
                return transcoder->feed(piece, *out);
            },
            [=] { return transcoder->finish(*out); });
    });
}

// UTF-8 to the output's encoding and line breaks in pieces of the merge's
// read size, as a merge feeds them.
double encodeMBps(OutputEncoding encoding, OutputLineBreaks lineBreaks, const QByteArray &utf8)
{
    return piecesMBps(utf8, MergeConvertReadSize, [encoding, lineBreaks] {
        auto encoder = std::make_shared<OutputEncoder>(encoding, lineBreaks);
        auto out = std::make_shared<QByteArray>();
        encoder->startInput();
        return std::make_pair(
            [=](QByteArrayView piece) {
                out->resize(0);
                return encoder->feed(piece, *out);
            },
            [=] { return encoder->finishInput(*out); });
    });
}


// One language's paragraphs in a legacy encoding, as lines.
struct Legacy
{
    const char *codec;
    TextEncoding encoding;
    QStringList texts;
};

QList<Legacy> legacyEncodings()
{
    return {
        {"GB18030", TextEncoding::Gb18030, SampleTexts::simplifiedChinese()},
        {"Big5", TextEncoding::Big5, SampleTexts::traditionalChinese()},
        {"Shift_JIS", TextEncoding::ShiftJis, SampleTexts::japanese()},
        {"EUC-JP", TextEncoding::EucJp, SampleTexts::japanese()},
        {"EUC-KR", TextEncoding::EucKr, SampleTexts::korean()},
        {"windows-1252", TextEncoding::Windows1252, SampleTexts::western()},
    };
}

QByteArray legacyLines(const Legacy &language, int rotation, qsizetype size)
{
    QStringList texts = language.texts;
    std::rotate(texts.begin(), texts.begin() + rotation % texts.size(), texts.end());
    QStringEncoder encoder(language.codec);
    return linesOf(encoder.encode(texts.join(u"\r\n"_s) + u"\r\n"_s), size);
}

// detectEncoding() on in-memory texts of each legacy encoding: the cost per
// file of the detector and the check by decoding, without any file access.
void detectionCostPerEncoding()
{
    std::printf("detection per file, in memory (detector + check by decoding), median of 5:\n");
    for (const qsizetype size : {qsizetype(1024), qsizetype(8 * 1024), TextDetectPrefixSize}) {
        std::printf("  %6lld bytes:", static_cast<long long>(size));
        for (const Legacy &language : legacyEncodings()) {
            QList<QByteArray> heads;
            for (int i = 0; i < 200; ++i)
                heads.append(legacyLines(language, i, size).left(size));
            std::vector<double> runs;
            int right = 0;
            for (int r = 0; r < 5; ++r) {
                QElapsedTimer t;
                t.start();
                right = 0;
                for (const QByteArray &head : heads)
                    right += detectEncoding(head, false).encoding == language.encoding;
                runs.push_back(t.nsecsElapsed() / 1e3 / heads.size());
            }
            std::printf("  %s %.0f us%s", language.codec, median(runs), right == heads.size() ? "" : " (WRONG)");
        }
        std::printf("\n");
    }
}

#ifdef TXTMERGE_HAVE_ICU
QByteArray uchardetName(const QByteArray &sample)
{
    uchardet_t d = uchardet_new();
    uchardet_handle_data(d, sample.constData(), size_t(sample.size()));
    uchardet_data_end(d);
    const QByteArray name(uchardet_get_charset(d));
    uchardet_delete(d);
    return name;
}

QByteArray icuName(const QByteArray &sample)
{
    UErrorCode error = U_ZERO_ERROR;
    UCharsetDetector *d = ucsdet_open(&error);
    ucsdet_setText(d, sample.constData(), int32_t(sample.size()), &error);
    const UCharsetMatch *match = ucsdet_detect(d, &error);
    const QByteArray name = match && U_SUCCESS(error) ? QByteArray(ucsdet_getName(match, &error)) : QByteArray();
    ucsdet_close(d);
    return name;
}

// --compare-detectors: uchardet against ICU's detector on the sample texts
// cut after N characters outside ASCII; right answers out of 12 per cell.
int compareDetectors()
{
    const int lengths[] = {2, 4, 6, 8, 10, 12, 16, 32};
    std::printf("right verdicts of 12 (6 rotations x 2 starting points), by characters outside ASCII\n");
    std::printf("%-13s %-9s", "encoding", "detector");
    for (const int n : lengths)
        std::printf(" %4d", n);
    std::printf("   us per call\n");
    for (const Legacy &language : legacyEncodings()) {
        for (int which = 0; which < 2; ++which) {
            std::printf("%-13s %-9s", language.codec, which == 0 ? "uchardet" : "ICU");
            double nanos = 0;
            int calls = 0;
            for (const int n : lengths) {
                int right = 0;
                for (int rotation = 0; rotation < 6; ++rotation) {
                    for (int start = 0; start < 2; ++start) {
                        QStringList texts = language.texts;
                        std::rotate(texts.begin(), texts.begin() + rotation, texts.end());
                        QString all = texts.join(u'\n');
                        if (start)
                            all = all.mid(all.size() / 3);
                        QString cut;
                        int outside = 0;
                        for (const QChar c : all) {
                            cut += c;
                            if (c.unicode() >= 0x80 && ++outside >= n)
                                break;
                        }
                        QStringEncoder encoder(language.codec);
                        const QByteArray sample = encoder.encode(cut);
                        QElapsedTimer t;
                        t.start();
                        const QByteArray name = which == 0 ? uchardetName(sample) : icuName(sample);
                        nanos += t.nsecsElapsed();
                        ++calls;
                        right += encodingForDetectorName(name) == language.encoding;
                    }
                }
                std::printf(" %4d", right);
            }
            std::printf("   %.0f\n", nanos / calls / 1e3);
        }
    }
    return 0;
}
#endif

#ifndef Q_OS_WIN
// The text of a case, written in its encoding; lines it cannot hold are left out.
bool writeEncoded(const QString &path, const QByteArray &utf8, const char *codec)
{
    QStringEncoder encoder(codec, QStringEncoder::Flag::Stateless);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray &line : utf8.split('\n')) {
        const QByteArray bytes = encoder.encode(QString::fromUtf8(line + '\n'));
        if (encoder.hasError())
            encoder = QStringEncoder(codec, QStringEncoder::Flag::Stateless);
        else if (f.write(bytes) != bytes.size())
            return false;
    }
    return f.flush();
}

QByteArray sampleLines(const QStringList &texts, qsizetype size)
{
    QByteArray out;
    for (quint32 x = 2463534242u; out.size() < size;) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out += texts.at(int(x % quint32(texts.size()))).toUtf8() + (x % 3 ? "" : "\n");
    }
    return out + '\n';
}

bool sameFiles(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) && fa.readAll() == fb.readAll();
}

// --mb N and --rounds N after the mode, into size and rounds.
void readSizeAndRounds(const QStringList &args, qint64 *mb, int *rounds)
{
    for (int i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "--mb"_L1)
            *mb = args[i + 1].toLongLong();
        else if (args[i] == "--rounds"_L1)
            *rounds = args[i + 1].toInt();
    }
}

int againstIconv(const QStringList &args)
{
    qint64 mb = 60;
    int rounds = 7;
    readSizeAndRounds(args, &mb, &rounds);
    QTemporaryDir dir;
    const QByteArray simplified = NovelText().make(mb * 1000 * 1000);
    ChineseConverter toTraditional(ChineseConversion::ToTraditional);
    QByteArray traditional;
    toTraditional.feed(simplified, traditional);
    toTraditional.finish(traditional);
    struct Case
    {
        const char *name, *codec, *iconvName;
        QByteArray text;
    };
    const Case cases[] = {
        { "GBK novel", "GB18030", "GBK", simplified },
        { "Big5 novel", "Big5", "BIG5", traditional },
        { "Shift_JIS", "windows-31j", "CP932", sampleLines(SampleTexts::japanese(), mb * 1000 * 1000 / 2) },
        { "EUC-KR", "windows-949", "CP949", sampleLines(SampleTexts::korean(), mb * 1000 * 1000 / 2) },
    };
    std::printf("converting merge into UTF-8 against iconv + fsync; %d rounds, medians\n", rounds);
    std::printf("%-12s %8s %10s %10s %7s %7s %s\n", "input", "MB", "ours ms", "iconv ms", "ratio", "worst", "same bytes");
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    for (const Case &c : cases) {
        const QString input = dir.filePath(QString::fromLatin1(c.iconvName) + u".txt"_s);
        if (!writeEncoded(input, c.text, c.codec))
            return 1;
        const QByteArray in = QFile::encodeName(input), ours = QFile::encodeName(dir.filePath(u"ours.txt"_s)),
                         theirs = QFile::encodeName(dir.filePath(u"iconv.txt"_s));
        const auto runOurs = [&] {
            QFile::remove(QFile::decodeName(ours));
            return runChild({ self, "--merge", "utf-8", "keep", "0", ours, in }, ours);
        };
        const auto runTheirs = [&] {
            return runChild({ "iconv", "-f", c.iconvName, "-t", "UTF-8", "-o", theirs, in }, theirs);
        };
        const PairFigures f = runPairs(rounds, runOurs, runTheirs);
        if (!f.ok)
            return 1;
        std::printf("%-12s %8.1f %10.0f %10.0f %7.2f %7.2f %s\n", c.name, QFileInfo(input).size() / 1e6, f.oursMs,
            f.theirsMs, f.ratio, f.worstRatio,
            sameFiles(QFile::decodeName(ours), QFile::decodeName(theirs)) ? "yes" : "no");
        std::fflush(stdout);
    }
    return 0;
}

int twoCoresAgainstOne(const QStringList &args)
{
    qint64 mb = 60;
    int rounds = 7;
    readSizeAndRounds(args, &mb, &rounds);
    QTemporaryDir dir;
    const QString input = dir.filePath(u"gbk.txt"_s);
    if (!writeEncoded(input, NovelText().make(mb * 1000 * 1000), "GB18030"))
        return 1;
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath()), in = QFile::encodeName(input);
    std::printf("converting merge of a %.1f MB GBK novel, two cores against one; %d rounds, medians\n",
        QFileInfo(input).size() / 1e6, rounds);
    std::printf("%-26s %12s %12s %7s %7s %12s %12s\n", "merge", "2 cores ms", "1 core ms", "ratio", "worst",
        "2 cores RSS", "1 core RSS");
    for (const char *options : { "utf-8", "utf-8+to-traditional", "utf-8+to-taiwan" }) {
        const QByteArray out = QFile::encodeName(dir.filePath(u"out.txt"_s));
        const auto on = [&](const char *cores) {
            return [&, cores] {
                QFile::remove(QFile::decodeName(out));
                ChildRun run = runChild({ "taskset", "-c", cores, self, "--merge", options, "keep", "0", out, in }, out);
                run.maxRssKiB = run.output.trimmed().split(' ').value(1).toLong(); // the merge's own peak
                return run;
            };
        };
        const PairFigures f = runPairs(rounds, on("0,1"), on("0"));
        if (!f.ok)
            return 1;
        std::printf("%-26s %12.0f %12.0f %7.2f %7.2f %8ld KiB %8ld KiB\n", options, f.oursMs, f.theirsMs, f.ratio,
            f.worstRatio, f.oursRssKiB, f.theirsRssKiB);
        std::fflush(stdout);
    }
    return 0;
}
#endif

// Chapters of 1 to 9 KB: 20 % GBK; 10 % each of Big5, Shift_JIS, EUC-JP,
// EUC-KR, Windows-1252, UTF-8, UTF-8 with BOM and ASCII. Every hundredth
// is 200 KB, longer than what detection reads. False when one cannot be written.
bool makeChapters(const QTemporaryDir &dir, int count, const QByteArray &gbLine, const QByteArray &utf8Line,
                  const QByteArray &asciiLine, QStringList *paths, qint64 *totalBytes)
{
    const QList<Legacy> legacy = legacyEncodings();
    paths->reserve(count);
    for (int i = 0; i < count; ++i) {
        const qsizetype size = i % 100 == 0 ? 200 * 1024 : 1024 + (i * 7919) % (8 * 1024);
        QByteArray content;
        switch (i % 10) {
        case 0: case 1:
            content = linesOf(gbLine, size);
            break;
        case 2: case 3: case 4: case 5: // Big5, Shift_JIS, EUC-JP, EUC-KR
            content = legacyLines(legacy.at(i % 10 - 1), i, size);
            break;
        case 6:
            content = legacyLines(legacy.at(5), i, size);
            break;
        case 7:
            content = linesOf(utf8Line, size);
            break;
        case 8:
            content = "\xEF\xBB\xBF" + linesOf(utf8Line, size);
            break;
        default:
            content = linesOf(asciiLine, size);
        }
        const QString path = dir.filePath(u"第%1章.txt"_s.arg(i));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return false;
        *totalBytes += content.size();
        paths->append(path);
    }
    return true;
}

// Adding the chapters to a list: sizes only, sizes and detection from one
// open or from two, detection alone, reading alone; warm cache. False when
// detection missed a text.
bool timeAdding(const QStringList &paths, int count, int rounds)
{
    std::vector<double> plain, detected, separate, detectOnly, reading;
    std::map<QString, int> found;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        FileListModel bare;
        t.start();
        bare.appendEntries(sizesOnly(paths));
        plain.push_back(t.nsecsElapsed() / 1e6);

        // As adding does it: size and detection from one open.
        FileListModel withDetection;
        t.restart();
        withDetection.appendEntries(withFacts(paths));
        detected.push_back(t.nsecsElapsed() / 1e6);

        FileListModel twice;
        t.restart();
        twice.appendEntries(twoOpens(paths));
        separate.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        int text = 0;
        for (const QString &p : paths)
            text += detectTextProperties(p).encoding != TextEncoding::Unknown;
        detectOnly.push_back(t.nsecsElapsed() / 1e6);
        if (text != count)
            return false;

        t.restart();
        volatile qint64 sink = readOnly(paths);
        (void)sink;
        reading.push_back(t.nsecsElapsed() / 1e6);

        if (r == 0) {
            for (const FileEntry &e : withDetection.entries())
                ++found[encodingName(e.text.encoding)];
        }
    }

    const double base = median(plain);
    std::printf("%-32s %9.1f ms\n", "append, size only (no detection)", base);
    std::printf("%-32s %9.1f ms  %.2fx\n", "append, size + detection (1 open)", median(detected),
                median(detected) / base);
    std::printf("%-32s %9.1f ms  %.2fx\n", "  the same with 2 opens", median(separate), median(separate) / base);
    std::printf("%-32s %9.1f ms  (%.1f us per file)\n", "detection alone", median(detectOnly),
                median(detectOnly) * 1000.0 / count);
    std::printf("%-32s %9.1f ms\n", "  of which open + read", median(reading));
    std::printf("detected:");
    for (const auto &[name, n] : found)
        std::printf("  %s %d", name.toUtf8().constData(), n);
    std::printf("\n\n");
    return true;
}

// The same two appends with the files' data out of the page cache.
void timeColdAdding(const QStringList &paths, int rounds)
{
    std::vector<double> coldSizes, coldDetected;
    for (int r = 0; r < rounds && evictData(paths); ++r) {
        QElapsedTimer t;
        FileListModel bare;
        t.start();
        bare.appendEntries(sizesOnly(paths));
        coldSizes.push_back(t.nsecsElapsed() / 1e6);
        evictData(paths);
        FileListModel withDetection;
        t.restart();
        withDetection.appendEntries(withFacts(paths));
        coldDetected.push_back(t.nsecsElapsed() / 1e6);
    }
    if (coldSizes.empty()) {
        std::printf("data not cached: not measured (this system keeps its cache from us)\n");
    } else {
        std::printf("data not cached:\n");
        std::printf("%-32s %9.1f ms\n", "append, size only (no detection)", median(coldSizes));
        std::printf("%-32s %9.1f ms  %.2fx\n", "append, size + detection (1 open)", median(coldDetected),
                    median(coldDetected) / median(coldSizes));
    }
}

// Conversion to UTF-8 in 64 KiB chunks, 32 MB of each, in memory, and
// encoding from it.
void timeConversions(const QByteArray &gbLine, const QByteArray &utf8Line)
{
    const qsizetype big = 32 * 1024 * 1024;
    QByteArray wide("\xFF\xFE"); // the units below are little-endian on the machines this runs on
    const QString wideText = QString::fromUtf8(linesOf(utf8Line, big / 2));
    wide.append(reinterpret_cast<const char *>(wideText.utf16()), wideText.size() * 2);
    std::printf("%-32s %9.0f MB/s\n", "convert GBK -> UTF-8", convertMBps(TextEncoding::Gb18030, linesOf(gbLine, big)));
    std::printf("%-32s %9.0f MB/s\n", "convert UTF-8 (check, copy)", convertMBps(TextEncoding::Utf8, linesOf(utf8Line, big)));
    std::printf("%-32s %9.0f MB/s\n", "convert UTF-16 LE -> UTF-8", convertMBps(TextEncoding::Utf16LEBom, wide));
    wide.clear();
    wide.squeeze();
    const QByteArray traditional = linesOf(SampleTexts::traditionalChinese().join(u"\n"_s).toUtf8() + "\n", big);
    const struct
    {
        const char *name;
        OutputEncoding encoding;
        OutputLineBreaks lineBreaks;
        const QByteArray &text;
    } encodings[] = {
        {"encode UTF-8 -> UTF-8, LF", OutputEncoding::Utf8, OutputLineBreaks::Lf, traditional},
        {"encode UTF-8 -> GB18030", OutputEncoding::Gb18030, OutputLineBreaks::Keep, traditional},
        {"encode UTF-8 -> GB18030, CRLF", OutputEncoding::Gb18030, OutputLineBreaks::CrLf, traditional},
        {"encode UTF-8 -> Big5, CRLF", OutputEncoding::Big5, OutputLineBreaks::CrLf, traditional},
    };
    for (const auto &e : encodings)
        std::printf("%-32s %9.0f MB/s\n", e.name, encodeMBps(e.encoding, e.lineBreaks, e.text));
}

// Whole merges of one large GBK file between two small ones, written in
// pieces so that this program holds none of it. False when one fails.
bool timeMerges(const QByteArray &gbLine)
{
    std::printf("\nmerge of a large GBK file between two small ones, each merge a process of its own\n"
                "(warm cache, output synced; best time and highest peak RSS of 3)\n");
    std::printf("%-10s %-22s %9s %9s %14s\n", "input", "options", "seconds", "MB/s", "peak RSS");
    const QByteArray piece = linesOf(gbLine, 1 << 20);
    for (const qint64 mib : {64, 512}) {
        QTemporaryDir mergeDir;
        const QString big = mergeDir.filePath(u"big.txt"_s);
        {
            QFile f(big);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            for (qint64 written = 0; written < mib << 20; written += piece.size())
                f.write(piece);
        }
        const qint64 bigSize = QFileInfo(big).size();
        QFile small(mergeDir.filePath(u"small.txt"_s));
        if (!small.open(QIODevice::WriteOnly) || small.write(gbLine) != gbLine.size())
            return false;
        small.close();
        const QStringList inputs = {small.fileName(), big, small.fileName()};
        const QString out = mergeDir.filePath(u"out.txt"_s);
        const auto options = [](OutputEncoding encoding, OutputLineBreaks lineBreaks, bool addBreaks) {
            MergeOptions o;
            o.encoding = encoding;
            o.lineBreaks = lineBreaks;
            o.addLineBreaks = addBreaks;
            return o;
        };
        using E = OutputEncoding;
        using L = OutputLineBreaks;
        const std::pair<const char *, MergeOptions> cases[] = {
            {"none (plain)", {}},
            {"line breaks", options(E::Unchanged, L::Keep, true)},
            {"convert to UTF-8", options(E::Utf8, L::Keep, false)},
            {"convert + line breaks", options(E::Utf8, L::Keep, true)},
            {"to UTF-8, CRLF", options(E::Utf8, L::CrLf, false)},
            {"to GB18030, CRLF", options(E::Gb18030, L::CrLf, false)},
        };
        for (const auto &c : cases) {
            MergeFigures best;
            for (int r = 0; r < 3; ++r) {
                const MergeFigures f = timedMerge(inputs, out, c.second);
                if (f.seconds < 0)
                    return false;
                if (best.seconds < 0 || f.seconds < best.seconds)
                    best.seconds = f.seconds;
                best.peakKb = std::max(best.peakKb, f.peakKb);
            }
            std::printf("%4lld MiB   %-22s %9.2f %9.0f %11ld KiB\n", static_cast<long long>(mib), c.first,
                        best.seconds, bigSize / 1048576.0 / best.seconds, best.peakKb);
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && !std::strcmp(argv[1], "--merge"))
        return mergeChild(argc, argv);
    QCoreApplication app(argc, argv);
#ifndef Q_OS_WIN
    if (argc > 1 && !std::strcmp(argv[1], "--against-iconv"))
        return againstIconv(app.arguments());
    if (argc > 1 && !std::strcmp(argv[1], "--cores"))
        return twoCoresAgainstOne(app.arguments());
#endif
#ifdef TXTMERGE_HAVE_ICU
    if (argc > 1 && !std::strcmp(argv[1], "--compare-detectors"))
        return compareDetectors();
#endif
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int rounds = 5;

    const QString text = u"第一章 山雨欲来，风满楼。他推开窗，看见远处的灯火一盏盏亮起来。\r\n"_s;
    QStringEncoder toGb("GB18030");
    const QByteArray gbLine = toGb.encode(text);
    const QByteArray utf8Line = text.toUtf8();
    const QByteArray asciiLine("Chapter 1. The rain was coming, the wind filled the tower.\r\n");
    if (toGb.hasError() || gbLine.isEmpty())
        return 1;

    QTemporaryDir dir;
    QStringList paths;
    qint64 totalBytes = 0;
    if (!makeChapters(dir, count, gbLine, utf8Line, asciiLine, &paths, &totalBytes))
        return 1;
    std::printf("files: %d (%.1f MB, page cache warm), rounds: %d (alternating, medians)\n", count,
                totalBytes / 1048576.0, rounds);
    if (!timeAdding(paths, count, rounds))
        return 1;
    timeColdAdding(paths, rounds);
    detectionCostPerEncoding();
    std::printf("\n");
    timeConversions(gbLine, utf8Line);
    return timeMerges(gbLine) ? 0 : 1;
}
