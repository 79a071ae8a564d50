// The parts of the bus operations that need no door station: entry splitting, map bytes, the
// button check, and how a failed or mistaken exchange becomes a failure.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "device/DeviceRecord.h"
#include "link/CardCommands.h"
#include "link/InfoCommands.h"
#include "ops/ButtonCheck.h"
#include "ops/DeviceInfoOps.h"
#include "ops/DownloadOps.h"
#include "ops/OpFailure.h"
#include "ops/UploadOps.h"
#include "support/SampleRecord.h"

namespace {

// Runs op and returns the language key of the OpFailure it throws, or an empty string if nothing
// is thrown, so "" means the call passed; any other exception leaves this helper and fails the
// test.
QString FailureKey(const std::function<void()>& op) {
    try {
        op();
    } catch (const OpFailure& failure) {
        return failure.LanguageKey();
    }
    return QString();
}

}  // namespace

// The split is at the first "]": a leading "[" is dropped, text with no "]" is all name, and any
// later "]" stays in the name, as "[1]a]b" shows.
TEST(SplitNameEntryText, SplitsAtTheFirstClosingBracket) {
    struct Case {
        const char* text;
        const char* room;
        const char* name;
    } cases[] = {
        {"[12A]Resident", "12A", "Resident"},
        {"Resident", "", "Resident"},
        {"[]Resident", "", "Resident"},
        {"[0102]Resident", "0102", "Resident"},
        {"[1]a]b", "1", "a]b"},
        {"[101]", "101", ""},
        {"", "", ""},
        {"]Name", "", "Name"},
    };
    for (const Case& c : cases) {
        // Each text goes in as UTF-8, and a failing case prints the text it came from.
        const NameEntryText parts = SplitNameEntryText(QString::fromUtf8(c.text));
        EXPECT_EQ(parts.roomNo, QString::fromUtf8(c.room)) << c.text;
        EXPECT_EQ(parts.name, QString::fromUtf8(c.name)) << c.text;
    }
}

// A map byte names a position as its value minus 0x30, so '7' (0x37) gives 7 and 0x30 + 55 gives
// 55; 0xFF and bytes below '0', such as 0x20, give -1.
TEST(MapBytePosition, ByteMinus0x30OrNone) {
    EXPECT_EQ(MapBytePosition('0'), 0);
    EXPECT_EQ(MapBytePosition('7'), 7);
    EXPECT_EQ(MapBytePosition(char(0x30 + 55)), 55);
    EXPECT_EQ(MapBytePosition(char(0xFF)), -1);
    EXPECT_EQ(MapBytePosition(char(0x20)), -1);  // below "0": names no position
}

TEST(CheckButtonPositions, RefusesNoButtonsAndDuplicates) {
    // Each of the 32 rows holds a button number, with -1 for none; distinct puts rows 0 and 5 on
    // buttons 1 and 2, and twice adds row 31 on button 2.
    const QList<int> none(32, -1);
    QList<int> distinct = none;
    distinct[0] = 1;
    distinct[5] = 2;
    QList<int> twice = distinct;
    twice[31] = 2;
    // total is how many buttons the panel has, control says whether the cancel and manage
    // selectors are checked, and -1 in a selector means None.
    struct Case {
        const char* what;
        int total;
        QList<int> rows;
        bool control;
        std::optional<int> cancel;
        std::optional<int> manage;
        const char* key;  // "" = passes
    } cases[] = {
        {"no buttons", 0, distinct, false, {}, {}, "APP_NoneButton"},
        {"distinct rows", 16, distinct, false, {}, {}, ""},
        {"no assignment at all", 16, none, false, {}, {}, ""},
        {"two rows share a button", 16, twice, false, {}, {}, "APP_BtnPosDuplicate"},
        {"control button clashes with a row", 16, distinct, true, 2, 3, "APP_BtnPosDuplicate"},
        {"control buttons apart", 16, distinct, true, 3, 4, ""},
        {"both selectors None", 16, distinct, true, -1, -1, "APP_BtnPosDuplicate"},
        {"one selector None", 16, distinct, true, -1, {}, ""},
        {"selectors ignored when unticked", 16, distinct, false, 2, 2, ""},
    };
    for (const Case& c : cases) {
        // In "both selectors None", two -1 values clash with each other, while one -1 next to an
        // unset selector passes.
        EXPECT_EQ(FailureKey([&] {
                      CheckButtonPositions(c.total, c.rows, c.control, c.cancel, c.manage);
                  }),
                  QString::fromLatin1(c.key))
            << c.what;
    }
}

