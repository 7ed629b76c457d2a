/*
 * Puts a gateway over one fake USB interface and gives the tests parties, frame builders and a
 * grip on the device side. A request goes from a party through the gateway to the fake device, and
 * the answer comes back into the party's Send, which stores it and wakes whoever waits for it.
 * Frames begin with three start bytes, so header byte n is at index n + 3: handle at 5, sequence
 * at 6, status at 7.
 */
#include "tests/service/qcb/gateway_fixture.h"

#include "tests/service/support/wait.h"

namespace qrntest::qcb {

std::int32_t CTestConnection::Send(const std::uint8_t* data, std::int32_t length)
{
    {
        std::lock_guard hold(m_lock);
        // The bytes are copied, so the frame does not depend on the sender's buffer after the
        // call.
        m_frames.emplace_back(data, data + length);
    }
    m_changed.notify_all();
    return length;
}

bool CTestConnection::IsSameConnection(const std::shared_ptr<QCB::GW::IConnection>& other)
{
    const auto* connection = dynamic_cast<const CTestConnection*>(other.get());
    // The cast gives null for a null pointer or another kind of connection, and both count as a
    // different party.
    return connection && connection->m_party == m_party;
}

std::vector<Bytes> CTestConnection::Frames()
{
    std::lock_guard hold(m_lock);
    return m_frames;
}

bool CTestConnection::WaitFrames(std::size_t count)
{
    return WaitFramesWithin(count, std::chrono::seconds(10));
}

bool CTestConnection::WaitFramesWithin(std::size_t count, std::chrono::milliseconds bound)
{
    std::unique_lock hold(m_lock);
    // The count covers all frames since the party was made, so callers add to an earlier size to
    // wait for new ones.
    return m_changed.wait_for(hold, bound, [&] { return m_frames.size() >= count; });
}

int CTestConnection::LastStatus()
{
    std::lock_guard hold(m_lock);
    return m_frames.empty() || m_frames.back().size() < 8 ? -1 : m_frames.back()[7];
}

Bytes OpenRequest(std::uint8_t bus, std::uint8_t sequence, std::uint8_t handle, std::uint8_t canBus)
{
    // The bus sits in the top three bits above command code 0: bus 1 gives 0x20.
    return simlogger::EncodeFrame({5, std::uint8_t(bus << 5), handle, sequence, canBus});
}

Bytes ShortRequest(std::uint8_t code, std::uint8_t bus, std::uint8_t handle, std::uint8_t sequence)
{
    return simlogger::EncodeFrame({4, std::uint8_t(code | (bus << 5)), handle, sequence});
}

Bytes ExamineRequest(std::uint8_t bus, std::uint8_t handle, std::uint8_t sequence, std::uint16_t length,
                     bool noPayloadCrc)
{
    // The length goes high byte first: 300 becomes 1, 44.
    return simlogger::EncodeFrame({12, std::uint8_t(4 | (bus << 5)), handle, sequence, 0, 0, 0, 0,
                                   std::uint8_t(length >> 8), std::uint8_t(length), 8,
                                   std::uint8_t(noPayloadCrc ? 1 : 0)});
}

Bytes Response(std::uint8_t code, std::uint8_t bus, std::uint8_t handle, std::uint8_t sequence, std::uint8_t status,
               const Bytes& payload, bool payloadCrc)
{
    Bytes header{5, std::uint8_t(code | 0x10 | (bus << 5)), handle, sequence, status};
    if (code == 4 || code == 9) {
        // The first header byte counts the header itself, so it must grow with the two length
        // bytes.
        header[0] = 7;
        header.push_back(std::uint8_t(payload.size() >> 8));
        header.push_back(std::uint8_t(payload.size()));
    }
    return simlogger::EncodeFrame(header, payload, payloadCrc);
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

void GatewayTest::SetUp()
{
    device = usb.Attach();
    ASSERT_TRUE(USB::FTDI::Load());
    USB::FTDI::IHandle* handle = USB::FTDI::Open(0x01010000);
    ASSERT_NE(handle, nullptr);
    // The gateway takes the handle over, and the tests never close it themselves.
    gateway = QCB::GW::CreateGateway(handle, Settings());
}

void GatewayTest::TearDown()
{
    // This runs before the members of a derived fixture are destroyed, so a clock set through
    // Settings outlives the gateway that reads it.
    gateway.reset();
}

void GatewayTest::Restart()
{
    gateway.reset();
    usb.Detach(device);
    SetUp();
}

void GatewayTest::Send(const std::shared_ptr<CTestConnection>& from, const Bytes& bytes)
{
    gateway->Send(from, bytes.data(), std::uint32_t(bytes.size()));
}

int GatewayTest::OpenFor(const std::shared_ptr<CTestConnection>& from, std::uint8_t bus, std::uint8_t handleByte)
{
    // The next frame is taken for the open's answer, so the party must have no other answer
    // outstanding.
    const std::size_t before = from->Frames().size();
    Send(from, OpenRequest(bus, sequence++, handleByte));
    if (!from->WaitFrames(before + 1))
        return -1;
    const Bytes answer = from->Frames().back();
    return answer[7] == 0 ? answer[5] : -1;
}

std::size_t GatewayTest::FramesAtDevice()
{
    return usb.With(device, [](CQcbDevice& side) { return side.frames.size(); });
}

Bytes GatewayTest::LastFrameAtDevice()
{
    return usb.With(device, [](CQcbDevice& side) { return side.frames.empty() ? Bytes() : side.frames.back(); });
}

void GatewayTest::Hold(std::function<bool(const Bytes& frame)> which)
{
    usb.With(device, [&](CQcbDevice& side) {
        // The predicate is copied because it is used long after this call. A new Hold replaces the
        // old one, and held frames still count in FramesAtDevice.
        side.intercept = [which](CQcbDevice&, const Bytes& frame) { return which(frame); };
        return 0;
    });
}

void GatewayTest::Inject(const Bytes& bytes)
{
    usb.With(device, [&](CQcbDevice& side) {
        side.Inject(bytes);
        return 0;
    });
    // Wakes a read that is already waiting, so that it sees the new bytes.
    usb.Notify();
}

bool GatewayTest::WaitFailed()
{
    return WaitUntil([this] { return gateway->IsFailed(); });
}

} // namespace qrntest::qcb
