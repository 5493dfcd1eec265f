/*
 * Checks that user settings survive a round trip through the profile and that missing, malformed
 * or out-of-range entries fall back to defaults. The fixture gives each test its own temporary
 * folders, environment and profile. A test writes raw profile entries, or changes fields and calls
 * Save(), and then constructs a CUserPreferences to see what was loaded. Construction is when the
 * fields are filled, so entries meant for them must be written first; bar sides instead go to and
 * from the profile at each call. The last test checks the recent list's shortened names without
 * the fixture.
 */
#include "common/UserPreferences.h"

#include "common/RecentFileList.h"
#include "platform/Profile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The screen that stored frames are measured against: the off-screen cases below are worked out
// from its 1024 by 768 pixels.
constexpr CSize kScreen(1024, 768);

// Lowest byte first, whatever the host's byte order: 0x1000 becomes 00 10 00 00. Tests can thus
// state the stored bytes exactly instead of copying a struct from memory.
QByteArray LE32(quint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return b;
}

// Six 32-bit values, 24 bytes in all: a zero, the maximized flag, then left, top, right and
// bottom. A negative coordinate wraps to its two's complement form, so -4 is stored as FC FF FF
// FF.
QByteArray MainFrameBlob(int maximized, CRect r)
{
    return LE32(0) + LE32(maximized) + LE32(r.left) + LE32(r.top) + LE32(r.right) + LE32(r.bottom);
}

class UserPreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        UseHome(env, dir.filePath("home"));
        env.Set("LATTICA_HOME", dir.filePath("program").toLocal8Bit());
        // Made before any preferences object exists, because the documents folder is the expected
        // default for the last folder.
        QDir().mkpath(Documents());
        QDir().mkpath(dir.filePath("program"));
    }
    QString Documents() const { return dir.filePath("home/Documents"); }

    // Must stay the first member: the initializer of profile below already asks it for a path.
    QTemporaryDir dir;
    CEnvGuard env;
    CProfile profile{dir.filePath("profile")};
};

TEST_F(UserPreferencesTest, DefaultsOnAnEmptyProfile)
{
    CUserPreferences prefs(profile, kScreen);
    EXPECT_EQ(prefs.m_playSounds, 1);
    EXPECT_EQ(prefs.m_thumbnailSize, 1);
    // A COLORREF keeps red in its lowest byte, so 0xFF is pure red.
    EXPECT_EQ(prefs.m_highlightColor, 0xFFu);
    EXPECT_EQ(prefs.m_whatToHighlight, 2);
    EXPECT_EQ(prefs.m_mruCount, 8);
    EXPECT_EQ(prefs.RecentFiles().GetSize(), 8);
    EXPECT_EQ(prefs.RecentFiles().Count(), 0);
    EXPECT_EQ(prefs.m_maximized, 1);
    EXPECT_TRUE(prefs.m_frameRect.IsRectEmpty());
    EXPECT_EQ(prefs.GetLastDir(), Documents());
    EXPECT_TRUE(prefs.ReadYurtle());
    EXPECT_EQ(prefs.ReadGoofySounds(), 1);
    // ReadBarSide returns an optional; false here means that no side is stored, not that the side
    // is zero.
    EXPECT_FALSE(prefs.ReadBarSide("Gallery"));
    EXPECT_FALSE(prefs.ReadBarSide("PageList"));
}

