/*
 * Keeps the storages and streams of a compound file as a tree of nodes in memory and puts it on
 * disk only on a commit or save. Opening locks the file, parses it into the tree and hands out a
 * root; storage and stream handles share nodes of that tree, so an edit through one handle shows
 * in the others at once. Removing an element, or ending the root, marks nodes as reverted, and
 * handles still pointing at them then throw instead of showing stale data. A commit writes a
 * temporary file beside the target, syncs it, renames it over the target and keeps its lock.
 * System errors become COleException with a storage status code, and a test hook can make chosen
 * steps fail.
 */
#include "platform/Storage.h"

#include "platform/TempNames.h"

#include "platform/CompoundFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using compound_file::Node;

namespace {

StorageFaultHook& FaultHook()
{
    // One hook for the whole process, built on first use. It is returned by reference because the
    // override at the end assigns to it; while it is empty, no step fails artificially.
    static StorageFaultHook hook;
    return hook;
}

// The errno a test hook wants the step to fail with, or 0.
int InjectedFault(StorageStep step)
{
    const StorageFaultHook& hook = FaultHook();
    return hook ? hook(step) : 0;
}

// `writing` matters only for errors without a case of their own: EIO, for example, becomes
// STG_E_WRITEFAULT when writing and STG_E_READFAULT otherwise. Callers branch on the result:
// OpenCompoundFile retries read-only on STG_E_ACCESSDENIED, so moving an error into or out of that
// group changes which files open.
SCODE StatusFromErrno(int err, bool writing)
{
    switch (err) {
    case ENOENT:
        return STG_E_FILENOTFOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return STG_E_PATHNOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return STG_E_ACCESSDENIED;
    case EMFILE:
    case ENFILE:
        return STG_E_TOOMANYOPENFILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return STG_E_MEDIUMFULL;
    case EWOULDBLOCK:
        return STG_E_SHAREVIOLATION;
    case ENOMEM:
        return STG_E_INSUFFICIENTMEMORY;
    default:
        return writing ? STG_E_WRITEFAULT : STG_E_READFAULT;
    }
}

// Takes the error as a value, so that calls made while the message is built cannot change it
// through errno. The text comes out as: cannot open "/a/b" (No such file or directory).
[[noreturn]] void ThrowErrno(int err, const QString& path, bool writing, const char* what)
{
    throw COleException(StatusFromErrno(err, writing), QStringLiteral("%1 \"%2\" (%3)")
                                                           .arg(QString::fromLatin1(what), path,
                                                                QString::fromLocal8Bit(std::strerror(err))));
}

// The bytes the POSIX calls need for a path. The result is a temporary: constData() on it is good
// only within the same full expression, so keep the array in a variable to use the pointer longer.
QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// Sole owner of a descriptor, with -1 for none. It can be moved but not copied, as two owners
// would close the same number twice. Closing also gives up a flock taken on the descriptor, so the
// lifetime of a CFd is the lifetime of its lock.
class CFd {
  public:
    CFd() = default;
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() { Reset(); }
    CFd(CFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    CFd& operator=(CFd&& other) noexcept
    {
        // Without this test, a self-move would close the descriptor and lose it.
        if (this != &other) {
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    void Reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

  private:
    int m_fd = -1;
};

// Takes the exclusive lock without waiting; a holder elsewhere is a sharing violation.
void LockOrThrow(const CFd& fd, const QString& path)
{
    // The lock belongs to the open file description, not to the process: a second open of the same
    // file in this very program is refused too. That is what keeps two roots off one file, and why
    // SaveToPath must recognise its own file before it tries to lock the target.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0)
        return;
    const int err = errno;
    if (err == EWOULDBLOCK)
        throw COleException(STG_E_SHAREVIOLATION,
                            QStringLiteral("\"%1\" is open in another program or window").arg(path));
    ThrowErrno(err, path, false, "cannot lock");
}

// Reads a compound file through pread, so only the streams themselves are held in memory.
class CFdSource : public compound_file::ISource {
  public:
    // Borrows the descriptor, which must stay open while the source is read; the path serves only
    // the error messages.
    CFdSource(int fd, std::uint64_t size, QString path) : m_fd(fd), m_size(size), m_path(std::move(path)) {}
    std::uint64_t Size() const override { return m_size; }
    // Fills the whole buffer or throws. pread may deliver less than asked: of 4096 bytes wanted at
    // offset 1024, a first call that gives 1000 leaves 3096 to fetch at offset 2024. End of file
    // inside the range means that the file shrank after its size was taken.
    void ReadAt(std::uint64_t offset, char* to, std::size_t count) const override
    {
        while (count > 0) {
            const ssize_t n = ::pread(m_fd, to, count, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ThrowErrno(errno, m_path, false, "cannot read");
            if (n == 0)
                throw COleException(STG_E_READFAULT,
                                    QStringLiteral("\"%1\" became shorter while it was read").arg(m_path));
            to += n;
            count -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
    }

  private:
    int m_fd;
    std::uint64_t m_size;
    QString m_path;
};

// The temporary file of a commit: written through stdio (libgsf writes to a FILE) with
// every write passing the fault hook; removed unless it was renamed into place.
class CTemporaryFile {
  public:
    explicit CTemporaryFile(const QString& target)
    {
        const QFileInfo info(target);
        // Hidden, beside the target, so that the rename stays within one file system.
        m_name = Native(info.absolutePath()) + '/' + Native(paths::TempPrefixFor(info.fileName())) + "XXXXXX";
        // A throw from here on leaves no file behind: m_created is set only once the file exists,
        // and the destructor does not run for a constructor that throws.
        if (const int err = InjectedFault(StorageStep::CreateTemporary))
            ThrowErrno(err, target, true, "cannot create a temporary file beside");
        // Replaces the XXXXXX within m_name by the characters it chose, so m_name is the real file
        // name afterwards. The file is created readable and writable by its owner only; WriteTo
        // sets the final mode.
        const int fd = ::mkostemp(m_name.data(), O_CLOEXEC);
        if (fd < 0)
            ThrowErrno(errno, target, true, "cannot create a temporary file beside");
        m_fd = CFd(fd);
        m_created = true;
    }
    // Closes the stream first, as fclose may still flush through CookieWrite, which needs m_fd;
    // the member itself is closed after this body. The unlink is what cleans up after a commit
    // that failed before its rename.
    ~CTemporaryFile()
    {
        if (m_file)
            std::fclose(m_file);
        if (m_created)
            ::unlink(m_name.constData());
    }
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;

    const CFd& Fd() const { return m_fd; }
    const QByteArray& Name() const { return m_name; }

    // Opens a stdio stream over the descriptor. No close function is given, so fclose leaves the
    // descriptor open for the sync and the lock. The stream holds a pointer to this object, which
    // therefore must not move while it is open.
    std::FILE* Open()
    {
        cookie_io_functions_t io{};
        io.write = &CTemporaryFile::CookieWrite;
        io.seek = &CTemporaryFile::CookieSeek;
        m_file = ::fopencookie(this, "w", io);
        if (!m_file)
            ThrowErrno(errno, QString::fromLocal8Bit(m_name), true, "cannot write");
        // A buffer of 65536 bytes gathers small writes into fewer system calls. A write error may
        // thus surface only at a later flush, which is why CloseStream has to check for it.
        std::setvbuf(m_file, nullptr, _IOFBF, 1 << 16);
        return m_file;
    }
    // Flushes and closes the stdio side; the descriptor stays open.
    void CloseStream(const QString& target)
    {
        // Cleared before closing, so that the destructor does not close the stream a second time.
        std::FILE* file = std::exchange(m_file, nullptr);
        const bool ok = std::fflush(file) == 0;
        std::fclose(file);
        // An error recorded by an earlier write counts even if this last flush went well, since
        // the file would lack those bytes. EIO stands in when the flush failed without a recorded
        // error.
        if (!ok || m_lastErrno != 0)
            ThrowErrno(m_lastErrno != 0 ? m_lastErrno : EIO, target, true, "cannot write");
    }
    int LastErrno() const { return m_lastErrno; }
    // After the rename the file is the target's: nothing to remove any more.
    CFd TakeFd()
    {
        // Call this only after the rename succeeded: the old temporary name no longer exists then,
        // and the descriptor, with its lock, passes to the caller.
        m_created = false;
        return std::move(m_fd);
    }

  private:
    // Called by stdio to empty its buffer. The error is kept in m_lastErrno because errno may be
    // overwritten before the failure reaches WriteTo, which prefers the recorded error for its
    // message.
    static ssize_t CookieWrite(void* cookie, const char* buffer, size_t size)
    {
        auto* self = static_cast<CTemporaryFile*>(cookie);
        if (const int err = InjectedFault(StorageStep::Write)) {
            self->m_lastErrno = err;
            errno = err;
            return -1;
        }
        size_t done = 0;
        // write may take only part of the buffer, so the loop goes on with the rest; an
        // interruption by a signal before anything was written is simply tried again.
        while (done < size) {
            const ssize_t n = ::write(self->m_fd.Get(), buffer + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                self->m_lastErrno = errno;
                return done > 0 ? static_cast<ssize_t>(done) : -1;
            }
            done += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(done);
    }
    // stdio expects the resulting position back through `offset`, counted from the start of the
    // file, whichever origin `whence` names.
    static int CookieSeek(void* cookie, off64_t* offset, int whence)
    {
        auto* self = static_cast<CTemporaryFile*>(cookie);
        const off64_t at = ::lseek64(self->m_fd.Get(), *offset, whence);
        if (at < 0)
            return -1;
        *offset = at;
        return 0;
    }

    QByteArray m_name;
    CFd m_fd;
    std::FILE* m_file = nullptr;
    bool m_created = false;
    // Zero while no write has failed. It is not cleared again, so one failed write is enough to
    // fail the commit.
    int m_lastErrno = 0;
};

// The mode an ordinary newly created file would get: a umask of 022 gives 0666 & ~022 = 0644.
// Between the two calls the mask is 0, so a file created by another thread at that moment would
// get wider permissions.
mode_t NewFileMode()
{
    // The umask can only be read by setting it; one thread does this.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a path leads to, with symbolic links resolved, so that a commit replaces the
// file itself and not the link.
QString ResolveTarget(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, as with a new file; the absolute
    // path serves then.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Marks the node and all below it. Handles share ownership of their nodes, so a removed node may
// live on; the flag is how such a handle learns that its element is gone. An explicit list of
// pending nodes takes the place of recursion.
void MarkReverted(Node& node)
{
    std::vector<Node*> pending{&node};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        n->reverted = true;
        for (auto& [key, child] : n->children)
            pending.push_back(child.get());
    }
}

// The length counts UTF-16 units, so a character outside the basic plane takes two of the 31.
void ValidateName(const QString& name)
{
    static const QString kForbidden = QStringLiteral("/\\:!");
    if (name.isEmpty() || name.size() > 31)
        throw COleException(STG_E_INVALIDNAME,
                            QStringLiteral("an element name has 1 to 31 characters: \"%1\"").arg(name));
    for (const QChar c : name)
        if (kForbidden.contains(c) || c.unicode() == 0)
            throw COleException(STG_E_INVALIDNAME,
                                QStringLiteral("an element name may not hold / \\ : ! (\"%1\")").arg(name));
}

bool WantsWrite(DWORD mode)
{
    return (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// CStorage

CStorage::CStorage(std::shared_ptr<Node> node, bool writable) : m_node(std::move(node)), m_writable(writable)
{
}

CStorage::~CStorage() = default;

// Access to a node's contents goes through here or through Writable, so that a handle to a removed
// element throws instead of working on a node outside the tree.
Node& CStorage::Live() const
{
    if (m_node->reverted)
        throw COleException(STG_E_REVERTED, QStringLiteral("the storage \"%1\" is gone").arg(m_node->name));
    return *m_node;
}

// Checks for a reverted node first: a handle that is both gone and read-only reports
// STG_E_REVERTED.
Node& CStorage::Writable()
{
    Node& node = Live();
    if (!m_writable)
        throw COleException(STG_E_ACCESSDENIED,
                            QStringLiteral("the storage \"%1\" was opened for reading").arg(node.name));
    return node;
}

// Does not go through Live(), so the name can still be asked for after the element was removed.
QString CStorage::GetName() const
{
    return m_node->name;
}

namespace {

// Adds an empty element under the folded name, while the node keeps the spelling it was given;
// names that fold alike are therefore the same element. With STGM_CREATE an existing element is
// replaced whatever its kind, a storage with all its contents included. The name and depth checks
// come first, so a refused call leaves the old element in place.
std::shared_ptr<Node> CreateChild(Node& parent, const QString& name, DWORD mode, bool isStorage)
{
    ValidateName(name);
    if (isStorage && parent.depth + 1 > compound_file::kMaxDepth)
        throw COleException(STG_E_INVALIDFUNCTION, QStringLiteral("storages are nested too deeply"));
    const QString key = compound_file::FoldName(name);
    auto existing = parent.children.find(key);
    if (existing != parent.children.end()) {
        if (!(mode & STGM_CREATE))
            throw COleException(STG_E_FILEALREADYEXISTS, QStringLiteral("\"%1\" exists already").arg(name));
        // Before the erase, which may drop the last owner of the node.
        MarkReverted(*existing->second);
        parent.children.erase(existing);
    }
    auto node = std::make_shared<Node>();
    node->name = name;
    node->isStorage = isStorage;
    node->depth = parent.depth + 1;
    parent.children.emplace(key, node);
    return node;
}

// An element of the other kind counts as missing: asking for the stream "A" where "A" is a storage
// gives STG_E_FILENOTFOUND.
std::shared_ptr<Node> FindChild(const Node& parent, const QString& name, bool isStorage)
{
    ValidateName(name);
    const auto it = parent.children.find(compound_file::FoldName(name));
    if (it == parent.children.end() || it->second->isStorage != isStorage)
        throw COleException(STG_E_FILENOTFOUND,
                            QStringLiteral("there is no %1 \"%2\"")
                                .arg(isStorage ? QStringLiteral("storage") : QStringLiteral("stream"), name));
    return it->second;
}

} // namespace

std::unique_ptr<CStorage> CStorage::CreateStorage(const QString& name, DWORD mode)
{
    auto node = CreateChild(Writable(), name, mode, true);
    // A handle to a new element is writable whatever access `mode` asks for; of the mode, only
    // STGM_CREATE has an effect here.
    return std::unique_ptr<CStorage>(new CStorage(std::move(node), true));
}

std::unique_ptr<CStream> CStorage::CreateStream(const QString& name, DWORD mode)
{
    auto node = CreateChild(Writable(), name, mode, false);
    return std::unique_ptr<CStream>(new CStream(std::move(node), true));
}

std::unique_ptr<CStorage> CStorage::OpenStorage(const QString& name, DWORD mode)
{
    auto node = FindChild(Live(), name, true);
    // Write access needs both a writable parent handle and a mode that asks for it, so nothing
    // opened below a read-only handle can be changed through it. OpenStream follows the same rule.
    return std::unique_ptr<CStorage>(new CStorage(std::move(node), m_writable && WantsWrite(mode)));
}

std::unique_ptr<CStream> CStorage::OpenStream(const QString& name, DWORD mode)
{
    auto node = FindChild(Live(), name, false);
    return std::unique_ptr<CStream>(new CStream(std::move(node), m_writable && WantsWrite(mode)));
}

// Removes a stream, or a storage with everything in it, from the tree in memory; the file on disk
// keeps it until the next commit.
void CStorage::DestroyElement(const QString& name)
{
    Node& node = Writable();
    ValidateName(name);
    const auto it = node.children.find(compound_file::FoldName(name));
    if (it == node.children.end())
        throw COleException(STG_E_FILENOTFOUND, QStringLiteral("there is no element \"%1\"").arg(name));
    MarkReverted(*it->second);
    node.children.erase(it);
}

// A snapshot: later changes to the storage do not show in it. Storages report size 0.
std::vector<StorageElementInfo> CStorage::EnumElements() const
{
    std::vector<StorageElementInfo> elements;
    const Node& node = Live();
    elements.reserve(node.children.size());
    for (const auto& [key, child] : node.children)
        elements.push_back({child->name, child->isStorage,
                            child->isStorage ? 0 : static_cast<std::uint64_t>(child->data.size())});
    return elements;
}

// ---------------------------------------------------------------------------------------
// CStream

CStream::CStream(std::shared_ptr<Node> node, bool writable) : m_node(std::move(node)), m_writable(writable) {}

CStream::~CStream() = default;

Node& CStream::Live() const
{
    if (m_node->reverted)
        throw COleException(STG_E_REVERTED, QStringLiteral("the stream \"%1\" is gone").arg(m_node->name));
    return *m_node;
}

Node& CStream::Writable()
{
    Node& node = Live();
    if (!m_writable)
        throw COleException(STG_E_ACCESSDENIED,
                            QStringLiteral("the stream \"%1\" was opened for reading").arg(node.name));
    return node;
}

QString CStream::GetName() const
{
    return m_node->name;
}

std::uint64_t CStream::GetSize() const
{
    return static_cast<std::uint64_t>(Live().data.size());
}

// Returns fewer bytes than asked at the end of the stream: with 10 bytes of data and the position
// at 8, a request for 5 gives 2. At or past the end it returns 0 and leaves the position alone.
// The early return also keeps `size - m_position` from wrapping below zero.
std::uint64_t CStream::Read(void* buffer, std::uint64_t count)
{
    const QByteArray& data = Live().data;
    const auto size = static_cast<std::uint64_t>(data.size());
    if (m_position >= size || count == 0)
        return 0;
    const std::uint64_t n = std::min(count, size - m_position);
    std::memcpy(buffer, data.constData() + m_position, static_cast<std::size_t>(n));
    m_position += n;
    return n;
}

QByteArray CStream::ReadToEnd()
{
    const QByteArray& data = Live().data;
    const auto size = static_cast<std::uint64_t>(data.size());
    if (m_position >= size)
        return {};
    // The whole stream from the start shares its bytes instead of copying them.
    QByteArray result = m_position == 0 ? data : data.mid(static_cast<qsizetype>(m_position));
    m_position = size;
    return result;
}

namespace {

// Grows `data` to `size`, zero-filling the new bytes, with room to grow again.
void Grow(QByteArray& data, std::uint64_t size)
{
    const qsizetype old = data.size();
    const auto wanted = static_cast<qsizetype>(size);
    if (wanted <= old)
        return;
    // At least doubling the capacity keeps a long run of small writes from copying the data each
    // time: with room for 100 bytes, a need for 101 reserves 200.
    if (wanted > data.capacity())
        data.reserve(std::max(wanted, data.capacity() * 2));
    data.resize(wanted);
    std::memset(data.data() + old, 0, static_cast<std::size_t>(wanted - old));
}

void CheckStreamSize(std::uint64_t size)
{
    if (size > compound_file::kMaxStreamSize)
        throw COleException(STG_E_MEDIUMFULL, QStringLiteral("a stream cannot grow beyond 2 GB"));
}

} // namespace

// Overwrites from the position on and grows the stream as needed. A position past the end leaves a
// gap of zeros: with 4 bytes of data and the position at 10, writing 3 bytes gives 13, of which
// bytes 4 to 9 are zero. Writing nothing still requires write access but does not grow the stream.
// The position moves only once the bytes are in.
void CStream::Write(const void* buffer, std::uint64_t count)
{
    QByteArray& data = Writable().data;
    if (count == 0)
        return;
    // Checked alone first, because a huge count could wrap the sum below around to a small,
    // acceptable value.
    if (count > compound_file::kMaxStreamSize)
        CheckStreamSize(count);
    const std::uint64_t end = m_position + count;
    CheckStreamSize(end);
    try {
        Grow(data, end);
    } catch (const std::bad_alloc&) {
        throw COleException(STG_E_INSUFFICIENTMEMORY, QStringLiteral("out of memory"));
    }
    std::memcpy(data.data() + m_position, buffer, static_cast<std::size_t>(count));
    m_position = end;
}

// Moves the position only; the stream does not grow until something is written there. Positions
// past the end are allowed up to kMaxStreamSize. From the end of a 100-byte stream, an offset of
// -30 gives 70.
std::uint64_t CStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    std::int64_t base = 0;
    switch (origin) {
    case SeekOrigin::Set:
        base = 0;
        break;
    case SeekOrigin::Current:
        base = static_cast<std::int64_t>(m_position);
        break;
    case SeekOrigin::End:
        base = static_cast<std::int64_t>(Live().data.size());
        break;
    }
    const std::int64_t limit = static_cast<std::int64_t>(compound_file::kMaxStreamSize);
    // The offset is bounded before it is added, so `base + offset` cannot overflow; the order of
    // the conditions matters. A refused seek leaves the position as it was.
    if (offset > limit || offset < -limit || base + offset < 0 || base + offset > limit)
        throw COleException(STG_E_INVALIDFUNCTION,
                            QStringLiteral("a seek outside the stream \"%1\"").arg(m_node->name));
    m_position = static_cast<std::uint64_t>(base + offset);
    return m_position;
}

// Leaves the position where it is. After a cut it may lie past the end, where Read returns 0 and
// Write fills the gap with zeros.
void CStream::SetSize(std::uint64_t size)
{
    QByteArray& data = Writable().data;
    CheckStreamSize(size);
    try {
        if (size < static_cast<std::uint64_t>(data.size()))
            data.truncate(static_cast<qsizetype>(size));
        else
            Grow(data, size);
    } catch (const std::bad_alloc&) {
        throw COleException(STG_E_INSUFFICIENTMEMORY, QStringLiteral("out of memory"));
    }
}

// ---------------------------------------------------------------------------------------
// CRootStorage

struct CRootStorage::LockedFile {
    CFd fd;
};

// The base is made writable even for a read-only root: the tree may be edited in memory and saved
// under another path, and only writing back to the file it came from is refused.
CRootStorage::CRootStorage(std::shared_ptr<Node> tree, QString path, std::unique_ptr<LockedFile> file,
                           bool readOnly)
    : CStorage(std::move(tree), true), m_path(std::move(path)), m_file(std::move(file)), m_readOnly(readOnly)
{
}

CRootStorage::~CRootStorage()
{
    // Handles that outlive their root are reverted, as the changes they would show are gone.
    MarkReverted(*m_node);
}

// The flags are ignored. A root that lives only in memory has nothing to write, so its commit
// succeeds without doing anything.
void CRootStorage::Commit(DWORD)
{
    Live();
    if (IsTemporary())
        return;
    if (m_readOnly)
        throw COleException(STG_E_ACCESSDENIED, QStringLiteral("\"%1\" was opened read-only").arg(m_path));
    WriteTo(m_path);
}

// Writes the tree to `path` and makes that file the root's own, so later commits go there. Its own
// file is recognised by device and inode rather than by name, which also covers a hard link; the
// root's lock on it would otherwise make LockOrThrow below fail.
void CRootStorage::SaveToPath(const QString& path)
{
    Live();
    if (path.isEmpty())
        throw COleException(STG_E_INVALIDNAME, QStringLiteral("no file name"));
    const QString target = ResolveTarget(path);
    struct stat targetInfo {};
    const bool exists = ::stat(Native(target).constData(), &targetInfo) == 0;
    if (exists && m_file) {
        struct stat own {};
        if (::fstat(m_file->fd.Get(), &own) == 0 && own.st_dev == targetInfo.st_dev &&
            own.st_ino == targetInfo.st_ino) {
            if (m_readOnly)
                throw COleException(STG_E_ACCESSDENIED,
                                    QStringLiteral("\"%1\" was opened read-only").arg(m_path));
            WriteTo(m_path);
            return;
        }
    }
    // Another root holding the target keeps it: it would be replaced under its feet.
    CFd guard;
    if (exists) {
        guard = CFd(::open(Native(target).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!guard.Valid())
            ThrowErrno(errno, target, true, "cannot replace");
        LockOrThrow(guard, target);
    }
    WriteTo(target);
    m_readOnly = false;
}

// Until the rename, a failure leaves the target as it was and the temporary file is removed. After
// it, the root has already moved to the new file, whatever happens next.
void CRootStorage::WriteTo(const QString& target)
{
    if (compound_file::CountElements(*m_node) > compound_file::kMaxElements)
        throw COleException(STG_E_DOCFILETOOLARGE, QStringLiteral("too many elements to write"));

    struct stat existing {};
    const bool exists = ::stat(Native(target).constData(), &existing) == 0;
    // A replaced file keeps its permission bits: a st_mode of 0100640 gives 0640.
    const mode_t mode = exists ? (existing.st_mode & 07777) : NewFileMode();

    // A file this root holds has been ours since it was opened, and the open removed the
    // copies a killed save had left of it; no other commit can have left one since.
    if (!m_file || target != m_path)
        paths::RemoveStaleCommitTemps(target);
    CTemporaryFile temp(target);
    // Locked before it becomes the target, so no other program can take the new file.
    if (::flock(temp.Fd().Get(), LOCK_EX | LOCK_NB) != 0)
        ThrowErrno(errno, target, true, "cannot lock the temporary file beside");
    ::fchmod(temp.Fd().Get(), mode);

    std::FILE* file = temp.Open();
    try {
        compound_file::Write(*m_node, file);
    } catch (const COleException& e) {
        // A system error behind the failed write (a full disk) says more than libgsf's text.
        if (temp.LastErrno() != 0)
            ThrowErrno(temp.LastErrno(), target, true, "cannot write");
        throw;
    } catch (const std::bad_alloc&) {
        throw COleException(STG_E_INSUFFICIENTMEMORY, QStringLiteral("out of memory while writing"));
    }
    // Before the sync: bytes still in the stdio buffer are unknown to the system, and fsync would
    // not cover them.
    temp.CloseStream(target);

    // The contents must reach the disk before the rename; otherwise a crash could leave the
    // target's name on an incomplete file.
    int err = InjectedFault(StorageStep::SyncFile);
    if (err == 0 && ::fsync(temp.Fd().Get()) != 0)
        err = errno;
    if (err != 0)
        ThrowErrno(err, target, true, "cannot write");

    err = InjectedFault(StorageStep::Rename);
    if (err == 0 && ::rename(temp.Name().constData(), Native(target).constData()) != 0)
        err = errno;
    if (err != 0)
        ThrowErrno(err, target, true, "cannot replace");

    // The new file is the target now: the root holds it (and its lock) from here on.
    auto held = std::make_unique<LockedFile>();
    held->fd = temp.TakeFd();
    // Closes the descriptor of the previous file, if there was one, and with it gives up that
    // lock. The new file has been locked since before the rename, so there is no moment without
    // one.
    m_file = std::move(held);
    m_path = target;

    // Syncing the folder makes the rename itself survive a crash. An error here is reported
    // although the new file is already in place and held by the root.
    err = InjectedFault(StorageStep::SyncFolder);
    if (err == 0) {
        const CFd folder(
            ::open(Native(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.Valid() || ::fsync(folder.Get()) != 0)
            err = errno;
    }
    if (err != 0)
        ThrowErrno(err, target, true, "cannot make the new file durable:");
}

// ---------------------------------------------------------------------------------------
// Opening and creating

std::unique_ptr<CRootStorage> StgCreateDocfile(const QString& path, DWORD mode)
{
    auto tree = std::make_shared<Node>();
    tree->name = QStringLiteral("Root Entry");
    tree->isStorage = true;
    if (path.isEmpty())
        return std::unique_ptr<CRootStorage>(new CRootStorage(std::move(tree), QString(), nullptr, false));

    const QString target = ResolveTarget(path);
    const QByteArray native = Native(target);
    std::unique_ptr<CRootStorage::LockedFile> held;
    struct stat info {};
    if (::stat(native.constData(), &info) == 0) {
        if (!(mode & STGM_CREATE))
            throw COleException(STG_E_FILEALREADYEXISTS, QStringLiteral("\"%1\" exists already").arg(target));
        if (!S_ISREG(info.st_mode))
            throw COleException(STG_E_ACCESSDENIED, QStringLiteral("\"%1\" is not a file").arg(target));
        // Held and locked until the first commit replaces it, so no other root takes it.
        held = std::make_unique<CRootStorage::LockedFile>();
        // Opening for reading is enough, since a commit renames a new file over this one and does
        // not write into it.
        held->fd = CFd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!held->fd.Valid())
            ThrowErrno(errno, target, true, "cannot replace");
        LockOrThrow(held->fd, target);
        // Ours now, as after an open: a copy of it that a killed save left goes.
        paths::RemoveStaleCommitTemps(target);
    } else {
        // Nothing can be locked yet, so the folder is checked now; a missing or unwritable folder
        // is reported here and not only at the first commit, after the work is done.
        const QByteArray folder = Native(QFileInfo(target).absolutePath());
        struct stat folderInfo {};
        if (::stat(folder.constData(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode))
            throw COleException(STG_E_PATHNOTFOUND,
                                QStringLiteral("the folder of \"%1\" does not exist").arg(target));
        if (::access(folder.constData(), W_OK) != 0)
            ThrowErrno(errno, target, true, "cannot create");
    }
    return std::unique_ptr<CRootStorage>(new CRootStorage(std::move(tree), target, std::move(held), false));
}

namespace {

struct OpenedFile {
    CFd fd;
    bool readOnly = false;
};

// Opens an existing regular file without locking it; the caller does that. The type is checked on
// the open descriptor, not on the path, so the answer is about the very file that was opened.
OpenedFile OpenFile(const QString& path, bool write)
{
    const QByteArray native = Native(path);
    OpenedFile opened;
    opened.readOnly = !write;
    // Non-blocking, so that a named pipe does not stall the open; files ignore the flag.
    int fd = -1;
    int err = write ? InjectedFault(StorageStep::OpenReadWrite) : 0;
    if (err == 0) {
        fd = ::open(native.constData(), (write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            err = errno;
    }
    if (err != 0)
        ThrowErrno(err, path, write, "cannot open");
    opened.fd = CFd(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        ThrowErrno(errno, path, false, "cannot open");
    if (!S_ISREG(info.st_mode))
        throw COleException(STG_E_ACCESSDENIED, QStringLiteral("\"%1\" is not a file").arg(path));
    return opened;
}

} // namespace

// Only the write bits of `mode` matter here; the lock is exclusive even for reading. It is taken
// before the size is asked for and the contents are parsed, so that another root cannot be working
// on the file meanwhile. If a later step throws, the descriptor closes and the lock goes with it.
std::unique_ptr<CRootStorage> StgOpenStorage(const QString& path, DWORD mode)
{
    if (path.isEmpty())
        throw COleException(STG_E_INVALIDNAME, QStringLiteral("no file name"));
    const QString target = ResolveTarget(path);
    OpenedFile opened = OpenFile(target, WantsWrite(mode));
    LockOrThrow(opened.fd, target);
    // The file is ours now: a copy of it that a killed save left beside it goes.
    paths::RemoveStaleCommitTemps(target);
    struct stat info {};
    if (::fstat(opened.fd.Get(), &info) != 0)
        ThrowErrno(errno, target, false, "cannot open");
    const CFdSource source(opened.fd.Get(), static_cast<std::uint64_t>(info.st_size), target);
    auto tree = compound_file::Read(source);
    auto held = std::make_unique<CRootStorage::LockedFile>();
    held->fd = std::move(opened.fd);
    return std::unique_ptr<CRootStorage>(
        new CRootStorage(std::move(tree), target, std::move(held), opened.readOnly));
}

std::unique_ptr<CRootStorage> OpenCompoundFile(const QString& path)
{
    if (path.isEmpty())
        throw COleException(STG_E_INVALIDNAME, QStringLiteral("no file name"));
    // Only a refusal to write falls back (EACCES, EROFS, EPERM all give STG_E_ACCESSDENIED);
    // a missing file or a lock held elsewhere does not.
    try {
        return StgOpenStorage(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
    } catch (const COleException& e) {
        if (e.m_sc != STG_E_ACCESSDENIED)
            throw;
    }
    // A folder comes this way too: opening it for writing gives EISDIR and so STG_E_ACCESSDENIED,
    // and the second try then fails with "is not a file".
    return StgOpenStorage(path, STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
}

// Looks at no more than the first 8 bytes and takes no lock, so it also works on a file a root
// holds. A file that cannot be opened gives false, not an exception.
bool BeginsAsCompoundFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(8);
    return compound_file::StartsWithSignature(head.constData(), static_cast<std::size_t>(head.size()));
}

// The source only points into `bytes`, and both last until the tree is built. The root gets
// neither a path nor a file; SaveToPath gives it both.
std::unique_ptr<CRootStorage> OpenCompoundFileFromMemory(const QByteArray& bytes)
{
    const compound_file::CMemorySource source(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return std::unique_ptr<CRootStorage>(
        new CRootStorage(compound_file::Read(source), QString(), nullptr, false));
}

CStorageFaultOverride::CStorageFaultOverride(StorageFaultHook hook)
{
    FaultHook() = std::move(hook);
}

// Clears the hook and does not bring back an earlier one, so overrides do not nest: when an inner
// one ends, the outer one has no effect any more.
CStorageFaultOverride::~CStorageFaultOverride()
{
    FaultHook() = nullptr;
}
