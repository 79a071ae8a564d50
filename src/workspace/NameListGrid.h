#pragma once
// The grid of the NameList page and how its cells look: the DIP switch picture of a user code,
// the call-button picture list of the "Button Position" column, text cells limited to their
// column's length. Tab and Enter move to the next cell.

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableView>

#include <vector>

// One item of a button picture list: button number n with its picture and " [BUTTON-n]", or
// the value -1 without picture and " None".
struct ButtonItem {
    int value = -1;
    QString text;
    QPixmap small;
    QPixmap large;
};

// The items of the "Button Position" column and of the two control button selectors.
class ButtonItemList {
public:
    void Clear() { m_items.clear(); }
    void Add(ButtonItem item) { m_items.push_back(std::move(item)); }
    const std::vector<ButtonItem>& Items() const { return m_items; }
    // nullptr when no item has that value.
    const ButtonItem* Find(int value) const;
    QSize SmallSize() const;

private:
    std::vector<ButtonItem> m_items;
};

// Paints the DIP switch of the row's user code (the cell value "1".."32").
class DipPictureDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Text cells: the editor takes at most the column's length; Enter moves on like Tab.
class TextCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;
};

// The "Button Position" column: the picture and text of the item whose value is the cell's
// button number (nothing when no item has it), chosen from a picture list.
class ButtonPositionDelegate : public TextCellDelegate {
    Q_OBJECT
public:
    ButtonPositionDelegate(const ButtonItemList& items, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    const ButtonItemList& m_items;
};

// Fills a combo box with the picture list (icons at the small size).
void FillButtonCombo(class QComboBox* combo, const ButtonItemList& items);

// The grid: Enter on a cell that is not being edited moves to the next cell, like Tab. Escape,
// in a cell editor or on the grid, asks for the row's stored values back (RowEditCancelled).
class NameListGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

signals:
    void RowEditCancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};
