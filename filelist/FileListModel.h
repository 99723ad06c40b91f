#pragma once

#include "FileEntry.h"
#include "FileFactsReader.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>

#include <memory>
#include <vector>

// The ordered list of file entries; its order is the merge order. Rows come
// in at once with name and location; their size and text properties follow
// from a background reader, in list order, and land on the row they were
// read for wherever it has moved meanwhile. A row that goes away before its
// turn is never read.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, SizeColumn, LocationColumn, ColumnCount };

    explicit FileListModel(QObject *parent = nullptr);
    ~FileListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;

    // Dragging rows to another place in the same list. The drag carries this
    // model's own token, so a drag from another list or program never matches.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // Appends one entry per path, in order; the facts follow in the background.
    void appendPaths(const QStringList &paths);
    // Appends the entries as they are, each with a new id; those whose facts
    // are not known are read in the background.
    void appendEntries(QList<FileEntry> entries);
    // Inserts the entries before row (rowCount() appends), each with a new id,
    // as appendEntries() does.
    void insertEntries(int row, QList<FileEntry> entries);
    // Removes the rows and hands their entries over, facts and all (those still
    // pending are dropped from the reader and read again if they come back).
    QList<FileEntry> takeEntries(int row, int count);
    // Room for this many rows in all, so that a long add grows the list once.
    void reserve(qsizetype rows) { m_entries.reserve(rows); }
    void clear();
    // Natural order of the shown names; equal names keep their relative order.
    void sortByName();
    // For each new row, the old row of the entry that goes there: what
    // sortByName() applies. Empty when the list is in that order already.
    std::vector<int> orderByName() const;
    // Puts the entries in the given order (as orderByName() describes one);
    // the selection and the current row follow their entries. Rows beyond the
    // order (appended since it was made) stay where they are.
    void reorder(const std::vector<int> &order);

    const FileEntry &entry(int row) const { return m_entries.at(row); }
    const QList<FileEntry> &entries() const { return m_entries; }
    QStringList locations() const;
    // How many rows hold this row's file (locations compared as the platform
    // does). Listing a file more than once is allowed; its rows are marked.
    int timesListed(int row) const;

    // A file's encoding chosen by hand (Unknown: back to the detected one),
    // shown in its tooltip and used by the merge.
    void setChosenEncoding(int row, TextEncoding encoding);
    // Per row, in order, for the merge.
    QList<TextEncoding> chosenEncodings() const;

    // Pictures that rows refer to by their image index.
    void setImages(const QList<QIcon> &images);

    // Rows whose facts are still being read.
    int pendingFacts() const { return m_pending; }
    // How the background reader finds a file's facts; for tests that need to
    // hold it at a given file. Only before the first row is added.
    void setFactsReadFunction(FileFactsReader::ReadFunction read);

signals:
    // After every batch of facts, and when pending rows are removed; 0 when all are known.
    void pendingFactsChanged(int pending);

private:
    void applyFacts(const QList<FileFactsReader::Result> &results);
    int rowOfId(quint32 id);
    // Rows have shifted: the map from id to row must be built again when needed.
    void forgetRowsOfIds()
    {
        m_rowOfId.clear();
        m_rowOfIdBuilt = false;
    }
    void setPending(int pending);
    static QString locationKey(const QString &location);
    // Some row's file is now listed once, or twice: its mark changes.
    void signalMarks();

    QList<FileEntry> m_entries;
    QHash<QString, int> m_timesListed; // by locationKey()
    QList<QIcon> m_images;
    const QByteArray m_dragToken;
    quint32 m_nextId = 1;
    int m_pending = 0;
    // Rows in the order they were added have ascending ids and are found by
    // bisection; after a move or a sort a map from id to row is built when facts arrive.
    bool m_idsAscending = true;
    QHash<quint32, int> m_rowOfId; // pending rows only
    bool m_rowOfIdBuilt = false;
    FileFactsReader::ReadFunction m_read = readFileFacts;
    std::unique_ptr<FileFactsReader> m_reader;
};
