#pragma once

#include <cstdint>

class QComboBox;
class QLabel;

// The baud rate entry shared by the comms setup dialog and the serial
// template lists: a combo box of the standard rates that also takes a typed
// rate, and the rate the logger's serial port really reaches for it.

constexpr int kStandardBaudRateCount = 11;
extern const std::uint32_t kStandardBaudRates[kStandardBaudRateCount];
// Rates above it cannot be set; unreadable and zero rates become the lowest.
constexpr std::uint32_t kHighestBaudRate = 230400;
constexpr std::uint32_t kLowestBaudRate = 1200;

// Reads the rate typed or chosen, up to its first blank. An entry that is no
// rate is corrected in the box (and, with report, the user is told) instead
// of failing; always true.
bool ReadBaudRateEntry(QComboBox& combo, std::uint32_t& baud, bool report);
// The standard rates, with the given one selected, shown as typed text when
// it is not standard, or the first selected for 0.
void FillBaudRateList(QComboBox& combo, std::uint32_t baud);
// "Actual : <rate>" for the serial port, blank for a port the logger lacks.
void ShowActualBaudRate(int portIndex, QComboBox& combo, QLabel& label);
