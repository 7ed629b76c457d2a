/*
 * Lays an input/output grid and a graph side by side and redraws the graph from the grid's cell
 * texts. User actions arrive through signals, an event filter on the application and the widget's
 * own resize and change events, and lead to UpdateGraph where the points or the look may have
 * changed. The cell texts are the table: checking, sorting and plotting read them anew, so this
 * class holds no second copy. The embedding window takes part through optional hooks, each tested
 * before it is called.
 */
#include "calibration/editors/calibrate_table_and_graph.h"

#include "app/controls/clip_string_grid.h"
#include "app/dialogs/dialog_seam.h"
#include "calibration/editors/calib_graph_control.h"
#include "channels/units/display_units.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "foundation/string_utils.h"
#include "foundation/vclfunc.h"
#include "platform/colour.h"
#include "platform/exception.h"
#include "platform/locale_float_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr int SplitterMinSize = 30;

QString Trimmed(const TClipStringGrid& grid, int column, int row)
{
    return grid.Cells(column, row).trimmed();
}

} // namespace

TCalibrateTableAndGraph::TCalibrateTableAndGraph(QWidget* owner) : QWidget(owner)
{
    setObjectName("CalibrateTableAndGraph");
    setWindowTitle("CalibrateTableAndGraph");

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName("Splitter");
    Splitter->setChildrenCollapsible(false);
    PanelLeft = new QWidget(Splitter);
    PanelLeft->setObjectName("PanelLeft");
    PanelLeft->setMinimumWidth(SplitterMinSize);
    StringGridTable = new TClipStringGrid(PanelLeft);
    StringGridTable->setObjectName("StringGridTable");
    // Columns fit the width; only the rows scroll.
    StringGridTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* leftLayout = new QVBoxLayout(PanelLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(StringGridTable);

    PanelGraph = new QWidget(Splitter);
    PanelGraph->setObjectName("PanelGraph");
    PanelGraph->setMinimumWidth(SplitterMinSize);
    m_graph = new CCalibGraphControl(PanelGraph);
    m_graph->setObjectName("CalibGraph");
    PanelButtons = new QWidget(PanelGraph);
    PanelButtons->setObjectName("PanelButtons");
    ButtonGraphOptions = new QPushButton("&Graph Options...", PanelButtons);
    ButtonGraphOptions->setObjectName("ButtonGraphOptions");
    auto* buttonsLayout = new QHBoxLayout(PanelButtons);
    buttonsLayout->setContentsMargins(4, 4, 4, 4);
    buttonsLayout->addStretch();
    buttonsLayout->addWidget(ButtonGraphOptions);
    auto* graphLayout = new QVBoxLayout(PanelGraph);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    graphLayout->setSpacing(0);
    graphLayout->addWidget(m_graph, 1);
    graphLayout->addWidget(PanelButtons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter);

    connect(ButtonGraphOptions, &QPushButton::clicked, this,
            &TCalibrateTableAndGraph::ButtonGraphOptionsClick);
    connect(StringGridTable, &QTableWidget::currentCellChanged, this,
            &TCalibrateTableAndGraph::CurrentCellChanged);
    StringGridTable->OnTablePasted = [this](TClipStringGrid*) {
        if (OnGridPasted)
            OnGridPasted();
    };
    // The grid leaves the focus when neither it nor its cell editor holds it.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inGrid = [this](QWidget* w) {
            return w && (w == StringGridTable || StringGridTable->isAncestorOf(w));
        };
        // Moving between the grid and its cell editor keeps both ends inside and is ignored. The
        // hook runs before the redraw, so cells it changes are already in the plotted points.
        if (inGrid(old) && !inGrid(now)) {
            if (OnGridExit)
                OnGridExit();
            UpdateGraph();
        }
    });
    connect(Splitter, &QSplitter::splitterMoved, this, [this](int position, int) {
        const int clamped = ClampLeftWidth(position);
        if (clamped != position)
            SetLeftWidthUnclamped(clamped);
    });
    // The cell editor's keys pass the item delegate before they reach any
    // filter of our own on the editor; the application's filter sees them first.
    qApp->installEventFilter(this);

    ScaleGridToScreen(*StringGridTable);
    FitColumns();
}

