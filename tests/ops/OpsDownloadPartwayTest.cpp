// A download cut off part-way: the line pulled at several points of the sequence kv450ctl
// download runs (parameters, project name, device name, button map, clearing of the name
// list, the entries). The failure names what was written, the one exchange nobody knows the
// fate of, and what was not written; the station holds exactly that.

#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "ops/DownloadOps.h"
#include "ops/OpFailure.h"
#include "ops/OperationEntries.h"
#include "support/SampleRecord.h"
#include "support/StationFixture.h"
#include "support/TestLanguage.h"


namespace {

// Parameters, tags, a one-button panel and entries 1 to 4, all different from the station's.
void FillDevice(DeviceRecord& device) {
    device.SetParams(SampleParams());
    device.SetProjectName("New Project");
    device.SetDeviceName("New Block");
    FillFewFlats(device, 4, "New");
}

// The old station: names on every one of user codes 1 to 6, user codes 1 to 4 on the buttons
// of the main panel in reverse.
DeviceState OldStation() {
    DeviceState state = DeviceState::Defaults();
    state.params = StationParams{600, 6, 10, 600, 99, 0, 2, 1, 3};
    state.projectName = "Old Project";
    state.deviceName = "Old Block";
    for (int a = 1; a <= 6; ++a)
        state.Name(a) = "[" + QByteArray::number(a) + "]Old";
    for (int a = 1; a <= 4; ++a)
        state.buttonMap[a - 1] = char(0x30 + 8 - a);
    return state;
}

struct Cut {
    const char* where;
    int code;  // the request the line is pulled at (taken, not acknowledged)
    int skip;  // requests with that code before it
    const char* detail;
    // What the station holds afterwards.
    bool newParams;
    bool newDeviceName;
    bool newMap;
    int namesLeftOld;  // user codes 1..6 still holding their old name: 0 = the list was cleared
    int newEntries;    // entries 1..n holding the new name
};

const Cut kCuts[] = {
    {"at the parameters", 0x30, 0,
     " Written: nothing. Not confirmed (the station may or may not have taken it): parameters."
     " Not written: project name, device name, button map, clearing of the name list, name"
     " entries 1-4.",
     true, false, false, 6, 0},
    {"at the device name", 0x33, 1,
     " Written: parameters, project name. Not confirmed (the station may or may not have taken"
     " it): device name. Not written: button map, clearing of the name list, name entries 1-4.",
     true, true, false, 6, 0},
    {"at the clearing of the name list", 0x35, 0,
     " Written: parameters, project name, device name, button map. Not confirmed (the station"
     " may or may not have taken it): clearing of the name list. Not written: name entries 1-4."
     " The station's name list may have been cleared.",
     true, true, true, 0, 0},
    {"at name entry 2", 0x33, 4,
     " Written: parameters, project name, device name, button map, clearing of the name list,"
     " name entry 1. Not confirmed (the station may or may not have taken it): name entry 2."
     " Not written: name entries 3-4. The station's name list was cleared first: it holds only"
     " the name entries written.",
     true, true, true, 0, 2},
};

}  // namespace

TEST_F(OpsStationTest, DownloadCutOffPartWaySaysWhatTheStationHolds) {
    const DeviceState old = OldStation();
    StartStation(old);
    DeviceRecord device;
    FillDevice(device);
    for (const Cut& cut : kCuts) {
        SCOPED_TRACE(cut.where);
        Station().SetState(old);
        Station().UpdateFaults([&](SimFaults& f) {
            f.hangUpOnCode = cut.code;
            f.hangUpSkip = cut.skip;
        });
        DownloadLedger ledger(DownloadPlan(device, {true, true, true, true}));
        NoProgress quiet;
        try {
            DownloadParameters(Runner(), device, ledger);
            DownloadTags(Runner(), device, ledger);
            DownloadButtonMap(Runner(), device, ledger);
            DownloadNameListAndUpdate(
                Runner(), device, quiet, [](const QString&) { return false; }, ledger);
            ADD_FAILURE() << "the download reported success";
        } catch (const OpFailure& failure) {
            // The translated message first, then what the station holds.
            EXPECT_EQ(failure.Text(), "Download failed,Please try again!" + QString(cut.detail));
        }

        const DeviceState after = Station().State();
        EXPECT_EQ(after.params == old.params, !cut.newParams);
        EXPECT_EQ(after.deviceName, cut.newDeviceName ? "New Block" : "Old Block");
        EXPECT_EQ(after.buttonMap == old.buttonMap, !cut.newMap);
        for (int a = 1; a <= 6; ++a) {
            QByteArray expected;
            if (a <= cut.newEntries)
                expected = "[" + QByteArray::number(100 + a) + "]New";
            else if (cut.namesLeftOld > 0)
                expected = old.Name(a);
            EXPECT_EQ(after.Name(a), expected) << "user code " << a;
        }

        // The line comes back; downloading again puts everything there.
        ASSERT_TRUE(Station().Reconnect());
        QString error;
        ASSERT_TRUE(Link().WaitForLink(std::chrono::seconds(10), &error, true))
            << error.toStdString();
    }
}

