// Tidying a 100 MB novel while merging it from its chapters: removing the
// lines that 20 plain rules and 5 expressions name and laying out its
// paragraphs ("整理段落"), against the same merge converting to UTF-8 only.
// Whole merges into a file (read, convert, write, sync, rename), the two
// side by side: they alternate, each pair in the other order than the last;
// the medians are printed with the median and the worst ratio of the pairs.
//
//   bench_tidy [--mb N] [--rounds N] [--encoding utf-8|gbk] [--dir DIR] [--keep]
//
// The chapters (bench/DownloadedNovel.h: real sentences, headings, mixed indents,
// runs of empty lines and the sites' junk lines) are written as files in DIR
// (default a temporary folder, deleted at the end unless --keep) in the
// chosen encoding, the same every time; the page cache holds them for every
// merge alike.

#include "MergeEngine.h"
#include "DownloadedNovel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QStringList writeChapters(const QString &dir, qint64 size, bool gbk, qint64 *bytes)
{
    QStringList paths;
    *bytes = 0;
    const QStringList chapters = DownloadedNovel::Writer().chapters(size);
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        const QByteArray data = gbk ? QStringEncoder("GB18030").encode(chapters.at(i)) : chapters.at(i).toUtf8();
        paths.append(dir + u"/第%1章.txt"_s.arg(i + 1));
        QFile file(paths.last());
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return {};
        *bytes += data.size();
    }
    return paths;
}

struct Merge
{
    double seconds = 0;
    MergeResult result;
};

Merge merge(const QStringList &inputs, const QString &output, const MergeOptions &options)
{
    QElapsedTimer timer;
    timer.start();
    Merge m;
    m.result = mergeFiles(inputs, output, {}, options);
    m.seconds = timer.nsecsElapsed() / 1e9;
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
    };
    const qint64 mb = option(u"--mb"_s, u"100"_s).toLongLong();
    const int rounds = option(u"--rounds"_s, u"7"_s).toInt();
    const bool gbk = option(u"--encoding"_s, u"utf-8"_s) == u"gbk"_s;
    QTemporaryDir temporary;
    const QString dir = option(u"--dir"_s, temporary.path());
    temporary.setAutoRemove(!args.contains(u"--keep"_s));
    if (!QDir().mkpath(dir))
        return 1;

    qint64 bytes = 0;
    // A Chinese text takes about two bytes a character in GBK, three in UTF-8.
    const QStringList inputs = writeChapters(dir, mb * 1000 * 1000 * (gbk ? 3 : 2) / 2, gbk, &bytes);
    MergeOptions toUtf8;
    toUtf8.encoding = OutputEncoding::Utf8;
    MergeOptions tidied = toUtf8;
    tidied.removalRules = RemovalRules::fromText(DownloadedNovel::junkRules().join(u'\n'));
    tidied.tidyParagraphs = true;
    if (inputs.isEmpty() || !tidied.removalRules.isValid() || tidied.removalRules.size() != 25) {
        std::fprintf(stderr, "could not write the chapters or read the rules\n");
        return 1;
    }
    std::printf("%lld chapters, %.1f MB in %s; 20 plain rules and 5 expressions\n", (long long)inputs.size(),
        bytes / 1e6, gbk ? "GBK" : "UTF-8");
    const QString output = dir + u"/merged.txt"_s;
    merge(inputs, output, toUtf8); // the page cache, for both alike
    std::vector<double> plain, tidy, ratios;
    for (int round = 0; round < rounds; ++round) {
        Merge a, b;
        if (round % 2 == 0) {
            a = merge(inputs, output, toUtf8);
            b = merge(inputs, output, tidied);
        } else {
            b = merge(inputs, output, tidied);
            a = merge(inputs, output, toUtf8);
        }
        if (!a.result.ok() || !b.result.ok()) {
            std::fprintf(stderr, "a merge failed\n");
            return 1;
        }
        qint64 removed = 0;
        for (const qint64 n : b.result.removedLines)
            removed += n;
        plain.push_back(a.seconds);
        tidy.push_back(b.seconds);
        ratios.push_back(b.seconds / a.seconds);
        std::printf("round %d: to UTF-8 %.3f s (%lld bytes), tidied %.3f s (%lld bytes, %lld lines removed)\n",
            round + 1, a.seconds, (long long)a.result.bytesWritten, b.seconds, (long long)b.result.bytesWritten,
            (long long)removed);
    }
    std::printf("median: to UTF-8 %.3f s, tidied %.3f s; ratio median %.2f, worst %.2f\n", median(plain), median(tidy),
        median(ratios), *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
