// Passive CAN discovery hearing the input: CAN messages (bus byte, four
// identifier bytes, a length byte, that many data bytes; a bus byte of 0xFF
// makes the identifier the announcement's own CRC of its first seven
// bytes), queued at the USB-to-CAN interface the program listens through.
// Every record found is an announcement that decodes to itself, is of the
// bus listened on, and is listed once; the listening ends with its window.
#include "comms/commsexception.h"
#include "comms/passive_can_discovery.h"
#include "comms/usb_gateway_driver.h"
#include "fuzz/fuzz_support.h"
#include "tests/simlogger/fake_d2xx.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_peripherals.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using simlogger::Bytes;

constexpr int kBus = 1;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The logger's memory is megabytes: each input takes a copy of one made once.
    static const simlogger::SimLogger& pristine = *[] {
        simlogger::SimLoggerOptions options;
        options.usbToCan = true;
        options.messageMaskFreesBits = true;
        return new simlogger::SimLogger(options);
    }();
    static simlogger::SimLogger& logger = *new simlogger::SimLogger();
    logger = pristine;
    simlogger::FakeD2xx usb;
    usb.Devices = {{"56536", "KVR Gateway", &logger}};
    std::int64_t now = 0;
    int pauses = 0;
    DiscoveryClock clock{[&now] { return now; }, [&](int ms) {
                             now += ms;
                             ++pauses;
                             logger.AdvanceTime(ms);
                         }};
    SetDiscoveryClock(&clock);

    std::size_t at = 0;
    for (int message = 0; message < 64 && at + 6 <= size; ++message) {
        const std::uint8_t bus = data[at];
        std::uint32_t id = (std::uint32_t(data[at + 1]) << 24) | (std::uint32_t(data[at + 2]) << 16)
            | (std::uint32_t(data[at + 3]) << 8) | data[at + 4];
        const std::size_t length = std::min<std::size_t>(data[at + 5] % 9, size - at - 6);
        const Bytes bytes(data + at + 6, data + at + 6 + length);
        at += 6 + length;
        if (bus == 0xFF && bytes.size() >= 7)
            id = simlogger::AnnouncementIdWord(Bytes(bytes.begin(), bytes.begin() + 7));
        logger.QueueCanMessage(bus == 0xFF ? kBus : bus % 3, id, bytes);
    }

    try {
        CCANPassiveDiscoveryComms discovery(kBus);
        if (discovery.Open(false, {})) {
            CDeviceDiscoveryMessage* found = nullptr;
            discovery.CollectDevices(&found);
            const DiscoveryChain chain(found);
            int records = 0;
            for (const CDeviceDiscoveryMessage* record = chain.get(); record; record = record->GetNext()) {
                KVR_FUZZ_REQUIRE(record->GetCanBus() == kBus);
                // Listed once.
                KVR_FUZZ_REQUIRE(FindDeviceDiscoveryMessage(chain.get(), *record) == record);
                ++records;
            }
            KVR_FUZZ_REQUIRE(records <= 64);
        }
    } catch (const CCommsException&) {
    }
    KVR_FUZZ_REQUIRE(pauses <= 100);
    SetDiscoveryClock(nullptr);
    CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary();

    // The announcement decoder alone, on every seven or more bytes.
    for (std::size_t start = 0; start + 11 <= size && start < 64; ++start) {
        const std::uint32_t id = (std::uint32_t(data[start]) << 24) | (std::uint32_t(data[start + 1]) << 16)
            | (std::uint32_t(data[start + 2]) << 8) | data[start + 3];
        CDeviceDiscoveryMessage record;
        const int length = static_cast<int>(std::min<std::size_t>(size - start - 4, 8));
        if (DecodeDeviceAnnouncement(id, data + start + 4, length, 2, record)) {
            KVR_FUZZ_REQUIRE(length == 7);
            KVR_FUZZ_REQUIRE(record.GetCanBus() == 2 && record.GetDeviceType() == data[start + 5]);
        }
    }
    return 0;
}
