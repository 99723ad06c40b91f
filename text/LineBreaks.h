#pragma once

#include "Encodings.h"

#include <QByteArray>
#include <QByteArrayView>

enum class LineBreakStyle { None, Lf, CrLf, Cr, Mixed };

// The line break in the given encoding ("\r\0\n\0" for CRLF in UTF-16 LE);
// empty for None and Mixed.
QByteArray encodedLineBreak(LineBreakStyle style, TextEncoding encoding);

// Counts line breaks over a stream fed in pieces of any size: a CR at the end
// of one piece and an LF at the start of the next are one CRLF. UTF-16 text is
// read in code units; every other encoding here keeps CR and LF as single
// bytes that never occur inside a multi-byte character.
class LineBreakScanner
{
public:
    explicit LineBreakScanner(TextEncoding encoding = TextEncoding::Utf8);

    void feed(QByteArrayView bytes);

    // A CR still waiting for what follows counts as a lone CR.
    LineBreakStyle style() const;
    LineBreakStyle commonStyle() const;
    bool endsWithLineBreak() const;
    // Breaks of every kind so far, a pending CR included.
    qint64 count() const { return m_lf + m_crLf + m_cr + (m_crPending ? 1 : 0); }

private:
    void unit(char16_t c);

    bool m_utf16 = false;
    bool m_bigEndian = false;
    int m_oddByte = -1;
    bool m_crPending = false;
    bool m_lastWasBreak = false;
    qint64 m_lf = 0;
    qint64 m_crLf = 0;
    qint64 m_cr = 0;
};
