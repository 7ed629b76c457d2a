/*
 * Checks the binary stream functions, which write values at a fixed width with the low byte first,
 * and the text form of counted strings. A single table gives for each value its writer, its exact
 * bytes and a reader, and it drives both the round trip and the short write tests. The other tests
 * cover short input, stream flags, length limits and the operators of binary_stream. All of them
 * work on streams in memory.
 */
#include "foundation/stream_io.h"

#include "foundation/file_exceptions.h"
#include "tests/foundation/stream_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>

using kvrtest::Bytes;
using kvrtest::InputOf;

namespace {

// The functions hide the type of the value, so that characters, numbers, blocks and strings can
// share one table.
struct ValueCase {
    const char* name;
    std::function<void(std::ostream&)> write;
    std::string bytes;
    // Reads the value back and says whether it equals the one written.
    std::function<bool(std::istream&)> readsBack;
};

// T is named by the caller and Read is deduced from the lambda. Both arguments are copied into the
// returned function, so it stays valid after this call. The value starts as zero or empty, which
// no caller expects, so a reader that does nothing fails.
template <typename T, typename Read>
std::function<bool(std::istream&)> ReadsBack(T expected, Read read)
{
    return [expected, read](std::istream& in) {
        T value{};
        read(in, value);
        return value == expected;
    };
}

const std::vector<ValueCase>& ValueCases()
{
    // A Short of -2 is 0xFFFE and is stored as FE FF. Long takes four bytes even where long has
    // eight. The double -1.5 is BFF8000000000000 in IEEE 754, stored from its low end.
    // ReadStreamWord takes the value before the stream, unlike the other readers, and is tried on
    // bytes from WriteStreamShort.
    static const std::vector<ValueCase> cases = {
        {"Byte", [](std::ostream& o) { WriteStreamByte(o, char(-1)); }, Bytes({0xFF}),
         ReadsBack<char>(char(-1), [](std::istream& i, char& v) { ReadStreamByte(i, v); })},
        {"UByte", [](std::ostream& o) { WriteStreamUByte(o, 0x80); }, Bytes({0x80}),
         ReadsBack<unsigned char>(0x80, [](std::istream& i, unsigned char& v) { ReadStreamUByte(i, v); })},
        {"Short", [](std::ostream& o) { WriteStreamShort(o, -2); }, Bytes({0xFE, 0xFF}),
         ReadsBack<std::int16_t>(-2, [](std::istream& i, std::int16_t& v) { ReadStreamShort(i, v); })},
        {"Word", [](std::ostream& o) { WriteStreamShort(o, 0x1234); }, Bytes({0x34, 0x12}),
         ReadsBack<std::int16_t>(0x1234, [](std::istream& i, std::int16_t& v) { ReadStreamWord(v, i); })},
        {"UShort", [](std::ostream& o) { WriteStreamUShort(o, 0xBEEF); }, Bytes({0xEF, 0xBE}),
         ReadsBack<std::uint16_t>(0xBEEF, [](std::istream& i, std::uint16_t& v) { ReadStreamUShort(i, v); })},
        {"Int", [](std::ostream& o) { WriteStreamInt(o, 1); }, Bytes({0x01, 0x00, 0x00, 0x00}),
         ReadsBack<std::int32_t>(1, [](std::istream& i, std::int32_t& v) { ReadStreamInt(i, v); })},
        {"IntMin", [](std::ostream& o) { WriteStreamInt(o, std::numeric_limits<std::int32_t>::min()); },
         Bytes({0x00, 0x00, 0x00, 0x80}),
         ReadsBack<std::int32_t>(std::numeric_limits<std::int32_t>::min(),
                                 [](std::istream& i, std::int32_t& v) { ReadStreamInt(i, v); })},
        {"Long", [](std::ostream& o) { WriteStreamLong(o, -2L); }, Bytes({0xFE, 0xFF, 0xFF, 0xFF}),
         ReadsBack<long>(-2L, [](std::istream& i, long& v) { ReadStreamLong(i, v); })},
        {"DWord", [](std::ostream& o) { WriteStreamDWord(o, 0xDEADBEEFu); }, Bytes({0xEF, 0xBE, 0xAD, 0xDE}),
         ReadsBack<std::uint32_t>(0xDEADBEEFu, [](std::istream& i, std::uint32_t& v) { ReadStreamDWord(i, v); })},
        {"Double", [](std::ostream& o) { WriteStreamDouble(o, -1.5); },
         Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xBF}),
         ReadsBack<double>(-1.5, [](std::istream& i, double& v) { ReadStreamDouble(i, v); })},
        {"Block", [](std::ostream& o) { WriteStreamBlock(o, "a\0b", 3); }, Bytes({'a', 0, 'b'}),
         [](std::istream& i) {
             char buffer[3] = {};
             ReadStreamBlock(i, buffer, 3);
             // The length is given for both strings, because the zero byte would otherwise end
             // them after the first letter.
             return std::string(buffer, 3) == std::string("a\0b", 3);
         }},
        {"String", [](std::ostream& o) { WriteStreamString(o, std::string("x\0y", 3)); },
         Bytes({0x03, 0x00, 0x00, 0x00, 'x', 0, 'y'}),
         ReadsBack<std::string>(std::string("x\0y", 3), [](std::istream& i, std::string& v) { ReadStreamString(i, v); })},
        {"EmptyString", [](std::ostream& o) { WriteStreamString(o, std::string()); }, Bytes({0, 0, 0, 0}),
         [](std::istream& i) {
             // Starts with text in it, so a reader that left its target alone for a zero count
             // would be noticed.
             std::string text = "previous";
             ReadStreamString(i, text);
             return text.empty();
         }},
    };
    return cases;
}

} // namespace

