#pragma once

#include "service/engine/mdns_backend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qrn {

class CQrnDiscovery;

// A DNS-SD service a client announces through the engine, over IPv6. A name
// the network already has is replaced by the library's alternative ("inst"
// becomes "inst #2") and published again.
class CAnnouncement : private mdns::IEntryGroupHandler {
public:
    CAnnouncement(CQrnDiscovery* engine, std::uint32_t id, const std::string& type, const std::string& name,
                  std::uint16_t port, std::int32_t interface);
    CAnnouncement(const CAnnouncement&) = delete;
    CAnnouncement& operator=(const CAnnouncement&) = delete;

    std::uint32_t Id() const { return m_id; }
    const std::string& Name() const { return m_name; }

    // Engine thread. A group that already holds the service is left alone.
    void Publish(mdns::IBackend* server);
    // Frees the group, which takes the service off the network.
    void Withdraw();
    void ResetGroup();

private:
    void OnEntryGroupState(int state) override;

    CQrnDiscovery* m_engine; // not counted; the engine owns the announcement
    const std::uint32_t m_id;
    std::unique_ptr<mdns::IEntryGroup> m_group;
    const std::string m_type;
    std::string m_name;
    const std::uint16_t m_port;
    const std::int32_t m_interface;
};

} // namespace qrn
