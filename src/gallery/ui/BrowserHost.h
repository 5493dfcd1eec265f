// CBrowserHost: the hub of one gallery view. It joins a contents source (the items), the
// panes that show them and a layout strategy that places the panes in a window, all picked
// from the gallery's content kind; it offers each side a small interface of its own and
// forwards every call from one side to the other.
//
// By kind: 4 sounds and 5 links: item lists (CItemListLayout); 9: the list box
// (CListBoxLayout); 10 text: text-art cells (CTextArtLayout); 1 buttons: button cells; any
// other: thumbnails (both CThumbnailLayout). Tab property 0x800 adds the hue strip (two
// columns for kind 9 docked at the top or bottom, else one row), 0x400 the parent-folder
// pane. Panes are made main pane, hue strip, parent-folder pane; control ids from 3000.
//
// Sizes per docking side, with P the parent-folder pane, H the hue strip, M the main pane:
//   thumbnails (and the list box at the left or right): width max(P, H, M) + 4,
//       height max(P, H) + 10 + M
//   list box at the top or bottom: W = max(P, H) (+ 4 when not 0); G = P + 4 + H when both
//       are there, else the larger; width W + 4 + M, height max(M, G) + 6
//   text art: width max(P, M) + 4, height P + 10 + M
//   item lists: width M + 4, height M + 6
#pragma once

#include "common/ContentProps.h"
#include "gallery/BrowserContents.h"
#include "gallery/BrowserTabInfo.h"
#include "gallery/ui/BrowserPane.h"
#include "gallery/ui/PaneGroup.h"
#include "gallery/ui/PaneOwner.h"

#include <functional>
#include <memory>
#include <vector>

class CBrowserHost;

// What the tab window hands its host.
class CBrowserMessageRouter {
  public:
    virtual ~CBrowserMessageRouter() = default;
    // Each returns true when a pane (or, for commands and context menus, the contents) took it.
    virtual bool OnCmdMsg(UINT id, int code) = 0;
    virtual bool OnLButtonDblClk(UINT flags, CPoint point) = 0;
    virtual bool OnLButtonDown(UINT flags, CPoint point) = 0;
    virtual bool OnHScroll(int code, int position, QScrollBar* bar) = 0;
    virtual bool OnVScroll(int code, int position, QScrollBar* bar) = 0;
    virtual bool OnContextMenu(QWidget* window, CPoint screenPoint) = 0;
    virtual bool GetPrompt(QWidget* window, CPoint screenPoint, QString& text) = 0;
};

// A window that says which part of it the panes may use (a wizard page does; a tab window
// does not and the panes get its whole client area).
class CLayoutAreaProvider {
  public:
    virtual ~CLayoutAreaProvider() = default;
    // true when the area (client coordinates) was written.
    virtual bool GetLayoutArea(CRect& area) = 0;
};

class CBrowserLayout {
  public:
    virtual ~CBrowserLayout() = default;
    // Creates the host's panes in its window; returns the next free control id.
    virtual int CreatePanes(CBrowserHost& host) = 0;
    virtual TabSizes GetSizes(DWORD dockStyle, const CContentProps& props) = 0;
    // (0, 0) without the hue buttons; one row at the top or bottom, else two columns;
    // invert swaps the two.
    virtual CSize GetHueStripSize(DWORD dockStyle, const CContentProps& props, bool invert);
    // (0, 0) without the parent-folder pane.
    virtual CSize GetParentFolderSize(DWORD dockStyle, const CContentProps& props);
    virtual PaneSizes GetMainPaneSizes(DWORD dockStyle, const CContentProps& props);

    static constexpr int kFirstControlId = 3000;
    // The toolkit's alignment values of the docking sides.
    static constexpr DWORD kDockLeft = 0x1000;
    static constexpr DWORD kDockTop = 0x2000;
    static constexpr DWORD kDockRight = 0x4000;
    static constexpr DWORD kDockBottom = 0x8000;
    static bool IsHorizontalDock(DWORD dockStyle);

  protected:
    // Creates the pane at the origin and reads its rectangle back.
    static int CreatePane(CRectPane& pane, CBrowserHost& host, CPoint origin, int id, CRect& rect);
};

class CThumbnailLayout : public CBrowserLayout {
  public:
    int CreatePanes(CBrowserHost& host) override;
    TabSizes GetSizes(DWORD dockStyle, const CContentProps& props) override;
};

class CListBoxLayout final : public CThumbnailLayout {
  public:
    int CreatePanes(CBrowserHost& host) override;
    TabSizes GetSizes(DWORD dockStyle, const CContentProps& props) override;
};

class CTextArtLayout final : public CBrowserLayout {
  public:
    int CreatePanes(CBrowserHost& host) override;
    TabSizes GetSizes(DWORD dockStyle, const CContentProps& props) override;
};

