/*
 * Edits the bar graph of a display mode: its channel, filter, shift point, peak hold and tick
 * points. LoadItem brings the record into m_buffer, ShowItem spreads it over the controls,
 * ValidateItem checks them and writes them back to the buffer, and StoreItem hands the buffer on.
 * The bar channel sets m_barUnits, the scale for the tick values and the shift value, so without a
 * known channel those parts are blank and disabled. Channel picks go into the buffer at once,
 * while typed values wait for ValidateItem.
 */
#include "display/windows/display_bar_graph.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/clip_string_grid.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list.h"
#include "device/device_config.h"
#include "display/windows/display_pictures.h"
#include "display/windows/display_rpm_template.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "setup/minmax/min_max_controls.h"
#include "setup/tables/table_grid_events.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using namespace display_records;

// Column 0 holds the fixed row captions, so the editable columns start at 1.
constexpr int kNumberColumn = 1;
constexpr int kValueColumn = 2;

template <class Control>
Control* Named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

QLabel* Caption(const QString& text, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (buddy != nullptr)
        label->setBuddy(buddy);
    return label;
}

// A neutral scale for when no channel is known, so that m_barUnits can be used at any time.
DisplayUnits UnitlessUnits()
{
    return DisplayUnits(22, 0, 0, -1);
}

} // namespace

