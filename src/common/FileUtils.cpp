/*
 * Joins and rewrites path strings, shortens file names, and deletes or copies files and folder
 * trees. The internal helpers that walk folders return 0 or an errno value, which the public
 * functions turn into false with errno set; on success those set errno to 0. Deleting works
 * through open folder descriptors, while copying works on full paths and recurses folder by
 * folder. Paths beginning with "$" are relative to the program folder, and FileExists expands them
 * before it looks at the disk.
 */
#include "common/FileUtils.h"

#include "common/FileDescriptor.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/TempNames.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kFallbackName = QStringLiteral("Untitled");

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// The names in a folder (without "." and ".."), read before anything in it changes.
// The descriptor stays the caller's.
bool ListFolder(int folderFd, std::vector<QByteArray>& names)
{
    // closedir also closes the descriptor it was given, so the folder is read through a duplicate.
    // A duplicate shares its read position with the original, which is why the stream is rewound
    // before reading.
    const int copy = ::dup(folderFd);
    if (copy < 0)
        return false;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(copy));
    if (!dir) {
        // close may change errno, and the caller needs the reason fdopendir failed.
        const int err = errno;
        ::close(copy);
        errno = err;
        return false;
    }
    ::rewinddir(dir.get());
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    return errno == 0;
}

// Empties the folder open as `folderFd`; 0 or the first error.
int RemoveContents(int folderFd)
{
    // All names are collected first, so that removing entries cannot disturb the reading of the
    // folder.
    std::vector<QByteArray> names;
    if (!ListFolder(folderFd, names))
        return errno;
    for (const QByteArray& name : names) {
        struct stat info {};
        if (::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that has disappeared since the listing is already what the caller wants, so
            // it is not an error.
            if (errno == ENOENT)
                continue;
            return errno;
        }
        if (S_ISDIR(info.st_mode)) {
            // If the name has become a symbolic link since the check above, O_NOFOLLOW makes this
            // open fail instead of entering the link's target.
            const CFileDescriptor sub(
                ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.Get() < 0)
                return errno;
            if (const int err = RemoveContents(sub.Get()))
                return err;
            // A folder can be removed only when empty, so this has to follow the recursive call.
            if (::unlinkat(folderFd, name.constData(), AT_REMOVEDIR) != 0)
                return errno;
        } else if (::unlinkat(folderFd, name.constData(), 0) != 0 && errno != ENOENT) {
            // Links, files and everything else go as names; nothing is followed.
            return errno;
        }
    }
    return 0;
}

bool IsStrictlyInside(const QByteArray& path, const QByteArray& root)
{
    // The closing slash makes the match stop at a whole folder name: with root "/a/b", "/a/b/c" is
    // inside but "/a/bc" is not. The root itself is not inside either, as the path must be longer
    // than the prefix.
    const QByteArray prefix = root.endsWith('/') ? root : root + '/';
    return path.size() > prefix.size() && path.startsWith(prefix);
}

QByteArray RealPath(const QByteArray& path)
{
    // With a null buffer realpath allocates the result with malloc, so it is released with free.
    // An empty result means the path could not be resolved.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

// Copies one file over the destination: a temporary file beside it, renamed into place.
int CopyOneFile(const QString& source, const QString& destination, mode_t mode)
{
    const CFileDescriptor in(::open(Native(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.Get() < 0)
        return errno;
    try {
        const QFileInfo target(destination);
        // Held locked until it is renamed (see paths::RemoveStaleAtomicTemps).
        paths::CTempFile temp(paths::TempPrefixFor(target.fileName()),
                              QLatin1String(paths::kAtomicTempSuffix), target.absolutePath());
        const int out = temp.Fd();
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const ssize_t n = ::read(in.Get(), buffer.data(), buffer.size());
            // A signal interrupted the read before any data arrived, so it is tried again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                break;
            // write may accept fewer bytes than asked for, so the loop goes on from where it
            // stopped until the whole block is out.
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w < 0)
                    return errno;
                done += w;
            }
        }
        // Permissions are set before the rename, so the file has them from the moment it appears
        // under its final name. The mask keeps the read, write and execute bits and drops
        // set-user-id, set-group-id and sticky.
        if (::fchmod(out, mode & 0777) != 0)
            return errno;
        // Renaming within one folder replaces the destination in a single step; until then an
        // older file there stays whole.
        if (::rename(Native(temp.Path()).constData(), Native(destination).constData()) != 0)
            return errno;
        // Reached only after the rename; on the earlier returns the temporary file is still owned
        // by the object.
        temp.Release();
    } catch (const CFileException& e) {
        // Zero would mean success to the caller, so an exception without a system error is
        // reported as EIO.
        return e.m_lOsError > 0 ? e.m_lOsError : EIO;
    }
    return 0;
}

