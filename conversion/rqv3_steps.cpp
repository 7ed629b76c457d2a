#include "conversion/rqv3_steps.h"

#include "calibration/sensor_interfaces.h"
#include "conversion/gen2_importer.h"
#include "conversion/gen2_sections.h"
#include "device/device_config.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/quarn_device.h"

#include <algorithm>
#include <memory>

namespace {

constexpr CfgLayout kLayout50 {50, 45, 465744, 2484, 8052, 3380, 8044, 11432};
constexpr CfgLayout kLayout51 {51, 50, 465744, 2484, 8052, 3380, 8044, 11432};
constexpr CfgLayout kLayout52 {52, 51, 465744, 2484, 8052, 3380, 8044, 11432};
constexpr CfgLayout kLayout53 {53, 52, 489668, 2484, 8052, 3380, 8044, 27536};
constexpr CfgLayout kLayout54 {54, 53, 492468, 2484, 8052, 3380, 8044, 27536};
constexpr CfgLayout kLayout55 {55, 54, 651696, 2484, 8052, 3380, 8044, 27536};
constexpr CfgLayout kLayout56 {56, 55, 811352, 2484, 8052, 20652, 8044, 52860};
constexpr std::int32_t kImage45 = 238604;

constexpr std::int32_t kCanSectionBytes = 8044;
constexpr std::int32_t kCommsRecords = 256;
constexpr std::int32_t kCommsRecordBytes = 30;
constexpr std::int32_t kModeWord = 7682;
constexpr std::int16_t kDroppedCommsType = 22;

// One display mode group of 54 -> 55 (old 3,836 bytes, new 5,700).
void ConvertDisplayGroup54(CImageMover& mover, std::int32_t source, std::int32_t target)
{
    mover.Copy(source, target, 34);
    mover.Copy(source + 34, target + 56, 56);
    for (std::int32_t j = 0; j < 20; ++j) {
        for (std::int32_t k = 0; k < 3; ++k)
            mover.Copy(source + 90 + 132 * j + 42 * k, target + 134 + 192 * j + 62 * k, 42);
        mover.Copy(source + 216 + 132 * j, target + 320 + 192 * j, 2);
    }
    mover.Copy(source + 2730, target + 3974, 4);
    for (std::int32_t j = 0; j < 4; ++j) {
        for (std::int32_t k = 0; k < 3; ++k)
            mover.Copy(source + 2734 + 144 * j + 42 * k, target + 3978 + 204 * j + 62 * k, 42);
        mover.Copy(source + 2866 + 144 * j, target + 4170 + 204 * j, 8);
    }
    mover.Copy(source + 3310, target + 4794, 2);
    for (std::int32_t j = 0; j < 3; ++j) {
        for (std::int32_t k = 0; k < 3; ++k)
            mover.Copy(source + 3320 + 138 * j + 44 * k, target + 4804 + 204 * j + 66 * k, 44);
        mover.Copy(source + 3452 + 138 * j, target + 5002 + 204 * j, 2);
    }
    mover.Copy(source + 3734, target + 5416, 2);
}

} // namespace

void ConvertRqv3CanSection45(CImageMover& mover, std::int32_t source, std::int32_t target)
{
    if (mover.Old16(source) == kDroppedCommsType)
        return;
    mover.Copy(source, target, kCanSectionBytes);
    NormaliseCommsItems(mover, target);
}

void NormaliseCommsItems(CImageMover& mover, std::int32_t section)
{
    const std::int16_t mode = mover.New16(section + kModeWord);
    for (std::int32_t r = 0; r < kCommsRecords; ++r) {
        const std::int32_t record = section + 2 + kCommsRecordBytes * r;
        mover.Zero(record + 26, 4);
        const std::int16_t type = mover.New16(record + 6);
        if ((mode == 0 && type == 4) || (mode == 1 && type >= 5 && type <= 8)) {
            mover.Set16(record + 8, -1);
            mover.Set16(record + 26, -1);
        }
    }
}

CCfgConvert_RQV3_45_to_50::CCfgConvert_RQV3_45_to_50()
    : CCfgConvertStep(kLayout50, kImage45),
      m_inputs(gen2::kInputsBytes, 0),
      m_outputs(gen2::kOutputsBytes, 0),
      m_comms(gen2::kDashCommsBytes, 0)
{
}

