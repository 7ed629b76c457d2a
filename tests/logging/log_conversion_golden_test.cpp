// Logged-data files converted from log images must stay byte for byte what
// they were when the golden files in golden/ were made: the analysis
// software reads every byte. The images mix what the decoder treats apart:
// runs of 16-bit channels side by side, 32-bit channels, missing samples,
// device uptime runs, fastest-lap sectors, channels that fit their buffers
// and channels that spill, and a channel with more samples than its room.
// Files of real sector size are kept as their size and digest.
#include "logging/log_conversion.h"
#include "logging/log_image.h"
#include "logging/logging_rates.h"
#include "logging/sector_decoder.h"
#include "platform/positioned_file.h"
#include "tests/support/golden_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Images that set no sector of their own get this size; the two that set 8192 turn digest off and
// are compared whole.
constexpr std::uint32_t kRealSector = 524288;
// A byte offset into the logging block, not a channel number: MakeLogging puts the image's
// uptimeId there as 16 bits.
constexpr std::int32_t kUptimeChannel = 19856;
// This header lies inside the sector size, so samples get the sector less 256 bytes: 8192 - 256 =
// 7936 bytes, or 3968 words.
constexpr std::uint32_t kSectorHeaderBytes = 256;

// One logged channel. The code indexes LogRateMasks, so it must be a valid position in that table;
// wide marks a 32-bit channel, which takes two words per sample.
struct ChannelSpec {
    std::int16_t id;
    std::int16_t code;
    bool wide;
};

// One image: its channels, its sector size and its records, normal (N) or
// fastest lap (F), oldest first.
struct ImageSpec {
    std::string name;
    std::vector<ChannelSpec> normal;
    std::vector<ChannelSpec> fastest;
    std::uint32_t sector = kRealSector;
    // One letter per record. Any letter but F makes a normal record.
    std::string records;
    // Looked up among the normal channels. WriteImage writes each uptime sample as two words, so a
    // nonzero id has to name a wide channel. The default 0 matches none of the ids used here, and
    // every word then comes from Word.
    std::int16_t uptimeId = 0;
    std::uint32_t what = LogWhatLoggedData | LogWhatEngineLogs | LogWhatTellTales;
    bool withConfig = true;
    // Frames the conversion is told of, when not those of the records.
    int understatedFrames = -1;
    bool digest = true;
};

