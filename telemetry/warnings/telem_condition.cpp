/*
 * Limits the conditions of a telemetry warning to channels found in the telemetry slots. The
 * scroll box builds that channel list from its slots and lends it to the editors it creates, which
 * pick from it.
 */
#include "telemetry/warnings/telem_condition.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "telemetry/gauges/channel_pick.h"

TelemConditionDetail::TelemConditionDetail(QWidget* owner, COMPARISON* comparison, ChannelList* channels)
    : TFormConditionDetail(owner, comparison, true, CurrentChannelListFiler()), m_channels(channels)
{
    DisableOperator(COMPARE_UPDATED);
}

bool TelemConditionDetail::SelectChannel(std::int16_t& channel, bool& changed)
{
    return SelectChannelFromList(this, channel, m_channels, changed);
}

TelemConditionScrollBox::TelemConditionScrollBox(int capacity, QWidget* owner, QWidget* placeholder,
                                                 std::shared_ptr<const TelemetrySlotIds> slotIds)
    : ConditionScrollBox(owner, capacity, placeholder, CurrentChannelListFiler(), true), m_slotIds(slotIds)
{
}

TelemConditionScrollBox::~TelemConditionScrollBox() = default;

// The list is rebuilt first, so the editor offers the current slots. The editor only borrows it:
// the next rebuild replaces the list, so an editor must not be used beyond that.
std::unique_ptr<TFormConditionDetail> TelemConditionScrollBox::CreateEditor(COMPARISON* comparison, bool,
                                                                            QWidget* owner)
{
    BuildSlotChannelList();
    return std::make_unique<TelemConditionDetail>(owner, comparison, m_channels.get());
}

void TelemConditionScrollBox::BuildSlotChannelList()
{
    if (!m_slotIds) {
        m_channels.reset();
        return;
    }
    // Filled before it replaces the old list, so m_channels does not hold a half-built one.
    auto channels = std::make_unique<ChannelList>();
    AddSlotChannelsToList(GetMasterChannelList(), m_slotIds.get(), channels.get());
    m_channels = std::move(channels);
}
