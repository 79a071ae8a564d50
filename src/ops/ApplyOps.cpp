/*
 * Carries out an ApplyPlan against the station and turns the outcome into text. ExecuteApply
 * refuses texts and parameters the station cannot take, then copies the Take choices into the
 * workspace. WriteFrames then sends the plan's frames under one DownloadLedger, and ReadBack reads
 * back only the parts those frames touched and compares them with the plan's target. The progress
 * maximum comes from WriteSteps plus ReadSteps, so each must count exactly the Progress calls its
 * phase makes. ReadStationRecord is the read that comes before any plan exists.
 */
#include "ops/ApplyOps.h"

#include <algorithm>

#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "link/InfoCommands.h"
#include "ops/ApplyChecks.h"
#include "ops/DeviceInfoOps.h"
#include "ops/DownloadOps.h"
#include "ops/OpFailure.h"
#include "ops/RecordChecks.h"
#include "ops/UploadOps.h"
#include "station/UserCode.h"

namespace {

// Everything passes on but the parts an upload stored: the record read is not the workspace's,
// and a window must not refresh its pages from it.
class StationReadProgress final : public OpProgress {
public:
    // The wrapped progress is held by reference and must outlive this object; ReadStationRecord
    // keeps both on its stack for the one UploadAll call.
    explicit StationReadProgress(OpProgress& inner) : m_inner(inner) {}
    void Step(const QString& text) override { m_inner.Step(text); }
    void SetMaximum(int maximum) override { m_inner.SetMaximum(maximum); }
    void Progress(int n) override { m_inner.Progress(n); }
    void Done() override { m_inner.Done(); }
    bool CancelRequested() override { return m_inner.CancelRequested(); }

private:
    OpProgress& m_inner;
};

bool Contains(const std::vector<int>& codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Whether the read-back looked at this part and key.
bool ReadBackCovers(const ApplyFrames& frames, const RecordDifference& d) {
    // Parameters and tags count only when their own frame went out; panel and map differences
    // never reach here from ReadBack, which compares the map frame separately.
    switch (d.part) {
        case RecordPart::Param:
            return frames.params;
        case RecordPart::Project:
            return frames.projectName;
        case RecordPart::Device:
            return frames.deviceName;
        case RecordPart::Panel:
        case RecordPart::Map:
            return frames.buttonMap;  // MapDifferences
        case RecordPart::Name:
            break;
    }
    // A name difference counts when the list was cleared, since every user code is then read back,
    // or when its own user code was written: entries {3, 7} cover the name differences of codes 3
    // and 7 and no other.
    return frames.clearNameList || Contains(frames.entries, UserCodeOfKey(d.key));
}

// The texts and parameters about to be written that the station cannot take: refused before
// anything is written or taken.
void RefuseBeforeWriting(const ApplyPlan& plan) {
    // A scratch record holds only what this apply sends: the names whose frames go out and copies
    // of the target's entries for the codes written. A station text left as it stands therefore
    // never blocks the apply, and both checks throw before anything is taken.
    const ApplyFrames& frames = plan.Frames();
    const DeviceRecord& target = plan.Target();
    DeviceRecord texts;
    if (frames.projectName)
        texts.SetProjectName(target.ProjectName());
    if (frames.deviceName)
        texts.SetDeviceName(target.DeviceName());
    const EntriesByUserCode entries = NameEntriesByUserCode(target);
    for (int code : frames.entries) {
        auto copy = std::make_unique<NameEntry>();
        copy->SetAddress(code);
        copy->SetRoomNo(entries[code]->RoomNo());
        copy->SetOwnerName(entries[code]->OwnerName());
        texts.AddNameListItem(std::move(copy));
    }
    if (auto refusal = ApplyTextRefusal(texts))
        throw *refusal;
    // The range check runs only when the parameter frame goes out, over the whole target, whose
    // unchosen values are the station's own.
    if (frames.params) {
        const QStringList problems = ParamRangeProblems(target);
        if (!problems.isEmpty())
            throw OpFailure(QString(), ParamRangeMessage(problems));
    }
}

// Counts WriteFrames' Progress calls: one per frame, kUserCodes + 1 reserved for the clearing
// path, and one for the update. Example: parameters plus entries {3, 7}, which set updateAll, give
// 1 + 2 + 1 = 4.
int WriteSteps(const ApplyFrames& frames) {
    return int(frames.params) + int(frames.projectName) + int(frames.deviceName) +
           int(frames.buttonMap) +
           (frames.clearNameList ? kUserCodes + 1 : int(frames.entries.size())) +
           int(frames.updateAll);
}

// Mirrors ReadBack: one per tag or frame, and for names one presence read plus one per user code
// visited, present or not. Example: entries {3, 7} give 1 + 2.
int ReadSteps(const ApplyFrames& frames) {
    const bool names = frames.clearNameList || !frames.entries.empty();
    return int(frames.params) + int(frames.projectName) + int(frames.deviceName) +
           int(frames.buttonMap) +
           (names ? 1 + (frames.clearNameList ? kUserCodes : int(frames.entries.size())) : 0);
}

void WriteFrames(const CommandRunner& run, const ApplyPlan& plan, DownloadLedger& ledger,
                 OpProgress& progress, ApplyResult& result) {
    const ApplyFrames& frames = plan.Frames();
    const DeviceRecord& target = plan.Target();
    // Frames go out in the order of plan.Parts(), which the ledger was built from.
    progress.Step(Lang("APP_Downloading"));
    const auto step = [&progress] { progress.Progress(-1); };
    if (frames.params) {
        DownloadParameters(run, target, ledger);
        step();
    }
    if (frames.projectName) {
        DownloadProjectName(run, target, ledger);
        step();
    }
    if (frames.deviceName) {
        DownloadDeviceName(run, target, ledger);
        step();
    }
    if (frames.buttonMap) {
        DownloadButtonMap(run, target, ledger);
        step();
    }
    // The clearing path hands the progress itself to DownloadNameList; otherwise each chosen user
    // code goes out as one entry frame.
    if (frames.clearNameList) {
        DownloadNameList(run, target, progress, ledger);
    } else {
        const EntriesByUserCode entries = NameEntriesByUserCode(target);
        for (int code : frames.entries) {
            DownloadNameListEntry(run, *entries[code], ledger);
            step();
        }
    }
    if (frames.updateAll) {
        UpdateAllDevices(run);
        // Set only after UpdateAllDevices returns, so a failure on that frame leaves it false.
        result.updateAllSent = true;
        step();
    }
}

// The panel string as the 0x33 frame "2" sends it: 10 characters, "#" filling a short one.
QString SentPanelString(const QString& panel) {
    // Example with kMapTypeLen 10: "AB" is sent as "AB########"; a longer string is cut to 10.
    QString sent = panel.left(kMapTypeLen);
    while (sent.size() < kMapTypeLen)
        sent += QLatin1Char('#');
    return sent;
}

// The map frame read back against what was written, byte by byte: the station's bytes as they
// stand (an upload keeps a position no button of the panels has, and its record would not
// write it again).
RecordDifferences MapDifferences(const ButtonMapFrame& held, const DeviceRecord& target) {
    // The panel is compared in its padded, sent form, but the difference reports the target's
    // unpadded string.
    RecordDifferences differences;
    const QString wantedPanel = SentPanelString(target.NameListModel());
    if (held.panel != wantedPanel)
        differences.push_back({RecordPart::Panel, QStringLiteral("NameListModel"), held.panel,
                               target.NameListModel()});
    const QByteArray wanted = target.GetNameListMapStr();
    // Bytes are compared by the position they decode to, so two bytes naming one position are no
    // difference; a byte the station did not return counts as 0xFF.
    for (int byteNo = 1; byteNo <= DeviceRecord::kMapLength; ++byteNo) {
        const char heldByte = byteNo <= held.map.size() ? held.map.at(byteNo - 1) : char(0xFF);
        const char wantedByte = wanted.at(byteNo - 1);
        if (MapBytePosition(heldByte) != MapBytePosition(wantedByte)) {
            differences.push_back({RecordPart::Map, MapByteKey(byteNo),
                                   MapByteValue(held.panel, heldByte),
                                   MapByteValue(target.NameListModel(), wantedByte)});
        }
    }
    return differences;
}

// Reads back what was written and returns what differs from the target, in the comparison's
// order.
RecordDifferences ReadBack(const CommandRunner& run, const ApplyPlan& plan, OpProgress& progress) {
    const ApplyFrames& frames = plan.Frames();
    progress.Step(Lang("APP_Uploading "));
    const auto step = [&progress] { progress.Progress(-1); };
    // Holds only the parts read; the rest stay at their defaults and are filtered out by
    // ReadBackCovers.
    DeviceRecord back;
    if (frames.params) {
        back.SetParams(QueryDeviceProperty(run)->Params());
        step();
    }
    if (frames.projectName) {
        back.SetProjectName(ReadProjectNameTag(run));
        step();
    }
    if (frames.deviceName) {
        back.SetDeviceName(ReadDeviceNameTag(run));
        step();
    }
    RecordDifferences mapDifferences;
    if (frames.buttonMap) {
        mapDifferences = MapDifferences(ReadButtonMapFrame(run), plan.Target());
        step();
    }
    // An entry is fetched only for a code the station marks present, so an absent code stays
    // missing in `read` and compares as missing.
    EntriesRead read;
    if (frames.clearNameList || !frames.entries.empty()) {
        const NamePresence presence = ReadNamePresence(run);
        step();
        for (int code = 1; code <= kUserCodes; ++code) {
            if (!frames.clearNameList && !Contains(frames.entries, code))
                continue;
            if (presence[code])
                read[code] = ReadNameEntry(run, code);
            step();
        }
    }
    // An empty map frame is stored, so the Panel and Map differences CompareRecords finds are
    // meaningless and skipped below.
    StoreButtonMapAndNames(back, ButtonMapFrame{}, read);

    RecordDifferences failed;
    for (RecordDifference& d : CompareRecords(back, plan.Target())) {
        if (d.part == RecordPart::Panel || d.part == RecordPart::Map)
            continue;  // the map frame is compared as it was read
        if (ReadBackCovers(frames, d))
            failed.push_back(std::move(d));
    }
    // Map differences go last; the stable sort by part moves them into place and keeps each part's
    // key order.
    failed.insert(failed.end(), mapDifferences.begin(), mapDifferences.end());
    std::stable_sort(
        failed.begin(), failed.end(),
        [](const RecordDifference& a, const RecordDifference& b) { return a.part < b.part; });
    return failed;
}

bool SamePlace(const RecordDifference& a, const RecordDifference& b) {
    return a.part == b.part && a.key == b.key;
}

}  // namespace

std::unique_ptr<DeviceRecord> ReadStationRecord(const CommandRunner& run, OpProgress& progress) {
    auto station = std::make_unique<DeviceRecord>();
    StationReadProgress quiet(progress);
    UploadAll(run, *station, quiet);
    // The fresh record is left unmarked as changed, whatever UploadAll's stores did.
    station->SetDataChanged(false);
    return station;
}

QString VerifyFailureText(const RecordDifference& failure, LangSource texts) {
    // Parameter values go unquoted, every other part's in single quotes.
    const bool quoted = failure.part != RecordPart::Param;
    const auto value = [quoted](const QString& text) {
        return quoted ? QLatin1Char('\'') + text + QLatin1Char('\'') : text;
    };
    return FormatLangTexts(texts("APP_VerifyFailure"),
                           {DifferencePlace(failure, texts), value(failure.stationValue),
                            value(failure.workspaceValue)});
}

ApplyResult ExecuteApply(const CommandRunner& run, const ApplyPlan& plan, DeviceRecord& workspace,
                         OpProgress& progress) {
    // The refusal throws before anything is taken or written. A plan with only Take choices
    // returns below with just `taken` filled.
    RefuseBeforeWriting(plan);
    ApplyResult result;
    result.taken = TakeStationValues(plan, workspace);
    const ApplyFrames& frames = plan.Frames();
    if (frames.WritesNothing())
        return result;

    progress.SetMaximum(WriteSteps(frames) + ReadSteps(frames));
    progress.Progress(0);
    DownloadLedger ledger(plan.Parts());
    WriteFrames(run, plan, ledger, progress, result);
    // Any exception from WriteFrames leaves before this line, so no result is returned then.
    result.written = ledger.Written();

    // The rethrow keeps the failure's key and details and adds the written parts, marking them
    // sent but unconfirmed.
    try {
        result.failed = ReadBack(run, plan, progress);
    } catch (const OpFailure& failure) {
        // Everything went out; only the check is missing.
        const std::vector<DownloadPart>& written = result.written;
        throw OpFailure(failure.LanguageKey(),
                        failure.Details() + FailureDetail::Of([&written](LangSource texts) {
                            return QLatin1Char(' ') +
                                   FormatLangText(texts("APP_ApplyReadBackFailed"),
                                                  DownloadPartsText(written, texts));
                        }));
    }
    // A Write difference is verified when no failure sits at its part and key; with `failed`
    // empty, all are.
    for (const RecordDifference& d : plan.WithChoice(ApplyChoice::Write)) {
        const bool failed =
            std::any_of(result.failed.begin(), result.failed.end(),
                        [&d](const RecordDifference& f) { return SamePlace(d, f); });
        if (!failed)
            result.verified.push_back(d);
    }
    progress.Done();
    return result;
}

// Order: the parts written (with the update wording when it went out), each verified value, each
// failure, each value taken.
QStringList ApplyResultLines(const ApplyResult& result, LangSource texts) {
    const auto quoted = [](const QString& text) {
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    };
    QStringList lines;
    if (!result.written.empty()) {
        lines << FormatLangText(texts(result.updateAllSent ? "APP_ApplyResultWrittenUpdateAll"
                                                           : "APP_ApplyResultWritten"),
                                DownloadPartsText(result.written, texts));
    }
    for (const RecordDifference& d : result.verified)
        lines << FormatLangTexts(texts("APP_ApplyResultVerified"),
                                 {RecordPartWord(d.part), d.key, quoted(d.workspaceValue)});
    for (const RecordDifference& d : result.failed)
        lines << FormatLangText(texts("APP_ApplyResultFailed"), VerifyFailureText(d, texts));
    for (const RecordDifference& d : result.taken)
        lines << FormatLangTexts(texts("APP_ApplyResultTaken"),
                                 {RecordPartWord(d.part), d.key, quoted(d.stationValue)});
    return lines;
}