// Builds the controls, connects them and then calls FormCreate. The record is not read in this
// body; ShowItem is what fills the controls.
TFormDisplayBarGraph::TFormDisplayBarGraph(CDeviceConfig* config, QWidget* owner, int mode)
    : TFormDisplayModeTabs(config, owner, mode), m_barUnits(UnitlessUnits()), m_holdUnits(2, 2, -1, -1)
{
    setObjectName(QStringLiteral("TFormDisplayBarGraph"));
    Image->setPixmap(DisplayPicture(DisplayPart::BarGraph));

    GroupBoxChannel = Named(new QGroupBox(QStringLiteral("Channel"), this), "GroupBoxChannel");
    ChannelEdit = MakeChannelField("ChannelEdit", GroupBoxChannel);
    ChannelSelectButton = MakeDialogButton(QStringLiteral("S&elect..."), "ChannelSelectButton", GroupBoxChannel);
    ChannelLabel = Named(Caption(QStringLiteral("Channel :"), GroupBoxChannel), "ChannelLabel");
    LabelEdit = Named(new TStdEdit(GroupBoxChannel), "LabelEdit");
    LabelLabel = Named(Caption(QStringLiteral("&Label :"), GroupBoxChannel, LabelEdit), "LabelLabel");
    auto* channel = new QGridLayout(GroupBoxChannel);
    channel->addWidget(ChannelLabel, 0, 0);
    channel->addWidget(ChannelEdit, 0, 1);
    channel->addWidget(ChannelSelectButton, 0, 2);
    channel->addWidget(LabelLabel, 1, 0);
    channel->addWidget(LabelEdit, 1, 1);
    // The label row is built but not offered, and ValidateItem clears the label in the record to
    // match.
    for (QWidget* hidden : {static_cast<QWidget*>(ChannelLabel), static_cast<QWidget*>(LabelLabel),
                            static_cast<QWidget*>(LabelEdit)})
        hidden->hide();

    auto* filterBox = Named(new QGroupBox(QStringLiteral("Filter"), this), "GroupBox2");
    FilterEdit = Named(new TStdEdit(filterBox), "FilterEdit");
    FilterEdit->setMaximumWidth(60);
    auto* filter = new QHBoxLayout(filterBox);
    filter->addWidget(Caption(QStringLiteral("&Time constant :"), filterBox, FilterEdit));
    filter->addWidget(FilterEdit);
    filter->addWidget(Caption(QStringLiteral("msec"), filterBox));
    filter->addStretch();

    GroupBoxShiftPoint = Named(new QGroupBox(QStringLiteral("Shift Point"), this), "GroupBoxShiftPoint");
    SPShowCheckBox =
        Named(new TStdCheckBox(QStringLiteral("Show &Shift Point indicator"), GroupBoxShiftPoint), "SPShowCheckBox");
    SPValueRadioButton = Named(new TStdRadioButton(QStringLiteral("&Value :"), GroupBoxShiftPoint), "SPValueRadioButton");
    SPValueEdit = Named(new TStdEdit(GroupBoxShiftPoint), "SPValueEdit");
    SPValueEdit->setMaximumWidth(80);
    SPValueLabel = Named(new QLabel(GroupBoxShiftPoint), "SPValueLabel");
    SPChannelRadioButton =
        Named(new TStdRadioButton(QStringLiteral("&Channel :"), GroupBoxShiftPoint), "SPChannelRadioButton");
    SPChannelEdit = MakeChannelField("SPChannelEdit", GroupBoxShiftPoint);
    SPChannelSelectButton =
        MakeDialogButton(QStringLiteral("Select..."), "SPChannelSelectButton", GroupBoxShiftPoint);
    SPModeComboBox = Named(new TStdComboBox(GroupBoxShiftPoint), "SPModeComboBox");
    auto* shift = new QGridLayout(GroupBoxShiftPoint);
    shift->addWidget(SPShowCheckBox, 0, 0, 1, 4);
    shift->addWidget(SPValueRadioButton, 1, 0);
    shift->addWidget(SPValueEdit, 1, 1);
    shift->addWidget(SPValueLabel, 1, 2);
    shift->addWidget(SPChannelRadioButton, 2, 0);
    shift->addWidget(SPChannelEdit, 2, 1, 1, 2);
    shift->addWidget(SPChannelSelectButton, 2, 3);
    shift->addWidget(Caption(QStringLiteral("&Mode: "), GroupBoxShiftPoint, SPModeComboBox), 3, 0);
    shift->addWidget(SPModeComboBox, 3, 1);

    GroupBoxTickPoints = Named(new QGroupBox(QStringLiteral("Tick Points"), this), "GroupBoxTickPoints");
    TickStringGrid = Named(new TClipStringGrid(GroupBoxTickPoints), "TickStringGrid");
    TickStringGrid->setRowCount(1 + kTickCount);
    TickStringGrid->setColumnCount(3);
    TickStringGrid->SetFixedRows(1);
    TickStringGrid->SetFixedCols(1);
    TickStringGrid->horizontalHeader()->hide();
    TickStringGrid->verticalHeader()->hide();
    TickStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TickStringGrid->verticalHeader()->setDefaultSectionSize(TickStringGrid->fontMetrics().height() + 6);
    TickStringGrid->horizontalHeader()->setStretchLastSection(true);
    TickStringGrid->setColumnWidth(0, 50);
    TickStringGrid->setColumnWidth(1, 70);
    // High enough for the heading row and all the ticks, so the table needs no scrolling.
    TickStringGrid->setMinimumSize(220, (1 + kTickCount) * TickStringGrid->verticalHeader()->defaultSectionSize() + 4);
    TickSelectButton = MakeDialogButton(QStringLiteral("Se&lect..."), "TickSelectButton", GroupBoxTickPoints);
    auto* ticks = new QVBoxLayout(GroupBoxTickPoints);
    ticks->addWidget(TickStringGrid);
    ticks->addWidget(TickSelectButton, 0, Qt::AlignLeft);

    GroupBoxPeakHold = Named(new QGroupBox(QStringLiteral("Peak Hold Indicator"), this), "GroupBoxPeakHold");
    PHIShowCheckBox =
        Named(new TStdCheckBox(QStringLiteral("Show &Peak hold indicator"), GroupBoxPeakHold), "PHIShowCheckBox");
    PHIEdit = Named(new TStdEdit(GroupBoxPeakHold), "PHIEdit");
    PHIEdit->setMaximumWidth(60);
    PHILabel = Named(Caption(QStringLiteral("Hol&d Time :"), GroupBoxPeakHold, PHIEdit), "PHILabel");
    PHIUnitsLabel = Named(Caption(QStringLiteral("sec"), GroupBoxPeakHold), "PHIUnitsLabel");
    PHIAboveCheckBox = Named(new TStdCheckBox(QStringLiteral("Show only &above the shift point"), GroupBoxPeakHold),
                             "PHIAboveCheckBox");
    auto* peak = new QGridLayout(GroupBoxPeakHold);
    peak->addWidget(PHIShowCheckBox, 0, 0, 1, 4);
    peak->addWidget(PHILabel, 1, 0);
    peak->addWidget(PHIEdit, 1, 1);
    peak->addWidget(PHIUnitsLabel, 1, 2);
    peak->addWidget(PHIAboveCheckBox, 2, 0, 1, 4);
    peak->setColumnStretch(3, 1);

    // Left empty and hidden again by InitialiseItemControls, which shows the full shift point
    // group instead.
    GroupBoxShiftPointSimple = Named(new QGroupBox(QStringLiteral("Shift Point"), this), "GroupBoxShiftPointSimple");

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(GroupBoxChannel);
    left->addWidget(filterBox);
    left->addWidget(GroupBoxShiftPoint);
    left->addWidget(GroupBoxShiftPointSimple);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(GroupBoxTickPoints);
    right->addWidget(GroupBoxPeakHold);
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(right);
    ItemLayout()->addLayout(columns);

    connect(ChannelSelectButton, &QPushButton::clicked, this, [this] { ChannelSelectButtonClick(); });
    OnDoubleClick(ChannelEdit, [this] { ChannelSelectButtonClick(); });
    connect(SPChannelSelectButton, &QPushButton::clicked, this, [this] { SPChannelSelectButtonClick(); });
    // Unlike the bar channel above, this field is disabled while the shift point is off or set by
    // value, so the double click has to test for that.
    OnDoubleClick(SPChannelEdit, [this] {
        if (SPChannelEdit->isEnabled())
            SPChannelSelectButtonClick();
    });
    // The box and both radio buttons share one handler, because it works out every enabled state
    // afresh from what is checked.
    connect(SPShowCheckBox, &QCheckBox::clicked, this, [this] { SPShowCheckBoxClick(); });
    connect(SPValueRadioButton, &QRadioButton::clicked, this, [this] { SPShowCheckBoxClick(); });
    connect(SPChannelRadioButton, &QRadioButton::clicked, this, [this] { SPShowCheckBoxClick(); });
    connect(PHIShowCheckBox, &QCheckBox::clicked, this, [this] { PHIShowCheckBoxClick(); });
    connect(TickSelectButton, &QPushButton::clicked, this, [this] { TickSelectButtonClick(); });
    SPValueEdit->installEventFilter(this);
    PHIEdit->installEventFilter(this);
    m_gridEvents = new CTableGridEvents(TickStringGrid, ButtonCancel);
    // The result of the check goes back to the grid events, so the selection handler learns
    // whether the cells are valid.
    m_gridEvents->OnSelectCell = [this] { return CheckTickCells(); };
    // Sorting waits until the grid is left, so rows do not move while points are being entered.
    // Invalid cells are not sorted.
    m_gridEvents->OnExit = [this] {
        if (CheckTickCells())
            SortTicks();
    };
    m_gridEvents->OnEnterWhileEditing = [this] { CheckTickCells(); };
    // By now the controls and grid events exist. The item methods of this class use them, so none
    // of those may run earlier.
    FormCreate();
}

