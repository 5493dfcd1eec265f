/*
 * Holds a text as bytes in one memory block and edits it through a selection that doubles as the
 * reading position. SetText, SetBytes, LoadFile and loading through Serialize replace the block. A
 * search selects its match, ReplaceSelectionBytes overwrites that and leaves an empty selection
 * behind the new bytes, and the next search or line step goes on from there. Each change must keep
 * m_nLength and both selection ends in step with the block, because Bytes and SelectedBytes rely
 * on them without checking.
 */
#include "common/TextBuffer.h"

#include "common/FileDescriptor.h"
#include "platform/Codec1252.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_SERIAL(CTextBuffer, CObject)

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

bool IsBreak(char c)
{
    return c == kCR || c == kLF;
}

// The text's bytes in the buffer's code page; nothing when they cannot be had or would not
// fit the buffer's 32-bit length.
std::optional<QByteArray> EncodeText(const QString& text)
{
    try {
        QByteArray bytes = codec1252::EncodeWithReferences(text);
        // Measured after encoding, since one character outside the code page grows into a
        // reference of several bytes. The limit also leaves room for the extra byte that SetBytes
        // allocates.
        if (bytes.size() >= INT_MAX)
            return std::nullopt;
        return bytes;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace

CTextBuffer::CTextBuffer() = default;

CTextBuffer::~CTextBuffer()
{
    FreeBlock();
    m_strPath.clear();
    ClearFileError();
}

void CTextBuffer::FreeBlock()
{
    // Length and selection go with the block, so no offset outlives the bytes it pointed into. The
    // path stays; LoadFile clears it itself.
    FreeGlobalHandle(m_hBlock);
    m_nLength = 0;
    m_nSelStart = 0;
    m_nSelEnd = 0;
}

void CTextBuffer::ClearFileError()
{
    m_strError.clear();
    m_bDiskFull = false;
}

void CTextBuffer::SetFileError(const CException& e)
{
    m_strError = e.GetErrorMessage().left(kMaxErrorLength);
    // Only a file exception carries a cause; any other kind, such as an archive or memory
    // exception, leaves the disk-full flag false.
    const auto* file = dynamic_cast<const CFileException*>(&e);
    m_bDiskFull = file && file->m_cause == CFileException::diskFull;
}

const char* CTextBuffer::Bytes() const
{
    // The pointer holds only until the block is resized or freed. LoadFile allocates no byte
    // beyond the text, so readers must stop at m_nLength and not look for a terminator.
    return m_hBlock ? reinterpret_cast<const char*>(m_hBlock->Data()) : nullptr;
}

bool CTextBuffer::SetText(const QString& text)
{
    ClearFileError();
    // The old text goes before the new one is encoded, so a failure leaves the buffer empty.
    FreeBlock();
    const std::optional<QByteArray> encoded = EncodeText(text);
    if (!encoded)
        return false;
    return SetBytes(*encoded);
}

bool CTextBuffer::SetBytes(const QByteArray& bytes)
{
    ClearFileError();
    FreeBlock();
    // The extra byte gives even an empty text a block. It therefore counts as a text that can be
    // read or saved, unlike a buffer with no block, where GetText and SaveFile return false.
    HGLOBAL block = GlobalAllocBlock(static_cast<std::size_t>(bytes.size()) + 1);
    if (!block)
        return false;
    if (!bytes.isEmpty())
        std::memcpy(block->Data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    m_hBlock = std::move(block);
    m_nLength = static_cast<LONG>(bytes.size());
    return true;
}

bool CTextBuffer::LoadFile(const QString& path)
{
    ClearFileError();
    const CFileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        SetFileError(CFileException::FromErrno(errno, path));
        return false;
    }
    struct stat info {};
    // Asking the open descriptor, not the path, makes the size belong to the very file that is
    // read, even if the path is replaced meanwhile.
    if (::fstat(file.Get(), &info) != 0) {
        SetFileError(CFileException::FromErrno(errno, path));
        return false;
    }
    // Opening a folder read-only succeeds on Linux, so it has to be turned away here.
    if (S_ISDIR(info.st_mode)) {
        SetFileError(CFileException::FromErrno(EISDIR, path));
        return false;
    }
    if (info.st_size >= INT_MAX) {
        SetFileError(CFileException::FromErrno(EFBIG, path));
        return false;
    }

    // Failures above this point leave the old text and path untouched; from here on a failure
    // leaves the buffer empty and without a path, so Save cannot write to the former file.
    FreeBlock();
    m_strPath.clear();
    const auto size = static_cast<std::size_t>(info.st_size);
    // An empty file gives no block, as an empty allocation does.
    if (size == 0)
        return false;
    HGLOBAL block = GlobalAllocBlock(size);
    if (!block)
        return false;
    std::size_t done = 0;
    while (done < size) {
        // One read may return fewer bytes than asked for, so the loop goes on from done until the
        // size measured above is reached.
        const ssize_t n = ::read(file.Get(), block->Data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A file that shrank while it was read ends early.
            SetFileError(n < 0 ? CFileException::FromErrno(errno, path)
                               : CFileException(CFileException::endOfFile, path));
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    m_hBlock = std::move(block);
    m_nLength = static_cast<LONG>(size);
    m_strPath = path;
    return true;
}

bool CTextBuffer::Save()
{
    ClearFileError();
    if (m_strPath.isEmpty())
        return false;
    return SaveFile(m_strPath);
}

bool CTextBuffer::SaveFile(const QString& path)
{
    ClearFileError();
    if (!m_hBlock)
        return false;
    try {
        paths::CAtomicFile file(path);
        file.Write(Bytes(), static_cast<std::size_t>(m_nLength));
        // Only Commit puts the new content in place; an exception from Write skips it.
        file.Commit();
    } catch (const CException& e) {
        SetFileError(e);
        return false;
    }
    return true;
}

int CTextBuffer::GetLength() const
{
    return m_hBlock ? m_nLength : 0;
}

QByteArray CTextBuffer::SelectedBytes(int limit) const
{
    // The limit counts bytes, which in this single-byte code page are also characters.
    const int count = std::min(m_nSelEnd - m_nSelStart, limit);
    if (!m_hBlock || count <= 0)
        return QByteArray();
    return QByteArray(Bytes() + m_nSelStart, count);
}

bool CTextBuffer::GetSelectedText(QString& out)
{
    out.clear();
    if (!m_hBlock)
        return false;
    try {
        out = codec1252::Decode(SelectedBytes(kMaxStringLength));
    } catch (const std::bad_alloc&) {
        SetFileError(CMemoryException());
        return false;
    }
    return true;
}

bool CTextBuffer::GetText(QString& out)
{
    const LONG start = m_nSelStart;
    const LONG end = m_nSelEnd;
    // Selects the whole text for GetSelectedText, then puts the caller's selection back, on
    // failure too, so reading does not move the search position.
    m_nSelStart = 0;
    m_nSelEnd = m_nLength;
    const bool ok = GetSelectedText(out);
    m_nSelStart = start;
    m_nSelEnd = end;
    return ok;
}

void CTextBuffer::ResetSelection()
{
    m_nSelStart = 0;
    m_nSelEnd = 0;
}

bool CTextBuffer::FindFirst(const QString& text)
{
    ResetSelection();
    return FindNext(text);
}

bool CTextBuffer::FindNext(const QString& text)
{
    // The searched text is encoded just as SetText encodes, so a character outside the code page
    // matches the reference stored for it.
    return FindNextBytes(codec1252::EncodeWithReferences(text));
}

bool CTextBuffer::FindNextBytes(const QByteArray& needle)
{
    // An empty text occurs nowhere: finding it would select nothing forever.
    if (!m_hBlock || needle.isEmpty())
        return false;
    const QByteArrayView haystack(Bytes(), m_nLength);
    // Starts at the end of the last match, so matches never overlap: "aa" is found once in "aaa".
    // Without a match the selection stays as it is.
    const qsizetype at = haystack.indexOf(needle, m_nSelEnd);
    if (at < 0)
        return false;
    m_nSelStart = static_cast<LONG>(at);
    m_nSelEnd = static_cast<LONG>(at + needle.size());
    return true;
}

bool CTextBuffer::ReplaceSelection(const QString& text)
{
    const std::optional<QByteArray> bytes = EncodeText(text);
    if (!bytes)
        return false;
    return ReplaceSelectionBytes(bytes->constData(), static_cast<int>(bytes->size()));
}

bool CTextBuffer::ReplaceSelection(const CTextBuffer& other)
{
    // A copy, since the other buffer may be this one.
    QByteArray bytes;
    try {
        if (other.m_hBlock)
            bytes = QByteArray(other.Bytes(), other.m_nLength);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ReplaceSelectionBytes(bytes.constData(), static_cast<int>(bytes.size()));
}

bool CTextBuffer::ReplaceSelectionBytes(const char* bytes, int count)
{
    if (!m_hBlock || !HasSelection())
        return false;
    const qint64 delta = static_cast<qint64>(count) - (m_nSelEnd - m_nSelStart);
    // Both refusals come before anything is changed, as does the growth of the block below, so a
    // failure there leaves text and selection as they were.
    if (m_nLength + delta >= INT_MAX)
        return false;
    const std::size_t blockSize = m_hBlock->Size();
    const auto start = static_cast<std::size_t>(m_nSelStart);
    const auto end = static_cast<std::size_t>(m_nSelEnd);
    const auto n = static_cast<std::size_t>(count);
    try {
        if (delta > 0)
            m_hBlock->Resize(blockSize + static_cast<std::size_t>(delta));
    } catch (const CMemoryException&) {
        return false;
    }
    // Fetched only after growing, since Resize may move the bytes. Growing has to come before the
    // tail moves and shrinking after it, or the tail would be cut off.
    BYTE* data = m_hBlock->Data();
    // The tail runs to the block's end, not the text's, which carries along the extra byte from
    // SetBytes. With length 10, selection [2, 5) and 5 new bytes, delta is 2: the tail moves from
    // 5 to 7, the length becomes 12 and the selection [7, 7).
    if (delta != 0)
        std::memmove(data + start + n, data + end, blockSize - end);
    if (n > 0)
        std::memcpy(data + start, bytes, n);
    if (delta < 0)
        m_hBlock->Resize(blockSize - static_cast<std::size_t>(-delta));
    m_nLength = static_cast<LONG>(m_nLength + delta);
    m_nSelStart = static_cast<LONG>(start + n);
    m_nSelEnd = m_nSelStart;
    return true;
}

bool CTextBuffer::ReplaceAll(const QString& find, const QString& replacement)
{
    const std::optional<QByteArray> needle = EncodeText(find);
    const std::optional<QByteArray> with = EncodeText(replacement);
    if (!needle || !with)
        return false;
    ResetSelection();
    while (FindNextBytes(*needle)) {
        // A failure part way keeps the replacements already made. An empty searched text ends the
        // loop at once, and the result is true with nothing changed.
        if (!ReplaceSelectionBytes(with->constData(), static_cast<int>(with->size())))
            return false;
    }
    return true;
}

bool CTextBuffer::SelectNextLine()
{
    if (!m_hBlock)
        return false;
    const char* text = Bytes();
    const LONG from = m_nSelEnd;
    LONG i = from;
    while (i < m_nLength && !IsBreak(text[i]))
        ++i;
    // The selection takes in the line break, so consecutive lines adjoin. "ab", CR, LF, "cd" gives
    // [0, 4), then [4, 6), then an empty selection and false.
    m_nSelStart = from;
    if (i < m_nLength) {
        LONG lineEnd = i + 1;
        // CR LF and LF CR are one break; CR CR and LF LF are two.
        if (lineEnd < m_nLength && IsBreak(text[lineEnd]) && text[lineEnd] != text[i])
            ++lineEnd;
        m_nSelEnd = lineEnd;
        return true;
    }
    m_nSelEnd = m_nLength;
    return m_nSelStart < m_nSelEnd;
}

bool CTextBuffer::SelectLineAt(int index)
{
    if (index < 0 || index >= GetLength())
        return false;
    ResetSelection();
    while (SelectNextLine()) {
        // An index on a line break belongs to the line it ends. The scan starts from the top each
        // time, so its cost grows with the index.
        if (m_nSelStart <= index && index < m_nSelEnd)
            return true;
    }
    return false;
}

bool CTextBuffer::GetLine(QString& out)
{
    out.clear();
    if (!m_hBlock)
        return false;
    const bool found = SelectNextLine();
    try {
        // Whole lines: the pages and scripts copied line by line must not lose their ends.
        QByteArray line = SelectedBytes(INT_MAX);
        // Cuts at the first break character, or nowhere on a last line without one. An empty line
        // thus gives an empty text and true; false with an empty text means the end was reached.
        const auto cut = std::find_if(line.cbegin(), line.cend(), IsBreak);
        line.truncate(cut - line.cbegin());
        out = codec1252::Decode(line);
    } catch (const std::bad_alloc&) {
        SetFileError(CMemoryException());
        return false;
    }
    return found;
}

void CTextBuffer::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        // Loading reads these fields in this same order, with the bytes last; change both sides
        // together.
        ar << m_dwFlags << m_nSelStart << m_nSelEnd << m_strPath << m_nLength;
        if (m_hBlock && m_nLength >= 1)
            ar.Write(Bytes(), static_cast<std::size_t>(m_nLength));
        return;
    }

    FreeBlock();
    try {
        // Everything is read into locals and moved into the members only once it has passed the
        // checks. Bad data thus leaves an empty buffer with its former path and flags, and the
        // exception goes on to the caller.
        DWORD flags = 0;
        LONG start = 0;
        LONG end = 0;
        QString path;
        LONG length = 0;
        ar >> flags >> start >> end >> path >> length;
        HGLOBAL block;
        if (length >= 1) {
            // The claimed length must be there before anything is allocated for it.
            ar.EnsureRemaining(static_cast<quint64>(length));
            block = GlobalAllocBlock(static_cast<std::size_t>(length));
            if (!block)
                throw CMemoryException();
            ar.ReadExact(block->Data(), static_cast<std::size_t>(length));
        }
        const LONG textLength = length >= 1 ? length : 0;
        // The other methods index the block with these offsets unchecked, so a selection such as
        // [2, 6) on 5 bytes is refused. Without text only [0, 0) passes.
        if (start < 0 || end < start || end > textLength)
            throw CArchiveException(CArchiveException::genericException,
                                    QStringLiteral("CTextBuffer selection"));
        m_dwFlags = flags;
        m_strPath = path;
        m_hBlock = std::move(block);
        m_nLength = textLength;
        m_nSelStart = start;
        m_nSelEnd = end;
    } catch (...) {
        FreeBlock();
        throw;
    }
}

std::unique_ptr<CTextBuffer> CTextBuffer::Clone() const
{
    // The copy goes through the archive, so it receives what Serialize stores: flags, selection,
    // path and bytes, but not the last file error.
    auto copy = std::make_unique<CTextBuffer>();
    // Storing reads the buffer and changes nothing in it.
    CopyThroughMemory(const_cast<CTextBuffer&>(*this), *copy);
    return copy;
}
