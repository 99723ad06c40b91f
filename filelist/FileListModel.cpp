/*
 * Holds the rows of the file list and tells views what changed. New rows get fresh ids and go in
 * at once; their unread facts are requested from the background reader, which returns batches to
 * applyFacts(), where ids are turned back into current rows. Inserting, taking, moving and sorting
 * rows must therefore keep the id lookup right, and inserting and taking also keep the counts of
 * repeated locations and pending facts. Signals about marks and pending counts go out after the
 * row change has ended, so that listeners see a consistent list.
 */
#include "FileListModel.h"

#include "NaturalSort.h"

#include <QBrush>
#include <QDataStream>
#include <QDir>
#include <QIODevice>
#include <QMimeData>
#include <QUuid>

#include <algorithm>
#include <iterator>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString RowsMimeType = u"application/x-qoravin-txtmerger-rows"_s;

// Muted, yet dark enough to read on a light list (5:1 on white).
const QColor DuplicateColor(0x6b, 0x6b, 0x6b);

// A block of dragged rows: [first, first + count).
struct DraggedRows
{
    int first;
    int count;
};

// Gives nothing for data of another format, a truncated payload or another model's token. The row
// range is not checked here; canDropMimeData() does that against the current list.
std::optional<DraggedRows> decodeRows(const QMimeData *data, const QByteArray &token)
{
    if (!data || !data->hasFormat(RowsMimeType))
        return std::nullopt;
    QDataStream in(data->data(RowsMimeType));
    QByteArray from;
    qint32 first = -1;
    qint32 count = 0;
    in >> from >> first >> count;
    if (in.status() != QDataStream::Ok || from != token)
        return std::nullopt;
    return DraggedRows{first, count};
}

} // namespace

FileListModel::FileListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_dragToken(QUuid::createUuid().toRfc4122())
{
}

// Out of line: the reader must stop before the rows it reports on go.
FileListModel::~FileListModel() = default;

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FileEntry &e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case NameColumn:
            return e.name;
        case SizeColumn:
            return e.sizeText();
        case LocationColumn:
            return e.location;
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == NameColumn && e.imageIndex < m_images.size())
            return m_images.at(e.imageIndex);
        break;
    case Qt::ToolTipRole: {
        // The encoding part waits for the facts, but the repeat note below does not: the counts
        // are kept from the moment a row is inserted.
        QString tip = e.factsKnown() ? TextPropertiesToolTip(e.text, e.chosenEncoding) : FileEntry::pendingToolTip();
        if (const int times = timesListed(index.row()); times > 1)
            tip += u"\n此文件在列表中出现了 %1 次，合并时会重复写入"_s.arg(times);
        return tip;
    }
    case Qt::ForegroundRole:
        // Only the location, which is what repeats; the name column is left
        // alone so that marking never disturbs a name being typed.
        if (index.column() == LocationColumn && timesListed(index.row()) > 1)
            return QBrush(DuplicateColor);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return {};
}

bool FileListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the shown name is editable; the location, and so the merge, stays.
    if (role != Qt::EditRole || index.column() != NameColumn
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    m_entries[index.row()].name = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NameColumn:
            return u"名称"_s;
        case SizeColumn:
            return u"大小"_s;
        case LocationColumn:
            return u"位置"_s;
        }
    } else if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue((section == SizeColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f | Qt::ItemIsDropEnabled; // between rows, never onto one
    f |= Qt::ItemIsDragEnabled;
    if (index.column() == NameColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool FileListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_entries.size())
        return false;
    takeEntries(row, count);
    return true;
}

bool FileListModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                             const QModelIndex &destinationParent, int destinationChild)
{
    // destinationChild is the row before which the block goes, counted before the move, so it may
    // equal the length of the list.
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0
        || sourceRow + count > m_entries.size() || destinationChild < 0
        || destinationChild > m_entries.size())
        return false;
    // A destination inside or just after the moved block is no move at all.
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count)
        return false;
    if (!beginMoveRows(sourceParent, sourceRow, sourceRow + count - 1, destinationParent, destinationChild))
        return false;
    // Rotate only the span between source and destination: moving one row a
    // step costs the same at any length of the list.
    const auto begin = m_entries.begin();
    // With rows A B C D E, moving D to row 1 rotates only B C D and gives A D B C E; moving B C to
    // row 5 rotates B to E and gives A D E B C.
    if (destinationChild < sourceRow)
        std::rotate(begin + destinationChild, begin + sourceRow, begin + sourceRow + count);
    else
        std::rotate(begin + sourceRow, begin + sourceRow + count, begin + destinationChild);
    // A later move that happens to restore the order does not set this back; only clear() does.
    // Until then rowOfId() uses its map, which works for any order.
    m_idsAscending = false;
    forgetRowsOfIds();
    endMoveRows();
    return true;
}

