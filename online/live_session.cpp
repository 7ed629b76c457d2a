// The live session: the passes that read every live value, the simulation
// switch, simulated values and beacon commands.
#include "online/live_session.h"

#include "comms/command_words.h"
#include "comms/comms_exception_handler.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "device/device_config.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Picks the text by the dynamic type, because the callers catch plain std::exception; only the
// last branch takes what() as UTF-8.
QString MessageOf(const std::exception& e)
{
    if (const auto* comms = dynamic_cast<const CCommsException*>(&e))
        return AnsiToUnicode(comms->Text());
    if (const auto* exception = dynamic_cast<const Exception*>(&e))
        return exception->Message();
    return QString::fromUtf8(e.what());
}

// The value's two 16-bit halves exchanged.
std::int32_t SwapHalves(std::int32_t value)
{
    // Unsigned, so that the right shift brings in zeros for negative values too: 0x00012345
    // becomes 0x23450001.
    const auto bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>((bits << 16) | (bits >> 16));
}

} // namespace

CLiveSession::CLiveSession(LiveDevice device, std::string caption, QObject* parent)
    : QObject(parent),
      m_caption(caption),
      m_access(std::move(caption)),
      m_reader(std::move(device.Reader)),
      m_tickCount(std::move(device.TickCount)),
      m_timer(new QTimer(this)),
      m_beaconTimer(new QTimer(this)),
      m_slotIds(std::make_shared<const TelemetrySlotIds>())
{
    if (device.Comms)
        m_access.SetCommsMaker(std::move(device.Comms));
    if (device.Pause)
        m_access.SetPause(std::move(device.Pause));
    // The waits of a replaced clock run here, as they did before the reads
    // moved to the worker: they may touch what only this thread may.
    m_access.SetPauseRunner([this](const std::function<void()>& pause) {
        if (QThread::currentThread() == thread())
            pause();
        else
            OnOwnThread(pause);
    });
    connect(m_timer, &QTimer::timeout, this, &CLiveSession::Poll);
    connect(m_beaconTimer, &QTimer::timeout, this, &CLiveSession::EndBeaconWait);
    // Started last, when every member that the loop uses has been set up.
    m_worker = std::thread([this] { WorkerLoop(); });
}

// The worker sees m_quit only between jobs, so the join waits for a job under way. Destroying the
// session from a call which that job handed back would block for good, as the job waits for the
// call to end; EndAfterPass is the way out there.
CLiveSession::~CLiveSession()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void CLiveSession::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_job; });
        if (m_quit)
            return;
        // Taken out and cleared under the lock, so that the wait does not find the same job again.
        // The lock is then free while the job runs, which OnOwnThread needs to hand a call back.
        std::function<void()> job = std::move(m_job);
        m_job = nullptr;
        lock.unlock();
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_failure = failure;
        m_jobDone = true;
        m_wake.notify_all();
    }
}

// One wait serves two events: the job's end, which leaves the loop, and a call handed back, which
// is run here before waiting again. Both threads sleep on the same condition variable, hence
// notify_all throughout; waking just one could wake the wrong one.
void CLiveSession::OnWorker(const std::function<void()>& job)
{
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_jobDone = false;
        m_job = job;
        m_wake.notify_all();
        for (;;) {
            m_wake.wait(lock, [this] { return m_jobDone || m_handedBack; });
            if (m_jobDone)
                break;
            const std::function<void()>* call = std::exchange(m_handedBack, nullptr);
            lock.unlock();
            std::exception_ptr callFailure;
            try {
                (*call)();
            } catch (...) {
                // Not thrown here: the worker still waits for m_handedBackDone. The failure is
                // raised over there, inside the job, and comes back through m_failure unless the
                // job handles it.
                callFailure = std::current_exception();
            }
            lock.lock();
            m_handedBackFailure = callFailure;
            m_handedBackDone = true;
            m_wake.notify_all();
        }
        failure = std::exchange(m_failure, nullptr);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void CLiveSession::OnOwnThread(const std::function<void()>& call)
{
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_handedBackDone = false;
        // A pointer is enough, since this function does not return before the call has ended.
        m_handedBack = &call;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_handedBackDone; });
        failure = std::exchange(m_handedBackFailure, nullptr);
    }
    if (failure)
        std::rethrow_exception(failure);
}

