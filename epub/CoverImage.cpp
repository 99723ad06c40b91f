/*
 * Recognises PNG, GIF and JPEG by their opening bytes and reads width and height from the header
 * without decoding the picture. inspectCover tries the three in turn; each fills the result only
 * when it succeeds, so a failed try leaves nothing behind. The limits are then checked, and an
 * image over them keeps its type and size beside the problem.
 */
#include "CoverImage.h"

namespace {

quint32 bigEndian(QByteArrayView b, qsizetype at, int length)
{
    quint32 v = 0;
    for (int i = 0; i < length; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

bool png(QByteArrayView b, CoverImage *image)
{
    static const QByteArrayView Signature("\x89PNG\r\n\x1a\n", 8);
    // 24 bytes reach the end of the height field, at 20 to 23.
    if (b.size() < 24 || !b.startsWith(Signature) || b.sliced(12, 4) != QByteArrayView("IHDR"))
        return false;
    *image = { CoverImage::Problem::None, "image/png", "png", int(bigEndian(b, 16, 4)), int(bigEndian(b, 20, 4)) };
    return true;
}

bool gif(QByteArrayView b, CoverImage *image)
{
    if (b.size() < 10 || !(b.startsWith("GIF87a") || b.startsWith("GIF89a")))
        return false;
    // GIF stores the low byte first: 0x80 0x02 is 640.
    const int width = quint8(b[6]) | quint8(b[7]) << 8;
    const int height = quint8(b[8]) | quint8(b[9]) << 8;
    *image = { CoverImage::Problem::None, "image/gif", "gif", width, height };
    return true;
}

// The size is in the frame header (SOF0…SOF15 but DHT, JPG and DAC), found by
// walking the segments from the start.
bool jpeg(QByteArrayView b, CoverImage *image)
{
    if (b.size() < 4 || quint8(b[0]) != 0xFF || quint8(b[1]) != 0xD8)
        return false;
    qsizetype at = 2;
    while (at + 4 <= b.size()) {
        if (quint8(b[at]) != 0xFF)
            return false;
        const quint8 marker = quint8(b[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            at += 2;
            continue;
        }
        const qsizetype length = bigEndian(b, at + 2, 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Height is at offsets 5 and 6, before width at 7 and 8, so 9 bytes from the marker
            // are needed.
            if (length < 7 || at + 9 > b.size())
                return false;
            *image = { CoverImage::Problem::None, "image/jpeg", "jpg", int(bigEndian(b, at + 7, 2)),
                int(bigEndian(b, at + 5, 2)) };
            return true;
        }
        if (length < 2 || marker == 0xD9 || marker == 0xDA) // the end, or image data before any frame
            return false;
        // The length counts its own two bytes but not the marker's two.
        at += 2 + length;
    }
    return false;
}

} // namespace

CoverImage inspectCover(QByteArrayView bytes)
{
    CoverImage image;
    if (!png(bytes, &image) && !gif(bytes, &image) && !jpeg(bytes, &image))
        return {};
    // A PNG side above the int range turns negative in the cast and is refused here along with
    // zero sizes.
    if (image.width <= 0 || image.height <= 0) {
        image.problem = CoverImage::Problem::NotImage;
    } else if (bytes.size() > MaxCoverBytes) {
        image.problem = CoverImage::Problem::TooLarge;
    } else if (image.width > MaxCoverSide || image.height > MaxCoverSide) {
        image.problem = CoverImage::Problem::TooManyPixels;
    }
    return image;
}
