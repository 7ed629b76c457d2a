/*
 * Edits one 2D table in a working copy, m_table, and copies it to the caller's record when OK
 * passes its checks. Channel choices set the units, and the units decide whether the hysteresis
 * field and the grid can be used. Grid text is turned into raw 16-bit values by ValidateAndStore,
 * which validates, sorts and then stores; OK, Graph and Save As go through it first. Grid row 0
 * holds headings and column 0 the row numbers, so point i sits in row i + 1, with input in column
 * 1 and output in column 2.
 */
#include "setup/tables/form_aux_table_2d.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/clip_string_grid.h"
#include "app/dialogs/dialog_seam.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "foundation/enabled_colour.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "setup/field_units.h"
#include "setup/minmax/min_max_controls.h"
#include "setup/tables/aux_table_file.h"
#include "setup/tables/table_entry.h"
#include "setup/tables/table_graph_forms.h"
#include "setup/tables/table_grid_events.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

using namespace table_entry;

namespace {

constexpr int kRows = aux_tables::kMaxPoints;

// Limits a stored count to what the grid and the arrays can hold. A count below 0 or above kRows
// shows kRows points, so a bad count cannot lead to reading past the array.
int PointsShown(std::int16_t count)
{
    return count < 0 || count > kRows ? kRows : count;
}

QString UnitsHeader(const DisplayUnits& units)
{
    const QString abbreviation = QString::fromStdString(units.GetAbbreviation());
    return abbreviation.isEmpty() ? QStringLiteral("units") : abbreviation;
}

} // namespace

