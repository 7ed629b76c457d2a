/*
 * Runs the dialog that edits a 3D table: two input axes, an output channel and a grid of values.
 * The constructor copies the table from IAuxTable3D into m_table, and ShowTable turns its raw
 * numbers into text in the channels' units. While the user types, the grids hold the newest data;
 * ValidateAndStore checks it, sorts the points and converts the text back into m_table, for OK,
 * Graph and Save As alike. ButtonOkClick alone writes back through the interface. Leaving an axis
 * page reads its points first, because they set the size of the value grid.
 */
#include "setup/tables/form_aux_table_3d.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/clip_string_grid.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/enabled_colour.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "setup/field_units.h"
#include "setup/minmax/min_max_controls.h"
#include "setup/tables/aux_table_3d.h"
#include "setup/tables/aux_table_file.h"
#include "setup/tables/table_entry.h"
#include "setup/tables/table_graph_forms.h"
#include "setup/tables/table_grid_events.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

using namespace table_entry;

namespace {

QString UnitsHeader(const DisplayUnits& units)
{
    const QString abbreviation = QString::fromStdString(units.GetAbbreviation());
    return abbreviation.isEmpty() ? QStringLiteral("units") : abbreviation;
}

// Row and column counts include the fixed row 0 and column 0, which serve as headings in place of
// the hidden Qt headers. Data cells therefore start at 1, and point i of a record sits in row i +
// 1.
TClipStringGrid* MakeGrid(const char* name, int rows, int columns, QWidget* parent)
{
    auto* grid = new TClipStringGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setRowCount(rows);
    grid->setColumnCount(columns);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

// The points of an axis that are shown and read: a negative count counts as
// the whole table, and no count reaches past the room the table has.
int UsedPoints(std::int16_t count, int room)
{
    const int n = count < 0 ? aux_tables::kMaxPoints : std::min<int>(count, aux_tables::kMaxPoints);
    return std::min(n, room);
}

} // namespace

// The table and the configuration are kept as plain pointers and used until the dialog closes, so
// both must outlive it. Widgets and handlers are set up first; the data is copied and shown last,
// because ShowTable writes into the finished grids.
TFormAuxTable3D::TFormAuxTable3D(QWidget* owner, IAuxTable3D* table, CDeviceConfig* config)
    : TSetupDialog(owner), m_tableAccess(table), m_config(config), m_outputUnits(UnknownChannelUnits())
{
    HelpContext = 1005;
    setObjectName(QStringLiteral("TFormAuxTable3D"));
    setWindowTitle(QStringLiteral("Change 3D Table"));

    PageControl1 = new TStdTabControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheetAxisX = MakeAxisPage(m_x, "X");
    TabSheetAxisY = MakeAxisPage(m_y, "Y");
    EditSourceChannelX = m_x.Source;
    EditSourceChannelY = m_y.Source;
    ButtonSelectSourceChannelX = m_x.Select;
    ButtonSelectSourceChannelY = m_y.Select;
    LabelHysteresisX = m_x.Label;
    LabelHysteresisY = m_y.Label;
    EditHysteresisX = m_x.Hysteresis;
    EditHysteresisY = m_y.Hysteresis;
    LabelHysteresisUnitsX = m_x.Units;
    LabelHysteresisUnitsY = m_y.Units;
    StringGridPointsX = m_x.Points;
    StringGridPointsY = m_y.Points;

    TabSheetOutput = new QWidget;
    TabSheetOutput->setObjectName(QStringLiteral("TabSheetOutput"));
    EditOutputChannel = MakeChannelField("EditOutputChannel", TabSheetOutput);
    ButtonSelectOutputChannel =
        MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectOutputChannel", TabSheetOutput);
    auto* output = new QGridLayout(TabSheetOutput);
    output->addWidget(new QLabel(QStringLiteral("Output Channel :"), TabSheetOutput), 0, 0);
    output->addWidget(EditOutputChannel, 0, 1);
    output->addWidget(ButtonSelectOutputChannel, 0, 2);
    output->setColumnStretch(1, 1);
    output->setRowStretch(1, 1);

    TabSheetValues = new QWidget;
    TabSheetValues->setObjectName(QStringLiteral("TabSheetValues"));
    // Clamped to kMaxPoints because m_table has no more room than that per axis, whatever the
    // interface reports.
    const int points = std::clamp(m_tableAccess->GetMaxPoints(), 0, aux_tables::kMaxPoints);
    StringGridValues = MakeGrid("StringGridValues", points + 1, points + 1, TabSheetValues);
    StringGridValues->setColumnWidth(0, 90);
    LabelAxesNotDefined = new QLabel(QStringLiteral("Table Range Not Defined"), TabSheetValues);
    LabelAxesNotDefined->setObjectName(QStringLiteral("LabelAxesNotDefined"));
    LabelAxesNotDefined->setAlignment(Qt::AlignCenter);
    auto* values = new QVBoxLayout(TabSheetValues);
    values->addWidget(StringGridValues, 1);
    values->addWidget(LabelAxesNotDefined, 1);

    PageControl1->addTab(TabSheetAxisX, QStringLiteral("X Axis"));
    PageControl1->addTab(TabSheetAxisY, QStringLiteral("Y Axis"));
    PageControl1->addTab(TabSheetOutput, QStringLiteral("Output"));
    PageControl1->addTab(TabSheetValues, QStringLiteral("Table"));
    PageControl1->setMinimumSize(520, 380);

    ButtonGraph = MakeDialogButton(QStringLiteral("&Graph"), "ButtonGraph", this);
    ButtonLoad = MakeDialogButton(QStringLiteral("&Load..."), "ButtonLoad", this);
    ButtonSaveAs = MakeDialogButton(QStringLiteral("Sa&ve As..."), "ButtonSaveAs", this);
    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {ButtonGraph, ButtonLoad, ButtonSaveAs})
        buttons->addWidget(button);
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    connect(ButtonSelectSourceChannelX, &QPushButton::clicked, this, [this] { ButtonSelectSourceChannelXClick(); });
    connect(ButtonSelectSourceChannelY, &QPushButton::clicked, this, [this] { ButtonSelectSourceChannelYClick(); });
    connect(ButtonSelectOutputChannel, &QPushButton::clicked, this, [this] { ButtonSelectOutputChannelClick(); });
    OnDoubleClick(EditSourceChannelX, [this] { ButtonSelectSourceChannelXClick(); });
    OnDoubleClick(EditSourceChannelY, [this] { ButtonSelectSourceChannelYClick(); });
    OnDoubleClick(EditOutputChannel, [this] { ButtonSelectOutputChannelClick(); });
    connect(ButtonGraph, &QPushButton::clicked, this, [this] { ButtonGraphClick(); });
    connect(ButtonLoad, &QPushButton::clicked, this, [this] { ButtonLoadClick(); });
    connect(ButtonSaveAs, &QPushButton::clicked, this, [this] { ButtonSaveAsClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });

    for (Axis* axis : {&m_x, &m_y}) {
        axis->Hysteresis->installEventFilter(this);
        TClipStringGrid* grid = axis->Points;
        // A pointer to the member, not a copy: RefreshAxisUnits changes the units whenever another
        // channel is chosen, and the handlers below must check against the current ones.
        const DisplayUnits* units = &axis->AxisUnits;
        QWidget* page = axis->Page;
        auto* events = new CTableGridEvents(grid, ButtonCancel);
        events->OnSelectCell = [this, grid, page, units] { return ValidateGridCells(grid, page, *units); };
        events->OnEnterWhileEditing = [this, grid, page, units] { ValidateGridCells(grid, page, *units); };
        // Sorting converts each text to a raw number, so it runs only once every cell has passed
        // the check. A pasted block takes the same path as leaving the grid.
        const auto exit = [this, grid, page, units] {
            if (ValidateGridCells(grid, page, *units))
                SortAxisPoints(grid, *units);
        };
        events->OnExit = exit;
        grid->OnTablePasted = [exit](TClipStringGrid*) { exit(); };
    }
    auto* valueEvents = new CTableGridEvents(StringGridValues, ButtonCancel);
    valueEvents->OnSelectCell = [this] { return ValidateValueCells(); };
    valueEvents->OnEnterWhileEditing = [this] { ValidateValueCells(); };
    valueEvents->OnExit = [this] { ValidateValueCells(); };
    StringGridValues->OnTablePasted = [this](TClipStringGrid*) { ValidateValueCells(); };