bool CLiveSession::ReadConfiguration(std::unique_ptr<CDeviceConfig>& config) const
{
    return ReadOnlineConfig(m_reader, config);
}

void CLiveSession::SetSlots(std::vector<std::int16_t> table, const std::vector<bool>& is32)
{
    m_slotTable = std::move(table);
    auto ids = std::make_shared<TelemetrySlotIds>();
    // The table may be longer than the store; slots past its end are not published, though the
    // passes read them.
    const std::size_t shown = std::min<std::size_t>(m_slotTable.size(), kTelemetryRealTimeSlots);
    std::copy(m_slotTable.begin(), m_slotTable.begin() + static_cast<std::ptrdiff_t>(shown), ids->begin());
    std::fill(std::begin(m_store.Is32Bit), std::end(m_store.Is32Bit), std::uint8_t {0});
    for (std::size_t slot = 0; slot < std::min<std::size_t>(is32.size(), kTelemetryRealTimeSlots); ++slot)
        m_store.Is32Bit[slot] = is32[slot] ? 1 : 0;
    // A new array replaces the old one instead of being written over it, because views may still
    // hold the earlier pointer.
    m_slotIds = std::move(ids);
    emit SlotsChanged(m_slotIds);
}

int CLiveSession::FindChannelSlot(std::int16_t channel) const
{
    for (std::size_t slot = 1; slot < m_slotTable.size(); ++slot) {
        if (m_slotTable[slot] == channel)
            return static_cast<int>(slot);
    }
    return -1;
}

void CLiveSession::Start(int periodMs)
{
    // Lifts an earlier Stop. The timer keeps the period, so the later starts without an argument
    // use it again.
    m_stopped = false;
    if (m_closing)
        return;
    m_timer->start(periodMs);
}

void CLiveSession::Stop()
{
    // Set before the timer is touched, so that a pass under way neither publishes nor restarts the
    // timer. A QTimer may be stopped only from its own thread; other threads queue the stop.
    m_stopped = true;
    if (QThread::currentThread() == thread())
        m_timer->stop();
    else
        QMetaObject::invokeMethod(m_timer, qOverload<>(&QTimer::stop), Qt::QueuedConnection);
}

void CLiveSession::Poll()
{
    // Lent, the connection is the borrower's alone.
    if (!m_timer->isActive() || m_inPoll || m_lent)
        return;
    // Stopped for the whole pass and started again at its end, so the period counts from there and
    // slow reads cannot pile up ticks. m_inPoll keeps out a second pass started from a wait that
    // runs on this thread.
    m_timer->stop();
    m_inPoll = true;
    if (!m_slotTable.empty()) {
        // Taken before the read: the sample carries the time at which its pass began.
        const std::uint32_t tick = TickNow();
        if (m_read16.size() != m_slotTable.size()) {
            m_read16.assign(m_slotTable.size(), 0);
            m_read32.assign(m_slotTable.size(), 0);
        }
        std::unique_ptr<CCommsExceptionHandler> handler =
            m_handlerMaker ? m_handlerMaker() : std::make_unique<CCommsExceptionHandler>(nullptr, m_caption, kRetryLimit);
        try {
            GetComms(true);
        } catch (const CCommsException& e) {
            handler->HandleCommsError(e);
        } catch (const std::exception&) {
            // The read below reports it.
        }
        // Asked again here, as the session may have been shut down while the connection was being
        // made or its failure handled.
        if (!m_closing) {
            const bool good = ReadLiveValues(*handler);
            if (good && !m_stopped) {
                // Copied, so that ResyncBegins and ResyncEnds stay a pair even if a receiver
                // changes the flag in between.
                const bool resync = m_resyncPending;
                if (resync)
                    emit ResyncBegins();
                StoreLiveValues(tick);
                if (resync) {
                    emit ResyncEnds();
                    // Cleared after the signal: a switch-on during its slots sets the flag again
                    // and would otherwise cause a second resync.
                    m_resyncPending = false;
                }
                emit Sampled(std::make_shared<const TelemetryValueStore>(m_store));
            }
            emit PassEnded(tick);
            if (m_reloadRequested) {
                ReleaseComms();
                emit ReloadNeeded();
                m_reloadRequested = false;
            }
        }
    }
    m_inPoll = false;
    if (m_endAfterPass) {
        // Switching off needs the connection, so it comes before the release. deleteLater and the
        // return follow because this method is still running on the object.
        if (m_simulationOn)
            SetSimulation(false);
        ReleaseComms();
        deleteLater();
        return;
    }
    if (!m_closing && !m_stopped)
        m_timer->start();
}

