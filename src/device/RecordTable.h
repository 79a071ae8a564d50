#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>

// The in-memory record table behind every grid and report: declared columns, rows, one current
// row, and the browse / edit / insert states.

enum class FieldKind { WideText, NarrowText, Integer, Float, Time, Boolean, Bytes };

struct FieldDef {
    static constexpr int kDefaultTextSize = 20;

    QString name;
    FieldKind kind = FieldKind::WideText;
    int size = 0;          // maximum length of a text column; 0 = the default of 20
    QString displayLabel;  // empty = the name
    bool required = false;
    bool readOnly = false;  // for the grids; the program may still write it

    bool IsText() const { return kind == FieldKind::WideText || kind == FieldKind::NarrowText; }
    int MaxLength() const { return IsText() ? (size > 0 ? size : kDefaultTextSize) : 0; }
    QString Label() const { return displayLabel.isEmpty() ? name : displayLabel; }
};

// Convenience constructors for declarations.
FieldDef TextField(const QString& name, int size, bool required = false);
FieldDef NarrowTextField(const QString& name, int size);
FieldDef IntegerField(const QString& name);
FieldDef FloatField(const QString& name);
FieldDef TimeField(const QString& name);
FieldDef BooleanField(const QString& name);
FieldDef BytesField(const QString& name);

enum class DatasetState { Inactive, Browse, Edit, Insert };

// Misuse of a table or a value it cannot take (unknown column, wrong state, empty required
// column, text that is not a number for a number column).
class DatasetError : public std::runtime_error {
public:
    explicit DatasetError(const QString& message);
    QString Message() const { return QString::fromStdString(what()); }
};

// What the grid adapters hear. Calls never throw. While updates are suspended only
// BeginReset (at the first suspension) and EndReset (at the last resumption) are sent.
class DatasetObserver {
public:
    virtual ~DatasetObserver() = default;
    virtual void BeginReset() = 0;
    virtual void EndReset() = 0;
    virtual void BeginInsertRow(int row) = 0;
    virtual void EndInsertRow() = 0;
    virtual void BeginRemoveRow(int row) = 0;
    virtual void EndRemoveRow() = 0;
    virtual void RowChanged(int row) = 0;
    virtual void CurrentRowChanged(int row) = 0;
    virtual void LabelsChanged() = 0;
    virtual void DatasetDestroyed() = 0;
};

class RecordTable {
public:
    using Handler = std::function<void(RecordTable&)>;
    using FieldHandler = std::function<void(RecordTable&, const QString& fieldName)>;

    explicit RecordTable(QString name = {});
    ~RecordTable();
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;

    const QString& Name() const { return m_name; }

    // Column declarations (only while closed; labels and read-only flags any time).
    void AddField(const FieldDef& def);
    void SetFields(const std::vector<FieldDef>& defs);
    const std::vector<FieldDef>& Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    int FieldIndex(const QString& name) const;  // -1 when unknown
    const FieldDef& Field(const QString& name) const;
    void SetDisplayLabel(const QString& fieldName, const QString& label);
    void SetFieldReadOnly(const QString& fieldName, bool readOnly);

    // Opening and closing. CreateDataSet fails on an open table.
    void CreateDataSet();
    void Close();
    bool Active() const { return m_state != DatasetState::Inactive; }
    DatasetState State() const { return m_state; }

    // Row changes. Insert and Append both add the new row at the end.
    void Insert();
    void Append() { Insert(); }
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts pending changes when something was changed, otherwise cancels them.
    void CheckBrowseMode();
    bool Modified() const { return m_modified; }

