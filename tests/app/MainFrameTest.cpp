// The main frame as the user meets it: a site made, saved, closed and opened again with
// its windows; the save prompt; the menus of each kind of window; the accelerators; the
// coalesced title; the update pass at rest; the active view under a dialog; deleting,
// renaming and naming pages; a site from a page template.
#include "AppTestSupport.h"
#include "app/ui/ChildFrame.h"

#include "app/AppCommands.h"
#include "app/StartupRules.h"
#include "app/ui/ChildFrame.h"
#include "documents/FolioDoc.h"
#include "editor/ActivePageView.h"
#include "editor/UndoAction.h"
#include "editor/ui/FolioView.h"
#include "objects/BackgroundObject.h"
#include "objects/DrawRect.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <set>

using namespace app_test;
using namespace app_commands;

namespace {

// The titles keep their ampersands, so comparing them checks the mnemonics as well as the names
// and their order.
QStringList MenuTitles(const QMenuBar& bar)
{
    QStringList titles;
    for (QAction* action : bar.actions())
        titles.append(action->text());
    return titles;
}

// Whether the id is an item of one of the menus on show.
bool MenuHolds(CMainFrame& frame, UINT id)
{
    std::vector<SMenuItem> resource = MenuResource(frame.CurrentMenuId());
    const std::vector<UINT> ids = MenuCommandIds(resource);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The actions' state is only as fresh as the last update pass, so one is run before the state is
// read. Tests that read an action directly must call UpdateCommandUI themselves.
bool Enabled(CMainFrame& frame, UINT id)
{
    frame.UpdateCommandUI();
    return frame.Action(id)->isEnabled();
}

// An undo step that changes nothing and reports an empty rectangle both ways. Its name is the part
// that matters, as it turns up in the text of the Undo item.
class CNamedStep : public CUndoAction {
  public:
    explicit CNamedStep(const QString& name) : CUndoAction(name) {}
    CRect Do(CFolioDoc&) override { return CRect(); }
    CRect Undo(CFolioDoc&) override { return CRect(); }
};

} // namespace

class MainFrameTest : public AppTest {};

// Takes one site through its whole life, each stage resting on the one before: the two pages made
// here are the ones expected back after Save As, Close and Open.
TEST_F(MainFrameTest, NewSaveCloseOpenKeepsThePagesAndWindows)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Lattica"));

    Frame().RunCommand(kFileNew);
    Settle();
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Lattica - Untitled"));
    EXPECT_EQ(WindowTitles(), QStringList{QStringLiteral("Page 1")});
    EXPECT_EQ(Frame().GetWebSiteDoc().GetPageStorageName(0), Frame().GetWebSiteDoc().GetHomePage())
        << "the first page is the home page";

    Frame().RunCommand(kNewPage);
    Settle();
    EXPECT_EQ(WindowTitles(), (QStringList{QStringLiteral("Page 1"), QStringLiteral("Page 2")}));

    // The answer is laid down before the command, because the file dialog is asked for while
    // RunCommand runs. The name is given without an extension so that the saved file shows whether
    // one was added.
    dialogs.ChooseFile(Path(QStringLiteral("Demo")));
    Frame().RunCommand(kFileSaveAs);
    Settle();
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("Demo.lsf")))) << "Save As appends the extension";
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Lattica - Demo"));

    Frame().RunCommand(kFileClose);
    Settle();
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Lattica"));
    EXPECT_TRUE(WindowTitles().isEmpty());
    EXPECT_FALSE(Frame().IsSiteOpen());
    EXPECT_EQ(hooks.log.count(QStringLiteral("welcome")), 2) << "start-up and File > Close run the welcome";

    dialogs.ChooseFile(Path(QStringLiteral("Demo.lsf")));
    Frame().RunCommand(kFileOpen);
    Settle();
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Lattica - Demo"));
    EXPECT_EQ(WindowTitles(), (QStringList{QStringLiteral("Page 1"), QStringLiteral("Page 2")}));
    EXPECT_EQ(Frame().GetWebSiteDoc().GetPageCount(), 2);
}

