/*
 * Builds small sector images whose sample values are known, runs them through BuildChannels or the
 * whole WriteLoggedDataFile conversion, and compares what comes out with what went in, byte for
 * byte and by CRC. The DecoderTest fixture holds the logging block, the image path and the
 * per-channel sample counters: WriteImage advances the counters, and later checks use them as
 * expected sizes. Image records lie newest first, while the output must run oldest first, channel
 * after channel. A channel is given its start and entry by Init, is optionally pointed at the
 * output, takes its samples, and is then copied when the output stands exactly at its start.
 */
#include "logging/sector_decoder.h"

#include "foundation/file_exceptions.h"
#include "logging/log_conversion.h"
#include "logging/log_image.h"
#include "logging/logging_rates.h"
#include "platform/positioned_file.h"
#include "tests/support/scripted_prompts.h"

#include <QTemporaryDir>

#include "tests/comms/comms_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Written here bit by bit, apart from the program's table.
std::uint32_t ReferenceCrc32(const std::uint8_t* data, std::size_t size)
{
    // The register starts as all ones and is inverted at the end, so no data at all gives 0.
    // CLogFileVar::GetCrc returns the register before that last inversion, which is why callers
    // compare this result with ~GetCrc().
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction turns the low bit into a mask: 1 becomes 0xFFFFFFFF and lets the
        // polynomial through, 0 stays 0 and leaves a plain shift.
        for (int b = 0; b < 8; ++b)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// One row of the channel table. inSlot and perSlot restate by hand what the rate code means to the
// program, so the layout made from them checks the rate table instead of repeating it. A frame has
// 1000 slots, which gives the four rows 1, 10, 4000 and 2500 samples a frame.
struct Channel {
    std::int16_t id, code;
    bool wide;
    // Slots of a frame the channel is in and its samples in each.
    bool (*inSlot)(std::uint32_t);
    std::uint32_t perSlot;
};

// 16 bits at code 0, 32 bits at code 3, 16 bits at code 15, 32 bits at code 12.
const Channel kChannels[] = {
    {101, 0, false, [](std::uint32_t t) { return t == 0; }, 1},
    {102, 3, true, [](std::uint32_t t) { return t % 100 == 0; }, 1},
    {103, 15, false, [](std::uint32_t) { return true; }, 4},
    {104, 12, true, [](std::uint32_t t) { return t % 2 == 0; }, 5},
};
// Words in one frame: 1 for the first channel, 10 samples of two words, 1000 slots of 4 words, and
// 500 slots of 5 samples of two words, 9021 in all. SetUp checks this sum against WordsPerFrame.
constexpr std::uint32_t kWords = 1 + 10 * 2 + 1000 * 4 + 500 * 5 * 2;
constexpr std::uint32_t kFramesPerSector = 2;
// A 256-byte header, two frames of 18042 bytes and 6 bytes left over, 36346 in all. The odd tail
// makes sure that a sector need not end where its last frame does.
constexpr std::uint32_t kSector = 256 + kFramesPerSector * kWords * 2 + 6;

struct DecoderTest : ::testing::Test {
    QTemporaryDir dir;
    std::string imagePath = dir.filePath("logimage.001").toStdString();
    // Zero-filled, so whatever a test does not write reads as 0; SetUp fills in the four entries
    // and the words per frame but leaves the channel count at 0.
    std::vector<std::uint8_t> logging = std::vector<std::uint8_t>(logging_block::kBytes, 0);
    // Owns the channels, while normal holds plain pointers to them for the decoder. The two must
    // be cleared and filled together.
    std::vector<std::unique_ptr<CLogFileVar>> vars;
    std::vector<ILogFileVar*> normal;
    // Samples written so far for each channel. PutFrame counts on from here across frames and
    // sectors, so after one WriteImage the values are the totals for the three sectors: 6, 60,
    // 24000 and 15000.
    std::uint32_t next[4] = {};

    void SetUp() override
    {
        // Each entry gets only its id, rate code, slot mask and width. The mask is taken from
        // LogRateMasks by rate code so that it agrees with the code beside it.
        for (int i = 0; i < 4; ++i) {
            std::uint8_t* e = logging.data() + logging_block::kNormalEntries + i * logging_block::kEntryBytes;
            const Channel& c = kChannels[i];
            const std::uint16_t mask = LogRateMasks[static_cast<std::size_t>(c.code)];
            const std::int16_t wide = c.wide ? 1 : 0;
            std::memcpy(e + logging_block::kEntryChannel, &c.id, 2);
            std::memcpy(e + logging_block::kEntryRateCode, &c.code, 2);
            std::memcpy(e + logging_block::kEntryMask, &mask, 2);
            std::memcpy(e + logging_block::kEntryWide, &wide, 2);
        }
        // A mismatch here is fatal and keeps the test body from running, since every sector offset
        // below is worked out from kWords.
        const std::int32_t words = WordsPerFrame(logging.data() + logging_block::kNormalEntries, 4);
        ASSERT_EQ(words, static_cast<std::int32_t>(kWords));
        std::memcpy(logging.data() + logging_block::kNormalWordsPerFrame, &words, 4);
    }

    // One frame laid out slot by slot; each channel counts its own samples.
    void PutFrame(std::vector<std::uint16_t>& out)
    {
        // Slots are the outer loop and channels the inner one, so the samples of different
        // channels interleave in table order. Slot 0 takes 17 words: 1, then 2, then 4, then 10.
        // Slot 1 takes only the 4 words of the third channel.
        for (std::uint32_t t = 0; t < 1000; ++t) {
            for (int j = 0; j < 4; ++j) {
                if (!kChannels[j].inSlot(t))
                    continue;
                for (std::uint32_t s = 0; s < kChannels[j].perSlot; ++s) {
                    // The channel number sits above bit 20 and the running count below it, so a
                    // wide sample that is misplaced or credited to the wrong channel shows at
                    // once. Sample 3 of the second channel is 0x200003.
                    const std::uint32_t value = (std::uint32_t(j + 1) << 20) + next[j]++;
                    if (kChannels[j].wide) {
                        // The high half goes into the image first. The checks read the output back
                        // as a native 32-bit integer, so the decoder has to join the two words in
                        // this order.
                        out.push_back(static_cast<std::uint16_t>(value >> 16));
                        out.push_back(static_cast<std::uint16_t>(value));
                    } else {
                        // Narrow samples keep 15 bits, which drops the channel number and leaves
                        // the count. They can therefore not be 0xFFFF, the mark of a missing
                        // sample. The longest narrow channel has 24000 samples, below 32768, so
                        // its count does not wrap either.
                        out.push_back(static_cast<std::uint16_t>(value & 0x7FFF));
                    }
                }
            }
        }
    }

    // Three sectors, oldest first in time, stored newest first.
    void WriteImage()
    {
        std::vector<std::vector<std::uint8_t>> sectors;
        for (int s = 0; s < 3; ++s) {
            // A record is 12 bytes of its own header followed by the sector. The 0x5A filler stays
            // in each byte not set below, the 6 at the end included, so a read from the wrong
            // place gives values that fail the comparison.
            std::vector<std::uint8_t> record(kSector + 12, 0x5A);
            const std::uint32_t kind = 0, frames = kFramesPerSector, sequence = 40 + static_cast<std::uint32_t>(s);
            std::memcpy(record.data(), &kind, 4);
            std::memcpy(record.data() + 4, &frames, 4);
            // The sequence number lies 8 bytes into the sector, past the 12-byte record header.
            // The sectors get 40, 41 and 42 in order of time.
            std::memcpy(record.data() + 12 + 8, &sequence, 4);
            std::vector<std::uint16_t> words;
            for (std::uint32_t f = 0; f < frames; ++f)
                PutFrame(words);
            std::memcpy(record.data() + 12 + 256, words.data(), words.size() * 2);
            sectors.push_back(record);
        }
        PositionedFile file;
        ASSERT_TRUE(file.Open(imagePath, PositionedFile::OpenWrite | PositionedFile::OpenCreate));
        std::int64_t at = 0;
        // Sequence 42 lands at offset 0 and 40 in the last record. The counters have already run
        // from oldest to newest, so a decode that followed the file order would put the sample
        // counts out of sequence.
        for (int s = 2; s >= 0; --s) {
            file.WriteAt(sectors[static_cast<std::size_t>(s)].data(), sectors[static_cast<std::size_t>(s)].size(), at);
            at += static_cast<std::int64_t>(sectors[static_cast<std::size_t>(s)].size());
        }
    }

    // Lays the four channels end to end from start: Init returns the bytes a channel takes for the
    // given frames, and the next one begins right after it. The result is the end of the last
    // channel. Channels are appended to vars and normal, so a second call in one test needs both
    // emptied first.
    std::uint32_t MakeVars(std::uint32_t start, std::uint32_t frames, std::uint32_t budget)
    {
        for (int i = 0; i < 4; ++i) {
            vars.push_back(std::make_unique<CLogFileVar>(static_cast<std::int16_t>(i), 4096, 512, budget,
                                                         dir.path().toStdString()));
            start += vars.back()->Init(start, logging.data() + logging_block::kNormalEntries +
                                                  i * logging_block::kEntryBytes,
                                       frames);
            normal.push_back(vars.back().get());
        }
        return start;
    }
};

} // namespace

