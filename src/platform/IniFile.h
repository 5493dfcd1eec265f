// Read-only private-profile (ini) files: "Lattica.ini", "LA.INI" and internet shortcuts.
// Lookup follows the platform's private-profile rules: section and key names compare
// without regard to case, the first section of a name and its first key of a name win,
// blanks round names and values are trimmed, one pair of surrounding quotes is removed
// from a value, lines starting with ';' are comments. A missing file gives the defaults.
// Nothing is ever written to an ini file.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class CIniFile {
  public:
    // An empty file (every lookup gives its default).
    CIniFile() = default;
    // Reads the file once; a missing or unreadable file reads as empty.
    explicit CIniFile(const QString& path);
    // Parses ini text held in memory (Windows-1252, or UTF-8 after a byte-order mark).
    static CIniFile FromBytes(const QByteArray& bytes);

    bool IsLoaded() const { return loaded_; }

    // The value, or nothing when the section or key is missing or the key has no '='.
    std::optional<QString> Value(const QString& section, const QString& key) const;

    // GetPrivateProfileString: the value, else the default without its trailing blanks.
    QString GetString(const QString& section, const QString& key, const QString& defaultValue = {}) const;

    // GetPrivateProfileInt: leading blanks, an optional sign and the leading decimal
    // digits of the value ("12abc" is 12); the default when the key is missing or the
    // value does not start with a number.
    int GetInt(const QString& section, const QString& key, int defaultValue) const;

    // The integer rule on its own; nothing when the text does not start with a number.
    static std::optional<int> ParseInt(const QString& text);

    // Files larger than this are read only up to it.
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

  private:
    struct Key {
        QString name;
        QString value;
    };
    struct Section {
        QString name;
        QList<Key> keys;
    };
    void Parse(const QByteArray& bytes);

    QList<Section> sections_;
    bool loaded_ = false;
};

// The platform calls, reading the file on every call.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& path);
int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue, const QString& path);
