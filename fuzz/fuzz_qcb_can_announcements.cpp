// Response bytes as the gateway hands them to the CAN-side discovery's
// bridge, then the discovery's handling of the CAN records read from them.
// Byte 0 gives the size of each delivery (1 to 256 bytes, 0 meaning all at
// once); the rest are delivered. Every read hands out whole frames only;
// the records of receive answers go through the announcement check and the
// device table on a tick count that each frame's sequence byte moves, and
// the sink checks that what is reported is consistent.
#include "fuzz/fuzz_require.h"
#include "service/gw/can_record.h"
#include "service/gw/gateway_frame.h"
#include "service/qcb/can_discovery.h"
#include "service/qcb/comms_bridge.h"

#include <cstdlib>
#include <set>
#include <vector>

namespace {

using fuzzing::Require;

class Sink : public QCB::Manager::IDiscovery {
public:
    ~Sink() override { Require(m_open.empty(), "every device record is removed at the end"); }
    QCB::Manager::Record* AddGatewayRecord(std::uint8_t, std::uint16_t, std::int32_t, const std::string&) override
    {
        Require(false, "the table reports no gateway");
        return nullptr;
    }
    QCB::Manager::Record* AddDeviceRecord(std::uint8_t, std::uint16_t, std::uint8_t, std::uint16_t, std::uint8_t,
                                          std::uint16_t requestBase, std::uint16_t responseBase,
                                          std::int32_t) override
    {
        Require(requestBase % 16 == 0 && requestBase <= 0xFF0, "a request base is a multiple of 16");
        Require(responseBase % 16 == 0 && responseBase <= 0xFF0, "a response base is a multiple of 16");
        auto* record = new QCB::Manager::Record;
        m_open.insert(record);
        return record;
    }
    void UpdateRecord(QCB::Manager::Record* record, std::uint8_t, std::uint16_t, std::uint16_t) override
    {
        Require(m_open.count(record) == 1, "only a held record is updated");
    }
    void RemoveRecord(QCB::Manager::Record* record) override
    {
        Require(m_open.erase(record) == 1, "a record is removed once");
        delete record;
    }

private:
    std::set<QCB::Manager::Record*> m_open;
};

void TakeRecords(const std::uint8_t* frame, std::size_t length, QCB::Discovery::CDeviceTable& table,
                 std::uint32_t& tick)
{
    using namespace qrn::gw;
    const std::uint8_t* header = frame + kSyncLength;
    if ((header[1] & kCommandMask) != command::kReceive || header[0] != 7 || header[4] != 0)
        return;
    const std::size_t payload = GetBig16(header + 5);
    Require(length == kSyncLength + 7 + kCrcLength + (payload ? payload + kCrcLength : 0),
            "a receive answer is read at its own length");
    tick += std::uint32_t(header[3]) * 1000;
    const std::uint8_t* at = frame + kSyncLength + 7 + kCrcLength;
    for (std::size_t i = 0; i + kWireCanRecordSize <= payload; i += kWireCanRecordSize) {
        CCanRecord record{};
        ConvertWireToCanRecord(at + i, record);
        QCB::Discovery::Announcement announcement;
        if (QCB::Discovery::ReadAnnouncement(record, announcement))
            table.OnAnnouncement(announcement, tick);
    }
    table.ExpireDevices(tick);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t step = data[0] == 0 ? size : data[0];
    const std::uint8_t* bytes = data + 1;
    const std::size_t length = size - 1;

    Sink sink;
    QCB::Discovery::CDeviceTable table(&sink, 0, 5000, 1);
    const auto bridge = QCB::Discovery::CCommsBridge::Create(nullptr);
    std::uint32_t tick = 0xFFFF0000u; // wraps within a long input
    std::vector<std::uint8_t> buffer(qrn::gw::kTransferBufferSize);
    for (std::size_t at = 0; at < length; at += step) {
        const std::size_t chunk = std::min(step, length - at);
        bridge->Send(bytes + at, std::int32_t(chunk));
        Require(bridge->QueuedBytes() <= QCB::Discovery::CCommsBridge::kMaxQueued, "the queue keeps its bound");
        std::uint32_t count = 0;
        qrn::CQrnDiscoveryDeviceAddress source;
        Require(bridge->ReadFrom(buffer.data(), std::uint32_t(buffer.size()), count, source), "a read succeeds");
        Require(count <= buffer.size(), "a read fits its buffer");
        std::size_t offset = 0;
        while (offset < count) {
            const std::int64_t frame = QCB::Discovery::ResponseFrameLength(buffer.data() + offset, count - offset);
            Require(frame > 0, "a read holds whole frames only");
            TakeRecords(buffer.data() + offset, std::size_t(frame), table, tick);
            offset += std::size_t(frame);
        }
    }
    table.RemoveAll();
    return 0;
}
