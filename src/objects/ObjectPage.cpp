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
        const QString root = place.isEmpty() ? QString() : QFileInfo(place).canonicalFilePath();
        if (!root.isEmpty() && canonicalPath.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

namespace object_page {
namespace {

CServiceSlot<IPageMaker> g_maker;

} // namespace

std::unique_ptr<IObjectPage> NewPage()
{
    IPageMaker* maker = g_maker.Get();
    if (!maker)
        throw std::logic_error("no page maker is installed");
    return maker->NewPage();
}

IMPLEMENT_SERVICE_INSTALLER(g_maker, InstallPageMaker)

} // namespace object_page