// The type of the value decides how many bytes are written, so callers cast or name T to match the
// width of the field. Copying bytes also allows offsets that are not aligned for T.
template <class T>
void Put(std::uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

// A fixed scramble of the record and word numbers, with some missing (0xFFFF)
// and some negative samples.
std::uint16_t Word(std::uint32_t record, std::uint32_t word)
{
    // Unsigned arithmetic wraps in a defined way, so the same record and word give the same sample
    // on each run and the golden files stay valid. Changing any constant here changes the
    // converted files.
    std::uint32_t x = record * 2654435761u ^ (word * 40503u + 0x9E37u);
    x ^= x >> 13;
    x *= 0x5BD1E995u;
    x ^= x >> 15;
    // About one word in 97 becomes a missing sample. The others keep the low 16 bits of x, which
    // read as negative when the top bit is set.
    if (x % 97 == 0)
        return 0xFFFF;
    return static_cast<std::uint16_t>(x);
}

// Builds one image and converts it. MakeLogging must run before WriteImage, which needs the words
// per frame and the frames per sector. WriteImage adds to the frame totals without clearing them,
// so each image needs a new object. The image, the output and the temporary files share one
// directory.
struct GoldenConversion {
    QTemporaryDir dir;
    std::vector<std::uint8_t> logging = std::vector<std::uint8_t>(logging_block::kBytes, 0);
    std::uint32_t normalFrames = 0, fastestFrames = 0, normalWords = 0, fastestWords = 0;
    std::uint16_t normalPerSector = 0, fastestPerSector = 0;

    // Both entries and countAt are byte offsets into the logging block, so the same code fills the
    // normal and the fastest-lap list.
    void PutEntries(const std::vector<ChannelSpec>& list, std::int32_t entries, std::int32_t countAt)
    {
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::uint8_t* e = logging.data() + entries + static_cast<std::int32_t>(i) * logging_block::kEntryBytes;
            Put(e + logging_block::kEntryChannel, list[i].id);
            Put(e + logging_block::kEntryRateCode, list[i].code);
            Put(e + logging_block::kEntryMask, LogRateMasks[static_cast<std::size_t>(list[i].code)]);
            Put<std::int16_t>(e + logging_block::kEntryWide, list[i].wide ? 1 : 0);
        }
        Put(logging.data() + countAt, static_cast<std::int16_t>(list.size()));
    }

    void MakeLogging(const ImageSpec& spec)
    {
        PutEntries(spec.normal, logging_block::kNormalEntries, logging_block::kNormalCount);
        PutEntries(spec.fastest, logging_block::kFastestEntries, logging_block::kFastestCount);
        // WordsPerFrame reads the entries back from the block, so PutEntries has to come first;
        // the frames per sector then follow from the words.
        normalWords = static_cast<std::uint32_t>(WordsPerFrame(logging.data() + logging_block::kNormalEntries,
                                                               static_cast<std::int32_t>(spec.normal.size())));
        fastestWords = static_cast<std::uint32_t>(WordsPerFrame(logging.data() + logging_block::kFastestEntries,
                                                                static_cast<std::int32_t>(spec.fastest.size())));
        normalPerSector = FramesPerSector(spec.sector, static_cast<std::int32_t>(normalWords));
        fastestPerSector = FramesPerSector(spec.sector, static_cast<std::int32_t>(fastestWords));
        // The normal list's words per frame are stored as 32 bits, the fastest list's as 16, hence
        // the cast for the latter. Dropping the cast would overwrite the two bytes after that
        // field.
        Put(logging.data() + logging_block::kNormalWordsPerFrame, normalWords);
        Put(logging.data() + logging_block::kFramesPerSector, normalPerSector);
        Put(logging.data() + logging_block::kFastestWordsPerFrame, static_cast<std::uint16_t>(fastestWords));
        Put(logging.data() + logging_block::kFastestFramesPerSector, fastestPerSector);
        Put(logging.data() + kUptimeChannel, spec.uptimeId);
    }

    // The words of the list's uptime channel, from the packet map the
    // decoder uses, so that its samples can make runs.
    std::vector<bool> UptimeWords(const std::vector<ChannelSpec>& list, std::int32_t entries, std::uint32_t words,
                                  std::int16_t uptimeId)
    {
        // The vars own the channels and the second list points at them for BuildPacketMap. Both
        // are needed just until the map is built.
        std::vector<std::unique_ptr<CLogFileVar>> vars;
        std::vector<ILogFileVar*> channels;
        for (std::size_t i = 0; i < list.size(); ++i) {
            vars.push_back(std::make_unique<CLogFileVar>(static_cast<std::int16_t>(i), 4096, 512, 8192,
                                                         dir.path().toStdString()));
            vars.back()->Init(0, logging.data() + entries + static_cast<std::int32_t>(i) * logging_block::kEntryBytes,
                              1);
            channels.push_back(vars.back().get());
        }
        // A map value of 0 means that the word belongs to no channel; otherwise it is the
        // channel's place in the list plus one, so a 3 stands for list[2].
        const std::vector<std::uint16_t> map = BuildPacketMap(channels, words);
        std::vector<bool> uptime(words, false);
        for (std::uint32_t w = 0; w < words; ++w)
            uptime[w] = map[w] != 0 && list[map[w] - 1u].id == uptimeId;
        return uptime;
    }

    // Records are made oldest first, so that the uptime and the record numbers rise with time, and
    // are then written in reverse order.
    std::string WriteImage(const ImageSpec& spec)
    {
        const std::string path = dir.filePath("logimage.001").toStdString();
        const std::vector<bool> uptime = UptimeWords(spec.normal, logging_block::kNormalEntries, normalWords,
                                                     spec.uptimeId);
        std::vector<std::vector<std::uint8_t>> records;
        // Both run on from record to record, so the uptime does not start again at each sector.
        std::uint32_t rtc = 5000, uptimeSamples = 0;
        for (std::size_t r = 0; r < spec.records.size(); ++r) {
            const bool fastest = spec.records[r] == 'F';
            const std::uint32_t words = fastest ? fastestWords : normalWords;
            const std::uint16_t frames = fastest ? fastestPerSector : normalPerSector;
            (fastest ? fastestFrames : normalFrames) += frames;
            // Bytes that nothing below writes, such as the space after the last whole frame, keep
            // the fixed 0x5A, so the image is the same on each run.
            std::vector<std::uint8_t> record(spec.sector + log_image::kRecordHeaderBytes, 0x5A);
            Put(record.data(), fastest ? SectorKindFastestLap : SectorKindNormal);
            Put<std::uint32_t>(record.data() + 4, frames);
            Put(record.data() + 8, static_cast<std::uint32_t>(r));
            std::uint8_t* header = record.data() + log_image::kRecordHeaderBytes;
            Put(header + 8, static_cast<std::uint32_t>(100 + r));
            Put(header + 36, static_cast<std::uint32_t>(7000 + r));
            std::uint8_t* data = header + kSectorHeaderBytes;
            // Limits the words to what the sector's data area holds, so that no sample is put past
            // the end of the record.
            const std::uint32_t total = std::min<std::uint32_t>(frames * words, (spec.sector - kSectorHeaderBytes) / 2);
            for (std::uint32_t w = 0; w < total; ++w) {
                // The uptime's samples: mostly one period on, now and then a jump.
                if (!fastest && uptime[w % words] && w + 1 < total) {
                    // The counter rises before the test, so samples 37, 74 and so on jump by 1234
                    // and the others step by 100. The first sample of an image is 5000 + 100 =
                    // 5100.
                    rtc += ++uptimeSamples % 37 == 0 ? 1234 : 100;
                    // The high half goes first: 70000 is stored as the words 1 and 4464.
                    Put(data + 2 * w, static_cast<std::uint16_t>(rtc >> 16));
                    Put(data + 2 * w + 2, static_cast<std::uint16_t>(rtc));
                    // Skips the low half just written. The condition w + 1 < total makes sure that
                    // there was room for it. Testing for fastest first matters too, because the
                    // uptime flags are sized for the normal frame.
                    ++w;
                    continue;
                }
                const std::uint16_t value = Word(static_cast<std::uint32_t>(r), w);
                Put(data + 2 * w, value);
            }
            records.push_back(std::move(record));
        }
        PositionedFile file;
        EXPECT_TRUE(file.Open(path, PositionedFile::OpenWrite | PositionedFile::OpenCreate));
        // Newest first, as a retrieval stores them.
        std::int64_t at = 0;
        // For the records NNFNNF the last F, number 5, lands at offset 0 and the first N, number
        // 0, at the end.
        for (auto r = records.rbegin(); r != records.rend(); ++r) {
            file.WriteAt(r->data(), r->size(), at);
            at += static_cast<std::int64_t>(r->size());
        }
        return path;
    }

    // Returns the bytes of the converted file, or an empty string if it can't be read. The buffers
    // that the inputs point into are locals here, so they must stay in scope until
    // WriteLoggedDataFile returns.
    std::string Convert(const ImageSpec& spec)
    {
        MakeLogging(spec);
        LogConversionInputs in;
        in.imagePath = WriteImage(spec);
        in.outputPath = dir.filePath("out.ld").toStdString();
        in.what = spec.what;
        in.serial = 4321;
        // The text, date and time are fixed, since values taken from the build or the clock would
        // make the output differ between runs.
        in.copyright = "KVR V1.5 Data Logger\r\nConverted by the test";
        // Declared outside the condition because in.configImage points into it. The pattern wraps
        // at a byte: index 36 gives 255 and index 37 gives 6.
        std::vector<std::uint8_t> config(5000);
        for (std::size_t i = 0; i < config.size(); ++i)
            config[i] = static_cast<std::uint8_t>(i * 7 + 3);
        if (spec.withConfig) {
            in.configImage = config.data();
            in.configImageSize = static_cast<std::uint32_t>(config.size());
            in.customisations = "customisation block";
        }
        in.comments = "Comments of the configuration";
        in.beaconId = 77;
        in.logging = logging;
        in.sectorSize = spec.sector;
        in.familyWord8 = 0x0E000000;
        in.recordCount = static_cast<std::uint32_t>(spec.records.size());
        // Read after WriteImage has added up the frames. A spec can replace the normal total, zero
        // included, as any value from 0 up counts as set.
        in.normalFrames = spec.understatedFrames >= 0 ? static_cast<std::uint32_t>(spec.understatedFrames) : normalFrames;
        in.fastestFrames = fastestFrames;
        std::vector<std::uint8_t> engine(4 * ld_format::kEngineLogImageRecordBytes);
        for (std::size_t i = 0; i < engine.size(); ++i)
            engine[i] = static_cast<std::uint8_t>(i % 251);
        in.engineLogs = engine.data();
        // One text for each of the four engine log records, with one left empty so that a record
        // without conditions is converted too.
        in.engineConditions = {"RPM > 9000", "Oil < 2", "", "Water > 110"};
        in.tellTales = {{"RPM > 9000", 10, 1, 9100}, {"Oil < 2", 11, 2, 1}};
        std::vector<std::uint8_t> event(4096, 0), venue(4096, 0), vehicle(4096, 0);
        // The text is copied without its terminator; the zeros already in the buffer end it.
        std::memcpy(event.data() + 96, "Session 2", 9);
        std::memcpy(venue.data(), "Circuit", 7);
        std::memcpy(vehicle.data(), "Car 9", 5);
        std::memcpy(vehicle.data() + 2284, "Driver", 6);
        in.event = event.data();
        in.venue = venue.data();
        in.vehicle = vehicle.data();
        // Even ids are found and odd ones are not, so both cases reach the file: channel 30 has
        // units with multiplier 30 and divisor 10, while channel 31 comes back with found false.
        in.units = [](std::int16_t id) {
            LdChannelUnits units;
            units.found = id % 2 == 0;
            units.multiplier = static_cast<std::int16_t>(id);
            units.divisor = 10;
            units.decimals = 1;
            units.name = "Channel " + std::to_string(id);
            units.abbreviation = "C" + std::to_string(id);
            units.unitsAbbreviation = "u";
            return units;
        };
        in.tempFolder = dir.path().toStdString();
        in.quiet = true;
        in.date = "02/03/2024";
        in.time = "12:34:56";
        EXPECT_TRUE(WriteLoggedDataFile(in, nullptr));
        QFile out(QString::fromStdString(in.outputPath));
        EXPECT_TRUE(out.open(QIODevice::ReadOnly));
        // The conversion to a string keeps zero bytes, so the comparison covers the whole file.
        return out.readAll().toStdString();
    }
};

