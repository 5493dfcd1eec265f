/*
 * Loads the settings from the profile when the object is made, holds them in members that other
 * code changes directly, and writes them back in Save. The constructor runs Load, which also
 * builds the recent-file list and checks the main window's rectangle against the screen. Changes
 * that are not followed by Save are lost. The bar sides, "Yurtle" and the toolbar state bypass the
 * members: their methods go to the profile on each call. Of the dialog folders only the last
 * document folder is stored; the picture and music folders live in memory.
 */
#include "common/UserPreferences.h"

#include "common/RecentFileList.h"
#include "common/ShellUtils.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

const QString kSection = QStringLiteral("UserPreferences");
const QString kRecentSection = QStringLiteral("Recent File List");
const QString kRecentEntryFormat = QStringLiteral("File%d");
constexpr int kRecentDisplayLength = 30;
constexpr int kMinVisibleFrame = 10; // pixels of the stored frame that must lie on the screen

// Bytes offset to offset + 3 must exist; the callers compare the blob's size with its fixed length
// first. The bytes 00 20 00 00 give 0x2000.
quint32 ReadLE32(const QByteArray& b, int offset)
{
    quint32 v = 0;
    // The step through quint8 matters where char is signed: a byte 0xFF would otherwise widen to
    // 0xFFFFFFFF and overwrite the higher bytes.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<quint32>(static_cast<quint8>(b[offset + i])) << (8 * i);
    return v;
}

void AppendLE32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool IsSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

// The folder as stored when it exists, else with "\" read as "/" when that exists, else empty.
QString ExistingFolder(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    if (QFileInfo(folder).isDir())
        return folder;
    // The stored form is tried first because a backslash can be a legal character in a name here.
    // Only then is "\srv\pages" tried as "/srv/pages".
    QString mapped = folder;
    mapped.replace(u'\\', u'/');
    if (mapped != folder && QFileInfo(mapped).isDir())
        return mapped;
    return {};
}

// primaryScreen needs a QGuiApplication, so without one, or without a screen, the result is a
// default CSize.
CSize PrimaryScreenSize()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return {screen->geometry().width(), screen->geometry().height()};
    return {};
}

} // namespace

// The profile is kept by reference and must outlive this object. Load uses both members, so they
// are set before it runs.
CUserPreferences::CUserPreferences(CProfile& profile, CSize screenSize)
    : profile_(profile), screenSize_(screenSize)
{
    Load();
}

// Defined here, where CRecentFileList is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
CUserPreferences::~CUserPreferences() = default;

CUserPreferences& CUserPreferences::Instance()
{
    // Made at the first call, which also fixes the screen size for the run, so that call belongs
    // after the QGuiApplication exists.
    static CUserPreferences preferences(profile_service::App(), PrimaryScreenSize());
    return preferences;
}

void CUserPreferences::Load()
{
    m_playSounds = profile_.GetProfileInt(kSection, QStringLiteral("PlaySounds"), 1);
    m_thumbnailSize = profile_.GetProfileInt(kSection, QStringLiteral("ThumnailSize"), 1);
    // Red is the low byte of a COLORREF, so the default 0xFF is pure red.
    m_highlightColor =
        static_cast<COLORREF>(profile_.GetProfileInt(kSection, QStringLiteral("HighlightColor"), 0xFF));
    m_whatToHighlight = profile_.GetProfileInt(kSection, QStringLiteral("WhatToHighlight"), 2);

    // The folder keeps its letter case: names differ by case on this file system.
    // Else (GetLastDir) the documents folder, else the home folder; never the program folder.
    m_lastDir = ExistingFolder(profile_.GetProfileString(kSection, QStringLiteral("lastDir")));

    // A stored 0 becomes 1 and a stored 50 becomes 16. This comes before the list is made, because
    // the list is built with the count.
    m_mruCount = std::clamp(profile_.GetProfileInt(kSection, QStringLiteral("MRUCount"), 8), kMinRecentCount,
                            kMaxRecentCount);
    m_recentFiles = std::make_unique<CRecentFileList>(kRecentSection, kRecentEntryFormat, m_mruCount,
                                                      kRecentDisplayLength);
    m_recentFiles->ReadList(profile_);

    LoadMainFrame();
}

