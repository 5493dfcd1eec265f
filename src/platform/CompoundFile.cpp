/*
 * Turns the bytes of a compound file into a tree of Node objects and writes such a tree back
 * through libgsf. Reading runs in a fixed order: header, allocation table, directory with the mini
 * stream, then the tree, because each step relies on what the steps before it stored in the
 * reader. The chains of sectors share one set of claim marks, which is how loops and overlaps are
 * found. Writing walks the tree recursively and hands each element to libgsf. Failures on both
 * sides surface as COleException.
 */
#include "platform/CompoundFile.h"

#include "platform/Storage.h"

// Only the headers needed: gsf.h pulls in gio, whose 'signals' member clashes with Qt's keyword macro.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace compound_file {

namespace {

// Sector numbers with a meaning of their own.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFAu;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
// The same number has two roles: as kFreeSector it appears in sector tables, as kNoStream it ends
// a link between directory entries.
constexpr std::uint32_t kFreeSector = 0xFFFFFFFFu;
constexpr std::uint32_t kNoStream = 0xFFFFFFFFu;

constexpr std::size_t kHeaderSize = 512;
// The list starts at 0x4C and fills the header to its end: 76 + 109 * 4 = 512.
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kDirEntrySize = 128;
// A shift of 6 gives mini sectors of 64 bytes.
constexpr std::uint32_t kMiniSectorShift = 6;
// Streams shorter than this lie in the mini stream; from exactly 4096 bytes on they have regular
// sectors of their own.
constexpr std::uint32_t kMiniStreamCutoff = 4096;

constexpr std::uint8_t kTypeStorage = 1;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;

// Little-endian whatever the host's order. The casts to unsigned bytes matter where char is
// signed: a byte of 0x80 or more would otherwise extend its sign over the high bits. The bytes FE
// FF give 0xFFFE.
std::uint16_t Get16(const char* p)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[0]) | static_cast<std::uint8_t>(p[1]) << 8);
}

// Both halves are widened before the shift, since a 16-bit value promotes to a signed int and
// could overflow when moved up by 16.
std::uint32_t Get32(const char* p)
{
    return static_cast<std::uint32_t>(Get16(p)) | static_cast<std::uint32_t>(Get16(p + 2)) << 16;
}

std::uint64_t Get64(const char* p)
{
    return static_cast<std::uint64_t>(Get32(p)) | static_cast<std::uint64_t>(Get32(p + 4)) << 32;
}

[[noreturn]] void Corrupt(const char* what)
{
    throw COleException(STG_E_DOCFILECORRUPT, QString::fromLatin1(what));
}

// The structure of one file while it is read.
class CReader {
  public:
    // Keeps a reference, so the source must outlive the reader.
    explicit CReader(const ISource& source) : m_source(source) {}
    std::shared_ptr<Node> Run();

  private:
    void ReadHeader();
    void ReadFat();
    // Follows a chain of regular sectors from `start`, claiming each one; a sector claimed
    // twice (a loop or a cross-link) or out of range makes the file corrupt.
    std::vector<std::uint32_t> Chain(std::uint32_t start);
    // The same walk through the mini table, with claim marks of its own; usable once ReadDirectory
    // has loaded the mini stream.
    std::vector<std::uint32_t> MiniChain(std::uint32_t start);
    void Claim(std::uint32_t sector);
    // A whole sector into `to` (m_sectorSize bytes).
    void ReadSector(std::uint32_t sector, char* to) const;
    // The header occupies one whole sector, so sector 0 begins at 512 in version 3 and at 4096 in
    // version 4. The number is widened before multiplying because the product can exceed 32 bits.
    std::uint64_t SectorOffset(std::uint32_t sector) const
    {
        return m_headerArea + std::uint64_t(sector) * m_sectorSize;
    }
    // The first `size` bytes that the chain's sectors hold, read run by run.
    QByteArray ReadChain(const std::vector<std::uint32_t>& chain, std::uint64_t size) const;
    QByteArray ReadStream(std::uint32_t start, std::uint64_t size);
    void ReadDirectory();
    void BuildTree(const std::shared_ptr<Node>& root);
    // Does no range check: the caller must have compared the index with m_entryCount. The pointer
    // leads into m_directory.
    const char* Entry(std::uint32_t index) const
    {
        return m_directory.constData() + std::size_t(index) * kDirEntrySize;
    }
    QString EntryName(std::uint32_t index) const;
    std::uint64_t EntrySize(std::uint32_t index) const;

