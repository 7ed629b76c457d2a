#pragma once

#include "tests/simlogger/sim_area_writes.h"
#include "tests/simlogger/sim_frame_codec.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace simlogger {

struct SimLoaderSession;

// What a device's beforeMemory hook answers to leave a request unanswered.
constexpr int kDropRequest = -2;

// Areas beyond those the program names for itself.
constexpr int kAreaNoDataCrc = 13;
constexpr int kAreaLogging = 8;
constexpr std::uint32_t kConfigurationSize = 811352;
constexpr std::uint32_t kCustomisationSize = 65536;
constexpr std::uint32_t kEraseBlock = 65536;
// The logging memory's sector size.
constexpr std::uint32_t kLogSectorSize = 0x80000;
// Area 11 holds the diagnostic event table (300 records of 12 bytes) and a
// second copy of the engine logs; area 32 the total engine hours counter.
constexpr std::uint32_t kDiagTableOffset = 3896;
constexpr std::uint32_t kDiagTableBytes = 300 * 12;
constexpr std::uint32_t kEngineLogCopyOffset = 408;
constexpr int kAreaEngineHours = 32;
// The live pin values: 57 per device for eight devices, 32 bits each.
constexpr std::uint32_t kLiveInputsSize = 456 * 4;

// What can go wrong with one reply.
enum class Fault {
    Drop,           // never sent
    Delay,          // sent once the clock passed the value in ms
    Duplicate,      // sent twice
    Reorder,        // sent after the next reply
    BadHeaderCrc,   // one header CRC byte flipped
    BadDataCrc,     // one data CRC byte flipped
    GarbageValidCrc, // a well-formed frame of nonsense instead
    Short,          // only the first half of the frame's bytes
    Status,         // the reply carries status value and no data
    ShortData,      // a read reply with only value bytes of its data
};

struct FaultSpec {
    Fault fault;
    int value = 0;
};

// Settings of one logger.
struct SimLoggerOptions {
    std::uint32_t serial = 4321;
    std::uint16_t configVersion = 170; // or 179
    std::string identification = "KVR V1.23 build 4";
    std::uint32_t deviceId = 0x0E000102;
    int handleCount = 4;
    int restartSilenceMs = 3000;
    int slowAreaDelayMs = 3000;
    // CAN buses the gateway offers on PHY 1, numbered from 0.
    int canBuses = 2;
    // Only PHY 1 is answered, and the logger itself is the CAN device
    // 0x340/0x210 on bus 0: the logger reached through a USB-to-CAN interface.
    bool usbToCan = false;
    // The gateway version the version request reports.
    int gatewayVersion = 3;
    // The handle numbers opens give, lowest first, not reused while in use.
    int firstHandle = 1;
    int lastHandle = 254;
    // A take-over (handle 0xFF) clears only the handles of its own bus (the
    // PHY number), as a USB-to-CAN interface does; otherwise every handle.
    bool takeOverPerBus = false;
    // PHY numbers 1 to this are CAN sides, sharing the CAN devices.
    int canPhys = 1;
    // Message mode: the mask names the identifier bits that may differ,
    // instead of those that must match.
    bool messageMaskFreesBits = false;
    // A reset does not leave the loader: firmware that will not start.
    bool loaderSurvivesReset = false;
    // Logging never pauses, whatever is asked.
    bool neverPauses = false;
    // The gateway in front of the logger keeps its handles and goes on
    // answering while the logger restarts, as a network gateway does.
    bool gatewayKeepsHandles = false;
    // The IPv4 address the TCP stream is served on (SimNetServer): loopback,
    // or an address of a network namespace the logger has to itself.
    std::string tcpAddress = "127.0.0.1";
    // A clear request written to its control word is carried out this long
    // after on the logger's clock, whether or not the word is read back: the
    // memory is emptied and the word goes back to 0. Negative: the logger
    // never clears.
    int clearMs = 100;
    // A logger slow to clear, for the waits on one: when set, a request is
    // carried out only at the read of its word that follows this many reads
    // still showing it, whatever the clock; negative: never.
    std::optional<int> clearPolls = std::nullopt;
    // Reads of a running-total command word (area 6, bytes 40 to 50) that
    // still show the command; the next read finds it taken and the word back
    // at 0. Negative: the logger never takes one.
    int totalPolls = 2;
    // Live slots of areas 17 and 42, 2 and 4 bytes each; the areas are never
    // smaller than 2048 bytes.
    int liveSlots = 1000;
    // Live values ramp slot by slot on the logger's clock (SetLiveRamp).
    bool liveRamp = false;
};

