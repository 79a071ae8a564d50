/*
 * Tests the mapping between 1-based button numbers and slot positions on a grid built from a main
 * panel and two extension panels, each given by a three-letter type code, with "---" for no panel.
 * The cases show modules of 8 slots, 4 per column, that fill in order: main panel, then extension
 * one, then extension two, with odd buttons on the left and even buttons on the right of
 * double-column panels. ButtonIndexToPos and ButtonPosToIndex must be exact inverses and give -1
 * for anything without a button. The panel type table, the panel string and LocateButton are
 * checked as well.
 */
#include <gtest/gtest.h>

#include "device/ButtonNumbering.h"

namespace {
// "---" is the code for an absent panel; it is also the last entry of both type lists.
const QString kNone = QStringLiteral("---");
QString S(const char* s) {
    return QString::fromLatin1(s);
}
}  // namespace

TEST(ButtonNumbering, ExamplesOfAMixedConfiguration) {
    const struct {
        int button, position;
    } cases[] = {{1, 0}, {2, 4}, {8, 7}, {9, 12}, {12, 15}, {13, 20}, {21, 32}, {22, 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(ButtonIndexToPos(S("D08"), S("S12"), c.button, S("D16")), c.position);
        EXPECT_EQ(ButtonPosToIndex(S("D08"), S("S12"), c.position, S("D16")), c.button);
    }
}

TEST(ButtonNumbering, SingleColumnPanelsUseTheRightSlots) {
    const int positions[] = {4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31};
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(ButtonIndexToPos(S("S04"), S("S12"), n, kNone), positions[n - 1]) << n;
    // S04 and S12 hold 4 + 12 = 16 buttons, so 17 has no position.
    EXPECT_EQ(ButtonIndexToPos(S("S04"), S("S12"), 17, kNone), -1);
}

TEST(ButtonNumbering, NothingIsNumberedWithoutMainPanelAndExtensionOne) {
    // Extension two alone numbers nothing, whatever its type, and this holds for every n from -2
    // to 40.
    for (const QString& ext2 : PanelTypeCodes(PanelRole::Extension)) {
        for (int n = -2; n <= 40; ++n) {
            EXPECT_EQ(ButtonIndexToPos(kNone, kNone, n, ext2), -1);
            EXPECT_EQ(ButtonPosToIndex(kNone, kNone, n, ext2), -1);
        }
    }
}

TEST(ButtonNumbering, NumbersAndPositionsOutsideTheConfigurationGiveNone) {
    EXPECT_EQ(ButtonIndexToPos(S("D08"), S("S12"), 37, S("D16")), -1);
    EXPECT_EQ(ButtonIndexToPos(S("D08"), kNone, 0, kNone), -1);
    EXPECT_EQ(ButtonIndexToPos(S("D08"), kNone, -1, kNone), -1);
    EXPECT_EQ(ButtonPosToIndex(S("D08"), kNone, -1, kNone), -1);
    // Slots that carry no button: a row the D06 main panel lacks, the left column of a
    // single-column panel, modules past the last panel.
    EXPECT_EQ(ButtonPosToIndex(S("D06"), S("D08"), 3, kNone), -1);
    EXPECT_EQ(ButtonPosToIndex(S("S04"), S("S12"), 0, kNone), -1);
    EXPECT_EQ(ButtonPosToIndex(S("S04"), S("S12"), 8, kNone), -1);
    EXPECT_EQ(ButtonPosToIndex(S("S04"), S("S12"), 32, kNone), -1);
    EXPECT_EQ(ButtonPosToIndex(S("D08"), S("S12"), 56, S("D16")), -1);
    // A type text that is not in the table counts as no panel.
    EXPECT_EQ(PanelButtonCount(PanelRole::Main, S("000")), 0);
    // D24 exists only as an extension type, so in the main role it counts as 0 buttons.
    EXPECT_EQ(PanelButtonCount(PanelRole::Main, S("D24")), 0);
    EXPECT_EQ(PanelButtonCount(PanelRole::Extension, S("D24")), 24);
}

// Over every configuration: every button has a distinct valid position, each position leads
// back to its button, and every other position leads to no button.
TEST(ButtonNumbering, TheConversionsAreInverseForEveryButtonOfEveryConfiguration) {
    const QStringList mains = PanelTypeCodes(PanelRole::Main);
    const QStringList exts = PanelTypeCodes(PanelRole::Extension);
    int configurations = 0;
    for (const QString& m : mains) {
        for (const QString& e1 : exts) {
            for (const QString& e2 : exts) {
                const int total = PanelButtonCount(PanelRole::Main, m) +
                                  PanelButtonCount(PanelRole::Extension, e1) +
                                  PanelButtonCount(PanelRole::Extension, e2);
                // Only "---" for both the main panel and extension one gives 0 here, once for each
                // of the 7 extension-two codes. That is why 7 configurations are taken away from 6
                // * 7 * 7 below.
                if (PanelButtonCount(PanelRole::Main, m) +
                        PanelButtonCount(PanelRole::Extension, e1) ==
                    0)
                    continue;
                ++configurations;
                SCOPED_TRACE((m + e1 + e2).toStdString());
                // This records which button holds each of the 7 * 8 = 56 slots, so a second button
                // landing on the same slot fails.
                std::vector<int> buttonAt(8 * 7, -1);
                for (int n = 1; n <= total; ++n) {
                    const int pos = ButtonIndexToPos(m, e1, n, e2);
                    ASSERT_GE(pos, 0);
                    ASSERT_LT(pos, 8 * 7);
                    ASSERT_EQ(buttonAt[size_t(pos)], -1) << "two buttons at " << pos;
                    buttonAt[size_t(pos)] = n;
                    EXPECT_EQ(ButtonPosToIndex(m, e1, pos, e2), n);
                }
                // The scan runs to 64, one module past the grid, so positions beyond it must also
                // give -1.
                for (int pos = 0; pos < 8 * 8; ++pos) {
                    if (pos < 8 * 7 && buttonAt[size_t(pos)] > 0)
                        continue;
                    EXPECT_EQ(ButtonPosToIndex(m, e1, pos, e2), -1) << pos;
                }
            }
        }
    }
    EXPECT_EQ(configurations, 6 * 7 * 7 - 7);
}

TEST(ButtonNumbering, PanelString) {
    // The leading digit is 2 with two panels and 3 with three, but 1 even when every code is
    // "---".
    EXPECT_EQ(GetPanelString(S("S04"), S("S12"), kNone), S("2S04S12---"));
    EXPECT_EQ(GetPanelString(S("D08"), S("D24"), S("S12")), S("3D08D24S12"));
    EXPECT_EQ(GetPanelString(kNone, kNone, kNone), S("1---------"));
}

TEST(ButtonNumbering, PanelTypeTable) {
    EXPECT_EQ(PanelTypeCodes(PanelRole::Main),
              (QStringList{S("D08"), S("D06"), S("D04"), S("S04"), S("S03"), kNone}));
    EXPECT_EQ(PanelTypeCodes(PanelRole::Extension),
              (QStringList{S("D24"), S("D16"), S("D08"), S("S12"), S("S08"), S("S04"), kNone}));
    // S12 places its 12 buttons in one column over 3 modules, 4 per module.
    const PanelType& s12 = FindPanelType(PanelRole::Extension, S("S12"));
    EXPECT_EQ(s12.buttons, 12);
    EXPECT_EQ(s12.columns, 1);
    EXPECT_EQ(s12.modules, 3);
}

TEST(ButtonNumbering, LocateButtonForDrawing) {
    const auto b1 = LocateButton(S("D08"), S("S12"), 1, kNone);
    EXPECT_EQ(b1.panel, 0);
    EXPECT_EQ(b1.column, 0);
    EXPECT_EQ(b1.row, 0);
    // In the double-column D08, the even button 4 is in the right column (1), second row (1).
    const auto b4 = LocateButton(S("D08"), S("S12"), 4, kNone);
    EXPECT_EQ(b4.column, 1);
    EXPECT_EQ(b4.row, 1);
    // Button 20 is the last of S12. Its row, 11, is counted across all three modules of that
    // panel.
    const auto b20 = LocateButton(S("D08"), S("S12"), 20, kNone);
    EXPECT_EQ(b20.panel, 1);
    EXPECT_TRUE(b20.singleColumn);
    EXPECT_EQ(b20.row, 11);
    EXPECT_EQ(LocateButton(S("D08"), S("S12"), 21, kNone).panel, -1);
}
