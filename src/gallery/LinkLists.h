// The lists shown by the Sounds and Links galleries: named lists of text entries.
//
// Each entry carries a 16-bit flags word of three 4-bit fields: bits 0-3 are always 0,
// bits 4-7 the entry kind (0 ordinary, 1 and 2 drawn in their own fonts), bits 8-11 the
// sort level (a lower level sorts first).
//
// Link files ("LinkFldr"): groups of three lines, title, URL, description, each line ended
// by a line break. Reading stops at the first incomplete group; a group whose title or URL
// is empty is skipped. Files are read as UTF-8 when they are valid UTF-8, else as
// Windows-1252, and written as UTF-8. A line break inside a field would shift every later
// group, so it is written as a blank. The per-user link folder is read before the program
// folder's; a user's file hides the program's file of the same name, and every save goes
// to the per-user folder, replacing the file atomically.
#pragma once

#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace links {

enum : int { kKindOrdinary = 0, kKindPage = 1, kKindAddAnchor = 2 };

constexpr WORD MakeEntryFlags(int kind, int level)
{
    return static_cast<WORD>(((kind & 0xF) << 4) | ((level & 0xF) << 8));
}
constexpr int EntryKind(WORD flags)
{
    return (flags >> 4) & 0xF;
}
constexpr int EntryLevel(WORD flags)
{
    return (flags >> 8) & 0xF;
}

// Flags of the entries the Links gallery holds.
inline constexpr WORD kUserLinkFlags = MakeEntryFlags(kKindOrdinary, 0);
inline constexpr WORD kFileLinkFlags = MakeEntryFlags(kKindOrdinary, 1);
inline constexpr WORD kPageLinkFlags = MakeEntryFlags(kKindPage, 1);
inline constexpr WORD kAnchorLinkFlags = MakeEntryFlags(kKindOrdinary, 2);
inline constexpr WORD kAddAnchorFlags = MakeEntryFlags(kKindAddAnchor, 0);

// The sub-folders of the program folder.
inline constexpr const char* kSoundFolder = "SndFldr";
inline constexpr const char* kLinkFolder = "LinkFldr";
inline constexpr const char* kMyLinksFile = "My Links.txt";

} // namespace links

class CLinkListEntry {
  public:
    explicit CLinkListEntry(WORD flags = 0) : flags_(flags) {}
    virtual ~CLinkListEntry() = default;
    virtual QString GetText() const = 0;

    WORD Flags() const { return flags_; }
    void SetFlags(WORD flags) { flags_ = flags; }

  private:
    WORD flags_;
};

// A file of a sound folder.
class CLinkFolderEntry : public CLinkListEntry {
  public:
    explicit CLinkFolderEntry(QString fileName) : fileName_(std::move(fileName)) {}
    // The name before its first ".", lower-cased, with its first character and every
    // character after a blank upper-cased ("my dog.wav" shows as "My Dog").
    QString GetText() const override;
    virtual QString GetFileName() const { return fileName_; }

  private:
    QString fileName_;
};

class CLinkItem : public CLinkListEntry {
  public:
    CLinkItem(QString title, QString url, QString description, WORD flags = 0)
        : CLinkListEntry(flags), title_(std::move(title)), url_(std::move(url)),
          description_(std::move(description))
    {
    }
    QString GetText() const override { return title_; }
    const QString& Title() const { return title_; }
    const QString& Url() const { return url_; }
    const QString& Description() const { return description_; }

  private:
    QString title_;
    QString url_;
    QString description_;
};

class CLinkList {
  public:
    explicit CLinkList(QString name = {}) : name_(std::move(name)) {}
    virtual ~CLinkList() = default;
    CLinkList(const CLinkList&) = delete;
    CLinkList& operator=(const CLinkList&) = delete;

    // Writes a stored list; lists that are not stored do nothing and report success.
    virtual bool Save() { return true; }
    // The name before its first "." with every leading "_" removed ("_Nature.txt" shows
    // as "Nature").
    virtual QString GetDisplayName() const;

    const QString& Name() const { return name_; }

