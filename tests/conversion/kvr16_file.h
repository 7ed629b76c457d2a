#pragma once

// A version-16 KVR configuration file, byte by byte: the second-generation
// image alone (a file of that version holds nothing else the tests need),
// with auxiliary output records of its first expander (a J444, announced by
// its input template at the primary expander's address) and the video sync
// block. The logger itself has no outputs of its own.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace kvr16 {

constexpr std::size_t kImageBytes = 778480;
constexpr std::size_t kOutputs = 638628;
constexpr std::size_t kFirstExpanderOutputs = kOutputs + 320;
constexpr std::size_t kOutputBytes = 40;
constexpr std::size_t kVideoSync = kOutputs + 960;
constexpr std::size_t kCanSections = 50216;

// One configured output record of the expander.
struct Output {
    std::int16_t Mode = 0;
    std::int16_t DutyChannel = 0;
    std::int16_t DutyAt0 = 0;
    std::int16_t DutyAt100 = 0;
    std::int16_t FixedDuty = 0;
    std::int16_t FrequencyChannel = 0;
    std::int16_t FrequencyAt0 = 0;
    std::int16_t FrequencyAt1000 = 0;
    std::int16_t FixedFrequency = 0;
    std::int16_t LightChannel = 0;
    std::int16_t Brightness = 0;
    std::int16_t Polarity = 0;
};

struct VideoSync {
    std::int16_t Channel = 0;
    std::int16_t Frequency = 0;
    std::int16_t BaudDiv = 0;
    std::int16_t Period = 0;
};

inline void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::int16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(value) >> 8) & 0xFF);
}

// The image with the expander's output i taken from outputs[i] (a mode of 0
// leaves the record unconfigured).
inline std::vector<std::uint8_t> Image(const std::vector<Output>& outputs, const VideoSync& sync = {})
{
    std::vector<std::uint8_t> image(kImageBytes, 0);
    Put16(image, 4, 160);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& o = outputs[i];
        if (o.Mode == 0)
            continue;
        const std::size_t at = kFirstExpanderOutputs + i * kOutputBytes;
        Put16(image, at + 0, o.DutyChannel);
        Put16(image, at + 4, o.DutyAt0);
        Put16(image, at + 6, o.DutyAt100);
        Put16(image, at + 8, o.FixedDuty);
        Put16(image, at + 10, o.FrequencyChannel);
        Put16(image, at + 14, o.FrequencyAt0);
        Put16(image, at + 16, o.FrequencyAt1000);
        Put16(image, at + 18, o.FixedFrequency);
        Put16(image, at + 20, o.Mode);
        Put16(image, at + 22, 1);
        Put16(image, at + 24, o.LightChannel);
        Put16(image, at + 28, o.Brightness);
        Put16(image, at + 30, o.Polarity);
    }
    // The expander's input template: code 12 at base address 240.
    Put16(image, kCanSections + 0, 12);
    Put16(image, kCanSections + 7888, 240);
    const char name[] = "Expander Inputs";
    for (std::size_t i = 0; i < sizeof name - 1; ++i)
        image[kCanSections + 7894 + i] = static_cast<std::uint8_t>(name[i]);
    Put16(image, kVideoSync + 0, sync.Channel);
    Put16(image, kVideoSync + 4, sync.Frequency);
    Put16(image, kVideoSync + 6, sync.BaudDiv);
    Put16(image, kVideoSync + 8, sync.Period);
    return image;
}

inline bool Write(const std::string& path, const std::vector<std::uint8_t>& image)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return static_cast<bool>(out);
}

// Six outputs, one of each second-generation mode, and the video sync block.
inline std::vector<Output> EveryMode()
{
    std::vector<Output> outputs(6);
    outputs[0] = {.Mode = 1, .DutyChannel = 301, .DutyAt0 = 5, .DutyAt100 = 95, .FixedFrequency = 50, .Polarity = 1};
    outputs[1] = {.Mode = 2, .DutyChannel = 302, .DutyAt0 = 1, .DutyAt100 = 2, .FixedFrequency = 60,
                  .LightChannel = 312, .Brightness = 70};
    outputs[2] = {.Mode = 3, .DutyChannel = 303, .DutyAt0 = -10, .DutyAt100 = 10, .FixedFrequency = 400};
    outputs[3] = {.Mode = 4, .FixedDuty = 25, .FrequencyChannel = 304, .FrequencyAt0 = 3, .FrequencyAt1000 = 4000};
    outputs[4] = {.Mode = 5, .DutyChannel = 305, .DutyAt0 = 7, .DutyAt100 = 8, .FixedDuty = 33,
                  .FrequencyChannel = 315, .FrequencyAt0 = 9, .FrequencyAt1000 = 900, .FixedFrequency = 120};
    outputs[5] = {.Mode = 6};
    return outputs;
}

inline VideoSync EveryModeSync()
{
    return {.Channel = 306, .Frequency = 500, .BaudDiv = 3, .Period = 40};
}

} // namespace kvr16