TCalibrateTableAndGraph::~TCalibrateTableAndGraph()
{
    // The hooks are members and are gone before the QWidget base deletes the child widgets. A
    // focus change during that deletion could otherwise still reach the lambda and use destroyed
    // members, so both application-wide routes are cut first.
    qApp->removeEventFilter(this);
    disconnect(m_focusConnection);
}

// Replaces the whole point list in grid order, without sorting. A row with a blank or
// unconvertible cell is left out silently, as this also runs while a table is half typed: rows
// 0|0, 5|blank and 10|100 give the points (0, 0) and (10, 100).
void TCalibrateTableAndGraph::UpdateGraph(const GraphOptions* options)
{
    std::vector<Point2D> points;
    for (int row = StringGridTable->FixedRows(); row < StringGridTable->rowCount(); ++row) {
        const QString x = Trimmed(*StringGridTable, 0, row);
        const QString y = Trimmed(*StringGridTable, 1, row);
        if (x.isEmpty() || y.isEmpty())
            continue;
        try {
            points.push_back({LocaleTextToDouble(UnicodeToAnsi(x)), LocaleTextToDouble(UnicodeToAnsi(y))});
        } catch (const Exception&) {
        }
    }
    m_graph->SetOptions(options ? *options : GetGraphOptions());
    m_graph->SetPoints(points);
    m_graph->update();
}

void TCalibrateTableAndGraph::SetAxisTexts(const QString& inputUnitText,
                                           const QString& outputUnitText,
                                           const QString& outputName)
{
    m_graph->SetAxisTexts(inputUnitText, outputUnitText, outputName);
}

void TCalibrateTableAndGraph::SetAxisDecimals(int inputDecimals, int outputDecimals)
{
    m_graph->SetAxisDecimals(inputDecimals, outputDecimals);
}

bool TCalibrateTableAndGraph::FindHalfBlankRow(int& column, int& row) const
{
    for (int r = StringGridTable->FixedRows(); r < StringGridTable->rowCount(); ++r) {
        if (IsGridRowEmpty(*StringGridTable, r))
            continue;
        const int c = FindEmptyGridColumn(*StringGridTable, r);
        if (c >= 0) {
            column = c;
            row = r;
            return true;
        }
    }
    return false;
}

// Selection sort that exchanges whole rows, so each output stays with its input. Inputs 5, blank,
// 2 become 2, blank, 5 after the first pass and 2, 5, blank after the second. The first pass
// converts every input before it exchanges anything, so an unconvertible text throws while the
// rows still have their old order.
void TCalibrateTableAndGraph::SortRowsByInput(int keepRow)
{
    TClipStringGrid& grid = *StringGridTable;
    const int first = grid.FixedRows();
    const int inputColumn = grid.FixedCols();
    const int n = grid.rowCount() - first;
    // From here rows count from 0 at the first data row. With no current row this is negative,
    // matches no exchange and selects nothing at the end.
    int keep = (keepRow < 0 ? grid.currentRow() : keepRow) - first;
    const auto value = [&](int i) -> std::optional<double> {
        const QString text = Trimmed(grid, inputColumn, first + i);
        if (text.isEmpty())
            return std::nullopt;
        return LocaleTextToDouble(UnicodeToAnsi(text));
    };
    for (int i = 0; i + 1 < n; ++i) {
        int best = i;
        std::optional<double> bestValue = value(i);
        for (int j = i + 1; j < n; ++j) {
            const std::optional<double> v = value(j);
            // A blank never wins and a number beats a blank, which pushes blank rows to the end.
            // Of two equal inputs the earlier stays the choice.
            if (v && (!bestValue || *v < *bestValue)) {
                best = j;
                bestValue = v;
            }
        }
        if (best != i) {
            ExchangeGridRows(grid, first + best, first + i);
            // Follows the kept row through the exchange. In the example above the row with 5
            // starts at 0, goes to 2 in the first pass and ends at 1.
            if (keep == best)
                keep = i;
            else if (keep == i)
                keep = best;
        }
    }
    // A changed current cell goes through CurrentCellChanged and its hook. The column is raised to
    // the first data column when the current one is fixed or there is none (-1).
    if (keep >= 0 && keep < n)
        grid.setCurrentCell(first + keep, std::max(grid.currentColumn(), inputColumn));
}

