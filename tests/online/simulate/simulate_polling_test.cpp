// The Simulate window's device side against the simulated logger: the
// reads of every live value, the simulation switch, simulated values and
// beacons, and what a failed read or write leaves.
#include "comms/command_words.h"
#include "comms/gateway_comms_protocol.h"
#include "comms/memory_areas.h"
#include "online/simulate/form_simulate_by_function.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "telemetry/gauges/form_gauges.h"
#include "tests/online/simulate/simulate_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace simtest;

// The bytes of the reads of an area since the requests were cleared.
std::uint32_t BytesRead(const SimulateRig& rig, int area, std::uint32_t* lowest = nullptr)
{
    // With no reads in the log, the sum is 0 and the lowest offset stays at 0xFFFFFFFF, a value
    // that a check for offset 0 can't mistake for a read.
    std::uint32_t bytes = 0;
    std::uint32_t low = 0xFFFFFFFFu;
    for (const simlogger::RequestRecord& r : rig.RequestsTo(area)) {
        // RequestsTo returns the writes of the area as well, and a simulated value's write would
        // otherwise add to the sum.
        if (r.command != gc_READ)
            continue;
        bytes += r.length;
        low = std::min(low, r.offset);
    }
    if (lowest)
        *lowest = low;
    return bytes;
}

// The offset counts bytes, not slots, so callers multiply the slot by 2 or 4. The bytes go in as
// given, high byte first, and must fit: the copy doesn't grow the area.
void PutWords(simlogger::SimLogger& logger, int area, std::uint32_t at, const simlogger::Bytes& bytes)
{
    std::copy(bytes.begin(), bytes.end(), logger.Area(area).begin() + at);
}

// A window whose device kind has more live slots than the value store.
class TFormWideSimulate : public TFormSimulateByFunction {
public:
    using TFormSimulateByFunction::TFormSimulateByFunction;

protected:
    // At 1200 slots a pass has to fetch 2400 bytes of 16-bit values and 4800 bytes of 32-bit ones,
    // while the value store ends at slot 999.
    int LiveSlotCount() const override { return 1200; }
};

TEST(SimulatePolling, ATickReadsEveryLiveValueOnceAndTheGridShowsTheRamp)
{
    SimulateRig rig;
    auto window = rig.Open();
    rig.Tick(*window);
    // Starting at 1 makes the checks for offset 0 depend on what BytesRead stores here.
    std::uint32_t lowest = 1;
    // 1000 slots of two bytes give 2000, and the same slots of four bytes give 4000 below. A
    // second read of either area in the same pass would raise its sum.
    EXPECT_EQ(BytesRead(rig, MemoryArea::LiveValues16, &lowest), 2000u);
    EXPECT_EQ(lowest, 0u);
    EXPECT_EQ(BytesRead(rig, MemoryArea::LiveValues32, &lowest), 4000u);
    EXPECT_EQ(lowest, 0u);
    EXPECT_EQ(window->Pane().StatusText(0), QStringLiteral("Connection OK"));

    // The expected ramp values are worked out from the logger's clock. Tick advances it before the
    // pass, so the time taken here matches the time of the reads only while nothing moves the
    // clock in between.
    const std::int64_t readAt = rig.Logger.Now();
    std::vector<GridRow> rows = GridRows(*window);
    ASSERT_EQ(rows.size(), 5u);
    // Lap Distance first, then Live 0 to Live 3 at slots 10 to 13.
    EXPECT_EQ(rows[0].Name, QStringLiteral("Lap Distance"));
    EXPECT_EQ(rows[0].Value.toStdString(),
              std::to_string(simlogger::SimLogger::RampValue32(kLapDistanceSlot, readAt)) + " m");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[1 + i].Name, QStringLiteral("Live %1").arg(i));
        EXPECT_EQ(rows[1 + i].DataType, QStringLiteral("Speed"));
        EXPECT_EQ(rows[1 + i].Value.toStdString(),
                  std::to_string(simlogger::SimLogger::RampValue16(kFirstLiveSlot + i, readAt)) + " km/h");
    }
    // The sample is stamped from the rig's tick count, which is separate from the logger's clock
    // that drives the ramp.
    EXPECT_EQ(window->Pane().ValueStore().SampleTime, rig.Ticks);

    // The ramp moves on with the logger's clock.
    const QString before = rows[1].Value;
    rig.Tick(*window);
    EXPECT_NE(GridRows(*window)[1].Value, before);
    window->Pane().ChannelGrid()->grab().save(kvrtest::ArtefactPath(QStringLiteral("simulate_grid_ramp.png")));
}

