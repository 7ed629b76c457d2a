#pragma once

#include "comms/passive_can_discovery.h"
#include "tests/simlogger/sim_logger.h"

#include <cstdint>
#include <vector>

namespace kvrtest {

// The listening windows pass on a counted clock that also moves the
// simulated logger's time; installed for its lifetime.
class CountedDiscoveryClock {
public:
    explicit CountedDiscoveryClock(simlogger::SimLogger* logger = nullptr) : m_logger(logger)
    {
        m_clock.now = [this] { return Now; };
        m_clock.pause = [this](int ms) {
            Now += ms;
            ++Pauses;
            if (m_logger)
                m_logger->AdvanceTime(ms);
        };
        SetDiscoveryClock(&m_clock);
    }
    ~CountedDiscoveryClock() { SetDiscoveryClock(nullptr); }
    CountedDiscoveryClock(const CountedDiscoveryClock&) = delete;
    CountedDiscoveryClock& operator=(const CountedDiscoveryClock&) = delete;

    std::int64_t Now = 0;
    int Pauses = 0;

private:
    simlogger::SimLogger* m_logger;
    DiscoveryClock m_clock;
};

// The serial numbers of a chain, in its order.
inline std::vector<int> ChainSerials(const CDeviceDiscoveryMessage* chain)
{
    std::vector<int> serials;
    for (; chain; chain = chain->GetNext())
        serials.push_back(chain->GetSerialNumber());
    return serials;
}

// A peripheral that announces itself on a bus of the simulated logger.
inline simlogger::SimCanDevice Announcer(int bus, std::uint8_t type, std::uint16_t serial,
                                        std::uint16_t request = 0x280, std::uint16_t response = 0x200)
{
    simlogger::SimCanDevice device;
    device.bus = bus;
    device.deviceType = type;
    device.serial = serial;
    device.requestId = request;
    device.responseId = response;
    device.announces = true;
    return device;
}

} // namespace kvrtest
