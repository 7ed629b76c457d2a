#include "comms/device_comms.h"

#include "comms/can_comms.h"
#include "comms/gateway_comms_protocol.h"
#include "comms/gateway_to_can_comms_protocol.h"
#include "comms/memory_areas.h"
#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Releases the lock on every way out.
class LockRelease {
public:
    explicit LockRelease(std::binary_semaphore& lock) : m_lock(lock) {}
    ~LockRelease() { m_lock.release(); }
    LockRelease(const LockRelease&) = delete;
    LockRelease& operator=(const LockRelease&) = delete;

private:
    std::binary_semaphore& m_lock;
};

// Sets a flag for the lifetime of the object.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

std::uint32_t SwapHalves(const std::uint8_t* bytes)
{
    // Read swapped, the buffer holds each 16-bit word in host order.
    std::uint16_t high;
    std::uint16_t low;
    std::memcpy(&high, bytes, 2);
    std::memcpy(&low, bytes + 2, 2);
    return (std::uint32_t(high) << 16) | low;
}

} // namespace

CDeviceComms::CDeviceComms(const std::string& deviceName, const std::set<eHALT_REASON>& toleratedHaltReasons)
    : m_deviceName(deviceName)
    , m_toleratedHaltReasons(toleratedHaltReasons)
{
}

CDeviceComms::~CDeviceComms() = default;

void CDeviceComms::SetTransport(std::unique_ptr<CTransportComms> transport)
{
    m_ownedTransport = std::move(transport);
    m_transport = m_ownedTransport.get();
}

void CDeviceComms::Pause(int milliseconds)
{
    if (m_pause)
        m_pause(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

template <typename Call>
int CDeviceComms::Guarded(Call call)
{
    if (!m_lock.try_acquire())
        return 0;
    // The halt check reads the device too: it runs under the same lock, so
    // another thread's operation cannot come between.
    LockRelease release(m_lock);
    if (!m_transport)
        return 0;
    const int result = call(*m_transport);
    CheckHalted();
    return result;
}

int CDeviceComms::Write(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                        ProgressCallback callback, void* context)
{
    return Guarded([&](CTransportComms& t) { return t.Write(buffer, length, area, offset, callback, context); });
}

int CDeviceComms::Read(std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback callback,
                       void* context)
{
    return Guarded([&](CTransportComms& t) { return t.Read(buffer, length, area, offset, callback, context); });
}

int CDeviceComms::Verify(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                         ProgressCallback callback, void* context)
{
    return Guarded([&](CTransportComms& t) { return t.Verify(buffer, length, area, offset, callback, context); });
}

int CDeviceComms::WriteSwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                               ProgressCallback callback, void* context)
{
    return Guarded(
        [&](CTransportComms& t) { return t.WriteSwapped(buffer, length, area, offset, callback, context); });
}

int CDeviceComms::ReadSwapped(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                              ProgressCallback callback, void* context)
{
    return Guarded(
        [&](CTransportComms& t) { return t.ReadSwapped(buffer, length, area, offset, callback, context); });
}

int CDeviceComms::VerifySwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                                ProgressCallback callback, void* context)
{
    return Guarded(
        [&](CTransportComms& t) { return t.VerifySwapped(buffer, length, area, offset, callback, context); });
}

int CDeviceComms::EraseFlash(int area, std::uint32_t offset, int length)
{
    return Guarded([&](CTransportComms& t) { return t.EraseFlash(area, offset, length); });
}

std::string CDeviceComms::GetDescription()
{
    return m_transport ? m_transport->GetDescription() : std::string();
}

int CDeviceComms::GetOverlapLimit()
{
    return m_transport ? m_transport->GetOverlapLimit() : 0;
}

void CDeviceComms::SetResendNotice(ResendNotice notice)
{
    if (m_transport)
        m_transport->SetResendNotice(std::move(notice));
}

std::uint32_t CDeviceComms::GetSerialNumber()
{
    std::uint8_t bytes[4] = {};
    ReadSwapped(bytes, 4, MemoryArea::SerialNumber, 0);
    return (SwapHalves(bytes) - m_serialNumberBase) / 2u;
}

