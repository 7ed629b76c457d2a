// The oscilloscope view against the simulated logger, with its read thread's
// sleeps and ticks in the test's hands, and its options dialog.
#include "online/simulate/form_scope_view.h"

#include "channels/dictionary/channel_list.h"
#include "comms/dash_comms.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "foundation/registry_keys.h"
#include "online/simulate/form_scope_view_options.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "telemetry/gauges/form_channel_gauge_options.h"
#include "tests/online/simulate/simulate_config.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"
#include "app/controls/graph_interaction.h"
#include "tests/support/graph_checks.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace simtest;

constexpr std::int16_t kRanged = 400;
constexpr int kSlot = kFirstLiveSlot;

// The logger, a comms object over it, and a clock that moves 10 ms at each
// tick the view or its thread takes; sleeps only yield.
class ScopeRig {
public:
    ScopeRig() : Logger(LoggerOptions())
    {
        Logger.SetLiveRamp(false);
        CHANNEL_LIST_ENTRY ranged;
        ranged.Id = kRanged;
        SetFixedFieldText(ranged.Name, CHANNEL_LIST_ENTRY::kNameSize, "Ranged");
        ranged.DataType = 22;
        ranged.DisplayMin = -50;
        ranged.DisplayMax = 250;
        Config.Document.GetChannelList()->AddChannel(ranged);
        auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(Logger, 500), 3);
        // Only the read thread reaches the logger while a view is open.
        transport->SetPause([this](int ms) { Logger.AdvanceTime(ms); });
        Comms = std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr,
                                             std::set<eHALT_REASON> {});
        Clock.Sleep = [this](int ms) {
            if (ms == TScopeReadThread::kFailurePauseMs)
                ++FailurePauses;
            std::this_thread::yield();
        };
        Clock.TickCount = [this] { return Ticks.fetch_add(10) + 10; };
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.DeleteKey(QStringLiteral("Oscilloscope View"));
    }

    void PutLive(int slot, std::int16_t value)
    {
        simlogger::Bytes& area = Logger.Area(MemoryArea::LiveValues16);
        area[static_cast<std::size_t>(2 * slot)] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
        area[static_cast<std::size_t>(2 * slot + 1)] = static_cast<std::uint8_t>(value & 0xFF);
    }
    std::unique_ptr<TFormScopeView> Open(std::int16_t channel = kFirstLive, int slot = kSlot)
    {
        auto view = std::make_unique<TFormScopeView>(Comms.get(), channel, slot, nullptr, &Config.Document, Clock);
        // The tests draw when they choose.
        view->TimerRedraw->stop();
        return view;
    }
    int Reads17()
    {
        int count = 0;
        for (const simlogger::RequestRecord& r : Logger.Requests())
            count += r.command == gc_READ && r.area == MemoryArea::LiveValues16;
        return count;
    }

    SimConfig Config;
    simlogger::SimLogger Logger;
    std::unique_ptr<CDashComms> Comms;
    std::atomic<std::uint32_t> Ticks {1000};
    std::atomic<int> FailurePauses {0};
    // The views' sleeps that only yield, and their ticks.
    ScopeClock Clock;
};

// Samples every step ms from first, the value rising from value by one each
// and starting again after 100, inside the range -50 to 250.
GraphPoints Ramp(int count, std::uint32_t first, std::uint32_t step, std::int16_t value = 0)
{
    GraphPoints samples;
    for (int i = 0; i < count; ++i)
        samples.push_back({static_cast<std::int16_t>(value + i % 100), first + step * static_cast<std::uint32_t>(i)});
    return samples;
}

// A view without a thread holding the samples, drawn once and then held.
std::unique_ptr<TFormScopeView> Holding(ScopeRig& rig, const GraphPoints& samples, std::int16_t channel = kRanged)
{
    auto view = rig.Open(channel, -1);
    view->AppendSamples(samples);
    view->TimerRedrawTimer();
    view->ButtonHoldClick();
    return view;
}

QString Seconds(std::int16_t duration)
{
    return AnsiToUnicode(ScopeDurationUnits().Raw16ToText(duration, false));
}

