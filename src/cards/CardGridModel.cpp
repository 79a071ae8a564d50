/*
 * Table model over the page's CardFileList, plus at most one pending row held outside the list at
 * index Count(). Edits to list rows go through CardFileList::Replace. The pending row goes through
 * Add once it has a card number, or when PostPendingRow settles it. A refusal returns a text key
 * to hooks.refused and leaves the edit unposted. RowsEdited marks user posts and removals; Reload
 * and Relabel cover changes made elsewhere.
 */
#include "cards/CardGridModel.h"

#include "cards/CardsCommon.h"
#include "lang/LanguageTexts.h"
#include "station/UserCode.h"

#include <QComboBox>

CardGridModel::CardGridModel(CardFileList& list, Hooks hooks, QObject* parent)
    : QAbstractTableModel(parent), m_list(list), m_hooks(std::move(hooks)) {}

int CardGridModel::rowCount(const QModelIndex& parent) const {
    // With 5 cards and a pending row there are 6 rows, and the pending row is row 5.
    return parent.isValid() ? 0 : m_list.Count() + (m_pending ? 1 : 0);
}

int CardGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

CardItem CardGridModel::RowCard(int row) const {
    if (row < m_list.Count())
        return m_list.Rows().at(size_t(row));
    // A row past the list is the pending card, or an empty card when there is none.
    return m_pending.value_or(CardItem());
}

QVariant CardGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CardItem card = RowCard(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            switch (index.column()) {
                case kColUserCode:
                    // The editor gets the raw code; the cell shows the hook's text for it.
                    return role == Qt::EditRole ? card.UserCode()
                                                : m_hooks.userCodeText(card.UserCode());
                case kColCardNo:
                    return card.CardNo();
                case kColOwner:
                    return card.CardOwner();
            }
            break;
        case Qt::TextAlignmentRole:
            if (index.column() == kColCardNo)
                return int(Qt::AlignCenter);
            break;
        default:
            break;
    }
    return {};
}

QVariant CardGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
        case kColUserCode:
            return Lang("Field_Query_AccessUserCode");
        case kColCardNo:
            return Lang("Field_Query_AccessCardNo");
        case kColOwner:
            return Lang("Field_Query_AccessCardOwner");
    }
    return {};
}

Qt::ItemFlags CardGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool CardGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    CardItem card = RowCard(index.row());
    const QString text = value.toString();
    switch (index.column()) {
        case kColUserCode:
            // Text that NormalizeUserCode rejects keeps the old user code.
            card.SetUserCode(NormalizeUserCode(text).value_or(card.UserCode()));
            break;
        case kColCardNo:
            // A longer number keeps its last 8 characters.
            card.SetCardNo(CutCardNo(text));
            break;
        case kColOwner:
            card.SetCardOwner(text.trimmed());
            break;
        default:
            return false;
    }
    const int row = index.row();
    if (row >= m_list.Count()) {
        // A pending row edited in another column stays pending while its number is empty. An edit
        // of the card number column always tries to post, so even an empty number meets Add's
        // checks.
        if (index.column() != kColCardNo && card.CardNo().isEmpty()) {
            m_pending = card;  // not posted until it has a card number
            emit dataChanged(index, index);
            return true;
        }
        return PostPending(card);
    }
    // An edit that changes nothing skips Replace and the signals.
    if (card == m_list.Rows().at(size_t(row)))
        return true;
    const QString key = m_list.Replace(row, card, m_hooks.masters());
    if (!key.isEmpty()) {
        m_hooks.refused(key);
        return false;
    }
    // The whole row is refreshed, since the stored values may differ from what was typed.
    emit dataChanged(this->index(row, 0), this->index(row, kColumnCount - 1));
    emit RowsEdited();
    return true;
}

bool CardGridModel::PostPending(const CardItem& card) {
    // After Add, the new list row has the pending row's index, so the row count is unchanged and
    // no insert signal is needed.
    const int row = m_list.Count();
    // The pending row is not in the list yet: Add runs the checks of a new row.
    const QString key = m_list.Add(card, m_hooks.masters());
    if (!key.isEmpty()) {
        m_hooks.refused(key);
        return false;
    }
    m_pending.reset();
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
    emit RowsEdited();
    return true;
}

void CardGridModel::Reload() {
    beginResetModel();
    // A reset drops any pending row along with the view's state.
    m_pending.reset();
    endResetModel();
}

void CardGridModel::Relabel() {
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    if (rowCount() > 0)
        emit dataChanged(index(0, kColUserCode), index(rowCount() - 1, kColUserCode));
}

bool CardGridModel::AddPendingRow() {
    if (m_pending)
        return true;
    // A full list gets no pending row, and the caller is told through the false result.
    if (m_list.IsFull())
        return false;
    const int row = m_list.Count();
    beginInsertRows({}, row, row);
    m_pending = CardItem(FormatUserCode(kNoFlatUserCode), QString());
    endInsertRows();
    return true;
}

void CardGridModel::CancelPendingRow() {
    if (!m_pending)
        return;
    const int row = m_list.Count();
    beginRemoveRows({}, row, row);
    m_pending.reset();
    endRemoveRows();
}

bool CardGridModel::PostPendingRow() {
    if (!m_pending)
        return true;
    // A pending row still equal to the fresh default was never filled in; it is removed without
    // the row checks.
    if (*m_pending == CardItem(FormatUserCode(kNoFlatUserCode), QString())) {
        CancelPendingRow();
        return true;
    }
    return PostPending(*m_pending);
}

void CardGridModel::RemoveRow(int row) {
    // Out-of-range rows, including the pending row's index, are ignored.
    if (row < 0 || row >= m_list.Count())
        return;
    beginRemoveRows({}, row, row);
    m_list.Remove(row);
    endRemoveRows();
    emit RowsEdited();
}

UserCodeDelegate::UserCodeDelegate(std::function<QString(const QString&)> userCodeText,
                                   QObject* parent)
    : QStyledItemDelegate(parent), m_userCodeText(std::move(userCodeText)) {}

QWidget* UserCodeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* box = new QComboBox(parent);
    box->setObjectName("CB_GridUserCode");
    // The range is inclusive at both ends. Each item's text comes from the hook, and its data is
    // the formatted code that setModelData writes back.
    for (int userCode = kNoFlatUserCode; userCode <= kLastUserCode; ++userCode)
        box->addItem(m_userCodeText(FormatUserCode(userCode)), FormatUserCode(userCode));
    return box;
}

void UserCodeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The cast skips editors not made by createEditor.
    if (auto* box = qobject_cast<QComboBox*>(editor))
        ChooseUserCode(*box, index.data(Qt::EditRole).toString());
}

void UserCodeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor))
        model->setData(index, ChosenUserCode(*box), Qt::EditRole);
}
