/*
 * Checks that the user conditions, running min/max, tell-tales and alarm windows undo their own
 * write when OK runs into the channel limit. Each test writes one entry straight into the document
 * image, clones the document with Save, opens the window and passes it with its clear button to a
 * shared routine. That routine clears the entry, overloads the document, presses OK and then
 * Cancel, comparing image bytes after OK and the document with the clone at the end. Save has to
 * come after the entry is written and before the window is built.
 */
#include "app/channels/kvr_channel_services.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_helper.h"
#include "setup/alarms/alarm_setup.h"
#include "setup/minmax/form_min_max_list.h"
#include "setup/userconditions/user_conditions.h"
#include "tests/channels/channel_test_support.h"
#include "tests/setup/overloaded_document.h"
#include "tests/support/scripted_prompts.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A list window whose OK the channel limit refuses after it wrote its
// section: the image goes back to how it was, so a later Cancel leaves the
// document as it was before the window opened.
class ChannelLimit : public ::testing::Test {
protected:
    ChannelLimit()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        // 5 is the input the tests use; 7300, 7320 and 7400 serve as their output or status
        // channels.
        for (std::int16_t id : {5, 7300, 7320, 7400})
            list.AddChannel(chantest::Entry(id, "Channel " + std::to_string(id)));
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

    // The getter finds the section in the image and its address is carried out of the Edit
    // callback, so the reference points into the image itself: a field set through it changes the
    // document with no write-back step.
    template <class Section>
    Section& At(bool (*getter)(std::span<std::uint8_t>, std::uint8_t*&))
    {
        std::uint8_t* found = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            getter(written, block);
            found = block;
        });
        return *reinterpret_cast<Section*>(found);
    }

    std::vector<std::uint8_t> Image()
    {
        return {Document.GetImage(), Document.GetImage() + Document.GetImageSize()};
    }

    static COMPARISON Comparison()
    {
        COMPARISON c = NewComparison();
        c.Channel = 5;
        c.Operator = COMPARE_TRUE;
        return c;
    }

    // Runs the edit (answered Yes), then OK under the limit, then Cancel.
    template <class Form>
    void ExpectRefusedOkPutsTheImageBack(Form& form, QPushButton* clear)
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        clear->click();
        ASSERT_EQ(prompts.Asked().size(), 1u) << "the clearing asks once";
        // The snapshot follows the clearing, so whatever that step did to the image belongs to the
        // state a refused OK must restore.
        const std::vector<std::uint8_t> before = Image();
        // Overloading waits until the clearing is done, so the limit cannot interfere with the
        // single question counted above.
        Document.SetOverloaded(true);
        prompts.Then(IDOK);
        form.ButtonOk->click();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("The maximum number of channels has been exceeded.\n"
                                                      "You should clear some channels and try again."));
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_TRUE(Image() == before) << "the section written by OK is put back";
        Document.SetOverloaded(false);
        form.ButtonCancel->click();
        // The clone dates from before the window opened, so this also covers changes made by the
        // clearing, which the snapshot already contains.
        EXPECT_TRUE(Document.IsEqual(*m_saved));
        EXPECT_EQ(Document.GetIdentLevel(), 0);
    }

    void Save() { m_saved = Document.Clone(); }

    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    KvrChannelWindowsScope m_windows;
    // Declared before Document and so destroyed after it, because the document's filer is built on
    // the address of this one.
    CChannelListFiler m_defaults {nullptr};
    setuptest::OverloadedDocument Document;
    std::unique_ptr<CDeviceConfig> m_saved;
};

TEST_F(ChannelLimit, UserConditions)
{
    auto& section = At<USER_CONDITIONS_SECTION>(&GetUserConditionSettings);
    section.Slots[0].Comparisons[0] = Comparison();
    section.Slots[0].Count = 1;
    section.Slots[0].Output = 7400;
    section.Count = 1;
    Save();
    TFormUserConditions form(&Document, nullptr);
    form.SelectSlot(0);
    ExpectRefusedOkPutsTheImageBack(form, form.ButtonClear);
}

TEST_F(ChannelLimit, RunningMinMax)
{
    auto& section = At<MIN_MAX_SECTION>(&GetMinMaxSettings);
    section.Entries[0].Input.ID = 5;
    section.Entries[0].Output.ID = 7300;
    section.Count = 1;
    Save();
    TFormMinMax form(nullptr, &Document);
    form.SelectRow(1);
    ExpectRefusedOkPutsTheImageBack(form, form.ButtonClear);
}

TEST_F(ChannelLimit, TellTales)
{
    auto& section = At<MIN_MAX_SECTION>(&GetMinMaxSettings);
    section.TellTales[0].Input.ID = 5;
    section.TellTales[0].Output.ID = 7320;
    section.TellTaleCount = 1;
    Save();
    TFormSetupTelltales form(nullptr, &Document);
    form.SelectRow(1);
    ExpectRefusedOkPutsTheImageBack(form, form.ButtonClear);
}

TEST_F(ChannelLimit, Alarms)
{
    auto& section = At<ALARM_SECTION>(&GetAlarmSettings);
    section.Alarms[0].Conditions[0] = Comparison();
    section.Alarms[0].ConditionCount = 1;
    section.Alarms[0].StatusChannel = 7300;
    std::strcpy(section.Alarms[0].Message, "Hot");
    section.Count = 1;
    Save();
    TFormAlarmSetup form(&Document, nullptr);
    form.SelectRow(0);
    ExpectRefusedOkPutsTheImageBack(form, form.ButtonClearAlarm);
}

} // namespace
