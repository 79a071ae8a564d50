// The pictures drawn in code: the DIP switches and call buttons checked pixel by pixel, and the
// status pictures of the status bar.

#include "device/ButtonLayout.h"
#include "support/WindowTestSupport.h"
#include "ui/ButtonPictures.h"
#include "ui/DipPictures.h"
#include "ui/StatusPictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The thresholds tell the dark slider from the light background without exact colours; a pixel
// with any channel between 90 and 200 counts as neither.
bool IsDark(QRgb c) {
    return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
}
bool IsLight(QRgb c) {
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}
// The marker colour is compared exactly, so a sampled pixel that is blended or scaled does not
// count as marked.
bool IsMarker(QRgb c) {
    return c == kButtonMarkerColor;
}

class PicturesTest : public WindowTest {};

TEST_F(PicturesTest, DipSwitchStatesAreTheUserCodeInBinary) {
    for (int n = 1; n <= 32; ++n) {
        const auto on = DipSwitchStates(n);
        for (int sw = 1; sw <= 5; ++sw) {
            // Code 32 gives all switches off, because n % 32 is 0. For example, n = 5 (binary
            // 00101) turns switches 1 and 3 on and switches 2, 4 and 5 off.
            EXPECT_EQ(on[sw - 1], ((n % 32) >> (sw - 1) & 1) != 0) << n << " switch " << sw;
        }
        // The sixth entry stays off for every code from 1 to 32.
        EXPECT_FALSE(on[5]) << n;
    }
    const auto on32 = DipSwitchStates(32);
    EXPECT_EQ(std::count(on32.begin(), on32.end(), true), 0);
}

// The slider fills the upper half of a slot when the switch is on, the lower half when off.
TEST_F(PicturesTest, DipPicturesShowTheSwitchesByPixel) {
    for (const QSize size : {kDipGridSize, kDipPrintSize}) {
        for (int n = 1; n <= 32; ++n) {
            const QImage picture = size == kDipGridSize ? DipGridPicture(n) : DipPrintPicture(n);
            ASSERT_EQ(picture.size(), size);
            const auto on = DipSwitchStates(n);
            for (int sw = 1; sw <= kDipSwitchCount; ++sw) {
                const QRect slot = DipSlotRect(sw, size);
                const int x = slot.center().x();
                // A quarter and three quarters down the slot's centre column fall inside each
                // half, away from the edges: a slot 20 high with its top at 10 is read at y 15 and
                // y 25.
                const QRgb upper = picture.pixel(x, slot.top() + slot.height() / 4);
                const QRgb lower = picture.pixel(x, slot.top() + 3 * slot.height() / 4);
                if (on[sw - 1]) {
                    EXPECT_TRUE(IsDark(upper) && IsLight(lower)) << n << " switch " << sw;
                } else {
                    EXPECT_TRUE(IsLight(upper) && IsDark(lower)) << n << " switch " << sw;
                }
            }
        }
    }
    // Code 0 for the grid and code 33 for the print picture both give null images.
    EXPECT_TRUE(DipGridPicture(0).isNull());
    EXPECT_TRUE(DipPrintPicture(33).isNull());
}

TEST_F(PicturesTest, PanelPicturesHaveTheirSize) {
    // Every panel is 44 by 100 whatever its type; the marker offsets of 44 and 88 and the
    // composite widths below rely on this.
    for (const QString& type : PanelTypeCodes(PanelRole::Main)) {
        EXPECT_EQ(DrawPanelPicture(type, PanelRole::Main).size(), QSize(44, 100))
            << type.toStdString();
    }
    for (const QString& type : PanelTypeCodes(PanelRole::Extension)) {
        EXPECT_EQ(DrawPanelPicture(type, PanelRole::Extension).size(), QSize(44, 100))
            << type.toStdString();
    }
}

TEST_F(PicturesTest, NoExtensionIsCrossedOutInRed) {
    const QImage none = DrawPanelPicture("---", PanelRole::Extension);
    int red = 0;
    for (int y = 0; y < none.height(); ++y) {
        for (int x = 0; x < none.width(); ++x) {
            const QRgb c = none.pixel(x, y);
            // A pixel counts as red when its red exceeds 180 and its green and blue stay under 60;
            // more than 100 such pixels are required.
            red += qRed(c) > 180 && qGreen(c) < 60 && qBlue(c) < 60;
        }
    }
    EXPECT_GT(red, 100);
    // The centre of the sign's bar is red.
    const QRgb centre = none.pixel(22, 50);
    EXPECT_GT(qRed(centre), 180);
    EXPECT_LT(qGreen(centre), 60);
}

