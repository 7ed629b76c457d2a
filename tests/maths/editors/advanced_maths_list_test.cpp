/*
 * Drives the advanced maths list window as a user would and checks the outcome in its rows, its
 * label of free instructions, the document's expression list and the compiled block. Tests fill
 * the document first and then open the window, because it shows what the document holds at that
 * time. Nested editors and pickers run modally, so the steps for them are queued before the click
 * that opens them. The window changes the document while it is still open, so the tests of OK and
 * Cancel compare the document and the block again after it has gone.
 */
#include "maths/editors/advanced_maths_channels_editor.h"

#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/quarn_rich_edit.h"
#include "app/controls/std_controls.h"
#include "app/controls/list_view.h"
#include "app/shell/program_services.h"
#include "config/tree/calc_item_sections.h"
#include "maths/editors/math_expression_operations.h"
#include "tests/app/channels/kvr_channel_config.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Expression = TFormAdvancedMathsChannelsEditor::Expression;

constexpr std::int16_t kSpeedChannel = 40;
constexpr std::int16_t kRpmChannel = 45;

class AdvancedMathsListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallProgramServices(); }

    // Stated in the output channel's own units, as the editor offers first.
    Expression Make(const std::string& text, std::int16_t output)
    {
        // The resultant units are looked up for a channel the list holds. For an unknown one, such
        // as 99, they stay as a new Expression has them, which lets a test store an expression
        // whose output channel does not exist.
        Expression e;
        e.SetText(text);
        e.SetOutputChannelId(output);
        if (config.Document.GetChannelList()->HasChannel(output))
            e.SetResultantUnits(config.Document.GetChannelList()->GetBaseDisplayUnits(output));
        return e;
    }

    std::unique_ptr<TFormAdvancedMathsChannelsEditor> Open()
    {
        auto window = std::make_unique<TFormAdvancedMathsChannelsEditor>(&config.Document, nullptr);
        window->show();
        // The label starts with a text beginning "Bytes" and gets its instruction count some time
        // after show(), so a test that read it at once would compare the wrong text. EXPECT is
        // used because ASSERT cannot return from a function with a result; after a timeout the
        // window is still handed back.
        EXPECT_TRUE(kvrtest::WaitFor([&] { return !Label(*window).startsWith(QStringLiteral("Bytes")); }));
        return window;
    }
    static QString Label(TFormAdvancedMathsChannelsEditor& window) { return window.LblInstructionsRemaining->text(); }
    static QStringList Rows(TFormAdvancedMathsChannelsEditor& window, int column)
    {
        QStringList rows;
        for (int i = 0; i < window.ListViewExpressions->topLevelItemCount(); ++i)
            rows << window.ListViewExpressions->topLevelItem(i)->text(column);
        return rows;
    }
    static void SelectRow(TFormAdvancedMathsChannelsEditor& window, int row)
    {
        // As a click does: the row becomes current and the buttons follow.
        QTreeWidgetItem* item = window.ListViewExpressions->topLevelItem(row);
        // setCurrentItem() does not emit itemClicked, so the signal is emitted by hand. Both are
        // needed: the current item is the row the buttons act on, and the signal brings their
        // enabled state up to date.
        window.ListViewExpressions->setCurrentItem(item);
        emit window.ListViewExpressions->itemClicked(item, 0);
    }
    std::int32_t Words(const std::string& text, std::int16_t output)
    {
        // Asks the same counting function for the cost of a text, so the tests hold no fixed word
        // counts and stay right if the generated code for an expression changes length.
        Expression e = Make(text, output);
        return GetInstructionCount(e, &config.Document);
    }
    std::vector<std::uint8_t> Block()
    {
        // The block is found inside the span handed to the callback, so its bytes are copied out
        // before the callback returns. The vector is a snapshot: later changes to the document do
        // not reach it, which is what the before and after comparisons rely on.
        return config.Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            EXPECT_TRUE(GetAdvancedMathsSettings(written, block));
            return std::vector<std::uint8_t>(block, block + calc_sections::kAdvancedMathsBytes);
        });
    }
    // The editor's action: a new text, then OK.
    static kvrtest::ModalDialogDriver::Action Write(const QString& text)
    {
        // The text is captured by value because the action runs later, when the editor is open and
        // the argument of Write may be gone.
        return [text](QWidget& window) {
            window.findChild<TQuarnRichEdit*>(QStringLiteral("StdMathsExpression"))->setPlainText(text);
            window.findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
        };
    }

    // GoogleTest builds a new fixture for each test, so expressions pushed here do not leak into
    // the next one. Windows opened by Open() hold a pointer to this document and must be destroyed
    // before the fixture is.
    kvrchan::KvrChannelConfig config;
};

TEST_F(AdvancedMathsListTest, AnEmptyListOffersTheWholeBlock)
{
    auto window = Open();
    EXPECT_EQ(Label(*window), QStringLiteral("3000 instructions available out of 3000"));
    EXPECT_TRUE(window->ButtonAdd->isEnabled());
    for (QPushButton* button : {window->ButtonEdit, window->ButtonRemove, window->ButtonRemoveAll,
                                window->ButtonMoveUp3D, window->ButtonMoveDown3D})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // The window itself has been shown by Open(), so a false isVisible() here means that the
    // button is hidden, not merely that its parent is.
    EXPECT_FALSE(window->DebugButton->isVisible());
}

