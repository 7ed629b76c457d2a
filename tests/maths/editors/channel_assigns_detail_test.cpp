#include "maths/editors/channel_assigns_detail.h"

#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "app/shell/program_services.h"
#include "setup/conditions/condition_panels.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/maths/editors/channel_maths_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace chanmathstest;

// These are the codes stored in an entry's Operation and also the item data of the operation box.
// The cases in the tests write further codes as plain numbers, for example 13 for the maximum.
constexpr std::int16_t kAdd = 1;
constexpr std::int16_t kMultiply = 3;
constexpr std::int16_t kDivide = 4;
constexpr std::int16_t kAbsolute = 11;

class ChannelAssignsDetailTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallProgramServices(); }

    std::unique_ptr<TFormChannelAssignsDetail> Open()
    {
        // The editor gets the address of the record, so the record must be filled before this call
        // and must outlive the editor. A later assignment to record does not refresh one that is
        // already open.
        return std::make_unique<TFormChannelAssignsDetail>(&record, nullptr, &config.Document);
    }
    static void ChooseOperation(TFormChannelAssignsDetail& detail, int code)
    {
        // The item is found by the code stored as its data and not by position. A code missing
        // from the list gives -1, which in Qt leaves the box with no current item.
        detail.ComboBoxOperation->setCurrentIndex(detail.ComboBoxOperation->findData(code));
    }
    // OK with every prompt answered by the answer given; the prompts asked.
    static std::vector<PromptRequest> Ok(TFormChannelAssignsDetail& detail, int answer = IDOK)
    {
        AnswerAll prompts(answer);
        detail.ButtonOkClick();
        return prompts.Asked;
    }

    // Answers every prompt alike and records them.
    class AnswerAll : public IPromptSeam {
    public:
        explicit AnswerAll(int answer) : m_previous(SetPromptSeam(this)), m_answer(answer) {}
        ~AnswerAll() override { SetPromptSeam(m_previous); }
        int Ask(const PromptRequest& request) override
        {
            Asked.push_back(request);
            return m_answer;
        }
        std::vector<PromptRequest> Asked;

    private:
        IPromptSeam* m_previous;
        int m_answer;
    };

    ChannelMathsConfig config;
    // Starts zeroed. An input ID of 0 stands for no channel, in which case the value beside it is
    // used.
    CHANNEL_MATHS_ENTRY record {};
};

