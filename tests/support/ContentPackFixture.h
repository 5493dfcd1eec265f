// Content packs written into a profile for a test: packs, their items, and tab-preference
// files in the archive form.
#pragma once

#include "platform/Archive.h"
#include "platform/Profile.h"

#include <QString>
#include <utility>
#include <vector>

struct SPackItemSpec {
    QString key;
    QString displayName;
    DWORD category = 0;
    DWORD tabProperties = 0x0D;
    DWORD behaviors = 0;
    QString path = QStringLiteral("ART");
    QString pgvName = QStringLiteral("Page");
    QString tabPic = QStringLiteral("Pic.bmp");
    QString description = QStringLiteral("A gallery");
};

// Writes a pack with its items below the content-packs key.
inline void WritePack(const CRegKey& packs, const QString& key, const QString& displayName,
                      const QString& installDir, const std::vector<SPackItemSpec>& items, DWORD version = 1)
{
    const CRegKey pack = packs.CreateSubKey(key);
    pack.SetValue(QStringLiteral("Description"), CRegValue::String(displayName + QStringLiteral(" art")));
    pack.SetValue(QStringLiteral("DisplayName"), CRegValue::String(displayName));
    pack.SetValue(QStringLiteral("InstallDir"), CRegValue::String(installDir));
    pack.SetValue(QStringLiteral("Version"), CRegValue::Dword(version));
    const CRegKey content = pack.CreateSubKey(QStringLiteral("Content"));
    // A value keeps the key in the file when the pack has no items.
    content.SetValue(QStringLiteral("Note"), CRegValue::String(QStringLiteral("items below")));
    for (const SPackItemSpec& entry : items) {
        const CRegKey item = content.CreateSubKey(entry.key);
        item.SetValue(QStringLiteral("DisplayName"), CRegValue::String(entry.displayName));
        item.SetValue(QStringLiteral("ContentCategory"), CRegValue::Dword(entry.category));
        item.SetValue(QStringLiteral("ContentTabProperties"), CRegValue::Dword(entry.tabProperties));
        item.SetValue(QStringLiteral("ContentBehaviors"), CRegValue::Dword(entry.behaviors));
        item.SetValue(QStringLiteral("Description"), CRegValue::String(entry.description));
        item.SetValue(QStringLiteral("TabPicName"), CRegValue::String(entry.tabPic));
        item.SetValue(QStringLiteral("Path"), CRegValue::String(entry.path));
        item.SetValue(QStringLiteral("PgvName"), CRegValue::String(entry.pgvName));
        item.SetValue(QStringLiteral("IsInstalled"), CRegValue::Dword(1));
    }
}

// A tab-preferences file: the version, the pairs, then the two empty strings.
inline QByteArray MakeTabPrefs(DWORD version, const std::vector<std::pair<QString, QString>>& pairs,
                               bool terminated = true)
{
    CArchive ar(CArchive::store);
    ar << version;
    for (const auto& [pack, title] : pairs)
        ar << pack << title;
    if (terminated)
        ar << QString() << QString();
    return ar.TakeBuffer();
}