    // Opening: a private copy through the interface.
    m_identChanges.Begin(m_config);
    // Zeroed first, so that points and values beyond the room of the caller's table hold 0 and not
    // leftovers.
    m_table = AUX_TABLE_3D {};
    m_table.Output = m_tableAccess->GetTable()->Output;
    m_table.XAxis = *m_tableAccess->GetXAxis();
    m_table.YAxis = *m_tableAccess->GetYAxis();
    m_table.Extra1 = *m_tableAccess->GetExtra1();
    // Copied as bytes through the field's offset, so the field's alignment inside the record does
    // not matter. ButtonOkClick writes it back the same way.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&m_table) + offsetof(AUX_TABLE_3D, Extra2), m_tableAccess->GetExtra2(),
                sizeof(std::uint32_t));
    // The index always steps by kMaxPoints per x, even when the table has less room. The value at
    // x = 2, y = 3 is at kMaxPoints * 2 + 3, and every other access to Values uses the same
    // formula.
    for (int x = 0; x < points; ++x)
        for (int y = 0; y < points; ++y)
            m_table.Values[aux_tables::kMaxPoints * x + y] = m_tableAccess->GetValue(x, y);
    for (Axis* axis : {&m_x, &m_y}) {
        SetGridCell(*axis->Points, 0, 0, QStringLiteral("Number"));
        for (int row = 1; row <= points; ++row)
            SetGridCell(*axis->Points, 0, row, QString::number(row));
    }
    // With the flag set PageChanged returns at once. Handling a change here could read point grids
    // that ShowTable has not filled yet and set an axis count to 0.
    m_changingPage = true;
    PageControl1->setCurrentWidget(TabSheetAxisX);
    m_changingPage = false;
    m_page = PageControl1->currentIndex();
    // RefreshUnits assigns this only when the table has an output channel, so it needs a defined
    // start before ShowTable runs.
    m_outputKnown = false;
    ShowTable();
}

TFormAuxTable3D::~TFormAuxTable3D() = default;

// Creates the widgets of one axis, stores them in the Axis and returns the page, which has no
// parent until addTab takes it over. The suffix only completes the object names: "X" gives
// EditSourceChannelX. It needs m_tableAccess for the row count, so that must be set before the
// call.
QWidget* TFormAuxTable3D::MakeAxisPage(Axis& axis, const char* suffix)
{
    const QString s = QLatin1String(suffix);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetAxis") + s);
    axis.Page = page;
    axis.Source = MakeChannelField(("EditSourceChannel" + s).toLatin1().constData(), page);
    axis.Select =
        MakeDialogButton(QStringLiteral("&Select..."), ("ButtonSelectSourceChannel" + s).toLatin1().constData(), page);
    axis.Label = new QLabel(QStringLiteral("Hys&teresis :"), page);
    axis.Label->setObjectName(QStringLiteral("LabelHysteresis") + s);
    axis.Hysteresis = new QLineEdit(page);
    axis.Hysteresis->setObjectName(QStringLiteral("EditHysteresis") + s);
    // The buddy makes the label's shortcut letter move the focus to the edit field.
    axis.Label->setBuddy(axis.Hysteresis);
    axis.Units = new QLabel(page);
    axis.Units->setObjectName(QStringLiteral("LabelHysteresisUnits") + s);
    axis.Units->setMinimumWidth(60);
    const int points = std::clamp(m_tableAccess->GetMaxPoints(), 0, aux_tables::kMaxPoints);
    axis.Points = MakeGrid(("StringGridPoints" + s).toLatin1().constData(), points + 1, 2, page);
    axis.Points->horizontalHeader()->setStretchLastSection(true);
    axis.Points->setColumnWidth(0, 70);
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Input Channel :"), page), 0, 0);
    layout->addWidget(axis.Source, 0, 1, 1, 2);
    layout->addWidget(axis.Select, 0, 3);
    layout->addWidget(axis.Label, 1, 0);
    layout->addWidget(axis.Hysteresis, 1, 1);
    layout->addWidget(axis.Units, 1, 2);
    layout->addWidget(axis.Points, 2, 0, 1, 4);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    return page;
}

// Chosen by address, so the argument must be m_x or m_y itself. A copy of m_x would be given the
// record of the Y axis.
AUX_TABLE_AXIS& TFormAuxTable3D::Record(const Axis& axis)
{
    return &axis == &m_x ? m_table.XAxis : m_table.YAxis;
}

// The usable points per axis, from 0 to kMaxPoints. Passing it as the room to UsedPoints keeps
// loops inside both m_table and the caller's table.
int TFormAuxTable3D::Points() const
{
    return std::clamp(m_tableAccess->GetMaxPoints(), 0, aux_tables::kMaxPoints);
}

void TFormAuxTable3D::Inform(const QString& text)
{
    ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONINFORMATION);
}

