/*
 * Tests the drawn shapes, CDrawRect and CDrawPoly, through what they offer the page: handles,
 * moves, hit tests, drawing, storage, copies and image-map areas. Most tests build a shape, change
 * it through one call and compare exact numbers or pixels. The storage tests build the expected
 * bytes separately with RecordBytes and AppendObjectPart, then compare Store's output with them or
 * feed them to Load. Moves are also watched through the document, whose update rectangle and views
 * must learn of both the old and the new place.
 */
#include "FolioTestFakes.h"

#include "common/UserPreferences.h"
#include "documents/FolioDoc.h"
#include "objects/DrawPoly.h"
#include "objects/DrawRect.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"
#include "objects/HyperLink.h"
#include "objects/SoundObject.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Little-endian bytes of a stored record, written out field by field.
class RecordBytes {
  public:
    // The append methods return the record itself, so a chain of calls reads in the order in which
    // the bytes are stored, low byte first.
    RecordBytes& u16(unsigned v)
    {
        bytes_.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        return *this;
    }
    RecordBytes& u32(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    // Goes through the unsigned type so that the shifts work on plain bits; -3 becomes FD FF FF
    // FF.
    RecordBytes& i32(qint32 v) { return u32(quint32(v)); }
    RecordBytes& str(const QByteArray& latin1)
    {
        // The length takes one byte. A text of more than 255 characters would have its length cut
        // to the low byte and spoil the rest of the record.
        bytes_.append(char(latin1.size())).append(latin1); // short strings only
        return *this;
    }
    RecordBytes& rect(const CRect& r) { return i32(r.left).i32(r.top).i32(r.right).i32(r.bottom); }
    RecordBytes& zeros(int n)
    {
        bytes_.append(QByteArray(n, '\0'));
        return *this;
    }
    const QByteArray& bytes() const { return bytes_; }

  private:
    QByteArray bytes_;
};

// An absent colour still takes part in the record: its flag is stored as 0 and no colour value
// follows.
struct BaseFields {
    QByteArray name;
    CRect position;
    std::optional<COLORREF> line;
    std::optional<COLORREF> fill;
};

// The page-object part of a record at `version`, for an object that has nothing but a
// name, a position and perhaps colours.
void AppendObjectPart(RecordBytes& r, int version, const BaseFields& f)
{
    // The order of these fields is the format. Each version test adds or drops bytes in the middle
    // of the record, so one wrong limit shifts everything after it, including the shape's own
    // fields at the end.
    r.str(f.name).rect(f.position);
    if (version >= 26)
        r.u32(0).u32(0); // locks
    // Thirty-two bytes in all, 2 + 16 + 2 + 12. From version 22 the optional line and fill colours
    // further down are stored instead.
    if (version < 22)
        r.u16(0).zeros(16).u16(0).zeros(12); // the old pen and brush
    if (version >= 36)
        r.u32(1).u32(0).u32(0); // content properties
    else
        r.u32(0);            // category
    r.u32(0).u32(1).u32(0);  // no link, link enabled, no anchor
    r.str("").rect(CRect()); // remote file
    r.u32(0);                // no sound
    r.str("").str("").str("");
    if (version >= 18)
        r.str(""); // ALT text
    r.u32(1).u32(0xFFFFFF);
    if (version >= 21)
        r.u32(0); // no image map
    if (version >= 22) {
        r.u32(f.line ? 1 : 0);
        if (f.line)
            r.u32(*f.line);
        r.u32(f.fill ? 1 : 0);
        if (f.fill)
            r.u32(*f.fill);
        r.i32(1).i32(1);
    }
    if (version >= 23)
        r.str("").str("").str("").str("");
    if (version >= 28)
        r.u32(0); // no attached picture
}

// Uses the object's own Serialize in the storing direction and takes over the finished buffer.
QByteArray Store(CObject& object)
{
    CArchive ar(CArchive::store);
    object.Serialize(ar);
    return ar.TakeBuffer();
}

// Also demands that every byte was read. A loader that skips a field at the end would pass the
// value checks and fail here. The document matters for older records, since it supplies the file
// version.
void Load(CObject& object, const QByteArray& bytes, CFolioDoc* doc = nullptr)
{
    CArchive ar(CArchive::load, bytes, doc);
    object.Serialize(ar);
    EXPECT_TRUE(ar.AtEnd());
}

// A page that records what its views are told.
class RecordingView : public IFolioDocView {
  public:
    // Drops the sender and keeps the hint with a plain pointer. The pointers are only compared, so
    // the view owns nothing.
    void OnUpdate(IFolioDocView*, long hint, CObject* object) override { calls.push_back({hint, object}); }
    std::vector<std::pair<long, CObject*>> calls;
};

QImage WhitePage()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// QRgb keeps red in the high colour byte and has an alpha of FF, while the RGB() values given to
// the shapes keep red in the low byte. The two kinds of constant cannot stand in for each other.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

} // namespace

// ---- Handles ----

