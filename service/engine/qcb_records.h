#pragma once

#include "service/engine/discovery_action.h"
#include "service/engine/mdns_backend.h"
#include "service/engine/qcb_manager.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qrn {

class CQrnDiscovery;

// The DNS-SD record of one CAN device behind a QCB interface, published
// over IPv6 on every interface. Library calls on the engine thread only.
class CQrnQCBDevice : public QCB::Manager::Record, protected mdns::IEntryGroupHandler {
public:
    CQrnQCBDevice(CQrnDiscovery* engine, std::uint16_t port, std::uint8_t deviceType, std::uint16_t serial,
                  std::int32_t interfaceNumber, std::uint8_t bitrate);
    ~CQrnQCBDevice() override = default;
    CQrnQCBDevice(const CQrnQCBDevice&) = delete;
    CQrnQCBDevice& operator=(const CQrnQCBDevice&) = delete;

    virtual std::vector<std::string> GetTxtRecord() const;
    virtual std::string GetServiceType() const;
    // The name as first announced; the gateway's asks for the host name.
    virtual std::string MakeInstanceName(mdns::IBackend* server) const;

    // Publishes the record when its group is empty; with force, a published
    // one gets its TXT data again.
    void Announce(mdns::IBackend* server, bool force);
    void Withdraw();
    void ResetGroup();
    void SetParameters(std::uint8_t commsVersion, std::uint16_t requestBase, std::uint16_t responseBase);

    // Empty until first announced.
    const std::string& InstanceName() const { return m_name; }
    std::uint16_t Port() const { return m_port; }

protected:
    void OnEntryGroupState(int state) override;

    CQrnDiscovery* const m_engine;
    std::unique_ptr<mdns::IEntryGroup> m_group;
    std::string m_name;
    const std::uint16_t m_port;
    const std::uint8_t m_deviceType;
    const std::uint16_t m_serial;
    const std::int32_t m_interfaceNumber;
    std::uint16_t m_requestBase = 0;
    std::uint16_t m_responseBase = 0;
    std::uint8_t m_commsVersion = 0;
    const std::uint16_t m_canInterface = 0;
    const std::uint8_t m_bitrate;
};

// The record of one QCB interface's CAN gateway.
class CQrnQCBGWDevice : public CQrnQCBDevice {
public:
    static constexpr std::uint8_t kDeviceType = 0x0B;
    // Longer names the mDNS library refuses.
    static constexpr std::size_t kMaxInstanceName = 63;

    CQrnQCBGWDevice(CQrnDiscovery* engine, std::uint16_t port, std::int32_t interfaceNumber,
                    const std::string& description, std::uint8_t bitrate);

    std::vector<std::string> GetTxtRecord() const override;
    std::string GetServiceType() const override;
    std::string MakeInstanceName(mdns::IBackend* server) const override;

private:
    const std::string m_description;
};

// "0B::<description> <number> on <host>", the description shortened at a
// character boundary so that the whole fits the mDNS name limit.
std::string GatewayInstanceName(const std::string& description, std::int32_t interfaceNumber,
                                const std::string& host);

// The engine's sink of the QCB manager's reports: it keeps a record for
// each and has the engine thread publish and withdraw it.
class CQrnQCBDiscoveryDevices : public QCB::Manager::IDiscovery {
public:
    explicit CQrnQCBDiscoveryDevices(CQrnDiscovery* engine) : m_engine(engine) {}
    // Deletes what is left without withdrawing it.
    ~CQrnQCBDiscoveryDevices() override;

    QCB::Manager::Record* AddGatewayRecord(std::uint8_t bitrate, std::uint16_t port, std::int32_t interfaceNumber,
                                           const std::string& description) override;
    QCB::Manager::Record* AddDeviceRecord(std::uint8_t bitrate, std::uint16_t port, std::uint8_t deviceType,
                                          std::uint16_t serial, std::uint8_t commsVersion,
                                          std::uint16_t requestBase, std::uint16_t responseBase,
                                          std::int32_t interfaceNumber) override;
    void UpdateRecord(QCB::Manager::Record* record, std::uint8_t commsVersion, std::uint16_t requestBase,
                      std::uint16_t responseBase) override;
    void RemoveRecord(QCB::Manager::Record* record) override;

    // Engine thread, on the server's state changes.
    void ResetGroups();
    void AnnounceAll(mdns::IBackend* server);
    // Engine thread: the route goes, and every group made on it.
    void WithdrawAll();

    std::size_t Count();

private:
    friend class CQCBAction;
    CQrnDiscovery* const m_engine;
    // Guards the list and the records' parameters; taken again by the
    // entry-group callbacks the library calls inside an announce.
    std::recursive_mutex m_lock;
    std::list<std::unique_ptr<CQrnQCBDevice>> m_records;
};

// Publishes or withdraws one record on the engine thread.
class CQCBAction : public CQrnDiscoveryAction {
public:
    CQCBAction(CQrnQCBDiscoveryDevices& devices, CQrnQCBDevice* record, bool announce)
        : m_devices(devices), m_record(record), m_announce(announce)
    {
    }
    bool Execute(CQrnDiscovery* engine) override;

private:
    CQrnQCBDiscoveryDevices& m_devices;
    CQrnQCBDevice* const m_record;
    const bool m_announce;
};

} // namespace qrn