TEST_F(DecoderTest, SyntheticImageGivesContiguousTimeOrderedSamples)
{
    // Must come before the checks on next, which hold nothing until the frames have been made.
    WriteImage();
    const std::uint32_t dataStart = 1000;
    const std::uint32_t frames = 3 * kFramesPerSector;
    // A small budget: the faster channels spill to their temporary files.
    const std::uint32_t end = MakeVars(dataStart, frames, 8192);
    const std::string outPath = dir.filePath("out.ld").toStdString();
    CSafeFileHandle out;
    ASSERT_TRUE(out.Open(outPath, PositionedFile::OpenRead | PositionedFile::OpenWrite | PositionedFile::OpenCreate));
    // The output has to stand at the first channel's start before anything is copied, so the gap
    // from 0 to 1000 is filled here.
    out.WritePadding(dataStart, nullptr);
    LdVideoSync sync;
    SectorDecodeInputs in {imagePath, kSector, logging.data(), 3, true};
    BuildChannels(in, normal, {}, sync, out, nullptr);
    // Six frames of 2 + 40 + 8000 + 10000 bytes make 108252, so both the promised end and the
    // final position are 109252.
    EXPECT_EQ(out.Tell(), end);
    EXPECT_EQ(sync.firstSequence, 40u);
    EXPECT_EQ(sync.highestSequence, 42u);
    EXPECT_EQ(sync.framesOfHighest, kFramesPerSector);
    // The third channel collects 48000 bytes against a budget of 8192 and has to spill; the first
    // has 12 bytes and stays in memory.
    EXPECT_TRUE(vars[2]->Spilled());
    EXPECT_FALSE(vars[0]->Spilled());

    // Read back as a reader of the file would: each channel from its start.
    PositionedFile file;
    ASSERT_TRUE(file.Open(outPath, PositionedFile::OpenRead));
    std::uint32_t at = dataStart;
    for (int j = 0; j < 4; ++j) {
        const CLogFileVar& var = *vars[static_cast<std::size_t>(j)];
        EXPECT_EQ(var.GetDataStart(), at) << j;
        const std::uint32_t size = var.GetDataEnd() - var.GetDataStart();
        const std::uint32_t sampleSize = kChannels[j].wide ? 4 : 2;
        const std::uint32_t samples = next[j];
        // Two independent counts meet here: the bytes the channel says it wrote, and the samples
        // the writer put into the image. The next check ties the same number to the rate table,
        // for instance 4000 x 6 = 24000. Both are fatal because the reads below depend on the
        // size.
        ASSERT_EQ(size, samples * sampleSize) << j;
        ASSERT_EQ(samples, LogRates[static_cast<std::size_t>(kChannels[j].code)] * frames) << j;
        std::vector<std::uint8_t> bytes(size);
        ASSERT_EQ(file.ReadAt(bytes.data(), size, at), size);
        for (std::uint32_t n = 0; n < samples; ++n) {
            // Cleared first because a narrow sample fills only two of the four bytes.
            std::uint32_t value = 0;
            std::memcpy(&value, bytes.data() + n * sampleSize, sampleSize);
            const std::uint32_t expected = (std::uint32_t(j + 1) << 20) + n;
            ASSERT_EQ(value, kChannels[j].wide ? expected : (expected & 0x7FFF)) << "channel " << j << " sample " << n;
        }
        // The CRC is taken again over the bytes as they lie in the file, so it covers the stored
        // byte order as well as the values.
        EXPECT_EQ(~var.GetCrc(), ReferenceCrc32(bytes.data(), bytes.size())) << j;
        at += size;
    }
}

