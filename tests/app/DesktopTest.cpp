// What a new user meets on the desktop: the help in the program's own browser window (and
// a clear word when it cannot be shown), help pages whose links lead somewhere and whose
// keyboard page is the program's own accelerator table, the preview's address leaving the
// status bar with the preview, and the program's icon on its windows.
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "documents/ui/WebView.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWebEngineView>

using namespace app_test;
using namespace app_commands;

namespace {

class DesktopTest : public BuiltContentTest {
  protected:
    // The preview windows of the frame.
    std::vector<CWebChildFrame*> Previews()
    {
        std::vector<CWebChildFrame*> previews;
        for (QMdiSubWindow* window : Frame().MdiArea()->subWindowList())
            if (auto* preview = qobject_cast<CWebChildFrame*>(window))
                previews.push_back(preview);
        return previews;
    }
    // Runs a help command and waits until the preview window has loaded its page; the
    // page's title, or an empty text when nothing loaded.
    QString ShowHelp(UINT command)
    {
        Frame().RunCommand(command);
        Settle();
        CWebView* view = Frame().GetActiveWebView();
        if (!view)
            return QString();
        QSignalSpy loaded(view->Browser(), &QWebEngineView::loadFinished);
        if (!loaded.wait(30000) || !loaded.front().front().toBool())
            return QString();
        return view->Browser()->title();
    }
    QString HelpFolder() const { return content + QStringLiteral("/Help"); }
    static QString ReadText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// The help's headings are drawn in its blue once the browser has painted the page.
bool ShowsHelpBlue(const QImage& shot)
{
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            if (shot.pixelColor(x, y) == QColor(0x1c, 0x5f, 0xae))
                return true;
    return false;
}

// Grabs the view until the browser has painted the help, or 15 seconds have gone.
QImage PaintedHelp(CWebView& view)
{
    QImage shot;
    QElapsedTimer timer;
    timer.start();
    do {
        QTest::qWait(100);
        shot = view.grab().toImage();
    } while (!ShowsHelpBlue(shot) && timer.elapsed() < 15000);
    return shot;
}

QImage Rendered(const QIcon& icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(DesktopTest, HelpAndGettingStartedOpenInTheProgramsBrowser)
{
    ASSERT_TRUE(StartShown());
    ASSERT_TRUE(app->HasIE471()) << "the embedded browser's helper program is installed";

    EXPECT_EQ(ShowHelp(kHelp), QStringLiteral("Lattica Help"));
    ASSERT_EQ(Previews().size(), 1u);
    EXPECT_EQ(Frame().GetActiveWebView()->Browser()->url().toLocalFile(),
              HelpFolder() + QStringLiteral("/index.html"));
    EXPECT_TRUE(ShowsHelpBlue(PaintedHelp(*Frame().GetActiveWebView()))) << "the help page is drawn";
    if (const QString shots = ShotsFolder(); !shots.isEmpty())
        Frame().grab().save(shots + QStringLiteral("/help.png"));

    // Getting Started is the help's first chapter; no CD is asked for.
    dialogs.shown.clear();
    EXPECT_EQ(ShowHelp(kGettingStarted), QStringLiteral("Getting started - Lattica Help"));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(u'\n').toStdString();
    EXPECT_EQ(Previews().size(), 1u) << "one window shows the help";
    EXPECT_TRUE(dialogs.opened.isEmpty()) << "nothing went to the desktop's browser";
    EXPECT_TRUE(ShowsHelpBlue(PaintedHelp(*Frame().GetActiveWebView())));
    if (const QString shots = ShotsFolder(); !shots.isEmpty())
        Frame().grab().save(shots + QStringLiteral("/help-getting-started.png"));

    // The preview's address leaves the status bar with the preview.
    EXPECT_FALSE(Frame().PaneText(1).isEmpty()) << "the shown page's address is in the status bar";
    Previews().front()->close();
    Settle();
    EXPECT_TRUE(Previews().empty());
    EXPECT_EQ(Frame().PaneText(1), QString());
}

TEST_F(DesktopTest, AHelpPageThatCannotBeFoundIsReported)
{
    QTemporaryDir empty;
    CEnvGuard env;
    env.Set("LATTICA_HOME", empty.path().toLocal8Bit());
    ASSERT_TRUE(StartShown());
    dialogs.shown.clear();
    for (UINT command : {kHelp, kGettingStarted}) {
        SCOPED_TRACE(command);
        dialogs.shown.clear();
        Frame().RunCommand(command);
        Settle();
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(dialogs.shown.front().contains(QStringLiteral("The help page could not be found")))
            << dialogs.shown.front().toStdString();
        EXPECT_TRUE(Previews().empty());
        EXPECT_TRUE(dialogs.opened.isEmpty());
    }
}

TEST_F(DesktopTest, HelpLinksLeadToPagesAndTheKeyboardPageIsTheAcceleratorTable)
{
    // Every page the help links to is there, and every page is reached from the index's pages.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
    QStringList pages;
    QSet<QString> linked;
    for (QDirIterator it(HelpFolder(), {QStringLiteral("*.html")}); it.hasNext();) {
        const QString path = it.next();
        pages.append(QFileInfo(path).fileName());
        for (const QRegularExpressionMatch& m : link.globalMatch(ReadText(path))) {
            const QString target = m.captured(1);
            if (target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:")))
                continue;
            EXPECT_TRUE(QFileInfo::exists(HelpFolder() + QLatin1Char('/') + target))
                << QFileInfo(path).fileName().toStdString() << " links to " << target.toStdString();
            linked.insert(target);
        }
    }
    for (const char* chapter :
         {"index.html", "start.html", "pages.html", "pictures.html", "text.html", "links.html",
          "galleries.html", "sounds.html", "publishing.html", "keys.html"})
        EXPECT_TRUE(pages.contains(QString::fromLatin1(chapter))) << chapter;
    for (const QString& page : pages)
        EXPECT_TRUE(linked.contains(page)) << page.toStdString() << " is linked from no page";

    // The keyboard page holds each key of the table once, with its command's menu words.
    const QString keys = ReadText(HelpFolder() + QStringLiteral("/keys.html"));
    ASSERT_FALSE(keys.isEmpty());
    QStringList listed;
    const QRegularExpression kbd(QStringLiteral("<td><kbd>([^<]*)</kbd></td><td>([^<]*)</td>"));
    for (const QRegularExpressionMatch& m : kbd.globalMatch(keys))
        for (const QString& key : m.captured(1).split(QStringLiteral(" or ")))
            listed.append(QTextDocumentFragment::fromHtml(key).toPlainText() + QLatin1Char('|') +
                          QTextDocumentFragment::fromHtml(m.captured(2)).toPlainText());
    QStringList expected;
    for (const SAccelerator& accelerator : Accelerators()) {
        QString words = QString::fromLatin1(FindCommand(accelerator.id)->text);
        words = words.left(words.indexOf(QLatin1Char('\t')) < 0 ? words.size()
                                                                : words.indexOf(QLatin1Char('\t')));
        words.remove(QLatin1Char('&'));
        while (words.endsWith(QLatin1Char('.')))
            words.chop(1);
        expected.append(QKeySequence(accelerator.key).toString(QKeySequence::NativeText) + QLatin1Char('|') +
                        words);
    }
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
    // The text chapter says how text is made.
    const QString text = ReadText(HelpFolder() + QStringLiteral("/text.html"));
    EXPECT_TRUE(text.contains(QStringLiteral("Text</b> gallery")));
    EXPECT_TRUE(text.contains(QStringLiteral("<kbd>Alt</kbd> and drag")));
}

TEST_F(DesktopTest, EveryWindowShowsTheProgramsIcon)
{
    const QIcon icon = CFolioApp::ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage drawn = Rendered(icon);
    ASSERT_FALSE(drawn.isNull());
    ASSERT_TRUE(StartShown());
    Frame().OnFileNew();
    Settle();
    ASSERT_FALSE(Frame().PageWindows().empty());
    QMdiSubWindow* page = Frame().PageWindows().front();
    EXPECT_EQ(Rendered(Frame().windowIcon()), drawn);
    EXPECT_EQ(Rendered(page->windowIcon()), drawn)
        << "the page window shows the program's icon, not the toolkit's";
    QMessageBox box;
    EXPECT_EQ(Rendered(box.windowIcon()), drawn);
    if (const QString shots = ShotsFolder(); !shots.isEmpty()) {
        icon.pixmap(QSize(256, 256)).save(shots + QStringLiteral("/icon.png"));
        page->resize(360, 200);
        page->grab().save(shots + QStringLiteral("/icon-page-window.png"));
    }
}

TEST_F(DesktopTest, ANewSitesSaveAsProposesTheDocumentsFolder)
{
    CEnvGuard env;
    const QString home = Path(QStringLiteral("home"));
    UseHome(env, home);
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Documents")));
    ASSERT_TRUE(StartShown());
    Frame().OnFileNew();
    Settle();
    const auto proposed = [this] {
        QString folder;
        dialogs.Then([&folder](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog))
                folder = files->directory().absolutePath();
            return static_cast<int>(QDialog::Rejected);
        });
        Frame().RunCommand(kFileSaveAs);
        Settle();
        return folder;
    };
    // No folder used yet: the documents folder; without one, the home folder; never the
    // program folder or the folder the program was started in.
    CUserPreferences::Instance().SetLastDir(QString(), false);
    EXPECT_EQ(proposed(), home + QStringLiteral("/Documents"));
    ASSERT_TRUE(QDir(home + QStringLiteral("/Documents")).removeRecursively());
    CUserPreferences::Instance().SetLastDir(QString(), false);
    const QString fallback = proposed();
    EXPECT_EQ(fallback, home);
    EXPECT_NE(fallback, content);
    EXPECT_NE(fallback, QDir::currentPath());
}
