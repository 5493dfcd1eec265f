// Paths inside the program folder, folder trees, short and numbered file names and a few
// file tests.
//
// Paths here use "/". Stored paths that were written on Windows may use "\" and another
// letter case; the portable "$" form expands through paths::LookupPath, which handles both.
// The functions that touch the disk return false on failure and leave the reason in errno.
#pragma once

#include "platform/Types.h"

#include <QString>
#include <variant>

// A part of a path: a text, or the id of a string-table text (an id below 0x10000, such as
// 250 "Resource"). A default-constructed part, or the id 0, is no part at all; an empty
// text is a part.
class CPathPart {
  public:
    CPathPart() = default;
    CPathPart(const QString& text) : part_(text) {}
    CPathPart(const char* text) : part_(QString::fromUtf8(text)) {}
    CPathPart(UINT id) : part_(id) {}
    CPathPart(int id) : part_(static_cast<UINT>(id)) {}

    bool IsNone() const;
    // The text, loaded from the string table for an id.
    QString Text() const;

  private:
    std::variant<UINT, QString> part_{0u};
};

// Appends "/" unless the buffer ends in one, then the part without a leading separator.
// False, and nothing appended, for no part.
bool AppendPathPart(QString& buffer, const CPathPart& part);
QString JoinPath(const QString& base, const CPathPart& part1 = {}, const CPathPart& part2 = {},
                 const CPathPart& part3 = {}, const CPathPart& part4 = {});
// The program folder joined with the part (no part: the folder itself); empty when the
// program folder is unknown.
QString GetProgramPath(const CPathPart& part = {});

// A path inside the program folder becomes "$" and the rest after the folder's "/".
void MakePortablePath(QString& path);
// "$rest" becomes the program folder joined with rest, found without regard to "\" or
// letter case when it exists, and never outside the program folder.
void ExpandPortablePath(QString& path);

// Removes "<", ">", "&" and the double quote; with `strict` also each of
// "!@#$%^*()-=+{}[];". Throws CMemoryException when the text cannot be rebuilt.
void RemoveSpecialChars(QString& text, bool strict);

// The name with the strict special characters, separators, ":" and control characters
// removed, cut before its last ".", leading dots dropped, cut to `maximum` characters,
// trailing blanks removed and the other blanks made "_". A name with nothing left becomes
// "Untitled" (cut to `maximum`), so the result can always be a file inside its folder.
void MakeShortFileName(QString& name, int maximum);
void RemoveExtension(QString& name);
// The file name of the path ("/" or "\" separated) without its extension.
void GetFileTitleOf(QString& path);
void KeepThroughLastSeparator(QString& text, QChar separator);
void KeepAfterLastSeparator(QString& text, QChar separator);
QString GetExtensionOf(const QString& name);
// The prefix's first four characters and the number with at least four digits.
QString MakeUniqueFileName(const QString& prefix, UINT number);
bool StrEqual(const QString& text, const QString& other);

bool FileExists(const QString& path);
// Deletes a file; a missing file counts as success.
bool DeleteFileForced(const QString& path);
// Deletes the folder and everything in it. Only a folder whose canonical path lies
// strictly inside `root` is touched (EPERM otherwise); symbolic links inside are removed,
// never followed. A missing path counts as success; a path that is not a folder (a file,
// a symbolic link) fails with ENOTDIR.
bool DeleteFolderTree(const QString& path, const QString& root);
// Copies the contents of the source folder into the existing destination folder, merging
// into folders that are already there and replacing files of the same name. Symbolic links
// in the source are neither followed nor copied. A missing source counts as success; a
// source that is not a folder fails with ENOTDIR.
bool CopyFolderTree(const QString& source, const QString& destination);

// True for a GIF file with more than one frame.
bool IsAnimatedGIFFile(const QString& path);
