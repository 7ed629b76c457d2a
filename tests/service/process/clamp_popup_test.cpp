#include "service/process/clamp_popup.h"

#include <gtest/gtest.h>

using namespace qrn;

namespace {

TEST(ClampPopupXTest, IntoTheNearestWorkAreaOnlyOffEveryScreen)
{
    // Two screens side by side; each has a panel taking part of it.
    const std::vector<ScreenArea> screens = {
        {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
        {QRect(1920, 0, 1280, 1024), QRect(1980, 0, 1220, 1024)},
    };
    struct Case {
        const char* what;
        int x, y, expected;
    };
    for (const Case& c : {Case{"on the first screen", 500, 1070, 500}, // on a panel is still on the screen
                          Case{"on the second screen", 1930, 10, 1930},
                          Case{"left of every screen", -300, 500, 0},
                          Case{"right of every screen", 4000, 500, 3200},
                          Case{"below the second screen", 1950, 1050, 1980},
                          Case{"below the first, nearest to it", 100, 1200, 100}}) {
        EXPECT_EQ(ClampPopupX(c.x, c.y, screens), c.expected) << c.what;
    }
    EXPECT_EQ(ClampPopupX(-300, 500, {}), -300);
}

} // namespace
