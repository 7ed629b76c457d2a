/*
 * Draws a 2D table as a curve and a 3D table as a projected mesh in a fixed-size picture, with
 * zoom, pan and readout handled by the graph interaction object. Draw settles the options and
 * DrawOn clears the drawing record, paints the background and calls the form's own Paint, which
 * returns an empty text or the message to show instead. A view change runs the same path again,
 * and so does a previewed option. The forms keep a pointer to the table and read it at each
 * drawing, so the table has to outlive them.
 */
#include "setup/tables/table_graph_forms.h"

#include "app/channels/dialog_buttons.h"
#include "app/controls/graph_interaction.h"
#include "app/controls/graph_ticks.h"
#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "foundation/form_placement.h"
#include "platform/colour.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPictureWidth = 480;
constexpr int kPictureHeight = 360;
const QString kNotEnough = QStringLiteral("Not enough points to graph.");
const QString kNotValid = QStringLiteral("Graph range not valid.");

// 64-bit product, rounded division.
// A stored count as far as the arrays reach.
int Points(std::int16_t count)
{
    return std::clamp<int>(count, 0, aux_tables::kMaxPoints);
}

QPen Pen(TColor colour, int width, Qt::PenStyle style)
{
    QPen pen(ColorToQColor(colour));
    pen.setWidth(width);
    pen.setStyle(style);
    return pen;
}

GraphAxis AxisOf(const TableGraphAxis& axis, const QString& fallbackName)
{
    return {axis.Name.isEmpty() ? fallbackName : axis.Name, axis.Unit, axis.Decimals};
}

QString ValueWithUnit(double value, const TableGraphAxis& axis)
{
    const QString text = graph_ticks::ValueText(value, std::clamp(axis.Decimals, 0, 15));
    return axis.Unit.isEmpty() ? text : text + QLatin1Char(' ') + axis.Unit;
}

// Far outside a zoomed view; held where an int still holds it.
int Pixel(double value)
{
    return static_cast<int>(std::llround(std::clamp(value, -1e8, 1e8)));
}

} // namespace

// Sets up the controls shared by both graphs but does not draw: Paint belongs to the derived
// class, which does not exist yet while this constructor runs.
CTableGraphForm::CTableGraphForm(QWidget* owner, const QString& caption, const char* optionsName,
                                 TableGraphAxes axes)
    : QDialog(owner), m_axes(std::move(axes)), m_picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32)
{
    setWindowTitle(caption);
    PanelCalTableImage = new QWidget(this);
    PanelCalTableImage->setObjectName(QStringLiteral("PanelCalTableImage"));
    ImageReal = new QLabel(PanelCalTableImage);
    ImageReal->setObjectName(QStringLiteral("ImageReal"));
    ImageReal->setFixedSize(kPictureWidth, kPictureHeight);
    ImageReal->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_graph = new CGraphInteraction(ImageReal);
    // Drawn again rather than copied, so that a saved SVG holds lines and texts.
    m_graph->Render = [this](QPainter& painter, const QSize&) { DrawOn(painter); };
    // Zooming and panning go through Draw without options, so the stored options are fetched again
    // for the redraw.
    m_graph->ViewChanged = [this] { Draw(); };
    (new QVBoxLayout(PanelCalTableImage))->addWidget(ImageReal);
    ButtonClose = MakeDialogButton(QStringLiteral("Close"), "ButtonClose", this);
    m_optionsButton = MakeDialogButton(QStringLiteral("&Options..."), optionsName, this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonClose, m_optionsButton, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PanelCalTableImage, 1);
    layout->addLayout(buttons);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_optionsButton, &QPushButton::clicked, this, [this] { ButtonOptionsClick(); });
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
}

