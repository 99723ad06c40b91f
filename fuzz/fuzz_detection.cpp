// Any legacy verdict, certain or a guess, decodes the bytes it was given
// through the transcoder the merge uses.
#include "FuzzSupport.h"
#include "TextEncoding.h"
#include "TextTranscoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The tail is clamped because last() must not be asked for more bytes than there are: a 2-byte
    // input passes both bytes as its tail, an empty one none.
    const TextProperties properties = detectTextProperties(bytes, bytes.last(std::min<qsizetype>(4, bytes.size())),
                                                           bytes.size());
    FUZZ_CHECK(properties.readable);
    const EncodingInfo &info = encodingInfo(properties.encoding);
    // A verdict the transcoder has no conversion for leaves nothing to check.
    if (!info.codec || !TextTranscoder::canConvert(properties.encoding))
        return 0;
    TextTranscoder transcoder(properties.encoding);
    QByteArray out;
    const bool ok = transcoder.feed(bytes, out) && transcoder.finish(out);
    // Printed before the check below aborts, so that the log names the verdict and the offset.
    if (!ok)
        std::fprintf(stderr, "%s verdict (%s) refused at byte %lld\n", qPrintable(encodingName(properties.encoding)),
                     properties.uncertain ? "a guess" : "certain", transcoder.errorOffset());
    FUZZ_CHECK(ok);
    return 0;
}
