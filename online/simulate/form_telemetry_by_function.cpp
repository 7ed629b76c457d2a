/*
 * Adapts the shared live channels pane for monitoring: value entry is hidden, a double click or
 * Enter in the grid opens the oscilloscope, and warnings are added. LoadWarnings fills m_warnings
 * from a file, PeriodicRefresh evaluates its entries against the pane's value store, and a change
 * sends a copy of the list to the warnings page and the grid and repaints the status panel.
 * Opening the warnings page acknowledges the entries; leaving it clears inactive ones. The session
 * is made before the pane and has to outlive it, since the pane uses its slots and timers.
 */
#include "online/simulate/form_telemetry_by_function.h"

#include "app/controls/status_bar.h"
#include "app/dialogs/dialog_seam.h"
#include "comms/command_words.h"
#include "comms/dash_comms.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "foundation/registry_keys.h"
#include "online/simulate/form_scope_view.h"
#include "online/simulate/simulate_device.h"
#include "online/simulate/simulate_gauge.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/registry.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/warning_messages.h"
#include "telemetry/warnings/form_warning_setup.h"
#include "telemetry/warnings/form_warnings_active.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

constexpr char kWarningFileValue[] = "Telemetry Warning File";
constexpr char kDefaultWarningFile[] = "View Channel Warnings.wrn";

// An empty name is refused before the file system is asked, and a folder of that name does not
// count.
bool FileThere(const std::string& name)
{
    return !name.empty() && QFileInfo(AnsiToUnicode(name)).isFile();
}

// A count of 0 or less gives no text, 1 gives "1 WARNING" and 3 gives "3 WARNINGS".
QString ListedText(int listed)
{
    if (listed <= 0)
        return QString();
    if (listed == 1)
        return QStringLiteral("1 WARNING");
    return QString::number(listed) + QStringLiteral(" WARNINGS");
}

} // namespace

TFormTelemetryByFunction::TFormTelemetryByFunction(QWidget* owner, SimulateDevice device) : TLiveChannelsWindow(owner)
{
    // The device is completed before the session takes it, and the session exists before the pane,
    // whose constructor already reads its slot table and timers.
    device = CompleteSimulateDevice(std::move(device));
    m_session = new CLiveSession(device, "Simulate", this);
    m_scopeClock = device.Scope;
    TakePane(new TLiveChannelsPane(this, *this, *m_session, device.KeyState));
    setObjectName(QStringLiteral("FormTelemetryByFunction"));
    m_pane->SetIdentity("Monitor Channels", "Common Telemetry.tvw2", kHelpContext);
    // The pane starts with the Enable mode word. Unless Ctrl is held it becomes 0 here, before any
    // configuration is read, so the menus are set up for monitoring.
    if (!(m_pane->KeysHeld() & Qt::ControlModifier))
        m_pane->SetModeWord(0);
    m_pane->HideShowChannels();
    m_pane->ScopeMenuItem->setVisible(true);
    m_pane->WarningsMenuItem->setVisible(true);
    // UtilityMenuClick tells the two items apart by this number: 0 opens the oscilloscope,
    // anything else the warnings setup.
    m_pane->ScopeMenuItem->setData(0);
    m_pane->WarningsMenuItem->setData(1);
    for (QAction* item : {m_pane->ScopeMenuItem, m_pane->WarningsMenuItem})
        connect(item, &QAction::triggered, this, [this, item] { UtilityMenuClick(item); });
    m_pane->EnterValueMenuItem->setVisible(false);
    // Lets eventFilter see the bar's resize events, so that the middle panel is refitted to the
    // new width.
    m_pane->StatusBar->installEventFilter(this);
    resize(610, 433);
}

TFormTelemetryByFunction::~TFormTelemetryByFunction()
{
    // The pane keeps the settings under this window's keys, then goes
    // before the session it reads.
    m_pane->TearDown();
    // The QPointer is null once its widget is gone, so this does nothing if the panel has already
    // destroyed it.
    delete m_warningsActive;
    // m_pane is nulled before the pane is destroyed, because eventFilter can still be called for
    // the status bar meanwhile and tests m_pane first.
    delete std::exchange(m_pane, nullptr);
}

std::string TFormTelemetryByFunction::DefaultWarningsFile()
{
    return AppendPathName(GetNamedDirectory(MasterChannelFilesDir, true), kDefaultWarningFile);
}

