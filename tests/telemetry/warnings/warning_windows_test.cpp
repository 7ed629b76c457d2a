/*
 * Drives the warning windows with a small channel dictionary and checks what they show, ask and
 * store. The fixture installs its dictionary process-wide, then prepares a table of the channels
 * that telemetry slots carry and a store of slot values; windows receive the table as a shared
 * read-only snapshot. The active list is fed by posted messages, so its test waits for the grid to
 * change, while the setup dialog and the warning editor leave the caller's data alone until OK.
 * Questions, the modal editor and the channel picker get scripted answers, which must be in place
 * before the call that opens them.
 */
#include "telemetry/warnings/form_condition_setup_detail.h"
#include "telemetry/warnings/form_warning_setup.h"
#include "telemetry/warnings/form_warnings_active.h"
#include "telemetry/warnings/telem_condition.h"

#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/string_grid_owner_draw.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/dictionary/listed_category.h"
#include "foundation/grid_helpers.h"
#include "online/live_values.h"
#include "telemetry/warning_messages.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace {

// Ids are nonzero because 0 marks a slot that carries nothing.
constexpr std::int16_t kSpeed = 5;
constexpr std::int16_t kRpm = 6;
constexpr std::int16_t kLapOnly = 7;

COMPARISON Compare(std::int16_t channel, eCOMPARE_TYPE op, std::int16_t value)
{
    COMPARISON c;
    c.Channel = channel;
    c.Operator = op;
    c.Value = value;
    return c;
}

CHANNEL_LIST_ENTRY Channel(std::int16_t id, const char* name, const char* abbreviation)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    std::strncpy(entry.Name, name, CHANNEL_LIST_ENTRY::kNameSize - 1);
    std::strncpy(entry.Abbreviation, abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize - 1);
    entry.DataType = 22;
    entry.CategoryIds[0] = 1;
    return entry;
}

// Saves a picture for a person to look at; the check fails when the file cannot be saved, not when
// the picture looks different.
void Shoot(QWidget& window, const char* name)
{
    EXPECT_TRUE(window.grab().save(kvrtest::ArtefactPath(QString::fromLatin1(name))));
}

// A dictionary of three channels; slots carry speed and rpm in real time and
// the lap-only channel at the end of the lap.
class WarningWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ListedCategory category;
        category.Id = 1;
        category.ParentId = -1;
        category.Order = 1;
        category.Name = "Live";
        Filer.GetChannelList()->InsertCategory(category);
        Filer.GetChannelList()->AddChannel(Channel(kSpeed, "Vehicle Speed Front Left Whl", "SPD"));
        Filer.GetChannelList()->AddChannel(Channel(kRpm, "Engine Speed Primary Sensor", "RPM"));
        Filer.GetChannelList()->AddChannel(Channel(kLapOnly, "Fuel Used This Lap Estimate", "FUEL"));
        // The filer is a process-wide pointer to a member of this fixture, so TearDown clears it
        // before the member is destroyed.
        SetChannelListFiler(&Filer);
        Ids.fill(0);
        Ids[0] = kSpeed;
        Ids[1] = kRpm;
        // Slots from kTelemetryRealTimeSlots on are the ones filled at the end of a lap, which is
        // what sets this channel apart from the other two.
        Ids[kTelemetryRealTimeSlots + 5] = kLapOnly;
        Values = std::make_unique<TelemetryValueStore>();
        // Slot numbers match Ids: slot 0 holds speed 123 and slot 1 rpm 4500. The lap slot gets no
        // value.
        SetSlotValue(123, *Values, 0);
        SetSlotValue(4500, *Values, 1);
        // This copies Ids, so a test that changes Ids later must make and pass a new snapshot for
        // a window to notice.
        IdsPointer = std::make_shared<const TelemetrySlotIds>(Ids);
    }
    void TearDown() override { SetChannelListFiler(nullptr); }

    CChannelListFiler Filer{nullptr};
    TelemetrySlotIds Ids{};
    std::unique_ptr<TelemetryValueStore> Values;
    std::shared_ptr<const TelemetrySlotIds> IdsPointer;
};

