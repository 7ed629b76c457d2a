#pragma once

#include "app/dialogs/graph_options.h"

#include <QWidget>

#include <functional>

class CCalibGraphControl;
class DisplayUnits;
class QPushButton;
class QSplitter;
class TClipStringGrid;

// The table editor the calibration windows embed: a two-column grid of input
// and output values beside a graph of its points. It keeps the graph in step
// with the grid and runs the table checks before the embedding window stores
// a table; it knows nothing of pins or calibrations.
class TCalibrateTableAndGraph : public QWidget {
    Q_OBJECT
public:
    explicit TCalibrateTableAndGraph(QWidget* owner);
    ~TCalibrateTableAndGraph() override;

    // Hooks of the embedding window; empty at first.
    std::function<void()> OnGridExit;
    // Whether the cell about to be selected may be.
    std::function<bool()> OnGridSelectCell;
    std::function<void()> OnGridEnter;
    std::function<void()> OnGridEscape;
    std::function<void()> OnGridPasted;

    // Rebuilds the graph from columns 0 and 1; with no options the stored ones.
    void UpdateGraph(const GraphOptions* options = nullptr);
    void SetAxisTexts(const QString& inputUnitText, const QString& outputUnitText,
                      const QString& outputName);
    // The decimal places the table shows its columns with, for the graph's
    // readout and saved data.
    void SetAxisDecimals(int inputDecimals, int outputDecimals);
    // The first blank cell of a row that is not wholly blank.
    bool FindHalfBlankRow(int& column, int& row) const;
    // Sorts the rows by the first data column, blank inputs last; the kept
    // row (or the current one when negative) stays current at its new place.
    // An unconvertible input reaches the caller.
    void SortRowsByInput(int keepRow);
    bool ValidateTable(const DisplayUnits& units, bool checkDuplicates);
    bool ValidateColumn(int column, const DisplayUnits& units, bool rewrite);
    bool ValidateColumnRange(int column, const DisplayUnits& units, bool rewrite, double maximum,
                             double minimum);
    void ClearTable();
    void SetTableEnabled(bool enabled);
    int GetLeftPanelWidth() const;
    void SetLeftPanelWidth(int width);
    bool IsTableEmpty() const;
    void FitColumns();

    TClipStringGrid* Grid() const { return StringGridTable; }
    CCalibGraphControl* Graph() const { return m_graph; }

    QWidget* PanelLeft;
    TClipStringGrid* StringGridTable;
    QSplitter* Splitter;
    QWidget* PanelGraph;
    QWidget* PanelButtons;
    QPushButton* ButtonGraphOptions;

public slots:
    void ButtonGraphOptionsClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The splitter's clamp: never below its minimum on either side.
    int ClampLeftWidth(int width) const;
    // True when the key was handled here and must not reach the grid.
    bool GridKeyPress(QChar key, bool editing);
    void CurrentCellChanged(int row, int column, int previousRow, int previousColumn);
    void SetLeftWidthUnclamped(int width);

    CCalibGraphControl* m_graph;
    bool m_revertingCell = false;
    QMetaObject::Connection m_focusConnection;
};
