/*
 * Shows event, venue and vehicle details in one dialog, as an editor, as a confirmation or, in log
 * mode, to confirm what belongs to logged data. Both constructors run Build, set the mode and the
 * records, then run FormCreate, which fills the groups and stacks them through Relayout. When the
 * venue or vehicle changes, UpdateVenue or UpdateVehicle redraws its group from m_venue or
 * m_vehicle. The event fields and the driver reach their records only in ButtonOkClick, which also
 * saves. The edit and manage buttons open further dialogs over the same shared collections.
 */
#include "details/windows/form_details.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "details/details_combos.h"
#include "details/gps_data_types.h"
#include "details/logged_data_filer.h"
#include "details/windows/detail_edit.h"
#include "details/windows/details_file_manager.h"
#include "details/windows/window_activation.h"
#include "foundation/file_utils.h"
#include "foundation/form_placement.h"
#include "foundation/named_directories.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>

#include <memory>

namespace {

constexpr int kClientWidth = 508;
constexpr int kGroupLeft = 8;
constexpr int kGroupWidth = 492;
constexpr int kGap = 8;
constexpr int kLabelBottom = 29;     // the first group's top under the label
// Measured from the bottom of the last group: the gap of 8, the button's 23 and a margin of 8.
constexpr int kButtonPanel = 39;
constexpr int kCaptionLeft = 12;
constexpr int kValueLeft = 130;
constexpr int kEditButtonLeft = 295;
constexpr int kButtonWidth = 75;

QString Text(const std::string& ansi)
{
    return AnsiToUnicode(ansi);
}

QLabel* Caption(QWidget* parent, const char* text, int x, int y, int width = 116)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(x, y, width, 21);
    return label;
}

QLabel* Value(QWidget* parent, const char* name, int x, int y, int width)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(x, y, width, 21);
    return label;
}

TStdEdit* Edit(QWidget* parent, const char* name, int x, int y, int width, int maxLength)
{
    auto* edit = new TStdEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, y, width, 21);
    edit->setMaxLength(maxLength);
    return edit;
}

TStdButton* Button(QWidget* parent, const char* caption, const char* name, int x, int y, int width = kButtonWidth)
{
    auto* button = new TStdButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, width, 23);
    // Keeps Enter from pressing whichever button has the focus; Build turns this on again for OK
    // alone.
    button->setAutoDefault(false);
    return button;
}

// The trimmed 8-bit text cut to the field.
template <std::size_t N>
void StoreTrimmed(char (&field)[N], const QString& text)
{
    WriteDetailsText(field, TrimString(UnicodeToAnsi(text)));
}

std::string WithoutTrailingDelimiter(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

} // namespace

TFormDetails::TFormDetails(QWidget* owner, bool confirm, int parts)
    : QDialog(owner), m_events(CEventVect::Instance()), m_venues(CVenueVect::Instance()),
      m_vehicles(CVehicleVect::Instance())
{
    Build();
    m_confirm = confirm;
    // A sum of 1 for the event, 2 for the venue and 4 for the vehicle: 5 shows the event and the
    // vehicle. The mode, parts and records must be set before FormCreate, which decides from them
    // what to fill and show.
    m_parts = parts;
    if (Shows(1))
        m_event = GetCurrentEvent();
    if (Shows(2))
        m_venue = GetCurrentVenue();
    if (Shows(4))
        m_vehicle = GetCurrentVehicle();
    FormCreate();
}

TFormDetails::TFormDetails(QWidget* owner, CEvent* event, CVenue* venue, CVehicle* vehicle,
                           std::uint32_t serialNumber, const std::string& logFileName, bool partial)
    : QDialog(owner), m_events(CEventVect::Instance()), m_venues(CVenueVect::Instance()),
      m_vehicles(CVehicleVect::Instance())
{
    Build();
    m_confirm = true;
    m_parts = 7;
    m_logMode = true;
    // Each of the three may be null: the event then starts blank, no venue is selected, and the
    // vehicle group shows its warning.
    m_event = event;
    m_venue = venue;
    m_vehicle = vehicle;
    m_serialNumber = serialNumber;
    m_givenLogFileName = logFileName;
    m_partialLog = partial;
    LabelConfirm->setText(QStringLiteral("Please confirm the following details are correct for the logged data"));
    LogFileOutputTitle->setText(QStringLiteral("Log Filename :"));
    FormCreate();
}

