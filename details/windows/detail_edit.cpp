/*
 * Runs one dialog as either a venue editor or a vehicle editor, chosen by the constructor used.
 * Both tabs are built in either mode and the unused one is hidden; FormCreate then fills the lists
 * and loads the record into the controls. Leaving a checked field validates and reformats it
 * through eventFilter, and OK validates the whole mode, settles serial numbers held by other
 * vehicles, stores the controls into the record and saves it if it belongs to the application's
 * list. Two members tie this together: m_checking keeps checks from starting one another, and
 * m_lastUnitIndex remembers the unit a value was typed in.
 */
#include "details/windows/detail_edit.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/dialogs/folder_browser.h"
#include "app/help/html_help.h"
#include "channels/units/display_units.h"
#include "channels/units/units_info.h"
#include "details/details_combos.h"
#include "details/ratio_text.h"
#include "details/windows/detail_edit_comments.h"
#include "details/windows/gps_coordinates_editor.h"
#include "foundation/form_placement.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "foundation/string_utils.h"
#include "foundation/vclfunc.h"
#include "foundation/version_number.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <list>

namespace {

// Index into m_unitFields. Positions 0 to 3 are weight, tank size, track and wheelbase, an order
// the arrays in LoadVehicle, StoreVehicle and ValidateVehicle repeat.
constexpr int kVenueLengthField = 4;
// Gears that can be entered. The grid has one column more, for its captions, so gear n is in
// column n and at index n - 1 of the record's arrays.
constexpr int kGearColumns = 10;

// Differs from SerialNumberUnits in the third argument, the raw exponent. Loading, checking and
// storing all call this function, since a number read with one exponent and written with another
// would change its size.
DisplayUnits LapsPerTankUnits()
{
    return DisplayUnits(22, 0, -2, -1);
}

DisplayUnits SerialNumberUnits()
{
    return DisplayUnits(22, 0, 0, -1);
}

QString Text(const std::string& ansi)
{
    return AnsiToUnicode(ansi);
}

// The trimmed 8-bit text of a field.
std::string Trimmed(const QString& text)
{
    return TrimString(UnicodeToAnsi(text));
}

template <std::size_t N>
void StoreText(char (&field)[N], const std::string& text)
{
    // The array's size is taken from its type, so the cut follows the record's layout: a field of
    // 16 characters gets at most 15, which leaves room for the ending NUL.
    WriteDetailsText(field, text.substr(0, N - 1));
}

// The gear cells' editors tell the editor of the keys typed into them.
class CGearCellDelegate : public QStyledItemDelegate {
public:
    CGearCellDelegate(QObject* filter, QObject* parent) : QStyledItemDelegate(parent), m_filter(filter) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view asks for a new editor whenever a cell is opened, so the filter has to be
        // installed here and not once in Build. The object name is the sign by which eventFilter
        // knows such an editor; the two strings must stay equal.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor != nullptr) {
            editor->setObjectName(QStringLiteral("GearCellEditor"));
            editor->installEventFilter(m_filter);
        }
        return editor;
    }

private:
    // The form itself, not owned here.
    QObject* m_filter;
};

} // namespace

TFormDetailEdit::TFormDetailEdit(QWidget* owner, CVenue* venue, CVenueVect* venues) : QDialog(owner)
{
    InitMembers();
    Build();
    HelpContext = 1136;
    setWindowTitle(QStringLiteral("Venue Editor"));
    // A null list stands for the application's own one, which also decides that ButtonOkClick
    // saves the record to its file. The list and the record are set before FormCreate, because
    // that call loads the record into the controls.
    m_venues = venues != nullptr ? venues : &CVenueVect::Instance();
    m_venue = venue;
    FormCreate();
}

TFormDetailEdit::TFormDetailEdit(QWidget* owner, CVehicle* vehicle, CVehicleVect* vehicles, unsigned loggerSerial)
    : QDialog(owner)
{
    InitMembers();
    Build();
    HelpContext = 1137;
    setWindowTitle(QStringLiteral("Vehicle Editor"));
    m_vehicles = vehicles != nullptr ? vehicles : &CVehicleVect::Instance();
    m_vehicle = vehicle;
    FormCreate();
    // Runs after FormCreate, which would otherwise overwrite the field with the record's number.
    // For logger 1234, a record holding 0 takes 1234 and the field is locked; a record holding 99
    // keeps 99 and the field stays open to change.
    if (loggerSerial != 0 && m_vehicle != nullptr) {
        if (m_vehicle->Data->DashSerialNumber == 0) {
            // Goes into the record at once, because the field is about to be disabled and
            // StoreVehicle does not read a disabled serial field.
            m_vehicle->Data->DashSerialNumber = loggerSerial;
            EditDashSerialNumber->setText(Text(SerialNumberUnits().RawU32ToText(loggerSerial, false)));
        }
        EditDashSerialNumber->SetEnabled(loggerSerial != m_vehicle->Data->DashSerialNumber);
    }
}

TFormDetailEdit::~TFormDetailEdit() = default;

void TFormDetailEdit::InitMembers()
{
    m_venues = nullptr;
    m_vehicles = nullptr;
    m_venue = nullptr;
    m_vehicle = nullptr;
    m_instanceCheck.SetName(QString::fromLatin1(kInstanceName));
    // -1 means that no unit has been shown yet, and ConvertUnitField then converts nothing.
    m_lastUnitIndex.fill(-1);
}

// ---- Building the form ------------------------------------------------------

namespace {

QLabel* Caption(QWidget* parent, const char* text, int x, int y, int width = 110)
{
    // The "&" in a caption works as a shortcut only once the label has a buddy, so the callers
    // pass the field to setBuddy on the returned label.
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(x, y, width, 21);
    return label;
}

TStdEdit* Edit(QWidget* parent, const char* name, int x, int y, int width)
{
    auto* edit = new TStdEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, y, width, 21);
    return edit;
}

TStdComboBox* Combo(QWidget* parent, const char* name, int x, int y, int width, bool editable)
{
    auto* combo = new TStdComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setGeometry(x, y, width, 22);
    combo->setEditable(editable);
    // Without this, pressing Enter in an editable list would add the typed text as a new item.
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

TStdButton* Button(QWidget* parent, const char* caption, const char* name, int x, int y, int width = 75)
{
    auto* button = new TStdButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, width, 23);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press the
    // focused one. Build turns it on again for OK.
    button->setAutoDefault(false);
    return button;
}

} // namespace

