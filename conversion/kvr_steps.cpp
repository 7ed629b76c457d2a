/*
 * Brings a KVR configuration image from version 10 up to 17, one version per step. Each Build
 * copies blocks from fixed offsets of the old image to their places in the new one, so a block
 * that grows shifts those behind it. Bytes that no move reaches keep what the new image held
 * before. Reads of the old image do not depend on the order of copies, but a patch to a new-image
 * word must follow the copy that brings it. The last step also sets aside three old sections for
 * its follow-up importer.
 */
#include "conversion/kvr_steps.h"

#include "conversion/gen2_importer.h"
#include "conversion/gen2_sections.h"
#include "conversion/rqv2_steps.h"
#include "conversion/rqv3_steps.h"

#include <algorithm>
#include <memory>

namespace {

// In each of these rows the sixth number plus four times the fifth gives the last, so the CAN
// sections start where the four RS232 sections end: 18006 + 4 * 8046 = 50190 here, 20652 + 4 *
// 8052 = 52860 for version 17.
constexpr CfgLayout kLayout10 {10, 10, 462500, 2484, 8046, 18006, 8042, 50190};
constexpr CfgLayout kLayout11 {11, 10, 473988, 2484, 8052, 18008, 8044, 50216};
constexpr CfgLayout kLayout12 {12, 11, 473988, 2484, 8052, 18008, 8044, 50216};
constexpr CfgLayout kLayout13 {13, 12, 486376, 2484, 8052, 18008, 8044, 50216};
constexpr CfgLayout kLayout14 {14, 13, 489184, 2484, 8052, 18008, 8044, 50216};
constexpr CfgLayout kLayout15 {15, 14, 512072, 2484, 8052, 18008, 8044, 50216};
constexpr CfgLayout kLayout16 {16, 15, 778480, 2484, 8052, 18008, 8044, 50216};
constexpr CfgLayout kLayout17 {17, 16, 811352, 2484, 8052, 20652, 8044, 52860};

constexpr std::int32_t kRs232Sections = 4;
constexpr std::int32_t kRs232Bytes = 8052;
constexpr std::int32_t kCanBytes = 8044;
// Section starts of versions 11 to 16. Versions 10 and 17 differ, so the steps that touch them
// take those starts from kLayout10 and kLayout17.
constexpr std::int32_t kCommsStart = 18008;
constexpr std::int32_t kCanStart = 50216;
constexpr std::int32_t kItemBlockBytes = 7882;
// The header and everything up to the end of the input pin block.
constexpr std::int32_t kInputsEnd = 18006;
constexpr std::int32_t kInputs = 3374;
constexpr std::int32_t kInputsBytes = 14632;

// Writes ten times the version into the word at 4, such as 110 for version 11. It replaces the
// value that came with the copied header, so it must run after that copy.
void SetVersionWord(CImageMover& mover, const CfgLayout& layout)
{
    mover.Set16(4, static_cast<std::int16_t>(layout.ToVersion * 10));
}

// A count word read from the old image, taken as signed and compared
// unsigned: 0 to below limit stay, anything else (negatives too) is limit.
std::int32_t ClampedCount(const CImageMover& mover, std::int32_t offset, std::uint16_t limit)
{
    // With limit 200, a stored 150 stays 150, while -1 reads as 65535 and becomes 200, so the
    // result can be used as a record count in a copy length.
    const std::uint16_t stored = mover.OldWord(offset);
    return stored < limit ? stored : limit;
}

// Turns a version 10 section of 8,046 bytes into one of 8,052. The codes at 7884 and 7888 become
// 32-bit rates, the one at 7886 becomes the format word at 7892, and the bytes from 7894 on move
// up by six, for example the 128 bytes at 7902 to 7908.
void ConvertRs232Section10(CImageMover& mover, std::int32_t source, std::int32_t target)
{
    mover.Copy(source, target, 2 + kItemBlockBytes);
    mover.Copy(source + 7894, target + 7900, 4);
    mover.Copy(source + 7898, target + 7904, 4);
    mover.Copy(source + 7902, target + 7908, 128);
    mover.Copy(source + 8030, target + 8036, 8);
    std::uint32_t rate = 0;
    // A code that SerialRateFromCode rejects leaves the four rate bytes as the new image had them.
    if (SerialRateFromCode(mover.Old16(source + 7884), true, false, rate))
        mover.Set32HighFirst(target + 7884, rate);
    const std::int16_t second = mover.Old16(source + 7888);
    // The second rate is written only if the section's first word is not 1 and its code is nonzero
    // and accepted.
    if (mover.Old16(source) != 1 && second != 0 && SerialRateFromCode(second, false, false, rate))
        mover.Set32HighFirst(target + 7888, rate);
    mover.SetWord(target + 7892, FrameFormatFromCode(mover.Old16(source + 7886)));
    mover.Set16(target + 7894, 0);
}

// Offsets hold up to 8036, except that the rate code at 8024 is not copied: a nonzero code that is
// accepted becomes a 32-bit rate at 8036, high word first. Code 0 writes no rate.
void ConvertCanSection10(CImageMover& mover, std::int32_t source, std::int32_t target)
{
    mover.Copy(source, target, 2 + kItemBlockBytes + 6 + 4 + 128);
    mover.Copy(source + 8022, target + 8022, 2);
    mover.Copy(source + 8026, target + 8026, 10);
    const std::int16_t code = mover.Old16(source + 8024);
    std::uint32_t rate = 0;
    if (code != 0 && SerialRateFromCode(code, false, false, rate))
        mover.Set32HighFirst(target + 8036, rate);
}

// The switch-input records' measurement method 130 is 30 from version 13 on.
void FixSwitchMethods(CImageMover& mover, std::int32_t inputs)
{
    // Works on the new image, so the input block must be there already. With inputs at 3374 the
    // first method word is at 3374 + 5624 + 4 = 9002, and the others follow every 16 bytes.
    for (std::int32_t i = 0; i < 4; ++i) {
        const std::int32_t method = inputs + 5624 + 16 * i + 4;
        if (mover.New16(method) == 130)
            mover.Set16(method, 30);
    }
}

// A CAN section of device type 18 whose word after the records is 1 stored
// its group records' words at 2 and 4 byte-swapped.
void SwapGroupWords(CImageMover& mover, std::int32_t section)
{
    // The test reads the old image and the swap works on the new one at the same offset, so the
    // section must keep its place and be copied first.
    if (mover.Old16(section) != 18 || mover.Old16(section + 7684) != 1)
        return;
    for (std::int32_t g = 0; g < 16; ++g) {
        for (std::int32_t word : {2, 4}) {
            const std::int32_t at = section + 7720 + 10 * g + word;
            const std::uint16_t value = mover.NewWord(at);
            // 0x1234 becomes 0x3412. A second pass would swap it back, so a section may go through
            // here only once.
            mover.SetWord(at, static_cast<std::uint16_t>((value << 8) | (value >> 8)));
        }
    }
}

// One display item of 132 bytes into one of 192: three parts of 38 bytes
// spread out and the item's last word.
void ConvertDisplayItem16(CImageMover& mover, std::int32_t source, std::int32_t target)
{
    // Parts start 42 bytes apart in the old item and 62 apart in the new one, where the 24 bytes
    // after each part are not written. The last word therefore goes from 3 * 42 = 126 to 3 * 62 =
    // 186.
    for (std::int32_t m = 0; m < 3; ++m)
        mover.Copy(source + 42 * m, target + 62 * m, 38);
    mover.Copy(source + 126, target + 186, 2);
}

// One display mode group of 3,836 bytes into one of 5,700.
void ConvertDisplayGroup16(CImageMover& mover, std::int32_t source, std::int32_t target)
{
    mover.Copy(source, target, 30);
    mover.Copy(source + 34, target + 56, 4);
    mover.Copy(source + 38, target + 60, 14);
    mover.Copy(source + 52, target + 74, 14);
    mover.Copy(source + 66, target + 88, 16);
    // The items fill the room up to the next copy on both sides: 90 + 20 * 132 = 2730 and 134 + 20
    // * 192 = 3974.
    for (std::int32_t j = 0; j < 20; ++j)
        ConvertDisplayItem16(mover, source + 90 + 132 * j, target + 134 + 192 * j);
    mover.Copy(source + 2730, target + 3974, 4);
    // These four are the same items with a tail of eight bytes, spaced 144 and 204 bytes apart, so
    // they end at 3310 and 4794, where the next copy works.
    for (std::int32_t j = 0; j < 4; ++j) {
        const std::int32_t from = source + 2734 + 144 * j;
        const std::int32_t to = target + 3978 + 204 * j;
        ConvertDisplayItem16(mover, from, to);
        mover.Copy(from + 132, to + 192, 8);
    }
    mover.Copy(source + 3310, target + 4794, 2);
    // These records have parts of 40 bytes rather than 38, so ConvertDisplayItem16 does not fit
    // them.
    for (std::int32_t j = 0; j < 3; ++j) {
        const std::int32_t from = source + 3320 + 138 * j;
        const std::int32_t to = target + 4804 + 204 * j;
        for (std::int32_t m = 0; m < 3; ++m)
            mover.Copy(from + 44 * m, to + 66 * m, 40);
        mover.Copy(from + 132, to + 198, 2);
    }
    mover.Copy(source + 3734, target + 5416, 2);
}

} // namespace