QStringList FileListModel::mimeTypes() const
{
    return {RowsMimeType};
}

QMimeData *FileListModel::mimeData(const QModelIndexList &indexes) const
{
    QList<int> rows;
    // A selected row can occur once for each of its cells, and the indexes may come in any order.
    for (const QModelIndex &index : indexes) {
        if (checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            rows.append(index.row());
    }
    // After sorting and removing repeats, a block without gaps spans as many rows as it has: rows
    // 3, 4 and 6 span 4 but number 3, so no drag data is made.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // One move keeps every other row's order only for a contiguous block.
    if (rows.isEmpty() || rows.last() - rows.first() + 1 != rows.size())
        return nullptr;

    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << m_dragToken << qint32(rows.first()) << qint32(rows.size());
    auto *data = new QMimeData;
    data->setData(RowsMimeType, payload);
    return data;
}

Qt::DropActions FileListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

bool FileListModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                    const QModelIndex &parent) const
{
    Q_UNUSED(column);
    if (action != Qt::MoveAction || parent.isValid() || row > rowCount())
        return false;
    const std::optional<DraggedRows> dragged = decodeRows(data, m_dragToken);
    if (!dragged || dragged->first < 0 || dragged->count <= 0 || dragged->first + dragged->count > rowCount())
        return false;
    // Dropped onto the block itself or just after it: no move.
    const int destination = row < 0 ? rowCount() : row;
    // For a block of rows 2 to 4, destinations 2 to 5 are refused while 1 and 6 are accepted, the
    // same limits as in moveRows().
    return destination < dragged->first || destination > dragged->first + dragged->count;
}

bool FileListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                 const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // canDropMimeData() has just decoded the same data, so the optional holds a value. A negative
    // row means the drop was not between rows, and the block goes to the end.
    const DraggedRows dragged = *decodeRows(data, m_dragToken);
    return moveRows(QModelIndex(), dragged.first, dragged.count, QModelIndex(), row < 0 ? rowCount() : row);
}

void FileListModel::appendPaths(const QStringList &paths)
{
    QList<FileEntry> entries;
    entries.reserve(paths.size());
    for (const QString &path : paths)
        entries.append(FileEntry::fromPath(path));
    appendEntries(std::move(entries));
}

void FileListModel::appendEntries(QList<FileEntry> entries)
{
    insertEntries(int(m_entries.size()), std::move(entries));
}

void FileListModel::insertEntries(int row, QList<FileEntry> entries)
{
    if (entries.isEmpty() || row < 0 || row > m_entries.size())
        return;
    QList<FileFactsReader::Job> jobs;
    bool marksChanged = false;
    m_timesListed.reserve(m_timesListed.size() + entries.size());
    for (FileEntry &e : entries) {
        // Even an entry that comes back from takeEntries() gets a new id, so a late result for its
        // former id cannot reach it.
        e.id = m_nextId++;
        if (!e.factsKnown())
            jobs.append({e.id, e.location});
        const QString key = locationKey(e.location);
        // Only the step from one to two changes a row already shown: the file's first row gets its
        // mark. From two to three the earlier rows are marked already, and new rows are drawn with
        // the right count anyway.
        if (++m_timesListed[key] == 2)
            marksChanged = true;
    }
    beginInsertRows(QModelIndex(), row, row + int(entries.size()) - 1);
    // Ids ascend with the rows only while rows are only ever appended.
    if (row < m_entries.size())
        m_idsAscending = false;
    m_entries.insert(row, entries.size(), FileEntry());
    std::move(entries.begin(), entries.end(), m_entries.begin() + row);
    forgetRowsOfIds();
    endInsertRows();
    if (marksChanged)
        signalMarks();
    if (jobs.isEmpty())
        return;
    if (!m_reader) {
        m_reader = std::make_unique<FileFactsReader>(
            this, [this](const QList<FileFactsReader::Result> &results) { applyFacts(results); }, m_read);
    }
    // Results are queued to this object's thread, so none are applied before the pending count is
    // raised below, though reading may start at once.
    m_reader->enqueue(jobs);
    setPending(m_pending + int(jobs.size()));
}

