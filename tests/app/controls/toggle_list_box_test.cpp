/*
 * Drives a real, visible toggle list box with synthetic mouse and key events and checks which
 * toggles it asks for, what it draws and which entries it repaints. The fixture holds the states:
 * the list reads them through OnGetState and hands changes back through OnSetState, which also
 * logs each request in asked. Toggles that come from input are posted, so a test has to run the
 * event loop with Settle or WaitFor before it looks at the outcome.
 */
#include "app/controls/toggle_list_box.h"

#include "platform/colour.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A list of four channels whose states the window keeps.
class ToggleList : public ::testing::Test {
protected:
    ToggleList()
    {
        list.addItems({"RPM", "Oil Pressure", "Water Temp", "Gear"});
        list.resize(200, 140);
        list.show();
        list.viewport()->installEventFilter(&paints);
        kvrtest::WaitFor([&] { return list.isVisible(); });
    }

    // Not called by the constructor, because some tests need the list without one or both
    // callbacks.
    void KeepStates()
    {
        // at() throws for an item outside the four entries, so a wrong index cannot read past the
        // vector.
        list.OnGetState = [this](TToggleListBox* sender, int item, int& state) {
            EXPECT_EQ(sender, &list);
            state = states.at(item);
        };
        // Writes only 0 or 1, so an entry that starts at 2 loses its grey state with its first
        // toggle.
        list.OnSetState = [this](TToggleListBox*, int item, bool new_state) {
            asked.push_back(new_state);
            states.at(item) = new_state ? 1 : 0;
        };
    }

    // The result is in viewport coordinates, which are also those of Press and of the image from
    // Drawn.
    QRect Box(int item) const
    {
        return list.TickBoxRect(list.visualItemRect(list.item(item)).topLeft());
    }
    void Press(QPoint pos)
    {
        // sendEvent runs the handlers before it returns, so after Press only posted work is still
        // outstanding.
        QMouseEvent press(QEvent::MouseButtonPress, pos, list.viewport()->mapToGlobal(pos),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, list.viewport()->mapToGlobal(pos),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &release);
    }
    // Lets posted toggles and repaints run.
    static void Settle()
    {
        // Delivers what is already queued, such as a toggle; processEvents then handles what that
        // caused, such as a repaint.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QImage Drawn() { return list.viewport()->grab().toImage(); }

    // Counts paints of the viewport that touch a rectangle.
    struct PaintWatch : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                regions.push_back(static_cast<QPaintEvent*>(event)->region());
            // False passes the paint on to the viewport; true would swallow it and nothing would
            // be drawn.
            return false;
        }
        // Looks at the paints since regions was last cleared, so clear it just before the step
        // under test.
        bool Touched(const QRect& rect) const
        {
            for (const QRegion& region : regions)
                if (region.intersects(rect))
                    return true;
            return false;
        }
        std::vector<QRegion> regions;
    } paints;

    // Declared after paints and so destroyed before it: the filter outlives the viewport it
    // watches.
    TToggleListBox list;
    // Covers each state: 0 is unticked, 1 ticked and 2 grey; the last entry is a second unticked
    // one.
    std::vector<int> states{0, 1, 2, 0};
    std::vector<bool> asked;
};

bool AllPixels(const QImage& image, const QRect& rect, const QColor& colour)
{
    // QRect's bottom() and right() are the last pixels inside, hence <=. An empty rectangle gives
    // true here and false in AnyPixel.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    return true;
}

bool AnyPixel(const QImage& image, const QRect& rect, const QColor& colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

TEST_F(ToggleList, EntriesAreOneAndAHalfTicksHigh)
{
    EXPECT_EQ(list.TickBitmap().height(), 13);
    EXPECT_EQ(list.TickBitmap().width(), 12) << "one column narrower than the system's mark";
    // Integer division: 13 * 3 / 2 is 39 / 2, which gives 19.
    EXPECT_EQ(list.ItemHeight(), 13 * 3 / 2);
    EXPECT_EQ(list.visualItemRect(list.item(2)).height(), 19);
    int indent, top, h, w;
    list.get_box_size(indent, top, h, w);
    EXPECT_EQ(indent, 3);
    EXPECT_EQ(top, 3);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(w, 13);
    EXPECT_TRUE(list.ShowTicks());
    EXPECT_FALSE(list.TriState());
    EXPECT_EQ(list.TickColor(), list.palette().color(QPalette::Text));
}

TEST_F(ToggleList, WithoutGetStateBoxesAreEmptyAndEveryToggleAsksForTicked)
{
    list.OnSetState = [this](TToggleListBox*, int, bool new_state) { asked.push_back(new_state); };
    // With no current entry, no selection highlight can get into the pixels compared below.
    list.setCurrentRow(-1);
    const QImage drawn = Drawn();
    const QColor base = list.palette().color(QPalette::Base);
    for (int item = 0; item < 4; ++item)
        EXPECT_TRUE(AllPixels(drawn, Box(item).adjusted(1, 1, -1, -1), base)) << item;
    // With nobody to report a state, the entry counts as unticked again at the second press, so
    // both presses ask for true.
    Press(Box(1).center());
    Press(Box(1).center());
    Settle();
    EXPECT_EQ(asked, (std::vector<bool>{true, true}));
}

TEST_F(ToggleList, WithoutSetStateClicksAndSpaceChangeNothing)
{
    list.OnGetState = [this](TToggleListBox*, int item, int& state) { state = states.at(item); };
    bool changingAsked = false;
    list.OnStateChanging = [&](TToggleListBox*, int, bool, bool&) { changingAsked = true; };
    Press(Box(0).center());
    list.setCurrentRow(1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    // Keys go to the list itself, while Press sends mouse events to its viewport.
    QApplication::sendEvent(&list, &space);
    Settle();
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_FALSE(changingAsked);
    // The return value is 0 when nothing was changed and 1 when a toggle went through.
    EXPECT_EQ(list.UMToggleItem(0), 0);
}

TEST_F(ToggleList, ClickOnTheBoxAndSpaceToggle)
{
    KeepStates();
    Press(Box(0).center());
    // No events have run since the press, so the state must still be the old one here.
    EXPECT_EQ(states[0], 0) << "the toggle is posted";
    ASSERT_TRUE(kvrtest::WaitFor([&] { return states[0] == 1; }));
    EXPECT_EQ(list.currentRow(), 0) << "the press selects as well";

    list.setCurrentRow(1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&list, &space);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return states[1] == 0; }));
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    EXPECT_EQ(list.currentRow(), 1);
    list.grab().save(kvrtest::ArtefactPath("toggle_list_box.png"));
}

