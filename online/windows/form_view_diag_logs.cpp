/*
 * Shows the connected logger's diagnostic events in a list that can be printed, examined by
 * condition and cleared. ReadFromDevice fetches the configuration, the event table, the engine
 * hours and the function passwords, and hands the table and hours to m_events. A refresh then runs
 * in a fixed order: BuildEntries derives the entries, FillList copies their texts into the rows,
 * and ArrangeControls lays out the group for a filled or an empty list. The first read, the
 * options and clearing all go through that sequence, which keeps the rows in step with m_events.
 */
#include "online/windows/form_view_diag_logs.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/dialogs/function_password.h"
#include "app/help/html_help.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/printing/print_preview.h"
#include "comms/command_words.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "setup/diaglogs/diagnostic_logs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdint>

namespace {

// Edge of the square pictures in pixels. The legend pictures, the list's icon size and the width
// of the first column all depend on it.
constexpr int kImageSize = 16;
// Indexes into m_images. The values must follow the order in which the constructor appends the
// icons, warning first and apply second, or rows and legend would show swapped pictures.
enum RowImage { ImageIncomplete = 0, ImageComplete = 1 };

QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* MakeButton(const char* name, const QString& text, QWidget* parent, const QRect& at)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(at);
    return button;
}

} // namespace

// The callback handed to the base class uses members that are not constructed yet at that point,
// so it may run only after construction has finished.
TFormViewDiagLogs::TFormViewDiagLogs(QWidget* owner)
    : TStartOnShowDialog(owner, [this] { ReadFromDevice(); }),
      m_reader(LoggerConfigReader()), m_access("View Diagnostic Log")
{
    setObjectName("FormViewDiagLogs");
    setWindowTitle(QStringLiteral("View Diagnostic Log"));
    setFixedSize(600, 390);
    QStyle* style = QApplication::style();
    m_images << style->standardIcon(QStyle::SP_MessageBoxWarning) << style->standardIcon(QStyle::SP_DialogApplyButton);

    GroupBoxEvents = new QGroupBox(QStringLiteral("Events"), this);
    GroupBoxEvents->setObjectName("GroupBoxEvents");
    GroupBoxEvents->setGeometry(8, 8, 584, 326);
    ListViewSummary = MakeReportListView(GroupBoxEvents, "ListViewSummary",
                                         {QStringLiteral("Event"), QStringLiteral("Start Time"),
                                          QStringLiteral("Duration"), QStringLiteral("Condition")},
                                         50);
    ListViewSummary->SetSmallImages(&m_images);
    ListViewSummary->setIconSize(QSize(kImageSize, kImageSize));
    // ArrangeControls sets all four column widths itself; a stretching last section would override
    // the width worked out for the condition column.
    ListViewSummary->header()->setStretchLastSection(false);
    PanelNone = MakeLabel("PanelNone", QStringLiteral("No Diagnostic Events to display"), GroupBoxEvents);
    PanelNone->setAlignment(Qt::AlignCenter);
    PanelNone->setFrameShape(QFrame::Panel);
    PanelNone->setFrameShadow(QFrame::Sunken);
    ImageOK = MakeLabel("ImageOK", {}, GroupBoxEvents);
    ImageOK->setPixmap(m_images[ImageComplete].pixmap(kImageSize, kImageSize));
    ImageOK->setFixedSize(kImageSize, kImageSize);
    LabelOK = MakeLabel("LabelOK", QStringLiteral("= Event information OK"), GroupBoxEvents);
    ImageBad = MakeLabel("ImageBad", {}, GroupBoxEvents);
    ImageBad->setPixmap(m_images[ImageIncomplete].pixmap(kImageSize, kImageSize));
    ImageBad->setFixedSize(kImageSize, kImageSize);
    LabelBad = MakeLabel("LabelBad", QStringLiteral("= Event information incomplete"), GroupBoxEvents);
    // ArrangeControls places ImageBad from the right edge of LabelOK, so the labels need the size
    // of their text before the first layout.
    for (QLabel* label : {LabelOK, LabelBad})
        label->adjustSize();
    // With the group 584 wide this gives 584 - 12 - 90 = 482. ArrangeControls derives the right
    // edge of the list from the button's position, so moving the buttons also resizes the list.
    const int buttonsLeft = GroupBoxEvents->width() - 12 - 90;
    ButtonPrintAll = MakeButton("ButtonPrintAll", QStringLiteral("&Print"), GroupBoxEvents, {buttonsLeft, 20, 90, 25});
    ButtonViewTrigger =
        MakeButton("ButtonViewTrigger", QStringLiteral("&Condition..."), GroupBoxEvents, {buttonsLeft, 52, 90, 25});
    ButtonClearAll = MakeButton("ButtonClearAll", QStringLiteral("Clear &All"), GroupBoxEvents, {buttonsLeft, 84, 90, 25});

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 340, 600, 50);
    Label1 = MakeLabel("Label1", QStringLiteral("Total Engine Hours :"), Panel1);
    Label1->setGeometry(12, 14, 130, 20);
    LabelEngineHours = MakeLabel("LabelEngineHours", {}, Panel1);
    LabelEngineHours->setGeometry(146, 14, 170, 20);
    ButtonOptions = MakeButton("ButtonOptions", QStringLiteral("&Options..."), Panel1, {326, 12, 86, 25});
    ButtonClose = MakeButton("ButtonClose", QStringLiteral("Close"), Panel1, {420, 12, 82, 25});
    ButtonHelp = MakeButton("ButtonHelp", QStringLiteral("&Help"), Panel1, {510, 12, 82, 25});

    connect(ButtonOptions, &QPushButton::clicked, this, &TFormViewDiagLogs::ButtonOptionsClick);
    connect(ButtonClearAll, &QPushButton::clicked, this, &TFormViewDiagLogs::ButtonClearAllClick);
    connect(ButtonViewTrigger, &QPushButton::clicked, this, &TFormViewDiagLogs::ButtonViewTriggerClick);
    connect(ListViewSummary, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonViewTriggerClick(); });
    connect(ButtonPrintAll, &QPushButton::clicked, this, &TFormViewDiagLogs::ButtonPrintAllClick);
    connect(ButtonClose, &QPushButton::clicked, this, [this] { done(1); });
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpTopic); });

    // Lays the window out before anything has been read. The virtual Get functions used there
    // resolve to this class's own versions while its constructor runs.
    ArrangeControls();
}