TEST_F(AdvancedMathsListTest, AddingInsertsInFrontOfTheSelectionOrAtTheEnd)
{
    config.Document.GetMathExpressions().push_back(Make("1", kSpeedChannel));
    auto window = Open();
    const std::int32_t first = Words("1", kSpeedChannel);
    // A count of 0 would let the label check below pass with an expression that costs nothing, so
    // the test stops here if the text gave no code.
    ASSERT_GT(first, 0);
    EXPECT_EQ(Label(*window), QStringLiteral("%1 instructions available out of 3000").arg(3000 - first));

    auto add = [&](const QString& text) {
        // Three steps for two dialogs: the editor opens and has its select button clicked, the
        // picker chooses the channel, and then the editor is on top again and gets its text and
        // OK. The order of the Then calls has to match, since the picker's step casts its window
        // to TFormChannelSelect and would throw on the editor.
        kvrtest::ModalDialogDriver driver;
        // The picker runs its own modal loop, so the click comes after the action.
        driver.Then([](QWidget& editor) {
            QPushButton* select = editor.findChild<QPushButton*>(QStringLiteral("ButtonSelectOutputChannel"));
            QTimer::singleShot(0, select, &QPushButton::click);
        });
        driver.Then([](QWidget& picker) {
            auto& form = dynamic_cast<TFormChannelSelect&>(picker);
            form.ChannelSelect->SelectChannel(kRpmChannel, -1, false);
            form.ButtonOk->click();
        });
        driver.Then(Write(text));
        window->ButtonAdd->click();
    };
    // Nothing is selected yet, so "2" goes to the end. With row 0 selected, "3" then goes in front
    // of "1", giving 3, 1, 2.
    add(QStringLiteral("2"));
    EXPECT_EQ(Rows(*window, 1), (QStringList{"1", "2"}));
    SelectRow(*window, 0);
    add(QStringLiteral("3"));
    EXPECT_EQ(Rows(*window, 1), (QStringList{"3", "1", "2"}));
    EXPECT_EQ(Rows(*window, 0), (QStringList{"Engine RPM", "Vehicle Speed", "Engine RPM"}));
    const std::int32_t used = first + Words("2", kRpmChannel) + Words("3", kRpmChannel);
    EXPECT_EQ(Label(*window), QStringLiteral("%1 instructions available out of 3000").arg(3000 - used));
}

TEST_F(AdvancedMathsListTest, MultiLineTextsAreListedOnOneLine)
{
    // The line break is dropped and no space takes its place, so "1 +", CR LF, "2" is listed as "1
    // +2".
    config.Document.GetMathExpressions().push_back(Make("1 +\r\n2", kSpeedChannel));
    config.Document.GetMathExpressions().push_back(Make("1", 99));
    auto window = Open();
    EXPECT_EQ(Rows(*window, 1), (QStringList{"1 +2", "1"}));
    EXPECT_EQ(Rows(*window, 0), (QStringList{"Vehicle Speed", "Channel Not Found"}));
    ASSERT_TRUE(window->grab().save(kvrtest::ArtefactPath(QStringLiteral("advanced_maths_list.png"))));
}

