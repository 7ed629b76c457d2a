/*
 * Opens the logging rate window over a test document and checks which rates it lists, which row it
 * preselects and when it asks before it stores a choice. The document supplies the sources that
 * limit the rates, through a tree hook or through input pins. The window gets pointers to the
 * test's own LoggedChannel objects and writes the chosen rate code into them when it is accepted.
 * Rows run from slow to fast while each row's list object is the rate code, so a row number and a
 * code often differ. The last test covers the window that confirms the removal of several
 * channels.
 */
#include "logging/windows/form_logging_rate.h"

#include "app/controls/std_controls.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "tests/logging/logging_windows_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace logwin;

namespace {

// Gives the rows from top to bottom, so that the comparisons check the order of the rates as well
// as their presence.
QStringList Items(const TFormLoggingChannel& form)
{
    QStringList items;
    for (int i = 0; i < form.ListBoxRate->count(); ++i)
        items << form.ListBoxRate->item(i)->text();
    return items;
}

class LoggingRateFormTest : public ::testing::Test {
protected:
    // The hook goes in before a window asks for the sources. It hangs the generating system under
    // the functions node, with channel 300 as its output; channel 301 gets no source.
    void SetUp() override
    {
        // Channel 300 comes from a system of the kind that runs at 100 Hz.
        document.TreeHook = [this](Tree& tree, System* functions) {
            System* system = tree.CreateSystem("Generator", 60, functions);
            system->AddOutput(tree.GetChannel(&generated), "Output");
        };
        document.Channel(300, "Generated", 5);
        document.Channel(301, "Unsourced", 3);
    }

    // The pin of the root sampled at the rate, with the channel on it.
    IInputPin* PinChannel(int rate, std::int16_t id)
    {
        for (IInputPin* pin : document.InputPins()) {
            // Takes the first pin that matches and passes over pins of method 7 even when their
            // rate fits. Without a match the result is null, which the caller has to assert before
            // going on.
            if (pin->GetSampleRate() == rate && pin->GetMethod() != 7) {
                pin->SetChannelId(id);
                return pin;
            }
        }
        return nullptr;
    }

    // The hook hands the tree a pointer to this object, so it stands before the document and is
    // destroyed after it.
    CHANX generated {300, 1};
    LoggingDocument document;
    kvrtest::ScriptedPrompts prompts;
};

} // namespace

TEST_F(LoggingRateFormTest, OffersOnlyRatesThatSuitEverySource)
{
    LoggedChannel channel(300, 5, false, nullptr);
    TFormLoggingChannel form(nullptr, &document, 0, {&channel});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Change Logging Rate"));
    EXPECT_EQ(form.HelpContext, 1059);
    EXPECT_EQ(form.LabelChannel->text(), QStringLiteral("Generated"));
    // The rates that divide 100 evenly are left: 100 / 25 = 4 fits, and nothing above 100 is
    // listed. The channel's default code 5 is 50 per second, which gets the mark.
    EXPECT_EQ(Items(form), (QStringList {"once/second", "twice/second", "5 times/second", "10 times/second",
                                         "20 times/second", "25 times/second", "50 times/second (default)",
                                         "100 times/second"}));
    // The current rate is preselected.
    EXPECT_EQ(GetListObject(*form.ListBoxRate), 5);
    form.show();
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QStringLiteral("logging-rate.png"))));
}

TEST_F(LoggingRateFormTest, APinSampledFastBelowTheSecondRateLeavesOut20)
{
    // The added device brings the input pins that PinChannel searches.
    ASSERT_NE(document.AddSlave(2), nullptr);
    ASSERT_NE(PinChannel(1000, 302), nullptr);
    document.Channel(302, "Fast Pin");
    LoggedChannel channel(302, 0, false, nullptr);
    TFormLoggingChannel form(nullptr, &document, 0, {&channel});
    // 20 divides 1000, yet it is missing, as it does not divide 50 (50 / 20 = 2.5). The other
    // rates up to 50 divide 50, and those above it divide 1000.
    EXPECT_EQ(Items(form), (QStringList {"once/second (default)", "twice/second", "5 times/second", "10 times/second",
                                         "25 times/second", "50 times/second", "100 times/second",
                                         "200 times/second", "250 times/second", "500 times/second",
                                         "1000 times/second"}));
}

