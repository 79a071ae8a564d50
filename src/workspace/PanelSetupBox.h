#pragma once
// The panel set-up of the NameList page (GB_NameListConfigPanel): the main and extension panel
// types with their pictures, "Control Button" with the cancel and manage selectors, the first
// user code, Button Auto Position and Clear Call Button, and the panel string of the three
// types. It makes the picture list of the buttons the chosen panels have and tells the name
// list what concerns its rows through its signals; the name list asks it for the choices
// through ButtonChoices.

#include "device/ButtonLayout.h"
#include "ui/ButtonPictures.h"
#include "workspace/ButtonChoices.h"
#include "workspace/NameListGrid.h"

#include <QGroupBox>
#include <QString>

#include <optional>

class DeviceRecord;
class PageContext;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class PanelSetupBox : public QGroupBox, public ButtonChoices {
    Q_OBJECT
public:
    // The control button selectors show the button pictures at this height.
    static constexpr int kSelectorIconHeight = 34;

    PanelSetupBox(PageContext& context, QWidget* parent);

    void ApplyLanguage();

    // Record -> panels, pictures and control buttons. A panel string that names no known
    // configuration shows no panels at all. Returns the panels shown.
    PanelConfig ShowPanels(const DeviceRecord& device);
    // Panel string and control buttons -> record.
    void StorePanels(DeviceRecord& device) const;
    // The panel string of the three types chosen.
    QString CurrentPanelStr() const;

    // Whether the buttons are assigned for the panels shown: the panel string is the one the
    // buttons were last assigned for (PageContext::SavePanelStr). Both downloads need it.
    bool PanelsAssigned() const { return m_panelsAssigned; }
    void UpdatePanelsAssigned();

    // ButtonChoices
    PanelConfig SelectedPanels() const override;
    bool ControlButtonsOn() const override;
    std::optional<int> CancelButton() const override;
    std::optional<int> ManageButton() const override;

    // The call-button pictures of the panels chosen and their picture list.
    void BuildButtonImages();
    const ButtonImageSet& ButtonImages() const { return m_images; }
    const ButtonItemList& ButtonItems() const { return m_items; }

    // Handlers.
    void onMTypeChanged();
    void onE1TypeChanged();
    void onE2TypeChanged();
    void onGMButtonClicked();
    void onAutoGridClicked();
    void onClearNameListClicked();

    int m_mTypeBtnCount = 0;
    int m_e1TypeBtnCount = 0;
    int m_e2TypeBtnCount = 0;

signals:
    // The picture list changed: these buttons exist now (and their texts).
    void ButtonsChanged(const ButtonItemList& items);
    // Button Auto Position: the rows get the buttons of the assignment.
    void ButtonsAssigned(const AutoAssignment& assignment);
    // Clear Call Button: no row has a button any more.
    void ButtonsCleared();
    void PanelsAssignedChanged();

private:
    void ConnectHandlers();
    void ResetPanelConfig();
    void PanelTypeChanged(QComboBox* box, PanelRole role, int& count, QLabel* picture);
    void SetPanelsAssigned(bool assigned);
    void SetControlSelectorsEnabled(bool enabled, bool clearSelection);
    void RefreshItemTexts();
    // The auto-assign and clear buttons side by side, or one above the other when their texts
    // need more than the panel's width.
    void ArrangePanelButtons();

    PageContext& m_context;
    QLabel* m_mainPanelCaption = nullptr;
    QLabel* m_extendPanel1Caption = nullptr;
    QLabel* m_extendPanel2Caption = nullptr;
    QComboBox* m_mTypeCombo = nullptr;
    QComboBox* m_e1TypeCombo = nullptr;
    QComboBox* m_e2TypeCombo = nullptr;
    QLabel* m_mainPanelPicture = nullptr;
    QLabel* m_ext1PanelPicture = nullptr;
    QLabel* m_ext2PanelPicture = nullptr;
    QCheckBox* m_gmButtonCheck = nullptr;
    QLabel* m_cancelBtnCaption = nullptr;
    QLabel* m_manageBtnCaption = nullptr;
    QComboBox* m_cancelButtonCombo = nullptr;
    QComboBox* m_manageButtonCombo = nullptr;
    QLabel* m_userCodeStartCaption = nullptr;
    QSpinBox* m_startUserCodeEdit = nullptr;
    QPushButton* m_autoGridButton = nullptr;
    QPushButton* m_clearNameListButton = nullptr;
    QBoxLayout* m_panelButtons = nullptr;

    bool m_panelsAssigned = false;
    ButtonImageSet m_images;
    ButtonItemList m_items;
};