// Changes the page from code without the checks of PageChanged, which ignores the signal while the
// flag is set. As PageChanged then does not record the new page, m_page is updated here. The flag
// is cleared at the end whatever it was before, so a caller can't count on it staying set across
// this call.
void TFormAuxTable3D::ShowPage(QWidget* page)
{
    m_changingPage = true;
    PageControl1->setCurrentWidget(page);
    m_page = PageControl1->currentIndex();
    m_changingPage = false;
}

// Rebuilds all the grids from m_table. The order matters: RefreshUnits supplies the units that
// ShowAxis converts with, and may put 0 into a hysteresis field, which ShowAxis then overwrites
// with the stored one. LayoutValuesGrid has to size the value grid before the values are written.
// Text typed but not yet stored is lost.
void TFormAuxTable3D::ShowTable()
{
    for (TClipStringGrid* grid : {m_x.Points, m_y.Points, StringGridValues})
        ClearStringGrid(*grid);
    m_x.Known = false;
    m_y.Known = false;
    m_x.Units->clear();
    m_y.Units->clear();
    RefreshUnits();
    ShowAxis(m_x);
    ShowAxis(m_y);
    LayoutValuesGrid();
    if (m_outputKnown) {
        // When LayoutValuesGrid hides the grid it leaves the size alone, so the counts are also
        // held to the columns and rows that exist, less the heading.
        const int columns = std::min(UsedPoints(m_table.XAxis.Count, Points()), StringGridValues->columnCount() - 1);
        const int rows = std::min(UsedPoints(m_table.YAxis.Count, Points()), StringGridValues->rowCount() - 1);
        for (int x = 0; x < columns; ++x)
            for (int y = 0; y < rows; ++y)
                SetGridCell(*StringGridValues, 1 + x, 1 + y,
                            RawText(m_outputUnits, m_table.Values[aux_tables::kMaxPoints * x + y], false));
    }
}

void TFormAuxTable3D::ShowAxis(Axis& axis)
{
    const AUX_TABLE_AXIS& record = Record(axis);
    // Raw numbers can't be shown without units, so the points stay blank and the hysteresis reads
    // 0. The record itself keeps its numbers.
    if (!axis.Known) {
        axis.Hysteresis->setText(QStringLiteral("0"));
        return;
    }
    axis.Hysteresis->setText(RawText(axis.AxisUnits, record.Hysteresis, true));
    const int n = UsedPoints(record.Count, Points());
    for (int i = 0; i < n; ++i)
        SetGridCell(*axis.Points, 1, i + 1, RawText(axis.AxisUnits, record.Points[i], false));
}

void TFormAuxTable3D::ShowChannelNames()
{
    ShowChannelName(m_config, EditSourceChannelX, m_table.XAxis.Input.ID);
    ShowChannelName(m_config, EditSourceChannelY, m_table.YAxis.Input.ID);
    ShowChannelName(m_config, EditOutputChannel, m_table.Output.ID);
}

// Looks up the units of the axis channel again and enables its fields to match. Point texts are
// not converted: the same typed number then stands for a value in the new units.
void TFormAuxTable3D::RefreshAxisUnits(Axis& axis)
{
    // Taken before ChannelUnits overwrites AxisUnits, to tell a real change of units from a mere
    // refresh. Only a change resets the hysteresis to 0; choosing a channel with the same units
    // keeps what was typed.
    const DisplayUnits before = axis.AxisUnits;
    axis.Known = ChannelUnits(m_config, Record(axis).Input.ID, axis.AxisUnits);
    axis.Label->setEnabled(axis.Known);
    axis.Hysteresis->setEnabled(axis.Known);
    axis.Units->setEnabled(axis.Known);
    if (axis.Known) {
        axis.Units->setText(QString::fromStdString(axis.AxisUnits.GetBracketedAbbreviation(true)));
        if (!SameUnits(before, axis.AxisUnits))
            axis.Hysteresis->setText(QStringLiteral("0"));
        // Must come before setEnabled below, since the old state shows that the grid is only now
        // becoming usable. A grid already in use keeps its selected cell.
        if (!axis.Points->isEnabled())
            SelectFirstGridCell(*axis.Points);
        SetGridCell(*axis.Points, 1, 0, UnitsHeader(axis.AxisUnits));
    }
    axis.Points->setEnabled(axis.Known);
    ShowEnabledState(*axis.Points);
}

