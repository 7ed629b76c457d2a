#pragma once

// A KVR configuration whose channels stand in the logger's live slots, and
// the simulated logger they are read from.
//
//   channel 200 + i  "Live i"       CAN record i / 256, entry i % 256; live slot 10 + i
//   channel 125      "Lap Distance" lap distance output, a 32-bit value in metres; live slot 3
//   channel 110      "Beacon"       CAN record 2, entry 1, only with the beacon; live slot 5

#include "config/document/device_config_t.h"
#include "tests/simlogger/sim_logger.h"

#include <cstdint>
#include <string>

namespace simtest {

using KvrDocument = CDeviceConfigT<Dev_WFT>;

constexpr std::int16_t kFirstLive = 200;
constexpr int kFirstLiveSlot = 10;
constexpr std::int16_t kLapDistance = 125;
constexpr int kLapDistanceSlot = 3;
constexpr std::int16_t kBeacon = 110;
constexpr int kBeaconSlot = 5;

struct ConfigShape {
    // Channels in CAN records, 1 to 1024 (256 a record).
    int liveChannels = 4;
    bool beacon = false;
    // The lap time block's beacon wait, in seconds.
    std::int16_t beaconWaitSeconds = 0;
    // A constant channel 300 at live slot 6.
    bool constants = false;
    std::string name = "Test Car";
};

class SimConfig {
public:
    explicit SimConfig(const ConfigShape& shape = {});

    // Listed with a unit: speeds in km/h.
    void AddChannel(std::int16_t id, const std::string& name, std::int16_t dataType = 4, std::int16_t units = 2);
    // An output of the configuration at the slot (a CAN record entry).
    void PutInSlot(std::int16_t id, int slot);

private:
    struct Installed {
        Installed();
    } m_installed;

public:
    KvrDocument Document;

private:
    int m_nextEntry = 0;
};

// Logger options for a configuration of that many live slots.
simlogger::SimLoggerOptions LoggerOptions(int liveSlots = 1000);

} // namespace simtest