// Closes the main window over a modified site once for each answer to the prompt. Each round
// starts the application anew and destroys it at the end, so no round sees the site or windows of
// another.
TEST_F(MainFrameTest, SavePromptOnClosing)
{
    struct Case {
        QMessageBox::StandardButton answer;
        bool written;
        bool closed;
    };
    const Case cases[] = {
        {QMessageBox::Yes, true, true},
        {QMessageBox::No, false, true},
        {QMessageBox::Cancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(Start());
        // The button's value goes into the file name, so a file written in the Yes round cannot be
        // mistaken for one written under No or Cancel.
        const QString file = Path(QStringLiteral("Prompt%1.lsf").arg(int(c.answer)));
        Frame().RunCommand(kFileNew);
        Settle();
        ASSERT_TRUE(Frame().GetWebSiteDoc().IsModified());
        dialogs.shown.clear();
        dialogs.Answer(c.answer);
        // A file is offered in every round, so a save that wrongly went ahead under No or Cancel
        // would write it and fail the check below.
        dialogs.ChooseFile(file);
        Frame().close();
        Settle();
        ASSERT_FALSE(dialogs.shown.isEmpty());
        EXPECT_TRUE(dialogs.shown.front().contains(QStringLiteral("before closing?")));
        EXPECT_EQ(QFileInfo::exists(file), c.written);
        EXPECT_EQ(Frame().IsSiteOpen(), !c.closed);
        EXPECT_EQ(Frame().isVisible(), !c.closed) << "Cancel keeps the main window";
        // Under No and Cancel the offered file should go unused, so what is left is dropped before
        // the next round. After Cancel the site is still open, which is why the application is
        // destroyed here and not closed.
        dialogs.answers.clear();
        app.reset();
        Settle();
    }
}

// Goes through three situations in one run: no site, a page window, and a window with another kind
// of view. In each it checks which menu is on show and which commands are enabled, since a command
// can be missing from a menu or merely greyed.
TEST_F(MainFrameTest, MenusFollowTheActiveWindow)
{
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    const QStringList frameMenus = {"&File", "&View", "&Web", "&Help"};

    // No site.
    EXPECT_EQ(frame.CurrentMenuId(), kFrameMenu);
    EXPECT_EQ(MenuTitles(*frame.menuBar()), frameMenus) << "the Debug menu is removed without Lattica.ini";
    struct State {
        UINT id;
        bool enabled;
    };
    // The id in the message tells which entry of a table failed, as all entries share one
    // expectation. Enabled runs an update pass for each.
    const auto check = [&](const char* where, std::initializer_list<State> states) {
        for (const State& s : states)
            EXPECT_EQ(Enabled(frame, s.id), s.enabled) << where << " id " << s.id;
    };
    check("no site", {{kFileNew, true},
                      {kFileOpen, true},
                      {kFileClose, false},
                      {kFileSave, false},
                      {kFileSaveAs, false},
                      {kNewPage, true},
                      {kPrintSetup, false},
                      {kViewPlaySounds, true}});
    // These two are absent from the menu without a site, which is more than being disabled.
    EXPECT_FALSE(MenuHolds(frame, kDeletePage));
    EXPECT_FALSE(MenuHolds(frame, kEditUndo));

    // A page window.
    frame.RunCommand(kFileNew);
    Settle();
    EXPECT_EQ(frame.CurrentMenuId(), kPageMenu);
    EXPECT_EQ(MenuTitles(*frame.menuBar()),
              (QStringList{"&File", "&Edit", "&View", "&Insert", "&Object", "Fo&rmat", "&Web", "&Help"}));
    check("page window", {{kFileNew, false},
                          {kFileOpen, false},
                          {kFileClose, true},
                          {kFileSave, true},
                          {kFileSaveAs, true},
                          {kDeletePage, true},
                          {kHighlightLinks, true},
                          {kPrintSetup, true},
                          // Nothing selected: a sound for the page.
                          {kInsertSoundFromFile, true},
                          {kInsertTextFromFile, true},
                          // Justifying needs selected text.
                          {kFormatLeftJustify, false},
                          {kEditUndo, false},
                          {kCloseWindow, true},
                          {kPrintPage, true},
                          {kSavePageAsGraphic, true},
                          // Cut needs a selection.
                          {57635, false},
                          {kPreviewWebSite, true},
                          {kSaveToInternet, true},
                          {kSaveToHardDrive, true},
                          {kSiteProperties, true},
                          // The gallery bar is there: its View item works.
                          {kViewGalleries, true}});
    EXPECT_TRUE(MenuHolds(frame, kDeletePage));
    EXPECT_TRUE(MenuHolds(frame, kInsertTextFromFile));

    // Another kind of window: the preview's menus.
    frame.SetPendingView(new QLabel(QStringLiteral("preview")));
    // The view has to be handed over before the window is built, because the constructor collects
    // it from the frame and clears the pending pointer.
    auto* preview = new CWebChildFrame(frame);
    EXPECT_EQ(frame.GetPendingView(), nullptr) << "the window took the pending view";
    frame.MdiArea()->addSubWindow(preview);
    preview->show();
    frame.MdiArea()->setActiveSubWindow(preview);
    Settle();
    EXPECT_EQ(frame.CurrentMenuId(), kPreviewMenu);
    EXPECT_EQ(MenuTitles(*frame.menuBar()), frameMenus);
    // The view here is a plain label, so the search for a page view finds nothing while the
    // general search still finds a view. Page commands such as Delete Page are disabled in the
    // table below for want of a page view.
    EXPECT_EQ(frame.GetActiveFolioView(), nullptr);
    EXPECT_NE(frame.GetActiveView(false), nullptr);
    check("preview window",
          {{kDeletePage, false}, {kHighlightLinks, false}, {kPrintSetup, true}, {kFileClose, true}});

    // Top-level mnemonics leave Alt+B, Alt+P, Alt+S and Alt+T to the accelerators.
    for (UINT menu : {kFrameMenu, kPageMenu, kPreviewMenu})
        for (const SMenuItem& top : MenuResource(menu)) {
            const QString text = QString::fromLatin1(top.text);
            // The mnemonic is the letter after the ampersand: in "Fo&rmat" the ampersand is at 2,
            // the letter at 3 is r, and its upper case R is not among B, P, S and T. A title
            // without an ampersand gives -1 and stops the test.
            const int amp = text.indexOf(QLatin1Char('&'));
            ASSERT_GE(amp, 0) << text.toStdString();
            EXPECT_FALSE(QStringLiteral("BPST").contains(text.at(amp + 1).toUpper())) << text.toStdString();
        }
}

// Gives the same command a handler at several levels and watches which one runs, then checks that
// the radio-like and the on/off items show the preferences they change.
TEST_F(MainFrameTest, RoutingOrderAndCheckedItems)
{
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    frame.RunCommand(kFileNew);
    Settle();
    // The format toolbar comes before the view, the view before the frame.
    std::vector<QString> ran;
    // The route hands out a pointer to this object, so it must live as long as the route is
    // installed. The route is taken away again below, before the object goes out of scope.
    const SCommandHandler toolbar{[&] { ran.push_back("toolbar"); }, {}};
    frame.SetFrameHandler(kEditUndo, {[&] { ran.push_back("frame"); }, {}});
    frame.RunCommand(kEditUndo);
    EXPECT_TRUE(ran.empty()) << "the page view handles Undo (nothing to undo)";
    // For ids other than Undo the route returns null, which means the toolbar has no handler and
    // the next level is asked.
    frame.SetFormatToolbarRoute([&](UINT id) { return id == kEditUndo ? &toolbar : nullptr; });
    frame.RunCommand(kEditUndo);
    EXPECT_EQ(ran, std::vector<QString>{"toolbar"});
    frame.SetFormatToolbarRoute({});

    CUserPreferences& preferences = CUserPreferences::Instance();
    frame.RunCommand(kHighlightSounds);
    frame.UpdateCommandUI();
    // What is highlighted is a single value, so choosing Sounds unchecks Links without a command
    // of its own.
    EXPECT_EQ(preferences.m_whatToHighlight, 1);
    EXPECT_TRUE(frame.Action(kHighlightSounds)->isChecked());
    EXPECT_FALSE(frame.Action(kHighlightLinks)->isChecked());

    // The test does not assume a starting value: it expects the opposite after one run and the
    // first value after two. The second run also leaves the shared preferences as they were found.
    const int sounds = preferences.m_playSounds;
    frame.RunCommand(kViewPlaySounds);
    frame.UpdateCommandUI();
    EXPECT_EQ(preferences.m_playSounds, sounds ? 0 : 1);
    EXPECT_EQ(frame.Action(kViewPlaySounds)->isChecked(), preferences.m_playSounds != 0);
    frame.RunCommand(kViewPlaySounds);
    EXPECT_EQ(preferences.m_playSounds, sounds);
}

TEST_F(MainFrameTest, UndoTextFollowsThePageHistory)
{
    ASSERT_TRUE(Start());
    Frame().RunCommand(kFileNew);
    Settle();
    CFolioView* view = Frame().GetActiveFolioView();
    ASSERT_NE(view, nullptr);
    // The history is looked up from the document in the active view, so the step added below goes
    // to the page whose Undo item is checked.
    CUndoManager* history = CUndoManager::Of(*view->GetDocument());
    ASSERT_NE(history, nullptr);
    QAction* undo = Frame().Action(kEditUndo);
    Frame().UpdateCommandUI();
    EXPECT_FALSE(undo->isEnabled());
    // Adding the step does not by itself promise a new menu text; the update pass that follows
    // brings the name into the item.
    ASSERT_TRUE(history->AddAction(std::make_unique<CNamedStep>(QStringLiteral("Move")), true));
    Frame().UpdateCommandUI();
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Move\tCtrl-Z"));
    EXPECT_TRUE(undo->isEnabled());
    Frame().RunCommand(kEditUndo);
    Frame().UpdateCommandUI();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(Frame().Action(kEditRedo)->isEnabled());
}

// Follows one page from a single selected object to two and then to none. Aligning needs at least
// two objects, while bringing to front and clearing work with one.
TEST_F(MainFrameTest, ArrangeCommandsFollowTheSelectionAndReachThePageView)
{
    ASSERT_TRUE(Start());
    Frame().RunCommand(kFileNew);
    Settle();
    CFolioView* view = Frame().GetActiveFolioView();
    ASSERT_NE(view, nullptr);
    CFolioDoc& page = *view->GetDocument();
    auto first = std::make_unique<CDrawRect>(CRect(40, 40, 90, 80));
    auto second = std::make_unique<CDrawRect>(CRect(70, 100, 100, 130));
    // The page takes over both objects, so plain pointers are kept for the checks. They are not
    // used once the objects have been cleared from the page.
    CDrawRect* a = first.get();
    CDrawRect* b = second.get();
    page.AddObject(std::move(first));
    page.AddObject(std::move(second));
    // False makes this the whole selection; the true given for the second object below adds it to
    // the first.
    view->Select(a, false);
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().Action(kAlignLeft)->isEnabled());
    EXPECT_TRUE(Frame().Action(kBringToFront)->isEnabled());
    EXPECT_TRUE(Frame().Action(kEditClear)->isEnabled());
    view->Select(b, true);
    Frame().UpdateCommandUI();
    for (UINT id : {kAlignLeft, kAlignRight, kAlignTops, kAlignBottoms, kMakeEqualSize, kSpaceAcross,
                    kSpaceDown, kSendToBack, kMoveForward, kMoveBackward, kEditSelectAll})
        EXPECT_TRUE(Frame().Action(id)->isEnabled()) << id;
    Frame().RunCommand(kAlignLeft);
    // The left edges start at 40 and 70, so they can be equal only if the command reached the page
    // view.
    EXPECT_EQ(b->GetBounds(false).left, a->GetBounds(false).left);
    Frame().RunCommand(kBringToFront);
    // The end of the object list is the front. With two objects the second must be at index 1.
    EXPECT_EQ(page.IndexOf(b), int(page.GetObjectList().size()) - 1);
    Frame().UpdateCommandUI();
    // The text names the latest step, not the alignment before it. The step's name brings its own
    // ampersand into the item, next to that of "&Undo".
    EXPECT_EQ(Frame().Action(kEditUndo)->text(), QStringLiteral("&Undo Send To &Front\tCtrl-Z"));
    Frame().RunCommand(kEditClear);
    EXPECT_TRUE(page.GetObjectList().empty());
}

