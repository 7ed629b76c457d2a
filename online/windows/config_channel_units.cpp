/*
 * Wraps ListedChannelUnits so that the caller gets units in every case: an empty result and an
 * exception both end in the unitless fallback.
 */
#include "online/windows/config_channel_units.h"

#include "app/dialogs/odometer_password.h"
#include "channels/units/data_types.h"

DisplayUnits ChannelUnitsOrUnitless(const CDeviceConfig* config, std::int32_t channel)
{
    try {
        if (std::optional<DisplayUnits> listed = ListedChannelUnits(config, channel))
            return *listed;
    } catch (...) {
        // Any failure leaves a plain number.
    }
    return DisplayUnits(dtUnitless, 0, 0, -1);
}
