/*
 * Implements an in-memory table: declared columns, rows of QVariant values, a current-row index
 * and a Browse, Edit or Insert state, with observer notifications for grids and optional handler
 * callbacks. Edits go to a separate buffer that Post copies into the rows and Cancel drops, and
 * while editing or inserting, reads of the current row come from that buffer. Navigation and
 * Insert first call CheckBrowseMode, which posts a modified buffer and cancels an unmodified one.
 * Columns can be declared only while the table is closed, and CreateDataSet opens it in Browse
 * with no rows. Every notification goes through Notify, which stays silent while the grids are
 * suspended.
 */
#include "device/RecordTable.h"

#include <algorithm>

RecordTable::RecordTable(QString name) : m_name(std::move(name)) {}

RecordTable::~RecordTable() {
    // The list is copied because an observer may remove itself while handling DatasetDestroyed.
    const auto observers = m_observers;
    for (DatasetObserver* o : observers)
        o->DatasetDestroyed();
}

// ---- declarations --------------------------------------------------------------------------

void RecordTable::AddField(const FieldDef& def) {
    if (Active())
        throw DatasetError(QStringLiteral("Cannot add a field to an open dataset"));
    // FieldIndex ignores case, so "Name" and "name" count as duplicates.
    if (def.name.isEmpty() || FieldIndex(def.name) >= 0)
        throw DatasetError(QStringLiteral("Duplicate or empty field name '%1'").arg(def.name));
    m_fields.push_back(def);
}

void RecordTable::SetFields(const std::vector<FieldDef>& defs) {
    if (Active())
        throw DatasetError(QStringLiteral("Cannot change the fields of an open dataset"));
    // Fields are added one at a time, so a duplicate in `defs` throws with the fields before it
    // already declared.
    m_fields.clear();
    for (const auto& def : defs)
        AddField(def);
}

