#pragma once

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

    // The table's captions on two lines.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool Matches(int sourceRow, int column, const QString& wanted,
                 const QModelIndex& sourceParent) const;

    QString m_src;
    QString m_dest;
    QString m_code;
};
