// "Set Constant Channel": which constants it offers, what it refuses, and
// its one live write into the running logger, against the simulated logger.
#include "app/controls/field_click_selection.h"
#include "channels/dictionary/channel_list.h"
#include "channels/references/image_sections.h"
#include "comms/memory_areas.h"
#include "config/document/config_image.h"
#include "online/simulate/constant_channel.h"
#include "online/simulate/form_remote_control_channel.h"
#include "telemetry/warning_messages.h"
#include "tests/online/simulate/simulate_test_support.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>

#include <gtest/gtest.h>

namespace {

using namespace simtest;

// Drives the Set Constant Channel dialog against a simulated logger, checking both what the dialog
// shows and which bytes reach the logger's 16-bit live value area. A test places its constant
// entry in the rig's configuration image first, then opens the window and hands the window's
// device configuration to the dialog. One test lets the pane open the dialog itself. The others
// build it directly and connect by hand whatever they need from the window, such as the write
// guard or the live samples. Live values arrive on a rig tick, so a check of the current value
// label follows a tick.
constexpr std::int16_t kConstant = kFirstLive + 2; // "Live 2", km/h, carried by live slot 12
// The live area holds two bytes per slot, so slot 12 is found at byte offset 24, the literal
// offset used in the checks below.
constexpr int kConstantSlot = kFirstLiveSlot + 2;

// Writes one record straight into the configuration image's constant table. Records are 12 bytes
// apart, so index 4 lands 48 bytes after the table's start. The index is not range-checked, so
// callers must keep it within the table.
void PutEntry(SimConfig& config, int index, std::int16_t id, std::int16_t slot, std::int16_t value,
              std::int16_t initial)
{
    // Value-initialised, so the fields not set below go into the image as zeros rather than as
    // stack leftovers.
    CONSTANT_CHANNEL entry {};
    entry.ChannelId = id;
    entry.Slot = slot;
    entry.Value = value;
    entry.InitialValue = initial;
    config.Document.WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::memcpy(image.data() + image_sections::kConstants + index * 12, &entry, sizeof entry);
    });
    // The edit changes bytes under the image's CRC, so the CRC is brought up to date before
    // anything reads the configuration.
    config.Document.UpdateImageCrc();
}

