/*
 * Drives the Panel Studio channel tab of the display setup form and the small dialog that edits
 * channel rates. A test usually stores a channel table in the document, opens the form, works its
 * buttons, keys and list, and then checks the list, the form's channel model or the document. The
 * form's model is separate from the document until OK commits it, which is why several tests read
 * the result back through a new model or compare it with an earlier clone. Answers for prompts and
 * modal dialogs are queued before the click that brings them up.
 */
#include "app/channels/channel_multi_select.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_states.h"
#include "channels/references/image_sections.h"
#include "config/document/config_image.h"
#include "display/windows/form_panel_studio_channel.h"
#include "tests/display/form_display_support.h"
#include "tests/support/scripted_prompts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

namespace {

using namespace display_test;

// Adds helpers for the channel list. Row numbers here are positions in the sorted list, which need
// not match the order of the channels in the model.
class PanelStudioTab : public DisplayForm {
protected:
    // Writes the channels, at the rates, as the stored table.
    void Store(const std::vector<std::pair<std::int16_t, std::int16_t>>& channels)
    {
        // Goes through the model, so the table has the layout the form expects. Call it before
        // Open, because the form reads the document when it opens.
        CPanelStudioChannels model(Document);
        for (const auto& [id, rate] : channels)
            model.AddChannel(id, rate);
        model.WriteRssConfig();
    }
    static QStringList Captions(const TFormDisplay& form)
    {
        QStringList captions;
        for (int i = 0; i < form.ListViewChannels->topLevelItemCount(); ++i)
            captions << form.ListViewChannels->topLevelItem(i)->text(0);
        return captions;
    }
    static void SelectItems(TFormDisplay& form, const std::vector<int>& rows)
    {
        // The old selection is dropped first, so exactly the given rows end up selected.
        form.ListViewChannels->clearSelection();
        for (int row : rows)
            form.ListViewChannels->topLevelItem(row)->setSelected(true);
    }
};

TEST_F(PanelStudioTab, ListsTheChannelsWithRatesAndCount)
{
    // Rates are table indices, not frequencies: 2 reads as 5 times a second and 4 as 20. Channel
    // 1234 has no entry in the channel list, so it gets the caption "Channel Not Found" and sorts
    // first.
    Store({{kWaterTemp, 2}, {kEngineSpeed, 4}, {1234, 0}});
    List(kWaterTemp, "Water Temp", 0, 0, -1, "WaterT");
    auto form = Open();
    form->TabControl->setCurrentIndex(TFormDisplay::kPanelStudioTab);
    ASSERT_EQ(form->ListViewChannels->topLevelItemCount(), 3);
    // Sorted by caption at first.
    EXPECT_EQ(Captions(*form), QStringList({"Channel Not Found", "Engine Speed", "Water Temp"}));
    EXPECT_EQ(form->ListViewChannels->topLevelItem(2)->text(1), QStringLiteral("5 times/second"));
    EXPECT_EQ(form->ListViewChannels->topLevelItem(1)->text(1), QStringLiteral("20 times/second"));
    EXPECT_EQ(form->LabelChannelsUsedRealTime->text(), QStringLiteral("3 of 200 channels in use."));
    // A channel nothing generates is drawn red and stays.
    EXPECT_EQ(form->ListViewChannels->topLevelItem(0)->foreground(0).color(), QColor(Qt::red));
    EXPECT_EQ(form->ListViewChannels->topLevelItem(2)->foreground(0).color(), QColor(Qt::black));
    EXPECT_FALSE(form->ButtonRemoveChannel->isEnabled());
    EXPECT_TRUE(form->ButtonRemoveAllChannels->isEnabled());
    Screenshot(*form, "display-setup-panel-studio.png");
}

TEST_F(PanelStudioTab, ADamagedTableIsReportedOnceAndStillListed)
{
    // One message with one entry, then a header whose entries run past the table.
    const std::int32_t panel = image_sections::kPanelStudio;
    Document.WriteImage().SetWord(panel, 20);
    Document.WriteImage().SetWord(panel + 8, 1);
    Document.WriteImage().SetWord(panel + 10, 4);
    Document.WriteImage().SetWord(panel + 16, 3);
    Document.WriteImage().SetWord(panel + 20, kWaterTemp);
    Document.WriteImage().SetWord(panel + 24, 20);
    // This last word belongs to the second header and does the damage. The message before it stays
    // readable, so Water Temp is still listed below.
    Document.WriteImage().SetWord(panel + 32, 600);
    kvrtest::ScriptedPrompts prompts;
    // The report comes up while the form opens, so its answer has to be queued before Open.
    prompts.Then(IDOK);
    auto form = Open();
    ASSERT_EQ(prompts.Asked().size(), 1U);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Panel studio setup information is corrupt."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Display Setup"));
    EXPECT_EQ(Captions(*form), QStringList({"Water Temp"}));
}