TEST(SimulatePolling, The32BitSlotTakesItsWordsHighFirst)
{
    SimulateRig rig;
    // With the ramp on, a read would give the ramp's values rather than the bytes placed below.
    rig.Logger.SetLiveRamp(false);
    auto window = rig.Open();
    EXPECT_TRUE(window->Pane().ValueStore().Is32Bit[kLapDistanceSlot]);
    EXPECT_FALSE(window->Pane().ValueStore().Is32Bit[kFirstLiveSlot]);
    // Slot n starts at byte 4n here and at byte 2n in the 16-bit area. The bytes 00 01 86 A0 make
    // 0x000186A0, which is 100000. Taken low word first they would make 0x86A00001.
    PutWords(rig.Logger, MemoryArea::LiveValues32, 4 * kLapDistanceSlot, {0x00, 0x01, 0x86, 0xA0});
    // 0xFFF6 is 65526 unsigned and 65526 - 65536 = -10 as a signed 16-bit value, so this also
    // checks that the sign survives the read.
    PutWords(rig.Logger, MemoryArea::LiveValues16, 2 * kFirstLiveSlot, {0xFF, 0xF6});
    rig.Tick(*window);
    EXPECT_EQ(GetSlotValue(window->Pane().ValueStore(), kLapDistanceSlot), 100000);
    EXPECT_EQ(GetSlotValue(window->Pane().ValueStore(), kFirstLiveSlot), -10);
    EXPECT_EQ(GridRows(*window)[0].Value, QStringLiteral("100000 m"));
    EXPECT_EQ(GridRows(*window)[1].Value, QStringLiteral("-10 km/h"));
}

TEST(SimulatePolling, MoreLiveSlotsThanTheStoreAreReadButOnlyTheFirst1000Kept)
{
    SimulateRig rig({}, LoggerOptions(1200));
    // Open makes the plain window type, so its steps are repeated here for the wide one: attach,
    // read the configuration, show, wait for the timer, then slow the timer and clear the log.
    auto window = std::make_unique<TFormWideSimulate>(nullptr);
    rig.Attach(*window);
    ASSERT_TRUE(window->ReadDeviceConfiguration());
    window->show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->Pane().Timer->isActive(); }));
    // A one-day interval leaves the timer active, as the code under test expects, but keeps it
    // from adding passes of its own to the counts.
    window->Pane().Timer->setInterval(24 * 3600 * 1000);
    EXPECT_EQ(window->Pane().SlotCount(), 1200);
    rig.Logger.ClearRequests();
    rig.Tick(*window);
    EXPECT_EQ(BytesRead(rig, MemoryArea::LiveValues16), 2400u);
    EXPECT_EQ(BytesRead(rig, MemoryArea::LiveValues32), 4800u);
    const std::int64_t readAt = rig.Logger.Now();
    // Slot 999 is the last one the store has room for. Slots 1000 to 1199 are fetched too, and the
    // status shows that the surplus isn't treated as an error.
    EXPECT_EQ(window->Pane().ValueStore().Values16[999], simlogger::SimLogger::RampValue16(999, readAt));
    EXPECT_EQ(window->Pane().StatusText(0), QStringLiteral("Connection OK"));
}

