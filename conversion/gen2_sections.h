#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The second-generation sections that the import into the device tree reads:
// the input section, the output section and the comms section, as copied out
// of the old image. Little-endian; every read is checked against the bytes
// at hand and reads 0 past them.
namespace gen2 {

inline constexpr std::size_t kInputsBytes = 14632;
inline constexpr std::size_t kOutputsBytes = 1160;
inline constexpr std::size_t kDashCommsBytes = 138768;
inline constexpr std::size_t kKvrCommsBytes = 549036;

// Where the step copies the sections from in its old image.
inline constexpr std::size_t kInputsImageOffset = 3374;
inline constexpr std::size_t kOutputsImageOffset = 211232;
inline constexpr std::size_t kKvrOutputsImageOffset = 638628;
inline constexpr std::size_t kCommsImageOffset = 18008;

// Input section.
inline constexpr std::int32_t kAnalogBytes = 176;
inline constexpr std::int32_t kLambdaBytes = 172;
inline constexpr std::int32_t kSwitchBytes = 16;
inline constexpr std::int32_t kDigitalBytes = 178;
inline constexpr std::int32_t kSpeedBytes = 244;
inline constexpr std::int32_t kAnalogOffset = 0;
inline constexpr std::int32_t kTemperatureOffset = 3696;
inline constexpr std::int32_t kLambdaOffset = 5280;
inline constexpr std::int32_t kSwitchOffset = 5624;
inline constexpr std::int32_t kDigitalOffset = 5688;
inline constexpr std::int32_t kSpeedOffset = 6400;
inline constexpr std::int32_t kExpanderAnalogOffset[2] = {7376, 10192};
inline constexpr std::int32_t kExpanderDigitalOffset[2] = {13008, 13720};
inline constexpr std::int32_t kExpanderTypeOffset[2] = {14432, 14434};
inline constexpr std::int32_t kExpanderAnalogCount = 16;
inline constexpr std::int32_t kExpanderDigitalCount = 4;

// Output section.
inline constexpr std::int32_t kAuxOutputBytes = 40;
inline constexpr std::int32_t kAuxOutputCount = 8;
inline constexpr std::int32_t kMainOutputsOffset = 0;
inline constexpr std::int32_t kExpanderOutputsOffset[2] = {320, 640};
inline constexpr std::int32_t kVideoSyncOffset = 960;
inline constexpr std::int32_t kVideoSyncBytes = 200;
inline constexpr std::int32_t kAuxOutputMode = 20;
inline constexpr std::int32_t kAuxOutputConfigured = 22;

// One CAN section of the comms section.
inline constexpr std::int32_t kCanSectionBytes = 8044;
inline constexpr std::int32_t kCanTemplateCode = 0;
inline constexpr std::int32_t kCanExtended = 7884;
inline constexpr std::int32_t kCanBaseHigh = 7886;
inline constexpr std::int32_t kCanBaseLow = 7888;
inline constexpr std::int32_t kCanName = 7894;
inline constexpr std::int32_t kCanNameBytes = 128;

// The calibration block inside a record.
inline constexpr std::int32_t kCalTableBytes = 154;
inline constexpr std::int32_t kCalTablePoints = 21;
inline constexpr std::int32_t kCalDeviceValues = 0;
inline constexpr std::int32_t kCalChannelValues = 42;
inline constexpr std::int32_t kCalPointCount = 84;
inline constexpr std::int32_t kCalName = 86;
inline constexpr std::int32_t kCalNameBytes = 68;

// A run of bytes with checked reads.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t size() const { return m_bytes.size(); }
    const std::uint8_t* data() const { return m_bytes.data(); }
    std::span<const std::uint8_t> span() const { return m_bytes; }

    std::int16_t Int16(std::int32_t offset) const;
    std::uint16_t Word(std::int32_t offset) const { return static_cast<std::uint16_t>(Int16(offset)); }
    std::uint8_t Byte(std::int32_t offset) const;
    // The NUL-terminated 8-bit text at offset, at most maxBytes long.
    std::string Text(std::int32_t offset, std::int32_t maxBytes) const;
    // length bytes from offset; shorter (or empty) where they run out.
    Bytes Sub(std::int32_t offset, std::int32_t length) const;

private:
    std::span<const std::uint8_t> m_bytes;
};

} // namespace gen2