TFormDetails::~TFormDetails() = default;

void TFormDetails::GetDetails(CEvent*& event, CVenue*& venue, CVehicle*& vehicle, std::string& logFileName) const
{
    // Meant for after OK, since an event that was null is created only there. The pointers are to
    // records of the shared collections, and the file name is the one UpdateVenue last worked out
    // in log mode.
    event = m_event;
    venue = m_venue;
    vehicle = m_vehicle;
    logFileName = m_logFileName;
}

// ---- Building the form ------------------------------------------------------

void TFormDetails::Build()
{
    setObjectName(QStringLiteral("FormDetails"));
    setWindowTitle(QStringLiteral("Confirm Details"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    LabelConfirm = new QLabel(QStringLiteral("Please confirm the following details"), this);
    LabelConfirm->setObjectName(QStringLiteral("LabelConfirm"));
    LabelConfirm->setGeometry(kGroupLeft, 6, kGroupWidth, 21);

    GroupBoxEvent = new QGroupBox(QStringLiteral("Next Event"), this);
    GroupBoxEvent->setObjectName(QStringLiteral("GroupBoxEvent"));
    EditEventName = Edit(GroupBoxEvent, "EditEventName", kValueLeft, 20, 262, 63);
    Caption(GroupBoxEvent, "Event &Name :", kCaptionLeft, 20)->setBuddy(EditEventName);
    ButtonClearEvent = Button(GroupBoxEvent, "&Clear All", "ButtonClearEvent", 400, 19, 80);
    EditSession = Edit(GroupBoxEvent, "EditSession", kValueLeft, 46, 262, 63);
    Caption(GroupBoxEvent, "&Session :", kCaptionLeft, 46)->setBuddy(EditSession);
    EditShortComment = Edit(GroupBoxEvent, "EditShortComment", kValueLeft, 72, 350, 63);
    Caption(GroupBoxEvent, "Short Co&mment :", kCaptionLeft, 72)->setBuddy(EditShortComment);
    MemoEventComments = new TStdMemo(GroupBoxEvent);
    MemoEventComments->setObjectName(QStringLiteral("MemoEventComments"));
    MemoEventComments->setGeometry(kValueLeft, 98, 350, 80);
    MemoEventComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Caption(GroupBoxEvent, "L&ong Comment :", kCaptionLeft, 98)->setBuddy(MemoEventComments);

    GroupBoxVenue = new QGroupBox(QStringLiteral("Venue"), this);
    GroupBoxVenue->setObjectName(QStringLiteral("GroupBoxVenue"));
    ComboBoxVenues = new TStdComboBox(GroupBoxVenue);
    ComboBoxVenues->setObjectName(QStringLiteral("ComboBoxVenues"));
    ComboBoxVenues->setGeometry(kValueLeft, 20, 158, 22);
    ComboBoxVenues->setEditable(false);
    ComboBoxVenues->setMaxVisibleItems(12);
    Caption(GroupBoxVenue, "Current Venue :", kCaptionLeft, 20)->setBuddy(ComboBoxVenues);
    ButtonEditVenue = Button(GroupBoxVenue, "Edit...", "ButtonEditVenue", kEditButtonLeft, 19);
    ButtonManageVenues =
        Button(GroupBoxVenue, "Manage Venues", "ButtonManageVenues", kEditButtonLeft + kButtonWidth + 5, 19, 105);
    Caption(GroupBoxVenue, "Coordinates :", kCaptionLeft, 48);
    LabelVenueSummary = Value(GroupBoxVenue, "LabelVenueSummary", kValueLeft, 48, 350);
    LogFileOutputTitle = Caption(GroupBoxVenue, "Logging Directory :", kCaptionLeft, 76);
    LogFileOutputTitle->setObjectName(QStringLiteral("LogFileOutputTitle"));
    LabelVenueOutput = Value(GroupBoxVenue, "LabelVenueOutput", kValueLeft, 76, 350);

    GroupBoxVehicle = new QGroupBox(QStringLiteral("Vehicles"), this);
    GroupBoxVehicle->setObjectName(QStringLiteral("GroupBoxVehicle"));
    // UpdateVehicle finds the vehicle captions by the "Caption" prefix of their object names, so a
    // caption added here without it would stay visible in every state.
    Caption(GroupBoxVehicle, "Vehicle ID :", kCaptionLeft, 20)->setObjectName(QStringLiteral("CaptionVehicleID"));
    LabelVehicleID = Value(GroupBoxVehicle, "LabelVehicleID", kValueLeft, 20, 158);
    Caption(GroupBoxVehicle, "Description :", kCaptionLeft, 44)->setObjectName(QStringLiteral("CaptionDescription"));
    LabelVehicleDescription = Value(GroupBoxVehicle, "LabelVehicleDescription", kValueLeft, 44, 350);
    Caption(GroupBoxVehicle, "Dash Serial  :", kCaptionLeft, 68)->setObjectName(QStringLiteral("CaptionDashSerial"));
    LabelDashSerial = Value(GroupBoxVehicle, "LabelDashSerial", kValueLeft, 68, 158);
    ComboBoxDriver = new TStdComboBox(GroupBoxVehicle);
    ComboBoxDriver->setObjectName(QStringLiteral("ComboBoxDriver"));
    ComboBoxDriver->setGeometry(kValueLeft, 94, 158, 22);
    ComboBoxDriver->setEditable(true);
    // A typed driver name stays in the edit field and is not added to the list when Enter is
    // pressed; ButtonOkClick reads it from there.
    ComboBoxDriver->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxDriver->setMaxVisibleItems(12);
    auto* driverCaption = Caption(GroupBoxVehicle, "Driver :", kCaptionLeft, 94);
    driverCaption->setObjectName(QStringLiteral("CaptionDriver"));
    driverCaption->setBuddy(ComboBoxDriver);
    ImageWarning = new QLabel(GroupBoxVehicle);
    ImageWarning->setObjectName(QStringLiteral("ImageWarning"));
    ImageWarning->setGeometry(kCaptionLeft, 18, 24, 24);
    ImageWarning->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    LabelWarning = Value(GroupBoxVehicle, "LabelWarning", kCaptionLeft + 30, 20, 440);
    ButtonEditVehicle = Button(GroupBoxVehicle, "Edit...", "ButtonEditVehicle", kEditButtonLeft, 19);
    ButtonManageVehicles = Button(GroupBoxVehicle, "Manage Vehicles", "ButtonManageVehicles", kCaptionLeft, 19, 105);

    // The zero heights are provisional: Relayout puts the row under the last shown group.
    ButtonHelp = Button(this, "&Help", "ButtonHelp", 259, 0);
    ButtonOk = Button(this, "OK", "ButtonOk", 342, 0);
    ButtonOk->setDefault(true);
    ButtonOk->setAutoDefault(true);
    ButtonCancel = Button(this, "Cancel", "ButtonCancel", 425, 0);

    connect(ButtonClearEvent, &QPushButton::clicked, this, &TFormDetails::ButtonClearEventClick);
    // Unlike currentIndexChanged, activated fires only on a choice by the user, so refilling the
    // box in FillVenues or selecting in SelectVenue does not overwrite m_venue.
    connect(ComboBoxVenues, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBoxVenuesChange(); });
    connect(ButtonEditVenue, &QPushButton::clicked, this, &TFormDetails::ButtonEditVenueClick);
    connect(ButtonManageVenues, &QPushButton::clicked, this, &TFormDetails::ButtonManageVenuesClick);
    connect(ButtonEditVehicle, &QPushButton::clicked, this, &TFormDetails::ButtonEditVehicleClick);
    connect(ButtonManageVehicles, &QPushButton::clicked, this, &TFormDetails::ButtonManageVehiclesClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormDetails::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormDetails::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormDetails::ButtonHelpClick);
}

void TFormDetails::FormCreate()
{
    if (!m_confirm) {
        setWindowTitle(QStringLiteral("Details Editor"));
        LabelConfirm->hide();
    }
    if (Shows(1)) {
        if (m_event != nullptr) {
            LoadEvent(*m_event->Data);
        } else {
            // With no event the fields are filled from a temporary blank one. Nothing joins the
            // collection until OK, so leaving the window adds no empty event.
            CEvent blank;
            LoadEvent(*blank.Data);
        }
    }
    if (Shows(2)) {
        // The order matters: the venue can be selected only once the box has its entries.
        FillVenues();
        SelectVenue();
        UpdateVenue();
    }
    // Picks the vehicle group's height as well, which the layout below needs.
    if (Shows(4))
        UpdateVehicle();
    GroupBoxEvent->setVisible(Shows(1));
    GroupBoxVenue->setVisible(Shows(2));
    GroupBoxVehicle->setVisible(Shows(4));
    if (m_logMode) {
        GroupBoxEvent->setTitle(QStringLiteral("Event"));
        GroupBoxVenue->setTitle(QStringLiteral("Venue"));
        GroupBoxVehicle->setTitle(QStringLiteral("Vehicle"));
        // Log mode leaves OK as the only way on among the buttons; Escape and the window's close
        // button still end in reject.
        ButtonCancel->hide();
    }
    Relayout();
}

// The shown groups stacked under the label, the buttons under them; the
// client height follows.
void TFormDetails::Relayout()
{
    // Without the confirm label the groups move up by 20, so the first starts at 9 instead of 29.
    int top = m_confirm ? kLabelBottom : kLabelBottom - 20;
    // Starting one gap above top makes the sums hold even with no group shown: in confirm mode
    // bottom stays 21, the buttons go to 29 and the client height is 60.
    int bottom = top - kGap;
    const std::pair<QGroupBox*, int> groups[] = {{GroupBoxEvent, kEventGroupHeight},
                                                 {GroupBoxVenue, kVenueGroupHeight},
                                                 {GroupBoxVehicle, m_vehicleGroupHeight}};
    for (const auto& [group, height] : groups) {
        // The numbers are the part bits of m_parts. A hidden group is skipped entirely and leaves
        // no gap.
        if (!Shows(group == GroupBoxEvent ? 1 : group == GroupBoxVenue ? 2 : 4))
            continue;
        group->setGeometry(kGroupLeft, top, kGroupWidth, height);
        bottom = top + height;
        top = bottom + kGap;
    }
    const int buttonTop = bottom + kGap;
    ButtonHelp->move(ButtonHelp->x(), buttonTop);
    // In log mode Cancel is hidden and OK takes its place at the right.
    ButtonOk->move(m_logMode ? ButtonCancel->x() : ButtonOk->x(), buttonTop);
    ButtonCancel->move(ButtonCancel->x(), buttonTop);
    // The size has to follow each time, because UpdateVehicle can change the group's height while
    // the window is open.
    setFixedSize(kClientWidth, bottom + kButtonPanel);
}

void TFormDetails::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Window system shows, such as a restore, must not move the window again or take the focus
    // from the field being edited.
    if (event->spontaneous())
        return;
    CenterFormOnOwner(this);
    if (Shows(1)) {
        EditShortComment->setFocus();
        EditShortComment->selectAll();
    }
}

