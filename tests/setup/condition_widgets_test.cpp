/*
 * Drives the comparison editing widgets without a user: the scroll box of comparison rows, the
 * panels around it, the set/reset panel and the editor dialog. Tests load COMPARISON arrays or raw
 * records, send keys and clicks, then read back label texts, button states and saved data. Message
 * boxes are answered from a queue that must be filled before the click, and channel picks come
 * from a second queue in an editor subclass. Where a box opens the editor itself, a dialog seam
 * presses the buttons. The fixture's three channels supply the names, and their data types decide
 * whether a new channel keeps the typed value.
 */
#include "setup/conditions/condition_detail.h"
#include "setup/conditions/condition_panels.h"
#include "setup/conditions/condition_scroll_box.h"

#include "app/dialogs/dialog_seam.h"

#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "tests/channels/channel_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>

namespace {

// 5 Engine Speed and 7 Wheel Speed in Hz, 6 Water Temp in degrees: a
// configuration whose image makes none of them.
class ConditionWidgets : public ::testing::Test {
protected:
    // Channels 5 and 7 share data type 9 while 6 has type 2, which the editor test on changing
    // units depends on. The channels go into m_defaults before ResetToParent, since the document's
    // filer takes its list from that parent.
    ConditionWidgets()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        CHANNEL_LIST_ENTRY speed = chantest::Entry(5, "Engine Speed");
        speed.DataType = 9;
        list.AddChannel(speed);
        CHANNEL_LIST_ENTRY water = chantest::Entry(6, "Water Temp");
        water.DataType = 2;
        list.AddChannel(water);
        CHANNEL_LIST_ENTRY wheel = chantest::Entry(7, "Wheel Speed");
        wheel.DataType = 9;
        list.AddChannel(wheel);
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
        m_host.resize(500, 300);
    }

    // A newRow of 0 joins the comparison to the one before it with "and"; 1 starts the next row of
    // the box.
    static COMPARISON Comparison(std::int16_t channel, std::int16_t newRow = 0, std::int16_t op = COMPARE_TRUE)
    {
        COMPARISON c = NewComparison();
        c.Channel = channel;
        c.NewRow = newRow;
        c.Operator = op;
        return c;
    }

    // Labels come back in display order: the row number, then the comparisons with an "and"
    // between neighbours. A row with n comparisons, n at least 1, therefore has 2n labels: three
    // give 1 + 3 + 2 = 6, and the second comparison is at index 3. An empty row has just its
    // number.
    static QStringList Texts(const ConditionScrollBox& box, int row)
    {
        QStringList texts;
        for (const TControlLabel* label : box.Row(row))
            texts << label->text();
        return texts;
    }

    // sendEvent delivers the key before it returns, so the selection can be checked on the next
    // line without running an event loop.
    static void Key(QWidget* widget, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    }

    static void Screenshot(QWidget& window, const QString& name)
    {
        EXPECT_TRUE(window.grab().save(kvrtest::ArtefactPath(name)));
    }

    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    // Has to outlive Document, whose filer is built on its address; the declaration order sees to
    // that.
    CChannelListFiler m_defaults {nullptr};
    CDeviceConfigT<Dev_WFT> Document;
    QWidget m_host;
};

TEST_F(ConditionWidgets, AnEmptyBoxShowsItsNumberedRowsAndOnlyAdd)
{
    TFormConditionPanel panel(&m_host, 6, 0, &Document, false);
    // Zeroed entries count as free places, hence all six comparisons are still available.
    std::array<COMPARISON, 6> none {};
    panel.Box->LoadComparisons(none.data());
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(Texts(*panel.Box, row), QStringList {QStringLiteral("%1.").arg(row + 1)});
    EXPECT_EQ(panel.AvailableLabel->text(), QStringLiteral("6 comparisons available"));
    EXPECT_TRUE(panel.AddButton->isEnabled());
    EXPECT_FALSE(panel.ChangeButton->isEnabled());
    EXPECT_FALSE(panel.RemoveButton->isEnabled());
    EXPECT_EQ(panel.Box->CurrentRow(), 0);
    EXPECT_FALSE(panel.Box->InsertionLabel()->isHidden());
    EXPECT_EQ(panel.Box->InsertionLabel()->text(), QStringLiteral("    ")) << "no comparison to add an \"and\" to";
    Screenshot(panel, QStringLiteral("condition-panel-empty.png"));
}

