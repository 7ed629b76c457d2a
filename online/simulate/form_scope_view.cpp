/*
 * Plots the live samples of one logger slot as a scrolling trace that can be held, scrolled,
 * zoomed and read with a cursor. A read thread fills m_samples under m_mutex; the redraw timer
 * copies them to m_display, which the drawing code then uses without a lock. DrawView is the
 * centre: it computes the geometry, paints into ImageBuffer, copies that to the visible image,
 * restores the cursor and updates the buttons. Hold stops the timer but not the thread, so the
 * displayed copy stands still while scrolling and zooming move EndTime and Duration. Sample times
 * and EndTime are in milliseconds, Duration in tenths of a second.
 */
#include "online/simulate/form_scope_view.h"

#include "app/controls/graph_interaction.h"
#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/dictionary/locale_chan_list_filer.h"
#include "device/device_config.h"
#include "foundation/canvas_helpers.h"
#include "foundation/form_placement.h"
#include "foundation/registry_keys.h"
#include "online/simulate/form_scope_view_options.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/registry.h"
#include "telemetry/gauges/gauge_display_value.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// LoadOptions and SaveOptions both use this name below the application's user key, so changing it
// abandons the options already stored.
const QString kOptionsKey = QStringLiteral("Oscilloscope View");

QColor Colour(TColor colour)
{
    return ColorToQColor(colour);
}

// Push buttons in a dialog are auto-default unless told otherwise; switching that off keeps Enter
// on the Close button even while another button has the focus.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// The cursor marker: a ring on a transparent square.
QPixmap CursorPicture()
{
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawEllipse(QRect(2, 2, 10, 10));
    return picture;
}

} // namespace

// Shows a finished picture and passes mouse events on. With the opaque attribute Qt does not clear
// the background first, so Canvas has to cover the whole widget; DrawView keeps it at the widget's
// size.
TScopeImage::TScopeImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TScopeImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!Canvas.isNull())
        painter.drawImage(0, 0, Canvas);
}

void TScopeImage::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown)
        OnMouseDown(event);
}

void TScopeImage::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(event);
}

// The controls must exist before FormCreate, which takes the picture size from ImageReal and
// starts the redraw timer.
TFormScopeView::TFormScopeView(CDeviceComms* comms, std::int16_t channel, int slot, QWidget* owner,
                               CDeviceConfig* config, ScopeClock clock)
    : QDialog(owner), m_comms(comms), m_config(config), m_channelId(channel), m_slot(slot),
      m_clock(CompleteScopeClock(std::move(clock)))
{
    setObjectName(QStringLiteral("FormScopeView"));
    BuildControls();
    FormCreate();
}

TFormScopeView::~TFormScopeView()
{
    // The thread goes first: the buffer and its mutex outlive its last access.
    m_thread.reset();
}

