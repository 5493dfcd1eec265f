/*
 * Runs the gallery tabs and the docked bar around them. CreateAllTabs turns content-pack items and
 * standard tabs into browsers, which the tab control owns, then builds their pictures and measures
 * them. RecalcSizes stores a minimum and a full size for each docking side, and the bar answers
 * its base class from those stored sizes, so they must be worked out again when the tabs change.
 * Changes of tab, side or bar geometry lead to MoveToFit, which places the control in the bar and
 * the current browser in the control.
 */
#include "app/ui/GalleryBar.h"

#include "common/DialogColors.h"
#include "gallery/ContentPacks.h"
#include "gallery/ui/BitmapButton.h"
#include "gallery/ui/Browser.h"
#include "imaging/LeadBitmap.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"

#include <QEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

// ---------------------------------------------------------------------------------------
// CMyTabCtrl

CMyTabCtrl::CMyTabCtrl(CGalleryBar* bar) : CMultiRowTabCtrl(bar), m_bar(bar)
{
    setObjectName(QStringLiteral("GalleryTabs"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(kFontPixels);
    font.setWeight(QFont::Normal);
    SetTabFont(font);
    SetPadding(CSize(kPadding, kPadding));
    // Moves must arrive with no button pressed, or the prompts would not follow the pointer.
    setMouseTracking(true);
    SetColorSource([this](int index, bool active) { return GetTabColor(index, active); });
    // The signal's bool pointer is dropped, so this handler never touches it; it only hides the
    // browser being left.
    connect(this, &CMultiRowTabCtrl::SelChanging, this, [this](bool*) { OnSelChanging(); });
    connect(this, &CMultiRowTabCtrl::SelChange, this, &CMyTabCtrl::OnSelChange);
}

CMyTabCtrl::~CMyTabCtrl()
{
    // Needed when the control is destroyed on its own. After the bar's destructor has emptied it,
    // this second call finds no browsers left.
    DeleteAllTabs();
}

int CMyTabCtrl::SideIndex(DWORD side)
{
    // Slot 0 serves the top side and any value not named here, including the 0 that m_side starts
    // with, so the result is always a valid index into the size arrays.
    switch (side) {
    case CFODockedBar::kBottom:
        return 1;
    case CFODockedBar::kLeft:
        return 2;
    case CFODockedBar::kRight:
        return 3;
    default:
        return 0;
    }
}

void CMyTabCtrl::InsertTab(int image, std::unique_ptr<CBrowser> browser)
{
    if (!browser)
        return;
    CBrowser* b = browser.get();
    b->SetPromptSink([this](const QString& text) { ShowPrompt(text); });
    // m_browsers owns the browser while the tab item holds only the raw pointer b. The prompt sink
    // is in place before InitializeContents, so a prompt given during filling already has
    // somewhere to go.
    m_browsers.push_back(std::move(browser));
    InsertItem(b->GetTitle(), image, b);
    b->InitializeContents();
}

CBrowser* CMyTabCtrl::GetBrowser(int index) const
{
    // The item data must be exactly the CBrowser pointer InsertTab stored, as the cast checks
    // nothing. The callers here that ask for the selected tab test the result for null.
    return static_cast<CBrowser*>(GetItemData(index < 0 ? GetCurSel() : index));
}

CBrowser* CMyTabCtrl::FindBrowser(int kind, int n)
{
    // n is counted down only on a browser of the right kind, because && stops earlier for the
    // others. With n = 1 the first match sees 1 and lowers it to 0, and the second match is
    // returned. A negative n finds nothing.
    for (int i = 0; i < GetItemCount(); ++i)
        if (CBrowser* b = GetBrowser(i); b && b->GetContentProps().GetCategory() == kind && n-- == 0)
            return b;
    return nullptr;
}

CLinkCommands* CMyTabCtrl::GetSitePageList()
{
    CBrowser* links = FindBrowser(kContentLinks, 0);
    return links ? links->GetCommandInterface() : nullptr;
}

void CMyTabCtrl::SetDockSide(DWORD side)
{
    // Only the current browser is turned at once, hidden while its orientation changes. The others
    // receive m_side in OnSelChange when they are next selected.
    if (CBrowser* current = GetCurrentBrowser()) {
        current->HideTabContents();
        current->SetOrientation(side);
        current->ShowTabContents();
    }
    m_side = side;
}

void CMyTabCtrl::OnSelChanging()
{
    if (CBrowser* current = GetCurrentBrowser())
        current->HideTabContents();
}

void CMyTabCtrl::OnSelChange()
{
    if (CBrowser* current = GetCurrentBrowser()) {
        current->SetOrientation(m_side);
        current->ShowTabContents();
    }
    // Forced, because the control's own geometry is usually unchanged here and the newly shown
    // browser must still be laid out.
    MoveToFit(true);
}

TabSizes CMyTabCtrl::CalcTabAreaSizes(DWORD side)
{
    TabSizes sizes;
    for (const auto& browser : m_browsers) {
        const TabSizes s = browser->GetTabSizes(side);
        // Width and height are maximised separately, so the result may match no single browser:
        // 120 x 80 and 90 x 100 give 120 x 100. It therefore has room for every tab.
        sizes.minimum =
            CSize(std::max(sizes.minimum.cx, s.minimum.cx), std::max(sizes.minimum.cy, s.minimum.cy));
        sizes.full = CSize(std::max(sizes.full.cx, s.full.cx), std::max(sizes.full.cy, s.full.cy));
    }
    return sizes;
}

void CMyTabCtrl::RecalcSizes()
{
    for (DWORD side :
         {CFODockedBar::kTop, CFODockedBar::kBottom, CFODockedBar::kLeft, CFODockedBar::kRight}) {
        // All four sides are measured ahead, so GetSizeForSide and GetDockedSize are plain lookups
        // that also answer for a side the bar is not docked to.
        const TabSizes s = CalcTabAreaSizes(side);
        m_minimum[size_t(SideIndex(side))] = s.minimum;
        m_docked[size_t(SideIndex(side))] = s.full;
    }
    if (CBrowser* current = GetCurrentBrowser())
        current->ResetDrawCaches();
}

CSize CMyTabCtrl::GetSizeForSide(DWORD side) const
{
    return m_minimum[size_t(SideIndex(side))];
}

CSize CMyTabCtrl::GetDockedSize(DWORD side) const
{
    return m_docked[size_t(SideIndex(side))];
}

void CMyTabCtrl::RefreshCurrent()
{
    CBrowser* current = GetCurrentBrowser();
    // With no tab selected current is null, and every browser is told it is not the current one.
    for (const auto& browser : m_browsers)
        browser->NotifyCurrent(browser.get() == current);
}

void CMyTabCtrl::DeleteAllTabs()
{
    // The order matters. The current browser is hidden while the selection still exists, all
    // contents are ended while the tabs still stand, and the items with their raw pointers go
    // before the browsers they point to are freed.
    if (CBrowser* current = GetCurrentBrowser())
        current->HideTabContents();
    for (const auto& browser : m_browsers)
        browser->TerminateContents();
    DeleteAllItems();
    m_browsers.clear();
    SetImageList({});
}

COLORREF CMyTabCtrl::GetTabColor(int index, bool active) const
{
    if (CBrowser* browser = GetBrowser(index))
        return browser->GetDialogColor(active);
    return ::GetDialogColor(active);
}

void CMyTabCtrl::BuildTabImages()
{
    SetImageList({});
    std::vector<QImage> pictures;
    // Two passes are needed: the largest picture is known only once all are loaded, and the second
    // pass pads the smaller ones to that size.
    QSize largest(0, 0);
    for (int i = 0; i < GetItemCount(); ++i) {
        QImage picture;
        if (CBrowser* browser = GetBrowser(i)) {
            const QFileInfo file(browser->GetTabBitmap());
            const std::optional<QString> found = paths::LookupPath(file.path(), file.fileName());
            CLeadBitmap bitmap;
            if (found && bitmap.Load(*found, 24, 0) == CLeadBitmap::kSuccess)
                picture = bitmap.Image().convertToFormat(QImage::Format_RGB32);
        }
        // A picture that is not found or does not load becomes plain grey, which the mask later
        // makes transparent. It takes the largest size so far, 0 x 0 if it is the first, and the
        // second pass brings it up to full size.
        if (picture.isNull()) {
            picture = QImage(largest, QImage::Format_RGB32);
            picture.fill(ToQColor(kPictureGrey));
        }
        largest = largest.expandedTo(picture.size());
        pictures.push_back(std::move(picture));
    }
    std::vector<QPixmap> images;
    for (int i = 0; i < int(pictures.size()); ++i) {
        QImage& picture = pictures[size_t(i)];
        if (picture.size() != largest) {
            QImage centred(largest, QImage::Format_RGB32);
            centred.fill(ToQColor(kPictureGrey));
            QPainter painter(&centred);
            // Centres the picture: a 32 x 20 one in a 40 x 30 frame is drawn at (4, 5).
            painter.drawImage((largest.width() - picture.width()) / 2,
                              (largest.height() - picture.height()) / 2, picture);
            // The painter must let go of the image before it is moved from.
            painter.end();
            picture = std::move(centred);
        }
        // The grey is the mask colour: it becomes transparent.
        QImage masked = picture.convertToFormat(QImage::Format_ARGB32);
        // The conversion gives every pixel full alpha, so the grey needs it too or no pixel would
        // compare equal. Only the exact grey is cleared; a near shade stays visible, and the same
        // grey inside a picture turns transparent.
        const QRgb grey = ToQRgb(kPictureGrey) | 0xFF000000u;
        for (int y = 0; y < masked.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
            for (int x = 0; x < masked.width(); ++x)
                if (row[x] == grey)
                    row[x] = 0;
        }
        images.push_back(QPixmap::fromImage(masked));
        // Picture i belongs to tab i, whatever image number InsertTab was given.
        SetItemImage(i, i);
    }
    SetImageList(std::move(images));
}

void CMyTabCtrl::MoveToFit(bool force)
{
    if (!m_bar || m_bar->width() <= 0)
        return;
    CRect control = m_bar->AdjustBarRect(false, CRect(0, 0, m_bar->width(), m_bar->height()));
    CBrowser* current = GetCurrentBrowser();
    if (!current)
        return;
    // Along the bar the control never gets smaller than the current side's minimum, even if it
    // then reaches past the bar's edge. On a vertical bar with top 10, bottom 300 and a least
    // height of 350, the bottom becomes 360.
    const CSize minimum = GetSizeForSide(m_side);
    const CSize least = CSize(m_bar->ContentToBarSize(true, minimum));
    if (CFODockedBar::IsVertical(m_side))
        control.bottom = std::max(control.bottom, control.top + least.cy);
    else
        control.right = std::max(control.right, control.left + least.cx);
    const QRect target(control.left, control.top, control.Width(), control.Height());
    // Measured from the control's own corner rather than the bar's, as the browser window is
    // placed inside the control.
    const CRect display = AdjustRect(false, CRect(0, 0, control.Width(), control.Height()));
    const QRect displayRect(display.left, display.top, display.Width(), display.Height());
    QWidget* window = current->GetWindow();
    // A browser window made since the last fit has no place yet, so it is fitted as well.
    if (!force && geometry() == target && (!window || window->geometry() == displayRect))
        return;
    // Painting is held back until both the control and the browser window have their new places,
    // so no half-moved state is drawn.
    setUpdatesEnabled(false);
    // From now on GetContentSize measures the control instead of giving the stored docked size.
    m_fitted = true;
    setGeometry(target);
    if (window)
        window->setGeometry(displayRect);
    current->RelayoutTab();
    setUpdatesEnabled(true);
    update();
}

QString CMyTabCtrl::PromptAt(const QPoint& point)
{
    CBrowser* current = GetCurrentBrowser();
    if (!current)
        return {};
    const QPoint screen = mapToGlobal(point);
    QString supplied;
    // The browser is asked first, in screen coordinates. If it supplies nothing, the description
    // of the tab under the point is used, or that of the current browser when the point is on no
    // tab.
    if (current->GetPrompt(this, CPoint(screen.x(), screen.y()), supplied))
        return supplied;
    const int under = HitTest(point);
    return (under >= 0 ? GetBrowser(under) : current)->GetDescription();
}

void CMyTabCtrl::SetPromptSink(std::function<void(const QString&)> sink)
{
    m_prompt = std::move(sink);
}

void CMyTabCtrl::ShowPrompt(const QString& text) const
{
    if (m_prompt)
        m_prompt(text);
}

void CMyTabCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // Taken here: the bar under the control has prompts of its own. Over the browser's
    // window its panes have given theirs already.
    event->accept();
    const QPoint point = event->position().toPoint();
    CBrowser* current = GetCurrentBrowser();
    if (current && current->GetWindow() && current->GetWindow()->geometry().contains(point))
        return;
    ShowPrompt(PromptAt(point));
}

// ---------------------------------------------------------------------------------------
// CGalleryBar

CGalleryBar::CGalleryBar(CDockedBarHost& host, const std::function<bool(CMyTabCtrl&)>& makeTabs)
    : CFODockedBar(host, kCaptionPromptId, kSplitterPromptId), m_tabs(std::make_unique<CMyTabCtrl>(this))
{
    setObjectName(QStringLiteral("GalleryBar"));
    m_tabs->setGeometry(0, 0, 1280, 1024);
    m_tabs->show();
    m_tabs->SetPromptSink([this](const QString& text) { Host().ShowPrompt(text); });
    // The maker's result is not looked at: after a failure the bar opens with the tabs made so
    // far.
    if (makeTabs)
        makeTabs(*m_tabs);
    // Comes after the tabs are made, so that a browser selected meanwhile is turned to the bar's
    // side.
    m_tabs->SetDockSide(GetDockSide());
    CloseButton()->installEventFilter(this);
    CloseButton()->setMouseTracking(true);
}

CGalleryBar::~CGalleryBar()
{
    m_tabs->DeleteAllTabs();
    // The control is also a child widget of the bar. Deleting it here takes it off the bar's list
    // of children, so the QWidget destructor does not delete it again.
    m_tabs.reset();
}

DWORD CGalleryBar::DockTo(DWORD side, bool force)
{
    if (!force && side == GetDockSide())
        return side;
    // The tabs learn the side first, so a MoveToFit that runs while the bar is being docked
    // already uses the new side's minimum.
    m_tabs->SetDockSide(side);
    return CFODockedBar::DockTo(side, force);
}

CSize CGalleryBar::GetDockedSize(DWORD side) const
{
    // Gives the full size for the side; GetSizeForSide below gives the minimum.
    return m_tabs->GetDockedSize(side);
}

CSize CGalleryBar::GetSizeForSide(DWORD side) const
{
    return m_tabs->GetSizeForSide(side);
}

CSize CGalleryBar::GetContentSize() const
{
    // Until the tab control has been fitted to the bar it still has the size it was made
    // with, which says nothing about the bar.
    if (!m_tabs->IsFitted())
        return GetDockedSize(GetDockSide());
    return m_tabs->AdjustRect(false, GetContentRect()).Size();
}

CRect CGalleryBar::ControlToContentRect(const CRect& rect) const
{
    return m_tabs->DisplayRectFor(rect);
}

CRect CGalleryBar::AdjustContentRect(bool inflate, const CRect& rect) const
{
    return m_tabs->AdjustRect(inflate, rect);
}

CRect CGalleryBar::GetContentRect() const
{
    const QRect g = m_tabs->geometry();
    // Right and bottom lie one past the last pixel: x 4 and width 100 give 104, where
    // QRect::right() would give 103.
    return CRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
}

void CGalleryBar::OnBarGeometryChanged()
{
    if (m_tabs && width() > 0 && height() > 0)
        m_tabs->MoveToFit(false);
}

void CGalleryBar::moveEvent(QMoveEvent* event)
{
    CFODockedBar::moveEvent(event);
    // The test covers moves that arrive after the destructor has reset the control. An unforced
    // fit returns early when nothing has changed place.
    if (m_tabs)
        m_tabs->MoveToFit(false);
}

bool CGalleryBar::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed here; whether it goes on to the button is left to the base class.
    if (watched == CloseButton() && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove))
        ShowPrompt(kCloseBoxPromptId);
    return CFODockedBar::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Making the tabs