// The list view is a child widget, deleted by the QWidget base after m_images is already gone, so
// its pointer to the images is taken away first.
TFormViewDiagLogs::~TFormViewDiagLogs()
{
    ListViewSummary->SetSmallImages(nullptr);
}

// Either fills the whole window or rejects the dialog: without a configuration or a complete
// transfer there is nothing to show.
void TFormViewDiagLogs::ReadFromDevice()
{
    // m_events was given the raw pointer owned by m_config, so it is detached before the reader
    // may replace that object.
    m_events.SetConfig(nullptr);
    if (!ReadOnlineConfig(m_reader, m_config)) {
        reject();
        return;
    }
    m_events.SetConfig(m_config.get());
    std::array<std::uint8_t, diag_log_view::kTableBytes> table {};
    std::array<std::uint8_t, 4> total {};
    // The block may run more than once, so it only overwrites fixed buffers. m_events is touched
    // after success, which keeps a half-read table out of the list.
    const bool done = m_access.Retry([&] {
        CDashComms& comms = m_access.Comms();
        comms.ReadSwapped(table.data(), static_cast<int>(table.size()), diag_log_view::kTableArea,
                          diag_log_view::kTableOffset);
        comms.ReadSwapped(total.data(), 4, diag_log_view::kHoursArea, 0);
        comms.ReadSwapped(m_passwords.data(), static_cast<int>(m_passwords.size()), MemoryArea::FunctionPasswords, 0);
    });
    // Comes before the result is checked so that the access is released on failure as well.
    m_access.Release();
    if (!done) {
        reject();
        return;
    }
    m_events.SetFromDevice(table.data(), total.data());
    BuildEntries();
    FillList();
    ShowTotalHours();
    ArrangeControls();
}

void TFormViewDiagLogs::BuildEntries()
{
    m_events.BuildEntries();
}

