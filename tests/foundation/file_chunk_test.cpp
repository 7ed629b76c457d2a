/*
 * Checks the byte layout of chunk headers, the description block and counted text, and the
 * exceptions raised when reading or writing them fails. A chunk is a 16-byte header followed by
 * its body, and the stored length covers both. Writers are compared with bytes spelled out by
 * hand, and readers are given those bytes back, whole or one byte short. Short input raises the
 * file format exception, short output the file write one. The last tests fix the exact message
 * texts.
 */
#include "foundation/file_chunk.h"

#include "foundation/file_exceptions.h"
#include "foundation/system_error_text.h"
#include "tests/foundation/stream_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <limits>
#include <sstream>

using kvrtest::Bytes;
using kvrtest::InputOf;

namespace {

std::string HeaderBytes(std::int32_t bodyLength, std::int32_t version, const std::string& tag)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteChunkHeader(bodyLength, version, tag, out);
    return out.str();
}

} // namespace

TEST(FileChunk, HeaderBytes)
{
    // Eight tag bytes, then version and length, both little-endian. The length adds the header to
    // the body: 240 + 16 = 256, stored as 00 01 00 00.
    EXPECT_EQ(HeaderBytes(240, 1, "ENGLOG_"),
              Bytes({0x45, 0x4E, 0x47, 0x4C, 0x4F, 0x47, 0x5F, 0x00, 0x01, 0, 0, 0, 0x00, 0x01, 0, 0}));
    EXPECT_EQ(HeaderBytes(0, -1, ""), Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 16, 0, 0, 0}));
    // A longer tag is cut to its first seven characters; byte 7 stays 0.
    EXPECT_EQ(HeaderBytes(4, 2, "W5CHANORD"), std::string("W5CHANO\0", 8) + Bytes({2, 0, 0, 0, 20, 0, 0, 0}));
    // A short tag is filled with zeros to eight bytes, so the version stays at offset 8.
    EXPECT_EQ(HeaderBytes(4, 2, "AB").substr(0, 8), std::string("AB\0\0\0\0\0\0", 8));
}

TEST(FileChunk, HeaderLengthThatCannotBeStoredIsRefused)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    EXPECT_THROW(WriteChunkHeader(-1, 1, "X", out), EFileWrite);
    // The header's 16 bytes must still fit: 2147483632 + 16 is 2147483648, one more than a 32-bit
    // signed length can hold.
    EXPECT_THROW(WriteChunkHeader(std::numeric_limits<std::int32_t>::max() - 15, 1, "X", out), EFileWrite);
    // The length is checked before the first byte goes out, so a refused header leaves no fragment
    // behind.
    EXPECT_TRUE(out.str().empty());
}

TEST(FileChunk, WriteChunkWritesHeaderThenBody)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteChunk("xyz", 3, 7, "TAG", out);
    EXPECT_EQ(out.str(), std::string("TAG\0\0\0\0\0", 8) + Bytes({7, 0, 0, 0, 19, 0, 0, 0}) + "xyz");
}

TEST(FileChunk, ShortWritesRaiseFileWrite)
{
    // The chunk takes 16 + 3 = 19 bytes. The limits stop it at the first byte, one byte before the
    // header is complete, and one byte before the body is.
    for (std::size_t limit : {0u, 15u, 18u}) {
        SCOPED_TRACE(limit);
        kvrtest::LimitedOutputBuffer buffer(limit);
        std::ostream out(&buffer);
        EXPECT_THROW(WriteChunk("xyz", 3, 7, "TAG", out), EFileWrite);
    }
    // One byte less than the 240-byte block needs.
    kvrtest::LimitedOutputBuffer buffer(239);
    std::ostream out(&buffer);
    EXPECT_THROW(StreamWriteDescriptionBlock(TFileDescriptionBlock(), out), EFileWrite);
}

TEST(FileChunk, HeaderReadsBackAndTagTextIgnoresByteSeven)
{
    auto in = InputOf(HeaderBytes(240, 3, "CONFIG"));
    TFileChunkHeader header;
    ReadChunkHeader(header, in);
    EXPECT_EQ(header.TagText(), "CONFIG");
    EXPECT_EQ(header.Version, 3);
    // The reader returns the stored length, header included; the body is 16 less.
    EXPECT_EQ(header.Length, 256);

    // A foreign file may fill all eight tag bytes; the reader takes them as they are.
    auto full = InputOf(std::string("ABCDEFGH") + Bytes({1, 0, 0, 0, 16, 0, 0, 0}));
    ReadChunkHeader(header, full);
    EXPECT_EQ(header.Tag[7], 'H');
    EXPECT_EQ(header.TagText(), "ABCDEFG");

    auto shortIn = InputOf(HeaderBytes(240, 3, "CONFIG").substr(0, 15));
    EXPECT_THROW(ReadChunkHeader(header, shortIn), EFileFormat);
}

TEST(FileChunk, DescriptionBlockLayout)
{
    TFileDescriptionBlock block;
    block.SetDescription("Engine log file");
    // Four different bytes make the byte order visible: 04 comes first in the file.
    block.ChunkCount = 0x01020304;
    block.FileKind = 2;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    std::ostringstream out(std::ios::out | std::ios::binary);
    StreamWriteDescriptionBlock(block, out);

    std::string expected(240, '\0');
    expected.replace(0, 15, "Engine log file");
    // The count starts at offset 64, the two-byte kind at 68 and the end marker at 70. The rest up
    // to 240 stays zero.
    expected.replace(64, 7, Bytes({0x04, 0x03, 0x02, 0x01, 0x02, 0x00, 0x1A}));
    EXPECT_EQ(out.str(), expected);

    auto in = InputOf(expected);
    TFileDescriptionBlock back;
    StreamReadDescriptionBlock(back, in);
    EXPECT_EQ(back.DescriptionText(), "Engine log file");
    EXPECT_EQ(back.ChunkCount, 0x01020304);
    EXPECT_EQ(back.FileKind, 2);
    EXPECT_EQ(back.EndMarker, 0x1A);

    auto shortIn = InputOf(expected.substr(0, 239));
    EXPECT_THROW(StreamReadDescriptionBlock(back, shortIn), EFileFormat);
}

