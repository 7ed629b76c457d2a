/*
 * Lets the user pick a reference lap file, adjust its correction and beacon offset, and write it
 * to the logger's flash. On show, the name of the lap already in the logger is read and displayed.
 * Browsing opens a file dialog extended with a preview of the highlighted file, and a successful
 * pick fills m_filer, which enables the fields and Send. Send stores the edited values in the file
 * first, then builds the device block, erases the area and writes it. While m_filer is set,
 * closing the window without sending asks for confirmation.
 */
#include "online/windows/form_set_reference_lap.h"

#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "app/dialogs/progress_simple.h"
#include "channels/dictionary/open_file_seam.h"
#include "channels/units/data_types.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "device/device_config.h"
#include "foundation/device_family.h"
#include "foundation/named_directories.h"
#include "foundation/nonblocking_modal_dlg_mgr.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "online/halt_for_pc_scope.h"
#include "online/windows/config_channel_units.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"
#include "setup/reflap/reference_lap_filer.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <limits>
#include <vector>

namespace {

const QString kDeviceName = QStringLiteral("KVR");
// Byte offsets in the device block of the 32-bit lap time and of the first 32-bit entry in the
// array of times. They must follow the layout of DISTANCE_TIME_DATA, because ButtonSendClick
// patches the copied bytes by them.
constexpr std::uint32_t kLapTimeOffset = 4;
constexpr std::uint32_t kTimesOffset = 10008;

// Ratio kept in thousandths.
DisplayUnits CorrectionUnits()
{
    return DisplayUnits(dtRatio, 0, -3, -1);
}

// The two 16-bit halves of the 32-bit value exchanged, so that the
// byte-swapped write puts the most significant half first.
void ExchangeHalves(std::uint8_t* value)
{
    // For example 0x44332211 lies in memory as 11 22 33 44 and becomes 33 44 11 22; swapping the
    // bytes of each 16-bit word then sends 44 33 22 11.
    std::uint8_t low[2];
    std::memcpy(low, value, 2);
    std::memmove(value, value + 2, 2);
    std::memcpy(value + 2, low, 2);
}

// Name completes the object names of the label and the edit, as in LabelVenue and EditVenue; Label
// is the visible text.
struct PreviewField {
    const char* Name;
    const char* Label;
};

// In the order of the preview's fields.
constexpr PreviewField kPreviewFields[TReferenceLapPreview::kFieldCount] = {
    {"Venue", "Venue :"},     {"DateTime", "Date / Time :"}, {"Driver", "Driver :"},   {"Car", "Car :"},
    {"Session", "Session :"}, {"Outing", "Outing :"},        {"Lap", "Lap :"},         {"LapTime", "Lap Time :"},
    {"Distance", "Distance :"}, {"Comments", "Comments :"},
};

// Gives the texts in the order of kPreviewFields, which the edits and their grid places share, so
// a new field has to be added at the same index in all of them. No file, an invalid lap and a
// failed read all give empty texts.
std::array<QString, TReferenceLapPreview::kFieldCount> PreviewTexts(const QString& fileName)
{
    std::array<QString, TReferenceLapPreview::kFieldCount> texts;
    if (fileName.isEmpty())
        return texts;
    try {
        // A filer of its own, so looking through files in the dialog does not disturb the one the
        // window has chosen.
        ReferenceLapFiler filer;
        filer.Read(PathFromNativeText(fileName));
        if (!filer.IsValid())
            return texts;
        REFLAP_HEADER& header = filer.GetLapInfo();
        const DisplayUnits lapTime(dtTime, 2, -2, -1);
        const DisplayUnits distance(dtLength, 3, -1, -1);
        // The catch below takes everything, since this runs from a Qt signal and an exception must
        // not escape into Qt's event handling.
        texts = {LapInfoText(header.venue),
                 LapInfoText(header.date) + QStringLiteral("  ") + LapInfoText(header.time_of_day),
                 LapInfoText(header.driver),
                 LapInfoText(header.vehicle),
                 LapInfoText(header.session),
                 QString::number(header.outing),
                 QString::number(header.lap_number),
                 AnsiToUnicode(lapTime.RawU32ToText(header.lap_time, true)),
                 AnsiToUnicode(distance.RawU32ToText(header.lap_distance, true)),
                 LapInfoText(header.comments)};
    } catch (...) {
        // Not a reference lap: the fields stay empty.
        texts = {};
    }
    return texts;
}

} // namespace