TEST_F(MainFrameTest, PasteAsBackgroundReachesThePageViewWhenThereIsAPicture)
{
    ASSERT_TRUE(Start());
    Frame().RunCommand(kFileNew);
    Settle();
    CFolioView* view = Frame().GetActiveFolioView();
    ASSERT_NE(view, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("no picture"));
    EXPECT_FALSE(Enabled(Frame(), kEditPasteAsBackground));
    QImage picture(12, 12, QImage::Format_RGB32);
    picture.fill(qRgb(30, 120, 60));
    auto data = std::make_unique<QMimeData>();
    data->setImageData(picture);
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release());
    EXPECT_TRUE(Enabled(Frame(), kEditPasteAsBackground));
    Frame().RunCommand(kEditPasteAsBackground);
    EXPECT_NE(view->GetDocument()->GetBackground().GetStorageKind(), 0);
    // The clipboard outlives this test, so the picture is not left there for the next one.
    QGuiApplication::clipboard()->clear();
}

// Replaces the frame's handler for every id in the table with one that records the id, then
// presses each key. No site is opened, so there is no page view that could take a command before
// the frame.
TEST_F(MainFrameTest, EveryAcceleratorReachesItsCommand)
{
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    const auto& table = Accelerators();
    // The number is fixed on purpose of the check: adding or removing an accelerator must change
    // it here too.
    EXPECT_EQ(table.size(), 53u);
    std::set<int> keys;
    // The combined value holds the key and its modifiers in one number, so the same letter with
    // and without Shift counts as two keys. A second insertion of the same number reports false.
    for (const SAccelerator& a : table)
        EXPECT_TRUE(keys.insert(a.key.toCombined()).second) << "a key maps to one command";

    std::vector<UINT> reached;
    // The keys reach the routing; the format toolbar, which routing asks first, is left out
    // here (its style keys are tested with the toolbar).
    frame.SetFormatToolbarRoute({});
    // The id is copied into the handler because the loop variable is gone by the time a key is
    // pressed, while the list is shared by reference and outlives the loop.
    for (const SAccelerator& a : table)
        frame.SetFrameHandler(a.id, {[&reached, id = a.id] { reached.push_back(id); }, {}});
    frame.UpdateCommandUI();
    // Qt matches a window's shortcuts only while that window is active, so the frame is made
    // active before any key is sent.
    QApplication::setActiveWindow(&frame);
    frame.activateWindow();
    frame.setFocus();

    for (const SAccelerator& a : table) {
        // The list starts empty for each key and is compared as a whole, so a key that runs
        // nothing, the wrong command or the right command twice fails.
        reached.clear();
        QTest::keyClick(&frame, a.key.key(), a.key.keyboardModifiers());
        EXPECT_EQ(reached, std::vector<UINT>{a.id}) << QKeySequence(a.key).toString().toStdString();
    }
}

