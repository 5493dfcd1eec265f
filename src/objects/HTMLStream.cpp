/*
 * Gathers page output as bytes in one buffer, encoding text as it arrives. With a file behind it,
 * the buffer is passed on at 64 KB and again at Commit(); without one it keeps growing and is
 * itself the result.
 */
#include "objects/HTMLStream.h"

#include "platform/Codec1252.h"

namespace {

// A file stream writes in pieces of about this size.
constexpr qsizetype kFlushSize = 64 * 1024;

} // namespace

CHTMLStream::CHTMLStream() = default;

CHTMLStream::CHTMLStream(const QString& path) : file_(std::make_unique<paths::CAtomicFile>(path)) {}

CHTMLStream::~CHTMLStream() = default;

CHTMLStream& CHTMLStream::operator<<(const QString& text)
{
    buffer_.append(codec1252::EncodeWithReferences(text));
    FlushIfFull();
    return *this;
}

CHTMLStream& CHTMLStream::operator<<(QLatin1String text)
{
    // Literals of the writers are ASCII; anything else goes through the code page.
    for (char c : text) {
        // The check covers the whole text before a byte is appended, so handing over here cannot
        // write its start twice.
        if (static_cast<unsigned char>(c) >= 0x80)
            return *this << QString(text);
    }
    buffer_.append(text.data(), text.size());
    FlushIfFull();
    return *this;
}

CHTMLStream& CHTMLStream::operator<<(int number)
{
    buffer_.append(QByteArray::number(number));
    FlushIfFull();
    return *this;
}

void CHTMLStream::WriteBytes(const char* data, qsizetype size)
{
    buffer_.append(data, size);
    FlushIfFull();
}

void CHTMLStream::FlushIfFull()
{
    if (file_ && buffer_.size() >= kFlushSize)
        Flush();
}

void CHTMLStream::Flush()
{
    if (!file_ || buffer_.isEmpty())
        return;
    file_->Write(buffer_.constData(), static_cast<std::size_t>(buffer_.size()));
    buffer_.clear();
}

void CHTMLStream::Commit()
{
    if (!file_)
        return;
    // Bytes still below the limit wait in the buffer and would be missing from the committed file.
    Flush();
    file_->Commit();
}
