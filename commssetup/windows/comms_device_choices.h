#pragma once

#include <cstdint>

class CommsDeviceTypeList;
class QComboBox;

// Fills a device choice with the list's device types by name, in value
// order, each carrying its value; "Off" (0) first when asked.
void FillDeviceTypeChoices(QComboBox& combo, const CommsDeviceTypeList& list, bool withOff);

// What the comms windows ask of a template's device: the flags of its
// serial device type for a serial template or behind an async expander,
// else of its CAN device type.
struct CommsDeviceFlags {
    bool Transmit = false;
    bool Ecu = false;
    bool TelemetryEcu = false;
    bool TelemetryNonEcu = false;
};
CommsDeviceFlags SerialDeviceFlags(std::int16_t asyncType);
CommsDeviceFlags CanDeviceFlags(std::int16_t canType, std::int16_t asyncType);
