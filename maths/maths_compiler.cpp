/*
 * Compiles one maths expression into the logger's code words. The shared parser builds a syntax
 * tree, and the compiler visits it in post-order, so the code of the operands is in m_code before
 * the instruction that uses them. Code for the units conversion, the output scale and the store
 * follows the expression. Errors do not stop the work: they gather in m_messages or in the parser,
 * and a single one is enough to discard the code at the end of Compile.
 */
#include "maths/maths_compiler.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_exceptions.h"
#include "channels/units/unit_conversion.h"
#include "device/device_config.h"
#include "foundation/string_utils.h"
#include "maths/maths_code.h"
#include "maths/maths_function_manager.h"
#include "maths/maths_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>

namespace {

// Written wherever a channel's units cannot be looked up, so callers never see units left over
// from before.
const DisplayUnits kUnitless(22, 0, 0, -1);

constexpr std::int16_t Op(ADVMATHS_OP op)
{
    return static_cast<std::int16_t>(op);
}

// 10^exponent worked out in double precision, then rounded to single.
float PowerOfTen(std::int32_t exponent)
{
    return static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
}

bool IsBlankOrControl(char c)
{
    // The cast matters where char is signed: a byte such as 0xB0 would otherwise be negative and
    // count as a blank.
    return static_cast<unsigned char>(c) <= 32;
}

std::string StripBlanksAndControls(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    // The first loop stops at the end of the text, so text made up of blanks alone gives an empty
    // string.
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace

void StringToFloat(const std::string& text, float& value)
{
    // The classic locale fixes the decimal point as ".", whatever the program's global locale is.
    // When no number can be read, value keeps what the caller put there; characters behind a
    // number are ignored.
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    float read = 0.0f;
    // The stream converts the digits to single precision directly, so no
    // value is rounded twice on its way through double.
    if (stream >> read)
        value = read;
}

std::uint32_t FloatBits(float value)
{
    // Copies the bit pattern without breaking the aliasing rules; 1.0f gives 0x3F800000.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// On failure units is still set, to kUnitless, so the return value is the only sign that the
// channel is unknown. Only EChannelNotFound is turned into false; other exceptions pass through.
bool GetChannelBaseUnits(CDeviceConfig* configuration, std::int16_t id, DisplayUnits& units)
{
    const ChannelList* list = configuration != nullptr ? configuration->GetChannelList() : nullptr;
    if (list == nullptr) {
        units = kUnitless;
        return false;
    }
    try {
        units = list->GetBaseDisplayUnits(id);
        return true;
    } catch (const EChannelNotFound&) {
        units = kUnitless;
        return false;
    }
}

// The configuration may be null: no channel name resolves then, and EmitStore refuses every output
// channel.
CMathsCompilerCore::CMathsCompilerCore(CDeviceConfig* configuration) : m_configuration(configuration) {}

bool CMathsCompilerCore::Compile(CCompilationArgs& args)
{
    // Stand in for the lists the caller did not ask for, so the rest needs no null checks. A code
    // list passed in is emptied first, while messages are added behind those already there.
    std::vector<std::int16_t> ownCode;
    std::list<std::string> ownMessages;
    std::vector<std::int16_t>& code = args.Code != nullptr ? *args.Code : ownCode;
    std::list<std::string>& messages = args.Messages != nullptr ? *args.Messages : ownMessages;

    code.clear();
    m_code.clear();
    m_messages.clear();
    bool result = false;

    // The parser is one shared instance, so it is cleared before each expression, and two
    // compilations must not overlap.
    CMathsParser* parser = CSingleton<CMathsParser>::Instance();
    parser->Clear();

    const std::string text = TrimString(args.Text);
    if (text.empty()) {
        AddError(MATHERR_MISSING_EXPRESSION, nullptr);
        messages.insert(messages.end(), m_messages.begin(), m_messages.end());
        return false;
    }

    if (CMathNode* root = parser->Parse(text))
        root->Accept(*this);
    else
        AddErrorText(MATHERR_INCOMPLETE_FUNCTION, parser->GetLastError(), nullptr);

    // Runs even after a failed parse, so errors in the units or the output channel are reported in
    // the same pass. The conversion must come first because the store takes the converted value.
    if (CheckUnits(args.ResultantUnits, args.OutputUnits) && EmitStore(args.OutputChannel)) {
        code = m_code;
        result = true;
    }

    // Success so far covers only the units and the store. Parser errors or messages from the
    // visit, such as an unknown channel, still empty the code copied above.
    if (parser->HasErrors()) {
        args.ErrorPosition = parser->GetErrorPosition();
        args.ErrorLength = parser->GetErrorLength();
        parser->TakeErrors(messages);
        code.clear();
        result = false;
    }

    if (!m_messages.empty()) {
        messages.insert(messages.end(), m_messages.begin(), m_messages.end());
        code.clear();
        result = false;
    }
    return result;
}

// A node adds its token text and a full stop to the dictionary text; without one the dictionary
// text stands alone.
void CMathsCompilerCore::AddError(EMathSyntaxErrorCode code, const CMathNode* node)
{
    std::string text;
    CSingleton<CMathErrorDictionary>::Instance()->GetMessage(code, text);
    if (node != nullptr) {
        if (!node->GetToken().IsEmpty())
            text += node->GetToken().text;
        text += ".";
    }
    m_messages.push_back(text);
}

void CMathsCompilerCore::AddErrorText(EMathSyntaxErrorCode code, const std::string& context,
                                      const std::string* detail)
{
    // Puts the message together as dictionary text, "in " with the context, a full stop, and then
    // the detail on a line of its own.
    std::string text;
    CSingleton<CMathErrorDictionary>::Instance()->GetMessage(code, text);
    if (!context.empty())
        text += "in " + context;
    text += ".";
    if (detail != nullptr)
        text += "\r\n" + *detail;
    m_messages.push_back(text);
}

void CMathsCompilerCore::AddArgumentError(EMathSyntaxErrorCode code, const std::string& name,
                                          const CMathNode* argument)
{
    // Without an argument to point at, the function name becomes the context. Otherwise the name
    // leads the message and the argument's token ends it.
    if (argument == nullptr) {
        AddErrorText(code, name, nullptr);
        return;
    }
    std::string text;
    CSingleton<CMathErrorDictionary>::Instance()->GetMessage(code, text);
    std::string message = name + " " + text;
    if (!argument->GetToken().IsEmpty())
        message += argument->GetToken().text;
    message += ".";
    m_messages.push_back(message);
}

void CMathsCompilerCore::EmitWord(std::int16_t word)
{
    m_code.push_back(word);
}

// Adds three words, the high half of the bits before the low half: 1.0f becomes 300, 0x3F80, 0.
// This matches the two operand words InstructionOperandWords gives for IMMEDIATE.
void CMathsCompilerCore::EmitImmediate(std::uint32_t bits)
{
    m_code.push_back(Op(ADVMATHS_OP::IMMEDIATE));
    m_code.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(bits >> 16)));
    m_code.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(bits & 0xFFFF)));
}