TEST(Shapes, RectangleHandlesByShape)
{
    CDrawRect shape(CRect(0, 0, 100, 50));
    EXPECT_EQ(shape.GetHandleCount(), 8);
    // An unknown handle number gives the point of handle 1 and not an error, so a caller cannot
    // tell from the point that the number was wrong.
    EXPECT_EQ(shape.GetHandle(9), CPoint(0, 0)); // no handle 9: handle 1's point

    shape.SetShape(CDrawRect::kRoundRectangle);
    EXPECT_EQ(shape.GetHandleCount(), 9);
    EXPECT_EQ(shape.GetHandle(5), CPoint(100, 50));
    // The ninth handle sits half the roundness in from the bottom right corner. (92, 42) is 8 from
    // each side, which makes a new shape's roundness 16 by 16.
    EXPECT_EQ(shape.GetHandle(9), CPoint(92, 42));
    EXPECT_EQ(shape.GetHandleCursor(9), Qt::SizeAllCursor);
    EXPECT_EQ(shape.GetHandleCursor(5), Qt::SizeFDiagCursor);
    // Half of 7 is 3 and half of 9 is 4, so the handle lands at 100 - 3 = 97 and 50 - 4 = 46.
    shape.SetRoundness({7, 9});
    EXPECT_EQ(shape.GetHandle(9), CPoint(97, 46)); // halves truncate
    // The corner of the normalised rectangle, whichever way the sides are stored.
    CDrawRect crossed(CRect(100, 50, 0, 0));
    crossed.SetShape(CDrawRect::kRoundRectangle);
    EXPECT_EQ(crossed.GetHandle(9), CPoint(92, 42));

    // As a line the same object has only its two ends, so handle 2 now means the bottom right,
    // which was handle 5 a moment ago.
    shape.SetShape(CDrawRect::kLine);
    EXPECT_EQ(shape.GetHandleCount(), 2);
    EXPECT_EQ(shape.GetHandle(1), CPoint(0, 0));
    EXPECT_EQ(shape.GetHandle(2), CPoint(100, 50));
    EXPECT_EQ(shape.GetHandleCursor(2), Qt::SizeFDiagCursor);
    EXPECT_EQ(shape.GetHandleCursor(1), Qt::SizeFDiagCursor);
}

TEST(Shapes, RoundnessHandleClampsToTheCornerAndTheCentre)
{
    // Dragging sets the roundness to twice the distance from the bottom right corner: at (90, 40)
    // that is 2 * 10 each way. The drag point is first held between the centre and one pixel
    // inside the corner, so the handle can neither cross the middle nor vanish into the corner.
    struct {
        CRect position;
        CPoint drag;
        CPoint roundness;
    } cases[] = {
        {{0, 0, 100, 50}, {200, 200}, {2, 2}}, // beyond the corner: (right - 1, bottom - 1)
        {{0, 0, 100, 50}, {99, 49}, {2, 2}},      {{0, 0, 100, 50}, {90, 40}, {20, 20}},
        {{0, 0, 100, 50}, {50, 25}, {100, 50}},   // the centre
        {{0, 0, 100, 50}, {-10, -10}, {100, 50}}, // beyond it
        {{0, 0, 101, 51}, {0, 0}, {102, 52}},     // 2 * (width - width / 2)
        {{100, 50, 0, 0}, {90, 40}, {20, 20}},    // crossed sides count normalised
        {{10, 10, 10, 10}, {50, 50}, {0, 0}},     // no area
    };
    for (const auto& c : cases) {
        CDrawRect shape(c.position);
        shape.SetShape(CDrawRect::kRoundRectangle);
        EXPECT_EQ(shape.MoveHandleTo(CDrawRect::kRoundnessHandle, c.drag, nullptr, 0), 9);
        EXPECT_EQ(shape.GetRoundness(), c.roundness) << c.drag.x << "," << c.drag.y;
        // Only the roundness may change. The position stays as stored, even with its sides
        // crossed.
        EXPECT_EQ(shape.GetPosition(), c.position);
    }
}

TEST(Shapes, LineEndHandleMovesTheBottomRight)
{
    CDrawRect line(CRect(10, 10, 50, 30));
    line.SetShape(CDrawRect::kLine);
    // The end lands exactly where it was dragged although Shift is held, and the other end stays
    // put.
    line.MoveHandleTo(2, {80, 60}, nullptr, CFolioObj::kKeyShift);
    EXPECT_EQ(line.GetPosition(), CRect(10, 10, 80, 60));
    EXPECT_EQ(line.GetHandle(2), CPoint(80, 60));
    line.MoveHandleTo(1, {0, 5}, nullptr, CFolioObj::kKeyShift);
    EXPECT_EQ(line.GetPosition(), CRect(0, 5, 80, 60));
}