bool CDeviceComms::IsDifferentDevice()
{
    if (m_rememberedSerialNumber == 0)
        return false;
    try {
        return GetSerialNumber() != m_rememberedSerialNumber;
    } catch (...) {
        return true;
    }
}

std::uint16_t CDeviceComms::GetHaltReason()
{
    if (!m_transport)
        return 0;
    if (auto* cable = dynamic_cast<CCANComms*>(m_transport)) {
        if (!(cable->GetLastStatus() & 4u))
            return 0;
    }
    std::uint16_t reason = 0;
    m_transport->ReadSwapped(reinterpret_cast<std::uint8_t*>(&reason), 2, MemoryArea::Control,
                             ControlWord::HaltReason);
    return reason;
}

std::uint16_t CDeviceComms::GetConfigVersion()
{
    std::uint16_t word = 0;
    ReadSwapped(reinterpret_cast<std::uint8_t*>(&word), 2, MemoryArea::ConfigVersion, 0);
    return word;
}

std::string CDeviceComms::GetCopyrightText()
{
    char text[kIdentificationSize] = {};
    Read(reinterpret_cast<std::uint8_t*>(text), kIdentificationSize, MemoryArea::Identification, 0);
    text[kIdentificationSize - 1] = 0;
    return text;
}

std::uint32_t CDeviceComms::GetDeviceId()
{
    std::uint8_t bytes[4] = {};
    ReadSwapped(bytes, 4, MemoryArea::DeviceId, 0);
    return SwapHalves(bytes);
}

std::int16_t CDeviceComms::GetLoaderVersion()
{
    std::uint8_t bytes[2] = {};
    ReadSwapped(bytes, 2, MemoryArea::LoaderVersion, 0);
    std::int16_t version = 0;
    std::memcpy(&version, bytes, 2);
    return version;
}

unsigned CDeviceComms::GetReconnectSeconds()
{
    auto* gateway = dynamic_cast<CGatewayCommsProtocol*>(m_transport);
    if (!gateway || !gateway->GetDriver())
        return 0;
    return (gateway->GetDriver()->GetCapabilities() & 4) ? 20u : 0u;
}

bool CDeviceComms::Halt()
{
    if (!m_lock.try_acquire())
        return false;
    LockRelease release(m_lock);
    FlagScope internal(m_internalOperation);
    if (auto* cable = dynamic_cast<CCANComms*>(m_transport)) {
        std::uint8_t record[kCanRemoteRecordSize] = {};
        const int length = static_cast<int>(std::min<std::size_t>(m_stayInLoaderText.size(), 8));
        PutCanLong(record + 8, static_cast<std::uint32_t>(length));
        std::memcpy(record + 12, m_stayInLoaderText.data(), static_cast<std::size_t>(length));
        std::uint8_t out[kCanControlReplySize] = {};
        cable->GetCanDriver()->SetRemoteRequest(record, out);
    } else if (auto* gateway = dynamic_cast<CGatewayToCANCommsProtocol*>(m_transport)) {
        gateway->SetCanRemoteRequest(reinterpret_cast<const std::uint8_t*>(m_stayInLoaderText.data()),
                                     static_cast<int>(m_stayInLoaderText.size()));
    } else {
        throw ECommsFunctionInvalid();
    }
    Pause(500);
    return true;
}

void CDeviceComms::ClearHalt()
{
    if (!m_lock.try_acquire())
        return;
    LockRelease release(m_lock);
    FlagScope internal(m_internalOperation);
    if (auto* cable = dynamic_cast<CCANComms*>(m_transport)) {
        std::uint8_t record[kCanRemoteRecordSize] = {};
        PutCanLong(record, 0xFFFFFFFFu);
        std::uint8_t out[kCanControlReplySize] = {};
        cable->GetCanDriver()->SetRemoteRequest(record, out);
    } else if (auto* gateway = dynamic_cast<CGatewayToCANCommsProtocol*>(m_transport)) {
        gateway->ClearCanRemoteRequest();
    }
}

void CDeviceComms::WriteControlWord(std::uint32_t offset, std::uint16_t value)
{
    WriteSwapped(reinterpret_cast<const std::uint8_t*>(&value), 2, MemoryArea::Control, offset);
}

