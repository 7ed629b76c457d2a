/*
 * Puts up real message boxes, renames their buttons or lets a time-out press one, and checks which
 * answer comes back. ShowCustomMessageBox asks through the prompt seam; ShowRealBox scripts that
 * seam to run the real prompt and queues an action that runs inside the box's modal loop, after
 * the customisation message. The TempControlTest cases leave out the prompt and send the
 * customisation straight to a control while an ordinary box is on screen.
 */
#include "app/dialogs/custom_message_box.h"

#include "foundation/prompt.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The buttons of a box in the order it made them.
std::vector<QAbstractButton*> Buttons(QWidget* box)
{
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
        buttons.push_back(button);
    return buttons;
}

QStringList ButtonTexts(QWidget* box)
{
    QStringList texts;
    for (QAbstractButton* button : Buttons(box))
        texts << button->text();
    return texts;
}

// Standard captions can differ with platform and language, so they are read from a real button
// instead of being written into the tests.
QString StandardText(QMessageBox::StandardButton which)
{
    QMessageBox box;
    return box.addButton(which)->text();
}

// Receivers of the posted customisation message, by class.
class CustomiseRecorder : public QObject {
public:
    // A filter on the application sees the events of all objects in its thread, so the receiver
    // need not be known beforehand.
    CustomiseRecorder() { qApp->installEventFilter(this); }
    ~CustomiseRecorder() override { qApp->removeEventFilter(this); }
    QStringList Receivers;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Keeps the class name and not the pointer, so the record stays valid after the receiver
        // is gone. Returning false below lets the message reach it.
        if (event->type() == static_cast<QEvent::Type>(WM_CUSTOMISE_MESSAGE_BOX))
            Receivers << watched->metaObject()->className();
        return false;
    }
};

// Shows the real message box; `act` runs once it is up and customised (it
// gets the box, or null when there is none). A box left open is closed after a
// bound so that a failing case cannot hang the run.
int ShowRealBox(kvrtest::ScriptedPrompts& prompts, std::function<void(QMessageBox*)> act,
                const std::function<int()>& show)
{
    prompts.Then([act](const PromptRequest& request) {
        // Queued behind the customisation message, which was posted first.
        QMetaObject::invokeMethod(qApp, [act] {
            // The cast gives null both when no modal widget is up and when it is not a message
            // box.
            act(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        }, Qt::QueuedConnection);
        // Lives on the stack until Ask returns, so once the box is closed the guard is gone and
        // cannot reject a later one.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "message box left open";
                box->reject();
            }
        });
        guard.start(10000);
        CMessageBoxPrompt real;
        // Blocks in the box's own event loop; the queued action and the guard run from there.
        return real.Ask(request);
    });
    return show();
}

TEST(CustomMessageBox, RenamedButtonsKeepTheirAnswers)
{
    struct Case {
        int clicked; // index of the button clicked
        int expected;
    };
    // Each pass clicks another button: positions 0, 1 and 2 must still answer yes, no and cancel
    // under their new names.
    for (const Case& c : {Case{0, IDYES}, Case{1, IDNO}, Case{2, IDCANCEL}}) {
        // New for every pass, so Receivers and Last() speak of this box alone.
        kvrtest::ScriptedPrompts prompts;
        CustomiseRecorder recorder;
        QStringList seen;
        const int answer = ShowRealBox(
            prompts,
            [&](QMessageBox* box) {
                // A failed ASSERT leaves only this lambda, not the test; a box that is still open
                // is then closed by the guard.
                ASSERT_TRUE(box);
                seen = ButtonTexts(box);
                if (c.clicked == 0)
                    box->grab().save(kvrtest::ArtefactPath("custom_message_box.png"));
                Buttons(box).at(c.clicked)->click();
            },
            [] {
                // The two zeros at the end ask for no time-out and name no button for it.
                return ShowCustomMessageBox("Save changes to the configuration?", "New Configuration",
                                            MB_YESNOCANCEL | MB_ICONWARNING, "&Save", "&Discard", "&Keep Editing",
                                            0, 0);
            });
        EXPECT_EQ(seen, QStringList({"&Save", "&Discard", "&Keep Editing"}));
        EXPECT_EQ(answer, c.expected) << "button " << c.clicked;
        EXPECT_EQ(recorder.Receivers, QStringList({"TempControl"})) << "one posted customisation";
        EXPECT_EQ(prompts.Last().Caption, "New Configuration");
        EXPECT_EQ(prompts.Last().Flags, MB_YESNOCANCEL | MB_ICONWARNING);
    }
}