TEST(Shapes, PolygonHandlesAreItsPoints)
{
    CDrawPoly poly;
    for (CPoint p : {CPoint(10, 10), CPoint(50, 10), CPoint(30, 40)})
        poly.AddPoint(p);
    EXPECT_EQ(poly.GetHandleCount(), 3);
    EXPECT_EQ(poly.GetHandle(1), CPoint(10, 10));
    EXPECT_EQ(poly.GetHandle(3), CPoint(30, 40));
    // Handle numbers start at 1. Both 4 and 0 are out of range here and fall back to the first
    // point.
    EXPECT_EQ(poly.GetHandle(4), CPoint(10, 10));
    EXPECT_EQ(poly.GetHandle(0), CPoint(10, 10));
    EXPECT_EQ(poly.GetHandleCursor(2), Qt::ArrowCursor);

    EXPECT_EQ(poly.MoveHandleTo(3, {70, 60}, nullptr, 0), 3);
    EXPECT_EQ(poly.GetHandle(3), CPoint(70, 60));
    // Moving a point recalculates the box at once: x now reaches 70 and y 60.
    EXPECT_EQ(poly.GetPosition(), CRect(10, 10, 70, 60));
    EXPECT_EQ(poly.MoveHandleTo(7, {0, 0}, nullptr, 0), 7); // no such point: nothing
    EXPECT_EQ(poly.GetPosition(), CRect(10, 10, 70, 60));
}

TEST(Shapes, CascadePoints)
{
    const CPoint origin(100, 50);
    struct {
        int n;
        // Each step goes 20 right and 20 down, and after ten steps the row starts again 20 lower.
        // For 25 the remainder is 5 and two rows are full: x = 100 + 5 * 20 = 200, y = 50 + 5 * 20
        // + 2 * 20 = 190.
        CPoint expected;
    } cases[] = {{0, {100, 50}},  {3, {160, 110}},  {9, {280, 230}},
                 {10, {100, 70}}, {13, {160, 130}}, {25, {200, 190}}};
    for (const auto& c : cases)
        EXPECT_EQ(GetCascadePoint(origin, c.n), c.expected) << c.n;
}

// ---- Points and bounds ----

TEST(Shapes, AddPointSkipsRepeatsAndGrowsByTen)
{
    CDrawPoly poly;
    // Returns whether the box changed; without points there is nothing to change.
    EXPECT_FALSE(poly.RecalcBounds());
    EXPECT_TRUE(poly.AddPoint({7, 9}));
    EXPECT_EQ(poly.GetPosition(), CRect(7, 9, 7, 9)); // one point: an empty box there
    EXPECT_TRUE(poly.GetPosition().IsRectEmpty());
    EXPECT_EQ(poly.GetAllocatedCount(), 10);
    // The same point twice in a row is refused, so it neither adds a point nor takes up a place in
    // the array.
    EXPECT_FALSE(poly.AddPoint({7, 9}));
    EXPECT_EQ(poly.GetPointCount(), 1);
    for (int i = 1; i < 10; ++i)
        poly.AddPoint({7 + i, 9 + 2 * i});
    EXPECT_EQ(poly.GetPointCount(), 10);
    EXPECT_EQ(poly.GetAllocatedCount(), 10);
    // The eleventh point finds the ten places full and makes the array ten longer. The box was
    // updated along with it, so RecalcBounds below has nothing left to do.
    poly.AddPoint({0, 0});
    EXPECT_EQ(poly.GetPointCount(), 11);
    EXPECT_EQ(poly.GetAllocatedCount(), 20);
    EXPECT_EQ(poly.GetPosition(), CRect(0, 0, 16, 27));
    EXPECT_FALSE(poly.RecalcBounds());
}

TEST(Shapes, RecalcBoundsFollowsThePointsAfterAMoveToAnotherSize)
{
    CDrawPoly poly;
    for (CPoint p : {CPoint(0, 0), CPoint(10, 0), CPoint(10, 10)})
        poly.AddPoint(p);
    // The points shift by the change in the top left corner, (100, 200), and are not scaled. The
    // box therefore claims 50 by 60 while the points span 10 by 10, until RecalcBounds brings it
    // back to them.
    poly.MoveTo(CRect(100, 200, 150, 260)); // only moved: the points keep their size
    EXPECT_EQ(poly.GetPosition(), CRect(100, 200, 150, 260));
    EXPECT_EQ(poly.GetHandle(3), CPoint(110, 210));
    EXPECT_TRUE(poly.RecalcBounds());
    EXPECT_EQ(poly.GetPosition(), CRect(100, 200, 110, 210));
}