void CDeviceComms::SetHaltCommand()
{
    FlagScope internal(m_internalOperation);
    WriteControlWord(ControlWord::HaltRequest, ControlCommand::Halt);
    Pause(100);
}

void CDeviceComms::ClearHaltCommand()
{
    FlagScope internal(m_internalOperation);
    WriteControlWord(ControlWord::HaltRequest, 0);
    if (auto* gateway = dynamic_cast<CGatewayCommsProtocol*>(m_transport)) {
        if (!(gateway->GetTraits() & GW_TRAIT_KEEP_HANDLE))
            gateway->OnDeviceReset();
    }
    Pause(100);
}

void CDeviceComms::Reset()
{
    FlagScope internal(m_internalOperation);
    WriteControlWord(ControlWord::Command, ControlCommand::Reset);
    Pause(600);
    if (auto* gateway = dynamic_cast<CGatewayCommsProtocol*>(m_transport))
        gateway->OnDeviceReset();
}

void CDeviceComms::Restart(int waitMs)
{
    auto* gateway = dynamic_cast<CGatewayCommsProtocol*>(m_transport);
    if (gateway && (gateway->GetTraits() & (GW_TRAIT_RESTART_COMMAND | 0x10000u))) {
        FlagScope internal(m_internalOperation);
        WriteControlWord(ControlWord::Command, ControlCommand::Restart);
        Pause(600);
        gateway->OnDeviceReset();
        return;
    }
    Halt();
    if (waitMs > 0)
        Pause(waitMs);
    Reset();
}

void CDeviceComms::UseMaxWriteBlockSize()
{
    if (m_transport)
        m_transport->SetWriteBlockSize(-1);
}

void CDeviceComms::SetWriteBlockSize(int size)
{
    if (m_transport)
        m_transport->SetWriteBlockSize(size);
}

int CDeviceComms::GetWriteBlockSize()
{
    return m_transport ? m_transport->GetWriteBlockSize() : 0;
}

void CDeviceComms::UseMaxReadBlockSize()
{
    if (m_transport)
        m_transport->SetReadBlockSize(-1);
}

void CDeviceComms::SetReadBlockSize(int size)
{
    if (m_transport)
        m_transport->SetReadBlockSize(size);
}

int CDeviceComms::GetReadBlockSize()
{
    return m_transport ? m_transport->GetReadBlockSize() : 0;
}

void CDeviceComms::SetRetries(int retries)
{
    if (m_transport)
        m_transport->SetRetries(retries);
}

void CDeviceComms::IgnoreConfigHaltReasons()
{
    BuildConfigHaltReasons(m_toleratedHaltReasons);
}

void CDeviceComms::CheckHaltedDefault()
{
    if (m_internalOperation || m_haltCheckSuppressed)
        return;
    const std::uint16_t reason = GetHaltReason();
    if (reason == 0)
        return;
    if (m_toleratedHaltReasons.count(static_cast<eHALT_REASON>(reason)))
        return;
    throw CANHaltException(reason, m_deviceName, "");
}

void BuildConfigHaltReasons(std::set<eHALT_REASON>& reasons)
{
    for (eHALT_REASON r : {WRONG_CFG_VER, CFG_CRC_ERROR, BAD_CFG, GEXCFG_CRC, GEXCFG_HW_NUM, GEXCFG_SERIAL_NUM,
                           GEXCFG_VERSION, GEXCFG_PACKET_SIZE, GEXCFG_LEN})
        reasons.insert(r);
}

std::string FormatFirmwareVersion(std::int16_t n)
{
    return std::to_string(n / 100) + "." + std::to_string((n / 10) % 10) + "." + std::to_string(n % 10);
}

namespace {

std::string MachineText(const char* name)
{
    TRegistry registry;
    OpenAppMachineKey(registry);
    if (!registry.ValueExists(name))
        return std::string();
    return UnicodeToAnsi(registry.ReadString(name));
}

} // namespace

std::string GetInstallVersion()
{
    return MachineText("Install Version");
}

std::string GetDisplayModuleVersion()
{
    return MachineText("Display Module Version");
}
