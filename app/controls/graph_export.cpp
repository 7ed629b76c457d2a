// The graph's picture and data as files and on the clipboard.
#include "app/controls/graph_interaction.h"

#include "foundation/prompt.h"
#include "app/controls/save_file_seam.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QWidget>

#include <algorithm>
#include <map>

namespace {

QString Header(const GraphAxis& axis)
{
    if (axis.Unit.isEmpty())
        return axis.Name;
    return axis.Name.isEmpty() ? axis.Unit : axis.Name + QLatin1Char(' ') + axis.Unit;
}

QString Field(const QString& text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString Number(double value, int decimals)
{
    return graph_ticks::ValueText(value, std::clamp(decimals, 0, 15));
}

void RenderDefault(QWidget* target, QPainter& painter)
{
    target->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
}

} // namespace

QString CGraphInteraction::DataText(QChar separator) const
{
    const std::vector<GraphSeries>& all = Series();
    QStringList header {Field(Header(m_x), separator)};
    for (const GraphSeries& series : all)
        header << Field(Header(series.Axis), separator);
    QString text = header.join(separator) + QLatin1Char('\n');
    // Each series' values at each x in their own order, so equal inputs stay
    // as the graph has them.
    std::vector<std::map<double, std::vector<double>>> columns(all.size());
    std::map<double, std::size_t> rows;
    for (std::size_t s = 0; s < all.size(); ++s) {
        for (const QPointF& p : all[s].Points)
            columns[s][p.x()].push_back(p.y());
        for (const auto& [x, ys] : columns[s])
            rows[x] = std::max(rows[x], ys.size());
    }
    for (const auto& [x, count] : rows) {
        for (std::size_t r = 0; r < count; ++r) {
            text += Number(x, m_x.Decimals);
            for (std::size_t s = 0; s < all.size(); ++s) {
                text += separator;
                const auto found = columns[s].find(x);
                if (found != columns[s].end() && r < found->second.size())
                    text += Number(found->second[r], all[s].Axis.Decimals);
            }
            text += QLatin1Char('\n');
        }
    }
    return text;
}

QImage CGraphInteraction::Image() const
{
    QImage image(m_target->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Paper);
    QPainter painter(&image);
    if (Render)
        Render(painter, m_target->size());
    else
        RenderDefault(m_target, painter);
    PaintOverlay(painter, false);
    painter.end();
    return image;
}

QByteArray CGraphInteraction::Svg() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // Texts measure as on the screen, so the same values fit.
    generator.setResolution(m_target->logicalDpiX());
    generator.setSize(m_target->size());
    generator.setViewBox(QRect(QPoint(0, 0), m_target->size()));
    generator.setTitle(m_target->window()->windowTitle());
    QPainter painter(&generator);
    if (Render)
        Render(painter, m_target->size());
    else
        RenderDefault(m_target, painter);
    PaintOverlay(painter, false);
    painter.end();
    return buffer.data();
}

bool CGraphInteraction::SaveImage(const QString& path, QString* error) const
{
    QSaveFile file(path);
    bool written = false;
    if (file.open(QIODevice::WriteOnly)) {
        if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
            written = file.write(Svg()) >= 0;
        else
            written = Image().save(&file, "PNG");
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
        const QByteArray bytes = DataText(QLatin1Char(',')).toUtf8();
        written = file.write(bytes) == bytes.size() && file.commit();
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