void CCfgConvert_RQV3_45_to_50::Build(CImageMover& mover)
{
    mover.Copy(0, 0, 2958);
    mover.Copy(2958, 2958, 16);
    mover.Copy(2974, 2978, 400);
    mover.Copy(18008, 3380, 8052);
    for (std::int32_t i = 0; i < 16; ++i)
        ConvertRqv3CanSection45(mover, 26060 + kCanSectionBytes * i, 11432 + kCanSectionBytes * i);
    mover.Copy(154764, 268840, 1812);
    mover.Copy(156576, 270676, 192);
    mover.Copy(156776, 270868, 23998);

    constexpr std::int32_t kOldB = 180774;
    constexpr std::int32_t kNewB = 294866;
    mover.Copy(kOldB, kNewB, 3940);
    mover.Copy(kOldB + 3940, kNewB + 5740, 10);
    mover.Copy(kOldB + 3952, kNewB + 5752, 1506);
    mover.Copy(kOldB + 5458, kNewB + 7282, 164);

    mover.Copy(186420, 302312, 7432);
    mover.Copy(193852, 312464, 2);
    mover.Copy(193854, 312466, 40);
    mover.Copy(193894, 312506, 216);
    mover.Copy(194110, 312814, 198);
    mover.Copy(194308, 313012, 18084);
    mover.Copy(212392, 331096, 270);
    mover.Copy(212662, 331452, 274);
    mover.Copy(212936, 331726, 13992);
    mover.Copy(226928, 351918, 10616);
    mover.Copy(237544, 362536, 1060);

    const auto old = mover.Source();
    const auto take = [&](std::vector<std::uint8_t>& buffer, std::size_t offset) {
        std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(offset), buffer.size(), buffer.begin());
    };
    take(m_inputs, gen2::kInputsImageOffset);
    take(m_outputs, gen2::kOutputsImageOffset);
    take(m_comms, gen2::kCommsImageOffset);
}

void CCfgConvert_RQV3_45_to_50::AddFollowUpConversions(FollowUpConversions& list)
{
    list.push_back(std::make_unique<CGen2toGen3Importer>(ImportTraits(), m_inputs, m_outputs, m_comms));
}

const Gen2ImportTraits& CCfgConvert_RQV3_45_to_50::ImportTraits() const
{
    return GetRqv3ImportTraits();
}

CCfgConvert_RQV3_50_to_51::CCfgConvert_RQV3_50_to_51() : CCfgConvertStep(kLayout51, kLayout50.ImageSize) {}

void CCfgConvert_RQV3_50_to_51::Build(CImageMover& mover)
{
    mover.Copy(0, 0, 3378);
    mover.Copy(3380, 3380, 362534 - 3380);
    mover.Copy(362536, 362536, 363596 - 362536);
}

CCfgConvert_RQV3_51_to_52::CCfgConvert_RQV3_51_to_52() : CCfgConvertStep(kLayout52, kLayout51.ImageSize) {}

void CCfgConvert_RQV3_51_to_52::Build(CImageMover& mover)
{
    mover.Copy(0, 0, kLayout52.ImageSize);
}

void CCfgConvert_RQV3_51_to_52::AddFollowUpConversions(FollowUpConversions& list)
{
    list.push_back(std::make_unique<CDeviceConfigConversion_51to52>());
}

CCfgConvert_RQV3_52_to_53::CCfgConvert_RQV3_52_to_53() : CCfgConvertStep(kLayout53, kLayout52.ImageSize) {}

void CCfgConvert_RQV3_52_to_53::Build(CImageMover& mover)
{
    mover.Copy(0, 0, 3378);
    mover.Copy(3380, 3380, 8052);
    mover.Copy(11432, 27536, 271788);
    mover.Copy(283220, 299326, 62074);
    mover.Copy(345294, 365612, 2);
    mover.Copy(345496, 365814, 11762);
    mover.Copy(357258, 381136, 2);
    mover.Copy(357460, 381338, 5074);

    // Shift light modules: only record 0 carries over, with its new mode
    // words.
    mover.Copy(362536, 386412, 4);
    mover.Copy(362540, 386416, 528);
    if (mover.Old16(362540) != 0) {
        mover.Set16(386942, 2);
    } else {
        mover.Set16(386942, 1);
        mover.Set16(386944, 100);
    }
}

