/*
 * Keeps one comms object, made on demand, and runs the window's reads, retries and waits over it.
 * Checked access goes through Comms, which makes the object and then asks the device type once; a
 * comms failure caught by Retry clears that answer, so the next checked access asks again. Waits
 * go to the replaced pause when there is one, and their length is added to Now, so PollUntil runs
 * out without real time passing.
 */
#include "online/online_device_access.h"

#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "comms/memory_areas.h"

#include <QThread>

#include <algorithm>
#include <cstring>

std::set<eHALT_REASON> ConfigAndDisabledHaltReasons()
{
    std::set<eHALT_REASON> reasons;
    BuildConfigHaltReasons(reasons);
    reasons.insert(static_cast<eHALT_REASON>(7));
    return reasons;
}

COnlineDeviceAccess::COnlineDeviceAccess(std::string caption, std::set<eHALT_REASON> tolerated)
    : m_caption(std::move(caption)), m_tolerated(std::move(tolerated))
{
}

// Defined here because the header only declares CDashComms, and the unique_ptr needs the full type
// to delete it.
COnlineDeviceAccess::~COnlineDeviceAccess() = default;

CDashComms& COnlineDeviceAccess::Connection()
{
    if (!m_comms) {
        m_comms = m_maker ? m_maker(m_tolerated)
                          : std::make_unique<CDashComms>(kDashCommsInteractive | kDashCommsRememberIdentity, nullptr,
                                                         m_tolerated);
        m_deviceChecked = false;
        // Covers a pause set before the object existed; SetPause covers the other order.
        if (m_pause)
            m_comms->SetPause([this](int ms) { RunPause(ms); });
    }
    return *m_comms;
}

void COnlineDeviceAccess::CheckDevice()
{
    if (m_deviceChecked)
        return;
    if (!Connection().IsExpectedDeviceType())
        throw CCommsBadDeviceException();
    m_deviceChecked = true;
}

CDashComms& COnlineDeviceAccess::Comms()
{
    Connection();
    CheckDevice();
    return *m_comms;
}

void COnlineDeviceAccess::Release()
{
    m_comms.reset();
    m_deviceChecked = false;
}

bool COnlineDeviceAccess::Retry(const std::function<void()>& operation)
{
    // One handler serves all attempts of this call; one made inside the loop would start afresh at
    // each failure.
    CPWCommsExceptionHandler handler(m_caption, kRetryLimit);
    for (;;) {
        try {
            operation();
            return true;
        } catch (const CCommsException& e) {
            m_deviceChecked = false;
            if (!handler.HandleForDevice(e, m_comms.get()))
                return false;
        }
    }
}

int COnlineDeviceAccess::Read32(int area, std::uint32_t offset, std::vector<std::int32_t>& values, bool checkDevice)
{
    // Starts zeroed, so values that a short read does not reach come out as 0. The size of values
    // sets how much is read.
    std::vector<std::uint8_t> bytes(values.size() * 4);
    CDashComms& comms = checkDevice ? Comms() : Connection();
    const int read = comms.ReadSwapped(bytes.data(), static_cast<int>(bytes.size()), area, offset);
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint16_t words[2];
        std::memcpy(words, bytes.data() + 4 * i, 4);
        // The first word is the high half: words 1 and 2 give 0x00010002, 65538.
        const std::uint32_t value = (std::uint32_t {words[0]} << 16) | words[1];
        values[i] = static_cast<std::int32_t>(value);
    }
    return read;
}

int COnlineDeviceAccess::Read16(int area, std::uint32_t offset, std::vector<std::int16_t>& values, bool checkDevice)
{
    CDashComms& comms = checkDevice ? Comms() : Connection();
    return comms.ReadSwapped(reinterpret_cast<std::uint8_t*>(values.data()), static_cast<int>(values.size() * 2),
                             area, offset);
}

bool COnlineDeviceAccess::ReadConfigCrc(std::uint32_t& crc)
{
    // A device halted for its configuration must still answer the type check.
    CDashComms& comms = Connection();
    comms.IgnoreConfigHaltReasons();
    struct Restore {
        CDashComms& Comms;
        const std::set<eHALT_REASON>& Tolerated;
        // Runs on each way out, also when the type check or the read throws. Clearing drops the
        // window's own tolerated reasons too, so they are put back one by one.
        ~Restore()
        {
            Comms.ClearIgnoredHaltReasons();
            for (const eHALT_REASON reason : Tolerated)
                Comms.IgnoreHaltReason(reason);
        }
    } restore {comms, m_tolerated};
    CheckDevice();
    std::set<eHALT_REASON> configReasons;
    BuildConfigHaltReasons(configReasons);
    if (configReasons.count(static_cast<eHALT_REASON>(comms.GetHaltReason())) != 0)
        return false;
    std::uint8_t bytes[4] = {};
    comms.ReadSwapped(bytes, 4, MemoryArea::Configuration, 0);
    std::memcpy(&crc, bytes, 4);
    return true;
}

void COnlineDeviceAccess::SetPause(Pause pause)
{
    m_pause = std::move(pause);
    if (m_comms && m_pause)
        m_comms->SetPause([this](int ms) { RunPause(ms); });
}

void COnlineDeviceAccess::RunPause(int milliseconds)
{
    if (m_pauseRunner)
        m_pauseRunner([&] { m_pause(milliseconds); });
    else
        m_pause(milliseconds);
}

void COnlineDeviceAccess::Wait(int milliseconds)
{
    if (m_pause) {
        RunPause(milliseconds);
        // Only pauses made through Wait move the clock, not those the comms object asks for
        // itself. A negative wait adds nothing, so the clock never runs back.
        m_pausedFor += std::chrono::milliseconds(std::max(milliseconds, 0));
    } else {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
}

std::chrono::steady_clock::time_point COnlineDeviceAccess::Now() const
{
    return std::chrono::steady_clock::now() + m_pausedFor;
}

bool COnlineDeviceAccess::PollUntil(const std::function<bool()>& done, int intervalMs, int limitMs)
{
    // A steady clock does not wrap, so the difference is the time passed.
    const auto start = Now();
    for (;;) {
        // Asked before the time is looked at, so at least once even with a limit of 0. On a
        // replaced clock, an interval of 100 and a limit of 250 ask at 0, 100, 200 and 300, then
        // give up.
        if (done())
            return true;
        if (Now() - start >= std::chrono::milliseconds(limitMs))
            return false;
        Wait(intervalMs);
    }
}
