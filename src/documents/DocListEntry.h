// CDocListEntry: one page of a site as the site lists it. The title the user sees, the
// name of the page's storage and stream in the site file, and, while the page has a
// window, its loaded document and the window's view. A page without a window lives only
// in the site file.
//
// Its record in the site record: the title, the was-open flag (1 when the page had a
// window when the site was saved), the storage name.
#pragma once

#include "platform/Archive.h"
#include "platform/Object.h"

#include <QString>
#include <memory>

class CFolioDoc;

namespace site_services {
class IPageWindow;
}

class CDocListEntry : public CObject {
    DECLARE_SERIAL(CDocListEntry)
  public:
    CDocListEntry();
    // Takes the document; the view is not owned.
    CDocListEntry(const QString& title, const QString& storageName, std::unique_ptr<CFolioDoc> document,
                  site_services::IPageWindow* view);
    ~CDocListEntry() override;
    CDocListEntry(const CDocListEntry&) = delete;
    CDocListEntry& operator=(const CDocListEntry&) = delete;

    // Storing sets the was-open flag from whether the entry holds a document first.
    void Serialize(CArchive& ar) override;

    // The page has a window.
    bool IsOpen() const { return m_pView != nullptr; }

    // Every member is read and written by the site.
    bool m_bWasOpen = false;
    QString m_strTitle;
    QString m_strStorageName;
    std::unique_ptr<CFolioDoc> m_pDocument;
    site_services::IPageWindow* m_pView = nullptr; // not owned
    // The page has changes that are not in the site storage yet.
    bool m_bModified = false;
};
