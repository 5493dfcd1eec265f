// The compound-file format under the storage layer (Storage.h): the in-memory tree of
// storages and streams, a bounded reader of the file format and the writer (libgsf).
// Only the storage layer uses this header; callers work with CStorage and CStream.
//
// The reader is our own rather than libgsf's: it walks the directory without recursion,
// marks every sector it uses so that loops and cross-linked chains are refused, and
// checks every length against the bytes there are. Nothing it allocates can exceed the
// size of the file (plus a small per-element overhead), and the element count and
// nesting depth are bounded.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>

namespace compound_file {

// More elements than any site holds; a file claiming more is refused.
inline constexpr std::size_t kMaxElements = 1u << 18;
// Storages nest at most this deep below the root.
inline constexpr int kMaxDepth = 64;
// The largest stream the format (32-bit stream sizes) and the writer take.
inline constexpr std::uint64_t kMaxStreamSize = 0x7FFFFFFFu;

// The key under which an element name is found: names compare without regard to case.
QString FoldName(const QString& name);

struct Node {
    QString name;
    bool isStorage = false;
    int depth = 0;                                     // 0 for the root
    bool reverted = false;                             // destroyed, replaced or released
    QByteArray data;                                   // a stream's bytes
    std::map<QString, std::shared_ptr<Node>> children; // a storage's elements by FoldName
};

// Where the reader takes its bytes from.
class ISource {
  public:
    virtual ~ISource() = default;
    virtual std::uint64_t Size() const = 0;
    // Copies exactly `count` bytes from `offset`; the reader never asks beyond Size().
    // Throws COleException when the bytes cannot be read.
    virtual void ReadAt(std::uint64_t offset, char* to, std::size_t count) const = 0;
};

class CMemorySource : public ISource {
  public:
    CMemorySource(const char* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint64_t Size() const override { return m_size; }
    void ReadAt(std::uint64_t offset, char* to, std::size_t count) const override;

  private:
    const char* m_data;
    std::size_t m_size;
};

// Whether the bytes begin with the signature every compound file begins with.
bool StartsWithSignature(const char* bytes, std::size_t size);

// Reads the whole tree. Throws COleException: STG_E_INVALIDHEADER for bytes that are not a
// compound file, STG_E_DOCFILECORRUPT for a damaged one, STG_E_INSUFFICIENTMEMORY when
// memory runs out, and whatever the source throws.
std::shared_ptr<Node> Read(const ISource& source);

// Counts the elements below `root` (not the root itself).
std::size_t CountElements(const Node& root);

// Writes the tree as a compound file into `file` (which must be seekable and is left
// open; the caller flushes it). Throws COleException(STG_E_WRITEFAULT) with libgsf's
// message when a write fails.
void Write(const Node& root, std::FILE* file);

} // namespace compound_file