TEST(SimulatePolling, SimulatedValuesAreClampedToTheirSlotAndShownOnceTheLoggerHasThem)
{
    SimulateRig rig;
    auto window = rig.Open();
    rig.Tick(*window);
    // Simulation has to be on before the writes below. Otherwise the first of them would also send
    // the mode word, and the loop over all writes would hold that word to the four bytes of a
    // 32-bit value.
    ASSERT_TRUE(window->Pane().IsSimulationOn());
    const std::int32_t before16 = GetSlotValue(window->Pane().ValueStore(), kFirstLiveSlot);
    const std::int32_t before32 = GetSlotValue(window->Pane().ValueStore(), kLapDistanceSlot);
    rig.Logger.ClearRequests();

    // The same 40000 goes to both slots. It is above the signed 16-bit limit, so the first write
    // is cut to 32767, while the 32-bit slot takes it whole as 0x00009C40.
    window->WriteSimulatedValue(40000, kFirstLiveSlot);
    window->WriteSimulatedValue(40000, kLapDistanceSlot);
    ASSERT_EQ(rig.Writes(MemoryArea::LiveValues16, 2 * kFirstLiveSlot), 1);
    ASSERT_EQ(rig.Writes(MemoryArea::LiveValues32, 4 * kLapDistanceSlot), 1);
    for (const simlogger::RequestRecord& r : rig.Logger.Requests()) {
        if (r.command == gc_WRITE) {
            EXPECT_EQ(r.length, r.area == MemoryArea::LiveValues16 ? 2u : 4u);
        }
    }
    EXPECT_EQ(rig.Logger.LiveValue16(kFirstLiveSlot), 32767);
    const simlogger::Bytes& area42 = rig.Logger.Area(MemoryArea::LiveValues32);
    EXPECT_EQ(simlogger::Bytes(area42.begin() + 4 * kLapDistanceSlot, area42.begin() + 4 * kLapDistanceSlot + 4),
              (simlogger::Bytes{0x00, 0x00, 0x9C, 0x40}));
    EXPECT_EQ(window->Pane().StatusText(0), QStringLiteral("Connection OK"));
    // The store waits for the next read.
    EXPECT_EQ(GetSlotValue(window->Pane().ValueStore(), kFirstLiveSlot), before16);
    EXPECT_EQ(GetSlotValue(window->Pane().ValueStore(), kLapDistanceSlot), before32);

    // Left alone, the default logger ramps its values with time. Both slots come back as written,
    // so the check relies on the simulated logger holding a slot once it has been written.
    rig.Tick(*window);
    EXPECT_EQ(GetSlotValue(window->Pane().ValueStore(), kFirstLiveSlot), 32767);
    EXPECT_EQ(GetSlotValue(window->Pane().ValueStore(), kLapDistanceSlot), 40000);
    EXPECT_EQ(GridRows(*window)[1].Value, QStringLiteral("32767 km/h"));
}

TEST(SimulatePolling, ABeaconSendsItsCommandWordAndWaitsTheConfiguredTime)
{
    ConfigShape shape;
    shape.beacon = true;
    shape.beaconWaitSeconds = 3;
    SimulateRig rig(shape);
    auto window = rig.Open();
    EXPECT_EQ(window->Pane().BeaconTimer->interval(), 3000);
    window->SendBeacon(0x1234);
    // The low twelve bits of the argument, 0x234, are kept and the top four become 0xA, so 0x1234
    // arrives as 0xA234.
    EXPECT_EQ(rig.ControlWord(SimulationControl::BeaconOffset), 0xA234);
    EXPECT_TRUE(window->Pane().BeaconTimer->isActive());
    EXPECT_TRUE(window->Pane().Timer->isActive()) << "the update timer runs again after the write";
    // Calling the timeout handler directly spares the test the three seconds of real waiting.
    window->BeaconTimerTimer();
    EXPECT_FALSE(window->Pane().BeaconTimer->isActive());

    // Without a lap time block's wait the beacons wait a second each.
    SimulateRig plain;
    auto other = plain.Open();
    EXPECT_EQ(other->Pane().BeaconTimer->interval(), 0);
}

