// Every reader of the binary formats against cut-off and hostile input: each
// must raise EFileFormat, never crash, overrun or allocate from a bad count
// (the sanitizers turn any of those into a failure).
#include "foundation/blob_table.h"
#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"
#include "tests/foundation/stream_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>

using kvrtest::Bytes;

namespace {

using Reader = std::function<void(std::istream&)>;

// Writes the low 32 bits, least significant byte first. The 64-bit argument takes a negative count
// as well as its unsigned form: -1 and 0xFFFFFFFF both give FF FF FF FF.
std::string Int32Bytes(std::int64_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    return Bytes({int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF), int(u >> 24)});
}

// Puts a 16-byte header before the body, ending in a length that counts the header too. A negative
// length asks for the true one, so a test that wants -1 in the data has to pass -1 & 0xFFFFFFFF,
// which is positive here and gives the same four bytes.
std::string TableChunk(const std::string& body, std::int64_t length = -1)
{
    return std::string(8, '\0') + Int32Bytes(100) +
           Int32Bytes(length >= 0 ? length : static_cast<std::int64_t>(body.size()) + 16) + body;
}

// Two rows: a fixed column of 2-byte cells and a column of variable cells.
const std::string kValidBody = Int32Bytes(2) + Int32Bytes(2) + Int32Bytes(2) + "abcd" + Int32Bytes(0) +
                               Int32Bytes(1) + "x" + Int32Bytes(3) + "yzw";

// Turns a function that reads into a variable into a Reader. The value is thrown away, since the
// tests ask only whether reading raised an error. The caller names T; Read is deduced from the
// lambda.
template <typename T, typename Read>
Reader ValueReader(Read read)
{
    return [read](std::istream& in) {
        T value{};
        read(in, value);
    };
}

// Reads a table with its chunk header. In kValidBody the first column has cell size 2, so abcd is
// the cells ab and cd; the second has size 0, so each cell carries its own length, 1 for x and 3
// for yzw.
Reader BlobRead()
{
    return [](std::istream& in) {
        CBlobTable table;
        table.Read(in);
    };
}

Reader BlobReadBody()
{
    // ReadBody takes memory and a size, so the stream is collected first. An empty stream only
    // sets the fail state of the string stream, so the cut to length 0 still reaches ReadBody, as
    // an empty body.
    return [](std::istream& in) {
        std::ostringstream all;
        all << in.rdbuf();
        const std::string body = all.str();
        CBlobTable table;
        table.ReadBody(reinterpret_cast<const unsigned char*>(body.data()), body.size());
    };
}

Reader CountedText(int count)
{
    return [count](std::istream& in) { ReadCountedText(count, in); };
}

// The valid bytes must be exactly what the reader consumes. EveryTruncationRaisesFileFormat
// expects each shorter piece to fail, so one spare byte at the end would break that test.
struct Encoding {
    const char* name;
    Reader read;
    std::string valid;
};

