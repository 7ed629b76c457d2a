/*
 * Opens the channel editing window and the configuration summary on a prepared KVR configuration
 * and checks lists, labels, pages and prompts. The first fixture renames a channel in the user
 * layer and quotes that name in a math expression, so restoring the defaults has to touch both.
 * The second sets a serial number and a comment text that the summary must show. Message boxes and
 * modal dialogs are answered by scripts queued before the click that opens them, as the click
 * returns only after the dialog has closed.
 */
#include "app/channels/channel_functions_frame.h"
#include "app/channels/channel_options.h"
#include "app/channels/channel_select.h"
#include "app/channels/channel_summary_frame.h"
#include "app/channels/view_channels.h"
#include "app/controls/std_controls.h"
#include "app/controls/list_view.h"
#include "config/tree/device_config_tree.h"
#include "foundation/prompt.h"
#include "app/channels/edit_comments.h"
#include "app/printing/print_preview.h"
#include "tests/app/channels/kvr_channel_config.h"
#include "tests/app/printing/report_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvrchan::KvrChannelConfig;

// Reads the first column of the top-level rows in display order, so comparing with a vector checks
// the sorting as well as the content.
std::vector<std::string> Rows(const QTreeWidget& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        rows.push_back(list.topLevelItem(i)->text(0).toStdString());
    return rows;
}

// ---- Edit Channels ------------------------------------------------------------

class EditChannelsWindow : public ::testing::Test {
protected:
    EditChannelsWindow()
    {
        // The user layer renames Gear; an expression quotes the user's name.
        CHANNEL_LIST_ENTRY gear;
        // The record is read first and only its name is replaced, so the user layer's copy differs
        // from the default in nothing else.
        config.Filer().GetChannelList()->TryGetChannel(42, gear);
        SetFixedFieldText(gear.Name, CHANNEL_LIST_ENTRY::kNameSize, "Gear Position");
        config.Filer().AddChannel(42, gear);
        CMathExpressionExt<Dev_WFT> expression;
        // Expressions refer to channels by quoted name, not by id, so a rename that skipped this
        // text would leave it pointing at a name that no longer exists.
        expression.SetText("'Gear Position' * 2 + 'Engine RPM'");
        expression.SetOutputChannelId(41);
        config.Document.GetMathExpressions().push_back(expression);
    }
    std::string ExpressionText() const { return config.Document.GetMathExpressions().front().Text; }
    // Gives an empty string when the picker has no node for the channel, so a missing node fails
    // the prefix checks instead of crashing. Callers test only the start of the label, so text
    // after the name does not matter.
    QString GearLabel(TFormChannelOptions& window) const
    {
        const auto nodes = chanwin::PickerNodes(*window.ChannelSelect, true, 42);
        return nodes.empty() ? QString() : nodes.front()->text(0);
    }

    // Declared before scope, so the configuration is created first and destroyed last. The windows
    // are locals of each test and are gone before either.
    KvrChannelConfig config;
    KvrChannelWindowsScope scope;
};

TEST_F(EditChannelsWindow, RestoringDefaultsClearsTheMarksAndRenamesInsideTheExpressions)
{
    TFormChannelOptions window(&config.Document, nullptr, false);
    window.resize(460, 520);
    // Bold marks a channel that the user layer has changed: 42 was renamed in the constructor, 40
    // was left alone.
    EXPECT_TRUE(window.IsChannelBold(42));
    EXPECT_FALSE(window.IsChannelBold(40));
    EXPECT_TRUE(GearLabel(window).startsWith(QStringLiteral("Gear Position")));
    EXPECT_TRUE(window.grab().save(kvrtest::ArtefactPath("edit_channels.png")));

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    window.ButtonRestoreDefaults->click();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("Are you sure you want to restore the default channel settings for all channels ?"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Edit Channels"));
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter by habit does not discard the
    // user's settings.
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);

    EXPECT_TRUE(window.Changed);
    EXPECT_FALSE(window.IsChannelBold(42));
    // Only the quoted name of the restored channel is rewritten; the rest of the expression,
    // including the other name, stays as it was.
    EXPECT_EQ(ExpressionText(), "'Gear' * 2 + 'Engine RPM'");
    // Two checks are needed, because "Gear Position" also starts with "Gear" and the first one
    // would pass without any rename.
    EXPECT_TRUE(GearLabel(window).startsWith(QStringLiteral("Gear")));
    EXPECT_FALSE(GearLabel(window).startsWith(QStringLiteral("Gear Position")));
    EXPECT_TRUE(window.grab().save(kvrtest::ArtefactPath("edit_channels_restored.png")));
}