TEST_F(AdvancedMathsListTest, CodeOverTheBlockFailsOkAndKeepsTheWindowOpen)
{
    // Each expression fits on its own; together they need more than 3000 words.
    std::string text = "1";
    // Gives 121 ones joined by 120 additions, long enough to use up the block with fairly few
    // expressions.
    for (int i = 0; i < 120; ++i)
        text += " + 1";
    const std::int32_t words = Words(text, kSpeedChannel);
    ASSERT_GT(words, 0);
    // Pushes while the words so far are at most 3000, so the total ends just above it. If a text
    // took 500 words, used would run 0, 500 and so on to 3000, giving 7 expressions and 3500
    // words. The check for words above 0 matters here too: with 0 the loop would never end.
    for (std::int32_t used = 0; used <= 3000; used += words)
        config.Document.GetMathExpressions().push_back(Make(text, kSpeedChannel));
    auto window = Open();
    kvrtest::ScriptedPrompts prompts;
    // The answer is queued before the click because the prompt is asked, and has to be answered,
    // while click() is still running.
    prompts.Then(IDOK);
    window->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Failed to update configuration.\n\nOne or more advanced maths "
                                                  "expressions could not be compiled."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Advanced Channel Maths Setup"));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AdvancedMathsListTest, CancelAndATitleBarCloseLeaveTheDocumentAsItWas)
{
    for (const bool titleBar : {false, true}) {
        // Both ways of closing share one document, so the list is rebuilt at the start of each
        // pass.
        config.Document.GetMathExpressions().clear();
        config.Document.GetMathExpressions().push_back(Make("1", kSpeedChannel));
        config.Document.GetMathExpressions().push_back(Make("2", kRpmChannel));
        // Compiling first puts real code in the block. Without it the snapshot below would not
        // hold the code of these two expressions, and the comparison after the close would say
        // little about restoring it.
        ASSERT_TRUE(config.Document.CompileAllMathExpressions());
        // Two snapshots are taken because two things must come back: the document as a whole,
        // compared with IsEqual, and the bytes of the compiled block.
        auto before = config.Document.Clone();
        const std::vector<std::uint8_t> block = Block();
        {
            auto window = Open();
            SelectRow(*window, 0);
            {
                // The extra braces end the driver as soon as the edit is done, before the window
                // is moved about and closed.
                kvrtest::ModalDialogDriver driver;
                driver.Then(Write(QStringLiteral("1 + 2 + 3")));
                window->ButtonEdit->click();
            }
            // An accepted edit reaches the document's image at once, not at the window's OK.
            // Closing without OK therefore has to undo work already done, and this line proves
            // that there is something to undo.
            EXPECT_NE(Block(), block) << "the image follows the edit";
            window->ButtonMoveDown3D->click();
            EXPECT_EQ(Rows(*window, 1), (QStringList{"2", "1 + 2 + 3"}));
            if (titleBar)
                window->close();
            else
                window->ButtonCancel->click();
            EXPECT_FALSE(window->isVisible());
        }
        EXPECT_EQ(Block(), block) << titleBar;
        EXPECT_TRUE(config.Document.IsEqual(*before)) << titleBar;
        ASSERT_EQ(config.Document.GetMathExpressions().size(), 2u);
        EXPECT_EQ(config.Document.GetMathExpressions().front().Text, "1");
    }
}

TEST_F(AdvancedMathsListTest, OkWritesTheListAndTheCodeAndASecondOkChangesNothing)
{
    config.Document.GetMathExpressions().push_back(Make("1", kSpeedChannel));
    config.Document.GetMathExpressions().push_back(Make("2", kRpmChannel));
    {
        auto window = Open();
        // Moving row 1 up turns 1, 2 into 2, 1, so both the stored list and the generated code
        // have to change their order.
        SelectRow(*window, 1);
        window->ButtonMoveUp3D->click();
        window->ButtonOk->click();
        EXPECT_EQ(window->result(), QDialog::Accepted);
    }
    ASSERT_EQ(config.Document.GetMathExpressions().size(), 2u);
    EXPECT_EQ(config.Document.GetMathExpressions().front().Text, "2");
    const std::vector<std::uint8_t> block = Block();
    const std::int32_t rpmWords = Words("2", kRpmChannel);
    // Keeps the offset below positive: the word read lies three from the end of the first
    // expression's code, so the code must be longer than that.
    ASSERT_GT(rpmWords, 3);
    std::int16_t lastStore = 0;
    // Words are two bytes wide. With a count of 8, the word at index 5 is read, from byte 10. The
    // offset is worked out from the length of "2" alone, so it hits the expected word when that
    // expression's code starts the block. memcpy avoids reading an int16 through a byte pointer.
    std::memcpy(&lastStore, block.data() + 2 * (rpmWords - 3), 2);
    EXPECT_EQ(lastStore, 302) << "the moved expression's code comes first";

    // Taken after the first OK, so what is compared is the effect of the second one alone: opening
    // and accepting an untouched list must not alter the document or recompile to other bytes.
    auto after = config.Document.Clone();
    {
        auto window = Open();
        window->ButtonOk->click();
    }
    EXPECT_TRUE(config.Document.IsEqual(*after));
    EXPECT_EQ(Block(), block);
}

TEST_F(AdvancedMathsListTest, TheNextOpeningHasTheRectangleAndColumnWidthsOfTheLast)
{
    QWidget owner;
    owner.setGeometry(200, 150, 1000, 800);
    owner.show();
    {
        TFormAdvancedMathsChannelsEditor window(&config.Document, &owner);
        window.show();
        // The distance between the centres may be up to 4 pixels, horizontal and vertical added
        // together, which leaves room for rounding and for the window frame.
        EXPECT_LE((window.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 4)
            << "nothing stored yet: centred on the owner";
        window.setGeometry(40, 50, 720, 470);
        window.ListViewExpressions->header()->resizeSection(0, 260);
        window.ListViewExpressions->header()->resizeSection(1, 330);
        // Closing with Cancel is enough: the rectangle and the column widths are kept even though
        // the edits to the list would be dropped.
        window.ButtonCancel->click();
    }
    // A second window object, so the values can only have come from what the first one stored when
    // it closed, not from its widgets.
    TFormAdvancedMathsChannelsEditor window(&config.Document, &owner);
    window.show();
    EXPECT_EQ(window.geometry().size(), QSize(720, 470));
    EXPECT_EQ(window.geometry().topLeft(), QPoint(40, 50));
    EXPECT_EQ(window.ListViewExpressions->columnWidth(0), 260);
    EXPECT_EQ(window.ListViewExpressions->columnWidth(1), 330);
}

} // namespace
