#pragma once

#include "Encodings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <bitset>
#include <memory>

class QStringDecoder;
class QStringEncoder;

// Maps whole characters of a legacy (non-Unicode) encoding to UTF-16 through
// the platform's converter: Qt's codecs (ICU) on Linux, the table's Windows
// code page through MultiByteToWideChar on Windows, whose Qt has no ICU. Only
// complete characters are handed in, so neither backend holds state between
// calls and a character split across reads is the caller's business.
class LegacyDecoder
{
public:
    explicit LegacyDecoder(TextEncoding encoding);
    ~LegacyDecoder();
    LegacyDecoder(const LegacyDecoder &) = delete;
    LegacyDecoder &operator=(const LegacyDecoder &) = delete;

    // Whether this system can convert from the encoding at all.
    bool isValid() const;

    // Appends the text of bytes to out. False when the backend refuses them,
    // or maps a character to what no text holds: a replacement character, a
    // C1 control or a private-use code point (an unassigned or user-defined
    // code, or bytes of another encoding); out is then as it was.
    bool decode(QByteArrayView bytes, QString &out);

private:
    // The backend's own conversion of bytes holding no pass-through byte.
    bool decodeRun(QByteArrayView bytes, QString &out);

    void findPassThrough(TextEncoding encoding);
    // Control bytes the backend would turn into other characters.
    std::bitset<256> m_passThrough;
#ifdef Q_OS_WIN
    unsigned m_codePage = 0;
#else
    const char *m_codec = nullptr;
    std::unique_ptr<QStringDecoder> m_decoder;
#endif
};

// The other way, through the same backends: text in a legacy encoding, for
// an output in it and for the headings the merge writes. A character the
// encoding has no code for is refused, never written as a substitute ('?') or
// as a look-alike (Windows' "best fit"). Each character is encoded on its own
// (none of these encodings has shift states), so text may be cut anywhere
// between characters.
class LegacyEncoder
{
public:
    explicit LegacyEncoder(TextEncoding encoding);
    ~LegacyEncoder();
    LegacyEncoder(const LegacyEncoder &) = delete;
    LegacyEncoder &operator=(const LegacyEncoder &) = delete;

    // Whether this system can convert to the encoding at all.
    bool isValid() const;

    // Appends the bytes of text to out. False when a character cannot be
    // written (out is then as it was); *unencodable, when given, is then the
    // index in text of the first such character.
    bool encode(QStringView text, QByteArray &out, qsizetype *unencodable = nullptr);

private:
    // The backend's conversion of the whole run, refused as a whole.
    bool encodeRun(QStringView text, QByteArray &out);
    qsizetype firstUnencodable(QStringView text);

#ifdef Q_OS_WIN
    unsigned m_codePage = 0;
    // GB18030 written with GBK's code page (Wine has no 54936).
    bool m_gbkOnly = false;
#else
    const char *m_codec = nullptr;
    std::unique_ptr<QStringEncoder> m_encoder;
#endif
};

// The text in a legacy encoding; empty when this system cannot convert to
// that encoding or the encoding cannot hold every character.
QByteArray encodeLegacy(TextEncoding encoding, const QString &text);
