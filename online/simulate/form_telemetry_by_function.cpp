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

namespace {

constexpr char kWarningFileValue[] = "Telemetry Warning File";
constexpr char kDefaultWarningFile[] = "View Channel Warnings.wrn";

bool FileThere(const std::string& name)
{
    return !name.empty() && QFileInfo(AnsiToUnicode(name)).isFile();
}

QString ListedText(int listed)
{
    if (listed <= 0)
        return QString();
    if (listed == 1)
        return QStringLiteral("1 WARNING");
    return QString::number(listed) + QStringLiteral(" WARNINGS");
}

} // namespace

TFormTelemetryByFunction::TFormTelemetryByFunction(QWidget* owner) : TFormSimulateByFunction(owner)
{
    setObjectName(QStringLiteral("FormTelemetryByFunction"));
    m_title = "Monitor Channels";
    setWindowTitle(AnsiToUnicode(m_title));
    m_commonLayoutFileName = "Common Telemetry.tvw2";
    m_helpContext = kHelpContext;
    if (!(KeysHeld() & Qt::ControlModifier))
        m_modeWord = 0;
    HideShowChannels();
    ScopeMenuItem->setVisible(true);
    WarningsMenuItem->setVisible(true);
    ScopeMenuItem->setData(0);
    WarningsMenuItem->setData(1);
    for (QAction* item : {ScopeMenuItem, WarningsMenuItem})
        connect(item, &QAction::triggered, this, [this, item] { UtilityMenuClick(item); });
    EnterValueMenuItem->setVisible(false);
    StatusBar->installEventFilter(this);
}

TFormTelemetryByFunction::~TFormTelemetryByFunction()
{
    // The base would save under its own keys once this part is gone.
    SaveFormSettings();
    delete m_warningsActive;
}

std::string TFormTelemetryByFunction::DefaultWarningsFile()
{
    return AppendPathName(GetNamedDirectory(MasterChannelFilesDir, true), kDefaultWarningFile);
}

void TFormTelemetryByFunction::SetupForConfiguration(bool)
{
    PageControl->setTabVisible(kWarningsPage, true);

    delete m_warningsActive;
    m_warningsActive = new TFormWarningsActive(WarningPanel);
    m_warningsActive->setObjectName(QStringLiteral("FormWarningsActive"));
    connect(m_warningsActive->MenuItemSetup, &QAction::triggered, this, &TFormTelemetryByFunction::EditWarnings);
    if (!WarningPanel->layout()) {
        auto* fill = new QVBoxLayout(WarningPanel);
        fill->setContentsMargins(0, 0, 0, 0);
    }
    WarningPanel->layout()->addWidget(m_warningsActive);
    m_warningsActive->show();

    if (StatusBar->PanelCount() == 2) {
        StatusBar->AddOwnerDrawnPanel(kWarningsPanelWidth, Qt::AlignCenter,
                                      [this](QPainter& painter, int panel, const QRect& rect) {
                                          DrawStatusPanel(StatusBar, panel, rect, painter);
                                      });
        StatusBarResize();
    }

    // Neither the simulate images nor the simulate filter, and no simulation
    // state in the grid.
    TFormSimulateByFunction::SetupForConfiguration(false);
    if (TFormChannelGrid* grid = ChannelGrid())
        grid->SetChannelStateCallback(nullptr);

    RouteGrid();
    MenuItemEnterValue->setVisible(false);
    MenuItemOscilloscope->setVisible(true);
    MenuAddButton->setVisible(RCMenuItem->isEnabled());
    MenuAddSlider->setVisible(RCMenuItem->isEnabled());

    if (!(KeysHeld() & Qt::ShiftModifier)) {
        try {
            LoadWarnings();
        } catch (...) {
            // The window works without warnings.
        }
    }
    FormPanelResize(WarningPanel);
}