TEST(CheckButtonPositions, ReadsTheRecordAsTheNameListPageShowsIt) {
    // Builds an entry with no room or name, using the given user code, button index and position.
    auto entry = [](int address, int index, int pos) {
        return MakeEntry(address, {}, {}, index, pos);
    };
    DeviceRecord device;
    // A record with no panel model has no buttons at all, so the check fails before it looks at
    // any entry.
    EXPECT_EQ(FailureKey([&] { CheckButtonPositions(device); }), "APP_NoneButton");

    device.SetNameListModel("2S04S12---");
    device.AddNameListItem(entry(1, 1, 4));
    device.AddNameListItem(entry(2, 2, 5));
    EXPECT_EQ(FailureKey([&] { CheckButtonPositions(device); }), "");

    // An unknown main type counts as none; the extension still has buttons.
    device.SetNameListModel("2XYZS12---");
    EXPECT_EQ(FailureKey([&] { CheckButtonPositions(device); }), "");

    // The cancel button on button 2 (position 5) clashes with user code 2.
    device.SetNameListModel("2S04S12---");
    // Position 5 is the position of user code 2 (entry 2, index 2, position 5), so the cancel
    // button and the row collide.
    device.SetCancelBtnPos(5);
    EXPECT_EQ(FailureKey([&] { CheckButtonPositions(device); }), "APP_BtnPosDuplicate");

    // A later entry for the same user code replaces the earlier one.
    device.SetCancelBtnPos(-1);
    // After these two entries, user code 2 is at position 6 and user code 3 at position 5, so
    // positions 4, 6 and 5 are distinct and the check passes.
    device.AddNameListItem(entry(2, 3, 6));
    device.AddNameListItem(entry(3, 2, 5));
    EXPECT_EQ(FailureKey([&] { CheckButtonPositions(device); }), "");
}

// A runner that answers every exchange with a planned outcome.
class ScriptedRunner {
public:
    // Gives the planned result for each exchange; calls counts the exchanges made, so a test can
    // check how many an operation used or choose which one throws.
    std::function<ExchangeResult(DeviceCommand&)> answer;
    int calls = 0;
    // The runner captures this, so the ScriptedRunner must outlive every call made through it.
    CommandRunner Runner() {
        return [this](DeviceCommand& request) {
            ++calls;
            return answer(request);
        };
    }
};

// Each of the three bad outcomes is tried against each of the three operations: every operation
// reports its own key, whatever went wrong.
TEST(OperationFailures, FailedOrMistakenExchangesBecomeTheOperationsMessage) {
    struct Outcome {
        const char* what;
        std::function<ExchangeResult()> make;
    } outcomes[] = {
        {"time-out",
         [] {
             // A time-out: there is no reply object, the second flag is false and the third is
             // true.
             return ExchangeResult{nullptr, false, true, {}};
         }},
        {"no reply object",
         [] {
             return ExchangeResult{nullptr, true, false, {}};
         }},
        {"reply of the wrong class",
         [] {
             // The exchange succeeds, but the reply is a Reply37Model, which none of these
             // operations asks for; the operation must fail rather than read it.
             return ExchangeResult{std::make_unique<Reply37Model>(), true, false, {}};
         }},
    };
    struct Op {
        const char* what;
        std::function<void(const CommandRunner&)> run;
        const char* key;
    } ops[] = {
        {"device information",
         [](const CommandRunner& r) {
             DeviceRecord d;
             ReadDeviceInfo(r, d);
         },
         "APP_UploadFail"},
        {"access information",
         [](const CommandRunner& r) {
             DeviceRecord d;
             ReadAccessInfo(r, d);
         },
         "APP_CommunicationFailure"},
        {"upload",
         [](const CommandRunner& r) {
             DeviceRecord d;
             NoProgress p;
             UploadAll(r, d, p);
         },
         "APP_UploadFail"},
    };
    for (const Outcome& outcome : outcomes) {
        for (const Op& op : ops) {
            ScriptedRunner runner;
            // A fresh runner for each pairing, so calls starts again at 0.
            runner.answer = [&](DeviceCommand&) { return outcome.make(); };
            EXPECT_EQ(FailureKey([&] { op.run(runner.Runner()); }), QString::fromLatin1(op.key))
                << op.what << " / " << outcome.what;
            // Exactly one exchange: the operation stops at the first bad one instead of going on.
            EXPECT_EQ(runner.calls, 1) << op.what << " / " << outcome.what;
        }
    }
}

