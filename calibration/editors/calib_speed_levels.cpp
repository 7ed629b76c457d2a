/*
 * Converts a pin's speed calibration between the stored threshold codes and periods and the volts
 * and speeds shown in the window. FormShow loads it into m_rows and m_hallVolts, the sensor type
 * decides which of the two can be edited, and ButtonOKClick checks the input and writes it back.
 * Each row keeps the text last shown beside its value, and a cell is converted again only when its
 * text differs. While m_updating is set the type handler does nothing; while m_checking is set the
 * grid's callbacks don't start a second check.
 */
#include "calibration/editors/calib_speed_levels.h"

#include "app/controls/clip_string_grid.h"
#include "app/controls/std_controls.h"
#include "calibration/calibration_factory.h"
#include "calibration/editors/calibrate_table_and_graph.h"
#include "calibration/editors/speed_conversions.h"
#include "calibration/pin_helpers.h"
#include "channels/dictionary/channel_list_entry.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "foundation/grid_helpers.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/registry.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kRegistryKey = QStringLiteral("Speed Levels Form");
const QString kSplitterValue = QStringLiteral("SplitterPosition");
constexpr int kDesignedWidth = 560;
constexpr int kDesignedHeight = 440;
constexpr int kSpeedColumn = 0;
constexpr int kLevelColumn = 1;

// The calibration is fetched again after the factory call, because the factory puts the new one on
// the pin. A null pin gives null, so the users of m_speedCal test it first.
ISpeedCalibration* SpeedCalibrationOf(IInputPin* pin)
{
    if (!pin)
        return nullptr;
    if (!pin->GetCalibration())
        CSingleton<CCalibrationFactory>::Instance()->CreateDefaultForPin(pin);
    return InterfaceOf<ISpeedCalibration>(pin->GetCalibration());
}

// A null pin is treated like one that is not a speed input.
DisplayUnits LevelUnits(const IInputPin* pin)
{
    return DisplayUnits(16, 1, 0, pin && pin->IsSpeed() ? 3 : 0);
}

// Units come from the pin's channel entry; a null pin or one without an entry gets the fixed set
// below.
DisplayUnits SpeedUnits(const IInputPin* pin)
{
    CHANNEL_LIST_ENTRY entry {};
    if (pin && pin->GetChannelEntry(&entry))
        return DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
    return DisplayUnits(22, 0, 0, 1);
}

// A conversion that fails gives 0, which is shown and stored.
double LevelOfCode(const IInputPin* pin, std::int32_t code)
{
    double volts = 0.0;
    if (!pin || !ThresholdCountsToVolts(pin->GetInputType(), code, volts))
        return 0.0;
    return volts;
}

std::int32_t CodeOfLevel(const IInputPin* pin, double volts)
{
    std::int32_t code = 0;
    if (pin)
        VoltsToThresholdCounts(pin->GetInputType(), volts, code);
    return code;
}

double SpeedOfPeriod(const IInputPin* pin, std::int32_t period)
{
    double speed = 0.0;
    return PeriodToSpeed(pin, period, speed) ? speed : 0.0;
}

std::int32_t PeriodOfSpeed(const IInputPin* pin, double speed)
{
    std::int32_t period = 0;
    return SpeedToPeriod(pin, speed, period) ? period : 0;
}

QString Ansi(const std::string& text)
{
    return AnsiToUnicode(text);
}

} // namespace

