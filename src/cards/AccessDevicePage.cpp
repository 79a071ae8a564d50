/*
 * A page of seven access-card buttons, each with a caption beside it and a note below them. Each
 * click handler fills a StationCommand with prepare (checks and dialogs before the station is
 * touched), operation (the station work through the context's runner), finish, a success key and a
 * history record, then passes it to RunStationCommand. The lambdas capture the handler's locals by
 * reference, so they are only valid while that handler runs. SilentAbort ends a step without a
 * message; ShowErrorAndAbort ends it with one. The buttons follow the station link through
 * LinkChanged.
 */
#include "cards/AccessDevicePage.h"

#include "cards/CardDialogs.h"
#include "cards/CardsCommon.h"
#include "lang/LanguageTexts.h"
#include "ops/CardOps.h"
#include "ui/Abort.h"
#include "ui/OperationRuns.h"
#include "ui/PageContext.h"
#include "ui/PageWidgets.h"
#include "ui/StationCommand.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The caption and explanation keys of the seven buttons, in their order on the page.
struct ButtonRow {
    const char* button;
    const char* label;
};
// Row i pairs with index i of the button and label arrays in the constructor and in ApplyLanguage,
// and becomes grid row i, so all three must keep the same order.
const ButtonRow kRows[] = {
    {"Btn_BackupAccess", "Label_FBackupToFile"},
    {"Btn_RestoreAccess", "Label_FRestoreFromFile"},
    {"Btn_AddAccess", "Label_FAddCard"},
    {"Btn_DeleteAccess", "Label_FDeleteCard"},
    {"Btn_ViewCard", "Label_FViewCard"},
    {"Btn_ClearCard", "Label_ClearCard"},
    {"Btn_SettingManangerCard", "Label_FSetMasterCard"},
};

}  // namespace

AccessDevicePage::AccessDevicePage(PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName("AccessPager_Device");
    // Pointers to the member pointers, so that the loop can store each widget it creates in its
    // member.
    QPushButton** buttons[] = {&m_backupAccessButton,       &m_restoreAccessButton, &m_addAccessButton,
                               &m_deleteAccessButton,       &m_viewCardButton,      &m_clearCardButton,
                               &m_settingManagerCardButton};
    QLabel** labels[] = {&m_backupToFileNote, &m_restoreFromFileNote, &m_addCardNote,
                         &m_deleteCardNote,   &m_viewCardNote,        &m_clearCardLabel,
                         &m_setMasterCardNote};
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    // Each row puts the button in column 0 and its caption in column 1; only column 1 stretches,
    // so long captions wrap there.
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        *buttons[i] = MakePageButton(this, kRows[i].button, 170);
        *labels[i] = MakeCaption(this, kRows[i].label);
        (*labels[i])->setWordWrap(true);
        grid->addWidget(*buttons[i], i, 0);
        grid->addWidget(*labels[i], i, 1);
    }
    grid->setColumnStretch(1, 1);
    m_accessOperationNote = MakeCaption(this, "Label_FAccessOperationNote");
    m_accessOperationNote->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addWidget(m_accessOperationNote);
    layout->addStretch(1);

    connect(m_backupAccessButton, &QPushButton::clicked, this, [this] { onBackupAccessClicked(); });
    connect(m_restoreAccessButton, &QPushButton::clicked, this, [this] { onRestoreAccessClicked(); });
    connect(m_addAccessButton, &QPushButton::clicked, this, [this] { onAddAccessClicked(); });
    connect(m_deleteAccessButton, &QPushButton::clicked, this, [this] { onDeleteAccessClicked(); });
    connect(m_viewCardButton, &QPushButton::clicked, this, [this] { onViewCardClicked(); });
    connect(m_clearCardButton, &QPushButton::clicked, this, [this] { onClearCardClicked(); });
    connect(m_settingManagerCardButton, &QPushButton::clicked, this,
            [this] { onSettingManagerCardClicked(); });
    // The page starts with its buttons set for the current link state.
    LinkChanged(context.DeviceLinked());
}

