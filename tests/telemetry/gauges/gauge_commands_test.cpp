/*
 * Runs the gauge window's commands the way a user reaches them: adding, deleting, the popup menus,
 * z-order, cut, copy and paste. Actions are found by object name and triggered, and the dialogs
 * and prompts they open are answered by steps queued beforehand with Then, in the order of the
 * queue. Popups are opened with a context menu event and hidden again before the test goes on. The
 * search for a free spot is tested alone first; the positions it gives come back in the tests that
 * add and paste gauges. Copied gauges travel over the clipboard, which the fixture clears before a
 * test.
 */
#include "telemetry/gauges/form_gauges.h"

#include "app/controls/graph_interaction.h"
#include "telemetry/gauges/chart_recorder.h"
#include "telemetry/gauges/form_chart_recorder_options.h"
#include "telemetry/gauges/form_numeric_display_options.h"
#include "telemetry/gauges/form_xy_graph_options.h"
#include "telemetry/gauges/xy_graph.h"
#include "telemetry/gauges/gauge_image.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_layout_file.h"
#include "telemetry/gauges/gauge_placement.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/numeric_display.h"
#include "telemetry/gauges/remote_controller.h"
#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "tests/support/graph_checks.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTimer>

#include <memory>

namespace {

using namespace gaugetest;

TEST(GaugePlacement, FreeSpotsKeepInsideTheWidthAndOffOtherControls)
{
    // Two controls side by side that cover x from 0 to 239 and y from 0 to 29.
    const std::vector<QRect> controls = {QRect(0, 0, 120, 30), QRect(120, 0, 120, 30)};
    struct Case {
        QRect spot;
        int width;
        bool free;
    };
    // A spot at 240 that is 120 wide ends at 360, so it fits a width of 360 and not 359. The spot
    // at (119, 29) shares a single pixel with the first control, its last column and last row, and
    // that is enough to refuse it.
    const Case cases[] = {
        {QRect(240, 0, 120, 30), 360, true},
        {QRect(240, 0, 120, 30), 359, false},
        {QRect(0, 30, 120, 30), 100, false}, // wider than the window
        {QRect(0, 30, 120, 30), 240, true},  // touching is not overlapping
        {QRect(119, 29, 10, 10), 400, false},
        {QRect(0, 5000, 120, 30), 240, true}, // the height is no limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFreeSpot(c.spot, c.width, controls), c.free) << c.spot.x() << "," << c.spot.y();

    // By top, then left: the lower-left control comes after the upper-right one.
    const std::vector<QRect> scattered = {QRect(0, 100, 50, 50), QRect(300, 0, 50, 50)};
    // The upper control comes first, and the spot to its right ends at 350 + 50 = 400, which just
    // fits. The origin is free as well but is not taken: the spots tried lie next to the controls.
    EXPECT_EQ(FindFreeSpot(QSize(50, 50), 400, scattered), QPoint(350, 0));
    // To the right the spot would end at 400, beyond 360, so the one below the same control is
    // taken before any next to the lower one.
    EXPECT_EQ(FindFreeSpot(QSize(50, 50), 360, scattered), QPoint(300, 50));
    // Too wide for any place, so the search falls back to the origin, although it would then cover
    // other controls.
    EXPECT_EQ(FindFreeSpot(QSize(500, 50), 400, scattered), QPoint(0, 0));
    EXPECT_EQ(FindFreeSpot(QSize(50, 50), 400, {}), QPoint(0, 0));
}

// A remote controller with the constants it is given.
class TConstants : public RemoteController {
public:
    // The tests change this directly and then call UpdateRemoteControlMenus, so that the window
    // looks at it again.
    IdentSet Channels;
    void CollectConstantChannels(IdentSet& channels) override { channels = Channels; }
    // Values and beacons are refused, as the tests need nothing from the controller but its set of
    // constants.
    bool SetChannelValue(std::int16_t, std::int32_t) override { return false; }
    bool SendBeacon(std::int16_t, std::int16_t) override { return false; }
    std::int16_t GetConstantValue(std::int16_t) override { return 0; }
    const CONSTANT_CHANNEL* FindConstant(std::int16_t) override { return nullptr; }
};

// An input gauge kind of the test's own, for the input-gauge items.
class TInputProbe : public TProbeGauge {
public:
    using TProbeGauge::TProbeGauge;
    // This answer decides what the gauge popup offers: an entry for a value instead of a change of
    // style.
    bool GetIsInputGauge() const override { return true; }
};

// Registered while the program's static objects are set up, so the kind is known before a fixture
// makes its window. The result is kept so that SetUp can stop a test if the registration failed.
const bool kInputProbeRegistered = RegisterInputGaugeKind(
    kTagSimulateGaugeBar, [](QWidget* owner, RemoteController*, std::shared_ptr<const TelemetrySlotIds> slotIds) {
        auto probe = std::make_unique<TInputProbe>(owner, slotIds);
        // Accepts without opening a dialog, so the command that adds this gauge needs no queued
        // step.
        probe->Options = [] { return true; };
        return probe;
    });

class GaugeCommands : public ShownGaugeWindow {
protected:
    void SetUp() override
    {
        ShownGaugeWindow::SetUp();
        ASSERT_TRUE(kInputProbeRegistered);
        // The clipboard outlives a test, so a gauge copied by an earlier one would otherwise
        // enable Paste.
        QApplication::clipboard()->clear();
    }

    // The name must be the object name of an existing action: findChild returns null for others,
    // and the callers use the result directly.
    QAction* Item(const char* name) const { return Window->findChild<QAction*>(QString::fromLatin1(name)); }
    // The Add command of a numeric display, its dialog confirmed on a channel.
    TNumericDisplay* AddNumericDisplay(std::int16_t channel)
    {
        ScriptedDialogs dialogs;
        // The two steps nest. The click on ButtonSelectChannel opens the channel picker, whose
        // step runs to its end before ButtonOk of the options is clicked.
        dialogs
            .Then([](QDialog& dialog) {
                // The cast to a reference throws if another dialog appears than the one expected
                // at this step.
                auto& options = dynamic_cast<TFormNumericDisplayOptions&>(dialog);
                options.ButtonSelectChannel->click();
                options.ButtonOk->click();
                return dialog.result();
            })
            .Then([channel](QDialog& dialog) {
                auto& picker = dynamic_cast<TFormChannelSelect&>(dialog);
                picker.ChannelSelect->SelectChannel(channel, -1, false);
                picker.ButtonOk->click();
                return picker.result();
            });
        // The dialogs run inside this call, so the steps have to be queued before it and the gauge
        // exists when it returns.
        Item("MenuItemNumericDisplay")->trigger();
        // Without a focused gauge the last one is taken, since a new gauge goes to the end of the
        // list. The result is null if that gauge is of another kind.
        return dynamic_cast<TNumericDisplay*>(Window->GetFocusedGauge() ? Window->GetFocusedGauge()
                                                                         : Window->Gauges().back());
    }
    // Opens the gauge popup as a right click on the gauge does.
    void PopUpOn(TTelemetryGauge* gauge)
    {
        // Sent straight to the gauge, with the same point in its own and in screen coordinates, so
        // the real mouse position plays no part.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), gauge->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(gauge, &click);
        // A failed ASSERT leaves only this helper and not the test that called it.
        ASSERT_TRUE(kvrtest::WaitFor([&] { return Window->GaugePopupMenu->isVisible(); }));
    }
    void ClosePopUps()
    {
        Window->GaugePopupMenu->hide();
        Window->FormPopupMenu->hide();
    }
};

TEST_F(GaugeCommands, AddPlacesNumericDisplaysSideBySide)
{
    TNumericDisplay* first = AddNumericDisplay(kSpeed);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 120, 30));
    EXPECT_EQ(first->GetColor(), clBtnFace);
    EXPECT_EQ(first->Tag, kTagNumericDisplay);
    EXPECT_EQ(first->PopupMenu, Window->GaugePopupMenu);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(Window->IsLayoutChanged());
    TNumericDisplay* second = AddNumericDisplay(kRpm);
    EXPECT_EQ(second->pos(), QPoint(120, 0));