// Adds the two operand words of LOADCHAN or STORECHAN, so it must directly follow one of these
// opcodes.
void CMathsCompilerCore::EmitChannelRef(const CHANX& channel)
{
    m_code.push_back(channel.ID);
    m_code.push_back(channel.X);
}

// ---- code emission ------------------------------------------------------

void CMathsCompilerCore::VisitLiteral(CLiteralNode& node)
{
    // The literal 2.5 has the bits 0x40200000 and is emitted as 300, 0x4020, 0.
    float value = 0.0f;
    StringToFloat(std::string(node.GetValueToken().text), value);
    EmitImmediate(FloatBits(value));
}

void CMathsCompilerCore::VisitGroup(CGroupNode&)
{
    // Parentheses only shape the tree: the enclosed code is already in place.
}

void CMathsCompilerCore::VisitUnary(CUnaryOperation& node)
{
    // The operand's code is already in place, so one opcode word behind it completes the
    // operation. MATHOP_BNOT has no case and ends in the error.
    switch (node.GetOperator()) {
    case MATHOP_NEGATE:
        EmitWord(Op(ADVMATHS_OP::UMINUS));
        break;
    case MATHOP_NOT:
        EmitWord(Op(ADVMATHS_OP::NOT));
        break;
    default:
        AddError(MATHERR_UNARY_OPERATOR, &node);
        break;
    }
}

