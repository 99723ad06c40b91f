// Linux's side of LegacyEncoder: ICU's converters through Qt's codecs.
#include "LegacyEncoder.h"

#include <QStringEncoder>

struct LegacyEncoder::Backend
{
    // Kept after construction because encodeRun() needs it again to replace an encoder that has
    // hit an error.
    const char *codec = nullptr;
    // Null when the encoding has no codec or Qt cannot open it; encodeRun() then refuses any text
    // but an empty one.
    std::unique_ptr<QStringEncoder> encoder;
};

LegacyEncoder::LegacyEncoder(TextEncoding encoding) : m_backend(std::make_unique<Backend>())
{
    m_backend->codec = encodingInfo(encoding).codec;
    if (m_backend->codec) {
        m_backend->encoder = std::make_unique<QStringEncoder>(m_backend->codec, QStringEncoder::Flag::Stateless);
        if (!m_backend->encoder->isValid())
            m_backend->encoder.reset();
    }
}

LegacyEncoder::~LegacyEncoder() = default;

bool LegacyEncoder::isValid() const
{
    return m_backend->encoder != nullptr;
}

// All or nothing: out gains the whole run, or is cut back to its former length.
bool LegacyEncoder::encodeRun(QStringView text, QByteArray &out)
{
    if (text.isEmpty())
        return true;
    if (!m_backend->encoder)
        return false;
    const qsizetype at = out.size();
    // Room for the worst case, since appendToBuffer() checks no bounds.
    out.resize(at + m_backend->encoder->requiredSpace(text.size()));
    char *end = m_backend->encoder->appendToBuffer(out.data() + at, text);
    // ICU writes a substitute and says so; the error stays with the encoder.
    if (m_backend->encoder->hasError()) {
        m_backend->encoder = std::make_unique<QStringEncoder>(m_backend->codec, QStringEncoder::Flag::Stateless);
        out.truncate(at);
        return false;
    }
    // Drops the unused room: with 10 bytes before, 9 reserved and 4 written, 19 becomes 14.
    out.truncate(end - out.constData());
    return true;
}