// Copies the folder's contents into the existing destination folder; 0 or the first error.
int CopyContents(const QString& source, const QString& destination)
{
    std::vector<QByteArray> names;
    {
        // The inner scope closes the folder before the recursion below, so a deep tree does not
        // hold one open descriptor per level.
        const CFileDescriptor folder(::open(Native(source).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.Get() < 0 || !ListFolder(folder.Get(), names))
            return errno;
    }
    for (const QByteArray& name : names) {
        const QString from = source + QLatin1Char('/') + QFile::decodeName(name);
        const QString to = destination + QLatin1Char('/') + QFile::decodeName(name);
        struct stat info {};
        // lstat describes a link itself, so links match neither branch below and are skipped.
        if (::lstat(Native(from).constData(), &info) != 0) {
            if (errno == ENOENT)
                continue;
            return errno;
        }
        if (S_ISREG(info.st_mode)) {
            if (const int err = CopyOneFile(from, to, info.st_mode))
                return err;
        } else if (S_ISDIR(info.st_mode)) {
            // Merge into a folder that is already there; never write through a link.
            struct stat existing {};
            if (::lstat(Native(to).constData(), &existing) == 0) {
                // A file or link standing where a folder is needed stops the copy with ENOTDIR.
                if (!S_ISDIR(existing.st_mode))
                    return ENOTDIR;
            } else if (errno != ENOENT) {
                return errno;
            } else if (::mkdir(Native(to).constData(), 0755) != 0) {
                return errno;
            }
            if (const int err = CopyContents(from, to))
                return err;
        }
        // Symbolic links, devices, pipes and sockets are left where they are.
    }
    return 0;
}

// Closes a GIF reader.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

} // namespace

// A part holds either a string-table id or a text, and only the id 0 means no part. An empty text
// still counts as a part.
bool CPathPart::IsNone() const
{
    const UINT* id = std::get_if<UINT>(&part_);
    return id && *id == 0;
}

QString CPathPart::Text() const
{
    if (const UINT* id = std::get_if<UINT>(&part_))
        return *id == 0 ? QString() : LoadString(*id);
    return std::get<QString>(part_);
}

// Ensures one slash at the join and drops one leading slash or backslash from the part: "/a" and
// "\b" give "/a/b". An empty text leaves just the closing slash, so "/a" becomes "/a/". Returns
// false, with the buffer untouched, when there is no part.
bool AppendPathPart(QString& buffer, const CPathPart& part)
{
    if (part.IsNone())
        return false;
    QString text = part.Text();
    if (!buffer.endsWith(QLatin1Char('/')))
        buffer += QLatin1Char('/');
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('\\')))
        text.remove(0, 1);
    buffer += text;
    return true;
}

QString JoinPath(const QString& base, const CPathPart& part1, const CPathPart& part2, const CPathPart& part3,
                 const CPathPart& part4)
{
    QString path = base;
    // Parts that are none are skipped, so a gap between given parts adds no slash.
    for (const CPathPart* part : {&part1, &part2, &part3, &part4})
        AppendPathPart(path, *part);
    return path;
}

