/*
 * Feeds short texts to DbcOperands and compares either the value read or the exact fault text.
 * FaultOf sets up a store, a reading and the operand reader, calls Start and BeginStatement, and
 * then runs one read on it, turning a DbcFault into its message. The tests are tables of such
 * texts, chosen at the edges of the accepted ranges.
 */
#include "comms/dbc/dbc_operands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The fault an operand throws over a text, empty when it reads.
std::string FaultOf(const std::string& text, const std::function<void(dbc::DbcOperands&)>& read)
{
    DbcTextStore store;
    store.File = text;
    DbcReading reading;
    dbc::DbcOperands in(store, nullptr, reading, true);
    // Both calls come before a read: the statement begun here is the one whose line a fault names
    // when its operands break off.
    in.Start();
    in.BeginStatement();
    try {
        read(in);
    } catch (const dbc::DbcFault& fault) {
        return fault.what();
    }
    return std::string();
}

TEST(DbcOperands, EachOperandReadsOrTellsWhatWasWrongByItsLine)
{
    // Whole is called without Next, so it reads the word the statement starts with; the other two
    // step past a leading word first. Both bounds are allowed: 64 and 0x40, which is also 64, pass
    // and 65 does not.
    const auto whole = [](dbc::DbcOperands& in) { in.Whole("the length", 0, 64); };
    const auto real = [](dbc::DbcOperands& in) {
        in.Next();
        in.Real("the factor");
    };
    const auto name = [](dbc::DbcOperands& in) {
        in.Next();
        in.Name("the signal name");
    };
    const struct {
        const char* Text;
        std::function<void(dbc::DbcOperands&)> Read;
        const char* Fault;
    } cases[] = {
        {"64", whole, ""},
        {"0x40", whole, ""},
        {"65", whole, "Line 1: the length 65 is outside 0 to 64"},
        {"1.5", whole, "Line 1: '1.5' is not a whole number (the length)"},
        {"F -1e5", real, ""},
        {"F\n\n1e301", real, "Line 3: '1e301' is too large (the factor)"},
        {"F x", real, "Line 1: the factor expected, 'x' found"},
        {"F\n", real, "Line 1: the factor expected, the end of the file found"},
        // The next line, or a keyword, ends the statement at the statement's line.
        {"CM_ SG_\n 1", name, "Line 1: the signal name expected, 'SG_' found"},
        {"CM_\n12", name, "Line 1: the signal name expected, the line ends"},
        {"CM_\n\nRpm", name, ""},
        {"CM_ Rpm", name, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FaultOf(c.Text, c.Read), c.Fault);
    }
}

TEST(DbcOperands, RawValuesKeepAll64Bits)
{
    // Negative numbers are kept as their two's complement bits, so -1 and 18446744073709551615
    // give the same value. The range runs from -2^63 to 2^64-1, and a fraction passes when it is
    // zero, as in 3.0.
    const struct {
        const char* Text;
        std::uint64_t Value;
    } cases[] = {
        {"18446744073709551615", 18446744073709551615ull},
        {"-1", 0xFFFFFFFFFFFFFFFFull},
        {"-9223372036854775808", 0x8000000000000000ull},
        {"3.0", 3},
        {"-2.0", 0xFFFFFFFFFFFFFFFEull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        std::uint64_t value = 0;
        EXPECT_EQ(FaultOf(c.Text, [&value](dbc::DbcOperands& in) { value = in.RawValue("the value"); }), "");
        EXPECT_EQ(value, c.Value);
    }
    for (const char* outside : {"18446744073709551616", "-9223372036854775809", "2.5"})
        EXPECT_NE(FaultOf(outside, [](dbc::DbcOperands& in) { in.RawValue("the value"); }), "") << outside;
}

} // namespace
