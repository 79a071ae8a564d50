#pragma once
// The Parameter page: the door station's timing and behaviour parameters, one row per entry
// of the parameter table (a spin box or a choice box, its caption and its description).

#include "ui/WorkPageBase.h"

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class RangeSpinBox;
struct ParamSpec;

class ParamPage : public WorkPageBase {
    Q_OBJECT
public:
    ParamPage(PageContext& context, QWidget* parent);
    void ApplyLanguage() override;
    void RecordChanged(RecordParts parts) override;
    void StoreToRecord() override;
    void LinkChanged(bool linked) override;

    // Record -> editors. A record value outside a box's list leaves the box
    // without a selection; StoreParams then keeps the record's value.
    void ShowParams();
    // Editors -> record.
    void StoreParams();
    // The default values into the editors (nothing sent, record unchanged).
    void RestoreDefaults();

    void onParameterDownloadClicked();
    void onResetParamsClicked();

private:
    struct Row {
        const ParamSpec* param;
        RangeSpinBox* spin;  // a number
        QComboBox* box;      // a choice
        QLabel* caption;
        QLabel* description;
        bool outOfRange = false;  // shows a value from the record outside the range
    };
    void ShowValue(Row& row, int value);
    // Marks an editor whose record value is outside its range, until the user corrects it.
    void Mark(Row& row, int value);
    void Unmark(Row& row);
    void Unmark(std::size_t index);
    // Says at the number box of row `index` what it cannot take: the caption, the number typed
    // (when there is one), the range, and why.
    void SayAtEditor(std::size_t index, const QString& typed, const QString& why);
    // The typed values put to a bound since the last call, as a message; empty when none.
    QString TakeCorrections();

    QGroupBox* m_devParamGroup = nullptr;
    QPushButton* m_parameterDownloadButton = nullptr;
    QPushButton* m_resetParamsButton = nullptr;
    QLabel* m_downloadParamCaption = nullptr;
    QLabel* m_restoreToDefaultCaption = nullptr;
    std::vector<Row> m_rows;
    bool m_linked = false;
    bool m_showing = false;
};
