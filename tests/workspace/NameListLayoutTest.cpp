// Automatic call-button assignment and reading stored panel configurations.

#include <ostream>
#include "device/ButtonLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::vector<int> kS04S12Positions{4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31};

struct AutoCase {
    const char* name;
    PanelConfig config;
    int start;
    bool control;
    int expectedStart;
    int firstNumber;  // button number of the user code expectedStart
    int flatsWithButtons;
};

void PrintTo(const AutoCase& c, std::ostream* os) {
    *os << c.name;
}

class AutoAssignTest : public ::testing::TestWithParam<AutoCase> {};

TEST_P(AutoAssignTest, ConsecutiveButtonsFromTheStart) {
    const AutoCase& c = GetParam();
    const AutoAssignment a = AutoAssignButtons(c.config, c.start, c.control);
    ASSERT_FALSE(a.tooManyButtons);
    EXPECT_EQ(a.start, c.expectedStart);
    for (int u = 1; u <= kUserCodes; ++u) {
        const ButtonAssignment& row = a.rows[u - 1];
        const int offset = u - c.expectedStart;
        if (offset >= 0 && offset < c.flatsWithButtons) {
            const int number = c.firstNumber + offset;
            EXPECT_EQ(row.btnIndex, number) << "user code " << u;
            EXPECT_EQ(row.btnPos, kS04S12Positions[number - 1]) << "user code " << u;
        } else {
            EXPECT_EQ(row, ButtonAssignment{}) << "user code " << u;
        }
    }
    if (c.control) {
        EXPECT_EQ(a.cancelButton, 1);
        EXPECT_EQ(a.manageButton, 2);
        EXPECT_EQ(c.config.IndexToPos(*a.cancelButton), 4);
        EXPECT_EQ(c.config.IndexToPos(*a.manageButton), 5);
    } else {
        EXPECT_FALSE(a.cancelButton.has_value());
        EXPECT_FALSE(a.manageButton.has_value());
    }
}

const PanelConfig kS04S12{"S04", "S12", "---"};