// Stops at the first failed check, after telling the user and selecting a cell to correct where
// there is one. A table that passes the first two checks is left sorted, whatever the duplicate
// check says. A conversion error from the sort is not caught here and passes to the caller.
bool TCalibrateTableAndGraph::ValidateTable(const DisplayUnits& units, bool checkDuplicates)
{
    TClipStringGrid& grid = *StringGridTable;
    const int first = grid.FixedRows();
    const int inputColumn = grid.FixedCols();
    int points = 0;
    // Half-filled rows count too: 1|2 and 3|blank make two points here and are stopped by the next
    // check instead.
    for (int row = first; row < grid.rowCount(); ++row)
        points += !IsGridRowEmpty(grid, row);
    if (points < 2) {
        ShowMessageBox("The table must contain at least two points.", "Calibration Table Error",
                       MB_OK | MB_ICONINFORMATION);
        const int blank = FindEmptyGridRow(grid, -1);
        if (blank >= 0)
            SelectGridCell(grid, 0, blank);
        return false;
    }
    int column = 0;
    int row = 0;
    if (FindHalfBlankRow(column, row)) {
        ShowMessageBox("One value of a point is blank.\nYou should enter another value in this row, "
                       "or leave the entire row blank.",
                       "Calibration Table Error", MB_OK | MB_ICONINFORMATION);
        SelectGridCell(grid, column, row);
        return false;
    }
    // Sorting brings equal inputs into neighbouring rows, so the loop below needs to compare each
    // row only with the next.
    SortRowsByInput(-1);
    if (!checkDuplicates)
        return true;
    for (int r = first; r + 1 < grid.rowCount(); ++r) {
        if (IsGridRowEmpty(grid, r) || IsGridRowEmpty(grid, r + 1))
            continue;
        const double a = units.TextToValue(UnicodeToAnsi(Trimmed(grid, inputColumn, r)));
        const double b = units.TextToValue(UnicodeToAnsi(Trimmed(grid, inputColumn, r + 1)));
        if (a == b) {
            ShowMessageBox("The table may not contain duplicate input values.\nPlease check the table "
                           "entries and change or remove one of the points.",
                           windowTitle(), MB_OK | MB_ICONINFORMATION);
            SelectGridCell(grid, inputColumn, r + 1);
            return false;
        }
    }
    return true;
}

bool TCalibrateTableAndGraph::ValidateColumn(int column, const DisplayUnits& units, bool rewrite)
{
    return ValidateColumnRange(column, units, rewrite, 32767, -32768);
}

// Blank cells pass; judging them is left to ValidateTable. The first rejected cell ends the check,
// so with rewrite set the rows above it have already been rewritten.
bool TCalibrateTableAndGraph::ValidateColumnRange(int column, const DisplayUnits& units,
                                                  bool rewrite, double maximum, double minimum)
{
    TClipStringGrid& grid = *StringGridTable;
    for (int row = grid.FixedRows(); row < grid.rowCount(); ++row) {
        if (Trimmed(grid, column, row).isEmpty())
            continue;
        QString text = grid.Cells(column, row);
        if (!ValidateUnitsValue(text, minimum, maximum, QString("Row %1").arg(row), this, units,
                                false)) {
            SelectGridCell(grid, column, row);
            return false;
        }
        if (rewrite)
            grid.SetCell(column, row, text);
    }
    return true;
}

void TCalibrateTableAndGraph::ClearTable()
{
    ClearStringGrid(*StringGridTable);
    UpdateGraph();
}

void TCalibrateTableAndGraph::SetTableEnabled(bool enabled)
{
    StringGridTable->setEnabled(enabled);
    QPalette palette = StringGridTable->palette();
    const QColor background = ColorToQColor(enabled ? clWindow : clBtnFace);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, background);
    StringGridTable->setPalette(palette);
    ButtonGraphOptions->setEnabled(enabled);
}

int TCalibrateTableAndGraph::GetLeftPanelWidth() const
{
    return PanelLeft->width();
}

// Leaves room for the handle and the right panel's minimum. With a width of 400 and a handle of 5
// the most is 365, so 390 becomes 365 and 10 becomes 30. The lower limit is applied last and wins:
// in a widget only 50 wide the most is 15, yet the result is 30.
int TCalibrateTableAndGraph::ClampLeftWidth(int width) const
{
    const int most = this->width() - Splitter->handleWidth() - SplitterMinSize;
    return std::max(std::min(width, most), SplitterMinSize);
}