CCfgConvert_KVR_pre_10::CCfgConvert_KVR_pre_10() : CCfgLayoutDescriptor(kLayout10) {}

// The base gets the new layout and the size of the old image whose offsets Build uses. The later
// steps pair them the same way.
CCfgConvert_KVR_10_to_11::CCfgConvert_KVR_10_to_11() : CCfgConvertStep(kLayout11, kLayout10.ImageSize) {}

void CCfgConvert_KVR_10_to_11::Build(CImageMover& mover)
{
    mover.Copy(0, 0, kInputsEnd);
    mover.Copy(309368, 309636, 12352);
    mover.Copy(339012, 344680, 7708);
    mover.Copy(346956, 352728, 19150);
    mover.Copy(376150, 385138, 8490);
    mover.Copy(333366, 333634, 168);
    mover.Copy(333534, 333802, 2);
    mover.Copy(333536, 333804, 168);
    mover.Copy(333704, 333972, 2);
    mover.Copy(337308, 342976, 1510);

    // The list of 18-byte entries: room for 200 before, 500 after.
    const std::int32_t entries = ClampedCount(mover, 337306, 200);
    // 200 old entries end at 333706 + 200 * 18 = 337306, the count word itself, so the clamp keeps
    // the copy inside the list. 500 new ones end at 333974 + 500 * 18 = 342974, where the clamped
    // count is stored.
    mover.Copy(333706, 333974, 18 * entries);
    mover.Set16(342974, static_cast<std::int16_t>(entries));

    mover.Copy(321720, 321988, 11646);
    mover.Copy(370252, 379240, 5898);
    // Clears word 174 of each of the 32 records of 178 bytes at 379240. The copy above fills those
    // records, so the clearing has to follow it.
    for (std::int32_t i = 0; i < 32; ++i)
        mover.Set16(379414 + 178 * i, 0);

    // A table of ten rows of four words gets rows of eight.
    mover.Copy(346720, 352388, 12);
    mover.Copy(346732, 352400, 4);
    mover.Copy(346736, 352404, 16);
    mover.Copy(346754, 352438, 2);
    // Row 1 goes from 346764 to 352456. The last four words of each new row are not written.
    mover.Apply(Records(346756, 352440, 10, 8, 16, {C(0, 8)}));
    mover.Copy(346864, 352636, 52);

    // The 268-byte records up to their count; the count itself is not kept.
    const std::int32_t records = ClampedCount(mover, 368250, 8);
    // Eight records end at 366106 + 8 * 268 = 368250, where the count was read.
    mover.Copy(366106, 371878, 268 * records);

    mover.Copy(307536, 307626, 1322);
    mover.Copy(308858, 308948, 488);
    for (std::int32_t i = 0; i < kRs232Sections; ++i)
        ConvertRs232Section10(mover, kLayout10.RS232SectionOffset + kLayout10.RS232SectionSize * i,
                              kCommsStart + kRs232Bytes * i);
    for (std::int32_t i = 0; i < 32; ++i)
        ConvertCanSection10(mover, kLayout10.CANSectionOffset + kLayout10.CANSectionSize * i, kCanStart + kCanBytes * i);
    SetVersionWord(mover, kLayout11);
}

