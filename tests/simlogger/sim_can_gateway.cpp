// The CAN side of the simulated gateway (PHY 1): devices addressed by their
// identifier pair, rebase, remote requests and message mode.

#include "comms/memory_areas.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_peripherals.h"

#include <algorithm>

namespace simlogger {

namespace {

constexpr std::uint8_t kOk = 0;
constexpr std::uint8_t kBadHandle = 4;
constexpr std::uint8_t kUnknownCommand = 34;
constexpr std::uint8_t kBadLength = 35;
constexpr std::uint8_t kBadCanMode = 69;
constexpr std::uint8_t kBadMessageCount = 70;
// The remote device's "No length specified".
constexpr std::uint8_t kNoLength = 0x87;
// One message in a CanMessages reply: identifier word 4 bytes, data count 1, data padded to 8,
// time stamp 4.
constexpr int kMessageBytes = 17;

// The 11-bit identifier sits in bits 18 to 28 of an identifier word. The mask drops the bits above
// it, so 0x4D000000 gives 0x340 just as 0x0D000000 does.
std::uint16_t IdOf(std::uint32_t word)
{
    return static_cast<std::uint16_t>((word >> 18) & 0x7FF);
}

// High byte first. The caller must have checked that four bytes are there from this position on.
std::uint32_t Long(const Bytes& bytes, std::size_t at)
{
    return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16)
           | (std::uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
}

} // namespace

// Returns the device's index. The identifiers it comes with are kept as its home, so that a reset
// can undo a rebase. A device that brings no areas gets a small default set, except a self device,
// whose requests CanMemory sends to the logger's own areas.
int SimLogger::AddCanDevice(SimCanDevice device)
{
    device.homeRequestId = device.requestId;
    device.homeResponseId = device.responseId;
    if (!device.self && device.areas.empty()) {
        device.areas[MemoryArea::Presence] = {0x00, 0x01};
        device.areas[MemoryArea::Control] = Bytes(64, 0);
        device.areas[MemoryArea::Configuration] = Bytes(4 * kEraseBlock, 0xFF);
        device.areas[kAreaLogging] = Bytes(8192);
        // The pattern depends on the serial number: serial 10 has 25 at offset 3, from 3 * 5 + 10.
        for (std::size_t i = 0; i < device.areas[kAreaLogging].size(); ++i)
            device.areas[kAreaLogging][i] = static_cast<std::uint8_t>(i * 5 + device.serial);
    }
    m_canDevices.push_back(std::move(device));
    return static_cast<int>(m_canDevices.size()) - 1;
}

// Data beyond eight bytes, the most a classic CAN frame holds, is cut off.
void SimLogger::QueueCanMessage(int bus, std::uint32_t idWord, const Bytes& data)
{
    m_canMessages.push_back({bus, idWord, Bytes(data.begin(), data.begin() + std::min<std::size_t>(data.size(), 8))});
}

// Needs a session in mode 1 and a device on its bus whose present identifiers both match, so after
// a rebase the old pair no longer finds the device. Returns null when no device fits.
SimCanDevice* SimLogger::AddressedDevice(std::uint8_t handle)
{
    const auto session = m_canSessions.find(handle);
    if (session == m_canSessions.end() || session->second.mode != 1)
        return nullptr;
    for (SimCanDevice& device : m_canDevices) {
        if (device.bus == session->second.bus && device.requestId == IdOf(session->second.requestWord)
            && device.responseId == IdOf(session->second.responseWord))
            return &device;
    }
    return nullptr;
}

void SimLogger::HandleCan(const Request& request)
{
    const Bytes& h = request.header;
    const std::uint8_t command = h[1] & 0x0F;
    // Closing a handle leaves its entry in m_canSessions, so both tables are asked. Commands 3, 4
    // and 9 answer with a length field even on failure, hence 0 for them and -1 for the others.
    if (!HandleOpen(h[2]) || !m_canSessions.count(h[2]))
        return Reply(Header(request, kBadHandle, command == 3 || command == 4 || command == 9 ? 0 : -1));
    const auto status = m_canStatuses.find(command);
    if (status != m_canStatuses.end()) {
        const std::uint8_t value = status->second;
        // A status set for a command is used up by one request. The value is copied first because
        // erasing ends the iterator.
        m_canStatuses.erase(status);
        return Reply(Header(request, value, command == 3 || command == 4 || command == 9 ? 0 : -1));
    }
    switch (command) {
    case 3:
    case 4:
    case 5:
        return CanMemory(request);
    case 6:
        return CanMode(request);
    case 9:
        return CanMessages(request);
    case 10:
        // Identifier word in bytes 4 to 7, count in byte 8, eight data bytes from byte 9: 17 in
        // all. A larger count is cut to 8 so that the copy stays inside the header.
        if (h.size() < 17)
            return Reply(Header(request, kBadLength, -1));
        m_canRemoteRequest.assign(h.begin() + 9, h.begin() + 9 + std::min<int>(h[8], 8));
        // An identifier word of 0 ends the remote request.
        if (Long(h, 4) == 0)
            m_canRemoteRequest.clear();
        return Reply(Header(request, kOk, -1));
    case 11:
        return CanRebase(request);
    default:
        return Reply(Header(request, kUnknownCommand, -1));
    }
}

// The mode decides what the two words mean: in mode 1 they hold the device's request and response
// identifiers, in mode 2 CanMessages takes them as identifier and mask.
void SimLogger::CanMode(const Request& request)
{
    const Bytes& h = request.header;
    if (h.size() < 16)
        return Reply(Header(request, kBadLength, -1));
    if (h[12] != 1 && h[12] != 2)
        return Reply(Header(request, kBadCanMode, -1));
    CanSession& session = m_canSessions[h[2]];
    session.mode = h[12];
    session.requestWord = Long(h, 4);
    session.responseWord = Long(h, 8);
    Reply(Header(request, kOk, -1));
}

void SimLogger::CanMemory(const Request& request)
{
    // Nobody at these identifiers: the gateway hears no answer and sends none.
    SimCanDevice* device = AddressedDevice(request.header[2]);
    if (!device)
        return;
    std::map<int, Bytes>& areas = device->self ? m_areas : device->areas;
    const Bytes& h = request.header;
    ++device->memoryRequests;
    // The loader step may settle the request: a status of 0 or more is the answer and Memory or
    // Erase is not reached, a negative one lets the request through.
    if (device->loader) {
        const int status = LoaderBeforeRequest(*device, h, !m_canRemoteRequest.empty());
        if (status >= 0)
            return Reply(Header(request, static_cast<std::uint8_t>(status), (h[1] & 0x0F) == 5 ? -1 : 0));
    }
    if ((h[1] & 0x0F) == 5) {
        // Erase would take a length of 0 as up to the end of the area.
        if (!device->eraseWithLength && h.size() >= 13 && Long(h, 8) == 0)
            return Reply(Header(request, kNoLength, -1));
        return Erase(request, areas);
    }
    Memory(request, areas, device->self);
    // A reset puts the device back at its own identifiers.
    const bool write = (h[1] & 0x0F) == 3;
    // Judged by the request's data and not by the area, since Memory has by now set the command
    // word of a self device back to 0.
    if (write && h.size() >= 12 && h[10] == MemoryArea::Control && Long(h, 4) == ControlWord::Command
        && request.data.size() >= 2 && ((request.data[0] << 8) | request.data[1]) == ControlCommand::Reset) {
        device->requestId = device->homeRequestId;
        device->responseId = device->homeResponseId;
    }
    if (device->loader)
        LoaderAfterRequest(*device, h, request.data, !m_canRemoteRequest.empty());
}

void SimLogger::CanRebase(const Request& request)
{
    const Bytes& h = request.header;
    if (h.size() < 10)
        return Reply(Header(request, kBadLength, -1));
    const auto session = m_canSessions.find(h[2]);
    const std::uint16_t serial = static_cast<std::uint16_t>((h[6] << 8) | h[7]);
    for (SimCanDevice& device : m_canDevices) {
        if (device.bus == session->second.bus && device.serial == serial && device.deviceType == h[5]
            && device.requestId == IdOf(session->second.requestWord)) {
            // The request carries the new identifiers divided by 16: 0x34 in byte 8 gives 0x340.
            device.requestId = static_cast<std::uint16_t>(h[8] * 16);
            device.responseId = static_cast<std::uint16_t>(h[9] * 16);
            // The gateway goes on talking to the device where it now is.
            session->second.requestWord = 0x40000000u | (std::uint32_t(device.requestId) << 18);
            session->second.responseWord = 0x40000000u | (std::uint32_t(device.responseId) << 18);
            return Reply(Header(request, kOk, -1));
        }
    }
    // No device of that serial number: nothing answers.
}

// Hands out the queued messages that pass the session's filter, oldest first, and removes them
// from the queue. When none match the reply is kOk with length 0.
void SimLogger::CanMessages(const Request& request)
{
    const Bytes& h = request.header;
    const auto session = m_canSessions.find(h[2]);
    if (h.size() < 6)
        return Reply(Header(request, kBadLength, 0));
    if (session->second.mode != 2)
        return Reply(Header(request, kBadCanMode, 0));
    const int wanted = (h[4] << 8) | h[5];
    if (wanted == 0)
        return Reply(Header(request, kBadMessageCount, 0));
    // An announcing device on the bus adds a fresh announcement at every such request; it then
    // goes through the same filter as the other messages.
    for (const SimCanDevice& device : m_canDevices) {
        if (device.announces && device.bus == session->second.bus) {
            const Bytes announcement = AnnouncementData(device);
            m_canMessages.push_back({device.bus, AnnouncementIdWord(announcement), announcement});
        }
    }
    // With messageMaskFreesBits a set bit of the mask word marks a bit that may differ, so the
    // word is inverted within the 29 identifier bits; otherwise set bits must match. A resulting
    // mask of 0 lets every message on the bus through.
    const std::uint32_t mask = m_options.messageMaskFreesBits ? ~session->second.responseWord & 0x1FFFFFFFu
                                                              : session->second.responseWord;
    const std::uint32_t id = session->second.requestWord & mask;
    Bytes data;
    for (auto it = m_canMessages.begin(); it != m_canMessages.end();) {
        // Only whole messages are sent: 40 wanted bytes give at most two, 34 bytes, and the rest
        // stay queued.
        if (static_cast<int>(data.size()) + kMessageBytes > wanted)
            break;
        if (it->bus != session->second.bus || (it->idWord & mask) != id) {
            ++it;
            continue;
        }
        for (int b = 3; b >= 0; --b)
            data.push_back(static_cast<std::uint8_t>(it->idWord >> (8 * b)));
        // The true count goes in before the padding, so the reader can tell data from filling.
        data.push_back(static_cast<std::uint8_t>(it->data.size()));
        Bytes payload = it->data;
        payload.resize(8, 0);
        data.insert(data.end(), payload.begin(), payload.end());
        const auto stamp = static_cast<std::uint32_t>(m_now);
        for (int b = 3; b >= 0; --b)
            data.push_back(static_cast<std::uint8_t>(stamp >> (8 * b)));
        it = m_canMessages.erase(it);
    }
    Reply(Header(request, kOk, static_cast<int>(data.size())), data);
}

} // namespace simlogger
