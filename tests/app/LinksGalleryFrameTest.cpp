// The main window keeps the Links gallery's Site Links in step with the site, and its
// Insert > My Links Gallery link reaches the gallery. With the content the build made;
// pictures of the Links and Sounds tabs go to LATTICA_SAVE_SHOTS when it is set.
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/ui/GalleryBar.h"
#include "app/ui/PageListBar.h"
#include "gallery/LinkContents.h"
#include "gallery/ui/AddLinkDlg.h"
#include "gallery/ui/Browser.h"
#include "objects/ui/LinkDescriptionDlg.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace {

using namespace app_test;
using namespace app_commands;

class LinksGalleryFrameTest : public BuiltContentTest {
  protected:
    void SetUp() override
    {
        BuiltContentTest::SetUp();
        // No browser of the machine is imported.
        m_env.Set("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
        // My Links is saved into a user folder of this test only.
        paths::InstallUserFolderRoot(dir.filePath(QStringLiteral("user")));
    }
    void TearDown() override
    {
        BuiltContentTest::TearDown();
        paths::InstallUserFolderRoot(QString());
    }
    CLinkContents* Links() { return dynamic_cast<CLinkContents*>(Bar().GetSitePageList()); }
    // Site Links as "title|url" in list order, the Add Anchor entry left out.
    QStringList SiteLinks()
    {
        QStringList texts;
        const CLinkList* list = Links()->SiteLinks();
        for (int i = 1; i < list->GetCount(); ++i)
            texts << (list->GetLink(i)->Title() + u'|' + list->GetLink(i)->Url());
        return texts;
    }
    QString Storage(int page) { return Frame().GetWebSiteDoc().GetPageStorageName(page); }

  private:
    CEnvGuard m_env;
};

TEST_F(LinksGalleryFrameTest, SiteLinksFollowThePagesAndAnAnchorTitledLikeAPageStays)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(Links(), nullptr);
    EXPECT_EQ(Bar().GetSitePageList(), Bar().FindBrowser(kContentLinks, 0)->GetCommandInterface());
    EXPECT_EQ(Links()->GetListName(2), u"Reference");

    Frame().RunCommand(kFileNew);
    Frame().RunCommand(kNewPage);
    Settle();
    ASSERT_EQ(SiteLinks(), (QStringList{"Page 1|" + Storage(0), "Page 2|" + Storage(1)}));

    // An anchor named like a page, reported by the page's objects.
    Frame().NotifyLinkChange(QStringLiteral("Page 2"), QStringLiteral("Page 2"), QStringLiteral("#Page2"),
                             QStringLiteral("an anchor"));
    ASSERT_EQ(SiteLinks().size(), 3);

    // Renaming the page renames its page link only.
    emit Frame().PageListBar().List()->LabelEdited(1, QStringLiteral("Contact"));
    Settle();
    EXPECT_EQ(SiteLinks(), (QStringList{"Page 1|" + Storage(0), "Page 2|#Page2", "Contact|" + Storage(1)}));

    // Deleting the page removes its page link; the anchor of the old name stays.
    Frame().RunCommand(kNewPage);
    Settle();
    ASSERT_EQ(SiteLinks().size(), 4);
    emit Frame().PageListBar().List()->LabelEdited(2, QStringLiteral("Page 2"));
    Settle();
    ASSERT_EQ(Frame().GetWebSiteDoc().GetPageTitle(2), u"Page 2");
    emit Frame().PageListBar().List()->PageClicked(2);
    Settle();
    dialogs.Answer(QMessageBox::Ok);
    Frame().ConfirmDeletePage();
    Settle();
    EXPECT_EQ(SiteLinks(), (QStringList{"Page 1|" + Storage(0), "Page 2|#Page2", "Contact|" + Storage(1)}));

    // A closed site leaves only the Add Anchor entry.
    dialogs.Answer(QMessageBox::No);
    ASSERT_TRUE(Frame().CloseWebSite(false));
    EXPECT_TRUE(SiteLinks().isEmpty());
    EXPECT_EQ(Links()->GetEntryCount(0), 1);
}

