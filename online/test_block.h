#pragma once

#include "comms/command_words.h"

#include <cstddef>
#include <cstdint>

// One output under test: the logger drives the output from the record while
// Active is 1.
struct OutputTestRecord {
    std::uint16_t Duty = 0;      // percent
    std::uint16_t Frequency = 0; // Hz
    std::uint16_t Unused = 0;
    std::uint16_t Active = 0;
};

// The test control block of area 15, as 16-bit words in host order; written
// whole with the bytes of every word swapped, so that each reaches the
// logger high byte first.
struct TestBlock {
    static constexpr int RecordsPerRegion = 8;
    static constexpr int DisplayLevelCount = 8;

    std::uint16_t KeepAlive = 0;
    OutputTestRecord Outputs[RecordsPerRegion] {};
    std::uint16_t OutputEnable = 0;
    std::uint16_t DisplayEnable = 0;
    std::uint16_t DisplayLevels[DisplayLevelCount] {};
    std::uint16_t Unused1[11] {};
    OutputTestRecord Expander1[RecordsPerRegion] {};
    OutputTestRecord Expander2[RecordsPerRegion] {};
    std::uint16_t Unused2 = 0;

    const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
};

static_assert(sizeof(OutputTestRecord) == 8);
static_assert(sizeof(TestBlock) == TestControl::BlockBytes);
static_assert(offsetof(TestBlock, KeepAlive) == TestControl::KeepAliveOffset);
static_assert(offsetof(TestBlock, Outputs) == 2);
static_assert(offsetof(TestBlock, OutputEnable) == TestControl::OutputEnableOffset);
static_assert(offsetof(TestBlock, DisplayEnable) == TestControl::DisplayEnableOffset);
static_assert(offsetof(TestBlock, DisplayLevels) == 70);
static_assert(offsetof(TestBlock, Expander1) == 108);
static_assert(offsetof(TestBlock, Expander2) == 172);
