/*
 * Simulates the logger's side of the connection in memory. Receive feeds the parser and passes
 * requests to Handle, which records them and sends them on by interface and command; Reply turns
 * an answer into a frame with a release time, and Transmit or TransmitFrame gives it out once the
 * clock m_now has reached that time. AdvanceTime moves the clock, which also governs timed clears
 * and the silence after a restart. Writes to the logger's own areas are stored and answered first
 * and then take effect through AfterWrite, and some reads refresh the area before it is copied.
 */
#include "tests/simlogger/sim_logger.h"

#include "comms/command_words.h"
#include "comms/memory_areas.h"

#include <algorithm>
#include <cstring>

namespace simlogger {

namespace {

std::uint32_t Long(const Bytes& header, std::size_t at)
{
    return (std::uint32_t(header[at]) << 24) | (std::uint32_t(header[at + 1]) << 16)
           | (std::uint32_t(header[at + 2]) << 8) | header[at + 3];
}

// Statuses the logger answers with.
constexpr std::uint8_t kOk = 0;
constexpr std::uint8_t kNoHandles = 1;
constexpr std::uint8_t kBadCrc = 3;
constexpr std::uint8_t kBadHandle = 4;
constexpr std::uint8_t kUnknownPhy = 33;
constexpr std::uint8_t kUnknownCommand = 34;
constexpr std::uint8_t kBadLength = 35;
constexpr std::uint8_t kBadInterface = 37;
constexpr std::uint8_t kResponseBit = 38;
constexpr std::uint8_t kPastEnd = 64;
constexpr std::uint8_t kBadBase = 67;

// The logging status word that reports a pause.
constexpr std::uint32_t kLoggingPausedOffset = 104;
// Size of one engine log. The area holds four of them back to back, and each has its own clear
// word.
constexpr std::uint32_t kEngineLogBytes = 816;

// The area 6 clear request words and the request each one takes.
std::uint16_t ClearRequestAt(std::uint32_t offset)
{
    if (offset == LoggingControl::ClearLoggedDataOffset)
        return LoggingControl::ClearLoggedData;
    if (offset == LoggingControl::ClearTellTalesOffset)
        return LoggingControl::ClearTellTales;
    // Four words, two bytes apart, one for each engine log; an odd offset is not a request word.
    if (offset >= LoggingControl::ClearEngineLogsOffset && offset < LoggingControl::ClearEngineLogsOffset + 8 &&
        (offset - LoggingControl::ClearEngineLogsOffset) % 2 == 0)
        return LoggingControl::ClearEngineLog;
    if (offset == RunningTotalsControl::ClearDiagnosticLogOffset)
        return RunningTotalsControl::ClearDiagnosticLog;
    return 0;
}

// The words AfterWrite looks at. ClearRequestAt must know each of them: for an offset it does not
// know it gives 0, and a plain 0 written there would then pass for a request.
constexpr std::uint32_t kClearWordOffsets[] = {LoggingControl::ClearLoggedDataOffset,
                                               LoggingControl::ClearTellTalesOffset,
                                               LoggingControl::ClearEngineLogsOffset,
                                               LoggingControl::ClearEngineLogsOffset + 2,
                                               LoggingControl::ClearEngineLogsOffset + 4,
                                               LoggingControl::ClearEngineLogsOffset + 6,
                                               RunningTotalsControl::ClearDiagnosticLogOffset};

// The upper limit is the largest slot number that fits the signed 16-bit slot field of a constant.
std::uint32_t LiveSlotCount(const SimLoggerOptions& options)
{
    return static_cast<std::uint32_t>(std::clamp(options.liveSlots, 0, 32767));
}

} // namespace

SimLogger::SimLogger(SimLoggerOptions options)
    : m_options(std::move(options))
{
    // The live value areas grow with the slot count but keep at least 2048 bytes: 500 slots of 16
    // bits need only 1000, while 2000 slots make the area 4000 bytes long.
    const std::pair<int, std::uint32_t> sizes[] = {
        {MemoryArea::Presence, 2},
        {MemoryArea::ConfigVersion, 2},
        {MemoryArea::Identification, kIdentificationSize},
        {MemoryArea::DeviceId, 4},
        {MemoryArea::SerialNumber, 4},
        {MemoryArea::Control, 64},
        {kAreaLogging, 1u << 20},
        {MemoryArea::Records, 7936},
        {kAreaNoDataCrc, 1024},
        {MemoryArea::Configuration, 14 * kEraseBlock},
        {MemoryArea::LiveValues16, std::max<std::uint32_t>(2048, 2 * LiveSlotCount(m_options))},
        {MemoryArea::LogStatus, kLogStatusSize},
        {MemoryArea::Slow, 256},
        {MemoryArea::ReferenceLap, 65536},
        {MemoryArea::FunctionPasswords, kFunctionPasswordsSize},
        {MemoryArea::LiveInputs, kLiveInputsSize},
        {MemoryArea::LiveValues32, std::max<std::uint32_t>(2048, 4 * LiveSlotCount(m_options))},
        {MemoryArea::VenueGps, 262144},
        {LoggingArea::SectorSelect, 4},
        {LoggingArea::EngineLogs, 4 * kEngineLogBytes},
        {LoggingArea::TellTales, 40},
        {LoggingArea::TellTalesMore, 40},
        {kAreaEngineHours, 4},
        {TestControl::Area, TestControl::BlockBytes},
    };
    // The filling depends on both offset and area number, so a read from the wrong place tends to
    // show: offset 3 of an area numbered 10 holds 3 * 7 + 10 = 31.
    for (const auto& [area, size] : sizes) {
        Bytes bytes(size);
        for (std::uint32_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::uint32_t>(area)) & 0xFF);
        m_areas[area] = std::move(bytes);
    }
    // Control words act as requests and states, so they must start at 0 and not with the pattern;
    // the configuration starts as erased flash.
    std::fill(m_areas[MemoryArea::Control].begin(), m_areas[MemoryArea::Control].end(), 0);
    std::fill(m_areas[MemoryArea::Configuration].begin(), m_areas[MemoryArea::Configuration].end(), 0xFF);
    m_areas[MemoryArea::Presence] = {0x00, 0x01};
    m_liveRamp = m_options.liveRamp;
    // AfterWrite does not set this word with neverPauses, so the pattern left in it would
    // otherwise read as a logging state.
    if (m_options.neverPauses)
        SetWord(MemoryArea::LogStatus, kLoggingPausedOffset, 0);
    // Has to come after the filling, which would overwrite the identity.
    WriteIdentity();
    // Here the logger is itself a device on CAN bus 0. Handle refuses interface 0 in this setup,
    // so its memory is reached through this entry, whose self flag leads to m_areas.
    if (m_options.usbToCan) {
        SimCanDevice self;
        self.requestId = 0x340;
        self.responseId = 0x210;
        self.serial = static_cast<std::uint16_t>(m_options.serial);
        self.bus = 0;
        self.self = true;
        AddCanDevice(self);
    }
}

