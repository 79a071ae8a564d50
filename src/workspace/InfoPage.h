#pragma once
// The Information page: what identifies the linked door station, its supply
// voltages and access-control summary, and the two installer tags.

#include "ui/WorkPageBase.h"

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

    void onDownloadTagsClicked();
    void onClearTagsClicked();
    // Compare with Station (StationCompare.h).
    void onCompareWithStationClicked();

    // A voltage as shown: "%5.2f" with the system's decimal separator, or
    // "Unknown" when it is not greater than 0.
    static QString VoltageText(double volts);

private:
    QGroupBox* m_deviceInfoGroup = nullptr;
    QLabel* m_modelCaption = nullptr;
    QLabel* m_hardVersionCaption = nullptr;
    QLabel* m_softVersionCaption = nullptr;
    QLabel* m_serialNoCaption = nullptr;
    QLabel* m_workVoltageCaption = nullptr;
    QLabel* m_standbyVoltageCaption = nullptr;
    QLabel* m_accessControlCaption = nullptr;
    QLabel* m_accessCardNumberCaption = nullptr;
    QLabel* m_modelLabel = nullptr;
    QLabel* m_hdVerLabel = nullptr;
    QLabel* m_softVerLabel = nullptr;
    QLabel* m_serialLabel = nullptr;
    QLabel* m_workVoltageLabel = nullptr;
    QLabel* m_standbyVoltageLabel = nullptr;
    QLabel* m_accessControlLabel = nullptr;
    QLabel* m_accessCardNumberLabel = nullptr;
    QLabel* m_devLinkCaption = nullptr;
    QLabel* m_devUnlinkCaption = nullptr;

    QGroupBox* m_installInfoGroup = nullptr;
    QLabel* m_projectNameCaption = nullptr;
    QLabel* m_blockNameCaption = nullptr;
    QLineEdit* m_projectNameEdit = nullptr;
    QLineEdit* m_deviceNameEdit = nullptr;
    QPushButton* m_downloadTagsButton = nullptr;
    QPushButton* m_clearTagsButton = nullptr;
    QPushButton* m_compareButton = nullptr;
    bool m_linked = false;
};
