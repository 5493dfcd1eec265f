// The page view offscreen: the back buffer and what each update hint redraws in it, the
// handle margin and the neighbours of highlighted objects, direct drawing of pages too
// large for a buffer, activation, the page image and preview, and the Edit menu texts.
#include "editor/ui/FolioView.h"

#include "common/UserPreferences.h"
#include "documents/FolioDoc.h"
#include "editor/ObjectActions.h"
#include "editor/UndoAction.h"
#include "editor/UndoManager.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <memory>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

// The highlight mode for the length of a test.
class CHighlightMode {
  public:
    explicit CHighlightMode(int mode) : m_previous(CUserPreferences::Instance().m_whatToHighlight)
    {
        CUserPreferences::Instance().m_whatToHighlight = mode;
    }
    ~CHighlightMode() { CUserPreferences::Instance().m_whatToHighlight = m_previous; }
    CHighlightMode(const CHighlightMode&) = delete;
    CHighlightMode& operator=(const CHighlightMode&) = delete;

  private:
    int m_previous;
};

QImage Stripes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(20 + (x * 7) % 200, 40 + (y * 5) % 150, 90));
    return image;
}

// A page of three objects: a red rectangle, a blue ellipse overlapping it and a picture
// apart from both; shown in an active view of 300 x 250.
class FolioViewTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        doc.SetAutoResize(false);
        doc.SetMinPageSize(100, 100);
        doc.SetPageSize(400, 320);
        auto rect = std::make_unique<CDrawRect>(CRect(20, 30, 120, 90));
        rect->SetFillColor(RGB(220, 30, 30));
        shape = rect.get();
        doc.AddObject(std::move(rect));
        auto ellipse = std::make_unique<CDrawRect>(CRect(100, 60, 180, 140));
        ellipse->SetShape(CDrawRect::kEllipse);
        ellipse->SetFillColor(RGB(30, 30, 220));
        ellipse->SetLineColor(RGB(0, 0, 0));
        oval = ellipse.get();
        doc.AddObject(std::move(ellipse));
        auto graphic = std::make_unique<CGraphicObject>();
        ASSERT_EQ(graphic->SetFromBitmap(Stripes(64, 48)), CGraphicObject::kSuccess);
        graphic->MoveTo(CRect(220, 150, 284, 198));
        picture = graphic.get();
        doc.AddObject(std::move(graphic));

        view = std::make_unique<CFolioView>(&doc);
        view->resize(300, 250);
        view->OnInitialUpdate();
        view->OnActivateView(true);
        Paint();
    }
    void TearDown() override { view.reset(); }

    // One paint of the whole page area of the window, as the window system would ask for it.
    QImage Paint() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QSize Client() const { return view->viewport()->size(); }

    // The page as the document draws it, without any view.
    QImage Reference()
    {
        QImage image(doc.GetPageSize().ToQSize(), QImage::Format_RGB32);
        image.fill(Qt::gray);
        doc.RefreshPageRect();
        QPainter painter(&image);
        doc.DrawObjects(painter, nullptr);
        return image;
    }

    CFolioDoc doc;
    CDrawRect* shape = nullptr;
    CDrawRect* oval = nullptr;
    CGraphicObject* picture = nullptr;
    std::unique_ptr<CFolioView> view;
};

// Pixel for pixel, naming the first difference.
::testing::AssertionResult SameImage(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure()
               << "sizes " << a.width() << "x" << a.height() << " and " << b.width() << "x" << b.height();
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                return ::testing::AssertionFailure() << "pixel (" << col << ", " << row << "): " << std::hex
                                                     << x.pixel(col, row) << " and " << y.pixel(col, row);
    return ::testing::AssertionSuccess();
}

