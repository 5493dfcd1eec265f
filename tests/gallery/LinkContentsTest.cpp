// The Links gallery's contents over link folders made by the test, with a fake owner, fake
// menus and dialogs, a fake drag service and a fake URL opener.
#include "gallery/LinkContents.h"

#include "editor/KeyState.h"
#include "editor/TransferData.h"
#include "gallery/ListDrawInfo.h"
#include "objects/EditorServices.h"
#include "platform/StringTable.h"

#include "../support/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/resource.h>

namespace {

using namespace link_gallery;

// One reload request as the contents sent it: the list, what to select afterwards, and whether
// that is a row. {1, 2, 1} reloads My Links and selects row 2, {1, 2, 0} selects entry 2, and
// 0xFFFF in low selects nothing.
struct SReload {
    int item;
    int low;
    int high;
    // EXPECT_EQ needs this to compare a recorded request with an expected one.
    bool operator==(const SReload&) const = default;
};

// The owner: rows in entry order, and a hit test the test sets.
class CFakeSite : public CContentsSite {
  public:
    void RefreshPanes() override { ++refreshes; }
    QString GetTabPath(const QString& part) override { return part; }
    QString GetRootPage() override { return {}; }
    void RedrawMainPaneItems(int item, int low, int high) override { reloads.push_back({item, low, high}); }
    void SelectMainPaneEntry(int item, int value, bool) override { selected = {item, value}; }
    // Entry and row numbers are the same in this fake, as if the pane did not sort. The sorted
    // order is checked through PaneOrder() instead.
    int FindMainPaneEntry(int, int value) override { return value; }
    int GetMainPaneEntryData(int, int row) override { return row; }
    // The point is ignored: a test chooses the list and entry by setting hitItem and hitEntry. A
    // negative hitItem stands for a point off every list, while hitEntry may be -1 inside a list,
    // below its rows.
    bool MainPaneHitTest(CPoint, int& item, int& subItem) override
    {
        item = hitItem;
        subItem = hitEntry;
        return hitItem >= 0;
    }

    int refreshes = 0;
    std::vector<SReload> reloads;
    // Starts at -2 because -1 is what clearing the selection passes; a call that was not made can
    // thus be told from a cleared selection.
    std::pair<int, int> selected{-2, -2};
    int hitItem = -1;
    int hitEntry = -1;
};

class CFakeUi : public ILinkGalleryUi {
  public:
    UINT TrackMenu(int, int, const std::vector<SMenuItem>& items, CContentsSite*) override
    {
        // The menu is stored before the choice is returned, so a test can inspect its items even
        // when choose is 0 and no command follows.
        menus.push_back(items);
        return choose;
    }
    bool RunLinkDialog(UINT captionId, QString& title, QString& url, QString& description) override
    {
        // The strings are recorded before answer may change them, so dialogs holds what the dialog
        // was opened with and not what it returned.
        dialogs.push_back({captionId, title, url, description});
        // With no answer set the dialog counts as cancelled.
        if (!answer)
            return false;
        return answer(title, url, description);
    }
    void ShowLinkDescription(const QString& first, const QString& second, const QString& third) override
    {
        descriptions << (first + u'|' + second + u'|' + third);
    }
    void ShowError(const QString& text) override { errors << text; }
    // Targets are kept by address, so a test can ask whether a given CLinkContents is registered
    // at the moment.
    void RegisterDropTarget(CLinkContents& contents, CContentsSite*) override { targets.insert(&contents); }
    void RevokeDropTarget(CLinkContents& contents) override { targets.erase(&contents); }