void CUserPreferences::LoadMainFrame()
{
    // The defaults are set first so that a missing blob or one of the wrong length leaves a
    // maximized window with an empty rectangle.
    m_maximized = 1;
    m_frameRect.SetRectEmpty();
    const auto blob = profile_.GetProfileBinary(kSection, QStringLiteral("MainFrame"));
    if (!blob || blob->size() != kMainFrameSize)
        return;
    // The blob is six 32-bit words: one that is ignored, the maximized state at byte 4, then left,
    // top, right and bottom at 8, 12, 16 and 20. The state is kept even when the rectangle is
    // dropped below.
    m_maximized = static_cast<int>(ReadLE32(*blob, 4));
    CRect frame(static_cast<LONG>(ReadLE32(*blob, 8)), static_cast<LONG>(ReadLE32(*blob, 12)),
                static_cast<LONG>(ReadLE32(*blob, 16)), static_cast<LONG>(ReadLE32(*blob, 20)));
    CRect onScreen;
    // On a 1920 by 1080 screen a frame from x 1915 to 2500 shows only 5 pixels of width and is
    // emptied; one starting at 1900 shows 20 and is kept whole, not clipped.
    onScreen.IntersectRect(frame, CRect(0, 0, screenSize_.cx, screenSize_.cy));
    if (onScreen.Width() < kMinVisibleFrame || onScreen.Height() < kMinVisibleFrame)
        frame.SetRectEmpty();
    m_frameRect = frame;
}

// The order and the total of 24 bytes must match LoadMainFrame, which rejects any other length.
// Negative coordinates survive the casts: -8 is stored as 0xFFFFFFF8 and read back as -8.
bool CUserPreferences::SaveMainFrame()
{
    QByteArray blob;
    AppendLE32(blob, 0);
    AppendLE32(blob, static_cast<quint32>(m_maximized));
    AppendLE32(blob, static_cast<quint32>(m_frameRect.left));
    AppendLE32(blob, static_cast<quint32>(m_frameRect.top));
    AppendLE32(blob, static_cast<quint32>(m_frameRect.right));
    AppendLE32(blob, static_cast<quint32>(m_frameRect.bottom));
    return profile_.WriteProfileBinary(kSection, QStringLiteral("MainFrame"), blob);
}

bool CUserPreferences::Save()
{
    // Each write stands to the left of "&& ok", so it runs even after an earlier one failed. With
    // the operands swapped, the first failure would skip all later writes.
    bool ok = true;
    ok = profile_.WriteProfileInt(kSection, QStringLiteral("PlaySounds"), m_playSounds) && ok;
    ok = profile_.WriteProfileInt(kSection, QStringLiteral("ThumnailSize"), m_thumbnailSize) && ok;
    ok = profile_.WriteProfileInt(kSection, QStringLiteral("HighlightColor"),
                                  static_cast<int>(m_highlightColor)) &&
         ok;
    ok = profile_.WriteProfileInt(kSection, QStringLiteral("WhatToHighlight"), m_whatToHighlight) && ok;
    ok = profile_.WriteProfileString(kSection, QStringLiteral("lastDir"), m_lastDir) && ok;
    ok = profile_.WriteProfileInt(kSection, QStringLiteral("MRUCount"), m_mruCount) && ok;
    ok = m_recentFiles->WriteList(profile_) && ok;
    ok = SaveMainFrame() && ok;
    return ok;
}

// The fallback is stored in m_lastDir, so it is looked up once and the next Save writes it as the
// last folder.
void CUserPreferences::GetLastDir(QString& out)
{
    if (m_lastDir.isEmpty() && !CShellFuncs::GetSpecialFolderPath(m_lastDir, CShellFuncs::kPersonal))
        m_lastDir = QDir::homePath();
    out = m_lastDir;
}

QString CUserPreferences::StartFolder(EFileFolder kind)
{
    if (kind == EFileFolder::Documents)
        return GetLastDir();
    const QString& last = kind == EFileFolder::Pictures ? m_lastPictureDir : m_lastMusicDir;
    // Checked at each call, since the folder may have been removed since the file was chosen.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    QString desktop;
    if (CShellFuncs::GetSpecialFolderPath(desktop, kind == EFileFolder::Pictures ? CShellFuncs::kMyPictures
                                                                                 : CShellFuncs::kMyMusic))
        return desktop;
    return QDir::homePath();
}