TFormDisplayBarGraph::~TFormDisplayBarGraph() = default;

// Gives a writable view of m_buffer even from const methods; a write through it changes the buffer
// directly.
CDisplayBytes TFormDisplayBarGraph::Record() const
{
    return CDisplayBytes(const_cast<std::uint8_t*>(m_buffer.data()), m_buffer.size());
}

void TFormDisplayBarGraph::InitialiseItemControls()
{
    HelpContext = 1052;
    GroupBoxShiftPointSimple->hide();
    GroupBoxPeakHold->show();
    GroupBoxShiftPoint->show();
}

// Takes the whole record, so fields that are not touched later go back in StoreItem as they came.
void TFormDisplayBarGraph::LoadItem()
{
    LoadPart(kBarGraph, m_buffer.data(), m_buffer.size());
}

void TFormDisplayBarGraph::StoreItem()
{
    StorePart(kBarGraph, m_buffer.data(), m_buffer.size());
}

// Trimmed, so a cell holding only spaces counts as blank in all the tick checks.
QString TFormDisplayBarGraph::Cell(int column, int row) const
{
    return GetGridCell(*TickStringGrid, column, row).trimmed();
}

// Fills the controls from the buffer, and also corrects the buffer: settings that cannot apply
// without a known channel, or without both indicators shown, are cleared. It can be called again
// after a channel change.
void TFormDisplayBarGraph::ShowItem()
{
    const CDisplayBytes record = Record();
    {
        const QSignalBlocker blocker(SPModeComboBox);
        SPModeComboBox->clear();
        for (const char* mode : {"Normal", "Blink", "Inverse"})
            SPModeComboBox->addItem(QString::fromLatin1(mode), QVariant(SPModeComboBox->count()));
        SelectComboObjectOrFirst(*SPModeComboBox, record.Int16(kShiftMode));
    }
    ScaleAndFitGrid(*TickStringGrid, false);
    SetGridCell(*TickStringGrid, 0, 0, QStringLiteral("Tick"));
    SetGridCell(*TickStringGrid, kNumberColumn, 0, QStringLiteral("Number"));
    for (int row = 1; row <= kTickCount; ++row)
        SetGridCell(*TickStringGrid, 0, row, QString::number(row));

    const std::int16_t id = record.Int16(kBarChannel);
    ShowChannelName(Config(), ChannelEdit, id);
    // Reset first, so a failed lookup cannot leave the previous channel's scale in use.
    m_barUnits = UnitlessUnits();
    m_channelKnown = false;
    CHANNEL_LIST_ENTRY channel {};
    const ChannelList* channels = Config() != nullptr ? Config()->GetChannelList() : nullptr;
    if (id > 0 && channels != nullptr && channels->TryGetChannel(id, channel)) {
        // A channel whose units cannot be built is treated like an unknown one: m_channelKnown
        // stays false and the neutral scale remains.
        try {
            m_barUnits = DisplayUnits(channel.DataType, channel.Units, channel.DecimalExponent, -1);
            m_channelKnown = true;
        } catch (const Exception&) {
        }
    }
    if (m_channelKnown) {
        SetGridCell(*TickStringGrid, kValueColumn, 0, AnsiToUnicode(m_barUnits.GetAbbreviation()));
        TickStringGrid->setEnabled(true);
        ShowTicks();
        // The template dialog is offered for these two channel ids only.
        TickSelectButton->setEnabled(id == 1 || id == 8865);
        SPValueEdit->setText(AnsiToUnicode(m_barUnits.Raw16ToText(record.Int16(kShiftValue), false)));
        SPValueLabel->setText(AnsiToUnicode(m_barUnits.GetBracketedAbbreviation(true)));
        ShowChannelName(Config(), SPChannelEdit, record.Int16(kShiftChannel));
    } else {
        SetGridCell(*TickStringGrid, kValueColumn, 0, QString());
        TickStringGrid->setEnabled(false);
        TickSelectButton->setEnabled(false);
        // Shift point and peak hold are switched off in the record too, so that the checkboxes
        // below come up clear. The ticks are only blanked on screen; ValidateItem skips a disabled
        // grid and their stored values stay.
        record.SetInt16(kShiftSource, 0);
        record.SetInt16(kPeakHoldTime, 0);
        ClearStringGrid(*TickStringGrid);
        SPValueEdit->clear();
        SPValueLabel->clear();
        SPChannelEdit->clear();
    }

    // Source 1 is a fixed value and 2 is a channel; anything else means no shift point. In that
    // last case the value button is preselected for when the indicator is turned on.
    const std::int16_t source = record.Int16(kShiftSource);
    (source == 2 ? SPChannelRadioButton : SPValueRadioButton)->setChecked(true);
    SPShowCheckBox->setChecked(source == 1 || source == 2);
    SPShowCheckBox->setEnabled(m_channelKnown);
    // Called by hand because setChecked sends no clicked signal.
    SPShowCheckBoxClick();

    PHIShowCheckBox->setEnabled(m_channelKnown);
    PHIShowCheckBox->setChecked(record.Int16(kPeakHoldTime) > 0);
    PHIEdit->setText(AnsiToUnicode(m_holdUnits.Raw16ToText(record.Int16(kPeakHoldTime), false)));
    // "Only above the shift point" has a meaning just when both the peak hold and the shift point
    // are shown.
    const bool bothShown = PHIShowCheckBox->isEnabled() && PHIShowCheckBox->isChecked() && SPShowCheckBox->isEnabled()
        && SPShowCheckBox->isChecked();
    PHIAboveCheckBox->setEnabled(bothShown);
    if (!bothShown)
        record.SetInt16(kPeakHoldAbove, 0);
    // Set from the record only now, because SPShowCheckBoxClick above ran before the peak hold box
    // was up to date and may have unticked this one.
    PHIAboveCheckBox->setChecked(record.Int16(kPeakHoldAbove) != 0);
    PHIShowCheckBoxClick();

    FilterEdit->setEnabled(m_channelKnown);
    // Read as unsigned, so a stored 40000 appears as 40000 and not as a negative number.
    FilterEdit->setText(QString::number(record.UInt16(kBarFilter)));
}

