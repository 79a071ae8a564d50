// The kit's controls on their own (the pages use them, and their tests drive them through the
// pages): a control that says why it cannot be used, the editor check of what the bus code page
// can hold, and the spin box that never drops a typed number silently.

#include "codepage/BusCodePage.h"
#include "support/WindowTestSupport.h"
#include "ui/BusTextValidator.h"
#include "ui/EnabledWithReason.h"
#include "ui/RangeSpinBox.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

class KitControlsTest : public WindowTest {};

// The tool tip is the hint while the control can be used, the hint and the reason while it
// cannot; a new hint (a language change) keeps the reason.
TEST_F(KitControlsTest, ADisabledControlSaysWhyAfterItsHint) {
    QPushButton button;
    button.setToolTip(QStringLiteral("Send it"));
    const struct Step {
        const char* what;
        std::function<void()> change;
        bool enabled;
        QString toolTip;
        QString reason;
    } steps[] = {
        {"disabled with a reason",
         [&] { SetEnabledWithReason(&button, false, QStringLiteral("No station")); }, false,
         QStringLiteral("Send it\nNo station"), QStringLiteral("No station")},
        {"a new hint keeps the reason", [&] { SetHint(&button, QStringLiteral("Send now")); },
         false, QStringLiteral("Send now\nNo station"), QStringLiteral("No station")},
        {"enabled again: the hint alone",
         [&] { SetEnabledWithReason(&button, true, QStringLiteral("ignored")); }, true,
         QStringLiteral("Send now"), QString()},
        {"disabled without a reason: the hint alone",
         [&] { SetEnabledWithReason(&button, false, QString()); }, false,
         QStringLiteral("Send now"), QString()},
        {"no hint: the reason alone",
         [&] {
             SetHint(&button, QString());
             SetEnabledWithReason(&button, false, QStringLiteral("Busy"));
         },
         false, QStringLiteral("Busy"), QStringLiteral("Busy")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(button.isEnabled(), step.enabled);
        EXPECT_EQ(button.toolTip(), step.toolTip);
        EXPECT_EQ(DisabledReason(&button), step.reason);
    }
}

// Under the Western bus code page: what the station cannot hold is refused and named once each,
// in order, a character outside the basic plane as one; the field's own forbidden characters
// too, and only in that field.
TEST_F(KitControlsTest, BusTextValidatorNamesWhatTheStationCannotHold) {
    ASSERT_EQ(BusCodePage(), QByteArray("windows-1252"));
    const BusTextValidator any{QString()};
    const BusTextValidator room{kRoomNoForbidden};
    const struct {
        QString text;
        QString refusedAnywhere;
        QString refusedInARoom;
    } cases[] = {
        {QStringLiteral("Zo\u00eb \u20ac 12"), {}, {}},
        {QStringLiteral("a\u65e5b\u65e5\u03a9"), QStringLiteral("\u65e5\u03a9"),
         QStringLiteral("\u65e5\u03a9")},
        {QStringLiteral("[1]"), {}, QStringLiteral("[]")},
        {QStringLiteral("x\U0001F514y"), QStringLiteral("\U0001F514"),
         QStringLiteral("\U0001F514")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(any.Refused(c.text), c.refusedAnywhere);
        EXPECT_EQ(room.Refused(c.text), c.refusedInARoom);
        QString input = c.text;
        int pos = 0;
        EXPECT_EQ(room.validate(input, pos),
                  c.refusedInARoom.isEmpty() ? QValidator::Acceptable : QValidator::Invalid);
        if (!c.refusedInARoom.isEmpty()) {
            EXPECT_EQ(room.LastRefusal(), room.RefusalText(c.refusedInARoom));
        }
    }
    const QString said = room.RefusalText(QStringLiteral("["));
    EXPECT_TRUE(said.contains(QStringLiteral("\"[\""))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("windows-1252"))) << said.toStdString();
    EXPECT_TRUE(said.contains(kRoomNoForbidden)) << said.toStdString();
}

// A typed number outside the range goes to the nearest bound, in the box, and the correction is
// kept until taken (once); a value shown outside the range (from a file) is corrected the same
// way when the range comes back.
TEST_F(KitControlsTest, RangeSpinBoxKeepsEveryCorrectionUntilTaken) {
    RangeSpinBox spin;
    spin.setRange(6, 600);
    spin.setValue(30);
    const struct {
        QString typed;
        int shown;
        bool corrected;
    } cases[] = {{QStringLiteral("5"), 6, true},
                 {QStringLiteral("700"), 600, true},
                 {QStringLiteral("45"), 45, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        spin.Editor()->setText(c.typed);
        spin.interpretText();
        EXPECT_EQ(spin.value(), c.shown);
        EXPECT_EQ(spin.Editor()->text(), QString::number(c.shown));
        const auto correction = spin.TakeCorrection();
        ASSERT_EQ(correction.has_value(), c.corrected);
        if (correction) {
            EXPECT_EQ(correction->typed, c.typed.toInt());
            EXPECT_EQ(correction->shown, c.shown);
        }
        EXPECT_FALSE(spin.TakeCorrection().has_value()) << "taken once";
    }

    spin.ShowOutside(5);
    EXPECT_TRUE(spin.ShowsOutside());
    EXPECT_EQ(spin.value(), 5);
    EXPECT_FALSE(spin.TakeCorrection().has_value()) << "shown as it is";
    spin.RestoreRange();
    EXPECT_FALSE(spin.ShowsOutside());
    EXPECT_EQ(spin.minimum(), 6);
    EXPECT_EQ(spin.value(), 6);
    const auto correction = spin.TakeCorrection();
    ASSERT_TRUE(correction.has_value());
    EXPECT_EQ(correction->typed, 5);
    EXPECT_EQ(correction->shown, 6);
}

}  // namespace