TEST_F(DecoderTest, SpilledChannelKeepsTheSameBytes)
{
    WriteImage();
    // The same channels with room for everything in memory, then spilled to
    // their temporary files, then spilled straight into the output.
    std::vector<std::vector<std::uint8_t>> outputs;
    // The first budget, 4 MiB, holds the largest channel's 60000 bytes many times over, while 8192
    // does not hold even the 48000 of the third. Each run writes a file of its own, named after
    // its settings.
    const struct {
        std::uint32_t budget;
        bool direct;
    } runs[] = {{4u << 20, false}, {8192u, false}, {8192u, true}};
    for (const auto& run : runs) {
        // The channels keep their totals and positions from a run, so each run starts from new
        // ones.
        vars.clear();
        normal.clear();
        std::fill(std::begin(next), std::end(next), 0u);
        MakeVars(0, 6, run.budget);
        const std::string outPath = dir.filePath(QString("o%1%2.ld").arg(run.budget).arg(run.direct)).toStdString();
        CSafeFileHandle out;
        ASSERT_TRUE(out.Open(outPath, PositionedFile::OpenRead | PositionedFile::OpenWrite | PositionedFile::OpenCreate));
        // Set before the decode, since samples begin to leave the buffers while it is still
        // running.
        if (run.direct)
            for (auto& var : vars)
                var->SetDirectOutput(&out);
        LdVideoSync sync;
        BuildChannels({imagePath, kSector, logging.data(), 3, true}, normal, {}, sync, out, nullptr);
        // With direct output the whole channel fits in the room Init reserved, so it goes over its
        // budget without needing a temporary file. DirectBytes tells the two ways apart.
        EXPECT_EQ(vars[2]->Spilled(), run.budget == 8192u && !run.direct);
        EXPECT_EQ(vars[2]->DirectBytes() > 0, run.direct);
        std::vector<std::uint8_t> bytes(out.GetSize());
        out.Seek(0);
        out.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr, true);
        outputs.push_back(bytes);
    }
    // The first run is the reference: where the samples waited in between must not change a single
    // output byte.
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(outputs[0], outputs[2]);
}

