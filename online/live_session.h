#pragma once

#include "online/live_device.h"
#include "online/live_values.h"
#include "online/online_device_access.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CCommsExceptionHandler;
class CDashComms;
class CDeviceConfig;
class QTimer;

// One logger's live values over the current connection, for the windows
// that show them. A pass reads every live slot on the session's worker
// thread while the GUI thread waits without handling events, then publishes
// a copy of what it read; views take the copies and never the session's
// own store. The device writes of the live windows stop the polling while
// they run. All members are for the GUI thread unless they say otherwise.
class CLiveSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryLimit = 4;
    // The handler that decides what the user sees of a failed pass.
    using HandlerMaker = std::function<std::unique_ptr<CCommsExceptionHandler>()>;

    CLiveSession(LiveDevice device, std::string caption, QObject* parent = nullptr);
    ~CLiveSession() override;

    COnlineDeviceAccess& Access() { return m_access; }
    void SetHandlerMaker(HandlerMaker maker) { m_handlerMaker = std::move(maker); }
    void SetTickClock(std::function<std::uint32_t()> clock) { m_tickCount = std::move(clock); }
    void SetConfigReader(OnlineConfigReader reader) { m_reader = std::move(reader); }
    std::uint32_t TickNow() const { return m_tickCount ? m_tickCount() : 0; }
    // The logger's configuration through the session's reader.
    bool ReadConfiguration(std::unique_ptr<CDeviceConfig>& config) const;

    // The live slot table of a configuration: entry i the channel of slot i
    // (0 < i < n), is32 the slots whose channel is 32 bits wide. Emits
    // SlotsChanged; an empty table stops the passes from reading.
    void SetSlots(std::vector<std::int16_t> table, const std::vector<bool>& is32);
    int SlotCount() const { return static_cast<int>(m_slotTable.size()); }
    // The first slot 1 to n - 1 that carries the channel, else -1.
    int FindChannelSlot(std::int16_t channel) const;
    const TelemetrySlotIds& SlotIds() const { return *m_slotIds; }
    const TelemetryValueStore& Store() const { return m_store; }
    std::shared_ptr<const TelemetrySlotIds> Slots() const { return m_slotIds; }
    // A value put into the store before it is written, so that the views
    // show it until the next read.
    void SetStoreValue(std::int32_t value, int slot) { SetSlotValue(value, m_store, slot); }

    // Polling: a pass every period, stretched by slow reads.
    void Start(int periodMs);
    // No pass starts after this; a read under way is not published. Safe
    // from any thread.
    void Stop();
    // Pauses the passes while it lives; they go on when it goes unless they
    // were not running, or the session has stopped, is closing or is gone.
    class CHold {
    public:
        explicit CHold(CLiveSession& session);
        ~CHold();
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;

    private:
        QPointer<CLiveSession> m_session;
        bool m_resume;
    };
    [[nodiscard]] CHold Hold() { return CHold(*this); }
    // The timer of the passes, for the window that shows it as its own;
    // its tick is Poll. Pausing goes through Hold.
    QTimer* PassTimer() const { return m_timer; }
    // One pass, when the timer runs and no pass is under way.
    void Poll();
    bool IsPolling() const { return m_inPoll; }

    // The simulation switch and the device writes; each stops the timer
    // while it runs.
    void SetModeWord(std::uint16_t word) { m_modeWord = word; }
    std::uint16_t ModeWord() const { return m_modeWord; }
    void SetSimulation(bool on);
    bool IsSimulationOn() const { return m_simulationOn; }
    bool IsResyncPending() const { return m_resyncPending; }
    void WriteSlot(std::int32_t value, int slot);
    void SendBeacon(std::int16_t beaconId);
    QTimer* BeaconTimer() const { return m_beaconTimer; }
    void EndBeaconWait();
    // A device transfer of a window that reads its own areas on its own
    // timer and never starts the passes (zero sensors, test inputs, test
    // outputs, running totals): the connection is made here, the transfer
    // runs on the worker while this thread waits, and what it raised comes
    // back here. Nothing is published; the window takes what it read.
    void TransferOnWorker(const std::function<void()>& transfer);
    // Another window's device operation, with the timer stopped.
    void Run(const std::function<void()>& operation);
    // Lends the connection to another reader (the oscilloscope) with
    // simulation off and the passes paused; failed hears what the use
    // raised. Then the mode word goes back to the logger and the passes go
    // on when they ran before.
    void Lend(const std::function<void(CDashComms& comms)>& use,
              const std::function<void(const std::exception& e)>& failed);

    // The comms object, made when create is set and none is held.
    CDashComms* GetComms(bool create);
    void ReleaseComms();
    void RequestReload() { m_reloadRequested = true; }
    bool IsReloadRequested() const { return m_reloadRequested; }
    // Closing for good: no timer starts again.
    void ShutDown();
    // The owner goes while a pass is under way (its waits run on this
    // thread): the session leaves its owner, finishes the pass, switches
    // simulation off, lets the connection go and deletes itself.
    void EndAfterPass();
    bool IsClosing() const { return m_closing; }

signals:
    void SlotsChanged(std::shared_ptr<const TelemetrySlotIds> ids);
    void Sampled(std::shared_ptr<const TelemetryValueStore> sample);
    void Lost(const QString& reason);
    void Resumed();
    // Around the store of the first good read after the connection came
    // back: simulated values are collected from the old values and sent
    // again before the views see the new ones.
    void ResyncBegins();
    void ResyncEnds();
    // The end of every pass that read, good or not, at the pass's tick.
    void PassEnded(std::uint32_t tick);
    // A reload was asked for during the pass; the comms are released.
    void ReloadNeeded();
    void BeaconsActive(bool on);

private:
    // Runs the job on the worker and waits; its exception comes back here.
    // Meanwhile this thread runs what the worker hands back (OnOwnThread).
    void OnWorker(const std::function<void()>& job);
    // From the worker: runs the call on the session's thread and waits.
    void OnOwnThread(const std::function<void()>& call);
    void WorkerLoop();
    bool ReadLiveValues(CCommsExceptionHandler& handler);
    void StoreLiveValues(std::uint32_t tick);
    void ConnectionOk();
    void ConnectionLost(const QString& reason);
    template <class Write>
    void WithTimerStopped(Write write);

    std::string m_caption;
    COnlineDeviceAccess m_access;
    OnlineConfigReader m_reader;
    std::function<std::uint32_t()> m_tickCount;
    HandlerMaker m_handlerMaker;
    QTimer* m_timer;
    QTimer* m_beaconTimer;

    std::vector<std::int16_t> m_slotTable;
    std::shared_ptr<const TelemetrySlotIds> m_slotIds;
    TelemetryValueStore m_store;
    std::vector<std::int16_t> m_read16;
    std::vector<std::int32_t> m_read32;

    std::uint16_t m_modeWord = 0;
    bool m_simulationOn = false;
    bool m_resyncPending = false;
    bool m_reloadRequested = false;
    bool m_closing = false;
    bool m_inPoll = false;
    bool m_connectionOk = false;
    bool m_endAfterPass = false;
    bool m_lent = false;
    std::atomic<bool> m_stopped {false};

    // The worker: one job at a time, handed over under the mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_job;
    std::exception_ptr m_failure;
    bool m_jobDone = false;
    const std::function<void()>* m_handedBack = nullptr;
    std::exception_ptr m_handedBackFailure;
    bool m_handedBackDone = false;
    bool m_quit = false;
    std::thread m_worker;
};
