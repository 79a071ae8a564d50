/*
 * Keeps a card list offline in `m_list`, shows it in the grid through `CardGridModel`, and moves
 * it between card files, CSV files and the linked station. Each button runs as a command through
 * `RunCommand` or, when it talks to the station, `RunStationCommand`; `SilentAbort` and
 * `ShowErrorAndAbort` end the command part way. Grid edits reach the list through the model and
 * raise `m_accessFileChange` through `ListChanged`. Commands that read the list call `PostEdits`
 * first, and New and Open ask about unsaved changes before they replace it. The scan poll feeds
 * swiped card numbers into the same path as typed quick input.
 */
#include "cards/AccessFilePage.h"

#include "cards/CardGridModel.h"
#include "cards/CardsCommon.h"
#include "lang/LanguageTexts.h"
#include "ops/CardOps.h"
#include "ui/Abort.h"
#include "ui/OperationRuns.h"
#include "ui/PageContext.h"
#include "ui/StationCommand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

AccessFilePage::AccessFilePage(PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName("AccessPager_File");
    // The model asks the page for the current record's master cards and user code texts, and it
    // reports a refused row through `RowRefused`.
    CardGridModel::Hooks hooks;
    hooks.masters = [this] { return RecordMasterCards(m_context.Device()); };
    hooks.userCodeText = [this](const QString& code) {
        return UserCodeText(m_context.Device(), code);
    };
    hooks.refused = [this](const QString& key) { RowRefused(key); };
    m_model = new CardGridModel(m_list, std::move(hooks), this);
    // Every edit made in the grid counts as an unsaved change and updates the count.
    connect(m_model, &CardGridModel::RowsEdited, this, [this] { ListChanged(); });

    m_scanTimer = new CardReaderPoll(context, 100, this);
    m_scanTimer->setObjectName("ScanTimer");
    // The gate keeps the poll quiet while the sub-page is hidden or no station is linked.
    m_scanTimer->SetGate([this] { return ScanGate(); });
    // A swiped card number goes through the same checks as a number typed and entered by hand.
    m_scanTimer->SetHandler([this](const QString& cardNo) {
        m_quickCardNoEdit->setText(cardNo);
        QuickScanInput();
    });

    BuildLayout();
    // These steps write to labels and buttons, so they must run after `BuildLayout` has created
    // them.
    ResetAccessFile();
    UpdateLinkedButtons();
}

void AccessFilePage::ApplyLanguage() {
    m_currentFileNameCaption->setText(Lang("Label_PCurrFileName"));
    m_totalCardCountCaption->setText(Lang("Label_PTotalCardCount"));
    m_cardListGroup->setTitle(Lang("Label_GB_CardList"));
    m_quickScanInputCaption->setText(Lang("Label_PQuickScanInput"));
    m_cardNoCaption->setText(Lang("Label_PCardNo"));
    m_userCodeCaption->setText(Lang("Label_PUserCode"));
    m_scanFromDeviceCheck->setText(Lang("Label_Chk_ScanFromDevice"));
    const std::pair<QPushButton*, const char*> buttons[] = {
        {m_newAccessFileButton, "Btn_NewAccessFile"},
        {m_openAccessFileButton, "Btn_OpenAccessFile"},
        {m_saveAccessFileButton, "Btn_SaveAccessFile"},
        {m_saveAsAccessFileButton, "Btn_SaveAsAccessFile"},
        {m_importFromDeviceButton, "Btn_Importfromdevice"},
        {m_importFromFileButton, "Btn_ImportfromFile"},
        {m_importCardCsvButton, "Btn_ImportCardCsv"},
        {m_exportCardCsvButton, "Btn_ExportCardCsv"},
        {m_accessFileAddButton, "Btn_AccessFileAdd"},
        {m_accessFileDeleteButton, "Btn_AccessFileDelete"},
        {m_clearFileCardButton, "Btn_ClearFileCard"},
        {m_downloadFileButton, "Btn_DownloadFile"},
        {m_compareCardsButton, "Btn_CompareCards"},
        {m_syncCardsButton, "Btn_SyncCards"},
    };
    for (const auto& [button, key] : buttons)
        button->setText(Lang(key));
    // Sets the file label again, so that the unnamed text follows the new language.
    SetCurrentFile(m_currentAccessFile);
    RefreshUserCodes();
    // The Sync button's reason for being disabled is a language text, so it is set again too.
    UpdateLinkedButtons();
}

