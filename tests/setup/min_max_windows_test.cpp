/*
 * Runs the min/max list window and its detail window from code, with a document whose section the
 * tests write straight into the image. Tests of the list window fill that section, open the
 * window, press its buttons and compare either the window's working copy or the document. Tests of
 * the detail window hand it a local record and look at what OK writes back. Message boxes are
 * answered from a script, so an answer has to be queued before the click that raises the question.
 * The list window keeps its edits to itself until OK, while removed identifiers are recorded in
 * the document at once, on a level that lasts as long as the window.
 */
#include "setup/minmax/min_max_detail.h"
#include "setup/minmax/form_min_max_list.h"

#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "setup/conditions/condition_panels.h"
#include "tests/channels/channel_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// 5 Water Temp at 0.1 degrees and 6 Engine Speed, neither made by a function;
// the document's min/max section is reached through its image.
class MinMaxWindows : public ::testing::Test {
protected:
    MinMaxWindows()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        CHANNEL_LIST_ENTRY water = chantest::Entry(5, "Water Temp");
        // One decimal place: a stored 25 reads as 2.5 in this channel's units.
        water.DecimalExponent = -1;
        list.AddChannel(water);
        CHANNEL_LIST_ENTRY speed = chantest::Entry(6, "Engine Speed");
        speed.DataType = 9;
        list.AddChannel(speed);
        // The one output with a name here. Tests that use 7301 or 7302 work with the numbers
        // alone.
        list.AddChannel(chantest::Entry(7300, "Peak Water"));
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

    // Finds the section inside the written image and returns it for direct editing. The pointer
    // leaves the Edit call, so it is good only while the image's buffer stays where it is. Tests
    // therefore call this again after a window has run instead of keeping a reference across it.
    MIN_MAX_SECTION& Section()
    {
        std::uint8_t* found = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetMinMaxSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<MIN_MAX_SECTION*>(found);
    }

    // Builds an entry from the three values the tests vary. Hysteresis 25 is 2.5 for Water Temp,
    // and the marker in Reserved shows whether a window carries over bytes it doesn't display.
    static MIN_MAX_ENTRY Entry(std::int16_t input, std::int16_t output, std::int16_t type)
    {
        MIN_MAX_ENTRY entry;
        // Clears padding, conditions and reserved words too, so that byte comparisons don't depend
        // on stack contents.
        std::memset(static_cast<void*>(&entry), 0, sizeof entry);
        entry.Input.ID = input;
        entry.Output.ID = output;
        entry.Type = type;
        entry.Hysteresis = 25;
        entry.Reserved[2] = 0x5A;
        return entry;
    }

    static COMPARISON Comparison(std::int16_t channel)
    {
        COMPARISON c = NewComparison();
        c.Channel = channel;
        c.Operator = COMPARE_TRUE;
        return c;
    }

    // Renders the window without showing it. The size is adjusted first because a window that was
    // never shown has not yet been fitted to its layout.
    static void Screenshot(QWidget& window, const QString& name)
    {
        window.adjustSize();
        EXPECT_TRUE(window.grab().save(kvrtest::ArtefactPath(name)));
    }

    // Takes the column before the row, the reverse of QTableWidget::item. A cell without an item
    // reads as an empty string, so a missing item and a blank one look the same to the tests.
    static QString Cell(const QTableWidget* grid, int column, int row)
    {
        const QTableWidgetItem* item = grid->item(row, column);
        return item != nullptr ? item->text() : QString();
    }

    // Declared first so that quiet mode is on before the filers and the document below are
    // constructed.
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    // Must stay above Document: the document's filer is built on a pointer to this one, and
    // members are destroyed in reverse order.
    CChannelListFiler m_defaults {nullptr};
    CDeviceConfigT<Dev_WFT> Document;
};