CCfgConvert_KVR_11_to_12::CCfgConvert_KVR_11_to_12() : CCfgConvertStep(kLayout12, kLayout11.ImageSize) {}

void CCfgConvert_KVR_11_to_12::Build(CImageMover& mover)
{
    // Both versions share the same size and offsets, so the image is carried whole and just the
    // version word changes, to 120.
    mover.Copy(0, 0, kLayout11.ImageSize);
    SetVersionWord(mover, kLayout12);
}

CCfgConvert_KVR_12_to_13::CCfgConvert_KVR_12_to_13() : CCfgConvertStep(kLayout13, kLayout12.ImageSize) {}

void CCfgConvert_KVR_12_to_13::Build(CImageMover& mover)
{
    // The input pin block keeps its place and size; it is carried as the
    // other second-generation families' steps to the same layout do.
    mover.Copy(0, 0, kInputs);
    mover.Copy(kInputs, kInputs, kInputsBytes);
    FixSwitchMethods(mover, kInputs);

    mover.Copy(309636, 309636, 12352);
    mover.Copy(321988, 321988, 11646);
    mover.Copy(344680, 344680, 750);
    mover.Copy(351974, 352154, 414);
    mover.Copy(352388, 352568, 340);
    mover.Copy(352728, 352908, 16584);
    mover.Copy(369312, 369492, 1160);
    mover.Copy(370472, 370652, 544);
    mover.Copy(371016, 371196, 130);
    mover.Copy(371878, 372058, 7362);
    mover.Copy(385138, 387110, 222);
    mover.Copy(389114, 401534, 656);
    mover.Copy(389770, 402190, 1502);
    mover.Copy(391272, 403692, 1002);
    mover.Copy(392274, 404694, 1354);
    mover.Copy(371146, 371326, 732);
    mover.Copy(333634, 333634, 11046);

    // Table A: 30 records gain two bytes; table B: 20 records gain eight,
    // with a word that says whether the record's word 10 is used.
    mover.Apply(Records(345430, 345430, 30, 130, 132, {C(0, 126), Z(2), C(126, 4)}));
    // Table A now ends at 345430 + 30 * 132 = 349390. Its 60 extra bytes and table B's net gain of
    // 20 * 6 shift the blocks right behind them by 180, for example 352388 to 352568.
    mover.Copy(349330, 349390, 2);
    for (std::int32_t i = 0; i < 20; ++i) {
        const std::int32_t source = 349332 + 130 * i;
        const std::int32_t target = 349392 + 136 * i;
        mover.Copy(source, target, 126);
        // Word 126 is new: 3 if the old word 10 is nonzero, otherwise 0. The old word at 126 goes
        // to 134, the end of the 136-byte record.
        mover.Set16(target + 126, mover.Old16(source + 10) != 0 ? 3 : 0);
        mover.Copy(source + 126, target + 134, 2);
    }
    mover.Copy(351932, 352112, 2);
    mover.Copy(351934, 352114, 40);

    mover.Copy(384936, 386908, 2);
    mover.Copy(384938, 386910, 200);
    // Each record gets 56 zero bytes before its last ten: 168 + 56 + 10 = 234. The 32 records add
    // 1,792 bytes, so the shift behind them grows from 180 to 1,972, as for 385138 to 387110.
    mover.Apply(Records(379240, 379420, 32, 178, 234, {C(0, 168), Z(56), C(168, 10)}));

    // 20 records of 158 bytes into a table of 40 of 178.
    mover.Copy(388520, 400652, 2);
    mover.Copy(388522, 400654, 200);
    // Only 138 of each record's 158 bytes are carried, and records 20 to 39 are not written. The
    // word after the table lands at 393532 + 40 * 178 = 400652.
    mover.Apply(Records(385360, 393532, 20, 158, 178, {C(0, 138)}));
    mover.Copy(388914, 401334, 200);
    mover.Copy(388722, 400854, 192);

    mover.Copy(393628, 406048, 2);
    mover.Copy(393630, 406050, 2);
    mover.Apply(Records(393632, 406052, 2, 272, 528, {C(0, 264), Z(256), C(264, 8)}));

    mover.Copy(kCommsStart, kCommsStart, kRs232Bytes * kRs232Sections);
    for (std::int32_t i = 0; i < 32; ++i) {
        const std::int32_t section = kCanStart + kCanBytes * i;
        mover.Copy(section, section, kCanBytes);
        SwapGroupWords(mover, section);
    }
    mover.Copy(307624, 307624, 2);
    mover.Copy(307626, 307626, 1322);
    mover.Copy(308948, 308948, 488);
    mover.Copy(309436, 309436, 200);
}

