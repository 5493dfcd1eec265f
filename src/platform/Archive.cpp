/*
 * Reads and writes the archive's byte layout over one in-memory buffer. Storing calls end in
 * Write, which appends; loading calls other than Read end in Take, which checks the remaining
 * bytes and moves the position on. WriteObject and ReadObject number classes and objects in the
 * same order, one through a map of addresses, the other through a vector, so both sides must take
 * an index at the same points. Serialize bodies call back into the archive for nested objects. The
 * functions at the end join a storing and a loading archive to copy an object.
 */
#include "platform/Archive.h"

#include "platform/Codec1252.h"

#include <QtEndian>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// The values of a tag's first word do not overlap: small object indexes stop at 0x7FFE, so the
// largest small class tag is 0x8000 | 0x7FFE = 0xFFFE, which leaves 0x7FFF free for the 32-bit
// form and 0xFFFF for a new class.
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000u;
// The last index the tags can express, as the stored format allows.
constexpr DWORD kMaxMapCount = 0x3FFFFFFEu;

// Stands where a 16-bit length would, so WriteLength must keep 0xFFFE out of its 16-bit form.
constexpr WORD kUnicodeMarker = 0xFFFE;
// Class names longer than this were never written; a longer one marks a damaged file.
constexpr WORD kMaxClassNameLength = 63;

template <class T> T LoadLittle(const char* p)
{
    return qFromLittleEndian<T>(p);
}

} // namespace

CArchive::NestingGuard::NestingGuard(CArchive& ar) : m_ar(ar)
{
    if (++m_ar.m_nesting > kMaxNesting) {
        // A constructor that throws gets no destructor call, so the count is put back here. Level
        // 256 is still accepted and level 257 throws.
        --m_ar.m_nesting;
        throw CArchiveException(CArchiveException::genericException,
                                QStringLiteral("objects nested too deeply"));
    }
}

int IArchiveDocument::GetArchiveVersion() const
{
    return CArchive::kCurrentVersion;
}

// The document is asked for its version only here; a later SetDocument leaves the version as it
// is.
CArchive::CArchive(Mode mode, QByteArray bytes, IArchiveDocument* document)
    : m_mode(mode), m_buffer(std::move(bytes)), m_pDocument(document),
      m_nVersion(document ? document->GetArchiveVersion() : kCurrentVersion)
{
    // With this entry the vector's size equals m_nMapCount, which starts at 1, and a pushed entry
    // lands at the index NextIndex gives out.
    if (mode == load)
        m_loadMap.push_back(nullptr); // index 0: the tag of no object
}

// Leaves the buffer empty but keeps the index map, so objects written afterwards may still refer
// to classes in the bytes already taken.
QByteArray CArchive::TakeBuffer()
{
    return std::exchange(m_buffer, QByteArray());
}

void CArchive::CheckStoring() const
{
    if (!IsStoring())
        throw CArchiveException(CArchiveException::readOnly);
}

void CArchive::CheckLoading() const
{
    if (!IsLoading())
        throw CArchiveException(CArchiveException::writeOnly);
}

void CArchive::EnsureRemaining(quint64 bytes) const
{
    CheckLoading();
    // Remaining cannot be negative when loading, as the position moves only over bytes that were
    // checked, so the unsigned comparison holds.
    if (bytes > static_cast<quint64>(Remaining()))
        throw CArchiveException(CArchiveException::endOfFile);
}

// The pointer leads into m_buffer without a copy; it stays good while the buffer is unchanged, and
// a loading archive does not append to it.
const char* CArchive::Take(std::size_t count)
{
    EnsureRemaining(count);
    const char* p = m_buffer.constData() + m_position;
    m_position += static_cast<qsizetype>(count);
    return p;
}

UINT CArchive::Read(void* buffer, UINT count)
{
    CheckLoading();
    // A short read is no error here: with 3 bytes left and a count of 10, 3 are copied and
    // returned.
    const qsizetype n = std::min<qsizetype>(count, Remaining());
    if (n > 0) {
        std::memcpy(buffer, m_buffer.constData() + m_position, static_cast<std::size_t>(n));
        m_position += n;
    }
    return static_cast<UINT>(n);
}

