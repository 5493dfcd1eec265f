/*
 * Turns the gallery tables of content_layout into the pack description: one key for the pack and,
 * below it, one key per item with its values. The old description is deleted first, then the
 * values go in through a profile opened on the content root, and the outcome of each write is
 * gathered in one flag that is checked once at the end. The profile's own settings file is deleted
 * last, after the inner scope has ended the profile's life.
 */
#include "ContentLayout.h"
#include "ContentTool.h"
#include "platform/Exceptions.h"
#include "platform/Profile.h"

#include <QFile>
#include <vector>

// The description is written through the profile itself, so it has exactly the form the
// program reads as the program folder's content packs.
void WriteContentPacks(const QDir& contentRoot)
{
    using namespace content_layout;
    const QString file = contentRoot.filePath(QLatin1String(CProfile::kContentPacksFile));
    QFile::remove(file);
    {
        CProfile profile(contentRoot.path());
        const CRegKey pack = profile.ContentPacksKey().CreateSubKey(QLatin1String(kPackKey));
        bool written = pack.IsOpen();
        // SetValue stands before the && so that it runs even after an earlier failure; the other
        // way round, the first failed write would skip all later ones. The flag starts false if
        // the pack's key did not open, and once false it stays so.
        const auto set = [&](const CRegKey& key, const char* name, const CRegValue& value) {
            written = key.SetValue(QLatin1String(name), value) && written;
        };
        set(pack, "Description", CRegValue::String(QLatin1String(kPackDescription)));
        set(pack, "DisplayName", CRegValue::String(QLatin1String(kPackName)));
        set(pack, "InstallDir", CRegValue::String(QLatin1String(kInstallDir)));
        set(pack, "Version", CRegValue::Dword(kPackVersion));
        std::vector<SGalleryTab> items(kPackTabs.begin(), kPackTabs.end());
        items.insert(items.end(), kTextArtItems.begin(), kTextArtItems.end());
        for (const SGalleryTab& tab : items) {
            // The key is relative to the pack's: the first tab goes under Content\Backgrounds.
            const CRegKey item = pack.CreateSubKey(QStringLiteral("Content\\") + QLatin1String(tab.key));
            set(item, "DisplayName", CRegValue::String(QLatin1String(tab.title)));
            set(item, "ContentCategory", CRegValue::Dword(tab.category));
            set(item, "ContentTabProperties", CRegValue::Dword(tab.tabProperties));
            set(item, "ContentBehaviors", CRegValue::Dword(tab.behaviors));
            set(item, "Description", CRegValue::String(QLatin1String(tab.description)));
            set(item, "TabPicName", CRegValue::String(QLatin1String(tab.tabPicture)));
            set(item, "Path", CRegValue::String(QLatin1String(tab.path)));
            set(item, "PgvName", CRegValue::String(QLatin1String(tab.page)));
            set(item, "IsInstalled", CRegValue::Dword(1));
        }
        if (!written)
            throw CFileException(CFileException::genericException, file);
    }
    // The profile keeps its own file for the program's settings; the content has none.
    QFile::remove(contentRoot.filePath(QLatin1String(CProfile::kAppProfileFile)));
}
