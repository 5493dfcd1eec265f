// The output stream that every written HTML page goes through.
//
// Text is written as Windows-1252 bytes; a character outside Windows-1252 becomes a
// numeric reference "&#N;". Nothing is translated: writers put CR LF at line ends
// themselves. A stream writes either into memory or into a file; a file stream writes to a
// temporary file beside the target and puts it in place with Commit(), so an abandoned or
// failed page never leaves half a file behind. Write failures throw CFileException.
#pragma once

#include "platform/Paths.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <memory>

class CHTMLStream {
  public:
    // A stream into memory (Data() holds what was written).
    CHTMLStream();
    // A stream into the file at `path`; throws CFileException when it cannot be created.
    explicit CHTMLStream(const QString& path);
    ~CHTMLStream();
    CHTMLStream(const CHTMLStream&) = delete;
    CHTMLStream& operator=(const CHTMLStream&) = delete;

    CHTMLStream& operator<<(const QString& text);
    CHTMLStream& operator<<(QLatin1String text);
    CHTMLStream& operator<<(const char* ascii) { return *this << QLatin1String(ascii); }
    CHTMLStream& operator<<(int number);

    // Bytes exactly as given (already Windows-1252).
    void WriteBytes(const char* data, qsizetype size);
    void WriteBytes(const QByteArray& bytes) { WriteBytes(bytes.constData(), bytes.size()); }

    // A file stream: writes what is buffered and puts the file in place. Nothing for memory.
    void Commit();

    bool IsFile() const { return file_ != nullptr; }
    // The memory stream's bytes (a file stream's unflushed bytes).
    const QByteArray& Data() const { return buffer_; }

  private:
    void FlushIfFull();
    void Flush();

    std::unique_ptr<paths::CAtomicFile> file_;
    QByteArray buffer_;
};
