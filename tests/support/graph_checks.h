#pragma once

// Checks every graph of the program goes through: zoom, pan and reset by
// mouse and keys, the exports read back, and axis values that never overlap.
// Header only: the folders that use it link the graph controls themselves.

#include "app/controls/graph_interaction.h"
#include "app/controls/save_file_seam.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QXmlStreamReader>
#include <QFontMetrics>

#include <functional>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace kvrtest {

// Answers save-file questions with the paths given, in order.
class ScriptedSaveFiles : public ISaveFileSeam {
public:
    QString ChooseSaveFile(const SaveFileRequest& request) override
    {
        Requests.push_back(request);
        if (Paths.empty())
            return QString();
        QString path = Paths.front();
        Paths.pop_front();
        return path;
    }
    std::deque<QString> Paths;
    std::vector<SaveFileRequest> Requests;
};

inline CGraphInteraction* GraphOf(QWidget* widget)
{
    return widget == nullptr ? nullptr : widget->findChild<CGraphInteraction*>(QString(), Qt::FindDirectChildrenOnly);
}

inline void SendWheel(QWidget* target, QPointF at, int notches, Qt::KeyboardModifiers modifiers = {})
{
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

inline void SendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = {})
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent mouse(type, at, target->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(target, &mouse);
}

// A left drag from the point by the travel, the pointer's screen position
// taken where the press was, as a widget that moves under it sees it.
inline void SendDrag(QWidget* target, QPointF at, QPointF travel, Qt::KeyboardModifiers modifiers = {})
{
    const QPointF global = target->mapToGlobal(at);
    const auto send = [&](QEvent::Type type, QPointF screen, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent mouse(type, target->mapFromGlobal(screen), screen, button, buttons, modifiers);
        QApplication::sendEvent(target, &mouse);
    };
    send(QEvent::MouseButtonPress, global, Qt::LeftButton);
    send(QEvent::MouseMove, global + travel / 2, Qt::LeftButton);
    send(QEvent::MouseMove, global + travel, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, global + travel, Qt::NoButton);
}

// A gauge's graph: while it shows its own range a drag over the plot moves
// the gauge and leaves the view; Shift+drag pans at any time; once zoomed a
// plain drag pans and the gauge stays. The gauge must sit on a parent at a
// place it can move right and down from, with its graph at home.
inline void ExpectDragMovesTheGaugeUntilZoomed(QWidget* gauge, CGraphInteraction& graph)
{
    ASSERT_TRUE(graph.AtHome());
    const QRect bounds = gauge->geometry();
    const QPointF at = graph.Plot().center();
    ASSERT_TRUE(graph.Plot().contains(at + QPointF(1, 1)));

    SendDrag(gauge, at, QPointF(30, 20));
    EXPECT_EQ(gauge->geometry(), bounds.translated(30, 20)) << "at home a drag over the plot moves the gauge";
    EXPECT_TRUE(graph.AtHome());

    gauge->setGeometry(bounds);
    SendDrag(gauge, at, QPointF(30, 20), Qt::ShiftModifier);
    EXPECT_EQ(gauge->geometry(), bounds);
    EXPECT_FALSE(graph.AtHome()) << "Shift+drag pans at home";
    graph.Reset();

    SendWheel(gauge, at, 1);
    ASSERT_FALSE(graph.AtHome());
    const GraphRange zoomed = graph.View();
    SendDrag(gauge, at, QPointF(30, 20));
    EXPECT_EQ(gauge->geometry(), bounds) << "zoomed, a drag pans";
    EXPECT_NE(graph.View(), zoomed);
    graph.Reset();
}

inline void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
}

