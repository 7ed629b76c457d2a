#include "config/records/math_expression_text.h"

#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"
#include "platform/integer_text.h"

#include <limits>

namespace {

void PutLine(std::ostream& stream, const std::string& text)
{
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    stream.put('\n');
}

// A decimal number of the line; false, with 0, for one that does not read or
// does not fit, and the stream is then in its fail state.
template <typename T>
bool ReadNumber(std::istream& stream, T& value)
{
    long long read = 0;
    stream.operator>>(read);
    if (stream && read >= std::numeric_limits<T>::min() && read <= std::numeric_limits<T>::max()) {
        value = static_cast<T>(read);
        return true;
    }
    stream.setstate(std::ios::failbit);
    value = 0;
    return false;
}

} // namespace

CMathTextStreamGuard::CMathTextStreamGuard(std::ios_base& stream) : m_stream(stream), m_flags(stream.flags())
{
    m_stream.unsetf(std::ios::skipws);
}

CMathTextStreamGuard::~CMathTextStreamGuard() { m_stream.flags(m_flags); }

void WriteMathExpressionCount(std::ostream& stream, std::size_t count)
{
    PutLine(stream, std::to_string(count));
    if (!stream)
        throw EFileWrite();
}

void WriteMathExpressionFields(std::ostream& stream, const std::string& expression, std::int16_t outputChannel,
                               const DisplayUnits& units)
{
    WriteTextStreamString(stream, expression);
    PutLine(stream, std::to_string(outputChannel));
    WriteTextStreamString(stream, std::to_string(units.GetDataType()));
    PutLine(stream, "");
    PutLine(stream, std::to_string(units.GetUnits()));
    // The reader takes this line as the decimal exponent of the raw values,
    // so that is what is stored.
    PutLine(stream, std::to_string(units.GetDecimalExponent()));
    PutLine(stream, "");
    if (!stream)
        throw EFileWrite();
}

std::int32_t ReadMathExpressionCount(std::istream& stream)
{
    CMathTextStreamGuard guard(stream);
    std::int32_t count = 0;
    ReadNumber(stream, count);
    stream.get();
    return count;
}

CMathExpressionFields ReadMathExpressionFields(std::istream& stream, EMathExpressionText form)
{
    CMathTextStreamGuard guard(stream);
    std::string expression;
    // The count is checked against what the stream holds before anything is
    // kept, and a NUL ends the text as it ended the stored string.
    ReadTextStreamString(stream, expression);
    expression.resize(std::min(expression.size(), expression.find('\0')));

    std::int16_t outputChannel = 0;
    ReadNumber(stream, outputChannel);
    stream.get();

    std::string dataType;
    ReadTextStreamString(stream, dataType);
    stream.get();

    std::int16_t unitId = 0;
    if (ReadNumber(stream, unitId))
        stream.get();
    std::int16_t exponent = 0;
    if (form == EMathExpressionText::Current && ReadNumber(stream, exponent))
        stream.get();

    CMathExpressionFields fields;
    fields.Expression = std::move(expression);
    fields.OutputChannel = outputChannel;
    fields.Units = DisplayUnits(StrToInt(dataType), unitId, exponent, -1);
    return fields;
}

void SkipMathExpressionLine(std::istream& stream) { stream.get(); }