TEST(ScopeView, ReadsTheLiveSlotAndKeepsTheNewestFiveThousand)
{
    ScopeRig rig;
    rig.PutLive(kSlot, 1234);
    std::uint64_t cycles = 0;
    GraphPoints buffer;
    {
        auto view = rig.Open();
        EXPECT_EQ(view->windowTitle(), QStringLiteral("Oscilloscope View - Live 0"));
        EXPECT_TRUE(view->HasReadThread());
        // The logger is the thread's alone until it has gone.
        EXPECT_TRUE(kvrtest::WaitFor([&] { return view->ReadCycles() > 5100; }, std::chrono::seconds(60)));
        cycles = view->ReadCycles();
        buffer = view->SampleBuffer();
        view->TimerRedrawTimer();
        EXPECT_EQ(view->DisplayCopy().size(), 5000u);
        view->show();
        view->grab().save(kvrtest::ArtefactPath(QStringLiteral("scope_running.png")));
    }
    ASSERT_EQ(buffer.size(), 5000u);
    for (std::size_t i = 1; i < buffer.size(); ++i) {
        ASSERT_EQ(buffer[i].Value, 1234);
        // One tick a sample: none left out between the oldest and the newest.
        ASSERT_EQ(buffer[i].Time - buffer[i - 1].Time, 10u);
    }
    // The oldest moved on: the first samples are gone.
    EXPECT_GT(buffer.front().Time, 100u * 10u);
    // Every read was of the channel's word.
    for (const simlogger::RequestRecord& r : rig.Logger.Requests()) {
        if (r.command == gc_READ && r.area == MemoryArea::LiveValues16) {
            EXPECT_EQ(r.offset, 2u * kSlot);
            EXPECT_EQ(r.length, 2u);
        }
    }
    EXPECT_GE(static_cast<std::uint64_t>(rig.Reads17()), cycles);
}

// Holds the comms object open from its own thread: a read whose progress
// callback waits until released.
class HeldOperation {
public:
    explicit HeldOperation(CDashComms& comms)
        : m_thread([this, &comms] {
              std::uint8_t word[2] = {};
              // Refused while the view's thread is in; again until it is ours.
              while (!m_entered)
                  comms.ReadSwapped(word, 2, MemoryArea::LiveValues16, 0, &HeldOperation::Progress, this);
          })
    {
    }
    ~HeldOperation()
    {
        Release();
        m_thread.join();
    }
    bool WaitEntered()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_entered.load(); });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    static bool Progress(void* context, int)
    {
        auto* self = static_cast<HeldOperation*>(context);
        std::unique_lock<std::mutex> lock(self->m_lock);
        self->m_entered = true;
        self->m_changed.notify_all();
        self->m_changed.wait(lock, [self] { return self->m_released; });
        return true;
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::atomic<bool> m_entered {false};
    bool m_released = false;
    std::thread m_thread;
};

// The live passes share the comms object with the view's thread: a read it
// refuses adds no sample, so the trace shows no value the logger did not give
// at that time.
TEST(ScopeView, BusyReadsAddNoSample)
{
    ScopeRig rig;
    rig.PutLive(kSlot, 1234);
    auto view = rig.Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return view->SampleBuffer().size() >= 10; }));
    {
        HeldOperation held(*rig.Comms);
        ASSERT_TRUE(held.WaitEntered());
        rig.PutLive(kSlot, 999);
        // A read that got the comms before the hold adds its sample in its
        // own cycle: once the next has begun, it has.
        const std::uint64_t entered = view->ReadCycles();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return view->ReadCycles() >= entered + 2; }));
        const GraphPoints before = view->SampleBuffer();
        const std::uint64_t cycles = view->ReadCycles();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return view->ReadCycles() >= cycles + 50; }));
        const GraphPoints during = view->SampleBuffer();
        ASSERT_FALSE(during.empty());
        EXPECT_EQ(during.size(), before.size()) << "refused reads were stamped as samples";
        EXPECT_EQ(during.back().Time, before.back().Time);
    }
    // Released: the reads come through again, with fresh stamps.
    EXPECT_TRUE(kvrtest::WaitFor([&] { return view->SampleBuffer().back().Value == 999; }));
    const GraphPoints after = view->SampleBuffer();
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_GT(after[i].Time, after[i - 1].Time) << i;
}

TEST(ScopeView, ADeviceThatNeverAnswersGivesNoSamplesAndClosesAtOnce)
{
    ScopeRig rig;
    rig.Logger.SetSilent(true);
    auto view = rig.Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return rig.FailurePauses >= 3; }, std::chrono::seconds(60)));
    view->TimerRedrawTimer();
    EXPECT_TRUE(view->DisplayCopy().empty());
    EXPECT_EQ(view->RateText(), QStringLiteral("Samples/Sec =  0.0"));
    // Closing joins the thread, whose waits run on the logger's clock.
    view.reset();
    const int pauses = rig.FailurePauses;
    std::this_thread::yield();
    EXPECT_EQ(rig.FailurePauses, pauses);
}