void TFormDetailEdit::Build()
{
    setObjectName(QStringLiteral("FormDetailEdit"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(560, 606);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 8, 544, 556);
    TabSheetVenue = BuildVenueTab();
    TabSheetVehicle = BuildVehicleTab();
    PageControl1->addTab(TabSheetVenue, QStringLiteral("Venue"));
    PageControl1->addTab(TabSheetVehicle, QStringLiteral("Vehicle"));

    ButtonHelp = Button(this, "&Help", "ButtonHelp", 311, 574);
    ButtonOk = Button(this, "OK", "ButtonOk", 394, 574);
    ButtonOk->setDefault(true);
    ButtonOk->setAutoDefault(true);
    ButtonCancel = Button(this, "Cancel", "ButtonCancel", 477, 574);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormDetailEdit::ButtonHelpClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormDetailEdit::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormDetailEdit::reject);

    // Each row holds the data type, the raw exponent, the unit list and the value field. The
    // pointers are copied, so both tabs must have been built before this line; FillLists and the
    // loaders in turn rely on the rows.
    m_unitFields = {{{6, 0, ComboBoxWeightUnits, EditWeight},
                     {13, -1, ComboBoxTankSizeUnits, EditTankSize},
                     {3, -3, ComboBoxTrackUnits, EditTrack},
                     {3, -3, ComboBoxWheelbaseUnits, EditWheelbase},
                     {3, -2, ComboBoxVenueLengthUnits, EditVenueLength}}};
    // The lambda keeps the field's index, not its row, so ConvertUnitField can reach the matching
    // entry of m_lastUnitIndex. Code that selects a unit without wanting a conversion has to block
    // the list's signals.
    for (int field = 0; field < int(m_unitFields.size()); ++field) {
        connect(m_unitFields[std::size_t(field)].UnitsCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, field](int) { ConvertUnitField(field); });
    }
    // These controls are checked when focus leaves them. A control needs both a place in this list
    // and a branch in eventFilter; the others, such as the names and serial numbers, are checked
    // at OK.
    for (QWidget* checked : std::initializer_list<QWidget*>{EditVenueLength, EditBestLap, EditLapsPerTank, EditWeight,
                                                           EditTankSize, EditTrack, EditWheelbase, EditDiffRatio,
                                                           ComboBoxVehicleType->lineEdit(), StringGridGearRatios})
        checked->installEventFilter(this);
}

QWidget* TFormDetailEdit::BuildVenueTab()
{
    // Has no parent at first; addTab in Build hands it to the tab control, which then owns it with
    // all the fields below.
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheetVenue"));
    auto* name = new QGroupBox(QStringLiteral("Name"), tab);
    name->setGeometry(8, 8, 520, 56);
    Caption(name, "&Venue Name :", 12, 22, 124)->setBuddy(EditVenueName = Edit(name, "EditVenueName", 138, 22, 368));
    EditVenueName->setMaxLength(63);

    auto* details = new QGroupBox(QStringLiteral("Details"), tab);
    details->setGeometry(8, 72, 520, 440);
    Caption(details, "&Best Lap Time :", 12, 22, 124)->setBuddy(EditBestLap = Edit(details, "EditBestLap", 138, 22, 100));
    Caption(details, "seconds", 244, 22, 60);
    Caption(details, "Venue &Type :", 12, 50, 124)
        ->setBuddy(ComboBoxVenueType = Combo(details, "ComboBoxVenueType", 138, 50, 160, false));
    Caption(details, "Venue &Length :", 12, 78, 124)->setBuddy(EditVenueLength = Edit(details, "EditVenueLength", 138, 78, 100));
    ComboBoxVenueLengthUnits = Combo(details, "ComboBoxVenueLengthUnits", 244, 78, 180, false);
    Caption(details, "Logging &Directory :", 12, 106, 124)
        ->setBuddy(EditLoggingDirectory = Edit(details, "EditLoggingDirectory", 138, 106, 282));
    ButtonBrowseLogging = Button(details, "Bro&wse...", "ButtonBrowseLogging", 426, 105, 80);
    MemoVenueComments = new TStdMemo(details);
    MemoVenueComments->setObjectName(QStringLiteral("MemoVenueComments"));
    MemoVenueComments->setGeometry(138, 134, 368, 190);
    MemoVenueComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves to the next control instead of being typed into the comments.
    MemoVenueComments->setTabChangesFocus(true);
    Caption(details, "C&omments :", 12, 134, 124)->setBuddy(MemoVenueComments);
    Caption(details, "La&ps / Tank :", 12, 334, 124)->setBuddy(EditLapsPerTank = Edit(details, "EditLapsPerTank", 138, 334, 100));
    ButtonGpsCoordinates = Button(details, " &GPS Coordinates... ", "ButtonGpsCoordinates", 138, 364, 140);
    connect(ButtonBrowseLogging, &QPushButton::clicked, this, &TFormDetailEdit::ButtonBrowseLoggingClick);
    connect(ButtonGpsCoordinates, &QPushButton::clicked, this, &TFormDetailEdit::ButtonGpsCoordinatesClick);
    connect(MemoVenueComments, &QPlainTextEdit::textChanged, this, [this] {
        // The field holds 2,047 characters.
        const QString text = MemoVenueComments->toPlainText();
        // Setting the text fires textChanged again from within this handler. The second run finds
        // exactly 2047 characters and changes nothing, which ends the recursion.
        if (text.size() > 2047)
            MemoVenueComments->setPlainText(text.left(2047));
    });
    return tab;
}

