#pragma once
// The Device Operation sub-page of the Access Control page: seven buttons that work directly on
// the card store of the linked door station, each beside its one-line explanation.

#include "device/DeviceRecord.h"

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

    void onBackupAccessClicked();
    void onRestoreAccessClicked();
    void onAddAccessClicked();
    void onDeleteAccessClicked();
    void onViewCardClicked();
    void onClearCardClicked();
    void onSettingManagerCardClicked();

    enum class ViewMode { View, Delete, Download };
    // The card view dialog in a mode; in mode Download anything but OK ends the command
    // silently.
    void ShowCardView(ViewMode mode, const CardList& cards, const QString& mCardAdd,
                      const QString& mCardDel);

private:
    // Delete Card and View Card: the station's cards in the card view.
    void ShowDeviceCards(ViewMode mode);

    PageContext& m_context;
    QPushButton* m_backupAccessButton = nullptr;
    QPushButton* m_restoreAccessButton = nullptr;
    QPushButton* m_addAccessButton = nullptr;
    QPushButton* m_deleteAccessButton = nullptr;
    QPushButton* m_viewCardButton = nullptr;
    QPushButton* m_clearCardButton = nullptr;
    QPushButton* m_settingManagerCardButton = nullptr;
    QLabel* m_backupToFileNote = nullptr;
    QLabel* m_restoreFromFileNote = nullptr;
    QLabel* m_addCardNote = nullptr;
    QLabel* m_deleteCardNote = nullptr;
    QLabel* m_viewCardNote = nullptr;
    QLabel* m_clearCardLabel = nullptr;
    QLabel* m_setMasterCardNote = nullptr;
    QLabel* m_accessOperationNote = nullptr;
};
