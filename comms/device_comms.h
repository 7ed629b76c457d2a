#pragma once

#include "comms/comms_protocol.h"
#include "comms/commsexception.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <semaphore>
#include <set>
#include <string>

// The device side of every link: forwards memory operations to the
// transport it owns, one at a time, and checks after each one whether the
// device has halted. A busy object refuses at once (returns 0).
class CDeviceComms : public CommsProtocol {
public:
    CDeviceComms(const std::string& deviceName, const std::set<eHALT_REASON>& toleratedHaltReasons);
    ~CDeviceComms() override;
    CDeviceComms(const CDeviceComms&) = delete;
    CDeviceComms& operator=(const CDeviceComms&) = delete;

    int Write(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
              ProgressCallback callback = nullptr, void* context = nullptr) override;
    int Read(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
             ProgressCallback callback = nullptr, void* context = nullptr) override;
    int Verify(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
               ProgressCallback callback = nullptr, void* context = nullptr) override;
    int WriteSwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                     ProgressCallback callback = nullptr, void* context = nullptr) override;
    int ReadSwapped(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                    ProgressCallback callback = nullptr, void* context = nullptr) override;
    int VerifySwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                      ProgressCallback callback = nullptr, void* context = nullptr) override;
    int EraseFlash(int area, std::uint32_t offset, int length) override;
    std::string GetDescription() override;
    int GetOverlapLimit() override;
    void SetResendNotice(ResendNotice notice) override;

    virtual void SetDeviceName(const std::string& name) { m_deviceName = name; }
    virtual std::string GetDeviceName() { return m_deviceName; }
    virtual std::uint32_t GetSerialNumber();
    virtual bool IsDifferentDevice();
    // 0 when running or not readable. Takes no lock and checks no halt.
    virtual std::uint16_t GetHaltReason();
    virtual std::uint16_t GetConfigVersion();
    virtual std::string GetCopyrightText();
    virtual std::uint32_t GetDeviceId();
    // The loader's version word (507 is 5.07), from area 2.
    virtual std::int16_t GetLoaderVersion();
    // How long the device may take to come back after a reset: 20 s through
    // an IP gateway, else 0.
    virtual unsigned GetReconnectSeconds();
    // Asks the device to stay in its loader; false when busy.
    virtual bool Halt();
    virtual void ClearHalt();
    virtual void SetHaltCommand();
    virtual void ClearHaltCommand();
    virtual void UseMaxWriteBlockSize();
    virtual void SetWriteBlockSize(int size);
    virtual int GetWriteBlockSize();
    virtual void UseMaxReadBlockSize();
    virtual void SetReadBlockSize(int size);
    virtual int GetReadBlockSize();
    virtual void SetRetries(int retries);
    virtual void CheckHalted() = 0;

    void Reset();
    void Restart(int waitMs);
    void IgnoreHaltReason(eHALT_REASON reason) { m_toleratedHaltReasons.insert(reason); }
    void RemoveIgnoredHaltReason(eHALT_REASON reason) { m_toleratedHaltReasons.erase(reason); }
    void IgnoreConfigHaltReasons();
    void ClearIgnoredHaltReasons() { m_toleratedHaltReasons.clear(); }
    void SuppressHaltCheck(bool suppress) { m_haltCheckSuppressed = suppress; }
    std::string GetLoaderName() const { return m_loaderName; }
    CTransportComms* GetTransport() { return m_transport; }

    // How the object waits for the device; tests pass a clock.
    void SetPause(std::function<void(int milliseconds)> pause) { m_pause = std::move(pause); }

protected:
    // The transport every operation goes to, owned from now on.
    void SetTransport(std::unique_ptr<CTransportComms> transport);
    // The halt check as the concrete classes run it.
    void CheckHaltedDefault();
    bool IsInternalOperation() const { return m_internalOperation; }
    // While set, the halt check does nothing; for the concrete classes' own
    // control sequences.
    void SetInternalOperation(bool internal) { m_internalOperation = internal; }
    bool IsHaltCheckSuppressed() const { return m_haltCheckSuppressed; }
    const std::set<eHALT_REASON>& ToleratedHaltReasons() const { return m_toleratedHaltReasons; }
    void Pause(int milliseconds);

    std::string m_deviceName;
    std::uint16_t m_rememberedConfigVersion = 0;
    std::uint32_t m_rememberedSerialNumber = 0;
    std::uint32_t m_rememberedDeviceId = 0;
    std::string m_stayInLoaderText = "WFTSTAY ";
    std::string m_loaderName = "LOADER";
    std::uint32_t m_serialNumberBase = 1362;

private:
    template <typename Call>
    int Guarded(Call call);
    void WriteControlWord(std::uint32_t offset, std::uint16_t value);

    std::set<eHALT_REASON> m_toleratedHaltReasons;
    bool m_internalOperation = false;
    bool m_haltCheckSuppressed = false;
    std::unique_ptr<CTransportComms> m_ownedTransport;
    CTransportComms* m_transport = nullptr;
    std::binary_semaphore m_lock{1};
    std::function<void(int)> m_pause;
};

// Inserts the halt reasons of a missing, invalid or incompatible configuration.
void BuildConfigHaltReasons(std::set<eHALT_REASON>& reasons);
// n / 100, (n / 10) % 10 and n % 10, dotted.
std::string FormatFirmwareVersion(std::int16_t n);
// "Install Version" and "Display Module Version" of the machine's application
// key; "" when absent. Raise Exception "Cannot access application registry
// key" when the key cannot be opened.
std::string GetInstallVersion();
std::string GetDisplayModuleVersion();