void TCalibrateTableAndGraph::SetLeftPanelWidth(int width)
{
    SetLeftWidthUnclamped(ClampLeftWidth(width));
}

void TCalibrateTableAndGraph::SetLeftWidthUnclamped(int width)
{
    const int total = Splitter->width() - Splitter->handleWidth();
    Splitter->setSizes({width, std::max(total - width, 0)});
}

// Only a row with both values counts, so a table of half-filled rows is reported as empty.
bool TCalibrateTableAndGraph::IsTableEmpty() const
{
    for (int row = StringGridTable->FixedRows(); row < StringGridTable->rowCount(); ++row) {
        if (!Trimmed(*StringGridTable, 0, row).isEmpty() && !Trimmed(*StringGridTable, 1, row).isEmpty())
            return false;
    }
    return true;
}

void TCalibrateTableAndGraph::FitColumns()
{
    FitGridColumns(*StringGridTable, false);
    if (StringGridTable->columnCount() >= 2) {
        // Integer division rounds down, so widths 81 and 60 become 70 each and the pair never
        // grows beyond the fitted total.
        const int average = (StringGridTable->columnWidth(0) + StringGridTable->columnWidth(1)) / 2;
        StringGridTable->setColumnWidth(0, average);
        StringGridTable->setColumnWidth(1, average);
    }
}

void TCalibrateTableAndGraph::ButtonGraphOptionsClick()
{
    // The callback draws with the options the dialog passes; the plain UpdateGraph afterwards runs
    // for every dialog result and goes back to the stored ones.
    TFormGraphOptions form(parentWidget(), [this](const GraphOptions& options) { UpdateGraph(&options); });
    ExecDialog(form);
    UpdateGraph();
}

// Being installed on the application, this sees events of objects far outside the grid and has to
// let them through with false; true swallows the event.
bool TCalibrateTableAndGraph::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StringGridTable && event->type() == QEvent::Resize) {
        // The grid fills the left panel; it takes its new size after the panel.
        FitColumns();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    QLineEdit* editor = StringGridTable->Editor();
    const bool editing = editor && watched == editor && !editor->isHidden();
    if (!editing && watched != StringGridTable)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return GridKeyPress(QChar(13), editing);
    if (key->key() == Qt::Key_Escape)
        return GridKeyPress(QChar(27), editing);
    return false;
}

// Enter while editing commits the text and keeps the key from the editor; Enter on the grid opens
// the editor. Escape only runs the hook and returns false, so the key goes on to its widget.
bool TCalibrateTableAndGraph::GridKeyPress(QChar key, bool editing)
{
    if (key == QChar(13)) {
        if (editing) {
            // The graph reads the cells, which take the editor's text as it is typed.
            const int row = StringGridTable->currentRow();
            const int column = StringGridTable->currentColumn();
            if (row >= 0 && column >= 0)
                StringGridTable->SetCell(column, row, StringGridTable->Editor()->text());
            if (OnGridEnter)
                OnGridEnter();
            UpdateGraph();
        } else {
            StartGridCellEdit(*StringGridTable);
        }
        return true;
    }
    if (OnGridEscape)
        OnGridEscape();
    return false;
}

// The signal comes after the change, so a refused cell is already current and has to be left
// again. With no previous cell (-1) there is nowhere to return to and the refusal has no effect.
void TCalibrateTableAndGraph::CurrentCellChanged(int row, int column, int previousRow,
                                                 int previousColumn)
{
    if (m_revertingCell)
        return;
    if (OnGridSelectCell && !OnGridSelectCell() && previousRow >= 0 && previousColumn >= 0) {
        // setCurrentCell emits the same signal again; the flag makes that nested call return at
        // once, without asking the hook or redrawing twice.
        m_revertingCell = true;
        StringGridTable->setCurrentCell(previousRow, previousColumn);
        m_revertingCell = false;
    }
    (void)row;
    (void)column;
    UpdateGraph();
}

void TCalibrateTableAndGraph::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateGraph();
    FitColumns();
    // A narrower widget may leave the left panel too wide, so its present width is clamped again:
    // 400 in a widget shrunk to 300 with a handle of 5 becomes 265.
    SetLeftPanelWidth(GetLeftPanelWidth());
}

void TCalibrateTableAndGraph::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        UpdateGraph();
}
