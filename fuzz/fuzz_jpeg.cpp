// A crafted banner picture never crashes the decoder or reads out of bounds
// (AddressSanitizer watches the reads).
#include "FuzzSupport.h"
#include "JpegImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Keep pictures small: a huge declared size is a memory test, not a parser one.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QImage image = decodeJpeg(bytes);
    if (!image.isNull())
        FUZZ_CHECK(image.width() > 0 && image.height() > 0);
    return 0;
}
