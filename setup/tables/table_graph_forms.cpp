#include "setup/tables/table_graph_forms.h"

#include "app/channels/dialog_buttons.h"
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
int MulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    return static_cast<int>(std::llround(static_cast<double>(a * b) / static_cast<double>(c)));
}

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

class CTableGraphViews : public ITableGraphViews {
public:
    std::unique_ptr<QDialog> CreateView2DGraph(const AUX_TABLE_2D* table, QWidget* owner) override
    {
        return std::make_unique<TFormView2DGraph>(table, owner);
    }
    std::unique_ptr<QDialog> CreateView3DGraph(const AUX_TABLE_3D* table, QWidget* owner) override
    {
        return std::make_unique<TFormView3DGraph>(table, owner);
    }
};

} // namespace

CTableGraphForm::CTableGraphForm(QWidget* owner, const QString& caption, const char* optionsName)
    : QDialog(owner), m_picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32)
{
    setWindowTitle(caption);
    PanelCalTableImage = new QWidget(this);
    PanelCalTableImage->setObjectName(QStringLiteral("PanelCalTableImage"));
    ImageReal = new QLabel(PanelCalTableImage);
    ImageReal->setObjectName(QStringLiteral("ImageReal"));
    ImageReal->setFixedSize(kPictureWidth, kPictureHeight);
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

void CTableGraphForm::Draw(const GraphOptions* options)
{
    const GraphOptions& use = options != nullptr ? *options : GetGraphOptions();
    m_drawing = TableGraphDrawing {};
    QPainter painter(&m_picture);
    const int width = m_picture.width();
    const int height = m_picture.height();
    painter.fillRect(0, 0, width, height, ColorToQColor(use.BackColor));
    painter.setPen(ColorToQColor(use.LineColor));
    const QRect plot(QPoint(width / 12, height / 12), QPoint((width / 12) * 11, (height / 12) * 11));
    const QString message = Paint(painter, use, plot);
    if (!message.isEmpty()) {
        m_drawing.Message = message;
        painter.setPen(ColorToQColor(use.LineColor));
        painter.drawText(20, 20 + painter.fontMetrics().ascent(), message);
    }
    painter.end();
    ImageReal->setPixmap(QPixmap::fromImage(m_picture));
}

void CTableGraphForm::ButtonOptionsClick()
{
    TFormGraphOptions options(nullptr, [this](const GraphOptions& preview) { Draw(&preview); });
    ExecDialog(options);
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

TFormView2DGraph::TFormView2DGraph(const AUX_TABLE_2D* table, QWidget* owner)
    : CTableGraphForm(owner, QStringLiteral("View 2D Graph"), "ButtonGraphOptions"), m_table(table)
{
    setObjectName(QStringLiteral("TFormView2DGraph"));
    ButtonGraphOptions = m_optionsButton;
    Draw();
}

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
    if (xmax == xmin || ymax == ymin)
        return kNotValid;
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const int left = plot.left();
    const int top = plot.top();
    const int right = plot.right();
    const int bottom = plot.bottom();
    std::vector<QPoint> mapped;
    for (const auto& [x, y] : points)
        mapped.emplace_back(left + MulDiv(x - xmin, right - left, xmax - xmin),
                            bottom + MulDiv(y - ymin, top - bottom, ymax - ymin));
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

TFormView3DGraph::TFormView3DGraph(const AUX_TABLE_3D* table, QWidget* owner)
    : CTableGraphForm(owner, QStringLiteral("View 3D Graph"), "ButtonOptions"), m_table(table)
{
    setObjectName(QStringLiteral("TFormView3DGraph"));
    ButtonOptions = m_optionsButton;
    Draw();
}

QString TFormView3DGraph::Paint(QPainter& painter, const GraphOptions& options, const QRect& plot)
{
    // Counts are held to the arrays before any value word is read.
    const int nx = Points(m_table->XAxis.Count);
    const int ny = Points(m_table->YAxis.Count);
    if (nx < 2 || ny < 2)
        return kNotEnough;
    const std::int16_t* xs = m_table->XAxis.Points;
    const std::int16_t* ys = m_table->YAxis.Points;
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
    if (xmax == xmin || ymax == ymin || zmax == zmin)
        return kNotValid;
    const int left = plot.left();
    const int bottom = plot.bottom();
    const int w = plot.right() - left;
    const int h = bottom - plot.top();
    const auto project = [&](int x, int y, int value) {
        const int px = left + ((2 * w) / 3) * (x - xmin) / (xmax - xmin) + w / 3 - (w / 3) * (y - ymin) / (ymax - ymin);
        const int py = bottom - (h / 3) * (y - ymin) / (ymax - ymin) - ((2 * h) / 3) * (value - zmin) / (zmax - zmin);
        return QPoint(px, py);
    };
    if (options.ShowGrid) {
        painter.setPen(Pen(options.GridColor, 1, Qt::DotLine));
        const QPoint base[] = {project(xmin, ymin, zmin), project(xmax, ymin, zmin), project(xmax, ymax, zmin),
                               project(xmin, ymax, zmin), project(xmin, ymin, zmin)};
        painter.drawPolyline(base, 5);
        const int corners[][2] = {{0, 0}, {nx - 1, 0}, {0, ny - 1}, {nx - 1, ny - 1}};
        for (const auto& corner : corners) {
            const int x = xs[corner[0]];
            const int y = ys[corner[1]];
            painter.drawLine(project(x, y, zmin), project(x, y, z(corner[0], corner[1])));
        }
    }
    painter.setPen(Pen(options.LineColor, options.LineWidth, Qt::SolidLine));
    std::vector<QPoint> line;
    for (int j = 0; j < ny; ++j) {
        line.clear();
        for (int i = 0; i < nx; ++i)
            line.push_back(project(xs[i], ys[j], z(i, j)));
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
        ++m_drawing.Polylines;
    }
    for (int i = 0; i < nx; ++i) {
        line.clear();
        for (int j = 0; j < ny; ++j)
            line.push_back(project(xs[i], ys[j], z(i, j)));
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
        ++m_drawing.Polylines;
    }
    return {};
}

void InstallTableGraphViews()
{
    static CTableGraphViews views;
    SetTableGraphViews(&views);
}