    const ISource& m_source;
    char m_header[kHeaderSize] = {};
    std::uint32_t m_sectorShift = 9;
    std::uint32_t m_sectorSize = 512;
    std::uint64_t m_headerArea = 512;
    std::uint32_t m_sectorCount = 0;
    int m_majorVersion = 3;
    std::vector<std::uint32_t> m_fat;
    // One mark per regular sector, shared by table sectors, the directory and stream chains, so
    // that no two of them can overlap.
    std::vector<bool> m_claimed;
    std::vector<std::uint32_t> m_miniFat;
    std::vector<bool> m_miniClaimed;
    QByteArray m_directory;
    std::uint32_t m_entryCount = 0;
    QByteArray m_miniStream;
};

void CReader::ReadHeader()
{
    // Guarantees that the fixed offsets read below lie inside the header buffer.
    if (m_source.Size() < kHeaderSize)
        throw COleException(STG_E_INVALIDHEADER, QStringLiteral("too short for a compound file"));
    m_source.ReadAt(0, m_header, kHeaderSize);
    if (!StartsWithSignature(m_header, kHeaderSize))
        throw COleException(STG_E_INVALIDHEADER, QStringLiteral("not a compound file"));
    if (Get16(m_header + 0x1C) != 0xFFFE)
        throw COleException(STG_E_INVALIDHEADER, QStringLiteral("unknown byte order"));
    m_majorVersion = Get16(m_header + 0x1A);
    m_sectorShift = Get16(m_header + 0x1E);
    // Version and sector size are accepted only as a pair: 3 with 512 bytes or 4 with 4096. This
    // also keeps the shift below within range.
    if (!((m_majorVersion == 3 && m_sectorShift == 9) || (m_majorVersion == 4 && m_sectorShift == 12)))
        throw COleException(STG_E_INVALIDHEADER, QStringLiteral("unsupported version or sector size"));
    if (Get16(m_header + 0x20) != kMiniSectorShift || Get32(m_header + 0x38) != kMiniStreamCutoff)
        throw COleException(STG_E_INVALIDHEADER, QStringLiteral("unsupported mini-stream layout"));
    m_sectorSize = 1u << m_sectorShift;
    m_headerArea = std::max<std::uint64_t>(kHeaderSize, m_sectorSize);
    const std::uint64_t size = m_source.Size();
    if (size < m_headerArea)
        Corrupt("the file ends inside its header");
    // A last sector that the file cuts short still counts; reads check the real end.
    const std::uint64_t sectors = (size - m_headerArea + m_sectorSize - 1) / m_sectorSize;
    // The limit lets the count fit in 32 bits and keeps the special sector numbers at or above
    // m_sectorCount, so Claim refuses them. The division above rounds up: a version 3 file of 1600
    // bytes has 1088 after its header and counts 3 sectors.
    if (sectors > kMaxRegularSector)
        throw COleException(STG_E_DOCFILETOOLARGE, QStringLiteral("too many sectors"));
    m_sectorCount = static_cast<std::uint32_t>(sectors);
    m_claimed.assign(m_sectorCount, false);
}

// Marks are not taken back while reading, so a walk that claims each sector it visits must end
// after at most m_sectorCount steps, even in a looping chain.
void CReader::Claim(std::uint32_t sector)
{
    if (sector >= m_sectorCount)
        Corrupt("a sector number lies outside the file");
    if (m_claimed[sector])
        Corrupt("a sector is used twice (a loop or a cross-linked chain)");
    m_claimed[sector] = true;
}