// A channel with more samples than the room it was given: what fits goes
// straight to the output, the rest through its temporary file, and the
// output holds them all in order.
TEST_F(DecoderTest, DirectSpillPastItsRoomGoesOnThroughTheTemporaryFile)
{
    // Used without the decoder, so that more samples can be fed than the frame count given to Init
    // allows for.
    CLogFileVar var(0, 4096, 512, 8192, dir.path().toStdString());
    // Room for 100 frames of one sample each: 200 bytes, less than one buffer.
    const std::uint32_t start = 64;
    std::vector<std::uint8_t> entry(logging_block::kEntryBytes, 0);
    const std::int16_t id = 9, code = 6;
    std::memcpy(entry.data() + logging_block::kEntryChannel, &id, 2);
    std::memcpy(entry.data() + logging_block::kEntryRateCode, &code, 2);
    const std::uint32_t room = var.Init(start, entry.data(), 100);
    // Rate code 6 is 100 samples a frame, so 100 frames of 2-byte samples reserve 20000 bytes,
    // from 64 up to 20064.
    ASSERT_EQ(room, 100u * 100u * 2u);
    const std::string outPath = dir.filePath("over.ld").toStdString();
    CSafeFileHandle out;
    ASSERT_TRUE(out.Open(outPath, PositionedFile::OpenRead | PositionedFile::OpenWrite | PositionedFile::OpenCreate));
    out.WritePadding(start, nullptr);
    // Comes after the padding, so that the output already reaches the channel's start when the
    // first direct bytes are written.
    var.SetDirectOutput(&out);
    // 30000 samples, or 60000 bytes, three times the room. The step of 13 is odd, so the 16-bit
    // values do not repeat within 65536 samples, and a lost, doubled or swapped block cannot go
    // unnoticed.
    std::vector<std::uint16_t> samples(3 * room / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint16_t>(i * 13 + 1);
    var.AddSamples16(samples.data(), samples.size());
    var.CopyToLogFile(out);
    // All three must hold together: something went out directly, no more than the 20000 reserved
    // bytes did, and the rest took the temporary file. A channel that sent everything one way
    // would fail one of them.
    EXPECT_GT(var.DirectBytes(), 0u);
    EXPECT_LE(var.DirectBytes(), room);
    EXPECT_TRUE(var.Spilled());
    EXPECT_EQ(var.GetDataStart(), start);
    // The end follows the samples actually stored, not the room: 64 + 60000 = 60064.
    EXPECT_EQ(var.GetDataEnd(), start + 2 * samples.size());
    EXPECT_EQ(out.Tell(), var.GetDataEnd());
    std::vector<std::uint16_t> back(samples.size());
    out.Seek(start);
    out.Read(back.data(), static_cast<std::uint32_t>(2 * back.size()), nullptr, true);
    EXPECT_EQ(back, samples);
    EXPECT_EQ(~var.GetCrc(), ReferenceCrc32(reinterpret_cast<const std::uint8_t*>(samples.data()), 2 * samples.size()));
}

// A channel of another kind: it sees every frame begin and end, and each
// of its samples inside the frame it came in.
class RecordingVar final : public ILogFileVar {
public:
    // Borrows both the entry and the call list, which have to outlive the object. Several
    // instances share one list, and that is what makes the order of calls between channels
    // visible.
    RecordingVar(const std::uint8_t* entry, std::vector<std::string>& calls, int id)
        : m_entry(entry), m_calls(calls), m_id(id)
    {
    }
    void AddSample16(std::uint16_t sample) override { Add(sample); }
    void AddSample32(const std::uint8_t*, std::uint32_t sample) override { Add(sample); }
    const std::vector<LdDeviceEvent>& GetLogFileEvents() const override { return m_events; }
    void CopyToLogFile(CSafeFileHandle&) override {}
    void CloseIntermediateFile() override {}
    void BeginFrame() override { m_calls.push_back("begin " + std::to_string(m_id)); }
    void EndFrame() override { m_calls.push_back("end " + std::to_string(m_id)); }
    const std::uint8_t* GetLogInfo() const override { return m_entry; }
    // Width, rate code and mask come from the real entry, so the decoder sees the same layout as
    // with CLogFileVar; the size, bound and position getters below just return 0.
    bool Is32Bit() const override { return Field(logging_block::kEntryWide) != 0; }
    std::int16_t GetRateCode() const override { return Field(logging_block::kEntryRateCode); }
    std::uint32_t GetDataSize() const override { return 0; }
    std::int32_t GetMin() const override { return 0; }
    std::int32_t GetMax() const override { return 0; }
    std::uint32_t GetCrc() const override { return 0; }
    std::uint32_t GetDataStart() const override { return 0; }
    std::uint32_t GetDataEnd() const override { return 0; }
    std::int32_t GetRateMask() const override { return Field(logging_block::kEntryMask); }
    std::vector<std::uint32_t> samples;

private:
    // Copies the two bytes out instead of casting the pointer, because an entry is a plain byte
    // array and promises no alignment.
    std::int16_t Field(std::size_t at) const
    {
        std::int16_t v = 0;
        std::memcpy(&v, m_entry + at, 2);
        return v;
    }
    // Keeps every sample but logs a run of them as one "samples" line, whichever channels they
    // belong to. A frame of 6511 samples thus leaves a single line, and a begin or end call in the
    // middle of them would split it into two.
    void Add(std::uint32_t sample)
    {
        samples.push_back(sample);
        if (m_calls.empty() || m_calls.back() != "samples")
            m_calls.push_back("samples");
    }
    const std::uint8_t* m_entry;
    std::vector<std::string>& m_calls;
    int m_id;
    std::vector<LdDeviceEvent> m_events;
};

TEST_F(DecoderTest, OtherChannelKindsSeeEveryFrame)
{
    WriteImage();
    // Declared before the channels that refer to it, so it is destroyed after them.
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<RecordingVar>> fakes;
    for (int i = 0; i < 4; ++i) {
        fakes.push_back(std::make_unique<RecordingVar>(
            logging.data() + logging_block::kNormalEntries + i * logging_block::kEntryBytes, calls, i));
        normal.push_back(fakes.back().get());
    }
    CSafeFileHandle out;
    ASSERT_TRUE(out.Open(dir.filePath("out.ld").toStdString(),
                         PositionedFile::OpenRead | PositionedFile::OpenWrite | PositionedFile::OpenCreate));
    LdVideoSync sync;
    BuildChannels({imagePath, kSector, logging.data(), 3, true}, normal, {}, sync, out, nullptr);
    // All channels begin before the first sample of a frame and all end after its last, in table
    // order. Repeated for six frames this gives 54 lines, and a frame boundary missed between
    // sectors would change the sequence.
    const std::vector<std::string> frame = {"begin 0", "begin 1", "begin 2", "begin 3", "samples",
                                            "end 0",   "end 1",   "end 2",   "end 3"};
    std::vector<std::string> expected;
    for (std::uint32_t f = 0; f < 3 * kFramesPerSector; ++f)
        expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(calls, expected);
    for (int j = 0; j < 4; ++j) {
        const auto& got = fakes[static_cast<std::size_t>(j)]->samples;
        // Fatal on purpose: the loop below indexes by the size received, and its expected values
        // start from the count 0 in the oldest sector.
        ASSERT_EQ(got.size(), next[j]) << j;
        for (std::uint32_t n = 0; n < got.size(); ++n) {
            const std::uint32_t value = (std::uint32_t(j + 1) << 20) + n;
            ASSERT_EQ(got[n], kChannels[j].wide ? value : (value & 0x7FFF)) << "channel " << j << " sample " << n;
        }
    }
}

TEST_F(DecoderTest, PacketMapFollowsTheRateTable)
{
    // The map is built from the channels alone, so no image is written here. One frame is enough
    // because the map describes a single frame.
    MakeVars(0, 1, 8192);
    // Gives each word of a frame the number of the channel it starts a sample for, counted from 1.
    // Zero marks the second word of a 32-bit sample, which is fetched together with the word
    // before it.
    const auto map = BuildPacketMap(normal, kWords);
    // Slot 0: A, B (two words, second unowned), C x4, D x5 (pairs).
    const std::vector<std::uint16_t> head = {1, 2, 0, 3, 3, 3, 3, 4, 0, 4, 0, 4, 0, 4, 0, 4, 0, 3, 3, 3, 3, 3};
    // The 22 words compared cover the 17 of slot 0, the 4 of slot 1, where only the third channel
    // is present, and the first word of slot 2.
    EXPECT_EQ(std::vector<std::uint16_t>(map.begin(), map.begin() + static_cast<long>(head.size())), head);
    // Index 0 collects the unowned words. The other four must match the samples per frame, so a
    // 32-bit sample counts once: 2500, although it fills 5000 words.
    std::uint32_t owned[5] = {};
    for (const std::uint16_t owner : map)
        ++owned[owner];
    EXPECT_EQ(owned[1], 1u);
    EXPECT_EQ(owned[2], 10u);
    EXPECT_EQ(owned[3], 4000u);
    EXPECT_EQ(owned[4], 2500u);
}

TEST(LogFileVar, StatisticsEventsAndOrder)
{
    QTemporaryDir dir;
    std::vector<std::uint8_t> logging(logging_block::kBytes, 0);
    // Makes a bare entry with id, rate code and width. The mask stays 0, as these channels are fed
    // by hand and not through the decoder.
    auto entry = [](std::int16_t id, std::int16_t code, bool wide) {
        std::vector<std::uint8_t> e(logging_block::kEntryBytes, 0);
        const std::int16_t w = wide ? 1 : 0;
        std::memcpy(e.data() + logging_block::kEntryChannel, &id, 2);
        std::memcpy(e.data() + logging_block::kEntryRateCode, &code, 2);
        std::memcpy(e.data() + logging_block::kEntryWide, &w, 2);
        return e;
    };
    const auto narrow = entry(10, 3, false);
    CLogFileVar empty(0, 4096, 512, 8192, dir.path().toStdString());
    // Rate code 3 is 10 samples a frame, so 5 frames reserve 100 bytes. The reservation alone must
    // not show up in the file, as the checks after the copy confirm.
    EXPECT_EQ(empty.Init(64, narrow.data(), 5), 10u * 5 * 2);
    // Before the first sample the bounds stand crossed, at the ends of the 16-bit range, so that
    // the first real value replaces both. A channel without any keeps them.
    EXPECT_EQ(empty.GetMin(), 32767);
    EXPECT_EQ(empty.GetMax(), -32768);
    CSafeFileHandle out;
    ASSERT_TRUE(out.Open(dir.filePath("o.ld").toStdString(),
                         PositionedFile::OpenRead | PositionedFile::OpenWrite | PositionedFile::OpenCreate));
    out.WritePadding(64, nullptr);
    empty.CopyToLogFile(out);
    EXPECT_EQ(empty.GetDataStart(), 64u);
    // Start and end are equal because no sample came, although 100 bytes were reserved; the CRC is
    // that of no data.
    EXPECT_EQ(empty.GetDataEnd(), 64u);
    EXPECT_EQ(~empty.GetCrc(), 0u);

    // -1 is stored but left out of smallest and largest.
    CLogFileVar values(1, 4096, 512, 8192, dir.path().toStdString());
    values.Init(64, narrow.data(), 1);
    // As signed values these are 5, -1 and -2, which gives bounds of -2 and 5.
    for (const std::uint16_t v : {std::uint16_t(5), std::uint16_t(0xFFFF), std::uint16_t(0xFFFE)})
        values.AddSample16(v);
    EXPECT_EQ(values.GetMin(), -2);
    EXPECT_EQ(values.GetMax(), 5);
    // The empty channel took nothing: this one must start at 64 too, not later.
    out.WritePadding(4, nullptr);
    // The output now stands at 68 while the channel was placed at 64. Copying must throw instead
    // of writing samples where the channel's recorded start does not point.
    try {
        values.CopyToLogFile(out);
        ADD_FAILURE() << "copied out of order";
    } catch (const EFileWrite& e) {
        EXPECT_NE(std::string(e.what()).find("Attempting to write CLogFileVar out of order"), std::string::npos);
    }

    // Device uptime at 10 per second: 1000, 1100, 1200 run on; 5000 starts anew.
    const std::int16_t uptime = 20;
    // The id put here is the one the wide entry below carries. The block goes along with each
    // AddSample32 call, so this field has to be set before the first sample for the channel to be
    // taken as the uptime.
    std::memcpy(logging.data() + 19856, &uptime, 2);
    const auto wide = entry(20, 3, true);
    CLogFileVar clock(2, 4096, 512, 8192, dir.path().toStdString());
    clock.Init(0, wide.data(), 1);
    // The crossed starting bound follows the sample width: a 32-bit channel begins at the end of
    // the 32-bit range.
    EXPECT_EQ(clock.GetMin(), 2147483647);
    for (const std::uint32_t v : {1000u, 1100u, 1200u, 5000u})
        clock.AddSample32(logging.data(), v);
    const auto& events = clock.GetLogFileEvents();
    ASSERT_EQ(events.size(), 4u);
    // The events come in pairs, type 0 opening a run and type 1 closing it. The first run goes
    // from 1000 to 1200, so it closes at index 200. The next opens one 100-step later, at 300,
    // whatever the jump in uptime, and having one sample it closes at 300 too.
    const std::int32_t indices[] = {0, 200, 300, 300};
    const std::int16_t types[] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(events[static_cast<std::size_t>(i)].index, indices[i]) << i;
        EXPECT_EQ(events[static_cast<std::size_t>(i)].type, types[i]) << i;
    }
    // The closing event carries the last uptime of its run.
    EXPECT_EQ(events[1].rtc, 1200);
    EXPECT_EQ(events[3].rtc, 5000);
}

