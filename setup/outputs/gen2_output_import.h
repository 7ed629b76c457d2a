#pragma once

#include <cstdint>
#include <span>

class IOutputPin;

// Gives the output pin the mode of a second-generation output record (the
// mode number at 20) and fills it from the record's settings; video sync
// takes its settings from the 200-byte video sync block. False, the pin
// left without a mode, for a mode number the factory does not make.
bool LoadGen2OutputMode(IOutputPin& pin, std::span<const std::uint8_t> record, std::span<const std::uint8_t> videoSync);

// Installs it as the configuration conversion's output mode loader.
void InstallGen2OutputModeLoader();