// Writes version, text, device number and serial number from the options and the loader state. It
// runs again at SetInLoader and Restart, so whatever the PC wrote over these fields is gone after
// a restart.
void SimLogger::WriteIdentity()
{
    SetWord(MemoryArea::ConfigVersion, 0, m_options.configVersion);
    Bytes& text = m_areas[MemoryArea::Identification];
    std::fill(text.begin(), text.end(), 0);
    const std::string shown = m_inLoader ? std::string("KVR LOADER V1.02") : m_options.identification;
    // One byte less than the area is copied at most, so the text stays terminated by a zero.
    std::memcpy(text.data(), shown.data(), std::min(shown.size(), text.size() - 1));
    SetWord(MemoryArea::DeviceId, 0, static_cast<std::uint16_t>(m_options.deviceId >> 16));
    SetWord(MemoryArea::DeviceId, 2, static_cast<std::uint16_t>(m_options.deviceId));
    // The serial number is kept in a converted form: serial 1000 is stored as 2 * 1000 + 1362 =
    // 3362.
    const std::uint32_t serialValue = 2 * m_options.serial + 1362;
    SetWord(MemoryArea::SerialNumber, 0, static_cast<std::uint16_t>(serialValue >> 16));
    SetWord(MemoryArea::SerialNumber, 2, static_cast<std::uint16_t>(serialValue));
}

// High byte first. The offset is not checked, so both bytes must lie inside the area.
void SimLogger::SetWord(int area, std::uint32_t offset, std::uint16_t value)
{
    Bytes& bytes = m_areas[area];
    bytes[offset] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<std::uint8_t>(value);
}

