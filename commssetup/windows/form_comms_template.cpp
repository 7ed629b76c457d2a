/*
 * Edits one block of the configuration's image through a tabbed dialog. The constructor copies the
 * block into m_settings, builds the pages and gives the CAN and serial frames pointers into that
 * copy; the video synchronisation controls write to the same bytes. Because those pointers are
 * handed out, m_settings has to keep its size from then on. OK writes the copy back over the
 * block, has the channel count checked and restores the old bytes if the close is refused; Cancel
 * leaves the block alone.
 */
#include "commssetup/windows/form_comms_template.h"

#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "commssetup/comms_setup_record.h"
#include "commssetup/windows/frame_comms_template.h"
#include "config/document/channel_count_check.h"
#include "config/document/device_config_t.h"
#include "device/interface_id.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "foundation/vclfunc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// One word holds a switch and a bus number: the top bit turns the messages on, the low 15 bits
// name the bus, so bus 2 switched on is 0x8002. The word is signed and the bit makes it negative,
// so a test has to compare with != 0 rather than > 0.
constexpr std::int16_t kVideoSyncOn = static_cast<std::int16_t>(0x8000);
constexpr std::int16_t kVideoSyncBusBits = 0x7FFF;

// The block of the configuration's image; null without one.
const std::uint8_t* CommsBlock(const CDeviceConfig* config)
{
    const std::uint8_t* block = nullptr;
    // An image too short for the whole block counts as having none, since the callers copy
    // kSettingsBytes in one go.
    if (!config || !config->GetConstImage()
        || config->GetImageSize() < config_image::kCommsOffset + static_cast<std::int64_t>(TFormCommsTemplate::kSettingsBytes))
        return nullptr;
    CDeviceConfigT<Dev_WFT>::GetCommsSettings(config->GetConstImage(), block);
    return block;
}

// The block in the bytes a handle on the configuration's image lends; null
// without one.
std::uint8_t* CommsBlock(const CDeviceConfig* config, std::span<std::uint8_t> image)
{
    std::uint8_t* block = nullptr;
    // The other overload serves as the length check, so the bytes given have to be those of the
    // same configuration's image.
    if (CommsBlock(config) != nullptr)
        CDeviceConfigT<Dev_WFT>::GetCommsSettings(image, block);
    return block;
}

} // namespace