// Runs each nested window through the given step instead of showing it.
class DialogSteps : public IDialogSeam {
public:
    // Installs itself and remembers the seam it replaces. The destructor puts that one back, so
    // nested instances have to end in reverse order of creation.
    explicit DialogSteps(std::function<int(QDialog&)> step) : m_previous(SetDialogSeam(this)), m_step(std::move(step)) {}
    ~DialogSteps() override { SetDialogSeam(m_previous); }
    // The step's return value is what the opening window receives as the dialog's result, so the
    // step must finish the dialog itself.
    int Exec(QDialog& dialog) override { return m_step(dialog); }

private:
    IDialogSeam* m_previous;
    std::function<int(QDialog&)> m_step;
};

// Entry 2 stays empty between two used ones, and fields that belong to other windows are set too,
// so the final comparison catches OK closing the gap or resetting something it doesn't show.
TEST_F(MinMaxWindows, TheListShowsEachEntryAndOkWithoutEditsKeepsTheSectionBytes)
{
    Section().Entries[0] = Entry(5, 7300, 1);
    Section().Entries[2] = Entry(6, 0, 0);
    Section().Entries[2].Conditions[0] = Comparison(5);
    Section().Entries[2].ConditionCount = 1;
    Section().Count = 3;
    Section().TellTaleCount = 7; // the other windows' parts ride along
    Section().Speed.MinimumHysteresis = 200;
    // Saved form: the channel count check has written the channels' index words.
    ASSERT_TRUE(Document.GetHelper()->CheckChannelCount(false));
    // Copied after the channel count check, because the index words it writes would otherwise
    // count as differences.
    std::vector<std::uint8_t> before(sizeof(MIN_MAX_SECTION));
    std::memcpy(before.data(), &Section(), before.size());

    TFormMinMax form(nullptr, &Document);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Running Min / Max Setup"));
    EXPECT_EQ(form.HelpContext, 1023);
    const QTableWidget* grid = form.findChild<QTableWidget*>(QStringLiteral("StringGrid"));
    ASSERT_NE(grid, nullptr);
    // One heading row and 30 entries, so Entries[i] is shown in row i + 1.
    ASSERT_EQ(grid->rowCount(), 31);
    EXPECT_EQ(Cell(grid, 0, 0), QStringLiteral("Number"));
    EXPECT_EQ(Cell(grid, 3, 0), QStringLiteral("Type"));
    EXPECT_EQ(Cell(grid, 1, 1), QStringLiteral("Water Temp"));
    EXPECT_EQ(Cell(grid, 2, 1), QStringLiteral("Peak Water"));
    EXPECT_EQ(Cell(grid, 3, 1), QStringLiteral("Max"));
    EXPECT_EQ(Cell(grid, 1, 2), QString());
    EXPECT_EQ(Cell(grid, 3, 2), QString()) << "no type without an input";
    // This entry has no output, yet its type is shown: the Type column depends on the input alone.
    EXPECT_EQ(Cell(grid, 3, 3), QStringLiteral("Min"));
    EXPECT_EQ(Cell(grid, 0, 30), QStringLiteral("30"));
    Screenshot(form, QStringLiteral("min-max-list.png"));

    form.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const auto* after = reinterpret_cast<const std::uint8_t*>(&Section());
    // Compared byte by byte so that a failure names the first offset that differs.
    for (std::size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(before[i], after[i]) << "section byte " << i;
    // Back at 0, the window has closed the identifier level it opened.
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

// Count is the index of the last used entry plus one, not the number of entries in use. With
// entries 1 and 3 left it stays 3, although only two are filled.
TEST_F(MinMaxWindows, ClearingAMiddleEntryKeepsTheCountAtTheHighestInUse)
{
    for (int i = 0; i < 3; ++i)
        Section().Entries[i] = Entry(5, static_cast<std::int16_t>(7300 + i), 0);
    Section().Count = 3;
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();

    TFormMinMax form(nullptr, &Document);
    kvrtest::ScriptedPrompts prompts;
    // Grid rows start with the heading, so row 2 is Entries[1].
    form.SelectRow(2);
    prompts.Then(IDNO);
    form.ButtonClear->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove all settings for entry 2 ?"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Running Min / Max Setup"));
    // MB_DEFBUTTON2 makes No the default, so pressing Enter by habit removes nothing.
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(form.Section().Entries[1].Input.ID, 5) << "No keeps the entry";

    prompts.Then(IDYES);
    form.ButtonClear->click();
    EXPECT_EQ(form.Section().Entries[1].Input.ID, 0);
    EXPECT_EQ(form.Section().Entries[1].Output.ID, 0);
    // Asserted rather than expected, since the next line reads the record of level 0, which needs
    // an open level.
    ASSERT_EQ(Document.GetIdentLevel(), 1);
    EXPECT_TRUE(Document.GetRemovedIdents(0).count(7301)) << "the cleared output is recorded as freed";
    EXPECT_TRUE(Document.IsEqual(*saved)) << "nothing reaches the document before OK";

    form.ButtonOk->click();
    EXPECT_EQ(Section().Count, 3);
    EXPECT_EQ(Section().Entries[1].Input.ID, 0);
    // The third entry stays in its slot instead of moving up into the cleared one.
    EXPECT_EQ(Section().Entries[2].Output.ID, 7302);
}

