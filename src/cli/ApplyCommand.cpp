// kv450ctl diff FILE.ddx and kv450ctl apply FILE.ddx: compare a device file with what the door
// station holds, and write only what differs, then read it back.

#include <QJsonArray>

#include "cli/BusCommand.h"
#include "cli/CliCommand.h"
#include "cli/CliJson.h"
#include "cli/CliRecording.h"
#include "cli/CompareCommands.h"
#include "cli/CompareSupport.h"
#include "cli/TerminalProgress.h"
#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "ops/ApplyChecks.h"
#include "ops/ApplyOps.h"
#include "ops/ButtonCheck.h"
#include "ops/OperationEntries.h"
#include "ops/RecordChecks.h"

namespace {

// --json is shared by diff and apply. Apply lists it with its own options.
QCommandLineOption JsonOption() {
    return QCommandLineOption(QStringLiteral("json"), QStringLiteral("one JSON document"));
}

// A parameter's value as everywhere in the JSON (a choice as its word, a timing as a number);
// any other value as its text.
QJsonValue DifferenceValueJson(const RecordDifference& d, const QString& value) {
    // Only a parameter whose key is in the parameter table and whose value parses as an integer is
    // converted. For example, "5" for a known timing goes through ParamValueJson. An empty value,
    // meaning no entry, stays the text "".
    bool number = false;
    const int n = value.toInt(&number);
    const ParamSpec* param = d.part == RecordPart::Param ? FindParam(d.key) : nullptr;
    if (param == nullptr || !number)
        return value;
    return ParamValueJson(*param, n);
}

QJsonObject DifferenceJson(const RecordDifference& d, const char* stationName,
                           const char* otherName) {
    // The caller names the two value fields: "station"/"file" for differences, "before"/"now" for
    // verified entries and "stationHolds"/"written" for failures. The station value always goes
    // under the first name.
    return {{QStringLiteral("part"), RecordPartWord(d.part)},
            {QStringLiteral("key"), d.key},
            {QLatin1String(stationName), DifferenceValueJson(d, d.stationValue)},
            {QLatin1String(otherName), DifferenceValueJson(d, d.workspaceValue)}};
}

QJsonArray DifferencesJson(const RecordDifferences& differences, const char* stationName,
                           const char* otherName) {
    QJsonArray array;
    for (const RecordDifference& d : differences)
        array.append(DifferenceJson(d, stationName, otherName));
    return array;
}

// The file and its station when the file names the station it came from.
QJsonObject SerialJson(const QString& fileSerial, const QString& stationSerial) {
    return {
        {QStringLiteral("fileSerial"), fileSerial},
        {QStringLiteral("stationSerial"), stationSerial},
        {QStringLiteral("serialDiffers"), !fileSerial.isEmpty() && fileSerial != stationSerial}};
}

// The command line of diff and apply: the options, then the one positional argument, the
// device file, read into `device`. Nothing when the command goes on; otherwise its exit code.
std::optional<int> ParseFileCommand(const QStringList& args, const QString& command,
                                    QString (*help)(), const QList<QCommandLineOption>& options,
                                    BusArgs* parsed, QString* file, DeviceRecord& device) {
    // maxPositional is 1, so a second file argument is a usage error (exit 2), and --help ends the
    // command with 0.
    if (const auto done = ParseBusCommand(args, command, help, parsed, options, 1))
        return done;
    // No file at all is also a usage error.
    if (parsed->rest.isEmpty())
        return UsageError(command, command + QStringLiteral(" needs a device file"));
    *file = parsed->rest.first();
    // The optional exit code from reading the file is passed through as it is.
    return ReadDeviceFileArg(*file, device);
}

std::unique_ptr<DeviceRecord> ReadStation(const CommandRunner& run) {
    // The progress object lives for the upload, and Done() is called once the record is read.
    TerminalProgress progress;
    auto station = ReadStationRecord(run, progress);
    progress.Done();
    return station;
}

// The plan's question: what is written, and the two things to confirm.
QString ApplyQuestion(const ApplyPlan& plan) {
    // The frame count is the number of plan parts, plus one for update all. For example, 3 parts
    // with update all reads "Write 4 frames...".
    QString question = QStringLiteral("Write %1 frames to the door station?")
                           .arg(plan.Parts().size() + (plan.Frames().updateAll ? 1 : 0));
    // Both notes are prepended, so when both apply, the serial note ends up first, followed by the
    // name list note and then the question.
    if (plan.Frames().clearNameList)
        question.prepend(QStringLiteral("The station's whole name list is cleared first. "));
    if (plan.SerialDiffers())
        question.prepend(QStringLiteral("This is not the station the file was uploaded from. "));
    return question;
}

QString ConfirmReason(const ApplyPlan& plan) {
    // Empty when neither case applies. This reason goes to ConfirmWrite together with
    // NeedsConfirmation().
    QStringList reasons;
    if (plan.Frames().clearNameList)
        reasons << QStringLiteral("apply clears the station's name list");
    if (plan.SerialDiffers())
        reasons << QStringLiteral("the station is not the one the file was uploaded from");
    return reasons.join(QStringLiteral(" and "));
}

// With a null result (the "same" and "dryRun" outcomes), the keys written, verified and failed are
// absent.
void PrintApplyJson(const char* outcome, const ApplyPlan& plan, const ApplyResult* result) {
    QJsonObject doc = SerialJson(plan.FileSerial(), plan.StationSerial());
    doc.insert(QStringLiteral("result"), QLatin1String(outcome));
    // Plan lines are always English in JSON, whatever the language in use.
    doc.insert(QStringLiteral("plan"), QJsonArray::fromStringList(plan.Lines(EnglishLang)));
    doc.insert(QStringLiteral("clearsNameList"), plan.Frames().clearNameList);
    // Only the differences the plan chose to write are listed, not every difference between the
    // two.
    doc.insert(QStringLiteral("differences"),
               DifferencesJson(plan.WithChoice(ApplyChoice::Write), "station", "file"));
    if (result) {
        QJsonArray written;
        // Each written part is its own entry. "update all devices" comes last, and only when it
        // was sent.
        for (const DownloadPart& part : result->written)
            written.append(DownloadPartsText({part}, EnglishLang));
        if (result->updateAllSent)
            written.append(QStringLiteral("update all devices"));
        doc.insert(QStringLiteral("written"), written);
        doc.insert(QStringLiteral("verified"), DifferencesJson(result->verified, "before", "now"));
        QJsonArray failed;
        for (const RecordDifference& d : result->failed) {
            QJsonObject failure = DifferenceJson(d, "stationHolds", "written");
            failure.insert(QStringLiteral("message"), VerifyFailureText(d, EnglishLang));
            failed.append(failure);
        }
        doc.insert(QStringLiteral("failed"), failed);
    }
    PrintJsonObject(doc);
}

// The checks of the file that need no station: its texts, its parameters.
std::optional<int> RefuseFile(const QString& fileName, const DeviceRecord& device) {
    // The text check runs first, and only the first refusal is reported. Either refusal exits with
    // 1 before the bus is opened.
    if (auto refusal = ApplyTextRefusal(device)) {
        PrintError(fileName + QStringLiteral(": ") + refusal->Text());
        return 1;
    }
    const QStringList problems = ParamRangeProblems(device);
    if (!problems.isEmpty()) {
        PrintError(fileName + QStringLiteral(": ") + ParamRangeMessage(problems));
        return 1;
    }
    return std::nullopt;
}

int Apply(const CommandRunner& run, DeviceRecord& device, const BusArgs& parsed) {
    const QString command = QStringLiteral("apply");
    const bool json = parsed.IsSet(QStringLiteral("json"));
    // The whole station is read before anything is planned. The plan compares it with the file
    // record.
    const std::unique_ptr<DeviceRecord> station = ReadStation(run);
    const ApplyPlan plan(*station, device);
    // Nothing to write exits 0 without asking, so --yes is never needed here.
    if (plan.Same()) {
        if (json)
            PrintApplyJson("same", plan, nullptr);
        else
            PrintOut(
                QStringLiteral("The door station holds what the file holds: nothing to write."));
        return kExitOk;
    }
    // The button assignment is checked as a download checks it before the map goes out.
    if (plan.Frames().buttonMap)
        CheckButtonPositions(device);
    // In JSON mode, the plan lines are kept off standard output so that it carries exactly one
    // document.
    if (!json) {
        for (const QString& line : plan.Lines())
            PrintOut(line);
    }
    // A dry run stops before ConfirmWrite, so it never asks and never needs --yes.
    if (parsed.IsSet(QStringLiteral("dry-run"))) {
        if (json)
            PrintApplyJson("dryRun", plan, nullptr);
        return kExitOk;
    }
    // ConfirmWrite returns an exit code when the write must not go ahead. Whether --yes is
    // required off a terminal follows NeedsConfirmation().
    if (const auto stop =
            ConfirmWrite(command, ApplyQuestion(plan), parsed.IsSet(QStringLiteral("yes")),
                         plan.NeedsConfirmation(), ConfirmReason(plan)))
        return *stop;

    ApplyResult result;
    {
        // The progress object is destroyed before any result is printed.
        TerminalProgress progress;
        result = ExecuteApply(run, plan, device, progress);
    }
    if (json) {
        PrintApplyJson(result.Verified() ? "verified" : "failed", plan, &result);
    } else {
        for (const QString& line : ApplyResultLines(result))
            PrintOut(line);
    }
    // Failures go to standard error in both modes. JSON also carries them under "failed".
    for (const RecordDifference& failure : result.failed)
        PrintError(VerifyFailureText(failure));
    // The exit code depends only on the read-back verification, not on the replies to each frame.
    return result.Verified() ? kExitOk : kExitFailure;
}

}  // namespace

