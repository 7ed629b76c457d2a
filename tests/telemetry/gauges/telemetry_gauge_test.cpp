/*
 * Checks the grid arithmetic and hit zones behind moving and sizing a gauge, then the behaviour
 * gauges share, by way of a probe gauge. The geometry helpers are tested as plain functions first;
 * the later drag tests send mouse events to a shown gauge and expect the same rounding and limits.
 * State tests reset Modified, GeometryValid or the refresh flag by hand, so that what they read
 * afterwards belongs to the call under test. Painting is judged by single pixels of rendered
 * images.
 */
#include "telemetry/gauges/gauge_geometry.h"
#include "telemetry/gauges/telemetry_gauge.h"

#include "platform/colour.h"
#include "platform/exception.h"
#include "telemetry/gauges/gauge_image.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <memory>

namespace {

using namespace gaugetest;

QRgb Rgb(TColor color)
{
    // QColor::rgb() returns the colour with full alpha, so the result compares directly with
    // QImage::pixel() of an opaque image.
    return ColorToQColor(color).rgb();
}

TEST(GaugeGrid, SnapsToTheNearestTenHalvesAwayFromZero)
{
    // The negative cases pin the symmetry about zero: -15 must go to -20. Adding 5 and dividing by
    // 10 would pass for 15 but turn -15 into -10.
    const std::pair<int, int> cases[] = {{14, 10}, {15, 20}, {-14, -10}, {-15, -20}, {0, 0}, {5, 10}, {-5, -10}, {4, 0}};
    for (const auto& [value, snapped] : cases)
        EXPECT_EQ(SnapToGrid(value), snapped) << value;

    EXPECT_EQ(SnapPointToGrid(QPoint(-15, 26), false, false, QSize()), QPoint(-20, 30));
    // The first flag holds the point at the origin: x would snap from -15 to -20 but becomes 0,
    // while y still snaps to 30.
    EXPECT_EQ(SnapPointToGrid(QPoint(-15, 26), true, false, QSize()), QPoint(0, 30));
    // The second flag holds the point within the given size: (95, 71) would snap to (100, 70) but
    // ends at (80, 60).
    EXPECT_EQ(SnapPointToGrid(QPoint(95, 71), false, true, QSize(80, 60)), QPoint(80, 60));
}

TEST(GaugeGrid, BorderZonesAnswerTheHitCodes)
{
    struct Case {
        QPoint point;
        int width;
        int height;
        int code;
    };
    // The border is 4 pixels deep. At width 100, x = 96 is already the right border and 95 is not;
    // at height 60, y = 56 is already the bottom. A corner code needs both coordinates inside a
    // border, so (4, 4) is client area while (3, 3) is the top left corner.
    const Case cases[] = {
        {{3, 3}, 100, 60, HTTOPLEFT},      {{50, 30}, 100, 60, HTCLIENT},    {{0, 30}, 100, 60, HTLEFT},
        {{96, 30}, 100, 60, HTRIGHT},      {{95, 30}, 100, 60, HTCLIENT},    {{50, 56}, 100, 60, HTBOTTOM},
        {{50, 3}, 100, 60, HTTOP},         {{2, 58}, 100, 60, HTBOTTOMLEFT}, {{99, 59}, 100, 60, HTBOTTOMRIGHT},
        {{97, 0}, 100, 60, HTTOPRIGHT},    {{4, 4}, 100, 60, HTCLIENT},
        // Narrower than 8 pixels: near both sides at once is the client area.
        {{3, 30}, 7, 60, HTCLIENT},        {{3, 2}, 7, 60, HTCLIENT},        {{30, 3}, 100, 7, HTCLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GaugeHitTest(c.point, c.width, c.height), c.code) << c.point.x() << "," << c.point.y();
}

TEST(GaugeGrid, MovesAndSizesLandOnTheGrid)
{
    const QRect start(20, 30, 100, 60);
    // The corner moves to (34, 24), which snaps to (30, 20); the size is untouched.
    EXPECT_EQ(MovedGaugeBounds(start, QPoint(14, -6)), QRect(30, 20, 100, 60));
    // The corner would land at (-60, -60); it stops at the origin and the gauge keeps its size.
    EXPECT_EQ(MovedGaugeBounds(start, QPoint(-80, -90)), QRect(0, 0, 100, 60));
    // The right edge goes from 120 to 143 and snaps to 140, the bottom from 90 to 106 and snaps to
    // 110, which leaves 120 by 80.
    EXPECT_EQ(SizedGaugeBounds(start, HTBOTTOMRIGHT, QPoint(23, 16), QSize(50, 30)), QRect(20, 30, 120, 80));
    // The left edge would go to -6 but stops at 0. The right edge stays at 120, so the gauge grows
    // to a width of 120.
    EXPECT_EQ(SizedGaugeBounds(start, HTLEFT, QPoint(-26, 0), QSize(50, 30)), QRect(0, 30, 120, 60));
    // The minimum holds while sizing.
    EXPECT_EQ(SizedGaugeBounds(start, HTRIGHT, QPoint(-90, 0), QSize(50, 30)), QRect(20, 30, 50, 60));
    // The top would snap to 80 and leave a height of 10. The bottom edge at 90 is the fixed one,
    // so the minimum of 30 puts the top at 60 instead of pushing the bottom down.
    EXPECT_EQ(SizedGaugeBounds(start, HTTOP, QPoint(0, 45), QSize(50, 30)), QRect(20, 60, 100, 30));
}

class GaugeBase : public GaugeTest {};

TEST_F(GaugeBase, AnUnchangedChannelChangesNothing)
{
    TProbeGauge gauge(nullptr);
    EXPECT_FALSE(gauge.Modified);
    // A new gauge already answers to channel 0, so this call is a repeat and must leave neither a
    // mark nor a caption.
    gauge.SetChannelId(0);
    EXPECT_FALSE(gauge.Modified);
    EXPECT_EQ(gauge.GetCaption(), "");

    gauge.SetChannelId(kSpeed);
    EXPECT_TRUE(gauge.Modified);
    EXPECT_TRUE(gauge.GetChannelFound());
    EXPECT_EQ(gauge.GetCaption(), "Vehicle Speed (km/h)");
    EXPECT_EQ(gauge.GetChannelUnits().GetDataType(), 4);
    // Both flags are put into the settled state first, so that a repeated id which still did the
    // full work would show in either of them.
    gauge.Modified = false;
    gauge.GeometryValid = true;
    gauge.SetChannelId(kSpeed);
    EXPECT_FALSE(gauge.Modified);
    EXPECT_TRUE(gauge.GeometryValid);
}

TEST_F(GaugeBase, AnUnlistedChannelKeepsItsIdWithTheDefaultUnits)
{
    TProbeGauge gauge(nullptr);
    gauge.SetChannelId(kSpeed);
    // Coming from a listed channel proves that the units are reset: data type 4 of the speed
    // channel must not survive into the unlisted one.
    gauge.SetChannelId(kUnlisted);
    EXPECT_EQ(gauge.GetChannelId(), kUnlisted);
    EXPECT_FALSE(gauge.GetChannelFound());
    EXPECT_EQ(gauge.GetCaption(), "Channel 1234 not found");
    EXPECT_EQ(gauge.GetChannelUnits().GetDataType(), 22);
    EXPECT_EQ(gauge.GetChannelUnits().GetUnits(), 0);
    EXPECT_EQ(gauge.GetChannelUnits().GetDecimalExponent(), 0);
}

TEST_F(GaugeBase, FlagSettersMarkWhatTheyShould)
{
    TProbeGauge gauge(nullptr);
    gauge.SetGreyedOut(true);
    EXPECT_TRUE(gauge.GetRefreshPendingFlag());
    EXPECT_FALSE(gauge.HasValidValue());
    gauge.SetRefreshPendingFlag(false);
    // The flag was cleared just before, so this shows that setting the value the gauge already has
    // asks for no repaint.
    gauge.SetGreyedOut(true);
    EXPECT_FALSE(gauge.GetRefreshPendingFlag());
    gauge.SetAlarmActiveFlag(true);
    EXPECT_TRUE(gauge.GetRefreshPendingFlag());
    // Greying and the alarm are passing display states: they ask for a repaint but do not mark the
    // gauge as modified.
    EXPECT_FALSE(gauge.Modified);

    gauge.GeometryValid = true;
    // Unlike the two flags above, this one also makes the worked-out geometry stale.
    gauge.SetEndOfLap(true);
    EXPECT_TRUE(gauge.Modified);
    EXPECT_FALSE(gauge.GeometryValid);

    gauge.Modified = false;
    // The gauge starts with the button face colour, so this is no change; white below is.
    gauge.SetColor(clBtnFace);
    EXPECT_FALSE(gauge.Modified);
    gauge.SetColor(clWhite);
    EXPECT_TRUE(gauge.Modified);

    gauge.Modified = false;
    gauge.GeometryValid = true;
    QFont bold = gauge.font();
    bold.setBold(true);
    // Giving the gauge a font of its own ends its use of the parent font. Turning that back on
    // below must also drop the bold font, not just set the flag.
    gauge.SetGaugeFont(bold);
    EXPECT_TRUE(gauge.Modified);
    EXPECT_FALSE(gauge.GeometryValid);
    EXPECT_FALSE(gauge.GetParentFont());
    gauge.SetParentFont(true);
    EXPECT_TRUE(gauge.GetParentFont());
    EXPECT_FALSE(gauge.font().bold());
}

// A gauge on a parent of its own, as a window's scroll box holds it.
class GaugeOnParent : public GaugeTest {
protected:
    // Starts from a shown gauge at (10, 10), already on the grid, so that a drag without travel
    // has nothing to snap. The mark is cleared last because placing the gauge may have set it.
    void SetUp() override
    {
        GaugeTest::SetUp();
        Parent.resize(400, 300);
        Gauge = new TProbeGauge(&Parent);
        Gauge->setGeometry(10, 10, 100, 60);
        Parent.show();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return Gauge->isVisible(); }));
        Gauge->Modified = false;
    }

    // Delivers the event directly to the gauge and returns after it has been handled. The buttons
    // argument is the state after the event, hence none for a release.
    void Mouse(QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
    {
        const QPoint global = Gauge->mapToGlobal(local);
        QMouseEvent event(type, QPointF(local), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(Gauge, &event);
    }
    // A press at the point, the cursor moved by travel, a release.
    void Drag(const QPoint& at, const QPoint& travel)
    {
        // The path is kept in global coordinates because the gauge may move under the cursor.
        // After a move of 20 to the right, the cursor that was at local x = 70 is at 50 again, so
        // the release point is mapped anew.
        const QPoint global = Gauge->mapToGlobal(at);
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        const QPoint local = Gauge->mapFromGlobal(global + travel);
        Mouse(QEvent::MouseMove, local, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, Gauge->mapFromGlobal(global + travel), Qt::NoButton);
    }

    QWidget Parent;
    // Owned by Parent. A test that deletes it itself sets this to null; the QWidget destructor
    // takes the gauge off its parent, so it is not deleted twice.
    TProbeGauge* Gauge = nullptr;
};

TEST_F(GaugeOnParent, AClickLeavesTheGaugeWhereItWas)
{
    TTelemetryGauge* focused = nullptr;
    Gauge->OnFocus = [&](TTelemetryGauge* sender) { focused = sender; };
    // Press, move and release at one point: enough to report the focus, but not a change of
    // bounds.
    Drag(QPoint(50, 30), QPoint(0, 0));
    EXPECT_EQ(Gauge->geometry(), QRect(10, 10, 100, 60));
    EXPECT_FALSE(Gauge->Modified);
    EXPECT_EQ(focused, Gauge);
}

TEST_F(GaugeOnParent, LeavingTheGaugeTellsTheFocusEvent)
{
    QWidget other(&Parent);
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    Parent.activateWindow();
    // Qt gives keyboard focus only inside the active window, so without this wait the focus checks
    // below could fail by chance.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Parent.isActiveWindow(); }, std::chrono::milliseconds(2000)));
    std::vector<TTelemetryGauge*> told;
    Gauge->OnFocus = [&](TTelemetryGauge* sender) { told.push_back(sender); };
    Drag(QPoint(50, 30), QPoint(0, 0));
    ASSERT_TRUE(Gauge->hasFocus());
    other.setFocus();
    // Gaining the focus passes the gauge itself, losing it passes null; the order of the two calls
    // counts.
    EXPECT_EQ(told, (std::vector<TTelemetryGauge*>{Gauge, nullptr}));
}

TEST_F(GaugeOnParent, ShiftF10OpensThePopupMenuForTheGauge)
{
    QMenu menu;
    menu.addAction(QStringLiteral("&Properties..."));
    Gauge->PopupMenu = &menu;
    // F10 without Shift must not open the menu, so the plain key goes first while the menu is
    // still closed.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QApplication::sendEvent(Gauge, &plain);
    EXPECT_FALSE(menu.isVisible());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    QApplication::sendEvent(Gauge, &key);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(PopupGauge(&menu), Gauge);
    menu.hide();
    // The menu outlives the gauge here, so the link from menu to gauge has to be dropped when the
    // gauge goes, or PopupGauge would return a dangling pointer.
    delete Gauge;
    Gauge = nullptr;
    EXPECT_EQ(PopupGauge(&menu), nullptr);
}

TEST_F(GaugeOnParent, DropsGoToTheWindowsPicture)
{
    TGaugeImage picture(&Parent);
    picture.lower();
    // Starts as something other than null, so that the null expected at the end can only come from
    // the callback.
    QObject* droppedSource = &picture;
    QPoint droppedAt;
    picture.OnDragDrop = [&](QObject* source, const QMimeData*, const QPoint& at) {
        droppedSource = source;
        droppedAt = at;
    };
    QMimeData data;
    data.setText(QStringLiteral("5"));
    // The enter event has to be accepted, since in a real drag Qt sends no drop to a widget that
    // refused it.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Gauge, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 25), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Gauge, &drop);
    EXPECT_EQ(droppedSource, nullptr);
    // The picture receives its own coordinates: (20, 25) on the gauge plus the gauge's corner at
    // (10, 10). The source is null because no drag of this application is running.
    EXPECT_EQ(droppedAt, QPoint(30, 35));
}

TEST_F(GaugeOnParent, ADragMovesOnTheGridAndMarksTheGauge)
{
    Drag(QPoint(50, 30), QPoint(20, 0));
    EXPECT_EQ(Gauge->geometry(), QRect(30, 10, 100, 60));
    EXPECT_TRUE(Gauge->Modified);

    // A drag that ends where it began leaves the mark as it was.
    Gauge->Modified = false;
    // The corner goes to (33, 12), which snaps back to (30, 10).
    Drag(QPoint(50, 30), QPoint(3, 2));
    EXPECT_EQ(Gauge->geometry(), QRect(30, 10, 100, 60));
    EXPECT_FALSE(Gauge->Modified);

    // Left of the origin the gauge stops at 0.
    Drag(QPoint(50, 30), QPoint(-200, -40));
    EXPECT_EQ(Gauge->pos(), QPoint(0, 0));
}

TEST_F(GaugeOnParent, ABorderDragSizesOnTheGrid)
{
    // The point (98, 58) lies in both the right and the bottom border of a 100 by 60 gauge. The
    // edges go from 110 to 133 and from 70 to 86, snap to 130 and 90, and give 120 by 80.
    Drag(QPoint(98, 58), QPoint(23, 16));
    EXPECT_EQ(Gauge->geometry(), QRect(10, 10, 120, 80));
    EXPECT_TRUE(Gauge->Modified);
}

TEST_F(GaugeOnParent, TheParentIsToldToFollowABoundsChange)
{
    int requests = 0;
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::LayoutRequest)
                ++*count;
            // The filter only counts; returning false lets the parent handle the event as usual.
            return false;
        }
    } counter(&requests);
    Parent.installEventFilter(&counter);
    Drag(QPoint(50, 30), QPoint(20, 0));
    // A layout request can be posted instead of sent, so the event loop gets time to deliver it.
    EXPECT_TRUE(kvrtest::WaitFor([&] { return requests > 0; }, std::chrono::milliseconds(2000)));
    Parent.removeEventFilter(&counter);
}