// The area must exist, as at() throws for an unknown one, and both bytes must lie inside it.
std::uint16_t SimLogger::GetWord(int area, std::uint32_t offset) const
{
    const Bytes& bytes = m_areas.at(area);
    return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

void SimLogger::Receive(const std::uint8_t* data, std::size_t count)
{
    // Bytes that arrive during silence are lost, and so is a frame begun before it; otherwise its
    // first half would join up with later bytes.
    if (m_silent || m_now < m_silentUntil) {
        m_parser.Clear();
        return;
    }
    m_parser.Feed(data, count);
    while (auto request = m_parser.Next()) {
        // Counts the requests still to be answered: with 2, two are handled and the third silences
        // the logger. A negative count sets no limit.
        if (m_remainingAnswers == 0) {
            m_silent = true;
            m_parser.Clear();
            return;
        }
        if (m_remainingAnswers > 0)
            --m_remainingAnswers;
        Handle(*request);
        // The request just handled restarted the logger, so whatever the PC sent behind it is
        // lost.
        if (m_now < m_silentUntil) {
            m_parser.Clear();
            break;
        }
    }
}

// Fills the buffer from as many released frames as fit. A frame still waiting for its time is
// passed over, so a later one can overtake it.
std::size_t SimLogger::Transmit(std::uint8_t* out, std::size_t max)
{
    std::size_t given = 0;
    for (auto it = m_output.begin(); it != m_output.end() && given < max;) {
        if (it->release > m_now) {
            ++it;
            continue;
        }
        const std::size_t left = it->bytes.size() - it->taken;
        const std::size_t take = std::min(max - given, left);
        std::memcpy(out + given, it->bytes.data() + it->taken, take);
        given += take;
        if (take == left) {
            it = m_output.erase(it);
        } else {
            // The buffer is full in the middle of a frame; taken marks where the next call goes
            // on.
            it->taken += take;
            break;
        }
    }
    return given;
}

// Gives one released frame per call, or what Transmit has left of it, for a transport that keeps
// frames apart. Empty when nothing is due.
Bytes SimLogger::TransmitFrame()
{
    for (auto it = m_output.begin(); it != m_output.end(); ++it) {
        if (it->release > m_now)
            continue;
        Bytes frame(it->bytes.begin() + static_cast<std::ptrdiff_t>(it->taken), it->bytes.end());
        m_output.erase(it);
        return frame;
    }
    return {};
}

// Counts what Transmit could give at this moment, without the part already taken and without
// frames still waiting.
std::size_t SimLogger::Available() const
{
    std::size_t count = 0;
    for (const auto& pending : m_output) {
        if (pending.release <= m_now)
            count += pending.bytes.size() - pending.taken;
    }
    return count;
}

void SimLogger::DiscardOutput()
{
    m_output.clear();
    // A frame held back for reordering counts as output too; it would otherwise appear behind the
    // next reply.
    m_haveReordered = false;
}

// Clears that are due are carried out even when the time does not move.
void SimLogger::AdvanceTime(int milliseconds)
{
    if (milliseconds > 0)
        m_now += milliseconds;
    DoClearsDue();
}

// Milliseconds until the next timed clear, 0 for one overdue and -1 for none. With the clock at
// 1000 and clears due at 1500 and 1200 it gives 200. Clears that count reads have a due time of -1
// and are left out, since time does not bring them on.
std::int64_t SimLogger::NextOwnWorkIn() const
{
    std::int64_t next = -1;
    for (const auto& entry : m_pendingClears) {
        const std::int64_t due = entry.second.due;
        const std::int64_t in = std::max<std::int64_t>(0, due - m_now);
        if (due >= 0 && (next < 0 || in < next))
            next = in;
    }
    return next;
}

// 0 means the next memory request. With 7 handled so far, 2 marks index 9, the third from now. A
// fault already planned for that index is replaced.
void SimLogger::ScheduleFault(int memoryRequestsFromNow, FaultSpec spec)
{
    m_faults[m_memoryRequests + memoryRequestsFromNow] = spec;
}

// The location is split into two halves with a zero word between the stored parts: 0x00012345 puts
// 0x0001 at HaltLocationHigh and 0x2345 two bytes after HaltLocationLow, where HaltLocation reads
// them. Reason 0 with location 0 clears the halt.
void SimLogger::ScriptHalt(int reason, std::uint32_t location)
{
    SetWord(MemoryArea::Control, ControlWord::HaltReason, static_cast<std::uint16_t>(reason));
    SetWord(MemoryArea::Control, ControlWord::HaltLocationHigh, static_cast<std::uint16_t>(location >> 16));
    SetWord(MemoryArea::Control, ControlWord::HaltLocationLow, 0);
    SetWord(MemoryArea::Control, ControlWord::HaltLocationLow + 2, static_cast<std::uint16_t>(location));
}

int SimLogger::HaltReason() const
{
    return GetWord(MemoryArea::Control, ControlWord::HaltReason);
}

std::uint32_t SimLogger::HaltLocation() const
{
    return (std::uint32_t(GetWord(MemoryArea::Control, ControlWord::HaltLocationHigh)) << 16)
           | GetWord(MemoryArea::Control, ControlWord::HaltLocationLow + 2);
}

void SimLogger::SetInLoader(bool inLoader)
{
    m_inLoader = inLoader;
    // The identification text differs in the loader, so the area must be written anew.
    WriteIdentity();
}

bool SimLogger::HandleOpen(std::uint8_t handle) const
{
    return std::find(m_handles.begin(), m_handles.end(), handle) != m_handles.end();
}

int SimLogger::OpenHandles() const
{
    return static_cast<int>(m_handles.size());
}

// Echoes command, handle and sequence with the response bit 0x10 set, so 0x04 becomes 0x14. A
// length of 0 or more adds a two-byte field and makes the header 7 bytes, 300 giving 0x01 0x2C; -1
// leaves the field out, which is not the same as 0. The first byte must match the size.
Bytes SimLogger::Header(const Request& request, std::uint8_t status, int length) const
{
    Bytes header{5, static_cast<std::uint8_t>(request.header[1] | 0x10), request.header[2], request.header[3],
                 status};
    if (length >= 0) {
        header[0] = 7;
        header.push_back(static_cast<std::uint8_t>(length >> 8));
        header.push_back(static_cast<std::uint8_t>(length));
    }
    return header;
}

// Queues one answer, changed by the fault if there is one. The fault is applied to the finished
// frame, so the damage also reaches the checksums already computed.
void SimLogger::Reply(Bytes header, const Bytes& data, bool dataCrc, const FaultSpec* fault, int delayMs)
{
    Bytes frame = EncodeFrame(header, data, dataCrc);
    std::int64_t release = m_now + delayMs;
    int copies = 1;
    bool hold = false;
    if (fault) {
        switch (fault->fault) {
        case Fault::Drop:
            // A frame held back for reordering is not let go here; it waits for the next reply
            // that is sent.
            return;
        case Fault::Delay:
            release = m_now + fault->value;
            break;
        case Fault::Duplicate:
            copies = 2;
            break;
        case Fault::Reorder:
            hold = true;
            break;
        case Fault::BadHeaderCrc:
            // Three preamble bytes and the header come first, so this is the first byte of the
            // header checksum.
            frame[3 + header.size()] ^= 0x01;
            break;
        case Fault::BadDataCrc:
            // Without data or its checksum the last byte would belong to something else.
            if (!data.empty() && dataCrc)
                frame.back() ^= 0x01;
            break;
        case Fault::GarbageValidCrc: {
            // Well formed, but with a foreign sequence number and a length of 0xFFF0 that no data
            // follows, so only a check of the contents can reject it.
            const Bytes nonsense{7, header[1], header[2], static_cast<std::uint8_t>(header[3] + 0x40), 0, 0xFF,
                                 0xF0};
            frame = EncodeFrame(nonsense);
            break;
        }
        case Fault::Short:
            frame.resize(frame.size() / 2);
            break;
        // Memory has already acted on these two; the frame itself goes out unchanged.
        case Fault::Status:
        case Fault::ShortData:
            break;
        }
    }
    // There is room for one held frame. A second one before the next ordinary reply takes its
    // place.
    if (hold) {
        m_reordered = std::move(frame);
        m_haveReordered = true;
        return;
    }
    for (int i = 0; i < copies; ++i)
        m_output.push_back({release, frame, 0});
    // The held frame goes into the queue behind the newer reply and may be sent at once.
    if (m_haveReordered) {
        m_output.push_back({m_now, std::move(m_reordered), 0});
        m_haveReordered = false;
    }
}

// The parser lets no header under 4 bytes through, so the first four may be read without a check;
// the other fields need the sizes tested below.
void SimLogger::Handle(const Request& request)
{
    const Bytes& h = request.header;
    const std::uint8_t command = h[1] & 0x0F;
    RequestRecord record;
    record.command = command;
    record.handle = h[2];
    record.sequence = h[3];
    if ((command == 3 || command == 4) && h.size() >= 12) {
        record.offset = Long(h, 4);
        record.length = static_cast<std::uint32_t>((h[8] << 8) | h[9]);
        record.area = h[10];
        record.noDataCrc = h[11] != 0;
    } else if (command == 5 && h.size() >= 13) {
        record.offset = Long(h, 4);
        record.length = Long(h, 8);
        record.area = h[12];
    }
    // Recorded before any refusal, so the record and the watcher also see requests that are
    // answered with an error or not at all.
    m_requests.push_back(record);
    if (m_watcher)
        m_watcher(record);

    if (h[1] & 0x10)
        return Reply(Header(request, kResponseBit, -1));
    // The top three bits carry the interface, the low four the command: 0x24 is command 4 on
    // interface 1.
    const int phy = h[1] >> 5;
    if (phy > std::max(1, m_options.canPhys) || (phy == 0 && m_options.usbToCan))
        return Reply(Header(request, kUnknownPhy, -1));
    // Opening, closing, resetting and the version query work alike on every interface and are
    // handled below; the rest belongs to the CAN side.
    if (phy >= 1 && command != 0 && command != 1 && command != 2 && command != 15)
        return HandleCan(request);
    switch (command) {
    case 0:
        return Open(request);
    case 1:
        // Closing a handle that is not open also succeeds.
        m_handles.erase(std::remove(m_handles.begin(), m_handles.end(), h[2]), m_handles.end());
        return Reply(Header(request, kOk, -1));
    case 2:
        if (!HandleOpen(h[2]))
            return Reply(Header(request, kBadHandle, -1));
        // Replies still held back are dropped: the PC is starting afresh.
        m_output.erase(std::remove_if(m_output.begin(), m_output.end(),
                                      [this](const Pending& p) { return p.release > m_now; }),
                       m_output.end());
        m_haveReordered = false;
        return Reply(Header(request, kOk, -1));
    case 3:
    case 4:
        return Memory(request, m_areas, true);
    case 5:
        return Erase(request, m_areas);
    case 15: {
        if (!HandleOpen(h[2]))
            return Reply(Header(request, kBadHandle, -1));
        Bytes header = Header(request, kOk, -1);
        // Two more bytes follow the status here in place of a length, so the header's own length
        // has to be raised to 7.
        header[0] = 7;
        header.push_back(static_cast<std::uint8_t>(m_options.gatewayVersion));
        header.push_back(3);
        return Reply(header);
    }
    default:
        return Reply(Header(request, kUnknownCommand, -1));
    }
}

// Gives out a handle. The reply's handle stays 0 when none is left, and a CAN handle also gets a
// session that remembers its bus and interface.
void SimLogger::Open(const Request& request)
{
    const Bytes& h = request.header;
    if (h.size() < 5)
        return Reply(Header(request, kBadLength, -1));
    const bool can = (h[1] >> 5) >= 1;
    // On CAN the byte picks a bus below canBuses; on interface 0 it must be 0.
    if (can ? h[4] >= m_options.canBuses : h[4] != 0)
        return Reply(Header(request, kBadInterface, -1));
    // Handle 0xFF asks to take over the connection. With takeOverPerBus only the handles opened on
    // the same CAN interface go, otherwise all of them.
    if (h[2] == 0xFF && m_options.takeOverPerBus) {
        m_handles.erase(std::remove_if(m_handles.begin(), m_handles.end(),
                                       [&](std::uint8_t handle) {
                                           const auto session = m_canSessions.find(handle);
                                           return session != m_canSessions.end()
                                                  && session->second.phy == (h[1] >> 5);
                                       }),
                        m_handles.end());
    } else if (h[2] == 0xFF) {
        m_handles.clear();
    }
    Bytes header = Header(request, kOk, -1);
    header[2] = 0;
    if (static_cast<int>(m_handles.size()) >= std::max(1, m_options.handleCount)) {
        header[4] = kNoHandles;
        return Reply(header);
    }
    // Numbers first to last, not reused while in use, so that a dropped
    // session finds its handle gone.
    const int first = m_options.firstHandle;
    // The range must have at least handleCount numbers, or the loop below could find none free.
    // With first 1 and last 3, handle 3 is followed by 1.
    const int span = m_options.lastHandle - first + 1;
    do {
        const int next = m_nextHandle < first || m_nextHandle >= m_options.lastHandle ? first : m_nextHandle + 1;
        m_nextHandle = static_cast<std::uint8_t>(span > 0 ? next : first);
    } while (HandleOpen(m_nextHandle));
    m_handles.push_back(m_nextHandle);
    // A number used before may still have a session; its mode and identifiers must not pass to the
    // new owner.
    m_canSessions.erase(m_nextHandle);
    if (can) {
        m_canSessions[m_nextHandle].bus = h[4];
        m_canSessions[m_nextHandle].phy = h[1] >> 5;
    }
    header[2] = m_nextHandle;
    Reply(header);
}

// Serves reads and writes for the logger itself and for CAN devices, which bring their own areas.
// Side effects belong to the logger alone and happen only with self set.
void SimLogger::Memory(const Request& request, std::map<int, Bytes>& areas, bool self)
{
    const Bytes& h = request.header;
    // Counted before any check, so refused and unanswered requests use up an index too, and
    // requests to CAN devices share the count. Erase does not take part.
    const int index = m_memoryRequests++;
    const auto scheduled = m_faults.find(index);
    const FaultSpec* fault = scheduled == m_faults.end() ? nullptr : &scheduled->second;
    if (m_dropMemoryReplies)
        return;
    if (h.size() < 12)
        return Reply(Header(request, kBadLength, 0), {}, true, fault);
    // Answered ahead of the other checks and without touching memory, so the planned status wins
    // over a bad handle or checksum.
    if (fault && fault->fault == Fault::Status)
        return Reply(Header(request, static_cast<std::uint8_t>(fault->value), 0), {}, true, fault);
    const bool write = (h[1] & 0x0F) == 3;
    if (!HandleOpen(h[2]))
        return Reply(Header(request, kBadHandle, 0), {}, true, fault);
    if (write && !request.dataCrcOk)
        return Reply(Header(request, kBadCrc, 0), {}, true, fault);
    const std::uint32_t offset = Long(h, 4);
    const std::uint32_t length = static_cast<std::uint32_t>((h[8] << 8) | h[9]);
    const int area = h[10];
    const auto found = areas.find(area);
    if (found == areas.end())
        return Reply(Header(request, kBadBase, 0), {}, true, fault);
    Bytes& bytes = found->second;
    const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
    const int delay = area == MemoryArea::Slow ? m_options.slowAreaDelayMs : 0;
    if (write) {
        // Compared by subtraction because offset + length could wrap round: an offset near
        // 0xFFFFFFFF would then seem to lie inside the area.
        if (offset > size || length > size - offset)
            return Reply(Header(request, kPastEnd, 0), {}, true, fault);
        std::copy(request.data.begin(), request.data.end(), bytes.begin() + offset);
        if (self) {
            // These cells take their fixed value again after any write over them, while the reply
            // still reports success.
            for (const auto& [cell, value] : m_stuckBytes) {
                if (cell.first == area && cell.second >= offset && cell.second - offset < request.data.size())
                    bytes[cell.second] = value;
            }
        }
        // Queued before the effects below: if the write restarts the logger, its answer is already
        // in the output and still goes out.
        Reply(Header(request, kOk, static_cast<int>(length)), {}, true, fault, delay);
        if (self && area == TestControl::Area)
            m_testBlockWrites.push_back({offset, request.data});
        if (self)
            AfterWrite(area, offset, length);
        if (self)
            AfterLiveWrite(area, offset, length);
        return;
    }
    // At and past the end of the area the reply is short, or empty.
    std::uint32_t given = offset < size ? std::min(length, size - offset) : 0;
    if (fault && fault->fault == Fault::ShortData)
        given = std::min(given, static_cast<std::uint32_t>(fault->value));
    // Must run before the data is copied, so that the read that completes a clear already shows
    // the request word as 0.
    if (self && area == MemoryArea::Control)
        BeforeControlRead(offset, given);
    // The live values are brought up to the present time, so the copy below shows the moment of
    // the read.
    if (self && (area == MemoryArea::LiveValues16 || area == MemoryArea::LiveValues32))
        BeforeLiveRead(area);
    const Bytes data(bytes.begin() + offset, bytes.begin() + offset + given);
    // A nonzero byte 11 in the request asks for data without a checksum.
    Reply(Header(request, kOk, static_cast<int>(given)), data, h[11] == 0, fault, delay);
}

// Fills with 0xFF. No fault applies here and AfterWrite is not called, so an erase has no side
// effects on the logger's state.
void SimLogger::Erase(const Request& request, std::map<int, Bytes>& areas)
{
    const Bytes& h = request.header;
    if (h.size() < 13)
        return Reply(Header(request, kBadLength, -1));
    if (!HandleOpen(h[2]))
        return Reply(Header(request, kBadHandle, -1));
    const auto found = areas.find(h[12]);
    if (found == areas.end())
        return Reply(Header(request, kBadBase, -1));
    Bytes& bytes = found->second;
    // Kept in 64 bits so that neither the sum nor the rounding up to a block can wrap.
    const std::uint64_t size = bytes.size();
    std::uint64_t from = Long(h, 4);
    std::uint64_t length = Long(h, 8);
    // A length of 0 means up to the end of the area. A start past the end keeps 0 and is refused
    // below.
    if (length == 0)
        length = from <= size ? size - from : 0;
    if (from > size || length > size - from)
        return Reply(Header(request, kPastEnd, -1));
    std::uint64_t to = from + length;
    // Flash is erased in whole blocks.
    if (h[12] == MemoryArea::Configuration) {
        // A short range that crosses a block boundary thus empties both blocks, including bytes
        // outside the range; the end is limited to the area.
        from -= from % kEraseBlock;
        to = std::min<std::uint64_t>(size, (to + kEraseBlock - 1) / kEraseBlock * kEraseBlock);
    }
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to),
              0xFF);
    Reply(Header(request, kOk, -1));
}