void TFormTelemetryByFunction::RouteGrid()
{
    TFormChannelGrid* grid = ChannelGrid();
    if (!grid)
        return;
    TStringGridOwnerDraw* cells = grid->StringGrid1;
    disconnect(cells, &QTableWidget::cellDoubleClicked, this, nullptr);
    connect(cells, &QTableWidget::cellDoubleClicked, this, &TFormTelemetryByFunction::ShowOscilloscope);
    disconnect(MenuItemOscilloscope, &QAction::triggered, this, nullptr);
    connect(MenuItemOscilloscope, &QAction::triggered, this, &TFormTelemetryByFunction::ShowOscilloscope);
}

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
        TFormWarningSetup setup(&m_warnings, &ValueStore(), SlotIdsRef(), this);
        result = ExecDialog(setup);
    }
    if (result != QDialog::Accepted)
        return;
    if (m_warningsFileName.empty())
        m_warningsFileName = DefaultWarningsFile();
    try {
        m_warnings.WriteFile(m_warningsFileName);
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteString(QLatin1String(kWarningFileValue), AnsiToUnicode(m_warningsFileName));
    } catch (const Exception& e) {
        ShowMessageBox(e.Message(), windowTitle(), MB_OK | MB_ICONERROR);
    }
    m_lastActiveCount = -1;
}

void TFormTelemetryByFunction::PeriodicRefresh()
{
    const std::uint32_t now = TickNow();
    const bool onWarnings = PageControl->currentIndex() == kWarningsPage;
    bool changed = false;
    int active = 0;
    int listed = 0;
    for (int i = 0; i < m_warnings.GetCount(); ++i) {
        CTelemetryWarning& warning = m_warnings.GetWarning(i);
        const bool never = warning.LastEvaluationTick == 0;
        // Clamped: a long pause does not wrap the conditions' 16-bit timers.
        const std::int16_t elapsed = ElapsedHundredths(now, warning.LastEvaluationTick);
        const std::int32_t result =
            warning.Count == 0 ? 0 : (EvaluateWarningConditions(warning, *SlotIdsRef(), &ValueStore(), elapsed) ? 1 : 0);
        if (elapsed != 0 || never)
            warning.LastEvaluationTick = now;
        if (result != 0) {
            ++active;
            if (!m_warnings.IsActive(i) || m_warnings.GetActiveTicks(i) != result) {
                m_warnings.SetActiveTicks(i, result);
                m_warnings.SetActive(i, true);
                m_warnings.SetAcknowledged(i, onWarnings);
                m_warnings.SetActiveTime(i, QTime::currentTime().msecsSinceStartOfDay() / 86400000.0);
                m_warnings.SetCleared(i, false);
                changed = true;
            }
        } else {
            const bool was = m_warnings.IsActive(i);
            m_warnings.SetActiveTicks(i, 0);
            m_warnings.SetActive(i, false);
            m_warnings.SetAcknowledged(i, true);
            changed = changed || was;
        }
        if (!m_warnings.IsCleared(i))
            ++listed;
    }
    if (m_lastActiveCount < 0 || m_lastListedCount < 0 || m_lastActiveCount != active || m_lastListedCount != listed)
        changed = true;
    m_lastActiveCount = active;
    m_lastListedCount = listed;
    m_warnings.ActiveCount = active;
    m_warnings.UnclearedCount = listed;

    if (changed) {
        auto snapshot = std::make_shared<CTelemetryWarningList>();
        snapshot->Assign(m_warnings);
        if (m_warningsActive)
            PostWarningList(m_warningsActive, snapshot);
        if (TFormChannelGrid* grid = ChannelGrid())
            PostWarningList(grid, snapshot);
        if (StatusBar->PanelCount() > 2)
            StatusBar->SetPanelText(2, ListedText(m_warnings.GetListedCount()));
        m_warningsPanelColor = active > 0 ? QColor(255, 0, 0) : palette().color(QPalette::Highlight);
        m_warningsTextVisible = true;
        RepaintWarningsPanel();
    } else if (static_cast<std::uint32_t>(now - m_lastStatusDrawTick) > kBlinkInterval &&
               m_warnings.HasUnacknowledged()) {
        m_warningsTextVisible = !m_warningsTextVisible;
        RepaintWarningsPanel();
    }
}

void TFormTelemetryByFunction::RepaintWarningsPanel()
{
    StatusBar->update();
    if (StatusBar->PanelCount() > 2)
        StatusBar->PanelWidget(2)->update();
}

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
    m_lastStatusDrawTick = TickNow();
}

