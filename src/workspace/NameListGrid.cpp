/*
 * Draws and edits the cells of the name list grid. Each delegate reads its cell through the
 * model's roles. DipPictureDelegate centres a picture chosen by the raw user code.
 * TextCellDelegate caps a line editor by the column's length and, for room number and name, by
 * what the other field of the same row leaves of their shared entry. ButtonPositionDelegate shows
 * and picks items of a ButtonItemList it holds by reference, so that list must outlive it. Enter
 * in an open editor commits and moves on through the delegate's event filter; with no editor open,
 * NameListGrid handles Enter and Escape itself.
 */
#include "workspace/NameListGrid.h"

#include "device/RecordTableModel.h"
#include "lang/LanguageTexts.h"
#include "ui/BusTextValidator.h"
#include "ui/DipPictures.h"
#include "workspace/NameListFields.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace {

// Space kept on each side of a cell's picture or text; the size hints add it once per side.
constexpr int kCellPadding = 3;

// True only for a key press of Return or keypad Enter; key releases and other events give false.
bool IsEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Lets the style draw the selection and background with the text and icon removed, so the delegate
// paints its own content on top.
void PaintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index) {
    QStyleOptionViewItem opt = option;
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    (void)index;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

// The text of `field` in the row of `index`.
QString RowText(const QModelIndex& index, const QString& field) {
    const QAbstractItemModel* model = index.model();
    // Finds the column by its field name rather than a fixed position; gives an empty string when
    // there is no model or no column has the field.
    for (int column = 0; model && column < model->columnCount(); ++column) {
        const QModelIndex cell = model->index(index.row(), column);
        if (cell.data(RecordTableModel::FieldNameRole).toString() == field) {
            return cell.data(Qt::EditRole).toString();
        }
    }
    return {};
}

// Room number and name share the entry of the door station: the one being edited takes what the
// other leaves, but never less than it holds already (a longer text from a file can be
// shortened).
void LimitToTheRowsRoom(BusTextValidator& validator, const QModelIndex& index,
                        const QString& otherField) {
    // Example: the other field holds 10 characters and this cell 12, so left is 8 but the limit is
    // 12. The too long text can only shrink. With 20 in the other field, left is -2 and the limit
    // falls to own or 0.
    const int left = NameListFields::kRoomAndNameMaxLength - int(RowText(index, otherField).size());
    const int own = int(index.data(Qt::EditRole).toString().size());
    validator.SetMaxLength(std::max({left, own, 0}), Lang("APP_NameRoomNoLengthExceed"));
}

}  // namespace

// Linear search; with duplicate values the first item wins.
const ButtonItem* ButtonItemList::Find(int value) const {
    for (const ButtonItem& item : m_items) {
        if (item.value == value) {
            return &item;
        }
    }
    return nullptr;
}

// The size of the first item that has a small picture, or a default, invalid QSize when none has
// one.
QSize ButtonItemList::SmallSize() const {
    for (const ButtonItem& item : m_items) {
        if (!item.small.isNull()) {
            return item.small.size();
        }
    }
    return {};
}

void DipPictureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    PaintBackground(painter, option, index);
    // The raw value is a string turned into an int; text that is not a number gives 0. A null
    // picture leaves only the background.
    const QImage picture =
        DipGridPicture(index.data(RecordTableModel::RawValueRole).toString().toInt());
    if (picture.isNull()) {
        return;
    }
    const QRect cell = option.rect;
    // Centred in the cell; a picture larger than the cell overhangs evenly on both sides.
    const QPoint topLeft(cell.x() + (cell.width() - picture.width()) / 2,
                         cell.y() + (cell.height() - picture.height()) / 2);
    painter->drawImage(topLeft, picture);
}

QSize DipPictureDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return kDipGridSize + QSize(2 * kCellPadding, 2 * kCellPadding);
}

QWidget* TextCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // A missing or zero length role leaves the editor without a column limit.
        const int maxLength = index.data(RecordTableModel::MaxLengthRole).toInt();
        if (maxLength > 0) {
            line->setMaxLength(maxLength);
        }
        // Room numbers and names go to the door station, together in one entry.
        const QString field = index.data(RecordTableModel::FieldNameRole).toString();
        // The limit is worked out once, when the editor opens, from the other field's stored value
        // at that moment.
        if (field == NameListFields::kRoomNo) {
            LimitToTheRowsRoom(*AttachBusTextValidator(line, kRoomNoForbidden), index,
                               NameListFields::kName);
        } else if (field == NameListFields::kName) {
            LimitToTheRowsRoom(*AttachBusTextValidator(line), index, NameListFields::kRoomNo);
        }
    }
    return editor;
}

