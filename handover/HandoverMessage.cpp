/*
 * Turns a list of paths into one length-prefixed message, builds the short answer to it, and reads
 * such a message back from pieces of any size. feed() collects the bytes in one buffer, and
 * parse() goes on from the position the previous call reached. A reader therefore serves a single
 * message.
 */
#include "HandoverMessage.h"

#include <QDir>
#include <QStringDecoder>
#include <QtEndian>

#include <cstring>

namespace Handover {

namespace {

void appendU32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    bytes.append(raw, 4);
}

quint32 u32At(const QByteArray &bytes, qsizetype pos)
{
    return qFromBigEndian<quint32>(bytes.constData() + pos);
}

} // namespace

QByteArray encodeMessage(const QStringList &paths)
{
    QByteArray bytes(Magic, 4);
    appendU32(bytes, Version);
    appendU32(bytes, quint32(paths.size()));
    for (const QString &path : paths) {
        const QByteArray utf8 = path.toUtf8();
        // The 4 is the length prefix: "/a" alone gives 12 + 4 + 2 = 18 bytes.
        if (bytes.size() + 4 + utf8.size() > MaxMessageSize)
            return {};
        appendU32(bytes, quint32(utf8.size()));
        bytes.append(utf8);
    }
    return bytes;
}

QByteArray encodeAck(quint32 count)
{
    QByteArray bytes(AckMagic, 4);
    appendU32(bytes, count);
    return bytes;
}

MessageReader::State MessageReader::feed(const char *data, qsizetype size)
{
    if (m_state != Incomplete)
        return m_state = Invalid; // nothing may follow a message
    // Checked before appending, so the buffer itself never outgrows the limit.
    if (m_buffer.size() + size > MaxMessageSize)
        return m_state = Invalid;
    m_buffer.append(data, size);
    return m_state = parse();
}

MessageReader::State MessageReader::parse()
{
    if (!m_headerRead) {
        // A short header is still compared as far as it goes, so a wrong first byte is refused at
        // once; an empty buffer stays Incomplete.
        if (m_buffer.size() < HeaderSize)
            return std::memcmp(m_buffer.constData(), Magic, std::min<qsizetype>(m_buffer.size(), 4)) == 0 ? Incomplete
                                                                                                          : Invalid;
        if (std::memcmp(m_buffer.constData(), Magic, 4) != 0 || u32At(m_buffer, 4) != Version)
            return Invalid;
        m_count = u32At(m_buffer, 8);
        // Each path takes five bytes at least: its length and one byte.
        if (m_count > quint32((MaxMessageSize - HeaderSize) / 5))
            return Invalid;
        m_headerRead = true;
        m_pos = HeaderSize;
    }
    // m_pos moves only past whole paths, so after Incomplete the next call rereads the same
    // length. A count of 0 skips the loop.
    while (quint32(m_paths.size()) < m_count) {
        if (m_buffer.size() - m_pos < 4)
            return Incomplete;
        const quint32 length = u32At(m_buffer, m_pos);
        if (length == 0 || length > quint32(MaxMessageSize))
            return Invalid;
        if (m_buffer.size() - m_pos - 4 < qsizetype(length))
            return Incomplete;
        const QByteArrayView utf8(m_buffer.constData() + m_pos + 4, length);
        // Stateless makes a character cut off at the path's end an error instead of waiting for
        // more input.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString path = decoder.decode(utf8);
        // Qt calls ":/…" absolute too, as it names a resource: not a file here.
        if (decoder.hasError() || path.contains(QChar(0)) || !QDir::isAbsolutePath(path) || path.startsWith(u':'))
            return Invalid;
        m_paths.append(path);
        m_pos += 4 + length;
    }
    // Catches extra bytes that came in the same piece as the last path; feed() refuses later ones.
    return m_pos == m_buffer.size() ? Complete : Invalid;
}

} // namespace Handover
