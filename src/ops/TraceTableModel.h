#pragma once

#include <QAbstractTableModel>

#include "ops/TraceRows.h"

// Qt table model of the trace table for the Trace page's grid: read-only, one row per traced
// transfer, the seven columns in table order with the display labels as headers. Source,
// destination and command code are columns of their own holding the plain two-digit texts, so a
// QSortFilterProxyModel can filter on any of them (filterKeyColumn).
class TraceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColNo, ColTime, ColSucc, ColSrc, ColDest, ColCode, ColData, ColumnCount };
    // The row's number as a number (ColNo) and the time as a QTime (ColTime); text otherwise.
    static constexpr int RawValueRole = Qt::UserRole + 1;

    explicit TraceTableModel(QObject* parent = nullptr,
                             qsizetype maxRows = TraceRowStore::kMaxRows);

    const TraceRowStore& Store() const { return m_store; }

    // Appends one row per record at the end (rows inserted); when the table is full the
    // oldest rows are removed first. Time proportional to the batch.
    void AppendBatch(const TraceRecords& records);
    // Clear Trace: no rows, the next one is number 1.
    void Clear();
    // True once after the table first dropped its oldest rows (since the last Clear).
    bool TakeDropNotice() { return m_store.TakeDropNotice(); }
    // The headers and the status words follow the current language (call after switching it).
    void RetranslateHeaders();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    TraceRowStore m_store;
    QStringList m_headers;
};