// Each initializer works from the pin argument, so none depends on the order in which the members
// are built. The units have to exist before the body runs, since labels and column heads take
// their abbreviations. The calibration's values are filled in later, by FormShow.
TFormKVRCalibSpeedLevels::TFormKVRCalibSpeedLevels(QWidget* owner, IInputPin* pin)
    : TSetupDialog(owner), m_pin(pin), m_speedCal(SpeedCalibrationOf(pin)), m_levelUnits(LevelUnits(pin)),
      m_speedUnits(SpeedUnits(pin)), m_thresholdUnits(LevelUnits(pin))
{
    HelpContext = 1046;
    setObjectName("FormKVRCalibSpeedLevels");
    setWindowTitle("Speed sensor calibration");

    GroupBoxSensorType = new QGroupBox("Select Sensor type", this);
    GroupBoxSensorType->setObjectName("GroupBoxSensorType");
    LabelType = new QLabel("&Type :", GroupBoxSensorType);
    LabelType->setObjectName("LabelType");
    ComboBoxType = new TStdComboBox(GroupBoxSensorType);
    ComboBoxType->setObjectName("ComboBoxType");
    LabelType->setBuddy(ComboBoxType);
    LabelHallVoltageThreshold = new QLabel("&Hall Voltage Threshold :", GroupBoxSensorType);
    LabelHallVoltageThreshold->setObjectName("LabelHallVoltageThreshold");
    EditHallVoltageThreshold = new TStdEdit(GroupBoxSensorType);
    EditHallVoltageThreshold->setObjectName("EditHallVoltageThreshold");
    LabelHallVoltageThreshold->setBuddy(EditHallVoltageThreshold);
    LabelHallVoltageThresholdUnits = new QLabel(Ansi(m_thresholdUnits.GetAbbreviation()), GroupBoxSensorType);
    LabelHallVoltageThresholdUnits->setObjectName("LabelHallVoltageThresholdUnits");
    auto* sensorLayout = new QGridLayout(GroupBoxSensorType);
    sensorLayout->addWidget(LabelType, 0, 0);
    sensorLayout->addWidget(ComboBoxType, 0, 1);
    sensorLayout->addWidget(LabelHallVoltageThreshold, 1, 0);
    sensorLayout->addWidget(EditHallVoltageThreshold, 1, 1);
    sensorLayout->addWidget(LabelHallVoltageThresholdUnits, 1, 2);
    sensorLayout->setColumnStretch(3, 1);

    GroupBoxCalTable = new QGroupBox("Magnetic Levels calibration", this);
    GroupBoxCalTable->setObjectName("GroupBoxCalTable");
    PanelGraphPlaceholder = new QWidget(GroupBoxCalTable);
    PanelGraphPlaceholder->setObjectName("PanelGraphPlaceholder");
    auto* tableLayout = new QVBoxLayout(GroupBoxCalTable);
    tableLayout->addWidget(PanelGraphPlaceholder);
    Table = new TCalibrateTableAndGraph(PanelGraphPlaceholder);
    // The table's checks caption their messages with the window's caption.
    Table->setWindowTitle(windowTitle());
    auto* placeholderLayout = new QVBoxLayout(PanelGraphPlaceholder);
    placeholderLayout->setContentsMargins(0, 0, 0, 0);
    placeholderLayout->addWidget(Table);

    TClipStringGrid& grid = *Table->Grid();
    grid.SetFixedCols(0);
    grid.setColumnCount(2);
    grid.SetFixedRows(1);
    // Row 0 holds the unit heads, so level i stands in grid row i + 1: eight levels make nine
    // rows.
    grid.setRowCount(kMaxLevels + 1);
    // The editor scaled its grid to the screen when it was made.
    Table->FitColumns();
    grid.SetCell(kSpeedColumn, 0, Ansi(m_speedUnits.GetAbbreviation()));
    grid.SetCell(kLevelColumn, 0, Ansi(m_levelUnits.GetAbbreviation()));

    PanelButtons = new QWidget(this);
    PanelButtons->setObjectName("PanelButtons");
    ButtonOK = new TStdButton("OK", PanelButtons);
    ButtonOK->setObjectName("ButtonOK");
    ButtonOK->setDefault(true);
    ButtonCancel = new TStdButton("Cancel", PanelButtons);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonHelp = new TStdButton("&Help", PanelButtons);
    ButtonHelp->setObjectName("ButtonHelp");
    auto* buttonsLayout = new QHBoxLayout(PanelButtons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->addStretch();
    buttonsLayout->addWidget(ButtonOK);
    buttonsLayout->addWidget(ButtonCancel);
    buttonsLayout->addWidget(ButtonHelp);

    // The table's group box sits 4 pixels below the sensor type and 8 from
    // the sides, down to the buttons.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(GroupBoxSensorType);
    layout->addWidget(GroupBoxCalTable, 1);
    layout->addSpacing(4);
    layout->addWidget(PanelButtons);

    // The tests are written as exclusions: 0 leaves only Hall Effect, 1 leaves only Magnetic, and
    // another value such as 2 offers both. Without a speed calibration the list holds Hall Effect
    // alone.
    const int supported = m_speedCal ? m_speedCal->GetSupportedSensorTypes() : 0;
    if (supported != 1)
        ComboBoxType->addItem("Hall Effect", kHallEffect);
    if (supported != 0)
        ComboBoxType->addItem("Magnetic", kMagnetic);

    // Sorting moves the current cell, which would start a new check through OnGridSelectCell, so
    // m_checking is set around it. Half-filled rows hold the sort back. m_rows is not sorted along
    // with the grid; the next check or read finds the changed texts and takes the values from
    // them.
    Table->OnGridExit = [this] {
        // Leaving toward Cancel, to a message of the window's own checks, out
        // of the program or as the window closes checks nothing.
        QWidget* next = QApplication::focusWidget();
        if (m_checking || Closed() || !next || next == ButtonCancel)
            return;
        int column = 0;
        int row = 0;
        if (ValidateLevelTable() && !Table->FindHalfBlankRow(column, row)) {
            m_checking = true;
            Table->SortRowsByInput(-1);
            m_checking = false;
        }
    };
    // Answers true during the window's own checks, so that their moves of the current cell are not
    // held up.
    Table->OnGridSelectCell = [this] { return m_checking || ValidateLevelTable(); };
    Table->OnGridEnter = [this] { ValidateLevelTable(); };
    Table->OnGridEscape = [this] { reject(); };

    // Connected after the list is filled, because adding the first item to an empty combo box
    // already changes its current index and would run the handler.
    connect(ComboBoxType, &QComboBox::currentIndexChanged, this, [this] { ComboBoxTypeChange(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
}

TFormKVRCalibSpeedLevels::~TFormKVRCalibSpeedLevels() = default;

// Returns the code stored with the item, not its position: in a list with Magnetic alone, index 0
// still gives kMagnetic.
int TFormKVRCalibSpeedLevels::SelectedType() const
{
    return GetComboObject(*ComboBoxType);
}

// Goes from volts to the stored code and back, so the result is the level the calibration can
// really hold. A failed conversion shows up here as the level of code 0.
double TFormKVRCalibSpeedLevels::SnapLevel(double volts) const
{
    return LevelOfCode(m_pin, CodeOfLevel(m_pin, volts));
}

// The calibration stores a period, not a speed, so the round trip goes through the period. A speed
// that can't be converted becomes period 0 first.
double TFormKVRCalibSpeedLevels::SnapSpeed(double speed) const
{
    return SpeedOfPeriod(m_pin, PeriodOfSpeed(m_pin, speed));
}

void TFormKVRCalibSpeedLevels::FormShow()
{
    // The window is built on its first show and kept for later ones.
    if (m_shown)
        return;
    m_shown = true;
    // Selecting the type below can run ComboBoxTypeChange. With Magnetic that handler would try to
    // read the Hall threshold from an edit that is still empty, over the value just loaded.
    m_updating = true;
    // Settings that cannot be read, or an application key that cannot be
    // opened, leave the designed place.
    int splitter = -1;
    PlaceFromSettings(kRegistryKey, kDesignedWidth, kDesignedHeight, [&splitter](TRegistry* reg) {
        if (reg != nullptr && reg->ValueExists(kSplitterValue))
            splitter = reg->ReadInteger(kSplitterValue);
    });
    // The -1 remains when nothing was read, while a stored 0 still counts as a width.
    if (splitter >= 0)
        Table->SetLeftPanelWidth(splitter);

    if (m_speedCal) {
        // The count indexes m_rows, so it is held to the array: a stored 12 loads 8 rows and a
        // negative count none. Rows past the count keep empty texts and appear blank.
        const int count = std::clamp<int>(m_speedCal->GetTriggerLevelCount(), 0, kMaxLevels);
        for (int i = 0; i < count; ++i) {
            CSpdLevelDetail& row = m_rows[static_cast<std::size_t>(i)];
            row.Level = LevelOfCode(m_pin, m_speedCal->GetTriggerLevelThreshold(i));
            row.LevelText = m_levelUnits.ValueToText(row.Level, false);
            row.Speed = SpeedOfPeriod(m_pin, m_speedCal->GetTriggerLevelSpeed(i));
            row.SpeedText = m_speedUnits.ValueToText(row.Speed, false);
        }
        m_hallVolts = LevelOfCode(m_pin, m_speedCal->GetHallThreshold());
    }
    // Without a speed calibration the window takes the Hall branch, with the threshold at 0 volts.
    if (m_speedCal && m_speedCal->GetIsMagnetic()) {
        SelectComboObjectOrFirst(*ComboBoxType, kMagnetic);
        FillLevelGrid();
        UpdateLevelGraph();
        EditHallVoltageThreshold->clear();
    } else {
        SelectComboObjectOrFirst(*ComboBoxType, kHallEffect);
        // Only the grid is emptied. The loaded levels stay in m_rows and return when the user
        // switches to Magnetic.
        Table->ClearTable();
        EditHallVoltageThreshold->setText(Ansi(m_thresholdUnits.ValueToText(m_hallVolts, false)));
    }
    // Reads the selected type, so it has to come after the selection.
    EnableSensorControls();
    ComboBoxType->setFocus();
    m_updating = false;
}

// Writes every row, blank ones included, so no text from before stays in the grid.
void TFormKVRCalibSpeedLevels::FillLevelGrid()
{
    TClipStringGrid& grid = *Table->Grid();
    for (int i = 0; i < kMaxLevels; ++i) {
        const CSpdLevelDetail& row = m_rows[static_cast<std::size_t>(i)];
        grid.SetCell(kLevelColumn, i + 1, Ansi(row.LevelText));
        grid.SetCell(kSpeedColumn, i + 1, Ansi(row.SpeedText));
    }
}

// Brings m_rows up to the grid without checking ranges or snapping. A cell with unchanged text
// keeps its full value: a level of 1.2346 shown as 1.235 stays 1.2346 and is not read back from
// the rounded text. Blank or unreadable cells get the value 0 but keep their text.
void TFormKVRCalibSpeedLevels::ReadLevelGrid()
{
    TClipStringGrid& grid = *Table->Grid();
    const auto take = [](const QString& cell, const DisplayUnits& units, double& value, std::string& text) {
        const std::string typed = UnicodeToAnsi(cell);
        if (typed == text)
            return;
        text = typed;
        value = 0.0;
        if (cell.trimmed().isEmpty())
            return;
        try {
            value = units.TextToValue(typed);
        } catch (const Exception&) {
            // Kept as typed, for the checks to name when it is shown again.
        }
    };
    for (int i = 0; i < kMaxLevels; ++i) {
        CSpdLevelDetail& row = m_rows[static_cast<std::size_t>(i)];
        take(grid.Cells(kLevelColumn, i + 1), m_levelUnits, row.Level, row.LevelText);
        take(grid.Cells(kSpeedColumn, i + 1), m_speedUnits, row.Speed, row.SpeedText);
    }
}

// Speed is the input axis and level the output axis. Texts and decimals are set before the graph
// is redrawn from the table.
void TFormKVRCalibSpeedLevels::UpdateLevelGraph()
{
    Table->SetAxisTexts(Ansi(m_speedUnits.GetBracketedAbbreviation(false)),
                        Ansi(m_levelUnits.GetBracketedAbbreviation(false)), QStringLiteral("Magnetic Level"));
    Table->SetAxisDecimals(m_speedUnits.GetDisplayDecimals(), m_levelUnits.GetDisplayDecimals());
    Table->UpdateGraph();
}

// The table and the Hall edit exclude each other, so exactly one of them is open to input.
void TFormKVRCalibSpeedLevels::EnableSensorControls()
{
    const bool magnetic = SelectedType() == kMagnetic;
    GroupBoxCalTable->setEnabled(magnetic);
    Table->SetTableEnabled(magnetic);
    EditHallVoltageThreshold->setEnabled(!magnetic);
}

// Keeps the input of the type being left in memory before its controls are cleared, so switching
// back and forth within the window brings it back. Nothing is checked here; that waits for the
// grid's callbacks or OK.
void TFormKVRCalibSpeedLevels::ComboBoxTypeChange()
{
    if (m_updating)
        return;
    if (SelectedType() == kMagnetic) {
        FillLevelGrid();
        UpdateLevelGraph();
        // Has to run before the edit is cleared, or the typed threshold would be lost.
        try {
            m_hallVolts = m_thresholdUnits.TextToValue(UnicodeToAnsi(EditHallVoltageThreshold->text()));
        } catch (const Exception&) {
            // An unreadable threshold leaves the one shown before.
        }
        EditHallVoltageThreshold->clear();
    } else {
        // The order matters: reading after ClearTable would find blank cells and wipe the levels
        // in m_rows.
        ReadLevelGrid();
        Table->ClearTable();
        EditHallVoltageThreshold->setText(Ansi(m_thresholdUnits.ValueToText(m_hallVolts, false)));
    }
    EnableSensorControls();
}

// First checks both columns, then replaces each changed cell with its snapped value, in the grid
// and in m_rows alike. A call made while another check is running returns true at once, since the
// callbacks fired by focus and cell moves lead back here.
bool TFormKVRCalibSpeedLevels::ValidateLevelTable()
{
    if (m_checking)
        return true;
    m_checking = true;
    TClipStringGrid& grid = *Table->Grid();
    double lowest = 0.0;
    double highest = 0.0;
    GetLevelVoltsMin(m_pin, lowest);
    GetLevelVoltsMax(m_pin, highest);
    // This call takes the highest limit before the lowest, the reverse of ValidateUnitsValueEdit
    // below. A bad level ends the test before the speeds are looked at.
    if (!Table->ValidateColumnRange(kLevelColumn, m_levelUnits, true, highest, lowest)
        || !Table->ValidateColumn(kSpeedColumn, m_speedUnits, true)) {
        // Focus returns to the grid while m_checking is still set, so OnGridEnter doesn't repeat
        // the check and its message.
        grid.setFocus();
        StartGridCellEdit(grid);
        m_checking = false;
        return false;
    }
    for (int i = 0; i < kMaxLevels; ++i) {
        CSpdLevelDetail& row = m_rows[static_cast<std::size_t>(i)];
        const int gridRow = i + 1;
        const QString speedCell = grid.Cells(kSpeedColumn, gridRow);
        // Cells that still show the row's text are skipped, so a loaded value is not rounded again
        // through its display text. Typing 1.5 where the cell showed 1.500 counts as a change and
        // is written back in the standard form.
        if (UnicodeToAnsi(speedCell) != row.SpeedText) {
            if (speedCell.trimmed().isEmpty()) {
                row.Speed = 0.0;
                row.SpeedText.clear();
            } else {
                // TextToValue can throw and nothing here catches it, so the column checks above
                // have to come first.
                row.Speed = SnapSpeed(m_speedUnits.TextToValue(UnicodeToAnsi(speedCell)));
                row.SpeedText = m_speedUnits.ValueToText(row.Speed, false);
            }
            // The grid and SpeedText receive the same text, which lets the next comparison find
            // the cell unchanged.
            grid.SetCell(kSpeedColumn, gridRow, Ansi(row.SpeedText));
        }
        const QString levelCell = grid.Cells(kLevelColumn, gridRow);
        if (UnicodeToAnsi(levelCell) != row.LevelText) {
            // Blank cells are allowed, and a cell of spaces becomes empty. The empty text is what
            // marks a missing level, since 0.0 can also be a real value.
            if (levelCell.trimmed().isEmpty()) {
                row.Level = 0.0;
                row.LevelText.clear();
            } else {
                row.Level = SnapLevel(m_levelUnits.TextToValue(UnicodeToAnsi(levelCell)));
                row.LevelText = m_levelUnits.ValueToText(row.Level, false);
            }
            grid.SetCell(kLevelColumn, gridRow, Ansi(row.LevelText));
        }
    }
    m_checking = false;
    return true;
}

// Checks only the selected type's input. On success the controls show snapped values, and
// ButtonOKClick relies on that when it reads them again.
bool TFormKVRCalibSpeedLevels::ValidateSpeedLevels()
{
    if (SelectedType() != kMagnetic) {
        double lowest = 0.0;
        double highest = 0.0;
        GetLevelVoltsMin(m_pin, lowest);
        GetLevelVoltsMax(m_pin, highest);
        if (!ValidateUnitsValueEdit(EditHallVoltageThreshold, lowest, highest, "Hall Voltage Threshold", this,
                                    m_thresholdUnits, true, false))
            return false;
        const double volts = m_thresholdUnits.TextToValue(UnicodeToAnsi(EditHallVoltageThreshold->text()));
        // Shows the threshold as it will be stored, so what the user sees before OK closes the
        // window is what is kept.
        EditHallVoltageThreshold->setText(Ansi(m_thresholdUnits.ValueToText(SnapLevel(volts), false)));
        return true;
    }
    // The cells are checked and snapped one by one first, so the check of the whole table sees the
    // values that will be stored, not the ones typed.
    if (!ValidateLevelTable())
        return false;
    // ValidateTable can move the current cell, and without the flag that would start
    // ValidateLevelTable in the middle of it.
    m_checking = true;
    const bool valid = Table->ValidateTable(m_speedUnits, false);
    m_checking = false;
    if (!valid) {
        Table->Grid()->setFocus();
        StartGridCellEdit(*Table->Grid());
    }
    return valid;
}

// Nothing is written until the whole check has passed, so a refused OK leaves the calibration as
// it was and the window open. Without a speed calibration there is nothing to store and the window
// just closes.
void TFormKVRCalibSpeedLevels::ButtonOKClick()
{
    if (!ValidateSpeedLevels())
        return;
    if (!m_speedCal) {
        accept();
        return;
    }
    // Only the chosen type's settings are written below; this method doesn't write the other
    // type's.
    const bool magnetic = SelectedType() == kMagnetic;
    m_speedCal->SetIsMagnetic(magnetic);
    if (!magnetic) {
        const double volts = m_thresholdUnits.TextToValue(UnicodeToAnsi(EditHallVoltageThreshold->text()));
        m_speedCal->SetHallThreshold(static_cast<std::int16_t>(CodeOfLevel(m_pin, volts)));
    } else {
        // Picks up cells whose text no longer matches their row, so that the values are stored in
        // the order the grid shows.
        ReadLevelGrid();
        std::int16_t stored = 0;
        // Filled rows are packed without gaps: with rows 0 and 2 filled and row 1 blank, they are
        // stored as levels 0 and 1 and the count becomes 2. A row with either text blank is left
        // out, and an empty table stores a count of 0.
        for (const CSpdLevelDetail& row : m_rows) {
            if (Ansi(row.LevelText).trimmed().isEmpty() || Ansi(row.SpeedText).trimmed().isEmpty())
                continue;
            m_speedCal->SetTriggerLevelThreshold(stored, static_cast<std::int16_t>(CodeOfLevel(m_pin, row.Level)));
            m_speedCal->SetTriggerLevelSpeed(stored, PeriodOfSpeed(m_pin, row.Speed));
            ++stored;
        }
        m_speedCal->SetTriggerLevelCount(stored);
    }
    accept();
}

// Writes the key and value that FormShow reads, so both sides have to change together.
void TFormKVRCalibSpeedLevels::SaveSettings()
{
    KeepPlacementInSettings(kRegistryKey,
                            [this](TRegistry& reg) { reg.WriteInteger(kSplitterValue, Table->GetLeftPanelWidth()); });
}

// The result is ignored, so the window's place and splitter are kept after Cancel as well as OK. A
// window that was never shown has no place of its own and would otherwise overwrite the stored
// one.
void TFormKVRCalibSpeedLevels::FormClose(bool)
{
    if (m_shown)
        SaveSettings();
}