// The table pointer is dereferenced here and written again on OK, so it must be valid and outlive
// the dialog. Both units start as unknown until ShowTable looks them up.
TFormAuxTable2D::TFormAuxTable2D(QWidget* owner, AUX_TABLE_2D* table, CDeviceConfig* config)
    : TSetupDialog(owner), m_target(table), m_config(config), m_table(*table), m_inputUnits(UnknownChannelUnits()),
      m_outputUnits(UnknownChannelUnits())
{
    HelpContext = 1004;
    setObjectName(QStringLiteral("TFormAuxTable2D"));
    setWindowTitle(QStringLiteral("Change 2D Table"));

    auto* channels = new QGroupBox(QStringLiteral("Channels"), this);
    EditSourceChannel = MakeChannelField("EditSourceChannel", channels);
    ButtonSelectSourceChannel = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectSourceChannel", channels);
    LabelHysteresis = new QLabel(QStringLiteral("Hys&teresis :"), channels);
    LabelHysteresis->setObjectName(QStringLiteral("LabelHysteresis"));
    EditHysteresis = new QLineEdit(channels);
    EditHysteresis->setObjectName(QStringLiteral("EditHysteresis"));
    LabelHysteresis->setBuddy(EditHysteresis);
    LabelHysteresisUnits = new QLabel(channels);
    LabelHysteresisUnits->setObjectName(QStringLiteral("LabelHysteresisUnits"));
    LabelHysteresisUnits->setMinimumWidth(60);
    EditOutputChannel = MakeChannelField("EditOutputChannel", channels);
    ButtonSelectOutputChannel = MakeDialogButton(QStringLiteral("S&elect..."), "ButtonSelectOutputChannel", channels);
    auto* grid = new QGridLayout(channels);
    grid->addWidget(new QLabel(QStringLiteral("Input Channel :"), channels), 0, 0);
    grid->addWidget(EditSourceChannel, 0, 1, 1, 2);
    grid->addWidget(ButtonSelectSourceChannel, 0, 3);
    grid->addWidget(LabelHysteresis, 1, 0);
    grid->addWidget(EditHysteresis, 1, 1);
    grid->addWidget(LabelHysteresisUnits, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Output Channel :"), channels), 2, 0);
    grid->addWidget(EditOutputChannel, 2, 1, 1, 2);
    grid->addWidget(ButtonSelectOutputChannel, 2, 3);
    grid->setColumnStretch(1, 1);

    StringGridPoints = new TClipStringGrid(this);
    StringGridPoints->setObjectName(QStringLiteral("StringGridPoints"));
    StringGridPoints->setAccessibleName(QStringLiteral("Points"));
    StringGridPoints->setRowCount(kRows + 1);
    StringGridPoints->setColumnCount(3);
    StringGridPoints->SetFixedRows(1);
    StringGridPoints->SetFixedCols(1);
    StringGridPoints->horizontalHeader()->hide();
    StringGridPoints->verticalHeader()->hide();
    StringGridPoints->verticalHeader()->setDefaultSectionSize(StringGridPoints->fontMetrics().height() + 6);
    StringGridPoints->horizontalHeader()->setStretchLastSection(true);
    StringGridPoints->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridPoints->setMinimumSize(320, 260);
    StringGridPoints->setColumnWidth(0, 70);
    StringGridPoints->setColumnWidth(1, 120);

    ButtonGraph = MakeDialogButton(QStringLiteral("&Graph"), "ButtonGraph", this);
    ButtonLoad = MakeDialogButton(QStringLiteral("&Load..."), "ButtonLoad", this);
    ButtonSaveAs = MakeDialogButton(QStringLiteral("Sa&ve As..."), "ButtonSaveAs", this);
    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {ButtonGraph, ButtonLoad, ButtonSaveAs})
        buttons->addWidget(button);
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* lower = new QHBoxLayout;
    lower->addWidget(StringGridPoints, 1);
    lower->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(channels);
    layout->addLayout(lower, 1);

    connect(ButtonSelectSourceChannel, &QPushButton::clicked, this, [this] { ButtonSelectSourceChannelClick(); });
    connect(ButtonSelectOutputChannel, &QPushButton::clicked, this, [this] { ButtonSelectOutputChannelClick(); });
    OnDoubleClick(EditSourceChannel, [this] { ButtonSelectSourceChannelClick(); });
    OnDoubleClick(EditOutputChannel, [this] { ButtonSelectOutputChannelClick(); });
    connect(ButtonGraph, &QPushButton::clicked, this, [this] { ButtonGraphClick(); });
    connect(ButtonLoad, &QPushButton::clicked, this, [this] { ButtonLoadClick(); });
    connect(ButtonSaveAs, &QPushButton::clicked, this, [this] { ButtonSaveAsClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    // Focus leaving the hysteresis field is seen through eventFilter, which runs the check on
    // exit.
    EditHysteresis->installEventFilter(this);
    StringGridPoints->OnTablePasted = [this](TClipStringGrid*) { StringGridPointsTablePasted(); };
    // Created after ButtonCancel because it takes that button as an argument. Its callbacks send
    // cell changes, leaving the grid and Enter through the same validation that OK uses.
    m_gridEvents = new CTableGridEvents(StringGridPoints, ButtonCancel);
    m_gridEvents->OnSelectCell = [this] { return ValidateCells(); };
    m_gridEvents->OnExit = [this] { StringGridPointsExit(); };
    m_gridEvents->OnEnterWhileEditing = [this] { ValidateCells(); };

    m_identChanges.Begin(m_config);
    SetGridCell(*StringGridPoints, 0, 0, QStringLiteral("Number"));
    for (int row = 1; row <= kRows; ++row)
        SetGridCell(*StringGridPoints, 0, row, QString::number(row));
    // UpdateUnits leaves this flag alone when there is no output channel, so it needs a defined
    // value before the first ShowTable.
    m_outputKnown = false;
    ShowTable();
}

TFormAuxTable2D::~TFormAuxTable2D() = default;

// Column 1 holds input values; other columns get the output units, so callers should pass just 1
// or 2.
const DisplayUnits& TFormAuxTable2D::ColumnUnits(int column) const
{
    return column == 1 ? m_inputUnits : m_outputUnits;
}

void TFormAuxTable2D::Inform(const QString& text)
{
    ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONINFORMATION);
}

void TFormAuxTable2D::FocusCell(int column, int row)
{
    SelectGridCell(*StringGridPoints, column, row);
    StringGridPoints->setFocus();
    StartGridCellEdit(*StringGridPoints);
}

void TFormAuxTable2D::ShowTable()
{
    // Cleared before UpdateUnits, which writes the unit headings into row 0.
    ClearStringGrid(*StringGridPoints);
    m_inputKnown = false;
    LabelHysteresisUnits->clear();
    // Has to run before values are formatted, since RawText needs the current units. It may also
    // put "0" in the hysteresis field when the units change, and the stored value is written over
    // that below.
    UpdateUnits();
    const int shown = PointsShown(m_table.Axis.Count);
    if (m_inputKnown) {
        EditHysteresis->setText(RawText(m_inputUnits, m_table.Axis.Hysteresis, true));
        for (int i = 0; i < shown; ++i)
            SetGridCell(*StringGridPoints, 1, i + 1, RawText(m_inputUnits, m_table.Axis.Points[i], false));
    } else {
        EditHysteresis->setText(QStringLiteral("0"));
    }
    // Output values depend on the output units alone, so they can be shown while the input channel
    // is still unknown.
    if (m_outputKnown)
        for (int i = 0; i < shown; ++i)
            SetGridCell(*StringGridPoints, 2, i + 1, RawText(m_outputUnits, m_table.Values[i], false));
}

void TFormAuxTable2D::ShowChannelNames()
{
    ShowChannelName(m_config, EditSourceChannel, m_table.Axis.Input.ID);
    ShowChannelName(m_config, EditOutputChannel, m_table.Output.ID);
}

void TFormAuxTable2D::UpdateUnits()
{
    ShowChannelNames();
    // Without an output ID the earlier units and flag stand. That lets a loaded table with no
    // output channel keep the units that ButtonLoadClick accepted for it.
    if (m_table.Output.ID > 0)
        m_outputKnown = ChannelUnits(m_config, m_table.Output.ID, m_outputUnits);
    if (m_outputKnown)
        SetGridCell(*StringGridPoints, 2, 0, UnitsHeader(m_outputUnits));

    // Kept for comparison, because the next call fills in m_inputUnits anew.
    const DisplayUnits before = m_inputUnits;
    m_inputKnown = ChannelUnits(m_config, m_table.Axis.Input.ID, m_inputUnits);
    LabelHysteresis->setEnabled(m_inputKnown);
    EditHysteresis->setEnabled(m_inputKnown);
    LabelHysteresisUnits->setEnabled(m_inputKnown);
    if (m_inputKnown) {
        LabelHysteresisUnits->setText(QString::fromStdString(m_inputUnits.GetBracketedAbbreviation(true)));
        // A hysteresis typed in the old units would mean something else in the new ones, so it
        // goes back to 0. Picking another channel with the same units keeps it.
        if (!SameUnits(before, m_inputUnits))
            EditHysteresis->setText(QStringLiteral("0"));
        SetGridCell(*StringGridPoints, 1, 0, UnitsHeader(m_inputUnits));
    }

    const bool enable = m_inputKnown && m_outputKnown;
    // Tested before setEnabled, so the jump to the first cell happens when the grid goes from
    // disabled to enabled and not at later unit updates.
    if (enable && !StringGridPoints->isEnabled())
        SelectFirstGridCell(*StringGridPoints);
    StringGridPoints->setEnabled(enable);
    ShowEnabledState(*StringGridPoints);
}

// The source selects the scope. Null checks the hysteresis and then the whole table,
// EditHysteresis checks that field alone, and another widget passes without a check. An unknown
// input channel skips the hysteresis part, as there are no units to read it in.
bool TFormAuxTable2D::ValidateHysteresis(QWidget* source)
{
    if ((source == nullptr || source == EditHysteresis) && m_inputKnown && EditHysteresis->isEnabled()
        && !ValidateUnitsShortEdit(EditHysteresis, -32768, 32767, QStringLiteral("hysteresis"), this, m_inputUnits,
                                   true, true))
        return false;
    if (source != nullptr)
        return true;
    return ValidateTable();
}

// Stops at the first bad cell in row order and opens it for editing. Blank cells pass, because
// half-filled rows are the business of FindIncompleteRow.
bool TFormAuxTable2D::ValidateCells()
{
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= 2; ++column) {
            QString text = TrimmedCell(*StringGridPoints, column, row);
            if (text.isEmpty())
                continue;
            const int number = GetGridCell(*StringGridPoints, 0, row).toInt();
            // The limits are those of the std::int16_t that raw values are held in.
            if (!ValidateUnitsShort(text, -32768, 32767, RowName(number), this, ColumnUnits(column), false)) {
                FocusCell(column, row);
                return false;
            }
            SetGridCell(*StringGridPoints, column, row, text);
        }
    }
    return true;
}

