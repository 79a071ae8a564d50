/*
 * Implements the trace grid's row filter and its two-line captions. SetFilter normalises the texts
 * and re-filters only when they change. filterAcceptsRow hands each source row to TraceRowFilter.
 * TraceCaptionModel rewrites only the horizontal display captions.
 */
#include "diagnostics/TraceFilterModel.h"

#include "diagnostics/GridCaptions.h"
#include "ops/TraceTableModel.h"

TraceFilterModel::TraceFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    // Dynamic filtering also judges rows that are inserted into the trace table while it is the
    // source.
    setDynamicSortFilter(true);
}

void TraceFilterModel::SetFilter(const QString& src, const QString& dest, const QString& code,
                                 bool showDamaged) {
    // Trimming and upper-casing make " a1" and "A1" the same filter, so the equality check below
    // skips a needless re-filter.
    const TraceRowFilter filter{src.trimmed().toUpper(), dest.trimmed().toUpper(),
                                code.trimmed().toUpper(), showDamaged};
    if (filter == m_filter)
        return;
    m_filter = filter;
    invalidateRowsFilter();
}

bool TraceFilterModel::Filtering(const TraceTableModel& table) const {
    return m_filter.Hides(table.Store().DamagedCount());
}

bool TraceFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const auto* table = qobject_cast<const TraceTableModel*>(sourceModel());
    // Rejects a source that is not the trace table, any child row, and any row index past the
    // table's end.
    if (table == nullptr || sourceParent.isValid() || sourceRow >= table->rowCount())
        return false;
    return m_filter.Accepts(table->Store().At(sourceRow));
}

QVariant TraceCaptionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const QVariant caption = QIdentityProxyModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return caption;
    return TwoLineCaption(caption.toString());
}