// Writes the record's ticks into the grid. Each field is two bytes, so tick index 3 is read 6
// bytes into each array and shown in row 4. Numbers above 19 mean no tick number and show as
// blank.
void TFormDisplayBarGraph::ShowTicks()
{
    const CDisplayBytes record = Record();
    for (int i = 0; i < kTickCount; ++i) {
        const std::int16_t number = record.Int16(kTickNumbers + 2 * i);
        SetGridCell(*TickStringGrid, kNumberColumn, i + 1, number > 19 ? QString() : QString::number(number));
        SetGridCell(*TickStringGrid, kValueColumn, i + 1,
                    AnsiToUnicode(m_barUnits.Raw16ToText(record.Int16(kTickValues + 2 * i), false)));
    }
}

// Works out the enabled state of the shift point controls, and of the peak hold option that
// depends on them, from the boxes as they stand. It does not touch the record, so ShowItem can
// call it while loading.
void TFormDisplayBarGraph::SPShowCheckBoxClick()
{
    const bool shown = SPShowCheckBox->isEnabled() && SPShowCheckBox->isChecked();
    SPValueRadioButton->setEnabled(shown);
    SPChannelRadioButton->setEnabled(shown);
    SPModeComboBox->setEnabled(shown);
    const bool above = shown && PHIShowCheckBox->isEnabled() && PHIShowCheckBox->isChecked();
    PHIAboveCheckBox->setEnabled(above);
    if (!above)
        PHIAboveCheckBox->setChecked(false);
    // The buttons' own enabled state was set above and is used here, so a hidden indicator
    // disables both the value and the channel controls.
    const bool byValue = SPValueRadioButton->isChecked();
    SPValueEdit->setEnabled(byValue && SPValueRadioButton->isEnabled());
    SPValueLabel->setEnabled(byValue && SPValueRadioButton->isEnabled());
    SPChannelEdit->setEnabled(!byValue && SPChannelRadioButton->isEnabled());
    SPChannelSelectButton->setEnabled(!byValue && SPChannelRadioButton->isEnabled());
}

