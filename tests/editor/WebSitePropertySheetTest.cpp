// The site's property sheet on a small site: what it writes into the site and when the
// pages are brought in line.
#include "EditorShellFake.h"

#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "editor/ui/WebSitePropertySheet.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Drives the real sheet by clicks and typed text, while the fake shell answers the colour choice
// and collects the error messages.
class WebSitePropertySheetTest : public ::testing::Test {
  protected:
    // Leaves the page at index 1 with its window closed. The checks that closed pages are brought
    // in line as well rest on this.
    void SetUp() override
    {
        services::InstallEditorShell(&shell);
        ASSERT_TRUE(site.OnNewDocument());
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(site.NewPage(QStringLiteral("Page %1").arg(site.NextPageNumber())));
        ASSERT_TRUE(site.ClosePageWindow(site.GetPageDocument(1, true)));
    }
    // The shell is a member of the fixture, so it must not stay installed after the test.
    void TearDown() override { services::InstallEditorShell(nullptr); }
    COLORREF PageLinkColor(int index) { return site.GetPageDocument(index, true)->GetLinkColor().GetColor(); }
    // Runs the sheet, doing `steps` on it in place of the user.
    int Run(const std::function<void(CObjectPropertySheet&)>& steps)
    {
        // Makes a new sheet for each call, so only the site carries anything over from one run to
        // the next. The steps have to end the sheet with OK, Cancel or reject(), and the result is
        // what DoProperties returns.
        CWebSitePropertySheet sheet(QStringLiteral("Web Site Properties"), nullptr);
        return sheet.DoProperties(site, [&](CObjectPropertySheet& s) {
            s.show();
            EXPECT_EQ(s.findChild<QPushButton*>(QStringLiteral("help")), nullptr);
            steps(s);
        });
    }

    CFakeEditorShell shell;
    CWebSiteDoc site;
};

TEST_F(WebSitePropertySheetTest, TheLinkColourReachesEveryPageClosedOnesToo)
{
    // The fake shell takes the place of the colour dialog: with colorChosen set, a click on a
    // colour button yields the colour given here.
    shell.colorChosen = true;
    shell.color = RGB(10, 20, 30);
    EXPECT_EQ(Run([](CObjectPropertySheet& s) {
                  QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("button1225")), Qt::LeftButton);
                  QTest::mouseClick(s.OkButton(), Qt::LeftButton);
              }),
              QDialog::Accepted);
    // Three places must agree: the site, the page at index 0, and the page at index 1 whose window
    // is closed.
    EXPECT_EQ(site.GetLinkColor(), RGB(10, 20, 30));
    EXPECT_EQ(PageLinkColor(0), RGB(10, 20, 30));
    EXPECT_EQ(PageLinkColor(1), RGB(10, 20, 30));
}