TEST(Shapes, AddPointStopsAtTheLargestStorableCount)
{
    // A stored polygon of 65,535 points in an array of 65,530.
    const BaseFields fields{"PLYOBJFULL", CRect(0, 0, 65534, 1), {}, {}};
    // The point count is stored in 16 bits, so 65,535 is the most a record can hold. One more
    // would be written as 0 and the points after it would be misread.
    RecordBytes r;
    RecordBytes stored; // as it is written back: the array holds every point
    AppendObjectPart(r, 36, fields);
    AppendObjectPart(stored, 36, fields);
    r.u16(0xFFFF).u16(65530);
    stored.u16(0xFFFF).u16(0xFFFF);
    for (int i = 0; i < 0xFFFF; ++i) {
        r.i32(i).i32(i % 2);
        stored.i32(i).i32(i % 2);
    }
    CDrawPoly poly;
    Load(poly, r.bytes());
    ASSERT_EQ(poly.GetPointCount(), 0xFFFF);
    // The stored array size was smaller than the count, so the count wins.
    EXPECT_EQ(poly.GetAllocatedCount(), 0xFFFF);
    EXPECT_FALSE(poly.AddPoint({-5, -5}));
    EXPECT_EQ(poly.GetPointCount(), 0xFFFF);
    // The refused point lies outside the box, so an unchanged box shows that it was turned away
    // before the bounds were touched.
    EXPECT_EQ(poly.GetPosition(), CRect(0, 0, 65534, 1));
    // It stores and reads back whole.
    const QByteArray bytes = Store(poly);
    EXPECT_EQ(bytes, stored.bytes());
    CDrawPoly again;
    Load(again, bytes);
    EXPECT_EQ(again.GetPointCount(), 0xFFFF);

    // Growing near the limit stops at it.
    RecordBytes small;
    AppendObjectPart(small, 36, {"PLYOBJNEAR", CRect(), {}, {}});
    // A full array just under the limit. Growing by the usual ten would give 65,540, more than 16
    // bits can store, so the growth stops at 65,535.
    small.u16(65530).u16(65530);
    for (int i = 0; i < 65530; ++i)
        small.i32(i).i32(0);
    CDrawPoly nearly;
    Load(nearly, small.bytes());
    EXPECT_TRUE(nearly.AddPoint({0, 5}));
    EXPECT_EQ(nearly.GetAllocatedCount(), 0xFFFF);
}

// ---- Moves and repainting ----

TEST(Shapes, PolygonMoveShiftsThePointsAndRepaintsBothPlaces)
{
    CFolioDoc doc;
    RecordingView view;
    doc.AddView(&view);
    auto owned = std::make_unique<CDrawPoly>();
    CDrawPoly* poly = owned.get();
    for (CPoint p : {CPoint(10, 10), CPoint(50, 10), CPoint(30, 40)})
        poly->AddPoint(p);
    doc.AddObject(std::move(owned));
    // Adding the polygon has already marked an area and told the view. Both are cleared so that
    // what follows comes from the moves alone.
    doc.ClearUpdateRect();
    view.calls.clear();

    // A move to the same place must stay silent, or every harmless call would cause a repaint.
    poly->MoveTo(poly->GetPosition());
    EXPECT_TRUE(view.calls.empty());

    poly->MoveTo(CRect(110, 20, 150, 50));
    EXPECT_EQ(poly->GetPoints()[0], CPoint(110, 20));
    EXPECT_EQ(poly->GetPoints()[1], CPoint(150, 20));
    EXPECT_EQ(poly->GetPoints()[2], CPoint(130, 50));
    EXPECT_EQ(poly->GetPosition(), CRect(110, 20, 150, 50));
    // The old box (10, 10, 50, 40) joined with the new one (110, 20, 150, 50). Without the old
    // part the polygon's former image would stay on the screen.
    EXPECT_EQ(doc.GetUpdateRect(), CRect(10, 10, 150, 50));
    ASSERT_FALSE(view.calls.empty());
    for (const auto& [hint, object] : view.calls) {
        EXPECT_EQ(hint, CFolioDoc::kHintObject);
        EXPECT_EQ(object, poly);
    }
    // The view was declared after the document and is destroyed first, so it has to be detached
    // before the document goes.
    doc.RemoveView(&view);
}

TEST(Shapes, MovingAPointRepaintsTheOldAndNewBox)
{
    CFolioDoc doc;
    auto owned = std::make_unique<CDrawPoly>();
    CDrawPoly* poly = owned.get();
    for (CPoint p : {CPoint(10, 10), CPoint(50, 10), CPoint(30, 40)})
        poly->AddPoint(p);
    doc.AddObject(std::move(owned));
    doc.ClearUpdateRect();
    poly->MoveHandleTo(2, {90, 5}, nullptr, 0);
    EXPECT_EQ(poly->GetPosition(), CRect(10, 5, 90, 40));
    // The new box already encloses the old one, (10, 10, 50, 40), so the joined area equals the
    // new box.
    EXPECT_EQ(doc.GetUpdateRect(), CRect(10, 5, 90, 40));
}

// ---- Hit tests ----

