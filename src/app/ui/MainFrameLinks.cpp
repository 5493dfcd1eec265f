// The main window keeps the Links gallery's "Site Links" in step with the site: a page
// that joins, goes or is renamed, a site that closes, and every anchor made on a page.
// Page links point at the page's storage name.
#include "app/ui/FolioApp.h"
#include "app/ui/GalleryBar.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ShellDialogs.h"
#include "gallery/ui/LinkGalleryUi.h"
#include "objects/ui/LinkDescriptionDlg.h"

// Gives null while there is no gallery bar, so the callers here test the result before using it.
CLinkCommands* CMainFrame::LinkCommands() const
{
    return m_gallery ? m_gallery->GetSitePageList() : nullptr;
}

// The page must already be in the site, because its storage name is looked up through its title.
// An unknown title gives a negative index and adds no link.
void CMainFrame::AddPageToLinks(const QString& pageTitle)
{
    CLinkCommands* links = LinkCommands();
    const int index = m_site.FindPageByTitle(pageTitle);
    if (links && index >= 0)
        links->AddSiteLink(pageTitle, m_site.GetPageStorageName(index));
}

// Works from the title alone and asks the site nothing, so the page may be gone from the site by
// the time this runs.
void CMainFrame::RemovePageFromLinks(const QString& pageTitle)
{
    if (CLinkCommands* links = LinkCommands())
        links->RemoveSiteLink(pageTitle);
}

// The lookup uses the new title, so the site must have renamed the page first. Called too early,
// the index is negative and the link keeps its old title.
void CMainFrame::RenamePageInLinks(const QString& oldTitle, const QString& newTitle)
{
    CLinkCommands* links = LinkCommands();
    const int index = m_site.FindPageByTitle(newTitle);
    if (links && index >= 0)
        links->RenameSiteLink(oldTitle, newTitle, m_site.GetPageStorageName(index));
}

void CMainFrame::ResetSiteLinks()
{
    if (CLinkCommands* links = LinkCommands())
        links->ResetSiteLinks();
}

// The first argument is ignored; the link is made from the title, target and description alone.
void CMainFrame::NotifyLinkChange(const QString&, const QString& title, const QString& target,
                                  const QString& description)
{
    if (CLinkCommands* links = LinkCommands())
        links->AddAnchorLink(title, target, description);
}

void CMainFrame::CUrlOpener::OpenURL(const QString& address, bool external, bool quoteEquals)
{
    m_frame.m_app.OpenURL(address, external, quoteEquals);
}

void CMainFrame::CTextShell::ShowError(const QString& text)
{
    m_frame.ShowError(text);
}

void CMainFrame::CTextShell::ShowLinkDescription(const QString& first, const QString& second,
                                                 const QString& third)
{
    CLinkDescriptionDlg dialog(&m_frame, first, second, third);
    shell_dialogs::RunModal(dialog);
}

// Both installed objects are members of this frame and are handed over by address. The cast gives
// null when the links gallery runs with another kind of UI, and then no modal runner is set.
void CMainFrame::InstallLinkGalleryShell()
{
    text_services::InstallShell(&m_textShell);
    link_gallery::InstallUrlOpener(&m_urlOpener);
    if (auto* ui = dynamic_cast<CLinkGalleryUi*>(&link_gallery::Ui()))
        ui->SetModalRunner([](QDialog& dialog) { return shell_dialogs::RunModal(dialog); });
}