// The counterpart of SPShowCheckBoxClick for the peak hold; both apply the same condition to the
// "above" box, so the order of clicks makes no difference.
void TFormDisplayBarGraph::PHIShowCheckBoxClick()
{
    const bool shown = PHIShowCheckBox->isEnabled() && PHIShowCheckBox->isChecked();
    PHIEdit->setEnabled(shown);
    PHILabel->setEnabled(shown);
    PHIUnitsLabel->setEnabled(shown);
    const bool above = shown && SPShowCheckBox->isEnabled() && SPShowCheckBox->isChecked();
    PHIAboveCheckBox->setEnabled(above);
    if (!above)
        PHIAboveCheckBox->setChecked(false);
    if (!shown)
        return;
    try {
        // An empty hold time counts as none.
        const QString text = PHIEdit->text().trimmed();
        // A stored time of 0 means that the peak hold is off, so turning it on with a blank or
        // zero time fills in 2 seconds. The conversion to raw and back gives the text the field's
        // usual form.
        if (text.isEmpty() || m_holdUnits.TextToRaw16(UnicodeToAnsi(text)) == 0)
            PHIEdit->setText(AnsiToUnicode(m_holdUnits.Raw16ToText(m_holdUnits.TextToRaw16("2"), false)));
    } catch (const Exception&) {
        // Left for the check on OK.
    }
}