// Creates the widgets, timers and connections without touching the samples or starting anything;
// FormCreate does that afterwards.
void TFormScopeView::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelClient"));
    ImageReal = new TScopeImage(panel);
    ImageReal->setObjectName(QStringLiteral("ImageReal"));
    ImageReal->setFixedSize(kImageWidth, kImageHeight);
    m_graph = new CGraphInteraction(ImageReal);
    // The time axis belongs to the scroll and zoom buttons, so the graph layer may change only the
    // value axis; CalculateGeometry reads back nothing but its Y limits.
    m_graph->FixedX = true;
    m_graph->WheelAxis = GraphZoomAxis::Y;
    m_graph->ViewChanged = [this] { DrawView(); };
    m_graph->Render = [this](QPainter& painter, const QSize&) { painter.drawImage(0, 0, ImageReal->Canvas); };
    ImageReal->OnMouseDown = [this](QMouseEvent* event) {
        if (event->button() == Qt::LeftButton)
            ImageRealMouseDown(event->position().toPoint());
    };
    ImageReal->OnMouseMove = [this](QMouseEvent* event) {
        if (event->buttons() & Qt::LeftButton)
            ImageRealMouseMove(event->position().toPoint());
    };
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ImageReal);
    ImageCursor = new QLabel(panel);
    ImageCursor->setObjectName(QStringLiteral("ImageCursor"));
    ImageCursor->setAttribute(Qt::WA_TranslucentBackground);
    // A click on the marker has to reach the image below it, or a new point under the marker could
    // not be picked.
    ImageCursor->setAttribute(Qt::WA_TransparentForMouseEvents);
    ImageCursor->setPixmap(CursorPicture());
    ImageCursor->setFixedSize(14, 14);
    ImageCursor->hide();
    layout->addWidget(panel);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PanelButtons"));
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(0, 0, 0, 0);
    ButtonHold = MakeButton(bar, "ButtonHold", QStringLiteral("Hol&d"));
    ButtonLeft = MakeButton(bar, "ButtonLeft", QStringLiteral("<"));
    ButtonRight = MakeButton(bar, "ButtonRight", QStringLiteral(">"));
    ButtonZoomIn = MakeButton(bar, "ButtonZoomIn", QStringLiteral("+"));
    ButtonZoomOut = MakeButton(bar, "ButtonZoomOut", QStringLiteral("-"));
    ButtonOptions = MakeButton(bar, "ButtonOptions", QStringLiteral("&Options..."));
    ButtonClose = MakeButton(bar, "ButtonClose", QStringLiteral("Close"));
    ButtonHelp = MakeButton(bar, "ButtonHelp", QStringLiteral("&Help"));
    ButtonLeft->setToolTip(QStringLiteral("Scroll left"));
    ButtonRight->setToolTip(QStringLiteral("Scroll right"));
    ButtonZoomIn->setToolTip(QStringLiteral("Zoom in"));
    ButtonZoomOut->setToolTip(QStringLiteral("Zoom out"));
    // Scrolling and time zoom work only while held; UpdateButtons enables these buttons then.
    for (QPushButton* button : {ButtonLeft, ButtonRight, ButtonZoomIn, ButtonZoomOut}) {
        button->setEnabled(false);
        button->setFixedWidth(32);
    }
    buttons->addWidget(ButtonHold);
    buttons->addWidget(ButtonLeft);
    buttons->addWidget(ButtonRight);
    buttons->addWidget(ButtonZoomIn);
    buttons->addWidget(ButtonZoomOut);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOptions);
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonHelp);
    ButtonClose->setDefault(true);
    layout->addWidget(bar);

    connect(ButtonHold, &QPushButton::clicked, this, &TFormScopeView::ButtonHoldClick);
    connect(ButtonLeft, &QPushButton::clicked, this, &TFormScopeView::ButtonLeftClick);
    connect(ButtonRight, &QPushButton::clicked, this, &TFormScopeView::ButtonRightClick);
    connect(ButtonZoomIn, &QPushButton::clicked, this, &TFormScopeView::ButtonZoomInClick);
    connect(ButtonZoomOut, &QPushButton::clicked, this, &TFormScopeView::ButtonZoomOutClick);
    connect(ButtonOptions, &QPushButton::clicked, this, &TFormScopeView::ButtonOptionsClick);
    // Close is the default and the cancel button and ends with OK.
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormScopeView::ButtonHelpClick);
    // The filter sees press and release of the arrows, which the clicked signal alone does not
    // give and which the repeat needs.
    for (QPushButton* button : {ButtonLeft, ButtonRight})
        button->installEventFilter(this);

    TimerRedraw = new QTimer(this);
    TimerRedraw->setObjectName(QStringLiteral("TimerRedraw"));
    TimerRedraw->setInterval(kRedrawInterval);
    connect(TimerRedraw, &QTimer::timeout, this, &TFormScopeView::TimerRedrawTimer);
    TimerRepeat = new QTimer(this);
    TimerRepeat->setObjectName(QStringLiteral("TimerRepeat"));
    connect(TimerRepeat, &QTimer::timeout, this, &TFormScopeView::TimerRepeatTimer);
}

// Prepares channel, units, options and images, then starts reading. The order matters: defaults
// come before the stored options that override them, and the thread starts only when everything it
// is given has been set up.
void TFormScopeView::FormCreate()
{
    setProperty("HelpContext", kHelpContext);
    ChannelList* list = nullptr;
    // The configuration's channel list takes precedence; the general list serves only when there
    // is no configuration.
    if (m_config)
        list = m_config->GetChannelList();
    else if (CLocaleChanListFiler* filer = GetChannelListFiler())
        list = filer->GetChannelList();
    const std::string name =
        list ? list->GetChannelName(m_channelId, "Channel Not Found", "Channel Not Found") : "Channel Not Found";
    setWindowTitle(QStringLiteral("Oscilloscope View - ") + AnsiToUnicode(name));
    m_channel = CHANNEL_LIST_ENTRY {};
    if (list && list->TryGetChannel(m_channelId, m_channel)) {
        try {
            m_context.Units = DisplayUnits(m_channel.DataType, m_channel.Units, m_channel.DecimalExponent, -1);
        } catch (const Exception&) {
            // Shown unitless.
        }
    } else {
        m_channel = CHANNEL_LIST_ENTRY {};
    }
    m_context.SetDefaults(m_channel);
    ImageBuffer = QImage(ImageReal->size(), QImage::Format_RGB32);
    ImageReal->Canvas = QImage(ImageReal->size(), QImage::Format_RGB32);
    // Options are read one field at a time, so after a failure those already read stay in force
    // and the rest keep their defaults.
    try {
        LoadOptions();
    } catch (...) {
        // The defaults stay.
    }
    // Taken before the thread is created, because the thread is given this tick as its start.
    m_startTick = m_clock.TickCount();
    m_hold = false;
    // A channel without a live slot has nothing to read: no thread, no samples.
    if (m_slot >= 0 && m_comms)
        m_thread = std::make_unique<TScopeReadThread>(m_comms, m_slot, m_startTick, m_samples, m_mutex, m_clock);
    TimerRedraw->start();
    DrawView();
}

void TFormScopeView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

void TFormScopeView::ButtonHelpClick()
{
    ApplicationHelpContext(kHelpContext);
}

