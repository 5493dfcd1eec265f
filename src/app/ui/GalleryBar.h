// The gallery bar: a docked bar holding one tab control whose tabs are the galleries, one
// gallery browser per tab, made from the installed content packs and the five standard
// tabs. The tab control keeps the browsers, builds the tab pictures, answers the bar's size
// questions for each docking side, and fits the current browser into its display area. The
// rest of the program reaches the galleries through CGalleryTabSet.
#pragma once

#include "app/ui/DockedBar.h"
#include "app/ui/MultiRowTabCtrl.h"
#include "gallery/BrowserTabInfo.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CBrowser;
class CContentPackInfo;
class CLinkCommands;

// What the main frame asks of the galleries.
class CGalleryTabSet {
  public:
    virtual ~CGalleryTabSet() = default;
    // Measures every tab for every docking side again.
    virtual void RecalcSizes() = 0;
    // Fits the tab control to the bar and the current browser to its display area.
    virtual void MoveToFit(bool force) = 0;
    // The n-th browser (from 0), in tab order, of that content kind; nullptr when none.
    virtual CBrowser* FindBrowser(int kind, int n) = 0;
    virtual CBrowser* GetCurrentBrowser() = 0;
    // The Links gallery's command interface, or nullptr.
    virtual CLinkCommands* GetSitePageList() = 0;
    // Tells every browser whether it is the current one.
    virtual void RefreshCurrent() = 0;
};

class CGalleryBar;

class CMyTabCtrl : public CMultiRowTabCtrl, public CGalleryTabSet {
    Q_OBJECT
  public:
    static constexpr int kFontPixels = 11;
    static constexpr int kPadding = 3;
    static constexpr COLORREF kPictureGrey = RGB(200, 200, 200);

    explicit CMyTabCtrl(CGalleryBar* bar);
    ~CMyTabCtrl() override;

    // Appends a tab for the browser (nothing without one) and fills its contents.
    void InsertTab(int image, std::unique_ptr<CBrowser> browser);
    // index -1: the selected tab.
    CBrowser* GetBrowser(int index) const;
    void SetDockSide(DWORD side);
    DWORD GetDockSide() const { return m_side; }
    void OnSelChange();
    void OnSelChanging();
    TabSizes CalcTabAreaSizes(DWORD side);
    CSize GetSizeForSide(DWORD side) const;
    CSize GetDockedSize(DWORD side) const;
    void DeleteAllTabs();
    void BuildTabImages();
    // The label colour of a tab (-1: the selected one).
    COLORREF GetTabColor(int index, bool active) const;
    // The status-bar prompt for a point of the control.
    QString PromptAt(const QPoint& point);
    // Where the prompts go.
    void SetPromptSink(std::function<void(const QString&)> sink);
    // Whether MoveToFit has placed the control in its bar yet.
    bool IsFitted() const { return m_fitted; }

    // ---- CGalleryTabSet ----
    void RecalcSizes() override;
    void MoveToFit(bool force) override;
    CBrowser* FindBrowser(int kind, int n) override;
    CBrowser* GetCurrentBrowser() override { return GetBrowser(-1); }
    CLinkCommands* GetSitePageList() override;
    void RefreshCurrent() override;

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    static int SideIndex(DWORD side);
    void ShowPrompt(const QString& text) const;

    CGalleryBar* m_bar; // not owned: the parent
    std::vector<std::unique_ptr<CBrowser>> m_browsers;
    std::array<CSize, 4> m_minimum{};
    std::array<CSize, 4> m_docked{};
    DWORD m_side = 0;
    bool m_fitted = false;
    std::function<void(const QString&)> m_prompt;
};

class CGalleryBar : public CFODockedBar, public CGalleryTabSet {
    Q_OBJECT
  public:
    static constexpr UINT kViewCommand = 32784;
    static constexpr UINT kCaptionPromptId = 100;
    static constexpr UINT kSplitterPromptId = 122;
    static constexpr UINT kCloseBoxPromptId = 124;
    static constexpr int kTabControlId = 105;

    // Makes the tab control and fills it through the tab maker (none: no tabs).
    CGalleryBar(CDockedBarHost& host, const std::function<bool(CMyTabCtrl&)>& makeTabs);
    ~CGalleryBar() override;

    CMyTabCtrl& Tabs() const { return *m_tabs; }

    UINT GetViewCommandId() const override { return kViewCommand; }
    DWORD DockTo(DWORD side, bool force) override;
    CSize GetDockedSize(DWORD side) const override;
    CSize GetSizeForSide(DWORD side) const override;
    CSize GetContentSize() const override;
    CRect ControlToContentRect(const CRect& rect) const override;
    CRect AdjustContentRect(bool inflate, const CRect& rect) const override;
    CRect GetContentRect() const override;

    // ---- CGalleryTabSet: the tab control's ----
    void RecalcSizes() override { m_tabs->RecalcSizes(); }
    void MoveToFit(bool force) override { m_tabs->MoveToFit(force); }
    CBrowser* FindBrowser(int kind, int n) override { return m_tabs->FindBrowser(kind, n); }
    CBrowser* GetCurrentBrowser() override { return m_tabs->GetCurrentBrowser(); }
    CLinkCommands* GetSitePageList() override { return m_tabs->GetSitePageList(); }
    void RefreshCurrent() override { m_tabs->RefreshCurrent(); }

  protected:
    void OnBarGeometryChanged() override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<CMyTabCtrl> m_tabs;
};

namespace gallery_tabs {

// Fills the tab control: a tab per shown content-pack item with tab properties (first the
// page backgrounds, buttons, list-box and signs galleries, one of each, the last visited;
// then the rest in visiting order), then the five standard tabs; then the pictures and the
// sizes. false when making the tabs failed part way (the tabs made so far stay).
bool CreateAllTabs(CMyTabCtrl& tabs);
bool CreateAllTabs(CMyTabCtrl& tabs, CContentPackInfo& packs);

} // namespace gallery_tabs