    struct SDialog {
        UINT caption;
        QString title, url, description;
    };
    UINT choose = 0;
    std::function<bool(QString&, QString&, QString&)> answer;
    std::vector<std::vector<SMenuItem>> menus;
    std::vector<SDialog> dialogs;
    QStringList descriptions;
    QStringList errors;
    std::set<CLinkContents*> targets;
};

class CFakeOpener : public IUrlOpener {
  public:
    void OpenURL(const QString& address, bool external, bool quoteEquals) override
    {
        opened << QStringLiteral("%1 %2 %3").arg(address).arg(external).arg(quoteEquals);
    }
    QStringList opened;
};

class CFakeDrag : public IDragDrop {
  public:
    DWORD DoDragDrop(IDataSource& source, DWORD) override
    {
        // The source has to be a CMimeDataSource; the pointer is used without a check.
        const auto* data = dynamic_cast<CMimeDataSource*>(&source);
        header = CTransferHeader::FromData(data->Get()).type;
        // header and item outlive the call, so tests can look at what was dragged after
        // BeginDrag() has returned.
        item = CreateTransferData(data->Get());
        // This runs while BeginDrag() is still waiting for the drag to end, which lets a test call
        // back into the contents in the middle of a drag.
        if (during)
            during(data->Get());
        return kDropEffectCopy;
    }
    int header = 0;
    std::unique_ptr<CTransferData> item;
    std::function<void(const QMimeData*)> during;
};

std::unique_ptr<QMimeData> UrlData(const QString& url)
{
    auto data = std::make_unique<QMimeData>();
    // Only a URL list is set, as a drag from outside would bring it, with none of the program's
    // own link data.
    data->setUrls({QUrl(url)});
    return data;
}

class LinkContentsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The user folder is only named here, not filled. My Links is therefore read from the
        // program folder until a command saves it.
        folders.user = dir.filePath(QStringLiteral("user/LinkFldr"));
        folders.program = dir.filePath(QStringLiteral("program/LinkFldr"));
        // A link takes three lines: title, URL and description. An empty description still needs
        // its line, as in Art.TXT below.
        ASSERT_TRUE(WriteFile(folders.program + QStringLiteral("/My Links.txt"),
                              "One\nhttp://one.example/\nfirst\n"
                              "Two\nhttp://two.example/\nsecond\n"
                              "Three\nhttp://three.example/\nthird\n"));
        ASSERT_TRUE(WriteFile(folders.program + QStringLiteral("/zoo.txt"), "Zebra\nhttp://z/\nz\n"));
        // The entries are out of order on purpose of comparison: entry 0 is b, 1 is B and 2 is a,
        // so the order of the pane differs from that of the file. The upper-case extension must be
        // accepted as well.
        ASSERT_TRUE(WriteFile(folders.program + QStringLiteral("/Art.TXT"),
                              "b\nhttp://b/\n\nB\nhttp://B/\n\na\nhttp://a/\n\n"));
        // The fakes go in before Populate() and Show(), because Show() registers the drop target
        // with the installed UI.
        InstallUi(&ui);
        InstallUrlOpener(&opener);
        services::InstallDragDrop(&drag);
        contents.Populate();
        contents.Show();
    }
    void TearDown() override
    {
        // Hide() comes first so that the drop target is revoked through the fake UI. The global
        // pointers are then reset, since the fakes die with the fixture.
        contents.Hide();
        InstallUi(nullptr);
        InstallUrlOpener(nullptr);
        services::InstallDragDrop(nullptr);
    }

    CLinkSources Sources() const
    {
        CLinkSources sources;
        sources.order.nn = 0;
        sources.order.ie = 0;
        // Every root lies in the temporary folder, so the lists do not depend on the bookmarks of
        // whoever runs the test.
        sources.roots = {dir.filePath(QStringLiteral("home")), dir.filePath(QStringLiteral("home/.config")),
                         dir.filePath(QStringLiteral("cache"))};
        sources.folders = folders;
        return sources;
    }

    // The titles of a list in the order the pane shows them.
    QStringList PaneOrder(int list)
    {
        // Starts with the entry numbers 0, 1, 2 and so on, and sorts these instead of the texts,
        // because CompareItems() takes entries.
        std::vector<int> rows(static_cast<std::size_t>(contents.GetEntryCount(list)));
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<int>(i);
        // CompareItems() must give a consistent order for the sort to work. Entries that compare
        // equal keep their entry order. For Art the numbers 0, 1, 2 become 1, 2, 0, which reads B,
        // a, b.
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return contents.CompareItems(list, a, b) < 0; });
        QStringList texts;
        for (int row : rows)
            texts << contents.GetEntryText(list, row);
        return texts;
    }
    static QStringList Links(const CLinkList& list)
    {
        QStringList texts;
        for (int i = 0; i < list.GetCount(); ++i)
            if (const CLinkItem* link = list.GetLink(i))
                texts << (link->Title() + u'|' + link->Url() + u'|' + link->Description());
        return texts;
    }
    // My Links as shown, and as the saved file reads back.
    QStringList Shown() { return Links(*contents.MyLinks()); }
    // A new list is read from disk on each call, so comparing it with Shown() checks the written
    // file and not the contents' own memory.
    QStringList Saved() { return Links(CMyLinksList(folders)); }

    // Runs a context-menu command on an entry of a list.
    void RunMenu(int list, int entry, UINT command)
    {
        // The fake menu returns this command from TrackMenu(), even if the menu shows it as
        // disabled, so the commands' own checks are exercised too.
        ui.choose = command;
        EXPECT_TRUE(contents.OnContextMenu(10, 20, list, entry));
        // Back to 0, so that a later menu opened without RunMenu() chooses nothing.
        ui.choose = 0;
    }
    static void PutOnClipboard(std::unique_ptr<QMimeData> data)
    {
        // The clipboard takes ownership of the data, hence release().
        QGuiApplication::clipboard()->setMimeData(data.release());
    }

    // Declared first and so destroyed last: the folder is removed after everything that works in
    // it is gone.
    QTemporaryDir dir;
    CLinkFolders folders;
    CFakeSite site;
    CFakeUi ui;
    CFakeOpener opener;
    CFakeDrag drag;
    // The sources come from a function because folders is still empty when the members are built;
    // SetUp() fills it before Populate(). The contents are declared last, so they go before the
    // site they point to.
    CLinkContents contents{&site, [this] { return Sources(); }};
};