CCfgConvert_KVR_13_to_14::CCfgConvert_KVR_13_to_14() : CCfgConvertStep(kLayout14, kLayout13.ImageSize) {}

void CCfgConvert_KVR_13_to_14::Build(CImageMover& mover)
{
    mover.Copy(0, 0, kInputsEnd);
    // Every comms section whole, its items normalised.
    for (std::int32_t i = 0; i < kRs232Sections; ++i) {
        // Sections start at the same offset in versions 13 and 14, so one offset serves both the
        // copy and NormaliseCommsItems.
        const std::int32_t section = kCommsStart + kRs232Bytes * i;
        mover.Copy(section, section, kRs232Bytes);
        NormaliseCommsItems(mover, section);
    }
    for (std::int32_t i = 0; i < 32; ++i) {
        const std::int32_t section = kCanStart + kCanBytes * i;
        mover.Copy(section, section, kCanBytes);
        NormaliseCommsItems(mover, section);
    }

    mover.Copy(307624, 307624, 2);
    mover.Copy(307626, 307626, 1322);
    mover.Copy(308948, 308948, 488);
    mover.Copy(309436, 309452, 184);
    mover.Copy(309636, 309636, 12352);
    mover.Copy(321988, 321988, 11646);
    mover.Copy(333634, 333634, 11046);
    // This word lies inside the 11,046 bytes just copied to 333634, so clearing it earlier would
    // be undone.
    mover.Set16(342982, 0);

    // Table B grows from 20 to 40 records.
    mover.Copy(344680, 344680, 750);
    mover.Copy(345430, 345430, 3960);
    mover.Copy(349390, 349390, 2);
    mover.Copy(349392, 349392, 2720);
    // Room for 40 records of 136 bytes puts this word at 349392 + 5440 = 354832, and the blocks
    // right behind it shift by the same 2,720 bytes.
    mover.Copy(352112, 354832, 2);
    mover.Copy(352114, 354834, 40);
    mover.Copy(352154, 354874, 414);
    mover.Copy(352568, 355288, 340);
    mover.Copy(352908, 355628, 16584);
    mover.Copy(369492, 372212, 1160);

    mover.Copy(370652, 373372, 40);
    mover.Copy(370692, 373412, 36);
    // With a count of 1 the strides do not matter. The runs write 194 + 86 + 40 = 320 bytes and
    // end at 373768, the target of the next copy.
    mover.Apply(Records(370728, 373448, 1, 0, 0, {C(0, 194), Z(86), C(194, 40)}));
    mover.Copy(370962, 373768, 34);
    mover.Copy(370996, 373802, 200);

    mover.Copy(371196, 374002, 130);
    mover.Copy(371326, 374132, 732);
    mover.Copy(372058, 374864, 7362);
    mover.Copy(379420, 382226, 7690);
    mover.Copy(387110, 389916, 222);
    mover.Copy(393532, 396338, 7322);
    mover.Copy(400854, 403660, 680);
    mover.Copy(401534, 404340, 656);
    mover.Copy(402190, 404996, 1502);
    mover.Copy(403692, 406498, 1002);
    mover.Copy(404694, 407500, 1354);
    mover.Copy(406048, 408856, 1060);
}