TReferenceLapPreview::TReferenceLapPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName("ReferenceLapPreview");
    FrameLine = new QFrame(this);
    FrameLine->setObjectName("FrameLine");
    FrameLine->setFrameShape(QFrame::HLine);
    FrameLine->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->addWidget(FrameLine, 0, 0, 1, 4);
    for (int i = 0; i < kFieldCount; ++i) {
        Labels[i] = new QLabel(QString::fromLatin1(kPreviewFields[i].Label), this);
        Labels[i]->setObjectName(QStringLiteral("Label") + QLatin1String(kPreviewFields[i].Name));
        Edits[i] = new QLineEdit(this);
        Edits[i]->setObjectName(QStringLiteral("Edit") + QLatin1String(kPreviewFields[i].Name));
        // The fields only display, and without focus they add no stops to the file dialog's tab
        // order.
        Edits[i]->setReadOnly(true);
        Edits[i]->setFocusPolicy(Qt::NoFocus);
        Labels[i]->setBuddy(Edits[i]);
    }
    // Venue across the top, the lap's own numbers on the right, comments below.
    const int places[kFieldCount][3] = {{1, 0, 3}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}, {5, 0, 1},
                                        {2, 2, 1}, {3, 2, 1}, {4, 2, 1}, {5, 2, 1}, {6, 0, 3}};
    // Each place is row, label column and column span of the edit, which sits one column right of
    // its label. Outing, {2, 2, 1}, has its label in column 2 and its edit in column 3; Comments,
    // {6, 0, 3}, has its edit across columns 1 to 3.
    for (int i = 0; i < kFieldCount; ++i) {
        grid->addWidget(Labels[i], places[i][0], places[i][1]);
        grid->addWidget(Edits[i], places[i][0], places[i][1] + 1, 1, places[i][2]);
    }
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
}

// Finds the preview among the dialog's children and does nothing when there is none. An empty file
// name clears the fields.
void FillReferenceLapPreview(const QString& fileName, QWidget* dialog)
{
    auto* preview = dialog ? dialog->findChild<TReferenceLapPreview*>() : nullptr;
    if (!preview)
        return;
    const auto texts = PreviewTexts(fileName);
    for (int i = 0; i < TReferenceLapPreview::kFieldCount; ++i)
        preview->Edits[i]->setText(texts[i]);
}

// The dialog must already be set to DontUseNativeDialog, because a native file dialog offers no Qt
// layout to extend.
void AddReferenceLapPreview(QFileDialog& dialog)
{
    auto* preview = new TReferenceLapPreview(&dialog);
    // The preview goes into a new row below the existing ones, across all columns.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, grid->rowCount(), 0, 1, grid->columnCount());
    else if (dialog.layout())
        dialog.layout()->addWidget(preview);
    FillReferenceLapPreview(QString(), &dialog);
    // The preview is the context object, so the connection ends with it. Highlighting a folder or
    // some other file just empties the fields.
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                     [&dialog](const QString& path) { FillReferenceLapPreview(path, &dialog); });
}