TEST_F(GaugeBase, TheSharedPictureGrowsAndGoesWithTheLastGauge)
{
    // The picture is shared by the gauges alive in the process, so the test needs a start without
    // any gauge left over.
    ASSERT_EQ(GaugeBitmap::Get(), nullptr);
    QWidget window;
    window.resize(500, 400);
    window.show();
    auto large = std::make_unique<TProbeGauge>(&window);
    ASSERT_NE(GaugeBitmap::Get(), nullptr);
    large->show();
    large->resize(300, 200);
    EXPECT_GE(GaugeBitmap::Get()->width(), 300);
    EXPECT_GE(GaugeBitmap::Get()->height(), 200);
    {
        TProbeGauge small(&window);
        small.show();
        small.resize(50, 40);
        // With both gauges now small the picture must still keep its size: it grows on demand but
        // does not shrink while a gauge lives.
        large->resize(60, 30);
        EXPECT_GE(GaugeBitmap::Get()->width(), 300);
        EXPECT_GE(GaugeBitmap::Get()->height(), 200);
    }
    // The small gauge has just been destroyed; the large one still holds the picture.
    EXPECT_NE(GaugeBitmap::Get(), nullptr);
    large.reset();
    EXPECT_EQ(GaugeBitmap::Get(), nullptr);

    TProbeGauge next(&window);
    ASSERT_NE(GaugeBitmap::Get(), nullptr);
    next.show();
    next.resize(40, 30);
    // A picture created anew starts small and does not inherit the 300 pixels of the one before.
    EXPECT_LT(GaugeBitmap::Get()->width(), 300);
}