TEST(WarningColumns, WidthsFollowTheGridWidth)
{
    // At 96 dpi the outer columns take 55 and 80, and the remaining 465 is split into 232 and 233
    // so that the four sum to 600.
    EXPECT_EQ(WarningColumnWidths(600, 96), (std::array<int, 4>{55, 232, 233, 80}));
    // In a narrow grid the fixed widths give way to four equal quarters.
    EXPECT_EQ(WarningColumnWidths(400, 96), (std::array<int, 4>{100, 100, 100, 100}));
    // The grid width is given in 96 dpi units and the results are scaled: each is twice its 96 dpi
    // value. Rounding happens first, hence 464 and 466 rather than 465 twice.
    EXPECT_EQ(WarningColumnWidths(600, 192), (std::array<int, 4>{110, 464, 466, 160}));
}

TEST_F(WarningWindows, TheEmptyListsTextFollowsTheWindowsWidth)
{
    // As on the monitoring window's page: made small, laid out wider later.
    TFormWarningsActive window(nullptr);
    window.resize(120, 200);
    window.show();
    window.resize(600, 200);
    QCoreApplication::processEvents();
    TStringGridOwnerDraw* grid = window.findChild<TStringGridOwnerDraw*>("StringGrid1");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->columnCount(), 1);
    EXPECT_GE(grid->columnWidth(0), grid->fontMetrics().horizontalAdvance(QStringLiteral("No warnings active.")));
    EXPECT_GT(grid->columnWidth(0), 400);
}

TEST_F(WarningWindows, ActiveWarningsFollowThePostedMessages)
{
    TFormWarningsActive window(nullptr);
    window.resize(600, 200);
    window.show();
    TStringGridOwnerDraw* grid = window.findChild<TStringGridOwnerDraw*>("StringGrid1");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(GetGridCell(*grid, 0, 0), "No warnings active.");
    EXPECT_FALSE(grid->isEnabled());
    Shoot(window, "warnings_active_empty.png");

    auto list = std::make_shared<CTelemetryWarningList>();
    CTelemetryWarning fast;
    fast.Message = "Too fast";
    fast.AddCondition(Compare(kSpeed, COMPARE_GREATER, 100));
    COMPARISON again = Compare(kSpeed, COMPARE_LESS, 200);
    // With a second channel the condition names two, which is why the row later reads SPD, SPD,
    // RPM: one entry from the first condition and two from this one, repeats kept.
    again.Channel2 = kRpm;
    fast.AddCondition(again);
    // This one is neither made active nor marked uncleared below, so it must not get a row.
    CTelemetryWarning quiet;
    quiet.Message = "Never listed";
    CTelemetryWarning earlier;
    earlier.Message = "Was hot";
    earlier.AddCondition(Compare(kRpm, COMPARE_GREATER, 9000));
    list->Add(fast);
    list->Add(quiet);
    list->Add(earlier);
    list->SetActive(0, true);
    list->SetCleared(0, false);
    // Times are fractions of a day: 0.5 shows as 12:00:00 and 0.25 as 06:00:00.
    list->SetActiveTime(0, 0.5);
    // Inactive but not yet cleared, so it stays listed with an empty state cell.
    list->SetCleared(2, false);
    list->SetActiveTime(2, 0.25);
    list->UnclearedCount = 2;
    PostWarningList(&window, list);
    // One header row and two warnings. The message is posted, so the grid changes once the event
    // loop has run.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return grid->rowCount() == 3; }, std::chrono::milliseconds(2000)));
    EXPECT_TRUE(grid->isEnabled());
    // The cell arguments are column, then row, so this is the header of the third column.
    EXPECT_EQ(GetGridCell(*grid, 2, 0), "Channel Values");
    EXPECT_EQ(GetGridCell(*grid, 0, 1), "Active");
    EXPECT_EQ(GetGridCell(*grid, 1, 1), "Too fast");
    EXPECT_EQ(GetGridCell(*grid, 3, 1), "12:00:00");
    EXPECT_EQ(GetGridCell(*grid, 0, 2), "");
    EXPECT_EQ(GetGridCell(*grid, 1, 2), "Was hot");
    EXPECT_EQ(GetGridCell(*grid, 3, 2), "06:00:00");
    EXPECT_TRUE(GetGridObject(*grid, 0, 1).toBool());
    EXPECT_FALSE(GetGridObject(*grid, 0, 2).toBool());

    // The slots say which channel a value belongs to, so they are given before the sample.
    window.ShowSlots(IdsPointer);
    window.ShowSample(*Values);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !GetGridCell(*grid, 2, 1).isEmpty(); }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(GetGridCell(*grid, 2, 1), "SPD 123, SPD 123, RPM 4500");
    EXPECT_EQ(GetGridCell(*grid, 2, 2), "RPM 4500");
    Shoot(window, "warnings_active.png");

    // Active rows are red on white, others keep the grid's colours.
    ClearGridSelection(*grid);
    const QImage image = grid->grab().toImage();
    // Looks for a pixel of pure red in the message column; blended edge pixels do not count, but a
    // single solid one is enough.
    auto hasRed = [&](int row) {
        const QRect rect = grid->visualRect(grid->model()->index(row, 1));
        for (int x = rect.left(); x < rect.right(); ++x)
            for (int y = rect.top(); y < rect.bottom(); ++y)
                if (image.pixelColor(x, y) == QColor(Qt::red))
                    return true;
        return false;
    };
    EXPECT_TRUE(hasRed(1));
    EXPECT_FALSE(hasRed(2));

    auto none = std::make_shared<CTelemetryWarningList>();
    PostWarningList(&window, none);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return grid->rowCount() == 1; }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(GetGridCell(*grid, 0, 0), "No warnings active.");
}

