// Interface bytes as the QCB gateway's reader takes them, after a few
// requests that the input's first bytes choose: byte 0 is their count (up
// to 7), each next byte one request (kinds below); the rest arrive from the
// interface, and are read while an answer is awaited. What the connection
// hears is whole frames of at most 4096 bytes, each a response, and nothing
// is read past what arrived.
#include "fuzz/fuzz_require.h"
#include "service/gw/crc.h"
#include "service/qcb/gateway.h"
#include "tests/service/qcb/support/scripted_handle.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using fuzzing::Require;

class Peer : public QCB::GW::IConnection {
public:
    std::int32_t Send(const std::uint8_t* data, std::int32_t length) override
    {
        Require(length >= 9 && length <= 4096, "a frame of 9 to 4096 bytes");
        Require(std::memcmp(data, "\x80\x81\x86", 3) == 0, "the frame starts with the sync bytes");
        Require((data[4] & 0x10) != 0, "the frame is a response");
        const int header = data[3];
        Require(qrn::gw::Crc16(data + 3, std::size_t(header)) == ((data[3 + header] << 8) | data[4 + header]),
                "the header's CRC was checked");
        return length;
    }
    bool IsSameConnection(const std::shared_ptr<QCB::GW::IConnection>& other) override { return other.get() == this; }
};

std::vector<std::uint8_t> Frame(std::vector<std::uint8_t> header)
{
    const std::uint16_t crc = qrn::gw::Crc16(header.data(), header.size());
    // Sized at once: growing a three-byte vector trips a false bounds warning.
    std::vector<std::uint8_t> frame(3 + header.size() + 2);
    frame[0] = 0x80;
    frame[1] = 0x81;
    frame[2] = 0x86;
    std::copy(header.begin(), header.end(), frame.begin() + 3);
    frame[3 + header.size()] = std::uint8_t(crc >> 8);
    frame[4 + header.size()] = std::uint8_t(crc);
    return frame;
}

// Kind in bits 0 to 2, handle or bus in the rest: an open (plain or
// take-over), an examine with or without its payload CRC, a receive, a
// close, a flush or a version request.
std::vector<std::uint8_t> Request(std::uint8_t pick, std::uint8_t sequence)
{
    const std::uint8_t high = std::uint8_t(pick >> 3);
    const std::uint8_t bus = std::uint8_t((high & 1) + 1);
    const std::uint8_t handle = std::uint8_t(high & 0x0F);
    const std::uint8_t command = std::uint8_t(bus << 5);
    switch (pick & 7) {
    case 0:
        return Frame({5, command, 0, sequence, 0});
    case 1:
        return Frame({5, command, 0xFF, sequence, 0});
    case 2:
    case 3:
        return Frame({12, std::uint8_t(command | 4), handle, sequence, 0, 0, 0, 0, 0, 16, 8,
                      std::uint8_t(pick & 1)});
    case 4:
        return Frame({7, std::uint8_t(command | 9), handle, sequence, 0, 0, 0});
    case 5:
        return Frame({4, std::uint8_t(command | 1), handle, sequence});
    case 6:
        return Frame({4, std::uint8_t(command | 2), handle, sequence});
    default:
        return Frame({4, std::uint8_t(command | 15), handle, sequence});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t count = std::min<std::size_t>(data[0] & 7, size - 1);
    auto* handle = new qrntest::qcb::CScriptedHandle(true);
    auto gateway = QCB::GW::CreateGateway(handle);
    auto peer = std::make_shared<Peer>();
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<std::uint8_t> request = Request(data[1 + i], std::uint8_t(i));
        gateway->Send(peer, request.data(), std::uint32_t(request.size()));
    }
    handle->Give(data + 1 + count, size - 1 - count);
    // The reader stops at the end of the bytes (failed, or waiting for
    // more), or once no answer is awaited, when nobody reads the link.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto idle = [&] {
        const QCB::GW::GatewayCounters now = gateway->Counters();
        return now.awaitedAnswers == 0 && !now.linkRead;
    };
    while (!gateway->IsFailed() && !handle->Starved() && !idle()) {
        Require(std::chrono::steady_clock::now() < deadline, "the reader takes the bytes");
        std::this_thread::yield();
    }
    gateway.reset();
    return 0;
}
