#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <exception>
#include <functional>

#include "device/RecordTable.h"

// How a grid shows a column. Pictures are drawn by the window's own delegates, which ask
// PresentationRole and take the value from RawValueRole.
enum class ColumnPresentation { Text, CheckBox, Picture };

// Qt table model over a RecordTable for QTableView grids. Edits go through the table
// (move to the row, Edit, set the column, Post), so its notifications and refusals apply; the
// table's changes keep the view in step. Column headers are the display labels.
class RecordTableModel : public QAbstractTableModel, private DatasetObserver {
    Q_OBJECT
public:
    enum Roles {
        FieldNameRole = Qt::UserRole + 1,  // QString
        FieldKindRole,                     // int(FieldKind)
        PresentationRole,                  // int(ColumnPresentation)
        RawValueRole,                      // the stored value (null when empty)
        MaxLengthRole,                     // maximum text length, 0 for other kinds
    };

    explicit RecordTableModel(RecordTable& dataset, QObject* parent = nullptr);
    ~RecordTableModel() override;

    RecordTable* Dataset() const { return m_dataset; }

    // The columns shown, in order, by field name; by default every field in declared order.
    void SetVisibleFields(const QStringList& fieldNames);
    QStringList VisibleFields() const;
    int ColumnOfField(const QString& fieldName) const;  // -1 when not shown
    QString FieldOfColumn(int column) const;
    FieldKind ColumnKind(int column) const;

    // Text for text, integer, floating point and time columns, a check box for Boolean ones,
    // a picture (drawn by the window) for byte blocks; any column can be changed.
    void SetColumnPresentation(const QString& fieldName, ColumnPresentation presentation);
    ColumnPresentation Presentation(int column) const;

    // Edits refused by the table (a notification that throws, a value it cannot take) reach
    // this handler, which may show them; the edit then fails. Without a handler they are
    // swallowed.
    void SetEditErrorHandler(std::function<void(std::exception_ptr)> handler);

    // Makes a row the table's current row (what the view's current row does); false when the
    // table refused to leave a pending row.
    bool MoveToRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // The table's current row moved (-1: none); views follow it.
    void currentRowChanged(int row);

private:
    void BeginReset() override;
    void EndReset() override;
    void BeginInsertRow(int row) override;
    void EndInsertRow() override;
    void BeginRemoveRow(int row) override;
    void EndRemoveRow() override;
    void RowChanged(int row) override;
    void CurrentRowChanged(int row) override;
    void LabelsChanged() override;
    void DatasetDestroyed() override;

    int FieldIndexOfColumn(int column) const;
    const FieldDef* FieldOfColumnDef(int column) const;
    bool ReportFailure(std::exception_ptr error);

    RecordTable* m_dataset;
    QStringList m_visible;  // empty = every field
    QHash<QString, ColumnPresentation> m_presentation;
    std::function<void(std::exception_ptr)> m_errorHandler;
    bool m_resetting = false;
};