void TFormAuxTable3D::RefreshUnits()
{
    ShowChannelNames();
    // Without an output channel, m_outputKnown and m_outputUnits stay as they were. The value grid
    // is enabled only when both axes and the output have known units.
    if (m_table.Output.ID > 0)
        m_outputKnown = ChannelUnits(m_config, m_table.Output.ID, m_outputUnits);
    RefreshAxisUnits(m_x);
    RefreshAxisUnits(m_y);
    StringGridValues->setEnabled(m_x.Known && m_y.Known && m_outputKnown);
    ShowEnabledState(*StringGridValues);
}

// Fits the value grid to the points stored in m_table, not to the text in the point grids, so
// ReadPoints has to run first for new points to count. With 3 X points and 2 Y points the grid
// gets 4 columns and 3 rows, heading included. If an axis has no units or no points, the label
// takes the grid's place. Shrinking the grid drops the cells outside it.
void TFormAuxTable3D::LayoutValuesGrid()
{
    const int columns = UsedPoints(m_table.XAxis.Count, Points());
    const int rows = UsedPoints(m_table.YAxis.Count, Points());
    if (m_x.Known && m_y.Known && columns > 0 && rows > 0) {
        StringGridValues->setColumnCount(columns + 1);
        StringGridValues->setRowCount(rows + 1);
        for (int x = 0; x < columns; ++x)
            SetGridCell(*StringGridValues, 1 + x, 0, RawText(m_x.AxisUnits, m_table.XAxis.Points[x], true));
        for (int y = 0; y < rows; ++y)
            SetGridCell(*StringGridValues, 0, 1 + y, RawText(m_y.AxisUnits, m_table.YAxis.Points[y], true));
        StringGridValues->setVisible(true);
        LabelAxesNotDefined->setVisible(false);
    } else {
        StringGridValues->setVisible(false);
        LabelAxesNotDefined->setVisible(true);
    }
    if (m_outputKnown)
        SetGridCell(*StringGridValues, 0, 0, QString::fromStdString(m_outputUnits.GetAbbreviation()));
}

// Converts the point column into the record; Count becomes the last row that holds text. A gap
// counts as a point of value 0: rows 5, blank, 9 give Count 3 and points 5, 0, 9. Callers
// therefore sort first, which moves blanks to the end. Slots past the grid or without text are set
// to 0. Every text must already have passed ValidateGridCells.
void TFormAuxTable3D::ReadPoints(Axis& axis)
{
    AUX_TABLE_AXIS& record = Record(axis);
    record.Count = 0;
    for (int row = 1; row <= aux_tables::kMaxPoints; ++row) {
        const QString text = row < axis.Points->rowCount() ? TrimmedCell(*axis.Points, 1, row) : QString();
        if (!text.isEmpty()) {
            record.Count = static_cast<std::int16_t>(row);
            record.Points[row - 1] = RawValue(axis.AxisUnits, text);
        } else {
            record.Points[row - 1] = 0;
        }
    }
}

void TFormAuxTable3D::ReadPointsX()
{
    ReadPoints(m_x);
}

void TFormAuxTable3D::ReadPointsY()
{
    ReadPoints(m_y);
}

// Checks each data cell of a points grid or the value grid. Blank cells pass. At the first bad
// cell it stops, brings up the page, opens the cell for editing and returns false; the cells after
// it remain unchecked. The limits are those of the 16-bit numbers the records store.
bool TFormAuxTable3D::ValidateGridCells(TClipStringGrid* grid, QWidget* page, const DisplayUnits& units)
{
    for (int row = 1; row < grid->rowCount(); ++row) {
        for (int column = 1; column < grid->columnCount(); ++column) {
            QString text = TrimmedCell(*grid, column, row);
            if (text.isEmpty())
                continue;
            // Rows are named by the number column 0 shows: the row itself.
            if (!ValidateUnitsShort(text, -32768, 32767, RowName(row), this, units, false)) {
                // The page comes first, because the grid can't take the focus while its tab is not
                // the current one.
                ShowPage(page);
                SelectGridCell(*grid, column, row);
                grid->setFocus();
                StartGridCellEdit(*grid);
                return false;
            }
            // Written back so that the cell shows the trimmed text as it was accepted.
            SetGridCell(*grid, column, row, text);
        }
    }
    return true;
}

