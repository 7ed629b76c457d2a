#include "service/common/screen_helpers.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace qrn;

namespace {

struct FitCase {
    const char* what;
    QRect rect;
    int margin;
    bool moved;
    QRect fitted;
};

TEST(FitRectToScreenTest, MovesIntoTheScreenKeepingTheSize)
{
    const QRect screen(0, 0, 1920, 1080);
    const FitCase cases[] = {
        {"inside", QRect(100, 100, 300, 200), 0, false, QRect(100, 100, 300, 200)},
        {"10 out on the right", QRect(1630, 100, 300, 200), 0, true, QRect(1620, 100, 300, 200)},
        {"out on the left", QRect(-50, 100, 300, 200), 0, true, QRect(0, 100, 300, 200)},
        {"out at the bottom", QRect(100, 1000, 300, 200), 0, true, QRect(100, 880, 300, 200)},
        {"out at the top", QRect(100, -5, 300, 200), 0, true, QRect(100, 0, 300, 200)},
        {"larger than the screen", QRect(500, 500, 2500, 1500), 0, true, QRect(0, 0, 2500, 1500)},
        {"inside but within the margin", QRect(1610, 100, 300, 200), 20, true, QRect(1600, 100, 300, 200)},
        {"touching the edge", QRect(1620, 880, 300, 200), 0, false, QRect(1620, 880, 300, 200)},
    };
    for (const FitCase& c : cases) {
        QRect rect = c.rect;
        EXPECT_EQ(FitRectToScreen(rect, c.margin, screen), c.moved) << c.what;
        EXPECT_EQ(rect, c.fitted) << c.what;
    }
    // A screen that does not start at the origin.
    QRect rect(-2000, 50, 100, 100);
    EXPECT_TRUE(FitRectToScreen(rect, 0, QRect(-1920, 0, 3840, 1080)));
    EXPECT_EQ(rect, QRect(-1920, 50, 100, 100));
}

TEST(FitWindowToScreenTest, MovesAWindowOntoTheScreens)
{
    EXPECT_FALSE(FitWindowToScreen(nullptr));
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    QWidget window;
    window.resize(200, 100);
    window.move(screen.x() + screen.width() + 50, screen.y() + 10);
    EXPECT_TRUE(FitWindowToScreen(&window));
    EXPECT_EQ(window.frameGeometry().right(), screen.right());
    EXPECT_EQ(window.size(), QSize(200, 100));
    EXPECT_FALSE(FitWindowToScreen(&window));
}

TEST(MessageFontTest, IsAUsableFont)
{
    QFont font;
    font.setFamily(QStringLiteral("not-a-font"));
    font.setPointSize(1);
    GetMessageFont(font);
    EXPECT_NE(font.family(), QStringLiteral("not-a-font"));
    EXPECT_GT(font.pointSizeF(), 1.0);
}

} // namespace
