#pragma once

#include "tests/simlogger/sim_logger.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The USB library and the interfaces on the bus, faked behind the access
// layer's library loader: its entry points are served from here, and each
// QCB interface's far end is a simulated logger answering the CAN side.
namespace qrntest::qcb {

using simlogger::Bytes;

// A CAN device heard in every announcement read, on the interface's bus
// the CAN-side discovery opens (0).
inline simlogger::SimCanDevice AnnouncingCanDevice(std::uint8_t type, std::uint16_t serial)
{
    simlogger::SimCanDevice device;
    device.bus = 0;
    device.deviceType = type;
    device.serial = serial;
    device.announces = true;
    return device;
}

// The device side of one interface: the simulated logger with what a QCB
// has and it lacks, and hooks for the cases a test stages.
class CQcbDevice {
public:
    CQcbDevice();

    // Every write of the host, one whole frame each.
    void FromHost(const std::uint8_t* data, std::size_t length);
    // Reply bytes ready now, at most the capacity.
    std::size_t ToHost(std::uint8_t* out, std::size_t capacity);
    bool HasOutput() const;

    simlogger::SimLogger& Logger() { return m_logger; }
    // Bytes put on the wire after what is queued: late and stray answers.
    void Inject(const Bytes& bytes) { m_logger.InjectOutput(bytes); }

    // The 6-byte open is refused with status 35, as older firmware does.
    bool refuseLongOpen = false;
    // Sees each request frame first; true when it answered (or kept) it.
    std::function<bool(CQcbDevice& device, const Bytes& frame)> intercept;

    // Every frame the host wrote, in order.
    std::vector<Bytes> frames;

private:
    simlogger::SimLogger m_logger;
};

// One device on the fake bus.
struct FakeUsbDevice {
    int vendor = 0x0403;
    int product = 0xDCD8;
    std::uint8_t bus = 1;
    std::vector<std::uint8_t> ports{1};
    std::string description = "QCB USB-CAN";
    // Claimed by another program: opening it is refused.
    bool heldElsewhere = false;
    bool unplugged = false;
    bool failWrites = false;
    // Claimed by one of our contexts.
    bool claimed = false;
    std::shared_ptr<CQcbDevice> side = std::make_shared<CQcbDevice>();
    // Answers are readable only this long after the write that asked for
    // them, as a USB microframe would hold them; none when zero.
    std::chrono::microseconds answerDelay{0};
    std::chrono::steady_clock::time_point readyAt{};
    // Its reader waits here, under the bus's lock, so that a write to one
    // device wakes no reader of another.
    std::shared_ptr<std::condition_variable> changed = std::make_shared<std::condition_variable>();
};

// The fake library state, one per process; installed as the access layer's
// loader while an object of it lives.
class CFakeUsb {
public:
    // Only the state, for the fake library served as shared objects, where
    // the service's own loader opens it (fake_usb_library.cpp).
    struct StateOnly {};

    CFakeUsb();
    explicit CFakeUsb(StateOnly);
    ~CFakeUsb();
    CFakeUsb(const CFakeUsb&) = delete;
    CFakeUsb& operator=(const CFakeUsb&) = delete;

    static CFakeUsb& Current();

    // Under the lock: what the entry points see.
    std::shared_ptr<FakeUsbDevice> Attach(FakeUsbDevice device = {});
    void Unplug(const std::shared_ptr<FakeUsbDevice>& device);
    // The same location, a fresh device side.
    std::shared_ptr<FakeUsbDevice> Replug(const std::shared_ptr<FakeUsbDevice>& device);
    void Detach(const std::shared_ptr<FakeUsbDevice>& device);

    // Runs the call with the device side under the bus's lock.
    template <class F>
    auto With(const std::shared_ptr<FakeUsbDevice>& device, F&& f)
    {
        std::lock_guard hold(lock);
        return f(*device->side);
    }
    // Wakes every device's readers after a change made under With.
    void Notify();

    // Loader behaviour.
    std::set<std::string> missingLibraries;
    std::string missingSymbol;
    std::map<std::string, int> libraryOpens;
    std::map<std::string, int> libraryCloses;

    // Library calls seen.
    int closes = 0;
    int frees = 0;
    int purges = 0;
    int contexts = 0;
    // Listings of the attached devices.
    int listings = 0;
    // True once there have been that many listings, false when the wait
    // ran out first.
    bool WaitListings(int count, std::chrono::milliseconds within);
    // The time-out every context had when it last read.
    int lastReadTimeout = 0;
    // Bulk reads begun, of every context.
    int Reads();
    // True once that many reads have begun, false when the wait ran out first.
    bool WaitReads(int count, std::chrono::milliseconds within);
    int reads = 0;
    // Told of every read, under the lock.
    std::condition_variable read;

    std::mutex lock;
    // Told of every listing, under the lock.
    std::condition_variable listed;
    std::vector<std::shared_ptr<FakeUsbDevice>> devices;

private:
    void (*m_uninstall)() = nullptr;
    // Tells udev's stand-in of a device coming or going.
    void (*m_announce)() = nullptr;

};

// The fake library's entry point of that name, or null.
void* FakeUsbEntryPoint(const char* name);

} // namespace qrntest::qcb
