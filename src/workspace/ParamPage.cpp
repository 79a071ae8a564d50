#include "ParamPage.h"

#include "Device.h"
#include "DownloadOps.h"
#include "LanguageTexts.h"
#include "PageContext.h"
#include "PageWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Item keys of the four boxes, in list order.
const char* const kMonSpeakItems[] = {"Label_Disabled", "Label_Enabled"};
const char* const kMonUnlockItems[] = {"Label_Disable", "Label_Enable", "Label_EnableAndClose",
                                       "Label_EnableAndCloseIn5s"};
const char* const kUnlockRelayItems[] = {"Label_NormallyOpen", "Label_NormallyClose"};
const char* const kRingNumItems[] = {"Label_RingOnce", "Label_RingTwice", "Label_RingThrice",
                                     "Label_CycleRing"};

struct Defaults {
    static constexpr int MonTime = 30, CameraSwitchTime = 40, WaitTime = 30, TalkTime = 90,
                         UnlockTime = 5;
    static constexpr int MonSpeak = 1, MonUnlock = 1, UnlockRelay = 0, RingNum = 1;
};

QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(minimum, maximum);
    spin->setMinimumHeight(24);
    spin->setMinimumWidth(150);
    spin->setAccelerated(true);
    return spin;
}

template <std::size_t N>
QComboBox* MakeBox(QWidget* parent, const char* name, const char* const (&)[N]) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (std::size_t i = 0; i < N; ++i)
        box->addItem(QString());
    box->setMinimumHeight(24);
    box->setMinimumWidth(150);
    return box;
}

template <std::size_t N>
void ApplyItems(QComboBox* box, const char* const (&keys)[N]) {
    // In place: the selected index stays.
    for (std::size_t i = 0; i < N; ++i)
        box->setItemText(static_cast<int>(i), Lang(keys[i]));
}

void SelectIndex(QComboBox* box, int index) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

}  // namespace

ParamPage::ParamPage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {
    setObjectName("Page_Param");
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(12, 12, 12, 12);
    page->setSpacing(12);

    GB_DevParam = new QGroupBox(this);
    GB_DevParam->setObjectName("GB_DevParam");
    auto* grid = new QGridLayout(GB_DevParam);
    grid->setContentsMargins(14, 14, 14, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);

    Edit_MonTime = MakeSpin(GB_DevParam, "Edit_MonTime", 6, 600);
    Edit_CameraSwitchTime = MakeSpin(GB_DevParam, "Edit_CameraSwitchTime", 6, 600);
    Edit_WaitTime = MakeSpin(GB_DevParam, "Edit_WaitTime", 10, 600);
    Edit_TalkTime = MakeSpin(GB_DevParam, "Edit_TalkTime", 10, 600);
    Edit_UnlockTime = MakeSpin(GB_DevParam, "Edit_UnlockTime", 1, 99);
    CB_MonSpeak = MakeBox(GB_DevParam, "CB_MonSpeak", kMonSpeakItems);
    CB_MonUnlock = MakeBox(GB_DevParam, "CB_MonUnlock", kMonUnlockItems);
    CB_UnlockRelay = MakeBox(GB_DevParam, "CB_UnlockRelay", kUnlockRelayItems);
    CB_RingNum = MakeBox(GB_DevParam, "CB_RingNum", kRingNumItems);

    m_rows = {
        {Edit_MonTime, nullptr, nullptr, "Label_PMonitorTiming", "Label_FMonitorTiming"},
        {Edit_CameraSwitchTime, nullptr, nullptr, "Label_PCameraSwitchTiming",
         "Label_FCameraSwitchTiming"},
        {Edit_WaitTime, nullptr, nullptr, "Label_PWaitTiming", "Label_FWaitTiming"},
        {Edit_TalkTime, nullptr, nullptr, "Label_PTalkTiming", "Label_FTalkTiming"},
        {Edit_UnlockTime, nullptr, nullptr, "Label_PUnLockTiming", "Label_FUnLockTiming"},
        {CB_MonSpeak, nullptr, nullptr, "Label_PMonSpeak", "Label_FMonSpeak"},
        {CB_MonUnlock, nullptr, nullptr, "Label_PMonUnlock", "Label_FMonUnlock"},
        {CB_UnlockRelay, nullptr, nullptr, "Label_PUnLockRelay", "Label_FUnLockRelay"},
        {CB_RingNum, nullptr, nullptr, "Label_PRingNumbers", "Label_FRingNumbers"},
    };
    int r = 0;
    for (Row& row : m_rows) {
        row.caption = MakeCaption(GB_DevParam, row.captionKey);
        row.description = MakeCaption(GB_DevParam, row.descriptionKey);
        row.description->setStyleSheet(QStringLiteral("color: #4a5568;"));
        grid->addWidget(row.caption, r, 0);
        grid->addWidget(row.editor, r, 1);
        grid->addWidget(row.description, r, 2);
        ++r;
    }
    grid->setColumnStretch(2, 1);
    page->addWidget(GB_DevParam);

    auto* actions = new QGridLayout;
    actions->setContentsMargins(14, 0, 14, 0);
    actions->setHorizontalSpacing(12);
    actions->setVerticalSpacing(8);
    Btn_ResetParams = MakePageButton(this, "Btn_ResetParams", 170);
    Btn_ParameterDownload = MakePageButton(this, "Btn_ParameterDownload", 170);
    Label_PRestoreToDefault = MakeCaption(this, "Label_PRestoreToDefault");
    Label_PDownLoadParam = MakeCaption(this, "Label_PDownLoadParam");
    actions->addWidget(Btn_ResetParams, 0, 0);
    actions->addWidget(Label_PRestoreToDefault, 0, 1);
    actions->addWidget(Btn_ParameterDownload, 1, 0);
    actions->addWidget(Label_PDownLoadParam, 1, 1);
    actions->setColumnStretch(1, 1);
    page->addLayout(actions);
    page->addStretch(1);

    for (QSpinBox* spin :
         {Edit_MonTime, Edit_CameraSwitchTime, Edit_WaitTime, Edit_TalkTime, Edit_UnlockTime})
        connect(spin, &QSpinBox::valueChanged, this, [this] { Context().SetDataChanged(); });
    for (QComboBox* box : {CB_MonSpeak, CB_MonUnlock, CB_UnlockRelay, CB_RingNum})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Context().SetDataChanged(); });
    connect(Btn_ParameterDownload, &QPushButton::clicked, this,
            [this] { Btn_ParameterDownloadClick(); });
    connect(Btn_ResetParams, &QPushButton::clicked, this, [this] { Btn_ResetParamsClick(); });
}

