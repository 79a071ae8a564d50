/*
 * A group box for the panel set-up: three panel type selectors with their pictures, a check that
 * turns the two control button selectors on, the start user code, and the automatic layout and
 * clear buttons. ShowPanels fills it from a device record and StorePanels writes it back. A type
 * change recomputes that panel's button count and picture, then compares the panel string with the
 * context's SavePanelStr to set the panels-assigned flag. BuildButtonImages makes m_items, the
 * numbered buttons plus a none entry, which feeds both control selectors and goes out through
 * ButtonsChanged. The layout and clear buttons only emit their results (ButtonsAssigned,
 * ButtonsCleared), and user edits mark the workspace changed through the PageContext.
 */
#include "workspace/PanelSetupBox.h"

#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "station/UserCode.h"
#include "ui/Abort.h"
#include "ui/PageContext.h"
#include "ui/PageWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace {

// Room for the panel pictures beside their selectors, and the panel buttons side by side.
constexpr int kConfigPanelWidth = 330;

// A panel type selector holding the codes PanelTypeCodes gives for the role, with a minimum width
// of 76 so the layout cannot squeeze it narrower.
QComboBox* MakeTypeBox(QWidget* parent, const char* name, PanelRole role) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(PanelTypeCodes(role));
    box->setMinimumWidth(76);
    return box;
}

// The picture label has a fixed size, so the group keeps its layout whether or not a pixmap has
// been drawn yet.
QLabel* MakePanelPicture(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(kPanelPictureWidth, kPanelPictureHeight);
    return label;
}

// The height a selector takes once it holds the button pictures, so that the panel
// configuration does not move when they arrive.
int SelectorHeightWithPictures(const QComboBox* box, int iconHeight) {
    // The style option is set up as the box would paint itself, with the icon size set, so the
    // style adds its own frame and arrow to the content size given below.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.iconSize = QSize(iconHeight, iconHeight);
    // The content height is the largest of the font height rounded up, 14 and the icon height,
    // plus 2: a font 15.2 high with 20 pixel icons gives 22.
    const int contentHeight =
        std::max({qCeil(QFontMetricsF(box->font()).height()), 14, iconHeight}) + 2;
    return box->style()
        ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(iconHeight, contentHeight), box)
        .height();
}

// The type a panel box shows; a box without selection counts as no panel.
QString SelectedType(const QComboBox* box) {
    // A box with index −1 counts as kNoPanel, so PanelString and the button counts always receive
    // a type.
    return box->currentIndex() < 0 ? kNoPanel : box->currentText();
}

// No selection gives nullopt. The none item carries −1 as its data, so choosing it gives −1 and
// not nullopt; StorePanels turns both into position −1.
std::optional<int> SelectedValue(const QComboBox* box) {
    if (box->currentIndex() < 0) {
        return std::nullopt;
    }
    return box->currentData().toInt();
}

// findData returns −1 when no item has the value, so an unknown value leaves the selector with no
// selection.
void SelectValue(QComboBox* box, int value) {
    box->setCurrentIndex(box->findData(value));
}

}  // namespace