TEST(ScopeView, AChannelWithoutASlotReadsNothing)
{
    ScopeRig rig;
    rig.Logger.ClearRequests();
    {
        auto view = rig.Open(kFirstLive, -1);
        EXPECT_FALSE(view->HasReadThread());
        view->TimerRedrawTimer();
        EXPECT_TRUE(view->DisplayCopy().empty());
        EXPECT_FALSE(view->ButtonLeft->isEnabled());
        EXPECT_FALSE(view->ButtonRight->isEnabled());
        view->ButtonHoldClick();
        EXPECT_TRUE(view->IsHolding());
        EXPECT_FALSE(view->ButtonLeft->isEnabled());
        EXPECT_FALSE(view->ButtonRight->isEnabled());
        EXPECT_TRUE(view->ButtonZoomIn->isEnabled());
        // Zooming without samples keeps to the limits and draws "No samples." still.
        view->ButtonZoomInClick();
        EXPECT_EQ(view->Context().Duration, 150);
        view->show();
        view->grab().save(kvrtest::ArtefactPath(QStringLiteral("scope_no_samples.png")));
        // The label colour stands on the background only where the text is, near the top.
        const QImage& image = view->ImageBuffer;
        const QColor label = ColorToQColor(view->Context().LabelColor);
        int labelPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == label) {
                    ++labelPixels;
                    EXPECT_LT(y, image.height() / 4);
                }
        EXPECT_GT(labelPixels, 0);
    }
    EXPECT_EQ(rig.Reads17(), 0);
}

TEST(ScopeView, TheRateCountsSamplesOfNewDrawingsOnly)
{
    ScopeRig rig;
    auto view = rig.Open(kRanged, -1);
    view->AppendSamples(Ramp(100, 1000, 15));
    // 100 samples over 1485 ms; and 100 over 1500 ms: 99 at 15 ms and one at the end.
    GraphPoints exact = Ramp(99, 1000, 15);
    exact.push_back({0, 2500});
    auto second = rig.Open(kRanged, -1);
    second->AppendSamples(exact);
    second->TimerRedrawTimer();
    EXPECT_EQ(second->SampleRate(), 100u * 1000u / 1500u);
    EXPECT_EQ(second->RateText(), QStringLiteral("Samples/Sec = 66.0"));
    // No new sample: 0.0, as every drawing while holding.
    second->TimerRedrawTimer();
    EXPECT_EQ(second->RateText(), QStringLiteral("Samples/Sec =  0.0"));
    view->TimerRedrawTimer();
    EXPECT_EQ(view->SampleRate(), 100u * 1000u / 1485u);
    view->ButtonHoldClick();
    EXPECT_EQ(view->RateText(), QStringLiteral("Samples/Sec =  0.0"));
}

// The values of both axes, the view's own texts (range ends, the ends' times,
// units, the rate) and none drawn over or against another: a gap between each
// pair, and the times between the ends shown, also those under the rate.
TEST(ScopeView, AxisTextsStandApartAndTheTimesShowUnderTheRate)
{
    ScopeRig rig;
    CHANNEL_LIST_ENTRY fine;
    fine.Id = 402;
    SetFixedFieldText(fine.Name, CHANNEL_LIST_ENTRY::kNameSize, "Fine");
    fine.DataType = 4;
    fine.DecimalExponent = -3;
    rig.Config.Document.GetChannelList()->AddChannel(fine);
    for (const std::int16_t channel : {kRanged, std::int16_t {402}}) {
        SCOPED_TRACE(channel);
        auto view = rig.Open(channel, -1);
        view->show();
        view->AppendSamples(Ramp(2000, 1000, 10));
        view->TimerRedrawTimer();
        const CGraphInteraction& graph = view->Graph();
        const std::vector<QRect>& own = graph.KeepOut();
        const std::vector<GraphLabel> values = graph.AxisLabels(QFontMetrics(graph.Target()->font()));
        constexpr int kGap = 2;
        for (const GraphLabel& value : values) {
            for (const QRect& text : own)
                EXPECT_FALSE(text.adjusted(-kGap, 0, kGap, 0).intersects(value.Box))
                    << value.Text.toStdString() << " meets a text of the view's own";
            for (const GraphLabel& other : values) {
                if (&other != &value) {
                    EXPECT_FALSE(other.Box.intersects(value.Box)) << value.Text.toStdString();
                }
            }
        }
        // The rate's line, the last of the view's own texts but the readout box.
        ASSERT_GE(own.size(), 2u);
        const QRect rate = own[own.size() - 2];
        int under = 0;
        int times = 0;
        for (const GraphLabel& value : values) {
            if (value.Axis != Qt::Horizontal)
                continue;
            ++times;
            under += value.Box.center().x() >= rate.left() && value.Box.center().x() <= rate.right();
        }
        EXPECT_GE(times, 5) << "the times between the ends are left out";
        EXPECT_GT(under, 0) << "the times under the rate's line are hidden";
        EXPECT_TRUE(view->grab().save(
            kvrtest::ArtefactPath(QStringLiteral("scope_labels_%1.png").arg(channel))));
    }
}