TEST_F(PanelStudioTab, AddIsLimitedTo200AndTakesTheDictionaryRate)
{
    std::vector<std::pair<std::int16_t, std::int16_t>> many;
    // Ids 3000 to 3198 make 199 channels, one short of the limit of 200.
    for (std::int16_t id = 3000; id < 3199; ++id)
        many.emplace_back(id, 0);
    Store(many);
    CHANNEL_LIST_ENTRY entry {};
    ASSERT_TRUE(Document.GetChannelList()->TryGetChannel(kWaterTemp, entry));
    entry.DefaultRate = 9;
    Document.GetChannelList()->SetChannel(kWaterTemp, entry);
    auto form = Open();
    ASSERT_EQ(form->ListViewChannels->topLevelItemCount(), 199);

    // Starts at a value neither check expects, so a dialog that never opened can't pass for a
    // limit of 1 or 0.
    unsigned limit = 99;
    kvrtest::ModalDialogDriver driver;
    // Queued ahead of the click, since the click does not return until the modal dialog has
    // closed.
    driver.Then([&limit](QWidget& window) {
        auto& select = dynamic_cast<TFormChannelMultiSelect&>(window);
        // The dialog is offered only the free places: 200 - 199 = 1.
        limit = select.MaxChannels();
        EXPECT_TRUE(select.AddChannel(kWaterTemp));
        select.ButtonOk->click();
    });
    form->ButtonAddChannel->click();
    EXPECT_EQ(limit, 1U);
    ASSERT_EQ(form->PanelStudio()->GetChannelCount(), 200U);
    // The model appends, so the new channel has index 199 wherever its caption puts it in the
    // sorted list.
    EXPECT_EQ(form->PanelStudio()->GetChannel(199)->GetChannelId(), kWaterTemp);
    EXPECT_EQ(form->PanelStudio()->GetChannel(199)->GetRate(), 4) << "a dictionary rate of 9 is capped";
    EXPECT_EQ(form->LabelChannelsUsedRealTime->text(), QStringLiteral("200 of 200 channels in use."));

    // With the table full the dialog still opens, but with room for 0 channels.
    driver.Then([&limit](QWidget& window) {
        limit = dynamic_cast<TFormChannelMultiSelect&>(window).MaxChannels();
        window.close();
    });
    form->ButtonAddChannel->click();
    EXPECT_EQ(limit, 0U);
}