void CArchive::ReadExact(void* buffer, std::size_t count)
{
    const char* p = Take(count);
    if (count > 0)
        std::memcpy(buffer, p, count);
}

QByteArray CArchive::ReadBytes(quint64 count)
{
    // Checked at 64 bits before the count is narrowed to size_t, which may be smaller.
    EnsureRemaining(count);
    const char* p = Take(static_cast<std::size_t>(count));
    return QByteArray(p, static_cast<qsizetype>(count));
}

void CArchive::Write(const void* buffer, std::size_t count)
{
    CheckStoring();
    if (count > 0)
        m_buffer.append(static_cast<const char*>(buffer), static_cast<qsizetype>(count));
}

CArchive& CArchive::operator<<(BYTE v)
{
    Write(&v, 1);
    return *this;
}

CArchive& CArchive::operator<<(WORD v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    Write(b, 2);
    return *this;
}

CArchive& CArchive::operator<<(DWORD v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    Write(b, 4);
    return *this;
}

CArchive& CArchive::operator<<(float v)
{
    quint32 bits;
    // Copying the bits keeps the exact value, and integer byte order then applies to it as to a
    // DWORD.
    std::memcpy(&bits, &v, 4);
    return *this << static_cast<DWORD>(bits);
}

CArchive& CArchive::operator<<(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char b[8];
    qToLittleEndian<quint64>(bits, b);
    Write(b, 8);
    return *this;
}

CArchive& CArchive::operator<<(const QString& v)
{
    WriteArchivedString(v);
    return *this;
}

CArchive& CArchive::operator<<(const CRect& v)
{
    return *this << static_cast<LONG>(v.left) << static_cast<LONG>(v.top) << static_cast<LONG>(v.right)
                 << static_cast<LONG>(v.bottom);
}

CArchive& CArchive::operator>>(BYTE& v)
{
    v = static_cast<BYTE>(*Take(1));
    return *this;
}

CArchive& CArchive::operator>>(std::int8_t& v)
{
    v = static_cast<std::int8_t>(*Take(1));
    return *this;
}

CArchive& CArchive::operator>>(WORD& v)
{
    v = LoadLittle<quint16>(Take(2));
    return *this;
}

CArchive& CArchive::operator>>(std::int16_t& v)
{
    v = static_cast<std::int16_t>(LoadLittle<quint16>(Take(2)));
    return *this;
}

CArchive& CArchive::operator>>(DWORD& v)
{
    v = LoadLittle<quint32>(Take(4));
    return *this;
}

CArchive& CArchive::operator>>(LONG& v)
{
    v = static_cast<LONG>(LoadLittle<quint32>(Take(4)));
    return *this;
}

CArchive& CArchive::operator>>(bool& v)
{
    DWORD d = 0;
    *this >> d;
    // Any nonzero value reads as true, not just the 1 that storing writes.
    v = d != 0;
    return *this;
}

CArchive& CArchive::operator>>(float& v)
{
    const quint32 bits = LoadLittle<quint32>(Take(4));
    std::memcpy(&v, &bits, 4);
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    const quint64 bits = LoadLittle<quint64>(Take(8));
    std::memcpy(&v, &bits, 8);
    return *this;
}

CArchive& CArchive::operator>>(QString& v)
{
    v = ReadArchivedString();
    return *this;
}

void CArchive::WriteLength(quint64 length)
{
    // The 16-bit form ends at 0xFFFD because 0xFFFE is the Unicode marker. A length of 300 becomes
    // FF 2C 01, and 65534 already takes the 32-bit form, FF FF FF FE FF 00 00.
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else if (length < 0xFFFFFFFFu) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(length);
    } else {
        throw CArchiveException(CArchiveException::genericException,
                                QStringLiteral("text too long to store"));
    }
}

// The rest of a length whose first byte was read: 16-bit, then 32-bit forms.
quint64 CArchive::ReadLength(BYTE first)
{
    if (first < 0xFF)
        return first;
    WORD w = 0;
    *this >> w;
    // Here 0xFFFE is an ordinary length, as the marker has been read before this is called.
    if (w < 0xFFFF)
        return w;
    DWORD d = 0;
    *this >> d;
    return d;
}

