/*
 * Prepares text for XML in two forms: UTF-16 is judged character by character with
 * isXmlCharacter(), UTF-8 byte by byte through one lookup table. Both cleaners first scan for
 * something to remove and build a filtered copy only when they find it. For UTF-8,
 * xmlCleanedUtf8() has to come before appendXmlEscaped(), which escapes markup but removes
 * nothing.
 */
#include "XmlText.h"

namespace {

// Calls f(character, start, length) for each character of text, a lone
// surrogate counting as one.
template <typename F> void forEachCharacter(QStringView text, F f)
{
    for (qsizetype i = 0; i < text.size();) {
        const char16_t u = text[i].unicode();
        // f returns false to stop the walk. A surrogate without its partner takes the else branch
        // and arrives as its own value, which isXmlCharacter() rejects.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            if (!f(QChar::surrogateToUcs4(u, text[i + 1].unicode()), i, 2))
                return;
            i += 2;
        } else {
            if (!f(char32_t(u), i, 1))
                return;
            ++i;
        }
    }
}

} // namespace

QString xmlCleaned(QStringView text, qint64 *dropped)
{
    if (firstNonXmlCharacter(text) < 0)
        return text.toString();
    QString result;
    result.reserve(text.size());
    forEachCharacter(text, [&](char32_t c, qsizetype at, qsizetype length) {
        if (isXmlCharacter(c))
            result.append(text.mid(at, length));
        else
            ++*dropped;
        return true;
    });
    return result;
}

qint64 firstNonXmlCharacter(QStringView text)
{
    qint64 found = -1;
    forEachCharacter(text, [&](char32_t c, qsizetype, qsizetype) {
        if (isXmlCharacter(c))
            return true;
        found = qint64(c);
        return false;
    });
    return found;
}

QStringView withoutLeadingSpaces(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t' || line[i] == u'\u3000'))
        ++i;
    return line.mid(i);
}

namespace {

// What each byte of UTF-8 asks of the two functions below: 1 a C0 control
// XML cannot hold, 2 the lead of a possible U+FFFE or U+FFFF, 3 "&", "<" or
// ">"; 0 nothing.
struct ByteClasses
{
    quint8 of[256] = {};
    constexpr ByteClasses()
    {
        // 0x7F stays 0, as isXmlCharacter() accepts it too.
        for (int b = 0; b < 0x20; ++b)
            of[b] = b == '\t' || b == '\n' || b == '\r' ? 0 : 1;
        of[0xEF] = 2;
        of[quint8('&')] = of[quint8('<')] = of[quint8('>')] = 3;
    }
};
constexpr ByteClasses Classes;

bool isNonCharacterAt(QByteArrayView utf8, qsizetype i)
{
    // U+FFFE is EF BF BE and U+FFFF is EF BF BF, so masking the last bit matches both; the caller
    // has already seen the EF.
    return i + 2 < utf8.size() && quint8(utf8[i + 1]) == 0xBF && (quint8(utf8[i + 2]) & 0xFE) == 0xBE;
}

} // namespace

QByteArrayView xmlCleanedUtf8(QByteArrayView utf8, QByteArray &scratch, qint64 *dropped)
{
    qsizetype i = 0;
    for (; i < utf8.size(); ++i) {
        const quint8 c = Classes.of[quint8(utf8[i])];
        if (c == 1 || (c == 2 && isNonCharacterAt(utf8, i)))
            break;
    }
    if (i == utf8.size())
        return utf8;
    // From here the result is a view of scratch: it holds only until scratch changes, and utf8
    // must not point into scratch.
    scratch.resize(0);
    scratch.append(utf8.first(i));
    while (i < utf8.size()) {
        const quint8 c = Classes.of[quint8(utf8[i])];
        if (c == 1) {
            ++*dropped;
            ++i;
        } else if (c == 2 && isNonCharacterAt(utf8, i)) {
            ++*dropped;
            i += 3;
        } else {
            scratch.append(utf8[i++]);
        }
    }
    return scratch;
}

QByteArrayView withoutLeadingSpaces(QByteArrayView utf8)
{
    // The three kinds of space may come in any order; a line of nothing else ends as an empty
    // view.
    qsizetype i = 0;
    for (;;) {
        if (i < utf8.size() && (utf8[i] == ' ' || utf8[i] == '\t'))
            ++i;
        else if (utf8.sliced(i).startsWith("\xE3\x80\x80")) // U+3000
            i += 3;
        else
            return utf8.sliced(i);
    }
}

void appendXmlEscaped(QByteArrayView utf8, QByteArray &out)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Bytes of a multi-byte character are all 0x80 or above, so this test cannot cut one. With
        // "a<b", i = 1 appends "a" and "&lt;", run becomes 2, and the last append adds "b".
        if (Classes.of[quint8(utf8[i])] != 3)
            continue;
        out.append(utf8.sliced(run, i - run));
        out.append(utf8[i] == '&' ? "&amp;" : utf8[i] == '<' ? "&lt;" : "&gt;");
        run = i + 1;
    }
    out.append(utf8.sliced(run));
}
