// What hyperlinks need from the pages and the site they belong to, and the calls a link
// makes up the layers (the Add Anchor dialog, the main frame's list of anchors).
//
// The page document and the site document implement ILinkDocument and ILinkSite; the
// user interface installs the dialog and the notifier at start-up. Without them the
// defaults work headless: no dialog is shown (as if cancelled) and nobody is told.
#pragma once

#include <QString>

class ILinkSite {
  public:
    virtual ~ILinkSite() = default;
    // The file name of the page's HTML 3.2 file (mode 0) or HTML 4.0 file (mode 1), or its
    // display form "[ title ]" (mode 2); empty when no page of the site has that name.
    virtual QString GetPageFileName(const QString& pageName, int mode) const = 0;
};

// A page document as its links see it.
class ILinkDocument {
  public:
    virtual ~ILinkDocument() = default;
    // The name the page's links use for it.
    virtual QString GetPageName() const = 0;
    // The page's title as the user sees it.
    virtual QString GetTitleText() const = 0;
    // The site the page belongs to; nullptr for a page without a site. Not owned.
    virtual const ILinkSite* GetLinkSite() const = 0;
};

namespace link_services {

// The Add Anchor dialog.
class IAnchorDialog {
  public:
    virtual ~IAnchorDialog() = default;
    // Asks for a new anchor's title and description; false when the user cancelled.
    virtual bool RunAddAnchor(QString& title, QString& description) = 0;
};

// The main frame's list of the site's pages and anchors.
class ILinkNotifier {
  public:
    virtual ~ILinkNotifier() = default;
    virtual void NotifyLinkChange(const QString& pageTitle, const QString& title, const QString& target,
                                  const QString& description) = 0;
};

IAnchorDialog& AnchorDialog();
// Not owned; nullptr restores the default.
void InstallAnchorDialog(IAnchorDialog* dialog);

ILinkNotifier& Notifier();
// Not owned; nullptr restores the default.
void InstallNotifier(ILinkNotifier* notifier);

} // namespace link_services