TEST_F(MainFrameTest, QueuedTitleRefreshesCoalesceAndTheUpdatePassRestsWithoutInput)
{
    ASSERT_TRUE(Start());
    // The counts are compared with a value read beforehand, since starting the application may
    // already have refreshed the title.
    const int before = Frame().TitleUpdateCount();
    for (int i = 0; i < 5; ++i)
        Frame().RefreshTitle(site_services::TitleReason::Saved);
    EXPECT_EQ(Frame().TitleUpdateCount(), before) << "queued, not done at once";
    Settle();
    EXPECT_EQ(Frame().TitleUpdateCount(), before + 1);

    // Activations queue their refreshes the same way.
    Frame().RunCommand(kFileNew);
    Frame().RunCommand(kNewPage);
    Settle();
    const auto windows = Frame().PageWindows();
    ASSERT_EQ(windows.size(), 2u);
    const int beforeActivations = Frame().TitleUpdateCount();
    // The index runs 0, 1, 0, 1, so each call after the first changes the active window. The four
    // calls must still end in one refresh.
    for (int i = 0; i < 4; ++i)
        Frame().MdiArea()->setActiveSubWindow(windows[i % 2]);
    Settle();
    EXPECT_EQ(Frame().TitleUpdateCount(), beforeActivations + 1);

    const int passes = Frame().UpdatePassCount();
    // Half a second with the event loop running would let a pass driven by a timer or by idle
    // processing show itself.
    QTest::qWait(500);
    EXPECT_EQ(Frame().UpdatePassCount(), passes) << "no update pass at rest";

    // Input brings one; so does a menu about to open.
    QTest::keyClick(&Frame(), Qt::Key_Shift);
    Settle();
    // A key click is a press and a release, so the exact number of passes is left open; it only
    // has to grow.
    EXPECT_GT(Frame().UpdatePassCount(), passes);
    const int afterKey = Frame().UpdatePassCount();
    // There is no Settle between this signal and the check: the pass has to run within the signal,
    // so that the menu opens with current states.
    emit Frame().Menus(kFrameMenu).front()->aboutToShow();
    EXPECT_EQ(Frame().UpdatePassCount(), afterKey + 1);
}

