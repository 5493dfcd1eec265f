// Fixtures of the shell's tests: dialogs answered without a modal loop, start-up hooks
// that count, and an application started offscreen on a fake display.
#pragma once

#include "app/ui/ChildFrame.h"
#include "app/ui/ErrorDlg.h"
#include "app/ui/FolioApp.h"
#include "app/ui/GalleryBar.h"
#include "app/ui/MainFrame.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/ShellDialogs.h"
#include "common/UserPreferences.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "gallery/ui/Browser.h"
#include "objects/EditorServices.h"
#include "platform/Profile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

namespace app_test {

// Answers every dialog the shell runs, in order; a dialog with no answer left is
// cancelled. Records what each showed, and every address handed to the browser.
class CFakeDialogs {
  public:
    CFakeDialogs()
    {
        shell_dialogs::InstallModalRunner([this](QDialog& dialog) { return Run(dialog); });
        shell_dialogs::InstallUrlOpener([this](const QString& address) { opened.append(address); });
    }
    ~CFakeDialogs()
    {
        shell_dialogs::InstallModalRunner({});
        shell_dialogs::InstallUrlOpener({});
    }
    CFakeDialogs(const CFakeDialogs&) = delete;
    CFakeDialogs& operator=(const CFakeDialogs&) = delete;

    void Answer(QMessageBox::StandardButton button)
    {
        answers.push_back([button](QDialog&) { return static_cast<int>(button); });
    }
    // A file dialog that returns the path.
    void ChooseFile(const QString& path)
    {
        answers.push_back([path](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return static_cast<int>(QDialog::Rejected);
            files->selectFile(path);
            return static_cast<int>(QDialog::Accepted);
        });
    }
    void Then(std::function<int(QDialog&)> answer) { answers.push_back(std::move(answer)); }

    // "caption|text" of a message box or the error dialog, the caption of anything else.
    static QString Describe(QDialog& dialog)
    {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            return box->windowTitle() + QLatin1Char('|') + box->text();
        if (auto* error = qobject_cast<CErrorDlg*>(&dialog))
            return error->windowTitle() + QLatin1Char('|') + error->MessageLabel()->text();
        return dialog.windowTitle();
    }

    QStringList shown;
    QStringList opened;
    std::deque<std::function<int(QDialog&)>> answers;

  private:
    int Run(QDialog& dialog)
    {
        shown.append(Describe(dialog));
        if (answers.empty())
            return qobject_cast<QMessageBox*>(&dialog) ? static_cast<int>(QMessageBox::Cancel)
                                                       : static_cast<int>(QDialog::Rejected);
        auto answer = std::move(answers.front());
        answers.pop_front();
        return answer(dialog);
    }
};

// Types the name into the picker and presses OK.
inline std::function<int(QDialog&)> TypeAndOk(const QString& name, bool check = false)
{
    return [name, check](QDialog& dialog) {
        auto& picker = dynamic_cast<CSaveToHardDriveDlg&>(dialog);
        picker.NameEdit()->setText(name);
        if (check && picker.TestCheckBox())
            picker.TestCheckBox()->setChecked(true);
        picker.accept();
        return picker.result();
    };
}

// Stands in for the window system's drag loop (which the offscreen platform does not run)
// while it lives: the dragged data enters the target (a page view's window), moves over
// it and is dropped at the point, through the target's own drag events.
class CDragOntoView : public IDragDrop {
  public:
    CDragOntoView(QWidget& target, QPoint at) : m_target(target), m_at(at), m_previous(services::DragDrop())
    {
        services::InstallDragDrop(this);
    }
    ~CDragOntoView() override { services::InstallDragDrop(m_previous); }
    CDragOntoView(const CDragOntoView&) = delete;
    CDragOntoView& operator=(const CDragOntoView&) = delete;

