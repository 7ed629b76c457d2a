/*
 * Checks the arithmetic that centres a rectangle, the placement of real widgets, and
 * CAutoDisabler, which disables a control for the length of a scope. The rectangle tests mostly
 * use fixed numbers; the widget tests measure from the corner of the primary work area, so the
 * expected positions follow the screen they run on. Saved placements go to a registry whose hive
 * files lie in the temporary folder of the PlaceForm fixture.
 */
#include "foundation/auto_disabler.h"
#include "foundation/form_placement.h"
#include "foundation/registry_keys.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void ExpectRect(const WindowRect& rect, int left, int top, int right, int bottom)
{
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right, right);
    EXPECT_EQ(rect.bottom, bottom);
}

// WindowRect values count from the corner of the work area, while the geometry of a window is in
// screen coordinates; this adds the corner.
QRect OnWorkArea(int left, int top, int width, int height)
{
    return QRect(PrimaryWorkArea().topLeft() + QPoint(left, top), QSize(width, height));
}

} // namespace

TEST(CenterRect, InAnArea)
{
    struct Case { int width, height, areaWidth, areaHeight, left, top, right, bottom; };
    // Left is (1920 - 400) / 2 = 760 and right is left + width = 1160, so the right and bottom
    // edges lie just outside the rectangle. A size over the area's is cut to it.
    const Case cases[] = {
        {400, 300, 1920, 1040, 760, 370, 1160, 670},
        {401, 301, 1920, 1040, 759, 369, 1160, 670}, // halves truncate
        {2000, 1100, 1920, 1040, 0, 0, 1920, 1040},  // larger than the area
        {1920, 300, 1920, 1040, 0, 370, 1920, 670},  // exactly as wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        ExpectRect(CenterRectInArea(c.width, c.height, c.areaWidth, c.areaHeight), c.left, c.top, c.right, c.bottom);
    }

    WindowRect onWorkArea;
    CenterRectOnWorkArea(100, 50, onWorkArea);
    const QRect area = PrimaryWorkArea();
    ExpectRect(onWorkArea, (area.width() - 100) / 2, (area.height() - 50) / 2, (area.width() - 100) / 2 + 100,
               (area.height() - 50) / 2 + 50);
}

TEST(CenterRect, OnAReferenceWindowAndBelowTheWorkAreaTop)
{
    WindowRect rect = CenterRectInArea(400, 300, 1920, 1040);
    // The reference is 800 by 600, so left is 100 + (800 - 400) / 2 = 300 and top is 50 + (600 -
    // 300) / 2 = 200.
    CenterRectOnReference(rect, WindowRect{100, 50, 900, 650});
    ExpectRect(rect, 300, 200, 700, 500);

    KeepTopInWorkArea(rect, QRect(0, 250, 1920, 800));
    ExpectRect(rect, 300, 250, 700, 550);
    KeepTopInWorkArea(rect, QRect(0, 0, 1920, 1040));
    ExpectRect(rect, 300, 250, 700, 550);
}

class PlaceForm : public ::testing::Test {
protected:
    PlaceForm() : m_scope({m_dir.filePath("user.db"), m_dir.filePath("machine.db")}) {}

    void SetUp() override { ASSERT_EQ(QApplication::activeWindow(), nullptr); }

    // Must stay declared before m_scope, whose initialiser asks it for file paths. It is also
    // destroyed after m_scope, so the folder outlives the hives.
    QTemporaryDir m_dir;
    CScopedRegistryHives m_scope;
};

TEST_F(PlaceForm, WithoutOwnerOnTheWorkArea)
{
    QWidget form;
    form.resize(400, 300);
    ASSERT_TRUE(CenterFormOnOwner(&form));
    const QRect area = PrimaryWorkArea();
    EXPECT_EQ(form.geometry(), OnWorkArea((area.width() - 400) / 2, (area.height() - 300) / 2, 400, 300));
}

TEST_F(PlaceForm, OnItsOwner)
{
    QWidget owner;
    owner.setGeometry(OnWorkArea(100, 50, 800, 600));
    // Qt::Window makes the form a window of its own in spite of its parent, so its geometry is in
    // screen coordinates.
    QWidget form(&owner, Qt::Window);
    form.resize(400, 300);
    ASSERT_TRUE(CenterFormOnOwner(&form));
    EXPECT_EQ(form.geometry(), OnWorkArea(300, 200, 400, 300));

    // An owner reaching above the work area: the form's top is brought down, its height kept.
    owner.setGeometry(OnWorkArea(100, -400, 800, 600));
    // Centring gives a top of -400 + 150 = -250, which is then raised to 0.
    ASSERT_TRUE(PlaceFormWindow(400, 300, nullptr, &form));
    EXPECT_EQ(form.geometry(), OnWorkArea(300, 0, 400, 300));
}

TEST_F(PlaceForm, FromASavedPlacement)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\Form", true));
    const char* names[] = {"Flags", "ShowCmd", "MinPosX", "MinPosY", "MaxPosX",
                           "MaxPosY", "Left",  "Top",     "Right",   "Bottom"};
    // Values pair with names by index: left 10, right 310, top 20 and bottom 220 give 300 by 200.
    const int values[] = {0, 1, -1, -1, -1, -1, 10, 20, 310, 220};
    for (int i = 0; i < 10; ++i)
        reg.WriteInteger(names[i], values[i]);

    QWidget form;
    ASSERT_TRUE(PlaceFormWindow(400, 300, &reg, &form));
    EXPECT_EQ(form.geometry(), OnWorkArea(10, 20, 300, 200)) << "the saved size wins";

    reg.WriteInteger("Top", -30);
    reg.WriteInteger("Bottom", 170);
    ASSERT_TRUE(PlaceFormWindow(400, 300, &reg, &form));
    EXPECT_EQ(form.geometry(), OnWorkArea(10, 0, 300, 200));

    // A key that lacks a value centres the form as if no key were given.
    reg.DeleteValue("MaxPosY");
    ASSERT_TRUE(PlaceFormWindow(400, 300, &reg, &form));
    const QRect area = PrimaryWorkArea();
    EXPECT_EQ(form.geometry(), OnWorkArea((area.width() - 400) / 2, (area.height() - 300) / 2, 400, 300));
}

TEST(AutoDisabler, EnablesAgainWhenTheScopeEnds)
{
    QPushButton button;
    {
        CAutoDisabler disabler(&button);
        EXPECT_FALSE(button.isEnabled());
    }
    EXPECT_TRUE(button.isEnabled());

    try {
        // Unwinding must run the disabler's destructor, or a failure in the work would leave the
        // button disabled.
        CAutoDisabler disabler(&button);
        EXPECT_FALSE(button.isEnabled());
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(button.isEnabled());

    button.setEnabled(false);
    { CAutoDisabler disabler(&button); }
    EXPECT_TRUE(button.isEnabled()) << "a control disabled before is enabled too";

    // The control may be destroyed while the scope runs.
    auto* doomed = new QPushButton;
    {
        // The destructor runs after the delete, so it has to notice that the button is gone
        // instead of using a dangling pointer.
        CAutoDisabler disabler(doomed);
        delete doomed;
    }
}
