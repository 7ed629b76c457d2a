// The live session without any window, over the simulated logger: passes
// that publish copies of the live values, a logger that goes away and comes
// back, writes while the passes run and a stop that lands inside a read.
#include "online/live_session.h"

#include "comms/comms_exception_handler.h"
#include "comms/dash_comms.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kSlots = 1000;
constexpr int kSpeedSlot = 10;
constexpr int kDistanceSlot = 20;

// A failure is counted and not shown: no window asks the user here.
class CountingHandler : public CCommsExceptionHandler {
public:
    // Keeps a reference to the caller's counter, so the count survives the handler, which the
    // session gets anew from its maker. The counter has to outlive the session.
    explicit CountingHandler(int& count) : CCommsExceptionHandler(nullptr, "Live", 4), m_count(count) {}
    bool Handle(const std::exception&) override
    {
        ++m_count;
        return false;
    }
    bool HandleCommsError(const CCommsException&) override
    {
        ++m_count;
        return true;
    }

private:
    int& m_count;
};

// The pipe with a hook at each read; the hook runs on the session's worker.
class HookedPipe : public simlogger::SimPipeDriver {
public:
    // The hook is held by reference, not copied. A test can therefore set or clear OnRead after
    // the connection is open, and the function object has to outlive the pipe.
    HookedPipe(simlogger::SimLogger& logger, const std::function<void()>& hook)
        : SimPipeDriver(logger, 500), m_hook(hook)
    {
    }
    void Read(int count, std::uint8_t* buffer, int& received) override
    {
        // The hook runs before the bytes are fetched, so whatever it does lands while the read is
        // still under way. An empty hook is skipped, since calling an empty std::function throws.
        if (m_hook)
            m_hook();
        SimPipeDriver::Read(count, buffer, received);
    }

private:
    const std::function<void()>& m_hook;
};

// A session over the simulated logger with fixed live values and a slot
// table of a speed (16 bits) and a distance (32 bits).
class LiveSessionTest : public ::testing::Test {
protected:
    LiveSessionTest()
    {
        // Without the ramp the live values change only when a test or the session writes them.
        Logger.SetLiveRamp(false);
        LiveDevice device;
        // Makes a new connection each time the session asks for one. While Away is set it throws
        // before counting, so Connections counts only the attempts that got through.
        device.Comms = [this](const std::set<eHALT_REASON>& tolerated) -> std::unique_ptr<CDashComms> {
            if (Away)
                throw CCommsException(0, 5, "The logger does not answer.");
            ++Connections;
            auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new HookedPipe(Logger, OnRead), 3);
            // Waits move the simulated clock forward and don't sleep.
            transport->SetPause([this](int ms) { Logger.AdvanceTime(ms); });
            return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
        };
        // Notes the thread it is called on, which the transfer test checks later.
        device.Pause = [this](int ms) {
            PausedOn.push_back(QThread::currentThread());
            Logger.AdvanceTime(ms);
        };
        // This clock moves only in Pass and stands still while the real timer runs the passes.
        device.TickCount = [this] { return Ticks; };
        Session = std::make_unique<CLiveSession>(std::move(device), "Live");
        // A pattern that is easy to recognise when the lending test looks for it in the control
        // area.
        Session->SetModeWord(0x5A5A);
        Session->SetHandlerMaker([this] { return std::make_unique<CountingHandler>(Failures); });
        QObject::connect(Session.get(), &CLiveSession::Sampled,
                         [this](std::shared_ptr<const TelemetryValueStore> sample) { Samples.push_back(sample); });
        QObject::connect(Session.get(), &CLiveSession::Lost, [this](const QString& reason) { LostReasons.push_back(reason); });
        QObject::connect(Session.get(), &CLiveSession::Resumed, [this] { ++Resumes; });
        std::vector<std::int16_t> table(kSlots, 0);
        table[kSpeedSlot] = 501;
        table[kDistanceSlot] = 502;
        std::vector<bool> is32(kSlots, false);
        // Marks the distance as a 32-bit value, which lets it hold numbers beyond the 16-bit
        // range.
        is32[kDistanceSlot] = true;
        Session->SetSlots(std::move(table), is32);
    }

    // Stores the value with the high byte first, as the logger's memory has it. 0xFFF6 becomes the
    // bytes FF and F6, which the session reads as -10.
    void PutLive16(int slot, std::uint16_t value)
    {
        simlogger::Bytes& area = Logger.Area(MemoryArea::LiveValues16);
        area[2 * slot] = static_cast<std::uint8_t>(value >> 8);
        area[2 * slot + 1] = static_cast<std::uint8_t>(value);
    }

    // One pass now, as the timer would run it.
    void Pass()
    {
        Ticks += 200;
        // The timer is made active, as it would be during a real pass, but with an interval of a
        // day so that it can't fire by itself. The pass then comes from the direct call to Poll.
        Session->PassTimer()->start(24 * 3600 * 1000);
        Session->Poll();
    }

    simlogger::SimLogger Logger;
    std::function<void()> OnRead;
    bool Away = false;
    int Connections = 0;
    int Failures = 0;
    int Resumes = 0;
    std::uint32_t Ticks = 1000;
    std::vector<std::shared_ptr<const TelemetryValueStore>> Samples;
    std::vector<QString> LostReasons;
    std::vector<QThread*> PausedOn;
    // Declared last so that it is destroyed first. The callbacks given to it use the logger, the
    // hook and the counters above, which have to be there until it is gone.
    std::unique_ptr<CLiveSession> Session;
};

