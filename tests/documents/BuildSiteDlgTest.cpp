// The "Building Site" window: what it shows, its Cancel question, and a site build that the
// user cancels through it (or does not) while the build serves the window's events.
#include "documents/ui/BuildSiteDlg.h"
#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(BuildSiteDlgTest, ShowsThreeLinesABarAndCancel)
{
    CBuildSiteDlg dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Building Site"));
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(dialog.ProgressBar()->minimum(), 0);
    EXPECT_EQ(dialog.ProgressBar()->maximum(), 100);

    dialog.SetRange(0, 20, 1);
    for (int i = 0; i < 7; ++i)
        dialog.StepIt();
    dialog.SetText1(QStringLiteral("Building web page: Photos of the summer"));
    dialog.SetText2(QStringLiteral("Generating HTML 4.0 version of this page..."));
    dialog.SetText3(QStringLiteral("Building page body."));
    EXPECT_EQ(dialog.ProgressBar()->value(), 7);
    EXPECT_EQ(dialog.GetText(2), QStringLiteral("Generating HTML 4.0 version of this page..."));
    EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
    // The fixed texts are whole, and Cancel stands clear of the first line.
    const QLabel* intro = dialog.findChild<QLabel*>(QStringLiteral("static1125"));
    ASSERT_NE(intro, nullptr);
    EXPECT_GE(intro->width(), intro->sizeHint().width());
    EXPECT_GT(dialog.CancelButton()->geometry().left(), intro->geometry().right());
    // The lines and the bar lie inside the window, one below the other.
    const QRect inside = dialog.rect();
    int previousBottom = 0;
    for (const char* name : {"static1134", "static1135", "static1191", "progress1133"}) {
        const QWidget* child = dialog.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(child, nullptr) << name;
        EXPECT_TRUE(inside.contains(child->geometry())) << name;
        EXPECT_GE(child->geometry().top(), previousBottom) << name;
        previousBottom = child->geometry().bottom();
    }
    // A bar that is full starts again rather than stopping.
    dialog.SetRange(0, 2, 1);
    dialog.StepIt();
    dialog.StepIt();
    dialog.StepIt();
    EXPECT_EQ(dialog.ProgressBar()->value(), 1);
    dialog.SetRange(0, 40000, 1);
    EXPECT_EQ(dialog.ProgressBar()->maximum(), 0x7FFF);

    dialog.SetRange(0, 20, 1);
    for (int i = 0; i < 7; ++i)
        dialog.StepIt();
    const QImage picture = dialog.grab().toImage();
    EXPECT_EQ(picture.size(), dialog.size());
    const QString shot = QDir::temp().filePath(QStringLiteral("BuildSiteDlg.png"));
    EXPECT_TRUE(picture.save(shot));
}

TEST(BuildSiteDlgTest, CancelAsksAndTheWindowStays)
{
    CBuildSiteDlg dialog;
    dialog.Create();
    QStringList asked;
    bool answer = false;
    dialog.SetConfirmCancel([&](QWidget* parent) {
        asked << parent->windowTitle();
        return answer;
    });
    dialog.CancelButton()->click();
    EXPECT_FALSE(dialog.IsCancelled());
    answer = true;
    dialog.CancelButton()->click();
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_TRUE(dialog.isVisible());
    // No after Yes takes it back.
    answer = false;
    dialog.CancelButton()->click();
    EXPECT_FALSE(dialog.IsCancelled());
    EXPECT_EQ(asked.size(), 3);
}

// The window of the user interface, whose Cancel is pressed when a page's build begins;
// the question is answered as the test says.
class CPressingProgress : public CBuildSiteDlgProgress {
  public:
    CPressingProgress(QString page, bool yes) : m_page(std::move(page))
    {
        Dialog().SetConfirmCancel([yes](QWidget*) { return yes; });
    }
    void SetText1(const QString& text) override
    {
        CBuildSiteDlgProgress::SetText1(text);
        // The press arrives as an event, served when the build next polls.
        if (text.endsWith(m_page))
            QMetaObject::invokeMethod(Dialog().CancelButton(), "click", Qt::QueuedConnection);
    }

  private:
    QString m_page;
};

class CPressingService : public CBuildSiteProgress {
  public:
    CPressingService(QString page, bool yes) : m_page(std::move(page)), m_yes(yes) {}
    std::unique_ptr<build_services::IBuildProgress> CreateBuildProgress() override
    {
        return std::make_unique<CPressingProgress>(m_page, m_yes);
    }

  private:
    QString m_page;
    bool m_yes;
};

TEST(BuildSiteDlgTest, CancelDuringTheThirdPageStopsTheBuildOnlyWhenConfirmed)
{
    QTemporaryDir dir;
    CEnvGuard env;
    env.Set("LATTICA_HOME", LATTICA_SOURCE_DIR "/content");
    paths::CUserFolderOverride users(dir.filePath(QStringLiteral("users")));
    CWebSiteDoc site;
    ASSERT_TRUE(site.OnNewDocument());
    for (const char* title : {"One", "Two", "Three", "Four"})
        ASSERT_TRUE(site.NewPage(QString::fromLatin1(title)));

    for (const bool yes : {false, true}) {
        const QString out = dir.filePath(yes ? QStringLiteral("yes") : QStringLiteral("no"));
        CPressingService service(QStringLiteral("Three"), yes);
        const int result = site.BuildWebSite(false, out);
        EXPECT_EQ(QFileInfo::exists(out + QStringLiteral("/Twox.htm")), true);
        EXPECT_EQ(QFileInfo::exists(out + QStringLiteral("/Threex.htm")), !yes);
        EXPECT_EQ(QFileInfo::exists(out + QStringLiteral("/Fourx.htm")), !yes);
        if (yes) {
            EXPECT_EQ(result, CWebSiteDoc::kBuildFailed);
            EXPECT_EQ(site.GetErrorText(),
                      QStringLiteral("Building of the web site has been canceled by the user."));
        } else {
            EXPECT_EQ(result, CWebSiteDoc::kBuildSucceeded);
        }
        // The window went with the build.
        int windows = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            windows += qobject_cast<CBuildSiteDlg*>(widget) != nullptr ? 1 : 0;
        EXPECT_EQ(windows, 0);
    }
}

} // namespace