// Returns a copy made while the lock is held, so the caller can walk through it while the thread
// goes on adding samples.
GraphPoints TFormScopeView::SampleBuffer()
{
    std::lock_guard<std::timed_mutex> held(m_mutex);
    return m_samples;
}

// Adds samples under the same lock and limit as a ring buffer would: at kMaxSamples the oldest one
// leaves for each new one. Times must not run backwards, as PickCursor searches them by bisection.
void TFormScopeView::AppendSamples(const GraphPoints& samples)
{
    std::lock_guard<std::timed_mutex> held(m_mutex);
    for (const GraphPoint& sample : samples) {
        while (m_samples.size() >= TScopeReadThread::kMaxSamples)
            m_samples.pop_front();
        m_samples.push_back(sample);
    }
}

void TFormScopeView::TimerRedrawTimer()
{
    // The lock is already held when this returns true, hence adopt_lock, which only takes over the
    // release. When the lock is not obtained, the previous copy is drawn again and the window does
    // not wait for the reader.
    if (LockScopeBuffer(m_mutex)) {
        std::lock_guard<std::timed_mutex> held(m_mutex, std::adopt_lock);
        m_display = m_samples;
    }
    // Live, the right edge of the plot follows the newest sample. This runs only while the timer
    // does, so a scrolled position is kept during hold.
    if (!m_display.empty())
        m_context.EndTime = m_display.back().Time;
    DrawView();
}

// Redraws everything from m_display and m_context; whatever changes one of them calls this
// afterwards. CalculateGeometry has to run first, since the other steps use its plot area and
// transform, and the trace comes last to lie on top of the graticule.
void TFormScopeView::DrawView()
{
    m_context.ClientWidth = ImageReal->width();
    m_context.ClientHeight = ImageReal->height();
    if (ImageBuffer.size() != ImageReal->size())
        ImageBuffer = QImage(ImageReal->size(), QImage::Format_RGB32);
    {
        QPainter canvas(&ImageBuffer);
        canvas.fillRect(QRect(0, 0, m_context.ClientWidth, m_context.ClientHeight), Colour(m_context.BackgroundColor));
        // With no samples the geometry is left alone; the drawing steps below read the newest
        // sample and may run only on a filled buffer.
        if (m_display.empty()) {
            m_rate = 0;
            canvas.setPen(Colour(m_context.LabelColor));
            const int h = GetTextHeight(canvas);
            canvas.drawText(QRect(0, h, m_context.ClientWidth, h), Qt::AlignHCenter | Qt::AlignTop,
                            QStringLiteral("No samples."));
        } else {
            CalculateGeometry(canvas);
            DrawBorder(canvas);
            if (m_context.ShowGraticule)
                DrawGraticule(canvas);
            DrawLabels(canvas);
            if (!m_hold)
                DrawCurrentValue(canvas);
            DrawTrace(canvas);
        }
    }
    // The painter's block has ended, so the image can be copied. Canvas gets pixels of its own
    // because ShowCursor and HideCursor paint the readout into it.
    ImageReal->Canvas = ImageBuffer.copy();
    ImageReal->update();
    // The fresh copy has no readout, and scrolling or zooming may have moved the sample, so the
    // cursor is placed again from the sample itself and not from its old position.
    if (m_cursorSet && m_hold)
        ShowCursor(m_cursor);
    else if (!ImageCursor->isHidden())
        HideCursor();
    UpdateButtons();
}

// Lays out the plot for the current font and builds the transform from sample time and raw value
// to pixels.
void TFormScopeView::CalculateGeometry(QPainter& canvas)
{
    const int w = GetMaxCharWidth(canvas);
    const int h = GetTextHeight(canvas);
    const QFontMetrics metrics = canvas.fontMetrics();
    // The unit is centred on the plot's left edge, so half its width must fit beside the plot; the
    // limits need room for about "9999.9". The wider of the two sets the margin.
    const int a = std::max(metrics.horizontalAdvance(AnsiToUnicode(m_context.Units.GetAbbreviation())) / 2,
                           metrics.horizontalAdvance(QStringLiteral("9999.9")));
    const int left = a + 2 * w + 1;
    const int top = 2 * h + 1;
    // Leaves room for the "s" that DrawLabels puts one character width to the right of the plot.
    const int right = m_context.ClientWidth - metrics.horizontalAdvance(QStringLiteral("s")) - 2 * w - 1;
    // Below the plot a row of times, then the rate under it: the values of
    // the time axis between the ends must not meet the rate's line.
    const int bottom = m_context.ClientHeight - (5 * h / 2 + 1);
    m_context.PlotArea.setCoords(left, top, right, bottom);

    CAffineTransform& t = m_context.Transform;
    t.Reset();
    // Zoomed, the values drawn are the graph layer's view.
    UpdateGraph();
    const bool zoomed = !m_graph->AtHome();
    // Samples are plotted as raw values, so the zoomed limits are turned back into raw ones before
    // the scale is computed.
    const double minimum = zoomed ? GaugeRawValue(m_context.Units, m_graph->View().YMin) : m_context.Minimum;
    const double maximum = zoomed ? GaugeRawValue(m_context.Units, m_graph->View().YMax) : m_context.Maximum;
    // Pixels per millisecond: with Duration 100, which is 10 s, and a plot 500 pixels wide, 500 /
    // 10000 = 0.05. A zero duration, like an empty value range below, gets a substitute scale
    // instead of a division by zero.
    const double sx = m_context.Duration != 0 ? (right - left) / (m_context.Duration * 100.0) : double(right - left);
    // Negative for a rising range, as top is the smaller pixel row; larger values therefore lie
    // higher.
    const double sy = maximum != minimum ? (top - bottom) / (maximum - minimum) : double(top - bottom);
    t.At(0, 0) = sx;
    // Chosen so that EndTime falls on the right edge and EndTime - Duration * 100 on the left one;
    // likewise the minimum falls on the bottom edge.
    t.At(0, 2) = right - m_context.EndTime * sx;
    t.At(1, 1) = sy;
    t.At(1, 2) = bottom - minimum * sy;
}

