#include "OutputTarget.h"

#include <QIODevice>

#include <algorithm>

namespace {

// The flush at the end waits for the disk in pieces of this size, so that a
// cancel is seen in between.
constexpr qint64 SyncStep = 64 << 20;

} // namespace

bool FileTarget::resolve()
{
    FileIo::FileError error;
    return m_file.resolve(m_path, &error) || fail(error);
}

bool FileTarget::checkRoom(qint64 needed)
{
    const qint64 room = m_file.freeSpace();
    if (room >= 0 && needed > room)
        return m_state.fail(MergeResult::noRoom(m_path, needed, room));
    return true;
}

bool FileTarget::create()
{
    FileIo::FileError error;
    return m_file.create(&error) || fail(error);
}

bool FileTarget::write(const char *data, qint64 size)
{
    FileIo::FileError error;
    if (!m_file.write(data, size, &error))
        return fail(error);
    m_written += size;
    return true;
}

bool FileTarget::makeDurable()
{
    const auto &flushing = m_state.control().flushing;
    for (qint64 synced = 0; synced < m_written;) {
        if (flushing)
            flushing(synced, m_written);
        if (m_state.cancelled())
            return false;
        // The next piece is started before this one is waited for, so that
        // the disk never runs dry between them.
        const qint64 n = std::min(SyncStep, m_written - synced);
        if (synced + n < m_written)
            m_file.writeBehind(synced + n, std::min(SyncStep, m_written - synced - n));
        m_file.syncRange(synced, n);
        synced += n;
    }
    if (flushing)
        flushing(m_written, m_written);
    FileIo::FileError error;
    if (m_state.cancelled())
        return false;
    if (!m_file.finishSync(&error))
        return m_state.cancelled() ? false : fail(error);
    // A cancel that came during the last wait still wins: the name is not taken yet.
    return !m_state.cancelled();
}

bool FileTarget::commit()
{
    FileIo::FileError error;
    return m_file.commit(&error) || fail(error);
}

bool DeviceTarget::write(const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 n = m_device->write(data, size);
        if (n <= 0) {
            FileIo::FileError error;
            error.operation = FileIo::FileError::Operation::Write;
            error.systemText = m_device->errorString();
            return m_state.failFile(QString(), true, error);
        }
        data += n;
        size -= n;
        m_written += n;
    }
    return true;
}
