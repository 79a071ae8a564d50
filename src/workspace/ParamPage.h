#pragma once
// The Parameter page: the door station's timing and behaviour parameters.

#include "WorkPageBase.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

class ParamPage : public WorkPageBase {
    Q_OBJECT
public:
    ParamPage(PageContext& context, QWidget* parent);
    void ApplyLanguage() override;

    // Record -> editors. A record value outside a box's list leaves the box
    // without a selection; StoreParams then keeps the record's value.
    void ShowParams();
    // Editors -> record.
    void StoreParams();
    // The default values into the editors (nothing sent, record unchanged).
    void RestoreDefaults();

    void Btn_ParameterDownloadClick();
    void Btn_ResetParamsClick();

    QGroupBox* GB_DevParam = nullptr;
    QSpinBox* Edit_MonTime = nullptr;
    QSpinBox* Edit_CameraSwitchTime = nullptr;
    QSpinBox* Edit_WaitTime = nullptr;
    QSpinBox* Edit_TalkTime = nullptr;
    QSpinBox* Edit_UnlockTime = nullptr;
    QComboBox* CB_MonSpeak = nullptr;
    QComboBox* CB_MonUnlock = nullptr;
    QComboBox* CB_UnlockRelay = nullptr;
    QComboBox* CB_RingNum = nullptr;
    QPushButton* Btn_ParameterDownload = nullptr;
    QPushButton* Btn_ResetParams = nullptr;
    QLabel* Label_PDownLoadParam = nullptr;
    QLabel* Label_PRestoreToDefault = nullptr;

private:
    struct Row {
        QWidget* editor;
        QLabel* caption;
        QLabel* description;
        const char* captionKey;
        const char* descriptionKey;
    };
    QList<Row> m_rows;
};