TEST_F(UserPreferencesTest, SaveWritesWhatLoadReads)
{
    const QString sites = dir.filePath("My Sites");
    QDir().mkpath(sites);
    {
        // The scope ends this object before the second one is loaded, so the values compared below
        // can only have come through the profile.
        CUserPreferences prefs(profile, kScreen);
        prefs.m_playSounds = 0;
        prefs.m_thumbnailSize = 0;
        prefs.m_highlightColor = RGB(0, 128, 255);
        prefs.m_whatToHighlight = 4;
        prefs.m_mruCount = 5;
        prefs.m_maximized = 0;
        prefs.m_frameRect = CRect(-4, 10, 900, 700);
        prefs.SetLastDir(sites + "/Garden.lsf", true);
        // Add puts a name at the front, so adding /b.lsf and then /a.lsf makes /a.lsf the first
        // entry, stored as File1.
        prefs.RecentFiles().Add("/b.lsf");
        prefs.RecentFiles().Add("/a.lsf");
        EXPECT_TRUE(prefs.Save());
    }
    EXPECT_EQ(profile.GetProfileBinary("UserPreferences", "MainFrame"),
              MainFrameBlob(0, CRect(-4, 10, 900, 700)));
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), "/a.lsf");
    // The status is needed because the default passed is 1: the returned value alone could not
    // tell a missing entry from a stored 1.
    ProfileStatus st{};
    profile.GetProfileInt("UserPreferences", "GoofySounds", 1, &st);
    EXPECT_EQ(st, ProfileStatus::Missing); // read, never written

    CUserPreferences again(profile, kScreen);
    EXPECT_EQ(again.m_playSounds, 0);
    EXPECT_EQ(again.m_thumbnailSize, 0);
    EXPECT_EQ(again.m_highlightColor, RGB(0, 128, 255));
    EXPECT_EQ(again.m_whatToHighlight, 4);
    EXPECT_EQ(again.m_mruCount, 5);
    EXPECT_EQ(again.m_maximized, 0);
    EXPECT_EQ(again.m_frameRect, CRect(-4, 10, 900, 700));
    EXPECT_EQ(again.GetLastDir(), sites);
    EXPECT_EQ(again.RecentFiles().Names(), (QStringList{"/a.lsf", "/b.lsf"}));
}

TEST_F(UserPreferencesTest, BlobsOfTheWrongLengthOrValueAreIgnored)
{
    const QByteArray good = MainFrameBlob(0, CRect(10, 10, 500, 400));
    // One byte short (23), one byte long (25) and empty: only a length of exactly 24 is accepted.
    for (const QByteArray& bad : {good.left(23), good + '\0', QByteArray()}) {
        ASSERT_TRUE(profile.WriteProfileBinary("UserPreferences", "MainFrame", bad));
        CUserPreferences prefs(profile, kScreen);
        // The blob says 0 here, so the default of 1 shows that a bad length discards the flag
        // along with the rectangle.
        EXPECT_EQ(prefs.m_maximized, 1) << bad.size();
        EXPECT_TRUE(prefs.m_frameRect.IsRectEmpty()) << bad.size();
    }
    // The same bytes as hex text: an entry of string type does not stand in for a binary one.
    ASSERT_TRUE(
        profile.WriteProfileString("UserPreferences", "MainFrame", QString::fromLatin1(good.toHex())));
    EXPECT_TRUE(CUserPreferences(profile, kScreen).m_frameRect.IsRectEmpty());

    // A bar's entry is 6 bytes: two that are skipped, then the side as a 32-bit value. It must
    // equal exactly one of the four side values; combinations and extra bits give no side, as
    // 0x11000 shows, although it contains 0x1000.
    struct Case {
        QByteArray blob;
        std::optional<DWORD> side;
    } cases[] = {
        {QByteArray(2, '\0') + LE32(0x1000), 0x1000u},
        {QByteArray(2, '\0') + LE32(0x2000), 0x2000u},
        {QByteArray(2, '\0') + LE32(0x4000), 0x4000u},
        {QByteArray("\x07\x00", 2) + LE32(0x8000), 0x8000u}, // the first word is not read
        {QByteArray(2, '\0') + LE32(0x3000), std::nullopt},  // two sides at once
        {QByteArray(2, '\0') + LE32(0xE81B), std::nullopt},  // a dock-bar id is not a side
        {QByteArray(2, '\0') + LE32(0), std::nullopt},
        {QByteArray(2, '\0') + LE32(0x11000), std::nullopt},
        {LE32(0x1000), std::nullopt}, // too short
        {QByteArray(2, '\0') + LE32(0x1000).left(3), std::nullopt},
        {QByteArray(2, '\0') + LE32(0x1000) + '\0', std::nullopt}, // too long
    };
    // One object serves every case, although each blob is written after it was constructed:
    // ReadBarSide looks in the profile at each call.
    CUserPreferences prefs(profile, kScreen);
    for (const Case& c : cases) {
        ASSERT_TRUE(profile.WriteProfileBinary("UserPreferences", "Gallery", c.blob));
        EXPECT_EQ(prefs.ReadBarSide("Gallery"), c.side) << c.blob.toHex().constData();
    }
}