TEST(ScopeView, TheRangeComesFromTheChannelOrItsDataType)
{
    struct Case {
        std::int16_t Id;
        std::int16_t DataType;
        std::int16_t Exponent;
        std::int16_t Min;
        std::int16_t Max;
        std::int16_t WantMin;
        std::int16_t WantMax;
    };
    const Case cases[] = {
        {400, 22, 0, -50, 250, -50, 250},
        {400, 22, 0, -300, -200, -300, -200},
        // A zeroed record: the channel is not listed.
        {0, 0, 0, 0, 0, 0, 100},
        {0, 0, 0, 10, -10, 0, 100},
        // Listed without range words: the whole of a 16-bit value, so none is outside.
        {201, 4, 0, 0, 0, -32768, 32767},
        {201, 0, -1, 5, 5, -32768, 32767},
        {201, 22, 0, 10, -10, -32768, 32767},
        // 0 to 100 % of a ratio, in its steps; off/on 0 or 1.
        {2, 21, -3, 0, 0, 0, 1000},
        {2078, 21, -2, 0, 0, 0, 100},
        {2079, 21, 0, 0, 0, 0, 1},
        {2080, 21, 1, 0, 0, -32768, 32767},
        {50, 19, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        CHANNEL_LIST_ENTRY entry;
        entry.Id = c.Id;
        entry.DataType = c.DataType;
        entry.DecimalExponent = c.Exponent;
        entry.DisplayMin = c.Min;
        entry.DisplayMax = c.Max;
        ScopeViewContext context;
        context.SetDefaults(entry);
        EXPECT_EQ(context.Minimum, c.WantMin) << c.Id << ": " << c.Min << " " << c.Max;
        EXPECT_EQ(context.Maximum, c.WantMax) << c.Id << ": " << c.Min << " " << c.Max;
        EXPECT_EQ(context.Duration, 200);
    }
    ScopeRig rig;
    auto unlisted = rig.Open(9999, -1);
    EXPECT_TRUE(unlisted->windowTitle().endsWith(QStringLiteral("Channel Not Found")));
    EXPECT_EQ(unlisted->Context().Units.GetAbbreviation(), "");
    EXPECT_EQ(unlisted->Context().Minimum, 0);
    EXPECT_EQ(unlisted->Context().Maximum, 100);
    auto ranged = rig.Open(kRanged, -1);
    EXPECT_EQ(ranged->windowTitle(), QStringLiteral("Oscilloscope View - Ranged"));
    EXPECT_EQ(ranged->Context().Minimum, -50);
    EXPECT_EQ(ranged->Context().Maximum, 250);
    // A listed speed without range words shows values far beyond 0 to 100.
    auto speed = rig.Open(kFirstLive, -1);
    EXPECT_EQ(speed->Context().Minimum, -32768);
    EXPECT_EQ(speed->Context().Maximum, 32767);
}

TEST(ScopeView, TheTraceStaysInsideThePlotArea)
{
    ScopeRig rig;
    // 60 s of samples swinging past both ends of the range -50 to 250.
    GraphPoints samples;
    for (int i = 0; i < 3000; ++i)
        samples.push_back({static_cast<std::int16_t>((i % 100) * 8 - 200), static_cast<std::uint32_t>(20 * i)});
    auto view = rig.Open(kRanged, -1);
    view->Context().TraceColor = clLime;
    view->AppendSamples(samples);
    view->TimerRedrawTimer();
    const QImage& image = view->ImageBuffer;
    const QRect plot = view->Context().PlotArea;
    ASSERT_TRUE(plot.isValid());
    int inside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0, 255, 0)) {
                ASSERT_TRUE(plot.contains(x, y)) << x << "," << y;
                ++inside;
            }
    EXPECT_GT(inside, plot.width());
    // The newest sample sits on the right edge, the oldest shown on the left.
    double x = samples.back().Time;
    double y = samples.back().Value;
    view->Context().Transform.TransformPoint(x, y);
    EXPECT_NEAR(x, plot.right(), 1e-6);
    // Without the graticule no graticule colour is left inside the plot area.
    view->Context().GraticuleColor = clRed;
    view->Context().ShowGraticule = false;
    view->DrawView();
    const QImage& plain = view->ImageBuffer;
    for (int yy = plot.top() + 1; yy < plot.bottom(); ++yy)
        for (int xx = plot.left() + 1; xx < plot.right(); ++xx)
            ASSERT_NE(plain.pixelColor(xx, yy), QColor(255, 0, 0)) << xx << "," << yy;
}

