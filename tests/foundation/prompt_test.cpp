#include "foundation/prompt.h"

#include "tests/support/scripted_prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Runs `act` on the real message box once it is up; closes a box left open
// after a bound so a failing case cannot hang the run.
int AskMessageBox(const PromptRequest& request, std::function<void(QMessageBox&)> act)
{
    // Queued before Ask because Ask blocks until the box is answered; the zero timer fires once
    // the box's own event loop runs. If the active modal widget is not a message box, the cast
    // gives null, `act` is skipped and the guard below has to end the wait.
    QTimer::singleShot(0, [act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            act(*box);
    });
    // The guard is a local object, so returning from Ask in time destroys it and its pending
    // time-out with it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "message box left open";
            box->close();
        }
    });
    guard.start(10000);
    CMessageBoxPrompt prompt;
    return prompt.Ask(request);
}

QStringList ButtonTexts(const QMessageBox& box, const std::vector<int>& order)
{
    // Standard buttons in button order, read back by their roles.
    QStringList texts;
    // A button that is not there adds a placeholder instead of being skipped, so the texts stay
    // aligned with `order`. An answer outside the four cases, such as IDRETRY, keeps NoButton and
    // ends up as the placeholder too.
    for (int answer : order) {
        QMessageBox::StandardButton standard = QMessageBox::NoButton;
        switch (answer) {
        case IDOK: standard = QMessageBox::Ok; break;
        case IDCANCEL: standard = QMessageBox::Cancel; break;
        case IDYES: standard = QMessageBox::Yes; break;
        case IDNO: standard = QMessageBox::No; break;
        default: break;
        }
        QAbstractButton* button = box.button(standard);
        texts << (button ? button->text() : QString("<missing>"));
    }
    return texts;
}

TEST(PromptButtons, FollowTheStyleOrder)
{
    // The icon and default-button bits combined into some of these flags must not change the list,
    // which follows from the button style alone. A style that is not known falls back to a single
    // OK.
    EXPECT_EQ(PromptButtons(MB_OK), std::vector<int>({IDOK}));
    EXPECT_EQ(PromptButtons(MB_OKCANCEL | MB_ICONWARNING), std::vector<int>({IDOK, IDCANCEL}));
    EXPECT_EQ(PromptButtons(MB_ABORTRETRYIGNORE), std::vector<int>({IDABORT, IDRETRY, IDIGNORE}));
    EXPECT_EQ(PromptButtons(MB_YESNOCANCEL | MB_ICONWARNING), std::vector<int>({IDYES, IDNO, IDCANCEL}));
    EXPECT_EQ(PromptButtons(MB_YESNO | MB_DEFBUTTON2), std::vector<int>({IDYES, IDNO}));
    EXPECT_EQ(PromptButtons(MB_RETRYCANCEL), std::vector<int>({IDRETRY, IDCANCEL}));
    EXPECT_EQ(PromptButtons(0x000F), std::vector<int>({IDOK})) << "unknown style";
}

TEST(PromptSeam, InstalledSeamAnswersAndThePreviousOneComesBack)
{
    // The address is taken before the scripted prompts exist, so the last check can tell that
    // leaving the scope restored this very object.
    IPromptSeam* before = &GetPromptSeam();
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDRETRY);
        EXPECT_EQ(&GetPromptSeam(), &prompts);
        EXPECT_EQ(ShowMessageBox("Device not found", "Connect", MB_RETRYCANCEL | MB_ICONWARNING), IDRETRY);
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text, "Device not found");
        EXPECT_EQ(prompts.Last().Caption, "Connect");
        EXPECT_EQ(prompts.Last().Flags, MB_RETRYCANCEL | MB_ICONWARNING);
    }
    EXPECT_EQ(&GetPromptSeam(), before);
}

