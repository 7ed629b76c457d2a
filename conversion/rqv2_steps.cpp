/*
 * Rebuilds a configuration image from the byte layout of one version in that of the next, from 32
 * to 40 and then one version at a time to 45. Each constructor hands its base the new layout and
 * the size of the old image, and Rules fills the new image through the mover. Unchanged stretches
 * are copied, records that grow are spread out by run lists, and some words are computed. Old
 * reads see the source image and New reads the one being built, so a correction based on a New
 * read has to come after the copy that fills its place.
 */
#include "conversion/rqv2_steps.h"

#include <algorithm>
#include <array>

namespace {

// The last four numbers place the comms sections: the first is at 18006 and takes 7948 bytes, so
// the others start at 18006 + 7948 = 25954, one every 7944 bytes. Rules repeats these offsets as
// literals, so the two must be changed together.
constexpr CfgLayout kLayout40 {40, 32, 228988, 2484, 7948, 18006, 7944, 25954};
constexpr CfgLayout kLayout41 {41, 40, 230656, 2484, 8046, 18006, 8042, 26052};
constexpr CfgLayout kLayout42 {42, 41, 232008, 2484, 8046, 18006, 8042, 26052};
constexpr CfgLayout kLayout43 {43, 42, 232008, 2484, 8046, 18006, 8042, 26052};
constexpr CfgLayout kLayout44 {44, 43, 234316, 2484, 8052, 18008, 8044, 26060};
constexpr CfgLayout kLayout45 {45, 44, 238604, 2484, 8052, 18008, 8044, 26060};
constexpr std::int32_t kImage32 = 63524;

constexpr std::int32_t kCanSections = 16;
constexpr std::int32_t kSlotBytes = 268;

// One comms section of version 32 into one of version 40.
void ConvertSection32(CImageMover& mover, std::int32_t source, std::int32_t target, bool rs232)
{
    mover.Copy(source, target, 2);
    mover.Copy(source + 1250, target + 7682, 2);
    mover.Copy(source + 1252, target + 7684, 2);
    mover.Copy(source + 1254, target + 7686, 2);
    // A zero word at 1254 means one list of up to 48 rows; otherwise the same area holds six
    // groups of up to 8. Rows grow from 26 to 30 bytes and groups from 208 to 480, so row 2 of
    // group 1 goes from 2 + 208 + 52 = 262 to 2 + 480 + 60 = 542. Rows beyond the count are not
    // carried.
    if (mover.Old16(source + 1254) == 0) {
        const std::int16_t n = std::min<std::int16_t>(mover.Old16(source + 1256), 48);
        mover.Set16(target + 7688, n);
        for (std::int32_t r = 0; r < n; ++r)
            mover.Copy(source + 2 + 26 * r, target + 2 + 30 * r, 26);
    } else {
        for (std::int32_t g = 0; g < 6; ++g) {
            const std::int16_t c = std::min<std::int16_t>(mover.Old16(source + 1256 + 2 * g), 8);
            mover.Set16(target + 7688 + 2 * g, c);
            for (std::int32_t r = 0; r < c; ++r)
                mover.Copy(source + 2 + 208 * g + 26 * r, target + 2 + 480 * g + 30 * r, 26);
        }
    }
    for (std::int32_t g = 0; g < 6; ++g)
        mover.Copy(source + 1268 + 6 * g, target + 7720 + 10 * g, 6);
    // Only the RS232 section gets four extra bytes after its first six here, at 7890 to 7893,
    // which is why its tail is copied in two parts.
    if (rs232) {
        mover.Copy(source + 1304, target + 7884, 6);
        mover.Copy(source + 1310, target + 7894, 46);
    } else {
        mover.Copy(source + 1304, target + 7884, 52);
    }
}

// The four speed records; records 1 and 3 share the word at 156 of records
// 0 and 2, and without it get a six-point default table.
void ConvertSpeedRecords32(CImageMover& mover, std::int32_t sourceBlock, std::int32_t targetBlock)
{
    constexpr std::array<std::int16_t, 6> kLevels {200, 200, 300, 1500, 3000, 4750};
    for (std::int32_t i = 0; i < 4; ++i) {
        const std::int32_t source = sourceBlock + 5792 + 164 * i;
        const std::int32_t target = targetBlock + 6400 + 244 * i;
        // Clearing the lowest bit of i gives the first record of the pair: 0 and 1 give 0, 2 and 3
        // give 2.
        const std::int32_t pairFirst = sourceBlock + 5792 + 164 * (i & ~1);
        mover.Copy(source, target, 152);
        mover.Copy(source + 152, target + 160, 12);
        const std::int16_t shared = mover.Old16(pairFirst + 156);
        // The copy above has put the record's own word from 156 here, at 160 + 4, so the shared
        // word must be written after it.
        mover.Set16(target + 164, shared);
        if (shared != 0)
            continue;
        // Two 22-byte items follow the four records, one for each pair. Ten bytes of the item go
        // in behind a zero word, which makes six words from 204 to stand beside the six levels
        // from 172; the word at 236 holds the number of points.
        const std::int32_t item = sourceBlock + (i < 2 ? 6448 : 6470);
        for (std::int32_t k = 0; k < 6; ++k)
            mover.Set16(target + 172 + 2 * k, kLevels[static_cast<std::size_t>(k)]);
        mover.Set16(target + 204, 0);
        mover.Copy(item, target + 206, 10);
        mover.Set16(target + 236, 6);
    }
}

void ConvertBlockD32(CImageMover& mover, std::int32_t source, std::int32_t target)
{
    // A run list lays its C pieces one after another in the new record, and Z leaves room between
    // them. Here 92 old bytes spread over 128 of the 132 in the new record. The longer list adds a
    // gap of 4 and the last 8 bytes, ending at 140 of 144.
    const RunList item92 {C(0, 20), Z(8), C(20, 10), Z(4), C(30, 20), Z(8), C(50, 10), Z(4), C(60, 20), Z(8),
                          C(80, 10), Z(4), C(90, 2)};
    RunList item100 = item92;
    item100.push_back(Z(4));
    item100.push_back(C(92, 8));
    // Offsets in this list are relative to one sub-block, which grows from 2612 to 3836 bytes and
    // occurs three times. Item 3 of the twenty, for example, moves from 70 + 3 * 92 = 346 to 90 +
    // 3 * 132 = 486.
    const std::vector<RecordMove> subBlock {
        Records(0, 0, 1, 0, 0, {C(0, 20), Z(8), C(20, 2), Z(4), C(22, 48)}),
        Records(70, 90, 20, 92, 132, item92),
        Move(1910, 2730, 2),
        Move(1912, 2732, 2),
        Records(1914, 2734, 4, 100, 144, item100),
        Move(2314, 3310, 2),
        Records(2316, 3320, 3, 98, 138,
                {C(0, 20), Z(8), C(20, 12), Z(4), C(32, 20), Z(8), C(52, 12), Z(4), C(64, 20), Z(8), C(84, 12), Z(4),
                 C(96, 2)}),
        Move(2610, 3734, 2),
    };
    mover.Copy(source, target, 16);
    for (std::int32_t k = 0; k < 3; ++k)
        mover.Apply(subBlock, source + 16 + 2612 * k, target + 56 + 3836 * k);
    mover.Copy(source + 7852, target + 11564, 8);
    mover.Apply(Records(7860, 11772, 4, 98, 114,
                        {C(0, 24), Z(4), C(24, 24), Z(4), C(48, 24), Z(4), C(72, 24), Z(4), C(96, 2)}),
                source, target);
    mover.Copy(source + 8252, target + 12248, 4);
}

// Only records with a positive first word are carried, closed up.
void ConvertBlockK32(CImageMover& mover, std::int32_t source, std::int32_t target)
{
    constexpr std::int32_t kK1 = 0;
    constexpr std::int32_t kK2 = 14688;
    std::int16_t count1 = 0;
    std::int16_t count2 = 0;
    // The counter advances only for a carried record, so if records 0 and 2 are in use they land
    // in places 0 and 1. The second list starts at 14688, behind 16 places of 918 bytes, and has
    // 16 places of 106 bytes itself.
    for (std::int32_t i = 0; i < 12; ++i) {
        const std::int32_t record = source + 3624 + 98 * i;
        if (mover.Old16(record) > 0)
            mover.Apply(Records(0, 0, 1, 0, 0, {C(0, 52), Z(4), C(52, 46)}), record, target + kK2 + 106 * count2++);
    }
    for (std::int32_t i = 0; i < 4; ++i) {
        const std::int32_t record = source + 906 * i;
        if (mover.Old16(record) > 0)
            mover.Apply(Records(0, 0, 1, 0, 0, {C(0, 52), Z(4), C(52, 48), Z(4), C(100, 806)}), record,
                        target + kK1 + 918 * count1++);
    }
    // These shorter records continue the list begun by the four long ones, so this loop must run
    // after that one and share count1. Their eight 16-byte entries are spread to a stride of 40
    // from offset 108, and the last 6 bytes go to the end of the long form, at 908.
    for (std::int32_t i = 0; i < 8; ++i) {
        const std::int32_t record = source + 4800 + 234 * i;
        if (mover.Old16(record) <= 0)
            continue;
        const std::int32_t to = target + kK1 + 918 * count1++;
        mover.Copy(record, to, 52);
        mover.Copy(record + 52, to + 56, 48);
        for (std::int32_t k = 0; k < 8; ++k)
            mover.Copy(record + 100 + 16 * k, to + 108 + 40 * k, 16);
        mover.Copy(record + 228, to + 908, 6);
    }
    mover.Set16(target + 16384, count1);
    mover.Set16(target + 16386, count2);
}

// A text field widened: at most 29 characters of the old 30, the rest zero.
void WidenText(CImageMover& mover, std::int32_t source, std::int32_t target)
{
    // Copying stops at the first zero, so leftover bytes behind the end of the text are not
    // carried.
    for (std::int32_t i = 0; i < 29; ++i) {
        const std::uint8_t c = mover.Source()[static_cast<std::size_t>(source + i)];
        if (c == 0)
            break;
        mover.Target()[static_cast<std::size_t>(target + i)] = c;
    }
}

} // namespace