TEST_F(LinkContentsTest, ListsInPaneOrderWithTheirOwnOrderings)
{
    EXPECT_EQ(contents.GetLayoutHint(), 2);
    EXPECT_EQ(contents.GetCommandInterface(), static_cast<CLinkCommands*>(&contents));
    EXPECT_EQ(site.refreshes, 1);
    EXPECT_TRUE(ui.targets.count(&contents));
    // The two fixed lists and the two link files. My Links.txt lies in the same folder but is not
    // listed a second time.
    ASSERT_EQ(contents.GetItemCount(), 4);
    EXPECT_EQ(contents.GetListName(0), u"Site Links");
    EXPECT_EQ(contents.GetListName(1), u"My Links");
    EXPECT_EQ(contents.GetListName(2), u"Art");
    EXPECT_EQ(contents.GetListName(3), u"zoo");
    // Link files sort by level, then by bytes: upper case first.
    EXPECT_EQ(PaneOrder(2), (QStringList{"B", "a", "b"}));

    // Site Links: Add Anchor first, then pages, then anchors, each by text.
    contents.AddAnchorLink(QStringLiteral("Alpha"), QStringLiteral("#Alpha"), QStringLiteral("an anchor"));
    contents.AddSiteLink(QStringLiteral("Zeta"), QStringLiteral("PGVDOC2"));
    contents.AddSiteLink(QStringLiteral("Home"), QStringLiteral("PGVDOC1"));
    EXPECT_EQ(PaneOrder(0), (QStringList{"Add Anchor to object", "Home", "Zeta", "Alpha"}));
    // My Links keeps the user's order, and an entry equals itself.
    RunMenu(1, 2, kCmdMoveUp);
    EXPECT_EQ(PaneOrder(1), (QStringList{"One", "Three", "Two"}));
    EXPECT_EQ(contents.CompareItems(1, 1, 1), 0);
    // Entry 1 of Site Links is compared with itself here; a sort needs 0 for that in every list.
    EXPECT_EQ(contents.CompareItems(0, 1, 1), 0);

    // TearDown() hides the contents once more after this, so a second Hide() has to be harmless.
    contents.Hide();
    EXPECT_FALSE(ui.targets.count(&contents));
}

TEST(LinkContextMenu, WhichItemsAreEnabled)
{
    // These values index ids below, so both must keep the same order.
    enum { Cut, Copy, Paste, Delete, Up, Down, Add, Edit };
    const UINT ids[] = {kCmdCut,    kCmdCopy,     kCmdPaste,   kCmdDelete,
                        kCmdMoveUp, kCmdMoveDown, kCmdAddLink, kCmdEditLink};
    // Copy needs an entry, in whichever list. Everything else needs My Links, list 1: Cut, Delete
    // and Edit also need an entry, Move Up one above it and Move Down one below it. Paste depends
    // on the clipboard and Add on nothing more. With count 3, entry 0 can only go down and entry 2
    // only up.
    struct {
        const char* where;
        int list, entry, count;
        bool pasteable;
        std::set<int> enabled;
    } const cases[] = {
        {"Add Anchor entry", 0, 0, 3, true, {Copy}},
        {"a page of Site Links", 0, 1, 3, true, {Copy}},
        {"first of My Links", 1, 0, 3, false, {Cut, Copy, Delete, Down, Add, Edit}},
        {"middle of My Links, a link to paste",
         1,
         1,
         3,
         true,
         {Cut, Copy, Paste, Delete, Up, Down, Add, Edit}},
        {"last of My Links", 1, 2, 3, false, {Cut, Copy, Delete, Up, Add, Edit}},
        {"the only one of My Links", 1, 0, 1, false, {Cut, Copy, Delete, Add, Edit}},
        {"no entry of My Links", 1, -1, 3, true, {Paste, Add}},
        {"a link file's entry", 2, 1, 3, true, {Copy}},
        {"an imported list, no entry", 3, -1, 3, true, {}},
    };
    for (const auto& c : cases) {
        const std::vector<SMenuItem> menu = ContextMenu(c.list, c.entry, c.count, c.pasteable);
        ASSERT_EQ(menu.size(), 10u);
        // Eight commands and two separators make ten items; separators have id 0 and are skipped
        // when the states are collected.
        EXPECT_EQ(menu[4].id, 0u);
        EXPECT_EQ(menu[7].id, 0u);
        std::map<UINT, bool> state;
        for (const SMenuItem& item : menu)
            if (item.id != 0)
                state[item.id] = item.enabled;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(state.at(ids[i]), c.enabled.count(i) != 0) << c.where << ": item " << i;
    }
}