// Accepting the detail window changes only the list window's copy. Cancel in the list must then
// drop that change, even though the inner window ended with OK.
TEST_F(MinMaxWindows, CancelAfterAnAcceptedDetailLeavesTheDocumentEqual)
{
    Section().Entries[0] = Entry(5, 7300, 0);
    Section().Count = 1;
    const std::unique_ptr<CDeviceConfig> saved = Document.Clone();
    TFormMinMax form(nullptr, &Document);
    kvrtest::ScriptedPrompts prompts;
    // Plays the user in the nested window when Change opens it. The cast to a reference throws if
    // some other window was opened, so the test can't pass on the wrong dialog.
    DialogSteps steps([&](QDialog& dialog) {
        auto& detail = dynamic_cast<TFormMinMaxDetail&>(dialog);
        detail.RadioButtonMaximum->setChecked(true);
        prompts.Then(IDNO); // the input is not generated: keep it
        detail.ButtonOkClick();
        // Passes Accepted on, which is what makes the list window take over the new type.
        return detail.result();
    });
    form.SelectRow(1);
    form.ButtonChange->click();
    EXPECT_EQ(form.Section().Entries[0].Type, 1);
    EXPECT_EQ(Cell(form.StringGrid, 3, 1), QStringLiteral("Max")) << "the grid is refilled";
    form.ButtonCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(Document.IsEqual(*saved));
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

// The stored 25 appears as 2.5 with the unit of the input channel, not of the output. All
// condition slots are empty in this record, hence four available.
TEST_F(MinMaxWindows, TheDetailShowsTheEntryInItsInputUnits)
{
    MIN_MAX_ENTRY record = Entry(5, 7300, 1);
    record.StartWithZero = 1;
    TFormMinMaxDetail detail(&record, nullptr, &Document);
    EXPECT_EQ(detail.windowTitle(), QStringLiteral("Change Running Min / Max"));
    EXPECT_EQ(detail.EditSource->text(), QStringLiteral("Water Temp"));
    EXPECT_EQ(detail.EditOutput->text(), QStringLiteral("Peak Water"));
    EXPECT_TRUE(detail.RadioButtonMaximum->isChecked());
    EXPECT_FALSE(detail.RadioButtonMinimum->isChecked());
    EXPECT_EQ(detail.EditHysteresis->text(), QStringLiteral("2.5"));
    EXPECT_EQ(detail.LabelHysteresisUnits->text(), QStringLiteral("(C)"));
    EXPECT_TRUE(detail.EditHysteresis->isEnabled());
    EXPECT_TRUE(detail.StdCheckBoxChannelStart->isChecked());
    EXPECT_EQ(detail.ConditionPanel->AvailableLabel->text(), QStringLiteral("4 comparisons available"));
    Screenshot(detail, QStringLiteral("min-max-detail.png"));
}

TEST_F(MinMaxWindows, TheDetailRefusesHysteresisOutsideItsRangeOrUnits)
{
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"3276.7", true}, {"3276.8", false}, {"-0.1", false}, {"1.5 rpm", false}, {"0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new record for each case, because an accepted one is overwritten.
        MIN_MAX_ENTRY record = Entry(5, 7300, 0);
        TFormMinMaxDetail detail(&record, nullptr, &Document);
        detail.EditHysteresis->setText(QString::fromLatin1(c.text));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO); // keep the input that no function makes
        // A refused value raises a second message after the question about the input, so it needs
        // a second answer.
        if (!c.accepted)
            prompts.Then(IDOK);
        detail.ButtonOkClick();
        EXPECT_EQ(detail.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(prompts.Asked().at(0).Text,
                  QStringLiteral("The input channel is not being generated.\n\nDo you want to change your selection now ?"));
        if (c.accepted)
            EXPECT_EQ(record.Hysteresis, detail.Entry().Hysteresis);
        else
            EXPECT_EQ(record.Hysteresis, 25) << "the caller's record is untouched";
    }
}