TEST_F(WarningWindows, SetupShowsStateImages)
{
    CTelemetryWarningList list;
    CTelemetryWarning carried;
    carried.Message = "Carried";
    carried.AddCondition(Compare(kSpeed, COMPARE_GREATER, 100));
    CTelemetryWarning lapOnly;
    lapOnly.Message = "Lap only";
    lapOnly.AddCondition(Compare(kLapOnly, COMPARE_GREATER, 1));
    // Same condition as the first, so image 2 can come from Enabled alone; being disabled outranks
    // the channel check.
    CTelemetryWarning disabled = carried;
    disabled.Message = "Disabled";
    disabled.Enabled = false;
    CTelemetryWarning empty;
    empty.Message = "No conditions";
    for (const CTelemetryWarning* w : {&carried, &lapOnly, &disabled, &empty})
        list.Add(*w);

    TFormWarningSetup dialog(&list, Values.get(), IdsPointer, nullptr);
    dialog.show();
    auto* view = dialog.findChild<QTreeWidget*>("ListViewWarnings");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->topLevelItemCount(), 4);
    EXPECT_EQ(view->topLevelItem(0)->text(0), "Carried");
    EXPECT_EQ(view->topLevelItem(0)->text(1).toStdString(), carried.GetConditionsText());
    // Image 0 means the channels are carried in real time, 1 that they are not or that there are
    // no conditions, 2 that the warning is disabled.
    EXPECT_EQ(TFormWarningSetup::StateImageOf(view->topLevelItem(0)), 0);
    EXPECT_EQ(TFormWarningSetup::StateImageOf(view->topLevelItem(1)), 1);
    EXPECT_EQ(TFormWarningSetup::StateImageOf(view->topLevelItem(2)), 2);
    EXPECT_EQ(TFormWarningSetup::StateImageOf(view->topLevelItem(3)), 1);
    EXPECT_EQ(dialog.Timer1->interval(), 1000);
    EXPECT_TRUE(dialog.Timer1->isActive());
    EXPECT_FALSE(dialog.ButtonChangeWarning->isEnabled());
    EXPECT_TRUE(dialog.ButtonRemoveAll->isEnabled());
    EXPECT_FALSE(dialog.ButtonHelp->isVisible());
    Shoot(dialog, "warning_setup.png");

    // The slots change under the dialog: the timer's refresh follows.
    Ids[0] = 0;
    dialog.ShowSlots(std::make_shared<const TelemetrySlotIds>(Ids));
    dialog.UpdateAllStateIcons();
    EXPECT_EQ(TFormWarningSetup::StateImageOf(view->topLevelItem(0)), 1);
    dialog.ShowSlots(nullptr);
    dialog.UpdateAllStateIcons();
    EXPECT_EQ(TFormWarningSetup::StateImageOf(view->topLevelItem(2)), 2);
}

