#include "conversion/rqv_steps.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/units/display_units.h"

namespace {

constexpr CfgLayout kLayout12 {12, 12, 55084, 964, 1114, 8558, 1136, 9672};
constexpr CfgLayout kLayout14 {14, 12, 61500, 964, 1114, 8558, 1136, 9672};
constexpr CfgLayout kLayout15 {15, 14, 61792, 964, 1166, 8558, 1160, 9724};
constexpr CfgLayout kLayout16 {16, 15, 63388, 964, 1394, 8558, 1388, 9952};
constexpr CfgLayout kLayout17 {17, 16, 64452, 964, 1394, 8558, 1388, 9952};
constexpr CfgLayout kLayout18 {18, 17, 64896, 964, 1394, 8558, 1388, 9952};
constexpr CfgLayout kLayout19 {19, 18, 64896, 964, 1394, 8558, 1388, 9952};
constexpr CfgLayout kLayout20 {20, 19, 64896, 964, 1394, 8558, 1388, 9952};
constexpr CfgLayout kLayout21 {21, 20, 64896, 964, 1394, 8558, 1388, 9952};
constexpr CfgLayout kLayout30 {30, 21, 64896, 964, 1394, 8558, 1388, 9952};
constexpr CfgLayout kLayout31 {31, 30, 63516, 772, 1356, 10562, 1356, 11918};
constexpr CfgLayout kLayout32 {32, 31, 63524, 772, 1356, 10562, 1356, 11918};

constexpr std::int32_t kRs232 = 8558;
constexpr std::int32_t kCanSections = 6;

const ChannelList* g_channelList = nullptr;

const ChannelList* StepChannelList()
{
    if (g_channelList)
        return g_channelList;
    CChannelListFiler* filer = GetChannelListFiler();
    return filer ? filer->GetChannelList() : nullptr;
}

// Step 15 to 16: the four groups of ten records become six groups of eight.
void RelayGroups(CImageMover& mover, std::int32_t source, std::int32_t target)
{
    mover.Copy(source + 1042, target + 1250, 2);
    mover.Copy(source + 1044, target + 1252, 2);
    mover.Copy(source + 1046, target + 1254, 2);
    mover.Copy(source + 1048, target + 1256, 8);
    if (mover.Old16(source + 1046) != 0) {
        for (std::int32_t g = 0; g < 4; ++g) {
            mover.Copy(source + 1056 + 8 * g, target + 1268 + 8 * g, 8);
            for (std::int32_t r = 0; r < 8; ++r)
                mover.Copy(source + 2 + 260 * g + 26 * r, target + 2 + 208 * g + 26 * r, 26);
        }
    } else {
        mover.Copy(source + 2, target + 2, 1040);
    }
}

} // namespace

void SetRqvStepChannelList(const ChannelList* list)
{
    g_channelList = list;
}

void CRqvStep::Build(CImageMover& mover)
{
    Rules(mover);
    mover.Set16(4, static_cast<std::int16_t>(GetToVersion() * 10));
}

CCfgConvert_RQV_pre_12::CCfgConvert_RQV_pre_12() : CCfgLayoutDescriptor(kLayout12) {}

void ConvertRqv14CommsRecord(CImageMover& mover, std::int32_t source, std::int32_t target, std::int16_t mode)
{
    mover.Copy(source, target, 8);
    const std::uint16_t bit = mover.OldWord(source + 8);
    const std::uint16_t word18 = mover.OldWord(source + 18);
    if (mode == 2 || mode == 4 || (word18 >> 8) != 0)
        mover.SetWord(target + 8, bit);
    else
        mover.SetWord(target + 8, bit >= 1 && bit <= 16 ? static_cast<std::uint16_t>(1u << (bit - 1)) : 0xFFFF);
    mover.Copy(source + 10, target + 10, 8);
    mover.SetWord(target + 18, word18 & 0xFF);
    mover.Copy(source + 20, target + 20, 6);
}

