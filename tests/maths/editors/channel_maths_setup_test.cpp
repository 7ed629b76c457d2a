#include "maths/editors/setup_channel_assigns.h"

#include "app/dialogs/dialog_seam.h"
#include "app/shell/program_services.h"
#include "config/document/device_config_helper.h"
#include "foundation/grid_helpers.h"
#include "maths/editors/channel_assigns_detail.h"
#include "tests/maths/editors/channel_maths_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace chanmathstest;

class ChannelMathsSetupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallProgramServices(); }

    std::vector<std::uint8_t> SectionBytes()
    {
        // Takes the section as raw bytes, reserved areas included, so a comparison notices a
        // change in a part that has no field of interest to the test.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&config.Section());
        return std::vector<std::uint8_t>(bytes, bytes + sizeof(CHANNEL_MATHS_SECTION));
    }
    static QString Cell(const TFormSetupChannelAssigns& form, int column, int row)
    {
        // The column comes before the row, the reverse of Qt's own item(row, column).
        return GetGridCell(*form.StringGrid1, column, row);
    }

    ChannelMathsConfig config;
};

// Runs each nested window through the step given.
class DialogSteps : public IDialogSeam {
public:
    // Puts itself in place of the current dialog handler and keeps that one for the destructor to
    // restore. While it lives, Exec receives each nested window and the step's result is returned
    // as if the window had run and closed with it.
    explicit DialogSteps(std::function<int(QDialog&)> step) : m_previous(SetDialogSeam(this)), m_step(std::move(step)) {}
    ~DialogSteps() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override { return m_step(dialog); }

private:
    IDialogSeam* m_previous;
    std::function<int(QDialog&)> m_step;
};

TEST(ChannelMathsText, FormulaTexts)
{
    ChannelMathsConfig config;
    // An entry counts as in use when it has an output or a condition result. This one has just the
    // result and still gets its text; the next has neither and gives an empty text, although its
    // operation and inputs are set.
    CHANNEL_MATHS_ENTRY resultOnly = Entry(11, kOilPressure, 0, 0, 0);
    resultOnly.Output.ID = 0;
    resultOnly.ConditionResult.ID = kCondResult;
    CHANNEL_MATHS_ENTRY unused = Entry(3, kWheelSpeed, 0, 0, 36);
    unused.Output.ID = 0;
    // An input's channel wins over its value, as the row with Gear shows; the value is printed
    // when the ID is 0. Codes outside the known ones, 20 and -1, still list both inputs under
    // "unknown". Operation 0 prints input 1 alone, so its Oil Pressure and 9 do not appear. A
    // channel that is not in the list becomes "Channel Not Found".
    const struct {
        CHANNEL_MATHS_ENTRY entry;
        const char* text;
    } cases[] = {
        {Entry(3, kWheelSpeed, 0, 0, 36), "\"Wheel Speed\" * 36"},
        {Entry(20, kWheelSpeed, 0, kOilPressure, 0), "unknown(\"Wheel Speed\", \"Oil Pressure\")"},
        {Entry(-1, 0, 5, 0, -7), "unknown(5, -7)"},
        {Entry(0, 0, -32768, kOilPressure, 9), "-32768"},
        {Entry(1, kWheelSpeed, 0, kRearWheelSpeed, 0), "\"Wheel Speed\" + \"Rear Wheel Speed\""},
        {Entry(2, 0, 4, kGear, 0), "4 - \"Gear\""},
        {Entry(4, kWheelSpeed, 0, 0, 10), "\"Wheel Speed\" / 10"},
        {Entry(5, kWheelSpeed, 0, 0, 0), "integrate_sec(\"Wheel Speed\")"},
        {Entry(7, kWheelSpeed, 0, 0, 0), "integrate_hr(\"Wheel Speed\")"},
        {Entry(9, kWheelSpeed, 0, 0, 0), "diff_min(\"Wheel Speed\")"},
        {Entry(11, 999, 0, 0, 0), "abs(\"Channel Not Found\")"},
        {Entry(13, kGear, 0, 0, 2), "max(\"Gear\", 2)"},
        {Entry(14, kGear, 0, 0, 6), "Toggle \"Gear\" (0...6)"},
        {Entry(15, kWheelSpeed, 0, 0, 20), "Filter(\"Wheel Speed\") const = 20"},
        {resultOnly, "abs(\"Oil Pressure\")"},
        {unused, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatChannelMathsText(&config.Document, c.entry), QString::fromLatin1(c.text));
    }
}