TEST_F(ConditionWidgets, AFullBoxOffersNoMore)
{
    TFormConditionPanel panel(&m_host, 3, 0, &Document, false);
    // The first two share row 1 and the third opens row 2 through its NewRow of 1, so the three
    // places are used up although the third row stays empty.
    std::array<COMPARISON, 3> list {Comparison(5), Comparison(6), Comparison(7, 1)};
    panel.Box->LoadComparisons(list.data());
    EXPECT_EQ(Texts(*panel.Box, 0), (QStringList {"1.", "Engine Speed True", "and", "Water Temp True"}));
    EXPECT_EQ(Texts(*panel.Box, 1), (QStringList {"2.", "Wheel Speed True"}));
    EXPECT_EQ(panel.AvailableLabel->text(), QStringLiteral("No more comparisons available"));
    EXPECT_FALSE(panel.AddButton->isEnabled());
    // Row 3 is empty; on row 2 the insertion point after the comparison shows blanks.
    Key(panel.Box, Qt::Key_Down);
    // Down selects the comparison on row 2, and Right steps past it to the insertion point, where
    // no label is selected.
    Key(panel.Box, Qt::Key_Right);
    EXPECT_EQ(panel.Box->SelectedLabel(), nullptr);
    EXPECT_EQ(panel.Box->InsertionLabel()->text(), QStringLiteral("    "));

    std::array<COMPARISON, 3> saved {};
    // Starts at a value no save would produce, so a count that is never written shows up.
    std::int16_t count = -1;
    panel.Box->SaveComparisons(saved.data(), &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(saved[2].NewRow, 1);
    Screenshot(panel, QStringLiteral("condition-panel-full.png"));
}

TEST_F(ConditionWidgets, UpOnTheFirstRowAndDownOnTheLastKeepTheSelection)
{
    TFormConditionPanel panel(&m_host, 2, 0, &Document, false);
    std::array<COMPARISON, 2> list {Comparison(5), Comparison(6, 1)};
    panel.Box->LoadComparisons(list.data());
    // The label pointer is kept rather than its text, so the checks also show that a key without
    // effect leaves the same label object selected.
    TControlLabel* first = panel.Box->SelectedLabel();
    ASSERT_NE(first, nullptr);
    Key(panel.Box, Qt::Key_Up);
    EXPECT_EQ(panel.Box->CurrentRow(), 0);
    EXPECT_EQ(panel.Box->SelectedLabel(), first);
    Key(panel.Box, Qt::Key_Down);
    EXPECT_EQ(panel.Box->CurrentRow(), 1);
    TControlLabel* second = panel.Box->SelectedLabel();
    EXPECT_EQ(second->text(), QStringLiteral("Water Temp True"));
    Key(panel.Box, Qt::Key_Down);
    EXPECT_EQ(panel.Box->CurrentRow(), 1);
    EXPECT_EQ(panel.Box->SelectedLabel(), second);
}

TEST_F(ConditionWidgets, RemovingTheFirstOfThreeTakesTheAndAfterIt)
{
    TFormConditionPanel panel(&m_host, 6, 0, &Document, false);
    std::array<COMPARISON, 6> list {Comparison(5), Comparison(6), Comparison(7)};
    panel.Box->LoadComparisons(list.data());
    ASSERT_EQ(panel.Box->SelectedLabel()->text(), QStringLiteral("Engine Speed True"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    panel.RemoveButton->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove the comparison 'Engine Speed True' ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    // Six labels are the row number, three comparisons and two "and"s.
    EXPECT_EQ(Texts(*panel.Box, 0).size(), 6) << "No leaves the list unchanged";

    prompts.Then(IDYES);
    panel.RemoveButton->click();
    // The removed comparison was first on its row, so the "and" after it goes too; otherwise the
    // row would begin with "and". Two of six places remain in use, which gives the 4 available
    // below.
    EXPECT_EQ(Texts(*panel.Box, 0), (QStringList {"1.", "Water Temp True", "and", "Wheel Speed True"}));
    EXPECT_EQ(panel.Box->SelectedLabel(), nullptr) << "nothing stood before it";
    EXPECT_EQ(panel.AvailableLabel->text(), QStringLiteral("4 comparisons available"));

    // The middle one of three takes the "and" before it and selects the first.
    TFormConditionPanel other(&m_host, 6, 0, &Document, false);
    // Loads the same array again, which relies on the removal in the first panel not having
    // touched the caller's data.
    other.Box->LoadComparisons(list.data());
    // Index 3 is the second comparison, after the number, the first comparison and the "and".
    other.Box->LabelMouseDown(other.Box->Row(0).at(3));
    ASSERT_EQ(other.Box->SelectedLabel()->text(), QStringLiteral("Water Temp True"));
    prompts.Then(IDYES);
    other.Box->RemoveComparison();
    EXPECT_EQ(Texts(*other.Box, 0), (QStringList {"1.", "Engine Speed True", "and", "Wheel Speed True"}));
    EXPECT_EQ(other.Box->SelectedLabel()->text(), QStringLiteral("Engine Speed True"));
}

TEST_F(ConditionWidgets, AnUngeneratedChannelDrawsInRed)
{
    TFormConditionPanel panel(&m_host, 2, 0, &Document, false);
    std::array<COMPARISON, 2> list {Comparison(5), {}};
    panel.Box->LoadComparisons(list.data());
    Key(panel.Box, Qt::Key_Down); // the comparison is no longer selected
    const TControlLabel* label = panel.Box->Row(0).at(1);
    EXPECT_TRUE(label->Warning);
    EXPECT_EQ(label->TextColour(), QColor(Qt::red));
    EXPECT_FALSE(panel.Box->Row(0).at(0)->Warning);
    Screenshot(panel, QStringLiteral("condition-panel-not-generated.png"));

    // Over a bare dictionary nothing is known of generation: no warning.
    QWidget placeholder(&m_host);
    // The box gets a filer here where the panel got the document, so the same channel 5 that was
    // red above must draw without a warning.
    ConditionScrollBox bare(&m_host, 2, &placeholder, Document.GetChannelListFiler(), false);
    bare.LoadComparisons(list.data());
    EXPECT_FALSE(bare.Row(0).at(1)->Warning);
}

// ---- set/reset

std::array<std::uint8_t, 232> SetResetRecord(std::int16_t count, std::uint16_t setCount, int used)
{
    // Builds the 232-byte record by hand: eight slots of 28 bytes fill 0 to 223, the count is at
    // 224 and the set count at 230. Bytes 226 to 229 stay 0. At most eight may be used, or the
    // copies would run into the counts.
    std::array<std::uint8_t, 232> record {};
    for (int i = 0; i < used; ++i) {
        COMPARISON c = NewComparison();
        c.Channel = static_cast<std::int16_t>(5 + i % 3);
        c.Operator = COMPARE_TRUE;
        // Entries 0 and 3 start a row, matching a record whose set list has three comparisons: 0
        // opens the set list and 3 the reset list.
        c.NewRow = i == 0 || i == 3 ? 1 : 0;
        // Numbers each comparison in a spare byte, so a byte-wise compare after saving notices one
        // that was swapped or rebuilt without its spare bytes.
        c.Spare3[1] = static_cast<std::uint8_t>(i);
        std::memcpy(record.data() + 28 * i, &c, sizeof(c));
    }
    std::memcpy(record.data() + 224, &count, 2);
    std::memcpy(record.data() + 230, &setCount, 2);
    return record;
}

TEST_F(ConditionWidgets, SetResetRecordsLoadAndSave)
{
    {
        TFormConditionPanelSetReset panel(&m_host, &Document, 0);
        // In 0x8003 bit 15 is set and the rest gives 3 for the set list; the other 5 - 3 = 2 go to
        // the reset list.
        const auto record = SetResetRecord(5, 0x8003, 5);
        panel.LoadComparisons(record.data());
        EXPECT_EQ(panel.SetBox->OwnComparisons(), 3);
        EXPECT_EQ(panel.ResetBox->OwnComparisons(), 2);
        std::array<std::uint8_t, 232> saved;
        // The fill makes unwritten bytes visible. As the record's last three slots are zero, the
        // 224-byte compare also requires the save to clear the unused slots, 84 bytes in all.
        saved.fill(0xCC);
        panel.SaveComparisons(saved.data());
        // Count and set count, and the comparisons in saved form, come back the same.
        EXPECT_EQ(std::memcmp(saved.data(), record.data(), 224), 0);
        EXPECT_EQ(std::memcmp(saved.data() + 224, record.data() + 224, 2), 0);
        EXPECT_EQ(std::memcmp(saved.data() + 230, record.data() + 230, 2), 0);
        EXPECT_EQ(saved[226], 0xCC) << "only the two counts are written after the comparisons";
        Screenshot(panel, QStringLiteral("condition-panel-set-reset.png"));
    }
    const struct {
        std::int16_t count;
        std::uint16_t setCount;
        int set;
        int reset;
    } cases[] = {
        {5, 0x0003, 0, 0},  // bit 15 clear: both empty
        {3, 0x8005, 3, 0},  // set count above count: all counted ones in the set list
        {99, 0x8002, 2, 6}, // a count beyond the record is held to eight
        {-4, 0x8002, 0, 0},
    };
    // Eight slots are filled in each case, so the expected sizes follow from the two count words
    // and not from empty slots. For count 99 and set count 0x8002, 99 is held to 8, of which 2 are
    // set and 6 reset.
    for (const auto& c : cases) {
        TFormConditionPanelSetReset panel(&m_host, &Document, 0);
        const auto record = SetResetRecord(c.count, c.setCount, 8);
        panel.LoadComparisons(record.data());
        EXPECT_EQ(panel.SetBox->OwnComparisons(), c.set) << c.count << " " << c.setCount;
        EXPECT_EQ(panel.ResetBox->OwnComparisons(), c.reset) << c.count << " " << c.setCount;
    }
}

TEST_F(ConditionWidgets, SetAndResetShareOneCapacity)
{
    TFormConditionPanelSetReset panel(&m_host, &Document, 8);
    // Set count 5 of 8 leaves 3 in the reset list, and together they fill the shared capacity.
    const auto record = SetResetRecord(8, 0x8005, 8);
    panel.LoadComparisons(record.data());
    EXPECT_EQ(panel.LabelRemaining->text(), QStringLiteral("No more comparisons available"));
    EXPECT_FALSE(panel.ButtonAddSet->isEnabled());
    EXPECT_FALSE(panel.ButtonAddReset->isEnabled());

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    ASSERT_NE(panel.ResetBox->SelectedLabel(), nullptr);
    // Removing one reset comparison leaves 5 + 2 = 7 of 8, and the freed place is open to either
    // list, so both Add buttons come back.
    panel.ButtonRemoveReset->click();
    EXPECT_EQ(panel.ResetBox->OwnComparisons(), 2);
    EXPECT_EQ(panel.LabelRemaining->text(), QStringLiteral("1 comparison available"));
    EXPECT_TRUE(panel.ButtonAddSet->isEnabled());
    EXPECT_TRUE(panel.ButtonAddReset->isEnabled());
}

// ---- comparison editor

// Picks the queued channels instead of running the picker.
class TestConditionDetail : public TFormConditionDetail {
public:
    using TFormConditionDetail::TFormConditionDetail;
    // Ids handed out front first, one for each press of Select.
    std::deque<std::int16_t> Picks;

protected:
    // An empty queue acts like a cancelled picker: it returns false and leaves the channel alone.
    // changed is false even when an id is handed out, so the value reset tested further down
    // cannot depend on that flag.
    bool SelectChannel(std::int16_t& channel, bool& changed) override
    {
        changed = false;
        if (Picks.empty())
            return false;
        channel = Picks.front();
        Picks.pop_front();
        return true;
    }
};

// Editors here are opened on the document's own filer, so channels 5, 6 and 7 are listed and 99 is
// not.
class ComparisonEditor : public ConditionWidgets {
protected:
    CChannelListFiler* Filer() { return Document.GetChannelListFiler(); }
};

TEST_F(ComparisonEditor, RefusalsOfOk)
{
    const QString bitAndFalse = QStringLiteral("The comparison entered is always false.\n\n"
                                               "You should change the comparison before continuing.");
    const struct {
        const char* what;
        COMPARISON comparison;
        const char* delay; // typed into the delay field, or null
        QString message;
    } cases[] = {
        {"no channel", NewComparison(), nullptr, QStringLiteral("You must select a channel to proceed.")},
        {"unlisted channel", Comparison(99, 0, COMPARE_GREATER), nullptr,
         QStringLiteral("You must select a channel to proceed.")},
        {"bit and with 0", Comparison(5, 0, COMPARE_BIT_AND), nullptr, bitAndFalse},
        {"delay too long", Comparison(5, 0, COMPARE_GREATER), "327.68", QString()},
    };
    for (const auto& c : cases) {
        COMPARISON target = c.comparison;
        // Copied before the editor opens, so the compare at the end covers a write during loading
        // as well as one by the refused OK.
        const COMPARISON before = target;
        TestConditionDetail editor(nullptr, &target, false, Filer());
        if (c.delay)
            editor.EditDelayTime->setText(QString::fromLatin1(c.delay));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        editor.ButtonOKClick();
        if (c.message.isEmpty())
            EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("delay time"))) << c.what;
        else
            EXPECT_EQ(prompts.Last().Text, c.message) << c.what;
        EXPECT_NE(editor.result(), QDialog::Accepted) << c.what;
        EXPECT_EQ(std::memcmp(&target, &before, sizeof(target)), 0) << c.what << ": nothing written";
    }
}

TEST_F(ComparisonEditor, StoredFields)
{
    {   // The longest delay passes; Updated and Changed By store none.
        COMPARISON target = Comparison(5, 0, COMPARE_GREATER);
        TestConditionDetail editor(nullptr, &target, false, Filer());
        // 327.67 becomes 32767, the largest delay the field can hold.
        editor.EditDelayTime->setText(QStringLiteral("327.67"));
        editor.ButtonOKClick();
        EXPECT_EQ(editor.result(), QDialog::Accepted);
        EXPECT_EQ(target.Delay, 32767);
    }
    for (std::int16_t op : {COMPARE_UPDATED, COMPARE_CHANGED_BY}) {
        COMPARISON target = Comparison(5, 0, op);
        // A delay is already stored, so the test shows that OK overwrites it with 0 and does not
        // merely leave the disabled field out.
        target.Delay = 150;
        target.Value = 3;
        TestConditionDetail editor(nullptr, &target, false, Filer());
        EXPECT_FALSE(editor.EditDelayTime->isEnabled());
        editor.ButtonOKClick();
        EXPECT_EQ(editor.result(), QDialog::Accepted) << op;
        EXPECT_EQ(target.Delay, 0) << op;
    }
    {   // Without the modifier its three fields are stored 0.
        COMPARISON target = Comparison(5, 0, COMPARE_GREATER);
        // Nonzero values make sure the zeros found afterwards were written by OK.
        target.ModifyBy = 5;
        target.ModifyCount = 3;
        target.ResetDelay = 7;
        TestConditionDetail editor(nullptr, &target, false, Filer());
        EXPECT_TRUE(editor.GroupBoxModifier->isHidden());
        editor.ButtonOKClick();
        EXPECT_EQ(editor.result(), QDialog::Accepted);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&target);
        // Goes by byte offset, so the range 18 to 23 holds only while the modifier fields keep
        // their place in COMPARISON.
        for (int at = 18; at < 24; ++at)
            EXPECT_EQ(bytes[at], 0) << "byte " << at;
    }
}