QString DiffCommandHelp() {
    return QStringLiteral(
               "Usage: kv450ctl [--port PATH | --com N | --simulate] diff FILE.ddx [--json] "
               "[--log]\n"
               "\n"
               "Reads the linked KV450 door station as an upload does (nothing is written) and\n"
               "compares it with the device file: the parameters, project and device name, the\n"
               "panel configuration, the call-button map and the name list. One line per\n"
               "difference, in this order:\n"
               "  PART<TAB>KEY<TAB>STATION<TAB>FILE\n"
               "  param    the parameter's name in the device file (MonTime, UnLockTime, ...)\n"
               "  project  DevProjectName          device   DeviceName\n"
               "  panel    NameListModel (the panel string)\n"
               "  map      01 .. 32 (a flat's call button), CancelBtnPos, GMBtnPos: the button\n"
               "           number, empty for none\n"
               "  name     01 .. 32 (the user code): ROOM NAME, empty for no entry\n"
               "When the file names the station it was uploaded from and this one has another\n"
               "serial number, a note says so on standard error.\n"
               "\n"
               "  --json         one JSON document: same, differences (part, key, station,\n"
               "                 file), fileSerial, stationSerial, serialDiffers\n"
               "\n") +
           PortOptionsHelp() +
           QStringLiteral("\nExit codes: 0 the same, 3 differences, 1 failure, 2 usage error.\n");
}

