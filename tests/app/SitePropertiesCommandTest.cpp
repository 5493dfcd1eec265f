// File > Web Site Properties from the main frame: OK with a new HTML 3.2 setting while
// text converted to graphics is highlighted redraws the open pages; Cancel, or a change
// that leaves that highlighting as it was, does not.
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "editor/PageSelection.h"
#include "editor/ui/ObjectPropertySheet.h"

#include <QPushButton>
#include <QRadioButton>

using namespace app_test;
using namespace app_commands;

namespace {

// Counts the page's "page rectangle changed" notices.
class CHintCounter : public IFolioDocView {
  public:
    void OnUpdate(IFolioDocView*, long hint, CObject*) override { pageHints += hint == view_hint::kPageRect; }
    int pageHints = 0;
};

class SitePropertiesCommandTest : public AppTest {
  protected:
    // Chooses the radio button of the HTML page (1080 HTML 3.2 only, 1081 HTML 4.0 only,
    // 1082 both), then OK or Cancel.
    void Answer(const char* radio, bool ok)
    {
        dialogs.Then([radio, ok](QDialog& dialog) {
            auto& sheet = dynamic_cast<CObjectPropertySheet&>(dialog);
            sheet.show();
            sheet.SetActivePage(2);
            if (auto* button = sheet.findChild<QRadioButton*>(QString::fromLatin1(radio)))
                button->click();
            if (ok)
                sheet.OkButton()->click();
            else
                sheet.reject();
            return sheet.result();
        });
    }
};

TEST_F(SitePropertiesCommandTest, TheHtml32SettingRedrawsPagesOnlyWhereTheHighlightingChanges)
{
    ASSERT_TRUE(Start());
    Frame().RunCommand(kFileNew);
    Settle();
    CWebSiteDoc& site = Frame().GetWebSiteDoc();
    CFolioDoc* page = site.GetPageDocument(0, false);
    ASSERT_NE(page, nullptr);
    CHintCounter counter;
    page->AddView(&counter);
    site.SetBuildHTML32(true);
    site.SetBuildHTML40(true);

    struct SStep {
        int highlight;
        const char* radio;
        bool ok;
        bool html32After;
        bool redrawn;
    };
    const SStep steps[] = {
        {highlight_mode::kTextAsPictures, "radio1081", false, true, false}, // Cancel changes nothing
        {highlight_mode::kTextAsPictures, "radio1081", true, false,
         true}, // HTML 3.2 off: the highlighting goes
        {highlight_mode::kTextAsPictures, "radio1082", true, true, true},  // and comes back
        {highlight_mode::kTextAsPictures, "radio1082", true, true, false}, // HTML 3.2 kept: as it was
        {highlight_mode::kLinks, "radio1081", true, false, false}, // links highlighted: nothing to redraw
    };
    for (const SStep& step : steps) {
        CUserPreferences::Instance().m_whatToHighlight = step.highlight;
        counter.pageHints = 0;
        Answer(step.radio, step.ok);
        Frame().RunCommand(kSiteProperties);
        EXPECT_EQ(site.GetBuildHTML32(), step.html32After) << step.radio << step.ok;
        EXPECT_EQ(counter.pageHints > 0, step.redrawn) << step.radio << step.ok << step.highlight;
    }
    page->RemoveView(&counter);
}

} // namespace
