#pragma once

#include "setup/conditions/condition_detail.h"
#include "setup/conditions/condition_scroll_box.h"
#include "online/live_values.h"

#include <cstdint>
#include <memory>

class ChannelList;

// The comparison editor of a telemetry warning: no "Updated", and channels
// picked among those the telemetry slots carry.
class TelemConditionDetail : public TFormConditionDetail {
    Q_OBJECT
public:
    // channels: not owned; null offers the whole master list.
    TelemConditionDetail(QWidget* owner, COMPARISON* comparison, ChannelList* channels);

protected:
    bool SelectChannel(std::int16_t& channel, bool& changed) override;

private:
    ChannelList* m_channels;
};

// The comparison rows of a telemetry warning over the current channel list,
// with the trigger value modifier.
class TelemConditionScrollBox : public ConditionScrollBox {
    Q_OBJECT
public:
    // slotIds: the live slots whose channels are offered; may be null.
    TelemConditionScrollBox(int capacity, QWidget* owner, QWidget* placeholder, std::shared_ptr<const TelemetrySlotIds> slotIds);
    ~TelemConditionScrollBox() override;

    std::unique_ptr<TFormConditionDetail> CreateEditor(COMPARISON* comparison, bool modifier,
                                                       QWidget* owner) override;

    // The channels of the slots, or none without slot data.
    void BuildSlotChannelList();
    // New slots (null: none); the channels follow.
    void ShowSlots(std::shared_ptr<const TelemetrySlotIds> slotIds)
    {
        m_slotIds = std::move(slotIds);
        BuildSlotChannelList();
    }
    ChannelList* SlotChannels() const { return m_channels.get(); }

private:
    std::shared_ptr<const TelemetrySlotIds> m_slotIds;
    std::unique_ptr<ChannelList> m_channels;
};