TEST_F(LinkContentsTest, TheMenuSelectsTheEntryFirstAndKnowsTheClipboard)
{
    PutOnClipboard(UrlData(QStringLiteral("http://x/")));
    ui.choose = 0;
    EXPECT_TRUE(contents.OnContextMenu(5, 6, 1, 2));
    // The entry is selected although no command was chosen, so selecting does not depend on the
    // result of the menu.
    EXPECT_EQ(site.selected, (std::pair<int, int>{1, 2}));
    ASSERT_EQ(ui.menus.size(), 1u);
    // A URL is no link of the program: Paste stays off.
    EXPECT_FALSE(ui.menus[0][2].enabled);
    CLinkTransferData(QStringLiteral("Page"), QStringLiteral("PGVDOC1"), {}).CopyToClipboard();
    contents.OnContextMenu(5, 6, 1, 2);
    EXPECT_TRUE(ui.menus[1][2].enabled);
    // An anchor is a link item of the program too, but My Links does not take anchors, so Paste
    // goes off again.
    CLinkTransferData(QStringLiteral("Anchor"), QStringLiteral("#Anchor"), {}).CopyToClipboard();
    contents.OnContextMenu(5, 6, 1, 2);
    EXPECT_FALSE(ui.menus[2][2].enabled);
    // Off every list: selection cleared, no menu.
    EXPECT_TRUE(contents.OnContextMenu(5, 6, -1, -1));
    EXPECT_EQ(site.selected, (std::pair<int, int>{-1, -1}));
    EXPECT_EQ(ui.menus.size(), 3u);
    // Unknown commands and other codes are not taken.
    EXPECT_FALSE(contents.OnCommand(12345, 0));
    // Delete is a known command, so it is the code of 1 that makes the contents refuse it.
    EXPECT_FALSE(contents.OnCommand(kCmdDelete, 1));
}

