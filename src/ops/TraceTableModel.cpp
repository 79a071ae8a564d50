/*
 * Exposes a TraceRowStore to Qt views. AppendBatch announces each store change with the matching
 * model signals: removal of the oldest rows first, then insertion at the end, or a full reset when
 * the batch alone fills the store. Display text comes from the stored rows, and RawValueRole gives
 * sortable values for the number and the time.
 */
#include "ops/TraceTableModel.h"

#include <algorithm>

TraceTableModel::TraceTableModel(QObject* parent, qsizetype maxRows)
    : QAbstractTableModel(parent), m_store(maxRows), m_headers(TraceColumnCaptions()) {}

void TraceTableModel::AppendBatch(const TraceRecords& records) {
    // Counted the way the store counts, ignoring null records, so the announced rows match what
    // Append adds.
    const auto count = qsizetype(
        std::count_if(records.begin(), records.end(), [](const auto& r) { return r != nullptr; }));
    if (count == 0)
        return;
    // A batch at least as large as the limit replaces every row and may skip records, which plain
    // remove and insert signals cannot describe, so the model resets.
    if (count >= m_store.MaxRows()) {
        beginResetModel();
        m_store.Append(records);
        endResetModel();
        return;
    }
    // The rows the store would drop are removed and announced beforehand, so the following Append
    // drops nothing and only inserts count rows after the current last one.
    const qsizetype excess = m_store.Size() + count - m_store.MaxRows();
    if (excess > 0) {
        beginRemoveRows(QModelIndex(), 0, int(excess - 1));
        m_store.DropOldest(excess);
        endRemoveRows();
    }
    const auto first = int(m_store.Size());
    beginInsertRows(QModelIndex(), first, first + int(count) - 1);
    m_store.Append(records);
    endInsertRows();
}

void TraceTableModel::Clear() {
    beginResetModel();
    m_store.Clear();
    endResetModel();
}

void TraceTableModel::RetranslateHeaders() {
    m_headers = TraceColumnCaptions();
    // The status words depend on the language too, so the status column is reported changed for
    // every row.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (rowCount() > 0)  // the status words
        emit dataChanged(index(0, ColSucc), index(rowCount() - 1, ColSucc));
}

int TraceTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_store.Size());
}

int TraceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TraceTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_store.Size() || index.column() >= ColumnCount)
        return {};
    const TraceRow& row = m_store.At(index.row());
    // For other columns RawValueRole falls through to the display text.
    if (role == RawValueRole) {
        if (index.column() == ColNo)
            return row.no;
        if (index.column() == ColTime)
            return row.time;
    } else if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case ColNo:
            return QString::number(row.no);
        case ColTime:
            return TraceTimeText(row.time);
        case ColSucc:
            return TraceStatusText(row.status);
        case ColSrc:
            return row.src;
        case ColDest:
            return row.dest;
        case ColCode:
            return row.code;
        default:
            return row.data;
    }
}

Qt::ItemFlags TraceTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant TraceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // No row headers are given.
    if (orientation == Qt::Vertical)
        return QVariant();
    return section >= 0 && section < m_headers.size() ? QVariant(m_headers.at(section))
                                                      : QVariant();
}
