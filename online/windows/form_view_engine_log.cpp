/*
 * Shows the logger's engine logs, one tab each, as totals and a histogram of running time over
 * RPM, and prints, clears, saves and loads them. ReadFromDevice fills m_config, m_records and
 * m_passwords, and ShowLogs draws every tab from them. All drawing goes through
 * FindHistogramRange, which leaves its result in the shared m_range, and then DrawHistogram, which
 * uses it; the two must stay paired for the same record. Clearing, saving and loading first check
 * the function password. Work on the logger runs inside m_access.Retry, followed by Release
 * whatever the outcome.
 */
#include "online/windows/form_view_engine_log.h"

#include "app/controls/graph_interaction.h"
#include "app/dialogs/dialog_seam.h"
#include "app/files/file_dialogs.h"
#include "app/dialogs/function_password.h"
#include "app/help/html_help.h"
#include "app/dialogs/select_printer.h"
#include "comms/command_words.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "config/checks/condition_list.h"
#include "config/checks/setup_template.h"
#include "config/config_file_save.h"
#include "device/device_config.h"
#include "foundation/file_open.h"
#include "foundation/form_placement.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/printer.h"
#include "setup/enginelog/engine_log_file.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kImageWidth = 420;
constexpr int kImageHeight = 210;
constexpr int kMemoHeight = 33;

// Measures with the font and device of the canvas, so the same layout code serves screen and
// printer. Call it after the font is set. The width function holds its own copy of the metrics and
// can outlive this call.
engine_log_view::TextMetrics MetricsOf(const QPainter& canvas)
{
    const QFontMetrics metrics(canvas.font(), canvas.device());
    return {[metrics](const std::string& text) { return metrics.horizontalAdvance(QString::fromLatin1(text.c_str())); },
            metrics.height()};
}

// The layout gives the top left corner of a text, while QPainter::drawText expects the baseline.
// With Y = 20 and an ascent of 11 the text is drawn at 31.
void DrawPlaced(QPainter& canvas, const engine_log_view::PlacedText& text)
{
    const QFontMetrics metrics(canvas.font(), canvas.device());
    canvas.drawText(text.At.X, text.At.Y + metrics.ascent(), QString::fromLatin1(text.Text.c_str()));
}

QPoint ToQt(const engine_log_view::Point& point)
{
    return {point.X, point.Y};
}

void DrawLine(QPainter& canvas, const engine_log_view::Line& line)
{
    canvas.drawLine(ToQt(line.From), ToQt(line.To));
}

// Far outside a zoomed view; held where an int still holds it.
int HeldPixel(double value)
{
    // A bar edge that maps to pixel 5e9 becomes 100000000, which still fits an int; converting the
    // unclamped value would be undefined or give a wrong coordinate.
    return static_cast<int>(std::lround(std::clamp(value, -1e8, 1e8)));
}

} // namespace

