/*
 * Fixes the edge rules of CRect, CPoint and CSize: the right and bottom sides lie outside, empty
 * rectangles count as nothing, and an empty result is set to the null rectangle.
 */
#include "platform/Geometry.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Geometry, TouchingRectanglesDoNotIntersect)
{
    CRect r;
    EXPECT_FALSE(r.IntersectRect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)));
    EXPECT_TRUE(r.IsRectNull());
    EXPECT_TRUE(r.IntersectRect(CRect(0, 0, 10, 10), CRect(9, 9, 20, 20)));
    EXPECT_EQ(r, CRect(9, 9, 10, 10));
}

TEST(Geometry, UnionIgnoresEmptyRectangles)
{
    CRect r;
    // The first rectangle is 45 high but has no width, so it adds nothing to the union.
    EXPECT_TRUE(r.UnionRect(CRect(5, 5, 5, 50), CRect(10, 10, 20, 20)));
    EXPECT_EQ(r, CRect(10, 10, 20, 20));
    EXPECT_TRUE(r.UnionRect(CRect(0, 0, 10, 10), CRect(30, -5, 40, 5)));
    EXPECT_EQ(r, CRect(0, -5, 40, 10));
    EXPECT_FALSE(r.UnionRect(CRect(), CRect(3, 3, 1, 1)));
    EXPECT_TRUE(r.IsRectNull());
}

TEST(Geometry, NormalizeSwapsCrossedSides)
{
    CRect r(20, 30, 10, 5);
    EXPECT_TRUE(r.IsRectEmpty());
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(10, 5, 20, 30));
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 25);
}

TEST(Geometry, PointsOnTheRightOrBottomEdgeAreOutside)
{
    const CRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.PtInRect({0, 0}));
    EXPECT_TRUE(r.PtInRect({9, 9}));
    EXPECT_FALSE(r.PtInRect({10, 5}));
    EXPECT_FALSE(r.PtInRect({5, 10}));
    EXPECT_FALSE(r.PtInRect({-1, 5}));
}

TEST(Geometry, QRectConversionKeepsExclusiveEdges)
{
    const CRect r(2, 3, 12, 8);
    const QRect q = r.ToQRect();
    EXPECT_EQ(q.width(), 10);
    // QRect counts its right side as inside: 2 + 10 - 1 = 11, while CRect holds 12.
    EXPECT_EQ(q.right(), 11);
    EXPECT_EQ(CRect::FromQRect(q), r);
    EXPECT_EQ(CRect(-7, 0, 7, 1).CenterPoint(), CPoint(0, 0));
}

TEST(Geometry, ExtremeCoordinatesFromFilesDoNotOverflow)
{
    // Values a damaged record can hold; the arithmetic wraps instead of being undefined.
    CRect r(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    // Emptiness has to be judged by comparing the sides; the width, 2^32 - 1, wraps to -1 and
    // would call this rectangle empty.
    EXPECT_FALSE(r.IsRectEmpty());
    EXPECT_EQ(r.Width(), -1);
    EXPECT_EQ(r.CenterPoint(), CPoint(0, 0));
    r.OffsetRect(INT_MAX, 1);
    r.InflateRect(INT_MAX, INT_MAX);
    EXPECT_EQ(CPoint(INT_MAX, 0) + CSize(1, 0), CPoint(INT_MIN, 0));
}
