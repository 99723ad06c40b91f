#include "EncodingDetection.h"

#include "TextTranscoder.h"

#include <QFile>
#include <QFileInfo>

#include <uchardet/uchardet.h>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool allAscii(const uchar *p, qsizetype n)
{
    qsizetype i = 0;
    for (; n - i >= 8; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i) {
        if (p[i] & 0x80)
            return false;
    }
    return true;
}

// The detector library sees at most this much: enough for a sure verdict
// (its cost grows with the bytes fed), while the check by decoding covers the
// whole prefix.
constexpr qsizetype DetectorSampleSize = 4096;

struct UchardetDeleter
{
    void operator()(uchardet_t detector) const { uchardet_delete(detector); }
};

TextEncoding askDetector(const QByteArray &sample)
{
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, UchardetDeleter> detector(uchardet_new());
    if (!detector || uchardet_handle_data(detector.get(), sample.data(), size_t(sample.size())) != 0)
        return TextEncoding::Unknown;
    uchardet_data_end(detector.get());
    return encodingForDetectorName(uchardet_get_charset(detector.get()));
}

// Characters outside ASCII in bytes read as encoding (its trail bytes may be ASCII).
qsizetype countNonAsciiCharacters(TextEncoding encoding, const uchar *p, qsizetype n)
{
    const ByteStructure structure = encodingInfo(encoding).structure;
    qsizetype count = 0;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = characterLength(structure, p + i, n - i);
        if (len <= 0)
            break;
        ++count;
        i += len;
    }
    return count;
}

// UTF-16 without a mark, where the text makes it plain: NUL bytes mostly in
// the same half of the units (the high bytes of Latin text, line breaks and
// punctuation), and every unit a character that plain text holds.
TextEncoding utf16WithoutMark(QByteArrayView head, bool wholeFile)
{
    if (wholeFile && head.size() % 2 != 0)
        return TextEncoding::Unknown;
    const auto *p = reinterpret_cast<const uchar *>(head.data());
    const qsizetype n = head.size() & ~qsizetype(1);
    qsizetype zeroEven = 0, zeroOdd = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        zeroEven += p[i] == 0;
        zeroOdd += p[i + 1] == 0;
    }
    // Some CJK characters have a NUL byte too (U+4E00 一), far fewer than
    // Latin letters, digits, spaces and breaks.
    if (std::max(zeroEven, zeroOdd) < 2 * std::min(zeroEven, zeroOdd))
        return TextEncoding::Unknown;
    const bool bigEndian = zeroEven > zeroOdd;
    for (qsizetype i = 0; i < n; i += 2) {
        const char16_t unit = bigEndian ? char16_t(p[i] << 8 | p[i + 1]) : char16_t(p[i + 1] << 8 | p[i]);
        if (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r' && unit != u'\f')
            return TextEncoding::Unknown;
    }
    return bigEndian ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
}

// What the detector is shown: the lines that hold bytes outside ASCII, and
// of those only the first bytes of each long run of ASCII. Plenty of plain
// ASCII (markup, code, padding) makes the detector's Latin model outvote a
// few lines of Chinese. A run of ASCII is cut only after its first byte,
// which may be the trail byte of a character, so characters stay whole.
QByteArray detectorSample(QByteArrayView head)
{
    constexpr int KeptAsciiRun = 64;
    const auto *p = reinterpret_cast<const uchar *>(head.data());
    QByteArray sample;
    sample.reserve(DetectorSampleSize);
    for (qsizetype start = 0; start < head.size() && sample.size() < DetectorSampleSize;) {
        qsizetype end = head.indexOf('\n', start);
        end = end < 0 ? head.size() : end + 1;
        if (!allAscii(p + start, end - start)) {
            int run = 0;
            for (qsizetype i = start; i < end && sample.size() < DetectorSampleSize; ++i) {
                run = p[i] < 0x80 ? run + 1 : 0;
                if (run <= KeptAsciiRun)
                    sample.append(char(p[i]));
            }
        }
        start = end;
    }
    return sample;
}