TEST_F(ChannelAssignsDetailTest, OpeningShowsTheEntry)
{
    // The arguments are the operation, then ID and value of input 1, then ID and value of input 2.
    // Here input 1 is a channel and input 2 has ID 0, so it opens as the value 36. The output is
    // not given and comes from the helper as Maths Out.
    record = Entry(kMultiply, kWheelSpeed, 0, 0, 36);
    record.Scale = 100;
    record.ConditionResult.ID = kCondResult;
    auto detail = Open();
    EXPECT_EQ(detail->windowTitle(), QStringLiteral("Change Channel Maths"));
    EXPECT_EQ(detail->PageControl1->currentWidget(), detail->TabSheetInputs);
    // Sixteen items, "none" first and "filter" last, matching operation codes 0 to 15.
    ASSERT_EQ(detail->ComboBoxOperation->count(), 16);
    EXPECT_EQ(detail->ComboBoxOperation->itemText(0), QStringLiteral("none"));
    EXPECT_EQ(detail->ComboBoxOperation->itemText(15), QStringLiteral("filter"));
    EXPECT_EQ(detail->ComboBoxOperation->currentText(), QStringLiteral("multiply"));
    EXPECT_EQ(detail->ComboBoxMultDivScale->currentText(), QStringLiteral("100"));
    // isHidden() is asked and not isVisible(), because the editor has not been shown yet and
    // isVisible() is false for widgets in an unshown window. isHidden() tells whether the widget
    // itself was hidden.
    EXPECT_FALSE(detail->ComboBoxMultDivScale->isHidden());
    EXPECT_EQ(detail->LabelMultDivScale->text(), QStringLiteral("then divide by scale factor of :"));
    EXPECT_EQ(detail->GroupBoxSource2->title(), QStringLiteral("Input 2 - Multiply Input 1 by this value"));
    EXPECT_TRUE(detail->RadioButtonSourceChannel1->isChecked());
    EXPECT_EQ(detail->EditSourceChannel1->text(), QStringLiteral("Wheel Speed"));
    EXPECT_FALSE(detail->EditSourceValue1->isEnabled());
    EXPECT_FALSE(detail->LabelInput1BaseResVal->text().isEmpty());
    EXPECT_TRUE(detail->RadioButtonSourceValue2->isChecked());
    EXPECT_EQ(detail->EditSourceValue2->text(), QStringLiteral("36"));
    EXPECT_FALSE(detail->ButtonSelectSourceChannel2->isEnabled());
    EXPECT_TRUE(detail->LabelSourceValue1Units->isHidden());
    EXPECT_EQ(detail->EditToChannel->text(), QStringLiteral("Maths Out"));
    EXPECT_TRUE(detail->CheckBoxConditionResult->isChecked());
    EXPECT_EQ(detail->EditConditionResultChannel->text(), QStringLiteral("Cond Result"));
    EXPECT_EQ(detail->ConditionPanel->Box->Capacity(), 4);

    detail->show();
    EXPECT_TRUE(detail->grab().save(kvrtest::ArtefactPath(QStringLiteral("channel_maths_detail_inputs.png"))));
    detail->PageControl1->setCurrentWidget(detail->TabSheetOutput);
    EXPECT_TRUE(detail->grab().save(kvrtest::ArtefactPath(QStringLiteral("channel_maths_detail_output.png"))));
    detail->reject();
}

TEST_F(ChannelAssignsDetailTest, TheOperationSetsTheSecondInputAndTheScale)
{
    const struct {
        int code;
        const char* caption; // null: input 2 hidden
        const char* scale;   // null: hidden
    } cases[] = {
        {0, nullptr, nullptr},
        {1, "Input 2 - Add this value to Input 1", nullptr},
        {2, "Input 2 - Subtract this value from Input 1", nullptr},
        {3, "Input 2 - Multiply Input 1 by this value", "then divide by scale factor of :"},
        {4, "Input 2 - Divide Input 1 by this value", "then multiply by scale factor of :"},
        {8, nullptr, nullptr},
        {11, nullptr, nullptr},
        {12, "Input 2 - Output is the minimum of Input 1 and Input 2", nullptr},
        {13, "Input 2 - Output is the maximum of Input 1 and Input 2", nullptr},
        {14, "Input 2 - Range for Output (Output will cycle from 0 to Input 2 value)", nullptr},
        {15, "Input 2 - Filter constant", nullptr},
    };
    // One editor runs through the cases, so each step also has to undo the one before. Going from
    // 4 to 8 hides both the scale and input 2, and going from 11 to 12 brings input 2 back.
    auto detail = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ChooseOperation(*detail, c.code);
        // The working copy follows the box at once, without OK.
        EXPECT_EQ(detail->Entry().Operation, c.code);
        EXPECT_EQ(detail->GroupBoxSource2->isHidden(), c.caption == nullptr);
        if (c.caption != nullptr) {
            EXPECT_EQ(detail->GroupBoxSource2->title(), QString::fromLatin1(c.caption));
        }
        EXPECT_EQ(detail->ComboBoxMultDivScale->isHidden(), c.scale == nullptr);
        EXPECT_EQ(detail->LabelMultDivScale->isHidden(), c.scale == nullptr);
        if (c.scale != nullptr) {
            EXPECT_EQ(detail->LabelMultDivScale->text(), QString::fromLatin1(c.scale));
        }
    }
    detail->reject();
}

