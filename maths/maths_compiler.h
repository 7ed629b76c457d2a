#pragma once

#include "channels/chanx.h"
#include "channels/units/display_units.h"
#include "maths/math_error_dictionary.h"
#include "maths/math_node.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CDeviceConfig;

// Inputs and outputs of one compilation. The code vector and the message
// list belong to the caller.
struct CCompilationArgs {
    CHANX OutputChannel;
    // The output channel's units in the base unit of its data type, with the
    // channel's raw decimal exponent.
    DisplayUnits OutputUnits{22, 0, 0, -1};
    std::string Text;
    DisplayUnits ResultantUnits{22, 0, 0, -1};
    std::vector<std::int16_t>* Code = nullptr;
    std::list<std::string>* Messages = nullptr;
    // Extent of the token the parser named last, in the trimmed text; -1
    // when the parser reported nothing.
    std::int32_t ErrorPosition = -1;
    std::int32_t ErrorLength = -1;
};

template <typename Dev>
struct CArgsForCompilation : CCompilationArgs {
};

// Compiles one maths expression into the logger's postfix code words: visits
// the syntax tree, loads and converts channels, converts the result into the
// output channel's units and stores it. Every problem becomes a message text.
class CMathsCompilerCore : public CMathNodeVisitor {
public:
    explicit CMathsCompilerCore(CDeviceConfig* configuration);

    // The whole compilation; true exactly when it produced no message.
    bool Compile(CCompilationArgs& args);

    void VisitLiteral(CLiteralNode& node) override;
    void VisitChannel(CChannelNode& node) override;
    void VisitGroup(CGroupNode& node) override;
    void VisitUnary(CUnaryOperation& node) override;
    void VisitBinary(CBinaryOperation& node) override;
    void VisitFunctionCall(CFunctionCall& node) override;

    void AddError(EMathSyntaxErrorCode code, const CMathNode* node);
    void AddErrorText(EMathSyntaxErrorCode code, const std::string& context, const std::string* detail);
    void AddArgumentError(EMathSyntaxErrorCode code, const std::string& name, const CMathNode* argument);

    void EmitWord(std::int16_t word);
    // The bits of a single-precision value, high half first.
    void EmitImmediate(std::uint32_t bits);
    void EmitChannelRef(const CHANX& channel);

    // Units and store.
    bool CheckUnits(const DisplayUnits& resultant, const DisplayUnits& output);
    bool EmitUnitsConversion(const DisplayUnits& from, const DisplayUnits& to);
    bool EmitScale(float factor);
    bool EmitStore(const CHANX& outputChannel);
    // False, with Unitless units, for a channel the dictionary does not list.
    bool GetChannelUnits(const CHANX& channel, DisplayUnits& units) const;

    // Channel references.
    bool ResolveChannelName(CHANX& channel, const char* name) const;
    bool IsUnitlessChannel(const CHANX& channel) const;
    bool IsChannelWithoutAbbreviation(const CHANX& channel) const;
    bool EmitUnitlessScale(const CHANX& channel);
    static bool ParseRequestedUnits(const std::string& text, DisplayUnits& units);
    bool EmitChannelConversion(const DisplayUnits& channelUnits, const DisplayUnits& requested);
    static std::string GetValidUnitsText(const DisplayUnits& units);

    const std::vector<std::int16_t>& GetCode() const { return m_code; }
    const std::list<std::string>& GetMessages() const { return m_messages; }

protected:
    ~CMathsCompilerCore() = default;

private:
    CDeviceConfig* m_configuration;
    std::vector<std::int16_t> m_code;
    std::list<std::string> m_messages;
};

template <typename Dev>
class CMathsExpressionCompiler : public CMathsCompilerCore {
public:
    explicit CMathsExpressionCompiler(CDeviceConfig* configuration) : CMathsCompilerCore(configuration) {}
};

// Reads the longest leading number of the text in the classic locale,
// rounded straight to single precision; value is kept when there is none.
void StringToFloat(const std::string& text, float& value);

// The bit pattern of a single-precision value.
std::uint32_t FloatBits(float value);

// Units of a channel in the base unit of its data type with its raw decimal
// exponent; false, with units Unitless, without a configuration or for an id
// its dictionary does not list.
bool GetChannelBaseUnits(CDeviceConfig* configuration, std::int16_t id, DisplayUnits& units);

template <typename Dev>
bool RunMathsExpressionCompiler(CDeviceConfig* configuration, CArgsForCompilation<Dev>& args)
{
    CMathsExpressionCompiler<Dev> compiler(configuration);
    return compiler.Compile(args);
}
