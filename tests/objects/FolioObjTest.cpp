// The page object base: handles, resizing, hit tests, repainting, highlighting, trackers
// and ownership of sub-objects.
#include "FolioTestFakes.h"

#include "documents/FolioDoc.h"
#include "objects/FolioObj.h"
#include "objects/HyperLink.h"
#include "objects/SoundObject.h"
#include "platform/services.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace folio_test;

namespace {

// Rectangles are compared as text so that a failed check prints its coordinates.
std::string Show(const CRect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// A base object that counts its link as a link, as the picture family does.
class CLinkCountingObject : public CFolioObj {
  public:
    explicit CLinkCountingObject(const CRect& r) : CFolioObj(r) {}
    int HasHyperlinks(bool countDisabled) const override
    {
        // A link with flag 0 is disabled and counts only when the caller asks for disabled ones
        // too.
        return GetLink() && (countDisabled || GetLinkFlag() != 0) ? 1 : 0;
    }
};

// Tells when it is destroyed.
class CDestructionWitness : public CFolioObj {
  public:
    explicit CDestructionWitness(bool& destroyed) : m_destroyed(destroyed) {}
    ~CDestructionWitness() override { m_destroyed = true; }

  private:
    // A reference, so the flag has to outlive the object: the destructor writes to it.
    bool& m_destroyed;
};

} // namespace

TEST(FolioObjHandles, PointsCursorsAndOpposites)
{
    CFolioObj obj(CRect(0, 0, 101, 51));
    // Numbered clockwise from the top left corner. Odd sizes are cut: 101 / 2 = 50 and 51 / 2 =
    // 25.
    const CPoint expected[] = {{0, 0}, {50, 0}, {101, 0}, {101, 25}, {101, 51}, {50, 51}, {0, 51}, {0, 25}};
    ASSERT_EQ(obj.GetHandleCount(), 8);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(obj.GetHandle(n), expected[n - 1]) << "handle " << n;
        EXPECT_EQ(CFolioObj::GetOppositeHandle(CFolioObj::GetOppositeHandle(n)), n);
    }
    // Numbers outside 1 to 8 are not refused; they give the point of handle 1.
    EXPECT_EQ(obj.GetHandle(9), CPoint(0, 0));
    EXPECT_EQ(obj.GetHandle(0), CPoint(0, 0));
    EXPECT_EQ(CFolioObj::GetOppositeHandle(1), 5);
    EXPECT_EQ(CFolioObj::GetOppositeHandle(4), 8);
    EXPECT_EQ(CFolioObj::GetOppositeHandle(9), 1);

    // Handles sit on the rectangle as stored; the centre truncates toward zero.
    CFolioObj flipped(CRect(10, 10, -5, -6));
    // The half width is truncated, not the sum of the sides: 10 + (-15 / 2) = 10 - 7 = 3, whereas
    // (10 - 5) / 2 would give 2.
    EXPECT_EQ(flipped.GetHandle(2), CPoint(3, 10));
    EXPECT_EQ(flipped.GetHandle(8), CPoint(10, 2));
    // Wider than an int can count: the centres still lie between the sides.
    CFolioObj wide(CRect(INT_MIN, INT_MAX, 0x40000000, INT_MIN + 2));
    // The width is 0xC0000000, more than an int holds. Half of it, 0x60000000, added to INT_MIN
    // gives -0x20000000. Plain int arithmetic would overflow, which is undefined in C++.
    EXPECT_EQ(wide.GetHandle(2), CPoint(-0x20000000, INT_MAX));
    // The height is -4294967293, cut to -2147483646 when halved, and INT_MAX - 2147483646 = 1.
    EXPECT_EQ(wide.GetHandle(4), CPoint(0x40000000, 1));

    EXPECT_EQ(obj.GetHandleCursor(0), Qt::SizeFDiagCursor);
    EXPECT_EQ(obj.GetHandleCursor(1), Qt::SizeFDiagCursor);
    EXPECT_EQ(obj.GetHandleCursor(5), Qt::SizeFDiagCursor);
    EXPECT_EQ(obj.GetHandleCursor(2), Qt::SizeVerCursor);
    EXPECT_EQ(obj.GetHandleCursor(6), Qt::SizeVerCursor);
    EXPECT_EQ(obj.GetHandleCursor(3), Qt::SizeBDiagCursor);
    EXPECT_EQ(obj.GetHandleCursor(7), Qt::SizeBDiagCursor);
    EXPECT_EQ(obj.GetHandleCursor(4), Qt::SizeHorCursor);
    EXPECT_EQ(obj.GetHandleCursor(8), Qt::SizeHorCursor);
}

