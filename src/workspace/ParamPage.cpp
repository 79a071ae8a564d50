/*
 * Builds the Parameter page, one grid row per parameter-table entry with a number box or a choice
 * box, and moves values between those editors and the device record. ShowValue fills an editor and
 * marks it when the value lies outside the entry's range. Mark and Unmark keep each row's
 * outOfRange flag and its editor's look in step. StoreParams writes back only unmarked rows, so an
 * outside value from the record stays there until the user corrects it. The download stores first,
 * then refuses to send clamped typing or any range problem still in the record.
 */
#include "workspace/ParamPage.h"

#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "lang/LanguageTexts.h"
#include "ops/DownloadOps.h"
#include "ops/RecordChecks.h"
#include "ui/InputRefusal.h"
#include "ui/OperationRuns.h"
#include "ui/PageContext.h"
#include "ui/PageWidgets.h"
#include "ui/RangeSpinBox.h"
#include "ui/StationCommand.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The minimum width of every editor, number or choice, so the editor column lines up.
constexpr int kEditorWidth = 150;

// A number box named after the entry's editorName, limited to its minimum..maximum, with
// acceleration so a held arrow key steps faster.
RangeSpinBox* MakeSpin(QWidget* parent, const ParamSpec& param) {
    auto* spin = new RangeSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(param.editorName));
    spin->setRange(param.minimum, param.maximum);
    spin->setMinimumHeight(24);
    spin->setMinimumWidth(kEditorWidth);
    spin->setAccelerated(true);
    return spin;
}

// One empty item per item key, filled with text by ApplyLanguage; item i stands for the value
// minimum + i, as ShowValue and StoreParams count it.
QComboBox* MakeBox(QWidget* parent, const ParamSpec& param) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(param.editorName));
    for (std::size_t i = 0; i < param.itemKeys.size(); ++i)
        box->addItem(QString());
    // As wide as its longest choice in the language in force, also after a switch back to a
    // shorter language.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumHeight(24);
    box->setMinimumWidth(kEditorWidth);
    return box;
}

}  // namespace

ParamPage::ParamPage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(12, 12, 12, 12);
    page->setSpacing(12);

    m_devParamGroup = new QGroupBox(this);
    m_devParamGroup->setObjectName("GB_DevParam");
    auto* grid = new QGridLayout(m_devParamGroup);
    grid->setContentsMargins(14, 14, 14, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);

    int r = 0;
    for (const ParamSpec& param : ParamTable()) {
        Row row{&param, nullptr, nullptr, MakeCaption(m_devParamGroup, param.captionKey),
                MakeCaption(m_devParamGroup, param.descriptionKey)};
        QWidget* editor = nullptr;
        // The row's place in m_rows, captured by the handlers below; it stays right because rows
        // are only appended here, never removed or reordered.
        const std::size_t index = m_rows.size();
        if (param.IsChoice()) {
            row.box = MakeBox(m_devParamGroup, param);
            // Any index change flags the workspace as changed, including changes made by
            // ShowValue.
            connect(row.box, &QComboBox::currentIndexChanged, this,
                    [this] { Context().SetDataChanged(); });
            // A choice made by the user corrects a value from the file.
            connect(row.box, &QComboBox::activated, this, [this, index] { Unmark(index); });
            editor = row.box;
        } else {
            row.spin = MakeSpin(m_devParamGroup, param);
            connect(row.spin, &QSpinBox::valueChanged, this,
                    [this] { Context().SetDataChanged(); });
            // While ShowValue sets a value (m_showing true) the change must not clear the mark it
            // has just set; only a change by the user unmarks.
            connect(row.spin, &QSpinBox::valueChanged, this, [this, index] {
                if (!m_showing)
                    Unmark(index);
            });
            // Typing unmarks at once, before the box commits a value.
            connect(row.spin->Editor(), &QLineEdit::textEdited, this,
                    [this, index] { Unmark(index); });
            // What the box cannot take is said where it is typed.
            connect(row.spin, &RangeSpinBox::TypedAboveRange, this, [this, index](qlonglong typed) {
                SayAtEditor(index, QString::number(typed), Lang("APP_ValueAboveRange"));
            });
            // A refused key has no number to name, so the message leaves the typed part out.
            connect(row.spin, &RangeSpinBox::KeyRefused, this,
                    [this, index] { SayAtEditor(index, QString(), Lang("APP_DigitsOnly")); });
            editor = row.spin;
        }
        row.description->setStyleSheet(QStringLiteral("color: #4a5568;"));
        // A description longer than the room beside the editors continues on a second line.
        row.description->setWordWrap(true);
        grid->addWidget(row.caption, r, 0);
        grid->addWidget(editor, r, 1);
        grid->addWidget(row.description, r, 2);
        m_rows.push_back(row);
        ++r;
    }
    // Only the description column stretches, so captions and editors keep their widths.
    grid->setColumnStretch(2, 1);
    page->addWidget(m_devParamGroup);

    auto* actions = new QGridLayout;
    actions->setContentsMargins(14, 0, 14, 0);
    actions->setHorizontalSpacing(12);
    actions->setVerticalSpacing(8);
    m_resetParamsButton = MakePageButton(this, "Btn_ResetParams", 170);
    m_parameterDownloadButton = MakePageButton(this, "Btn_ParameterDownload", 170);
    m_restoreToDefaultCaption = MakeCaption(this, "Label_PRestoreToDefault");
    m_downloadParamCaption = MakeCaption(this, "Label_PDownLoadParam");
    m_restoreToDefaultCaption->setWordWrap(true);
    m_downloadParamCaption->setWordWrap(true);
    actions->addWidget(m_resetParamsButton, 0, 0);
    actions->addWidget(m_restoreToDefaultCaption, 0, 1);
    actions->addWidget(m_parameterDownloadButton, 1, 0);
    actions->addWidget(m_downloadParamCaption, 1, 1);
    actions->setColumnStretch(1, 1);
    page->addLayout(actions);
    page->addStretch(1);

    connect(m_parameterDownloadButton, &QPushButton::clicked, this,
            [this] { onParameterDownloadClicked(); });
    connect(m_resetParamsButton, &QPushButton::clicked, this, [this] { onResetParamsClicked(); });
    // The page starts with the default values (nothing sent, record unchanged).
    RestoreDefaults();
}

