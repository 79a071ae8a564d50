/*
 * Adapts a RecordTable to Qt's table model. Columns map through an optional list of field names to
 * the table's field indices, and each cell is read from the table by row and field index. The
 * model registers as the table's observer on construction and turns the table's reset, insert,
 * remove and change notifications into the matching Qt signals. It unregisters on destruction
 * unless the table has announced its own destruction, which nulls the pointer. Edits from a view
 * make the row current, then Edit, set the field and Post; a throw goes to the optional error
 * handler and the edit returns false.
 */
#include "device/RecordTableModel.h"

RecordTableModel::RecordTableModel(RecordTable& dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(&dataset) {
    m_dataset->AddObserver(this);
}

RecordTableModel::~RecordTableModel() {
    // Null once DatasetDestroyed has run, so a table that is gone is never called.
    if (m_dataset)
        m_dataset->RemoveObserver(this);
}

void RecordTableModel::SetVisibleFields(const QStringList& fieldNames) {
    beginResetModel();
    m_visible = fieldNames;
    endResetModel();
}

QStringList RecordTableModel::VisibleFields() const {
    // An explicit list is returned as given; only the default case reads the table's own field
    // names.
    if (!m_visible.isEmpty() || !m_dataset)
        return m_visible;
    QStringList names;
    for (const auto& def : m_dataset->Fields())
        names << def.name;
    return names;
}

// Maps a view column to the table's field index, -1 when out of range or without a table. Without
// a visible list a column is the field index itself; otherwise the name at that column is looked
// up, e.g. visible {"b", "a"} makes column 0 the index of field b.
int RecordTableModel::FieldIndexOfColumn(int column) const {
    if (!m_dataset || column < 0)
        return -1;
    if (m_visible.isEmpty())
        return column < m_dataset->FieldCount() ? column : -1;
    return column < m_visible.size() ? m_dataset->FieldIndex(m_visible.at(column)) : -1;
}

const FieldDef* RecordTableModel::FieldOfColumnDef(int column) const {
    const int index = FieldIndexOfColumn(column);
    // The pointer goes into the table's field list and is good only while that list is unchanged,
    // which is why setData copies the name before it edits.
    return index < 0 ? nullptr : &m_dataset->Fields()[size_t(index)];
}

int RecordTableModel::ColumnOfField(const QString& fieldName) const {
    const QStringList names = VisibleFields();
    for (int i = 0; i < names.size(); ++i) {
        // Case-insensitive, in step with the lowered keys of m_presentation.
        if (names.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString RecordTableModel::FieldOfColumn(int column) const {
    const FieldDef* def = FieldOfColumnDef(column);
    return def ? def->name : QString();
}

FieldKind RecordTableModel::ColumnKind(int column) const {
    const FieldDef* def = FieldOfColumnDef(column);
    // A column with no field reports WideText.
    return def ? def->kind : FieldKind::WideText;
}

void RecordTableModel::SetColumnPresentation(const QString& fieldName,
                                             ColumnPresentation presentation) {
    // Keys are lowered so lookups ignore case; a field that is not shown now keeps its setting,
    // which applies once it is shown.
    m_presentation.insert(fieldName.toLower(), presentation);
    const int column = ColumnOfField(fieldName);
    // Only that column's cells are repainted; the column count is unchanged, so no reset is
    // needed.
    if (column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

ColumnPresentation RecordTableModel::Presentation(int column) const {
    const FieldDef* def = FieldOfColumnDef(column);
    if (!def)
        return ColumnPresentation::Text;
    // An explicit setting wins; otherwise Boolean fields default to check boxes, Bytes fields to
    // pictures, and the rest to text.
    const auto it = m_presentation.constFind(def->name.toLower());
    if (it != m_presentation.constEnd())
        return *it;
    if (def->kind == FieldKind::Boolean)
        return ColumnPresentation::CheckBox;
    if (def->kind == FieldKind::Bytes)
        return ColumnPresentation::Picture;
    return ColumnPresentation::Text;
}

void RecordTableModel::SetEditErrorHandler(std::function<void(std::exception_ptr)> handler) {
    m_errorHandler = std::move(handler);
}

bool RecordTableModel::ReportFailure(std::exception_ptr error) {
    // Always false, so callers return its result as the failed outcome.
    if (m_errorHandler)
        m_errorHandler(error);
    return false;
}

bool RecordTableModel::MoveToRow(int row) {
    if (!m_dataset || !m_dataset->Active())
        return false;
    // Already current: nothing moves, so a pending edit on that row is left alone.
    if (row == m_dataset->CurrentRow())
        return true;
    try {
        // The table's record numbers start at 1 and view rows at 0; the row is checked afterwards
        // because the table can stay where it is without throwing.
        m_dataset->SetRecNo(row + 1);
        return m_dataset->CurrentRow() == row;
    } catch (...) {
        return ReportFailure(std::current_exception());
    }
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
    // Zero while a reset begun by the table is open, so a view that asks between begin and end
    // sees an empty model rather than rows in flux.
    if (parent.isValid() || !m_dataset || m_resetting)
        return 0;
    return m_dataset->VisibleRowCount();
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_dataset)
        return 0;
    // Counts every name in the visible list, whether or not it resolves to a field.
    return m_visible.isEmpty() ? m_dataset->FieldCount() : int(m_visible.size());
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
    const FieldDef* def = FieldOfColumnDef(index.column());
    // The field is looked up before the validity check; an invalid index has column -1, which
    // FieldIndexOfColumn turns into no field.
    if (!index.isValid() || !def || index.row() >= rowCount())
        return {};
    const QVariant value = m_dataset->RowValue(index.row(), FieldIndexOfColumn(index.column()));
    const ColumnPresentation presentation = Presentation(index.column());
    switch (role) {
        case Qt::DisplayRole:
            // Check-box and picture columns show no text; the check state or the window's delegate
            // draws them.
            if (presentation != ColumnPresentation::Text)
                return {};
            return RecordTable::ValueToText(def->kind, value);
        case Qt::EditRole:
            return value;
        case Qt::ToolTipRole:
            // The whole text, also when the column is too narrow for it.
            if (presentation != ColumnPresentation::Text || value.isNull())
                return {};
            return RecordTable::ValueToText(def->kind, value);
        case Qt::CheckStateRole:
            if (presentation != ColumnPresentation::CheckBox)
                return {};
            // A null value converts to false, so it shows unchecked.
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        case FieldNameRole:
            return def->name;
        case FieldKindRole:
            return int(def->kind);
        case PresentationRole:
            return int(presentation);
        case RawValueRole:
            return value;
        case MaxLengthRole:
            return def->MaxLength();
        default:
            return {};
    }
}

bool RecordTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const FieldDef* def = FieldOfColumnDef(index.column());
    // Read-only fields are refused here as well, in line with flags(), which gives them neither
    // the editable nor the checkable flag.
    if (!index.isValid() || !def || def->readOnly || index.row() >= rowCount())
        return false;
    QVariant newValue = value;
    if (role == Qt::CheckStateRole) {
        if (Presentation(index.column()) != ColumnPresentation::CheckBox)
            return false;
        // A check toggle becomes a Boolean; any state other than Qt::Checked, partially checked
        // included, stores false.
        newValue = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    }
    const QString fieldName = def->name;  // `def` may move while the table changes
    try {
        // A refused move returns false before Edit is called.
        if (!MoveToRow(index.row()))
            return false;
        // Edit, SetFieldValue and Post run in that order so the table's own checks and
        // notifications apply; a throw at any step goes to the handler.
        m_dataset->Edit();
        m_dataset->SetFieldValue(fieldName, newValue);
        m_dataset->Post();
        return true;
    } catch (...) {
        return ReportFailure(std::current_exception());
    }
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const {
    const FieldDef* def = FieldOfColumnDef(index.column());
    if (!index.isValid() || !def)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!def->readOnly) {
        // Check-box columns are changed by checking, not through an editor.
        if (Presentation(index.column()) == ColumnPresentation::CheckBox)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        const FieldDef* def = FieldOfColumnDef(section);
        if (!def)
            return {};
        if (role == Qt::DisplayRole)
            return def->Label();
        if (role == FieldNameRole)
            return def->name;
        return {};
    }
    // Vertical headers keep Qt's default row numbers.
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- the table's notifications -------------------------------------------------------------

void RecordTableModel::BeginReset() {
    // Nested begin notifications open a single Qt reset, and EndReset closes it only once, because
    // Qt needs begin and end reset calls to pair.
    if (m_resetting)
        return;
    beginResetModel();
    m_resetting = true;
}

void RecordTableModel::EndReset() {
    if (!m_resetting)
        return;
    m_resetting = false;
    endResetModel();
}

void RecordTableModel::BeginInsertRow(int row) {
    // Each single-row notification maps one-to-one onto Qt's begin and end calls for one row.
    beginInsertRows(QModelIndex(), row, row);
}

void RecordTableModel::EndInsertRow() {
    endInsertRows();
}

void RecordTableModel::BeginRemoveRow(int row) {
    beginRemoveRows(QModelIndex(), row, row);
}

void RecordTableModel::EndRemoveRow() {
    endRemoveRows();
}

void RecordTableModel::RowChanged(int row) {
    // Rows out of range, or a model with no columns, emit nothing because index() would give
    // invalid indices.
    if (row < 0 || row >= rowCount() || columnCount() == 0)
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void RecordTableModel::CurrentRowChanged(int row) {
    emit currentRowChanged(row);
}

void RecordTableModel::LabelsChanged() {
    // Only the horizontal headers carry labels, so only they are refreshed.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void RecordTableModel::DatasetDestroyed() {
    // The reset makes views drop every index before the pointer goes null; afterwards the model
    // has no rows and no columns.
    beginResetModel();
    m_dataset = nullptr;
    endResetModel();
}
