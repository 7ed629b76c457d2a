// The simulate gauges: what the slider, the button and the beacon send and
// show, their options and value dialogs, and their layout items; the
// window's remote controller that turns their writes into device writes.
#include "channels/dictionary/channel_list.h"
#include "config/document/config_image.h"
#include "channels/references/image_sections.h"
#include "comms/command_words.h"
#include "comms/memory_areas.h"
#include "app/controls/std_controls.h"
#include "online/simulate/constant_channel.h"
#include "online/simulate/form_simulate_bar_gauge_options.h"
#include "online/simulate/form_simulate_beacon_gauge_options.h"
#include "online/simulate/form_simulate_button_gauge_options.h"
#include "online/simulate/form_simulate_value.h"
#include "online/simulate/multi_line_gauge_button.h"
#include "online/simulate/simulate_gauge_bar.h"
#include "online/simulate/simulate_gauge_button.h"
#include "online/simulate/simulate_remote_controller.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "tests/online/simulate/simulate_test_support.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace simtest;

// Records what the gauges ask of the logger.
class RecordingController : public RemoteController {
public:
    // Replaces whatever the caller passed in, as the real controller is expected to do, so a test
    // decides through Constants alone which channels count as constants.
    void CollectConstantChannels(IdentSet& channels) override { channels = Constants; }
    // Answers true for any channel, with or without a live slot, so a gauge test sees just what
    // the gauge tried to send. The real controller's check for a slot has its own test below.
    bool SetChannelValue(std::int16_t channel, std::int32_t value) override
    {
        Sent.emplace_back(channel, value);
        return true;
    }
    bool SendBeacon(std::int16_t channel, std::int16_t beacon) override
    {
        Beacons.emplace_back(channel, beacon);
        return true;
    }
    std::int16_t GetConstantValue(std::int16_t) override { return 0; }
    const CONSTANT_CHANNEL* FindConstant(std::int16_t channel) override
    {
        // Without the test for 0, a gauge that has no channel yet would match a Constant whose
        // ChannelId is still 0.
        return Constant.ChannelId == channel && channel != 0 ? &Constant : nullptr;
    }

    IdentSet Constants;
    CONSTANT_CHANNEL Constant {};
    std::vector<std::pair<std::int16_t, std::int32_t>> Sent;
    std::vector<std::pair<std::int16_t, std::int16_t>> Beacons;
};

// Channels with a range of their own, beside the rig's: 260 from -5 to 5,
// 261 from 0 to 1200, 262 an off/on channel.
void AddRangedChannels(SimConfig& config)
{
    // Fills the entry by hand because SimConfig::AddChannel has no parameters for the display
    // range. PutInSlot then gives the channel the next free CAN entry, so the calls must follow
    // the rig's own channels.
    const auto add = [&config](std::int16_t id, const char* name, std::int16_t type, std::int16_t min,
                               std::int16_t max, int slot) {
        CHANNEL_LIST_ENTRY entry;
        entry.Id = id;
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
        SetFixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, "R" + std::to_string(id));
        entry.DataType = type;
        // Type 4 gets the same units as the Live channels, which the tests see as km/h; the off/on
        // channel gets 0.
        entry.Units = type == 4 ? 2 : 0;
        entry.DisplayMin = min;
        entry.DisplayMax = max;
        config.Document.GetChannelList()->AddChannel(entry);
        config.PutInSlot(id, slot);
    };
    // Ids and slots keep clear of the default rig, whose four channels are 200 to 203 in slots 10
    // to 13. A shape with more than 20 live channels would reach slot 30, and one with more than
    // 60 would reach id 260.
    add(260, "Narrow", 4, -5, 5, 30);
    add(261, "Wide", 4, 0, 1200, 31);
    add(262, "Switch", 19, 0, 1, 32);
}

// A gauge window of its own, over the window's slot table when it has one.
struct Pane {
    // Tests put gauges on the stack with Parent() as their parent, and they must be declared after
    // the Pane: they are then destroyed first and leave their parent, instead of being deleted by
    // it. Gauges made with new are left for the pane to delete.
    explicit Pane(RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds = nullptr)
        : Window(nullptr, controller, slotIds)
    {
        Window.resize(400, 300);
        Window.show();
    }
    QWidget* Parent() { return Window.InputGaugeParent; }
    TFormGauges Window;
};

