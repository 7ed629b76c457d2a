#pragma once

#include "conversion/cfg_convert.h"
#include "conversion/rqv2_steps.h"
#include "conversion/rqv3_steps.h"

// The second-generation NQV steps, 11 to 16, and the generation step into
// the HQV3 image of version 21: the head of the HQV3 chain. The NQV images
// share the RQV2 layouts, so all but 15 to 16 work by an RQV2 or RQV3 step's
// rules.

class CCfgConvert_NQV_pre_11 : public CCfgLayoutDescriptor {
public:
    CCfgConvert_NQV_pre_11();
};

// Both stamp their own to-version.
class CCfgConvert_NQV_12_to_13 : public CSameRulesStep<CCfgConvert_RQV2_42_to_43, 13, 12> {};
class CCfgConvert_NQV_13_to_15 : public CSameRulesStep<CCfgConvert_RQV2_43_to_44, 15, 13> {};

// The rules of RQV2 44 to 45 but for two: every table A record gets 1 in
// its word at 126, and the 732-byte block at 212,886 is carried unchanged.
// The header is carried, version word included.
class CCfgConvert_NQV_15_to_16 : public CSameRulesStep<CCfgConvert_RQV2_44_to_45, 16, 15> {
protected:
    void Rules(CImageMover& mover) override;
};

// The rules of RQV3 45 to 50 but for the move at 193,854, which carries 24
// bytes to 312,482; its follow-up is the HQV3 import.
class CCfgConvert_NQV_16_to_21 : public CSameRulesStep<CCfgConvert_RQV3_45_to_50, 21, 16> {
protected:
    void Build(CImageMover& mover) override;
    const Gen2ImportTraits& ImportTraits() const override;
};