CCfgConvert_KVR_14_to_15::CCfgConvert_KVR_14_to_15() : CCfgConvertStep(kLayout15, kLayout14.ImageSize) {}

void CCfgConvert_KVR_14_to_15::Build(CImageMover& mover)
{
    mover.Copy(0, 0, kInputsEnd);
    mover.Copy(kCommsStart, kCommsStart, kRs232Bytes * kRs232Sections);
    mover.Copy(kCanStart, kCanStart, kCanBytes * 32);
    mover.Copy(307624, 307624, 2);
    mover.Copy(307626, 307626, 1322);
    mover.Copy(308948, 308948, 488);

    // Three slots of 24 bytes and a block of 128.
    mover.Copy(309436, 309436, 8);
    // The second slot starts at 309436 + 24 = 309460. The third, at 309484, takes nothing from the
    // old image, and the 128-byte block follows at 309508.
    mover.Copy(309444, 309460, 8);
    mover.Copy(309452, 309508, 128);

    mover.Copy(309636, 309636, 12352);
    mover.Copy(321988, 321988, 11646);

    // The block moves up by two and its word at 9,342 becomes unsigned
    // 32 bits.
    constexpr std::int32_t kOld = 333634;
    constexpr std::int32_t kNew = 333636;
    mover.Copy(kOld, kNew, 9342);
    // Read as unsigned, so a stored 40000 stays 40000 instead of turning negative. The field
    // starts two bytes later in the block and is two bytes wider, which moves the rest from 9344
    // to 9348.
    mover.Set32(kNew + 9344, mover.OldWord(kOld + 9342));
    mover.Copy(kOld + 9344, kNew + 9348, 1512);

    mover.Copy(344680, 344688, 64174);
    mover.Copy(408856, 408864, 1060);
}