TEST_F(ChannelAssignsDetailTest, AbsoluteHidesInputTwoAndStoresItsChannelAsNone)
{
    record = Entry(kAdd, kWheelSpeed, 0, kRearWheelSpeed, 0);
    // A pattern in the reserved bytes shows whether OK carries them through. Were the entry built
    // afresh from the widgets, they would come back as zeros.
    std::memset(record.Reserved, 0x5A, sizeof record.Reserved);
    auto detail = Open();
    EXPECT_FALSE(detail->GroupBoxSource2->isHidden());
    ChooseOperation(*detail, kAbsolute);
    EXPECT_TRUE(detail->GroupBoxSource2->isHidden());
    // Wheel Speed alone is left as input, so there is nothing to compare units with and no prompt
    // is due. The channel that input 2 held is dropped on the way: its ID goes from
    // kRearWheelSpeed to 0.
    EXPECT_TRUE(Ok(*detail).empty());
    ASSERT_EQ(detail->result(), QDialog::Accepted);
    EXPECT_EQ(record.Operation, kAbsolute);
    EXPECT_EQ(record.Input1.ID, kWheelSpeed);
    EXPECT_EQ(record.Input2.ID, 0);
    EXPECT_EQ(record.Reserved[0], 0x5A);
    EXPECT_EQ(record.Reserved[39], 0x5A);
}

TEST_F(ChannelAssignsDetailTest, OnlyMultiplyAndDivideTakeInputsOfOtherUnits)
{
    const QString message = QStringLiteral("The units or resolution for Input channel 1 and Input channel 2 are "
                                           "different.\n"
                                           "The Input channels must have the same units and resolution.\n"
                                           "You should select channels with identical units to proceed.");
    // Input 1 is Wheel Speed throughout. Rear Wheel Speed matches it and passes with add, while
    // Oil Pressure and Gear do not. Oil Pressure passes with multiply and divide, so it is the
    // operation that decides, not the channel.
    const struct {
        std::int16_t operation;
        std::int16_t input2;
        bool refused;
    } cases[] = {
        {kMultiply, kOilPressure, false}, {kDivide, kOilPressure, false},  {kAdd, kOilPressure, true},
        {13, kOilPressure, true},         {kAdd, kRearWheelSpeed, false}, {kAdd, kGear, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.operation) + " with " + std::to_string(c.input2));
        record = Entry(c.operation, kWheelSpeed, 0, c.input2, 0);
        auto detail = Open();
        const std::vector<PromptRequest> asked = Ok(*detail);
        // Comparing the two conditions checks both directions: a refused case must not be
        // accepted, and a permitted one must be.
        EXPECT_EQ(detail->result() == QDialog::Accepted, !c.refused);
        if (c.refused) {
            // Exactly one prompt is allowed, so a refusal may not go on to ask about further
            // faults. ASSERT guards the index below.
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].Text, message);
            EXPECT_EQ(asked[0].Caption, QStringLiteral("Change Channel Maths"));
            EXPECT_EQ(asked[0].Flags, MB_OK | MB_ICONINFORMATION);
            detail->reject();
        } else {
            EXPECT_TRUE(asked.empty());
        }
    }
}

TEST_F(ChannelAssignsDetailTest, DivisionByTheValueZeroIsRefusedButByAChannelPasses)
{
    // Input 2 has ID 0 and value 0, so the divisor is the constant zero, which is known when OK is
    // pressed.
    record = Entry(kDivide, kWheelSpeed, 0, 0, 0);
    auto detail = Open();
    const std::vector<PromptRequest> asked = Ok(*detail);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, QStringLiteral("This operation would cause a division by zero error.\n"
                                            "You should change the second Input value."));
    EXPECT_NE(detail->result(), QDialog::Accepted);
    // The refusal leaves the user on the page where the divisor can be changed.
    EXPECT_EQ(detail->PageControl1->currentWidget(), detail->TabSheetInputs);
    EXPECT_EQ(record.Operation, kDivide) << "nothing written";
    // The same editor is corrected and accepted, which shows that the refusal left it usable. A
    // negative divisor is fine; just zero is turned down.
    detail->EditSourceValue2->setText(QStringLiteral("-3"));
    EXPECT_TRUE(Ok(*detail).empty());
    EXPECT_EQ(record.Value2, -3);

    // Multiplying by 0 is no fault, nor dividing by a channel that may read 0.
    for (const auto& entry : {Entry(kMultiply, kWheelSpeed, 0, 0, 0), Entry(kDivide, kWheelSpeed, 0, kGear, 0)}) {
        record = entry;
        auto other = Open();
        EXPECT_TRUE(Ok(*other).empty());
        EXPECT_EQ(other->result(), QDialog::Accepted);
    }
}

