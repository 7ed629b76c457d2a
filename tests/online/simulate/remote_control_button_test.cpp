// The remote-control button: what a click writes, when it may write, its
// caption line and text, its options dialog and the older layout item that
// becomes a simulate button of the set style.
#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "online/simulate/constant_channel.h"
#include "online/simulate/form_remote_control_button_options.h"
#include "online/simulate/multi_line_button.h"
#include "online/simulate/remote_control_button.h"
#include "online/simulate/simulate_gauge_button.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/component_stream.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/gauge_layout_file.h"
#include "telemetry/gauges/remote_controller.h"
#include "telemetry/gauges/stream_properties.h"
#include "tests/online/simulate/simulate_test_support.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace simtest;

// The channel that the controller below lists as a constant by default. Its neighbour kFirstLive
// is left out of that list, so the tests use kFirstLive wherever they need a channel that is not a
// constant.
constexpr std::int16_t kConstant = kFirstLive + 1; // "Live 1", km/h

// Stands in for a real controller: it answers from fixed data and records writes in Sent instead
// of passing them on. The button is given a plain pointer to it, so each test declares the
// controller before the pane and the button, which makes it the last of the three to be destroyed.
class ConstantsController : public RemoteController {
public:
    void CollectConstantChannels(IdentSet& channels) override { channels = Constants; }
    // Reports success for every write, so these tests do not cover a write that the controller
    // refuses. The value is kept at 32 bits, so a lost sign would show.
    bool SetChannelValue(std::int16_t channel, std::int32_t value) override
    {
        Sent.emplace_back(channel, value);
        return true;
    }
    bool SendBeacon(std::int16_t, std::int16_t) override { return true; }
    // The 12 differs from the button's initial value of 0, so the options test can tell which of
    // the two the dialog shows.
    std::int16_t GetConstantValue(std::int16_t channel) override { return channel == kConstant ? 12 : 0; }
    const CONSTANT_CHANNEL* FindConstant(std::int16_t) override { return nullptr; }

    // Public and changeable, so a test can widen the list before it opens the options dialog.
    IdentSet Constants {kConstant};
    std::vector<std::pair<std::int16_t, std::int32_t>> Sent;
};

// A gauge window whose scroll box holds the button under test. Tests that put a button on the
// stack declare it after the pane, because a Qt parent deletes the children it still has and must
// not meet a stack object.
struct Pane {
    explicit Pane(RemoteController* controller) : Window(nullptr, controller, nullptr)
    {
        Window.resize(400, 300);
        // A child widget counts as visible only when its ancestors are shown, and the test of the
        // disabled cases checks isVisible().
        Window.show();
    }
    TFormGauges Window;
};

// Streams the gauge so that a test can search the bytes for a property name. A failed write is
// recorded but does not stop the test, and whatever was written up to then is returned.
std::string ItemBytes(const TTelemetryGauge& gauge, TFormGauges& window)
{
    std::string bytes;
    EXPECT_TRUE(window.WriteGauge(bytes, gauge));
    return bytes;
}

TEST(RemoteControlButton, EachClickWritesTheValueToSetAndZeroIsNotStreamed)
{
    SimulateRig rig;
    auto window = rig.Open();
    ConstantsController controller;
    Pane pane(&controller);
    TRemoteControlButton button(&controller, pane.Window.OutputScrollBox->Client(), nullptr);
    button.SetChannelId(kConstant);
    button.show();
    button.grab();
    ASSERT_TRUE(button.m_Button->isEnabled());
    // QAbstractButton::click() emits its signal before it returns, so Sent can be checked without
    // running an event loop. Two clicks must give two equal entries: the button neither toggles
    // nor drops a repeated value.
    button.m_Button->click();
    button.m_Button->click();
    using Sent = std::vector<std::pair<std::int16_t, std::int32_t>>;
    EXPECT_EQ(controller.Sent, (Sent {{kConstant, 0}, {kConstant, 0}}));
    EXPECT_EQ(ItemBytes(button, pane.Window).find("ValueToSet"), std::string::npos);

    // A negative value beyond one byte checks the widening to 32 bits: -300 is 0xFED4 in 16 bits,
    // and without sign extension it would arrive as 65236.
    button.SetValueToSet(-300);
    EXPECT_TRUE(button.Modified);
    button.m_Button->click();
    EXPECT_EQ(controller.Sent.back(), std::make_pair(kConstant, -300)) << "sign-extended";
    EXPECT_NE(ItemBytes(button, pane.Window).find("ValueToSet"), std::string::npos);
}

