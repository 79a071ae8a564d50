// Compare, apply only what differs, verify: against the simulated door station, with the write
// frames it received. One part at a time, the clearing of the name list when an entry must
// disappear, the three choices, a station that keeps its old values (the keep-old fault), a
// link lost part-way, a station that fails the read, texts the station cannot hold, the serial
// number of the file.

#include <functional>

#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "ops/ApplyChecks.h"
#include "ops/ApplyOps.h"
#include "ops/OpFailure.h"
#include "ops/UploadOps.h"
#include "support/StationFixture.h"

namespace {

// The write requests the station received, in order: "30", "33/0", "33/1", "33/2", "33/3:05",
// "35", "38"; reads are left out.
QStringList WriteFrames(const SimulatedDoorStation& station) {
    // Only writes are kept. The command code is byte 1 of each request: 0x30, 0x35 and 0x38 print
    // as their hex code, and 0x33 prints with the part it writes. Any other code, reads included,
    // is dropped, so a verify read after an apply never shows up here.
    QStringList frames;
    for (const QByteArray& frame : station.ReceivedRequests()) {
        const int code = quint8(frame.at(1));
        if (code == 0x30 || code == 0x35 || code == 0x38) {
            frames << QString::number(code, 16);
        } else if (code == 0x33) {
            // Byte 5 names the part of a 0x33 write. The part cases pair '0' with the project
            // name, '1' with the device name, '2' with the panel string and buttons, and '3' with
            // a name entry.
            QString text = QStringLiteral("33/") + QChar::fromLatin1(frame.at(5));
            if (frame.at(5) == '3') {
                // Byte 6 minus 0x30 is the entry's user code. A result of 0 is printed as 32: a
                // byte of 0x35 gives "33/3:05", and a byte of 0x30 gives "33/3:32".
                const int address = quint8(frame.at(6)) - 0x30;
                text +=
                    QStringLiteral(":%1").arg(address == 0 ? 32 : address, 2, 10, QLatin1Char('0'));
            }
            frames << text;
        }
    }
    return frames;
}

// Returns the last entry with this user code. If there is none, it appends a new entry with that
// address to the record, so a change can create one (user code 32 in the part cases). The
// reference points at the item the record now holds.
NameEntry& Entry(DeviceRecord& d, int code) {
    NameEntry* last = nullptr;
    for (const auto& item : d.NameList()) {
        if (item->Address() == code)
            last = item.get();
    }
    if (!last) {
        auto item = std::make_unique<NameEntry>();
        item->SetAddress(code);
        last = item.get();
        d.AddNameListItem(std::move(item));
    }
    return *last;
}

// The simulated defaults with the two values the failure texts name.
DeviceState Station5() {
    // The unlock time of 5 and entry 5's "[0102]Baker" (room 0102, owner Baker) are the station
    // values that the keep-old failure texts quote.
    DeviceState state = DeviceState::Defaults();
    state.params.unlockTime = 5;
    state.Name(5) = "[0102]Baker";
    return state;
}

class ApplyTest : public OpsStationTest {
protected:
    // The workspace starts as an upload of the station.
    void SetUpStation(const DeviceState& state) {
        // The workspace is an upload of the station, so it differs from the station only by what a
        // test changes afterwards.
        StartStation(state);
        NoProgress quiet;
        UploadAll(Runner(), workspace, quiet);
        // The upload itself must not count as a change, so that later checks of DataChanged see
        // only what a take or a change did.
        workspace.SetDataChanged(false);
    }
    // Reads into a fresh record and leaves the workspace as it is (checked by
    // ReadingTheStationLeavesTheWorkspaceAndItsPagesAlone).
    std::unique_ptr<DeviceRecord> ReadStation() {
        NoProgress quiet;
        return ReadStationRecord(Runner(), quiet);
    }
    // Reads the station, plans with every difference written, applies.
    ApplyResult ApplyAll() {
        const auto station = ReadStation();
        // The two-argument plan writes every difference, with no take or leave choices.
        const ApplyPlan plan(*station, workspace);
        // The read just made is cleared from the station's list, so WriteFrames and
        // ReceivedRequests see only what the apply sent.
        Station().ClearReceivedFrames();
        NoProgress quiet;
        return ExecuteApply(Runner(), plan, workspace, quiet);
    }
    // A fresh read compared with the workspace; empty means the station now holds exactly what the
    // workspace holds.
    RecordDifferences StillDifferent() { return CompareRecords(*ReadStation(), workspace); }

