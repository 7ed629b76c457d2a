#pragma once

#include "app/controls/graph_ticks.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ISaveFileSeam;

class QFontMetrics;
class QIODevice;
class QImage;
class QMenu;
class QPainter;
class QSize;
class QWidget;

// The values a graph shows, as its axes' minimum and maximum.
struct GraphRange {
    double XMin = 0;
    double XMax = 1;
    double YMin = 0;
    double YMax = 1;
    bool operator==(const GraphRange&) const = default;
};

// An axis or a series: its name, its display unit and the decimal places
// the program shows its values with.
struct GraphAxis {
    QString Name;
    QString Unit;
    int Decimals = 2;
    bool operator==(const GraphAxis&) const = default;
};

struct GraphSeries {
    GraphAxis Axis;
    std::vector<QPointF> Points;
};

// One axis value label placed on the graph.
struct GraphLabel {
    QRect Box;
    QString Text;
    Qt::Orientation Axis = Qt::Horizontal;
};

enum class GraphZoomAxis { X, Y };

// What every graph of the program does beyond drawing itself, added to the
// widget that draws it: values on both axes, wheel zoom about the pointer
// (Ctrl for the other axis), drag to pan, a double click or Home back to the
// graph's own range, a readout of the nearest point, and a context menu that
// copies and saves the picture (PNG, SVG) and the data (CSV); its actions
// may also be added to the widget's own menu. Ctrl+C copies
// the data as tab-separated text.
//
// The owner keeps drawing as before, mapping values with View() instead of
// its own range, and tells this layer its plot rectangle, its own range and
// its data. Axis values and the readout are drawn on a see-through layer
// above the widget, so what the owner draws is left as it is.
class CGraphInteraction : public QObject {
    Q_OBJECT
public:
    explicit CGraphInteraction(QWidget* target);
    ~CGraphInteraction() override;

    QWidget* Target() const { return m_target; }

    // The graph's own range; a double click or Home goes back to it. While
    // the view is at home a new home moves it along.
    void SetHome(const GraphRange& home);
    const GraphRange& Home() const { return m_home; }
    const GraphRange& View() const { return m_view; }
    void SetView(const GraphRange& view);
    bool AtHome() const { return m_view == m_home; }

    // Where View() lies on the target: XMin at the left edge, YMin at the
    // bottom edge.
    void SetPlot(const QRectF& plot);
    const QRectF& Plot() const { return m_plot; }

    void SetAxes(const GraphAxis& x, const GraphAxis& y);
    const GraphAxis& XAxis() const { return m_x; }
    const GraphAxis& YAxis() const { return m_y; }
    void SetSeries(std::vector<GraphSeries> series);
    // Series taken only when read (readout, export), for graphs whose data
    // change faster than anyone reads them.
    std::function<std::vector<GraphSeries>()> SeriesSource;
    const std::vector<GraphSeries>& Series() const;

    // The setters repaint the layer only on a change: a live graph sets them
    // on every paint.
    // Areas of the owner's own texts that axis values must leave free.
    void SetKeepOut(std::vector<QRect> areas);
    const std::vector<QRect>& KeepOut() const { return m_keepOut; }
    // The axes that get values; a graph that labels an axis itself leaves it out.
    void SetAxisValues(bool x, bool y);

    // The axis a plain wheel zooms; Ctrl+wheel zooms the other.
    GraphZoomAxis WheelAxis = GraphZoomAxis::X;
    // A graph whose x follows time on its own: only values zoom and pan.
    bool FixedX = false;
    // A left drag pans; off, the widget keeps its own use of the drag.
    bool PanByDrag = true;
    // Mouse gestures only over the plot; elsewhere the widget keeps its own
    // (a gauge moves, sizes and shows its menu there).
    bool PlotGesturesOnly = false;
    // At the graph's own range a plain drag, double click and context menu
    // are the widget's (a gauge moves, opens its options and shows its own
    // menu); once the view has left it, or with Shift at any time, the graph's.
    bool GesturesOnceZoomed = false;
    // The colours of the axis values and the readout.
    QColor Ink = Qt::black;
    QColor Paper = Qt::white;