TEST_F(LiveSessionTest, StartedItPublishesSamplesThatLaterReadsLeaveAlone)
{
    std::shared_ptr<const TelemetrySlotIds> shown;
    QObject::connect(Session.get(), &CLiveSession::SlotsChanged,
                     [&](std::shared_ptr<const TelemetrySlotIds> ids) { shown = ids; });
    std::vector<std::int16_t> table(kSlots, 0);
    table[kSpeedSlot] = 501;
    // The constructor has already set a table, but nobody listened then. This second call shows
    // that the ids are published to whoever is connected now.
    Session->SetSlots(table, std::vector<bool>(kSlots, false));
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)[kSpeedSlot], 501);
    EXPECT_EQ(Session->FindChannelSlot(501), kSpeedSlot);
    EXPECT_EQ(Session->FindChannelSlot(777), -1);

    PutLive16(kSpeedSlot, 123);
    Session->Start(5);
    // Two samples are needed to show that Resumed came for the first one only.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Samples.size() >= 2; }));
    Session->Stop();
    EXPECT_EQ(Samples[0]->Values16[kSpeedSlot], 123);
    EXPECT_EQ(Resumes, 1) << "the first good read says the connection is there, later ones say nothing";
    EXPECT_TRUE(Session->IsSimulationOn());
    // Holding the pointer keeps this sample alive while later passes run, so the end of the test
    // can see whether it was overwritten.
    const std::shared_ptr<const TelemetryValueStore> first = Samples[0];

    PutLive16(kSpeedSlot, 0xFFF6);
    // Samples from the first run are already there, so the wait has to ask for more than this
    // number.
    const std::size_t before = Samples.size();
    Session->Start(5);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Samples.size() > before; }));
    Session->Stop();
    EXPECT_EQ(Samples.back()->Values16[kSpeedSlot], -10);
    EXPECT_EQ(first->Values16[kSpeedSlot], 123) << "a sample handed out is never written again";
    EXPECT_FALSE(Session->PassTimer()->isActive());
}

TEST_F(LiveSessionTest, ALoggerThatGoesAwayIsReportedAndTheFirstReadBackResyncs)
{
    Pass();
    ASSERT_EQ(Samples.size(), 1u);
    EXPECT_FALSE(Session->IsResyncPending());
    int resyncs = 0;
    // Resync has to be announced before the new sample goes out. When the signal comes the list
    // must still hold just the one sample from before the loss.
    QObject::connect(Session.get(), &CLiveSession::ResyncBegins, [&] {
        ++resyncs;
        EXPECT_EQ(Samples.size(), 1u) << "values are collected before the views see new ones";
    });

    // Set only after a good pass, so the fault hits a read on an open connection and not the first
    // connect.
    Logger.ScheduleFault(0, {simlogger::Fault::Status, 0x40});
    Pass();
    EXPECT_EQ(Samples.size(), 1u) << "a failed read publishes nothing";
    ASSERT_EQ(LostReasons.size(), 1u);
    EXPECT_FALSE(LostReasons[0].isEmpty());
    EXPECT_FALSE(Session->IsSimulationOn());
    EXPECT_TRUE(Session->IsResyncPending());
    EXPECT_EQ(Failures, 1);

    Away = true;
    // The failed read gave up the old connection, so this pass has to open a new one. That throws,
    // and its text becomes the reason.
    Pass();
    EXPECT_EQ(Samples.size(), 1u);
    EXPECT_EQ(LostReasons.back(), QStringLiteral("The logger does not answer."));
    EXPECT_TRUE(Session->PassTimer()->isActive()) << "the passes go on while the logger is away";

    Away = false;
    const int connections = Connections;
    Pass();
    EXPECT_EQ(Connections, connections + 1);
    EXPECT_EQ(Samples.size(), 2u);
    EXPECT_EQ(resyncs, 1);
    // Once for the very first pass and once for the return. The two failed passes add nothing.
    EXPECT_EQ(Resumes, 2);
    EXPECT_TRUE(Session->IsSimulationOn());
    EXPECT_FALSE(Session->IsResyncPending());
}

