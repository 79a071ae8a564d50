/*
 * Serves the Debug page's check rows to a QTableView as a flat, read-only table. Rows are only
 * cleared all at once by Reset or added at the end by Append. Each change is wrapped in the
 * model's begin and end notifications, so attached views stay in step. data answers per role with
 * pictures, alignment, and display or tool-tip text. headerData looks captions up by language key
 * on every call, so RetranslateHeaders only has to announce that they changed.
 */
#include "diagnostics/DebugTableModel.h"

#include "diagnostics/GridCaptions.h"
#include "diagnostics/OnlinePictures.h"
#include "lang/LanguageTexts.h"
#include "ui/DipPictures.h"

namespace {

// Indexed by the Column values, so the entries must stay in the enum's order.
const char* const kHeaderKeys[DebugTableModel::ColumnCount] = {
    "Field_Query_DebugAddress",       "Field_Query_DebugRoomNo", "Field_Query_DebugName",
    "Field_Query_DebugFDDip",         "Field_Query_DebugOnline", "Field_Query_DebugWorkVoltage",
    "Field_Query_DebugStandbyVoltage"};

}  // namespace

DebugTableModel::DebugTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DebugTableModel::Reset(MonitorCheckKind kind) {
    beginResetModel();
    m_rows.clear();
    m_kind = kind;
    endResetModel();
}

void DebugTableModel::Append(const MonitorCheckRow& row) {
    // The new row's index is the current size. With 3 rows it is inserted as row 3.
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(row);
    endInsertRows();
}

void DebugTableModel::RetranslateHeaders() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // MonitorStateText supplies the only cell text that depends on the language. The signal is
    // sent only when rows exist, because an empty model has no valid index to start the range.
    if (!m_rows.empty())  // the online words
        emit dataChanged(index(0, ColOnline), index(rowCount() - 1, ColOnline));
}

int DebugTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent gets no rows, which keeps the model flat.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DebugTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DebugTableModel::data(const QModelIndex& index, int role) const {
    // Out-of-range rows give an empty value instead of indexing past the vector.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MonitorCheckRow& row = m_rows[std::size_t(index.row())];
    // Both pictures are drawn from the row: the DIP picture from its user code and the online
    // picture from its state.
    if (role == Qt::DecorationRole) {
        if (index.column() == ColFDDip)
            return DipGridPicture(row.userCode);
        if (index.column() == ColOnline)
            return OnlineGridPicture(row.online);
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        if (index.column() == ColWorkVoltage || index.column() == ColStandbyVoltage)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == ColAddress)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Display and tool tip share the same text in every column except the DIP column.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
        case ColAddress:
            return row.Address();
        case ColRoomNo:
            return row.roomNo;
        case ColName:
            return row.name;
        case ColFDDip:
            // The DIP column shows no text, only its picture. Its value appears as a tool tip.
            return role == Qt::ToolTipRole ? QVariant(row.DipValue()) : QVariant();
        case ColOnline:
            return MonitorStateText(row.online);
        case ColWorkVoltage:
            return MonitorVoltageText(row.workVoltage);
        case ColStandbyVoltage:
            return MonitorVoltageText(row.standbyVoltage);
        default:
            return {};
    }
}

Qt::ItemFlags DebugTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant DebugTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= ColumnCount)
        return {};
    // Each caption goes through TwoLineCaption after its language lookup.
    return TwoLineCaption(Lang(kHeaderKeys[section]));
}