TEST(FolioObjHandles, DraggingAcrossSidesRenumbers)
{
    // A side dragged past its opposite turns the box over. The position comes out normalised, and
    // the returned number names the handle that now lies under the mouse; the caller must go on
    // dragging with that one. Handle 1 dragged to (150, 20) moves the left side past the right
    // side at 100: the box becomes (100, 20, 150, 50), and the dragged point is its top right
    // corner, handle 3.
    struct Case {
        int handle;
        CPoint to;
        CRect expected;
        int expectedHandle;
    };
    // All from (0, 0, 100, 50) with Shift held, so the box is taken as dragged.
    const Case cases[] = {
        {6, {40, 70}, {0, 0, 100, 70}, 6},     // nothing crossed
        {1, {150, 20}, {100, 20, 150, 50}, 3}, // left past right
        {8, {130, 0}, {100, 0, 130, 50}, 4},   // left past right, edge
        {7, {130, 40}, {100, 0, 130, 40}, 5},  // left past right
        {4, {-30, 25}, {-30, 0, 0, 50}, 8},    // right past left
        {2, {40, 80}, {0, 50, 100, 80}, 6},    // top past bottom
        {3, {80, 70}, {0, 50, 80, 70}, 5},     // top past bottom
        {6, {40, -20}, {0, -20, 100, 0}, 2},   // bottom past top
        {5, {-20, -10}, {-20, -10, 0, 0}, 1},  // both
        {1, {120, 60}, {100, 50, 120, 60}, 5}, // both
        {3, {-10, 70}, {-10, 50, 0, 70}, 7},   // both
    };
    for (const Case& c : cases) {
        // A new object for each case, because a drag leaves its position and its handle behind.
        CFolioObj obj(CRect(0, 0, 100, 50));
        const int held = obj.MoveHandleTo(c.handle, c.to, nullptr, CFolioObj::kKeyShift);
        EXPECT_EQ(Show(obj.GetPosition()), Show(c.expected)) << "handle " << c.handle;
        EXPECT_EQ(held, c.expectedHandle) << "handle " << c.handle;
    }
}

TEST(FolioObjHandles, CornersKeepTheProportionsOfTheGestureStart)
{
    struct Case {
        const char* what;
        int handle;
        CPoint to;
        UINT keys;
        CRect expected;
        int expectedHandle;
    };
    // A corner drag fits the largest box of the old proportions into the dragged one and keeps the
    // opposite corner in place. Corner 1 of the 2:1 box dragged to (-100, -150) spans 200 x 200,
    // which becomes 200 x 100 measured from the fixed corner (100, 50), so the top is -50. Edges
    // and Shift follow the mouse without this step.
    const Case cases[] = {
        {"corner 5, top-left fixed", 5, {200, 200}, 0, {0, 0, 200, 100}, 5},
        {"corner 1, bottom-right fixed", 1, {-100, -150}, 0, {-100, -50, 100, 50}, 1},
        {"corner 3, bottom-left fixed", 3, {200, -150}, 0, {0, -50, 200, 50}, 3},
        {"corner 7, top-right fixed", 7, {-100, 200}, 0, {-100, 0, 100, 100}, 7},
        {"corner 5 turned over", 5, {-200, -200}, 0, {-200, -100, 0, 0}, 1},
        {"edge 4 stretches", 4, {200, 25}, 0, {0, 0, 200, 50}, 4},
        {"edge 6 stretches", 6, {30, 200}, 0, {0, 0, 100, 200}, 6},
        {"Shift stretches", 5, {200, 200}, CFolioObj::kKeyShift, {0, 0, 200, 200}, 5},
    };
    for (const Case& c : cases) {
        CFolioObj obj(CRect(0, 0, 100, 50));
        EXPECT_EQ(obj.MoveHandleTo(c.handle, c.to, nullptr, c.keys), c.expectedHandle) << c.what;
        EXPECT_EQ(Show(obj.GetPosition()), Show(c.expected)) << c.what;
    }

    // Text is resized as dragged.
    CFakeTextObject text(CRect(0, 0, 100, 50));
    text.MoveHandleTo(5, {200, 200}, nullptr, 0);
    EXPECT_EQ(Show(text.GetPosition()), Show(CRect(0, 0, 200, 200)));

    // Nothing to keep: an object without area, or a box dragged flat.
    CFolioObj flat(CRect(0, 0, 0, 50));
    // With a width of 0 there is no ratio to scale by, so the dragged box is taken as it is.
    flat.MoveHandleTo(5, {200, 200}, nullptr, 0);
    EXPECT_EQ(Show(flat.GetPosition()), Show(CRect(0, 0, 200, 200)));
    CFolioObj squashed(CRect(0, 0, 100, 50));
    // A height of 0 would shrink the width to 0 as well if the proportions were kept; the flat box
    // stays 100 wide instead.
    squashed.MoveHandleTo(5, {100, 0}, nullptr, 0);
    EXPECT_EQ(Show(squashed.GetPosition()), Show(CRect(0, 0, 100, 0)));
}