TEST_F(LiveSessionTest, WritesWhilePollingReachTheLoggerAndTheNextSample)
{
    Session->Start(5);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !Samples.empty(); }));
    // A view writes from inside a pass, as a gauge does on new values.
    bool written = false;
    // Slots run in the order they were connected, so the fixture has already stored the sample
    // when this one writes.
    QObject::connect(Session.get(), &CLiveSession::Sampled, [&] {
        if (written)
            return;
        // Set before the writes so that they happen only once, whatever the writes themselves set
        // off.
        written = true;
        // 40000 doesn't fit a signed 16-bit slot and is held at 32767. The 100000 goes into the
        // 32-bit slot unchanged.
        Session->WriteSlot(40000, kSpeedSlot);
        Session->WriteSlot(100000, kDistanceSlot);
    });
    const std::size_t before = Samples.size();
    // One sample more isn't enough, because that is the one whose signal causes the writes. The
    // one after it is the first that can contain them.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return written && Samples.size() > before + 1; }));
    Session->Stop();
    EXPECT_EQ(Logger.LiveValue16(kSpeedSlot), 32767);
    EXPECT_EQ(Samples.back()->Values16[kSpeedSlot], 32767);
    EXPECT_EQ(GetSlotValue(*Samples.back(), kDistanceSlot), 100000);

    // Outside a pass a write stops the timer and starts it again.
    Session->Start(24 * 3600 * 1000);
    Session->SendBeacon(0x1234);
    EXPECT_TRUE(Session->PassTimer()->isActive());
    const simlogger::Bytes& control = Logger.Area(MemoryArea::Control);
    // The beacon is stored high byte first at bytes 54 and 55. Of 0x1234 the lower twelve bits
    // arrive as sent, and the top four read A.
    EXPECT_EQ((control[54] << 8) | control[55], 0xA234);
}

TEST_F(LiveSessionTest, AStopDuringAReadPublishesNothingAndNoPassFollows)
{
    // Opens the connection first, so the reads counted below belong to a pass and not to
    // connecting.
    Pass();
    ASSERT_EQ(Samples.size(), 1u);
    // Atomic because the hook counts on the worker while the test reads the number on its own
    // thread.
    std::atomic<int> reads {0};
    OnRead = [&] {
        // Only the first read asks for the stop, and it does so from the worker, in the middle of
        // the pass.
        if (reads++ == 0)
            Session->Stop();
    };
    Session->Start(5);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return reads > 0 && !Session->IsPolling(); }));
    // Lets anything the worker has queued arrive, so a late sample would show up in the count
    // below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Session->PassTimer()->isActive());
    const int afterStop = reads;
    QTimer later;
    later.setSingleShot(true);
    // 30 ms is room for about six passes at an interval of 5 ms, enough for a timer still running
    // to give itself away.
    later.start(30);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !later.isActive(); }));
    EXPECT_EQ(reads, afterStop) << "no pass started after the stop";
    EXPECT_EQ(Samples.size(), 1u);
    // The hook refers to a local counter, while the session and its pipe live on until the fixture
    // is destroyed. It has to be cleared before the counter goes.
    OnRead = nullptr;
}

TEST_F(LiveSessionTest, AHoldPausesThePassesAndTheyGoOnOnlyWhenTheyRanAndTheSessionGoesOn)
{
    Session->Start(200);
    {
        // The hold lasts as long as this object. The passes are paused when it is made and resumed
        // when the block ends.
        const auto hold = Session->Hold();
        EXPECT_FALSE(Session->PassTimer()->isActive());
        {
            // A hold inside a hold: the outer one resumes.
            const auto inner = Session->Hold();
        }
        EXPECT_FALSE(Session->PassTimer()->isActive());
    }
    EXPECT_TRUE(Session->PassTimer()->isActive());

    {
        const auto hold = Session->Hold();
        // A stop during the hold has to win: when the hold ends it must not bring back the timer
        // that was running before.
        Session->Stop();
    }
    EXPECT_FALSE(Session->PassTimer()->isActive()) << "stopped while held";

    Session->Start(200);
    {
        const auto hold = Session->Hold();
        Session->ShutDown();
    }
    EXPECT_FALSE(Session->PassTimer()->isActive()) << "closing while held";

    // The session goes while held: the hold lets go of nothing.
    auto other = std::make_unique<CLiveSession>(LiveDevice{}, "Other");
    other->Start(200);
    {
        const auto hold = other->Hold();
        // The hold is still alive here and ends after its session, so its destructor has to cope
        // with a session that no longer exists.
        other.reset();
    }
}