TEST_F(LoggingRateFormTest, WithoutSourceRatesEveryRateBut4000IsOffered)
{
    LoggedChannel channel(301, 3, false, nullptr);
    TFormLoggingChannel fast(nullptr, &document, 0, {&channel});
    const QStringList all = Items(fast);
    ASSERT_EQ(all.size(), 15);
    // The last row is 5000 because rows are ordered by speed, whatever order the codes have.
    EXPECT_EQ(all.back(), QStringLiteral("5000 times/second"));
    EXPECT_FALSE(all.contains(QStringLiteral("4000 times/second")));
    EXPECT_EQ(all[3], QStringLiteral("10 times/second (default)"));

    // Base Rate 1: codes 0 to 6 only, named a tenth.
    TFormLoggingChannel slow(nullptr, &document, 1, {&channel});
    // The default stays with the code, not the wording: code 3 reads 10 times/second at base rate
    // 0 and once/second here.
    EXPECT_EQ(Items(slow), (QStringList {"once/10 seconds", "once/5 seconds", "once/2 seconds",
                                         "once/second (default)", "twice/second", "5 times/second",
                                         "10 times/second"}));
}

TEST_F(LoggingRateFormTest, SeveralChannelsShareOnlyWhatTheyAgreeOn)
{
    LoggedChannel a(300, 5, false, nullptr);
    LoggedChannel b(301, 5, false, nullptr);
    // The defaults differ (code 5 for channel 300, code 3 for 301), so no row is marked. Both
    // channels are logged at code 5, so that row is still preselected.
    TFormLoggingChannel differentDefaults(nullptr, &document, 0, {&a, &b});
    EXPECT_EQ(differentDefaults.LabelChannel->text(), QStringLiteral("(Multiple Channels Selected)"));
    EXPECT_FALSE(Items(differentDefaults).join(QString()).contains(QStringLiteral("(default)")));
    EXPECT_EQ(GetListObject(*differentDefaults.ListBoxRate), 5);

    b.rateCode = 3;
    TFormLoggingChannel differentRates(nullptr, &document, 0, {&a, &b});
    // With codes 5 and 3 there is no common rate to preselect, hence no current row.
    EXPECT_EQ(differentRates.ListBoxRate->currentRow(), -1);
    // OK without a chosen rate changes nothing and stays open.
    differentRates.ButtonOk->click();
    // A dialog that was never closed reports Rejected as well, so the unchanged codes below are
    // needed to complete the check.
    EXPECT_EQ(differentRates.result(), QDialog::Rejected);
    EXPECT_EQ(a.rateCode, 5);
    EXPECT_EQ(b.rateCode, 3);

    // An unlisted channel and a name for id 0.
    LoggedChannel unknown(999, 0, false, nullptr);
    TFormLoggingChannel one(nullptr, &document, 0, {&unknown});
    EXPECT_EQ(one.LabelChannel->text(), QStringLiteral("Channel Not Found"));
    LoggedChannel none;
    TFormLoggingChannel empty(nullptr, &document, 0, {&none});
    // Id 0 gives an empty name, unlike id 999 above, which is a real id that the dictionary does
    // not know.
    EXPECT_EQ(empty.FirstChannelName(), QString());
}

