#include "device/pins_factory.h"

#include "device/display_module.h"
#include "device/hardware_types.h"
#include "device/input_pin.h"
#include "device/output_pin.h"
#include "device/pins_manager.h"
#include "device/speed_pin.h"
#include "device/speed_pin_group.h"

#include <algorithm>
#include <memory>

namespace {

// Hands a new pin to the manager, which owns it once AddPin returns.
void AddNewPin(IPinsManager& manager, IDevicePin* pin)
{
    std::unique_ptr<IDevicePin, qrn::CPersistenceDeleter<IDevicePin>> owned(pin);
    manager.AddPin(owned.get());
    owned.release();
}

} // namespace

CPinsFactory::CPinsFactory()
{
    Register(new CInputPin());
    Register(new COutputPin());
    Register(new CSpeedPin());
}

bool CPinsFactory::CreatePins(IPinsManager* manager, std::int16_t type)
{
    const HardwareTypeInfo* info = GetHardwareInfo(type);
    if (!manager || !info)
        return false;
    IQuarnDevice* device = manager;
    bool created = false;
    if (manager->HasInputPins()) {
        const int pinCount = std::clamp(info->PinCount, 0, kMaxHardwarePins);
        for (int i = 0; i < pinCount; ++i) {
            const HardwarePinInfo& descriptor = info->Pins[i];
            const bool hasSource = descriptor.Source >= 0 && descriptor.Source < kMaxHardwareSources;
            const int group = hasSource ? info->Sources[descriptor.Source].PinGroupId : -1;
            const auto index = static_cast<std::uint16_t>(i);
            IDevicePin* pin = nullptr;
            if (IsSpeedPinGroup(group) == 0)
                pin = new CSpeedPin(device, index);
            else
                pin = new CInputPin(device, index);
            bool visible = descriptor.Hidden == 0;
            // The display modules lack these pins: shown only where the
            // logger itself hides them.
            if (DisplayModuleMode && IsOptionDependentPin(type, i))
                visible = !visible;
            pin->SetIsVisible(visible);
            AddNewPin(*manager, pin);
        }
        created = true;
    }
    if (!manager->HasOutputPins())
        return created;
    const int outputs = IsExpanderDeviceType(type) ? 8 : GetOutputPinCount(type);
    for (int i = 0; i < outputs; ++i)
        AddNewPin(*manager, new COutputPin(device, static_cast<std::uint16_t>(i)));
    return true;
}
