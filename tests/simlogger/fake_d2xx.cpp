/*
 * Replaces the USB driver library with plain functions that talk to simulated loggers.
 * Constructing a FakeD2xx makes it current and installs a loader; the loader hands out a
 * FakeLibrary, whose Bind maps entry point names to the functions here. Those functions reach the
 * test's settings, devices and counters through g_current, so they may be called only while a fake
 * is alive. Open handles live in one shared map, which is emptied when the fake is destroyed.
 */
#include "tests/simlogger/fake_d2xx.h"

#include <cstring>
#include <map>
#include <memory>

namespace simlogger {

namespace {

using namespace d2xx;

// The entry points have fixed signatures with no room for a context pointer, so they find their
// fake here. The constructor sets it and the destructor clears it.
FakeD2xx* g_current = nullptr;

// Open handles: the index of the device each one opened.
struct OpenDevice {
    // An index stays usable when the Devices vector grows, but removing or reordering devices
    // while a handle is open would make it refer to another one.
    std::size_t device;
    FTTIMEOUTS timeouts{500, 1, 500, 1, 500};
};
// A handle is the address of its OpenDevice, which the map owns; erasing the entry both closes the
// handle and frees the object.
std::map<FT_HANDLE, std::unique_ptr<OpenDevice>>& Handles()
{
    static std::map<FT_HANDLE, std::unique_ptr<OpenDevice>> handles;
    return handles;
}

// Looks the handle up without dereferencing it, so a closed or unknown handle yields null.
OpenDevice* Find(FT_HANDLE handle)
{
    const auto it = Handles().find(handle);
    return it == Handles().end() ? nullptr : it->second.get();
}

// strncpy adds no terminator when the text fills the space, hence the explicit zero at the end. It
// also pads short texts with zeros, so the target must really hold size bytes.
void CopyText(char* to, const std::string& text, int size)
{
    std::strncpy(to, text.c_str(), static_cast<std::size_t>(size - 1));
    to[size - 1] = 0;
}

FT_STATUS ListDevices(void* arg1, void* arg2, DWORD flags)
{
    auto& devices = g_current->Devices;
    // In this mode arg1 points to the count to fill in; in the other modes it is the device index
    // itself, carried in a pointer.
    if (flags & FT_LIST_NUMBER_ONLY) {
        *static_cast<DWORD*>(arg1) = static_cast<DWORD>(devices.size());
        return 0;
    }
    const auto index = reinterpret_cast<std::uintptr_t>(arg1);
    if (index >= devices.size())
        return 2;
    const FakeUsbDevice& device = devices[index];
    // Only the low two bits choose between serial and description, so other flag bits do not
    // matter. A device whose description fails still gives its serial.
    if ((flags & 3) == FT_OPEN_BY_SERIAL_NUMBER) {
        CopyText(static_cast<char*>(arg2), device.serial, kSerialTextSize);
        return 0;
    }
    if (device.descriptionFails)
        return 4;
    CopyText(static_cast<char*>(arg2), device.description, kDescriptionTextSize);
    return 0;
}

// The name is matched against the serials and the first match wins. Only successful opens are
// counted, and opening a device twice gives two handles with their own time-outs.
FT_HANDLE CreateFile(const char* name, DWORD, DWORD, void*, DWORD, DWORD, void*)
{
    auto& devices = g_current->Devices;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].serial == name) {
            ++g_current->Opens;
            g_current->OpenedSerials.push_back(name);
            auto open = std::make_unique<OpenDevice>();
            open->device = i;
            // The address has to be taken before the move, which leaves open empty.
            FT_HANDLE handle = open.get();
            Handles()[handle] = std::move(open);
            return handle;
        }
    }
    return InvalidHandle();
}

BOOL CloseHandle(FT_HANDLE handle)
{
    return Handles().erase(handle) ? 1 : 0;
}