TEST_F(MainFrameTest, ActiveViewIsFoundUnderAModalDialog)
{
    ASSERT_TRUE(Start());
    Frame().RunCommand(kFileNew);
    Settle();
    CFolioView* view = Frame().GetActiveFolioView();
    ASSERT_NE(view, nullptr);

    QDialog dialog(&Frame());
    dialog.setModal(true);
    dialog.show();
    // With the dialog as the active window, a search that started from the active window would
    // miss the page view. The dialog is a local object and is destroyed before the frame that is
    // its parent.
    QApplication::setActiveWindow(&dialog);
    Settle();
    EXPECT_EQ(Frame().GetActiveFolioView(), view);
    // The cast gives the address of the interface part of the view, which may differ from that of
    // the view itself.
    EXPECT_EQ(services::ActivePageView(), static_cast<IActivePageView*>(view));
    dialog.hide();
}

TEST_F(MainFrameTest, DeletePageTakesTheViewsPageAfterARename)
{
    ASSERT_TRUE(Start());
    Frame().RunCommand(kFileNew);
    Frame().RunCommand(kNewPage);
    Settle();
    CWebSiteDoc& site = Frame().GetWebSiteDoc();
    CFolioView* view = Frame().GetActiveFolioView();
    ASSERT_NE(view, nullptr);
    // The page is found by its document and not by its title, as the title is about to change.
    const int index = site.FindPageIndexOfDocument(view->GetDocument());
    ASSERT_EQ(site.GetPageTitle(index), QStringLiteral("Page 2"));
    // Renamed without the window title being refreshed yet.
    ASSERT_TRUE(site.RenamePage(QStringLiteral("Page 2"), QStringLiteral("Contact")));

    dialogs.Answer(QMessageBox::Cancel);
    Frame().RunCommand(kDeletePage);
    EXPECT_EQ(site.GetPageCount(), 2) << "Cancel keeps the page";
    ASSERT_FALSE(dialogs.shown.isEmpty());
    // The record of a message box is its title and its text joined by a bar, so this checks both
    // at once.
    EXPECT_TRUE(dialogs.shown.back().startsWith(QStringLiteral("Delete Page|Are you sure")));

    dialogs.shown.clear();
    dialogs.Answer(QMessageBox::Ok);
    Frame().RunCommand(kDeletePage);
    Settle();
    EXPECT_EQ(site.GetPageCount(), 1);
    EXPECT_EQ(site.FindPageByTitle(QStringLiteral("Contact")), -1);
    EXPECT_EQ(WindowTitles(), QStringList{QStringLiteral("Page 1")})
        << "the page's window went without asking";
    // The only box was the question about deleting. A second entry would mean that closing the
    // page's window had asked something too.
    EXPECT_EQ(dialogs.shown.size(), 1);

    // No page view: nothing is asked.
    Frame().PageWindows().front()->close();
    Settle();
    dialogs.shown.clear();
    Frame().ConfirmDeletePage();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(site.GetPageCount(), 1) << "a closed window leaves its page in the site";
}

