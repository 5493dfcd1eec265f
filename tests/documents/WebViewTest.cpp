// The preview window's view on a built two-page site, offscreen: it loads the home page,
// its title and addresses reach the shell, a new-window link opens nothing, Back and
// Forward say when they cannot, Back to Preview returns home, Go to ignores "http://",
// and printing to a PDF file writes the page's text.
#include "documents/ui/WebView.h"
#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "objects/DrawRect.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "objects/ui/EnterURLDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Records what the preview view tells its shell, so a test can read the panes, titles and messages
// back. Dialogs are never run modally here: RunDialog hands the dialog to answer, or returns
// Rejected when no answer is set, so no test can hang on a window waiting for a user.
class CFakePreviewShell : public IPreviewShell {
  public:
    void SetPaneText(int pane, const QString& text) override { panes[pane] = text; }
    void RefreshTitle(site_services::TitleReason reason) override { titles.append(static_cast<int>(reason)); }
    void ShowMessage(const QString& text) override { messages.append(text); }
    int RunDialog(QDialog& dialog) override { return answer ? answer(dialog) : QDialog::Rejected; }

    // Indexed directly by the pane number, so only 0 and 1 fit. The tests read the current address
    // from entry 1.
    QString panes[2];
    QList<int> titles;
    QStringList messages;
    std::function<int(QDialog&)> answer;
};

// Waits until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int ms = 15000)
{
    // Page loads, titles and signals arrive through the event loop, so waiting has to run events;
    // a plain sleep would never let the condition become true.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // The condition is tested before the clock, so one that already holds succeeds whatever ms
        // is.
        if (timer.elapsed() > ms)
            return false;
        // Returns at once when nothing is pending, so the loop polls; 20 ms bounds the time spent
        // on events before the condition is looked at again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Builds a fresh two-page site in its own temporary folder for each test. The build leaves the
// preview start path behind, and that path is what CWebView::Create depends on; the tests get
// nothing else from the build directly.
class WebViewTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_env.Set("LATTICA_HOME", LATTICA_SOURCE_DIR "/content");
        m_users.emplace(m_dir.filePath(QStringLiteral("users")));
        ASSERT_TRUE(site.OnNewDocument());
        site.SetBuildHTML32(false);
        // The page added first is document 0 and is published as index.htm; the other becomes
        // Second.htm, the name the "next" link uses.
        ASSERT_TRUE(site.NewPage(QStringLiteral("Home Page")));
        ASSERT_TRUE(site.NewPage(QStringLiteral("Second")));
        CFolioDoc* home = site.GetPageDocument(0, false);
        auto block = std::make_unique<CDrawRect>(kBlock);
        // The page places the object's DIV; the block fills it.
        block->SetHTMLBefore(
            QStringLiteral("<DIV STYLE=\"width:100%; height:100%; background:#FF0000\"></DIV>"));
        // The page owns the block from here on, and the local pointer is empty.
        home->AddObject(std::move(block));
        home->SetBodyStartHTML(QStringLiteral(
            "<P><A ID=\"out\" HREF=\"https://example.invalid/away\" TARGET=\"_blank\">away</A> "
            "<A ID=\"next\" HREF=\"Second.htm\">next</A></P>"));
        // A failed build is fatal here, so the test body does not run against a missing site; the
        // builder's own error text goes into the failure.
        ASSERT_EQ(site.BuildWebSite(false, m_dir.filePath(QStringLiteral("site"))),
                  CWebSiteDoc::kBuildSucceeded)
            << site.GetErrorText().toStdString();
    }
    // The start path is static and outlives the fixture. Clearing it keeps a later test from
    // opening a page in a temporary folder that is already gone.
    void TearDown() override { CWebSiteDoc::SetPreviewStartPath(QString()); }

    // Clicks the element of that id with a script.
    static void Click(CWebView& view, const char* id)
    {
        // The script runs asynchronously, so this returns before the click has happened. Callers
        // must wait for its effect with WaitFor.
        view.Browser()->page()->runJavaScript(
            QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
    }
    static bool Loaded(CWebView& view, const QString& fileName)
    {
        // Compares only the last part of the address, so the temporary folder's name does not
        // matter.
        return view.Browser()->url().fileName() == fileName;
    }

    // Left, top, right, bottom: 100 wide and 50 high, with its centre at (90, 105).
    static constexpr CRect kBlock{40, 80, 140, 130};
    // Declared first and so destroyed last, after the site and the user folder override that use
    // paths inside it.
    QTemporaryDir m_dir;
    CEnvGuard m_env;
    std::optional<paths::CUserFolderOverride> m_users;
    CWebSiteDoc site;
    // Each test keeps its view in a local variable, so the view is gone before the shell it
    // reports to.
    CFakePreviewShell shell;
};

} // namespace

TEST_F(WebViewTest, WithoutABuildThereIsNoWindow)
{
    // SetUp has just built a site, so its start path has to be cleared to get the state before any
    // build.
    CWebSiteDoc::SetPreviewStartPath(QString());
    UINT error = 0;
    EXPECT_EQ(CWebView::Create(shell, error), nullptr);
    EXPECT_EQ(error, CWebView::kNoStartPathStringId);
    EXPECT_EQ(LoadString(error), QStringLiteral("Unable to read web page file!"));
}

