/*
 * Shows the identification a door station reported and lets the user edit the record's two
 * installer tags. The frame's hooks drive the page: RecordChanged fills the fields from the device
 * record, StoreToRecord writes the tags back, and LinkChanged switches the linked or unlinked
 * caption and the station buttons. The tag buttons write the tags to the station or clear them,
 * and the compare button hands off to the station comparison. Every edit of a tag marks the
 * workspace data as changed.
 */
#include "workspace/InfoPage.h"

#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "ops/DeviceInfoOps.h"
#include "ops/DownloadOps.h"
#include "ui/BusTextValidator.h"
#include "ui/EnabledWithReason.h"
#include "ui/OperationRuns.h"
#include "ui/PageContext.h"
#include "ui/PageWidgets.h"
#include "ui/StationCommand.h"
#include "ui/StatusPictures.h"
#include "workspace/StationCompare.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

InfoPage::InfoPage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(12, 12, 12, 12);
    page->setSpacing(12);

    m_deviceInfoGroup = new QGroupBox(this);
    m_deviceInfoGroup->setObjectName("GB_DeviceInfo");
    auto* info = new QGridLayout(m_deviceInfoGroup);
    info->setContentsMargins(14, 14, 14, 12);
    info->setHorizontalSpacing(10);
    info->setVerticalSpacing(10);
    // Each row names the caption and value members that the loop fills, so the eight pairs are
    // built in one place.
    struct Row {
        QLabel** caption;
        const char* captionName;
        QLabel** value;
        const char* valueName;
    };
    const Row rows[] = {
        {&m_modelCaption, "Label_PModel", &m_modelLabel, "Label_Model"},
        {&m_hardVersionCaption, "Label_PHardVersion", &m_hdVerLabel, "Label_HDVer"},
        {&m_softVersionCaption, "Label_PSoftVersion", &m_softVerLabel, "Label_SoftVer"},
        {&m_serialNoCaption, "Label_PSerialNo", &m_serialLabel, "Label_Serial"},
        {&m_workVoltageCaption, "Label_PWorkVoltage", &m_workVoltageLabel, "Label_WorkVoltage"},
        {&m_standbyVoltageCaption, "Label_PStandByVoltage", &m_standbyVoltageLabel,
         "Label_StandbyVoltage"},
        {&m_accessControlCaption, "Label_PAccessControl", &m_accessControlLabel,
         "Label_AccessControl"},
        {&m_accessCardNumberCaption, "Label_PAccessCardNumber", &m_accessCardNumberLabel,
         "Label_AccessCardNumber"},
    };
    int index = 0;
    for (const Row& row : rows) {
        // The first four rows go in columns 0 and 1 and the rest in columns 3 and 4, with column 2
        // as an 18-pixel gap. For example, index 5 (standby voltage) gives r=1, c=3.
        const int r = index % 4;
        const int c = index < 4 ? 0 : 3;
        *row.caption = MakeCaption(m_deviceInfoGroup, row.captionName);
        *row.value = MakeValueField(m_deviceInfoGroup, row.valueName);
        info->addWidget(*row.caption, r, c);
        info->addWidget(*row.value, r, c + 1);
        ++index;
    }
    info->setColumnMinimumWidth(2, 18);
    info->setColumnStretch(1, 1);
    info->setColumnStretch(4, 1);
    info->setColumnMinimumWidth(1, 170);
    info->setColumnMinimumWidth(4, 170);

    // The two link captions share one spot, and ShowLinkState keeps exactly one of them visible.
    // The page starts out showing "not linked".
    m_devLinkCaption = MakeCaption(m_deviceInfoGroup, "Label_PDevLink");
    m_devLinkCaption->setStyleSheet(QStringLiteral("color: #1e7a32; font-weight: bold;"));
    m_devUnlinkCaption = MakeCaption(m_deviceInfoGroup, "Label_PDevUnLink");
    m_devUnlinkCaption->setStyleSheet(QStringLiteral("color: #b42318; font-weight: bold;"));
    auto* link = new QHBoxLayout;
    link->addWidget(m_devLinkCaption);
    link->addWidget(m_devUnlinkCaption);
    link->addStretch(1);
    m_compareButton = MakePageButton(m_deviceInfoGroup, "Btn_CompareWithStation");
    link->addWidget(m_compareButton);
    // The link row sits under the four value rows and spans all five columns.
    info->addLayout(link, 4, 0, 1, 5);
    m_devLinkCaption->setVisible(false);
    page->addWidget(m_deviceInfoGroup);

    m_installInfoGroup = new QGroupBox(this);
    m_installInfoGroup->setObjectName("GB_InstallInfo");
    auto* tags = new QGridLayout(m_installInfoGroup);
    tags->setContentsMargins(14, 14, 14, 12);
    tags->setHorizontalSpacing(10);
    tags->setVerticalSpacing(10);
    m_projectNameCaption = MakeCaption(m_installInfoGroup, "Label_PProjectName");
    m_blockNameCaption = MakeCaption(m_installInfoGroup, "Label_PBlockName");
    m_projectNameEdit = new QLineEdit(m_installInfoGroup);
    m_projectNameEdit->setObjectName("Edit_ProjectName");
    // The tags are limited to kTagMaxLength characters and checked by the bus text validator.
    m_projectNameEdit->setMaxLength(kTagMaxLength);
    m_deviceNameEdit = new QLineEdit(m_installInfoGroup);
    m_deviceNameEdit->setObjectName("Edit_DeviceName");
    m_deviceNameEdit->setMaxLength(kTagMaxLength);
    for (QLineEdit* edit : {m_projectNameEdit, m_deviceNameEdit}) {
        edit->setMinimumHeight(24);
        AttachBusTextValidator(edit);
    }
    m_downloadTagsButton = MakePageButton(m_installInfoGroup, "Btn_DownloadTags");
    m_clearTagsButton = MakePageButton(m_installInfoGroup, "Btn_ClearTags");
    tags->addWidget(m_projectNameCaption, 0, 0);
    tags->addWidget(m_projectNameEdit, 0, 1);
    tags->addWidget(m_blockNameCaption, 1, 0);
    tags->addWidget(m_deviceNameEdit, 1, 1);
    tags->setColumnMinimumWidth(2, 24);
    tags->addWidget(m_downloadTagsButton, 0, 3);
    tags->addWidget(m_clearTagsButton, 1, 3);
    tags->setColumnStretch(1, 1);
    page->addWidget(m_installInfoGroup);
    page->addStretch(1);

    // The program's picture of a door station fills the free corner.
    auto* picture = new QLabel(this);
    picture->setObjectName("Image_Device");
    picture->setPixmap(DoorStationPicture(120));
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addStretch(1);
    pictureRow->addWidget(picture);
    page->addLayout(pictureRow);

    // textChanged also fires on setText, so showing tags from the record marks the data as changed
    // as well. The frame's file commands clear the flag after their redraw.
    connect(m_projectNameEdit, &QLineEdit::textChanged, this,
            [this] { Context().SetDataChanged(); });
    connect(m_deviceNameEdit, &QLineEdit::textChanged, this, [this] { Context().SetDataChanged(); });
    connect(m_downloadTagsButton, &QPushButton::clicked, this, [this] { onDownloadTagsClicked(); });
    connect(m_clearTagsButton, &QPushButton::clicked, this, [this] { onClearTagsClicked(); });
    connect(m_compareButton, &QPushButton::clicked, this,
            [this] { onCompareWithStationClicked(); });
    // Called last because it writes to every value label created above.
    ClearDevInfo();
}

