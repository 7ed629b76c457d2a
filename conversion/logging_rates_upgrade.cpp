/*
 * Works on the logging entries inside the image itself: it locates them, raises their rate codes
 * through the rate table, and moves 20 Hz channels of calibrated pins to 25 Hz. The constructor
 * gathers the 20 Hz entries once and EnterInputPin rewrites them during the device walk. The image
 * must therefore stay in place until the walk ends, and entries raised to 20 Hz beforehand are
 * picked up only if that was written before construction.
 */
#include "conversion/logging_rates_upgrade.h"

#include "device/device_pin.h"

#include <algorithm>

namespace logging_upgrade {

std::span<std::uint8_t> LoggingBlock(std::uint8_t* image, std::int32_t imageSize)
{
    if (image == nullptr || imageSize < logging_block::kImageOffset + logging_block::kBytes)
        return {};
    return std::span<std::uint8_t>(image + logging_block::kImageOffset, logging_block::kBytes);
}

std::int32_t NormalEntryCount(std::span<const std::uint8_t> block)
{
    if (block.empty())
        return 0;
    // The stored count is confined to the list, so -5 gives 0 and 1200 gives 1000.
    return std::clamp<std::int32_t>(ReadImageInt16(block.data(), logging_block::kNormalCount), 0,
                                    logging_block::kNormalSlots);
}

std::uint8_t* NormalEntry(std::span<std::uint8_t> block, std::int32_t index)
{
    return block.data() + logging_block::kNormalEntries + index * logging_block::kEntryBytes;
}

std::int16_t NextFasterRateCode(std::int16_t code)
{
    const std::int32_t rate = LogRates[static_cast<std::size_t>(std::clamp<std::int16_t>(code, 0, kLogRateCount - 1))];
    std::int16_t best = -1;
    // Codes need not follow the order of the rates, so the whole table is scanned for the smallest
    // rate above the current one.
    for (std::int16_t other = 0; other < kLogRateCount; ++other) {
        const std::int32_t otherRate = LogRates[static_cast<std::size_t>(other)];
        if (otherRate > rate && (best < 0 || otherRate < LogRates[static_cast<std::size_t>(best)]))
            best = other;
    }
    return best;
}

bool RateSuitsSource(std::int32_t rateHz, std::int32_t a, std::int32_t b)
{
    if (rateHz == 0 || a == 0 || b == 0)
        return true;
    // With a at 100 and b at 50, a rate of 20 is tested against 50 and fails, 25 passes, and 100
    // is tested against a and passes.
    const std::int32_t divisor = rateHz < b ? b : a;
    return divisor % rateHz == 0;
}

void WriteRate(std::uint8_t* entry, std::int16_t code)
{
    // The code indexes the mask table unchecked, so callers must rule out -1 first.
    WriteImageInt16(entry, logging_block::kEntryRateCode, code);
    WriteImageInt16(entry, logging_block::kEntryMask,
                    static_cast<std::int16_t>(LogRateMasks[static_cast<std::size_t>(code)]));
}

void RaiseRateUntilItSuits(std::uint8_t* entry, std::int32_t a, std::int32_t b)
{
    const std::int16_t keptCode = ReadImageInt16(entry, logging_block::kEntryRateCode);
    const std::int16_t keptMask = ReadImageInt16(entry, logging_block::kEntryMask);
    std::int16_t code = keptCode < 0 || keptCode >= kLogRateCount ? 0 : keptCode;
    while (!RateSuitsSource(LogRates[static_cast<std::size_t>(code)], a, b)) {
        code = NextFasterRateCode(code);
        // Each turn moves to a strictly higher rate, so the loop ends. Rates tried on the way are
        // already in the entry, which is why failure puts both kept words back.
        if (code < 0) {
            WriteImageInt16(entry, logging_block::kEntryRateCode, keptCode);
            WriteImageInt16(entry, logging_block::kEntryMask, keptMask);
            return;
        }
        WriteRate(entry, code);
    }
}

} // namespace logging_upgrade

CLoggingRatesUpgrader::CLoggingRatesUpgrader(std::uint8_t* image, std::int32_t imageSize)
{
    using namespace logging_upgrade;
    const std::span<std::uint8_t> block = LoggingBlock(image, imageSize);
    const std::int32_t count = NormalEntryCount(block);
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t* entry = NormalEntry(block, i);
        if (ReadImageInt16(entry, logging_block::kEntryRateCode) == kRate20Hz)
            m_entries.emplace(ReadImageInt16(entry, logging_block::kEntryChannel), entry);
    }
}

bool CLoggingRatesUpgrader::EnterInputPin(IInputPin& pin)
{
    const std::int16_t id = pin.GetChannelId();
    if (id == 0 || !pin.IsCalibrated())
        return true;
    const auto found = m_entries.find(id);
    if (found != m_entries.end())
        logging_upgrade::WriteRate(found->second, logging_upgrade::kRate25Hz);
    return true;
}
