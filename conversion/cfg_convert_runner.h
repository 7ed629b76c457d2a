#pragma once

#include "config/file/cfg_convert_vect.h"
#include "conversion/cfg_convert.h"

#include <cstdint>
#include <memory>
#include <vector>

// The chain of one family's version steps, oldest first, and the follow-up
// conversions its last Convert collected. Versions in and out are stored
// versions (plain version x 10); every step and follow-up is owned here.
class CCfgConvertRunner : public CCfgConvertVect {
public:
    CCfgConvertRunner() = default;
    CCfgConvertRunner(const CCfgConvertRunner&) = delete;
    CCfgConvertRunner& operator=(const CCfgConvertRunner&) = delete;
    ~CCfgConvertRunner() override;

    void AddStep(std::unique_ptr<ICfgConvert> step);
    std::size_t GetStepCount() const { return m_steps.size(); }

    // The last step whose to-version is storedVersion / 10; null when none.
    ICfgConvert* FindStep(std::int16_t storedVersion) const;

    // 0 when no step makes the version.
    std::int32_t GetImageSize(std::int16_t storedVersion) const override;
    std::int32_t GetHeaderSize(std::int16_t storedVersion) const;
    std::int32_t GetRS232SectionSize(std::int16_t storedVersion) const;
    std::int32_t GetRS232SectionOffset(std::int16_t storedVersion) const;
    std::int32_t GetCANSectionSize(std::int16_t storedVersion) const;
    std::int32_t GetCANSectionOffset(std::int16_t storedVersion) const;

    // image holds GetImageSize(storedVersion) bytes. On success newImage is
    // the newest layout and newStoredVersion its stored version; on failure
    // newImage is empty and newStoredVersion 0.
    bool Convert(const std::uint8_t* image, std::int16_t storedVersion, std::vector<std::uint8_t>& newImage,
                 std::int16_t& newStoredVersion) override;
    // The header of the newest layout (kNewestHeaderSize bytes) from a header
    // of GetHeaderSize(storedVersion) bytes.
    bool ConvertHeader(const std::uint8_t* header, std::int16_t storedVersion, std::uint8_t* outHeader);
    // One comms section of GetRS232SectionSize (GetCANSectionSize) bytes of
    // the version into the first section of the newest layout.
    bool ConvertRS232Section(const std::uint8_t* section, std::int16_t storedVersion, std::uint8_t* outSection);
    bool ConvertCANSection(const std::uint8_t* section, std::int16_t storedVersion, std::uint8_t* outSection);

    void RunFollowUpConversions(CDeviceConfig& document) override;
    // False when the last Convert collected nothing.
    bool RunFollowUpConversions(CDeviceConfig* document);
    const FollowUpConversions& GetFollowUpConversions() const { return m_followUps; }

    void Clear() override;

    static constexpr std::int32_t kNewestHeaderSize = 2484;

private:
    enum class SectionKind { RS232, CAN };
    bool ConvertSection(const std::uint8_t* section, std::int16_t storedVersion, std::uint8_t* outSection,
                        SectionKind kind);

    std::vector<std::unique_ptr<ICfgConvert>> m_steps;
    FollowUpConversions m_followUps;
};