// A selection sort on raw values, with blanks moved to the end. For 30, blank, 10 the first pass
// swaps rows 1 and 3, giving 10, blank, 30; the second finds 30 for the blank row, giving 10, 30,
// blank. All texts must be valid before the call.
void TFormAuxTable3D::SortAxisPoints(TClipStringGrid* grid, const DisplayUnits& units)
{
    int current = grid->currentRow();
    const int last = grid->rowCount() - 1;
    for (int i = 1; i < last; ++i) {
        int candidate = i;
        QString candidateText = TrimmedCell(*grid, 1, i);
        std::int16_t candidateValue = candidateText.isEmpty() ? 0 : RawValue(units, candidateText);
        for (int j = i + 1; j <= last; ++j) {
            const QString text = TrimmedCell(*grid, 1, j);
            if (text.isEmpty())
                continue;
            const std::int16_t value = RawValue(units, text);
            if (candidateText.isEmpty() || value < candidateValue) {
                candidate = j;
                candidateText = text;
                candidateValue = value;
            }
        }
        if (candidate != i) {
            ExchangeGridRows(*grid, i, candidate);
            // Keeps the selection on the point the user was at, by following its row through each
            // swap.
            if (current == candidate)
                current = i;
            else if (current == i)
                current = candidate;
        }
    }
    if (current >= 1)
        grid->setCurrentCell(current, std::max(1, grid->currentColumn()));
}

// Returns true only when every point is valid and no two are equal. Sorting puts equal points next
// to each other and blanks last, so comparing neighbours is enough. The comparison uses raw
// values: two different texts that convert to the same raw number count as duplicates.
bool TFormAuxTable3D::CheckAxisPoints(TClipStringGrid* grid, QWidget* page, const DisplayUnits& units)
{
    if (!ValidateGridCells(grid, page, units))
        return false;
    SortAxisPoints(grid, units);
    for (int row = 1; row + 1 < grid->rowCount(); ++row) {
        if (IsGridRowEmpty(*grid, row) || IsGridRowEmpty(*grid, row + 1))
            continue;
        if (RawValue(units, GetGridCell(*grid, 1, row)) == RawValue(units, GetGridCell(*grid, 1, row + 1))) {
            Inform(QStringLiteral("The table may not contain duplicate source values.\nPlease check the table "
                                  "entries and change or remove one of the points."));
            ShowPage(page);
            SelectGridCell(*grid, 1, row + 1);
            grid->setFocus();
            StartGridCellEdit(*grid);
            return false;
        }
    }
    return true;
}

bool TFormAuxTable3D::ValidateValueCells()
{
    return ValidateGridCells(StringGridValues, TabSheetValues, m_outputUnits);
}

// Given a field, checks that hysteresis alone, as eventFilter does when the focus leaves it. Given
// null, checks both hysteresis fields, then the points of both axes, then the values, and stops at
// the first failure. Fields of an axis without units are passed over.
bool TFormAuxTable3D::ValidateEntries(QLineEdit* only)
{
    for (Axis* axis : {&m_x, &m_y}) {
        if ((only == nullptr || only == axis->Hysteresis) && axis->Known && axis->Hysteresis->isEnabled()
            && !ValidateUnitsShortEdit(axis->Hysteresis, -32768, 32767, QStringLiteral("hysteresis"), this,
                                       axis->AxisUnits, true, true)) {
            ShowPage(axis->Page);
            return false;
        }
    }
    if (only != nullptr)
        return true;
    // isHidden is false for a grid whose tab is merely not the current one, so points on the other
    // pages are checked too.
    for (Axis* axis : {&m_x, &m_y})
        if (axis->Points->isEnabled() && !axis->Points->isHidden()
            && !CheckAxisPoints(axis->Points, axis->Page, axis->AxisUnits))
            return false;
    if (StringGridValues->isEnabled() && !StringGridValues->isHidden() && !ValidateValueCells())
        return false;
    return true;
}

// A missing channel always fails. A channel that is not available only raises a question: Yes
// means the user wants to choose another, so the check fails and the focus goes to the Select
// button; No accepts the channel and goes on.
bool TFormAuxTable3D::CheckSource(Axis& axis, const QString& missing, const QString& notGenerated)
{
    if (!axis.Known || Record(axis).Input.ID <= 0) {
        Inform(missing);
        ShowPage(axis.Page);
        axis.Select->setFocus();
        return false;
    }
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    if (helper != nullptr && !helper->IsChannelAvailable(Record(axis).Input.ID)
        && ShowMessageBox(notGenerated, windowTitle(), MB_YESNO | MB_ICONWARNING) == IDYES) {
        ShowPage(axis.Page);
        axis.Select->setFocus();
        return false;
    }
    return true;
}

