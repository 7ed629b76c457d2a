#pragma once

#include "online/live_values.h"

#include <memory>

// A view of a live session's values: it gets the slots before the first
// sample that goes with them, then each sample.
class ILiveView {
public:
    // The channel each slot carries; never null.
    virtual void ShowSlots(std::shared_ptr<const TelemetrySlotIds> slotIds) = 0;
    virtual void ShowSample(const TelemetryValueStore& sample) = 0;

protected:
    ~ILiveView() = default;
};