TFormSetReferenceLap::TFormSetReferenceLap(QWidget* owner, CDeviceConfig* config)
    : TStartOnShowDialog(owner, [this] { ReadCurrentReferenceLap(); }),
      m_access("Set Reference Lap"), m_config(config), m_correctionUnits(CorrectionUnits()),
      m_beaconUnits(DisplayUnits(dtUnitless, 0, 0, -1))
{
    setObjectName("FormSetReferenceLap");
    setWindowTitle(QStringLiteral("Set Reference Lap"));

    GroupBox1 = new QGroupBox(QStringLiteral("Reference Lap file"), this);
    GroupBox1->setObjectName("GroupBox1");
    Label1 = new QLabel(QStringLiteral("File name :"), GroupBox1);
    Label1->setObjectName("Label1");
    EditFileName = new QLineEdit(GroupBox1);
    EditFileName->setObjectName("EditFileName");
    EditFileName->setReadOnly(true);
    EditFileName->setFocusPolicy(Qt::ClickFocus);
    EditFileName->setMinimumWidth(220);
    // The filter sees the double click before the line edit does.
    EditFileName->installEventFilter(this);
    ButtonSelectFile = new QPushButton(QStringLiteral("&Browse..."), GroupBox1);
    ButtonSelectFile->setObjectName("ButtonSelectFile");
    LabelCorrection = new QLabel(QStringLiteral("C&orrection :"), GroupBox1);
    LabelCorrection->setObjectName("LabelCorrection");
    EditCorrection = new QLineEdit(GroupBox1);
    EditCorrection->setObjectName("EditCorrection");
    LabelCorrection->setBuddy(EditCorrection);
    LabelCorrectionUnits = new QLabel(GroupBox1);
    LabelCorrectionUnits->setObjectName("LabelCorrectionUnits");
    LabelBeaconOffset = new QLabel(QStringLiteral("&Beacon Offset :"), GroupBox1);
    LabelBeaconOffset->setObjectName("LabelBeaconOffset");
    EditBeaconOffset = new QLineEdit(GroupBox1);
    EditBeaconOffset->setObjectName("EditBeaconOffset");
    LabelBeaconOffset->setBuddy(EditBeaconOffset);
    LabelBeaconOffsetUnits = new QLabel(GroupBox1);
    LabelBeaconOffsetUnits->setObjectName("LabelBeaconOffsetUnits");

    auto* fields = new QGridLayout(GroupBox1);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(EditFileName, 0, 1, 1, 2);
    fields->addWidget(ButtonSelectFile, 0, 3);
    fields->addWidget(LabelCorrection, 1, 0);
    fields->addWidget(EditCorrection, 1, 1);
    fields->addWidget(LabelCorrectionUnits, 1, 2);
    fields->addWidget(LabelBeaconOffset, 2, 0);
    fields->addWidget(EditBeaconOffset, 2, 1);
    fields->addWidget(LabelBeaconOffsetUnits, 2, 2);
    fields->setColumnStretch(2, 1);

    ButtonSend = new QPushButton(QStringLiteral("&Send"), this);
    ButtonSend->setObjectName("ButtonSend");
    ButtonSend->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("&Close"), this);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName("ButtonHelp");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ButtonSend);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);

    connect(ButtonSelectFile, &QPushButton::clicked, this, &TFormSetReferenceLap::ButtonSelectFileClick);
    connect(ButtonSend, &QPushButton::clicked, this, &TFormSetReferenceLap::ButtonSendClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormSetReferenceLap::ButtonCancelClick);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpTopic); });

    // Nothing can be edited or sent until ButtonSelectFileClick has loaded a file.
    EnableFileControls(false);
    LabelCorrectionUnits->setText(AnsiToUnicode(m_correctionUnits.GetBracketedAbbreviation(false)));
    // The beacon offset is shown in the units the configuration gives its channel, and without
    // units when there are none to be had. This replaces the unitless value from the initialiser
    // list.
    m_beaconUnits = ChannelUnitsOrUnitless(m_config, kBeaconOffsetChannel);
    LabelBeaconOffsetUnits->setText(AnsiToUnicode(m_beaconUnits.GetBracketedAbbreviation(false)));
}

TFormSetReferenceLap::~TFormSetReferenceLap() = default;

// Browse is not in the list, so a file can be picked while the rest is disabled.
void TFormSetReferenceLap::EnableFileControls(bool enable)
{
    for (QWidget* control : std::initializer_list<QWidget*> {ButtonSend, LabelCorrection, EditCorrection,
                                                              LabelCorrectionUnits, LabelBeaconOffset,
                                                              EditBeaconOffset, LabelBeaconOffsetUnits})
        control->setEnabled(enable);
}

