#pragma once
// Supply voltages from the 10-bit readings of the door station (0x31) and of the in-flat
// monitors (0x97), computed exactly. One reading step is 57/2048 V and every constant of the
// formulas has at most three decimals, so each voltage is an integer over 1 024 000
// (2048 * 500); comparing and rounding to hundredths (halves away from zero) are done on that
// integer. Computed in binary floating point, exact halves such as 2.475 V came out as 2.47.

#include <QtGlobal>

// A voltage as an exact fraction: Numerator() / kDenominator volts.
class ExactVolts {
public:
    static constexpr qint64 kDenominator = 1024000;

    constexpr ExactVolts() = default;
    static constexpr ExactVolts FromNumerator(qint64 numerator) { return ExactVolts(numerator); }
    // reading * 57/2048 volts; the reading is masked to its 10 bits.
    static ExactVolts FromReading(int reading);

    constexpr qint64 Numerator() const { return m_numerator; }
    // The double nearest to the exact value.
    double ToDouble() const;
    // Hundredths of a volt, rounded half away from zero.
    qint64 Hundredths() const;

    constexpr auto operator<=>(const ExactVolts&) const = default;

private:
    constexpr explicit ExactVolts(qint64 numerator) : m_numerator(numerator) {}
    qint64 m_numerator = 0;
};

// The door station's own supply (0x31 reply, version "1"): standby = reading * 57/2048 + 4.4,
// working = reading * 57/2048 + 5.3; a working voltage above the standby voltage becomes the
// standby voltage - 0.5. Not rounded.
struct StationVoltages {
    ExactVolts standby;
    ExactVolts work;
};
StationVoltages StationSupplyVoltages(int standbyReading, int workReading);

// An in-flat monitor's supply (0x97 reply), in hundredths of a volt. With s and w the readings
// times 57/2048: standby = s + (s - 18.2) / 5 + 1.8 and working = w + (w - 17.5) / 5 + 1.7,
// each rounded to hundredths; a reading of 0 ("not measured") gives 0. When the standby voltage
// is above 0 and below the working voltage, the working voltage becomes standby - 0.50; a
// standby voltage of 0 leaves the working voltage as measured.
struct MonitorVoltages {
    qint64 standbyHundredths = 0;
    qint64 workHundredths = 0;
};
MonitorVoltages MonitorSupplyVoltages(int standbyReading, int workReading);

// Any voltage in volts (computed from readings, or read back from a file) rounded to hundredths
// half away from zero, taking the value as its 15 significant decimal digits show it, so the
// double nearest to 11.525 counts as 11.525. NaN and infinities give 0.
qint64 VoltsToHundredths(double volts);
// The same as volts: the double nearest to the rounded value (for display with two decimals).
double RoundVoltsToHundredths(double volts);