BOOL ReadFile(FT_HANDLE handle, void* buffer, DWORD count, DWORD* done, void*)
{
    OpenDevice* open = Find(handle);
    *done = 0;
    // The failure is used up by one read, so the read after it works again.
    if (!open || g_current->FailNextRead) {
        g_current->FailNextRead = false;
        return 0;
    }
    // With no logger behind the converter the read succeeds with zero bytes, and no simulated time
    // passes.
    SimLogger* logger = g_current->Devices[open->device].logger;
    if (!logger)
        return 1;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t got = logger->Transmit(bytes, count);
    // A short read lets the logger's clock run for the whole time-out, then collects what was sent
    // meanwhile. With the initial time-outs a read of 64 bytes advances it by 500 + 64 = 564. The
    // result may still be short, and that counts as success.
    if (got < count) {
        logger->AdvanceTime(static_cast<int>(open->timeouts.ReadTotalTimeoutConstant
                                             + open->timeouts.ReadTotalTimeoutMultiplier * count));
        got += logger->Transmit(bytes + got, count - got);
    }
    *done = static_cast<DWORD>(got);
    return 1;
}

BOOL WriteFile(FT_HANDLE handle, const void* buffer, DWORD count, DWORD* done, void*)
{
    OpenDevice* open = Find(handle);
    *done = 0;
    if (!open)
        return 0;
    // Without a logger the bytes vanish, but the write still reports them all as sent.
    if (SimLogger* logger = g_current->Devices[open->device].logger)
        logger->Receive(static_cast<const std::uint8_t*>(buffer), count);
    *done = count;
    return 1;
}

BOOL SetCommTimeouts(FT_HANDLE handle, FTTIMEOUTS* timeouts)
{
    OpenDevice* open = Find(handle);
    if (!open)
        return 0;
    open->timeouts = *timeouts;
    g_current->TimeoutsSet.push_back(*timeouts);
    return 1;
}

// The flags are ignored: any purge drops the logger's pending output and is counted.
BOOL PurgeComm(FT_HANDLE handle, DWORD)
{
    OpenDevice* open = Find(handle);
    if (!open)
        return 0;
    ++g_current->Purges;
    if (SimLogger* logger = g_current->Devices[open->device].logger)
        logger->DiscardOutput();
    return 1;
}

DWORD GetLastError(FT_HANDLE)
{
    return 0;
}

BOOL ClearCommError(FT_HANDLE, DWORD*, void*)
{
    return 1;
}

BOOL GetCommModemStatus(FT_HANDLE, DWORD*)
{
    return 1;
}

class FakeLibrary : public Library {
public:
    void* Bind(const char* name) override
    {
        // Checked before the table, so a test can make an entry point that exists here appear
        // absent.
        if (g_current->Missing == name)
            return nullptr;
        const struct {
            const char* name;
            void* entry;
        } entries[] = {
            {"FT_ListDevices", reinterpret_cast<void*>(&ListDevices)},
            {"FT_W32_CreateFile", reinterpret_cast<void*>(&CreateFile)},
            {"FT_W32_CloseHandle", reinterpret_cast<void*>(&CloseHandle)},
            {"FT_W32_ReadFile", reinterpret_cast<void*>(&ReadFile)},
            {"FT_W32_WriteFile", reinterpret_cast<void*>(&WriteFile)},
            {"FT_W32_SetCommTimeouts", reinterpret_cast<void*>(&SetCommTimeouts)},
            {"FT_W32_PurgeComm", reinterpret_cast<void*>(&PurgeComm)},
            {"FT_W32_GetLastError", reinterpret_cast<void*>(&GetLastError)},
            {"FT_W32_ClearCommError", reinterpret_cast<void*>(&ClearCommError)},
            {"FT_W32_GetCommModemStatus", reinterpret_cast<void*>(&GetCommModemStatus)},
        };
        for (const auto& entry : entries) {
            if (std::strcmp(entry.name, name) == 0)
                return entry.entry;
        }
        return nullptr;
    }
};

} // namespace

FakeD2xx::FakeD2xx()
{
    g_current = this;
    // The settings are read when the loader runs, so a test may set LoadFails after construction.
    // Failed loads are counted too.
    SetLibraryLoader([]() -> std::unique_ptr<Library> {
        ++g_current->Loads;
        if (g_current->LoadFails)
            return nullptr;
        return std::make_unique<FakeLibrary>();
    });
}

FakeD2xx::~FakeD2xx()
{
    SetLibraryLoader({});
    // The map is static and would otherwise carry open handles over into the next fake.
    Handles().clear();
    g_current = nullptr;
}

FakeD2xx* FakeD2xx::Current()
{
    return g_current;
}

} // namespace simlogger
