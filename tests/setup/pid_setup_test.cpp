/*
 * Runs the PID list window and the controller editor from code, with a document whose PID section
 * the tests write straight into the image. The list window works on a copy of the section and
 * writes it at OK, and the editor does the same with the one controller record it is given. Each
 * window opens its own identifier level in the document, so channels removed in it are visible at
 * once and forgotten at Cancel. The tests compare whole records and sections as bytes, which also
 * covers reserved fields, and queue the answer to a message before the click that raises it.
 */
#include "setup/pid/pid_setup.h"

#include "app/channels/kvr_channel_services.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_helper.h"
#include "setup/pid/pid_component_frame.h"
#include "setup/timers/timer_section.h"
#include "tests/channels/channel_test_support.h"
#include "tests/setup/overloaded_document.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int16_t kFeedback = 7300;
constexpr std::int16_t kOutput = 7400;
// In the order of Terms: index 0 is proportional, 1 integral and 2 derivative.
constexpr std::int16_t kTermOutputs[] = {7401, 7402, 7403};

class PidWindows : public ::testing::Test {
protected:
    PidWindows()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        // Gives the channels a time unit with three decimal places, so that a stored 250 is shown
        // as 250 ms.
        const auto timed = [&list](std::int16_t id, const std::string& name) {
            CHANNEL_LIST_ENTRY entry = chantest::Entry(id, name);
            entry.DataType = 2;
            entry.Units = 1;
            entry.DecimalExponent = -3;
            list.AddChannel(entry);
        };
        timed(kFeedback, "Boost Feedback");
        timed(kOutput, "Valve Drive");
        for (std::int16_t id : kTermOutputs)
            timed(id, "Term " + std::to_string(id));
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
        // A timer makes the feedback channel, so that a function generates it.
        TIMERS_SECTION timers = timer_section::Read(&Document);
        timers.Timers[0].Output = kFeedback;
        timers.Timers[0].MillisecondsPerCount = 1;
        timers.Count = 1;
        // The section was read, changed and written back whole, so the other timers keep what they
        // held.
        timer_section::Write(&Document, timers);
    }

    // Returns the section inside the written image for direct editing. The pointer outlives the
    // Edit call and is good only while the image's buffer stays in place, so fetch it again
    // instead of holding it.
    PID_SECTION& Section()
    {
        std::uint8_t* found = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetPidSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<PID_SECTION*>(found);
    }

    // Returns a copy, so a snapshot taken before a window runs is not changed by what the window
    // writes.
    std::vector<std::uint8_t> SectionBytes()
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&Section());
        return {bytes, bytes + sizeof(PID_SECTION)};
    }

    // A controller in saved form, its terms limited and with outputs.
    static PID_CONTROLLER Controller()
    {
        PID_CONTROLLER pid;
        // Clears padding and reserved fields as well, because the tests compare whole records with
        // memcmp.
        std::memset(static_cast<void*>(&pid), 0, sizeof pid);
        pid.Feedback.ID = kFeedback;
        pid.AimConstant = 250;
        pid.UpperError = 5;
        pid.LowerError = -5;
        // Counted in steps of 10 ms, so 10 is shown as 100 ms.
        pid.SamplePeriod = 10;
        pid.Output.ID = kOutput;
        pid.OutputMaximum = 1000;
        pid.OutputMinimum = -1000;
        for (int t = 0; t < pid_section::kTerms; ++t) {
            // The terms get 150, 151 and 152, so a mix-up between them shows in a byte comparison.
            pid.Terms[t].MultiplierConstant = static_cast<std::int16_t>(150 + t);
            pid.Terms[t].Maximum = 500;
            pid.Terms[t].Minimum = -500;
            pid.Terms[t].Output.ID = kTermOutputs[t];
            // This value and the one in the controller's own Reserved are markers that the editor
            // must carry through.
            pid.Terms[t].Reserved[1] = 0x21;
        }
        pid.Reserved[5] = 0x55;
        return pid;
    }

    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    KvrChannelWindowsScope m_windows;
    // Must stay above Document, whose filer is built on a pointer to this one and has to be
    // destroyed first.
    CChannelListFiler m_defaults {nullptr};
    setuptest::OverloadedDocument Document;
};

