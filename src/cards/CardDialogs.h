#pragma once
// The three card dialogs of the Access Control page: one user card added to the door station,
// the two master cards, and the card view (with deletion from the station in one mode).

#include "BaseForms.h"
#include "CardNumbers.h"
#include "Device.h"

#include <QString>

class CardReaderPoll;
class PageContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

// "Input Card": each OK adds the card to the station; a card swiped at the station's reader
// fills the card number.
class TAccessCardInputForm : public TBaseBoxForm {
    Q_OBJECT
public:
    TAccessCardInputForm(PageContext& context, QWidget* owner);
    void ApplyLanguage() override;

    // Called before each showing: empty card number, the user code kept.
    void ClearCardNo();
    // Activation: the station forgets its last swipe and the reader poll starts (once).
    void FormActivate();
    void Edit_CardNoExit();
    // A card number read from the reader.
    void CardSwiped(const QString& cardNo);

    QLabel* Label_CardNo = nullptr;
    QLineEdit* Edit_CardNo = nullptr;
    QLabel* Label_UserCode = nullptr;
    QComboBox* CB_UserCode = nullptr;
    CardReaderPoll* ScanTimer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void OnOk() override;

private:
    PageContext& m_context;
};

// "Setting Manage Card": both master cards, written with 0xC5 and 0xC6. A swiped card goes into
// the field that has the focus (the focus then moves from the add field to the delete field);
// with neither focused it is dropped.
class TMCardSettingForm : public TBaseBoxForm {
    Q_OBJECT
public:
    TMCardSettingForm(PageContext& context, QWidget* owner, const MasterCards& masters);
    void ApplyLanguage() override;

    void FormActivate();
    void CardSwiped(const QString& cardNo);

    QLabel* Label_MCardAdd = nullptr;
    QLineEdit* Edit_CardAdd = nullptr;
    QLabel* Label_MCardDelete = nullptr;
    QLineEdit* Edit_CardDel = nullptr;
    CardReaderPoll* ScanTimer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void OnOk() override;

private:
    PageContext& m_context;
};

// "Card View": a card list with the two master cards; with deletion enabled the selected cards
// are deleted from the station, walking from the last row to the first.
class TCardViewForm : public TBaseBoxForm {
    Q_OBJECT
public:
    TCardViewForm(PageContext& context, QWidget* owner);
    void ApplyLanguage() override;

    // The rows shown (a copy: deleting rows leaves the caller's list alone).
    void SetCardList(const TCardList& cards);
    void SetMasterCards(const QString& add, const QString& del);
    // Deletion enabled: the Selected column and the Delete and selection buttons.
    void SetDeleted(bool deleted);
    // One button "Close" where Cancel was (modes View and Delete).
    void SetCloseOnly();

    void Btn_DeleteClick();
    void Btn_SelAllClick() { SelectAll(true); }
    void Btn_UnSelAllClick() { SelectAll(false); }
    // The card numbers shown, in row order.
    QStringList CardNos() const;

    QTableWidget* Grid_Access = nullptr;
    QLabel* Label_MasterCard_Add = nullptr;
    QLabel* Label_MCardAdd = nullptr;
    QLabel* Label_MasterCard_Delete = nullptr;
    QLabel* Label_MCardDel = nullptr;
    QLabel* Label_TotalCardCount = nullptr;
    QLabel* Label_CardCount = nullptr;
    QPushButton* Btn_Delete = nullptr;
    QPushButton* Btn_SelAll = nullptr;
    QPushButton* Btn_UnSelAll = nullptr;

private:
    enum Column { kColSelected = 0, kColCardNo, kColUserCode };
    void SelectAll(bool selected);
    void UpdateCount();
    void UpdateDeleteButton();

    PageContext& m_context;
    bool m_deleted = false;
    bool m_closeOnly = false;
};
