// The contents of a folder gallery: the page objects of a gallery page (a page document
// whose objects are the thumbnails), with sub-gallery items ("PATH ..." keywords) that
// open another page and a stack of levels to climb back. Every level keeps its own hue
// and scroll position, so leaving a sub-gallery and opening it again finds it as it was.
//
// At the root of a button or background tab whose behaviours ask for colour swatches,
// the swatch items come first. A page that cannot be read is reported once; at a
// sub-gallery level the parent page is shown again, at the root the tab stays empty.
//
// Sub-gallery keywords: "PATH name" opens name inside the program folder's "Browsers"
// folder; "PATH $...\name" opens name inside the tab's content path, else inside the
// folder of the tab's pack. Each is resolved by the path layer inside its base ("\"
// mapped, case ignored, never above the base).
#pragma once

#include "gallery/BrowserContents.h"

#include <memory>
#include <vector>

class CFolioObj;
class CGraphicObject;

struct CFolderLevel {
    int hue = 0;
    QString pagePath;
    int scroll = 0;
};

class CFolderContents : public CBrowserContents {
  public:
    static constexpr int kSubFolderType = 5;
    static constexpr UINT kMissingPageString = 321;
    static constexpr UINT kSubFolderTipString = 126;

    CFolderContents(const CContentProps& props, CContentsSite* site);
    ~CFolderContents() override;

    int GetItemCount() override;
    void SetHue(int degrees) override;
    int GetHue() override;
    void SetScrollPosition(int position) override;
    int GetScrollPosition() override;
    void DrawItem(QPainter& painter, const CRect& rect, int item, int flags,
                  const ListDrawInfo* info) override;
    void BeginDrag(CBrowserTab* tab, int item, int entry) override;
    void ActivateItem(CBrowserTab* tab, int item, int entry) override;
    void ResetDrawCaches() override;
    bool GetTooltip(QString& text, int item, int entry) override;
    void Populate() override;
    void Clear() override;
    void Show() override;
    void Hide() override;
    void GoUp(int levels) override;
    void GetLevel(QString& name, int& depth) override;

    // Destroys every item.
    virtual void FreeItems();
    // Replaces the items by the page's objects (and the swatches at the root).
    virtual void LoadPage(const QString& path);
    // kSubFolderType for a sub-gallery item, else 0.
    virtual int GetItemType(int index);
    virtual bool OpenSubFolder(int index);

    // The item's page object, or nullptr out of range.
    CFolioObj* GetItemObject(int index) const;
    int GetDepth() const { return m_nDepth; }
    bool IsBusy() const { return m_nBusy != 0; }

  protected:
    // Raises busy for its lifetime: nothing is drawn while the items change.
    class CBusyScope {
      public:
        explicit CBusyScope(CFolderContents& contents) : m_contents(contents) { ++m_contents.m_nBusy; }
        ~CBusyScope() { --m_contents.m_nBusy; }
        CBusyScope(const CBusyScope&) = delete;
        CBusyScope& operator=(const CBusyScope&) = delete;

      private:
        CFolderContents& m_contents;
    };

    // Reads the page's objects into the items; false (reported) when it cannot be read.
    bool ReadPage(const QString& path);
    // The page a sub-gallery keyword names, or an empty string when it names none.
    QString ResolveSubFolder(const QString& keyword) const;
    // Tells the user that the page cannot be read.
    virtual void ReportMissingPage(const QString& path);
    // One level deeper, at the path: a level that already names it (case ignored) keeps
    // its hue and scroll position, another one is reset and the deeper levels discarded.
    void EnterLevel(const QString& path);
    // The sub-folder badge at the cell's top-left corner (nothing without one installed).
    static void DrawSubFolderBadge(QPainter& painter, const CRect& cell);

    const CContentProps& GetProps() const { return m_props; }
    CFolderLevel* GetCurrentLevel();
    std::vector<std::unique_ptr<CFolioObj>>& GetItems() { return m_items; }

  private:
    void AddColorChoices();

    CContentProps m_props;
    int m_nBusy = 0;
    std::vector<CFolderLevel> m_levels;
    int m_nDepth = -1;
    std::vector<std::unique_ptr<CFolioObj>> m_items;
};

namespace folder_contents {

// The sub-folder badge and its rectangle ((0, 0) to its size); the gallery's windows
// install it, headless there is none and no badge is drawn.
using BadgeSource = CGraphicObject* (*)(CRect& rect);
void InstallBadge(BadgeSource source);

// Registers the folder contents as the default maker: every kind nobody else serves
// (the standard Sounds tab gets the sound lists, Text the fonts and decorative fonts,
// Links the link lists and My Stuff the user's own items).
void Register();

} // namespace folder_contents
