#pragma once

#include "comms/gateway_driver.h"
#include "platform/d2xx.h"

#include <string>
#include <vector>

// The gateway's byte stream over the maker's USB gateway devices, through
// the D2XX-style layer bound at the first open. Sets only the timeouts;
// every other device setting stays as the device has it.
class CGatewayDriver_FT_Win32 : public CGatewayDriverBase {
public:
    bool Open() override = 0;
    void Close() override;
    void CloseNoShutDown() override;
    void Flush() override;
    bool IsOpen() override;
    std::string GetDescription() override { return m_description; }
    int GetCapabilities() override { return 2; }
    void Read(int count, std::uint8_t* buffer, int& received) override;
    void Write(int count, const std::uint8_t* data) override;
    void PushTimeout(int milliseconds) override;
    int PopTimeout() override;
    void ClearTimeouts() override;
    int GetOverlapLimit() override { return 0; }

    virtual void SetReadTimeout(int milliseconds);
    virtual int GetSelectedDeviceNumber() = 0;
    virtual void LoadDriverLibrary();
    virtual void UnloadDriverLibrary();

    void SetTimeouts(const d2xx::FTTIMEOUTS& timeouts);
    static std::string StatusText(d2xx::FT_STATUS status);
    // Whether the library is bound (process-wide).
    static bool IsLibraryLoaded();

protected:
    // The timeouts with the innermost extra added to the read total.
    void ApplyTimeouts(int extra);
    // Throws kind 3 after closing the handle.
    [[noreturn]] void Fail(int code, const std::string& message);

    d2xx::FTTIMEOUTS m_timeouts{500, 1, 500, 1, 500};
    d2xx::FT_HANDLE m_handle = d2xx::InvalidHandle();
    int m_deviceNumber = 0;
    std::string m_description = "No USB Connection";
};

// The driver the program makes: chooses a device by the numbers in the
// serial-number texts, best accepted number first, and reopens that device by
// itself before any operation once its handle was closed.
class CGatewayDriver_FT_Win32_Persist : public CGatewayDriver_FT_Win32 {
public:
    CGatewayDriver_FT_Win32_Persist() = default;

    // Best first; set before Open.
    void SetAcceptedNumbers(std::vector<int> numbers) { m_accepted = std::move(numbers); }

    bool Open() override;
    void Flush() override;
    void Read(int count, std::uint8_t* buffer, int& received) override;
    void Write(int count, const std::uint8_t* data) override;
    void PushTimeout(int milliseconds) override;
    int PopTimeout() override;
    void ClearTimeouts() override;
    int GetSelectedDeviceNumber() override;
    void UnloadDriverLibrary() override;

    int GetSelectedIndex() const { return m_deviceIndex; }
    const char* GetSerialText() const { return m_serial; }

private:
    void SelectFTDevice(const std::vector<int>& accepted);
    bool OpenSelectedDevice();

    int m_deviceIndex = -1;
    char m_serial[d2xx::kSerialTextSize] = {};
    std::vector<int> m_accepted;
};