bool TFormSetReferenceLap::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFileName && event->type() == QEvent::MouseButtonDblClick) {
        ButtonSelectFileClick();
        // The event counts as handled, so the line edit does not also select a word.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Fetches just the point count and the name, which is enough to show what the logger holds.
// m_filer stays empty, so Send remains disabled.
void TFormSetReferenceLap::ReadCurrentReferenceLap()
{
    repaint();
    // The buffer has the size of the whole block, so the device's offsets also serve as offsets
    // into it.
    std::vector<std::uint8_t> block(kBlockSize, 0);
    const bool read = m_access.Retry([this, &block] {
        AppWaitCursor wait;
        // What the logger holds is shown whatever the device type.
        CDashComms& comms = m_access.UncheckedComms();
        comms.ReadSwapped(block.data(), 2, MemoryArea::ReferenceLap, 0);
        comms.ReadSwapped(block.data() + kNameOffset, reference_lap::kLapNameSize, MemoryArea::ReferenceLap,
                          kNameOffset);
    });
    m_access.Release();
    if (!read) {
        // The base version closes directly; the override in this class would go through
        // ButtonCancelClick.
        QDialog::reject();
        return;
    }
    std::uint16_t count = 0;
    std::memcpy(&count, block.data(), 2);
    // Erased flash reads as 0xFF bytes, which the test of the name's first byte catches. With no
    // usable lap the file name stays empty and the window stays open for a new one.
    if (count < 1 || count >= reference_lap::kMaxPoints || block[kNameOffset] == 0xFF)
        return;
    // The name ends at its NUL or at the end of its 100 bytes.
    const char* name = reinterpret_cast<const char*>(block.data() + kNameOffset);
    std::size_t length = 0;
    while (length < reference_lap::kLapNameSize && name[length] != '\0')
        ++length;
    EditFileName->setText(AnsiToUnicode(std::string(name, length)));
}

void TFormSetReferenceLap::ButtonSelectFileClick()
{
    QFileDialog dialog(this, QStringLiteral("Open Reference Lap"),
                       NativePathText(GetNamedDirectory(ReferenceLapFilesDir, true)));
    dialog.setObjectName("OpenReferenceLapDialog");
    // Needed before AddReferenceLapPreview, which places its widget in the dialog's own layout.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(FileDialogNameFilters(QString::fromLatin1(ReferenceLapFiler::GetFileFilter())));
    AddReferenceLapPreview(dialog);
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // The file is read into a new filer that replaces m_filer only after success, so a failed read
    // leaves the previous choice, its fields and the enabled state as they were.
    auto filer = std::make_unique<ReferenceLapFiler>();
    try {
        filer->Read(PathFromNativeText(path));
    } catch (const Exception& e) {
        // The window keeps the file it had.
        ShowMessageBox(e.Message(), windowTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    m_filer = std::move(filer);
    // Only the last extension is dropped: "lap.v1.ref" would show as "lap.v1".
    EditFileName->setText(QFileInfo(path).completeBaseName());
    EnableFileControls(true);
    const REFLAP_HEADER& header = m_filer->GetLapInfo();
    // Both fields are refilled from the file's header, so values typed for an earlier file are
    // lost.
    EditCorrection->setText(AnsiToUnicode(m_correctionUnits.Raw16ToText(header.correction, true)));
    EditBeaconOffset->setText(AnsiToUnicode(m_beaconUnits.Raw16ToText(header.beacon_offset, true)));
}

void TFormSetReferenceLap::ButtonSendClick()
{
    if (!m_filer)
        return;
    // Both values are stored as signed 16-bit raw numbers. For the correction, kept in
    // thousandths, that allows -32.768 to 32.767.
    constexpr std::int16_t kLowest = std::numeric_limits<std::int16_t>::min();
    constexpr std::int16_t kHighest = std::numeric_limits<std::int16_t>::max();
    // Both edits are checked before the filer is touched, so a bad beacon offset does not leave a
    // half-changed header.
    if (!ValidateUnitsShortEdit(EditCorrection, kLowest, kHighest, QStringLiteral("correction"), this,
                                m_correctionUnits, true, true))
        return;
    if (!ValidateUnitsShortEdit(EditBeaconOffset, kLowest, kHighest, QStringLiteral("beacon offset"), this,
                                m_beaconUnits, true, true))
        return;
    // The family supplies the erase length below. Without a configuration the current device
    // definition is used; a configuration without a family ends the send here.
    const DeviceFamilyInfo* family = m_config ? m_config->GetFamilyInfo() : &GetDeviceDefinition();
    if (!family)
        return;
    try {
        // The header is written to the file before the device is contacted, so the file keeps the
        // new values even when sending fails.
        m_filer->SetCorrection(m_correctionUnits.TextToRaw16(UnicodeToAnsi(EditCorrection->text())));
        m_filer->SetBeaconOffset(m_beaconUnits.TextToRaw16(UnicodeToAnsi(EditBeaconOffset->text())));
        m_filer->WriteLapInfo();
    } catch (const Exception& e) {
        // Nothing is sent when the file cannot take its new header.
        ShowMessageBox(e.Message(), windowTitle(), MB_OK | MB_ICONERROR);
        return;
    }

    DISTANCE_TIME_DATA table;
    // Comes after the two setters, so the table is built from the filer with its new values.
    m_filer->BuildDeviceTable(table);
    std::vector<std::uint8_t> block(kBlockSize);
    // Copies exactly kBlockSize bytes, so the struct must be at least that large.
    std::memcpy(block.data(), &table, kBlockSize);
    ExchangeHalves(block.data() + kLapTimeOffset);
    // Entries are four bytes apart: i = 2 is at 10016. The block's 16-bit values need no such
    // step, as WriteSwapped alone puts their bytes in order.
    for (int i = 0; i < reference_lap::kMaxPoints; ++i)
        ExchangeHalves(block.data() + kTimesOffset + 4 * i);

    // Declared outside the inner scope, whose end removes the progress window before any message
    // box appears.
    bool sent = false;
    {
        auto window = std::make_unique<TFormProgressSimple>(this, false);
        // The manager takes ownership of the window, so this plain pointer and progress are valid
        // only until keepInFront goes out of scope.
        TFormProgressSimple* shown = window.get();
        CNonBlockingModalDlgMgr keepInFront(std::move(window), this);
        shown->SetOperation("Connecting...");
        IProgress* progress = shown->GetProgress();
        progress->Reset();
        progress->SetTitle("Sending Reference Lap");
        progress->BeginStage(100, static_cast<int>(kBlockSize));
        // The erase length comes from the device family and not from kBlockSize, so it does not
        // follow a change of the block.
        const int eraseLength = static_cast<int>(2 * family->MemorySize5);
        // The lambda may run more than once and must leave block unchanged. That is why the halves
        // are exchanged before it: a second exchange would undo the first.
        sent = m_access.Retry([this, &block, progress, eraseLength] {
            // Every try has a comms object of its own.
            m_access.Release();
            AppWaitCursor wait;
            CDashComms& comms = m_access.Comms();
            // Covers both the erase and the write, and ends with the lambda, also when one of them
            // throws.
            CHaltForPcScope halted(comms);
            // Flash has to be erased before it can be programmed. A try that fails after this
            // point has already removed the old lap, and the next try starts again with the erase.
            comms.EraseFlash(MemoryArea::ReferenceLap, 0, eraseLength);
            // Puts the stage back to its start, since an earlier try may have moved it on.
            progress->StageStep(0);
            comms.WriteSwapped(block.data(), static_cast<int>(kBlockSize), MemoryArea::ReferenceLap, 0,
                               &StageStepCallback, progress);
            progress->Finish();
        });
        m_access.Release();
    }
    // After a failure the window stays open with m_filer still set, so Send can be pressed again.
    if (!sent)
        return;
    ShowMessageBox(QStringLiteral("The new reference lap has been sent to the ") + kDeviceName + QStringLiteral("."),
                   windowTitle(), MB_OK | MB_ICONINFORMATION);
    // accept does not pass through reject, so the question about an unsent lap is not asked.
    accept();
}

void TFormSetReferenceLap::ButtonCancelClick()
{
    // Asks only when a file has been picked in this window; just having looked at the logger's
    // current lap needs no confirmation. No is the default button, so pressing Enter keeps the
    // window open.
    if (m_filer) {
        const int answer = ShowMessageBox(
            QStringLiteral("The new reference lap has not been sent to the ") + kDeviceName
                + QStringLiteral(".\n\nAre you sure you want to cancel setting the reference lap ?"),
            windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        if (answer != IDYES)
            return;
    }
    // The base version must be called by name: the override calls this method, and the two would
    // recurse without end.
    QDialog::reject();
}

// Qt routes Escape and the window's close button here, so they raise the same question as the
// Close button.
void TFormSetReferenceLap::reject()
{
    ButtonCancelClick();
}
