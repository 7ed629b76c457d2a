#include "config/config_file_reader.h"

#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"
#include "tests/config/config_test_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using configtest::CTestFolder;

namespace {

template <class E, class F>
std::string MessageOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.Message().toStdString();
    }
    return "<no exception>";
}

// A block: header with the given length, description, then the body bytes.
void PutBlock(std::ostream& out, const std::string& tag, std::int32_t version, std::int32_t length,
              const std::string& body, const std::string& text = "Block")
{
    TFileChunkHeader header;
    tag.copy(header.Tag, TFileChunkHeader::kTagChars);
    header.Version = version;
    header.Length = length; // as found in a file, whatever it says
    StreamWriteChunkHeader(header, out);
    TFileDescriptionBlock description;
    description.SetDescription(text);
    description.ChunkCount = 1;
    description.EndMarker = TFileDescriptionBlock::kEndMarker;
    StreamWriteDescriptionBlock(description, out);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
}

// Plain bytes (operator<< on a std::string writes a counted string).
void Raw(std::ostream& out, const std::string& bytes)
{
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct SeenBlock {
    std::string Tag;
    std::int32_t Version;
    std::int32_t Length;
    std::string Text;
    std::string Body; // what the reader took, for the blocks it consumed
};

std::vector<SeenBlock> ReadAll(std::istream& in, const std::string& consumeTag = "MINE")
{
    std::vector<SeenBlock> seen;
    ReadConfigBlocks(in, [&](std::istream& s, const TFileChunkHeader& h, const TFileDescriptionBlock& d) {
        SeenBlock block{h.TagText(), h.Version, h.Length, d.DescriptionText(), ""};
        const bool consume = block.Tag == consumeTag;
        if (consume) {
            block.Body.resize(static_cast<std::size_t>(h.Length - 256));
            ReadStreamBlock(s, block.Body.data(), block.Body.size());
        }
        seen.push_back(block);
        return consume;
    });
    return seen;
}

TEST(ConfigFileRead, FailuresCarryTheFileTexts)
{
    CTestFolder folder;
    const std::string missing = folder.File("Nowhere.K17");
    EXPECT_EQ(MessageOf<EFileNotFound>([&] { OpenConfigFileForRead(missing); }), "File not found - " + missing);

    const std::string name = "/cfg/Race.K17";
    // Every short start names the file, a start of three bytes as well as
    // one that stops inside the version word.
    for (const std::size_t size : {0, 3, 5}) {
        std::istringstream start(std::string("\1\2\3\4\5", size));
        EXPECT_EQ(MessageOf<EFileFormat>([&] { ReadConfigImageStart(start, name); }), "File format not valid - " + name)
            << size;
    }

    std::istringstream rest(std::string(100, 'x'));
    const ConfigImageStart start{0x11223344, 170};
    EXPECT_EQ(MessageOf<EFileVersion>([&] { ReadConfigImageRest(rest, start, 0, name); }),
              "File version incompatible - " + name);
    EXPECT_EQ(MessageOf<EFileFormat>([&] { ReadConfigImageRest(rest, start, 107, name); }),
              "File format not valid - " + name);
}

TEST(ConfigFileRead, ReadsTheImageOfItsVersionsSizeAndTheBlocksBehindIt)
{
    CTestFolder folder;
    std::ostringstream file;
    WriteStreamDWord(file, 0xCAFEF00D);
    WriteStreamShort(file, 170);
    const std::string imageRest(994, 'i');
    Raw(file, imageRest);
    PutBlock(file, "MINE", 2, 256 + 8, "12345678", "Mine");
    PutBlock(file, "UNKNOWN", 5, 1000, std::string(744, 'u'));
    PutBlock(file, "MINE", 3, 256, "");
    Raw(file, std::string(15, 'z')); // a fragment shorter than a header
    folder.Put("Race.K17", file.str());

    auto in = OpenConfigFileForRead(folder.File("Race.K17"));
    const ConfigImageStart start = ReadConfigImageStart(*in, folder.File("Race.K17"));
    EXPECT_EQ(start.StoredCrc, 0xCAFEF00Du);
    EXPECT_EQ(start.VersionWord, 170);
    const std::vector<std::uint8_t> image = ReadConfigImageRest(*in, start, 1000, folder.File("Race.K17"));
    ASSERT_EQ(image.size(), 1000u);
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.begin() + 6),
              (std::vector<std::uint8_t>{0x0D, 0xF0, 0xFE, 0xCA, 170, 0}));
    EXPECT_EQ(std::string(image.begin() + 6, image.end()), imageRest);

    const auto seen = ReadAll(*in);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Tag, "MINE");
    EXPECT_EQ(seen[0].Text, "Mine");
    EXPECT_EQ(seen[0].Body, "12345678");
    // The unknown block's 744 body bytes are skipped, so the next header is found.
    EXPECT_EQ(seen[1].Tag, "UNKNOWN");
    EXPECT_EQ(seen[1].Length, 1000);
    EXPECT_EQ(seen[2].Tag, "MINE");
    EXPECT_EQ(seen[2].Version, 3);
}

TEST(ConfigFileRead, BlockLengthsThatSkipNothingOrAreTooShort)
{
    {
        std::istringstream none("");
        EXPECT_TRUE(ReadAll(none).empty());
    }
    {
        // Lengths 0, -5 and 256 skip nothing: the following header is read next.
        std::ostringstream out;
        PutBlock(out, "ZERO", 1, 0, "");
        PutBlock(out, "NEG", 1, -5, "");
        PutBlock(out, "EXACT", 1, 256, "");
        PutBlock(out, "LAST", 1, 300, std::string(44, 'l'));
        std::istringstream in(out.str());
        const auto seen = ReadAll(in);
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[3].Tag, "LAST");
    }
    {
        // A header and part of a description end the reading quietly.
        std::ostringstream out;
        PutBlock(out, "ONE", 1, 256, "");
        WriteChunkHeader(300, 1, "TWO", out);
        Raw(out, std::string(100, 'd'));
        std::istringstream in(out.str());
        EXPECT_EQ(ReadAll(in).size(), 1u);
    }
    {
        std::ostringstream out;
        PutBlock(out, "SHORT", 1, 100, "");
        PutBlock(out, "AFTER", 1, 256, "");
        std::istringstream in(out.str());
        EXPECT_EQ(MessageOf<EFileFormat>([&] { ReadAll(in); }), "File format not valid");
    }
}

TEST(ConfigFileRead, AnUpgradedFileIsOfferedTheCurrentExtensionUnlessTaken)
{
    CTestFolder folder;
    folder.Put("Race.K16", "old");
    EXPECT_EQ(ConvertedConfigFileName(folder.File("Race.K16"), "K17"), folder.File("Race.K17"));
    folder.Put("Race.K17", "taken");
    EXPECT_EQ(ConvertedConfigFileName(folder.File("Race.K16"), "K17"), "");
}

} // namespace
