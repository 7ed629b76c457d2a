#pragma once

#include "service/qcb/ftdi_device_access.h"
#include "service/qcb/gateway.h"
#include "tests/service/qcb/support/fake_usb.h"
#include "tests/simlogger/sim_frame_codec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace qrntest::qcb {

// A party of the gateway that keeps what it is sent; objects of one party
// number stand for the same party.
class CTestConnection : public QCB::GW::IConnection {
public:
    explicit CTestConnection(int party) : m_party(party) {}

    std::int32_t Send(const std::uint8_t* data, std::int32_t length) override;
    bool IsSameConnection(const std::shared_ptr<QCB::GW::IConnection>& other) override;

    std::vector<Bytes> Frames();
    // True once that many frames came within the bound.
    bool WaitFrames(std::size_t count);
    bool WaitFramesWithin(std::size_t count, std::chrono::milliseconds bound);
    // The newest frame's status byte, or -1.
    int LastStatus();

private:
    const int m_party;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Bytes> m_frames;
};

// Request frames as a client sends them.
Bytes OpenRequest(std::uint8_t bus, std::uint8_t sequence, std::uint8_t handle = 0, std::uint8_t canBus = 0);
Bytes ShortRequest(std::uint8_t code, std::uint8_t bus, std::uint8_t handle, std::uint8_t sequence);
Bytes ExamineRequest(std::uint8_t bus, std::uint8_t handle, std::uint8_t sequence, std::uint16_t length,
                     bool noPayloadCrc = false);
// A response frame with the header's fields, a payload length field for
// examine and receive, and the payload with its CRC unless left out.
Bytes Response(std::uint8_t code, std::uint8_t bus, std::uint8_t handle, std::uint8_t sequence, std::uint8_t status,
               const Bytes& payload = {}, bool payloadCrc = true);
Bytes Join(std::initializer_list<Bytes> parts);

// One QCB interface on the fake bus, opened, with a gateway over it.
class GatewayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh interface and gateway, for a table of cases.
    void Restart();

    std::shared_ptr<CTestConnection> Party(int party) { return std::make_shared<CTestConnection>(party); }
    void Send(const std::shared_ptr<CTestConnection>& from, const Bytes& bytes);
    // Opens a handle for the connection on the bus and gives it; -1 when
    // the open failed.
    int OpenFor(const std::shared_ptr<CTestConnection>& from, std::uint8_t bus, std::uint8_t handleByte = 0);
    std::size_t FramesAtDevice();
    Bytes LastFrameAtDevice();
    // Lets the device side answer the request frames the predicate picks
    // with nothing: the test answers them with Inject.
    void Hold(std::function<bool(const Bytes& frame)> which);
    void Inject(const Bytes& bytes);
    bool WaitFailed();

    virtual QCB::GW::GatewaySettings Settings() { return {}; }

    CFakeUsb usb;
    std::shared_ptr<FakeUsbDevice> device;
    std::shared_ptr<QCB::GW::IGateway> gateway;
    std::uint8_t sequence = 1;
};

} // namespace qrntest::qcb
