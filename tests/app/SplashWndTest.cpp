// The splash window: shown only when enabled and only once at a time, gone at the first
// key or mouse-button press (which it eats) or when its timer runs out, and never shown
// without its picture.
#include "app/ui/SplashWnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives the splash window through static calls and judges it from outside: Current() is null once
// the window has gone, and a line edit, a button or an action shows whether input got past it.
// SetUp enables the splash and TearDown hides and disables it again, so no test depends on what an
// earlier one left. The tests send the same input twice where they can: the first press closes the
// splash and is lost, the second must arrive as usual.
class SplashWndTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        edit.show();
        CSplashWnd::EnableSplashScreen(true);
    }
    void TearDown() override
    {
        CSplashWnd::HideSplashScreen();
        CSplashWnd::EnableSplashScreen(false);
        // With no event loop running, an object released by deleteLater() would stay alive, so the
        // deferred deletes are delivered by hand. A leftover window could otherwise upset a later
        // test, such as the one that counts top-level widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QLineEdit edit;
};

TEST_F(SplashWndTest, DisabledLetsEveryKeyThrough)
{
    CSplashWnd::EnableSplashScreen(false);
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
}

TEST_F(SplashWndTest, FirstKeyIsEatenTheNextArrives)
{
    CSplashWnd::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    EXPECT_TRUE(CSplashWnd::Current()->isVisible());
    EXPECT_EQ(CSplashWnd::Current()->size(), QSize(600, 400));
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    QTest::keyClick(&edit, Qt::Key_B);
    EXPECT_EQ(edit.text(), QStringLiteral("b"));
}

TEST_F(SplashWndTest, AShortcutKeyIsEatenAsWell)
{
    int fired = 0;
    QAction action(&edit);
    action.setShortcut(QKeySequence(Qt::Key_F5));
    // Qt tries shortcuts before it delivers a key press to the focused widget. Swallowing only the
    // key press would therefore come too late, and fired would already be 1.
    action.setShortcutContext(Qt::ApplicationShortcut);
    edit.addAction(&action);
    edit.activateWindow();
    // Shortcuts match only in an active window; without this wait the first F5 might do nothing
    // for the wrong reason and the second would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    QObject::connect(&action, &QAction::triggered, [&] { ++fired; });
    CSplashWnd::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    QTest::keyClick(&edit, Qt::Key_F5);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    QTest::keyClick(&edit, Qt::Key_F5);
    EXPECT_EQ(fired, 1);
}

TEST_F(SplashWndTest, AMouseClickIsEatenAndOtherEventsPass)
{
    QPushButton button(QStringLiteral("Go"));
    button.show();
    QSignalSpy clicked(&button, &QPushButton::clicked);
    CSplashWnd::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    QTest::mouseMove(&button);
    EXPECT_NE(CSplashWnd::Current(), nullptr) << "a move is no press";
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(SplashWndTest, ASecondShowDoesNothing)
{
    CSplashWnd::ShowSplashScreen(nullptr);
    CSplashWnd* first = CSplashWnd::Current();
    ASSERT_NE(first, nullptr);
    // The count also covers hidden windows, so a second splash that was created but never shown
    // would be noticed.
    const int windows = QApplication::topLevelWidgets().size();
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::Current(), first);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
}

TEST_F(SplashWndTest, MissingPictureShowsNoWindow)
{
    CSplashWnd::ShowSplashScreen(nullptr, QStringLiteral("no-such-picture"));
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    QTest::keyClick(&edit, Qt::Key_C);
    EXPECT_EQ(edit.text(), QStringLiteral("c"));
}

TEST_F(SplashWndTest, GoesWhenItsTimeIsUp)
{
    CSplashWnd::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(CSplashWnd::Current()->Timer().interval(), CSplashWnd::kDelayMs);
    EXPECT_TRUE(CSplashWnd::Current()->Timer().isSingleShot());
    // qWaitFor runs the event loop, which the timer needs in order to fire. The delay has to stay
    // below these 3000 ms or the test fails.
    EXPECT_TRUE(QTest::qWaitFor([] { return CSplashWnd::Current() == nullptr; }, 3000));
    QTest::keyClick(&edit, Qt::Key_D);
    EXPECT_EQ(edit.text(), QStringLiteral("d"));
}

} // namespace