    // Narrower than two: below.
    Window->resize(239, 300);
    TNumericDisplay* third = AddNumericDisplay(kLapTime);
    EXPECT_EQ(third->pos(), QPoint(0, 30));
}

TEST_F(GaugeCommands, ACancelledAddLeavesTheWindowAsItWas)
{
    ScriptedDialogs dialogs;
    // Rejecting the options must take back the gauge they were opened for, with no trace in the
    // list or in the changed state.
    dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    Item("MenuAddNumericDisplay")->trigger();
    EXPECT_TRUE(Window->Gauges().empty());
    EXPECT_FALSE(Window->IsLayoutChanged());
}

TEST_F(GaugeCommands, TheBackgroundPictureIsNoObstacle)
{
    Window->ImageBackground->show();
    // The picture covers the very spot the gauge is expected to take, so the test fails if the
    // search counts it as a control.
    ASSERT_EQ(Window->ImageBackground->geometry().topLeft(), QPoint(0, 0));
    TNumericDisplay* gauge = AddNumericDisplay(kSpeed);
    EXPECT_EQ(gauge->pos(), QPoint(0, 0));
}

TEST_F(GaugeCommands, DeletingAsksWithTheCaption)
{
    TNumericDisplay* named = AddNumericDisplay(kSpeed);
    // A gauge without a channel has no name to show, so the question for it is the general one.
    auto* unnamed = new TProbeGauge(Window->OutputScrollBox->Client());
    unnamed->show();
    std::vector<TTelemetryGauge*> told;
    Window->OnGaugeDeleting = [&](TTelemetryGauge* gauge) { told.push_back(gauge); };
    kvrtest::ScriptedPrompts prompts;
    // The suspension lasts only while the question is open, so it has to be checked from inside
    // the answer.
    prompts.Then([](const PromptRequest&) {
        // The repaint of every gauge window waits while the question is open.
        EXPECT_TRUE(TFormGauges::IsRepaintSuspended());
        return IDNO;
    });
    Window->DeleteGauge(unnamed, true);
    EXPECT_EQ(prompts.Last().Text, "Are you sure you want to delete the selected gauge ?");
    EXPECT_EQ(prompts.Last().Caption, "Gauges");
    // No is the default button, so Enter does not delete the gauge.
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
    EXPECT_FALSE(TFormGauges::IsRepaintSuspended());
    EXPECT_EQ(Window->Gauges().size(), 2u);
    // The owner is told only after a Yes, never for a question that was refused.
    EXPECT_TRUE(told.empty());

    prompts.Then(IDYES);
    Window->DeleteGauge(named, true);
    EXPECT_EQ(prompts.Last().Text, "Are you sure you wish to delete the gauge for Vehicle Speed (km/h) ?");
    // The list holds bare pointers. They are compared and not followed, as the gauge is no longer
    // in the window.
    EXPECT_EQ(told, (std::vector<TTelemetryGauge*>{named}));
    EXPECT_EQ(Window->Gauges().size(), 1u);
}

