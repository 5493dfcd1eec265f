// The page list in the main window: it follows the site, opens, renames and marks pages.
#include "AppTestSupport.h"
#include "app/AppCommands.h"
#include "app/ui/PageListBar.h"
#include "app/ui/ToolBars.h"
#include "documents/FolioDoc.h"
#include "editor/ui/FolioView.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {

using namespace app_test;
using namespace app_commands;

// Drives the page list bar of a running main window and checks that its items, the site's page
// titles and the active page window agree. Most input is given by emitting the list's own signals,
// with real mouse and key events where focus or hit testing matters. Tests settle after an action
// that opens or closes windows, and call UpdateCommandUI before they read enabled or checked
// states. The program's saved bar layout outlasts a single test, so the test that changes it puts
// it back.
class PageListTest : public AppTest {
  protected:
    // A new site with pages "Page 1" (home) and "Page 2".
    void StartWithTwoPages()
    {
        ASSERT_TRUE(Start());
        Frame().RunCommand(kFileNew);
        Frame().RunCommand(kNewPage);
        Settle();
        Frame().UpdateCommandUI();
    }
    // Looked up through the frame on each call instead of being kept, since one test destroys the
    // program and starts it again.
    CPageListBar& Bar() { return Frame().PageListBar(); }
    CWebSiteDoc& Site() { return Frame().GetWebSiteDoc(); }
    QStringList Items() { return Bar().PageTitles(); }
    QStringList SiteTitles()
    {
        QStringList titles;
        for (int i = 0; i < Site().GetPageCount(); ++i)
            titles.append(Site().GetPageTitle(i));
        return titles;
    }
    int ActivePage()
    {
        CFolioView* view = Frame().GetActiveFolioView();
        // -1 stands for no active page window, so it can't be mistaken for a page index.
        return view ? Site().FindPageIndexOfDocument(view->GetDocument()) : -1;
    }
    void CloseAllWindows()
    {
        for (CChildFrame* window : Frame().PageWindows())
            window->close();
        Settle();
        Frame().UpdateCommandUI();
    }
};

TEST_F(PageListTest, TheListFollowsTheSite)
{
    StartWithTwoPages();
    EXPECT_EQ(Items(), (QStringList{"Page 1", "Page 2"}));
    EXPECT_EQ(Bar().MarkedHomePage(), 0);
    EXPECT_TRUE(Bar().List()->isEnabled());

    // The Add Page button adds one.
    Bar().AddPageButton()->click();
    Settle();
    EXPECT_EQ(Items(), (QStringList{"Page 1", "Page 2", "Page 3"}));

    // The answer is queued first because the save question comes up while CloseWebSite is still
    // running.
    dialogs.Answer(QMessageBox::No);
    ASSERT_TRUE(Frame().CloseWebSite(false));
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Items().isEmpty());
    EXPECT_FALSE(Bar().List()->isEnabled());
    EXPECT_FALSE(Bar().SitePropertiesButton()->isEnabled());
}

TEST_F(PageListTest, NamesTakenInAnyCaseAreSkipped)
{
    StartWithTwoPages();
    // Empties the bar only, so the names below are tried against two known items: "page 1" at
    // index 0 and "PAGE 3" at index 1.
    Bar().DeleteAllPages();
    Bar().InsertPage("page 1", CPageListBar::kPageImage);
    Bar().InsertPage("PAGE 3", CPageListBar::kPageImage);
    // Number 1 is taken by "page 1", so 2 is given; 3 is taken by "PAGE 3", so 4 is given. A
    // wished name that is taken gets a number added: "Page 3" becomes "Page 3 1". The value_or
    // turns a missing name into a plain mismatch instead of an exception.
    EXPECT_EQ(Bar().MakePageName(1).value_or("-"), "Page 2");
    EXPECT_EQ(Bar().MakePageName(3).value_or("-"), "Page 4");
    EXPECT_EQ(Bar().MakePageName(0, "Page 3").value_or("-"), "Page 3 1");
    // The second argument is the item left out of the comparison. Index 0 is "page 1" itself, so
    // the name is free for it; with index 1 or with -1, which leaves out no item, it is taken.
    EXPECT_TRUE(Bar().IsNameUnique("Page 1", 0));
    EXPECT_FALSE(Bar().IsNameUnique("Page 1", 1));
    EXPECT_FALSE(Bar().IsNameUnique("Page 1", -1));
}