    // Navigation (each first ends a pending edit through CheckBrowseMode).
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecordCount() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty() && m_state != DatasetState::Insert; }
    // 1-based position of the current row; 0 when there is none; RecordCount() + 1 while a new
    // row is being inserted. Setting a position outside 1..RecordCount() does not move.
    int RecNo() const;
    void SetRecNo(int recNo);

    // Moves to the first row whose column equals `value` (converted to the column's kind;
    // texts compare exactly). Returns whether one was found; otherwise the row stays.
    bool Locate(const QString& fieldName, const QVariant& value);

    // Column access on the current row (the pending values while editing or inserting).
    QVariant FieldValue(const QString& fieldName) const;
    bool FieldIsNull(const QString& fieldName) const;
    QString FieldAsString(const QString& fieldName) const;
    qint32 FieldAsInteger(const QString& fieldName) const;
    double FieldAsFloat(const QString& fieldName) const;
    bool FieldAsBoolean(const QString& fieldName) const;
    // Writing needs the edit or insert state. Text longer than the column is cut to its length;
    // an empty text gives an empty (null) value for non-text columns.
    void SetFieldValue(const QString& fieldName, const QVariant& value);
    void SetFieldAsString(const QString& fieldName, const QString& value);
    void SetFieldAsInteger(const QString& fieldName, qint32 value);
    void SetFieldAsFloat(const QString& fieldName, double value);
    void SetFieldAsBoolean(const QString& fieldName, bool value);
    void ClearField(const QString& fieldName);

    // Values of any row (0-based) for the grids: the pending values for the row being edited
    // or inserted. The row past the last posted one is the row being inserted.
    int VisibleRowCount() const;
    QVariant RowValue(int row, int column) const;
    int CurrentRow() const { return m_current; }

    // Suspend and resume the grids (nestable).
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Search among the posted rows for the first row whose column, as text, equals `value`.
    // No match: false. A match and no key column: true. A match and a key column: true when
    // that row's key differs from `keyValue`. The current row and state are not touched.
    bool UnderFindRecord(const QString& fieldName, const QString& value,
                         const QString& keyFieldName, const QString& keyValue) const;
    bool UnderFindRecord2(const QString& fieldName, const QString& value,
                          const QString& keyFieldName, qint32 keyValue) const;

    void AddObserver(DatasetObserver* observer);
    void RemoveObserver(DatasetObserver* observer);

    // Notifications. A handler refuses by throwing; beforePost's refusal leaves the row in its
    // editing or inserting state, beforeInsert's leaves the table as it was.
    Handler beforeInsert;
    Handler onNewRecord;
    Handler afterEdit;
    Handler beforePost;
    Handler afterPost;
    Handler afterDelete;
    Handler afterOpen;
    FieldHandler onFieldChange;

    // Value conversions of the table (also used by the grid adapter).
    static QString ValueToText(FieldKind kind, const QVariant& value);
    static QVariant CoerceValue(const FieldDef& def, const QVariant& value);

private:
    using Row = std::vector<QVariant>;

    void CheckActive() const;
    void CheckEditing(const char* operation) const;
    int CheckedIndex(const QString& fieldName) const;
    const Row* CurrentValues() const;
    void MoveTo(int row, bool bof, bool eof);
    void EmptyRows(DatasetState state);
    const FieldDef* FindPostedMatch(const QString& fieldName, const QString& value,
                                    const Row** match) const;
    template <class F>
    void Notify(F&& f);
    static void Fire(const Handler& handler, RecordTable& self);

    QString m_name;
    std::vector<FieldDef> m_fields;
    std::vector<Row> m_rows;
    Row m_buffer;
    DatasetState m_state = DatasetState::Inactive;
    int m_current = -1;
    int m_beforeInsert = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    int m_disableCount = 0;
    std::vector<DatasetObserver*> m_observers;
};

// Suspends the grids of a table for its lifetime (also when an exception leaves the scope).
class DatasetControlsDisabler {
public:
    explicit DatasetControlsDisabler(RecordTable& dataset) : m_dataset(dataset) {
        m_dataset.DisableControls();
    }
    ~DatasetControlsDisabler() { m_dataset.EnableControls(); }
    DatasetControlsDisabler(const DatasetControlsDisabler&) = delete;
    DatasetControlsDisabler& operator=(const DatasetControlsDisabler&) = delete;

private:
    RecordTable& m_dataset;
};