// A run of samples stored at once gives what one at a time gives, across
// the buffer boundary and with missing samples (-1) at the extremes.
TEST(LogFileVar, RunOfSamplesMatchesOneAtATime)
{
    QTemporaryDir dir;
    std::vector<std::uint8_t> entry(logging_block::kEntryBytes, 0);
    const std::int16_t id = 10, code = 3;
    std::memcpy(entry.data() + logging_block::kEntryChannel, &id, 2);
    std::memcpy(entry.data() + logging_block::kEntryRateCode, &code, 2);
    // A set of samples with the bounds worked out by hand, so that two channels agreeing on a
    // wrong bound would still fail.
    struct Case {
        const char* name;
        std::vector<std::uint16_t> samples;
        std::int32_t smallest, largest;
    };
    // 10000 bytes against a budget of 8192, so the samples cannot all stay in the buffers.
    std::vector<std::uint16_t> many(5000);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<std::uint16_t>(i % 7 == 0 ? 0xFFFF : i * 13 + 0x7000);
    // Puts the one lowest value at byte 8642 and, below, the one highest at byte 2468, so the
    // bounds have to be carried across the buffer change. Neither index is a multiple of 7, so no
    // missing sample is overwritten.
    many[4321] = 0x8000;
    many[1234] = 0x7FFF;
    const Case cases[] = {
        {"only missing", std::vector<std::uint16_t>(9, 0xFFFF), 32767, -32768},
        {"extremes", {0xFFFF, 0x8000, 0x7FFF, 0xFFFF, 0}, -32768, 32767},
        {"past one buffer", many, -32768, 32767},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> outputs[2];
        CLogFileVar one(0, 4096, 512, 8192, dir.path().toStdString());
        CLogFileVar run(1, 4096, 512, 8192, dir.path().toStdString());
        one.Init(0, entry.data(), 1);
        run.Init(0, entry.data(), 1);
        // One channel takes the samples singly, the other in pieces of 1, 3, 9, 27, 81, 243, 729,
        // 185 and so on. Since 3 and 1001 have no common factor the piece length cannot become 0,
        // and the loop below moves on each time; the last piece is cut to what is left.
        for (const std::uint16_t v : c.samples)
            one.AddSample16(v);
        // In uneven pieces, so that the pieces meet the buffer ends anywhere.
        for (std::size_t at = 0, piece = 1; at < c.samples.size(); at += piece, piece = piece * 3 % 1001)
            run.AddSamples16(c.samples.data() + at, std::min(piece, c.samples.size() - at));
        // Picks the file name and the result slot: 0 for single samples, 1 for pieces.
        int k = 0;
        for (CLogFileVar* var : {&one, &run}) {
            CSafeFileHandle out;
            ASSERT_TRUE(out.Open(dir.filePath(QString("%1.ld").arg(k)).toStdString(),
                                 PositionedFile::OpenRead | PositionedFile::OpenWrite | PositionedFile::OpenCreate));
            // Both channels were placed at 0, which is where a newly made file stands, so no
            // padding is needed.
            var->CopyToLogFile(out);
            outputs[k].resize(out.GetSize());
            out.Seek(0);
            out.Read(outputs[k].data(), static_cast<std::uint32_t>(outputs[k].size()), nullptr, true);
            EXPECT_EQ(var->GetMin(), c.smallest) << c.name;
            EXPECT_EQ(var->GetMax(), c.largest) << c.name;
            ++k;
        }
        // Missing samples are left out of the bounds but not out of the file, so the size counts
        // all of them.
        EXPECT_EQ(outputs[0].size(), c.samples.size() * 2) << c.name;
        EXPECT_EQ(outputs[0], outputs[1]) << c.name;
        // Both values come from the same getter, so neither needs the final inversion.
        EXPECT_EQ(one.GetCrc(), run.GetCrc()) << c.name;
        EXPECT_EQ(one.Spilled(), run.Spilled()) << c.name;
    }
}

TEST(LogFileVar, BudgetFromMemoryAndChannels)
{
    std::vector<std::uint8_t> logging(logging_block::kBytes, 0);
    // With 10 channels the expected figures fit a fiftieth of the memory for each, held between 2
    // and 64 pages: 5000000 gives 100000, which is not rounded to pages. 100000 would give 2000
    // and is raised to 8192, and 2 to the power 34 is cut to 262144.
    const std::int16_t count = 10;
    std::memcpy(logging.data() + logging_block::kNormalCount, &count, 2);
    EXPECT_EQ(GetLogVarBudget(logging.data(), 0, 4096), 8192u);
    EXPECT_EQ(GetLogVarBudget(logging.data(), 1ull << 34, 4096), 64u * 4096);
    EXPECT_EQ(GetLogVarBudget(logging.data(), 100000, 4096), 8192u);
    EXPECT_EQ(GetLogVarBudget(logging.data(), 5000000, 4096), 100000u);
}

