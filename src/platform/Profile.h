// The registry stand-in. The application's profile
// (HKEY_CURRENT_USER\Software\HalvardMedia\Lattica 2.0 with its sections "UserPreferences", "Recent File
// List", "ToolBarState", "CustomColors", "Tip", "LinkOrder") and the content-packs key
// (HKEY_CURRENT_USER\Software\HalvardMedia\Lattica Content Packs) live in ini files of
// the user's config folder; the content packs that come with the program are read from a
// read-only file of the program folder, below the user's own.
//
// Values keep their registry type, so a caller that expects a DWORD can tell a string
// from a number. Each value is stored as tagged text: "dword:0000002a", "sz:text",
// "hex:0a0b0c". Untagged text (a hand-written file) reads as a string. Names of keys,
// sections and values compare without regard to case, as in the registry.
//
// Every write is saved at once (QSettings writes a temporary file and renames it over
// the old one) and reports whether it reached the disk.
#pragma once

#include "platform/ServiceSlot.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

// The registry's value types that the program uses (the numbers are the registry's).
enum class RegType { None = 0, String = 1, Binary = 3, Dword = 4 };

// What a typed read found.
enum class ProfileStatus { Ok, Missing, WrongType };

struct CRegValue {
    RegType type = RegType::None;
    // The data as the registry hands it to the program: a DWORD as four little-endian
    // bytes, a string as its Windows-1252 bytes with the terminating zero, binary as is.
    QByteArray bytes;
    // A string value's text, with every character kept.
    QString text;

    static CRegValue Dword(DWORD value);
    static CRegValue String(const QString& text);
    static CRegValue Binary(const QByteArray& data);

    // The DWORD when the value is one (type DWORD and four bytes).
    std::optional<DWORD> AsDword() const;
};

// One key, read through up to two layers: the user's file first, then the program's
// read-only file. Writes go to the user's file. A key refers to files owned by its
// CProfile and must not outlive it.
class CRegKey {
  public:
    CRegKey() = default; // a key that is not open

    // Open: the key exists in one of its layers (or was created by CreateSubKey).
    bool IsOpen() const;
    // The key's path below its root, "\" separated, as the files spell it.
    QString Path() const;

    // Names of the sub-keys: the user's first, then the program's that the user lacks.
    QStringList SubKeyNames() const;
    // A sub-key by name or "\"-separated path; not open when it exists nowhere.
    CRegKey OpenSubKey(const QString& path) const;
    // A sub-key that writes may create; open when the key can be written.
    CRegKey CreateSubKey(const QString& path) const;

    QStringList ValueNames() const;
    // The value, or nothing when the key has no value of that name (or its text is
    // damaged beyond reading).
    std::optional<CRegValue> QueryValue(const QString& name) const;
    std::optional<DWORD> QueryDword(const QString& name, ProfileStatus* status = nullptr) const;
    std::optional<QString> QueryString(const QString& name, ProfileStatus* status = nullptr) const;
    std::optional<QByteArray> QueryBinary(const QString& name, ProfileStatus* status = nullptr) const;

    // Writes the value into the user's file; false when the key cannot be written, the
    // name holds "/" or "\", or the file could not be saved.
    bool SetValue(const QString& name, const CRegValue& value) const;
    bool DeleteValue(const QString& name) const;
    // Removes the key with its values and sub-keys from the user's file.
    bool DeleteKey() const;

  private:
    friend class CProfile;
    struct Layer {
        QSettings* settings = nullptr; // not owned
        bool writable = false;
    };
    CRegKey(std::vector<Layer> layers, QString path, bool created);
    std::optional<QString> StoredPath(const QString& path) const;
    // The names a list function gives for this key in every file, each once (any case).
    QStringList MergedNames(QStringList (*list)(QSettings&, const QString&)) const;

    std::vector<Layer> layers_;
    QString path_;
    bool created_ = false;
};

class CProfile {
  public:
    // The user's files live in userFolder (created on the first write); the program's
    // read-only files in programFolder (may be empty: none).
    explicit CProfile(const QString& userFolder, const QString& programFolder = {});
    ~CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // The user's config folder + "HalvardMedia/Lattica 2.0".
    static QString DefaultUserFolder();

    QString UserFolder() const { return userFolder_; }
    QString ProgramFolder() const { return programFolder_; }

    // File names inside the folders.
    static constexpr const char* kAppProfileFile = "profile.ini";
    static constexpr const char* kContentPacksFile = "contentpacks.ini";

    // The application profile, by section and entry, in the manner of the class library.
    // A value of another type than asked for gives the default and status WrongType.
    int GetProfileInt(const QString& section, const QString& entry, int defaultValue,
                      ProfileStatus* status = nullptr) const;
    bool WriteProfileInt(const QString& section, const QString& entry, int value);
    QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue = {},
                             ProfileStatus* status = nullptr) const;
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
    std::optional<QByteArray> GetProfileBinary(const QString& section, const QString& entry,
                                               ProfileStatus* status = nullptr) const;
    bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value);
    bool RemoveProfileEntry(const QString& section, const QString& entry);
    bool RemoveProfileSection(const QString& section);

    // HKEY_CURRENT_USER\Software\HalvardMedia\Lattica 2.0: the sections are its sub-keys.
    CRegKey AppKey() const;
    // HKEY_CURRENT_USER\Software\HalvardMedia\Lattica Content Packs.
    CRegKey ContentPacksKey() const;

  private:
    QString userFolder_;
    QString programFolder_;
    std::unique_ptr<QSettings> app_;
    std::unique_ptr<QSettings> packs_;
    std::unique_ptr<QSettings> machinePacks_; // read only; null without a program folder
};

namespace profile_service {

// The profile in use: the one a test or the application installed, else the default
// one in the user's config folder (created on first use).
CProfile& App();
// Installs a profile (not owned; nullptr restores the default).
void Install(CProfile* profile);

} // namespace profile_service

// Installs a profile for the lifetime of the guard.
class CProfileOverride {
  public:
    explicit CProfileOverride(CProfile& profile) : scope_(profile_service::Install, profile) {}

  private:
    CScopedService<CProfile> scope_;
};