TEST(ScopeView, ScrollingStopsAtTheEndsOfTheSamples)
{
    ScopeRig rig;
    // 60 s at 20 ms.
    auto view = Holding(rig, Ramp(3001, 0, 20));
    EXPECT_EQ(view->Context().EndTime, 60000.0);
    EXPECT_FALSE(view->ButtonRight->isEnabled());
    EXPECT_TRUE(view->ButtonLeft->isEnabled());
    int clicks = 0;
    while (view->ButtonLeft->isEnabled() && clicks < 100) {
        view->ButtonLeftClick();
        ++clicks;
    }
    EXPECT_EQ(clicks, 40);
    EXPECT_EQ(view->Context().EndTime, 20000.0);
    view->ButtonLeftClick();
    EXPECT_EQ(view->Context().EndTime, 20000.0);
    while (view->ButtonRight->isEnabled())
        view->ButtonRightClick();
    EXPECT_EQ(view->Context().EndTime, 60000.0);

    // The step: 0.1 s below a 5.0 s duration, 1.0 s from it.
    for (const auto& [duration, step] : {std::pair<std::int16_t, double> {49, 100.0}, {50, 1000.0}}) {
        view->Context().Duration = duration;
        view->Context().EndTime = 60000.0;
        view->ButtonLeftClick();
        EXPECT_EQ(view->Context().EndTime, 60000.0 - step) << duration;
    }
}

TEST(ScopeView, ZoomSteps)
{
    struct Case {
        std::int16_t Start;
        bool In;
        std::vector<QString> Seen;
    };
    const Case cases[] = {
        {200, true, {"15.0", "11.2", "8.4", "6.3", "4.7", "3.5", "2.6", "1.9", "1.4", "1.0", "1.0"}},
        {10, false, {"1.3", "1.7", "2.2", "2.9", "3.8", "5.0", "6.6", "8.8", "11.7", "15.6", "20.8", "27.7", "36.9",
                     "49.2", "60.0", "60.0"}},
    };
    ScopeRig rig;
    for (const Case& c : cases) {
        auto view = Holding(rig, Ramp(6001, 0, 20));
        view->Context().Duration = c.Start;
        std::vector<QString> seen;
        for (std::size_t i = 0; i < c.Seen.size(); ++i) {
            if (c.In)
                view->ButtonZoomInClick();
            else
                view->ButtonZoomOutClick();
            seen.push_back(Seconds(view->Context().Duration));
        }
        EXPECT_EQ(seen, c.Seen);
        // The minimum keeps zoom in on; the maximum turns zoom out off.
        EXPECT_EQ(view->ButtonZoomIn->isEnabled(), true);
        EXPECT_EQ(view->ButtonZoomOut->isEnabled(), !c.In ? false : true);
    }

    // With a visible cursor its time stays at the centre.
    auto view = Holding(rig, Ramp(6001, 0, 20));
    view->Context().EndTime = 80000.0;
    view->DrawView();
    double x = 70000.0;
    double y = 0.0;
    view->Context().Transform.TransformPoint(x, y);
    view->PickCursor(QPoint(static_cast<int>(x), view->Context().PlotArea.center().y()));
    ASSERT_TRUE(view->IsCursorSet());
    ASSERT_FALSE(view->ImageCursor->isHidden());
    const std::uint32_t at = view->CursorPoint().Time;
    for (int i = 0; i < 3; ++i) {
        view->ButtonZoomInClick();
        EXPECT_EQ(view->Context().EndTime - view->Context().Duration * 100.0 / 2, double(at)) << i;
    }
}

