#include "config/checks/log_setup_compare.h"

#include "config/checks/condition_compare.h"
#include "config/checks/section_fields.h"

#include <cstdint>

using namespace section_fields;

namespace {

constexpr int kEngineLogs = 4;
constexpr std::size_t kEngineLogStride = 174;
constexpr int kEngineLogConditions = 6;
constexpr std::size_t kEngineLogInputChannels = 698;
constexpr std::size_t kEngineLogOutputChannels = 714;

constexpr int kDiagLogEntries = 16;
constexpr int kDiagLogConditions = 3;
constexpr std::size_t kDiagLogCount = 1472;
constexpr std::size_t kDiagLogInputChannel = 1474;
constexpr std::size_t kDiagLogOutputChannel = 1478;

constexpr int kPreserveEntries = 36;
constexpr int kPreserveConditions = 3;
constexpr std::size_t kPreserveCount = 3600;

} // namespace

bool EngineLogSetupEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    for (int i = 0; i < kEngineLogs; ++i) {
        const std::size_t input = kEngineLogInputChannels + 4 * static_cast<std::size_t>(i);
        if (ChannelIdDiffers(left + input, right + input))
            return false;
        // A log without an input channel is off; what else it holds is stale.
        if (SignedWord(left, input) == 0)
            continue;
        const std::size_t conditions = kEngineLogStride * static_cast<std::size_t>(i);
        if (ConditionListDiffers(left + conditions, right + conditions, kEngineLogConditions))
            return false;
        const std::size_t output = kEngineLogOutputChannels + 4 * static_cast<std::size_t>(i);
        if (ChannelIdDiffers(left + output, right + output))
            return false;
    }
    return true;
}

bool EngineLogSetupDiffers(const void* a, const void* b)
{
    return !EngineLogSetupEquals(a, b);
}

bool DiagLogEntryEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    return ConditionListEquals(left, right, kDiagLogConditions) && WordEquals(left, right, 86);
}

bool DiagLogSetupEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    return CountedRecordsEqual(left, right, kDiagLogCount, kDiagLogEntries, 0, kDiagLogEntrySize, DiagLogEntryEquals)
        && ChannelIdEquals(left + kDiagLogInputChannel, right + kDiagLogInputChannel)
        && ChannelIdEquals(left + kDiagLogOutputChannel, right + kDiagLogOutputChannel);
}

bool DiagLogSetupDiffers(const void* a, const void* b)
{
    return !DiagLogSetupEquals(a, b);
}

bool PreserveEntryEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    return ConditionListEquals(left, right, kPreserveConditions) && ChannelIdEquals(left + 86, right + 86)
        && WordEquals(left, right, 90);
}

bool PreserveSetupEquals(const void* a, const void* b)
{
    return CountedRecordsEqual(Bytes(a), Bytes(b), kPreserveCount, kPreserveEntries, 0, kPreserveEntrySize,
                               PreserveEntryEquals);
}

bool PreserveSetupDiffers(const void* a, const void* b)
{
    return !PreserveSetupEquals(a, b);
}
