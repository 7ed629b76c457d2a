#include "maths/editors/expression_positions.h"

#include <gtest/gtest.h>

namespace {

TEST(ExpressionPositions, BoxAndTextPositionsDifferByTheCarriageReturnsBefore)
{
    const std::string text = "ab\r\ncd\r\n\r\nef";
    const struct {
        std::int32_t box;
        std::int32_t text;
    } cases[] = {{0, 0}, {2, 2}, {3, 4}, {5, 6}, {6, 8}, {7, 10}, {9, 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(BoxToTextPosition(text, c.box), c.text) << c.box;
        EXPECT_EQ(TextToBoxPosition(text, c.text), c.box) << c.text;
    }
    EXPECT_EQ(LeadingTrimmedLength(" \r\n 1"), 4);
    EXPECT_EQ(LeadingTrimmedLength("1 "), 0);
}

} // namespace