TEST(ScopeView, TheCursorPicksSamplesAndFollowsScrolling)
{
    ScopeRig rig;
    auto view = Holding(rig, Ramp(3001, 0, 20, 10));
    view->show();
    const QRect plot = view->Context().PlotArea;
    // Right of the newest sample: nothing.
    view->ImageRealMouseDown(QPoint(view->ImageReal->width() - 2, plot.center().y()));
    EXPECT_FALSE(view->IsCursorSet());
    // A sample inside: the marker and the readout.
    view->ImageRealMouseDown(QPoint(plot.right() - 10, plot.center().y()));
    ASSERT_TRUE(view->IsCursorSet());
    EXPECT_FALSE(view->ImageCursor->isHidden());
    EXPECT_TRUE(view->ReadoutText().startsWith(QStringLiteral("[ -0.")));
    view->grab().save(kvrtest::ArtefactPath(QStringLiteral("scope_holding_cursor.png")));
    const GraphPoint picked = view->CursorPoint();

    // Scrolled out: no marker, an empty readout; back in: both again.
    for (int i = 0; i < 25; ++i)
        view->ButtonLeftClick();
    EXPECT_TRUE(view->IsCursorSet());
    EXPECT_TRUE(view->ImageCursor->isHidden());
    EXPECT_TRUE(view->ReadoutText().isEmpty());
    while (view->ButtonRight->isEnabled())
        view->ButtonRightClick();
    EXPECT_FALSE(view->ImageCursor->isHidden());
    EXPECT_EQ(view->CursorPoint().Time, picked.Time);
    EXPECT_FALSE(view->ReadoutText().isEmpty());

    // At the left end, left of the oldest sample: the oldest.
    while (view->ButtonLeft->isEnabled())
        view->ButtonLeftClick();
    view->ImageRealMouseDown(QPoint(1, plot.center().y()));
    EXPECT_EQ(view->CursorPoint().Time, 0u);
    EXPECT_EQ(view->CursorPoint().Value, 10);
    // Leaving hold hides the cursor.
    view->ButtonHoldClick();
    EXPECT_TRUE(view->ImageCursor->isHidden());
    EXPECT_FALSE(view->IsCursorSet());
}

