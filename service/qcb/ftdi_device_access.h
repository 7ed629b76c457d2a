#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The QCB interfaces attached to the machine, and their byte streams. The
// USB library is loaded at run time, so that the service runs (without QCB
// discovery) where it is missing. Load and Unload run only while no listing
// or handle call can; the listing runs on one thread.
namespace USB::FTDI {

inline constexpr std::uint32_t kQcbUsbId = 0x0403DCD8;
// The negated status of an invalid parameter, as the listing gives it.
inline constexpr std::int32_t kInvalidParameter = -6;
// The negated status of a failed transfer or a closed handle.
inline constexpr std::int32_t kIoError = -4;
// The negated status of a bulk transfer that found nothing within its
// time-out.
inline constexpr std::int32_t kTimedOut = -7;

struct DeviceListEntry {
    // Held by this process.
    bool opened = false;
    // Bus number in the top byte, then the first three port numbers: the
    // same while the interface stays in its port.
    std::uint32_t locationId = 0;
    std::uint32_t usbId = 0;
    std::string description;
};

// An open interface. Reads and writes may come from any threads; Close from
// any thread, also while a read or write is blocked; Release last.
class IHandle {
public:
    // Blocks until the length has come; fewer, or a negated error code, when
    // the link failed or the handle was closed.
    virtual std::int32_t Read(std::uint8_t* buffer, std::int32_t length) = 0;
    // At most the length: what is there, or what comes first within the
    // wait (the library counts whole milliseconds, at least one); 0 when
    // nothing came, a negated error code when the link failed or the
    // handle was closed.
    virtual std::int32_t ReadWithin(std::uint8_t* buffer, std::int32_t length, std::chrono::milliseconds wait) = 0;
    // Bytes written, or a negated error code. After a failed write every
    // later one fails.
    virtual std::int32_t Write(const std::uint8_t* buffer, std::int32_t length) = 0;
    virtual std::uint32_t GetLocationId() = 0;
    // Ends blocked transfers within 100 ms and gives the device up.
    virtual void Close() = 0;
    virtual void Release() = 0;

protected:
    ~IHandle() = default;
};

// True once the libraries and all their entry points are bound; a second
// call loads nothing again.
bool Load();
// False when nothing was loaded.
bool Unload();
// 0, or a negated status: the list then keeps what it held.
std::int32_t RefreshDeviceList();
std::int32_t GetDeviceCount();
// 0, or kInvalidParameter past the end (the entry is left alone).
std::int32_t GetDeviceInfo(std::uint32_t index, DeviceListEntry& entry);
// Null when the interface is gone or another program holds it.
IHandle* Open(std::uint32_t locationId);

// Where Load finds the libraries and their entry points; tests put a fake
// in. Null gives the system's dynamic loader back.
struct LibraryLoader {
    void* (*open)(const char* name);
    void* (*symbol)(void* module, const char* name);
    // 0 on success.
    int (*close)(void* module);
};
void SetLibraryLoader(const LibraryLoader* loader);

// The names Load asks the loader for.
inline constexpr const char* kFtdiLibrary = "libftdi1.so.2";
inline constexpr const char* kUsbLibrary = "libusb-1.0.so.0";

} // namespace USB::FTDI
