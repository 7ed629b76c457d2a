/*
 * Drives a gauge window with a slot table and a value store and checks which gauges then get a
 * value, a grey state, an alarm mark or a paint. The fixture fills both, AddGauge puts probe
 * gauges on the scroll box's client, and Feed hands the slots and then the sample to the window.
 * The probes count the values and paints they get, so a test compares numbers instead of pixels.
 * Repaints depend on calls of Timer1Timer, and posted messages are delivered by hand with
 * sendPostedEvents, so the order of steps inside a test matters.
 */
#include "telemetry/gauges/form_gauges.h"

#include "app/files/file_dialogs.h"
#include "telemetry/gauges/gauge_image.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/warning_messages.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <memory>

namespace {

using namespace gaugetest;

// Counts the events of one type a watched object receives.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++Count;
        // False passes the event on, so the watched gauge still handles what is counted.
        return false;
    }
    int Count = 0;

private:
    QEvent::Type m_type;
};

// A gauge window with its repaint timer stopped, so that each test drives
// the ticks itself, and a slot table: speed in slots 3 and 7, rpm in slot 4,
// lap time at the end of the lap in slot 2.
class GaugeWindow : public GaugeTest {
protected:
    void SetUp() override
    {
        GaugeTest::SetUp();
        Window = std::make_unique<TFormGauges>(nullptr, nullptr, nullptr);
        Window->Timer1->stop();
        // Zero means that a slot carries no channel.
        Ids.fill(0);
        Ids[3] = kSpeed;
        Ids[7] = kSpeed;
        Ids[4] = kRpm;
        // The table is one array with the real-time slots first, so end of lap slot 2 lies at
        // kTelemetryRealTimeSlots + 2. The store keeps the end of lap values in an array of their
        // own, counted from 0.
        Ids[kTelemetryRealTimeSlots + 2] = kLapTime;
        Store = std::make_unique<TelemetryValueStore>();
        // Slots 3 and 7 carry the same channel but different values, so a test can tell which of
        // the two was read.
        SetSlotValue(30, *Store, 3);
        SetSlotValue(70, *Store, 7);
        SetSlotValue(4000, *Store, 4);
        Store->EndOfLapValues[2] = 9000;
        Store->SampleTime = 1234;
    }

    TProbeGauge* AddGauge(std::int16_t channel)
    {
        // The scroll box's client is the Qt parent and deletes the gauge, so a test must not use
        // the pointer after the window is gone.
        auto* gauge = new TProbeGauge(Window->OutputScrollBox->Client());
        gauge->SetChannelId(channel);
        gauge->show();
        return gauge;
    }
    // While the maps are valid the slots are not passed again, so a test that changes Ids has to
    // do it before its first Feed.
    void Feed()
    {
        // A window whose slot maps were dropped takes the slots again first.
        if (!Window->SlotMaps().IsValid())
            Window->ShowSlots(std::make_shared<const TelemetrySlotIds>(Ids));
        Window->ShowSample(*Store);
    }
    // Processes events until the window's paints are done.
    void Settle()
    {
        // Update requests are sent first, so that the paints they cause are over before a test
        // reads a paint count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QApplication::processEvents();
    }

    std::unique_ptr<TFormGauges> Window;
    TelemetrySlotIds Ids{};
    std::unique_ptr<TelemetryValueStore> Store;
};

TEST_F(GaugeWindow, ComponentsAreNamedAsTheDesignHasThem)
{
    EXPECT_EQ(Window->windowTitle(), "Gauges");
    EXPECT_EQ(Window->size(), QSize(450, 468));
    EXPECT_EQ(Window->findChild<TGaugeScrollBox*>("OutputScrollBox"), Window->OutputScrollBox);
    EXPECT_EQ(Window->findChild<TGaugeImage*>("ImageBackground"), Window->ImageBackground);
    EXPECT_NE(Window->findChild<QMenu*>("GaugePopupMenu"), nullptr);
    EXPECT_NE(Window->findChild<QMenu*>("FormPopupMenu"), nullptr);
    EXPECT_EQ(Window->findChild<QMenu*>("MenuItemAdd")->title(), "&Add");
    QTimer* timer = Window->findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 50);
    // Until an owner sets another parent, input gauges share the client with the output gauges.
    EXPECT_EQ(Window->InputGaugeParent, Window->OutputScrollBox->Client());
    EXPECT_FALSE(Window->IsLayoutChanged());
}

