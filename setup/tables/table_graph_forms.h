#pragma once

#include "app/controls/graph_interaction.h"
#include "app/dialogs/graph_options.h"
#include "setup/tables/aux_table_records.h"
#include "setup/tables/table_graph_axes.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;

// What one drawing of a table graph put on the picture, for the windows'
// callers and checks.
struct TableGraphDrawing {
    QString Message;            // set instead of a graph when the ranges are not valid
    std::vector<QPoint> Curve;  // 2D: the curve's points, left to right
    int Polylines = 0;          // 3D: the surface's lines
    std::vector<GraphLabel> Labels; // 3D: the values along its edges
};

// The common frame of both views: the picture, Close, Options and Help. The
// picture zooms, pans, reads out and saves through the shared graph layer.
class CTableGraphForm : public QDialog {
    Q_OBJECT
public:
    // Draws with the options, or with the program-wide ones without.
    void Draw(const GraphOptions* options = nullptr);
    void ButtonOptionsClick();
    void ButtonHelpClick();

    const TableGraphDrawing& Drawing() const { return m_drawing; }
    const QImage& Picture() const { return m_picture; }
    CGraphInteraction& Graph() const { return *m_graph; }
    const TableGraphAxes& Axes() const { return m_axes; }
    int HelpContext = 1028;

    QWidget* PanelCalTableImage;
    QLabel* ImageReal;
    QPushButton* ButtonClose;
    QPushButton* ButtonHelp;

protected:
    CTableGraphForm(QWidget* owner, const QString& caption, const char* optionsName, TableGraphAxes axes);
    void showEvent(QShowEvent* event) override;
    // Draws the graph in the plot rectangle, or returns the message.
    virtual QString Paint(QPainter& painter, const GraphOptions& options, const QRect& plot) = 0;

    QPushButton* m_optionsButton;
    TableGraphDrawing m_drawing;
    GraphOptions m_options;
    CGraphInteraction* m_graph;
    TableGraphAxes m_axes;

private:
    // One drawing on a picture or a saved image.
    void DrawOn(QPainter& painter);

    QImage m_picture;
};

// A 2D table as output against input. The record is the caller's, read only.
class TFormView2DGraph : public CTableGraphForm {
    Q_OBJECT
public:
    TFormView2DGraph(const AUX_TABLE_2D* table, QWidget* owner, TableGraphAxes axes = {});
    QPushButton* ButtonGraphOptions;

protected:
    QString Paint(QPainter& painter, const GraphOptions& options, const QRect& plot) override;

private:
    const AUX_TABLE_2D* m_table;
};

// A 3D table as a wire-frame surface in an oblique projection.
class TFormView3DGraph : public CTableGraphForm {
    Q_OBJECT
public:
    TFormView3DGraph(const AUX_TABLE_3D* table, QWidget* owner, TableGraphAxes axes = {});
    QPushButton* ButtonOptions;

protected:
    QString Paint(QPainter& painter, const GraphOptions& options, const QRect& plot) override;

private:
    const AUX_TABLE_3D* m_table;
};