TEST(FileChunk, DescriptionTextStaysUnder64Characters)
{
    TFileDescriptionBlock block;
    // 100 characters are cut to 63, which leaves index 63 for the closing zero.
    block.SetDescription(std::string(100, 'd'));
    EXPECT_EQ(block.DescriptionText(), std::string(63, 'd'));
    EXPECT_EQ(block.Description[63], '\0');
}

TEST(FileChunk, Checks)
{
    EXPECT_NO_THROW(CheckFileFormat(true));
    EXPECT_NO_THROW(CheckFileVersion(true));
    try {
        CheckFileFormat(false);
        // Reached only if the check returns without raising.
        ADD_FAILURE();
    } catch (const EFileFormat& e) {
        EXPECT_EQ(e.Message(), QString("File format not valid"));
    }
    try {
        CheckFileVersion(false);
        ADD_FAILURE();
    } catch (const EFileVersion& e) {
        EXPECT_EQ(e.Message(), QString("File version incompatible"));
    }
}

TEST(FileChunk, CountedText)
{
    // A text of exactly the greatest length is accepted, and the next read continues right behind
    // it.
    const std::string longest(kMaxCountedTextLength, 'c');
    auto in = InputOf(longest + "next");
    EXPECT_EQ(ReadCountedText(kMaxCountedTextLength, in), longest);
    EXPECT_EQ(ReadCountedText(4, in), "next");

    auto withNul = InputOf(std::string("ab\0cd", 5) + "!");
    std::string text;
    // The text ends at the first zero byte, but all five bytes are consumed; otherwise the next
    // field would start at the wrong place.
    ReadCountedText(text, 5, withNul);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(withNul.get(), '!');

    // A count of zero needs no data, so even an empty stream raises nothing.
    auto empty = InputOf("");
    EXPECT_EQ(ReadCountedText(0, empty), "");

    // Out-of-range counts are refused before anything is read.
    for (int count : {kMaxCountedTextLength + 1, -1}) {
        // The stream holds one byte more than the limit, so the refusal comes from the count and
        // not from missing data.
        auto untouched = InputOf(longest + "c");
        EXPECT_THROW(ReadCountedText(count, untouched), EFileFormat);
        EXPECT_EQ(untouched.tellg(), 0);
    }
    auto shortIn = InputOf("abc");
    EXPECT_THROW(ReadCountedText(4, shortIn), EFileFormat);
}

TEST(FileExceptions, Messages)
{
    struct Case {
        // The function returns the base type by value, so the message has to survive the copy from
        // the concrete exception.
        std::function<Exception()> make;
        const char* message;
    };
    // With a name alone the dash stands before the name; with a name and a detail it moves between
    // the two.
    const Case cases[] = {
        {[] { return EFileFormat(); }, "File format not valid"},
        {[] { return EFileFormat("a.cfg"); }, "File format not valid - a.cfg"},
        {[] { return EFileFormat("a.cfg", "bad block"); }, "File format not valid a.cfg - bad block"},
        {[] { return EFileRead("log.dat"); }, "File read error - log.dat"},
        {[] { return EFileWrite(); }, "File write error"},
        {[] { return EFileWrite("b.cfg"); }, "File write error - b.cfg"},
        {[] { return EFileWrite("b.cfg", "disk full"); }, "File write error b.cfg - disk full"},
        {[] { return EFileNotFound(); }, "File not found"},
        {[] { return EFileNotFound("c.cfg"); }, "File not found - c.cfg"},
        {[] { return EFileCantWrite(); }, "Cannot open file for write."},
        {[] { return EFileCantWrite("d.cfg"); }, "Cannot open file for write - d.cfg"},
        {[] { return EFileVersion(); }, "File version incompatible"},
        {[] { return EFileVersion("e.cfg"); }, "File version incompatible - e.cfg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.make().Message(), QString(c.message));

    // 8-bit names are taken as the program's code page.
    EXPECT_EQ(EFileNotFound("caf\xE9.cfg").Message(), QString::fromUtf8("File not found - café.cfg"));
}

TEST(FileExceptions, SystemErrorCarriesCodeAndSystemText)
{
    const ESystemError plain(10060);
    // The code is kept as given, and 10060, the Winsock timeout number, has a text here as well.
    EXPECT_EQ(plain.ErrorCode, 10060);
    EXPECT_EQ(plain.Message(), QString("Connection timed out."));

    const ESystemError withText("Error creating directory C:\\x", ENOENT);
    EXPECT_EQ(withText.ErrorCode, ENOENT);
    EXPECT_EQ(withText.Message().toStdString(), "Error creating directory C:\\x\n" + SystemErrorText(ENOENT));
    // The comparison above uses the same lookup on both sides and would pass for an unknown code
    // too, so the lookup is checked on its own.
    EXPECT_FALSE(SystemErrorText(ENOENT).starts_with("Unknown"));

    try {
        throw ESystemError("x", -7);
    } catch (const Exception& e) {
        // An unknown code still gives a message, with its number, after the caller's text and a
        // newline.
        EXPECT_EQ(e.Message(), QString("x\nUnknown system error -7"));
    }
}