TEST(FolioObjHandles, AGestureScalesFromWhereItStarted)
{
    CFolioObj obj(CRect(0, 0, 100, 50));
    obj.BeginMove();
    // Beginning a gesture saves nothing yet. The start rectangle is filled in by the first change,
    // so a click without movement leaves it empty.
    EXPECT_TRUE(obj.GetMoveStartRect().IsRectEmpty());
    obj.MoveHandleTo(5, {200, 200}, nullptr, 0);
    EXPECT_EQ(Show(obj.GetPosition()), Show(CRect(0, 0, 200, 100)));
    // The second step still scales the 2:1 rectangle the gesture began with, not a
    // rectangle a rounding step has already bent.
    obj.MoveHandleTo(5, {50, 300}, nullptr, 0);
    // The dragged box is 50 x 300, and a width of 50 at 2:1 gives a height of 25.
    EXPECT_EQ(Show(obj.GetPosition()), Show(CRect(0, 0, 50, 25)));
    EXPECT_EQ(Show(obj.GetMoveStartRect()), Show(CRect(0, 0, 100, 50)));
    obj.EndMove();
    EXPECT_FALSE(obj.IsMoving());

    // RestartMove saves afresh.
    obj.RestartMove();
    obj.MoveBy(5, 5);
    // The position from just before this move, and no longer the (0, 0, 100, 50) of the gesture
    // that ended.
    EXPECT_EQ(Show(obj.GetMoveStartRect()), Show(CRect(0, 0, 50, 25)));
}

TEST(FolioObjHitTest, InteriorAndHandlesThroughTheView)
{
    CFolioObj obj(CRect(0, 0, 100, 50));
    // Unselected: the stored rectangle, right and bottom outside.
    EXPECT_EQ(obj.HitTest({0, 0}, nullptr, false), 1);
    EXPECT_EQ(obj.HitTest({50, 25}, nullptr, false), 1);
    EXPECT_EQ(obj.HitTest({99, 49}, nullptr, false), 1);
    EXPECT_EQ(obj.HitTest({100, 25}, nullptr, false), 0);
    EXPECT_EQ(obj.HitTest({50, 50}, nullptr, false), 0);
    EXPECT_EQ(obj.HitTest({-1, 0}, nullptr, false), 0);

    // Selected: only handles count. Handle squares are 6 client pixels wide; at two
    // pixels per page unit that is 3 page units.
    CScalingView zoomed(2);
    // The middle of a selected object counts as a miss, although the same point hits when it is
    // not selected.
    EXPECT_EQ(obj.HitTest({50, 25}, &zoomed, true), 0);
    EXPECT_EQ(obj.HitTest({100, 50}, &zoomed, true), 5);
    EXPECT_EQ(obj.HitTest({98, 48}, &zoomed, true), 5);
    EXPECT_EQ(obj.HitTest({101, 51}, &zoomed, true), 0);
    EXPECT_EQ(obj.HitTest({50, 0}, &zoomed, true), 2);
    EXPECT_EQ(obj.HitTest({0, 25}, &zoomed, true), 8);
    // Handle 5 lies at (200, 100) in client pixels. Three pixels to each side give 197 to 203 and
    // 97 to 103, which come back as 98 to 101 and 48 to 51. Right and bottom are outside, so the
    // point (101, 51) misses.
    EXPECT_EQ(Show(obj.GetHandleRect(5, &zoomed)), Show(CRect(98, 48, 101, 51)));
    // Scrolled by 20 client pixels the squares stay on the handles.
    CScalingView scrolled(2, {20, 20});
    EXPECT_EQ(obj.HitTest({100, 50}, &scrolled, true), 5);
    // At one pixel per unit the square reaches further.
    CScalingView plain(1);
    // At this scale the square runs from 97 to 103 across, so 102 is inside; at two pixels per
    // unit it ended at 101.
    EXPECT_EQ(obj.HitTest({102, 52}, &plain, true), 5);
    EXPECT_EQ(obj.HitTest({102, 52}, &zoomed, true), 0);
    // Without a view the squares are measured as if one pixel were one unit.
    EXPECT_EQ(obj.HitTest({102, 52}, nullptr, true), 5);
}