// Null takes the stored options, anything else is a preview. The choice is copied to m_options
// because DrawOn can also be called later through Render, when the caller's object may be gone.
void CTableGraphForm::Draw(const GraphOptions* options)
{
    m_options = options != nullptr ? *options : GetGraphOptions();
    QPainter painter(&m_picture);
    DrawOn(painter);
    // Painting is finished before the image is converted for the label.
    painter.end();
    ImageReal->setPixmap(QPixmap::fromImage(m_picture));
}

void CTableGraphForm::DrawOn(QPainter& painter)
{
    const GraphOptions& use = m_options;
    // The record describes one drawing; without the reset, labels of the previous one would block
    // places for new ones and the polyline count would keep growing.
    m_drawing = TableGraphDrawing {};
    const int width = m_picture.width();
    const int height = m_picture.height();
    painter.fillRect(0, 0, width, height, ColorToQColor(use.BackColor));
    painter.setPen(ColorToQColor(use.LineColor));
    // For the 480 by 360 picture this runs from (40, 30) to (440, 330), leaving a border for the
    // axis values.
    const QRect plot(QPoint(width / 12, height / 12), QPoint((width / 12) * 11, (height / 12) * 11));
    m_graph->Ink = ColorToQColor(use.LineColor);
    m_graph->Paper = ColorToQColor(use.BackColor);
    // Built from the corner points because QRect counts its last pixel: its width here would be
    // 401, while the mapping needs the distance 400 between the edges.
    m_graph->SetPlot(QRectF(QPointF(plot.left(), plot.top()), QPointF(plot.right(), plot.bottom())));
    painter.save();
    const QString message = Paint(painter, use, plot);
    // Drops the clipping, pens and brush left by Paint, so that a message is not cut off.
    painter.restore();
    if (!message.isEmpty()) {
        // With no graph to show, the curves and axis values of an earlier drawing must not stay
        // behind in the interaction object.
        m_graph->SetSeries({});
        m_graph->SetAxisValues(false, false);
        m_drawing.Message = message;
        painter.setPen(ColorToQColor(use.LineColor));
        // drawText takes the baseline, so the ascent is added to put the top of the text at 20.
        painter.drawText(20, 20 + painter.fontMetrics().ascent(), message);
    }
}

void CTableGraphForm::ButtonOptionsClick()
{
    TFormGraphOptions options(nullptr, [this](const GraphOptions& preview) { Draw(&preview); });
    ExecDialog(options);
    // Replaces the last preview with the stored options, however the dialog was closed.
    Draw();
}

void CTableGraphForm::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void CTableGraphForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

// Draw comes last, once m_table is set, since it calls Paint and that reads the table.
TFormView2DGraph::TFormView2DGraph(const AUX_TABLE_2D* table, QWidget* owner, TableGraphAxes axes)
    : CTableGraphForm(owner, QStringLiteral("View 2D Graph"), "ButtonGraphOptions", std::move(axes)), m_table(table)
{
    setObjectName(QStringLiteral("TFormView2DGraph"));
    ButtonGraphOptions = m_optionsButton;
    Draw();
}

