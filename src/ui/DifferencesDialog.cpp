/*
 * Builds a tree of differences in a QStandardItemModel. AddGroup opens a bold caption row spanning
 * all columns. AddRow appends to the last group the place, the two marked values and, in a Choose
 * dialog, a combo box set as the widget of the fourth cell. Each row is also kept in m_rows with
 * its group and position, so Choices, SetChoice and RowTexts address rows in the order they were
 * added. Every combo change, AfterCreate and SetChoicesChanged pass the whole choice list to the
 * caller's callback, while ApplyLanguage rewrites the headers, button texts and combo texts and
 * then refits the columns.
 */
#include "ui/DifferencesDialog.h"

#include "lang/LanguageTexts.h"
#include "ops/ApplyPlan.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column indexes of the model; kChoice exists only in the four-column model of a Choose dialog.
enum Column { kPlace, kStation, kOther, kChoice };

// Order of the items in every choice box: item i holds kChoices[i], which ApplyLanguage relies on
// to relabel by index, and item 0 makes Write the selection of a new row.
constexpr ApplyChoice kChoices[] = {ApplyChoice::Write, ApplyChoice::Take, ApplyChoice::Leave};

// Both values of a row are what differs: marked alike.
const QColor kMarked(255, 236, 179);

// A read-only cell; marked cells get the shared highlight, so both values of a differing row stand
// out together.
QStandardItem* ValueItem(const QString& text, bool marked) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    if (marked)
        item->setBackground(kMarked);
    return item;
}

}  // namespace

// Leave falls out of the switch to the final return, so any value other than Write and Take gets
// the Leave text.
QString ApplyChoiceText(ApplyChoice choice) {
    switch (choice) {
        case ApplyChoice::Write:
            return Lang("Label_ChoiceWrite");
        case ApplyChoice::Take:
            return Lang("Label_ChoiceTake");
        case ApplyChoice::Leave:
            break;
    }
    return Lang("Label_ChoiceLeave");
}

DifferencesDialog::DifferencesDialog(QWidget* owner, Kind kind, Captions captions)
    : BaseBoxForm(owner), m_kind(kind), m_captions(captions) {
    setObjectName(kind == Kind::Choose ? "DifferencesForm" : "DifferencesViewForm");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    // Four columns only for Choose; a ReadOnly dialog has no choice column.
    m_model = new QStandardItemModel(0, kind == Kind::Choose ? 4 : 3, this);
    m_tree = new QTreeView(m_background);
    m_tree->setObjectName("Tree_Differences");
    m_tree->setModel(m_model);
    m_tree->setRootIsDecorated(true);
    m_tree->setAlternatingRowColors(false);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The last column stretches, which is why FitColumns sizes every column but the last.
    m_tree->header()->setStretchLastSection(true);
    m_notesLabel = new QLabel(m_background);
    m_notesLabel->setObjectName("Label_DifferencesNotes");
    m_notesLabel->setWordWrap(true);
    m_notesLabel->setStyleSheet(QStringLiteral("color: #8a4b00;"));
    // Hidden until SetNotes gives a non-empty list.
    m_notesLabel->setVisible(false);

    auto* layout = new QVBoxLayout(m_background);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_notesLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);
    // A ReadOnly dialog keeps only Cancel, which ApplyLanguage relabels as Close and which Enter
    // presses.
    if (kind == Kind::ReadOnly) {
        m_okButton->setVisible(false);
        m_cancelButton->setDefault(true);
    } else {
        m_okButton->setObjectName("Btn_ApplyDifferences");
    }
    resize(900, 540);
}

DifferencesDialog::~DifferencesDialog() = default;

void DifferencesDialog::ApplyLanguage() {
    BaseBoxForm::ApplyLanguage();
    // The keys are kept as given and translated on every call, so the title follows a language
    // change.
    setWindowTitle(Lang(m_captions.titleKey));
    QStringList headers{Lang("Label_DiffPlace"), Lang("Label_DiffStation"),
                        Lang(m_captions.otherSideKey)};
    if (m_kind == Kind::Choose) {
        headers << Lang("Label_DiffChoice");
        m_okButton->setText(Lang("Btn_ApplyDifferences"));
    } else {
        m_cancelButton->setText(Lang("APP_Close"));
    }
    m_model->setHorizontalHeaderLabels(headers);
    // ReadOnly rows have no box and are skipped.
    for (const Row& row : m_rows) {
        if (!row.choice)
            continue;
        for (int i = 0; i < row.choice->count(); ++i)
            row.choice->setItemText(i, ApplyChoiceText(kChoices[i]));
    }
    // The buttons are laid out: as wide as their texts need.
    for (QPushButton* button : {m_okButton, m_cancelButton})
        button->setFixedWidth(std::max(kBoxButtonWidth + 20, button->sizeHint().width()));
    // Text widths change with the language, so the columns are refitted.
    FitColumns();
}

void DifferencesDialog::AfterCreate() {
    // Gives the callback the initial choices of all rows once the dialog is built.
    ChoicesChanged();
}

