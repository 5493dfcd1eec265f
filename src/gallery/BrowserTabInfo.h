// A gallery tab's descriptor (CBrowserTabInfo): where its top gallery page lives, its
// content path, title, description, tab picture and content properties; and the tab
// interface (CBrowserTab) that carries a descriptor and lets a browser host create, show,
// measure and re-lay out the tab's window.
//
// The five standard tabs, by index:
//   0 "TextDt"  "Text"        "Text_Tab.bmp"     style 0x50A
//   1 "FxDt"    "Special FX"  "Special_Tab.bmp"  style 0x50C
//   2 "SndDt"   "Sounds"      "Sound_Tab.bmp"    style 0x304
//   3 "LinkDt"  "Links"       "Links_Tab.bmp"    style 0x305
//   4 "UserDt"  "My Stuff"    "MyStuff_Tab.bmp"  style 0x906
// Their pages are in the program folder's "Browsers" folder, their pictures in "TabPics";
// a pack tab's page and picture lie in the same folders of its pack's folder, and its
// content path is the item's "Path" inside the pack's folder.
#pragma once

#include "common/ContentProps.h"
#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QString>

class CContentItem;
class CContentPackInfo;

class CBrowserTabInfo {
  public:
    static constexpr int kStandardTabCount = 5;
    static constexpr UINT kBrowsersFolderString = 87; // "Browsers"
    static constexpr const char* kTabPicsFolder = "TabPics";
    static constexpr const char* kUnusedContentPath = "<unused>";

    // A standard tab; throws CUserException for an index outside 0..4.
    explicit CBrowserTabInfo(int standardTab);
    // The tab of a content-pack item.
    CBrowserTabInfo(const CContentPackInfo& packs, const CContentItem& item);
    CBrowserTabInfo(const CBrowserTabInfo&) = default;
    CBrowserTabInfo& operator=(const CBrowserTabInfo&) = default;
    virtual ~CBrowserTabInfo() = default;

    const QString& GetRootPage() const { return m_rootPage; }
    const QString& GetContentPathInfo() const { return m_contentPath; }
    const QString& GetDescription() const { return m_description; }
    const QString& GetTitleInfo() const { return m_title; }
    const QString& GetTabBitmap() const { return m_tabBitmap; }
    const CContentProps& GetContentPropsInfo() const { return m_props; }

  protected:
    CBrowserTabInfo() = default;

  private:
    QString m_rootPage;
    QString m_contentPath;
    QString m_description;
    QString m_title;
    QString m_tabBitmap;
    CContentProps m_props;
};

// The sizes a tab asks for at a docking side.
struct TabSizes {
    CSize minimum;
    CSize full;
};

class CBrowserTab : public CBrowserTabInfo {
  public:
    explicit CBrowserTab(const CBrowserTabInfo& info) : CBrowserTabInfo(info) {}

    // Makes the tab's window; the plain tab has none to make and answers true.
    virtual bool CreateTabWindow() { return true; }
    virtual void ShowTabWindow() {}
    virtual const CBrowserTabInfo& GetTabInfo() const { return *this; }
    // The content path joined with one more part.
    virtual QString GetTabPath(const QString& part) const;
    virtual const CContentProps& GetContentProps() const { return GetContentPropsInfo(); }
    virtual QString GetTitle() const { return GetTitleInfo(); }
    virtual QString GetContentPath() const { return GetContentPathInfo(); }
    // The tab's minimum and preferred sizes at the docking side; none for the plain tab.
    virtual TabSizes GetTabSizes(DWORD /*dockStyle*/) { return {}; }
    virtual void RelayoutTab() {}
};