// A linear search ignoring case that returns the first match.
int RecordTable::FieldIndex(const QString& name) const {
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int RecordTable::CheckedIndex(const QString& fieldName) const {
    const int index = FieldIndex(fieldName);
    if (index < 0)
        throw DatasetError(QStringLiteral("Field '%1' not found").arg(fieldName));
    return index;
}

const FieldDef& RecordTable::Field(const QString& name) const {
    return m_fields[size_t(CheckedIndex(name))];
}

void RecordTable::SetDisplayLabel(const QString& fieldName, const QString& label) {
    m_fields[size_t(CheckedIndex(fieldName))].displayLabel = label;
    // Labels may change on an open table; grids only repaint their headers. The read-only flag
    // below uses the same notification.
    Notify([](DatasetObserver* o) { o->LabelsChanged(); });
}

void RecordTable::SetFieldReadOnly(const QString& fieldName, bool readOnly) {
    m_fields[size_t(CheckedIndex(fieldName))].readOnly = readOnly;
    Notify([](DatasetObserver* o) { o->LabelsChanged(); });
}

// ---- helpers -------------------------------------------------------------------------------

template <class F>
void RecordTable::Notify(F&& f) {
    // Notifications sent while suspended are dropped, not queued; EnableControls sends a full
    // reset in their place.
    if (m_disableCount > 0)
        return;
    // The copy lets an observer add or remove observers from inside its callback without breaking
    // this loop.
    const auto observers = m_observers;
    for (DatasetObserver* o : observers)
        f(o);
}

void RecordTable::Fire(const Handler& handler, RecordTable& self) {
    if (handler)
        handler(self);
}

void RecordTable::CheckActive() const {
    if (!Active())
        throw DatasetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void RecordTable::CheckEditing(const char* operation) const {
    CheckActive();
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        throw DatasetError(QStringLiteral("Dataset not in edit or insert mode (%1)")
                               .arg(QLatin1String(operation)));
}

const RecordTable::Row* RecordTable::CurrentValues() const {
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert)
        return &m_buffer;
    // No current row, as on an empty table, gives nullptr, which FieldValue turns into an empty
    // QVariant.
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return nullptr;
    return &m_rows[size_t(m_current)];
}

// Observers hear only a real change of index; Cancel and Delete set m_current to -2 first so that
// a return to the same index is still announced.
void RecordTable::MoveTo(int row, bool bof, bool eof) {
    const bool moved = row != m_current;
    m_current = row;
    m_bof = bof;
    m_eof = eof;
    if (moved)
        Notify([row](DatasetObserver* o) { o->CurrentRowChanged(row); });
}

// ---- open / close --------------------------------------------------------------------------

void RecordTable::CreateDataSet() {
    if (Active())
        throw DatasetError(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (m_fields.empty())
        throw DatasetError(QStringLiteral("The dataset has no fields"));
    EmptyRows(DatasetState::Browse);
    // afterOpen fires only here, after the table is in Browse; Close fires no handler.
    Fire(afterOpen, *this);
}

void RecordTable::Close() {
    if (!Active())
        return;
    EmptyRows(DatasetState::Inactive);
}

// Drops every row and the edit buffer and leaves the table in `state`, grids told.
void RecordTable::EmptyRows(DatasetState state) {
    // The whole clear sits inside a reset, so grids drop every row at once.
    Notify([](DatasetObserver* o) { o->BeginReset(); });
    m_rows.clear();
    m_buffer.clear();
    m_state = state;
    m_current = -1;
    m_bof = m_eof = true;
    m_modified = false;
    Notify([](DatasetObserver* o) { o->EndReset(); });
}

// ---- row changes ---------------------------------------------------------------------------

void RecordTable::Insert() {
    CheckActive();
    // A pending edit is posted or cancelled first, and a failing post throws before anything of
    // the insert has happened.
    CheckBrowseMode();
    Fire(beforeInsert, *this);
    // The new row always goes at the end: with 3 posted rows it is row 3, and RecNo gives 4.
    const int row = int(m_rows.size());
    // Remembered so Cancel can return to the row that was current before the insert.
    m_beforeInsert = m_current;
    Notify([row](DatasetObserver* o) { o->BeginInsertRow(row); });
    m_buffer.assign(m_fields.size(), QVariant());
    m_state = DatasetState::Insert;
    m_modified = false;
    m_current = row;
    m_bof = m_eof = false;
    Notify([](DatasetObserver* o) { o->EndInsertRow(); });
    Notify([row](DatasetObserver* o) { o->CurrentRowChanged(row); });
    // If onNewRecord throws, the half-made row is cancelled so the table is back in Browse before
    // the exception goes on.
    try {
        Fire(onNewRecord, *this);
    } catch (...) {
        Cancel();
        throw;
    }
}

void RecordTable::Edit() {
    CheckActive();
    // Calling Edit while already editing or inserting keeps the pending buffer untouched.
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert)
        return;
    if (m_rows.empty()) {
        // On an empty table Edit turns into an insert, so the caller always ends up with a row to
        // write to.
        Insert();
        return;
    }
    // With rows but no current row, editing starts on the first row.
    if (m_current < 0)
        MoveTo(0, true, false);
    m_buffer = m_rows[size_t(m_current)];
    m_state = DatasetState::Edit;
    m_modified = false;
    Fire(afterEdit, *this);
}

void RecordTable::Post() {
    CheckActive();
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return;
    Fire(beforePost, *this);  // a refusal leaves everything as it is
    // A required column fails when null, or, for text columns, also when empty: a required text ""
    // throws, while an integer 0 passes. The throw leaves the buffer and state as they were.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const QVariant& v = m_buffer[i];
        const bool empty = v.isNull() || (m_fields[i].IsText() && v.toString().isEmpty());
        if (m_fields[i].required && empty)
            throw DatasetError(
                QStringLiteral("Field '%1' must have a value").arg(m_fields[i].name));
    }
    // An inserted row lands at index m_rows.size(), which m_current already holds, so the current
    // index stays valid after the push.
    if (m_state == DatasetState::Insert)
        m_rows.push_back(std::move(m_buffer));
    else
        m_rows[size_t(m_current)] = std::move(m_buffer);
    m_buffer.clear();
    m_state = DatasetState::Browse;
    m_modified = false;
    const int row = m_current;
    Notify([row](DatasetObserver* o) { o->RowChanged(row); });
    Fire(afterPost, *this);
}

