#pragma once

#include "conversion/rqv_steps.h"

#include <cstdint>

// The generation step from the first-generation RQV image (version 32) to
// the RQV2 image (version 40), and the RQV2 steps 40 to 45. All but the last
// write the to-version x 10 into the version word; 44 to 45 carries the
// header as it is.

// A stored serial rate code in bits per second: 0 1200 ... 7 115200, 8 8192,
// 9 10472, 10 31250, 11 38400; with negatives allowed -n is 749999 / n, with
// the zero switch 0 is 0. False for any other code.
bool SerialRateFromCode(std::int16_t code, bool negativeCodes, bool zeroSwitch, std::uint32_t& bitsPerSecond);
// The frame-format word of a frame-format code; 0x0928 for an unknown code.
std::uint16_t FrameFormatFromCode(std::int16_t code);

#define KVR_RQV2_STEP(name, base)                   \
    class name : public base {                      \
    public:                                         \
        name();                                     \
                                                    \
    protected:                                      \
        void Rules(CImageMover& mover) override;    \
    }

// A step that carries the header as it stands, version word included.
class CRqv2KeepVersionStep : public CCfgConvertStep {
public:
    using CCfgConvertStep::CCfgConvertStep;

protected:
    void Build(CImageMover& mover) final { Rules(mover); }
    virtual void Rules(CImageMover& mover) = 0;
};

KVR_RQV2_STEP(CCfgConvert_RQV_32_to_RQV2_40, CRqvStep);
KVR_RQV2_STEP(CCfgConvert_RQV2_40_to_41, CRqvStep);
KVR_RQV2_STEP(CCfgConvert_RQV2_41_to_42, CRqvStep);
KVR_RQV2_STEP(CCfgConvert_RQV2_42_to_43, CRqvStep);
KVR_RQV2_STEP(CCfgConvert_RQV2_43_to_44, CRqvStep);
KVR_RQV2_STEP(CCfgConvert_RQV2_44_to_45, CRqv2KeepVersionStep);

#undef KVR_RQV2_STEP