TEST(OperationFailures, DownloadsNeedTheAcknowledgementOnly) {
    ScriptedRunner runner;
    bool succeed = false;
    // Downloads never ask for return data, and their success is only the flag: with no reply
    // object, a true flag is enough to pass.
    runner.answer = [&](DeviceCommand& request) {
        EXPECT_FALSE(request.WantReturnData());
        return ExchangeResult{nullptr, succeed, !succeed, {}};
    };
    DeviceRecord device;
    const std::function<void()> downloads[] = {
        [&] { DownloadParameters(runner.Runner(), device); },
        [&] { DownloadTags(runner.Runner(), device); },
        [&] { DownloadButtonMap(runner.Runner(), device); },
        [&] {
            NoProgress p;
            DownloadNameList(runner.Runner(), device, p);
        },
    };
    for (const auto& download : downloads) {
        // The same download is run twice: once with a failing acknowledgement, then with a
        // successful one.
        succeed = false;
        EXPECT_EQ(FailureKey(download), "APP_DownloadFail");
        succeed = true;
        EXPECT_EQ(FailureKey(download), "");
    }
    // The update's outcome is not examined.
    succeed = false;
    // The same failing answer that makes the downloads throw leaves UpdateAllDevices without an
    // exception.
    EXPECT_NO_THROW(UpdateAllDevices(runner.Runner()));
}

// A frame that cannot be built (a value it cannot carry) throws while the download is under
// way: it becomes the download's failure with what the station holds, never an exception that
// escapes the operation.
TEST(OperationFailures, AFrameThatCannotBeBuiltIsTheDownloadsFailureWithWhatWasWritten) {
    ScriptedRunner runner;
    // calls is incremented before the answer is asked for, so the second exchange, the project
    // name frame, throws as an unbuildable frame would, and the first one, the parameters,
    // succeeds.
    runner.answer = [&](DeviceCommand&) -> ExchangeResult {
        if (runner.calls == 2)
            throw std::out_of_range("value does not fit in 2 BCD bytes");
        return ExchangeResult{nullptr, true, false, {}};
    };
    DeviceRecord device;
    // The ledger keeps which planned parts were written; the tags are two frames, so the detail
    // lists the project name and device name apart.
    DownloadLedger ledger(DownloadPlan(device, {.params = true, .tags = true, .map = true}));
    try {
        DownloadParameters(runner.Runner(), device, ledger);
        DownloadTags(runner.Runner(), device, ledger);
        ADD_FAILURE() << "no failure";
    } catch (const OpFailure& failure) {
        EXPECT_EQ(failure.LanguageKey(), "APP_DownloadFail");
        EXPECT_EQ(failure.Detail(),
                  " (project name: value does not fit in 2 BCD bytes) Written: parameters. Not "
                  "written: project name, device name, button map.");
    }
    // A download of one part: the part and the reason.
    runner.calls = 1;
    try {
        DownloadParameters(runner.Runner(), device);
        ADD_FAILURE() << "no failure";
    } catch (const OpFailure& failure) {
        EXPECT_EQ(failure.Detail(), " (parameters: value does not fit in 2 BCD bytes)");
    }
}

TEST(OperationFailures, TextIsTheLanguageTextAndTheDetail) {
    // Text is the language text for the key followed by the detail exactly as given, which is why
    // the detail starts with a space.
    const OpFailure failure("APP_DownloadFail", " Code:30");
    EXPECT_EQ(failure.Text(), "Download failed,Please try again! Code:30");
}