TEST_F(LoggingRateFormTest, RatesOutsideTheRecommendedRangeAreAskedAbout)
{
    const QString head =
        QStringLiteral("The selected logging rate is outside the recommended range for the following channels:\n\n");
    const QString tail = QStringLiteral("\nAre you sure you want to use the selected logging rates ?");
    // These counts straddle the limit of the listing: 9 channels give nine lines, 10 give ten
    // lines and the ellipsis line, and 11 give the same ten lines and ellipsis.
    for (const int count : {9, 10, 11}) {
        LoggingDocument many;
        std::vector<LoggedChannel> channels;
        for (int i = 0; i < count; ++i) {
            const auto id = static_cast<std::int16_t>(400 + i);
            many.Channel(id, i == 0 ? "Long Channel Name" : "C" + std::to_string(i));
            many.Recommend(id, 0, 3); // once to 10 times per second
            channels.emplace_back(id, 0, false, nullptr);
        }
        // The pointers are taken only once the vector is full, since a growing vector moves its
        // elements and would leave earlier pointers dangling.
        std::vector<LoggedChannel*> selected;
        for (LoggedChannel& c : channels)
            selected.push_back(&c);
        TFormLoggingChannel form(nullptr, &many, 0, selected);
        SelectListObject(*form.ListBoxRate, 6); // 100 per second
        // A script made anew in each round keeps the count of prompts to this round's single
        // question. Its answer must be queued before the click, which asks the question.
        kvrtest::ScriptedPrompts asked;
        asked.Then(IDNO);
        form.ButtonOk->click();
        ASSERT_EQ(asked.Asked().size(), 1u) << count;
        const PromptRequest request = asked.Last();
        EXPECT_EQ(request.Caption, QStringLiteral("Change Logging Rate"));
        EXPECT_EQ(request.Flags, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
        const QString range = QStringLiteral("\tRecommended :  from once/second to 10 times/second\n");
        QString lines;
        // Names are padded to 17 characters, the length of "Long Channel Name", so that the ranges
        // line up.
        for (int i = 0; i < std::min(count, 10); ++i)
            lines += (i == 0 ? QStringLiteral("Long Channel Name") : QStringLiteral("C%1").arg(i)).leftJustified(17) + range;
        EXPECT_EQ(request.Text, head + lines + (count >= 10 ? QStringLiteral("...\n") : QString()) + tail) << count;
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(channels[0].rateCode, 0) << "No keeps every rate";
    }
}

TEST_F(LoggingRateFormTest, DoubleClickAppliesLikeOkWarningIncluded)
{
    document.Recommend(300, 0, 3);
    LoggedChannel channel(300, 0, false, nullptr);
    TFormLoggingChannel form(nullptr, &document, 0, {&channel});
    // Row 6 holds code 5: 25 per second has code 10 but is listed ahead of 50.
    QListWidgetItem* fifty = form.ListBoxRate->item(6);
    ASSERT_EQ(fifty->text(), QStringLiteral("50 times/second (default)"));
    form.ListBoxRate->setCurrentItem(fifty);
    prompts.Then(IDYES);
    // Emitting the signal selects nothing by itself, so the current item is set first.
    emit form.ListBoxRate->itemDoubleClicked(fifty);
    EXPECT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The code is stored, not row 6.
    EXPECT_EQ(channel.rateCode, 5);

    // Within the range nothing is asked.
    LoggedChannel inside(300, 0, false, nullptr);
    TFormLoggingChannel quiet(nullptr, &document, 0, {&inside});
    // Code 3 is the upper end of the recommended range and still counts as inside it.
    SelectListObject(*quiet.ListBoxRate, 3);
    quiet.ButtonOk->click();
    EXPECT_EQ(quiet.result(), QDialog::Accepted);
    EXPECT_EQ(inside.rateCode, 3);
}

TEST(MultiRemoveConfirm, ListsRowsThatCannotBeSelectedAndAnswersYesOrNo)
{
    TFormMultiRemoveConfirm confirm(nullptr);
    confirm.setWindowTitle(QStringLiteral("Logging Setup"));
    confirm.AddChannel(QStringLiteral("Oil Pressure"));
    confirm.AddChannel(QStringLiteral("Engine Speed"));
    ASSERT_EQ(ListViewItemCount(confirm.ListViewChannels), 2);
    EXPECT_EQ(ListViewCellText(confirm.ListViewChannels, 1, 0), QStringLiteral("Engine Speed"));
    // The rows are there to be read only: selecting one by program has no effect either.
    ListViewSelectIndex(confirm.ListViewChannels, 0);
    EXPECT_EQ(ListViewSelectedCount(confirm.ListViewChannels), 0);
    EXPECT_TRUE(confirm.ButtonNo->isDefault());
    confirm.show();
    EXPECT_TRUE(confirm.grab().save(kvrtest::ArtefactPath(QStringLiteral("logging-remove-confirm.png"))));
    confirm.ButtonYes->click();
    // The window closes with the prompt's answer codes, so callers compare with IDYES and IDNO
    // rather than with the QDialog codes.
    EXPECT_EQ(confirm.result(), IDYES);
    confirm.show();
    confirm.ButtonNo->click();
    EXPECT_EQ(confirm.result(), IDNO);
}
