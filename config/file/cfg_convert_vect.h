#pragma once


#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDeviceConfig;

// The chain of version steps that upgrades a configuration image of one
// traits type to its newest version. The conversion subsystem, which comes
// after this folder, provides the chains through SetCfgConvertVectFactory,
// which the program calls at start-up.
class CCfgConvertVect {
public:
    virtual ~CCfgConvertVect() = default;

    // The image size of the version word (version x 10); 0 when no step
    // knows the version.
    virtual std::int32_t GetImageSize(std::int16_t versionWord) const = 0;
    // Upgrades the image (GetImageSize(versionWord) bytes) step by step to
    // the newest version and collects the follow-up conversions. False when
    // a step fails.
    virtual bool Convert(const std::uint8_t* image, std::int16_t versionWord, std::vector<std::uint8_t>& newImage,
                         std::int16_t& newVersionWord) = 0;
    // Runs the follow-up conversions the last Convert collected.
    virtual void RunFollowUpConversions(CDeviceConfig& document) = 0;
    // Deletes every step and follow-up conversion.
    virtual void Clear() = 0;
};

// What a traits type's chain is made from: its file letter ("K"), its
// current version word and the image size of that version.
struct CfgConvertChainInfo {
    std::string Letter;
    std::int16_t CurrentVersionWord = 0;
    std::int32_t CurrentImageSize = 0;
};

using CfgConvertVectFactory = std::function<std::unique_ptr<CCfgConvertVect>(const CfgConvertChainInfo& info)>;

// Installs the maker of conversion chains; an empty factory leaves only the
// current version readable.
void SetCfgConvertVectFactory(CfgConvertVectFactory factory);
// A new chain for the traits type, never null.
std::unique_ptr<CCfgConvertVect> CreateCfgConvertVect(const CfgConvertChainInfo& info);

// The chain without steps, where no factory is installed (a tool or test
// that reads current files only): the current version has its image size and
// needs no step; an older version of the traits type (10 up to the current
// one) raises EMissingWiring, as the program always installs the chains; any
// other version is unknown (size 0).
class CCfgCurrentVersionChain final : public CCfgConvertVect {
public:
    explicit CCfgCurrentVersionChain(CfgConvertChainInfo info) : m_info(std::move(info)) {}

    std::int32_t GetImageSize(std::int16_t versionWord) const override;
    bool Convert(const std::uint8_t* image, std::int16_t versionWord, std::vector<std::uint8_t>& newImage,
                 std::int16_t& newVersionWord) override;
    void RunFollowUpConversions(CDeviceConfig&) override {}
    void Clear() override {}

private:
    CfgConvertChainInfo m_info;
};
