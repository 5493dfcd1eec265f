// The My Stuff tab in the frame's gallery bar, over the shipped content: its default page,
// files dropped on its window added and saved in the per-user data folder. A picture of
// the tab goes to LATTICA_SAVE_SHOTS when it is set.
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/ui/GalleryBar.h"
#include "app/ui/MainFrame.h"
#include "documents/FolioDoc.h"
#include "editor/EditorShell.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "gallery/MyStuffContents.h"
#include "gallery/ui/Browser.h"
#include "gallery/ui/BrowserHost.h"
#include "imaging/PictureTypes.h"
#include "objects/CompoundObject.h"
#include "objects/GraphicObject.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

using namespace app_test;

// Answers the file dialog in place of the frame's shell while it lives.
class CChosenFiles : public IEditorShell {
  public:
    // m_previous is bound before the body installs this object, so it refers to the shell that was
    // in place until then and not to this one. Both the destructor and ReportError() depend on
    // that order.
    explicit CChosenFiles(QStringList files) : m_files(std::move(files)), m_previous(services::EditorShell())
    {
        services::InstallEditorShell(this);
    }
    // Puts the earlier shell back. Only a reference to it is held, so it has to outlive this
    // object, and nested instances have to go in reverse order of creation.
    ~CChosenFiles() override { services::InstallEditorShell(&m_previous); }
    void ReportError(const QString& message) override { m_previous.ReportError(message); }
    QString GetSaveFileName(const QString&, const QString&) override { return {}; }
    bool AskFitOnOneSheet(bool current) override { return current; }
    bool ChooseColor(COLORREF&) override { return false; }
    // Keeps the filter it was asked for, so that a test can compare it afterwards, and returns the
    // same files on each call.
    QStringList GetOpenFileNames(const QString& asked) override
    {
        filter = asked;
        return m_files;
    }
    QString filter;

  private:
    QStringList m_files;
    IEditorShell& m_previous;
};

// Keeps what the tab saves inside the test's own folder by overriding the per-user folder, and
// supplies small pictures to drop or choose.
class MyStuffTabTest : public BuiltContentTest {
  protected:
    void SetUp() override
    {
        BuiltContentTest::SetUp();
        // GTEST_SKIP returns from SetUp() at once, so the test body does not run and m_user stays
        // null. TearDown() still runs then, and resetting a null pointer does nothing.
        if (!QFileInfo::exists(content + QStringLiteral("/Browsers/UserDt")))
            GTEST_SKIP() << "no built content";
        // This has to stand before a test calls Start(), so that the program already sees the
        // overridden folder when it looks for saved items.
        m_user = std::make_unique<paths::CUserFolderOverride>(dir.filePath(QStringLiteral("user")));
    }
    void TearDown() override
    {
        // The base is torn down while the override still holds, so anything it writes on the way
        // out lands in the test's folder. Resetting m_user first would expose the real one.
        BuiltContentTest::TearDown();
        m_user.reset();
    }
    // A picture of the user's own, made on first use.
    QString Picture(const QString& name, QRgb color)
    {
        // The path depends on the name alone. The colour counts only on the first call for a name;
        // later calls return the same path, which is how the checks below get the file name they
        // expect.
        const QString path = dir.filePath(QStringLiteral("pictures/") + name + QStringLiteral(".png"));
        if (!QFileInfo::exists(path)) {
            // QImage::save() does not create missing folders, so the folder is made first.
            QDir().mkpath(QFileInfo(path).path());
            QImage image(128, 96, QImage::Format_RGB32);
            image.fill(color);
            image.save(path);
        }
        return path;
    }

  private:
    std::unique_ptr<paths::CUserFolderOverride> m_user;
};

