// The archive of stored records: page archives, the site record, clipboard data and the
// in-memory copies of objects. The byte layout is the one the stored files were written
// with, so existing files read back unchanged:
//
// - integers little-endian: BYTE 1, WORD/short 2, DWORD/LONG/int 4 bytes; float 4 and
//   double 8 bytes (IEEE); bool as a 32-bit 0 or 1.
// - CPoint x, y; CSize cx, cy; CRect left, top, right, bottom; each a signed 32-bit value.
// - strings: a length below 255 as one byte; else 0xFF and a 16-bit length below 0xFFFE;
//   else 0xFF, 0xFFFF and a 32-bit length; then the Windows-1252 bytes, no terminator.
//   Text with a character outside Windows-1252 takes the Unicode form instead: 0xFF,
//   the 16-bit marker 0xFFFE, the same length forms counting UTF-16 units, then the units
//   (little-endian). Readers take both.
// - counts: 16-bit below 0xFFFF, else 0xFFFF and a 32-bit count.
// - object tags: 0 for none; a class's first use 0xFFFF, the 16-bit schema (0), the 16-bit
//   name length and the name, then the object's body; afterwards 0x8000 | the class's index.
//   Classes and objects share one index sequence counted from 1 in storing order; an object
//   stored a second time is written as its index. Indexes from 0x7FFF on use 0x7FFF and a
//   32-bit value (0x80000000 | index for a class).
// - optional sub-objects: a 32-bit presence flag, then (when 1) the body without a tag.
//
// A loading archive never trusts a length: a length or count that cannot fit in the bytes
// that remain throws CArchiveException before anything is allocated, and every read past
// the end throws CArchiveException(endOfFile).
//
//     CArchive ar(CArchive::store);
//     ar << m_name << m_position << m_locked;
//     ar.WriteObject(m_child.get());
//     QByteArray bytes = ar.TakeBuffer();
//
//     CArchive in(CArchive::load, bytes);
//     in >> m_name >> m_position >> m_locked;
//     m_child = in.ReadObject<CWidget>();
#pragma once

#include "platform/Exceptions.h"
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <concepts>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

// What an archive knows of the document it belongs to. Documents that are handed to
// archives derive from it; readers find theirs with GetDocumentAs<T>().
class IArchiveDocument {
  public:
    virtual ~IArchiveDocument() = default;
    // The layout version of what an archive made for this document reads (records carry
    // no version of their own); the current one unless the document was written earlier.
    virtual int GetArchiveVersion() const;
};

// Anything with a Serialize(CArchive&) body: CObject classes and plain records alike.
template <class T>
concept ArchiveSerializable = requires(T& t, CArchive& ar)
{
    t.Serialize(ar);
};

class CArchive {
  public:
    enum Mode { store = 0, load = 1 };

    // The layout version of page objects today. Archives without a document (clipboard
    // data, copies) read at this version.
    static constexpr int kCurrentVersion = 36;
    // Deeper nesting of objects than any page has; a damaged file claiming more is refused
    // rather than recursed into.
    static constexpr int kMaxNesting = 256;

    // A storing archive appends to `bytes`; a loading archive reads them from the start.
    explicit CArchive(Mode mode, QByteArray bytes = {}, IArchiveDocument* document = nullptr);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    // The document the stored records belong to; not owned.
    IArchiveDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(IArchiveDocument* document) { m_pDocument = document; }
    template <class T> T* GetDocumentAs() const { return dynamic_cast<T*>(m_pDocument); }

    // The layout version the records are read at (the file's version).
    int GetVersion() const { return m_nVersion; }
    void SetVersion(int version) { m_nVersion = version; }

    // Storing: the bytes written so far.
    const QByteArray& GetBuffer() const { return m_buffer; }
    QByteArray TakeBuffer();

    // Loading: where the next read starts and how many bytes are left.
    qsizetype GetPosition() const { return m_position; }
    qsizetype Remaining() const { return m_buffer.size() - m_position; }
    bool AtEnd() const { return Remaining() <= 0; }
    // Throws CArchiveException(endOfFile) unless at least `bytes` remain.
    void EnsureRemaining(quint64 bytes) const;

    // Raw bytes. Read copies what is there, up to count, and returns how many it copied
    // (fewer only at the end). ReadExact and ReadBytes throw when fewer than count remain.
    [[nodiscard]] UINT Read(void* buffer, UINT count);
    void ReadExact(void* buffer, std::size_t count);
    QByteArray ReadBytes(quint64 count);
    void Write(const void* buffer, std::size_t count);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

