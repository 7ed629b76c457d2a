#include "service/dbus/ping_calls.h"

#include <system_error>

namespace qrn::bus {

CPingCalls::CPingCalls()
{
    m_threads.setMaxThreadCount(kInAll);
}

CPingCalls::~CPingCalls()
{
    m_threads.waitForDone();
}

std::uint64_t CPingCalls::Take(const QString& client, std::uint32_t user, std::shared_ptr<const CWaitableEvent>* cancel)
{
    // The client's and its user's, among a few dozen at most.
    int mine = 0;
    int held = 0;
    for (const auto& [number, taken] : m_pings) {
        mine += taken.client == client;
        held += taken.user == user;
    }
    const int othersHold = int(m_pings.size()) - held;
    // The user's places with this one at most those still free then.
    if (mine >= kPerClient || 2 * (held + 1) > kInAll - othersHold)
        return 0;
    std::shared_ptr<CWaitableEvent> made;
    try {
        made = std::make_shared<CWaitableEvent>();
    } catch (const std::system_error&) {
        // No descriptor to spare: no place either.
        return 0;
    }
    const std::uint64_t ping = ++m_last;
    m_pings.emplace(ping, Ping{client, user, made});
    *cancel = std::move(made);
    return ping;
}

bool CPingCalls::Ended(std::uint64_t ping)
{
    const auto found = m_pings.find(ping);
    if (found == m_pings.end())
        return false;
    m_pings.erase(found);
    return true;
}

void CPingCalls::Leave(const QString& client)
{
    for (auto ping = m_pings.begin(); ping != m_pings.end();) {
        const auto next = std::next(ping);
        if (ping->second.client == client) {
            ping->second.cancel->Set();
            m_pings.erase(ping);
        }
        ping = next;
    }
}

} // namespace qrn::bus