// The polygon is filled as well as outlined, so this must precede the graticule and the trace or
// it would paint over them.
void TFormScopeView::DrawBorder(QPainter& canvas)
{
    const QRect border = InflateRectEven(m_context.PlotArea, 1);
    const QPoint corners[4] = {border.topLeft(), border.topRight(), border.bottomRight(), border.bottomLeft()};
    canvas.setPen(QPen(Colour(m_context.BorderColor), 1, Qt::SolidLine));
    canvas.setBrush(Colour(m_context.BackgroundColor));
    canvas.drawPolygon(corners, 4);
}

void TFormScopeView::DrawGraticule(QPainter& canvas)
{
    const QRect& p = m_context.PlotArea;
    std::vector<QLine> lines;
    // Only the inner lines are drawn, as the border closes the ends: 10 divisions give 9 lines.
    // Multiplying before dividing keeps rounding errors from adding up across the plot.
    for (int j = 1; j < m_context.HorizontalDivisions; ++j) {
        const int x = p.left() + (p.right() - p.left()) * j / m_context.HorizontalDivisions;
        lines.emplace_back(x, p.top(), x, p.bottom());
    }
    for (int k = 1; k < m_context.VerticalDivisions; ++k) {
        const int y = p.top() + (p.bottom() - p.top()) * k / m_context.VerticalDivisions;
        lines.emplace_back(p.left(), y, p.right(), y);
    }
    canvas.setPen(QPen(Colour(m_context.GraticuleColor), 1, Qt::DotLine));
    canvas.setBackground(Colour(m_context.BackgroundColor));
    canvas.setBackgroundMode(Qt::OpaqueMode);
    // One call for the whole graticule.
    canvas.drawLines(lines.data(), static_cast<int>(lines.size()));
    canvas.setBackgroundMode(Qt::TransparentMode);
}

// Draws the texts around the plot and records the rectangle of each, so that the graph layer can
// keep its own values clear of them. It also works out the sample rate, so RateText is current
// only after that step.
void TFormScopeView::DrawLabels(QPainter& canvas)
{
    const QRect& p = m_context.PlotArea;
    const int w = GetMaxCharWidth(canvas);
    const int h = GetTextHeight(canvas);
    const QFontMetrics metrics = canvas.fontMetrics();
    canvas.setPen(Colour(m_context.LabelColor));
    canvas.setBrush(Colour(m_context.BackgroundColor));
    // The graph layer's axis values leave the view's own texts free.
    std::vector<QRect> own;
    const auto rightAligned = [&](const QString& text, int rightEdge, int y) {
        own.emplace_back(rightEdge - metrics.horizontalAdvance(text), y, metrics.horizontalAdvance(text), h);
        canvas.drawText(own.back(), Qt::AlignRight | Qt::AlignTop, text);
    };
    const auto centred = [&](const QString& text, int x, int y) {
        const int width = metrics.horizontalAdvance(text);
        own.emplace_back(x - width / 2, y, width, h);
        canvas.drawText(own.back(), Qt::AlignHCenter | Qt::AlignTop, text);
    };
    // Zoomed, the graph layer's values stand in for the range's ends.
    if (m_graph->AtHome()) {
        rightAligned(AnsiToUnicode(m_context.Units.Raw16ToText(m_context.Maximum, false)), p.left() - w, p.top());
        rightAligned(AnsiToUnicode(m_context.Units.Raw16ToText(m_context.Minimum, false)), p.left() - w, p.bottom() - h);
    }
    centred(AnsiToUnicode(m_context.Units.GetAbbreviation()), p.left(), p.top() - h * 3 / 2);

    const double newest = m_display.back().Time;
    // Times are relative to the newest sample. With Duration 100 the live view shows 0.0 on the
    // right and -10.0 on the left; scrolled back by 2 s it shows -2.0 and -12.0.
    const double rightTime = (m_context.EndTime - newest) / 1000.0;
    const double leftTime = (m_context.EndTime - m_context.Duration * 100.0 - newest) / 1000.0;
    const QString rightText = QString::number(rightTime, 'f', 1);
    const QString leftText = QString::number(leftTime, 'f', 1);
    rightAligned(rightText, p.right(), p.bottom() + h / 2);
    own.emplace_back(p.left(), p.bottom() + h / 2, metrics.horizontalAdvance(leftText), h);
    canvas.drawText(own.back(), Qt::AlignLeft, leftText);
    own.emplace_back(p.right() + w, p.bottom() - h / 2, metrics.horizontalAdvance(QStringLiteral("s")), h);
    canvas.drawText(own.back(), Qt::AlignLeft, QStringLiteral("s"));

    // Samples a second since the previous drawing; none new, none counted.
    m_rate = 0;
    const std::uint32_t newestTime = m_display.back().Time;
    if (newestTime != m_lastNewestTime) {
        const auto count = static_cast<std::uint32_t>(m_display.size());
        // The rate covers the whole displayed buffer: 500 samples over 10000 ms give 500 * 1000 /
        // 10000 = 50. A single sample has a span of 0 and leaves the rate at 0.
        const std::uint32_t span = newestTime - m_display.front().Time;
        if (count != 0 && span != 0)
            m_rate = count * 1000u / span;
    }
    m_lastNewestTime = newestTime;
    // Has to come after the calculation above, since RateText formats m_rate.
    centred(RateText(), m_context.ClientWidth / 2, m_context.ClientHeight - h - 1);
    // The current value's box, right above the plot.
    own.emplace_back(p.left(), p.top() - h * 3 / 2, p.width(), h);
    m_graph->SetKeepOut(std::move(own));
}