// Each buffer holds at most a fifth of the largest channel, in whole pages,
// never less than two pages between both, never more than the budget.
TEST(LogFileVar, BudgetFittedToTheLargestChannel)
{
    struct Case {
        std::uint32_t budget;
        std::uint64_t largest;
        std::uint32_t fitted;
    };
    // The budget is for two buffers together. 163840 / 5 = 32768 is exactly 8 pages, so 16 for
    // both. 163845 / 5 = 32769 needs 9 pages each, so 18. The last row shows that the budget given
    // stays the upper limit.
    const Case cases[] = {
        {64u * 4096, 163840, 16u * 4096}, // 160 KiB: 32 KiB buffers
        {64u * 4096, 163845, 18u * 4096}, // a fifth a byte over: a page more each
        {64u * 4096, 10u << 20, 64u * 4096}, // large channels keep the budget
        {64u * 4096, 0, 2u * 4096},
        {64u * 4096, 100, 2u * 4096},
        {8192, 163840, 8192},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitLogVarBudget(c.budget, c.largest, 4096), c.fitted) << c.largest;
    std::vector<std::uint8_t> entry(logging_block::kEntryBytes, 0);
    const std::int16_t code = 6;
    std::memcpy(entry.data() + logging_block::kEntryRateCode, &code, 2);
    const std::uint64_t narrow = LogVarSampleBytes(entry.data(), 1000);
    // Widened to 64 bits before multiplying, as large channels may pass the 32-bit range. Here it
    // is 100 x 1000 x 2 = 200000 bytes, and the wide flag set below doubles it.
    EXPECT_EQ(narrow, std::uint64_t {static_cast<std::uint32_t>(LogRates[6])} * 1000 * 2);
    const std::int16_t wide = 1;
    std::memcpy(entry.data() + logging_block::kEntryWide, &wide, 2);
    EXPECT_EQ(LogVarSampleBytes(entry.data(), 1000), 2 * narrow);
}

namespace {

// Reads a logged-data file the way an analysis program would, from its
// pointers and descriptor list only.
struct LdReader {
    std::vector<std::uint8_t> bytes;
    // Copies the bytes out because fields of the file can lie at offsets that are not aligned,
    // such as the one 6 bytes into the video record. The whole field has to lie inside bytes.
    template <class T>
    T At(std::size_t at) const
    {
        T v {};
        std::memcpy(&v, bytes.data() + at, sizeof v);
        return v;
    }
    // The order of the members matters: Normal fills them by position from the descriptor's
    // offsets.
    struct Channel {
        std::int16_t id;
        std::int16_t size;
        std::uint32_t start, samples, crc;
        std::int32_t largest, smallest;
    };
    std::vector<Channel> Normal() const
    {
        std::vector<Channel> list;
        std::uint32_t previous = 0;
        // The file's pointer at offset 8 leads to the first descriptor. Each descriptor begins
        // with the address of the one before it, followed by that of the next, and 0 ends the list
        // in both directions. A file without normal channels gives an empty list.
        for (std::uint32_t at = At<std::uint32_t>(8); at != 0; at = At<std::uint32_t>(at + 4)) {
            EXPECT_EQ(At<std::uint32_t>(at), previous);
            list.push_back({At<std::int16_t>(at + 16), At<std::int16_t>(at + 20), At<std::uint32_t>(at + 8),
                            At<std::uint32_t>(at + 12), At<std::uint32_t>(at + 108), At<std::int32_t>(at + 84),
                            At<std::int32_t>(at + 88)});
            previous = at;
        }
        return list;
    }
};

LdReader ReadAll(const std::string& path)
{
    PositionedFile file;
    // A fatal check is not possible in a function that returns a value, so a failed open is only
    // reported here.
    EXPECT_TRUE(file.Open(path, PositionedFile::OpenRead));
    LdReader reader;
    reader.bytes.resize(static_cast<std::size_t>(file.Size()));
    file.ReadAt(reader.bytes.data(), reader.bytes.size(), 0);
    return reader;
}

} // namespace

TEST_F(DecoderTest, ConvertedFileReadsBackThroughItsPointers)
{
    WriteImage();
    const std::int16_t count = 4;
    // The fixture leaves the count at 0, so it is written before the block goes into the inputs.
    std::memcpy(logging.data() + logging_block::kNormalCount, &count, 2);
    LogConversionInputs in;
    in.imagePath = imagePath;
    in.outputPath = dir.filePath("20260101-0123400.ld").toStdString();
    in.what = LogWhatLoggedData;
    in.serial = 1234;
    in.copyright = "KVR V1.5 test";
    in.logging = logging;
    in.sectorSize = kSector;
    in.recordCount = 3;
    in.normalFrames = 3 * kFramesPerSector;
    in.tempFolder = dir.path().toStdString();
    in.quiet = true;
    ASSERT_TRUE(WriteLoggedDataFile(in, nullptr));

    const LdReader ld = ReadAll(in.outputPath);
    EXPECT_EQ(ld.At<std::int32_t>(0), 64);
    EXPECT_EQ(ld.At<std::int16_t>(64 + 18), 150);
    EXPECT_EQ(ld.At<std::int16_t>(64 + 22), 4);
    // 4000 and 1 are the highest and lowest samples per frame among the four channels.
    EXPECT_EQ(ld.At<std::int16_t>(64 + 26), 4000);
    EXPECT_EQ(ld.At<std::int16_t>(64 + 28), 1);
    const auto channels = ld.Normal();
    ASSERT_EQ(channels.size(), 4u);
    EXPECT_EQ(channels.front().start, ld.At<std::uint32_t>(12));
    // Starts from the file's own pointer to the samples and adds up the sizes, so a gap or overlap
    // between channels shows at the first one it affects.
    std::uint32_t expectedStart = ld.At<std::uint32_t>(12);
    for (std::size_t j = 0; j < 4; ++j) {
        const auto& c = channels[j];
        EXPECT_EQ(c.id, kChannels[j].id);
        EXPECT_EQ(c.size, kChannels[j].wide ? 4 : 2);
        EXPECT_EQ(c.start, expectedStart) << j;
        EXPECT_EQ(c.samples, next[j]) << j;
        for (std::uint32_t n = 0; n < c.samples; ++n) {
            std::uint32_t value = 0;
            std::memcpy(&value, ld.bytes.data() + c.start + n * static_cast<std::uint32_t>(c.size),
                        static_cast<std::size_t>(c.size));
            const std::uint32_t expected = (std::uint32_t(j + 1) << 20) + n;
            ASSERT_EQ(value, kChannels[j].wide ? expected : (expected & 0x7FFF)) << j << " " << n;
        }
        // The CRC in the file is the finished value, so unlike the one from GetCrc it is compared
        // without inverting it.
        EXPECT_EQ(c.crc, ReferenceCrc32(ld.bytes.data() + c.start, c.samples * static_cast<std::uint32_t>(c.size)));
        expectedStart += c.samples * static_cast<std::uint32_t>(c.size);
    }
    // The video synchronisation record follows the samples; no device events.
    const std::uint32_t video = ld.At<std::uint32_t>(64 + 1612);
    EXPECT_EQ(video, expectedStart);
    EXPECT_EQ(ld.At<std::uint32_t>(64 + 1608), 0u);
    EXPECT_EQ(ld.At<std::uint32_t>(video + 6), 40u);
    EXPECT_EQ(ld.At<std::uint32_t>(video + 18), 42u);
    EXPECT_EQ(ld.bytes.size(), video + 58u);
}