TEST_F(UserPreferencesTest, BarSidesAndOrderRoundTrip)
{
    CUserPreferences prefs(profile, kScreen);
    ASSERT_TRUE(prefs.WriteBarSide("PageList", CUserPreferences::kDockLeft));
    // The left side is 0x1000, stored as 00 10 00 00 after the two leading zero bytes. The length
    // 6 is given because the literal contains zeros, where a plain C string would end.
    EXPECT_EQ(profile.GetProfileBinary("UserPreferences", "PageList"), QByteArray("\0\0\0\x10\0\0", 6));
    EXPECT_EQ(prefs.ReadBarSide("PageList"), CUserPreferences::kDockLeft);
    ASSERT_TRUE(prefs.WriteYurtle(false));
    // A second object sees the new value although Save() was not called: WriteYurtle stores it at
    // once.
    EXPECT_FALSE(CUserPreferences(profile, kScreen).ReadYurtle());
    ASSERT_TRUE(prefs.WriteYurtle(true));
    EXPECT_TRUE(prefs.ReadYurtle());
}

TEST_F(UserPreferencesTest, AFrameOffTheScreenIsDropped)
{
    // A frame is kept when enough of it can still be reached. With its left edge at 1014, 1024 -
    // 1014 = 10 columns remain and it is kept; at 1015 only 9 remain and it is dropped. Height
    // counts too: a top at 759 leaves 768 - 759 = 9 rows.
    struct Case {
        CRect stored;
        bool kept;
    } cases[] = {
        {{100, 100, 900, 700}, true},  {{-500, -500, 100, 100}, true}, // partly off the screen
        {{1014, 0, 1600, 400}, true},                                  // 10 pixels on the screen
        {{1015, 0, 1600, 400}, false},                                 // 9 pixels
        {{0, 759, 800, 1200}, false},  {{1024, 0, 2048, 768}, false},  // on a second monitor that is gone
        {{-1280, 0, -1, 1024}, false}, {{900, 700, 100, 100}, false},  // crossed sides
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(profile.WriteProfileBinary("UserPreferences", "MainFrame", MainFrameBlob(0, c.stored)));
        CUserPreferences prefs(profile, kScreen);
        EXPECT_EQ(prefs.m_maximized, 0); // the flag is taken either way
        EXPECT_EQ(prefs.m_frameRect, c.kept ? c.stored : CRect()) << c.stored.left << "," << c.stored.top;
    }
}

TEST_F(UserPreferencesTest, TheLastFolderKeepsItsCaseOrFallsBack)
{
    const QString mixed = dir.filePath("Sites/MyGarden");
    QDir().mkpath(mixed);
    struct Case {
        QString stored;
        QString expected;
    } cases[] = {
        {mixed, mixed},                                     // never upper-cased
        {dir.filePath("Sites/NoLongerThere"), Documents()}, // gone: the documents folder
        {"D:\\WEBSITES", Documents()},                      // a drive of another system
        {QString(mixed).replace('/', '\\'), mixed},         // stored with "\"
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(profile.WriteProfileString("UserPreferences", "lastDir", c.stored));
        EXPECT_EQ(CUserPreferences(profile, kScreen).GetLastDir(), c.expected) << c.stored.toStdString();
    }

    // Without a documents folder: the home folder, never the program folder.
    QDir(Documents()).removeRecursively();
    ASSERT_TRUE(profile.WriteProfileInt("UserPreferences", "lastDir", 3)); // wrong type: as missing
    // The home folder still exists, since SetUp created it as the parent of Documents and only the
    // latter was removed.
    EXPECT_EQ(CUserPreferences(profile, kScreen).GetLastDir(), dir.filePath("home"));
}

