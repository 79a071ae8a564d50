#pragma once
// The card grid of the File Operation sub-page: a table model over the page's CardFileList with
// the columns User Code (shown with the room number and name of that flat), Card No. and
// Owner. A row added with the Add button stays pending, outside the list, until its card
// number passes the row checks; Delete drops it without asking.

#include "ops/CardFileList.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class CardGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kColUserCode = 0, kColCardNo, kColOwner, kColumnCount };

    struct Hooks {
        std::function<MasterCards()> masters;                 // for ValidateCardNo
        std::function<QString(const QString&)> userCodeText;  // "01  101 Alice"
        std::function<void(const QString& key)> refused;      // a row check failed
    };

    CardGridModel(CardFileList& list, Hooks hooks, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The list changed under the model (loads, appends, clears).
    void Reload();
    // Header texts or user code texts changed.
    void Relabel();

    // A new row with user code "00" at the end; false when the list is full.
    bool AddPendingRow();
    bool HasPendingRow() const { return m_pending.has_value(); }
    int PendingRow() const { return m_list.Count(); }
    void CancelPendingRow();
    // Settles the pending row before the list is used: one never filled in (no card number,
    // owner or user code given) is dropped, any other is posted through the row checks.
    // False when they refused it: the refusal has been reported and the row stays pending.
    bool PostPendingRow();
    // Removes a row of the list (not the pending one).
    void RemoveRow(int row);

signals:
    // A row was posted or deleted by the user.
    void RowsEdited();

private:
    bool PostPending(const CardItem& card);
    CardItem RowCard(int row) const;

    CardFileList& m_list;
    Hooks m_hooks;
    std::optional<CardItem> m_pending;
};

// The User Code column's editor: the 33 user codes with their flats.
class UserCodeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    UserCodeDelegate(std::function<QString(const QString&)> userCodeText, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    std::function<QString(const QString&)> m_userCodeText;
};
