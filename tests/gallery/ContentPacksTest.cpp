/*
 * Checks how content packs are read from a profile's keys and which of their items end up shown.
 * The tests write packs below a throwaway profile with WritePack, load them into a
 * CContentPackInfo, let LoadPrefs mark items as shown and walk the marked ones with
 * CContentPackIterator. The order matters: a loaded item is not shown until LoadPrefs or SetFlag
 * marks it, and a key changed after loading is seen by the next load. The last test does the same
 * with the pack that the build wrote into the program folder.
 */
#include "gallery/ContentPacks.h"

#include "support/ContentPackFixture.h"
#include "support/TestSupport.h"

#include "platform/Paths.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Gives each test its own temporary tree with two install folders. Packs installed in "program"
// can become the current pack, while "other" stands for any folder that does not match.
class ContentPacksTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = dir.filePath(QStringLiteral("program"));
        other = dir.filePath(QStringLiteral("other"));
        QDir().mkpath(program);
        QDir().mkpath(other);
        profile = std::make_unique<CProfile>(dir.filePath(QStringLiteral("user")));
        packs = profile->ContentPacksKey().CreateSubKey(QString());
    }
    // Builds a new object from the keys as they are now, so a test can change a value and call
    // this again to see the effect.
    CContentPackInfo Load() { return CContentPackInfo(profile->ContentPacksKey(), program); }
    // Collects titles in the iterator's order, pack by pack and then item by item. Items without
    // the shown flag do not appear.
    static std::vector<QString> Shown(const CContentPackInfo& info)
    {
        std::vector<QString> titles;
        CContentPackIterator it(info);
        for (const CContentItem* item = it.First(); item; item = it.Next())
            titles.push_back(item->GetTitle());
        return titles;
    }

    // Declared first and so destroyed last: the key and the profile are gone before their folder
    // is deleted.
    QTemporaryDir dir;
    QString program;
    QString other;
    std::unique_ptr<CProfile> profile;
    CRegKey packs;
};

TEST_F(ContentPacksTest, ItemsKeepTheirTitleBeforeTheTabAndTheirValues)
{
    WritePack(packs, QStringLiteral("Art"), QStringLiteral("Lattica Art"), program,
              {{QStringLiteral("ClipKey"), QStringLiteral("Clip Art"), 0, 0x0D, 1},
               {QStringLiteral("Signs"), QStringLiteral("Signs"), 3, 0x01, 0}});
    const CContentPackInfo info = Load();
    ASSERT_EQ(info.GetPackCount(), 1);
    const CContentItem* clip = info.GetItem(0, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetTitle(), QStringLiteral("Clip Art"));
    EXPECT_EQ(clip->GetDisplayName(), QStringLiteral("Clip Art\tClipKey"));
    // The category is the low byte and the style the byte above it: style 0x0D with category 0
    // gives 0xD00, and the 1 is the behaviours value.
    EXPECT_EQ(clip->GetContentProps(), CContentProps(0xD00, 1));
    EXPECT_TRUE(clip->TestFlag(CContentItem::kInstalled));
    // LoadPrefs has not run yet, so an installed item is still not shown.
    EXPECT_FALSE(clip->TestFlag(CContentItem::kShown));
    // A name equal to its key gets no TAB.
    EXPECT_EQ(info.GetItem(0, 1)->GetDisplayName(), QStringLiteral("Signs"));
    EXPECT_EQ(info.GetItem(0, 1)->GetTitle(), QStringLiteral("Signs"));
    // An item past the end, a pack past the end and a negative pack all give null instead of
    // reading out of range.
    EXPECT_EQ(info.GetItem(0, 2), nullptr);
    EXPECT_EQ(info.GetItem(1, 0), nullptr);
    EXPECT_EQ(info.GetItem(-1, 0), nullptr);
    // The stored backslashes become slashes and the result is joined to the pack's install folder.
    // A pack number that does not exist gives an empty string.
    EXPECT_EQ(info.GetInstallPath(0, QStringLiteral("Browsers\\Page")),
              program + QStringLiteral("/Browsers/Page"));
    EXPECT_EQ(info.GetInstallPath(3, QStringLiteral("x")), QString());
    // The loaded info is const, so the flags are changed on a copy.
    CContentItem copy = *clip;
    // SetFlag returns the earlier state of just the flags it was asked about. Shown was off, so
    // the first call gives 0 although installed was set. By the second call both are on, which
    // gives 3, and they are then cleared.
    EXPECT_EQ(copy.SetFlag(CContentItem::kShown, true), 0u);
    EXPECT_EQ(copy.SetFlag(CContentItem::kShown | CContentItem::kInstalled, false), 3u);
}