TEST_F(PidWindows, OkWithoutEditsKeepsASavedControllerAndSection)
{
    Section().Controllers[1] = Controller();
    Section().Reserved[199] = 0x42;
    // Brings the channels' index words to their saved form before the snapshot; otherwise OK would
    // appear to change them.
    ASSERT_TRUE(Document.GetHelper()->CheckChannelCount(false));
    const std::vector<std::uint8_t> before = SectionBytes();
    TFormPIDSetup form(&Document, nullptr);
    // Row 0 holds the headings, so Controllers[1] is in row 2.
    EXPECT_EQ(form.StringGridPIDs->item(2, 1)->text(), QStringLiteral("Boost Feedback"));
    EXPECT_EQ(form.StringGridPIDs->item(2, 2)->text(), QStringLiteral("Valve Drive"));
    form.resize(480, 260);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("pid-setup.png"))));
    {
        // The editor gets a copy, so its result can be compared with the record still in the
        // image.
        PID_CONTROLLER record = Section().Controllers[1];
        TFormPIDSetupDetail detail(&Document, nullptr, &record);
        EXPECT_EQ(detail.EditSamplePeriod->text(), QStringLiteral("100 ms"));
        EXPECT_EQ(detail.EditAimValue->text(), QStringLiteral("250 ms"));
        EXPECT_TRUE(detail.FrameIntegralComponent->CheckBoxLimits->isChecked());
        detail.resize(760, 420);
        EXPECT_TRUE(detail.grab().save(kvrtest::ArtefactPath(QStringLiteral("pid-detail-feedback.png"))));
        detail.PageControl1->setCurrentWidget(detail.FrameProportionalComponent);
        EXPECT_TRUE(detail.grab().save(kvrtest::ArtefactPath(QStringLiteral("pid-detail-term.png"))));
        detail.ButtonOk->click();
        ASSERT_EQ(detail.result(), QDialog::Accepted);
        // Every value went to text and back on its way through the editor, so equality here shows
        // that neither scaling nor limits lose anything.
        EXPECT_EQ(std::memcmp(&record, &Section().Controllers[1], sizeof record), 0);
    }
    form.ButtonOk->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(SectionBytes() == before);
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

// A period of 0 is treated as the smallest step: it is shown as 10 ms, and OK stores the 1 that
// this text stands for, even though the user changed nothing.
TEST_F(PidWindows, AStoredSamplePeriodOf0ShowsOneStepAndIsStoredAs1)
{
    PID_CONTROLLER record = Controller();
    record.SamplePeriod = 0;
    TFormPIDSetupDetail detail(&Document, nullptr, &record);
    EXPECT_EQ(detail.EditSamplePeriod->text(), QStringLiteral("10 ms"));
    EXPECT_EQ(detail.LabelSamplePeriodUnits->text(), QStringLiteral("(ms)"));
    detail.ButtonOk->click();
    ASSERT_EQ(detail.result(), QDialog::Accepted);
    EXPECT_EQ(record.SamplePeriod, 1);
}

// Equal limits mean that the term has none. A stored pair of 300 and 300 therefore opens with the
// box clear and the fields disabled, and OK replaces it with 0 and 0.
TEST_F(PidWindows, EqualTermLimitsAreStoredAs0And0)
{
    PID_CONTROLLER record = Controller();
    record.Terms[2].Maximum = 300;
    record.Terms[2].Minimum = 300;
    TFormPIDSetupDetail detail(&Document, nullptr, &record);
    EXPECT_FALSE(detail.FrameDerivativeComponent->CheckBoxLimits->isChecked());
    EXPECT_FALSE(detail.FrameDerivativeComponent->EditLimitMinimum->isEnabled());
    detail.ButtonOk->click();
    ASSERT_EQ(detail.result(), QDialog::Accepted);
    EXPECT_EQ(record.Terms[2].Maximum, 0);
    EXPECT_EQ(record.Terms[2].Minimum, 0);
    EXPECT_EQ(record.Terms[0].Maximum, 500) << "the other terms keep their limits";
}

TEST_F(PidWindows, TheChecksRefuseMissingChannelsAndBadLimits)
{
    PID_CONTROLLER noOutput = Controller();
    // An identifier of 0 means that no channel is selected.
    noOutput.Output.ID = 0;
    {
        TFormPIDSetupDetail detail(&Document, nullptr, &noOutput);
        // Without an output channel the limits of a term can't be switched on.
        EXPECT_FALSE(detail.FrameProportionalComponent->CheckBoxLimits->isEnabled());
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        detail.ButtonOk->click();
        EXPECT_EQ(prompts.Last().Text,
                  QStringLiteral("There is no Output channel selected.\nYou should select a Output channel to proceed."));
        // A refusal also brings up the page with the missing field, since the user may have
        // pressed OK from another one.
        EXPECT_EQ(detail.PageControl1->currentWidget(), detail.TabSheetOutput);
        EXPECT_NE(detail.result(), QDialog::Accepted);
    }
    PID_CONTROLLER record = Controller();
    TFormPIDSetupDetail detail(&Document, nullptr, &record);
    // Each value is valid by itself. Only the pair is wrong, with a minimum of 2000 above a
    // maximum of 1000.
    detail.EditOutputLimitsMinimum->setText(QStringLiteral("2000"));
    detail.EditOutputLimitsMaximum->setText(QStringLiteral("1000"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    detail.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The output limits entered are not valid.\n"
                                                  "The lower limit must be less than the upper limit.\n"
                                                  "You should enter new limits to proceed"));
    EXPECT_NE(detail.result(), QDialog::Accepted);
    EXPECT_EQ(record.OutputMaximum, 1000) << "the caller's record is untouched";
}