// Makes 16-bit channels with consecutive ids and one shared rate code: Side(10, 12, 6) gives the
// ids 10 to 21.
std::vector<ChannelSpec> Side(std::int16_t first, int count, std::int16_t code)
{
    std::vector<ChannelSpec> list;
    for (int i = 0; i < count; ++i)
        list.push_back({static_cast<std::int16_t>(first + i), code, false});
    return list;
}

std::vector<ImageSpec> Images()
{
    std::vector<ImageSpec> images;
    // Twelve 16-bit channels side by side (a group of eight and one of
    // four), 32-bit ones with the uptime among them, rates from 1 to 2500.
    ImageSpec full;
    full.name = "mixed-channels.ld.sha256";
    full.normal = Side(10, 12, 6);
    full.normal.push_back({30, 3, true});
    full.normal.push_back({31, 12, false});
    full.normal.push_back({32, 0, false});
    full.normal.push_back({33, 9, true});
    full.normal.push_back({34, 6, false});
    full.fastest = {{40, 6, false}, {41, 3, true}};
    full.records = "NNFNNF";
    // Channel 30 is one of the wide ones, as the two-word uptime samples need.
    full.uptimeId = 30;
    images.push_back(full);

    // One channel whose samples pass the room its frame count gives.
    ImageSpec overrun;
    overrun.name = "past-its-room.ld.sha256";
    overrun.normal = {{50, 13, false}};
    overrun.records = "NNN";
    overrun.what = LogWhatLoggedData;
    // The records hold more than these 100 frames, so the room worked out from the count is too
    // small for the samples.
    overrun.understatedFrames = 100;
    images.push_back(overrun);

    // Small sectors, kept whole: a handful of frames per sector.
    ImageSpec small;
    small.name = "small-sectors.ld";
    small.normal = {{60, 6, false}, {61, 3, true}, {62, 0, false}, {63, 4, false}};
    small.fastest = {{64, 5, false}};
    small.sector = 8192;
    small.records = "NFNNN";
    small.uptimeId = 61;
    // Covers a conversion that is given neither a configuration image nor customisations.
    small.withConfig = false;
    small.digest = false;
    images.push_back(small);

    // Engine logs and tell-tales alone.
    ImageSpec none;
    none.name = "no-logged-data.ld";
    // The image still has a channel and a record; it is the what flags that leave logged data out.
    none.normal = {{70, 6, false}};
    none.sector = 8192;
    none.records = "N";
    none.what = LogWhatEngineLogs | LogWhatTellTales;
    none.digest = false;
    images.push_back(none);
    return images;
}

TEST(LogConversionGolden, ConvertedFilesKeepTheirBytes)
{
    for (const ImageSpec& spec : Images()) {
        SCOPED_TRACE(spec.name);
        // A new object for each image starts the frame totals at zero and uses its own directory.
        GoldenConversion conversion;
        const std::string bytes = conversion.Convert(spec);
        // Ends the whole test, so the images after a failed one are not compared.
        ASSERT_FALSE(bytes.empty());
        const QString folder = QStringLiteral("tests/logging/golden");
        if (spec.digest)
            kvrtest::ExpectGoldenDigest(folder, spec.name, bytes);
        else
            kvrtest::ExpectGolden(folder, spec.name, bytes);
    }
}

} // namespace