TEST_F(GaugeCommands, TheGaugePopupShowsWhatTheGaugeAllows)
{
    TNumericDisplay* gauge = AddNumericDisplay(kSpeed);
    PopUpOn(gauge);
    EXPECT_EQ(Window->PopupGauge(), gauge);
    EXPECT_FALSE(Item("MenuItemMove")->isVisible());
    EXPECT_FALSE(Item("MenuItemSize")->isVisible());
    EXPECT_FALSE(Item("SeparatorMoveSize")->isVisible());
    // Without the owner's change of style there is none.
    EXPECT_FALSE(Window->ChangeStyle1->menuAction()->isVisible());
    EXPECT_TRUE(Item("MenuItemProperties")->isEnabled());
    EXPECT_FALSE(Item("MenuItemEnterValue")->isVisible());
    ClosePopUps();

    std::vector<int> changes;
    // The owner's handler is what makes the change of style appear, and the menu takes notice when
    // it is opened again.
    Window->OnChangeStyle = [&](TTelemetryGauge*, int tag) { changes.push_back(tag); };
    // A greyed gauge keeps its popup, but its properties cannot be opened.
    gauge->SetGreyedOut(true);
    PopUpOn(gauge);
    EXPECT_TRUE(Window->ChangeStyle1->menuAction()->isVisible());
    EXPECT_FALSE(Item("MenuItemProperties")->isEnabled());
    EXPECT_TRUE(Item("MenuItemChangeNumeric")->isChecked());
    // Kinds not built yet are not offered.
    EXPECT_TRUE(Item("MenuItemChangeChart")->isVisible());
    // Compared with the registry and not with a fixed answer, so the check holds whether or not
    // the kind is registered.
    EXPECT_EQ(Item("MenuItemChangeXYGraph")->isVisible(), HasGaugeKind(kTagXYGraph));
    Item("MenuItemChangeNumeric")->trigger();
    // Choosing the style the gauge already has is still reported to the owner.
    EXPECT_EQ(changes, (std::vector<int>{kTagNumericDisplay}));
    ClosePopUps();

    // An input gauge has no change of style but may take a value.
    auto* input = new TInputProbe(Window->OutputScrollBox->Client());
    // Set by hand because the gauge was made directly and not by an Add command, which would
    // connect the menu itself.
    input->PopupMenu = Window->GaugePopupMenu;
    input->show();
    PopUpOn(input);
    EXPECT_FALSE(Window->ChangeStyle1->menuAction()->isVisible());
    EXPECT_TRUE(Item("MenuItemEnterValue")->isVisible());
    ClosePopUps();
}

