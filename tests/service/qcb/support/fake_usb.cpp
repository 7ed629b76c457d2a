/*
 * Serves the libftdi and libusb calls from state in memory: Symbols maps each name to a function
 * here, and those that need the bus find it through g_current, which the CFakeUsb constructor
 * sets. A host write passes through ftdi_write_data into CQcbDevice::FromHost, which records the
 * frame and lets the simulated logger answer; ftdi_read_data sleeps on the device's condition
 * variable until that answer can be fetched. The bus's lock covers the device list, the call
 * counters and the logger sides, so a CFakeUsb must exist before a context is made or devices are
 * listed.
 */
#include "tests/service/qcb/support/fake_usb.h"

#include <algorithm>
#include <cstring>

namespace qrntest::qcb {

namespace {

CFakeUsb* g_current = nullptr;

// The library's context as far as the access layer reaches into it.
struct FakeContext {
    void* usb_ctx = nullptr;
    void* usb_dev = nullptr;
    int usb_read_timeout = 5000;
    int usb_write_timeout = 5000;
    // Shared ownership keeps an open device alive for this context after Replug or Detach has
    // dropped it from the bus's list.
    std::shared_ptr<FakeUsbDevice> device;
};

struct FakeList {
    FakeList* next;
    FakeUsbDevice* dev;
};

// Given by reads and writes when the context has no open device or its device was unplugged.
constexpr int kNoDevice = -666;
constexpr int kClaimRefused = -5;

CFakeUsb& Usb()
{
    return *g_current;
}

void* ftdi_new()
{
    std::lock_guard hold(Usb().lock);
    ++Usb().contexts;
    return new FakeContext;
}

// The caller must already hold the bus's lock, which is not recursive. Without an open device this
// does nothing, so a close followed by a free counts as one close.
void ReleaseClaim(FakeContext* context)
{
    if (context->device) {
        context->device->claimed = false;
        context->device.reset();
        context->usb_dev = nullptr;
        ++Usb().closes;
    }
}

void ftdi_free(void* context)
{
    std::lock_guard hold(Usb().lock);
    ReleaseClaim(static_cast<FakeContext*>(context));
    ++Usb().frees;
    delete static_cast<FakeContext*>(context);
}

int ftdi_usb_find_all(void*, FakeList** list, int vendor, int product)
{
    std::lock_guard hold(Usb().lock);
    ++Usb().listings;
    Usb().listed.notify_all();
    *list = nullptr;
    // Points at the link to fill next, so entries keep the order of attaching and an empty result
    // leaves *list null.
    FakeList** tail = list;
    int count = 0;
    for (const auto& device : Usb().devices) {
        // An unplugged device stays in the bus's list but is not reported. A claimed one still is;
        // only opening it fails.
        if (device->unplugged || device->vendor != vendor || device->product != product)
            continue;
        *tail = new FakeList{nullptr, device.get()};
        tail = &(*tail)->next;
        ++count;
    }
    return count;
}

void ftdi_list_free(FakeList** list)
{
    while (*list) {
        // The next link is read before its entry is deleted. Only the entries go, as the devices
        // belong to the bus, and the caller's pointer ends up null.
        FakeList* next = (*list)->next;
        delete *list;
        *list = next;
    }
}

int ftdi_usb_get_strings(void*, FakeUsbDevice* device, char*, int, char* description, int length, char*, int)
{
    std::lock_guard hold(Usb().lock);
    if (description && length > 0) {
        // strncpy adds no terminator when the text fills the space, so the last byte is set by
        // hand: with length 4, "QCB USB-CAN" becomes "QCB" and a zero.
        std::strncpy(description, device->description.c_str(), std::size_t(length - 1));
        description[length - 1] = 0;
    }
    return 0;
}

int ftdi_usb_open_dev(void* raw, FakeUsbDevice* device)
{
    std::lock_guard hold(Usb().lock);
    auto* context = static_cast<FakeContext*>(raw);
    if (device->heldElsewhere || device->claimed || device->unplugged)
        return kClaimRefused;
    // The listing handed out a bare pointer; the owning one is looked up here so that the context
    // shares the device.
    for (const auto& attached : Usb().devices)
        if (attached.get() == device)
            context->device = attached;
    device->claimed = true;
    context->usb_dev = device;
    return 0;
}

int ftdi_usb_close(void* context)
{
    std::lock_guard hold(Usb().lock);
    ReleaseClaim(static_cast<FakeContext*>(context));
    return 0;
}

int ftdi_usb_purge_buffers(void*)
{
    std::lock_guard hold(Usb().lock);
    ++Usb().purges;
    return 0;
}

// A bulk read: what is there, or nothing once the context's time-out ran out.
int ftdi_read_data(void* raw, unsigned char* buffer, int length)
{
    auto* context = static_cast<FakeContext*>(raw);
    std::unique_lock hold(Usb().lock);
    Usb().lastReadTimeout = context->usb_read_timeout;
    ++Usb().reads;
    Usb().read.notify_all();
    // A copy, because the waits below let go of the lock and another thread may close the context
    // meanwhile. It keeps the device and its condition variable alive until this read returns.
    const auto device = context->device;
    if (!device)
        return kNoDevice;
    // One deadline bounds both waits, so an answer delay never stretches the read beyond the
    // context's time-out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(context->usb_read_timeout);
    device->changed->wait_until(hold, deadline, [&] { return device->unplugged || device->side->HasOutput(); });
    if (device->unplugged)
        return kNoDevice;
    // The answer waits out its microframe; nothing wakes the reader sooner.
    if (device->answerDelay.count() > 0 && device->side->HasOutput())
        device->changed->wait_until(hold, std::min(deadline, device->readyAt), [&] { return device->unplugged; });
    // Asked again because the unplug may have come during the second wait.
    if (device->unplugged)
        return kNoDevice;
    return int(device->side->ToHost(buffer, std::size_t(length)));
}

int ftdi_write_data(void* raw, const unsigned char* buffer, int length)
{
    auto* context = static_cast<FakeContext*>(raw);
    // Declared outside the locked block so that the device is still held for the notification
    // after the lock is gone.
    std::shared_ptr<FakeUsbDevice> device;
    {
        std::lock_guard hold(Usb().lock);
        device = context->device;
        if (!device || device->unplugged)
            return kNoDevice;
        // Refused before FromHost, so a failed write leaves no entry in the device's frames.
        if (device->failWrites)
            return -1;
        device->side->FromHost(buffer, std::size_t(length));
        // Counted from the latest write: a second write before the answer is fetched also holds
        // back what was already queued.
        if (device->answerDelay.count() > 0)
            device->readyAt = std::chrono::steady_clock::now() + device->answerDelay;
    }
    device->changed->notify_all();
    return length;
}

unsigned char libusb_get_bus_number(FakeUsbDevice* device)
{
    return device->bus;
}

int libusb_get_port_numbers(FakeUsbDevice* device, unsigned char* ports, int length)
{
    // Clipped to the caller's buffer: three ports with room for two give two.
    const int count = std::min(int(device->ports.size()), length);
    std::copy_n(device->ports.begin(), count, ports);
    return count;
}

const std::map<std::string, void*>& Symbols()
{
    static const std::map<std::string, void*> symbols{
        {"ftdi_new", reinterpret_cast<void*>(&ftdi_new)},
        {"ftdi_free", reinterpret_cast<void*>(&ftdi_free)},
        {"ftdi_usb_find_all", reinterpret_cast<void*>(&ftdi_usb_find_all)},
        {"ftdi_list_free", reinterpret_cast<void*>(&ftdi_list_free)},
        {"ftdi_usb_get_strings", reinterpret_cast<void*>(&ftdi_usb_get_strings)},
        {"ftdi_usb_open_dev", reinterpret_cast<void*>(&ftdi_usb_open_dev)},
        {"ftdi_usb_close", reinterpret_cast<void*>(&ftdi_usb_close)},
        {"ftdi_usb_purge_buffers", reinterpret_cast<void*>(&ftdi_usb_purge_buffers)},
        {"ftdi_read_data", reinterpret_cast<void*>(&ftdi_read_data)},
        {"ftdi_write_data", reinterpret_cast<void*>(&ftdi_write_data)},
        {"libusb_get_bus_number", reinterpret_cast<void*>(&libusb_get_bus_number)},
        {"libusb_get_port_numbers", reinterpret_cast<void*>(&libusb_get_port_numbers)},
    };
    return symbols;
}

simlogger::SimLoggerOptions QcbOptions()
{
    simlogger::SimLoggerOptions options;
    options.usbToCan = true;
    options.gatewayVersion = 4;
    options.firstHandle = 0;
    options.lastHandle = 15;
    options.handleCount = 16;
    options.takeOverPerBus = true;
    options.canPhys = 2;
    options.canBuses = 2;
    // The interface's message mask names the identifier bits left free.
    options.messageMaskFreesBits = true;
    return options;
}

} // namespace

CQcbDevice::CQcbDevice() : m_logger(QcbOptions())
{
}

// ftdi_write_data calls this with the bus's lock held, so an intercept hook must not call anything
// that takes it, such as Reads or Attach. The frame is recorded before the hook runs, so
// intercepted frames are in the list too.
void CQcbDevice::FromHost(const std::uint8_t* data, std::size_t length)
{
    Bytes frame(data, data + length);
    frames.push_back(frame);
    if (intercept && intercept(*this, frame))
        return;
    // Catches a frame whose fourth byte is 6 and whose fifth has a zero low half. With 0x20 as the
    // fifth byte, the refusal carries 0x30 there, repeats the two bytes after it and ends in
    // status 35; the logger never sees the request.
    if (refuseLongOpen && length >= 9 && data[3] == 6 && (data[4] & 0x0F) == 0) {
        Bytes header{5, std::uint8_t(data[4] | 0x10), data[5], data[6], 35};
        m_logger.InjectOutput(simlogger::EncodeFrame(header));
        return;
    }
    m_logger.Receive(data, length);
}

std::size_t CQcbDevice::ToHost(std::uint8_t* out, std::size_t capacity)
{
    return m_logger.Transmit(out, capacity);
}

bool CQcbDevice::HasOutput() const
{
    return m_logger.Available() > 0;
}

// Leaves both hooks null, so attaching announces nothing and the destructor has nothing to
// uninstall.
CFakeUsb::CFakeUsb(StateOnly)
{
    g_current = this;
}

CFakeUsb::~CFakeUsb()
{
    // Must run before the pointer is cleared, since the loader's close function reaches the state
    // through Current().
    if (m_uninstall)
        m_uninstall();
    g_current = nullptr;
}

void* FakeUsbEntryPoint(const char* name)
{
    const auto found = Symbols().find(name);
    return found == Symbols().end() ? nullptr : found->second;
}

CFakeUsb& CFakeUsb::Current()
{
    return *g_current;
}

int CFakeUsb::Reads()
{
    std::lock_guard hold(lock);
    return reads;
}

bool CFakeUsb::WaitReads(int count, std::chrono::milliseconds within)
{
    std::unique_lock hold(lock);
    // The count is a total since construction, not since this call, so one already reached returns
    // at once.
    return read.wait_for(hold, within, [&] { return reads >= count; });
}

bool CFakeUsb::WaitListings(int count, std::chrono::milliseconds within)
{
    std::unique_lock hold(lock);
    return listed.wait_for(hold, within, [&] { return listings >= count; });
}

std::shared_ptr<FakeUsbDevice> CFakeUsb::Attach(FakeUsbDevice device)
{
    auto attached = std::make_shared<FakeUsbDevice>(std::move(device));
    {
        std::lock_guard hold(lock);
        devices.push_back(attached);
    }
    // Announced after the device is in the list and the lock is free, so a listing prompted by the
    // event can find it.
    if (m_announce)
        m_announce();
    return attached;
}

void CFakeUsb::Unplug(const std::shared_ptr<FakeUsbDevice>& device)
{
    {
        std::lock_guard hold(lock);
        // Unlike Detach, this leaves the device in the list, marked as gone.
        device->unplugged = true;
    }
    device->changed->notify_all();
    if (m_announce)
        m_announce();
}

void CFakeUsb::Notify()
{
    std::lock_guard hold(lock);
    for (const auto& device : devices)
        device->changed->notify_all();
}

std::shared_ptr<FakeUsbDevice> CFakeUsb::Replug(const std::shared_ptr<FakeUsbDevice>& device)
{
    // Only identity and location are carried over; the claim, the failure flags and the logger
    // side start from their defaults.
    FakeUsbDevice fresh;
    {
        std::lock_guard hold(lock);
        fresh.vendor = device->vendor;
        fresh.product = device->product;
        fresh.bus = device->bus;
        fresh.ports = device->ports;
        fresh.description = device->description;
        devices.erase(std::remove(devices.begin(), devices.end(), device), devices.end());
    }
    return Attach(std::move(fresh));
}

void CFakeUsb::Detach(const std::shared_ptr<FakeUsbDevice>& device)
{
    {
        std::lock_guard hold(lock);
        // The mark outlasts the removal: a context still holding the device gets kNoDevice from
        // its next read or write.
        device->unplugged = true;
        devices.erase(std::remove(devices.begin(), devices.end(), device), devices.end());
    }
    if (m_announce)
        m_announce();
}

} // namespace qrntest::qcb