std::int16_t AreaWord(SimulateRig& rig, int area, std::uint32_t offset)
{
    const simlogger::Bytes& bytes = rig.Logger.Area(area);
    // Live words are stored high byte first: 1234 is 0x04D2, so the bytes are 04 and D2. The cast
    // brings back the sign, so FF FF reads as -1. For the 16-bit area the offset is twice the
    // slot.
    return static_cast<std::int16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

// Uses sendEvent, not postEvent, so the widget has handled the event by the time this returns and
// a test can check the effect on the next line.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at)
{
    // Qt's buttons state holds what is still down after the event: nothing once the left button is
    // released, the left button during a press or a move.
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Asks the style where it draws the handle, so the tests check what the user sees and can grab it
// with the mouse. The option is filled by hand because QSlider's initStyleOption is protected.
QRect HandleRect(QSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    // A vertical QSlider has its maximum at the top unless its appearance is inverted, and the
    // style calls that upside down, hence the negation. With the wrong flag the rectangle would be
    // mirrored and the drag would start at the wrong end.
    option.upsideDown = slider->orientation() == Qt::Horizontal ? slider->invertedAppearance()
                                                                : !slider->invertedAppearance();
    option.subControls = QStyle::SC_All;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

// Delivers the posted end-of-update events to every receiver at once and leaves all other posted
// events in the queue. Tests call it after ShowDeviceValue, so that anything a gauge does when its
// update ends has happened before they check.
void DeliverEndOfUpdate()
{
    QCoreApplication::sendPostedEvents(nullptr, WM_END_DISPLAY_UPDATE);
}

TEST(SimulateRemoteController, WritesOnlyChannelsWithALiveSlotAndReadsTheConstants)
{
    ConfigShape shape;
    shape.constants = true;
    SimulateRig rig(shape);
    // The window is opened and checked inside the edit, while the extra constants are in the
    // image. An ASSERT that fails here returns from the lambda, not from the test function.
    rig.Config.Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* image = written.data();
        // The first entry of 300 holds 0, a later one 42; a third channel 301.
        WriteImageInt16(image, image_sections::kConstants + 12, 301);
        // Constant entries are 12 bytes apart, with the id at +0, the slot at +2 and the value at
        // +4. So 301, at 12, has its value at 16, and the second 300, at 24, has 42 at 28. The
        // first 300 was written by SimConfig with slot 6 and no value.
        WriteImageInt16(image, image_sections::kConstants + 16, 9);
        WriteImageInt16(image, image_sections::kConstants + 24, 300);
        WriteImageInt16(image, image_sections::kConstants + 28, 42);
        auto window = rig.Open();
        RemoteController* controller = window->Pane().GetRemoteController();
        ASSERT_NE(controller, nullptr);

        rig.Logger.ClearRequests();
        // Channel 999 is in no slot, so the call must answer false and leave both the 16-bit and
        // the 32-bit area without a request.
        EXPECT_FALSE(controller->SetChannelValue(999, 5));
        EXPECT_TRUE(rig.RequestsTo(MemoryArea::LiveValues16).empty());
        EXPECT_TRUE(rig.RequestsTo(MemoryArea::LiveValues32).empty());
        EXPECT_TRUE(controller->SetChannelValue(kFirstLive + 1, 1234));
        // Channel 201 stands in slot 11, so its word is at byte 22.
        EXPECT_EQ(rig.Writes(MemoryArea::LiveValues16, 2 * (kFirstLiveSlot + 1)), 1);
        EXPECT_EQ(AreaWord(rig, MemoryArea::LiveValues16, 2 * (kFirstLiveSlot + 1)), 1234);

        // With 300 entered twice, the two lookups differ: GetConstantValue gives 42 from the later
        // entry, while FindConstant below points at the first, with value 0 and slot 6. An unknown
        // channel gives 0 from one and null from the other.
        EXPECT_EQ(controller->GetConstantValue(300), 42);
        EXPECT_EQ(controller->GetConstantValue(301), 9);
        EXPECT_EQ(controller->GetConstantValue(302), 0);
        const CONSTANT_CHANNEL* first = controller->FindConstant(300);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->Value, 0);
        EXPECT_EQ(first->Slot, 6);
        EXPECT_EQ(controller->FindConstant(302), nullptr);
        // The 5 must be gone afterwards: the set is replaced, not added to, and the doubled 300
        // appears once.
        IdentSet constants {5};
        controller->CollectConstantChannels(constants);
        EXPECT_EQ(constants, (IdentSet {300, 301}));

        EXPECT_TRUE(controller->SendBeacon(0, 3));
        // The beacon number sits in the low bits of the control word under 0xA000: 3 gives 0xA003.
        // Channel 0 does not stop a beacon, unlike a value, which needs a live slot.
        EXPECT_EQ(rig.ControlWord(SimulationControl::BeaconOffset), 0xA003);

        // Without a configuration there are no constants.
        SimulateRemoteController bare(nullptr, nullptr);
        // The set still holds 300 and 301 from above, so an empty result shows that it is cleared
        // even with no configuration to read.
        bare.CollectConstantChannels(constants);
        EXPECT_TRUE(constants.empty());
        EXPECT_EQ(bare.GetConstantValue(300), 0);
        EXPECT_EQ(bare.FindConstant(300), nullptr);
        EXPECT_FALSE(bare.SetChannelValue(kFirstLive, 1));
    });
}