TEST_F(PageListTest, RenamingThroughTheLabel)
{
    StartWithTwoPages();
    // The rows run in order on one site, so each starts from the titles the earlier ones left:
    // "PAGE 1" is accepted while page 0 is still "Page 1", and page 1 is "Page 2" until the last
    // row.
    struct Case {
        int index;
        const char* text;
        const char* expectedTitle; // of the page at the index afterwards
        bool message;
    } cases[] = {
        {0, "Page 1", "Page 1", false}, // unchanged
        {0, "", "Page 1", false},       // an emptied label is silent
        {0, "page 2", "Page 1", true},  // another page's name in other case
        {0, "PAGE 1", "PAGE 1", false}, // its own name in other case is free
        {1, "Contact", "Contact", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs.shown.clear();
        // Compared only in the "Contact" row: page 1 was made last and has the active window, so
        // its new name has to reach the window titles.
        const int titleUpdates = Frame().TitleUpdateCount();
        emit Bar().List()->LabelEdited(c.index, QString::fromLatin1(c.text));
        Settle();
        EXPECT_EQ(Site().GetPageTitle(c.index), c.expectedTitle);
        EXPECT_EQ(Items(), SiteTitles());
        // An assertion, not an expectation, because front() on an empty list would be undefined.
        ASSERT_EQ(dialogs.shown.size(), c.message ? 1 : 0);
        if (c.message)
            EXPECT_TRUE(
                dialogs.shown.front().endsWith("The name you entered is already used by another page. Each "
                                               "page must have a unique name. Enter a name for this page "
                                               "that is unique."));
        if (QString::fromLatin1(c.text) == c.expectedTitle && c.index == 1)
            EXPECT_GT(Frame().TitleUpdateCount(), titleUpdates);
    }
}

TEST_F(PageListTest, RightClickSetsAndClearsTheHomePage)
{
    StartWithTwoPages();
    // The site keeps its home page by storage name, not by title or index, so the checks compare
    // storage names.
    ASSERT_EQ(Site().GetHomePage(), Site().GetPageStorageName(0));
    emit Bar().List()->PageRightClicked(1);
    EXPECT_EQ(Site().GetHomePage(), Site().GetPageStorageName(1));
    EXPECT_EQ(Bar().MarkedHomePage(), 1);
    EXPECT_EQ(ActivePage(), 1);
    // Right-clicking the home page clears it: the site then treats its first page as home.
    emit Bar().List()->PageRightClicked(1);
    EXPECT_TRUE(Site().GetHomePage().isEmpty());
    EXPECT_EQ(Bar().MarkedHomePage(), 0);
    // Page 0 carries the mark here only because no home page is stored. The click therefore stores
    // its name instead of clearing it: what counts is the stored name, not the mark.
    emit Bar().List()->PageRightClicked(0);
    EXPECT_EQ(Site().GetHomePage(), Site().GetPageStorageName(0));
    EXPECT_EQ(Bar().MarkedHomePage(), 0);
}

TEST_F(PageListTest, AClickOpensThePageAndTheSelectionFollowsTheWindow)
{
    StartWithTwoPages();
    // Page 2 was made last and its window is active, so row 1 is the selected one.
    EXPECT_EQ(Bar().List()->selectedItems().size(), 1);
    EXPECT_EQ(Bar().List()->currentRow(), 1);

    CloseAllWindows();
    // With no window there is no active page: nothing is selected and Delete Page is off, while
    // Add Page needs no page and stays on.
    EXPECT_TRUE(Bar().List()->selectedItems().isEmpty());
    EXPECT_FALSE(Bar().DeletePageButton()->isEnabled());
    EXPECT_TRUE(Bar().AddPageButton()->isEnabled());

    emit Bar().List()->PageClicked(0);
    Settle();
    Frame().UpdateCommandUI();
    EXPECT_EQ(ActivePage(), 0);
    EXPECT_EQ(Frame().PageWindows().size(), 1u);
    EXPECT_EQ(Bar().List()->currentRow(), 0);
    EXPECT_TRUE(Bar().DeletePageButton()->isEnabled());

    // A real click on the second item.
    const QRect second = Bar().List()->visualItemRect(Bar().List()->item(1));
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list widget itself.
    QTest::mouseClick(Bar().List()->viewport(), Qt::LeftButton, {}, second.center());
    Settle();
    EXPECT_EQ(ActivePage(), 1);
}

TEST_F(PageListTest, DeletingAPageRemovesItsOwnItem)
{
    StartWithTwoPages();
    // Titles that differ only in letter case, as an old site file may hold.
    ASSERT_TRUE(Site().NewPage("Home"));
    ASSERT_TRUE(Site().NewPage("home"));
    Settle();
    // The two pages were added to the site directly, so the frame is told of an opened site before
    // the list is used. "home", at index 3, is the active page.
    Frame().OnSiteOpened();
    ASSERT_EQ(ActivePage(), 3);
    Frame().UpdateCommandUI();
    dialogs.Answer(QMessageBox::Ok);
    Bar().DeletePageButton()->click();
    Settle();
    // A search by title that ignores case would have removed the item "Home" at index 2; the one
    // that has to go is "home" at index 3.
    EXPECT_EQ(SiteTitles(), (QStringList{"Page 1", "Page 2", "Home"}));
    EXPECT_EQ(Items(), SiteTitles());

    // Deleting the home page marks the first page, which the site now treats as home.
    emit Bar().List()->PageRightClicked(1);
    ASSERT_EQ(Bar().MarkedHomePage(), 1);
    dialogs.Answer(QMessageBox::Ok);
    // Deletes the active page, which is "Page 2": the right click above made it active as well as
    // home.
    Frame().ConfirmDeletePage();
    EXPECT_EQ(Items(), (QStringList{"Page 1", "Home"}));
    EXPECT_EQ(Bar().MarkedHomePage(), 0);
}

TEST_F(PageListTest, OnTheTopEdgeTheButtonsStackLeftOfTheList)
{
    StartWithTwoPages();
    Bar().DockTo(CFODockedBar::kTop, true);
    EXPECT_GE(Bar().height(), 40);
    const QRect sp = Bar().SitePropertiesButton()->geometry();
    const QRect add = Bar().AddPageButton()->geometry();
    const QRect del = Bar().DeletePageButton()->geometry();
    // Equal x values put the buttons in one column, and the strict comparisons of bottom and top
    // below show that they don't overlap.
    EXPECT_EQ(sp.x(), add.x());
    EXPECT_EQ(add.x(), del.x());
    EXPECT_LT(sp.bottom(), add.top());
    EXPECT_LT(add.bottom(), del.top());
    // QRect::right() is the last pixel inside, x + width - 1. Adding 1 gives the first pixel past
    // the button, and 2 more are the gap: a button at x 3 with width 20 ends at 22, so the list
    // starts at 25.
    EXPECT_EQ(Bar().List()->x(), sp.right() + 1 + 2);
    EXPECT_GE(Bar().List()->height(), 40);
    EXPECT_LE(del.bottom(), Bar().height());

    Bar().DockTo(CFODockedBar::kLeft, true);
    // On a side edge the bar is as wide as a button plus a margin of 7 on the left; the layout
    // test expects 8 on the right.
    EXPECT_EQ(Bar().width(), Bar().ButtonSize().cx + 7);
    EXPECT_LT(Bar().List()->geometry().bottom(), Bar().AddPageButton()->y());
}

TEST_F(PageListTest, PromptsOverTheListButtonsAndCloseBox)
{
    StartWithTwoPages();
    const struct {
        QWidget* widget;
        const char* prompt;
    } cases[] = {
        {Bar().List()->viewport(),
         "Click on page to display it, slowly  click twice to rename a page, right click to set Home Page"},
        {Bar().AddPageButton(), "Press this to add a page to the current web site"},
        {Bar().SitePropertiesButton(), "Press this to edit the web site's properties"},
        {Bar().DeletePageButton(), "Press this to delete the active page from the web site"},
        {reinterpret_cast<QWidget*>(Bar().CloseButton()), "Press this to hide the Page List."},
    };
    for (const auto& c : cases) {
        QTest::mouseMove(c.widget, QPoint(3, 3));
        QEvent enter(QEvent::Enter);
        // The Enter event is sent directly, so the prompt doesn't depend on the platform making
        // one from the simulated move.
        QApplication::sendEvent(c.widget, &enter);
        EXPECT_EQ(Frame().Prompt(), c.prompt);
    }
}

TEST_F(PageListTest, TheLabelEditorKeepsItsKeys)
{
    StartWithTwoPages();
    // Key handling and focus need a shown, active window; otherwise the label editor may not get
    // the focus set below.
    Frame().show();
    Frame().activateWindow();
    QApplication::setActiveWindow(&Frame());
    CPageList* list = Bar().List();
    list->editItem(list->item(0));
    // The line edit exists only while a label is being edited, so it can be found only after
    // editItem.
    auto* editor = list->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Home);
    EXPECT_EQ(editor->cursorPosition(), 0);
    QTest::keyClick(editor, Qt::Key_End);
    // 6 is the length of "Page 1", so the cursor stands after the last character.
    EXPECT_EQ(editor->cursorPosition(), 6);
    editor->setSelection(0, 4);
    // The first four characters are selected, so "Page" on the clipboard shows that the editor
    // handled Ctrl+C itself.
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Page");
    // End also drops the selection. Without it the "x" would replace "Page" instead of being
    // appended.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, "x");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Site().GetPageTitle(0), "Page 1x");
    EXPECT_EQ(Items().front(), "Page 1x");
}