TEST_F(WarningWindows, SetupRemovesOnlyOnYes)
{
    CTelemetryWarningList list;
    for (const char* message : {"One", "Two", "Three"}) {
        CTelemetryWarning warning;
        warning.Message = message;
        list.Add(warning);
    }
    TFormWarningSetup dialog(&list, Values.get(), IdsPointer, nullptr);
    dialog.show();
    QTreeWidget* view = dialog.ListViewWarnings;
    view->setCurrentItem(view->topLevelItem(1));
    EXPECT_TRUE(dialog.ButtonRemoveWarning->isEnabled());

    kvrtest::ScriptedPrompts prompts;
    // Answers are used in order, one per question: No then Yes for the single removal, No then Yes
    // for removing all.
    prompts.Then(IDNO).Then(IDYES).Then(IDNO).Then(IDYES);
    dialog.ButtonRemoveWarningClick();
    EXPECT_EQ(view->topLevelItemCount(), 3);
    EXPECT_EQ(prompts.Last().Text, "Are you sure you want to remove this warning ?");
    EXPECT_EQ(prompts.Last().Caption, "Remove Warning");
    // The second button, No, is the default, so pressing Enter keeps the warning.
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    dialog.ButtonRemoveWarningClick();
    ASSERT_EQ(view->topLevelItemCount(), 2);
    EXPECT_EQ(view->topLevelItem(1)->text(0), "Three");
    // Tree rows and working list share their indexes: with Two gone, Three moves to index 1 in
    // both.
    EXPECT_EQ(dialog.WorkingList().GetWarning(1).Message, "Three");

    dialog.ButtonRemoveAllClick();
    EXPECT_EQ(prompts.Last().Text, "This will remove all warnings, Proceed ?");
    EXPECT_EQ(prompts.Last().Caption, "Remove all warnings");
    EXPECT_EQ(view->topLevelItemCount(), 2);
    dialog.ButtonRemoveAllClick();
    EXPECT_EQ(view->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.WorkingList().GetCount(), 0);
    EXPECT_FALSE(dialog.ButtonRemoveAll->isEnabled());
    EXPECT_EQ(list.GetCount(), 3); // the caller's list waits for OK
}

TEST_F(WarningWindows, UpgradedListIsAskedAboutBeforeItIsCopied)
{
    CTelemetryWarningList list;
    CTelemetryWarning warning;
    warning.Message = "Old";
    list.Add(warning);
    list.Upgraded = true;

    TFormWarningSetup dialog(&list, Values.get(), IdsPointer, nullptr);
    dialog.show();
    kvrtest::ScriptedPrompts prompts;
    // Meant for the question asked by OK. The removal's question comes first and is taken by the
    // inner object, which gives way to this one at the end of its block.
    prompts.Then(IDNO);
    dialog.ListViewWarnings->setCurrentItem(dialog.ListViewWarnings->topLevelItem(0));
    {
        kvrtest::ScriptedPrompts remove;
        remove.Then(IDYES);
        dialog.ButtonRemoveWarningClick();
    }
    dialog.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Caption, "Save warnings file");
    EXPECT_EQ(prompts.Last().Text,
              "The warning file has been automatically upgraded.  This file will be\nsaved in a new format. Older "
              "versions of this program will not be able\nto read the file.\n\nAre you sure you want to save the "
              "warning file ?");
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1);
    // No keeps the dialog open with the list uncopied, so the user can still cancel.
    EXPECT_TRUE(dialog.isVisible());
    dialog.ButtonCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(list.GetCount(), 1);

    // The list is still marked as upgraded, so a fresh dialog asks again; Yes then copies the
    // emptied working list.
    TFormWarningSetup again(&list, Values.get(), IdsPointer, nullptr);
    again.show();
    kvrtest::ScriptedPrompts yes;
    yes.Then(IDYES);
    again.ListViewWarnings->setCurrentItem(again.ListViewWarnings->topLevelItem(0));
    {
        kvrtest::ScriptedPrompts remove;
        remove.Then(IDYES);
        again.ButtonRemoveWarningClick();
    }
    again.ButtonOkClick();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(WarningWindows, SetupAddsThroughTheEditor)
{
    CTelemetryWarningList list;
    TFormWarningSetup dialog(&list, Values.get(), IdsPointer, nullptr);
    dialog.show();
    kvrtest::ModalDialogDriver driver;
    // The step must be queued before the click, because the click does not return until the editor
    // is closed.
    driver.Then([](QWidget& window) {
        auto* editor = qobject_cast<TFormConditionSetupDetail*>(&window);
        ASSERT_NE(editor, nullptr);
        editor->EditMessage->setText(QStringLiteral("Added"));
        editor->ButtonOk->click();
    });
    dialog.ButtonAddWarningClick();
    ASSERT_EQ(dialog.ListViewWarnings->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.ListViewWarnings->topLevelItem(0)->text(0), "Added");
    EXPECT_EQ(TFormWarningSetup::StateImageOf(dialog.ListViewWarnings->topLevelItem(0)), 1);
    dialog.ButtonOkClick();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetWarning(0).Message, "Added");
    EXPECT_TRUE(list.GetWarning(0).Enabled);
}