TEST_F(FolioViewTest, BackBufferHoldsThePage)
{
    const QImage& buffer = view->GetOffscreenBitmap();
    ASSERT_FALSE(buffer.isNull());
    EXPECT_EQ(buffer.size(), QSize(400, 320));
    EXPECT_TRUE(SameImage(buffer, Reference()));
    EXPECT_EQ(buffer.pixel(50, 50), qRgb(220, 30, 30));
    EXPECT_EQ(buffer.pixel(140, 100), qRgb(30, 30, 220));
    EXPECT_EQ(buffer.pixel(230, 160), Stripes(64, 48).pixel(10, 10));
    EXPECT_EQ(buffer.pixel(350, 300), kWhite);
    EXPECT_TRUE(doc.GetUpdateRect().IsRectEmpty()) << "a paint draws everything pending";
}

// The view shows each text as its built page will: HTML text smoothed, as the browser
// draws it; text that the build makes a keyed picture unsmoothed, as that picture is.
// LATTICA_SAVE_SHOTS names a folder to keep the grab.
TEST_F(FolioViewTest, TextIsSmoothedUnlessItBecomesAPicture)
{
    std::vector<CTextObject*> texts;
    for (int i = 0; i < 2; ++i) {
        const CRect at(10, 150 + i * 40, 210, 180 + i * 40);
        auto text = std::make_unique<CTextObject>(at);
        text->CreateEditControl(nullptr, at.left, at.top, at.Width(), at.Height(), nullptr);
        text->GetEditCtrl()->StreamInRtf(
            "{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs28 Text on the page}");
        texts.push_back(text.get());
        doc.AddObject(std::move(text));
    }
    texts[1]->SetRenderMode(CTextObject::kRenderPicture);
    doc.AddUpdateRect(CRect(0, 0, 400, 320));
    Paint();
    const QImage shot = view->GetOffscreenBitmap().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray folder = qgetenv("LATTICA_SAVE_SHOTS"); !folder.isEmpty())
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + "/view-text.png"));
    // Grey between the black letters and the white page: the share of smoothed ink.
    auto greys = [&](const CTextObject& text) {
        const QRect r = text.GetPosition().ToQRect() & shot.rect();
        int ink = 0, grey = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (p == kWhite)
                    continue;
                ++ink;
                if (p != qRgb(0, 0, 0))
                    ++grey;
            }
        EXPECT_GT(ink, 100);
        return ink ? double(grey) / ink : 0;
    };
    EXPECT_GT(greys(*texts[0]), 0.2);
    EXPECT_EQ(greys(*texts[1]), 0.0);
}

TEST_F(FolioViewTest, PageImageEqualsTheBackBuffer)
{
    const QImage buffer = view->GetOffscreenBitmap();
    QImage image(400, 320, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.translate(17, 9); // the view resets the origin
        view->DrawPageImage(painter, CRect(0, 0, 400, 320));
    }
    EXPECT_TRUE(SameImage(image, buffer));
    EXPECT_FALSE(view->GetOffscreenBitmap().isNull()) << "an active view keeps its buffer";

    // Into a target of another shape: fitted, centred, the rest untouched.
    QImage wide(800, 320, QImage::Format_RGB32);
    wide.fill(Qt::black);
    {
        QPainter painter(&wide);
        view->DrawPageImage(painter, CRect(0, 0, 800, 320));
    }
    EXPECT_EQ(wide.pixel(199, 160), qRgb(0, 0, 0));
    EXPECT_TRUE(SameImage(wide.copy(200, 0, 400, 320), buffer));
}

TEST_F(FolioViewTest, WindowShowsTheBufferAtTheScrollPosition)
{
    const QImage shown = Paint();
    EXPECT_TRUE(SameImage(shown, view->GetOffscreenBitmap().copy(QRect(QPoint(0, 0), Client()))));
    view->ScrollToPosition(CPoint(100, 70));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(100, 70));
    EXPECT_TRUE(SameImage(Paint(), view->GetOffscreenBitmap().copy(QRect(QPoint(100, 70), Client()))));

    CPoint p(150, 100);
    view->DocToClient(p);
    EXPECT_EQ(p, CPoint(50, 30));
    view->ClientToDoc(p);
    EXPECT_EQ(p, CPoint(150, 100));
    CRect r(160, 120, 110, 80);
    view->DocToClient(r);
    EXPECT_EQ(r, CRect(10, 10, 60, 50)) << "normalised";
}

