// The NameList page's way out of a row the table refuses (room number plus name too long):
// Escape gives the row its stored values back, and a save, download or close that meets such a
// row says which row it is and offers to discard its edit or to go back to it.

#include "NameListPage.h"

#include "Abort.h"
#include "LanguageTexts.h"
#include "NameListFields.h"

using namespace NameListFields;

namespace {

constexpr int kMaxRoomAndNameLength = 18;

bool Editing(const TMySimpleADODataset& table) {
    return table.State() == DatasetState::Edit || table.State() == DatasetState::Insert;
}

}  // namespace

bool NameListPage::PendingRowFits() const {
    return Query_NameList.FieldAsString(kRoomNo).size() +
               Query_NameList.FieldAsString(kName).size() <=
           kMaxRoomAndNameLength;
}

QString NameListPage::PendingRowText() const {
    return QStringLiteral("%1 %2: \"%3\" \"%4\"")
        .arg(Lang("Field_Query_NameListAddress"), Query_NameList.FieldAsString(kAddress),
             Query_NameList.FieldAsString(kRoomNo), Query_NameList.FieldAsString(kName));
}

QString NameListPage::RowRefusedText() const {
    return Lang("APP_NameRoomNoLengthExceed") + QStringLiteral("\n\n") + PendingRowText() +
           QStringLiteral(
               "\n\nShorten the room number or the name, or press Escape to give "
               "the row its stored values back.");
}

void NameListPage::CancelPendingRow() {
    if (Editing(Query_NameList))
        Query_NameList.Cancel();
}

void NameListPage::ResolvePendingRow() {
    if (!Editing(Query_NameList))
        return;
    if (FInternalEdit || !Query_NameList.Modified() || PendingRowFits()) {
        Query_NameList.CheckBrowseMode();
        return;
    }
    // The row would be refused again: say which one, and let the user choose.
    const QString question =
        Lang("APP_NameRoomNoLengthExceed") + QStringLiteral("\n\n") + PendingRowText() +
        QStringLiteral("\n\nYes: discard the edit of this row and go on.\nNo: go back to the row.");
    if (ConfirmYesNo(question)) {
        Query_NameList.Cancel();
        return;
    }
    ShowPendingRow();
    SilentAbort();
}