// The rate comes from an integer division, so the decimal shown is 0.
QString TFormScopeView::RateText() const
{
    return QString::asprintf("Samples/Sec = %4.1lf", static_cast<double>(m_rate));
}

// Shows the newest value in swapped colours, right-aligned above the plot. DrawView leaves it out
// during hold, when the newest displayed sample is no longer the current one.
void TFormScopeView::DrawCurrentValue(QPainter& canvas)
{
    const QRect& p = m_context.PlotArea;
    const int h = GetTextHeight(canvas);
    const QString text = AnsiToUnicode(m_context.Units.Raw16ToText(m_display.back().Value, true));
    // The width follows the text, which is why DrawLabels reserves the full plot width for this
    // box.
    const int width = canvas.fontMetrics().horizontalAdvance(text);
    const QRect box(p.right() - width, p.top() - h * 3 / 2, width, h);
    canvas.fillRect(box, Colour(m_context.LabelColor));
    canvas.setPen(Colour(m_context.BackgroundColor));
    canvas.drawText(box, Qt::AlignRight | Qt::AlignTop, text);
}

// Joins neighbouring samples by straight lines, each clipped on its own, so a segment with both
// ends outside still shows the part that crosses the plot. A single sample draws no line.
void TFormScopeView::DrawTrace(QPainter& canvas)
{
    canvas.setPen(QPen(Colour(m_context.TraceColor), 1, Qt::SolidLine));
    double px = 0;
    double py = 0;
    bool first = true;
    for (const GraphPoint& sample : m_display) {
        double x = sample.Time;
        double y = sample.Value;
        m_context.Transform.TransformPoint(x, y);
        if (!first)
            DrawClippedLine(canvas, px, py, x, y);
        px = x;
        py = y;
        first = false;
    }
}

// Cohen-Sutherland clipping: each end gets a code of the sides it lies beyond, and ends outside
// are moved to an edge until the line is inside or known to miss the plot.
void TFormScopeView::DrawClippedLine(QPainter& canvas, double x0, double y0, double x1, double y1)
{
    const QRect& p = m_context.PlotArea;
    const double left = p.left();
    const double top = p.top();
    const double right = p.right();
    const double bottom = p.bottom();
    // Bits: 1 left, 2 right, 4 above, 8 below; 0 is inside or on the edge. A point above and to
    // the left has 5.
    const auto code = [&](double x, double y) {
        int c = 0;
        if (x > right)
            c |= 2;
        else if (x < left)
            c |= 1;
        if (y > bottom)
            c |= 8;
        else if (y < top)
            c |= 4;
        return c;
    };
    int c0 = code(x0, y0);
    int c1 = code(x1, y1);
    for (;;) {
        if ((c0 | c1) == 0)
            break;
        // Both ends lie beyond the same side, so no part can be visible. This also protects the
        // divisions below: when one end is above the top and the other is not, y1 - y0 cannot be
        // 0, and the same holds for the other sides.
        if ((c0 & c1) != 0)
            return;
        const int out = c0 != 0 ? c0 : c1;
        double x = 0;
        double y = 0;
        // Moves the end along the line to the crossed edge. From (0, 0) to (100, 40) with top at
        // 20, x becomes 0 + 100 * 20 / 40 = 50. In a corner, the other side is handled on the next
        // pass with a new code.
        if (out & 4) {
            x = x0 + (x1 - x0) * (top - y0) / (y1 - y0);
            y = top;
        } else if (out & 8) {
            x = x0 + (x1 - x0) * (bottom - y0) / (y1 - y0);
            y = bottom;
        } else if (out & 2) {
            y = y0 + (y1 - y0) * (right - x0) / (x1 - x0);
            x = right;
        } else {
            y = y0 + (y1 - y0) * (left - x0) / (x1 - x0);
            x = left;
        }
        if (out == c0) {
            x0 = x;
            y0 = y;
            c0 = code(x0, y0);
        } else {
            x1 = x;
            y1 = y;
            c1 = code(x1, y1);
        }
    }
    // Both ends are within the plot by now, so the conversion to int cannot overflow, however far
    // outside the samples were.
    const QPoint from(static_cast<int>(x0), static_cast<int>(y0));
    const QPoint to(static_cast<int>(x1), static_cast<int>(y1));
    canvas.drawLine(from, to);
    canvas.drawPoint(to);
}