TEST_F(EditChannelsWindow, AnsweringNoChangesNothing)
{
    TFormChannelOptions window(&config.Document, nullptr, false);
    kvrtest::ScriptedPrompts prompts;
    // With No, the mark, the expression and the Changed flag must all stay as they were.
    prompts.Then(IDNO);
    window.ButtonRestoreDefaults->click();
    EXPECT_FALSE(window.Changed);
    EXPECT_TRUE(window.IsChannelBold(42));
    EXPECT_EQ(ExpressionText(), "'Gear Position' * 2 + 'Engine RPM'");
}

TEST_F(EditChannelsWindow, AvailableModeOffersTheChannelsTheConfigurationRefersTo)
{
    TFormChannelOptions window(&config.Document, nullptr, true);
    // The final constructor argument switches to available mode. The loop checks that each of
    // these ids is offered; it does not rule out others.
    for (std::int16_t id : {40, 41, 42, 45, 46})
        EXPECT_EQ(window.ChannelSelect->GetChannelIdSet().count(id), 1u) << id;
    EXPECT_FALSE(window.ButtonChange->isEnabled());
}

// ---- Configuration Summary ---------------------------------------------------

class ConfigurationSummaryWindow : public ::testing::Test {
protected:
    ConfigurationSummaryWindow()
    {
        // The serial number is split over two words. High word 0 and low word 1234 give the 1234
        // expected in the label.
        config.Document.WriteImage().SetWord(config_image::kSerialHighOffset, 0);
        config.Document.WriteImage().SetWord(config_image::kSerialLowOffset, 1234);
        config.SetText(276, "Wet set-up");
    }
    KvrChannelConfig config;
    KvrChannelWindowsScope scope;
};

TEST_F(ConfigurationSummaryWindow, ShowsTheTreeOfTheConfiguration)
{
    // The last argument picks the page to open. -1 names none, so the window starts on the page
    // with all channels.
    TFormViewChannels window(nullptr, &config.Document, -1);
    ASSERT_NE(window.ConfigTree(), nullptr);
    EXPECT_EQ(window.PageControl1->currentWidget(), window.TabSheetAllChans);
    EXPECT_EQ(Rows(*window.AllSummary->ActiveChannelsLV),
              (std::vector<std::string>{"Engine RPM", "Gear", "Lap Distance", "Lap Gain", "Undefined - 47",
                                        "Vehicle Speed"}));
    // This page lists channels that are read but have no source, and the next one those that have
    // a source but are not read, which is why each hides one of the two lists. Of the six channels
    // in use, three are here and two there; Gear has both sides and appears in neither.
    EXPECT_EQ(Rows(*window.IncompleteSummary->ActiveChannelsLV),
              (std::vector<std::string>{"Engine RPM", "Lap Distance", "Vehicle Speed"}));
    EXPECT_EQ(Rows(*window.UnusedSummary->ActiveChannelsLV), (std::vector<std::string>{"Lap Gain", "Undefined - 47"}));
    EXPECT_TRUE(window.IsPageShown(window.TabSheetIncomplete));
    EXPECT_TRUE(window.IsPageShown(window.TabSheetUnused));
    EXPECT_TRUE(window.IsPageShown(window.TabSheetFunctions));
    // The window has not been shown, so isVisible would be false everywhere. isVisibleTo tells
    // whether the list would show once the page does.
    EXPECT_TRUE(window.AllSummary->SourceLV->isVisibleTo(window.AllSummary));
    EXPECT_FALSE(window.IncompleteSummary->SourceLV->isVisibleTo(window.IncompleteSummary));
    EXPECT_FALSE(window.UnusedSummary->DestLV->isVisibleTo(window.UnusedSummary));

    QTreeWidget* functions = window.FunctionSummary->FunctionsTreeView;
    // Stops the test if the tree is empty, since the next lines use its first item without a null
    // check.
    ASSERT_EQ(functions->topLevelItemCount(), 1);
    EXPECT_EQ(functions->topLevelItem(0)->text(0), QStringLiteral("Calculations"));
    EXPECT_EQ(functions->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(window.FunctionSummary->UsesAvailableImage, 1);
    EXPECT_EQ(window.FunctionSummary->GeneratesAvailableImage, 3);
    EXPECT_EQ(window.FunctionSummary->DefaultImage, 5);

    EXPECT_EQ(window.LabelChannelCount->text(), QStringLiteral("6 of 1000 channels in use."));
    EXPECT_EQ(window.LabelLastSerialValLbl->text(),
              QStringLiteral("Serial number of the KVR that the current configuration was last sent to : 1234"));
    EXPECT_EQ(window.MemoConfigComments->toPlainText(), QStringLiteral("Wet set-up"));
    EXPECT_TRUE(window.grab().save(kvrtest::ArtefactPath("configuration_summary.png")));
    window.PageControl1->setCurrentWidget(window.TabSheetFunctions);
    // Making an item current fills the lists beside the tree. The second calculation is the one
    // that generates Gear.
    functions->setCurrentItem(functions->topLevelItem(0)->child(1));
    EXPECT_EQ(Rows(*window.FunctionSummary->GeneratesListView), (std::vector<std::string>{"Gear"}));
    EXPECT_TRUE(window.grab().save(kvrtest::ArtefactPath("configuration_summary_functions.png")));
}

TEST_F(ConfigurationSummaryWindow, HiddenInitialPageAndSerialZeroFallBack)
{
    // Nothing is left unused once Lap Gain and channel 47 are read somewhere.
    config.SetChanx(calc_sections::kLapGainLossOffset + 34, 41);
    config.SetChanx(calc_sections::kLapGainLossOffset + 8, 0);
    config.SetChanx(calc_sections::kLapGainLossOffset + 12, 0);
    // The constructor already set the high word to 0, so clearing the low word makes the whole
    // serial number 0, which is shown as None.
    config.Document.WriteImage().SetWord(config_image::kSerialLowOffset, 0);
    // Page 2 is the one for unused channels. It is hidden because its list is empty, so the window
    // falls back to the first page instead of opening on a hidden one.
    TFormViewChannels window(nullptr, &config.Document, 2);
    EXPECT_FALSE(window.IsPageShown(window.TabSheetUnused));
    EXPECT_EQ(window.PageControl1->currentWidget(), window.TabSheetAllChans);
    EXPECT_TRUE(window.LabelLastSerialValLbl->text().endsWith(QStringLiteral(" : None")));

    // The same kind of request works when the page is shown: the incomplete list still has
    // entries, so index 1 is honoured.
    TFormViewChannels onIncomplete(nullptr, &config.Document, 1);
    EXPECT_EQ(onIncomplete.PageControl1->currentWidget(), onIncomplete.TabSheetIncomplete);
}

} // namespace