QString GetProgramPath(const CPathPart& part)
{
    const QString folder = paths::ProgramFolder();
    if (folder.isEmpty())
        return QString();
    return JoinPath(folder, part);
}

void MakePortablePath(QString& path)
{
    // A path that is already portable is left alone, so calling this twice does no harm.
    if (path.startsWith(QLatin1Char('$')))
        return;
    const QString folder = paths::ProgramFolder();
    if (folder.isEmpty())
        return;
    // Linux file names differ by case, so the folder is matched exactly.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // The prefix includes the slash: with the folder "/opt/app", "/opt/app/pics/a.gif" becomes
    // "$pics/a.gif", while "/opt/app2/a.gif" stays as it is.
    if (path.startsWith(prefix))
        path = QLatin1Char('$') + path.mid(prefix.size());
}

void ExpandPortablePath(QString& path)
{
    if (!path.startsWith(QLatin1Char('$')))
        return;
    const QString folder = paths::ProgramFolder();
    if (folder.isEmpty())
        return;
    // What follows the "$" is always relative to the program folder.
    QString rest = paths::ToSlashes(path.mid(1));
    // Without this a rest such as "/pics/a.gif" would read as an absolute path.
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    // An existing entry takes its path from the lookup; the closing slash is put back for callers
    // that append a name. When nothing is found, the path is built from the text instead.
    if (const std::optional<QString> found = paths::LookupPath(folder, rest)) {
        path = *found;
        if (rest.isEmpty() || rest.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        return;
    }
    path = paths::JoinConfined(folder, rest);
}

void RemoveSpecialChars(QString& text, bool strict)
{
    static const QString kAlways = QStringLiteral("<>&\"");
    static const QString kStrict = QStringLiteral("!@#$%^*()-=+{}[];");
    try {
        // The result is built apart and moved in at the end, so the caller's text is unchanged if
        // memory runs out.
        QString out;
        out.reserve(text.size());
        for (QChar c : text) {
            if (kAlways.contains(c) || (strict && kStrict.contains(c)))
                continue;
            out.append(c);
        }
        text = std::move(out);
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    }
}

// Changes the name in place, and the order of steps matters: the extension goes before the length
// limit is applied, and the empty check comes last because the earlier steps may remove
// everything. A negative maximum means no limit.
void MakeShortFileName(QString& name, int maximum)
{
    RemoveSpecialChars(name, true);
    name = paths::RemoveUnsafeFileChars(name);
    RemoveExtension(name);
    qsizetype dots = 0;
    // Leading dots are dropped because they would make the file hidden on Linux.
    while (dots < name.size() && name[dots] == QLatin1Char('.'))
        ++dots;
    name.remove(0, dots);
    if (maximum >= 0 && name.size() > maximum)
        name.truncate(maximum);
    // The cut may end on a space, which must go before spaces become underscores: "My new page"
    // with a maximum of 7 is cut to "My new ", then gives "My_new".
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (name.isEmpty())
        name = maximum > 0 ? kFallbackName.left(maximum) : kFallbackName;
}

// Cuts at the last dot, so "a.tar.gz" becomes "a.tar". The whole string is searched, so pass a
// bare name: a dot in a folder name would count too.
void RemoveExtension(QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
}

void GetFileTitleOf(QString& path)
{
    // Both separators are accepted, and the folder goes first so that RemoveExtension sees only
    // the name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        path.remove(0, cut + 1);
    RemoveExtension(path);
}

// "a/b/c" becomes "a/b/"; without a separator nothing is kept.
void KeepThroughLastSeparator(QString& text, QChar separator)
{
    const qsizetype at = text.lastIndexOf(separator);
    if (at < 0)
        text.clear();
    else
        text.truncate(at + 1);
}

// "a/b/c" becomes "c"; without a separator the text stays whole, unlike in
// KeepThroughLastSeparator.
void KeepAfterLastSeparator(QString& text, QChar separator)
{
    const qsizetype at = text.lastIndexOf(separator);
    if (at >= 0)
        text.remove(0, at + 1);
}

// The dot is part of the result: "a.gif" gives ".gif".
QString GetExtensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot) : QString();
}

