// Windows' side of LegacyEncoder: WideCharToMultiByte with the table's code page.
#include "LegacyEncoder.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <climits>

namespace {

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

} // namespace

struct LegacyEncoder::Backend
{
    unsigned codePage = 0;
    // GB18030 written with GBK's code page (Wine has no 54936).
    bool gbkOnly = false;
};

LegacyEncoder::LegacyEncoder(TextEncoding encoding) : m_backend(std::make_unique<Backend>())
{
    m_backend->codePage = usableCodePage(encoding);
    m_backend->gbkOnly = m_backend->codePage == 936 && encodingInfo(encoding).codePage == 54936;
}

LegacyEncoder::~LegacyEncoder() = default;

bool LegacyEncoder::isValid() const
{
    return m_backend->codePage != 0;
}

bool LegacyEncoder::encodeRun(QStringView text, QByteArray &out)
{
    if (text.isEmpty())
        return true;
    // Code page 936 writes the euro sign as the lone byte 0x80, which GBK
    // and GB18030 do not have: outside GBK, so refused like the rest.
    if (!isValid() || text.size() > INT_MAX / 4 || (m_backend->gbkOnly && text.contains(QChar(0x20AC))))
        return false;
    const auto *w = reinterpret_cast<const wchar_t *>(text.utf16());
    const int units = int(text.size());
    // 54936 takes neither the flag nor the default-character check (it has a
    // code for every character); a round trip shows what it could not write.
    const bool complete = m_backend->codePage == 54936;
    const DWORD flags = complete ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL lossy = FALSE;
    BOOL *check = complete ? nullptr : &lossy;
    // At most four bytes a code unit (GB18030's four-byte codes for characters of the BMP).
    const qsizetype at = out.size();
    out.resize(at + qsizetype(units) * 4);
    const int size = WideCharToMultiByte(m_backend->codePage, flags, w, units, out.data() + at, units * 4, nullptr, check);
    bool ok = size > 0 && !lossy;
    if (ok && complete) {
        QString back(units, Qt::Uninitialized);
        ok = MultiByteToWideChar(m_backend->codePage, MB_ERR_INVALID_CHARS, out.constData() + at, size,
                                 reinterpret_cast<wchar_t *>(back.data()), units)
                == units
            && back == text;
    }
    out.truncate(ok ? at + size : at);
    return ok;
}
