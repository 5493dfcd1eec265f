// The exceptions of storage, imaging and building. Command handlers catch CException
// and show GetErrorMessage().
#pragma once

#include <QString>
#include <exception>
#include <string>

class CException : public std::exception {
public:
    ~CException() override = default;
    virtual QString GetErrorMessage() const = 0;
    const char* what() const noexcept override;

private:
    mutable std::string what_;
};

class CFileException : public CException {
public:
    enum Cause {
        none, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied,
        invalidFile, removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation,
        lockViolation, diskFull, endOfFile
    };
    CFileException(Cause cause, QString path, int osError = 0);
    // The cause that best describes an errno value.
    static Cause CauseFromErrno(int err);
    static CFileException FromErrno(int err, const QString& path);
    // For a write of `path` that failed without saying why (a picture codec's, the sound
    // converter's): on a disk with next to no room left (under 1 MiB) the write most likely
    // failed for want of room and the disk is said to be full, else the failure is generic.
    static CFileException FromLostCause(const QString& path);

    Cause m_cause;
    QString m_strFileName;
    int m_lOsError;
    QString GetErrorMessage() const override;
};

class CArchiveException : public CException {
public:
    enum Cause { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(Cause cause, QString detail = {});

    Cause m_cause;
    QString m_detail;
    QString GetErrorMessage() const override;
};

class CMemoryException : public CException {
public:
    QString GetErrorMessage() const override;
};

// Thrown when the user cancels; carries no message of its own.
class CUserException : public CException {
public:
    QString GetErrorMessage() const override;
};

class COleException : public CException {
public:
    explicit COleException(long status, QString detail = {});
    long m_sc;
    QString m_detail;
    QString GetErrorMessage() const override;
};