// Used for table sectors, which must be complete. A final sector that the file cuts short is
// refused here, whereas ReadChain accepts it if the wanted bytes are present.
void CReader::ReadSector(std::uint32_t sector, char* to) const
{
    const std::uint64_t offset = SectorOffset(sector);
    if (offset + m_sectorSize > m_source.Size())
        Corrupt("a table sector runs past the end of the file");
    m_source.ReadAt(offset, to, m_sectorSize);
}

// Gathers the numbers of the allocation-table sectors, first from the header and then from the
// DIFAT chain, and loads those sectors into m_fat in list order.
void CReader::ReadFat()
{
    const std::uint32_t fatSectors = Get32(m_header + 0x2C);
    // Checked before anything is allocated, since the count comes from the file and sets the size
    // of both fatList and m_fat.
    if (fatSectors > m_sectorCount)
        Corrupt("more allocation-table sectors than the file has");
    std::vector<std::uint32_t> fatList;
    fatList.reserve(fatSectors);
    for (std::size_t i = 0; i < kHeaderDifatEntries && fatList.size() < fatSectors; ++i)
        fatList.push_back(Get32(m_header + 0x4C + 4 * i));

    // Further allocation-table sectors are listed in a chain of DIFAT sectors.
    std::uint32_t difat = Get32(m_header + 0x44);
    const std::uint32_t perSector = m_sectorSize / 4;
    std::vector<char> buffer(m_sectorSize);
    while (fatList.size() < fatSectors) {
        if (difat >= kMaxRegularSector)
            Corrupt("the list of allocation-table sectors ends early");
        // Claiming before reading stops a DIFAT chain that leads back to itself.
        Claim(difat);
        ReadSector(difat, buffer.data());
        // The last word of a DIFAT sector is the link to the next one, not an entry. With 512-byte
        // sectors that makes 127 entries and the link at index 127.
        for (std::uint32_t i = 0; i + 1 < perSector && fatList.size() < fatSectors; ++i)
            fatList.push_back(Get32(buffer.data() + 4 * i));
        difat = Get32(buffer.data() + 4 * (perSector - 1));
    }

    // Entry n describes sector n, so the order of fatList matters. In version 3, sector 300 is
    // found in the third table sector (k = 2) at position 300 - 256 = 44.
    m_fat.assign(std::size_t(fatSectors) * perSector, kFreeSector);
    for (std::size_t k = 0; k < fatList.size(); ++k) {
        Claim(fatList[k]);
        ReadSector(fatList[k], buffer.data());
        for (std::uint32_t i = 0; i < perSector; ++i)
            m_fat[k * perSector + i] = Get32(buffer.data() + 4 * i);
    }
}

// A start of kEndOfChain yields an empty chain. The result keeps file order, which ReadChain needs
// to put the bytes together.
std::vector<std::uint32_t> CReader::Chain(std::uint32_t start)
{
    std::vector<std::uint32_t> chain;
    std::uint32_t sector = start;
    while (sector != kEndOfChain) {
        // Protects the lookup in m_fat below. Claim's own check is still needed, because the table
        // may have more entries than the file has sectors.
        if (sector >= m_fat.size())
            Corrupt("a chain leaves the allocation table");
        Claim(sector);
        chain.push_back(sector);
        sector = m_fat[sector];
    }
    return chain;
}

std::vector<std::uint32_t> CReader::MiniChain(std::uint32_t start)
{
    std::vector<std::uint32_t> chain;
    std::uint32_t sector = start;
    while (sector != kEndOfChain) {
        // Both limits are needed: the mini table is made of whole sectors and can describe more
        // mini sectors than the mini stream holds.
        if (sector >= m_miniFat.size() || sector >= m_miniClaimed.size())
            Corrupt("a mini-sector number lies outside the mini stream");
        if (m_miniClaimed[sector])
            Corrupt("a mini sector is used twice (a loop or a cross-linked chain)");
        m_miniClaimed[sector] = true;
        chain.push_back(sector);
        sector = m_miniFat[sector];
    }
    return chain;
}

