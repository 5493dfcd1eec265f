// CWebSitePropertySheet: "Web Site Properties", the site's settings in three pages
// (General, Web Search Information, Advanced) on the property sheet. The pages write
// straight into the site through its setters; nothing is recorded for undo. When the
// General settings changed, every page of the site is brought in line afterwards, also
// when the sheet was cancelled after an Apply had written them.
#pragma once

#include "editor/ui/ObjectPropertySheet.h"

#include <functional>

class CWebSiteDoc;

class CWebSitePropertySheet : public CObjectPropertySheet {
  public:
    CWebSitePropertySheet(const QString& caption, QWidget* parent);
    CWebSiteDoc* GetSite() const { return m_pSite; }

    // Adds the pages, shows the first and runs the sheet (runner stands in for the modal
    // loop); then applies the page settings to all pages when they changed. The dialog's
    // result.
    int DoProperties(CWebSiteDoc& site, const std::function<void(CObjectPropertySheet&)>& runner = {});

  private:
    CWebSiteDoc* m_pSite = nullptr; // not owned
};

// File > Web Site Properties: the sheet with caption string 263 for the site, run by run
// (exec() when empty); the sheet's answer.
int ShowWebSiteProperties(CWebSiteDoc& site, QWidget* parent, const std::function<int(QDialog&)>& run = {});
