// The docked bars on their own: geometry per edge, layout order, splitter resizing,
// caption dragging, hiding and prompts; with a stand-in bar whose sizes differ per edge.
#include "app/ui/DockedBar.h"
#include "gallery/ui/BitmapButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <memory>

namespace {

using Bar = CFODockedBar;

// CRect's right and bottom lie one past the last pixel, whereas QRect::right() is x + width - 1,
// so the far corner is built from width and height. A control of 150 x 686 at (0, 14) becomes (0,
// 14, 150, 700).
CRect ToCRect(const QRect& r)
{
    return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

// A bar hosting one control placed at the control rectangle; its sizes differ per edge.
class CStandInBar : public CFODockedBar {
  public:
    // The control is a Qt child of the bar and goes with it, so the tests delete just the bar.
    explicit CStandInBar(CDockedBarHost& host) : CFODockedBar(host, 107, 123), m_control(new QWidget(this)) {}
    UINT GetViewCommandId() const override { return 40000; }
    // One dimension counts per edge: the width on the left and right, the height on the top and
    // bottom. The bar adds its caption, borders and splitter where they lie across that dimension:
    // 150 + 7 = 157, 180 + 8 = 188, 80 + 10 = 90, 90 + 8 = 98. Four different values make a mix-up
    // of edges visible.
    CSize GetDockedSize(DWORD side) const override
    {
        switch (side) {
        case kLeft:
            return CSize(150, 10);
        case kRight:
            return CSize(180, 10);
        case kBottom:
            return CSize(10, 90);
        default:
            return CSize(10, 80);
        }
    }
    CSize GetSizeForSide(DWORD side) const override
    {
        // The smallest content sizes, at which the splitter stops: 120 + 7 = 127 on the left, 120
        // + 8 = 128 on the right, 60 + 10 = 70 on the top. The bottom's 50 also gives the drag
        // frame its height.
        return IsVertical(side) ? CSize(120, 200) : CSize(300, side == kTop ? 60 : 50);
    }
    // Read back from the widget, so it is right only once OnBarGeometryChanged has placed the
    // control.
    CRect GetContentRect() const override { return ToCRect(m_control->geometry()); }
    QWidget* Control() const { return m_control; }

  protected:
    void OnBarGeometryChanged() override
    {
        // With false, AdjustBarRect turns the whole bar's rectangle into the control's. A left bar
        // of 157 x 700 gives (0, 14, 150, 700), which the lambda hands to Qt as 150 x 686 at (0,
        // 14).
        m_control->setGeometry([](const CRect& r) {
            return QRect(r.left, r.top, r.Width(), r.Height());
        }(AdjustBarRect(GetDockSide(), false, CRect(0, 0, width(), height()))));
    }

  private:
    QWidget* m_control;
};

class DockedBarTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        host = std::make_unique<CDockedBarHost>(new QMdiArea, nullptr);
        host->SetPromptSink([this](const QString& text) { prompt = text; });
        // The expected rectangles are worked out from this size, such as a right bar starting at
        // 1000 - 188 = 812. Changing it means reworking the numbers in the tests.
        host->resize(1000, 700);
        host->show();
    }

    CStandInBar* AddBar(DWORD side)
    {
        // The host is the bar's ancestor, which mapFrom and mapTo below need, so a bar that a test
        // does not delete goes with the host.
        auto* bar = new CStandInBar(*host);
        bar->show();
        bar->DockTo(side, true);
        return bar;
    }