CCfgConvert_RQV3_53_to_54::CCfgConvert_RQV3_53_to_54() : CCfgConvertStep(kLayout54, kLayout53.ImageSize) {}

void CCfgConvert_RQV3_53_to_54::Build(CImageMover& mover)
{
    mover.Copy(0, 0, 3378);
    mover.Copy(3380, 3380, 381476);
    mover.Copy(384856, 387656, 2);
    mover.Copy(385058, 387858, 2462);
    if (mover.New16(389740) == 0 && mover.New16(389212) == 1)
        mover.Set16(389740, 1);
}

CCfgConvert_RQV3_54_to_55::CCfgConvert_RQV3_54_to_55() : CCfgConvertStep(kLayout55, kLayout54.ImageSize) {}

void CCfgConvert_RQV3_54_to_55::Build(CImageMover& mover)
{
    mover.Copy(0, 0, 3378);
    mover.Copy(3380, 3380, 281564);
    mover.Copy(284944, 429736, 1324);
    mover.Copy(286268, 438780, 760);
    for (std::int32_t g = 0; g < 3; ++g)
        ConvertDisplayGroup54(mover, 287028 + 3836 * g, 439540 + 5700 * g);
    mover.Copy(298536, 456640, 698);
    mover.Copy(299326, 457434, 90994);
    mover.Set16(430860, mover.Old16(285458) != 0 || mover.Old16(285972) != 0 ? 1 : 0);
}

CCfgConvert_RQV3_55_to_56::CCfgConvert_RQV3_55_to_56() : CCfgConvertStep(kLayout56, kLayout55.ImageSize) {}

void CCfgConvert_RQV3_55_to_56::Build(CImageMover& mover)
{
    mover.Copy(0, 0, 3378);
    mover.Copy(3380, 20652, 24156);
    mover.Copy(27536, 52860, 402200);
    mover.Copy(429736, 567676, 9532);

    // Tables A, B and C of six 4-byte entries, split around the eight words
    // in version 55, whole in 56.
    for (std::int32_t t = 0; t < 3; ++t) {
        mover.Copy(439268 + 8 * t, 577208 + 24 * t, 8);
        mover.Copy(439308 + 16 * t, 577216 + 24 * t, 16);
    }
    mover.Copy(439292, 577280, 16);
    mover.Copy(439484, 577424, 29596);

    constexpr std::int32_t kOldB = 469080;
    constexpr std::int32_t kNewB = 607020;
    mover.Copy(kOldB, kNewB, 5740);
    mover.Copy(kOldB + 5740, kNewB + 18340, 2);
    mover.Set32(kNewB + 18344, mover.OldWord(kOldB + 5742));
    mover.Copy(kOldB + 5744, kNewB + 18348, 1538);

    mover.Copy(476526, 627068, 30276);
    mover.Copy(506802, 657344, 3216);
    mover.Copy(506802 + 3216, 657344 + 5360, 2);
    mover.Copy(512020, 664706, 27426);
    mover.Copy(539446, 692132, 360);
    mover.Copy(540006, 692812, 7314);

    constexpr std::int32_t kOldModules = 547320;
    constexpr std::int32_t kNewModules = 700128;
    mover.Copy(kOldModules, kNewModules, 4);
    for (std::int32_t r = 0; r < 2; ++r) {
        mover.Copy(kOldModules + 4 + 552 * r, kNewModules + 4 + 1068 * r, 520);
        mover.Copy(kOldModules + 524 + 552 * r, kNewModules + 1036 + 1068 * r, 14);
    }
}

bool CDeviceConfigConversion_51to52::Convert(CDeviceConfig* config)
{
    IQuarnDevice* root = config ? config->GetRootDevice() : nullptr;
    if (root) {
        CPinCalConverter converter;
        root->Accept(converter);
    }
    return true;
}

bool CPinCalConverter::EnterInputPin(IInputPin& pin)
{
    if (!pin.IsSpeed())
        return true;
    if (auto* calibration = InterfaceOf<IDigBoolCalibration>(pin.GetCalibration()))
        calibration->SetActiveHigh(!calibration->IsActiveHigh());
    return true;
}