    DeviceRecord workspace;
};

// One workspace change and the write frames expected for it, in the order they are sent.
struct PartCase {
    const char* what;
    std::function<void(DeviceRecord&)> change;
    QStringList frames;
};

// Several parameters share one 0x30 frame. The panel string and both kinds of button all go out in
// the 33/2 frame. Every name-entry write is followed by one 0x38.
const PartCase kPartCases[] = {
    {"a parameter", [](DeviceRecord& d) { SetParamValue(d, *FindParam("UnLockTime"), 8); }, {"30"}},
    {"two parameters: still one frame",
     [](DeviceRecord& d) {
         SetParamValue(d, *FindParam("MonTime"), 100);
         SetParamValue(d, *FindParam("RingNum"), 4);
     },
     {"30"}},
    {"the project name", [](DeviceRecord& d) { d.SetProjectName("New Project"); }, {"33/0"}},
    {"the device name", [](DeviceRecord& d) { d.SetDeviceName("Block B"); }, {"33/1"}},
    {"the panel string", [](DeviceRecord& d) { d.SetNameListModel("2S04S16---"); }, {"33/2"}},
    {"a call button",
     [](DeviceRecord& d) {
         Entry(d, 2).SetBtnIndex(6);
         Entry(d, 2).SetBtnPos(13);  // button 6: the extension's second
     },
     {"33/2"}},
    {"a control button", [](DeviceRecord& d) { d.SetGMBtnPos(14); }, {"33/2"}},
    {"a name", [](DeviceRecord& d) { Entry(d, 5).SetOwnerName("Brown"); }, {"33/3:05", "38"}},
    {"a new entry, user code 32",
     [](DeviceRecord& d) {
         // User code 32 is not in the station's list, so Entry creates it, and the write appears
         // as "33/3:32".
         Entry(d, 32).SetRoomNo("0332");
         Entry(d, 32).SetOwnerName("Last");
     },
     {"33/3:32", "38"}},
    {"one of each, in the order they go out",
     [](DeviceRecord& d) {
         // The changes are made out of order. The expected frames show the fixed sending order:
         // parameters, 33/0, 33/1, 33/2, then entries by rising user code, then 0x38.
         Entry(d, 3).SetRoomNo("0999");
         d.SetDeviceName("Block C");
         Entry(d, 1).SetOwnerName("Abbott");
         SetParamValue(d, *FindParam("TalkTime"), 120);
         d.SetCancelBtnPos(12);
         d.SetProjectName("P");
     },
     {"30", "33/0", "33/1", "33/2", "33/3:01", "33/3:03", "38"}},
};

}  // namespace

TEST_F(ApplyTest, WritesOnlyWhatDiffersAndVerifiesIt) {
    SetUpStation(Station5());
    for (const PartCase& c : kPartCases) {
        SCOPED_TRACE(c.what);
        // Every case starts again from the same station and a fresh upload, because the previous
        // case wrote its change to the station.
        Station().SetState(Station5());
        NoProgress quiet;
        workspace.Init();
        UploadAll(Runner(), workspace, quiet);
        c.change(workspace);
        const RecordDifferences before = StillDifferent();
        // The change must be a real difference; otherwise the case would test nothing.
        ASSERT_FALSE(before.empty());

        const ApplyResult result = ApplyAll();
        EXPECT_EQ(WriteFrames(Station()), c.frames);
        // The streamed text is only evaluated when the expectation fails, so failed.front() is
        // reached only when something failed verification. The same holds for after.front() below.
        EXPECT_TRUE(result.Verified()) << VerifyFailureText(result.failed.front()).toStdString();
        // Each difference that was there before the apply is reported as verified, and none is
        // taken, because the plan writes them all.
        EXPECT_EQ(result.verified, before);
        EXPECT_TRUE(result.taken.empty());
        const RecordDifferences after = StillDifferent();
        EXPECT_TRUE(after.empty())
            << RecordPartWord(after.front().part).toStdString() << " "
            << after.front().key.toStdString() << " '" << after.front().stationValue.toStdString()
            << "' '" << after.front().workspaceValue.toStdString() << "'";
    }
}

TEST_F(ApplyTest, NothingDifferentWritesNothing) {
    SetUpStation(Station5());
    const ApplyResult result = ApplyAll();
    // When nothing differs, not even the verify read-back is sent.
    EXPECT_TRUE(Station().ReceivedRequests().empty());
    EXPECT_TRUE(result.written.empty());
    EXPECT_TRUE(result.Verified());
}