void TFormDetails::reject()
{
    // Neither Accepted, which is 1, nor the usual Rejected, which is 0. Callers that compare with
    // Accepted take it as a no, but a test for non-zero would take it as a yes.
    done(2);
}

void TFormDetails::setVisible(bool visible)
{
    // The base call comes first, since raising and activating need a window that is already shown.
    QDialog::setVisible(visible);
    if (visible && isVisible())
        TakeKeyboard();
}

// The window comes up just after another one closed (a Get's report, the
// start's question): keys the user typed meanwhile are meant for it, and a
// shortcut among them must not reach the window behind. The application's
// own routing moves to it at once; keys already on their way are held until
// the window system has moved its focus here too.
void TFormDetails::TakeKeyboard()
{
    raise();
    activateWindow();
    QApplication::setActiveWindow(this);
    // Queued, so that showing finishes first and the wait runs from the event loop. With this as
    // its context, the call is dropped if the window is destroyed before then.
    QMetaObject::invokeMethod(this, [this] { HoldInputUntilFocused(); }, Qt::QueuedConnection);
}

void TFormDetails::HoldInputUntilFocused()
{
    // Being hidden also ends the wait, as a window closed in the meantime would never get the
    // focus.
    HoldInputUntil([this] { return !isVisible() || QGuiApplication::focusWindow() == windowHandle(); },
                   kActivationWaitMs);
    // The focus given back to the window behind on the way made it active again.
    const QWidget* active = QApplication::activeWindow();
    if (isVisible() && active != nullptr && active != this)
        QApplication::setActiveWindow(this);
}