QWidget* TFormDetailEdit::BuildVehicleTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheetVehicle"));
    auto* id = new QGroupBox(QStringLiteral("Vehicle ID"), tab);
    id->setGeometry(8, 8, 520, 56);
    Caption(id, "&ID :", 12, 22, 40)->setBuddy(EditVIN = Edit(id, "EditVIN", 56, 22, 200));
    Caption(id, "&Number :", 290, 22, 70)->setBuddy(EditNumber = Edit(id, "EditNumber", 364, 22, 80));

    auto* details = new QGroupBox(QStringLiteral("Details"), tab);
    details->setGeometry(8, 72, 520, 372);
    int y = 22;
    // Places the caption at the current height and then moves down by 26, so the rows lie at 22,
    // 48, 74 and so on. The field passed in was already made at the old height. A unit list
    // sharing the row must therefore be made before the call, as for the weight at 100.
    const auto row = [&](const char* caption, QWidget* field) {
        Caption(details, caption, 12, y, 130)->setBuddy(field);
        y += 26;
    };
    row("Des&cription :", EditDescription = Edit(details, "EditDescription", 146, y, 360));
    row("&Engine ID :", EditEngineID = Edit(details, "EditEngineID", 146, y, 360));
    row("Vehicle T&ype :", ComboBoxVehicleType = Combo(details, "ComboBoxVehicleType", 146, y, 160, true));
    ComboBoxWeightUnits = Combo(details, "ComboBoxWeightUnits", 252, y, 180, false);
    row("&Weight :", EditWeight = Edit(details, "EditWeight", 146, y, 100));
    ComboBoxTankSizeUnits = Combo(details, "ComboBoxTankSizeUnits", 252, y, 180, false);
    row("Fuel &Tank Capacity :", EditTankSize = Edit(details, "EditTankSize", 146, y, 100));
    row("Drive Ty&pe :", ComboBoxDriveType = Combo(details, "ComboBoxDriveType", 146, y, 180, false));
    row("Dri&ver :", ComboBoxDriver = Combo(details, "ComboBoxDriver", 146, y, 240, true));
    ComboBoxTrackUnits = Combo(details, "ComboBoxTrackUnits", 252, y, 180, false);
    row("Trac&k :", EditTrack = Edit(details, "EditTrack", 146, y, 100));
    ComboBoxWheelbaseUnits = Combo(details, "ComboBoxWheelbaseUnits", 252, y, 180, false);
    row("Wheel&base :", EditWheelbase = Edit(details, "EditWheelbase", 146, y, 100));
    row("Di&ff Ratio :", EditDiffRatio = Edit(details, "EditDiffRatio", 146, y, 100));
    QLabel* gears = Caption(details, "Gear Rati&os :", 12, y, 130);
    // Row 0 shows the gear numbers and row 1 the ratios; column 0 holds the captions of both.
    StringGridGearRatios = new QTableWidget(2, kGearColumns + 1, details);
    StringGridGearRatios->setObjectName(QStringLiteral("StringGridGearRatios"));
    StringGridGearRatios->setAccessibleName(QStringLiteral("Gear Ratios"));
    StringGridGearRatios->setGeometry(12, y + 24, 494, 52);
    gears->setBuddy(StringGridGearRatios);

    auto* serials = new QGroupBox(QStringLiteral("Device Serial Numbers"), tab);
    serials->setGeometry(8, 452, 380, 56);
    Caption(serials, "&Dash :", 12, 22, 50)->setBuddy(EditDashSerialNumber = Edit(serials, "EditDashSerialNumber", 66, 22, 110));
    Caption(serials, "EC&U :", 196, 22, 50)->setBuddy(EditECUSerialNumber = Edit(serials, "EditECUSerialNumber", 250, 22, 110));
    auto* comments = new QGroupBox(QStringLiteral("Comments"), tab);
    comments->setGeometry(396, 452, 132, 56);
    ButtonVehicleComments = Button(comments, "Co&mments...", "ButtonVehicleComments", 16, 21, 100);
    connect(ButtonVehicleComments, &QPushButton::clicked, this, &TFormDetailEdit::ButtonVehicleCommentsClick);
    return tab;
}

void TFormDetailEdit::FormCreate()
{
    // The lists must be filled before a record is loaded, since loading selects items by the
    // numbers kept in them.
    FillLists();
    QTableWidget& grid = *StringGridGearRatios;
    SetGridFixedRows(grid, 1);
    SetGridFixedCols(grid, 1);
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The grid does not take ownership of a delegate, so it is given as the parent to be deleted
    // with it. The form goes in as the event filter.
    grid.setItemDelegate(new CGearCellDelegate(this, &grid));
    grid.setToolTip(QStringLiteral("Gear Ratios can be entered as a ratio \"N.NNN\" or as teeth \"XX : YY\"."));
    for (int column = 0; column <= kGearColumns; ++column) {
        grid.setColumnWidth(column, column == 0 ? 44 : 45);
        for (int row = 0; row < 2; ++row) {
            auto* cell = new QTableWidgetItem;
            // Caption cells are enabled but neither selectable nor editable. Each cell gets an
            // item here, including the ratio cells, which keep the default flags and can be typed
            // into.
            if (row == 0 || column == 0) {
                cell->setFlags(Qt::ItemIsEnabled);
                cell->setBackground(palette().button());
                cell->setTextAlignment(Qt::AlignCenter);
            }
            grid.setItem(row, column, cell);
        }
    }
    for (int row = 0; row < 2; ++row)
        grid.setRowHeight(row, 24);
    // The grid helper takes the column before the row, the reverse of setItem and setCurrentCell:
    // (0, 1) here is the caption of the ratio row.
    SetGridCell(grid, 0, 0, QStringLiteral("Gear"));
    SetGridCell(grid, 0, 1, QStringLiteral("Ratio"));
    for (int gear = 1; gear <= kGearColumns; ++gear)
        SetGridCell(grid, gear, 0, QString::number(gear));
    ScaleAndFitGrid(grid, true);
    // Done before the handler below is connected, so choosing the first ratio cell starts no
    // check.
    grid.setCurrentCell(1, 1);
    // Runs after the current cell has changed. When a ratio cannot be read, ValidateGearRatioCells
    // has already moved back to that cell and opened it, so the handler just leaves. m_checking
    // marks moves made by the code itself, and a negative row means that no cell is current.
    connect(&grid, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (m_checking || row < 0)
            return;
        // Another cell only once every cell reads.
        if (!ValidateGearRatioCells())
            return;
        // A caption cell passes the selection on to a ratio cell: row 0, column 3 leads to gear 3,
        // and column 0 to gear 1. The flag is raised around the move because it fires this same
        // signal.
        if (row != 1 || column < 1) {
            m_checking = true;
            StringGridGearRatios->setCurrentCell(1, std::max(1, column));
            m_checking = false;
        }
        m_gearColumn = StringGridGearRatios->currentColumn();
    });

    // The other tab is hidden, not removed, so its controls still exist and the rows of
    // m_unitFields stay valid in both modes.
    if (IsVenueMode()) {
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheetVehicle), false);
        PageControl1->setCurrentWidget(TabSheetVenue);
        if (m_venue != nullptr)
            LoadVenue(*m_venue->Data);
    } else {
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheetVenue), false);
        PageControl1->setCurrentWidget(TabSheetVehicle);
        if (m_vehicle != nullptr)
            LoadVehicle(*m_vehicle->Data);
    }
}