void RecordTable::Cancel() {
    CheckActive();
    // For an edit the posted row was never touched, so dropping the buffer restores it; grids just
    // repaint that row.
    if (m_state == DatasetState::Edit) {
        m_buffer.clear();
        m_state = DatasetState::Browse;
        m_modified = false;
        const int row = m_current;
        Notify([row](DatasetObserver* o) { o->RowChanged(row); });
    } else if (m_state == DatasetState::Insert) {
        // For an insert the pending row sits one past the last posted row, and that is the row
        // grids are told to remove.
        const int row = int(m_rows.size());
        Notify([row](DatasetObserver* o) { o->BeginRemoveRow(row); });
        m_buffer.clear();
        m_state = DatasetState::Browse;
        m_modified = false;
        m_current = -2;  // forces the notification of the row we return to
        Notify([](DatasetObserver* o) { o->EndRemoveRow(); });
        // The remembered row is clamped to the rows that remain; a table with rows but no current
        // row before the insert (-1) returns to row 0.
        const int back =
            m_rows.empty() ? -1 : std::clamp(m_beforeInsert, 0, int(m_rows.size()) - 1);
        MoveTo(back, m_rows.empty(), m_rows.empty());
    }
}

void RecordTable::Delete() {
    CheckActive();
    if (m_state == DatasetState::Insert) {
        Cancel();
        return;
    }
    if (m_state == DatasetState::Edit)
        Cancel();
    if (m_current < 0 || m_rows.empty())
        throw DatasetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int row = m_current;
    Notify([row](DatasetObserver* o) { o->BeginRemoveRow(row); });
    m_rows.erase(m_rows.begin() + row);
    m_current = -2;
    Notify([](DatasetObserver* o) { o->EndRemoveRow(); });
    // The same index now holds the next row, or the new last row when the last was deleted:
    // deleting row 2 of rows 0..2 moves to row 1.
    if (m_rows.empty())
        MoveTo(-1, true, true);
    else
        MoveTo(std::min(row, int(m_rows.size()) - 1), false, false);
    // afterDelete fires only for a real deletion; the cancelled-insert path returns without it.
    Fire(afterDelete, *this);
}

void RecordTable::CheckBrowseMode() {
    CheckActive();
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return;
    // m_modified is set only by SetFieldValue, so an Edit with no writes is cancelled rather than
    // posted.
    if (m_modified)
        Post();
    else
        Cancel();
}

// ---- navigation ----------------------------------------------------------------------------

void RecordTable::First() {
    CheckBrowseMode();
    // Bof is always set here; Eof only when the table is empty and the current row is -1.
    MoveTo(m_rows.empty() ? -1 : 0, true, m_rows.empty());
}

void RecordTable::Last() {
    CheckBrowseMode();
    // On an empty table this moves to -1 with both Bof and Eof set.
    MoveTo(int(m_rows.size()) - 1, m_rows.empty(), true);
}

void RecordTable::Next() {
    CheckBrowseMode();
    // At the last row Next does not move or notify; it only sets Eof and leaves Bof as it was.
    // Prior mirrors this at row 0.
    if (m_current + 1 < int(m_rows.size()))
        MoveTo(m_current + 1, false, false);
    else
        m_eof = true;
}

void RecordTable::Prior() {
    CheckBrowseMode();
    if (m_current > 0)
        MoveTo(m_current - 1, false, false);
    else
        m_bof = true;
}

int RecordTable::RecNo() const {
    if (m_state == DatasetState::Insert)
        return int(m_rows.size()) + 1;
    // m_current is 0-based, so row 0 is record 1, and no current row gives 0.
    return m_current < 0 ? 0 : m_current + 1;
}

void RecordTable::SetRecNo(int recNo) {
    CheckBrowseMode();
    // An out-of-range number is ignored silently, though the pending edit has already been ended.
    if (recNo < 1 || recNo > int(m_rows.size()))
        return;
    MoveTo(recNo - 1, false, false);
}

