// The graph's picture and data as files and on the clipboard.
#include "app/controls/graph_interaction.h"

#include "foundation/prompt.h"
#include "app/controls/save_file_seam.h"
#include "app/controls/svg_drawing.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace {

// Joins name and unit with a space: "Time" and "s" give "Time s". With one of them empty the other
// stands alone, without a stray space.
QString Header(const GraphAxis& axis)
{
    if (axis.Unit.isEmpty())
        return axis.Name;
    return axis.Name.isEmpty() ? axis.Unit : axis.Name + QLatin1Char(' ') + axis.Unit;
}

// Quotes a cell only where its text would break the table, and doubles the quotes inside: a"b
// becomes "a""b". The separator is a parameter, so a comma in a name needs no quotes in
// tab-separated text.
QString Field(const QString& text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

void AppendNumber(std::string& out, double value, int decimals)
{
    graph_ticks::AppendValueText(out, value, std::clamp(decimals, 0, 15));
}

// x's in rising order, every NaN after every number and equal to each other.
bool Before(double a, double b)
{
    // A plain < would make NaN equivalent to every number, which is no valid order for the sort
    // and the merge below.
    return a < b || (!std::isnan(a) && std::isnan(b));
}

// Equality taken from the order, so two NaNs are the same. With == a NaN row would match no point,
// and the loop in WriteData would not advance.
bool Same(double a, double b)
{
    return !Before(a, b) && !Before(b, a);
}

// A series' points by x, equal x's in the series' own order; the series'
// own vector when it is in order already.
std::span<const QPointF> SortedPoints(const std::vector<QPointF>& points, std::vector<QPointF>& copy)
{
    // The returned span looks into either points or copy, so both must outlive it and stay
    // unchanged.
    const auto byX = [](const QPointF& a, const QPointF& b) { return Before(a.x(), b.x()); };
    if (std::is_sorted(points.begin(), points.end(), byX))
        return points;
    copy = points;
    std::stable_sort(copy.begin(), copy.end(), byX);
    return copy;
}

// The flags leave out DrawChildren, so the overlay, a child of the target, is not painted here.
// The callers add it through PaintOverlay, without the readout.
void RenderDefault(QWidget* target, QPainter& painter)
{
    target->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
}

} // namespace

// Merges the sorted series into one table. With A at x 1 and 2 and B at x 2 and 2, the rows are: 1
// with A's value and an empty cell, 2 with A's second and B's first value, 2 with an empty cell
// and B's second. Series() is read once, because another read may replace the vector that the
// spans look into.
void CGraphInteraction::WriteData(QChar separator, const std::function<bool(const std::string&)>& write) const
{
    const std::vector<GraphSeries>& all = Series();
    const std::string comma = QString(separator).toStdString();
    std::string text = Field(Header(m_x), separator).toStdString();
    for (const GraphSeries& series : all)
        text += comma + Field(Header(series.Axis), separator).toStdString();
    text += '\n';
    // One pass over every series' points by x: a row per x and per point a
    // series has at that x, its equal inputs in their own order.
    std::vector<std::vector<QPointF>> copies(all.size());
    // The spans may refer to the vectors in copies, which has its full size from the start and
    // must not be resized after this.
    std::vector<std::span<const QPointF>> points(all.size());
    for (std::size_t s = 0; s < all.size(); ++s)
        points[s] = SortedPoints(all[s].Points, copies[s]);
    std::vector<std::size_t> next(all.size(), 0);
    std::vector<std::size_t> end(all.size(), 0);
    for (;;) {
        // The smallest x among the series' next unread points; null once every series is used up,
        // which ends the loop.
        const QPointF* least = nullptr;
        for (std::size_t s = 0; s < all.size(); ++s) {
            if (next[s] < points[s].size() && (least == nullptr || Before(points[s][next[s]].x(), least->x())))
                least = &points[s][next[s]];
        }
        if (least == nullptr)
            break;
        const double x = least->x();
        std::size_t rows = 0;
        for (std::size_t s = 0; s < all.size(); ++s) {
            // end[s] goes just past the series' run of points at this x. The longest run sets the
            // number of rows.
            end[s] = next[s];
            while (end[s] < points[s].size() && Same(points[s][end[s]].x(), x))
                ++end[s];
            rows = std::max(rows, end[s] - next[s]);
        }
        for (std::size_t r = 0; r < rows; ++r) {
            AppendNumber(text, x, m_x.Decimals);
            for (std::size_t s = 0; s < all.size(); ++s) {
                text += comma;
                // A series with a shorter run still gets its separator, which keeps the columns
                // aligned.
                if (next[s] + r < end[s])
                    AppendNumber(text, points[s][next[s] + r].y(), all[s].Axis.Decimals);
            }
            text += '\n';
        }
        // At least the series that gave x moves on, so each pass makes progress.
        next = end;
        // Hands over about 1 MiB at a time, so a long export is not held whole. The test comes
        // after all rows of one x, so a part can be larger.
        if (text.size() >= (1u << 20)) {
            if (!write(text))
                return;
            text.clear();
        }
    }
    // The rest, or the whole text when it stayed below the limit. The result is not needed here,
    // as nothing follows that it could stop.
    write(text);
}

