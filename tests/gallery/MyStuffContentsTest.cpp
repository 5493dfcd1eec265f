/*
 * Drives the My Stuff tab's contents with fakes around it and checks how its page of pictures is
 * loaded, edited, dragged, copied and saved. The fixture builds a program folder with a default
 * page, installs the fake shell and menu, and gives tests a CMyStuffContents that has been
 * populated and shown. Edits arrive through AddFiles, OnDrop, OnContextMenu, BeginDrag or
 * OnCommand and are written to a page in the user's data folder, which then takes the default
 * page's place. Many tests build a second contents object to read that page back. The clipboard,
 * key state and installed services are shared by the whole process, so TearDown resets them.
 */
#include "gallery/MyStuffContents.h"

#include "documents/FolioDoc.h"
#include "editor/KeyState.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "gallery/GalleryItems.h"
#include "imaging/PictureTypes.h"
#include "objects/CompoundObject.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

#include "../editor/EditorShellFake.h"
#include "../support/TestSupport.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The site answers with what a test has set. Each point hits hitItem whatever its coordinates, and
// -1 means that no item was hit, so drops in these tests are aimed by setting hitItem rather than
// by the point they pass.
class CFakeSite : public CContentsSite {
  public:
    void RefreshPanes() override { ++refreshes; }
    QString GetTabPath(const QString&) override { return {}; }
    QString GetRootPage() override { return rootPage; }
    void RedrawMainPaneItems(int, int, int) override {}
    void SelectMainPaneEntry(int, int, bool) override {}
    int FindMainPaneEntry(int, int) override { return -1; }
    int GetMainPaneEntryData(int, int) override { return 0; }
    bool MainPaneHitTest(CPoint, int& item, int& subItem) override
    {
        item = hitItem;
        subItem = -1;
        return hitItem >= 0;
    }

    int refreshes = 0;
    int hitItem = -1;
    QString rootPage;
};

// Takes the place of the file dialog: chosen is the user's answer, and an empty list stands for
// Cancel.
class CShell : public CFakeEditorShell {
  public:
    QStringList GetOpenFileNames(const QString& filter) override
    {
        askedFilter = filter;
        return chosen;
    }
    QStringList chosen;
    QString askedFilter;
};

// Answers the context menu with a set command and keeps what it was offered.
class CMenuWindows : public my_stuff::IMyStuffWindows {
  public:
    // The answer is returned even if that command was offered disabled, so a test that relies on a
    // command should check Enabled() as well. With the default 0 no command is chosen and the menu
    // can be looked at alone.
    UINT TrackMenu(const std::vector<my_stuff::SMenuCommand>& menu, int, int, QWidget*) override
    {
        offered = menu;
        return answer;
    }
    void SetDropTarget(QWidget*, CMyStuffDropTarget*) override {}
    // An id that was not offered at all counts as disabled too.
    bool Enabled(UINT id) const
    {
        for (const auto& command : offered)
            if (command.id == id)
                return command.enabled;
        return false;
    }
    std::vector<my_stuff::SMenuCommand> offered;
    UINT answer = 0;
};

// A drag that drops back into My Stuff while it runs, as the tab window would.
class CDropBack : public IDragDrop {
  public:
    // The whole drag runs inside this call, so the drop reaches the contents while BeginDrag is
    // still in progress. That is how the contents can tell a move of its own item from a drop from
    // outside.
    DWORD DoDragDrop(IDataSource& source, DWORD) override
    {
        const QMimeData* data = dynamic_cast<CMimeDataSource&>(source).Get();
        over = contents->OnDragOver(nullptr, data, 0, CPoint(1, 1));
        if (over != kDropEffectNone)
            contents->OnDrop(nullptr, data, over, CPoint(1, 1));
        return over;
    }
    CMyStuffContents* contents = nullptr;
    DWORD over = 0;
};

QImage Solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

std::unique_ptr<CGraphicObject> Picture(const QImage& image)
{
    auto picture = std::make_unique<CGraphicObject>(CRect(0, 0, image.width(), image.height()));
    picture->SetFromBitmap(image);
    return picture;
}

// Hashes every file under the folder, names included.
QByteArray TreeHash(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // QDirIterator promises no order, so without sorting the same files could give two different
    // hashes.
    files.sort();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& file : files) {
        hash.addData(file.toUtf8());
        hash.addData(ReadFile(file));
    }
    return hash.result();
}

class MyStuffContentsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        home = dir.path() + "/home";
        // This must be set before anything looks up the program folder; the default page and its
        // pictures are then found under home.
        env.Set("LATTICA_HOME", QFile::encodeName(home));
        services::InstallEditorShell(&shell);
        my_stuff::InstallWindows(&windows);
        gallery_items::Install();
        site.rootPage = home + "/Browsers/UserDt";
        // The default page: three pictures naming their files inside the program folder.
        QDir().mkpath(home + "/ART/MyStuff");
        CFolioDoc page;
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("Default%1.png").arg(i);
            ASSERT_TRUE(Solid(40, 40, qRgb(0, 0, 200)).save(home + "/ART/MyStuff/" + name));
            auto picture = Picture(Solid(40, 40, qRgb(0, 0, 200)));
            // The page stores a relative name with backslashes. The contents must turn it into a
            // full path under home, which the first test checks.
            picture->SetRemoteFileName("ART\\MyStuff\\" + name);
            picture->SetWizardPrompt(QStringLiteral("default %1").arg(i));
            page.AddObject(std::move(picture));
        }
        QDir().mkpath(home + "/Browsers");
        page.SaveToFile(site.rootPage);
        // Pictures to add, in two folders.
        QDir().mkpath(dir.path() + "/one");
        QDir().mkpath(dir.path() + "/two");
        ASSERT_TRUE(Solid(200, 100, qRgb(255, 0, 0)).save(dir.path() + "/one/big.png"));
        ASSERT_TRUE(Solid(30, 20, qRgb(0, 255, 0)).save(dir.path() + "/one/small.png"));
        ASSERT_TRUE(Solid(50, 50, qRgb(0, 0, 255)).save(dir.path() + "/two/other.jpg"));
        // The name says picture but the bytes are text, so it can be refused only by trying to
        // read it.
        ASSERT_TRUE(WriteFile(dir.path() + "/one/notes.png", "not a picture"));
        // Taken last, so that the hash covers the finished program folder. Tests compare against
        // it to show that edits leave that folder alone.
        programHash = TreeHash(home);
    }
    void TearDown() override
    {
        // Several of these were perhaps not installed by the test that just ran, but all are taken
        // back here, so a test that stops early at an ASSERT leaves nothing behind. The shell and
        // the menu windows are members of the fixture, and a pointer to them must not stay
        // installed once it is gone.
        CKeyTracker::Instance().ReleaseAll();
        services::InstallDragDrop(nullptr);
        services::UninstallSelectionTransfer();
        gallery_items::Uninstall();
        my_stuff::InstallWindows(nullptr);
        services::InstallEditorShell(nullptr);
        QGuiApplication::clipboard()->clear();
    }

    std::unique_ptr<CMyStuffContents> Make()
    {
        auto contents = std::make_unique<CMyStuffContents>(CContentProps(0x906, 0), &site);
        // Populate comes before Show, and both read the state on disk at that moment. A second
        // Make() therefore shows what an earlier object saved.
        contents->Populate();
        contents->Show();
        return contents;
    }
    static QString DataFolder() { return paths::UserFolderPath(paths::UserFolder::Data); }
    static QString SavePath() { return DataFolder() + "/Browsers/UserDt_"; }
    QString File(const char* name) const { return dir.path() + "/" + name; }
    // Reduces the items to their file names, in item order, so that one comparison checks count,
    // order and identity.
    static QStringList Remotes(CMyStuffContents& contents)
    {
        QStringList out;
        for (int i = 0; i < contents.GetItemCount(); ++i)
            out << QFileInfo(contents.GetItemObject(i)->GetRemoteFileName()).fileName();
        return out;
    }
    // Three added items a, b, c (big, small, other) on the saved page.
    std::unique_ptr<CMyStuffContents> MakeThree()
    {
        auto contents = Make();
        // The first edit drops the default items, so exactly these three remain. If a saved page
        // already exists they are added to its items instead, which is why the loops below remove
        // SavePath() before each round.
        contents->AddFiles(-1, {File("one/big.png"), File("one/small.png"), File("two/other.jpg")});
        return contents;
    }

    QTemporaryDir dir;
    QString home;
    CEnvGuard env;
    // Built from dir.path(), so dir has to stay declared before it.
    paths::CUserFolderOverride user{dir.path() + "/user"};
    CShell shell;
    CMenuWindows windows;
    CFakeSite site;
    QByteArray programHash;
};

TEST_F(MyStuffContentsTest, TheDefaultPageShowsUntilTheFirstEditReplacesIt)
{
    auto contents = Make();
    ASSERT_EQ(contents->GetItemCount(), 3);
    EXPECT_TRUE(contents->IsDefaultPage());
    // The default items name their files whole, inside the program folder.
    EXPECT_EQ(contents->GetItemObject(0)->GetRemoteFileName(), home + "/ART/MyStuff/Default0.png");
    QString tip;
    EXPECT_TRUE(contents->GetTooltip(tip, 1, -1));
    EXPECT_EQ(tip, "default 1");
    EXPECT_EQ(contents->GetSavePath(), SavePath());
    // Showing the default page writes nothing; the saved page appears with the first edit.
    EXPECT_FALSE(QFile::exists(SavePath()));

    // Added at an item while the default page shows: appended, in order, the defaults gone.
    contents->AddFiles(1, {File("one/big.png"), File("one/small.png")});
    EXPECT_FALSE(contents->IsDefaultPage());
    EXPECT_EQ(Remotes(*contents), QStringList({"big.png", "small.png"}));
    EXPECT_TRUE(QFile::exists(SavePath()));
    EXPECT_TRUE(shell.errors.isEmpty());
    EXPECT_FALSE(contents->IsBusy());

    // The saved page is what the tab shows from now on.
    auto again = Make();
    EXPECT_FALSE(again->IsDefaultPage());
    ASSERT_EQ(Remotes(*again), QStringList({"big.png", "small.png"}));
    const CFolioObj* first = again->GetItemObject(0);
    EXPECT_EQ(first->GetRemoteFileName(), File("one/big.png"));
    EXPECT_EQ(first->GetContentProps().GetCategory(), kContentMyStuff);
    EXPECT_EQ(first->GetContentProps().GetBehaviors(), 0u);
    EXPECT_EQ(TreeHash(home), programHash);
}

