#include "service/dbus/ping_calls.h"

#include <system_error>

namespace qrn::bus {

namespace {

// A count of a map that goes with its last one.
template <class Key>
void Decrement(std::map<Key, int>& counts, const Key& key)
{
    const auto found = counts.find(key);
    if (found != counts.end() && --found->second <= 0)
        counts.erase(found);
}

} // namespace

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
    const auto mine = m_perClient.find(client);
    const auto users = m_perUser.find(user);
    const int held = users == m_perUser.end() ? 0 : users->second;
    const int othersHold = int(m_pings.size()) - held;
    // The user's places with this one at most those still free then.
    if ((mine != m_perClient.end() && mine->second >= kPerClient) || 2 * (held + 1) > kInAll - othersHold)
        return 0;
    std::shared_ptr<CWaitableEvent> made;
    try {
        made = std::make_shared<CWaitableEvent>();
    } catch (const std::system_error&) {
        // No descriptor to spare: no place either.
        return 0;
    }
    ++m_perClient[client];
    ++m_perUser[user];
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
    Free(found);
    return true;
}

void CPingCalls::Leave(const QString& client)
{
    for (auto ping = m_pings.begin(); ping != m_pings.end();) {
        const auto next = std::next(ping);
        if (ping->second.client == client) {
            ping->second.cancel->Set();
            Free(ping);
        }
        ping = next;
    }
}

void CPingCalls::Free(std::map<std::uint64_t, Ping>::iterator ping)
{
    Decrement(m_perClient, ping->second.client);
    Decrement(m_perUser, ping->second.user);
    m_pings.erase(ping);
}

} // namespace qrn::bus
