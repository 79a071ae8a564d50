// The name list editor's way out of a row the table refuses (room number plus name too long):
// Escape gives the row its stored values back, and a save, download or close that meets such a
// row says which row it is and offers to discard its edit or to go back to it.

#include "workspace/NameListEditor.h"

#include "lang/LanguageTexts.h"
#include "ui/Abort.h"
#include "workspace/NameListFields.h"

using namespace NameListFields;

namespace {

bool Editing(const RecordTable& table) {
    return table.State() == DatasetState::Edit || table.State() == DatasetState::Insert;
}

}  // namespace

bool NameListEditor::PendingRowFits() const {
    return m_nameListTable.FieldAsString(kRoomNo).size() +
               m_nameListTable.FieldAsString(kName).size() <=
           kRoomAndNameMaxLength;
}

QString NameListEditor::PendingRowText() const {
    return QStringLiteral("%1 %2: \"%3\" \"%4\"")
        .arg(Lang("Field_Query_NameListAddress"), m_nameListTable.FieldAsString(kAddress),
             m_nameListTable.FieldAsString(kRoomNo), m_nameListTable.FieldAsString(kName));
}

QString NameListEditor::RowRefusedText() const {
    return Lang("APP_NameRoomNoLengthExceed") + QStringLiteral("\n\n") + PendingRowText() +
           QStringLiteral("\n\n") + Lang("APP_NameRoomShorten");
}

void NameListEditor::CancelPendingRow() {
    if (Editing(m_nameListTable))
        m_nameListTable.Cancel();
}

void NameListEditor::ResolvePendingRow() {
    if (!Editing(m_nameListTable))
        return;
    if (m_internalEdit || !m_nameListTable.Modified() || PendingRowFits()) {
        m_nameListTable.CheckBrowseMode();
        return;
    }
    // The row would be refused again: say which one, and let the user choose.
    const QString question = Lang("APP_NameRoomNoLengthExceed") + QStringLiteral("\n\n") +
                             PendingRowText() + QStringLiteral("\n\n") +
                             Lang("APP_NameRoomDiscardOrBack");
    // Yes throws the edit away: No, going back to the row, is the default.
    if (ConfirmDestructive(question)) {
        m_nameListTable.Cancel();
        return;
    }
    ShowPendingRow();
    SilentAbort();
}