TEST_F(ChannelAssignsDetailTest, StoredValuesOutsideTheListsOpenAsTheFirstItem)
{
    // 20 lies beyond the last code, 15, and the scale box has no item for 0. Both boxes then fall
    // back to their first item, "none" and "1".
    record = Entry(20, kWheelSpeed, 0, 0, 0);
    record.Scale = 0;
    auto detail = Open();
    EXPECT_EQ(detail->ComboBoxOperation->currentText(), QStringLiteral("none"));
    EXPECT_EQ(detail->Entry().Operation, 0) << "at once";
    EXPECT_EQ(detail->ComboBoxMultDivScale->currentText(), QStringLiteral("1"));
    EXPECT_TRUE(Ok(*detail).empty());
    EXPECT_EQ(record.Operation, 0);
    // The scale is written back as 1 although the operation is "none" and does not show the scale
    // box, so opening and accepting such an entry changes the stored record.
    EXPECT_EQ(record.Scale, 1);

    // A scale the list holds is kept.
    record = Entry(kMultiply, kWheelSpeed, 0, 0, 2);
    record.Scale = 1000;
    auto kept = Open();
    EXPECT_TRUE(Ok(*kept).empty());
    EXPECT_EQ(record.Scale, 1000);
}

TEST_F(ChannelAssignsDetailTest, ValuesMustBeSixteenBitWholeNumbers)
{
    // The range is tested on both sides of its ends: 32767 and -32768 pass, one step further is
    // refused. 1.5 and abc show that a fraction or a text is refused and not cut down to a number.
    const struct {
        const char* text;
        bool refused;
    } cases[] = {{"32768", true}, {"-32769", true}, {"1.5", true}, {"abc", true}, {"32767", false}, {"-32768", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Input 1 has no channel, so its value field is the source in use and gets checked.
        record = Entry(kAdd, 0, 0, 0, 1);
        auto detail = Open();
        detail->EditSourceValue1->setText(QString::fromLatin1(c.text));
        const std::vector<PromptRequest> asked = Ok(*detail);
        EXPECT_EQ(detail->result() == QDialog::Accepted, !c.refused);
        if (c.refused) {
            ASSERT_EQ(asked.size(), 1u);
            // The prompt has to name the field at fault as well as the range, as there are two
            // value fields.
            EXPECT_TRUE(asked[0].Text.contains(QStringLiteral("source value 1"))) << asked[0].Text.toStdString();
            EXPECT_TRUE(asked[0].Text.contains(QStringLiteral("between -32768 and 32767"))) << asked[0].Text.toStdString();
            detail->reject();
        } else {
            EXPECT_EQ(record.Value1, QString::fromLatin1(c.text).toInt());
        }
    }
}

TEST_F(ChannelAssignsDetailTest, OkNeedsAnOutputOrAConditionResult)
{
    // Both inputs are constants, so no question about channels or units can come before the one
    // about the output.
    record = Entry(kAdd, 0, 1, 0, 2);
    record.Output.ID = 0;
    auto detail = Open();
    std::vector<PromptRequest> asked = Ok(*detail);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, QStringLiteral("You must select an output channel to proceed."));
    // The editor turns to the output page, where the missing choice is made, unlike the division
    // fault above, which stays on the inputs.
    EXPECT_EQ(detail->PageControl1->currentWidget(), detail->TabSheetOutput);
    EXPECT_NE(detail->result(), QDialog::Accepted);
    detail->reject();

    // A condition result can stand in for the output: with Output.ID still 0 the entry is now
    // accepted.
    record.ConditionResult.ID = kCondResult;
    auto resultOnly = Open();
    EXPECT_TRUE(Ok(*resultOnly).empty());
    EXPECT_EQ(resultOnly->result(), QDialog::Accepted);
    EXPECT_EQ(record.ConditionResult.ID, kCondResult);

    // An unchecked condition result stores none, and then the output is missing again.
    auto unchecked = Open();
    // The record still holds kCondResult from the OK before. OK must go by the box and ignore that
    // channel, or this entry would pass again without an output.
    SetCheckedNoClick(unchecked->CheckBoxConditionResult, false);
    asked = Ok(*unchecked);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, QStringLiteral("You must select an output channel to proceed."));
    unchecked->reject();
}