// A text link's double-click asks the text shell; the frame answers with the dialog.
TEST_F(LinksGalleryFrameTest, TextLinksShowTheirDescriptionOverTheMainWindow)
{
    ASSERT_TRUE(Start());
    QStringList shown;
    QWidget* parent = nullptr;
    dialogs.Then([&](QDialog& dialog) {
        if (auto* description = qobject_cast<CLinkDescriptionDlg*>(&dialog)) {
            parent = description->parentWidget();
            shown << description->FirstText()->text() << description->SecondText()->text()
                  << description->ThirdText()->text();
        }
        return int(QDialog::Accepted);
    });
    text_services::Shell().ShowLinkDescription(QStringLiteral("Home"), QStringLiteral("page1.htm"),
                                               QStringLiteral("The first page"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Home"), QStringLiteral("page1.htm"),
                                  QStringLiteral("The first page")}));
    EXPECT_EQ(parent, &Frame());
}

TEST_F(LinksGalleryFrameTest, InsertMyLinksGalleryLinkAppendsToMyLinks)
{
    ASSERT_TRUE(Start());
    Frame().resize(1024, 768);
    Frame().show();
    Settle();
    CMyTabCtrl& tabs = Bar().Tabs();
    int links = -1;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        if (tabs.GetBrowser(i) == Bar().FindBrowser(kContentLinks, 0))
            links = i;
    ASSERT_GE(links, 0);
    tabs.SelectTab(links);
    Settle();
    Frame().UpdateCommandUI();
    const int before = Links()->MyLinks()->GetCount();
    dialogs.Then([](QDialog& dialog) {
        auto* add = qobject_cast<CAddLinkDlg*>(&dialog);
        if (!add)
            return int(QDialog::Rejected);
        add->TitleEdit()->setText(QStringLiteral("Inserted"));
        add->UrlEdit()->setText(QStringLiteral("https://inserted.example/"));
        add->accept();
        return add->result();
    });
    Frame().RunCommand(kInsertMyLink);
    Settle();
    ASSERT_EQ(Links()->MyLinks()->GetCount(), before + 1);
    EXPECT_EQ(Links()->MyLinks()->GetLink(before)->Title(), u"Inserted");
    EXPECT_EQ(CMyLinksList(Links()->MyLinks()->Folders()).GetCount(), before + 1);
}

TEST_F(LinksGalleryFrameTest, PicturesOfTheLinksAndSoundsTabs)
{
    const QString folder = qEnvironmentVariable("LATTICA_SAVE_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "LATTICA_SAVE_SHOTS is not set";
    ASSERT_TRUE(Start());
    Frame().resize(1024, 768);
    Frame().show();
    Settle();
    Frame().RunCommand(kFileNew);
    Frame().RunCommand(kNewPage);
    Frame().NotifyLinkChange(QStringLiteral("Page 1"), QStringLiteral("Top of page"), QStringLiteral("#Top"),
                             QStringLiteral("an anchor"));
    Links()->MyLinks()->AddLink(QStringLiteral("Public Domain Review"),
                                QStringLiteral("https://publicdomainreview.org/"), {});
    Settle();
    CMyTabCtrl& tabs = Bar().Tabs();
    for (const auto& [kind, name] :
         {std::pair{kContentLinks, "links"}, std::pair{kContentSounds, "sounds"}}) {
        int index = -1;
        for (int i = 0; i < tabs.GetItemCount(); ++i)
            if (tabs.GetBrowser(i) == Bar().FindBrowser(kind, 0))
                index = i;
        ASSERT_GE(index, 0) << name;
        tabs.SelectTab(index);
        Settle();
        EXPECT_TRUE(Frame().grab().save(folder + QStringLiteral("/gallery-%1.png").arg(QLatin1String(name))));
    }
}

} // namespace
