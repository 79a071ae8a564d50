// Supply voltages of the door station and of the monitors, for every reading, against a second
// exact computation that follows the formulas literally in units of 1e-11 V (one reading step
// is 0.02783203125 V = 2783203125e-11 V).

#include "CommandTestUtil.h"
#include "link/SupplyVoltage.h"
#include "link/TraceCommands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr qint64 kStep = 2783203125;  // 57/2048 V in 1e-11 V
constexpr qint64 kVolt = 100000000000;
constexpr qint64 kHundredth = 1000000000;

// x / kHundredth, halves away from zero.
qint64 ToHundredths(qint64 x) {
    const qint64 m = (std::llabs(x) + kHundredth / 2) / kHundredth;
    return x < 0 ? -m : m;
}

// s + (s - c) / 5 + d, each term in 1e-11 V; (s - c) is a multiple of 5 for these constants.
qint64 MonitorFormula(int reading, qint64 c, qint64 d) {
    const qint64 s = reading * kStep;
    return reading == 0 ? 0 : ToHundredths(s + (s - c) / 5 + d);
}

qint64 MonitorStandby(int reading) {
    return MonitorFormula(reading, 182 * kVolt / 10, 18 * kVolt / 10);
}

qint64 MonitorWork(int reading) {
    return MonitorFormula(reading, 175 * kVolt / 10, 17 * kVolt / 10);
}

QByteArray ReadingBytes(int reading) {
    QByteArray b;
    b.append(char(reading / 128));
    b.append(char(reading % 128));
    return b;
}

TEST(MonitorVoltages, EveryReadingMatchesTheFormulaRoundedHalfAwayFromZero) {
    for (int r = 0; r <= 1023; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(MonitorSupplyVoltages(r, 0).standbyHundredths, MonitorStandby(r));
        EXPECT_EQ(MonitorSupplyVoltages(0, r).workHundredths, MonitorWork(r));
    }
}

TEST(MonitorVoltages, WorkingFollowsStandbyOnlyWhenStandbyIsMeasured) {
    // Every pair of readings: the working voltage is forced to standby - 0.50 exactly when the
    // standby voltage is above 0 and below the working voltage.
    int forced = 0;
    for (int s = 0; s <= 1023; ++s) {
        const qint64 standby = MonitorStandby(s);
        for (int w = 0; w <= 1023; ++w) {
            const qint64 work = MonitorWork(w);
            const bool force = standby > 0 && standby < work;
            forced += force ? 1 : 0;
            const MonitorVoltages v = MonitorSupplyVoltages(s, w);
            ASSERT_EQ(v.standbyHundredths, standby) << s << " " << w;
            ASSERT_EQ(v.workHundredths, force ? standby - 50 : work) << s << " " << w;
        }
    }
    EXPECT_GT(forced, 0);
}

TEST(MonitorVoltages, ExactHalvesAndTheDecodedReply) {
    const struct {
        int standby, work;
        double standbyVolts, workVolts;
    } cases[] = {
        {655, 0, 20.04, 0},         // 20.0359...
        {1023, 128, 32.33, 2.48},   // working 2.475 exactly
        {1023, 384, 32.33, 11.03},  // 11.025
        {1023, 640, 32.33, 19.58},  // 19.575
        {0, 655, 0, 20.08},         // standby not measured: working as measured
        {0, 0, 0, 0},
        {655, 655, 20.04, 19.54},  // working 20.08 above standby
        {1, 1, -1.81, -1.77},      // the formula is negative for tiny readings: kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.standby << " " << c.work);
        const MonitorVoltages v = MonitorSupplyVoltages(c.standby, c.work);
        EXPECT_EQ(v.standbyHundredths, std::llround(c.standbyVolts * 100));
        EXPECT_EQ(v.workHundredths, std::llround(c.workVolts * 100));

        auto reply = ReplyFor(0x97, "05" + ReadingBytes(c.standby) + ReadingBytes(c.work));
        auto* r = ReplyAs<Reply97MonitorVoltages>(reply);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->Online());
        EXPECT_DOUBLE_EQ(r->StandByVoltage(), c.standbyVolts);
        EXPECT_DOUBLE_EQ(r->WorkVoltage(), c.workVolts);
    }
}

TEST(StationVoltages, EveryReadingExactAndShownRoundedHalfAwayFromZero) {
    for (int r = 0; r <= 1023; ++r) {
        SCOPED_TRACE(r);
        const qint64 standby = r * kStep + 44 * kVolt / 10;
        const qint64 work = r * kStep + 53 * kVolt / 10;
        const qint64 highStandby = 1023 * kStep + 44 * kVolt / 10;
        // Same readings: working (5.3 V offset) is always above standby and forced below it.
        const StationVoltages same = StationSupplyVoltages(r, r);
        const StationVoltages high = StationSupplyVoltages(1023, r);
        const qint64 highWork = highStandby < work ? highStandby - kVolt / 2 : work;
        for (const auto& [exact, expected] :
             {std::pair{same.standby, standby}, std::pair{same.work, standby - kVolt / 2},
              std::pair{high.work, highWork}}) {
            EXPECT_EQ(exact.Hundredths(), ToHundredths(expected));
            EXPECT_DOUBLE_EQ(exact.ToDouble(), double(expected) / double(kVolt));
            // What the information page and kv450ctl show from the stored double.
            EXPECT_EQ(VoltsToHundredths(exact.ToDouble()), ToHundredths(expected));
        }
    }
    // 256 * 57/2048 + 4.4 = 11.525 exactly, shown 11.53.
    EXPECT_DOUBLE_EQ(RoundVoltsToHundredths(StationSupplyVoltages(256, 0).standby.ToDouble()),
                     11.53);
}

TEST(VoltsToHundredths, DecimalValuesAndOddInputs) {
    const struct {
        double volts;
        qint64 hundredths;
    } cases[] = {
        {11.525, 1153},
        {25.775, 2578},
        {-2.475, -248},
        {14.41953125, 1442},
        {12.5, 1250},
        {0.004999, 0},
        {0.005, 1},
        {1e-30, 0},
        {0.0, 0},
        {-1.0, -100},
        {NAN, 0},
        {INFINITY, 0},
        {99999.995, 10000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoltsToHundredths(c.volts), c.hundredths) << c.volts;
}

}  // namespace