bool SerialRateFromCode(std::int16_t code, bool negativeCodes, bool zeroSwitch, std::uint32_t& bitsPerSecond)
{
    static constexpr std::array<std::uint32_t, 12> kRates {1200,  2400, 4800,  9600,  19200, 38400,
                                                           57600, 115200, 8192, 10472, 31250, 38400};
    // Must precede the table lookup, where code 0 means 1200. When no case applies the function
    // returns false and leaves bitsPerSecond untouched, so callers write only on true.
    if (code == 0 && zeroSwitch) {
        bitsPerSecond = 0;
        return true;
    }
    if (code >= 0 && code < static_cast<std::int16_t>(kRates.size())) {
        bitsPerSecond = kRates[static_cast<std::size_t>(code)];
        return true;
    }
    if (code < 0 && negativeCodes) {
        // The code is a divisor, and the division rounds down: -6 gives 749999 / 6 = 124999.
        // Widening before the negation lets -32768 work as well, giving 22.
        bitsPerSecond = 749999u / static_cast<std::uint32_t>(-static_cast<std::int32_t>(code));
        return true;
    }
    return false;
}

std::uint16_t FrameFormatFromCode(std::int16_t code)
{
    static constexpr std::array<std::uint16_t, 6> kFormats {0x0928, 0x0988, 0x0C28, 0x0A28, 0x0C24, 0x0A24};
    // A code outside 0 to 5 gets the same format as code 0.
    return code >= 0 && code < 6 ? kFormats[static_cast<std::size_t>(code)] : 0x0928;
}