INSTANTIATE_TEST_SUITE_P(
    S04S12, AutoAssignTest,
    ::testing::Values(AutoCase{"start1", kS04S12, 1, false, 1, 1, 16},
                      AutoCase{"start5", kS04S12, 5, false, 5, 1, 16},
                      AutoCase{"start30MovesTo17", kS04S12, 30, false, 17, 1, 16},
                      AutoCase{"start17Fits", kS04S12, 17, false, 17, 1, 16},
                      AutoCase{"controlButtons", kS04S12, 1, true, 1, 3, 14},
                      AutoCase{"controlButtonsStart10", kS04S12, 10, true, 10, 3, 14}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoAssign, MoreThan32ButtonsAssignsNothing) {
    const AutoAssignment a = AutoAssignButtons({"D08", "D24", "D24"}, 1, false);
    EXPECT_TRUE(a.tooManyButtons);
    for (const ButtonAssignment& row : a.rows) {
        EXPECT_EQ(row, ButtonAssignment{});
    }
}

TEST(AutoAssign, Exactly32ButtonsFillEveryFlatFromUserCode1) {
    const PanelConfig config{"D08", "D24", "---"};
    const AutoAssignment a = AutoAssignButtons(config, 9, false);
    ASSERT_FALSE(a.tooManyButtons);
    EXPECT_EQ(a.start, 1);
    for (int u = 1; u <= kUserCodes; ++u) {
        EXPECT_EQ(a.rows[u - 1].btnIndex, u);
        EXPECT_EQ(a.rows[u - 1].btnPos, config.IndexToPos(u));
        EXPECT_GE(a.rows[u - 1].btnPos, 0);
    }
}

TEST(AutoAssign, NoPanelsLeaveEveryFlatWithoutButton) {
    const AutoAssignment a = AutoAssignButtons({}, 1, true);
    EXPECT_FALSE(a.tooManyButtons);
    for (const ButtonAssignment& row : a.rows) {
        EXPECT_EQ(row, ButtonAssignment{});
    }
    EXPECT_FALSE(a.cancelButton.has_value());
    EXPECT_FALSE(a.manageButton.has_value());
}

// The three readings of a panel string: as it stands (the upload), whole or not at all (the
// name-list page) and type by type (the button check of a device file).
TEST(PanelString, SplitWholeAndPerType) {
    struct Case {
        const char* text;
        PanelConfig split;
        PanelConfig whole;
        PanelConfig perType;
    };
    const PanelConfig none;
    const Case cases[] = {
        {"2S04S12---", {"S04", "S12", "---"}, {"S04", "S12", "---"}, {"S04", "S12", "---"}},
        {"3D08D24S12", {"D08", "D24", "S12"}, {"D08", "D24", "S12"}, {"D08", "D24", "S12"}},
        {"1S03------", {"S03", "---", "---"}, {"S03", "---", "---"}, {"S03", "---", "---"}},
        {"2---D16---", {"---", "D16", "---"}, {"---", "D16", "---"}, {"---", "D16", "---"}},
        {"1---------", none, none, none},
        {"0000000000", {"000", "000", "000"}, none, none},
        {"", {"", "", ""}, none, none},
        // Wrong lengths: only the whole reading refuses them.
        {"2S04S12", {"S04", "S12", ""}, none, {"S04", "S12", "---"}},
        {"2S04S12----", {"S04", "S12", "---"}, none, {"S04", "S12", "---"}},
        {"2S04", {"S04", "", ""}, none, {"S04", "---", "---"}},
        // One unknown type makes the whole string unknown, but only its own panel type by type.
        {"2S04XYZ---", {"S04", "XYZ", "---"}, none, {"S04", "---", "---"}},
        {"2XYZS12---", {"XYZ", "S12", "---"}, none, {"---", "S12", "---"}},
        {"2D24S12---", {"D24", "S12", "---"}, none, {"---", "S12", "---"}},  // no main type
        {"3D08S04D24", {"D08", "S04", "D24"}, {"D08", "S04", "D24"}, {"D08", "S04", "D24"}},
        // A second extension needs a first: kept as it stands, dropped by the other two.
        {"2S04---S12", {"S04", "---", "S12"}, none, {"S04", "---", "---"}},
        {"3D08XYZS12", {"D08", "XYZ", "S12"}, none, {"D08", "---", "---"}},
        {"2s04s12---", {"s04", "s12", "---"}, none, {"---", "---", "---"}},  // texts are exact
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(SplitPanelString(text), c.split) << c.text;
        EXPECT_EQ(PanelConfigFromString(text), c.whole) << c.text;
        EXPECT_EQ(PanelConfigPerType(text), c.perType) << c.text;
    }
}

// As it stands, a second extension without a first still numbers its buttons after the main
// panel's: the upload keeps the buttons a station reports for such a string.
TEST(PanelString, SplitNumbersASecondExtensionWithoutAFirst) {
    const PanelConfig split = SplitPanelString(QStringLiteral("2D08---S04"));
    EXPECT_EQ(split.Total(), 12);
    EXPECT_EQ(split.PosToIndex(split.IndexToPos(9)), 9);
    EXPECT_EQ(PanelConfigPerType(QStringLiteral("2D08---S04")).Total(), 8);
}

TEST(PanelConfig, PanelStringRoundTrip) {
    for (const char* text : {"2S04S12---", "3D08D24S12", "1D06------", "3S03S04S08"}) {
        EXPECT_EQ(PanelConfigFromString(QString::fromLatin1(text)).PanelString(),
                  QString::fromLatin1(text));
    }
}

TEST(StoredButton, PositionMustBeAButtonOfTheConfiguration) {
    struct Case {
        int btnIndex;
        int btnPos;
        ButtonAssignment expected;
    };
    // S04 + S12: buttons 1..16 at positions 4..7, 12..15, 20..23, 28..31.
    const Case cases[] = {
        {1, 4, {1, 4}},   {16, 31, {16, 31}},
        {3, 12, {5, 12}},  // the stored position wins over the stored number
        {-1, 4, {}},       // no button number: no button
        {2, -1, {}},       // a number without position names no button
        {1, 0, {}},        // slot 0 is the left column, which S04 does not have
        {1, 32, {}},       // beyond the panels
        {1, 0x7E, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoredButton(kS04S12, c.btnIndex, c.btnPos), c.expected)
            << c.btnIndex << "/" << c.btnPos;
    }
    EXPECT_EQ(StoredButton(PanelConfig{}, 1, 4), ButtonAssignment{});
}

}  // namespace