// The match is made on the install folder and not on the order of the packs, so the pack under
// test stands in the middle, at index 1.
TEST_F(ContentPacksTest, TheCurrentPackIsTheOneInTheProgramFolder)
{
    const SPackItemSpec item{QStringLiteral("A"), QStringLiteral("A")};
    WritePack(packs, QStringLiteral("P1"), QStringLiteral("First"), other, {item});
    WritePack(packs, QStringLiteral("P2"), QStringLiteral("Mine"), program, {item});
    WritePack(packs, QStringLiteral("P3"), QStringLiteral("Last"), other, {item});
    EXPECT_EQ(Load().GetCurrentPack(), 1);

    // Written with a trailing separator or through "..", it is the same folder.
    packs.OpenSubKey(QStringLiteral("P2"))
        .SetValue(QStringLiteral("InstallDir"), CRegValue::String(program + QStringLiteral("/")));
    EXPECT_EQ(Load().GetCurrentPack(), 1);
    packs.OpenSubKey(QStringLiteral("P2"))
        .SetValue(QStringLiteral("InstallDir"), CRegValue::String(other + QStringLiteral("/../program")));
    EXPECT_EQ(Load().GetCurrentPack(), 1);

    // Another letter case names another folder here: no pack is current, the first is used.
    packs.OpenSubKey(QStringLiteral("P2"))
        .SetValue(QStringLiteral("InstallDir"), CRegValue::String(program.toUpper()));
    const CContentPackInfo info = Load();
    // P1 lives in the other folder, so index 0 cannot be a match here; it is the fallback.
    EXPECT_EQ(info.GetCurrentPack(), 0);
}

// A pack may store "$" as its folder instead of a full path. It must resolve to the program
// folder, count as the current pack and have its items shown by default.
TEST_F(ContentPacksTest, ThePortableFormNamesTheProgramFolder)
{
    CEnvGuard env;
    // Set before Load, since the "$" is resolved while the pack is being read.
    env.Set("LATTICA_HOME", program.toLocal8Bit());
    WritePack(packs, QStringLiteral("P1"), QStringLiteral("First"), other,
              {{QStringLiteral("A"), QStringLiteral("A")}});
    WritePack(packs, QStringLiteral("P2"), QStringLiteral("Shipped"), QStringLiteral("$"),
              {{QStringLiteral("B"), QStringLiteral("B")}});
    CContentPackInfo info = Load();
    EXPECT_EQ(info.GetCurrentPack(), 1);
    // The stored "$" is replaced on loading, so code that uses installDir sees a real path.
    EXPECT_EQ(info.GetPack(1)->installDir, program);
    EXPECT_TRUE(info.LoadPrefs(dir.filePath(QStringLiteral("none.cfg"))));
    EXPECT_EQ(Shown(info), (std::vector<QString>{QStringLiteral("B")}));
}

// A missing preferences file is no error. LoadPrefs returns true and marks the items of the
// current pack, or those of the first pack if none is current.
TEST_F(ContentPacksTest, WithoutPreferencesTheCurrentPackIsShown)
{
    WritePack(packs, QStringLiteral("P1"), QStringLiteral("First"), other,
              {{QStringLiteral("A"), QStringLiteral("A")}, {QStringLiteral("B"), QStringLiteral("B")}});
    WritePack(packs, QStringLiteral("P2"), QStringLiteral("Mine"), program,
              {{QStringLiteral("C"), QStringLiteral("C")}});
    CContentPackInfo info = Load();
    EXPECT_TRUE(info.LoadPrefs(dir.filePath(QStringLiteral("missing.cfg"))));
    // P1 comes first but is not current, so its A and B must stay unmarked.
    EXPECT_EQ(Shown(info), (std::vector<QString>{QStringLiteral("C")}));

    // No pack in the program folder: the first pack's items.
    packs.OpenSubKey(QStringLiteral("P2")).SetValue(QStringLiteral("InstallDir"), CRegValue::String(other));
    CContentPackInfo first = Load();
    EXPECT_TRUE(first.LoadPrefs(QString()));
    EXPECT_EQ(Shown(first), (std::vector<QString>{QStringLiteral("A"), QStringLiteral("B")}));

    // No pack at all: nothing to show, and no failure.
    QTemporaryDir empty;
    // A profile on an empty folder has no packs, so even the fallback to the first pack finds
    // nothing.
    CProfile none(empty.path());
    CContentPackInfo nothing(none.ContentPacksKey(), program);
    EXPECT_EQ(nothing.GetPackCount(), 0);
    EXPECT_TRUE(nothing.LoadPrefs(QString()));
    CContentPackIterator it(nothing);
    EXPECT_EQ(it.First(), nullptr);
}