QString ApplyCommandHelp() {
    return QStringLiteral(
               "Usage: kv450ctl [--port PATH | --com N | --simulate] apply FILE.ddx [--dry-run]\n"
               "                [--yes] [--json] [--log]\n"
               "\n"
               "Reads the linked KV450 door station, compares it with the device file (as diff\n"
               "does) and writes only what differs: one 0x30 frame for the parameters, a 0x33\n"
               "frame for each tag, one for the panel and button map, one per name-list entry\n"
               "that changed, then 0x38 (update all devices). The station cannot delete one\n"
               "entry on its own: when an entry it holds is not in the file, its name list is\n"
               "cleared (0x35) and every entry written again. Then it reads back what it wrote\n"
               "and compares again; an entry the station acknowledged but does not hold is\n"
               "named with both values.\n"
               "The plan is printed first. On a terminal it asks before writing; otherwise it\n"
               "needs --yes when the name list is cleared or the file was uploaded from another\n"
               "station (its serial number). Texts the station cannot hold and parameters\n"
               "outside their ranges are refused before anything is written.\n"
               "\n"
               "  --dry-run      print the plan, write nothing\n"
               "  --yes          write without asking\n"
               "  --json         one JSON document: result (same, dryRun, verified, failed),\n"
               "                 plan, clearsNameList, differences, written, verified, failed\n"
               "\n") +
           PortOptionsHelp() +
           QStringLiteral(
               "\nExit codes: 0 nothing to write or everything written was verified, 1 failure\n"
               "(a write not verified included), 2 usage error.\n");
}

