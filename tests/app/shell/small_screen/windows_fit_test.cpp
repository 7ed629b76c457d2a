// Every window on a 1366 x 768 screen (this executable's offscreen screen):
// it opens within the screen's work area wide enough for its title, its
// buttons and texts can be seen whole, and a screen reader has a name for
// each control a person works with.
#include "app/channels/kvr_channel_services.h"
#include "app/dialogs/window_fit.h"
#include "app/help/html_help.h"
#include "app/help/html_help_viewer.h"
#include "app/shell/menu_windows.h"
#include "app/shell/program_services.h"
#include "app/controls/string_grid_owner_draw.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "device/interface_id.h"
#include "device/kvr/dev_wft.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "app/shell/options_window.h"
#include "commssetup/comms_setup_record.h"
#include "connections/connection_props.h"
#include "connections/form_connections.h"
#include "commssetup/windows/form_comms_setup.h"
#include "details/details_file.h"
#include "details/windows/detail_edit.h"
#include "online/simulate/form_simulate_bar_gauge_options.h"
#include "online/simulate/simulate_gauge_bar.h"
#include "setup/alarms/alarm_section.h"
#include "setup/alarms/alarm_setup_detail.h"
#include "setup/pid/pid_records.h"
#include "setup/pid/pid_setup.h"
#include "setup/tables/aux_table_records.h"
#include "setup/tables/form_aux_table_2d.h"
#include "setup/timers/timer_section.h"
#include "setup/timers/timers.h"
#include "shiftlights/shift_light_pattern.h"
#include "shiftlights/shift_light_records.h"
#include "telemetry/gauges/chart_recorder.h"
#include "telemetry/gauges/dial_gauge.h"
#include "telemetry/gauges/form_chart_recorder_options.h"
#include "telemetry/gauges/form_track_map_options.h"
#include "telemetry/gauges/gauge_face_items.h"
#include "telemetry/gauges/track_map.h"
#include "tests/support/accessible_names.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct WindowCase {
    const char* name;
    WindowMaker make;
};

// The windows of the menus over a KVR document.
const WindowCase kMenuWindows[] = {
    {"KVRConnections", &menuwindows::KVRConnections},
    {"CanBusDiagnosticChannels", &menuwindows::CanBusDiagnosticChannels},
    {"CommsTemplate", &menuwindows::CommsTemplate},
    {"LapTimeNumber", &menuwindows::LapTimeNumber},
    {"CalculatedSpeeds", &menuwindows::CalculatedSpeeds},
    {"LapGainLoss", &menuwindows::LapGainLoss},
    {"GearDetection", &menuwindows::GearDetection},
    {"FuelPrediction", &menuwindows::FuelPrediction},
    {"MinMax", &menuwindows::MinMax},
    {"SpeedMinMax", &menuwindows::SpeedMinMax},
    {"AuxTable", &menuwindows::AuxTable},
    {"Timers", &menuwindows::Timers},
    {"UserConditions", &menuwindows::UserConditions},
    {"SetupChannelAssigns", &menuwindows::SetupChannelAssigns},
    {"AdvancedMathsChannelsEditor", &menuwindows::AdvancedMathsChannelsEditor},
    {"BitCombine", &menuwindows::BitCombine},
    {"PIDSetup", &menuwindows::PIDSetup},
    {"Logging", &menuwindows::Logging},
    {"Display", &menuwindows::Display},
    {"AlarmSetup", &menuwindows::AlarmSetup},
    {"ShiftLights", &menuwindows::ShiftLights},
    {"ShiftLightModules", &menuwindows::ShiftLightModules},
    {"TelemetryMain", &menuwindows::TelemetryMain},
    {"SetupTelltales", &menuwindows::SetupTelltales},
    {"EngineLog", &menuwindows::EngineLog},
    {"DiagnosticLogs", &menuwindows::DiagnosticLogs},
    {"Preserves", &menuwindows::Preserves},
    {"ViewChannels", &menuwindows::ViewChannels},
    {"ChannelOptions", &menuwindows::ChannelOptions},
    {"Details", &menuwindows::Details},
    {"SetReferenceLap", &menuwindows::SetReferenceLap},
    {"ViewTelltales", &menuwindows::ViewTelltales},
    {"ViewEngineLog", &menuwindows::ViewEngineLog},
    {"ViewDiagLogs", &menuwindows::ViewDiagLogs},
    {"PreservesSet", &menuwindows::PreservesSet},
    {"ViewRunningTotals", &menuwindows::ViewRunningTotals},
    {"KVRTestInputs", &menuwindows::KVRTestInputs},
    {"TestOutputs", &menuwindows::TestOutputs},
    {"TestDisplay", &menuwindows::TestDisplay},
    {"KVRSerialNumber", &menuwindows::KVRSerialNumber},
    {"ChangeDisplayMode", &menuwindows::ChangeDisplayMode},
    {"SetPassword", &menuwindows::SetPassword},
    {"DashConnections", &menuwindows::DashConnections},
    {"DeviceConnectionIPDiscover", &menuwindows::DeviceConnectionIPDiscover},
};

