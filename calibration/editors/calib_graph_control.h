#pragma once

#include "app/dialogs/graph_options.h"

#include <QString>
#include <QWidget>

#include <vector>

class CGraphInteraction;
class QPainter;

// One point of a calibration table: input x, output y.
struct Point2D {
    double x = 0;
    double y = 0;
};

// Line graph of a calibration table's points, joined by ascending input, with
// the axis texts, an optional dotted grid with its frame and optional markers.
// Its owner gives it points, texts and options; the shared graph layer adds
// axis values, zoom, pan, the readout and export.
class CCalibGraphControl : public QWidget {
    Q_OBJECT
public:
    explicit CCalibGraphControl(QWidget* parent = nullptr);

    // Copies the points and sorts them by x, keeping the given order of
    // equal x.
    void SetPoints(const std::vector<Point2D>& points);
    const std::vector<Point2D>& Points() const { return m_points; }
    void SetOptions(const GraphOptions& options);
    const GraphOptions& Options() const { return m_options; }
    void SetAxisTexts(const QString& inputUnitText, const QString& outputUnitText,
                      const QString& outputName);
    // The decimal places the editor shows input and output with.
    void SetAxisDecimals(int inputDecimals, int outputDecimals);
    CGraphInteraction& Interaction() const { return *m_interaction; }

    // Draws the current state on a surface of the given size.
    void Paint(QPainter& painter, int width, int height) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The plot rectangle and the axis texts' boxes at a size.
    QRectF PlotArea(int width, int height) const;
    std::vector<QRect> TextAreas(int width, int height) const;
    void UpdateInteraction();

    CGraphInteraction* m_interaction;
    int m_inputDecimals = 2;
    int m_outputDecimals = 2;
    std::vector<Point2D> m_points;
    double m_xMin = 0;
    double m_xMax = 0;
    double m_yMin = 0;
    double m_yMax = 0;
    GraphOptions m_options;
    QString m_inputUnitText;
    QString m_outputUnitText;
    QString m_outputName;
};
