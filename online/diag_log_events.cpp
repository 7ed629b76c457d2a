/*
 * Turns the raw diagnostic event table of a logger into sorted rows of text. SetFromDevice decodes
 * the slots, BuildEntries picks and sorts the ones to list, and the row getters then take an index
 * into that list. Entries point into the record array, so BuildEntries has to run again after the
 * table or IncludeIncomplete changes. Times need the device family and condition texts the
 * configuration; without a configuration, times are computed as zero and conditions read N/A.
 */
#include "online/diag_log_events.h"

#include "config/checks/condition_list.h"
#include "config/tree/function_sections.h"
#include "device/device_config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace diag_log_view {

namespace {

// The two 16-bit halves of a value read word by word, high word first.
std::uint32_t JoinHalves(const std::uint8_t* bytes)
{
    std::uint16_t words[2];
    std::memcpy(words, bytes, 4);
    // Words 0x0001 and 0x0002 give 0x00010002, which is 65538.
    return (std::uint32_t {words[0]} << 16) | words[1];
}

} // namespace

std::uint8_t ComputeChecksum(const DIAG_LOG_RECORD& record)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    unsigned sum = 0;
    for (std::size_t i = 0; i < kRecordBytes - 1; ++i)
        sum += bytes[i];
    // A sum of 0x1F0 gives 256 - 0xF0 = 16. When the low byte of the sum is 0, the 256 narrows to
    // 0.
    return static_cast<std::uint8_t>(256 - (sum & 0xFF));
}

void CDiagLogEvents::SetFromDevice(const std::uint8_t* table, const std::uint8_t* total)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::uint8_t* bytes = table + slot * kRecordBytes;
        DIAG_LOG_RECORD& record = m_records[static_cast<std::size_t>(slot)];
        record.Start = JoinHalves(bytes);
        record.End = JoinHalves(bytes + 4);
        std::memcpy(&record.Event, bytes + 8, 2);
        // The word swap put the two single bytes the wrong way round.
        record.Condition = bytes[11];
        record.Checksum = bytes[10];
    }
    m_total = JoinHalves(total);
}

void CDiagLogEvents::Clear()
{
    // The listed entries are not dropped here; they show zeroed records until BuildEntries runs.
    m_records = {};
    m_total = 0;
}

void CDiagLogEvents::BuildEntries()
{
    m_entries.clear();
    for (const DIAG_LOG_RECORD& record : m_records) {
        // A record of zeros has a matching checksum of 0, so it would pass as complete without
        // this test.
        if (record.Start == 0 && record.End == 0 && record.Checksum == 0)
            continue;
        const bool complete = ComputeChecksum(record) == record.Checksum;
        if (!complete && !IncludeIncomplete)
            continue;
        m_entries.push_back({&record, complete});
    }
    // Stable, so events with equal numbers stay in table order.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const CDLEntry& a, const CDLEntry& b) { return a.Record->Event > b.Record->Event; });
}

const CDLEntry* CDiagLogEvents::Entry(int index) const
{
    if (index < 0 || index >= GetEntryCount())
        return nullptr;
    return &m_entries[static_cast<std::size_t>(index)];
}

double CDiagLogEvents::CountsToSeconds(std::uint32_t count) const
{
    const DEVICE_FAMILY_INFO* family = m_config ? m_config->GetFamilyInfo() : nullptr;
    if (!family || family->DiagnosticTimeBase == 0)
        return 0.0;
    // With a time base of 1000, 360000 counts make 3600 seconds, which HoursText shows as 1.00.
    return static_cast<long double>(count) * 10.0L / family->DiagnosticTimeBase;
}

std::string CDiagLogEvents::HoursText(std::uint32_t count) const
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", CountsToSeconds(count) / 3600.0);
    return text;
}

std::string CDiagLogEvents::SecondsText(std::uint32_t count) const
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f", CountsToSeconds(count));
    return text;
}

std::string CDiagLogEvents::GetTotalHoursText() const
{
    return HoursText(m_total) + " (Hrs)";
}

std::string CDiagLogEvents::GetEntryNumberText(int index) const
{
    const CDLEntry* entry = Entry(index);
    if (!entry)
        return "N/A";
    char text[16];
    std::snprintf(text, sizeof(text), "%hu", entry->Record->Event);
    return text;
}

bool CDiagLogEvents::GetEntryFlag(int index) const
{
    const CDLEntry* entry = Entry(index);
    return entry && entry->Complete;
}

std::string CDiagLogEvents::GetEntryTimeText(int index) const
{
    const CDLEntry* entry = Entry(index);
    if (!entry || entry->Record->Start == 0)
        return "N/A";
    const std::uint32_t start = entry->Record->Start;
    // The relative form counts back from the total: at a time base of 1000, total 720000 and start
    // 360000 give "- 1.00 (Hrs)". A total of 0 falls back to the absolute count.
    if (!AbsoluteStartTimes && m_total != 0)
        return "- " + HoursText(m_total - start) + " (Hrs)";
    return HoursText(start) + " (Hrs)";
}

std::string CDiagLogEvents::GetEntryDurationText(int index) const
{
    const CDLEntry* entry = Entry(index);
    // An event still going on has End 0 and so no duration.
    if (!entry || entry->Record->Start == 0 || entry->Record->End == 0)
        return "N/A";
    return SecondsText(entry->Record->End - entry->Record->Start) + " (s)";
}

std::string CDiagLogEvents::GetEntryConditionText(int index) const
{
    const CDLEntry* entry = Entry(index);
    if (!m_config || !entry)
        return "N/A";
    const std::optional<DIAG_LOG_CONDITION> condition = FindCondition(*entry->Record);
    if (!condition)
        return "(No matching condition found)";
    return FormatConditionsText(*m_config, condition->Comparisons, diag_log::ComparisonsInUse(*condition), false);
}

std::optional<DIAG_LOG_CONDITION> CDiagLogEvents::FindCondition(const DIAG_LOG_RECORD& record) const
{
    const std::uint8_t* block = nullptr;
    if (!m_config || !GetDiagnosticLogSettings(m_config->GetConstImage(), block))
        return std::nullopt;
    DIAG_LOG_SECTION section;
    // Copied out of the image, so the block needs no particular alignment there.
    std::memcpy(&section, block, sizeof section);
    // The index comes from the logger and the conditions from the configuration held, so the two
    // need not agree; an index not in use finds nothing.
    if (record.Condition >= diag_log::ConditionsInUse(section))
        return std::nullopt;
    return section.Conditions[record.Condition];
}

} // namespace diag_log_view