TEST(SimulateSlider, TakesTheChannelsRangeWhenItHasNoneAndStepsInTwelfths)
{
    struct Case {
        std::int16_t Channel;
        int Min, Max, Page;
    };
    // A twelfth of 0 to 1200 is 100. The range from -5 to 5 spans 10, less than one whole step per
    // twelfth, and there the page step must be 1, since a step of 0 would not move the slider.
    const Case cases[] = {{260, -5, 5, 1}, {261, 0, 1200, 100}};
    SimulateRig rig;
    AddRangedChannels(rig.Config);
    auto window = rig.Open();
    RecordingController controller;
    Pane pane(&controller);
    for (const Case& c : cases) {
        TSimulateGaugeBar bar(pane.Parent(), &controller, nullptr);
        bar.SetChannelId(c.Channel);
        // Setting the channel does not touch the range: 0 and 0 stand for none until the layout
        // takes over the channel's display limits.
        EXPECT_EQ(bar.GetMinValue(), 0);
        EXPECT_EQ(bar.GetMaxValue(), 0);
        bar.LayOutNow();
        EXPECT_EQ(bar.GetMinValue(), c.Min) << c.Channel;
        EXPECT_EQ(bar.GetMaxValue(), c.Max) << c.Channel;
        EXPECT_EQ(bar.m_InputSlide->minimum(), c.Min);
        EXPECT_EQ(bar.m_InputSlide->maximum(), c.Max);
        EXPECT_EQ(bar.m_InputSlide->pageStep(), c.Page) << c.Channel;
        EXPECT_EQ(bar.m_MinVal->text(), QString::number(c.Min));
        EXPECT_EQ(bar.m_MaxVal->text(), QString::number(c.Max));
        // An empty caption becomes the name with the bracketed units.
        bar.SetCaption(std::string());
        bar.LayOutNow();
        // Channels 260 and 261 are both of type 4, so both names are followed by km/h.
        EXPECT_EQ(bar.GetCaption(), std::string(c.Channel == 260 ? "Narrow" : "Wide") + " (km/h)");
    }
}

TEST(SimulateSlider, VerticalShowsTheMaximumAtTheTopAndSendsItFromThere)
{
    SimulateRig rig;
    auto window = rig.Open();
    TFormGauges* pane = window->Pane().PaneWindows().front();
    window->Pane().PageControl->setCurrentIndex(2);
    // 201 asks for a slider here, as 203 asks for a beacon in a later test. The cast, checked on
    // the next line, confirms which class was made.
    auto* bar = dynamic_cast<TSimulateGaugeBar*>(window->Pane().CreateSimulateGauge(kFirstLive, 201, pane));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->GetInputEnabled());
    bar->SetOrientation(trVertical);
    bar->SetMinValue(0);
    bar->SetMaxValue(100);
    bar->resize(80, 200);
    bar->LayOutNow();
    DeliverEndOfUpdate();
    EXPECT_EQ(bar->m_MaxVal->text(), QStringLiteral("100"));
    EXPECT_LT(bar->m_MaxVal->y(), bar->m_MinVal->y());

    // Laying out an enabled slider sends its value, so the requests made up to here are dropped
    // before the test looks for writes caused by ShowDeviceValue.
    rig.Logger.ClearRequests();
    bar->ShowDeviceValue(100);
    EXPECT_EQ(bar->GetInputValue(), 100);
    EXPECT_EQ(bar->m_CurrVal->text(), QStringLiteral("100"));
    const QRect handle = HandleRect(bar->m_InputSlide);
    // A range of 0 to 100 with the value 100 must put the handle in the top quarter; the value 0
    // below must put it in the bottom quarter.
    EXPECT_LT(handle.center().y(), bar->m_InputSlide->height() / 4);
    // Showing it sends nothing back.
    DeliverEndOfUpdate();
    EXPECT_TRUE(rig.RequestsTo(MemoryArea::LiveValues16).empty());

    bar->ShowDeviceValue(0);
    DeliverEndOfUpdate();
    const QRect low = HandleRect(bar->m_InputSlide);
    EXPECT_GT(low.center().y(), bar->m_InputSlide->height() * 3 / 4);
    // Dragged from the bottom to the top.
    QSlider* slider = bar->m_InputSlide;
    // The press must land on the handle, because a press beside it on the groove would not begin a
    // drag. The move goes to y = 0, beyond the handle's travel, so the value stops at the maximum
    // of 100.
    SendMouse(slider, QEvent::MouseButtonPress, low.center());
    SendMouse(slider, QEvent::MouseMove, QPoint(low.center().x(), 0));
    SendMouse(slider, QEvent::MouseButtonRelease, QPoint(low.center().x(), 0));
    EXPECT_EQ(bar->GetInputValue(), 100);
    // The number of writes during a drag is left open, as each step may send one. What counts is
    // the word that remains in slot 10, at byte 20.
    EXPECT_GE(rig.Writes(MemoryArea::LiveValues16, 2 * kFirstLiveSlot), 1);
    EXPECT_EQ(AreaWord(rig, MemoryArea::LiveValues16, 2 * kFirstLiveSlot), 100);
}

TEST(SimulateSlider, EveryLayoutOfAnEnabledSliderSendsItsValueOnce)
{
    SimulateRig rig;
    auto window = rig.Open();
    TFormGauges* pane = window->Pane().PaneWindows().front();
    window->Pane().PageControl->setCurrentIndex(2);
    auto* bar = dynamic_cast<TSimulateGaugeBar*>(window->Pane().CreateSimulateGauge(kFirstLive + 1, 201, pane));
    ASSERT_NE(bar, nullptr);
    // Grabbing the widget forces its pending layout, and the two calls after it run whatever that
    // posted. The first layout's own write is thereby over before the requests are cleared.
    bar->grab();
    QCoreApplication::processEvents();
    DeliverEndOfUpdate();
    rig.Logger.ClearRequests();
    // The width has to change, or there would be no new layout to send anything. The resize and
    // the grab together must still give exactly one write, to slot 11 at byte 22.
    bar->resize(bar->width() + 30, bar->height());
    bar->grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.Writes(MemoryArea::LiveValues16, 2 * (kFirstLiveSlot + 1)), 1);

    // Disabled, it sends nothing.
    bar->SetInputEnabled(false);
    rig.Logger.ClearRequests();
    bar->resize(bar->width() + 30, bar->height());
    bar->grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.Writes(MemoryArea::LiveValues16, 2 * (kFirstLiveSlot + 1)), 0);
    EXPECT_FALSE(bar->m_InputSlide->isEnabled());
}

