#include "comms/usb_gateway_driver.h"

#include "comms/commsexception.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The library and its entry points, shared by every driver object.
struct Binding {
    std::unique_ptr<d2xx::Library> library;
    d2xx::ListDevicesFn ListDevices = nullptr;
    d2xx::CreateFileFn CreateFile = nullptr;
    d2xx::CloseHandleFn CloseHandle = nullptr;
    d2xx::ReadFileFn ReadFile = nullptr;
    d2xx::WriteFileFn WriteFile = nullptr;
    d2xx::SetCommTimeoutsFn SetCommTimeouts = nullptr;
    d2xx::PurgeCommFn PurgeComm = nullptr;
    d2xx::GetLastErrorFn GetLastError = nullptr;
    d2xx::ClearCommErrorFn ClearCommError = nullptr;
    d2xx::GetCommModemStatusFn GetCommModemStatus = nullptr;
};

Binding& Bound()
{
    static Binding binding;
    return binding;
}

template <class F>
bool Bind(F& to, const char* name)
{
    to = reinterpret_cast<F>(Bound().library->Bind(name));
    return to != nullptr;
}

constexpr int kKind = 3;

} // namespace

bool CGatewayDriver_FT_Win32::IsLibraryLoaded()
{
    return Bound().library != nullptr;
}

void CGatewayDriver_FT_Win32::LoadDriverLibrary()
{
    Binding& b = Bound();
    if (b.library)
        return;
    b.library = d2xx::LoadLibrary();
    if (!b.library)
        throw CCommsException(kKind, 5, std::string("Could not load ") + d2xx::LibraryName() + ".");
    const bool all = Bind(b.ListDevices, "FT_ListDevices") && Bind(b.CreateFile, "FT_W32_CreateFile")
                     && Bind(b.CloseHandle, "FT_W32_CloseHandle") && Bind(b.ReadFile, "FT_W32_ReadFile")
                     && Bind(b.WriteFile, "FT_W32_WriteFile") && Bind(b.SetCommTimeouts, "FT_W32_SetCommTimeouts")
                     && Bind(b.PurgeComm, "FT_W32_PurgeComm") && Bind(b.GetLastError, "FT_W32_GetLastError")
                     && Bind(b.ClearCommError, "FT_W32_ClearCommError")
                     && Bind(b.GetCommModemStatus, "FT_W32_GetCommModemStatus");
    if (!all) {
        UnloadDriverLibrary();
        throw CCommsException(kKind, 4, std::string("Incorrect version of ") + d2xx::LibraryName() + " found.");
    }
}

void CGatewayDriver_FT_Win32::UnloadDriverLibrary()
{
    Binding& b = Bound();
    if (b.library)
        b = Binding();
}

bool CGatewayDriver_FT_Win32::IsOpen()
{
    return IsLibraryLoaded() && m_handle != d2xx::InvalidHandle();
}

void CGatewayDriver_FT_Win32::Close()
{
    if (m_handle != d2xx::InvalidHandle() && IsLibraryLoaded())
        Bound().CloseHandle(m_handle);
    m_handle = d2xx::InvalidHandle();
}

void CGatewayDriver_FT_Win32::CloseNoShutDown()
{
    Close();
}

void CGatewayDriver_FT_Win32::Fail(int code, const std::string& message)
{
    Close();
    throw CCommsException(kKind, code, message);
}

void CGatewayDriver_FT_Win32::Flush()
{
    if (!IsOpen())
        return;
    if (!Bound().PurgeComm(m_handle, d2xx::FT_PURGE_TX_RX))
        Fail(1, "Error while Flushing the USB driver");
}

void CGatewayDriver_FT_Win32::Read(int count, std::uint8_t* buffer, int& received)
{
    if (!IsOpen())
        return;
    received = 0;
    if (count <= 0)
        return;
    d2xx::DWORD done = 0;
    if (!Bound().ReadFile(m_handle, buffer, static_cast<d2xx::DWORD>(count), &done, nullptr))
        Fail(static_cast<int>(0x80000002u), "Unable to read data from the USB device");
    // Never more than was asked for, whatever the library says.
    received = static_cast<int>(std::min<d2xx::DWORD>(done, static_cast<d2xx::DWORD>(count)));
}