    // Appends a link with flags 0; its index.
    int AddLink(const QString& title, const QString& url, const QString& description);
    // Inserts a link with flags 0 before `index` (appends when out of range); its index.
    int InsertLink(int index, const QString& title, const QString& url, const QString& description);
    // Appends an entry; its index.
    int AddEntry(std::unique_ptr<CLinkListEntry> entry);
    void RemoveAt(int index);
    // Removes the first entry whose text equals `title` exactly; false when there is none.
    bool RemoveByTitle(const QString& title);
    void SwapEntries(int a, int b);
    // Nothing when out of range.
    CLinkListEntry* GetEntry(int index) const;
    // The entry as a link, nothing when it is not one.
    const CLinkItem* GetLink(int index) const;
    int GetCount() const { return static_cast<int>(entries_.size()); }

  protected:
    std::vector<std::unique_ptr<CLinkListEntry>>& Entries() { return entries_; }

  private:
    QString name_;
    std::vector<std::unique_ptr<CLinkListEntry>> entries_;
};

// One sound folder's files.
class CLinkFolderList : public CLinkList {
  public:
    using CLinkList::AddEntry;
    using CLinkList::CLinkList;
    int AddEntry(const QString& fileName);
};

// A list imported from a browser: its name is shown whole ("Dr. Who" stays "Dr. Who").
class CImportedLinkList : public CLinkList {
  public:
    using CLinkList::CLinkList;
    QString GetDisplayName() const override { return Name(); }
};

// The folders link files are read from, in reading order, and the one they are saved to.
struct CLinkFolders {
    QString user;    // the per-user link folder: read first, written
    QString program; // the program folder's link folder: read only

    // The per-user data folder's and the program folder's "LinkFldr".
    static CLinkFolders Default();
    // The file a list of that name is read from: the user's when it exists, else the
    // program's; empty when neither has it.
    QString FindFile(const QString& name) const;
};

namespace links {

struct CLinkFileGroup {
    QString title;
    QString url;
    QString description;
};

// The field with every line break made a blank, as a link file stores it.
QString OneLine(QString field);

// The groups of a link file's bytes (UTF-8 when valid, else Windows-1252; CR LF or LF).
std::vector<CLinkFileGroup> ParseLinkFile(const QByteArray& bytes);
// A link file's bytes (UTF-8, LF); line breaks inside a field become blanks.
QByteArray FormatLinkFile(const std::vector<CLinkFileGroup>& groups);

// The link files of both folders other than "My Links.txt", ".txt" matched without regard
// to case, each name once (the user's wins), ordered by name without regard to case.
QStringList ListLinkFiles(const CLinkFolders& folders);

// Orders two entries of the Links gallery's list `listIndex`: My Links (list 1) keeps the
// user's order (by entry index), every other list sorts by level, then by text.
int CompareLinkEntries(int listIndex, const CLinkList& list, int a, int b);
// By sort level, then by the byte values of the texts; -1, 0 or 1.
int CompareByLevelAndText(const CLinkListEntry& a, const CLinkListEntry& b);

} // namespace links

// A list stored as a link file. Links read from the file have kind 0, level 1.
class CLinkFileList : public CLinkList {
  public:
    // Reads `name` from the folders; a missing or unreadable file gives an empty list.
    CLinkFileList(const QString& name, CLinkFolders folders);
    // Writes every link into the per-user folder, replacing the file whole; false (and the
    // old file kept) when that fails.
    bool Save() override;
    const CLinkFolders& Folders() const { return folders_; }

  private:
    CLinkFolders folders_;
};

// "My Links": the user's own links, in the user's order.
class CMyLinksList : public CLinkFileList {
  public:
    explicit CMyLinksList(CLinkFolders folders);
    QString GetDisplayName() const override;
};

// "Site Links": the open site's pages and anchors, led by the Add Anchor entry.
class CSiteLinksList : public CLinkList {
  public:
    CSiteLinksList();
    QString GetDisplayName() const override;

    // The Add Anchor entry's URL.
    static constexpr const char* kAnchorUrl = "#Anchor";

    void AddSiteLink(const QString& title, const QString& url);
    // Removes the first page link titled `title`; anchors are never touched. False when
    // there is none.
    bool RemoveSiteLink(const QString& title);
    // Replaces the page link titled `oldTitle` by a page link (newTitle, url).
    void RenameSiteLink(const QString& oldTitle, const QString& newTitle, const QString& url);
    void AddAnchorLink(const QString& title, const QString& url, const QString& description);
};

// The sound gallery's lists: one per sub-folder of `soundFolder`, ordered by name without
// regard to case, each holding the folder's regular files whose names do not start with "."
// in listing order. A missing folder gives no lists.
std::vector<std::unique_ptr<CLinkFolderList>> ListSoundFolders(const QString& soundFolder);