// Over the plot of a chart recorder or an X-Y graph at its own range, the
// clicks are the gauge's: a double click opens its options and a right click
// its popup menu, which then also holds the graph's copy and save. Zoomed,
// or with Shift, they are the graph's.
TEST_F(GaugeCommands, AGraphAtItsOwnRangeLeavesItsPlotsClicksToTheGauge)
{
    // What differs between the two kinds is kept in functions, so that one loop can put both
    // through the same steps.
    struct Kind {
        const char* Name;
        std::function<TTelemetryGauge*()> Make;
        std::function<bool(QDialog&)> IsOptions;
        std::function<CGraphInteraction&(TTelemetryGauge&)> Graph;
    };
    QWidget* client = Window->OutputScrollBox->Client();
    const Kind kinds[] = {
        {"chart recorder", [client] { return new TChartRecorder2(client, nullptr); },
         [](QDialog& d) { return dynamic_cast<TFormChartRecorderOptions*>(&d) != nullptr; },
         [](TTelemetryGauge& g) -> CGraphInteraction& { return dynamic_cast<TChartRecorder2&>(g).Graph(); }},
        {"X-Y graph", [client] { return new TXYGraph(client, nullptr); },
         [](QDialog& d) { return dynamic_cast<TFormXYGraphOptions*>(&d) != nullptr; },
         [](TTelemetryGauge& g) -> CGraphInteraction& { return dynamic_cast<TXYGraph&>(g).Graph(); }},
    };
    TNumericDisplay* other = AddNumericDisplay(kSpeed);
    ASSERT_NE(other, nullptr);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        TTelemetryGauge* gauge = kind.Make();
        gauge->PopupMenu = Window->GaugePopupMenu;
        // Starts at y = 40, below the numeric display that ends at 30, so the two do not overlap.
        gauge->setGeometry(0, 40, 300, 240);
        gauge->SetChannelId(kRpm);
        gauge->show();
        Render(*gauge);
        CGraphInteraction& graph = kind.Graph(*gauge);
        ASSERT_TRUE(graph.AtHome());
        const QPointF at = graph.Plot().center();
        const auto rightClick = [&](Qt::KeyboardModifiers modifiers) {
            QContextMenuEvent click(QContextMenuEvent::Mouse, at.toPoint(), gauge->mapToGlobal(at.toPoint()), modifiers);
            QApplication::sendEvent(gauge, &click);
        };
        const auto doubleClick = [&](Qt::KeyboardModifiers modifiers) {
            kvrtest::SendMouse(gauge, QEvent::MouseButtonDblClick, at, Qt::LeftButton, modifiers);
        };
        // Reads the menu anew at each call, as its contents depend on the gauge it was last opened
        // on. Separators are left out so that positions count real items.
        const auto menuNames = [this] {
            QStringList names;
            for (QAction* action : Window->GaugePopupMenu->actions())
                if (!action->isSeparator())
                    names << action->objectName();
            return names;
        };

        {
            ScriptedDialogs dialogs;
            bool options = false;
            // The step notes the kind of dialog and rejects it, so the gauge stays unchanged for
            // the steps that follow.
            dialogs.Then([&](QDialog& dialog) {
                options = kind.IsOptions(dialog);
                return int(QDialog::Rejected);
            });
            doubleClick(Qt::NoModifier);
            EXPECT_EQ(dialogs.Shown, 1);
            EXPECT_TRUE(options) << "a double click over the plot opens the gauge's options";
        }
        rightClick(Qt::NoModifier);
        ASSERT_TRUE(kvrtest::WaitFor([&] { return Window->GaugePopupMenu->isVisible(); }));
        EXPECT_EQ(Window->PopupGauge(), gauge);
        // Just one of the two menus may open on a right click.
        EXPECT_FALSE(graph.Menu()->isVisible());
        const QStringList names = menuNames();
        for (const char* item : {"MenuItemProperties", "MenuItemCut", "MenuItemCopy", "MenuItemDelete",
                                 "ActionCopyImage", "ActionSaveImage", "ActionSaveData"})
            EXPECT_TRUE(names.contains(QLatin1String(item))) << item;
        EXPECT_TRUE(Window->GaugePopupMenu->actions().contains(Window->ChangeStyle1->menuAction()));
        // The three graph items close the list, so the first of them stands at size - 3.
        EXPECT_EQ(names.indexOf(QStringLiteral("ActionCopyImage")), names.size() - 3) << "the graph's items come last";
        ClosePopUps();
        // Another gauge's menu holds only the window's items.
        PopUpOn(other);
        // The graph's items must be gone once the shared menu is opened on a gauge without a
        // graph.
        EXPECT_FALSE(menuNames().contains(QStringLiteral("ActionCopyImage")));
        ClosePopUps();
        EXPECT_TRUE(graph.AtHome());

        // Shift gives the plot's clicks to the graph at any time.
        {
            // Nothing is queued, and the count must stay 0: with Shift the double click does not
            // reach the gauge's options.
            ScriptedDialogs none;
            doubleClick(Qt::ShiftModifier);
            EXPECT_EQ(none.Shown, 0);
        }
        rightClick(Qt::ShiftModifier);
        ASSERT_TRUE(kvrtest::WaitFor([&] { return graph.Menu()->isVisible(); }));
        EXPECT_FALSE(Window->GaugePopupMenu->isVisible());
        graph.Menu()->hide();

        // Zoomed, the graph's own: a double click goes back, a right click shows its menu.
        kvrtest::SendWheel(gauge, at, 1);
        // One wheel step at the middle of the plot is enough to leave the graph's own range.
        ASSERT_FALSE(graph.AtHome());
        rightClick(Qt::NoModifier);
        ASSERT_TRUE(kvrtest::WaitFor([&] { return graph.Menu()->isVisible(); }));
        EXPECT_FALSE(Window->GaugePopupMenu->isVisible());
        graph.Menu()->hide();
        {
            ScriptedDialogs none;
            doubleClick(Qt::NoModifier);
            EXPECT_EQ(none.Shown, 0);
        }
        // The double click went to the graph, which returned to its own range instead of opening
        // the options.
        EXPECT_TRUE(graph.AtHome());
        // Removed before the next kind is made, which takes the same place.
        delete gauge;
    }
}