// Works in raw numbers up to the range checks and the sort, then in display units. The mapped
// points go into the drawing record only when the curve was drawn.
QString TFormView2DGraph::Paint(QPainter& painter, const GraphOptions& options, const QRect& plot)
{
    const int n = Points(m_table->Axis.Count);
    if (n < 2)
        return kNotEnough;
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(m_table->Axis.Points[i], m_table->Values[i]);
    const auto [xLow, xHigh] = std::minmax_element(points.begin(), points.end());
    const int xmin = xLow->first;
    const int xmax = xHigh->first;
    int ymin = points[0].second;
    int ymax = ymin;
    for (const auto& point : points) {
        ymin = std::min(ymin, point.second);
        ymax = std::max(ymax, point.second);
    }
    // A table flat in either direction has no range to scale by: outputs 50, 50, 50 give ymin and
    // ymax of 50 and end here with a message.
    if (xmax == xmin || ymax == ymin)
        return kNotValid;
    // The curve joins neighbours in the list, so unsorted inputs would make it run back and forth.
    // Points with equal inputs keep their table order.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const int left = plot.left();
    const int top = plot.top();
    const int right = plot.right();
    const int bottom = plot.bottom();
    // In the channels' display units from here on; the view is their own
    // range until the user zooms or pans.
    std::vector<QPointF> values;
    for (const auto& [x, y] : points)
        values.emplace_back(m_axes.X.ValueOf(static_cast<std::int16_t>(x)), m_axes.Y.ValueOf(static_cast<std::int16_t>(y)));
    // Searched again in display units rather than converted from the raw limits, so the range
    // holds even if a conversion reverses the order.
    GraphRange home {values[0].x(), values[0].x(), values[0].y(), values[0].y()};
    for (const QPointF& v : values) {
        home.XMin = std::min(home.XMin, v.x());
        home.XMax = std::max(home.XMax, v.x());
        home.YMin = std::min(home.YMin, v.y());
        home.YMax = std::max(home.YMax, v.y());
    }
    const GraphAxis input = AxisOf(m_axes.X, QStringLiteral("Input"));
    const GraphAxis output = AxisOf(m_axes.Y, QStringLiteral("Output"));
    // The home range has to be set before View is read below, as the mapping depends on it.
    m_graph->SetHome(home);
    m_graph->SetAxes(input, output);
    m_graph->SetSeries({{output, values}});
    m_graph->SetAxisValues(true, true);
    const GraphRange& view = m_graph->View();
    std::vector<QPoint> mapped;
    // With a view of 0 to 100 on both axes and the plot from (40, 30) to (440, 330), the value
    // (25, 25) lands at 40 + 100 = 140 and 330 - 75 = 255. The factor top - bottom is negative,
    // which makes larger values go up.
    for (const QPointF& v : values)
        mapped.emplace_back(left + Pixel((v.x() - view.XMin) * (right - left) / (view.XMax - view.XMin)),
                            bottom + Pixel((v.y() - view.YMin) * (top - bottom) / (view.YMax - view.YMin)));
    // At home the points span the plot exactly and need no clipping. In a zoomed view the margin
    // keeps thick lines and markers whole at the border.
    if (!m_graph->AtHome()) {
        const int margin = options.LineWidth + options.MarkerRadius + 1;
        painter.setClipRect(plot.adjusted(-margin, -margin, margin, margin));
    }
    if (options.ShowGrid) {
        painter.setPen(Pen(options.GridColor, 1, Qt::DotLine));
        for (const QPoint& p : mapped) {
            painter.drawLine(p.x(), top, p.x(), bottom);
            painter.drawLine(left, p.y(), right, p.y());
        }
        painter.setPen(Pen(options.GridColor, 1, Qt::SolidLine));
        const QPoint frame[] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}, {left, top}};
        painter.drawPolyline(frame, 5);
    }
    const QPen curve = Pen(options.LineColor, options.LineWidth, Qt::SolidLine);
    painter.setPen(curve);
    painter.drawPolyline(mapped.data(), static_cast<int>(mapped.size()));
    if (options.ShowMarkers) {
        painter.setBrush(ColorToQColor(options.BackColor));
        const int r = options.MarkerRadius;
        for (const QPoint& p : mapped)
            painter.drawEllipse(QRect(QPoint(p.x() - r, p.y() - r), QPoint(p.x() + r, p.y() + r)));
    }
    m_drawing.Curve = mapped;
    return {};
}

TFormView3DGraph::TFormView3DGraph(const AUX_TABLE_3D* table, QWidget* owner, TableGraphAxes axes)
    : CTableGraphForm(owner, QStringLiteral("View 3D Graph"), "ButtonOptions", std::move(axes)), m_table(table)
{
    setObjectName(QStringLiteral("TFormView3DGraph"));
    ButtonOptions = m_optionsButton;
    Draw();
}

