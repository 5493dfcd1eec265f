/*
 * Decides whether a file lies under one of three known folders, and passes page creation on to the
 * maker held by the service slot.
 */
#include "objects/ObjectPage.h"

#include "platform/Paths.h"
#include "platform/ServiceSlot.h"

#include <QFileInfo>
#include <stdexcept>

bool IObjectPage::IsAttachedFilePlace(const QString& canonicalPath, const QString& siteFolder)
{
    if (canonicalPath.isEmpty())
        return false;
    for (const QString& place :
         {siteFolder, paths::ProgramFolder(), paths::UserFolderPath(paths::UserFolder::Data)}) {
        // A place that is empty or does not exist gives an empty root and is skipped; an empty
        // root plus a slash would match every absolute path.
        const QString root = place.isEmpty() ? QString() : QFileInfo(place).canonicalFilePath();
        // The added slash keeps /site from matching /site2/a.png.
        if (!root.isEmpty() && canonicalPath.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

namespace object_page {
namespace {

// Until the page document installs itself there is no page to make.
class CNoPageMaker : public IPageMaker {
  public:
    std::unique_ptr<IObjectPage> NewPage() override { throw std::logic_error("no page maker is installed"); }
};

} // namespace

IMPLEMENT_SERVICE(PageMaker, InstallPageMaker, IPageMaker, CNoPageMaker)

std::unique_ptr<IObjectPage> NewPage()
{
    return PageMaker().NewPage();
}

} // namespace object_page