TEST(SimulateButton, DeviceValuesShowAsPressedWithoutAnyWrite)
{
    struct Case {
        std::int16_t Press, Release;
        eSTYLE Style;
        std::int32_t Value;
        bool Pressed;
    };
    // The cases fit one rule: a value shows as pressed from halfway between release and press
    // onwards. With 10 and 0, 5 is pressed and 4 is not; with 0 and 1 the direction turns, so -3
    // is pressed and 1 is not. When both values are equal, as for a set button with 5 and 5,
    // nothing shows as pressed.
    const Case cases[] = {
        {1, 0, PUSH_BUTTON, 1, true},    {1, 0, PUSH_BUTTON, 7, true},    {1, 0, PUSH_BUTTON, 0, false},
        {1, 0, PUSH_BUTTON, -4, false},  {0, 1, PUSH_BUTTON, 0, true},    {0, 1, PUSH_BUTTON, -3, true},
        {0, 1, PUSH_BUTTON, 1, false},   {5, 5, SET_BUTTON, 5, false},    {5, 5, SET_BUTTON, 100, false},
        {1, 0, TOGGLE_BUTTON, 1, true},  {1, 0, TOGGLE_BUTTON, 0, false}, {10, 0, PUSH_BUTTON, 5, true},
        {10, 0, PUSH_BUTTON, 4, false},
    };
    SimulateRig rig;
    auto window = rig.Open();
    RecordingController controller;
    Pane pane(&controller);
    for (const Case& c : cases) {
        TSimulateGaugeButton button(pane.Parent(), &controller, nullptr);
        button.SetChannelId(kFirstLive);
        button.SetButtonStyle(c.Style);
        button.SetPressValue(c.Press);
        button.SetReleaseValue(c.Release);
        button.show();
        button.ShowDeviceValue(c.Value);
        DeliverEndOfUpdate();
        // A toggle button keeps its state as checked, while push and set buttons show it as held
        // down, so the test has to read a different property.
        const bool shown = c.Style == TOGGLE_BUTTON ? button.m_InputButton->isChecked()
                                                    : button.m_InputButton->isDown();
        EXPECT_EQ(shown, c.Pressed) << c.Press << "/" << c.Release << " " << c.Value;
        EXPECT_EQ(button.IsPressed(), c.Pressed);
        // And back to released.
        button.ShowDeviceValue(c.Release);
        DeliverEndOfUpdate();
        EXPECT_TRUE(controller.Sent.empty()) << c.Press << "/" << c.Release << " " << c.Value;
    }
}

TEST(SimulateButton, PushSendsOnPressAndReleaseAndToggleOnAlternateClicks)
{
    SimulateRig rig;
    auto window = rig.Open();
    RecordingController controller;
    Pane pane(&controller);
    TSimulateGaugeButton push(pane.Parent(), &controller, nullptr);
    push.SetChannelId(kFirstLive);
    push.SetPressValue(8);
    push.SetReleaseValue(2);
    push.resize(80, 60);
    push.show();
    const QPoint middle = push.m_InputButton->rect().center();
    // Press and release are sent as separate events so that each can be checked alone: the press
    // sends 8, and the release adds 2 as the second entry.
    SendMouse(push.m_InputButton, QEvent::MouseButtonPress, middle);
    ASSERT_EQ(controller.Sent.size(), 1u);
    EXPECT_EQ(controller.Sent.back(), std::make_pair(std::int16_t(kFirstLive), 8));
    EXPECT_EQ(push.GetInputValue(), 8);
    SendMouse(push.m_InputButton, QEvent::MouseButtonRelease, middle);
    ASSERT_EQ(controller.Sent.size(), 2u);
    EXPECT_EQ(controller.Sent.back().second, 2);

    controller.Sent.clear();
    TSimulateGaugeButton toggle(pane.Parent(), &controller, nullptr);
    toggle.SetChannelId(kFirstLive + 1);
    toggle.SetButtonStyle(TOGGLE_BUTTON);
    toggle.SetPressValue(3);
    toggle.SetReleaseValue(1);
    toggle.show();
    // A click is a press and a release together, yet a toggle sends one value for it: 3 when the
    // click checks the button, 1 when the next one unchecks it.
    toggle.m_InputButton->click();
    ASSERT_EQ(controller.Sent.size(), 1u);
    EXPECT_EQ(controller.Sent.back(), std::make_pair(std::int16_t(kFirstLive + 1), 3));
    toggle.m_InputButton->click();
    ASSERT_EQ(controller.Sent.size(), 2u);
    EXPECT_EQ(controller.Sent.back().second, 1);

    // Input disabled, or without a controller: only the gauge's own state.
    controller.Sent.clear();
    push.SetInputEnabled(false);
    // The release above left the input value at 2, so reading 8 next shows that Press still
    // changes the gauge's own state although nothing is sent.
    push.Press();
    EXPECT_EQ(push.GetInputValue(), 8);
    EXPECT_TRUE(controller.Sent.empty());
    TSimulateGaugeButton alone(pane.Parent(), nullptr, nullptr);
    alone.SetPressValue(4);
    alone.Press();
    EXPECT_EQ(alone.GetInputValue(), 4);
}

