#pragma once

#include "channels/chanx.h"
#include "config/tree/function_sections.h"

#include <cstddef>
#include <cstdint>

class CDeviceConfig;

namespace pid_section {

constexpr int kControllers = 4;
constexpr int kTerms = 3; // proportional, integral, derivative

} // namespace pid_section

#pragma pack(push, 1)
// One term of a controller. Maximum equal to minimum means no limits.
struct PID_COMPONENT {
    CHANX Multiplier;                // 0: the constant is used
    std::int16_t MultiplierConstant; // hundredths
    std::int16_t Maximum;            // output channel's units
    std::int16_t Minimum;
    CHANX Output;                    // the term's own output, 0 = none
    CHANX Activation;                // 0 = always active
    std::uint8_t Reserved[4];
};

struct PID_CONTROLLER {
    CHANX Aim;                 // 0: the constant is used
    std::int16_t AimConstant;  // feedback channel's units
    CHANX Feedback;
    std::int16_t UpperError;   // 0 to 32767
    std::int16_t LowerError;   // -32768 to 0
    std::int16_t SamplePeriod; // hundredths of a second, at least 1
    PID_COMPONENT Terms[pid_section::kTerms];
    CHANX FeedForward;
    CHANX Output;
    std::int16_t OutputMaximum;
    std::int16_t OutputMinimum;
    std::uint8_t Reserved[20];
};

struct PID_SECTION {
    PID_CONTROLLER Controllers[pid_section::kControllers];
    std::uint8_t Reserved[200];
};
#pragma pack(pop)

static_assert(sizeof(PID_COMPONENT) == 22);
static_assert(offsetof(PID_CONTROLLER, Terms) == 16);
static_assert(offsetof(PID_CONTROLLER, FeedForward) == 82);
static_assert(offsetof(PID_CONTROLLER, OutputMinimum) == 92);
static_assert(sizeof(PID_CONTROLLER) == 114);
static_assert(sizeof(PID_SECTION) == function_sections::kPidControllersBytes);

namespace pid_section {

// The configuration's section, or all zeros when it has none; Write puts a
// copy back only into a configuration that has the section.
PID_SECTION Read(CDeviceConfig* config);
bool Write(CDeviceConfig* config, const PID_SECTION& section);

} // namespace pid_section