void CGatewayDriver_FT_Win32::Write(int count, const std::uint8_t* data)
{
    if (!IsOpen())
        return;
    d2xx::DWORD done = 0;
    if (!Bound().WriteFile(m_handle, data, static_cast<d2xx::DWORD>(count), &done, nullptr)
        || done < static_cast<d2xx::DWORD>(count))
        Fail(static_cast<int>(0x80000003u), "Unable to write data to the USB device");
}

void CGatewayDriver_FT_Win32::ApplyTimeouts(int extra)
{
    d2xx::FTTIMEOUTS applied = m_timeouts;
    applied.ReadTotalTimeoutConstant += static_cast<d2xx::DWORD>(extra);
    SetTimeouts(applied);
}

void CGatewayDriver_FT_Win32::PushTimeout(int milliseconds)
{
    PushTimeoutEntry(milliseconds);
    if (IsOpen())
        ApplyTimeouts(GetExtraTimeout());
}

int CGatewayDriver_FT_Win32::PopTimeout()
{
    const int value = PopTimeoutEntry();
    if (IsOpen())
        ApplyTimeouts(GetExtraTimeout());
    return value;
}

void CGatewayDriver_FT_Win32::ClearTimeouts()
{
    CGatewayDriverBase::ClearTimeouts();
    if (IsOpen())
        SetTimeouts(m_timeouts);
}

void CGatewayDriver_FT_Win32::SetReadTimeout(int milliseconds)
{
    m_timeouts.ReadTotalTimeoutConstant = static_cast<d2xx::DWORD>(milliseconds);
    if (IsOpen())
        SetTimeouts(m_timeouts);
}

void CGatewayDriver_FT_Win32::SetTimeouts(const d2xx::FTTIMEOUTS& timeouts)
{
    d2xx::FTTIMEOUTS copy = timeouts;
    if (!Bound().SetCommTimeouts(m_handle, &copy))
        throw CCommsException(kKind, 10, "Error configuring timeouts on " + m_description);
}

std::string CGatewayDriver_FT_Win32::StatusText(d2xx::FT_STATUS status)
{
    static const char* const texts[] = {
        "Invalid device handle", "Device not found", "Device not open", "IO Error", "Insufficient resources",
        "Invalid parameter", "Invalid baud rate", "Device not opened for erase", "Device not opened for write",
        "Failed to write to device", "Device EEPROM read failed", "Device EEPROM write failed",
        "Device EEPROM erase failed", "Device EEPROM not present", "Device EEPROM not programmed",
        "Invalid args", "Not supported",
    };
    if (status >= 1 && status <= 17)
        return texts[status - 1];
    return "Unrecognised error";
}

// ---------------------------------------------------------------------------

bool CGatewayDriver_FT_Win32_Persist::Open()
{
    LoadDriverLibrary();
    if (m_deviceIndex < 0)
        SelectFTDevice(m_accepted);
    OpenSelectedDevice();
    return IsOpen();
}