CCfgConvert_RQV_12_to_14::CCfgConvert_RQV_12_to_14() : CRqvStep(kLayout14, kLayout12.ImageSize) {}

void CCfgConvert_RQV_12_to_14::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, 9672);
    mover.Copy(kRs232 + 1046, kRs232 + 1050, 2);
    mover.Copy(9672, 9672, 5 * 1136);
    mover.Copy(15352, 16488, 774);
    mover.Copy(16326, 17462, 56);
    for (std::int32_t i = 0; i < 3; ++i) {
        const std::int32_t source = 16382 + 3342 * i;
        const std::int32_t target = 17518 + 3352 * i;
        mover.Copy(source, target, 60);
        for (std::int32_t word : {62, 64, 70})
            mover.Copy(source + word, target + word, 2);
        mover.Copy(source + 74, target + 84, 3268);
        const std::int16_t v = mover.Old16(source + 60);
        if (v > 0) {
            mover.Set16(target + 60, v);
            mover.Set16(target + 74, 1);
        } else if (v < 0) {
            mover.Set16(target + 74, 2);
            mover.Copy(source + 66, target + 66, 4);
        }
    }
    mover.Copy(26408, 27574, 110);
    mover.Copy(26518, 28160, 12250);
    mover.Copy(38768, 40426, 170);
    mover.Copy(38938, 41124, 4);
    mover.Set16(41122, mover.Old16(38936) != 0 ? 1 : 0);

    // The 130-byte records split into a table X of whole records and a table
    // Y of at most 20 records without a word at 4.
    std::int16_t countX = 0;
    std::int16_t countY = 0;
    for (std::int32_t i = 0; i < 30; ++i) {
        const std::int32_t source = 39042 + 130 * i;
        if (mover.Old16(source) == 0)
            continue;
        if (mover.Old16(source + 4) == 0 && countY < 20) {
            const std::int32_t target = 45046 + 130 * countY++;
            mover.Copy(source, target, 4);
            mover.Copy(source + 8, target + 8, 2);
            mover.Copy(source + 12, target + 12, 112);
            mover.Copy(source + 124, target + 124, 2);
        } else {
            mover.Copy(source, 41144 + 130 * countX++, 130);
        }
    }
    mover.Set16(45044, countX);
    mover.Set16(47646, countY);

    mover.Copy(42984, 47688, 5768);
    mover.Copy(48980, 53456, 86);
    mover.Copy(48822, 53656, 144);
    mover.Copy(48970, 53804, 328);
    mover.Copy(49318, 54350, 5766);
}

CCfgConvert_RQV_14_to_15::CCfgConvert_RQV_14_to_15() : CRqvStep(kLayout15, kLayout14.ImageSize) {}

void CCfgConvert_RQV_14_to_15::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, 8560);
    auto commonPart = [&](std::int32_t source, std::int32_t target, std::int32_t countAt) {
        const std::int16_t mode = mover.Old16(source + 2);
        for (std::int32_t r = 0; r < 40; ++r)
            ConvertRqv14CommsRecord(mover, source + 4 + 26 * r, target + 2 + 26 * r, mode);
        mover.Copy(source + 2, target + 1042, 2);
        mover.Copy(source + 1044, target + 1044, 2);
        mover.Set16(target + 1046, 0);
        mover.Copy(source + countAt, target + 1048, 2);
    };
    commonPart(kRs232, kRs232, 1058);
    mover.Copy(kRs232 + 1046, kRs232 + 1096, 12);
    mover.Copy(kRs232 + 1094, kRs232 + 1108, 4);
    mover.Copy(kRs232 + 1060, kRs232 + 1112, 4);
    mover.Copy(kRs232 + 1064, kRs232 + 1116, 30);
    for (std::int32_t j = 0; j < kCanSections; ++j) {
        const std::int32_t source = 9672 + 1136 * j;
        const std::int32_t target = 9724 + 1160 * j;
        mover.Copy(source, target, 2);
        commonPart(source, target, 1100);
        mover.Copy(source + 1098, target + 1096, 2);
        mover.Copy(source + 1096, target + 1098, 2);
        mover.Copy(source + 1046, target + 1100, 6);
        mover.Copy(source + 1066, target + 1106, 30);
        mover.Copy(source + 1052, target + 1136, 4);
    }
    mover.Copy(16488, 16684, 774);
    mover.Copy(17462, 17558, 44036);
}

