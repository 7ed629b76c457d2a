#pragma once

#include "conversion/cfg_convert.h"
#include "conversion/rqv3_steps.h"

// The third-generation HQV3 steps, 21 to 26, and the NQV3 chain, 13 to 16.
// Both families share the RQV3 layouts and each step works by the rules of
// the RQV3 step of the same layouts, header carried as it stands.

class CCfgConvert_HQV3_21_to_22 : public CSameRulesStep<CCfgConvert_RQV3_51_to_52, 22, 21> {};
class CCfgConvert_HQV3_22_to_23 : public CSameRulesStep<CCfgConvert_RQV3_52_to_53, 23, 22> {};
class CCfgConvert_HQV3_23_to_24 : public CSameRulesStep<CCfgConvert_RQV3_53_to_54, 24, 23> {};
class CCfgConvert_HQV3_24_to_25 : public CSameRulesStep<CCfgConvert_RQV3_54_to_55, 25, 24> {};
class CCfgConvert_HQV3_25_to_26 : public CSameRulesStep<CCfgConvert_RQV3_55_to_56, 26, 25> {};

// Describes version 13 from version 0, so no older NQV3 image converts.
class CCfgConvert_NQV3_13 : public CCfgLayoutDescriptor {
public:
    CCfgConvert_NQV3_13();
};

class CCfgConvert_NQV3_13_to_14 : public CSameRulesStep<CCfgConvert_RQV3_53_to_54, 14, 13> {};
class CCfgConvert_NQV3_14_to_15 : public CSameRulesStep<CCfgConvert_RQV3_54_to_55, 15, 14> {};
class CCfgConvert_NQV3_15_to_16 : public CSameRulesStep<CCfgConvert_RQV3_55_to_56, 16, 15> {};
