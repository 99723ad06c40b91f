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

QByteArray encodeLegacy(TextEncoding encoding, const QString &text)
{
    const EncodingInfo &info = encodingInfo(encoding);
    if (!info.codec || text.isEmpty())
        return {};
#ifdef Q_OS_WIN
    const unsigned page = usableCodePage(encoding);
    if (page == 0)
        return {};
    const auto *w = reinterpret_cast<const wchar_t *>(text.utf16());
    BOOL lossy = FALSE;
    // Windows refuses the default-character check for 54936 (it maps every character).
    BOOL *check = page == 54936 ? nullptr : &lossy;
    const int size = WideCharToMultiByte(page, 0, w, int(text.size()), nullptr, 0, nullptr, check);
    if (size <= 0 || lossy)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    if (WideCharToMultiByte(page, 0, w, int(text.size()), bytes.data(), size, nullptr, check) != size || lossy)
        return {};
    return bytes;
#else
    QStringEncoder encoder(info.codec);
    if (!encoder.isValid())
        return {};
    const QByteArray bytes = encoder.encode(text);
    return encoder.hasError() ? QByteArray() : bytes;
#endif
}