// The chain may be longer than `size` needs, and surplus sectors are left unread; a chain that is
// too short is refused before the buffer is allocated.
QByteArray CReader::ReadChain(const std::vector<std::uint32_t>& chain, std::uint64_t size) const
{
    // Comes first so that the rounding below cannot overflow and the size fits the byte array.
    if (size > kMaxStreamSize)
        throw COleException(STG_E_DOCFILETOOLARGE, QStringLiteral("a stream is too large"));
    if ((size + m_sectorSize - 1) / m_sectorSize > chain.size())
        Corrupt("a stream is longer than its chain of sectors");
    // Leaving the bytes uninitialised is sound because the loop fills all of them or throws.
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    std::uint64_t done = 0;
    std::size_t i = 0;
    while (done < size) {
        // Consecutive sectors are read in one piece.
        std::size_t run = 1;
        // The run grows while sector numbers are consecutive and bytes are still wanted. For the
        // chain 5, 6, 7, 10 and 2000 bytes in version 3, the first read takes 1536 bytes from
        // sector 5 on and the second takes the remaining 464 from sector 10.
        while (i + run < chain.size() && chain[i + run] == chain[i] + run && done + run * m_sectorSize < size)
            ++run;
        const std::uint64_t want = std::min<std::uint64_t>(std::uint64_t(run) * m_sectorSize, size - done);
        const std::uint64_t offset = SectorOffset(chain[i]);
        // Compares the bytes wanted rather than whole sectors, so a shortened last sector passes
        // as long as the stream itself is complete.
        if (offset + want > m_source.Size())
            Corrupt("a stream runs past the end of the file");
        m_source.ReadAt(offset, bytes.data() + done, static_cast<std::size_t>(want));
        done += want;
        i += run;
    }
    return bytes;
}

// The size alone decides where the bytes are looked up, in regular sectors or in the mini stream.
// Small streams therefore depend on ReadDirectory having run.
QByteArray CReader::ReadStream(std::uint32_t start, std::uint64_t size)
{
    if (size >= kMiniStreamCutoff)
        return ReadChain(Chain(start), size);
    // An empty stream's start sector is neither checked nor claimed.
    if (size == 0)
        return {};
    const std::vector<std::uint32_t> chain = MiniChain(start);
    constexpr std::uint32_t kMiniSize = 1u << kMiniSectorShift;
    // A stream of 100 bytes needs (100 + 63) / 64 = 2 mini sectors, copied below as 64 and 36
    // bytes. The check also keeps chain[i] within bounds in that loop.
    if ((size + kMiniSize - 1) / kMiniSize > chain.size())
        Corrupt("a small stream is longer than its chain of mini sectors");
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    std::uint64_t done = 0;
    for (std::size_t i = 0; done < size; ++i) {
        const std::uint64_t offset = std::uint64_t(chain[i]) * kMiniSize;
        const std::uint64_t want = std::min<std::uint64_t>(kMiniSize, size - done);
        // The mini stream may end in the middle of its last mini sector, so a valid mini-sector
        // number does not prove that the bytes exist.
        if (offset + want > static_cast<std::uint64_t>(m_miniStream.size()))
            Corrupt("a small stream runs past the end of the mini stream");
        std::memcpy(bytes.data() + done, m_miniStream.constData() + offset, static_cast<std::size_t>(want));
        done += want;
    }
    return bytes;
}