TEST_F(GaugeWindow, ValuesBeforeAnySlotTableBuildTheMapsFromTheirOwn)
{
    TProbeGauge* speed = AddGauge(kSpeed);
    // Adding a gauge builds no maps; they come with the slot table that Feed passes.
    EXPECT_FALSE(Window->SlotMaps().IsValid());
    Feed();
    ASSERT_TRUE(Window->SlotMaps().IsValid());
    // The map holds one slot for a channel, and of slots 3 and 7 the later one wins.
    EXPECT_EQ(Window->SlotMaps().RealTime().at(kSpeed), 7);
    // End of lap slots are counted from the start of their own part: the table index
    // kTelemetryRealTimeSlots + 2 becomes 2.
    EXPECT_EQ(Window->SlotMaps().EndOfLap().at(kLapTime), 2);
    // A channel in slots 3 and 7 reads slot 7.
    EXPECT_EQ(speed->Value, 70);
    EXPECT_EQ(speed->Values, 1);
    EXPECT_FALSE(speed->GetGreyedOut());
}

TEST_F(GaugeWindow, NewSlotsReachEveryGaugeTheInputGaugesOutsideTheWindowToo)
{
    TProbeGauge* output = AddGauge(kSpeed);
    // This widget is no child of the window, so its gauge is reached through InputGaugeParent and
    // not through the scroll box.
    QWidget inputs;
    Window->InputGaugeParent = &inputs;
    auto* input = new TProbeGauge(&inputs, Window->SlotIds());
    const auto first = std::make_shared<const TelemetrySlotIds>(Ids);
    Window->ShowSlots(first);
    // Equal pointers mean that the gauges share the window's table instead of holding copies.
    EXPECT_EQ(output->SlotIds(), first);
    EXPECT_EQ(input->SlotIds(), first);
    EXPECT_EQ(Window->SlotIds(), first);

    // A new configuration: the gauges list the new slots' channels.
    auto changed = Ids;
    // Speed loses slot 3 but still has slot 7, while brake temperature gets a slot for the first
    // time.
    changed[3] = kBrakeTemp;
    const auto second = std::make_shared<const TelemetrySlotIds>(changed);
    Window->ShowSlots(second);
    EXPECT_EQ(output->SlotIds(), second);
    EXPECT_EQ(input->SlotIds(), second);
    EXPECT_EQ(Window->SlotMaps().RealTime().count(kBrakeTemp), 1u);
}

TEST_F(GaugeWindow, ChannelsWithoutASlotAreGreyedAndGetNoValue)
{
    TProbeGauge* missing = AddGauge(kBrakeTemp);
    TProbeGauge* none = AddGauge(0);
    // Greyed beforehand, so the check below shows that the feed clears the flag. Channel 0 is no
    // channel, which is different from a channel whose slot is missing.
    none->SetGreyedOut(true);
    TProbeGauge* lap = AddGauge(kLapTime);
    // Lap time has a slot only in the end of lap part, so the gauge must look there to find 9000.
    lap->SetEndOfLap(true);
    Feed();
    EXPECT_TRUE(missing->GetGreyedOut());
    EXPECT_EQ(missing->Values, 0);
    EXPECT_FALSE(none->GetGreyedOut());
    EXPECT_EQ(none->Values, 0);
    EXPECT_EQ(lap->Value, 9000);
    EXPECT_FALSE(lap->GetGreyedOut());
}