void TFormDetailEdit::FillLists()
{
    ComboBoxVenueType->clear();
    const char* venueTypes[] = {"Loop", "Cross Over", "Open"};
    // The number beside each text is what the record stores, so the order on screen may change but
    // the numbers may not.
    for (int i = 0; i < 3; ++i)
        ComboBoxVenueType->addItem(QString::fromLatin1(venueTypes[i]), i);
    ComboBoxVenueType->setCurrentIndex(0);
    for (int field : {kVenueLengthField, 0, 1, 2, 3}) {
        TUnitField& unit = m_unitFields[std::size_t(field)];
        // Clearing and filling the list changes its current index. With signals on, each change
        // would call ConvertUnitField and rewrite the value field.
        const QSignalBlocker blocker(unit.UnitsCombo);
        unit.UnitsCombo->clear();
        std::list<UNITS_INFO> units;
        DisplayUnits::GetUnitsInfoList(unit.DataType, units);
        for (const UNITS_INFO& info : units)
            unit.UnitsCombo->addItem(Text(info.Name + " (" + info.Abbreviation + ")"), int(info.Id));
        unit.UnitsCombo->setCurrentIndex(0);
        // Set by hand because the blocked signal did not do it; it must match the index selected
        // above.
        m_lastUnitIndex[std::size_t(field)] = 0;
    }
    ComboBoxVehicleType->clear();
    for (const char* type : {"Car", "Bike", "Boat"})
        ComboBoxVehicleType->addItem(QString::fromLatin1(type));
    ComboBoxVehicleType->setCurrentIndex(0);
    ComboBoxDriveType->clear();
    const char* driveTypes[] = {"Rear Wheel Drive", "Front Wheel Drive", "Four Wheel Drive"};
    for (int i = 0; i < 3; ++i)
        ComboBoxDriveType->addItem(QString::fromLatin1(driveTypes[i]), i);
    ComboBoxDriveType->setCurrentIndex(0);
}

// ---- Loading and storing ----------------------------------------------------

DisplayUnits TFormDetailEdit::GetComboItemUnits(const QComboBox& combo, int index, std::int32_t dataType,
                                                std::int16_t rawExponent) const
{
    // Takes an index instead of reading the current one, so that ConvertUnitField can ask for the
    // unit selected before. An index outside the list, such as -1 for no selection, falls back to
    // the base unit of the data type.
    if (index >= 0 && index < combo.count())
        return DisplayUnits(dataType, std::int16_t(combo.itemData(index, kItemObjectRole).toInt()), rawExponent, -1);
    return DisplayUnits(dataType, DisplayUnits::GetBaseUnits(dataType).GetUnits(), rawExponent, -1);
}

DisplayUnits TFormDetailEdit::GetComboUnits(const QComboBox& combo, std::int32_t dataType,
                                            std::int16_t rawExponent) const
{
    return GetComboItemUnits(combo, combo.currentIndex(), dataType, rawExponent);
}

DisplayUnits TFormDetailEdit::FieldUnits(int field) const
{
    // Gives the unit now selected beside the field. Its answer changes with the list, so a loader
    // must select the record's unit before it formats the number.
    const TUnitField& unit = m_unitFields[std::size_t(field)];
    return GetComboUnits(*unit.UnitsCombo, unit.DataType, unit.RawExponent);
}

void TFormDetailEdit::LoadVenue(const VENUE_DETAILS& data)
{
    EditVenueName->setText(Text(ReadDetailsText(data.VenueName)));
    // The limit comes before the text, so a longer stored path is cut as it is shown.
    EditLoggingDirectory->setMaxLength(259);
    EditLoggingDirectory->setText(Text(ReadDetailsText(data.LoggingDirectory)));
    MemoVenueComments->setPlainText(Text(ReadDetailsText(data.VenueComments)));
    SelectComboObjectOrFirst(*ComboBoxVenueType, data.VenueType);
    {
        // The selection is made silently: otherwise ConvertUnitField would take it for a change by
        // the user and convert the text left from before. The inner scope ends the blocking, so
        // later choices by the user do convert.
        const QSignalBlocker blocker(ComboBoxVenueLengthUnits);
        SelectComboObjectOrFirst(*ComboBoxVenueLengthUnits, data.VenueLengthUnits);
    }
    // Keeps the remembered unit in step with the silent selection; the next change of unit reads
    // the text by this index.
    m_lastUnitIndex[kVenueLengthField] = ComboBoxVenueLengthUnits->currentIndex();
    const std::uint16_t seconds = data.BestLapSeconds;
    const std::uint16_t hundredths = data.BestLapHundredths;
    // Zero stands for a value not set and is shown as an empty field, here and for the numbers
    // below. StoreVenue turns an empty field back into 0.
    EditBestLap->setText(seconds != 0 || hundredths != 0 ? Text(FormatVersionNumber(seconds, hundredths)) : QString());
    const std::uint32_t length = data.VenueLength;
    EditVenueLength->setText(length != 0 ? Text(FieldUnits(kVenueLengthField).RawU32ToText(length, false)) : QString());
    const std::int16_t laps = data.LapsPerTank;
    EditLapsPerTank->setText(laps != 0 ? Text(LapsPerTankUnits().Raw16ToText(laps, false)) : QString());
}

void TFormDetailEdit::LoadVehicle(const VEHICLE_DETAILS& data)
{
    EditVIN->setMaxLength(15);
    EditVIN->setText(Text(ReadDetailsText(data.VIN)));
    EditNumber->setMaxLength(5);
    const std::string number = ReadDetailsText(data.Number);
    // A vehicle without a number is shown as "00".
    EditNumber->setText(number.empty() ? QStringLiteral("00") : Text(number));
    EditDescription->setMaxLength(63);
    EditDescription->setText(Text(ReadDetailsText(data.Description)));
    EditEngineID->setMaxLength(63);
    EditEngineID->setText(Text(ReadDetailsText(data.EngineID)));
    ComboBoxVehicleType->lineEdit()->setMaxLength(31);
    ComboBoxVehicleType->setEditText(Text(ReadDetailsText(data.VehicleType)));
    FillDriverCombo(*ComboBoxDriver, data);

    // Both arrays follow the order of m_unitFields: position 1 is the tank size in the record, in
    // the rows and in StoreVehicle. Changing one order alone would put a value under another
    // field's name.
    const std::int16_t unitIds[4] = {data.WeightUnits, data.TankSizeUnits, data.TrackUnits, data.WheelbaseUnits};
    const std::int16_t values[4] = {data.Weight, data.TankSize, data.Track, data.Wheelbase};
    for (int field = 0; field < 4; ++field) {
        TUnitField& unit = m_unitFields[std::size_t(field)];
        {
            const QSignalBlocker blocker(unit.UnitsCombo);
            SelectComboObjectOrFirst(*unit.UnitsCombo, unitIds[field]);
        }
        m_lastUnitIndex[std::size_t(field)] = unit.UnitsCombo->currentIndex();
        // Formatted after the unit has been selected, because FieldUnits reads the list. A zero
        // leaves the field empty.
        unit.ValueEdit->setText(values[field] != 0 ? Text(FieldUnits(field).Raw16ToText(values[field], false))
                                                   : QString());
    }
    SelectComboObjectOrFirst(*ComboBoxDriveType, data.DriveType);
    EditDiffRatio->setText(RatioToText(data.DiffRatioFirst, data.DiffRatioSecond));
    // Gear 1 is column 1 of the grid but index 0 of the arrays. A pair of zeros gives an empty
    // text and so an empty cell.
    for (int gear = 1; gear <= kGearColumns; ++gear)
        SetGridCell(*StringGridGearRatios, gear, 1,
                    RatioToText(data.GearRatioFirst[gear - 1], data.GearRatioSecond[gear - 1]));
    const std::uint32_t serials[2] = {data.DashSerialNumber, data.ECUSerialNumber};
    TStdEdit* serialEdits[2] = {EditDashSerialNumber, EditECUSerialNumber};
    for (int i = 0; i < 2; ++i) {
        if (serials[i] != 0) {
            serialEdits[i]->setText(Text(SerialNumberUnits().RawU32ToText(serials[i], false)));
        } else {
            serialEdits[i]->clear();
            // A record without the serial number leaves the field open for typing. With a number
            // present the enabled state is not touched here; the constructor decides on the dash
            // field afterwards.
            serialEdits[i]->SetEnabled(true);
        }
    }
}