// Finds the first row with just one of its two values filled. Rows that are blank in both columns
// are allowed. Row and column are set when the result is true and left alone otherwise.
bool TFormAuxTable2D::FindIncompleteRow(int& row, int& column) const
{
    for (int r = 1; r <= kRows; ++r) {
        const bool input = !TrimmedCell(*StringGridPoints, 1, r).isEmpty();
        const bool output = !TrimmedCell(*StringGridPoints, 2, r).isEmpty();
        if (input != output) {
            row = r;
            column = FindEmptyGridColumn(*StringGridPoints, r);
            return true;
        }
    }
    return false;
}

// Selection sort by raw input value that moves blank rows to the end. Inputs 30, blank, 10 become
// 10, blank, 30 after the first pass and 10, 30, blank after the second. The cells must have
// passed ValidateCells, because their text is converted without a further check.
void TFormAuxTable2D::SortPoints()
{
    int row = 0;
    int column = 0;
    // A half-filled row has no settled place, so the rows stay where the user left them until it
    // is completed.
    if (FindIncompleteRow(row, column))
        return;
    int current = StringGridPoints->currentRow();
    for (int a = 1; a < kRows; ++a) {
        bool hasKey = !TrimmedCell(*StringGridPoints, 1, a).isEmpty();
        std::int16_t key = hasKey ? RawValue(m_inputUnits, GetGridCell(*StringGridPoints, 1, a)) : 0;
        int chosen = a;
        for (int b = a + 1; b <= kRows; ++b) {
            const QString text = TrimmedCell(*StringGridPoints, 1, b);
            if (text.isEmpty())
                continue;
            // Compared as raw numbers and not as text, so 9 sorts before 10.
            const std::int16_t value = RawValue(m_inputUnits, text);
            // A blank row takes the first value found below it. The strict comparison leaves equal
            // inputs where they are, and ValidateTable reports those.
            if (!hasKey || value < key) {
                hasKey = true;
                key = value;
                chosen = b;
            }
        }
        if (chosen != a) {
            ExchangeGridRows(*StringGridPoints, a, chosen);
            // Follows the user's row through the swaps, so the cursor ends on the same point even
            // if that point has moved.
            if (current == a)
                current = chosen;
            else if (current == chosen)
                current = a;
        }
    }
    // There may be no current row. The column is at least 1, which keeps the cursor out of the
    // fixed number column.
    if (current >= 1)
        StringGridPoints->setCurrentCell(current, std::max(1, StringGridPoints->currentColumn()));
}