// The four are the controller's output and one for each term. Clearing must release all of them
// and leave PID 1 and the reserved bytes as they were.
TEST_F(PidWindows, ClearingPid2RemovesItsFourOutputsOnly)
{
    Section().Controllers[0] = Controller();
    Section().Controllers[1] = Controller();
    // Both controllers start from the same template, so PID 1 gives up its outputs to keep any
    // channel from having two owners.
    Section().Controllers[0].Output.ID = 0; // PID 1 drives nothing of PID 2's
    for (PID_COMPONENT& term : Section().Controllers[0].Terms)
        term.Output.ID = 0;
    Section().Reserved[0] = 0x11;
    // Checked beforehand, so that finding the channel unavailable later can only come from the
    // clearing.
    ASSERT_TRUE(Document.GetHelper()->IsChannelAvailable(kOutput));
    TFormPIDSetup form(&Document, nullptr);
    // Counts controllers from 0, unlike the grid rows: 1 here is PID 2, shown in row 2.
    form.SelectController(1);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    form.ButtonClear->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove all settings for PID 2 ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    const PID_CONTROLLER zero {};
    EXPECT_EQ(std::memcmp(&form.Section().Controllers[1], &zero, sizeof zero), 0);
    // The document still holds the old section at this point, so it serves as the reference for
    // the untouched controller.
    EXPECT_EQ(std::memcmp(&form.Section().Controllers[0], &Section().Controllers[0], sizeof zero), 0);
    EXPECT_EQ(form.Section().Reserved[0], 0x11);
    EXPECT_EQ(form.StringGridPIDs->item(2, 1)->text(), QString());
    EXPECT_FALSE(Document.GetHelper()->IsChannelAvailable(kOutput)) << "recorded as removed";
    for (std::int16_t id : kTermOutputs)
        EXPECT_FALSE(Document.GetHelper()->IsChannelAvailable(id)) << id;
    form.ButtonCancel->click();
}

// Two levels are open while the editor runs, one for each window. Cancel in the editor must drop
// only its own, after which the list window still works on an unchanged section.
TEST_F(PidWindows, CancelInTheEditorDiscardsItsIdentifierChanges)
{
    Section().Controllers[2] = Controller();
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();
    TFormPIDSetup form(&Document, nullptr);
    const PID_SECTION before = form.Section();
    {
        // The editor is given the list window's own entry rather than a copy, so the later
        // comparison would reveal a write that Cancel failed to prevent. The cast is needed
        // because Section() gives read-only access here.
        TFormPIDSetupDetail detail(&Document, nullptr, const_cast<PID_CONTROLLER*>(&form.Section().Controllers[2]));
        detail.FrameIntegralComponent->CheckBoxOutputChannel->click();
        // Clearing the box removes the integral term's output at once, before the editor is
        // accepted.
        EXPECT_FALSE(Document.GetHelper()->IsChannelAvailable(kTermOutputs[1]));
        detail.ButtonCancel->click();
    }
    EXPECT_TRUE(Document.GetHelper()->IsChannelAvailable(kTermOutputs[1])) << "the removal was discarded";
    EXPECT_EQ(std::memcmp(&form.Section(), &before, sizeof before), 0);
    form.ButtonCancel->click();
    EXPECT_TRUE(Document.IsEqual(*saved));
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

// OK has to write the section before the channels can be counted, so a failed count means undoing
// that write. The window isn't accepted, and the document must hold its earlier bytes again.
TEST_F(PidWindows, ARefusedChannelLimitPutsTheImageBack)
{
    Section().Controllers[0] = Controller();
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();
    const std::vector<std::uint8_t> before = SectionBytes();
    TFormPIDSetup form(&Document, nullptr);
    form.SelectController(0);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    // Makes the working copy differ from the document. Without a change, an image that was put
    // back would look the same as one that was never restored.
    form.ButtonClear->click();
    // Switched on only now, so that the count made at OK is the one that finds too many channels.
    // The call also drops the cached channel list, which forces it to be rebuilt.
    Document.SetOverloaded(true);
    prompts.Then(IDOK);
    form.ButtonOk->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(SectionBytes() == before);
    // Returns to the document's real channel list before Cancel and the final comparison.
    Document.SetOverloaded(false);
    form.ButtonCancel->click();
    EXPECT_TRUE(Document.IsEqual(*saved));
}

} // namespace
