// The receive paths of the transport drivers, each fed the input as what
// the logger's side sends: the USB gateway (through the D2XX stand-in), the
// network drivers (a loopback peer sending raw datagrams or stream bytes)
// and the CAN interface cable (replies of the interface's driver calls).
// The first byte picks the driver; the rest is pieces, each a length byte
// and that many bytes, and read sizes. The stream drivers hand on exactly
// the bytes sent, in order and never more than asked for; the cable's reads
// stay within what they were asked and fail only with a comms error.
#include "comms/can_comms.h"
#include "comms/commsexception.h"
#include "comms/tcp_ipv4_driver.h"
#include "comms/udp_ipv6_driver.h"
#include "comms/usb_gateway_driver.h"
#include "fuzz/fuzz_support.h"
#include "platform/can_interface.h"
#include "tests/comms/fake_discovery.h"
#include "tests/simlogger/fake_d2xx.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_net_server.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using simlogger::Bytes;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    Bytes Take(std::size_t count)
    {
        const std::size_t n = std::min(count, m_size - std::min(m_at, m_size));
        Bytes out(m_data + m_at, m_data + m_at + n);
        m_at += n;
        return out;
    }
    bool Empty() const { return m_at >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Up to 12 pieces of the input.
std::vector<Bytes> Pieces(Input& in)
{
    std::vector<Bytes> pieces;
    const int count = in.Byte() % 12 + 1;
    for (int i = 0; i < count && !in.Empty(); ++i) {
        Bytes piece = in.Take(in.Byte());
        if (!piece.empty())
            pieces.push_back(std::move(piece));
    }
    return pieces;
}

Bytes Joined(const std::vector<Bytes>& pieces)
{
    Bytes all;
    for (const Bytes& piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

// Reads in sizes the input picks until the bytes expected came or a read
// brought nothing; what came must be what was sent.
template <class Driver>
std::size_t ReadBack(Driver& driver, Input& in, const Bytes& sent)
{
    Bytes got;
    int idle = 0;
    while (got.size() < sent.size() && idle < 3) {
        const int ask = in.Byte() % 200 + 1;
        Bytes buffer(static_cast<std::size_t>(ask) + 8, 0xEE);
        int received = 0;
        try {
            driver.Read(ask, buffer.data(), received);
        } catch (const CCommsException&) {
            return got.size();
        }
        KVR_FUZZ_REQUIRE(received >= 0 && received <= ask);
        KVR_FUZZ_REQUIRE(buffer[static_cast<std::size_t>(ask)] == 0xEE);
        got.insert(got.end(), buffer.begin(), buffer.begin() + received);
        idle = received == 0 ? idle + 1 : 0;
    }
    KVR_FUZZ_REQUIRE(got.size() <= sent.size());
    KVR_FUZZ_REQUIRE(std::equal(got.begin(), got.end(), sent.begin()));
    return got.size();
}

// The USB gateway with a silent logger behind it: only the input reaches
// the driver.
void Usb(Input& in)
{
    // Made once and kept to the end: the binding to the stand-in is the process's.
    static simlogger::SimLogger& logger = *new simlogger::SimLogger();
    static simlogger::FakeD2xx& fake = *new simlogger::FakeD2xx();
    static CGatewayDriver_FT_Win32_Persist& driver = *new CGatewayDriver_FT_Win32_Persist();
    static const bool opened = [] {
        logger.SetSilent(true);
        fake.Devices = {{"12", "KVR Gateway", &logger}};
        driver.SetAcceptedNumbers({12});
        driver.SetReadTimeout(1);
        return driver.Open();
    }();
    KVR_FUZZ_REQUIRE(opened);
    logger.DiscardOutput();
    const std::vector<Bytes> pieces = Pieces(in);
    for (const Bytes& piece : pieces)
        logger.InjectOutput(piece);
    ReadBack(driver, in, Joined(pieces));
    logger.DiscardOutput();
}

// A loopback peer: the logger there answers nothing, the test sends raw.
simlogger::SimNetServer& Peer()
{
    static simlogger::SimNetServer* server = [] {
        auto* made = new simlogger::SimNetServer();
        made->WithLogger([](simlogger::SimLogger& logger) {
            logger.SetSilent(true);
            return 0;
        });
        return made;
    }();
    return *server;
}

kvrtest::FakeDiscovery& Discovery()
{
    static kvrtest::FakeDiscovery* discovery = new kvrtest::FakeDiscovery();
    return *discovery;
}

template <class Predicate>
bool WaitFor(Predicate ready)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void Udp(Input& in)
{
    Discovery();
    simlogger::SimNetServer& server = Peer();
    static CUdpIpV6Driver& driver =
        *new CUdpIpV6Driver(kvrtest::Ipv6Device("::1", server.UdpPort(), server.LoopbackIndex()));
    static const bool introduced = [&server] {
        if (!driver.Open())
            return false;
        // Its receiver thread uses the socket calls, which go with the
        // process's statics: it ends first.
        std::atexit([] { driver.Close(); });
        // The peer sends to whoever sent last.
        const std::uint8_t hello = 0;
        driver.Write(1, &hello);
        return WaitFor([&server] { return server.UdpDatagramsReceived() >= 1; });
    }();
    KVR_FUZZ_REQUIRE(introduced);
    while (driver.PendingPackets() != 0) {
        std::uint8_t drain[512];
        int received = 0;
        driver.Read(sizeof drain, drain, received);
    }
    const std::vector<Bytes> pieces = Pieces(in);
    for (const Bytes& piece : pieces)
        server.SendRawUdp(piece);
    if (!WaitFor([&] { return driver.PendingPackets() >= pieces.size(); }))
        return; // loopback lost a datagram: nothing to compare
    ReadBack(driver, in, Joined(pieces));
}

void Tcp(Input& in)
{
    Discovery();
    simlogger::SimNetServer& server = Peer();
    static CTcpIpV4Driver& driver = *new CTcpIpV4Driver(kvrtest::Ipv4Device("127.0.0.1", server.TcpPort()));
    static const bool opened = [&server] {
        if (!driver.Open())
            return false;
        driver.PushTimeout(20);
        return WaitFor([&server] { return server.TcpAccepts() >= 1; });
    }();
    KVR_FUZZ_REQUIRE(opened);
    const std::vector<Bytes> pieces = Pieces(in);
    for (const Bytes& piece : pieces)
        server.SendRawTcp(piece);
    const Bytes sent = Joined(pieces);
    if (ReadBack(driver, in, sent) == sent.size())
        return;
    // What was left unread must not meet the next input.
    for (int received = 1; received != 0;) {
        std::uint8_t drain[512];
        driver.Read(sizeof drain, drain, received);
    }
}

// The CAN interface's driver calls answered from the input: a code, a
// count of output bytes and the bytes.
class CInputCan : public CanInterface {
public:
    explicit CInputCan(Input& in) : m_in(in) {}
    std::uint32_t Control(std::uint32_t, const std::uint8_t*, int, std::uint8_t* out, int outSize,
                          int& outCount) override
    {
        const std::uint8_t code = m_in.Byte();
        const int wanted = (m_in.Byte() << 8) | m_in.Byte();
        outCount = std::min(wanted, outSize);
        std::memset(out, 0, static_cast<std::size_t>(outSize));
        const Bytes bytes = m_in.Take(static_cast<std::size_t>(std::min(outCount, 64)));
        std::copy(bytes.begin(), bytes.end(), out);
        // The reply's status, count and data words, as the input says.
        if (outSize >= kCanRepData) {
            PutCanLong(out + kCanRepCount, (m_in.Byte() << 8) | m_in.Byte());
            PutCanLong(out + kCanRepStatus, m_in.Byte() < 0xF0 ? 0 : m_in.Byte());
        }
        switch (code % 8) {
        case 0: return kCanErrorTimeout;
        case 1: return kCanErrorNotOwner;
        default: return 0;
        }
    }

private:
    Input& m_in;
};

void Cable(Input& in)
{
    SetCanInterfaceOpener([&in](const std::string&, std::uint32_t&) { return std::make_unique<CInputCan>(in); });
    try {
        CCANComms cable(0x340, 0x210, (in.Byte() & 1) != 0, 1 + (in.Byte() & 1));
        std::vector<std::uint8_t> buffer(3000 + 16, 0xEE);
        for (int step = 0; step < 4 && !in.Empty(); ++step) {
            const int length = ((in.Byte() << 8) | in.Byte()) % 3001;
            int result = 0;
            try {
                if (in.Byte() & 1)
                    result = cable.Read(buffer.data(), length, 8, 0);
                else
                    result = cable.ReadSwapped(buffer.data(), length, 8, 0);
            } catch (const CCommsException&) {
                continue;
            }
            KVR_FUZZ_REQUIRE(result >= -1 && result <= length);
            KVR_FUZZ_REQUIRE(buffer[3000] == 0xEE);
        }
    } catch (const CCommsException&) {
    }
    SetCanInterfaceOpener(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    switch (in.Byte() % 4) {
    case 0: Usb(in); break;
    case 1: Udp(in); break;
    case 2: Tcp(in); break;
    default: Cable(in); break;
    }
    return 0;
}
