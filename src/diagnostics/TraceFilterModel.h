#pragma once

#include <QIdentityProxyModel>
#include <QSortFilterProxyModel>

// The filter above the trace grid: shows only the rows whose source address, destination
// address and command code begin with the texts given (hexadecimal, either case); an empty
// text lets every row through. Rows are hidden, never removed from the table.
class TraceFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TraceFilterModel(QObject* parent = nullptr);

    void SetFilter(const QString& src, const QString& dest, const QString& code);
    bool Filtering() const { return !m_src.isEmpty() || !m_dest.isEmpty() || !m_code.isEmpty(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool Matches(int sourceRow, int column, const QString& wanted,
                 const QModelIndex& sourceParent) const;

    QString m_src;
    QString m_dest;
    QString m_code;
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
