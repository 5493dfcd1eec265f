// The list of recently opened sites: most recent first, no entry twice, at most a set
// number of entries, kept in a profile section as "File1", "File2", ...
#pragma once

#include <QString>
#include <QStringList>

class CProfile;

class CRecentFileList {
  public:
    // entryFormat holds "%d" for the entry's number, counted from 1.
    CRecentFileList(QString section, QString entryFormat, int size, int maxDisplayLength);

    // The most entries the list keeps.
    int GetSize() const { return size_; }
    // The entries held now.
    int Count() const { return static_cast<int>(names_.size()); }
    const QString& operator[](int index) const { return names_[index]; }
    const QStringList& Names() const { return names_; }

    // Puts the path first; an equal entry moves up, the oldest falls off the end.
    void Add(const QString& path);
    void Remove(int index);

    // The entry shortened for a menu: the whole path when it fits maxDisplayLength, else
    // the root, "..." and as many trailing parts as fit, else the file name alone.
    QString GetDisplayName(int index) const;
    static QString AbbreviateName(const QString& path, int maxLength);

    void ReadList(const CProfile& profile);
    // Replaces the section's entries by the list; false when the profile could not be saved.
    bool WriteList(CProfile& profile) const;

  private:
    QString EntryName(int index) const;

    QString section_;
    QString entryFormat_;
    int size_;
    int maxDisplayLength_;
    QStringList names_;
};
