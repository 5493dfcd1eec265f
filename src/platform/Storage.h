// Structured storage: a compound file seen as a tree of storages (folders) and streams
// (byte buffers), in the shape the site file needs.
//
// - Transacted, always: a root reads the whole file into memory when it opens; every
//   change (CreateStorage, CreateStream, a stream write, DestroyElement) is visible at once
//   through the same root and reaches the disk only at Commit. Releasing the root (its
//   destructor) without a commit discards the changes; the file is never touched then.
// - Commit writes the whole tree into a temporary file in the target's folder, syncs it,
//   renames it over the target and syncs the folder, so a failed or interrupted commit
//   leaves the old file as it was.
// - An open file is locked (flock, exclusive): a second root on the same file, in this or
//   another process, is refused with COleException(STG_E_SHAREVIOLATION). That is the
//   failed-to-open report a second copy of the program gets.
// - A root opened read-only (the file or its folder cannot be written) still takes changes
//   in memory, so pages can be written into it and the whole tree saved elsewhere
//   (SaveToPath); only Commit is refused, with STG_E_ACCESSDENIED.
// - An unnamed root (StgCreateDocfile with no path) lives in memory only; it reaches the
//   disk when SaveToPath gives it a file.
// - Element names are 1 to 31 characters without / \ : ! (STG_E_INVALIDNAME otherwise) and
//   compare without regard to case; an element keeps the spelling it was created with.
//
// Every failure is a COleException whose m_sc is one of the STG_E_ statuses below.
// Handles (CStorage, CStream) keep their element alive; once the element is destroyed,
// replaced or its root released, using the handle throws STG_E_REVERTED.
//
//     auto root = OpenCompoundFile(path);                         // read-write, else read-only
//     auto page = root->CreateStorage(name, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE);
//     page->CreateStream(name, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE)->Write(bytes);
//     root->Commit();
#pragma once

#include "platform/Exceptions.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace compound_file {
struct Node;
}

using SCODE = long;

// Statuses carried by COleException::m_sc.
inline constexpr SCODE S_OK = 0;
inline constexpr SCODE STG_E_INVALIDFUNCTION = 0x80030001L;
inline constexpr SCODE STG_E_FILENOTFOUND = 0x80030002L;
inline constexpr SCODE STG_E_PATHNOTFOUND = 0x80030003L;
inline constexpr SCODE STG_E_TOOMANYOPENFILES = 0x80030004L;
inline constexpr SCODE STG_E_ACCESSDENIED = 0x80030005L;
inline constexpr SCODE STG_E_INSUFFICIENTMEMORY = 0x80030008L;
inline constexpr SCODE STG_E_WRITEFAULT = 0x8003001DL;
inline constexpr SCODE STG_E_READFAULT = 0x8003001EL;
inline constexpr SCODE STG_E_SHAREVIOLATION = 0x80030020L;
inline constexpr SCODE STG_E_FILEALREADYEXISTS = 0x80030050L;
inline constexpr SCODE STG_E_INVALIDPARAMETER = 0x80030057L;
inline constexpr SCODE STG_E_MEDIUMFULL = 0x80030070L;
inline constexpr SCODE STG_E_INVALIDHEADER = 0x800300FBL;
inline constexpr SCODE STG_E_INVALIDNAME = 0x800300FCL;
inline constexpr SCODE STG_E_REVERTED = 0x80030102L;
inline constexpr SCODE STG_E_CANTSAVE = 0x80030103L;
inline constexpr SCODE STG_E_DOCFILECORRUPT = 0x80030109L;
inline constexpr SCODE STG_E_DOCFILETOOLARGE = 0x80030111L;

// Mode flags. The access part (READ, WRITE, READWRITE) and CREATE are honoured; every
// storage is transacted and exclusive whatever TRANSACTED and SHARE_ say, and an unnamed
// root is always deleted on release.
inline constexpr DWORD STGM_READ = 0x00000000;
inline constexpr DWORD STGM_WRITE = 0x00000001;
inline constexpr DWORD STGM_READWRITE = 0x00000002;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
inline constexpr DWORD STGM_CREATE = 0x00001000;
inline constexpr DWORD STGM_TRANSACTED = 0x00010000;
inline constexpr DWORD STGM_DELETEONRELEASE = 0x04000000;
inline constexpr DWORD STGC_DEFAULT = 0;

enum class SeekOrigin { Set = 0, Current = 1, End = 2 };

struct StorageElementInfo {
    QString name;
    bool isStorage = false;
    std::uint64_t size = 0; // a stream's length; 0 for a storage
};

class CStream;

// A storage of the tree: the root or a sub-storage.
class CStorage {
  public:
    virtual ~CStorage();
    CStorage(const CStorage&) = delete;
    CStorage& operator=(const CStorage&) = delete;

    QString GetName() const;

    // A new, empty sub-storage or stream. With STGM_CREATE an element of that name (of
    // either kind) is replaced; without it an existing one gives STG_E_FILEALREADYEXISTS.
    std::unique_ptr<CStorage> CreateStorage(const QString& name, DWORD mode);
    std::unique_ptr<CStream> CreateStream(const QString& name, DWORD mode);

    // An existing element: STG_E_FILENOTFOUND when there is none of that name and kind.
    // Opened with STGM_READ, the handle refuses changes (STG_E_ACCESSDENIED).
    std::unique_ptr<CStorage> OpenStorage(const QString& name, DWORD mode);
    std::unique_ptr<CStream> OpenStream(const QString& name, DWORD mode);