void CLiveSession::EndAfterPass()
{
    ShutDown();
    // The maker may refer to the owner that is going. disconnect() drops the receivers of this
    // session's signals, while the timers' own connections stay; without a parent the session is
    // not deleted along with the owner in the middle of the pass.
    m_handlerMaker = nullptr;
    disconnect();
    setParent(nullptr);
    m_endAfterPass = true;
}

bool CLiveSession::ReadLiveValues(CCommsExceptionHandler& handler)
{
    // If this fails, the read below is tried all the same.
    if (!m_simulationOn)
        SetSimulation(true);
    try {
        std::fill(m_read16.begin(), m_read16.end(), std::int16_t {0});
        std::fill(m_read32.begin(), m_read32.end(), std::int32_t {0});
        // The connection is made on this thread; the worker does the transfers alone.
        GetComms(true);
        int read16 = 0;
        int read32 = 0;
        OnWorker([&] {
            read16 = m_access.Read16(MemoryArea::LiveValues16, 0, m_read16, false);
            read32 = m_access.Read32(MemoryArea::LiveValues32, 0, m_read32, false);
        });
        // A comms object busy with another operation moves nothing.
        if (read16 < static_cast<int>(2 * m_read16.size()) || read32 < static_cast<int>(4 * m_read32.size()))
            return false;
        ConnectionOk();
        return true;
    } catch (const CANHaltException& e) {
        // A halt failure keeps the comms object and the simulation flag, and drops a reload
        // request so that Poll does not release the connection. The failures below mark simulation
        // as off, which makes the next pass send the mode word again.
        ConnectionLost(AnsiToUnicode(e.Text()));
        handler.Handle(e);
        m_reloadRequested = false;
    } catch (const CCommsException& e) {
        ConnectionLost(AnsiToUnicode(e.Text()));
        m_simulationOn = false;
        m_resyncPending = true;
        handler.Handle(e);
        ReleaseComms();
    } catch (const std::exception& e) {
        ConnectionLost(MessageOf(e));
        m_simulationOn = false;
        m_resyncPending = true;
    }
    return false;
}

void CLiveSession::StoreLiveValues(std::uint32_t tick)
{
    const int count = std::min<int>(static_cast<int>(m_read16.size()), kTelemetryRealTimeSlots);
    for (int slot = 0; slot < count; ++slot) {
        m_store.Values16[slot] = m_read16[static_cast<std::size_t>(slot)];
        // Read32 has put each value's high word first already.
        m_store.Values32[slot] = m_read32[static_cast<std::size_t>(slot)];
    }
    m_store.SampleTime = tick;
}

void CLiveSession::ConnectionOk()
{
    // Resumed goes out only on the change from lost to good, the first good read included, while
    // Lost is sent for every failure.
    if (!m_connectionOk) {
        m_connectionOk = true;
        emit Resumed();
    }
}

void CLiveSession::ConnectionLost(const QString& reason)
{
    m_connectionOk = false;
    emit Lost(reason);
}

CDashComms* CLiveSession::GetComms(bool create)
{
    if (!m_access.HasComms() && !create)
        return nullptr;
    return &m_access.UncheckedComms();
}

void CLiveSession::ReleaseComms()
{
    m_access.Release();
    // Nothing is sent to the logger here; the cleared flag makes the next pass or write switch
    // simulation on over the new connection.
    m_simulationOn = false;
}

void CLiveSession::ShutDown()
{
    m_closing = true;
    m_timer->stop();
}

// Holds nest: an inner one finds the timer already stopped and leaves it so, and the outermost one
// starts it again. Likewise a hold made during a pass does not restart the timer, which Poll does
// itself.
CLiveSession::CHold::CHold(CLiveSession& session) : m_session(&session), m_resume(session.m_timer->isActive())
{
    session.m_timer->stop();
}

CLiveSession::CHold::~CHold()
{
    if (m_resume && m_session && !m_session->m_closing && !m_session->m_stopped)
        m_session->m_timer->start();
}