// Brings m_table up to date with the screen, or returns false with the faulty entry in view. Only
// the working copy changes, so a failure part way may leave new points in it but never touches the
// caller's table.
bool TFormAuxTable3D::ValidateAndStore()
{
    if (!ValidateEntries(nullptr))
        return false;
    if (m_x.Known)
        ReadPointsX();
    if (m_y.Known)
        ReadPointsY();
    // Runs after the points are read, so that the value grid has the size that the loops below
    // expect.
    LayoutValuesGrid();
    if (!CheckSource(m_x,
                     QStringLiteral("There is no input channel selected for the x axis.\nYou should select a source "
                                    "channel to proceed."),
                     QStringLiteral("The input channel for the x axis is not being generated.\n\nDo you want to change "
                                    "your selection now ?"))
        || !CheckSource(m_y,
                        QStringLiteral("There is no input channel selected for the y axis.\nYou should select a "
                                       "source channel to proceed."),
                        QStringLiteral("The input channel for the y axis is not being generated.\n\nDo you want to "
                                       "change your selection now ?")))
        return false;
    // Converted only now, because CheckSource has just made sure that both axes have known units.
    m_table.XAxis.Hysteresis = RawValue(m_x.AxisUnits, EditHysteresisX->text());
    m_table.YAxis.Hysteresis = RawValue(m_y.AxisUnits, EditHysteresisY->text());
    if (!m_outputKnown || m_table.Output.ID <= 0) {
        Inform(QStringLiteral("There is no output channel selected.\n\nYou should select an output channel to "
                              "proceed."));
        ShowPage(TabSheetOutput);
        ButtonSelectOutputChannel->setFocus();
        return false;
    }
    // Clears the whole array first, so that values beyond the current points don't survive from an
    // earlier, larger table. Blank cells are stored as 0 as well.
    std::memset(m_table.Values, 0, sizeof m_table.Values);
    const int columns = UsedPoints(m_table.XAxis.Count, Points());
    const int rows = UsedPoints(m_table.YAxis.Count, Points());
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const bool inGrid = 1 + x < StringGridValues->columnCount() && 1 + y < StringGridValues->rowCount();
            const QString text = inGrid ? TrimmedCell(*StringGridValues, 1 + x, 1 + y) : QString();
            m_table.Values[aux_tables::kMaxPoints * x + y] = text.isEmpty() ? 0 : RawValue(m_outputUnits, text);
        }
    }
    return true;
}

// The tab has already changed when this signal arrives, so refusing means going back. m_page still
// names the page being left. An axis page is checked and its points read into m_table; other pages
// can be left freely. LayoutValuesGrid then makes the value grid match the points.
void TFormAuxTable3D::PageChanged(int index)
{
    if (m_changingPage)
        return;
    QWidget* leaving = PageControl1->widget(m_page);
    bool allowed = true;
    for (Axis* axis : {&m_x, &m_y}) {
        if (leaving != axis->Page || !axis->Points->isEnabled())
            continue;
        // The check shows the page it fails on, which refuses the change.
        allowed = CheckAxisPoints(axis->Points, axis->Page, axis->AxisUnits);
        if (allowed)
            ReadPoints(*axis);
    }
    if (!allowed)
        ShowPage(leaving);
    else
        m_page = index;
    LayoutValuesGrid();
}

// A choice may bring other units, so all units are refreshed. Without one, the channel dictionary
// may still have been edited in the picker; then only the shown names are renewed. ChannelsChanged
// records the edit in both cases.
void TFormAuxTable3D::SelectSource(Axis& axis)
{
    bool edited = false;
    if (PickChannel(this, Record(axis).Input.ID, -1, -1, m_config, &edited))
        RefreshUnits();
    else if (edited)
        ShowChannelNames();
    if (edited)
        ChannelsChanged = true;
}

void TFormAuxTable3D::ButtonSelectSourceChannelXClick()
{
    SelectSource(m_x);
}

void TFormAuxTable3D::ButtonSelectSourceChannelYClick()
{
    SelectSource(m_y);
}

void TFormAuxTable3D::ButtonSelectOutputChannelClick()
{
    bool edited = false;
    // A local copy, because the old id in m_table is still needed for RemoveIdent once the picker
    // has returned. The new id is stored and added after that. These changes belong to the level
    // opened by m_identChanges in the constructor.
    std::int16_t id = m_table.Output.ID;
    if (PickChannelConfirm(this, id, -1, 31, m_config, &edited)) {
        if (m_config != nullptr)
            m_config->RemoveIdent(m_table.Output.ID);
        m_table.Output.ID = id;
        if (m_config != nullptr)
            m_config->AddIdent(id);
        RefreshUnits();
        // Values already typed stay as text and are now read in the new channel's units, so they
        // are checked again.
        if (StringGridValues->isEnabled())
            ValidateValueCells();
    } else if (edited) {
        ShowChannelNames();
    }
    if (edited)
        ChannelsChanged = true;
}

