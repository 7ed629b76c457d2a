/*
 * Keeps a graph's visible range and changes it by mouse, wheel and keyboard, and draws axis values
 * and a readout on a child widget above the graph. Events of the target come in through
 * eventFilter, which calls ZoomAt, PanBy or Reset; these go through SetView, which checks the
 * range and lets Changed tell the owner. The pixel conversions depend on both the view and the
 * plot rectangle, so the owner must keep SetPlot in step with its drawing. Painting reuses the
 * axis labels until something they were laid out for changes.
 */
#include "app/controls/graph_interaction.h"

#include "app/controls/save_file_seam.h"
#include "foundation/prompt.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Zoom of one wheel notch.
constexpr double kNotchFactor = 0.8;
// The view may grow or shrink this far from the graph's own span.
constexpr double kSpanLimit = 1e6;
constexpr int kTickLength = 4;
constexpr int kLabelGap = 4;

// Where the context menu's saves ask for their file.
CSaveFileDialog& FileDialog()
{
    // Made on first use and shared by the context menus of all graphs.
    static CSaveFileDialog dialog;
    return dialog;
}

// Lies above the graph, lets every mouse event through to it, and draws the
// axis values and the readout.
class CGraphOverlay : public QWidget {
public:
    CGraphOverlay(QWidget* target, const CGraphInteraction& graph) : QWidget(target), m_graph(graph)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("GraphOverlay"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The readout belongs to the screen only; the exported pictures call PaintOverlay with
        // false.
        m_graph.PaintOverlay(painter, true);
    }

private:
    const CGraphInteraction& m_graph;
};

QString WithUnit(double value, const GraphAxis& axis)
{
    const QString text = graph_ticks::ValueText(value, std::clamp(axis.Decimals, 0, 15));
    return axis.Unit.isEmpty() ? text : text + QLatin1Char(' ') + axis.Unit;
}

// Bounds the zoom relative to the home span: with a home span of 10, a span must lie between
// 0.00001 and 10,000,000. A NaN or infinite span is refused.
bool SpanAllowed(double span, double home)
{
    // The smallest normal double stands in for a zero home span, which would otherwise allow no
    // span at all.
    const double reference = std::max(std::fabs(home), std::numeric_limits<double>::min());
    return std::isfinite(span) && span > reference / kSpanLimit && span < reference * kSpanLimit;
}

} // namespace

// The target becomes the parent of this object, the overlay and the menu, and so deletes them with
// itself.
CGraphInteraction::CGraphInteraction(QWidget* target)
    : QObject(target), m_target(target), m_overlay(new CGraphOverlay(target, *this)),
      m_menu(new QMenu(target))
{
    m_menu->setObjectName(QStringLiteral("GraphMenu"));
    QAction* copy = m_menu->addAction(QStringLiteral("Copy Image"), this, [this] { CopyImage(); });
    copy->setObjectName(QStringLiteral("ActionCopyImage"));
    QAction* image = m_menu->addAction(QStringLiteral("Save Image..."), this, [this] { SaveImageAs(FileDialog()); });
    image->setObjectName(QStringLiteral("ActionSaveImage"));
    QAction* data = m_menu->addAction(QStringLiteral("Save Data..."), this, [this] { SaveDataAs(FileDialog()); });
    data->setObjectName(QStringLiteral("ActionSaveData"));
    // The filter sees only later resizes, so the overlay takes the present size here.
    m_overlay->setGeometry(target->rect());
    // Without tracking, moves arrive only while a button is held, and the readout could not follow
    // the pointer.
    m_target->setMouseTracking(true);
    // Home and Ctrl+C reach only a widget that can hold the focus. A policy the owner has chosen
    // is kept.
    if (m_target->focusPolicy() == Qt::NoFocus)
        m_target->setFocusPolicy(Qt::ClickFocus);
    m_target->installEventFilter(this);
}

CGraphInteraction::~CGraphInteraction() = default;