// Builds the same set of controls for each log. The callbacks capture the log number by value, so
// each tab keeps acting on its own record after the loop has ended.
TFormViewEngineLog::TFormViewEngineLog(QWidget* owner)
    : TStartOnShowDialog(owner, [this] { ReadFromDevice(); }),
      m_reader(LoggerConfigReader()), m_access("View Engine Log")
{
    setObjectName("FormViewEngineLog");
    setWindowTitle(QStringLiteral("View Engine Log"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    for (int i = 0; i < kLogs; ++i) {
        const QString n = QString::number(i + 1);
        LogControls& log = m_logs[static_cast<std::size_t>(i)];
        log.Tab = new QWidget(PageControl1);
        log.Tab->setObjectName("TabSheetEngineLog" + n);
        PageControl1->addTab(log.Tab, "Engine Log " + n);
        log.Memo = new QLabel(log.Tab);
        log.Memo->setObjectName("MemoEngineLog" + n);
        log.Memo->setWordWrap(true);
        log.Memo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        log.Group = new QGroupBox(log.Tab);
        log.Group->setObjectName("GroupBox" + n);
        auto* runningTitle = new QLabel(QStringLiteral("Total Running Time :"), log.Group);
        runningTitle->setObjectName("LabelEngineLog" + n + "TotalRunningTimeTitle");
        log.RunningTime = new QLabel(log.Group);
        log.RunningTime->setObjectName("LabelEngineLog" + n + "TotalRunningTime");
        auto* revolutionsTitle = new QLabel(QStringLiteral("Total Revolutions :"), log.Group);
        revolutionsTitle->setObjectName("LabelEngineLog" + n + "TotalRevolutionsTitle");
        log.Revolutions = new QLabel(log.Group);
        log.Revolutions->setObjectName("LabelEngineLog" + n + "TotalRevolutions");
        log.Panel = new QWidget(log.Group);
        log.Panel->setObjectName("PanelEngineLog" + n + "HistogramImage");
        log.Image = new QLabel(log.Panel);
        log.Image->setObjectName("ImageEngineLog" + n);
        log.Image->setFixedSize(kImageWidth, kImageHeight);
        auto* panelLayout = new QVBoxLayout(log.Panel);
        panelLayout->setContentsMargins(1, 1, 1, 1);
        panelLayout->addWidget(log.Image);
        auto* groupLayout = new QVBoxLayout(log.Group);
        auto* totals = new QHBoxLayout;
        totals->addWidget(runningTitle);
        totals->addWidget(log.RunningTime, 1);
        totals->addWidget(revolutionsTitle);
        totals->addWidget(log.Revolutions, 1);
        groupLayout->addLayout(totals);
        groupLayout->addWidget(log.Panel);
        log.Print = new QPushButton(QStringLiteral("&Print"), log.Tab);
        log.Print->setObjectName("ButtonEngineLog" + n + "Print");
        log.Clear = new QPushButton(QStringLiteral("Cl&ear"), log.Tab);
        log.Clear->setObjectName("ButtonEngineLog" + n + "Clear");
        auto* side = new QVBoxLayout;
        side->addWidget(log.Print);
        side->addWidget(log.Clear);
        side->addStretch();
        auto* body = new QHBoxLayout;
        body->addWidget(log.Group, 1);
        body->addLayout(side);
        auto* tabLayout = new QVBoxLayout(log.Tab);
        tabLayout->addWidget(log.Memo);
        tabLayout->addLayout(body, 1);
        log.Graph = new CGraphInteraction(log.Image);
        // Two ways to paint the same log: a changed view redraws the tab's fixed-size image, while
        // Render draws into a canvas and size supplied by the graph.
        log.Graph->ViewChanged = [this, i] { PaintLogImage(m_records[static_cast<std::size_t>(i)], LogImage(i)); };
        log.Graph->Render = [this, i](QPainter& canvas, const QSize& size) { PaintLog(canvas, i, size); };
        connect(log.Print, &QPushButton::clicked, this, [this, i] { ButtonPrintClick(i); });
        connect(log.Clear, &QPushButton::clicked, this, [this, i] { ButtonClearClick(i); });
    }

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName("ButtonPanel");
    ButtonPrintAll = new QPushButton(QStringLiteral("Print &All"), ButtonPanel);
    ButtonPrintAll->setObjectName("ButtonPrintAll");
    ButtonClearAll = new QPushButton(QStringLiteral("Clea&r All"), ButtonPanel);
    ButtonClearAll->setObjectName("ButtonClearAll");
    ButtonLoad = new QPushButton(QStringLiteral("&Load..."), ButtonPanel);
    ButtonLoad->setObjectName("ButtonLoad");
    ButtonSaveAs = new QPushButton(QStringLiteral("&Save As..."), ButtonPanel);
    ButtonSaveAs->setObjectName("ButtonSaveAs");
    ButtonClose = new QPushButton(QStringLiteral("Close"), ButtonPanel);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setDefault(true);
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), ButtonPanel);
    ButtonHelp->setObjectName("ButtonHelp");
    auto* buttons = new QVBoxLayout(ButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button : {ButtonPrintAll, ButtonClearAll, ButtonLoad, ButtonSaveAs})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(ButtonPanel);
    PageControl1->setCurrentIndex(0);

    connect(ButtonPrintAll, &QPushButton::clicked, this, &TFormViewEngineLog::ButtonPrintAllClick);
    connect(ButtonClearAll, &QPushButton::clicked, this, &TFormViewEngineLog::ButtonClearAllClick);
    connect(ButtonLoad, &QPushButton::clicked, this, &TFormViewEngineLog::ButtonLoadClick);
    connect(ButtonSaveAs, &QPushButton::clicked, this, &TFormViewEngineLog::ButtonSaveAsClick);
    connect(ButtonClose, &QPushButton::clicked, this, [this] { done(1); });
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpTopic); });
}

// Defaulted here, where device_config.h makes CDeviceConfig a complete type, as deleting the owned
// configuration requires.
TFormViewEngineLog::~TFormViewEngineLog() = default;

// The one range check for log numbers, which the accessors below rely on. With four logs, 0 to 3
// pass and 4 or a negative number throws.
const TFormViewEngineLog::LogControls& TFormViewEngineLog::Controls(int log) const
{
    if (log < 0 || log >= kLogs)
        throw Exception("Bad Engine Log index " + std::to_string(log));
    return m_logs[static_cast<std::size_t>(log)];
}