// Builds the layout, sets the design values with signals held back, and connects the handlers
// last, so building the box never runs a handler or marks the workspace changed.
PanelSetupBox::PanelSetupBox(PageContext& context, QWidget* parent)
    : QGroupBox(parent), m_context(context) {
    setObjectName("GB_NameListConfigPanel");
    setFixedWidth(kConfigPanelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(5);

    m_mainPanelCaption = MakeCaption(this, "Label_PMainPanel");
    m_extendPanel1Caption = MakeCaption(this, "Label_PExtendPanel1");
    m_extendPanel2Caption = MakeCaption(this, "Label_PExtendPanel2");
    // Beside the panel pictures the captions have little room: a long one breaks into lines.
    for (QLabel* caption : {m_mainPanelCaption, m_extendPanel1Caption, m_extendPanel2Caption})
        caption->setWordWrap(true);
    m_mTypeCombo = MakeTypeBox(this, "CB_MType", PanelRole::Main);
    m_e1TypeCombo = MakeTypeBox(this, "CB_E1Type", PanelRole::Extension);
    m_e2TypeCombo = MakeTypeBox(this, "CB_E2Type", PanelRole::Extension);
    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(0);
    for (auto [caption, box] : {std::pair{m_mainPanelCaption, m_mTypeCombo},
                                std::pair{m_extendPanel1Caption, m_e1TypeCombo},
                                std::pair{m_extendPanel2Caption, m_e2TypeCombo}}) {
        boxes->addWidget(caption);
        boxes->addWidget(box);
    }
    boxes->addStretch(1);

    m_mainPanelPicture = MakePanelPicture(this, "Map_KV450_1");
    m_ext1PanelPicture = MakePanelPicture(this, "Map_KV450_2");
    m_ext2PanelPicture = MakePanelPicture(this, "Map_KV450_3");
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addLayout(boxes, 1);
    top->addSpacing(2);
    for (QLabel* picture : {m_mainPanelPicture, m_ext1PanelPicture, m_ext2PanelPicture}) {
        top->addWidget(picture, 0, Qt::AlignTop);
    }
    column->addLayout(top);

    m_gmButtonCheck = new QCheckBox(this);
    m_gmButtonCheck->setObjectName("Chk_GMButton");
    column->addWidget(m_gmButtonCheck);

    m_cancelBtnCaption = MakeCaption(this, "Label_PCancelBtn");
    m_manageBtnCaption = MakeCaption(this, "Label_PManageBtn");
    m_cancelButtonCombo = new QComboBox(this);
    m_cancelButtonCombo->setObjectName("ICB_Cancel");
    m_manageButtonCombo = new QComboBox(this);
    m_manageButtonCombo->setObjectName("ICB_GM");
    for (QComboBox* selector : {m_cancelButtonCombo, m_manageButtonCombo})
        selector->setMinimumHeight(SelectorHeightWithPictures(selector, kSelectorIconHeight));
    m_userCodeStartCaption = MakeCaption(this, "Label_PUserCodeStart");
    m_startUserCodeEdit = new QSpinBox(this);
    m_startUserCodeEdit->setObjectName("Edit_StartUserCode");
    // The first user code is limited to kFirstUserCode through kLastUserCode and starts at 1.
    m_startUserCodeEdit->setRange(kFirstUserCode, kLastUserCode);
    m_startUserCodeEdit->setValue(1);
    // Each control button's selector under its caption, the width of the panel: with its
    // picture and "[BUTTON-n]" a selector takes the room a caption beside it would need
    // (Russian, Slovak).
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    // Every caption and selector spans both columns; only the start user code row puts its caption
    // and spin box side by side.
    grid->addWidget(m_cancelBtnCaption, 0, 0, 1, 2);
    grid->addWidget(m_cancelButtonCombo, 1, 0, 1, 2);
    grid->addWidget(m_manageBtnCaption, 2, 0, 1, 2);
    grid->addWidget(m_manageButtonCombo, 3, 0, 1, 2);
    grid->addWidget(m_userCodeStartCaption, 4, 0);
    grid->addWidget(m_startUserCodeEdit, 4, 1);
    grid->setColumnStretch(1, 1);
    // A little air above the second caption and the start user code.
    grid->setRowMinimumHeight(2, m_manageBtnCaption->sizeHint().height() + 4);
    grid->setRowMinimumHeight(4, m_startUserCodeEdit->sizeHint().height() + 6);
    column->addLayout(grid);

    m_autoGridButton = MakePageButton(this, "Btn_AutoGrid", 0);
    m_clearNameListButton = MakePageButton(this, "Btn_ClearNameList", 0);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(m_autoGridButton);
    buttons->addWidget(m_clearNameListButton);
    m_panelButtons = buttons;
    column->addLayout(buttons);

    // Design values until the first record is shown: no counts, no pictures.
    {
        // With signals blocked, the design values run no handler, so no button count, picture or
        // changed mark results until a record is shown.
        const QSignalBlocker m(m_mTypeCombo), e1(m_e1TypeCombo), e2(m_e2TypeCombo);
        m_mTypeCombo->setCurrentText(QStringLiteral("S04"));
        m_e1TypeCombo->setCurrentText(QStringLiteral("S12"));
        m_e2TypeCombo->setCurrentText(kNoPanel);
    }
    // Until a record turns the control buttons on, both selectors are disabled and empty.
    SetControlSelectorsEnabled(false, true);
    ConnectHandlers();
}

void PanelSetupBox::ConnectHandlers() {
    connect(m_mTypeCombo, &QComboBox::currentIndexChanged, this, [this] { onMTypeChanged(); });
    connect(m_e1TypeCombo, &QComboBox::currentIndexChanged, this, [this] { onE1TypeChanged(); });
    connect(m_e2TypeCombo, &QComboBox::currentIndexChanged, this, [this] { onE2TypeChanged(); });
    connect(m_gmButtonCheck, &QCheckBox::clicked, this, [this] { onGMButtonClicked(); });
    // Choosing a control button is an edit of the workspace like any other.
    connect(m_cancelButtonCombo, &QComboBox::activated, this,
            [this] { m_context.SetDataChanged(); });
    connect(m_manageButtonCombo, &QComboBox::activated, this,
            [this] { m_context.SetDataChanged(); });
    connect(m_startUserCodeEdit, &QSpinBox::valueChanged, this,
            [this] { m_context.SetDataChanged(); });
    connect(m_autoGridButton, &QPushButton::clicked, this, [this] { onAutoGridClicked(); });
    connect(m_clearNameListButton, &QPushButton::clicked, this,
            [this] { onClearNameListClicked(); });
}

// The buttons are arranged after their captions change, since their size hints decide the
// direction. RefreshItemTexts words the button items in the new language.
void PanelSetupBox::ApplyLanguage() {
    setTitle(Lang("Label_GBNameListConfigPanel"));
    m_mainPanelCaption->setText(Lang("Label_PMainPanel"));
    m_extendPanel1Caption->setText(Lang("Label_PExtendPanel1"));
    m_extendPanel2Caption->setText(Lang("Label_PExtendPanel2"));
    m_gmButtonCheck->setText(Lang("Label_ChkGMButton"));
    m_cancelBtnCaption->setText(Lang("Label_PCancelBtn"));
    m_manageBtnCaption->setText(Lang("Label_PManageBtn"));
    m_userCodeStartCaption->setText(Lang("Label_PUserCodeStart"));
    m_autoGridButton->setText(Lang("Btn_AutoGrid"));
    m_clearNameListButton->setText(Lang("Btn_ClearNameList"));
    ArrangePanelButtons();
    RefreshItemTexts();
}

void PanelSetupBox::ArrangePanelButtons() {
    QBoxLayout* row = m_panelButtons;
    const QMargins margins = layout()->contentsMargins();
    // With the constructor's margins of 8, the room is 330 − 16 − 4 = 310 pixels for both buttons
    // and the spacing of 6.
    const int room = kConfigPanelWidth - margins.left() - margins.right() - 4;
    const bool sideBySide = m_autoGridButton->sizeHint().width() + row->spacing() +
                                m_clearNameListButton->sizeHint().width() <=
                            room;
    row->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// ---- panel types ---------------------------------------------------------------------------

PanelConfig PanelSetupBox::SelectedPanels() const {
    return {SelectedType(m_mTypeCombo), SelectedType(m_e1TypeCombo), SelectedType(m_e2TypeCombo)};
}

QString PanelSetupBox::CurrentPanelStr() const {
    return SelectedPanels().PanelString();
}

// A selector left without a selection is set to kNoPanel, with its signals blocked so this handler
// does not run again. The count and picture then follow the type it shows.
void PanelSetupBox::PanelTypeChanged(QComboBox* box, PanelRole role, int& count, QLabel* picture) {
    if (box->currentIndex() < 0) {
        const QSignalBlocker blocker(box);
        box->setCurrentText(kNoPanel);
    }
    const QString type = SelectedType(box);
    count = PanelButtonCount(role, type);
    picture->setPixmap(QPixmap::fromImage(DrawPanelPicture(type, role)));
}

void PanelSetupBox::onMTypeChanged() {
    PanelTypeChanged(m_mTypeCombo, PanelRole::Main, m_mTypeBtnCount, m_mainPanelPicture);
    UpdatePanelsAssigned();
    m_context.SetDataChanged();
}

void PanelSetupBox::onE1TypeChanged() {
    PanelTypeChanged(m_e1TypeCombo, PanelRole::Extension, m_e1TypeBtnCount, m_ext1PanelPicture);
    // With no first extension there can be no second: the second is forced to kNoPanel and
    // disabled. onE2TypeChanged is called by hand because the blocker holds back its signal, and
    // it updates that panel's count and picture.
    if (SelectedType(m_e1TypeCombo) == kNoPanel) {
        // An empty second selector is reset too, since SelectedType reports it as kNoPanel even
        // though nothing is selected.
        if (SelectedType(m_e2TypeCombo) != kNoPanel || m_e2TypeCombo->currentIndex() < 0) {
            const QSignalBlocker blocker(m_e2TypeCombo);
            m_e2TypeCombo->setCurrentText(kNoPanel);
            onE2TypeChanged();
        }
        m_e2TypeCombo->setEnabled(false);
    } else {
        m_e2TypeCombo->setEnabled(true);
    }
    UpdatePanelsAssigned();
    m_context.SetDataChanged();
}

void PanelSetupBox::onE2TypeChanged() {
    PanelTypeChanged(m_e2TypeCombo, PanelRole::Extension, m_e2TypeBtnCount, m_ext2PanelPicture);
    UpdatePanelsAssigned();
    m_context.SetDataChanged();
}

void PanelSetupBox::SetPanelsAssigned(bool assigned) {
    m_panelsAssigned = assigned;
    emit PanelsAssignedChanged();
}

void PanelSetupBox::UpdatePanelsAssigned() {
    // The buttons count as assigned only while the panel string shown equals the one the buttons
    // were last laid out for, so any type change that alters it clears the flag.
    SetPanelsAssigned(CurrentPanelStr() == m_context.SavePanelStr());
}

// ---- control buttons -----------------------------------------------------------------------

void PanelSetupBox::SetControlSelectorsEnabled(bool enabled, bool clearSelection) {
    // Clearing sets index −1, which CancelButton and ManageButton report as nullopt.
    for (QComboBox* selector : {m_cancelButtonCombo, m_manageButtonCombo}) {
        selector->setEnabled(enabled);
        if (clearSelection) {
            selector->setCurrentIndex(-1);
        }
    }
}

void PanelSetupBox::onGMButtonClicked() {
    const bool ticked = m_gmButtonCheck->isChecked();
    // Ticking enables the selectors and keeps their choices; unticking disables them and clears
    // both.
    SetControlSelectorsEnabled(ticked, !ticked);
    m_context.SetDataChanged();
}

bool PanelSetupBox::ControlButtonsOn() const {
    return m_gmButtonCheck->isChecked();
}

std::optional<int> PanelSetupBox::CancelButton() const {
    return SelectedValue(m_cancelButtonCombo);
}

std::optional<int> PanelSetupBox::ManageButton() const {
    return SelectedValue(m_manageButtonCombo);
}

// ---- the record ----------------------------------------------------------------------------

void PanelSetupBox::ResetPanelConfig() {
    {
        // The three types are set to kNoPanel without running the handlers; the counts, images and
        // items are then emptied, and both selectors and the listeners of ButtonsChanged get the
        // empty list.
        const QSignalBlocker m(m_mTypeCombo), e1(m_e1TypeCombo), e2(m_e2TypeCombo);
        m_mTypeCombo->setCurrentText(kNoPanel);
        m_e1TypeCombo->setCurrentText(kNoPanel);
        m_e2TypeCombo->setCurrentText(kNoPanel);
    }
    m_mTypeBtnCount = m_e1TypeBtnCount = m_e2TypeBtnCount = 0;
    m_images = ButtonImageSet{};
    m_items.Clear();
    FillButtonCombo(m_cancelButtonCombo, m_items);
    FillButtonCombo(m_manageButtonCombo, m_items);
    emit ButtonsChanged(m_items);
}

PanelConfig PanelSetupBox::ShowPanels(const DeviceRecord& device) {
    // First everything is reset and the stored types are set with signals blocked. The three
    // handlers are then run by hand so the counts, pictures and second-extension state follow, and
    // finally the button images are built for the types actually shown.
    ResetPanelConfig();
    const PanelConfig stored = PanelConfigFromString(device.NameListModel());
    {
        const QSignalBlocker m(m_mTypeCombo), e1(m_e1TypeCombo), e2(m_e2TypeCombo);
        m_mTypeCombo->setCurrentText(stored.main);
        m_e1TypeCombo->setCurrentText(stored.ext1);
        m_e2TypeCombo->setCurrentText(stored.ext2);
    }
    onMTypeChanged();
    onE1TypeChanged();
    onE2TypeChanged();
    BuildButtonImages();

    const PanelConfig shown = SelectedPanels();
    // Control buttons count as on when either stored position is zero or more.
    const bool control = device.CancelBtnPos() >= 0 || device.GMBtnPos() >= 0;
    m_gmButtonCheck->setChecked(control);
    SetControlSelectorsEnabled(control, true);
    // PosToIndex turns a stored position into a selector value. Only a value of 1 or more is
    // selected, so any other result leaves that selector cleared.
    const int cancel = shown.PosToIndex(device.CancelBtnPos());
    const int manage = shown.PosToIndex(device.GMBtnPos());
    if (device.CancelBtnPos() >= 0 && cancel >= 1) {
        SelectValue(m_cancelButtonCombo, cancel);
    }
    if (device.GMBtnPos() >= 0 && manage >= 1) {
        SelectValue(m_manageButtonCombo, manage);
    }

    // The counts are taken again from the shown configuration, and the assigned flag set here
    // replaces the one the handlers worked out: it is true as soon as the panels have at least one
    // button.
    m_mTypeBtnCount = shown.MainCount();
    m_e1TypeBtnCount = shown.Ext1Count();
    m_e2TypeBtnCount = shown.Ext2Count();
    SetPanelsAssigned(m_mTypeBtnCount + m_e1TypeBtnCount + m_e2TypeBtnCount >= 1);
    return shown;
}

void PanelSetupBox::StorePanels(DeviceRecord& device) const {
    const PanelConfig panels = SelectedPanels();
    device.SetNameListModel(panels.PanelString());
    // Nothing selected, or the none item's −1, is stored as position −1; any other value goes
    // through IndexToPos.
    const auto positionOf = [&panels](std::optional<int> button) {
        return button && *button >= 0 ? panels.IndexToPos(*button) : -1;
    };
    device.SetCancelBtnPos(positionOf(CancelButton()));
    device.SetGMBtnPos(positionOf(ManageButton()));
}

// ---- call-button layout --------------------------------------------------------------------

void PanelSetupBox::BuildButtonImages() {
    const PanelConfig panels = SelectedPanels();
    m_images = BuildButtonImageSet(panels.main, panels.ext1, panels.ext2);
    m_items.Clear();
    // Items 1 to Count carry the small and large picture of each button, and a closing −1 item
    // stands for none; 16 buttons give 17 items.
    for (int n = 1; n <= m_images.Count(); ++n) {
        m_items.Add({n, QString(), QPixmap::fromImage(m_images.small[n - 1]),
                     QPixmap::fromImage(m_images.large[n - 1])});
    }
    m_items.Add({-1, QString(), {}, {}});
    // The texts are filled in before the selectors are filled, so the selector entries carry their
    // captions.
    RefreshItemTexts();
    FillButtonCombo(m_cancelButtonCombo, m_items);
    FillButtonCombo(m_manageButtonCombo, m_items);
    const QSize small = m_items.SmallSize();
    if (small.isValid()) {
        // The icon keeps the small picture's proportions at kSelectorIconHeight: a 40×30 picture
        // at a height of 24 gives 32×24.
        const QSize icon(small.width() * kSelectorIconHeight / small.height(), kSelectorIconHeight);
        m_cancelButtonCombo->setIconSize(icon);
        m_manageButtonCombo->setIconSize(icon);
    }
}

void PanelSetupBox::RefreshItemTexts() {
    ButtonItemList texts;
    for (const ButtonItem& item : m_items.Items()) {
        ButtonItem copy = item;
        // The −1 item reads as the none text and the others as numbered positions, each after a
        // leading blank.
        copy.text = QLatin1Char(' ') +
                    (item.value < 0 ? Lang("APP_None") : LangNumber("APP_BtnPosIndex", item.value));
        texts.Add(std::move(copy));
    }
    m_items = std::move(texts);
    for (QComboBox* selector : {m_cancelButtonCombo, m_manageButtonCombo}) {
        for (int i = 0; i < selector->count(); ++i) {
            // Only the selector entries whose data matches an item are renamed; the entries stay
            // where they are.
            if (const ButtonItem* item = m_items.Find(selector->itemData(i).toInt())) {
                selector->setItemText(i, item->text);
            }
        }
    }
    emit ButtonsChanged(m_items);
}

void PanelSetupBox::onAutoGridClicked() {
    RunCommand([this] {
        const PanelConfig panels = SelectedPanels();
        const bool control = ControlButtonsOn();
        const AutoAssignment assignment =
            AutoAssignButtons(panels, m_startUserCodeEdit->value(), control);
        // A layout with too many buttons ends the command at this error, so nothing below it runs.
        if (assignment.tooManyButtons) {
            ShowErrorAndAbort(Lang("APP_BtnCountExceed"));
        }
        // The assignment may move the start user code. It is set only when it differs, because
        // valueChanged marks the workspace changed.
        if (assignment.start != m_startUserCodeEdit->value()) {
            m_startUserCodeEdit->setValue(assignment.start);
        }
        // The selectors are cleared and the images rebuilt before ButtonsAssigned goes out; the
        // control buttons the assignment chose are then selected from the fresh items.
        SetControlSelectorsEnabled(control, true);
        BuildButtonImages();
        emit ButtonsAssigned(assignment);
        if (control) {
            if (assignment.cancelButton) {
                SelectValue(m_cancelButtonCombo, *assignment.cancelButton);
            }
            if (assignment.manageButton) {
                SelectValue(m_manageButtonCombo, *assignment.manageButton);
            }
        }
        SetPanelsAssigned(true);
        // Storing this panel string makes later type changes compare against it in
        // UpdatePanelsAssigned.
        m_context.SetSavePanelStr(panels.PanelString());
        m_context.SetDataChanged();
    });
}

void PanelSetupBox::onClearNameListClicked() {
    // Clearing is left to the listeners of ButtonsCleared; RunCommand wraps the call as it does
    // for every slot.
    RunCommand([this] { emit ButtonsCleared(); });
}
