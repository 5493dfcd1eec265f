/*
 * Checks the lists behind the link and sound galleries: reading and writing link files, editing a
 * list in memory, the order in which entries sort, and which files and folders are listed. The
 * format and ordering tests work on values alone. The folder tests write files into a temporary
 * directory, load them through the list classes and often build a second list to see what reached
 * the disk. CLinkFolders carries a user folder and a program folder; reading prefers the user's
 * file, and My Links saves there too. Two tests block a save in different ways and expect false
 * with the old state kept.
 */
#include "gallery/LinkLists.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both folders lie in one QTemporaryDir and are created before each test, so a test starts with
// two empty folders and can write to either at once.
struct LinkFolderFixture : ::testing::Test {
    QTemporaryDir dir;
    CLinkFolders folders;
    void SetUp() override
    {
        folders.user = dir.filePath(QStringLiteral("user/LinkFldr"));
        folders.program = dir.filePath(QStringLiteral("program/LinkFldr"));
        QDir().mkpath(folders.user);
        QDir().mkpath(folders.program);
    }
    void Put(const QString& folder, const QString& name, const QByteArray& bytes)
    {
        // A failed ASSERT returns from Put alone. The test is marked as failed but carries on with
        // its next line.
        ASSERT_TRUE(WriteFile(folder + u'/' + name, bytes));
    }
};

} // namespace

TEST(LinkFileFormat, GroupsOfThreeLinesSkipEmptyTitleOrUrlAndStopAtAnIncompleteGroup)
{
    // Five groups go in and two come out. A is complete, the second has no title, C has no URL, D
    // lacks just its description and is kept, and E ends after two lines. A skipped group still
    // uses up its three lines; otherwise D would be read from the wrong place.
    const auto groups = links::ParseLinkFile("A\r\nhttp://a/\r\nfirst\r\n"
                                             "\nhttp://b/\nno title\n"
                                             "C\n\nno url\n"
                                             "D\nhttp://d/\n\n"
                                             "E\nhttp://e/\n");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].title, u"A");
    EXPECT_EQ(groups[0].url, u"http://a/");
    EXPECT_EQ(groups[0].description, u"first");
    EXPECT_EQ(groups[1].title, u"D");
    EXPECT_TRUE(groups[1].description.isEmpty());
}

TEST(LinkFileFormat, ReadsUtf8WhenValidElse1252AndWritesUtf8)
{
    EXPECT_EQ(links::ParseLinkFile("Caf\xC3\xA9\nu\nd\n").at(0).title, QStringLiteral("Caf\u00E9"));
    // A lone E9 followed by a blank is not valid UTF-8, so the whole text is read as Windows-1252,
    // where 80 is the euro sign. Latin-1 would give a control character there instead.
    EXPECT_EQ(links::ParseLinkFile("Caf\xE9 \x80\nu\nd\n").at(0).title, QStringLiteral("Caf\u00E9 \u20AC"));
    EXPECT_EQ(links::ParseLinkFile("\xEF\xBB\xBFTitle\nu\nd\n").at(0).title, QStringLiteral("Title"));
    EXPECT_EQ(
        links::FormatLinkFile({{QStringLiteral("Caf\u00E9"), QStringLiteral("u"), QStringLiteral("d")}}),
        QByteArray("Caf\xC3\xA9\nu\nd\n"));
}

TEST(LinkFileFormat, LineBreaksInsideFieldsBecomeBlanksSoLaterGroupsKeepTheirPlace)
{
    // Each break character turns into one blank, so the \r\n after the URL leaves two. Written out
    // raw, the break in the first title would push the following lines down and B would no longer
    // start a group.
    const std::vector<links::CLinkFileGroup> groups = {
        {QStringLiteral("Two\nlines"), QStringLiteral("http://a/\r\n"), QStringLiteral("x\ry")},
        {QStringLiteral("B"), QStringLiteral("http://b/"), QStringLiteral("second")}};
    const auto back = links::ParseLinkFile(links::FormatLinkFile(groups));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].title, u"Two lines");
    EXPECT_EQ(back[0].url, u"http://a/  ");
    EXPECT_EQ(back[0].description, u"x y");
    EXPECT_EQ(back[1].title, u"B");
    EXPECT_EQ(back[1].description, u"second");
}

