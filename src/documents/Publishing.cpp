/*
 * Runs preview, save and upload on top of CWebSiteDoc::BuildWebSite, whose result code decides
 * whether anything follows the build. The host supplies the folder choice, the browser, the owner
 * window and the library path, while failure texts of the lock and the library are put on the
 * site. An upload keeps a strict order: lock, build, load, call, unload. The lock and library
 * objects let go in their destructors, so an early return needs no cleanup of its own.
 */
#include "documents/Publishing.h"

#include "common/FileUtils.h"
#include "documents/WebSiteDoc.h"
#include "platform/StringTable.h"
#include "upload/FtpUpload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace publishing {

namespace {

constexpr int kShortSiteNameLength = 14;
const QString kLibraryName = QStringLiteral("libFtpUpload.so");
const QString kHardDriveHomePage = QStringLiteral("index.html");

} // namespace

// ---- Host defaults ----

bool IPublishingHost::AskHardDriveFolder(QString&, bool&)
{
    return false;
}

void IPublishingHost::OpenInBrowser(const QString&) {}

void* IPublishingHost::OwnerWindow()
{
    return nullptr;
}

QString IPublishingHost::UploadLibraryPath()
{
    return DefaultUploadLibraryPath();
}

QString DefaultUploadLibraryPath()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString beside = programDir + QLatin1Char('/') + kLibraryName;
    if (QFile::exists(beside))
        return beside;
    // This path is returned without a check that the file exists; a missing library shows up as a
    // load error in LoadUploadLibrary. A program in /opt/app/bin gives
    // /opt/app/lib/lattica/libFtpUpload.so.
    return QDir::cleanPath(programDir + QStringLiteral("/../lib/lattica/") + kLibraryName);
}

QString UploadLockPath()
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset variable or a folder that is gone falls back to the temporary folder. Two copies
    // exclude each other only when both arrive at the same path.
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/" FTPUPLOAD_LOCK_GUID ".lock");
}

QString WorkingFolder(const CWebSiteDoc& site, UINT folderId)
{
    const QString root = CWebSiteDoc::GetWorkingFolderRoot(folderId);
    // An empty root is passed on as empty; joined with the name it would become a folder directly
    // under "/".
    if (root.isEmpty())
        return QString();
    QString name = site.GetSiteName();
    MakeShortFileName(name, kShortSiteNameLength);
    return root + QLatin1Char('/') + name;
}

// ---- Operations ----

int PreviewWebSite(CWebSiteDoc& site)
{
    return site.BuildWebSite(false, WorkingFolder(site, CWebSiteDoc::kPreviewFolderId));
}

int SaveWebSiteToHardDrive(CWebSiteDoc& site, IPublishingHost& host)
{
    QString folder;
    bool test = false;
    // Accepting the picker with an empty folder counts as cancelling. The caller cannot tell a
    // cancel from a finished build by the result.
    if (!host.AskHardDriveFolder(folder, test) || folder.isEmpty())
        return CWebSiteDoc::kBuildSucceeded;
    const int result = site.BuildWebSite(true, folder);
    // Only a finished build is worth showing: after a failure the folder may hold an old
    // or half-written site.
    if (test && result == CWebSiteDoc::kBuildSucceeded) {
        QString path = folder;
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        host.OpenInBrowser(path + kHardDriveHomePage);
    }
    return result;
}

int SaveWebSiteToInternet(CWebSiteDoc& site, IPublishingHost& host)
{
    QString error;
    // Declared before the library because locals are destroyed in reverse order: on every return
    // the library is unloaded before the lock goes.
    CUploadLock lock;
    if (!lock.Acquire(error)) {
        site.SetErrorText(error);
        return CWebSiteDoc::kBuildFailed;
    }
    const int result = site.BuildWebSite(true, WorkingFolder(site, CWebSiteDoc::kUploadFolderId));
    if (result != CWebSiteDoc::kBuildSucceeded)
        return result;
    CUploadLibrary library;
    if (!library.LoadUploadLibrary(host.UploadLibraryPath(), error)) {
        site.SetErrorText(error);
        return CWebSiteDoc::kBuildFailed;
    }
    library.CallUploadWebSite(host.OwnerWindow(), site.GetBuildFolder(), CWebSiteDoc::GetHomePageFileName(),
                              site.GetUploadPlacement());
    library.UnloadUploadLibrary();
    return result;
}

// ---- Lock ----

bool CUploadLock::Acquire(QString& error)
{
    // A flock belongs to the opened file, so a lock this object still held would refuse the new
    // descriptor.
    Release();
    const QString path = UploadLockPath();
    // The file's existence means nothing, only the lock on it does, so a file left behind blocks
    // nobody. O_CLOEXEC keeps a started program from inheriting the descriptor and holding the
    // lock on.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = QStringLiteral("The upload lock %1 could not be made: %2")
                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // LOCK_NB makes flock return at once; EWOULDBLOCK then means that the lock is held
        // elsewhere, while other errors are real failures.
        const bool busy = errno == EWOULDBLOCK;
        error = busy ? QStringLiteral("Another copy of the program is uploading a web site. Please try again "
                                      "when it has finished.")
                     : QStringLiteral("The upload lock %1 could not be taken: %2")
                           .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void CUploadLock::Release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

// ---- Library ----

bool CUploadLibrary::LoadUploadLibrary(const QString& path, QString& error)
{
    UnloadUploadLibrary();
    // A full path only: the library is never searched for along the loader's paths.
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        error = QStringLiteral("The upload library could not be found.");
        return false;
    }
    // RTLD_NOW resolves the library's functions here, so a missing one fails the load instead of
    // breaking the upload midway. RTLD_LOCAL keeps its symbols out of the lookups of libraries
    // loaded later.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Read once and kept, because dlerror clears its message when called and may return null.
        const char* reason = ::dlerror();
        error = QStringLiteral("The upload library %1 could not be loaded: %2")
                    .arg(path, QString::fromLocal8Bit(reason ? reason : "unknown error"));
        return false;
    }
    void* entry = ::dlsym(handle, FTPUPLOAD_ENTRY_NAME);
    if (!entry) {
        ::dlclose(handle);
        error = QStringLiteral("The upload library %1 has no function " FTPUPLOAD_ENTRY_NAME ".").arg(path);
        return false;
    }
    // Both members are set only after both lookups succeed, so a failed load leaves the object
    // empty.
    m_handle = handle;
    m_entry = entry;
    return true;
}

int CUploadLibrary::CallUploadWebSite(void* owner, const QString& siteFolder, const QString& homePage,
                                      int placement)
{
    if (!m_entry)
        return 1;
    // Named locals keep the UTF-8 bytes alive until the library call returns; constData only
    // points into them.
    const QByteArray folder = siteFolder.toUtf8();
    const QByteArray home = homePage.toUtf8();
    const auto fn = reinterpret_cast<UploadWebSiteFn>(m_entry);
    return fn(owner, folder.constData(), home.constData(), placement);
}

void CUploadLibrary::UnloadUploadLibrary()
{
    if (!m_handle)
        return;
    ::dlclose(m_handle);
    m_handle = nullptr;
    // With the entry cleared as well, a later CallUploadWebSite returns 1 instead of jumping into
    // unloaded code.
    m_entry = nullptr;
}

} // namespace publishing