// Carries out what a write to a sector select or control word asks for, reading the words back
// from the area, so the data must be stored first.
void SimLogger::AfterWrite(int area, std::uint32_t offset, std::uint32_t length)
{
    // A word counts only when the write reached both of its bytes.
    const auto covers = [offset, length](std::uint32_t at) { return offset <= at && at + 2 <= offset + length; };
    // Copies the chosen sector into the area the PC reads it from. An unknown number leaves the
    // sector copied before in place.
    if (area == LoggingArea::SectorSelect && covers(0) && covers(2)) {
        const std::uint32_t sector = (std::uint32_t(GetWord(area, 0)) << 16) | GetWord(area, 2);
        const auto found = m_logSectors.find(sector);
        if (found != m_logSectors.end())
            m_areas[LoggingArea::LoggingMemory] = found->second;
        return;
    }
    if (area != MemoryArea::Control)
        return;
    // Any other value leaves the pause state as it is.
    if (covers(LoggingControl::RequestOffset)) {
        const std::uint16_t request = GetWord(area, LoggingControl::RequestOffset);
        if (request == LoggingControl::PauseRequest && !m_options.neverPauses)
            SetWord(MemoryArea::LogStatus, kLoggingPausedOffset, 1);
        else if (request == LoggingControl::NoRequest)
            SetWord(MemoryArea::LogStatus, kLoggingPausedOffset, 0);
    }
    for (const std::uint32_t word : kClearWordOffsets) {
        if (!covers(word))
            continue;
        // Writing something else over a request withdraws it while it is still pending.
        if (GetWord(area, word) != ClearRequestAt(word)) {
            m_pendingClears.erase(word);
        } else if (m_options.clearPolls) {
            // clearPolls takes precedence over clearMs: 0 clears at once, a positive number after
            // that many reads of the word, a negative one never. The due time of -1 marks a clear
            // that waits for reads and not for the clock.
            if (*m_options.clearPolls == 0)
                DoClear(word);
            else if (*m_options.clearPolls > 0)
                m_pendingClears[word] = {-1, *m_options.clearPolls};
        } else if (m_options.clearMs == 0) {
            // The timed kind works alike: 0 at once, positive after that many milliseconds,
            // negative never.
            DoClear(word);
        } else if (m_options.clearMs > 0) {
            // A request asked again while under way is done no later.
            m_pendingClears.try_emplace(word, PendingClear{m_now + m_options.clearMs, 0});
        }
    }
    AfterTotalsWrite(offset, length);
    if (covers(ControlWord::Command)) {
        const std::uint16_t command = GetWord(area, ControlWord::Command);
        // Set back before the restart, so the command acts once and reads as 0 afterwards.
        SetWord(area, ControlWord::Command, 0);
        if (command == ControlCommand::Reset)
            Restart(true);
        else if (command == ControlCommand::Restart)
            Restart(false);
    }
    // A nonzero request halts a running logger with reason 1 and keeps the reason of one already
    // halted; 0 lets a halted logger restart. If the same write has just restarted it above,
    // request and reason are both 0 and nothing more happens.
    if (covers(ControlWord::HaltRequest)) {
        if (GetWord(area, ControlWord::HaltRequest) != 0) {
            if (HaltReason() == 0)
                SetWord(area, ControlWord::HaltReason, 1);
        } else if (HaltReason() != 0) {
            Restart(false);
        }
    }
}