TEST_F(ChannelMathsSetupTest, TheGridListsFiftyNumberedEntries)
{
    config.Section().Entries[0] = Entry(3, kWheelSpeed, 0, 0, 36);
    config.Section().Entries[1] = Entry(13, kGear, 0, kOilPressure, 0);
    config.Section().Entries[1].Output.ID = 0;
    config.Section().Entries[1].ConditionResult.ID = kCondResult;
    config.Section().Entries[2] = Entry(11, kOilPressure, 0, 0, 0);
    // 4444 is not in the channel list. The output column must say so and not stay empty, since an
    // empty cell means that no output is set.
    config.Section().Entries[2].Output.ID = 4444;
    TFormSetupChannelAssigns form(&config.Document, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Channel Maths Setup"));
    // Fifty entries and the heading row.
    ASSERT_EQ(form.StringGrid1->rowCount(), 51);
    ASSERT_EQ(form.StringGrid1->columnCount(), 4);
    EXPECT_EQ((QStringList {Cell(form, 0, 0), Cell(form, 1, 0), Cell(form, 2, 0), Cell(form, 3, 0)}),
              (QStringList {"Number", "Calculation", "Output Channel", "Condition Result Channel"}));
    for (int row = 1; row <= 50; ++row)
        EXPECT_EQ(Cell(form, 0, row), QString::number(row));
    EXPECT_EQ(Cell(form, 1, 1), QStringLiteral("\"Wheel Speed\" * 36"));
    EXPECT_EQ(Cell(form, 2, 1), QStringLiteral("Maths Out"));
    EXPECT_EQ(Cell(form, 3, 1), QString());
    EXPECT_EQ(Cell(form, 1, 2), QStringLiteral("max(\"Gear\", \"Oil Pressure\")"));
    EXPECT_EQ(Cell(form, 2, 2), QString());
    EXPECT_EQ(Cell(form, 3, 2), QStringLiteral("Cond Result"));
    EXPECT_EQ(Cell(form, 2, 3), QStringLiteral("Channel Not Found"));
    EXPECT_EQ(Cell(form, 1, 4), QString());
    // Only the height follows the user.
    EXPECT_EQ(form.minimumWidth(), form.maximumWidth());
    EXPECT_EQ(form.minimumHeight(), 400);
    form.show();
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("channel_maths_setup.png"))));
    form.ButtonCancel->click();
}

TEST_F(ChannelMathsSetupTest, OkWritesTheLastEntryInUseAndKeepsTheReservedBytes)
{
    // The entries in use, 2 and 6, have gaps before and between them. The count covers up to the
    // last one, so it is 6 + 1 = 7 and not 2.
    config.Section().Entries[2] = Entry(1, kWheelSpeed, 0, kRearWheelSpeed, 0);
    config.Section().Entries[6] = Entry(11, kOilPressure, 0, 0, 0);
    config.Section().Entries[6].Output.ID = 0;
    config.Section().Entries[6].ConditionResult.ID = kCondResult;
    config.Section().Entries[6].Reserved[39] = 0x3C;
    config.Section().Entries[20].Reserved[0] = 0x11; // not in use, so not counted
    // A wrong count to start with, so the 7 found later must have been worked out by OK.
    config.Section().Count = 0;
    // Fills the reserved bytes with 1 to 200, all of them non-zero and different, so a cleared or
    // shifted area would show.
    for (int i = 0; i < 200; ++i)
        config.Section().Reserved[i] = static_cast<std::uint8_t>(i + 1);
    // OK is refused when the channel limit is exceeded, so the test first makes sure that this
    // configuration is within it.
    ASSERT_TRUE(config.Document.GetHelper()->CheckChannelCount(false));
    std::vector<std::uint8_t> expected = SectionBytes();
    const std::int16_t count = 7;
    // The expected bytes are those before OK with the count alone patched in. A change to another
    // byte of the section makes the comparison fail.
    std::memcpy(expected.data() + channel_maths::kCountOffset, &count, sizeof count);

    TFormSetupChannelAssigns form(&config.Document, nullptr);
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(config.Section().Count, 7);
    EXPECT_EQ(SectionBytes(), expected);
    // The window opens a level for identifier changes, and closing with OK must end it.
    EXPECT_EQ(config.Document.GetIdentLevel(), 0);

    // With nothing in use the count is 0.
    config.Section().Entries[2] = CHANNEL_MATHS_ENTRY {};
    // Entry 20 still has its reserved byte set, yet the count comes out as 0, so stray bytes do
    // not make an entry count as in use.
    config.Section().Entries[6] = CHANNEL_MATHS_ENTRY {};
    TFormSetupChannelAssigns empty(&config.Document, nullptr);
    empty.ButtonOk->click();
    EXPECT_EQ(config.Section().Count, 0);
}