bool TextCellDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    // Enter commits and asks for the next cell, like Tab. Returning true keeps the key from the
    // line edit. Tab and Escape go to the base filter.
    if (editor && IsEnter(event)) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

ButtonPositionDelegate::ButtonPositionDelegate(const ButtonItemList& items, QObject* parent)
    : TextCellDelegate(parent), m_items(items) {}

void ButtonPositionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    PaintBackground(painter, option, index);
    const QVariant raw = index.data(RecordTableModel::RawValueRole);
    // An empty cell, or a value no item has, shows only the background.
    const ButtonItem* item = raw.isNull() ? nullptr : m_items.Find(raw.toInt());
    if (!item) {
        return;
    }
    QRect area = option.rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
    if (!item->small.isNull()) {
        const QPoint topLeft(area.x(), area.y() + (area.height() - item->small.height()) / 2);
        painter->drawPixmap(topLeft, item->small);
        area.setLeft(area.left() + item->small.width() + kCellPadding);
    }
    // The text colour follows the selection so it stays readable on the highlight.
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, item->text);
    painter->restore();
}

QSize ButtonPositionDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex&) const {
    int textWidth = 0;
    // The width fits the widest item text, so no choice is clipped. The height is the taller of
    // picture and text line, plus 2.
    for (const ButtonItem& item : m_items.Items()) {
        textWidth = std::max(textWidth, option.fontMetrics.horizontalAdvance(item.text));
    }
    const QSize picture = m_items.SmallSize();
    return {picture.width() + textWidth + 4 * kCellPadding,
            std::max(picture.height(), option.fontMetrics.height()) + 2};
}

void FillButtonCombo(QComboBox* combo, const ButtonItemList& items) {
    // Signals are blocked while refilling, so clearing and adding fire no index handlers; the list
    // ends with nothing selected.
    const QSignalBlocker blocker(combo);
    combo->clear();
    const QSize iconSize = items.SmallSize();
    if (iconSize.isValid()) {
        combo->setIconSize(iconSize);
    }
    for (const ButtonItem& item : items.Items()) {
        if (item.small.isNull()) {
            combo->addItem(item.text, item.value);
        } else {
            combo->addItem(QIcon(item.small), item.text, item.value);
        }
    }
    combo->setCurrentIndex(-1);
}

QWidget* ButtonPositionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    combo->setObjectName("ButtonPositionEditor");
    FillButtonCombo(combo, m_items);
    // A choice is taken at once.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // createEditor is const but emitting needs a non-const object. activated fires only on a
        // user's pick, not on setEditorData's setCurrentIndex. NoHint keeps the current cell.
        auto* self = const_cast<ButtonPositionDelegate*>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
    });
    return combo;
}

void ButtonPositionDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) {
        return;
    }
    const QVariant raw = index.data(RecordTableModel::RawValueRole);
    // findData gives -1 for a value not in the list, so an unknown stored value shows as no
    // selection.
    combo->setCurrentIndex(raw.isNull() ? -1 : combo->findData(raw.toInt()));
}

void ButtonPositionDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                          const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    // With nothing selected, nothing is written and the stored value stays.
    if (!combo || combo->currentIndex() < 0) {
        return;
    }
    model->setData(index, combo->currentData(), Qt::EditRole);
}

void NameListGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The editor is closed first. RevertModelCache is the hint the base delegate gives for Escape
    // inside an editor.
    QTableView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        emit RowEditCancelled();
    }
}

void NameListGrid::keyPressEvent(QKeyEvent* event) {
    // Escape with no editor open also asks for the row's stored values back.
    if (state() != EditingState && event->key() == Qt::Key_Escape) {
        emit RowEditCancelled();
        event->accept();
        return;
    }
    if (state() != EditingState && IsEnter(event)) {
        // Moves like Tab. At the last cell the index is invalid and the current cell stays; the
        // key is accepted either way.
        const QModelIndex next = moveCursor(MoveNext, event->modifiers());
        if (next.isValid()) {
            setCurrentIndex(next);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