TEST_F(ToggleList, RefusedChangeLeavesTheEntryAndDoesNotRepaintIt)
{
    KeepStates();
    std::vector<std::pair<int, bool>> changing;
    list.OnStateChanging = [&](TToggleListBox*, int item, bool new_state, bool& allow_change) {
        changing.emplace_back(item, new_state);
        allow_change = false;
    };
    // Lets the paints from showing the list finish and then drops them, so that only paints caused
    // by the toggle count.
    Settle();
    paints.regions.clear();
    // Called directly instead of by a click, so the result is there at once and no press can
    // select the entry and repaint it.
    EXPECT_EQ(list.UMToggleItem(3), 0);
    Settle();
    EXPECT_EQ(changing, (std::vector<std::pair<int, bool>>{{3, true}}));
    EXPECT_EQ(states[3], 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(paints.Touched(list.visualItemRect(list.item(3))));

    // An allowed change repaints the entry.
    list.OnStateChanging = nullptr;
    EXPECT_EQ(list.UMToggleItem(3), 1);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return paints.Touched(list.visualItemRect(list.item(3))); }));
    EXPECT_EQ(states[3], 1);
}

TEST_F(ToggleList, TriStateDrawsGreyAndClearsOnClick)
{
    KeepStates();
    list.setCurrentRow(-1);
    list.SetTriState(true);
    const QColor grey = ColorToQColor(clGrayText);
    EXPECT_TRUE(AllPixels(Drawn(), Box(2).adjusted(1, 1, -1, -1), grey));
    Press(Box(2).center());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !asked.empty(); }));
    // Grey goes to unticked, not to ticked: state 2 asks for false and ends as 0.
    EXPECT_EQ(asked, (std::vector<bool>{false}));
    EXPECT_EQ(states[2], 0);
}

TEST_F(ToggleList, WithoutTriStateTheGreyStateIsDrawnTicked)
{
    KeepStates();
    list.setCurrentRow(-1);
    // A colour that nothing else in the list is expected to use, so finding it inside a box means
    // a tick was drawn.
    list.SetTickColor(QColor(200, 0, 0));
    const QImage drawn = Drawn();
    const QRect inside = Box(2).adjusted(1, 1, -1, -1);
    EXPECT_TRUE(AnyPixel(drawn, inside, QColor(200, 0, 0))) << "state 2 shows the tick";
    EXPECT_FALSE(AnyPixel(drawn, inside, ColorToQColor(clGrayText)));
    EXPECT_TRUE(AnyPixel(drawn, Box(1).adjusted(1, 1, -1, -1), QColor(200, 0, 0)));
    EXPECT_FALSE(AnyPixel(drawn, Box(0).adjusted(1, 1, -1, -1), QColor(200, 0, 0)));
}

TEST_F(ToggleList, ClickOnTheTextSelectsWithoutToggling)
{
    KeepStates();
    const QRect entry = list.visualItemRect(list.item(2));
    // The box starts 3 pixels in and is 13 wide, so it ends 16 pixels from the left; 60 is well
    // inside the text.
    Press(QPoint(entry.left() + 60, entry.center().y()));
    Settle();
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_TRUE(asked.empty());
}

TEST_F(ToggleList, ClickInTheBoxColumnBelowTheLastEntryDoesNothing)
{
    KeepStates();
    list.setCurrentRow(1);
    const QRect last = list.visualItemRect(list.item(3));
    // Four entries of 19 pixels take 76 of the height, which leaves room for a press below them
    // that still hits the viewport.
    ASSERT_LT(last.bottom() + 10, list.viewport()->height());
    Press(QPoint(Box(3).center().x(), last.bottom() + 10));
    Settle();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(ToggleList, WithoutTicksNoStateIsDrawnButTheBoxColumnStillToggles)
{
    KeepStates();
    int drawnStates = 0;
    // A copy of the fixture's callback, taken before it is replaced, so the counting wrapper can
    // still pass on the real states.
    const TToggleGetStateEvent keep = list.OnGetState;
    list.OnGetState = [&](TToggleListBox* sender, int item, int& state) {
        ++drawnStates;
        keep(sender, item, state);
    };
    list.SetShowTicks(false);
    Drawn();
    EXPECT_EQ(drawnStates, 0);
    list.SetShowTicks(true);
    Drawn();
    // One question for each of the four entries in a full repaint.
    EXPECT_EQ(drawnStates, 4);

    // The press test is by position only, whether or not the boxes are shown.
    list.SetShowTicks(false);
    Press(Box(0).center());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !asked.empty(); }));
    EXPECT_EQ(states[0], 1);
}