TEST(SimulatePolling, TheFirstTickSwitchesSimulationOnAndClosingSwitchesItOff)
{
    SimulateRig rig;
    auto window = rig.Open();
    EXPECT_FALSE(window->Pane().IsSimulationOn());
    // Opening the window reads the configuration but leaves the control word alone. The switch
    // waits for the first update pass.
    EXPECT_EQ(rig.ControlWord(SimulationControl::ControlOffset), 0);
    rig.Tick(*window);
    EXPECT_TRUE(window->Pane().IsSimulationOn());
    EXPECT_EQ(rig.ControlWord(SimulationControl::ControlOffset), SimulationControl::Enable);
    EXPECT_EQ(rig.Writes(MemoryArea::Control, SimulationControl::ControlOffset), 1);
    // Once on, the next ticks only read.
    rig.Tick(*window);
    EXPECT_EQ(rig.Writes(MemoryArea::Control, SimulationControl::ControlOffset), 1);

    // Closing sends the word 0. The window is destroyed before the count, so the total of 2, one
    // on and one off, also shows that the destructor writes no further switch.
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_EQ(rig.ControlWord(SimulationControl::ControlOffset), 0);
    EXPECT_EQ(rig.Writes(MemoryArea::Control, SimulationControl::ControlOffset), 2);
}

// The writes of a memory area and offset, in the order the logger saw them.
std::vector<std::pair<int, std::uint32_t>> WritesInOrder(const SimulateRig& rig)
{
    std::vector<std::pair<int, std::uint32_t>> writes;
    // Writes to all areas are kept, so a comparison with the full list also catches a write nobody
    // expected.
    for (const simlogger::RequestRecord& r : rig.Logger.Requests())
        if (r.command == gc_WRITE)
            writes.emplace_back(r.area, r.offset);
    return writes;
}

TEST(SimulatePolling, TheFirstWriteOfANewWindowSwitchesSimulationOnBeforeTheValue)
{
    for (const bool configured : {false, true}) {
        SimulateRig rig;
        // Make leaves the window without a configuration and without a running timer, and Open
        // gives it both. A value written before the configuration is read must still switch
        // simulation on first.
        auto window = configured ? rig.Open() : rig.Make();
        rig.Logger.ClearRequests();
        window->WriteSimulatedValue(5, kFirstLiveSlot);
        // The mode word must come first in the log. The whole list is compared, so swapped writes
        // or an extra one fail the test.
        const std::vector<std::pair<int, std::uint32_t>> expected {
            {MemoryArea::Control, SimulationControl::ControlOffset},
            {MemoryArea::LiveValues16, 2 * kFirstLiveSlot}};
        EXPECT_EQ(WritesInOrder(rig), expected) << configured;
        EXPECT_EQ(rig.ControlWord(SimulationControl::ControlOffset), SimulationControl::Enable) << configured;
        EXPECT_TRUE(window->Pane().IsSimulationOn()) << configured;
        EXPECT_EQ(rig.Logger.LiveValue16(kFirstLiveSlot), 5) << configured;
        // The next tick finds simulation on and writes no mode word again.
        if (configured) {
            rig.Tick(*window);
            // The log hasn't been cleared since the value was written, so the 1 is that first
            // switch and the tick has added none.
            EXPECT_EQ(rig.Writes(MemoryArea::Control, SimulationControl::ControlOffset), 1);
        }
    }
}

