#include "workspace/StationCompare.h"

#include "device/ButtonLayout.h"
#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "lang/LanguageTexts.h"
#include "ops/ApplyOps.h"
#include "ops/ApplyPlan.h"
#include "ops/ButtonCheck.h"
#include "ui/DifferencesDialog.h"
#include "ui/OperationRuns.h"
#include "ui/PageContext.h"
#include "ui/StationCommand.h"

#include <algorithm>

namespace {

// The dialog's groups: the panel string and the button map are one.
const char* GroupKey(RecordPart part) {
    switch (part) {
        case RecordPart::Param:
            return "Label_DiffGroupParams";
        case RecordPart::Project:
            return "Label_PProjectName";
        case RecordPart::Device:
            return "Label_PBlockName";
        case RecordPart::Panel:
        case RecordPart::Map:
            return "Label_DiffGroupPanels";
        case RecordPart::Name:
            break;
    }
    return "Label_DiffGroupNames";
}

// A value as the pages show it: a parameter in words or with its unit, nothing as a dash.
QString ShownValue(const RecordDifference& d, const QString& value) {
    if (value.isEmpty())
        return QStringLiteral("\u2014");
    if (d.part == RecordPart::Param) {
        bool number = false;
        const int n = value.toInt(&number);
        if (const ParamSpec* param = FindParam(d.key); param && number)
            return ParamValueText(*param, n);
    }
    return value;
}

// Where a difference is, in the current language: a flat by its user code.
QString ShownPlace(const RecordDifference& d) {
    const bool flat = UserCodeOfKey(d.key) > 0;
    if (d.part == RecordPart::Name && flat)
        return Lang("Label_PUserCode") + QLatin1Char(' ') + d.key;
    if (d.part == RecordPart::Map && flat)
        return FormatLangText(Lang("Label_DiffFlatButton"), d.key);
    return DifferencePlace(d);
}

bool Takes(const std::vector<ApplyItem>& items, std::initializer_list<RecordPart> parts) {
    return std::any_of(items.begin(), items.end(), [&](const ApplyItem& item) {
        return item.choice == ApplyChoice::Take &&
               std::find(parts.begin(), parts.end(), item.difference.part) != parts.end();
    });
}

// The pages show what was taken into the workspace, which is then changed.
void ShowTaken(PageContext& context, const std::vector<ApplyItem>& items) {
    OpProgress& pages = context.Progress();
    if (Takes(items, {RecordPart::Param}))
        pages.Stored(UploadPart::DeviceProperty);
    if (Takes(items, {RecordPart::Project}))
        pages.Stored(UploadPart::ProjectName);
    if (Takes(items, {RecordPart::Device}))
        pages.Stored(UploadPart::DeviceName);
    if (Takes(items, {RecordPart::Panel})) {
        // The button positions belong to the panels now in the workspace.
        context.SetSavePanelStr(
            PanelConfigFromString(context.Device().NameListModel()).PanelString());
    }
    if (Takes(items, {RecordPart::Panel, RecordPart::Map, RecordPart::Name}))
        pages.Stored(UploadPart::NameList);
    context.SetDataChanged();
}

// Whether a difference chosen Take is gone from the workspace: its station value went in.
bool TookAny(const DeviceRecord& station, const DeviceRecord& workspace, const ApplyPlan& plan) {
    const RecordDifferences taken = plan.WithChoice(ApplyChoice::Take);
    if (taken.empty())
        return false;
    const RecordDifferences now = CompareRecords(station, workspace);
    return std::any_of(taken.begin(), taken.end(), [&now](const RecordDifference& d) {
        return std::none_of(now.begin(), now.end(), [&d](const RecordDifference& n) {
            return n.part == d.part && n.key == d.key;
        });
    });
}

QString Lines(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

// The end of an apply that ran: what was written, verified and taken, or what the read-back
// found instead.
void ShowApplyResult(const ApplyResult& result) {
    const QString summary = Lines(ApplyResultLines(result));
    if (result.Verified()) {
        ShowInfoBox(Lang("APP_ApplyVerified") + QStringLiteral("\n\n") + summary);
        return;
    }
    QStringList failures;
    for (const RecordDifference& failure : result.failed)
        failures << VerifyFailureText(failure);
    ShowErrorBox(Lang("APP_ApplyNotVerified") + QStringLiteral("\n\n") + Lines(failures) +
                 QStringLiteral("\n\n") + summary);
}

// Reads the station into a record of its own; nothing when the read did not end.
std::unique_ptr<DeviceRecord> ReadStation(PageContext& context) {
    std::unique_ptr<DeviceRecord> station;
    StationCommand read;
    // What the pages hold is what is compared.
    read.prepare = [&context] { context.StoreToDevice(); };
    read.operation = [&] { station = ReadStationRecord(context.Runner(), context.Progress()); };
    read.cancellable = true;
    if (!RunStationCommand(context, read))
        station.reset();
    return station;
}

void Apply(PageContext& context, const DeviceRecord& station, std::vector<ApplyItem> items) {
    DeviceRecord& workspace = context.Device();
    const ApplyPlan plan(station, workspace, std::move(items));
    if (plan.Frames().WritesNothing() && plan.WithChoice(ApplyChoice::Take).empty()) {
        ShowInfoBox(Lang("APP_ApplyNothing"));
        return;
    }
    ApplyResult result;
    StationCommand apply;
    apply.prepare = [&] {
        // The button assignment is checked as a download checks it before the map goes out.
        if (plan.Frames().buttonMap)
            CheckButtonPositions(workspace);
        if (plan.NeedsConfirmation() &&
            !ConfirmDestructive(Lines(ApplyPlanNotes(plan)) + QStringLiteral("\n\n") +
                                Lang("APP_ApplyConfirm")))
            SilentAbort();
    };
    // Recorded with the record as the window then knows the station; a write the station did
    // not keep is the run's failure.
    std::exception_ptr notVerified;
    apply.record = DeviceRun(OperationKind::Apply, workspace,
                             QStringLiteral("the differences chosen written and verified"));
    apply.record->handledFailure = &notVerified;
    apply.operation = [&] {
        result = ExecuteApply(context.Runner(), plan, workspace, context.Progress());
        if (!result.Verified())
            notVerified = std::make_exception_ptr(
                OpFailure(QString(), ApplyResultLines(result).join(QLatin1Char('\n'))));
    };
    apply.cancellable = true;
    const bool ran = RunStationCommand(context, apply);
    // The values chosen Take went in before the first frame: a write that failed later does
    // not take them back.
    if (TookAny(station, workspace, plan))
        ShowTaken(context, plan.Items());
    if (ran)
        ShowApplyResult(result);
}

void FillDifferences(DifferencesDialog& dialog, const RecordDifferences& differences) {
    const char* group = nullptr;
    for (const RecordDifference& d : differences) {
        const char* key = GroupKey(d.part);
        if (!group || qstrcmp(group, key) != 0) {
            group = key;
            dialog.AddGroup(Lang(key));
        }
        dialog.AddRow(ShownPlace(d), ShownValue(d, d.stationValue),
                      ShownValue(d, d.workspaceValue));
    }
}

}  // namespace

void FillRecordDifferences(DifferencesDialog& dialog, const DeviceRecord& station,
                           const DeviceRecord& workspace) {
    FillDifferences(dialog, CompareRecords(station, workspace));
}

QStringList ApplyPlanNotes(const ApplyPlan& plan) {
    QStringList notes;
    if (plan.Frames().clearNameList) {
        QStringList codes;
        for (int code : plan.EntriesRemoved())
            codes << FormatUserCode(code);
        notes << FormatLangText(Lang("APP_ApplyNoteClearNames"), codes.join(QStringLiteral(", ")));
    }
    if (plan.SerialDiffers())
        notes << FormatLangText(FormatLangText(Lang("APP_ApplyNoteSerial"), plan.FileSerial()),
                                plan.StationSerial());
    return notes;
}

void CompareWithStation(PageContext& context) {
    const std::unique_ptr<DeviceRecord> station = ReadStation(context);
    if (!station)
        return;
    std::vector<ApplyItem> items = ApplyPlan(*station, context.Device()).Items();
    if (items.empty()) {
        ShowInfoBox(Lang("APP_CompareSame"));
        return;
    }
    auto dialog = CreateForm<DifferencesDialog>(
        context.DialogOwner(), DifferencesDialog::Kind::Choose,
        DifferencesDialog::Captions{"Title_CompareWithStation", "Label_DiffWorkspace"});
    RecordDifferences differences;
    for (const ApplyItem& item : items)
        differences.push_back(item.difference);
    FillDifferences(*dialog, differences);
    const auto choose = [&items](const std::vector<ApplyChoice>& choices) {
        for (std::size_t i = 0; i < items.size() && i < choices.size(); ++i)
            items[i].choice = choices[i];
    };
    dialog->SetChoicesChanged([&](const std::vector<ApplyChoice>& choices) {
        choose(choices);
        dialog->SetNotes(ApplyPlanNotes(ApplyPlan(*station, context.Device(), items)));
    });
    if (ExecForm(*dialog) != QDialog::Accepted)
        return;
    choose(dialog->Choices());
    dialog.reset();
    Apply(context, *station, std::move(items));
}
