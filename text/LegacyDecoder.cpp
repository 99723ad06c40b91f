#include "LegacyDecoder.h"

#include <map>
#include <mutex>

#ifdef Q_OS_WIN
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#  include <climits>
#else
#  include <QStringDecoder>
#  include <QStringEncoder>
#endif

namespace {

// ICU's converters substitute rather than always report: U+FFFD or U+001A for
// a refused byte, a C1 control or a private-use point for codes without a
// character. Checked the same way on both backends so that they agree.
bool holdsOnlyText(QStringView text, QByteArrayView bytes)
{
    qsizetype substitutes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0xFFFD || (u >= 0x80 && u <= 0x9F) || (u >= 0xE000 && u <= 0xF8FF))
            return false;
        if (u == 0x1A)
            ++substitutes;
    }
    return substitutes == 0 || substitutes == bytes.count('\x1A');
}

#ifdef Q_OS_WIN
// The code page Windows converts an encoding with; 0 when it has none.
unsigned usableCodePage(TextEncoding encoding)
{
    const EncodingInfo &info = encodingInfo(encoding);
    unsigned page = info.codePage;
    // Wine knows GBK (936) but not GB18030 (54936); GBK is its two-byte part,
    // so there only the four-byte codes are refused.
    if (page == 54936 && !IsValidCodePage(page))
        page = 936;
    return info.codec && IsValidCodePage(page) ? page : 0;
}
#endif

} // namespace

#ifdef Q_OS_WIN

LegacyDecoder::LegacyDecoder(TextEncoding encoding) : m_codePage(usableCodePage(encoding))
{
    findPassThrough(encoding);
}

LegacyDecoder::~LegacyDecoder() = default;

bool LegacyDecoder::isValid() const
{
    return m_codePage != 0;
}

bool LegacyDecoder::decodeRun(QByteArrayView bytes, QString &out)
{
    if (bytes.isEmpty())
        return true;
    if (!isValid() || bytes.size() > INT_MAX)
        return false;
    const int size = int(bytes.size());
    // MB_ERR_INVALID_CHARS: fail on an invalid byte instead of mapping it to a default character.
    const int units = MultiByteToWideChar(m_codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (units <= 0)
        return false;
    const qsizetype at = out.size();
    out.resize(at + units);
    auto *w = reinterpret_cast<wchar_t *>(out.data() + at);
    if (MultiByteToWideChar(m_codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, w, units) != units
        || !holdsOnlyText(QStringView(out).sliced(at), bytes)) {
        out.truncate(at);
        return false;
    }
    return true;
}

#else

LegacyDecoder::LegacyDecoder(TextEncoding encoding)
    : m_codec(encodingInfo(encoding).codec)
{
    if (m_codec) {
        m_decoder = std::make_unique<QStringDecoder>(m_codec, QStringDecoder::Flag::Stateless);
        if (!m_decoder->isValid())
            m_decoder.reset();
    }
    findPassThrough(encoding);
}

LegacyDecoder::~LegacyDecoder() = default;

bool LegacyDecoder::isValid() const
{
    return m_decoder != nullptr;
}

bool LegacyDecoder::decodeRun(QByteArrayView bytes, QString &out)
{
    if (bytes.isEmpty())
        return true;
    if (!m_decoder)
        return false;
    const QString text = m_decoder->decode(bytes);
    // Stateless: an error does not carry into the next call.
    if (m_decoder->hasError()) {
        m_decoder = std::make_unique<QStringDecoder>(m_codec, QStringDecoder::Flag::Stateless);
        return false;
    }
    if (!holdsOnlyText(text, bytes))
        return false;
    out.append(text);
    return true;
}

#endif

// Every encoding of the table has its control bytes stand alone (no lead or
// trail byte is below 0x20 or 0x7F), and Windows' code pages map them to
// themselves. ICU's windows-31j does not: it swaps 0x1A, 0x1C and 0x7F as IBM's
// tables do. Such bytes are taken out of what the backend sees and kept as
// themselves, so that a file means the same on every platform, whatever the
// reads' boundaries.
void LegacyDecoder::findPassThrough(TextEncoding encoding)
{
    if (!isValid())
        return;
    // Once per encoding: a decoder is made for every file detected or converted.
    static std::mutex lock;
    static std::map<TextEncoding, std::bitset<256>> known;
    const std::lock_guard<std::mutex> guard(lock);
    if (const auto found = known.find(encoding); found != known.end()) {
        m_passThrough = found->second;
        return;
    }
    for (int byte = 0; byte < 0x80; ++byte) {
        if (byte >= 0x20 && byte != 0x7F)
            continue;
        const char c = char(byte);
        QString text;
        if (!decodeRun(QByteArrayView(&c, 1), text) || text != QString(QChar(byte)))
            m_passThrough.set(size_t(byte));
    }
    known.emplace(encoding, m_passThrough);
}

bool LegacyDecoder::decode(QByteArrayView bytes, QString &out)
{
    if (m_passThrough.none())
        return decodeRun(bytes, out);
    const qsizetype at = out.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        const bool end = i == bytes.size();
        if (!end && !m_passThrough.test(size_t(uchar(bytes[i]))))
            continue;
        if (!decodeRun(bytes.sliced(start, i - start), out)) {
            out.truncate(at);
            return false;
        }
        if (!end)
            out.append(QChar(char16_t(uchar(bytes[i]))));
        start = i + 1;
    }
    return true;
}

