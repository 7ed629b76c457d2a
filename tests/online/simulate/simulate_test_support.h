#pragma once

// A KVR configuration whose channels stand in the logger's live slots, the
// simulated logger those channels are read from, and a Simulate window over
// both with its clock and keyboard in the test's hands.
//
//   channel 200 + i  "Live i"       CAN record 1, entry i + 1 (i < 256); live slot 10 + i
//   channel 125      "Lap Distance" lap distance output, a 32-bit value; live slot 3
//   channel 110      "Beacon"       CAN record 2, entry 1, only with the beacon; live slot 5

#include "app/channels/kvr_channel_services.h"
#include "comms/command_words.h"
#include "comms/dash_comms.h"
#include "config/document/device_config_t.h"
#include "online/simulate/form_simulate_by_function.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// The window's collaborators: the document's copy, comms over the pipe
// (each new pipe remembered), waits that advance the logger's clock, a tick
// count the test moves, no keys held.
class SimulateRig {
public:
    SimulateRig(const ConfigShape& shape = {}, simlogger::SimLoggerOptions options = LoggerOptions());
    ~SimulateRig();

private:
    // The channel picker reaches the document through the program's services.
    KvrChannelWindowsScope m_channelServices;

public:
    SimConfig Config;
    simlogger::SimLogger Logger;
    std::uint32_t Ticks = 1000;
    Qt::KeyboardModifiers Keys = Qt::NoModifier;
    simlogger::SimPipeDriver* Pipe = nullptr;
    int PipesMade = 0;
    bool ConfigReadable = true;
    int ConfigReads = 0;
    // Called at every wait of the window, before the clock moves on.
    std::function<void(int ms)> OnWait;
    // Called as each read of the pipe begins, as a transport that pumps
    // events while it waits would.
    std::function<void()> OnPipeRead;
    // How long a read of the pipe waits for its reply.
    int PipeTimeoutMs = 500;

    // Makes the window with the rig's collaborators.
    std::unique_ptr<TFormSimulateByFunction> Make();
    // Makes it, reads the configuration, shows it and waits for its timer,
    // which then stays on without ticking: tests tick with Tick().
    std::unique_ptr<TFormSimulateByFunction> Open();
    // One update pass, with the posted messages delivered.
    void Tick(TFormSimulateByFunction& window);
    void Attach(TFormSimulateByFunction& window);

    // Area 6 words and the requests the logger saw.
    std::uint16_t ControlWord(std::uint32_t offset) const;
    int Reads(int area) const;
    int Writes(int area, std::uint32_t offset) const;
    std::vector<simlogger::RequestRecord> RequestsTo(int area) const;
};

// The text of a grid row's cells: name, data type, value.
struct GridRow {
    QString Name;
    QString DataType;
    QString Value;
};
std::vector<GridRow> GridRows(TFormSimulateByFunction& window);

} // namespace simtest
