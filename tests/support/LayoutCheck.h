#pragma once
// Layout checks of the window tests: every text at least 40% longer than English, and the
// controls whose text does not fit (labels, buttons, check boxes, drop-down lists, group-box
// titles, tab captions, column headers, grid cells of up to ten characters), grids that scroll
// sideways, and controls that overlap a sibling or that leave the window.
// An elided text is a text that does not fit.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QByteArray>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>

#include <algorithm>

#include "lang/LangDefaults.h"

// Every text of the table at least 40% longer ("Save" -> "Save S").
inline QByteArray LongerLanguageFile() {
    QByteArray bytes = "\xEF\xBB\xBF";
    for (const LangEntry& entry : LangDefaults()) {
        const QString text = QString::fromUtf8(entry.text);
        const int extra = std::max(2, int(text.size() * 0.4 + 0.5));
        bytes +=
            QByteArray(entry.key) + '=' + (text + u' ' + text.left(extra - 1)).toUtf8() + "\r\n";
    }
    return bytes;
}

namespace layout_check {

// The width of the widest line of `text` (mnemonic ampersands left out).
inline int WidestLine(const QFontMetrics& metrics, QString text, bool mnemonic) {
    if (mnemonic)
        text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The widest single word: a wrapped text cannot be narrower.
inline int WidestWord(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// The controls that must not overlap their siblings: everything of ours with a name.
inline bool IsPlacedControl(const QWidget* w) {
    if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) ||
        w->isWindow())
        return false;
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QTabWidget*>(w);
}

// The longest cell text a grid must show whole; longer ones may end in "..." (their tool tip
// shows them).
inline constexpr int kWholeCellText = 10;

}  // namespace layout_check

// Grids of `root` that scroll sideways, and cells of up to ten characters (by their own text or
// the text their delegate paints) narrower than their delegate needs.
inline QStringList GridMisfits(QWidget* root) {
    using namespace layout_check;
    QStringList misfits;
    for (QTableView* grid : root->findChildren<QTableView*>()) {
        if (!grid->isVisibleTo(root) || !grid->model())
            continue;
        const QString name = grid->objectName();
        if (grid->horizontalScrollBar()->isVisibleTo(root))
            misfits << QStringLiteral("%1 scrolls sideways").arg(name);
        QStyleOptionViewItem option;
        option.initFrom(grid);
        option.widget = grid;
        option.font = grid->font();
        option.fontMetrics = grid->fontMetrics();
        option.decorationSize = grid->iconSize().isValid()
                                    ? grid->iconSize()
                                    : QSize(grid->style()->pixelMetric(QStyle::PM_SmallIconSize),
                                            grid->style()->pixelMetric(QStyle::PM_SmallIconSize));
        const QAbstractItemModel* model = grid->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            if (grid->isColumnHidden(column))
                continue;
            const int width = grid->columnWidth(column);
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, column);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.size() > kWholeCellText)
                    continue;
                const int needed =
                    grid->itemDelegateForIndex(index)->sizeHint(option, index).width();
                if (needed > width + 1) {
                    misfits << QStringLiteral("%1 column %2 row %3 \"%4\" (%5 > %6)")
                                   .arg(name)
                                   .arg(column)
                                   .arg(row)
                                   .arg(text)
                                   .arg(needed)
                                   .arg(width);
                    break;  // one row a column says enough
                }
            }
        }
    }
    return misfits;
}

