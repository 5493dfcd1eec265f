/*
 * Checks a registry-like settings store kept in ini files, using a new temporary folder for each
 * test. CProfile writes integers, strings and binary data by section and entry name and saves them
 * in the user folder, so a second CProfile on the same folder reads them back. Getters for
 * integers and strings fall back to the caller's default, and an optional status pointer receives
 * Ok, Missing or WrongType. Content packs are reached through CRegKey handles that lay the user's
 * values over those of a file in the program folder.
 */
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ProfileTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    // This folder is not created here: a CProfile has to make it when it first saves.
    QString UserFolder() const { return dir.filePath(QStringLiteral("config/HalvardMedia/Lattica 2.0")); }
    QString ProgramFolder() const { return dir.filePath(QStringLiteral("program")); }

    void WriteFile(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // ASSERT leaves just this helper, so the calling test goes on after a failure. The file is
        // flushed and closed when f goes out of scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(ProfileTest, ValuesKeepTheirTypes)
{
    CProfile p(UserFolder());
    ASSERT_TRUE(p.WriteProfileInt("UserPreferences", "PlaySounds", 0));
    ASSERT_TRUE(p.WriteProfileInt("UserPreferences", "HighlightColor", -1));
    ASSERT_TRUE(p.WriteProfileString("UserPreferences", "lastDir", "/home/Someone/Sites"));
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    ASSERT_TRUE(p.WriteProfileBinary("UserPreferences", "MainFrame", QByteArray("\x00\x01\xFF", 3)));

    ProfileStatus st = ProfileStatus::Ok;
    EXPECT_EQ(p.GetProfileInt("UserPreferences", "PlaySounds", 1, &st), 0);
    EXPECT_EQ(st, ProfileStatus::Ok);
    EXPECT_EQ(p.GetProfileInt("UserPreferences", "HighlightColor", 5), -1);
    EXPECT_EQ(p.GetProfileString("UserPreferences", "lastDir", {}, &st), "/home/Someone/Sites");
    EXPECT_EQ(st, ProfileStatus::Ok);
    EXPECT_EQ(p.GetProfileBinary("UserPreferences", "MainFrame"), QByteArray("\x00\x01\xFF", 3));

    // A value of another type than asked for gives the default and says so.
    EXPECT_EQ(p.GetProfileInt("UserPreferences", "lastDir", 7, &st), 7);
    EXPECT_EQ(st, ProfileStatus::WrongType);
    EXPECT_EQ(p.GetProfileInt("UserPreferences", "MainFrame", 7, &st), 7);
    EXPECT_EQ(st, ProfileStatus::WrongType);
    EXPECT_EQ(p.GetProfileString("UserPreferences", "PlaySounds", "d", &st), "d");
    EXPECT_EQ(st, ProfileStatus::WrongType);
    EXPECT_FALSE(p.GetProfileBinary("UserPreferences", "lastDir", &st));
    EXPECT_EQ(st, ProfileStatus::WrongType);

    EXPECT_EQ(p.GetProfileInt("UserPreferences", "Nothing", 3, &st), 3);
    EXPECT_EQ(st, ProfileStatus::Missing);
    EXPECT_EQ(p.GetProfileString("No Section", "lastDir", "x", &st), "x");
    EXPECT_EQ(st, ProfileStatus::Missing);
    EXPECT_FALSE(p.GetProfileBinary("UserPreferences", "Nothing"));
}

TEST_F(ProfileTest, ValuesReachTheDiskAndReadBack)
{
    // Holds separators, quotes, line breaks, non-Latin text and a trailing space, which an ini
    // file could split, drop or misread if they were written unescaped.
    const QString awkward = QStringLiteral("a, b; \"c\" = d\n\tline 2 \u20AC \u4E2D @x \\ end ");
    {
        CProfile p(UserFolder()); // the folder does not exist yet
        ASSERT_TRUE(p.WriteProfileString("Recent File List", "File1", awkward));
        // An empty string is a stored value: reading it back gives Ok and not the default.
        ASSERT_TRUE(p.WriteProfileString("Recent File List", "File2", ""));
        ASSERT_TRUE(p.WriteProfileInt("Tip", "StartUp", 0x7FFFFFFF));
        ASSERT_TRUE(p.WriteProfileBinary("ToolBarState-Bar0", "Blob", QByteArray()));
    }
    EXPECT_TRUE(QFile::exists(QDir(UserFolder()).filePath("profile.ini")));
    CProfile again(UserFolder());
    ProfileStatus st{};
    EXPECT_EQ(again.GetProfileString("Recent File List", "File1"), awkward);
    EXPECT_EQ(again.GetProfileString("Recent File List", "File2", "default", &st), "");
    EXPECT_EQ(st, ProfileStatus::Ok);
    EXPECT_EQ(again.GetProfileInt("Tip", "StartUp", 0), 0x7FFFFFFF);
    EXPECT_EQ(again.GetProfileBinary("ToolBarState-Bar0", "Blob"), QByteArray());
}

TEST_F(ProfileTest, NamesCompareWithoutCase)
{
    CProfile p(UserFolder());
    ASSERT_TRUE(p.WriteProfileInt("UserPreferences", "PlaySounds", 0));
    EXPECT_EQ(p.GetProfileInt("userpreferences", "PLAYSOUNDS", 1), 0);
    // Writing under another spelling updates the same value.
    ASSERT_TRUE(p.WriteProfileInt("USERPREFERENCES", "playsounds", 4));
    EXPECT_EQ(p.GetProfileInt("UserPreferences", "PlaySounds", 1), 4);
    // The first spelling is kept, and the second write has added neither a section nor a value.
    EXPECT_EQ(p.AppKey().SubKeyNames(), QStringList{"UserPreferences"});
    EXPECT_EQ(p.AppKey().OpenSubKey("UserPreferences").ValueNames(), QStringList{"PlaySounds"});
}

TEST_F(ProfileTest, RemovingEntriesAndSections)
{
    CProfile p(UserFolder());
    ASSERT_TRUE(p.WriteProfileString("Recent File List", "File1", "a"));
    ASSERT_TRUE(p.WriteProfileString("Recent File List", "File2", "b"));
    ASSERT_TRUE(p.WriteProfileInt("UserPreferences", "MRUCount", 4));
    EXPECT_TRUE(p.RemoveProfileEntry("Recent File List", "file1"));
    EXPECT_EQ(p.GetProfileString("Recent File List", "File1", "gone"), "gone");
    EXPECT_EQ(p.GetProfileString("Recent File List", "File2"), "b");
    EXPECT_TRUE(p.RemoveProfileSection("recent file list"));
    EXPECT_EQ(p.GetProfileString("Recent File List", "File2", "gone"), "gone");
    EXPECT_EQ(p.GetProfileInt("UserPreferences", "MRUCount", 0), 4);
    // Removing what is not there counts as success, but an empty section name is refused.
    EXPECT_TRUE(p.RemoveProfileEntry("No Such Section", "x"));
    EXPECT_FALSE(p.RemoveProfileSection(""));
}

TEST_F(ProfileTest, AFailedSaveIsReported)
{
    // The user folder cannot be made: its parent is a plain file.
    WriteFile(dir.filePath("blocker"), "x");
    CProfile p(dir.filePath("blocker/Lattica 2.0"));
    EXPECT_FALSE(p.WriteProfileInt("UserPreferences", "PlaySounds", 0));
    EXPECT_FALSE(p.WriteProfileString("UserPreferences", "lastDir", "x"));
    EXPECT_FALSE(p.WriteProfileBinary("UserPreferences", "MainFrame", "x"));
    // Once the folder can be made, writes succeed again.
    ASSERT_TRUE(QFile::remove(dir.filePath("blocker")));
    // The same object tries the folder again on this write, and a second object confirms that the
    // value is on disk.
    EXPECT_TRUE(p.WriteProfileInt("UserPreferences", "PlaySounds", 0));
    EXPECT_EQ(CProfile(dir.filePath("blocker/Lattica 2.0")).GetProfileInt("UserPreferences", "PlaySounds", 1),
              0);
}

TEST_F(ProfileTest, ContentPacksReadThroughUserAndProgramFiles)
{
    // The program's packs, as shipped in its folder.
    WriteFile(QDir(ProgramFolder()).filePath("contentpacks.ini"),
              "[Starter]\n"
              "DisplayName=sz:Starter Pack\n"
              "Version=dword:00000002\n"
              "InstallDir=Plain text without a tag\n"
              "Broken=dword:xyz\n"
              "TooLong=dword:123456789\n"
              "OddHex=hex:abc\n"
              "Content\\Clip%20Art\\ContentCategory=dword:00000001\n"
              "Content\\Clip%20Art\\DisplayName=sz:Clip Art\n");
    // In this file a section is a pack, a backslash path before the value name is a sub key, %20
    // is a space, and the prefix sz: or dword: gives the type. Text without a prefix is read as a
    // string.
    CProfile p(UserFolder(), ProgramFolder());

    // A pack the user installed, written through the key.
    CRegKey mine = p.ContentPacksKey().CreateSubKey("Extra\\Content\\Fonts");
    ASSERT_TRUE(mine.IsOpen());
    ASSERT_TRUE(mine.SetValue("ContentCategory", CRegValue::Dword(11)));
    ASSERT_TRUE(mine.SetValue("DisplayName", CRegValue::String(QStringLiteral("Caf\u00E9 Fonts"))));
    ASSERT_TRUE(p.ContentPacksKey().OpenSubKey("Extra").SetValue("Version", CRegValue::Dword(1)));
    // A user value over a program value of the same pack.
    ASSERT_TRUE(p.ContentPacksKey().OpenSubKey("starter").SetValue("version", CRegValue::Dword(5)));

    const CRegKey root = p.ContentPacksKey();
    EXPECT_EQ(root.SubKeyNames(), (QStringList{"Extra", "Starter"}));

    const CRegKey starter = root.OpenSubKey("STARTER");
    ASSERT_TRUE(starter.IsOpen());
    ProfileStatus st{};
    // The two files are merged value by value: the user's 5 hides the program's 2, while
    // DisplayName still comes from the program's file.
    EXPECT_EQ(starter.QueryDword("Version", &st), 5u);
    EXPECT_EQ(starter.QueryString("DisplayName"), "Starter Pack");
    EXPECT_EQ(starter.QueryString("InstallDir"), "Plain text without a tag");
    EXPECT_FALSE(starter.QueryDword("DisplayName", &st));
    EXPECT_EQ(st, ProfileStatus::WrongType);
    EXPECT_FALSE(starter.QueryString("Version", &st));
    EXPECT_EQ(st, ProfileStatus::WrongType);
    // Damaged values count as missing.
    for (const char* name : {"Broken", "TooLong", "OddHex", "Nothing"}) {
        // xyz is not hexadecimal, 123456789 has nine digits where a 32-bit value has eight, and
        // abc is half a byte short.
        EXPECT_FALSE(starter.QueryValue(name)) << name;
        EXPECT_FALSE(starter.QueryDword(name, &st)) << name;
        EXPECT_EQ(st, ProfileStatus::Missing) << name;
    }

    const CRegKey clip = starter.OpenSubKey("Content\\Clip Art");
    ASSERT_TRUE(clip.IsOpen());
    EXPECT_EQ(clip.Path(), "Starter\\Content\\Clip Art");
    EXPECT_EQ(clip.QueryDword("ContentCategory"), 1u);
    // Content holds no values of its own in the file, yet it exists as a key because a longer path
    // runs through it.
    EXPECT_EQ(starter.OpenSubKey("Content").SubKeyNames(), QStringList{"Clip Art"});

    // A forward slash separates levels just as a backslash does, which is why neither may occur in
    // a value name further down.
    const CRegKey fonts = root.OpenSubKey("Extra/Content/Fonts");
    const auto name = fonts.QueryValue("DisplayName");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->type, RegType::String);
    EXPECT_EQ(name->text, QStringLiteral("Caf\u00E9 Fonts"));
    // Ten characters and a closing zero make 11 bytes; the accented e is the single byte E9.
    EXPECT_EQ(name->bytes, QByteArray("Caf\xE9 Fonts\0", 11)); // as an ANSI program reads it
    const auto category = fonts.QueryValue("ContentCategory");
    ASSERT_TRUE(category);
    EXPECT_EQ(category->type, RegType::Dword);
    // 11 is 0x0B, stored as four bytes with the lowest first.
    EXPECT_EQ(category->bytes, QByteArray("\x0B\0\0\0", 4));

    EXPECT_FALSE(fonts.SetValue("a\\b", CRegValue::Dword(1)));
    EXPECT_FALSE(fonts.SetValue("a/b", CRegValue::Dword(1)));
    EXPECT_FALSE(root.OpenSubKey("Missing").IsOpen());
    EXPECT_FALSE(root.OpenSubKey("Missing").QueryValue("Version"));

    // The program's file is never written.
    QFile machine(QDir(ProgramFolder()).filePath("contentpacks.ini"));
    ASSERT_TRUE(machine.open(QIODevice::ReadOnly));
    // The user's version 5 would appear as dword:00000005 if it had gone into this file.
    EXPECT_FALSE(machine.readAll().contains("00000005"));
}

TEST_F(ProfileTest, TheInstalledProfileIsTheApplicationsProfile)
{
    CProfile p(UserFolder());
    CProfileOverride use(p);
    EXPECT_EQ(&profile_service::App(), &p);
}

} // namespace
