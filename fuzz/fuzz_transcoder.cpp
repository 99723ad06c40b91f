// Every encoding of the table: the output is valid UTF-8, and the input fed
// whole, byte by byte or cut at any points gives the same output and the same
// error offset.
#include "FuzzSupport.h"
#include "TextTranscoder.h"

#include <QList>

namespace {

struct Outcome
{
    bool ok;
    QByteArray out;
    qint64 errorOffset;
};

// Stops at the first piece refused and skips finish() then, so the outcome holds the output up to
// the error and the offset the transcoder recorded.
Outcome convert(TextEncoding from, const QList<QByteArrayView> &pieces)
{
    TextTranscoder transcoder(from);
    Outcome r{true, {}, -1};
    for (const QByteArrayView piece : pieces) {
        if (!transcoder.feed(piece, r.out)) {
            r.ok = false;
            break;
        }
    }
    if (r.ok)
        r.ok = transcoder.finish(r.out);
    r.errorOffset = transcoder.errorOffset();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    // Relies on Windows1252 being the last enumerator; one added after it would never be drawn.
    const int count = int(TextEncoding::Windows1252) + 1;
    const auto from = TextEncoding(in.byte() % count);
    const unsigned cutSeed = in.byte();
    const QByteArrayView text = in.rest();
    if (!TextTranscoder::canConvert(from))
        return 0;

    const Outcome whole = convert(from, {text});
    FUZZ_CHECK(whole.ok == (whole.errorOffset < 0));
    // Checked after a failure too: what was written before the error must be whole characters.
    FUZZ_CHECK(isValidUtf8(whole.out));

    QList<QByteArrayView> bytes;
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes.append(text.sliced(i, 1));
    QList<QByteArrayView> cuts;
    // Steps stay between 1 and 11, so the loop always advances. With cutSeed 9 the pieces are 3, 8
    // and 11 bytes long, the last one clamped to what is left.
    for (qsizetype at = 0, step = 1 + cutSeed % 7; at < text.size(); at += step, step = 1 + (step * 5 + 3) % 11)
        cuts.append(text.sliced(at, std::min(step, text.size() - at)));
    for (const QList<QByteArrayView> &pieces : {bytes, cuts}) {
        const Outcome split = convert(from, pieces);
        FUZZ_CHECK(split.ok == whole.ok);
        FUZZ_CHECK(split.errorOffset == whole.errorOffset);
        FUZZ_CHECK(split.out == whole.out);
    }
    return 0;
}