QList<FileEntry> FileListModel::takeEntries(int row, int count)
{
    if (row < 0 || count <= 0 || row + count > m_entries.size())
        return {};
    QList<quint32> pendingIds;
    for (int i = row; i < row + count; ++i) {
        if (!m_entries.at(i).factsKnown())
            pendingIds.append(m_entries.at(i).id);
    }
    // Dropping stops reads not yet begun; a result already on its way finds no row with its id and
    // is ignored.
    if (m_reader && !pendingIds.isEmpty())
        m_reader->drop(pendingIds);
    bool marksChanged = false;
    for (int i = row; i < row + count; ++i) {
        const QString key = locationKey(m_entries.at(i).location);
        // The reference must not be used after remove(). A count of zero is deleted so that the
        // hash does not keep locations that have left the list, and falling from two to one clears
        // the mark on the row that remains.
        int &times = m_timesListed[key];
        if (--times == 0)
            m_timesListed.remove(key);
        else if (times == 1)
            marksChanged = true;
    }
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    QList<FileEntry> taken(std::make_move_iterator(m_entries.begin() + row),
                           std::make_move_iterator(m_entries.begin() + row + count));
    m_entries.remove(row, count);
    // Removal leaves gaps in the ids but keeps their order, so m_idsAscending can stay as it is.
    // Only the row numbers in the map go stale.
    forgetRowsOfIds();
    endRemoveRows();
    if (marksChanged)
        signalMarks();
    if (!pendingIds.isEmpty())
        setPending(m_pending - int(pendingIds.size()));
    return taken;
}

void FileListModel::clear()
{
    if (m_reader)
        m_reader->dropAll();
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    m_entries.squeeze();
    // m_nextId is not reset along with the rest, so results still on their way cannot match rows
    // added after the clear.
    m_timesListed.clear();
    forgetRowsOfIds();
    // An empty list is in order, so bisection works again for rows appended from here on.
    m_idsAscending = true;
    endResetModel();
    setPending(0);
}

void FileListModel::setFactsReadFunction(FileFactsReader::ReadFunction read)
{
    // The reader gets its own copy of m_read when it is created, so a later change would not reach
    // it.
    Q_ASSERT(!m_reader);
    m_read = std::move(read);
}

void FileListModel::setPending(int pending)
{
    if (pending == m_pending)
        return;
    m_pending = pending;
    emit pendingFactsChanged(m_pending);
}

int FileListModel::rowOfId(quint32 id)
{
    if (m_idsAscending) {
        // lower_bound() gives the first id not below the one sought, hence the equality test: with
        // ids 1, 2 and 5, asking for 3 stops at 5 and gives -1.
        const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), id,
                                         [](const FileEntry &e, quint32 value) { return e.id < value; });
        return it != m_entries.cend() && it->id == id ? int(it - m_entries.cbegin()) : -1;
    }
    // Built at most once after each change of rows, so a batch of results costs one pass over the
    // list, not one per id.
    if (!m_rowOfIdBuilt) {
        m_rowOfIdBuilt = true;
        m_rowOfId.reserve(m_entries.size());
        for (int row = 0; row < m_entries.size(); ++row) {
            if (!m_entries.at(row).factsKnown())
                m_rowOfId.insert(m_entries.at(row).id, row);
        }
    }
    return m_rowOfId.value(id, -1);
}