void CGatewayDriver_FT_Win32_Persist::SelectFTDevice(const std::vector<int>& accepted)
{
    if (!IsLibraryLoaded() || accepted.empty())
        return;
    m_deviceIndex = -1;
    m_deviceNumber = 0;
    std::memset(m_serial, 0, sizeof m_serial);
    m_description.clear();

    d2xx::DWORD count = 0;
    if (Bound().ListDevices(&count, nullptr, d2xx::FT_LIST_NUMBER_ONLY) != 0 || count == 0)
        throw CCommsException(kKind, 6, "No Quarn USB devices found");
    int chosenIndex = -1;
    int chosenNumber = 0;
    std::size_t chosenRank = accepted.size();
    char chosenSerial[d2xx::kSerialTextSize] = {};
    for (d2xx::DWORD i = 0; i < count; ++i) {
        char serial[d2xx::kSerialTextSize] = {};
        if (Bound().ListDevices(reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)), serial,
                                d2xx::FT_LIST_BY_INDEX | d2xx::FT_OPEN_BY_SERIAL_NUMBER)
            != 0)
            continue;
        serial[sizeof serial - 1] = 0;
        // The leading digits, bounded so that a long text cannot overflow.
        long long number = 0;
        for (const char* c = serial; *c >= '0' && *c <= '9' && number < 100000000; ++c)
            number = number * 10 + (*c - '0');
        if (number == 0)
            continue;
        std::size_t rank = 0;
        while (rank < accepted.size() && accepted[rank] != number)
            ++rank;
        if (rank == accepted.size() || (chosenIndex >= 0 && chosenRank <= rank))
            continue;
        chosenIndex = static_cast<int>(i);
        chosenNumber = static_cast<int>(number);
        chosenRank = rank;
        std::memcpy(chosenSerial, serial, sizeof chosenSerial);
        chosenSerial[15] = 0;
    }
    if (chosenIndex < 0)
        throw CCommsException(kKind, 8, "Could not find a Quarn USB device supported by this product");
    char description[d2xx::kDescriptionTextSize] = {};
    const d2xx::FT_STATUS status
        = Bound().ListDevices(reinterpret_cast<void*>(static_cast<std::uintptr_t>(chosenIndex)), description,
                              d2xx::FT_LIST_BY_INDEX | d2xx::FT_OPEN_BY_DESCRIPTION);
    if (status != 0) {
        char number[32];
        std::snprintf(number, sizeof number, "%04X", static_cast<unsigned>(chosenNumber));
        throw CCommsException(kKind, 7,
                              "Error getting Description for Quarn USB device " + std::to_string(chosenIndex)
                                  + " serial 0x" + number + " (" + StatusText(status) + ")");
    }
    description[sizeof description - 1] = 0;
    m_deviceIndex = chosenIndex;
    m_deviceNumber = chosenNumber;
    std::memcpy(m_serial, chosenSerial, sizeof m_serial);
    m_description = std::string("USB to ") + description;
    if (m_description.size() > 255)
        m_description.resize(255);
}

bool CGatewayDriver_FT_Win32_Persist::OpenSelectedDevice()
{
    if (m_handle == d2xx::InvalidHandle() && IsLibraryLoaded() && m_deviceIndex >= 0) {
        const d2xx::FT_HANDLE handle
            = Bound().CreateFile(m_serial, 0xC0000000u, 0, nullptr, 3, 0x81, nullptr);
        if (handle == d2xx::InvalidHandle() || handle == nullptr)
            throw CCommsException(kKind, static_cast<int>(0x80000009u), "Unable to open device " + m_description);
        m_handle = handle;
        SetTimeouts(m_timeouts);
    }
    return IsOpen();
}

void CGatewayDriver_FT_Win32_Persist::Flush()
{
    if (OpenSelectedDevice())
        CGatewayDriver_FT_Win32::Flush();
}

void CGatewayDriver_FT_Win32_Persist::Read(int count, std::uint8_t* buffer, int& received)
{
    if (OpenSelectedDevice())
        CGatewayDriver_FT_Win32::Read(count, buffer, received);
}

void CGatewayDriver_FT_Win32_Persist::Write(int count, const std::uint8_t* data)
{
    if (OpenSelectedDevice())
        CGatewayDriver_FT_Win32::Write(count, data);
}

void CGatewayDriver_FT_Win32_Persist::PushTimeout(int milliseconds)
{
    OpenSelectedDevice();
    CGatewayDriver_FT_Win32::PushTimeout(milliseconds);
}

int CGatewayDriver_FT_Win32_Persist::PopTimeout()
{
    OpenSelectedDevice();
    return CGatewayDriver_FT_Win32::PopTimeout();
}

void CGatewayDriver_FT_Win32_Persist::ClearTimeouts()
{
    if (OpenSelectedDevice())
        CGatewayDriver_FT_Win32::ClearTimeouts();
}

int CGatewayDriver_FT_Win32_Persist::GetSelectedDeviceNumber()
{
    return m_deviceIndex >= 0 ? m_deviceNumber : 0;
}

void CGatewayDriver_FT_Win32_Persist::UnloadDriverLibrary()
{
    CGatewayDriver_FT_Win32::UnloadDriverLibrary();
    m_deviceIndex = -1;
}
