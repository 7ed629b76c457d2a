#pragma once

#include "channels/chanx.h"
#include "channels/units/display_units.h"

#include <cstdint>
#include <string>
#include <vector>

// One advanced maths channel of a configuration: the text the user wrote, the
// channel it writes, the units its result is stated in, and a cache of the
// code compiled from it. Every change through the setters empties the cache.
template <typename Dev>
class CMathExpression {
public:
    CMathExpression() = default;
    CMathExpression(const CMathExpression& other) { *this = other; }
    CMathExpression& operator=(const CMathExpression& other)
    {
        if (this == &other)
            return *this;
        OutputChannel = other.OutputChannel;
        Text = other.Text;
        ResultantUnits = other.ResultantUnits;
        CodeLength = other.CodeLength;
        OutputChannelName = other.OutputChannelName;
        Code = other.Code;
        CodeGeneration = other.CodeGeneration;
        return *this;
    }
    ~CMathExpression() = default;

    void SetText(const std::string& text)
    {
        Text = text;
        Invalidate();
    }

    void Invalidate()
    {
        CodeLength = -1;
        OutputChannelName.clear();
        Code.clear();
        CodeGeneration = 0;
    }

    // Only the id word changes; the X word keeps its value.
    void SetOutputChannelId(std::int16_t id)
    {
        Invalidate();
        OutputChannel.ID = id;
    }

    void SetResultantUnits(const DisplayUnits& units)
    {
        ResultantUnits = units;
        Invalidate();
    }

    DisplayUnits& GetResultantUnits() { return ResultantUnits; }
    const DisplayUnits& GetResultantUnits() const { return ResultantUnits; }

    // The names the configuration file code uses for the same operations.
    void SetExpression(const std::string& text) { SetText(text); }
    void SetOutputChannel(std::int16_t id) { SetOutputChannelId(id); }
    void SetUnits(const DisplayUnits& units) { SetResultantUnits(units); }

    CHANX OutputChannel;
    std::string Text;
    DisplayUnits ResultantUnits{22, 0, 0, -1};
    // Words in Code; -1 exactly while Code is empty.
    std::int32_t CodeLength = -1;
    // Display cache of the output channel's name.
    std::string OutputChannelName;
    std::vector<std::int16_t> Code;
    // The channel dictionary generation Code was compiled at; stored code of
    // another generation is compiled again before use.
    std::uint64_t CodeGeneration = 0;
};

// The element type of a configuration document's expression list.
template <typename Dev>
class CMathExpressionExt : public CMathExpression<Dev> {
public:
    CMathExpressionExt() = default;
    CMathExpressionExt(const CMathExpression<Dev>& other) : CMathExpression<Dev>(other) {}
};