TEST_F(ComparisonEditor, TickingTheModifierOnACountOfZeroShowsTwo)
{
    COMPARISON target = Comparison(5, 0, COMPARE_GREATER);
    // The third argument true asks for the modifier controls, which the test before this one
    // leaves out and finds hidden.
    TestConditionDetail editor(nullptr, &target, true, Filer());
    EXPECT_EQ(editor.HelpContext, 1057);
    EXPECT_FALSE(editor.EditModifyCount->isEnabled());
    EXPECT_EQ(editor.EditModifyCount->text(), QStringLiteral("0"));
    // Ticking enables the count and replaces its 0 with 2; the reset delay box below likewise
    // fills in a starting value, 10.00.
    editor.CheckBoxModifiersOn->setChecked(true);
    EXPECT_TRUE(editor.EditModifyCount->isEnabled());
    EXPECT_EQ(editor.EditModifyCount->text(), QStringLiteral("2"));
    editor.CheckBoxResetDelay->setChecked(true);
    EXPECT_EQ(editor.EditResetDelay->text(), QStringLiteral("10.00"));
    Screenshot(editor, QStringLiteral("comparison-editor-modifier.png"));
}

TEST_F(ComparisonEditor, ANewChannelWithOtherUnitsResetsTheValue)
{
    COMPARISON target = Comparison(5, 0, COMPARE_GREATER);
    target.Value = 150;
    TestConditionDetail editor(nullptr, &target, false, Filer());
    const QString typed = editor.EditValue->text();
    ASSERT_FALSE(typed.isEmpty());
    // Differs from the loaded 150, so finding 200 after the first pick proves the typed text was
    // kept and not reloaded from the target.
    editor.EditValue->setText(QStringLiteral("200"));
    editor.Picks = {7, 6};
    editor.SelectChannel1Click(); // the same units: the typed value stays
    EXPECT_EQ(editor.EditChannel1->text(), QStringLiteral("Wheel Speed"));
    EXPECT_EQ(editor.EditValue->text(), QStringLiteral("200"));
    editor.SelectChannel1Click(); // other units: back to 0
    EXPECT_EQ(editor.EditChannel1->text(), QStringLiteral("Water Temp"));
    // The expected text is built from the formatter for data type 2, so the test does not fix how
    // a zero is written in those units.
    EXPECT_EQ(editor.EditValue->text().toStdString(), DisplayUnits(2, 0, 0, -1).Raw16ToText(0, false));
    Screenshot(editor, QStringLiteral("comparison-editor.png"));
}

} // namespace

