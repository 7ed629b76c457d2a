/*
 * Adapts the RQV2 and RQV3 rules to NQV images by running the inherited rules first and then
 * overwriting the few places that differ.
 */
#include "conversion/nqv_steps.h"

#include "conversion/gen2_importer.h"

namespace {

constexpr CfgLayout kLayout11 {11, 11, 230656, 2484, 8046, 18006, 8042, 26052};

} // namespace

CCfgConvert_NQV_pre_11::CCfgConvert_NQV_pre_11() : CCfgLayoutDescriptor(kLayout11) {}

void CCfgConvert_NQV_15_to_16::Rules(CImageMover& mover)
{
    CCfgConvert_RQV2_44_to_45::Rules(mover);
    for (std::int32_t i = 0; i < 30; ++i)
        mover.Set16(187170 + 132 * i + 126, 1);
    constexpr std::int32_t kBlockO = 212886;
    constexpr std::int32_t kNewO = 213066;
    constexpr std::int32_t kBlockOBytes = 732;
    // The inherited rules have already shifted bytes inside this block, so it is rewritten whole.
    mover.Zero(kNewO, kBlockOBytes);
    mover.Copy(kBlockO, kNewO, kBlockOBytes);
}

void CCfgConvert_NQV_16_to_21::Build(CImageMover& mover)
{
    CCfgConvert_RQV3_45_to_50::Build(mover);
    // The copy fills the last 24 of these 40 bytes; the first 16 stay zero.
    mover.Zero(312466, 40);
    mover.Copy(193854, 312482, 24);
}

const Gen2ImportTraits& CCfgConvert_NQV_16_to_21::ImportTraits() const
{
    return GetHqv3ImportTraits();
}
