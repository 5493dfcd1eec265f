// Publishing a site: the preview build, Save Web Site to Hard Drive and Save Web Site to
// Internet. Each builds the whole site into a folder and hands the folder on:
//
//     use                 folder                                         page files
//     preview             <cache>/Preview/<MakeShortFileName(site, 14)>  ".htm"
//     upload              <cache>/Upload/<MakeShortFileName(site, 14)>   ".html"
//     save to hard drive  the folder the user picks (never emptied)      ".html"
//
// The upload goes through the upload library (upload/FtpUpload.h), loaded by its full path
// for one call only. The upload lock (an exclusive flock on the library's lock file) is
// taken before the upload folder is built and released after the library is unloaded, so
// a second running copy can neither empty the folder nor upload from it meanwhile.
#pragma once

#include "platform/Types.h"

#include <QString>

class CWebSiteDoc;

namespace publishing {

constexpr int kPlaceInFolder = 0;
constexpr int kPlaceAsRoot = 1;

// What publishing asks of the shell. The defaults work headless: the folder choice is
// cancelled and nothing is opened.
class IPublishingHost {
  public:
    virtual ~IPublishingHost() = default;
    // The folder picker: true with the folder and the "test after saving" choice.
    virtual bool AskHardDriveFolder(QString& folder, bool& testAfterSaving);
    // Shows a built page in the system's browser.
    virtual void OpenInBrowser(const QString& path);
    // The window the upload library's dialogs belong to; none headless.
    virtual void* OwnerWindow();
    // The upload library's full path.
    virtual QString UploadLibraryPath();
};

// "libFtpUpload.so" beside the program in the build tree, else lib/lattica of the install.
QString DefaultUploadLibraryPath();
// The upload lock file in the user's runtime folder.
QString UploadLockPath();

// The site's working folder under the Preview or Upload root (CWebSiteDoc::kPreviewFolderId,
// kUploadFolderId).
QString WorkingFolder(const CWebSiteDoc& site, UINT folderId);

// Builds the site into its preview folder with ".htm" names; kBuildSucceeded leaves the
// preview start path on the home page.
int PreviewWebSite(CWebSiteDoc& site);
// 0 when the user cancelled the folder choice (nothing built), else the build's result.
// "Test after saving" opens the home page only when the build succeeded.
int SaveWebSiteToHardDrive(CWebSiteDoc& site, IPublishingHost& host);
// Builds into the upload folder and hands it to the upload library. kBuildFailed with the
// site's error text when the build fails, another copy is uploading, or the library or its
// function is missing.
int SaveWebSiteToInternet(CWebSiteDoc& site, IPublishingHost& host);

// An exclusive, non-blocking flock on the upload lock file, held for the object's life.
class CUploadLock {
  public:
    CUploadLock() = default;
    ~CUploadLock() { Release(); }
    CUploadLock(const CUploadLock&) = delete;
    CUploadLock& operator=(const CUploadLock&) = delete;

    // False with a reason when the file cannot be made or another process holds it.
    bool Acquire(QString& error);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

// The upload library, loaded for one upload; unloaded (and its lock released) at the
// latest when the object goes.
class CUploadLibrary {
  public:
    CUploadLibrary() = default;
    ~CUploadLibrary() { UnloadUploadLibrary(); }
    CUploadLibrary(const CUploadLibrary&) = delete;
    CUploadLibrary& operator=(const CUploadLibrary&) = delete;

    // Loads the library at the full path and finds its entry; false with the reason when
    // either is missing (nothing stays loaded).
    bool LoadUploadLibrary(const QString& path, QString& error);
    int CallUploadWebSite(void* owner, const QString& siteFolder, const QString& homePage, int placement);
    void UnloadUploadLibrary();
    bool IsLoaded() const { return m_handle != nullptr; }

  private:
    void* m_handle = nullptr;
    void* m_entry = nullptr;
};

} // namespace publishing