void SimLogger::BeforeControlRead(std::uint32_t offset, std::uint32_t length)
{
    BeforeTotalsRead(offset, length);
    for (auto it = m_pendingClears.begin(); it != m_pendingClears.end();) {
        const std::uint32_t word = it->first;
        if (it->second.due >= 0 || word < offset || word + 2 > offset + length) {
            ++it;
        } else if (it->second.readsLeft-- > 0) {
            ++it;
        } else {
            // Erased here, with the word copied beforehand, because DoClear erases the same entry
            // and would leave the iterator invalid.
            it = m_pendingClears.erase(it);
            DoClear(word);
        }
    }
}

void SimLogger::DoClearsDue()
{
    for (auto it = m_pendingClears.begin(); it != m_pendingClears.end();) {
        const std::uint32_t word = it->first;
        if (it->second.due < 0 || it->second.due > m_now) {
            ++it;
        } else {
            // Removed before DoClear for the same reason as in BeforeControlRead.
            it = m_pendingClears.erase(it);
            DoClear(word);
        }
    }
}

void SimLogger::SetLogStatus(std::uint32_t sectors, std::uint32_t full, std::uint32_t newest)
{
    // 16-bit words high byte first, the five 32-bit fields high half first.
    Bytes& status = m_areas[MemoryArea::LogStatus];
    status.resize(kLogStatusSize);
    // Sector count, full sectors and newest sector lie at bytes 0, 4 and 12; the two other fields
    // are 0.
    const std::uint32_t fields[5] = {sectors, full, 0, newest, 0};
    for (std::uint32_t i = 0; i < 5; ++i) {
        SetWord(MemoryArea::LogStatus, 4 * i, static_cast<std::uint16_t>(fields[i] >> 16));
        SetWord(MemoryArea::LogStatus, 4 * i + 2, static_cast<std::uint16_t>(fields[i]));
    }
    // The pause word survives, so new log figures do not end a pause the PC has asked for.
    for (std::uint32_t at = 20; at < kLogStatusSize; ++at)
        if (at != kLoggingPausedOffset && at != kLoggingPausedOffset + 1)
            status[at] = 0;
}