TEST(Shapes, RectangleShapesIntersect)
{
    CDrawRect shape(CRect(0, 0, 100, 50));
    // The probe shares just one pixel with the shape, (99, 49), its last.
    EXPECT_TRUE(shape.Intersects(CRect(99, 49, 120, 60), false));
    EXPECT_FALSE(shape.Intersects(CRect(100, 0, 120, 50), false)); // the right side is outside
    EXPECT_TRUE(shape.Intersects(CRect(120, 60, 99, 49), false));  // normalised

    shape.SetShape(CDrawRect::kRoundRectangle);
    // The same corner as in the geometry tests: (2, 2) is outside the curve and (3, 3) inside, so
    // a 3 by 3 probe misses and a 4 by 4 one hits.
    shape.SetRoundness({20, 20});
    EXPECT_FALSE(shape.Intersects(CRect(0, 0, 3, 3), false));
    EXPECT_TRUE(shape.Intersects(CRect(0, 0, 4, 4), false));
    EXPECT_FALSE(shape.Intersects(CRect(97, 47, 100, 50), false));
    EXPECT_TRUE(shape.Intersects(CRect(0, 10, 1, 11), false));

    shape.SetShape(CDrawRect::kEllipse);
    shape.MoveTo(CRect(0, 0, 10, 10));
    EXPECT_FALSE(shape.Intersects(CRect(0, 0, 1, 1), false));
    EXPECT_TRUE(shape.Intersects(CRect(0, 0, 2, 2), false));
    EXPECT_TRUE(shape.Intersects(CRect(9, 4, 12, 5), false));
    EXPECT_FALSE(shape.Intersects(CRect(10, 0, 12, 10), false));

    // With the replacement asked for, a merged picture's bounds decide.
    CDrawRect merged(CRect(0, 0, 10, 10));
    // The picture lies away from the shape on purpose, so the two answers can differ and show
    // which bounds were used.
    merged.SetMergedPicture(std::make_unique<CFolioObj>(CRect(100, 100, 200, 200)));
    EXPECT_TRUE(merged.Intersects(CRect(150, 150, 151, 151), true));
    EXPECT_FALSE(merged.Intersects(CRect(150, 150, 151, 151), false));
}

TEST(Shapes, LinesHitAlongTheirDiagonalAtAnySlope)
{
    // A line has no inside, so near misses count as hits: the probe at (48, 52) is 4 below the
    // 45-degree line and still hits, while one 15 below the flatter line does not. Level and
    // upright lines need this too, because their own box is empty and a plain overlap test would
    // never find them.
    struct {
        CRect position;
        CRect probe;
        bool hit;
    } cases[] = {
        {{0, 0, 100, 100}, {50, 50, 51, 51}, true}, // a 45-degree line
        {{0, 0, 100, 100}, {48, 52, 49, 53}, true},  {{0, 0, 100, 100}, {80, 10, 90, 20}, false},
        {{0, 0, 100, 50}, {50, 25, 51, 26}, true},   {{0, 0, 100, 50}, {50, 40, 51, 41}, false},
        {{0, 50, 100, 50}, {40, 49, 41, 50}, true}, // level: its bounds have no area
        {{0, 50, 100, 50}, {40, 60, 41, 61}, false}, {{20, 0, 20, 100}, {20, 30, 21, 31}, true}, // upright
        {{100, 100, 0, 0}, {50, 50, 51, 51}, true}, // crossed sides, normalised first
    };
    for (const auto& c : cases) {
        CDrawRect line(c.position);
        line.SetShape(CDrawRect::kLine);
        EXPECT_EQ(line.Intersects(c.probe, false), c.hit)
            << c.position.left << "," << c.position.top << "," << c.position.right << "," << c.position.bottom
            << " probe " << c.probe.left << "," << c.probe.top;
    }
}

TEST(Shapes, ConcavePolygonIntersects)
{
    CDrawPoly u;
    for (CPoint p : {CPoint(0, 0), CPoint(30, 0), CPoint(30, 30), CPoint(20, 30), CPoint(20, 10),
                     CPoint(10, 10), CPoint(10, 30), CPoint(0, 30)})
        u.AddPoint(p);
    EXPECT_EQ(u.GetPosition(), CRect(0, 0, 30, 30));
    EXPECT_FALSE(u.Intersects(CRect(11, 11, 19, 29), false)); // in the notch
    EXPECT_TRUE(u.Intersects(CRect(11, 11, 21, 12), false));
    EXPECT_TRUE(u.Intersects(CRect(29, 29, 40, 40), false));
    EXPECT_FALSE(u.Intersects(CRect(30, 29, 40, 40), false));
    // A polygon without points is never hit, even by a probe around the origin.
    EXPECT_FALSE(CDrawPoly().Intersects(CRect(-10, -10, 10, 10), false));
}

// ---- Drawing ----

TEST(Shapes, FilledRectanglePixels)
{
    QImage image = WhitePage();
    CDrawRect shape(CRect(10, 10, 30, 20));
    shape.SetFillColor(RGB(255, 0, 0));
    {
        // The painter has its own block so that it has finished before the image is read or
        // replaced.
        QPainter painter(&image);
        shape.Draw(painter, nullptr, false);
    }
    // Every pixel of the page is compared, so paint outside the rectangle fails as well as a gap
    // inside it.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), CRect(10, 10, 30, 20).PtInRect({x, y}) ? kRed : kWhite)
                << x << "," << y;

    // A line colour frames it inside the position.
    image = WhitePage();
    // The frame is one pixel wide and lies within the position: its last column is 29 and its last
    // row 19, and the fill starts again at (11, 11).
    shape.SetLineColor(RGB(0, 0, 255));
    {
        QPainter painter(&image);
        shape.Draw(painter, nullptr, false);
    }
    EXPECT_EQ(image.pixel(10, 10), kBlue);
    EXPECT_EQ(image.pixel(29, 19), kBlue);
    EXPECT_EQ(image.pixel(20, 10), kBlue);
    EXPECT_EQ(image.pixel(11, 11), kRed);
    EXPECT_EQ(image.pixel(28, 18), kRed);
    EXPECT_EQ(image.pixel(30, 15), kWhite);
    EXPECT_EQ(image.pixel(20, 20), kWhite);
}