TEST_F(MyStuffContentsTest, PicturesBecomeThumbnailsOfEightBitsUnlessCtrlIsHeld)
{
    struct SCase {
        const char* file;
        bool ctrl;
        CSize size;
        int bits;
        CRect remote;
    };
    // The 200 by 100 picture is scaled by 0.37 to 74 by 37, and the 30 by 20 one already fits and
    // is not enlarged. The remote rectangle keeps the size of the file, not of the thumbnail. With
    // Ctrl the picture stays whole at 24 bits and that rectangle is empty, though the file name is
    // still recorded.
    const SCase cases[] = {
        {"one/big.png", false, {74, 37}, 8, {0, 0, 200, 100}},
        {"one/small.png", false, {30, 20}, 8, {0, 0, 30, 20}},
        {"one/big.png", true, {200, 100}, 24, {0, 0, 0, 0}},
    };
    for (const SCase& c : cases) {
        QFile::remove(SavePath());
        auto contents = Make();
        {
            // The optional limits the held key to this block, so Ctrl is released before the
            // checks and the next case.
            std::optional<CHeldKeys> ctrl;
            if (c.ctrl)
                ctrl.emplace(std::initializer_list<int>{Qt::Key_Control});
            contents->AddFiles(-1, {File(c.file)});
        }
        ASSERT_EQ(contents->GetItemCount(), 1) << c.file;
        auto* picture = dynamic_cast<CGraphicObject*>(contents->GetItemObject(0));
        ASSERT_NE(picture, nullptr);
        std::unique_ptr<CLeadBitmap> image = picture->GetImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(CSize(image->Width(), image->Height()), c.size) << c.file << c.ctrl;
        EXPECT_EQ(picture->GetBitsPerPixel(), c.bits) << c.file << c.ctrl;
        EXPECT_EQ(picture->GetRemoteFileRect(), c.remote) << c.file << c.ctrl;
        EXPECT_EQ(picture->GetRemoteFileName(), File(c.file));
    }
}

TEST_F(MyStuffContentsTest, FilesThatAreNoReadablePictureAreListedAndTheRestAdded)
{
    const QString fifo = File("one/pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto contents = Make();
    // A pipe is never opened: reading it would wait for a writer forever.
    contents->AddFiles(-1, {File("one/notes.png"), File("one/big.png"), fifo, File("one/missing.png")});
    EXPECT_EQ(Remotes(*contents), QStringList({"big.png"}));
    // The three failures share one message, in the order the files were given, and the good
    // picture between them is still added.
    ASSERT_EQ(shell.errors.size(), 1);
    EXPECT_EQ(shell.errors[0], LoadString(CMyStuffContents::kNotAddedString) + File("one/notes.png") + "\n" +
                                   fifo + "\n" + File("one/missing.png") + "\n");
    EXPECT_TRUE(shell.errors[0].startsWith("Lattica was unable to add the following files the the My Stuff"));
}

TEST_F(MyStuffContentsTest, AnEditThatAddsNothingKeepsTheDefaultPage)
{
    auto contents = Make();
    contents->AddFiles(-1, {File("one/notes.png")});
    EXPECT_EQ(shell.errors.size(), 1);
    // A page's shape: nothing My Stuff keeps.
    CDrawRect shape(CRect(0, 0, 50, 50));
    CSelectionTransferData selection({&shape}, nullptr);
    std::unique_ptr<QMimeData> dropped = selection.MakeMimeData();
    // The drop is of a kind the tab knows but holds nothing it keeps, so the edit ends empty. The
    // default items may be given up only once there is something to replace them, or the tab would
    // be left blank.
    contents->OnDrop(nullptr, dropped.get(), kDropEffectCopy, CPoint(0, 0));
    EXPECT_TRUE(contents->IsDefaultPage());
    EXPECT_EQ(contents->GetItemCount(), 3);
    EXPECT_FALSE(contents->IsBusy());
    EXPECT_FALSE(QFile::exists(SavePath()));
}

TEST_F(MyStuffContentsTest, DroppedFilesFromSeveralFoldersAreAllAdded)
{
    auto contents = Make();
    QMimeData data;
    // The third URL is the folder one itself. It is skipped without a message, unlike a file that
    // cannot be read.
    data.setUrls({QUrl::fromLocalFile(File("one/big.png")), QUrl::fromLocalFile(File("two/other.jpg")),
                  QUrl::fromLocalFile(File("one")), QUrl::fromLocalFile(File("one/small.png"))});
    EXPECT_EQ(contents->OnDragOver(nullptr, &data, 0, CPoint(0, 0)), kDropEffectCopy);
    EXPECT_TRUE(contents->OnDrop(nullptr, &data, kDropEffectCopy, CPoint(0, 0)));
    // The folder is passed over; both folders' files are added in order.
    EXPECT_EQ(Remotes(*contents), QStringList({"big.png", "other.jpg", "small.png"}));
    EXPECT_TRUE(shell.errors.isEmpty());

    // Dropped on an item: inserted before it.
    site.hitItem = 1;
    QMimeData more;
    more.setUrls({QUrl::fromLocalFile(File("one/small.png"))});
    contents->OnDrop(nullptr, &more, kDropEffectCopy, CPoint(0, 0));
    EXPECT_EQ(Remotes(*contents), QStringList({"big.png", "small.png", "other.jpg", "small.png"}));
}

TEST_F(MyStuffContentsTest, ADropAddsWhatWasDroppedNotWhatTheClipboardHolds)
{
    auto contents = MakeThree();
    // The clipboard holds a shape from a page.
    CDrawRect shape(CRect(0, 0, 50, 50));
    CSelectionTransferData selection({&shape}, nullptr);
    // The shape on the clipboard is a decoy: had OnDrop read the clipboard instead of the data
    // passed to it, no picture 60 pixels wide would be added.
    ASSERT_TRUE(selection.CopyToClipboard());
    // Another program drops a picture.
    QMimeData data;
    data.setImageData(Solid(60, 30, qRgb(10, 200, 10)));
    EXPECT_EQ(contents->OnDragOver(nullptr, &data, 0, CPoint(0, 0)), kDropEffectCopy);
    contents->OnDrop(nullptr, &data, kDropEffectCopy, CPoint(0, 0));
    // No item is hit, so the drop appends and the new picture is at index 3.
    ASSERT_EQ(contents->GetItemCount(), 4);
    auto* added = dynamic_cast<CGraphicObject*>(contents->GetItemObject(3));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetImage()->Width(), 60);
    // Text is nothing My Stuff takes.
    QMimeData text;
    text.setText("words");
    EXPECT_EQ(contents->OnDragOver(nullptr, &text, 0, CPoint(0, 0)), kDropEffectNone);
}

