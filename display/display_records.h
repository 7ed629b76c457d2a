#pragma once

#include "config/checks/display_setup_compare.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Byte offsets of the display section of a KVR configuration image and of the
// records inside it. Every field is read and written little-endian through
// CDisplayBytes, which never reaches outside the record it was given.
namespace display_records {

// DISPLAY_SETUP
constexpr std::size_t kSetupSize = kDisplaySectionSize;
constexpr std::size_t kModes = 56;
constexpr int kModeCount = 3;
constexpr std::size_t kModeSettings = 17364;
constexpr std::size_t kModeSettingsSize = 114;
// The three settings blocks and the bytes after them, kept together.
constexpr std::size_t kModeSettingsBlockSize = 476;

// DISPLAY_MODE
constexpr std::size_t kModeSize = kDisplayModeRecordSize;
constexpr std::size_t kGear = 0;
constexpr std::size_t kGearSize = 56;
constexpr std::size_t kBarGraph = 56;
constexpr std::size_t kBarGraphSize = 78;
constexpr std::size_t kAlphaLines = 134;
constexpr int kAlphaLineCount = 20;
constexpr std::size_t kAlphaLineSize = 192;
constexpr std::size_t kAlphaLinesUsed = 3974;
constexpr std::size_t kBottomTimeout = 3976;
constexpr std::size_t kOverrideLines = 3978;
constexpr int kOverrideLineCount = 4;
constexpr std::size_t kOverrideLineSize = kDisplayLineGroupBlockSize;
constexpr std::size_t kOverrideLinesUsed = 4794;
constexpr std::size_t kNumerics = 4804;
constexpr int kNumericCount = 3;
constexpr std::size_t kNumericSize = 204;
constexpr std::size_t kShowPageLabel = 5416;
constexpr std::size_t kGainLoss = 5418;
constexpr std::size_t kGainLossSize = 34;

// DISPLAY_NUMERIC: the default item and two overrides.
constexpr std::size_t kNumericItemSize = 66;
constexpr int kNumericItemCount = 3;
constexpr std::size_t kNumericItemsUsed = 198;

// DISPLAY_NUMERIC_ITEM; a DISPLAY_ALPHA_ITEM shares its first 30 bytes.
constexpr std::size_t kItemChannel = 0;
constexpr std::size_t kItemFormat = 14;
constexpr std::size_t kItemDecimals = 16;
constexpr std::size_t kItemUnits = 18;
constexpr std::size_t kItemFilter = 28;
constexpr std::size_t kNumericLabelFlags = 30;
constexpr std::size_t kNumericShowMode = 32;
constexpr std::size_t kNumericHoldTime = 34;
constexpr std::size_t kNumericShowChannel = 36;
constexpr std::size_t kNumericLabel = 40;
constexpr std::size_t kLabelSize = 20;

// DISPLAY_ALPHA_ITEM within a line, and the line's own fields.
constexpr std::size_t kAlphaItemSize = kDisplayTextLineSize;
constexpr int kAlphaItemCount = 3;
constexpr std::size_t kAlphaLabel = 30;
constexpr std::size_t kLineItemsUsed = 186;
constexpr std::size_t kOverrideShowMode = 192;
constexpr std::size_t kOverrideHoldTime = 194;
constexpr std::size_t kOverrideShowChannel = 196;

// DISPLAY_BAR_GRAPH
constexpr int kTickCount = 7;
constexpr std::size_t kBarChannel = 0;
constexpr std::size_t kTickNumbers = 4;
constexpr std::size_t kTickValues = 18;
constexpr std::size_t kShiftValue = 32;
constexpr std::size_t kPeakHoldTime = 34;
constexpr std::size_t kPeakHoldAbove = 36;
constexpr std::size_t kShiftChannel = 38;
constexpr std::size_t kBarFilter = 42;
constexpr std::size_t kShiftMode = 44;
constexpr std::size_t kShiftSource = 46;
constexpr std::size_t kBarLabel = 48;
// A tick Number above 19 shows no number.
constexpr std::int16_t kNoTickNumber = 20;

// DISPLAY_GEAR
constexpr std::size_t kGearChannel = 0;
constexpr std::size_t kGearCleared = 28;

// DISPLAY_MODE_SETTINGS
constexpr int kModeComparisons = 4;
constexpr std::size_t kComparisonSize = 28;
constexpr std::size_t kModeComparisonCount = 112;

// The offset of mode's DISPLAY_MODE within the section.
constexpr std::size_t ModeOffset(int mode) { return kModes + kModeSize * static_cast<std::size_t>(mode); }

} // namespace display_records

// A record of known size: its fields by byte offset, little-endian. A field
// that does not lie wholly inside reads 0 and ignores writes.
class CDisplayBytes {
public:
    CDisplayBytes(std::uint8_t* data, std::size_t size) : m_data(data), m_size(data != nullptr ? size : 0) {}

    std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    bool Fits(std::size_t offset, std::size_t bytes) const { return offset <= m_size && bytes <= m_size - offset; }
    // The sub-record [offset, offset + bytes); empty when it does not fit.
    CDisplayBytes Part(std::size_t offset, std::size_t bytes) const
    {
        return Fits(offset, bytes) ? CDisplayBytes(m_data + offset, bytes) : CDisplayBytes(nullptr, 0);
    }

    std::int16_t Int16(std::size_t offset) const
    {
        if (!Fits(offset, 2))
            return 0;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(m_data[offset] | (m_data[offset + 1] << 8)));
    }
    std::uint16_t UInt16(std::size_t offset) const { return static_cast<std::uint16_t>(Int16(offset)); }
    void SetInt16(std::size_t offset, std::int32_t value) const
    {
        if (!Fits(offset, 2))
            return;
        const auto bits = static_cast<std::uint16_t>(value);
        m_data[offset] = static_cast<std::uint8_t>(bits & 0xFF);
        m_data[offset + 1] = static_cast<std::uint8_t>(bits >> 8);
    }
    void Zero(std::size_t offset, std::size_t bytes) const
    {
        if (Fits(offset, bytes))
            std::memset(m_data + offset, 0, bytes);
    }
    // Copies bytes from or into a buffer of the same length.
    void CopyOut(std::size_t offset, std::uint8_t* to, std::size_t bytes) const
    {
        if (Fits(offset, bytes))
            std::memcpy(to, m_data + offset, bytes);
    }
    void CopyIn(std::size_t offset, const std::uint8_t* from, std::size_t bytes) const
    {
        if (Fits(offset, bytes))
            std::memmove(m_data + offset, from, bytes);
    }

private:
    std::uint8_t* m_data;
    std::size_t m_size;
};