// Called again for a later configuration, so each step has to bear repeating: the warnings view is
// deleted and rebuilt, the layout and the third status panel are added once, and the grid is
// routed anew. The parameter is ignored; the pane is given false in any case.
void TFormTelemetryByFunction::SetupForConfiguration(bool)
{
    m_pane->PageControl->setTabVisible(kWarningsPage, true);

    delete m_warningsActive;
    m_warningsActive = new TFormWarningsActive(m_pane->WarningPanel);
    m_warningsActive->setObjectName(QStringLiteral("FormWarningsActive"));
    connect(m_warningsActive->MenuItemSetup, &QAction::triggered, this, &TFormTelemetryByFunction::EditWarnings);
    if (!m_pane->WarningPanel->layout()) {
        auto* fill = new QVBoxLayout(m_pane->WarningPanel);
        fill->setContentsMargins(0, 0, 0, 0);
    }
    m_pane->WarningPanel->layout()->addWidget(m_warningsActive);
    m_warningsActive->show();

    // The pane builds two panels, so a count of 2 means the warnings panel is not there yet. On
    // the next configuration the count is 3 and no second one is added.
    if (m_pane->StatusBar->PanelCount() == 2) {
        m_pane->StatusBar->AddOwnerDrawnPanel(kWarningsPanelWidth, Qt::AlignCenter,
                                              [this](QPainter& painter, int panel, const QRect& rect) {
                                                  DrawStatusPanel(m_pane->StatusBar, panel, rect, painter);
                                              });
        StatusBarResize();
    }

    // Neither the simulate images nor the simulate filter, and no simulation
    // state in the grid.
    m_pane->SetupForConfiguration(false);
    if (TFormChannelGrid* grid = m_pane->ChannelGrid())
        grid->SetChannelStateCallback(nullptr);

    // These steps have to follow the pane's setup, which has just made a new grid, connected its
    // double click to value entry, shown the Enter Value item and hidden the oscilloscope item.
    RouteGrid();
    m_pane->MenuItemEnterValue->setVisible(false);
    m_pane->MenuItemOscilloscope->setVisible(true);
    // Remote control gauges are offered only where ReadDeviceConfiguration has enabled the remote
    // control item from the configuration tree.
    m_pane->MenuAddButton->setVisible(m_pane->RCMenuItem->isEnabled());
    m_pane->MenuAddSlider->setVisible(m_pane->RCMenuItem->isEnabled());

    // Holding Shift skips the warnings file, which leaves m_warnings as it is.
    if (!(m_pane->KeysHeld() & Qt::ShiftModifier)) {
        try {
            LoadWarnings();
        } catch (...) {
            // The window works without warnings.
        }
    }
    m_pane->FormPanelResize(m_pane->WarningPanel);
}

void TFormTelemetryByFunction::RouteGrid()
{
    TFormChannelGrid* grid = m_pane->ChannelGrid();
    if (!grid)
        return;
    TStringGridOwnerDraw* cells = grid->StringGrid1;
    // The pane's own double click enters a value; here it opens the oscilloscope.
    disconnect(cells, &QTableWidget::cellDoubleClicked, m_pane, nullptr);
    // Dropping this window's own connection first keeps a repeated call from connecting twice,
    // which would open the oscilloscope twice for one double click.
    disconnect(cells, &QTableWidget::cellDoubleClicked, this, nullptr);
    connect(cells, &QTableWidget::cellDoubleClicked, this, &TFormTelemetryByFunction::ShowOscilloscope);
    disconnect(m_pane->MenuItemOscilloscope, &QAction::triggered, this, nullptr);
    connect(m_pane->MenuItemOscilloscope, &QAction::triggered, this, &TFormTelemetryByFunction::ShowOscilloscope);
}

