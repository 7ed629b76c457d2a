/*
 * Lets the user pick a mounted removable volume with a USB log and choose whether the log is to be
 * erased afterwards; the dialog itself neither imports nor erases. Volumes come from a callable
 * passed at construction, which a timer asks again every second, and the list is rebuilt when the
 * mount paths differ. A combo box row and the entry of m_items at the same index describe the same
 * drive, and the selected entry decides the info text and whether OK is enabled. The choice
 * reaches the public getters only on OK.
 */
#include "logging/windows/form_retrieve_usb_log.h"

#include "app/channels/dialog_buttons.h"
#include "app/controls/quarn_label.h"
#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "logging/usb_log_files.h"
#include "logging/usb_log_import.h"
#include "platform/paths.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How often the mounted volumes are looked at while the window is open.
constexpr int kPollMilliseconds = 1000;

// Keeps the order and drops the labels, so PollVolumes compares mount paths alone.
std::vector<QString> MountPaths(const std::vector<MountedVolume>& volumes)
{
    std::vector<QString> paths;
    for (const MountedVolume& volume : volumes)
        paths.push_back(volume.mountPath);
    return paths;
}

} // namespace

// The volume source must be callable, as the constructor already uses it to fill the list.
TFormRetrieveUSBLog::TFormRetrieveUSBLog(QWidget* owner, RemovableVolumeSource volumes)
    : QDialog(owner), m_volumes(std::move(volumes))
{
    setObjectName(QStringLiteral("TFormRetrieveUSBLog"));
    setWindowTitle(QStringLiteral("Retrieve USB Log"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* source = new QGroupBox(QStringLiteral("Source"), this);
    auto* driveCaption = new TQuarnLabel(source);
    driveCaption->setText(QStringLiteral("USB Drive:"));
    ComboBoxUSBDevices = new TStdComboBox(source);
    ComboBoxUSBDevices->setObjectName(QStringLiteral("ComboBoxUSBDevices"));
    ComboBoxUSBDevices->setMaxVisibleItems(6);
    ComboBoxUSBDevices->setMinimumWidth(260);
    auto* contentsCaption = new TQuarnLabel(source);
    contentsCaption->setText(QStringLiteral("Contents:"));
    LabelInfo = new TQuarnLabel(source);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setWordWrap(true);
    // Reserves two lines, so a text that wraps once does not push the layout about.
    LabelInfo->setMinimumHeight(2 * fontMetrics().height());
    auto* grid = new QGridLayout(source);
    grid->addWidget(driveCaption, 0, 0);
    grid->addWidget(ComboBoxUSBDevices, 0, 1);
    grid->addWidget(contentsCaption, 1, 0, Qt::AlignTop);
    grid->addWidget(LabelInfo, 1, 1);
    grid->setColumnStretch(1, 1);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    CheckBoxEraseLog = new TStdCheckBox(QStringLiteral("Erase log after retrieve"), options);
    CheckBoxEraseLog->setObjectName(QStringLiteral("CheckBoxEraseLog"));
    CheckBoxEraseLog->setChecked(true);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(CheckBoxEraseLog);

    ButtonOK = MakeDialogButton(QStringLiteral("OK"), "ButtonOK", this);
    ButtonOK->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (TStdButton* button : {ButtonOK, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(source);
    layout->addWidget(options);
    layout->addLayout(buttons);

    connect(ComboBoxUSBDevices, &QComboBox::currentIndexChanged, this, [this] { ComboBoxUSBDevicesChange(); });
    // The choice is stored before accept() ends the dialog, because the caller reads DrivePath and
    // EraseAfterRetrieve afterwards.
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        ButtonOKClick();
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    m_poll = new QTimer(this);
    m_poll->setInterval(kPollMilliseconds);
    connect(m_poll, &QTimer::timeout, this, [this] { PollVolumes(); });
    // The timeout needs the event loop, so the first poll comes after FillDriveList has recorded
    // the volumes.
    m_poll->start();
    FillDriveList();
}

TFormRetrieveUSBLog::~TFormRetrieveUSBLog() = default;

void TFormRetrieveUSBLog::FillDriveList()
{
    // Remembered by path, since row numbers shift when drives come and go, and read before
    // UpdateDriveInfo replaces the selection.
    const QString previous = m_SelectedInfo ? m_SelectedInfo->m_Drive : QString();
    // Clearing, adding and selecting would each run UpdateDriveInfo while the combo box and
    // m_items are out of step; it is called once at the end instead.
    const QSignalBlocker quiet(ComboBoxUSBDevices);
    ComboBoxUSBDevices->clear();
    m_items.clear();
    const std::vector<MountedVolume> volumes = m_volumes();
    // Taken from the same snapshot that fills the list, so the next poll compares against what is
    // shown.
    m_seenVolumes = MountPaths(volumes);
    // With E: holding no log and F: and G: each holding one, this becomes 1 at F:, and moves to 2
    // only if G: was chosen before. A previous drive that has no log gets no preference.
    int chosen = -1;
    for (const MountedVolume& volume : volumes) {
        const QString text = (volume.label.isEmpty() ? QStringLiteral("Removable Disk") : volume.label) +
            QStringLiteral(" (") + volume.mountPath + u')';
        const bool hasLog = FileSystemLog::IsLogDrive(PathFromNativeText(volume.mountPath));
        // The drive chosen before wins over the first drive with a log.
        if (hasLog && (volume.mountPath == previous || chosen == -1))
            chosen = ComboBoxUSBDevices->count();
        // The row and its m_items entry are added together, which keeps their indexes equal;
        // chosen has already taken count() as the index of this row.
        ComboBoxUSBDevices->addItem(text);
        m_items.push_back(std::make_unique<CDriveInfo>(volume.mountPath, hasLog));
    }
    // Without any log the first drive is selected, so its "No log data" is shown. An empty list
    // keeps index -1.
    if (ComboBoxUSBDevices->count() > 0)
        ComboBoxUSBDevices->setCurrentIndex(chosen >= 0 ? chosen : 0);
    UpdateDriveInfo();
}

// OK is enabled only for a selected drive that has a log; both other outcomes disable it.
void TFormRetrieveUSBLog::UpdateDriveInfo()
{
    m_SelectedIndex = ComboBoxUSBDevices->currentIndex();
    // The negative test comes first, as -1 cast to size_t would turn into a huge index.
    if (m_SelectedIndex < 0 || static_cast<std::size_t>(m_SelectedIndex) >= m_items.size()) {
        m_SelectedIndex = -1;
        m_SelectedInfo.reset();
        LabelInfo->setText(QString());
        ButtonOK->setEnabled(false);
        return;
    }
    // A copy, not a pointer into m_items, so the selection survives when FillDriveList clears that
    // vector.
    m_SelectedInfo = std::make_unique<CDriveInfo>(*m_items[static_cast<std::size_t>(m_SelectedIndex)]);
    if (!m_SelectedInfo->m_HasLog) {
        LabelInfo->setText(QStringLiteral("No log data"));
        ButtonOK->setEnabled(false);
        return;
    }
    FileSystemLog::USB_LOG_INFO info;
    FileSystemLog::GetLogInfo(PathFromNativeText(m_SelectedInfo->m_Drive), info);
    QString text = QStringLiteral("Log data from device ") + QString::number(info.serial);
    // A device without a name is shown by its serial number alone, with no empty brackets.
    if (!info.name.empty())
        text += QStringLiteral(" (") + QString::fromStdString(info.name) + u')';
    LabelInfo->setText(text);
    ButtonOK->setEnabled(true);
}

void TFormRetrieveUSBLog::ComboBoxUSBDevicesChange()
{
    UpdateDriveInfo();
}

// Stores the choice but does not close the dialog. After a cancel the getters still give an empty
// path and true for erasing, so callers must check the result first.
void TFormRetrieveUSBLog::ButtonOKClick()
{
    m_SelectedDrive = m_SelectedInfo ? m_SelectedInfo->m_Drive : QString();
    m_EraseLog = CheckBoxEraseLog->isChecked();
}

void TFormRetrieveUSBLog::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormRetrieveUSBLog::PollVolumes()
{
    // The comparison depends on order too: the same volumes reported in another order also rebuild
    // the list. An unchanged answer leaves the combo box alone, so an open choice is not disturbed
    // every second.
    if (MountPaths(m_volumes()) != m_seenVolumes)
        FillDriveList();
}