TEST(SimulatePolling, AFailedWriteSwitchesSimulationOffUntilTheNextTick)
{
    SimulateRig rig;
    auto window = rig.Open();
    rig.Tick(*window);
    ASSERT_TRUE(window->Pane().IsSimulationOn());
    // The fault is set for the next request. Simulation is already on, so that request is the
    // value's own write and not a mode word.
    rig.Logger.ScheduleFault(0, {simlogger::Fault::Status, 0x40});
    window->WriteSimulatedValue(5, kFirstLiveSlot);
    EXPECT_FALSE(window->Pane().IsSimulationOn());
    EXPECT_NE(window->Pane().StatusText(0), QStringLiteral("Connection OK"));
    EXPECT_FALSE(window->Pane().StatusText(0).isEmpty());
    // A failed write must still restart the update timer, since it is the next tick that recovers
    // the connection.
    EXPECT_TRUE(window->Pane().Timer->isActive());

    rig.Logger.ClearRequests();
    rig.Tick(*window);
    EXPECT_TRUE(window->Pane().IsSimulationOn());
    // The log was cleared after the failure, so this one write is the tick sending the mode word
    // again.
    EXPECT_EQ(rig.Writes(MemoryArea::Control, SimulationControl::ControlOffset), 1);
    EXPECT_EQ(window->Pane().StatusText(0), QStringLiteral("Connection OK"));
}

TEST(SimulatePolling, AFailedReadKeepsTheLastValuesAndTheNextTickConnectsAfresh)
{
    SimulateRig rig;
    auto window = rig.Open();
    rig.Tick(*window);
    // The rig counts each pipe its comms maker builds, so a difference in this count shows a new
    // connection.
    const int pipes = rig.PipesMade;
    const std::vector<GridRow> shown = GridRows(*window);
    // The samples the session hands to the panes.
    int values = 0;
    // Connected after the first tick, the counter sees only the samples of the failed pass and of
    // the one that recovers.
    QObject::connect(&window->Session(), &CLiveSession::Sampled, [&values] { ++values; });
    // The read of area 17 answers with a bad status.
    rig.Logger.ScheduleFault(0, {simlogger::Fault::Status, 0x40});
    rig.Tick(*window);
    EXPECT_EQ(values, 0);
    EXPECT_NE(window->Pane().StatusText(0), QStringLiteral("Connection OK"));
    // One bad status drops the simulation flag and marks a resync, but the grid keeps its old text
    // and the timer stays on, which is what lets the next tick recover.
    EXPECT_FALSE(window->Pane().IsSimulationOn());
    EXPECT_TRUE(window->Pane().IsResyncPending());
    EXPECT_EQ(GridRows(*window)[1].Value, shown[1].Value);
    EXPECT_TRUE(window->Pane().Timer->isActive());

    rig.Tick(*window);
    // Exactly one more pipe: the failed pass doesn't reconnect by itself, and the next one
    // connects once, reads a sample and switches simulation back on.
    EXPECT_EQ(rig.PipesMade, pipes + 1);
    EXPECT_EQ(values, 1);
    EXPECT_TRUE(window->Pane().IsSimulationOn());
    EXPECT_FALSE(window->Pane().IsResyncPending());
    EXPECT_EQ(window->Pane().StatusText(0), QStringLiteral("Connection OK"));
}

TEST(SimulatePolling, OneRefreshIsPendingAtATimeUnlessItHasWaitedOverASecond)
{
    SimulateRig rig;
    auto window = rig.Open();
    int refreshes = 0;
    QObject::connect(&window->Pane(), &TLiveChannelsPane::RefreshRequested, [&] { ++refreshes; });
    // Unlike Tick, this leaves posted events in the queue, so a refresh stays pending until the
    // test delivers it.
    const auto tickQuietly = [&](std::uint32_t ms) {
        rig.Ticks += ms;
        window->UpdateTelemetry();
    };
    tickQuietly(200);
    EXPECT_TRUE(window->Pane().IsRefreshPosted());
    tickQuietly(200);
    // Only the pane's queued calls are delivered. Two ticks have passed but one refresh arrives,
    // because the second tick found the first still pending.
    QCoreApplication::sendPostedEvents(&window->Pane(), QEvent::MetaCall);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(window->Pane().IsRefreshPosted());

    // The wait counts from the last delivery, not from the last post. With the first tick at 0 ms,
    // delivery came at 200, this tick posts at 400, and the next one at 1000 is only 800 ms after
    // it.
    tickQuietly(200); // posts
    tickQuietly(600); // 800 ms after the last refresh: not again
    QCoreApplication::sendPostedEvents(&window->Pane(), QEvent::MetaCall);
    EXPECT_EQ(refreshes, 2);
    tickQuietly(200); // posts
    // The previous delivery was at 1000 ms on that count and this tick is at 2100. The gap of 1100
    // ms is over a second, so a second refresh is posted beside the pending one and the total goes
    // from 2 to 4.
    tickQuietly(900); // the last refresh was 1100 ms ago: again
    QCoreApplication::sendPostedEvents(&window->Pane(), QEvent::MetaCall);
    EXPECT_EQ(refreshes, 4);
}