TEST_F(WebViewTest, FilesDroppedOnThePreviewAreRefusedAndTheBrowserFillsIt)
{
    UINT error = 0;
    std::unique_ptr<CWebView> view = CWebView::Create(shell, error);
    ASSERT_NE(view, nullptr);
    view->resize(300, 200);
    view->show();
    // Lets the events posted by show and resize be handled before the browser's geometry is
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->Browser()->geometry(), view->rect());
    // With drops off in the browser child, a drag over it goes to the parent view, whose refusal
    // is tested below.
    EXPECT_FALSE(view->Browser()->acceptDrops());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("some.gif")))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(WebViewTest, ShowsTheBuiltSiteAndKeepsEveryWindowInside)
{
    UINT error = 0;
    std::unique_ptr<CWebView> view = CWebView::Create(shell, error);
    ASSERT_NE(view, nullptr);
    view->resize(400, 300);
    view->show();
    // Must exist before WaitFor first runs events, or the end of the load could be missed.
    QSignalSpy loaded(view->Browser(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(WaitFor([&] { return !loaded.isEmpty(); })) << "the page did not load";
    EXPECT_TRUE(loaded.front().front().toBool());
    // The title can arrive separately from the end of the load, so it gets its own wait.
    ASSERT_TRUE(WaitFor([&] { return view->Browser()->title() == QStringLiteral("Home Page"); }));
    EXPECT_TRUE(shell.titles.contains(static_cast<int>(site_services::TitleReason::PreviewTitle)));
    EXPECT_EQ(shell.panes[1], CWebSiteDoc::GetPreviewStartPath());

    // The block is drawn where the page put it.
    QImage shot;
    // Drawing can lag behind the load, so each poll takes a new grab and tests the block's centre,
    // (90, 105). The last grab stays in shot for the checks below.
    const bool drawn = WaitFor([&] {
        shot = view->grab().toImage();
        return shot.pixelColor(kBlock.left + 50, kBlock.top + 25) == QColor(255, 0, 0);
    });
    // Saved before the assertion, so a failed drawing leaves its picture too.
    if (qEnvironmentVariableIsSet("LATTICA_SHOT_DIR"))
        shot.save(qEnvironmentVariable("LATTICA_SHOT_DIR") + QStringLiteral("/preview.png"));
    ASSERT_TRUE(drawn) << "no red block";
    // Three pixels outside either side, at x = 37 and x = 143, must not be red; a block stretched
    // across the page would pass the centre test alone.
    EXPECT_NE(shot.pixelColor(kBlock.left - 3, kBlock.top + 25), QColor(255, 0, 0));
    EXPECT_NE(shot.pixelColor(kBlock.right + 3, kBlock.top + 25), QColor(255, 0, 0));

    // Back on the first page cannot go.
    view->RunCommand(CWebView::kWebBack);
    // Comparing the whole list also proves that no other message was shown up to here.
    EXPECT_EQ(shell.messages, QStringList{QStringLiteral("Can't go back")});

    // A link for a new window opens none; its address reaches the address pane.
    const int windows = QApplication::topLevelWidgets().size();
    Click(*view, "out");
    // The .invalid domain is reserved and never resolves, so the test needs no network.
    ASSERT_TRUE(WaitFor([&] { return shell.panes[1] == QStringLiteral("https://example.invalid/away"); }));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    EXPECT_EQ(view->GetDocument().GetCurrentAddress(), QStringLiteral("https://example.invalid/away"));
    // Only the reported address changed; the browser still shows the home page.
    EXPECT_TRUE(Loaded(*view, QStringLiteral("index.htm")));

    // To the second page and back to the preview's home.
    Click(*view, "next");
    ASSERT_TRUE(WaitFor([&] { return Loaded(*view, QStringLiteral("Second.htm")); }));
    // A new spy, because the first one already holds earlier loads and would end the wait at once.
    QSignalSpy home(view->Browser(), &QWebEngineView::loadFinished);
    view->RunCommand(CWebView::kWebBackToPreview);
    ASSERT_TRUE(WaitFor([&] { return !home.isEmpty(); }));
    EXPECT_TRUE(Loaded(*view, QStringLiteral("index.htm")));

    // Go to with the dialog's "http://" left as it is goes nowhere.
    shell.answer = [](QDialog& dialog) {
        // Accepts without touching the address field, like a user pressing OK straight away.
        dialog.accept();
        return static_cast<int>(QDialog::Accepted);
    };
    const QString before = view->GetDocument().GetCurrentAddress();
    view->RunCommand(CWebView::kWebGoTo);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->GetDocument().GetCurrentAddress(), before);
    EXPECT_TRUE(Loaded(*view, QStringLiteral("index.htm")));

    // Printing without a dialog: the page's text reaches the PDF.
    auto printer = std::make_unique<QPrinter>();
    const QString pdf = m_dir.filePath(QStringLiteral("page.pdf"));
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    // Attached before printing starts, since the result comes later as a signal and not as a
    // return value.
    QSignalSpy printed(view.get(), &CWebView::printFinished);
    // The view takes over the printer, so the test cannot touch it again and reads the file
    // through its path instead.
    view->PrintPage(std::move(printer));
    ASSERT_TRUE(WaitFor([&] { return !printed.isEmpty(); }));
    EXPECT_TRUE(printed.front().front().toBool());
    // The pdftotext tool is required: without it the test fails rather than being skipped.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) << "poppler-utils";
    QProcess text;
    // The "-" sends the extracted text to standard output instead of a file.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    // The two link texts stand in one paragraph, so they come out on one line. Finding them shows
    // that the PDF holds real text and not just a picture of the page.
    EXPECT_TRUE(words.contains(QStringLiteral("away next")))
        << words.toStdString() << "/" << QFileInfo(pdf).size() << "/"
        << text.readAllStandardError().toStdString();
}