TEST_F(LinkContentsTest, EveryCommandSavesAtOnceAndTheFileReadsBackEqual)
{
    ASSERT_EQ(Saved().size(), 3); // from the program folder until the first save

    ui.answer = [](QString& title, QString& url, QString& description) {
        title = QStringLiteral("Added");
        url = QStringLiteral("http://added/");
        description = QStringLiteral("new");
        return true;
    };
    // Add puts the new link before the entry the menu was opened on: Added becomes entry 1 and Two
    // moves to 2.
    RunMenu(1, 1, kCmdAddLink);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    // A new link opens the dialog with caption 0 and a started address; editing below passes
    // caption 167 and the link's own strings.
    EXPECT_EQ(ui.dialogs[0].caption, 0u);
    EXPECT_EQ(ui.dialogs[0].url, u"http://");
    EXPECT_EQ(Shown(), (QStringList{"One|http://one.example/|first", "Added|http://added/|new",
                                    "Two|http://two.example/|second", "Three|http://three.example/|third"}));
    EXPECT_EQ(Saved(), Shown());
    // The reload selects the new link by entry, so high is 0.
    EXPECT_EQ(site.reloads.back(), (SReload{1, 1, 0}));
    EXPECT_TRUE(QFileInfo::exists(folders.user + QStringLiteral("/My Links.txt")));

    ui.answer = [](QString& title, QString& url, QString& description) {
        EXPECT_EQ(title, u"Two");
        EXPECT_EQ(url, u"http://two.example/");
        EXPECT_EQ(description, u"second");
        // Only the title is changed; the URL and description passed in are kept as they were.
        title = QStringLiteral("Deux");
        return true;
    };
    RunMenu(1, 2, kCmdEditLink);
    EXPECT_EQ(ui.dialogs.back().caption, 167u);
    EXPECT_EQ(contents.MyLinks()->GetLink(2)->Title(), u"Deux");
    EXPECT_EQ(contents.MyLinks()->GetCount(), 4);
    EXPECT_EQ(Saved(), Shown());
    EXPECT_EQ(site.reloads.back(), (SReload{1, 2, 0}));

    // The list reads One, Added, Deux, Three. Moving entry 3 up swaps it with Deux, and the
    // selection follows the moved link to entry 2.
    RunMenu(1, 3, kCmdMoveUp);
    EXPECT_EQ(contents.MyLinks()->GetLink(2)->Title(), u"Three");
    EXPECT_EQ(site.reloads.back(), (SReload{1, 2, 0}));
    EXPECT_EQ(Saved(), Shown());
    // Moving entry 0 down gives Added, One, Three, Deux.
    RunMenu(1, 0, kCmdMoveDown);
    EXPECT_EQ(contents.MyLinks()->GetLink(1)->Title(), u"One");
    EXPECT_EQ(site.reloads.back(), (SReload{1, 1, 0}));
    EXPECT_EQ(Saved(), Shown());

    // Delete the last: the row before it is selected, by row.
    RunMenu(1, 3, kCmdDelete);
    EXPECT_EQ(contents.MyLinks()->GetCount(), 3);
    // Entry 3 was the last, so row 3 no longer exists and the selection falls back to row 2.
    EXPECT_EQ(site.reloads.back(), (SReload{1, 2, 1}));
    EXPECT_EQ(Saved(), Shown());

    // Copy from a link file, paste before the first of My Links.
    RunMenu(3, 0, kCmdCopy);
    RunMenu(1, 0, kCmdPaste);
    EXPECT_EQ(contents.MyLinks()->GetLink(0)->Title(), u"Zebra");
    // A pasted link gets the flags of a user link, whatever list it was copied from.
    EXPECT_EQ(contents.MyLinks()->GetEntry(0)->Flags(), links::kUserLinkFlags);
    EXPECT_EQ(Saved(), Shown());

    // Cut puts the link on the clipboard and removes it; Paste with no entry appends it.
    RunMenu(1, 0, kCmdCut);
    EXPECT_EQ(contents.MyLinks()->GetCount(), 3);
    // Here a row takes the place of the deleted one, so the selection stays at row 0.
    EXPECT_EQ(site.reloads.back(), (SReload{1, 0, 1}));
    RunMenu(1, -1, kCmdPaste);
    EXPECT_EQ(contents.MyLinks()->GetLink(3)->Title(), u"Zebra");
    // Three links were left after the cut, so the appended one is entry 3.
    EXPECT_EQ(site.reloads.back(), (SReload{1, 3, 0}));
    EXPECT_EQ(Saved(), Shown());

    // A cancelled dialog and commands without their entry change nothing.
    ui.answer = {};
    const QStringList before = Shown();
    RunMenu(1, 0, kCmdEditLink);
    RunMenu(1, -1, kCmdAddLink);
    // These commands arrive without a menu, so there is no entry to work on. They are still
    // reported as taken, because the contents know them.
    EXPECT_TRUE(contents.OnCommand(kCmdDelete, 0));
    EXPECT_TRUE(contents.OnCommand(kCmdMoveUp, 0));
    EXPECT_EQ(Shown(), before);
    // Commands on another list do nothing to it.
    RunMenu(2, 0, kCmdDelete);
    EXPECT_EQ(contents.GetEntryCount(2), 3);
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(LinkContentsTest, InsertMyLinkFromTheFrameAppends)
{
    ui.answer = [](QString& title, QString& url, QString&) {
        title = QStringLiteral("End");
        url = QStringLiteral("http://end/");
        return true;
    };
    // The command comes without a menu and so without an entry, which makes the new link go to the
    // end.
    EXPECT_TRUE(contents.OnCommand(kCmdInsertMyLink, 0));
    ASSERT_EQ(contents.MyLinks()->GetCount(), 4);
    EXPECT_EQ(contents.MyLinks()->GetLink(3)->Title(), u"End");
    EXPECT_EQ(Saved(), Shown());
}

TEST_F(LinkContentsTest, LineBreaksBecomeBlanksSoLaterLinksKeepTheirPlace)
{
    // All three kinds of break are covered: a line feed, a carriage return with line feed, and a
    // lone carriage return.
    CLinkTransferData(QStringLiteral("Two\nlines"), QStringLiteral("http://l/\r\n"), QStringLiteral("a\rb"))
        .CopyToClipboard();
    RunMenu(1, 1, kCmdPaste);
    EXPECT_EQ(contents.MyLinks()->GetLink(1)->Title(), u"Two lines");
    EXPECT_EQ(Saved(), Shown());
    // With three lines to a link, a break left inside a title would shift all the lines after it,
    // so the count and the link behind the pasted one are checked.
    EXPECT_EQ(Saved().size(), 4);
    EXPECT_EQ(Saved()[2], u"Two|http://two.example/|second");
}

TEST_F(LinkContentsTest, ASaveThatFailsKeepsTheOldFileAndTheChange)
{
    // One is deleted, which leaves Two and Three.
    RunMenu(1, 0, kCmdDelete); // the first save makes the user's file
    const QString file = folders.user + QStringLiteral("/My Links.txt");
    const QByteArray before = ReadFile(file);
    ASSERT_FALSE(before.isEmpty());
    // The write itself fails (also for root): no file may grow past a few bytes.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again. Even the first link of the list needs more than 16 bytes.
    tight.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    ui.answer = [](QString& title, QString& url, QString&) {
        title = QStringLiteral("A long enough title");
        url = QStringLiteral("http://a.long.example/");
        return true;
    };
    contents.AddMyLink(-1);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit is lifted before the handler is restored; the other way round, a write in between
    // could still end the process.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadFile(file), before);
    // The failed save leaves no partial or temporary file beside the old one.
    EXPECT_EQ(QDir(folders.user).entryList(QDir::Files), QStringList{QStringLiteral("My Links.txt")});
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].contains(file)) << ui.errors[0].toStdString();
    // Two links plus the new one: the change stays in memory although it did not reach the disk.
    EXPECT_EQ(contents.MyLinks()->GetCount(), 3);
    EXPECT_EQ(contents.MyLinks()->GetLink(2)->Title(), u"A long enough title");
}