// The stored length counts bytes and includes the closing null: a name of two characters has
// length 6, so units is 2. A length of 2 means an empty name, which passes here and is refused by
// BuildTree for elements other than the root.
QString CReader::EntryName(std::uint32_t index) const
{
    const char* entry = Entry(index);
    const std::uint16_t bytes = Get16(entry + 0x40);
    if (bytes < 2 || bytes > 64 || bytes % 2 != 0)
        Corrupt("an element name has a bad length");
    const int units = bytes / 2 - 1;
    // The largest length, 64 bytes, gives 31 units and the null, which exactly fills this array.
    char16_t name[32];
    for (int i = 0; i <= units; ++i)
        name[i] = Get16(entry + 2 * i);
    if (name[units] != 0)
        Corrupt("an element name is not terminated");
    // A null inside would also cut the name short in WriteChildren, which passes names on as C
    // strings.
    for (int i = 0; i < units; ++i)
        if (name[i] == 0)
            Corrupt("an element name holds a null character");
    return QString::fromUtf16(name, units);
}

std::uint64_t CReader::EntrySize(std::uint32_t index) const
{
    // Version 3 files keep 32-bit sizes; the upper half may hold anything there.
    const std::uint64_t size = Get64(Entry(index) + 0x78);
    return m_majorVersion == 3 ? (size & 0xFFFFFFFFu) : size;
}

// Loads the directory first, since its root entry says where the mini stream starts and how long
// it is. The mini table and mini stream must both be ready before BuildTree reads small streams.
void CReader::ReadDirectory()
{
    const std::vector<std::uint32_t> chain = Chain(Get32(m_header + 0x30));
    if (chain.empty())
        Corrupt("the file has no directory");
    // The directory's length is taken from its chain, so its sectors must be present in full.
    const std::uint64_t bytes = std::uint64_t(chain.size()) * m_sectorSize;
    m_directory = ReadChain(chain, bytes);
    // A 512-byte sector holds four entries. As the chain is not empty, entry 0 exists for the
    // check below.
    m_entryCount = static_cast<std::uint32_t>(bytes / kDirEntrySize);
    if (static_cast<std::uint8_t>(Entry(0)[0x42]) != kTypeRoot)
        Corrupt("the first directory entry is not the root");

    // The mini stream lives in the root entry's chain; the mini table in its own chain.
    // Some writers mark "no mini table" with a free-sector number instead of end-of-chain.
    const std::uint32_t miniFatStart = Get32(m_header + 0x3C);
    const std::vector<std::uint32_t> miniFatChain =
        Chain(miniFatStart == kFreeSector ? kEndOfChain : miniFatStart);
    const QByteArray miniFat = ReadChain(miniFatChain, std::uint64_t(miniFatChain.size()) * m_sectorSize);
    m_miniFat.resize(static_cast<std::size_t>(miniFat.size() / 4));
    for (std::size_t i = 0; i < m_miniFat.size(); ++i)
        m_miniFat[i] = Get32(miniFat.constData() + 4 * i);
    const std::uint64_t miniSize = EntrySize(0);
    const std::uint32_t miniStart = Get32(Entry(0) + 0x74);
    // With size zero and an end-of-chain start there is no mini stream, and m_miniStream stays
    // empty. Otherwise its chain is claimed like any other.
    if (miniSize > 0 || miniStart != kEndOfChain) {
        const std::vector<std::uint32_t> miniChain = Chain(miniStart);
        m_miniStream = ReadChain(miniChain, miniSize);
    }
    // Rounds up so that a partial last mini sector gets a mark too: 100 bytes give two.
    m_miniClaimed.assign(static_cast<std::size_t>(m_miniStream.size() + 63) / 64, false);
}

