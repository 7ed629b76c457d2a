#include "display/windows/display_gear.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "display/windows/display_pictures.h"
#include "setup/minmax/min_max_controls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace display_records;

TFormDisplayGear::TFormDisplayGear(CDeviceConfig* config, QWidget* owner, int mode)
    : TFormDisplayModeTabs(config, owner, mode)
{
    setObjectName(QStringLiteral("TFormDisplayGear"));
    Image->setPixmap(DisplayPicture(DisplayPart::Centre));
    auto* channelBox = new QGroupBox(QStringLiteral("Channel"), this);
    ChannelEdit = MakeChannelField("ChannelEdit", channelBox);
    SelectButton = MakeDialogButton(QStringLiteral("S&elect..."), "SelectButton", channelBox);
    auto* channel = new QHBoxLayout(channelBox);
    channel->addWidget(ChannelEdit, 1);
    channel->addWidget(SelectButton);
    ItemLayout()->addWidget(channelBox);
    ItemLayout()->addStretch();
    connect(SelectButton, &QPushButton::clicked, this, [this] { SelectButtonClick(); });
    OnDoubleClick(ChannelEdit, [this] { SelectButtonClick(); });
    FormCreate();
}

void TFormDisplayGear::InitialiseItemControls()
{
    HelpContext = 1053;
}

void TFormDisplayGear::LoadItem()
{
    LoadPart(kGear, m_buffer.data(), m_buffer.size());
}

void TFormDisplayGear::StoreItem()
{
    StorePart(kGear, m_buffer.data(), m_buffer.size());
}

void TFormDisplayGear::ShowItem()
{
    ShowChannelName(Config(), ChannelEdit, CDisplayBytes(m_buffer.data(), m_buffer.size()).Int16(kGearChannel));
}

bool TFormDisplayGear::ValidateItem()
{
    CDisplayBytes(m_buffer.data(), m_buffer.size()).SetInt16(kGearCleared, 0);
    return true;
}

void TFormDisplayGear::SelectButtonClick()
{
    const CDisplayBytes record(m_buffer.data(), m_buffer.size());
    std::int16_t id = record.Int16(kGearChannel);
    bool edited = false;
    const bool picked = PickChannel(this, id, 124, 87, Config(), &edited);
    if (picked)
        record.SetInt16(kGearChannel, id);
    if (picked || edited)
        ShowItem();
    if (edited)
        RefreshNeeded = 1;
}