// The wheel zooms x about the pointer, Ctrl+wheel zooms y; a drag pans by
// the pixels dragged; a double click and Home go back to the graph's own
// range. The graph must be shown with a plot of some size.
inline void ExpectZoomPanAndReset(CGraphInteraction& graph)
{
    QWidget* target = graph.Target();
    const QRectF plot = graph.Plot();
    ASSERT_GT(plot.width(), 20);
    ASSERT_GT(plot.height(), 20);
    const GraphRange home = graph.View();
    ASSERT_EQ(home, graph.Home());
    const QPointF at(plot.left() + plot.width() / 4, plot.top() + plot.height() / 3);
    const QPointF under = graph.ToValue(at);

    SendWheel(target, at, 1);
    const GraphRange zoomed = graph.View();
    EXPECT_NEAR(zoomed.XMax - zoomed.XMin, 0.8 * (home.XMax - home.XMin), 1e-9 * (home.XMax - home.XMin));
    EXPECT_EQ(zoomed.YMin, home.YMin);
    EXPECT_EQ(zoomed.YMax, home.YMax);
    EXPECT_NEAR(graph.ToValue(at).x(), under.x(), 1e-9 * (home.XMax - home.XMin)) << "the value under the pointer stays";

    SendWheel(target, at, 2, Qt::ControlModifier);
    const GraphRange both = graph.View();
    EXPECT_EQ(both.XMin, zoomed.XMin);
    EXPECT_NEAR(both.YMax - both.YMin, 0.64 * (home.YMax - home.YMin), 1e-9 * (home.YMax - home.YMin));
    EXPECT_NEAR(graph.ToValue(at).y(), under.y(), 1e-9 * (home.YMax - home.YMin));

    // Dragging right and down shows smaller x and larger y.
    SendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(target, QEvent::MouseMove, at + QPointF(10, 5), Qt::LeftButton);
    SendMouse(target, QEvent::MouseMove, at + QPointF(20, 10), Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonRelease, at + QPointF(20, 10), Qt::NoButton);
    const GraphRange panned = graph.View();
    const double perPixelX = (both.XMax - both.XMin) / plot.width();
    const double perPixelY = (both.YMax - both.YMin) / plot.height();
    EXPECT_NEAR(panned.XMin, both.XMin - 20 * perPixelX, 1e-6 * (home.XMax - home.XMin));
    EXPECT_NEAR(panned.YMin, both.YMin + 10 * perPixelY, 1e-6 * (home.YMax - home.YMin));
    EXPECT_NEAR(panned.XMax - panned.XMin, both.XMax - both.XMin, 1e-9 * (home.XMax - home.XMin));

    SendMouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    EXPECT_EQ(graph.View(), home);

    SendWheel(target, at, -3);
    EXPECT_NE(graph.View(), home);
    SendKey(target, Qt::Key_Home);
    EXPECT_EQ(graph.View(), home);
}

inline std::vector<QStringList> ReadCsv(const QString& path)
{
    QFile file(path);
    std::vector<QStringList> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            rows.push_back(QString::fromUtf8(line).split(QLatin1Char(',')));
    return rows;
}

// The CSV saved through the menu holds every point of every series, with
// the header of names and units, to the decimals given.
inline void ExpectCsvMatchesSeries(CGraphInteraction& graph, const QStringList& header, const QString& fileName)
{
    ScriptedSaveFiles files;
    const QString path = ArtefactPath(fileName);
    QFile::remove(path);
    files.Paths.push_back(path);
    graph.SaveDataAs(files);
    ASSERT_EQ(files.Requests.size(), 1u);
    EXPECT_EQ(files.Requests[0].DefaultSuffix, QStringLiteral("csv"));
    const std::vector<QStringList> rows = ReadCsv(path);
    ASSERT_FALSE(rows.empty()) << path.toStdString();
    EXPECT_EQ(rows[0], header);
    const auto& series = graph.Series();
    ASSERT_EQ(rows[0].size(), static_cast<qsizetype>(series.size() + 1));
    std::size_t cells = 0;
    for (std::size_t s = 0; s < series.size(); ++s) {
        const int column = static_cast<int>(s) + 1;
        std::vector<QPointF> read;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            ASSERT_EQ(rows[r].size(), rows[0].size()) << "row " << r;
            if (!rows[r][column].isEmpty()) {
                read.emplace_back(rows[r][0].toDouble(), rows[r][column].toDouble());
                const int dot = rows[r][column].indexOf(QLatin1Char('.'));
                EXPECT_EQ(dot < 0 ? 0 : rows[r][column].size() - dot - 1, std::max(0, series[s].Axis.Decimals));
            }
        }
        std::vector<QPointF> expected = series[s].Points;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        ASSERT_EQ(read.size(), expected.size()) << "series " << s;
        const double xTolerance = 0.5 * std::pow(10.0, -graph.XAxis().Decimals) + 1e-9;
        const double yTolerance = 0.5 * std::pow(10.0, -series[s].Axis.Decimals) + 1e-9;
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_NEAR(read[i].x(), expected[i].x(), xTolerance) << "series " << s << " point " << i;
            EXPECT_NEAR(read[i].y(), expected[i].y(), yTolerance) << "series " << s << " point " << i;
        }
        cells += read.size();
    }
    EXPECT_GT(cells, 0u);
}