TEST_F(MyStuffContentsTest, PastedObjectsMakeOneGroupUnlessExactlyOneOfShiftAndCtrlIsHeld)
{
    auto a = Picture(Solid(20, 20, qRgb(255, 0, 0)));
    auto b = Picture(Solid(20, 20, qRgb(0, 255, 0)));
    CDrawRect shape(CRect(0, 0, 30, 30));
    a->SetWizardPrompt("a");
    b->SetWizardPrompt("b");
    // The shape lies between the two pictures. In a group it goes along with them; when the
    // objects are added one by one it is left out, so the count grows by two and not by three.
    CSelectionTransferData selection({a.get(), &shape, b.get()}, nullptr);
    struct SCase {
        std::vector<int> keys;
        QStringList prompts; // of the items, after the three added ones at index 0
        bool group;
    };
    const SCase cases[] = {
        {{}, {}, true},
        {{Qt::Key_Shift, Qt::Key_Control}, {}, true},
        // Only the pictures, inserted one after the other at the item: in reverse order.
        {{Qt::Key_Control}, {"b", "a"}, false},
        {{Qt::Key_Shift}, {"b", "a"}, false},
    };
    for (const SCase& c : cases) {
        QFile::remove(SavePath());
        auto contents = MakeThree();
        ASSERT_TRUE(selection.CopyToClipboard());
        for (int key : c.keys)
            CKeyTracker::Instance().SetKeyDown(key, true);
        windows.answer = CMyStuffContents::kPaste;
        contents->OnContextMenu(0, 0, 0, -1);
        // The keys are released before the checks, because an ASSERT that fails leaves the test
        // and would skip a release further down.
        CKeyTracker::Instance().ReleaseAll();
        EXPECT_TRUE(windows.Enabled(CMyStuffContents::kPaste));
        if (c.group) {
            // Three items and one group make four; below, three items and two single pictures make
            // five.
            ASSERT_EQ(contents->GetItemCount(), 4);
            EXPECT_NE(dynamic_cast<CCompoundObject*>(contents->GetItemObject(0)), nullptr);
        } else {
            ASSERT_EQ(contents->GetItemCount(), 5);
            EXPECT_EQ(contents->GetItemObject(0)->GetWizardPrompt(), c.prompts[0]);
            EXPECT_EQ(contents->GetItemObject(1)->GetWizardPrompt(), c.prompts[1]);
        }
        EXPECT_TRUE(QFile::exists(SavePath()));
    }
}

TEST_F(MyStuffContentsTest, DraggingAnItemInsideTheTabMovesIt)
{
    CDropBack drag;
    services::InstallDragDrop(&drag);
    struct SCase {
        int from;
        int target;
        QStringList order;
        bool written;
    };
    // target is the item to insert before, and -1 is the end. Moving 0 to 2 takes big.png out,
    // which shifts other.jpg from 2 to 1, and big.png then goes in at 1. Moving 1 to 1 or 1 to 2
    // ends in the same place, so nothing may be written.
    const SCase cases[] = {
        {1, 1, {"big.png", "small.png", "other.jpg"}, false}, // onto its own place
        {1, 2, {"big.png", "small.png", "other.jpg"}, false}, // the gap right after it
        {1, 0, {"small.png", "big.png", "other.jpg"}, true},
        {0, 2, {"small.png", "big.png", "other.jpg"}, true},
        {0, -1, {"small.png", "other.jpg", "big.png"}, true},
        {2, 0, {"other.jpg", "big.png", "small.png"}, true},
    };
    for (const SCase& c : cases) {
        QFile::remove(SavePath());
        auto contents = MakeThree();
        // MakeThree has already saved the page. Removing it means that a file found after the drag
        // was written by the move itself.
        ASSERT_TRUE(QFile::remove(SavePath()));
        drag.contents = contents.get();
        site.hitItem = c.target;
        contents->BeginDrag(nullptr, c.from, -1);
        // The effect is a move even where the order stays the same, and the drag index must be
        // back at -1 afterwards, or a later drop from outside could be taken for a move.
        EXPECT_EQ(drag.over, kDropEffectMove);
        EXPECT_EQ(contents->GetDragIndex(), -1);
        EXPECT_EQ(Remotes(*contents), c.order) << c.from << " to " << c.target;
        EXPECT_EQ(QFile::exists(SavePath()), c.written) << c.from << " to " << c.target;
        EXPECT_FALSE(contents->IsBusy());
    }
    // An item of the default page stays where it is.
    QFile::remove(SavePath());
    auto contents = Make();
    drag.contents = contents.get();
    site.hitItem = 0;
    contents->BeginDrag(nullptr, 2, -1);
    EXPECT_EQ(drag.over, kDropEffectNone);
    EXPECT_TRUE(contents->IsDefaultPage());
    EXPECT_EQ(contents->GetItemCount(), 3);
    EXPECT_FALSE(QFile::exists(SavePath()));
}

