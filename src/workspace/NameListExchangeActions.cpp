// The name list buttons that work without the door station: export to and import from a text
// file (or a spreadsheet's CSV file), sorting by room number or name.

#include "NameListEditor.h"

#include "Abort.h"
#include "BusyGuard.h"
#include "LanguageTexts.h"
#include "NameListExchange.h"
#include "PageContext.h"
#include "Prompter.h"
#include "RecordChecks.h"

#include <QPushButton>
#include <QStringList>

namespace {

const QString kTextSuffix = QStringLiteral("TXT");

FileDialogRequest ExportDialog() {
    return {QStringLiteral("Export Name List"), QStringLiteral("TXT File|*.TXT"), kTextSuffix,
            false};
}

FileDialogRequest ImportDialog() {
    return {QStringLiteral("Import Name List"),
            QStringLiteral("Text File|*.TXT|CSV File|*.CSV|All File(*.*)|*.*"), kTextSuffix, true};
}

// "03, 07, 12": the user codes of rows (0-based table rows).
QString UserCodes(const NameListRows& rows, const std::vector<int>& indexes) {
    QStringList codes;
    for (int i : indexes) {
        codes << (i >= 0 && i < int(rows.size()) ? rows[std::size_t(i)].address
                                                 : QString::number(i + 1));
    }
    return codes.join(QStringLiteral(", "));
}

// What an import did to the file's text beyond taking it over, one sentence each; empty when
// every line was taken as it was.
QString ImportNotes(const NameListRows& rows, const NameListImportResult& result) {
    QStringList notes;
    if (!result.cutRows.empty()) {
        notes << QStringLiteral(
                     "Cut to fit (room number up to %1, name up to %2 characters), "
                     "user codes: %3.")
                     .arg(kRoomNoMaxLength)
                     .arg(kNameMaxLength)
                     .arg(UserCodes(rows, result.cutRows));
    }
    if (!result.replacedRows.empty()) {
        notes << QStringLiteral(
                     "Characters the file could not give were replaced by \uFFFD, "
                     "user codes: %1.")
                     .arg(UserCodes(rows, result.replacedRows));
    }
    if (result.linesIgnored > 0) {
        notes << QStringLiteral("%1 line(s) after the %2nd were ignored.")
                     .arg(result.linesIgnored)
                     .arg(kNameListFileLines);
    }
    // Characters the door station cannot hold, and brackets in room numbers.
    if (const QString mended = TextMendMessage(result.mends); !mended.isEmpty())
        notes << mended;
    return notes.join(QLatin1Char('\n'));
}

// The rows of `changed` that held a room number or a name before.
int RowsReplaced(const NameListRows& before, const std::vector<int>& changed) {
    int replaced = 0;
    for (int i : changed) {
        if (i < 0 || i >= int(before.size()))
            continue;
        const NameListRow& row = before[std::size_t(i)];
        replaced += !row.roomNo.trimmed().isEmpty() || !row.name.trimmed().isEmpty();
    }
    return replaced;
}

}  // namespace

void NameListEditor::ConnectExchangeButtons() {
    connect(m_exportNameListButton, &QPushButton::clicked, this,
            [this] { onExportNameListClicked(); });
    connect(m_importNameListButton, &QPushButton::clicked, this,
            [this] { onImportNameListClicked(); });
    connect(m_sortByRoomNoButton, &QPushButton::clicked, this, [this] { onSortByRoomNoClicked(); });
    connect(m_sortByNameButton, &QPushButton::clicked, this, [this] { onSortByNameClicked(); });
}

void NameListEditor::onExportNameListClicked() {
    RunCommand([this] {
        const QString chosen =
            CurrentPrompter().SaveFileName(m_context.DialogOwner(), ExportDialog());
        if (chosen.isEmpty()) {
            return;
        }
        // A row still being edited is posted first (its own checks may stop the export).
        m_nameListTable.CheckBrowseMode();
        {
            const InternalEditScope internal(*this);
            const WaitCursor wait;
            ExportNameList(WithDefaultSuffix(chosen, kTextSuffix),
                           ReadNameListRows(m_nameListTable));
        }
        m_nameListTable.First();
    });
}

void NameListEditor::onImportNameListClicked() {
    RunCommand([this] {
        const QString fileName =
            CurrentPrompter().OpenFileName(m_context.DialogOwner(), ImportDialog());
        if (fileName.isEmpty()) {
            return;
        }
        m_nameListTable.CheckBrowseMode();
        const NameListRows before = ReadNameListRows(m_nameListTable);
        NameListRows rows = before;
        // A file that cannot be read throws here, before any row is touched.
        const NameListImportResult result = ImportNameList(fileName, rows);
        // Rows that hold a room number or a name and would be changed: asked first, No keeps
        // them all.
        const int replaced = RowsReplaced(before, result.changedRows);
        if (replaced > 0 && !ConfirmDestructive(LangNumber("APP_ConfirmImportNameList", replaced)))
            return;
        {
            const InternalEditScope internal(*this);
            // Each posted row marks the workspace changed (afterPost).
            WriteNameListRows(m_nameListTable, rows, result.changedRows);
        }
        m_nameListTable.First();
        const QString notes = ImportNotes(rows, result);
        if (!notes.isEmpty()) {
            ShowInfoBox(QStringLiteral("Import Name List\n%1").arg(notes));
        }
    });
}

void NameListEditor::SortRows(NameListSortKey key) {
    RunCommand([this, key] {
        m_nameListTable.CheckBrowseMode();
        NameListRows rows = ReadNameListRows(m_nameListTable);
        const std::vector<int> changed = SortNameList(rows, key);
        {
            const InternalEditScope internal(*this);
            WriteNameListRows(m_nameListTable, rows, changed);
        }
        m_nameListTable.First();
    });
}

void NameListEditor::onSortByRoomNoClicked() {
    SortRows(NameListSortKey::RoomNo);
}

void NameListEditor::onSortByNameClicked() {
    SortRows(NameListSortKey::Name);
}