// Korean in code page 949 that uses the syllables EUC-KR lacks: the detector
// knows only EUC-KR's, and leaves such text unplaced or calls it GBK (whose
// byte structure holds UHC's) or Windows-1252. Shift_JIS and Big5 text can
// decode as Hangul too, so their verdicts stand.
bool isUhcKorean(QByteArrayView sample)
{
    const auto *p = reinterpret_cast<const uchar *>(sample.data());
    const qsizetype n = sample.size();
    bool beyondEucKr = false;
    for (qsizetype i = 0; i < n && !beyondEucKr;) {
        const int len = p[i] < 0x80 ? 1 : characterLength(ByteStructure::EucKr, p + i, n - i);
        if (len <= 0)
            break;
        beyondEucKr = len == 2 && p[i + 1] < 0xA1;
        i += len;
    }
    if (!beyondEucKr)
        return false;
    TextTranscoder decoder(TextEncoding::EucKr);
    QByteArray utf8;
    if (!decoder.feed(sample, utf8))
        return false;
    qsizetype hangul = 0, other = 0, spaces = 0;
    for (const QChar c : QString::fromUtf8(utf8)) {
        if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3)
            ++hangul;
        else if (c.unicode() >= 0x80)
            ++other;
        else if (c == u' ')
            ++spaces;
    }
    if (hangul < ReliableDetectionCharacters)
        return false;
    // Korean prose writes its punctuation in ASCII; GBK read as 949 gives
    // Hanja and symbols for much of its text. Where Korean has Hanja and
    // symbols of its own (forms, notices, older prose), it still puts a space
    // between words, every few characters, which Chinese and Japanese do not.
    return hangul >= 9 * other || (2 * hangul >= other && 6 * spaces >= hangul + other);
}

// *sample: what the detector was shown, when it was asked (every legacy
// verdict comes from it).
EncodingVerdict candidateFor(QByteArrayView head, bool wholeFile, QByteArray *sample)
{
    using E = TextEncoding;
    const auto *p = reinterpret_cast<const uchar *>(head.data());
    const qsizetype n = head.size();
    if (head.startsWith(byteOrderMark(E::Utf8Bom)))
        return {E::Utf8Bom};
    if (head.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return {}; // UTF-32 LE: not converted, so not called UTF-16 either
    if (head.startsWith(byteOrderMark(E::Utf16LEBom)))
        return {E::Utf16LEBom};
    if (head.startsWith(byteOrderMark(E::Utf16BEBom)))
        return {E::Utf16BEBom};
    if (std::memchr(p, 0, size_t(n)))
        return {utf16WithoutMark(head, wholeFile)}; // else binary
    if (allAscii(p, n))
        return {E::Ascii};
    // Valid UTF-8 is taken first: legacy text is almost never valid UTF-8,
    // while UTF-8 text often passes as GB18030 byte pairs.
    bool invalid = false;
    const qsizetype valid = completeCharacters(ByteStructure::Utf8, head, &invalid);
    if (!invalid && (valid == n || !wholeFile))
        return {E::Utf8};
    *sample = detectorSample(head);
    E guess = askDetector(*sample);
    if ((guess == E::Unknown || guess == E::Gb18030 || guess == E::Windows1252) && isUhcKorean(*sample))
        guess = E::EucKr;
    const bool uncertain = countNonAsciiCharacters(guess == E::Unknown ? E::Gb18030 : guess, p, n)
            < ReliableDetectionCharacters;
    // A line or two that the detector cannot place: GBK, the encoding of
    // the systems this program is made for, shown as the guess it is.
    if (guess == E::Unknown && uncertain)
        guess = E::Gb18030;
    return {guess, uncertain};
}

} // namespace

bool decodesAs(TextEncoding encoding, QByteArrayView head, bool wholeFile)
{
    TextTranscoder check(encoding);
    QByteArray out;
    out.reserve(head.size() * 3 / 2);
    return check.feed(head, out) && (!wholeFile || check.finish(out));
}