TEST(SimulateButton, ZeroValuesBecomeOneAndZeroOrTheConstantTwiceAtTheNextLayout)
{
    ConfigShape shape;
    shape.constants = true;
    SimulateRig rig(shape);
    auto window = rig.Open();
    RecordingController controller;
    // The button must take its 7 from this controller's FindConstant: the constant in the rig's
    // image has the value 0.
    controller.Constant.ChannelId = 300;
    controller.Constant.Value = 7;
    Pane pane(&controller);
    TSimulateGaugeButton plain(pane.Parent(), &controller, nullptr);
    plain.SetChannelId(kFirstLive);
    TSimulateGaugeButton constant(pane.Parent(), &controller, nullptr);
    constant.SetChannelId(300);
    // Choosing a channel leaves the press value at 0. The grab runs the layout, which fills the
    // values in: 1 and 0 for the plain channel, 7 and 7 for the constant, whose two values must be
    // the same.
    for (TSimulateGaugeButton* button : {&plain, &constant}) {
        EXPECT_EQ(button->GetPressValue(), 0);
        button->resize(90, 60);
        button->grab();
    }
    EXPECT_EQ(plain.GetPressValue(), 1);
    EXPECT_EQ(plain.GetReleaseValue(), 0);
    EXPECT_EQ(constant.GetPressValue(), 7);
    EXPECT_EQ(constant.GetReleaseValue(), 7);
    // Narrow, the caption is the abbreviation; wide, the name with its units.
    EXPECT_EQ(plain.GetCaption(), "L200");
    // The default caption is chosen again when the width changes: "L200" at 90 pixels, the full
    // name with units at 120.
    plain.resize(120, 60);
    plain.grab();
    EXPECT_EQ(plain.GetCaption(), "Live 0 (km/h)");
}

TEST(SimulateBeacon, APressSendsEvenWhileUpdatingAndAReleaseSendsNothing)
{
    SimulateRig rig;
    auto window = rig.Open();
    RecordingController controller;
    Pane pane(&controller);
    TSimulateGaugeBeacon beacon(pane.Parent(), &controller, nullptr);
    EXPECT_EQ(beacon.GetButtonText(), "ID: 0");
    beacon.SetChannelId(kBeacon);
    beacon.SetBeaconID(7);
    EXPECT_EQ(beacon.GetButtonText(), "ID: 7");
    beacon.resize(80, 60);
    beacon.show();
    // The update is left open on purpose: a beacon is sent in spite of it. It goes through
    // SendBeacon, so Sent, where channel values are recorded, stays empty.
    beacon.BeginDisplayUpdate();
    const QPoint middle = beacon.m_InputButton->rect().center();
    SendMouse(beacon.m_InputButton, QEvent::MouseButtonPress, middle);
    ASSERT_EQ(controller.Beacons.size(), 1u);
    EXPECT_EQ(controller.Beacons.back().second, 7);
    EXPECT_EQ(beacon.GetInputValue(), 7);
    // The release adds no second beacon but does put the input value back to 0, so the 7 lasts
    // just as long as the button is held.
    SendMouse(beacon.m_InputButton, QEvent::MouseButtonRelease, middle);
    EXPECT_EQ(controller.Beacons.size(), 1u);
    EXPECT_TRUE(controller.Sent.empty());
    EXPECT_EQ(beacon.GetInputValue(), 0);

    // The wait after a beacon: "Wait", no input, and back.
    beacon.Modified = false;
    beacon.BeginWait();
    EXPECT_EQ(beacon.GetButtonText(), "Wait");
    EXPECT_FALSE(beacon.GetInputEnabled());
    beacon.EndWait();
    EXPECT_EQ(beacon.GetButtonText(), "ID: 7");
    EXPECT_TRUE(beacon.GetInputEnabled());
    EXPECT_FALSE(beacon.Modified);
}