TEST(RemoteControlButton, WithoutAConstantChannelOrAControllerItIsDisabledAndWritesNothing)
{
    SimulateRig rig;
    auto window = rig.Open();
    struct Case {
        const char* Name;
        bool WithController;
        std::int16_t Channel;
        bool Enabled;
    };
    // The first row meets every condition for writing. Each of the others breaks just one: the
    // channel is not in the controller's list, the channel is 0, or the button has no controller.
    const Case cases[] = {
        {"a constant", true, kConstant, true},
        {"not a constant", true, kFirstLive, false},
        {"no channel", true, 0, false},
        {"no controller", false, kConstant, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ConstantsController controller;
        Pane pane(&controller);
        // The pane gets the controller in every row, also the last. That row therefore shows that
        // the button goes by its own pointer and does not fall back on the window's.
        TRemoteControlButton button(c.WithController ? &controller : nullptr, pane.Window.OutputScrollBox->Client(),
                                    nullptr);
        button.SetChannelId(c.Channel);
        button.show();
        button.grab();
        EXPECT_TRUE(button.m_Button->isVisible());
        EXPECT_EQ(button.m_Button->isEnabled(), c.Enabled);
        // Qt ignores click() on a disabled button, so the disabled state alone is enough to keep
        // Sent empty here.
        button.m_Button->click();
        EXPECT_EQ(controller.Sent.size(), c.Enabled ? 1u : 0u);
    }
}

TEST(RemoteControlButton, TheTextRunsOverLinesAndTheCaptionLineAlwaysReadsConstant)
{
    SimulateRig rig;
    auto window = rig.Open();
    ConstantsController controller;
    Pane pane(&controller);
    TRemoteControlButton button(&controller, pane.Window.OutputScrollBox->Client(), nullptr);
    button.SetChannelId(kConstant);
    EXPECT_EQ(button.GetCaption(), "Constant");
    // A one-line button gives the height to compare with, so the check does not depend on the font
    // or style in use. The two further lines must add more than 10 pixels, which fails if the line
    // breaks are lost.
    TMultiLineButton oneLine;
    oneLine.setText(QStringLiteral("Pit"));
    button.SetButtonText("Pit\nLane\nNow");
    EXPECT_EQ(button.GetButtonText(), "Pit\nLane\nNow");
    EXPECT_GT(button.m_Button->sizeHint().height(), oneLine.sizeHint().height() + 10);
    button.resize(140, 100);
    button.show();
    // Rendering also delivers pending resizes, so the caption and geometry read next belong to the
    // size just set. The narrower size further down needs its own grab for the same reason.
    button.grab();
    EXPECT_EQ(button.ShownCaption(), QStringLiteral("Constant"));
    // The caption line sits above the button, inside the margins.
    EXPECT_EQ(button.CaptionRect().topLeft(), QPoint(5, 5));
    EXPECT_EQ(button.m_Button->geometry().left(), 10);
    // QRect::right() is left + width - 1, so a 10 pixel margin in a width of 140 ends at 129. The
    // bottom edge follows the same way: 100 - 10 - 1 = 89.
    EXPECT_EQ(button.m_Button->geometry().right(), 140 - 10 - 1);
    EXPECT_EQ(button.m_Button->geometry().bottom(), 100 - 10 - 1);
    EXPECT_GT(button.m_Button->geometry().top(), button.CaptionRect().bottom());
    EXPECT_TRUE(button.grab().save(kvrtest::ArtefactPath(QStringLiteral("remote_control_button.png"))));
    // At 40 pixels the caption no longer fits and is cut with an ellipsis. Only the drawn text is
    // shortened; GetCaption() still gives the whole word.
    button.resize(40, 60);
    button.grab();
    EXPECT_TRUE(button.ShownCaption().endsWith(QChar(0x2026))) << button.ShownCaption().toStdString();
    EXPECT_NE(button.ShownCaption(), QStringLiteral("Constant"));
    EXPECT_EQ(button.GetCaption(), "Constant");
}

TEST(RemoteControlButton, TheOptionsOfferOnlyTheConstantsAndChangeTheButtonOnOk)
{
    SimulateRig rig;
    auto window = rig.Open();
    ConstantsController controller;
    controller.Constants = {kConstant, kFirstLive + 3};
    Pane pane(&controller);
    TRemoteControlButton button(&controller, pane.Window.OutputScrollBox->Client(), nullptr);
    button.SetButtonText("Old");
    // Cleared after the setup, so that the later check before OK sees only what the dialog itself
    // changed.
    button.Modified = false;

    TFormRemoteControlButtonOptions options(&button, nullptr, &controller);
    EXPECT_EQ(options.windowTitle(), QStringLiteral("Constant Button Options"));
    EXPECT_EQ(options.MemoButtonText->toPlainText(), QStringLiteral("Old"));
    EXPECT_TRUE(options.EditChannel->text().isEmpty());
    EXPECT_TRUE(options.ButtonHelp->isHidden());
    {
        // The block ends this script before the next refusal is tested, so each refusal counts its
        // own prompts from zero.
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        options.ButtonOk->click();
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text, "You should select a channel to proceed.");
        EXPECT_EQ(prompts.Last().Caption, "Constant Button Options");
    }
    kvrtest::ScriptedDialogs dialogs;
    // Queued before the click that opens the picker. The handler works on the open picker, and its
    // return value serves as the dialog's result.
    dialogs.ThenA<TFormChannelSelect>([&](TFormChannelSelect& picker) {
        EXPECT_TRUE(picker.ButtonHelp->isHidden());
        EXPECT_FALSE(picker.AllowEdit());
        // A channel that is no constant is not offered.
        picker.ChannelSelect->SelectChannel(kFirstLive, -1, false);
        EXPECT_NE(picker.GetSelectedChannel(), kFirstLive);
        picker.ChannelSelect->SelectChannel(kConstant, -1, false);
        EXPECT_EQ(picker.GetSelectedChannel(), kConstant);
        return int(QDialog::Accepted);
    });
    options.ButtonSelectChannel->click();
    // The choice is held in the dialog until OK; the button still has no channel at this point.
    EXPECT_EQ(options.WorkingChannel(), kConstant);
    EXPECT_EQ(options.EditChannel->text(), QStringLiteral("Live 1"));
    EXPECT_EQ(options.LabelValueToSetUnits->text(), QStringLiteral("( km/h )"));
    EXPECT_EQ(options.EditValueToSet->text(), QStringLiteral("12 km/h")) << "the constant's value";
    EXPECT_FALSE(button.Modified) << "nothing before OK";

    // A channel is now chosen, so OK gets past the first check and is refused for the value
    // instead.
    options.EditValueToSet->setText(QStringLiteral("abc"));
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        options.ButtonOk->click();
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("value to set"))) << prompts.Last().Text.toStdString();
        EXPECT_NE(options.result(), QDialog::Accepted);
    }
    // A bare number is taken although the field showed its value with units before.
    options.EditValueToSet->setText(QStringLiteral("30"));
    options.MemoButtonText->setPlainText(QStringLiteral("Full\nPower"));
    options.adjustSize();
    EXPECT_TRUE(options.grab().save(kvrtest::ArtefactPath(QStringLiteral("constant_button_options.png"))));
    options.ButtonOk->click();
    EXPECT_EQ(options.result(), QDialog::Accepted);
    EXPECT_EQ(button.GetChannelId(), kConstant);
    EXPECT_EQ(button.GetButtonText(), "Full\nPower");
    EXPECT_EQ(button.GetValueToSet(), 30);
    EXPECT_TRUE(button.m_Button->isEnabled());
}