TEST_F(LinkContentsTest, OnlyMyLinksTakesDropsOfLinksAndUrls)
{
    const auto page =
        CLinkTransferData(QStringLiteral("Home"), QStringLiteral("PGVDOC1"), QStringLiteral("Home"))
            .MakeMimeData();
    const auto anchor =
        CLinkTransferData(QStringLiteral("Add Anchor to object"), QStringLiteral("#Anchor"), {})
            .MakeMimeData();
    const auto url = UrlData(QStringLiteral("https://www.example.org/a?b=c"));
    QMimeData text;
    text.setText(QStringLiteral("just text"));
    // The effect depends on both the target and the data: list 1 takes page links and URLs, on a
    // row or below the rows, and all the other combinations give no effect.
    struct {
        const char* what;
        const QMimeData* data;
        int list, entry;
        DWORD effect;
    } const cases[] = {
        {"a page link on My Links", page.get(), 1, 0, kDropEffectCopy},
        {"a URL below the last row", url.get(), 1, -1, kDropEffectCopy},
        {"an anchor", anchor.get(), 1, 0, kDropEffectNone},
        {"plain text", &text, 1, 0, kDropEffectNone},
        {"a URL on Site Links", url.get(), 0, 1, kDropEffectNone},
        {"a link on a link file", page.get(), 2, 0, kDropEffectNone},
        {"a link off every list", page.get(), -1, -1, kDropEffectNone},
    };
    for (const auto& c : cases) {
        site.hitItem = c.list;
        site.hitEntry = c.entry;
        EXPECT_EQ(contents.OnDragOver(c.data, CPoint(1, 1)), c.effect) << c.what;
    }
    // A refused drop adds nothing; an accepted one lands before the entry under the point.
    site.hitItem = 0;
    // True even though nothing is added: the result says that the drop was dealt with, not that a
    // link came of it.
    EXPECT_TRUE(contents.OnDrop(url.get(), CPoint(1, 1)));
    EXPECT_EQ(contents.MyLinks()->GetCount(), 3);
    site.hitItem = 1;
    site.hitEntry = 1;
    EXPECT_TRUE(contents.OnDrop(page.get(), CPoint(1, 1)));
    EXPECT_EQ(contents.MyLinks()->GetLink(1)->Title(), u"Home");
    // Below the last row the link is appended. With three links and the page dropped before, it
    // becomes entry 4.
    site.hitEntry = -1;
    EXPECT_TRUE(contents.OnDrop(url.get(), CPoint(1, 1)));
    const CLinkItem* dropped = contents.MyLinks()->GetLink(4);
    ASSERT_NE(dropped, nullptr);
    // A bare URL brings no title, so the address serves as both, and the description stays empty.
    EXPECT_EQ(dropped->Title(), u"https://www.example.org/a?b=c");
    EXPECT_EQ(dropped->Url(), u"https://www.example.org/a?b=c");
    EXPECT_EQ(dropped->Description(), QString());
    EXPECT_EQ(Saved(), Shown());
}