void TFormDetailEdit::StoreVenue(VENUE_DETAILS& data)
{
    // Runs after ValidateAll has passed, so the numeric texts converted below have been accepted
    // in the same units.
    StoreText(data.VenueName, Trimmed(EditVenueName->text()));
    StoreText(data.LoggingDirectory, Trimmed(EditLoggingDirectory->text()));
    // Not trimmed, unlike the name and the folder, so leading blanks and closing empty lines of
    // the comments are kept.
    StoreText(data.VenueComments, UnicodeToAnsi(MemoVenueComments->toPlainText()));
    data.VenueType = std::int16_t(GetComboObject(*ComboBoxVenueType));
    std::uint16_t seconds = 0;
    std::uint16_t hundredths = 0;
    if (!EditBestLap->text().isEmpty())
        ParseVersionNumber(UnicodeToAnsi(EditBestLap->text()), seconds, hundredths);
    data.BestLapSeconds = seconds;
    data.BestLapHundredths = hundredths;
    const DisplayUnits lengthUnits = FieldUnits(kVenueLengthField);
    // The unit is stored beside the number, and both come from the same object, so the number is
    // read in the unit the record will show it in next time.
    data.VenueLengthUnits = lengthUnits.GetUnits();
    data.VenueLength = EditVenueLength->text().isEmpty() ? 0 : lengthUnits.TextToRawU32(UnicodeToAnsi(EditVenueLength->text()));
    data.LapsPerTank = EditLapsPerTank->text().isEmpty()
        ? std::int16_t(0)
        : LapsPerTankUnits().TextToRaw16(UnicodeToAnsi(EditLapsPerTank->text()));
}

void TFormDetailEdit::StoreVehicle(VEHICLE_DETAILS& data)
{
    StoreText(data.VIN, Trimmed(EditVIN->text()));
    StoreText(data.Number, Trimmed(EditNumber->text()));
    StoreDriverCombo(*ComboBoxDriver, data);
    AddRecentDriver(UnicodeToAnsi(ComboBoxDriver->currentText()), data);
    StoreText(data.Description, Trimmed(EditDescription->text()));
    StoreText(data.EngineID, Trimmed(EditEngineID->text()));
    StoreText(data.VehicleType, Trimmed(ComboBoxVehicleType->currentText()));
    std::int16_t unitIds[4] = {};
    std::int16_t values[4] = {};
    // Reads each field in its selected unit and gathers the results by position; the assignments
    // after the loop put them into the record's members. An empty field becomes 0, which
    // LoadVehicle shows as empty.
    for (int field = 0; field < 4; ++field) {
        const DisplayUnits units = FieldUnits(field);
        const QString text = m_unitFields[std::size_t(field)].ValueEdit->text();
        unitIds[field] = units.GetUnits();
        values[field] = text.isEmpty() ? std::int16_t(0) : units.TextToRaw16(UnicodeToAnsi(text));
    }
    data.WeightUnits = unitIds[0];
    data.Weight = values[0];
    data.TankSizeUnits = unitIds[1];
    data.TankSize = values[1];
    data.TrackUnits = unitIds[2];
    data.Track = values[2];
    data.WheelbaseUnits = unitIds[3];
    data.Wheelbase = values[3];
    data.DriveType = std::int16_t(GetComboObject(*ComboBoxDriveType));
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    TextToRatio(EditDiffRatio->text(), first, second, this);
    data.DiffRatioFirst = first;
    data.DiffRatioSecond = second;
    for (int gear = 1; gear <= kGearColumns; ++gear) {
        // Cleared for each gear because TextToRatio leaves its outputs alone when it fails;
        // without this the ratio of the gear before would be stored again.
        first = second = 0;
        TextToRatio(GetGridCell(*StringGridGearRatios, gear, 1), first, second, this);
        data.GearRatioFirst[gear - 1] = first;
        data.GearRatioSecond[gear - 1] = second;
    }
    // A disabled field is skipped and the record keeps the number it has, such as one the
    // constructor took from the logger. An enabled field left empty stores 0.
    if (EditDashSerialNumber->isEnabled())
        data.DashSerialNumber = EditDashSerialNumber->text().isEmpty()
            ? 0
            : SerialNumberUnits().TextToRawU32(UnicodeToAnsi(EditDashSerialNumber->text()));
    if (EditECUSerialNumber->isEnabled())
        data.ECUSerialNumber = EditECUSerialNumber->text().isEmpty()
            ? 0
            : SerialNumberUnits().TextToRawU32(UnicodeToAnsi(EditECUSerialNumber->text()));
}

// ---- Unit fields --------------------------------------------------------------

void TFormDetailEdit::ConvertUnitField(int field)
{
    // By the time the signal arrives the list already shows the new unit, so the old one comes
    // from m_lastUnitIndex. The text is read in the old unit to a raw value, and that is written
    // in the new unit. Going from item 0 to item 2, the text is read by item 0 and shown by item
    // 2, and 2 is then remembered.
    TUnitField& unit = m_unitFields[std::size_t(field)];
    const int last = m_lastUnitIndex[std::size_t(field)];
    if (!unit.ValueEdit->text().isEmpty() && last >= 0) {
        try {
            const DisplayUnits before = GetComboItemUnits(*unit.UnitsCombo, last, unit.DataType, unit.RawExponent);
            const std::uint32_t raw = before.TextToRawU32(UnicodeToAnsi(unit.ValueEdit->text()));
            // Text that cannot be read throws before this call and stays as typed. The new unit is
            // remembered all the same, so that text counts as typed in the new unit from then on.
            unit.ValueEdit->setText(Text(FieldUnits(field).RawU32ToText(raw, false)));
        } catch (const std::exception&) {
        }
    }
    m_lastUnitIndex[std::size_t(field)] = unit.UnitsCombo->currentIndex();
}