CCfgConvert_KVR_15_to_16::CCfgConvert_KVR_15_to_16() : CCfgConvertStep(kLayout16, kLayout15.ImageSize) {}

void CCfgConvert_KVR_15_to_16::Build(CImageMover& mover)
{
    // CAN sections 32 to 63 are new and empty.
    mover.Copy(0, 0, kInputsEnd);
    mover.Copy(kCommsStart, kCommsStart, kRs232Bytes * kRs232Sections);
    mover.Copy(kCanStart, kCanStart, kCanBytes * 32);

    // The 32 added CAN sections of 8,044 bytes shift what follows by 257,408, here from 307624 to
    // 565032.
    mover.Copy(307624, 565032, 2);
    mover.Copy(307626, 565034, 1322);
    mover.Copy(308948, 566356, 488);
    mover.Copy(309436, 566844, 24);
    mover.Copy(309460, 566868, 24);
    mover.Copy(309484, 566892, 24);
    // The block lands two bytes further on than the slots' shift gives, so 126 of its 128 bytes
    // are carried: 566918 + 126 = 567044, where the next block starts.
    mover.Copy(309508, 566918, 126);
    mover.Copy(309636, 567044, 12352);
    mover.Copy(321988, 579396, 11646);

    // The list of 18-byte entries grows from 500 to 1,000.
    constexpr std::int32_t kOld = 333636;
    constexpr std::int32_t kNew = 591044;
    mover.Copy(kOld, kNew, 340);
    mover.Copy(kOld + 340, kNew + 340, 9000);
    // The count word sits behind the room for all entries, at 340 + 1000 * 18 = 18340. Entries 500
    // to 999 are not written.
    mover.Copy(kOld + 9340, kNew + 18340, 2);
    mover.Copy(kOld + 9344, kNew + 18344, 1516);

    // From here on the shift is 266,408: the CAN sections' 257,408 plus 9,000 for the longer list.
    mover.Copy(344688, 611096, 64174);
    mover.Copy(408864, 675272, 1060);
}

// The buffers get their final sizes here because Build fills each one up to its size and does not
// resize it.
CCfgConvert_KVR_16_to_17::CCfgConvert_KVR_16_to_17()
    : CCfgConvertStep(kLayout17, kLayout16.ImageSize),
      m_inputs(gen2::kInputsBytes, 0),
      m_outputs(gen2::kOutputsBytes, 0),
      m_comms(gen2::kKvrCommsBytes, 0)
{
}