// Takes the file name from the user's registry settings and falls back to the default when that
// name is empty or is not a file. If the default is missing too, the list stays as it is, but the
// name is kept, so EditWarnings has a place to write. A failure ends in a message box.
void TFormTelemetryByFunction::LoadWarnings()
{
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        if (reg.ValueExists(QLatin1String(kWarningFileValue)))
            m_warningsFileName = UnicodeToAnsi(reg.ReadString(QLatin1String(kWarningFileValue)));
        if (!FileThere(m_warningsFileName))
            m_warningsFileName = DefaultWarningsFile();
        if (FileThere(m_warningsFileName)) {
            // Read aside: reading appends, and a failed read keeps the list.
            CTelemetryWarningList read;
            read.ReadFile(m_warningsFileName, true);
            m_warnings.Assign(read);
            // No count is ever -1, so the next PeriodicRefresh treats the list as changed and
            // sends it to the views.
            m_lastActiveCount = -1;
        }
    } catch (const Exception& e) {
        ShowMessageBox(QStringLiteral("Unable to open warnings file ") + AnsiToUnicode(m_warningsFileName) +
                           QStringLiteral("\n") + e.Message(),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception& e) {
        ShowMessageBox(QStringLiteral("Unable to open warnings file ") + AnsiToUnicode(m_warningsFileName) +
                           QStringLiteral("\n") + QString::fromLocal8Bit(e.what()),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
    }
}

void TFormTelemetryByFunction::EditWarnings()
{
    int result = QDialog::Rejected;
    {
        // The dialog works on m_warnings itself, not on a copy. The block ends its life before the
        // file is written.
        TFormWarningSetup setup(&m_warnings, &m_pane->ValueStore(), m_pane->SlotIds(), this);
        // Slot table changes made while the dialog runs reach it through this connection, which
        // ends with the dialog.
        connect(&m_pane->Session(), &CLiveSession::SlotsChanged, &setup, &TFormWarningSetup::ShowSlots);
        result = ExecDialog(setup);
    }
    if (result != QDialog::Accepted)
        return;
    if (m_warningsFileName.empty())
        m_warningsFileName = DefaultWarningsFile();
    try {
        // The file is written before its name is stored, so a failed write leaves the stored name
        // unchanged.
        m_warnings.WriteFile(m_warningsFileName);
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteString(QLatin1String(kWarningFileValue), AnsiToUnicode(m_warningsFileName));
    } catch (const Exception& e) {
        ShowMessageBox(e.Message(), windowTitle(), MB_OK | MB_ICONERROR);
    }
    // Reached after a caught write error too, since the list in memory may have changed all the
    // same.
    m_lastActiveCount = -1;
}

// Evaluates each warning once, then compares the totals with those of the previous pass. The views
// get a new copy only if a warning turned on or off, a total differs or a stored total is still
// -1. In a pass without a change, the one thing left to do is to blink the panel.
void TFormTelemetryByFunction::PeriodicRefresh()
{
    const std::uint32_t now = m_pane->TickNow();
    const bool onWarnings = m_pane->PageControl->currentIndex() == kWarningsPage;
    bool changed = false;
    int active = 0;
    int listed = 0;
    for (int i = 0; i < m_warnings.GetCount(); ++i) {
        CTelemetryWarning& warning = m_warnings.GetWarning(i);
        // Tick 0 stands for a warning not yet evaluated. It has to be stamped on the first pass
        // even if elapsed comes out as 0.
        const bool never = warning.LastEvaluationTick == 0;
        // Clamped: a long pause does not wrap the conditions' 16-bit timers.
        const std::int16_t elapsed = ElapsedHundredths(now, warning.LastEvaluationTick);
        // With a Count of 0 the warning is not met, and the evaluation is not called at all.
        const bool met = warning.Count != 0 &&
                         EvaluateWarningConditions(warning, m_pane->SlotIds().get(), &m_pane->ValueStore(), elapsed);
        const std::int32_t result = met ? 1 : 0;
        // With elapsed at 0 the old tick is kept, so the short intervals of quick passes add up
        // until they count instead of being lost.
        if (elapsed != 0 || never)
            warning.LastEvaluationTick = now;
        if (result != 0) {
            ++active;
            // Entered when a warning turns on. One that stays met already has the stored result 1
            // and is left alone, so its start time and its acknowledgement are kept.
            if (!m_warnings.IsActive(i) || m_warnings.GetActiveTicks(i) != result) {
                m_warnings.SetActiveTicks(i, result);
                m_warnings.SetActive(i, true);
                // With the warnings page in front the user sees the warning at once, so it starts
                // acknowledged and does not make the panel blink.
                m_warnings.SetAcknowledged(i, onWarnings);
                // The time of day as a fraction of a day: 18:00 is 64800000 ms, and divided by
                // 86400000 that gives 0.75.
                m_warnings.SetActiveTime(i, QTime::currentTime().msecsSinceStartOfDay() / 86400000.0);
                m_warnings.SetCleared(i, false);
                changed = true;
            }
        } else {
            const bool was = m_warnings.IsActive(i);
            m_warnings.SetActiveTicks(i, 0);
            m_warnings.SetActive(i, false);
            // A warning that has ended no longer asks for attention. Its cleared flag is not
            // touched here, so it stays listed for the time being.
            m_warnings.SetAcknowledged(i, true);
            changed = changed || was;
        }
        if (!m_warnings.IsCleared(i))
            ++listed;
    }
    // Catches what the loop itself does not report: entries listed or cleared by a change of page,
    // and the -1 set after a load or an edit.
    if (m_lastActiveCount < 0 || m_lastListedCount < 0 || m_lastActiveCount != active || m_lastListedCount != listed)
        changed = true;
    m_lastActiveCount = active;
    m_lastListedCount = listed;
    m_warnings.ActiveCount = active;
    m_warnings.UnclearedCount = listed;

    if (changed) {
        // The views are handed a copy under shared ownership, so the next pass can change
        // m_warnings without altering the list they were given.
        auto snapshot = std::make_shared<CTelemetryWarningList>();
        snapshot->Assign(m_warnings);
        if (m_warningsActive)
            PostWarningList(m_warningsActive, snapshot);
        if (TFormChannelGrid* grid = m_pane->ChannelGrid())
            PostWarningList(grid, snapshot);
        if (m_pane->StatusBar->PanelCount() > 2)
            m_pane->StatusBar->SetPanelText(2, ListedText(m_warnings.GetListedCount()));
        // Red while a warning is active; the highlight colour when the listed ones have all ended.
        m_warningsPanelColor = active > 0 ? QColor(255, 0, 0) : palette().color(QPalette::Highlight);
        m_warningsTextVisible = true;
        RepaintWarningsPanel();
    } else if (static_cast<std::uint32_t>(now - m_lastStatusDrawTick) > kBlinkInterval &&
               m_warnings.HasUnacknowledged()) {
        // DrawStatusPanel stamps m_lastStatusDrawTick, so each repaint starts a new wait of more
        // than 250 ticks before the text flips again. The unsigned subtraction above stays right
        // when the tick counter wraps.
        m_warningsTextVisible = !m_warningsTextVisible;
        RepaintWarningsPanel();
    }
}

void TFormTelemetryByFunction::RepaintWarningsPanel()
{
    m_pane->StatusBar->update();
    if (m_pane->StatusBar->PanelCount() > 2)
        m_pane->StatusBar->PanelWidget(2)->update();
}

// The coloured background stays while the text is switched off, so the blink affects just the
// words. With nothing active or listed the panel gets the plain button colour.
void TFormTelemetryByFunction::DrawStatusPanel(TStatusBar* bar, int panel, const QRect& rect, QPainter& painter)
{
    QRect area = rect;
    // The panel's right end stays clear, as beside a size grip.
    area.setRight(area.right() - 12);
    if (m_warnings.ActiveCount > 0 || m_warnings.GetListedCount() > 0) {
        painter.fillRect(area, m_warningsPanelColor);
        if (m_warningsTextVisible) {
            QFont font = painter.font();
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, bar->PanelText(panel));
        }
    } else {
        painter.fillRect(area, palette().color(QPalette::Button));
    }
    // The blink in PeriodicRefresh is timed from this draw, whatever caused it.
    m_lastStatusDrawTick = m_pane->TickNow();
}

