#pragma once
// The three card dialogs of the Access Control page: one user card added to the door station,
// the two master cards, and the card view (with deletion from the station in one mode).

#include "device/DeviceRecord.h"
#include "ops/CardNumbers.h"
#include "ui/BaseForms.h"

#include <QString>
#include <optional>

class CardReaderPoll;
class PageContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

// "Input Card": each OK adds the card to the station; a card swiped at the station's reader
// fills the card number. A card the station holds already under another user code is moved
// only after a question (No is its default); under the same user code it is refused.
class CardInputDialog : public BaseBoxForm {
    Q_OBJECT
public:
    CardInputDialog(PageContext& context, QWidget* owner);
    void ApplyLanguage() override;

    // The station's cards as last read; each OK reads them again when the station's card count
    // (0xC0) no longer matches, and keeps them up to date with what it adds.
    void SetStationCards(CardList cards) { m_stationCards = std::move(cards); }

    // Called before each showing: empty card number, the user code kept.
    void ClearCardNo();
    // Each showing: the station forgets its last swipe (a card swiped while the dialog was away,
    // during the success box, is not taken) and the reader poll starts.
    void onShown();
    void onCardNoEditingFinished();
    // A card number read from the reader.
    void CardSwiped(const QString& cardNo);

    QLabel* m_cardNoLabel = nullptr;
    QLineEdit* m_cardNoEdit = nullptr;
    QLabel* m_userCodeLabel = nullptr;
    QComboBox* m_userCodeCombo = nullptr;
    CardReaderPoll* m_scanTimer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void OnOk() override;

private:
    // OK's command; whether the card was added.
    bool AddTypedCard();
    // In the preparation of an add: the station's cards made current, then the question when
    // the card is there already. Ends the command when it is there with this user code, or
    // when the user does not want it moved.
    void CheckCardOnStation(const QString& cardNo, const QString& userCode);
    void CardAdded(const QString& cardNo, const QString& userCode);

    PageContext& m_context;
    std::optional<CardList> m_stationCards;
};

// "Setting Manage Card": both master cards, written with 0xC5 and 0xC6. A swiped card goes into
// the field that has the focus (the focus then moves from the add field to the delete field);
// with neither focused it is dropped.
class MasterCardDialog : public BaseBoxForm {
    Q_OBJECT
public:
    MasterCardDialog(PageContext& context, QWidget* owner, const MasterCards& masters);
    void ApplyLanguage() override;

    void onShown();
    void CardSwiped(const QString& cardNo);

    QLabel* m_masterCardAddLabel = nullptr;
    QLineEdit* m_cardAddEdit = nullptr;
    QLabel* m_masterCardDeleteLabel = nullptr;
    QLineEdit* m_cardDelEdit = nullptr;
    CardReaderPoll* m_scanTimer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void OnOk() override;

private:
    PageContext& m_context;
};

// "Card View": a card list with the two master cards; with deletion enabled the selected cards
// are deleted from the station, walking from the last row to the first.
class CardViewDialog : public BaseBoxForm {
    Q_OBJECT
public:
    CardViewDialog(PageContext& context, QWidget* owner);
    void ApplyLanguage() override;

    // The rows shown (a copy: deleting rows leaves the caller's list alone).
    void SetCardList(const CardList& cards);
    void SetMasterCards(const QString& add, const QString& del);
    // Deletion enabled: the Selected column and the Delete and selection buttons.
    void SetDeleted(bool deleted);
    // One button "Close" where Cancel was (modes View and Delete).
    void SetCloseOnly();

    void onDeleteClicked();
    void onSelectAllClicked() { SelectAll(true); }
    void onDeselectAllClicked() { SelectAll(false); }
    // The card numbers shown, in row order.
    QStringList CardNos() const;

    QTableWidget* m_accessGrid = nullptr;
    QLabel* m_masterCardAddCaption = nullptr;
    QLabel* m_masterCardAddLabel = nullptr;
    QLabel* m_masterCardDeleteCaption = nullptr;
    QLabel* m_masterCardDeleteLabel = nullptr;
    QLabel* m_totalCardCountLabel = nullptr;
    QLabel* m_cardCountLabel = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_selectAllButton = nullptr;
    QPushButton* m_deselectAllButton = nullptr;

private:
    enum Column { kColSelected = 0, kColCardNo, kColUserCode };
    // Deletes the selected cards from the station, from the last row to the first, each row
    // going as its card goes; a failure ends the command saying how many were deleted. Returns
    // the number deleted.
    // `stopped`: the failure that ended the walk part-way, before its box.
    int DeleteSelectedCards(std::exception_ptr& stopped);
    int SelectedCount() const;
    void SelectAll(bool selected);
    void UpdateCount();
    void UpdateDeleteButton();

    PageContext& m_context;
    bool m_deleted = false;
    bool m_closeOnly = false;
};
