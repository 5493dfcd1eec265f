// A picture of the Sounds tab over the shipped sound folder, written to the folder named by
// LATTICA_SAVE_SHOTS (skipped when it is not set).
#include "GalleryFakes.h"

#include "gallery/FolderContents.h"
#include "gallery/ui/BrowserHost.h"

#include "../support/TestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(SoundsTabShot, TheShippedSounds)
{
    if (qEnvironmentVariableIsEmpty("LATTICA_SAVE_SHOTS"))
        GTEST_SKIP() << "LATTICA_SAVE_SHOTS is not set";
    // canonicalPath is empty when the folder does not exist; the check below then finds no sounds
    // and the test is skipped.
    const QString content = QDir(QCoreApplication::applicationDirPath() + "/../content").canonicalPath();
    if (!QFileInfo::exists(content + "/SndFldr"))
        GTEST_SKIP() << "no built content";
    CEnvGuard env;
    // Set before the host is filled, so that the contents read the built sounds.
    env.Set("LATTICA_HOME", QFile::encodeName(content));
    UseFusion();
    CThumbnailSizeGuard size(1);
    folder_contents::Register();
    {
        // The block destroys the host and its window before the factory is emptied. The host is
        // declared second and so goes first, while the window its callback refers to still exists.
        QWidget window;
        window.resize(640, 150);
        CBrowserHost host(
            CContentProps(0x304, 0), [&window] { return &window; }, nullptr);
        host.Populate();
        host.BuildPanes(0x2000);
        host.ShowContents();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        host.Relayout();
        QApplication::processEvents();
        // A second pass deals with events that were posted while the first was being handled.
        QApplication::processEvents();
        SaveShot(window.grab().toImage(), QStringLiteral("sounds-tab"));
        EXPECT_EQ(host.Contents().GetItemCount(), 5);
    }
    browser_contents::RegisterDefaultFactory({});
}

} // namespace
