/*
 * Works out the colours a module's lights show for one time step. Entries are taken in index
 * order, and a light claimed by one entry is closed to later ones. The caller keeps the flash
 * state between steps and must pass the same one again for the flashing to go on.
 */
#include "shiftlights/light_evaluation.h"

#include <algorithm>

std::uint32_t ScaleColourBrightness(std::uint32_t colour, std::uint8_t brightness)
{
    // Shifting by 8 rounds down, so full scale loses a little: 0xFFFFA500 at brightness 255 gives
    // level 254 and the result 0x01FDA300.
    const std::uint32_t level = ((colour >> 24) * brightness) >> 8;
    const std::uint32_t red = (((colour >> 16) & 0xFF) * level) >> 8;
    const std::uint32_t green = (((colour >> 8) & 0xFF) * level) >> 8;
    const std::uint32_t blue = ((colour & 0xFF) * level) >> 8;
    return kLitFlag | (red << 16) | (green << 8) | blue;
}

void EvaluateLightStates(const SHIFT_LIGHT_MODULE& module, std::uint8_t brightness,
                         const std::int16_t* states, YRK_FLASH_STATE& flash, std::uint32_t* colours,
                         unsigned lightCount)
{
    lightCount = std::min(lightCount, kMaxLights);
    std::uint32_t taken = 0;
    for (std::size_t i = 0; i < kPatternsPerModule; ++i) {
        const YRK_PATTERN& p = module.Patterns[i];
        if (p.EnableChannel == 0 && p.Enabled == 0)
            continue;

        // The flash runs free, whatever the condition.
        std::uint16_t& timer = flash.Timers[i];
        std::int32_t& phase = flash.Phases[i];
        // Time past a period's end is dropped, so phases last whole steps: a Period1 of 50
        // switches on the third step, at 60 ms.
        timer = static_cast<std::uint16_t>(timer + kEvaluationStepMs);
        if (p.Period1 != 0) {
            if (phase == 0 && timer >= p.Period1) {
                phase = 1;
                timer = 0;
            } else if (phase == 1 && timer >= p.Period2) {
                phase = 0;
                timer = 0;
            }
        }

        const bool isTrue = states[i] != 0;
        const std::uint32_t caseMask = isTrue ? p.TrueLights : p.FalseLights;
        // With lights 0 and 1 taken, a mask of 0x6 claims only light 2, or nothing if the entry is
        // exclusive.
        if (caseMask == 0 || (p.Exclusive != 0 && (caseMask & taken) != 0))
            continue;
        const std::uint32_t lights = caseMask & ~taken;

        std::uint32_t lit1 = lights; // lights that show the first colour
        std::uint32_t first = ScaleColourBrightness(isTrue ? p.Colour1 : p.ColourOff, brightness);
        std::uint32_t second = first;
        if (isTrue && p.Period1 != 0) {
            lit1 = lights & (phase == 0 ? p.Pattern1 : p.Pattern2);
            second = ScaleColourBrightness(p.Colour2, brightness);
        }
        for (unsigned j = 0; j < lightCount; ++j) {
            const std::uint32_t bit = 1u << j;
            if (lights & bit)
                colours[j] = (lit1 & bit) ? first : second;
        }
        taken |= lights;
    }
    // Lights that no entry claimed go dark; a claimed light keeps kLitFlag even when its colour is
    // black.
    for (unsigned j = 0; j < lightCount; ++j) {
        if (!(taken & (1u << j)))
            colours[j] = 0;
    }
}