void ParamPage::ApplyLanguage() {
    WorkPageBase::ApplyLanguage();
    GB_DevParam->setTitle(Lang("Label_GBDevParam"));
    for (const Row& row : m_rows) {
        row.caption->setText(Lang(row.captionKey));
        row.description->setText(Lang(row.descriptionKey));
    }
    ApplyItems(CB_MonSpeak, kMonSpeakItems);
    ApplyItems(CB_MonUnlock, kMonUnlockItems);
    ApplyItems(CB_UnlockRelay, kUnlockRelayItems);
    ApplyItems(CB_RingNum, kRingNumItems);
    Btn_ResetParams->setText(Lang("Btn_ResetParams"));
    Btn_ParameterDownload->setText(Lang("Btn_ParameterDownload"));
    Label_PRestoreToDefault->setText(Lang("Label_PRestoreToDefault"));
    Label_PDownLoadParam->setText(Lang("Label_PDownLoadParam"));
}

void ParamPage::ShowParams() {
    const TDevice_KV450& device = Context().Device();
    Edit_MonTime->setValue(device.MonTime());
    Edit_CameraSwitchTime->setValue(device.CamSwitchTime());
    Edit_WaitTime->setValue(device.WaitTime());
    Edit_TalkTime->setValue(device.TalkTime());
    Edit_UnlockTime->setValue(device.UnLockTime());
    SelectIndex(CB_MonSpeak, device.MonSpeak());
    SelectIndex(CB_MonUnlock, device.MonUnLock());
    SelectIndex(CB_UnlockRelay, device.UnLockRelay());
    SelectIndex(CB_RingNum, device.RingNum() - 1);
}

void ParamPage::StoreParams() {
    TDevice_KV450& device = Context().Device();
    for (QSpinBox* spin :
         {Edit_MonTime, Edit_CameraSwitchTime, Edit_WaitTime, Edit_TalkTime, Edit_UnlockTime})
        spin->interpretText();
    device.SetMonTime(Edit_MonTime->value());
    device.SetCamSwitchTime(Edit_CameraSwitchTime->value());
    device.SetWaitTime(Edit_WaitTime->value());
    device.SetTalkTime(Edit_TalkTime->value());
    device.SetUnLockTime(Edit_UnlockTime->value());
    if (CB_MonSpeak->currentIndex() >= 0)
        device.SetMonSpeak(CB_MonSpeak->currentIndex());
    if (CB_MonUnlock->currentIndex() >= 0)
        device.SetMonUnLock(CB_MonUnlock->currentIndex());
    if (CB_UnlockRelay->currentIndex() >= 0)
        device.SetUnLockRelay(CB_UnlockRelay->currentIndex());
    if (CB_RingNum->currentIndex() >= 0)
        device.SetRingNum(CB_RingNum->currentIndex() + 1);
}

void ParamPage::RestoreDefaults() {
    Edit_MonTime->setValue(Defaults::MonTime);
    Edit_CameraSwitchTime->setValue(Defaults::CameraSwitchTime);
    Edit_WaitTime->setValue(Defaults::WaitTime);
    Edit_TalkTime->setValue(Defaults::TalkTime);
    Edit_UnlockTime->setValue(Defaults::UnlockTime);
    CB_MonSpeak->setCurrentIndex(Defaults::MonSpeak);
    CB_MonUnlock->setCurrentIndex(Defaults::MonUnlock);
    CB_UnlockRelay->setCurrentIndex(Defaults::UnlockRelay);
    CB_RingNum->setCurrentIndex(Defaults::RingNum - 1);
}

void ParamPage::Btn_ResetParamsClick() {
    RestoreDefaults();
}

void ParamPage::Btn_ParameterDownloadClick() {
    RunCommand([this] {
        StoreParams();
        if (!Context().DeviceLinked())
            return;
        {
            PageOperation op(Context());
            RunBusOp([this] { DownloadParameters(Context().Runner(), Context().Device()); });
        }
        ShowInfoBox(Lang("APP_DownloadSucc"));
    });
}