TEST(RemoteControlButton, WithoutAControllerTheOptionsOfferEveryChannel)
{
    SimulateRig rig;
    auto window = rig.Open();
    Pane pane(nullptr);
    TRemoteControlButton button(nullptr, pane.Window.OutputScrollBox->Client(), nullptr);
    button.SetChannelId(kConstant);
    // Differs from the 12 the controller stub would give. With no controller to ask, the dialog
    // must start from this 5.
    button.SetValueToSet(5);
    TFormRemoteControlButtonOptions options(&button, nullptr, nullptr);
    EXPECT_EQ(options.EditChannel->text(), QStringLiteral("Live 1"));
    EXPECT_EQ(options.EditValueToSet->text(), QStringLiteral("5 km/h")) << "the button's own value";
    kvrtest::ScriptedDialogs dialogs;
    dialogs.ThenA<TFormChannelSelect>([&](TFormChannelSelect& picker) {
        // The same channel that the picker refused in the test above, where a controller limited
        // the list.
        picker.ChannelSelect->SelectChannel(kFirstLive, -1, false);
        EXPECT_EQ(picker.GetSelectedChannel(), kFirstLive) << "any channel is offered";
        return int(QDialog::Accepted);
    });
    options.ButtonSelectChannel->click();
    EXPECT_EQ(options.WorkingChannel(), kFirstLive);
    EXPECT_EQ(options.EditChannel->text(), QStringLiteral("Live 0"));
    options.EditValueToSet->setText(QStringLiteral("8"));
    options.ButtonOk->click();
    EXPECT_EQ(options.result(), QDialog::Accepted);
    EXPECT_EQ(button.GetChannelId(), kFirstLive);
    EXPECT_EQ(button.GetValueToSet(), 8);
    EXPECT_FALSE(button.m_Button->isEnabled()) << "no controller, no writes";
}