void TFormViewDiagLogs::FillList()
{
    ListViewClear(ListViewSummary);
    for (int i = 0; i < GetEntryCount(); ++i) {
        // Each row carries its entry index in the data pointer, and ButtonViewTriggerClick turns
        // it back into a number. Entry 0 is therefore stored as a null pointer, which is a valid
        // index here and not a missing value.
        void* data = reinterpret_cast<void*>(static_cast<std::intptr_t>(i));
        ListViewSetCell(ListViewSummary, i, 0, QString::fromStdString(GetEntryNumberText(i)), data);
        ListViewSetCellImage(ListViewSummary, i, 0, GetEntryFlag(i) ? ImageComplete : ImageIncomplete);
        ListViewSetCell(ListViewSummary, i, 1, QString::fromStdString(GetEntryTimeText(i)), data);
        ListViewSetCell(ListViewSummary, i, 2, QString::fromStdString(GetEntryDurationText(i)), data);
        ListViewSetCell(ListViewSummary, i, 3, AnsiToUnicode(GetEntryConditionText(i)), data);
    }
    // Selects the first row so that the condition button has something to act on at once; -1 is
    // passed for an empty list.
    ListViewSelectIndex(ListViewSummary, GetEntryCount() > 0 ? 0 : -1);
}

void TFormViewDiagLogs::ShowTotalHours()
{
    LabelEngineHours->setText(QString::fromStdString(GetTotalHoursText()));
}

void TFormViewDiagLogs::ArrangeControls()
{
    const int groupHeight = GroupBoxEvents->height();
    const int right = ButtonViewTrigger->x() - 8;
    if (GetEntryCount() > 0) {
        PanelNone->hide();
        // In the 326 pixel group, with the buttons at 482, right is 474: the list becomes 462 wide
        // and 326 - 16 - 40 = 270 high, which leaves a strip for the legend below it.
        ListViewSummary->setGeometry(12, 20, right - 12, groupHeight - ImageOK->height() - 40);
        const int width = ListViewSummary->width();
        // The event column has room for its picture as well.
        const int picture = kImageSize + 8;
        // For a list 462 wide the columns are 74, 100, 100 and 462 - 254 - 24 = 184. They add up
        // to 458, always 4 pixels less than the list.
        const int widths[] = {50 + picture, 100, 100, width - 254 - picture};
        for (int column = 0; column < 4; ++column)
            ListViewSetColumnWidth(ListViewSummary, column, widths[column]);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. A list at 20 with
        // height 270 ends at 289, so the legend starts at 298.
        const int legendTop = ListViewSummary->geometry().bottom() + 1 + 8;
        ImageOK->move(12, legendTop);
        LabelOK->move(ImageOK->geometry().right() + 1 + 4, legendTop);
        ListViewSummary->show();
        ImageOK->show();
        LabelOK->show();
        const bool incomplete = IncludeIncomplete();
        ImageBad->move(LabelOK->geometry().right() + 1 + 12, legendTop);
        LabelBad->move(ImageBad->geometry().right() + 1 + 4, legendTop);
        ImageBad->setVisible(incomplete);
        LabelBad->setVisible(incomplete);
        ButtonPrintAll->setEnabled(true);
        ButtonViewTrigger->setEnabled(true);
    } else {
        for (QWidget* control : std::initializer_list<QWidget*> {ListViewSummary, ImageOK, LabelOK, ImageBad, LabelBad})
            control->hide();
        PanelNone->setGeometry(12, 20, right - 12, groupHeight - 32);
        PanelNone->show();
        ButtonPrintAll->setEnabled(false);
        ButtonViewTrigger->setEnabled(false);
    }
    // Stays enabled for an empty list too, because clearing acts on the logger's table, and events
    // left out of the list by the options may still be in it.
    ButtonClearAll->setEnabled(true);
}

// The dialog receives references to the flags inside m_events and has changed them by the time it
// returns Accepted. The entries depend on these flags, so they are rebuilt, not merely redrawn.
void TFormViewDiagLogs::ButtonOptionsClick()
{
    TFormViewDiagLogsOptions options(this, m_events.AbsoluteStartTimes, m_events.IncludeIncomplete);
    if (ExecDialog(options) != QDialog::Accepted)
        return;
    BuildEntries();
    FillList();
    ArrangeControls();
}