TEST(ScopeView, TheWheelZoomsValuesWhileTimeScrollsOnAndTheSamplesReadOutAndSave)
{
    ScopeRig rig;
    auto view = rig.Open(kRanged, -1);
    view->AppendSamples(Ramp(1001, 0, 20, 10));
    view->TimerRedrawTimer();
    view->show();
    CGraphInteraction& graph = view->Graph();
    // The channel's range, the last 20 s.
    EXPECT_EQ(graph.Home(), (GraphRange {-20, 0, -50, 250}));
    // Round values between the view's own labels of the range's ends.
    {
        const QFontMetrics metrics(view->ImageReal->font());
        const QRect p = view->Context().PlotArea;
        const int top = metrics.horizontalAdvance(QStringLiteral("250"));
        const QRect maximum(p.left() - metrics.maxWidth() - top, p.top(), top, metrics.height());
        const auto labels = graph.AxisLabels(metrics);
        EXPECT_GE(labels.size(), 4u);
        for (const GraphLabel& label : labels)
            EXPECT_FALSE(label.Box.intersects(maximum)) << label.Text.toStdString();
    }

    const QRectF plot = graph.Plot();
    const QPointF middle = plot.center();
    kvrtest::SendWheel(view->ImageReal, middle, 1);
    const GraphRange zoomed = graph.View();
    EXPECT_EQ(zoomed.XMin, -20);
    EXPECT_NEAR(zoomed.YMax - zoomed.YMin, 240, 1e-9);
    kvrtest::SendWheel(view->ImageReal, middle, 1, Qt::ControlModifier);
    EXPECT_EQ(graph.View(), zoomed) << "time is not zoomed";
    // The trace is drawn in the zoomed range.
    double x = 1000 * 20;
    double y = 60;
    view->Context().Transform.TransformPoint(x, y);
    EXPECT_NEAR(y, graph.ToPixelY(60), 1e-6);
    const auto labels = graph.AxisLabels(QFontMetrics(view->ImageReal->font()));
    EXPECT_GE(labels.size(), 3u);
    kvrtest::ExpectLabelsApart(labels, view->ImageReal->rect());

    // Running, a drag pans the values; new samples move time on.
    kvrtest::SendMouse(view->ImageReal, QEvent::MouseButtonPress, middle, Qt::LeftButton);
    kvrtest::SendMouse(view->ImageReal, QEvent::MouseMove, middle + QPointF(0, plot.height() / 4), Qt::LeftButton);
    kvrtest::SendMouse(view->ImageReal, QEvent::MouseButtonRelease, middle + QPointF(0, plot.height() / 4), Qt::NoButton);
    EXPECT_NEAR(graph.View().YMin, zoomed.YMin + 60, 1e-6);
    view->AppendSamples(Ramp(50, 20020, 20, 10));
    view->TimerRedrawTimer();
    EXPECT_EQ(graph.View().XMax, 0);
    EXPECT_NEAR(graph.View().YMin, zoomed.YMin + 60, 1e-6) << "the values stay zoomed";

    EXPECT_EQ(graph.CursorText(QPointF(graph.ToPixelX(0), graph.ToPixelY(59))), QStringLiteral("0.000 (s), 59"));
    kvrtest::ExpectCsvMatchesSeries(graph, {"Time (s)", "Ranged"}, "scope_view.csv");
    kvrtest::ExpectImagesSaved(graph, "scope_view_export");
    view->grab().save(kvrtest::ArtefactPath(QStringLiteral("scope_zoomed.png")));

    // Held, a press picks the cursor as before and pans nothing.
    view->ButtonHoldClick();
    const GraphRange held = graph.View();
    kvrtest::SendMouse(view->ImageReal, QEvent::MouseButtonPress, QPointF(plot.right() - 10, middle.y()), Qt::LeftButton);
    kvrtest::SendMouse(view->ImageReal, QEvent::MouseMove, QPointF(plot.right() - 30, middle.y()), Qt::LeftButton);
    EXPECT_TRUE(view->IsCursorSet());
    EXPECT_EQ(graph.View(), held);
    kvrtest::SendKey(view->ImageReal, Qt::Key_Home);
    EXPECT_EQ(graph.View(), graph.Home());
}

TEST(ScopeViewOptions, RefusesWhatIsOutOfRange)
{
    ScopeRig rig;
    auto view = rig.Open(kRanged, -1);
    const ScopeViewContext before = view->Context();
    struct Case {
        const char* Field;
        QString Text;
    };
    const Case refused[] = {
        {"EditDuration", "0.9"}, {"EditDuration", "60.1"}, {"EditHorizontalDivisions", "0"},
        {"EditHorizontalDivisions", "21"}, {"EditVerticalDivisions", "0"}, {"EditVerticalDivisions", "21"},
        {"EditMinValue", "250"}, {"EditMinValue", "300"},
    };
    for (const Case& c : refused) {
        TFormScopeViewOptions options(view->Context(), view.get(), view->Channel());
        auto* field = options.findChild<QLineEdit*>(QLatin1String(c.Field));
        ASSERT_NE(field, nullptr) << c.Field;
        field->setText(c.Text);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        options.ButtonOkClick();
        EXPECT_EQ(options.result(), 0) << c.Field << " " << c.Text.toStdString();
        ASSERT_EQ(prompts.Asked().size(), 1u) << c.Field;
        if (QLatin1String(c.Field) == QLatin1String("EditMinValue")) {
            EXPECT_EQ(prompts.Last().Text, QStringLiteral("The maximum value must be greater than the minimum value."));
        }
        EXPECT_EQ(view->Context().Duration, before.Duration);
        EXPECT_EQ(view->Context().Minimum, before.Minimum);
    }
    // The ends of the ranges are taken.
    TFormScopeViewOptions options(view->Context(), view.get(), view->Channel());
    options.EditDuration->setText(QStringLiteral("60.0"));
    options.EditHorizontalDivisions->setText(QStringLiteral("20"));
    options.EditVerticalDivisions->setText(QStringLiteral("1"));
    options.EditMinValue->setText(QStringLiteral("-10"));
    options.EditMaxValue->setText(QStringLiteral("10"));
    options.CheckBoxShowGraticule->setChecked(false);
    options.ButtonOkClick();
    EXPECT_EQ(options.result(), QDialog::Accepted);
    EXPECT_EQ(view->Context().Duration, 600);
    EXPECT_EQ(view->Context().HorizontalDivisions, 20);
    EXPECT_EQ(view->Context().VerticalDivisions, 1);
    EXPECT_EQ(view->Context().Minimum, -10);
    EXPECT_EQ(view->Context().Maximum, 10);
    EXPECT_FALSE(view->Context().ShowGraticule);
}