TEST(FolioObjInvalidate, GrowsThePendingRectangleAndTellsTheViews)
{
    CFolioDoc doc;
    CRecordingDocView view;
    doc.AddView(&view);
    auto owned = std::make_unique<CFolioObj>(CRect(10, 10, 20, 20));
    CFolioObj& obj = *owned;
    doc.AddObject(std::move(owned));
    // Clears what adding the object left behind, so the checks below see only the effect of the
    // moves.
    doc.ClearUpdateRect();
    view.calls.clear();

    obj.MoveTo(CRect(100, 40, 30, 30)); // stored as given, added normalised
    EXPECT_EQ(Show(obj.GetPosition()), Show(CRect(100, 40, 30, 30)));
    // The new rectangle counts as (30, 30, 100, 40); joined with the old (10, 10, 20, 20) it gives
    // (10, 10, 100, 40). Both areas are needed, or the object would stay painted at its old place.
    EXPECT_EQ(Show(doc.GetUpdateRect()), Show(CRect(10, 10, 100, 40)));
    ASSERT_EQ(view.calls.size(), 2u); // the old area and the new
    for (const auto& call : view.calls) {
        EXPECT_EQ(call.hint, CFolioDoc::kHintObject);
        EXPECT_EQ(call.object, &obj);
    }

    doc.ClearUpdateRect();
    view.calls.clear();
    // A move that changes nothing must not repaint; otherwise views would redraw for no reason.
    obj.MoveTo(CRect(100, 40, 30, 30)); // the same rectangle
    obj.MoveTopLeftTo(CPoint(100, 40)); // already there
    EXPECT_TRUE(doc.GetUpdateRect().IsRectEmpty());
    EXPECT_TRUE(view.calls.empty());

    obj.MoveTopLeftTo(CPoint(0, 0));
    // Width -70 and height -10 are kept with their signs, so a turned over rectangle stays turned
    // over when it is moved.
    EXPECT_EQ(Show(obj.GetPosition()), Show(CRect(0, 0, -70, -10)));

    // Setters of what is drawn repaint.
    doc.ClearUpdateRect();
    view.calls.clear();
    obj.SetFillColor(RGB(1, 2, 3));
    obj.SetTransparencyMode(0);
    obj.SetLinkEnabled(0);
    // One call for each setter, since they repaint in place and have no old area to add.
    EXPECT_EQ(view.calls.size(), 3u);
    EXPECT_EQ(Show(doc.GetUpdateRect()), Show(CRect(-70, -10, 0, 0)));
    // The view is a local declared after the document and so is destroyed before it; the page must
    // not keep a pointer to it.
    doc.RemoveView(&view);

    // Without a page nothing is told and nothing fails.
    CFolioObj loose(CRect(0, 0, 5, 5));
    loose.MoveTo(CRect(1, 1, 6, 6));
    loose.Invalidate();
    EXPECT_EQ(loose.GetDocument(), nullptr);
}

