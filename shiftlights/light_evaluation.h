#pragma once

#include "shiftlights/shift_light_records.h"

#include <array>
#include <cstdint>

// The flash state of the 32 entries of one module; kept by each renderer,
// never stored.
struct YRK_FLASH_STATE {
    std::array<std::uint16_t, kPatternsPerModule> Timers{}; // ms in the current phase
    std::array<std::int32_t, kPatternsPerModule> Phases{};  // 0 = phase 1, 1 = phase 2
};

// Bit 24 of a displayed colour: the light is lit.
constexpr std::uint32_t kLitFlag = 0x01000000;

// The displayed colour of a pattern colour (0xAARRGGBB, AA the intensity) at
// a module brightness, always with the lit flag.
std::uint32_t ScaleColourBrightness(std::uint32_t colour, std::uint8_t brightness);

// Milliseconds one evaluation step stands for.
constexpr std::uint16_t kEvaluationStepMs = 20;

// One step: states[i] non-zero is entry i's condition true. Writes
// colours[0 .. lightCount-1] (0 = unlit) and moves the flash state on.
// lightCount is at most kMaxLights.
void EvaluateLightStates(const SHIFT_LIGHT_MODULE& module, std::uint8_t brightness,
                         const std::int16_t* states, YRK_FLASH_STATE& flash, std::uint32_t* colours,
                         unsigned lightCount);
