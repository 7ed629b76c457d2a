// Frames from outside, both ways: as replies to the program's gateway
// protocol (raw, or cut into frames whose CRCs are valid) and as requests
// to the simulated logger, whose answers then go back to the program; and
// whole conversations between the two with faults the input chooses.
// Nothing may overflow, hang or hand back more than was asked for.
#include "comms/commsexception.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "fuzz/fuzz_support.h"
#include "tests/simlogger/sim_frame_codec.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace {

using simlogger::Bytes;

// Hands out the given bytes as the device's stream; writes go nowhere.
class StreamDriver : public CGatewayDriverBase {
public:
    explicit StreamDriver(Bytes bytes) : m_incoming(bytes.begin(), bytes.end()) {}
    bool Open() override { return m_open = true; }
    void Close() override { m_open = false; }
    void CloseNoShutDown() override { m_open = false; }
    void Flush() override {}
    bool IsOpen() override { return m_open; }
    std::string GetDescription() override { return "fuzz"; }
    int GetCapabilities() override { return 2; }
    void Read(int count, std::uint8_t* buffer, int& received) override
    {
        received = 0;
        while (received < count && !m_incoming.empty()) {
            buffer[received++] = m_incoming.front();
            m_incoming.pop_front();
        }
    }
    void Write(int, const std::uint8_t*) override {}
    void PushTimeout(int milliseconds) override { PushTimeoutEntry(milliseconds); }
    int PopTimeout() override { return PopTimeoutEntry(); }

private:
    std::deque<std::uint8_t> m_incoming;
    bool m_open = false;
};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int Word() { return (Byte() << 8) | Byte(); }
    Bytes Rest() { return Bytes(m_data + std::min(m_at, m_size), m_data + m_size); }
    bool Empty() const { return m_at >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Cuts bytes into frames with valid CRCs: a length byte, then header bytes.
Bytes ValidFrames(const Bytes& bytes)
{
    Bytes out;
    Bytes header;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t length = std::min<std::size_t>(bytes[at] % 24 + 4, bytes.size() - at - 1);
        ++at;
        if (length == 0)
            break;
        header.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        header[0] = static_cast<std::uint8_t>(length);
        const Bytes frame = simlogger::EncodeFrame(header);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// One operation of the program on a stream of replies.
void RunProgram(std::uint8_t choice, std::uint8_t traits, const Bytes& stream)
{
    auto* driver = new StreamDriver(stream);
    CGatewayToLocalCommsProtocol protocol(driver, 3);
    protocol.SetPause([](int) {});
    protocol.SetFlags((traits & 1 ? GW_TRAIT_TRUST_READ_RESPONSE_LEN : 0)
                      | (traits & 2 ? GW_TRAIT_TRUST_SEND_RESPONSE_LEN : 0)
                      | (traits & 4 ? GW_TRAIT_RETRY_READ | GW_TRAIT_RETRY_SEND : 0));
    protocol.SetMaxOutstanding(traits >> 4);
    protocol.SetDataCrcRequired(!(traits & 8));
    protocol.SetMaxReadBlockSize(64 + (choice & 0xF0) * 4);
    std::vector<std::uint8_t> buffer(3000, 0);
    try {
        int result = 0;
        switch (choice % 6) {
        case 0: result = protocol.Read(buffer.data(), 3000, 8, 0); break;
        case 1: result = protocol.ReadSwapped(buffer.data(), 2999, 8, 0); break;
        case 2: result = protocol.Write(buffer.data(), 3000, 8, 0); break;
        case 3: result = protocol.Verify(buffer.data(), 3000, 8, 0); break;
        case 4: result = protocol.EraseFlash(16, 0, 100); break;
        default: {
            std::uint8_t version[3];
            protocol.Connect(false);
            protocol.QueryVersion(version);
            break;
        }
        }
        KVR_FUZZ_REQUIRE(result >= -1 && result <= 3000);
    } catch (const CCommsException&) {
    } catch (const CCommsAbortException&) {
    }
}

// A logger as it starts: its memory is megabytes, so each input takes a copy
// of one made once instead of a new one.
simlogger::SimLogger& FreshLogger(int which)
{
    static const simlogger::SimLogger& pristine = *new simlogger::SimLogger();
    static simlogger::SimLogger* loggers[2] = {new simlogger::SimLogger(), new simlogger::SimLogger()};
    *loggers[which] = pristine;
    return *loggers[which];
}

// Requests to the logger; its answers go back to the program.
Bytes RunLogger(const Bytes& requests)
{
    simlogger::SimLogger& logger = FreshLogger(0);
    logger.Receive(requests.data(), requests.size());
    logger.AdvanceTime(100000);
    Bytes out(logger.Available());
    KVR_FUZZ_REQUIRE(logger.Transmit(out.data(), out.size()) == out.size());
    return out;
}

// The program and the logger over the pipe, with faults the input picks.
void RunConversation(Input& in)
{
    simlogger::SimLogger& logger = FreshLogger(1);
    auto* driver = new simlogger::SimPipeDriver(logger);
    CGatewayToLocalCommsProtocol protocol(driver, 3);
    protocol.SetPause([&logger](int ms) { logger.AdvanceTime(ms); });
    protocol.SetMaxOutstanding(in.Byte() % 5 + 1);
    static const int areas[] = {0, 2, 3, 4, 5, 6, 8, 11, 13, 16, 17, 23, 26, 31, 42, 47, 99};
    std::vector<std::uint8_t> buffer(5000);
    for (int step = 0; step < 8 && !in.Empty(); ++step) {
        const std::uint8_t op = in.Byte();
        const int area = areas[in.Byte() % (sizeof areas / sizeof areas[0])];
        const std::uint32_t offset = static_cast<std::uint32_t>(in.Word());
        const int length = in.Word() % 5001;
        const std::uint8_t fault = in.Byte();
        if (fault < 11 * 16)
            logger.ScheduleFault(fault % 4, {static_cast<simlogger::Fault>(fault / 16), in.Byte() * 20});
        try {
            int result = 0;
            switch (op % 5) {
            case 0: result = protocol.Read(buffer.data(), length, area, offset); break;
            case 1: result = protocol.WriteSwapped(buffer.data(), length, area, offset); break;
            case 2: result = protocol.Verify(buffer.data(), length, area, offset); break;
            case 3: result = protocol.EraseFlash(area, offset, length); break;
            default: result = protocol.Write(buffer.data(), length, area, offset); break;
            }
            KVR_FUZZ_REQUIRE(result >= -1 && result <= length);
        } catch (const CCommsException&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const std::uint8_t mode = in.Byte();
    switch (mode % 5) {
    case 0: {
        const std::uint8_t choice = in.Byte();
        const std::uint8_t traits = in.Byte();
        RunProgram(choice, traits, in.Rest());
        break;
    }
    case 1: {
        const std::uint8_t choice = in.Byte();
        const std::uint8_t traits = in.Byte();
        RunProgram(choice, traits, ValidFrames(in.Rest()));
        break;
    }
    case 2:
        RunLogger(in.Rest());
        break;
    case 3: {
        const std::uint8_t choice = in.Byte();
        const std::uint8_t traits = in.Byte();
        RunProgram(choice, traits, RunLogger(ValidFrames(in.Rest())));
        break;
    }
    default:
        RunConversation(in);
        break;
    }
    return 0;
}