// Quiet before the document is made: its channel dictionary would otherwise ask for a master file.
struct QuietFilers {
    QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    ~QuietFilers() { SetFilerQuietMode(nullptr, nullptr); }
};

bool InsideScrolledArea(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        if (qobject_cast<const QScrollArea*>(up) || qobject_cast<const QAbstractScrollArea*>(up))
            return true;
    return false;
}

// What is wrong with the window as shown: empty when it fits.
std::string Misfits(QWidget& window)
{
    std::string faults;
    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    if (!area.contains(frame))
        faults += "frame " + std::to_string(frame.width()) + " x " + std::to_string(frame.height()) + " at " +
            std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " is not within the screen; ";
    // The title bar holds the title beside the window's icon and its buttons,
    // in the bold face of the program's font, as window managers draw it.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    constexpr int kTitleBarIconAndButtons = 100;
    const int title = QFontMetrics(titleFont).horizontalAdvance(window.windowTitle()) + kTitleBarIconAndButtons;
    if (title > frame.width())
        faults += "title \"" + window.windowTitle().toStdString() + "\" needs " + std::to_string(title) +
            " of the frame's " + std::to_string(frame.width()) + "; ";
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || button->window() != &window || InsideScrolledArea(button, &window))
            continue;
        const QRect at(button->mapTo(&window, QPoint(0, 0)), button->size());
        if (!window.rect().contains(at))
            faults += "button " + button->objectName().toStdString() + " \"" + button->text().toStdString() +
                "\" lies outside the window; ";
    }
    return faults;
}

// A control's own text as drawn: no accelerator marks.
QString Drawn(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(
        QLatin1Char('\x01'), QLatin1Char('&'));
}

bool Shown(const QWidget* widget, const QWidget& window)
{
    return widget->isVisibleTo(&window) && widget->window() == &window && widget->width() > 0;
}

// Texts cut by their control, and labels drawn over one another: empty when
// every text can be read whole (or scrolled to).
std::string CutTexts(QWidget& window)
{
    std::string faults;
    const auto name = [](const QWidget* w) {
        return (w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString());
    };
    std::vector<const QWidget*> texts;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!Shown(label, window) || label->text().isEmpty() || label->wordWrap()
            || Qt::mightBeRichText(label->text()))
            continue;
        texts.push_back(label);
        const QString text = Drawn(label->text());
        if (label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width())
            faults += "label " + name(label) + " \"" + text.toStdString() + "\" is cut; ";
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!Shown(button, window) || button->text().isEmpty())
            continue;
        texts.push_back(button);
        const bool box = qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button);
        const int needs = box ? button->sizeHint().width() : button->fontMetrics().horizontalAdvance(Drawn(button->text()));
        if (needs > button->width())
            faults += "button " + name(button) + " \"" + Drawn(button->text()).toStdString() + "\" is cut; ";
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (texts[i]->parentWidget() != texts[j]->parentWidget() || !texts[i]->geometry().intersects(texts[j]->geometry()))
                continue;
            faults += name(texts[i]) + " and " + name(texts[j]) + " overlap; ";
        }
    }
    // A grid's fixed row is its header: each caption within its column, with
    // the inset it is drawn at and a gap before the next.
    for (const TStringGridOwnerDraw* grid : window.findChildren<TStringGridOwnerDraw*>()) {
        if (!Shown(grid, window))
            continue;
        constexpr int kInsetAndGap = 2 + 3;
        for (int row = 0; row < std::min(grid->FixedRows(), grid->rowCount()); ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                const QString caption = grid->Cells(column, row);
                if (!caption.isEmpty() && !grid->isColumnHidden(column)
                    && grid->fontMetrics().horizontalAdvance(caption) + kInsetAndGap > grid->columnWidth(column))
                    faults += name(grid) + " header \"" + caption.toStdString() + "\" runs past its column; ";
            }
        }
    }
    for (const QTreeView* view : window.findChildren<QTreeView*>()) {
        if (!Shown(view, window) || view->model() == nullptr)
            continue;
        const QHeaderView* header = view->header();
        const QAbstractItemModel& model = *view->model();
        // A column wider than the view scrolls: what is cut is what its section cuts.
        for (int column = 0; column < model.columnCount(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const int width = header->sectionSize(column);
            const QString caption = header->isHidden() ? QString() : model.headerData(column, Qt::Horizontal).toString();
            if (!caption.isEmpty() && header->sectionSizeHint(column) > width)
                faults += name(view) + " header \"" + caption.toStdString() + "\" is cut; ";
            const int needs = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(column);
            if (needs > width)
                faults += name(view) + " column " + std::to_string(column) + " \"" + caption.toStdString()
                    + "\" cuts its rows (" + std::to_string(needs) + " > " + std::to_string(width) + "); ";
        }
        // A list shown from its first row has its scroll bar at the top.
        const QScrollBar* bar = view->verticalScrollBar();
        if (bar->isVisibleTo(&window) && bar->value() != bar->minimum() && view->indexAt(QPoint(1, 1)).row() == 0
            && !view->indexAt(QPoint(1, 1)).parent().isValid())
            faults += name(view) + " shows its first row with the scroll bar away from the top; ";
    }
    return faults;
}

class WindowsFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallProgramServices(); }
    WindowsFit() : m_defaults(nullptr)
    {
        m_document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        m_document.GetChannelListFiler()->ResetToParent();
    }

    QuietFilers m_quiet;
    KvrChannelWindowsScope m_channels;
    CChannelListFiler m_defaults;
    CDeviceConfigT<Dev_WFT> m_document;
};

TEST_F(WindowsFit, TheScreenIsTheSmallOne)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1366, 768));
}

// The windows the menus open: shown, but left before they start any work
// of their own (no event is processed while they are up).
TEST_F(WindowsFit, EveryMenuWindowOpensWithinTheScreen)
{
    kvrtest::ScriptedPrompts prompts;
    for (const WindowCase& c : kMenuWindows) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> window = c.make({nullptr, &m_document, nullptr});
        ASSERT_NE(window, nullptr);
        window->show();
        EXPECT_EQ(Misfits(*window), "");
        EXPECT_EQ(kvrtest::UnnamedControls(*window), "") << "controls without an accessible name";
        EXPECT_EQ(CutTexts(*window), "");
        window->hide();
    }
    EXPECT_TRUE(prompts.Asked().empty());
}

// The Connections window over a logger with peripherals, as a user's
// configuration has them: every device name and pin text readable, the first
// time and when opened again over the layout the first closing kept.
TEST_F(WindowsFit, TheConnectionsWindowShowsItsDevicesAndPinsWhole)
{
    kvrtest::ScriptedPrompts prompts;
    CQuarnDevicesFactory<Dev_WFT>& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
    IQuarnDevice* root = m_document.GetRootDevice();
    ISlaveDevicesMgr& slaves = *InterfaceOf<ISlaveDevicesMgr>(root);
    IQuarnDevice* display = factory.CreateSlaveDevice(3, root);
    display->SetName("Dash on the steering wheel");
    display->SetCanBus(1);
    slaves.AddSlave(display);
    for (int i = 0; i < 2; ++i) {
        IQuarnDevice* expander = factory.CreateSlaveDevice(4, root);
        expander->SetName("Rear expander " + std::to_string(i + 1));
        expander->SetBaseAddress(static_cast<std::uint32_t>(244 + i));
        slaves.AddSlave(expander);
    }
    for (const char* opening : {"first opening", "opened again"}) {
        SCOPED_TRACE(opening);
        std::unique_ptr<QDialog> window = menuwindows::KVRConnections({nullptr, &m_document, nullptr});
        ASSERT_NE(window, nullptr);
        window->show();
        EXPECT_EQ(Misfits(*window), "");
        EXPECT_EQ(CutTexts(*window), "");
        auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        ASSERT_NE(tree, nullptr);
        tree->expandAll();
        // The device panel is wide enough for the names: none is scrolled to.
        EXPECT_LE(static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(0), tree->viewport()->width());
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            // Every device in turn, its pins in the lists, after the last
            // device's lists were scrolled to their ends: a device's pins are
            // shown from the first, with the scroll bar at the top.
            tree->setCurrentItem(*it);
            EXPECT_EQ(CutTexts(*window), "") << (*it)->text(0).toStdString();
            for (QTreeWidget* pins : window->findChildren<QTreeWidget*>()) {
                if (pins == tree)
                    continue;
                const QScrollBar* bar = pins->verticalScrollBar();
                EXPECT_EQ(bar->value(), bar->minimum())
                    << (*it)->text(0).toStdString() << ": " << pins->objectName().toStdString() << " starts from row "
                    << pins->indexAt(QPoint(1, 1)).row();
                pins->scrollToBottom();
            }
        }
        // Closing keeps the layout the next opening starts from.
        window->reject();
    }
    EXPECT_TRUE(prompts.Asked().empty());
}