TEST_F(WarningWindows, EditorChecksTheMessageAndCutsItAtTwoHundred)
{
    CTelemetryWarning warning;
    // Fills the warning to its limit of six, alternating the two channels, with values 1000 to
    // 1005.
    for (std::int16_t i = 0; i < CTelemetryWarning::kMaxConditions; ++i) {
        COMPARISON c = Compare(i % 2 == 0 ? kSpeed : kRpm, COMPARE_GREATER_EQUAL, static_cast<std::int16_t>(1000 + i));
        c.Delay = 150;
        warning.AddCondition(c);
    }
    warning.Message = "Before";
    // Guards the test itself: a text of 200 or fewer characters would make the cut below prove
    // nothing.
    ASSERT_GT(warning.GetConditionsText().size(), 200u);

    TFormConditionSetupDetail editor(&warning, nullptr, IdsPointer);
    editor.show();
    EXPECT_EQ(editor.windowTitle(), "Change Warning");
    EXPECT_EQ(editor.PageControl1->currentWidget(), editor.TabSheet3);
    EXPECT_EQ(editor.EditMessage->text(), "Before");
    EXPECT_TRUE(editor.CheckBoxEnabled->isChecked());
    Shoot(editor, "warning_editor_conditions.png");

    editor.EditMessage->clear();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    editor.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, "You should enter a message for this alarm.");
    EXPECT_EQ(prompts.Last().Caption, "Change Warning");
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    // A refused OK moves from the conditions page to TabSheet1 and leaves the warning as it was.
    EXPECT_EQ(editor.PageControl1->currentWidget(), editor.TabSheet1);
    EXPECT_NE(editor.result(), QDialog::Accepted);
    EXPECT_EQ(warning.Message, "Before");

    // The edit box takes the full text; the cut to 200 comes when OK stores it.
    editor.ButtonSetFromConditions->click();
    EXPECT_EQ(editor.EditMessage->text().toStdString(), warning.GetConditionsText());
    editor.CheckBoxEnabled->setChecked(false);
    Shoot(editor, "warning_editor_options.png");
    editor.ButtonOkClick();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(warning.Message, warning.GetConditionsText().substr(0, 200));
    EXPECT_EQ(warning.Message.size(), 200u);
    EXPECT_FALSE(warning.Enabled);
    EXPECT_EQ(warning.Count, 6);
}

TEST_F(WarningWindows, CancelLeavesTheWarningAlone)
{
    CTelemetryWarning warning;
    warning.Message = "Keep";
    warning.AddCondition(Compare(kSpeed, COMPARE_GREATER, 1));
    TFormConditionSetupDetail editor(&warning, nullptr, IdsPointer);
    editor.show();
    editor.EditMessage->setText(QStringLiteral("Changed"));
    editor.CheckBoxEnabled->setChecked(false);
    // Both the edited text and the changed flag are discarded.
    editor.ButtonCancel->click();
    EXPECT_EQ(warning.Message, "Keep");
    EXPECT_TRUE(warning.Enabled);
}

