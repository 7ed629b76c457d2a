#pragma once

// A small D2XX-style layer of our own for USB serial converters: the entry
// points the USB gateway driver binds by name, in the Win32 style (nonzero
// for success, timeouts as a record). The program serves them from
// libftdi1, loaded at run time, so that a missing library costs only USB.

#include <cstdint>
#include <functional>
#include <memory>

namespace d2xx {

using FT_STATUS = std::uint32_t; // 0 is success
using FT_HANDLE = void*;
using DWORD = std::uint32_t;
using BOOL = int;

inline FT_HANDLE InvalidHandle()
{
    return reinterpret_cast<FT_HANDLE>(static_cast<std::intptr_t>(-1));
}

struct FTTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};

constexpr DWORD FT_LIST_NUMBER_ONLY = 0x80000000;
constexpr DWORD FT_LIST_BY_INDEX = 0x40000000;
constexpr DWORD FT_OPEN_BY_SERIAL_NUMBER = 1;
constexpr DWORD FT_OPEN_BY_DESCRIPTION = 2;
constexpr DWORD FT_PURGE_TX_RX = 12;
// Room the callers give for the texts, the NUL included.
constexpr int kSerialTextSize = 16;
constexpr int kDescriptionTextSize = 64;

// FT_ListDevices: with FT_LIST_NUMBER_ONLY, arg1 points to the count; with
// FT_LIST_BY_INDEX, arg1 is the index and arg2 the text buffer.
using ListDevicesFn = FT_STATUS (*)(void* arg1, void* arg2, DWORD flags);
using CreateFileFn = FT_HANDLE (*)(const char* name, DWORD access, DWORD share, void* security, DWORD creation,
                                   DWORD flags, void* templateFile);
using CloseHandleFn = BOOL (*)(FT_HANDLE handle);
using ReadFileFn = BOOL (*)(FT_HANDLE handle, void* buffer, DWORD count, DWORD* done, void* overlapped);
using WriteFileFn = BOOL (*)(FT_HANDLE handle, const void* buffer, DWORD count, DWORD* done, void* overlapped);
using SetCommTimeoutsFn = BOOL (*)(FT_HANDLE handle, FTTIMEOUTS* timeouts);
using PurgeCommFn = BOOL (*)(FT_HANDLE handle, DWORD flags);
using GetLastErrorFn = DWORD (*)(FT_HANDLE handle);
using ClearCommErrorFn = BOOL (*)(FT_HANDLE handle, DWORD* errors, void* status);
using GetCommModemStatusFn = BOOL (*)(FT_HANDLE handle, DWORD* status);

// A loaded library: its entry points by name, null for one it lacks.
class Library {
public:
    virtual ~Library() = default;
    virtual void* Bind(const char* name) = 0;
};

// The file the program loads, for messages.
const char* LibraryName();

// Loads the library; null when it cannot be loaded.
std::unique_ptr<Library> LoadLibrary();

// Tests serve the entry points themselves; an empty loader brings back the
// real library.
void SetLibraryLoader(std::function<std::unique_ptr<Library>()> loader);

} // namespace d2xx