TEST_F(UserPreferencesTest, FileDialogsStartInTheUsersFoldersThenTheLastUsed)
{
    using F = CUserPreferences::EFileFolder;
    CUserPreferences prefs(profile, kScreen);
    // No pictures or music folder yet: the home folder; then the desktop's folders.
    EXPECT_EQ(prefs.StartFolder(F::Pictures), dir.filePath("home"));
    // Created after prefs was constructed and already asked once: StartFolder must look at the
    // disk again rather than keep its first answer.
    QDir().mkpath(dir.filePath("home/Pictures"));
    QDir().mkpath(dir.filePath("home/Music"));
    EXPECT_EQ(prefs.StartFolder(F::Documents), Documents());
    EXPECT_EQ(prefs.StartFolder(F::Pictures), dir.filePath("home/Pictures"));
    EXPECT_EQ(prefs.StartFolder(F::Music), dir.filePath("home/Music"));
    // A chosen file's folder is where that kind starts next; the other kinds keep theirs.
    QDir().mkpath(dir.filePath("trip"));
    prefs.RememberFolder(F::Pictures, dir.filePath("trip/beach.jpg"));
    EXPECT_EQ(prefs.StartFolder(F::Pictures), dir.filePath("trip"));
    EXPECT_EQ(prefs.StartFolder(F::Documents), Documents());
    prefs.RememberFolder(F::Documents, dir.filePath("trip/notes.txt"));
    // The documents kind shares its folder with the last directory, so remembering one moves the
    // other. The pictures call above left the documents folder alone.
    EXPECT_EQ(prefs.GetLastDir(), dir.filePath("trip"));
    EXPECT_EQ(prefs.StartFolder(F::Music), dir.filePath("home/Music"));
    // The filters say which kind a dialog is for.
    EXPECT_EQ(CUserPreferences::FolderForFilter("Sound Files (*.wav)|*.wav||"), F::Music);
    EXPECT_EQ(CUserPreferences::FolderForFilter("Pictures (*.GIF;*.JPG)|*.GIF;*.JPG||"), F::Pictures);
    EXPECT_EQ(CUserPreferences::FolderForFilter("HTML Files (*.htm)|*.htm||"), F::Documents);
}

TEST_F(UserPreferencesTest, SetLastDir)
{
    // The paths are handled as text and need not exist. A file path is cut at its last separator
    // of either kind; a folder path loses at most one trailing separator. The root stays "/" in
    // both forms, as cutting it would leave nothing.
    struct Case {
        QString path;
        bool isFile;
        QString expected;
    } cases[] = {
        {"/home/ann/Sites/garden.lsf", true, "/home/ann/Sites"},
        {"C:\\My Sites\\garden.lsf", true, "C:\\My Sites"},
        {"/home/ann/Mixed\\Part/x.lsf", true, "/home/ann/Mixed\\Part"},
        {"garden.lsf", true, "/previous"}, // no separator: nothing changes
        {"/garden.lsf", true, "/"},
        {"/home/ann/Sites/", false, "/home/ann/Sites"},
        {"/home/ann/Sites//", false, "/home/ann/Sites/"}, // one separator only
        {"C:\\My Sites\\", false, "C:\\My Sites"},
        {"/home/ann/Sites", false, "/home/ann/Sites"},
        {"/", false, "/"},
    };
    CUserPreferences prefs(profile, kScreen);
    for (const Case& c : cases) {
        // Resets the folder before each case, so that a call which changes nothing shows as
        // "/previous" and not as the preceding case's result.
        prefs.SetLastDir("/previous", false);
        prefs.SetLastDir(c.path, c.isFile);
        EXPECT_EQ(prefs.GetLastDir(), c.expected) << c.path.toStdString();
    }
}

