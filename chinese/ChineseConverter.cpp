#include "ChineseConverter.h"

#include "OpenccDictionaries.h"

#include <QCoreApplication>
#include <QDir>
#include <QReadWriteLock>

#include "Encodings.h"
#include "PhraseConverter.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QReadWriteLock folderLock;
QString folderOverride;

QString configName(ChineseConversion conversion)
{
    switch (conversion) {
    case ChineseConversion::ToSimplified:
        return u"t2s.json"_s;
    case ChineseConversion::ToTraditional:
        return u"s2t.json"_s;
    case ChineseConversion::ToTaiwan:
        return u"s2twp.json"_s;
    case ChineseConversion::None:
        break;
    }
    return {};
}

// The length of the well-formed UTF-8 character at p (RFC 3629: no overlong
// forms, surrogates or code points past U+10FFFF), 0 when available bytes cut
// it short, -1 when none starts there. OpenCC's way through text, by lead bytes
// alone, is followed only over such characters.
qsizetype sequenceLength(const uchar *p, qsizetype available)
{
    return characterLength(ByteStructure::Utf8, p, available);
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// The first CR or LF in text, or its end: LF found by memchr, then a CR
// before it, so that text with LF breaks is scanned once at memchr's speed.
const char *findLineBreak(QByteArrayView text)
{
    const char *begin = text.data(), *end = begin + text.size();
    const auto *lf = static_cast<const char *>(std::memchr(begin, '\n', size_t(text.size())));
    const char *limit = lf ? lf : end;
    const auto *cr = static_cast<const char *>(std::memchr(begin, '\r', size_t(limit - begin)));
    return cr ? cr : limit;
}

// Where to cut a run without line breaks of more than maxHeldBack() bytes: at
// the last end of a sentence in window (。！？… and closing quotes after them),
// else after the last comma-like mark or space, else at the last character
// boundary. Chosen from window alone, so the cut falls at the same place
// however the text arrived.
qsizetype cutPoint(QByteArrayView window)
{
    const auto *p = reinterpret_cast<const uchar *>(window.data());
    const qsizetype n = window.size();
    qsizetype sentence = 0, pause = 0, boundary = 0;
    bool afterSentence = false;
    for (qsizetype i = 0; i < n;) {
        const qsizetype length = sequenceLength(p + i, n - i);
        if (length == 0)
            break; // a character the window cuts short
        const QByteArrayView c = window.sliced(i, length > 0 ? length : 1);
        i += c.size();
        boundary = i;
        const bool ends = c == "。" || c == "！" || c == "？" || c == "…" || c == "!" || c == "?";
        const bool closes = c == "”" || c == "’" || c == "」" || c == "』" || c == "）" || c == ")" || c == "\"";
        if (ends || (afterSentence && closes)) {
            sentence = i;
            afterSentence = true;
            continue;
        }
        afterSentence = false;
        if (c == "，" || c == "、" || c == "；" || c == "：" || c == "," || c == ";" || c == " " || c == "\t"
            || c == "　")
            pause = i;
    }
    return sentence ? sentence : pause ? pause : boundary ? boundary : n;
}

} // namespace

ChineseConverter::ChineseConverter(ChineseConversion conversion)
{
    if (conversion == ChineseConversion::None)
        return;
    const auto loaded = loadPhraseConverter(dictionaryFolder(), configName(conversion));
    m_converter = loaded.converter;
    m_valid = m_converter != nullptr;
    m_errorString = loaded.failedFile;
}

ChineseConverter::~ChineseConverter() = default;

QString ChineseConverter::dictionaryFolder()
{
    {
        const QReadLocker lock(&folderLock);
        if (!folderOverride.isEmpty())
            return folderOverride;
    }
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + u"/opencc"_s;
#else
    return QStringLiteral(TXTMERGE_OPENCC_DATA_DIR);
#endif
}

