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
    // slotIds: the address of the caller's slot-id pointer; either may be null.
    TelemConditionScrollBox(int capacity, QWidget* owner, QWidget* placeholder, TelemetrySlotIds** slotIds);
    ~TelemConditionScrollBox() override;

    std::unique_ptr<TFormConditionDetail> CreateEditor(COMPARISON* comparison, bool modifier,
                                                       QWidget* owner) override;

    // The channels of the slots, or none without slot data.
    void BuildSlotChannelList();
    ChannelList* SlotChannels() const { return m_channels.get(); }

private:
    TelemetrySlotIds** m_slotIds;
    std::unique_ptr<ChannelList> m_channels;
};