TEST_F(ChannelMathsSetupTest, ClearAsksThenEmptiesTheEntryAndCancelKeepsTheDocument)
{
    config.Section().Entries[4] = Entry(3, kWheelSpeed, 0, 0, 36);
    config.Section().Entries[4].ConditionResult.ID = kCondResult;
    config.Section().Entries[5] = Entry(11, kOilPressure, 0, 0, 0);
    config.Section().Count = 6;
    const std::unique_ptr<CDeviceConfig> saved = config.Document.Clone();

    TFormSetupChannelAssigns form(&config.Document, nullptr);
    // Row 5 is Entries[4], and the prompt names it by its row number, 5.
    form.SelectRow(5);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    form.ButtonClear->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove all settings for entry 5 ?"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Channel Maths Setup"));
    // MB_DEFBUTTON2 makes No the default, so pressing Enter by habit does not clear the entry.
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(form.Section().Entries[4].Output.ID, kMathsOut);

    prompts.Then(IDYES);
    form.ButtonClear->click();
    const CHANNEL_MATHS_ENTRY none {};
    // Compares the whole entry with a zeroed one, so a field or reserved byte left behind would be
    // found.
    EXPECT_EQ(std::memcmp(&form.Section().Entries[4], &none, sizeof none), 0);
    EXPECT_EQ(Cell(form, 1, 5), QString());
    EXPECT_EQ(Cell(form, 2, 5), QString());
    // The following entry stays in row 6: clearing leaves a gap and does not move later entries
    // up.
    EXPECT_EQ(Cell(form, 1, 6), QStringLiteral("abs(\"Oil Pressure\")"));
    // Both channels of the cleared entry, output and condition result, are recorded as removed.
    // They are checked before Cancel, which discards the window's level.
    const IdentSet& removed = config.Document.GetRemovedIdents(0);
    EXPECT_EQ(removed.count(kMathsOut), 1u);
    EXPECT_EQ(removed.count(kCondResult), 1u);

    form.ButtonCancel->click();
    EXPECT_TRUE(config.Document.IsEqual(*saved));
    EXPECT_EQ(config.Document.GetIdentLevel(), 0);
}