// The order of the steps matters: conversion needs valid cells, SortPoints does nothing while a
// row is incomplete, and the duplicate test looks at neighbours, which finds equal inputs just
// after sorting.
bool TFormAuxTable2D::ValidateTable()
{
    if (!ValidateCells())
        return false;
    int row = 0;
    int column = 0;
    if (FindIncompleteRow(row, column)) {
        Inform(QStringLiteral("One value of a point is blank.\nYou should enter another value in this row, or "
                              "leave the entire row blank."));
        FocusCell(column, row);
        return false;
    }
    SortPoints();
    for (int r = 1; r < kRows; ++r) {
        if (IsGridRowEmpty(*StringGridPoints, r) || IsGridRowEmpty(*StringGridPoints, r + 1))
            continue;
        // Raw values are compared, so two different texts that convert to the same number count as
        // duplicates. With inputs 10, 20, 20 the cursor goes to row 3, the second of the pair.
        if (RawValue(m_inputUnits, GetGridCell(*StringGridPoints, 1, r))
            == RawValue(m_inputUnits, GetGridCell(*StringGridPoints, 1, r + 1))) {
            Inform(QStringLiteral("The table may not contain duplicate source values.\nPlease check the table "
                                  "entries and change or remove one of the points."));
            FocusCell(1, r + 1);
            return false;
        }
    }
    return true;
}