CCfgConvert_RQV_32_to_RQV2_40::CCfgConvert_RQV_32_to_RQV2_40() : CRqvStep(kLayout40, kImage32) {}

void CCfgConvert_RQV_32_to_RQV2_40::Rules(CImageMover& mover)
{
    // Both lists open 8 bytes after byte 151, the same shift the speed records get, where offset
    // 152 becomes 160.
    const RunList analog {C(0, 152), Z(8), C(152, 8)};
    const RunList digital {C(0, 152), Z(8), C(152, 10)};
    const RunList tableRuns {C(0, 36), Z(4), C(36, 24), Z(4), C(60, 24), Z(4), C(84, 24), Z(4), C(108, 2)};
    struct Block {
        std::int32_t Source;
        std::int32_t Target;
        std::vector<RecordMove> Moves;
    };
    // Each entry gives a block's old and new start, and the offsets in its moves count from those.
    // The old ranges 10562 to 20053, 21122 to 29377 and 47316 to 53987, and the speed records
    // inside the block at 862, are absent because their conversion depends on their contents or
    // repeats a nested layout; the helpers called after the loop fill them.
    const std::vector<Block> blocks {
        {0, 0, {Records(0, 0, 1, 0, 0, {C(0, 6), Z(14), C(6, 756), Z(1500), C(762, 8)})}},
        {772, 2484, {Move(0, 0, 74)}},
        {846, 2958, {Move(0, 0, 16)}},
        {862, 3374,
         {Records(0, 0, 30, 160, 176, analog), Records(4800, 5280, 2, 156, 172, {C(0, 156)}),
          Records(5112, 5624, 4, 8, 16, {C(0, 8)}), Records(5144, 5688, 4, 162, 178, digital),
          Records(6492, 7376, 16, 160, 176, analog), Records(9052, 13008, 4, 162, 178, digital)}},
        {20054, 153058, {Records(0, 0, 1, 0, 0, {C(0, 402), Z(112), C(402, 242), Z(272), C(644, 96)})}},
        {20794, 154382, {Records(0, 0, 4, 82, 122, {C(0, 82)})}},
        {29378, 167422,
         {Records(0, 0, 40, 202, 242,
                  {C(0, 28), Z(4), C(28, 24), Z(4), C(52, 24), Z(4), C(76, 24), Z(4), C(100, 24), Z(4), C(124, 24),
                   Z(4), C(148, 40), Z(8), C(188, 14)}),
          Move(8080, 11616, 10)}},
        {37468, 179068,
         {Records(0, 0, 6, 24, 28, {C(0, 24)}), Move(144, 168, 2), Records(146, 170, 6, 24, 28, {C(0, 24)}),
          Move(290, 338, 2), Records(292, 340, 132, 14, 18, {C(0, 14)}), Move(2140, 3940, 12),
          Records(2152, 3952, 50, 14, 18, {C(0, 14)}), Move(2852, 4852, 12), Move(3336, 5408, 38)}},
        {40848, 184714,
         {Records(0, 0, 4, 146, 174,
                  {C(0, 24), Z(4), C(24, 24), Z(4), C(48, 24), Z(4), C(72, 24), Z(4), C(96, 24), Z(4), C(120, 24),
                   Z(4), C(144, 2)}),
          Move(584, 696, 34)}},
        {41466, 185464,
         {Records(0, 0, 30, 110, 130, tableRuns), Move(3300, 3900, 2), Records(3302, 3902, 20, 110, 130, tableRuns),
          Move(5502, 6502, 2)}},
        {46970, 192008,
         {Records(0, 0, 1, 0, 0,
                  {C(0, 48), Z(4), C(48, 24), Z(4), C(72, 24), Z(4), C(96, 24), Z(4), C(120, 24), Z(4), C(144, 24),
                   Z(4), C(168, 22)})}},
        {47160, 192422, {Records(0, 0, 1, 0, 0, {C(0, 124), Z(20), C(124, 32)})}},
        {53988, 209242, {Records(0, 0, 16, 32, 40, {C(0, 32)})}},
        {54500, 210402,
         {Records(0, 0, 1, 0, 0,
                  {C(0, 20), Z(20), C(20, 16), Z(20), C(36, 42), Z(4), C(78, 24), Z(4), C(102, 24), Z(4), C(126, 26),
                   Z(4), C(152, 24), Z(4), C(176, 24), Z(4), C(200, 6), Z(40), C(206, 14)})}},
        {54720, 210946, {Move(0, 0, 90)}},
        {54810, 211076,
         {Records(0, 0, 1, 0, 0, {C(0, 38), Z(4), C(38, 24), Z(4), C(62, 24), Z(4), C(86, 16)}),
          Records(102, 134, 2, 154, 198,
                  {C(0, 28), Z(4), C(28, 24), Z(4), C(52, 24), Z(4), C(76, 24), Z(4), C(100, 24), Z(4), C(124, 24),
                   Z(4), C(148, 6)}),
          Move(410, 530, 2)}},
        {55222, 211808,
         {Records(0, 0, 8, 216, 268,
                  {C(0, 28), Z(4), C(28, 24), Z(4), C(52, 24), Z(4), C(76, 24), Z(4), C(100, 26), Z(4), C(126, 24),
                   Z(4), C(150, 24), Z(4), C(174, 24), Z(4), C(198, 18)}),
          Move(1728, 2144, 2)}},
        {56952, 215954,
         {Records(0, 0, 20, 150, 178,
                  {C(0, 24), Z(4), C(24, 24), Z(4), C(48, 24), Z(4), C(72, 24), Z(4), C(96, 24), Z(4), C(120, 24),
                   Z(4), C(144, 6)}),
          Move(3000, 5696, 2)}},
        {59954, 221852, {Move(0, 0, 22)}},
        {59976, 222074,
         {Records(0, 0, 10, 122, 158,
                  {C(0, 24), Z(4), C(24, 24), Z(4), C(48, 24), Z(4), C(72, 24), Z(4), C(96, 26)}),
          Move(1220, 3160, 2)}},
        {61198, 225436, {Records(0, 0, 16, 8, 12, {C(0, 8)})}},
        {61326, 225828, {Records(0, 0, 4, 82, 114, {C(0, 34), Z(4), C(34, 18), Z(4), C(52, 18), Z(4), C(70, 12)})}},
        {61654, 226484,
         {Records(0, 0, 16, 76, 92, {C(0, 24), Z(4), C(24, 24), Z(4), C(48, 24), Z(4), C(72, 4)}),
          Move(1216, 1472, 10)}},
        {62880, 227986,
         {Records(0, 0, 8, 80, 100, {C(0, 24), Z(4), C(24, 24), Z(4), C(48, 24), Z(4), C(72, 8)}),
          Move(640, 800, 2)}},
    };
    for (const Block& block : blocks)
        mover.Apply(block.Moves, block.Source, block.Target);

    ConvertSpeedRecords32(mover, 862, 3374);
    ConvertSection32(mover, 10562, 18006, true);
    // Version 32 has six sections behind the RS232 one, while the new layout has room for sixteen,
    // so the last ten receive nothing here.
    for (std::int32_t j = 0; j < 6; ++j)
        ConvertSection32(mover, 11918 + 1356 * j, 25954 + 7944 * j, false);
    ConvertBlockD32(mover, 21122, 155070);
    ConvertBlockK32(mover, 47316, 192658);
    // Block F's word at 4858 is made even upwards.
    const std::int16_t word = mover.New16(179068 + 4858);
    // This reads the new image and so must follow the block moves. 7 becomes 8 and -3 becomes -2;
    // even values stay.
    if (word % 2 != 0)
        mover.Set16(179068 + 4858, static_cast<std::int16_t>(word + 1));
}

