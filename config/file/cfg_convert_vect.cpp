/*
 * Hands out the conversion chain of a traits type. A process-wide factory is asked first; when
 * none is installed, or it returns null, the caller gets a chain that knows the current version
 * alone.
 */
#include "config/file/cfg_convert_vect.h"

#include "foundation/missing_wiring.h"

#include <utility>

namespace {

CfgConvertVectFactory& Factory()
{
    static CfgConvertVectFactory factory;
    return factory;
}

} // namespace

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
    return std::make_unique<CCfgCurrentVersionChain>(info);
}

std::int32_t CCfgCurrentVersionChain::GetImageSize(std::int16_t versionWord) const
{
    // The last digit is ignored: with a current word of 550, 553 also gets the current size, 540
    // throws and 90 gives 0.
    if (versionWord / 10 == m_info.CurrentVersionWord / 10)
        return m_info.CurrentImageSize;
    if (versionWord >= 100 && versionWord < m_info.CurrentVersionWord)
        throw EMissingWiring("SetCfgConvertVectFactory");
    return 0;
}

bool CCfgCurrentVersionChain::Convert(const std::uint8_t*, std::int16_t, std::vector<std::uint8_t>&,
                                     std::int16_t&)
{
    throw EMissingWiring("SetCfgConvertVectFactory");
}