TEST_F(GaugeWindow, AnEmptyEndOfLapMapLeavesEndOfLapGaugesAlone)
{
    // This was the one end of lap slot in use, so that map is now empty while the real-time map
    // still has entries.
    Ids[kTelemetryRealTimeSlots + 2] = 0;
    TProbeGauge* lap = AddGauge(kSpeed);
    lap->SetEndOfLap(true);
    // The grey state and the 55 are marks that the feed must leave as they are. Speed does have
    // real-time slots, so a lookup in the wrong map would show as 70.
    lap->SetGreyedOut(true);
    lap->Value = 55;
    Feed();
    EXPECT_TRUE(lap->GetGreyedOut());
    EXPECT_EQ(lap->Value, 55);
    EXPECT_EQ(lap->Values, 0);
}

TEST_F(GaugeWindow, SecondAndExtraChannelsComeFromTheSameSlots)
{
    TProbeGauge* both = AddGauge(kSpeed);
    both->SecondChannel = true;
    both->SetSecondChannelId(kRpm);
    TProbeGauge* half = AddGauge(kSpeed);
    half->SecondChannel = true;
    half->SetSecondChannelId(kBrakeTemp);
    TProbeGauge* chart = AddGauge(kRpm);
    // One extra channel with a slot, one without and one that is no channel at all, next to an own
    // channel that has slot 4.
    chart->ExtraIds = {kSpeed, kBrakeTemp, 0};
    Feed();
    EXPECT_EQ(both->Value, 70);
    EXPECT_EQ(both->Second, 4000);
    EXPECT_FALSE(both->GetGreyedOut());
    // A missing second channel greys the gauge although its own has a slot.
    EXPECT_TRUE(half->GetGreyedOut());
    EXPECT_EQ(half->Values, 0);
    // Extra channels without a slot stay invalid and grey nothing.
    EXPECT_FALSE(chart->GetGreyedOut());
    EXPECT_EQ(chart->Value, 4000);
    EXPECT_TRUE(chart->Extras[0].Valid);
    EXPECT_EQ(chart->Extras[0].Value, 70);
    EXPECT_FALSE(chart->Extras[1].Valid);
    EXPECT_FALSE(chart->Extras[2].Valid);
}

TEST_F(GaugeWindow, ActiveWarningsMarkTheGaugesOfTheirChannels)
{
    TProbeGauge* speed = AddGauge(kSpeed);
    TProbeGauge* second = AddGauge(kBrakeTemp);
    // Its own channel has no warning, so the mark can come only from the second one.
    second->SecondChannel = true;
    second->SetSecondChannelId(kSpeed);
    TProbeGauge* rpm = AddGauge(kRpm);

    auto list = std::make_shared<CTelemetryWarningList>();
    CTelemetryWarning fast;
    COMPARISON c{};
    c.Channel = kSpeed;
    c.Operator = COMPARE_GREATER;
    fast.AddCondition(c);
    list->Add(fast);
    // The active state is set by hand and no sample is fed, so the condition is never weighed
    // against a value.
    list->SetActive(0, true);
    PostWarningList(Window.get(), list);
    // Delivers just the posted warning message and leaves other queued events alone.
    QCoreApplication::sendPostedEvents(Window.get(), WM_TELEMETRY_WARNINGS);
    EXPECT_TRUE(speed->GetAlarmActiveFlag());
    EXPECT_TRUE(second->GetAlarmActiveFlag());
    EXPECT_FALSE(rpm->GetAlarmActiveFlag());
    EXPECT_EQ(Window->WarningList().GetCount(), 1);

    // The window got the first list by shared pointer, so the change is made on a copy and reaches
    // the window only through the second post.
    auto quiet = std::make_shared<CTelemetryWarningList>(*list);
    quiet->SetActive(0, false);
    PostWarningList(Window.get(), quiet);
    QCoreApplication::sendPostedEvents(Window.get(), WM_TELEMETRY_WARNINGS);
    EXPECT_FALSE(speed->GetAlarmActiveFlag());
    EXPECT_FALSE(second->GetAlarmActiveFlag());
}