CCfgConvert_RQV2_40_to_41::CCfgConvert_RQV2_40_to_41() : CRqvStep(kLayout41, kLayout40.ImageSize) {}

void CCfgConvert_RQV2_40_to_41::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, 18006);
    // Has to follow the copy, which would otherwise bring the old word back.
    mover.Set16(2284, 0);
    mover.Copy(18006, 18006, 7902);
    WidenText(mover, 18006 + 7902, 18006 + 7902);
    mover.Copy(18006 + 7932, 18006 + 8030, 8);
    // The text field grows from 30 to 128 bytes, so what follows it moves by 98. Over all 17
    // sections that adds 1666 bytes, the distance by which the blocks behind them move, as from
    // 153058 to 154724.
    for (std::int32_t j = 0; j < kCanSections; ++j) {
        const std::int32_t source = 25954 + 7944 * j;
        const std::int32_t target = 26052 + 8042 * j;
        mover.Copy(source, target, 7894);
        WidenText(mover, source + 7894, target + 7894);
        mover.Copy(source + 7924, target + 8022, 12);
    }
    mover.Copy(153058, 154724, 1324);
    mover.Copy(154382, 156048, 122);
    mover.Copy(155070, 156736, 73918);
    mover.Set16(186180, 1);
}

CCfgConvert_RQV2_41_to_42::CCfgConvert_RQV2_41_to_42() : CRqvStep(kLayout42, kLayout41.ImageSize) {}

