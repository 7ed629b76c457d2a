// Writes the seed corpus of the maths expression list reader with the
// program's own writer: lists of a few records, cut short and with one byte
// changed, and a list in the older form without exponent lines.
//   kvr_fuzz_maths_seeds <corpus folder>
#include "config/records/math_expression_ext.h"
#include "device/kvr/dev_wft.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Set once in main before the first Seed call; Seed creates the folder itself.
std::filesystem::path g_folder;

void Seed(const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(g_folder);
    std::ofstream out(g_folder / name, std::ios::out | std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings a failed write to light while it can still be reported; the destructor
    // would swallow it.
    if (!out.flush())
        throw std::runtime_error("cannot write " + (g_folder / name).string());
}

void SeedVariants(const std::string& name, const std::string& bytes, std::size_t flipAt)
{
    Seed(name, bytes);
    // Keeps a little under two thirds: a text of 30 bytes is cut to 30 - 1 - 10 = 19, so the end
    // falls inside a record.
    Seed(name + "-cut", bytes.substr(0, bytes.size() - 1 - bytes.size() / 3));
    if (flipAt < bytes.size()) {
        std::string flipped = bytes;
        // Only the top bit changes, which turns an ASCII digit or letter into a byte above 0x7F.
        flipped[flipAt] = static_cast<char>(flipped[flipAt] ^ 0x80);
        Seed(name + "-flipped", flipped);
    }
}

CMathExpressionExt<Dev_WFT> Make(const std::string& text, std::int16_t channel, const DisplayUnits& units)
{
    CMathExpressionExt<Dev_WFT> expression;
    expression.SetExpression(text);
    expression.SetOutputChannel(channel);
    expression.SetUnits(units);
    return expression;
}

std::string Written(const MathExpressionExtList<Dev_WFT>& list)
{
    std::ostringstream out;
    WriteMathExpressionList<Dev_WFT>(out, list);
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_folder = std::filesystem::path(argv[1]) / "math_expressions";
    SeedVariants("one", Written({Make("'Engine Speed' / 60", 501, DisplayUnits(2, 1, -2, -1))}), 4);
    SeedVariants("several",
                 Written({Make("if ('a' > 1)\n  'b'\nelse\n  'c'", -3, DisplayUnits(3, 0, -1, -1)),
                          Make("", 0, DisplayUnits(22, 0, 0, -1)), Make("max('x', 2)", 32767, DisplayUnits(13, 2, 4, -1))}),
                 12);
    Seed("empty", Written({}));
    // A count of 2, then the records. The 3 is the length of a+b, and the second record has length
    // 0 and an empty text line.
    Seed("version-100", "2\n3\na+b\n-3\n1\n2\n\n1\n\n0\n\n12\n2\n13\n\n2\n\n");
    // The length 3 still counts a+b alone, so a carriage return stands where the line should end.
    Seed("crlf", "1\r\n3\r\na+b\r\n-3\r\n1\r\n2\r\n\r\n1\r\n-2\r\n\r\n");
    // One record announces a text of 2147483647 characters, and two follow.
    Seed("huge-count", "1\n2147483647\nab\n");
    return 0;
}