void CGraphInteraction::SetHome(const GraphRange& home)
{
    GraphRange range = home;
    // Written as a negation so that NaN is caught as well as an empty or reversed range: 5 to 5
    // becomes 5 to 6.
    if (!(range.XMax > range.XMin))
        range.XMax = range.XMin + 1;
    if (!(range.YMax > range.YMin))
        range.YMax = range.YMin + 1;
    if (range == m_home)
        return;
    // Must be read before m_home changes, since AtHome() compares the view with it.
    const bool follow = AtHome();
    m_home = range;
    if (follow) {
        // The view moves here without Changed(), so ViewChanged is not called; an owner that sets
        // its home has to read View() afterwards.
        m_view = range;
    } else if (FixedX) {
        // Time scrolls on under a zoomed value axis.
        m_view.XMin = range.XMin;
        m_view.XMax = range.XMax;
    }
    m_overlay->update();
}

// Ignores an empty, reversed or NaN range, so the spans that ToPixelX and ToPixelY divide by stay
// above zero. An unchanged view returns early too, so a ViewChanged handler that sets the same
// view again does not loop.
void CGraphInteraction::SetView(const GraphRange& view)
{
    if (view == m_view || !(view.XMax > view.XMin) || !(view.YMax > view.YMin))
        return;
    m_view = view;
    Changed();
}

void CGraphInteraction::SetPlot(const QRectF& plot)
{
    if (plot == m_plot)
        return;
    m_plot = plot;
    m_overlay->update();
}

void CGraphInteraction::SetAxes(const GraphAxis& x, const GraphAxis& y)
{
    if (x == m_x && y == m_y)
        return;
    m_x = x;
    m_y = y;
    m_overlay->update();
}

void CGraphInteraction::SetSeries(std::vector<GraphSeries> series)
{
    // Not compared with the old series, as the other setters do. With a SeriesSource, the next
    // read replaces what is set here.
    m_series = std::move(series);
    m_overlay->update();
}

// With a SeriesSource each call fills m_series anew, which invalidates references and pointers
// into the result of an earlier call. Callers that need the series more than once keep one
// reference and do not call again meanwhile.
const std::vector<GraphSeries>& CGraphInteraction::Series() const
{
    if (SeriesSource)
        m_series = SeriesSource();
    return m_series;
}

void CGraphInteraction::SetKeepOut(std::vector<QRect> areas)
{
    if (areas == m_keepOut)
        return;
    m_keepOut = std::move(areas);
    m_overlay->update();
}

void CGraphInteraction::SetAxisValues(bool x, bool y)
{
    if (x == m_xValues && y == m_yValues)
        return;
    m_xValues = x;
    m_yValues = y;
    m_overlay->update();
}

// Linear and not clamped, so a value outside the view lands outside the plot. With the plot's left
// at 40, a width of 200 and a view of 0 to 10, x = 5 gives 40 + 5 * 200 / 10 = 140.
double CGraphInteraction::ToPixelX(double x) const
{
    return m_plot.left() + (x - m_view.XMin) * m_plot.width() / (m_view.XMax - m_view.XMin);
}

// Pixels count downwards and values upwards, hence the subtraction from the bottom edge.
double CGraphInteraction::ToPixelY(double y) const
{
    return m_plot.bottom() - (y - m_view.YMin) * m_plot.height() / (m_view.YMax - m_view.YMin);
}

QPointF CGraphInteraction::ToValue(const QPointF& pixel) const
{
    // Before the plot has a size, 1 avoids a division by zero.
    const double w = m_plot.width() > 0 ? m_plot.width() : 1;
    const double h = m_plot.height() > 0 ? m_plot.height() : 1;
    return {m_view.XMin + (pixel.x() - m_plot.left()) * (m_view.XMax - m_view.XMin) / w,
            m_view.YMin + (m_plot.bottom() - pixel.y()) * (m_view.YMax - m_view.YMin) / h};
}

// Scales the distances from the value under the pixel to both ends, so that value stays where it
// is on the screen. With a view of 0 to 10, the pointer at 4 and a factor of 0.8, the view becomes
// 0.8 to 8.8, and 4 still lies 40% along it.
void CGraphInteraction::ZoomAt(const QPointF& pixel, double factor, GraphZoomAxis axis)
{
    if (!(factor > 0) || (axis == GraphZoomAxis::X && FixedX))
        return;
    const QPointF about = ToValue(pixel);
    GraphRange view = m_view;
    if (axis == GraphZoomAxis::X) {
        view.XMin = about.x() - (about.x() - view.XMin) * factor;
        view.XMax = about.x() + (view.XMax - about.x()) * factor;
        // A step past the limit is dropped whole, not cut to the limit, and the view stays as it
        // was.
        if (!SpanAllowed(view.XMax - view.XMin, m_home.XMax - m_home.XMin))
            return;
    } else {
        view.YMin = about.y() - (about.y() - view.YMin) * factor;
        view.YMax = about.y() + (view.YMax - about.y()) * factor;
        if (!SpanAllowed(view.YMax - view.YMin, m_home.YMax - m_home.YMin))
            return;
    }
    SetView(view);
}