CUserPreferences::EFileFolder CUserPreferences::FolderForFilter(const QString& filter)
{
    // Lowering the filter makes "*.PNG" match. Sounds are tested first, so a filter naming both
    // "*.wav" and "*.gif" gives Music.
    const QString lower = filter.toLower();
    for (const char* sound : {"*.wav", "*.au", "*.mid"})
        if (lower.contains(QLatin1String(sound)))
            return EFileFolder::Music;
    for (const char* picture : {"*.gif", "*.jpg", "*.png", "*.bmp"})
        if (lower.contains(QLatin1String(picture)))
            return EFileFolder::Pictures;
    return EFileFolder::Documents;
}

void CUserPreferences::RememberFolder(EFileFolder kind, const QString& filePath)
{
    if (filePath.isEmpty())
        return;
    // absolutePath already drops the file name, which is why SetLastDir is told below that it gets
    // a folder.
    const QString folder = QFileInfo(filePath).absolutePath();
    switch (kind) {
    case EFileFolder::Documents:
        SetLastDir(folder, false);
        break;
    case EFileFolder::Pictures:
        m_lastPictureDir = folder;
        break;
    case EFileFolder::Music:
        m_lastMusicDir = folder;
        break;
    }
}

QString CUserPreferences::GetLastDir()
{
    QString out;
    GetLastDir(out);
    return out;
}

// An empty path with isFile false clears the last folder, and the next GetLastDir then falls back
// to the documents folder.
void CUserPreferences::SetLastDir(const QString& path, bool isFile)
{
    QString folder = path;
    if (isFile) {
        // The search runs from the end and takes either separator: "/srv/pages/a.htm" is cut at
        // index 10 and leaves "/srv/pages", while "a.htm" leaves the old folder in place.
        qsizetype cut = -1;
        for (qsizetype i = path.size() - 1; i >= 0; --i)
            if (IsSeparator(path[i])) {
                cut = i;
                break;
            }
        if (cut < 0)
            return;
        // A file in the root keeps the root as its folder.
        folder = cut == 0 ? path.left(1) : path.left(cut);
    } else if (folder.size() > 1 && IsSeparator(folder.back())) {
        folder.chop(1);
    }
    m_lastDir = folder;
}

std::optional<DWORD> CUserPreferences::ReadBarSide(const QString& valueName) const
{
    const auto blob = profile_.GetProfileBinary(kSection, valueName);
    if (!blob || blob->size() != kBarSideSize)
        return std::nullopt;
    // A 16-bit word (unused), then the side.
    const DWORD side = ReadLE32(*blob, 2);
    if (!IsDockSide(side))
        return std::nullopt;
    return side;
}

bool CUserPreferences::WriteBarSide(const QString& valueName, DWORD side)
{
    // Two zero bytes and the 32-bit side make the 6 bytes that ReadBarSide expects. Left, 0x1000,
    // is stored as 00 00 00 10 00 00. A side other than the four dock values would read back as
    // nothing.
    QByteArray blob(2, '\0');
    AppendLE32(blob, side);
    return profile_.WriteProfileBinary(kSection, valueName, blob);
}

bool CUserPreferences::ReadYurtle() const
{
    // Any stored value but 0 counts as true.
    return profile_.GetProfileInt(kSection, QStringLiteral("Yurtle"), 1) != 0;
}

bool CUserPreferences::WriteYurtle(bool galleryFirst)
{
    return profile_.WriteProfileInt(kSection, QStringLiteral("Yurtle"), galleryFirst ? 1 : 0);
}

std::optional<QByteArray> CUserPreferences::ReadToolBarState() const
{
    return profile_.GetProfileBinary(kSection, QStringLiteral("ToolBarState"));
}

bool CUserPreferences::WriteToolBarState(const QByteArray& state)
{
    return profile_.WriteProfileBinary(kSection, QStringLiteral("ToolBarState"), state);
}

int CUserPreferences::ReadGoofySounds() const
{
    return profile_.GetProfileInt(kSection, QStringLiteral("GoofySounds"), 1);
}