TEST_F(GaugeCommands, RemoteControlItemsNeedConstants)
{
    for (const char* name : {"MenuItemRemoteControlSlider", "MenuAddRemoteControlSlider",
                             "MenuItemRemoteControlButton", "MenuAddRemoteControlButton"})
        EXPECT_FALSE(Item(name)->isVisible()) << name;
    TConstants controller;
    Window->SetRemoteController(&controller);
    // A controller alone is not enough: with an empty set of constants the items stay hidden.
    EXPECT_FALSE(Item("MenuItemRemoteControlSlider")->isVisible());
    controller.Channels.insert(kRpm);
    // The set was changed behind the window's back, so the menus have to be brought up to date by
    // hand.
    Window->UpdateRemoteControlMenus();
    EXPECT_TRUE(Item("MenuItemRemoteControlSlider")->isVisible());
    EXPECT_TRUE(Item("MenuAddRemoteControlSlider")->isVisible());
    // The button's kind is not built yet.
    EXPECT_FALSE(Item("MenuItemRemoteControlButton")->isVisible());
    // Without a controller the items go away again, although the constants are still in its set.
    Window->SetRemoteController(nullptr);
    EXPECT_FALSE(Item("MenuAddRemoteControlSlider")->isVisible());

    // An input gauge added through its item goes to the input parent.
    Window->SetRemoteController(&controller);
    Item("MenuAddRemoteControlSlider")->trigger();
    // Gauges() lists input gauges too; the input parent is still the scroll box's client in this
    // test.
    ASSERT_EQ(Window->Gauges().size(), 1u);
    EXPECT_TRUE(Window->Gauges()[0]->GetIsInputGauge());
    EXPECT_EQ(Window->Gauges()[0]->size(), QSize(100, 60));
}