// The rename changes the site only; the refresh asked for afterwards is queued, and Settle lets it
// bring the new name to the window.
TEST_F(MainFrameTest, PageWindowTitleFollowsRenames)
{
    ASSERT_TRUE(Start());
    Frame().RunCommand(kFileNew);
    Settle();
    ASSERT_TRUE(Frame().GetWebSiteDoc().RenamePage(QStringLiteral("Page 1"), QStringLiteral("Welcome")));
    Frame().RefreshTitle(site_services::TitleReason::Saved);
    Settle();
    EXPECT_EQ(WindowTitles(), QStringList{QStringLiteral("Welcome")});
}

TEST_F(MainFrameTest, PageNamesAreUniqueAndRunOut)
{
    const QStringList taken = {"Page 1", "page 2", "Home"};
    struct Case {
        int number;
        const char* base;
        const char* expected;
    };
    // A number above 0 is tried first and then counted up: from 1, "Page 1" and "page 2" are
    // taken, so "Page 3" is the answer. With 0 the bare name is tried first: "About" is free,
    // while "Home" is taken and becomes "Home 1".
    const Case cases[] = {
        {1, "", "Page 3"}, // letter case does not make a name free
        {4, "", "Page 4"}, // the site's next number
        {0, "Home", "Home 1"},
        {0, "About", "About"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(startup::MakePageName(taken, c.number, QString::fromLatin1(c.base)).value_or("<none>"),
                  QString::fromLatin1(c.expected));

    // Fills every number the search may try, so starting at 1 finds nothing free. The bare "Page"
    // is not in the list, which is why starting at 0 still succeeds.
    QStringList full;
    for (int i = 1; i <= startup::kMaxPageNameTries; ++i)
        full.append(QStringLiteral("Page %1").arg(i));
    EXPECT_FALSE(startup::MakePageName(full, 1).has_value()) << "no taken name is handed out";
    EXPECT_EQ(startup::MakePageName(full, 1, QStringLiteral("Page")), std::nullopt);
    EXPECT_EQ(startup::MakePageName(full, 0).value_or("<none>"), QStringLiteral("Page"));
}

TEST_F(MainFrameTest, OpenTemplateOverAModifiedSiteAsksFirst)
{
    ASSERT_TRUE(Start());
    // A page template on disk.
    const QString templatePath = Path(QStringLiteral("Shapes.pgv"));
    {
        // The block ends the template document's life once it is on disk, so what opens later can
        // come only from the file.
        CFolioDoc page;
        page.AddObject(std::make_unique<CDrawRect>(CRect(10, 10, 90, 60)));
        page.SaveToFile(templatePath);
    }
    Frame().RunCommand(kFileNew);
    Settle();
    ASSERT_TRUE(Frame().GetWebSiteDoc().IsModified());

    dialogs.Answer(QMessageBox::Cancel);
    EXPECT_FALSE(Frame().OpenTemplate(templatePath));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.front().contains(QStringLiteral("before closing?")));
    EXPECT_EQ(WindowTitles(), QStringList{QStringLiteral("Page 1")}) << "Cancel keeps the site";

    dialogs.Answer(QMessageBox::No);
    EXPECT_TRUE(Frame().OpenTemplate(templatePath));
    Settle();
    // The new page gets the bare name and not that of the template file, and the old "Page 1" has
    // gone with its site. The title stays Untitled because the template's path does not become the
    // site's file.
    EXPECT_EQ(WindowTitles(), QStringList{QStringLiteral("Page")});
    CFolioView* view = Frame().GetActiveFolioView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(static_cast<int>(view->GetDocument()->GetObjectList().size()), 1);
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Lattica - Untitled"));

    // A missing template: string 177 with the path.
    dialogs.shown.clear();
    dialogs.Answer(QMessageBox::No);
    EXPECT_FALSE(Frame().OpenTemplate(Path(QStringLiteral("missing.pgv"))));
    ASSERT_FALSE(dialogs.shown.isEmpty());
    // The last box is looked at, since a question about saving may come before the error.
    EXPECT_TRUE(dialogs.shown.back().startsWith(QStringLiteral("Error|Lattica couldn't find the file:")));
    EXPECT_TRUE(dialogs.shown.back().contains(QStringLiteral("missing.pgv")));
}

TEST_F(MainFrameTest, APageWithoutASiteIsNamedAfterItsDocument)
{
    ASSERT_TRUE(Start());
    Frame().RunCommand(kFileNew);
    Settle();
    auto page = std::make_unique<CFolioDoc>();
    // The name is read before the document is moved into the site, as the pointer is empty
    // afterwards.
    const QString oldName = page->GetPageName();
    ASSERT_TRUE(Frame().AddDocToSite(std::move(page), QStringLiteral("OUR CLUB.pgv")));
    ASSERT_TRUE(Frame().AddDocToSite(std::make_unique<CFolioDoc>(), QStringLiteral("our club")));
    Settle();
    const CWebSiteDoc& site = Frame().GetWebSiteDoc();
    ASSERT_EQ(site.GetPageCount(), 3);
    // The extension is dropped and only the first letter stays a capital. The second document
    // gives the same "Our club", which is now taken, so it gets a number.
    EXPECT_EQ(site.GetPageTitle(1), QStringLiteral("Our club"));
    EXPECT_EQ(site.GetPageTitle(2), QStringLiteral("Our club 1")) << "unique in the site";
    EXPECT_NE(site.GetPageStorageName(1), oldName) << "a storage name of its own";
}

TEST_F(MainFrameTest, ProgressBarLiesOnTheStatusBarWhileItLives)
{
    ASSERT_TRUE(Start());
    {
        std::unique_ptr<services::IProgressBar> progress = services::CreateProgressBar(0, 4, 1);
        const QList<QProgressBar*> bars = Frame().statusBar()->findChildren<QProgressBar*>();
        ASSERT_EQ(bars.size(), 1);
        progress->StepIt();
        progress->StepIt();
        EXPECT_EQ(bars.front()->value(), 2);
        EXPECT_EQ(bars.front()->maximum(), 4);
    }
    // The bar must be gone as soon as its owner is destroyed: no events run in between, so a
    // deletion put off to the event loop would fail here.
    EXPECT_TRUE(Frame().statusBar()->findChildren<QProgressBar*>().isEmpty());
}

TEST_F(MainFrameTest, HelpLinksAreGreyedWithoutAHostAndAddressesGoUnchanged)
{
    ASSERT_TRUE(Start());
    // Without the embedded browser the help goes to the desktop's browser.
    app->SetPreviewAvailable(false);
    EXPECT_FALSE(Enabled(Frame(), kOfficialSite)) << "no host in Lattica.ini";
    app->OpenURL(QStringLiteral("a=b=c"), true, true);
    EXPECT_EQ(dialogs.opened, QStringList{QStringLiteral("a=b=c")}) << "one argument, equals signs kept";
    dialogs.opened.clear();
    Frame().RunCommand(kHelp);
    ASSERT_EQ(dialogs.opened.size(), 1);
    EXPECT_TRUE(dialogs.opened.front().endsWith(QStringLiteral("/Help/index.html")));
    EXPECT_TRUE(QFileInfo::exists(dialogs.opened.front()));

    dialogs.shown.clear();
    Frame().RunCommand(kAppAbout);
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("About Lattica")});
    // The tutorial is the help's getting-started page: no CD is asked for.
    dialogs.shown.clear();
    dialogs.opened.clear();
    Frame().RunCommand(kGettingStarted);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(u'\n').toStdString();
    ASSERT_EQ(dialogs.opened.size(), 1);
    EXPECT_TRUE(dialogs.opened.front().endsWith(QStringLiteral("/Help/start.html")));
    Frame().RunCommand(kTipOfTheDay);
    // The frame passes the tip on to the test's hook, whose log shows that it was asked for.
    EXPECT_EQ(hooks.log.back(), QStringLiteral("tip of the day"));
    EXPECT_EQ(startup::RedirectUrl(QStringLiteral("www.example.org"), QStringLiteral("lafaq")),
              QStringLiteral("https://www.example.org/web/redirect?target_id=lafaq&prod_id=70824"));
}