QLabel* TFormViewEngineLog::RunningTimeLabel(int log) const { return Controls(log).RunningTime; }
QLabel* TFormViewEngineLog::RevolutionsLabel(int log) const { return Controls(log).Revolutions; }
QLabel* TFormViewEngineLog::LogImage(int log) const { return Controls(log).Image; }
QLabel* TFormViewEngineLog::ConditionText(int log) const { return Controls(log).Memo; }
CGraphInteraction& TFormViewEngineLog::Graph(int log) const { return *Controls(log).Graph; }
QPushButton* TFormViewEngineLog::PrintButton(int log) const { return Controls(log).Print; }
QPushButton* TFormViewEngineLog::ClearButton(int log) const { return Controls(log).Clear; }

// Without a configuration the family is passed as null. DrawHistogram takes a result for one count
// that is not above 0 to mean that the length of a count is unknown.
double TFormViewEngineLog::CountsToSeconds(std::uint32_t count) const
{
    return engine_log_view::CountsToSeconds(count, m_config ? m_config->GetFamilyInfo() : nullptr);
}

std::string TFormViewEngineLog::RunningTimeText(const ENGINE_LOG_DATA& record) const
{
    return engine_log_view::RunningTimeText(record, m_config ? m_config->GetFamilyInfo() : nullptr);
}

// Overwrites m_range, which all logs share. Call it directly before drawing a record, since
// painting another tab in between replaces the range.
bool TFormViewEngineLog::FindHistogramRange(const ENGINE_LOG_DATA& record)
{
    m_range = engine_log_view::FindHistogramRange(record);
    return m_range.Valid;
}

// Reads all logs in one transfer and puts the words of each record in order before copying. A
// transfer that throws therefore leaves m_records as it was. The copy needs kLogsBytes to equal
// the size of m_records.
void TFormViewEngineLog::ReadLogs()
{
    std::array<std::uint8_t, kLogsBytes> bytes {};
    m_access.Comms().ReadSwapped(bytes.data(), static_cast<int>(bytes.size()), LoggingArea::EngineLogs, 0);
    for (int i = 0; i < kLogs; ++i)
        SwapWordsInEngineLog(bytes.data() + i * sizeof(ENGINE_LOG_DATA));
    std::memcpy(m_records.data(), bytes.data(), bytes.size());
}

// Reads configuration, logs and passwords before anything is displayed, and rejects the dialog if
// one of them cannot be had. The configuration comes first because running times and condition
// texts depend on it.
void TFormViewEngineLog::ReadFromDevice()
{
    if (!ReadOnlineConfig(m_reader, m_config)) {
        reject();
        return;
    }
    const bool done = m_access.Retry([this] {
        ReadLogs();
        m_access.Comms().ReadSwapped(m_passwords.data(), static_cast<int>(m_passwords.size()),
                                     MemoryArea::FunctionPasswords, 0);
    });
    m_access.Release();
    if (!done) {
        reject();
        return;
    }
    ShowLogs();
}

// Refreshes every tab from m_records without reading the logger. Call it after each change to the
// records.
void TFormViewEngineLog::ShowLogs()
{
    for (int i = 0; i < kLogs; ++i) {
        const ENGINE_LOG_DATA& record = m_records[static_cast<std::size_t>(i)];
        RunningTimeLabel(i)->setText(QString::fromStdString(RunningTimeText(record)));
        RevolutionsLabel(i)->setText(QString::fromStdString(engine_log_view::RevolutionsText(record)));
        PaintLogImage(record, LogImage(i));
        ShowCondition(ConditionText(i), i);
    }
}

// Leaves the text untouched while there is no configuration.
void TFormViewEngineLog::ShowCondition(QLabel* memo, int log)
{
    if (!m_config)
        return;
    const ENGINE_LOG_SECTION section = engine_log::Read(m_config.get());
    // Called only for its range check: it throws on a bad number before section.Logs is indexed
    // with it.
    Controls(log);
    const ENGINE_LOGS& setup = section.Logs[log];
    // The count comes from stored data, so it is limited to the length of the condition array
    // before it is used to walk it.
    const int count = std::clamp<int>(setup.Count, 0, engine_log::kConditions);
    if (setup.Count != 0)
        memo->setText(AnsiToUnicode(FormatConditionsText(*m_config, setup.Conditions, count, false)));
    else
        memo->setText(QStringLiteral("No condition configured for this engine log."));
    memo->setFixedHeight(kMemoHeight);
}

