// The source of a gallery tab's items. A browser host makes one contents object for the
// tab's content kind and forwards every pane request to it; the contents reach back only
// through CContentsSite, which the host implements. Every operation has a default, so a
// contents class supplies only what it knows.
//
// Contents classes are made by kind through a factory table: a contents module registers
// its maker for the kinds it serves (kAnyContentKind for the kinds nobody else takes).
// A kind without a maker gets contents without items.
#pragma once

#include "common/ContentProps.h"
#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QString>
#include <functional>
#include <memory>

class CBrowserTab;
class CLinkCommands;
class QPainter;
class QWidget;
struct ListDrawInfo;

// What the contents may ask of the host.
class CContentsSite {
  public:
    virtual ~CContentsSite() = default;
    // The contents changed: the panes are laid out again and refreshed.
    virtual void RefreshPanes() = 0;
    // The tab's content path joined with the part.
    virtual QString GetTabPath(const QString& part) = 0;
    // The tab's top gallery page (a page document without extension).
    virtual QString GetRootPage() = 0;
    // Redraws one item of the main pane with a hint of two 16-bit halves (low first).
    virtual void RedrawMainPaneItems(int item, int low, int high) = 0;
    virtual void SelectMainPaneEntry(int item, int value, bool byRow) = 0;
    // -1 without a main pane.
    virtual int FindMainPaneEntry(int item, int value) = 0;
    virtual int GetMainPaneEntryData(int item, int row) = 0;
    // false without a main pane.
    virtual bool MainPaneHitTest(CPoint point, int& item, int& subItem) = 0;
    // The tab window and the tab, for contents that handle drops and commands there;
    // none unless the host has them.
    virtual QWidget* GetWindow() { return nullptr; }
    virtual CBrowserTab* GetTab() { return nullptr; }
};

class CBrowserContents {
  public:
    explicit CBrowserContents(CContentsSite* site) : m_pSite(site) {}
    virtual ~CBrowserContents() = default;
    CBrowserContents(const CBrowserContents&) = delete;
    CBrowserContents& operator=(const CBrowserContents&) = delete;

    // The number of leading items that never scroll.
    virtual int GetLayoutHint() { return 0; }
    virtual int GetItemCount() = 0;
    virtual void SetHue(int /*degrees*/) {}
    virtual int GetHue() { return 0; }
    virtual void SetScrollPosition(int position) = 0;
    virtual int GetScrollPosition() = 0;
    // flags: the draw kind (0 cell, 1 list-box row, 2 list row with info given).
    virtual void DrawItem(QPainter& /*painter*/, const CRect& /*rect*/, int /*item*/, int /*flags*/,
                          const ListDrawInfo* /*info*/)
    {
    }
    // entry is -1 except for list contents.
    virtual void BeginDrag(CBrowserTab* tab, int item, int entry) = 0;
    // A double-click.
    virtual void ActivateItem(CBrowserTab* tab, int item, int entry) = 0;
    virtual int CompareItems(int /*item*/, int /*entry1*/, int /*entry2*/) { return 0; }
    // The contents' command interface (the Links gallery's link commands), or nullptr.
    virtual CLinkCommands* GetCommandInterface() { return nullptr; }
    virtual void ResetDrawCaches() {}
    // Screen coordinates; true when handled.
    virtual bool OnContextMenu(int /*x*/, int /*y*/, int /*item*/, int /*entry*/) { return false; }
    virtual bool OnCommand(UINT /*id*/, int /*code*/) { return false; }
    virtual bool OnWindowContextMenu(void* /*window*/, int /*x*/, int /*y*/) { return false; }
    virtual bool GetTooltip(QString& /*text*/, int /*item*/, int /*entry*/) { return false; }
    virtual QString GetListName(int /*item*/) { return {}; }
    virtual QString GetEntryText(int /*item*/, int /*entry*/) { return {}; }
    virtual int GetEntryCount(int /*item*/) { return 0; }
    virtual void Populate() {}
    virtual void Clear() {}
    virtual void Show() {}
    virtual void Hide() {}
    virtual void GoUp(int /*levels*/) {}
    virtual void GetLevel(QString& name, int& depth)
    {
        name.clear();
        depth = 0;
    }

  protected:
    CContentsSite* GetSite() const { return m_pSite; }

  private:
    CContentsSite* m_pSite; // not owned
};

// Contents without items: what a kind gets while no contents module serves it.
class CEmptyContents : public CBrowserContents {
  public:
    using CBrowserContents::CBrowserContents;
    int GetItemCount() override { return 0; }
    void SetScrollPosition(int position) override { m_scroll = position; }
    int GetScrollPosition() override { return m_scroll; }
    void BeginDrag(CBrowserTab*, int, int) override {}
    void ActivateItem(CBrowserTab*, int, int) override {}

  private:
    int m_scroll = 0;
};

// The site of contents read without windows (a tool, a wizard's headless chooser): the
// tab answers for its paths and pages, and there are no panes to refresh or select in.
class CWindowlessSite : public CContentsSite {
  public:
    explicit CWindowlessSite(CBrowserTab& tab) : m_tab(tab) {}
    void RefreshPanes() override {}
    QString GetTabPath(const QString& part) override;
    QString GetRootPage() override;
    void RedrawMainPaneItems(int, int, int) override {}
    void SelectMainPaneEntry(int, int, bool) override {}
    int FindMainPaneEntry(int, int) override { return -1; }
    int GetMainPaneEntryData(int, int) override { return 0; }
    bool MainPaneHitTest(CPoint, int&, int&) override { return false; }
    CBrowserTab* GetTab() override { return &m_tab; }

  private:
    CBrowserTab& m_tab;
};

namespace browser_contents {

// The maker of every kind that has no maker of its own.
constexpr int kAnyContentKind = -1;

using Factory = std::function<std::unique_ptr<CBrowserContents>(const CContentProps&, CContentsSite*)>;

// Registers (or with an empty factory removes) the maker of a kind.
void RegisterFactory(int kind, Factory factory);
// The maker of last resort, asked when neither the kind nor kAnyContentKind has one (the
// folder contents); an empty factory removes it.
void RegisterDefaultFactory(Factory factory);
// Contents for the properties' kind: its maker's, else the any-kind maker's, else the
// default maker's, else empty.
std::unique_ptr<CBrowserContents> Create(const CContentProps& props, CContentsSite* site);

} // namespace browser_contents
