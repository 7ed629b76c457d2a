/*
 * Puts one service on the network through an entry group that is made at the first Publish.
 * Publish adds and commits the service only while the group is empty, so it can be called
 * repeatedly, and a refused service is tried again at the next call. A name collision reported by
 * the group changes the name and publishes anew.
 */
#include "service/engine/announcement.h"

#include "service/common/debug_trace.h"
#include "service/engine/discovery_engine.h"

namespace qrn {

CAnnouncement::CAnnouncement(CQrnDiscovery* engine, std::uint32_t id, const std::string& type,
                             const std::string& name, std::uint16_t port, std::int32_t interface)
    : m_engine(engine), m_id(id), m_type(type), m_name(name), m_port(port), m_interface(interface)
{
}

void CAnnouncement::Publish(mdns::IBackend* server)
{
    if (!server)
        return;
    if (!m_group)
        m_group = server->NewEntryGroup(this);
    if (!m_group || !m_group->IsEmpty())
        return;
    const int added = m_group->AddService(m_interface, mdns::kProtocolIPv6, mdns::kPublishNoCookie, m_name, m_type,
                                          m_port);
    if (added < 0) {
        DebugTrace("CAnnouncement::Publish: %s %s refused (%d)\n", m_name.c_str(), m_type.c_str(), added);
        return;
    }
    m_group->Commit();
}

void CAnnouncement::Withdraw()
{
    m_group.reset();
}

void CAnnouncement::ResetGroup()
{
    if (m_group)
        m_group->Reset();
}

void CAnnouncement::OnEntryGroupState(int state)
{
    if (state != mdns::kGroupCollision)
        return;
    const std::string taken = m_name;
    m_name = mdns::AlternativeServiceName(m_name);
    DebugTrace("CAnnouncement: %s is taken, announcing %s\n", taken.c_str(), m_name.c_str());
    // The group must be emptied first, since Publish leaves one that holds entries alone.
    ResetGroup();
    Publish(m_engine->GetServer());
}

} // namespace qrn