TEST_F(MyStuffTabTest, TheDefaultPageShowsAndDroppedFilesAreAdded)
{
    ASSERT_TRUE(Start());
    Frame().resize(1024, 768);
    Frame().show();
    Settle();
    auto& bar = *static_cast<CGalleryBar*>(Frame().GalleryBar());
    CMyTabCtrl& tabs = bar.Tabs();
    // The tab is found by its title, not by a fixed position. Without a match the index stays -1
    // and the assertion stops the test before SelectTab() could get it.
    int mine = -1;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        if (tabs.GetBrowser(i)->GetTitle() == QStringLiteral("My Stuff"))
            mine = i;
    ASSERT_GE(mine, 0);
    tabs.SelectTab(mine);
    Settle();
    auto* browser = dynamic_cast<CGalleryBrowser*>(tabs.GetBrowser(mine));
    ASSERT_NE(browser, nullptr);
    auto* contents = dynamic_cast<CMyStuffContents*>(&browser->Host().Contents());
    ASSERT_NE(contents, nullptr);
    EXPECT_TRUE(contents->IsDefaultPage());
    // The default page of the shipped content holds twelve items; a change to that content changes
    // this number.
    EXPECT_EQ(contents->GetItemCount(), 12);
    if (const QString shots = qEnvironmentVariable("LATTICA_SAVE_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(bar.grab().save(shots + QStringLiteral("/mystuff-tab.png")));
    }

    // Two pictures of the user's dropped on the tab window replace the default page.
    QWidget* window = browser->GetWindow();
    ASSERT_NE(window, nullptr);
    // Qt hands drag events only to widgets that accept drops, so the flag is checked before any
    // event is sent.
    EXPECT_TRUE(window->acceptDrops());
    // The events below keep only a pointer to this data, so it has to live until the last of them
    // has been handled.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Picture(QStringLiteral("Cat"), qRgb(200, 120, 40))),
                  QUrl::fromLocalFile(Picture(QStringLiteral("Sun"), qRgb(250, 210, 0)))});
    const QPointF at(5, 5);
    // Both copy and move are offered, and the window has to settle on copy: the user's files stay
    // where they are.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    Settle();
    EXPECT_FALSE(contents->IsDefaultPage());
    ASSERT_EQ(contents->GetItemCount(), 2);
    // Sun was the second URL, so finding it at index 1 shows that the dropped order is kept. The
    // item also names the user's own file as its source.
    EXPECT_EQ(contents->GetItemObject(1)->GetRemoteFileName(),
              Picture(QStringLiteral("Sun"), qRgb(250, 210, 0)));
    EXPECT_TRUE(QFileInfo::exists(contents->GetSavePath()));
    // Shows that the save went through the folder override set in SetUp().
    EXPECT_TRUE(contents->GetSavePath().startsWith(dir.filePath(QStringLiteral("user"))));
    // Text dropped there is refused.
    QMimeData text;
    text.setText(QStringLiteral("words"));
    QDragEnterEvent refused(at.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &refused);
    EXPECT_FALSE(refused.isAccepted());

    // The Insert menu's My Stuff command reaches the current tab, which appends the chosen
    // files (the file dialog answered by a fake shell).
    CChosenFiles chooser({Picture(QStringLiteral("Fish"), qRgb(0, 120, 220))});
    Frame().UpdateCommandUI();
    // Asserted before triggering, so that a disabled command is told apart from one that runs and
    // adds nothing.
    ASSERT_TRUE(Frame().Action(app_commands::kInsertMyStuff)->isEnabled());
    Frame().Action(app_commands::kInsertMyStuff)->trigger();
    Settle();
    EXPECT_EQ(chooser.filter, imaging::PictureFileFilter());
    // Two dropped files and one chosen make three. The new one is last, at index 2, so this time
    // nothing was replaced.
    ASSERT_EQ(contents->GetItemCount(), 3);
    EXPECT_EQ(contents->GetItemObject(2)->GetRemoteFileName(),
              Picture(QStringLiteral("Fish"), qRgb(0, 120, 220)));
    if (const QString shots = qEnvironmentVariable("LATTICA_SAVE_SHOTS"); !shots.isEmpty())
        EXPECT_TRUE(bar.grab().save(shots + QStringLiteral("/mystuff-tab-added.png")));

    // The context menu of the first item: its commands as the menu shows them, and Delete
    // chosen there.
    QStringList shown;
    // Queued before the menu is opened, because an open menu can hold control in its own event
    // loop until it closes. The timer fires once events are processed again, when the menu is the
    // active popup.
    QTimer::singleShot(0, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a popup the list stays empty, and the comparison of the shown commands fails
        // below.
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("&Delete"))
                menu->setActiveAction(action);
        // Return triggers the menu's active action, so Delete has to be made active first. The key
        // goes straight to the menu and needs no keyboard focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &press);
    });
    EXPECT_TRUE(browser->Host().OnItemContextMenu(200, 200, 0, -1));
    Settle();
    EXPECT_EQ(shown, (QStringList{"Cu&t", "&Copy", "&Paste", "&Delete", "-", "&Add Files..."}));
    // Cat, Sun, Fish becomes Sun, Fish: the menu was opened for item 0, so Sun moves up to that
    // index.
    ASSERT_EQ(contents->GetItemCount(), 2);
    EXPECT_EQ(contents->GetItemObject(0)->GetRemoteFileName(),
              Picture(QStringLiteral("Sun"), qRgb(250, 210, 0)));
}

