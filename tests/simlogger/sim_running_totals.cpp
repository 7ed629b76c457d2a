#include "tests/simlogger/sim_logger.h"

#include "comms/command_words.h"
#include "comms/memory_areas.h"

namespace simlogger {

namespace {

// The command each word takes; any other value is only memory.
bool IsTotalsCommand(std::uint32_t offset, std::uint16_t value)
{
    namespace rtc = RunningTotalsControl;
    switch (offset) {
    case rtc::FuelUsedOffset:
        return value == rtc::ResetFuelUsed || value == rtc::ResetTotalFuelUsed;
    case rtc::LapCounter1Offset:
    case rtc::LapCounter2Offset:
        return value == rtc::ResetLapCounter;
    case rtc::LapDistanceOffset:
    case rtc::OdometerOffset:
        return value == rtc::ResetDistance;
    case rtc::TripDistanceOffset:
        return value == rtc::ResetTripDistance;
    default:
        return false;
    }
}

} // namespace

// A command written to one of the words from the fuel used preset (40) to the
// odometer reset (50) waits for the logger to take it; writing anything else
// withdraws it.
void SimLogger::AfterTotalsWrite(std::uint32_t offset, std::uint32_t length)
{
    for (std::uint32_t word = RunningTotalsControl::FuelUsedOffset; word <= RunningTotalsControl::OdometerOffset;
         word += 2) {
        if (word < offset || word + 2 > offset + length)
            continue;
        if (!IsTotalsCommand(word, GetWord(MemoryArea::Control, word)) || m_options.totalPolls < 0)
            m_pendingTotals.erase(word);
        else
            m_pendingTotals[word] = m_options.totalPolls;
    }
}

// The logger takes the command once the reads it lets pass are used up, and
// puts 0 in its place.
void SimLogger::BeforeTotalsRead(std::uint32_t offset, std::uint32_t length)
{
    for (auto it = m_pendingTotals.begin(); it != m_pendingTotals.end();) {
        const std::uint32_t word = it->first;
        if (word < offset || word + 2 > offset + length) {
            ++it;
        } else if (it->second-- > 0) {
            ++it;
        } else {
            SetWord(MemoryArea::Control, word, 0);
            ++m_totalsTaken[word];
            it = m_pendingTotals.erase(it);
        }
    }
}

} // namespace simlogger