// A peripheral added in the window, with a long name, and renamed longer
// still: the device panel widens to show it whole, as it does on opening.
TEST_F(WindowsFit, TheConnectionsWindowShowsAnAddedDevicesNameWhole)
{
    kvrtest::ScriptedPrompts prompts;
    std::unique_ptr<QDialog> window = menuwindows::KVRConnections({nullptr, &m_document, nullptr});
    auto* connections = dynamic_cast<TFormKVRConnections*>(window.get());
    ASSERT_NE(connections, nullptr);
    window->show();
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    ASSERT_NE(tree, nullptr);
    tree->setCurrentItem(tree->topLevelItem(0));
    kvrtest::ScriptedDialogs dialogs;
    dialogs.ThenA<TFormKVRConnectionProps>([](TFormKVRConnectionProps& props) {
        props.show();
        auto* type = props.findChild<QComboBox*>(QStringLiteral("ComboBoxHWType"));
        const int gex = type->findText(QStringLiteral("GEX"));
        EXPECT_GE(gex, 0);
        type->setCurrentIndex(gex);
        props.findChild<QLineEdit*>(QStringLiteral("EditSerial"))->setText(QStringLiteral("1234"));
        props.findChild<QLineEdit*>(QStringLiteral("EditName"))->setText(QStringLiteral("Rear wing expander"));
        props.ButtonOKClick();
        return props.result();
    });
    connections->AddPeripheral();
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_LE(static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(0), tree->viewport()->width())
        << tree->topLevelItem(0)->child(0)->text(0).toStdString();
    EXPECT_EQ(Misfits(*window), "");
    window->reject();
    EXPECT_TRUE(prompts.Asked().empty());
}

// The windows those open for one record, over blank records.
TEST_F(WindowsFit, DetailWindowsOpenWithinTheScreen)
{
    kvrtest::ScriptedPrompts prompts;
    CAN_COMMS_SETUP can {};
    ALARM_SETUP alarm {};
    TIMER_SETUP timer {};
    PID_CONTROLLER pid {};
    AUX_TABLE_2D table {};
    YRK_PATTERN pattern {};
    CVenue venue;
    CVehicle vehicle;
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QDialog>()>>> windows = {
        {"Options", [] { return std::make_unique<TFormOptions>(nullptr); }},
        {"CommsSetup", [&] { return std::make_unique<TFormCommsSetup>(nullptr, nullptr, &m_document, 0, &can); }},
        {"AlarmSetupDetail", [&] { return std::make_unique<TFormAlarmSetupDetail>(&alarm, nullptr, &m_document); }},
        {"TimerDetail", [&] { return std::make_unique<TFormTimerDetail>(&timer, nullptr, &m_document); }},
        {"PIDSetupDetail", [&] { return std::make_unique<TFormPIDSetupDetail>(&m_document, nullptr, &pid); }},
        {"AuxTable2D", [&] { return std::make_unique<TFormAuxTable2D>(nullptr, &table, &m_document); }},
        {"ShiftLightPattern", [&] { return std::make_unique<TFormShiftLightPattern>(nullptr, 0, pattern, &m_document); }},
        {"VenueEditor", [&] { return std::make_unique<TFormDetailEdit>(nullptr, &venue); }},
        {"VehicleEditor", [&] { return std::make_unique<TFormDetailEdit>(nullptr, &vehicle); }},
    };
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> window = make();
        ASSERT_NE(window, nullptr);
        window->show();
        EXPECT_EQ(Misfits(*window), "");
        EXPECT_EQ(kvrtest::UnnamedControls(*window), "") << "controls without an accessible name";
        EXPECT_EQ(CutTexts(*window), "");
        window->hide();
    }
    EXPECT_TRUE(prompts.Asked().empty());
}

