/*
 * Tests progress reporting from the arithmetic up to the windows that show it. Callers work
 * through IProgress: a stage is begun with an end position and a step count, and each step is
 * turned into a position from 0 to 100. A moved position updates the widgets and pumps the event
 * queue, which is how a click on Cancel gets through while the operation holds the thread. Nested
 * sections map their own 0 to 100 onto a part of a parent, and the multi-stage window gives each
 * row an independent position. PumpProbe and ProgressWidgets let the tests watch the pumping and
 * the widgets without a real window.
 */
#include "app/controls/widget_progress.h"
#include "app/dialogs/progress_multi.h"
#include "app/dialogs/progress_simple.h"

#include "app/controls/std_controls.h"
#include "foundation/nonblocking_modal_dlg_mgr.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Counts the events posted to it that have been processed: shows whether a
// progress call pumped the queue.
class PumpProbe : public QObject {
public:
    // postEvent takes ownership of the heap-allocated event. It is delivered when the queue is
    // processed, so the count stays put until something pumps.
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    int Delivered() const { return m_delivered; }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) {
            ++m_delivered;
            return true;
        }
        return QObject::event(event);
    }

private:
    int m_delivered = 0;
};

// A bar and labels as a window would own them.
struct ProgressWidgets {
    // Must stay the first member: members are initialised in declaration order and the widgets
    // below take it as parent. It also deletes them, after the progress object that points at them
    // is gone.
    QWidget owner;
    QProgressBar* bar = new QProgressBar(&owner);
    QLabel* operation = new QLabel(&owner);
    QLabel* percent = new QLabel(&owner);
    QLabel* detail = new QLabel(&owner);
    QPushButton* cancel = new QPushButton("Cancel", &owner);
    CProgressImpl progress{&owner, bar, operation, percent, detail};

    // The cancel button is handed over separately; without this call the progress object has no
    // button to enable or caption.
    ProgressWidgets() { progress.SetCancelButton(cancel); }
};

