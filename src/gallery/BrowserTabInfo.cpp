/*
 * Fills in gallery tab descriptors, either from a fixed table that holds string-table numbers for
 * the title and description or from a content-pack item whose names are resolved against its
 * pack's folder.
 */
#include "gallery/BrowserTabInfo.h"

#include "common/FileUtils.h"
#include "gallery/ContentPacks.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

namespace {

struct StandardTab {
    const char* page;
    UINT title;
    UINT description;
    const char* bitmap;
    DWORD style;
};

constexpr StandardTab kStandardTabs[CBrowserTabInfo::kStandardTabCount] = {
    {"TextDt", 329, 324, "Text_Tab.bmp", 0x50A},    {"FxDt", 330, 325, "Special_Tab.bmp", 0x50C},
    {"SndDt", 331, 326, "Sound_Tab.bmp", 0x304},    {"LinkDt", 333, 327, "Links_Tab.bmp", 0x305},
    {"UserDt", 332, 328, "MyStuff_Tab.bmp", 0x906},
};

} // namespace

CBrowserTabInfo::CBrowserTabInfo(int standardTab)
{
    // The check comes before the table is indexed, so -1 or 5 throws instead of reading outside
    // the five rows.
    if (standardTab < 0 || standardTab >= kStandardTabCount)
        throw CUserException();
    const StandardTab& tab = kStandardTabs[standardTab];
    m_rootPage = GetProgramPath(JoinPath(LoadString(kBrowsersFolderString), tab.page));
    m_contentPath = QLatin1String(kUnusedContentPath);
    m_description = LoadString(tab.description);
    m_title = LoadString(tab.title);
    m_tabBitmap = GetProgramPath(JoinPath(QLatin1String(kTabPicsFolder), tab.bitmap));
    m_props = CContentProps(tab.style, 0);
}

CBrowserTabInfo::CBrowserTabInfo(const CContentPackInfo& packs, const CContentItem& item)
{
    // An item that was never loaded has pack index -1, for which GetInstallPath answers an empty
    // string, so page, content path and picture all come out empty.
    const int pack = item.GetPackIndex();
    m_rootPage = packs.GetInstallPath(pack, JoinPath(LoadString(kBrowsersFolderString), item.GetPgvName()));
    m_contentPath = packs.GetInstallPath(pack, item.GetPath());
    m_description = item.GetDescription();
    m_title = item.GetTitle();
    m_tabBitmap = packs.GetInstallPath(pack, JoinPath(QLatin1String(kTabPicsFolder), item.GetTabPicName()));
    m_props = item.GetContentProps();
}

QString CBrowserTab::GetTabPath(const QString& part) const
{
    // Asks the virtual GetContentPath, so a derived tab that overrides it also moves the parts
    // resolved here.
    return paths::JoinConfined(GetContentPath(), part);
}
