/*
 * Keeps the warnings together with a status for each, paired by index in two vectors. Adding,
 * removing and clearing change both vectors alike, and the queries rely on that pairing. The
 * acknowledge and clear operations work on the statuses alone.
 */
#include "telemetry/telemetry_warning_list.h"

#include <algorithm>

CTelemetryWarningList::CTelemetryWarningList() = default;

void CTelemetryWarningList::Assign(const CTelemetryWarningList& other)
{
    if (&other == this)
        return;
    m_warnings = other.m_warnings;
    m_statuses = other.m_statuses;
    ActiveCount = other.ActiveCount;
    UnclearedCount = other.UnclearedCount;
    Upgraded = other.Upgraded;
}

int CTelemetryWarningList::Add(const CTelemetryWarning& warning)
{
    m_warnings.push_back(warning);
    // The new warning starts with a default status, whatever state a former entry at this index
    // had.
    m_statuses.emplace_back();
    return GetCount() - 1;
}

void CTelemetryWarningList::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_warnings.erase(m_warnings.begin() + index);
    m_statuses.erase(m_statuses.begin() + index);
}

void CTelemetryWarningList::Clear()
{
    m_warnings.clear();
    m_statuses.clear();
}

bool CTelemetryWarningList::HasUnacknowledged() const
{
    return std::any_of(m_statuses.begin(), m_statuses.end(),
                       [](const TWarningStatus& s) { return s.Active && !s.Acknowledged; });
}

void CTelemetryWarningList::SetAllAcknowledged(bool unacknowledged)
{
    // The parameter is the opposite of the stored flag: true makes every warning unacknowledged
    // again.
    for (TWarningStatus& status : m_statuses)
        status.Acknowledged = !unacknowledged;
}

void CTelemetryWarningList::SetAllCleared(bool cleared)
{
    for (TWarningStatus& status : m_statuses) {
        // Clearing skips active warnings, and undoing it skips inactive ones. With one active and
        // two inactive warnings, all uncleared, a call with true clears the two and leaves
        // UnclearedCount at 1.
        if (cleared && !status.Active)
            status.Cleared = true;
        else if (!cleared && status.Active)
            status.Cleared = false;
    }
    UnclearedCount = static_cast<std::int32_t>(
        std::count_if(m_statuses.begin(), m_statuses.end(), [](const TWarningStatus& s) { return !s.Cleared; }));
}

int CTelemetryWarningList::GetListedCount() const
{
    // An active warning is listed even when its Cleared flag is set, and one that is both active
    // and uncleared counts once.
    return static_cast<int>(std::count_if(m_statuses.begin(), m_statuses.end(),
                                          [](const TWarningStatus& s) { return s.Active || !s.Cleared; }));
}

bool CTelemetryWarningList::IsChannelInActiveWarning(std::int16_t channel) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_statuses[i].Active && m_warnings[i].UsesChannel(channel))
            return true;
    }
    return false;
}
