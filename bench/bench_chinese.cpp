// Simplified/Traditional conversion of a novel: ChineseConverter streaming
// the file (1 MiB reads, convert, write) against Debian's opencc command on
// the same file: s2t.json and s2twp.json on a Simplified text, t2s.json on its
// Traditional twin. Each run is a child process (dictionaries loaded
// included), timed from fork until its output is on the disk (the child's
// exit, then fsync of the output by this process, for both sides alike), with
// its peak memory; the two sides alternate, each pair in the other order than
// the last. Prints the medians, and the median and the worst of the ratios of
// each pair.
//
//   bench_chinese [--dir DIR] [--mb N] [--rounds N] [--keep]
//
// The text is made in DIR (default /tmp/txtmerge-bench-chinese, deleted at the
// end unless --keep) by NovelText (tests/), the same every time. Needs
// /usr/bin/opencc (Debian's "opencc" package).

#include "ChildRuns.h"
#include "ChineseConverter.h"
#include "NovelText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MiB = 1024 * 1024;

bool writeNovel(const QString &path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(NovelText().make(size)) >= size && f.flush();
}

// --convert t2s|s2t|s2twp IN OUT: the streaming conversion, as a merge runs it.
int convertMode(const QString &config, const QString &inPath, const QString &outPath)
{
    ChineseConverter converter(config == "t2s"_L1 ? ChineseConversion::ToSimplified
            : config == "s2twp"_L1                ? ChineseConversion::ToTaiwan
                                                  : ChineseConversion::ToTraditional);
    if (!converter.isValid()) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(converter.errorString()));
        return 1;
    }
    QFile in(inPath), out(outPath);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return 1;
    QByteArray block(MiB, Qt::Uninitialized), converted;
    for (;;) {
        const qint64 n = in.read(block.data(), MiB);
        if (n < 0)
            return 1;
        converted.resize(0); // keeps its room, as the merge's buffer does
        if (n == 0)
            converter.finish(converted);
        else
            converter.feed(QByteArrayView(block.constData(), n), converted);
        if (out.write(converted) != converted.size())
            return 1;
        if (n == 0)
            return out.flush() ? 0 : 1;
    }
}

// Lines of a and b that differ (the opencc command converts 1 MiB at a time,
// so a phrase its reads cut in two comes out word by word).
qint64 differingLines(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return -1;
    qint64 differ = 0;
    while (!fa.atEnd() || !fb.atEnd())
        differ += fa.readLine() != fb.readLine();
    return differ;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 5 && !std::strcmp(argv[1], "--convert")) {
        QCoreApplication app(argc, argv);
        return convertMode(
            QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    QString dir = u"/tmp/txtmerge-bench-chinese"_s;
    qint64 mb = 32;
    int rounds = 5;
    bool keep = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--dir"_L1 && i + 1 < args.size())
            dir = args[++i];
        else if (args[i] == "--mb"_L1 && i + 1 < args.size())
            mb = args[++i].toLongLong();
        else if (args[i] == "--rounds"_L1 && i + 1 < args.size())
            rounds = args[++i].toInt();
        else if (args[i] == "--keep"_L1)
            keep = true;
    }
    const QByteArray opencc = "/usr/bin/opencc";
    if (!QFile::exists(QString::fromLatin1(opencc))) {
        std::fprintf(stderr, "needs %s: apt-get install opencc\n", opencc.constData());
        return 2;
    }
    QDir().mkpath(dir);
    const QString traditional = dir + u"/traditional.txt"_s, simplified = dir + u"/simplified.txt"_s;
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    if (!writeNovel(simplified, mb * 1000 * 1000)
        || !runChild({ self, "--convert", "s2t", QFile::encodeName(simplified), QFile::encodeName(traditional) },
            QFile::encodeName(traditional))
                .ok) {
        std::fprintf(stderr, "cannot make the text in %s\n", qPrintable(dir));
        return 1;
    }
    std::printf("%lld MB of text; %d rounds, medians\n", mb, rounds);
    std::printf("%-12s %10s %10s %7s %7s %12s %12s %s\n", "conversion", "ours ms", "opencc ms", "ratio", "worst",
        "ours RSS", "opencc RSS", "lines differing");

    struct Case
    {
        const char *config;
        QString input;
    };
    for (const Case &c : { Case { "s2t", simplified }, Case { "t2s", traditional }, Case { "s2twp", simplified } }) {
        const QByteArray in = QFile::encodeName(c.input);
        const QByteArray ours = QFile::encodeName(dir + u"/ours.txt"_s);
        const QByteArray theirs = QFile::encodeName(dir + u"/opencc.txt"_s);
        const QByteArray config = QByteArray(c.config) + ".json";
        auto runOurs = [&] { return runChild({ self, "--convert", c.config, in, ours }, ours); };
        auto runTheirs = [&] { return runChild({ opencc, "-c", config, "-i", in, "-o", theirs }, theirs); };
        const PairFigures f = runPairs(rounds, runOurs, runTheirs);
        if (!f.ok) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        const qint64 differ = differingLines(QFile::decodeName(ours), QFile::decodeName(theirs));
        std::printf("%-12s %10.0f %10.0f %7.2f %7.2f %8ld KiB %8ld KiB %lld\n", config.constData(), f.oursMs,
            f.theirsMs, f.ratio, f.worstRatio, f.oursRssKiB, f.theirsRssKiB, differ);
        std::fflush(stdout);
    }
    if (!keep)
        QDir(dir).removeRecursively();
    return 0;
}
