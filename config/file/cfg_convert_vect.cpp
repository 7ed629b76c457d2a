#include "config/file/cfg_convert_vect.h"

#include <utility>

namespace {

CfgConvertVectFactory& Factory()
{
    static CfgConvertVectFactory factory;
    return factory;
}

} // namespace

ECfgConversionNotAvailable::ECfgConversionNotAvailable(std::int16_t versionWord)
    : Exception("Converting configurations of version " + std::to_string(versionWord / 10) +
                " is not available yet")
{
}

void SetCfgConvertVectFactory(CfgConvertVectFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<CCfgConvertVect> CreateCfgConvertVect(const CfgConvertChainInfo& info)
{
    if (Factory()) {
        if (std::unique_ptr<CCfgConvertVect> chain = Factory()(info))
            return chain;
    }
    return std::make_unique<CCfgConvertVectStandIn>(info);
}

std::int32_t CCfgConvertVectStandIn::GetImageSize(std::int16_t versionWord) const
{
    if (versionWord / 10 == m_info.CurrentVersionWord / 10)
        return m_info.CurrentImageSize;
    if (versionWord >= 100 && versionWord < m_info.CurrentVersionWord)
        throw ECfgConversionNotAvailable(versionWord);
    return 0;
}

bool CCfgConvertVectStandIn::Convert(const std::uint8_t*, std::int16_t versionWord, std::vector<std::uint8_t>&,
                                     std::int16_t&)
{
    throw ECfgConversionNotAvailable(versionWord);
}