class CItemListLayout final : public CBrowserLayout {
  public:
    int CreatePanes(CBrowserHost& host) override;
    TabSizes GetSizes(DWORD dockStyle, const CContentProps& props) override;
};

class CBrowserHost final : public CBrowserMessageRouter,
                           public CBrowserItemSource,
                           public CBrowserHueTarget,
                           public CBrowserFolderNav,
                           public CContentsSite {
  public:
    static constexpr int kOrientationNone = 0;

    // window gives the window the panes live in (nullptr while there is none).
    CBrowserHost(const CContentProps& props, std::function<QWidget*()> window, CBrowserTab* tab);
    ~CBrowserHost() override;
    CBrowserHost(const CBrowserHost&) = delete;
    CBrowserHost& operator=(const CBrowserHost&) = delete;

    // ---- host operations ----
    void BuildPanes(DWORD dockStyle);
    void HideContents();
    void Populate();
    void Clear();
    void Relayout();
    void ShowContents();
    TabSizes Layout(DWORD dockStyle);
    CLinkCommands* GetCommandInterface();
    void ResetDrawCaches();
    // true when the orientation changed.
    bool SetDockOrientation(DWORD dockStyle);
    int GetOrientation() const { return m_nOrientation; }

    CBrowserContents& Contents() const { return *m_contents; }
    CBrowserLayout& LayoutStrategy() const { return *m_layout; }
    int GetPaneCount() const { return int(m_panes.size()); }
    CRectPane* GetPane(int i) const { return m_panes[size_t(i)].get(); }
    // The panes in the order the window's messages are offered to them, followed by the
    // contents' own command and context-menu handling.
    std::vector<CBrowserPane*> RoutedPanes();

    // ---- CBrowserMessageRouter ----
    bool OnCmdMsg(UINT id, int code) override;
    bool OnLButtonDblClk(UINT flags, CPoint point) override;
    bool OnLButtonDown(UINT flags, CPoint point) override;
    bool OnHScroll(int code, int position, QScrollBar* bar) override;
    bool OnVScroll(int code, int position, QScrollBar* bar) override;
    bool OnContextMenu(QWidget* window, CPoint screenPoint) override;
    bool GetPrompt(QWidget* window, CPoint screenPoint, QString& text) override;

    // ---- CPaneContainer ----
    CRectPane* FindPane(int paneType, int n) override;
    QWidget* GetWindow() override { return m_window ? m_window() : nullptr; }
    CBrowserTab* GetTab() override { return m_pTab; }

    // ---- CBrowserItemSource ----
    int GetItemCount() override;
    int GetLayoutHint() override;
    void SetScrollPosition(int position) override;
    int GetScrollPosition() override;
    void GetItemText(QString& text, int list) override;
    void GetItemSubText(QString& text, int list, int entry) override;
    int GetItemValue(int list) override;
    void DrawItem(QPainter& painter, const CRect& rect, int item, ItemDrawKind kind,
                  const ListDrawInfo* info) override;
    void BeginDrag(int item, int entry) override;
    void ActivateItem(int item, int entry) override;
    int CompareItems(int list, int entry1, int entry2) override;
    bool OnItemContextMenu(int x, int y, int item, int entry) override;
    bool GetTooltip(QString& text, int item, int entry) override;

    // ---- CBrowserHueTarget, CBrowserFolderNav ----
    void SetHue(int hue) override;
    int GetHue() override;
    void GoUp(int levels) override;
    void GetLevel(QString& name, int& depth) override;

    // ---- CContentsSite ----
    void RefreshPanes() override;
    QString GetTabPath(const QString& part) override;
    QString GetRootPage() override;
    void RedrawMainPaneItems(int item, int low, int high) override;
    void SelectMainPaneEntry(int item, int value, bool byRow) override;
    int FindMainPaneEntry(int item, int value) override;
    int GetMainPaneEntryData(int item, int row) override;
    bool MainPaneHitTest(CPoint point, int& item, int& subItem) override;

  private:
    // The contents' handling of what no pane takes, asked after the panes.
    class CContentsFallback : public CBrowserPane {
      public:
        explicit CContentsFallback(CBrowserHost& host) : m_host(host) {}
        bool OnCmdMsg(UINT id, int code) override;
        bool OnContextMenu(QWidget* window, CPoint screenPoint) override;

      private:
        CBrowserHost& m_host;
    };

    CChildPane* MainPane();
    bool IsItem(int item);
    template <typename Call> bool OfferPanes(Call call);

    int m_nOrientation = kOrientationNone;
    std::vector<std::unique_ptr<CRectPane>> m_panes;
    CBrowserTab* m_pTab; // not owned
    std::function<QWidget*()> m_window;
    std::unique_ptr<CBrowserContents> m_contents;
    std::unique_ptr<CBrowserLayout> m_layout;
    CContentProps m_props;
    CContentsFallback m_fallback{*this};
};