int RunDiffCommand(const QStringList& args) {
    BusArgs parsed;
    QString file;
    DeviceRecord device;
    // diff takes only --json. The file is read before the bus is opened, so a bad file fails
    // without touching the port.
    if (const auto stop = ParseFileCommand(args, QStringLiteral("diff"), DiffCommandHelp,
                                           {JsonOption()}, &parsed, &file, device))
        return *stop;

    return RunOnBus(parsed, [&](const CommandRunner& run) {
        const std::unique_ptr<DeviceRecord> station = ReadStation(run);
        const RecordDifferences differences = CompareRecords(*station, device);
        // An empty upload serial means the file names no station, and then no note is printed.
        const QString fileSerial = device.UploadSerial();
        if (parsed.IsSet(QStringLiteral("json"))) {
            QJsonObject doc = SerialJson(fileSerial, station->Serial());
            doc.insert(QStringLiteral("same"), differences.empty());
            doc.insert(QStringLiteral("differences"),
                       DifferencesJson(differences, "station", "file"));
            PrintJsonObject(doc);
        } else {
            for (const QString& line : RecordDifferenceLines(differences))
                PrintOut(line);
        }
        // The note goes to standard error after the output, so a JSON document on standard output
        // stays whole.
        if (!fileSerial.isEmpty() && fileSerial != station->Serial()) {
            PrintError(QStringLiteral("note: the file was uploaded from the door station with "
                                      "serial number %1; this one has %2")
                           .arg(fileSerial, station->Serial()));
        }
        return differences.empty() ? kExitOk : kExitDifferences;
    });
}

int RunApplyCommand(const QStringList& args) {
    // -y is the short form of --yes. --dry-run takes no value.
    const QList<QCommandLineOption> options = {
        JsonOption(),
        QCommandLineOption(QStringLiteral("dry-run"), QStringLiteral("print the plan only")),
        QCommandLineOption({QStringLiteral("y"), QStringLiteral("yes")},
                           QStringLiteral("write without asking")),
    };
    BusArgs parsed;
    QString file;
    DeviceRecord device;
    if (const auto stop = ParseFileCommand(args, QStringLiteral("apply"), ApplyCommandHelp, options,
                                           &parsed, &file, device))
        return *stop;
    // The file's texts and ranges are refused before any connection.
    if (const auto stop = RefuseFile(file, device))
        return *stop;
    // Recorded with the record as the tool then knows the station; a write that was not
    // verified is a failure, whatever the exchanges said.
    int exitCode = kExitOk;
    const RecordedRun recorded{
        .kind = OperationKind::Apply,
        .describe =
            [&](OperationEntry& entry) {
                // The snapshot is attached whatever the outcome, before the result check.
                AttachDeviceSnapshot(entry, device);
                if (entry.result != OperationResult::Succeeded)
                    return;
                // An entry marked Succeeded is turned into Failed when Apply returned anything but
                // kExitOk, for example 1 for an unverified write.
                if (exitCode != kExitOk) {
                    entry.result = OperationResult::Failed;
                    entry.summary = QStringLiteral("%1 not applied or not verified").arg(file);
                } else {
                    entry.summary = QStringLiteral("%1 applied").arg(file);
                }
            },
        .somethingDone = {}};
    return RunOnBusRecorded(parsed, recorded, [&](const CommandRunner& run) {
        exitCode = Apply(run, device, parsed);
        return exitCode;
    });
}