TEST_F(GaugeBase, GeometryIsWorkedOutOnSizeAndBeforeAPaintAfterAChange)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    TProbeGauge gauge(&window);
    gauge.show();
    gauge.resize(120, 70);
    EXPECT_GT(gauge.Geometries, 0);
    Render(gauge);
    EXPECT_TRUE(gauge.GeometryValid);
    EXPECT_GE(gauge.Paints, 1);
    // The count after a first paint is the baseline. A repaint without a change must not add to
    // it, and one setting change must add exactly one.
    const int settled = gauge.Geometries;
    Render(gauge);
    EXPECT_EQ(gauge.Geometries, settled);
    gauge.WMSettingChange();
    EXPECT_FALSE(gauge.GeometryValid);
    EXPECT_TRUE(gauge.GetRefreshPendingFlag());
    Render(gauge);
    EXPECT_EQ(gauge.Geometries, settled + 1);
}

// Points of the main diagonal, two pixels wide so that it meets every
// hatch line, that carry the hatch colour.
int HatchPixelsOnDiagonal(const QImage& image)
{
    const QRgb grey = Rgb(clGrayText);
    int count = 0;
    // The margin of 5 keeps the frame out of the count and the pixel at i + 1 inside the image.
    // The second pixel matters for slanted lines: one along x + y = 41 misses the diagonal itself
    // but is met at (21, 20). Images of 10 pixels or less give 0.
    for (int i = 5; i < std::min(image.width(), image.height()) - 5; ++i) {
        if (image.pixel(i, i) == grey || image.pixel(i + 1, i) == grey)
            ++count;
    }
    return count;
}