// Channel 99 is not in the dictionary, so there is no unit or scale to show hysteresis in, and the
// field is disabled and left empty.
TEST_F(MinMaxWindows, AnInputTheDictionaryNoLongerListsCannotBeSaved)
{
    MIN_MAX_ENTRY record = Entry(99, 7300, 0);
    TFormMinMaxDetail detail(&record, nullptr, &Document);
    EXPECT_EQ(detail.EditSource->text(), QStringLiteral("Channel Not Found"));
    EXPECT_FALSE(detail.EditHysteresis->isEnabled());
    EXPECT_FALSE(detail.LabelHysteresis->isEnabled());
    EXPECT_TRUE(detail.EditHysteresis->text().isEmpty());
    kvrtest::ScriptedPrompts prompts;
    // The question about an ungenerated input comes first. Answering No keeps the channel, and
    // only then is the unknown input refused.
    prompts.Then(IDNO).Then(IDOK);
    detail.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must select an Input channel to proceed"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(detail.result(), QDialog::Rejected);

    // An input of 0 is refused at once, without that question, so a single answer is queued. Its
    // message ends with a full stop and the one above doesn't, which tells the two checks apart.
    MIN_MAX_ENTRY none = Entry(0, 7300, 0);
    TFormMinMaxDetail empty(&none, nullptr, &Document);
    prompts.Then(IDOK);
    empty.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must select an Input channel to proceed."));
}

// OK works the count out from the condition slots: no channels give 0, one gives 1 and four give
// 4. The 7 stored beforehand must not survive in any case.
TEST_F(MinMaxWindows, TheSavedConditionCountIsTheLastSlotInUse)
{
    const struct {
        std::vector<std::int16_t> channels;
        std::int16_t count;
    } cases[] = {{{}, 0}, {{5}, 1}, {{5, 6, 5, 6}, 4}};
    for (const auto& c : cases) {
        MIN_MAX_ENTRY record = Entry(5, 7300, 0);
        for (std::size_t i = 0; i < c.channels.size(); ++i)
            record.Conditions[i] = Comparison(c.channels[i]);
        record.ConditionCount = 7; // what the image held is recomputed
        record.Input.X = 0x1234;
        TFormMinMaxDetail detail(&record, nullptr, &Document);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO);
        detail.ButtonOkClick();
        ASSERT_EQ(detail.result(), QDialog::Accepted);
        EXPECT_EQ(record.ConditionCount, c.count);
        EXPECT_EQ(record.Input.X, 0x1234) << "the X word is copied unchanged";
        EXPECT_EQ(record.Reserved[2], 0x5A);
    }
}

// The input is checked before the output, so the question about channel 5 has to be answered
// before the missing output is reported.
TEST_F(MinMaxWindows, ADetailWithoutAnOutputAsksForOne)
{
    MIN_MAX_ENTRY record = Entry(5, 0, 0);
    TFormMinMaxDetail detail(&record, nullptr, &Document);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO).Then(IDOK);
    detail.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must select an Output channel to proceed."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Change Running Min / Max"));
    EXPECT_EQ(detail.result(), QDialog::Rejected);
}

} // namespace