TEST(StreamIo, ValuesAreWrittenLittleEndianAtExactWidthAndReadBack)
{
    for (const auto& c : ValueCases()) {
        SCOPED_TRACE(c.name);
        std::ostringstream out(std::ios::out | std::ios::binary);
        c.write(out);
        EXPECT_EQ(out.str(), c.bytes);
        // The extra text makes reading too much visible: the next byte left in the buffer must be
        // its first letter.
        auto in = InputOf(c.bytes + "tail");
        EXPECT_TRUE(c.readsBack(in));
        // Exactly the value's bytes were taken.
        EXPECT_EQ(in.rdbuf()->sgetc(), 't');
    }
}

TEST(StreamIo, ShortWriteRaisesFileWrite)
{
    for (const auto& c : ValueCases()) {
        // A value of one byte cannot be written in part, so it has no short write to try.
        if (c.bytes.size() < 2)
            continue;
        SCOPED_TRACE(c.name);
        // Leaves room for all but the last byte, such as three of an Int's four. The writer must
        // compare the number of bytes taken and not just notice a buffer that takes none.
        kvrtest::LimitedOutputBuffer buffer(c.bytes.size() - 1);
        std::ostream out(&buffer);
        try {
            c.write(out);
            ADD_FAILURE() << "no exception";
        } catch (const EFileWrite& e) {
            EXPECT_EQ(e.Message(), QString("File write error"));
        }
    }
}

TEST(StreamIo, ShortReadRaisesFileFormatWithArrivedBytesInTarget)
{
    auto in = InputOf(Bytes({0x01, 0x02, 0x03}));
    std::int32_t value = 0;
    try {
        ReadStreamInt(in, value);
        ADD_FAILURE() << "no exception";
    } catch (const EFileFormat& e) {
        EXPECT_EQ(e.Message(), QString("File format not valid"));
    }

    auto blockIn = InputOf("ab");
    char buffer[4] = {'.', '.', '.', '.'};
    EXPECT_THROW(ReadStreamBlock(blockIn, buffer, 4), EFileFormat);
    // The two bytes that arrived stay in the buffer, and the places after them are not touched.
    EXPECT_EQ(std::string(buffer, 4), "ab..");
}

TEST(StreamIo, StreamStateAndFormattingPlayNoPart)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    // Base and width would change formatted output, and with failbit set even ostream::write puts
    // out nothing. The function must still deliver its four raw bytes.
    out << std::hex;
    out.width(12);
    out.setstate(std::ios::failbit);
    WriteStreamInt(out, 0x0A);
    EXPECT_EQ(out.str(), Bytes({0x0A, 0, 0, 0}));

    auto in = InputOf(Bytes({0x0B, 0, 0, 0}));
    // The flags are set although four bytes are waiting. An ordinary istream::read would refuse to
    // start in this state.
    in.setstate(std::ios::eofbit | std::ios::failbit);
    std::int32_t value = 0;
    ReadStreamInt(in, value);
    EXPECT_EQ(value, 0x0B);
}

