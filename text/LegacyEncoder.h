#pragma once

#include "Encodings.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>

// Text in a legacy encoding, for an output in it and for the headings the
// merge writes, through the platform's converter: ICU's (Qt's codecs) on
// Linux, the table's Windows code page through WideCharToMultiByte on
// Windows, whose Qt has no ICU; one of posix/ and windows/ is built. A
// character the encoding has no code for is refused, never written as a
// substitute ('?') or as a look-alike (Windows' "best fit"). Each character is
// encoded on its own (none of these encodings has shift states), so text may
// be cut anywhere between characters.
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

    struct Backend; // the platform's converter
    std::unique_ptr<Backend> m_backend;
};
