// The welcome window: previews that follow the mouse over the buttons, a disabled button
// that stays put, the recent-site lines and their entries, and the choices carried out
// through the host once the window is closed.
#include "AppTestSupport.h"
#include "StartupFixtures.h"

#include "app/ui/SharedDialogs.h"

#include <QCursor>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

using namespace app_test;
using namespace startup_test;

namespace {

// Whether the window shows that picture in its preview rectangle.
bool ShowsPreview(CWelcomeDlg& dialog, int index)
{
    // QImage's equality also compares the pixel format, so both sides are brought to RGB32 before
    // they are compared.
    const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage area = shot.copy(dialog.PreviewRect());
    return area == dialog.PreviewPicture(index).convertToFormat(QImage::Format_RGB32);
}

QPoint Centre(QWidget* widget)
{
    return widget->rect().center();
}

// Whether the button shows the picture of that state (compared inside its rounded corners).
bool ShowsPicture(CHoverButton& button, CHoverButton::State state)
{
    // Six pixels are cut from each side of both images, so what the window paints behind the
    // corners has no effect. The same rectangle serves both, which requires the picture to be as
    // large as the button.
    const QRect inside = button.rect().adjusted(6, 6, -6, -6);
    const QImage shot = button.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(inside);
    return shot == button.Picture(state).convertToFormat(QImage::Format_RGB32).copy(inside);
}

// Shows the window with the mouse over none of its buttons (the pointer stays where an
// earlier window left it).
void ShowWithMouseAside(CWelcomeDlg& dialog)
{
    QCursor::setPos(QPoint(0, 0));
    dialog.show();
    // ASSERT_TRUE returns from this helper only. If the window is never exposed, the move below is
    // skipped, the test is marked failed, and the caller still runs on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseMove(&dialog, QPoint(300, 385));
}

// Googletest builds a new fixture for each test, so the queued handlers, the recent sites and the
// log start afresh each time. Inside one test they carry over from one dialog to the next, which
// is why the loops clear the log.
class WelcomeDlgTest : public ::testing::Test {
  protected:
    // Each handler given to Then plays the user in one modal dialog, in the order queued, and its
    // return value ends that dialog. It has to be queued before the call that opens the dialog.
    CFakeDialogs dialogs;
    // The recent sites must be filled in before a dialog is constructed on this host. The log then
    // tells which choice was carried out, as in "new" or "site " with the path.
    CFakeWelcomeHost host;
};

TEST_F(WelcomeDlgTest, PreviewFollowsTheMouseFromButtonToButton)
{
    CWelcomeDlg dialog(host, nullptr);
    ShowWithMouseAside(dialog);
    EXPECT_EQ(dialog.size(), QSize(600, 400));
    EXPECT_TRUE(ShowsPreview(dialog, 0));

    CHoverButton* newSite = dialog.Button(CWelcomeDlg::kNewSiteId);
    CHoverButton* openSite = dialog.Button(CWelcomeDlg::kOpenSiteId);
    // What the window shows at each step, seen as each button tells it.
    QList<int> seen;
    // Adds the number from kPreviews for every picture that matches, not just the first. Two equal
    // pictures would therefore add an extra entry and fail the comparison of the whole list.
    const auto look = [&] {
        for (int index = 0; index < 5; ++index)
            if (ShowsPreview(dialog, index))
                seen.append(CWelcomeDlg::kPreviews[index]);
    };
    // Qt calls the slots of a signal in the order of connection. Being connected after the dialog
    // was constructed, look runs after any slot connected there and sees the preview already
    // changed.
    QObject::connect(newSite, &CHoverButton::Entered, &dialog, look);
    QObject::connect(newSite, &CHoverButton::Left, &dialog, look);
    QObject::connect(openSite, &CHoverButton::Entered, &dialog, look);

    QTest::mouseMove(newSite, Centre(newSite));
    EXPECT_EQ(newSite->GetState(), CHoverButton::kOver);
    QTest::mouseMove(openSite, Centre(openSite));
    EXPECT_EQ(newSite->GetState(), CHoverButton::kUp);
    EXPECT_EQ(openSite->GetState(), CHoverButton::kOver);
    // One entry for each signal: 473 on entering New site, 474 on leaving it, 472 on entering Open
    // site. The leaving has to come before the next entering; the other way round, the final
    // preview would be the one for no button.
    EXPECT_EQ(seen, (QList<int>{473, 474, 472}));
    EXPECT_EQ(dialog.PreviewIndex(), 4);

    // The other two: Open template and Open recent.
    const std::pair<int, int> others[] = {{CWelcomeDlg::kOpenTemplateId, 3}, {CWelcomeDlg::kOpenRecentId, 1}};
    // Without a recent site Open recent would be disabled and show no preview. The first dialog
    // was built with an empty list, so a second one is needed.
    host.recent = {QStringLiteral("/s/a.lsf")};
    dialog.hide();
    CWelcomeDlg withRecent(host, nullptr);
    ShowWithMouseAside(withRecent);
    for (const auto& [id, index] : others) {
        CHoverButton* button = withRecent.Button(id);
        QTest::mouseMove(button, Centre(button));
        EXPECT_TRUE(ShowsPreview(withRecent, index)) << id;
    }
    // Cancel shows no preview.
    CHoverButton* cancel = withRecent.Button(CWelcomeDlg::kCancelId);
    QTest::mouseMove(cancel, Centre(cancel));
    EXPECT_EQ(cancel->GetState(), CHoverButton::kOver);
    // The mouse comes here straight from Open recent, so this also checks that picture 1 has given
    // way to picture 0 again.
    EXPECT_TRUE(ShowsPreview(withRecent, 0));
}

TEST_F(WelcomeDlgTest, ButtonStatesFollowTheMouseButton)
{
    CWelcomeDlg dialog(host, nullptr);
    ShowWithMouseAside(dialog);
    CHoverButton* newSite = dialog.Button(CWelcomeDlg::kNewSiteId);
    QTest::mouseMove(newSite, Centre(newSite));
    QTest::mousePress(newSite, Qt::LeftButton, {}, Centre(newSite));
    EXPECT_EQ(newSite->GetState(), CHoverButton::kDown);
    EXPECT_EQ(dialog.PreviewIndex(), 0) << "leaving the over state says the mouse left";
    EXPECT_TRUE(ShowsPicture(*newSite, CHoverButton::kDown));
    QTest::mouseRelease(newSite, Qt::LeftButton, {}, Centre(newSite));
    // The pointer is still over the button, yet the state after the release is up, not over.
    EXPECT_EQ(newSite->GetState(), CHoverButton::kUp);
    EXPECT_EQ(dialog.result(), CWelcomeDlg::kResultNewSite);
}

TEST_F(WelcomeDlgTest, DisabledButtonKeepsItsPictureAndSaysNothing)
{
    CWelcomeDlg dialog(host, nullptr);
    ShowWithMouseAside(dialog);
    CHoverButton* recent = dialog.Button(CWelcomeDlg::kOpenRecentId);
    ASSERT_FALSE(recent->isEnabled()) << "no recent sites";
    // The spies start only once the window is shown, so they count just the signals of the steps
    // below.
    QSignalSpy entered(recent, &CHoverButton::Entered);
    QSignalSpy left(recent, &CHoverButton::Left);
    QTest::mouseMove(recent, Centre(recent));
    QTest::mousePress(recent, Qt::LeftButton, {}, Centre(recent));
    QTest::mouseRelease(recent, Qt::LeftButton, {}, Centre(recent));
    // Setting the state directly must be refused as well, not only the mouse events that Qt holds
    // back from a disabled widget.
    recent->SetState(CHoverButton::kOver);
    EXPECT_EQ(recent->GetState(), CHoverButton::kDisabled);
    EXPECT_EQ(entered.count() + left.count(), 0);
    EXPECT_EQ(dialog.PreviewIndex(), 0);
    EXPECT_TRUE(ShowsPicture(*recent, CHoverButton::kDisabled));
    EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(WelcomeDlgTest, RecentLinesAndTheEntryEachOpens)
{
    struct Case {
        QString path;
        QString line;
    };
    // The line is the part after the last slash or backslash, up to ".lsf" in either letter case.
    // What follows ".lsf" is dropped too, so "relative.lsf.bak" gives "relative", while a path
    // without it gives an empty text.
    const Case lines[] = {
        {"/home/u/Sites/Family.lsf", "Family"},
        {"C:\\Sites\\Family.lsf", "Family"},
        {"/s/x.LSF", "x"},
        {"/s/y.txt", ""},
        {"/s/dotted.name.lsf", "dotted.name"},
        {"relative.lsf.bak", "relative"},
    };
    for (const Case& c : lines)
        EXPECT_EQ(CWelcomeDlg::RecentLineText(c.path), c.line) << c.path.toStdString();

    // Five entries give four lines: the empty entry is left out, but "/s/y.txt" keeps a line with
    // no text. Two lines read "Family", so only the full path in the log can tell which entry was
    // opened.
    host.recent = {"/home/u/Sites/Family.lsf", "", "C:\\Sites\\Family.lsf", "/s/x.LSF", "/s/y.txt"};
    dialogs.Then([](QDialog& d) {
        auto& welcome = dynamic_cast<CWelcomeDlg&>(d);
        welcome.show();
        QListWidget* list = welcome.RecentList();
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->item(i)->text());
        EXPECT_EQ(texts, (QStringList{"Family", "Family", "x", ""}));
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_TRUE(list->isEnabled());
        EXPECT_TRUE(welcome.Button(CWelcomeDlg::kOpenRecentId)->isEnabled());
        // The second line is the third entry: the empty one has no line.
        const QRect line = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line.center());
        // The double click has already set the result; handing it back lets DoModal carry out that
        // choice.
        return welcome.result();
    });
    CWelcomeDlg dialog(host, nullptr);
    EXPECT_TRUE(dialog.DoModal());
    // Row 1 has to lead to entry 2. Using the row directly as an index into the recent sites would
    // pick the empty entry.
    EXPECT_EQ(host.log, QStringList{QStringLiteral("site C:\\Sites\\Family.lsf")});
}