// Draws into an off-screen image and hands it to the label as a whole. The graph is found by
// comparing the label with those of the tabs; a label belonging to none is drawn without
// interaction.
void TFormViewEngineLog::PaintLogImage(const ENGINE_LOG_DATA& record, QLabel* image)
{
    QImage picture(image->width(), image->height(), QImage::Format_RGB32);
    picture.fill(palette().color(QPalette::Window));
    {
        QPainter canvas(&picture);
        canvas.setFont(font());
        const engine_log_view::Rect area {0, 0, picture.width(), picture.height()};
        CGraphInteraction* graph = nullptr;
        for (const LogControls& log : m_logs)
            if (log.Image == image)
                graph = log.Graph;
        if (FindHistogramRange(record))
            DrawHistogram(canvas, area, false, record, graph);
        else
            DrawNoPoints(canvas, area, false);
        // DrawHistogram did not run for an empty record, so the graph would keep the bars of the
        // previous one, for example after a log was cleared.
        if (graph != nullptr && !m_range.Valid) {
            graph->SetSeries({});
            graph->SetAxisValues(false, false);
        }
    }
    // The block above ends the painter's life first; the image may be read only once no painter is
    // active on it.
    image->setPixmap(QPixmap::fromImage(picture));
}

// Counterpart of PaintLogImage for a canvas of any size. It determines the range again because
// m_range may belong to whichever log was painted last.
void TFormViewEngineLog::PaintLog(QPainter& canvas, int log, const QSize& size)
{
    const ENGINE_LOG_DATA& record = m_records[static_cast<std::size_t>(log)];
    canvas.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Window));
    canvas.setFont(font());
    const engine_log_view::Rect area {0, 0, size.width(), size.height()};
    if (FindHistogramRange(record))
        DrawHistogram(canvas, area, false, record, Controls(log).Graph);
    else
        DrawNoPoints(canvas, area, false);
}

void TFormViewEngineLog::DrawNoPoints(QPainter& canvas, const engine_log_view::Rect& area, bool printing)
{
    // On screen the area gets its own background and text colour; for printing the canvas keeps
    // the pen the caller has set.
    if (!printing) {
        canvas.fillRect(QRect(area.Left, area.Top, area.Width(), area.Height()), palette().color(QPalette::Dark));
        canvas.setPen(palette().color(QPalette::Light));
    }
    DrawPlaced(canvas, engine_log_view::LayoutNoPoints(area, MetricsOf(canvas)));
}

