#pragma once

#include <cstdint>

// Conversions between a sensor resistance (ohms) and the voltage (mV) it
// gives behind a pull-up resistor, used when pin settings of an earlier
// device generation are moved to another pull-up. The input reads through
// 100 kohm from a 5 V supply; a fixed pull-up is 1 kohm.

// The voltage across `resistance` in parallel with the input resistance.
double PullupDividerVoltage(double pullup, double input, double supply, double resistance);
// The resistance that gives `voltage`.
double PullupDividerResistance(double pullup, double input, double supply, double voltage);

// Each sets out to 0, then to the result truncated toward zero; false, with
// out 0, when the result is not a number or does not fit in 16 bits.
bool ResistanceToPullupVoltage(std::int16_t resistance, std::int16_t pullup, bool fixedPullup, std::int16_t& out);
// The stored voltage is one step below the one converted.
bool PullupVoltageToResistance(std::int16_t voltage, std::int16_t pullup, bool fixedPullup, std::int16_t& out);
