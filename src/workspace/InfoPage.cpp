#include "InfoPage.h"

#include "BusTextValidator.h"
#include "Device.h"
#include "DownloadOps.h"
#include "EnabledWithReason.h"
#include "LanguageTexts.h"
#include "PageContext.h"
#include "PageWidgets.h"
#include "StatusPictures.h"
#include "SupplyVoltage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

InfoPage::InfoPage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {
    setObjectName("Page_Info");
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(12, 12, 12, 12);
    page->setSpacing(12);

    GB_DeviceInfo = new QGroupBox(this);
    GB_DeviceInfo->setObjectName("GB_DeviceInfo");
    auto* info = new QGridLayout(GB_DeviceInfo);
    info->setContentsMargins(14, 14, 14, 12);
    info->setHorizontalSpacing(10);
    info->setVerticalSpacing(10);
    struct Row {
        QLabel** caption;
        const char* captionName;
        QLabel** value;
        const char* valueName;
    };
    const Row rows[] = {
        {&Label_PModel, "Label_PModel", &Label_Model, "Label_Model"},
        {&Label_PHardVersion, "Label_PHardVersion", &Label_HDVer, "Label_HDVer"},
        {&Label_PSoftVersion, "Label_PSoftVersion", &Label_SoftVer, "Label_SoftVer"},
        {&Label_PSerialNo, "Label_PSerialNo", &Label_Serial, "Label_Serial"},
        {&Label_PWorkVoltage, "Label_PWorkVoltage", &Label_WorkVoltage, "Label_WorkVoltage"},
        {&Label_PStandByVoltage, "Label_PStandByVoltage", &Label_StandbyVoltage,
         "Label_StandbyVoltage"},
        {&Label_PAccessControl, "Label_PAccessControl", &Label_AccessControl,
         "Label_AccessControl"},
        {&Label_PAccessCardNumber, "Label_PAccessCardNumber", &Label_AccessCardNumber,
         "Label_AccessCardNumber"},
    };
    int index = 0;
    for (const Row& row : rows) {
        const int r = index % 4;
        const int c = index < 4 ? 0 : 3;
        *row.caption = MakeCaption(GB_DeviceInfo, row.captionName);
        *row.value = MakeValueField(GB_DeviceInfo, row.valueName);
        info->addWidget(*row.caption, r, c);
        info->addWidget(*row.value, r, c + 1);
        ++index;
    }
    info->setColumnMinimumWidth(2, 18);
    info->setColumnStretch(1, 1);
    info->setColumnStretch(4, 1);
    info->setColumnMinimumWidth(1, 170);
    info->setColumnMinimumWidth(4, 170);

    Label_PDevLink = MakeCaption(GB_DeviceInfo, "Label_PDevLink");
    Label_PDevLink->setStyleSheet(QStringLiteral("color: #1e7a32; font-weight: bold;"));
    Label_PDevUnLink = MakeCaption(GB_DeviceInfo, "Label_PDevUnLink");
    Label_PDevUnLink->setStyleSheet(QStringLiteral("color: #b42318; font-weight: bold;"));
    auto* link = new QHBoxLayout;
    link->addWidget(Label_PDevLink);
    link->addWidget(Label_PDevUnLink);
    link->addStretch(1);
    info->addLayout(link, 4, 0, 1, 5);
    Label_PDevLink->setVisible(false);
    page->addWidget(GB_DeviceInfo);

    GB_InstallInfo = new QGroupBox(this);
    GB_InstallInfo->setObjectName("GB_InstallInfo");
    auto* tags = new QGridLayout(GB_InstallInfo);
    tags->setContentsMargins(14, 14, 14, 12);
    tags->setHorizontalSpacing(10);
    tags->setVerticalSpacing(10);
    Label_PProjectName = MakeCaption(GB_InstallInfo, "Label_PProjectName");
    Label_PBlockName = MakeCaption(GB_InstallInfo, "Label_PBlockName");
    Edit_ProjectName = new QLineEdit(GB_InstallInfo);
    Edit_ProjectName->setObjectName("Edit_ProjectName");
    Edit_ProjectName->setMaxLength(kTagMaxLength);
    Edit_DeviceName = new QLineEdit(GB_InstallInfo);
    Edit_DeviceName->setObjectName("Edit_DeviceName");
    Edit_DeviceName->setMaxLength(kTagMaxLength);
    for (QLineEdit* edit : {Edit_ProjectName, Edit_DeviceName}) {
        edit->setMinimumHeight(24);
        AttachBusTextValidator(edit);
    }
    Btn_DownloadTags = MakePageButton(GB_InstallInfo, "Btn_DownloadTags");
    Btn_ClearTags = MakePageButton(GB_InstallInfo, "Btn_ClearTags");
    tags->addWidget(Label_PProjectName, 0, 0);
    tags->addWidget(Edit_ProjectName, 0, 1);
    tags->addWidget(Label_PBlockName, 1, 0);
    tags->addWidget(Edit_DeviceName, 1, 1);
    tags->setColumnMinimumWidth(2, 24);
    tags->addWidget(Btn_DownloadTags, 0, 3);
    tags->addWidget(Btn_ClearTags, 1, 3);
    tags->setColumnStretch(1, 1);
    page->addWidget(GB_InstallInfo);
    page->addStretch(1);

    // The program's picture of a door station fills the free corner.
    auto* picture = new QLabel(this);
    picture->setObjectName("Image_Device");
    picture->setPixmap(DoorStationPicture(120));
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addStretch(1);
    pictureRow->addWidget(picture);
    page->addLayout(pictureRow);

    connect(Edit_ProjectName, &QLineEdit::textChanged, this,
            [this] { Context().SetDataChanged(); });
    connect(Edit_DeviceName, &QLineEdit::textChanged, this, [this] { Context().SetDataChanged(); });
    connect(Btn_DownloadTags, &QPushButton::clicked, this, [this] { Btn_DownloadTagsClick(); });
    connect(Btn_ClearTags, &QPushButton::clicked, this, [this] { Btn_ClearTagsClick(); });
    ClearDevInfo();
}