TEST(CustomMessageBox, EmptyTextKeepsTheStandardCaption)
{
    kvrtest::ScriptedPrompts prompts;
    QStringList seen;
    const int answer = ShowRealBox(
        prompts,
        [&](QMessageBox* box) {
            ASSERT_TRUE(box);
            seen = ButtonTexts(box);
            Buttons(box).at(1)->click();
        },
        [] { return ShowCustomMessageBox("Exit?", "KVR Manager", MB_YESNOCANCEL, "", "&Discard", "", 0, 0); });
    // Only the second text was given, so the first and third buttons keep their captions.
    EXPECT_EQ(seen, QStringList({StandardText(QMessageBox::Yes), "&Discard", StandardText(QMessageBox::Cancel)}));
    EXPECT_EQ(answer, IDNO);
}

TEST(CustomMessageBox, OneButtonBoxTakesOnlyTheFirstText)
{
    kvrtest::ScriptedPrompts prompts;
    QStringList seen;
    const int answer = ShowRealBox(
        prompts,
        [&](QMessageBox* box) {
            ASSERT_TRUE(box);
            seen = ButtonTexts(box);
            Buttons(box).at(0)->click();
        },
        [] { return ShowCustomMessageBox("Finished.", "Upgrade", MB_OK, "&Fine", "Two", "Three", 0, 0); });
    // An MB_OK box has one button, so the second and third texts have nothing to rename.
    EXPECT_EQ(seen, QStringList({"&Fine"}));
    EXPECT_EQ(answer, IDOK);
}

TEST(CustomMessageBox, TimeOutPressesItsButton)
{
    kvrtest::ScriptedPrompts prompts;
    // QPointer turns null when the box is destroyed, so it can be tested after the call without
    // touching freed memory.
    QPointer<QMessageBox> shown;
    const int answer = ShowRealBox(
        prompts, [&](QMessageBox* box) { shown = box; },
        [] { return ShowCustomMessageBox("Keep the new settings?", "Display", MB_YESNO, "", "", "", 50, 2); });
    // Time-out buttons count from 1, unlike the indexes into Buttons: 2 in a yes/no box is No.
    EXPECT_EQ(answer, IDNO) << "nobody clicked: the time-out pressed button 2";
    EXPECT_TRUE(shown.isNull()) << "the box is gone";

    kvrtest::ScriptedPrompts renamed;
    // The same with a renamed button: pressing number 1 answers IDYES although it reads "&Save".
    const int save = ShowRealBox(
        renamed, [](QMessageBox*) {},
        [] {
            return ShowCustomMessageBox("Save?", "Closing", MB_YESNOCANCEL, "&Save", "&Discard", "", 50, 1);
        });
    EXPECT_EQ(save, IDYES);
}

TEST(CustomMessageBox, ScriptedAnswersSeeTheQuestionAsAsked)
{
    kvrtest::ScriptedPrompts prompts;
    // A plain answer instead of a function: no real box is shown, and the request is only
    // recorded.
    prompts.Then(IDNO);
    EXPECT_EQ(ShowCustomMessageBox("Save?", "Open Configuration", MB_YESNOCANCEL | MB_ICONWARNING, "&Save",
                                   "&Discard", "", 0, 0),
              IDNO);
    const PromptRequest asked = prompts.Last();
    EXPECT_EQ(asked.Text, "Save?");
    EXPECT_EQ(asked.ButtonTexts[0], "&Save");
    EXPECT_EQ(asked.ButtonTexts[1], "&Discard");
    EXPECT_EQ(asked.ButtonTexts[2], "");
}

// ---- the hidden control on its own -------------------------------------------

