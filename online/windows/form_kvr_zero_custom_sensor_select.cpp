/*
 * Edits one zero sensor: the user picks its channel and changes its settings in a frame that suits
 * the kind of sensor. The dialog works on a clone, which the current frame owns. Picking a channel
 * passes through TakeChannel to ShowSensor, which builds a new frame around the sensor. OK
 * validates, stores the frame's settings into the sensor and moves it into the caller's pointer,
 * so Cancel leaves the caller's sensor untouched.
 */
#include "online/windows/form_kvr_zero_custom_sensor_select.h"

#include "app/channels/channel_config_services.h"
#include "app/channels/channel_select_dialog.h"
#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "channels/dictionary/channel_list.h"
#include "channels/ui/channel_select_filter.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "online/allowed_zero_channels.h"
#include "online/windows/zero_sensor_frames.h"
#include "online/zero_sensor_mgr.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormKVRZeroCustomSensorSelect::TFormKVRZeroCustomSensorSelect(QWidget* owner, CZeroSensorGroup* group,
                                                               std::unique_ptr<CZeroSensor>* sensor,
                                                               CDeviceConfig* config)
    : QDialog(owner), m_sensor(sensor), m_config(config), m_group(group)
{
    setObjectName("FormKVRZeroCustomSensorSelect");
    setWindowTitle(QStringLiteral("Zero Input Settings"));
    GroupBoxInput = new QGroupBox(QStringLiteral("Input"), this);
    GroupBoxInput->setObjectName("GroupBoxInput");
    auto* channelLabel = new QLabel(QStringLiteral("&Channel :"), GroupBoxInput);
    EditInputChannel = new QLineEdit(GroupBoxInput);
    EditInputChannel->setObjectName("EditInputChannel");
    EditInputChannel->setReadOnly(true);
    // The filter lets a double click on the read-only field open the channel picker, like the
    // Select button.
    EditInputChannel->installEventFilter(this);
    channelLabel->setBuddy(EditInputChannel);
    ButtonSelect = new QPushButton(QStringLiteral("&Select..."), GroupBoxInput);
    ButtonSelect->setObjectName("ButtonSelect");
    auto* input = new QHBoxLayout(GroupBoxInput);
    input->addWidget(channelLabel);
    input->addWidget(EditInputChannel, 1);
    input->addWidget(ButtonSelect);
    GroupBoxSettings = new QGroupBox(QStringLiteral("Settings"), this);
    GroupBoxSettings->setObjectName("GroupBoxSettings");
    GroupBoxSettings->setMinimumHeight(100);
    // ShowSensor places its frames through this layout without testing for null, so it must exist
    // before the first call at the end of the constructor.
    new QVBoxLayout(GroupBoxSettings);

    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonHelp = new QPushButton(QStringLiteral("Help"), this);
    ButtonHelp->setObjectName("ButtonHelp");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxInput);
    layout->addWidget(GroupBoxSettings, 1);
    layout->addLayout(buttons);
    resize(380, 240);

    connect(ButtonSelect, &QPushButton::clicked, this, &TFormKVRZeroCustomSensorSelect::ButtonSelectClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormKVRZeroCustomSensorSelect::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpTopic); });

    // A working copy: the caller's sensor stays as it is until OK.
    const CZeroSensor* given = m_sensor && *m_sensor ? m_sensor->get() : nullptr;
    ShowSensor(given ? given->Clone(given->GetGroup()) : nullptr);
}

TFormKVRZeroCustomSensorSelect::~TFormKVRZeroCustomSensorSelect() = default;

void TFormKVRZeroCustomSensorSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Tried again at each show until CenterFormOnOwner reports success; after that the window
    // stays where the user puts it.
    if (!m_centred)
        m_centred = CenterFormOnOwner(this);
}

bool TFormKVRZeroCustomSensorSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditInputChannel && event->type() == QEvent::MouseButtonDblClick) {
        ButtonSelectClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Takes over the sensor and hands it to a new frame. Without a configuration the channel field is
// left empty, and an id missing from the channel list shows as "Channel Not Found".
void TFormKVRZeroCustomSensorSelect::ShowSensor(std::unique_ptr<CZeroSensor> sensor)
{
    if (sensor) {
        const ChannelList* list = m_config ? m_config->GetChannelList() : nullptr;
        const std::int16_t id = sensor->GetInfo().GetChannelId();
        EditInputChannel->setText(
            QString::fromStdString(list ? list->GetChannelName(id, "Channel Not Found", std::string()) : std::string()));
    }
    if (m_frame) {
        GroupBoxSettings->layout()->removeWidget(m_frame.get());
        m_frame->hide();
    }
    if (!sensor)
        return;
    std::unique_ptr<TZeroSensorFrameBase> frame;
    // The kind of sensor decides the frame, so a new channel can bring up different settings from
    // the ones shown before.
    if (sensor->IsPinSensor())
        frame = std::make_unique<TZeroSensorPinFrame>(std::move(sensor), GroupBoxSettings);
    else
        frame = std::make_unique<TZeroSensorCommsFrame>(std::move(sensor), GroupBoxSettings);
    GroupBoxSettings->layout()->addWidget(frame.get());
    frame->show();
    // The old frame is deleted only here, after the new one is built and shown. The group box is
    // its parent, but a deleted widget removes itself from its parent and so is not deleted twice.
    m_frame = std::move(frame);
}

void TFormKVRZeroCustomSensorSelect::ButtonSelectClick()
{
    // The allowed channels are built from both the group and the configuration, so the button does
    // nothing when either is missing.
    if (!m_config || !m_group)
        return;
    IdentSet generated;
    GetChannelConfigServices().GetOutputChannels(*m_config, generated);
    std::unique_ptr<ChannelSelectAllowList> allowed = BuildAllowedZeroChannels(*m_group, *m_config);
    const std::int16_t current = m_frame && m_frame->GetSensor() ? m_frame->GetSensor()->GetInfo().GetChannelId() : 0;
    // The current channel is added to the allowed ones so that the picker can offer it even when
    // the group's list leaves it out. An id of 0 or below counts as no channel.
    if (current > 0)
        allowed->AddChannel(current);
    TFormChannelSelect picker(this, m_config, true, generated, true, current > 0 ? current : 0);
    picker.AddFilter(std::move(allowed));
    if (ExecDialog(picker) != QDialog::Accepted)
        return;
    TakeChannel(picker.GetSelectedChannel());
}

// Choosing the same channel keeps the sensor with its settings and only rebuilds the frame. For
// another one, the sensor's information is copied and the id replaced: going from channel 120 to
// 130 creates a new sensor from the data of 120 with id 130. With no sensor yet, it starts from
// default information.
void TFormKVRZeroCustomSensorSelect::TakeChannel(std::int16_t id)
{
    if (m_frame && m_frame->GetSensor() && m_frame->GetSensor()->GetInfo().GetChannelId() == id) {
        ShowSensor(m_frame->ReleaseSensor());
        return;
    }
    CZeroSensorInfo info;
    if (m_frame && m_frame->GetSensor())
        info = m_frame->GetSensor()->GetInfo();
    info.SetChannelId(id);
    ShowSensor(CZeroSensorMgr::CreateSensor(m_group, info));
}

// Refuses when no channel is chosen, then asks about a missing calibration, and only for a
// calibrated sensor lets the frame check its settings. True therefore means that a frame with a
// sensor exists, which ButtonOkClick relies on.
bool TFormKVRZeroCustomSensorSelect::ValidateSettings()
{
    CZeroSensor* sensor = m_frame ? m_frame->GetSensor() : nullptr;
    if (!sensor || sensor->GetInfo().GetChannelId() <= 0) {
        ShowMessageBox(QStringLiteral("You must select a channel to proceed."), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!sensor->IsCalibrated()) {
        // Yes means that the user wants another channel, so it returns false and keeps the dialog
        // open. No accepts the uncalibrated channel and skips the frame's own check.
        if (ShowMessageBox(QStringLiteral("The selected channel does not have a calibration assigned.\n\n"
                                          "Do you want to assign a different channel now ?"),
                           windowTitle(), MB_YESNO | MB_ICONWARNING)
            == IDYES)
            return false;
        return true;
    }
    return m_frame->ValidateSettings();
}

void TFormKVRZeroCustomSensorSelect::ButtonOkClick()
{
    if (!ValidateSettings())
        return;
    // The settings must be stored before ReleaseSensor, which takes the sensor out of the frame.
    m_frame->StoreSettings();
    std::unique_ptr<CZeroSensor> sensor = m_frame->ReleaseSensor();
    if (m_sensor)
        *m_sensor = std::move(sensor);
    done(IDOK);
}

// Returns true only after OK, and only then has the caller's sensor been replaced. An empty
// pointer is allowed and starts the dialog without a channel; the group and the configuration must
// outlive the call.
bool RunZeroSensorSettings(QWidget* owner, CZeroSensorGroup* group, std::unique_ptr<CZeroSensor>& sensor,
                           CDeviceConfig* config)
{
    TFormKVRZeroCustomSensorSelect dialog(owner, group, &sensor, config);
    return ExecDialog(dialog) == IDOK;
}
