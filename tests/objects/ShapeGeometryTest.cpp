/*
 * Checks which pixels polygons, ellipses and rounded rectangles cover, and whether such a shape
 * touches a rectangle. Tables of hand-worked pixels fix the edges first; the rectangle tests are
 * then held against those pixel answers, by brute force where the areas are small. One rule runs
 * through it all: left and top sides belong to a shape, right and bottom sides do not, and
 * rectangles with crossed sides count as normalised. Extreme coordinates are tried separately,
 * because their differences do not fit an int.
 */
#include "objects/ShapeGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

using namespace shapes;

namespace {

// A U: a bar along the top with two legs; the notch between the legs is outside.
const std::vector<CPoint> kU = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};

// A five-pointed star drawn in one stroke: its middle is wound twice, so even-odd leaves
// it out.
const std::vector<CPoint> kStar = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};

// Two triangles meeting at (10, 10).
const std::vector<CPoint> kBowTie = {{0, 0}, {20, 20}, {20, 0}, {0, 20}};

struct PixelCase {
    const std::vector<CPoint>* polygon;
    CPoint pixel;
    bool inside;
};

// The slow reference answer: tries each pixel of the rectangle. It expects normalised sides, since
// with crossed ones the loops never run and the answer is false.
bool AnyPixelCovered(const std::vector<CPoint>& polygon, const CRect& r)
{
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (PolygonContainsPixel(polygon, {x, y}))
                return true;
    return false;
}

} // namespace

TEST(ShapeGeometry, PolygonPixelsEvenOdd)
{
    // The U's bar covers rows 0 to 9, so (15, 9) is inside and (15, 10) is in the notch; its left
    // leg ends at column 9 and its right leg starts at 20. The bow tie is closed at the left and
    // right, so (10, 2) and (10, 17) lie outside.
    const PixelCase cases[] = {
        {&kU, {0, 0}, true},         {&kU, {29, 29}, true},      {&kU, {30, 5}, false},
        {&kU, {5, 30}, false},       {&kU, {-1, 5}, false},      {&kU, {15, 5}, true},
        {&kU, {15, 9}, true},        {&kU, {15, 10}, false},     {&kU, {15, 20}, false},
        {&kU, {9, 20}, true},        {&kU, {10, 20}, false},     {&kU, {19, 20}, false},
        {&kU, {20, 20}, true},       {&kU, {25, 29}, true},      {&kStar, {50, 45}, false},
        {&kStar, {50, 10}, true},    {&kStar, {90, 37}, true},   {&kStar, {25, 85}, true},
        {&kBowTie, {2, 10}, true},   {&kBowTie, {17, 10}, true}, {&kBowTie, {10, 2}, false},
        {&kBowTie, {10, 17}, false},
    };
    for (const PixelCase& c : cases)
        EXPECT_EQ(PolygonContainsPixel(*c.polygon, c.pixel), c.inside) << c.pixel.x << "," << c.pixel.y;
}

TEST(ShapeGeometry, PolygonTouchesRectangles)
{
    // The probe covers columns 11 to 18, all within the notch's 10 to 19. The next one runs to
    // column 20, the first of the right leg. A test of the bounding boxes alone would accept both.
    EXPECT_FALSE(PolygonTouchesRect(kU, CRect(11, 11, 19, 29))); // inside the notch
    EXPECT_TRUE(PolygonTouchesRect(kU, CRect(11, 11, 21, 12)));  // reaches the right leg
    EXPECT_FALSE(PolygonTouchesRect(kU, CRect(30, 0, 40, 10)));  // touches the right side only
    EXPECT_FALSE(PolygonTouchesRect(kU, CRect(0, 30, 30, 40)));  // touches the bottom only
    EXPECT_TRUE(PolygonTouchesRect(kU, CRect(-10, -10, 100, 100)));
    EXPECT_TRUE(PolygonTouchesRect(kU, CRect(21, 11, 12, 12))); // crossed sides are put right
    EXPECT_FALSE(PolygonTouchesRect(kU, CRect(5, 5, 5, 20)));   // no pixel
    EXPECT_FALSE(PolygonTouchesRect(kStar, CRect(45, 40, 55, 50)));

    // Too few points or no area cover nothing.
    const std::vector<CPoint> line = {{0, 0}, {20, 20}};
    // Four points on one diagonal: enough points for a polygon, but no area, so no pixel counts as
    // covered.
    const std::vector<CPoint> flat = {{0, 0}, {10, 10}, {20, 20}, {5, 5}};
    EXPECT_FALSE(PolygonTouchesRect(line, CRect(0, 0, 20, 20)));
    EXPECT_FALSE(PolygonTouchesRect(flat, CRect(0, 0, 20, 20)));
    EXPECT_FALSE(PolygonTouchesRect({}, CRect(0, 0, 20, 20)));
}