TEST(SimulateBeacon, ABeaconMadeOnAPaneSendsItsNumberToTheLogger)
{
    ConfigShape shape;
    shape.beacon = true;
    SimulateRig rig(shape);
    auto window = rig.Open();
    TFormGauges* pane = window->Pane().PaneWindows().front();
    window->Pane().PageControl->setCurrentIndex(2);
    TSimulateGauge* made = nullptr;
    {
        kvrtest::ScriptedDialogs dialogs;
        // Making a beacon opens its options dialog at once, so the answer must be queued before
        // CreateSimulateGauge is called. The lambda plays the user: it types 7, presses OK and
        // hands back the dialog's result.
        dialogs.ThenA<TFormSimulateBeaconGaugeOptions>([](TFormSimulateBeaconGaugeOptions& dialog) {
            dialog.show();
            dialog.BeaconEdit->setText(QStringLiteral("7"));
            dialog.grab().save(kvrtest::ArtefactPath(QStringLiteral("simulate_beacon_options.png")));
            dialog.ButtonOk->click();
            return dialog.result();
        });
        made = window->Pane().CreateSimulateGauge(kBeacon, 203, pane);
    }
    auto* beacon = dynamic_cast<TSimulateGaugeBeacon*>(made);
    ASSERT_NE(beacon, nullptr);
    EXPECT_EQ(beacon->GetBeaconID(), 7);
    EXPECT_EQ(beacon->GetButtonText(), "ID: 7");
    ASSERT_EQ(window->Pane().Beacons().size(), 1u);
    beacon->resize(80, 60);
    const QPoint middle = beacon->m_InputButton->rect().center();
    SendMouse(beacon->m_InputButton, QEvent::MouseButtonPress, middle);
    SendMouse(beacon->m_InputButton, QEvent::MouseButtonRelease, middle);
    // Unlike the tests with a RecordingController, this one goes through the window's own
    // controller to the simulated logger, where beacon 7 arrives as 0xA007.
    EXPECT_EQ(rig.ControlWord(SimulationControl::BeaconOffset), 0xA007);
    // Every beacon waits while the logger takes it.
    EXPECT_EQ(beacon->GetButtonText(), "Wait");
    // Calls the timer's handler directly instead of waiting for it to fire; this ends the wait and
    // brings the number back.
    window->BeaconTimerTimer();
    EXPECT_EQ(beacon->GetButtonText(), "ID: 7");

    // Deleting it takes it off the window's list first.
    pane->DeleteGauge(beacon, false);
    EXPECT_TRUE(window->Pane().Beacons().empty());
    // The beacon pointer may no longer be used here. The handler runs once more to show that it
    // copes with a list that has become empty.
    window->BeaconTimerTimer();
}

TEST(SimulateGaugeOptions, ADisabledOrGreyedGaugeOpensNoOptions)
{
    SimulateRig rig;
    auto window = rig.Open();
    RecordingController controller;
    Pane pane(&controller);
    TSimulateGaugeBar bar(pane.Parent(), &controller, nullptr);
    TSimulateGaugeButton button(pane.Parent(), &controller, nullptr);
    TSimulateGaugeBeacon beacon(pane.Parent(), &controller, nullptr);
    kvrtest::ScriptedDialogs dialogs;
    // Each kind of gauge is tried twice, first with input disabled and then greyed out with input
    // enabled, so either condition alone has to block the dialog. No answers are queued, and Shown
    // must still be 0 after the loop.
    for (TSimulateGauge* gauge : std::initializer_list<TSimulateGauge*> {&bar, &button, &beacon}) {
        // The answer is the refresh flag as it stands.
        gauge->SetInputEnabled(false);
        gauge->SetRefreshPendingFlag(false);
        EXPECT_FALSE(gauge->ShowOptions());
        gauge->SetRefreshPendingFlag(true);
        EXPECT_TRUE(gauge->ShowOptions());
        gauge->SetInputEnabled(true);
        gauge->SetGreyedOut(true);
        gauge->SetRefreshPendingFlag(false);
        EXPECT_FALSE(gauge->ShowOptions());
    }
    EXPECT_EQ(dialogs.Shown, 0);
    // Without a controller the value changes, and nothing fails.
    TSimulateGaugeBar alone(pane.Parent(), nullptr, nullptr);
    alone.SetMinValue(0);
    alone.SetMaxValue(50);
    alone.LayOutNow();
    // Moves the slider itself, not the gauge, so the new value reaches the gauge through the
    // slider's change signal, with a null controller at the end of the path.
    alone.m_InputSlide->setRange(0, 50);
    alone.m_InputSlide->setValue(20);
    EXPECT_EQ(alone.GetInputValue(), 20);
}