const std::vector<Encoding>& Encodings()
{
    // Built once, on the first call, so the returned reference stays good. In the text string the
    // count of 11 covers abc, def and ghi with the two line ends between them; the final line end
    // is outside the count, yet cutting it off must raise an error too.
    static const std::vector<Encoding> encodings = {
        {"Byte", ValueReader<char>([](std::istream& i, char& v) { ReadStreamByte(i, v); }), "a"},
        {"UByte", ValueReader<unsigned char>([](std::istream& i, unsigned char& v) { ReadStreamUByte(i, v); }), "a"},
        {"Short", ValueReader<std::int16_t>([](std::istream& i, std::int16_t& v) { ReadStreamShort(i, v); }), "ab"},
        {"Word", ValueReader<std::int16_t>([](std::istream& i, std::int16_t& v) { ReadStreamWord(v, i); }), "ab"},
        {"UShort", ValueReader<std::uint16_t>([](std::istream& i, std::uint16_t& v) { ReadStreamUShort(i, v); }), "ab"},
        {"Int", ValueReader<std::int32_t>([](std::istream& i, std::int32_t& v) { ReadStreamInt(i, v); }), "abcd"},
        {"Long", ValueReader<long>([](std::istream& i, long& v) { ReadStreamLong(i, v); }), "abcd"},
        {"DWord", ValueReader<std::uint32_t>([](std::istream& i, std::uint32_t& v) { ReadStreamDWord(i, v); }), "abcd"},
        {"Double", ValueReader<double>([](std::istream& i, double& v) { ReadStreamDouble(i, v); }), "abcdefgh"},
        {"Block", [](std::istream& i) { char b[5]; ReadStreamBlock(i, b, 5); }, "abcde"},
        {"String", ValueReader<std::string>([](std::istream& i, std::string& v) { ReadStreamString(i, v); }),
         Int32Bytes(3) + "abc"},
        {"StringOperator", ValueReader<std::string>([](std::istream& i, std::string& v) {
             using binary_stream::operator>>;
             // Argument-dependent lookup alone finds the operator of std, which reads text up to a
             // blank; the using-declaration brings in the one for a count followed by its bytes.
             i >> v;
         }),
         Int32Bytes(2) + "ab"},
        {"TextStreamString",
         ValueReader<std::string>([](std::istream& i, std::string& v) { ReadTextStreamString(i, v); }), "11\nabc\ndef\nghi\n"},
        {"ChunkHeader", ValueReader<TFileChunkHeader>([](std::istream& i, TFileChunkHeader& h) { ReadChunkHeader(h, i); }),
         std::string("CONFIG\0\0", 8) + Int32Bytes(1) + Int32Bytes(256)},
        {"DescriptionBlock",
         ValueReader<TFileDescriptionBlock>([](std::istream& i, TFileDescriptionBlock& b) { StreamReadDescriptionBlock(b, i); }),
         "Blob Table" + std::string(54, '\0') + Int32Bytes(2) + Bytes({0, 0, 0x1A}) + std::string(169, '\0')},
        {"CountedText", CountedText(5), "hello"},
        {"BlobTable", BlobRead(), TableChunk(kValidBody)},
        {"BlobTableBody", BlobReadBody(), kValidBody},
    };
    return encodings;
}

// Pairs a reader with an input it must refuse because of a count or length in it or, for counted
// text, because of the count given to the reader.
struct Hostile {
    const char* name;
    Reader read;
    std::string input;
};

Reader StringReader()
{
    return ValueReader<std::string>([](std::istream& i, std::string& v) { ReadStreamString(i, v); });
}

Reader TextReader()
{
    return ValueReader<std::string>([](std::istream& i, std::string& v) { ReadTextStreamString(i, v); });
}

std::string Body(std::int64_t columns, std::int64_t rows, const std::string& rest = std::string())
{
    return Int32Bytes(columns) + Int32Bytes(rows) + rest;
}

