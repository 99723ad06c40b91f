// Tidying a 100 MB novel while merging: removing the lines that 20 plain rules
// and 5 expressions name and laying out its paragraphs, against the same
// conversion to UTF-8 without them, side by side: the two alternate, each
// pair in the other order than the last, and the medians are printed with
// the median and the worst ratio of the pairs.
//
//   bench_tidy [--mb N] [--rounds N] [--encoding utf-8|gbk] [--dir DIR] [--keep]
//
// The novel (bench/NovelText.h: real sentences, chapters, mixed indents,
// runs of empty lines and junk lines) is written in DIR (default a temporary
// folder) in the chosen encoding, once; every merge reads it from there.

#include "LineRemover.h"
#include "NovelText.h"
#include "OutputEncoder.h"
#include "ParagraphTidier.h"
#include "TextTranscoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype Chunk = 256 * 1024;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Pass
{
    double seconds = 0;
    qint64 bytes = 0;
    qint64 removed = 0;
};

// The stages of a converted merge in memory: decode, [remove lines, tidy,]
// encode as UTF-8.
Pass convert(const QByteArray &input, TextEncoding encoding, const RemovalRules *rules)
{
    QElapsedTimer timer;
    timer.start();
    TextTranscoder transcoder(encoding);
    OutputEncoder encoder(OutputEncoding::Utf8, OutputLineBreaks::Keep);
    std::unique_ptr<LineRemover> remover = rules ? std::make_unique<LineRemover>(*rules) : nullptr;
    ParagraphTidier tidier;
    QByteArray decoded, removed, tidied, encoded;
    Pass pass;
    encoder.startInput();
    for (qsizetype at = 0; at <= input.size(); at += Chunk) {
        const bool last = at + Chunk > input.size();
        decoded.resize(0);
        const QByteArrayView chunk = QByteArrayView(input).sliced(at, std::min(Chunk, input.size() - at));
        transcoder.feed(chunk, decoded);
        if (last)
            transcoder.finish(decoded);
        const QByteArray *text = &decoded;
        if (remover) {
            removed.resize(0);
            remover->feed(decoded, removed);
            tidied.resize(0);
            if (last)
                remover->finish(removed);
            tidier.feed(removed, tidied);
            if (last)
                tidier.finish(tidied);
            text = &tidied;
        }
        encoded.resize(0);
        encoder.feed(*text, encoded);
        if (last)
            encoder.finishInput(encoded);
        pass.bytes += encoded.size();
    }
    pass.seconds = timer.nsecsElapsed() / 1e9;
    pass.removed = remover ? remover->removedLines() : 0;
    return pass;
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
    const int rounds = option(u"--rounds"_s, u"5"_s).toInt();
    const bool gbk = option(u"--encoding"_s, u"utf-8"_s) == u"gbk"_s;

    const QString text = NovelText::Writer().novel(mb * 1024 * 1024);
    const QByteArray input = gbk ? QStringEncoder("GB18030").encode(text) : text.toUtf8();
    const RemovalRules rules = RemovalRules::fromText(NovelText::junkRules().join(u'\n'));
    if (!rules.isValid() || rules.size() != 25) {
        std::fprintf(stderr, "rules refused\n");
        return 1;
    }
    std::printf("%s: %.1f MB, %lld lines; 20 plain rules, 5 expressions\n", gbk ? "GBK" : "UTF-8",
                input.size() / 1048576.0, (long long)input.count('\n'));
    const TextEncoding encoding = gbk ? TextEncoding::Gb18030 : TextEncoding::Utf8;
    std::vector<double> plain, tidy, ratios;
    for (int round = 0; round < rounds; ++round) {
        Pass a, b;
        if (round % 2 == 0) {
            a = convert(input, encoding, nullptr);
            b = convert(input, encoding, &rules);
        } else {
            b = convert(input, encoding, &rules);
            a = convert(input, encoding, nullptr);
        }
        plain.push_back(a.seconds);
        tidy.push_back(b.seconds);
        ratios.push_back(b.seconds / a.seconds);
        std::printf("round %d: to UTF-8 %.3f s, tidied %.3f s (%lld lines removed, %lld bytes out)\n", round + 1,
                    a.seconds, b.seconds, (long long)b.removed, (long long)b.bytes);
    }
    std::printf("median: to UTF-8 %.3f s, tidied %.3f s; ratio median %.2f, worst %.2f\n", median(plain),
                median(tidy), median(ratios), *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