// Needs no application, as the helpers work on plain paths. Only the last extension counts, in any
// letter case: "Demo.lsf.bak" gets a further ".lsf", and so does "Shapes.PGV", though it is
// recognised as a page template. Kind 0 stands for no template found.
TEST(SiteFiles, ExtensionInAnyLetterCase)
{
    struct Case {
        const char* typed;
        const char* saved;
        UINT kind;
    };
    const Case cases[] = {
        {"/x/Demo", "/x/Demo.lsf", 0},
        {"/x/Demo.lsf", "/x/Demo.lsf", doc_templates::kSiteTemplate},
        {"/x/Demo.LSF", "/x/Demo.LSF", doc_templates::kSiteTemplate},
        {"/x/Demo.lsf.bak", "/x/Demo.lsf.bak.lsf", 0},
        {"/x/Shapes.PGV", "/x/Shapes.PGV.lsf", doc_templates::kPageTemplate},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        EXPECT_EQ(doc_templates::WithSiteExtension(typed), QString::fromLatin1(c.saved));
        const SDocTemplate* kind = doc_templates::FindByExtension(typed);
        EXPECT_EQ(kind ? kind->resourceId : 0u, c.kind) << c.typed;
    }
    // The dialogs' filter lists site files whatever the case of their extension.
    QTemporaryDir dir;
    for (const char* name : {"a.lsf", "b.LSF", "c.Lsf", "d.pgv"})
        WriteFile(dir.filePath(QString::fromLatin1(name)), "x");
    const QString filter = doc_templates::SiteFileFilter();
    // Takes what lies between the opening parenthesis and the last character, so "Name (*.x)"
    // gives "*.x". This relies on the filter being one name with one pattern in parentheses at its
    // end.
    const QString pattern = filter.mid(filter.indexOf('(') + 1).chopped(1);
    EXPECT_EQ(QDir(dir.path()).entryList({pattern}, QDir::Files, QDir::Name),
              (QStringList{"a.lsf", "b.LSF", "c.Lsf"}));
}

TEST_F(MainFrameTest, NewPageWindowsOpenInsideTheWindowArea)
{
    ASSERT_TRUE(Start());
    Frame().resize(900, 600);
    Frame().RunCommand(kFileNew);
    Settle();
    for (int i = 0; i < 4; ++i) {
        Frame().RunCommand(kNewPage);
        Settle();
    }
    auto* area = Frame().findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    // Windows in the area are placed relative to its viewport, so the rectangle to stay within
    // starts at 0, 0 and not at the area's place in the frame.
    const QRect inside(QPoint(0, 0), area->viewport()->size());
    // File > New makes the first window and the loop four more. Several are needed, as an offset
    // that grew with each new window would show only after some of them.
    ASSERT_EQ(area->subWindowList().size(), 5);
    for (QMdiSubWindow* window : area->subWindowList())
        EXPECT_TRUE(inside.contains(window->geometry()))
            << window->windowTitle().toStdString() << " at " << window->geometry().x() << ","
            << window->geometry().y() << " in " << inside.width() << "x" << inside.height();
}