TEST(FolioObjHighlight, DecisionForEachMode)
{
    CFolioDoc doc;
    // The page takes ownership, so the reference is taken first and handed back for the checks.
    auto add = [&doc](std::unique_ptr<CFolioObj> obj) -> CFolioObj& {
        CFolioObj& ref = *obj;
        doc.AddObject(std::move(obj));
        return ref;
    };
    // Two overlapping objects, one that only touches the first, one apart.
    CFolioObj& a = add(std::make_unique<CFolioObj>(CRect(0, 0, 100, 100)));
    CFolioObj& b = add(std::make_unique<CFolioObj>(CRect(50, 50, 150, 150)));
    // Its right side and the left side of the first object are both 0: they share an edge but no
    // area.
    CFolioObj& touching = add(std::make_unique<CFolioObj>(CRect(-40, 0, 0, 100)));
    CFolioObj& apart = add(std::make_unique<CFolioObj>(CRect(500, 500, 600, 600)));
    auto textOwned = std::make_unique<CFakeTextObject>(CRect(80, 80, 120, 120));
    CFakeTextObject& overlappingText = *textOwned;
    // The reference with the concrete type was taken before this move, because add() returns the
    // base class only and the checks need the fake's own fields.
    add(std::move(textOwned));
    auto loneOwned = std::make_unique<CFakeTextObject>(CRect(800, 0, 900, 50));
    CFakeTextObject& loneText = *loneOwned;
    add(std::move(loneOwned));
    auto linkedOwned = std::make_unique<CLinkCountingObject>(CRect(700, 700, 710, 710));
    CLinkCountingObject& linked = *linkedOwned;
    add(std::move(linkedOwned));
    linked.SetLink(std::make_unique<CHyperLink>());
    apart.SetSound(std::make_unique<CSoundObject>());
    a.SetLink(std::make_unique<CHyperLink>()); // the base counts no links of its own

    // Mode 0 frames nothing.
    for (const auto& obj : doc.GetObjectList())
        EXPECT_FALSE(obj->NeedsHighlight(0));
    // Mode 1: sounds.
    EXPECT_TRUE(apart.NeedsHighlight(1));
    EXPECT_FALSE(a.NeedsHighlight(1));
    // Mode 2: links as the object counts them; a disabled link does not count.
    EXPECT_TRUE(linked.NeedsHighlight(2));
    EXPECT_FALSE(a.NeedsHighlight(2));
    linked.SetLinkEnabled(0);
    EXPECT_FALSE(linked.NeedsHighlight(2));
    // Mode 3: overlaps; touching edges do not overlap.
    EXPECT_TRUE(a.NeedsHighlight(3));
    EXPECT_TRUE(b.NeedsHighlight(3));
    EXPECT_FALSE(touching.NeedsHighlight(3));
    EXPECT_FALSE(apart.NeedsHighlight(3));
    // Mode 4: only text; overlapping text when the site builds HTML 3.2 pages.
    doc.SetSiteBuildsHTML32(true);
    EXPECT_FALSE(a.NeedsHighlight(4));
    EXPECT_TRUE(overlappingText.NeedsHighlight(4));
    // The overlap settles the matter before the text is asked. The lone text overlaps nothing, so
    // for that one the question is put.
    EXPECT_FALSE(overlappingText.askedNeedsGraphic);
    EXPECT_FALSE(loneText.NeedsHighlight(4));
    EXPECT_TRUE(loneText.askedNeedsGraphic);
    EXPECT_FALSE(loneText.askedWithoutHTML32);
    // Without HTML 3.2 overlaps do not matter; the text is asked, told so.
    doc.SetSiteBuildsHTML32(false);
    // The fake's own answer now decides alone: the object still overlaps, yet with false it is not
    // framed.
    overlappingText.needsGraphic = true;
    EXPECT_TRUE(overlappingText.NeedsHighlight(4));
    EXPECT_TRUE(overlappingText.askedWithoutHTML32);
    overlappingText.needsGraphic = false;
    EXPECT_FALSE(overlappingText.NeedsHighlight(4));
    // An unknown mode frames nothing.
    EXPECT_FALSE(a.NeedsHighlight(5));

    // Off the page nothing is framed.
    CFolioObj loose(CRect(0, 0, 100, 100));
    // With a sound, mode 1 would frame this object if it were on a page, so only the missing page
    // can be the reason for the result.
    loose.SetSound(std::make_unique<CSoundObject>());
    EXPECT_FALSE(loose.NeedsHighlight(1));
}

