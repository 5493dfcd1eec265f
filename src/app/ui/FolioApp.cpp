/*
 * Takes the program from its command line to a shown main frame and answers the application-level
 * commands. InitInstance checks the display, parses the arguments, raises the splash window,
 * builds the frame and then opens a site or runs the welcome; ExitInstance saves the preferences.
 * The constructor fills a table of handlers keyed by command id, which FindHandler searches. Help
 * pages and site previews end in the frame's preview window or the desktop's browser, with
 * HasIE471 deciding which of the two can be used.
 */
#include "app/ui/FolioApp.h"

#include "app/AppCommands.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/ShellDialogs.h"
#include "common/UserPreferences.h"
#include "documents/Publishing.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScreen>

using namespace app_commands;

QIcon CFolioApp::ProgramIcon()
{
    return QIcon(QStringLiteral(":/app/lattica.svg"));
}

CFolioApp::CFolioApp()
{
    InstallHandlers();
}

// Members are destroyed in reverse order of declaration and m_pMainFrame is declared first, so
// without the explicit reset the frame would outlive the handler table, the default hooks and the
// printer.
CFolioApp::~CFolioApp()
{
    // The frame and its pages go before anything they call.
    m_pMainFrame.reset();
}

SDisplayInfo CFolioApp::CurrentDisplay() const
{
    // A display set through SetDisplayInfo wins over the real one. With no primary screen the
    // defaults of SDisplayInfo stand: 32 bits per pixel and an unset QSize, whose width and height
    // are -1.
    if (m_display)
        return *m_display;
    SDisplayInfo display;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        display.bitsPerPixel = screen->depth();
        display.screen = screen->size();
    }
    return display;
}

