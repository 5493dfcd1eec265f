// The Links gallery's dialogs and drop target, offscreen: the Add Link dialog, the Link
// Description dialog, and drops onto a Links tab made by a browser host.
#include "GalleryFakes.h"

#include "editor/TransferData.h"
#include "gallery/FolderContents.h"
#include "gallery/LinkContents.h"
#include "gallery/ui/AddLinkDlg.h"
#include "gallery/ui/BrowserHost.h"
#include "gallery/ui/LinkGalleryUi.h"
#include "objects/ui/LinkDescriptionDlg.h"
#include "platform/StringTable.h"

#include "../support/TestSupport.h"

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

TEST(AddLinkDlg, TheTitleStopsAt24CharactersAndOkNeedsATitleAndAUrl)
{
    QStringList errors;
    // The third argument takes the dialog's error texts. Collecting them in a list lets the test
    // count the refusals and compare their wording without a message box that waits for a click.
    CAddLinkDlg dialog(nullptr, CAddLinkDlg::kOwnCaption, [&](const QString& text) { errors << text; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), u"Add Link");
    EXPECT_EQ(dialog.UrlEdit()->text(), u"http://");
    EXPECT_TRUE(dialog.TitleEdit()->text().isEmpty());
    EXPECT_TRUE(dialog.DescriptionEdit()->toPlainText().isEmpty());

    dialog.TitleEdit()->setFocus();
    // Real key events are sent because the limit applies to typing. Of the 26 letters the first 24
    // stay, A to X, and Y and Z are dropped.
    QTest::keyClicks(dialog.TitleEdit(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    EXPECT_EQ(dialog.TitleEdit()->text(), u"ABCDEFGHIJKLMNOPQRSTUVWX");

    // Title without URL, URL without title, and neither: accept() has to turn down all three,
    // leave the dialog open and report once per attempt.
    const struct {
        const char* title;
        const char* url;
    } missing[] = {{"Title", ""}, {"", "http://x/"}, {"", ""}};
    for (const auto& m : missing) {
        dialog.TitleEdit()->setText(QString::fromLatin1(m.title));
        dialog.UrlEdit()->setText(QString::fromLatin1(m.url));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << m.title << "|" << m.url;
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    ASSERT_EQ(errors.size(), 3);
    EXPECT_EQ(errors[0], LoadString(223));
    EXPECT_EQ(errors[0], u"Your must enter a title and a URL for your link.");

    dialog.TitleEdit()->setText(QStringLiteral("Example"));
    dialog.UrlEdit()->setText(QStringLiteral("https://example.org/"));
    dialog.DescriptionEdit()->setPlainText(QStringLiteral("words"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetTitle(), u"Example");
    EXPECT_EQ(dialog.GetUrl(), u"https://example.org/");
    EXPECT_EQ(dialog.GetDescription(), u"words");
    EXPECT_EQ(errors.size(), 3);
    SaveShot(dialog.grab().toImage(), QStringLiteral("add-link-dialog"));
}

TEST(AddLinkDlg, EditLinkShowsTheLinkAndKeepsALongerTitleWhole)
{
    CAddLinkDlg dialog(nullptr, 167);
    EXPECT_EQ(dialog.windowTitle(), u"Edit Link");
    const QString longTitle = QStringLiteral("https://www.example.org/a/rather/long/path");
    // The title has 42 characters, well over the 24 that can be typed. QLineEdit also cuts text
    // set from code to its maxLength, so a plain maxLength of 24 would lose the end of an existing
    // link's title here.
    dialog.SetLink(longTitle, QStringLiteral("https://www.example.org/"), QStringLiteral("d"));
    EXPECT_EQ(dialog.TitleEdit()->text(), longTitle);
    EXPECT_EQ(dialog.DescriptionEdit()->toPlainText(), u"d");
}

TEST(LinkGalleryUi, RunsTheDialogsWithTheLinksTexts)
{
    CLinkGalleryUi ui;
    QStringList seen;
    // The runner takes the place of the modal loop: the gallery passes it the dialog, and the
    // returned number counts as the dialog's result. It sees the dialog after its fields were
    // filled, which is what seen records.
    ui.SetModalRunner([&](QDialog& dialog) {
        if (auto* description = qobject_cast<CLinkDescriptionDlg*>(&dialog)) {
            seen << description->FirstText()->text() << description->SecondText()->text()
                 << description->ThirdText()->text();
            return int(QDialog::Accepted);
        }
        auto* add = qobject_cast<CAddLinkDlg*>(&dialog);
        if (!add)
            return int(QDialog::Rejected);
        seen << add->windowTitle() << add->TitleEdit()->text() << add->UrlEdit()->text();
        add->TitleEdit()->setText(QStringLiteral("New"));
        add->accept();
        return add->result();
    });
    ui.ShowLinkDescription(QStringLiteral("Title"), QStringLiteral("http://t/"), QStringLiteral("About it"));
    EXPECT_EQ(seen, (QStringList{"Title", "http://t/", "About it"}));

    seen.clear();
    QString title = QStringLiteral("Old");
    QString url = QStringLiteral("http://old/");
    QString description;
    // The three strings go in as the dialog's first values and come back changed once it is
    // accepted. The runner touches the title alone, so the URL returns as it was.
    EXPECT_TRUE(ui.RunLinkDialog(167, title, url, description));
    EXPECT_EQ(seen, (QStringList{"Edit Link", "Old", "http://old/"}));
    EXPECT_EQ(title, u"New");
    EXPECT_EQ(url, u"http://old/");
}

// A Links tab in a window, made by a browser host from test link folders.
class LinksTabTest : public ::testing::Test {
  protected:
    // The order counts. The files are written first, then the gallery's dialogs and the factory
    // are installed, and only then is the host built, since it gets its CLinkContents from that
    // factory.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        UseFusion();
        sources.order.nn = 0;
        sources.order.ie = 0;
        sources.roots = {dir.filePath(QStringLiteral("home")), dir.filePath(QStringLiteral("home/.config")),
                         dir.filePath(QStringLiteral("cache"))};
        sources.folders.user = dir.filePath(QStringLiteral("user/LinkFldr"));
        sources.folders.program = dir.filePath(QStringLiteral("program/LinkFldr"));
        // Title, URL and description make one group of three lines, so My Links starts with two
        // links. That is the count the drop test begins from.
        ASSERT_TRUE(WriteFile(sources.folders.program + QStringLiteral("/My Links.txt"),
                              "Wikipedia\nhttps://www.wikipedia.org/\nThe free encyclopedia\n"
                              "Project Gutenberg\nhttps://www.gutenberg.org/\nFree e-books\n"));
        ASSERT_TRUE(WriteFile(sources.folders.program + QStringLiteral("/Science.txt"),
                              "NASA\nhttps://www.nasa.gov/\nSpace\n"));
        link_gallery::InstallUi(&ui);
        // The factory captures this fixture, and the inner callback hands out its sources.
        // TearDown must therefore take the factory back before the fixture goes away.
        browser_contents::RegisterFactory(kContentLinks, [this](const CContentProps&, CContentsSite* site) {
            return std::make_unique<CLinkContents>(site, [this] { return sources; });
        });
        window.resize(640, 150);
        host = std::make_unique<CBrowserHost>(
            CContentProps(0x305, 0), [this] { return &window; }, nullptr);
        host->Populate();
        host->BuildPanes(0x2000);
        host->ShowContents();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        host->Relayout();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The host goes first, while the factory and the dialogs are still installed. Left to the
        // fixture's destructor, it would be destroyed after both had been withdrawn.
        host.reset();
        browser_contents::RegisterFactory(kContentLinks, {});
        link_gallery::InstallUi(nullptr);
    }
    CLinkContents& Contents() { return dynamic_cast<CLinkContents&>(host->Contents()); }
    // The middle of a list's row (or below its rows) in the window's coordinates.
    QPoint PointIn(int list, int row)
    {
        // The children's order need not match the list numbers, so each box is identified by
        // asking the host which list lies under a point 5 pixels inside it.
        for (QObject* child : window.children()) {
            auto* box = dynamic_cast<CItemListBox*>(child);
            if (!box)
                continue;
            const QPoint probe = box->viewport()->mapTo(&window, QPoint(5, 5));
            int item = -1;
            int entry = -1;
            if (!host->MainPaneHitTest(CPoint(probe.x(), probe.y()), item, entry) || item != list)
                continue;
            const int rowHeight = GetListMetrics().rowHeight;
            // Half a row is added to land in the middle. With rows 16 pixels high, row 1 gives 16
            // + 8 = 24. This counts from the top of the viewport, so the list must not be
            // scrolled.
            return box->viewport()->mapTo(&window, QPoint(10, rowHeight * row + rowHeight / 2));
        }
        return {-1, -1};
    }
    // Sends a drag over the point and then a drop; whether the drag was accepted.
    bool DragAndDrop(const QMimeData& data, QPoint at)
    {
        // Enter, move and drop follow one another as in a real drag. The answer is read from the
        // move, before the drop, and the drop is sent even after a refusal, so a list that refuses
        // must also leave its links alone when the drop arrives.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
        const bool accepted = move.isAccepted();
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        return accepted;
    }

    QTemporaryDir dir;
    link_gallery::CLinkSources sources;
    CLinkGalleryUi ui;
    QWidget window;
    std::unique_ptr<CBrowserHost> host;
};

TEST_F(LinksTabTest, DropsOnMyLinksLandBeforeTheRowAndOtherListsRefuse)
{
    ASSERT_EQ(Contents().GetItemCount(), 3);
    EXPECT_NE(ui.DropTargetOf(Contents()), nullptr);
    EXPECT_TRUE(window.acceptDrops());

    QMimeData url;
    url.setUrls({QUrl(QStringLiteral("https://www.openstreetmap.org/"))});
    const QPoint siteLinks = PointIn(0, 0);
    ASSERT_NE(siteLinks, QPoint(-1, -1));
    EXPECT_FALSE(DragAndDrop(url, siteLinks));
    EXPECT_EQ(Contents().MyLinks()->GetCount(), 2);

    const QPoint secondRow = PointIn(1, 1);
    ASSERT_NE(secondRow, QPoint(-1, -1));
    // A drop on row 1 inserts at index 1, between Wikipedia and Project Gutenberg. A bare URL
    // brings no title, so the URL itself becomes the title.
    EXPECT_TRUE(DragAndDrop(url, secondRow));
    ASSERT_EQ(Contents().MyLinks()->GetCount(), 3);
    EXPECT_EQ(Contents().MyLinks()->GetLink(1)->Title(), u"https://www.openstreetmap.org/");

    // My Links took a web address above but refuses this link to #Anchor, so the answer depends on
    // what is dragged as well as on the list under it.
    const auto anchor =
        CLinkTransferData(QStringLiteral("Add Anchor to object"), QStringLiteral("#Anchor"), {})
            .MakeMimeData();
    EXPECT_FALSE(DragAndDrop(*anchor, PointIn(1, 0)));
    EXPECT_EQ(Contents().MyLinks()->GetCount(), 3);

    // The list was reloaded with the new link selected, and the file holds it.
    EXPECT_EQ(CMyLinksList(sources.folders).GetCount(), 3);
    SaveShot(window.grab().toImage(), QStringLiteral("links-tab"));

    // Hiding withdraws the drop target and the window's acceptDrops flag, while the host keeps the
    // contents, so Contents() can still be called.
    host->HideContents();
    EXPECT_EQ(ui.DropTargetOf(Contents()), nullptr);
    EXPECT_FALSE(window.acceptDrops());
}

} // namespace