// The picture saved as PNG has the graph's size; as SVG it parses, has that
// size, and holds the axis values as text: the shared layer's, or those the
// graph draws itself.
inline void ExpectImagesSaved(CGraphInteraction& graph, const QString& baseName,
                              std::vector<GraphLabel> ownLabels = {})
{
    ScriptedSaveFiles files;
    const QString png = ArtefactPath(baseName + QStringLiteral(".png"));
    const QString svg = ArtefactPath(baseName + QStringLiteral(".svg"));
    QFile::remove(png);
    QFile::remove(svg);
    files.Paths = {png, svg};
    graph.SaveImageAs(files);
    graph.SaveImageAs(files);
    const QImage image(png);
    ASSERT_FALSE(image.isNull()) << png.toStdString();
    EXPECT_EQ(image.size(), graph.Target()->size());

    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << svg.toStdString();
    QXmlStreamReader xml(&file);
    bool root = true;
    QStringList texts;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (root) {
            EXPECT_EQ(xml.name(), QStringLiteral("svg"));
            const QSize size = graph.Target()->size();
            EXPECT_EQ(xml.attributes().value("viewBox").toString(),
                      QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
            root = false;
        }
        if (xml.name() == QStringLiteral("text"))
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    const auto labels = ownLabels.empty() ? graph.AxisLabels(QFontMetrics(graph.Target()->font())) : ownLabels;
    ASSERT_FALSE(labels.empty());
    for (const GraphLabel& label : labels)
        EXPECT_TRUE(texts.contains(label.Text)) << label.Text.toStdString();
}

// Labels of either axis never overlap one another.
inline void ExpectLabelsApart(const std::vector<GraphLabel>& labels, const QRect& bounds)
{
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_TRUE(bounds.contains(labels[i].Box)) << labels[i].Text.toStdString();
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(labels[i].Box.intersects(labels[j].Box))
                << labels[i].Text.toStdString() << " / " << labels[j].Text.toStdString();
    }
}

// At 300 and at 1,920 pixels wide the graph has values on both axes and
// none overlap. `resize` makes the graph that wide and lays it out again.
inline void ExpectTicksApartAtWidths(CGraphInteraction& graph, const std::function<void(int)>& resize,
                                     bool xValues = true, bool yValues = true)
{
    for (const int width : {300, 1920}) {
        resize(width);
        QApplication::processEvents();
        const auto labels = graph.AxisLabels(QFontMetrics(graph.Target()->font()));
        int xs = 0;
        int ys = 0;
        for (const GraphLabel& label : labels)
            (label.Axis == Qt::Horizontal ? xs : ys) += 1;
        if (xValues) {
            EXPECT_GE(xs, 2) << "at " << width;
        }
        if (yValues) {
            EXPECT_GE(ys, 2) << "at " << width;
        }
        ExpectLabelsApart(labels, QRect(QPoint(0, 0), graph.Target()->size()));
    }
}

} // namespace kvrtest