void AccessFilePage::RefreshUserCodes() {
    FillUserCodeChoices(*m_quickUserCodeCombo, m_context.Device());
    m_model->Relabel();
}

void AccessFilePage::LinkChanged(bool linked) {
    // Losing the link unticks scanning and stops the poll, so a new link does not resume polling
    // unasked.
    if (!linked) {
        m_scanFromDeviceCheck->setChecked(false);
        m_scanTimer->Stop();
    }
    UpdateLinkedButtons();
}

void AccessFilePage::UpdateLinkedButtons() {
    // These talk to the station: not without one.
    const bool linked = m_context.DeviceLinked();
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_importFromDeviceButton, m_downloadFileButton, m_scanFromDeviceCheck,
             m_compareCardsButton})
        EnableForStation(control, linked);
    // Synchronising with an empty list would take every card off the station.
    EnableForStation(m_syncCardsButton, linked,
                     m_list.Count() == 0 ? Lang("APP_CardListEmpty") : QString());
}

void AccessFilePage::Shown() {
    // The reset happens only when scanning is ticked and a station is linked.
    if (m_scanFromDeviceCheck->isChecked() && m_context.DeviceLinked())
        m_scanTimer->ResetCardScan();
}

void AccessFilePage::Closing() {
    m_scanTimer->Stop();
}

bool AccessFilePage::ScanGate() const {
    // Only while the sub-page is in front of the user.
    return isVisible() && m_context.DeviceLinked();
}

void AccessFilePage::SetCurrentFile(const QString& fileName) {
    // An empty name shows the unnamed text, and the tooltip is then empty as well.
    m_currentAccessFileLabel->setText(fileName.isEmpty() ? Lang("APP_UnNamed") : fileName);
    m_currentAccessFileLabel->setToolTip(fileName);
}

void AccessFilePage::UpdateCount() {
    m_cardCountLabel->setText(QString::number(m_list.Count()));
    // The count decides whether Sync is enabled: clearing the list to 0 cards disables it and
    // gives the empty-list reason.
    UpdateLinkedButtons();
}

void AccessFilePage::ListChanged() {
    UpdateCount();
    m_accessFileChange = true;
}

void AccessFilePage::RowRefused(const QString& key) {
    // The row stays as it was; the message says why.
    ++m_rowsRefused;
    ShowErrorBox(Lang(key.toUtf8().constData()));
}

void AccessFilePage::PostEdits() {
    // A refusal is reported only through the hook's message, so a rise in this counter is how the
    // page learns that posting refused a row.
    const int refusedBefore = m_rowsRefused;
    // An editor still open hands its text to the model as the current cell goes: the row
    // checks apply. The cell is current again afterwards (no editor opens on that).
    const QPersistentModelIndex current = m_accessGrid->currentIndex();
    m_accessGrid->setCurrentIndex(QModelIndex());
    // A refused row has said why; the command stops so that the row can be mended.
    const bool posted = m_rowsRefused == refusedBefore && m_model->PostPendingRow();
    // The persistent index follows its cell while rows move, and it becomes invalid if that row
    // was dropped.
    if (current.isValid())
        m_accessGrid->setCurrentIndex(current);
    if (!posted)
        SilentAbort();
}

void AccessFilePage::ResetAccessFile() {
    // Cards and master cards go together; the change flag is left alone, and each caller sets it.
    m_list.Clear();
    m_list.SetMasters({});
    m_model->Reload();
    m_currentAccessFile.clear();
    SetCurrentFile(QString());
    UpdateCount();
}

void AccessFilePage::WriteAccessFile(const QString& fileName) {
    // Owners go with the cards, and the master cards the file was opened with.
    DeviceRecord::SaveCardList(m_list.ToCardList(), m_list.Masters().add, fileName,
                               m_list.Masters().del);
}

void AccessFilePage::SaveAccessFile() {
    // Posting first puts an open editor's text into the file; a refused row ends the command
    // before any dialog appears.
    PostEdits();
    QString fileName = m_currentAccessFile;
    // With no current name (a new list), the user is asked for one; later saves write to that file
    // without asking.
    if (fileName.isEmpty()) {
        fileName = CurrentPrompter().SaveFileName(m_context.DialogOwner(), SaveAccessDialog());
        // Cancelled: nothing was saved, so the list still counts as changed.
        if (fileName.isEmpty())
            SilentAbort();
    }
    WriteAccessFile(fileName);
    m_currentAccessFile = fileName;
    SetCurrentFile(fileName);
    m_accessFileChange = false;
}

