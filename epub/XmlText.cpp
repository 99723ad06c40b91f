#include "XmlText.h"

namespace {

// Calls f(character, start, length) for each character of text, a lone
// surrogate counting as one.
template <typename F>
void forEachCharacter(QStringView text, F f)
{
    for (qsizetype i = 0; i < text.size();) {
        const char16_t u = text[i].unicode();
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
