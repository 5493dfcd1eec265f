// A page template dropped on a page window starts the page wizard with the template's
// path, and the page it was dropped on stays as it was.
#include "documents/FolioDoc.h"
#include "editor/PageWizardService.h"
#include "editor/TransferData.h"
#include "editor/ui/FolioView.h"

#include <gtest/gtest.h>

namespace {

class CFakeRunner : public page_wizard_service::IPageWizardRunner {
  public:
    int RunPageWizard(CTransferData& item) override
    {
        paths << item.GetFirstString();
        return 1;
    }
    QStringList paths;
};

TEST(PageTemplateDrop, StartsTheWizardAndLeavesThePage)
{
    CFolioDoc page;
    page.SetAutoResize(false);
    page.SetPageSize(500, 400);
    page.SetModifiedFlag(false);
    CFolioView view(&page);
    view.resize(400, 300);
    const auto data = CPageTemplateTransferData(QStringLiteral("/art/family.pgv")).MakeMimeData();
    // Headless nothing runs.
    EXPECT_TRUE(view.OnDrop(data.get(), kDropEffectCopy, CPoint(40, 30)));
    CFakeRunner runner;
    page_wizard_service::InstallRunner(&runner);
    EXPECT_TRUE(view.OnDrop(data.get(), kDropEffectCopy, CPoint(40, 30)));
    page_wizard_service::InstallRunner(nullptr);
    EXPECT_EQ(runner.paths, QStringList{QStringLiteral("/art/family.pgv")});
    EXPECT_TRUE(page.GetObjectList().empty());
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(page_wizard_service::RunPageWizard(nullptr), 0);
}

} // namespace