TEST_F(PageListTest, ViewPageListHidesAndShowsTheBar)
{
    StartWithTwoPages();
    QAction* action = Frame().Action(kViewPageList);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isChecked());
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::ALT | Qt::Key_P));
    // Kept to show that hiding and showing again brings the bar back at the same size.
    const QSize size = Bar().size();
    Frame().RunCommand(kViewPageList);
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Bar().IsBarShown());
    EXPECT_FALSE(action->isChecked());
    Frame().RunCommand(kViewPageList);
    EXPECT_EQ(Bar().size(), size);
    // The gallery bar's View item is its own: the page list's leaves it alone.
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().Action(kViewGalleries)->isEnabled());
    EXPECT_TRUE(Frame().Action(kViewGalleries)->isChecked());
}

TEST_F(PageListTest, TheLayoutReturnsAtTheNextStart)
{
    ASSERT_TRUE(Start());
    Bar().DockTo(CFODockedBar::kRight, true);
    Frame().RunCommand(kViewPageList);
    Frame().MainToolBar().hide();
    // Has to come before app.reset(), so that the side, the hidden page list and the hidden main
    // tool bar are stored for the second start.
    Frame().SaveBarLayout();
    EXPECT_EQ(CUserPreferences::Instance().ReadBarSide("PageList"), CFODockedBar::kRight);

    // Destroys the frame with its bars; Bar() and Frame() below refer to those of the new program.
    app.reset();
    Settle();
    ASSERT_TRUE(Start());
    EXPECT_EQ(Bar().GetDockSide(), CFODockedBar::kRight);
    EXPECT_FALSE(Bar().IsBarShown());
    EXPECT_TRUE(Frame().MainToolBar().isHidden());
    EXPECT_FALSE(Frame().FormatToolBar().isHidden());
    Frame().RunCommand(kViewPageList);
    EXPECT_EQ(Bar().width(), Bar().ButtonSize().cx + 8) << "shown at the right edge's size";

    // Back to the first start's layout for the tests that follow.
    Bar().DockTo(CFODockedBar::kTop, true);
    Frame().MainToolBar().show();
    // Saved again because the stored layout, not just the open window, is what later starts read.
    Frame().SaveBarLayout();
}

} // namespace