void FileListModel::applyFacts(const QList<FileFactsReader::Result> &results)
{
    int top = int(m_entries.size());
    int bottom = -1;
    int known = 0;
    for (const FileFactsReader::Result &r : results) {
        // Rows removed or cleared since their turn are simply not found.
        const int row = rowOfId(r.id);
        // A row that already has its facts is passed over, so that no row lowers the pending count
        // twice.
        if (row < 0 || m_entries.at(row).factsKnown())
            continue;
        // A failed read counts as known too: setFacts() stores -1 for it, not the pending value.
        m_entries[row].setFacts(r.facts);
        ++known;
        // One signal covers the span of changed rows: results for rows 4, 9 and 6 announce rows 4
        // to 9, unchanged ones between them included.
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    }
    if (known == 0)
        return;
    // Only the size cell shows the facts; views ask for tooltips when they show
    // them. Signalling the name column would reset a name being typed there.
    emit dataChanged(index(top, SizeColumn), index(bottom, SizeColumn), {Qt::DisplayRole, Qt::ToolTipRole});
    setPending(m_pending - known);
}

QStringList FileListModel::locations() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const FileEntry &e : m_entries)
        result.append(e.location);
    return result;
}

int FileListModel::timesListed(int row) const
{
    return m_timesListed.value(locationKey(m_entries.at(row).location));
}

QString FileListModel::locationKey(const QString &location)
{
#ifdef Q_OS_WIN
    // Windows names files case-insensitively and takes either slash: a.txt and A.TXT are one file.
    return QDir::fromNativeSeparators(location).toCaseFolded();
#else
    return location;
#endif
}

void FileListModel::signalMarks()
{
    // The whole column: finding the rows would cost a pass over a long list,
    // while a view repaints only the cells it shows.
    emit dataChanged(index(0, LocationColumn), index(rowCount() - 1, LocationColumn), {Qt::ForegroundRole});
}

void FileListModel::setChosenEncoding(int row, TextEncoding encoding)
{
    if (row < 0 || row >= m_entries.size() || m_entries.at(row).chosenEncoding == encoding)
        return;
    m_entries[row].chosenEncoding = encoding;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::ToolTipRole});
}

QList<TextEncoding> FileListModel::chosenEncodings() const
{
    QList<TextEncoding> result;
    result.reserve(m_entries.size());
    for (const FileEntry &e : m_entries)
        result.append(e.chosenEncoding);
    return result;
}

void FileListModel::setImages(const QList<QIcon> &images)
{
    m_images = images;
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, NameColumn), index(rowCount() - 1, NameColumn), {Qt::DecorationRole});
}

void FileListModel::sortByName()
{
    reorder(orderByName());
}

std::vector<int> FileListModel::orderByName() const
{
    QStringList names;
    names.reserve(m_entries.size());
    for (const FileEntry &entry : m_entries)
        names.append(entry.name);
    std::vector<int> order = naturalOrder(names);
    // An ascending order means that every row stays put. The empty result makes reorder() return
    // without any signal.
    if (std::is_sorted(order.begin(), order.end()))
        return {};
    return order;
}

void FileListModel::reorder(const std::vector<int> &order)
{
    // The order may be shorter than the list, but must contain each row from 0 to its length minus
    // one exactly once, because its values are used as indexes without a check.
    if (order.size() > size_t(m_entries.size()) || order.empty())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(order.size());
    QList<FileEntry> sorted;
    sorted.reserve(m_entries.size());
    // newRowOf is the inverse of order: for order 2, 0, 1 the entry from old row 2 goes to row 0,
    // and newRowOf becomes 1, 2, 0.
    for (size_t i = 0; i < order.size(); ++i) {
        newRowOf[size_t(order[i])] = int(i);
        sorted.append(std::move(m_entries[order[i]]));
    }
    std::move(m_entries.begin() + qsizetype(order.size()), m_entries.end(), std::back_inserter(sorted));
    // Selection and current row follow their entries.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before) {
        const size_t row = size_t(idx.row());
        after.append(row < newRowOf.size() ? index(newRowOf[row], idx.column()) : idx);
    }
    changePersistentIndexList(before, after);
    // The new list is put in place only now because index() checks rows against m_entries, whose
    // length is unchanged though its entries have been moved out.
    m_entries = std::move(sorted);
    m_idsAscending = false;
    forgetRowsOfIds();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
