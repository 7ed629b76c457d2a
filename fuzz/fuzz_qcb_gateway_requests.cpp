// Datagrams from one peer as the QCB gateway takes them, over an interface
// that accepts every write and never answers: each datagram is a 2-byte
// length (big-endian) and its bytes. Nothing is read outside the datagram,
// only whole checked frames reach the interface, and every reply the peer
// hears is a well-formed 10-byte error reply.
#include "fuzz/fuzz_require.h"
#include "service/gw/crc.h"
#include "service/qcb/gateway.h"
#include "tests/service/qcb/support/scripted_handle.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using fuzzing::Require;

class Peer : public QCB::GW::IConnection {
public:
    std::int32_t Send(const std::uint8_t* data, std::int32_t length) override
    {
        Require(length == 10, "an error reply is 10 bytes");
        Require(std::memcmp(data, "\x80\x81\x86", 3) == 0, "the reply starts with the sync bytes");
        Require(data[3] == 5 && (data[4] & 0x10), "the reply is a 5-byte response header");
        Require(qrn::gw::Crc16(data + 3, 5) == ((data[8] << 8) | data[9]), "the reply's CRC");
        const std::uint8_t status = data[7];
        Require(status == 2 || status == 3 || status == 4 || status == 35 || status == 38, "a known status");
        ++replies;
        return length;
    }
    bool IsSameConnection(const std::shared_ptr<QCB::GW::IConnection>& other) override { return other.get() == this; }
    int replies = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* handle = new qrntest::qcb::CScriptedHandle(true);
    auto gateway = QCB::GW::CreateGateway(handle);
    auto peer = std::make_shared<Peer>();
    std::size_t at = 0;
    std::size_t given = 0;
    while (size - at >= 2) {
        const std::size_t length = std::min<std::size_t>((data[at] << 8) | data[at + 1], size - at - 2);
        // A copy of its own, so that a read past the datagram is seen.
        std::vector<std::uint8_t> datagram(data + at + 2, data + at + 2 + length);
        gateway->Send(peer, datagram.data(), std::uint32_t(datagram.size()));
        given += length;
        at += 2 + length;
    }
    Require(handle->Written() <= given, "only the datagrams' bytes reach the interface");
    Require(!gateway->IsFailed(), "requests alone never fail the gateway");
    gateway.reset();
    return 0;
}