TFormCommsTemplate::TFormCommsTemplate(QWidget* owner, CDeviceConfig* config)
    : TSetupDialog(owner), m_config(config), m_settings(kSettingsBytes, 0)
{
    HelpContext = 1032;
    EditConfiguration(m_config);
    setObjectName(QStringLiteral("TFormCommsTemplate"));
    setWindowTitle(QStringLiteral("Communications Setup"));
    // Without a block m_settings stays all zeros, so the dialog still opens, with video
    // synchronisation off.
    if (const std::uint8_t* block = CommsBlock(m_config))
        std::memcpy(m_settings.data(), block, kSettingsBytes);
    if (m_config)
        m_config->BeginIdentChanges();

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Ten tabs do not fit a small window: they scroll rather than widen it.
    PageControl->setUsesScrollButtons(true);
    PageControl->tabBar()->setExpanding(false);
    PageControl->setElideMode(Qt::ElideNone);
    // Makes one tab and hands its frame back through the reference. The frame's parent is the
    // sheet itself, which the tab change handler at the end of the constructor relies on to find
    // the frame.
    const auto page = [this](const char* name, const char* frameName, const QString& caption,
                             TFrameCommsTemplate*& frame) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(name));
        frame = new TFrameCommsTemplate(sheet);
        frame->setObjectName(QString::fromLatin1(frameName));
        auto* layout = new QVBoxLayout(sheet);
        layout->addWidget(frame);
        PageControl->addTab(sheet, caption);
        return sheet;
    };
    const QString canCaptions[] = {QStringLiteral("CAN 0"),   QStringLiteral("CAN 1"),   QStringLiteral("CAN 2-X"),
                                   QStringLiteral("CAN 3-X"), QStringLiteral("CAN 4-X"), QStringLiteral("CAN 5-X")};
    for (int bus = 0; bus < 6; ++bus) {
        const QByteArray sheet = "TabSheetInterface" + QByteArray::number(bus);
        const QByteArray frame = "FrameInterface" + QByteArray::number(bus);
        TabSheetInterface[bus] = page(sheet.constData(), frame.constData(), canCaptions[bus], FrameInterface[bus]);
    }
    TabSheetRS232 = page("TabSheetRS232", "FrameRS232", QStringLiteral("RS232-1"), FrameRS232);
    TabSheetRS2322 = page("TabSheetRS2322", "FrameRS2322", QStringLiteral("RS422/485"), FrameRS2322);
    TabSheetLIN = page("TabSheetLIN", "FrameLIN", QStringLiteral("LIN"), FrameLIN);
    TabSheetDisplay = page("TabSheetDisplay", "FrameDisplay", QStringLiteral("Display"), FrameDisplay);
    PageControl->setTabVisible(PageControl->indexOf(TabSheetDisplay), false);

    TabSheetVideoCapture = new QWidget;
    TabSheetVideoCapture->setObjectName(QStringLiteral("TabSheetVideoCapture"));
    GroupBoxVideoSync = new QGroupBox(QStringLiteral("Video Synchronisation"), TabSheetVideoCapture);
    GroupBoxVideoSync->setObjectName(QStringLiteral("GroupBoxVideoSync"));
    CheckBoxVideoSync = new TStdCheckBox(QStringLiteral("Send video synchronisation messages"), GroupBoxVideoSync);
    CheckBoxVideoSync->setObjectName(QStringLiteral("CheckBoxVideoSync"));
    LabelCANBus = new QLabel(QStringLiteral("CAN &Bus :"), GroupBoxVideoSync);
    LabelCANBus->setObjectName(QStringLiteral("LabelCANBus"));
    ComboBoxCANBus = new TStdComboBox(GroupBoxVideoSync);
    ComboBoxCANBus->setObjectName(QStringLiteral("ComboBoxCANBus"));
    LabelCANBus->setBuddy(ComboBoxCANBus);
    auto* video = new QVBoxLayout(GroupBoxVideoSync);
    video->addWidget(CheckBoxVideoSync);
    auto* busRow = new QHBoxLayout;
    busRow->addWidget(LabelCANBus);
    busRow->addWidget(ComboBoxCANBus);
    busRow->addStretch();
    video->addLayout(busRow);
    auto* videoPage = new QVBoxLayout(TabSheetVideoCapture);
    videoPage->addWidget(GroupBoxVideoSync);
    videoPage->addStretch();
    PageControl->addTab(TabSheetVideoCapture, QStringLiteral("Video Capture"));

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    std::uint8_t* block = m_settings.data();
    // Each bus has its own two bytes in the rates, so bus 3 gets the pointer at kBusRatesOffset +
    // 6.
    for (int bus = 0; bus < 6; ++bus)
        FrameInterface[bus]->SetupCan(m_config, block, block + kBusRatesOffset + 2 * static_cast<std::size_t>(bus), bus);
    FrameRS232->SetupSerial(m_config, block, 1);
    FrameRS2322->SetupSerial(m_config, block, 2);
    FrameLIN->SetupSerial(m_config, block, 3);

    const int buses = BusCount();
    const std::int16_t word = VideoSyncWord();
    for (int bus = 0; bus < buses; ++bus)
        ComboBoxCANBus->addItem(QString::number(bus), bus);
    // A stored bus the device lacks cannot be selected: with 2 buses, 0x8002 asks for bus 2, finds
    // no entry and falls back to the first one. That changes what is shown; the stored word stays
    // until the user acts on a control.
    const int selected = word & kVideoSyncBusBits;
    ComboBoxCANBus->setCurrentIndex(selected < buses ? selected : -1);
    if (ComboBoxCANBus->currentIndex() < 0 && buses > 0)
        ComboBoxCANBus->setCurrentIndex(0);
    CheckBoxVideoSync->setEnabled(buses > 0);
    CheckBoxVideoSync->setChecked((word & kVideoSyncOn) != 0 && buses > 0);
    ComboBoxCANBus->setEnabled(CheckBoxVideoSync->isChecked());
    // clicked and activated come from the user's own actions, so code that sets these controls
    // does not write to the word.
    connect(CheckBoxVideoSync, &QCheckBox::clicked, this, [this] { CheckBoxVideoSyncClick(); });
    connect(ComboBoxCANBus, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxCANBusChange(); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // Refreshes the CAN frame on the page now shown; for the serial and video pages no frame
        // matches and nothing happens.
        for (TFrameCommsTemplate* frame : FrameInterface)
            if (PageControl->widget(index) == frame->parentWidget())
                frame->UpdateAvailable();
    });
    PageControl->setCurrentWidget(TabSheetInterface[0]);
}