void CCfgConvert_RQV2_41_to_42::Rules(CImageMover& mover)
{
    // The new image is 1352 bytes longer, but the old contents keep their offsets and this rule
    // writes nothing into the added end.
    mover.Copy(0, 0, kLayout41.ImageSize);
}

CCfgConvert_RQV2_42_to_43::CCfgConvert_RQV2_42_to_43() : CRqvStep(kLayout43, kLayout42.ImageSize) {}

void CCfgConvert_RQV2_42_to_43::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, kLayout42.ImageSize);
}

CCfgConvert_RQV2_43_to_44::CCfgConvert_RQV2_43_to_44() : CRqvStep(kLayout44, kLayout43.ImageSize) {}

void CCfgConvert_RQV2_43_to_44::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, 18006);

    constexpr std::int32_t kOldRs232 = 18006;
    constexpr std::int32_t kNewRs232 = 18008;
    mover.Copy(kOldRs232, kNewRs232, 7884);
    std::uint32_t rate = 0;
    // The code word becomes a 32-bit rate in bits per second. An unknown code leaves the field
    // unwritten.
    if (SerialRateFromCode(mover.Old16(kOldRs232 + 7884), true, false, rate))
        mover.Set32HighFirst(kNewRs232 + 7884, rate);
    const std::int16_t second = mover.Old16(kOldRs232 + 7888);
    // The second rate is written only if the section's first word is not 1 and its code is not 0.
    // Negative codes are refused here, unlike for the first rate.
    if (mover.Old16(kOldRs232) != 1 && second != 0 && SerialRateFromCode(second, false, true, rate))
        mover.Set32HighFirst(kNewRs232 + 7888, rate);
    mover.SetWord(kNewRs232 + 7892, FrameFormatFromCode(mover.Old16(kOldRs232 + 7886)));
    mover.Copy(kOldRs232 + 7894, kNewRs232 + 7900, 144);

    for (std::int32_t j = 0; j < kCanSections; ++j) {
        const std::int32_t source = 26052 + 8042 * j;
        const std::int32_t target = 26060 + 8044 * j;
        mover.Copy(source, target, 8024);
        mover.Copy(source + 8026, target + 8026, 10);
        const std::int16_t code = mover.Old16(source + 8024);
        // Code 0 is skipped because the lookup would turn it into 1200. The rate goes behind the
        // carried bytes, at 8036, and not to the old code's place at 8024.
        if (code != 0 && SerialRateFromCode(code, false, false, rate))
            mover.Set32HighFirst(target + 8036, rate);
    }
    mover.Copy(154726, 154766, 1322);
    mover.Copy(156048, 156088, 488);
    mover.Copy(156736, 156776, 37352);

    // Block J: its ten 8-byte entries get 16 bytes each.
    mover.Apply(Records(0, 0, 1, 0, 0, {C(0, 32), Z(18), C(34, 2)}), 194088, 194128);
    mover.Apply(Records(36, 52, 10, 8, 16, {C(0, 8)}), 194088, 194128);
    mover.Copy(194088 + 144, 194128 + 248, 52);

    mover.Copy(194324, 194468, 19150);

    // Block P: 8 slots become 12, the used ones closed up.
    constexpr std::int32_t kOldP = 213474;
    constexpr std::int32_t kNewP = 213618;
    const std::uint16_t stored = mover.OldWord(kOldP + 2144);
    // The word is read unsigned, so a negative count also ends up as 8, the number of slots in the
    // old block.
    const std::int32_t slots = stored <= 7 ? stored : 8;
    mover.Copy(kOldP, kNewP, slots * kSlotBytes);
    std::int16_t used = 0;
    for (std::int32_t slot = 0; slot < 12; ++slot) {
        const std::int32_t at = kNewP + slot * kSlotBytes;
        // A zero first word marks a free slot. With slots 0 and 2 in use, slot 2 is moved to place
        // 1, used ends at 2, and slots 2 to 11 are cleared, including the copy left behind by the
        // move. Moves go only to lower slots, at least one whole slot away, so the ranges do not
        // overlap.
        if (mover.New16(at) == 0)
            continue;
        const std::int32_t to = kNewP + used * kSlotBytes;
        if (to != at)
            mover.CopyWithinTarget(at, to, kSlotBytes);
        ++used;
    }
    // Every slot after the used ones is free and left clean, also one that
    // was free before and kept the bytes of an old record.
    mover.Zero(kNewP + used * kSlotBytes, (12 - used) * kSlotBytes);
    mover.Set16(kNewP + 3216, used);

    mover.Copy(217620, 218836, 5898);
    // The copy above brought the old words at 174, so they are cleared afterwards.
    for (std::int32_t r = 0; r < 32; ++r)
        mover.Set16(218836 + 178 * r + 174, 0);
    mover.Copy(223518, 224734, 8490);
}