// Projects the three axes onto the picture, draws one line per Y point and one per X point, then
// hands the data and a readout to the interaction object and places the axis values. Raw numbers
// drive the projection; display units appear in the texts and series.
QString TFormView3DGraph::Paint(QPainter& painter, const GraphOptions& options, const QRect& plot)
{
    // Counts are held to the arrays before any value word is read.
    const int nx = Points(m_table->XAxis.Count);
    const int ny = Points(m_table->YAxis.Count);
    if (nx < 2 || ny < 2)
        return kNotEnough;
    const std::int16_t* xs = m_table->XAxis.Points;
    const std::int16_t* ys = m_table->YAxis.Points;
    // Rows are kMaxPoints apart whatever the Y count is, so i = 2, j = 1 is element 2 * kMaxPoints
    // + 1. Using ny as the step would read the wrong cells.
    const auto z = [this](int i, int j) { return static_cast<int>(m_table->Values[aux_tables::kMaxPoints * i + j]); };
    const int xmin = *std::min_element(xs, xs + nx);
    const int xmax = *std::max_element(xs, xs + nx);
    const int ymin = *std::min_element(ys, ys + ny);
    const int ymax = *std::max_element(ys, ys + ny);
    int zmin = z(0, 0);
    int zmax = zmin;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            zmin = std::min(zmin, z(i, j));
            zmax = std::max(zmax, z(i, j));
        }
    // These three differences are the divisors of the projection below.
    if (xmax == xmin || ymax == ymin || zmax == zmin)
        return kNotValid;
    const int left = plot.left();
    const int bottom = plot.bottom();
    const int w = plot.right() - left;
    const int h = bottom - plot.top();
    // X takes two thirds of the width and Y shifts left by one third; Y also rises by a third of
    // the height and the value by two thirds. With the plot from (40, 30) to (440, 330), the
    // lowest corner falls at (173, 330), the far X end at (439, 330), the far Y end at (40, 230),
    // and a highest value there at (40, 30).
    const auto project = [&](int x, int y, int value) {
        const int px = left + ((2 * w) / 3) * (x - xmin) / (xmax - xmin) + w / 3 - (w / 3) * (y - ymin) / (ymax - ymin);
        const int py = bottom - (h / 3) * (y - ymin) / (ymax - ymin) - ((2 * h) / 3) * (value - zmin) / (zmax - zmin);
        return QPoint(px, py);
    };
    // Zoom and pan move the projected picture: the view's x is the
    // picture's x, its y the picture's y counted upwards.
    const double height = kPictureHeight;
    // Counting upwards turns the plot's 30 to 330 into 360 - 330 = 30 and 360 - 30 = 330. The same
    // flip is applied to py in onScreen, and both must change together.
    m_graph->SetHome({double(plot.left()), double(plot.right()), height - plot.bottom(), height - plot.top()});
    const bool home = m_graph->AtHome();
    // By value: the readout keeps it after this drawing.
    const auto onScreen = [=, this](double x, double y, double value) {
        const double px = left + ((2 * w) / 3) * (x - xmin) / (xmax - xmin) + w / 3 - (w / 3) * (y - ymin) / (ymax - ymin);
        const double py = bottom - (h / 3) * (y - ymin) / (ymax - ymin) - ((2 * h) / 3) * (value - zmin) / (zmax - zmin);
        return QPointF(m_graph->ToPixelX(px), m_graph->ToPixelY(height - py));
    };
    const auto point = [&](int x, int y, int value) {
        if (home)
            return project(x, y, value);
        const QPointF p = onScreen(x, y, value);
        return QPoint(Pixel(p.x()), Pixel(p.y()));
    };
    if (!home) {
        const int margin = options.LineWidth + 1;
        painter.setClipRect(plot.adjusted(-margin, -margin, margin, margin));
    }
    if (options.ShowGrid) {
        painter.setPen(Pen(options.GridColor, 1, Qt::DotLine));
        const QPoint base[] = {point(xmin, ymin, zmin), point(xmax, ymin, zmin), point(xmax, ymax, zmin),
                               point(xmin, ymax, zmin), point(xmin, ymin, zmin)};
        painter.drawPolyline(base, 5);
        // Upright lines from the base to the surface at the four corners of the table.
        const int corners[][2] = {{0, 0}, {nx - 1, 0}, {0, ny - 1}, {nx - 1, ny - 1}};
        for (const auto& corner : corners) {
            const int x = xs[corner[0]];
            const int y = ys[corner[1]];
            painter.drawLine(point(x, y, zmin), point(x, y, z(corner[0], corner[1])));
        }
    }
    painter.setPen(Pen(options.LineColor, options.LineWidth, Qt::SolidLine));
    std::vector<QPoint> line;
    // With 5 X points and 3 Y points this loop draws 3 lines and the next one 5, so Polylines ends
    // at 8.
    for (int j = 0; j < ny; ++j) {
        line.clear();
        for (int i = 0; i < nx; ++i)
            line.push_back(point(xs[i], ys[j], z(i, j)));
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
        ++m_drawing.Polylines;
    }
    for (int i = 0; i < nx; ++i) {
        line.clear();
        for (int j = 0; j < ny; ++j)
            line.push_back(point(xs[i], ys[j], z(i, j)));
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
        ++m_drawing.Polylines;
    }
    // The axis values lie outside the plot and would be cut off by the zoom clipping.
    painter.setClipping(false);

    // The data in the channels' units: a column of outputs for each Y point.
    const GraphAxis xAxis = AxisOf(m_axes.X, QStringLiteral("X Input"));
    const GraphAxis yAxis = AxisOf(m_axes.Y, QStringLiteral("Y Input"));
    const GraphAxis zAxis = AxisOf(m_axes.Z, QStringLiteral("Output"));
    std::vector<GraphSeries> series;
    for (int j = 0; j < ny; ++j) {
        GraphAxis column = zAxis;
        // Without channel names or units, a column at Y 20 is called "Output at Y Input 20".
        column.Name = zAxis.Name + QStringLiteral(" at ") + yAxis.Name + QLatin1Char(' ') +
                      ValueWithUnit(m_axes.Y.ValueOf(ys[j]), m_axes.Y);
        GraphSeries one {column, {}};
        for (int i = 0; i < nx; ++i)
            one.Points.emplace_back(m_axes.X.ValueOf(xs[i]), m_axes.Z.ValueOf(static_cast<std::int16_t>(z(i, j))));
        series.push_back(std::move(one));
    }
    // The data is offered as outputs over X, so Y shows up in the series names alone.
    m_graph->SetAxes(xAxis, zAxis);
    m_graph->SetSeries(std::move(series));
    // The interaction object's own axis values are turned off because the slanted edges get theirs
    // below.
    m_graph->SetAxisValues(false, false);
    // Finds the table point nearest to the pixel by squared distance on screen; the first one wins
    // a tie. The counts and ranges are those of this drawing, while xs, ys and z still read the
    // table when the readout is asked for.
    m_graph->Readout = [this, onScreen, xs, ys, nx, ny, z](const QPointF& pixel) {
        int bestI = 0;
        int bestJ = 0;
        // Negative means nothing measured yet. Both counts are at least 2 here, so a point is
        // found.
        double best = -1;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                const QPointF d = onScreen(xs[i], ys[j], z(i, j)) - pixel;
                const double distance = d.x() * d.x() + d.y() * d.y();
                if (best < 0 || distance < best) {
                    best = distance;
                    bestI = i;
                    bestJ = j;
                }
            }
        return m_graph->XAxis().Name + QLatin1Char(' ') + ValueWithUnit(m_axes.X.ValueOf(xs[bestI]), m_axes.X) +
               QStringLiteral(", ") + AxisOf(m_axes.Y, QStringLiteral("Y Input")).Name + QLatin1Char(' ') +
               ValueWithUnit(m_axes.Y.ValueOf(ys[bestJ]), m_axes.Y) + QStringLiteral(": ") +
               m_graph->YAxis().Name + QLatin1Char(' ') +
               ValueWithUnit(m_axes.Z.ValueOf(static_cast<std::int16_t>(z(bestI, bestJ))), m_axes.Z);
    };

    // Values along the front, the left and the upright edges, in display
    // units, none touching another or leaving the picture.
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect bounds(0, 0, kPictureWidth, kPictureHeight);
    // Labels one edge: picks round values in display units, converts them back to raw to find
    // their place on the edge, and skips those without room. Spacing is judged by text width if
    // along is set, otherwise by text height.
    const auto place = [&](const TableGraphAxis& axis, int rawLow, int rawHigh, double pixels, bool along,
                           const std::function<QPointF(double raw)>& at, const std::function<QRect(QPointF, int)>& box,
                           Qt::Orientation orientation) {
        const double low = axis.ValueOf(static_cast<std::int16_t>(rawLow));
        const double high = axis.ValueOf(static_cast<std::int16_t>(rawHigh));
        // Different raw ends can read the same in display units, and the difference is a divisor
        // below.
        if (!(high != low))
            return;
        const auto extent = [&](const QString& text) { return along ? metrics.horizontalAdvance(text) : metrics.height(); };
        for (const auto& tick : graph_ticks::ChooseTicks(std::min(low, high), std::max(low, high), pixels, extent, 4)) {
            // For raw 0 to 200 shown as 0 to 20, the tick 5 goes back to raw 5 / 20 * 200 = 50.
            // The signed difference also suits units where the higher raw number shows the lower
            // value.
            const double raw = rawLow + (tick.Value - low) / (high - low) * (rawHigh - rawLow);
            const QPointF p = at(raw);
            const QRect r = box(p, metrics.horizontalAdvance(tick.Text));
            bool free = bounds.contains(r);
            // Earlier boxes are widened by a pixel, so neighbouring texts keep a gap. Edges are
            // labelled in the order X, Y, Z, and a later label gives way to an earlier one.
            for (const GraphLabel& label : m_drawing.Labels)
                free = free && !label.Box.adjusted(-1, -1, 1, 1).intersects(r);
            if (!free)
                continue;
            painter.drawText(r, Qt::AlignCenter, tick.Text);
            m_drawing.Labels.push_back({r, tick.Text, orientation});
        }
    };
    const auto length = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    const int th = metrics.height();
    const QPointF origin = onScreen(xmin, ymin, zmin);
    // Centred under the front edge, 4 pixels below it.
    place(m_axes.X, xmin, xmax, length(origin, onScreen(xmax, ymin, zmin)), true,
          [&](double x) { return onScreen(x, ymin, zmin); },
          [&](QPointF p, int tw) { return QRect(Pixel(p.x()) - tw / 2, Pixel(p.y()) + 4, tw, th); }, Qt::Horizontal);
    // These texts stack upwards beside a slanted edge, so its vertical rise, not its length,
    // decides how many fit. They end 6 pixels left of the edge.
    place(m_axes.Y, ymin, ymax, std::fabs(origin.y() - onScreen(xmin, ymax, zmin).y()), false,
          [&](double y) { return onScreen(xmin, y, zmin); },
          [&](QPointF p, int tw) { return QRect(Pixel(p.x()) - 6 - tw, Pixel(p.y()) - th / 2, tw, th); }, Qt::Vertical);
    // The value axis is read at the right front corner, with the texts starting 6 pixels to its
    // right.
    place(m_axes.Z, zmin, zmax, length(onScreen(xmax, ymin, zmin), onScreen(xmax, ymin, zmax)), false,
          [&](double value) { return onScreen(xmax, ymin, value); },
          [&](QPointF p, int tw) { return QRect(Pixel(p.x()) + 6, Pixel(p.y()) - th / 2, tw, th); }, Qt::Vertical);
    return {};
}
