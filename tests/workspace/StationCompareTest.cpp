// Compare with Station in the window, against the simulated door station: the differences
// dialog shows what differs by part, Apply writes and verifies or takes into the workspace
// as chosen, and a station that keeps its old values is reported with both values.

#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "support/FrameFixture.h"
#include "ui/DifferencesDialog.h"
#include "ui/EnabledWithReason.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

using Kind = ScriptedPrompter::Kind;

// The Choose dialog's choice list: Write, Take, Leave.
enum ChoiceIndex { kWrite = 0, kTake = 1, kLeave = 2 };

class StationCompareTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        MakeLinkedFrame();
        // The workspace holds what the station holds, nothing unsaved.
        frame->onUploadClicked();
        ASSERT_EQ(prompter.Texts(Kind::Info), QStringList{Lang("APP_UploadSucc")});
        frame->ClearDataChanged();
        prompter.Clear();
        link.Station().ClearReceivedFrames();
    }

    DeviceRecord& Workspace() { return frame->Device(); }

    // Renames a flat's entry in the workspace record; the pages show it.
    void RenameFlat(int userCode, const QString& name) {
        for (const auto& entry : Workspace().NameList()) {
            if (entry->Address() == userCode)
                entry->SetOwnerName(name);
        }
        frame->ShowRecord(kRecordNameList);
    }
    void SetMonitorTiming(int seconds) {
        SetParamValue(Workspace(), *FindParam("MonTime"), seconds);
        frame->ShowRecord(kRecordParams);
    }

    // Runs Compare with Station; the dialog, when it comes, is seen by `work` and then
    // accepted or rejected as `work` returns. Returns how often the dialog came.
    int Compare(const std::function<bool(DifferencesDialog&)>& work) {
        int shown = 0;
        ScopedFormHook hook([&](BaseForm& form) {
            ++shown;
            auto* dialog = dynamic_cast<DifferencesDialog*>(&form);
            EXPECT_NE(dialog, nullptr);
            return dialog && work(*dialog) ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        frame->onCompareWithStationClicked();
        return shown;
    }

    // The write requests (0x30, 0x33, 0x35, 0x38) the station received.
    std::vector<quint8> WriteCodes() {
        std::vector<quint8> codes;
        for (const QByteArray& frameBytes : link.Station().ReceivedRequests()) {
            const auto code = static_cast<quint8>(frameBytes.at(1));
            if (code == 0x30 || code == 0x33 || code == 0x35 || code == 0x38)
                codes.push_back(code);
        }
        return codes;
    }
};

TEST_F(StationCompareTest, ShowsExactlyTheChangedParameterAndFlatsByPart) {
    SetMonitorTiming(45);
    RenameFlat(1, "Brown");
    RenameFlat(2, "Baxter");
    const int shown = Compare([](DifferencesDialog& dialog) {
        EXPECT_EQ(dialog.RowCount(), 3);
        EXPECT_EQ(dialog.GroupCaptions(),
                  (QStringList{Lang("Label_DiffGroupParams"), Lang("Label_DiffGroupNames")}));
        EXPECT_EQ(dialog.RowTexts(0), (QStringList{Lang("Label_PMonitorTiming"),
                                                   ParamValueText(*FindParam("MonTime"), 30),
                                                   ParamValueText(*FindParam("MonTime"), 45)}));
        const QString userCode = Lang("Label_PUserCode");
        EXPECT_EQ(dialog.RowTexts(1), (QStringList{userCode + " 01", "0101 Adams", "0101 Brown"}));
        EXPECT_EQ(dialog.RowTexts(2), (QStringList{userCode + " 02", "0102 Baker", "0102 Baxter"}));
        EXPECT_EQ(dialog.GroupOfRow(2), Lang("Label_DiffGroupNames"));
        for (int row = 0; row < dialog.RowCount(); ++row)
            EXPECT_EQ(dialog.ChoiceBox(row)->currentIndex(), kWrite) << row;
        // Nothing to confirm: no entry disappears, the same station.
        EXPECT_TRUE(dialog.NotesText().isEmpty());
        return false;
    });
    EXPECT_EQ(shown, 1);
    // Cancel writes nothing.
    EXPECT_TRUE(WriteCodes().empty());
    EXPECT_EQ(prompter.History().size(), 0u);
}

TEST_F(StationCompareTest, ApplyWithTheDefaultsWritesVerifiesAndSaysSo) {
    SetMonitorTiming(45);
    RenameFlat(1, "Brown");
    RenameFlat(2, "Baxter");
    Compare([](DifferencesDialog&) { return true; });

    const QStringList infos = prompter.Texts(Kind::Info);
    ASSERT_EQ(infos.size(), 1) << prompter.Texts(Kind::Error).join('\n').toStdString();
    EXPECT_TRUE(infos[0].startsWith(Lang("APP_ApplyVerified"))) << infos[0].toStdString();
    EXPECT_EQ(prompter.Count(Kind::Error), 0);
    const DeviceState held = link.Station().State();
    EXPECT_EQ(held.params.monTime, 45);
    EXPECT_EQ(held.Name(1), "[0101]Brown");
    EXPECT_EQ(held.Name(2), "[0102]Baxter");
    EXPECT_EQ(held.Name(3), "[0201]Clark");
    // Only what differs: one parameter frame, two entries, update all; no clearing.
    EXPECT_EQ(WriteCodes(), (std::vector<quint8>{0x30, 0x33, 0x33, 0x38}));
}

struct ChoiceRow {
    const char* name;
    int choice;
    QString workspaceAfter;  // the project name the workspace holds then
    bool changed;            // the workspace is marked changed
};

class StationCompareChoiceTest : public StationCompareTest,
                                 public ::testing::WithParamInterface<ChoiceRow> {};

// A change made at the station shows up; Take brings it into the workspace, Leave changes
// neither side. Neither writes anything.
TEST_P(StationCompareChoiceTest, TakeOrLeaveAStationChange) {
    const ChoiceRow& row = GetParam();
    link.Station().UpdateState([](DeviceState& s) { s.projectName = "North Gate"; });
    Compare([&](DifferencesDialog& dialog) {
        EXPECT_EQ(dialog.RowCount(), 1);
        EXPECT_EQ(dialog.RowTexts(0),
                  (QStringList{Lang("Label_PProjectName"), "North Gate", "Demo Project"}));
        dialog.ChoiceBox(0)->setCurrentIndex(row.choice);
        return true;
    });
    EXPECT_EQ(prompter.Count(Kind::Error), 0)
        << prompter.Texts(Kind::Error).join('\n').toStdString();
    EXPECT_EQ(Workspace().ProjectName(), row.workspaceAfter);
    EXPECT_EQ(Child<QLineEdit>(&*frame, "Edit_ProjectName")->text(), row.workspaceAfter);
    EXPECT_EQ(frame->DataChanged(), row.changed);
    EXPECT_EQ(link.Station().State().projectName, "North Gate");
    EXPECT_TRUE(WriteCodes().empty());
}

INSTANTIATE_TEST_SUITE_P(Choices, StationCompareChoiceTest,
                         ::testing::Values(ChoiceRow{"Take", kTake, "North Gate", true},
                                           ChoiceRow{"Leave", kLeave, "Demo Project", false}),
                         [](const ::testing::TestParamInfo<ChoiceRow>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(StationCompareTest, AStationThatKeepsItsOldValueFailsVerificationNamingBoth) {
    SetMonitorTiming(45);
    link.Station().UpdateFaults([](SimFaults& f) { f.keepOldCode = 0x30; });
    Compare([](DifferencesDialog&) { return true; });

    EXPECT_EQ(prompter.Count(Kind::Info), 0);
    const QStringList errors = prompter.Texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(Lang("APP_ApplyNotVerified"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(Lang("Label_PMonitorTiming") +
                                   ": the station holds 30 after writing 45"))
        << errors[0].toStdString();
    EXPECT_EQ(link.Station().State().params.monTime, 30);
}

TEST_F(StationCompareTest, ALinkLostPartWayEndsItWithThatReason) {
    SetMonitorTiming(45);
    RenameFlat(1, "Brown");
    RenameFlat(2, "Baxter");
    // The second entry is taken, but the line goes before its acknowledgement.
    link.Station().UpdateFaults([](SimFaults& f) {
        f.hangUpOnCode = 0x33;
        f.hangUpSkip = 1;
    });
    Compare([](DifferencesDialog&) { return true; });

    EXPECT_EQ(prompter.Count(Kind::Info), 0);
    const QStringList errors = prompter.Texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The reason first, then how far the apply got.
    EXPECT_TRUE(errors[0].startsWith(Lang("APP_LinkLost"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("Written: parameters, name entry 1."))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("name entry 2")) << errors[0].toStdString();
}

TEST_F(StationCompareTest, NoDifferenceSaysSoWithoutTheDialog) {
    EXPECT_EQ(Compare([](DifferencesDialog&) { return true; }), 0);
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{Lang("APP_CompareSame")});
    EXPECT_TRUE(WriteCodes().empty());
}

TEST_F(StationCompareTest, AnEntryToDisappearIsNotedAndAskedWithNoAsDefault) {
    link.Station().UpdateState([](DeviceState& s) { s.Name(9) = "[0909]Extra"; });
    const int shown = Compare([](DifferencesDialog& dialog) {
        EXPECT_TRUE(dialog.NotesText().contains("09")) << dialog.NotesText().toStdString();
        // Leaving the entry on the station needs no clearing.
        dialog.ChoiceBox(0)->setCurrentIndex(kLeave);
        EXPECT_TRUE(dialog.NotesText().isEmpty());
        dialog.ChoiceBox(0)->setCurrentIndex(kWrite);
        return true;
    });
    EXPECT_EQ(shown, 1);
    // The unplanned question gets No: nothing is written.
    ASSERT_EQ(prompter.Count(Kind::YesNo), 1);
    EXPECT_EQ(prompter.DefaultsOffered(Kind::YesNo), std::vector<YesNoCancel>{YesNoCancel::No});
    EXPECT_TRUE(WriteCodes().empty());
    EXPECT_EQ(link.Station().State().Name(9), "[0909]Extra");
}

TEST_F(StationCompareTest, OfferedOnlyWithALinkAndSaysWhy) {
    auto* button = Child<QPushButton>(&*frame, "Btn_CompareWithStation");
    for (const bool linked : {false, true}) {
        frame->SetLinkState(linked);
        EXPECT_EQ(button->isEnabled(), linked);
        EXPECT_EQ(button->toolTip().contains(NoStationReason()), !linked);
    }
}

}  // namespace