TEST_F(UserPreferencesTest, RecentListOrderAndSize)
{
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(profile.WriteProfileString("Recent File List", QString("File%1").arg(i),
                                               QString("/s%1.lsf").arg(i)));
    ASSERT_TRUE(profile.WriteProfileString("Recent File List", "File2", "/s1.lsf")); // a duplicate
    ASSERT_TRUE(profile.WriteProfileString("Recent File List", "File3", ""));

    // The stored count is limited to 1 through 16: 0 and -3 become 1, and 100 becomes 16. The list
    // is given the same size as the field.
    struct Case {
        int stored;
        int count;
    } cases[] = {{4, 4}, {0, 1}, {-3, 1}, {100, 16}, {16, 16}};
    for (const Case& c : cases) {
        ASSERT_TRUE(profile.WriteProfileInt("UserPreferences", "MRUCount", c.stored));
        CUserPreferences prefs(profile, kScreen);
        EXPECT_EQ(prefs.m_mruCount, c.count) << c.stored;
        EXPECT_EQ(prefs.RecentFiles().GetSize(), c.count);
    }
    ASSERT_TRUE(profile.WriteProfileInt("UserPreferences", "MRUCount", 4));
    CUserPreferences prefs(profile, kScreen);
    // File1..File4 read, the duplicate and the empty entry skipped.
    EXPECT_EQ(prefs.RecentFiles().Names(), (QStringList{"/s1.lsf", "/s4.lsf"}));

    CRecentFileList& list = prefs.RecentFiles();
    list.Add("/x.lsf");
    list.Add("/y.lsf");
    // Before this call the list is y, x, s1, s4, already full at four. Moving the known name
    // forward keeps the length, so /s1.lsf is not pushed out.
    list.Add("/s4.lsf"); // moves to the front
    EXPECT_EQ(list.Names(), (QStringList{"/s4.lsf", "/y.lsf", "/x.lsf", "/s1.lsf"}));
    list.Add("/z.lsf"); // the oldest falls off
    EXPECT_EQ(list.Names(), (QStringList{"/z.lsf", "/s4.lsf", "/y.lsf", "/x.lsf"}));
    // Indexes start at 0, so this takes out /s4.lsf. Index 7 lies past the three names left and is
    // ignored.
    list.Remove(1);
    list.Remove(7);
    ASSERT_TRUE(prefs.Save());
    // Entries beyond the list are gone from the profile.
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File3"), "/x.lsf");
    // The default "gone" comes back only if the entry is absent. File4 and File12 were both
    // written at the start, so Save() must delete old entries as well as write the new ones, even
    // those beyond the list's size of 4.
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File4", "gone"), "gone");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File12", "gone"), "gone");
    EXPECT_EQ(CUserPreferences(profile, kScreen).RecentFiles().Names(),
              (QStringList{"/z.lsf", "/y.lsf", "/x.lsf"}));
}

TEST(RecentFileList, DisplayNames)
{
    // A name of up to 30 characters is shown whole. A longer one keeps its root and as many
    // trailing folders as fit: "/.../Holidays/garden.lsf" has 24 characters, and "/Family" would
    // make it 31. The file name itself is not cut, even at 36 characters.
    struct Case {
        QString path;
        QString shown;
    } cases[] = {
        {"/home/ann/garden.lsf", "/home/ann/garden.lsf"},
        {"/home/ann/Web Sites/Family/2024/garden.lsf", "/.../Family/2024/garden.lsf"},
        {"/home/ann/Web Sites/Family/Holidays/garden.lsf", "/.../Holidays/garden.lsf"},
        {"C:\\Documents\\Web Sites\\Family\\garden.lsf", "C:\\...\\Family\\garden.lsf"},
        {"/home/ann/a-site-name-far-too-long-to-show.lsf", "a-site-name-far-too-long-to-show.lsf"},
        {"relative/folder/with/a/long/path/x.lsf", ".../with/a/long/path/x.lsf"},
    };
    CRecentFileList list("Recent File List", "File%d", 8, 30);
    for (const Case& c : cases)
        EXPECT_EQ(CRecentFileList::AbbreviateName(c.path, 30), c.shown) << c.path.toStdString();
    list.Add("/a.lsf");
    EXPECT_EQ(list.GetDisplayName(0), "/a.lsf");
    // An index past the last entry gives an empty text, so a caller can ask for more names than
    // the list holds.
    EXPECT_EQ(list.GetDisplayName(1), "");
}

} // namespace