// Controls of `root` whose text does not fit, that overlap a sibling, or that reach outside
// `window`.
inline QStringList Misfits(QWidget* root, QWidget* window) {
    using namespace layout_check;
    QStringList misfits;
    const QRect inside = window->rect();
    auto check = [&](QWidget* w, int needed) {
        if (!w->isVisibleTo(root))
            return;
        if (needed > w->width() + 1)
            misfits
                << QStringLiteral("%1 (%2 > %3)").arg(w->objectName()).arg(needed).arg(w->width());
        const QRect placed(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!inside.contains(placed))
            misfits << QStringLiteral("%1 outside the window").arg(w->objectName());
    };
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        const int frame =
            2 * label->margin() + std::max(0, label->indent()) + 2 * label->frameWidth();
        if (label->wordWrap()) {
            if (label->isVisibleTo(root) &&
                label->heightForWidth(label->width()) > label->height() + 1)
                misfits << label->objectName() + QStringLiteral(" (wrapped text cut)");
            check(label, WidestWord(label->fontMetrics(), label->text()) + frame);
            continue;
        }
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        check(label, rich ? label->sizeHint().width()
                          : WidestLine(label->fontMetrics(), label->text(), false) + frame);
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty())
            continue;
        check(button, std::max(button->sizeHint().width(),
                               WidestLine(button->fontMetrics(), button->text(), true)));
        // A caption of several lines needs their height.
        const int lines = int(button->text().count(QLatin1Char('\n'))) + 1;
        if (lines > 1 && button->isVisibleTo(root) &&
            lines * button->fontMetrics().height() + 4 > button->height())
            misfits << QStringLiteral("%1 (%2 lines in %3 px)")
                           .arg(button->objectName())
                           .arg(lines)
                           .arg(button->height());
    }
    for (QComboBox* box : root->findChildren<QComboBox*>())
        check(box, box->minimumSizeHint().width());
    for (QGroupBox* group : root->findChildren<QGroupBox*>()) {
        if (group->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, group);
        const int needed = std::max(title.right() + 1,
                                    WidestLine(group->fontMetrics(), group->title(), true) + 2 * 8);
        check(group, needed);
    }
    for (QTabBar* bar : root->findChildren<QTabBar*>()) {
        if (!bar->isVisibleTo(root) || bar->count() == 0)
            continue;
        // A bar narrower than its tabs elides or scrolls its captions.
        if (bar->sizeHint().width() > bar->width() + 1)
            misfits << QStringLiteral("%1 tabs (%2 > %3)")
                           .arg(bar->parentWidget() ? bar->parentWidget()->objectName()
                                                    : bar->objectName())
                           .arg(bar->sizeHint().width())
                           .arg(bar->width());
    }
    for (QHeaderView* header : root->findChildren<QHeaderView*>()) {
        if (!header->isVisibleTo(root) || header->orientation() != Qt::Horizontal ||
            !header->model())
            continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // A header that wraps its captions needs the widest word, and the lines must fit its
        // height.
        const bool wraps = header->defaultAlignment() & Qt::TextWordWrap;
        // Sections with a selection show their captions in bold.
        QFont font = header->font();
        if (header->highlightSections())
            font.setBold(true);
        const QFontMetrics metrics(font);
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section) || header->sectionSize(section) == 0)
                continue;
            const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
            const int needed =
                (wraps ? WidestWord(metrics, text) : WidestLine(metrics, text, false)) + 2 * margin;
            if (wraps) {
                const QRect lines = metrics.boundingRect(
                    QRect(0, 0, header->sectionSize(section) - 2 * margin, 1000), Qt::TextWordWrap,
                    text);
                if (lines.height() > header->height())
                    misfits << QStringLiteral("%1 column %2 \"%3\" (wrapped text cut)")
                                   .arg(header->parentWidget()->objectName())
                                   .arg(section)
                                   .arg(text);
            }
            if (needed > header->sectionSize(section) + 1)
                misfits << QStringLiteral("%1 column %2 \"%3\" (%4 > %5)")
                               .arg(header->parentWidget()->objectName())
                               .arg(section)
                               .arg(text)
                               .arg(needed)
                               .arg(header->sectionSize(section));
        }
    }
    misfits << GridMisfits(root);
    // Overlapping siblings.
    QList<QWidget*> parents = root->findChildren<QWidget*>();
    parents.prepend(root);
    for (QWidget* parent : parents) {
        if (!parent->isVisibleTo(root) && parent != root)
            continue;
        QList<QWidget*> placed;
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && w->isVisibleTo(root) && IsPlacedControl(w) && !w->size().isEmpty())
                placed << w;
        }
        for (int i = 0; i < placed.size(); ++i)
            for (int j = i + 1; j < placed.size(); ++j) {
                const QRect both = placed[i]->geometry().intersected(placed[j]->geometry());
                if (both.width() > 1 && both.height() > 1)
                    misfits << QStringLiteral("%1 overlaps %2")
                                   .arg(placed[i]->objectName(), placed[j]->objectName());
            }
    }
    return misfits;
}
