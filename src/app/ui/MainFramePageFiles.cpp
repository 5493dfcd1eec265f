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
        CErrorDlg(this).ShowError(TextOr(kTemplateNotFoundStringId, "Lattica couldn't find the file:\n\n%s")
                                      .replace(QStringLiteral("%s"), QDir::toNativeSeparators(path)));
        return;
    }
    // A page that came up shows its text as stored and nothing selected.
    CFolioView* after = GetActiveFolioView();
    if (after && after != before && after->GetDocument()) {
        after->GetDocument()->EndAllTextEditing();
        after->DeselectAll();
    }
}

CFolioDoc* CMainFrame::OpenLoosePage(const QString& path)
{
    auto page = std::make_unique<CFolioDoc>();
    try {
        if (!QFileInfo(path).isFile() || !page->LoadFromFile(path))
            return nullptr;
    } catch (const CException&) {
        return nullptr;
    }
    page->SetTitle(QFileInfo(path).fileName());
    CFolioDoc* raw = page.get();
    m_loosePages.push_back(std::move(page));
    auto* window = dynamic_cast<QObject*>(OpenPageWindow(*raw));
    // The page goes once its window (and the view in it) has gone.
    connect(window, &QObject::destroyed, this,
            [this, raw] { std::erase_if(m_loosePages, [raw](const auto& p) { return p.get() == raw; }); });
    return raw;
}

bool CMainFrame::IsLoosePage(const CFolioDoc* page) const
{
    return std::any_of(m_loosePages.begin(), m_loosePages.end(),
                       [page](const auto& p) { return p.get() == page; });
}

bool CMainFrame::CloseLoosePage(CFolioDoc& page)
{
    if (!page.IsModified())
        return true;
    const QMessageBox::StandardButton answer = shell_dialogs::MessageBox(
        this, QStringLiteral("Save changes to %1?").arg(page.GetTitleText()), QMessageBox::Warning,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return SavePageAsWizard(page);
    return answer == QMessageBox::No;
}

bool CMainFrame::SavePageAsWizard(CFolioDoc& page)
{
    const QString filter = doc_templates::AllFileFilters().value(0);
    QFileDialog dialog(this, TextOr(kSaveAsTitleId, "Save As"), GetLastDir(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pgv"));
    if (shell_dialogs::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString path = dialog.selectedFiles().front();
    if (!path.endsWith(QLatin1String(".pgv"), Qt::CaseInsensitive))
        path += QStringLiteral(".pgv");
    try {
        page.SaveToFile(path);
    } catch (const CException& e) {
        CErrorDlg(this).ShowError(e.GetErrorMessage());
        return false;
    }
    SetLastDir(path, true);
    // A page of the site stays changed until the site is saved.
    if (!page.GetSite())
        page.SetModifiedFlag(false);
    return true;
}
