#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One 16-bit word of compiled maths code, read from and written to a code
// buffer and rendered as a listing line.
class CCodeElement
{
public:
    explicit CCodeElement(std::int16_t word);
    virtual ~CCodeElement();

    std::int16_t GetWord() const { return m_word; }

    // Word positions count from the opcode word at code; null does nothing.
    virtual void Read(const std::int16_t* code);
    virtual std::string Dump() const;
    virtual void Write(std::int16_t* out) const;
    virtual std::int32_t OperandWords() const;

    // The word as exactly digits upper-case hex digits, zero-padded.
    static std::string HexText(std::int16_t word, std::int32_t digits);
    // HexText of two consecutive words, 4 digits each, first word first.
    static std::string HexPairText(const std::int16_t* words);

protected:
    std::int16_t m_word;
};

// An instruction: the opcode word with its mnemonic.
class CInstruction : public CCodeElement
{
public:
    CInstruction(std::int16_t opcode, const std::string& mnemonic, std::int32_t operandKind,
                 std::int32_t operandBytes);
    ~CInstruction() override;

    std::string Dump() const override;
    const std::string& GetMnemonic() const { return m_mnemonic; }

private:
    std::int32_t m_operandKind;
    std::string m_mnemonic;
    std::int32_t m_operandBytes;
};

// IMMEDIATE (300): a 32-bit constant in the two words behind the opcode.
class CImmediateInstruction : public CInstruction
{
public:
    static constexpr std::int16_t kOpcode = 300;

    CImmediateInstruction();
    ~CImmediateInstruction() override;

    void Read(const std::int16_t* code) override;
    std::string Dump() const override;
    void Write(std::int16_t* out) const override;
    std::int32_t OperandWords() const override;

private:
    std::int16_t m_operands[2] = {0, 0};
};

// LOADCHAN (301) or STORECHAN (302): a channel id and X word behind the opcode.
class CChannelInstruction : public CInstruction
{
public:
    static constexpr std::int16_t kLoadOpcode = 301;
    static constexpr std::int16_t kStoreOpcode = 302;

    // 301 makes a LOADCHAN, any other value a STORECHAN.
    explicit CChannelInstruction(std::int16_t opcode);
    ~CChannelInstruction() override;

    void Read(const std::int16_t* code) override;
    std::string Dump() const override;
    void Write(std::int16_t* out) const override;
    std::int32_t OperandWords() const override;

    const CCodeElement& GetX() const { return m_x; }
    const CCodeElement& GetId() const { return m_id; }
    const std::string& GetChannelName() const { return m_channelName; }

private:
    CCodeElement m_x;
    CCodeElement m_id;
    std::string m_channelName;
};

// Kind 0 asks for a LOADCHAN, kind 1 for a STORECHAN; empty unless the word at
// code is that opcode. The instruction returned has not read its operands.
std::unique_ptr<CChannelInstruction> MakeChannelInstruction(std::int32_t kind, const std::int16_t* code);