TEST_F(DecoderTest, EngineLogsOnlyAndInvalidCounts)
{
    LogConversionInputs in;
    in.outputPath = dir.filePath("e.ld").toStdString();
    in.what = LogWhatEngineLogs;
    in.copyright = "KVR V1.05 x";
    // The inputs take a bare pointer to this buffer, so it has to live until the file has been
    // written.
    std::vector<std::uint8_t> config(811352, 1);
    in.configImage = config.data();
    in.configImageSize = 811352;
    in.customisations = "abc";
    in.logging = logging;
    ASSERT_TRUE(WriteLoggedDataFile(in, nullptr));
    const LdReader ld = ReadAll(in.outputPath);
    const std::uint32_t L = 11, C = 811352 + 3;
    const std::uint32_t event = ld.At<std::uint32_t>(36);
    EXPECT_EQ(event, 1764 + L + C);
    EXPECT_EQ(ld.At<std::uint32_t>(44), event + 9574);
    // The pointers at 8 and 12 are the ones the other checks follow to the descriptors and
    // samples. Zero says there are none, so a reader finds no channels to walk.
    for (const std::size_t zero : {8u, 12u, 24u, 48u})
        EXPECT_EQ(ld.At<std::uint32_t>(zero), 0u) << zero;
    EXPECT_EQ(ld.At<std::uint32_t>(64 + 1608), 0u);
    EXPECT_EQ(ld.At<std::uint32_t>(64 + 1612), 0u);
    EXPECT_EQ(ld.At<std::int16_t>(64 + 18), 105);
    // The text is stored with its length in the two bytes before it and is read by that length,
    // not up to a terminator.
    EXPECT_EQ(ld.At<std::int16_t>(1762), 11);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ld.bytes.data() + 1764), L), in.copyright);
    EXPECT_EQ(ld.bytes.size(), ld.At<std::uint32_t>(44) + 8192u);

    // 1001 normal channels: one warning, then the counts are recounted.
    WriteImage();
    // Only four entries are filled in, so the count in the block disagrees with its contents and
    // the writer has to work from the entries instead.
    const std::int16_t tooMany = 1001;
    std::memcpy(logging.data() + logging_block::kNormalCount, &tooMany, 2);
    LogConversionInputs data;
    data.imagePath = imagePath;
    data.outputPath = dir.filePath("d.ld").toStdString();
    data.what = LogWhatLoggedData;
    data.logging = logging;
    data.sectorSize = kSector;
    data.recordCount = 3;
    data.normalFrames = 3 * kFramesPerSector;
    data.tempFolder = dir.path().toStdString();
    kvrtest::ScriptedPrompts prompts;
    // The answer is queued before the call, because the warning is raised while the file is being
    // written.
    prompts.Then(IDOK);
    ASSERT_TRUE(WriteLoggedDataFile(data, nullptr));
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, "Logging Retrieve");
    EXPECT_EQ(prompts.Last().Text.toStdString(), kInvalidLoggingText);
    EXPECT_EQ(ReadAll(data.outputPath).Normal().size(), 4u);

    // Quiet, the warning is collected instead of shown, and the file is the same.
    kvrtest::QuietReporter reporter;
    reporter.Quiet = true;
    data.quiet = true;
    data.outputPath = dir.filePath("q.ld").toStdString();
    ASSERT_TRUE(WriteLoggedDataFile(data, nullptr));
    // Still the single prompt from the first conversion: the quiet one added none, and its text
    // went to the reporter.
    EXPECT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(reporter.Collected, QStringList {QString::fromUtf8(kInvalidLoggingText)});
    EXPECT_EQ(ReadAll(data.outputPath).Normal().size(), 4u);
}