// Checks a hysteresis field when it loses the focus. Switching to another window or opening a
// popup does not count as leaving it, and moving to Cancel skips the check so that a bad entry
// can't hold up closing. The event is still passed on to QDialog.
bool TFormAuxTable3D::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == EditHysteresisX || watched == EditHysteresisY) && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && QApplication::focusWidget() != ButtonCancel)
            ValidateEntries(static_cast<QLineEdit*>(watched));
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAuxTable3D::ButtonOkClick()
{
    setResult(0);
    if (!ValidateAndStore())
        return;
    m_tableAccess->GetTable()->Output = m_table.Output;
    *m_tableAccess->GetXAxis() = m_table.XAxis;
    *m_tableAccess->GetYAxis() = m_table.YAxis;
    *m_tableAccess->GetExtra1() = m_table.Extra1;
    const auto* extra2 = reinterpret_cast<const std::uint8_t*>(&m_table) + offsetof(AUX_TABLE_3D, Extra2);
    std::memcpy(m_tableAccess->GetExtra2(), extra2, sizeof(std::uint32_t));
    // Covers the table's whole room, not just the points in use, so old values outside them are
    // overwritten with the zeros from ValidateAndStore.
    for (int x = 0; x < Points(); ++x)
        for (int y = 0; y < Points(); ++y)
            m_tableAccess->SetValue(x, y, m_table.Values[aux_tables::kMaxPoints * x + y]);
    accept();
}

// The graph reads the working copy, so the entries have to be valid and stored first. ExecDialog
// returns before the local form is destroyed.
void TFormAuxTable3D::ButtonGraphClick()
{
    if (!ValidateAndStore())
        return;
    TFormView3DGraph graph(&m_table, this,
                           {MakeTableGraphAxis(EditSourceChannelX->text(), m_x.AxisUnits),
                            MakeTableGraphAxis(EditSourceChannelY->text(), m_y.AxisUnits),
                            MakeTableGraphAxis(EditOutputChannel->text(), m_outputUnits)});
    ExecDialog(graph);
}

void TFormAuxTable3D::ButtonLoadClick()
{
    // Read into a local record, so a cancelled or failed load leaves the working copy as it was.
    AUX_TABLE_3D loaded {};
    if (!LoadTableFile(this, AuxTable3DFileType, AuxTable3DFileExtension,
                       [&loaded](std::istream& in) { loaded = ReadAuxTable3D(in); }))
        return;
    // Must come before m_table is replaced, since it needs the output id in use as well as the
    // loaded one.
    if (TakeLoadedOutput(m_config, m_table.Output.ID, loaded.Output.ID, m_outputUnits))
        m_outputKnown = true;
    m_table = loaded;
    const int room = m_tableAccess->GetMaxPoints();
    if (room < m_table.XAxis.Count || room < m_table.YAxis.Count) {
        ShowMessageBox(QStringLiteral("Warning: The loaded file may contain entries that are outside the dimensions "
                                      "of this table\nThese entries have been discarded."),
                       windowTitle(), MB_OK | MB_ICONWARNING);
        // Both counts are cut to the room: 20 loaded points in a table with room for 10 become 10.
        // A negative count passes through min unchanged and still means the whole table to
        // UsedPoints.
        m_table.XAxis.Count = static_cast<std::int16_t>(std::min<int>(m_table.XAxis.Count, room));
        m_table.YAxis.Count = static_cast<std::int16_t>(std::min<int>(m_table.YAxis.Count, room));
    }
    ShowTable();
}

void TFormAuxTable3D::ButtonSaveAsClick()
{
    if (!ValidateAndStore())
        return;
    SaveTableFile(this, AuxTable3DFileType, AuxTable3DFileExtension,
                  [this](std::ostream& out) { WriteAuxTable3D(m_table, out); });
}

// Closes the identifier level opened in the constructor and tells it whether the dialog was
// accepted, so every Begin is matched by an End when the form closes.
void TFormAuxTable3D::FormClose(bool ok)
{
    m_identChanges.End(ok);
}