// Every text is set again in the language now in force.
void ParamPage::ApplyLanguage() {
    WorkPageBase::ApplyLanguage();
    m_devParamGroup->setTitle(Lang("Label_GBDevParam"));
    for (Row& row : m_rows) {
        row.caption->setText(Lang(row.param->captionKey));
        row.description->setText(Lang(row.param->descriptionKey));
        // In place: the selected index stays.
        for (std::size_t i = 0; row.box && i < row.param->itemKeys.size(); ++i)
            row.box->setItemText(static_cast<int>(i), Lang(row.param->itemKeys[i]));
        // A marked row is marked again with the record's value so that its tooltip names the
        // caption in the new language.
        if (row.outOfRange)
            Mark(row, ParamValue(Context().Device(), *row.param));
    }
    m_resetParamsButton->setText(Lang("Btn_ResetParams"));
    m_parameterDownloadButton->setText(Lang("Btn_ParameterDownload"));
    m_restoreToDefaultCaption->setText(Lang("Label_PRestoreToDefault"));
    m_downloadParamCaption->setText(Lang("Label_PDownLoadParam"));
    // Uses the link state kept by LinkChanged, since this call can come at any time.
    EnableForStation(m_parameterDownloadButton, m_linked);
}

void ParamPage::LinkChanged(bool linked) {
    m_linked = linked;
    EnableForStation(m_parameterDownloadButton, linked);
}

void ParamPage::RecordChanged(RecordParts parts) {
    if (parts & kRecordParams)
        ShowParams();
}

void ParamPage::StoreToRecord() {
    StoreParams();
}

// m_showing brackets the whole call so the valueChanged handler leaves marks alone; Unmark first
// clears any old mark, so a value now in range leaves the editor plain.
void ParamPage::ShowValue(Row& row, int value) {
    m_showing = true;
    Unmark(row);
    if (row.spin)
        row.spin->TakeCorrection();  // shown from the record: nothing was typed
    if (!row.param->InRange(value)) {
        // A value from a file outside the range: shown as it is and marked until corrected;
        // it stays in the record (nothing changes without the user) and is never sent.
        if (row.spin) {
            row.spin->ShowOutside(value);
        } else {
            // Index -1 leaves the choice box without a selection, which StoreParams then skips.
            row.box->setCurrentIndex(-1);
        }
        Mark(row, value);
    } else if (row.spin) {
        row.spin->setValue(value);
    } else {
        // With minimum 1, a value of 3 selects item 2.
        row.box->setCurrentIndex(value - row.param->minimum);
    }
    m_showing = false;
}

// The tooltip reads "caption: value (range)", built from the value passed in, not from the editor.
void ParamPage::Mark(Row& row, int value) {
    row.outOfRange = true;
    QWidget* editor = row.spin ? static_cast<QWidget*>(row.spin) : row.box;
    editor->setStyleSheet(QStringLiteral("background-color: #fde2e1; color: #8b1c13;"));
    editor->setToolTip(QStringLiteral("%1: %2 (%3)")
                           .arg(Lang(row.param->captionKey))
                           .arg(value)
                           .arg(ParamRangeText(*row.param)));
}

