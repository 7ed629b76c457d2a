#pragma once

#include "conversion/cfg_convert.h"
#include "device/gexnet_visitor.h"

#include <cstdint>
#include <vector>

struct Gen2ImportTraits;

// The third-generation RQV3 steps, 45 to 56. Each carries the header as it
// stands; the runner reports the new version. Step 45 to 50 crosses from
// the RQV2 image and leaves the import of its pins and comms to a gen-2
// importer.

class CCfgConvert_RQV3_45_to_50 : public CCfgConvertStep {
public:
    CCfgConvert_RQV3_45_to_50();
    void AddFollowUpConversions(FollowUpConversions& list) override;

protected:
    void Build(CImageMover& mover) override;
    // Which instance of the gen-2 import the follow-up is.
    virtual const Gen2ImportTraits& ImportTraits() const;

private:
    // Sections of the last converted old image, read by the importer.
    std::vector<std::uint8_t> m_inputs;
    std::vector<std::uint8_t> m_outputs;
    std::vector<std::uint8_t> m_comms;
};

#define KVR_RQV3_STEP(name)                         \
    class name : public CCfgConvertStep {           \
    public:                                         \
        name();                                     \
                                                    \
    protected:                                      \
        void Build(CImageMover& mover) override;    \
    }

KVR_RQV3_STEP(CCfgConvert_RQV3_50_to_51);
KVR_RQV3_STEP(CCfgConvert_RQV3_52_to_53);
KVR_RQV3_STEP(CCfgConvert_RQV3_53_to_54);
KVR_RQV3_STEP(CCfgConvert_RQV3_54_to_55);
KVR_RQV3_STEP(CCfgConvert_RQV3_55_to_56);

#undef KVR_RQV3_STEP

class CCfgConvert_RQV3_51_to_52 : public CCfgConvertStep {
public:
    CCfgConvert_RQV3_51_to_52();
    void AddFollowUpConversions(FollowUpConversions& list) override;

protected:
    void Build(CImageMover& mover) override;
};

// Version 51 stored the polarity of digital on/off speed inputs the other
// way round: inverts it once on every such pin of the loaded tree.
class CDeviceConfigConversion_51to52 : public CDeviceConfigConversion {
public:
    bool Convert(CDeviceConfig* config) override;
};

class CPinCalConverter : public CBaseGexnetVisitor {
public:
    bool EnterInputPin(IInputPin& pin) override;
};

// The CAN section rule of 45 to 50 on one 8,044-byte section: a section of
// comms device type 22 is dropped, the others lose record bytes 26 to 29 and
// get their items normalised.
void ConvertRqv3CanSection45(CImageMover& mover, std::int32_t source, std::int32_t target);
// The item rule on the comms item block of a section already copied into
// the new image: record bytes 26 to 29 are cleared, and a record of the
// mode's special type gets -1 in its words at 8 and 26.
void NormaliseCommsItems(CImageMover& mover, std::int32_t section);