namespace {

} // namespace

namespace {

TEST_F(ConfigurationSummaryWindow, EditedCommentsShowAtOnceAndPrintFromTheWindowsOwnTree)
{
    TFormViewChannels window(nullptr, &config.Document, 4);
    EXPECT_EQ(window.PageControl1->currentWidget(), window.TabSheetComments);
    reporttest::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        // Casting to a reference throws if another dialog turns up, so the script cannot go on
        // with the wrong window.
        auto& editor = dynamic_cast<TFormEditComments&>(dialog);
        editor.MemoComments->setPlainText(QStringLiteral("Dry set-up"));
        editor.ButtonOk->click();
        return dialog.result();
    });
    window.StdButtonEditComments->click();
    EXPECT_EQ(window.MemoConfigComments->toPlainText(), QStringLiteral("Dry set-up"));

    dialogs.Then([](QDialog& dialog) {
        auto& editor = dynamic_cast<TFormEditComments&>(dialog);
        editor.MemoComments->setPlainText(QStringLiteral("thrown away"));
        // The text was changed but OK was not pressed, so the rejected result must leave the
        // comments from the first round in place.
        return static_cast<int>(QDialog::Rejected);
    });
    window.StdButtonEditComments->click();
    EXPECT_EQ(window.MemoConfigComments->toPlainText(), QStringLiteral("Dry set-up"));

    QString previewTitle;
    // The title is copied while the preview is open, because the dialog may be gone once the click
    // returns. The string is captured by reference and so must outlive the script that fills it.
    dialogs.Then([&previewTitle](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<TFormPrintPreview*>(&dialog), nullptr);
        previewTitle = dialog.windowTitle();
        return static_cast<int>(QDialog::Accepted);
    });
    window.PrintButton->click();
    // The preview is named after the window that opened it.
    EXPECT_EQ(previewTitle, QStringLiteral("Print Configuration Summary"));
}

} // namespace
