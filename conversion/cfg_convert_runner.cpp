#include "conversion/cfg_convert_runner.h"

#include <algorithm>
#include <cstring>

CCfgConvertRunner::~CCfgConvertRunner()
{
    // Follow-ups may point into their steps.
    m_followUps.clear();
    Clear();
}

void CCfgConvertRunner::AddStep(std::unique_ptr<ICfgConvert> step)
{
    if (step)
        m_steps.push_back(std::move(step));
}

ICfgConvert* CCfgConvertRunner::FindStep(std::int16_t storedVersion) const
{
    const auto plain = static_cast<std::int16_t>(storedVersion / 10);
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
        if ((*it)->GetToVersion() == plain)
            return it->get();
    }
    return nullptr;
}

std::int32_t CCfgConvertRunner::GetImageSize(std::int16_t storedVersion) const
{
    const ICfgConvert* step = FindStep(storedVersion);
    return step ? step->GetImageSize() : 0;
}

std::int32_t CCfgConvertRunner::GetHeaderSize(std::int16_t storedVersion) const
{
    const ICfgConvert* step = FindStep(storedVersion);
    return step ? step->GetHeaderSize() : 0;
}

std::int32_t CCfgConvertRunner::GetRS232SectionSize(std::int16_t storedVersion) const
{
    const ICfgConvert* step = FindStep(storedVersion);
    return step ? step->GetRS232SectionSize() : 0;
}

std::int32_t CCfgConvertRunner::GetRS232SectionOffset(std::int16_t storedVersion) const
{
    const ICfgConvert* step = FindStep(storedVersion);
    return step ? step->GetRS232SectionOffset() : 0;
}

std::int32_t CCfgConvertRunner::GetCANSectionSize(std::int16_t storedVersion) const
{
    const ICfgConvert* step = FindStep(storedVersion);
    return step ? step->GetCANSectionSize() : 0;
}

std::int32_t CCfgConvertRunner::GetCANSectionOffset(std::int16_t storedVersion) const
{
    const ICfgConvert* step = FindStep(storedVersion);
    return step ? step->GetCANSectionOffset() : 0;
}

bool CCfgConvertRunner::Convert(const std::uint8_t* image, std::int16_t storedVersion,
                                std::vector<std::uint8_t>& newImage, std::int16_t& newStoredVersion)
{
    newImage.clear();
    newStoredVersion = 0;
    if (m_steps.empty() || image == nullptr)
        return false;
    m_followUps.clear();

    const std::int32_t firstSize = GetImageSize(storedVersion);
    if (firstSize <= 0)
        return false;
    std::vector<std::uint8_t> result;
    std::vector<std::uint8_t> work;
    std::int16_t current = storedVersion;
    for (const std::unique_ptr<ICfgConvert>& step : m_steps) {
        const std::int32_t size = step->GetImageSize();
        const std::int16_t plain = static_cast<std::int16_t>(current / 10);
        if (!(step->GetFromVersion() <= plain && plain < step->GetToVersion()) || size <= 0)
            continue;
        const std::uint8_t* input = result.empty() ? image : result.data();
        const std::size_t inputSize = result.empty() ? static_cast<std::size_t>(firstSize) : result.size();
        if (work.size() < static_cast<std::size_t>(size))
            work.resize(static_cast<std::size_t>(size), 0);
        if (!step->Convert(work.data(), current, input, inputSize))
            continue;
        // The result buffer keeps the size of the step just made, so that the
        // next step sees exactly the image it reads.
        result.assign(work.begin(), work.begin() + size);
        current = static_cast<std::int16_t>(step->GetToVersion() * 10);
        step->AddFollowUpConversions(m_followUps);
    }

    const ICfgConvert& last = *m_steps.back();
    if (result.empty() || last.GetToVersion() != current / 10)
        return false;
    const auto size = static_cast<std::size_t>(last.GetImageSize());
    newImage.assign(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(std::min(size, result.size())));
    newImage.resize(size, 0);
    newStoredVersion = current;
    return true;
}

bool CCfgConvertRunner::ConvertHeader(const std::uint8_t* header, std::int16_t storedVersion, std::uint8_t* outHeader)
{
    const std::int32_t size = GetImageSize(storedVersion);
    const std::int32_t headerSize = GetHeaderSize(storedVersion);
    if (size <= 0 || headerSize <= 0 || headerSize > size || header == nullptr || outHeader == nullptr)
        return false;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size), 0);
    std::memcpy(image.data(), header, static_cast<std::size_t>(headerSize));
    std::vector<std::uint8_t> converted;
    std::int16_t version = 0;
    const bool ok = Convert(image.data(), storedVersion, converted, version);
    if (ok && converted.size() >= static_cast<std::size_t>(kNewestHeaderSize))
        std::memcpy(outHeader, converted.data(), kNewestHeaderSize);
    return ok;
}

bool CCfgConvertRunner::ConvertSection(const std::uint8_t* section, std::int16_t storedVersion,
                                       std::uint8_t* outSection, SectionKind kind)
{
    const bool rs232 = kind == SectionKind::RS232;
    const std::int32_t size = GetImageSize(storedVersion);
    const std::int32_t sectionSize = rs232 ? GetRS232SectionSize(storedVersion) : GetCANSectionSize(storedVersion);
    const std::int32_t offset = rs232 ? GetRS232SectionOffset(storedVersion) : GetCANSectionOffset(storedVersion);
    if (size <= 0 || sectionSize <= 0 || offset < 0 || offset + sectionSize > size || section == nullptr ||
        outSection == nullptr)
        return false;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size), 0);
    std::memcpy(image.data() + offset, section, static_cast<std::size_t>(sectionSize));
    std::vector<std::uint8_t> converted;
    std::int16_t version = 0;
    const bool ok = Convert(image.data(), storedVersion, converted, version);
    if (ok) {
        const std::int32_t newSize = rs232 ? GetRS232SectionSize(version) : GetCANSectionSize(version);
        const std::int32_t newOffset = rs232 ? GetRS232SectionOffset(version) : GetCANSectionOffset(version);
        if (newSize <= 0 || newOffset < 0 || static_cast<std::size_t>(newOffset + newSize) > converted.size())
            return false;
        std::memcpy(outSection, converted.data() + newOffset, static_cast<std::size_t>(newSize));
    }
    return ok;
}

bool CCfgConvertRunner::ConvertRS232Section(const std::uint8_t* section, std::int16_t storedVersion,
                                            std::uint8_t* outSection)
{
    return ConvertSection(section, storedVersion, outSection, SectionKind::RS232);
}

bool CCfgConvertRunner::ConvertCANSection(const std::uint8_t* section, std::int16_t storedVersion,
                                          std::uint8_t* outSection)
{
    return ConvertSection(section, storedVersion, outSection, SectionKind::CAN);
}

void CCfgConvertRunner::RunFollowUpConversions(CDeviceConfig& document)
{
    RunFollowUpConversions(&document);
}

bool CCfgConvertRunner::RunFollowUpConversions(CDeviceConfig* document)
{
    if (m_followUps.empty())
        return false;
    for (const std::unique_ptr<CDeviceConfigConversion>& followUp : m_followUps)
        followUp->Convert(document);
    return true;
}

void CCfgConvertRunner::Clear()
{
    m_followUps.clear();
    m_steps.clear();
}
