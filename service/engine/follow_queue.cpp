#include "service/engine/follow_queue.h"

#include "service/engine/discovery_device.h"

#include <algorithm>

namespace qrn {

namespace {

// Twice the mDNS library's own timeout of a resolve: an answer comes within
// it, and a resolve still waiting after it waits for good.
constexpr std::chrono::seconds kUnansweredHold{10};
// The longest a location waits for a quiet network: past any paddock's
// coming, short of leaving a device's changes unheard for long.
constexpr std::chrono::minutes kLongestWait{2};
// Between one turn's followers and the next: a network that only seemed
// quiet (a busy daemon says nothing to its clients for seconds) gets the
// few made before its next new location, not all that wait.
constexpr std::chrono::milliseconds kTurnSpacing{100};

} // namespace

CFollowQueue::CFollowQueue(std::chrono::milliseconds quiet, std::function<Clock::time_point()> now)
    : m_quiet(quiet), m_now(std::move(now))
{
}

CFollowQueue::~CFollowQueue() = default;

CFollowQueue::Clock::time_point CFollowQueue::Now() const
{
    return m_now ? m_now() : Clock::now();
}

void CFollowQueue::ResolveStarted()
{
    ++m_unanswered;
    m_lastResolve = Now();
}

void CFollowQueue::ResolveAnswered()
{
    --m_unanswered;
    m_lastResolve = Now();
}

void CFollowQueue::Heard()
{
    m_lastHeard = Now();
}

void CFollowQueue::Add(CRef<CQrnDiscoveryDevice> device, const LocationKey& key)
{
    m_waiting.push_back({std::move(device), key, Now()});
}

CFollowQueue::Clock::time_point CFollowQueue::QuietFrom() const
{
    if (m_quiet.count() == 0)
        return Clock::time_point::min();
    const Clock::time_point quiet = m_lastHeard + m_quiet;
    return m_unanswered == 0 ? quiet : std::max(quiet, m_lastResolve + kUnansweredHold);
}

std::optional<CFollowQueue::Clock::time_point> CFollowQueue::NextStart() const
{
    if (m_waiting.empty())
        return std::nullopt;
    return std::max(std::min(QuietFrom(), m_waiting.front().since + kLongestWait), m_nextTurn);
}

int CFollowQueue::StartDue(std::size_t count)
{
    Clock::time_point now = Now();
    const bool quiet = now >= QuietFrom();
    std::size_t started = 0;
    for (; started < count && !m_waiting.empty() && now >= m_nextTurn; ++started) {
        if (!quiet && now < m_waiting.front().since + kLongestWait)
            break;
        CWaiting waiting = std::move(m_waiting.front());
        m_waiting.pop_front();
        waiting.device->Follow(waiting.key);
    }
    if (started > 0 && m_quiet.count() > 0)
        m_nextTurn = now + kTurnSpacing;
    const std::optional<Clock::time_point> due = NextStart();
    if (!due)
        return -1;
    now = Now();
    if (*due <= now)
        return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - now);
    return int(std::min<long long>(left.count(), 60'000));
}

void CFollowQueue::Clear()
{
    m_waiting.clear();
}

} // namespace qrn