// A channel in hundredths, 0.00 to 100.00 over its raw range, for the gauges.
class GaugeWindowsFit : public WindowsFit {
protected:
    static constexpr std::int16_t kLateralG = 4242;
    GaugeWindowsFit()
    {
        CHANNEL_LIST_ENTRY entry;
        entry.Id = kLateralG;
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Lateral G");
        SetFixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, "LatG");
        entry.DataType = 2;
        entry.Units = 2;
        entry.DecimalExponent = -2;
        m_filer.GetChannelList()->AddChannel(entry);
        SetChannelListFiler(&m_filer);
    }
    ~GaugeWindowsFit() override { SetChannelListFiler(nullptr); }

    CChannelListFiler m_filer{nullptr};
};

// The gauges' option windows, titled with the gauge's caption.
TEST_F(GaugeWindowsFit, GaugeOptionWindowsShowTheirTitlesAndTextsWhole)
{
    kvrtest::ScriptedPrompts prompts;
    TChartRecorder2 chart(nullptr, nullptr);
    chart.SetChannelId(kLateralG);
    chart.SetCaption("Lateral G");
    TTrackMap2 map(nullptr, nullptr);
    TSimulateGaugeBar slider(nullptr, nullptr, nullptr);
    slider.SetChannelId(kLateralG);
    slider.SetCaption("Lateral G");
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QDialog>()>>> windows = {
        {"ChartRecorderOptions", [&] { return std::make_unique<TFormChartRecorderOptions>(&chart, nullptr, nullptr); }},
        {"TrackMapOptions", [&] { return std::make_unique<TFormTrackMapOptions>(&map, nullptr, nullptr); }},
        {"SimulateSliderOptions", [&] { return std::make_unique<TFormSimulateBarGaugeOptions>(&slider, nullptr); }},
    };
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> window = make();
        window->show();
        EXPECT_EQ(Misfits(*window), "");
        EXPECT_EQ(CutTexts(*window), "");
        window->hide();
    }
    EXPECT_TRUE(prompts.Asked().empty());
}

// A dial's scale numbers in its own font, from its least size up: no two
// drawn over one another, in either indicator style.
TEST_F(GaugeWindowsFit, ADialsScaleLabelsStandApartAtEverySize)
{
    TDialGauge2 dial(nullptr, nullptr);
    dial.SetChannelId(kLateralG);
    dial.SetCaption("Lateral G");
    dial.SetMinValue(0);
    dial.SetMaxValue(10000);
    const QFontMetrics metrics(dial.font());
    const TTextMeasure measure = MeasureOf(metrics);
    for (const auto style : {TDialGauge1::IS_POINTER, TDialGauge1::IS_BAR}) {
        dial.SetIndicatorStyle(style);
        for (int size = dial.minimumWidth(); size <= 400; size += 10) {
            const TDialGauge1::Geometry g = dial.CalculateLayout(measure, size, size);
            ASSERT_TRUE(g.HasScale);
            ASSERT_GE(g.Labels.size(), 2u) << size;
            EXPECT_EQ(g.Labels.front().Text, "0.00");
            EXPECT_EQ(g.Labels.back().Text, "100.00");
            std::vector<QRect> boxes;
            for (const PlacedText& label : g.Labels)
                boxes.emplace_back(label.X, label.Y, metrics.horizontalAdvance(QString::fromStdString(label.Text)),
                                   metrics.height());
            for (std::size_t i = 0; i < boxes.size(); ++i)
                for (std::size_t j = i + 1; j < boxes.size(); ++j)
                    EXPECT_FALSE(boxes[i].intersects(boxes[j]))
                        << "style " << style << ", " << size << " pixels: \"" << g.Labels[i].Text << "\" and \""
                        << g.Labels[j].Text << "\" overlap";
        }
    }
}

// A window whose frame is not told yet (under X11, one being shown, before
// the window manager frames it; here a window without a frame of its own)
// at the area's corner: its inside moves in by the frame a window manager
// adds, so that the title bar it gets stays on the screen.
TEST_F(WindowsFit, AWindowNotFramedYetLeavesRoomForItsTitleBar)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog window(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    window.setGeometry(QRect(area.topLeft(), QSize(400, 300)));
    window.show();
    ASSERT_EQ(window.frameGeometry(), window.geometry()) << "the window has a frame";
    window.setGeometry(QRect(area.topLeft(), QSize(400, 300)));
    FitWindowToScreen(&window);
    const QMargins frame = AssumedFrameMargins();
    EXPECT_EQ(window.geometry(), QRect(area.topLeft() + QPoint(frame.left(), frame.top()), QSize(400, 300)));
}

