/*
 * Zeroes sensors in a private clone of the PC's configuration while live readings are polled from
 * the device. Start first has CheckDeviceConfiguration loop until the CRC read from the device
 * equals that of the clone, then loads the tab from the clone and starts the timer. A timer tick
 * reads on the session's worker, passes the values to the tab and rearms the timer. OK saves the
 * tab into the clone and copies the clone over the PC's configuration if the two differ; Cancel
 * leaves that configuration untouched.
 */
#include "online/windows/form_kvr_zero_sensors.h"

#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "comms/memory_areas.h"
#include "device/device_config.h"
#include "foundation/device_family.h"
#include "foundation/prompt.h"
#include "online/windows/form_kvr_config_mismatch.h"
#include "online/windows/frame_kvr_zero_sensors_custom_tab.h"
#include "workflow/main_form_device_config_helper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

TFormKVRZeroSensors::TFormKVRZeroSensors(QWidget* owner, CMainFormDeviceConfigHelper* helper)
    : TStartOnShowDialog(owner, [this] { Start(); }), m_helper(helper), m_session(LiveDevice {}, "Zero Sensors")
{
    setObjectName("FormKVRZeroSensors");
    setWindowTitle(QStringLiteral("Zero Sensors"));
    PageControl = new QWidget(this);
    PageControl->setObjectName("PageControl");
    CustomTab = new TFrameKVRZeroSensorsCustomTab(this);
    CustomTab->setParent(PageControl);
    auto* page = new QVBoxLayout(PageControl);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(CustomTab);
    LabelStatus = new QLabel(this);
    LabelStatus->setObjectName("LabelStatus");
    LabelStatus->hide();

    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    ButtonOK = new QPushButton(QStringLiteral("&OK"), panel);
    ButtonOK->setObjectName("ButtonOK");
    ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), panel);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonCancel->setDefault(true);
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), panel);
    ButtonHelp->setObjectName("ButtonHelp");
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addWidget(LabelStatus);
    layout->addWidget(panel);
    resize(780, 360);

    TimerRefresh = new QTimer(this);
    TimerRefresh->setObjectName("TimerRefresh");
    TimerRefresh->setInterval(kRefreshMs);
    connect(TimerRefresh, &QTimer::timeout, this, &TFormKVRZeroSensors::TimerRefreshTimer);
    // ButtonOKClick runs before done, so m_changed is settled by the time the dialog's caller can
    // ask for it.
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        ButtonOKClick();
        done(QDialog::Accepted);
    });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { Close(); });
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpTopic); });
}

TFormKVRZeroSensors::~TFormKVRZeroSensors()
{
    // Qt deletes child widgets in the base destructor, which runs after m_copy has been destroyed;
    // hence the tab is deleted by hand here.
    TimerRefresh->stop();
    // The tab's sensors point into the copy: they go first.
    delete CustomTab;
}

void TFormKVRZeroSensors::FormClose(bool)
{
    // m_closing tells Start, which may still be inside its device check, that the window is
    // already closing and must not be closed twice.
    TimerRefresh->stop();
    m_closing = true;
}

void TFormKVRZeroSensors::Start()
{
    repaint();
    TimerRefresh->stop();
    m_closing = false;
    bool passed = false;
    // Two results are needed: ran says that the access succeeded, passed that the configurations
    // agree. The check can complete normally and still answer no.
    const bool ran = m_access.Retry([this, &passed] { passed = CheckDeviceConfiguration(); });
    if (!ran || !passed || !m_copy) {
        if (!m_closing)
            Close();
        return;
    }
    const DEVICE_FAMILY_INFO* family = m_copy->GetFamilyInfo();
    // Sized once here, one entry per channel of the family; ReadChannelValues refills the buffer
    // without resizing it.
    m_values.resize(static_cast<std::uint16_t>((family ? *family : GetDeviceDefinition()).ChannelCount), 0);
    CustomTab->LoadFromConfig(m_copy.get());
    TimerRefresh->start();
}