// Checks the dialog and, if that succeeds, moves its fields into m_table. The caller's record is
// not touched here, so Graph and Save As can use this and the dialog can still be cancelled.
bool TFormAuxTable2D::ValidateAndStore()
{
    if (!ValidateHysteresis(nullptr))
        return false;
    if (!m_inputKnown || m_table.Axis.Input.ID <= 0) {
        Inform(QStringLiteral("There is no input channel selected.\nYou should select a source channel to proceed."));
        ButtonSelectSourceChannel->setFocus();
        return false;
    }
    CDeviceConfigHelper* helper = m_config != nullptr ? m_config->GetHelper() : nullptr;
    // Yes returns to the dialog to pick another channel; No keeps the unavailable channel and goes
    // on. The question is skipped when there is no helper to ask.
    if (helper != nullptr && !helper->IsChannelAvailable(m_table.Axis.Input.ID)
        && ShowMessageBox(QStringLiteral("The selected input channel is not being generated.\n\n"
                                         "Do you want to change your selection now ?"),
                          windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1)
               == IDYES) {
        ButtonSelectSourceChannel->setFocus();
        return false;
    }
    if (m_table.Output.ID <= 0) {
        Inform(QStringLiteral("There is no output channel selected.\n\nYou should select an output channel to "
                              "proceed."));
        ButtonSelectOutputChannel->setFocus();
        return false;
    }
    m_table.Axis.Hysteresis = RawValue(m_inputUnits, EditHysteresis->text());
    // Sorting has put the filled rows first, so the last filled row number is also the point
    // count: three filled rows give 3. A blank grid is accepted and gives 0. Entries past the
    // count are zeroed, which clears points left from a longer table.
    m_table.Axis.Count = 0;
    for (int i = 0; i < kRows; ++i) {
        const QString input = TrimmedCell(*StringGridPoints, 1, i + 1);
        if (!input.isEmpty()) {
            m_table.Axis.Count = static_cast<std::int16_t>(i + 1);
            m_table.Axis.Points[i] = RawValue(m_inputUnits, input);
        } else {
            m_table.Axis.Points[i] = 0;
        }
        const QString output = TrimmedCell(*StringGridPoints, 2, i + 1);
        m_table.Values[i] = output.isEmpty() ? 0 : RawValue(m_outputUnits, output);
    }
    return true;
}

void TFormAuxTable2D::ButtonSelectSourceChannelClick()
{
    bool edited = false;
    if (PickChannel(this, m_table.Axis.Input.ID, -1, -1, m_config, &edited))
        UpdateUnits();
    else if (edited)
        ShowChannelNames();
    if (edited)
        ChannelsChanged = true;
}

