/*
 * Counts LF, CRLF and CR in a stream of bytes, and turns a style back into bytes. feed() cuts the
 * input into code units for unit(), which holds a CR back until the next unit tells whether it
 * starts a CRLF. The queries can be asked at any moment and take a CR still held as a lone one.
 */
#include "LineBreaks.h"

#include <cstring>

LineBreakScanner::LineBreakScanner(TextEncoding encoding)
    : m_utf16(isUtf16(encoding)),
      m_bigEndian(encodingInfo(encoding).structure == ByteStructure::Utf16BE)
{
}

void LineBreakScanner::unit(char16_t c)
{
    // The held CR is settled first: an LF makes it one CRLF, otherwise it was a lone CR and c is
    // still handled below. CR CR LF thus gives one CR and one CRLF.
    if (m_crPending) {
        m_crPending = false;
        if (c == u'\n') {
            ++m_crLf;
            return;
        }
        ++m_cr;
    }
    if (c == u'\r') {
        m_crPending = true;
        m_lastWasBreak = true;
    } else if (c == u'\n') {
        ++m_lf;
        m_lastWasBreak = true;
    } else {
        m_lastWasBreak = false;
    }
}

void LineBreakScanner::feed(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    if (!m_utf16) {
        qsizetype i = 0;
        while (i < n) {
            // Between breaks, skip eight bytes at a time while none is below 14 (CR is 13).
            if (!m_crPending && !m_lastWasBreak) {
                // Skipped bytes need no change of state, as both flags are already false.
                for (; n - i >= 8; i += 8) {
                    quint64 w;
                    std::memcpy(&w, p + i, 8);
                    // Subtracting borrows into the top bit of a byte below 14, and ~w rules out
                    // bytes from 0x80 up. A tab stops the skip too; unit() then takes it as text.
                    if ((w - 0x0E0E0E0E0E0E0E0EULL) & ~w & 0x8080808080808080ULL)
                        break;
                }
                if (i == n)
                    break;
            }
            unit(p[i++]);
        }
        return;
    }
    const auto pair = [this](uchar first, uchar second) {
        return char16_t(m_bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    qsizetype i = 0;
    // A unit cut between two pieces is completed with this piece's first byte.
    if (m_oddByte >= 0 && n > 0) {
        unit(pair(uchar(m_oddByte), p[0]));
        m_oddByte = -1;
        i = 1;
    }
    for (; i + 1 < n; i += 2)
        unit(pair(p[i], p[i + 1]));
    if (i < n)
        m_oddByte = p[i];
}

LineBreakStyle LineBreakScanner::style() const
{
    const qint64 cr = m_cr + (m_crPending ? 1 : 0);
    const int kinds = (m_lf > 0) + (m_crLf > 0) + (cr > 0);
    if (kinds == 0)
        return LineBreakStyle::None;
    if (kinds > 1)
        return LineBreakStyle::Mixed;
    return m_lf > 0 ? LineBreakStyle::Lf : m_crLf > 0 ? LineBreakStyle::CrLf : LineBreakStyle::Cr;
}

LineBreakStyle LineBreakScanner::commonStyle() const
{
    const qint64 cr = m_cr + (m_crPending ? 1 : 0);
    if (m_crLf == 0 && m_lf == 0 && cr == 0)
        return LineBreakStyle::None;
    // Ties go to CRLF, then LF: two LF and two CR give Lf.
    if (m_crLf >= m_lf && m_crLf >= cr)
        return LineBreakStyle::CrLf;
    return m_lf >= cr ? LineBreakStyle::Lf : LineBreakStyle::Cr;
}

bool LineBreakScanner::endsWithLineBreak() const
{
    return m_lastWasBreak && m_oddByte < 0;
}

QByteArray encodedLineBreak(LineBreakStyle style, TextEncoding encoding)
{
    QByteArrayView ascii;
    switch (style) {
    case LineBreakStyle::Lf:
        ascii = "\n";
        break;
    case LineBreakStyle::CrLf:
        ascii = "\r\n";
        break;
    case LineBreakStyle::Cr:
        ascii = "\r";
        break;
    case LineBreakStyle::None:
    case LineBreakStyle::Mixed:
        return {};
    }
    if (!isUtf16(encoding))
        return ascii.toByteArray();
    const bool bigEndian = encodingInfo(encoding).structure == ByteStructure::Utf16BE;
    QByteArray wide;
    for (const char c : ascii) {
        if (bigEndian)
            wide.append('\0').append(c);
        else
            wide.append(c).append('\0');
    }
    return wide;
}
