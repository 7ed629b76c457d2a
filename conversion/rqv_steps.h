#pragma once

#include "conversion/cfg_convert.h"

// The version steps of the first-generation RQV logger, 12 to 32. Each
// rebuilds an image of its from-version in the layout of its to-version and
// writes the to-version x 10 into the version word at 4.

// Where the one step that reads the channel dictionary finds it; null
// means the process-wide dictionary.
class ChannelList;
void SetRqvStepChannelList(const ChannelList* list);

// A first-generation step: the rules, then the version word.
class CRqvStep : public CCfgConvertStep {
public:
    using CCfgConvertStep::CCfgConvertStep;

protected:
    void Build(CImageMover& mover) final;
    virtual void Rules(CImageMover& mover) = 0;
};

class CCfgConvert_RQV_pre_12 : public CCfgLayoutDescriptor {
public:
    CCfgConvert_RQV_pre_12();
};

#define KVR_RQV_STEP(name)                          \
    class name : public CRqvStep {                  \
    public:                                         \
        name();                                     \
                                                    \
    protected:                                      \
        void Rules(CImageMover& mover) override;    \
    }

KVR_RQV_STEP(CCfgConvert_RQV_12_to_14);
KVR_RQV_STEP(CCfgConvert_RQV_14_to_15);
KVR_RQV_STEP(CCfgConvert_RQV_15_to_16);
KVR_RQV_STEP(CCfgConvert_RQV_16_to_17);
KVR_RQV_STEP(CCfgConvert_RQV_17_to_18);
KVR_RQV_STEP(CCfgConvert_RQV_18_to_19);
KVR_RQV_STEP(CCfgConvert_RQV_19_to_20);
KVR_RQV_STEP(CCfgConvert_RQV_20_to_21);
KVR_RQV_STEP(CCfgConvert_RQV_21_to_30);
KVR_RQV_STEP(CCfgConvert_RQV_30_to_31);
KVR_RQV_STEP(CCfgConvert_RQV_31_to_32);

#undef KVR_RQV_STEP

// The comms record rule of step 14 to 15 on one 26-byte record: the bit
// number at 8 becomes a mask unless the section's mode word is 2 or 4 or
// the record's word 18 has a high byte; that high byte is cleared.
void ConvertRqv14CommsRecord(CImageMover& mover, std::int32_t source, std::int32_t target, std::int16_t mode);