// Rewrites the typed value the way its raw number will read back, so the user sees what is going
// to be stored. Text that cannot be converted is left for ValidateItem to report.
void TFormDisplayBarGraph::SPValueEditExit()
{
    try {
        SPValueEdit->setText(
            AnsiToUnicode(m_barUnits.Raw16ToText(m_barUnits.TextToRaw16(UnicodeToAnsi(SPValueEdit->text())), false)));
    } catch (const Exception&) {
    }
}

void TFormDisplayBarGraph::PHIEditExit()
{
    try {
        PHIEdit->setText(
            AnsiToUnicode(m_holdUnits.Raw16ToText(m_holdUnits.TextToRaw16(UnicodeToAnsi(PHIEdit->text())), false)));
    } catch (const Exception&) {
    }
}

bool TFormDisplayBarGraph::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == SPValueEdit)
            SPValueEditExit();
        else if (watched == PHIEdit)
            PHIEditExit();
    }
    // Other events, and the focus events themselves, still go to the base class.
    return TFormDisplayModeTabs::eventFilter(watched, event);
}

void TFormDisplayBarGraph::SelectAndEdit(int column, int row)
{
    SelectGridCell(*TickStringGrid, column, row);
    TickStringGrid->setFocus();
    StartGridCellEdit(*TickStringGrid);
}

// Checks every tick cell, not just the one being left, and rewrites entries in their normal form.
// Blank cells pass here; rows that are half filled are dealt with by CheckTicks. On the first bad
// cell it opens that cell for editing and returns false.
bool TFormDisplayBarGraph::CheckTickCells()
{
    for (int row = 1; row <= kTickCount; ++row)
        for (int column = kNumberColumn; column <= kValueColumn; ++column) {
            QString text = Cell(column, row);
            if (text.isEmpty())
                continue;
            const QString name = QStringLiteral("Row %1").arg(row);
            bool valid = false;
            if (column == kNumberColumn) {
                // The first three rows take numbers from 0 to 9 and the others from 0 to 19, so 12
                // is refused in row 3 and accepted in row 4.
                valid = ValidateInteger(text, 0, row <= 3 ? 9 : 19, name, this);
                if (valid)
                    text = QString::number(text.toInt());
            } else {
                valid = ValidateUnitsShort(text, -32768, 32767, name, this, m_barUnits, false);
            }
            if (!valid) {
                SelectAndEdit(column, row);
                return false;
            }
            // Compared with the untrimmed cell, so " 7" is replaced by "7", while a cell that is
            // already right is not written again.
            if (text != GetGridCell(*TickStringGrid, column, row))
                SetGridCell(*TickStringGrid, column, row, text);
        }
    return true;
}

// Finds a number without a value. The reverse, a value without a number, is not reported. Rows
// count from 1, so callers test for a result above 0.
int TFormDisplayBarGraph::FindHalfBlankRow() const
{
    for (int row = 1; row <= kTickCount; ++row)
        if (!Cell(kNumberColumn, row).isEmpty() && Cell(kValueColumn, row).isEmpty())
            return row;
    return -1;
}