TEST_F(ChannelMathsSetupTest, ACloseRefusedByTheChannelLimitLeavesTheImageAndCancelTheDocument)
{
    config.Section().Entries[0] = Entry(0, 0, 5, 0, 0);
    // Puts the document in the overloaded state, which makes the channel check at OK fail without
    // needing a list full of real channels.
    config.Document.PrepareOverload();
    config.Document.SetOverloaded(true);
    const std::unique_ptr<CDeviceConfig> saved = config.Document.Clone();
    // Copied out byte by byte, because GetImage() points into the document's own buffer and would
    // show later changes on both sides of the comparison.
    const std::vector<std::uint8_t> image(config.Document.GetImage(),
                                          config.Document.GetImage() + config.Document.GetImageSize());

    TFormSetupChannelAssigns form(&config.Document, nullptr);
    form.show();
    form.SelectRow(1);
    DialogSteps steps([](QDialog& dialog) {
        auto& detail = dynamic_cast<TFormChannelAssignsDetail&>(dialog);
        detail.EditSourceValue1->setText(QStringLiteral("12"));
        detail.ButtonOkClick();
        return detail.result();
    });
    // The edit from 5 to 12 gives OK something to write. Had nothing changed, an unchanged image
    // would not prove that the refused close had put things back.
    form.ButtonChange->click();
    EXPECT_EQ(Cell(form, 1, 1), QStringLiteral("12"));

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The maximum number of channels has been exceeded.\n"
                                                  "You should clear some channels and try again."));
    // After the refusal the window stays open with the edit in its grid, so the user can clear
    // channels and try again, or cancel.
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), config.Document.GetImage())) << "indices and section put back";

    form.ButtonCancel->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(config.Document.IsEqual(*saved));
    EXPECT_EQ(config.Document.GetIdentLevel(), 0);
}

TEST_F(ChannelMathsSetupTest, ChangeRefillsOnOkOrAChangedDictionaryOnly)
{
    config.Section().Entries[1] = Entry(3, kWheelSpeed, 0, 0, 36);
    TFormSetupChannelAssigns form(&config.Document, nullptr);
    form.SelectRow(2);
    // A rename shows in the row only once the rows are refilled.
    CHANNEL_LIST_ENTRY renamed {};
    ASSERT_TRUE(config.Document.GetChannelList()->TryGetChannel(kWheelSpeed, renamed));
    SetFixedFieldText(renamed.Name, CHANNEL_LIST_ENTRY::kNameSize, "Front Speed");
    // The rename happens without the window being told, so its row goes on showing the old name.
    // That stale text tells the cases below whether the rows were refilled.
    config.Document.GetChannelList()->SetChannel(kWheelSpeed, renamed);
    struct Case {
        bool ok;
        bool dictionaryChanged;
        const char* row;
    } cases[] = {
        {false, false, "\"Wheel Speed\" * 36"},
        {false, true, "\"Front Speed\" * 36"},
        {true, false, "\"Front Speed\" * 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        DialogSteps steps([&](QDialog& dialog) {
            auto& detail = dynamic_cast<TFormChannelAssignsDetail&>(dialog);
            EXPECT_EQ(detail.windowTitle(), QStringLiteral("Change Channel Maths"));
            EXPECT_EQ(config.Document.GetIdentLevel(), 2) << "the editor's own level";
            detail.EditSourceValue2->setText(QStringLiteral("40"));
            // Set by hand to play a change of the channel list made from within the editor, which
            // stays in force even when the editor itself is cancelled.
            detail.ChannelListChanged = c.dictionaryChanged;
            if (c.ok)
                detail.ButtonOkClick();
            else
                detail.reject();
            return detail.result();
        });
        form.ButtonChange->click();
        EXPECT_EQ(Cell(form, 1, 2), QString::fromLatin1(c.row));
        // 40 is typed in every case but taken over on OK alone. After a cancel the entry keeps 36,
        // even where the rows were refilled.
        EXPECT_EQ(form.Section().Entries[1].Value2, c.ok ? 40 : 36);
        EXPECT_EQ(config.Document.GetIdentLevel(), 1);
    }
    form.ButtonCancel->click();
}

TEST_F(ChannelMathsSetupTest, TheNextOpeningHasTheRectangleOfTheLast)
{
    QRect kept;
    {
        TFormSetupChannelAssigns form(&config.Document, nullptr);
        form.show();
        // The width is left as it is because it is fixed; 620 is above the minimum height of 400.
        form.setGeometry(30, 40, form.width(), 620);
        // Read back and not assumed, so the test compares with what the window really got if the
        // request was adjusted.
        kept = form.geometry();
        form.ButtonCancel->click();
    }
    TFormSetupChannelAssigns form(&config.Document, nullptr);
    form.show();
    EXPECT_EQ(form.geometry(), kept);
    form.ButtonCancel->click();
}

} // namespace