void ParamPage::Unmark(Row& row) {
    if (!row.outOfRange)
        return;
    row.outOfRange = false;
    if (row.spin)
        row.spin->RestoreRange();
    QWidget* editor = row.spin ? static_cast<QWidget*>(row.spin) : row.box;
    editor->setStyleSheet(QString());
    editor->setToolTip(QString());
}

// Only number rows get these messages; an index past the rows or a choice row does nothing. With
// typed "700" and range "1 - 99" the first line is "Unlock Timing: 700 (1 - 99)"; with typed empty
// the ": 700" part is left out.
void ParamPage::SayAtEditor(std::size_t index, const QString& typed, const QString& why) {
    if (index >= m_rows.size() || !m_rows[index].spin)
        return;
    const Row& row = m_rows[index];
    // "Unlock Timing: 700 (1 - 99)" as the download's message names it, then why.
    const QString value = typed.isEmpty() ? QString() : QStringLiteral(": ") + typed;
    ShowInputRefusal(row.spin,
                     QStringLiteral("%1%2 (%3)\n%4")
                         .arg(Lang(row.param->captionKey), value, ParamRangeText(*row.param), why));
}

void ParamPage::Unmark(std::size_t index) {
    if (index < m_rows.size())
        Unmark(m_rows[index]);
}

void ParamPage::ShowParams() {
    const DeviceRecord& device = Context().Device();
    for (Row& row : m_rows)
        ShowValue(row, ParamValue(device, *row.param));
}

// Marked rows are skipped, so their outside values stay in the record.
void ParamPage::StoreParams() {
    DeviceRecord& device = Context().Device();
    for (Row& row : m_rows) {
        if (row.outOfRange)
            continue;  // the record keeps the file's value until the user corrects it
        if (row.spin) {
            // interpretText commits text still being edited, so value() is what the box shows.
            row.spin->interpretText();
            SetParamValue(device, *row.param, row.spin->value());
        } else if (row.box->currentIndex() >= 0) {
            SetParamValue(device, *row.param, row.box->currentIndex() + row.param->minimum);
        }
    }
}

// Takes each number box's kept correction, which also clears it, and makes one "caption: typed
// (range) -> shown" line per row; an empty result means nothing was clamped.
QString ParamPage::TakeCorrections() {
    QStringList lines;
    for (const Row& row : m_rows) {
        if (!row.spin)
            continue;
        if (const auto correction = row.spin->TakeCorrection()) {
            lines << QStringLiteral("%1: %2 (%3) -> %4")
                         .arg(Lang(row.param->captionKey))
                         .arg(correction->typed)
                         .arg(ParamRangeText(*row.param))
                         .arg(correction->shown);
        }
    }
    if (lines.isEmpty())
        return QString();
    // The lines follow one header and end with the note that nothing was sent.
    return QStringLiteral(
               "Values outside their ranges were put to the nearest allowed value "
               "(the allowed values in brackets):\n") +
           lines.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nNothing was sent. Check the values shown and download again.");
}

// The editors change, so the constructor's handlers flag the workspace as changed; the record gets
// these values only when StoreParams runs.
void ParamPage::RestoreDefaults() {
    for (Row& row : m_rows)
        ShowValue(row, row.param->defaultValue);
}

void ParamPage::onResetParamsClicked() {
    RestoreDefaults();
}

// StoreParams runs before the command so the checks in prepare see the edits; clamped typing is
// reported first, with its own message, before the record's range problems.
void ParamPage::onParameterDownloadClicked() {
    // The edits reach the record even when nothing can be sent.
    StoreParams();
    StationCommand download;
    download.prepare = [this] {
        // Data the station must not get: said as what it is, not as a bus failure.
        const QString corrected = TakeCorrections();
        if (!corrected.isEmpty())
            ShowErrorAndAbort(corrected);
        // Values outside their ranges still in the record, such as file values kept by marked
        // rows, which StoreParams left in place.
        const QStringList outside = ParamRangeProblems(Context().Device());
        if (!outside.isEmpty())
            ShowErrorAndAbort(ParamRangeMessage(outside));
    };
    download.operation = [this] { DownloadParameters(Context().Runner(), Context().Device()); };
    download.successKey = "APP_DownloadSucc";
    // The run is logged with the device record and the note that parameters were written.
    download.record = DeviceRun(OperationKind::Download, Context().Device(),
                                QStringLiteral("parameters written"));
    RunStationCommand(Context(), download);
}