void TFormTelemetryByFunction::StatusBarResize()
{
    if (StatusBar->PanelCount() < 3)
        return;
    StatusBar->SetPanelWidth(1, std::max(0, StatusBar->width() - StatusBar->PanelWidth(0) - kWarningsPanelWidth));
    StatusBar->SetPanelWidth(2, kWarningsPanelWidth);
}

bool TFormTelemetryByFunction::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StatusBar && event->type() == QEvent::Resize)
        StatusBarResize();
    return TFormSimulateByFunction::eventFilter(watched, event);
}

void TFormTelemetryByFunction::UpdateActivePane()
{
    if (PageControl->currentIndex() == kWarningsPage) {
        ScopeMenuItem->setEnabled(false);
        WarningsMenuItem->setEnabled(true);
        SetCurrentPane(m_warningsActive);
        UpdatePaneMenus();
        ListActiveWarnings();
        AcknowledgeAllWarnings();
        return;
    }
    ScopeMenuItem->setEnabled(PageControl->currentIndex() == 0);
    WarningsMenuItem->setEnabled(false);
    TFormSimulateByFunction::UpdateActivePane();
}

void TFormTelemetryByFunction::ActivePaneChanging(int leavingIndex)
{
    if (leavingIndex == kWarningsPage)
        ClearInactiveWarnings();
}

void TFormTelemetryByFunction::ListActiveWarnings()
{
    const int before = m_warnings.GetListedCount();
    m_warnings.SetAllCleared(false);
    if (m_warnings.GetListedCount() != before)
        RequestRefresh();
}

void TFormTelemetryByFunction::AcknowledgeAllWarnings()
{
    m_warnings.SetAllAcknowledged(false);
    m_warningsTextVisible = true;
    RepaintWarningsPanel();
}

void TFormTelemetryByFunction::ClearInactiveWarnings()
{
    const int before = m_warnings.GetListedCount();
    m_warnings.SetAllCleared(true);
    if (m_warnings.GetListedCount() != before)
        RequestRefresh();
}

void TFormTelemetryByFunction::SaveLayoutSettings(TRegistry& reg)
{
    reg.WriteBool(QStringLiteral("WarningsVisible"), PageControl->currentIndex() == kWarningsPage);
    TFormSimulateByFunction::SaveLayoutSettings(reg);
}

void TFormTelemetryByFunction::PreparePaneWindow(TFormGauges* pane)
{
    if (pane)
        pane->UpdateRemoteControlMenus();
}

void TFormTelemetryByFunction::UpdateSimulateGaugeAccess(TSimulateGauge* gauge)
{
    if (gauge == nullptr)
        return;
    const std::int16_t channel = gauge->GetChannelId();
    if (!IsSimulatableInput(channel) || IsConstantChannel(channel))
        gauge->SetInputEnabled(IsConstantChannel(channel));
    else
        gauge->SetInputEnabled(IsSimulating() && IsChannelConfigured(channel));
}

void TFormTelemetryByFunction::UtilityMenuClick(QAction* sender)
{
    if (sender == nullptr)
        return;
    if (Tag(sender) != 0)
        EditWarnings();
    else
        ShowOscilloscope();
}

bool TFormTelemetryByFunction::GridKeyDown(int key)
{
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && PageControl->currentIndex() == 0) {
        ShowOscilloscope();
        return true;
    }
    return false;
}

void TFormTelemetryByFunction::ShowOscilloscope()
{
    TFormChannelGrid* grid = ChannelGrid();
    const auto channel = static_cast<std::int16_t>(grid ? grid->GetSelectedChannelId() : 0);
    // The view borrows the session's connection; the passes wait meanwhile.
    Session().SetModeWord(static_cast<std::uint16_t>(m_modeWord));
    Session().Lend(
        [&](CDashComms& comms) {
            TFormScopeView view(&comms, channel, FindChannelSlot(channel), this, DeviceConfig());
            ExecDialog(view);
        },
        [this](const std::exception& e) {
            const auto* exception = dynamic_cast<const Exception*>(&e);
            ShowMessageBox(exception ? exception->Message() : QString::fromLocal8Bit(e.what()), windowTitle(),
                           MB_OK | MB_ICONERROR);
        });
}