void AccessFilePage::QuerySaveAccessFile() {
    AskToSave(Lang("APP_QuerySaveAccessFile"));
}

void AccessFilePage::QuerySaveBeforeDiscarding() {
    AskToSave(Lang("APP_QuerySaveAccessFile") + u'\n' +
              LangNumber("APP_UnsavedCardsDiscarded", m_list.Count()));
}

void AccessFilePage::AskToSave(const QString& question) {
    // With nothing unsaved there is no question, and the caller goes on.
    if (!m_accessFileChange)
        return;
    // Cancel is the default: Enter neither writes the file nor discards the changes.
    switch (AskYesNoCancel(question)) {
        case YesNoCancel::Yes:
            SaveAccessFile();
            break;
        case YesNoCancel::No:
            // No lets the caller go on and discard the changes.
            break;
        case YesNoCancel::Cancel:
            SilentAbort();
    }
}

void AccessFilePage::onNewAccessFileClicked() {
    RunCommand([this] {
        QuerySaveBeforeDiscarding();
        ResetAccessFile();
        // The question may have been answered No, so the flag is cleared here; the empty list has
        // nothing to save.
        m_accessFileChange = false;
    });
}

void AccessFilePage::onOpenAccessFileClicked() {
    RunCommand([this] {
        QuerySaveBeforeDiscarding();
        const QString fileName =
            CurrentPrompter().OpenFileName(m_context.DialogOwner(), OpenAccessDialog());
        // A cancelled open dialog changes nothing, though the question before it may already have
        // saved the list.
        if (fileName.isEmpty())
            return;
        QString mCardAdd;
        QString mCardDel;
        // Read first: an invalid file leaves the list as it was.
        const CardList cards = DeviceRecord::LoadCardList(fileName, mCardAdd, mCardDel);
        ResetAccessFile();
        // `Load` can stop at the card limit; `result` tells whether it did.
        const CardFileList::AppendResult result = m_list.Load(cards);
        m_list.SetMasters({mCardAdd, mCardDel});
        m_model->Reload();
        UpdateCount();
        SetCurrentFile(fileName);
        m_accessFileChange = false;
        // If the file held more cards than the list takes, the abort comes before the name is
        // kept: the label shows the file, yet Save asks for a name instead of writing over it.
        if (result.LimitReached())
            ShowErrorAndAbort(Lang("APP_MaxCardError"));
        m_currentAccessFile = fileName;
    });
}

void AccessFilePage::onSaveAccessFileClicked() {
    RunCommand([this] { SaveAccessFile(); });
}

void AccessFilePage::onSaveAsAccessFileClicked() {
    RunCommand([this] {
        // Edits are posted before the dialog, so a refused row stops the command before a name is
        // asked for.
        PostEdits();
        const QString fileName =
            CurrentPrompter().SaveFileName(m_context.DialogOwner(), SaveAccessDialog());
        // Cancelling keeps the old name and leaves the change flag as it was.
        if (fileName.isEmpty())
            return;
        WriteAccessFile(fileName);
        m_currentAccessFile = fileName;
        SetCurrentFile(fileName);
        m_accessFileChange = false;
    });
}

void AccessFilePage::OfferImportedMasters(const MasterCards& imported) {
    const MasterCards& held = m_list.Masters();
    // Master cards are compared in their shown form, so two numbers that are shown the same count
    // as equal and no question is asked.
    if (!HasMasterCards(imported) ||
        (ShownMasterCard(imported.add) == ShownMasterCard(held.add) &&
         ShownMasterCard(imported.del) == ShownMasterCard(held.del)))
        return;
    QString question = Lang("APP_ConfirmReplaceMasterCards");
    // The question is filled in turn with the imported add card, the imported delete card, the
    // held add card and the held delete card.
    for (const QString& cardNo : {imported.add, imported.del, held.add, held.del})
        question = FormatLangText(question, ShownMasterCard(cardNo));
    if (!ConfirmDestructive(question))
        return;
    m_list.SetMasters(imported);
    m_accessFileChange = true;
}

