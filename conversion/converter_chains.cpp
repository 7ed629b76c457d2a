/*
 * Builds the conversion chains that bring older configuration files up step by step, and picks one
 * by the letter of the file's family. InstallConverterChains registers MakeChain as the factory.
 * When a filer asks for a chain, MakeChain creates an empty runner, lets the family's Add function
 * fill it and returns it. The order of the steps is the rule to keep here, since each list runs
 * from the oldest step to the newest.
 */
#include "conversion/converter_chains.h"

#include "conversion/hqv3_steps.h"
#include "conversion/kvr_steps.h"
#include "conversion/nqv_steps.h"
#include "conversion/rqv2_steps.h"
#include "conversion/rqv3_steps.h"
#include "conversion/rqv_steps.h"

#include <memory>
#include <stdexcept>

namespace {

// The comma fold adds the steps from left to right, so the order of the template arguments is the
// order in the runner: AddSteps<A, B> adds A, then B.
template <class... Steps>
void AddSteps(CCfgConvertRunner& runner)
{
    (runner.AddStep(std::make_unique<Steps>()), ...);
}

// Gives the caller a new runner on each call, so no two conversions share step objects. Letters
// are compared exactly: "R" finds a chain, while "r" or an empty letter ends in the
// std::logic_error.
std::unique_ptr<CCfgConvertVect> MakeChain(const CfgConvertChainInfo& info)
{
    if (info.Letter == "R") {
        auto runner = std::make_unique<CCfgConvertRunner>();
        AddRQVConverters(*runner);
        return runner;
    }
    if (info.Letter == "K") {
        auto runner = std::make_unique<CCfgConvertRunner>();
        AddKVRConverters(*runner);
        return runner;
    }
    // Both adders have the same signature, so the letter just selects which function is called on
    // the runner.
    if (info.Letter == "N" || info.Letter == "U") {
        auto runner = std::make_unique<CCfgConvertRunner>();
        (info.Letter == "N" ? AddNQV3Converters : AddHQV3Converters)(*runner);
        return runner;
    }
    // Every family's filer has its letter above.
    throw std::logic_error("No configuration conversion chain for files of letter \"" + info.Letter + "\".");
}

} // namespace

void AddRQVConverters(CCfgConvertRunner& runner)
{
    // One list spans the RQV, RQV2 and RQV3 steps, as 32_to_RQV2_40 carries a file from one family
    // into the next. A newer step belongs at the end.
    AddSteps<CCfgConvert_RQV_pre_12, CCfgConvert_RQV_12_to_14, CCfgConvert_RQV_14_to_15, CCfgConvert_RQV_15_to_16,
             CCfgConvert_RQV_16_to_17, CCfgConvert_RQV_17_to_18, CCfgConvert_RQV_18_to_19, CCfgConvert_RQV_19_to_20,
             CCfgConvert_RQV_20_to_21, CCfgConvert_RQV_21_to_30, CCfgConvert_RQV_30_to_31, CCfgConvert_RQV_31_to_32,
             CCfgConvert_RQV_32_to_RQV2_40, CCfgConvert_RQV2_40_to_41, CCfgConvert_RQV2_41_to_42,
             CCfgConvert_RQV2_42_to_43, CCfgConvert_RQV2_43_to_44, CCfgConvert_RQV2_44_to_45,
             CCfgConvert_RQV3_45_to_50, CCfgConvert_RQV3_50_to_51, CCfgConvert_RQV3_51_to_52,
             CCfgConvert_RQV3_52_to_53, CCfgConvert_RQV3_53_to_54, CCfgConvert_RQV3_54_to_55,
             CCfgConvert_RQV3_55_to_56>(runner);
}

void AddKVRConverters(CCfgConvertRunner& runner)
{
    AddSteps<CCfgConvert_KVR_pre_10, CCfgConvert_KVR_10_to_11, CCfgConvert_KVR_11_to_12, CCfgConvert_KVR_12_to_13,
             CCfgConvert_KVR_13_to_14, CCfgConvert_KVR_14_to_15, CCfgConvert_KVR_15_to_16,
             CCfgConvert_KVR_16_to_17>(runner);
}

void AddNQV3Converters(CCfgConvertRunner& runner)
{
    AddSteps<CCfgConvert_NQV3_13, CCfgConvert_NQV3_13_to_14, CCfgConvert_NQV3_14_to_15, CCfgConvert_NQV3_15_to_16>(
        runner);
}

void AddHQV3Converters(CCfgConvertRunner& runner)
{
    // The chain starts with NQV steps and goes over to HQV3 steps after 16_to_21.
    AddSteps<CCfgConvert_NQV_pre_11, CCfgConvert_NQV_12_to_13, CCfgConvert_NQV_13_to_15, CCfgConvert_NQV_15_to_16,
             CCfgConvert_NQV_16_to_21, CCfgConvert_HQV3_21_to_22, CCfgConvert_HQV3_22_to_23, CCfgConvert_HQV3_23_to_24,
             CCfgConvert_HQV3_24_to_25, CCfgConvert_HQV3_25_to_26>(runner);
}

void InstallConverterChains()
{
    SetCfgConvertVectFactory(&MakeChain);
}
