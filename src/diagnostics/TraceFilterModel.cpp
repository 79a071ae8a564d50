#include "TraceFilterModel.h"

#include "GridCaptions.h"
#include "TraceTableModel.h"

TraceFilterModel::TraceFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setDynamicSortFilter(true);
}

void TraceFilterModel::SetFilter(const QString& src, const QString& dest, const QString& code) {
    const QString s = src.trimmed().toUpper();
    const QString d = dest.trimmed().toUpper();
    const QString c = code.trimmed().toUpper();
    if (s == m_src && d == m_dest && c == m_code)
        return;
    m_src = s;
    m_dest = d;
    m_code = c;
    invalidateRowsFilter();
}

bool TraceFilterModel::Matches(int sourceRow, int column, const QString& wanted,
                               const QModelIndex& sourceParent) const {
    if (wanted.isEmpty())
        return true;
    const QModelIndex cell = sourceModel()->index(sourceRow, column, sourceParent);
    return sourceModel()->data(cell).toString().startsWith(wanted);
}

bool TraceFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    return Matches(sourceRow, TraceTableModel::ColSrc, m_src, sourceParent) &&
           Matches(sourceRow, TraceTableModel::ColDest, m_dest, sourceParent) &&
           Matches(sourceRow, TraceTableModel::ColCode, m_code, sourceParent);
}

QVariant TraceCaptionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const QVariant caption = QIdentityProxyModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return caption;
    return TwoLineCaption(caption.toString());
}