TEST(Shapes, NothingDrawnWithoutColoursOrOutsideTheClip)
{
    QImage image = WhitePage();
    CDrawRect bare(CRect(10, 10, 30, 20));
    CDrawRect filled(CRect(10, 10, 30, 20));
    filled.SetFillColor(RGB(255, 0, 0));
    // Starts at column 40, ten beyond the shape's right side, so even the coloured shape may skip
    // its drawing.
    const CRect away(40, 0, 64, 48);
    {
        QPainter painter(&image);
        bare.Draw(painter, nullptr, false);
        filled.Draw(painter, &away, false);
    }
    EXPECT_EQ(image, WhitePage());

    // Shares only pixel (29, 19) with the shape, yet (15, 15) is painted. The rectangle decides
    // whether the shape is drawn, not how much of it.
    const CRect touching(29, 19, 40, 40);
    {
        QPainter painter(&image);
        filled.Draw(painter, &touching, false);
    }
    EXPECT_EQ(image.pixel(15, 15), kRed);
}

TEST(Shapes, ABareShapeDrawsOnlyItsHighlightFrame)
{
    // The shape below has neither a line nor a fill colour, so blue pixels can come only from this
    // highlight setting.
    const folio_test::CHighlightPrefs prefs(1, RGB(0, 0, 255)); // sounds
    CFolioDoc doc;
    auto owned = std::make_unique<CDrawRect>(CRect(10, 10, 30, 20));
    CDrawRect* shape = owned.get();
    shape->SetSound(std::make_unique<CSoundObject>());
    doc.AddObject(std::move(owned));
    QImage image = WhitePage();
    {
        QPainter painter(&image);
        shape->Draw(painter, nullptr, false);
    }
    EXPECT_EQ(image.pixel(10, 10), kBlue);
    EXPECT_EQ(image.pixel(29, 19), kBlue);
    EXPECT_EQ(image.pixel(20, 15), kWhite);
    EXPECT_EQ(image.pixel(30, 15), kWhite);
}

TEST(Shapes, EllipseAndRoundRectangleLeaveTheirCorners)
{
    // Both kinds must fill the middle and reach nearly to the sides, yet leave the corner pixels
    // (4, 4) and (43, 33) white. A fill of the plain rectangle would fail there.
    for (int shapeKind : {int(CDrawRect::kEllipse), int(CDrawRect::kRoundRectangle)}) {
        QImage image = WhitePage();
        CDrawRect shape(CRect(4, 4, 44, 34));
        shape.SetShape(shapeKind);
        shape.SetFillColor(RGB(255, 0, 0));
        {
            QPainter painter(&image);
            shape.Draw(painter, nullptr, false);
        }
        EXPECT_EQ(image.pixel(24, 19), kRed);
        EXPECT_EQ(image.pixel(5, 19), kRed);
        EXPECT_EQ(image.pixel(24, 5), kRed);
        EXPECT_EQ(image.pixel(4, 4), kWhite);
        EXPECT_EQ(image.pixel(43, 33), kWhite);
        EXPECT_EQ(image.pixel(44, 19), kWhite);
    }
}

TEST(Shapes, PolygonFillsItsInsideOnly)
{
    QImage image = WhitePage();
    CDrawPoly u;
    for (CPoint p : {CPoint(0, 0), CPoint(30, 0), CPoint(30, 30), CPoint(20, 30), CPoint(20, 10),
                     CPoint(10, 10), CPoint(10, 30), CPoint(0, 30)})
        u.AddPoint(p);
    // The points move with the box: the bar now covers rows 5 to 14, the legs start at columns 5
    // and 25, and the notch between them at column 15.
    u.MoveBy(5, 5);
    u.SetFillColor(RGB(0, 0, 255));
    {
        QPainter painter(&image);
        u.Draw(painter, nullptr, false);
    }
    EXPECT_EQ(image.pixel(10, 10), kBlue); // the bar
    EXPECT_EQ(image.pixel(8, 30), kBlue);  // a leg
    EXPECT_EQ(image.pixel(30, 30), kBlue);
    EXPECT_EQ(image.pixel(20, 25), kWhite); // the notch
    EXPECT_EQ(image.pixel(35, 20), kWhite); // right of it
    EXPECT_EQ(image.pixel(20, 35), kWhite); // below it
}

// ---- Storage ----