QString MakeUniqueFileName(const QString& prefix, UINT number)
{
    // "PICTURE" and 7 give "PICT0007". Four digits are the minimum width, so numbers from 10000 on
    // make the name longer.
    return prefix.left(4) + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

bool StrEqual(const QString& text, const QString& other)
{
    return text == other;
}

bool FileExists(const QString& path)
{
    QString expanded = path;
    ExpandPortablePath(expanded);
    // A folder of that name does not count as a file.
    return QFileInfo(expanded).isFile();
}

bool DeleteFileForced(const QString& path)
{
    // Removing a name needs no permission on the file itself, so a read-only file goes too.
    if (::unlink(Native(path).constData()) != 0 && errno != ENOENT)
        return false;
    // A file that was already missing counts as deleted, so the ENOENT it left behind is cleared.
    errno = 0;
    return true;
}

// Deletes a folder with its contents, but only when it lies below the root once links in both
// paths are resolved. A missing folder counts as success.
bool DeleteFolderTree(const QString& path, const QString& root)
{
    const QByteArray native = Native(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        if (errno != ENOENT)
            return false;
        errno = 0;
        return true;
    }
    // lstat was used above, so a symbolic link to a folder is refused here and its target is left
    // alone.
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    const QByteArray real = RealPath(native);
    const QByteArray realRoot = RealPath(Native(root));
    if (real.isEmpty() || realRoot.isEmpty())
        return false;
    // Comparing the resolved paths catches ".." and links in the middle of a path, which a
    // comparison of the given texts would miss. The root itself is refused as well.
    if (!IsStrictlyInside(real, realRoot)) {
        errno = EPERM;
        return false;
    }
    {
        const CFileDescriptor folder(
            ::open(real.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.Get() < 0)
            return false;
        if (const int err = RemoveContents(folder.Get())) {
            errno = err;
            return false;
        }
    }
    // Fails if something was added to the folder after it was emptied.
    if (::rmdir(real.constData()) != 0)
        return false;
    errno = 0;
    return true;
}

// Merges the source's contents into the destination, overwriting files of the same name. Only
// subfolders are created, so the destination itself must exist. It stops at the first error and
// leaves what was copied so far; a missing source counts as success.
bool CopyFolderTree(const QString& source, const QString& destination)
{
    struct stat info {};
    // stat follows links, so the source itself may be a link to a folder, whereas links inside it
    // are skipped.
    if (::stat(Native(source).constData(), &info) != 0) {
        if (errno != ENOENT)
            return false;
        errno = 0;
        return true;
    }
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    if (const int err = CopyContents(source, destination)) {
        errno = err;
        return false;
    }
    errno = 0;
    return true;
}

// Walks the records of the file and answers true at the second image. A file that cannot be
// opened, or that is damaged before a second image is found, gives false.
bool IsAnimatedGIFFile(const QString& path)
{
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(Native(path).constData(), &error));
    if (!gif)
        return false;
    // Counts frames without decoding them, and stops at the second.
    int frames = 0;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return false;
        if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
                return false;
            if (++frames > 1)
                return true;
            int codeSize = 0;
            GifByteType* block = nullptr;
            // The compressed data has to be read past block by block to reach the next record; a
            // null block marks its end.
            if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR)
                return false;
            while (block) {
                if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR)
                    return false;
            }
        } else if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return false;
            // Extensions, such as comments and frame timing, are chains of blocks too and are
            // skipped in the same way.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return false;
            }
        }
    } while (record != TERMINATE_RECORD_TYPE);
    return false;
}