TEST_F(LinkContentsTest, DragsGiveLinkItemsAndMyLinksRefusesItsOwn)
{
    contents.BeginDrag(nullptr, 1, 0);
    ASSERT_NE(drag.item, nullptr);
    EXPECT_EQ(drag.item->GetKind(), 8);
    EXPECT_EQ(drag.header, transfer_type::kLink);
    EXPECT_EQ(drag.item->GetString(0), u"One");
    EXPECT_EQ(drag.item->GetString(1), u"http://one.example/");
    EXPECT_EQ(drag.item->GetString(2), u"first");
    // After the drag the clipboard is expected to hold the same kind of link as the drag itself.
    EXPECT_EQ(CTransferHeader::FromData(QGuiApplication::clipboard()->mimeData()).type, transfer_type::kLink);

    contents.BeginDrag(nullptr, 0, 0);
    // The Add Anchor entry travels as an anchor and not as a link, which is why My Links can
    // refuse it.
    EXPECT_EQ(drag.header, transfer_type::kAnchor);
    EXPECT_EQ(drag.item->GetString(1), u"#Anchor");

    // While an entry of My Links is dragged, My Links takes no drop; afterwards it does.
    site.hitItem = 1;
    site.hitEntry = 0;
    // 99 is none of the expected effects, so a callback that did not run would show in the check.
    DWORD during = 99;
    drag.during = [&](const QMimeData* data) { during = contents.OnDragOver(data, CPoint(1, 1)); };
    contents.BeginDrag(nullptr, 1, 2);
    EXPECT_EQ(during, kDropEffectNone);
    // The list being dragged from is forgotten once the drag ends; otherwise My Links would go on
    // refusing drops.
    EXPECT_EQ(contents.GetDragList(), -1);
    // The same point on My Links accepts the link now, because it comes from another list.
    contents.BeginDrag(nullptr, 2, 0);
    EXPECT_EQ(during, kDropEffectCopy);
    // OnDragOver() just asks for the effect and adds nothing, and the finished drags took nothing
    // out of My Links.
    EXPECT_EQ(contents.MyLinks()->GetCount(), 3);
}

TEST_F(LinkContentsTest, DoubleClickShowsTheDescriptionAndWithCtrlOpensTheUrl)
{
    contents.AddSiteLink(QStringLiteral("Home"), QStringLiteral("PGVDOC1"));
    // Neither the page link nor Add Anchor reacts to a double click.
    contents.ActivateItem(nullptr, 0, 1);
    contents.ActivateItem(nullptr, 0, 0);
    EXPECT_TRUE(ui.descriptions.isEmpty());

    contents.ActivateItem(nullptr, 1, 1);
    EXPECT_EQ(ui.descriptions, QStringList{QStringLiteral("Two|http://two.example/|second")});
    EXPECT_TRUE(opener.opened.isEmpty());
    {
        // The key counts as held while this object lives, so the block keeps Ctrl to the one call.
        const CHeldKeys ctrl{Qt::Key_Control};
        contents.ActivateItem(nullptr, 2, 0);
    }
    // Entry 0 is the first link in the file, b, although the pane shows B on top. Both flags are
    // passed as true.
    EXPECT_EQ(opener.opened, QStringList{QStringLiteral("http://b/ 1 1")});
    EXPECT_EQ(ui.descriptions.size(), 1);
    // An entry past the end is ignored.
    contents.ActivateItem(nullptr, 1, 99);
    EXPECT_EQ(ui.descriptions.size(), 1);
}

