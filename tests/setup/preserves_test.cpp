/*
 * Drives the preserves list window and its detail window on a document in memory, with message
 * boxes answered from a script. Tests set up slots straight in the document through the fixture's
 * Section(), while form.Section() is the window's working copy, which reaches the document when OK
 * is accepted. Comparing SectionBytes() before and after therefore shows whether a window changed
 * anything it should have left alone. Answers and modal drivers have to be queued before the click
 * that needs them, because the click does not return until the dialog is closed.
 */
#include "setup/preserves/preserves.h"

#include "app/channels/kvr_channel_services.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_helper.h"
#include "setup/timers/timer_section.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/channels/channel_test_support.h"
#include "tests/setup/overloaded_document.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int16_t kFirst = 7200;

class PreserveWindows : public ::testing::Test {
protected:
    PreserveWindows()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        for (int i = 0; i < 40; ++i)
            list.AddChannel(chantest::Entry(static_cast<std::int16_t>(kFirst + i), "Counter " + std::to_string(i)));
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
        // A timer makes the first channel, so that a function generates it.
        TIMERS_SECTION timers = timer_section::Read(&Document);
        timers.Timers[0].Output = kFirst;
        timers.Timers[0].MillisecondsPerCount = 1;
        timers.Count = 1;
        timer_section::Write(&Document, timers);
    }

    // Gives a reference into the document's own image, so assigning through it changes the
    // document without going through a window. The block is looked up again on each call.
    PRESERVES_SECTION& Section()
    {
        std::uint8_t* found = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetPreserveSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<PRESERVES_SECTION*>(found);
    }

    std::vector<std::uint8_t> SectionBytes()
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&Section());
        return {bytes, bytes + sizeof(PRESERVES_SECTION)};
    }

    // Starts from zeroed memory so that entries can be compared with memcmp. The second channel
    // field and Reserved[4] get values other than 0, which makes it visible if a window drops data
    // that the user did not edit. Channel 0 stands for an unused slot.
    static PRESERVE_ENTRY Entry(std::int16_t channel, std::uint16_t interval = 10)
    {
        PRESERVE_ENTRY entry;
        std::memset(static_cast<void*>(&entry), 0, sizeof entry);
        entry.Channel = {channel, 0x0102};
        entry.Interval = interval;
        entry.Reserved[4] = 0x4D;
        return entry;
    }

    // All slots get the same channel, 7200; duplicates are accepted, and tests that need to tell
    // slots apart change the channel afterwards.
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            Section().Slots[i] = Entry(kFirst);
        Section().Count = static_cast<std::int16_t>(count);
    }

    // Declared first, so quiet mode is on before the filers below are constructed.
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    KvrChannelWindowsScope m_windows;
    // Declared before Document, so it outlives the document, whose filer was created with this one
    // as its parent.
    CChannelListFiler m_defaults {nullptr};
    setuptest::OverloadedDocument Document;
};

TEST_F(PreserveWindows, NoneConfiguredShowsThePlaceholderRow)
{
    TFormPreserves form(&Document, nullptr);
    EXPECT_EQ(ListViewItemCount(form.ListView1), 1);
    EXPECT_EQ(ListViewCellText(form.ListView1, 0, 0), QStringLiteral("No preserves configured"));
    EXPECT_TRUE(form.ButtonAdd->isEnabled());
    EXPECT_FALSE(form.ButtonChange->isEnabled());
    EXPECT_FALSE(form.ButtonRemove->isEnabled());
    form.ButtonCancel->click();
}

