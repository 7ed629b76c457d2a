/*
 * Tells from a CAN template and the program-wide device type lists which direction its channels
 * count in and whether it is in use.
 */
#include "commssetup/comms_setup_record.h"

#include "config/comms_device_type_list.h"

namespace {

// The serial device type behind an async expander, or 0.
std::int16_t ExpandedAsyncType(const CAN_COMMS_SETUP& setup)
{
    // The stored serial type counts only behind an expander; otherwise it is ignored, whatever the
    // field holds.
    return GetCanDeviceTypeList().IsAsyncExpander(setup.GetDeviceType()) ? setup.GetAsyncDeviceType()
                                                                          : std::int16_t{0};
}

} // namespace

int CountCommsChannels(const CAN_COMMS_SETUP& setup)
{
    const std::int16_t asyncType = ExpandedAsyncType(setup);
    const bool transmit = (asyncType != 0 && GetAsyncDeviceTypeList().IsTransmitMessage(asyncType))
                          || GetCanDeviceTypeList().IsTransmitMessage(setup.GetDeviceType());
    return setup.CountEntriesWithChannel(transmit);
}

bool IsCommsTemplateInUse(const CAN_COMMS_SETUP& setup)
{
    if (setup.GetDeviceType() == 0)
        return false;
    const std::int16_t asyncType = ExpandedAsyncType(setup);
    // Telemetry is settled before the count, so such a template is in use even with no channels.
    if (GetCanDeviceTypeList().IsTelemetry(setup.GetDeviceType())
        || (asyncType != 0 && GetAsyncDeviceTypeList().IsTelemetry(asyncType)))
        return true;
    return CountCommsChannels(setup) > 0;
}
