/*
 * Turns 10-bit supply readings into voltages held as integer numerators over
 * ExactVolts::kDenominator, so every sum, comparison and rounding is exact integer arithmetic.
 * Station voltages stay exact fractions, while monitor voltages are rounded to hundredths by
 * DivideRounded before the working voltage is clamped. VoltsToHundredths rounds doubles from
 * elsewhere by reading their decimal digits instead of multiplying in binary.
 */
#include "link/SupplyVoltage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kD = ExactVolts::kDenominator;
// 57/2048 V per step is 57 * 500 / kD.
constexpr qint64 kStepNumerator = 57 * 500;

// Constants of the formulas as numerators over kD.
constexpr qint64 kStationStandbyOffset = 4505600;  // 4.4 V
constexpr qint64 kStationWorkOffset = 5427200;     // 5.3 V
constexpr qint64 kHalfVolt = 512000;               // 0.5 V
// Monitor: s + (s - 18.2) / 5 + 1.8 = 6s/5 - 1.84; w + (w - 17.5) / 5 + 1.7 = 6w/5 - 1.8.
constexpr qint64 kMonitorStandbyOffset = 1884160;  // 1.84 V
constexpr qint64 kMonitorWorkOffset = 1843200;     // 1.8 V
constexpr qint64 kHalfVoltHundredths = 50;

// a / b rounded half away from zero, b > 0.
qint64 DivideRounded(qint64 a, qint64 b) {
    // Rounds the magnitude and then restores the sign, so halves go away from zero on both sides:
    // 5/2 gives 3 and -5/2 gives -3, where plain integer division gives 2 and -2.
    const qint64 magnitude = (std::llabs(a) + b / 2) / b;
    return a < 0 ? -magnitude : magnitude;
}

qint64 MonitorHundredths(int reading, qint64 offset) {
    // Only the low 10 bits count, as in FromReading, so a reading with only upper bits set also
    // counts as not measured.
    if ((reading & 0x3FF) == 0)
        return 0;                                                   // not measured
    const qint64 s = ExactVolts::FromReading(reading).Numerator();  // a multiple of 5
    // 6*s/5 is exact because s is a multiple of 28500. Reading 100: s = 2 850 000, 6s/5 = 3 420
    // 000, minus 1 884 160 is 1 535 840, times 100 over 1 024 000 is 149.98, rounded to 150, that
    // is 1.50 V.
    return DivideRounded((6 * s / 5 - offset) * 100, kD);
}

}  // namespace

ExactVolts ExactVolts::FromReading(int reading) {
    return ExactVolts(qint64(reading & 0x3FF) * kStepNumerator);
}

double ExactVolts::ToDouble() const {
    // Both operands are exact doubles, so the quotient is the nearest double.
    return double(m_numerator) / double(kD);
}

qint64 ExactVolts::Hundredths() const {
    // Scaling by 100 before dividing keeps the rounding on the exact value: reading 100 gives 285
    // 000 000 / 1 024 000 = 278.32, so 278.
    return DivideRounded(m_numerator * 100, kD);
}

StationVoltages StationSupplyVoltages(int standbyReading, int workReading) {
    StationVoltages v;
    v.standby = ExactVolts::FromNumerator(ExactVolts::FromReading(standbyReading).Numerator() +
                                          kStationStandbyOffset);
    v.work = ExactVolts::FromNumerator(ExactVolts::FromReading(workReading).Numerator() +
                                       kStationWorkOffset);
    // Compares exact numerators: a standby reading of 0 is 4.4 V, a working reading of 100 is 2.78
    // + 5.3 = 8.08 V, so the working voltage becomes 3.9 V.
    if (v.standby < v.work)
        v.work = ExactVolts::FromNumerator(v.standby.Numerator() - kHalfVolt);
    return v;
}

MonitorVoltages MonitorSupplyVoltages(int standbyReading, int workReading) {
    MonitorVoltages v;
    v.standbyHundredths = MonitorHundredths(standbyReading, kMonitorStandbyOffset);
    v.workHundredths = MonitorHundredths(workReading, kMonitorWorkOffset);
    if (v.standbyHundredths > 0 && v.standbyHundredths < v.workHundredths)
        v.workHundredths = v.standbyHundredths - kHalfVoltHundredths;
    return v;
}

qint64 VoltsToHundredths(double volts) {
    if (!std::isfinite(volts) || volts == 0.0)
        return 0;
    // Keeps the digit path below to exponents of at most 14, where scaling 15 digits up by at most
    // 10^2 stays well inside qint64.
    if (std::fabs(volts) >= 1e15)
        return std::llround(volts * 100.0);
    // 15 significant digits: d.dddddddddddddde+XX
    char text[40];
    // %.14e prints one digit before the point and 14 after, 15 significant digits; 11.525 prints
    // as 1.15250000000000e+01.
    std::snprintf(text, sizeof text, "%.14e", std::fabs(volts));
    qint64 digits = 0;
    const char* p = text;
    // Collects the digits and skips the decimal point, stopping at the exponent marker, which p
    // then points at.
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits = digits * 10 + (*p - '0');
    }
    const int exponent = std::atoi(p + 1);
    // volts = digits * 10^(exponent - 14), hundredths = digits * 10^(exponent - 12).
    const int shift = exponent - 12;
    qint64 hundredths = 0;
    // For 11.525: digits 115250000000000, exponent 1, shift -11, so 115250000000000 / 10^11 =
    // 1152.5, rounded away from zero to 1153.
    if (shift >= 0) {
        hundredths = digits;
        for (int i = 0; i < shift; ++i)
            hundredths *= 10;
    } else if (shift >= -17) {
        qint64 divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        hundredths = DivideRounded(digits, divisor);
    }
    return volts < 0 ? -hundredths : hundredths;
}

double RoundVoltsToHundredths(double volts) {
    // Dividing the exact integer count gives the double nearest to the rounded value, e.g. 1153
    // gives the double nearest to 11.53.
    return double(VoltsToHundredths(volts)) / 100.0;
}
