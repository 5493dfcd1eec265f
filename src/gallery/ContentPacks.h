// Content packs: folders of art installed beside (or apart from) the program and described
// in the content-packs key of the profile. Each pack lists content items; each item has a
// content kind, a root gallery page, a content path and a tab picture. CContentPackInfo
// reads every pack, marks the items to be shown from the tab preferences, and lets its users
// walk the shown items. Users build their own instance, use it and drop it.
//
// Profile layout below the content-packs key (all names literal):
//   <pack key>\ "Description", "DisplayName", "InstallDir" (strings), "Version" (DWORD, not 0)
//   <pack key>\Content\<item key>\ "DisplayName", "ContentCategory", "ContentTabProperties",
//       "ContentBehaviors", "Description", "TabPicName", "Path", "PgvName", "IsInstalled"
// A string counts only when it is a string value, fits 256 bytes with its terminator and is
// not empty; a DWORD only when it is a four-byte DWORD. One item that cannot be read leaves
// out its whole pack.
//
// "InstallDir" may be "$" (or "$\sub"), the program folder in portable form. "PgvName"
// (in the pack's "Browsers" folder), "TabPicName" (in its "TabPics" folder) and "Path" are
// names inside the pack's folder: one that is absolute or climbs out of the folder counts as
// missing.
//
// "tabprefs.cfg" (read only, found among the program's data), in archive form:
//   u32 version (1), then pairs of archived strings (pack display name, item title), ended by
//   a pair in which either string is empty.
// Without the file every item of the current pack is shown: the pack whose folder is the
// program folder (canonical paths compared), else the first pack.
#pragma once

#include "common/ContentProps.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <vector>

class CRegKey;

class CContentItem {
  public:
    static constexpr DWORD kShown = 1;
    static constexpr DWORD kInstalled = 2;

    const CContentProps& GetContentProps() const { return m_props; }
    // The display name up to its TAB (the whole name without one).
    QString GetTitle() const;
    const QString& GetTabPicName() const { return m_tabPicName; }
    const QString& GetDescription() const { return m_description; }
    // The stored "DisplayName", then a TAB and the item's key when the two differ.
    const QString& GetDisplayName() const { return m_displayName; }
    const QString& GetPgvName() const { return m_pgvName; }
    const QString& GetPath() const { return m_path; }
    int GetPackIndex() const { return m_packIndex; }

    // Sets or clears the bits; returns the previous state of those bits.
    DWORD SetFlag(DWORD bits, bool on);
    bool TestFlag(DWORD bits) const { return (m_flags & bits) != 0; }

    // Reads the item from its key; false when any value is missing.
    bool Load(const CRegKey& key, const QString& keyName, int packIndex);

  private:
    DWORD m_flags = 0;
    CContentProps m_props;
    QString m_tabPicName;
    QString m_description;
    QString m_displayName;
    QString m_pgvName;
    QString m_path;
    int m_packIndex = -1;
};

struct CContentPack {
    QString key;
    QString description;
    QString displayName;
    QString installDir; // the folder, "$" expanded, "/" separated
    DWORD version = 0;
    std::vector<CContentItem> items;

    bool Load(const CRegKey& packs, const QString& keyName, int packIndex);
};

class CContentPackInfo {
  public:
    static constexpr const char* kPrefsFile = "tabprefs.cfg";
    static constexpr DWORD kPrefsVersion = 1;

    // Loads every pack of the installed profile's content-packs key.
    CContentPackInfo();
    // Loads the packs of that key, with that folder as the program folder (for tests).
    CContentPackInfo(const CRegKey& packs, const QString& programFolder);

    // Marks the shown items from "tabprefs.cfg" (the file given, else the one found among
    // the program's data); false for a file of another version or one cut short.
    bool LoadPrefs();
    bool LoadPrefs(const QString& prefsPath);
    // The same from the file's bytes.
    bool LoadPrefsFrom(const QByteArray& bytes);

    int GetPackCount() const { return int(m_packs.size()); }
    int GetCurrentPack() const { return m_current; }
    const CContentPack* GetPack(int pack) const;
    const CContentItem* GetItem(int pack, int item) const;
    CContentItem* GetItem(int pack, int item);
    // The pack's folder joined with the part; empty for a pack out of range.
    QString GetInstallPath(int pack, const QString& part = {}) const;

  private:
    void Load(const CRegKey& packs);
    void ShowCurrentPack();

    std::vector<CContentPack> m_packs;
    int m_current = 0;
    QString m_programFolder;
};

// Walks the shown items, pack by pack, item by item.
class CContentPackIterator {
  public:
    explicit CContentPackIterator(const CContentPackInfo& info) : m_info(info) {}
    // The first shown item, or nullptr.
    const CContentItem* First();
    // The next shown item; nullptr at the end, which resets the iterator.
    const CContentItem* Next();
    void Reset() { m_pack = m_item = -1; }

  private:
    const CContentPackInfo& m_info;
    int m_pack = -1;
    int m_item = -1;
};

// The name stays inside its folder: not absolute, and no ".." climbs above the start.
bool StaysInsideFolder(const QString& relative);