TEST_F(FolioViewTest, ObjectHintRedrawsOnlyItsRectangle)
{
    view->SetRecordBufferDraws(true);

    // Not selected: exactly its rectangle.
    picture->Invalidate();
    Paint();
    ASSERT_EQ(view->GetBufferDraws().size(), 1u);
    EXPECT_EQ(view->GetBufferDraws()[0], CRect(220, 150, 284, 198));

    // Selected in the active view: 6 more on every side for the handles.
    view->Select(picture, false);
    view->ClearBufferDraws();
    doc.UpdateAllViews(nullptr, view_hint::kObject, picture);
    Paint();
    ASSERT_EQ(view->GetBufferDraws().size(), 1u);
    EXPECT_EQ(view->GetBufferDraws()[0], CRect(214, 144, 290, 204));

    // A paint with nothing pending draws nothing into the buffer.
    view->ClearBufferDraws();
    Paint();
    EXPECT_TRUE(view->GetBufferDraws().empty());
}

TEST_F(FolioViewTest, MovingAnObjectRedrawsBothPlaces)
{
    view->Select(picture, false);
    Paint();
    view->SetRecordBufferDraws(true);
    picture->MoveTo(CRect(240, 160, 304, 208));
    Paint();
    ASSERT_EQ(view->GetBufferDraws().size(), 1u);
    EXPECT_EQ(view->GetBufferDraws()[0], CRect(214, 144, 310, 214));
    EXPECT_EQ(view->GetOffscreenBitmap().pixel(300, 200), Stripes(64, 48).pixel(60, 40));
    EXPECT_EQ(view->GetOffscreenBitmap().pixel(230, 155), kWhite) << "the old place is cleared";
    view->Select(nullptr, false);
    Paint();
    EXPECT_TRUE(SameImage(view->GetOffscreenBitmap(), Reference()));
}

TEST_F(FolioViewTest, WhatTheHistorySeesOfTheView)
{
    const IActivePageView& asActive = *view;
    EXPECT_EQ(asActive.GetPageDocument(), &doc);
    const CSize client = asActive.GetClientSize();
    EXPECT_EQ(client, CSize(Client().width(), Client().height()));
    EXPECT_TRUE(asActive.IsPageRectVisible(CRect(0, 0, 1, 1)));
    EXPECT_FALSE(asActive.IsPageRectVisible(CRect(client.cx, 0, client.cx + 10, 10)))
        << "just beyond the right";
    view->ScrollToPosition(CPoint(5000, 5000));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(400 - client.cx, 320 - client.cy))
        << "as far as the range allows";
    EXPECT_TRUE(asActive.IsPageRectVisible(CRect(390, 310, 400, 320)));
    EXPECT_FALSE(asActive.IsPageRectVisible(CRect(0, 0, 10, 10)));
}

TEST_F(FolioViewTest, HandlesAreDrawnOnlyForTheActiveView)
{
    const QImage plain = view->GetOffscreenBitmap();
    view->Select(picture, false);
    Paint();
    const QImage& withHandles = view->GetOffscreenBitmap();
    // Handle 1 at the top-left corner inverts a 7 x 7 square around it.
    EXPECT_NE(withHandles.pixel(218, 148), plain.pixel(218, 148));
    EXPECT_EQ(withHandles.pixel(250, 170), plain.pixel(250, 170));
    EXPECT_TRUE(SameImage(withHandles.copy(0, 0, 200, 320), plain.copy(0, 0, 200, 320)))
        << "only around the object";

    // Deselected: the handles go again.
    view->Select(nullptr, false);
    Paint();
    EXPECT_TRUE(SameImage(view->GetOffscreenBitmap(), plain));
}