TEST(MessageBoxPrompt, ShowsTextCaptionIconAndDefaultButton)
{
    PromptRequest request;
    request.Text = "Save <b>changes</b>?\r\nNow";
    request.Caption = "KVR Manager";
    request.Flags = MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2;
    // The callback copies the properties into these locals while the box is up, and they are
    // compared after it has been answered.
    QString text, caption, defaultText;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    const int answer = AskMessageBox(request, [&](QMessageBox& box) {
        text = box.text();
        caption = box.windowTitle();
        format = box.textFormat();
        icon = box.icon();
        defaultText = box.defaultButton() ? box.defaultButton()->text() : QString();
        box.button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(answer, IDYES);
    // The line break \r\n arrives as a single \n, while the <b> tags stay visible as typed because
    // the format is plain text.
    EXPECT_EQ(text, "Save <b>changes</b>?\nNow");
    EXPECT_EQ(format, Qt::PlainText) << "entries and file names are never markup";
    EXPECT_EQ(caption, "KVR Manager");
    EXPECT_EQ(icon, QMessageBox::Warning);
    // The expected label comes from a fresh box, so the test does not depend on how the style or
    // language words it. MB_DEFBUTTON2 means the second of Yes, No and Cancel, which is No.
    EXPECT_EQ(defaultText, QMessageBox().addButton(QMessageBox::No)->text());
}

TEST(MessageBoxPrompt, RenamedButtonsKeepTheirAnswers)
{
    PromptRequest request;
    request.Text = "Changes have been made.";
    request.Caption = "New Configuration";
    request.Flags = MB_YESNOCANCEL | MB_ICONWARNING;
    // Texts belong to buttons by position: the first goes to Yes and the second to No, while
    // Cancel is expected to keep its standard label.
    request.ButtonTexts = {"&Save", "&Discard", ""};
    const QString standardCancel = QMessageBox().addButton(QMessageBox::Cancel)->text();

    struct Case {
        QMessageBox::StandardButton click;
        int answer;
    };
    // A new box is opened for each click, since one box gives one answer. The answer must follow
    // the button's role and not its new label, so "&Discard" still returns IDNO.
    for (const Case& c : {Case{QMessageBox::Yes, IDYES}, Case{QMessageBox::No, IDNO},
                          Case{QMessageBox::Cancel, IDCANCEL}}) {
        QStringList texts;
        const int answer = AskMessageBox(request, [&](QMessageBox& box) {
            texts = ButtonTexts(box, {IDYES, IDNO, IDCANCEL});
            box.button(c.click)->click();
        });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(texts, QStringList({"&Save", "&Discard", standardCancel}));
    }
}

TEST(MessageBoxPrompt, OnlyExistingButtonsAreRenamed)
{
    PromptRequest request;
    request.Text = "Done.";
    request.Flags = MB_OK;
    // MB_OK has one button, so only the first text has a place to go; the other two must neither
    // add buttons nor fail.
    request.ButtonTexts = {"&Close", "second", "third"};
    int buttonCount = 0;
    QString okText;
    const int answer = AskMessageBox(request, [&](QMessageBox& box) {
        buttonCount = static_cast<int>(box.buttons().size());
        okText = box.button(QMessageBox::Ok)->text();
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(buttonCount, 1);
    EXPECT_EQ(okText, "&Close");
}

TEST(MessageBoxPrompt, TimeOutPressesTheChosenButton)
{
    PromptRequest request;
    request.Text = "Continue?";
    request.Flags = MB_YESNO;
    request.Timeout = 20;
    // The button number counts from 1, so 2 picks No from Yes and No. The callback clicks nothing,
    // and a box that did not time out would be closed by the guard, which records a failure.
    request.TimeoutButton = 2;
    EXPECT_EQ(AskMessageBox(request, [](QMessageBox&) {}), IDNO);
}

TEST(MessageBoxPrompt, ClosingAnswersCancelOrTheOnlyButton)
{
    PromptRequest request;
    request.Text = "Closed without a click";
    request.Flags = MB_YESNOCANCEL;
    // reject() ends the box without a click. With several buttons the answer is Cancel; with OK
    // alone, it is OK.
    EXPECT_EQ(AskMessageBox(request, [](QMessageBox& box) { box.reject(); }), IDCANCEL);
    request.Flags = MB_OK | MB_ICONINFORMATION;
    EXPECT_EQ(AskMessageBox(request, [](QMessageBox& box) { box.reject(); }), IDOK);
}

} // namespace

namespace {

// Where the box stood while it was up, relative to the window that asked.
struct Placement {
    QRect box;
    QWidget* parent = nullptr;
};

Placement AskAndPlace(const QString& text = QStringLiteral("The configuration was read."))
{
    Placement seen;
    PromptRequest request;
    request.Text = text;
    request.Caption = QStringLiteral("Get Configuration");
    request.Flags = MB_OK | MB_ICONINFORMATION;
    AskMessageBox(request, [&](QMessageBox& box) {
        // The geometry has to be read before the click that ends the box. The frame is included,
        // so centres are compared with the title bar counted in.
        seen.box = box.frameGeometry();
        seen.parent = box.parentWidget();
        box.button(QMessageBox::Ok)->click();
    });
    return seen;
}

// A box asked for after the window that asked went away (a progress window
// closed at the end of a transfer) stands on the window still shown, never
// in the corner of the screen.
TEST(MessageBoxPrompt, ABoxIsCentredOnAWindowStillShown)
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    main.setGeometry(300, 200, 700, 500);
    main.show();
    {
        QWidget progress;
        // The two windows are far apart on purpose: their centres lie about 910 pixels from each
        // other in Manhattan length, so a box placed on the wrong one cannot pass the limit of 60.
        progress.setGeometry(20, 20, 200, 100);
        progress.show();
        QApplication::setActiveWindow(&progress);
        // The progress window is hidden but not destroyed, so it could still be picked as parent
        // if visibility were ignored.
        progress.hide();
        const Placement seen = AskAndPlace();
        EXPECT_EQ(seen.parent, &main);
        EXPECT_LE((seen.box.center() - main.frameGeometry().center()).manhattanLength(), 60)
            << "box at " << seen.box.x() << "," << seen.box.y();
    }
    // With the main window active the box stands on it too.
    QApplication::setActiveWindow(&main);
    const Placement active = AskAndPlace();
    EXPECT_EQ(active.parent, &main);
    EXPECT_LE((active.box.center() - main.frameGeometry().center()).manhattanLength(), 60);
    main.hide();
    // With no window shown, the box stands in the middle of the screen.
    const Placement alone = AskAndPlace();
    EXPECT_EQ(alone.parent, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((alone.box.center() - screen.center()).manhattanLength(), 60)
        << "box at " << alone.box.x() << "," << alone.box.y();
}

// A text too long for one line is wrapped as the box is shown, which makes
// the box narrower and taller than it was before: it still stands on the
// centre of the window that asked, in both directions.
TEST(MessageBoxPrompt, AWrappedBoxIsCentredOnTheWindowThatAsked)
{
    QWidget main;
    main.setGeometry(40, 30, 700, 500);
    main.show();
    QApplication::setActiveWindow(&main);
    const QString shortText = QStringLiteral("Sent.");
    const QString longText =
        QStringLiteral("The configuration stored in the KVR was not sent from this installation of the manager.\n"
                       "You should ensure that details editor settings have been entered correctly for this "
                       "installation.\n\nAre you sure you want to send the new configuration ?");
    for (const QString& text : {shortText, longText}) {
        const Placement seen = AskAndPlace(text);
        const QPoint offset = seen.box.center() - main.frameGeometry().center();
        // One pixel is allowed per axis because centres are whole numbers, and an odd and an even
        // width cannot share an exact middle.
        EXPECT_LE(std::abs(offset.x()), 1) << text.left(20).toStdString() << ": box at " << seen.box.x() << ","
                                           << seen.box.y() << " size " << seen.box.width() << "x"
                                           << seen.box.height();
        EXPECT_LE(std::abs(offset.y()), 1) << text.left(20).toStdString() << ": box at " << seen.box.x() << ","
                                           << seen.box.y() << " size " << seen.box.width() << "x"
                                           << seen.box.height();
    }
}

// A window that stands partly off the screen gets its box on the screen,
// as near its centre as the screen allows.
TEST(MessageBoxPrompt, ABoxStaysOnTheScreenBesideAWindowPartlyOffIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    // Only the rightmost 100 of the 700 pixels are on the screen, which puts the window's centre
    // about 250 pixels beyond the left edge. The box must therefore stop exactly at that edge,
    // while its height still fits and stays centred.
    main.setGeometry(screen.left() - 600, screen.top() + 40, 700, 400);
    main.show();
    QApplication::setActiveWindow(&main);
    const Placement seen = AskAndPlace();
    EXPECT_EQ(seen.parent, &main);
    EXPECT_EQ(seen.box.left(), screen.left()) << "box at " << seen.box.x() << "," << seen.box.y();
    EXPECT_LE(std::abs(seen.box.center().y() - main.frameGeometry().center().y()), 1);
}

} // namespace