// ---- The event --------------------------------------------------------------

void TFormDetails::LoadEvent(const EVENT_DETAILS& data)
{
    EditEventName->setText(Text(ReadDetailsText(data.EventName)));
    EditSession->setText(Text(ReadDetailsText(data.Session)));
    EditShortComment->setText(Text(ReadDetailsText(data.ShortComment)));
    MemoEventComments->setPlainText(Text(ReadDetailsText(data.LongComment)));
}

void TFormDetails::StoreEvent(EVENT_DETAILS& data) const
{
    StoreTrimmed(data.EventName, EditEventName->text());
    StoreTrimmed(data.Session, EditSession->text());
    StoreTrimmed(data.ShortComment, EditShortComment->text());
    // The long comment is not trimmed, unlike the three fields above, so its leading and trailing
    // blank lines survive.
    WriteDetailsText(data.LongComment, UnicodeToAnsi(MemoEventComments->toPlainText()));
}

void TFormDetails::ButtonClearEventClick()
{
    // Only the fields are cleared. The stored event keeps its texts until OK, so leaving the
    // window brings them back.
    CEvent blank;
    LoadEvent(*blank.Data);
    EditEventName->setFocus();
}

// ---- The venue --------------------------------------------------------------

void TFormDetails::FillVenues()
{
    FillComboWithVenues(*ComboBoxVenues, &m_venues);
    // Sorted rows no longer follow the order of the collection, so a venue has to be found through
    // GetComboVenue and SelectComboVenue, not by using the row as an index.
    ComboBoxVenues->model()->sort(0);
    const bool any = ComboBoxVenues->count() > 0;
    // With no venues there is nothing to choose or edit, but the manage button stays usable so
    // that the first can be added.
    ComboBoxVenues->SetEnabled(any);
    ButtonEditVenue->setEnabled(any);
}

