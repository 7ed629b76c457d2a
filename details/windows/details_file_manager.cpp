/*
 * Shows the venues or the vehicles in a sortable list and lets the user add, import, edit and
 * remove them. All work is done on a private copy of the application's collection, which OK
 * commits and Cancel discards with the dialog. Just one of the two collections is held, and a null
 * m_venues is the usual test for vehicles. Each row carries a pointer to its record, so selection,
 * sorting and editing find records through the rows and not by index into the collection. An empty
 * collection opens a setup choice once the list is shown.
 */
#include "details/windows/details_file_manager.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/controls/list_view_states.h"
#include "channels/units/display_units.h"
#include "details/gps_data_types.h"
#include "details/windows/detail_edit.h"
#include "details/windows/details_import_dialogs.h"
#include "foundation/file_utils.h"
#include "foundation/form_placement.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "foundation/version_number.h"
#include "platform/ansi_text.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>
#include <vector>

namespace {

// A heading and its starting width in pixels. The order of the entries must match the cells that
// VenueCells and VehicleCells return, and ListViewCompare picks the vehicle serial columns by
// their indexes, 4 and 5.
struct Column {
    const char* Caption;
    int Width;
};

constexpr Column kVenueColumns[] = {{"Name", 249}, {"Length", 96}, {"Best Lap Time", 118}, {"Coordinates", 252}};
constexpr Column kVehicleColumns[] = {{"ID", 95},         {"Description", 180}, {"Driver", 140},
                                      {"Engine ID", 140}, {"Dash Serial", 80},  {"ECU Serial", 80}};

QString Text(const std::string& ansi)
{
    return AnsiToUnicode(ansi);
}

// The placeholder is ordinary cell text, so it takes part in sorting; its bracket puts unset cells
// before those starting with a letter or digit.
QString OrNotSet(const std::string& text)
{
    return text.empty() ? QStringLiteral("(Not Set)") : Text(text);
}

std::vector<QString> VenueCells(const VENUE_DETAILS& data)
{
    std::string length;
    // A zero length is treated as not entered and leaves the text empty, which becomes the
    // placeholder below.
    if (data.VenueLength != 0) {
        try {
            const DisplayUnits units(3, data.VenueLengthUnits, -2, 0);
            length = units.RawU32ToText(data.VenueLength, false) + " " + units.GetAbbreviation();
        } catch (const std::exception&) {
            // A unit this program does not know: the number alone.
            length = std::to_string(data.VenueLength);
        }
    }
    std::string bestLap;
    // Either part alone is enough: 0 seconds and 50 hundredths is still a time, and only two zeros
    // count as not set.
    if (data.BestLapSeconds != 0 || data.BestLapHundredths != 0)
        bestLap = FormatVersionNumber(data.BestLapSeconds, std::uint16_t(data.BestLapHundredths % 100)) + " seconds";
    std::string coordinates;
    const VENUE_GPS_POINT& first = data.GpsPoints[0];
    // Only the first of the stored points is shown, and a zero in either coordinate counts as no
    // point.
    if (first.Latitude != 0 && first.Longitude != 0)
        coordinates = LatitudeText(data.GpsNotation, first.Latitude) + " "
            + LongitudeText(data.GpsNotation, first.Longitude);
    return {Text(ReadDetailsText(data.VenueName)), OrNotSet(length), OrNotSet(bestLap), OrNotSet(coordinates)};
}

std::vector<QString> VehicleCells(const VEHICLE_DETAILS& data)
{
    return {Text(ReadDetailsText(data.VIN)),
            OrNotSet(ReadDetailsText(data.Description)),
            OrNotSet(ReadDetailsText(data.Driver)),
            OrNotSet(ReadDetailsText(data.EngineID)),
            QString::number(data.DashSerialNumber),
            QString::number(data.ECUSerialNumber)};
}

// The integer a text starts with: leading blanks and one sign allowed, 0
// without digits.
long long LeadingInteger(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    // Digits stop being taken once the value reaches 2 to the 40th, so the multiplication by ten
    // cannot overflow. For example, " -12ab" skips the blank, notes the sign, reads 1 and then 12,
    // stops at the letter and gives -12.
    long long value = 0;
    for (; i < text.size() && text[i].isDigit() && value < (1LL << 40); ++i)
        value = value * 10 + text[i].digitValue();
    return negative ? -value : value;
}

TStdButton* Button(QWidget* parent, const char* caption, const char* name)
{
    auto* button = new TStdButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->resize(75, 23);
    // A focused auto-default button would take the Enter key over from OK, which Build makes the
    // one default button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Builds the controls only and leaves both collections null; the venue and vehicle constructors
// delegate here and then create the one they need, which the list methods rely on.
TFormDetailsFileManager::TFormDetailsFileManager(QWidget* owner, int kind) : TSetupDialog(owner), m_kind(kind)
{
    Build();
}

TFormDetailsFileManager::TFormDetailsFileManager(QWidget* owner, CVenue* venue)
    : TFormDetailsFileManager(owner, kVenues)
{
    HelpContext = 1128;
    setWindowTitle(QStringLiteral("Venue Manager"));
    KeepRectIn(CListViewFormStates::Instance().GetState(QStringLiteral("Venues")));
    m_venues = std::make_unique<CVenueVect>(CVenueVect::Instance());
    // Read after the copy is made, because the rows will hold the copy's records and RowOf
    // compares pointers: the caller's own record would match no row.
    m_selection = venue != nullptr ? venue->WorkingCopy : nullptr;
}

TFormDetailsFileManager::TFormDetailsFileManager(QWidget* owner, CVehicle* vehicle, std::uint32_t serialNumber)
    : TFormDetailsFileManager(owner, kVehicles)
{
    HelpContext = 1129;
    setWindowTitle(QStringLiteral("Vehicle Manager"));
    KeepRectIn(CListViewFormStates::Instance().GetState(QStringLiteral("Vehicles")));
    m_vehicles = std::make_unique<CVehicleVect>(CVehicleVect::Instance());
    m_selection = vehicle != nullptr ? vehicle->WorkingCopy : nullptr;
    // Kept for the setup choice that creates a first vehicle; the Add button passes 0 instead.
    m_serialNumber = serialNumber;
}

TFormDetailsFileManager::~TFormDetailsFileManager() = default;

// Creates the controls and wires them up but places none of them: Layout does that on the resize
// event, which Qt holds back until the window is first shown. By then the controls created after
// the resize call below exist.
void TFormDetailsFileManager::Build()
{
    setObjectName(QStringLiteral("FormDetailsFileManager"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setMinimumSize(500, 400);
    resize(841, 515);
    ListView = new TListView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setRootIsDecorated(false);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Double-clicking opens the record editor, so editing a cell in place is switched off.
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without this policy the list would not emit customContextMenuRequested, and the menu would
    // never open.
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView->header()->setSectionsClickable(true);
    ListView->installEventFilter(this);
    ButtonNew = Button(this, "&Add...", "ButtonNew");
    ButtonImport = Button(this, "&Import...", "ButtonImport");
    ButtonEdit = Button(this, "&Edit...", "ButtonEdit");
    ButtonDelete = Button(this, "&Remove", "ButtonDelete");
    // Both need a selected row; UpdateButtons enables them as soon as there is one.
    ButtonEdit->setEnabled(false);
    ButtonDelete->setEnabled(false);
    ButtonOk = Button(this, "OK", "ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = Button(this, "Cancel", "ButtonCancel");
    ButtonHelp = Button(this, "&Help", "ButtonHelp");
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItemEdit = PopupMenu1->addAction(QStringLiteral("&Edit..."));
    MenuItemEdit->setObjectName(QStringLiteral("MenuItemEdit"));
    // Marks the action that a double-click on a row also performs.
    PopupMenu1->setDefaultAction(MenuItemEdit);
    MenuItemDelete = PopupMenu1->addAction(QStringLiteral("&Remove"));
    MenuItemDelete->setObjectName(QStringLiteral("MenuItemDelete"));

    connect(ButtonNew, &QPushButton::clicked, this, [this] { New(0); });
    connect(ButtonImport, &QPushButton::clicked, this, &TFormDetailsFileManager::Import);
    connect(ButtonEdit, &QPushButton::clicked, this, &TFormDetailsFileManager::EditSelected);
    connect(ButtonDelete, &QPushButton::clicked, this, &TFormDetailsFileManager::DeleteSelected);
    connect(MenuItemEdit, &QAction::triggered, this, &TFormDetailsFileManager::EditSelected);
    connect(MenuItemDelete, &QAction::triggered, this, &TFormDetailsFileManager::DeleteSelected);
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, &TFormDetailsFileManager::UpdateButtons);
    connect(ListView, &QWidget::customContextMenuRequested, this, &TFormDetailsFileManager::ListViewContextPopup);
    connect(ListView->header(), &QHeaderView::sectionClicked, this, &TFormDetailsFileManager::ListViewColumnClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormDetailsFileManager::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
}

// The order matters. FillList creates the columns whose widths are then restored, the stored sort
// is read before SortRows uses it, and the starting record is looked up last because sorting moves
// the rows.
void TFormDetailsFileManager::FormShow()
{
    FillList();
    PlaceWindow();
    if (RectState() != nullptr) {
        RectState()->RestoreColumnWidths(ListView);
        std::int32_t column = 0;
        bool descending = false;
        if (RectState()->GetSort(column, descending)) {
            // A stored column this list does not have sorts by the first.
            if (column < 0 || column >= ListView->columnCount())
                column = 0;
            m_sortColumn = column;
            m_sortDescending[std::size_t(column)] = descending;
        }
    }
    SortRows();
    ListView->setFocus();
    // When the caller named no record, or it is not in the list, RowOf gives -1 and the record
    // FillList selected stays selected wherever the sort put it.
    const int row = RowOf(m_selection);
    if (row >= 0)
        SelectRow(row);
    // Left until the list is complete, since the setup may add records and refill it.
    if (RecordCount() == 0)
        RunSetup();
}


void TFormDetailsFileManager::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Layout();
}

void TFormDetailsFileManager::Layout()
{
    // The list grows with the window; the record buttons stay at its right.
    const int right = width() - 8;
    // At the starting size of 841 by 515, right is 833, so the list is 742 wide and ends at 750,
    // and the buttons begin at 758. That leaves the 8-pixel margin between them.
    ListView->setGeometry(8, 8, right - 8 - 75 - 8, height() - 16);
    int y = 8;
    for (TStdButton* button : {ButtonNew, ButtonImport, ButtonEdit, ButtonDelete}) {
        button->move(right - 75, y);
        y += 31;
    }
    // Counted up from the bottom: one button of 23 and two steps of 31. At a height of 515 the
    // three start at 422, 453 and 484, and the last ends at 507, level with the list.
    y = height() - 8 - 23 - 2 * 31;
    for (TStdButton* button : {ButtonOk, ButtonCancel, ButtonHelp}) {
        button->move(right - 75, y);
        y += 31;
    }

}

// Offers the ways to fill an empty collection and carries out the chosen one. Cancelling the
// choice leaves the list empty, with the manager still open.
void TFormDetailsFileManager::RunSetup()
{
    if (m_kind == kVenues) {
        TFormImportVenues setup(this);
        if (ExecDialog(setup) != QDialog::Accepted)
            return;
        switch (setup.Choice) {
        case 0:
            // ImportFolder reports whether records were added, so the message comes only when the
            // region gave none.
            if (!ImportFolder(UnicodeToAnsi(setup.Region)))
                TellNothingImported(UnicodeToAnsi(setup.Region));
            break;
        case 1: New(0); break;
        case 2:
            if (!ImportFolder(std::string()))
                TellNothingImported(std::string());
            break;
        case 3: Import(); break;
        default: break;
        }
        return;
    }
    TFormImportVehicles setup(this);
    if (ExecDialog(setup) != QDialog::Accepted)
        return;
    switch (setup.Choice) {
    // The one path on which the serial number given to the constructor reaches a new vehicle.
    case 0: New(m_serialNumber); break;
    case 1:
        if (!ImportFolder(std::string()))
            TellNothingImported(std::string());
        break;
    case 2: Import(); break;
    default: break;
    }
}

// A setup that found nothing to import says so, rather than leaving the user
// before an empty list.
void TFormDetailsFileManager::TellNothingImported(const std::string& region)
{
    // The folder is worked out here only to name it in the message; the import itself is given
    // just the subfolder.
    std::string folder = GetNamedDirectory(DetailsEditorFilesDir, true);
    if (!region.empty())
        folder = AppendPathName(folder, region);
    const QString kind = m_venues ? QStringLiteral("venue") : QStringLiteral("vehicle");
    const QString what = region.empty() ? QStringLiteral("No %1 data is installed.").arg(kind)
                                        : QStringLiteral("No %1 data is installed for %2.").arg(kind, AnsiToUnicode(region));
    // Both values go into a single arg call, so a percent sign followed by a digit in the folder
    // name is not mistaken for a placeholder.
    ShowMessageBox(what + QStringLiteral("\n\nNo %1 files were found in %2.").arg(kind, AnsiToUnicode(folder)),
                   windowTitle(), MB_OK | MB_ICONINFORMATION);
}

bool TFormDetailsFileManager::ImportFolder(const std::string& subfolder)
{
    const bool added = m_venues ? m_venues->ImportFolder(subfolder) : m_vehicles->ImportFolder(subfolder);
    // The list is rebuilt only when something came in, and the result is passed on so that
    // RunSetup can tell the user otherwise.
    if (added) {
        FillList();
        SelectRow(0);
    }
    return added;
}

// ---- The list ---------------------------------------------------------------

int TFormDetailsFileManager::RecordCount() const
{
    return m_venues ? int(m_venues->Records.size()) : int(m_vehicles->Records.size());
}

// Fills the cells of a row and ties it to its record; used for new rows and to refresh an edited
// one. The casts depend on the record coming from the collection this dialog holds.
void TFormDetailsFileManager::WriteRow(QTreeWidgetItem& item, CDetailsFile& record) const
{
    const std::vector<QString> cells = m_venues ? VenueCells(*static_cast<CVenue&>(record).Data)
                                                : VehicleCells(*static_cast<CVehicle&>(record).Data);
    for (int column = 0; column < int(cells.size()); ++column)
        item.setText(column, cells[std::size_t(column)]);
    // The row does not own the record. The pointer is stored from a CDetailsFile pointer and must
    // be read back as that same type, as SelectedRecord does, before it is cast to a venue or
    // vehicle.
    item.setData(0, TListView::DataRole, QVariant::fromValue(static_cast<void*>(&record)));
}

// Rebuilds the rows in the collection's order, without applying the sort, and keeps the selected
// record selected if it is still there.
void TFormDetailsFileManager::FillList()
{
    // Must come before clear, which deletes the items that hold the record pointers. The pointer
    // is only compared afterwards, not followed.
    CDetailsFile* remembered = SelectedRecord();
    ListView->clear();
    QStringList captions;
    std::vector<int> widths;
    if (m_venues) {
        for (const Column& column : kVenueColumns) {
            captions << QString::fromLatin1(column.Caption);
            widths.push_back(column.Width);
        }
    } else {
        for (const Column& column : kVehicleColumns) {
            captions << QString::fromLatin1(column.Caption);
            widths.push_back(column.Width);
        }
    }
    // True on the first fill only, so later refills keep the widths the user has dragged or that
    // were restored.
    if (ListView->columnCount() != captions.size()) {
        ListView->setColumnCount(int(captions.size()));
        ListView->setHeaderLabels(captions);
        for (int i = 0; i < int(widths.size()); ++i)
            ListView->setColumnWidth(i, widths[std::size_t(i)]);
    }
    auto add = [this](CDetailsFile& record) {
        // Constructing an item with the list as its parent appends it and gives the list
        // ownership.
        auto* item = new QTreeWidgetItem(ListView);
        WriteRow(*item, record);
    };
    if (m_venues) {
        for (const auto& record : m_venues->Records)
            add(*record);
    } else {
        for (const auto& record : m_vehicles->Records)
            add(*record);
    }
    // Without a remembered record the first row is selected; an empty list gets no selection, and
    // UpdateButtons then disables Edit and Remove.
    const int row = RowOf(remembered);
    if (row >= 0)
        SelectRow(row);
    else if (ListView->topLevelItemCount() > 0)
        SelectRow(0);
    UpdateButtons();
}

CDetailsFile* TFormDetailsFileManager::SelectedRecord() const
{
    const int row = ListViewSelectedIndex(ListView);
    return row < 0 ? nullptr : static_cast<CDetailsFile*>(ListViewItemData(ListView, row));
}

// Finds a row by the identity of its record, not by its contents. Null and a record that is not
// listed both give -1, which callers test before selecting.
int TFormDetailsFileManager::RowOf(const CDetailsFile* record) const
{
    if (record == nullptr)
        return -1;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        if (ListViewItemData(ListView, i) == record)
            return i;
    }
    return -1;
}

void TFormDetailsFileManager::SelectRow(int index)
{
    ListViewSelectIndex(ListView, index);
    // Gives the keyboard back to the list after a button or dialog had it, so that the arrow and
    // Delete keys work on the row.
    ListView->setFocus();
    UpdateButtons();
}

void TFormDetailsFileManager::UpdateButtons()
{
    const bool selected = ListViewSelectedIndex(ListView) >= 0;
    ButtonEdit->setEnabled(selected);
    ButtonDelete->setEnabled(selected);
}

// Orders two rows by the current sort column, giving a negative, zero or positive result.
// Reversing only changes the sign, so equal rows compare as equal in both directions.
int TFormDetailsFileManager::ListViewCompare(const QTreeWidgetItem& first, const QTreeWidgetItem& second) const
{
    const int column = m_sortColumn;
    int result = 0;
    // Serial numbers compare as numbers: as text "1000" would come before "999". The sign is
    // chosen by comparison because a long long difference might not fit in an int.
    if (m_kind == kVehicles && (column == 4 || column == 5)) {
        const long long a = LeadingInteger(first.text(column));
        const long long b = LeadingInteger(second.text(column));
        result = a < b ? -1 : a > b ? 1 : 0;
    } else {
        result = QString::compare(first.text(column), second.text(column), Qt::CaseInsensitive);
    }
    return m_sortDescending[std::size_t(column)] ? -result : result;
}

// Takes the items out, sorts the pointers and puts the same items back, so cells and record
// pointers survive. Between the two loops the list does not own the items, and each must be
// returned to it.
void TFormDetailsFileManager::SortRows()
{
    CDetailsFile* selected = SelectedRecord();
    std::vector<QTreeWidgetItem*> items;
    while (ListView->topLevelItemCount() > 0)
        items.push_back(ListView->takeTopLevelItem(0));
    // A stable sort keeps the earlier order among equal rows: sorting vehicles by description and
    // then by driver leaves each driver's vehicles in description order.
    std::stable_sort(items.begin(), items.end(), [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return ListViewCompare(*a, *b) < 0;
    });
    for (QTreeWidgetItem* item : items)
        ListView->addTopLevelItem(item);
    const int row = RowOf(selected);
    // Taking the items out loses the selection, so it is restored by record. SelectRow is not used
    // because it would also move the focus.
    if (row >= 0)
        ListViewSelectIndex(ListView, row);
    UpdateButtons();
}

void TFormDetailsFileManager::ListViewColumnClick(int column)
{
    if (column < 0 || column >= int(m_sortDescending.size()))
        return;
    m_sortColumn = column;
    // Each column keeps its own direction, and a click reverses it even when another column was in
    // use, so coming back to a column gives the opposite of its last order.
    m_sortDescending[std::size_t(column)] = !m_sortDescending[std::size_t(column)];
    SortRows();
}

void TFormDetailsFileManager::ListViewContextPopup(const QPoint& position)
{
    QTreeWidgetItem* item = ListView->itemAt(position);
    if (item == nullptr)
        return;
    // The menu's actions work on the selected row, so the row under the pointer has to be selected
    // first.
    SelectRow(ListView->indexOfTopLevelItem(item));
    // The position is relative to the viewport, below the header, and must be mapped from there
    // and not from the list itself.
    PopupMenu1->popup(ListView->viewport()->mapToGlobal(position));
}

bool TFormDetailsFileManager::eventFilter(QObject* watched, QEvent* event)
{
    // Delete pressed in the list does the same as the Remove button; returning true keeps the key
    // from going on to the list.
    if (watched == ListView && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelected();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Records ----------------------------------------------------------------

void TFormDetailsFileManager::New(std::uint32_t serial)
{
    CDetailsFile* added = nullptr;
    if (m_venues) {
        // The new record is owned here until the editor is accepted, so leaving early frees it.
        // Add then takes ownership, while the plain pointer kept in added still serves to write
        // the row.
        auto venue = std::make_unique<CVenue>();
        // Passing the working collection matters: a null one would mean the application's, and the
        // editor saves records that belong to that.
        TFormDetailEdit editor(this, venue.get(), m_venues.get());
        // The editor answers 2, not QDialog::Rejected, when it is cancelled or refuses to open, so
        // the test is for Accepted.
        if (ExecDialog(editor) != QDialog::Accepted)
            return;
        added = venue.get();
        m_venues->Add(venue.release());
    } else {
        auto vehicle = std::make_unique<CVehicle>();
        TFormDetailEdit editor(this, vehicle.get(), m_vehicles.get(), serial);
        if (ExecDialog(editor) != QDialog::Accepted)
            return;
        added = vehicle.get();
        m_vehicles->Add(vehicle.release());
    }
    // The row is appended and selected at the end, whatever the sort; the next click on a heading
    // puts it in order.
    auto* item = new QTreeWidgetItem(ListView);
    WriteRow(*item, *added);
    SelectRow(ListView->topLevelItemCount() - 1);
}

void TFormDetailsFileManager::Import()
{
    const bool added = m_venues ? m_venues->ImportFiles(this) : m_vehicles->ImportFiles(this);
    if (!added)
        return;
    FillList();
    // The refill leaves the rows in collection order, so this selects the collection's last
    // record.
    SelectRow(ListView->topLevelItemCount() - 1);
}

void TFormDetailsFileManager::EditSelected()
{
    // The row index stays valid while the modal editor runs because nothing changes the list in
    // the meantime.
    const int row = ListViewSelectedIndex(ListView);
    CDetailsFile* record = SelectedRecord();
    if (record == nullptr)
        return;
    int result = 0;
    if (m_venues) {
        TFormDetailEdit editor(this, static_cast<CVenue*>(record), m_venues.get());
        result = ExecDialog(editor);
    } else {
        TFormDetailEdit editor(this, static_cast<CVehicle*>(record), m_vehicles.get(), 0);
        result = ExecDialog(editor);
    }
    // Only the cells are rewritten. The row keeps its place even if the edit changed the text it
    // is sorted by.
    if (result == QDialog::Accepted)
        WriteRow(*ListView->topLevelItem(row), *record);
}

void TFormDetailsFileManager::DeleteSelected()
{
    const int row = ListViewSelectedIndex(ListView);
    // Read before the item is deleted, since the item holds the only pointer this method has to
    // the record. The row goes first, so no row is left pointing at a removed record.
    CDetailsFile* record = SelectedRecord();
    if (record == nullptr)
        return;
    delete ListView->takeTopLevelItem(row);
    if (m_venues)
        m_venues->Remove(static_cast<CVenue*>(record));
    else
        m_vehicles->Remove(static_cast<CVehicle*>(record));
    // The next record moves up into the freed index and is selected. With five rows, removing row
    // 2 selects the new row 2, while removing row 4, the last, leaves nothing selected.
    if (row < ListView->topLevelItemCount())
        SelectRow(row);
    else
        ListView->clearSelection();
    UpdateButtons();
}

// ---- OK and closing ---------------------------------------------------------

void TFormDetailsFileManager::ButtonOkClick()
{
    if (m_venues)
        CVenueVect::Instance().CommitCopy(*m_venues);
    else
        CVehicleVect::Instance().CommitCopy(*m_vehicles);
    // Replaces the constructor's choice with the row selected at OK, or null when there is none.
    // After Cancel the constructor's choice remains.
    m_selection = SelectedRecord();
    done(QDialog::Accepted);
}

CVenue* TFormDetailsFileManager::GetSelectedVenue() const
{
    if (!m_venues || m_selection == nullptr)
        return nullptr;
    // The selection is a record of the private copy, so the caller is given the record it is
    // linked to through CopySource. The selection belongs to this dialog's collection, so ask
    // while the dialog still exists.
    return static_cast<CVenue*>(m_selection->CopySource);
}

// Ignores its argument, so the window's place, the column widths and the sort are stored for an
// accepted and a cancelled dialog alike. FormShow reads them back.
void TFormDetailsFileManager::FormClose(bool)
{
    if (RectState() != nullptr) {
        RectState()->SaveWindowRect(this);
        RectState()->SaveColumnWidths(ListView);
        RectState()->SetSort(m_sortColumn, m_sortDescending[std::size_t(m_sortColumn)]);
        RectState()->Save();
    }
}
