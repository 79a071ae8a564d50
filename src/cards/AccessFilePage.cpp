#include "AccessFilePage.h"

#include "Abort.h"
#include "CardCmds.h"
#include "CardGridModel.h"
#include "CardOps.h"
#include "CardsCommon.h"
#include "LanguageTexts.h"
#include "PageContext.h"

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
    CardGridModel::Hooks hooks;
    hooks.masters = [this] { return RecordMasterCards(m_context.Device()); };
    hooks.userCodeText = [this](const QString& code) {
        return UserCodeText(m_context.Device(), code);
    };
    hooks.refused = [this](const QString& key) { RowRefused(key); };
    m_model = new CardGridModel(m_list, std::move(hooks), this);
    connect(m_model, &CardGridModel::RowsEdited, this, [this] { ListChanged(); });

    ScanTimer = new CardReaderPoll(context, 100, this);
    ScanTimer->setObjectName("ScanTimer");
    ScanTimer->SetGate([this] { return ScanGate(); });
    ScanTimer->SetHandler([this](const QString& cardNo) {
        Edit_QuickCardNo->setText(cardNo);
        QuickScanInput();
    });

    BuildLayout();
    ResetAccessFile();
    UpdateLinkedButtons();
}

void AccessFilePage::ApplyLanguage() {
    Label_PCurrFileName->setText(Lang("Label_PCurrFileName"));
    Label_PTotalCardCount->setText(Lang("Label_PTotalCardCount"));
    GB_CardList->setTitle(Lang("Label_GB_CardList"));
    Label_PQuickScanInput->setText(Lang("Label_PQuickScanInput"));
    Label_PCardNo->setText(Lang("Label_PCardNo"));
    Label_PUserCode->setText(Lang("Label_PUserCode"));
    Chk_ScanFromDevice->setText(Lang("Label_Chk_ScanFromDevice"));
    const std::pair<QPushButton*, const char*> buttons[] = {
        {Btn_NewAccessFile, "Btn_NewAccessFile"},
        {Btn_OpenAccessFile, "Btn_OpenAccessFile"},
        {Btn_SaveAccessFile, "Btn_SaveAccessFile"},
        {Btn_SaveAsAccessFile, "Btn_SaveAsAccessFile"},
        {Btn_Importfromdevice, "Btn_Importfromdevice"},
        {Btn_ImportfromFile, "Btn_ImportfromFile"},
        {Btn_ImportCardCsv, "Btn_ImportCardCsv"},
        {Btn_ExportCardCsv, "Btn_ExportCardCsv"},
        {Btn_AccessFileAdd, "Btn_AccessFileAdd"},
        {Btn_AccessFileDelete, "Btn_AccessFileDelete"},
        {Btn_ClearFileCard, "Btn_ClearFileCard"},
        {Btn_DownloadFile, "Btn_DownloadFile"},
    };
    for (const auto& [button, key] : buttons)
        button->setText(Lang(key));
    SetCurrentFile(FCurrAccessFile);
    RefreshUserCodes();
    UpdateLinkedButtons();
}

void AccessFilePage::RefreshUserCodes() {
    FillUserCodeChoices(*CB_QuickUserCode, m_context.Device());
    m_model->Relabel();
}

void AccessFilePage::LinkChanged(bool linked) {
    if (!linked) {
        Chk_ScanFromDevice->setChecked(false);
        ScanTimer->Stop();
    }
    UpdateLinkedButtons();
}

void AccessFilePage::UpdateLinkedButtons() {
    // These talk to the station: not without one.
    const bool linked = m_context.DeviceLinked();
    for (QWidget* control : std::initializer_list<QWidget*>{Btn_Importfromdevice, Btn_DownloadFile,
                                                            Chk_ScanFromDevice}) {
        control->setEnabled(linked);
        control->setToolTip(linked ? QString() : Lang("APP_DeviceOnlineError"));
    }
}

void AccessFilePage::Shown() {
    if (Chk_ScanFromDevice->isChecked() && m_context.DeviceLinked())
        ScanTimer->ResetCardScan();
}

void AccessFilePage::Closing() {
    ScanTimer->Stop();
}

bool AccessFilePage::ScanGate() const {
    // Only while the sub-page is in front of the user.
    return isVisible() && m_context.DeviceLinked();
}

void AccessFilePage::SetCurrentFile(const QString& fileName) {
    Label_CurrentAccessFile->setText(fileName.isEmpty() ? Lang("APP_UnNamed") : fileName);
    Label_CurrentAccessFile->setToolTip(fileName);
}