EncodingVerdict detectEncoding(QByteArrayView head, bool wholeFile)
{
    QByteArray sample;
    EncodingVerdict verdict = candidateFor(head, wholeFile, &sample);
    const EncodingInfo &info = encodingInfo(verdict.encoding);
    if (verdict.encoding == TextEncoding::Ascii || verdict.encoding == TextEncoding::Unknown)
        return verdict;
    if (!info.codec)
        return decodesAs(verdict.encoding, head, wholeFile) ? verdict : EncodingVerdict{};
    // A legacy verdict: the whole prefix must be well formed in its byte
    // structure, and what the detector saw must decode. Decoding all of the
    // prefix would cost more than the detector; the merge decodes every byte.
    bool invalid = false;
    const qsizetype complete = completeCharacters(info.structure, head, &invalid);
    if (invalid || (wholeFile && complete < head.size()))
        return {};
    return decodesAs(verdict.encoding, sample, false) ? verdict : EncodingVerdict{};
}

TextProperties detectTextProperties(QByteArrayView head, QByteArrayView tail, qint64 totalSize, TextEncoding assumed)
{
    TextProperties result;
    result.readable = true;
    const bool cut = head.size() < totalSize;
    EncodingVerdict verdict{assumed};
    if (assumed == TextEncoding::Unknown)
        verdict = detectEncoding(head, !cut);
    const TextEncoding encoding = verdict.encoding;
    if (encoding == TextEncoding::Unknown)
        return result;
    result.encoding = encoding;
    result.uncertain = verdict.uncertain;
    const QByteArrayView mark = byteOrderMark(encoding);
    result.hasText = totalSize > (head.startsWith(mark) ? mark.size() : 0);

    const bool utf16 = isUtf16(encoding);
    QByteArrayView scanned = head;
    if (cut) {
        // What follows a CR at the cut is not known: leave that CR out.
        if (utf16) {
            scanned.truncate(scanned.size() & ~qsizetype(1));
            const QByteArray cr = encodedLineBreak(LineBreakStyle::Cr, encoding);
            if (scanned.endsWith(cr))
                scanned.chop(2);
        } else if (scanned.endsWith('\r')) {
            scanned.chop(1);
        }
    }
    LineBreakScanner lines(encoding);
    lines.feed(scanned);
    result.lineBreaks = lines.style();
    result.commonLineBreak = lines.commonStyle();
    if (!cut) {
        result.endsWithLineBreak = lines.endsWithLineBreak();
    } else {
        // UTF-16 units start at even offsets of the file.
        if (utf16 && (totalSize - tail.size()) % 2 != 0)
            tail = tail.sliced(qMin<qsizetype>(1, tail.size()));
        LineBreakScanner end(encoding);
        end.feed(tail);
        result.endsWithLineBreak = end.endsWithLineBreak();
    }
    return result;
}

TextProperties detectTextProperties(qint64 size, const ReadAtFunction &readAt, TextEncoding assumed)
{
    const auto readFully = [&readAt](qint64 offset, QByteArray &into) -> bool {
        qint64 got = 0;
        while (got < into.size()) {
            const qint64 n = readAt(offset + got, into.data() + got, into.size() - got);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            got += n;
        }
        into.truncate(got);
        return true;
    };
    QByteArray head(qMin<qint64>(size, TextDetectPrefixSize), Qt::Uninitialized);
    const qsizetype wanted = head.size();
    if (!readFully(0, head))
        return {};
    // Shorter than measured: it shrank meanwhile; what was read is all of it.
    if (head.size() < wanted)
        size = head.size();
    QByteArray tail;
    if (size > head.size()) {
        tail.resize(4);
        if (!readFully(size - tail.size(), tail))
            return {};
    }
    return detectTextProperties(head, tail, size, assumed);
}

TextProperties detectTextProperties(const QString &path, TextEncoding assumed)
{
    // Only regular files: opening a FIFO would wait for a writer, a device may never end.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return detectTextProperties(file.size(), [&file](qint64 offset, char *data, qint64 maxSize) {
        return file.seek(offset) ? file.read(data, maxSize) : -1;
    }, assumed);
}
