#include "app/TemplatePack.h"
#include "app/ui/FolioApp.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/StartupWindows.h"
#include "documents/ui/BuildSiteDlg.h"
#include "documents/ui/SpecialItemDialogs.h"
#include "editor/UndoManager.h"
#include "editor/ui/SlideShowWizard.h"
#include "objects/ui/ObjectUiServices.h"
#include "text/SpellCheckHook.h"
#include "text/ui/SpellCheckDlg.h"

#include <QApplication>
#include <QDir>
#include <csignal>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails (EFBIG) and is reported like any failed write;
    // the signal would end the program with the work unsaved and nothing said.
    std::signal(SIGXFSZ, SIG_IGN);
    // The preview's browser: its sandbox cannot run as root, and it shares OpenGL
    // contexts with the widgets, which Qt needs to know before the application exists.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lattica 2.0"));
    QApplication::setOrganizationName(QStringLiteral("HalvardMedia"));
    // The desktop matches the windows to the installed entry (lattica.desktop) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("lattica"));
    CObjectUiServices objectServices;
    CUndoManager::InstallAsPageHistory();
    CBuildSiteProgress buildProgress;
    // The dialogs of special gallery items, over the active window, with the shared
    // colour dialog.
    CSpecialItemDialogService specialItemDialogs([] { return QApplication::activeWindow(); },
                                                 [](QWidget* parent, COLORREF& color) {
                                                     CFOColorDialog dialog(0, 0, parent);
                                                     if (dialog.DoModal() != kIdOk)
                                                         return false;
                                                     color = dialog.GetColor();
                                                     return true;
                                                 });
    special_items::InstallDialogs(&specialItemDialogs);
    // Edit > Check Spelling runs the spelling dialog.
    text_services::InstallSpellCheck([](QWidget* parent, const std::vector<CTextObject*>& texts,
                                        const text_services::BeforeSpellingChange& beforeFirstChange) {
        RunSpellCheck(parent, texts, beforeFirstChange);
    });
    // The Open Page Template dialog finds the templates through the content packs.
    template_pack::InstallFinder(&template_pack::FindInContentPacks);
    CSlideShowWizardService slideShowWizard;
    special_items::InstallSlideShowWizard(&slideShowWizard);

    CFolioApp folio;
    CStartupWindows startupWindows(folio);
    folio.SetStartupHooks(&startupWindows);
    QStringList args = QApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    if (!folio.InitInstance(args, QDir::currentPath()))
        return 0;
    const int result = app.exec();
    folio.ExitInstance();
    special_items::InstallDialogs(nullptr);
    special_items::InstallSlideShowWizard(nullptr);
    text_services::InstallSpellCheck({});
    template_pack::InstallFinder({});
    return result;
}