    // Numbers and plain values.
    CArchive& operator<<(BYTE v);
    CArchive& operator<<(std::int8_t v) { return *this << static_cast<BYTE>(v); }
    CArchive& operator<<(WORD v);
    CArchive& operator<<(std::int16_t v) { return *this << static_cast<WORD>(v); }
    CArchive& operator<<(DWORD v);
    CArchive& operator<<(LONG v) { return *this << static_cast<DWORD>(v); }
    CArchive& operator<<(bool v) { return *this << static_cast<DWORD>(v ? 1 : 0); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const QString& v);
    CArchive& operator<<(const CPoint& v)
    {
        return *this << static_cast<LONG>(v.x) << static_cast<LONG>(v.y);
    }
    CArchive& operator<<(const CSize& v)
    {
        return *this << static_cast<LONG>(v.cx) << static_cast<LONG>(v.cy);
    }
    CArchive& operator<<(const CRect& v);

    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(std::int8_t& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(std::int16_t& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(LONG& v);
    CArchive& operator>>(bool& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(QString& v);
    CArchive& operator>>(CPoint& v) { return *this >> v.x >> v.y; }
    CArchive& operator>>(CSize& v) { return *this >> v.cx >> v.cy; }
    CArchive& operator>>(CRect& v) { return *this >> v.left >> v.top >> v.right >> v.bottom; }

    // A char would silently widen to four bytes and a pointer to a bool: say what is meant
    // (a BYTE, a QString, WriteObject).
    CArchive& operator<<(char) = delete;
    CArchive& operator>>(char&) = delete;
    template <class T> CArchive& operator<<(T*) = delete;

    void WriteArchivedString(const QString& text);
    QString ReadArchivedString();

    // Element counts. A count is refused when count * minBytesPerItem exceeds what remains.
    void WriteCount(DWORD count);
    DWORD ReadCount(DWORD minBytesPerItem = 1);

    // An object with its class tag, or the 0 tag for none.
    void WriteObject(CObject* object);
    // The next object, created by its class name: nullptr for the 0 tag. Throws
    // CArchiveException badClass for a class that is not registered, cannot be created or
    // does not derive from `expected` (nullptr accepts every class), badSchema for a schema
    // other than 0, and badIndex for a tag that names no class. Objects here have one owner
    // each, so a tag that refers back to an object already read is refused (badIndex).
    std::unique_ptr<CObject> ReadObject(const CRuntimeClass* expected);
    template <class T> std::unique_ptr<T> ReadObject();

    // Optional sub-objects: the presence flag, then the body without a tag.
    template <ArchiveSerializable T> void WriteOptional(T* body);
    // Loads an optional body into a new T; an absent flag leaves `slot` empty.
    template <ArchiveSerializable T> void ReadOptionalReplace(std::unique_ptr<T>& slot);
    // Loads an optional body into the existing T (created when missing); an absent flag
    // leaves `slot` as it was.
    template <ArchiveSerializable T> void ReadOptionalReuse(std::unique_ptr<T>& slot);

  private:
    class NestingGuard {
      public:
        explicit NestingGuard(CArchive& ar);
        ~NestingGuard() { --m_ar.m_nesting; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

      private:
        CArchive& m_ar;
    };

    void CheckStoring() const;
    void CheckLoading() const;
    const char* Take(std::size_t count);
    void WriteLength(quint64 length);
    quint64 ReadLength(BYTE first);
    DWORD NextIndex();
    void WriteIndexTag(DWORD index, DWORD bigFlag, WORD smallFlag);

    Mode m_mode;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    IArchiveDocument* m_pDocument;
    int m_nVersion = kCurrentVersion;
    int m_nesting = 0;

    // One index sequence for classes and objects, counted from 1.
    DWORD m_nMapCount = 1;
    std::unordered_map<const void*, DWORD> m_storeMap; // storing: class or object -> index
    std::vector<const CRuntimeClass*> m_loadMap;       // loading: index -> class (nullptr: an object)
};

template <class T> std::unique_ptr<T> CArchive::ReadObject()
{
    std::unique_ptr<CObject> object = ReadObject(T::GetThisClass());
    if (!object)
        return nullptr;
    T* typed = dynamic_cast<T*>(object.get());
    if (!typed)
        throw CArchiveException(CArchiveException::badClass,
                                QString::fromLatin1(T::GetThisClass()->m_lpszClassName));
    object.release();
    return std::unique_ptr<T>(typed);
}

template <ArchiveSerializable T> void CArchive::WriteOptional(T* body)
{
    *this << (body != nullptr);
    if (body)
        body->Serialize(*this);
}

template <ArchiveSerializable T> void CArchive::ReadOptionalReplace(std::unique_ptr<T>& slot)
{
    slot.reset();
    bool present = false;
    *this >> present;
    if (present) {
        NestingGuard guard(*this);
        auto body = std::make_unique<T>();
        body->Serialize(*this);
        slot = std::move(body);
    }
}

template <ArchiveSerializable T> void CArchive::ReadOptionalReuse(std::unique_ptr<T>& slot)
{
    bool present = false;
    *this >> present;
    if (present) {
        NestingGuard guard(*this);
        if (!slot)
            slot = std::make_unique<T>();
        slot->Serialize(*this);
    }
}

// Copies through memory, the way objects are duplicated: the source is stored with
// `document` as the archive's document and read back with the same document at
// kCurrentVersion, whatever that document's file version is, because storing always
// writes the current layout.
QByteArray StoreToMemory(CObject& source, IArchiveDocument* document = nullptr);
void LoadFromMemory(CObject& target, const QByteArray& bytes, IArchiveDocument* document = nullptr);
void CopyThroughMemory(CObject& source, CObject& target, IArchiveDocument* document = nullptr);

// A default-constructed T loaded from a store of the source.
template <class T>
requires std::derived_from<T, CObject> std::unique_ptr<T>
CloneThroughMemory(T& source, IArchiveDocument* document = nullptr)
{
    auto copy = std::make_unique<T>();
    CopyThroughMemory(source, *copy, document);
    return copy;
}