TEST_F(GaugeCommands, ZOrderKeepsThePictureAtTheBack)
{
    TNumericDisplay* a = AddNumericDisplay(kSpeed);
    TNumericDisplay* b = AddNumericDisplay(kRpm);
    PopUpOn(a);
    Item("MenuItemBringToFront")->trigger();
    ClosePopUps();
    // Gauges() runs from back to front, so the gauge brought to the front becomes the last entry.
    EXPECT_EQ(Window->Gauges().back(), a);
    PopUpOn(a);
    Item("MenuItemSendToBack")->trigger();
    ClosePopUps();
    EXPECT_EQ(Window->Gauges().front(), a);
    EXPECT_EQ(Window->Gauges().back(), b);
    // Controls() also holds the picture, which stays below even a gauge that was sent to the back.
    EXPECT_EQ(Window->OutputScrollBox->Controls().front(), Window->ImageBackground);
}

TEST_F(GaugeCommands, BothPopupsOpen)
{
    AddNumericDisplay(kSpeed);
    TNumericDisplay* gauge = AddNumericDisplay(kRpm);
    PopUpOn(gauge);
    // The grab of the window does not hold the menus, as they are windows of their own; they are
    // painted into the picture one by one.
    QImage shot = Window->grab().toImage();
    {
        // The block ends the painter before the image is saved below.
        QPainter painter(&shot);
        // The menu's position is on the screen and is turned into window coordinates, so it
        // appears where it was opened. It is grabbed before ClosePopUps hides it.
        painter.drawPixmap(Window->mapFromGlobal(Window->GaugePopupMenu->pos()), Window->GaugePopupMenu->grab());
        ClosePopUps();
        Window->FormPopupMenu->popup(Window->mapToGlobal(QPoint(40, 150)));
        ASSERT_TRUE(kvrtest::WaitFor([&] { return Window->FormPopupMenu->isVisible(); }));
        // The submenu is opened by hand at the right edge of its parent, where it would unfold.
        Window->Add1->popup(Window->FormPopupMenu->pos() + QPoint(Window->FormPopupMenu->width(), 0));
        painter.drawPixmap(Window->mapFromGlobal(Window->FormPopupMenu->pos()), Window->FormPopupMenu->grab());
        painter.drawPixmap(Window->mapFromGlobal(Window->Add1->pos()), Window->Add1->grab());
    }
    ClosePopUps();
    // ClosePopUps hides just the two main menus, so the submenu needs a call of its own.
    Window->Add1->hide();
    // The test checks that the picture can be saved and not what it shows.
    EXPECT_TRUE(shot.save(kvrtest::ArtefactPath(QStringLiteral("gauges_popup_menus.png"))));
}