TEST_F(ApplyTest, AnEntryThatMustDisappearClearsTheListFirst) {
    SetUpStation(Station5());
    // An entry with an empty room number and an empty name must disappear from the station.
    Entry(workspace, 3).SetRoomNo("");
    Entry(workspace, 3).SetOwnerName("");
    Entry(workspace, 1).SetOwnerName("Abbott");

    const auto station = ReadStation();
    const ApplyPlan plan(*station, workspace);
    // Removing an entry needs the whole list cleared with 0x35. The plan therefore asks for
    // confirmation and names the removed user code.
    EXPECT_TRUE(plan.Frames().clearNameList);
    EXPECT_TRUE(plan.NeedsConfirmation());
    EXPECT_EQ(plan.EntriesRemoved(), std::vector<int>{3});
    // Exactly one plan line mentions the clearing command.
    EXPECT_TRUE(plan.Lines().filter("0x35").size() == 1) << plan.Lines().join('\n').toStdString();

    Station().ClearReceivedFrames();
    NoProgress quiet;
    const ApplyResult result = ExecuteApply(Runner(), plan, workspace, quiet);
    // Every entry the station is to hold goes out again, its own included.
    EXPECT_EQ(WriteFrames(Station()),
              QStringList({"35", "33/3:01", "33/3:02", "33/3:04", "33/3:05", "38"}));
    EXPECT_TRUE(result.Verified());
    const DeviceState after = Station().State();
    EXPECT_TRUE(after.Name(3).isEmpty());
    EXPECT_EQ(after.Name(1), "[0101]Abbott");
    EXPECT_EQ(after.Name(2), "[0102]Baker");
    EXPECT_TRUE(StillDifferent().empty());
}

TEST_F(ApplyTest, TakeAndLeaveWriteNothingOfTheirOwn) {
    DeviceState state = Station5();
    state.params.monTime = 50;
    SetUpStation(state);
    SetParamValue(workspace, *FindParam("UnLockTime"), 8);  // write
    SetParamValue(workspace, *FindParam("MonTime"), 70);    // leave
    workspace.SetProjectName("Mine");                       // take
    Entry(workspace, 5).SetOwnerName("Brown");              // take
    Entry(workspace, 2).SetOwnerName("Bishop");             // leave

    const auto station = ReadStation();
    std::vector<ApplyItem> items;
    for (const RecordDifference& d : CompareRecords(*station, workspace)) {
        // Every difference is written unless matched. The first test decides: MonTime and name
        // entry "02" are left, and any other project or name difference is taken. A name
        // difference's key is the two-digit user code.
        ApplyChoice choice = ApplyChoice::Write;
        if (d.key == "MonTime" || (d.part == RecordPart::Name && d.key == "02"))
            choice = ApplyChoice::Leave;
        else if (d.part == RecordPart::Project || d.part == RecordPart::Name)
            choice = ApplyChoice::Take;
        items.push_back({d, choice});
    }
    const ApplyPlan plan(*station, workspace, items);
    // Takes and leaves need no confirmation, since nothing is removed and the serial numbers
    // match.
    EXPECT_FALSE(plan.NeedsConfirmation());
    Station().ClearReceivedFrames();
    NoProgress quiet;
    const ApplyResult result = ExecuteApply(Runner(), plan, workspace, quiet);

    // One 0x30 carrying the station's own value for the parameter left.
    EXPECT_EQ(WriteFrames(Station()), QStringList{"30"});
    // The written parameter is on the station. The parameter that was left keeps the station's 50,
    // not the workspace's 70.
    EXPECT_EQ(Station().State().params.unlockTime, 8);
    EXPECT_EQ(Station().State().params.monTime, 50);
    EXPECT_TRUE(result.Verified());
    // The two takes copied the station's values into the workspace: the project name and entry 5's
    // owner. That is why DataChanged is set.
    ASSERT_EQ(result.taken.size(), 2u);
    EXPECT_EQ(workspace.ProjectName(), "Demo Project");
    EXPECT_EQ(Entry(workspace, 5).OwnerName(), "Baker");
    EXPECT_EQ(Entry(workspace, 2).OwnerName(), "Bishop");
    EXPECT_EQ(workspace.Params().monTime, 70);
    EXPECT_TRUE(workspace.DataChanged());

    // Builds "part key" words for what still differs. Only the two left differences remain.
    const QStringList keys = [&] {
        QStringList k;
        for (const RecordDifference& d : StillDifferent())
            k << RecordPartWord(d.part) + ' ' + d.key;
        return k;
    }();
    EXPECT_EQ(keys, QStringList({"param MonTime", "name 02"}));
}

