/*
 * Supplies the layout that the NQV3 chain starts from, version 13.
 */
#include "conversion/hqv3_steps.h"

namespace {

constexpr CfgLayout kNqv3Layout13 {13, 0, 489668, 2484, 8052, 3380, 8044, 27536};

} // namespace

CCfgConvert_NQV3_13::CCfgConvert_NQV3_13() : CCfgLayoutDescriptor(kNqv3Layout13) {}