// A device on one of the logger's CAN buses.
struct SimCanDevice {
    int bus = 1;
    std::uint16_t requestId = 0x280;
    std::uint16_t responseId = 0x200;
    std::uint16_t serial = 0;
    std::uint8_t deviceType = 0;
    // Erase requests carry their length; without, a length of 0 is refused
    // with status 0x87 and the retry carries it.
    bool eraseWithLength = true;
    // Its memory is the logger's own.
    bool self = false;
    std::map<int, Bytes> areas;
    // Where it answers after a reset; set when added.
    std::uint16_t homeRequestId = 0;
    std::uint16_t homeResponseId = 0;
    // Heard once by every message-mode read of its bus.
    bool announces = false;
    std::uint8_t commsVersion = 1;
    std::uint8_t extraByte = 0;
    // Memory requests that reached it.
    int memoryRequests = 0;
    // Its firmware loader, when it has one (sim_peripherals.h); shared by
    // the copies of the device.
    std::shared_ptr<SimLoaderSession> loader;
    // Sees each memory request first (header, data): a status to answer
    // with, kDropRequest to leave it unanswered, or -1 to go on as usual.
    std::function<int(SimCanDevice& device, const Bytes& header, const Bytes& data)> beforeMemory;
};

// One request as the logger saw it.
struct RequestRecord {
    std::uint8_t command = 0;
    std::uint8_t handle = 0;
    std::uint8_t sequence = 0;
    std::uint8_t area = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    bool noDataCrc = false;
};

// The device side of the gateway protocol on PHY 0 with the logger's memory
// areas and control words. Time is its own clock, advanced by whoever waits
// on it, so that time-outs cost nothing.
class SimLogger {
public:
    explicit SimLogger(SimLoggerOptions options = {});

    // Bytes from the PC; every complete request is answered at once.
    void Receive(const std::uint8_t* data, std::size_t count);
    // Reply bytes whose time has come, at most max.
    std::size_t Transmit(std::uint8_t* out, std::size_t max);
    std::size_t Available() const;
    // Reply bytes queued, their time come or not.
    bool HasOutput() const { return !m_output.empty(); }
    // The rest of the next reply whose time has come, whole; empty if none.
    // Links that carry one frame per datagram send replies this way.
    Bytes TransmitFrame();
    void DiscardOutput();
    // Bytes sent as they are, after the replies already queued.
    void InjectOutput(const Bytes& bytes) { m_output.push_back({m_now, bytes, 0}); }

    void AdvanceTime(int milliseconds);
    std::int64_t Now() const { return m_now; }
    // How long until the logger does something of its own on its clock
    // (a clear it was asked for); -1 when it has nothing to do.
    std::int64_t NextOwnWorkIn() const;

    Bytes& Area(int area) { return m_areas[area]; }
    const SimLoggerOptions& Options() const { return m_options; }

    // The fault applies to the reply of the memory request (write or read)
    // that many memory requests from now (0: the next one).
    void ScheduleFault(int memoryRequestsFromNow, FaultSpec spec);
    // No reply at all while set.
    void SetSilent(bool silent) { m_silent = silent; }
    // Answers that many more requests, then falls silent; negative: no limit.
    void SetRemainingAnswers(int requests) { m_remainingAnswers = requests; }
    // No reply to any memory request while set; other commands are answered.
    void SetDropMemoryReplies(bool drop) { m_dropMemoryReplies = drop; }

    // A memory cell that keeps the value whatever is written over it, as a
    // worn flash cell does; a verify then finds the difference.
    void SetStuckByte(int area, std::uint32_t offset, std::uint8_t value) { m_stuckBytes[{area, offset}] = value; }