// Draws the record whose range is in m_range. At home the layout's pixels are used as they are;
// when the graph is zoomed, frame and titles stay put while the bars go through the graph's
// mapping. With a graph it also hands over axes, bars and readout, so painting keeps the
// interaction up to date.
void TFormViewEngineLog::DrawHistogram(QPainter& canvas, const engine_log_view::Rect& area, bool printing,
                                       const ENGINE_LOG_DATA& record, CGraphInteraction* graph)
{
    const engine_log_view::HistogramLayout layout = engine_log_view::LayoutHistogram(
        record, m_range, area, MetricsOf(canvas), m_config ? m_config->GetFamilyInfo() : nullptr);
    if (!m_range.Valid)
        return;
    const QPalette colours = palette();
    if (!printing)
        canvas.fillRect(QRect(area.Left, area.Top, area.Width(), area.Height()), colours.color(QPalette::Dark));
    // When printing, the colour comes from the pen already on the canvas, so the caller must
    // choose it beforehand.
    const QColor textColour = printing ? canvas.pen().color() : colours.color(QPalette::Light);
    QPen pen(printing ? canvas.pen().color() : colours.color(QPalette::ButtonText), 1, Qt::SolidLine);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    const engine_log_view::Rect& plot = layout.Plot;
    canvas.drawRect(QRect(QPoint(plot.Left, plot.Top), QPoint(plot.Right - 1, plot.Bottom - 1)));
    // The histogram's values at home pixels: RPM across, seconds up (timer
    // counts where no family tells their length).
    const double perCount = CountsToSeconds(1) > 0 ? CountsToSeconds(1) : 1;
    // XScale is the width of one 100 rpm bin in pixels. With FirstBin 10 and XScale 8, a point 16
    // pixels right of the plot's left edge gives 1000 + 16 * 100 / 8 = 1200 rpm.
    const auto rpmAt = [&](double x) { return m_range.FirstBin * 100.0 + (x - plot.Left) * 100.0 / layout.XScale; };
    // Pixels grow downwards and values upwards, hence Bottom - y. With Minimum 20 and YScale 0.5,
    // a point 50 pixels above the bottom stands for 20 + 100 = 120 counts, which perCount then
    // turns into seconds.
    const auto secondsAt = [&](double y) { return (m_range.Minimum + (plot.Bottom - y) / layout.YScale) * perCount; };
    bool zoomed = false;
    if (graph != nullptr) {
        graph->SetPlot(QRectF(plot.Left, plot.Top, plot.Width(), plot.Height()));
        graph->SetHome({rpmAt(plot.Left), rpmAt(plot.Right), secondsAt(plot.Bottom), secondsAt(plot.Top)});
        const GraphAxis rpm {QStringLiteral("Engine RPM"), QStringLiteral("[rpm]"), 0};
        const GraphAxis time {QStringLiteral("Running Time"), CountsToSeconds(1) > 0 ? QStringLiteral("[s]") : QString(), 2};
        graph->SetAxes(rpm, time);
        GraphSeries bars {time, {}};
        // EndBin is exclusive. The first point belongs to FirstBin, not to bin 0, and the readout
        // below relies on that to find a bar.
        for (std::uint32_t bin = m_range.FirstBin; bin < m_range.EndBin; ++bin)
            bars.Points.emplace_back(bin * 100.0, engine_log_view::Bin(record, bin) * perCount);
        graph->SetSeries({bars});
        // The bar under the pointer, with its band of RPM.
        graph->Readout = [graph, bars, first = m_range.FirstBin](const QPointF& pixel) {
            const double value = graph->ToValue(pixel).x() / 100.0;
            // At 1234 rpm value is 12.34 and its floor 12; with FirstBin 10 that is bar 2, shown
            // as 1200 - 1300. The subtraction is signed so that a pointer left of the first bar
            // gives a negative index and an empty text instead of wrapping round.
            const auto index = static_cast<std::int64_t>(std::floor(value)) - static_cast<std::int64_t>(first);
            if (index < 0 || index >= static_cast<std::int64_t>(bars.Points.size()))
                return QString();
            const QPointF bar = bars.Points[static_cast<std::size_t>(index)];
            const QString seconds = QString::number(bar.y(), 'f', 2);
            return QStringLiteral("%1 - %2 [rpm], %3").arg(bar.x()).arg(bar.x() + 100).arg(
                bars.Axis.Unit.isEmpty() ? seconds : seconds + QLatin1Char(' ') + bars.Axis.Unit);
        };
        const engine_log_view::TextMetrics metrics = MetricsOf(canvas);
        // Covers the space a title takes up, measured with the same metrics the layout used, so
        // the graph knows which rectangles to keep clear.
        const auto box = [&](const engine_log_view::PlacedText& placed) {
            return QRect(placed.At.X, placed.At.Y, metrics.Width(placed.Text), metrics.Height);
        };
        graph->SetKeepOut({box(layout.RpmTitle), box(layout.TimeTitle)});
        graph->Ink = textColour;
        graph->Paper = colours.color(QPalette::Dark);
        // Asked only after plot and home range have been set for this drawing, since it decides
        // between the layout's own ticks and the graph's axis values.
        zoomed = !graph->AtHome();
        graph->SetAxisValues(zoomed, zoomed);
    }
    // Zoomed, the bars move with the view and the shared axis values stand
    // in for the fixed quarter ticks.
    const auto at = [&](const engine_log_view::Point& point) {
        if (!zoomed)
            return ToQt(point);
        // Goes from home pixel to value and from there to the pixel in the current view. Bars
        // outside the view can land very far away, so both coordinates are held in range.
        return QPoint(HeldPixel(graph->ToPixelX(rpmAt(point.X))), HeldPixel(graph->ToPixelY(secondsAt(point.Y))));
    };

    // Puts the drawing pen back after each text; the tick marks drawn between the labels would
    // otherwise take on the text colour.
    const auto text = [&](const engine_log_view::PlacedText& placed) {
        canvas.setPen(textColour);
        DrawPlaced(canvas, placed);
        canvas.setPen(pen);
    };
    text(layout.RpmTitle);
    text(layout.TimeTitle);
    for (const engine_log_view::Tick& tick : layout.TimeTicks) {
        if (zoomed)
            break;
        DrawLine(canvas, tick.Mark);
        text(tick.Label);
    }
    for (const engine_log_view::Tick& tick : layout.RpmTicks) {
        if (zoomed)
            break;
        DrawLine(canvas, tick.Mark);
        text(tick.Label);
    }
    // Zoomed bars can reach beyond the plot and would cover the titles and axis values. The
    // corners of this QRect are inclusive: a plot from 40 to 400 clips to columns 40 to 399.
    if (zoomed)
        canvas.setClipRect(QRect(QPoint(plot.Left, plot.Top), QPoint(plot.Right - 1, plot.Bottom - 1)));

    if (printing) {
        // Printed bars are hatched in the pen colour. On screen they are filled, and the pen
        // changes here so that outline and separators stand out from the filling.
        canvas.setBrush(QBrush(pen.color(), Qt::BDiagPattern));
    } else {
        canvas.setBrush(QBrush(colours.color(QPalette::ButtonText), Qt::SolidPattern));
        pen.setColor(colours.color(QPalette::Light));
        canvas.setPen(pen);
    }
    QPolygon outline;
    outline.reserve(static_cast<int>(layout.Polygon.size()));
    for (const engine_log_view::Point& point : layout.Polygon)
        outline << at(point);
    canvas.drawPolygon(outline);
    // Separators use the same mapping as the polygon, or they would stay behind when the view is
    // zoomed.
    for (const engine_log_view::Line& line : layout.Separators)
        canvas.drawLine(at(line.From), at(line.To));
    canvas.setClipping(false);
    // The arrows over clipped bars belong to the graph's own range.
    for (const std::vector<engine_log_view::Point>& arrow : zoomed ? decltype(layout.Arrows) {} : layout.Arrows) {
        // Joins consecutive points into a line. Starting at 1 means an arrow with no point or a
        // single one draws nothing.
        for (std::size_t k = 1; k < arrow.size(); ++k)
            canvas.drawLine(ToQt(arrow[k - 1]), ToQt(arrow[k]));
    }
    // Leaves the canvas without a brush, so that shapes the caller draws next are not filled.
    canvas.setBrush(Qt::NoBrush);
}