    // A mouse event at a point of the host, sent to the bar.
    void Mouse(Bar* bar, QEvent::Type type, QPoint hostPoint)
    {
        // Points are given in host coordinates because the bar can move or change size between two
        // events; each event is mapped through the position the bar has at that moment.
        const QPoint local = bar->mapFrom(host.get(), hostPoint);
        // As in Qt's own events, a release no longer lists its button as held, and a move names no
        // button as its cause. A move sent from here does list the left button as held, even
        // without a press before it.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, bar->mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseMove ? buttons : buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }
    void Drag(Bar* bar, QPoint from, QPoint to)
    {
        // Callers work out both points before the press, while the bar still lies at its old
        // place; one move straight to the end is enough for the bar to follow.
        Mouse(bar, QEvent::MouseButtonPress, from);
        Mouse(bar, QEvent::MouseMove, to);
        Mouse(bar, QEvent::MouseButtonRelease, to);
    }
    QPoint CaptionPoint(Bar* bar)
    {
        // The caption is a strip along the top of a left or right bar but a column at the left of
        // a top or bottom bar, so the point has to be asked for again after the bar is docked
        // elsewhere.
        const CRect c = Bar::CaptionRect(bar->GetDockSide(), bar->width(), bar->height());
        return bar->mapTo(host.get(), QPoint(c.CenterPoint().x, c.CenterPoint().y));
    }
    QPoint SplitterPoint(Bar* bar)
    {
        // The right and bottom edges are exclusive, hence the - 1 below. On a left bar the hit
        // area (153, 0, 157, 700) gives (153 + 156) / 2 = 154 and 699 / 2 = 349, a point inside
        // it.
        const CRect s = Bar::SplitterHitRect(bar->GetDockSide(), bar->width(), bar->height());
        return bar->mapTo(host.get(), QPoint((s.left + s.right - 1) / 2, (s.top + s.bottom - 1) / 2));
    }

    std::unique_ptr<CDockedBarHost> host;
    QString prompt;
};

TEST_F(DockedBarTest, GeometryOfEachEdge)
{
    // Bar size, caption, close button, splitter strip and hit area, control rectangle; all
    // in the bar's coordinates, for the stand-in's sizes in a 1000 x 700 host.
    struct Case {
        DWORD side;
        // Two notations meet in the table: QRect takes x, y, width, height, and CRect takes left,
        // top, right, bottom. The bar and center rectangles come from geometry(), so they are
        // relative to the parent widget.
        QRect bar;
        CRect caption, close, splitter, hit, control;
        QRect center;
    } cases[] = {
        {Bar::kLeft,
         {0, 0, 157, 700},
         {2, 1, 133, 12},
         {137, 1, 149, 13},
         {150, 0, 157, 700},
         {153, 0, 157, 700},
         {0, 14, 150, 700},
         {157, 0, 843, 700}},
        {Bar::kTop,
         {0, 0, 1000, 90},
         {1, 20, 12, 81},
         {1, 4, 13, 16},
         {0, 83, 1000, 90},
         {0, 86, 1000, 90},
         {14, 3, 1000, 83},
         {0, 90, 1000, 610}},
        {Bar::kRight,
         {812, 0, 188, 700},
         {10, 1, 171, 12},
         {175, 1, 187, 13},
         {0, 0, 8, 700},
         {0, 0, 5, 700},
         {8, 14, 188, 700},
         {0, 0, 812, 700}},
        {Bar::kBottom,
         {0, 602, 1000, 98},
         {1, 25, 12, 96},
         {1, 9, 13, 21},
         {0, 0, 1000, 8},
         {0, 0, 1000, 5},
         {14, 8, 1000, 98},
         {0, 0, 1000, 602}},
    };
    for (const Case& c : cases) {
        CStandInBar* bar = AddBar(c.side);
        SCOPED_TRACE(c.side);
        EXPECT_EQ(bar->geometry(), c.bar);
        const int w = bar->width(), h = bar->height();
        EXPECT_EQ(Bar::CaptionRect(c.side, w, h), c.caption);
        EXPECT_EQ(ToCRect(bar->CloseButton()->geometry()), c.close);
        EXPECT_EQ(Bar::SplitterRect(c.side, w, h), c.splitter);
        EXPECT_EQ(Bar::SplitterHitRect(c.side, w, h), c.hit);
        EXPECT_EQ(ToCRect(bar->Control()->geometry()), c.control);
        // With true, AdjustBarRect is the inverse: the control's rectangle has to lead back to the
        // whole bar, or sizes would drift each time one is worked out from the other.
        EXPECT_EQ(Bar::AdjustBarRect(c.side, true, c.control), CRect(0, 0, w, h));
        // The window area takes the rest.
        EXPECT_EQ(host->Center()->geometry(), c.center);
        // A bar left behind would keep its strip of the host. With the left one still there, the
        // window area of the top case would start at x = 157 instead of 0.
        delete bar;
    }
}

TEST_F(DockedBarTest, ReleasePointsChooseTheEdge)
{
    CStandInBar* bar = AddBar(Bar::kTop); // 1000 x 90 along the top
    struct Case {
        // The distances dx and dy run from the host's centre (500, 350), with W = 1000 and H =
        // 700. Comparing |dy| W with |dx| H splits the host along its diagonals into four
        // triangles, one per edge. For (100, 350), dy is 0 and dx is -400, so the left edge wins.
        QPoint release;
        DWORD side;
    } cases[] = {
        {{900, 350}, Bar::kRight},  {{100, 350}, Bar::kLeft},
        {{500, 650}, Bar::kBottom}, {{850, 100}, Bar::kTop}, // |dy| W = 250000 > |dx| H = 245000
        {{860, 100}, Bar::kRight},                           // 250000 < 252000
        {{500, 40}, Bar::kTop},                              // over the bar itself: unchanged
        {{-5, 300}, Bar::kTop},                              // outside the host: unchanged
        {{500, 702}, Bar::kTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.release.x() << "," << c.release.y());
        // Each case starts from the top edge again, since the one before may have moved the bar,
        // and "unchanged" is tested as kTop.
        bar->DockTo(Bar::kTop, true);
        Drag(bar, CaptionPoint(bar), c.release);
        EXPECT_EQ(bar->GetDockSide(), c.side);
        EXPECT_EQ(bar->GetTracking(), Bar::kNotTracking);
        EXPECT_EQ(bar->Feedback(), nullptr);
    }
    // Docked on the right the bar takes that edge's own size.
    bar->DockTo(Bar::kTop, true);
    // The thickness is not carried over from the top: 180 + 8 = 188 instead of the former 90.
    Drag(bar, CaptionPoint(bar), {900, 350});
    EXPECT_EQ(bar->geometry(), QRect(812, 0, 188, 700));
}

TEST_F(DockedBarTest, TheDragFrameShowsTheEdgeToCome)
{
    CStandInBar* bar = AddBar(Bar::kLeft);
    // The press and the moves are sent singly because the frame has to be looked at before the
    // release, which ends tracking.
    Mouse(bar, QEvent::MouseButtonPress, CaptionPoint(bar));
    Mouse(bar, QEvent::MouseMove, {500, 690});
    ASSERT_NE(bar->Feedback(), nullptr);
    // The bottom edge's smallest content height as a strip along the bottom.
    EXPECT_EQ(bar->Feedback()->geometry(), QRect(0, 650, 1000, 50));
    Mouse(bar, QEvent::MouseMove, {50, 350});
    // Over the bar's present place, here x = 50 of 157, the frame shows the bar as it lies, and a
    // release there changes nothing.
    EXPECT_EQ(bar->Feedback()->geometry(), bar->geometry());
    Mouse(bar, QEvent::MouseButtonRelease, {50, 350});
    EXPECT_EQ(bar->GetDockSide(), Bar::kLeft);
}

TEST_F(DockedBarTest, SplitterResizesByTheMoveWithinItsLimits)
{
    struct Case {
        DWORD side;
        QPoint move;
        // The move is added on the left and top and subtracted on the right and bottom, where the
        // splitter is on the bar's near side: 157 + 40 = 197 on the left, but 188 + 30 = 218 for a
        // move of -30 on the right.
        int thickness; // bar width (left, right) or height (top, bottom) afterwards
    } cases[] = {
        {Bar::kLeft, {40, 0}, 197},    {Bar::kLeft, {40, 30}, 197},   // only the horizontal move counts
        {Bar::kLeft, {0, 0}, 157},     {Bar::kLeft, {-1000, 0}, 127}, // down to the smallest width
        {Bar::kRight, {-30, 0}, 218},  {Bar::kRight, {500, 0}, 128},  {Bar::kTop, {0, 25}, 115},
        {Bar::kTop, {0, -500}, 70},    {Bar::kBottom, {0, -20}, 118}, {Bar::kBottom, {0, 20}, 78},
        {Bar::kLeft, {5000, 0}, 1000}, // no further than the window area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.move.x() << "," << c.move.y());
        CStandInBar* bar = AddBar(c.side);
        const QRect before = bar->geometry();
        const QPoint from = SplitterPoint(bar);
        // The grab point lies inside the bar, at x = 154 of a left bar 157 wide. The size follows
        // the distance from this point, not the mouse position itself, so a press and release
        // without a move leaves the bar as it was.
        Mouse(bar, QEvent::MouseButtonPress, from);
        EXPECT_EQ(bar->GetTracking(), Bar::kResizing);
        Mouse(bar, QEvent::MouseMove, from + c.move);
        Mouse(bar, QEvent::MouseButtonRelease, from + c.move);
        EXPECT_EQ(bar->GetTracking(), Bar::kNotTracking);
        EXPECT_EQ(Bar::IsVertical(c.side) ? bar->width() : bar->height(), c.thickness);
        if (c.move.isNull())
            EXPECT_EQ(bar->geometry(), before);
        // The next case needs the whole host again; the limit of 1000 holds only with no other bar
        // docked.
        delete bar;
    }
}

TEST_F(DockedBarTest, LosingTheMouseEndsTracking)
{
    CStandInBar* bar = AddBar(Bar::kLeft);
    const QPoint from = SplitterPoint(bar);
    Mouse(bar, QEvent::MouseButtonPress, from);
    // Resizing shows a feedback frame as well, so its disappearance below is a sign that tracking
    // has ended.
    ASSERT_NE(bar->Feedback(), nullptr);
    // A move without the button: it was released elsewhere.
    const QPoint local = bar->mapFrom(host.get(), from + QPoint(50, 0));
    // Built by hand because Mouse() would report the left button as held.
    QMouseEvent move(QEvent::MouseMove, local, bar->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_EQ(bar->GetTracking(), Bar::kNotTracking);
    EXPECT_EQ(bar->Feedback(), nullptr);
    // Had tracking gone on, this release would have made the bar 157 + 50 = 207 wide.
    Mouse(bar, QEvent::MouseButtonRelease, from + QPoint(50, 0));
    EXPECT_EQ(bar->width(), 157);

    Mouse(bar, QEvent::MouseButtonPress, CaptionPoint(bar));
    // The same event serves for the caption drag: the missing button ends tracking, whatever the
    // position. The release that follows would otherwise dock the bar on the right.
    QApplication::sendEvent(bar, &move);
    Mouse(bar, QEvent::MouseButtonRelease, {900, 350});
    EXPECT_EQ(bar->GetDockSide(), Bar::kLeft);
}

TEST_F(DockedBarTest, TheBarDockedLastLiesOutermost)
{
    CStandInBar* first = AddBar(Bar::kLeft);
    CStandInBar* second = AddBar(Bar::kLeft);
    // The newer bar takes the host's edge and pushes the older one inwards by 157, which leaves
    // the window area 1000 - 2 * 157 = 686 wide.
    EXPECT_EQ(second->geometry(), QRect(0, 0, 157, 700));
    EXPECT_EQ(first->geometry(), QRect(157, 0, 157, 700));
    EXPECT_EQ(host->Center()->geometry(), QRect(314, 0, 686, 700));
    // A bar on the top edge docked now spans only what the two left.
    CStandInBar* top = AddBar(Bar::kTop);
    // Docked last, the top bar takes the full width of 1000 first, and the left bars below it
    // shrink to 700 - 90 = 610.
    EXPECT_EQ(top->geometry(), QRect(0, 0, 1000, 90));
    EXPECT_EQ(second->geometry(), QRect(0, 90, 157, 610));
}

TEST_F(DockedBarTest, HideAndShowKeepTheSize)
{
    CStandInBar* bar = AddBar(Bar::kRight);
    const QPoint from = SplitterPoint(bar);
    // Moving a right bar's splitter to the left widens it: 188 + 60 = 248. This differs from the
    // docked size, so the checks below can tell a kept size from a reset one.
    Drag(bar, from, from - QPoint(60, 0));
    ASSERT_EQ(bar->width(), 248);
    bar->HideBar();
    EXPECT_FALSE(bar->IsBarShown());
    EXPECT_EQ(host->Center()->geometry(), QRect(0, 0, 1000, 700));
    // A new host size while hidden does not matter.
    host->resize(900, 600);
    bar->ShowBar();
    // The width of 248 survives, while the position and height follow the new host: 900 - 248 =
    // 652, and 600 high.
    EXPECT_EQ(bar->geometry(), QRect(652, 0, 248, 600));
    bar->ToggleBar();
    EXPECT_FALSE(bar->IsBarShown());
    bar->ToggleBar();
    EXPECT_EQ(bar->width(), 248);
    // The close button hides it.
    bar->CloseButton()->click();
    EXPECT_FALSE(bar->IsBarShown());
}

TEST_F(DockedBarTest, CaptionAndSplitterShowTheirPrompts)
{
    CStandInBar* bar = AddBar(Bar::kLeft);
    // No press came first, so the bar is not tracking and treats the move as hovering, although
    // the event lists a held button.
    Mouse(bar, QEvent::MouseMove, CaptionPoint(bar));
    EXPECT_EQ(prompt,
              "Click and drag the bar to move the the page list to the top, left, right or bottom edge.");
    EXPECT_EQ(bar->cursor().shape(), Qt::SizeAllCursor);
    Mouse(bar, QEvent::MouseMove, SplitterPoint(bar));
    EXPECT_EQ(prompt, "Click and drag the bar to resize the page list.");
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitHCursor);
    // The caption (2, 1, 133, 12) includes its left edge, so x = 2 still counts.
    Mouse(bar, QEvent::MouseMove, bar->mapTo(host.get(), QPoint(2, 8)) + QPoint(0, 0));
    EXPECT_EQ(prompt,
              "Click and drag the bar to move the the page list to the top, left, right or bottom edge.");
    // Just below the close button, whose exclusive bottom is 13, and above the control, which
    // starts at 14: neither caption nor splitter, so the old prompt has to be cleared.
    Mouse(bar, QEvent::MouseMove, bar->mapTo(host.get(), QPoint(140, 13)));
    EXPECT_EQ(prompt, "");
    bar->DockTo(Bar::kTop, true);
    Mouse(bar, QEvent::MouseMove, SplitterPoint(bar));
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitVCursor);
}

} // namespace