TEST_F(PanelStudioTab, RemoveAsksAndDeleteNeedsASelection)
{
    Store({{kWaterTemp, 0}, {kEngineSpeed, 1}, {kShowSwitch, 2}});
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers the key at once, without an event loop, so its effect can be checked on
    // the next line.
    QApplication::sendEvent(form->ListViewChannels, &del);
    EXPECT_TRUE(prompts.Asked().empty()) << "Delete with nothing selected does nothing";

    // By caption the rows are Engine Speed, Show Switch and Water Temp, so rows 0 and 2 leave Show
    // Switch behind.
    SelectItems(*form, {0, 2});
    EXPECT_FALSE(form->ButtonRemoveAllChannels->isEnabled());
    // Answers are used in order: No goes to the button click and Yes to the Delete key, which
    // shows that both ways ask the same question.
    prompts.Then(IDNO).Then(IDYES);
    form->ButtonRemoveChannel->click();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("Are you sure you want to remove the selected channels from the display setup ?"));
    // MB_DEFBUTTON2 makes No the default, so pressing Enter by habit removes nothing.
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
    EXPECT_EQ(form->PanelStudio()->GetChannelCount(), 3U) << "No keeps them";
    QApplication::sendEvent(form->ListViewChannels, &del);
    EXPECT_EQ(Captions(*form), QStringList({"Show Switch"}));
    EXPECT_EQ(form->PanelStudio()->GetChannelCount(), 1U);
    EXPECT_EQ(form->LabelChannelsUsedRealTime->text(), QStringLiteral("1 of 200 channels in use."));

    SelectItems(*form, {0});
    prompts.Then(IDYES);
    form->ButtonRemoveAllChannels->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to remove all channels from the display setup ?"));
    EXPECT_EQ(form->ListViewChannels->topLevelItemCount(), 0);
    EXPECT_FALSE(form->ButtonRemoveAllChannels->isEnabled());
}

TEST_F(PanelStudioTab, RateSortsByFrequencyAndTheCommitKeepsTheSort)
{
    // Index 10 is 25 times a second: between 20 (index 4) and 50 (index 5).
    Store({{kWaterTemp, 0}, {kEngineSpeed, 0}, {kShowSwitch, 0}});
    auto form = Open();
    // Set on the form's own model after opening, so the sort has to read the rates from there.
    form->PanelStudio()->GetChannel(0)->SetRate(4);
    form->PanelStudio()->GetChannel(1)->SetRate(10);
    form->PanelStudio()->GetChannel(2)->SetRate(5);
    // Sorting by index would put Engine Speed (10) above Show Switch (5). By frequency the order
    // is 50, 25, 20, which puts Show Switch first.
    form->ListViewColumnClick(1);
    EXPECT_EQ(Captions(*form), QStringList({"Show Switch", "Engine Speed", "Water Temp"})) << "descending first";
    form->ListViewColumnClick(1);
    EXPECT_EQ(Captions(*form), QStringList({"Water Temp", "Engine Speed", "Show Switch"}));

    // The commit writes the table (here without the unsupported rates) and the sort.
    form->PanelStudio()->GetChannel(1)->SetRate(1);
    form->PanelStudio()->GetChannel(2)->SetRate(3);
    form->ComboBoxCANBus->setCurrentIndex(2);
    form->OkButton->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // A new model reads the document, so these checks see what was committed and not what the form
    // still holds.
    CPanelStudioChannels stored(Document);
    ASSERT_EQ(stored.GetChannelCount(), 3U);
    EXPECT_EQ(stored.GetCanBus(), 2);
    CListViewFormState state(QStringLiteral("Panel Studio Channels"));
    state.Load();
    // Both start out different from the expected values, so a GetSort that left them untouched
    // would fail. The second column click made the order ascending, hence descending is false.
    std::int32_t column = -1;
    bool descending = true;
    ASSERT_TRUE(state.GetSort(column, descending));
    EXPECT_EQ(column, 1);
    EXPECT_FALSE(descending);
}

TEST_F(PanelStudioTab, ADuplicateStopsOkWithNothingWritten)
{
    Store({{kWaterTemp, 0}});
    const std::unique_ptr<CDeviceConfig> saved = Saved();
    auto form = Open();
    // The model accepts the duplicate, even with another rate; it is refused only when OK checks
    // the table.
    form->PanelStudio()->AddChannel(kWaterTemp, 1);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->OkButton->click();
    ASSERT_EQ(prompts.Asked().size(), 1U);
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("more than once")));
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(Document.IsEqual(*saved));
}