TEST(SimulatePolling, ASlowReplyStretchesThePassAndNoTickRunsInsideIt)
{
    SimulateRig rig;
    // The timeout must be longer than the 5000 ms delay set below. With the rig's default of 500
    // ms the read would time out instead of ending in a late reply.
    rig.PipeTimeoutMs = 6000;
    auto window = rig.Open();
    rig.Tick(*window);
    // The timer would tick at once, and the transport pumps events while it waits.
    window->Pane().Timer->setInterval(0);
    bool stoppedThroughout = true;
    // With a zero interval, an active timer would fire inside processEvents and start a second
    // pass within the first. The flag is kept with a logical and, so a single read with the timer
    // running is enough to fail.
    rig.OnPipeRead = [&] {
        stoppedThroughout = stoppedThroughout && !window->Pane().Timer->isActive();
        QApplication::processEvents();
    };
    rig.Logger.ScheduleFault(0, {simlogger::Fault::Delay, 5000});
    rig.Logger.ClearRequests();
    const std::int64_t before = rig.Logger.Now();
    window->UpdateTelemetry();
    // The hook refers to this test's locals and pumps events, so it is removed before anything
    // else runs. The open pipe sees the change at once, as it holds a reference to this member.
    rig.OnPipeRead = nullptr;
    window->Pane().Timer->setInterval(24 * 3600 * 1000);
    EXPECT_TRUE(stoppedThroughout);
    EXPECT_GE(rig.Logger.Now() - before, 5000);
    // One pass read area 17 once: nothing overlapped the slow reply.
    EXPECT_EQ(BytesRead(rig, MemoryArea::LiveValues16), 2000u);
    EXPECT_TRUE(window->Pane().Timer->isActive());
}

TEST(SimulatePolling, ATickThatFindsTheWindowClosingReadsNothingAndStopsTheTimer)
{
    SimulateRig rig;
    auto window = rig.Open();
    kvrtest::ScriptedPrompts prompts;
    // The answer has to be scripted before the failing tick, because the message comes up inside
    // that tick.
    prompts.Then(IDOK);
    // Connecting fails with the failure that shuts the window down.
    window->DeviceAccess().SetCommsMaker([](const std::set<eHALT_REASON>&) -> std::unique_ptr<CDashComms> {
        throw CCommsException(0, 11, "The connection is in use by another program.");
    });
    // The window still holds the connection made while opening. Releasing it forces the next tick
    // to call the maker that throws.
    window->ReleaseComms();
    rig.Tick(*window);
    EXPECT_TRUE(window->Pane().IsClosing());
    EXPECT_FALSE(window->Pane().Timer->isActive());
    // Open cleared the log, so zero means that the pass ended before its first read of live
    // values.
    EXPECT_EQ(rig.Reads(MemoryArea::LiveValues16), 0);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The Simulate operation cannot continue.\nThe connection is in use by "
                                                  "another program.\n\nClosing the Simulate window."));
    // The window hides through the event loop some time after the tick returns, so the test waits
    // for it instead of checking at once.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
}

} // namespace