QString CGraphInteraction::DataText(QChar separator) const
{
    std::string text;
    WriteData(separator, [&text](const std::string& part) {
        text += part;
        return true;
    });
    return QString::fromStdString(text);
}

QImage CGraphInteraction::Image() const
{
    QImage image(m_target->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and whatever Render leaves unpainted would show them.
    image.fill(Paper);
    QPainter painter(&image);
    if (Render)
        Render(painter, m_target->size());
    else
        RenderDefault(m_target, painter);
    PaintOverlay(painter, false);
    // The painter has to finish before the image is handed on.
    painter.end();
    return image;
}

bool CGraphInteraction::WriteSvg(QIODevice* device) const
{
    SvgPage page;
    // Texts measure as on the screen, so the same values fit.
    page.Resolution = m_target->logicalDpiX();
    page.Size = m_target->size();
    page.ViewBox = QRect(QPoint(0, 0), m_target->size());
    // The generator writes the title as it is, inside an element.
    page.Title = m_target->window()->windowTitle().toHtmlEscaped();
    // Draws in the same order as Image(), graph first and axis values above it, so both kinds of
    // picture show the same.
    return WriteSvgDrawing(device, page, [this](QPainter& painter) {
        if (Render)
            Render(painter, m_target->size());
        else
            RenderDefault(m_target, painter);
        PaintOverlay(painter, false);
    });
}

QByteArray CGraphInteraction::Svg() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteSvg(&buffer);
    return buffer.data();
}

// Works through QSaveFile, which replaces the file at path only on commit: a failed save leaves an
// earlier file as it was.
bool CGraphInteraction::SaveImage(const QString& path, QString* error) const
{
    QSaveFile file(path);
    bool written = false;
    if (file.open(QIODevice::WriteOnly)) {
        // The suffix alone decides: "plot.SVG" gets SVG, and any other suffix, or none, gets PNG
        // data.
        if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
            // Straight into the file: a large picture is not held twice.
            written = WriteSvg(&file) && file.error() == QFileDevice::NoError;
        } else {
            written = Image().save(&file, "PNG");
        }
        // Commits only a complete picture; a failing commit counts as a failed save and supplies
        // the error text.
        written = written && file.commit();
    }
    if (!written && error != nullptr)
        *error = QStringLiteral("Cannot write the image to %1: %2").arg(path, file.errorString());
    return written;
}

bool CGraphInteraction::SaveData(const QString& path, QString* error) const
{
    QSaveFile file(path);
    bool written = false;
    if (file.open(QIODevice::WriteOnly)) {
        bool whole = true;
        WriteData(QLatin1Char(','), [&file, &whole](const std::string& part) {
            // write() returns -1 on an error, which differs from the size as a short write does.
            // Returning false stops WriteData, so no later part can set whole back to true.
            whole = file.write(part.data(), static_cast<qint64>(part.size())) == static_cast<qint64>(part.size());
            return whole;
        });
        // Without the commit the partial data is dropped and an existing file stays.
        written = whole && file.commit();
    }
    if (!written && error != nullptr)
        *error = QStringLiteral("Cannot write the data to %1: %2").arg(path, file.errorString());
    return written;
}

void CGraphInteraction::CopyImage() const
{
    QGuiApplication::clipboard()->setImage(Image());
}

void CGraphInteraction::CopyData() const
{
    QGuiApplication::clipboard()->setText(DataText(QLatin1Char('\t')));
}

void CGraphInteraction::SaveImageAs(ISaveFileSeam& chooser)
{
    const QString path = chooser.ChooseSaveFile(
        {QStringLiteral("Save Image"), QStringLiteral("PNG image (*.png);;SVG image (*.svg)"), QStringLiteral("png")});
    QString error;
    // An empty path ends the action silently; only a failed save shows a message.
    if (!path.isEmpty() && !SaveImage(path, &error))
        ShowMessageBox(error, QStringLiteral("Save Image"), MB_OK | MB_ICONERROR);
}

void CGraphInteraction::SaveDataAs(ISaveFileSeam& chooser)
{
    const QString path = chooser.ChooseSaveFile(
        {QStringLiteral("Save Data"), QStringLiteral("CSV file (*.csv)"), QStringLiteral("csv")});
    QString error;
    if (!path.isEmpty() && !SaveData(path, &error))
        ShowMessageBox(error, QStringLiteral("Save Data"), MB_OK | MB_ICONERROR);
}