// Runs the full check for OK. Half-filled rows have to be dealt with before the sort, because
// SortTicks does nothing while one exists, and the duplicate test relies on sorted rows.
bool TFormDisplayBarGraph::CheckTicks()
{
    if (!CheckTickCells())
        return false;
    const int halfBlank = FindHalfBlankRow();
    if (halfBlank > 0) {
        ShowMessageBox(QStringLiteral("One value of a point is blank.\nYou should enter another value in this row, "
                                      "or leave the entire row blank."),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
        SelectAndEdit(kValueColumn, halfBlank);
        return false;
    }
    SortTicks();
    // After sorting, equal values are neighbours and blank ones lie at the end, so comparing each
    // row with the next is enough.
    for (int row = 1; row < kTickCount; ++row) {
        const QString a = Cell(kValueColumn, row);
        const QString b = Cell(kValueColumn, row + 1);
        if (a.isEmpty() || b.isEmpty())
            continue;
        // Raw numbers are compared, not texts, so two spellings of the same value count as
        // duplicates.
        if (m_barUnits.TextToRaw16(UnicodeToAnsi(a)) == m_barUnits.TextToRaw16(UnicodeToAnsi(b))) {
            ShowMessageBox(QStringLiteral("The table may not contain duplicate values.\nPlease check the table "
                                          "entries and change or remove one of the points."),
                           windowTitle(), MB_OK | MB_ICONINFORMATION);
            SelectAndEdit(kValueColumn, row + 1);
            return false;
        }
    }
    return true;
}

// Sorts the rows by value, smallest first, with blank values at the end. It waits while a number
// still lacks its value, since that row would otherwise sink to the bottom before the user has
// finished it.
void TFormDisplayBarGraph::SortTicks()
{
    if (FindHalfBlankRow() > 0)
        return;
    // Gives false for a blank or unreadable value, and the row then sorts behind all readable
    // ones.
    const auto value = [this](int row, std::int16_t& raw) {
        const QString text = Cell(kValueColumn, row);
        if (text.isEmpty())
            return false;
        try {
            raw = m_barUnits.TextToRaw16(UnicodeToAnsi(text));
            return true;
        } catch (const Exception&) {
            return false;
        }
    };
    const int current = TickStringGrid->currentRow();
    // Tracks where the selected row ends up, so the selection can stay on the same point.
    int followed = current;
    // Each pass brings the smallest remaining value up to row i. With 30, blank, 10 in the first
    // rows and the rest blank, the first pass moves 10 to row 1 and gives 10, 30, blank; later
    // passes change nothing.
    for (int i = 1; i <= kTickCount; ++i) {
        int smallest = -1;
        std::int16_t least = 0;
        for (int j = i + 1; j <= kTickCount; ++j) {
            std::int16_t raw = 0;
            if (value(j, raw) && (smallest < 0 || raw < least)) {
                smallest = j;
                least = raw;
            }
        }
        std::int16_t here = 0;
        // A row stays when nothing below has a value or its own is no larger. Equal values
        // therefore keep their order.
        if (smallest < 0 || (value(i, here) && here <= least))
            continue;
        // The row moves up to i with both its cells; the rows between move down.
        const QString number = GetGridCell(*TickStringGrid, kNumberColumn, smallest);
        const QString text = GetGridCell(*TickStringGrid, kValueColumn, smallest);
        // Runs from the bottom up so that each row is copied before it is overwritten. The moved
        // row's own cells were saved above.
        for (int row = smallest; row > i; --row) {
            SetGridCell(*TickStringGrid, kNumberColumn, row, GetGridCell(*TickStringGrid, kNumberColumn, row - 1));
            SetGridCell(*TickStringGrid, kValueColumn, row, GetGridCell(*TickStringGrid, kValueColumn, row - 1));
        }
        SetGridCell(*TickStringGrid, kNumberColumn, i, number);
        SetGridCell(*TickStringGrid, kValueColumn, i, text);
        // The selection goes with the moved row, or one row down if it lay in the shifted stretch.
        // With row 3 moved to 1, a selection on 3 becomes 1 and one on 1 becomes 2.
        if (followed == smallest)
            followed = i;
        else if (followed >= i && followed < smallest)
            ++followed;
    }
    if (followed != current && followed > 0)
        TickStringGrid->setCurrentCell(followed, TickStringGrid->currentColumn());
}

// Runs every check before the first write, so a false return leaves the record as it was, although
// CheckTicks may already have sorted the grid. Blank hold time and filter are accepted and stored
// as 0.
bool TFormDisplayBarGraph::ValidateItem()
{
    // A disabled shift value is not checked, so leftover text cannot block OK while the shift
    // point is off or comes from a channel.
    if (SPValueEdit->isEnabled()
        && !ValidateUnitsShortEdit(SPValueEdit, -32768, 32767, QStringLiteral("shift point value"), this, m_barUnits,
                                   true, false))
        return false;
    if (!PHIEdit->text().trimmed().isEmpty()
        && !ValidateUnitsShortEdit(PHIEdit, 0, 32767, QStringLiteral("hold time"), this, m_holdUnits, true, false))
        return false;
    if (!FilterEdit->text().trimmed().isEmpty()
        && !ValidateIntegerEdit(FilterEdit, 0, 65535, QStringLiteral("filter"), this, true))
        return false;
    if (!CheckTicks())
        return false;

    const CDisplayBytes record = Record();
    record.Zero(kBarLabel, kLabelSize);
    const bool peakHold = PHIShowCheckBox->isEnabled() && PHIShowCheckBox->isChecked();
    const QString hold = PHIEdit->text().trimmed();
    // The time doubles as the on/off state: 0 is stored when the box is clear, and ShowItem ticks
    // the box only for a time above 0.
    record.SetInt16(kPeakHoldTime, peakHold && !hold.isEmpty() ? m_holdUnits.TextToRaw16(UnicodeToAnsi(hold)) : 0);
    record.SetInt16(kPeakHoldAbove, PHIAboveCheckBox->isChecked() ? 1 : 0);
    if (SPShowCheckBox->isEnabled() && SPShowCheckBox->isChecked()) {
        if (SPValueRadioButton->isChecked()) {
            record.SetInt16(kShiftSource, 1);
            record.SetInt16(kShiftValue, m_barUnits.TextToRaw16(UnicodeToAnsi(SPValueEdit->text())));
            // Choosing a fixed value drops any channel picked earlier.
            record.SetInt16(kShiftChannel, 0);
        } else {
            // The channel id needs no write here, because SPChannelSelectButtonClick stored it
            // when it was picked.
            record.SetInt16(kShiftSource, 2);
        }
    } else {
        record.SetInt16(kShiftSource, 0);
        record.SetInt16(kPeakHoldAbove, 0);
        record.SetInt16(kShiftChannel, 0);
    }
    record.SetInt16(kShiftMode, SPModeComboBox->currentIndex() >= 0 ? GetComboObject(*SPModeComboBox) : 0);
    // A disabled grid was blanked for want of a known channel. Writing it back would replace the
    // stored ticks with empty ones.
    if (TickStringGrid->isEnabled())
        for (int i = 0; i < kTickCount; ++i) {
            const QString number = Cell(kNumberColumn, i + 1);
            const QString value = Cell(kValueColumn, i + 1);
            // 0 is a valid tick number, so a blank cell needs its own marker.
            record.SetInt16(kTickNumbers + 2 * i, number.isEmpty() ? kNoTickNumber : number.toInt());
            record.SetInt16(kTickValues + 2 * i, value.isEmpty() ? 0 : m_barUnits.TextToRaw16(UnicodeToAnsi(value)));
        }
    const QString filter = FilterEdit->text().trimmed();
    // Values up to 65535 use all 16 bits: 40000 is stored as 0x9C40 and ShowItem reads it back
    // unsigned as 40000.
    record.SetInt16(kBarFilter, filter.isEmpty() ? 0 : filter.toInt());
    return true;
}

// Stores the picked channel and reloads everything, because tick values, shift value and headings
// depend on the channel's scale. Raw tick values stay in the record and are shown in the new
// units.
void TFormDisplayBarGraph::ChannelSelectButtonClick()
{
    std::int16_t id = Record().Int16(kBarChannel);
    bool edited = false;
    const bool picked = PickChannel(this, id, 1, 35, Config(), &edited);
    if (picked)
        Record().SetInt16(kBarChannel, id);
    if (picked || edited)
        ShowItem();
    if (edited)
        RefreshNeeded = 1;
}

// Stores the shift channel at once. The scale comes from the bar channel, so no full reload is
// needed; after edits in the picker just the two channel names are shown again, and typed values
// stay on screen.
void TFormDisplayBarGraph::SPChannelSelectButtonClick()
{
    std::int16_t id = Record().Int16(kShiftChannel);
    bool edited = false;
    if (PickChannel(this, id, 6005, 6, Config(), &edited)) {
        Record().SetInt16(kShiftChannel, id);
        ShowChannelName(Config(), SPChannelEdit, id);
    }
    if (edited) {
        ShowChannelName(Config(), ChannelEdit, Record().Int16(kBarChannel));
        ShowChannelName(Config(), SPChannelEdit, Record().Int16(kShiftChannel));
        RefreshNeeded = 1;
    }
}

void TFormDisplayBarGraph::TickSelectButtonClick()
{
    // The dialog works on this buffer and on the bar's scale, so after it is accepted the ticks
    // are simply read from the buffer again.
    TFormDisplayRPMTemplate templates(m_buffer.data(), this, m_barUnits);
    if (ExecDialog(templates) == QDialog::Accepted)
        ShowTicks();
}
