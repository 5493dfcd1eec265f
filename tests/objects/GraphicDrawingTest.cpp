// Drawing of pictures and page backgrounds, checked pixel by pixel on offscreen images.
#include "GraphicTestSupport.h"

#include "documents/FolioDoc.h"
#include "imaging/DIBObject.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace graphic_test;

namespace {

constexpr QRgb kGrey = 0xFF808080;

// Paints on the canvas and ends the painter before the pixels are read.
template <class Paint> QImage Painted(QImage canvas, Paint paint)
{
    QPainter painter(&canvas);
    paint(painter);
    painter.end();
    return canvas;
}

// Red with a white square (1, 1)-(2, 2) in the middle, white as its transparent colour.
std::unique_ptr<CGraphicObject> KeyedPicture(const CRect& position)
{
    auto object = MakePicture(MakeBitmap(
        4, 4, 24, [](int x, int y) { return (x == 1 || x == 2) && (y == 1 || y == 2) ? kWhite : kRed; }));
    object->MoveTo(position);
    object->SetTransparencyMode(1);
    object->SetTransparentColor(RGB(255, 255, 255));
    return object;
}

TEST(GraphicDrawingTest, KeyPixelsAreLeftOut)
{
    auto object = KeyedPicture(CRect(2, 2, 6, 6));
    const QImage transparent =
        Painted(Canvas(10, 10, kBlue), [&](QPainter& p) { object->Draw(p, nullptr, true); });
    EXPECT_EQ(transparent.pixel(2, 2), kRed);
    EXPECT_EQ(transparent.pixel(3, 3), kBlue);
    EXPECT_EQ(transparent.pixel(4, 4), kBlue);
    EXPECT_EQ(transparent.pixel(5, 5), kRed);
    EXPECT_EQ(transparent.pixel(6, 6), kBlue); // outside

    // Stretched: the key area grows with the picture.
    const QImage scaled = Painted(Canvas(10, 10, kBlue),
                                  [&](QPainter& p) { object->DrawImage(p, CRect(0, 0, 8, 8), true, 0); });
    EXPECT_EQ(scaled.pixel(1, 1), kRed);
    EXPECT_EQ(scaled.pixel(2, 2), kBlue);
    EXPECT_EQ(scaled.pixel(5, 5), kBlue);
    EXPECT_EQ(scaled.pixel(6, 6), kRed);

    // Without transparency (and for an opaque picture) the key colour is drawn.
    const QImage opaque =
        Painted(Canvas(10, 10, kBlue), [&](QPainter& p) { object->Draw(p, nullptr, false); });
    EXPECT_EQ(opaque.pixel(3, 3), kWhite);
    object->SetTransparencyMode(0);
    const QImage off = Painted(Canvas(10, 10, kBlue), [&](QPainter& p) { object->Draw(p, nullptr, true); });
    EXPECT_EQ(off.pixel(3, 3), kWhite);
}

TEST(GraphicDrawingTest, AnUpdateRectangleThatMissesTheObjectDrawsNothing)
{
    auto object = KeyedPicture(CRect(2, 2, 6, 6));
    const CRect elsewhere(6, 0, 10, 10); // touches, does not overlap
    const QImage canvas = Canvas(10, 10, kBlue);
    EXPECT_EQ(Painted(canvas, [&](QPainter& p) { object->Draw(p, &elsewhere, true); }), canvas);
    const CRect overlapping(5, 5, 10, 10);
    EXPECT_NE(Painted(canvas, [&](QPainter& p) { object->Draw(p, &overlapping, true); }), canvas);
}

TEST(GraphicDrawingTest, DrawFittedKeepsProportionsAndCentres)
{
    struct Case {
        CSize picture;
        CRect target;
        CRect drawn;
    };
    const Case cases[] = {
        {{200, 100}, {0, 0, 100, 100}, {0, 25, 100, 75}}, // wide picture: centred vertically
        {{50, 100}, {0, 0, 200, 100}, {75, 0, 125, 100}}, // tall picture in a wide target
        {{10, 10}, {0, 0, 40, 20}, {10, 0, 30, 20}},      // made larger to fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.cx);
        auto object = MakePicture(SolidBitmap(c.picture.cx, c.picture.cy, kRed));
        const QImage out = Painted(Canvas(c.target.Width(), c.target.Height(), kBlue),
                                   [&](QPainter& p) { object->DrawFitted(p, c.target, true, 0); });
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                ASSERT_EQ(out.pixel(x, y), c.drawn.PtInRect(CPoint(x, y)) ? kRed : kBlue) << x << "," << y;
    }
    CGraphicObject empty;
    const QImage canvas = Canvas(10, 10, kBlue);
    EXPECT_EQ(Painted(canvas, [&](QPainter& p) { empty.DrawFitted(p, CRect(0, 0, 10, 10), true, 0); }),
              canvas);
}

TEST(GraphicDrawingTest, ThumbnailsKeepProportionsCentreAndStayInTheirCell)
{
    auto object = MakePicture(SolidBitmap(400, 100, kRed));
    const CRect cell(10, 10, 110, 110);
    QImage out = Canvas(200, 200, kBlue);
    {
        QPainter painter(&out);
        object->DrawClipped(painter, cell, 0, 0);
        EXPECT_FALSE(painter.hasClipping()); // the painter's clip is as it was
    }
    // 100 x 25, moved down by 37.
    EXPECT_EQ(out.pixel(10, 46), kBlue);
    EXPECT_EQ(out.pixel(10, 47), kRed);
    EXPECT_EQ(out.pixel(109, 71), kRed);
    EXPECT_EQ(out.pixel(10, 72), kBlue);

    // Drawn at the full source width, the picture is cut at the cell's edge.
    const QImage full = Painted(Canvas(600, 200, kBlue),
                                [&](QPainter& p) { object->DrawClipped(p, cell, 0, CFolioObj::kFitWidth); });
    EXPECT_EQ(full.pixel(109, 10), kRed);
    EXPECT_EQ(full.pixel(110, 10), kBlue);

    // The attached picture, when there is one, is the thumbnail.
    auto thumbnail = MakePicture(SolidBitmap(10, 10, kGreen));
    object->CFolioObj::SetDIB(thumbnail->GetDIBObject());
    const QImage attached =
        Painted(Canvas(200, 200, kBlue), [&](QPainter& p) { object->DrawClipped(p, cell, 0, 0); });
    // 10 x 10, not stretched, centred.
    EXPECT_EQ(attached.pixel(54, 54), kBlue);
    EXPECT_EQ(attached.pixel(55, 55), kGreen);
    EXPECT_EQ(attached.pixel(64, 64), kGreen);
    EXPECT_EQ(attached.pixel(65, 65), kBlue);
}

TEST(GraphicDrawingTest, HueDrawsAHuedCopyAndLeavesThePictureAlone)
{
    CFolioDoc page;
    folio_test::CRecordingDocView view;
    page.AddView(&view);
    auto object = KeyedPicture(CRect(0, 0, 4, 4));
    object->SetDocument(&page);
    const auto before = object->Clone(true);
    const QByteArray bytes = DibBytes(*object);
    page.ClearUpdateRect();
    view.calls.clear();

    auto draw = [&](int hue) {
        return Painted(Canvas(4, 4, kBlue),
                       [&](QPainter& p) { object->DrawImage(p, CRect(0, 0, 4, 4), true, hue); });
    };
    const QImage plain = draw(0);
    EXPECT_EQ(draw(360), plain);
    EXPECT_EQ(draw(720), plain);
    const QImage hued = draw(120);
    EXPECT_NE(hued, plain);
    EXPECT_GT(qGreen(hued.pixel(0, 0)), 200); // red turned by 120 degrees
    EXPECT_LT(qRed(hued.pixel(0, 0)), 60);
    EXPECT_EQ(hued.pixel(1, 1), kBlue); // the key is still left out
    EXPECT_EQ(draw(-240), hued);
    EXPECT_EQ(draw(480), hued);

    EXPECT_EQ(DibBytes(*object), bytes);
    EXPECT_TRUE(object->IsSameImage(before.get()));
    EXPECT_EQ(object->GetTransparentColor(), RGB(255, 255, 255));
    EXPECT_TRUE(page.GetUpdateRect().IsRectEmpty());
    EXPECT_TRUE(view.calls.empty());

    // A new picture is hued anew.
    object->SetImage(SolidBitmap(4, 4, kBlue));
    EXPECT_NE(draw(120).pixel(0, 0), hued.pixel(0, 0));
    object->SetDocument(nullptr);
    page.RemoveView(&view);
}

TEST(GraphicDrawingTest, AColouredKeyIsHuedWithThePicture)
{
    for (int bpp : {8, 24}) {
        SCOPED_TRACE(bpp);
        // Blue with a red key in the top-left corner.
        auto object =
            MakePicture(MakeBitmap(4, 4, bpp, [](int x, int y) { return x < 2 && y < 2 ? kRed : kBlue; }));
        object->SetTransparencyMode(1);
        object->SetTransparentColor(RGB(255, 0, 0));
        const QImage out = Painted(Canvas(4, 4, kGrey),
                                   [&](QPainter& p) { object->DrawImage(p, CRect(0, 0, 4, 4), true, 90); });
        EXPECT_EQ(out.pixel(0, 0), kGrey);
        EXPECT_EQ(out.pixel(1, 1), kGrey);
        EXPECT_NE(out.pixel(3, 3), kGrey);
        EXPECT_NE(out.pixel(3, 3), kBlue);
    }
}

// ---- Backgrounds ----

// 100 x 50: red in the left half, green in the right, and blue in the bottom half.
std::unique_ptr<CLeadBitmap> HalfAndHalf()
{
    return MakeBitmap(100, 50, 24, [](int x, int y) { return y >= 25 ? kBlue : (x < 50 ? kRed : kGreen); });
}

TEST(GraphicDrawingTest, BackgroundTilesCoverThePageAndAreCutAtItsEdges)
{
    CBackgroundObject background(CRect(0, 0, 576, 720));
    ASSERT_EQ(background.SetImage(HalfAndHalf()), CGraphicObject::kSuccess);
    background.MoveTo(CRect(0, 0, 576, 720)); // the page, not the picture
    const QImage out =
        Painted(Canvas(700, 800, kGrey), [&](QPainter& p) { background.Draw(p, nullptr, true); });
    // Six columns (the last one cut at 576) and fifteen rows (the last cut at 720).
    EXPECT_EQ(out.pixel(520, 10), kRed);
    EXPECT_EQ(out.pixel(560, 10), kGreen);
    EXPECT_EQ(out.pixel(560, 40), kBlue);
    EXPECT_EQ(out.pixel(575, 719), kGreen); // the last row shows the tile's top
    EXPECT_EQ(out.pixel(576, 10), kGrey);
    EXPECT_EQ(out.pixel(10, 719), kRed);
    EXPECT_EQ(out.pixel(10, 720), kGrey);
    EXPECT_EQ(out.pixel(149, 324), kRed);
    EXPECT_EQ(out.pixel(150, 324), kGreen);
    EXPECT_EQ(out.pixel(150, 325), kBlue);

    // Tiles that miss the update rectangle are not painted; those that meet it are, whole.
    const CRect update(0, 0, 150, 60);
    const QImage part =
        Painted(Canvas(700, 800, kGrey), [&](QPainter& p) { background.Draw(p, &update, true); });
    EXPECT_EQ(part.pixel(190, 10), kGreen);
    EXPECT_EQ(part.pixel(190, 49), kBlue);
    EXPECT_EQ(part.pixel(10, 60), kRed);
    EXPECT_EQ(part.pixel(10, 99), kBlue);
    EXPECT_EQ(part.pixel(250, 10), kGrey);
    EXPECT_EQ(part.pixel(10, 120), kGrey);
    EXPECT_EQ(part.pixel(300, 300), kGrey);

    // An update rectangle off the page draws nothing.
    const CRect off(600, 0, 700, 100);
    const QImage canvas = Canvas(700, 800, kGrey);
    EXPECT_EQ(Painted(canvas, [&](QPainter& p) { background.Draw(p, &off, true); }), canvas);
}

// A background whose picture reports no width or no height.
class CEmptyTileBackground : public CBackgroundObject {
  public:
    CEmptyTileBackground(const CRect& page, CSize tile) : CBackgroundObject(page), m_tile(tile) {}
    CSize GetNaturalSize() const override { return m_tile; }

