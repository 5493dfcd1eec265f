// The Debug menu's page files: Load Browser/Wizard opens a page file (a gallery page or a
// page template, ".pgv") in a window of its own, outside the site, or a site file as the
// site; Save Page as PageWizard writes the active page alone into a ".pgv" file. The frame
// holds each page opened so until its window has gone; closing a changed one asks
// whether to save it first.
#include "app/AppCommands.h"
#include "app/StartupRules.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/ErrorDlg.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ShellDialogs.h"
#include "documents/FolioDoc.h"
#include "editor/ui/FolioView.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using namespace app_commands;
using startup::TextOr;

namespace {

constexpr UINT kOpenTitleId = 61440;
constexpr UINT kSaveAsTitleId = 61441;

} // namespace

void CMainFrame::InstallPageFileCommands()
{
    m_frameHandlers[kDebugLoadBrowser] = {[this] { OnDebugLoadBrowser(); }, {}};
    m_viewHandlers[kDebugSavePageAsWizard] = {
        [this] {
            if (CFolioView* view = GetActiveFolioView())
                if (CFolioDoc* page = view->GetDocument())
                    SavePageAsWizard(*page);
        },
        [this](QAction& a) { a.setEnabled(GetActiveFolioView() != nullptr); }};
}

void CMainFrame::OnDebugLoadBrowser()
{
    CFolioView* before = GetActiveFolioView();
    QFileDialog dialog(this, TextOr(kOpenTitleId, "Open"), GetLastDir(),
                       doc_templates::AllFileFilters().join(QStringLiteral(";;")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (shell_dialogs::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().front();
    SetLastDir(path, true);
    const SDocTemplate* kind = doc_templates::FindByExtension(path);
    if (kind && kind->resourceId == doc_templates::kSiteTemplate) {
        if (IsSiteOpen() && !CloseWebSite(false))
            return;
        OpenWebSite(path);
    } else if (!OpenLoosePage(path)) {
        return;
    }
    // A page that came up shows its text as stored and nothing selected.
    CFolioView* after = GetActiveFolioView();
    if (after && after != before && after->GetDocument()) {
        after->GetDocument()->EndAllTextEditing();
        after->DeselectAll();
    }
}

void CMainFrame::ShowFileNotFound(const QString& path)
{
    CErrorDlg(this).ShowError(TextOr(kTemplateNotFoundStringId, "Lattica couldn't find the file:\n\n%s")
                                  .replace(QStringLiteral("%s"), QDir::toNativeSeparators(path)));
}

std::unique_ptr<CFolioDoc> CMainFrame::LoadPageFile(const QString& path)
{
    auto page = std::make_unique<CFolioDoc>();
    try {
        if (QFileInfo(path).isFile() && page->LoadFromFile(path))
            return page;
    } catch (const CException& e) {
        // Found but not readable: the reading says what is wrong with it.
        CErrorDlg(this).ShowError(e.GetErrorMessage());
        return nullptr;
    }
    ShowFileNotFound(path);
    return nullptr;
}

CFolioDoc* CMainFrame::OpenLoosePage(const QString& path)
{
    std::unique_ptr<CFolioDoc> page = LoadPageFile(path);
    if (!page)
        return nullptr;
    page->SetTitle(QFileInfo(path).fileName());
    CFolioDoc* raw = page.get();
    m_loosePages.push_back({std::move(page), path});
    auto* window = dynamic_cast<CChildFrame*>(OpenPageWindow(*raw));
    // The page goes once its view has gone: the window tells of its going before its
    // children (the view among them) are deleted.
    connect(window->GetView(), &QObject::destroyed, this, [this, raw] {
        std::erase_if(m_loosePages, [raw](const SLoosePage& p) { return p.page.get() == raw; });
    });
    return raw;
}

bool CMainFrame::IsLoosePage(const CFolioDoc* page) const
{
    return std::any_of(m_loosePages.begin(), m_loosePages.end(),
                       [page](const SLoosePage& p) { return p.page.get() == page; });
}

bool CMainFrame::CloseLoosePage(CFolioDoc& page)
{
    if (!page.IsModified())
        return true;
    const QMessageBox::StandardButton answer = shell_dialogs::MessageBox(
        this, QStringLiteral("Save changes to %1?").arg(page.GetTitleText()), QMessageBox::Warning,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return answer == QMessageBox::No;
    // Saved where it came from; a page without a file asks where.
    const auto loose = std::find_if(m_loosePages.begin(), m_loosePages.end(),
                                    [&page](const SLoosePage& p) { return p.page.get() == &page; });
    if (loose == m_loosePages.end() || loose->path.isEmpty())
        return SavePageAsWizard(page);
    return WritePageFile(page, loose->path);
}

bool CMainFrame::SavePageAsWizard(CFolioDoc& page)
{
    const SDocTemplate& kind = doc_templates::Template(doc_templates::kPageTemplate);
    const QString extension = QString::fromLatin1(kind.extension);
    QFileDialog dialog(this, TextOr(kSaveAsTitleId, "Save As"), GetLastDir(),
                       doc_templates::FileFilter(kind));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(extension.mid(1));
    if (shell_dialogs::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString path = dialog.selectedFiles().front();
    if (!path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;
    if (!WritePageFile(page, path))
        return false;
    SetLastDir(path, true);
    return true;
}

bool CMainFrame::WritePageFile(CFolioDoc& page, const QString& path)
{
    try {
        page.SaveToFile(path);
    } catch (const CException& e) {
        CErrorDlg(this).ShowError(e.GetErrorMessage());
        return false;
    }
    // A page of the site stays changed until the site is saved.
    if (!page.GetSite())
        page.SetModifiedFlag(false);
    return true;
}
