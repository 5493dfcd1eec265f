/*
 * Reads a text file of tips line by line and keeps the place in the profile, so that the next
 * session goes on from there. The constructor opens the file, chooses between the stored offset
 * and the beginning, and loads a first tip through NextTip. NextTip takes raw lines from ReadPart
 * and passes over those that are not tips. The file's own read position is the only cursor they
 * share, and the destructor stores it.
 */
#include "app/StartupTips.h"

#include "platform/Codec1252.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <QFileInfo>
#include <ctime>

namespace {

const QString kSectionName = QString::fromLatin1(CStartupTips::kSection);
const QString kStartUp = QStringLiteral("StartUp");
const QString kFilePos = QStringLiteral("FilePos");
const QString kTimeStamp = QStringLiteral("TimeStamp");

// The two top bits of a UTF-8 continuation byte are 10: 0xA9 & 0xC0 gives 0x80, while the lead
// byte 0xC3 gives 0xC0.
bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

CStartupTips::CStartupTips(CProfile& profile, const QString& path) : m_profile(profile)
{
    m_bShowAtStartup = ShowsAtStartup(profile);
    QString file = path;
    if (file.isEmpty())
        file = paths::FindReadable(QString::fromLatin1(kFileName)).value_or(QString());
    m_file.setFileName(file);
    if (file.isEmpty() || !QFileInfo(file).isFile() || !m_file.open(QIODevice::ReadOnly)) {
        m_strTip = LoadString(kNoTipsFileStringId);
        if (m_strTip.isEmpty())
            m_strTip = QStringLiteral("Tips file does not exist in the Lattica directory");
        m_bHasTips = false;
        return;
    }
    // A file changed since the position was stored starts again at its first tip.
    qint64 position = m_profile.GetProfileInt(kSectionName, kFilePos, 0);
    const QString stamp = TimeStampText(file);
    if (stamp != m_profile.GetProfileString(kSectionName, kTimeStamp)) {
        position = 0;
        // The new stamp is written at once, but the offset that belongs to it follows only in the
        // destructor.
        m_profile.WriteProfileString(kSectionName, kTimeStamp, stamp);
    }
    if (position < 0 || !m_file.seek(position)) {
        // Reported by the dialog; the tips start again at the first.
        m_bReadFailed = true;
        if (!m_file.seek(0))
            return;
    }
    NextTip();
}

CStartupTips::~CStartupTips()
{
    // The position lies just behind the last line read, so the next session starts with the line
    // after the tip shown last.
    if (m_file.isOpen())
        m_profile.WriteProfileInt(kSectionName, kFilePos, static_cast<int>(m_file.pos()));
}

bool CStartupTips::ShowsAtStartup(const CProfile& profile)
{
    return profile.GetProfileInt(kSectionName, kStartUp, 0) == 0;
}

void CStartupTips::StoreShowAtStartup()
{
    m_profile.WriteProfileInt(kSectionName, kStartUp, m_bShowAtStartup ? 0 : 1);
}

QString CStartupTips::TimeStampText(const QString& path)
{
    const QFileInfo info(path);
    const std::time_t when = static_cast<std::time_t>(info.lastModified().toSecsSinceEpoch());
    char buffer[64] = {};
    if (!::ctime_r(&when, buffer))
        return QString();
    return QString::fromLatin1(buffer).trimmed();
}

std::optional<QByteArray> CStartupTips::ReadPart()
{
    QByteArray part;
    part.reserve(kPartBytes + 1);
    char c = 0;
    while (part.size() < kPartBytes && m_file.getChar(&c)) {
        part.append(c);
        if (c == '\n')
            break;
    }
    if (part.isEmpty())
        return std::nullopt;
    // A full part without a line feed may have split a character. If byte 998 is 0xE2, the lead of
    // a three-byte character, back is 0 and lead is 998; 3 > 1, so the file steps back one byte
    // and the part shrinks to 998.
    if (!part.endsWith('\n') && part.size() == kPartBytes) {
        // Cut before a UTF-8 character that does not end in this part; the rest of it
        // starts the next part.
        int cut = part.size();
        // Three steps back are enough, since a UTF-8 character has at most four bytes.
        int back = 0;
        while (back < 3 && cut - back - 1 >= 0 && IsContinuationByte(part[cut - back - 1]))
            ++back;
        const int lead = cut - back - 1;
        if (lead >= 0) {
            const auto first = static_cast<unsigned char>(part[lead]);
            const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            if (length > back + 1 && lead > 0) {
                m_file.seek(m_file.pos() - (cut - lead));
                part.truncate(lead);
            }
        }
    }
    // Only the CR goes and the line feed stays: "tip\r\n" becomes "tip\n".
    if (part.endsWith("\r\n"))
        part.remove(part.size() - 2, 1);
    else if (part.endsWith('\r'))
        part.chop(1);
    return part;
}

bool CStartupTips::NextTip()
{
    m_strTip.clear();
    if (!m_file.isOpen() || !m_bHasTips)
        return false;
    int ends = 0;
    for (;;) {
        const std::optional<QByteArray> part = ReadPart();
        if (!part) {
            // A second end in one search: a whole pass found no tip.
            if (++ends == 2) {
                m_bHasTips = false;
                return false;
            }
            // The first end may come after only the tail of the file was read, so the search has
            // to go over it once more from offset 0.
            if (!m_file.seek(0)) {
                m_bReadFailed = true;
                return false;
            }
            continue;
        }
        const char first = part->front();
        // An empty line arrives here as a lone line feed, even with a CR before it, because
        // ReadPart has already dropped the CR.
        if (first == ' ' || first == '\t' || first == '\n' || first == ';')
            continue;
        m_strTip = codec1252::DecodeUtf8Or1252(*part);
        return true;
    }
}