TEST(RemoteControlButton, AnOlderLayoutItemLoadsAsASetButtonAndIsSavedAs202)
{
    SimulateRig rig;
    auto window = rig.Open();
    ConstantsController controller;
    // The item as an older version wrote it.
    CComponentWriter writer;
    writer.WriteSignature();
    writer.WriteComponentHeader("TRemoteControlButton", std::string());
    for (auto [name, value] : {std::pair<const char*, int>{"Left", 30}, {"Top", 40}, {"Width", 110}, {"Height", 70},
                               {"ChannelId", kConstant}, {"ValueToSet", 9}}) {
        writer.WritePropertyName(name);
        writer.WriteInteger(value);
    }
    writer.WritePropertyName("ButtonText");
    writer.WriteString("Pit\nIn");
    writer.WriteEnd();
    writer.WriteEnd();
    std::string items;
    // The item's tag goes before its component bytes. Loading must turn this 200 into the simulate
    // button's tag, which the end of the test looks for in the saved file.
    AppendItemTag(items, 200);
    items += writer.Bytes();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Old.tvw2"));
    {
        // The enclosing block closes the file, which flushes it, before the window reads it back.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const std::string bytes = LayoutHeaderBytes(1) + items;
        out.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    Pane pane(&controller);
    ASSERT_TRUE(pane.Window.ReadLayout(UnicodeToAnsi(file)));
    ASSERT_EQ(pane.Window.Gauges().size(), 1u);
    auto* upgraded = dynamic_cast<TSimulateGaugeButton*>(pane.Window.Gauges()[0]);
    ASSERT_NE(upgraded, nullptr);
    EXPECT_EQ(upgraded->StreamClass().Tag, kTagSimulateGaugeButton);
    EXPECT_EQ(upgraded->GetButtonStyle(), SET_BUTTON);
    // The old item had a single value, so the 9 becomes both the press and the release value.
    EXPECT_EQ(upgraded->GetPressValue(), 9);
    EXPECT_EQ(upgraded->GetReleaseValue(), 9);
    EXPECT_EQ(upgraded->GetButtonText(), "Pit\nIn");
    EXPECT_EQ(upgraded->GetChannelId(), kConstant);
    EXPECT_EQ(upgraded->geometry(), QRect(30, 40, 110, 70));
    EXPECT_EQ(upgraded->GetRemoteController(), &controller);
    EXPECT_TRUE(pane.Window.HasUpgradedGauges());

    kvrtest::ScriptedPrompts prompts;
    // Saving an upgraded layout asks one question, so the answer must be in place before
    // WriteLayout runs. It writes over the old file.
    prompts.Then(IDYES);
    ASSERT_TRUE(pane.Window.WriteLayout(UnicodeToAnsi(file)));
    EXPECT_EQ(prompts.Asked().size(), 1u);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray saved = in.readAll();
    // The first item's tag is at offset 256, so the file must be longer than that before the byte
    // is read. The cast matters where char is signed: 202 would otherwise compare as -54.
    ASSERT_GT(saved.size(), 256);
    EXPECT_EQ(static_cast<unsigned char>(saved[256]), kTagSimulateGaugeButton);
}

} // namespace
