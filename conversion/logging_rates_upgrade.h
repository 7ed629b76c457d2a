#pragma once

#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "device/gexnet_visitor.h"
#include "logging/logging_rates.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>

// The two passes over the logging list of an image imported from the
// second generation: rates that do not suit their channel's source are raised
// to the next faster rate that does, then channels of calibrated input pins
// logged at 20 Hz move to 25 Hz.

namespace logging_upgrade {

inline constexpr std::int16_t kRate20Hz = 4;
inline constexpr std::int16_t kRate25Hz = 10;

// The logging block of the image, or an empty span when the image is too
// short to hold it.
std::span<std::uint8_t> LoggingBlock(std::uint8_t* image, std::int32_t imageSize);
// Entries in use, at most the list's 1,000 slots.
std::int32_t NormalEntryCount(std::span<const std::uint8_t> block);
std::uint8_t* NormalEntry(std::span<std::uint8_t> block, std::int32_t index);
// The rate code with the next higher rate in Hz than code's; -1 at the top.
std::int16_t NextFasterRateCode(std::int16_t code);
// A logging rate suits source rates a and b (Hz) when the divisor, b below b
// and a otherwise, is a whole multiple of it; unknown or zero rates suit.
bool RateSuitsSource(std::int32_t rateHz, std::int32_t a, std::int32_t b);
void WriteRate(std::uint8_t* entry, std::int16_t code);
// Moves the LOG_INFO entry to faster rates, code and bits from the rate
// table, until its rate suits source rates a and b; when none does, the
// entry keeps the code and bits it had. A code outside the table counts as 0.
void RaiseRateUntilItSuits(std::uint8_t* entry, std::int32_t a, std::int32_t b);

} // namespace logging_upgrade

// Raises every logged channel's rate until it suits its source; a channel
// that no faster rate suits keeps its rate. Nothing without a tree.
template <class Dev>
void AdjustLoggingRates(CDeviceConfigT<Dev>& config)
{
    using namespace logging_upgrade;
    std::unique_ptr<CConfigTreeBase> owner;
    CDeviceConfigTree<Dev>* tree = helper_ops::CreateDeviceTree(config, owner);
    CDeviceConfigHelperT<Dev>* helper = config.GetHelperT();
    config.WriteImage().Edit([&](std::span<std::uint8_t> image) {
        const std::span<std::uint8_t> block = LoggingBlock(image.data(), config.GetImageSize());
        if (tree == nullptr || helper == nullptr || block.empty())
            return;
        const std::int32_t count = NormalEntryCount(block);
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint8_t* entry = NormalEntry(block, i);
            const std::int16_t id = ReadImageInt16(entry, logging_block::kEntryChannel);
            if (id <= 0)
                continue;
            std::int16_t source = 0;
            std::int16_t second = 0;
            if (!helper->GetChannelRates(id, *tree, &source, &second))
                continue;
            RaiseRateUntilItSuits(entry, source, second);
        }
    });
}

// Walked over the device tree: a channel logged at 20 Hz whose input pin is
// calibrated is logged at 25 Hz, code and rate bits together, since the
// decoder places samples by their bits. The first entry of a channel counts.
class CLoggingRatesUpgrader : public CBaseGexnetVisitor {
public:
    CLoggingRatesUpgrader(std::uint8_t* image, std::int32_t imageSize);

    bool EnterInputPin(IInputPin& pin) override;

private:
    std::map<std::int16_t, std::uint8_t*> m_entries; // into the image, not owned
};

// Both passes on an imported configuration of the device kind; the tree
// walked is the configuration's root.
template <class Dev>
void UpgradeImportedLoggingRates(CDeviceConfig& config)
{
    auto* document = dynamic_cast<CDeviceConfigT<Dev>*>(&config);
    if (document == nullptr)
        return;
    AdjustLoggingRates(*document);
    IQuarnDevice* root = document->GetRootDevice();
    if (root == nullptr)
        return;
    document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        CLoggingRatesUpgrader upgrader(image.data(), document->GetImageSize());
        root->Accept(upgrader);
    });
}