namespace gallery_tabs {

bool CreateAllTabs(CMyTabCtrl& tabs)
{
    CContentPackInfo packs;
    return CreateAllTabs(tabs, packs);
}

bool CreateAllTabs(CMyTabCtrl& tabs, CContentPackInfo& packs)
{
    // Old tabs go first, so calling this again replaces the galleries rather than adding a second
    // set.
    tabs.DeleteAllTabs();
    bool made = true;
    try {
        packs.LoadPrefs();
        // The order of this list is the order of the first tabs, whatever order the packs are
        // visited in.
        constexpr int kPriority[] = {kContentBackgrounds, kContentButtons, kContentListBox, kContentSigns};
        const CContentItem* recorded[std::size(kPriority)] = {};
        const auto priorityOf = [&](int category) {
            const auto* it = std::find(std::begin(kPriority), std::end(kPriority), category);
            return it == std::end(kPriority) ? -1 : int(it - std::begin(kPriority));
        };
        CContentPackIterator it(packs);
        // A later item overwrites an earlier one of the same category. If two button items are
        // visited, the second gets the tab and the first gets none, since the loop for the rest
        // skips these four categories.
        for (const CContentItem* item = it.First(); item; item = it.Next())
            if (item->GetContentProps().HasTabProperties())
                if (const int p = priorityOf(item->GetContentProps().GetCategory()); p >= 0)
                    recorded[p] = item;
        int image = 0;
        // Image numbers count up with the tabs, in the order in which BuildTabImages later lists
        // the pictures.
        const auto append = [&](const CBrowserTabInfo& info) {
            tabs.InsertTab(image++, CreateGalleryBrowser(info, &tabs));
        };
        for (const CContentItem* item : recorded)
            if (item)
                append(CBrowserTabInfo(packs, *item));
        for (const CContentItem* item = it.First(); item; item = it.Next())
            if (item->GetContentProps().HasTabProperties() &&
                priorityOf(item->GetContentProps().GetCategory()) < 0)
                append(CBrowserTabInfo(packs, *item));
        for (int standard = 0; standard < CBrowserTabInfo::kStandardTabCount; ++standard)
            append(CBrowserTabInfo(standard));
        // Waits for the last tab because the common picture size depends on all of them. An
        // exception before this point skips it.
        tabs.BuildTabImages();
    } catch (const CException&) {
        made = false;
    } catch (const std::exception&) {
        made = false;
    }
    // Even after a failure the bar needs its sizes.
    tabs.RecalcSizes();
    return made;
}

} // namespace gallery_tabs
