/*
 * Drives CBrowserHost with recorded fake contents, a recording tab and a bare widget, and checks
 * which panes and layout a style yields, where the panes land, how large the tab becomes and who
 * receives commands and item events. The fixture owns everything a host points to, and each test
 * makes its hosts as locals so that they go first. The usual order is BuildPanes for a docking
 * side, then ShowContents, which gives the panes their windows and places. Sizes and the layout
 * strategy can be asked for before panes exist.
 */
#include "gallery/ui/BrowserHost.h"

#include "BrowserContentsFake.h"
#include "GalleryFakes.h"
#include "gallery/ui/HueButtonPane.h"
#include "gallery/ui/ListBoxPane.h"
#include "gallery/ui/PaneMetrics.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <typeinfo>

namespace {

// The size formulas below treat kTop and kBottom as horizontal and kLeft and kRight as vertical.
constexpr DWORD kLeft = 0x1000, kTop = 0x2000, kRight = 0x4000, kBottom = 0x8000;
constexpr DWORD kSides[] = {kTop, kBottom, kLeft, kRight};

// A window that says which part of it the panes may use.
class CAreaWindow : public QWidget, public CLayoutAreaProvider {
  public:
    bool GetLayoutArea(CRect& area) override
    {
        // This is 200 by 100 pixels, much narrower than the 600 pixel window around it, so the
        // column count shows which of the two the layout used.
        area = CRect(10, 20, 210, 120);
        return true;
    }
};

// A tab that records when its window is made and shown.
class CRecordingTab : public CBrowserTab {
  public:
    CRecordingTab(QStringList& calls) : CBrowserTab(CBrowserTabInfo(0)), m_calls(calls) {}
    // Reports success without making a widget; the host gets its window from the callback passed
    // in MakeHost.
    bool CreateTabWindow() override
    {
        m_calls.append(QStringLiteral("CreateWindow"));
        return true;
    }
    void ShowTabWindow() override { m_calls.append(QStringLiteral("ShowWindow")); }

  private:
    QStringList& m_calls;
};

// Member order matters: the log is built before the registration that captures it, and tabCalls
// before the tab that refers to it. Destruction runs in reverse, so each reference stays valid to
// the end.
class BrowserHostTest : public ::testing::Test {
  protected:
    BrowserHostTest() : registration(log)
    {
        UseFusion();
        window.resize(600, 300);
    }
    std::unique_ptr<CBrowserHost> MakeHost(DWORD style, QWidget* w = nullptr)
    {
        // The pointer is captured by value, so the callback stays valid after this method returns,
        // but the widget itself must outlive the host.
        QWidget* target = w ? w : &window;
        return std::make_unique<CBrowserHost>(
            CContentProps(style, 0), [target] { return target; }, &tab);
    }
    static CRect RectOf(CRectPane* pane)
    {
        CRect r;
        // A pane that was not found leaves the rectangle as constructed, so the caller's
        // comparison can report it instead of the test crashing on null.
        if (pane)
            pane->GetRect(r);
        return r;
    }