namespace {

// A box whose editors pick the queued channel and confirm at once.
class PickingBox : public ConditionScrollBox {
public:
    using ConditionScrollBox::ConditionScrollBox;
    std::deque<std::int16_t> Picks;

    // The queue moves to the editor and is emptied here, so Picks must be filled again before each
    // AddComparison. EditorFiler must also be set by then, as it starts out null.
    std::unique_ptr<TFormConditionDetail> CreateEditor(COMPARISON* comparison, bool modifier, QWidget* owner) override
    {
        auto editor = std::make_unique<TestConditionDetail>(owner, comparison, modifier, EditorFiler);
        editor->Picks = Picks;
        Picks.clear();
        return editor;
    }
    CChannelListFiler* EditorFiler = nullptr;
};

// Runs each editor by pressing Select, then OK.
class ConfirmingDialogs : public IDialogSeam {
public:
    // Installs itself for its own lifetime and puts the former seam back at the end, so instances
    // must be destroyed in reverse order of creation.
    ConfirmingDialogs() : m_previous(SetDialogSeam(this)) {}
    ~ConfirmingDialogs() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        // The reference cast throws std::bad_cast if a dialog other than the comparison editor
        // arrives, so an unexpected window does not pass unnoticed.
        auto& editor = dynamic_cast<TFormConditionDetail&>(dialog);
        Captions << editor.windowTitle();
        editor.SelectChannel1Click();
        editor.ButtonOKClick();
        // The result comes from the editor itself, so an OK that the editor refuses is not
        // reported to the box as accepted.
        return editor.result();
    }
    QStringList Captions;

private:
    IDialogSeam* m_previous;
};

