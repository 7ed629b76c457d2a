// The D2XX-style entry points served by libftdi1, which is opened with
// dlopen so that the program runs without it. Only the functions named
// below are used; their prototypes are those of libftdi1's public API.

#include "platform/d2xx.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace d2xx {

// LoadLibftdi opens the file by this same name, so messages and the loading cannot disagree.
const char* LibraryName()
{
    return "libftdi1.so.2";
}

namespace {

// libftdi1's types, declared here since none of its headers is included. The first two are only
// passed on as pointers, but ftdi_device_list is walked field by field, so its members must keep
// the library's layout.
struct ftdi_context;
struct libusb_device;
struct ftdi_device_list {
    ftdi_device_list* next;
    libusb_device* dev;
};

// The opened module and the functions found in it. The entry points below are plain functions with
// no Library object at hand, so they reach libftdi1 through the one global of this type. A
// non-null module marks the binding as taken.
struct Ftdi {
    void* module = nullptr;
    ftdi_context* (*ftdi_new)() = nullptr;
    void (*ftdi_free)(ftdi_context*) = nullptr;
    int (*ftdi_usb_find_all)(ftdi_context*, ftdi_device_list**, int, int) = nullptr;
    void (*ftdi_list_free)(ftdi_device_list**) = nullptr;
    int (*ftdi_usb_get_strings)(ftdi_context*, libusb_device*, char*, int, char*, int, char*, int) = nullptr;
    int (*ftdi_usb_open_dev)(ftdi_context*, libusb_device*) = nullptr;
    int (*ftdi_usb_close)(ftdi_context*) = nullptr;
    int (*ftdi_read_data)(ftdi_context*, unsigned char*, int) = nullptr;
    int (*ftdi_write_data)(ftdi_context*, const unsigned char*, int) = nullptr;
    int (*ftdi_usb_purge_buffers)(ftdi_context*) = nullptr;
};

Ftdi g_ftdi; // one library per process, as the driver binds it

// The symbol is cast to whatever type the target pointer has. Nothing checks that type against the
// library, so the declarations in Ftdi must match the real prototypes exactly.
template <class F>
bool BindOne(F& to, const char* name)
{
    to = reinterpret_cast<F>(dlsym(g_ftdi.module, name));
    return to != nullptr;
}

// One open converter.
struct Device {
    // Owned by the device from CreateFile until CloseHandle frees it.
    ftdi_context* context = nullptr;
    FTTIMEOUTS timeouts{};
    // Set by a failed read or write; a later success does not clear it.
    DWORD lastError = 0;
};

// Calls with the device list of a fresh context; -1 when listing fails.
template <class Use>
int WithDevices(Use&& use)
{
    ftdi_context* context = g_ftdi.ftdi_new();
    if (!context)
        return -1;
    ftdi_device_list* list = nullptr;
    // Zero for vendor and product lets libftdi1 look for the ids it knows by default.
    const int count = g_ftdi.ftdi_usb_find_all(context, &list, 0, 0);
    int result = -1;
    if (count >= 0)
        result = use(context, list, count);
    // The list and the context end here, so the callback must copy out what it needs and keep no
    // pointer to either.
    if (list)
        g_ftdi.ftdi_list_free(&list);
    g_ftdi.ftdi_free(context);
    return result;
}

// Returns 0 on success, 6 for unusable arguments, 2 when no converter has the index, and 4 when
// libftdi1 fails. The bus is listed afresh at each call, so an index can mean another converter
// once one is plugged in or removed.
FT_STATUS ListDevices(void* arg1, void* arg2, DWORD flags)
{
    if (flags & FT_LIST_NUMBER_ONLY) {
        if (!arg1)
            return 6;
        const int count = WithDevices([](ftdi_context*, ftdi_device_list*, int n) { return n; });
        if (count < 0)
            return 4;
        *static_cast<DWORD*>(arg1) = static_cast<DWORD>(count);
        return 0;
    }
    if (!(flags & FT_LIST_BY_INDEX) || !arg2)
        return 6;
    // The index travels in the pointer value itself; arg1 is not dereferenced here.
    const auto index = static_cast<int>(reinterpret_cast<std::uintptr_t>(arg1));
    // The low two bits choose the text: flags 0x40000001 ask for the serial number, 0x40000002 for
    // the description. Any other low bits also give the description, and with it the larger buffer
    // size.
    const bool serial = (flags & 3) == FT_OPEN_BY_SERIAL_NUMBER;
    char* text = static_cast<char*>(arg2);
    const int size = serial ? kSerialTextSize : kDescriptionTextSize;
    const int found = WithDevices([&](ftdi_context* context, ftdi_device_list* list, int count) {
        if (index < 0 || index >= count)
            return 2;
        for (int i = 0; i < index; ++i)
            list = list->next;
        char got[128] = {};
        const int status = serial ? g_ftdi.ftdi_usb_get_strings(context, list->dev, nullptr, 0, nullptr, 0, got,
                                                                sizeof got)
                                  : g_ftdi.ftdi_usb_get_strings(context, list->dev, nullptr, 0, got, sizeof got,
                                                                nullptr, 0);
        if (status < 0)
            return 4;
        // The rest of the caller's buffer is cleared, as the library does.
        const std::size_t length = std::min(std::strlen(got), static_cast<std::size_t>(size - 1));
        // A description of 70 characters is cut to 63 and a NUL; a serial number of 8 characters
        // is followed by 8 zero bytes. The caller's buffer must therefore have the full 16 or 64
        // bytes, however short the text.
        std::memcpy(text, got, length);
        std::memset(text + length, 0, static_cast<std::size_t>(size) - length);
        return 0;
    });
    // Only a failed listing gives -1; the callback's own 0, 2 or 4 passes through as it is.
    return found < 0 ? 4u : static_cast<FT_STATUS>(found);
}

// Opens the converter whose serial number equals the name exactly; opening by description is not
// served. The handle is a Device that the caller must give back to CloseHandle.
FT_HANDLE CreateFile(const char* name, DWORD, DWORD, void*, DWORD, DWORD flags, void*)
{
    if (!name || !(flags & FT_OPEN_BY_SERIAL_NUMBER))
        return InvalidHandle();
    ftdi_context* context = g_ftdi.ftdi_new();
    if (!context)
        return InvalidHandle();
    bool opened = false;
    ftdi_device_list* list = nullptr;
    const int count = g_ftdi.ftdi_usb_find_all(context, &list, 0, 0);
    // A converter whose strings cannot be read is passed over, and a match that will not open does
    // not end the search.
    for (ftdi_device_list* at = list; count > 0 && at && !opened; at = at->next) {
        char serial[128] = {};
        if (g_ftdi.ftdi_usb_get_strings(context, at->dev, nullptr, 0, nullptr, 0, serial, sizeof serial) >= 0
            && std::strcmp(serial, name) == 0)
            opened = g_ftdi.ftdi_usb_open_dev(context, at->dev) >= 0;
    }
    if (list)
        g_ftdi.ftdi_list_free(&list);
    if (!opened) {
        g_ftdi.ftdi_free(context);
        return InvalidHandle();
    }
    auto* device = new Device;
    device->context = context;
    // In force until SetCommTimeouts: a read of 10 bytes may wait 10 * 1 + 500 = 510 ms in total,
    // or 500 ms after the last byte that arrived.
    device->timeouts = {500, 1, 500, 1, 500};
    return device;
}

BOOL CloseHandle(FT_HANDLE handle)
{
    auto* device = static_cast<Device*>(handle);
    // InvalidHandle() is -1 and not null, so both must be turned away before the pointer is used.
    // The other entry points test the same way.
    if (!device || handle == InvalidHandle())
        return 0;
    // The USB side is closed while its context still exists. Afterwards the handle points to freed
    // memory and must not be used again.
    g_ftdi.ftdi_usb_close(device->context);
    g_ftdi.ftdi_free(device->context);
    delete device;
    return 1;
}

// Returns early with what arrived once the total or the interval time-out ran out.
BOOL ReadFile(FT_HANDLE handle, void* buffer, DWORD count, DWORD* done, void*)
{
    auto* device = static_cast<Device*>(handle);
    if (!device || handle == InvalidHandle() || !done)
        return 0;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Widened to 64 bits before multiplying, since the product of two 32-bit values may not fit in
    // 32 bits.
    const auto total = std::chrono::milliseconds(
        static_cast<std::int64_t>(device->timeouts.ReadTotalTimeoutMultiplier) * count
        + device->timeouts.ReadTotalTimeoutConstant);
    const auto interval = std::chrono::milliseconds(device->timeouts.ReadIntervalTimeout);
    auto last = start;
    DWORD got = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (got < count) {
        const int n = g_ftdi.ftdi_read_data(device->context, bytes + got, static_cast<int>(count - got));
        if (n < 0) {
            device->lastError = 4;
            *done = got;
            return 0;
        }
        const auto now = Clock::now();
        // Arriving data restarts the interval and skips the time checks, so the time-outs are
        // weighed only when a read comes back empty.
        if (n > 0) {
            got += static_cast<DWORD>(n);
            last = now;
            continue;
        }
        // The interval counts only after the first byte, and an interval of 0 turns it off. With a
        // total of 0 the first empty read ends the call, which makes it a plain poll.
        if (now - start >= total || (got > 0 && interval.count() > 0 && now - last >= interval))
            break;
        // Keeps the wait from taking a whole processor while nothing arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    *done = got;
    // Running out of time is a success too: the caller has to compare *done with count to notice a
    // short read.
    return 1;
}

BOOL WriteFile(FT_HANDLE handle, const void* buffer, DWORD count, DWORD* done, void*)
{
    auto* device = static_cast<Device*>(handle);
    if (!device || handle == InvalidHandle() || !done)
        return 0;
    const int n = g_ftdi.ftdi_write_data(device->context, static_cast<const unsigned char*>(buffer),
                                         static_cast<int>(count));
    if (n < 0) {
        device->lastError = 10;
        *done = 0;
        return 0;
    }
    *done = static_cast<DWORD>(n);
    // The count is what libftdi1 reports as taken, which the caller should compare with what it
    // asked for.
    return 1;
}

BOOL SetCommTimeouts(FT_HANDLE handle, FTTIMEOUTS* timeouts)
{
    auto* device = static_cast<Device*>(handle);
    if (!device || handle == InvalidHandle() || !timeouts)
        return 0;
    // Copied whole, so the caller's record need not outlive the call; the next ReadFile uses the
    // new values.
    device->timeouts = *timeouts;
    return 1;
}

// The flags are ignored: both directions are purged whatever the caller asks for.
BOOL PurgeComm(FT_HANDLE handle, DWORD)
{
    auto* device = static_cast<Device*>(handle);
    if (!device || handle == InvalidHandle())
        return 0;
    return g_ftdi.ftdi_usb_purge_buffers(device->context) >= 0 ? 1 : 0;
}

DWORD GetLastError(FT_HANDLE handle)
{
    auto* device = static_cast<Device*>(handle);
    // A null or invalid handle has no Device to hold an error, so it gets the fixed code 1.
    return (device && handle != InvalidHandle()) ? device->lastError : 1;
}

// Asks nothing of the converter: the errors are reported as 0 for any handle, and the stored
// lastError stays.
BOOL ClearCommError(FT_HANDLE handle, DWORD* errors, void*)
{
    if (errors)
        *errors = 0;
    return handle && handle != InvalidHandle();
}

BOOL GetCommModemStatus(FT_HANDLE handle, DWORD* status)
{
    if (status)
        *status = 0;
    return handle && handle != InvalidHandle();
}

// The entry points, offered only when every libftdi1 function they need was found.
class LibftdiLibrary : public Library {
public:
    explicit LibftdiLibrary(bool complete) : m_complete(complete) {}
    ~LibftdiLibrary() override
    {
        // From here on the entry points handed out by Bind must not be called, as they go through
        // g_ftdi, whose pointers become null. The null module lets LoadLibftdi bind again.
        dlclose(g_ftdi.module);
        g_ftdi = Ftdi();
    }

    void* Bind(const char* name) override
    {
        // With one function missing no entry point is offered at all, so none can run into a null
        // pointer in g_ftdi.
        if (!m_complete)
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

private:
    bool m_complete;
};

} // namespace

std::unique_ptr<Library> LoadLibftdi()
{
    if (g_ftdi.module)
        return nullptr; // one binding at a time
    // RTLD_NOW resolves the library's own needs at once, so a broken installation fails here and
    // not in the middle of a transfer.
    g_ftdi.module = dlopen(LibraryName(), RTLD_NOW | RTLD_LOCAL);
    if (!g_ftdi.module)
        return nullptr;
    // Stops at the first name that is missing and leaves the pointers after it null.
    const bool complete = BindOne(g_ftdi.ftdi_new, "ftdi_new") && BindOne(g_ftdi.ftdi_free, "ftdi_free")
                          && BindOne(g_ftdi.ftdi_usb_find_all, "ftdi_usb_find_all")
                          && BindOne(g_ftdi.ftdi_list_free, "ftdi_list_free")
                          && BindOne(g_ftdi.ftdi_usb_get_strings, "ftdi_usb_get_strings")
                          && BindOne(g_ftdi.ftdi_usb_open_dev, "ftdi_usb_open_dev")
                          && BindOne(g_ftdi.ftdi_usb_close, "ftdi_usb_close")
                          && BindOne(g_ftdi.ftdi_read_data, "ftdi_read_data")
                          && BindOne(g_ftdi.ftdi_write_data, "ftdi_write_data")
                          && BindOne(g_ftdi.ftdi_usb_purge_buffers, "ftdi_usb_purge_buffers");
    // Handed out even when incomplete: its destructor is what closes the module and frees g_ftdi
    // for another try.
    return std::make_unique<LibftdiLibrary>(complete);
}

} // namespace d2xx
