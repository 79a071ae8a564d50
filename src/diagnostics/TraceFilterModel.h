#pragma once

#include <QIdentityProxyModel>
#include <QSortFilterProxyModel>

#include "ops/TraceRows.h"

class TraceTableModel;

// The filter above the trace grid (TraceRowFilter): shows only the rows whose source address,
// destination address and command code begin with the texts given (hexadecimal, either case;
// an empty text lets every row through), and the damaged frames only when asked for. Rows are
// hidden, never removed from the table. Its source is the trace table.
class TraceFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TraceFilterModel(QObject* parent = nullptr);

    void SetFilter(const QString& src, const QString& dest, const QString& code, bool showDamaged);
    const TraceRowFilter& Filter() const { return m_filter; }
    // Whether a row of `table` may be hidden: the grid shows the filter only then.
    bool Filtering(const TraceTableModel& table) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    TraceRowFilter m_filter;
};

// What the trace grid shows: the table, or the filter over it while a filter is set, with the
// captions on two lines. Without a filter the grid is thus not slowed by the filter's row
// mapping, which grows with the table.
class TraceCaptionModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};
