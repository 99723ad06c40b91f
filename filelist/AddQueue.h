#pragma once

#include "FileEntry.h"

#include <QList>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

class FileListModel;

// Puts long adds into the list a slice at a time during a few milliseconds
// of each turn of the event loop, so that 100,000 files never stall the
// window, while a short list is in before start() returns. Adds take their
// turns in order. Whether an add is one undo step is the caller's business:
// start() and stop() are its redo and undo.
class AddQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int SliceSize = 512;

    // One add: what it has still to give, and the rows it has put in.
    class Add
    {
    public:
        // Each path is made by pathAt(0 … count - 1) when its slice goes in
        // (an empty one is skipped), so that even preparing the paths is sliced.
        static std::shared_ptr<Add> fromPaths(qsizetype count, std::function<QString(qsizetype index)> pathAt);
        // Entries made already (their facts may be known).
        static std::shared_ptr<Add> fromEntries(QList<FileEntry> entries);

        // The rows it has in the list now.
        int rowCount() const { return m_count; }
        // Whether it has rows still to put in (again, after a stop()).
        bool hasMore() const { return m_source || m_takenGiven < m_taken.size(); }

    private:
        friend class AddQueue;
        // Fills the slice; false once it has given everything.
        using Source = std::function<bool(QList<FileEntry> &slice)>;
        Add(Source source, qsizetype expected);
        void next(QList<FileEntry> &slice);
        void dropTaken();

        Source m_source; // empty once it has given everything
        // Rows a stop() took out, to go back before whatever the source has still to give.
        QList<FileEntry> m_taken;
        qsizetype m_takenGiven = 0;
        const qsizetype m_expected; // how many entries it makes in all, at most
        int m_row = -1; // where its rows start, once the first is in
        int m_count = 0;
    };

    explicit AddQueue(FileListModel *files, QObject *parent = nullptr);

    // Puts the add in line; when it is first, its first slices go in now.
    void start(const std::shared_ptr<Add> &add);
    // Takes the add out of line and its rows out of the list, facts and all;
    // a later start() puts the same entries back and goes on from there.
    void stop(const std::shared_ptr<Add> &add);

    bool isAdding() const { return !m_line.empty(); }
    // True while the queue itself is putting rows in: they belong to their add.
    bool isInserting() const { return m_inserting; }

    // Puts in at once what the adds have still to give (before a merge reads the list).
    void completePendingAdds();
    // The adds end with what they have put in so far (the list is being cleared).
    void abandonPendingAdds();

private:
    // The adds in turn, each given a slice until the time for this turn is up
    // (budgetMs < 0: until they are done).
    void feed(qint64 budgetMs);

    FileListModel *const m_files;
    std::deque<std::shared_ptr<Add>> m_line;
    bool m_inserting = false;
    bool m_feedScheduled = false;
};