// Reads the text and writes it back in the same unit, so the field shows the value as it will be
// stored, with extra decimals gone. Unreadable text is left for the user to correct.
void TFormDetailEdit::ReformatUnitField(int field)
{
    QLineEdit* edit = m_unitFields[std::size_t(field)].ValueEdit;
    if (edit->text().isEmpty())
        return;
    try {
        const DisplayUnits units = FieldUnits(field);
        edit->setText(Text(units.RawU32ToText(units.TextToRawU32(UnicodeToAnsi(edit->text())), false)));
    } catch (const std::exception&) {
    }
}

// ---- Checks ---------------------------------------------------------------------

void TFormDetailEdit::MarkFailed(QWidget* tab, QLineEdit* edit)
{
    // The tab has to be shown first, since a field on a hidden page cannot take the focus. Without
    // a field, showing the tab is all that happens; a disabled field has its text selected but
    // gets no focus.
    PageControl1->setCurrentWidget(tab);
    if (edit == nullptr)
        return;
    edit->selectAll();
    if (edit->isEnabled())
        edit->setFocus();
}

void TFormDetailEdit::OpenGearCell(int column)
{
    PageControl1->setCurrentWidget(TabSheetVehicle);
    // The flag is saved and put back instead of cleared, because ValidateGearRatioCells calls this
    // with it raised and ValidateGearRatios with its own state. While it is up, selecting the cell
    // does not start the handler in FormCreate, which would check the cells again.
    const bool checking = m_checking;
    m_checking = true;
    SelectGridCell(*StringGridGearRatios, column, 1);
    m_checking = checking;
    m_gearColumn = column;
    StringGridGearRatios->setFocus();
    StartGridCellEdit(*StringGridGearRatios);
}

bool TFormDetailEdit::ValidateGearRatioCells()
{
    // Raised for the whole pass: TextToRatio may open a message box, and the focus it takes must
    // not start another check. The old value returns at the end, so a caller that had raised the
    // flag keeps it raised.
    const bool checking = m_checking;
    m_checking = true;
    bool passed = true;
    // Stops at the first ratio that cannot be read, so one message appears and that cell is
    // opened.
    for (int gear = 1; gear <= kGearColumns && passed; ++gear) {
        std::uint16_t first = 0;
        std::uint16_t second = 0;
        if (!TextToRatio(GetGridCell(*StringGridGearRatios, gear, 1), first, second, this)) {
            OpenGearCell(gear);
            passed = false;
        } else {
            // Writes accepted text back in standard form: "41:11" becomes "41 : 11", and 3.7271 is
            // shown as 3.728. An empty cell passes and stays empty.
            SetGridCell(*StringGridGearRatios, gear, 1, RatioToText(first, second));
        }
    }
    m_checking = checking;
    return passed;
}

bool TFormDetailEdit::ValidateGearRatios()
{
    if (!ValidateGearRatioCells())
        return false;
    // Ratios must fill the gears from the first without a gap. With gears 1, 2 and 4 filled, gear
    // 4 finds gear 3 empty, so gear 3 is named and opened. Gears after the last filled one may be
    // empty, and so may all ten.
    for (int gear = 2; gear <= kGearColumns; ++gear) {
        if (!GetGridCell(*StringGridGearRatios, gear, 1).isEmpty()
            && GetGridCell(*StringGridGearRatios, gear - 1, 1).isEmpty()) {
            ShowMessageBox(QStringLiteral("Gear Ratio %1 may not be blank.").arg(gear - 1), windowTitle(),
                           MB_OK | MB_ICONINFORMATION);
            OpenGearCell(gear - 1);
            return false;
        }
    }
    return true;
}

bool TFormDetailEdit::ValidateVenue(QWidget* control)
{
    // A null control runs all the steps, as OK needs; a given control runs just its own, which
    // lets the exit handlers use the same rules. The steps run in order and the first failure ends
    // the check.
    const auto runs = [control](QWidget* step) { return control == nullptr || control == step; };
    if (runs(EditVenueName) && EditVenueName->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("Please enter a venue name to proceed."), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        PageControl1->setCurrentWidget(TabSheetVenue);
        return false;
    }
    // An empty field means not set and passes. The upper limit is the largest number the unsigned
    // 32-bit record field can hold.
    if (runs(EditVenueLength) && !EditVenueLength->text().isEmpty()
        && !ValidateUnitsUIntEdit(EditVenueLength, 0, 4294967295u, QStringLiteral("venue length"), this,
                                  FieldUnits(kVenueLengthField), false, false)) {
        MarkFailed(TabSheetVenue, EditVenueLength);
        return false;
    }
    if (runs(EditBestLap)) {
        try {
            std::uint16_t seconds = 0;
            std::uint16_t hundredths = 0;
            // Text that cannot be read throws, and the handler below reports it. Text that can be
            // read is written back, so the field shows the two numbers in their standard form.
            ParseVersionNumber(UnicodeToAnsi(EditBestLap->text()), seconds, hundredths);
            EditBestLap->setText(Text(FormatVersionNumber(seconds, hundredths)));
        } catch (const Exception&) {
            PageControl1->setCurrentWidget(TabSheetVenue);
            ShowMessageBox(InvalidEntryText(QStringLiteral("best lap time"), EditBestLap->text())
                               + QStringLiteral("\nEnter a time between 0.00 seconds and 65535.00 seconds"),
                           windowTitle(), MB_OK | MB_ICONINFORMATION);
            MarkFailed(TabSheetVenue, EditBestLap);
            return false;
        }
    }
    // The limit of 32767 is the largest value of the signed 16-bit field the number is stored in.
    if (runs(EditLapsPerTank) && !EditLapsPerTank->text().isEmpty()
        && !ValidateUnitsShortEdit(EditLapsPerTank, 0, 32767, QStringLiteral("laps per tank"), this,
                                   LapsPerTankUnits(), false, false)) {
        MarkFailed(TabSheetVenue, EditLapsPerTank);
        return false;
    }
    return true;
}