TFormCommsTemplate::~TFormCommsTemplate() = default;

// Gives 0 without a configuration or a device that manages buses, which leaves the bus list empty
// and the video box disabled.
int TFormCommsTemplate::BusCount() const
{
    IQuarnDevice* root = m_config ? m_config->GetRootDevice() : nullptr;
    auto* slaves = InterfaceOf<ISlaveDevicesMgr>(root);
    return slaves ? static_cast<int>(slaves->GetBusCount()) : 0;
}

std::int16_t TFormCommsTemplate::VideoSyncWord() const
{
    return comms_bytes::Int16(m_settings.data() + kVideoSyncOffset);
}

void TFormCommsTemplate::SetVideoSyncWord(std::int16_t word)
{
    comms_bytes::SetInt16(m_settings.data() + kVideoSyncOffset, word);
}

void TFormCommsTemplate::CheckBoxVideoSyncClick()
{
    const bool on = CheckBoxVideoSync->isChecked();
    // Off stores 0, so the bus number leaves the word as well; the combo box keeps its choice, and
    // ticking again puts it back. The OR is done in int, and the cast brings it back to 16 bits:
    // bus 1 gives 0x8001.
    SetVideoSyncWord(on ? static_cast<std::int16_t>(GetComboObject(*ComboBoxCANBus) | kVideoSyncOn) : std::int16_t {0});
    ComboBoxCANBus->setEnabled(on);
}

void TFormCommsTemplate::ComboBoxCANBusChange()
{
    // The flag can be set without a test because the combo box is enabled only while the check box
    // is ticked.
    SetVideoSyncWord(static_cast<std::int16_t>(GetComboObject(*ComboBoxCANBus) | kVideoSyncOn));
}

void TFormCommsTemplate::ButtonOkClick()
{
    CImageWriteHandle image = m_config ? m_config->WriteImage() : CImageWriteHandle();
    std::vector<std::uint8_t> before;
    image.Edit([&](std::span<std::uint8_t> bytes) {
        if (std::uint8_t* block = CommsBlock(m_config, bytes)) {
            // The old bytes come from the image and not from m_settings, which holds the user's
            // edits by now. Without a block nothing is saved or written, and OK goes straight on
            // to the count.
            before.assign(block, block + kSettingsBytes);
            std::memcpy(block, m_settings.data(), kSettingsBytes);
        }
    });
    // The count is taken over the written block, the image held; a refused
    // close puts the image back as it was, so Cancel afterwards leaves the
    // document unchanged.
    if (!ChannelCountAllowsClose(m_config)) {
        // Relies on CommsBlock giving the same answer as in the first edit, so that before holds
        // kSettingsBytes. m_settings is left alone: the dialog stays open with the user's edits
        // still in it.
        image.Edit([&](std::span<std::uint8_t> bytes) {
            if (std::uint8_t* block = CommsBlock(m_config, bytes))
                std::memcpy(block, before.data(), kSettingsBytes);
        });
        return;
    }
    accept();
}