    DWORD DoDragDrop(IDataSource& source, DWORD allowed) override
    {
        auto* mime = dynamic_cast<CMimeDataSource*>(&source);
        if (!mime || !(allowed & kDropEffectCopy))
            return kDropEffectNone;
        const std::unique_ptr<QMimeData> data = mime->Take();
        ++drags;
        QDragEnterEvent enter(m_at - QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&m_target, &enter);
        QDragMoveEvent move(m_at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_target, &move);
        if (!move.isAccepted())
            return kDropEffectNone;
        QDropEvent drop(QPointF(m_at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_target, &drop);
        ++drops;
        return kDropEffectCopy;
    }
    int drags = 0; // begun with data the target may be given
    int drops = 0; // dropped on the target

  private:
    QWidget& m_target;
    QPoint m_at;
    IDragDrop* m_previous;
};

class CFakeHooks : public IStartupHooks {
  public:
    void ShowSplashScreen() override { log.append(QStringLiteral("splash")); }
    void ShowStartupTip() override { log.append(QStringLiteral("tip")); }
    void ShowTipOfTheDay() override { log.append(QStringLiteral("tip of the day")); }
    void RunWelcome() override { log.append(QStringLiteral("welcome")); }
    QStringList log;
};

// Runs what is queued: posted title refreshes, update passes and windows deleted later.
inline void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An application on a 1024 x 768 true-colour display, with the preferences of a normal
// (not maximised) window and a last folder of its own; put back afterwards.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The program folder of the source tree: its background tile and help pages.
        m_env.Set("LATTICA_HOME", QByteArray(LATTICA_SOURCE_DIR "/content"));
        CUserPreferences& preferences = CUserPreferences::Instance();
        m_savedMaximized = preferences.m_maximized;
        m_savedRect = preferences.m_frameRect;
        m_savedHighlight = preferences.m_whatToHighlight;
        m_savedLastDir = preferences.GetLastDir();
        preferences.m_maximized = 0;
        preferences.m_frameRect = CRect();
        preferences.SetLastDir(dir.path(), false);
        CUndoManager::InstallAsPageHistory();
    }
    void TearDown() override
    {
        app.reset();
        Settle();
        CUserPreferences& preferences = CUserPreferences::Instance();
        preferences.m_maximized = m_savedMaximized;
        preferences.m_frameRect = m_savedRect;
        preferences.m_whatToHighlight = m_savedHighlight;
        preferences.SetLastDir(m_savedLastDir, false);
    }

    bool Start(const QStringList& args = {}, SDisplayInfo display = {32, QSize(1024, 768)})
    {
        app = std::make_unique<CFolioApp>();
        app->SetDisplayInfo(display);
        app->SetStartupHooks(&hooks);
        const bool started = app->InitInstance(args, dir.path());
        Settle();
        return started;
    }
    CMainFrame& Frame() { return *app->GetMainFrame(); }
    QString Path(const QString& name) const { return dir.filePath(name); }

    // The titles of the page windows, in window order.
    QStringList WindowTitles()
    {
        QStringList titles;
        for (CChildFrame* window : Frame().PageWindows())
            titles.append(window->windowTitle());
        return titles;
    }

    QTemporaryDir dir;
    CFakeDialogs dialogs;
    CFakeHooks hooks;
    std::unique_ptr<CFolioApp> app;

  private:
    CEnvGuard m_env;
    int m_savedMaximized = 1;
    CRect m_savedRect;
    int m_savedHighlight = 2;
    QString m_savedLastDir;
};

// The program folder the build made: its packed art, gallery pages, sounds and links.
inline QString BuiltContent()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../content")).canonicalPath();
}

// An application over the built program folder, with content-pack registrations of the
// test's own (so the user's own packs and tab choices play no part).
class BuiltContentTest : public AppTest {
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        content = BuiltContent();
        m_env.Set("LATTICA_HOME", content.toLocal8Bit());
        m_profile = std::make_unique<CProfile>(dir.filePath(QStringLiteral("packs")), content);
        m_override = std::make_unique<CProfileOverride>(*m_profile);
    }
    void TearDown() override
    {
        AppTest::TearDown();
        m_override.reset();
    }
    // Started, 1024 x 768 and shown.
    bool StartShown()
    {
        if (!Start())
            return false;
        Frame().resize(1024, 768);
        Frame().show();
        Settle();
        return true;
    }
    CGalleryBar& Bar() { return *static_cast<CGalleryBar*>(Frame().GalleryBar()); }
    // The index of the gallery tab with the title, or -1.
    int FindTab(const QString& title)
    {
        CMyTabCtrl& tabs = Bar().Tabs();
        for (int i = 0; i < tabs.GetItemCount(); ++i)
            if (tabs.GetBrowser(i)->GetTitle() == title)
                return i;
        return -1;
    }
    QString content;

  private:
    CEnvGuard m_env;
    std::unique_ptr<CProfile> m_profile;
    std::unique_ptr<CProfileOverride> m_override;
};

// The same, for the tests that only save pictures: skipped unless LATTICA_SAVE_SHOTS names
// a folder.
class BuiltContentShotsTest : public BuiltContentTest {
  protected:
    void SetUp() override
    {
        BuiltContentTest::SetUp();
        folder = ShotsFolder();
        if (folder.isEmpty())
            GTEST_SKIP() << "LATTICA_SAVE_SHOTS is not set";
    }
    QString folder;
};

} // namespace app_test
