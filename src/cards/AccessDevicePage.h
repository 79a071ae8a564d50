#pragma once
// The Device Operation sub-page of the Access Control page: seven buttons that work directly on
// the card store of the linked door station, each beside its one-line explanation.

#include "Device.h"

#include <QWidget>

class PageContext;
class QLabel;
class QPushButton;

class AccessDevicePage : public QWidget {
    Q_OBJECT
public:
    AccessDevicePage(PageContext& context, QWidget* parent);
    void ApplyLanguage();
    // The buttons act only with a linked station.
    void LinkChanged(bool linked);

    void Btn_BackupAccessClick();
    void Btn_RestoreAccessClick();
    void Btn_AddAccessClick();
    void Btn_DeleteAccessClick();
    void Btn_ViewCardClick();
    void Btn_ClearCardClick();
    void Btn_SettingManangerCardClick();

    enum class ViewMode { View, Delete, Download };
    // The card view dialog in a mode; in mode Download anything but OK ends the command
    // silently.
    void ShowCardView(ViewMode mode, const TCardList& cards, const QString& mCardAdd,
                      const QString& mCardDel);

private:
    // Delete Card and View Card: the station's cards in the card view.
    void ShowDeviceCards(ViewMode mode);

    PageContext& m_context;
    QPushButton* Btn_BackupAccess = nullptr;
    QPushButton* Btn_RestoreAccess = nullptr;
    QPushButton* Btn_AddAccess = nullptr;
    QPushButton* Btn_DeleteAccess = nullptr;
    QPushButton* Btn_ViewCard = nullptr;
    QPushButton* Btn_ClearCard = nullptr;
    QPushButton* Btn_SettingManangerCard = nullptr;
    QLabel* Label_FBackupToFile = nullptr;
    QLabel* Label_FRestoreFromFile = nullptr;
    QLabel* Label_FAddCard = nullptr;
    QLabel* Label_FDeleteCard = nullptr;
    QLabel* Label_FViewCard = nullptr;
    QLabel* Label_ClearCard = nullptr;
    QLabel* Label_FSetMasterCard = nullptr;
    QLabel* Label_FAccessOperationNote = nullptr;
};