// A drag out of My Stuff that lands on a page view, as the view's window would take it.
class CDropOnView : public IDragDrop {
  public:
    DWORD DoDragDrop(IDataSource& source, DWORD) override
    {
        const QMimeData* data = dynamic_cast<CMimeDataSource&>(source).Get();
        // The view is asked first, and the drop is sent only if it accepts. dropped is kept apart
        // from over because a view may accept the drag and still take nothing from the drop.
        over = view->OnDragEnter(data, 0, at);
        if (over != kDropEffectNone)
            dropped = view->OnDrop(data, over, at);
        return over;
    }
    CFolioView* view = nullptr;
    CPoint at;
    DWORD over = kDropEffectNone;
    bool dropped = false;
};

// A page in a view, with its own history, for what leaves My Stuff.
struct SPageView {
    SPageView()
    {
        // The history is installed before the view starts to edit the page, so that what arrives
        // there can be counted and undone as steps.
        CUndoManager::InstallAsPageHistory();
        // The page keeps a fixed size, large enough that the drop point at (200, 150) and both
        // pictures lie well inside it.
        page.SetAutoResize(false);
        page.SetPageSize(600, 500);
        view = std::make_unique<CFolioView>(&page);
        view->resize(500, 400);
        view->OnInitialUpdate();
    }
    std::vector<CRect> Positions() const
    {
        std::vector<CRect> out;
        for (const auto& object : page.GetObjectList())
            out.push_back(object->GetPosition());
        return out;
    }
    // The view holds a pointer to the page, so page is declared first and destroyed last.
    CFolioDoc page;
    std::unique_ptr<CFolioView> view;
};

