#include "TitleMatch.h"

#include "TextTranscoder.h"

QString titleKey(QStringView text)
{
    // NFKC folds the width; letters and digits of any script stay.
    const QString folded = text.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString key;
    key.reserve(folded.size());
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const bool pair = folded.at(i).isHighSurrogate() && i + 1 < folded.size() && folded.at(i + 1).isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(folded.at(i), folded.at(i + 1)) : folded.at(i).unicode();
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c))
            key.append(folded.sliced(i, pair ? 2 : 1));
        i += pair ? 1 : 0;
    }
    return key;
}

bool lineIsTitle(QStringView line, QStringView title)
{
    const QString key = titleKey(title);
    return !key.isEmpty() && titleKey(line) == key;
}

QString firstTextLine(QByteArrayView start, TextEncoding encoding)
{
    if (encoding == TextEncoding::Unknown || !TextTranscoder::canConvert(encoding))
        return {};
    TextTranscoder transcoder(encoding);
    QByteArray utf8;
    transcoder.feed(start, utf8); // what decodes before a fault is still the text's start
    const QString text = QString::fromUtf8(utf8);
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        // A byte-order mark or a zero-width space is no more text than a space is.
        while (!line.isEmpty() && line.front().category() == QChar::Other_Format)
            line = line.sliced(1).trimmed();
        if (!line.isEmpty())
            return line.toString();
    }
    return {};
}
