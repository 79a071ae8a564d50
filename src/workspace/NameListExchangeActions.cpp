// The name list buttons that work without the door station: export to and import from a text
// file (or a spreadsheet's CSV file), sorting by room number or name.

#include "workspace/NameListEditor.h"

#include "lang/LanguageTexts.h"
#include "ops/NameListExchange.h"
#include "ops/RecordChecks.h"
#include "ui/Abort.h"
#include "ui/BusyGuard.h"
#include "ui/FileTypes.h"
#include "ui/PageContext.h"
#include "ui/Prompter.h"

#include <QPushButton>
#include <QStringList>

namespace {

const QString kTextSuffix = QStringLiteral("TXT");
// Sorts and imports Edit > Undo can take back, one after the other.
constexpr std::size_t kUndoSteps = 20;

constexpr FileType kTextFileType{"Filter_TextFile", "*.TXT"};

FileDialogRequest ExportDialog() {
    return {Lang("Btn_ExportNameList"), FileTypes({kTextFileType}), kTextSuffix, false};
}

FileDialogRequest ImportDialog() {
    return {Lang("Btn_ImportNameList"),
            FileTypes({kTextFileType, {"Filter_CsvFile", "*.CSV"}, kAllFilesType}), kTextSuffix,
            true};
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
        if (!result.changedRows.empty()) {
            RememberForUndo(before);
            // Each posted row marks the workspace changed (afterPost).
            WriteRoomsAndNames(rows);
        }
        m_nameListTable.First();
        const QString notes = ImportNotes(rows, result);
        if (!notes.isEmpty()) {
            ShowInfoBox(QStringLiteral("%1\n%2").arg(Lang("Btn_ImportNameList"), notes));
        }
    });
}

void NameListEditor::SortRows(NameListSortKey key) {
    RunCommand([this, key] {
        m_nameListTable.CheckBrowseMode();
        const NameListRows before = ReadNameListRows(m_nameListTable);
        NameListRows rows = before;
        const std::vector<int> changed = SortNameList(rows, key);
        if (changed.empty()) {
            return;  // in that order already: nothing moves
        }
        // The names move to other user codes, that is to other call buttons and DIP settings.
        if (!CurrentPrompter().ConfirmDestructive(
                LangNumber("APP_ConfirmSortNameList", qint64(changed.size())))) {
            return;
        }
        RememberForUndo(before);
        WriteRoomsAndNames(rows);
    });
}

void NameListEditor::onSortByRoomNoClicked() {
    SortRows(NameListSortKey::RoomNo);
}

void NameListEditor::onSortByNameClicked() {
    SortRows(NameListSortKey::Name);
}

// ---- undo ----------------------------------------------------------------------------------

void NameListEditor::WriteRoomsAndNames(const NameListRows& rows) {
    const NameListRows now = ReadNameListRows(m_nameListTable);
    std::vector<int> changed;
    for (std::size_t i = 0; i < rows.size() && i < now.size(); ++i) {
        if (rows[i].roomNo != now[i].roomNo || rows[i].name != now[i].name) {
            changed.push_back(int(i));
        }
    }
    {
        const InternalEditScope internal(*this);
        WriteNameListRows(m_nameListTable, rows, changed);
    }
    m_nameListTable.First();
}

void NameListEditor::RememberForUndo(NameListRows before) {
    m_undoSteps.push_back(std::move(before));
    if (m_undoSteps.size() > kUndoSteps) {
        m_undoSteps.erase(m_undoSteps.begin());
    }
    emit UndoChanged();
}

void NameListEditor::ForgetUndo() {
    if (m_undoSteps.empty()) {
        return;
    }
    m_undoSteps.clear();
    emit UndoChanged();
}

void NameListEditor::Undo() {
    if (m_undoSteps.empty()) {
        return;
    }
    // A row being edited is settled first (the user may go back to it instead).
    ResolvePendingRow();
    const NameListRows before = std::move(m_undoSteps.back());
    m_undoSteps.pop_back();
    WriteRoomsAndNames(before);
    // What was taken back differs from the file as much as what it replaced.
    m_context.SetDataChanged();
    emit UndoChanged();
}