void AccessFilePage::UpdateCount() {
    Label_CardCount->setText(QString::number(m_list.Count()));
}

void AccessFilePage::ListChanged() {
    UpdateCount();
    FAccessFileChange = true;
}

void AccessFilePage::RowRefused(const QString& key) {
    // The row stays as it was; the message says why.
    ShowErrorBox(Lang(key.toUtf8().constData()));
}

void AccessFilePage::ResetAccessFile() {
    m_list.Clear();
    m_model->Reload();
    FCurrAccessFile.clear();
    SetCurrentFile(QString());
    UpdateCount();
}

void AccessFilePage::WriteAccessFile(const QString& fileName) {
    // Owners go with the cards; a card file holds no master cards.
    TDevice_KV450::SaveCardList(m_list.ToCardList(), QString(), fileName, QString());
}

void AccessFilePage::SaveAccessFile() {
    QString fileName = FCurrAccessFile;
    if (fileName.isEmpty()) {
        fileName = CurrentPrompter().SaveFileName(m_context.DialogOwner(), SaveAccessDialog());
        // Cancelled: nothing was saved, so the list still counts as changed.
        if (fileName.isEmpty())
            SilentAbort();
    }
    WriteAccessFile(fileName);
    FCurrAccessFile = fileName;
    SetCurrentFile(fileName);
    FAccessFileChange = false;
}

void AccessFilePage::QuerySaveAccessFile() {
    if (!FAccessFileChange)
        return;
    switch (AskYesNoCancel(Lang("APP_QuerySaveAccessFile"))) {
        case YesNoCancel::Yes:
            SaveAccessFile();
            break;
        case YesNoCancel::No:
            break;
        case YesNoCancel::Cancel:
            SilentAbort();
    }
}

void AccessFilePage::Btn_NewAccessFileClick() {
    RunCommand([this] {
        QuerySaveAccessFile();
        ResetAccessFile();
        FAccessFileChange = false;
    });
}

void AccessFilePage::Btn_OpenAccessFileClick() {
    RunCommand([this] {
        QuerySaveAccessFile();
        const QString fileName =
            CurrentPrompter().OpenFileName(m_context.DialogOwner(), OpenAccessDialog());
        if (fileName.isEmpty())
            return;
        QString mCardAdd;
        QString mCardDel;
        // Read first: an invalid file leaves the list as it was.
        const TCardList cards = TDevice_KV450::LoadCardList(fileName, mCardAdd, mCardDel);
        ResetAccessFile();
        const CardFileList::AppendResult result = m_list.Load(cards);
        m_model->Reload();
        UpdateCount();
        SetCurrentFile(fileName);
        FAccessFileChange = false;
        if (result.LimitReached())
            ShowErrorAndAbort(Lang("APP_MaxCardError"));
        FCurrAccessFile = fileName;
    });
}

void AccessFilePage::Btn_SaveAccessFileClick() {
    RunCommand([this] { SaveAccessFile(); });
}

void AccessFilePage::Btn_SaveAsAccessFileClick() {
    RunCommand([this] {
        const QString fileName =
            CurrentPrompter().SaveFileName(m_context.DialogOwner(), SaveAccessDialog());
        if (fileName.isEmpty())
            return;
        WriteAccessFile(fileName);
        FCurrAccessFile = fileName;
        SetCurrentFile(fileName);
        FAccessFileChange = false;
    });
}

void AccessFilePage::ReportAppend(const CardFileList::AppendResult& result) {
    m_model->Reload();
    UpdateCount();
    // Cards that arrived are not in any file yet.
    if (result.added > 0)
        FAccessFileChange = true;
    QStringList lines{LangNumber("APP_ImportAccessSucc", result.added)};
    if (result.duplicates > 0)
        lines << LangNumber("APP_ImportCardsDuplicate", result.duplicates);
    if (result.overLimit > 0)
        lines << LangNumber("APP_ImportCardsOverLimit", result.overLimit);
    ShowInfoBox(lines.join(u'\n'));
}

void AccessFilePage::Btn_ImportfromdeviceClick() {
    RunCommand([this] {
        CheckDeviceLinked(m_context.DeviceLinked());
        CheckAccessSupported(m_context.Runner());
        std::optional<DeviceCards> read;
        {
            PageOperation op(m_context);
            read = ReadDeviceCardList(m_context.Runner(), m_context.Progress());
        }
        if (read)
            ReportAppend(m_list.Append(read->cards));
    });
}