void AccessDevicePage::ApplyLanguage() {
    QPushButton* buttons[] = {m_backupAccessButton,       m_restoreAccessButton, m_addAccessButton,
                              m_deleteAccessButton,       m_viewCardButton,      m_clearCardButton,
                              m_settingManagerCardButton};
    QLabel* labels[] = {m_backupToFileNote, m_restoreFromFileNote, m_addCardNote,
                        m_deleteCardNote,   m_viewCardNote,        m_clearCardLabel,
                        m_setMasterCardNote};
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        buttons[i]->setText(Lang(kRows[i].button));
        labels[i]->setText(Lang(kRows[i].label));
    }
    m_accessOperationNote->setText(Lang("Label_FAccessOperationNote"));
    LinkChanged(m_context.DeviceLinked());
}

void AccessDevicePage::LinkChanged(bool linked) {
    // findChildren searches the whole widget tree under the page, so every button under it follows
    // the link, not only the seven.
    for (QPushButton* button : findChildren<QPushButton*>())
        EnableForStation(button, linked);
}

void AccessDevicePage::onBackupAccessClicked() {
    QString fileName;
    StationCommand backup;
    // The station is checked for access control first, then a file name is asked for; a cancelled
    // save dialog gives an empty name and stops before any station work.
    backup.prepare = [&] {
        RequireAccessControl(m_context);
        fileName = CurrentPrompter().SaveFileName(m_context.DialogOwner(), SaveAccessDialog());
        if (fileName.isEmpty())
            SilentAbort();
    };
    std::optional<DeviceCards> read;
    backup.operation = [&] {
        // A station without access control after all: nothing saved, nothing said.
        read = BackupCardsToFile(m_context.Runner(), fileName, m_context.Progress());
        if (!read)
            SilentAbort();
    };
    backup.successKey = "APP_BackupComplete";
    backup.record = CardListRun(OperationKind::CardsBackup, read);
    backup.cancellable = true;
    RunStationCommand(m_context, backup);
}

void AccessDevicePage::onRestoreAccessClicked() {
    CardList cards;
    std::exception_ptr stopped;
    StationCommand restore;
    // Order: check the station, choose the file, load it, refuse a list the station cannot take,
    // preview it in Download mode (cancel aborts), then confirm.
    restore.prepare = [&] {
        const int held = RequireAccessControl(m_context);
        const QString fileName =
            CurrentPrompter().OpenFileName(m_context.DialogOwner(), OpenAccessDialog());
        if (fileName.isEmpty())
            SilentAbort();
        QString mCardAdd;
        QString mCardDel;
        cards = DeviceRecord::LoadCardList(fileName, mCardAdd, mCardDel);
        // A list the station cannot take (more than it holds, a wrong card) is refused while
        // the station still has all its cards.
        if (const auto problem = CardListProblem(cards))
            ShowErrorAndAbort(problem->Text());
        ShowCardView(ViewMode::Download, cards, mCardAdd, mCardDel);
        // The confirmation shows both counts, e.g. 120 cards in the file against the 80 the
        // station holds.
        if (!ConfirmDestructive(LangNumbers("APP_ConfirmRestoreCards", {qint64(cards.size()), held})))
            SilentAbort();
    };
    restore.operation = [&] {
        try {
            // The file's master cards are shown, never written.
            RestoreCards(m_context.Runner(), cards, m_context.Progress());
        } catch (const CardBatchFailure& failure) {
            // stopped holds the batch failure; its address goes to the record together with the
            // cards.
            stopped = std::current_exception();
            // After the clear the station holds only what it took before the failure.
            ShowErrorAndAbort(failure.WrittenText());
        }
    };
    restore.successKey = "APP_RestoreSucc";
    restore.record = CardChangeRun(
        OperationKind::CardsRestore,
        [&] { return QStringLiteral("%1 cards written from a card file").arg(cards.size()); },
        &stopped, &cards);
    restore.cancellable = true;
    RunStationCommand(m_context, restore);
}