void TFormAuxTable2D::ButtonSelectOutputChannelClick()
{
    bool edited = false;
    // The picker gets a copy, so m_table still holds the old ID when its ident has to be removed.
    std::int16_t id = m_table.Output.ID;
    if (PickChannelConfirm(this, id, -1, 31, m_config, &edited)) {
        // The old ident goes before the new one is added. In the reverse order, picking the same
        // channel again would end with its removal.
        if (m_config != nullptr)
            m_config->RemoveIdent(m_table.Output.ID);
        m_table.Output.ID = id;
        if (m_config != nullptr)
            m_config->AddIdent(id);
        UpdateUnits();
        // The texts in the output column are read in the new units from now on, so they are
        // checked against them at once.
        if (StringGridPoints->isEnabled())
            ValidateCells();
    } else if (edited) {
        ShowChannelNames();
    }
    // Reported apart from the pick itself, because the list dialog uses it to refresh its channel
    // names even after Cancel.
    if (edited)
        ChannelsChanged = true;
}

void TFormAuxTable2D::EditHysteresisExit()
{
    ValidateHysteresis(EditHysteresis);
}

void TFormAuxTable2D::StringGridPointsExit()
{
    if (ValidateCells())
        SortPoints();
}

// Pasting can fill many cells in one go, so the grid is validated and sorted as it is on leaving
// it.
void TFormAuxTable2D::StringGridPointsTablePasted()
{
    if (ValidateCells())
        SortPoints();
}

bool TFormAuxTable2D::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditHysteresis && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching windows or opening a popup does not count as leaving the field. Moving to
        // Cancel is exempt too, so a bad hysteresis value cannot stand in the way of giving up the
        // edit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && QApplication::focusWidget() != ButtonCancel)
            EditHysteresisExit();
    }
    // The event is passed on in either case, so the field still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

void TFormAuxTable2D::ButtonOkClick()
{
    setResult(0);
    // On failure the dialog stays open with the focus where the check put it, and the caller's
    // record keeps its old contents.
    if (!ValidateAndStore())
        return;
    *m_target = m_table;
    accept();
}

void TFormAuxTable2D::ButtonGraphClick()
{
    // The graph reads m_table and not the grid, so the current entries have to be stored first.
    // Entries that fail the checks open no graph.
    if (!ValidateAndStore())
        return;
    TFormView2DGraph graph(&m_table, this,
                           {MakeTableGraphAxis(EditSourceChannel->text(), m_inputUnits),
                            MakeTableGraphAxis(EditOutputChannel->text(), m_outputUnits), {}});
    ExecDialog(graph);
}

void TFormAuxTable2D::ButtonLoadClick()
{
    // The file is read into a separate record, so a load that is cancelled or fails leaves the
    // current table as it was.
    AUX_TABLE_2D loaded {};
    if (!LoadTableFile(this, AuxTable2DFileType, AuxTable2DFileExtension,
                       [&loaded](std::istream& in) { loaded = ReadAuxTable2D(in); }))
        return;
    // Called before m_table is replaced, because it needs the output ID in use now as well as the
    // loaded one.
    if (TakeLoadedOutput(m_config, m_table.Output.ID, loaded.Output.ID, m_outputUnits))
        m_outputKnown = true;
    m_table = loaded;
    // Refreshes the names, units and cells from the loaded record, which replaces entries not yet
    // stored.
    ShowTable();
}

void TFormAuxTable2D::ButtonSaveAsClick()
{
    // Writes the stored table, so what reaches the file has passed the same checks as OK and is
    // sorted by input.
    if (!ValidateAndStore())
        return;
    SaveTableFile(this, AuxTable2DFileType, AuxTable2DFileExtension,
                  [this](std::ostream& out) { WriteAuxTable2D(m_table, out); });
}

void TFormAuxTable2D::FormClose(bool ok)
{
    // Closes the scope begun in the constructor, passing on whether the output channel's ident
    // changes were accepted.
    m_identChanges.End(ok);
}
