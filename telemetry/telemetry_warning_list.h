#pragma once

#include "telemetry/telemetry_warning.h"

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

// The warnings of one monitoring window with one status each. Per-warning
// operations take indexes 0 to count - 1 unchecked, as their callers keep.
class CTelemetryWarningList {
public:
    struct TWarningStatus {
        bool Active = false;
        bool Acknowledged = true;
        bool Cleared = true;
        std::int32_t ActiveTicks = 0;
        // Time of day as a fraction of a day.
        double ActiveTime = 0.0;
    };

    static constexpr std::int32_t kFileVersion = 21;

    CTelemetryWarningList();

    void Assign(const CTelemetryWarningList& other);
    int Add(const CTelemetryWarning& warning);
    // Nothing for an index past the end.
    void RemoveAt(int index);
    // The counts and the upgraded flag stay.
    void Clear();
    int GetCount() const { return static_cast<int>(m_warnings.size()); }
    CTelemetryWarning& GetWarning(int index) { return m_warnings[index]; }
    const CTelemetryWarning& GetWarning(int index) const { return m_warnings[index]; }
    TWarningStatus GetStatus(int index) const { return m_statuses[index]; }

    void SetActive(int index, bool active) { m_statuses[index].Active = active; }
    bool IsActive(int index) const { return m_statuses[index].Active; }
    void SetAcknowledged(int index, bool acknowledged) { m_statuses[index].Acknowledged = acknowledged; }
    void SetCleared(int index, bool cleared) { m_statuses[index].Cleared = cleared; }
    bool IsCleared(int index) const { return m_statuses[index].Cleared; }
    void SetActiveTicks(int index, std::int32_t ticks) { m_statuses[index].ActiveTicks = ticks; }
    std::int32_t GetActiveTicks(int index) const { return m_statuses[index].ActiveTicks; }
    void SetActiveTime(int index, double time) { m_statuses[index].ActiveTime = time; }
    double GetActiveTime(int index) const { return m_statuses[index].ActiveTime; }

    bool HasUnacknowledged() const;
    // false acknowledges all, true none.
    void SetAllAcknowledged(bool unacknowledged);
    // true clears every inactive status, false uncleares every active one;
    // then recounts the uncleared.
    void SetAllCleared(bool cleared);
    // Warnings active or not cleared: the active-warnings window's rows.
    int GetListedCount() const;
    bool IsChannelInActiveWarning(std::int16_t channel) const;

    // The warning file (".wrn"). WriteFile raises EFileWrite. ReadFile
    // appends, so callers read into an empty list; it raises an Exception
    // "File does not exist: " + name, EFileFormat or EFileVersion, and with
    // ask asks before reading a newer version.
    void WriteFile(const std::string& fileName) const;
    void ReadFile(const std::string& fileName, bool ask);
    // ReadFile after the file is open; title names the file in the question.
    void ReadStream(std::istream& stream, const std::string& title, bool ask);
    void WriteStream(std::ostream& stream) const;

    std::int32_t ActiveCount = 0;
    std::int32_t UnclearedCount = 0;
    bool Upgraded = false;

private:
    // The first format: one record per channel with a low and a high limit.
    struct TelemWarning_Pre21 {
        std::int16_t Channel = 0;
        std::int16_t LowLimit = 0;
        std::int16_t LowEnabled = 0;
        std::int16_t HighLimit = 0;
        std::int16_t HighEnabled = 0;
    };
    using Pre21Records = std::map<std::int16_t, TelemWarning_Pre21>;

    void ReadWarnings(std::istream& stream);
    static void ReadPre21Records(std::istream& stream, Pre21Records& records);
    void UpgradePre21Records(const Pre21Records& records);

    std::vector<CTelemetryWarning> m_warnings;
    std::vector<TWarningStatus> m_statuses;
};
