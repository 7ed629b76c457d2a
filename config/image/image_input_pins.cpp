/*
 * Restores pin settings from an image by walking its device blocks and the device tree in step.
 * Blocks are paired with devices purely by position, and pins with records likewise, so the order
 * of slaves and pins must be the one the image was built with.
 */
#include "config/image/image_input_pins.h"

#include "config/document/config_image.h"
#include "config/image/image_build_layout.h"
#include "config/image/input_pin_record.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"

#include <algorithm>
#include <vector>

namespace ib = image_build;

namespace {

constexpr std::int16_t kKvrLoggerType = 6;

void ReadDeviceBlock(const std::uint8_t* block, IQuarnDevice& device)
{
    // Checked before any pin is touched, so a mismatched block changes nothing.
    if (ReadImageInt16(block, ib::kHeaderHardwareType) != device.GetHardwareType())
        return;
    auto* manager = InterfaceOf<IPinsManager>(&device);
    std::vector<IInputPin*> pins;
    if (manager == nullptr || !manager->GetInputPins(pins))
        return;
    std::int32_t speedIndex = 0;
    for (std::size_t i = 0; i < pins.size() && i < static_cast<std::size_t>(ib::kInputRecords); ++i) {
        IInputPin& pin = *pins[i];
        const std::uint8_t* record = block + ib::kInputRecordsOffset + static_cast<std::int32_t>(i) * ib::kInputRecordBytes;
        // The builder gives each speed pin the speed record of its place
        // among the device's speed pins.
        if (ReadInputPinRecord(record, pin) && speedIndex < ib::kSpeedRecords) {
            if (auto* speed = InterfaceOf<ISpeedCalibration>(pin.GetCalibration()))
                ReadSpeedInputRecord(block + ib::kSpeedRecordsOffset + speedIndex * ib::kSpeedRecordBytes, *speed);
        }
        // Counted even when the pin's record was empty: if the first of two speed pins is empty,
        // the second still reads speed record 1.
        if (pin.IsSpeed())
            ++speedIndex;
    }
}

} // namespace

void ReadInputPinsFromImage(const std::uint8_t* image, IQuarnDevice& root)
{
    // A damaged count can't lead outside the block area: -1 becomes 0, and 12 becomes the 8 blocks
    // there are.
    const std::int32_t blocks = std::clamp<std::int32_t>(ReadImageInt16(image, ib::kBlockCountOffset), 0, ib::kDeviceBlocks);
    std::int32_t next = 0;
    const auto blockAt = [image](std::int32_t index) { return image + ib::kDeviceBlockArea + index * ib::kDeviceBlockBytes; };
    if (InterfaceOf<IPinsManager>(&root) != nullptr && root.GetHardwareType() != kKvrLoggerType) {
        if (next < blocks)
            ReadDeviceBlock(blockAt(next), root);
        // The root's place is used up in any case, so the first slave takes block 1 here and block
        // 0 when the root has none.
        ++next;
    }
    auto* slaves = InterfaceOf<ISlaveDevicesMgr>(&root);
    if (slaves == nullptr)
        return;
    for (IQuarnDevice* slave : slaves->GetSlaves()) {
        if (next >= blocks)
            break;
        ReadDeviceBlock(blockAt(next++), *slave);
    }
}
