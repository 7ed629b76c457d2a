/*
 * Turns the device type lists into combo box entries and into flag sets. A CAN template whose
 * device is an async expander is answered from the serial list instead of the CAN one.
 */
#include "commssetup/windows/comms_device_choices.h"

#include "config/comms_device_type_list.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QComboBox>

void FillDeviceTypeChoices(QComboBox& combo, const CommsDeviceTypeList& list, bool withOff)
{
    // The value travels as item data because rows do not match it: with "Off" in front, the first
    // listed type sits in row 1.
    combo.clear();
    if (withOff)
        combo.addItem(QStringLiteral("Off"), 0);
    for (const auto& [value, type] : list.GetMap())
        combo.addItem(AnsiToUnicode(type.name), static_cast<int>(value));
}

CommsDeviceFlags SerialDeviceFlags(std::int16_t asyncType)
{
    const CommsDeviceTypeList& list = GetAsyncDeviceTypeList();
    CommsDeviceFlags flags;
    flags.Transmit = list.IsTransmitMessage(asyncType);
    flags.Ecu = list.IsEcu(asyncType);
    flags.TelemetryEcu = list.IsTelemetryEcu(asyncType);
    flags.TelemetryNonEcu = list.IsTelemetryNonEcu(asyncType);
    return flags;
}

CommsDeviceFlags CanDeviceFlags(std::int16_t canType, std::int16_t asyncType)
{
    const CommsDeviceTypeList& list = GetCanDeviceTypeList();
    if (list.IsAsyncExpander(canType))
        return SerialDeviceFlags(asyncType);
    // Ecu and TelemetryEcu stay false for a device that sits directly on CAN.
    CommsDeviceFlags flags;
    flags.Transmit = list.IsTransmitMessage(canType);
    flags.TelemetryNonEcu = list.IsTelemetryNonEcu(canType);
    return flags;
}