TEST(FolioObjHighlight, FrameIsTwoPixelsInsideTheObject)
{
    // Mode 1 frames objects with sounds, which is why the object gets one below.
    const CHighlightPrefs prefs(1, RGB(0, 0, 255));
    CFolioDoc doc;
    auto owned = std::make_unique<CFolioObj>(CRect(30, 30, 10, 10)); // drawn normalised
    CFolioObj& obj = *owned;
    doc.AddObject(std::move(owned));
    obj.SetSound(std::make_unique<CSoundObject>());

    auto draw = [&obj](const CRect* clip) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        obj.Draw(painter, clip, true);
        return image;
    };
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb white = qRgb(255, 255, 255);
    QImage image = draw(nullptr);
    // The object covers pixels 10 to 29, as the right and bottom sides at 30 are outside. The
    // frame takes 10 and 11 on one side and 28 and 29 on the other, so 12 and 27 stay white.
    EXPECT_EQ(image.pixel(10, 10), blue);
    EXPECT_EQ(image.pixel(11, 20), blue);
    EXPECT_EQ(image.pixel(12, 12), white);
    EXPECT_EQ(image.pixel(28, 20), blue);
    EXPECT_EQ(image.pixel(29, 29), blue);
    EXPECT_EQ(image.pixel(27, 27), white);
    EXPECT_EQ(image.pixel(30, 30), white);
    EXPECT_EQ(image.pixel(9, 9), white);

    // A clip rectangle that does not meet the object suppresses its drawing altogether.
    const CRect elsewhere(0, 0, 5, 5);
    EXPECT_EQ(draw(&elsewhere).pixel(10, 10), white);
    {
        // Switches the frames off for as long as it exists; the drawing after the block is blue
        // again.
        const services::CHighlightOff off;
        EXPECT_EQ(draw(nullptr).pixel(10, 10), white);
    }
    EXPECT_EQ(draw(nullptr).pixel(10, 10), blue);
    // The returned pointer has to be kept: it owns the object now, and the lambda still draws
    // through a reference to it.
    std::unique_ptr<CFolioObj> removed = doc.RemoveObject(&obj);
    EXPECT_EQ(draw(nullptr).pixel(10, 10), white);
}

TEST(FolioObjTracker, InvertsSevenPixelSquaresOnTheHandles)
{
    CFolioObj obj(CRect(10, 10, 30, 30));
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    {
        QPainter painter(&image);
        // States 0 and 3 draw nothing; only 1 and 2 show the handles.
        obj.DrawTracker(painter, 0);
        obj.DrawTracker(painter, 3);
    }
    EXPECT_EQ(image.pixel(10, 10), white);
    {
        // The painter gets a block of its own so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        obj.DrawTracker(painter, 1);
    }
    // Three pixels to each side of the handle at (10, 10): 7 to 13, seven in all.
    EXPECT_EQ(image.pixel(7, 7), black);
    EXPECT_EQ(image.pixel(13, 13), black);
    EXPECT_EQ(image.pixel(6, 6), white);
    EXPECT_EQ(image.pixel(14, 14), white);
    EXPECT_EQ(image.pixel(20, 7), black);  // handle 2
    // Handle 5 lies at (30, 30), the stored corner and not the last covered pixel, so its square
    // reaches 33.
    EXPECT_EQ(image.pixel(33, 33), black); // handle 5
    EXPECT_EQ(image.pixel(20, 20), white);
    {
        QPainter painter(&image);
        // Drawing inverts, so marks are removed by drawing them again. An odd number of calls
        // leaves them visible.
        obj.DrawTracker(painter, 2); // a second drawing takes the marks away
    }
    EXPECT_EQ(image.pixel(7, 7), white);
    EXPECT_EQ(image.pixel(33, 33), white);
}