// Switches between live and held; the caption names what the next click will do. The read thread
// runs on in both states, so resuming shows the samples gathered meanwhile from the next timer
// tick on.
void TFormScopeView::ButtonHoldClick()
{
    if (!m_hold) {
        m_hold = true;
        TimerRedraw->stop();
        ButtonHold->setText(QStringLiteral("C&apture"));
    } else {
        m_hold = false;
        TimerRedraw->start();
        ButtonHold->setText(QStringLiteral("Hol&d"));
    }
    DrawView();
}

// Milliseconds per scroll step: 0.1 s for windows under 5 s, otherwise 1 s.
int TFormScopeView::Step() const
{
    return m_context.Duration < 50 ? 100 : 1000;
}

void TFormScopeView::ButtonLeftClick()
{
    if (m_display.empty())
        return;
    // The earliest end time that still leaves a full window. With the first sample at 1000 and
    // Duration 100 it is 11000, so from 11500 a step of 1000 stops at 11000 and not at 10500.
    const double limit = m_display.front().Time + m_context.Duration * 100.0;
    if (m_context.EndTime > limit)
        m_context.EndTime = std::max(m_context.EndTime - Step(), limit);
    DrawView();
}

void TFormScopeView::ButtonRightClick()
{
    if (m_display.empty())
        return;
    const double newest = m_display.back().Time;
    // The newest sample is the limit here, so no empty stretch appears on the right.
    if (m_context.EndTime < newest)
        m_context.EndTime = std::min(m_context.EndTime + Step(), newest);
    DrawView();
}

// Zooming keeps the cursor's sample in the middle if the marker is visible, otherwise the middle
// of the current window.
double TFormScopeView::ZoomCentre() const
{
    if (m_cursorSet && !ImageCursor->isHidden())
        return m_cursor.Time;
    return m_context.EndTime - m_context.Duration * 100.0 / 2;
}

// Sets the new window length around the old centre. With EndTime 20000, going from Duration 100 to
// 75 keeps the centre at 15000 and gives 15000 + 3750 = 18750.
void TFormScopeView::ApplyZoom(std::int16_t duration)
{
    const double centre = ZoomCentre();
    m_context.Duration = duration;
    m_context.EndTime = centre + duration * 100.0 / 2;
    // Without samples there is nothing to keep in view.
    if (!m_display.empty()) {
        // The order of the two limits counts: when the samples are shorter than the window both
        // cannot be met, and the second one wins, so the newest sample sits at the right edge.
        m_context.EndTime = std::max(m_context.EndTime, m_display.front().Time + duration * 100.0);
        m_context.EndTime = std::min(m_context.EndTime, static_cast<double>(m_display.back().Time));
    }
    DrawView();
}

void TFormScopeView::ButtonZoomInClick()
{
    std::int16_t duration = m_context.Duration;
    // Cuts the window to three quarters, 100 to 75 for instance, but not below the minimum.
    if (duration > ScopeViewContext::kMinDuration)
        duration = std::max<std::int16_t>(static_cast<std::int16_t>(duration * 3 / 4), ScopeViewContext::kMinDuration);
    ApplyZoom(duration);
}

void TFormScopeView::ButtonZoomOutClick()
{
    std::int16_t duration = m_context.Duration;
    // The reverse step, 75 back to 100. In whole numbers 1 * 4 / 3 is 1 and 2 * 4 / 3 is 2, which
    // would never grow, so values below 3 are doubled.
    if (duration < ScopeViewContext::kMaxDuration)
        duration = std::min<std::int16_t>(static_cast<std::int16_t>(duration >= 3 ? duration * 4 / 3 : duration * 2),
                                          ScopeViewContext::kMaxDuration);
    ApplyZoom(duration);
}

void TFormScopeView::ImageRealMouseDown(const QPoint& at)
{
    PickCursor(at);
}

void TFormScopeView::ImageRealMouseMove(const QPoint& at)
{
    PickCursor(at);
}

// Turns a click or drag position into the sample to mark. Works only during hold, since live
// samples would move away from under the cursor.
void TFormScopeView::PickCursor(const QPoint& at)
{
    if (!m_hold || m_display.empty())
        return;
    // A copy is inverted; m_context.Transform itself is still needed for drawing.
    CAffineTransform inverse = m_context.Transform;
    inverse.At(2, 2) = 1.0;
    if (!inverse.Invert())
        return;
    double x = at.x();
    double y = at.y();
    inverse.TransformPoint(x, y);
    const auto time = static_cast<std::int64_t>(x);
    // Finds the first sample at or after the pointed time, not the nearest: with samples at 1200
    // and 1250, a click at 1234 picks 1250. Only the horizontal position counts, and a click later
    // than the last sample leaves the cursor as it was.
    const auto found = std::lower_bound(m_display.begin(), m_display.end(), time,
                                        [](const GraphPoint& p, std::int64_t t) { return std::int64_t(p.Time) < t; });
    if (found == m_display.end())
        return;
    ShowCursor(*found);
}