bool RecordTable::Locate(const QString& fieldName, const QVariant& value) {
    // The column is checked before CheckBrowseMode, so an unknown name throws without ending a
    // pending edit.
    const int index = CheckedIndex(fieldName);
    CheckBrowseMode();
    const FieldDef& def = m_fields[size_t(index)];
    QVariant wanted;
    try {
        // The value is converted as a write would convert it, so a text "5" can find an integer 5.
        wanted = CoerceValue(def, value);
    } catch (const DatasetError&) {
        return false;  // a value the column cannot hold is in no row
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const QVariant& v = m_rows[i][size_t(index)];
        // Text columns compare through toString, so a null text equals an empty one; other columns
        // match null only to null and otherwise use QVariant equality.
        const bool equal = def.IsText()
                               ? v.toString() == wanted.toString()
                               : (v.isNull() == wanted.isNull() && (v.isNull() || v == wanted));
        if (equal) {
            MoveTo(int(i), false, false);
            return true;
        }
    }
    return false;
}

// ---- column access -------------------------------------------------------------------------

QVariant RecordTable::FieldValue(const QString& fieldName) const {
    // An unknown column throws before the closed-table check.
    const int index = CheckedIndex(fieldName);
    CheckActive();
    const Row* values = CurrentValues();
    return values ? (*values)[size_t(index)] : QVariant();
}

bool RecordTable::FieldIsNull(const QString& fieldName) const {
    return FieldValue(fieldName).isNull();
}

QString RecordTable::FieldAsString(const QString& fieldName) const {
    return ValueToText(Field(fieldName).kind, FieldValue(fieldName));
}

