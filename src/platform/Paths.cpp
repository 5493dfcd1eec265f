/*
 * Resolves the program's and the user's folders, finds stored paths on disk whatever their case,
 * and replaces files through locked temporary ones. LookupPath normalizes a path first and then
 * matches it against the disk one component at a time. CAtomicFile writes to a CTempFile beside
 * its target, and Commit renames that over the target. The cleanup functions remove a temporary
 * file only when they can take its lock, so a writer must hold the lock until the rename.
 */
#include "platform/Paths.h"

#include "platform/Exceptions.h"
#include "platform/TempNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace paths {
namespace {

const QString kUserSubfolder = QStringLiteral("HalvardMedia/Lattica 2.0");

// Set only by tests (InstallUserFolderRoot).
QString g_userRoot;

QString ExecutableFolder()
{
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink writes no terminating zero, so the returned length alone bounds the name.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return QString();
    const QString exe = QFile::decodeName(QByteArray(buffer.data(), static_cast<qsizetype>(n)));
    return QFileInfo(exe).absolutePath();
}

QString WithoutTrailingSlash(QString path)
{
    // Stops at one character so that the root "/" stays a path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The components of a path with "." dropped and ".." applied. A ".." with nothing left to
// climb is dropped when `clamp` is set; otherwise the result is nothing.
std::optional<QStringList> NormalizedComponents(const QString& path, bool clamp)
{
    QStringList out;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        // With "a/../../b" the first ".." removes "a" and the second finds nothing to climb:
        // clamped, the result is "b"; otherwise there is none.
        if (part == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
            else if (!clamp)
                return std::nullopt;
            continue;
        }
        out.append(part);
    }
    return out;
}

bool IsSameOrInside(const QString& path, const QString& folder)
{
    if (path == folder)
        return true;
    // The slash at the end of the prefix keeps "/data2" from counting as inside "/data".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

// The entry of `folder` whose name equals `name` without regard to case.
std::optional<QString> FindEntryIgnoringCase(const QString& folder, const QString& name)
{
    // Sorting makes the choice repeatable when several entries differ only in case.
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return std::nullopt;
}

QString JoinName(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

QString ProgramFolder()
{
    // LATTICA_HOME wins, then a "content" folder beside the executable, then ../share/lattica.
    // Only the "content" folder is checked for existence.
    const QString home = qEnvironmentVariable("LATTICA_HOME");
    if (!home.isEmpty())
        return WithoutTrailingSlash(QDir::cleanPath(QDir(home).absolutePath()));
    const QString exeFolder = ExecutableFolder();
    if (exeFolder.isEmpty())
        return QString();
    const QString buildTree = exeFolder + QStringLiteral("/content");
    if (QFileInfo(buildTree).isDir())
        return buildTree;
    return QDir::cleanPath(exeFolder + QStringLiteral("/../share/lattica"));
}

QString PrivateIniPath()
{
    return ProgramFolder() + QStringLiteral("/Lattica.ini");
}

QString UserFolderPath(UserFolder kind)
{
    QString root;
    if (!g_userRoot.isEmpty()) {
        switch (kind) {
        case UserFolder::Config:
            root = g_userRoot + QStringLiteral("/config");
            break;
        case UserFolder::Data:
            root = g_userRoot + QStringLiteral("/data");
            break;
        case UserFolder::Cache:
            root = g_userRoot + QStringLiteral("/cache");
            break;
        }
    } else {
        // The generic locations carry no application name; kUserSubfolder adds it below.
        QStandardPaths::StandardLocation location = QStandardPaths::GenericConfigLocation;
        if (kind == UserFolder::Data)
            location = QStandardPaths::GenericDataLocation;
        else if (kind == UserFolder::Cache)
            location = QStandardPaths::GenericCacheLocation;
        root = QStandardPaths::writableLocation(location);
    }
    if (root.isEmpty())
        return QString();
    const QString folder = QDir::cleanPath(QDir(root).absolutePath() + QLatin1Char('/') + kUserSubfolder);
    // Asking for the path also creates the folder. mkpath succeeds when it already exists, so an
    // empty result means that there is no root or that the folder could not be made.
    if (!QDir().mkpath(folder))
        return QString();
    return folder;
}

void InstallUserFolderRoot(const QString& root)
{
    g_userRoot = root;
}

QString ToSlashes(QString stored)
{
    stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return stored;
}

std::optional<QString> LookupPath(const QString& base, const QString& stored)
{
    const QString path = ToSlashes(stored);
    const bool absolute = path.startsWith(QLatin1Char('/'));
    if (!absolute && base.isEmpty())
        return std::nullopt;
    // An absolute path may climb to the root and no further, as the kernel does.
    const std::optional<QStringList> components = NormalizedComponents(path, absolute);
    if (!components)
        return std::nullopt;

    const QString start = absolute ? QStringLiteral("/") : WithoutTrailingSlash(QDir(base).absolutePath());
    QString current = start;
    // A relative path without components, such as "." or "a/..", skips the loop and finds the base
    // itself.
    for (const QString& component : *components) {
        const QString exact = JoinName(current, component);
        // The exact spelling goes first: it saves listing the folder and decides the case where
        // both "Map" and "map" exist.
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const std::optional<QString> entry = FindEntryIgnoringCase(current, component);
        if (!entry)
            return std::nullopt;
        current = JoinName(current, *entry);
    }
    const QFileInfo found(current);
    if (!found.exists())
        return std::nullopt;
    if (!absolute) {
        // Normalizing stops ".." from leaving the base, but a symbolic link inside it can still
        // lead out. Canonical paths have their links resolved, so they show where the entry really
        // lies. The base is resolved too, or one reached through a link would never match.
        // Absolute paths skip this check.
        const QString canonicalBase = QFileInfo(start).canonicalFilePath();
        if (canonicalBase.isEmpty() || !IsSameOrInside(found.canonicalFilePath(), canonicalBase))
            return std::nullopt;
    }
    return current;
}

QString JoinConfined(const QString& base, const QString& relative)
{
    const QString path = ToSlashes(relative);
    // Works on the text alone, without looking at the disk. Clamping drops each ".." that would
    // climb above the base, and a leading slash disappears in the split: with base "/b", both
    // "../x" and "/x" give "/b/x".
    const QStringList components = NormalizedComponents(path, true).value_or(QStringList());
    QString out = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    out += components.join(QLatin1Char('/'));
    if (!components.isEmpty() && path.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

std::optional<QString> FindReadable(const QString& relative)
{
    // The user's data folder comes first, so a file there hides the program's file of the same
    // name.
    for (const QString& base : {UserFolderPath(UserFolder::Data), ProgramFolder()}) {
        if (base.isEmpty())
            continue;
        if (auto found = LookupPath(base, relative))
            return found;
    }
    return std::nullopt;
}

CTempFile::CTempFile(const QString& prefix, const QString& suffix, const QString& folder)
{
    const QString dir = folder.isEmpty() ? UserFolderPath(UserFolder::Cache) : folder;
    if (dir.isEmpty())
        throw CFileException(CFileException::badPath, folder);
    const QString pattern = JoinName(dir, prefix + QStringLiteral("XXXXXX") + suffix);
    QByteArray name = QFile::encodeName(pattern);
    // mkostemps replaces the six X's in the buffer itself, so the name must be writable. It needs
    // the suffix length in encoded bytes, which can exceed the number of characters.
    const int fd = ::mkostemps(name.data(), static_cast<int>(QFile::encodeName(suffix).size()), O_CLOEXEC);
    if (fd < 0)
        throw CFileException::FromErrno(errno, pattern);
    // A new file: no one else holds it, so the lock never fails.
    ::flock(fd, LOCK_EX | LOCK_NB);
    fd_ = fd;
    path_ = QFile::decodeName(name);
}

CTempFile::~CTempFile()
{
    Remove();
}

CTempFile::CTempFile(CTempFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1))
{
    // An empty path keeps the destructor of the moved-from object from deleting the file that now
    // belongs to this one.
    other.path_.clear();
}

CTempFile& CTempFile::operator=(CTempFile&& other) noexcept
{
    // Without this test, assigning an object to itself would delete its own file.
    if (this != &other) {
        Remove();
        path_ = std::move(other.path_);
        other.path_.clear();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

QString CTempFile::Release()
{
    // Closing the descriptor gives up the lock but leaves the file. Deleting it is now up to the
    // caller, since the cleared path gives the destructor nothing to unlink.
    CloseFd();
    QString path = std::move(path_);
    path_.clear();
    return path;
}

void CTempFile::CloseFd() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void CTempFile::Remove() noexcept
{
    // The name goes first, while the lock still tells a cleanup to leave it alone.
    if (!path_.isEmpty())
        ::unlink(QFile::encodeName(path_).constData());
    path_.clear();
    CloseFd();
}

namespace {
// How many CUnsyncedWrites scopes are open.
int g_unsyncedScopes = 0;
} // namespace

CUnsyncedWrites::CUnsyncedWrites()
{
    // A count rather than a flag, so that with nested scopes syncing resumes only when the last
    // one closes.
    ++g_unsyncedScopes;
}

CUnsyncedWrites::~CUnsyncedWrites()
{
    --g_unsyncedScopes;
}

CAtomicFile::CAtomicFile(const QString& target) : target_(target)
{
    // The temporary file goes into the target's own folder, because a rename cannot cross file
    // systems.
    const QFileInfo info(target);
    // Held locked until it is renamed, so that a cleanup tells it from one a killed run left.
    temp_.emplace(TempPrefixFor(info.fileName()), QLatin1String(kAtomicTempSuffix), info.absolutePath());
}

namespace {

// Removes the entries of the open folder whose names `stale` picks and that are regular
// files no writer holds locked.
template <typename Pick> void RemoveUnheldTemps(int folderFd, const Pick& stale)
{
    // closedir also closes the descriptor that the listing was opened on. A duplicate is given to
    // it so that folderFd stays usable for the calls below and for the caller to close.
    const int listFd = ::dup(folderFd);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    // Names are collected first and removed after the listing has ended, so the folder does not
    // change under readdir through this function's own work.
    std::vector<QByteArray> temps;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // The name first: a folder of many files has few temporary ones to look at.
        if (name == "." || name == ".." || !stale(QFile::decodeName(name)))
            continue;
        // Some file systems report no type; those entries go on to fstatat, which settles it.
        if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_REG)
            continue;
        struct stat info {};
        if (::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            temps.push_back(name);
    }
    ::closedir(dir);
    for (const QByteArray& name : temps) {
        // The entry may have changed since it was listed: O_NOFOLLOW refuses a link, and
        // O_NONBLOCK keeps a pipe from blocking the open.
        const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A writer at work holds its file locked; one that was killed holds nothing.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderFd, name.constData(), 0);
        ::close(fd);
    }
}

} // namespace

void RemoveStaleAtomicTemps(const QString& folder)
{
    // A folder that is a link leads out of the build: nothing there is ours to remove.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    RemoveUnheldTemps(fd, [](const QString& name) { return IsAtomicTempName(name); });
    ::close(fd);
}

void RemoveStaleCommitTemps(const QString& target)
{
    const QFileInfo info(target);
    // Here a folder that is a link is followed; the removal is limited to names that IsTempNameFor
    // matches to this target.
    const int fd =
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const QString base = info.fileName();
    RemoveUnheldTemps(fd, [&base](const QString& name) { return IsTempNameFor(name, base, false); });
    ::close(fd);
}

// Without a successful Commit, destroying temp_ deletes the temporary file, and the target keeps
// its old content.
CAtomicFile::~CAtomicFile() = default;

void CAtomicFile::Write(const char* data, std::size_t size)
{
    // Commit empties temp_ whether it succeeds or fails, so a later Write or Commit ends here.
    if (!temp_)
        throw CFileException(CFileException::genericException, target_);
    // write may take only part of the data: if 60 of 100 bytes go out, the next pass continues
    // with the remaining 40. An interrupted call is simply repeated.
    while (size > 0) {
        const ssize_t n = ::write(temp_->Fd(), data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw CFileException::FromErrno(errno, target_);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void CAtomicFile::Commit()
{
    if (!temp_)
        throw CFileException(CFileException::genericException, target_);
    struct stat old {};
    const QByteArray targetName = QFile::encodeName(target_);
    // mkostemps creates files that only their owner can access, so the mode is set explicitly: the
    // old target's permission bits, or 0644 for a new file. fchmod does not apply the umask.
    const mode_t mode = ::stat(targetName.constData(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    // Syncing before the rename keeps a system crash from leaving the target's name on data that
    // never reached the disk. Open CUnsyncedWrites scopes give up that guarantee.
    const bool sync = g_unsyncedScopes == 0;
    // The file stays locked until it has its target's name: only then is it closed.
    if (::fchmod(temp_->Fd(), mode) != 0 || (sync && ::fsync(temp_->Fd()) != 0) ||
        ::rename(QFile::encodeName(temp_->Path()).constData(), targetName.constData()) != 0) {
        // Saved first, because resetting temp_ unlinks and closes, and either call may overwrite
        // errno.
        const int err = errno;
        temp_.reset();
        throw CFileException::FromErrno(err, target_);
    }
    // After the rename the temporary name is no longer ours. Release forgets it, so the reset does
    // not unlink a file that has since taken that name.
    temp_->Release();
    temp_.reset();
}

QString RemoveUnsafeFileChars(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Drops separators, colons and control characters without a substitute: "a/b:c" becomes
        // "abc".
        if (u == u'/' || u == u'\\' || u == u':' || u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F))
            continue;
        out.append(c);
    }
    return out;
}

QString SafeFileName(const QString& title, const QString& fallback)
{
    QString name = RemoveUnsafeFileChars(title);
    // Leading dots would make a hidden name, or "..". They are counted after the unsafe characters
    // are gone, since "/.x" shows its dot in front only then. A title of nothing but dots gives
    // the fallback, which is returned unfiltered.
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == QLatin1Char('.'))
        ++dots;
    name.remove(0, dots);
    return name.isEmpty() ? fallback : name;
}

} // namespace paths
