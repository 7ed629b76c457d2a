#pragma once

#include "comms/commsexception.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDashComms;

// The halt reasons of a logger that still takes a test or a password: those
// of its configuration, and disabled (7).
std::set<eHALT_REASON> ConfigAndDisabledHaltReasons();

// The device side of an online window: a CDashComms of the window's own over
// the current connection (interactive, identity remembered), made on first
// use; the device type checked once per comms object; operations retried
// through the program's comms exception handler under the window's caption.
class COnlineDeviceAccess {
public:
    static constexpr int kRetryLimit = 4;
    using Pause = std::function<void(int milliseconds)>;
    using CommsMaker = std::function<std::unique_ptr<CDashComms>(const std::set<eHALT_REASON>& tolerated)>;

    explicit COnlineDeviceAccess(std::string caption, std::set<eHALT_REASON> tolerated = {});
    ~COnlineDeviceAccess();
    COnlineDeviceAccess(const COnlineDeviceAccess&) = delete;
    COnlineDeviceAccess& operator=(const COnlineDeviceAccess&) = delete;

    const std::string& GetCaption() const { return m_caption; }

    // The comms object, made when missing; a device of another type raises
    // CCommsBadDeviceException and is checked again at the next call.
    CDashComms& Comms();
    // The comms object, made when missing, for a read that needs no device
    // type check.
    CDashComms& UncheckedComms() { return Connection(); }
    bool HasComms() const { return m_comms != nullptr; }
    // Drops the connection so that another part of the program can talk to
    // the device.
    void Release();
    bool IsDeviceChecked() const { return m_deviceChecked; }
    void ClearDeviceChecked() { m_deviceChecked = false; }

    // Runs the operation until it gets through or the handler gives up (its
    // retry question, or quiet collection); false then. Only comms failures
    // are handled.
    bool Retry(const std::function<void()>& operation);

    // count 32-bit values of the area: bytes swapped in each word, then the
    // two words of every value exchanged. Both answer the bytes the comms
    // object moved (none while another operation holds it); checkDevice
    // false reads without the device type check.
    int Read32(int area, std::uint32_t offset, std::vector<std::int32_t>& values, bool checkDevice = true);
    // 16-bit values of the area, bytes swapped in each word.
    int Read16(int area, std::uint32_t offset, std::vector<std::int16_t>& values, bool checkDevice = true);
    // The CRC of the device's configuration (area 16, offset 0); false,
    // leaving crc alone, while the device is halted for a configuration
    // reason.
    bool ReadConfigCrc(std::uint32_t& crc);

    // Waits go through one clock, which tests replace.
    void SetPause(Pause pause);
    // Runs each wait of a replaced clock; a session that reads on a worker
    // thread hands the waits back to its own thread with it.
    using PauseRunner = std::function<void(const std::function<void()>& pause)>;
    void SetPauseRunner(PauseRunner runner) { m_pauseRunner = std::move(runner); }
    void Wait(int milliseconds);
    // The steady clock, moved on by the waits a test's pause stands in for.
    std::chrono::steady_clock::time_point Now() const;
    // Asks until done answers true, every intervalMs, until limitMs have
    // passed on the clock since the first question; false when the time ran
    // out.
    bool PollUntil(const std::function<bool()>& done, int intervalMs, int limitMs);

    // Tests make the comms object over their own transport.
    void SetCommsMaker(CommsMaker maker) { m_maker = std::move(maker); }

private:
    // The comms object, made when missing, its device not yet checked.
    CDashComms& Connection();
    void CheckDevice();
    void RunPause(int milliseconds);

    std::string m_caption;
    std::set<eHALT_REASON> m_tolerated;
    std::unique_ptr<CDashComms> m_comms;
    bool m_deviceChecked = false;
    Pause m_pause;
    PauseRunner m_pauseRunner;
    std::chrono::milliseconds m_pausedFor {0};
    CommsMaker m_maker;
};
