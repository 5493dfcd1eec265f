// The user's settings between sessions, in the profile section "UserPreferences":
// sounds, gallery thumbnail size, highlighting, the last folder of the file dialogs,
// the recent sites and the placement of the main window and its two docked bars.
// Read once when the object is made; written by Save, which the application calls at exit.
#pragma once

#include "platform/ColorRef.h"
#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QString>
#include <memory>
#include <optional>

class CProfile;
class CRecentFileList;

// What the page views frame in the highlight colour (CUserPreferences::m_whatToHighlight),
// as the profile stores it.
namespace highlight_mode {
constexpr int kNone = 0;
constexpr int kSounds = 1;
constexpr int kLinks = 2;
constexpr int kOverlapping = 3;    // objects that overlap another
constexpr int kTextAsPictures = 4; // text the build turns into pictures
} // namespace highlight_mode

class CUserPreferences {
  public:
    // The dock sides a docked bar stores: its alignment value on the frame's edge.
    static constexpr DWORD kDockLeft = 0x1000;
    static constexpr DWORD kDockTop = 0x2000;
    static constexpr DWORD kDockRight = 0x4000;
    static constexpr DWORD kDockBottom = 0x8000;
    static bool IsDockSide(DWORD side)
    {
        return side == kDockLeft || side == kDockTop || side == kDockRight || side == kDockBottom;
    }

    // The recent-site list holds between these many entries ("MRUCount" is clamped).
    static constexpr int kMinRecentCount = 1;
    static constexpr int kMaxRecentCount = 16;

    // Sizes of the stored blobs.
    static constexpr int kMainFrameSize = 24;
    static constexpr int kBarSideSize = 6;

    // Reads the preferences from the profile. screenSize is the screen the main window's
    // stored rectangle must overlap.
    CUserPreferences(CProfile& profile, CSize screenSize);
    // Does not save.
    ~CUserPreferences();
    CUserPreferences(const CUserPreferences&) = delete;
    CUserPreferences& operator=(const CUserPreferences&) = delete;

    // The one object of the program, on the application's profile and primary screen.
    static CUserPreferences& Instance();

    // Writes "PlaySounds", "ThumnailSize", "HighlightColor", "WhatToHighlight", "lastDir",
    // "MRUCount", the recent-site list and "MainFrame". False when a write failed.
    bool Save();

    // The last folder; when there is none, the user's documents folder (else the home
    // folder; never the program folder or the current one).
    void GetLastDir(QString& out);
    QString GetLastDir();
    // With isFile the path is cut at its last separator ("\" or "/"; nothing changes when it
    // has none); otherwise one trailing separator is removed. The result becomes the last folder.
    void SetLastDir(const QString& path, bool isFile);

    // The kinds of files the file dialogs choose, each with a folder of the desktop's own.
    enum class EFileFolder { Documents, Pictures, Music };
    // Where a file dialog for that kind starts: the folder a file of that kind was last
    // chosen in (for documents the last folder above, kept between runs; the others for the
    // run), else the desktop's folder for that kind (XDG) when it exists, else the home folder.
    QString StartFolder(EFileFolder kind);
    // The folder of a file the user chose becomes the start of that kind's dialogs.
    void RememberFolder(EFileFolder kind, const QString& filePath);
    // The kind a file dialog's filter asks for: sounds, pictures, else documents.
    static EFileFolder FolderForFilter(const QString& filter);

    // A docked bar's stored side ("Gallery" or "PageList"): nothing when the value is
    // missing, not 6 bytes long or not a dock side.
    std::optional<DWORD> ReadBarSide(const QString& valueName) const;
    bool WriteBarSide(const QString& valueName, DWORD side);
    // "Yurtle": whether the gallery bar is docked before the page-list bar (default yes).
    bool ReadYurtle() const;
    bool WriteYurtle(bool galleryFirst);
    // "ToolBarState": the toolbars' and status bar's layout and the docked bars' visibility,
    // as the main window stores it; nothing when missing.
    std::optional<QByteArray> ReadToolBarState() const;
    bool WriteToolBarState(const QByteArray& state);
    // "GoofySounds" (default 1): the interface-sound switch read at start-up; never written.
    int ReadGoofySounds() const;

    CRecentFileList& RecentFiles() { return *m_recentFiles; }

    // Read and written directly by their users.
    int m_playSounds = 1;
    int m_thumbnailSize = 1; // 1 large gallery thumbnails, 0 small
    COLORREF m_highlightColor = RGB(255, 0, 0);
    int m_whatToHighlight = highlight_mode::kLinks;
    int m_mruCount = 8;
    int m_maximized = 1;
    CRect m_frameRect; // empty: the frame chooses

  private:
    void Load();
    void LoadMainFrame();
    bool SaveMainFrame();

    CProfile& profile_;
    CSize screenSize_;
    QString m_lastDir;
    QString m_lastPictureDir; // for the run only
    QString m_lastMusicDir;   // for the run only
    std::unique_ptr<CRecentFileList> m_recentFiles;
};