void CMathsCompilerCore::VisitBinary(CBinaryOperation& node)
{
    ADVMATHS_OP op;
    switch (node.GetOperator()) {
    case MATHOP_ADD: op = ADVMATHS_OP::ADD; break;
    case MATHOP_SUBTRACT: op = ADVMATHS_OP::SUB; break;
    case MATHOP_MULTIPLY: op = ADVMATHS_OP::MUL; break;
    case MATHOP_DIVIDE: op = ADVMATHS_OP::DIV; break;
    case MATHOP_AND: op = ADVMATHS_OP::AND; break;
    case MATHOP_OR: op = ADVMATHS_OP::OR; break;
    case MATHOP_LT: op = ADVMATHS_OP::LT; break;
    case MATHOP_GT: op = ADVMATHS_OP::GT; break;
    case MATHOP_LE: op = ADVMATHS_OP::LE; break;
    case MATHOP_GE: op = ADVMATHS_OP::GE; break;
    case MATHOP_EQ: op = ADVMATHS_OP::EQ; break;
    case MATHOP_NE: op = ADVMATHS_OP::NE; break;
    case MATHOP_POWER: op = ADVMATHS_OP::POWER; break;
    default:
        // The bitwise operators have no instruction on the logger.
        AddError(MATHERR_BINARY_OPERATOR, &node);
        // op has no value on this path, so the method must leave before EmitWord.
        return;
    }
    EmitWord(Op(op));
}

void CMathsCompilerCore::VisitFunctionCall(CFunctionCall& node)
{
    // The arguments were visited before the call, so their code is already emitted. They are
    // fetched again only to check the call and to choose the opcode.
    std::vector<CMathNode*> args;
    node.GetArgs(args);
    const std::int32_t count = node.GetArgCount();
    const std::string& name = node.GetName();

    const CMathsFunctionManager* functions = CSingleton<CMathsFunctionManager>::Instance();
    CMathNode* bad = nullptr;
    switch (functions->CheckCall(name, count, args, bad)) {
    case CMathsFunctionManager::CALL_ACCEPTED: {
        std::int32_t opcode = 0;
        // Zero is the number of STOP, so it is treated as no instruction instead of being written
        // into the middle of the code.
        if (functions->GetOpcode(name, args, opcode) && opcode != 0)
            EmitWord(static_cast<std::int16_t>(opcode));
        else
            AddErrorText(MATHERR_INCOMPLETE_EXPRESSION, name, nullptr);
        break;
    }
    case CMathsFunctionManager::CALL_UNKNOWN_FUNCTION:
        AddErrorText(MATHERR_UNKNOWN_FUNCTION, name, nullptr);
        break;
    case CMathsFunctionManager::CALL_WRONG_ARGUMENT_COUNT:
        AddErrorText(MATHERR_ARGUMENT_COUNT, name, nullptr);
        break;
    case CMathsFunctionManager::CALL_ARGUMENT_REFUSED:
        // When no single argument is named, the call node stands in and its own token ends the
        // message.
        AddArgumentError(MATHERR_ARGUMENT_TYPE, name, bad != nullptr ? bad : &node);
        break;
    default:
        AddErrorText(MATHERR_INCOMPLETE_EXPRESSION, name, nullptr);
        break;
    }
}

// ---- units check and output store ----------------------------------------