TEST_F(FolioViewTest, HandleMarginTable)
{
    struct Case {
        bool active;
        bool selected;
        CRect expected;
    };
    const Case cases[] = {
        {true, true, CRect(214, 144, 290, 204)},
        {true, false, CRect(220, 150, 284, 198)},
        {false, true, CRect(220, 150, 284, 198)},
        {false, false, CRect(220, 150, 284, 198)},
    };
    for (const Case& c : cases) {
        view->OnActivateView(c.active);
        view->Select(c.selected ? picture : nullptr, false);
        doc.ClearUpdateRect();
        view->InvalidateObject(picture);
        EXPECT_EQ(doc.GetUpdateRect(), c.expected) << "active " << c.active << " selected " << c.selected;
    }
}

TEST_F(FolioViewTest, OverlapHighlightRedrawsNeighbours)
{
    view->SetRecordBufferDraws(true);
    {
        const CHighlightMode mode(2);
        shape->Invalidate();
        Paint();
        ASSERT_EQ(view->GetBufferDraws().size(), 1u);
        EXPECT_EQ(view->GetBufferDraws()[0], CRect(20, 30, 120, 90)) << "links mode: the object alone";
    }
    {
        const CHighlightMode mode(3);
        view->ClearBufferDraws();
        shape->Invalidate();
        Paint();
        ASSERT_EQ(view->GetBufferDraws().size(), 1u);
        EXPECT_EQ(view->GetBufferDraws()[0], CRect(20, 30, 180, 140)) << "the ellipse it overlaps too";
        view->ClearBufferDraws();
        picture->Invalidate();
        Paint();
        ASSERT_EQ(view->GetBufferDraws().size(), 1u);
        EXPECT_EQ(view->GetBufferDraws()[0], CRect(220, 150, 284, 198)) << "nothing overlaps the picture";
    }
    {
        // Mode 4 concerns only text written as a picture; shapes are not text.
        const CHighlightMode mode(4);
        view->ClearBufferDraws();
        shape->Invalidate();
        Paint();
        ASSERT_EQ(view->GetBufferDraws().size(), 1u);
        EXPECT_EQ(view->GetBufferDraws()[0], CRect(20, 30, 120, 90));
    }
}

TEST_F(FolioViewTest, ListHints)
{
    view->Select(shape, false);
    view->Select(oval, true);

    // Hint 3 without a list: the selection.
    doc.ClearUpdateRect();
    view->OnUpdate(nullptr, view_hint::kObjectList, nullptr);
    EXPECT_EQ(doc.GetUpdateRect(), CRect(14, 24, 186, 146));

    // Hint 4 with the view's own list changes nothing.
    doc.ClearUpdateRect();
    view->OnUpdate(nullptr, view_hint::kObjectsRemoved, &view->Selection().GetList());
    EXPECT_TRUE(doc.GetUpdateRect().IsRectEmpty());
    EXPECT_EQ(view->Selection().GetCount(), 2);

    // With another list: those objects repainted (with their handles) and dropped.
    CFolioObjList other;
    other.items = {oval, picture};
    doc.UpdateAllViews(nullptr, view_hint::kObjectsRemoved, &other);
    EXPECT_EQ(doc.GetUpdateRect(), CRect(94, 54, 284, 198));
    ASSERT_EQ(view->Selection().GetCount(), 1);
    EXPECT_EQ(view->Selection().GetList().items[0], shape);

    // Unknown hints do nothing.
    doc.ClearUpdateRect();
    view->OnUpdate(nullptr, 5, picture);
    EXPECT_TRUE(doc.GetUpdateRect().IsRectEmpty());
}

TEST_F(FolioViewTest, InactiveViewDrawsStraightIntoTheWindow)
{
    const QImage active = Paint();
    view->OnActivateView(false);
    EXPECT_TRUE(view->GetOffscreenBitmap().isNull()) << "dropped on deactivation";
    EXPECT_TRUE(SameImage(Paint(), active));
    EXPECT_TRUE(view->GetOffscreenBitmap().isNull());

    // The page image of an inactive view leaves no buffer behind.
    QImage image(400, 320, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        view->DrawPageImage(painter, CRect(0, 0, 400, 320));
    }
    EXPECT_TRUE(SameImage(image.copy(QRect(QPoint(0, 0), Client())), active));
    EXPECT_TRUE(view->GetOffscreenBitmap().isNull());
}