// Two pictures pasted into My Stuff make one group; dragged onto a page it places both,
// as they lay, at the drop point in one step; copied, the page's Paste gives them too.
TEST_F(MyStuffContentsTest, AGroupTravelsOutAsItsPicturesTogether)
{
    services::InstallSelectionTransfer();
    auto a = Picture(Solid(20, 20, qRgb(255, 0, 0)));
    auto b = Picture(Solid(20, 20, qRgb(0, 0, 255)));
    a->MoveTo(CRect(10, 10, 30, 30));
    b->MoveTo(CRect(50, 20, 70, 40));
    {
        auto contents = Make();
        ASSERT_TRUE(CSelectionTransferData({a.get(), b.get()}, nullptr).CopyToClipboard());
        windows.answer = CMyStuffContents::kPaste;
        contents->OnContextMenu(0, 0, -1, -1);
        ASSERT_EQ(contents->GetItemCount(), 1);
        ASSERT_NE(dynamic_cast<CCompoundObject*>(contents->GetItemObject(0)), nullptr);
        EXPECT_TRUE(shell.errors.isEmpty()) << shell.errors.join("|").toStdString();
    }
    // Emptied so that the objects found on the clipboard later are known to come from the drag and
    // not from this paste.
    QGuiApplication::clipboard()->clear();
    // The saved group, read again, through the item's own drag.
    auto contents = Make();
    ASSERT_NE(dynamic_cast<CCompoundObject*>(contents->GetItemObject(0)), nullptr);
    SPageView target;
    CDropOnView drag;
    drag.view = target.view.get();
    drag.at = CPoint(200, 150);
    services::InstallDragDrop(&drag);
    contents->BeginDrag(nullptr, 0, -1);
    EXPECT_EQ(drag.over, kDropEffectCopy);
    EXPECT_TRUE(drag.dropped);
    // The group's top left corner was (10, 10), so dropping at (200, 150) moves both pictures by
    // (190, 140). The second goes from (50, 20) to (240, 160) and keeps its distance to the first.
    EXPECT_EQ(target.Positions(), (std::vector<CRect>{CRect(200, 150, 220, 170), CRect(240, 160, 260, 180)}));
    auto* first = dynamic_cast<CGraphicObject*>(target.page.GetObjectList().at(0).get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetImage()->GetPixelColor(5, 5), RGB(255, 0, 0));
    CUndoManager* history = CUndoManager::Of(target.page);
    ASSERT_NE(history, nullptr);
    // Both pictures arrive as one history entry, which is why the single Undo below empties the
    // page.
    EXPECT_EQ(history->GetCount(), 1);
    EXPECT_EQ(target.view->Selection().GetList().items.size(), 2u);
    // The picture of the view is written only if the variable names a folder; otherwise the test
    // leaves no image behind.
    if (const QString shots = qEnvironmentVariable("LATTICA_SAVE_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(target.view->grab().save(shots + "/mystuff-group-dropped.png"));
    }
    history->Undo();
    EXPECT_TRUE(target.page.GetObjectList().empty());
    // The drag left the same objects on the clipboard.
    EXPECT_EQ(ClassifyDataObject(QGuiApplication::clipboard()->mimeData()), 2);

    // Copy, then the page's Paste: both pictures where they lay, one step.
    QGuiApplication::clipboard()->clear();
    SPageView pasted;
    contents->SetTargetIndex(0);
    EXPECT_TRUE(contents->OnCommand(CMyStuffContents::kCopy, 0));
    pasted.view->OnEditPaste();
    // Paste has no drop point, so the pictures return to the places they had before they were
    // grouped.
    EXPECT_EQ(pasted.Positions(), (std::vector<CRect>{CRect(10, 10, 30, 30), CRect(50, 20, 70, 40)}));
    EXPECT_EQ(CUndoManager::Of(pasted.page)->GetCount(), 1);
    EXPECT_EQ(contents->GetItemCount(), 1);
    EXPECT_TRUE(shell.errors.isEmpty());
    services::UninstallSelectionTransfer();
}

// Cut deletes only what the clipboard took: an item that cannot be copied stays, and the
// message says why.
TEST_F(MyStuffContentsTest, CutOfAnItemThatCannotBeCopiedKeepsIt)
{
    auto a = Picture(Solid(20, 20, qRgb(255, 0, 0)));
    auto b = Picture(Solid(20, 20, qRgb(0, 0, 255)));
    auto contents = MakeThree();
    ASSERT_TRUE(CSelectionTransferData({a.get(), b.get()}, nullptr).CopyToClipboard());
    contents->SetTargetIndex(0);
    contents->OnCommand(CMyStuffContents::kPaste, 0);
    ASSERT_EQ(contents->GetItemCount(), 4);
    ASSERT_NE(dynamic_cast<CCompoundObject*>(contents->GetItemObject(0)), nullptr);
    // Emptied so that the check after the refused Cut can show that nothing was put on the
    // clipboard.
    QGuiApplication::clipboard()->clear();
    // Without the editor's selection transfer a group cannot be put on the clipboard.
    contents->SetTargetIndex(0);
    // True means that the command was handled, not that the item was cut; the refusal shows in the
    // error text and the unchanged count.
    EXPECT_TRUE(contents->OnCommand(CMyStuffContents::kCut, 0));
    EXPECT_EQ(contents->GetItemCount(), 4);
    ASSERT_EQ(shell.errors, QStringList{LoadString(CMyStuffContents::kNotCutString)});
    EXPECT_TRUE(shell.errors[0].contains("could not copy")) << shell.errors[0].toStdString();
    EXPECT_EQ(ClassifyDataObject(QGuiApplication::clipboard()->mimeData()), 0);
    // The saved page must also still hold the group, not just the items in memory.
    auto again = Make();
    EXPECT_EQ(again->GetItemCount(), 4);
    // With it, the same Cut takes the group to the clipboard and away from My Stuff.
    services::InstallSelectionTransfer();
    // The target is set again before the second command instead of relying on the one set for the
    // refused Cut.
    contents->SetTargetIndex(0);
    EXPECT_TRUE(contents->OnCommand(CMyStuffContents::kCut, 0));
    services::UninstallSelectionTransfer();
    EXPECT_EQ(Remotes(*contents), QStringList({"big.png", "small.png", "other.jpg"}));
    EXPECT_EQ(ClassifyDataObject(QGuiApplication::clipboard()->mimeData()), 2);
    EXPECT_EQ(shell.errors.size(), 1);
}

TEST_F(MyStuffContentsTest, DeletingTheLastItemBringsTheDefaultPageBack)
{
    auto contents = Make();
    contents->AddFiles(-1, {File("one/big.png")});
    ASSERT_TRUE(QFile::exists(SavePath()));
    windows.answer = CMyStuffContents::kDelete;
    contents->OnContextMenu(0, 0, 0, -1);
    // With no item left the saved page is deleted rather than written empty. The default page
    // shows only while there is no saved one, so removing the file is what brings it back.
    EXPECT_TRUE(contents->IsDefaultPage());
    EXPECT_EQ(contents->GetItemCount(), 3);
    EXPECT_FALSE(QFile::exists(SavePath()));
    EXPECT_EQ(TreeHash(home), programHash);
}

TEST_F(MyStuffContentsTest, CutAndDeleteWithoutAnItemDoNothing)
{
    auto contents = MakeThree();
    for (UINT command : {CMyStuffContents::kCut, CMyStuffContents::kDelete, CMyStuffContents::kCopy})
        for (int target : {-1, 3, 99}) {
            contents->SetTargetIndex(target);
            EXPECT_TRUE(contents->OnCommand(command, 0));
            EXPECT_EQ(contents->GetItemCount(), 3);
        }
    // Cut copies the item, then removes it.
    contents->SetTargetIndex(1);
    EXPECT_TRUE(contents->OnCommand(CMyStuffContents::kCut, 0));
    EXPECT_EQ(Remotes(*contents), QStringList({"big.png", "other.jpg"}));
    std::unique_ptr<CTransferData> copied = CreateTransferData(QGuiApplication::clipboard()->mimeData());
    // The clipboard names the picture's file, so it can be checked without comparing pixels.
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetFirstString(), File("one/small.png"));
    // Only notification code 0, only the gallery's commands.
    EXPECT_FALSE(contents->OnCommand(CMyStuffContents::kDelete, 1));
    EXPECT_FALSE(contents->OnCommand(57634, 0));
    EXPECT_EQ(contents->GetItemCount(), 2);
}

