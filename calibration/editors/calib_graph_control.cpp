/*
 * Turns a calibration table into a line graph and keeps the shared interaction layer in step with
 * it. The setters store points, texts or decimals and pass through UpdateInteraction, which hands
 * the layer its axes, series, home range and layout. Paint goes the other way and asks the layer
 * for the current view, then maps table values to pixels with it. PlotArea and TextAreas repeat
 * the layout Paint computes for itself, so a change to one has to be made in the other.
 */
#include "calibration/editors/calib_graph_control.h"

#include "app/controls/graph_interaction.h"
#include "foundation/affine_transform.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

CCalibGraphControl::CCalibGraphControl(QWidget* parent)
    : QWidget(parent), m_interaction(new CGraphInteraction(this))
{
    // The layer draws the graph through this callback at a size it chooses, which is why Paint
    // works from its size arguments and never from the widget's own width and height.
    m_interaction->Render = [this](QPainter& painter, const QSize& size) {
        Paint(painter, size.width(), size.height());
    };
    // Has to follow the creation of the interaction layer, since SetOptions writes Ink and Paper
    // through that pointer.
    SetOptions(GetDefaultGraphOptions());
}

void CCalibGraphControl::SetOptions(const GraphOptions& options)
{
    m_options = options;
    m_interaction->Ink = ColorToQColor(options.LineColor);
    m_interaction->Paper = ColorToQColor(options.BackColor);
}

void CCalibGraphControl::SetAxisDecimals(int inputDecimals, int outputDecimals)
{
    m_inputDecimals = inputDecimals;
    m_outputDecimals = outputDecimals;
    UpdateInteraction();
}

// Hands over everything the layer needs in one go, so a setter can't leave it with new points
// under old axes.
void CCalibGraphControl::UpdateInteraction()
{
    const GraphAxis input {QStringLiteral("Input"), m_inputUnitText, m_inputDecimals};
    const GraphAxis output {m_outputName, m_outputUnitText, m_outputDecimals};
    m_interaction->SetAxes(input, output);
    std::vector<QPointF> points;
    points.reserve(m_points.size());
    for (const Point2D& p : m_points)
        points.emplace_back(p.x, p.y);
    m_interaction->SetSeries({{output, std::move(points)}});
    // With no points Paint shows only its message and draws no scale, so both axes get false.
    m_interaction->SetAxisValues(!m_points.empty(), !m_points.empty());
    // One input or one output value spans a unit ending at the right or
    // starting at the bottom edge.
    GraphRange home {m_xMin, m_xMax, m_yMin, m_yMax};
    // Paint divides by the width and height of the view, so neither may be zero. Points that all
    // have x = 5 get the range 4 to 5 and stand on the right edge; points that all have y = 3 get
    // 3 to 4 and stand on the bottom edge.
    if (std::fabs(m_xMax - m_xMin) < 1e-12)
        home.XMin = m_xMax - 1;
    if (std::fabs(m_yMax - m_yMin) < 1e-12)
        home.YMax = m_yMin + 1;
    m_interaction->SetHome(home);
    m_interaction->SetPlot(PlotArea(width(), height()));
    m_interaction->SetKeepOut(TextAreas(width(), height()));
}

// Integer division, exactly as in Paint: a width of 600 gives 50 to 550. With a height of 300 and
// a text height of 15, the plot runs from 30 to 270.
QRectF CCalibGraphControl::PlotArea(int w, int h) const
{
    const int th = QFontMetrics(font()).height();
    return QRectF(QPointF(w / 12, 2 * th), QPointF((w * 11) / 12, h - 2 * th));
}

// The boxes match the two drawText calls in Paint for the axis texts, output at the top left and
// input at the bottom right, with the same font metrics.
std::vector<QRect> CCalibGraphControl::TextAreas(int w, int h) const
{
    const QFontMetrics metrics(font());
    const int cw = metrics.maxWidth();
    const int th = metrics.height();
    const QString outputText = m_outputName + ' ' + m_outputUnitText;
    const QString inputText = QStringLiteral("Input ") + m_inputUnitText;
    return {QRect(cw, th / 2, metrics.horizontalAdvance(outputText), th),
            QRect(w - cw - metrics.horizontalAdvance(inputText), h - (3 * th) / 2,
                  metrics.horizontalAdvance(inputText), th)};
}

// Only the layout depends on the widget's size, so axes, series and home range stay as they are.
void CCalibGraphControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_interaction->SetPlot(PlotArea(width(), height()));
    m_interaction->SetKeepOut(TextAreas(width(), height()));
}

void CCalibGraphControl::SetPoints(const std::vector<Point2D>& points)
{
    // Points() returns a reference to this very vector, and its content is already sorted and
    // measured.
    if (&points == &m_points)
        return;
    m_points = points;
    if (!m_points.empty()) {
        // The range starts from the first point, not from zero, so inputs from 10 to 20 fill the
        // whole width. An empty list skips this and keeps the previous range.
        m_xMin = m_xMax = m_points.front().x;
        m_yMin = m_yMax = m_points.front().y;
        for (const Point2D& p : m_points) {
            m_xMin = std::min(m_xMin, p.x);
            m_xMax = std::max(m_xMax, p.x);
            m_yMin = std::min(m_yMin, p.y);
            m_yMax = std::max(m_yMax, p.y);
        }
    }
    // The curve joins neighbours in the vector, so this order decides its shape. Two points with
    // the same x draw a vertical step, in the direction they were given.
    std::stable_sort(m_points.begin(), m_points.end(),
                     [](const Point2D& a, const Point2D& b) { return a.x < b.x; });
    UpdateInteraction();
}