// Creates a node for each directory entry reachable from the root and reads stream contents on the
// way. The order of visits does not affect the result, because children are kept in a map sorted
// by folded name.
void CReader::BuildTree(const std::shared_ptr<Node>& root)
{
    struct Pending {
        std::uint32_t entry;
        // A plain pointer is enough: the parent is already owned by the tree below `root` when its
        // children are queued.
        Node* parent;
    };
    std::vector<bool> visited(m_entryCount, false);
    // The root counts as visited from the start, so a link back to entry 0 is refused.
    visited[0] = true;
    std::vector<Pending> pending{{Get32(Entry(0) + 0x4C), root.get()}};
    std::size_t elements = 0;
    // Siblings form a binary tree and children hang below storages; walked with a stack of
    // our own, since the shape can be as deep as the file is long.
    while (!pending.empty()) {
        // Copied before the pop, because the pushes below reuse the stack's storage.
        const Pending next = pending.back();
        pending.pop_back();
        if (next.entry == kNoStream)
            continue;
        if (next.entry >= m_entryCount)
            Corrupt("a directory link points past the directory");
        // Accepting an entry once only is what makes the walk end and the result a true tree.
        if (visited[next.entry])
            Corrupt("the directory links an entry twice");
        visited[next.entry] = true;
        if (++elements > kMaxElements)
            throw COleException(STG_E_DOCFILETOOLARGE, QStringLiteral("too many elements"));

        const char* entry = Entry(next.entry);
        const std::uint8_t type = static_cast<std::uint8_t>(entry[0x42]);
        if (type != kTypeStorage && type != kTypeStream)
            Corrupt("a directory entry of unknown type is linked");
        auto node = std::make_shared<Node>();
        node->name = EntryName(next.entry);
        if (node->name.isEmpty())
            Corrupt("an element has no name");
        node->isStorage = type == kTypeStorage;
        node->depth = next.parent->depth + 1;
        // Only storages are limited, so a stream may sit one level below the deepest one. The
        // limit bounds the recursion in WriteChildren and in the release of nested nodes for trees
        // read here.
        if (node->isStorage && node->depth > kMaxDepth)
            Corrupt("storages are nested too deeply");
        // Reading claims the stream's sectors, so a second stream that shares any of them is
        // refused.
        if (!node->isStorage)
            node->data = ReadStream(Get32(entry + 0x74), EntrySize(next.entry));
        // The key is the folded name, so "Data" and "DATA" in the same storage collide, while
        // equal names in different storages do not.
        const auto [where, inserted] = next.parent->children.emplace(FoldName(node->name), node);
        if (!inserted)
            Corrupt("two elements of one storage have the same name");

        // The two sibling links keep the current parent; only the child link of a storage makes
        // the new node the parent.
        pending.push_back({Get32(entry + 0x44), next.parent});
        pending.push_back({Get32(entry + 0x48), next.parent});
        if (node->isStorage)
            pending.push_back({Get32(entry + 0x4C), node.get()});
    }
}

// The root is built by hand with depth 0, and BuildTree derives all other depths from it.
std::shared_ptr<Node> CReader::Run()
{
    ReadHeader();
    ReadFat();
    ReadDirectory();
    auto root = std::make_shared<Node>();
    root->name = EntryName(0);
    root->isStorage = true;
    BuildTree(root);
    return root;
}

// GObject references held for a scope.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// Takes over the reference that a libgsf constructor returns and gives it up on every way out,
// exceptions included.
template <class T> using GPtr = std::unique_ptr<T, GObjectUnref>;

// Must run before other libgsf calls; call_once keeps simultaneous first writes from initialising
// the library twice.
void EnsureGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Prefers the error of the output that failed and falls back to the sink's; either pointer may be
// null. The message is copied into `detail` before the throw, because unwinding releases the
// objects that own the GError.
[[noreturn]] void WriteFailed(GsfOutput* output, GsfOutput* sink, const char* what)
{
    const GError* error = output ? gsf_output_error(output) : nullptr;
    if (!error && sink)
        error = gsf_output_error(sink);
    QString detail = QString::fromLatin1(what);
    if (error && error->message)
        detail += QStringLiteral(": ") + QString::fromUtf8(error->message);
    throw COleException(STG_E_WRITEFAULT, detail);
}