TEST_F(GaugeBase, AGreyedGaugeIsHatched)
{
    TProbeGauge gauge(nullptr);
    gauge.resize(100, 60);
    const QImage clear = Render(gauge);
    EXPECT_EQ(HatchPixelsOnDiagonal(clear), 0);
    EXPECT_EQ(clear.pixel(30, 20), Rgb(clBtnFace));
    gauge.SetGreyedOut(true);
    const QImage greyed = Render(gauge);
    EXPECT_GE(HatchPixelsOnDiagonal(greyed), 4);
    // Between the hatch lines the face shows through.
    int hatch = 0;
    int face = 0;
    // Thirty pixels of one row, clear of the frame. Some must be hatched, but the larger part has
    // to keep the face colour, so a solid grey fill would fail.
    for (int x = 10; x < 40; ++x) {
        hatch += greyed.pixel(x, 20) == Rgb(clGrayText) ? 1 : 0;
        face += greyed.pixel(x, 20) == Rgb(clBtnFace) ? 1 : 0;
    }
    EXPECT_GT(hatch, 0);
    EXPECT_GT(face, hatch);
}

TEST_F(GaugeOnParent, TheFrameIsEtchedAndTheFocusShowsFourPixelsIn)
{
    struct Pixel {
        QPoint at;
        TColor colour;
        bool is; // the pixel has the colour, or it has another
    };
    // An entry with false accepts any colour but the named one, which suits inverted pixels whose
    // exact value is not pinned.
    auto check = [](const QImage& image, std::initializer_list<Pixel> pixels) {
        for (const Pixel& p : pixels)
            EXPECT_EQ(image.pixel(p.at) == Rgb(p.colour), p.is) << p.at.x() << "," << p.at.y();
    };
    Gauge->resize(100, 60);
    // Each etched side is a pair of lines: shadow then highlight from the left, and again shadow
    // at 98 and highlight at 99. Pixel (4, 4) is still plain here, so its change below comes from
    // the focus.
    check(Render(*Gauge), {{{0, 30}, clBtnShadow, true},
                           {{1, 30}, clBtnHighlight, true},
                           {{99, 30}, clBtnHighlight, true},
                           {{98, 30}, clBtnShadow, true},
                           {{4, 4}, clBtnFace, true}});

    Parent.activateWindow();
    Gauge->setFocus();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Gauge->hasFocus(); }, std::chrono::milliseconds(2000)));
    // The dotted rectangle inverts every other pixel of its edge.
    check(Render(*Gauge), {{{4, 4}, clBtnFace, false},
                           {{5, 4}, clBtnFace, true},
                           {{4, 30}, clBtnFace, false},
                           {{95, 55}, clBtnFace, false},
                           {{3, 4}, clBtnFace, true},
                           {{6, 6}, clBtnFace, true}});
}