  private:
    CSize m_tile;
};

TEST(GraphicDrawingTest, AZeroSizeTileDrawsNothingAndReturns)
{
    for (const CSize tile : {CSize(0, 50), CSize(100, 0), CSize(0, 0), CSize(-5, 10)}) {
        CEmptyTileBackground background(CRect(0, 0, 576, 720), tile);
        ASSERT_EQ(background.SetImage(HalfAndHalf()), CGraphicObject::kSuccess);
        background.MoveTo(CRect(0, 0, 576, 720));
        const QImage canvas = Canvas(100, 100, kGrey);
        EXPECT_EQ(Painted(canvas, [&](QPainter& p) { background.Draw(p, nullptr, true); }), canvas);
    }
}

TEST(GraphicDrawingTest, ABackgroundWithoutPictureFillsWithItsColour)
{
    CBackgroundObject background(CRect(0, 0, 50, 50));
    background.SetColor(RGB(0xCC, 0xFF, 0x00));
    const CRect update(10, 10, 20, 20);
    const QImage part =
        Painted(Canvas(60, 60, kGrey), [&](QPainter& p) { background.Draw(p, &update, true); });
    EXPECT_EQ(part.pixel(10, 10), qRgb(0xCC, 0xFF, 0x00));
    EXPECT_EQ(part.pixel(19, 19), qRgb(0xCC, 0xFF, 0x00));
    EXPECT_EQ(part.pixel(20, 20), kGrey);
    const QImage all =
        Painted(Canvas(60, 60, kGrey), [&](QPainter& p) { background.Draw(p, nullptr, true); });
    EXPECT_EQ(all.pixel(49, 49), qRgb(0xCC, 0xFF, 0x00));
    EXPECT_EQ(all.pixel(50, 50), kGrey);

    background.ClearFillColor();
    const QImage canvas = Canvas(60, 60, kGrey);
    EXPECT_EQ(Painted(canvas, [&](QPainter& p) { background.Draw(p, nullptr, true); }), canvas);
}

} // namespace

TEST(GraphicDrawingTest, APicturesAlphaShowsThePageThrough)
{
    // Kept through the picture's own storage: the DIB it holds and a page archive.
    auto object =
        MakePicture(AlphaBitmap(3, 1, [](int x, int) { return x == 0 ? 0 : (x == 1 ? 128 : 255); }));
    object->MoveTo(CRect(1, 1, 4, 2));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as made" : "after a copy through an archive");
        const QImage drawn =
            Painted(Canvas(5, 3, kBlue), [&](QPainter& p) { object->Draw(p, nullptr, true); });
        EXPECT_EQ(drawn.pixel(1, 1), kBlue);
        EXPECT_NEAR(qRed(drawn.pixel(2, 1)), 128, 1);
        EXPECT_NEAR(qBlue(drawn.pixel(2, 1)), 127, 1);
        EXPECT_EQ(drawn.pixel(3, 1), kRed);
        std::unique_ptr<CLeadBitmap> copy = object->GetImage();
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->HasAlpha());
        std::unique_ptr<CFolioObj> clone = object->Clone(false);
        object.reset(static_cast<CGraphicObject*>(clone.release()));
    }
}
