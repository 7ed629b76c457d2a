#pragma once

#include "service/common/ref_counted.h"
#include "service/engine/location_key.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace qrn {

class CQrnDiscoveryDevice;

// The resolved locations whose records are to be followed, started once the
// network has been quiet for a while: no new location came, and no resolve
// waits for its first answer (one that waits without a word for long holds
// nothing back). A network that never quiets (a device coming and going
// for good) holds a location back only so long. Every follower is a resolver the mDNS daemon
// walks at each turn of its loop; made while a paddock's devices came,
// thousands of them kept the daemon too busy to answer the resolves that
// list the devices. Listing a device goes before following one, and a
// follower's first answer reports what changed meanwhile.
class CFollowQueue {
public:
    using Clock = std::chrono::steady_clock;

    // `now` empty: the steady clock. A quiet of 0 starts followers at once.
    CFollowQueue(std::chrono::milliseconds quiet, std::function<Clock::time_point()> now);
    ~CFollowQueue();
    CFollowQueue(const CFollowQueue&) = delete;
    CFollowQueue& operator=(const CFollowQueue&) = delete;

    // Engine thread.
    // A resolve started, or its first answer came (or it ended without one).
    void ResolveStarted();
    void ResolveAnswered();
    // A new location was heard of.
    void Heard();
    void Add(CRef<CQrnDiscoveryDevice> device, const LocationKey& key);
    // Starts at most `count` followers when the network is quiet, no sooner
    // than a tenth of a second after the last ones; the milliseconds until
    // more are due (0: at once, -1: none waits).
    int StartDue(std::size_t count);
    void Clear();

private:
    Clock::time_point Now() const;
    // When the network counts as quiet.
    Clock::time_point QuietFrom() const;
    // When the first waiting one is due; none while nothing waits.
    std::optional<Clock::time_point> NextStart() const;

    struct CWaiting {
        CRef<CQrnDiscoveryDevice> device;
        LocationKey key;
        Clock::time_point since;
    };

    const std::chrono::milliseconds m_quiet;
    const std::function<Clock::time_point()> m_now;
    // Counted down at the engine's end too, off its thread.
    std::atomic<std::size_t> m_unanswered{0};
    Clock::time_point m_lastHeard{};
    Clock::time_point m_lastResolve{}; // started or answered
    // Followers are made a few at a time, this far apart.
    Clock::time_point m_nextTurn{};
    std::deque<CWaiting> m_waiting;
};

} // namespace qrn
