/*
 * Checks a 3 by 3 transform that changes points in place: identity, reset, mapping, inversion and
 * copying. Most tests start from the matrix of ScaleAndOffset, whose results are easy to work out
 * by hand.
 */
#include "foundation/affine_transform.h"

#include <gtest/gtest.h>

namespace {

// Maps x to 2x + 10 and y to -3y + 100, so (5, 4) becomes (20, 88). Elements not set here count on
// a new transform being zero.
CAffineTransform ScaleAndOffset()
{
    CAffineTransform t;
    t.At(0, 0) = 2;
    t.At(0, 2) = 10;
    t.At(1, 1) = -3;
    t.At(1, 2) = 100;
    t.At(2, 2) = 1;
    return t;
}

TEST(AffineTransform, IdentityLeavesPointsAlone)
{
    CAffineTransform t = ScaleAndOffset();
    t.SetIdentity();
    for (auto [x0, y0] : {std::pair{0.0, 0.0}, {5.5, -3.25}, {-1e6, 1e-6}}) {
        double x = x0, y = y0;
        t.TransformPoint(x, y);
        EXPECT_EQ(x, x0);
        EXPECT_EQ(y, y0);
    }
}

TEST(AffineTransform, ResetZeroesEveryElement)
{
    CAffineTransform t = ScaleAndOffset();
    t.Reset();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(t.At(r, c), 0.0);
}

TEST(AffineTransform, MapsAndMapsBackAfterInversion)
{
    CAffineTransform t = ScaleAndOffset();
    double x = 5, y = 4;
    t.TransformPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 20);
    EXPECT_DOUBLE_EQ(y, 88);
    ASSERT_TRUE(t.Invert());
    t.TransformPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 4);
}

TEST(AffineTransform, UsesBothCoordinatesFromBeforeTheCall)
{
    CAffineTransform t;
    t.At(0, 0) = 0; t.At(0, 1) = 1;  // x' = y
    t.At(1, 0) = 1; t.At(1, 1) = 0;  // y' = x
    t.At(2, 2) = 1;
    // Writing x before reading it for y would give (7, 7) instead of (7, 3).
    double x = 3, y = 7;
    t.TransformPoint(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 3);
}

TEST(AffineTransform, InvertingTwiceGivesTheMatrixBack)
{
    CAffineTransform t;
    const double values[9] = {1.5, 0.25, -7, 0.5, -2, 3, 0.1, 0.2, 1};
    // Row by row: index 5 is row 1, column 2.
    for (int i = 0; i < 9; ++i)
        t.At(i / 3, i % 3) = values[i];
    CAffineTransform copy(t);
    ASSERT_TRUE(copy.Invert());
    ASSERT_TRUE(copy.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(copy.At(i / 3, i % 3), values[i], 1e-12) << i;
}

TEST(AffineTransform, SingularMatrixIsRefusedAndKept)
{
    CAffineTransform t;
    // Row 1 stays all zero, so the determinant is 0.
    t.At(0, 0) = 2;
    t.At(2, 2) = 1; // e = 0: no inverse
    CAffineTransform before = t;
    EXPECT_FALSE(t.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t.At(i / 3, i % 3), before.At(i / 3, i % 3));
}

TEST(AffineTransform, CopiesAreIndependent)
{
    CAffineTransform a = ScaleAndOffset();
    CAffineTransform b;
    b = a;
    // Changed after the assignment, so shared storage would show up in b.
    a.SetIdentity();
    double x = 5, y = 4;
    b.TransformPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 20);
    EXPECT_DOUBLE_EQ(y, 88);
}

} // namespace