#ifdef Q_OS_WIN

LegacyEncoder::LegacyEncoder(TextEncoding encoding)
    : m_codePage(usableCodePage(encoding))
    , m_gbkOnly(m_codePage == 936 && encodingInfo(encoding).codePage == 54936)
{
}

LegacyEncoder::~LegacyEncoder() = default;

bool LegacyEncoder::isValid() const
{
    return m_codePage != 0;
}

bool LegacyEncoder::encodeRun(QStringView text, QByteArray &out)
{
    if (text.isEmpty())
        return true;
    // Code page 936 writes the euro sign as the lone byte 0x80, which GBK
    // and GB18030 do not have: outside GBK, so refused like the rest.
    if (!isValid() || text.size() > INT_MAX / 4 || (m_gbkOnly && text.contains(QChar(0x20AC))))
        return false;
    const auto *w = reinterpret_cast<const wchar_t *>(text.utf16());
    const int units = int(text.size());
    // 54936 takes neither the flag nor the default-character check (it has a
    // code for every character); a round trip shows what it could not write.
    const bool complete = m_codePage == 54936;
    const DWORD flags = complete ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL lossy = FALSE;
    BOOL *check = complete ? nullptr : &lossy;
    // At most four bytes a code unit (GB18030's four-byte codes for characters of the BMP).
    const qsizetype at = out.size();
    out.resize(at + qsizetype(units) * 4);
    const int size = WideCharToMultiByte(m_codePage, flags, w, units, out.data() + at, units * 4, nullptr, check);
    bool ok = size > 0 && !lossy;
    if (ok && complete) {
        QString back(units, Qt::Uninitialized);
        ok = MultiByteToWideChar(m_codePage, MB_ERR_INVALID_CHARS, out.constData() + at, size,
                                 reinterpret_cast<wchar_t *>(back.data()), units)
                == units
            && back == text;
    }
    out.truncate(ok ? at + size : at);
    return ok;
}

#else

LegacyEncoder::LegacyEncoder(TextEncoding encoding)
    : m_codec(encodingInfo(encoding).codec)
{
    if (m_codec) {
        m_encoder = std::make_unique<QStringEncoder>(m_codec, QStringEncoder::Flag::Stateless);
        if (!m_encoder->isValid())
            m_encoder.reset();
    }
}

LegacyEncoder::~LegacyEncoder() = default;

bool LegacyEncoder::isValid() const
{
    return m_encoder != nullptr;
}

bool LegacyEncoder::encodeRun(QStringView text, QByteArray &out)
{
    if (text.isEmpty())
        return true;
    if (!m_encoder)
        return false;
    const qsizetype at = out.size();
    out.resize(at + m_encoder->requiredSpace(text.size()));
    char *end = m_encoder->appendToBuffer(out.data() + at, text);
    // ICU writes a substitute and says so; the error stays with the encoder.
    if (m_encoder->hasError()) {
        m_encoder = std::make_unique<QStringEncoder>(m_codec, QStringEncoder::Flag::Stateless);
        out.truncate(at);
        return false;
    }
    out.truncate(end - out.constData());
    return true;
}

#endif

bool LegacyEncoder::encode(QStringView text, QByteArray &out, qsizetype *unencodable)
{
    if (encodeRun(text, out))
        return true;
    if (unencodable)
        *unencodable = firstUnencodable(text);
    return false;
}

// Only after a refusal: the span known to hold the first bad character is
// halved until it is that character, which costs about one more pass over text.
qsizetype LegacyEncoder::firstUnencodable(QStringView text)
{
    QByteArray scratch;
    qsizetype lo = 0;
    qsizetype hi = text.size();
    const auto isPair = [&text](qsizetype at) {
        return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
    };
    while (hi - lo > 1 && !(hi - lo == 2 && isPair(lo))) {
        qsizetype mid = lo + (hi - lo) / 2;
        if (isPair(mid - 1)) // never between the halves of a pair
            mid = mid + 1 < hi ? mid + 1 : mid - 1;
        scratch.resize(0);
        if (encodeRun(text.sliced(lo, mid - lo), scratch))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

QByteArray encodeLegacy(TextEncoding encoding, const QString &text)
{
    LegacyEncoder encoder(encoding);
    QByteArray bytes;
    return encoder.isValid() && encoder.encode(text, bytes) ? bytes : QByteArray();
}