    // Removes an element with everything in it: STG_E_FILENOTFOUND when there is none.
    void DestroyElement(const QString& name);

    // The elements, ordered by their names without regard to case.
    std::vector<StorageElementInfo> EnumElements() const;

  protected:
    CStorage(std::shared_ptr<compound_file::Node> node, bool writable);
    compound_file::Node& Live() const;

    std::shared_ptr<compound_file::Node> m_node;
    bool m_writable;

  private:
    compound_file::Node& Writable();
};

// A stream of the tree: its bytes, shared by every handle on it, and this handle's position.
class CStream {
  public:
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    QString GetName() const;
    std::uint64_t GetSize() const;
    std::uint64_t GetPosition() const { return m_position; }

    // Copies up to `count` bytes from the position and moves past them; fewer at the end.
    std::uint64_t Read(void* buffer, std::uint64_t count);
    // From the position to the end.
    QByteArray ReadToEnd();
    // Writes at the position, growing the stream (a gap after the end reads as zeros).
    void Write(const void* buffer, std::uint64_t count);
    void Write(const QByteArray& bytes)
    {
        Write(bytes.constData(), static_cast<std::uint64_t>(bytes.size()));
    }
    // The new position; STG_E_INVALIDFUNCTION for a position before the start or past the
    // largest stream there can be.
    std::uint64_t Seek(std::int64_t offset, SeekOrigin origin);
    // Cuts or extends (with zeros) the stream; the position stays where it was.
    void SetSize(std::uint64_t size);

  private:
    friend class CStorage;
    CStream(std::shared_ptr<compound_file::Node> node, bool writable);
    compound_file::Node& Live() const;
    compound_file::Node& Writable();

    std::shared_ptr<compound_file::Node> m_node;
    bool m_writable;
    std::uint64_t m_position = 0;
};

// The root of a compound file: the tree, the file it belongs to and the lock on it.
class CRootStorage : public CStorage {
  public:
    ~CRootStorage() override;

    // The file's absolute path; empty for an unnamed root.
    QString GetPath() const { return m_path; }
    bool IsTemporary() const { return m_path.isEmpty(); }
    bool IsReadOnly() const { return m_readOnly; }

    // Writes the tree over the file (see the top of this header). STG_E_ACCESSDENIED for
    // a read-only root; nothing to do for an unnamed one. On failure the file is as it was
    // and the tree keeps every change.
    void Commit(DWORD flags = STGC_DEFAULT);

    // Writes the tree to `path` the way Commit does and makes that file the root's own
    // (the lock moves to it; the previous file is left as it was on disk). Refused with
    // STG_E_SHAREVIOLATION when another root holds `path`. A path naming the root's own
    // file is a Commit.
    void SaveToPath(const QString& path);

  private:
    struct LockedFile;
    friend std::unique_ptr<CRootStorage> StgCreateDocfile(const QString&, DWORD);
    friend std::unique_ptr<CRootStorage> StgOpenStorage(const QString&, DWORD);
    friend std::unique_ptr<CRootStorage> OpenCompoundFileFromMemory(const QByteArray&);

    CRootStorage(std::shared_ptr<compound_file::Node> tree, QString path, std::unique_ptr<LockedFile> file,
                 bool readOnly);
    void WriteTo(const QString& target);

    QString m_path;
    std::unique_ptr<LockedFile> m_file; // the open, locked file; none when unnamed or not yet written
    bool m_readOnly;
};

// A new root. With a path, the file is written at the first Commit (an existing file of
// that name is replaced only then, and is refused without STGM_CREATE); the folder must
// exist and be writable. With an empty path, an unnamed root in memory only.
std::unique_ptr<CRootStorage> StgCreateDocfile(const QString& path, DWORD mode);

// Opens and reads the file of `path`, read-write or read-only as the mode asks.
std::unique_ptr<CRootStorage> StgOpenStorage(const QString& path, DWORD mode);

// Opens the file read-write, and read-only when writing is refused (EACCES, EROFS, EPERM).
std::unique_ptr<CRootStorage> OpenCompoundFile(const QString& path);

// Whether the file begins as every compound file does, damaged or not; false for a file
// that cannot be read.
bool BeginsAsCompoundFile(const QString& path);

// Reads a compound file from memory into an unnamed root.
std::unique_ptr<CRootStorage> OpenCompoundFileFromMemory(const QByteArray& bytes);

// Test hook: the steps of opening and committing that touch the disk, so that tests can
// make one fail (a full disk, a folder that refuses writing) or stop in it.
enum class StorageStep {
    OpenReadWrite,   // opening a file for writing
    CreateTemporary, // creating the temporary file of a commit
    Write,           // each write into the temporary file
    SyncFile,        // fsync of the temporary file
    Rename,          // renaming it over the target
    SyncFolder,      // fsync of the folder
};
// Called before each step; a non-zero errno value makes the step fail as if the system
// had returned it.
using StorageFaultHook = std::function<int(StorageStep step)>;

// Installs a hook for the lifetime of the guard (one at a time).
class CStorageFaultOverride {
  public:
    explicit CStorageFaultOverride(StorageFaultHook hook);
    ~CStorageFaultOverride();
    CStorageFaultOverride(const CStorageFaultOverride&) = delete;
    CStorageFaultOverride& operator=(const CStorageFaultOverride&) = delete;
};