TEST_F(ChannelAssignsDetailTest, InputChannelsMustBeChosenAndNotGeneratedOnesQuestioned)
{
    record = Entry(kAdd, 0, 0, kWheelSpeed, 0);
    auto detail = Open();
    // Switches input 1 from value to channel while its ID is still 0, so the source is chosen but
    // no channel is.
    detail->RadioButtonSourceChannel1->click();
    EXPECT_TRUE(detail->ButtonSelectSourceChannel1->isEnabled());
    std::vector<PromptRequest> asked = Ok(*detail);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, QStringLiteral("You must select an Input channel."));
    detail->reject();

    const QString question = QStringLiteral("The second Input channel is not being generated.\n\n"
                                            "Do you want to change your selection now ?");
    record = Entry(kAdd, kWheelSpeed, 0, kVehicleSpeed, 0);
    auto second = Open();
    // The question is whether the user wants to change the selection, so Yes is the answer that
    // keeps the editor open and No is the one that carries on to the remaining checks.
    asked = Ok(*second, IDYES);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, question);
    EXPECT_EQ(asked[0].Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_NE(second->result(), QDialog::Accepted);
    // The same editor is asked again, so the answer Yes must not have marked the channel as
    // settled.
    asked = Ok(*second, IDNO);
    ASSERT_EQ(asked.size(), 1u) << "No goes on, and the units match";
    EXPECT_EQ(second->result(), QDialog::Accepted);

    // Absolute has a single input, and the text then says "The Input channel", where the entry
    // above was told about the second one.
    record = Entry(kAbsolute, kVehicleSpeed, 0, 0, 0);
    auto first = Open();
    asked = Ok(*first, IDYES);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, QStringLiteral("The Input channel is not being generated.\n\n"
                                            "Do you want to change your selection now ?"));
    first->reject();

    // Input 1 is a valid channel here, so the check gets as far as input 2 and asks for that one
    // in its own words.
    record = Entry(kAdd, kWheelSpeed, 0, 0, 0);
    auto missing = Open();
    missing->RadioButtonSourceChannel2->click();
    asked = Ok(*missing);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, QStringLiteral("You must select a second Input channel for this operation."));
    missing->reject();
}

TEST_F(ChannelAssignsDetailTest, ValueFieldsAreCheckedAsTheyLoseTheFocus)
{
    record = Entry(kAdd, 0, 0, 0, 0);
    auto detail = Open();
    detail->EditSourceValue2->setText(QStringLiteral("40000"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // The check is called directly and does not depend on real focus events. 40000 is above 32767,
    // so one prompt is due.
    detail->ValidateOnExit(detail->EditSourceValue2);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("source value 2")));
    // Empty fields and a move to Cancel are not checked.
    detail->EditSourceValue2->clear();
    // An empty field is let go without a prompt, so a user may clear it and move on.
    detail->ValidateOnExit(detail->EditSourceValue2);
    // A widget can take the focus when its window is shown, hence show() before setFocus() and the
    // wait for it. The field holds 40000 again, so it is the focus on Cancel alone that keeps the
    // prompt away.
    detail->show();
    detail->EditSourceValue2->setText(QStringLiteral("40000"));
    detail->ButtonCancel->setFocus();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return detail->ButtonCancel->hasFocus(); }));
    detail->ValidateOnExit(detail->EditSourceValue2);
    // Still the one prompt from the first check: neither the empty field nor the move to Cancel
    // added another.
    EXPECT_EQ(prompts.Asked().size(), 1u);
    detail->reject();
}

