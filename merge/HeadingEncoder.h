#pragma once

#include "Encodings.h"

#include <QByteArray>
#include <QString>

#include <memory>

class LegacyEncoder;

// The one way the merge writes text of its own (a heading and its breaks) in
// an encoding, whether the inputs are converted or joined as they are: a
// character the encoding cannot hold is refused, never written in another
// encoding or as a substitute.
class HeadingEncoder
{
public:
    HeadingEncoder();
    ~HeadingEncoder();
    HeadingEncoder(const HeadingEncoder &) = delete;
    HeadingEncoder &operator=(const HeadingEncoder &) = delete;

    enum class Outcome { Encoded, Unencodable, Unsupported };
    // Appends text in encoding (any but Unknown and ASCII, which hold no
    // text of their own) to out. Unencodable: unencodable() is the first
    // character refused, out is as it was. Unsupported: this system cannot
    // write the encoding.
    Outcome encode(const QString &text, TextEncoding encoding, QByteArray &out);
    char32_t unencodable() const { return m_unencodable; }

private:
    TextEncoding m_legacyEncoding = TextEncoding::Unknown;
    std::unique_ptr<LegacyEncoder> m_legacy;
    char32_t m_unencodable = 0;
};