TEST(LinkEntryFlags, FieldsAndDisplayNames)
{
    // The first argument lands in the second hex digit and the second argument in the third: (1,
    // 1) gives 0x10 + 0x100 = 0x110.
    EXPECT_EQ(links::MakeEntryFlags(2, 0), 0x20);
    EXPECT_EQ(links::MakeEntryFlags(1, 1), 0x110);
    EXPECT_EQ(links::EntryKind(links::kPageLinkFlags), 1);
    EXPECT_EQ(links::EntryLevel(links::kAnchorLinkFlags), 2);
    EXPECT_EQ(CLinkList(QStringLiteral("__Nature.txt")).GetDisplayName(), u"Nature");
    // An imported list's name is no file name, so the part after the dot must not be cut off as an
    // extension.
    EXPECT_EQ(CImportedLinkList(QStringLiteral("Dr. Who")).GetDisplayName(), u"Dr. Who");
    // The shown text loses the extension and gets a capital at the start of each word with the
    // rest in lower case. GetFileName keeps the exact spelling, which a case-sensitive file system
    // needs to find the file.
    EXPECT_EQ(CLinkFolderEntry(QStringLiteral("my DOG.wav")).GetText(), u"My Dog");
    EXPECT_EQ(CLinkFolderEntry(QStringLiteral("crash.WAV")).GetText(), u"Crash");
    EXPECT_EQ(CLinkFolderEntry(QStringLiteral("crash.WAV")).GetFileName(), u"crash.WAV");
}

TEST(LinkListOperations, AddInsertRemoveSwap)
{
    CLinkList list(QStringLiteral("l"));
    EXPECT_EQ(list.AddLink(QStringLiteral("a"), QStringLiteral("u"), {}), 0);
    EXPECT_EQ(list.AddLink(QStringLiteral("c"), QStringLiteral("u"), {}), 1);
    EXPECT_EQ(list.InsertLink(1, QStringLiteral("b"), QStringLiteral("u"), {}), 1);
    // An index of -1 appends, and the returned index is where the link landed. The list is now a,
    // b, c, d, and the swap below makes it d, b, c, a.
    EXPECT_EQ(list.InsertLink(-1, QStringLiteral("d"), QStringLiteral("u"), {}), 3);
    list.SwapEntries(0, 3);
    EXPECT_EQ(list.GetEntry(0)->GetText(), u"d");
    EXPECT_FALSE(list.RemoveByTitle(QStringLiteral("zz")));
    EXPECT_TRUE(list.RemoveByTitle(QStringLiteral("b")));
    // An index past the end is ignored, so the count stays at the three left after b was removed.
    list.RemoveAt(7);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetEntry(3), nullptr);
    EXPECT_EQ(list.GetEntry(-1), nullptr);
}

TEST(LinkOrdering, MyLinksByIndexOthersByLevelThenBytesAndAnEntryEqualsItself)
{
    // The indexes are 0 for Add Anchor, 1 for anchor, 2 for home and 3 for Zoo. Zoo sorts before
    // home because Z (0x5A) is a smaller byte than h (0x68), and anchor sorts after home because
    // its level is 2 against 1.
    CSiteLinksList site;
    site.AddAnchorLink(QStringLiteral("anchor"), QStringLiteral("#a"), QStringLiteral("d"));
    site.AddSiteLink(QStringLiteral("home"), QStringLiteral("home.htm"));
    site.AddSiteLink(QStringLiteral("Zoo"), QStringLiteral("zoo.htm"));
    // Add Anchor (level 0) first, then pages (1, upper case before lower case), then anchors.
    EXPECT_EQ(links::CompareLinkEntries(0, site, 0, 2), -1);
    EXPECT_EQ(links::CompareLinkEntries(0, site, 3, 2), -1);
    EXPECT_EQ(links::CompareLinkEntries(0, site, 1, 2), 1);
    for (int index = 0; index < site.GetCount(); ++index)
        EXPECT_EQ(links::CompareLinkEntries(0, site, index, index), 0);
    CLinkList mine(QStringLiteral("My Links.txt"));
    mine.AddLink(QStringLiteral("z"), QStringLiteral("u"), {});
    mine.AddLink(QStringLiteral("a"), QStringLiteral("u"), {});
    // The first argument picks the rule, not the list's name. As list 1 the links keep their index
    // order, z before a; as list 2 the same object is compared by text and z comes after a.
    EXPECT_EQ(links::CompareLinkEntries(1, mine, 0, 1), -1);
    EXPECT_EQ(links::CompareLinkEntries(1, mine, 1, 0), 1);
    EXPECT_EQ(links::CompareLinkEntries(1, mine, 1, 1), 0);
    EXPECT_EQ(links::CompareLinkEntries(2, mine, 0, 1), 1);
}