TEST_F(PanelStudioTab, ChannelPropertiesSetTheRateOfEveryChannel)
{
    CPanelStudioChannels model(Document);
    CPanelStudioChannels::CChannel* slow = model.AddChannel(kWaterTemp, 2);
    CPanelStudioChannels::CChannel* fast = model.AddChannel(kEngineSpeed, 3);
    {
        // The dialog gets pointers to the channels themselves, so OK changes the model directly
        // and there is nothing to copy back.
        TFormPanelStudioChannel form(nullptr, &Document, {slow, fast});
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Channel Properties"));
        QStringList texts;
        for (int i = 0; i < form.ComboBoxRates->count(); ++i)
            texts << form.ComboBoxRates->itemText(i);
        // The position in this list is the rate index, 0 to 4. Other indices, such as 10, are not
        // offered.
        EXPECT_EQ(texts, QStringList({"once/second", "twice/second", "5 times/second", "10 times/second",
                                      "20 times/second"}));
        EXPECT_EQ(form.ComboBoxRates->currentIndex(), -1) << "the rates differ";
        // With no rate chosen OK must leave each channel its own rate, not write -1 to them.
        form.ButtonOk->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(slow->GetRate(), 2);
        EXPECT_EQ(fast->GetRate(), 3);
    }
    // The earlier pointers are used again after this call, so adding a channel must not move the
    // existing ones.
    CPanelStudioChannels::CChannel* third = model.AddChannel(kShowSwitch, 4);
    slow->SetRate(4);
    fast->SetRate(4);
    // All three now share rate 4, so the dialog can preselect it.
    TFormPanelStudioChannel form(nullptr, &Document, {slow, fast, third});
    form.show();
    EXPECT_EQ(form.ComboBoxRates->currentText(), QStringLiteral("20 times/second"));
    EXPECT_EQ(form.LabelChannelName->text(), QStringLiteral("(Multiple Channels Selected)"));
    Screenshot(form, "display-panel-studio-channel.png");
    form.ComboBoxRates->setCurrentIndex(0);
    form.ButtonCancel->click();
    EXPECT_EQ(third->GetRate(), 4) << "Cancel changes nothing";

    TFormPanelStudioChannel one(nullptr, &Document, {slow});
    EXPECT_EQ(one.LabelChannelName->text(), QStringLiteral("Water Temp"));
    one.ComboBoxRates->setCurrentIndex(1);
    one.ButtonOk->click();
    EXPECT_EQ(slow->GetRate(), 1);
}

TEST_F(PanelStudioTab, PropertiesRefreshTheSelectedItems)
{
    Store({{kWaterTemp, 0}, {kEngineSpeed, 0}});
    auto form = Open();
    // Looked up by caption, because the list is sorted and its rows do not follow the stored
    // order.
    const int engine = Captions(*form).indexOf(QStringLiteral("Engine Speed"));
    ASSERT_GE(engine, 0);
    SelectItems(*form, {engine});
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) {
        auto& properties = dynamic_cast<TFormPanelStudioChannel&>(window);
        properties.ComboBoxRates->setCurrentIndex(3);
        properties.ButtonOk->click();
    });
    form->ButtonChannelProperties->click();
    EXPECT_EQ(form->ListViewChannels->topLevelItem(engine)->text(1), QStringLiteral("10 times/second"));
    // With two rows, 1 - engine is the other one; it was not selected and keeps its rate.
    EXPECT_EQ(form->ListViewChannels->topLevelItem(1 - engine)->text(1), QStringLiteral("once/second"));
    // Engine Speed was stored second, so it has index 1 in the model although it sorts first in
    // the list.
    EXPECT_EQ(form->PanelStudio()->GetChannel(1)->GetRate(), 3);
}

} // namespace