void DifferencesDialog::showEvent(QShowEvent* event) {
    BaseBoxForm::showEvent(event);
    // Fits the columns again when shown, as rows may have been added after the last ApplyLanguage.
    FitColumns();
}

void DifferencesDialog::AddGroup(const QString& caption) {
    m_group = new QStandardItem(caption);
    m_group->setEditable(false);
    QFont bold = m_group->font();
    bold.setBold(true);
    m_group->setFont(bold);
    m_model->appendRow(m_group);
    // The caption row spans all columns, so a long caption is not cut at the first column's width.
    m_tree->setFirstColumnSpanned(m_model->rowCount() - 1, QModelIndex(), true);
    m_tree->expand(m_group->index());
}

void DifferencesDialog::AddRow(const QString& place, const QString& stationValue,
                               const QString& otherValue) {
    // A row added before any group goes into a group with an empty caption.
    if (!m_group)
        AddGroup(QString());
    QList<QStandardItem*> cells{ValueItem(place, false), ValueItem(stationValue, true),
                                ValueItem(otherValue, true)};
    if (m_kind == Kind::Choose)
        cells << ValueItem(QString(), false);
    m_group->appendRow(cells);
    // Position within the group, taken after appending, so RowTexts can find the row's cells
    // again.
    Row row{m_group, m_group->rowCount() - 1, nullptr};
    if (m_kind == Kind::Choose) {
        auto* choice = new QComboBox;
        choice->setObjectName("Combo_Choice");
        for (ApplyChoice c : kChoices)
            choice->addItem(ApplyChoiceText(c), static_cast<int>(c));
        // The combo box is placed over the empty fourth cell; the view takes ownership of an index
        // widget.
        m_tree->setIndexWidget(m_model->indexFromItem(cells.at(kChoice)), choice);
        // Every change, including one made by SetChoice, reports the full list.
        connect(choice, &QComboBox::currentIndexChanged, this, [this] { ChoicesChanged(); });
        row.choice = choice;
    }
    // m_rows follows AddRow order across all groups; that order is the row index used by Choices,
    // SetChoice, ChoiceBox, RowTexts and GroupOfRow.
    m_rows.push_back(row);
    m_tree->expand(m_group->index());
}

void DifferencesDialog::SetChoicesChanged(
    std::function<void(const std::vector<ApplyChoice>&)> onChanged) {
    m_onChanged = std::move(onChanged);
    // Called at once, so the new callback sees the current choices without waiting for a change.
    ChoicesChanged();
}

void DifferencesDialog::SetNotes(const QStringList& notes) {
    // One note per line.
    m_notesLabel->setText(notes.join(QLatin1Char('\n')));
    m_notesLabel->setVisible(!notes.isEmpty());
}

std::vector<ApplyChoice> DifferencesDialog::Choices() const {
    std::vector<ApplyChoice> choices;
    // One entry per row in AddRow order; a row without a box, as in a ReadOnly dialog, counts as
    // Leave.
    for (const Row& row : m_rows) {
        choices.push_back(row.choice ? static_cast<ApplyChoice>(row.choice->currentData().toInt())
                                     : ApplyChoice::Leave);
    }
    return choices;
}

void DifferencesDialog::SetChoice(int row, ApplyChoice choice) {
    // at() throws std::out_of_range for a row outside 0..RowCount()-1.
    QComboBox* box = m_rows.at(static_cast<std::size_t>(row)).choice;
    if (box)
        box->setCurrentIndex(box->findData(static_cast<int>(choice)));
}

QComboBox* DifferencesDialog::ChoiceBox(int row) const {
    return m_rows.at(static_cast<std::size_t>(row)).choice;
}

QStringList DifferencesDialog::RowTexts(int row) const {
    const Row& r = m_rows.at(static_cast<std::size_t>(row));
    QStringList texts;
    // Reads the cells back from the model through the stored group and position; the choice column
    // is left out.
    for (int column : {kPlace, kStation, kOther})
        texts << r.group->child(r.index, column)->text();
    return texts;
}

QStringList DifferencesDialog::GroupCaptions() const {
    QStringList captions;
    // The top-level rows of the model are exactly the groups, in the order they were added.
    for (int i = 0; i < m_model->rowCount(); ++i)
        captions << m_model->item(i)->text();
    return captions;
}

QString DifferencesDialog::GroupOfRow(int row) const {
    return m_rows.at(static_cast<std::size_t>(row)).group->text();
}

QString DifferencesDialog::NotesText() const {
    return m_notesLabel->text();
}

void DifferencesDialog::ChoicesChanged() {
    // Nothing happens until a callback has been set.
    if (m_onChanged)
        m_onChanged(Choices());
}

void DifferencesDialog::FitColumns() {
    // Stops before the last column, which the header stretches to fill the rest.
    for (int column = 0; column < m_model->columnCount() - 1; ++column)
        m_tree->resizeColumnToContents(column);
}