TEST(FolioObjOwnership, SettersReplaceAndTakeHandsOut)
{
    CFolioObj obj(CRect(0, 0, 10, 10));
    auto first = std::make_unique<CHyperLink>();
    first->SetURL(QStringLiteral("http://one.example/"));
    obj.SetLink(std::move(first));
    auto second = std::make_unique<CHyperLink>();
    second->SetURL(QStringLiteral("http://two.example/"));
    obj.SetLink(std::move(second)); // the first is freed (the leak checker would say otherwise)
    ASSERT_NE(obj.GetLink(), nullptr);
    EXPECT_EQ(obj.GetLink()->GetURL(), QStringLiteral("http://two.example/"));
    EXPECT_TRUE(obj.HasActiveLink());
    EXPECT_EQ(obj.GetLinkHref(2), QStringLiteral("http://two.example/"));
    obj.SetLinkEnabled(0);
    // A disabled link is still owned by the object but gives no address.
    EXPECT_TRUE(obj.GetLinkHref(2).isEmpty());

    // Ownership passes to the caller, and the object is left without a link.
    std::unique_ptr<CHyperLink> taken = obj.TakeLink();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetURL(), QStringLiteral("http://two.example/"));
    EXPECT_EQ(obj.GetLink(), nullptr);

    auto anchor = std::make_unique<CHyperLink>();
    anchor->SetURL(QStringLiteral("Page/Top"));
    obj.SetAnchor(std::move(anchor));
    EXPECT_EQ(obj.GetAnchorName(), QStringLiteral("Top"));
    EXPECT_NE(obj.TakeAnchor(), nullptr);
    EXPECT_FALSE(obj.HasAnchor());
    EXPECT_TRUE(obj.GetAnchorName().isEmpty());

    obj.SetSound(std::make_unique<CSoundObject>());
    obj.SetSoundMode(1);
    EXPECT_EQ(obj.GetSoundMode(), 1);
    obj.SetSound(std::make_unique<CSoundObject>());
    // The mode goes with the sound and not with the object: a new sound starts at 0 although its
    // predecessor was set to 1.
    EXPECT_EQ(obj.GetSoundMode(), 0);
    EXPECT_NE(obj.TakeSound(), nullptr);
    EXPECT_FALSE(obj.HasSound());
    obj.SetSoundMode(1); // nothing without a sound
    EXPECT_EQ(obj.GetSoundMode(), 0);

    EXPECT_EQ(obj.GetFillColor(), CFolioObj::kNoColorGrey);
    obj.SetFillColor(RGB(10, 20, 30));
    EXPECT_EQ(obj.GetFillColor(), RGB(10, 20, 30));
    obj.ClearFillColor();
    EXPECT_FALSE(obj.HasFillColor());
    EXPECT_EQ(obj.GetLineColor(), CFolioObj::kNoColorGrey);
}

TEST(FolioObjOwnership, DestructorFreesTheMergedPicture)
{
    bool destroyed = false;
    {
        // The block ends the object's life before the flag is read. The witness is owned by the
        // object, so only its destructor can set the flag.
        CFolioObj obj(CRect(0, 0, 10, 10));
        obj.SetMergedPicture(std::make_unique<CDestructionWitness>(destroyed));
        EXPECT_TRUE(obj.HasMergedPicture());
    }
    EXPECT_TRUE(destroyed);

    bool released = false;
    CFolioObj obj(CRect(0, 0, 10, 10));
    obj.SetMergedPicture(std::make_unique<CDestructionWitness>(released));
    // Frees the picture at once, while the object itself lives on.
    obj.ReleaseMergedPicture();
    EXPECT_TRUE(released);
    EXPECT_FALSE(obj.HasMergedPicture());
}

TEST(FolioObjBounds, NormaliseInPlaceAndUseTheReplacement)
{
    CFolioObj obj(CRect(50, 40, 10, 20));
    EXPECT_EQ(Show(obj.GetBounds(false)), Show(CRect(10, 20, 50, 40)));
    // Asking for the bounds has changed the stored position, so GetBounds is not a mere getter.
    EXPECT_EQ(Show(obj.GetPosition()), Show(CRect(10, 20, 50, 40)));
    auto replacement = std::make_unique<CFolioObj>(CRect(0, 0, 200, 100));
    obj.SetMergedPicture(std::move(replacement));
    EXPECT_EQ(Show(obj.GetBounds(true)), Show(CRect(0, 0, 200, 100)));
    EXPECT_EQ(Show(obj.GetBounds(false)), Show(CRect(10, 20, 50, 40)));
    // The given rectangle is turned over as well and counts as (150, 80, 190, 90). It lies within
    // the replacement's 200 x 100 but beyond the object's own right side at 50.
    EXPECT_TRUE(obj.Intersects(CRect(190, 90, 150, 80), true));
    EXPECT_FALSE(obj.Intersects(CRect(190, 90, 150, 80), false));
    EXPECT_FALSE(obj.Intersects(CRect(50, 20, 60, 40), false)); // touching
}

namespace {

class CFakePage : public IObjectPropertyPage {
  public:
    bool HasHelp() const override { return m_help; }
    void SetHasHelp(bool help) override { m_help = help; }

