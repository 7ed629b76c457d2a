/*
 * Helpers around the telemetry slots: they pick the value a slot shows, copy the channels named by
 * slot ids into a list, and turn tick differences into evaluation time.
 */
#include "telemetry/telemetry_slots.h"

#include "channels/dictionary/channel_list.h"
#include "foundation/prompt.h"

#include <algorithm>

std::int32_t GetSlotValue(const TelemetrySlotValues& values, int slot)
{
    if (slot < 0 || slot >= kTelemetryRealTimeSlots)
        return 0;
    return values.Overridden[slot] ? values.Override[slot] : values.Received[slot];
}

void AddSlotChannelsToList(const ChannelList* master, const std::int16_t* slotIds, ChannelList* target)
{
    if (master == nullptr || slotIds == nullptr || target == nullptr)
        return;
    target->AssignCategories(*master);
    for (int slot = 0; slot < kTelemetrySlotIds; ++slot) {
        CHANNEL_LIST_ENTRY entry;
        // Ids of 0 or less name no channel. The HasChannel test also covers channels added earlier
        // in this loop, so an id held by several slots is added once.
        if (slotIds[slot] > 0 && !target->HasChannel(slotIds[slot]) && master->TryGetChannel(slotIds[slot], entry))
            target->AddChannel(entry);
    }
}

bool SelectChannelFromList(QWidget*, std::int16_t&, ChannelList*, bool& listChanged)
{
    listChanged = false;
    ShowMessageBox(QStringLiteral("Picking a channel from the telemetry channels is not available yet."),
                   QStringLiteral("Select Channel"), MB_OK | MB_ICONINFORMATION);
    return false;
}

std::int16_t ElapsedHundredths(std::uint32_t now, std::uint32_t last)
{
    if (last == 0)
        return 0;
    // Unsigned subtraction stays right when the tick counter wraps: last 4294967291 and now 5 give
    // 10 ms, so 1. A pause of 400000 ms gives 40000, which is cut to 32767.
    const std::uint32_t hundredths = (now - last) / 10;
    return static_cast<std::int16_t>(std::min<std::uint32_t>(hundredths, 32767));
}