void TFormTelemetryByFunction::StatusBarResize()
{
    if (m_pane->StatusBar->PanelCount() < 3)
        return;
    TStatusBar* bar = m_pane->StatusBar;
    // The warnings panel keeps its 120 and the middle one takes what the first leaves: a bar 610
    // wide with a first panel of 300 gives 610 - 300 - 120 = 190. On a very narrow bar the width
    // stops at 0 instead of turning negative.
    bar->SetPanelWidth(1, std::max(0, bar->width() - bar->PanelWidth(0) - kWarningsPanelWidth));
    bar->SetPanelWidth(2, kWarningsPanelWidth);
}

bool TFormTelemetryByFunction::eventFilter(QObject* watched, QEvent* event)
{
    if (m_pane && watched == m_pane->StatusBar && event->type() == QEvent::Resize)
        StatusBarResize();
    return TLiveChannelsWindow::eventFilter(watched, event);
}

// The warnings page is handled here because the pane's own version treats index 1 as a page
// without a current pane. Every other page is passed on to it.
void TFormTelemetryByFunction::UpdateActivePane()
{
    if (m_pane->PageControl->currentIndex() == kWarningsPage) {
        m_pane->ScopeMenuItem->setEnabled(false);
        m_pane->WarningsMenuItem->setEnabled(true);
        m_pane->SetCurrentPane(m_warningsActive.data());
        m_pane->UpdatePaneMenus();
        ListActiveWarnings();
        AcknowledgeAllWarnings();
        return;
    }
    // On the first tab the pane's call below refines this: the item stays enabled only if the grid
    // has a channel selected.
    m_pane->ScopeMenuItem->setEnabled(m_pane->PageControl->currentIndex() == 0);
    m_pane->WarningsMenuItem->setEnabled(false);
    m_pane->UpdateActivePane();
}