void TFormDetails::SelectVenue()
{
    if (m_venue == nullptr)
        ComboBoxVenues->setCurrentIndex(-1);
    else
        SelectComboVenue(*ComboBoxVenues, m_venue);
}

void TFormDetails::ComboBoxVenuesChange()
{
    m_venue = GetComboVenue(*ComboBoxVenues);
    UpdateVenue();
}

void TFormDetails::SetVenueOutput(const std::string& path)
{
    const QString text = Text(path);
    // The label may show the path with its middle cut out; the tooltip keeps it whole.
    LabelVenueOutput->setToolTip(text);
    LabelVenueOutput->setText(LabelVenueOutput->fontMetrics().elidedText(text, Qt::ElideMiddle,
                                                                          LabelVenueOutput->width()));
}

void TFormDetails::UpdateVenue()
{
    // Stands when there is no venue, and also when either coordinate of the first GPS point is
    // zero.
    QString coordinates = QStringLiteral("(Not Set)");
    std::string folder;
    if (m_venue != nullptr) {
        const VENUE_DETAILS& data = *m_venue->Data;
        const VENUE_GPS_POINT& first = data.GpsPoints[0];
        if (first.Latitude != 0 && first.Longitude != 0)
            coordinates = Text(LatitudeText(data.GpsNotation, first.Latitude) + " "
                               + LongitudeText(data.GpsNotation, first.Longitude));
        folder = IncludeTrailingBackslash(ReadDetailsText(data.LoggingDirectory));
    }
    LabelVenueSummary->setText(coordinates);
    if (m_logMode) {
        LogFileOutputTitle->setText(QStringLiteral("Log Filename :"));
        // A name given by the caller wins over one made from the serial number and the venue's
        // folder, so only a made name changes with the venue. For a partial log just the displayed
        // name differs: m_logFileName, which GetDetails returns, keeps the full form.
        m_logFileName = !m_givenLogFileName.empty()
            ? m_givenLogFileName
            : MakeLoggedDataFileName(static_cast<std::int32_t>(m_serialNumber), folder);
        // The name of the file that will be written.
        SetVenueOutput(m_partialLog ? PartialLoggedDataFileName(m_logFileName) : m_logFileName);
    } else {
        // Outside log mode this shows where logs will go: the venue's own folder or, with no
        // venue, the general directory for logged data.
        SetVenueOutput(WithoutTrailingDelimiter(
            !folder.empty() ? folder : GetNamedDirectory(LoggedDataFilesDir, true)));
    }
}

