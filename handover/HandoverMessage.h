#pragma once

#include <QByteArray>
#include <QStringList>

// What a launch hands to the session's window, in this order, integers
// big-endian: magic "QTMH", version (u32), the number of paths (u32), then
// each path as its length (u32) and that many bytes of UTF-8. The window
// answers with "QTMA" and the number of paths it took (u32), so that the
// sender knows they arrived.
namespace Handover {

inline constexpr char Magic[4] = { 'Q', 'T', 'M', 'H' };
inline constexpr char AckMagic[4] = { 'Q', 'T', 'M', 'A' };
inline constexpr quint32 Version = 1;
inline constexpr qsizetype HeaderSize = 12;
inline constexpr qsizetype AckSize = 8;
// Far above any command line (Windows ends them at 32767 characters, Linux
// at a quarter of the stack limit by default); a longer list is not handed
// over, and the window drops a message that grows past it.
inline constexpr qsizetype MaxMessageSize = 16 * 1024 * 1024;

// Empty when the paths do not fit in MaxMessageSize.
QByteArray encodeMessage(const QStringList &paths);
QByteArray encodeAck(quint32 count);

// Reads one message as its bytes arrive, in whatever pieces: each byte is
// looked at once. Invalid is final: wrong magic or version, a path that is
// empty, relative, a Qt resource's (":/…"), not UTF-8 or holds a NUL, more
// than MaxMessageSize bytes, or anything after the last path.
class MessageReader
{
public:
    enum State { Incomplete, Complete, Invalid };

    State feed(const char *data, qsizetype size);
    State state() const { return m_state; }
    // The paths, once Complete.
    const QStringList &paths() const { return m_paths; }

private:
    State parse();

    QByteArray m_buffer;
    qsizetype m_pos = 0;
    quint32 m_count = 0;
    bool m_headerRead = false;
    QStringList m_paths;
    State m_state = Incomplete;
};

} // namespace Handover