// Guards clearing, saving and loading; printing does not ask. It checks against the table read
// when the window opened.
bool TFormViewEngineLog::CheckEngineLogPassword()
{
    const FunctionPasswordTable table = FunctionPasswordTable::FromBytes(m_passwords.data(), m_passwords.size());
    return CheckFunctionPassword(kFunctionEngineLog, table, 3, nullptr, "", true);
}

void TFormViewEngineLog::ButtonClearClick(int log)
{
    if (CheckEngineLogPassword())
        ClearEngineLogs(log);
}

void TFormViewEngineLog::ButtonClearAllClick()
{
    if (CheckEngineLogPassword())
        ClearEngineLogs(kAllLogs);
}

// A log counts as used when its RPM channel has an ID above 0. ClearEngineLogs neither clears nor
// waits for any other log.
bool TFormViewEngineLog::LogInUse(const ENGINE_LOG_SECTION& section, int log) const
{
    return section.Rpm[log].ID > 0;
}

// Takes a log number or kAllLogs. It writes clear commands, polls until the logger has taken them
// back to zero, and reads the logs again so that the window shows the logger's state and not an
// assumed one.
void TFormViewEngineLog::ClearEngineLogs(int log)
{
    if (!m_config)
        return;
    const bool all = log == kAllLogs;
    const QString question = all ? QStringLiteral("Are you sure you wish to clear ALL the engine logs ?")
                                 : QStringLiteral("Are you sure you wish to clear this engine log ?");
    if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDYES)
        return;
    const ENGINE_LOG_SECTION section = engine_log::Read(m_config.get());
    bool cleared = false;
    const bool done = m_access.Retry([&] {
        // One command word per log, with zero for those to be left alone. For log 1 alone the
        // block is zero, command, zero, zero; the 8 bytes written are these four words.
        std::array<std::uint16_t, kLogs> words {};
        bool any = false;
        for (int i = 0; i < kLogs; ++i) {
            if ((all || i == log) && LogInUse(section, i)) {
                words[static_cast<std::size_t>(i)] = LoggingControl::ClearEngineLog;
                any = true;
            }
        }
        // Reset on every attempt, because the block may run again after an earlier one got part of
        // the way.
        cleared = false;
        // With no used log among those chosen nothing is written or read again, and the request
        // counts as done.
        if (!any) {
            cleared = true;
            return;
        }
        m_access.Comms().WriteSwapped(reinterpret_cast<const std::uint8_t*>(words.data()), 8, MemoryArea::Control,
                                      LoggingControl::ClearEngineLogsOffset);
        // Waits before each look, for at most kClearPolls rounds. One nonzero word of a used log
        // is enough to go on polling, even if only another log was to be cleared.
        for (int poll = 0; poll < kClearPolls && !cleared; ++poll) {
            m_access.Wait(kClearPollMs);
            std::array<std::uint16_t, kLogs> back {};
            m_access.Comms().ReadSwapped(reinterpret_cast<std::uint8_t*>(back.data()), 8, MemoryArea::Control,
                                         LoggingControl::ClearEngineLogsOffset);
            cleared = true;
            for (int i = 0; i < kLogs; ++i) {
                if (LogInUse(section, i) && back[static_cast<std::size_t>(i)] != 0)
                    cleared = false;
            }
        }
        // Done even when the polls ran out, so the tabs also show the records as they are after a
        // clear that was not confirmed.
        ReadLogs();
        ShowLogs();
    });
    m_access.Release();
    // Needs both: the transfer must have gone through, and the command words must have been seen
    // back at zero.
    if (done && cleared) {
        setWindowTitle(QStringLiteral("View Engine Log (cleared)"));
        ShowMessageBox(all ? QStringLiteral("The engine logs have been cleared.")
                           : QStringLiteral("The engine log has been cleared."),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
    } else {
        ShowMessageBox(QStringLiteral("The Engine Logs could not be cleared"), windowTitle(), MB_OK | MB_ICONWARNING);
    }
}

