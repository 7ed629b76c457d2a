#include "service/dbus/ping_calls.h"

namespace qrn::bus {

CPingCalls::CPingCalls()
{
    m_threads.setMaxThreadCount(kInAll);
}

CPingCalls::~CPingCalls()
{
    m_threads.waitForDone();
}

bool CPingCalls::Take(const QString& client)
{
    int& mine = m_perClient[client];
    if (mine >= kPerClient || m_inAll >= kInAll) {
        if (mine == 0)
            m_perClient.erase(client);
        return false;
    }
    ++mine;
    ++m_inAll;
    return true;
}

void CPingCalls::Ended(const QString& client)
{
    const auto found = m_perClient.find(client);
    if (found != m_perClient.end() && --found->second <= 0)
        m_perClient.erase(found);
    if (m_inAll > 0)
        --m_inAll;
}

} // namespace qrn::bus