qint32 RecordTable::FieldAsInteger(const QString& fieldName) const {
    const QVariant v = FieldValue(fieldName);
    if (v.isNull())
        return 0;
    const FieldKind kind = Field(fieldName).kind;
    // A float is cut toward zero by the cast: 2.9 gives 2, -2.9 gives -2.
    if (kind == FieldKind::Integer || kind == FieldKind::Boolean)
        return v.toInt();
    if (kind == FieldKind::Float)
        return qint32(v.toDouble());
    // Text and the remaining kinds are parsed as base-10 text after trimming: " 42 " gives 42,
    // "4x" throws.
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint32 value = text.toInt(&ok, 10);
    if (!ok)
        throw DatasetError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

double RecordTable::FieldAsFloat(const QString& fieldName) const {
    const QVariant v = FieldValue(fieldName);
    if (v.isNull())
        return 0.0;
    const FieldKind kind = Field(fieldName).kind;
    if (kind == FieldKind::Integer || kind == FieldKind::Float || kind == FieldKind::Boolean)
        return v.toDouble();
    // Text goes through the same trimmed parse: " 2.5 " gives 2.5, "abc" throws.
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw DatasetError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

bool RecordTable::FieldAsBoolean(const QString& fieldName) const {
    const QVariant v = FieldValue(fieldName);
    if (v.isNull())
        return false;
    if (Field(fieldName).IsText()) {
        // Only "true" and "1" in any case and with blanks around count as true; "yes" gives false.
        const QString text = v.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("1");
    }
    return v.toBool();
}

void RecordTable::SetFieldValue(const QString& fieldName, const QVariant& value) {
    const int index = CheckedIndex(fieldName);
    CheckEditing("set field");
    // CoerceValue converts to the column's kind and may throw, leaving the buffer and m_modified
    // unchanged.
    m_buffer[size_t(index)] = CoerceValue(m_fields[size_t(index)], value);
    m_modified = true;
    const int row = m_current;
    Notify([row](DatasetObserver* o) { o->RowChanged(row); });
    if (onFieldChange)
        onFieldChange(*this, m_fields[size_t(index)].name);
}

void RecordTable::SetFieldAsString(const QString& fieldName, const QString& value) {
    SetFieldValue(fieldName, QVariant(value));
}

void RecordTable::SetFieldAsInteger(const QString& fieldName, qint32 value) {
    SetFieldValue(fieldName, QVariant(value));
}

void RecordTable::SetFieldAsFloat(const QString& fieldName, double value) {
    SetFieldValue(fieldName, QVariant(value));
}

void RecordTable::SetFieldAsBoolean(const QString& fieldName, bool value) {
    SetFieldValue(fieldName, QVariant(value));
}

void RecordTable::ClearField(const QString& fieldName) {
    SetFieldValue(fieldName, QVariant());
}

int RecordTable::VisibleRowCount() const {
    // The pending insert row counts as a visible row before it is posted.
    return int(m_rows.size()) + (m_state == DatasetState::Insert ? 1 : 0);
}

QVariant RecordTable::RowValue(int row, int column) const {
    if (column < 0 || column >= FieldCount() || row < 0 || row >= VisibleRowCount())
        return {};
    // The current row being edited or inserted comes from the buffer; during an insert, reading
    // m_rows at that index would be past the end.
    if ((m_state == DatasetState::Edit || m_state == DatasetState::Insert) && row == m_current)
        return m_buffer[size_t(column)];
    return m_rows[size_t(row)][size_t(column)];
}

// ---- grids ---------------------------------------------------------------------------------

void RecordTable::DisableControls() {
    // Only the first of nested calls sends BeginReset; the matching EndReset waits for the last
    // EnableControls.
    if (m_disableCount == 0)
        Notify([](DatasetObserver* o) { o->BeginReset(); });
    ++m_disableCount;
}

void RecordTable::EnableControls() {
    // An EnableControls without a matching DisableControls is ignored.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        const int row = m_current;
        // The count is already 0 here, so Notify sends the reset end together with the current
        // row.
        Notify([row](DatasetObserver* o) {
            o->EndReset();
            o->CurrentRowChanged(row);
        });
    }
}

void RecordTable::AddObserver(DatasetObserver* observer) {
    // Null and already registered observers are ignored, so each is told once.
    if (observer &&
        std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void RecordTable::RemoveObserver(DatasetObserver* observer) {
    // Removing an observer that is not registered does nothing.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}

// ---- search --------------------------------------------------------------------------------

const FieldDef* RecordTable::FindPostedMatch(const QString& fieldName, const QString& value,
                                                     const Row** match) const {
    // Only posted rows are searched, so the pending buffer of an edit or insert is never matched;
    // each cell is compared as ValueToText gives it, and the first equal row is returned.
    const int index = CheckedIndex(fieldName);
    CheckActive();
    const FieldDef& def = m_fields[size_t(index)];
    *match = nullptr;
    // Plain comparison of texts: values with apostrophes or any other character are exact.
    for (const Row& row : m_rows) {
        if (ValueToText(def.kind, row[size_t(index)]) == value) {
            *match = &row;
            break;
        }
    }
    return &def;
}

bool RecordTable::UnderFindRecord(const QString& fieldName, const QString& value,
                                          const QString& keyFieldName,
                                          const QString& keyValue) const {
    const Row* match = nullptr;
    FindPostedMatch(fieldName, value, &match);
    if (!match)
        return false;
    if (keyFieldName.isEmpty())
        return true;
    const int key = CheckedIndex(keyFieldName);
    // Only the first matching row is weighed: if its key text equals `keyValue` the result is
    // false, whatever later rows hold.
    return ValueToText(m_fields[size_t(key)].kind, (*match)[size_t(key)]) != keyValue;
}

bool RecordTable::UnderFindRecord2(const QString& fieldName, const QString& value,
                                           const QString& keyFieldName, qint32 keyValue) const {
    const Row* match = nullptr;
    FindPostedMatch(fieldName, value, &match);
    if (!match)
        return false;
    if (keyFieldName.isEmpty())
        return true;
    const int key = CheckedIndex(keyFieldName);
    bool ok = false;
    const qint32 rowKey =
        ValueToText(m_fields[size_t(key)].kind, (*match)[size_t(key)]).trimmed().toInt(&ok, 10);
    // A key that does not parse as an integer, such as an empty one, counts as different, so the
    // result is true.
    return !ok || rowKey != keyValue;
}
