#pragma once

#include "conversion/cfg_convert.h"

#include <cstdint>
#include <vector>

// The version steps of the KVR logger's own configurations, 10 to 17.
// Versions 10 to 16 are the logger's second-generation image; 16 to 17
// crosses into the third-generation layout it shares with the dash loggers
// and leaves its inputs, outputs and expanders to a gen-2 importer. Steps 10
// to 11 and 11 to 12 write the to-version x 10 into the version word; the
// later ones carry the header as it stands.

class CCfgConvert_KVR_pre_10 : public CCfgLayoutDescriptor {
public:
    CCfgConvert_KVR_pre_10();
};

#define KVR_KVR_STEP(name)                          \
    class name : public CCfgConvertStep {           \
    public:                                         \
        name();                                     \
                                                    \
    protected:                                      \
        void Build(CImageMover& mover) override;    \
    }

KVR_KVR_STEP(CCfgConvert_KVR_10_to_11);
KVR_KVR_STEP(CCfgConvert_KVR_11_to_12);
KVR_KVR_STEP(CCfgConvert_KVR_12_to_13);
KVR_KVR_STEP(CCfgConvert_KVR_13_to_14);
KVR_KVR_STEP(CCfgConvert_KVR_14_to_15);
KVR_KVR_STEP(CCfgConvert_KVR_15_to_16);

#undef KVR_KVR_STEP

class CCfgConvert_KVR_16_to_17 : public CCfgConvertStep {
public:
    CCfgConvert_KVR_16_to_17();
    void AddFollowUpConversions(FollowUpConversions& list) override;

protected:
    void Build(CImageMover& mover) override;

private:
    // Sections of the last converted old image, read by the importer.
    std::vector<std::uint8_t> m_inputs;
    std::vector<std::uint8_t> m_outputs;
    std::vector<std::uint8_t> m_comms;
};
