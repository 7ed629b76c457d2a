#pragma once

#include "channels/chanx.h"
#include "config/checks/condition_list.h"
#include "config/tree/function_sections.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CDeviceConfig;

namespace engine_log {

constexpr int kLogs = 4;
constexpr int kConditions = 6;
constexpr int kDataWords = 204;
// Word 3 + k counts the running time in the band of k x 100 RPM.
constexpr int kFirstBandWord = 3;

} // namespace engine_log

#pragma pack(push, 1)
// The setup of one engine log: the conditions under which running time counts.
struct ENGINE_LOGS {
    COMPARISON Conditions[engine_log::kConditions];
    std::int16_t Count;
    std::uint8_t Reserved[4];
};

// The counters of one engine log as the PC holds them: word 0 carried, word 1
// the revolutions, word 2 the running time, then one word per speed band.
struct ENGINE_LOG_DATA {
    std::uint32_t Words[engine_log::kDataWords];
};

// The engine log section of the configuration image. An RPM identifier of 0
// means the engine log is disabled.
struct ENGINE_LOG_SECTION {
    ENGINE_LOGS Logs[engine_log::kLogs];
    std::uint8_t Reserved1[2];
    CHANX Rpm[engine_log::kLogs];
    CHANX Hours[engine_log::kLogs];
    std::uint8_t Reserved2[20];
};
#pragma pack(pop)

static_assert(sizeof(ENGINE_LOGS) == 174);
static_assert(offsetof(ENGINE_LOGS, Count) == 168);
static_assert(sizeof(ENGINE_LOG_DATA) == 816);
static_assert(offsetof(ENGINE_LOG_SECTION, Rpm) == 698);
static_assert(offsetof(ENGINE_LOG_SECTION, Hours) == 714);
static_assert(sizeof(ENGINE_LOG_SECTION) == function_sections::kEngineLogsBytes);

using EngineLogPair = std::pair<ENGINE_LOGS, ENGINE_LOG_DATA>;
using EngineLogPairs = std::vector<EngineLogPair>;

namespace engine_log {

// The configuration's section, or all zeros when it has none; Write puts a
// copy back only into a configuration that has the section.
ENGINE_LOG_SECTION Read(CDeviceConfig* config);
bool Write(CDeviceConfig* config, const ENGINE_LOG_SECTION& section);

} // namespace engine_log