// Moves the view against the drag, so the drawing follows the pointer: 20 pixels to the right on a
// plot 200 wide showing 0 to 10 give a view of -1 to 9.
void CGraphInteraction::PanBy(const QPointF& pixels)
{
    if (m_plot.width() <= 0 || m_plot.height() <= 0)
        return;
    GraphRange view = m_view;
    if (!FixedX) {
        const double dx = pixels.x() * (view.XMax - view.XMin) / m_plot.width();
        view.XMin -= dx;
        view.XMax -= dx;
    }
    const double dy = pixels.y() * (view.YMax - view.YMin) / m_plot.height();
    // Added where x is subtracted, because a drag downwards is positive in pixels but has to raise
    // the values shown.
    view.YMin += dy;
    view.YMax += dy;
    SetView(view);
}

void CGraphInteraction::Reset()
{
    // Goes through SetView, so a view already at home causes no callback and no repaint.
    SetView(m_home);
}

bool CGraphInteraction::WidgetKeeps(Qt::KeyboardModifiers modifiers) const
{
    return GesturesOnceZoomed && AtHome() && !modifiers.testFlag(Qt::ShiftModifier);
}

void CGraphInteraction::Changed()
{
    // A ViewChanged handler takes the place of the target's repaint, so it has to see to that
    // itself.
    if (ViewChanged)
        ViewChanged();
    else
        m_target->update();
    m_overlay->update();
}

// Compares squared distances in pixels, so both axes weigh as they look on the screen whatever
// their units. The series pointer in the result points into all, which must outlive it.
std::optional<std::pair<const GraphSeries*, QPointF>> CGraphInteraction::Nearest(
    const QPointF& pixel, const std::vector<GraphSeries>& all) const
{
    const GraphSeries* best = nullptr;
    QPointF nearest;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const GraphSeries& series : all) {
        for (const QPointF& p : series.Points) {
            const double dx = ToPixelX(p.x()) - pixel.x();
            const double dy = ToPixelY(p.y()) - pixel.y();
            const double distance = dx * dx + dy * dy;
            // A NaN distance fails this test, so a point with a NaN coordinate is skipped. Of
            // equally near points the first one stays.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = &series;
                nearest = p;
            }
        }
    }
    if (best == nullptr)
        return std::nullopt;
    return std::make_pair(best, nearest);
}

QString CGraphInteraction::CursorText(const QPointF& pixel) const
{
    if (!m_plot.contains(pixel))
        return QString();
    // The owner's readout comes first, and then the series are not read at all.
    if (Readout)
        return Readout(pixel);
    // Taken once: a series source gives a new copy on every read.
    const std::vector<GraphSeries>& all = Series();
    const auto found = Nearest(pixel, all);
    if (!found)
        return QString();
    const auto& [series, point] = *found;
    QString text = WithUnit(point.x(), m_x) + QStringLiteral(", ") + WithUnit(point.y(), series->Axis);
    // A single series needs no name to tell it apart.
    if (all.size() > 1 && !series->Axis.Name.isEmpty())
        text = series->Axis.Name + QStringLiteral(": ") + text;
    return text;
}

QString CGraphInteraction::CursorText() const
{
    return m_pointer ? CursorText(*m_pointer) : QString();
}

