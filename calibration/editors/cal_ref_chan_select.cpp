/*
 * Builds and runs the dialog in which one compensation channel is chosen. ChannelId holds the
 * current choice, and the read-only field merely shows its name. The Select button and a double
 * click on the field both open the channel picker, which comes back until a suitable channel is
 * accepted or the picker is cancelled. OK closes the dialog only with a positive ChannelId, which
 * the caller then reads with GetChannelId.
 */
#include "calibration/editors/cal_ref_chan_select.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/channel_config_services.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "channels/dictionary/channel_list.h"
#include "channels/ui/channel_select_filter.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr std::int32_t kTemperature = 0;

} // namespace

TFormKVRCalRefChanSelect::TFormKVRCalRefChanSelect(QWidget* owner, std::int16_t channelId,
                                                   const std::set<std::int16_t>& excludedChannels,
                                                   CDeviceConfig* config)
    : QDialog(owner), ChannelId(channelId), Config(config), ExcludedChannels(excludedChannels)
{
    setObjectName("FormKVRCalRefChanSelect");
    setWindowTitle("Select Compensation Channel");

    GroupBox1 = new QGroupBox("Compensation Channel", this);
    GroupBox1->setObjectName("GroupBox1");
    EditChanReference = new TStdChannelField(GroupBox1);
    EditChanReference->setObjectName("EditChanReference");
    EditChanReference->setReadOnly(true);
    EditChanReference->setMinimumWidth(220);
    // The field receives its own mouse events, so the dialog sees a double click on it only
    // through this filter.
    EditChanReference->installEventFilter(this);
    ButtonSelectJunctionTemp = new TStdButton("&Select...", GroupBox1);
    ButtonSelectJunctionTemp->setObjectName("ButtonSelectJunctionTemp");
    auto* groupLayout = new QHBoxLayout(GroupBox1);
    groupLayout->addWidget(EditChanReference, 1);
    groupLayout->addWidget(ButtonSelectJunctionTemp);

    PanelButtons = new QWidget(this);
    PanelButtons->setObjectName("PanelButtons");
    ButtonOk = new TStdButton("OK", PanelButtons);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new TStdButton("Cancel", PanelButtons);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonHelp = new TStdButton("&Help", PanelButtons);
    ButtonHelp->setObjectName("ButtonHelp");
    auto* buttonsLayout = new QHBoxLayout(PanelButtons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->addStretch();
    buttonsLayout->addWidget(ButtonOk);
    buttonsLayout->addWidget(ButtonCancel);
    buttonsLayout->addWidget(ButtonHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(PanelButtons);

    connect(ButtonSelectJunctionTemp, &QPushButton::clicked, this,
            [this] { ButtonSelectJunctionTempClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    // Shows the channel passed in by the caller before anything is selected.
    ShowChannelName(Config, EditChanReference, ChannelId);
}

// Leaves the loop in two ways: cancelling the picker keeps the old ChannelId, and a channel that
// passes all checks replaces it. Every other outcome opens the picker again.
void TFormKVRCalRefChanSelect::ButtonSelectJunctionTempClick()
{
    // Stays empty when there is no configuration.
    IdentSet offered;
    if (Config)
        GetChannelConfigServices().GetOutputChannels(*Config, offered);
    for (;;) {
        // Each round makes a new picker, so the filters have to be added again each time.
        TFormChannelSelect picker(this, Config, true, offered, true, ChannelId);
        for (const std::int16_t id : ExcludedChannels)
            picker.AddFilter(std::make_unique<ChannelSelectExcludeId>(id));
        picker.AddFilter(std::make_unique<ChannelSelectMatchDataType>(kTemperature));
        // One decimal here corresponds to a DecimalExponent of -1 in the check below.
        picker.AddFilter(std::make_unique<ChannelSelectMatchDecimals>(1));
        if (ExecDialog(picker) != QDialog::Accepted)
            break;
        const std::int16_t id = picker.GetSelectedChannel();
        CHANNEL_LIST_ENTRY entry {};
        const ChannelList* channels = Config ? Config->GetChannelList() : nullptr;
        // An id that the channel list does not know reopens the picker without a message.
        if (!channels || !channels->TryGetChannel(id, entry))
            continue;
        // Tests the entry itself, so the result does not rest on the picker's filters alone. A
        // temperature channel with exponent -2, for example, is refused with the message.
        if (entry.DataType != kTemperature || entry.DecimalExponent != -1) {
            ShowMessageBox("The thermocouple measurement method can only use 1dp temperature channels "
                           "for compensation.\n\nPlease select a different compensation channel.",
                           "Incompatible Thermocouple Channel", MB_OK | MB_ICONINFORMATION);
            continue;
        }
        // The only place where the choice changes after construction, reached once the entry has
        // passed.
        ChannelId = id;
        break;
    }
    // Also runs after a cancel, where it shows the unchanged channel again.
    ShowChannelName(Config, EditChanReference, ChannelId);
}

void TFormKVRCalRefChanSelect::ButtonOkClick()
{
    // Zero and negative ids count as no selection; the early return keeps the dialog open.
    if (ChannelId <= 0) {
        ShowMessageBox("Please select a compensation channel to continue.", "No Channel Selected",
                       MB_OK | MB_ICONWARNING);
        return;
    }
    accept();
}

void TFormKVRCalRefChanSelect::ButtonHelpClick()
{
    // HelpContext is 0 until the code that creates the window sets it.
    ApplicationHelpContext(HelpContext);
}

void TFormKVRCalRefChanSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

bool TFormKVRCalRefChanSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditChanReference && event->type() == QEvent::MouseButtonDblClick) {
        ButtonSelectJunctionTempClick();
        // True ends the handling here, so the field itself never gets the double click. All other
        // events take the normal path below.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