bool TFormDetailEdit::ValidateVehicle(QWidget* control)
{
    // Works as in ValidateVenue: null runs all the steps, a control just its own.
    const auto runs = [control](QWidget* step) { return control == nullptr || control == step; };
    if (runs(EditVIN) && EditVIN->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("Please enter a vehicle ID to proceed."), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        PageControl1->setCurrentWidget(TabSheetVehicle);
        return false;
    }
    // In the order of m_unitFields, since one index picks both the field and its name for the
    // message.
    const char* names[4] = {"weight", "tank size", "track", "wheelbase"};
    for (int field = 0; field < 4; ++field) {
        QLineEdit* edit = m_unitFields[std::size_t(field)].ValueEdit;
        if (runs(edit) && !edit->text().isEmpty()
            && !ValidateUnitsShortEdit(edit, 0, 32767, QString::fromLatin1(names[field]), this, FieldUnits(field),
                                       false, false)) {
            MarkFailed(TabSheetVehicle, edit);
            return false;
        }
    }
    // No exit handler passes this field, so the question about an empty serial number comes up at
    // OK and not each time the user leaves the field. Answering Yes lets the empty number pass.
    if (runs(EditDashSerialNumber)) {
        if (!EditDashSerialNumber->text().isEmpty()) {
            if (!ValidateUnitsUIntEdit(EditDashSerialNumber, 0, 4294967295u, QStringLiteral("Dash serial number"),
                                       this, SerialNumberUnits(), false, false)) {
                MarkFailed(TabSheetVehicle, EditDashSerialNumber);
                return false;
            }
        } else if (ShowMessageBox(QStringLiteral("A dash serial number has not been entered. The serial number is "
                                                 "used to match vehicle details with log data.\r\n\r\nAre you sure "
                                                 "you want to leave the serial number blank ?"),
                                  windowTitle(), MB_YESNO | MB_ICONWARNING)
                   != IDYES) {
            MarkFailed(TabSheetVehicle, EditDashSerialNumber);
            return false;
        }
    }
    if (runs(EditECUSerialNumber) && !EditECUSerialNumber->text().isEmpty()
        && !ValidateUnitsUIntEdit(EditECUSerialNumber, 0, 4294967295u, QStringLiteral("ECU serial number"), this,
                                  SerialNumberUnits(), false, false)) {
        MarkFailed(TabSheetVehicle, EditECUSerialNumber);
        return false;
    }
    if (runs(EditDiffRatio)) {
        std::uint16_t first = 0;
        std::uint16_t second = 0;
        if (!TextToRatio(EditDiffRatio->text(), first, second, this)) {
            MarkFailed(TabSheetVehicle, EditDiffRatio);
            return false;
        }
        // Shows the accepted ratio in standard form, so decimals beyond the third are seen to be
        // rounded up.
        EditDiffRatio->setText(RatioToText(first, second));
    }
    // The rule against gaps between gears belongs to the full check: while the user is still
    // typing, a gap may yet be filled. A check of one field ends here with true.
    return control != nullptr || ValidateGearRatios();
}

bool TFormDetailEdit::ValidateAll()
{
    return IsVenueMode() ? ValidateVenue(nullptr) : ValidateVehicle(nullptr);
}

bool TFormDetailEdit::ConfirmSerialMoves()
{
    if (IsVenueMode())
        return true;
    // Remember the vehicles that must give a number up. They are changed after both questions have
    // been answered, so a No to the second leaves the vehicle of the first untouched.
    CVehicle* fromDash = nullptr;
    CVehicle* fromEcu = nullptr;
    struct Move {
        TStdEdit* Edit;
        // A pointer to a member function, so one loop serves both kinds of serial number and calls
        // the right search through m_vehicles.
        CVehicle* (CVehicleVect::*Find)(std::uint32_t) const;
        const char* Kind;
        CVehicle** Other;
    };
    const Move moves[2] = {{EditDashSerialNumber, &CVehicleVect::FindByDashSerial, "dash", &fromDash},
                           {EditECUSerialNumber, &CVehicleVect::FindByEcuSerial, "ECU", &fromEcu}};
    for (const Move& move : moves) {
        if (move.Edit->text().isEmpty())
            continue;
        const std::uint32_t serial = SerialNumberUnits().TextToRawU32(UnicodeToAnsi(move.Edit->text()));
        CVehicle* other = (m_vehicles->*move.Find)(serial);
        // Nothing moves when no vehicle has the number or when the one being edited already holds
        // it.
        if (other == nullptr || other == m_vehicle)
            continue;
        const QString question = QStringLiteral("Continuing will move the %1 serial number from vehicle \"%2\" to "
                                                "this vehicle.\n\nDo you want to proceed ?")
                                     .arg(QString::fromLatin1(move.Kind), Text(other->GetDisplayName()));
        if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
        *move.Other = other;
    }
    const bool application = m_vehicles == &CVehicleVect::Instance();
    // The vehicle that gives its number up is saved too, so no two files
    // hold the same serial number.
    if (fromDash != nullptr)
        fromDash->Data->DashSerialNumber = 0;
    if (fromEcu != nullptr)
        fromEcu->Data->ECUSerialNumber = 0;
    // Vehicles of another list are changed in memory but not saved from here, the same rule
    // ButtonOkClick applies to the edited record.
    if (application) {
        if (fromDash != nullptr)
            fromDash->Save();
        // One vehicle may give up both numbers. Both were cleared before the first save, so saving
        // it once is enough.
        if (fromEcu != nullptr && fromEcu != fromDash)
            fromEcu->Save();
    }
    return true;
}

// ---- Handlers -------------------------------------------------------------------

void TFormDetailEdit::ButtonOkClick()
{
    // The check comes first because ConfirmSerialMoves converts the serial texts and may change
    // and save other vehicles, which must not happen for a form that then fails. Either one
    // returning false leaves the dialog open.
    if (!ValidateAll() || !ConfirmSerialMoves())
        return;
    if (IsVenueMode()) {
        StoreVenue(*m_venue->Data);
        if (m_venues == &CVenueVect::Instance())
            m_venue->Save();
    } else {
        StoreVehicle(*m_vehicle->Data);
        if (m_vehicles == &CVehicleVect::Instance())
            m_vehicle->Save();
    }
    done(QDialog::Accepted);
}

void TFormDetailEdit::reject()
{
    // Cancel, Escape and the window's close button all arrive here. The dialog then ends with 2
    // instead of the 0 that QDialog would give, and showEvent uses the same code when it refuses
    // to open.
    done(2);
}

void TFormDetailEdit::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormDetailEdit::ButtonBrowseLoggingClick()
{
    QString folder;
    if (BrowseForFolder(nullptr, QStringLiteral("Select a path for logged data files:"), EditLoggingDirectory->text(),
                        folder))
        EditLoggingDirectory->setText(folder);
}

void TFormDetailEdit::ButtonGpsCoordinatesClick()
{
    EditGpsCoordinates();
}

void TFormDetailEdit::EditGpsCoordinates()
{
    if (m_venue == nullptr)
        return;
    // Passes the venue type now selected in the list, which may differ from the one in the record
    // until OK stores it.
    TFormGpsCoordinateEditor editor(this, GetComboObject(*ComboBoxVenueType), *m_venue);
    ExecDialog(editor);
}