CCfgConvert_RQV_15_to_16::CCfgConvert_RQV_15_to_16() : CRqvStep(kLayout16, kLayout15.ImageSize) {}

void CCfgConvert_RQV_15_to_16::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, 8560);
    RelayGroups(mover, kRs232, kRs232);
    mover.Copy(kRs232 + 1096, kRs232 + 1324, 12);
    mover.Copy(kRs232 + 1108, kRs232 + 1336, 4);
    mover.Copy(kRs232 + 1112, kRs232 + 1340, 4);
    mover.Copy(kRs232 + 1116, kRs232 + 1344, 30);
    for (std::int32_t j = 0; j < kCanSections; ++j) {
        const std::int32_t source = 9724 + 1160 * j;
        const std::int32_t target = 9952 + 1388 * j;
        mover.Copy(source, target, 2);
        RelayGroups(mover, source, target);
        mover.Copy(source + 1096, target + 1324, 44);
    }
    mover.Copy(16684, 18280, 774);
    mover.Copy(17558, 19154, 44232);

    // The block at 49380 learns the decimals of its channel.
    constexpr std::int32_t kBlock = 49380;
    const std::int16_t channel = mover.New16(kBlock + 16);
    std::int16_t decimals = 0;
    const ChannelList* list = StepChannelList();
    if (list && list->HasChannel(channel))
        decimals = list->GetDisplayUnits(channel).GetDisplayDecimals();
    mover.Set16(kBlock + 212, decimals);
}

CCfgConvert_RQV_16_to_17::CCfgConvert_RQV_16_to_17() : CRqvStep(kLayout17, kLayout16.ImageSize) {}

void CCfgConvert_RQV_16_to_17::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, 19054);
    for (std::int32_t section = -1; section < kCanSections; ++section) {
        const std::int32_t start = section < 0 ? kRs232 : 9952 + 1388 * section;
        for (std::int32_t r = 0; r < 48; ++r) {
            const std::int32_t word = start + 2 + 26 * r + 18;
            mover.SetWord(word, mover.NewWord(word) & 0xFF);
        }
    }
    mover.Copy(19154, 19490, 21628);
    mover.Copy(40782, 41846, 1300);
    mover.Copy(42118, 43182, 21268);
}

CCfgConvert_RQV_17_to_18::CCfgConvert_RQV_17_to_18() : CRqvStep(kLayout18, kLayout17.ImageSize) {}

void CCfgConvert_RQV_17_to_18::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, 64450);
}

CCfgConvert_RQV_18_to_19::CCfgConvert_RQV_18_to_19() : CRqvStep(kLayout19, kLayout18.ImageSize) {}

void CCfgConvert_RQV_18_to_19::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, 18522);
    mover.Copy(18522, 18682, 336);
    mover.Copy(19054, 19054, 336);
    mover.Copy(19490, 19490, 45404);
}

CCfgConvert_RQV_19_to_20::CCfgConvert_RQV_19_to_20() : CRqvStep(kLayout20, kLayout19.ImageSize) {}

void CCfgConvert_RQV_19_to_20::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, kLayout19.ImageSize);
}

CCfgConvert_RQV_20_to_21::CCfgConvert_RQV_20_to_21() : CRqvStep(kLayout21, kLayout20.ImageSize) {}

void CCfgConvert_RQV_20_to_21::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, kLayout20.ImageSize);
    mover.Set16(kRs232 + 1378, 0);
}

CCfgConvert_RQV_21_to_30::CCfgConvert_RQV_21_to_30() : CRqvStep(kLayout30, kLayout21.ImageSize) {}