// Thirteen 16-bit channels at one rate sit side by side in every slot (a
// group of eight, one of four and one alone), with a slower channel after
// them in the first slot; then twenty-nine (three groups of eight, one of
// four, one alone), in sectors small enough to be read in one piece and in
// sectors the decode reads in several, a pass needing more than the piece
// before it. The sector ends inside the last slot, between channels of the
// first group of eight, so the last frame keeps the first five channels'
// samples of that slot only.
TEST(SideBySideChannels, DecodeAsEachChannelAlone)
{
    // The number of equal channels and the frames in a sector. 13 splits as 8 + 4 + 1 and 29 as 8
    // + 8 + 8 + 4 + 1; the 300 frames make the sector long enough for several reads.
    const struct {
        int same;
        std::uint32_t frames;
    } shapes[] = {{13, 40}, {29, 40}, {29, 300}};
    for (const auto& shape : shapes) {
        const int kSame = shape.same;
        SCOPED_TRACE(testing::Message() << kSame << " channels, " << shape.frames << " frames");
        const int kCount = kSame + 1;
        // Ten slots of a frame hold the equal channels and the slow one adds a single word: 131
        // words for 13 channels, 291 for 29.
        const std::uint32_t kFrameWords = static_cast<std::uint32_t>(kSame) * 10 + 1;
        const std::uint32_t kFrames = shape.frames;
        // Five words into the last slot of the last frame (slot 900 starts at
        // word 9 x kSame + 1).
        const std::uint32_t kKept = (kFrames - 1) * kFrameWords + 9 * static_cast<std::uint32_t>(kSame) + 1 + 5;
        // For 13 channels and 40 frames the words kept are 39 x 131 + 117 + 1 + 5 = 5232 of 5240,
        // so a sector has 10720 bytes. With 29 channels and 300 frames it has 174808.
        const std::uint32_t kSectorBytes = 256 + 2 * kKept;
        constexpr int kSectors = 3;
        QTemporaryDir dir;
        std::vector<std::uint8_t> logging(logging_block::kBytes, 0);
        for (int i = 0; i < kCount; ++i) {
            std::uint8_t* e = logging.data() + logging_block::kNormalEntries + i * logging_block::kEntryBytes;
            // Rate code 3 puts a channel into 10 slots of a frame, and code 0 puts the last one
            // into the first slot only. The width field stays 0, which makes them all 16-bit.
            const std::int16_t id = static_cast<std::int16_t>(200 + i), code = i < kSame ? 3 : 0;
            const std::uint16_t mask = LogRateMasks[static_cast<std::size_t>(code)];
            std::memcpy(e + logging_block::kEntryChannel, &id, 2);
            std::memcpy(e + logging_block::kEntryRateCode, &code, 2);
            std::memcpy(e + logging_block::kEntryMask, &mask, 2);
        }
        const std::int32_t words = WordsPerFrame(logging.data() + logging_block::kNormalEntries, kCount);
        ASSERT_EQ(words, static_cast<std::int32_t>(kFrameWords));
        std::memcpy(logging.data() + logging_block::kNormalWordsPerFrame, &words, 4);

        // Each channel's samples in order, with missing ones. Only the even
        // channels go negative, and channel 2 only so, so that a missing sample
        // taken as -1 shows in either bound.
        std::vector<std::vector<std::uint16_t>> expected(kCount);
        const auto sample = [](int j, std::size_t n) -> std::uint16_t {
            // Marks a missing sample. The branches below cannot produce this value: they stay
            // under 0x83E8 for channel 2, at 0x8000 + j for the other even channels, and at most
            // 0x7FFE otherwise.
            if (n % 17 == 5)
                return 0xFFFF;
            if (j == 2)
                return static_cast<std::uint16_t>(0x8000 + n % 1000);
            if (n % 13 == 3 && j % 2 == 0)
                return static_cast<std::uint16_t>(0x8000 + j);
            return static_cast<std::uint16_t>((j * 1000 + n * 7) % 0x7FFF);
        };
        std::vector<std::vector<std::uint8_t>> records;
        for (int s = 0; s < kSectors; ++s) {
            // The sequence field is left as filler in all three records, so the order expected
            // later rests on where the records lie in the image.
            std::vector<std::uint8_t> record(kSectorBytes + 12, 0x5A);
            const std::uint32_t kind = 0, frames = kFrames;
            std::memcpy(record.data(), &kind, 4);
            std::memcpy(record.data() + 4, &frames, 4);
            std::vector<std::uint16_t> frameWords;
            for (std::uint32_t f = 0; f < kFrames; ++f) {
                for (std::uint32_t slot = 0; slot < 10; ++slot) {
                    for (int j = 0; j < kCount; ++j) {
                        if (j == kSame && slot != 0)
                            continue;
                        // The word's place in the sector, times 31, plus the sector number goes
                        // into the value, so neighbouring slots and equal places in different
                        // sectors differ.
                        const std::uint16_t v = sample(j, frameWords.size() * 31 + static_cast<std::size_t>(s));
                        // Frames are made in full to keep the word positions right, but only words
                        // that fit in the sector are expected back. The cut is the same in each
                        // sector, not just in the last.
                        if (frameWords.size() < kKept)
                            expected[static_cast<std::size_t>(j)].push_back(v);
                        frameWords.push_back(v);
                    }
                }
            }
            std::memcpy(record.data() + 12 + 256, frameWords.data(), 2 * kKept);
            records.push_back(record);
        }
        // Channel 4 owns the last word kept and loses nothing: 3 x 40 x 10 = 1200 samples in the
        // first shape. Channel 5 comes right after the cut and loses one a sector, which leaves
        // 1197.
        ASSERT_EQ(expected[4].size(), kSectors * kFrames * 10);
        ASSERT_EQ(expected[5].size(), kSectors * (kFrames * 10 - 1));
        const std::string imagePath = dir.filePath("logimage.001").toStdString();
        {
            // The block ends the writer's life before the decoder opens the same path.
            PositionedFile file;
            ASSERT_TRUE(file.Open(imagePath, PositionedFile::OpenWrite | PositionedFile::OpenCreate));
            std::int64_t at = 0;
            // Last sector first, as in the fixture's image, while expected was filled from sector
            // 0 on.
            for (int s = kSectors - 1; s >= 0; --s) {
                const auto& record = records[static_cast<std::size_t>(s)];
                file.WriteAt(record.data(), record.size(), at);
                at += static_cast<std::int64_t>(record.size());
            }
        }

        // Buffers that hold everything, buffers too small for a sector's run
        // (spilled, and straight into the output).
        const struct {
            std::uint32_t budget;
            bool direct;
        } runs[] = {{4u << 20, true}, {8192u, false}, {8192u, true}};
        for (const auto& run : runs) {
            std::vector<std::unique_ptr<CLogFileVar>> vars;
            std::vector<ILogFileVar*> normal;
            const std::string outPath = dir.filePath(QString("s%1%2.ld").arg(run.budget).arg(run.direct)).toStdString();
            CSafeFileHandle out;
            ASSERT_TRUE(out.Open(outPath, PositionedFile::OpenRead | PositionedFile::OpenWrite | PositionedFile::OpenCreate));
            std::uint32_t start = 0;
            for (int j = 0; j < kCount; ++j) {
                vars.push_back(std::make_unique<CLogFileVar>(static_cast<std::int16_t>(j), 4096, 512, run.budget,
                                                             dir.path().toStdString()));
                // Init reserves room for whole frames, more than the cut sectors can fill. Its
                // result is therefore not used for the next start.
                vars.back()->Init(start,
                                  logging.data() + logging_block::kNormalEntries + j * logging_block::kEntryBytes,
                                  kSectors * kFrames);
                if (run.direct)
                    vars.back()->SetDirectOutput(&out);
                // Moves on by the samples really present. Channels from 5 on come up short, and a
                // start taken from the reserved room would lie beyond the output position when the
                // next channel is copied, which CopyToLogFile refuses.
                start += static_cast<std::uint32_t>(2 * expected[static_cast<std::size_t>(j)].size());
                normal.push_back(vars.back().get());
            }
            LdVideoSync sync;
            BuildChannels({imagePath, kSectorBytes, logging.data(), kSectors, true}, normal, {}, sync, out, nullptr);
            // Checked before the reads below move the position. It shows that the channels filled
            // exactly the bytes planned for them.
            ASSERT_EQ(out.Tell(), start);
            for (int j = 0; j < kCount; ++j) {
                const auto& want = expected[static_cast<std::size_t>(j)];
                const CLogFileVar& var = *vars[static_cast<std::size_t>(j)];
                std::vector<std::uint16_t> got(want.size());
                out.Seek(var.GetDataStart());
                out.Read(got.data(), static_cast<std::uint32_t>(2 * got.size()), nullptr, true);
                EXPECT_EQ(got, want) << "channel " << j << ", budget " << run.budget;
                // The bounds are worked out again from the expected samples, leaving out the
                // missing ones. An odd channel has no negative value, so a -1 let in would become
                // its smallest; channel 2 has only negative ones, so there it would become the
                // largest.
                std::int32_t smallest = 32767, largest = -32768;
                for (const std::uint16_t v : want) {
                    if (v == 0xFFFF)
                        continue;
                    // Goes through the signed 16-bit type first, so that 0x8000 counts as -32768
                    // and not as 32768.
                    smallest = std::min<std::int32_t>(smallest, static_cast<std::int16_t>(v));
                    largest = std::max<std::int32_t>(largest, static_cast<std::int16_t>(v));
                }
                EXPECT_EQ(var.GetMin(), smallest) << j;
                EXPECT_EQ(var.GetMax(), largest) << j;
                EXPECT_EQ(~var.GetCrc(), ReferenceCrc32(reinterpret_cast<const std::uint8_t*>(want.data()), 2 * want.size()))
                    << j;
            }
        }
    }
}