// Places the x values first, then the y values, and drops a value that finds no room instead of
// moving it. Where both meet in a corner, the x value therefore wins.
std::vector<GraphLabel> CGraphInteraction::AxisLabels(const QFontMetrics& metrics) const
{
    std::vector<GraphLabel> labels;
    if (m_plot.width() <= 0 || m_plot.height() <= 0)
        return labels;
    const QRect bounds(QPoint(0, 0), m_target->size());
    // Sees labels as it grows, so each box is tested against those already placed.
    const auto free = [&](const QRect& box) {
        if (!bounds.contains(box))
            return false;
        // The owner's texts keep the same gap from values as values keep
        // from one another: "-20.0" and "-18" side by side read as one.
        for (const QRect& area : m_keepOut)
            if (area.adjusted(-kLabelGap, -kLabelGap / 2, kLabelGap, kLabelGap / 2).intersects(box))
                return false;
        for (const GraphLabel& label : labels)
            if (label.Box.adjusted(-1, -1, 1, 1).intersects(box))
                return false;
        return true;
    };
    const int th = metrics.height();
    if (m_xValues) {
        const auto ticks = graph_ticks::ChooseTicks(
            m_view.XMin, m_view.XMax, m_plot.width(),
            [&](const QString& text) { return metrics.horizontalAdvance(text); }, kLabelGap);
        const int below = static_cast<int>(std::lround(m_plot.bottom())) + kTickLength;
        // Below the plot if the text fits on the target, otherwise just inside it. With the plot's
        // bottom at 100, text 14 high and a target 110 high, 104 + 14 passes 109, so the top
        // becomes 104 - 8 - 14 = 82.
        const int top = below + th <= bounds.bottom() ? below : below - 2 * kTickLength - th;
        for (const auto& tick : ticks) {
            const int w = metrics.horizontalAdvance(tick.Text);
            const int centre = static_cast<int>(std::lround(ToPixelX(tick.Value)));
            const QRect box(centre - w / 2, top, w, th);
            if (free(box))
                labels.push_back({box, tick.Text, Qt::Horizontal});
        }
    }
    if (m_yValues) {
        // Along this axis the text height takes up the room, the same for every value, so the
        // measure ignores the text.
        const auto ticks = graph_ticks::ChooseTicks(
            m_view.YMin, m_view.YMax, m_plot.height(), [&](const QString&) { return th; }, th / 2);
        int widest = 0;
        for (const auto& tick : ticks)
            widest = std::max(widest, metrics.horizontalAdvance(tick.Text));
        const int edge = static_cast<int>(std::lround(m_plot.left()));
        // The widest value decides for all, so the column does not lie half outside and half
        // inside. With the plot's left at 30, a widest value of 24 leaves 2 pixels and goes
        // outside; one of 28 puts all of them inside, starting at 38.
        const bool outside = edge - kTickLength - widest >= 0;
        for (const auto& tick : ticks) {
            const int w = metrics.horizontalAdvance(tick.Text);
            const int middle = static_cast<int>(std::lround(ToPixelY(tick.Value)));
            const int left = outside ? edge - kTickLength - w : edge + 2 * kTickLength;
            const QRect box(left, middle - th / 2, w, th);
            if (free(box))
                labels.push_back({box, tick.Text, Qt::Vertical});
        }
    }
    return labels;
}

void CGraphInteraction::PaintOverlay(QPainter& painter, bool withCursor) const
{
    painter.save();
    painter.setFont(m_target->font());
    const QFontMetrics metrics(m_target->font());
    painter.setPen(Ink);
    // Holds everything AxisLabels reads. A new input there must be added to LabelKey as well, or
    // old labels stay on the screen.
    LabelKey key {m_view, m_plot, m_target->size(), m_target->font(), m_keepOut, m_xValues, m_yValues};
    if (!m_labelKey || !(*m_labelKey == key)) {
        m_labels = AxisLabels(metrics);
        m_labelKey = std::move(key);
    }
    // Tick marks point out of the plot, so that they cover nothing drawn in it.
    for (const GraphLabel& label : m_labels) {
        painter.drawText(label.Box, Qt::AlignCenter, label.Text);
        if (label.Axis == Qt::Horizontal) {
            const double x = label.Box.center().x();
            painter.drawLine(QPointF(x, m_plot.bottom() + 1), QPointF(x, m_plot.bottom() + kTickLength - 1));
        } else {
            const double y = label.Box.center().y();
            painter.drawLine(QPointF(m_plot.left() - 1, y), QPointF(m_plot.left() - kTickLength + 1, y));
        }
    }
    const QString readout = withCursor ? CursorText() : QString();
    if (!readout.isEmpty()) {
        const int w = metrics.horizontalAdvance(readout) + 2 * kLabelGap;
        const int h = metrics.height() + kLabelGap;
        QRect box(static_cast<int>(m_plot.right()) - w - kLabelGap, static_cast<int>(m_plot.top()) + kLabelGap, w, h);
        // A readout too wide for the space keeps its beginning visible.
        box.moveLeft(std::max(0, box.left()));
        painter.setBrush(Paper);
        painter.drawRect(box);
        painter.drawText(box, Qt::AlignCenter, readout);
        // The point read out, ringed.
        const auto found = Readout ? std::nullopt : Nearest(*m_pointer, Series());
        if (found) {
            const QPointF at(ToPixelX(found->second.x()), ToPixelY(found->second.y()));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(at, kLabelGap + 1, kLabelGap + 1);
        }
    }
    painter.restore();
}