// The marker of button n sits at x 6 / 24 (double column) or 6 (single, 32 wide), 15 or 32 by
// 5 pixels, top 90 - 8 * row, plus 44 for extension 1 and 88 for extension 2.
TEST_F(PicturesTest, MarkerGeometry) {
    struct Case {
        PanelConfig config;
        int number;
        QRect rect;
    };
    // For S04 with S12, button 5 is the first button of extension 1, at x 44 + 6, top 90. Button
    // 16 is its twelfth, in row 11, top 90 - 88 = 2. For --- with D16, extension 1 keeps its 44
    // offset even though there is no main panel.
    const Case cases[] = {
        {{"S04", "S12", "---"}, 1, {6, 90, 32, 5}},
        {{"S04", "S12", "---"}, 4, {6, 66, 32, 5}},
        {{"S04", "S12", "---"}, 5, {44 + 6, 90, 32, 5}},
        {{"S04", "S12", "---"}, 16, {44 + 6, 2, 32, 5}},
        {{"D08", "D24", "S12"}, 1, {6, 90, 15, 5}},
        {{"D08", "D24", "S12"}, 2, {24, 90, 15, 5}},
        {{"D08", "D24", "S12"}, 8, {24, 66, 15, 5}},
        {{"D08", "D24", "S12"}, 21, {44 + 6, 42, 15, 5}},
        {{"D08", "D24", "S12"}, 32, {44 + 24, 2, 15, 5}},
        {{"D08", "D24", "S12"}, 33, {88 + 6, 90, 32, 5}},
        {{"D08", "D24", "S12"}, 44, {88 + 6, 2, 32, 5}},
        {{"---", "D16", "---"}, 3, {44 + 6, 82, 15, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ButtonMarkerRect(c.config.main, c.config.ext1, c.config.ext2, c.number), c.rect)
            << c.config.PanelString().toStdString() << " button " << c.number;
    }
    // A number past the total (16 for S04 with S12), or 0, gives a null rectangle.
    EXPECT_TRUE(ButtonMarkerRect("S04", "S12", "---", 17).isNull());
    EXPECT_TRUE(ButtonMarkerRect("S04", "S12", "---", 0).isNull());
}

TEST_F(PicturesTest, EachButtonPictureMarksItsOwnButtonOnly) {
    for (const PanelConfig& config :
         {PanelConfig{"S04", "S12", "---"}, PanelConfig{"D08", "D24", "S12"},
          PanelConfig{"S03", "---", "---"}, PanelConfig{"---", "S08", "D08"}}) {
        const ButtonImageSet set = BuildButtonImageSet(config.main, config.ext1, config.ext2);
        // The main panel always counts, and each extension counts when it has buttons. D08, D24,
        // S12 gives 3 panels: a 132 by 100 composite and 66 by 50 small pictures.
        const int panels = 1 + (config.Ext1Count() > 0) + (config.Ext2Count() > 0);
        ASSERT_EQ(set.composite.size(), QSize(44 * panels, 100));
        ASSERT_EQ(set.Count(), config.Total());
        ASSERT_EQ(int(set.small.size()), config.Total());
        for (int n = 1; n <= set.Count(); ++n) {
            const QImage& picture = set.large[n - 1];
            ASSERT_EQ(picture.size(), set.composite.size());
            EXPECT_EQ(set.small[n - 1].size(), QSize(22 * panels, 50));
            for (int m = 1; m <= set.Count(); ++m) {
                const QRect r = ButtonMarkerRect(config.main, config.ext1, config.ext2, m);
                // The top-left, bottom-right and centre pixels must all carry the marker colour
                // for the button to count as marked.
                const bool marked = IsMarker(picture.pixel(r.topLeft())) &&
                                    IsMarker(picture.pixel(r.bottomRight())) &&
                                    IsMarker(picture.pixel(r.center()));
                EXPECT_EQ(marked, m == n)
                    << config.PanelString().toStdString() << " picture " << n << " button " << m;
                // Outside the marker the picture is the composite.
                if (m == n) {
                    // Only the pixel just left of the marker and the one just above it are
                    // compared. For button 1 of S04 these are (5, 92) and (21, 89).
                    EXPECT_EQ(picture.pixel(r.left() - 1, r.center().y()),
                              set.composite.pixel(r.left() - 1, r.center().y()));
                    EXPECT_EQ(picture.pixel(r.center().x(), r.top() - 1),
                              set.composite.pixel(r.center().x(), r.top() - 1));
                }
            }
        }
    }
}

TEST_F(PicturesTest, NoPanelsGiveAnEmptyFrontAndNoPictures) {
    // With no panel at all the front is still one 44 by 100 panel, matching the count above, which
    // always includes the main panel.
    const ButtonImageSet set = BuildButtonImageSet("---", "---", "---");
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.composite.size(), QSize(44, 100));
}

TEST_F(PicturesTest, FourStatusPicturesOfSixteenAndNoneElse) {
    // Indices 0 to 3 each give a 16 by 16 picture, while -1 and 4 on either side give null;
    // pictures 0 and 1 must differ.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(StatusPicture(i).size(), QSize(16, 16)) << i;
    EXPECT_TRUE(StatusPicture(-1).isNull());
    EXPECT_TRUE(StatusPicture(4).isNull());
    EXPECT_NE(StatusPicture(0).toImage(), StatusPicture(1).toImage());
}

}  // namespace