TEST_F(PreserveWindows, OkWithoutEditsKeepsASavedSectionByteForByte)
{
    Fill(3);
    Section().Slots[1].Comparisons[0] = NewComparison();
    Section().Slots[1].Comparisons[0].Channel = kFirst + 1;
    Section().Slots[1].Comparisons[0].Operator = COMPARE_TRUE;
    Section().Slots[1].Count = 1;
    Section().Reserved[150] = 0x15;
    // OK is refused when the document is over its channel limit, so the test needs a document that
    // passes this check beforehand.
    ASSERT_TRUE(Document.GetHelper()->CheckChannelCount(false));
    const std::vector<std::uint8_t> before = SectionBytes();
    TFormPreserves form(&Document, nullptr);
    EXPECT_EQ(ListViewItemCount(form.ListView1), 3);
    EXPECT_EQ(ListViewCellText(form.ListView1, 1, 0), QStringLiteral("Counter 0"));
    EXPECT_TRUE(ListViewCellText(form.ListView1, 1, 1).contains(QStringLiteral("Counter 1")));
    form.resize(560, 320);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("preserves.png"))));
    {
        // The detail window works on this copy. Its OK must hand back the same bytes, including
        // the comparison and the reserved byte, or opening an entry would already alter it.
        PRESERVE_ENTRY record = Section().Slots[1];
        TFormPreservesDetail detail(&Document, nullptr, &record);
        detail.resize(600, 340);
        EXPECT_TRUE(detail.grab().save(kvrtest::ArtefactPath(QStringLiteral("preserve-detail.png"))));
        detail.ButtonOK->click();
        ASSERT_EQ(detail.result(), QDialog::Accepted);
        EXPECT_EQ(std::memcmp(&record, &Section().Slots[1], sizeof record), 0);
    }
    form.ButtonOK->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(SectionBytes() == before);
}

TEST_F(PreserveWindows, OnlyATrailingSlotShrinksTheCountAndAddReusesFreeSlots)
{
    Fill(3);
    Section().Slots[1].Channel.ID = kFirst + 1;
    TFormPreserves form(&Document, nullptr);
    kvrtest::ScriptedPrompts prompts;
    form.SelectRow(1); // slot 1
    prompts.Then(IDYES);
    form.ButtonRemove->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to delete this entry ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1);
    // Slot 2 is still in use behind the gap, so Count stays 3 although the list now has two rows.
    // Rows and slots no longer match from here until the gap is filled.
    EXPECT_EQ(form.Section().Count, 3);
    EXPECT_EQ(form.Section().Slots[1].Channel.ID, 0);
    EXPECT_EQ(ListViewItemCount(form.ListView1), 2);

    int newCount = 0;
    // The gap at slot 1 comes before the end of the section, so using it leaves the count at 3
    // instead of raising it to 4.
    EXPECT_EQ(preserves::FindFreeSlot(form.Section(), newCount), 1);
    EXPECT_EQ(newCount, 3);
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([this](QWidget& window) {
            auto& detail = static_cast<TFormPreservesDetail&>(window);
            detail.ButtonSelectChan->setEnabled(true);
            // Puts the channel straight into the dialog's entry in place of the channel selection.
            // 7200 is the timer's output, so OK does not ask about a channel that is not being
            // generated, and no answer is scripted for that.
            const_cast<PRESERVE_ENTRY&>(detail.Entry()).Channel.ID = kFirst;
            detail.ButtonOKClick();
        });
        form.ButtonAdd->click();
    }
    EXPECT_EQ(form.Section().Slots[1].Channel.ID, kFirst) << "the free slot is reused";
    EXPECT_EQ(form.Section().Count, 3);

    form.SelectRow(2); // slot 2
    prompts.Then(IDYES);
    form.ButtonRemove->click();
    EXPECT_EQ(form.Section().Count, 2);
    form.ButtonCancel->click();
}