// Shared by ShowCursor and HideCursor, so that erasing covers exactly the area that was written.
QRect TFormScopeView::ReadoutRect() const
{
    const int h = QFontMetrics(font()).height();
    const int centre = ImageReal->width() / 2;
    return QRect(QPoint(centre - 100, h / 2), QPoint(centre + 100, h * 3 / 2));
}

// Marks a sample and writes its time and value above the plot. A sample outside the plot hides the
// marker but is still remembered, so scrolling back brings the marker up again through DrawView.
void TFormScopeView::ShowCursor(const GraphPoint& sample)
{
    const QRect box = ReadoutRect();
    double x = sample.Time;
    double y = sample.Value;
    m_context.Transform.TransformPoint(x, y);
    const QRect& p = m_context.PlotArea;
    QPainter canvas(&ImageReal->Canvas);
    // Erases the previous readout first; during a drag this runs repeatedly without a full redraw.
    canvas.fillRect(box, Colour(m_context.BackgroundColor));
    if (x >= p.left() && x <= p.right() && y >= p.top() && y <= p.bottom()) {
        // The marker is a sibling of the image, hence the image's offset is added; half its size
        // is taken off to centre the ring on the sample.
        ImageCursor->move(static_cast<int>(ImageReal->x() + x + 1 - ImageCursor->width() / 2),
                          static_cast<int>(ImageReal->y() + y + 1 - ImageCursor->height() / 2));
        ImageCursor->show();
        ImageCursor->raise();
        const double newest = m_display.empty() ? sample.Time : m_display.back().Time;
        // Time is relative to the newest displayed sample: 18750 against 20000 reads -1.250 s.
        // Both texts go in with one arg call, so nothing inside the first can be taken for the
        // second placeholder.
        m_readout = QStringLiteral("[ %1 s, %2 ]")
                        .arg(QString::asprintf("%.3lf", (double(sample.Time) - newest) / 1000.0),
                             AnsiToUnicode(m_context.Units.Raw16ToText(sample.Value, true)));
        canvas.setPen(Colour(m_context.LabelColor));
        canvas.drawText(box, Qt::AlignCenter, m_readout);
    } else {
        ImageCursor->hide();
        m_readout.clear();
    }
    ImageReal->update();
    m_cursor = sample;
    m_cursorSet = true;
}

// Unlike the hiding in ShowCursor this forgets the sample, so the next DrawView does not bring it
// back.
void TFormScopeView::HideCursor()
{
    ImageCursor->hide();
    {
        QPainter canvas(&ImageReal->Canvas);
        canvas.fillRect(ReadoutRect(), Colour(m_context.BackgroundColor));
    }
    ImageReal->update();
    m_readout.clear();
    m_cursorSet = false;
}

// Enables the buttons from the state just drawn. The scroll conditions match the limits in
// ButtonLeftClick and ButtonRightClick, so an enabled arrow can still move the window.
void TFormScopeView::UpdateButtons()
{
    const bool samples = !m_display.empty();
    ButtonZoomOut->setEnabled(m_hold && m_context.Duration < ScopeViewContext::kMaxDuration);
    // At the 1.0 s minimum it stays on; a click changes nothing.
    ButtonZoomIn->setEnabled(m_hold && m_context.Duration > 1);
    ButtonRight->setEnabled(m_hold && samples && m_display.back().Time > m_context.EndTime);
    ButtonLeft->setEnabled(m_hold && samples &&
                           m_display.front().Time + m_context.Duration * 100.0 < m_context.EndTime);
    // An arrow held down until the end of the samples, or until hold is left, stops repeating
    // here.
    if ((m_repeatDirection == 0 && !ButtonLeft->isEnabled()) || (m_repeatDirection == 1 && !ButtonRight->isEnabled()))
        TimerRepeat->stop();
}

// The first repeat waits 400 ms, so that a short click is not taken for holding the button; later
// ones come every 200 ms.
void TFormScopeView::StartRepeat(int direction)
{
    m_repeatDirection = direction;
    TimerRepeat->setInterval(400);
    TimerRepeat->start();
}

void TFormScopeView::TimerRepeatTimer()
{
    if (m_repeatDirection == 0 && ButtonLeft->isEnabled())
        ButtonLeftClick();
    else if (m_repeatDirection == 1 && ButtonRight->isEnabled())
        ButtonRightClick();
    // On a running timer this restarts it with the shorter interval. If the step above reached the
    // end and UpdateButtons stopped the timer, it only stores the value and does not start it
    // again.
    TimerRepeat->setInterval(200);
}

void TFormScopeView::ButtonLeftMouseDown(Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)))
        StartRepeat(0);
}