    CThumbnailSizeGuard thumbnails{1};
    SFakeContentsLog log;
    CFakeContentsRegistration registration;
    QStringList tabCalls;
    CRecordingTab tab{tabCalls};
    QWidget window;
};

TEST_F(BrowserHostTest, KindsPickTheirPanesAndLayouts)
{
    struct Case {
        DWORD style;
        // Held by reference because type_info can't be copied; the objects live as long as the
        // program.
        const std::type_info& main;
        const std::type_info& layout;
    };
    // The low four bits are the kind, 0x400 adds the parent folder and 0x800 the hue strip. So
    // 0xC09 is kind 9 with both extras, three panes in all. The 0xD01 row shows that the main pane
    // can differ while the layout class stays the same.
    const Case cases[] = {
        {0x304, typeid(CItemListPaneGroup), typeid(CItemListLayout)},
        {0x305, typeid(CItemListPaneGroup), typeid(CItemListLayout)},
        {0x409, typeid(CListBoxPane), typeid(CListBoxLayout)},
        {0x50A, typeid(CTextArtPaneGroup), typeid(CTextArtLayout)},
        {0x906, typeid(CThumbnailPaneGroup), typeid(CThumbnailLayout)},
        {0xD01, typeid(CCellPaneGroup), typeid(CThumbnailLayout)},
        {0xD02, typeid(CThumbnailPaneGroup), typeid(CThumbnailLayout)},
        {0x50C, typeid(CThumbnailPaneGroup), typeid(CThumbnailLayout)},
    };
    for (const Case& c : cases) {
        auto host = MakeHost(c.style);
        EXPECT_EQ(host->GetPaneCount(), 0);
        EXPECT_EQ(typeid(host->LayoutStrategy()), c.layout) << std::hex << c.style;
        host->BuildPanes(kLeft);
        // Stops here when there is no pane, since the next line dereferences the first one.
        ASSERT_GE(host->GetPaneCount(), 1);
        EXPECT_EQ(typeid(*host->GetPane(0)), c.main) << std::hex << c.style;
    }
    // The extra panes follow the main pane: hue strip, then parent folder.
    auto host = MakeHost(0xC09);
    host->BuildPanes(kTop);
    ASSERT_EQ(host->GetPaneCount(), 3);
    EXPECT_EQ(typeid(*host->GetPane(1)), typeid(CHueButtonColumns));
    EXPECT_EQ(typeid(*host->GetPane(2)), typeid(CParentFolderPane));
    // Building again replaces the panes, and for the list box the strip turns from columns at the
    // top to a row at the right. Thumbnails get the row at the top, so the form depends on both
    // kind and side.
    host->BuildPanes(kRight);
    EXPECT_EQ(typeid(*host->GetPane(1)), typeid(CHueButtonRow));
    auto thumbs = MakeHost(0xC02);
    thumbs->BuildPanes(kTop);
    EXPECT_EQ(typeid(*thumbs->GetPane(1)), typeid(CHueButtonRow));
}

TEST_F(BrowserHostTest, OrientationAndRebuilding)
{
    auto host = MakeHost(0xD02);
    EXPECT_EQ(host->GetOrientation(), 0);
    EXPECT_TRUE(host->SetDockOrientation(kBottom));
    EXPECT_EQ(host->GetOrientation(), kPaneHorizontal);
    // The result tells whether the orientation changed, not whether the side did: going from
    // kBottom to kTop stays horizontal and gives false.
    EXPECT_FALSE(host->SetDockOrientation(kTop));
    EXPECT_TRUE(host->SetDockOrientation(kLeft));
    EXPECT_EQ(host->GetOrientation(), kPaneVertical);
    host->BuildPanes(kLeft);
    host->ShowContents();
    ASSERT_NE(host->FindPane(kPaneParentFolder, 0), nullptr);
    // The same side again still makes new panes (without windows until shown).
    host->BuildPanes(kLeft);
    EXPECT_EQ(host->GetPaneCount(), 3);
    // ShowContents ran before the second build, so a missing button shows that this is a new pane
    // and not the old one kept.
    EXPECT_EQ(dynamic_cast<CParentFolderPane*>(host->FindPane(kPaneParentFolder, 0))->GetButton(), nullptr);
    EXPECT_EQ(host->FindPane(kPaneMain, 0), host->GetPane(0));
    // The second argument counts among panes of the same type and is not the position in the host:
    // the parent folder is number 0 of its type but sits at position 2.
    EXPECT_EQ(host->FindPane(kPaneMain, 1), nullptr);
    EXPECT_EQ(host->FindPane(kPaneParentFolder, 0), host->GetPane(2));
    EXPECT_EQ(host->GetWindow(), &window);
    EXPECT_EQ(host->GetTab(), &tab);
}

TEST_F(BrowserHostTest, ListBoxPanesByDockingSide)
{
    auto host = MakeHost(0xC09);
    const CSize folder = GetParentFolderButtonSize();
    // At the top: parent folder, the two-column strip under it, the list box to the right.
    host->BuildPanes(kTop);
    host->ShowContents();
    const CRect parent = RectOf(host->FindPane(kPaneParentFolder, 0));
    const CRect hue = RectOf(host->FindPane(kPaneHueStrip, 0));
    const CRect main = RectOf(host->FindPane(kPaneMain, 0));
    EXPECT_EQ(parent.TopLeft(), CPoint(2, 4));
    EXPECT_EQ(parent.Size(), folder);
    // With a folder button 20 high, parent.bottom is 4 + 20 = 24 and the strip starts at 28.
    EXPECT_EQ(hue.TopLeft(), CPoint(2, parent.bottom + 4));
    // The list box must clear the wider of the two panes stacked at its left, hence the larger
    // right edge.
    EXPECT_EQ(main.TopLeft(), CPoint(4 + std::max(parent.right, hue.right), 4));
    // At the left: side by side, 12 pixels apart, above the list box.
    host->HideContents();
    host->BuildPanes(kLeft);
    host->ShowContents();
    const CRect p2 = RectOf(host->FindPane(kPaneParentFolder, 0));
    const CRect h2 = RectOf(host->FindPane(kPaneHueStrip, 0));
    EXPECT_EQ(p2.TopLeft(), CPoint(2, 4));
    EXPECT_EQ(h2.TopLeft(), CPoint(p2.right + 12, 4));
    EXPECT_EQ(h2.Height(), GetHueButtonSize().cy);
    // Here the two extras share a row, so the lower bottom edge decides where the list box starts.
    EXPECT_EQ(RectOf(host->FindPane(kPaneMain, 0)).TopLeft(), CPoint(2, 4 + std::max(p2.bottom, h2.bottom)));
    // Without the extra panes the list box starts at the corner, docked at the top.
    auto plain = MakeHost(0x109);
    plain->BuildPanes(kTop);
    plain->ShowContents();
    EXPECT_EQ(RectOf(plain->FindPane(kPaneMain, 0)).TopLeft(), CPoint(2, 4));
}

TEST_F(BrowserHostTest, PanesStartBelowTheRoomOfPanesThatAreNotThere)
{
    const CSize folder = GetParentFolderButtonSize();
    const CSize strip = GetHueStripSizeFor(false);
    struct Case {
        DWORD style;
        int mainTop;
    };
    // With a folder 20 high and a strip 30 high, 0x102 and 0x502 give 4 + max(24, 30) = 34. For
    // 0x902 the strip is present and its own top offset of 4 counts too, giving 4 + max(24, 34) =
    // 38.
    const Case cases[] = {
        // Thumbnails: below the parent folder's room or the one-row strip's, the lower.
        {0x102, 4 + std::max(4 + folder.cy, strip.cy)},
        {0x502, 4 + std::max(4 + folder.cy, strip.cy)},
        {0x902, 4 + std::max(4 + folder.cy, 4 + strip.cy)},
        // Text art: below the parent folder, there or not.
        {0x10A, 4 + folder.cy + 4},
        // Item lists: at the corner.
        {0x305, 4},
    };
    for (const Case& c : cases) {
        auto host = MakeHost(c.style);
        host->BuildPanes(kLeft);
        // Both logs are shared by all rows. The previous row's host leaves its window calls and a
        // final "~" behind, which would spoil the exact comparisons below.
        tabCalls.clear();
        log.calls.clear();
        host->ShowContents();
        EXPECT_EQ(RectOf(host->FindPane(kPaneMain, 0)).TopLeft(), CPoint(2, c.mainTop))
            << std::hex << c.style;
        EXPECT_EQ(tabCalls, (QStringList{"CreateWindow", "ShowWindow"}));
        EXPECT_EQ(log.calls, QStringList{"Show"});
    }
}

TEST_F(BrowserHostTest, ControlIdsStartAt3000)
{
    auto host = MakeHost(0xD02);
    host->BuildPanes(kTop);
    // CreatePanes returns the first id still free. Ids follow their own order and not the pane
    // order: 3000 for the folder, 3001 to 3008 for the hue buttons and 3009 for the main pane,
    // although that is pane 0.
    const int next = host->LayoutStrategy().CreatePanes(*host);
    // The parent-folder button, eight hue buttons, then the main pane's scroll bar.
    EXPECT_EQ(host->FindPane(kPaneParentFolder, 0)->GetControlId(), 3000);
    EXPECT_EQ(host->FindPane(kPaneHueStrip, 0)->GetControlId(), 3001);
    EXPECT_EQ(host->FindPane(kPaneMain, 0)->GetControlId(), 3009);
    EXPECT_EQ(next, 3010);
}

TEST_F(BrowserHostTest, TheLayoutAreaIsTheWindowsOrItsClientArea)
{
    log.items = 40;
    auto host = MakeHost(0x102);
    host->BuildPanes(kLeft);
    host->ShowContents();
    host->Relayout();
    auto* main = dynamic_cast<CThumbnailPaneGroup*>(host->FindPane(kPaneMain, 0));
    ASSERT_NE(main, nullptr);
    const int columns = main->GetVisibleColumns();
    const CSize cell = GetThumbnailCellSize();
    // Up to two cell widths of the 600 pixels may stay unused, so the check doesn't depend on the
    // exact margins.
    EXPECT_GE(columns * cell.cx, 600 - 2 * cell.cx);

    CAreaWindow area;
    area.resize(600, 300);
    auto framed = MakeHost(0x102, &area);
    framed->BuildPanes(kLeft);
    framed->ShowContents();
    framed->Relayout();
    auto* inArea = dynamic_cast<CThumbnailPaneGroup*>(framed->FindPane(kPaneMain, 0));
    EXPECT_LT(inArea->GetVisibleColumns(), columns);
    // 200 is the width of the area CAreaWindow reports, 210 - 10.
    EXPECT_LE(inArea->GetVisibleColumns() * cell.cx, 200);
}

TEST_F(BrowserHostTest, SizesFollowTheFormulasOnEverySide)
{
    for (DWORD side : kSides) {
        const bool horizontal = side == kTop || side == kBottom;
        for (DWORD style : {0x102u, 0x502u, 0x902u, 0xD02u, 0xD01u, 0x109u, 0xC09u, 0x409u, 0x50Au, 0x10Au,
                            0x304u, 0x305u}) {
            // BuildPanes is not called here: Layout works out the sizes from the side and the
            // style alone.
            auto host = MakeHost(style);
            const CContentProps props(style, 0);
            CBrowserLayout& layout = host->LayoutStrategy();
            const CSize p = layout.GetParentFolderSize(side, props);
            const CSize h = layout.GetHueStripSize(side, props, false);
            const PaneSizes m = layout.GetMainPaneSizes(side, props);
            const TabSizes got = host->Layout(side);
            // An extra whose bit is not set must count as 0 by 0, because the formulas below add
            // or compare it without looking at the style again.
            EXPECT_EQ(p, style & 0x400 ? GetParentFolderButtonSize() : CSize(0, 0));
            EXPECT_EQ(h, style & 0x800 ? GetHueStripSizeFor(!horizontal) : CSize(0, 0));
            const int kind = int(style & 0xF);
            for (int full = 0; full < 2; ++full) {
                const CSize mm = full ? m.full : m.minimum;
                const CSize s = full ? got.full : got.minimum;
                CSize want;
                if (kind == 4 || kind == 5) {
                    want = CSize(mm.cx + 4, mm.cy + 6);
                } else if (kind == 10) {
                    // The folder sits above the text art, so widths compete and heights add up. A
                    // 30 by 20 folder over a 100 by 50 main pane gives 104 by 80. The 10 is added
                    // even when the folder is absent.
                    want = CSize(std::max(p.cx, mm.cx) + 4, p.cy + 10 + mm.cy);
                } else if (kind == 9 && horizontal) {
                    // At the top or bottom the extras form a column left of the list box. With a
                    // 30 by 20 folder, a 40 by 60 strip and a 100 by 50 list box, w is 44 and g is
                    // 20 + 4 + 60 = 84, so the result is 148 by 90. The gaps drop out when their
                    // extras are missing.
                    int w = std::max(p.cx, h.cx);
                    if (w)
                        w += 4;
                    const int g = p.cy && h.cy ? p.cy + 4 + h.cy : std::max(p.cy, h.cy);
                    want = CSize(w + 4 + mm.cx, std::max(mm.cy, g) + 6);
                } else {
                    // Also covers the list box at the left or right. Only the taller extra adds
                    // height and the widest single piece sets the width: the same numbers give 104
                    // by 60 + 10 + 50 = 120.
                    want = CSize(std::max({p.cx, h.cx, mm.cx}) + 4, std::max(p.cy, h.cy) + 10 + mm.cy);
                }
                EXPECT_EQ(s, want) << std::hex << style << " side " << side << " full " << full;
            }
        }
    }
    // The invert flag swaps the strip's two forms.
    auto host = MakeHost(0x802);
    EXPECT_EQ(host->LayoutStrategy().GetHueStripSize(kTop, CContentProps(0x802, 0), true),
              GetHueStripSizeFor(true));
}

TEST_F(BrowserHostTest, LinksDifferFromSoundsByTwoMoreListsAndTheirGaps)
{
    auto sounds = MakeHost(0x304);
    auto links = MakeHost(0x305);
    const int gap = GetPaneMetrics().gap.cx;
    const CSize list = GetListPaneMinSize(1);
    const TabSizes s = sounds->Layout(kTop);
    const TabSizes l = links->Layout(kTop);
    EXPECT_EQ(l.full.cy, s.full.cy);
    // Each of the two extra lists brings its own gap: lists 80 wide with a gap of 5 make links 170
    // wider. Docked at the left, the lists add height instead and the width stays equal.
    EXPECT_EQ(l.full.cx - s.full.cx, 2 * list.cx + 2 * gap);
    const TabSizes sv = sounds->Layout(kLeft);
    const TabSizes lv = links->Layout(kLeft);
    EXPECT_EQ(lv.full.cx, sv.full.cx);
    EXPECT_GT(lv.full.cy, sv.full.cy);
}

TEST_F(BrowserHostTest, MessagesGoToThePanesThenTheContents)
{
    auto host = MakeHost(0xD02);
    host->BuildPanes(kLeft);
    host->ShowContents();
    log.calls.clear();
    // No pane and no contents take the command: the window's own routing runs next.
    EXPECT_FALSE(host->OnCmdMsg(999, 0));
    EXPECT_EQ(log.calls, QStringList{"OnCommand(999)"});
    log.knowsCommands = true;
    EXPECT_TRUE(host->OnCmdMsg(999, 0));
    // A hue button's command is the strip's: the contents get the hue, not the command.
    log.calls.clear();
    // The strip's control id is that of its first button, so + 2 is the third, which stands for 90
    // degrees. The contents would still accept any command at this point, so the missing OnCommand
    // entry shows that the strip took it first.
    const UINT hueId = UINT(host->FindPane(kPaneHueStrip, 0)->GetControlId() + 2);
    EXPECT_TRUE(host->OnCmdMsg(hueId, 0));
    EXPECT_EQ(log.calls, QStringList{"SetHue(90)"});
    EXPECT_FALSE(host->OnLButtonDown(0, CPoint(-5, -5)));
    QString text;
    EXPECT_FALSE(host->GetPrompt(&window, CPoint(-100, -100), text));
}

TEST_F(BrowserHostTest, OnlyItemsThatExistReachTheContents)
{
    log.items = 3;
    auto host = MakeHost(0xD02);
    QString text;
    // With three items the valid range is 0 to 2. These values lie just below it, just past its
    // end and far beyond.
    for (int item : {-1, 3, 100}) {
        host->BeginDrag(item, -1);
        host->ActivateItem(item, -1);
        EXPECT_FALSE(host->OnItemContextMenu(0, 0, item, -1));
        EXPECT_FALSE(host->GetTooltip(text, item, -1));
    }
    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join(u' ').toStdString();
    host->BeginDrag(0, -1);
    host->ActivateItem(2, 5);
    EXPECT_TRUE(host->OnItemContextMenu(0, 0, 1, -1));
    EXPECT_TRUE(host->GetTooltip(text, 2, -1));
    // The leading 1 in the first two entries shows that the host passes its own tab along.
    EXPECT_EQ(log.calls, (QStringList{"BeginDrag(1,0,-1)", "ActivateItem(1,2,5)", "OnContextMenu(1,-1)",
                                      "GetTooltip(2)"}));
}

TEST_F(BrowserHostTest, ContentsSiteWithoutAMainPane)
{
    auto host = MakeHost(0xD02);
    // Starting at 5 shows that a failed hit test resets the item to -1 and doesn't leave the
    // caller's old value.
    int item = 5, sub = 5;
    EXPECT_FALSE(host->MainPaneHitTest(CPoint(1, 1), item, sub));
    EXPECT_EQ(item, -1);
    EXPECT_EQ(host->FindMainPaneEntry(0, 0), -1);
    EXPECT_EQ(host->GetMainPaneEntryData(0, 0), -1);
    // These three return nothing; the point is that they can be called before any pane exists.
    host->SelectMainPaneEntry(0, 0, true);
    host->RedrawMainPaneItems(0, 1, 2);
    host->RefreshPanes();
    EXPECT_EQ(host->GetRootPage(), tab.GetRootPage());
    EXPECT_EQ(host->GetTabPath(QStringLiteral("a")), tab.GetTabPath(QStringLiteral("a")));
    // Destroying the host deletes the contents last.
    host.reset();
    EXPECT_EQ(log.calls.last(), QStringLiteral("~"));
}

} // namespace
