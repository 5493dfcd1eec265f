/*
 * Turns failures into causes and into sentences that can be shown to a user. An errno value is
 * mapped to a cause, and each class builds its message on demand from its cause or status plus
 * optional details such as a path or the system's own text. The base class's what() goes through
 * the same virtual method, so code that catches std::exception sees the same wording.
 */
#include "platform/Exceptions.h"

#include "platform/Storage.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

// The text is stored in the object because the returned pointer must stay valid after the call;
// another call on the same object replaces it. Building the message can throw, for instance for
// lack of memory, and what() is noexcept, hence the fixed fallback.
const char* CException::what() const noexcept
{
    try {
        what_ = GetErrorMessage().toStdString();
    } catch (...) {
        return "exception";
    }
    return what_.c_str();
}

// An osError of 0 means that no system error is known, and the message then leaves that part out.
CFileException::CFileException(Cause cause, QString path, int osError)
    : m_cause(cause), m_strFileName(std::move(path)), m_lOsError(osError)
{
}

// Groups system codes by what they mean to the user. Codes without a case become genericException,
// so callers get a usable cause for any value.
CFileException::Cause CFileException::CauseFromErrno(int err)
{
    switch (err) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EBUSY:
    case ETXTBSY:
        return sharingViolation;
    // On Linux EAGAIN has the same value, so it is covered here and a separate case for it would
    // not compile.
    case EWOULDBLOCK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
        return diskFull;
    case EIO:
        return hardIO;
    case ESPIPE:
    case EINVAL:
        return badSeek;
    default:
        return genericException;
    }
}

// Keeps the raw number beside the cause, so the system's text still explains an error that maps to
// genericException.
CFileException CFileException::FromErrno(int err, const QString& path)
{
    return CFileException(CauseFromErrno(err), path, err);
}

CFileException CFileException::FromLostCause(const QString& path)
{
    constexpr unsigned long long kRoom = 1024 * 1024;
    struct statvfs info {};
    // Asks about the folder, because the failed write may not have left a file to ask about.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // The block count is widened before multiplying. With blocks of 4096 bytes, 200 free blocks
    // are 819200 bytes and count as a full disk; 256 are exactly 1 MiB and do not.
    if (::statvfs(folder.constData(), &info) == 0 &&
        static_cast<unsigned long long>(info.f_bavail) * info.f_frsize < kRoom)
        return FromErrno(ENOSPC, path);
    // Also reached when statvfs itself fails, so an unknown amount of free space is not reported
    // as a full disk.
    return CFileException(genericException, path);
}

// Joins up to three parts and a full stop: the cause, the quoted path and the system's text. A
// missing file a.txt gives: The file could not be found: "a.txt" (No such file or directory).
QString CFileException::GetErrorMessage() const
{
    QString what;
    switch (m_cause) {
    case none:
        what = QStringLiteral("No error occurred");
        break;
    case fileNotFound:
        what = QStringLiteral("The file could not be found");
        break;
    case badPath:
        what = QStringLiteral("The path is not valid");
        break;
    case tooManyOpenFiles:
        what = QStringLiteral("Too many files are open");
        break;
    case accessDenied:
        what = QStringLiteral("Access to the file was denied");
        break;
    case invalidFile:
        what = QStringLiteral("The file is not valid");
        break;
    case removeCurrentDir:
        what = QStringLiteral("The current folder cannot be removed");
        break;
    case directoryFull:
        what = QStringLiteral("The folder is full");
        break;
    case badSeek:
        what = QStringLiteral("A seek in the file failed");
        break;
    case hardIO:
        what = QStringLiteral("A hardware error occurred");
        break;
    case sharingViolation:
        what = QStringLiteral("The file is in use");
        break;
    case lockViolation:
        what = QStringLiteral("The file is locked");
        break;
    case diskFull:
        what = QStringLiteral("The disk is full");
        break;
    case endOfFile:
        what = QStringLiteral("The end of the file was reached unexpectedly");
        break;
    // genericException ends up here, as does any value outside the enumeration.
    default:
        what = QStringLiteral("A file error occurred");
        break;
    }
    QString text = what;
    if (!m_strFileName.isEmpty())
        text += QStringLiteral(": \"%1\"").arg(m_strFileName);
    if (m_lOsError != 0)
        text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(m_lOsError)));
    return text + QLatin1Char('.');
}

CArchiveException::CArchiveException(Cause cause, QString detail)
    : m_cause(cause), m_detail(std::move(detail))
{
}

// Unlike a file error, this names no path; an optional detail follows in brackets before the full
// stop.
QString CArchiveException::GetErrorMessage() const
{
    QString what;
    switch (m_cause) {
    case none:
        what = QStringLiteral("No error occurred");
        break;
    case readOnly:
        what = QStringLiteral("The archive is open for reading only");
        break;
    case writeOnly:
        what = QStringLiteral("The archive is open for writing only");
        break;
    case endOfFile:
        what = QStringLiteral("The file ends unexpectedly");
        break;
    case badIndex:
        what = QStringLiteral("The file holds an invalid object reference");
        break;
    case badClass:
        what = QStringLiteral("The file holds an object of an unexpected kind");
        break;
    case badSchema:
        what = QStringLiteral("The file was written by an incompatible version");
        break;
    default:
        what = QStringLiteral("The file is damaged or in an unknown format");
        break;
    }
    if (!m_detail.isEmpty())
        what += QStringLiteral(" (%1)").arg(m_detail);
    return what + QLatin1Char('.');
}

QString CMemoryException::GetErrorMessage() const
{
    return QStringLiteral("Out of memory.");
}

// what() consequently returns an empty string as well.
QString CUserException::GetErrorMessage() const
{
    return QString();
}

COleException::COleException(long status, QString detail) : m_sc(status), m_detail(std::move(detail)) {}

// The detail follows a colon, as in "The file is damaged: an element has no name."
QString COleException::GetErrorMessage() const
{
    // The statuses a user meets in words; any other by its number.
    QString text;
    switch (m_sc) {
    case STG_E_FILENOTFOUND:
    case STG_E_PATHNOTFOUND:
        text = QStringLiteral("The file does not exist");
        break;
    case STG_E_ACCESSDENIED:
        text = QStringLiteral("Access to the file was denied");
        break;
    case STG_E_SHAREVIOLATION:
        text = QStringLiteral("The file is in use by another program");
        break;
    case STG_E_MEDIUMFULL:
        text = QStringLiteral("The disk is full");
        break;
    case STG_E_READFAULT:
        text = QStringLiteral("The file could not be read");
        break;
    case STG_E_WRITEFAULT:
        text = QStringLiteral("The file could not be written");
        break;
    case STG_E_DOCFILECORRUPT:
        text = QStringLiteral("The file is damaged");
        break;
    // The number is padded to eight hexadecimal digits, so status 5 reads 0x00000005. The
    // compound-file reader's statuses for a bad header, excessive size and lack of memory have no
    // case above, so their detail text carries the explanation.
    default:
        text = QStringLiteral("A storage operation failed (status 0x%1)")
                   .arg(static_cast<unsigned long>(m_sc), 8, 16, QLatin1Char('0'));
        break;
    }
    if (!m_detail.isEmpty())
        text += QStringLiteral(": ") + m_detail;
    return text + QLatin1Char('.');
}