// Returns true only with m_copy set and its CRC equal to the device's. The PC's configuration is
// cloned again on each pass, because the Get or the mismatch dialog may have replaced it.
bool TFormKVRZeroSensors::CheckDeviceConfiguration()
{
    int emptyGets = 0;
    for (;;) {
        m_copy.reset();
        CDeviceConfig* current = m_helper ? m_helper->GetDeviceConfig() : nullptr;
        if (current)
            m_copy = current->Clone();
        std::uint32_t crc = 0;
        if (ReadDeviceConfigCrc(crc)) {
            // The device has a configuration but the PC has none. With kMaxEmptyGets at 3, passes
            // with emptyGets 0, 1 and 2 each run a Get, and the next one finds 3 and gives up.
            if (!m_copy) {
                // A Get that brings no configuration must not loop for ever.
                if (!m_helper || emptyGets++ == kMaxEmptyGets)
                    return false;
                // This window lets go of the device before the helper runs its own transfer; the
                // next pass reads the CRC through m_access again.
                m_access.Release();
                m_helper->GetConfiguration();
                continue;
            }
            // The image starts with its CRC in the first four bytes.
            std::uint32_t imageCrc = 0;
            std::memcpy(&imageCrc, m_copy->GetConstImage(), sizeof imageCrc);
            if (crc == imageCrc)
                return true;
            m_access.Release();
            TFormKVRConfigMismatch mismatch(this, true, m_helper);
            if (ExecDialog(mismatch) == IDCANCEL)
                return false;
            // Any answer but Cancel leads to a new comparison, so the dialog's outcome is verified
            // rather than assumed.
            continue;
        }
        if (m_copy) {
            m_access.Release();
            TFormKVRConfigMismatch mismatch(this, false, m_helper);
            if (ExecDialog(mismatch) == IDCANCEL)
                return false;
            continue;
        }
        ShowMessageBox(QStringLiteral("The configuration in the KVR is not valid.\n"
                                      "Zero Sensors cannot operate without a valid configuration in the KVR.\n\n"
                                      "Please send a valid configuration to the KVR and try again."),
                       QStringLiteral("Configuration Error"), MB_OK | MB_ICONWARNING);
        return false;
    }
}

bool TFormKVRZeroSensors::ReadDeviceConfigCrc(std::uint32_t& crc)
{
    return m_access.ReadConfigCrc(crc);
}

// A failure is reported as false rather than thrown, and TimerRefreshTimer then stops polling.
bool TFormKVRZeroSensors::ReadRawReadings()
{
    try {
        if (m_raw.size() != static_cast<std::size_t>(RawReadingCount))
            m_raw.resize(RawReadingCount);
        m_session.TransferOnWorker([this] { m_access.Read32(MemoryArea::LiveInputs, 0, m_raw); });
        return true;
    } catch (const CCommsException&) {
        m_access.ClearDeviceChecked();
        return false;
    }
}

// A failure here is not reported: the values are zeroed again, so a partly filled buffer is never
// shown, and polling goes on.
void TFormKVRZeroSensors::ReadChannelValues()
{
    std::fill(m_values.begin(), m_values.end(), std::int16_t {0});
    try {
        m_session.TransferOnWorker([this] { m_access.Read16(MemoryArea::LiveValues16, 0, m_values); });
    } catch (const CCommsException&) {
        std::fill(m_values.begin(), m_values.end(), std::int16_t {0});
    }
}

// A missing PC configuration or clone also counts as nothing to keep, since OK could then copy
// nothing.
bool TFormKVRZeroSensors::NothingToKeep() const
{
    CDeviceConfig* current = m_helper ? m_helper->GetDeviceConfig() : nullptr;
    return CustomTab->GetEditCount() == 0 && (!current || !m_copy || current->IsEqual(*m_copy));
}

void TFormKVRZeroSensors::TimerRefreshTimer()
{
    // The timer is stopped during the tick and restarted at its end, so ticks do not overlap and
    // the 200 ms count from the end of one read to the start of the next. The early returns leave
    // it stopped.
    TimerRefresh->stop();
    const bool read = ReadRawReadings();
    if (read)
        ReadChannelValues();
    CustomTab->UpdateCurrentValues(m_raw, m_values);
    if (!read) {
        if (NothingToKeep()) {
            Close();
            return;
        }
        // Zeroings already made stay in the copy for OK to keep.
        LabelStatus->setText(QStringLiteral("The values are no longer read from the KVR."));
        LabelStatus->show();
        return;
    }
    TimerRefresh->start();
}

void TFormKVRZeroSensors::ButtonOKClick()
{
    // The tab's edits must reach the clone before IsEqual compares it, or they would be missed.
    CustomTab->SaveToConfig();
    CDeviceConfig* current = m_helper ? m_helper->GetDeviceConfig() : nullptr;
    if (!current || !m_copy)
        return;
    const bool equal = current->IsEqual(*m_copy);
    m_changed = !equal;
    if (!equal)
        current->CopyFrom(*m_copy);
}
