// The tips of "tips.txt" (the per-user data folder first, then the program folder) and
// where the reading stopped, kept in the profile section "Tip":
//   "StartUp"   integer  0 (default): show the tips at start-up; anything else: do not
//   "FilePos"   integer  the byte offset in the file where the next tip is read
//   "TimeStamp" string   the file's modification time (the C library's ctime text,
//                        trailing white space removed) when "FilePos" was stored; a file
//                        changed since then is read from its beginning again
// Every line of the file is a tip, except a line that is empty or begins with a blank, a
// TAB or ";". A line longer than 999 bytes is read in parts of at most 999 bytes that
// each count as a line; a part never ends inside a UTF-8 character. A line is UTF-8, or
// Windows-1252 when it is not valid UTF-8; a CR before its line end is dropped. At the end
// of the file the reading goes on at its beginning; a file without a tip line gives an
// empty tip after one pass.
#pragma once

#include <QFile>
#include <QString>
#include <optional>

class CProfile;

class CStartupTips {
  public:
    static constexpr const char* kSection = "Tip";
    static constexpr const char* kFileName = "tips.txt";
    static constexpr int kPartBytes = 999;
    // "Tips file does not exist in the Lattica directory", "Trouble reading the tips file".
    static constexpr unsigned kNoTipsFileStringId = 231;
    static constexpr unsigned kReadFailedStringId = 232;

    // Opens the file and reads the first tip to show. path: the file to read; empty: looked
    // up in the per-user data folder, then the program folder.
    explicit CStartupTips(CProfile& profile, const QString& path = QString());
    // Stores the read position when the file is open.
    ~CStartupTips();
    CStartupTips(const CStartupTips&) = delete;
    CStartupTips& operator=(const CStartupTips&) = delete;

    // Whether "StartUp" asks for the tips at start-up.
    static bool ShowsAtStartup(const CProfile& profile);

    bool IsOpen() const { return m_file.isOpen(); }
    // The tip on show, with its line feed; string 231 when the file could not be opened.
    const QString& Tip() const { return m_strTip; }
    // Reads the next tip. False when the file holds no tip line at all or cannot be read
    // (the tip is then empty); Next is of no use any more.
    bool NextTip();
    // True when the stored position could not be sought, or the file could not be read
    // again from its beginning: string 232 is to be shown.
    bool ReadFailed() const { return m_bReadFailed; }
    bool HasTipLines() const { return m_bHasTips; }

    bool ShowAtStartup() const { return m_bShowAtStartup; }
    void SetShowAtStartup(bool show) { m_bShowAtStartup = show; }
    // Writes "StartUp": 0 when the tips are shown at start-up, 1 when not.
    void StoreShowAtStartup();

    // The file's modification time as the profile keeps it.
    static QString TimeStampText(const QString& path);
    qint64 Position() const { return m_file.isOpen() ? m_file.pos() : -1; }

  private:
    // One line or part of one, without its CR; nothing at the end of the file.
    std::optional<QByteArray> ReadPart();

    CProfile& m_profile;
    QFile m_file;
    QString m_strTip;
    bool m_bShowAtStartup = true;
    bool m_bReadFailed = false;
    bool m_bHasTips = true;
};