TEST_F(WarningWindows, ComparisonEditorOffersNineOperatorsAndSlotChannels)
{
    COMPARISON comparison = NewComparison();
    comparison.Channel = kSpeed;
    TelemConditionDetail detail(nullptr, &comparison, nullptr);
    detail.show();
    auto* box = detail.ComboBoxOperator;
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    EXPECT_EQ(texts, (QStringList{"Greater than or equal to", "Less than or equal to", "Equal to", "Greater than",
                                  "Less than", "True", "False", "Bit And", "Changed By"}));
    EXPECT_TRUE(detail.GroupBoxModifier->isVisibleTo(&detail));
    Shoot(detail, "warning_comparison.png");

    QWidget owner;
    QWidget placeholder(&owner);
    TelemConditionScrollBox rows(6, &owner, &placeholder, IdsPointer);
    rows.BuildSlotChannelList();
    ASSERT_NE(rows.SlotChannels(), nullptr);
    EXPECT_TRUE(rows.SlotChannels()->HasChannel(kSpeed));
    EXPECT_TRUE(rows.SlotChannels()->HasChannel(kLapOnly));
    // Slots holding 0 are skipped, so the three filled slots give three channels, the lap-only one
    // included.
    EXPECT_EQ(rows.SlotChannels()->GetChannels().size(), 3u);
    // Taking the slots away makes SlotChannels return null, so callers must be ready for that.
    rows.ShowSlots(nullptr);
    EXPECT_EQ(rows.SlotChannels(), nullptr);
}

// Answers the picker a warning condition opens, in its place.
class PickerAnswer : public IDialogSeam {
public:
    // Installing the seam returns the one in force before, which the destructor puts back. Several
    // of these must therefore end in the reverse order of their creation, as locals do.
    explicit PickerAnswer(std::function<int(TFormChannelSelect&)> answer)
        : m_previous(SetDialogSeam(this)), m_answer(std::move(answer))
    {
    }
    ~PickerAnswer() override { SetDialogSeam(m_previous); }
    // Runs the answer instead of a modal loop and returns its result as the dialog's. A dialog of
    // another type fails the test and counts as cancelled, so the caller still gets a result.
    int Exec(QDialog& dialog) override
    {
        ++Shown;
        auto* picker = dynamic_cast<TFormChannelSelect*>(&dialog);
        EXPECT_NE(picker, nullptr);
        return picker != nullptr ? m_answer(*picker) : int(QDialog::Rejected);
    }
    int Shown = 0;

private:
    IDialogSeam* m_previous;
    std::function<int(TFormChannelSelect&)> m_answer;
};

TEST_F(WarningWindows, AConditionPicksAmongTheSlotChannels)
{
    // The picker's filer stands on the process's master list, built quietly here.
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    QWidget owner;
    QWidget placeholder(&owner);
    TelemConditionScrollBox rows(6, &owner, &placeholder, IdsPointer);
    rows.BuildSlotChannelList();
    COMPARISON comparison = NewComparison();
    comparison.Channel = kSpeed;
    // The detail is given the list held by rows, so rows is declared first and outlives it.
    TelemConditionDetail detail(nullptr, &comparison, rows.SlotChannels());
    detail.show();
    PickerAnswer answer([](TFormChannelSelect& picker) {
        const ChannelList& offered = *picker.Filer()->GetChannelList();
        EXPECT_EQ(offered.GetChannels().size(), 3u);
        EXPECT_TRUE(offered.HasChannel(kLapOnly));
        EXPECT_EQ(picker.CurrentChannel(), kSpeed);
        picker.ChannelSelect->SelectChannel(kRpm, -1, false);
        picker.ButtonOk->click();
        return picker.result();
    });
    detail.ButtonSelectChannel1->click();
    EXPECT_EQ(answer.Shown, 1);
    EXPECT_EQ(detail.EditChannel1->text(), "Engine Speed Primary Sensor");
    // The quiet mode is process-wide and would reach later tests. The checks above are EXPECT
    // ones, which carry on after a failure, so this line is still reached.
    SetFilerQuietMode(nullptr, nullptr);
}

} // namespace