void ChineseConverter::setDictionaryFolder(const QString &folder)
{
    const QWriteLocker lock(&folderLock);
    folderOverride = folder;
}

void ChineseConverter::feed(QByteArrayView utf8, QByteArray &out)
{
    if (!m_converter) {
        out.append(utf8);
        return;
    }
    // The held-back line and what completes it are converted from one buffer;
    // the rest of the chunk straight from the chunk.
    if (!m_held.isEmpty()) {
        const char *lineEnd = findLineBreak(utf8);
        const qsizetype take = std::min<qsizetype>(
            lineEnd == utf8.end() ? utf8.size() : lineEnd - utf8.begin() + 1, maxHeldBack() + 1 - m_held.size());
        if (take > 0) {
            m_held.append(utf8.first(take));
            utf8 = utf8.sliced(take);
        }
        if (!isLineBreak(m_held.back()) && m_held.size() <= maxHeldBack())
            return;
        const qsizetype done = convertLines(m_held, out, false);
        m_held.remove(0, done);
        if (!m_held.isEmpty()) {
            m_held.append(utf8);
            m_held.remove(0, convertLines(m_held, out, false));
            return;
        }
    }
    const qsizetype done = convertLines(utf8, out, false);
    m_held = utf8.sliced(done).toByteArray();
}

void ChineseConverter::finish(QByteArray &out)
{
    if (m_converter)
        convertLines(m_held, out, true);
    m_held.clear();
}

// Converts text's complete lines, several at a time, and cuts lines longer
// than maxHeldBack(); returns how much of text it took. With last, the end of
// text counts as the end of a line.
qsizetype ChineseConverter::convertLines(QByteArrayView text, QByteArray &out, bool last)
{
    constexpr qsizetype batchSize = 64 * 1024;
    const qsizetype n = text.size();
    qsizetype pos = 0, batchStart = 0;
    while (pos < n) {
        const QByteArrayView window = text.sliced(pos, std::min(n - pos, maxHeldBack()));
        const char *lineEnd = findLineBreak(window);
        if (lineEnd != window.end()) {
            pos += lineEnd - window.begin() + 1;
            if (pos - batchStart >= batchSize) {
                convertText(text.sliced(batchStart, pos - batchStart), out);
                batchStart = pos;
            }
            continue;
        }
        if (n - pos > maxHeldBack()) {
            // A phrase may straddle the cut: convert each side on its own,
            // as every way of feeding the text does.
            convertText(text.sliced(batchStart, pos - batchStart), out);
            const qsizetype cut = cutPoint(window);
            convertText(window.first(cut), out);
            pos += cut;
            batchStart = pos;
            continue;
        }
        if (last)
            pos = n;
        break;
    }
    convertText(text.sliced(batchStart, pos - batchStart), out);
    return pos;
}

// Converts each run of well-formed UTF-8 without NUL that holds more than
// ASCII; everything else is copied.
void ChineseConverter::convertText(QByteArrayView text, QByteArray &out)
{
    const auto *p = reinterpret_cast<const uchar *>(text.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        bool invalid = false;
        const qsizetype valid = completeCharacters(ByteStructure::Utf8, text.sliced(i), &invalid);
        // Well-formed up to i + valid; NUL ends a run too.
        for (qsizetype at = i; at < i + valid;) {
            const auto *nul = static_cast<const uchar *>(std::memchr(p + at, 0, size_t(i + valid - at)));
            const qsizetype end = nul ? nul - p : i + valid;
            const QByteArrayView run = text.sliced(at, end - at);
            if (std::any_of(run.begin(), run.end(), [](char c) { return uchar(c) >= 0x80; }))
                m_converter->convert(run, out);
            else
                out.append(run);
            if (nul)
                out.append('\0');
            at = nul ? end + 1 : end;
        }
        i += valid;
        if (i < n) // a byte that starts no character, or one cut short at the end
            out.append(text[i++]);
    }
}
