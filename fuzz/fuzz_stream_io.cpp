// Counted strings and binary values read from outside bytes: every reader of
// foundation/stream_io.h over the same input. A string read must stay within
// its limit and give back exactly the bytes it consumed when written again.
#include "foundation/stream_io.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Reads counted strings one after another to the end of the input.
void BinaryStrings(const std::string& bytes)
{
    std::istringstream in = kvrfuzz::BinaryInput(bytes);
    std::size_t consumed = 0;
    for (;;) {
        std::string text = "unchanged";
        if (kvrfuzz::Refuses([&] { ReadStreamString(in, text); })) {
            // A missing or refused count leaves the text as it was.
            const std::size_t left = bytes.size() - consumed;
            if (left < 4 || LittleEndian32(bytes, consumed) > kMaxStreamStringLength)
                KVR_FUZZ_REQUIRE(text == "unchanged");
            return;
        }
        KVR_FUZZ_REQUIRE(text.size() <= kMaxStreamStringLength);
        std::ostringstream out(std::ios::out | std::ios::binary);
        WriteStreamString(out, text);
        const std::string again = out.str();
        KVR_FUZZ_REQUIRE(bytes.compare(consumed, again.size(), again) == 0);
        consumed += again.size();
        if (consumed >= bytes.size())
            return;
    }
}

// Text-stream strings: the count in decimal, a line end, the characters, a
// line end.
void TextStrings(const std::string& bytes)
{
    std::istringstream in(bytes);
    for (int i = 0; i < 64; ++i) {
        std::string text = "unchanged";
        const std::streampos before = in.tellg();
        if (kvrfuzz::Refuses([&] { ReadTextStreamString(in, text); }))
            return;
        const std::streampos after = in.tellg();
        if (after != std::streampos(-1) && before != std::streampos(-1))
            KVR_FUZZ_REQUIRE(static_cast<std::size_t>(after - before) >= text.size() + 2 ||
                             text == "unchanged");
    }
}

// Every fixed-width value reader until the input runs out.
void Values(const std::string& bytes)
{
    std::istringstream in = kvrfuzz::BinaryInput(bytes);
    kvrfuzz::Refuses([&] {
        for (;;) {
            char c;
            unsigned char uc;
            std::int16_t s;
            std::uint16_t us;
            std::int32_t i;
            long l;
            std::uint32_t d;
            double f;
            char block[3];
            ReadStreamByte(in, c);
            ReadStreamUByte(in, uc);
            ReadStreamShort(in, s);
            ReadStreamUShort(in, us);
            ReadStreamInt(in, i);
            ReadStreamLong(in, l);
            KVR_FUZZ_REQUIRE(l >= INT32_MIN && l <= INT32_MAX);
            ReadStreamDWord(in, d);
            ReadStreamDouble(in, f);
            ReadStreamWord(s, in);
            ReadStreamBlock(in, block, sizeof block);
            std::string text;
            using binary_stream::operator>>;
            in >> c >> uc >> text;
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = kvrfuzz::Text(data, size);
    BinaryStrings(bytes);
    TextStrings(bytes);
    Values(bytes);
    return 0;
}
