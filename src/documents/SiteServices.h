// What the site document asks of the layers above it: the shell's questions, file dialog,
// error dialog, preferences and title bar, and the windows that show its pages.
//
// The application installs the real services at start-up. Without them the defaults work
// headless: every question is answered Cancel or No (so nothing is lost unasked), the file
// dialog is cancelled, errors go to the log, and a page "window" is a stand-in that only
// marks the page as open, so its document stays loaded in its site entry.
#pragma once

#include <QString>

class CFolioDoc;

namespace site_services {

enum class Answer { Yes, No, Cancel };

// What the main frame's title refresh is told happened to the site.
enum class TitleReason : int {
    Opened = 3, // also after a failed open
    Saved = 4,
    PreviewTitle = 6, // the preview's page title changed
    Closed = 7,
};

class ISiteShell {
  public:
    virtual ~ISiteShell() = default;

    // A message box with Yes, No and Cancel.
    virtual Answer AskYesNoCancel(const QString& text) = 0;
    // A message box with Yes and No; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // The program's error dialog with an OK button.
    virtual void ShowError(const QString& text) = 0;

    // The save dialog for a site file, opened on `path` (a folder and a proposed name).
    // True with the chosen file in `path`; false when cancelled. saveCopy asks for the
    // "save a copy" title. The dialog itself does not ask before replacing a file: the
    // site asks, so that it can tell its own file apart.
    virtual bool PromptForSaveFileName(QString& path, bool saveCopy) = 0;

    // The user preferences: the folder of the last file dialog and the recent-site list.
    virtual QString GetLastDir() = 0;
    virtual void SetLastDir(const QString& path, bool isFile) = 0;
    virtual void AddToRecentFileList(const QString& path) = 0;

    // The main frame rebuilds its title from the site.
    virtual void RefreshTitle(TitleReason reason) = 0;

    // Whether Shift is held now (opening a site with Shift reopens only its first page).
    virtual bool IsShiftKeyDown() const = 0;

    // The wait cursor, shown between Begin and End (calls nest).
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // The program-wide switch that lets the Sounds gallery play items as they are touched;
    // the site turns it off while it loads, saves and updates pages.
    virtual bool GetInterfaceSounds() const = 0;
    virtual void SetInterfaceSounds(bool on) = 0;
};

// The view of a page window, as the site sees it.
class IPageWindow {
  public:
    virtual ~IPageWindow() = default;
    // Selects nothing.
    virtual void ClearSelection() = 0;
};

class IPageWindows {
  public:
    virtual ~IPageWindows() = default;
    // Shows the page, which belongs to a site already, in a new window and returns the
    // window's view, or nullptr when no window could be made. The window is not owned by
    // the caller: it goes when the page closes (the page tells its views), and it never
    // deletes the page, which its site entry owns.
    virtual IPageWindow* OpenPageWindow(CFolioDoc& page) = 0;
};

ISiteShell& Shell();
// Not owned; nullptr restores the default.
void InstallShell(ISiteShell* shell);

IPageWindows& PageWindows();
// Not owned; nullptr restores the default.
void InstallPageWindows(IPageWindows* windows);

// Switches the interface sounds off for its lifetime and puts back what was there.
class CInterfaceSoundsOff {
  public:
    CInterfaceSoundsOff() : m_previous(Shell().GetInterfaceSounds()) { Shell().SetInterfaceSounds(false); }
    ~CInterfaceSoundsOff() { Shell().SetInterfaceSounds(m_previous); }
    CInterfaceSoundsOff(const CInterfaceSoundsOff&) = delete;
    CInterfaceSoundsOff& operator=(const CInterfaceSoundsOff&) = delete;

  private:
    bool m_previous;
};

// The wait cursor for its lifetime.
class CWaitCursor {
  public:
    CWaitCursor() { Shell().BeginWaitCursor(); }
    ~CWaitCursor() { Shell().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace site_services