// Two pictures of a page pasted into My Stuff become one group item; the tab's own drag
// of it onto a page places both, as they lay, at the drop point in one step.
TEST_F(MyStuffTabTest, AGroupDraggedOntoAPageBringsItsPicturesToTheDropPoint)
{
    ASSERT_TRUE(StartShown());
    Frame().RunCommand(app_commands::kFileNew);
    Settle();
    CFolioView* view = Frame().GetActiveFolioView();
    ASSERT_NE(view, nullptr);
    CFolioDoc& page = *view->GetDocument();
    // Counted first so that the checks hold whatever a new page starts with. The dropped objects
    // are then expected at indexes before and before + 1.
    const std::size_t before = page.GetObjectList().size();
    const int mine = FindTab(QStringLiteral("My Stuff"));
    ASSERT_GE(mine, 0);
    Bar().Tabs().SelectTab(mine);
    Settle();
    auto* browser = dynamic_cast<CGalleryBrowser*>(Bar().Tabs().GetBrowser(mine));
    ASSERT_NE(browser, nullptr);
    auto* contents = dynamic_cast<CMyStuffContents*>(&browser->Host().Contents());
    ASSERT_NE(contents, nullptr);

    // Both pictures are 30 by 20. Blue's corner lies 60 - 10 = 50 to the right of red's and 40 -
    // 10 = 30 below it, the offset checked after the drop.
    CGraphicObject red(CRect(10, 10, 40, 30));
    red.SetFromBitmap([] {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(qRgb(220, 0, 0));
        return image;
    }());
    CGraphicObject blue(CRect(60, 40, 90, 60));
    blue.SetFromBitmap([] {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(qRgb(0, 0, 220));
        return image;
    }());
    ASSERT_TRUE(CSelectionTransferData({&red, &blue}, nullptr).CopyToClipboard());
    contents->SetTargetIndex(-1);
    ASSERT_TRUE(contents->OnCommand(CMyStuffContents::kPaste, 0));
    Settle();
    // One item for two pictures, and it also took the place of the default page's items.
    ASSERT_EQ(contents->GetItemCount(), 1);
    ASSERT_NE(dynamic_cast<CCompoundObject*>(contents->GetItemObject(0)), nullptr);
    // With the clipboard emptied, the drop can get its pictures only from the gallery item.
    QGuiApplication::clipboard()->clear();

    const QPoint at(150, 120);
    // Set up before BeginDrag(), so that it is in place when the drag starts.
    CDragOntoView drag(*view->viewport(), at);
    browser->Host().BeginDrag(0, -1);
    Settle();
    EXPECT_EQ(drag.drops, 1);
    // The group arrives as its two separate pictures, not as one compound object.
    ASSERT_EQ(page.GetObjectList().size(), before + 2);
    CPoint where(at.x(), at.y());
    // Converts the point in place from view to document coordinates, since object positions are
    // kept in the latter.
    view->ClientToDoc(where);
    EXPECT_EQ(page.GetObjectList()[before]->GetPosition(), CRect(where, CSize(30, 20)));
    EXPECT_EQ(page.GetObjectList()[before + 1]->GetPosition(),
              CRect(CPoint(where.x + 50, where.y + 30), CSize(30, 20)));
    CUndoManager* history = CUndoManager::Of(page);
    ASSERT_NE(history, nullptr);
    // Both pictures went in as a single undo step, so the one Undo() below has to remove both.
    EXPECT_EQ(history->GetCount(), 1);
    if (const QString shots = ShotsFolder(); !shots.isEmpty())
        EXPECT_TRUE(Frame().grab().save(shots + QStringLiteral("/mystuff-group-on-page.png")));
    history->Undo();
    EXPECT_EQ(page.GetObjectList().size(), before);
}

} // namespace
