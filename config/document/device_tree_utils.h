#pragma once

#include "foundation/device_family.h"

#include <cstdint>

class IInputPin;
class IQuarnDevice;

// The family row of the product the program is built for (the KVR logger),
// whatever the document's own device kind.
const DEVICE_FAMILY_INFO* GetProductFamilyInfo();

// The first input pin of the device's tree that produces the channel, or null.
IInputPin* FindInputPinByChannel(IQuarnDevice* device, std::int16_t channelId);

// When the device exists and its diagnostic channel is channelId, both rates
// become 1000 and the result is true; otherwise false with the rates untouched.
bool GetDiagnosticChannelRates(const IQuarnDevice* device, std::int16_t& sourceRate,
                               std::int16_t& secondRate, std::int16_t channelId);

// Sets the anti-aliasing filter flag of every analog input pin of the device
// and, depth first, of its slaves.
void SetInputPinFilters(IQuarnDevice* device, bool enabled);