void TFormDetails::ButtonEditVenueClick()
{
    if (m_venue == nullptr || ComboBoxVenues->currentIndex() < 0)
        return;
    TFormDetailEdit editor(this, m_venue, &m_venues);
    if (ExecDialog(editor) != QDialog::Accepted)
        return;
    // The name may have changed. Renaming the row in place keeps its index and the selection; the
    // list is sorted again at the next FillVenues.
    ComboBoxVenues->setItemText(ComboBoxVenues->currentIndex(), Text(m_venue->GetDisplayName()));
    UpdateVenue();
}

void TFormDetails::ButtonManageVenuesClick()
{
    TFormDetailsFileManager manager(this, m_venue);
    if (ExecDialog(manager) != QDialog::Accepted)
        return;
    // The manager's OK can add, rename and remove stored venues, so the box is filled afresh
    // before anything is selected.
    FillVenues();
    // The manager's selection comes first, then the venue shown before if it still exists, then
    // the stored current one. Contains has to come before any use of the old pointer, whose record
    // may have been removed.
    if (CVenue* selected = manager.GetSelectedVenue())
        m_venue = selected;
    else if (m_venue == nullptr || !m_venues.Contains(m_venue))
        m_venue = m_venues.LoadCurrent();
    SelectVenue();
    UpdateVenue();
}

// ---- The vehicle ------------------------------------------------------------

bool TFormDetails::VehicleMatchesLog() const
{
    return m_vehicle != nullptr && m_vehicle->Data->DashSerialNumber == m_serialNumber;
}

void TFormDetails::UpdateVehicle()
{
    const bool matching = m_logMode && VehicleMatchesLog();
    const bool warning = m_logMode && !matching;
    // Three states: outside log mode the group holds just the manage button; a vehicle with the
    // logger's serial number shows all its values; otherwise a warning stands in their place and
    // the edit button offers to create the vehicle.
    const int height = !m_logMode ? kVehicleGroupShortHeight : matching ? kVehicleGroupHeight
                                                                         : kVehicleGroupWarningHeight;
    for (QObject* child : GroupBoxVehicle->children()) {
        const QString name = child->objectName();
        // The name and pointer tests also protect the cast, because the list of children can hold
        // objects that are not widgets.
        if (name.startsWith(QStringLiteral("Caption")) || child == LabelVehicleID || child == LabelVehicleDescription
            || child == LabelDashSerial || child == ComboBoxDriver)
            static_cast<QWidget*>(child)->setVisible(matching);
    }
    ImageWarning->setVisible(warning);
    LabelWarning->setVisible(warning);
    ButtonEditVehicle->setVisible(m_logMode);
    // The warning icon reaches down to 42, so the buttons go below it at 50; otherwise they sit on
    // the first row.
    const int buttonTop = warning ? 50 : 19;
    if (matching) {
        ButtonEditVehicle->setText(QStringLiteral("Edit..."));
        ButtonEditVehicle->move(kEditButtonLeft, buttonTop);
        // Comes to 375; with its width of 105 the button ends at 480, inside the group's 492.
        ButtonManageVehicles->move(kEditButtonLeft + kButtonWidth + 5, buttonTop);
    } else if (warning) {
        LabelWarning->setText(QStringLiteral("A vehicle with a dash serial number of %1 could not be found.")
                                  .arg(m_serialNumber));
        ButtonEditVehicle->setText(QStringLiteral("Create..."));
        ButtonEditVehicle->move(kCaptionLeft, buttonTop);
        ButtonManageVehicles->move(kCaptionLeft + kButtonWidth + 5, buttonTop);
    } else {
        ButtonManageVehicles->move(kCaptionLeft, buttonTop);
    }
    // Must be set before the Relayout at the end, which sizes the group and the window from it.
    m_vehicleGroupHeight = height;

    const QString notSet = QStringLiteral("(Not Set)");
    std::string description;
    std::string vin;
    std::uint32_t serial = 0;
    // The values are filled in every state, even where the labels are hidden, and a missing
    // vehicle leaves them all at "(Not Set)".
    if (m_vehicle != nullptr) {
        description = ReadDetailsText(m_vehicle->Data->Description);
        vin = ReadDetailsText(m_vehicle->Data->VIN);
        serial = m_vehicle->Data->DashSerialNumber;
    }
    LabelVehicleDescription->setText(description.empty() ? notSet : Text(description));
    LabelVehicleID->setText(vin.empty() ? notSet : Text(vin));
    LabelDashSerial->setText(serial == 0 ? notSet : QString::number(serial));
    // Emptied first, so that the previous vehicle's drivers and typed name do not stay when there
    // is no vehicle now.
    ComboBoxDriver->clear();
    ComboBoxDriver->setEditText(QString());
    if (m_vehicle != nullptr)
        FillDriverCombo(*ComboBoxDriver, *m_vehicle->Data);
    Relayout();
}

