#include "setup/outputs/gen2_output_import.h"

#include "conversion/gen2_output_modes.h"
#include "conversion/gen2_sections.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "setup/outputs/auxiliary_mode_factory.h"
#include "setup/outputs/auxiliary_mode_interfaces.h"

namespace {

// Fields of the 40-byte record.
constexpr std::int32_t kDutyChannel = 0;
constexpr std::int32_t kDutyLow = 4;
constexpr std::int32_t kDutyHigh = 6;
constexpr std::int32_t kFrequencyFixedDuty = 8;
constexpr std::int32_t kFrequencyChannel = 10;
constexpr std::int32_t kFrequencyLow = 14;
constexpr std::int32_t kFrequencyHigh = 16;
constexpr std::int32_t kDutyFixedFrequency = 18;
constexpr std::int32_t kLightChannel = 24;
constexpr std::int32_t kLightBrightness = 28;
constexpr std::int32_t kSwitchPolarity = 30;

// Fields of the video sync block.
constexpr std::int32_t kSyncChannel = 0;
constexpr std::int32_t kSyncFrequency = 4;
constexpr std::int32_t kSyncBaudDiv = 6;
constexpr std::int32_t kSyncPeriod = 8;

enum Gen2Mode { OnOff = 1, Light = 2, Duty = 3, Frequency = 4, DutyAndFrequency = 5, VideoSync = 6 };

CHANX Channel(const gen2::Bytes& bytes, std::int32_t offset)
{
    return CHANX {bytes.Int16(offset), bytes.Int16(offset + 2)};
}

void DutySettings(IAuxiliaryMode& mode, const gen2::Bytes& record)
{
    auto* duty = InterfaceOf<IDutyAuxiliaryMode>(&mode);
    if (!duty)
        return;
    duty->SetDutyChannel(Channel(record, kDutyChannel));
    duty->SetFixedFrequency(record.Int16(kDutyFixedFrequency));
    duty->SetValueAt0(record.Int16(kDutyLow));
    duty->SetValueAt100(record.Int16(kDutyHigh));
}

void FrequencySettings(IAuxiliaryMode& mode, const gen2::Bytes& record)
{
    auto* frequency = InterfaceOf<IFrequencyAuxiliaryMode>(&mode);
    if (!frequency)
        return;
    frequency->SetFreqChannel(Channel(record, kFrequencyChannel));
    frequency->SetFixedDuty(record.Int16(kFrequencyFixedDuty));
    frequency->SetValueAt0Hz(record.Int16(kFrequencyLow));
    frequency->SetValueAt1000Hz(record.Int16(kFrequencyHigh));
}

} // namespace

bool LoadGen2OutputMode(IOutputPin& pin, std::span<const std::uint8_t> recordBytes,
                        std::span<const std::uint8_t> videoSyncBytes)
{
    const gen2::Bytes record(recordBytes);
    const gen2::Bytes videoSync(videoSyncBytes);
    // Sign-extended, so a negative number is no mode at all.
    const auto number = static_cast<unsigned>(static_cast<int>(record.Int16(gen2::kAuxOutputMode)));
    if (!CAuxiliaryModeFactory::Instance()->CreateForOutputPin(&pin, number))
        return false;
    IAuxiliaryMode& mode = *pin.GetAuxiliaryMode();
    switch (mode.GetMode()) {
    case OnOff:
        DutySettings(mode, record);
        if (auto* onOff = InterfaceOf<ISwitchAuxiliaryMode>(&mode))
            onOff->SetActiveHigh(record.Int16(kSwitchPolarity) != 0 ? 1 : 0);
        break;
    case Light:
        DutySettings(mode, record);
        if (auto* light = InterfaceOf<ILightAuxiliaryMode>(&mode)) {
            light->SetBrightnessChannel(Channel(record, kLightChannel));
            light->SetBrightness(record.Int16(kLightBrightness));
        }
        break;
    case Duty:
        DutySettings(mode, record);
        break;
    case Frequency:
        FrequencySettings(mode, record);
        break;
    case DutyAndFrequency:
        DutySettings(mode, record);
        FrequencySettings(mode, record);
        break;
    case VideoSync:
        if (auto* sync = InterfaceOf<IVideoSyncAuxiliaryMode>(&mode)) {
            sync->SetSyncChannel(Channel(videoSync, kSyncChannel));
            sync->SetFrequency(videoSync.Int16(kSyncFrequency));
            sync->SetBaudDiv(videoSync.Int16(kSyncBaudDiv));
            sync->SetPeriod(videoSync.Int16(kSyncPeriod));
        }
        break;
    default:
        break;
    }
    return true;
}

void InstallGen2OutputModeLoader()
{
    SetGen2OutputModeLoader(&LoadGen2OutputMode);
}