TEST_F(GaugeOnParent, AFailingOptionsDialogIsToldUnderTheWindowsCaption)
{
    Parent.setWindowTitle(QStringLiteral("Gauges"));
    // The exception must end in a message box and not escape through the event handler.
    Gauge->Options = []() -> bool { throw Exception("Bad data type"); };
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(50, 30), QPointF(Gauge->mapToGlobal(QPoint(50, 30))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Gauge, &click);
    EXPECT_EQ(prompts.Last().Text, "Bad data type");
    EXPECT_EQ(prompts.Last().Caption, "Gauges");
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONERROR);
    // A double click on the body must not count as the start of a drag.
    EXPECT_EQ(Gauge->geometry(), QRect(10, 10, 100, 60));
}

TEST_F(GaugeBase, AssignCopiesTheCommonState)
{
    TProbeGauge source(nullptr);
    source.setGeometry(20, 30, 140, 60);
    source.SetChannelId(kSpeed);
    source.SecondChannel = true;
    source.SetSecondChannelId(kRpm);
    source.SetEndOfLap(true);
    TProbeGauge copy(nullptr);
    // Cleared first, so that the flag found at the end was raised by AssignGauge.
    copy.SetRefreshPendingFlag(false);
    copy.AssignGauge(&source);
    EXPECT_EQ(copy.geometry(), QRect(20, 30, 140, 60));
    EXPECT_EQ(copy.GetChannelId(), kSpeed);
    EXPECT_EQ(copy.GetSecondChannelId(), kRpm);
    EXPECT_TRUE(copy.GetEndOfLap());
    EXPECT_EQ(copy.GetCaption(), source.GetCaption());
    EXPECT_TRUE(copy.Modified);
    EXPECT_TRUE(copy.GetRefreshPendingFlag());
}

TEST_F(GaugeBase, TheChannelListIsTheSlotChannelsWhenThereAreSlots)
{
    TelemetrySlotIds ids{};
    // The other slots stay 0 and must not count as channels, so the list holds one entry.
    ids[3] = kRpm;
    TProbeGauge gauge(nullptr);
    EXPECT_EQ(gauge.GetChannelList(), nullptr);
    gauge.SetSlotIds(std::make_shared<const TelemetrySlotIds>(ids));
    ChannelList* channels = gauge.GetChannelList();
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->GetChannels().size(), 1u);
    EXPECT_TRUE(channels->HasChannel(kRpm));
}

} // namespace