TEST(ScopeViewOptions, UseDefaultsAndTheStoredValues)
{
    ScopeRig rig;
    {
        auto view = rig.Open(kRanged, -1);
        view->show();
        kvrtest::ScriptedDialogs dialogs;
        dialogs.ThenA<TFormScopeViewOptions>([](TFormScopeViewOptions& options) {
            EXPECT_EQ(options.windowTitle(), QStringLiteral("Oscilloscope View Options"));
            EXPECT_EQ(options.EditDuration->text(), AnsiToUnicode(ScopeDurationUnits().Raw16ToText(200, true)));
            EXPECT_EQ(options.LabelDurationUnits->text(), AnsiToUnicode(ScopeDurationUnits().GetAbbreviation()));
            EXPECT_FALSE(options.LabelDurationUnits->text().isEmpty());
            options.EditDuration->setText(QStringLiteral("5.5"));
            options.EditHorizontalDivisions->setText(QStringLiteral("4"));
            options.EditMinValue->setText(QStringLiteral("0"));
            options.EditMaxValue->setText(QStringLiteral("100"));
            // A colour through the colour dialog.
            kvrtest::ScriptedDialogs colours;
            colours.ThenA<QColorDialog>([](QColorDialog& dialog) {
                dialog.setCurrentColor(QColor(0, 0, 255));
                return int(QDialog::Accepted);
            });
            options.ButtonTraceColor->click();
            EXPECT_EQ(options.PanelTraceColor->Colour(), clBlue);
            options.show();
            options.grab().save(kvrtest::ArtefactPath(QStringLiteral("scope_options.png")));
            options.ButtonOkClick();
            return options.result();
        });
        view->ButtonOptions->click();
        EXPECT_EQ(view->Context().Duration, 55);
        EXPECT_EQ(view->Context().TraceColor, clBlue);
        EXPECT_EQ(view->Context().Maximum, 100);
    }
    TRegistry reg;
    OpenAppUserKey(reg);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Oscilloscope View"), false));
    QStringList names = reg.GetValueNames();
    names.sort();
    EXPECT_EQ(names, QStringList({"BackgroundColor", "BorderColor", "Duration", "GraticuleColor", "HorizontalDivisions",
                                  "LabelColor", "ShowGraticule", "TraceColor", "VerticalDivisions"}));
    // The next view takes them, but the range is the channel's again.
    auto view = rig.Open(kRanged, -1);
    EXPECT_EQ(view->Context().Duration, 55);
    EXPECT_EQ(view->Context().HorizontalDivisions, 4);
    EXPECT_EQ(view->Context().TraceColor, clBlue);
    EXPECT_EQ(view->Context().Minimum, -50);
    EXPECT_EQ(view->Context().Maximum, 250);

    TFormScopeViewOptions options(view->Context(), view.get(), view->Channel());
    options.ButtonUseDefaultsClick();
    EXPECT_EQ(options.EditDuration->text(), AnsiToUnicode(ScopeDurationUnits().Raw16ToText(200, true)));
    EXPECT_EQ(options.EditHorizontalDivisions->text(), QStringLiteral("10"));
    EXPECT_EQ(options.EditVerticalDivisions->text(), QStringLiteral("10"));
    EXPECT_TRUE(options.CheckBoxShowGraticule->isChecked());
    EXPECT_EQ(options.PanelTraceColor->Colour(), clBtnHighlight);
    EXPECT_EQ(options.PanelLabelColor->Colour(), clBtnHighlight);
    EXPECT_EQ(options.PanelBackgroundColor->Colour(), clBtnShadow);
    EXPECT_EQ(options.PanelGraticuleColor->Colour(), clBtnText);
    EXPECT_EQ(options.PanelBorderColor->Colour(), clBtnText);
    // Nothing reaches the view until OK.
    EXPECT_EQ(view->Context().Duration, 55);
    options.ButtonOkClick();
    EXPECT_EQ(view->Context().Duration, 200);
    EXPECT_EQ(view->Context().Minimum, -50);
    EXPECT_EQ(view->Context().Maximum, 250);
}

} // namespace
