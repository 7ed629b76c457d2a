/*
 * Reads and writes single slots of the value store, collects the channels the slots name, and
 * measures ticks for the evaluation. A slot's width flag decides which array holds its value, for
 * reading and writing alike.
 */
#include "online/live_values.h"

#include "channels/dictionary/channel_list.h"
#include "foundation/clamped_rounding.h"

#include <algorithm>

namespace {

bool IsRealTimeSlot(int slot)
{
    return slot >= 0 && slot < kTelemetryRealTimeSlots;
}

} // namespace

std::int32_t GetSlotValue(const TelemetryValueStore& store, int slot)
{
    if (!IsRealTimeSlot(slot))
        return 0;
    return store.Is32Bit[slot] != 0 ? store.Values32[slot] : store.Values16[slot];
}

void SetSlotValue(std::int32_t value, TelemetryValueStore& store, int slot)
{
    if (!IsRealTimeSlot(slot))
        return;
    if (store.Is32Bit[slot] != 0)
        store.Values32[slot] = value;
    else
        IntToInt16Clamped(value, store.Values16[slot]);
}

void AddSlotChannelsToList(const ChannelList* master, const TelemetrySlotIds* slotIds, ChannelList* target)
{
    if (master == nullptr || slotIds == nullptr || target == nullptr)
        return;
    target->AssignCategories(*master);
    for (const std::int16_t id : *slotIds) {
        CHANNEL_LIST_ENTRY entry;
        // An id added for an earlier slot is already in the target, so repeats in the table drop
        // out here.
        if (id > 0 && !target->HasChannel(id) && master->TryGetChannel(id, entry))
            target->AddChannel(entry);
    }
}

std::int16_t ElapsedHundredths(std::uint32_t now, std::uint32_t last)
{
    if (last == 0)
        return 0;
    // Unsigned subtraction carries over a wrap of the tick counter: last 4294967290 and now 4 give
    // 10 ms, so 1.
    const std::uint32_t hundredths = (now - last) / 10;
    return static_cast<std::int16_t>(std::min<std::uint32_t>(hundredths, 32767));
}