TEST_F(WelcomeDlgTest, EmptyRecentListIsDisabledAndDoubleClickDoesNothing)
{
    host.recent = {QString(), QString()};
    dialogs.Then([](QDialog& d) {
        auto& welcome = dynamic_cast<CWelcomeDlg&>(d);
        welcome.show();
        EXPECT_EQ(welcome.RecentList()->count(), 0);
        EXPECT_FALSE(welcome.RecentList()->isEnabled());
        EXPECT_FALSE(welcome.Button(CWelcomeDlg::kOpenRecentId)->isEnabled());
        QTest::mouseDClick(welcome.RecentList()->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
        // QAbstractButton::click does nothing on a disabled button, so the result stays 0.
        welcome.Button(CWelcomeDlg::kOpenRecentId)->click();
        EXPECT_EQ(welcome.result(), 0);
        return int(QDialog::Rejected);
    });
    CWelcomeDlg dialog(host, nullptr);
    // DoModal returns true even when the window is cancelled, so its return value does not tell
    // the choices apart; the log does.
    EXPECT_TRUE(dialog.DoModal());
    EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(WelcomeDlgTest, EachButtonEndsWithItsChoice)
{
    struct Case {
        int id;
        QStringList log;
    };
    const Case cases[] = {
        {CWelcomeDlg::kNewSiteId, {"new"}},
        {CWelcomeDlg::kOpenSiteId, {"open"}},
        {CWelcomeDlg::kCancelId, {}},
    };
    // Each round builds its own dialog, so no result or button state is left from the choice
    // before.
    for (const Case& c : cases) {
        host.log.clear();
        dialogs.Then([id = c.id](QDialog& d) {
            auto& welcome = dynamic_cast<CWelcomeDlg&>(d);
            welcome.show();
            CHoverButton* button = welcome.Button(id);
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            return welcome.result();
        });
        CWelcomeDlg dialog(host, nullptr);
        EXPECT_TRUE(dialog.DoModal());
        EXPECT_EQ(host.log, c.log) << c.id;
    }
    // Enter presses New site, the default.
    host.log.clear();
    // The key goes to the dialog, not to a button: QDialog answers Return by clicking its default
    // button.
    dialogs.Then([](QDialog& d) {
        d.show();
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    });
    CWelcomeDlg dialog(host, nullptr);
    dialog.DoModal();
    EXPECT_EQ(host.log, QStringList{"new"});
}

// The template dialog opens inside the click on Open template, while the welcome window's handler
// is still running. The handlers are therefore queued outer window first, and the template dialog
// takes the second one before click() returns.
TEST_F(WelcomeDlgTest, OpenTemplateKeepsTheWindowUnlessATemplateOpened)
{
    CTemplateFixture templates({{"Page Family.pgv", "Family Page", "Family.pgv", Qt::red}});
    const auto pressOpenTemplate = [](QDialog& d) {
        auto& welcome = dynamic_cast<CWelcomeDlg&>(d);
        welcome.Button(CWelcomeDlg::kOpenTemplateId)->click();
        return welcome.result();
    };
    // Cancel in the template dialog: back in the welcome window, which the user cancels.
    dialogs.Then([&](QDialog& d) {
        // A result of 0 after the click means that the welcome window has not been ended.
        EXPECT_EQ(pressOpenTemplate(d), 0);
        EXPECT_EQ(dialogs.shown.back(), QStringLiteral("Open Page Template"));
        return int(QDialog::Rejected);
    });
    dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    {
        CWelcomeDlg dialog(host, nullptr);
        dialog.DoModal();
    }
    EXPECT_TRUE(host.log.isEmpty());

    // OK with a template that the frame cannot open: the window stays; one it opens ends it.
    for (const bool opens : {false, true}) {
        host.log.clear();
        host.templateOpens = opens;
        // Starts at a value other than the 0 expected in the first round, so a handler that never
        // ran would be noticed.
        int welcomeResult = -1;
        dialogs.Then([&](QDialog& d) {
            welcomeResult = pressOpenTemplate(d);
            return welcomeResult;
        });
        dialogs.Then([](QDialog& d) {
            d.accept();
            return int(QDialog::Accepted);
        });
        CWelcomeDlg dialog(host, nullptr);
        dialog.DoModal();
        // The host is asked to open the template in both rounds, so the log is the same; only the
        // welcome window's result depends on the answer.
        EXPECT_EQ(host.log, QStringList{QStringLiteral("template ") + templates.folder + "/Family.pgv"});
        EXPECT_EQ(welcomeResult, opens ? CWelcomeDlg::kResultTemplateOpened : 0);
    }

    // Without a templates item the template dialog does not appear.
    template_pack::InstallFinder({});
    host.log.clear();
    // The list of titles grows with every dialog, so the earlier ones must go before the check at
    // the end.
    dialogs.shown.clear();
    // Only one handler is queued, as no second dialog is expected.
    dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(pressOpenTemplate(d), 0);
        return int(QDialog::Rejected);
    });
    CWelcomeDlg dialog(host, nullptr);
    dialog.DoModal();
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Welcome to Lattica")});
}

} // namespace