TEST(Shapes, RectangleRecordByteForByte)
{
    // Storing normalises the shape itself and not only the bytes, as the position check after
    // Store shows.
    CDrawRect shape(CRect(30, 40, 10, 20)); // crossed: normalised when stored
    shape.SetShape(CDrawRect::kRoundRectangle);
    // Both values go through the file unchanged. Neither the negative one nor the one beyond 16
    // bits is corrected, so any limit has to be applied where the roundness is used.
    shape.SetRoundness({-3, 70000});
    shape.SetLineColor(0x00112233);
    RecordBytes expected;
    AppendObjectPart(expected, 36, {shape.GetName().toLatin1(), CRect(10, 20, 30, 40), 0x00112233, {}});
    // The shape's own part: the kind in 16 bits, then the two roundness values in 32 bits each.
    expected.u16(1).i32(-3).i32(70000);

    EXPECT_EQ(Store(shape), expected.bytes());
    EXPECT_EQ(shape.GetPosition(), CRect(10, 20, 30, 40));

    CDrawRect loaded;
    Load(loaded, expected.bytes());
    EXPECT_EQ(loaded.GetName(), shape.GetName());
    EXPECT_EQ(loaded.GetShape(), CDrawRect::kRoundRectangle);
    EXPECT_EQ(loaded.GetRoundness(), CPoint(-3, 70000));
    EXPECT_EQ(loaded.GetLineColor(), 0x00112233u);
    EXPECT_FALSE(loaded.HasFillColor());
    // Storing the loaded copy must give the same bytes again, which also covers fields that the
    // checks above do not read.
    EXPECT_EQ(Store(loaded), expected.bytes());
}

TEST(Shapes, PolygonRecordByteForByte)
{
    CDrawPoly poly;
    for (CPoint p : {CPoint(10, 10), CPoint(50, 10), CPoint(30, -40)})
        poly.AddPoint(p);
    poly.SetFillColor(0x000000FF);
    RecordBytes expected;
    AppendObjectPart(expected, 36, {poly.GetName().toLatin1(), CRect(10, -40, 50, 10), {}, 0x000000FF});
    // The count is 3 and the array size 10, but only the three used points follow; the free places
    // are not stored.
    expected.u16(3).u16(10).i32(10).i32(10).i32(50).i32(10).i32(30).i32(-40);
    EXPECT_EQ(Store(poly), expected.bytes());

    CDrawPoly loaded;
    Load(loaded, expected.bytes());
    EXPECT_EQ(loaded.GetPointCount(), 3);
    EXPECT_EQ(loaded.GetAllocatedCount(), 10);
    EXPECT_EQ(loaded.GetHandle(3), CPoint(30, -40));
    EXPECT_EQ(Store(loaded), expected.bytes());
}

TEST(Shapes, PolygonRecordWithTooSmallAnArrayKeepsEveryPoint)
{
    RecordBytes r;
    AppendObjectPart(r, 36, {"PLYOBJ1", CRect(0, 0, 9, 9), {}, {}});
    // Claims three points in an array of one. A loader that trusted the array size would write
    // past its end or lose two points.
    r.u16(3).u16(1).i32(0).i32(0).i32(9).i32(0).i32(0).i32(9);
    CDrawPoly poly;
    Load(poly, r.bytes());
    EXPECT_EQ(poly.GetPointCount(), 3);
    EXPECT_EQ(poly.GetAllocatedCount(), 3);
    EXPECT_EQ(poly.GetHandle(2), CPoint(9, 0));
    // The array was made just large enough for the three points, so the next one adds ten places:
    // 13.
    poly.AddPoint({5, 5}); // the full array grows
    EXPECT_EQ(poly.GetAllocatedCount(), 13);
}

TEST(Shapes, ShapeFieldsFollowOlderObjectParts)
{
    // Each version picks another mix of fields: 17 has no ALT text or image map, 21 has both but
    // still the old pen and brush, 25 has the colours but no locks, and 35 has all but the content
    // properties.
    for (int version : {17, 21, 25, 35}) {
        CFolioDoc doc;
        // The version belongs to the document, not the record, so it must be set before the load
        // that passes the document in.
        doc.SetFileVersion(version);
        RecordBytes r;
        AppendObjectPart(r, version, {"RECOBJOLD", CRect(1, 2, 3, 4), {}, {}});
        // The shape's own fields have the same layout in all these versions. They come out right
        // only if the loader took exactly the right number of bytes before them.
        r.u16(2).i32(5).i32(6);
        CDrawRect shape;
        Load(shape, r.bytes(), &doc);
        EXPECT_EQ(shape.GetName(), QStringLiteral("RECOBJOLD")) << version;
        EXPECT_EQ(shape.GetShape(), CDrawRect::kEllipse) << version;
        EXPECT_EQ(shape.GetRoundness(), CPoint(5, 6)) << version;
        EXPECT_EQ(shape.GetDocument(), &doc);

        RecordBytes p;
        AppendObjectPart(p, version, {"PLYOBJOLD", CRect(1, 2, 3, 4), {}, {}});
        p.u16(2).u16(10).i32(1).i32(2).i32(3).i32(4);
        CDrawPoly poly;
        Load(poly, p.bytes(), &doc);
        EXPECT_EQ(poly.GetPointCount(), 2) << version;
        EXPECT_EQ(poly.GetHandle(2), CPoint(3, 4)) << version;
    }
}