void AccessDevicePage::onAddAccessClicked() {
    std::optional<DeviceCards> read;
    StationCommand add;
    add.prepare = [this] { RequireAccessControl(m_context); };
    // The station's cards, so that a card it holds already is never moved without a word.
    add.operation = [&] { read = ReadDeviceCardList(m_context.Runner(), m_context.Progress()); };
    add.finish = [&] {
        if (!read)
            return;
        auto form = CreateForm<CardInputDialog>(m_context, m_context.DialogOwner());
        form->SetStationCards(read->cards);
        // Each OK has added one card; the first Cancel ends.
        do
            form->ClearCardNo();
        while (ExecForm(*form) == QDialog::Accepted);
    };
    add.cancellable = true;
    add.record = CardListRun(OperationKind::CardsRead, read);
    RunStationCommand(m_context, add);
}

// Shared by Delete and View; mode decides only how the card dialog is set up.
void AccessDevicePage::ShowDeviceCards(ViewMode mode) {
    std::optional<DeviceCards> read;
    StationCommand show;
    show.prepare = [this] { RequireAccessControl(m_context); };
    show.operation = [&] { read = ReadDeviceCardList(m_context.Runner(), m_context.Progress()); };
    show.finish = [&] {
        if (read)
            ShowCardView(mode, read->cards, read->mCardAdd, read->mCardDel);
    };
    show.cancellable = true;
    show.record = CardListRun(OperationKind::CardsRead, read);
    RunStationCommand(m_context, show);
}

void AccessDevicePage::onDeleteAccessClicked() {
    ShowDeviceCards(ViewMode::Delete);
}

void AccessDevicePage::onViewCardClicked() {
    ShowDeviceCards(ViewMode::View);
}

void AccessDevicePage::onClearCardClicked() {
    int held = 0;
    StationCommand clear;
    clear.prepare = [&] {
        // held is kept for both the confirmation and the record summary, e.g. 80 gives "80 cards
        // cleared".
        held = RequireAccessControl(m_context);
        if (!ConfirmDestructive(LangNumber("APP_ConfirmClearStationCards", held)))
            SilentAbort();
    };
    clear.operation = [this] { ClearDeviceCards(m_context.Runner()); };
    clear.successKey = "APP_ClearAccessDataSucc";
    clear.record = CardChangeRun(OperationKind::CardsClear,
                                 [&] { return QStringLiteral("%1 cards cleared").arg(held); });
    RunStationCommand(m_context, clear);
}

void AccessDevicePage::onSettingManagerCardClicked() {
    MasterCards masters;
    StationCommand setup;
    // There is no prepare step here, so no access-control check runs before the master cards are
    // read; the dialog opens in finish with the values read.
    setup.operation = [&] { masters = ReadMasterCards(m_context.Runner()); };
    setup.record = CardChangeRun(OperationKind::CardsMasters,
                                 [] { return QStringLiteral("master cards read"); });
    setup.finish = [&] {
        auto form = CreateForm<MasterCardDialog>(m_context, m_context.DialogOwner(), masters);
        ExecForm(*form);
    };
    RunStationCommand(m_context, setup);
}

void AccessDevicePage::ShowCardView(ViewMode mode, const CardList& cards, const QString& mCardAdd,
                                    const QString& mCardDel) {
    auto form = CreateForm<CardViewDialog>(m_context, m_context.DialogOwner());
    form->SetCardList(cards);
    form->SetMasterCards(mCardAdd, mCardDel);
    form->SetDeleted(mode == ViewMode::Delete);
    // Only Download mode keeps the dialog's choice; View and Delete are close-only. In Download
    // mode any result other than Accepted aborts the restore silently.
    if (mode != ViewMode::Download)
        form->SetCloseOnly();
    const int result = ExecForm(*form);
    if (mode == ViewMode::Download && result != QDialog::Accepted)
        SilentAbort();
}