void TFormDetailEdit::ButtonVehicleCommentsClick()
{
    if (m_vehicle == nullptr)
        return;
    // One less than the field's size, to leave room for the ending NUL. The same limit goes to the
    // typing, the loading and the reading back.
    constexpr std::size_t kCommentsLength = sizeof(m_vehicle->Data->VehicleComments) - 1;
    TFormDetailEditComments comments(this);
    comments.setWindowTitle(QStringLiteral("Edit Vehicle comments"));
    comments.SetMaxLength(int(kCommentsLength));
    comments.SetComments(m_vehicle->Data->VehicleComments, kCommentsLength);
    // The text goes from the comments dialog straight into the record when that dialog ends with
    // 1. StoreVehicle does not write this field.
    if (ExecDialog(comments) == 1)
        comments.GetComments(m_vehicle->Data->VehicleComments, kCommentsLength);
}

void TFormDetailEdit::EditVenueLengthExit()
{
    if (EditVenueLength->text().isEmpty())
        return;
    // The result is not used: on failure the user has been told and the field selected again.
    // Reformatting can follow in either case, since it leaves unreadable text as it is. The four
    // vehicle fields with units work the same way.
    ValidateVenue(EditVenueLength);
    ReformatUnitField(kVenueLengthField);
}

void TFormDetailEdit::EditBestLapExit()
{
    if (!EditBestLap->text().isEmpty())
        ValidateVenue(EditBestLap);
}

void TFormDetailEdit::EditLapsPerTankExit()
{
    if (!EditLapsPerTank->text().isEmpty())
        ValidateVenue(EditLapsPerTank);
}

void TFormDetailEdit::EditWeightExit()
{
    if (EditWeight->text().isEmpty())
        return;
    ValidateVehicle(EditWeight);
    // The number is the field's position in m_unitFields and must belong to the control checked
    // above.
    ReformatUnitField(0);
}

void TFormDetailEdit::EditTankSizeExit()
{
    if (EditTankSize->text().isEmpty())
        return;
    ValidateVehicle(EditTankSize);
    ReformatUnitField(1);
}

void TFormDetailEdit::EditTrackExit()
{
    if (EditTrack->text().isEmpty())
        return;
    ValidateVehicle(EditTrack);
    ReformatUnitField(2);
}

void TFormDetailEdit::EditWheelbaseExit()
{
    if (EditWheelbase->text().isEmpty())
        return;
    ValidateVehicle(EditWheelbase);
    ReformatUnitField(3);
}

void TFormDetailEdit::EditDiffRatioExit()
{
    if (!EditDiffRatio->text().isEmpty())
        ValidateVehicle(EditDiffRatio);
}

void TFormDetailEdit::ComboBoxVehicleTypeExit()
{
    const QString typed = Text(Trimmed(ComboBoxVehicleType->currentText()));
    QString shown = typed;
    if (!typed.isEmpty()) {
        // Typed text that matches an item apart from case takes the item's spelling, so "bike"
        // becomes "Bike". Other text is kept, trimmed, because types outside the list are allowed.
        for (int i = 0; i < ComboBoxVehicleType->count(); ++i) {
            if (QString::compare(ComboBoxVehicleType->itemText(i), typed, Qt::CaseInsensitive) == 0) {
                shown = ComboBoxVehicleType->itemText(i);
                break;
            }
        }
    }
    ComboBoxVehicleType->setEditText(shown);
}

void TFormDetailEdit::StringGridGearRatiosExit()
{
    // Checks that each ratio can be read but not that gears are without gaps, so the user may
    // leave the grid half filled; OK applies the full rule.
    ValidateGearRatioCells();
}

bool TFormDetailEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Cell editors come and go, so they are known by the name their delegate gives them and not by
    // a stored pointer.
    const bool gearEditor = watched->objectName() == QLatin1String("GearCellEditor");
    if (event->type() == QEvent::KeyPress && (gearEditor || watched == StringGridGearRatios)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (gearEditor) {
                // The typed text goes into its cell, the cells are checked, and the cell stays.
                auto* delegate = StringGridGearRatios->itemDelegate();
                // The check reads the cells, not the open editor, so the typed text has to be
                // committed first.
                emit delegate->commitData(static_cast<QWidget*>(watched));
                if (!m_checking)
                    ValidateGearRatioCells();
            } else {
                StartGridCellEdit(*StringGridGearRatios);
            }
            // Keeps Enter from going further, where it would press the default OK button while a
            // ratio is being typed.
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && !m_checking) {
        QWidget* next = QApplication::focusWidget();
        // Moving between the grid and the editor inside it is not leaving the grid, so it starts
        // no check of the cells.
        const bool stillInGrid = next != nullptr
            && (next == StringGridGearRatios || StringGridGearRatios->isAncestorOf(next));
        // Focus taken by another window (a message box of someone else's)
        // starts no check; a check's own boxes are kept out by m_checking.
        const bool toOtherWindow = next != nullptr && next->window() != window();
        // With no next control, as when the whole application loses the focus, this still holds
        // and the field is checked.
        if (!toOtherWindow) {
            // Stays raised while the exit handler runs, because its message boxes and focus
            // changes cause further focus events that would otherwise start checks of their own.
            m_checking = true;
            if (watched == EditVenueLength)
                EditVenueLengthExit();
            else if (watched == EditBestLap)
                EditBestLapExit();
            else if (watched == EditLapsPerTank)
                EditLapsPerTankExit();
            else if (watched == EditWeight)
                EditWeightExit();
            else if (watched == EditTankSize)
                EditTankSizeExit();
            else if (watched == EditTrack)
                EditTrackExit();
            else if (watched == EditWheelbase)
                EditWheelbaseExit();
            else if (watched == EditDiffRatio)
                EditDiffRatioExit();
            else if (watched == ComboBoxVehicleType->lineEdit())
                ComboBoxVehicleTypeExit();
            else if ((watched == StringGridGearRatios || gearEditor) && !stillInGrid) {
                // Lowered before the grid's check, which raises the flag itself and puts back the
                // value it found.
                m_checking = false;
                StringGridGearRatiosExit();
            }
            m_checking = false;
        }
    }
    // The focus event still goes on to the control, which needs it for its own work.
    return QDialog::eventFilter(watched, event);
}

void TFormDetailEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, such as when a minimized window returns.
    // The dialog is then already set up, and must not test for a second instance or move its
    // focus.
    if (event->spontaneous())
        return;
    if (!m_instanceCheck.Check(false, false)) {
        ShowAlreadyRunningMessage(QStringLiteral("Details Editor"));
        // Closing is put off until the event loop runs again, since the dialog is still in the
        // middle of being shown.
        QTimer::singleShot(0, this, [this] { done(2); });
        return;
    }
    CenterFormOnOwner(this);
    (IsVenueMode() ? EditVenueName : EditVIN)->setFocus();
}

void TFormDetailEdit::hideEvent(QHideEvent* event)
{
    // Ends what Check began in showEvent. Closing the dialog by any result code hides it, so the
    // ending is kept here and not repeated in each handler.
    m_instanceCheck.Close();
    QDialog::hideEvent(event);
}