void CCfgConvert_KVR_16_to_17::Build(CImageMover& mover)
{
    mover.Copy(0, 0, 2978);

    // The input pin block: the 21 analog records, room for 15 more, then
    // the rest of the block.
    constexpr std::int32_t kNewInputs = 3378;
    // The records take 21 * 176 = 3696 bytes. Room for 36 puts the rest of the block at 36 * 176 =
    // 6336.
    mover.Copy(kInputs, kNewInputs, 3696);
    mover.Copy(kInputs + 3696, kNewInputs + 6336, 10740);

    mover.Copy(kCommsStart, kLayout17.RS232SectionOffset, kRs232Bytes * kRs232Sections);
    // All 64 CAN sections move by 52860 - 50216 = 2,644 bytes, the same distance as the RS232
    // sections.
    for (std::int32_t i = 0; i < 64; ++i)
        ConvertRqv3CanSection45(mover, kCanStart + kCanBytes * i, kLayout17.CANSectionOffset + kCanBytes * i);

    mover.Copy(565032, 567676, 2);
    mover.Copy(565034, 567678, 1322);
    mover.Copy(566356, 576720, 488);
    mover.Copy(566844, 577208, 24);
    mover.Copy(566868, 577232, 24);
    mover.Copy(566892, 577256, 24);
    mover.Copy(566916, 577280, 2);

    // The display settings: three mode groups spread out.
    constexpr std::int32_t kOldDisplay = 567044;
    constexpr std::int32_t kNewDisplay = 577424;
    mover.Copy(kOldDisplay, kNewDisplay, 56);
    // The groups end at 56 + 3 * 3836 = 11564 and 56 + 3 * 5700 = 17156, where the last display
    // copy reads and writes.
    for (std::int32_t k = 0; k < 3; ++k)
        ConvertDisplayGroup16(mover, kOldDisplay + 56 + 3836 * k, kNewDisplay + 56 + 5700 * k);
    mover.Copy(kOldDisplay + 11564, kNewDisplay + 17156, 696);

    mover.Copy(579396, 595374, 11646);

    constexpr std::int32_t kOldLogging = 591044;
    constexpr std::int32_t kNewLogging = 607020;
    mover.Copy(kOldLogging, kNewLogging, 18342);
    mover.Copy(kOldLogging + 18344, kNewLogging + 18344, 1516);
    mover.Copy(kOldLogging + 19860, kNewLogging + 19886, 4);

    mover.Copy(611096, 627068, 750);
    mover.Copy(611846, 627818, 9444);
    mover.Copy(621290, 637262, 308);
    mover.Copy(621704, 637768, 26938);
    // Tables that keep their records and get room for more.
    mover.Copy(648642, 664706, 7488);
    // The 32 records of 234 bytes before this word now have room for 50: 664706 + 50 * 234 =
    // 676406. In the same way the 40 records of 178 bytes at 683030 get room for 50, up to 691930.
    mover.Copy(656130, 676406, 2);
    mover.Copy(656332, 676608, 222);
    mover.Copy(656554, 676830, 6200);
    mover.Copy(662754, 683030, 7120);
    mover.Copy(669874, 691930, 2);
    mover.Copy(670076, 692132, 2838);
    mover.Copy(672914, 694970, 800);
    mover.Copy(673714, 698570, 2);
    mover.Copy(673916, 698772, 1354);

    // Shift light modules: two records of 528 bytes into room for four of
    // 1,068; record 0's new mode word follows the block's first word.
    constexpr std::int32_t kOldModules = 675272;
    constexpr std::int32_t kNewModules = 700128;
    mover.Copy(kOldModules, kNewModules, 4);
    mover.Apply(Records(kOldModules + 4, kNewModules + 4, 2, 528, 1068, {C(0, 520), Z(512), C(520, 4)}));
    // The mode word is at 1036, right behind the 520 + 512 + 4 bytes that the move packs. With any
    // first word other than 1 it stays as it was.
    if (mover.Old16(kOldModules) == 1)
        mover.Set16(kNewModules + 4 + 1036, 1);

    const auto old = mover.Source();
    // Copies without the mover's range checks, so the old image must reach the end of the furthest
    // section, 638628 + 1160 = 639788. The version 16 size of 778,480 covers that.
    const auto take = [&](std::vector<std::uint8_t>& buffer, std::size_t offset) {
        std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(offset), buffer.size(), buffer.begin());
    };
    take(m_inputs, gen2::kInputsImageOffset);
    take(m_outputs, gen2::kKvrOutputsImageOffset);
    take(m_comms, gen2::kCommsImageOffset);
}

void CCfgConvert_KVR_16_to_17::AddFollowUpConversions(FollowUpConversions& list)
{
    // The importer is given the version 16 sections that Build copied, so Build has to run first.
    // Until then the buffers hold zeros.
    list.push_back(std::make_unique<CGen2toGen3Importer>(GetKvrImportTraits(), m_inputs, m_outputs, m_comms));
}