// Apply has already written the colour into the site. The Cancel after it must not take that back,
// and the pages must still follow.
TEST_F(WebSitePropertySheetTest, ApplyThenCancelStillBringsThePagesInLine)
{
    shell.colorChosen = true;
    shell.color = RGB(40, 50, 60);
    Run([](CObjectPropertySheet& s) {
        QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("button1227")), Qt::LeftButton);
        QTest::mouseClick(s.ApplyButton(), Qt::LeftButton);
        QTest::mouseClick(s.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(site.GetVisitedLinkColor(), RGB(40, 50, 60));
    EXPECT_EQ(site.GetPageDocument(1, true)->GetVisitedLinkColor().GetColor(), RGB(40, 50, 60));
}

TEST_F(WebSitePropertySheetTest, OkWithoutChangeTouchesNoPage)
{
    // Gives one page a colour of its own. If OK passed the site's colours on although nothing had
    // changed, this one would be overwritten.
    site.GetPageDocument(0, true)->SetLinkColor(CHTMLColor(RGB(1, 1, 1)));
    Run([](CObjectPropertySheet& s) { QTest::mouseClick(s.OkButton(), Qt::LeftButton); });
    EXPECT_EQ(PageLinkColor(0), RGB(1, 1, 1));
}

// The first part tries values at the edge of what the fields accept, the second what the sheet
// makes of the build versions and the authors' text.
TEST_F(WebSitePropertySheetTest, RangesVersionsAndSearchTexts)
{
    // For edit1007 the two cases sit on both sides of its lower limit: 391 is refused and 392 is
    // accepted. The cases share one site, so an accepted value is still there in the next run.
    const struct {
        const char* field;
        const char* value;
        bool accepted;
    } cases[] = {{"edit1007", "391", false},
                 {"edit1007", "392", true},
                 {"edit1228", "197", false},
                 {"edit1222", "196", true}};
    for (const auto& c : cases) {
        // Errors left from a refused case would make the next accepted one look wrong.
        shell.errors.clear();
        const int result = Run([&](CObjectPropertySheet& s) {
            s.findChild<QLineEdit*>(QString::fromLatin1(c.field))->setText(QString::fromLatin1(c.value));
            QTest::mouseClick(s.OkButton(), Qt::LeftButton);
            // A refused value keeps the sheet open after OK. It then has to be rejected by hand,
            // which also gives the result other than Accepted that is checked below.
            EXPECT_EQ(s.isVisible(), !c.accepted) << c.field << " " << c.value;
            if (s.isVisible())
                s.reject();
        });
        EXPECT_EQ(result == QDialog::Accepted, c.accepted) << c.field << " " << c.value;
        // An error is shown exactly when the value is refused.
        EXPECT_EQ(shell.errors.isEmpty(), c.accepted);
    }

    // With neither version chosen, the sheet shows the choice for both, and OK then writes both
    // flags as true.
    site.SetBuildHTML32(false);
    site.SetBuildHTML40(false);
    Run([](CObjectPropertySheet& s) {
        ASSERT_TRUE(s.SetActivePage(2));
        auto* both = s.findChild<QRadioButton*>(QStringLiteral("radio1082"));
        ASSERT_NE(both, nullptr);
        EXPECT_TRUE(both->isChecked());
        s.SetActivePage(1);
        s.findChild<QLineEdit*>(QStringLiteral("edit1207"))->setText(QStringLiteral("Smith & Jones"));
        QTest::mouseClick(s.OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(site.GetBuildHTML32());
    EXPECT_TRUE(site.GetBuildHTML40());
    // The ampersand must not reach the stored text, while the words before it stay.
    EXPECT_FALSE(site.GetAuthors().contains(u'&'));
    EXPECT_TRUE(site.GetAuthors().startsWith(QStringLiteral("Smith")));
}

} // namespace

namespace {

// The sheet opens at the size of its first page and does not grow once shown; a page made
// later is not cut either.
TEST_F(WebSitePropertySheetTest, OpensAtItsFinalSize)
{
    // The size is taken right after show() and again after the pending events. A layout that
    // settles late would make the two differ.
    Run([](CObjectPropertySheet& s) {
        const QSize shown = s.size();
        QCoreApplication::processEvents();
        EXPECT_EQ(s.size(), shown) << "grew to " << s.width() << " x " << s.height() << " from "
                                   << shown.width() << " x " << shown.height();
        // Activates each page in turn and lets its layout settle before comparing it with its
        // smallest useful size. A page below that size would have its controls cut.
        for (int i = 0; i < s.GetPageCount(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(s.SetActivePage(i));
            QCoreApplication::processEvents();
            const QWidget* page = s.GetPage(i);
            EXPECT_GE(page->width(), page->minimumSizeHint().width());
            EXPECT_GE(page->height(), page->minimumSizeHint().height());
            // The variable's value is used as the folder for one picture per page. The folder has
            // to exist, since saving does not create it, and a failed save does not fail the test.
            if (qEnvironmentVariableIsSet("LATTICA_SAVE_SHOTS"))
                s.grab().save(qEnvironmentVariable("LATTICA_SAVE_SHOTS") +
                              QStringLiteral("/site-properties-%1.png").arg(i));
        }
        // Ends the sheet so that DoProperties can return.
        s.reject();
    });
}

} // namespace
