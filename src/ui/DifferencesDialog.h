#pragma once
// The differences between what the door station holds and what the window holds, as one
// dialog: rows grouped by part under a caption each, the station's value and the window's side
// by side (both marked), and per row, where the user may choose, what to do with it (write to
// the station, take into the workspace, leave). Notes above the buttons say what must be known
// before Apply (the name list cleared, another station).
//
// Two kinds: Choose (Apply and Cancel, a choice per row) for the device record, ReadOnly
// (Close) for the cards. The dialog shows what it is given; the comparison and the plan are
// the caller's (RecordCompare.h, ApplyPlan.h, CardCompare.h).

#include "ui/BaseForms.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

enum class ApplyChoice;  // ApplyPlan.h
class QComboBox;
class QLabel;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

class DifferencesDialog : public BaseBoxForm {
    Q_OBJECT
public:
    enum class Kind { Choose, ReadOnly };
    // The columns: where, the station's value, the other side's value (the workspace, the
    // card list); a Choose dialog adds the choice column.
    struct Captions {
        const char* titleKey;
        const char* otherSideKey;
    };

    DifferencesDialog(QWidget* owner, Kind kind, Captions captions);
    ~DifferencesDialog() override;
    void ApplyLanguage() override;
    void AfterCreate() override;

    // A group of rows under a caption; rows go into the last group added.
    void AddGroup(const QString& caption);
    // A row: where, the station's value, the other side's. A Choose dialog offers the three
    // choices with Write selected.
    void AddRow(const QString& place, const QString& stationValue, const QString& otherValue);
    // Called with the choices whenever one changes (and once when the dialog is shown), so
    // that the caller can say what the choices mean.
    void SetChoicesChanged(std::function<void(const std::vector<ApplyChoice>&)> onChanged);
    void SetNotes(const QStringList& notes);

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    std::vector<ApplyChoice> Choices() const;
    void SetChoice(int row, ApplyChoice choice);
    // The choice list of a row (nullptr in a ReadOnly dialog): Write, Take, Leave.
    QComboBox* ChoiceBox(int row) const;
    // The texts of a row: where, station, other side.
    QStringList RowTexts(int row) const;
    // The group captions in order, and the group of a row.
    QStringList GroupCaptions() const;
    QString GroupOfRow(int row) const;
    QString NotesText() const;

    QTreeView* m_tree = nullptr;
    QLabel* m_notesLabel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QStandardItem* group;
        int index;  // within the group
        QComboBox* choice;
    };
    void ChoicesChanged();
    void FitColumns();

    Kind m_kind;
    Captions m_captions;
    QStandardItemModel* m_model = nullptr;
    QStandardItem* m_group = nullptr;
    std::vector<Row> m_rows;
    std::function<void(const std::vector<ApplyChoice>&)> m_onChanged;
};

// The text of a choice in the current language.
QString ApplyChoiceText(ApplyChoice choice);
