// What detecting each file's encoding adds to adding many files to the list,
// and how fast inputs convert to UTF-8.
//
//   bench_encoding [count]     (default 10000)

#include "filelist/FileListModel.h"
#include "filelist/TextEncoding.h"
#include "merge/TextTranscoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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

double convertMBps(TextEncoding from, const QByteArray &input)
{
    const qsizetype chunk = 64 * 1024;
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        t.start();
        TextTranscoder transcoder(from);
        QByteArray out;
        for (qsizetype i = 0; i < input.size(); i += chunk) {
            out.clear();
            if (!transcoder.feed(QByteArrayView(input).sliced(i, qMin(chunk, input.size() - i)), out))
                return -1;
        }
        if (!transcoder.finish(out))
            return -1;
        runs.push_back(t.nsecsElapsed() / 1e9);
    }
    return input.size() / 1048576.0 / median(runs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int rounds = 5;

    const QString text = u"第一章 山雨欲来，风满楼。他推开窗，看见远处的灯火一盏盏亮起来。\r\n"_s;
    QStringEncoder toGb("GB18030");
    const QByteArray gbLine = toGb.encode(text);
    const QByteArray utf8Line = text.toUtf8();
    const QByteArray asciiLine("Chapter 1. The rain was coming, the wind filled the tower.\r\n");
    if (toGb.hasError() || gbLine.isEmpty())
        return 1;

    // Chapters of 1 to 9 KB in GBK, UTF-8, UTF-8 with BOM and ASCII; every
    // hundredth is 200 KB, longer than what detection reads.
    QTemporaryDir dir;
    QStringList paths;
    paths.reserve(count);
    qint64 totalBytes = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype size = i % 100 == 0 ? 200 * 1024 : 1024 + (i * 7919) % (8 * 1024);
        QByteArray content;
        switch (i % 10) {
        case 0: case 1: case 2: case 3:
            content = linesOf(gbLine, size);
            break;
        case 4: case 5: case 6: case 7:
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
            return 1;
        totalBytes += content.size();
        paths.append(path);
    }
    std::printf("files: %d (%.1f MB, page cache warm), rounds: %d (alternating, medians)\n", count,
                totalBytes / 1048576.0, rounds);

    std::vector<double> plain, detected, detectOnly, reading;
    std::map<QString, int> found;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        FileListModel bare;
        t.start();
        bare.appendPaths(paths);
        plain.push_back(t.nsecsElapsed() / 1e6);

        // The same append plus one detection per file, as adding will do it.
        FileListModel withDetection;
        std::vector<TextProperties> properties;
        properties.reserve(paths.size());
        t.restart();
        withDetection.appendPaths(paths);
        for (const QString &p : paths)
            properties.push_back(DetectTextProperties(p));
        detected.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        int text = 0;
        for (const QString &p : paths)
            text += DetectTextProperties(p).encoding != TextEncoding::Unknown;
        detectOnly.push_back(t.nsecsElapsed() / 1e6);
        if (text != count)
            return 1;

        t.restart();
        volatile qint64 sink = readOnly(paths);
        (void)sink;
        reading.push_back(t.nsecsElapsed() / 1e6);

        if (r == 0) {
            for (const TextProperties &p : properties)
                ++found[TextEncodingName(p.encoding)];
        }
    }

    const double base = median(plain);
    std::printf("%-32s %9.1f ms\n", "append to model", base);
    std::printf("%-32s %9.1f ms  %.2fx\n", "append + detect each file", median(detected), median(detected) / base);
    std::printf("%-32s %9.1f ms  (%.1f us per file)\n", "detection alone", median(detectOnly),
                median(detectOnly) * 1000.0 / count);
    std::printf("%-32s %9.1f ms\n", "  of which open + read", median(reading));
    std::printf("detected:");
    for (const auto &[name, n] : found)
        std::printf("  %s %d", name.toUtf8().constData(), n);
    std::printf("\n\n");

    // Conversion to UTF-8 in 64 KiB chunks, 32 MB of each, in memory.
    const qsizetype big = 32 * 1024 * 1024;
    QByteArray wide("\xFF\xFE"); // the units below are little-endian on the machines this runs on
    const QString wideText = QString::fromUtf8(linesOf(utf8Line, big / 2));
    wide.append(reinterpret_cast<const char *>(wideText.utf16()), wideText.size() * 2);
    std::printf("%-32s %9.0f MB/s\n", "convert GBK -> UTF-8", convertMBps(TextEncoding::Gb18030, linesOf(gbLine, big)));
    std::printf("%-32s %9.0f MB/s\n", "convert UTF-8 (check, copy)", convertMBps(TextEncoding::Utf8, linesOf(utf8Line, big)));
    std::printf("%-32s %9.0f MB/s\n", "convert UTF-16 LE -> UTF-8", convertMBps(TextEncoding::Utf16LE, wide));
    return 0;
}