TEST(DownloadLedger, ListsPartsInRunsAndSaysNothingForASinglePart) {
    const std::vector<DownloadPart> parts = {
        {DownloadPart::kButtonMap},    {DownloadPart::kNameEntry, 2},
        {DownloadPart::kNameEntry, 3}, {DownloadPart::kNameEntry, 4},
        {DownloadPart::kNameEntry, 7}, {DownloadPart::kNameEntry, 32},
    };
    EXPECT_EQ(DownloadPartsText(parts), "button map, name entries 2-4,7,32");
    EXPECT_EQ(DownloadPartsText({{DownloadPart::kNameEntry, 5}}), "name entry 5");

    // One part alone: the message is the plain one.
    DownloadLedger single(std::vector<DownloadPart>{{DownloadPart::kParameters}});
    CommandRunner failing = [](DeviceCommand&) { return ExchangeResult{}; };
    DeviceRecord device;
    try {
        DownloadParameters(failing, device, single);
        ADD_FAILURE() << "sent";
    } catch (const OpFailure& failure) {
        EXPECT_EQ(failure.Text(), "Download failed,Please try again!");
    }
    // The plan of a name list holds the entries the download sends, in user-code order.
    FillDevice(device);
    const auto plan = DownloadPlan(device, {.names = true});
    ASSERT_EQ(plan.size(), 5u);
    EXPECT_EQ(plan.front(), DownloadPart{DownloadPart::kNameListClear});
    EXPECT_EQ(plan.back(), (DownloadPart{DownloadPart::kNameEntry, 4}));
}

// With another language in force the failure's text speaks it; what() and the history entry
// keep the English, as the archive stores it.
TEST(DownloadLedger, SaysThePartsInTheLanguageInForceAndKeepsTheEnglishForTheHistory) {
    const ScopedTestLanguage german(QStringLiteral("DEU"),
                                    {"APP_DownloadFail=Fehler.", "APP_PartWayWritten=Geschrieben: %s.",
                                     "APP_PartWayNotConfirmed=Nicht best\xC3\xA4tigt: %s.",
                                     "APP_PartParameters=Parameter", "APP_PartProjectName=Projektname"});
    ASSERT_TRUE(german.Selected());

    DownloadLedger ledger({{DownloadPart::kParameters}, {DownloadPart::kProjectName}});
    int sent = 0;
    CommandRunner secondFails = [&sent](DeviceCommand&) {
        ExchangeResult result;
        result.succeeded = ++sent == 1;
        return result;
    };
    DeviceRecord device;
    device.SetParams(SampleParams());
    device.SetProjectName("New Project");
    std::exception_ptr error;
    try {
        DownloadParameters(secondFails, device, ledger);
        DownloadProjectName(secondFails, device, ledger);
        ADD_FAILURE() << "every part acknowledged";
    } catch (const OpFailure& failure) {
        error = std::current_exception();
        EXPECT_EQ(failure.Text(), QString::fromUtf8("Fehler. Geschrieben: Parameter. Nicht "
                                                    "best\u00e4tigt: Projektname."));
        EXPECT_EQ(failure.EnglishText(),
                  "Download failed,Please try again! Written: parameters. Not confirmed (the "
                  "station may or may not have taken it): project name.");
        EXPECT_EQ(QString::fromUtf8(failure.what()), failure.EnglishText());
    }
    const OperationEntry entry = EntryFromOutcome(OperationKind::Download, error, {}, true);
    EXPECT_EQ(entry.partWayReport,
              "Written: parameters. Not confirmed (the station may or may not have taken it): "
              "project name.");
}
