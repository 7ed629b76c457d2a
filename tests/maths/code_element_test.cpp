/*
 * Exercises the objects that stand for single code words and whole instructions, covering reading
 * from code, writing back and dumping as text. Read takes a pointer to the opcode word with the
 * operands behind it, and Write uses the same layout. The plain instruction writes word zero,
 * whereas channel and immediate instructions write just their two operand words and leave word
 * zero to the caller. A null pointer makes Read and Write do nothing.
 */
#include "maths/code_element.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(CodeElement, DumpsSignedWordAndEightHexDigits)
{
    // The decimal part is signed, while the hex part shows the 16-bit pattern padded with zeros.
    // So -1 gives 0000FFFF and not FFFFFFFF.
    const struct
    {
        std::int16_t word;
        const char* dump;
    } cases[] = {{300, "300 Hex(0000012C)"}, {0, "0 Hex(00000000)"}, {-1, "-1 Hex(0000FFFF)"},
                 {-32768, "-32768 Hex(00008000)"}, {0x7abc, "31420 Hex(00007ABC)"}};
    for (const auto& c : cases)
        EXPECT_EQ(CCodeElement(c.word).Dump(), c.dump);
}

TEST(CodeElement, HexFields)
{
    // The second argument is the number of digits: short values are padded and longer ones keep
    // their low digits, so -1 in two digits is FF.
    EXPECT_EQ(CCodeElement::HexText(0x3FC0, 4), "3FC0");
    EXPECT_EQ(CCodeElement::HexText(0xa, 4), "000A");
    EXPECT_EQ(CCodeElement::HexText(-1, 2), "FF");
    EXPECT_EQ(CCodeElement::HexText(0x1234, 0), "");
    const std::int16_t words[2] = {0x12, -2};
    // The words are joined in code order, four digits each: 0x12 gives 0012 and -2 gives FFFE.
    EXPECT_EQ(CCodeElement::HexPairText(words), "0012FFFE");
}

TEST(CodeElement, ReadAndWriteWordZero)
{
    const std::int16_t code[3] = {205, 7, 8};
    CInstruction add(0, "ADD", 0, 0);
    add.Read(code);
    EXPECT_EQ(add.GetWord(), 205);
    EXPECT_EQ(add.OperandWords(), 0);
    // The blank after the mnemonic is there even without operands.
    EXPECT_EQ(add.Dump(), "ADD ");
    add.Read(nullptr);
    EXPECT_EQ(add.GetWord(), 205);

    std::int16_t out[3] = {1, 2, 3};
    add.Write(out);
    EXPECT_EQ(out[0], 205);
    EXPECT_EQ(out[1], 2);
    add.Write(nullptr);

    const CInstruction copy = add;
    EXPECT_EQ(copy.Dump(), "ADD ");
    EXPECT_EQ(copy.GetWord(), 205);
}

TEST(CodeElement, ImmediateDumpShowsBothReadings)
{
    const std::int16_t zero[3] = {300, 0, 0};
    CImmediateInstruction immediate;
    EXPECT_EQ(immediate.GetWord(), 300);
    EXPECT_EQ(immediate.OperandWords(), 2);
    immediate.Read(zero);
    EXPECT_EQ(immediate.Dump(), "IMMEDIATE  ARGS= 0(00000000) 0(00000000)");

    // 1.5 as the compiler codes it, high half first.
    const std::int16_t onePointFive[3] = {300, 16320, 0};
    immediate.Read(onePointFive);
    // The integer reading takes the first word as the high half: 16320 * 65536 = 1069547520. The
    // float reading takes the second word as the high half, so it sees the bits 00003FC0, a tiny
    // denormal. The hex behind each number shows the word order of the other reading, which is why
    // 3FC00000 stands behind the float.
    EXPECT_EQ(immediate.Dump(), "IMMEDIATE  ARGS= 1069547520(00003FC0) 2.28692e-41(3FC00000)");

    // The other word order reads as 1.5 in the float reading.
    const std::int16_t swapped[3] = {300, 0, 16320};
    immediate.Read(swapped);
    EXPECT_EQ(immediate.Dump(), "IMMEDIATE  ARGS= 16320(3FC00000) 1.5(00003FC0)");
}