TEST_F(LinkContentsTest, FrameCallsTouchPageLinksOnlyAndReloadSiteLinks)
{
    CLinkCommands& frame = *contents.GetCommandInterface();
    // The anchor gets the same title as the page added next, so the calls by title below have to
    // tell the two kinds apart.
    frame.AddAnchorLink(QStringLiteral("Home"), QStringLiteral("#Home"), QStringLiteral("the top"));
    frame.AddSiteLink(QStringLiteral("Home"), QStringLiteral("PGVDOC1"));
    frame.AddSiteLink(QStringLiteral("News"), QStringLiteral("PGVDOC2"));
    // Changes from the frame reload list 0 and select nothing, unlike the commands on My Links.
    EXPECT_EQ(site.reloads.back(), (SReload{0, 0xFFFF, 0}));
    // The variable does not hide the namespace: before :: the language looks for namespaces and
    // types only, so links::kAnchorLinkFlags still works.
    const CLinkList& links = *contents.GetList(0);
    ASSERT_EQ(links.GetCount(), 4);
    EXPECT_EQ(links.GetEntry(1)->Flags(), links::kAnchorLinkFlags);
    // AddSiteLink() is given no description, so the title is used for it.
    EXPECT_EQ(links.GetLink(2)->Description(), u"Home");
    EXPECT_EQ(links.GetEntry(2)->Flags(), links::kPageLinkFlags);

    // The page is renamed and the anchor Home stays. The renamed link moves to the end, behind
    // News, and its description follows the new title.
    frame.RenameSiteLink(QStringLiteral("Home"), QStringLiteral("Start"), QStringLiteral("PGVDOC1"));
    EXPECT_EQ(Links(links), (QStringList{"Add Anchor to object|#Anchor|" + LoadString(61462),
                                         "Home|#Home|the top", "News|PGVDOC2|News", "Start|PGVDOC1|Start"}));
    frame.AddSiteLink(QStringLiteral("Home"), QStringLiteral("PGVDOC3"));
    // This removes the page Home just added; the Home left in the list afterwards is the anchor.
    frame.RemoveSiteLink(QStringLiteral("Home"));
    frame.RemoveByTitle(QStringLiteral("News"));
    frame.RemoveSiteLink(QStringLiteral("Nowhere"));
    EXPECT_EQ(PaneOrder(0), (QStringList{"Add Anchor to object", "Start", "Home"}));
    EXPECT_EQ(contents.GetList(0)->GetEntry(1)->Flags(), links::kAnchorLinkFlags);

    const int reloads = static_cast<int>(site.reloads.size());
    frame.ResetSiteLinks();
    // Resetting asks for a single reload, not one per removed link, and leaves Add Anchor as the
    // only entry.
    EXPECT_EQ(static_cast<int>(site.reloads.size()), reloads + 1);
    ASSERT_EQ(contents.GetEntryCount(0), 1);
    EXPECT_EQ(contents.GetEntryText(0, 0), u"Add Anchor to object");
    // My Links was not touched.
    EXPECT_EQ(contents.MyLinks()->GetCount(), 3);
}

TEST_F(LinkContentsTest, RowsAreDrawnInTheFontOfTheirKind)
{
    contents.AddSiteLink(QStringLiteral("Same"), QStringLiteral("PGVDOC1"));
    contents.AddAnchorLink(QStringLiteral("Same"), QStringLiteral("#Same"), {});
    ListFont fonts[3];
    // All fonts share family and size, so two rows with the same text can differ only by style.
    for (int i = 0; i < 3; ++i) {
        fonts[i].font = QFont(QStringLiteral("Liberation Sans"));
        fonts[i].font.setPixelSize(11);
    }
    fonts[kListFontBold].font.setBold(true);
    fonts[kListFontItalic].font.setItalic(true);
    // Each call paints one entry into a fresh white image of the same size, so that whole images
    // can be compared.
    const auto draw = [&](int entry) {
        QImage row(120, 16, QImage::Format_RGB32);
        row.fill(Qt::white);
        QPainter painter(&row);
        const ListDrawInfo info{fonts, entry};
        contents.DrawItem(painter, CRect(0, 0, 120, 16), 0, 2, &info);
        return row;
    };
    // The page link in bold, the anchor of the same title in the regular font.
    const QImage page = draw(1);
    const QImage anchor = draw(2);
    // Both entries are titled Same, so a difference can come only from the font.
    EXPECT_NE(page, anchor);
    EXPECT_NE(page, draw(0));
    QImage regular(120, 16, QImage::Format_RGB32);
    regular.fill(Qt::white);
    {
        // The block ends the painter before the image is compared.
        QPainter painter(&regular);
        painter.setFont(fonts[kListFontRegular].font);
        // The row is expected to start its text 2 pixels from the left at the top; the width of
        // 118 is what remains of 120. The images must match exactly, so moving the text would fail
        // the test as well.
        painter.drawText(QRect(2, 0, 118, 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QStringLiteral("Same"));
    }
    EXPECT_EQ(anchor, regular);
}

TEST(LinkContentsEmpty, CommandsBeforePopulateDoNothing)
{
    // There is no site and no list here, and the fixture's fakes are not installed, so each call
    // has to return before it uses them.
    CLinkContents contents(nullptr, [] { return CLinkSources{}; });
    contents.AddSiteLink(QStringLiteral("A"), QStringLiteral("B"));
    contents.ResetSiteLinks();
    contents.AddMyLink(-1);
    contents.ActivateItem(nullptr, 1, 0);
    contents.BeginDrag(nullptr, 1, 0);
    EXPECT_FALSE(contents.PasteLink(nullptr));
    EXPECT_EQ(contents.OnDragOver(nullptr, CPoint()), kDropEffectNone);
    // The menu is still reported as taken although there is no list to open it for.
    EXPECT_TRUE(contents.OnContextMenu(0, 0, 1, 0));
    EXPECT_EQ(contents.GetItemCount(), 0);
}

} // namespace
