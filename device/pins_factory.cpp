#include "device/pins_factory.h"

#include "platform/exception.h"

// The pin classes arrive with the device pins; until then the factory holds
// no prototypes and cannot create default pins.
CPinsFactory::CPinsFactory() = default;

bool CPinsFactory::CreatePins(IPinsManager*, std::int16_t)
{
    throw Exception("Creating the default pins of a device is not available yet.");
}
