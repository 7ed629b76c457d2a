#pragma once

#include "config/tree/calc_item_sections.h"
#include "device/kvr/dev_wft.h"
#include "maths/math_expression.h"
#include "tests/maths/maths_config_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mathseditortest {

using Expression = CMathExpressionExt<Dev_WFT>;

// The maths test document with the standard dictionary and an image that
// holds the advanced maths block.
class EditorTestConfig : public MathsTestConfig {
public:
    EditorTestConfig() : m_image(static_cast<std::size_t>(calc_sections::kChannelMathsOffset), 0)
    {
        AddStandardChannels(*this);
    }
    std::uint8_t* GetWritableImage() override { return m_image.data(); }
    const std::uint8_t* GetImage() const override { return m_image.data(); }
    std::int32_t GetImageSize() const override { return static_cast<std::int32_t>(m_image.size()); }

private:
    std::vector<std::uint8_t> m_image;
};

inline Expression MakeExpression(const std::string& text, std::int16_t output = kOutUnitless)
{
    Expression e;
    e.SetText(text);
    e.SetOutputChannelId(output);
    return e;
}

} // namespace mathseditortest