// Writes the children of `node` but not the node itself, so the root's own name is not passed on.
// Recursion follows the nesting of storages.
void WriteChildren(GsfOutfile* dir, const Node& node, GsfOutput* sink)
{
    constexpr std::size_t kChunk = 1 << 20;
    for (const auto& [key, child] : node.children) {
        const QByteArray name = child->name.toUtf8();
        GPtr<GsfOutput> out(gsf_outfile_new_child(dir, name.constData(), child->isStorage ? TRUE : FALSE));
        if (!out)
            WriteFailed(nullptr, sink, "an element could not be created");
        if (child->isStorage) {
            WriteChildren(GSF_OUTFILE(out.get()), *child, sink);
        } else {
            const char* data = child->data.constData();
            std::size_t left = static_cast<std::size_t>(child->data.size());
            while (left > 0) {
                // Limits one write to 1 MiB: a stream of 2.5 MiB goes out in pieces of 1, 1 and
                // 0.5 MiB. An empty stream skips the loop but is still created and closed.
                const std::size_t n = std::min(left, kChunk);
                if (!gsf_output_write(out.get(), n, reinterpret_cast<const guint8*>(data)))
                    WriteFailed(out.get(), sink, "a stream could not be written");
                data += n;
                left -= n;
            }
        }
        // Each element is closed before its next sibling is created, and a storage after its
        // contents. Closing explicitly lets a late failure be reported, which a mere release could
        // not do.
        if (!gsf_output_close(out.get()))
            WriteFailed(out.get(), sink, "an element could not be finished");
    }
}

} // namespace

// Used for lookup keys; the spelling as stored stays in Node::name. "Contents" and "CONTENTS" both
// become "contents".
QString FoldName(const QString& name)
{
    return name.toCaseFolded();
}

bool StartsWithSignature(const char* bytes, std::size_t size)
{
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The size is tested first, so fewer than eight bytes are not read and simply do not match.
    return size >= sizeof kSignature && std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
}

void CMemorySource::ReadAt(std::uint64_t offset, char* to, std::size_t count) const
{
    // Written as a subtraction because offset + count could wrap around. With 100 bytes of data,
    // offset 90 and count 20, the test is 20 > 10 and the read is refused.
    if (offset > m_size || count > m_size - offset)
        throw COleException(STG_E_READFAULT, QStringLiteral("read past the end of the data"));
    // memcpy must not be given a null pointer even for zero bytes, which an empty source may have.
    if (count > 0)
        std::memcpy(to, m_data + offset, count);
}

std::shared_ptr<Node> Read(const ISource& source)
{
    // Only running out of memory is translated; a COleException from the reader or the source
    // passes through unchanged.
    try {
        return CReader(source).Run();
    } catch (const std::bad_alloc&) {
        throw COleException(STG_E_INSUFFICIENTMEMORY, QStringLiteral("out of memory while reading"));
    }
}

// Uses its own stack instead of recursion, so depth costs no call stack. A root with one storage
// that holds two streams gives 3.
std::size_t CountElements(const Node& root)
{
    std::size_t count = 0;
    std::vector<const Node*> pending{&root};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        for (const auto& [key, child] : node->children) {
            ++count;
            pending.push_back(child.get());
        }
    }
    return count;
}

void Write(const Node& root, std::FILE* file)
{
    EnsureGsf();
    // Keep-open: closing the sink only flushes; the caller syncs and closes the file.
    GPtr<GsfOutput> sink(gsf_output_stdio_new_FILE("compound file", file, TRUE));
    if (!sink)
        throw COleException(STG_E_WRITEFAULT, QStringLiteral("the output could not be set up"));
    // Declared after the sink and therefore released before it, since it writes through the sink.
    GPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
    if (!ole)
        WriteFailed(nullptr, sink.get(), "the compound file could not be started");
    WriteChildren(ole.get(), root, sink.get());
    // The compound file is complete only after this close, so its result has to be checked like
    // that of a write.
    if (!gsf_output_close(GSF_OUTPUT(ole.get())))
        WriteFailed(GSF_OUTPUT(ole.get()), sink.get(), "the compound file could not be finished");
    // Catches an error recorded on the sink itself that the calls above did not report.
    if (const GError* error = gsf_output_error(sink.get()))
        throw COleException(STG_E_WRITEFAULT, QString::fromUtf8(error->message ? error->message : ""));
}

} // namespace compound_file