void TFormViewEngineLog::ButtonPrintClick(int log)
{
    PrintEngineLogs(log);
}

void TFormViewEngineLog::ButtonPrintAllClick()
{
    PrintEngineLogs(kAllLogs);
}

// Prints one log or all of them, each as a document of its own. Logs without points are passed
// over, and the message appears only if none was printed.
void TFormViewEngineLog::PrintEngineLogs(int log)
{
    if (!m_config)
        return;
    TFormSelectPrinter printers(nullptr);
    printers.setWindowTitle(QStringLiteral("Print engine log"));
    if (!printers.HasPrinters())
        return;
    const ENGINE_LOG_SECTION section = engine_log::Read(m_config.get());
    bool printed = false;
    for (int i = 0; i < kLogs; ++i) {
        // The call stands to the left of the ||, so it is made for every chosen log. The other way
        // round, printing would stop after the first success.
        if (log == kAllLogs || log == i)
            printed = PrintEngineLog(m_records[static_cast<std::size_t>(i)], section.Logs[i]) || printed;
    }
    if (!printed)
        ShowMessageBox(QStringLiteral("There are no points to print."), windowTitle(), MB_OK | MB_ICONINFORMATION);
}

bool TFormViewEngineLog::PrintEngineLog(const ENGINE_LOG_DATA& record, const ENGINE_LOGS& setup)
{
    // The range is determined before BeginDoc, so a record without points does not start an empty
    // document, and m_range is ready for DrawHistogram further down.
    if (!m_config || !FindHistogramRange(record))
        return false;
    TPrinter& printer = Printer();
    const std::string title = UnicodeToAnsi(QGuiApplication::applicationDisplayName()) + " - Engine Log Report";
    printer.Title = AnsiToUnicode(title);
    printer.BeginDoc();
    QPainter& canvas = printer.Canvas();
    // Also decides the colour of the histogram, which takes it from this pen when printing.
    canvas.setPen(Qt::black);
    const engine_log_view::TextMetrics metrics = MetricsOf(canvas);
    const int th = metrics.Height;
    const int width = printer.PageWidth();
    const int height = printer.PageHeight();
    // Margins are a twelfth of the page: a width of 2400 gives m = 200 and r = 2200. Texts are set
    // one and a half lines apart, so a line height of 20 gives s = 30.
    const int m = width / 12;
    const int r = width - m;
    const int s = 3 * th / 2;
    int y = height / 12;
    // Centred between the margins: with m = 200, r = 2200 and a title 600 wide it starts at (2400
    // - 600) / 2 = 900.
    DrawPlaced(canvas, {title, {(r + m - metrics.Width(title)) / 2, y}});
    y += 2 * s;
    DrawPlaced(canvas, {"Total Running Time :" + RunningTimeText(record), {m, y}});
    DrawPlaced(canvas, {"Total Revolutions : " + engine_log_view::RevolutionsText(record), {m, y + s}});
    y += 2 * s;
    const int count = std::clamp<int>(setup.Count, 0, engine_log::kConditions);
    DrawPlaced(canvas, {FormatConditionsText(*m_config, setup.Conditions, count, false), {m, y}});
    engine_log_view::Rect area;
    area.Left = m;
    // On a page 3000 high with s = 30, y has gone from 250 to 370, so the frame runs from 430 to
    // 1930, half the page.
    area.Top = y + 2 * s;
    area.Right = r;
    area.Bottom = area.Top + height / 2;
    canvas.drawRect(QRect(QPoint(area.Left, area.Top), QPoint(area.Right, area.Bottom)));
    DrawHistogram(canvas, area, true, record);
    printer.EndDoc();
    return true;
}

