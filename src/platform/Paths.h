// Where the program's files are on Linux.
//
// - The program folder holds the installed, read-only data (Resource, ART, Browsers,
//   tips.txt ...): $LATTICA_HOME when set, else content/ beside the executable (the build
//   tree), else ../share/lattica relative to the executable (an installation).
// - What the program writes goes to per-user folders instead: the config, data and cache
//   locations of the desktop, each under "HalvardMedia/Lattica 2.0". Readers look in the
//   per-user data folder first, then in the program folder.
// - Stored paths were made on Windows: they may use "\" and differ in letter case from the
//   files. LookupPath maps "\" to "/" and falls back to a case-insensitive match of each
//   component, and never leaves the base it was given.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>

namespace paths {

// The program folder, absolute and without a trailing "/"; empty when the executable's
// own path cannot be found and LATTICA_HOME is not set.
QString ProgramFolder();
// The program's private ini, "Lattica.ini" in the program folder.
QString PrivateIniPath();

enum class UserFolder { Config, Data, Cache };

// The per-user folder of that kind, created when missing (absolute, no trailing "/").
// Empty when it cannot be created.
QString UserFolderPath(UserFolder kind);

// Puts the per-user folders under root/config, root/data and root/cache until cleared
// with an empty root; for tests. The XDG_*_HOME variables are honoured as well.
void InstallUserFolderRoot(const QString& root);

// Installs a user-folder root for the lifetime of the guard.
class CUserFolderOverride {
  public:
    explicit CUserFolderOverride(const QString& root) { InstallUserFolderRoot(root); }
    ~CUserFolderOverride() { InstallUserFolderRoot(QString()); }
    CUserFolderOverride(const CUserFolderOverride&) = delete;
    CUserFolderOverride& operator=(const CUserFolderOverride&) = delete;
};

// "\" to "/" (stored paths were written with Windows separators).
QString ToSlashes(QString stored);

// The existing file or folder that `stored` names, relative to `base` unless it starts
// with "/". Each component is matched exactly first, then without regard to case (the
// first of several matches in name order). "." and ".." are resolved in the text; a
// relative path that would climb above `base`, or whose match lies outside `base` once
// symbolic links are resolved, is not found. Nothing when there is no match.
std::optional<QString> LookupPath(const QString& base, const QString& stored);

// `relative` joined to `base` with "\" mapped to "/", "." dropped and ".." resolved,
// where ".." never climbs above `base`. No disk access.
QString JoinConfined(const QString& base, const QString& relative);

// Finds a file or folder of the program's data in reading order: the per-user data folder
// first, then the program folder. Nothing when neither has it.
std::optional<QString> FindReadable(const QString& relative);

// A newly created, empty file with a unique name (mkstemp) in `folder` (the per-user cache
// folder when empty): prefix, six random characters, suffix. Deleted when the object dies
// unless Release() was called. Throws CFileException when the file cannot be created.
class CTempFile {
  public:
    explicit CTempFile(const QString& prefix = QStringLiteral("tmp"), const QString& suffix = QString(),
                       const QString& folder = QString());
    ~CTempFile();
    CTempFile(CTempFile&& other) noexcept;
    CTempFile& operator=(CTempFile&& other) noexcept;
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    const QString& Path() const { return path_; }
    // The file, open for writing and locked (flock) from its creation on, so that a cleanup
    // of stale temporary files never takes it for one a killed run left. Closed (and the
    // lock let go) by Release() or when the file is removed.
    int Fd() const { return fd_; }
    // Keeps the file: the caller owns it from now on. Returns its path.
    QString Release();

  private:
    void Remove() noexcept;
    void CloseFd() noexcept;
    QString path_;
    int fd_ = -1;
};

// A file written in place atomically: the bytes go to a temporary file beside the target;
// Commit() flushes it to disk and renames it over the target, so readers see the old file
// or the whole new one. Without Commit() the target is left untouched. A new file gets
// mode 0644, a replaced one keeps its mode. Failures throw CFileException.
// While a CUnsyncedWrites lives the flush is skipped: the file is still put in place
// whole, but a power failure may lose it.
class CAtomicFile {
  public:
    explicit CAtomicFile(const QString& target);
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    void Write(const char* data, std::size_t size);
    void Commit();
    const QString& Target() const { return target_; }

  private:
    QString target_;
    std::optional<CTempFile> temp_;
};

// For the work that writes many files that can be made again (a site build): while one
// lives, atomic files are not flushed to disk one by one. Scopes nest.
class CUnsyncedWrites {
  public:
    CUnsyncedWrites();
    ~CUnsyncedWrites();
    CUnsyncedWrites(const CUnsyncedWrites&) = delete;
    CUnsyncedWrites& operator=(const CUnsyncedWrites&) = delete;
};

// A name that stays inside its folder: separators ("/", "\"), ":" and control characters
// are removed, then leading dots; `fallback` when nothing is left.
QString SafeFileName(const QString& title, const QString& fallback = QStringLiteral("Untitled"));

// The characters SafeFileName removes wherever they stand: "/", "\", ":" and controls.
QString RemoveUnsafeFileChars(const QString& name);

} // namespace paths