TEST_F(GaugeWindow, RepaintsHappenOnlyAtATickWithSomethingNew)
{
    Window->show();
    TProbeGauge* speed = AddGauge(kSpeed);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return speed->Paints > 0; }, std::chrono::milliseconds(5000)));
    // The first value and its tick are worked off before counting, so that no pending refresh of
    // the start falls into the measured part.
    Feed();
    Window->Timer1Timer();
    Settle();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !speed->GetRefreshPendingFlag(); }, std::chrono::milliseconds(2000)));
    Settle();
    const int before = speed->Paints;

    // 100 unchanged values: no paint.
    for (int i = 0; i < 100; ++i)
        Feed();
    Settle();
    EXPECT_FALSE(speed->GetRefreshPendingFlag());
    Window->Timer1Timer();
    Settle();
    EXPECT_EQ(speed->Paints, before);

    // 100 new values, one tick: one paint.
    for (int i = 0; i < 100; ++i) {
        SetSlotValue(100 + i, *Store, 7);
        Feed();
    }
    EXPECT_EQ(speed->Paints, before);
    EXPECT_TRUE(speed->GetRefreshPendingFlag());
    Window->Timer1Timer();
    // The tick clears the flag at once; the paint follows when events are processed.
    EXPECT_FALSE(speed->GetRefreshPendingFlag());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return speed->Paints > before; }, std::chrono::milliseconds(2000)));
    Settle();
    EXPECT_EQ(speed->Paints, before + 1);
    // The last round has i = 99, so the value is 100 + 99 = 199: the single paint comes after the
    // newest value.
    EXPECT_EQ(speed->Value, 199);

    // A suspended repaint leaves the flag for a later tick.
    SetSlotValue(5, *Store, 7);
    Feed();
    // The switch is static and shared by the gauge windows, so it must be turned off again before
    // the test ends.
    TFormGauges::SetRepaintSuspended(true);
    Window->Timer1Timer();
    TFormGauges::SetRepaintSuspended(false);
    EXPECT_TRUE(speed->GetRefreshPendingFlag());
}

TEST_F(GaugeWindow, ADefaultFontChangeIsPostedToEveryGauge)
{
    Window->show();
    TProbeGauge* follows = AddGauge(kSpeed);
    TProbeGauge* own = AddGauge(kRpm);
    own->SetGaugeFont(QFont(QStringLiteral("Courier"), 14));
    // Works off the events of showing and adding, so the counters installed next start without old
    // resizes.
    QApplication::processEvents();
    EventCounter followsResized(QEvent::Resize);
    EventCounter ownResized(QEvent::Resize);
    follows->installEventFilter(&followsResized);
    own->installEventFilter(&ownResized);
    const int geometries = follows->Geometries;

    QFont font = Window->font();
    font.setPixelSize(20);
    Window->SetWindowFont(font);
    // The resize is posted and not sent, so none has arrived yet although the new font is already
    // in place.
    EXPECT_EQ(followsResized.Count, 0);
    EXPECT_EQ(follows->font().pixelSize(), 20);
    EXPECT_EQ(own->font().pointSize(), 14);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::Resize);
    EXPECT_EQ(followsResized.Count, 1);
    // A gauge with its own font keeps that font but still gets the resize.
    EXPECT_EQ(ownResized.Count, 1);
    EXPECT_GT(follows->Geometries, geometries);
}

TEST_F(GaugeWindow, AClosedWindowFeedsAndRepaintsNothing)
{
    Window->show();
    TProbeGauge* speed = AddGauge(kSpeed);
    // The new gauge changed the layout: No closes without saving.
    ASSERT_TRUE(Window->IsLayoutChanged());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    EXPECT_TRUE(Window->FormCloseQuery());
    EXPECT_TRUE(Window->IsClosed());
    Feed();
    EXPECT_EQ(speed->Values, 0);
    // Set by hand because the closed window no longer passes values. A tick that still worked
    // would clear it.
    speed->SetRefreshPendingFlag(true);
    Window->Timer1Timer();
    EXPECT_TRUE(speed->GetRefreshPendingFlag());
}