// Saves the records held by the window without reading the logger again.
void TFormViewEngineLog::ButtonSaveAsClick()
{
    if (!m_config || !CheckEngineLogPassword())
        return;
    CQrnSaveDialog dialog(this, AnsiToUnicode(GetEngineLogFileTypeName()), OldKvrEngineLogFilesDir,
                          KvrEngineLogFilesDir, GetEngineLogFileExtension('1'));
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty())
        return;
    const ENGINE_LOG_SECTION section = engine_log::Read(m_config.get());
    // Each record is stored together with its setup, which lets ButtonLoadClick tell whether a
    // file was recorded with a different one.
    EngineLogPairs pairs;
    for (int i = 0; i < kLogs; ++i)
        pairs.emplace_back(section.Logs[i], m_records[static_cast<std::size_t>(i)]);
    try {
        SaveConfigFileAtomically(dialog.FileName, [&pairs](std::ostream& out) { WriteEngineLogFile(pairs, out); });
    } catch (const Exception& failure) {
        ShowMessageBox(failure.Message(), windowTitle(), MB_OK | MB_ICONERROR);
    }
}

// Replaces the logs in the logger with those of a file. All questions and the reading of the file
// come before the first write, so cancelling or an unreadable file changes neither the logger nor
// the window.
void TFormViewEngineLog::ButtonLoadClick()
{
    if (!m_config || !CheckEngineLogPassword())
        return;
    const QString type = AnsiToUnicode(GetEngineLogFileTypeName());
    CQrnOpenDialog dialog(this, type, OldKvrEngineLogFilesDir, KvrEngineLogFilesDir, GetEngineLogFileExtension('1'));
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty())
        return;
    const unsigned style = MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2;
    if (ShowMessageBox(QStringLiteral("Loading an engine log file will clear all current engine log data.\n"
                                      "Any unsaved data will be lost.\n"
                                      "Are you sure you want to load the engine log file ?"),
                       windowTitle(), style)
        != IDYES)
        return;
    EngineLogPairs pairs;
    try {
        const std::unique_ptr<std::istream> in = OpenFileForRead(dialog.FileName);
        ReadEngineLogFile(pairs, *in);
    } catch (const Exception& failure) {
        ShowMessageBox(failure.Message(), windowTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    // The window holds four logs: pairs after the fourth are not looked at.
    const std::size_t used = std::min<std::size_t>(pairs.size(), kLogs);
    const ENGINE_LOG_SECTION section = engine_log::Read(m_config.get());
    bool sameSetup = true;
    // Compares the setups byte for byte, and only for the pairs in use. One difference in any of
    // them leads to a single question for the whole file.
    for (std::size_t i = 0; i < used; ++i)
        sameSetup = sameSetup && std::memcmp(&pairs[i].first, &section.Logs[i], sizeof(ENGINE_LOGS)) == 0;
    if (!sameSetup
        && ShowMessageBox(QStringLiteral("The selected file was recorded with a different setup to the current "
                                         "engine log setup.\n"
                                         "The current engine log setup will not be changed.\n"
                                         "Are you sure you wish to load the selected file ?"),
                          windowTitle(), style)
               != IDYES)
        return;
    // Starts from the current records, so a file with two pairs replaces logs 0 and 1 while logs 2
    // and 3 keep their data.
    std::array<ENGINE_LOG_DATA, kLogs> loaded = m_records;
    for (std::size_t i = 0; i < used; ++i)
        loaded[i] = pairs[i].second;
    // A second copy in the logger's word order, made with the swap that ReadLogs applies after
    // reading. The unswapped one stays for display.
    std::array<ENGINE_LOG_DATA, kLogs> device = loaded;
    for (ENGINE_LOG_DATA& record : device)
        SwapWordsInEngineLog(reinterpret_cast<std::uint8_t*>(&record));
    // Both areas get the same bytes within one attempt, so a repeat writes both again and success
    // means that both were written.
    const bool done = m_access.Retry([&] {
        AppWaitCursor wait;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(device.data());
        m_access.Comms().WriteSwapped(bytes, static_cast<int>(kLogsBytes), LoggingArea::EngineLogs, 0);
        m_access.Comms().WriteSwapped(bytes, static_cast<int>(kLogsBytes), MemoryArea::Records, kCopyOffset);
    });
    m_access.Release();
    // A load given up keeps the logs read from the logger.
    if (!done)
        return;
    // The window takes over the new records only now, after the logger has them.
    m_records = loaded;
    ShowLogs();
}