TEST_F(FolioViewTest, BeyondThePageIsTheDialogColourSoTheEdgeShows)
{
    const QRgb dialog = view->palette().color(QPalette::Window).rgb();
    ASSERT_NE(dialog, kWhite);
    doc.SetBackgroundColor(RGB(200, 200, 100));
    doc.SetPageSize(200, 150);
    for (const bool active : {true, false}) {
        view->OnActivateView(active);
        const QImage shown = Paint();
        EXPECT_EQ(shown.pixel(199, 149), qRgb(200, 200, 100)) << "active " << active;
        EXPECT_EQ(shown.pixel(200, 100), dialog) << "active " << active;
        EXPECT_EQ(shown.pixel(100, 150), dialog) << "active " << active;
    }
    // A page that shrank leaves no white behind beyond its new edge.
    view->OnActivateView(true);
    doc.SetPageSize(300, 200);
    Paint();
    doc.SetPageSize(200, 150);
    const QImage shrunk = Paint();
    EXPECT_EQ(shrunk.pixel(250, 100), dialog);
    EXPECT_EQ(shrunk.pixel(100, 180), dialog);
}

TEST_F(FolioViewTest, GrowingThePageRemakesTheBuffer)
{
    view->SetRecordBufferDraws(true);
    doc.SetPageSize(500, 400);
    Paint();
    EXPECT_EQ(view->GetOffscreenBitmap().size(), QSize(500, 400));
    ASSERT_FALSE(view->GetBufferDraws().empty());
    EXPECT_EQ(view->GetBufferDraws().back(), CRect(0, 0, 500, 400)) << "the whole page";
    EXPECT_TRUE(SameImage(view->GetOffscreenBitmap(), Reference()));
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 500 - view->viewport()->width());
}

TEST_F(FolioViewTest, PageTooLargeForABufferIsDrawnDirectly)
{
    const QImage small = Paint();
    // 9000 x 9000 pixels would take 324 MB.
    doc.SetPageSize(9000, 9000);
    const QImage shown = Paint();
    EXPECT_TRUE(view->GetOffscreenBitmap().isNull());
    EXPECT_TRUE(SameImage(shown, small)) << "the same pixels, drawn straight in";

    view->ScrollToPosition(CPoint(8800, 8800));
    const QImage corner = Paint();
    EXPECT_EQ(corner.pixel(0, 0), kWhite);

    // The page image is drawn scaled, straight in, too.
    QImage image(90, 90, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        view->DrawPageImage(painter, CRect(0, 0, 90, 90));
    }
    EXPECT_EQ(image.pixel(89, 89), kWhite);
    EXPECT_EQ(image.pixel(0, 0), qRgb(220, 30, 30)) << "the rectangle, a hundred times smaller";
    EXPECT_EQ(image.pixel(45, 45), kWhite);
}

TEST_F(FolioViewTest, PreviewShowsTheSelectedPartWithoutHandles)
{
    const QImage page = view->GetOffscreenBitmap();

    // Nothing selected: the whole page, fitted.
    QImage whole(400, 320, QImage::Format_RGB32);
    {
        QPainter painter(&whole);
        view->DrawPagePreview(painter, CRect(0, 0, 400, 320));
    }
    EXPECT_TRUE(SameImage(whole, page));

    // The picture selected and painted with its handles: the preview shows its bounds
    // only, without handles, scaled 2:1.
    view->Select(picture, false);
    Paint();
    QImage part(128, 96, QImage::Format_RGB32);
    {
        QPainter painter(&part);
        view->DrawPagePreview(painter, CRect(0, 0, 128, 96));
    }
    const QImage expected = page.copy(220, 150, 64, 48).scaled(128, 96);
    EXPECT_TRUE(SameImage(part, expected));
    EXPECT_FALSE(view->GetOffscreenBitmap().isNull()) << "the buffer stays";
    // The selection is repainted with its handles afterwards.
    EXPECT_EQ(doc.GetUpdateRect(), CRect(214, 144, 290, 204));
}