// The sector starts with its own number, high byte first, then zeros up to byte 255. From byte 256
// on a pattern follows that begins with the seed itself, as 256 * 7 is a multiple of 256. A sector
// of the same number is replaced.
void SimLogger::GiveLogSector(std::uint32_t sector, std::uint8_t seed)
{
    Bytes bytes(kLogSectorSize, 0);
    bytes[0] = static_cast<std::uint8_t>(sector >> 24);
    bytes[1] = static_cast<std::uint8_t>(sector >> 16);
    bytes[2] = static_cast<std::uint8_t>(sector >> 8);
    bytes[3] = static_cast<std::uint8_t>(sector);
    for (std::uint32_t i = 256; i < kLogSectorSize; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
    m_logSectors[sector] = std::move(bytes);
}

// Adds sectors numbered on from those held, which must themselves run from 0 without gaps. Three
// sectors on an empty logger get numbers 0 to 2 and seeds 1 to 3, and the status reports 5
// sectors, 3 full and newest 3; the total is at least 4.
void SimLogger::GiveLoggedSectors(std::uint32_t count)
{
    const auto held = static_cast<std::uint32_t>(m_logSectors.size());
    for (std::uint32_t i = 0; i < count; ++i)
        GiveLogSector(held + i, static_cast<std::uint8_t>(held + i + 1));
    const std::uint32_t full = held + count;
    SetLogStatus(std::max<std::uint32_t>(full + 2, 4), full, full);
}

// What the logger does for a clear request: the memory is emptied and the
// request word goes back to 0.
void SimLogger::DoClear(std::uint32_t word)
{
    // For a clear done at once while an earlier request for the same word is still pending.
    m_pendingClears.erase(word);
    if (word == LoggingControl::ClearLoggedDataOffset) {
        // The status keeps its sector count; nothing is full or in use.
        Bytes& status = m_areas[MemoryArea::LogStatus];
        for (std::size_t i = 4; i < 20 && i < status.size(); ++i)
            status[i] = 0;
        m_logSectors.clear();
    } else if (word == LoggingControl::ClearTellTalesOffset) {
        std::fill(m_areas[LoggingArea::TellTales].begin(), m_areas[LoggingArea::TellTales].end(), 0);
        std::fill(m_areas[LoggingArea::TellTalesMore].begin(), m_areas[LoggingArea::TellTalesMore].end(), 0);
    } else if (word == RunningTotalsControl::ClearDiagnosticLogOffset) {
        Bytes& records = m_areas[MemoryArea::Records];
        // Only the diagnostic table is emptied; the other records in the area stay.
        std::fill(records.begin() + kDiagTableOffset, records.begin() + kDiagTableOffset + kDiagTableBytes, 0);
    } else {
        Bytes& logs = m_areas[LoggingArea::EngineLogs];
        // The log's number follows from its request word: 4 bytes past the first gives log 2,
        // bytes 1632 to 2447.
        const std::size_t n = (word - LoggingControl::ClearEngineLogsOffset) / 2;
        std::fill(logs.begin() + static_cast<std::ptrdiff_t>(n * kEngineLogBytes),
                  logs.begin() + static_cast<std::ptrdiff_t>((n + 1) * kEngineLogBytes), 0);
    }
    // The word going back to 0 is how the PC can tell that the clear is done.
    SetWord(MemoryArea::Control, word, 0);
    ++m_clearsDone[word];
}

// Returns the logger to its state after power-up as far as halt, identity and constants go; the
// memory areas otherwise keep their contents. Only a reset, not a plain restart, leaves the
// loader.
void SimLogger::Restart(bool reset)
{
    ++m_restarts;
    // Keeps what this word held at the moment of the restart, before the PC can write it again.
    m_displayModeAtRestart = GetWord(MemoryArea::Records, 2);
    if (reset && !m_options.loaderSurvivesReset)
        m_inLoader = false;
    ScriptHalt(0, 0);
    SetWord(MemoryArea::Control, ControlWord::HaltRequest, 0);
    // Follows the change of m_inLoader, since the text it writes depends on it.
    WriteIdentity();
    // The configuration is taken afresh: constants start at their initial values.
    m_constantSlots.clear();
    // Behind a USB-to-CAN interface or a network gateway the gateway keeps
    // its handles and goes on answering while the logger restarts.
    if (m_options.usbToCan || m_options.gatewayKeepsHandles)
        return;
    // The PC must open a new handle, and Receive discards what it sends until the silence is over.
    // Replies already queued are still given out.
    m_handles.clear();
    m_silentUntil = m_now + m_options.restartSilenceMs;
}

} // namespace simlogger
