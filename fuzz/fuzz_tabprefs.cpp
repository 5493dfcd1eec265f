// The tab-preferences reader over arbitrary bytes (the file lies among the program's data
// and may be damaged), against a pack made here. The seeds, written by hand: two pairs,
// version 2, a file cut short, the long string forms.
#include "gallery/ContentPacks.h"
#include "platform/Profile.h"

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const std::unique_ptr<CProfile> profile = [] {
        auto p = std::make_unique<CProfile>(dir.path());
        const CRegKey pack = p->ContentPacksKey().CreateSubKey(QStringLiteral("P"));
        pack.SetValue(QStringLiteral("Description"), CRegValue::String(QStringLiteral("d")));
        pack.SetValue(QStringLiteral("DisplayName"), CRegValue::String(QStringLiteral("Art")));
        pack.SetValue(QStringLiteral("InstallDir"), CRegValue::String(dir.path()));
        pack.SetValue(QStringLiteral("Version"), CRegValue::Dword(1));
        const CRegKey item = pack.CreateSubKey(QStringLiteral("Content\\A"));
        for (const char* name : {"DisplayName", "Description", "TabPicName", "Path", "PgvName"})
            item.SetValue(QString::fromLatin1(name), CRegValue::String(QStringLiteral("A")));
        for (const char* name :
             {"ContentCategory", "ContentTabProperties", "ContentBehaviors", "IsInstalled"})
            item.SetValue(QString::fromLatin1(name), CRegValue::Dword(1));
        return p;
    }();
    CContentPackInfo info(profile->ContentPacksKey(), dir.path());
    (void)info.LoadPrefsFrom(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    CContentPackIterator it(info);
    for (const CContentItem* item = it.First(); item; item = it.Next())
        (void)item->GetTitle();
    return 0;
}