TEST_F(MyStuffContentsTest, AFailedSaveKeepsTheItemsAndIsReported)
{
    // A file where the saved page's folder must be.
    ASSERT_TRUE(WriteFile(DataFolder() + "/Browsers", "in the way"));
    auto contents = Make();
    contents->AddFiles(-1, {File("one/big.png"), File("one/small.png")});
    EXPECT_EQ(Remotes(*contents), QStringList({"big.png", "small.png"}));
    // Two files were added with one call, and the page is saved once for both, so there is one
    // error and not two.
    ASSERT_EQ(shell.errors.size(), 1);
    EXPECT_TRUE(shell.errors[0].contains("UserDt_")) << shell.errors[0].toStdString();
    EXPECT_FALSE(contents->IsBusy());
    // The items are still whole: they draw and take further edits.
    QImage cell(80, 80, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter painter(&cell);
    contents->DrawItem(painter, CRect(0, 0, 74, 68), 0, 0, nullptr);
    painter.end();
    // The red picture was reduced to 74 by 37, so (37, 18) lies inside it. White here would mean
    // that the item lost its image when the save failed.
    EXPECT_EQ(cell.pixel(37, 18), qRgb(255, 0, 0));
    contents->SetTargetIndex(0);
    contents->OnCommand(CMyStuffContents::kDelete, 0);
    EXPECT_EQ(Remotes(*contents), QStringList({"small.png"}));
    // Each edit tries to save again, so the delete reports its own failure while still taking
    // effect in memory.
    EXPECT_EQ(shell.errors.size(), 2);
}

TEST_F(MyStuffContentsTest, TheSavedPageReplacesALinkInItsPlaceAndAFailureNamesTheFile)
{
    // A link where the saved page goes (to a page elsewhere): the new page takes the
    // link's place, and the page it named stays as it was.
    const QString elsewhere = File("elsewhere.pgv");
    // This object is gone at the end of the statement; it is needed just to write a valid saved
    // page, which is then moved away and linked to.
    Make()->AddFiles(-1, {File("one/small.png")});
    ASSERT_TRUE(QFile::rename(SavePath(), elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, SavePath()));
    const QByteArray before = ReadFile(elsewhere);
    auto contents = Make();
    ASSERT_EQ(Remotes(*contents), QStringList({"small.png"}));
    // Writing through the link would change elsewhere.pgv. The save has to put a new file at the
    // link's path, though the page it loaded came through the link.
    contents->AddFiles(-1, {File("one/big.png")});
    EXPECT_TRUE(shell.errors.isEmpty()) << shell.errors.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo(SavePath()).isSymLink());
    EXPECT_TRUE(QFileInfo(SavePath()).isFile());
    EXPECT_EQ(ReadFile(elsewhere), before);
    EXPECT_EQ(Remotes(*Make()), QStringList({"small.png", "big.png"}));

    // A folder in its place cannot be replaced: the error names the file and why.
    ASSERT_TRUE(QFile::remove(SavePath()));
    // The folder is not empty, so it cannot be removed or replaced by a simple rename. The
    // expected reason is the system's own text for EISDIR, taken from strerror so that it matches
    // the locale.
    ASSERT_TRUE(QDir().mkpath(SavePath() + "/in the way"));
    contents->AddFiles(-1, {File("one/small.png")});
    ASSERT_EQ(shell.errors.size(), 1);
    EXPECT_TRUE(shell.errors[0].contains(SavePath())) << shell.errors[0].toStdString();
    EXPECT_TRUE(shell.errors[0].contains(QString::fromLocal8Bit(std::strerror(EISDIR))))
        << shell.errors[0].toStdString();
}

TEST_F(MyStuffContentsTest, AnUnreadableSavedPageLeavesTheDefaultItemsToEdit)
{
    ASSERT_TRUE(WriteFile(SavePath(), "this is no page"));
    auto contents = Make();
    EXPECT_EQ(shell.errors.size(), 1);
    // The default items are shown, but the tab does not count as the default page. That is what
    // enables Cut and Delete here and lets an edit keep the other items instead of dropping them
    // all.
    EXPECT_FALSE(contents->IsDefaultPage());
    ASSERT_EQ(contents->GetItemCount(), 3);
    windows.answer = CMyStuffContents::kDelete;
    contents->OnContextMenu(0, 0, 0, -1);
    EXPECT_TRUE(windows.Enabled(CMyStuffContents::kCut));
    EXPECT_EQ(contents->GetItemCount(), 2);
    // The next edit kept the remaining two and wrote them over the bad page.
    auto again = Make();
    EXPECT_FALSE(again->IsDefaultPage());
    EXPECT_EQ(Remotes(*again), QStringList({"Default1.png", "Default2.png"}));
    // Still the one error from the first load: the page written by the delete was read back
    // without another.
    EXPECT_EQ(shell.errors.size(), 1);
}