void CArchive::WriteArchivedString(const QString& text)
{
    // One character outside the code page puts the whole text into the Unicode form. Empty text
    // can be encoded and becomes a single 0 byte.
    if (codec1252::CanEncode(text)) {
        const QByteArray bytes = codec1252::Encode(text);
        WriteLength(static_cast<quint64>(bytes.size()));
        Write(bytes);
        return;
    }
    *this << static_cast<BYTE>(0xFF) << kUnicodeMarker;
    // Counts units, not bytes: a lone U+03A9 is stored as FF FE FF 01 A9 03.
    WriteLength(static_cast<quint64>(text.size()));
    QByteArray units(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), units.data() + 2 * i);
    Write(units);
}

QString CArchive::ReadArchivedString()
{
    BYTE first = 0;
    *this >> first;
    bool unicode = false;
    quint64 length = first;
    // The length forms are read in place rather than through ReadLength, since only here can the
    // word after 0xFF be the marker.
    if (first == 0xFF) {
        WORD w = 0;
        *this >> w;
        if (w == kUnicodeMarker) {
            unicode = true;
            *this >> first;
            length = ReadLength(first);
        } else if (w < 0xFFFF) {
            length = w;
        } else {
            DWORD d = 0;
            *this >> d;
            length = d;
        }
    }

    if (!unicode) {
        const char* p = Take(length); // checks the length against what remains first
        return codec1252::Decode(p, static_cast<qsizetype>(length));
    }
    // Taken before the string is made, so a false length throws instead of allocating.
    const char* p = Take(length * 2);
    QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
    for (quint64 i = 0; i < length; ++i)
        text[static_cast<qsizetype>(i)] = QChar(LoadLittle<quint16>(p + 2 * i));
    return text;
}

void CArchive::WriteCount(DWORD count)
{
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
    } else {
        *this << static_cast<WORD>(0xFFFF) << count;
    }
}

DWORD CArchive::ReadCount(DWORD minBytesPerItem)
{
    WORD w = 0;
    *this >> w;
    DWORD count = w;
    if (w == 0xFFFF)
        *this >> count;
    // Multiplied at 64 bits so that a huge count cannot wrap to a small one. With 4 bytes per
    // item, a count of 5 needs 20 bytes left. A minimum of 0 turns the check off.
    if (static_cast<quint64>(count) * minBytesPerItem > static_cast<quint64>(Remaining()))
        throw CArchiveException(CArchiveException::endOfFile,
                                QStringLiteral("a count of %1 does not fit in the data").arg(count));
    return count;
}

DWORD CArchive::NextIndex()
{
    if (m_nMapCount >= kMaxMapCount)
        throw CArchiveException(CArchiveException::genericException, QStringLiteral("too many objects"));
    return m_nMapCount++;
}

void CArchive::WriteIndexTag(DWORD index, DWORD bigFlag, WORD smallFlag)
{
    // Index 5 gives 0x0005 for an object and 0x8005 for a class; class index 0x7FFF gives 0x7FFF
    // followed by 0x80007FFF.
    if (index < kBigObjectTag)
        *this << static_cast<WORD>(smallFlag | index);
    else
        *this << kBigObjectTag << static_cast<DWORD>(bigFlag | index);
}

void CArchive::WriteObject(CObject* object)
{
    CheckStoring();
    if (!object) {
        *this << kNullTag;
        return;
    }
    // Objects are known by address, so they must stay alive and in place while the archive stores.
    // ReadObject refuses the tag written here, so data meant for it must hold each object once.
    if (auto it = m_storeMap.find(object); it != m_storeMap.end()) {
        WriteIndexTag(it->second, 0, 0);
        return;
    }

    const CRuntimeClass* cls = object->GetRuntimeClass();
    if (auto it = m_storeMap.find(cls); it != m_storeMap.end()) {
        WriteIndexTag(it->second, kBigClassTag, kClassTag);
    } else {
        const std::string_view name(cls->m_lpszClassName);
        *this << kNewClassTag << static_cast<WORD>(cls->m_wSchema) << static_cast<WORD>(name.size());
        Write(name.data(), name.size());
        // The first object of a class takes two indexes, 1 for the class and 2 for itself; the
        // next of that class is tagged 0x8001 and takes 3.
        m_storeMap.emplace(cls, NextIndex());
    }
    // Entered before the body is written, so a reference back to this object from within it
    // becomes an index instead of endless recursion.
    m_storeMap.emplace(object, NextIndex());
    object->Serialize(*this);
}