// Asks for the password, then for confirmation with No as the default button, and only then writes
// to the logger. The password table is the one ReadFromDevice fetched when the window opened.
void TFormViewDiagLogs::ButtonClearAllClick()
{
    const FunctionPasswordTable table = FunctionPasswordTable::FromBytes(m_passwords.data(), m_passwords.size());
    if (!CheckFunctionPassword(kFunctionDiagnosticLog, table, 3, nullptr, "", true))
        return;
    if (ShowMessageBox(QStringLiteral("Are you sure you wish to clear ALL diagnostic log events ?"), windowTitle(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        != IDYES)
        return;
    const bool done = m_access.Retry([this] {
        const std::uint16_t command = RunningTotalsControl::ClearDiagnosticLog;
        m_access.Comms().WriteSwapped(reinterpret_cast<const std::uint8_t*>(&command), 2, MemoryArea::Control,
                                      RunningTotalsControl::ClearDiagnosticLogOffset);
        // The pause belongs to the retried step, so every repeated command is followed by its own
        // wait before the access is released.
        m_access.Wait(kClearWaitMs);
    });
    m_access.Release();
    if (!done)
        return;
    setWindowTitle(windowTitle() + QStringLiteral(" (cleared)"));
    // The logger's table is not read again; the local copy is emptied and the window refreshed
    // from it.
    m_events.Clear();
    BuildEntries();
    FillList();
    ShowTotalHours();
    ArrangeControls();
    ShowMessageBox(QStringLiteral("All diagnostic log events have been cleared"), windowTitle(),
                   MB_OK | MB_ICONINFORMATION);
}

// Reached from the button and from a double click in the list, so it checks for itself that there
// is an entry and a selected row.
void TFormViewDiagLogs::ButtonViewTriggerClick()
{
    if (GetEntryCount() == 0)
        return;
    const int row = ListViewSelectedIndex(ListViewSummary);
    if (row < 0)
        return;
    const auto index = reinterpret_cast<std::intptr_t>(ListViewItemData(ListViewSummary, row));
    // Entries() is indexed without a check of its own below, so the value taken from the row must
    // lie within the current entries.
    if (index < 0 || index >= GetEntryCount())
        return;
    std::optional<DIAG_LOG_CONDITION> condition =
        m_events.FindCondition(*m_events.Entries()[static_cast<std::size_t>(index)].Record);
    if (!condition)
        return;
    // The detail dialog gets a pointer into the local optional. That holds because ExecDialog
    // returns before the optional goes out of scope.
    TFormDiagnosticLogsDetail detail(this, m_config.get(), true, &*condition);
    ExecDialog(detail);
}

void TFormViewDiagLogs::ButtonPrintAllClick()
{
    // The generator gets its texts through this window's Get functions. It is declared before the
    // preview, which holds its address, so it is destroyed after it.
    CDiagLogReportPrintGenerator generator(*this, m_config.get());
    TFormPrintPreview preview(this, "Diagnostic Logs", false, &generator);
    ExecDialog(preview);
}

TFormViewDiagLogsOptions::TFormViewDiagLogsOptions(QWidget* owner, bool& absoluteStartTimes, bool& includeIncomplete)
    : QDialog(owner), m_absolute(absoluteStartTimes), m_includeIncomplete(includeIncomplete)
{
    setObjectName("FormViewDiagLogsOptions");
    setWindowTitle(QStringLiteral("Options"));
    GroupBox1 = new QGroupBox(QStringLiteral("Diagnostic Log Options"), this);
    GroupBox1->setObjectName("GroupBox1");
    CheckBoxRelative = new TStdCheckBox(QStringLiteral("&Show start times as \"Engine hours ago\""), GroupBox1);
    CheckBoxRelative->setObjectName("CheckBoxRelative");
    CheckBoxShowAll = new TStdCheckBox(QStringLiteral("&Include incomplete events"), GroupBox1);
    CheckBoxShowAll->setObjectName("CheckBoxShowAll");
    auto* boxes = new QVBoxLayout(GroupBox1);
    boxes->addWidget(CheckBoxRelative);
    boxes->addWidget(CheckBoxShowAll);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName("ButtonOK");
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName("ButtonCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    // The box asks for relative times while the flag means absolute ones, so the value is inverted
    // here and again in ButtonOKClick.
    CheckBoxRelative->setChecked(!m_absolute);
    CheckBoxShowAll->setChecked(m_includeIncomplete);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormViewDiagLogsOptions::ButtonOKClick);
    // The result 2 differs from QDialog::Accepted, so ButtonOptionsClick treats it as a cancel and
    // the flags stay as they were.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TFormViewDiagLogsOptions::ButtonOKClick()
{
    m_absolute = !CheckBoxRelative->isChecked();
    m_includeIncomplete = CheckBoxShowAll->isChecked();
    done(QDialog::Accepted);
}

void TFormViewDiagLogsOptions::showEvent(QShowEvent* event)
{
    // The base class handles the event first; the dialog is then centred with the size its layout
    // has given it.
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}