TEST_F(ComparisonEditor, AddingOnAnEmptyRowBeginsANewRowWhenSaved)
{
    QWidget placeholder(&m_host);
    PickingBox box(&m_host, 4, &placeholder, Filer(), false);
    box.EditorFiler = Filer();
    std::array<COMPARISON, 4> list {Comparison(5), {}, {}, {}};
    box.LoadComparisons(list.data());
    ConfirmingDialogs dialogs;

    // Down twice: row 3 is current; the new comparison goes there.
    Key(&box, Qt::Key_Down);
    Key(&box, Qt::Key_Down);
    ASSERT_EQ(box.CurrentRow(), 2);
    // Queued before AddComparison, which opens the editor and returns after the dialog seam has
    // pressed Select and OK.
    box.Picks = {6};
    box.AddComparison();
    EXPECT_EQ(dialogs.Captions, QStringList {QStringLiteral("Add Comparison")});
    // Two labels: the row number and the new comparison, with no "and" because nothing else is on
    // row 3.
    EXPECT_EQ(Texts(box, 2).size(), 2);
    ASSERT_NE(box.SelectedLabel(), nullptr);
    EXPECT_TRUE(box.SelectedLabel()->text().startsWith(QStringLiteral("Water Temp >= ")));

    // Another on the same row is joined by "and".
    box.Picks = {7};
    box.AddComparison();
    EXPECT_EQ(Texts(box, 2).size(), 4);
    EXPECT_EQ(Texts(box, 2).at(2), QStringLiteral("and"));

    // Saving stores no empty rows: channel 6 was added on row 3 with row 2 empty, yet it is
    // written right after channel 5 with NewRow 1. Loading the result would show it on row 2, with
    // channel 7 joined to it by its NewRow of 0.
    std::array<COMPARISON, 4> saved {};
    std::int16_t count = 0;
    box.SaveComparisons(saved.data(), &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(saved[0].Channel, 5);
    EXPECT_EQ(saved[1].Channel, 6);
    EXPECT_EQ(saved[1].NewRow, 1) << "the rows above close up; row 3 begins the next row";
    EXPECT_EQ(saved[2].Channel, 7);
    EXPECT_EQ(saved[2].NewRow, 0);
}

} // namespace
