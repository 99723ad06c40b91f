#pragma once

#include "MergeResult.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <utility>

struct MergeControl
{
    // Called on the merging thread after each input and every few MiB.
    // total: the inputs' sizes when the merge started (done may pass it if
    // they grow meanwhile).
    std::function<void(qint64 done, qint64 total)> progress;
    // Called on the merging thread once every byte is written, while the
    // output is being made durable (synced of total bytes so far), before it
    // takes its name. Not called for a merge into a device.
    std::function<void(qint64 synced, qint64 total)> flushing;
    // May be set from any thread, until the output takes its name (during
    // the flush too); the merge stops soon after and writes nothing.
    const std::atomic<bool> *cancel = nullptr;
};

// What every part of one merge shares: how far it is, whether to stop, and
// how it ended. Each part that fails says so here and returns false; the
// loop then stops.
class MergeRunState
{
public:
    explicit MergeRunState(const MergeControl &control)
        : m_control(control)
    { }

    const MergeControl &control() const { return m_control; }
    const MergeResult &result() const { return m_result; }

    // Bytes read from the inputs, which progress counts.
    void addRead(qint64 n) { m_done += n; }
    qint64 done() const { return m_done; }
    void setTotal(qint64 total) { m_total = total; }
    qint64 total() const { return m_total; }
    void report() const
    {
        if (m_control.progress)
            m_control.progress(m_done, m_total);
    }

    // True once a cancel was asked for; the result then says so.
    bool cancelled()
    {
        if (!m_control.cancel || !m_control.cancel->load(std::memory_order_relaxed))
            return false;
        m_result = MergeResult::cancelled();
        return true;
    }
    // Always false, for `return state.fail(...)`.
    bool fail(MergeResult result)
    {
        m_result = std::move(result);
        return false;
    }
    bool failFile(const QString &path, bool onOutput, const FileIo::FileError &error)
    {
        return fail(MergeResult::fileFailed(path, onOutput, error));
    }
    // Characters the output could not hold, left out (a book's pages).
    void addDropped(qint64 n) { m_dropped += n; }
    void succeed(qint64 bytesWritten, const QList<qint64> &removedLines = {})
    {
        m_result = MergeResult::succeeded(bytesWritten, m_dropped, removedLines);
    }

    // The line of the input that a line of its text after the text steps
    // (from one) was, for a message; the steps may have dropped lines.
    qint64 inputLine(qint64 line) const { return m_inputLine && line > 0 ? m_inputLine(line) : line; }
    void setInputLines(std::function<qint64(qint64)> inputLine) { m_inputLine = std::move(inputLine); }

private:
    const MergeControl &m_control;
    std::function<qint64(qint64)> m_inputLine;
    MergeResult m_result;
    qint64 m_done = 0;
    qint64 m_total = -1;
    qint64 m_dropped = 0;
};