bool CFolioApp::InitInstance(const QStringList& args, const QString& startFolder)
{
    // The program's icon on every window, the first message box included.
    QApplication::setWindowIcon(ProgramIcon());

    // The display: too few colours, then too small a screen. Cancel ends start-up.
    const SDisplayInfo display = CurrentDisplay();
    for (UINT warning :
         startup::DisplayWarnings(display.bitsPerPixel, display.screen.width(), display.screen.height())) {
        const QString text = LoadString(warning);
        if (shell_dialogs::MessageBox(nullptr, text, QMessageBox::Warning,
                                      QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return false;
    }

    // No interface sounds while the program starts.
    m_bInterfaceSounds = false;
    // Starts from a fresh object, so no switch or file name of an earlier parse can linger.
    m_cmdInfo = CCommandLineInfo();
    m_cmdInfo.ParseCommandLine(args, startFolder);

    m_hooks->EnableSplashScreen(m_cmdInfo.m_bShowSplash);

    CUserPreferences& preferences = CUserPreferences::Instance();

    // The splash window is up while the frame builds its bars and galleries.
    if (m_cmdInfo.m_bShowSplash)
        m_hooks->ShowSplashScreen();
    m_pMainFrame = std::make_unique<CMainFrame>(*this, CSize(display.screen.width(), display.screen.height()),
                                                display.bitsPerPixel);
    if (!m_pMainFrame) {
        shell_dialogs::MessageBox(nullptr, LoadString(kFatalStartStringId), QMessageBox::Critical,
                                  QMessageBox::Ok);
        return false;
    }
    if (!startup::KeepDebugMenu())
        for (UINT menu : {kFrameMenu, kPageMenu, kPreviewMenu})
            m_pMainFrame->RemoveDebugMenu(menu);

    if (preferences.m_maximized)
        m_pMainFrame->showMaximized();
    else
        m_pMainFrame->show();

    // The flag has been off while the frame was built and shown; only from here does the user's
    // own setting count.
    m_bInterfaceSounds = preferences.ReadGoofySounds() != 0;

    switch (m_cmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileOpen:
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Opened as the site; nothing is printed.
        m_pMainFrame->OpenWebSite(m_cmdInfo.m_strFileName);
        ShowStartupTip();
        break;
    // Only a start without a site to open gets the welcome, and it follows the tip.
    default:
        ShowStartupTip();
        RunWelcome();
        break;
    }
    return true;
}

void CFolioApp::ExitInstance()
{
    CUserPreferences::Instance().Save();
}

void CFolioApp::InstallHandlers()
{
    // Each entry pairs the action with a function that updates its menu item; empty braces mean
    // there is no update function. The lambdas capture this, which stays valid because the class
    // cannot be copied.
    m_handlers[kHelp] = {[this] { OnHelp(); }, {}};
    m_handlers[kTipOfTheDay] = {[this] { OnTipOfTheDay(); }, {}};
    m_handlers[kAppAbout] = {[this] { OnAppAbout(); }, {}};
    m_handlers[kPreviewWebSite] = {
        [this] { OnPreviewWebSite(); },
        [this](QAction& a) { a.setEnabled(m_pMainFrame && m_pMainFrame->IsSiteOpen()); }};
    m_handlers[kAppExit] = {[this] {
                                if (m_pMainFrame)
                                    m_pMainFrame->close();
                            },
                            {}};
}

const SCommandHandler* CFolioApp::FindHandler(UINT id) const
{
    // The pointer leads into the map itself. It stays good for the life of the application, as
    // entries are added only by the constructor and none is removed.
    const auto it = m_handlers.find(id);
    return it == m_handlers.end() ? nullptr : &it->second;
}

bool CFolioApp::HasIE471() const
{
    if (m_previewAvailable)
        return *m_previewAvailable;
    // The static is worked out on the first call that has no replacement answer, so a helper
    // installed later is not noticed until the next run.
    static const bool found = [] {
        const QString helper = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
        // A path in the environment variable settles the matter: if it names something that cannot
        // be executed the answer is false, and the library folder is not tried.
        if (!helper.isEmpty())
            return QFileInfo(helper).isExecutable();
        return QFileInfo(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
                         QStringLiteral("/QtWebEngineProcess"))
            .isExecutable();
    }();
    return found;
}

void CFolioApp::OpenURL(const QString& address, bool external, bool)
{
    // The preview window needs a frame to open from, so before the frame exists even an internal
    // address goes to the desktop's browser. The start path is set first because OpenPreviewWindow
    // takes no address.
    if (!external && HasIE471() && m_pMainFrame) {
        CWebSiteDoc::SetPreviewStartPath(address);
        m_pMainFrame->OpenPreviewWindow();
        return;
    }
    // The address goes to the browser as one argument and otherwise as it is: quoting
    // equals signs would corrupt paths and queries that hold them. Only a file path made
    // with "\" separators gets "/" ones.
    QString target = address;
    // For example, Help\start.html becomes Help/start.html, while an address with a scheme and
    // "://" keeps any backslash in its query.
    if (!target.contains(QStringLiteral("://")))
        target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!shell_dialogs::OpenExternal(target))
        shell_dialogs::MessageBox(
            m_pMainFrame.get(),
            QStringLiteral("The web browser could not be started to show:\n\n%1").arg(target),
            QMessageBox::Warning, QMessageBox::Ok);
}

void CFolioApp::OnPreviewWebSite()
{
    // The menu item is disabled in the same case, but the method is public and can be called
    // without going through the menu.
    if (!m_pMainFrame || !m_pMainFrame->IsSiteOpen())
        return;
    CWebSiteDoc& site = m_pMainFrame->GetWebSiteDoc();
    if (publishing::PreviewWebSite(site) != CWebSiteDoc::kBuildSucceeded) {
        shell_dialogs::MessageBox(m_pMainFrame.get(), site.GetErrorText(), QMessageBox::Warning,
                                  QMessageBox::Ok);
        return;
    }
    // The start path is read only after a successful build. Passing true for external sends
    // OpenURL straight to the desktop's browser.
    if (HasIE471())
        m_pMainFrame->OpenPreviewWindow();
    else
        OpenURL(CWebSiteDoc::GetPreviewStartPath(), true, true);
}

void CFolioApp::ShowHelpTopic(const QString& topic)
{
    const QString help = paths::ProgramFolder() + QStringLiteral("/Help");
    QString page = topic.isEmpty() ? QStringLiteral("index.html") : topic;
    // Only one leading slash is dropped, so "/start.html" and "start.html" name the same page
    // inside the Help folder.
    if (page.startsWith(QLatin1Char('/')))
        page.remove(0, 1);
    const std::optional<QString> found = paths::LookupPath(help, page);
    // A topic that matches a folder is reported as missing too, since only a file can be shown.
    if (!found || !QFileInfo(*found).isFile()) {
        shell_dialogs::MessageBox(m_pMainFrame.get(),
                                  QStringLiteral("The help page could not be found:\n\n%1\n\nLattica's "
                                                 "program folder is incomplete; please reinstall Lattica.")
                                      .arg(QDir::toNativeSeparators(help + QLatin1Char('/') + page)),
                                  QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    // In the program's own browser window; the desktop's browser when that cannot start.
    OpenURL(*found, false, false);
}

void CFolioApp::RunTutorial()
{
    // The tutorial is the help's first chapter, installed with the program: no CD to ask for.
    ShowHelpTopic(QString::fromLatin1(kGettingStartedPage));
}

void CFolioApp::RunWelcome()
{
    m_hooks->RunWelcome();
}

void CFolioApp::ShowStartupTip()
{
    // The start-up tip obeys the same command-line switch as the splash window; OnTipOfTheDay, run
    // from the menu, does not.
    if (m_cmdInfo.m_bShowSplash)
        m_hooks->ShowStartupTip();
}

void CFolioApp::OnTipOfTheDay()
{
    m_hooks->ShowTipOfTheDay();
}

void CFolioApp::OnAppAbout()
{
    CAboutDlg dialog(m_pMainFrame.get());
    shell_dialogs::RunModal(dialog);
}

void CFolioApp::OnFilePrintSetup()
{
    // The printer is made on first use and then kept, so the page settings chosen in one visit are
    // there in the next.
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>();
    QPageSetupDialog dialog(m_pPrinter.get(), m_pMainFrame.get());
    shell_dialogs::RunModal(dialog);
}