TEST_F(FolioViewTest, SuppressHandlesHoldsForOneDrawing)
{
    view->SuppressHandlesOnce();
    EXPECT_TRUE(view->CheckSuppressHandles());
    EXPECT_FALSE(view->CheckSuppressHandles());
}

TEST_F(FolioViewTest, SelectInRectUsesClientCoordinates)
{
    view->ScrollToPosition(CPoint(100, 50));
    // Client (110, 90)-(150, 120) is page (210, 140)-(250, 170): only the picture.
    view->SelectInRect(CRect(110, 90, 150, 120), false);
    ASSERT_EQ(view->Selection().GetCount(), 1);
    EXPECT_TRUE(view->IsSelected(picture));
    // Adding the rectangle over both shapes.
    view->SelectInRect(CRect(-90, -20, 40, 50), true);
    EXPECT_EQ(view->Selection().GetCount(), 3);
}

TEST_F(FolioViewTest, ReloadedPageDropsStaleSelection)
{
    view->Select(shape, false);
    std::unique_ptr<CFolioObj> removed = doc.RemoveObject(shape);
    ASSERT_TRUE(removed);
    doc.RefreshPageRect();
    EXPECT_FALSE(view->IsSelected(shape));
    EXPECT_TRUE(view->GetSelectionExtent().IsRectEmpty());
}

// A step that only counts what is done to it.
class CCountingStep : public CUndoAction {
  public:
    CCountingStep(const QString& name, int& done) : CUndoAction(name), m_done(done) {}
    CRect Do(CFolioDoc&) override
    {
        ++m_done;
        return CRect();
    }
    CRect Undo(CFolioDoc&) override
    {
        --m_done;
        return CRect();
    }

  private:
    int& m_done;
};

TEST(FolioViewUndo, MenuTextsFollowTheHistory)
{
    CUndoManager::InstallAsPageHistory();
    CFolioDoc doc;
    doc.SetAutoResize(false);
    CFolioView view(&doc);
    CUndoManager* history = CUndoManager::Of(doc);
    ASSERT_NE(history, nullptr);
    QAction undo(QStringLiteral("x"));
    QAction redo(QStringLiteral("x"));
    const auto update = [&] {
        view.OnUpdateEditUndo(undo);
        view.OnUpdateEditRedo(redo);
    };

    update();
    EXPECT_EQ(undo.text(), QStringLiteral("&Undo \tCtrl-Z"));
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_EQ(redo.text(), QStringLiteral("&Redo \tCtrl-Y"));
    EXPECT_FALSE(redo.isEnabled());

    int done = 0;
    ASSERT_TRUE(history->AddAction(std::make_unique<CCountingStep>(QStringLiteral("Move"), done), true));
    ASSERT_TRUE(history->AddAction(std::make_unique<CCountingStep>(QStringLiteral("Set Link"), done), true));
    EXPECT_EQ(done, 2);
    update();
    EXPECT_EQ(undo.text(), QStringLiteral("&Undo Set Link\tCtrl-Z")) << "the last step's name";
    EXPECT_TRUE(undo.isEnabled());
    EXPECT_FALSE(redo.isEnabled());

    // Undo empties the selection without repainting.
    auto shape = std::make_unique<CDrawRect>(CRect(10, 10, 40, 40));
    CDrawRect* object = shape.get();
    doc.AddObject(std::move(shape));
    view.Select(object, false);
    doc.ClearUpdateRect();
    view.OnEditUndo();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(view.Selection().GetCount(), 0);
    EXPECT_TRUE(doc.GetUpdateRect().IsRectEmpty());
    update();
    EXPECT_EQ(undo.text(), QStringLiteral("&Undo Move\tCtrl-Z"));
    EXPECT_EQ(redo.text(), QStringLiteral("&Redo Set Link\tCtrl-Y"));
    EXPECT_TRUE(redo.isEnabled());

    view.OnEditUndo();
    update();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(undo.text(), QStringLiteral("&Undo \tCtrl-Z"));
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_EQ(redo.text(), QStringLiteral("&Redo Move\tCtrl-Y"));

    view.OnEditRedo();
    view.OnEditRedo();
    view.OnEditRedo(); // nothing left to redo
    update();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(undo.text(), QStringLiteral("&Undo Set Link\tCtrl-Z"));
    EXPECT_FALSE(redo.isEnabled());
}