TEST_F(ApplyTest, AStationThatKeepsItsOldValuesFailsVerification) {
    struct Case {
        const char* what;
        int keepOld;
        std::function<void(DeviceRecord&)> change;
        QString failure;
    };
    const Case cases[] = {
        {"parameters", 0x30, [](DeviceRecord& d) { SetParamValue(d, *FindParam("UnLockTime"), 8); },
         "Unlock Timing: the station holds 5 after writing 8"},
        {"a name-list entry", 0x33, [](DeviceRecord& d) { Entry(d, 5).SetOwnerName("Brown"); },
         "Flat 05: the station holds '0102 Baker' after writing '0102 Brown'"},
        {"the project name, every write command", SimFaults::kKeepOldAllWrites,
         [](DeviceRecord& d) { d.SetProjectName("New"); },
         "Project Name: the station holds 'Demo Project' after writing 'New'"},
        {"the clearing of the name list", 0x35,
         [](DeviceRecord& d) {
             Entry(d, 2).SetRoomNo("");
             Entry(d, 2).SetOwnerName("");
         },
         "Flat 02: the station holds '0102 Baker' after writing ''"},
    };
    SetUpStation(Station5());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the station's values and its faults are reset, because the previous case wrote to
        // the station and set a fault.
        Station().SetState(Station5());
        Station().ClearFaults();
        NoProgress quiet;
        workspace.Init();
        UploadAll(Runner(), workspace, quiet);
        c.change(workspace);
        // The fault is set only after the upload and the change, so that only the apply's writes
        // are affected.
        Station().UpdateFaults([&](SimFaults& f) { f.keepOldCode = c.keepOld; });

        const ApplyResult result = ApplyAll();
        // The station acknowledged the writes. Only the read-back shows the old values, giving one
        // failure text for each difference kept.
        EXPECT_FALSE(result.written.empty());  // acknowledged
        EXPECT_FALSE(result.Verified());
        QStringList texts;
        for (const RecordDifference& failure : result.failed)
            texts << VerifyFailureText(failure);
        EXPECT_EQ(texts, QStringList{c.failure});
    }
}

TEST_F(ApplyTest, ALinkLostPartWaySaysWhatWasWritten) {
    SetUpStation(Station5());
    SetParamValue(workspace, *FindParam("UnLockTime"), 8);
    Entry(workspace, 2).SetOwnerName("Bishop");
    Entry(workspace, 4).SetOwnerName("Dunn");
    // The second entry is taken, but the line goes before its acknowledgement.
    Station().UpdateFaults([](SimFaults& f) {
        // The first 0x33 (entry 2) goes through. The second (entry 4) is received, but no
        // acknowledgement comes back.
        f.hangUpOnCode = 0x33;
        f.hangUpSkip = 1;
    });
    try {
        ApplyAll();
        // Reached only if the apply returned instead of throwing.
        ADD_FAILURE() << "the apply reported success";
    } catch (const OpFailure& failure) {
        // The failure text splits what was acknowledged (parameters, entry 2) from what was sent
        // but not confirmed (entry 4).
        EXPECT_EQ(failure.Text(),
                  "Download failed,Please try again! Written: parameters, name entry 2. Not "
                  "confirmed (the station may or may not have taken it): name entry 4.");
    }
}

TEST_F(ApplyTest, AStationThatFailsTheReadGetsNothingWritten) {
    SetUpStation(Station5());
    Entry(workspace, 2).SetOwnerName("Bishop");
    // The station falls silent after the project name.
    Station().UpdateFaults([](SimFaults& f) { f.quietAfterCode = 0x36; });
    NoProgress quiet;
    // The read before planning throws, so there is no plan and no apply.
    EXPECT_THROW(ReadStationRecord(Runner(), quiet), OpFailure);
    // Not one write request reached the station.
    EXPECT_TRUE(WriteFrames(Station()).empty());
}