void AccessFilePage::ReportAppend(const CardFileList::AppendResult& result) {
    m_model->Reload();
    UpdateCount();
    // Cards that arrived are not in any file yet.
    if (result.added > 0)
        m_accessFileChange = true;
    // The added count always comes first, even when it is 0; duplicates and cards over the limit
    // get lines only when there are any.
    QStringList lines{LangNumber("APP_ImportAccessSucc", result.added)};
    if (result.duplicates > 0)
        lines << LangNumber("APP_ImportCardsDuplicate", result.duplicates);
    if (result.overLimit > 0)
        lines << LangNumber("APP_ImportCardsOverLimit", result.overLimit);
    ShowInfoBox(lines.join(u'\n'));
}

void AccessFilePage::onImportFromDeviceClicked() {
    // `read` stays empty when the read does not complete, and `finish` then adds nothing.
    std::optional<DeviceCards> read;
    StationCommand append;
    append.prepare = [this] { RequireAccessControl(m_context); };
    append.operation = [&] { read = ReadDeviceCardList(m_context.Runner(), m_context.Progress()); };
    append.finish = [&] {
        if (!read)
            return;
        const CardFileList::AppendResult result = m_list.Append(read->cards);
        // Cards are appended before master cards are offered, and the report comes last, after the
        // list and model have both changed.
        OfferImportedMasters({read->mCardAdd, read->mCardDel});
        ReportAppend(result);
    };
    append.cancellable = true;
    // The run record is given the same `read` to log.
    append.record = CardListRun(OperationKind::CardsRead, read);
    RunStationCommand(m_context, append);
}

void AccessFilePage::onImportFromFileClicked() {
    RunCommand([this] {
        const QString fileName =
            CurrentPrompter().OpenFileName(m_context.DialogOwner(), OpenAccessDialog());
        if (fileName.isEmpty())
            return;
        QString mCardAdd;
        QString mCardDel;
        const CardList cards = DeviceRecord::LoadCardList(fileName, mCardAdd, mCardDel);
        const CardFileList::AppendResult result = m_list.Append(cards);
        // Offered only after the cards were appended; a file without master cards leaves the
        // list's own.
        OfferImportedMasters({mCardAdd, mCardDel});
        ReportAppend(result);
    });
}

void AccessFilePage::onImportCardCsvClicked() {
    RunCommand([this] {
        const QString fileName =
            CurrentPrompter().OpenFileName(m_context.DialogOwner(), OpenCsvDialog());
        if (fileName.isEmpty())
            return;
        std::vector<CsvProblem> problems;
        int unlisted = 0;
        // A CSV file has no master cards: the list keeps its own.
        const CardFileList::AppendResult result =
            AppendCardCsv(m_list, fileName, &problems, &unlisted);
        // A file with a wrong line adds nothing; the first wrong lines are named, the others
        // counted.
        if (!problems.empty())
            ShowErrorAndAbort(Lang("APP_InvalidFile") + u'\n' +
                              CsvProblemsText(problems, unlisted));
        ReportAppend(result);
    });
}

void AccessFilePage::onExportCardCsvClicked() {
    RunCommand([this] {
        const QString fileName =
            CurrentPrompter().SaveFileName(m_context.DialogOwner(), SaveCsvDialog());
        // A cancelled dialog returns before any edit is posted.
        if (fileName.isEmpty())
            return;
        PostEdits();
        // Exporting does not clear the change flag: a CSV file is not the card file.
        SaveCardCsv(fileName, m_list.ToCardList());
    });
}

void AccessFilePage::onAccessFileAddClicked() {
    RunCommand([this] {
        // `AddPendingRow` fails when the list is full.
        if (!m_model->AddPendingRow())
            ShowErrorAndAbort(Lang("APP_MaxCardError"));
        // The editor opens on the card number cell of the new row, which is focused and scrolled
        // into view first.
        const QModelIndex cell = m_model->index(m_model->PendingRow(), CardGridModel::kColCardNo);
        m_accessGrid->setFocus();
        m_accessGrid->setCurrentIndex(cell);
        m_accessGrid->scrollTo(cell);
        m_accessGrid->edit(cell);
    });
}