TEST(StreamIo, LongOutsideInt32RangeIsRefusedBeforeWriting)
{
    // Where long has 32 bits no value can lie outside the range, and the additions below would
    // themselves overflow.
    if constexpr (sizeof(long) > 4) {
        std::ostringstream out(std::ios::out | std::ios::binary);
        EXPECT_THROW(WriteStreamLong(out, static_cast<long>(std::numeric_limits<std::int32_t>::max()) + 1), EFileWrite);
        EXPECT_THROW(WriteStreamLong(out, static_cast<long>(std::numeric_limits<std::int32_t>::min()) - 1), EFileWrite);
        // The range is checked before the first byte goes out, so a refused value leaves no
        // partial record behind.
        EXPECT_TRUE(out.str().empty());
    }
    // The four bytes must be widened with their sign. Taken as unsigned, they would give
    // 4294967295 in a 64-bit long.
    auto in = InputOf(Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    long value = 0;
    ReadStreamLong(in, value);
    EXPECT_EQ(value, -1L);
}

TEST(StreamIo, CountedStringLimitIsTheSameBothWays)
{
    const std::string longest(kMaxStreamStringLength, 'q');
    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteStreamString(out, longest);
    // The count bytes 00 28 00 00 are 0x2800, which is 10240, so this also pins the value of the
    // limit. A string of exactly that length is still accepted.
    EXPECT_EQ(out.str().substr(0, 4), Bytes({0x00, 0x28, 0x00, 0x00}));
    auto in = InputOf(out.str());
    std::string back;
    ReadStreamString(in, back);
    EXPECT_EQ(back, longest);

    std::ostringstream tooLongOut(std::ios::out | std::ios::binary);
    EXPECT_THROW(WriteStreamString(tooLongOut, longest + "q"), EFileWrite);
    EXPECT_TRUE(tooLongOut.str().empty());

    // The same over-long string found in a file.
    auto tooLongIn = InputOf(Bytes({0x01, 0x28, 0x00, 0x00}) + longest + "q");
    std::string target = "kept";
    EXPECT_THROW(ReadStreamString(tooLongIn, target), EFileFormat);
    EXPECT_EQ(target, "kept");

    // The count reads as -1. It must be refused and not turned into a huge unsigned length.
    auto negativeIn = InputOf(Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + "abc");
    EXPECT_THROW(ReadStreamString(negativeIn, target), EFileFormat);
    EXPECT_EQ(target, "kept");
}

TEST(StreamIo, OperatorsChainThroughTheSameFunctions)
{
    using binary_stream::operator<<;
    using binary_stream::operator>>;
    // The using-declarations above reach only to the end of this test; the next one relies on
    // that. The two characters take one byte each, and a string takes four bytes of count plus its
    // text, so the empty string is four zero bytes.
    std::ostringstream out(std::ios::out | std::ios::binary);
    out << 'A' << static_cast<unsigned char>(0x90) << std::string("hi") << std::string();
    EXPECT_EQ(out.str(), Bytes({'A', 0x90, 2, 0, 0, 0, 'h', 'i', 0, 0, 0, 0}));

    auto in = InputOf(out.str());
    char c = 0;
    unsigned char u = 0;
    std::string s, empty = "x";
    in >> c >> u >> s >> empty;
    EXPECT_EQ(c, 'A');
    EXPECT_EQ(u, 0x90);
    EXPECT_EQ(s, "hi");
    EXPECT_EQ(empty, "");
}

TEST(StreamIo, OutsideTheBinaryNamespaceStreamsStayFormattedText)
{
    std::ostringstream out;
    out << std::string("lap time") << ' ' << static_cast<unsigned char>('7') << std::string() << '\n';
    EXPECT_EQ(out.str(), "lap time 7\n");

    // Formatted reading skips the leading blanks and ends the word at the next one, where a binary
    // read would take those bytes as a count.
    std::istringstream in("  word rest");
    std::string word;
    char next = 0;
    in >> word >> next;
    EXPECT_EQ(word, "word");
    EXPECT_EQ(next, 'r');
}

TEST(StreamIo, TextStreamStrings)
{
    std::ostringstream out;
    WriteTextStreamString(out, "abc");
    WriteTextStreamString(out, "");
    WriteTextStreamString(out, "two\nlines and spaces");
    // Each entry is the length, a line break, the text and another line break. The third length is
    // 3 + 1 + 16 = 20 and includes the break inside the text, so a reader must go by the count and
    // not by lines.
    EXPECT_EQ(out.str(), "3\nabc\n0\n\n20\ntwo\nlines and spaces\n");

    std::istringstream in(out.str());
    std::string first, second = "untouched", third;
    ReadTextStreamString(in, first);
    ReadTextStreamString(in, second);
    ReadTextStreamString(in, third);
    EXPECT_EQ(first, "abc");
    // A zero count leaves the target as it was, whereas ReadStreamString empties it, so a caller
    // reusing a string must clear it first. The entry is still taken from the stream, as the third
    // read shows.
    EXPECT_EQ(second, "untouched");
    EXPECT_EQ(third, "two\nlines and spaces");
}

TEST(StreamIo, TextStreamStringRejectsBadCountsAndLeavesTarget)
{
    // In turn: a negative count, one far too large, one that is no number, one longer than the
    // text that follows, and a correct count whose text lacks the closing line break.
    const char* inputs[] = {"-1\nabc\n", "99999999999999\nabc\n", "x\nabc\n", "5\nabc\n", "3\nabc"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        std::istringstream in(input);
        std::string target = "kept";
        EXPECT_THROW(ReadTextStreamString(in, target), EFileFormat);
        EXPECT_EQ(target, "kept");
    }
}
