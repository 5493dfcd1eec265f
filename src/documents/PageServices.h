// What a page document asks of the layers around it: the site it belongs to and the undo
// history it owns. The site document and the page editor implement these; tests install
// fakes. The page stays headless and never names the classes behind them.
#pragma once

#include "objects/LinkServices.h"
#include "objects/ObjectPage.h"

#include <functional>
#include <memory>
#include <optional>

class CFolioDoc;

// The site a page belongs to, as the page sees it. Page file names for links come from
// ILinkSite.
class IPageSite : public ILinkSite {
  public:
    // The site's build settings, read through its pages.
    virtual bool GetBuildHTML32() const = 0;
    virtual bool GetBuildHTML40() const = 0;
    virtual bool GetUsePNG() const = 0;
    virtual bool GetSuppressScriptErrors() const = 0;

    // A page in a site keeps its modified state in the site's entry for it.
    virtual void SetPageModified(CFolioDoc* page, bool modified) = 0;
    // True when no entry of the site holds the page.
    virtual bool IsPageModified(const CFolioDoc* page) const = 0;

    // The page's window is closing: a modified page is written into the site storage.
    // False when the site keeps the page (no entry holds it, or the write failed).
    virtual bool ClosePageDocument(CFolioDoc* page) = 0;

    // ---- What a page's HTML build reads from its site ----

    // The texts of the pages' META lines and the site's name; empty by default.
    virtual QString GetSiteNameText() const { return QString(); }
    virtual QString GetAuthorsText() const { return QString(); }
    virtual QString GetDescriptionText() const { return QString(); }
    virtual QString GetKeywordsText() const { return QString(); }
    // The page's short name, which its files and media folder are named by; empty when the
    // site names no such page (the page then names itself by its title).
    virtual QString GetPageShortName(const QString& /*pageName*/) const { return QString(); }
    // The build's progress window: each line given replaces that line, an absent one stays.
    virtual void SetBuildProgressText(const std::optional<QString>& /*line1*/,
                                      const std::optional<QString>& /*line2*/,
                                      const std::optional<QString>& /*line3*/)
    {
    }
    virtual void StepBuildProgress() {}
    // Serves the progress window once; true when the user has cancelled the build.
    virtual bool IsBuildCancelled() { return false; }
    // Whether the build may copy a fragment's attached file (its canonical path): it lies
    // in a place attached files may come from (IObjectPage::IsAttachedFilePlace), or the user allowed
    // it. Without a site only the program's own places count.
    virtual bool MayCopyAttachedFile(const QString& canonicalPath) const
    {
        return IObjectPage::IsAttachedFilePlace(canonicalPath, QString());
    }
};

// The undo history of one page, as the page holds it. The page makes a new one at
// construction, after a reset, when its contents are deleted and after it was written
// into the site file; each is bound to the page right after it is made and deleted
// through this interface.
class IUndoManager {
  public:
    virtual ~IUndoManager() = default;
    virtual void SetDocument(CFolioDoc* document) = 0;
    virtual CFolioDoc* GetDocument() const = 0;
};

namespace page_services {

using UndoManagerFactory = std::function<std::unique_ptr<IUndoManager>()>;

// A new, empty, unbound history from the installed factory; without one (headless, and
// before the editor is there) a history that records nothing.
std::unique_ptr<IUndoManager> CreateUndoManager();
// An empty factory restores the default.
void InstallUndoManagerFactory(UndoManagerFactory factory);

} // namespace page_services
