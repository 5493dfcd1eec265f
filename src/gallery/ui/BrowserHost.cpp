/*
 * Joins the contents of one gallery tab to the panes that show them. The content category picks a
 * layout strategy once, in the constructor, and the pane classes at each BuildPanes; the layout
 * then places the panes in CreatePanes and predicts the tab's size in GetSizes, which works from
 * the properties alone and needs no panes. Panes ask the host for items, text and drawing, and the
 * host passes this on to the contents; the contents in turn reach the main pane through the host.
 * Commands and mouse input go to the panes in list order. BuildPanes must precede ShowContents,
 * which creates the windows.
 */
#include "gallery/ui/BrowserHost.h"

#include "gallery/ui/HueButtonPane.h"
#include "gallery/ui/ListBoxPane.h"
#include "gallery/ui/PaneMetrics.h"

#include <QWidget>
#include <algorithm>

namespace {

int Kind(const CContentProps& props)
{
    return props.GetCategory();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Layout strategies

bool CBrowserLayout::IsHorizontalDock(DWORD dockStyle)
{
    return dockStyle == kDockTop || dockStyle == kDockBottom;
}

CSize CBrowserLayout::GetHueStripSize(DWORD dockStyle, const CContentProps& props, bool invert)
{
    // A tab without the strip counts as size zero, which lets the GetSizes methods add up without
    // asking whether the pane exists.
    if (!props.HasTabProperty(CContentProps::kTabHueButtons))
        return CSize(0, 0);
    // With invert false this is true for a side dock and false for top or bottom; invert true
    // swaps the two.
    const bool twoColumns = IsHorizontalDock(dockStyle) == invert;
    return GetHueStripSizeFor(twoColumns);
}

CSize CBrowserLayout::GetParentFolderSize(DWORD, const CContentProps& props)
{
    if (!props.HasTabProperty(CContentProps::kTabParentFolderPane))
        return CSize(0, 0);
    return GetParentFolderButtonSize();
}

PaneSizes CBrowserLayout::GetMainPaneSizes(DWORD dockStyle, const CContentProps& props)
{
    const bool horizontal = IsHorizontalDock(dockStyle);
    const int thumbnails = ThumbnailSizePreference();
    // The cases mirror the pane classes chosen in BuildPanes, so a category added there needs its
    // size here as well, or it is measured as a thumbnail group.
    switch (Kind(props)) {
    case kContentLinks:
        return GetItemListGroupSizes(3, horizontal, thumbnails);
    case kContentSounds:
        return GetItemListGroupSizes(1, horizontal, thumbnails);
    case kContentListBox:
        return CListBoxPane::GetSizes(thumbnails);
    case kContentButtons:
        return GetCellGroupSizes(ButtonCellSize(thumbnails, GetPaneMetrics()), horizontal, thumbnails);
    default: // text art uses the thumbnail cell
        return GetCellGroupSizes(ThumbnailCellSize(thumbnails), horizontal, thumbnails);
    }
}

int CBrowserLayout::CreatePane(CRectPane& pane, CBrowserHost& host, CPoint origin, int id, CRect& rect)
{
    // Create's result is added to the id, so the next pane starts its control ids where this one
    // stopped. The pane's rectangle is read back afterwards because the callers place the
    // following pane by it.
    id += pane.Create(host.GetWindow(), origin, id);
    pane.GetRect(rect);
    return id;
}

// Puts the parent-folder button at the top left, the hue strip 12 pixels to its right, and the
// main pane below the lower of the two. With bottoms at 24 and 30 the main pane starts at y = 4 +
// 30 = 34.
int CThumbnailLayout::CreatePanes(CBrowserHost& host)
{
    int id = kFirstControlId;
    // Starts out as the button's standard place, so a tab without the button still keeps that
    // height free above the main pane.
    CRect parentRect(CPoint(2, 4), GetParentFolderButtonSize());
    CRectPane* parent = host.FindPane(kPaneParentFolder, 0);
    if (parent)
        id = CreatePane(*parent, host, CPoint(2, 4), id, parentRect);
    CRect hueRect(CPoint(0, 0), GetHueStripSizeFor(false));
    if (CRectPane* hue = host.FindPane(kPaneHueStrip, 0))
        id = CreatePane(*hue, host, parent ? CPoint(parentRect.right + 12, 4) : CPoint(2, 4), id, hueRect);
    CRect mainRect;
    if (CRectPane* main = host.FindPane(kPaneMain, 0))
        id =
            CreatePane(*main, host, CPoint(2, 4 + std::max(parentRect.bottom, hueRect.bottom)), id, mainRect);
    return id;
}

// The 4 in the width is a margin of 2 on each side. The 10 in the height is 4 above the top row, 4
// between it and the main pane and 2 below. With a 20 x 20 button, no strip and a main pane of 100
// x 200 the tab needs 104 x 230.
TabSizes CThumbnailLayout::GetSizes(DWORD dockStyle, const CContentProps& props)
{
    const CSize p = GetParentFolderSize(dockStyle, props);
    const CSize h = GetHueStripSize(dockStyle, props, false);
    const PaneSizes m = GetMainPaneSizes(dockStyle, props);
    const auto size = [&](CSize main) {
        return CSize(std::max({p.cx, h.cx, main.cx}) + 4, std::max(p.cy, h.cy) + 10 + main.cy);
    };
    return {size(m.minimum), size(m.full)};
}

// For a top or bottom dock, stacks the parent-folder button and the hue strip in a left column and
// puts the main pane beside them, which saves height. A side dock uses the thumbnail arrangement.
// The orientation read here is the one BuildPanes stored.
int CListBoxLayout::CreatePanes(CBrowserHost& host)
{
    if (host.GetOrientation() != kPaneHorizontal)
        return CThumbnailLayout::CreatePanes(host);
    int id = kFirstControlId;
    CRect parentRect;
    CRectPane* parent = host.FindPane(kPaneParentFolder, 0);
    if (parent)
        id = CreatePane(*parent, host, CPoint(2, 4), id, parentRect);
    CRect hueRect;
    CRectPane* hue = host.FindPane(kPaneHueStrip, 0);
    if (hue)
        id = CreatePane(*hue, host, parent ? CPoint(2, parentRect.bottom + 4) : CPoint(2, 4), id, hueRect);
    CRect mainRect;
    if (CRectPane* main = host.FindPane(kPaneMain, 0)) {
        // The main pane clears the wider of the two: right edges at 30 and 50 put it at x = 54.
        // With neither pane present it takes the corner itself.
        const CPoint origin =
            !parent && !hue ? CPoint(2, 4) : CPoint(4 + std::max(parentRect.right, hueRect.right), 4);
        id = CreatePane(*main, host, origin, id, mainRect);
    }
    return id;
}

// Measures the side-by-side arrangement of CreatePanes and, like it, leaves a side dock to the
// base class.
TabSizes CListBoxLayout::GetSizes(DWORD dockStyle, const CContentProps& props)
{
    if (!IsHorizontalDock(dockStyle))
        return CThumbnailLayout::GetSizes(dockStyle, props);
    const CSize p = GetParentFolderSize(dockStyle, props);
    const CSize h = GetHueStripSize(dockStyle, props, false);
    const PaneSizes m = GetMainPaneSizes(dockStyle, props);
    int w = std::max(p.cx, h.cx);
    // The gap between the left column and the main pane is charged only when there is a column.
    if (w != 0)
        w += 4;
    // Height of the left column, with a gap of 4 when both panes are there. A 20 x 20 button over
    // a 40 x 60 strip gives w = 44 and g = 84; a main pane of 100 x 70 then makes a tab of 148 x
    // 90.
    const int g = p.cy != 0 && h.cy != 0 ? p.cy + 4 + h.cy : std::max(p.cy, h.cy);
    const auto size = [&](CSize main) { return CSize(w + 4 + main.cx, std::max(main.cy, g) + 6); };
    return {size(m.minimum), size(m.full)};
}

// Has just the parent-folder button above the main pane. As the button's rectangle is preset, the
// main pane's place is the same with or without that pane.
int CTextArtLayout::CreatePanes(CBrowserHost& host)
{
    int id = kFirstControlId;
    CRect parentRect(CPoint(2, 4), GetParentFolderButtonSize());
    if (CRectPane* parent = host.FindPane(kPaneParentFolder, 0))
        id = CreatePane(*parent, host, CPoint(2, 4), id, parentRect);
    CRect mainRect;
    if (CRectPane* main = host.FindPane(kPaneMain, 0))
        id = CreatePane(*main, host, CPoint(2, parentRect.bottom + 4), id, mainRect);
    return id;
}

TabSizes CTextArtLayout::GetSizes(DWORD dockStyle, const CContentProps& props)
{
    const CSize p = GetParentFolderSize(dockStyle, props);
    const PaneSizes m = GetMainPaneSizes(dockStyle, props);
    // The 10 is again 4 above the button, 4 below it and 2 under the main pane.
    const auto size = [&](CSize main) { return CSize(std::max(p.cx, main.cx) + 4, p.cy + 10 + main.cy); };
    return {size(m.minimum), size(m.full)};
}

// The main pane is placed alone; GetSizes below adds its margins, 2 at the left, right and bottom
// and 4 at the top.
int CItemListLayout::CreatePanes(CBrowserHost& host)
{
    int id = kFirstControlId;
    CRect mainRect;
    if (CRectPane* main = host.FindPane(kPaneMain, 0))
        id = CreatePane(*main, host, CPoint(2, 4), id, mainRect);
    return id;
}

TabSizes CItemListLayout::GetSizes(DWORD dockStyle, const CContentProps& props)
{
    const PaneSizes m = GetMainPaneSizes(dockStyle, props);
    const auto size = [](CSize main) { return CSize(main.cx + 4, main.cy + 6); };
    return {size(m.minimum), size(m.full)};
}

// ---------------------------------------------------------------------------------------
// The host

CBrowserHost::CBrowserHost(const CContentProps& props, std::function<QWidget*()> window, CBrowserTab* tab)
    : m_pTab(tab), m_window(std::move(window)), m_props(props)
{
    // The contents receive the host as their site while it is still under construction: there are
    // no panes and no layout yet, so a call back for the main pane finds none.
    m_contents = browser_contents::Create(m_props, this);
    switch (Kind(m_props)) {
    case kContentSounds:
    case kContentLinks:
        m_layout = std::make_unique<CItemListLayout>();
        break;
    case kContentListBox:
        m_layout = std::make_unique<CListBoxLayout>();
        break;
    case kContentText:
        m_layout = std::make_unique<CTextArtLayout>();
        break;
    default:
        m_layout = std::make_unique<CThumbnailLayout>();
        break;
    }
}

CBrowserHost::~CBrowserHost()
{
    // Panes hold a pointer to the host and reach the contents through it, so they must go before
    // the contents do.
    m_panes.clear();
    m_layout.reset();
    m_contents.reset();
}

// Returns whether the orientation differs from the stored one. Top and bottom count as the same,
// so moving between them reports no change.
bool CBrowserHost::SetDockOrientation(DWORD dockStyle)
{
    const int orientation = CBrowserLayout::IsHorizontalDock(dockStyle) ? kPaneHorizontal : kPaneVertical;
    const bool changed = orientation != m_nOrientation;
    m_nOrientation = orientation;
    return changed;
}

void CBrowserHost::BuildPanes(DWORD dockStyle)
{
    // Has to come first, because the pane constructors below take the stored orientation.
    SetDockOrientation(dockStyle);
    // Ends the old pane objects and so every pointer handed out by RoutedPanes. A router still
    // holding them must be gone or be given the new list.
    m_panes.clear();
    // The main pane is pushed first, which makes it the first to be offered a message. No window
    // is made here; that waits for ShowContents.
    switch (Kind(m_props)) {
    case kContentSounds:
    case kContentLinks:
        m_panes.push_back(std::make_unique<CItemListPaneGroup>(this, m_nOrientation));
        break;
    case kContentListBox:
        m_panes.push_back(std::make_unique<CListBoxPane>(this, m_nOrientation));
        break;
    case kContentText:
        m_panes.push_back(std::make_unique<CTextArtPaneGroup>(this, m_nOrientation));
        break;
    case kContentButtons:
        m_panes.push_back(std::make_unique<CCellPaneGroup>(this, m_nOrientation));
        break;
    default:
        m_panes.push_back(std::make_unique<CThumbnailPaneGroup>(this, m_nOrientation));
        break;
    }
    if (m_props.HasTabProperty(CContentProps::kTabHueButtons)) {
        // The column form goes with the left column that CListBoxLayout builds for a top or bottom
        // dock; elsewhere the strip is a row.
        if (Kind(m_props) == kContentListBox && m_nOrientation == kPaneHorizontal)
            m_panes.push_back(std::make_unique<CHueButtonColumns>(this));
        else
            m_panes.push_back(std::make_unique<CHueButtonRow>(this));
    }
    if (m_props.HasTabProperty(CContentProps::kTabParentFolderPane))
        m_panes.push_back(std::make_unique<CParentFolderPane>(this));
}

void CBrowserHost::HideContents()
{
    // The pane objects stay in the list after Destroy; BuildPanes or the destructor removes them.
    for (const auto& pane : m_panes)
        pane->Destroy();
    m_contents->Hide();
}

void CBrowserHost::Populate()
{
    m_contents->Populate();
}

void CBrowserHost::Clear()
{
    m_contents->Clear();
}

// Does nothing while the tab has no window. Of the panes only the main one is laid out again; the
// others keep the places CreatePanes gave them.
void CBrowserHost::Relayout()
{
    QWidget* window = GetWindow();
    if (!window)
        return;
    CRect area;
    // A window may restrict the area by also implementing CLayoutAreaProvider. The window of a
    // CGalleryBrowser does not, so there the cast gives nullptr and the whole window is used.
    auto* provider = dynamic_cast<CLayoutAreaProvider*>(window);
    if (!provider || !provider->GetLayoutArea(area))
        area = CRect(0, 0, window->width(), window->height());
    if (CChildPane* main = MainPane())
        main->Layout(window, area);
}

void CBrowserHost::ShowContents()
{
    // The window must exist before the layout runs, since each pane is created with GetWindow() as
    // its parent. Without a tab, the window function given to the constructor has to supply one
    // already.
    if (m_pTab)
        m_pTab->CreateTabWindow();
    m_layout->CreatePanes(*this);
    m_contents->Show();
    // Shown last, so the user does not see the panes appear one by one.
    if (m_pTab)
        m_pTab->ShowTabWindow();
}

TabSizes CBrowserHost::Layout(DWORD dockStyle)
{
    return m_layout->GetSizes(dockStyle, m_props);
}

CLinkCommands* CBrowserHost::GetCommandInterface()
{
    return m_contents->GetCommandInterface();
}

void CBrowserHost::ResetDrawCaches()
{
    m_contents->ResetDrawCaches();
}

std::vector<CBrowserPane*> CBrowserHost::RoutedPanes()
{
    std::vector<CBrowserPane*> panes;
    for (const auto& pane : m_panes)
        panes.push_back(pane.get());
    // The fallback comes last so that the contents are offered what no pane took. The list holds
    // plain pointers; the host keeps ownership.
    panes.push_back(&m_fallback);
    return panes;
}

// ---- message routing

template <typename Call> bool CBrowserHost::OfferPanes(Call call)
{
    // Stops at the first pane that takes the message; later panes never see it.
    for (const auto& pane : m_panes)
        if (call(*pane))
            return true;
    return false;
}

bool CBrowserHost::OnCmdMsg(UINT id, int code)
{
    // The contents are asked only when every pane has declined.
    return OfferPanes([&](CRectPane& p) { return p.OnCmdMsg(id, code); }) || m_contents->OnCommand(id, code);
}

bool CBrowserHost::OnLButtonDblClk(UINT flags, CPoint point)
{
    // Mouse and scroll input ends with the panes: unlike commands and context menus it is not
    // passed on to the contents.
    return OfferPanes([&](CRectPane& p) { return p.OnLButtonDblClk(flags, point); });
}

bool CBrowserHost::OnLButtonDown(UINT flags, CPoint point)
{
    return OfferPanes([&](CRectPane& p) { return p.OnLButtonDown(flags, point); });
}

bool CBrowserHost::OnHScroll(int code, int position, QScrollBar* bar)
{
    return OfferPanes([&](CRectPane& p) { return p.OnHScroll(code, position, bar); });
}

bool CBrowserHost::OnVScroll(int code, int position, QScrollBar* bar)
{
    return OfferPanes([&](CRectPane& p) { return p.OnVScroll(code, position, bar); });
}

bool CBrowserHost::OnContextMenu(QWidget* window, CPoint screenPoint)
{
    return OfferPanes([&](CRectPane& p) { return p.OnContextMenu(window, screenPoint); }) ||
           m_contents->OnWindowContextMenu(window, screenPoint.x, screenPoint.y);
}

bool CBrowserHost::GetPrompt(QWidget* window, CPoint screenPoint, QString& text)
{
    return OfferPanes([&](CRectPane& p) { return p.GetPrompt(window, screenPoint, text); });
}

// Stands in for the contents in the list of RoutedPanes, as they are not a pane themselves. It
// makes the same calls as the last step of the host's own routing.
bool CBrowserHost::CContentsFallback::OnCmdMsg(UINT id, int code)
{
    return m_host.m_contents->OnCommand(id, code);
}

bool CBrowserHost::CContentsFallback::OnContextMenu(QWidget* window, CPoint screenPoint)
{
    return m_host.m_contents->OnWindowContextMenu(window, screenPoint.x, screenPoint.y);
}

// ---- CPaneContainer

CRectPane* CBrowserHost::FindPane(int paneType, int n)
{
    // n is counted down only on a pane of the right type, because the type is tested first: n = 0
    // finds the first match, n = 1 the second.
    for (const auto& pane : m_panes)
        if (pane->GetPaneType() == paneType && n-- == 0)
            return pane.get();
    return nullptr;
}

CChildPane* CBrowserHost::MainPane()
{
    // Null before BuildPanes, and also when the main pane is not a CChildPane, so each caller
    // tests the result.
    return dynamic_cast<CChildPane*>(FindPane(kPaneMain, 0));
}

// ---- CBrowserItemSource

bool CBrowserHost::IsItem(int item)
{
    // Turns away -1 and indexes beyond the present count, such as one kept from before the list
    // shrank.
    return item >= 0 && item < m_contents->GetItemCount();
}

int CBrowserHost::GetItemCount()
{
    return m_contents->GetItemCount();
}

int CBrowserHost::GetLayoutHint()
{
    return m_contents->GetLayoutHint();
}

void CBrowserHost::SetScrollPosition(int position)
{
    m_contents->SetScrollPosition(position);
}

int CBrowserHost::GetScrollPosition()
{
    return m_contents->GetScrollPosition();
}

void CBrowserHost::GetItemText(QString& text, int list)
{
    text = m_contents->GetListName(list);
}

void CBrowserHost::GetItemSubText(QString& text, int list, int entry)
{
    text = m_contents->GetEntryText(list, entry);
}

int CBrowserHost::GetItemValue(int list)
{
    return m_contents->GetEntryCount(list);
}

void CBrowserHost::DrawItem(QPainter& painter, const CRect& rect, int item, ItemDrawKind kind,
                            const ListDrawInfo* info)
{
    m_contents->DrawItem(painter, rect, item, kind, info);
}

void CBrowserHost::BeginDrag(int item, int entry)
{
    // An index that is no longer an item is dropped silently, so the contents see valid items
    // here.
    if (IsItem(item))
        m_contents->BeginDrag(m_pTab, item, entry);
}

void CBrowserHost::ActivateItem(int item, int entry)
{
    if (IsItem(item))
        m_contents->ActivateItem(m_pTab, item, entry);
}

int CBrowserHost::CompareItems(int list, int entry1, int entry2)
{
    return m_contents->CompareItems(list, entry1, entry2);
}

bool CBrowserHost::OnItemContextMenu(int x, int y, int item, int entry)
{
    // The range test comes first, so the contents are not asked about a point outside the items.
    return IsItem(item) && m_contents->OnContextMenu(x, y, item, entry);
}

bool CBrowserHost::GetTooltip(QString& text, int item, int entry)
{
    return IsItem(item) && m_contents->GetTooltip(text, item, entry);
}

// ---- hue and folders

void CBrowserHost::SetHue(int hue)
{
    // The contents take the new hue before the main pane is invalidated, so the repaint already
    // uses it.
    m_contents->SetHue(hue);
    if (CChildPane* main = MainPane())
        main->InvalidateAll();
}

int CBrowserHost::GetHue()
{
    return m_contents->GetHue();
}

void CBrowserHost::GoUp(int levels)
{
    // Changes the level in the contents only; no pane is refreshed by this call.
    m_contents->GoUp(levels);
}

void CBrowserHost::GetLevel(QString& name, int& depth)
{
    m_contents->GetLevel(name, depth);
}

// ---- CContentsSite

void CBrowserHost::RefreshPanes()
{
    // The main pane is laid out for the current contents before the refresh reaches all panes, the
    // button and strip included.
    Relayout();
    for (const auto& pane : m_panes)
        pane->Refresh(-1, -1);
}

QString CBrowserHost::GetTabPath(const QString& part)
{
    // A host made without a tab has no path and answers with an empty string.
    return m_pTab ? m_pTab->GetTabPath(part) : QString();
}

QString CBrowserHost::GetRootPage()
{
    return m_pTab ? m_pTab->GetRootPage() : QString();
}

void CBrowserHost::RedrawMainPaneItems(int item, int low, int high)
{
    if (CChildPane* main = MainPane())
        main->Refresh(item, int((DWORD(high) & 0xFFFF) << 16 | (DWORD(low) & 0xFFFF)));
}

void CBrowserHost::SelectMainPaneEntry(int item, int value, bool byRow)
{
    if (CChildPane* main = MainPane())
        main->SelectEntry(item, value, byRow);
}

int CBrowserHost::FindMainPaneEntry(int item, int value)
{
    CChildPane* main = MainPane();
    // Without a main pane the answer is -1, as it is for the entry data below.
    return main ? main->FindEntry(item, value) : -1;
}

int CBrowserHost::GetMainPaneEntryData(int item, int row)
{
    CChildPane* main = MainPane();
    return main ? main->GetEntryData(item, row) : -1;
}

bool CBrowserHost::MainPaneHitTest(CPoint point, int& item, int& subItem)
{
    CChildPane* main = MainPane();
    if (!main) {
        // Both outputs are set even on failure, so a caller that ignores the result does not read
        // leftovers.
        item = subItem = -1;
        return false;
    }
    return main->HitTest(point, item, subItem);
}