TEST_F(MyStuffContentsTest, TheContextMenuAndTheInsertCommand)
{
    auto contents = Make();
    // On the default page only Add Files (and Paste, with a picture to paste).
    contents->OnContextMenu(0, 0, 1, -1);
    // Five commands and one separator, which has the id 0 and sits at index 4. The count matters
    // because Enabled() also gives false for a command that is not in the menu.
    ASSERT_EQ(windows.offered.size(), 6u);
    EXPECT_EQ(windows.offered[4].id, 0u);
    EXPECT_FALSE(windows.Enabled(CMyStuffContents::kCut));
    EXPECT_FALSE(windows.Enabled(CMyStuffContents::kCopy));
    EXPECT_FALSE(windows.Enabled(CMyStuffContents::kDelete));
    EXPECT_FALSE(windows.Enabled(CMyStuffContents::kPaste));
    EXPECT_TRUE(windows.Enabled(CMyStuffContents::kAddFiles));
    QGuiApplication::clipboard()->setImage(Solid(5, 5, qRgb(1, 2, 3)));
    contents->OnContextMenu(0, 0, -1, -1);
    EXPECT_TRUE(windows.Enabled(CMyStuffContents::kPaste));

    // Insert My Stuff appends the chosen files; Add Files at an item inserts before it.
    shell.chosen = {File("one/big.png"), File("one/small.png")};
    contents->SetTargetIndex(0);
    EXPECT_TRUE(contents->OnCommand(CMyStuffContents::kInsertMyStuff, 0));
    EXPECT_EQ(shell.askedFilter, imaging::PictureFileFilter());
    shell.chosen = {File("two/other.jpg")};
    contents->OnCommand(CMyStuffContents::kInsertMyStuff, 0);
    EXPECT_EQ(Remotes(*contents), QStringList({"big.png", "small.png", "other.jpg"}));
    windows.answer = CMyStuffContents::kAddFiles;
    contents->OnContextMenu(0, 0, 1, -1);
    EXPECT_TRUE(windows.Enabled(CMyStuffContents::kCut));
    // Add Files used item 1, so other.jpg went in before small.png. The insert command before it
    // had appended.
    EXPECT_EQ(Remotes(*contents), QStringList({"big.png", "other.jpg", "small.png", "other.jpg"}));
    // Cancelled: nothing changes.
    shell.chosen.clear();
    // The answer is still Add Files, but the file list is empty, as after Cancel.
    contents->OnContextMenu(0, 0, 1, -1);
    EXPECT_EQ(contents->GetItemCount(), 4);
    EXPECT_EQ(TreeHash(home), programHash);
}

TEST_F(MyStuffContentsTest, TheFactoryMakesMyStuffContentsForItsKind)
{
    folder_contents::Register();
    std::unique_ptr<CBrowserContents> made = browser_contents::Create(CContentProps(0x906, 0), &site);
    EXPECT_NE(dynamic_cast<CMyStuffContents*>(made.get()), nullptr);
    // The default factory is shared by the whole process, so it is taken out again before other
    // tests run.
    browser_contents::RegisterDefaultFactory({});
}

// The shipped default page: twelve pictures with tooltips, each naming a file that reads.
TEST(ShippedMyStuff, TheDefaultPageHoldsTwelvePicturesThatDecode)
{
    // canonicalPath() gives an empty string if the folder does not exist. The check below then
    // looks for /Browsers/UserDt and the test is skipped.
    const QString content = QDir(QCoreApplication::applicationDirPath() + "/../content").canonicalPath();
    if (!QFileInfo::exists(content + "/Browsers/UserDt"))
        GTEST_SKIP() << "no built content";
    CEnvGuard env;
    env.Set("LATTICA_HOME", QFile::encodeName(content));
    QTemporaryDir user;
    // An empty user folder is put in place of the real one, since a page saved there by whoever
    // runs the test would hide the shipped page.
    paths::CUserFolderOverride folders(user.path());
    CFakeSite site;
    site.rootPage = content + "/Browsers/UserDt";
    CMyStuffContents contents(CContentProps(0x906, 0), &site);
    contents.Populate();
    contents.Show();
    ASSERT_EQ(contents.GetItemCount(), 12);
    for (int i = 0; i < contents.GetItemCount(); ++i) {
        const CFolioObj* item = contents.GetItemObject(i);
        QString tip;
        EXPECT_TRUE(contents.GetTooltip(tip, i, -1)) << i;
        const QString file = item->GetRemoteFileName();
        EXPECT_TRUE(file.startsWith(content + "/ART/MyStuff/")) << file.toStdString();
        if (!QFileInfo::exists(file)) {
            // Packed into the folder's art database.
            EXPECT_TRUE(QFileInfo::exists(content + "/ART/MyStuff/graphics.dat")) << file.toStdString();
            // A picture inside the database is not decoded here; the size checks below cover those
            // that lie in the folder as files.
            continue;
        }
        QImageReader reader(file);
        const QImage image = reader.read();
        EXPECT_FALSE(image.isNull()) << file.toStdString() << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(128, 128)) << file.toStdString();
        EXPECT_EQ(item->GetRemoteFileRect(), CRect(0, 0, 128, 128));
    }
}

} // namespace