// Reads a signed word stored high byte first, as the logger's area keeps it. The bytes 0xFF 0xFC
// give 0xFFFC, which the cast turns into -4. The offset counts bytes, not slots.
std::int16_t AreaWord(SimulateRig& rig, std::uint32_t offset)
{
    const simlogger::Bytes& bytes = rig.Logger.Area(MemoryArea::LiveValues16);
    return static_cast<std::int16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

// Counts the write requests to the 16-bit live area and passes over reads, so ticks that sample
// live values do not disturb the count. Requests add up until ClearRequests is called.
int WritesTo16(SimulateRig& rig)
{
    int writes = 0;
    for (const simlogger::RequestRecord& r : rig.RequestsTo(MemoryArea::LiveValues16))
        writes += r.command == gc_WRITE;
    return writes;
}

// Four configurations that leave nothing writable, each with a fresh rig. An entry with a bad slot
// or an unlisted channel still appears in the list, but it does not count as a selected channel.
TEST(SetConstantChannel, RefusesWhatItCannotWriteAndWritesNothing)
{
    struct Case {
        const char* Name;
        std::int16_t Channel;
        std::int16_t Slot;
        QString Listed;
    };
    const Case cases[] = {
        {"no constants", 0, 0, QString()},
        {"live slot past the logger's", kConstant, 1000, QStringLiteral("Live 2")},
        {"negative live slot", kConstant, -1, QStringLiteral("Live 2")},
        {"unlisted channel", 399, kConstantSlot, QStringLiteral("Channel Not Found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SimulateRig rig;
        // Channel 0 stands for the case without constants, so no entry is placed. The others use
        // table index 4 rather than 0, so that the index kept in the list item cannot be mistaken
        // for its row, which is 0.
        if (c.Channel != 0)
            PutEntry(rig.Config, 4, c.Channel, c.Slot, 7, 3);
        auto window = rig.Open();
        TFormRemoteControlChannel dialog(window->Pane().DeviceConfig(), nullptr, window->GetComms(true));
        dialog.show();
        if (c.Channel == 0) {
            EXPECT_EQ(dialog.ListBoxChannels->count(), 0);
        } else {
            ASSERT_EQ(dialog.ListBoxChannels->count(), 1);
            EXPECT_EQ(dialog.ListBoxChannels->item(0)->text(), c.Listed);
            EXPECT_EQ(dialog.ListBoxChannels->item(0)->data(Qt::UserRole).toInt(), 4) << "the entry's index";
        }
        if (c.Channel == 399) {
            EXPECT_TRUE(dialog.EditNewValue->text().isEmpty());
            EXPECT_TRUE(dialog.LabelInitialValue->text().isEmpty());
            EXPECT_TRUE(dialog.LabelNewValueUnits->text().isEmpty());
        }
        // Typing a valid number must not enable Apply here: the refusal comes from the channel,
        // not from the value.
        dialog.EditNewValue->setText(QStringLiteral("25"));
        EXPECT_FALSE(dialog.ButtonApply->isEnabled());
        // QPushButton::click does nothing on a disabled button, so the handler is called directly
        // to show that it writes nothing either.
        dialog.ButtonApplyClick();

        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        dialog.ButtonOk->click();
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text, "You should select a channel to proceed.");
        EXPECT_EQ(prompts.Last().Caption, "Set Constant Channel");
        // A refused OK must leave the dialog open and unaccepted, since the user still has to
        // choose a channel or cancel.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(WritesTo16(rig), 0);
    }
}

// The value is checked when Apply is pressed and again when the focus leaves the field. One answer
// is scripted for each of these two checks.
TEST(SetConstantChannel, AnInvalidNewValueIsRefusedWithTheFieldFocused)
{
    SimulateRig rig;
    PutEntry(rig.Config, 0, kConstant, kConstantSlot, 7, 3);
    auto window = rig.Open();
    TFormRemoteControlChannel dialog(window->Pane().DeviceConfig(), nullptr, window->GetComms(true));
    dialog.show();
    // A widget reports hasFocus only in the active window, so the dialog is made active before any
    // focus check.
    QApplication::setActiveWindow(&dialog);
    // The entry's value is a signed 16-bit number with a top of 32767, so 40000 cannot be stored.
    // Apply is enabled all the same, because the range is checked on the press and not while
    // typing.
    dialog.EditNewValue->setText(QStringLiteral("40000"));
    EXPECT_TRUE(dialog.ButtonApply->isEnabled());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK).Then(IDOK);
    dialog.ButtonApply->click();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("new value"))) << prompts.Last().Text.toStdString();
    EXPECT_TRUE(dialog.EditNewValue->hasFocus());
    // Leaving the field checks it too, unless the focus goes to Cancel.
    dialog.ListBoxChannels->setFocus();
    // Pending events are run before the count is taken, so that a check left in the event queue is
    // included.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.Asked().size(), 2u);
    // The field needs the focus back before it can lose it to Cancel. The text is still 40000, so
    // an unchanged count of 2 shows that Cancel skips the check.
    dialog.EditNewValue->setFocus();
    dialog.ButtonCancel->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(WritesTo16(rig), 0);
}

