/*
 * Reads, writes and prints compiled maths code as 16-bit words: plain words, the IMMEDIATE
 * constant and the two channel instructions. MakeChannelInstruction recognises a load or store at
 * a code position, and Read then takes the operands from that same pointer. OperandWords counts
 * the words behind the opcode, so an instruction that returns 2 spans three words. Dump joins the
 * mnemonic to operand text from the shared hex helpers.
 */
#include "maths/code_element.h"

#include "foundation/string_utils.h"

#include <cstring>
#include <locale>
#include <sstream>

CCodeElement::CCodeElement(std::int16_t word) : m_word(word) {}

CCodeElement::~CCodeElement() = default;

void CCodeElement::Read(const std::int16_t* code)
{
    if (code != nullptr)
        m_word = code[0];
}

std::string CCodeElement::Dump() const
{
    // The word has 16 bits, so the upper four of the eight digits are zeros: -1 prints as -1
    // Hex(0000FFFF).
    return std::to_string(m_word) + " Hex(" + HexText(m_word, 8) + ")";
}

void CCodeElement::Write(std::int16_t* out) const
{
    if (out != nullptr)
        out[0] = m_word;
}

std::int32_t CCodeElement::OperandWords() const
{
    return 0;
}

std::string CCodeElement::HexText(std::int16_t word, std::int32_t digits)
{
    std::ostringstream hex;
    // Going through uint16_t stops sign extension: -1 becomes ffff, not ffffffff.
    hex << std::hex << static_cast<unsigned>(static_cast<std::uint16_t>(word));
    // The zeros in front leave enough characters to cut from: 300 is 12C in hex, and a request for
    // 4 digits keeps 012C. A request for the full length or more gets the whole text.
    const std::string text = UpperCaseString("00000000" + hex.str());
    if (digits < 0)
        digits = 0;
    if (static_cast<std::size_t>(digits) >= text.size())
        return text;
    return text.substr(text.size() - static_cast<std::size_t>(digits));
}

std::string CCodeElement::HexPairText(const std::int16_t* words)
{
    return HexText(words[0], 4) + HexText(words[1], 4);
}

CInstruction::CInstruction(std::int16_t opcode, const std::string& mnemonic, std::int32_t operandKind,
                           std::int32_t operandBytes)
    : CCodeElement(opcode), m_operandKind(operandKind), m_mnemonic(mnemonic), m_operandBytes(operandBytes)
{
}

CInstruction::~CInstruction() = default;

std::string CInstruction::Dump() const
{
    return m_mnemonic + " ";
}

CImmediateInstruction::CImmediateInstruction() : CInstruction(kOpcode, "IMMEDIATE", 1, 4) {}

CImmediateInstruction::~CImmediateInstruction() = default;

void CImmediateInstruction::Read(const std::int16_t* code)
{
    if (code == nullptr)
        return;
    // The opcode at code[0] is not taken in: it stays as the constructor set it, and Write leaves
    // out[0] alone as well.
    m_operands[0] = code[1];
    m_operands[1] = code[2];
}

void CImmediateInstruction::Write(std::int16_t* out) const
{
    if (out == nullptr)
        return;
    out[1] = m_operands[0];
    out[2] = m_operands[1];
}

std::int32_t CImmediateInstruction::OperandWords() const
{
    return 2;
}

std::string CImmediateInstruction::Dump() const
{
    // Unsigned halves keep a low word with its top bit set from lowering the sum: words 1 and -1
    // read as 65536 + 65535 = 131071.
    const auto w1 = static_cast<std::uint16_t>(m_operands[0]);
    const auto w2 = static_cast<std::uint16_t>(m_operands[1]);

    // The compiler writes the high half first, so that is the integer reading.
    const std::uint32_t integer = w2 + 65536u * w1;
    const std::int16_t integerHalves[2] = {static_cast<std::int16_t>(w2), static_cast<std::int16_t>(w1)};

    // The float reading takes the second word as its high half.
    const std::uint32_t bits = (static_cast<std::uint32_t>(w2) << 16) | w1;
    float value;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules: words 0 and
    // 0x3F80 form 0x3F800000, which is 1.0.
    std::memcpy(&value, &bits, sizeof(value));
    const std::int16_t floatHalves[2] = {static_cast<std::int16_t>(w1), static_cast<std::int16_t>(w2)};

    std::ostringstream floatText;
    // The global locale may write a decimal comma; the classic one keeps the point.
    floatText.imbue(std::locale::classic());
    floatText << value;

    return CInstruction::Dump() + " ARGS= " + std::to_string(integer) + "(" + HexPairText(integerHalves) + ") " +
           floatText.str() + "(" + HexPairText(floatHalves) + ")";
}

CChannelInstruction::CChannelInstruction(std::int16_t opcode)
    : CInstruction(opcode == kLoadOpcode ? kLoadOpcode : kStoreOpcode,
                   opcode == kLoadOpcode ? "LOADCHAN" : "STORECHAN", 2, 4),
      m_x(-1), m_id(-1)
{
}

CChannelInstruction::~CChannelInstruction() = default;

void CChannelInstruction::Read(const std::int16_t* code)
{
    if (code == nullptr)
        return;
    // An element reads the word its pointer names, hence the shifts: id first, X second.
    m_id.Read(code + 1);
    m_x.Read(code + 2);
}

void CChannelInstruction::Write(std::int16_t* out) const
{
    if (out == nullptr)
        return;
    m_id.Write(out + 1);
    m_x.Write(out + 2);
}

std::int32_t CChannelInstruction::OperandWords() const
{
    return 2;
}

std::string CChannelInstruction::Dump() const
{
    return CInstruction::Dump() + " Channel name = " + m_channelName + " CHANX.X= " + m_x.Dump() +
           " CHANX.ID= " + m_id.Dump();
}

std::unique_ptr<CChannelInstruction> MakeChannelInstruction(std::int32_t kind, const std::int16_t* code)
{
    if (code == nullptr)
        return nullptr;
    if (kind == 1 && code[0] == CChannelInstruction::kStoreOpcode)
        return std::make_unique<CChannelInstruction>(CChannelInstruction::kStoreOpcode);
    if (kind == 0 && code[0] == CChannelInstruction::kLoadOpcode)
        return std::make_unique<CChannelInstruction>(CChannelInstruction::kLoadOpcode);
    return nullptr;
}
