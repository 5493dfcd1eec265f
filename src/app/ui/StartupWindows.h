// The windows of start-up, joined to the application's hooks: the splash window while the
// main window is built, the tip of the day (at start-up unless switched off, and from the
// Help menu) and the welcome window, whose choices go to the main frame.
#pragma once

#include "app/ui/FolioApp.h"
#include "app/ui/WelcomeDlg.h"

class CStartupWindows : public IStartupHooks {
  public:
    explicit CStartupWindows(CFolioApp& app) : m_app(app) {}

    void EnableSplashScreen(bool enable) override;
    void ShowSplashScreen() override;
    void ShowStartupTip() override;
    void ShowTipOfTheDay() override;
    void RunWelcome() override;

  private:
    CFolioApp& m_app;
};

// The welcome window's choices carried out by the main frame.
class CFrameWelcomeHost : public IWelcomeHost {
  public:
    explicit CFrameWelcomeHost(CMainFrame& frame) : m_frame(frame) {}
    void OnFileNew() override;
    void OnFileOpen() override;
    bool OpenWebSite(const QString& path) override;
    bool OpenTemplate(const QString& path) override;
    QStringList RecentFiles() const override;

  private:
    CMainFrame& m_frame;
};