TEST_F(GaugeWindow, TheCloseQueryAsksToSaveAChangedLayout)
{
    Window->show();
    AddGauge(kSpeed);
    // Takes the added gauge into account, so that the layout counts as changed.
    Window->UpdateContentFlag();
    ASSERT_TRUE(Window->IsLayoutChanged());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    Window->close();
    EXPECT_TRUE(Window->isVisible());
    EXPECT_FALSE(Window->IsClosed());
    EXPECT_EQ(prompts.Last().Text, "The screen layout has changed.\nDo you want to save the current layout ?");
    EXPECT_EQ(prompts.Last().Caption, "Gauges");
    // The third button of Yes, No and Cancel is the default, so Enter keeps the window open.
    EXPECT_EQ(prompts.Last().Flags, MB_YESNOCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON3);

    // Yes without a name asks for one; cancelling that keeps the window.
    {
        ScriptedDialogs dialogs;
        dialogs.Then([](QDialog& dialog) {
            EXPECT_NE(dynamic_cast<CQrnSaveDialog*>(&dialog), nullptr);
            return int(QDialog::Rejected);
        });
        prompts.Then(IDYES);
        Window->close();
    }
    EXPECT_TRUE(Window->isVisible());
    EXPECT_FALSE(Window->IsClosed());

    prompts.Then(IDNO);
    Window->close();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Window->IsClosed());
    EXPECT_FALSE(Window->Timer1->isActive());
}

TEST_F(GaugeWindow, AnUnchangedLayoutClosesWithoutAsking)
{
    Window->show();
    TProbeGauge* speed = AddGauge(kSpeed);
    Window->ClearModified();
    EXPECT_FALSE(speed->Modified);
    // A layout with a gauge counts as changed until it was saved or loaded.
    Window->UpdateContentFlag();
    Window->ClearModified();
    EXPECT_FALSE(Window->IsLayoutChanged());
    speed->Modified = true;
    EXPECT_TRUE(Window->IsLayoutChanged());
    // Taken back so that closing has nothing to ask; no answer is queued in this test.
    speed->Modified = false;
    Window->close();
    EXPECT_TRUE(Window->IsClosed());
}

TEST_F(GaugeWindow, ResetAndForwardReachEveryGauge)
{
    TProbeGauge* a = AddGauge(kSpeed);
    TProbeGauge* b = AddGauge(kRpm);
    a->GeometryValid = b->GeometryValid = true;
    PostWindowMessage(Window.get(), WM_TELEMETRY_RESET_GAUGES, 0, 0);
    // The reset message is posted, so the gauges change only once it is delivered.
    QCoreApplication::sendPostedEvents(Window.get(), WM_TELEMETRY_RESET_GAUGES);
    EXPECT_FALSE(a->GeometryValid);
    EXPECT_FALSE(b->GeometryValid);

    EventCounter forwarded(static_cast<QEvent::Type>(WM_TELEMETRY_REFERENCE_LAP));
    a->installEventFilter(&forwarded);
    b->installEventFilter(&forwarded);
    TWindowMessage message(WM_TELEMETRY_REFERENCE_LAP, 1, 2);
    // sendEvent works at once, so both gauges have been reached when it returns. One counter
    // watches both, hence 2.
    QCoreApplication::sendEvent(Window.get(), &message);
    EXPECT_EQ(forwarded.Count, 2);
}

TEST_F(GaugeWindow, TheScrollRangeFollowsTheGauges)
{
    Window->show();
    TProbeGauge* far = AddGauge(kSpeed);
    // The right edge is 600 + 100 = 700 and the bottom 700 + 60 = 760, both beyond the window's
    // 450 x 468, so the client has to grow.
    far->setGeometry(600, 700, 100, 60);
    QCoreApplication::postEvent(Window->OutputScrollBox->Client(), new QEvent(QEvent::LayoutRequest));
    QApplication::processEvents();
    EXPECT_EQ(Window->OutputScrollBox->Client()->size(), QSize(700, 760));
    // The background picture covers the whole scroll range and not just the visible part.
    EXPECT_EQ(Window->ImageBackground->geometry(), QRect(0, 0, 700, 760));
}

} // namespace