void InfoPage::ApplyLanguage() {
    WorkPageBase::ApplyLanguage();
    m_deviceInfoGroup->setTitle(Lang("Label_GBDeviceInfo"));
    m_modelCaption->setText(Lang("Label_PModel"));
    m_hardVersionCaption->setText(Lang("Label_PHardVersion"));
    m_softVersionCaption->setText(Lang("Label_PSoftVersion"));
    m_serialNoCaption->setText(Lang("Label_PSerialNo"));
    m_workVoltageCaption->setText(Lang("Label_PWorkVoltage"));
    m_standbyVoltageCaption->setText(Lang("Label_PStandByVoltage"));
    m_accessControlCaption->setText(Lang("Label_PAccessControl"));
    m_accessCardNumberCaption->setText(Lang("Label_PAccessCardNumber"));
    m_devLinkCaption->setText(Lang("Label_PDevLink"));
    m_devUnlinkCaption->setText(Lang("Label_PDevUnLink"));
    m_installInfoGroup->setTitle(Lang("Label_GBInstallInfo"));
    m_projectNameCaption->setText(Lang("Label_PProjectName"));
    m_blockNameCaption->setText(Lang("Label_PBlockName"));
    m_downloadTagsButton->setText(Lang("Btn_DownloadTags"));
    m_clearTagsButton->setText(Lang("Btn_ClearTags"));
    m_compareButton->setText(Lang("Btn_CompareWithStation"));
    // Alone in its row: as wide as its text with room on both sides.
    m_compareButton->setMinimumWidth(std::max(
        130, m_compareButton->fontMetrics().horizontalAdvance(m_compareButton->text()) + 24));
    SetHint(m_compareButton, Lang("Btn_CompareWithStationHint"));
    EnableForStation(m_downloadTagsButton, m_linked);
    EnableForStation(m_compareButton, m_linked);
    // "Unknown" is a text of the language too.
    if (!Context().Device().Model().isEmpty())
        ShowDeviceInfo();
    else
        ClearDevInfo();
}