TEST_F(PreserveWindows, ThirtySixSlotsInUseLeaveNoFreeSpace)
{
    Fill(36);
    TFormPreserves form(&Document, nullptr);
    EXPECT_FALSE(form.ButtonAdd->isEnabled());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // The handler is called directly because click() does nothing on a disabled button; the
    // handler has to refuse a full section by itself.
    form.ButtonAddClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("There are no more free spaces for channel preserves"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    Section().Count = 80; // a damaged count: nothing is offered beyond the slots
    TFormPreserves damaged(&Document, nullptr);
    EXPECT_FALSE(damaged.ButtonAdd->isEnabled());
    EXPECT_EQ(ListViewItemCount(damaged.ListView1), 36);
    form.ButtonCancel->click();
    damaged.ButtonCancel->click();
}

TEST_F(PreserveWindows, TheIntervalIsHeldTo1To540)
{
    // An interval of 0 in the document is shown as 1 and saved as 1 without a prompt, unlike a 0
    // typed by the user, which is refused below.
    PRESERVE_ENTRY zero = Entry(kFirst, 0);
    {
        TFormPreservesDetail detail(&Document, nullptr, &zero);
        EXPECT_EQ(detail.EditSaveRate->text(), QStringLiteral("1"));
        detail.ButtonOK->click();
        EXPECT_EQ(zero.Interval, 1);
    }
    // A refused entry is replaced in the box by one of the limits: -5 and 541 give 540, while 0
    // and text that is not a number give 1. The dialog stays open and the record keeps its 20
    // until a later OK.
    const struct {
        const char* Text;
        const char* Replaced;
    } cases[] = {{"-5", "540"}, {"541", "540"}, {"0", "1"}, {"abc", "1"}};
    for (const auto& c : cases) {
        PRESERVE_ENTRY record = Entry(kFirst, 20);
        TFormPreservesDetail detail(&Document, nullptr, &record);
        detail.EditSaveRate->setText(QString::fromLatin1(c.Text));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        detail.ButtonOK->click();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("The Channel Preserve interval must be between 1 and 540 minutes."))
            << c.Text;
        EXPECT_EQ(detail.EditSaveRate->text(), QString::fromLatin1(c.Replaced)) << c.Text;
        EXPECT_NE(detail.result(), QDialog::Accepted);
        EXPECT_EQ(record.Interval, 20) << c.Text;
    }
}

TEST_F(PreserveWindows, TheChannelIsCheckedBeforeTheInterval)
{
    PRESERVE_ENTRY none = Entry(0);
    {
        TFormPreservesDetail detail(&Document, nullptr, &none);
        EXPECT_FALSE(detail.EditSaveRate->isEnabled());
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        detail.ButtonOK->click();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must select a Preserve Channel to proceed."));
    }
    PRESERVE_ENTRY record = Entry(kFirst + 5); // not generated
    TFormPreservesDetail detail(&Document, nullptr, &record);
    detail.EditSaveRate->setText(QStringLiteral("900"));
    kvrtest::ScriptedPrompts prompts;
    // No keeps channel 7205 and lets the check go on to the interval, where 900 is above 540. The
    // order of the two prompts shows that the channel comes first.
    prompts.Then(IDNO).Then(IDOK);
    detail.EditSaveRateExit();
    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("The Preserve Channel is not being generated.\n\n"
                                                      "Do you want to change your selection now ?"));
    EXPECT_EQ(prompts.Asked()[1].Text, QStringLiteral("The Channel Preserve interval must be between 1 and 540 minutes."));
}

TEST_F(PreserveWindows, CancelAfterEditsAndARefusedChannelLimitLeaveTheDocumentEqual)
{
    Fill(2);
    // Cloned after Fill, so the comparison at the end covers the whole document and not just the
    // preserves section.
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();
    const std::vector<std::uint8_t> before = SectionBytes();
    TFormPreserves form(&Document, nullptr);
    form.SelectRow(0);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    form.ButtonRemove->click();
    // The row is already removed in the window's copy when OK meets the channel limit. The refusal
    // must leave the document with both entries, not with the edited section.
    Document.SetOverloaded(true);
    prompts.Then(IDOK);
    form.ButtonOK->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(SectionBytes() == before);
    Document.SetOverloaded(false);
    form.ButtonCancel->click();
    EXPECT_TRUE(Document.IsEqual(*saved));
}

} // namespace