// ---- The stored layout ----

#include "app/ui/BarLayout.h"
#include "platform/Profile.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

TEST_F(DockedBarTest, LayoutRoundTripKeepsSidesOrderAndVisibility)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CProfile profile(dir.filePath("profile"));
    const CSize screen(1024, 768);
    QMainWindow frame;
    auto* toolbar = frame.addToolBar(QStringLiteral("Main"));
    toolbar->setObjectName(QStringLiteral("MainToolbar"));

    CStandInBar* gallery = AddBar(Bar::kLeft);
    CStandInBar* pageList = AddBar(Bar::kRight);
    {
        CUserPreferences prefs(profile, screen);
        // Nothing stored: sides unchanged, the gallery bar outermost.
        bar_layout::LoadBarLayout(prefs, frame, *host, gallery, pageList);
        // The front of Bars() is the outermost bar. AddBar docked the page list last and so put it
        // in front; loading without stored values turns the order round.
        EXPECT_EQ(host->Bars(), (std::vector<Bar*>{gallery, pageList}));
        EXPECT_EQ(gallery->GetDockSide(), Bar::kLeft);

        gallery->DockTo(Bar::kBottom, true);
        pageList->DockTo(Bar::kBottom, true); // now the page list lies outside
        pageList->HideBar();
        toolbar->hide();
        ASSERT_TRUE(bar_layout::SaveBarLayout(prefs, frame, *host, gallery, pageList));
        // The length is given because the bytes contain zeros; without it the array would end at
        // the first one and be empty.
        EXPECT_EQ(profile.GetProfileBinary("UserPreferences", "PageList"), QByteArray("\0\0\0\x80\0\0", 6));
        // The default of 7 tells a stored 0 from a missing value.
        EXPECT_EQ(profile.GetProfileInt("UserPreferences", "Yurtle", 7), 0);
    }
    // A new session's bars.
    gallery->DockTo(Bar::kTop, true);
    // Sides, order and visibility are all set to something other than what was stored, so the
    // checks after loading cannot pass by leftovers.
    pageList->ShowBar();
    pageList->DockTo(Bar::kLeft, true);
    host->MoveToEnd(pageList);
    toolbar->show();
    {
        // A second preferences object on the same profile, so the values have to come from what
        // was stored.
        CUserPreferences prefs(profile, screen);
        bar_layout::LoadBarLayout(prefs, frame, *host, gallery, pageList);
    }
    EXPECT_EQ(gallery->GetDockSide(), Bar::kBottom);
    EXPECT_EQ(pageList->GetDockSide(), Bar::kBottom);
    EXPECT_EQ(host->Bars(), (std::vector<Bar*>{pageList, gallery}));
    EXPECT_FALSE(pageList->IsBarShown());
    EXPECT_TRUE(gallery->IsBarShown());
    EXPECT_TRUE(toolbar->isHidden());
    // Shown again, the hidden bar takes its edge's size.
    pageList->ShowBar();
    // The page list is outermost again at 700 - 98 = 602, with the gallery inside it at 602 - 98 =
    // 504.
    EXPECT_EQ(pageList->geometry(), QRect(0, 602, 1000, 98));
    EXPECT_EQ(gallery->geometry(), QRect(0, 504, 1000, 98));

    // The page list on the right is stored as its alignment value.
    pageList->DockTo(Bar::kRight, true);
    {
        CUserPreferences prefs(profile, screen);
        ASSERT_TRUE(bar_layout::SaveBarLayout(prefs, frame, *host, gallery, pageList));
    }
    EXPECT_EQ(profile.GetProfileBinary("UserPreferences", "PageList"), QByteArray("\0\0\0\x40\0\0", 6));

    // A damaged toolbar state or side leaves the bars shown where they are.
    for (const QByteArray& state :
         {QByteArray("\x01"), QByteArray("\x02\x00garbage"), QByteArray("\x01\x03xyz")}) {
        ASSERT_TRUE(profile.WriteProfileBinary("UserPreferences", "ToolBarState", state));
        ASSERT_TRUE(
            profile.WriteProfileBinary("UserPreferences", "PageList", QByteArray("\0\0\0\x30\0\0", 6)));
        // Made anew in each round, after the damaged values are written, so that loading meets
        // them.
        CUserPreferences prefs(profile, screen);
        bar_layout::LoadBarLayout(prefs, frame, *host, gallery, pageList);
        EXPECT_TRUE(gallery->IsBarShown());
        EXPECT_TRUE(pageList->IsBarShown());
        EXPECT_EQ(pageList->GetDockSide(), Bar::kRight);
    }
}

} // namespace
