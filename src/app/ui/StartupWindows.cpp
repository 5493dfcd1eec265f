/*
 * Shows the splash, tip and welcome windows over the main frame taken from the application. The
 * welcome dialog gets a host object that forwards its file requests to the frame and reads the
 * recent names from the user preferences.
 */
#include "app/ui/StartupWindows.h"

#include "app/ui/SplashWnd.h"
#include "app/ui/StartupTipDlg.h"
#include "common/RecentFileList.h"
#include "common/UserPreferences.h"

void CStartupWindows::EnableSplashScreen(bool enable)
{
    CSplashWnd::EnableSplashScreen(enable);
}

void CStartupWindows::ShowSplashScreen()
{
    CSplashWnd::ShowSplashScreen(m_app.GetMainFrame());
}

void CStartupWindows::ShowStartupTip()
{
    // Asked before the file is read, so a tip is never used up unseen.
    if (!CStartupTipDlg::ShowsAtStartup())
        return;
    CStartupTipDlg dialog(m_app.GetMainFrame());
    dialog.DoModal();
}

void CStartupWindows::ShowTipOfTheDay()
{
    // The profile is not asked first, so the tips open even when switched off at start-up.
    CStartupTipDlg dialog(m_app.GetMainFrame());
    dialog.DoModal();
}

void CStartupWindows::RunWelcome()
{
    CMainFrame* frame = m_app.GetMainFrame();
    if (!frame)
        return;
    // Declared before the dialog, so it is destroyed after it and outlives its use there.
    CFrameWelcomeHost host(*frame);
    CWelcomeDlg dialog(host, frame);
    dialog.DoModal();
}

void CFrameWelcomeHost::OnFileNew()
{
    m_frame.OnFileNew();
}

void CFrameWelcomeHost::OnFileOpen()
{
    m_frame.OnFileOpen();
}

bool CFrameWelcomeHost::OpenWebSite(const QString& path)
{
    return m_frame.OpenWebSite(path);
}

bool CFrameWelcomeHost::OpenTemplate(const QString& path)
{
    return m_frame.OpenTemplate(path);
}

QStringList CFrameWelcomeHost::RecentFiles() const
{
    return CUserPreferences::Instance().RecentFiles().Names();
}