TEST(SiteLinks, StartWithAddAnchorAndRemoveOrRenameTouchPageLinksOnly)
{
    CSiteLinksList site;
    ASSERT_EQ(site.GetCount(), 1);
    EXPECT_EQ(site.GetLink(0)->Title(), u"Add Anchor to object");
    EXPECT_EQ(site.GetLink(0)->Url(), u"#Anchor");
    EXPECT_EQ(site.GetEntry(0)->Flags(), links::kAddAnchorFlags);
    EXPECT_EQ(site.GetDisplayName(), u"Site Links");
    // An anchor titled like the page comes first; only the page link may go.
    site.AddAnchorLink(QStringLiteral("Home"), QStringLiteral("#Home"), QStringLiteral("anchor"));
    site.AddSiteLink(QStringLiteral("Home"), QStringLiteral("index.htm"));
    site.RenameSiteLink(QStringLiteral("Home"), QStringLiteral("Start"), QStringLiteral("start.htm"));
    ASSERT_EQ(site.GetCount(), 3);
    EXPECT_EQ(site.GetLink(1)->Url(), u"#Home");
    EXPECT_EQ(site.GetLink(2)->Title(), u"Start");
    EXPECT_EQ(site.GetLink(2)->Description(), u"Start");
    EXPECT_EQ(site.GetEntry(2)->Flags(), links::kPageLinkFlags);
    // The anchor titled Home is still in the list, yet the call fails because it looks at page
    // links alone.
    EXPECT_FALSE(site.RemoveSiteLink(QStringLiteral("Home")));
    EXPECT_TRUE(site.RemoveSiteLink(QStringLiteral("Start")));
    EXPECT_EQ(site.GetCount(), 2);
}

TEST_F(LinkFolderFixture, UserFilesComeFirstTxtInAnyCaseAndMyLinksIsNotListed)
{
    // news.txt and News.txt count as one name, so the user's file hides the program's, and its
    // link U is the one loaded below. An empty file is still listed. The result is sorted without
    // regard to case; by bytes News.txt would come before empty.txt.
    Put(folders.program, QStringLiteral("news.txt"), "P\nhttp://p/\nprogram\n");
    Put(folders.user, QStringLiteral("News.txt"), "U\nhttp://u/\nuser\n");
    Put(folders.program, QStringLiteral("Art.TXT"), "A\nhttp://a/\n\n");
    Put(folders.program, QStringLiteral("my links.TXT"), "M\nhttp://m/\n\n");
    Put(folders.program, QStringLiteral("readme.md"), "x");
    Put(folders.program, QStringLiteral("empty.txt"), "");
    EXPECT_EQ(
        links::ListLinkFiles(folders),
        (QStringList{QStringLiteral("Art.TXT"), QStringLiteral("empty.txt"), QStringLiteral("News.txt")}));
    const CLinkFileList news(QStringLiteral("News.txt"), folders);
    ASSERT_EQ(news.GetCount(), 1);
    EXPECT_EQ(news.GetLink(0)->Title(), u"U");
    EXPECT_EQ(news.GetEntry(0)->Flags(), links::kFileLinkFlags);
    EXPECT_EQ(CLinkFileList(QStringLiteral("empty.txt"), folders).GetCount(), 0);
    EXPECT_EQ(CLinkFileList(QStringLiteral("missing.txt"), folders).GetCount(), 0);
}

TEST_F(LinkFolderFixture, MyLinksSavesIntoTheUserFolderAndReadsBackEqual)
{
    Put(folders.program, QStringLiteral("My Links.txt"), "Shipped\nhttp://s/\none\n");
    CMyLinksList mine(folders);
    EXPECT_EQ(mine.GetDisplayName(), u"My Links");
    ASSERT_EQ(mine.GetCount(), 1);
    mine.InsertLink(0, QStringLiteral("First\nline"), QStringLiteral("http://f/"), QStringLiteral("d"));
    ASSERT_TRUE(mine.Save());
    // The list was loaded from the program folder because the user folder had no copy, but saving
    // must leave the shipped file as it was.
    EXPECT_EQ(ReadFile(folders.program + QStringLiteral("/My Links.txt")),
              QByteArray("Shipped\nhttp://s/\none\n"));
    const CMyLinksList back(folders);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetLink(0)->Title(), u"First line");
    EXPECT_EQ(back.GetLink(1)->Title(), u"Shipped");
}

