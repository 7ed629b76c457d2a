#pragma once

#include <cstdint>
#include <functional>
#include <span>

class IOutputPin;

// The output modes belong to the functions and outputs setup, which builds
// after this folder. Whoever installs it gives the pin the mode of the
// second-generation output record (mode number at 20) with the record's
// settings, and the video sync settings of its 200-byte block for mode 6;
// false when the mode cannot be made.
using Gen2OutputModeLoader = std::function<bool(IOutputPin& pin, std::span<const std::uint8_t> record,
                                                std::span<const std::uint8_t> videoSync)>;

// Installs the loader (empty: none) and returns the previous one.
Gen2OutputModeLoader SetGen2OutputModeLoader(Gen2OutputModeLoader loader);
// The installed loader; empty while none is.
const Gen2OutputModeLoader& GetGen2OutputModeLoader();
