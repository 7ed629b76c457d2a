#include "connections/default_pins.h"

#include "calibration/calibration_factory.h"
#include "calibration/measurement_methods.h"
#include "config/document/device_config_helper.h"
#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/device_config.h"
#include "device/device_pin.h"
#include "device/hardware_types.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/singleton.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

const std::array<DefaultCalibrationTable, kDefaultCalibrationTableCount> kTables {{
    {"Internal Battery Voltage", 2, true, 2, {0.0, 10.0}, {0, 1000}},
    {"Internal Temperature", 2, true, 2, {0.0, 2.0}, {-500, 1500}},
    {"Internal G-Force", 1, false, 3, {2.1, 2.5, 2.9}, {-100, 0, 100}},
    {"AUX Supply", 2, true, 2, {0.0, 1.0}, {0, 1000}},
}};

constexpr std::int32_t kBatteryKind = 1;
constexpr std::int32_t kTemperatureKind = 2;

class FreeChannels {
public:
    explicit FreeChannels(CDeviceConfig& config) : m_helper(config.GetHelper()) {}

    // The position of the first free candidate from start; the list's size when none is.
    std::size_t FirstFree(const std::vector<std::int16_t>& candidates, std::size_t start) const
    {
        if (m_helper == nullptr || start >= candidates.size())
            return candidates.size();
        const std::vector<std::uint16_t> ids(candidates.begin(), candidates.end());
        return m_helper->FindFirstUnusedChannel(ids, static_cast<std::uint32_t>(start));
    }

private:
    CDeviceConfigHelper* m_helper;
};

struct ChannelPair {
    std::int16_t Battery = 0;
    std::int16_t Temperature = 0;
};

// The lowest position at which both lists have a free candidate, so that the
// n-th module of a kind gets the n-th channel of each list.
ChannelPair ChoosePair(const IQuarnDevice& device, const FreeChannels& free)
{
    const std::vector<std::int16_t> a = device.GetInternalChannelIds(kBatteryKind);
    const std::vector<std::int16_t> b = device.GetInternalChannelIds(kTemperatureKind);
    std::size_t posB = free.FirstFree(b, 0);
    std::size_t posA = free.FirstFree(a, 0);
    for (std::size_t round = 0; posA != posB && round < b.size(); ++round) {
        posB = free.FirstFree(b, std::max(posB, posA));
        posA = free.FirstFree(a, posB);
    }
    // Only a position free in both lists makes a pair; the pair is never split.
    if (posA != posB || posB >= b.size() || posA >= a.size())
        return {};
    return {a[posA], b[posB]};
}

void FillCalibration(IInputPin& pin, const DefaultCalibrationTable& table, const std::string& hardwareName)
{
    ICalibration* calibration = pin.GetCalibration();
    auto* tableStyle = InterfaceOf<ICalTableStyleCalibration>(calibration);
    if (tableStyle == nullptr)
        return;
    for (int i = 0; i < table.Count; ++i) {
        std::int32_t deviceValue = 0;
        bool clamped = false;
        EngineeringToDeviceValue(&pin, table.X[i], deviceValue, clamped);
        tableStyle->SetDeviceValue(i, deviceValue);
        tableStyle->SetChannelValue(i, table.Y[i]);
    }
    tableStyle->SetRowCount(table.Count);
    calibration->SetCustom(table.Custom);
    calibration->SetName(hardwareName + ' ' + table.Name);
}

} // namespace

const DefaultCalibrationTable& GetDefaultCalibrationTable(int index)
{
    return kTables.at(static_cast<std::size_t>(index));
}

void ApplyDefaultPins(IQuarnDevice& device, CDeviceConfig& config)
{
    auto* pins = InterfaceOf<IPinsManager>(&device);
    const HardwareTypeInfo* info = device.GetHardwareInfo();
    if (pins == nullptr || info == nullptr)
        return;
    const FreeChannels free(config);
    const ChannelPair pair = ChoosePair(device, free);
    for (const HardwareInternalChannelInfo& row : info->InternalChannels) {
        std::int16_t channel = 0;
        if (row.Key == kBatteryKind) {
            channel = pair.Battery;
        } else if (row.Key == kTemperatureKind) {
            channel = pair.Temperature;
        } else if (row.Key > kTemperatureKind) {
            const std::vector<std::int16_t> candidates = device.GetInternalChannelIds(row.Key);
            const std::size_t position = free.FirstFree(candidates, 0);
            if (position < candidates.size())
                channel = candidates[position];
        }
        if (channel <= 0 || row.Kind < 0 || row.Kind >= kDefaultCalibrationTableCount)
            continue;
        IInputPin* pin = pins->GetInputPinByIndex(static_cast<std::uint16_t>(row.PinIndex));
        if (pin != nullptr)
            AssignSensorInput(*pin, channel, kTables[static_cast<std::size_t>(row.Kind)], device.GetHardwareName(),
                              config);
    }
}

void AssignSensorInput(IInputPin& pin, std::int16_t channel, const DefaultCalibrationTable& table,
                       const std::string& hardwareName, CDeviceConfig& config)
{
    pin.SetChannelId(channel);
    pin.SetMethod(static_cast<std::int16_t>(table.MeasurementMethod));
    if (CSingleton<CCalibrationFactory>::Instance()->CreateDefaultForPin(&pin))
        FillCalibration(pin, table, hardwareName);
    config.AddIdent(channel);
}