void TFormScopeView::ButtonRightMouseDown(Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)))
        StartRepeat(1);
}

void TFormScopeView::ButtonMouseUp()
{
    TimerRepeat->stop();
}

void TFormScopeView::ButtonLeftKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Space held on a focused arrow works like the mouse button. A repeat already running in this
    // direction is left alone, as a restart would bring back the longer first wait.
    if (key == Qt::Key_Space && modifiers == Qt::NoModifier && !(TimerRepeat->isActive() && m_repeatDirection == 0))
        StartRepeat(0);
}

void TFormScopeView::ButtonRightKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Space && modifiers == Qt::NoModifier && !(TimerRepeat->isActive() && m_repeatDirection == 1))
        StartRepeat(1);
}

void TFormScopeView::ButtonKeyUp()
{
    TimerRepeat->stop();
}

// Starts and stops the repeat for the two arrows.
bool TFormScopeView::eventFilter(QObject* watched, QEvent* event)
{
    const bool left = watched == ButtonLeft;
    if (left || watched == ButtonRight) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A filter can see presses on a disabled button too, so the state is tested here.
            if (mouse->button() == Qt::LeftButton && static_cast<QWidget*>(watched)->isEnabled()) {
                if (left)
                    ButtonLeftMouseDown(mouse->modifiers());
                else
                    ButtonRightMouseDown(mouse->modifiers());
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            ButtonMouseUp();
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The keyboard's own repeat is ignored here and on release; otherwise its release
            // events would keep stopping the timer.
            if (!key->isAutoRepeat()) {
                if (left)
                    ButtonLeftKeyDown(key->key(), key->modifiers());
                else
                    ButtonRightKeyDown(key->key(), key->modifiers());
            }
            break;
        }
        case QEvent::KeyRelease:
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
                ButtonKeyUp();
            break;
        default:
            break;
        }
    }
    // The event also goes its normal way, so the button still reports its click.
    return QDialog::eventFilter(watched, event);
}

// Runs the options dialog on the current view settings. Only an accepted dialog leads to saving
// and redrawing, and a failed save does not keep the view from being redrawn.
void TFormScopeView::ButtonOptionsClick()
{
    int result = QDialog::Rejected;
    {
        TFormScopeViewOptions options(m_context, this, m_channel);
        result = ExecDialog(options);
    }
    if (result != QDialog::Accepted)
        return;
    try {
        SaveOptions();
    } catch (const Exception&) {
        // The view still shows them; they are not kept.
    }
    DrawView();
}

// Reads the stored options over the defaults already in m_context; a missing key or value leaves
// the default in place. The key is not created just by reading.
void TFormScopeView::LoadOptions()
{
    TRegistry reg;
    OpenAppUserKey(reg);
    if (!reg.KeyExists(kOptionsKey) || !reg.OpenKey(kOptionsKey, false))
        return;
    // Converts the stored integer to the type of the field it is given, so colours, division
    // counts and the duration can share it.
    const auto readInt = [&reg](const char* name, auto& into) {
        if (reg.ValueExists(QLatin1String(name)))
            into = static_cast<std::remove_reference_t<decltype(into)>>(reg.ReadInteger(QLatin1String(name)));
    };
    readInt("BackgroundColor", m_context.BackgroundColor);
    readInt("LabelColor", m_context.LabelColor);
    readInt("TraceColor", m_context.TraceColor);
    readInt("GraticuleColor", m_context.GraticuleColor);
    readInt("BorderColor", m_context.BorderColor);
    if (reg.ValueExists(QStringLiteral("ShowGraticule")))
        m_context.ShowGraticule = reg.ReadBool(QStringLiteral("ShowGraticule"));
    readInt("HorizontalDivisions", m_context.HorizontalDivisions);
    readInt("VerticalDivisions", m_context.VerticalDivisions);
    readInt("Duration", m_context.Duration);
}

// Writes the same names that LoadOptions reads, so a new option has to be added to both. The key
// is created if needed, and if it cannot be opened nothing is stored.
void TFormScopeView::SaveOptions()
{
    TRegistry reg;
    OpenAppUserKey(reg);
    if (!reg.OpenKey(kOptionsKey, true))
        return;
    reg.WriteInteger(QStringLiteral("BackgroundColor"), m_context.BackgroundColor);
    reg.WriteInteger(QStringLiteral("LabelColor"), m_context.LabelColor);
    reg.WriteInteger(QStringLiteral("TraceColor"), m_context.TraceColor);
    reg.WriteInteger(QStringLiteral("GraticuleColor"), m_context.GraticuleColor);
    reg.WriteInteger(QStringLiteral("BorderColor"), m_context.BorderColor);
    reg.WriteBool(QStringLiteral("ShowGraticule"), m_context.ShowGraticule);
    reg.WriteInteger(QStringLiteral("HorizontalDivisions"), m_context.HorizontalDivisions);
    reg.WriteInteger(QStringLiteral("VerticalDivisions"), m_context.VerticalDivisions);
    reg.WriteInteger(QStringLiteral("Duration"), m_context.Duration);
}