TEST_F(LiveSessionTest, TransfersRunOnTheWorkerAndTheirWaitsAndFailuresComeBack)
{
    QThread* ranOn = nullptr;
    // The call returns only when the work is done, so the locals captured by reference are valid
    // throughout and can be read right after it.
    Session->TransferOnWorker([&] {
        ranOn = QThread::currentThread();
        Session->Access().Wait(50);
    });
    EXPECT_NE(ranOn, QThread::currentThread());
    // The wait was asked for on the worker but carried out once, on the thread that called the
    // transfer.
    ASSERT_EQ(PausedOn.size(), 1u);
    EXPECT_EQ(PausedOn[0], QThread::currentThread()) << "a replaced clock is only ever asked on the session's thread";

    // An exception thrown on the worker has to reach the caller with its own type.
    EXPECT_THROW(Session->TransferOnWorker([] { throw CCommsException(0, 7, "The reply was short."); }), CCommsException);
    // The worker takes the next transfer after a failed one.
    std::vector<std::int16_t> values(kSlots, 0);
    PutLive16(kSpeedSlot, 77);
    Session->TransferOnWorker([&] { Session->Access().Read16(MemoryArea::LiveValues16, 0, values, false); });
    EXPECT_EQ(values[kSpeedSlot], 77);
}

TEST_F(LiveSessionTest, ALentConnectionIsTheBorrowersAloneAndTheModeWordComesBack)
{
    Pass();
    ASSERT_TRUE(Session->IsSimulationOn());
    // Reads the mode word from bytes 28 and 29 of the control area, high byte first.
    const auto controlWord = [this] {
        const simlogger::Bytes& control = Logger.Area(MemoryArea::Control);
        return (control[28] << 8) | control[29];
    };
    ASSERT_EQ(controlWord(), 0x5A5A);
    struct Case {
        const char* How;
        bool Running;
        bool Fails;
    };
    // The cases share one session and run in turn, so a connection left in a bad state by the
    // failing use would show in the case after it.
    for (const Case& c : {Case {"passes running", true, false}, Case {"a use that fails", true, true},
                          Case {"passes stopped", false, false}}) {
        SCOPED_TRACE(c.How);
        // An interval of a day makes the timer active without a tick of its own during the test.
        if (c.Running)
            Session->Start(24 * 3600 * 1000);
        else
            Session->Stop();
        // The word, the timer flag and the read count start with values the checks below refuse,
        // so a use that is never called can't pass.
        int wordWhileLent = -1;
        bool timerWhileLent = true;
        std::size_t samplesWhileLent = 0;
        int liveReadsWhileLent = -1;
        QString failure;
        Session->Lend(
            [&](CDashComms&) {
                wordWhileLent = controlWord();
                // Has to be read before the timer is started by hand a few lines down.
                timerWhileLent = Session->PassTimer()->isActive();
                // A tick that comes meanwhile reads nothing: every read is the borrower's.
                Logger.ClearRequests();
                const std::size_t before = Samples.size();
                // Imitates a tick that arrives during the loan. The timer is stopped again
                // afterwards, so its state after the loan is the work of Lend.
                Session->PassTimer()->start(24 * 3600 * 1000);
                Session->Poll();
                Session->PassTimer()->stop();
                samplesWhileLent = Samples.size() - before;
                liveReadsWhileLent = static_cast<int>(std::count_if(
                    Logger.Requests().begin(), Logger.Requests().end(),
                    [](const simlogger::RequestRecord& r) { return r.area == MemoryArea::LiveValues16; }));
                // Thrown only after the measurements are taken. The error goes to the second
                // callback and does not leave Lend.
                if (c.Fails)
                    throw CCommsException(0, 7, "The view could not read.");
            },
            [&](const std::exception& e) { failure = QString::fromUtf8(e.what()); });
        EXPECT_EQ(wordWhileLent, 0);
        EXPECT_FALSE(timerWhileLent) << "the passes wait for the borrower";
        EXPECT_EQ(samplesWhileLent, 0u);
        EXPECT_EQ(liveReadsWhileLent, 0);
        EXPECT_EQ(failure.isEmpty(), !c.Fails);
        EXPECT_EQ(controlWord(), 0x5A5A) << "also after a failed use";
        EXPECT_EQ(Session->PassTimer()->isActive(), c.Running) << "the passes go on only when they ran before";
        // Pass starts the timer itself, so it is used only where the passes were meant to be
        // running. The next case sets the timer anew.
        if (c.Running) {
            const std::size_t before = Samples.size();
            Pass();
            EXPECT_EQ(Samples.size(), before + 1) << "the passes read again after the borrower";
        }
    }
}

} // namespace