bool CMathsCompilerCore::CheckUnits(const DisplayUnits& resultant, const DisplayUnits& output)
{
    // This is more than a check: on success the conversion's code has been added to m_code.
    if (EmitUnitsConversion(resultant, output))
        return true;
    AddErrorText(MATHERR_UNKNOWN_UNITS,
                 " Invalid units conversion attempted between resultant unit and output channel units.", nullptr);
    return false;
}

bool CMathsCompilerCore::EmitUnitsConversion(const DisplayUnits& from, const DisplayUnits& to)
{
    // Both refusals come before the first word is emitted, so a false result leaves m_code as it
    // was.
    if (!DisplayUnits::IsConvertible(from, to))
        return false;
    UNITS_CONVERSION conversion;
    if (!DisplayUnits::GetConversion(from, to, conversion))
        return false;
    float factor = 1.0f;
    // Factor before offset gives value * factor + offset. With 1.8 and 32, 100 becomes 212; the
    // other order would give 237.6. A part that conversion does not report adds no code.
    if (conversion.GetFactor(factor)) {
        EmitImmediate(FloatBits(factor));
        EmitWord(Op(ADVMATHS_OP::MUL));
    }
    float offset = 0.0f;
    if (conversion.GetOffset(offset)) {
        EmitImmediate(FloatBits(offset));
        EmitWord(Op(ADVMATHS_OP::ADD));
    }
    return true;
}

bool CMathsCompilerCore::EmitScale(float factor)
{
    // Adds four words even for a factor of 1, which is what an exponent of 0 leads to.
    EmitImmediate(FloatBits(factor));
    EmitWord(Op(ADVMATHS_OP::MUL));
    return true;
}

bool CMathsCompilerCore::EmitStore(const CHANX& outputChannel)
{
    DisplayUnits units = kUnitless;
    // Nothing is emitted for a refused channel; the message alone makes Compile fail.
    if (outputChannel.ID < 0 || !GetChannelUnits(outputChannel, units)) {
        AddError(MATHERR_UNKNOWN_OUTPUT_CHANNEL, nullptr);
        return false;
    }
    // Undoes the scale applied on loading: with an exponent of 3, a loaded 4.5 is worked on as
    // 4500 and stored again as 4500 * 0.001.
    EmitScale(PowerOfTen(-static_cast<std::int32_t>(units.GetDecimalExponent())));
    EmitWord(Op(ADVMATHS_OP::STORECHAN));
    EmitChannelRef(outputChannel);
    return true;
}

bool CMathsCompilerCore::GetChannelUnits(const CHANX& channel, DisplayUnits& units) const
{
    // Only the ID decides the units; X plays no part.
    return GetChannelBaseUnits(m_configuration, channel.ID, units);
}

// ---- channel and units resolution ----------------------------------------

void CMathsCompilerCore::VisitChannel(CChannelNode& node)
{
    const char* name = node.GetToken().text;
    CHANX channel;
    if (!ResolveChannelName(channel, name)) {
        AddError(MATHERR_UNKNOWN_CHANNEL, &node);
        return;
    }
    // The load comes first because each scale or conversion below works on the loaded value. If
    // one of them fails, the message makes Compile drop these words again.
    EmitWord(Op(ADVMATHS_OP::LOADCHAN));
    EmitChannelRef(channel);

    const bool unitless = IsUnitlessChannel(channel);
    const bool plain = IsChannelWithoutAbbreviation(channel);
    // A unitless channel is only scaled by its exponent, and units written behind it are not
    // looked at.
    if (unitless) {
        if (!EmitUnitlessScale(channel))
            AddError(MATHERR_UNKNOWN_CHANNEL, &node);
        return;
    }
    // Units without an abbreviation cannot be requested by name, so the loaded value is used as it
    // is.
    if (plain)
        return;

    DisplayUnits channelUnits = kUnitless;
    GetChannelUnits(channel, channelUnits);
    const std::string context = "'" + std::string(name) + "'";
    DisplayUnits requested = kUnitless;
    // From here on the expression must name the units: leaving them out fails just like an unknown
    // abbreviation, and the message lists the valid ones.
    if (!ParseRequestedUnits(node.GetUnitsToken().text, requested)) {
        const std::string detail = GetValidUnitsText(channelUnits);
        AddErrorText(MATHERR_UNKNOWN_UNITS, context, &detail);
        return;
    }
    if (!EmitChannelConversion(channelUnits, requested)) {
        const std::string detail = GetValidUnitsText(channelUnits);
        AddErrorText(MATHERR_CANNOT_CONVERT_UNITS, context, &detail);
    }
}