std::unique_ptr<CObject> CArchive::ReadObject(const CRuntimeClass* expected)
{
    CheckLoading();
    WORD tag = 0;
    *this >> tag;
    DWORD index = 0;
    bool isClass = false;
    if (tag == kBigObjectTag) {
        DWORD big = 0;
        *this >> big;
        isClass = (big & kBigClassTag) != 0;
        index = big & ~kBigClassTag;
    } else {
        isClass = (tag & kClassTag) != 0;
        index = tag & ~kClassTag;
    }

    if (!isClass) {
        if (index == 0)
            return nullptr;
        // A null entry stands for an object, so this only picks the message; both cases throw.
        if (index < m_loadMap.size() && !m_loadMap[index])
            throw CArchiveException(CArchiveException::badIndex,
                                    QStringLiteral("a second reference to object %1").arg(index));
        throw CArchiveException(CArchiveException::badIndex, QStringLiteral("no object %1").arg(index));
    }

    const CRuntimeClass* cls = nullptr;
    if (tag == kNewClassTag) {
        WORD schema = 0;
        WORD nameLength = 0;
        *this >> schema >> nameLength;
        if (nameLength > kMaxClassNameLength)
            throw CArchiveException(CArchiveException::badClass, QStringLiteral("class name too long"));
        const char* name = Take(nameLength);
        const std::string_view className(name, nameLength);
        cls = CRuntimeClass::FromName(className);
        if (!cls)
            throw CArchiveException(CArchiveException::badClass,
                                    QString::fromLatin1(name, static_cast<qsizetype>(nameLength)));
        if (schema != cls->m_wSchema)
            throw CArchiveException(CArchiveException::badSchema, QString::fromLatin1(cls->m_lpszClassName));
        // The number itself is not needed; the call keeps the count in step with the vector and
        // applies the limit on indexes.
        NextIndex();
        m_loadMap.push_back(cls);
    } else {
        // Null entries are objects, so an object's index used as a class is refused too.
        if (index == 0 || index >= m_loadMap.size() || !m_loadMap[index])
            throw CArchiveException(CArchiveException::badIndex, QStringLiteral("no class %1").arg(index));
        cls = m_loadMap[index];
    }

    // Tested before creation, so an object of an unwanted class is never made.
    if (expected && !cls->IsDerivedFrom(expected))
        throw CArchiveException(CArchiveException::badClass, QString::fromLatin1(cls->m_lpszClassName));
    std::unique_ptr<CObject> object = cls->CreateObject();
    if (!object)
        throw CArchiveException(CArchiveException::badClass, QString::fromLatin1(cls->m_lpszClassName));

    // The object takes its index before its body is read, as nested objects count after it.
    NextIndex();
    m_loadMap.push_back(nullptr);
    // Held while the body loads and released on a throw as well, so the depth stays right for a
    // caller that catches.
    NestingGuard guard(*this);
    object->Serialize(*this);
    return object;
}

QByteArray StoreToMemory(CObject& source, IArchiveDocument* document)
{
    CArchive ar(CArchive::store, {}, document);
    source.Serialize(ar);
    return ar.TakeBuffer();
}

void LoadFromMemory(CObject& target, const QByteArray& bytes, IArchiveDocument* document)
{
    CArchive ar(CArchive::load, bytes, document);
    // Replaces the version the constructor took from the document, which may be that of an older
    // file.
    ar.SetVersion(CArchive::kCurrentVersion);
    // The bytes carry no class tag, so the target must read the layout the source wrote. A throw
    // can leave it partly loaded.
    target.Serialize(ar);
}

void CopyThroughMemory(CObject& source, CObject& target, IArchiveDocument* document)
{
    LoadFromMemory(target, StoreToMemory(source, document), document);
}
