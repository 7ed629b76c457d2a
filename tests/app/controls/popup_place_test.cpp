// A button's menu opens below it where it fits, else above it, always within
// the work area.
#include "app/controls/popup_place.h"

#include <gtest/gtest.h>

TEST(PopupPlace, BelowWhereItFitsElseAboveAndAlwaysWithinTheArea)
{
    // With a menu 100 high, a button at 604 ends at 628 and the menu at 728, which just fits. At
    // 620 it would end at 744, so it goes above, to 620 - 100 = 520.
    const QRect area(0, 0, 1366, 728);
    const QSize menu(150, 100);
    const struct {
        const char* what;
        QRect button;
        QPoint at;
    } cases[] = {
        {"room below", {100, 300, 60, 24}, {100, 324}},
        {"just fits below", {100, 604, 60, 24}, {100, 628}},
        {"no room below", {100, 620, 60, 24}, {100, 520}},
        {"button beyond the area's bottom", {100, 740, 60, 24}, {100, 628}},
        {"at the right edge", {1300, 300, 60, 24}, {1216, 324}},
        {"left of the area", {-20, 300, 60, 24}, {0, 324}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupPlace(c.button, menu, area), c.at) << c.what;
    // Resting on the bottom edge would put the top at 728 - 900 = -172; the top edge wins, so the
    // start of the menu stays visible.
    EXPECT_EQ(PopupPlace({100, 300, 60, 24}, QSize(150, 900), area), QPoint(100, 0)) << "taller than the area";
}