bool CMathsCompilerCore::ResolveChannelName(CHANX& channel, const char* name) const
{
    // Resetting first means a failed lookup leaves no old ID behind; after a successful one, X
    // keeps its default.
    channel = CHANX();
    const ChannelList* list = m_configuration != nullptr ? m_configuration->GetChannelList() : nullptr;
    if (list == nullptr || name == nullptr)
        return false;
    std::int16_t id = 0;
    if (!list->FindChannelByName(name, id))
        return false;
    channel.ID = id;
    return true;
}

bool CMathsCompilerCore::IsUnitlessChannel(const CHANX& channel) const
{
    DisplayUnits units = kUnitless;
    // A failed lookup also answers false, so an unknown channel does not pass as unitless.
    return GetChannelUnits(channel, units) && units.IsUnitless();
}

bool CMathsCompilerCore::IsChannelWithoutAbbreviation(const CHANX& channel) const
{
    DisplayUnits units = kUnitless;
    return GetChannelUnits(channel, units) && units.GetAbbreviation().empty();
}

bool CMathsCompilerCore::EmitUnitlessScale(const CHANX& channel)
{
    // An ID of 0 or below is refused here, and VisitChannel reports it as an unknown channel.
    if (channel.ID <= 0)
        return false;
    DisplayUnits units = kUnitless;
    if (!GetChannelUnits(channel, units))
        return false;
    EmitScale(PowerOfTen(units.GetDecimalExponent()));
    return true;
}

bool CMathsCompilerCore::ParseRequestedUnits(const std::string& text, DisplayUnits& units)
{
    // The stripped copy serves only to detect missing or blank units; the lookup gets the text
    // unchanged.
    if (StripBlanksAndControls(text).empty())
        return false;
    // The abbreviation must match as written: a blank inside the brackets is
    // part of it.
    return DisplayUnits::FindByAbbreviation(text, units);
}

bool CMathsCompilerCore::EmitChannelConversion(const DisplayUnits& channelUnits, const DisplayUnits& requested)
{
    if (!DisplayUnits::IsConvertible(channelUnits, requested))
        return false;
    // The exponent is applied before the conversion, whose offset holds for the scaled value. With
    // an exponent of -1, a factor of 1.8 and an offset of 32, 1000 becomes 100 and then 212.
    EmitScale(PowerOfTen(channelUnits.GetDecimalExponent()));
    EmitUnitsConversion(channelUnits, requested);
    return true;
}

std::string CMathsCompilerCore::GetValidUnitsText(const DisplayUnits& units)
{
    std::string text = "Valid units are:\r\n";
    std::list<DisplayUnits> list;
    // Only units of the same data type are offered, sorted by name.
    DisplayUnits::GetDisplayUnitsList(units.GetDataType(), list);
    // list::sort is stable: units of equal names keep their table order.
    list.sort([](const DisplayUnits& a, const DisplayUnits& b) { return a.GetUnitsName() < b.GetUnitsName(); });
    for (const DisplayUnits& unit : list)
        text += unit.GetAbbreviation() + " = " + unit.GetUnitsName() + "\r\n";
    // Removes the line break behind the last entry; with no entries just the heading remains.
    while (!text.empty() && IsBlankOrControl(text.back()))
        text.pop_back();
    return text;
}