class TempControlTest : public ::testing::Test {
protected:
    // Shown without a modal loop, so the test body goes on while the box is up. The captions are
    // noted before any customisation.
    void SetUp() override
    {
        box.setWindowTitle("Confirm");
        box.setText("Go on?");
        box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::No);
        box.show();
        standard = ButtonTexts(&box);
    }

    void Customise(TempControl& control, const CUSTOMMESSAGEBOX_INFO& info)
    {
        // The event points to the caller's info. sendEvent returns only after the control has
        // handled it, so both may live on the stack.
        CCustomiseMessageBoxEvent message(&info);
        QCoreApplication::sendEvent(&control, &message);
    }

    QMessageBox box;
    QStringList standard;
};

TEST_F(TempControlTest, TimerStartsOnlyForAButtonThatExists)
{
    struct Case {
        int timeOut;
        int button;
        bool running;
    };
    // The box has two buttons, so 0, 3 and -1 name none of them, and a time of 0 means no
    // time-out. The valid cases use 60000 ms so that nothing fires during the test.
    for (const Case& c : {Case{0, 1, false}, Case{500, 0, false}, Case{500, 3, false}, Case{500, -1, false},
                          Case{60000, 2, true}, Case{60000, 1, true}}) {
        TempControl control;
        CUSTOMMESSAGEBOX_INFO info;
        info.Caption = "Confirm";
        info.TimeOut = c.timeOut;
        info.TimeOutButton = c.button;
        Customise(control, info);
        // The box is found by its caption even when no timer is started.
        EXPECT_EQ(control.DialogWindow(), &box);
        EXPECT_EQ(control.TimerRunning(), c.running) << c.timeOut << " ms, button " << c.button;
    }
    EXPECT_TRUE(box.isVisible()) << "no time-out fired";
}

TEST_F(TempControlTest, NoBoxWithTheCaptionChangesNothing)
{
    TempControl control;
    CUSTOMMESSAGEBOX_INFO info;
    info.Caption = "Something Else";
    info.Button1Text = "&Save";
    info.TimeOut = 10;
    info.TimeOutButton = 1;
    Customise(control, info);
    EXPECT_EQ(control.DialogWindow(), nullptr);
    EXPECT_FALSE(control.TimerRunning());
    // The caption matches no window, so neither the new text nor the time-out is applied to the
    // visible box.
    EXPECT_EQ(ButtonTexts(&box), standard);
}

TEST_F(TempControlTest, RenamesAndPressesButtonsOfTheBox)
{
    QAbstractButton* clicked = nullptr;
    QObject::connect(&box, &QMessageBox::buttonClicked, [&](QAbstractButton* button) { clicked = button; });
    {
        TempControl control;
        CUSTOMMESSAGEBOX_INFO info;
        info.Caption = "Confirm";
        info.Button2Text = "&Later";
        info.TimeOut = 20;
        info.TimeOutButton = 2;
        Customise(control, info);
        // Button1Text was left unset, so the first button keeps its standard caption.
        EXPECT_EQ(ButtonTexts(&box), QStringList({standard[0], "&Later"}));
        ASSERT_TRUE(control.TimerRunning());
        ASSERT_TRUE(kvrtest::WaitFor([&] { return clicked != nullptr; }));
        EXPECT_FALSE(control.TimerRunning()) << "the timer fires once";
    }
    EXPECT_EQ(clicked, Buttons(&box).at(1));
}

TEST_F(TempControlTest, DestroyingTheControlStopsItsTimer)
{
    bool clicked = false;
    QObject::connect(&box, &QMessageBox::buttonClicked, [&](QAbstractButton*) { clicked = true; });
    {
        TempControl control;
        CUSTOMMESSAGEBOX_INFO info;
        info.Caption = "Confirm";
        info.TimeOut = 1;
        info.TimeOutButton = 1;
        Customise(control, info);
        // No events run between Customise and the end of this block, so even a 1 ms timer is still
        // pending when the control is destroyed.
        ASSERT_TRUE(control.TimerRunning());
    }
    // Another timer of the same length, started later, proves the time passed.
    bool later = false;
    // 20 ms is well past the 1 ms time-out, so a timer that survived the control would have
    // clicked by then.
    QTimer::singleShot(20, [&] { later = true; });
    ASSERT_TRUE(kvrtest::WaitFor([&] { return later; }));
    EXPECT_FALSE(clicked);
}

} // namespace