TEST_F(FolioViewTest, ScreenShot)
{
    // A grab is one more paint of the window; LATTICA_SAVE_SHOTS names a folder to keep it.
    view->Select(oval, false);
    const QImage shot = Paint();
    EXPECT_EQ(shot.pixel(140, 100), qRgb(30, 30, 220));
    EXPECT_NE(shot.pixel(100, 60), qRgb(220, 30, 30)) << "a handle inverts the rectangle under it";
    const QByteArray folder = qgetenv("LATTICA_SAVE_SHOTS");
    if (!folder.isEmpty())
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + "/folio_view.png"));
}

} // namespace

TEST(FolioViewLifetime, APageDeletedBeforeItsViewLeavesTheViewEmpty)
{
    auto doc = std::make_unique<CFolioDoc>();
    CFolioView view(doc.get());
    view.resize(200, 200);
    doc.reset();
    // The view no longer refers to the page: painting and destroying it touch nothing freed.
    const QPixmap shot = view.grab();
    EXPECT_FALSE(shot.isNull());
}

// Two views of one page: the first undoes an addition that the second has selected, then
// a new step deletes the object. The second view must not keep pointing at it.
TEST(FolioViewUndo, AnotherViewDropsAnObjectTheHistoryDeletes)
{
    CUndoManager::InstallAsPageHistory();
    CFolioDoc doc;
    doc.SetAutoResize(false);
    CFolioView first(&doc);
    CFolioView second(&doc);
    CUndoManager* history = CUndoManager::Of(doc);
    ASSERT_NE(history, nullptr);

    auto shape = std::make_unique<CDrawRect>(CRect(10, 10, 40, 40));
    CDrawRect* object = shape.get();
    ASSERT_TRUE(history->AddAction(std::make_unique<CAddObjectAction>(std::move(shape), "Add"), true));
    second.Select(object, false);
    first.OnEditUndo();
    EXPECT_EQ(doc.IndexOf(object), -1);

    int done = 0;
    ASSERT_TRUE(history->AddAction(std::make_unique<CCountingStep>(QStringLiteral("Move"), done), true));
    EXPECT_FALSE(second.IsSelected(object));
    EXPECT_TRUE(second.GetSelectionExtent().IsRectEmpty());
    second.DeselectAll();
}

TEST_F(FolioViewTest, APictureWithAlphaShowsWhatLiesBelowInTheWindow)
{
    // A 40 x 20 picture over the red rectangle: clear on its left half, half-transparent
    // blue on its right half.
    QImage strip(40, 20, QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            strip.setPixel(x, y, x < 20 ? 0u : qRgba(0, 0, 255, 128));
    auto alpha = std::make_unique<CGraphicObject>();
    ASSERT_EQ(alpha->SetFromBitmap(strip), CGraphicObject::kSuccess);
    alpha->MoveTo(CRect(30, 40, 70, 60));
    doc.AddObject(std::move(alpha));
    doc.UpdateAllViews(nullptr, 0, nullptr);
    const QImage shown = Paint();
    EXPECT_EQ(shown.pixel(35, 45), qRgb(220, 30, 30));
    const QRgb blended = shown.pixel(60, 50);
    EXPECT_NEAR(qRed(blended), 110, 2);
    EXPECT_NEAR(qGreen(blended), 15, 2);
    EXPECT_NEAR(qBlue(blended), 143, 2);
}
