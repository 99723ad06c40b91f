#pragma once

#include "FileIo.h"
#include "MergeRunState.h"

#include <QString>

class QIODevice;

// Where an output's bytes go, for any sink that writes bytes: a file that
// appears only when complete and on the disk, or an open device.
class OutputTarget
{
public:
    explicit OutputTarget(MergeRunState &state)
        : m_state(state)
    { }
    virtual ~OutputTarget() = default;
    OutputTarget(const OutputTarget &) = delete;
    OutputTarget &operator=(const OutputTarget &) = delete;

    // Writes all of data; false once the merge failed.
    virtual bool write(const char *data, qint64 size) = 0;
    // The descriptor the kernel can copy into, or -1; what it copies there
    // is counted with addWritten().
    virtual int kernelHandle() const { return -1; }
    void addWritten(qint64 n) { m_written += n; }
    qint64 written() const { return m_written; }

protected:
    MergeRunState &m_state;
    qint64 m_written = 0;
};

// A temporary file beside the target, renamed over it only when complete
// and on the disk; it goes with this object on every other way out, and a
// file already there stays as it was.
class FileTarget : public OutputTarget
{
public:
    FileTarget(MergeRunState &state, const QString &path)
        : OutputTarget(state)
        , m_path(path)
    { }

    // Finds the file to replace and refuses what cannot be one.
    bool resolve();
    // A courtesy, so that a full disk shows now and not after minutes; the
    // old file keeps its room until the new one replaces it, so the whole
    // result must fit beside it. Write errors stay the last word.
    bool checkRoom(qint64 needed);
    bool create();
    bool write(const char *data, qint64 size) override;
    int kernelHandle() const override { return m_file.handle(); }
    // Waits until every byte written is on the disk, in steps, reporting
    // through the control's flushing and honouring a cancel between them.
    bool makeDurable();
    // The file takes its name.
    bool commit();

private:
    bool fail(const FileIo::FileError &error) { return m_state.failFile(m_path, true, error); }

    const QString m_path;
    FileIo::OutputFile m_file;
};

// What the device received before a failure stays there.
class DeviceTarget : public OutputTarget
{
public:
    DeviceTarget(MergeRunState &state, QIODevice *device)
        : OutputTarget(state)
        , m_device(device)
    { }

    bool write(const char *data, qint64 size) override;

private:
    QIODevice *const m_device;
};
