// CFolioDoc: one page. This is the part of the page that its objects call: the file
// version their records are read at, the pending update rectangle and the views, the
// object list, the collection flag and the site's build settings.
#pragma once

#include "platform/Archive.h"
#include "platform/Geometry.h"

#include <memory>
#include <vector>

class CFolioObj;
class CObject;

// A view of a page, told when something on it changed.
class IFolioDocView {
  public:
    virtual ~IFolioDocView() = default;
    // hint 2 with an object: that object's area changed.
    virtual void OnUpdate(IFolioDocView* sender, long hint, CObject* hintObject) = 0;
};

class CFolioDoc : public IArchiveDocument {
  public:
    // The layout version pages are written at.
    static constexpr int kFileVersion = CArchive::kCurrentVersion;
    // Update hints.
    static constexpr long kHintPageRect = 1;
    static constexpr long kHintObject = 2;

    CFolioDoc();
    ~CFolioDoc() override;
    CFolioDoc(const CFolioDoc&) = delete;
    CFolioDoc& operator=(const CFolioDoc&) = delete;

    // The version of the page archive being read; objects read their records at it.
    int GetFileVersion() const { return m_nFileVersion; }
    void SetFileVersion(int version) { m_nFileVersion = version; }

    // The area waiting to be redrawn: the normalised rectangle united with it (taken as it
    // is when nothing is pending).
    void AddUpdateRect(const CRect& rect);
    const CRect& GetUpdateRect() const { return m_rectUpdate; }
    void ClearUpdateRect() { m_rectUpdate.SetRectEmpty(); }

    // Views are not owned; a view removes itself before it goes.
    void AddView(IFolioDocView* view);
    void RemoveView(IFolioDocView* view);
    // Tells every view except the sender.
    void UpdateAllViews(IFolioDocView* sender, long hint, CObject* hintObject);

    // The objects in z-order, the first at the bottom.
    const std::vector<std::unique_ptr<CFolioObj>>& GetObjectList() const { return m_objects; }
    // Appends the object at the top, binds it to the page and invalidates it; returns its
    // index from the bottom.
    int AddObject(std::unique_ptr<CFolioObj> object);
    // Takes the object off the page (unbound); nullptr when it is not on the page.
    std::unique_ptr<CFolioObj> RemoveObject(CFolioObj* object);

    // 1 when the document is a collection of saved objects rather than a page.
    int GetCollectionFlag() const { return m_nCollection; }
    void SetCollectionFlag(int flag) { m_nCollection = flag; }

    // The site's setting to build HTML 3.2 pages; false for a page outside a site.
    bool SiteBuildsHTML32() const { return m_bSiteBuildsHTML32; }
    void SetSiteBuildsHTML32(bool builds) { m_bSiteBuildsHTML32 = builds; }

  private:
    int m_nFileVersion = kFileVersion;
    int m_nCollection = 0;
    bool m_bSiteBuildsHTML32 = false;
    CRect m_rectUpdate;
    std::vector<IFolioDocView*> m_views;
    std::vector<std::unique_ptr<CFolioObj>> m_objects;
};