void TFormTelemetryByFunction::ActivePaneChanging(int leavingIndex)
{
    if (leavingIndex == kWarningsPage)
        ClearInactiveWarnings();
}

void TFormTelemetryByFunction::ListActiveWarnings()
{
    // The counts before and after are compared so that a refresh is requested only when the list
    // has really changed.
    const int before = m_warnings.GetListedCount();
    m_warnings.SetAllCleared(false);
    if (m_warnings.GetListedCount() != before)
        m_pane->RequestRefresh();
}

void TFormTelemetryByFunction::AcknowledgeAllWarnings()
{
    m_warnings.SetAllAcknowledged(false);
    // The blink may just have hidden the text. It is switched back on here, since PeriodicRefresh
    // stops toggling it once nothing is unacknowledged.
    m_warningsTextVisible = true;
    RepaintWarningsPanel();
}

void TFormTelemetryByFunction::ClearInactiveWarnings()
{
    const int before = m_warnings.GetListedCount();
    m_warnings.SetAllCleared(true);
    if (m_warnings.GetListedCount() != before)
        m_pane->RequestRefresh();
}

void TFormTelemetryByFunction::SaveLayoutSettings(TRegistry& reg)
{
    reg.WriteBool(QStringLiteral("WarningsVisible"), m_pane->PageControl->currentIndex() == kWarningsPage);
    m_pane->SaveLayoutSettings(reg);
}

void TFormTelemetryByFunction::PreparePaneWindow(TFormGauges* pane)
{
    if (pane)
        pane->UpdateRemoteControlMenus();
}

// A constant channel accepts input in any mode, and a channel that is neither constant nor
// simulatable accepts none. The rest need both simulation switched on and the channel configured.
void TFormTelemetryByFunction::UpdateSimulateGaugeAccess(TSimulateGauge* gauge)
{
    if (gauge == nullptr)
        return;
    const std::int16_t channel = gauge->GetChannelId();
    if (!m_pane->IsSimulatableInput(channel) || m_pane->IsConstantChannel(channel))
        gauge->SetInputEnabled(m_pane->IsConstantChannel(channel));
    else
        gauge->SetInputEnabled(m_pane->IsSimulating() && m_pane->IsChannelConfigured(channel));
}

void TFormTelemetryByFunction::UtilityMenuClick(QAction* sender)
{
    if (sender == nullptr)
        return;
    if (TLiveChannelsPane::Tag(sender) != 0)
        EditWarnings();
    else
        ShowOscilloscope();
}

// Returning true makes the pane's event filter swallow the key, so the grid does not act on it as
// well.
bool TFormTelemetryByFunction::GridKeyDown(int key)
{
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_pane->PageControl->currentIndex() == 0) {
        ShowOscilloscope();
        return true;
    }
    return false;
}

void TFormTelemetryByFunction::ShowOscilloscope()
{
    TFormChannelGrid* grid = m_pane->ChannelGrid();
    // Without a grid the view is opened for channel 0.
    const auto channel = static_cast<std::int16_t>(grid ? grid->GetSelectedChannelId() : 0);
    // The view borrows the session's connection; the passes wait meanwhile.
    m_session->SetModeWord(m_pane->ModeWord());
    // The dialog runs inside the first function, so the connection stays lent until the user
    // closes the view. Errors arrive in the second, where an Exception brings its own text and
    // other exceptions are converted from the local 8-bit encoding.
    m_session->Lend(
        [&](CDashComms& comms) {
            TFormScopeView view(&comms, channel, m_pane->FindChannelSlot(channel), this, m_pane->DeviceConfig(),
                                m_scopeClock);
            ExecDialog(view);
        },
        [this](const std::exception& e) {
            const auto* exception = dynamic_cast<const Exception*>(&e);
            ShowMessageBox(exception ? exception->Message() : QString::fromLocal8Bit(e.what()), windowTitle(),
                           MB_OK | MB_ICONERROR);
        });
}