void AccessFilePage::Btn_ImportfromFileClick() {
    RunCommand([this] {
        const QString fileName =
            CurrentPrompter().OpenFileName(m_context.DialogOwner(), OpenAccessDialog());
        if (fileName.isEmpty())
            return;
        QString mCardAdd;
        QString mCardDel;
        const TCardList cards = TDevice_KV450::LoadCardList(fileName, mCardAdd, mCardDel);
        ReportAppend(m_list.Append(cards));
    });
}

void AccessFilePage::Btn_ImportCardCsvClick() {
    RunCommand([this] {
        const QString fileName =
            CurrentPrompter().OpenFileName(m_context.DialogOwner(), OpenCsvDialog());
        if (fileName.isEmpty())
            return;
        std::vector<CsvProblem> problems;
        const CardFileList::AppendResult result = AppendCardCsv(m_list, fileName, &problems);
        // A file with a wrong line adds nothing; every wrong line is named.
        if (!problems.empty())
            ShowErrorAndAbort(Lang("APP_InvalidFile") + u'\n' + CsvProblemsText(problems));
        ReportAppend(result);
    });
}

void AccessFilePage::Btn_ExportCardCsvClick() {
    RunCommand([this] {
        const QString fileName =
            CurrentPrompter().SaveFileName(m_context.DialogOwner(), SaveCsvDialog());
        if (fileName.isEmpty())
            return;
        SaveCardCsv(fileName, m_list.ToCardList());
    });
}

void AccessFilePage::Btn_AccessFileAddClick() {
    RunCommand([this] {
        if (!m_model->AddPendingRow())
            ShowErrorAndAbort(Lang("APP_MaxCardError"));
        const QModelIndex cell = m_model->index(m_model->PendingRow(), CardGridModel::kColCardNo);
        Grid_Access->setFocus();
        Grid_Access->setCurrentIndex(cell);
        Grid_Access->scrollTo(cell);
        Grid_Access->edit(cell);
    });
}

void AccessFilePage::Btn_AccessFileDeleteClick() {
    RunCommand([this] {
        if (m_model->HasPendingRow()) {
            m_model->CancelPendingRow();
            return;
        }
        const int row = Grid_Access->currentIndex().row();
        if (m_list.Count() == 0 || row < 0)
            return;
        if (ConfirmYesNo(Lang("APP_ConfirmDeleteCard")))
            m_model->RemoveRow(row);
    });
}

void AccessFilePage::Btn_ClearFileCardClick() {
    RunCommand([this] {
        m_model->CancelPendingRow();
        if (m_list.Count() == 0 || !ConfirmYesNo(Lang("APP_ConfirmClearCards")))
            return;
        m_list.Clear();
        m_model->Reload();
        ListChanged();
    });
}

void AccessFilePage::Btn_DownloadFileClick() {
    RunCommand([this] {
        // An edit in progress is posted first (its checks apply); a new row without a card
        // number holds nothing to send.
        Grid_Access->setCurrentIndex(QModelIndex());
        m_model->CancelPendingRow();
        CheckDeviceLinked(m_context.DeviceLinked());
        {
            PageOperation op(m_context);
            try {
                DownloadCardsToDevice(m_context.Runner(), m_list.ToCardList(),
                                      m_context.Progress());
            } catch (const CardBatchFailure& failure) {
                ShowErrorAndAbort(failure.WrittenText());
            }
        }
        ShowInfoBox(Lang("APP_DownloadSucc"));
    });
}

void AccessFilePage::QuickScanInput() {
    RunCommand([this] {
        const QString text = Edit_QuickCardNo->text().trimmed();
        if (text.isEmpty())
            return;
        m_model->CancelPendingRow();
        const QString key = m_list.QuickAdd(text, ChosenUserCode(*CB_QuickUserCode),
                                            RecordMasterCards(m_context.Device()));
        Edit_QuickCardNo->setFocus();
        if (key == QLatin1String("APP_UserManageCardSameError"))
            ShowErrorAndAbort(Lang("APP_UserManageCardSameError"));
        if (!key.isEmpty()) {
            ShowErrorBox(Lang(key.toUtf8().constData()));
            return;
        }
        m_model->Reload();
        ListChanged();
        Edit_QuickCardNo->clear();
        Grid_Access->scrollToBottom();
    });
}

void AccessFilePage::Chk_ScanFromDeviceClick() {
    RunCommand([this] {
        if (!m_context.DeviceLinked()) {
            Chk_ScanFromDevice->setChecked(false);
            return;
        }
        if (!Chk_ScanFromDevice->isChecked()) {
            ScanTimer->Stop();
            return;
        }
        if (ScanTimer->ResetCardScan())
            ScanTimer->Start();
        else
            Chk_ScanFromDevice->setChecked(false);
    });
}