// Returning true keeps an event from the target; breaking out of the switch or returning false
// lets the target handle it too.
bool CGraphInteraction::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
        m_overlay->setGeometry(m_target->rect());
        // A child the owner adds later would lie above the overlay; raising it puts the axis
        // values back on top.
        m_overlay->raise();
        break;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (PlotGesturesOnly && !m_plot.contains(wheel->position()))
            return false;
        // Qt reports 120 for one notch of a common wheel; finer wheels send less and give
        // fractions of a notch. A purely horizontal turn gives 0 and is left to the widget.
        const double notches = wheel->angleDelta().y() / 120.0;
        if (notches == 0)
            return false;
        const bool other = wheel->modifiers().testFlag(Qt::ControlModifier);
        const GraphZoomAxis primary = WheelAxis;
        const GraphZoomAxis axis =
            other ? (primary == GraphZoomAxis::X ? GraphZoomAxis::Y : GraphZoomAxis::X) : primary;
        // The power makes the steps multiply: two notches give 0.64, one notch back gives 1.25,
        // which undoes a single step exactly. WidgetKeeps is not asked for the wheel, so with
        // GesturesOnceZoomed the wheel can take the view away from home.
        ZoomAt(wheel->position(), std::pow(kNotchFactor, notches), axis);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !PanByDrag || (PlotGesturesOnly && !m_plot.contains(mouse->position())))
            break;
        if (WidgetKeeps(mouse->modifiers()))
            break;
        // Needed where the owner's focus policy leaves out clicks, so that the keys work after a
        // drag.
        m_target->setFocus(Qt::MouseFocusReason);
        m_dragFrom = mouse->position();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_pointer = mouse->position();
        // The button is tested too, so a drag whose release did not arrive here stops panning.
        if (m_dragFrom && mouse->buttons().testFlag(Qt::LeftButton)) {
            const QPointF delta = mouse->position() - *m_dragFrom;
            // Moves along with the pointer, because PanBy shifts the current view by what it is
            // given. Measured from the first press, the earlier part of the drag would be added
            // again on each move.
            m_dragFrom = mouse->position();
            PanBy(delta);
        }
        m_overlay->update();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_dragFrom.reset();
        break;
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || (PlotGesturesOnly && !m_plot.contains(mouse->position()))
            || WidgetKeeps(mouse->modifiers()))
            break;
        Reset();
        return true;
    }
    case QEvent::Leave:
        // With no pointer CursorText() is empty, so the readout and its ring disappear.
        m_pointer.reset();
        m_overlay->update();
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Home together with a modifier stays with the widget.
        const bool home = key->key() == Qt::Key_Home && key->modifiers() == Qt::NoModifier;
        const bool copy = key->matches(QKeySequence::Copy);
        if (!home && !copy)
            break;
        // Accepting the override makes Qt deliver the key to the target as a key press instead of
        // starting a shortcut of the window, such as a Copy action. The work is done on that key
        // press, so it happens once.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (home)
            Reset();
        else
            CopyData();
        return true;
    }
    case QEvent::ContextMenu: {
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        if ((PlotGesturesOnly && !m_plot.contains(QPointF(menu->pos()))) || WidgetKeeps(menu->modifiers()))
            break;
        m_menu->popup(menu->globalPos());
        return true;
    }
    default:
        break;
    }
    return false;
}