    void ScriptHalt(int reason, std::uint32_t location = 0);
    int HaltReason() const;
    std::uint32_t HaltLocation() const;
    void SetInLoader(bool inLoader);
    bool InLoader() const { return m_inLoader; }
    int Restarts() const { return m_restarts; }
    // The display mode word of area 11 (offset 2) as the last restart took it.
    int DisplayModeAtRestart() const { return m_displayModeAtRestart; }
    int OpenHandles() const;

    // CAN side of the gateway (PHY 1).
    int AddCanDevice(SimCanDevice device);
    SimCanDevice& CanDevice(int index) { return m_canDevices[static_cast<std::size_t>(index)]; }
    // A message heard on a bus, kept for message mode: identifier word,
    // up to 8 data bytes.
    void QueueCanMessage(int bus, std::uint32_t idWord, const Bytes& data);
    // The next reply to that PHY 1 command carries the status and no data.
    void ScheduleCanStatus(std::uint8_t command, std::uint8_t status) { m_canStatuses[command] = status; }
    // The data of the last remote request set; empty when cleared.
    const Bytes& CanRemoteRequest() const { return m_canRemoteRequest; }

    // While on, every read of areas 17 and 42 finds each live slot at its
    // ramp value for the logger's clock, but for the slots written while the
    // simulation control word held the enable word: those keep what was
    // written until the word changes. Off, the areas keep what they hold.
    // Either way the 16-bit slot of each constant channel of the held
    // configuration is the constant's own: it starts at the constant's
    // initial value once the logger has the constant (again after each
    // restart) and keeps what is written to it.
    void SetLiveRamp(bool on) { m_liveRamp = on; }
    bool LiveRamp() const { return m_liveRamp; }
    int LiveSlots() const { return m_options.liveSlots; }
    static std::int16_t RampValue16(int slot, std::int64_t now);
    static std::int32_t RampValue32(int slot, std::int64_t now);
    // The live value a read of the slot finds now: the 16-bit word of area 17
    // or the 32-bit value of area 42, high word first.
    std::int16_t LiveValue16(int slot) const;
    std::int32_t LiveValue32(int slot) const;

    // The bytes the logging memory area shows once the sector is selected.
    void SetLogSector(std::uint32_t sector, Bytes bytes) { m_logSectors[sector] = std::move(bytes); }
    // The logging status as the logger keeps it: its sector count, the full
    // sectors and the newest sector (the pause word is left as it is).
    void SetLogStatus(std::uint32_t sectors, std::uint32_t full, std::uint32_t newest);
    // A sector of samples: its number in the first four bytes, then a pattern
    // of the seed, kLogSectorSize bytes in all.
    void GiveLogSector(std::uint32_t sector, std::uint8_t seed);
    // Logged data to retrieve: that many more full sectors after those held.
    void GiveLoggedSectors(std::uint32_t count);

    // Clears the logger has done for the request word at the area 6 offset.
    int ClearsDone(std::uint32_t offset) const
    {
        const auto found = m_clearsDone.find(offset);
        return found == m_clearsDone.end() ? 0 : found->second;
    }

    // Running-total commands the logger has taken at the area 6 offset.
    int TotalsTaken(std::uint32_t offset) const
    {
        const auto found = m_totalsTaken.find(offset);
        return found == m_totalsTaken.end() ? 0 : found->second;
    }

    const std::vector<RequestRecord>& Requests() const { return m_requests; }
    void ClearRequests() { m_requests.clear(); }
    // Sees each request as it arrives, before it is answered.
    void WatchRequests(std::function<void(const RequestRecord&)> watcher) { m_watcher = std::move(watcher); }
    // Every write to the test control block (area 15), in order.
    const AreaWrites& TestBlockWrites() const { return m_testBlockWrites; }

private:
    struct Pending {
        std::int64_t release;
        Bytes bytes;
        std::size_t taken; // bytes of it already sent
    };