TEST_F(ApplyTest, ReadingTheStationLeavesTheWorkspaceAndItsPagesAlone) {
    SetUpStation(Station5());
    workspace.SetProjectName("Mine");
    RecordingProgress progress;
    const auto station = ReadStationRecord(Runner(), progress);
    EXPECT_EQ(station->ProjectName(), "Demo Project");
    EXPECT_EQ(workspace.ProjectName(), "Mine");
    // A station read reports progress over the full upload step count, but it stores nothing that
    // would refresh the pages.
    EXPECT_TRUE(progress.stored.empty());  // no page refreshes from the station's record
    EXPECT_EQ(progress.maximum, kUploadSteps);
}

TEST_F(ApplyTest, TextsTheStationCannotHoldAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        std::function<void(DeviceRecord&)> change;
        const char* named;
    };
    const Case cases[] = {
        {"a bracket in a room number", [](DeviceRecord& d) { Entry(d, 2).SetRoomNo("01[2]"); },
         "User Code 02, Room No.: \"01[2]\" -> \"01(2)\""},
        {"a character outside the code page",
         [](DeviceRecord& d) { Entry(d, 3).SetOwnerName(QString::fromUtf8("Ωmega")); },
         "User Code 03, Name: \"Ωmega\" -> \"?mega\""},
        {"an entry too long",
         [](DeviceRecord& d) { Entry(d, 4).SetOwnerName("A name far too long"); },
         "User Code 04: \"[0202]A name far too long\" is 25 bytes, the station keeps 20"},
        {"a project name too long",
         [](DeviceRecord& d) { d.SetProjectName("A project name too long"); },
         "Project Name: \"A project name too long\" is 23 bytes, the station keeps 20"},
        {"a control character", [](DeviceRecord& d) { d.SetDeviceName("Block\tA"); },
         "Block Name: \"Block\tA\" holds a control character"},
    };
    SetUpStation(Station5());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoProgress quiet;
        workspace.Init();
        UploadAll(Runner(), workspace, quiet);
        // Cleared so that the DataChanged check at the end shows that nothing was taken either.
        workspace.SetDataChanged(false);
        c.change(workspace);
        // The parameter difference is taken, not written (see below). Had the refused text not
        // stopped the apply, the take would have put the station's 5 back into the workspace.
        SetParamValue(workspace, *FindParam("UnLockTime"), 8);  // would go out first

        // The problem text gives the part and the offending value, and after "->" the text the
        // station would get. An entry counts its bracketed room number: "[0202]" plus 19
        // characters is 25 bytes against a limit of 20.
        EXPECT_TRUE(ApplyTextProblems(workspace).contains(QString::fromUtf8(c.named)))
            << ApplyTextProblems(workspace).join('\n').toStdString();
        const auto station = ReadStation();
        std::vector<ApplyItem> items;
        for (const RecordDifference& d : CompareRecords(*station, workspace))
            items.push_back(
                {d, d.part == RecordPart::Param ? ApplyChoice::Take : ApplyChoice::Write});
        const ApplyPlan plan(*station, workspace, items);
        Station().ClearReceivedFrames();
        try {
            ExecuteApply(Runner(), plan, workspace, quiet);
            ADD_FAILURE() << "written";
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.Text().contains(QString::fromUtf8(c.named)))
                << failure.Text().toStdString();
        }
        EXPECT_TRUE(Station().ReceivedRequests().empty());
        EXPECT_FALSE(workspace.DataChanged());  // nothing taken either
        EXPECT_EQ(workspace.Params().unlockTime, 8);
    }
}

TEST_F(ApplyTest, ThePlanSaysWhenTheFileCameFromAnotherStation) {
    SetUpStation(Station5());
    // The upload stored the station's serial number in the workspace.
    EXPECT_EQ(workspace.UploadSerial(), "1217123456");
    const auto station = ReadStation();
    struct Case {
        const char* serial;
        bool differs;
    };
    // An empty serial counts as no difference. Only a different serial is flagged, needs
    // confirmation and is named in the plan's lines.
    for (const Case c : {Case{"1217123456", false}, Case{"", false}, Case{"9999999999", true}}) {
        SCOPED_TRACE(c.serial);
        workspace.SetUploadSerial(c.serial);
        const ApplyPlan plan(*station, workspace);
        EXPECT_EQ(plan.SerialDiffers(), c.differs);
        EXPECT_EQ(plan.NeedsConfirmation(), c.differs);
        EXPECT_EQ(plan.Lines().join('\n').contains("9999999999"), c.differs);
    }
}
