#pragma once

#include "foundation/device_family.h"
#include "config/records/diag_log_records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CDeviceConfig;

namespace diag_log_view {

constexpr int kSlots = 300;
constexpr std::size_t kRecordBytes = 12;
constexpr std::size_t kTableBytes = kSlots * kRecordBytes;
constexpr int kTableArea = 11;
constexpr std::uint32_t kTableOffset = 3896;
constexpr int kHoursArea = 32;

#pragma pack(push, 1)
// One slot of the logger's diagnostic event table, in host order.
struct DIAG_LOG_RECORD {
    std::uint32_t Start; // engine hours count when the event began; 0 none
    std::uint32_t End;   // 0 while the event goes on
    std::uint16_t Event;
    std::uint8_t Condition;
    std::uint8_t Checksum; // the twelve bytes sum to 0
};
#pragma pack(pop)
static_assert(sizeof(DIAG_LOG_RECORD) == kRecordBytes);

// What the checksum byte must be: 256 minus the sum of bytes 0 to 10.
std::uint8_t ComputeChecksum(const DIAG_LOG_RECORD& record);

// One listed event: its slot in the table and whether its checksum holds.
struct CDLEntry {
    const DIAG_LOG_RECORD* Record = nullptr;
    bool Complete = false;
};

// The diagnostic events read from the logger and the texts of their rows:
// the table, the total engine hours counter and the options of the viewer.
class CDiagLogEvents {
public:
    // Not owned; null for none.
    void SetConfig(CDeviceConfig* config) { m_config = config; }
    CDeviceConfig* GetConfig() const { return m_config; }

    // The 3600 table bytes and the 4 counter bytes as ReadSwapped gives
    // them: each 16-bit word already in host order.
    void SetFromDevice(const std::uint8_t* table, const std::uint8_t* total);
    // Zero table and counter.
    void Clear();
    const std::array<DIAG_LOG_RECORD, kSlots>& Records() const { return m_records; }
    std::uint32_t Total() const { return m_total; }

    bool AbsoluteStartTimes = false;
    bool IncludeIncomplete = true;

    // The events of the table, the highest event number first; empty slots
    // never, incomplete ones only while they are included.
    void BuildEntries();
    const std::vector<CDLEntry>& Entries() const { return m_entries; }

    std::string GetTotalHoursText() const;
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    std::string GetEntryNumberText(int index) const;
    bool GetEntryFlag(int index) const;
    std::string GetEntryTimeText(int index) const;
    std::string GetEntryDurationText(int index) const;
    std::string GetEntryConditionText(int index) const;

    // The condition of the record when its index is below the conditions in
    // use of the configuration held.
    std::optional<DIAG_LOG_CONDITION> FindCondition(const DIAG_LOG_RECORD& record) const;

    double CountsToSeconds(std::uint32_t count) const;
    std::string HoursText(std::uint32_t count) const;
    std::string SecondsText(std::uint32_t count) const;

private:
    const CDLEntry* Entry(int index) const;

    CDeviceConfig* m_config = nullptr;
    std::array<DIAG_LOG_RECORD, kSlots> m_records {};
    std::uint32_t m_total = 0;
    std::vector<CDLEntry> m_entries;
};

} // namespace diag_log_view