TEST(SimulateGaugeOptions, TheDialogsRefuseAMissingChannelAndAnEmptyRange)
{
    SimulateRig rig;
    auto window = rig.Open();
    RecordingController controller;
    Pane pane(&controller);
    TSimulateGaugeBar bar(pane.Parent(), &controller, nullptr);
    TSimulateGaugeButton button(pane.Parent(), &controller, nullptr);
    {
        kvrtest::ScriptedDialogs dialogs;
        kvrtest::ScriptedPrompts prompts;
        // One answer for each OK that is refused: the slider without a channel, the button without
        // a channel, and the slider with an empty range. The texts are checked in that order
        // below.
        prompts.Then(IDOK).Then(IDOK).Then(IDOK);
        dialogs.ThenA<TFormSimulateBarGaugeOptions>([](TFormSimulateBarGaugeOptions& dialog) {
            dialog.show();
            dialog.ButtonOk->click();
            // A refused OK leaves the dialog open with its result still not Accepted, so the
            // script gives Rejected, as if the user had then cancelled.
            return dialog.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        dialogs.ThenA<TFormSimulateButtonGaugeOptions>([](TFormSimulateButtonGaugeOptions& dialog) {
            dialog.show();
            dialog.ButtonOk->click();
            return dialog.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        EXPECT_FALSE(bar.ShowOptions());
        EXPECT_FALSE(button.ShowOptions());
        bar.SetChannelId(kFirstLive);
        // Queued only now, after the first two scripts have been used up. A range from 50 to 50 is
        // refused because the maximum has to be greater, not merely equal.
        dialogs.ThenA<TFormSimulateBarGaugeOptions>([](TFormSimulateBarGaugeOptions& dialog) {
            dialog.show();
            dialog.EditMinValue->setText(QStringLiteral("50"));
            dialog.EditMaxValue->setText(QStringLiteral("50"));
            dialog.ButtonOk->click();
            // The dialog turns to the page that holds the range fields, so the user sees what was
            // refused.
            EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheetOptions);
            return dialog.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        EXPECT_FALSE(bar.ShowOptions());
        ASSERT_EQ(prompts.Asked().size(), 3u);
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("You should select a channel to proceed."));
        EXPECT_EQ(prompts.Asked()[1].Text, QStringLiteral("You should select a channel to proceed."));
        EXPECT_EQ(prompts.Asked()[2].Text,
                  QStringLiteral("The maximum value must be greater than the minimum value."));
    }
    // The 50 typed into both fields must not have reached the gauge.
    EXPECT_EQ(bar.GetMinValue(), 0);
    EXPECT_EQ(bar.GetMaxValue(), 0);
    EXPECT_EQ(button.GetChannelId(), 0);
}

TEST(SimulateGaugeOptions, OkSetsTheGaugeInTheDialogsOrder)
{
    SimulateRig rig;
    auto window = rig.Open();
    RecordingController controller;
    controller.Constants = {kFirstLive + 2};
    Pane pane(&controller);
    TSimulateGaugeBar bar(pane.Parent(), &controller, nullptr);
    bar.SetChannelId(kFirstLive);
    bar.SetMinValue(0);
    bar.SetMaxValue(100);
    // The sides differ so that a swap can be seen: choosing vertical in the dialog turns 200 by 90
    // into 90 by 200.
    bar.resize(200, 90);
    TSimulateGaugeButton button(pane.Parent(), &controller, nullptr);
    button.SetChannelId(kFirstLive + 1);
    kvrtest::ScriptedDialogs dialogs;
    dialogs.ThenA<TFormSimulateBarGaugeOptions>([](TFormSimulateBarGaugeOptions& dialog) {
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Simulate Slider Options - Live 0"));
        EXPECT_EQ(dialog.EditLabel->text(), QStringLiteral("Live 0"));
        EXPECT_TRUE(dialog.LabelFollowsChannel());
        // The label follows the direction while it follows the channel.
        dialog.RadioButtonVertical->click();
        // A horizontal slider is labelled with the channel's name, a vertical one with its
        // abbreviation, and the caption checked after OK is the one from this switch.
        EXPECT_EQ(dialog.EditLabel->text(), QStringLiteral("L200"));
        dialog.EditMinValue->setText(QStringLiteral("-20"));
        dialog.EditMaxValue->setText(QStringLiteral("80"));
        dialog.PageControl1->setCurrentWidget(dialog.TabSheetOptions);
        dialog.grab().save(kvrtest::ArtefactPath(QStringLiteral("simulate_slider_options.png")));
        dialog.ButtonOk->click();
        return dialog.result();
    });
    dialogs.ThenA<TFormSimulateButtonGaugeOptions>([](TFormSimulateButtonGaugeOptions& dialog) {
        dialog.show();
        // A remote-control gauge with a controller may set a constant.
        EXPECT_FALSE(dialog.SetRadioButton->isHidden());
        // A set button sends one value, so the release field is locked and copies the press field:
        // typing 12 gives 12 and 12.
        dialog.SetRadioButton->click();
        EXPECT_FALSE(dialog.ReleaseValueEdit->isEnabled());
        dialog.PressValueEdit->setText(QStringLiteral("12"));
        EXPECT_EQ(dialog.ReleaseValueEdit->text(), QStringLiteral("12"));
        dialog.MemoButtonText->setPlainText(QStringLiteral("Pit\nLimiter"));
        dialog.PageControl1->setCurrentWidget(dialog.TabSheetOptions);
        dialog.grab().save(kvrtest::ArtefactPath(QStringLiteral("simulate_button_options.png")));
        dialog.ButtonOk->click();
        return dialog.result();
    });
    // The queued script runs inside this call, and the answer true means that the dialog was
    // accepted and the gauge has taken its values.
    EXPECT_TRUE(bar.ShowOptions());
    EXPECT_EQ(bar.GetOrientation(), trVertical);
    EXPECT_EQ(bar.width(), 90);
    EXPECT_EQ(bar.height(), 200);
    EXPECT_EQ(bar.GetMinValue(), -20);
    EXPECT_EQ(bar.GetMaxValue(), 80);
    EXPECT_EQ(bar.GetCaption(), "L200");
    EXPECT_TRUE(button.ShowOptions());
    EXPECT_EQ(button.GetButtonStyle(), SET_BUTTON);
    EXPECT_EQ(button.GetPressValue(), 12);
    EXPECT_EQ(button.GetReleaseValue(), 12);
    EXPECT_EQ(button.GetButtonText(), "Pit\nLimiter");
}

TEST(SimulateValueEntry, AnySixteenBitValueIsTakenAndSent)
{
    SimulateRig rig;
    auto window = rig.Open();
    RecordingController controller;
    Pane pane(&controller);
    TSimulateGaugeBar bar(pane.Parent(), &controller, nullptr);
    bar.SetChannelId(kFirstLive);
    bar.SetMinValue(0);
    bar.SetMaxValue(100);
    bar.LayOutNow();
    // Drops what the layout may have sent, so that the single entry expected below can come only
    // from the dialog.
    controller.Sent.clear();
    kvrtest::ScriptedDialogs dialogs;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    dialogs.ThenA<TFormSimulateValue>([](TFormSimulateValue& dialog) {
        dialog.show();
        EXPECT_EQ(dialog.LabelPrompt->text(), QStringLiteral("Enter a value for the Live 0 channel."));
        EXPECT_EQ(dialog.LabelAbbreviation->text(), QStringLiteral("L200 :"));
        EXPECT_EQ(dialog.LabelUnits->text(), QStringLiteral("km/h"));
        // 40000 is above 32767, the largest signed 16-bit value, so OK must be refused with a
        // prompt and the dialog stays open for another try.
        dialog.EditValue->setText(QStringLiteral("40000"));
        dialog.OkButton->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // Far outside the slider's range of 0 to 100 but within 16 bits, so it is accepted, and
        // both the gauge and the controller get -30000 unclamped. The single prompt counted at the
        // end belongs to 40000.
        dialog.EditValue->setText(QStringLiteral("-30000"));
        dialog.grab().save(kvrtest::ArtefactPath(QStringLiteral("simulate_value.png")));
        dialog.OkButton->click();
        return dialog.result();
    });
    bar.EnterValue();
    EXPECT_EQ(bar.GetInputValue(), -30000);
    ASSERT_EQ(controller.Sent.size(), 1u);
    EXPECT_EQ(controller.Sent.back(), std::make_pair(std::int16_t(kFirstLive), -30000));
    ASSERT_EQ(prompts.Asked().size(), 1u);
}

TEST(SimulateGaugeLayouts, EveryPropertyRoundTripsAndTheBeaconsTextIsNotKept)
{
    SimulateRig rig;
    auto window = rig.Open();
    RecordingController controller;
    QTemporaryDir folder;
    const std::string file = UnicodeToAnsi(folder.filePath(QStringLiteral("Inputs.tvw2")));
    std::string first;
    {
        Pane pane(&controller);
        // These gauges belong to the pane and are deleted with it at the end of the block, so the
        // second pane can get their properties only from the file.
        auto* bar = new TSimulateGaugeBar(pane.Parent(), &controller, nullptr);
        // The tags use the same numbers that select a gauge's kind in CreateSimulateGauge, where
        // 201 makes a slider and 203 a beacon.
        bar->Tag = 201;
        bar->setGeometry(10, 20, 150, 90);
        bar->SetChannelId(kFirstLive);
        bar->SetCaption("Throttle");
        bar->SetRemoteControlOnly(false);
        bar->SetOrientation(trVertical);
        bar->SetMinValue(-10);
        bar->SetMaxValue(90);
        bar->SetCurrentValueColor(clRed);
        auto* button = new TSimulateGaugeButton(pane.Parent(), &controller, nullptr);
        button->Tag = 202;
        button->setGeometry(200, 20, 90, 60);
        button->SetChannelId(kFirstLive + 1);
        button->SetCaption("Pit");
        button->SetPressValue(4);
        button->SetReleaseValue(-2);
        button->SetButtonStyle(TOGGLE_BUTTON);
        button->SetButtonText("Go\nNow");
        button->SetButtonColor(clYellow);
        auto* beacon = new TSimulateGaugeBeacon(pane.Parent(), &controller, nullptr);
        beacon->Tag = 203;
        beacon->setGeometry(300, 20, 80, 60);
        beacon->SetChannelId(kBeacon);
        beacon->SetCaption("Lap");
        beacon->SetBeaconID(9);
        beacon->SetButtonColor(clAqua);
        first = pane.Window.LayoutBytes();
        ASSERT_TRUE(pane.Window.WriteLayout(file));
    }
    // The beacon's text is derived from its number, so it is left out of the layout, while the
    // text given to the ordinary button is kept with its line break.
    EXPECT_EQ(first.find("ID: 9"), std::string::npos);
    EXPECT_NE(first.find("Go\nNow"), std::string::npos);
    Pane again(&controller);
    ASSERT_TRUE(again.Window.ReadLayout(file));
    ASSERT_EQ(again.Window.Gauges().size(), 3u);
    // Writing the gauges that were read must give the same bytes as before, which compares every
    // stored property at once, along with the order of the gauges.
    EXPECT_EQ(again.Window.LayoutBytes(), first);
    auto* beacon = dynamic_cast<TSimulateGaugeBeacon*>(again.Window.Gauges()[2]);
    ASSERT_NE(beacon, nullptr);
    // The text was not in the file, so it must have been built again from the stored beacon number
    // 9.
    EXPECT_EQ(beacon->GetButtonText(), "ID: 9");

    // A caption equal to the default is not written.
    TSimulateGaugeButton plain(again.Parent(), &controller, nullptr);
    plain.SetChannelId(kFirstLive);
    std::string bytes;
    ASSERT_TRUE(again.Window.WriteGauge(bytes, plain));
    EXPECT_EQ(bytes.find("Caption"), std::string::npos);
    plain.SetCaption("Other");
    // Emptied so that the next search sees the second write alone.
    bytes.clear();
    ASSERT_TRUE(again.Window.WriteGauge(bytes, plain));
    EXPECT_NE(bytes.find("Caption"), std::string::npos);
}

} // namespace
