// CFolioApp: the application. InitInstance checks the display, loads the preferences,
// makes the main frame, applies the Debug-menu rule of "Lattica.ini", shows the frame and
// opens the site the command line names (or runs the welcome). It also owns the services
// the menus reach: help pages, addresses in the browser, the tutorial on the CD, printer
// set-up and the About box.
//
// The display, the start-up hooks (splash, start-up tip, welcome) and every dialog can be
// replaced, so start-up runs the same way under a test as for the user.
#pragma once

#include "app/StartupRules.h"
#include "app/ui/MainFrame.h"

#include <QIcon>
#include <QSize>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

class QPrinter;

// What start-up needs to know about the screen.
struct SDisplayInfo {
    int bitsPerPixel = 32;
    QSize screen;
};

// The windows of start-up that come with later dialogs: splash, start-up tip, welcome.
// Each does nothing until its dialog exists.
class IStartupHooks {
  public:
    virtual ~IStartupHooks() = default;
    // Whether the command line lets the splash window show.
    virtual void EnableSplashScreen(bool) {}
    virtual void ShowSplashScreen() {}
    virtual void ShowStartupTip() {}
    virtual void ShowTipOfTheDay() {}
    virtual void RunWelcome() {}
};

class CFolioApp {
  public:
    static constexpr UINT kFatalStartStringId = 19;

    // The program's icon (resources/app/lattica.svg); start-up gives it to every window.
    static QIcon ProgramIcon();

    CFolioApp();
    ~CFolioApp();
    CFolioApp(const CFolioApp&) = delete;
    CFolioApp& operator=(const CFolioApp&) = delete;

    // Replacements for tests; not owned.
    void SetDisplayInfo(const SDisplayInfo& display) { m_display = display; }
    void SetStartupHooks(IStartupHooks* hooks) { m_hooks = hooks; }

    // args without the program's name; relative file names count from startFolder. False
    // ends the program.
    bool InitInstance(const QStringList& args, const QString& startFolder);
    // Saves the preferences.
    void ExitInstance();

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    const CCommandLineInfo& CommandLine() const { return m_cmdInfo; }

    // The application's own commands, for the frame's routing.
    const SCommandHandler* FindHandler(UINT id) const;

    // ---- Services ----

    // Shows an address: in the preview window when it can start and external is not set
    // (the address becomes the preview start path), else in the desktop's browser, as one
    // argument and unchanged but for "\" separators of a file path; a browser that cannot
    // start is reported.
    void OpenURL(const QString& address, bool external, bool quoteEquals);
    // Web > Preview Web Site: builds the site into its preview folder and shows the home
    // page; a failed build shows the site's error text.
    void OnPreviewWebSite();
    // Whether the preview window can show addresses itself: the embedded browser's helper
    // program is installed. Worked out once per run.
    bool HasIE471() const;
    // Replaces the answer of HasIE471 (tests); nullopt puts it back.
    void SetPreviewAvailable(std::optional<bool> available) { m_previewAvailable = available; }
    // The help pages of "Help" in the program folder: the index for an empty topic. Shown
    // in the preview window (the desktop's browser when it cannot start); a missing page
    // or a browser that does not start is reported.
    void ShowHelpTopic(const QString& topic);
    void OnHelp() { ShowHelpTopic(QString()); }
    // Help > Getting Started: the help's getting-started page.
    void RunTutorial();
    static constexpr const char* kGettingStartedPage = "start.html";
    void RunWelcome();
    void ShowStartupTip();
    void OnTipOfTheDay();
    void OnAppAbout();
    void OnFilePrintSetup();

    // The switch that lets the Sounds gallery play items as they are touched.
    bool GetInterfaceSounds() const { return m_bInterfaceSounds; }
    void SetInterfaceSounds(bool on) { m_bInterfaceSounds = on; }

  private:
    SDisplayInfo CurrentDisplay() const;
    void InstallHandlers();

    std::unique_ptr<CMainFrame> m_pMainFrame;
    CCommandLineInfo m_cmdInfo;
    std::optional<SDisplayInfo> m_display;
    std::optional<bool> m_previewAvailable;
    IStartupHooks m_noHooks;
    IStartupHooks* m_hooks = &m_noHooks;
    std::map<UINT, SCommandHandler> m_handlers;
    bool m_bInterfaceSounds = true;
    std::unique_ptr<QPrinter> m_pPrinter; // the printer set-up of this run
};
