/*
 * Turns a piece of text into bytes of one encoding and appends them to what the caller already
 * has. UTF-8 and UTF-16 go straight through Qt; other encodings need a LegacyEncoder, which stays
 * in place between calls.
 */
#include "HeadingEncoder.h"

#include "LegacyEncoder.h"

#include <QStringEncoder>

HeadingEncoder::HeadingEncoder() = default;
HeadingEncoder::~HeadingEncoder() = default;

HeadingEncoder::Outcome HeadingEncoder::encode(const QString &text, TextEncoding encoding, QByteArray &out)
{
    switch (encodingInfo(encoding).structure) {
    case ByteStructure::Utf8:
        out.append(text.toUtf8());
        return Outcome::Encoded;
    // Without Qt's WriteBom flag no byte-order mark is written, so text added mid-output brings
    // none.
    case ByteStructure::Utf16LE:
        out.append(QStringEncoder(QStringEncoder::Utf16LE).encode(text));
        return Outcome::Encoded;
    case ByteStructure::Utf16BE:
        out.append(QStringEncoder(QStringEncoder::Utf16BE).encode(text));
        return Outcome::Encoded;
    default:
        break;
    }
    // One converter kept, since every heading of a merge usually goes to the same encoding.
    if (!m_legacy || m_legacyEncoding != encoding) {
        // An invalid converter is kept too, so repeated calls for an unsupported encoding don't
        // build it again.
        m_legacy = std::make_unique<LegacyEncoder>(encoding);
        m_legacyEncoding = encoding;
    }
    if (!m_legacy->isValid())
        return Outcome::Unsupported;
    qsizetype bad = -1;
    if (m_legacy->encode(text, out, &bad))
        return Outcome::Encoded;
    m_unencodable = characterAt(text, bad);
    return Outcome::Unencodable;
}