// The result -1 has two meanings: a failure, as with a zero divisor or a result beyond 32 bits,
// and a genuine value, as when -1 * 1 / 2 = -0.5 rounds away from zero.
TEST(MulDiv, RoundsToNearestAndFailsAsWindowsDoes)
{
    struct Case {
        int number, numerator, denominator, expected;
    };
    const Case cases[] = {
        {1, 40, 4, 10},
        {2, 40, 3, 27},   // 26.67
        {1, 40, 3, 13},   // 13.33
        {1, 1, 2, 1},     // a half goes away from zero
        {-1, 1, 2, -1},
        {3, -1, 2, -2},
        {7, 0, 3, 0},
        {5, 10, 0, -1},   // no steps
        {std::numeric_limits<int>::max(), 2, 1, -1}, // beyond 32 bits
        {std::numeric_limits<int>::max(), 4, 2, -1},
        {1 << 20, 1 << 20, 1 << 10, 1 << 30}, // the product needs 64 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

// The stage arithmetic is the same for the window's progress and a row of the
// multi-stage window.
class StageArithmetic : public ::testing::TestWithParam<const char*> {
protected:
    // Builds just one of the two holders, and the tests reach its progress through Progress(). The
    // holder is a fixture member, so the raw pointer stays valid for the whole test.
    void SetUp() override
    {
        // The parameter is a const char*, so it is wrapped in a string to compare the text and not
        // the addresses.
        if (std::string(GetParam()) == "window") {
            m_widgets = std::make_unique<ProgressWidgets>();
            m_progress = &m_widgets->progress;
        } else {
            m_multi = std::make_unique<TFormProgressMulti>(nullptr);
            m_progress = m_multi->AddStage("Logger");
        }
    }

    IProgress& Progress() { return *m_progress; }

private:
    std::unique_ptr<ProgressWidgets> m_widgets;
    std::unique_ptr<TFormProgressMulti> m_multi;
    IProgress* m_progress = nullptr;
};

// The first argument of BeginStage is the end position, not a length: from 20 to 60 in 4 steps is
// 10 a step.
TEST_P(StageArithmetic, StepsDivideTheStageEvenly)
{
    Progress().SetPercent(20);
    Progress().BeginStage(60, 4);
    EXPECT_EQ(Progress().GetPosition(), 20) << "beginning a stage does not move";
    std::vector<int> positions;
    for (int step = 1; step <= 4; ++step) {
        Progress().StageStep(step);
        positions.push_back(Progress().GetPosition());
    }
    EXPECT_EQ(positions, std::vector<int>({30, 40, 50, 60}));
}

TEST_P(StageArithmetic, StepPositionsRoundToNearest)
{
    Progress().SetPercent(20);
    Progress().BeginStage(60, 3);
    Progress().StageStep(2);
    // Two of three steps over 40 units is 26.67, rounded to 27, and the start of 20 is added.
    EXPECT_EQ(Progress().GetPosition(), 47);
}

// With no steps to divide by, the stage offset is the -1 that MulDiv gives for a zero divisor, so
// any step number lands on 20 - 1 = 19.
TEST_P(StageArithmetic, StageWithoutStepsLandsOneBelowItsStart)
{
    Progress().SetPercent(20);
    Progress().BeginStage(60, 0);
    Progress().StageStep(1);
    EXPECT_EQ(Progress().GetPosition(), 19);
    Progress().StageStep(3);
    EXPECT_EQ(Progress().GetPosition(), 19);
}

TEST_P(StageArithmetic, ResetFinishAndSetPercentMakeTheStageTheWholeRange)
{
    // After each, the stage is 0 to 100 in one step: step 0 is 0, step 1 is 100.
    const std::function<void(IProgress&)> ends[] = {
        [](IProgress& p) { p.Finish(); },
        [](IProgress& p) { p.Reset(); },
        [](IProgress& p) { p.SetPercent(40); },
    };
    // Holds the position expected right after the call at the same index in ends, so both arrays
    // must keep the same order.
    const int positions[] = {100, 0, 40};
    for (int i = 0; i < 3; ++i) {
        Progress().SetPercent(20);
        Progress().BeginStage(60, 4);
        ends[i](Progress());
        EXPECT_EQ(Progress().GetPosition(), positions[i]) << i;
        // A stage left over from BeginStage(60, 4) would give 20 here and 30 for step 1. After
        // SetPercent(40) the new stage still starts at 0, not at 40.
        Progress().StageStep(0);
        EXPECT_EQ(Progress().GetPosition(), 0) << i;
        Progress().StageStep(1);
        EXPECT_EQ(Progress().GetPosition(), 100) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Progress, StageArithmetic, ::testing::Values("window", "row"));

TEST(ProgressImpl, PercentLabelShowsOneDecimal)
{
    ProgressWidgets w;
    // Each position differs from the one before it, because setting an unchanged position would
    // leave the label alone.
    const std::pair<int, const char*> cases[] = {{53, "53.0%"}, {45, "45.0%"}, {100, "100.0%"}, {0, "0.0%"},
                                                 {1, "1.0%"}};
    for (const auto& [position, text] : cases) {
        w.progress.SetPercent(position);
        EXPECT_EQ(w.percent->text(), QString(text)) << position;
        EXPECT_EQ(w.bar->value(), position);
    }
    EXPECT_EQ(w.bar->maximum(), 100);
}

TEST(ProgressImpl, UnchangedPositionTouchesNothingAndPumpsNothing)
{
    ProgressWidgets w;
    PumpProbe probe;
    w.progress.SetPercent(53);
    // A marker text: if the label were written again, even with the same percentage, the marker
    // would be gone.
    w.percent->setText("untouched");

    // Posted after the first SetPercent, whose own pump would otherwise have delivered it.
    probe.Post();
    w.progress.SetPercent(53);
    w.progress.BeginStage(60, 4);
    w.progress.StageStep(0); // the stage starts where the position stands
    EXPECT_EQ(w.percent->text(), "untouched");
    EXPECT_EQ(probe.Delivered(), 0);

    w.progress.SetPercent(54);
    EXPECT_EQ(w.percent->text(), "54.0%");
    EXPECT_EQ(probe.Delivered(), 1) << "a moved position pumps the queue once";
}

// Between the two calls the widgets still take their new values at once; just the processing of
// the queue waits. EndUpdate then pumps by itself, without a further change.
TEST(ProgressImpl, BeginUpdateHoldsThePumpUntilEndUpdate)
{
    ProgressWidgets w;
    PumpProbe probe;
    w.progress.BeginUpdate();
    probe.Post();
    w.progress.SetOperation("Reading configuration");
    w.progress.SetDetail("Logger :");
    w.progress.SetPercent(30);
    EXPECT_EQ(probe.Delivered(), 0);
    EXPECT_EQ(w.operation->text(), "Reading configuration");
    EXPECT_EQ(w.detail->text(), "Logger :");
    EXPECT_EQ(w.percent->text(), "30.0%");
    w.progress.EndUpdate();
    EXPECT_EQ(probe.Delivered(), 1);

    // The probe keeps a running total, so this second event brings the count to 2.
    probe.Post();
    w.progress.SetOperation("Sending");
    EXPECT_EQ(probe.Delivered(), 2) << "after EndUpdate every change refreshes again";
}

TEST(ProgressImpl, AbsentWidgetsAreSkippedSilently)
{
    QWidget owner;
    CProgressImpl progress(&owner, nullptr, nullptr, nullptr, nullptr);
    PumpProbe probe;
    probe.Post();
    progress.SetOperation("nothing to show it on");
    progress.SetDetail("nor this");
    progress.EnableCancel(true);
    progress.SetCancelCaption("Stop");
    EXPECT_EQ(probe.Delivered(), 0) << "no label, no refresh";
    // The position is kept and the queue pumped even with no bar or label, unlike the texts above,
    // which do nothing without a label.
    progress.SetPercent(10);
    EXPECT_EQ(progress.GetPosition(), 10);
    EXPECT_EQ(probe.Delivered(), 1);
    EXPECT_EQ(progress.GetTitle(), "");
}

TEST(ProgressImpl, CancelButtonAndFlag)
{
    ProgressWidgets w;
    PumpProbe probe;
    probe.Post();
    w.progress.EnableCancel(false);
    EXPECT_FALSE(w.cancel->isEnabled());
    w.progress.SetCancelCaption("Abort");
    EXPECT_EQ(w.cancel->text(), "Abort");
    w.progress.EnableCancel(true);
    EXPECT_TRUE(w.cancel->isEnabled());
    EXPECT_EQ(probe.Delivered(), 0) << "the button changes without a refresh";

    EXPECT_FALSE(w.progress.IsCancelled());
    w.progress.SetCancelled(true);
    EXPECT_TRUE(w.progress.IsCancelled());
    w.progress.SetCancelled(false);
    EXPECT_FALSE(w.progress.IsCancelled());
}

// The 8-bit texts are read as Windows-1252, where byte 0x80 is the euro sign; in Latin-1 it would
// be a control character.
TEST(ProgressImpl, EightBitTextsReachTheLabels)
{
    ProgressWidgets w;
    // The literal is split after \xB0 because C is a hex digit and would otherwise be read as part
    // of the escape.
    w.progress.SetOperation("Lap \xB0" "C \x80");
    EXPECT_EQ(w.operation->text(), QString::fromUtf8("Lap \u00B0C \u20AC"));
}

// Both bounds of a section are inclusive, so 0 to 49 is 50 units wide. 100 percent is therefore
// start plus width, 0 + 50 = 50, which is where the next section begins, while Finish stops at the
// upper bound, 49.
TEST(ProgressNestedSection, MapsOntoItsSectionOfTheParent)
{
    ProgressWidgets w;
    CProgressNestedSection first(0, 49, &w.progress);
    CProgressNestedSection second(50, 99, &w.progress);

    first.SetPercent(100);
    EXPECT_EQ(w.progress.GetPosition(), 50);
    first.SetPercent(50);
    EXPECT_EQ(w.progress.GetPosition(), 25);
    EXPECT_EQ(first.GetPosition(), 50) << "the parent's 25 is half of the first section";
    first.Finish();
    EXPECT_EQ(w.progress.GetPosition(), 49) << "Finish lands on the section's last unit";
    first.Reset();
    EXPECT_EQ(w.progress.GetPosition(), 0);

    second.SetPercent(0);
    EXPECT_EQ(w.progress.GetPosition(), 50);
    second.SetPercent(100);
    EXPECT_EQ(w.progress.GetPosition(), 100);
    second.Reset();
    EXPECT_EQ(w.progress.GetPosition(), 50);
    second.Finish();
    EXPECT_EQ(w.progress.GetPosition(), 99);
}

TEST(ProgressNestedSection, StagesRunInTheParentsUnits)
{
    ProgressWidgets w;
    CProgressNestedSection section(50, 99, &w.progress);
    // Moves the parent to 50, from where the stage below starts. Two steps to the section's 100
    // percent, which is 100 in the parent, then give 75 and 100.
    section.Reset();
    section.BeginStage(100, 2);
    section.StageStep(1);
    EXPECT_EQ(w.progress.GetPosition(), 75);
    section.StageStep(2);
    EXPECT_EQ(w.progress.GetPosition(), 100);

    // Nested twice: the inner half of the second half.
    CProgressNestedSection inner(50, 99, &section);
    // 0 percent of the inner section is 50 percent of the outer one, and that is 50 + 25 = 75 in
    // the parent.
    inner.SetPercent(0);
    EXPECT_EQ(w.progress.GetPosition(), 75);
}

TEST(ProgressNestedSection, ForwardsTextsAndCancel)
{
    ProgressWidgets w;
    CProgressNestedSection section(0, 49, &w.progress);
    section.SetOperation("Erasing");
    section.SetDetail("Device :");
    EXPECT_EQ(w.operation->text(), "Erasing");
    EXPECT_EQ(w.detail->text(), "Device :");
    section.EnableCancel(false);
    EXPECT_FALSE(w.cancel->isEnabled());
    section.SetCancelCaption("Stop");
    EXPECT_EQ(w.cancel->text(), "Stop");
    EXPECT_FALSE(section.IsCancelled());
    w.progress.SetCancelled(true);
    EXPECT_TRUE(section.IsCancelled());
    // The section holds no cancelled flag of its own: setting it on the parent shows through the
    // section, and clearing it here clears the parent's.
    section.SetCancelled(false);
    EXPECT_FALSE(w.progress.IsCancelled());

    TFormProgressSimple form(nullptr, false);
    CProgressNestedSection titled(0, 99, form.GetProgress());
    titled.SetTitle("Sending Configuration");
    EXPECT_EQ(form.windowTitle(), "Sending Configuration");
    EXPECT_EQ(titled.GetTitle(), "Sending Configuration");
}

// A null parent is allowed: changes are dropped and the getters return false, 0 and an empty
// string.
TEST(ProgressNestedSection, WithoutParentDoesNothing)
{
    CProgressNestedSection section(0, 49, nullptr);
    section.BeginUpdate();
    section.SetPercent(100);
    section.BeginStage(80, 2);
    section.StageStep(1);
    section.Finish();
    section.SetCancelled(true);
    section.EndUpdate();
    EXPECT_FALSE(section.IsCancelled());
    EXPECT_EQ(section.GetPosition(), 0);
    EXPECT_EQ(section.GetTitle(), "");
}

TEST(ProgressNestedSection, EmptySectionHasNoPositionOfItsOwn)
{
    ProgressWidgets w;
    // The upper bound is one below the lower, so the width is 39 - 40 + 1 = 0. There is nothing to
    // divide by when reading the position, and each percentage maps to the start, 40.
    CProgressNestedSection empty(40, 39, &w.progress);
    w.progress.SetPercent(60);
    EXPECT_EQ(empty.GetPosition(), 0);
    empty.SetPercent(100);
    EXPECT_EQ(w.progress.GetPosition(), 40);
}

TEST(ProgressCallback, ForwardsStepsAndAlwaysGoesOn)
{
    ProgressWidgets w;
    w.progress.BeginStage(100, 4);
    CProgressCallback callback(&w.progress);
    EXPECT_TRUE(callback.OnProgress(1));
    EXPECT_EQ(w.progress.GetPosition(), 25);
    EXPECT_TRUE(callback.OnProgress(3));
    EXPECT_EQ(w.progress.GetPosition(), 75);
    // A callback built without a progress object accepts steps as well and still tells the caller
    // to go on.
    CProgressCallback none;
    EXPECT_TRUE(none.OnProgress(2));
}

// ---- the one-bar window ------------------------------------------------------

TEST(FormProgressSimple, DesignedComponents)
{
    TFormProgressSimple form(nullptr, true);
    EXPECT_EQ(form.windowTitle(), "Progress");
    EXPECT_EQ(form.width(), 380);
    EXPECT_EQ(form.height(), 121);
    auto* label1 = form.findChild<QLabel*>("Label1");
    auto* bar = form.findChild<QProgressBar*>("ProgressBar1");
    auto* operationLbl = form.findChild<QLabel*>("LabelOperationLbl");
    auto* operation = form.findChild<QLabel*>("LabelOperation");
    auto* cancel = form.findChild<TStdButton*>("ButtonCancel");
    ASSERT_TRUE(label1 && bar && operationLbl && operation && cancel);
    EXPECT_EQ(label1->text(), "Progress :");
    EXPECT_EQ(operationLbl->text(), "Operation :");
    EXPECT_EQ(operation->text(), "Initialising");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(bar->geometry(), QRect(8, 24, 364, 18));
    EXPECT_EQ(cancel->geometry(), QRect(152, 90, 75, 23));
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_TRUE(form.windowFlags() & Qt::Dialog);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint) << "no border icons";
}

TEST(FormProgressSimple, NotCancellableHasNoCancelButton)
{
    TFormProgressSimple form(nullptr, false);
    // The cancellable window is 121 high and its button starts at y = 90, so this height ends
    // exactly where the button row would begin.
    EXPECT_EQ(form.height(), 90);
    EXPECT_TRUE(form.ButtonCancel->isHidden());
    form.GetProgress()->EnableCancel(true);
    EXPECT_FALSE(form.ButtonCancel->isEnabled()) << "the button is not the progress object's";
    // Calls the handler directly, since a click on the disabled button would not reach it.
    form.ButtonCancelClick();
    EXPECT_FALSE(form.GetProgress()->IsCancelled());
}

TEST(FormProgressSimple, CancelIsDisabledUntilTheOperationAllowsIt)
{
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    auto form = std::make_unique<TFormProgressSimple>(&owner, true);
    // Taken before the move below, which leaves form null. The manager then owns the window, and
    // as it is declared after the owner it is destroyed before it.
    TFormProgressSimple* window = form.get();
    CNonBlockingModalDlgMgr manager(std::move(form), &owner);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_FALSE(window->ButtonCancel->isHidden());
    EXPECT_FALSE(window->ButtonCancel->isEnabled());
    // click() does nothing on a disabled QPushButton, so the handler is not run.
    window->ButtonCancel->click();
    EXPECT_FALSE(window->GetProgress()->IsCancelled()) << "a disabled button cannot cancel";
    window->GetProgress()->EnableCancel(true);
    EXPECT_TRUE(window->ButtonCancel->isEnabled());
}

// Values set before the window is shown are lost, so an operation has to set its position after
// show().
TEST(FormProgressSimple, ShowingResetsPositionAndCancelledFlag)
{
    TFormProgressSimple form(nullptr, true);
    IProgress* progress = form.GetProgress();
    progress->SetPercent(40);
    progress->SetCancelled(true);
    form.show();
    EXPECT_EQ(progress->GetPosition(), 0);
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    EXPECT_FALSE(progress->IsCancelled());
}

TEST(FormProgressSimple, TitleAndTextsGoToTheWindow)
{
    TFormProgressSimple form(nullptr, false);
    IProgress* progress = form.GetProgress();
    progress->SetTitle("Retrieving Logged Data");
    EXPECT_EQ(form.windowTitle(), "Retrieving Logged Data");
    EXPECT_EQ(progress->GetTitle(), "Retrieving Logged Data");
    form.SetOperation("Reading block 3");
    EXPECT_EQ(form.LabelOperation->text(), "Reading block 3");
    // This window has no separate detail line: the detail replaces the "Operation :" caption
    // beside the operation text.
    progress->SetDetail("Device :");
    EXPECT_EQ(form.LabelOperationLbl->text(), "Device :");
    progress->SetPercent(64);
    EXPECT_EQ(form.ProgressBar1->value(), 64);
}

TEST(FormProgressSimple, CancellableOperationSeesTheCancelClick)
{
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    auto form = std::make_unique<TFormProgressSimple>(&owner, true);
    TFormProgressSimple* window = form.get();
    CNonBlockingModalDlgMgr manager(std::move(form), &owner);
    IProgress* progress = window->GetProgress();
    progress->SetTitle("Loading Firmware");
    progress->EnableCancel(true);

    // The operation runs in this thread; the click is handled only while a
    // progress refresh processes the queue.
    progress->BeginStage(100, 100);
    int steps = 0;
    for (int step = 1; step <= 100 && !progress->IsCancelled(); ++step) {
        // The click is queued, not made here, so it takes effect when a refresh in this or a later
        // step processes the queue.
        if (step == 30)
            QTimer::singleShot(0, window->ButtonCancel, [window] { window->ButtonCancel->click(); });
        // 100 steps over 100 units move the position by one each time, so no step is skipped as
        // unchanged and each one pumps.
        progress->StageStep(step);
        progress->SetOperation("Block " + std::to_string(step));
        steps = step;
    }
    window->grab().save(kvrtest::ArtefactPath("progress_simple.png"));
    EXPECT_TRUE(progress->IsCancelled());
    // The click is not queued before step 30, so fewer steps would mean a false cancel. The upper
    // limit leaves a few steps for the timer to be served.
    EXPECT_GE(steps, 30);
    EXPECT_LT(steps, 40) << "the operation stopped soon after the click";
    EXPECT_TRUE(window->isVisible()) << "the window stays until its owner frees it";
}

// ---- the multi-stage window --------------------------------------------------

TEST(FormProgressMulti, ClientHeightFollowsTheStagesUpToTwenty)
{
    TFormProgressMulti form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Configuring Logging Devices...");
    EXPECT_EQ(form.height(), 155) << "design height before the first stage";
    EXPECT_EQ(form.width(), 338);
    form.AddStage("Stage 1");
    EXPECT_EQ(form.height(), 83);
    for (int i = 2; i <= 20; ++i)
        form.AddStage("Stage " + std::to_string(i));
    EXPECT_EQ(form.height(), 406);
    for (int i = 21; i <= 25; ++i)
        form.AddStage("Stage " + std::to_string(i));
    EXPECT_EQ(form.height(), 406);
    EXPECT_EQ(form.width(), 338);
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 25);
    EXPECT_EQ(form.ListView1->topLevelItem(24)->text(0), "Stage 25");
    EXPECT_EQ(form.ListView1->geometry(), QRect(8, 8, 321, 406 - 54)) << "anchored on every side";
    EXPECT_EQ(form.LabelOperation->y(), 406 - 21) << "anchored to the bottom";
}

TEST(FormProgressMulti, RefusesEveryCloseRequest)
{
    TFormProgressMulti form(nullptr);
    form.AddStage("Logger");
    form.show();
    ASSERT_TRUE(form.isVisible());
    EXPECT_FALSE(form.close());
    // A new event counts as accepted, so finding it not accepted proves that the window refused
    // it.
    QCloseEvent closeRequest; // what Alt+F4 and the window manager send
    QCoreApplication::sendEvent(&form, &closeRequest);
    EXPECT_FALSE(closeRequest.isAccepted());
    // QDialog turns Escape into reject(), which hides a dialog without a close event, so this
    // route needs its own refusal.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
    // Starts as true so that the false below can only come from the call.
    bool canClose = true;
    form.FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
}

// Operation and detail texts go to the same two labels whichever row sends them, so the last
// writer wins. Positions are kept per row, while titles and cancelling are ignored.
TEST(FormProgressMulti, RowsShareTheWindowsLines)
{
    TFormProgressMulti form(nullptr);
    IProgress* logger = form.AddStage("Logger");
    IProgress* display = form.AddStage("Display");
    form.SetOperation("Preparing...");
    EXPECT_EQ(form.LabelOperation->text(), "Preparing...");
    logger->SetOperation("Sending");
    EXPECT_EQ(form.LabelOperation->text(), "Sending");
    display->SetDetail("Display :");
    EXPECT_EQ(form.LabelOperationLbl->text(), "Display :");
    logger->SetTitle("ignored");
    EXPECT_EQ(logger->GetTitle(), "");
    logger->SetCancelled(true);
    EXPECT_FALSE(logger->IsCancelled()) << "rows cannot be cancelled";
    logger->SetPercent(70);
    EXPECT_EQ(logger->GetPosition(), 70);
    EXPECT_EQ(display->GetPosition(), 0) << "rows are independent";
}

// A QColor built from the pixel value ignores alpha and is opaque, so it compares equal to plain
// colours such as Qt::blue.
QColor PixelColour(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// In a cell 100 wide, column 0 is the outer frame, columns 1 and 98 the inner one, and 2 to 97 the
// 96 that can be filled. Position 50 fills 96 * 50 / 100 = 48 of them; -1 and 150 are held to the
// ends of the range.
TEST(FormProgressMulti, CellIsFramedAndFilledInProportion)
{
    const QColor window(Qt::white);
    const QRect cell(0, 0, 100, 17);
    const QColor blue(Qt::blue);
    struct Case {
        int position;
        int blueColumns; // of the 96 inner columns
    };
    for (const Case& c : {Case{100, 96}, Case{0, 0}, Case{50, 48}, Case{-1, 0}, Case{150, 96}}) {
        QImage image(100, 17, QImage::Format_RGB32);
        // Green is neither the window colour nor the bar colour, so a pixel that was not painted
        // fails the checks.
        image.fill(Qt::green);
        QPainter painter(&image);
        DrawProgressCell(painter, cell, c.position, 100, window);
        painter.end();
        EXPECT_EQ(PixelColour(image, 0, 8), window) << "outer frame, position " << c.position;
        EXPECT_EQ(PixelColour(image, 50, 0), window);
        EXPECT_EQ(PixelColour(image, 1, 8), QColor(Qt::black)) << "inner frame";
        EXPECT_EQ(PixelColour(image, 98, 8), QColor(Qt::black));
        EXPECT_EQ(PixelColour(image, 50, 15), QColor(Qt::black));
        int blueColumns = 0;
        for (int x = 2; x < 98; ++x) {
            const QColor colour = PixelColour(image, x, 8);
            if (colour == blue)
                ++blueColumns;
            else
                EXPECT_EQ(colour, window) << "column " << x << ", position " << c.position;
        }
        EXPECT_EQ(blueColumns, c.blueColumns) << "position " << c.position;
        // The corner pixel shows that the fill begins right against the inner frame, at the left
        // and at the top.
        EXPECT_EQ(PixelColour(image, 2, 2) == blue, c.blueColumns > 0);
    }
}

TEST(FormProgressMulti, ListDrawsEachRowsBar)
{
    TFormProgressMulti form(nullptr);
    IProgress* done = form.AddStage("Logger");
    IProgress* waiting = form.AddStage("Display Module");
    IProgress* half = form.AddStage("Expander");
    done->Finish();
    half->SetPercent(50);
    form.SetOperation("Done.");
    form.show();
    // The rows are measured and grabbed below, so the list must be on screen first.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.ListView1->viewport()->isVisible(); }));

    EXPECT_EQ(form.ListView1->columnWidth(1), 100);
    const QImage image = form.ListView1->viewport()->grab().toImage();
    const QRect doneCell = form.ListView1->visualItemRect(form.ListView1->topLevelItem(0));
    const int progressLeft = form.ListView1->columnWidth(0);
    // On a scaled screen the grabbed image has more pixels than the widget has units, so at()
    // multiplies widget coordinates by this ratio.
    const qreal scale = image.devicePixelRatio();
    const auto at = [&](int x, int y) { return PixelColour(image, int(x * scale), int(y * scale)); };
    const int doneMiddle = doneCell.center().y();
    // Offsets 3 and 96 lie just inside the two ends of the fillable columns 2 to 97, so blue at
    // both means a full bar.
    EXPECT_EQ(at(progressLeft + 3, doneMiddle), QColor(Qt::blue));
    EXPECT_EQ(at(progressLeft + 96, doneMiddle), QColor(Qt::blue));
    const int waitingMiddle = form.ListView1->visualItemRect(form.ListView1->topLevelItem(1)).center().y();
    // An empty bar shows the list's base colour in the middle, but its black inner frame is still
    // drawn at column 1.
    EXPECT_EQ(at(progressLeft + 50, waitingMiddle), form.ListView1->palette().color(QPalette::Base));
    EXPECT_EQ(at(progressLeft + 1, waitingMiddle), QColor(Qt::black));
    EXPECT_EQ(waiting->GetPosition(), 0);
    form.grab().save(kvrtest::ArtefactPath("progress_multi.png"));
}

} // namespace
