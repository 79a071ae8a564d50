#pragma once
// The Information page: what identifies the linked door station, its supply
// voltages and access-control summary, and the two installer tags.

#include "WorkPageBase.h"

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class InfoPage : public WorkPageBase {
    Q_OBJECT
public:
    static constexpr int kTagMaxLength = 20;

    InfoPage(PageContext& context, QWidget* parent);
    void ApplyLanguage() override;
    void RecordChanged(RecordParts parts) override;
    void StoreToRecord() override;
    void LinkChanged(bool linked) override;

    // Fills the eight display labels from the record.
    void ShowDeviceInfo();
    // "Unknown" in all eight display labels; the record is not touched.
    void ClearDevInfo();
    // The tag editors from the record, and back.
    void ShowTags();
    void StoreTags();
    // Shows "Device connected" or "Please connect device".
    void ShowLinkState(bool linked);

    void Btn_DownloadTagsClick();
    void Btn_ClearTagsClick();

    // A voltage as shown: "%5.2f" with the system's decimal separator, or
    // "Unknown" when it is not greater than 0.
    static QString VoltageText(double volts);

private:
    QGroupBox* GB_DeviceInfo = nullptr;
    QLabel* Label_PModel = nullptr;
    QLabel* Label_PHardVersion = nullptr;
    QLabel* Label_PSoftVersion = nullptr;
    QLabel* Label_PSerialNo = nullptr;
    QLabel* Label_PWorkVoltage = nullptr;
    QLabel* Label_PStandByVoltage = nullptr;
    QLabel* Label_PAccessControl = nullptr;
    QLabel* Label_PAccessCardNumber = nullptr;
    QLabel* Label_Model = nullptr;
    QLabel* Label_HDVer = nullptr;
    QLabel* Label_SoftVer = nullptr;
    QLabel* Label_Serial = nullptr;
    QLabel* Label_WorkVoltage = nullptr;
    QLabel* Label_StandbyVoltage = nullptr;
    QLabel* Label_AccessControl = nullptr;
    QLabel* Label_AccessCardNumber = nullptr;
    QLabel* Label_PDevLink = nullptr;
    QLabel* Label_PDevUnLink = nullptr;

    QGroupBox* GB_InstallInfo = nullptr;
    QLabel* Label_PProjectName = nullptr;
    QLabel* Label_PBlockName = nullptr;
    QLineEdit* Edit_ProjectName = nullptr;
    QLineEdit* Edit_DeviceName = nullptr;
    QPushButton* Btn_DownloadTags = nullptr;
    QPushButton* Btn_ClearTags = nullptr;
    bool m_linked = false;
};