    // Draws the graph without this layer at a size, for the pictures; by
    // default the target renders itself without its children.
    std::function<void(QPainter&, const QSize&)> Render;
    // A readout of the graph's own at a pixel in the plot; by default the
    // nearest point of the series.
    std::function<QString(const QPointF& pixel)> Readout;
    // Called when the view changes; by default the target is repainted.
    std::function<void()> ViewChanged;

    double ToPixelX(double x) const;
    double ToPixelY(double y) const;
    QPointF ToValue(const QPointF& pixel) const;

    // factor < 1 zooms in about the pixel.
    void ZoomAt(const QPointF& pixel, double factor, GraphZoomAxis axis);
    void PanBy(const QPointF& pixels);
    void Reset();

    // The nearest point's x and y in units (and its series' name where there
    // are several), "" when the pixel is outside the plot or nothing is drawn.
    QString CursorText(const QPointF& pixel) const;
    // The readout at the pointer as last seen over the target.
    QString CursorText() const;
    std::optional<QPointF> Pointer() const { return m_pointer; }

    // The axis values that fit, none overlapping another or a kept-out area.
    std::vector<GraphLabel> AxisLabels(const QFontMetrics& metrics) const;
    // Axis values, and the readout when asked.
    void PaintOverlay(QPainter& painter, bool withCursor) const;

    // One column per series after x, a header of names and units; a row per
    // x, empty where a series has no point there.
    QString DataText(QChar separator) const;
    QImage Image() const;
    QByteArray Svg() const;
    // By the file's suffix, .svg or else PNG; false with the reason in error.
    bool SaveImage(const QString& path, QString* error = nullptr) const;
    bool SaveData(const QString& path, QString* error = nullptr) const;
    void CopyImage() const;
    void CopyData() const;
    // Ask the chooser for a file, then save; a failure is told through the
    // prompt seam. The context menu asks through a CSaveFileDialog.
    void SaveImageAs(ISaveFileSeam& chooser);
    void SaveDataAs(ISaveFileSeam& chooser);

    // The context menu: "Copy Image", "Save Image...", "Save Data...".
    QMenu* Menu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A gesture that stays the widget's (GesturesOnceZoomed).
    bool WidgetKeeps(Qt::KeyboardModifiers modifiers) const;
    void Changed();
    // False when the device took less than it was given.
    bool WriteSvg(QIODevice* device) const;
    // The data as UTF-8 handed to write in parts; stops where write fails.
    void WriteData(QChar separator, const std::function<bool(const std::string&)>& write) const;
    // The point drawn nearest the pixel, with its series.
    std::optional<std::pair<const GraphSeries*, QPointF>> Nearest(const QPointF& pixel,
                                                                  const std::vector<GraphSeries>& all) const;

    QWidget* m_target;
    QWidget* m_overlay;
    QMenu* m_menu;
    GraphRange m_home;
    GraphRange m_view;
    QRectF m_plot;
    GraphAxis m_x;
    GraphAxis m_y;
    mutable std::vector<GraphSeries> m_series;
    std::vector<QRect> m_keepOut;
    bool m_xValues = true;
    bool m_yValues = true;
    std::optional<QPointF> m_pointer;
    std::optional<QPointF> m_dragFrom;
    // The labels of the last painting and what they were laid out for: a
    // live graph paints many times over the same view.
    struct LabelKey {
        GraphRange View;
        QRectF Plot;
        QSize Size;
        QFont Font;
        std::vector<QRect> KeepOut;
        bool X = true;
        bool Y = true;
        bool operator==(const LabelKey&) const = default;
    };
    mutable std::optional<LabelKey> m_labelKey;
    mutable std::vector<GraphLabel> m_labels;
};
