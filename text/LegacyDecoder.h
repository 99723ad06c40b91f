#pragma once

#include "Encodings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <bitset>
#include <memory>

class QStringDecoder;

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

// The other way, for the little text the merge writes itself (a heading): the
// text in a legacy encoding through the same backend. Empty when this system
// cannot convert to that encoding or the encoding cannot hold every character.
QByteArray encodeLegacy(TextEncoding encoding, const QString &text);