  private:
    // Starts as true, so a page that reports false shows that AddPropertyPage switched its help
    // off.
    bool m_help = true;
};

class CFakeSheets : public IObjectPropertySheets {
  public:
    int DoModalForObject(CFolioObj& object, UINT captionId, const QString&, PropertyPageArray& pages,
                         QWidget*) override
    {
        // Keeps what it was called with and returns at once, so no window opens and the test does
        // not wait for a user.
        shownFor = &object;
        caption = captionId;
        for (const auto& page : pages)
            helpButtons.push_back(page->HasHelp());
        return 1;
    }
    CFolioObj* shownFor = nullptr;
    UINT caption = 0;
    std::vector<bool> helpButtons;
};

class CFakeDrag : public IDragDrop {
  public:
    DWORD DoDragDrop(IDataSource&, DWORD allowed) override
    {
        // Remembers the effects offered. The initial 0 therefore means that no drag was started.
        effects = allowed;
        return kDropEffectCopy;
    }
    DWORD effects = 0;
};

// Adds two pages, the second with its Help button, and offers data for a drag.
class CPagedObject : public CFolioObj {
  public:
    void AddPropertyPages(PropertyPageArray& pages) override
    {
        AddPropertyPage(pages, std::make_unique<CFakePage>(), false);
        AddPropertyPage(pages, std::make_unique<CFakePage>(), true);
    }
    // An empty source is enough, because the fake drag service never looks into it.
    std::unique_ptr<IDataSource> CreateDataSource(const CBrowserTabInfo*, int) override
    {
        return std::make_unique<IDataSource>();
    }
};

} // namespace

TEST(FolioObjServices, PropertySheetAndDrag)
{
    CFakeSheets sheets;
    CFakeDrag drag;
    // The services keep plain pointers to these locals, so both are taken out again at the end of
    // the test.
    services::InstallPropertySheets(&sheets);
    services::InstallDragDrop(&drag);

    CFolioObj plain;
    plain.ShowProperties(nullptr);
    EXPECT_EQ(sheets.shownFor, &plain);
    EXPECT_EQ(sheets.caption, 271u);
    EXPECT_TRUE(sheets.helpButtons.empty());
    // Without a data source the drag service is not called.
    plain.DoDragDrop(nullptr, 0); // the base offers nothing to drag
    EXPECT_EQ(drag.effects, 0u);

    CPagedObject paged;
    paged.ShowProperties(nullptr);
    // The pages arrive in the order in which they were added, each with the help setting it was
    // added with.
    EXPECT_EQ(sheets.helpButtons, (std::vector<bool>{false, true}));
    paged.DoDragDrop(nullptr, 0);
    EXPECT_EQ(drag.effects, kDropEffectCopy | kDropEffectMove | kDropEffectScroll);

    services::InstallPropertySheets(nullptr);
    services::InstallDragDrop(nullptr);
    // With no service installed both calls must return without doing anything, not follow a null
    // pointer.
    paged.ShowProperties(nullptr); // headless: nothing to show
    paged.DoDragDrop(nullptr, 0);
}

TEST(FolioObjCaches, ChangesOfTransparencyAndUncachedDrawsEmptyThem)
{
    CFolioObj obj(CRect(0, 0, 8, 8));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Fills the cache anew before each check, since the check before has emptied it. The
    // assertions inside end only the lambda and not the test.
    auto fill = [&] {
        const auto render = [](QPainter& p, const CRect& r) { p.fillRect(r.ToQRect(), Qt::black); };
        ASSERT_EQ(obj.GetDrawCache().Draw(painter, CRect(0, 0, 8, 8), RGB(255, 255, 255), render),
                  CMaskedBitmap::kDrawn);
        ASSERT_TRUE(obj.HasDrawCache());
    };

    fill();
    EXPECT_GT(obj.GetDataSize(), 0u);
    // The last argument says whether the cache may be used. With false it is not just passed over
    // but freed, as the next lines show.
    obj.Draw(painter, nullptr, true);
    EXPECT_TRUE(obj.HasDrawCache());
    obj.Draw(painter, nullptr, false);
    EXPECT_FALSE(obj.HasDrawCache());

    fill();
    // What is cached was rendered with the old transparency, so it must go when the mode or the
    // transparent colour changes.
    obj.SetTransparencyMode(0);
    EXPECT_FALSE(obj.HasDrawCache());
    fill();
    obj.SetTransparentColor(RGB(1, 2, 3));
    EXPECT_FALSE(obj.HasDrawCache());
    EXPECT_EQ(obj.GetTransparentColor(), RGB(1, 2, 3));
}
