// Automatic call-button assignment and reading stored panel configurations.

#include <ostream>
#include "ButtonLayout.h"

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
    for (int u = 1; u <= kFlatCount; ++u) {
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
    for (int u = 1; u <= kFlatCount; ++u) {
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

TEST(PanelConfigFromString, KnownAndUnknownStrings) {
    struct Case {
        const char* text;
        PanelConfig expected;
    };
    const Case cases[] = {
        {"2S04S12---", {"S04", "S12", "---"}},
        {"3D08D24S12", {"D08", "D24", "S12"}},
        {"1S03------", {"S03", "---", "---"}},
        {"2---D16---", {"---", "D16", "---"}},
        {"1---------", {}},
        {"0000000000", {}},
        {"", {}},
        {"2S04S12", {}},
        {"2S04S12----", {}},
        {"2S04XYZ---", {}},  // one unknown type makes the whole string unknown
        {"2D24S12---", {}},  // "D24" is no main panel type
        {"2S04---S12", {}},  // a second extension needs a first
        {"2s04s12---", {}},  // type texts are exact
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelConfigFromString(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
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