void InfoPage::ApplyLanguage() {
    WorkPageBase::ApplyLanguage();
    GB_DeviceInfo->setTitle(Lang("Label_GBDeviceInfo"));
    Label_PModel->setText(Lang("Label_PModel"));
    Label_PHardVersion->setText(Lang("Label_PHardVersion"));
    Label_PSoftVersion->setText(Lang("Label_PSoftVersion"));
    Label_PSerialNo->setText(Lang("Label_PSerialNo"));
    Label_PWorkVoltage->setText(Lang("Label_PWorkVoltage"));
    Label_PStandByVoltage->setText(Lang("Label_PStandByVoltage"));
    Label_PAccessControl->setText(Lang("Label_PAccessControl"));
    Label_PAccessCardNumber->setText(Lang("Label_PAccessCardNumber"));
    Label_PDevLink->setText(Lang("Label_PDevLink"));
    Label_PDevUnLink->setText(Lang("Label_PDevUnLink"));
    GB_InstallInfo->setTitle(Lang("Label_GBInstallInfo"));
    Label_PProjectName->setText(Lang("Label_PProjectName"));
    Label_PBlockName->setText(Lang("Label_PBlockName"));
    Btn_DownloadTags->setText(Lang("Btn_DownloadTags"));
    Btn_ClearTags->setText(Lang("Btn_ClearTags"));
    SetEnabledWithReason(Btn_DownloadTags, m_linked, NoStationReason());
    // "Unknown" is a text of the language too.
    if (!Context().Device().Model().isEmpty())
        ShowDeviceInfo();
    else
        ClearDevInfo();
}

void InfoPage::RecordChanged(RecordParts parts) {
    if (parts & kRecordInfo)
        ShowDeviceInfo();
    if (parts & kRecordProjectName)
        Edit_ProjectName->setText(Context().Device().ProjectName());
    if (parts & kRecordDeviceName)
        Edit_DeviceName->setText(Context().Device().DeviceName());
}

void InfoPage::StoreToRecord() {
    StoreTags();
}

void InfoPage::LinkChanged(bool linked) {
    m_linked = linked;
    SetEnabledWithReason(Btn_DownloadTags, linked, NoStationReason());
    ShowLinkState(linked);
    if (!linked)
        ClearDevInfo();
}

QString InfoPage::VoltageText(double volts) {
    if (!(volts > 0))
        return Lang("APP_Unknown");
    return QLocale::system()
        .toString(RoundVoltsToHundredths(volts), 'f', 2)
        .rightJustified(5, QLatin1Char(' '));
}

void InfoPage::ShowDeviceInfo() {
    const TDevice_KV450& device = Context().Device();
    Label_Model->setText(Context().GetCusLabel(device.Model()));
    Label_HDVer->setText(Context().GetCusLabel(device.HDVersion()));
    Label_SoftVer->setText(Context().GetCusLabel(device.SoftVersion()));
    Label_Serial->setText(device.Serial());
    Label_WorkVoltage->setText(VoltageText(device.WorkVoltage()));
    Label_StandbyVoltage->setText(VoltageText(device.StandbyVoltage()));
    if (device.HaveAccess()) {
        Label_AccessControl->setText(Lang("APP_Support"));
        Label_AccessCardNumber->setText(QString::number(device.CardCount()));
    } else {
        Label_AccessControl->setText(Lang("APP_NotSupport"));
        Label_AccessCardNumber->setText(QStringLiteral("0"));
    }
}

void InfoPage::ClearDevInfo() {
    const QString unknown = Lang("APP_Unknown");
    for (QLabel* label : {Label_Model, Label_HDVer, Label_SoftVer, Label_Serial, Label_WorkVoltage,
                          Label_StandbyVoltage, Label_AccessControl, Label_AccessCardNumber})
        label->setText(unknown);
}

void InfoPage::ShowTags() {
    Edit_ProjectName->setText(Context().Device().ProjectName());
    Edit_DeviceName->setText(Context().Device().DeviceName());
}

void InfoPage::StoreTags() {
    Context().Device().SetProjectName(Edit_ProjectName->text());
    Context().Device().SetDeviceName(Edit_DeviceName->text());
}

void InfoPage::ShowLinkState(bool linked) {
    Label_PDevLink->setVisible(linked);
    Label_PDevUnLink->setVisible(!linked);
}

void InfoPage::Btn_DownloadTagsClick() {
    RunStationCommand(Context(), "APP_DownloadSucc", [this] {
        StoreTags();
        DownloadTags(Context().Runner(), Context().Device());
        Edit_DeviceName->setText(Context().Device().DeviceName());
    });
}

void InfoPage::Btn_ClearTagsClick() {
    Edit_ProjectName->clear();
    Edit_DeviceName->clear();
    Context().Device().SetProjectName(QString());
    Context().Device().SetDeviceName(QString());
}