// Each bit is tested on its own, so a mask can redraw any mix of info, project name and device
// name.
void InfoPage::RecordChanged(RecordParts parts) {
    if (parts & kRecordInfo)
        ShowDeviceInfo();
    if (parts & kRecordProjectName)
        m_projectNameEdit->setText(Context().Device().ProjectName());
    if (parts & kRecordDeviceName)
        m_deviceNameEdit->setText(Context().Device().DeviceName());
}

void InfoPage::StoreToRecord() {
    StoreTags();
}

void InfoPage::LinkChanged(bool linked) {
    m_linked = linked;
    EnableForStation(m_downloadTagsButton, linked);
    EnableForStation(m_compareButton, linked);
    ShowLinkState(linked);
    // When the link goes, only the display falls back to Unknown; the record keeps its data.
    if (!linked)
        ClearDevInfo();
}

QString InfoPage::VoltageText(double volts) {
    // The negated test also catches zero, negative values and NaN, all of which show as Unknown.
    if (!(volts > 0))
        return Lang("APP_Unknown");
    return QLocale::system()
        .toString(ShownVolts(volts), 'f', 2)
        .rightJustified(5, QLatin1Char(' '));
}

void InfoPage::ShowDeviceInfo() {
    const DeviceRecord& device = Context().Device();
    // Model and version texts pass through the display labels, while the serial is shown exactly
    // as reported.
    m_modelLabel->setText(Context().GetCusLabel(device.Model()));
    m_hdVerLabel->setText(Context().GetCusLabel(device.HDVersion()));
    m_softVerLabel->setText(Context().GetCusLabel(device.SoftVersion()));
    m_serialLabel->setText(device.Serial());
    m_workVoltageLabel->setText(VoltageText(device.WorkVoltage()));
    m_standbyVoltageLabel->setText(VoltageText(device.StandbyVoltage()));
    // Without access control the card count shows 0, whatever the record holds.
    if (device.HaveAccess()) {
        m_accessControlLabel->setText(Lang("APP_Support"));
        m_accessCardNumberLabel->setText(QString::number(device.CardCount()));
    } else {
        m_accessControlLabel->setText(Lang("APP_NotSupport"));
        m_accessCardNumberLabel->setText(QStringLiteral("0"));
    }
}

void InfoPage::ClearDevInfo() {
    // Only the value labels are reset; the captions and the tag edits stay.
    const QString unknown = Lang("APP_Unknown");
    for (QLabel* label : {m_modelLabel, m_hdVerLabel, m_softVerLabel, m_serialLabel, m_workVoltageLabel,
                          m_standbyVoltageLabel, m_accessControlLabel, m_accessCardNumberLabel})
        label->setText(unknown);
}

void InfoPage::ShowTags() {
    m_projectNameEdit->setText(Context().Device().ProjectName());
    m_deviceNameEdit->setText(Context().Device().DeviceName());
}

void InfoPage::StoreTags() {
    // The edits are written straight into the record, with no check beyond the validator's.
    Context().Device().SetProjectName(m_projectNameEdit->text());
    Context().Device().SetDeviceName(m_deviceNameEdit->text());
}

void InfoPage::ShowLinkState(bool linked) {
    m_devLinkCaption->setVisible(linked);
    m_devUnlinkCaption->setVisible(!linked);
}

void InfoPage::onDownloadTagsClicked() {
    StationCommand download;
    // The tags are stored first so the station receives what the edits show. Afterwards the device
    // name edit is filled again from the record, matching whatever the record holds after the
    // download.
    download.operation = [this] {
        StoreTags();
        DownloadTags(Context().Runner(), Context().Device());
        m_deviceNameEdit->setText(Context().Device().DeviceName());
    };
    download.successKey = "APP_DownloadSucc";
    // The run is logged as a download of this record.
    download.record = DeviceRun(OperationKind::Download, Context().Device(),
                                QStringLiteral("project and device name written"));
    RunStationCommand(Context(), download);
}

void InfoPage::onCompareWithStationClicked() {
    CompareWithStation(Context());
}

// The edits and the record are both cleared at once, without contacting the station. The edits'
// textChanged marks the data as changed.
void InfoPage::onClearTagsClicked() {
    m_projectNameEdit->clear();
    m_deviceNameEdit->clear();
    Context().Device().SetProjectName(QString());
    Context().Device().SetDeviceName(QString());
}
