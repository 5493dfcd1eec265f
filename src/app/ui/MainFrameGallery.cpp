// The main window's gallery bar and the commands that work on the galleries.
#include "app/AppCommands.h"
#include "app/ui/DockedBar.h"
#include "app/ui/GalleryBar.h"
#include "app/ui/MainFrame.h"
#include "common/UserPreferences.h"
#include "gallery/ui/Browser.h"

#include <QAction>

using namespace app_commands;

CGalleryTabSet* CMainFrame::GalleryTabs() const
{
    return m_gallery;
}

void CMainFrame::CreateGalleryBar()
{
    m_gallery =
        new CGalleryBar(*m_barHost, [](CMyTabCtrl& tabs) { return gallery_tabs::CreateAllTabs(tabs); });
    m_galleryBar = m_gallery;
}

void CMainFrame::InstallGalleryHandlers()
{
    m_frameHandlers[kViewSmallThumbnails] = {
        [this] {
            CUserPreferences& preferences = CUserPreferences::Instance();
            preferences.m_thumbnailSize = preferences.m_thumbnailSize == 1 ? 0 : 1;
            if (!m_gallery)
                return;
            m_gallery->RecalcSizes();
            // The bar takes the size of its edge again.
            m_gallery->SetRequestedSize(m_gallery->GetDockedSize(m_gallery->GetDockSide()));
            m_gallery->ForgetLayout();
            m_barHost->RecalcLayout();
            m_gallery->MoveToFit(true);
        },
        [](QAction& a) {
            a.setEnabled(true);
            a.setCheckable(true);
            a.setChecked(CUserPreferences::Instance().m_thumbnailSize == 0);
        }};
    // The Insert menu's gallery commands serve the current tab when it is the first of its kind.
    const auto isCurrent = [this](int kind) {
        CBrowser* current = m_gallery ? m_gallery->GetCurrentBrowser() : nullptr;
        return current && current == m_gallery->FindBrowser(kind, 0);
    };
    m_frameHandlers[kInsertMyStuff] = {[this] {
                                           if (CBrowser* current =
                                                   m_gallery ? m_gallery->GetCurrentBrowser() : nullptr)
                                               current->OnCmdMsg(kInsertMyStuff, 0);
                                       },
                                       [isCurrent](QAction& a) { a.setEnabled(isCurrent(kContentMyStuff)); }};
    // Insert > My Links Gallery link: the Links gallery's Add Link, appending.
    m_frameHandlers[kInsertMyLink] = {
        [this] {
            if (CBrowser* links = m_gallery ? m_gallery->FindBrowser(kContentLinks, 0) : nullptr)
                links->OnCmdMsg(kInsertMyLink, 0);
        },
        [isCurrent](QAction& a) { a.setEnabled(isCurrent(kContentLinks)); }};
}