TEST_F(ChannelAssignsDetailTest, OkKeepsTheEditorsIdentifierChangesAndCancelDropsThem)
{
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        config.Document.BeginIdentChanges(); // the list window's level
        record = Entry(kAdd, 0, 1, 0, 2);
        // The output starts as a channel other than the one picked below, so the change yields one
        // added and one removed identifier.
        record.Output.ID = kCondResult;
        {
            auto detail = Open();
            kvrtest::ModalDialogDriver driver;
            driver.Then([](QWidget& picker) {
                auto& form = dynamic_cast<TFormChannelSelect&>(picker);
                form.ChannelSelect->SelectChannel(kMathsOut, -1, false);
                form.ButtonOk->click();
            });
            // click() returns after the picker has closed, with the step queued above having made
            // the choice.
            detail->ButtonSelectToChannel->click();
            EXPECT_EQ(detail->EditToChannel->text(), QStringLiteral("Maths Out"));
            // The level opened above counts as 1 and the editor adds its own, giving 2. Sets are
            // addressed from 0, so index 1 is the editor's and index 0 the list window's.
            EXPECT_EQ(config.Document.GetIdentLevel(), 2);
            EXPECT_EQ(config.Document.GetAddedIdents(1).count(kMathsOut), 1u);
            EXPECT_EQ(config.Document.GetRemovedIdents(1).count(kCondResult), 1u);
            if (ok)
                EXPECT_TRUE(Ok(*detail).empty());
            else
                detail->ButtonCancel->click();
        }
        // The editor's level is gone either way. After OK its changes have moved to the level
        // below, where kMathsOut is found at index 0; after Cancel that set lacks it.
        EXPECT_EQ(config.Document.GetIdentLevel(), 1);
        EXPECT_EQ(config.Document.GetAddedIdents(0).count(kMathsOut), ok ? 1u : 0u);
        EXPECT_EQ(record.Output.ID, ok ? kMathsOut : kCondResult);
        // Ends the level begun at the top of the loop. Otherwise the second pass would start from
        // 1 and find 3 where it expects 2.
        config.Document.ResetIdentChanges();
    }
}

TEST_F(ChannelAssignsDetailTest, UncheckingTheConditionResultClearsItsChannel)
{
    record = Entry(kAdd, 0, 1, 0, 2);
    record.ConditionResult.ID = kCondResult;
    auto detail = Open();
    EXPECT_TRUE(detail->EditConditionResultChannel->isEnabled());
    detail->CheckBoxConditionResult->click();
    EXPECT_FALSE(detail->CheckBoxConditionResult->isChecked());
    // Unchecking by a click empties the working copy and the field straight away, and the lost
    // channel is noted as a removed identifier.
    EXPECT_EQ(detail->Entry().ConditionResult.ID, 0);
    EXPECT_EQ(detail->EditConditionResultChannel->text(), QString());
    EXPECT_FALSE(detail->EditConditionResultChannel->isEnabled());
    EXPECT_FALSE(detail->ButtonSelectConditionResultChannel->isEnabled());
    // No list window has opened a level in this test, so the editor's own is the first and has
    // index 0.
    EXPECT_EQ(config.Document.GetRemovedIdents(0).count(kCondResult), 1u);
    detail->CheckBoxConditionResult->click();
    EXPECT_TRUE(detail->ButtonSelectConditionResultChannel->isEnabled());
    detail->reject();
}

} // namespace
