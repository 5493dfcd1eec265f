/*
 * Tests how CIniFile reads INI text. One in-memory sample covers the string and integer rules, and
 * a file on disk covers the GetPrivateProfile functions, which take a path with each call. The
 * sample's lines are chosen in pairs that conflict, so their order matters: the first matching
 * section and the first matching key win.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>

namespace {

// Line ends are mixed, CRLF at the top and LF below, and both must work. The header without a
// closing bracket is followed by a proper one, so it does not swallow the keys after it. In the
// euro line the blank after \x80 also ends the hex escape.
const QByteArray kSample = "top=before any section\r\n"
                           "; a comment line\r\n"
                           "[Debug]\r\n"
                           "  menu = 1  \r\n"
                           "Menu=2\r\n"
                           "  ;menu=3\r\n"
                           "[ActiveDlgColor]\n"
                           "red=12abc\n"
                           "green= -7 \n"
                           "blue=abc\n"
                           "quoted=\"  two words  \"\n"
                           "single='x'\n"
                           "half=\"open\n"
                           "mixed=\"a'\n"
                           "twice=\"\"b\"\"\n"
                           "empty=\n"
                           "noequals\n"
                           "inline=value ; not a comment\n"
                           "euro=\x80 5\n"
                           "[ debug ]\n"
                           "menu=9\n"
                           "extra=only here\n"
                           "[Broken\n"
                           "[InternetShortcut]\n"
                           "URL=http://example.com/a=b\n";

TEST(IniFile, PrivateProfileRules)
{
    const CIniFile ini = CIniFile::FromBytes(kSample);
    struct Case {
        const char* section;
        const char* key;
        QString expected;
    } cases[] = {
        {"Debug", "menu", "1"},                        // blanks trimmed, first key of a name wins
        {"DEBUG", "MENU", "1"},                        // names without regard to case
        {"ActiveDlgColor", "quoted", "  two words  "}, // one pair of quotes removed
        {"ActiveDlgColor", "single", "x"},
        {"ActiveDlgColor", "half", "\"open"}, // unmatched quotes stay
        {"ActiveDlgColor", "mixed", "\"a'"},
        {"ActiveDlgColor", "twice", "\"b\""}, // only one pair
        {"ActiveDlgColor", "empty", ""},
        {"ActiveDlgColor", "inline", "value ; not a comment"},
        {"ActiveDlgColor", "euro", QStringLiteral("\u20AC 5")}, // Windows-1252
        {"InternetShortcut", "URL", "http://example.com/a=b"},  // the first '=' splits
        {"", "top", "before any section"},
    };
    // A default is passed although every key here exists, so a failed lookup shows up as the word
    // default.
    for (const Case& c : cases)
        EXPECT_EQ(ini.GetString(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;

    // Defaults: missing section or key, a key without '=', a second section of the same
    // name (only the first is searched), a header without ']' (read as a key line).
    for (auto [section, key] : {std::pair{"Debug", "absent"},
                                {"Nowhere", "menu"},
                                {"ActiveDlgColor", "noequals"},
                                {"Debug", "extra"},
                                {"Broken", "x"}}) {
        // The default's trailing blanks are dropped as well, though it does not come from the
        // file.
        EXPECT_EQ(ini.GetString(section, key, "default  "), "default") << section << "/" << key;
        // Value tells a missing key from an empty one, which GetString cannot do when the default
        // is itself empty.
        EXPECT_FALSE(ini.Value(section, key));
    }
}

TEST(IniFile, IntegersAsThePlatformReadsThem)
{
    const CIniFile ini = CIniFile::FromBytes(kSample);
    EXPECT_EQ(ini.GetInt("Debug", "menu", 0), 1);
    // Reading stops at the first character that is not a digit, so 12abc gives 12.
    EXPECT_EQ(ini.GetInt("ActiveDlgColor", "red", 0), 12);     // leading digits
    EXPECT_EQ(ini.GetInt("ActiveDlgColor", "green", 0), -7);   // sign, blanks
    EXPECT_EQ(ini.GetInt("ActiveDlgColor", "blue", 123), 123); // not a number
    // The key exists but has no digits, and the default applies as it does for a missing key.
    EXPECT_EQ(ini.GetInt("ActiveDlgColor", "empty", 52), 52);
    EXPECT_EQ(ini.GetInt("ActiveDlgColor", "absent", 17), 17);

    // No value means that no digit was found where the number should start, which is different
    // from a number that is 0. 0x10 gives 0 because reading stops at the x, and a blank between
    // sign and digit leaves no number. Larger numbers keep their low 32 bits: 4294967295 is 2^32 -
    // 1 and becomes -1.
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"0", 0},
        {"+5", 5},
        {"  42  ", 42},
        {"-0", 0},
        {"0x10", 0},
        {"007", 7},
        {"4294967295", -1},
        {"2147483648", INT_MIN}, // 32-bit wrap-around
        {"-", std::nullopt},
        {"", std::nullopt},
        {"x1", std::nullopt},
        {"- 1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIniFile::ParseInt(c.text), c.value) << c.text;
}

TEST(IniFile, FilesOnDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LA.INI");
    // The file does not exist yet; both functions fall back to their defaults without an error.
    EXPECT_EQ(GetPrivateProfileString("Tutorial", "Path", "none", path), "none");
    EXPECT_EQ(GetPrivateProfileInt("Debug", "menu", 0, path), 0);
    EXPECT_FALSE(CIniFile(path).IsLoaded());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Read as Windows-1252, the bytes C3 A9 would be two characters; after the byte-order mark
    // they are the single letter é.
    f.write("\xEF\xBB\xBF[Tutorial]\nPath=\\TUTOR\\\xC3\xA9.EXE\n[debug]\nMENU=1\n");
    // The file must be closed before the lookups, so that the buffered text is on disk.
    f.close();
    EXPECT_TRUE(CIniFile(path).IsLoaded());
    // A byte-order mark means UTF-8.
    EXPECT_EQ(GetPrivateProfileString("tutorial", "path", "none", path),
              QStringLiteral("\\TUTOR\\\u00E9.EXE"));
    // The same call gave 0 before the file was written, so the earlier miss must not be
    // remembered.
    EXPECT_EQ(GetPrivateProfileInt("Debug", "menu", 0, path), 1);
}

} // namespace