const std::vector<Hostile>& HostileInputs()
{
    // These are 64-bit so that masking works: kMin & 0xFFFFFFFF is 2147483648, which TableChunk
    // takes as a given length.
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    // The string limit and the data check are tried apart: 10241 is refused though all its bytes
    // follow, 10240 because just three do. A chunk length below 16 can't even cover the header.
    // 2^30 columns by 2^30 rows multiply to 2^60, which is 0 in 32-bit arithmetic and would slip
    // past a check made in it. Two cells of size 3 need 6 bytes where 4 are left.
    static const std::vector<Hostile> inputs = {
        {"string count max", StringReader(), Int32Bytes(kMax) + "abc"},
        {"string count -1", StringReader(), Int32Bytes(-1) + "abc"},
        {"string count min", StringReader(), Int32Bytes(kMin) + "abc"},
        {"string count over limit", StringReader(), Int32Bytes(10241) + std::string(10241, 's')},
        {"string count past data", StringReader(), Int32Bytes(10240) + "abc"},
        {"text count negative", TextReader(), "-1\nabc\n"},
        {"text count most negative", TextReader(), "-9223372036854775808\nabc\n"},
        {"text count overflows", TextReader(), "99999999999999999999999\nabc\n"},
        {"text count huge", TextReader(), "9223372036854775807\nabc\n"},
        {"text count not a number", TextReader(), "abc\n"},
        {"counted text -1", CountedText(-1), "hello"},
        {"counted text 1026", CountedText(1026), std::string(2000, 'c')},
        {"counted text max", CountedText(std::numeric_limits<int>::max()), "hello"},
        {"counted text min", CountedText(std::numeric_limits<int>::min()), "hello"},
        {"chunk length max", BlobRead(), TableChunk(kValidBody, kMax)},
        {"chunk length 15", BlobRead(), TableChunk("", 15)},
        {"chunk length 0", BlobRead(), TableChunk("", 0)},
        {"chunk length -1", BlobRead(), TableChunk(kValidBody, -1 & 0xFFFFFFFF)},
        {"chunk length min", BlobRead(), TableChunk(kValidBody, kMin & 0xFFFFFFFF)},
        {"body of 4 bytes", BlobRead(), TableChunk(Int32Bytes(0))},
        {"columns max", BlobRead(), TableChunk(Body(kMax, 1))},
        {"columns -1", BlobRead(), TableChunk(Body(-1, 1))},
        {"rows -1", BlobRead(), TableChunk(Body(1, -1, Int32Bytes(4)))},
        {"rows max", BlobRead(), TableChunk(Body(1, kMax, Int32Bytes(1) + "abc"))},
        {"columns times rows past body", BlobRead(), TableChunk(Body(1 << 30, 1 << 30, std::string(64, '\0')))},
        {"rows past body of few columns", BlobRead(), TableChunk(Body(2, 1 << 20, std::string(64, '\0')))},
        {"cell size -1", BlobRead(), TableChunk(Body(1, 1, Int32Bytes(-1) + "abcd"))},
        {"cell size max", BlobRead(), TableChunk(Body(1, 1, Int32Bytes(kMax) + "abcd"))},
        {"cell size past body", BlobRead(), TableChunk(Body(1, 2, Int32Bytes(3) + "abcd"))},
        {"cell length max", BlobRead(), TableChunk(Body(1, 1, Int32Bytes(0) + Int32Bytes(kMax) + "abcd"))},
        {"cell length -1", BlobRead(), TableChunk(Body(1, 1, Int32Bytes(0) + Int32Bytes(-1) + "abcd"))},
        {"cell length min", BlobRead(), TableChunk(Body(1, 1, Int32Bytes(0) + Int32Bytes(kMin) + "abcd"))},
        {"cell length past body", BlobRead(), TableChunk(Body(1, 1, Int32Bytes(0) + Int32Bytes(5) + "abcd"))},
        {"second column missing", BlobRead(), TableChunk(Body(2, 1, Int32Bytes(1) + "a"))},
    };
    return inputs;
}

// Other standard exceptions are failures as well: std::bad_alloc or std::length_error would mean
// that a bad count reached an allocation. ADD_FAILURE does not end the test, so the remaining
// inputs are still tried.
void ExpectFileFormat(const Reader& read, const std::string& input)
{
    std::istringstream in(input, std::ios::in | std::ios::binary);
    try {
        read(in);
        ADD_FAILURE() << "read without an error";
    } catch (const EFileFormat& e) {
        EXPECT_EQ(e.Message(), QString("File format not valid"));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other exception: " << e.what();
    }
}

} // namespace

// Gives the truncation test its meaning: a reader that refused its full input would also pass
// there.
TEST(HostileInput, ValidEncodingsRead)
{
    for (const auto& e : Encodings()) {
        SCOPED_TRACE(e.name);
        std::istringstream in(e.valid, std::ios::in | std::ios::binary);
        EXPECT_NO_THROW(e.read(in));
    }
}

TEST(HostileInput, EveryTruncationRaisesFileFormat)
{
    for (const auto& e : Encodings()) {
        // Runs from the empty stream to one byte short of the whole; for hello that is 0 to 4.
        for (std::size_t length = 0; length < e.valid.size(); ++length) {
            SCOPED_TRACE(std::string(e.name) + " cut to " + std::to_string(length));
            ExpectFileFormat(e.read, e.valid.substr(0, length));
        }
    }
}

TEST(HostileInput, HostileCountsRaiseFileFormat)
{
    for (const auto& h : HostileInputs()) {
        SCOPED_TRACE(h.name);
        ExpectFileFormat(h.read, h.input);
    }
}
