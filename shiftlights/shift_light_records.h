#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The shift light module records of the configuration image and their
// working form. Read and written field by field (little-endian); the working
// form holds colours as 0xAARRGGBB and 10-light masks in display order.

// One pattern entry: bit n-1 of a light mask is light n, the leftmost light 1.
struct YRK_PATTERN {
    std::int16_t EnableChannel = 0;
    std::int16_t Enabled = 0;
    std::uint32_t Colour1 = 0;
    std::uint32_t ColourOff = 0;
    std::uint32_t Colour2 = 0;
    std::uint16_t TrueLights = 0;
    std::uint16_t FalseLights = 0;
    std::uint16_t Pattern1 = 0;
    std::uint16_t Pattern2 = 0;
    std::uint16_t Period1 = 0;
    std::uint16_t Period2 = 0;
    std::int16_t Exclusive = 0;
    std::uint16_t BitMask = 0;

    bool operator==(const YRK_PATTERN&) const = default;
};

// A channel reference: identifier, then the word the channel-limit check fills.
struct SHIFT_LIGHT_CHANX {
    std::int16_t Id = 0;
    std::uint16_t X = 0;

    bool operator==(const SHIFT_LIGHT_CHANX&) const = default;
};

constexpr std::size_t kPatternsPerModule = 32;
constexpr std::size_t kModuleCount = 4;
constexpr unsigned kMaxLights = 16;

enum ShiftLightModuleType : std::int16_t {
    kModuleTypeNone = 0,
    kModuleTypeYrk = 1,
    kModuleTypeYrkC = 2,
    kModuleTypeF6xx = 3,
    kModuleTypeBuiltIn = 4,
};

struct SHIFT_LIGHT_MODULE {
    SHIFT_LIGHT_CHANX BrightnessChannel;
    SHIFT_LIGHT_CHANX ActivePatternsChannel;
    std::array<YRK_PATTERN, kPatternsPerModule> Patterns{};
    std::int16_t CanId = 0;
    std::int16_t CanBus = 0;
    std::int16_t ModuleType = 0;
    std::int16_t BrightnessMode = 0;
    std::int16_t Brightness = 0;
    std::int16_t BrightnessLow = 0;
    std::int16_t Reserved = 0;
    std::array<std::uint8_t, 22> ReservedTail{};

    bool operator==(const SHIFT_LIGHT_MODULE&) const = default;
};

struct SHIFT_LIGHT_MODULES {
    std::int16_t ModuleCount = 0;
    std::int16_t Reserved = 0;
    std::array<SHIFT_LIGHT_MODULE, kModuleCount> Modules{};

    bool operator==(const SHIFT_LIGHT_MODULES&) const = default;
};

constexpr std::size_t kYrkPatternBytes = 32;
constexpr std::size_t kShiftLightModuleBytes = 1068;
constexpr std::size_t kShiftLightModulesRecordBytes = 4276;

// The record exactly as the image holds it (colour halves still exchanged,
// device light order), from and to kShiftLightModulesRecordBytes bytes.
SHIFT_LIGHT_MODULES ReadShiftLightModules(const std::uint8_t* bytes);
void WriteShiftLightModules(const SHIFT_LIGHT_MODULES& record, std::uint8_t* bytes);

// Image bytes to the working form and back: the colour halves and the light
// order of 10-light modules.
SHIFT_LIGHT_MODULES LoadShiftLightModules(const std::uint8_t* bytes);
void SaveShiftLightModules(const SHIFT_LIGHT_MODULES& working, std::uint8_t* bytes);

unsigned LightCountForType(std::int16_t type);
bool ModuleHasPatterns(const SHIFT_LIGHT_MODULE& module);

void SwapColourHalves(SHIFT_LIGHT_MODULES& record);
std::uint16_t LightMaskFromImage(std::uint16_t mask);
std::uint16_t LightMaskToImage(std::uint16_t mask);
void ModuleMasksFromImage(SHIFT_LIGHT_MODULE& module);
void ModuleMasksToImage(SHIFT_LIGHT_MODULE& module);

void RecentreLightMask(std::uint16_t& mask, unsigned fromCount, unsigned toCount);
void RecentreModuleMasks(SHIFT_LIGHT_MODULE& module, std::int16_t fromType, std::int16_t toType);

// The four preset entries of YRK-C modules.
extern const std::array<YRK_PATTERN, 4> YRK_PRESET_PATTERNS;
// The enable channels InsertPresetPatterns gives presets 1 to 4.
constexpr std::array<std::int16_t, 4> kPresetPatternChannels = {6004, 6008, 6007, 6006};
void CopyPresetPattern(SHIFT_LIGHT_MODULE& module, unsigned index, std::int16_t channel);
void InsertPresetPatterns(SHIFT_LIGHT_MODULE& module);

// The RPM and gear shift light record: inputs, filter and hysteresis, the up
// and down methods with their RPM tables, and the generated outputs. Reserved
// areas are carried byte for byte.
constexpr int kShiftGearCount = 10;
constexpr int kUpShiftLightCount = 8;

struct SHIFT_LIGHTS {
    SHIFT_LIGHT_CHANX RpmChannel;
    std::int16_t Filter = 0;
    std::int16_t Hysteresis = 0;
    SHIFT_LIGHT_CHANX GearChannel;
    SHIFT_LIGHT_CHANX UpShiftRpmChannel;
    std::array<SHIFT_LIGHT_CHANX, kUpShiftLightCount> UpShiftLightChannels{};
    std::int16_t Reserved = 0;
    std::int16_t UpShiftMethod = 0;
    // Gear-major: [gear - 1][light - 1].
    std::array<std::array<std::int16_t, kUpShiftLightCount>, kShiftGearCount> UpShiftRpm{};
    std::array<std::uint8_t, 36> ReservedMiddle{};
    SHIFT_LIGHT_CHANX DownShiftRpmChannel;
    SHIFT_LIGHT_CHANX DownShiftLightChannel;
    std::int16_t DownShiftMethod = 0;
    std::array<std::int16_t, kShiftGearCount> DownShiftRpm{};
    std::array<std::uint8_t, 62> ReservedTail{};

    bool operator==(const SHIFT_LIGHTS&) const = default;
};

constexpr std::size_t kShiftLightsRecordBytes = 340;

// From and to kShiftLightsRecordBytes bytes.
SHIFT_LIGHTS ReadShiftLights(const std::uint8_t* bytes);
void WriteShiftLights(const SHIFT_LIGHTS& record, std::uint8_t* bytes);