TEST_F(LinkFolderFixture, AFailedSaveKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    CMyLinksList mine(folders);
    mine.AddLink(QStringLiteral("A"), QStringLiteral("http://a/"), {});
    ASSERT_TRUE(mine.Save());
    const QByteArray before = ReadFile(folders.user + QStringLiteral("/My Links.txt"));
    // Without write permission on the folder no file can be created or renamed in it, although My
    // Links.txt itself could still be written in place. The mode is put back before the checks, so
    // that the temporary directory can be removed even if one fails.
    ASSERT_EQ(::chmod(QFile::encodeName(folders.user).constData(), 0555), 0);
    mine.AddLink(QStringLiteral("B"), QStringLiteral("http://b/"), {});
    EXPECT_FALSE(mine.Save());
    ::chmod(QFile::encodeName(folders.user).constData(), 0755);
    EXPECT_EQ(ReadFile(folders.user + QStringLiteral("/My Links.txt")), before);
    // A file left over from the failed save would show up in this listing.
    EXPECT_EQ(QDir(folders.user).entryList(QDir::Files), QStringList{QStringLiteral("My Links.txt")});
}

TEST_F(LinkFolderFixture, ASaveThatCannotReplaceTheFileKeepsTheOldFile)
{
    // Works for root as well: the target is a folder, so nothing can be renamed over it.
    QDir().mkpath(folders.user + QStringLiteral("/Blocked.txt/inner"));
    CLinkFileList list(QStringLiteral("Blocked.txt"), folders);
    list.AddLink(QStringLiteral("A"), QStringLiteral("http://a/"), {});
    EXPECT_FALSE(list.Save());
    EXPECT_TRUE(QFileInfo(folders.user + QStringLiteral("/Blocked.txt/inner")).isDir());
}

TEST(SoundFolders, SubFoldersInFoldedNameOrderWithRegularVisibleFilesOnly)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("SndFldr"));
    for (const char* sub : {"Tones", "_Effects", "beeps", "Chimes"})
        QDir().mkpath(root + u'/' + QLatin1String(sub));
    ASSERT_TRUE(WriteFile(root + QStringLiteral("/loose.wav"), "x"));
    ASSERT_TRUE(WriteFile(root + QStringLiteral("/_Effects/crash.WAV"), "x"));
    ASSERT_TRUE(WriteFile(root + QStringLiteral("/_Effects/.x.wav"), "x"));
    ASSERT_TRUE(WriteFile(root + QStringLiteral("/_Effects/.directory"), "x"));
    ASSERT_TRUE(WriteFile(root + QStringLiteral("/_Effects/Boom.wav"), "x"));
    // The pipe's name ends in .wav, so only a check of the file type can keep it out of the list.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/_Effects/pipe.wav")).constData(), 0644), 0);
    QDir().mkpath(root + QStringLiteral("/_Effects/nested"));
    const auto lists = ListSoundFolders(root);
    ASSERT_EQ(lists.size(), 4u);
    // The order follows the folder name with its underscore, not the display name, or Effects
    // would come after Chimes. Folded to lower case, the underscore (0x5F) comes before b (0x62).
    EXPECT_EQ(lists[0]->Name(), u"_Effects");
    EXPECT_EQ(lists[0]->GetDisplayName(), u"Effects");
    EXPECT_EQ(lists[1]->Name(), u"beeps");
    EXPECT_EQ(lists[2]->Name(), u"Chimes");
    EXPECT_EQ(lists[3]->Name(), u"Tones");
    ASSERT_EQ(lists[0]->GetCount(), 2);
    EXPECT_EQ(lists[0]->GetEntry(0)->GetText(), u"Boom");
    EXPECT_EQ(lists[0]->GetEntry(1)->GetText(), u"Crash");
    // Upper-case texts sort before lower-case ones.
    const CLinkItem upper(QStringLiteral("Zap"), QStringLiteral("u"), {});
    const CLinkItem lower(QStringLiteral("apple"), QStringLiteral("u"), {});
    EXPECT_EQ(links::CompareByLevelAndText(upper, lower), -1);
    EXPECT_EQ(links::CompareByLevelAndText(lower, upper), 1);
    EXPECT_EQ(links::CompareByLevelAndText(upper, upper), 0);
    EXPECT_TRUE(ListSoundFolders(dir.filePath(QStringLiteral("missing"))).empty());
}