void CCfgConvert_RQV_21_to_30::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, kLayout21.ImageSize);
    mover.Set16(kRs232 + 1380, 2200);
    for (std::int32_t j = 0; j < kCanSections; ++j) {
        mover.Set16(9952 + 1388 * j + 1372, 2200);
        mover.Set16(9952 + 1388 * j + 1374, 5);
    }
    mover.Set16(43146, 120);
}

CCfgConvert_RQV_30_to_31::CCfgConvert_RQV_30_to_31() : CRqvStep(kLayout31, kLayout30.ImageSize) {}

void CCfgConvert_RQV_30_to_31::Rules(CImageMover& mover)
{
    struct Block {
        std::int32_t Source;
        std::int32_t Target;
        std::vector<RecordMove> Moves;
    };
    const RunList tableRuns {C(0, 36), C(40, 24), C(68, 24), C(96, 24), C(124, 2)};
    const std::vector<Block> blocks {
        {0, 0, {Move(0, 0, 772)}},
        {964, 772, {Move(0, 0, 74)}},
        {1238, 846, {Move(0, 0, 16)}},
        {1354, 862,
         {Records(0, 0, 30, 176, 160, {C(0, 152), C(160, 8)}), Records(5280, 4800, 2, 172, 156, {C(0, 156)}),
          Records(5624, 5112, 4, 16, 8, {C(0, 8)}), Records(5688, 5144, 4, 174, 162, {C(0, 152), C(160, 10)}),
          Records(6384, 5792, 4, 180, 164, {C(0, 152), C(160, 12)}), Move(7104, 6448, 22), Move(7134, 6470, 22)}},
        {kRs232, 10562,
         {Records(0, 0, 1, 1394, 1356,
                  {C(0, 1274), C(1276, 6), C(1284, 6), C(1292, 6), C(1300, 6), C(1308, 6), C(1324, 6), C(1336, 46)})}},
        {9952, 11918,
         {Records(0, 0, kCanSections, 1388, 1356,
                  {C(0, 1274), C(1276, 6), C(1284, 6), C(1292, 6), C(1300, 6), C(1308, 6), C(1324, 52)})}},
        {18280, 20054, {Move(0, 0, 738)}},
        {19054, 20794, {Records(0, 0, 4, 84, 82, {C(0, 82)})}},
        {30188, 29378,
         {Records(0, 0, 40, 236, 202,
                  {C(0, 28), C(32, 24), C(60, 24), C(88, 24), C(116, 24), C(144, 24), C(172, 40), C(216, 14)}),
          Move(9440, 8080, 10)}},
        {39658, 37468,
         {Records(0, 0, 6, 28, 24, {C(0, 24)}), Move(168, 144, 26), Records(198, 170, 5, 28, 24, {C(0, 24)}),
          Move(338, 290, 1860), Move(2198, 2152, 710),
          Records(2908, 2864, 2, 272, 236, {C(0, 150), C(154, 24), C(182, 24), C(210, 24), C(238, 14)}),
          Move(3452, 3336, 38)}},
        {43182, 40842,
         {Records(0, 0, 4, 174, 146, {C(0, 24), C(28, 24), C(56, 24), C(84, 24), C(112, 24), C(140, 24), C(168, 2)}),
          Move(696, 584, 2)}},
        {43900, 41460,
         {Records(0, 0, 30, 130, 110, tableRuns), Move(3900, 3300, 2), Records(3902, 3302, 20, 130, 110, tableRuns),
          Move(6502, 5502, 2)}},
        {50444, 46964, {Move(0, 0, 48), Records(52, 48, 5, 28, 24, {C(0, 24)}), Move(192, 168, 22)}},
        {50846, 47154, {Records(0, 0, 1, 236, 156, {C(0, 124), C(144, 32)})}},
        {51082, 47310,
         {Records(0, 0, 4, 918, 906, {C(0, 52), C(56, 48), C(108, 806)}),
          Records(3672, 3624, 8, 106, 98, {C(0, 52), C(56, 46)})}},
        {55802, 53982, {Records(0, 0, 8, 40, 32, {C(0, 32)})}},
        {56122, 54494,
         {Records(0, 0, 1, 324, 220,
                  {C(0, 20), C(36, 16), C(72, 42), C(118, 24), C(146, 24), C(174, 26), C(204, 24), C(232, 24),
                   C(260, 6), C(290, 14)})}},
        {56446, 54714, {Move(0, 0, 90)}},
        {56556, 54804,
         {Records(0, 0, 1, 550, 412, {C(0, 38), C(42, 24), C(70, 24), C(98, 16)}),
          Records(134, 102, 2, 198, 154, {C(0, 28), C(32, 24), C(60, 24), C(88, 24), C(116, 24), C(144, 24), C(172, 6)}),
          Move(530, 410, 2)}},
        {57106, 55216,
         {Records(0, 0, 8, 256, 216,
                  {C(0, 28), C(32, 24), C(60, 24), C(88, 24), C(116, 26), C(146, 24), C(174, 24), C(202, 24),
                   C(230, 18)}),
          Move(2048, 1728, 2)}},
        {59176, 56946,
         {Records(0, 0, 20, 178, 150, {C(0, 24), C(28, 24), C(56, 24), C(84, 24), C(112, 24), C(140, 24), C(168, 6)}),
          Move(3560, 3000, 2)}},
        {62758, 59948, {Move(0, 0, 22)}},
        {62872, 59970,
         {Records(0, 0, 10, 136, 122, {C(0, 24), C(28, 24), C(56, 24), C(84, 24), C(112, 24), W(1)}),
          Move(1360, 1220, 2)}},
        {64254, 61192, {Records(0, 0, 16, 12, 8, {C(0, 8)})}},
        {64450, 61320, {Records(0, 0, 4, 110, 82, {C(0, 34), C(38, 18), C(60, 18), C(82, 12)})}},
    };
    for (const Block& block : blocks)
        mover.Apply(block.Moves, block.Source, block.Target);

    // The block at 19490: a head, three sub-blocks and a tail.
    constexpr std::int32_t kSource = 19490;
    constexpr std::int32_t kTarget = 21122;
    const RunList itemRuns {C(0, 20), C(24, 10), C(38, 20), C(62, 10), C(76, 20), C(100, 10), C(114, 2)};
    RunList longItemRuns = itemRuns;
    longItemRuns.push_back(C(120, 8));
    const std::vector<RecordMove> subBlock {
        Records(0, 0, 1, 0, 0, {C(0, 20), Z(2), C(28, 48)}),
        Records(84, 70, 20, 120, 92, itemRuns),
        Move(2484, 1910, 2),
        Move(2486, 1912, 2),
        Records(2488, 1914, 4, 128, 100, longItemRuns),
        Move(3000, 2314, 2),
        Records(3010, 2316, 3, 114, 98, {C(0, 20), C(24, 32), C(60, 32), C(96, 14)}),
    };
    mover.Copy(kSource, kTarget, 16);
    for (std::int32_t k = 0; k < 3; ++k) {
        mover.Apply(subBlock, kSource + 56 + 3352 * k, kTarget + 16 + 2612 * k);
        mover.Set16(kTarget + 16 + 2612 * k + 2610, 1);
    }
    mover.Copy(kSource + 10112, kTarget + 7852, 2);
    mover.Set16(kTarget + 7858, 1);
    mover.Apply(Records(10222, 7860, 4, 114, 98, {C(0, 24), C(28, 24), C(56, 24), C(84, 24), C(112, 2)}), kSource,
                kTarget);
}

CCfgConvert_RQV_31_to_32::CCfgConvert_RQV_31_to_32() : CRqvStep(kLayout32, kLayout31.ImageSize) {}

void CCfgConvert_RQV_31_to_32::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, 40842);
    mover.Set16(40842, 1);
    mover.Copy(40842, 40848, 63516 - 40842);
}
