#pragma once
// The name list of the NameList page as the user edits it: the table of the 32 flats (user
// code, room number, name, DIP switch picture, call button) and its grid, the rule for a row
// being edited, and the list buttons that work without the door station (export, import, the
// two sorts). The panel set-up beside it tells it which buttons exist (SetButtonItems), which
// buttons Auto Position gave (AssignButtons) and when they were cleared (ClearButtons); the
// grid asks it for the panels and the control buttons through ButtonChoices.
//
// Not a widget: the grid and the buttons are children of the page, which places them.

#include "device/RecordTable.h"
#include "ops/NameListExchange.h"
#include "workspace/NameListGrid.h"

#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <vector>

class ButtonChoices;
class DeviceRecord;
class PageContext;
class QBoxLayout;
class QPushButton;
class RecordTableModel;
struct AutoAssignment;
struct PanelConfig;

class NameListEditor : public QObject {
    Q_OBJECT
public:
    // Makes the grid, a child of `page`.
    NameListEditor(PageContext& context, QWidget* page);
    ~NameListEditor() override;

    // Where the grid asks for the panels and the control buttons; set by the page, before any
    // row is edited.
    void SetButtonChoices(const ButtonChoices& choices) { m_choices = &choices; }

    NameListGrid* Grid() const { return m_nameListGrid; }
    // Makes the export, import and sort buttons (children of the page) in a row.
    QBoxLayout* BuildButtonBar();
    void ApplyLanguage();

    // 32 rows, user codes 1 to 32, no names and no buttons.
    void InitNameListTable();
    // Record -> rows: the stored names, and the stored buttons as far as the panels shown
    // have them.
    void ShowRows(const DeviceRecord& device, const PanelConfig& shown);
    // Rows -> record. A row still being edited is settled first (which may stop the caller).
    void StoreRows(DeviceRecord& device);
    // Stops the running operation with a message when the assignment cannot be sent.
    void CheckButtonPositions();

    // The picture list of the buttons the panels have (the "Button Position" column).
    void SetButtonItems(const ButtonItemList& items);
    // Button Auto Position: every row gets its button of the assignment; the row of the first
    // user code becomes current.
    void AssignButtons(const AutoAssignment& assignment);
    // Clear Call Button, after a question saying how many user codes lose their button (No is
    // its default; none is asked when no row has one): no row has a button; names stay.
    void ClearButtons();
    // The rows that have a call button.
    int RowsWithButton() const;

    // Handlers.
    void onNameListBeforePost();
    void onNameListAfterPost();
    void onNameListBtnIndexChanged();
    // Name list exchange (NameListExchangeActions.cpp).
    void onExportNameListClicked();
    void onImportNameListClicked();
    void onSortByRoomNoClicked();
    void onSortByNameClicked();

    // A row still being edited: posted when the table takes it; a row it would refuse (too
    // long) is named in a question: discard its edit and go on, or go back to it (the command
    // is then abandoned). Every store, check and download calls it first.
    void ResolvePendingRow();
    // Escape: the row being edited gets its stored values back.
    void CancelPendingRow();

    // Edit > Undo of the sorts and imports: each one remembers the room numbers and names it
    // replaced; Undo puts the last ones back on their user codes. Forgotten when the user edits
    // a row or the record is shown anew (New, Open, an upload).
    bool CanUndo() const { return !m_undoSteps.empty(); }
    void Undo();

    // Set while the program itself writes rows: no length check before a post. Import and sort
    // of the name list use it too.
    bool InternalEdit() const { return m_internalEdit; }
    void SetInternalEdit(bool on) { m_internalEdit = on; }

    RecordTableModel* NameListModel() const { return m_model.get(); }

    RecordTable m_nameListTable{QStringLiteral("Query_NameList")};

signals:
    // What CanUndo answers may have changed.
    void UndoChanged();

private:
    // Scope in which m_internalEdit is set; the previous value comes back afterwards.
    class InternalEditScope {
    public:
        explicit InternalEditScope(NameListEditor& editor)
            : m_editor(editor), m_previous(editor.m_internalEdit) {
            m_editor.m_internalEdit = true;
        }
        ~InternalEditScope() { m_editor.m_internalEdit = m_previous; }
        InternalEditScope(const InternalEditScope&) = delete;
        InternalEditScope& operator=(const InternalEditScope&) = delete;

    private:
        NameListEditor& m_editor;
        bool m_previous;
    };

    void DeclareTable();
    void BuildGrid();
    // Column widths: the standard ones, wider where a caption of the language in force needs.
    void FitGridColumns();
    void ConnectExchangeButtons();
    void SetRowButton(int btnIndex, int btnPos);
    bool LocateUserCode(int userCode);
    void SyncGridToTable(int row);
    void EditRefused(std::exception_ptr error);
    bool PendingRowFits() const;
    QString PendingRowText() const;
    QString RowRefusedText() const;
    // Brings the table's current row into view in the grid, with the focus.
    void ShowPendingRow();
    void SortRows(NameListSortKey key);
    // Writes the room numbers and names of `rows` where the table's differ, as the program's
    // own edit; the table ends on its first row.
    void WriteRoomsAndNames(const NameListRows& rows);
    void RememberForUndo(NameListRows before);
    void ForgetUndo();

    PageContext& m_context;
    QWidget* m_page;
    const ButtonChoices* m_choices = nullptr;
    NameListGrid* m_nameListGrid = nullptr;
    std::unique_ptr<RecordTableModel> m_model;
    ButtonItemList m_items;
    QPushButton* m_exportNameListButton = nullptr;
    QPushButton* m_importNameListButton = nullptr;
    QPushButton* m_sortByRoomNoButton = nullptr;
    QPushButton* m_sortByNameButton = nullptr;
    bool m_internalEdit = false;
    // The rows before each sort or import still to be taken back, the last one at the end.
    std::vector<NameListRows> m_undoSteps;
};