TEST(ShapeGeometry, PolygonRectangleTestAgreesWithItsPixels)
{
    // A fixed seed keeps the rectangles the same from run to run, so a failure can be repeated.
    // The range passes the outermost coordinate of every figure, 98, and also goes below 0.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-5, 100);
    for (const auto* polygon : {&kU, &kStar, &kBowTie}) {
        for (int i = 0; i < 300; ++i) {
            const CRect r(coordinate(random), coordinate(random), coordinate(random), coordinate(random));
            CRect n = r;
            n.NormalizeRect();
            // The function gets the raw rectangle, often with crossed sides, while the pixel loop
            // gets the normalised one. Agreement therefore also proves that the function puts the
            // sides right itself.
            ASSERT_EQ(PolygonTouchesRect(*polygon, r), AnyPixelCovered(*polygon, n))
                << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
    }
}

TEST(ShapeGeometry, PolygonsAtTheEdgesOfTheCoordinateRange)
{
    // The width here is INT_MAX - INT_MIN, which is 2^32 - 1. Working it out in int would
    // overflow, so the shape code needs wider arithmetic.
    const std::vector<CPoint> huge = {
        {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    EXPECT_TRUE(PolygonContainsPixel(huge, {0, 0}));
    EXPECT_TRUE(PolygonContainsPixel(huge, {INT_MAX - 1, INT_MAX - 1}));
    EXPECT_FALSE(PolygonContainsPixel(huge, {INT_MAX, 0}));
    EXPECT_TRUE(PolygonTouchesRect(huge, CRect(-100, -100, 100, 100)));
    // A whole-plane rectangle is more work than a hit test may take: the box decides.
    EXPECT_TRUE(PolygonTouchesRect(huge, CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX)));
    // The triangle on the side of the diagonal where y is greater than x. Both probes are tiny
    // beside its sides, so lost precision would show as a wrong side.
    const std::vector<CPoint> sliver = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    EXPECT_TRUE(PolygonContainsPixel(sliver, {-1000, 1000}));
    EXPECT_FALSE(PolygonContainsPixel(sliver, {1000, -1000}));
}

TEST(ShapeGeometry, PolygonBoundsUseTheLargestCoordinates)
{
    // Right and bottom are the largest coordinates themselves, not one more: the U ends at 30,
    // although its last covered column is 29. A single point therefore has an empty box at its
    // place.
    EXPECT_EQ(PolygonBounds(kU), CRect(0, 0, 30, 30));
    EXPECT_EQ(PolygonBounds(kStar), CRect(2, 0, 98, 90));
    const std::vector<CPoint> one = {{7, 9}};
    EXPECT_EQ(PolygonBounds(one), CRect(7, 9, 7, 9));
    EXPECT_TRUE(PolygonBounds(one).IsRectEmpty());
    EXPECT_EQ(PolygonBounds({}), CRect());
}

TEST(ShapeGeometry, EllipseEdges)
{
    // The values fit a circle of radius 5 about (5, 5), measured at pixel centres. Pixel (1, 1) is
    // 3.5 away each way, 24.5 squared against 25, so it is in; (0, 2) gives 20.25 + 6.25 = 26.5
    // and is out.
    const CRect b(0, 0, 10, 10);
    struct {
        CPoint pixel;
        bool inside;
    } cases[] = {
        {{0, 0}, false}, {{1, 1}, true},   {{0, 2}, false},  {{0, 3}, true}, {{0, 4}, true},
        {{9, 5}, true},  {{10, 5}, false}, {{5, 10}, false}, {{5, 9}, true}, {{-1, 5}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EllipseContainsPixel(b, c.pixel), c.inside) << c.pixel.x << "," << c.pixel.y;

    EXPECT_FALSE(EllipseTouchesRect(b, CRect(0, 0, 1, 1)));
    EXPECT_TRUE(EllipseTouchesRect(b, CRect(0, 0, 2, 2)));
    // Of this rectangle only column 0, rows 0 to 2, lies in the box, and the curve leaves all
    // three out. One more row adds (0, 3), which is covered.
    EXPECT_FALSE(EllipseTouchesRect(b, CRect(-5, -5, 1, 3)));
    EXPECT_TRUE(EllipseTouchesRect(b, CRect(-5, -5, 1, 4)));
    EXPECT_FALSE(EllipseTouchesRect(b, CRect(10, 0, 20, 10)));
    EXPECT_TRUE(EllipseTouchesRect(b, CRect(4, 4, 5, 5)));
    EXPECT_FALSE(EllipseTouchesRect(CRect(0, 0, 0, 10), CRect(-5, -5, 5, 5)));
    EXPECT_TRUE(EllipseTouchesRect(CRect(10, 10, 0, 0), CRect(4, 4, 5, 5))); // normalised
}

TEST(ShapeGeometry, RoundRectangleCorners)
{
    const CRect b(0, 0, 100, 50);
    // The full size of the corner ellipse, so the radius is 10. Pixel (2, 2) is 7.5 from the
    // corner's centre each way, 112.5 squared against 100, and is out; (3, 3) gives 84.5 and is
    // in.
    const CSize corner(20, 20);
    struct {
        CPoint pixel;
        bool inside;
    } cases[] = {
        {{0, 0}, false},  {{0, 5}, false},   {{0, 9}, true},    {{0, 10}, true},   {{2, 2}, false},
        {{3, 3}, true},   {{10, 0}, true},   {{99, 49}, false}, {{99, 25}, true},  {{100, 25}, false},
        {{96, 46}, true}, {{97, 47}, false}, {{50, 49}, true},  {{50, 50}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundRectContainsPixel(b, corner, c.pixel), c.inside) << c.pixel.x << "," << c.pixel.y;

    EXPECT_FALSE(RoundRectTouchesRect(b, corner, CRect(-10, -10, 3, 3)));
    EXPECT_TRUE(RoundRectTouchesRect(b, corner, CRect(-10, -10, 4, 4)));
    EXPECT_FALSE(RoundRectTouchesRect(b, corner, CRect(100, 0, 120, 50)));
    EXPECT_TRUE(RoundRectTouchesRect(b, corner, CRect(40, 40, 60, 60)));
}

TEST(ShapeGeometry, RoundRectangleLimits)
{
    const CRect b(0, 0, 10, 10);
    // Runs one pixel beyond the box on every side, so a shape that spills over its edge is caught
    // too.
    for (int y = -1; y <= 10; ++y) {
        for (int x = -1; x <= 10; ++x) {
            // No rounding is the plain rectangle; rounding beyond the box is the ellipse.
            EXPECT_EQ(RoundRectContainsPixel(b, {0, 0}, {x, y}), b.PtInRect({x, y}));
            // A corner with no width is square, whatever its height.
            EXPECT_EQ(RoundRectContainsPixel(b, {0, 6}, {x, y}), b.PtInRect({x, y}));
            EXPECT_EQ(RoundRectContainsPixel(b, {100, 100}, {x, y}), EllipseContainsPixel(b, {x, y}));
            // Negative sizes count by their magnitude, so this gives the same ellipse as 100 by
            // 100.
            EXPECT_EQ(RoundRectContainsPixel(b, {-100, -100}, {x, y}), EllipseContainsPixel(b, {x, y}));
            // The rectangle test agrees with the pixels it holds.
            const CRect one(x, y, x + 1, y + 1);
            EXPECT_EQ(RoundRectTouchesRect(b, {6, 4}, one), RoundRectContainsPixel(b, {6, 4}, {x, y}));
            EXPECT_EQ(EllipseTouchesRect(b, one), EllipseContainsPixel(b, {x, y}));
        }
    }
    const CRect huge(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_TRUE(EllipseContainsPixel(huge, {0, 0}));
    EXPECT_FALSE(EllipseContainsPixel(huge, {INT_MIN, INT_MIN}));
    // INT_MIN has no positive counterpart in an int, so taking its magnitude must happen in a
    // wider type. The probe lies at the centre, inside whatever the corners are.
    EXPECT_TRUE(RoundRectTouchesRect(huge, {INT_MIN, INT_MAX}, CRect(-5, -5, 5, 5)));
}
