#pragma once

#include "filelist/FileEntry.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

// The ordered list of file entries; its order is the merge order.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, SizeColumn, LocationColumn, ColumnCount };

    explicit FileListModel(QObject *parent = nullptr);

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

    // Appends one entry per path, in order, measuring each file and detecting
    // its text properties from one open.
    void appendPaths(const QStringList &paths);
    void appendEntries(const QList<FileEntry> &entries);
    void clear();
    // Natural order of the shown names; equal names keep their relative order.
    void sortByName();

    const FileEntry &entry(int row) const { return m_entries.at(row); }
    const QList<FileEntry> &entries() const { return m_entries; }
    QStringList locations() const;

    // A file's encoding chosen by hand (Unknown: back to the detected one),
    // shown in its tooltip and used by the merge.
    void setChosenEncoding(int row, TextEncoding encoding);
    // Per row, in order, for the merge.
    QList<TextEncoding> chosenEncodings() const;

    // Pictures that rows refer to by their image index.
    void setImages(const QList<QIcon> &images);

private:
    QList<FileEntry> m_entries;
    QList<QIcon> m_images;
    const QByteArray m_dragToken;
};