TEST(Shapes, DamagedRecordsAreRefused)
{
    RecordBytes r;
    AppendObjectPart(r, 36, {"PLYOBJ1", CRect(), {}, {}});
    RecordBytes claims = r;
    // The count is plausible in itself, so only running out of bytes can reveal the damage. It
    // must end in an exception and not in a polygon with made-up points.
    claims.u16(0xFFFF).u16(0xFFFF).i32(1).i32(2); // 65,535 points, one present
    CDrawPoly poly;
    // The archive is used directly, because Load goes on to check that every byte was read.
    CArchive ar(CArchive::load, claims.bytes());
    EXPECT_THROW(poly.Serialize(ar), CArchiveException);

    RecordBytes cut = r;
    cut.u16(1); // the rectangle's fields end early
    CDrawRect shape;
    CArchive ar2(CArchive::load, cut.bytes());
    EXPECT_THROW(shape.Serialize(ar2), CArchiveException);
}

// ---- Copies ----

TEST(Shapes, ClonesKeepTheShapeAndTakeANewName)
{
    CDrawRect shape(CRect(0, 0, 40, 30));
    shape.SetShape(CDrawRect::kEllipse);
    shape.SetRoundness({4, 6});
    ASSERT_TRUE(shape.GetName().startsWith(QStringLiteral("RECOBJ")));

    std::unique_ptr<CFolioObj> copy = shape.Clone(false);
    // The clone comes back as the base type. The cast proves that it is a full CDrawRect and not
    // just the common part of one.
    auto* rect = dynamic_cast<CDrawRect*>(copy.get());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetShape(), CDrawRect::kEllipse);
    EXPECT_EQ(rect->GetRoundness(), CPoint(4, 6));
    EXPECT_EQ(rect->GetPosition(), CRect(0, 0, 40, 30));
    EXPECT_TRUE(rect->GetName().startsWith(QStringLiteral("RECOBJ")));
    // A copy placed on the same page needs a name of its own, since names serve as element IDs and
    // script keys. Clone(true) keeps the old one.
    EXPECT_NE(rect->GetName(), shape.GetName());
    EXPECT_EQ(shape.Clone(true)->GetName(), shape.GetName());

    CDrawPoly poly;
    for (CPoint p : {CPoint(1, 1), CPoint(9, 1), CPoint(5, 8)})
        poly.AddPoint(p);
    std::unique_ptr<CFolioObj> polyCopy = poly.Clone(false);
    auto* copied = dynamic_cast<CDrawPoly*>(polyCopy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetPointCount(), 3);
    EXPECT_EQ(copied->GetHandle(3), CPoint(5, 8));
    EXPECT_TRUE(copied->GetName().startsWith(QStringLiteral("PLYOBJ")));
    EXPECT_NE(copied->GetName(), poly.GetName());
}

// ---- Image-map areas ----

namespace {

// Clears the shared indent first, so that the text starts at column 0 whatever an earlier test
// wrote.
QByteArray AreaOf(CDrawPoly& poly, int mode = 1)
{
    CHTMLStream out;
    ResetHTMLIndent();
    poly.WriteMapArea(out, mode);
    return out.Data();
}

} // namespace

TEST(Shapes, PolygonAreaCarriesEveryPoint)
{
    CDrawPoly poly;
    for (CPoint p : {CPoint(10, 10), CPoint(50, 10), CPoint(30, 40)})
        poly.AddPoint(p);
    EXPECT_EQ(AreaOf(poly), QByteArray()); // no link, no sound: no area

    auto link = std::make_unique<CHyperLink>();
    link->SetURL(QStringLiteral("http://example.com/a"));
    poly.SetLink(std::move(link));
    // The coordinates are the points in order as x,y pairs, not the four sides that a rectangle's
    // area lists.
    EXPECT_EQ(AreaOf(poly), QByteArray("<AREA SHAPE=\"POLYGON\" COORDS=\"10,10,50,10,30,40\" "
                                       "HREF=\"http://example.com/a\">\r\n"));

    poly.SetLinkEnabled(0);
    EXPECT_EQ(AreaOf(poly), QByteArray());
}

TEST(Shapes, PolygonAreaWithASound)
{
    CDrawPoly poly;
    // Two points enclose nothing, yet the area is still written with both of them. The minus sign
    // must survive in the list.
    for (CPoint p : {CPoint(-1, 2), CPoint(3, 4)})
        poly.AddPoint(p);
    poly.SetSound(std::make_unique<CSoundObject>());
    // The polygon made up its own name, so the expected text has to take it from the object.
    const QByteArray name = poly.GetName().toLatin1();
    EXPECT_EQ(AreaOf(poly),
              "<AREA SHAPE=\"POLYGON\" COORDS=\"-1,2,3,4\" HREF=\"javascript://\" onclick=\"return "
              "playAudioClip('" +
                  name + "')\">\r\n");
    // With the pointing trigger the click handler is replaced by the start and stop pair, and both
    // calls use the same name.
    poly.SetSoundTrigger(1);
    EXPECT_EQ(AreaOf(poly),
              "<AREA SHAPE=\"POLYGON\" COORDS=\"-1,2,3,4\" HREF=\"javascript://\" onmouseover=\"return "
              "playAudioClip('" +
                  name + "')\" onmouseout=\"return stopAudioClip('" + name + "')\">\r\n");
}