// Each entry in the file is a pair of pack display name and item title. Two packs here are both
// called "Art", so the search must go on to the second one to find "Gamma".
TEST_F(ContentPacksTest, PreferencesMarkTheItemsTheyName)
{
    WritePack(
        packs, QStringLiteral("P1"), QStringLiteral("Art"), program,
        {{QStringLiteral("A"), QStringLiteral("Alpha")}, {QStringLiteral("B"), QStringLiteral("Beta")}});
    WritePack(packs, QStringLiteral("P2"), QStringLiteral("Art"), other,
              {{QStringLiteral("G"), QStringLiteral("Gamma")}});
    WritePack(packs, QStringLiteral("P3"), QStringLiteral("More"), other,
              {{QStringLiteral("D"), QStringLiteral("Delta")}});
    const QString prefs = dir.filePath(QStringLiteral("tabprefs.cfg"));
    struct Case {
        const char* name;
        QByteArray file;
        bool result;
        std::vector<QString> shown;
    };
    // P1 is the current pack, but its items are not used as a fallback once a file exists. A
    // readable file that matches nothing gives true with an empty list, and a damaged or empty
    // file gives false. A failed read does not undo marks already set: the file cut short returns
    // false yet shows Alpha and Delta.
    const std::vector<Case> cases = {
        {"pairs, a later pack of the same name",
         MakeTabPrefs(1, {{"Art", "Beta"}, {"Art", "Gamma"}, {"More", "Delta"}}),
         true,
         {"Beta", "Gamma", "Delta"}},
        {"letter case counts", MakeTabPrefs(1, {{"Art", "beta"}, {"art", "Alpha"}}), true, {}},
        {"an unknown pair is skipped",
         MakeTabPrefs(1, {{"Nope", "Alpha"}, {"Art", "Alpha"}}),
         true,
         {"Alpha"}},
        {"an empty string ends the list",
         MakeTabPrefs(1, {{"Art", "Alpha"}, {"Art", ""}, {"More", "Delta"}}),
         true,
         {"Alpha"}},
        {"version 2 shows nothing", MakeTabPrefs(2, {{"Art", "Alpha"}}), false, {}},
        {"cut short keeps what was marked",
         MakeTabPrefs(1, {{"Art", "Alpha"}, {"More", "Delta"}}, false),
         false,
         {"Alpha", "Delta"}},
        {"cut inside a string", MakeTabPrefs(1, {{"Art", "Alpha"}}).left(9), false, {}},
        {"empty file", QByteArray(), false, {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFile(prefs, c.file));
        // Loaded again for every case, so marks from the case before cannot carry over.
        CContentPackInfo info = Load();
        EXPECT_EQ(info.LoadPrefs(prefs), c.result) << c.name;
        EXPECT_EQ(Shown(info), c.shown) << c.name;
    }
}

// Changes a single value in item B of an otherwise good pack. Item A stays intact, so the pack's
// absence shows that one bad item costs the whole pack.
TEST_F(ContentPacksTest, OneBadItemLeavesOutItsWholePack)
{
    struct Case {
        const char* name;
        // Gets the key of item B and changes or deletes one value in it.
        std::function<void(const CRegKey& item)> spoil;
    };
    // The cases cover names that are empty, absolute, start with a drive or climb out with "..",
    // values that are missing or have the wrong type, and a description one byte over the limit of
    // 255.
    const std::vector<Case> cases = {
        {"empty path", [](const CRegKey& k) { k.SetValue("Path", CRegValue::String(QString())); }},
        {"path climbs out", [](const CRegKey& k) { k.SetValue("Path", CRegValue::String("..\\..\\etc")); }},
        {"absolute page", [](const CRegKey& k) { k.SetValue("PgvName", CRegValue::String("/etc/passwd")); }},
        {"page climbs out",
         [](const CRegKey& k) { k.SetValue("PgvName", CRegValue::String("..\\..\\Page")); }},
        {"picture with a drive",
         [](const CRegKey& k) { k.SetValue("TabPicName", CRegValue::String("C:\\x.bmp")); }},
        {"missing behaviours", [](const CRegKey& k) { k.DeleteValue("ContentBehaviors"); }},
        {"category as a string",
         [](const CRegKey& k) { k.SetValue("ContentCategory", CRegValue::String("2")); }},
        {"name as a number", [](const CRegKey& k) { k.SetValue("DisplayName", CRegValue::Dword(7)); }},
        {"installed missing", [](const CRegKey& k) { k.DeleteValue("IsInstalled"); }},
        {"description of 256 bytes",
         [](const CRegKey& k) { k.SetValue("Description", CRegValue::String(QString(256, u'd'))); }},
    };
    for (const Case& c : cases) {
        // Every case has its own profile, so a pack spoilt earlier cannot influence the count.
        QTemporaryDir user;
        CProfile p(user.path());
        const CRegKey root = p.ContentPacksKey().CreateSubKey(QString());
        WritePack(root, QStringLiteral("Good"), QStringLiteral("Good"), other,
                  {{QStringLiteral("G"), QStringLiteral("G")}});
        // Installed in the program folder, so this pack would be the current one if it were
        // loaded. The good pack lies elsewhere and becomes current only as the first remaining
        // pack.
        WritePack(root, QStringLiteral("Spoilt"), QStringLiteral("Spoilt"), program,
                  {{QStringLiteral("A"), QStringLiteral("A")}, {QStringLiteral("B"), QStringLiteral("B")}});
        c.spoil(root.OpenSubKey(QStringLiteral("Spoilt\\Content\\B")));
        const CContentPackInfo info(p.ContentPacksKey(), program);
        ASSERT_EQ(info.GetPackCount(), 1) << c.name;
        EXPECT_EQ(info.GetPack(0)->displayName, QStringLiteral("Good")) << c.name;
        EXPECT_EQ(info.GetCurrentPack(), 0) << c.name;
    }
    // A name that goes down and back up stays inside, and 255 bytes still fit.
    WritePack(packs, QStringLiteral("Fine"), QStringLiteral("Fine"), program,
              {{QStringLiteral("A"), QStringLiteral("A"), 0, 0x0D, 0, QStringLiteral("ART\\..\\ART\\Sub"),
                QStringLiteral("Page"), QStringLiteral("Pic.bmp"), QString(255, u'd')}});
    // "ART\..\ART\Sub" comes out as ART\Sub, still below the install folder. With 255 bytes of
    // description the item is just within the limit, so the pack is kept.
    EXPECT_EQ(Load().GetPackCount(), 1);
}

// Takes away one required value at a time from a pack that is otherwise complete. A version of 0
// is refused just like a missing one.
TEST_F(ContentPacksTest, APackNeedsItsValuesAndAVersion)
{
    const SPackItemSpec item{QStringLiteral("A"), QStringLiteral("A")};
    for (const char* value : {"Description", "DisplayName", "InstallDir", "Version"}) {
        QTemporaryDir user;
        CProfile p(user.path());
        const CRegKey root = p.ContentPacksKey().CreateSubKey(QString());
        WritePack(root, QStringLiteral("P"), QStringLiteral("P"), program, {item});
        // Deleting after a complete write leaves exactly one difference from a valid pack.
        root.OpenSubKey(QStringLiteral("P")).DeleteValue(QString::fromLatin1(value));
        EXPECT_EQ(CContentPackInfo(p.ContentPacksKey(), program).GetPackCount(), 0) << value;
    }
    // The last argument is the version; the item itself is valid, so 0 is the only reason to
    // refuse the pack.
    WritePack(packs, QStringLiteral("P"), QStringLiteral("P"), program, {item}, 0);
    EXPECT_EQ(Load().GetPackCount(), 0);
    // A pack whose content key has no items loads without items.
    WritePack(packs, QStringLiteral("Q"), QStringLiteral("Q"), program, {});
    const CContentPackInfo info = Load();
    // P with version 0 is still among the keys and still refused, so the one pack counted is Q.
    ASSERT_EQ(info.GetPackCount(), 1);
    EXPECT_TRUE(info.GetPack(0)->items.empty());
}

// Once the iterator has returned null, Next begins a new round instead of returning null for good.
// A loop must therefore stop at the first null.
TEST_F(ContentPacksTest, TheIteratorStartsAgainAfterTheEnd)
{
    WritePack(packs, QStringLiteral("P1"), QStringLiteral("One"), program,
              {{QStringLiteral("A"), QStringLiteral("A")}, {QStringLiteral("B"), QStringLiteral("B")}});
    WritePack(packs, QStringLiteral("P2"), QStringLiteral("Two"), other,
              {{QStringLiteral("C"), QStringLiteral("C")}});
    CContentPackInfo info = Load();
    CContentPackIterator none(info);
    // With no item marked, starting over must not loop for ever: First and Next both return null.
    EXPECT_EQ(none.First(), nullptr);
    EXPECT_EQ(none.Next(), nullptr);
    // Sets the flags directly, without a preferences file. B is the second item of the first pack
    // and C the only one of the second, so the walk has to skip A and cross from one pack to the
    // next.
    info.GetItem(0, 1)->SetFlag(CContentItem::kShown, true);
    info.GetItem(1, 0)->SetFlag(CContentItem::kShown, true);
    CContentPackIterator it(info);
    EXPECT_EQ(it.First()->GetTitle(), QStringLiteral("B"));
    EXPECT_EQ(it.Next()->GetTitle(), QStringLiteral("C"));
    EXPECT_EQ(it.Next(), nullptr);
    // The call after the null gives B again, the first marked item.
    EXPECT_EQ(it.Next()->GetTitle(), QStringLiteral("B"));
}

} // namespace