TEST_F(GaugeCommands, CopyAndPasteAddAnEqualGaugeInTheFirstFreeSpot)
{
    TNumericDisplay* original = AddNumericDisplay(kSpeed);
    original->SetText("Speed");
    original->SetTimeFormat(tf_DECIMAL);
    // Called directly to bring the Paste item up to date without opening the menu.
    Window->FormPopupMenuPopup();
    EXPECT_FALSE(Window->MenuItemPaste->isEnabled());
    PopUpOn(original);
    Item("MenuItemCopy")->trigger();
    ClosePopUps();

    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The application's display name is part of the format, so programs with different names do
    // not offer each other's gauges for pasting.
    EXPECT_EQ(TFormGauges::GaugeClipboardFormat(), QGuiApplication::applicationDisplayName() + " / gauge file");
    ASSERT_TRUE(data->hasFormat(TFormGauges::GaugeClipboardFormat()));
    const QByteArray block = data->data(TFormGauges::GaugeClipboardFormat());
    // The block begins with the 16 characters of the layout file's heading, so a copied gauge has
    // the form of a small layout file.
    EXPECT_EQ(block.left(16), "Telemetry layout");
    EXPECT_EQ(block.at(67), 1);
    Window->FormPopupMenuPopup();
    EXPECT_TRUE(Window->MenuItemPaste->isEnabled());

    std::vector<TTelemetryGauge*> focused;
    Window->OnGaugeFocus = [&](TTelemetryGauge* gauge) { focused.push_back(gauge); };
    Window->MenuItemPasteClick();
    ASSERT_EQ(Window->Gauges().size(), 2u);
    auto* copy = dynamic_cast<TNumericDisplay*>(Window->Gauges()[1]);
    ASSERT_NE(copy, nullptr);
    // The copy does not keep the position of the original at (0, 0) but takes the free spot to its
    // right.
    EXPECT_EQ(copy->pos(), QPoint(120, 0));
    EXPECT_EQ(copy->GetChannelId(), kSpeed);
    EXPECT_EQ(copy->GetText(), "Speed");
    EXPECT_EQ(copy->GetTimeFormat(), tf_DECIMAL);
    EXPECT_EQ(copy->PopupMenu, Window->GaugePopupMenu);
    // Pasted gauges get no focus event.
    EXPECT_FALSE(static_cast<bool>(copy->OnFocus));
    // Focus can be checked only in an active window, and a test run may not have one.
    EXPECT_TRUE(copy->hasFocus() || !Window->isActiveWindow());
}

TEST_F(GaugeCommands, CutRemovesTheGaugeAfterCopyingIt)
{
    TNumericDisplay* gauge = AddNumericDisplay(kSpeed);
    std::vector<TTelemetryGauge*> told;
    Window->OnGaugeDeleting = [&](TTelemetryGauge* deleting) { told.push_back(deleting); };
    // No answer is queued: unlike deleting, cutting asks nothing, but the owner is still told.
    Window->CutGauge(gauge);
    EXPECT_EQ(told, (std::vector<TTelemetryGauge*>{gauge}));
    EXPECT_TRUE(Window->Gauges().empty());
    // With its last gauge gone the window counts as unchanged again, although a gauge was added
    // and cut.
    EXPECT_FALSE(Window->IsLayoutChanged());
    Window->PasteGauges();
    ASSERT_EQ(Window->Gauges().size(), 1u);
    // The original is gone by now, so the pasted gauge is built from the bytes on the clipboard
    // alone.
    EXPECT_EQ(Window->Gauges()[0]->GetChannelId(), kSpeed);
}

TEST_F(GaugeCommands, TextOnTheClipboardChangesNothing)
{
    QApplication::clipboard()->setText(QStringLiteral("just text"));
    Window->FormPopupMenuPopup();
    EXPECT_FALSE(Window->MenuItemPaste->isEnabled());
    // Called although the menu item is disabled, because the command itself must also cope with
    // foreign contents.
    Window->PasteGauges();
    EXPECT_TRUE(Window->Gauges().empty());
    EXPECT_EQ(QApplication::clipboard()->text(), "just text");
}

TEST_F(GaugeCommands, ABlockCutInsideAnItemIsReportedAndEarlierGaugesStay)
{
    const std::string item = HexFixture("numeric_display.hex");
    // One whole item followed by the first 30 bytes of the same item, so the reader runs out of
    // data in the middle of the second.
    const std::string block = LayoutFileBytes(item + item.substr(0, 30), 2);
    auto* data = new QMimeData;
    // The length is passed along because the block may hold zero bytes, at which a plain C string
    // would end.
    data->setData(TFormGauges::GaugeClipboardFormat(), QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    // The clipboard takes ownership of the data, so the test does not delete it.
    QApplication::clipboard()->setMimeData(data);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Window->PasteGauges();
    EXPECT_EQ(prompts.Last().Text, "File format not valid");
    EXPECT_EQ(prompts.Last().Caption, "Gauges");
    // The failure does not undo what was read before it: the first gauge stays, and the layout
    // counts as changed.
    ASSERT_EQ(Window->Gauges().size(), 1u);
    // Placed in the first free spot, not where the item said.
    EXPECT_EQ(Window->Gauges()[0]->pos(), QPoint(0, 0));
    EXPECT_TRUE(Window->IsLayoutChanged());
}

} // namespace