// Follows one constant from the pane's command through Apply and OK. The entry sits at index 1,
// and its slot 12 gives the expected write of two bytes at offset 24.
TEST(SetConstantChannel, ApplyWritesTwoBytesAtTwiceTheLiveSlotWithTheTimerStopped)
{
    SimulateRig rig;
    PutEntry(rig.Config, 1, kConstant, kConstantSlot, 7, 3);
    auto window = rig.Open();
    rig.Tick(*window);

    kvrtest::ScriptedDialogs dialogs;
    // The script runs while RemoteControlClick below is still in progress, so the pane's pointer
    // to the dialog can be checked as long as it is open. The returned number serves as the
    // dialog's result.
    dialogs.ThenA<TFormRemoteControlChannel>([&](TFormRemoteControlChannel& dialog) {
        EXPECT_EQ(window->Pane().RemoteControlChannel(), &dialog);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Constant Channel"));
        // ASSERT macros return without a value and cannot be used in a lambda that returns int, so
        // the failure is added by hand and the script left early. The cast keeps both return types
        // the same.
        if (dialog.ListBoxChannels->count() != 1) {
            ADD_FAILURE() << dialog.ListBoxChannels->count() << " constants listed";
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(dialog.ListBoxChannels->item(0)->text(), QStringLiteral("Live 2"));
        EXPECT_EQ(dialog.SelectedChannel(), kConstant);
        EXPECT_EQ(dialog.EditNewValue->text(), QStringLiteral("7 km/h"));
        EXPECT_EQ(dialog.LabelInitialValue->text(), QStringLiteral("3 km/h"));
        EXPECT_EQ(dialog.LabelNewValueUnits->text(), QStringLiteral("( km/h )"));
        EXPECT_FALSE(dialog.ButtonApply->isEnabled());

        // The next live values show the slot's value as the logger has it.
        rig.Tick(*window);
        // Kept so that the label can be compared after the write. It must differ from 25 km/h, or
        // the later change would prove nothing.
        const QString before = dialog.LabelCurrentValue->text();
        EXPECT_FALSE(before.isEmpty());
        EXPECT_NE(before, QStringLiteral("25 km/h"));

        dialog.EditNewValue->setText(QStringLiteral("25"));
        EXPECT_TRUE(dialog.ButtonApply->isEnabled());
        rig.Logger.ClearRequests();
        // Starts as true so that the check fails if the pipe hook is not reached during the write.
        bool timerRanDuringWrite = true;
        rig.OnPipeRead = [&] { timerRanDuringWrite = window->Pane().Timer->isActive(); };
        dialog.ButtonApply->click();
        // The hook refers to a local variable of this script and must be gone before the ticks
        // that follow read the pipe.
        rig.OnPipeRead = nullptr;
        const auto requests = rig.RequestsTo(MemoryArea::LiveValues16);
        EXPECT_EQ(requests.size(), 1u);
        if (!requests.empty()) {
            EXPECT_EQ(requests[0].command, gc_WRITE);
            EXPECT_EQ(requests[0].offset, 24u);
            EXPECT_EQ(requests[0].length, 2u);
        }
        // Checks the logger's memory as well as the request, which proves that the two bytes were
        // sent in the right order.
        EXPECT_EQ(AreaWord(rig, 24), 25);
        EXPECT_FALSE(timerRanDuringWrite);
        EXPECT_TRUE(window->Pane().Timer->isActive()) << "on again after the write";
        EXPECT_FALSE(dialog.ButtonApply->isEnabled());
        EXPECT_TRUE(dialog.isVisible());
        // Nothing is read back: the label waits for the live values.
        EXPECT_EQ(dialog.LabelCurrentValue->text(), before);
        rig.Tick(*window);
        EXPECT_EQ(dialog.LabelCurrentValue->text(), QStringLiteral("25 km/h"));
        EXPECT_TRUE(dialog.grab().save(kvrtest::ArtefactPath(QStringLiteral("set_constant_channel.png"))));

        // OK writes the value once more and closes.
        rig.Logger.ClearRequests();
        // A negative value checks the sign on the way out: -4 must arrive as 0xFF 0xFC and read
        // back as -4.
        dialog.EditNewValue->setText(QStringLiteral("-4"));
        dialog.ButtonOk->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(WritesTo16(rig), 1);
        EXPECT_EQ(AreaWord(rig, 24), -4);
        return dialog.result();
    });
    // Returns after the script has closed the dialog, so the pane's pointer must be null again
    // afterwards.
    window->Pane().RemoteControlClick();
    EXPECT_EQ(dialogs.Shown, 1);
    EXPECT_EQ(window->Pane().RemoteControlChannel(), nullptr);
    // The configuration read from the logger is not touched.
    EXPECT_EQ(std::memcmp(window->Pane().DeviceConfig()->GetImage() + image_sections::kConstants + 12 + 4,
                          "\x07\x00", 2),
              0);
}

// A write the logger refuses must show a message, keep the dialog open and leave the timer
// running, so that the user can simply try again.
TEST(SetConstantChannel, AFailedWriteIsReportedAndTheNextApplyWrites)
{
    SimulateRig rig;
    PutEntry(rig.Config, 0, kConstant, kConstantSlot, 7, 3);
    auto window = rig.Open();
    rig.Tick(*window);
    TFormRemoteControlChannel dialog(window->Pane().DeviceConfig(), nullptr, window->GetComms(true));
    // The pane did not open this dialog, so the test supplies the guard that runs writes through
    // the window. The timer check after the failed write depends on it.
    dialog.WriteGuard = [&](const std::function<void()>& write) { window->RunDeviceWrite(write); };
    dialog.show();
    dialog.EditNewValue->setText(QStringLiteral("25"));
    rig.Logger.ClearRequests();
    // The fault is set just before Apply so that the write meets it. It is used up by then: the
    // second Apply succeeds without any further setup.
    rig.Logger.ScheduleFault(0, {simlogger::Fault::Status, 0x40});
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    dialog.ButtonApply->click();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, "Set Constant Channel");
    EXPECT_FALSE(prompts.Last().Text.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(window->Pane().Timer->isActive());

    rig.Logger.ClearRequests();
    // A value other than 25 makes the final check prove that this second write arrived.
    dialog.EditNewValue->setText(QStringLiteral("26"));
    dialog.ButtonApply->click();
    EXPECT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(WritesTo16(rig), 1);
    EXPECT_EQ(AreaWord(rig, 24), 26);
}

TEST(SetConstantChannel, APercentConstantShowsAndTakesTypedValuesInItsOwnSteps)
{
    // A whole-percent constant as the shipped list has it: raw 50 is 50 %,
    // carried by a live slot no output of the configuration uses. The
    // logger's slots ramp, but for the constant's.
    constexpr std::int16_t kBacklight = 2078;
    // Slot 40 puts the constant's word at byte offset 80 of the live area.
    constexpr int kSlot = 40;
    SimulateRig rig;
    CHANNEL_LIST_ENTRY backlight;
    backlight.Id = kBacklight;
    SetFixedFieldText(backlight.Name, CHANNEL_LIST_ENTRY::kNameSize, "Backlight");
    SetFixedFieldText(backlight.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, "Bklight");
    backlight.DataType = 21;
    backlight.Units = 0;
    // The exponent scales raw 50 to 0.50, which is shown as 50 %. Typed values take the same path
    // back, so 75 must be written as raw 75 and not as 7500.
    backlight.DecimalExponent = -2;
    rig.Config.Document.GetChannelList()->AddChannel(backlight);
    PutEntry(rig.Config, 0, kBacklight, kSlot, 50, 50);
    // The logger holds the configuration as a send leaves it, and so the
    // constant at its initial value.
    std::vector<std::uint8_t>& held = rig.Logger.Area(MemoryArea::Configuration);
    // The image keeps its words low byte first and the logger high byte first. Flipping the lowest
    // index bit swaps each pair: bytes 0 and 1 change places, then 2 and 3, so the image bytes 32
    // 00 are held as 00 32.
    for (std::int32_t i = 0; i < config_image::kImageSize; ++i)
        held[static_cast<std::size_t>(i ^ 1)] = rig.Config.Document.GetImage()[i];
    // Installed before the click below, which relies on it to select the field's text. Otherwise
    // the typed digits would join the 50 % already there.
    InstallFieldClickSelection(*QCoreApplication::instance());
    auto window = rig.Open();
    rig.Tick(*window);

    TFormRemoteControlChannel dialog(window->Pane().DeviceConfig(), nullptr, window->GetComms(true));
    // Feeds live samples to the directly built dialog. Passing the dialog as context ends the
    // connection when it is destroyed, so the captured reference is not used afterwards.
    QObject::connect(&window->Pane().Session(), &CLiveSession::Sampled, &dialog,
                     [&](const std::shared_ptr<const TelemetryValueStore>& store) { dialog.ShowSample(*store); });
    dialog.ShowSlots(window->Pane().SlotIds());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_EQ(dialog.ListBoxChannels->count(), 1);
    EXPECT_EQ(dialog.ListBoxChannels->item(0)->text(), QStringLiteral("Backlight"));
    EXPECT_EQ(dialog.LabelInitialValue->text(), QStringLiteral("50 %"));
    EXPECT_EQ(dialog.EditNewValue->text(), QStringLiteral("50 %"));
    rig.Tick(*window);
    EXPECT_EQ(dialog.LabelCurrentValue->text(), QStringLiteral("50 %"));

    // A click into the field, 75 typed over it, Apply.
    dialog.ListBoxChannels->setFocus();
    // The click lands 4 pixels from the right edge, at mid height, as a user's click into the
    // field might.
    QTest::mouseClick(dialog.EditNewValue, Qt::LeftButton, {},
                      QPoint(dialog.EditNewValue->width() - 4, dialog.EditNewValue->height() / 2));
    QTest::keyClicks(dialog.EditNewValue, QStringLiteral("75"));
    EXPECT_EQ(dialog.EditNewValue->text(), QStringLiteral("75"));
    ASSERT_TRUE(dialog.ButtonApply->isEnabled());
    // No answers are scripted, because a valid value must be written without a question.
    kvrtest::ScriptedPrompts prompts;
    QTest::mouseClick(dialog.ButtonApply, Qt::LeftButton);
    EXPECT_TRUE(prompts.Asked().empty()) << prompts.Last().Text.toStdString();
    EXPECT_EQ(AreaWord(rig, 2 * kSlot), 75);
    // After the write the field shows the value in full again, with its unit, in place of the bare
    // digits typed.
    EXPECT_EQ(dialog.EditNewValue->text(), QStringLiteral("75 %"));
    rig.Tick(*window);
    EXPECT_EQ(dialog.LabelCurrentValue->text(), QStringLiteral("75 %"));

    // Enter takes the default button: OK writes once more and closes.
    dialog.EditNewValue->setFocus();
    // Everything is selected first so that 12 replaces 75 % instead of being added to it.
    dialog.EditNewValue->selectAll();
    QTest::keyClicks(dialog.EditNewValue, QStringLiteral("12"));
    QTest::keyClick(dialog.EditNewValue, Qt::Key_Enter);
    EXPECT_EQ(AreaWord(rig, 2 * kSlot), 12);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
