/*
 * Feeds queued adds into the file list in slices, so that a long add shares the event loop with
 * input and painting. start() puts an add in line, and feed() takes slices from the front one
 * until its time is up, then schedules itself through a zero timer. Each add draws first on rows
 * that stop() took back, then on its source, a closure that remembers how far it got. stop()
 * relies on an add's rows standing together from m_row on.
 */
#include "AddQueue.h"

#include "FileListModel.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// A few milliseconds of each turn of the event loop go to adding rows; input
// and painting come in between.
constexpr qint64 AddTurnMs = 8;

} // namespace

AddQueue::Add::Add(Source source, qsizetype expected)
    : m_source(std::move(source))
    , m_expected(expected)
{ }

// A count of 1300 gives slices of 512, 512 and 276. Empty paths still use up their place, so a
// slice can come out short or empty while more remain.
std::shared_ptr<AddQueue::Add> AddQueue::Add::fromPaths(qsizetype count, std::function<QString(qsizetype index)> pathAt)
{
    Source source = [count, pathAt = std::move(pathAt), next = qsizetype(0)](QList<FileEntry> &slice) mutable {
        const qsizetype end = std::min(count, next + SliceSize);
        slice.reserve(end - next);
        for (; next < end; ++next) {
            const QString path = pathAt(next);
            if (!path.isEmpty())
                slice.append(FileEntry::fromPath(path));
        }
        return next < count;
    };
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<Add>(new Add(std::move(source), count));
}

std::shared_ptr<AddQueue::Add> AddQueue::Add::fromEntries(QList<FileEntry> entries)
{
    const qsizetype count = entries.size();
    // Copied, not moved, out of the list: the sender may share it still.
    Source source = [entries = std::move(entries), next = qsizetype(0)](QList<FileEntry> &slice) mutable {
        const qsizetype end = std::min(entries.size(), next + SliceSize);
        slice.append(entries.sliced(next, end - next));
        next = end;
        return next < entries.size();
    };
    return std::shared_ptr<Add>(new Add(std::move(source), count));
}

// Rows taken back go first, to restore their old order; a slice never mixes them with new ones.
// Dropping the finished source also frees what it captured.
void AddQueue::Add::next(QList<FileEntry> &slice)
{
    if (m_takenGiven < m_taken.size()) {
        const qsizetype end = std::min(m_taken.size(), m_takenGiven + SliceSize);
        slice.reserve(end - m_takenGiven);
        for (; m_takenGiven < end; ++m_takenGiven)
            slice.append(std::move(m_taken[m_takenGiven]));
        if (m_takenGiven == m_taken.size())
            dropTaken();
    } else if (m_source && !m_source(slice)) {
        m_source = nullptr;
    }
}

void AddQueue::Add::dropTaken()
{
    m_taken = {};
    m_takenGiven = 0;
}

AddQueue::AddQueue(FileListModel *files, QObject *parent)
    : QObject(parent)
    , m_files(files)
{ }

void AddQueue::start(const std::shared_ptr<Add> &add)
{
    m_line.push_back(add);
    if (m_line.size() == 1)
        feed(AddTurnMs);
}

void AddQueue::stop(const std::shared_ptr<Add> &add)
{
    m_line.erase(std::remove(m_line.begin(), m_line.end(), add), m_line.end());
    if (add->m_count > 0) {
        // Ahead of what an interrupted restart had still to put back.
        QList<FileEntry> taken = m_files->takeEntries(add->m_row, add->m_count);
        // If 1000 rows were taken out and a restart put back 512 before this stop, those 512 and
        // the 488 still waiting make up the 1000 again.
        for (qsizetype i = add->m_takenGiven; i < add->m_taken.size(); ++i)
            taken.append(std::move(add->m_taken[i]));
        add->m_taken = std::move(taken);
        add->m_takenGiven = 0;
    }
    // A later start() then notes a new first row at the end of the list.
    add->m_row = -1;
    add->m_count = 0;
}

void AddQueue::completePendingAdds()
{
    feed(-1);
}

// Emptying the adds, not just the line, matters: callers may still hold them, and a later start()
// must find nothing to give. Their row counts stay.
void AddQueue::abandonPendingAdds()
{
    for (const std::shared_ptr<Add> &add : m_line) {
        add->m_source = nullptr;
        add->dropTaken();
    }
    m_line.clear();
}

void AddQueue::feed(qint64 budgetMs)
{
    QElapsedTimer turn;
    turn.start();
    // The earlier value is put back at the end, so a feed() called from within another does not
    // clear the flag too soon.
    const bool inserting = std::exchange(m_inserting, true);
    // One slice at least, whatever the clock says: a thread held up by a busy
    // machine must not leave a short list out when start() returns.
    for (bool first = true; !m_line.empty() && (first || budgetMs < 0 || turn.elapsed() < budgetMs); first = false) {
        // A copy of the pointer keeps the add alive even if it leaves the line while its rows go
        // in.
        const std::shared_ptr<Add> add = m_line.front();
        QList<FileEntry> slice;
        add->next(slice);
        if (!slice.isEmpty()) {
            if (add->m_row < 0) {
                add->m_row = m_files->rowCount();
                // m_expected is an upper limit, as empty paths are skipped.
                m_files->reserve(add->m_row + add->m_expected);
            }
            add->m_count += int(slice.size());
            m_files->appendEntries(std::move(slice));
        }
        if (!add->hasMore())
            m_line.pop_front();
    }
    m_inserting = inserting;
    // The flag keeps one timer pending at most, however often start() or feed() runs meanwhile. If
    // the line has emptied by then, that turn does nothing.
    if (!m_line.empty() && !m_feedScheduled) {
        m_feedScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_feedScheduled = false;
            feed(AddTurnMs);
        });
    }
}
