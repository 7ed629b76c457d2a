/*
 * Checks the engine log file format by writing pairs to a string stream, looking at bytes at known
 * offsets and reading them back. Pairs makes records that differ from one another and Written
 * turns them into file bytes. The failure tests then patch those bytes with SetInt32At and check
 * both the exception and how many pairs were appended before it.
 */
#include "setup/enginelog/engine_log_file.h"

#include "foundation/file_exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

// Each chunk starts with 16 bytes: an eight-byte tag, the version at 8 and the length at 12. That
// length includes the 16 bytes themselves, so the file header gives 256, settings 16 + 174 = 190
// and data 16 + 816 = 832.
constexpr std::size_t kHeaderBytes = 16 + 240;
constexpr std::size_t kPairBytes = 16 + 174 + 16 + 816;
constexpr std::size_t kCountAt = 16 + 64;

// Values depend on the pair's index so that mixed-up pairs are noticed: word 5 of pair 2 is 2005.
// Zeroing first gives the untouched bytes a known value for memcmp.
EngineLogPairs Pairs(int count)
{
    EngineLogPairs pairs(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::memset(static_cast<void*>(&pairs[i]), 0, sizeof pairs[i]);
        pairs[i].first.Count = 2;
        pairs[i].first.Conditions[1].Channel = static_cast<std::int16_t>(100 + i);
        pairs[i].first.Reserved[0] = static_cast<std::uint8_t>(0xA0 + i);
        pairs[i].first.Reserved[3] = 0x5C;
        pairs[i].second.Words[0] = 0xDEADBEEFu - static_cast<std::uint32_t>(i);
        for (int w = 1; w < engine_log::kDataWords; ++w)
            pairs[i].second.Words[w] = static_cast<std::uint32_t>(1000 * i + w);
    }
    return pairs;
}

std::string Written(const EngineLogPairs& pairs)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteEngineLogFile(pairs, out);
    return out.str();
}

// Copies the bytes because a field may lie at an unaligned offset, such as 256 + 190 + 12 = 458.
std::int32_t Int32At(const std::string& bytes, std::size_t at)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void SetInt32At(std::string& bytes, std::size_t at, std::int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// The halves are compared separately, which keeps padding between them out of the result.
bool Equal(const EngineLogPair& a, const EngineLogPair& b)
{
    return std::memcmp(&a.first, &b.first, sizeof a.first) == 0
        && std::memcmp(&a.second, &b.second, sizeof a.second) == 0;
}

TEST(EngineLogFile, FourPairsWriteTheDocumentedLayoutAndReadBackEqual)
{
    const EngineLogPairs pairs = Pairs(4);
    const std::string bytes = Written(pairs);
    // 256 for the header and 4 * 1022 for the pairs.
    ASSERT_EQ(bytes.size(), 4344u);
    // The explicit length keeps the zero byte in the comparison; a plain literal would end before
    // it.
    EXPECT_EQ(bytes.substr(0, 8), std::string("ENGLOG_\0", 8));
    EXPECT_EQ(Int32At(bytes, 8), 1);
    EXPECT_EQ(Int32At(bytes, 12), 256);
    EXPECT_EQ(bytes.substr(16, 16), std::string("Engine log file\0", 16));
    // The count is of chunks, header included: 1 + 2 * 4 = 9.
    EXPECT_EQ(Int32At(bytes, kCountAt), 9);
    EXPECT_EQ(static_cast<unsigned char>(bytes[16 + 70]), 0x1A);
    EXPECT_EQ(bytes.substr(kHeaderBytes, 8), std::string("ENGLOGS\0", 8));
    EXPECT_EQ(Int32At(bytes, kHeaderBytes + 12), 190);
    EXPECT_EQ(bytes.substr(kHeaderBytes + 190, 8), std::string("ENGLOGD\0", 8));
    EXPECT_EQ(Int32At(bytes, kHeaderBytes + 190 + 12), 832);

    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    EngineLogPairs read;
    ReadEngineLogFile(read, in);
    ASSERT_EQ(read.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Equal(read[i], pairs[i])) << "pair " << i << ": reserved bytes and word 0 included";
}

TEST(EngineLogFile, ACountOf1HoldsNoPairs)
{
    std::string bytes = Written(Pairs(2));
    SetInt32At(bytes, kCountAt, 1);
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    EngineLogPairs read;
    ReadEngineLogFile(read, in);
    EXPECT_TRUE(read.empty()) << "what follows the last counted pair is not read";
    EXPECT_EQ(GetEngineLogFileTypeName(), "Engine Log");
    EXPECT_EQ(GetEngineLogFileExtension('1'), "EL1");
}

TEST(EngineLogFile, DamagedFilesAreRefusedKeepingThePairsReadBefore)
{
    const std::string good = Written(Pairs(3));
    // Puts the first pair's data chunk before its settings chunk; the sizes still add up, so only
    // the order is wrong.
    std::string swapped = good.substr(0, kHeaderBytes) + good.substr(kHeaderBytes + 190, 832)
        + good.substr(kHeaderBytes, 190) + good.substr(kHeaderBytes + kPairBytes);
    std::string countPastEnd = good;
    SetInt32At(countPastEnd, kCountAt, 9);
    std::string hugeCount = good;
    // Three pairs must still be read before the stream runs out, so the count cannot be used as a
    // size to allocate.
    SetInt32At(hugeCount, kCountAt, 0x7FFFFFFF);
    std::string zeroCount = good;
    SetInt32At(zeroCount, kCountAt, 0);
    std::string evenCount = good; // a damaged count: the last pass finds no pair
    // Three pairs make a count of 7, so 8 promises one more chunk than the file holds.
    SetInt32At(evenCount, kCountAt, 8);
    std::string badVersionAndLength = good;
    // Both fields of the second pair's settings chunk are wrong; the version exception shows which
    // is checked first.
    SetInt32At(badVersionAndLength, kHeaderBytes + kPairBytes + 8, 2);
    SetInt32At(badVersionAndLength, kHeaderBytes + kPairBytes + 12, 191);
    std::string badLength = good;
    // The first pair's settings chunk is good, yet nothing is appended: a pair counts only once
    // both its chunks are read.
    SetInt32At(badLength, kHeaderBytes + 190 + 12, 833);
    std::string badFileTag = good;
    badFileTag[6] = 'X';

    const struct {
        const char* Name;
        // A reference, so the strings above must outlive the array. The empty temporary in the
        // last case does too, as brace initialization of an aggregate extends its life.
        const std::string& Bytes;
        bool Version;
        std::size_t Appended;
    } cases[] = {
        {"swapped chunks", swapped, false, 0},
        {"count 9 over three pairs", countPastEnd, false, 3},
        {"a huge count", hugeCount, false, 3},
        {"count 0", zeroCount, false, 0},
        {"an even count", evenCount, false, 3},
        {"version before length", badVersionAndLength, true, 1},
        {"data chunk length", badLength, false, 0},
        {"file tag", badFileTag, false, 0},
        {"empty file", std::string(), false, 0},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.Bytes, std::ios::in | std::ios::binary);
        EngineLogPairs read;
        if (c.Version)
            EXPECT_THROW(ReadEngineLogFile(read, in), EFileVersion) << c.Name;
        else
            EXPECT_THROW(ReadEngineLogFile(read, in), EFileFormat) << c.Name;
        EXPECT_EQ(read.size(), c.Appended) << c.Name;
    }
}

} // namespace
