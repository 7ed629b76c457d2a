/*
 * Shows a single rate box for one or more channels and, on OK, writes the chosen rate into all of
 * them. The constructor builds the window, names the channel, lists the permitted rates and
 * preselects the common one. ButtonOkClick is the only place that changes a channel, so Cancel
 * leaves them as they were. The channel pointers are copied but not the channels, so these must
 * outlive the dialog.
 */
#include "display/windows/form_panel_studio_channel.h"

#include "app/channels/dialog_buttons.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/config_tables.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// The fastest rate a display module takes: 20 times a second.
constexpr std::int32_t kFastestRateHz = 20;

} // namespace

// The configuration may be null, which only costs the channel's name. The channel pointers may not
// be null, since their rates are read here.
TFormPanelStudioChannel::TFormPanelStudioChannel(QWidget* owner, CDeviceConfig* config,
                                                 const std::vector<CPanelStudioChannels::CChannel*>& channels)
    : QDialog(owner), m_channels(channels)
{
    setObjectName(QStringLiteral("FormPanelStudioChannel"));
    setWindowTitle(QStringLiteral("Channel Properties"));
    auto* layout = new QVBoxLayout(this);
    GroupBoxChannelProperties = new QGroupBox(this);
    GroupBoxChannelProperties->setObjectName(QStringLiteral("GroupBoxChannelProperties"));
    auto* grid = new QGridLayout(GroupBoxChannelProperties);
    QuarnLabel1 = new QLabel(QStringLiteral("Channel :"), GroupBoxChannelProperties);
    QuarnLabel1->setObjectName(QStringLiteral("QuarnLabel1"));
    LabelRate = new QLabel(QStringLiteral("Rate :"), GroupBoxChannelProperties);
    LabelRate->setObjectName(QStringLiteral("LabelRate"));
    LabelChannelName = new QLabel(QStringLiteral("<channel name>"), GroupBoxChannelProperties);
    LabelChannelName->setObjectName(QStringLiteral("LabelChannelName"));
    ComboBoxRates = new QComboBox(GroupBoxChannelProperties);
    ComboBoxRates->setObjectName(QStringLiteral("ComboBoxRates"));
    ComboBoxRates->setMaxVisibleItems(32);
    grid->addWidget(QuarnLabel1, 0, 0);
    grid->addWidget(LabelChannelName, 0, 1);
    grid->addWidget(LabelRate, 1, 0);
    grid->addWidget(ComboBoxRates, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(GroupBoxChannelProperties);
    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* buttons = new QHBoxLayout(ButtonPanel);
    buttons->addStretch();
    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", ButtonPanel);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", ButtonPanel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", ButtonPanel);
    ButtonOk->setDefault(true);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    layout->addWidget(ButtonPanel);
    // OK goes through ButtonOkClick instead of straight to accept, so the rates are written before
    // the dialog closes.
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });

    // One channel shows its name and several show a fixed text. An empty list keeps the
    // placeholder set above.
    if (m_channels.size() == 1) {
        const ChannelList* list = config != nullptr ? config->GetChannelList() : nullptr;
        LabelChannelName->setText(
            list != nullptr ? AnsiToUnicode(list->GetChannelName(m_channels[0]->GetChannelId(), "Channel Not Found", ""))
                            : QStringLiteral("Channel Not Found"));
    } else if (m_channels.size() > 1) {
        LabelChannelName->setText(QStringLiteral("(Multiple Channels Selected)"));
    }

    // Collects table indexes, not frequencies, because the index is what a channel stores. A rate
    // of 20 Hz is kept and one of 50 Hz is left out.
    std::vector<int> rates;
    for (int index = 0; index < kLogRateCount; ++index)
        if (LOG_RATE_HZ[static_cast<std::size_t>(index)] <= kFastestRateHz)
            rates.push_back(index);
    // Orders the choices from slowest to fastest, whatever their order in the table.
    std::stable_sort(rates.begin(), rates.end(), [](int a, int b) {
        return LOG_RATE_HZ[static_cast<std::size_t>(a)] < LOG_RATE_HZ[static_cast<std::size_t>(b)];
    });
    // After sorting, an item's position no longer tells its rate index, so the index travels with
    // the item as its data.
    for (int index : rates)
        ComboBoxRates->addItem(AnsiToUnicode(GetRateText(LOG_RATE_NAMES[static_cast<std::size_t>(index)], 0)), index);

    // With no channels the lambda is never called, so front() is not touched, but the result is
    // true; hence the separate check for an empty list below.
    const bool same = std::all_of(m_channels.begin(), m_channels.end(), [this](const auto* channel) {
        return channel->GetRate() == m_channels.front()->GetRate();
    });
    if (!m_channels.empty() && same)
        SelectComboObjectOrFirst(*ComboBoxRates, m_channels.front()->GetRate());
    else
        ComboBoxRates->setCurrentIndex(-1);
}

TFormPanelStudioChannel::~TFormPanelStudioChannel() = default;

void TFormPanelStudioChannel::FormShow()
{
    PlaceFormWindow(width(), height(), nullptr, this);
}

// The window is placed each time it is shown, after the base class has handled the event.
void TFormPanelStudioChannel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormPanelStudioChannel::ButtonOkClick()
{
    if (ComboBoxRates->currentIndex() >= 0) {
        // Reads the rate index stored with the item, not the item's position in the box.
        const auto rate = static_cast<std::int16_t>(GetComboObject(*ComboBoxRates));
        for (CPanelStudioChannels::CChannel* channel : m_channels)
            channel->SetRate(rate);
    }
    // Closes as accepted even when no rate was chosen, so acceptance doesn't prove that a channel
    // changed.
    accept();
}