void TFormDetails::ButtonEditVehicleClick()
{
    if (!m_logMode)
        return;
    // The button has two jobs, matching its caption: edit the vehicle that fits the log, or create
    // one for the logger's serial number.
    if (VehicleMatchesLog()) {
        TFormDetailEdit editor(this, m_vehicle, &m_vehicles, m_serialNumber);
        if (ExecDialog(editor) == QDialog::Accepted)
            UpdateVehicle();
        return;
    }
    // Held here while the editor is open, so a cancelled creation deletes it and the collection
    // never sees it.
    auto vehicle = std::make_unique<CVehicle>();
    TFormDetailEdit editor(this, vehicle.get(), &m_vehicles, m_serialNumber);
    if (ExecDialog(editor) != QDialog::Accepted)
        return;
    // Ownership passes to the collection. The new vehicle is saved at once, so it remains stored
    // even if this window is then closed without OK.
    m_vehicle = vehicle.release();
    m_vehicles.Add(m_vehicle);
    m_vehicles.SaveAll();
    UpdateVehicle();
}

void TFormDetails::ButtonManageVehiclesClick()
{
    // Outside log mode there is no logger, and 0 tells the manager so.
    TFormDetailsFileManager manager(this, m_vehicle, m_logMode ? m_serialNumber : 0);
    if (ExecDialog(manager) != QDialog::Accepted)
        return;
    // In log mode the serial number decides, so a vehicle just added or corrected in the manager
    // replaces the one shown. Without a match the old vehicle stays if it still exists, else the
    // stored current one is loaded, and UpdateVehicle may then still show the warning.
    CVehicle* found = m_logMode ? m_vehicles.FindByDashSerial(m_serialNumber) : nullptr;
    if (found != nullptr)
        m_vehicle = found;
    else if (m_vehicle == nullptr || !m_vehicles.Contains(m_vehicle))
        m_vehicle = m_vehicles.LoadCurrent();
    UpdateVehicle();
}

// ---- OK and help ------------------------------------------------------------

void TFormDetails::ButtonOkClick()
{
    if (Shows(1)) {
        // The first event is created only now. It joins the collection before the fields are
        // stored, so that SaveAll below includes it.
        if (m_event == nullptr) {
            m_event = new CEvent;
            m_events.Add(m_event);
        }
        StoreEvent(*m_event->Data);
    }
    if (Shows(4) && m_vehicle != nullptr) {
        // The driver goes into the vehicle's data here, ahead of the Save below, which writes it.
        StoreDriverCombo(*ComboBoxDriver, *m_vehicle->Data);
        AddRecentDriver(TrimString(UnicodeToAnsi(ComboBoxDriver->currentText())), *m_vehicle->Data);
    }
    // Runs whichever parts are shown; the venue and the vehicle are saved one by one, each only if
    // there is one.
    m_events.SaveAll();
    if (m_venue != nullptr)
        m_venue->Save();
    if (m_vehicle != nullptr)
        m_vehicle->Save();
    // The event and the venue become the current ones after saving. The vehicle is only saved, so
    // confirming a log does not change the current vehicle here.
    if (m_event != nullptr)
        m_events.SetCurrent(m_event);
    if (m_venue != nullptr)
        m_venues.SetCurrent(m_venue);
    done(QDialog::Accepted);
}

void TFormDetails::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}