void CCalibGraphControl::SetAxisTexts(const QString& inputUnitText, const QString& outputUnitText,
                                      const QString& outputName)
{
    m_inputUnitText = inputUnitText;
    m_outputUnitText = outputUnitText;
    m_outputName = outputName;
    UpdateInteraction();
}

void CCalibGraphControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter, width(), height());
}

void CCalibGraphControl::Paint(QPainter& painter, int w, int h) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font());
    const QColor back = ColorToQColor(m_options.BackColor);
    const QColor line = ColorToQColor(m_options.LineColor);
    const QColor grid = ColorToQColor(m_options.GridColor);
    painter.fillRect(0, 0, w, h, back);
    painter.setPen(line);

    // Texts are placed by their top-left corner.
    const QFontMetrics metrics(font());
    const auto drawText = [&](int x, int y, const QString& text) {
        painter.drawText(x, y + metrics.ascent(), text);
    };
    // Returns before the view and the scale are touched; the message needs neither.
    if (m_points.empty()) {
        drawText(20, 20, QStringLiteral("No points to graph."));
        return;
    }
    const int cw = metrics.maxWidth();
    const int th = metrics.height();
    drawText(cw, th / 2, m_outputName + ' ' + m_outputUnitText);
    const QString inputText = QStringLiteral("Input ") + m_inputUnitText;
    drawText(w - cw - metrics.horizontalAdvance(inputText), h - (3 * th) / 2, inputText);

    const int left = w / 12;
    const int right = (w * 11) / 12;
    const int top = 2 * th;
    const int bottom = h - 2 * th;
    // The view is the points' own range until the user zooms or pans.
    const GraphRange& view = m_interaction->View();
    // Pixels grow downward, so sy is negative. With x from 0 to 100 and a plot from 50 to 550, sx
    // is 5 and the offset 550 - 5 * 100 = 50, which puts x = 20 at pixel 150. With y from 0 to 10
    // and a plot from 30 to 270, sy is -24 and y = 10 lands on 270 - 240 = 30.
    const double sx = (right - left) / (view.XMax - view.XMin);
    const double sy = (top - bottom) / (view.YMax - view.YMin);
    CAffineTransform transform;
    transform.SetIdentity();
    transform.At(0, 0) = sx;
    transform.At(0, 2) = right - sx * view.XMax;
    transform.At(1, 1) = sy;
    transform.At(1, 2) = bottom - sy * view.YMin;
    // The arguments are the lambda's own copies, which TransformPoint changes in place.
    const auto map = [&](double x, double y) {
        transform.TransformPoint(x, y);
        // Far outside a zoomed view; held where an int still holds it.
        constexpr double kFar = 1e8;
        return QPoint(static_cast<int>(std::clamp(x, -kFar, kFar)), static_cast<int>(std::clamp(y, -kFar, kFar)));
    };
    // At home the points fit the plot and no clipping is needed. The margin keeps lines and
    // markers on the edge whole: a line width of 2 and a marker radius of 3 give 6 pixels. The
    // axis texts are already drawn and are not cut.
    if (!m_interaction->AtHome()) {
        const int margin = m_options.LineWidth + m_options.MarkerRadius + 1;
        painter.setClipRect(QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-margin, -margin, margin, margin));
    }
    std::vector<QPoint> pixels;
    pixels.reserve(m_points.size());
    for (const Point2D& p : m_points)
        pixels.push_back(map(p.x, p.y));

    if (m_options.ShowGrid) {
        painter.setPen(QPen(grid, 1, Qt::DotLine));
        for (const QPoint& p : pixels) {
            painter.drawLine(p.x(), bottom, p.x(), top);
            painter.drawLine(left, p.y(), right, p.y());
        }
        painter.setPen(QPen(grid, 1, Qt::SolidLine));
        // The frame's far corner is the points' own maximum, not the view's, so it moves with the
        // curve under zoom and pan.
        const QPoint m = map(m_xMax, m_yMax);
        const QPoint frame[] = {{left, bottom}, {left, m.y()}, m, {m.x(), bottom}, {left, bottom}};
        painter.drawPolyline(frame, 5);
    }
    const QPen curve(line, m_options.LineWidth, Qt::SolidLine);
    painter.setPen(curve);
    painter.drawPolyline(pixels.data(), static_cast<int>(pixels.size()));
    if (m_options.ShowMarkers) {
        // Markers come after the curve and are filled with the background colour, so the line
        // doesn't show through them.
        painter.setBrush(back);
        const int r = m_options.MarkerRadius;
        // A QRect made from two corners includes both, so a radius of 3 gives a marker 7 pixels
        // wide, centred on the point.
        for (const QPoint& p : pixels)
            painter.drawEllipse(QRect(QPoint(p.x() - r, p.y() - r), QPoint(p.x() + r, p.y() + r)));
        painter.setBrush(Qt::NoBrush);
    }
}