template <class Write>
void CLiveSession::WithTimerStopped(Write write)
{
    const CHold hold(*this);
    write();
}

void CLiveSession::Run(const std::function<void()>& operation)
{
    WithTimerStopped(operation);
}

void CLiveSession::TransferOnWorker(const std::function<void()>& transfer)
{
    GetComms(true);
    OnWorker(transfer);
}

void CLiveSession::Lend(const std::function<void(CDashComms& comms)>& use,
                        const std::function<void(const std::exception& e)>& failed)
{
    // The passes wait while the borrower reads: beside them it would find
    // the comms object busy for every sample that falls inside a pass.
    const CHold hold(*this);
    SetSimulation(false);
    // Beside the stopped timer, this turns Poll away even if something starts the timer while the
    // connection is lent.
    m_lent = true;
    try {
        use(*GetComms(true));
    } catch (const std::exception& e) {
        failed(e);
    }
    m_lent = false;
    // Also after a failed use: the logger gets the mode word again.
    SetSimulation(true);
}

void CLiveSession::SetSimulation(bool on)
{
    // Off is the word 0, whatever mode word is set.
    const std::uint16_t word = on ? m_modeWord : std::uint16_t {0};
    try {
        GetComms(true)->WriteSwapped(reinterpret_cast<const std::uint8_t*>(&word), 2, MemoryArea::Control,
                                     SimulationControl::ControlOffset);
        m_simulationOn = on;
        // Switching on asks for a resync at the next good read, so that simulated values are sent
        // again; switching off cancels it.
        m_resyncPending = on;
    } catch (const std::exception& e) {
        ConnectionLost(MessageOf(e));
        // A failed switch-on counts as off and is tried again by the next pass or write; a failed
        // switch-off counts as still on.
        m_simulationOn = !on;
    }
}

void CLiveSession::WriteSlot(std::int32_t value, int slot)
{
    WithTimerStopped([&] {
        if (!m_simulationOn)
            SetSimulation(true);
        if (!m_simulationOn)
            return;
        try {
            if (slot >= 0 && slot < kTelemetryRealTimeSlots && m_store.Is32Bit[slot]) {
                // The high half has to go out first. With 0x00012345 the exchanged value is
                // 0x23450001, whose low half 0x0001 lies first in little-endian memory.
                const std::int32_t wire = SwapHalves(value);
                GetComms(true)->WriteSwapped(reinterpret_cast<const std::uint8_t*>(&wire), 4,
                                             MemoryArea::LiveValues32, static_cast<std::uint32_t>(4 * slot));
            } else {
                // Limited rather than cut off: 40000 is sent as 32767, where a plain cast would
                // give -25536.
                const std::int16_t clamped = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
                GetComms(true)->WriteSwapped(reinterpret_cast<const std::uint8_t*>(&clamped), 2,
                                             MemoryArea::LiveValues16, static_cast<std::uint32_t>(2 * slot));
            }
            ConnectionOk();
        } catch (const std::exception& e) {
            ConnectionLost(MessageOf(e));
            // Marked off so that the next write or pass sends the mode word before anything else.
            m_simulationOn = false;
        }
    });
}

void CLiveSession::SendBeacon(std::int16_t beaconId)
{
    WithTimerStopped([&] {
        if (!m_simulationOn)
            SetSimulation(true);
        if (!m_simulationOn)
            return;
        try {
            // The mask keeps the id out of the command bits, also for a negative id, whose upper
            // bits are set.
            const auto word = static_cast<std::uint16_t>(
                SimulationControl::BeaconCommand | (static_cast<std::uint16_t>(beaconId) & SimulationControl::BeaconIdMask));
            GetComms(true)->WriteSwapped(reinterpret_cast<const std::uint8_t*>(&word), 2, MemoryArea::Control,
                                         SimulationControl::BeaconOffset);
            ConnectionOk();
            emit BeaconsActive(true);
            // Starting a running QTimer begins its interval anew, so a second beacon extends the
            // wait.
            m_beaconTimer->start();
        } catch (const std::exception& e) {
            ConnectionLost(MessageOf(e));
            m_simulationOn = false;
        }
    });
}

void CLiveSession::EndBeaconWait()
{
    // The stop makes this a single wait even where the timer repeats.
    m_beaconTimer->stop();
    emit BeaconsActive(false);
}