    void Handle(const Request& request);
    void Reply(Bytes header, const Bytes& data = {}, bool dataCrc = true, const FaultSpec* fault = nullptr,
               int delayMs = 0);
    Bytes Header(const Request& request, std::uint8_t status, int length) const;
    void Open(const Request& request);
    void Memory(const Request& request, std::map<int, Bytes>& areas, bool self);
    void Erase(const Request& request, std::map<int, Bytes>& areas);
    void HandleCan(const Request& request);
    SimCanDevice* AddressedDevice(std::uint8_t handle);
    void CanMemory(const Request& request);
    void CanMode(const Request& request);
    void CanRebase(const Request& request);
    void CanMessages(const Request& request);
    void AfterWrite(int area, std::uint32_t offset, std::uint32_t length);
    void BeforeControlRead(std::uint32_t offset, std::uint32_t length);
    // The ramp and the simulated inputs of the live areas (sim_live_values.cpp).
    void AfterLiveWrite(int area, std::uint32_t offset, std::uint32_t length);
    void BeforeLiveRead(int area);
    // Finds the constants of the held configuration; those it did not hold
    // get their initial values, but for the area 17 bytes just written.
    void TakeConstants(std::uint32_t writtenFrom = 0, std::uint32_t writtenLength = 0);
    bool SimulationEnabled() const;
    void DoClear(std::uint32_t offset);
    void DoClearsDue();
    // The running-total command words (sim_running_totals.cpp).
    void AfterTotalsWrite(std::uint32_t offset, std::uint32_t length);
    void BeforeTotalsRead(std::uint32_t offset, std::uint32_t length);
    void Restart(bool reset);
    bool HandleOpen(std::uint8_t handle) const;
    void SetWord(int area, std::uint32_t offset, std::uint16_t value);
    std::uint16_t GetWord(int area, std::uint32_t offset) const;
    void WriteIdentity();

    SimLoggerOptions m_options;
    std::map<int, Bytes> m_areas;
    RequestParser m_parser;
    std::deque<Pending> m_output;
    Bytes m_reordered;
    bool m_haveReordered = false;
    std::vector<std::uint8_t> m_handles;
    std::uint8_t m_nextHandle = 0;
    std::map<int, FaultSpec> m_faults;
    int m_memoryRequests = 0;
    std::vector<RequestRecord> m_requests;
    std::function<void(const RequestRecord&)> m_watcher;
    AreaWrites m_testBlockWrites;
    std::int64_t m_now = 0;
    std::int64_t m_silentUntil = 0;
    bool m_silent = false;
    int m_remainingAnswers = -1;
    bool m_dropMemoryReplies = false;
    bool m_inLoader = false;
    int m_restarts = 0;
    int m_displayModeAtRestart = -1;

    // What each PHY 1 handle was configured for.
    struct CanSession {
        int bus = 0;
        int phy = 1;
        int mode = 0; // 1 addressed device, 2 message mode
        std::uint32_t requestWord = 0;
        std::uint32_t responseWord = 0;
    };
    struct CanMessage {
        int bus;
        std::uint32_t idWord;
        Bytes data;
    };
    std::vector<SimCanDevice> m_canDevices;
    std::map<std::uint8_t, CanSession> m_canSessions;
    std::deque<CanMessage> m_canMessages;
    std::map<std::uint8_t, std::uint8_t> m_canStatuses;
    Bytes m_canRemoteRequest;
    std::map<std::pair<int, std::uint32_t>, std::uint8_t> m_stuckBytes;
    std::map<std::uint32_t, Bytes> m_logSectors;
    // Clear request words still to be done: when on the clock, the time
    // due; else the reads left before.
    struct PendingClear {
        std::int64_t due = -1;
        int readsLeft = 0;
    };
    std::map<std::uint32_t, PendingClear> m_pendingClears;
    std::map<std::uint32_t, int> m_clearsDone;
    // Running-total command words still to be taken, with the reads left.
    std::map<std::uint32_t, int> m_pendingTotals;
    std::map<std::uint32_t, int> m_totalsTaken;
    bool m_liveRamp = false;
    // Live slots that hold a simulated input, per live area.
    std::map<int, std::vector<bool>> m_heldSlots;
    // The 16-bit live slots of the constants the logger holds.
    std::set<int> m_constantSlots;
};

} // namespace simlogger