namespace {

// The pack the build wrote into its program folder.
TEST(ShippedContentPacks, ThePackOfTheProgramFolder)
{
    const QString content = paths::ProgramFolder();
    // A fresh user folder keeps the tester's own settings out, so the pack found comes from the
    // program folder.
    QTemporaryDir user;
    CProfile profile(user.path(), content);
    CContentPackInfo info(profile.ContentPacksKey(), content);
    // ASSERT, because the pack pointer taken below is used without a null check.
    ASSERT_EQ(info.GetPackCount(), 1);
    EXPECT_EQ(info.GetCurrentPack(), 0);
    const CContentPack* pack = info.GetPack(0);
    EXPECT_EQ(pack->displayName, QStringLiteral("Lattica Art"));
    EXPECT_EQ(pack->installDir, content);
    EXPECT_EQ(pack->version, 1u);
    // The style column holds style and category together: 0xC09 is style 0x0C with category 9.
    struct Row {
        const char* title;
        DWORD style;
        DWORD behaviors;
        const char* page;
    };
    const Row rows[] = {{"Backgrounds", 0xD02, 4, "BackDt"}, {"Buttons", 0xD01, 4, "ButtonDt"},
                        {"Clip Art", 0xD00, 1, "ClipDt"},    {"Lines", 0xC09, 0, "LineDt"},
                        {"Signs", 0x103, 0, "SignDt"},       {"Page Templates", 0x108, 0, "WizDt"},
                        {"Web Extras", 0x100, 0, "WebDt"},   {"Decorative Fonts", 0x00B, 0, "TextDt"}};
    // The sizes must agree as well. Together with finding each of the distinct titles below, this
    // rules out an extra item that the table does not list.
    ASSERT_EQ(pack->items.size(), std::size(rows));
    for (const Row& row : rows) {
        // Searches by title, so the order of the items in the pack does not matter.
        const auto it = std::find_if(pack->items.begin(), pack->items.end(),
                                     [&](const CContentItem& item) { return item.GetTitle() == row.title; });
        ASSERT_NE(it, pack->items.end()) << row.title;
        EXPECT_EQ(it->GetContentProps(), CContentProps(row.style, row.behaviors)) << row.title;
        EXPECT_EQ(it->GetPgvName(), QString::fromLatin1(row.page));
        // A pack can load even if a picture it names is missing, so the file is looked for on
        // disk.
        EXPECT_TRUE(QFileInfo::exists(content + QStringLiteral("/TabPics/") + it->GetTabPicName()))
            << row.title;
    }
    EXPECT_TRUE(info.LoadPrefs());
    int shown = 0;
    CContentPackIterator walk(info);
    for (const CContentItem* item = walk.First(); item; item = walk.Next())
        ++shown;
    // Eight is the number of rows above, so every item of the pack ends up shown.
    EXPECT_EQ(shown, 8);
}

} // namespace