TEST(CodeElement, ChannelInstructions)
{
    const std::int16_t load[3] = {301, 5, 0};
    CChannelInstruction loadChan(301);
    EXPECT_EQ(loadChan.GetWord(), 301);
    loadChan.Read(load);
    EXPECT_EQ(loadChan.OperandWords(), 2);
    EXPECT_EQ(loadChan.GetId().GetWord(), 5);
    EXPECT_EQ(loadChan.GetX().GetWord(), 0);
    // The dump prints X before ID, although the id is the first operand word in the code.
    EXPECT_EQ(loadChan.Dump(), "LOADCHAN  Channel name =  CHANX.X= 0 Hex(00000000) CHANX.ID= 5 Hex(00000005)");

    // Until Read is called both fields hold -1.
    const CChannelInstruction unread(302);
    EXPECT_EQ(unread.Dump(),
              "STORECHAN  Channel name =  CHANX.X= -1 Hex(0000FFFF) CHANX.ID= -1 Hex(0000FFFF)");

    // 40000 does not fit a signed word and becomes 40000 - 65536 = -25536; the hex digits still
    // show 9C40.
    const std::int16_t big[3] = {302, static_cast<std::int16_t>(40000), 3};
    CChannelInstruction store(302);
    store.Read(big);
    EXPECT_EQ(store.GetId().Dump(), "-25536 Hex(00009C40)");

    // Opcodes other than 301 fall back to a store here, so the constructor does not reject a wrong
    // one. MakeChannelInstruction is the call that checks.
    for (std::int16_t opcode : {std::int16_t{300}, std::int16_t{0}, std::int16_t{302}, std::int16_t{-1}}) {
        const CChannelInstruction other(opcode);
        EXPECT_EQ(other.GetWord(), 302);
        EXPECT_EQ(other.GetMnemonic(), "STORECHAN");
    }
}

TEST(CodeElement, WriteAfterReadReproducesOperandsOnly)
{
    const std::int16_t code[3] = {301, -7, 1234};
    CChannelInstruction channel(301);
    channel.Read(code);
    // The 99 marks word zero, to show that Write leaves it alone.
    std::int16_t out[3] = {99, 0, 0};
    channel.Write(out);
    EXPECT_EQ(out[0], 99);
    EXPECT_EQ(out[1], -7);
    EXPECT_EQ(out[2], 1234);

    const std::int16_t constant[3] = {300, 0x4000, 0x0001};
    CImmediateInstruction immediate;
    immediate.Read(constant);
    std::int16_t immediateOut[3] = {42, 0, 0};
    immediate.Write(immediateOut);
    EXPECT_EQ(immediateOut[0], 42);
    EXPECT_EQ(immediateOut[1], 0x4000);
    EXPECT_EQ(immediateOut[2], 0x0001);

    channel.Read(nullptr);
    EXPECT_EQ(channel.GetId().GetWord(), -7);
    channel.Write(nullptr);
}

TEST(CodeElement, MakeChannelInstructionChecksKindAndOpcode)
{
    const std::int16_t load[3] = {301, 1, 2};
    const std::int16_t store[3] = {302, 1, 2};
    // Kind 0 demands opcode 301 and kind 1 demands 302. Kind 2 is refused with either opcode, and
    // null code gives null.
    EXPECT_EQ(MakeChannelInstruction(0, store), nullptr);
    EXPECT_EQ(MakeChannelInstruction(1, load), nullptr);
    EXPECT_EQ(MakeChannelInstruction(2, load), nullptr);
    EXPECT_EQ(MakeChannelInstruction(2, store), nullptr);
    EXPECT_EQ(MakeChannelInstruction(0, nullptr), nullptr);

    // Making the instruction uses the code to check the opcode but does not take over the
    // operands, so a separate Read has to follow.
    auto made = MakeChannelInstruction(0, load);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetWord(), 301);
    EXPECT_EQ(made->GetId().GetWord(), -1);
    made->Read(load);
    EXPECT_EQ(made->GetId().GetWord(), 1);
    EXPECT_EQ(made->GetX().GetWord(), 2);

    std::unique_ptr<CCodeElement> stored = MakeChannelInstruction(1, store);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetWord(), 302);
    EXPECT_EQ(stored->OperandWords(), 2);
}

} // namespace