CCfgConvert_RQV2_44_to_45::CCfgConvert_RQV2_44_to_45() : CRqv2KeepVersionStep(kLayout45, kLayout44.ImageSize) {}

void CCfgConvert_RQV2_44_to_45::Rules(CImageMover& mover)
{
    mover.Copy(0, 0, 3374);
    mover.Copy(3374, 3374, 14632);
    // Four 16-byte records are corrected in the new image, so the copy has to come first. For i =
    // 1 the word is at 3374 + 5624 + 16 + 4 = 9018; values other than 130 stay.
    for (std::int32_t i = 0; i < 4; ++i) {
        const std::int32_t method = 3374 + 5624 + 16 * i + 4;
        if (mover.New16(method) == 130)
            mover.Set16(method, 30);
    }
    mover.Copy(18008, 18008, 156776 - 18008);
    for (std::int32_t j = 0; j < kCanSections; ++j) {
        const std::int32_t section = 26060 + 8044 * j;
        // Only sections with 18 in the first word and 1 at 7684 are changed. In each of their
        // sixteen 10-byte entries the words at 2 and 4 have their bytes swapped, 0x0123 becoming
        // 0x2301; reading them unsigned keeps sign bits out of the shift.
        if (mover.Old16(section) != 18 || mover.Old16(section + 7684) != 1)
            continue;
        for (std::int32_t g = 0; g < 16; ++g) {
            for (std::int32_t word : {2, 4}) {
                const std::int32_t at = section + 7720 + 10 * g + word;
                const std::uint16_t value = mover.NewWord(at);
                mover.SetWord(at, static_cast<std::uint16_t>((value << 8) | (value >> 8)));
            }
        }
    }
    mover.Copy(156776, 156776, 187170 - 156776);

    mover.Apply(Records(187170, 187170, 30, 130, 132, {C(0, 126), Z(2), C(126, 4)}));
    mover.Copy(191070, 191130, 2);
    // These records grow by 6 bytes, and their new word at 126 is derived: 3 if the old word at 10
    // is not zero, else 0. With the 30 records before them growing by 2, the data behind moves by
    // 60 + 120 = 180.
    for (std::int32_t i = 0; i < 20; ++i) {
        const std::int32_t source = 191072 + 130 * i;
        const std::int32_t target = 191132 + 136 * i;
        mover.Copy(source, target, 126);
        mover.Set16(target + 126, mover.Old16(source + 10) != 0 ? 3 : 0);
        mover.Copy(source + 126, target + 134, 2);
    }
    mover.Copy(193672, 193852, 2);
    mover.Copy(193674, 193854, 40);
    mover.Copy(193714, 193894, 19172);

    constexpr std::int32_t kOldO = 212886;
    constexpr std::int32_t kNewO = 213066;
    mover.Copy(kOldO, kNewO, 134);
    // Both records keep their 198 bytes: the two bytes inserted at 178 push the last 18 up, and
    // the old final two are dropped. The tail also moves up by 12, yet the block still fills 732
    // bytes, so the shift behind it stays 180.
    mover.Apply(Records(134, 134, 2, 198, 198, {C(0, 178), Z(2), C(178, 18)}), kOldO, kNewO);
    mover.Copy(kOldO + 530, kNewO + 530, 2);
    mover.Copy(kOldO + 532, kNewO + 544, 188);

    mover.Copy(213618, 213798, 5218);
    // Each record gains 56 bytes in front of its last 10, which moves the word at 174 to 230. The
    // 32 records add 1792 bytes, so the next block is shifted by 1972.
    mover.Apply(Records(0, 0, 32, 178, 234, {C(0, 168), Z(56), C(168, 10)}), 218836, 219016);
    mover.Copy(218836 + 5696, 219016 + 7488, 2);
    mover.Copy(218836 + 5698, 219016 + 7490, 200);
    mover.Copy(224734, 226706, 222);
    // Only the first 138 bytes of each old record are carried. The new table has room for 30
    // records of 178 bytes, which is why the word behind it goes to 30 * 178 = 5340 though 20 are
    // filled.
    mover.Apply(Records(0, 0, 20, 158, 178, {C(0, 138)}), 224956, 226928);
    mover.Copy(224956 + 3160, 226928 + 5340, 2);
    mover.Copy(224956 + 3162, 226928 + 5342, 200);
    mover.Apply(Records(0, 0, 1, 0, 0, {C(0, 192), Z(168), C(192, 200)}), 228318, 232470);
    mover.Copy(228710, 233030, 4514);
    mover.Copy(233224, 237544, 4);
    // The two records grow from 272 to 528 bytes, their last 8 staying at the end. The second one
    // ends at 237544 + 4 + 2 * 528 = 238604, exactly the size of the new image.
    mover.Apply(Records(4, 4, 2, 272, 528, {C(0, 264), Z(256), C(264, 8)}), 233224, 237544);
}
