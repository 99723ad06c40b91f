/*
 * Turns pieces of UTF-8 into the bytes of the output. feed() rewrites the line breaks into
 * m_uniform when a style is chosen, then put() copies the text or sends it through a QString to
 * the legacy encoder, and counts its lines. A CR at the end of a piece and a character cut short
 * are remembered for the next piece, so each input needs startInput() before it and finishInput()
 * after it.
 */
#include "OutputEncoder.h"

#include "LegacyEncoder.h"

#include <algorithm>
#include <utility>

namespace {

QByteArray lineBreakBytes(OutputLineBreaks lineBreaks)
{
    return encodedLineBreak(uniformLineBreak(lineBreaks), TextEncoding::Utf8);
}

// How many leading bytes of UTF-8 hold whole characters: a piece may end
// inside one, which the next piece completes.
qsizetype wholeCharacters(QByteArrayView utf8)
{
    const qsizetype n = utf8.size();
    // Looks back over continuation bytes for the last lead byte. A piece ending in E4 B8 finds E4
    // two bytes back, which asks for three, so both bytes are left out. Four continuation bytes in
    // a row are no cut character, and the whole piece is kept.
    for (qsizetype back = 1; back <= std::min<qsizetype>(n, 4); ++back) {
        const uchar c = uchar(utf8[n - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const qsizetype length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return length > back ? n - back : n;
    }
    return n;
}

} // namespace

TextEncoding textEncodingOf(OutputEncoding encoding)
{
    switch (encoding) {
    case OutputEncoding::Utf8:
    case OutputEncoding::Utf8Bom:
        return TextEncoding::Utf8;
    case OutputEncoding::Gb18030:
        return TextEncoding::Gb18030;
    case OutputEncoding::Big5:
        return TextEncoding::Big5;
    case OutputEncoding::Unchanged:
        break;
    }
    return TextEncoding::Unknown;
}

LineBreakStyle uniformLineBreak(OutputLineBreaks lineBreaks)
{
    switch (lineBreaks) {
    case OutputLineBreaks::CrLf:
        return LineBreakStyle::CrLf;
    case OutputLineBreaks::Lf:
        return LineBreakStyle::Lf;
    case OutputLineBreaks::Keep:
        break;
    }
    return LineBreakStyle::None;
}

OutputEncoder::OutputEncoder(OutputEncoding encoding, OutputLineBreaks lineBreaks)
    : m_encoding(encoding)
    , m_break(lineBreakBytes(lineBreaks))
{
    // Without m_legacy, put() copies the UTF-8 straight to the output.
    if (const TextEncoding text = textEncodingOf(m_encoding); text != TextEncoding::Utf8 && text != TextEncoding::Unknown)
        m_legacy = std::make_unique<LegacyEncoder>(text);
}

// Defined here because unique_ptr needs the complete LegacyEncoder to delete it.
OutputEncoder::~OutputEncoder() = default;

bool OutputEncoder::isValid() const
{
    return !m_legacy || m_legacy->isValid();
}

QByteArrayView OutputEncoder::byteOrderMark() const
{
    return m_encoding == OutputEncoding::Utf8Bom ? ::byteOrderMark(TextEncoding::Utf8Bom) : QByteArrayView();
}

void OutputEncoder::startInput()
{
    m_lines = LineBreakScanner();
    m_afterCr = false;
    m_carry.clear();
}

bool OutputEncoder::feed(QByteArrayView utf8, QByteArray &out)
{
    if (m_break.isEmpty())
        return put(utf8, out, false);
    m_uniform.resize(0); // keeps its capacity
    makeUniform(utf8, m_uniform);
    return put(m_uniform, out, false);
}

bool OutputEncoder::finishInput(QByteArray &out)
{
    return put({}, out, true);
}

void OutputEncoder::makeUniform(QByteArrayView text, QByteArray &out)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    if (p == end)
        return;
    if (m_afterCr && *p == '\n')
        ++p; // that CR's break is written already
    m_afterCr = false;
    const char *run = p;
    for (; p != end; ++p) {
        if (*p != '\r' && *p != '\n')
            continue;
        out.append(run, p - run).append(m_break);
        // The break is written at the CR without waiting for more; an LF right behind it, here or
        // at the start of the next piece, is swallowed.
        if (*p == '\r') {
            if (p + 1 == end)
                m_afterCr = true;
            else if (p[1] == '\n')
                ++p;
        }
        run = p + 1;
    }
    out.append(run, end - run);
}

bool OutputEncoder::put(QByteArrayView text, QByteArray &out, bool last)
{
    if (!m_legacy) {
        out.append(text);
        m_lines.feed(text);
        return true;
    }
    if (!m_carry.isEmpty()) {
        m_joined.resize(0);
        m_joined.append(m_carry).append(text);
        text = m_joined;
    }
    // On the last call nothing can complete the tail, so it is no longer held back.
    const qsizetype whole = last ? text.size() : wholeCharacters(text);
    m_carry = text.sliced(whole).toByteArray();
    text = text.first(whole);
    m_text = QString::fromUtf8(text);
    qsizetype bad = -1;
    if (!m_legacy->encode(m_text, out, &bad)) {
        // The line is counted only now, on the text before the character.
        LineBreakScanner before = m_lines;
        // A copy is fed, so m_lines does not move. bad counts UTF-16 units, hence the cut in
        // m_text and not in the bytes. With two breaks ahead of the character its line is 3.
        before.feed(QStringView(m_text).first(bad).toUtf8());
        refuse(m_text, bad, before.count() + 1);
        return false;
    }
    m_lines.feed(text);
    return true;
}

void OutputEncoder::refuse(QStringView text, qsizetype at, qint64 line)
{
    m_unencodable = characterAt(text, at);
    m_unencodableLine = line;
}