// Once the window manager has framed a window, its frame as told is fitted
// to the work area: a frame larger than the one allowed for when the window
// was shown (a title bar and a resize grip of 20) would reach past the area.
// Here the frames are given: the offscreen screen's own is 2 pixels, told
// already as the window is shown and within the one allowed for.
TEST_F(WindowsFit, AFramedWindowIsFittedByTheFrameItWasGiven)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(area, QRect(0, 0, 1366, 768));
    const struct {
        const char* what;
        QRect inside;
        QMargins frame;
        QRect fitted;
    } cases[] = {
        // A help window beside a box low on the screen, placed as it was
        // shown: 14 pixels of its frame below the screen.
        {"past the bottom", {640, 222, 720, 540}, {2, 22, 2, 20}, {640, 208, 720, 540}},
        {"within already", {100, 100, 400, 300}, {2, 22, 2, 20}, {100, 100, 400, 300}},
        {"past the top left", {3, 12, 400, 300}, {4, 38, 4, 14}, {4, 38, 400, 300}},
        {"past the right", {1000, 300, 400, 300}, {6, 30, 6, 6}, {960, 300, 400, 300}},
        {"larger than the screen", {0, 0, 1366, 768}, {2, 22, 2, 20}, {2, 22, 1362, 726}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window(nullptr, Qt::Window);
        window.setMinimumSize(200, 150);
        window.show();
        // Where it was shown, whatever fitted it then.
        window.setGeometry(c.inside);
        ASSERT_EQ(window.geometry(), c.inside);
        FitFramedWindowToScreen(&window, c.frame);
        EXPECT_EQ(window.geometry(), c.fitted);
        EXPECT_TRUE(area.contains(window.geometry().marginsAdded(c.frame)));
    }
}

// A help window opened from a box low on the screen, or from a window
// against the screen's right edge, opens with its frame on the screen.
// Offscreen its frame is the small one told at once, so this guards where
// the help is placed, not the fit again by a larger frame told late.
TEST_F(WindowsFit, AHelpWindowOpensWithItsFrameOnTheScreen)
{
    QTemporaryDir pages;
    ASSERT_TRUE(pages.isValid());
    {
        QFile page(pages.filePath(QStringLiteral("1114.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>Options</title></head><body><p>Page text.</p></body></html>");
    }
    CQrnHtmlHelp::Open(pages.path().toStdString());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QRect& placed : {QRect(400, 500, 560, 200), QRect(1000, 100, 340, 600), QRect(20, 30, 1300, 680)}) {
        SCOPED_TRACE(std::to_string(placed.x()) + "," + std::to_string(placed.y()));
        QDialog box;
        box.setWindowTitle(QStringLiteral("Options"));
        box.setGeometry(placed);
        box.show();
        box.activateWindow();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == &box; }));
        ASSERT_TRUE(ApplicationHelpContext(1114));
        QWidget* help = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<THtmlHelpViewer*>(window) && window->isVisible())
                help = window;
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(kvrtest::WaitFor([&] { return help->frameGeometry() != help->geometry(); })) << "not framed";
        EXPECT_TRUE(area.contains(help->frameGeometry()))
            << help->frameGeometry().y() << " + " << help->frameGeometry().height();
        EXPECT_EQ(Misfits(*help), "");
        help->close();
    }
    CQrnHtmlHelp::Close();
}

// The frame arithmetic: cut to the area, never below the least size, moved in.
TEST(WindowFit, FramesAreCutAndMovedIntoTheArea)
{
    const QRect area(0, 0, 1366, 728);
    const struct {
        QRect frame;
        QSize least;
        QRect fitted;
    } cases[] = {
        {{100, 100, 400, 300}, {100, 100}, {100, 100, 400, 300}},
        {{0, 0, 912, 910}, {300, 300}, {0, 0, 912, 728}},
        {{1200, 600, 400, 300}, {100, 100}, {966, 428, 400, 300}},
        {{-50, -20, 400, 300}, {100, 100}, {0, 0, 400, 300}},
        // Larger than the area at its least: the title bar stays on the screen.
        {{10, 10, 1500, 900}, {1400, 800}, {0, 0, 1400, 800}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitFrameToArea(c.frame, c.least, area), c.fitted) << c.frame.x() << "," << c.frame.y();
}

} // namespace