void AccessFilePage::onAccessFileDeleteClicked() {
    RunCommand([this] {
        if (m_model->HasPendingRow()) {
            // An unfinished row is dropped without asking for confirmation.
            m_model->CancelPendingRow();
            return;
        }
        const int row = m_accessGrid->currentIndex().row();
        // With no current cell `row` is -1, and nothing is deleted.
        if (row < 0 || row >= m_list.Count())
            return;
        const QString cardNo = m_list.Rows().at(size_t(row)).CardNo();
        if (ConfirmDestructive(FormatLangText(Lang("APP_ConfirmDeleteListCard"), cardNo)))
            m_model->RemoveRow(row);
    });
}

void AccessFilePage::onClearFileCardClicked() {
    RunCommand([this] {
        // The unfinished row is dropped even when the clear is then declined.
        m_model->CancelPendingRow();
        if (m_list.Count() == 0 ||
            !ConfirmDestructive(LangNumber("APP_ConfirmClearListCards", m_list.Count())))
            return;
        m_list.Clear();
        m_model->Reload();
        // Marks the list as changed and sets the count to 0, which also disables Sync.
        ListChanged();
    });
}

void AccessFilePage::onDownloadFileClicked() {
    // `stopped` keeps a batch failure for the run record, and `written` is the list that was sent.
    std::exception_ptr stopped;
    CardList written;
    StationCommand download;
    download.prepare = [this] {
        // An edit in progress is posted first: a row its checks refuse stops the download
        // before anything is sent.
        PostEdits();
        // An empty list sends nothing and erases nothing.
        if (m_list.Count() == 0)
            return;
        // The number of cards the station holds goes into the confirmation next to the list's
        // count.
        const int held = RequireAccessControl(m_context);
        if (!ConfirmDestructive(LangNumbers("APP_ConfirmDownloadCards", {m_list.Count(), held})))
            SilentAbort();
    };
    download.operation = [&] {
        try {
            // Taken inside the operation, so the record describes what was actually sent even when
            // the batch fails.
            written = m_list.ToCardList();
            DownloadCardsToDevice(m_context.Runner(), written, m_context.Progress());
        } catch (const CardBatchFailure& failure) {
            // Kept before the abort, so the record can log the failure after the message has been
            // shown.
            stopped = std::current_exception();
            ShowErrorAndAbort(failure.WrittenText());
        }
    };
    download.successKey = "APP_DownloadSucc";
    download.record = CardChangeRun(
        OperationKind::CardsRestore,
        [&] { return QStringLiteral("%1 cards written from the card list").arg(written.size()); },
        &stopped, &written);
    download.cancellable = true;
    RunStationCommand(m_context, download);
}

void AccessFilePage::QuickScanInput() {
    RunCommand([this] {
        // Surrounding spaces are dropped, and blank input is ignored.
        const QString text = m_quickCardNoEdit->text().trimmed();
        if (text.isEmpty())
            return;
        m_model->CancelPendingRow();
        // `QuickAdd` returns an empty key when the card was added, or the language key of its
        // refusal; it checks against the record's master cards.
        const QString key = m_list.QuickAdd(text, ChosenUserCode(*m_quickUserCodeCombo),
                                            RecordMasterCards(m_context.Device()));
        // Focus goes back to the box even when the card is refused, so that the number can be
        // corrected.
        m_quickCardNoEdit->setFocus();
        // This refusal ends the command with its message; the others show their message and
        // return, and in both cases the text stays in the box.
        if (key == QLatin1String("APP_UserManageCardSameError"))
            ShowErrorAndAbort(Lang("APP_UserManageCardSameError"));
        if (!key.isEmpty()) {
            ShowErrorBox(Lang(key.toUtf8().constData()));
            return;
        }
        m_model->Reload();
        ListChanged();
        // The box is cleared only after a successful add, ready for the next card.
        m_quickCardNoEdit->clear();
        m_accessGrid->scrollToBottom();
    });
}

void AccessFilePage::onScanFromDeviceClicked() {
    // Unticking only stops polling; nothing is sent to the station.
    if (!m_scanFromDeviceCheck->isChecked()) {
        m_scanTimer->Stop();
        return;
    }
    // The station forgets its last swipe first; polling starts only once it has.
    bool reset = false;
    // The `StationCommand` is given only an operation; `reset` records whether the station forgot
    // its last swipe.
    RunStationCommand(m_context, {.operation = [&] { reset = m_scanTimer->ResetCardScan(); }});
    if (reset)
        m_scanTimer->Start();
    else
        m_scanFromDeviceCheck->setChecked(false);
}
