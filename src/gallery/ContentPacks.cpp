/*
 * Turns the content-packs key of the profile into packs and items in memory, then decides which
 * items are shown. Loading runs top down: subkeys become packs, a pack reads its own values and
 * then its items, and a failure at either level drops the whole pack. Loading leaves the shown bit
 * clear, so the preferences are to be applied before the iterator walks, as it stops only at items
 * with that bit. Packs are known by their position in the vector, and an item stores that position
 * to find its folder again.
 */
#include "gallery/ContentPacks.h"

#include "common/FileUtils.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The registry buffer the values are read into.
constexpr int kValueBufferSize = 256;
// A preferences file holds a few names; anything larger is not one.
constexpr qint64 kMaxPrefsSize = 1024 * 1024;

// The profile key seen through the reader the content properties take.
class CRegKeyReader : public IRegistryKeyReader {
  public:
    explicit CRegKeyReader(const CRegKey& key) : m_key(key) {}
    std::optional<RegistryValue> QueryValue(const QString& name) const override
    {
        const std::optional<CRegValue> v = m_key.QueryValue(name);
        if (!v)
            return std::nullopt;
        RegistryValue out;
        out.bytes = v->bytes;
        switch (v->type) {
        case RegType::String:
            out.type = RegistryValue::String;
            break;
        case RegType::Dword:
            out.type = RegistryValue::Dword;
            break;
        case RegType::Binary:
            out.type = RegistryValue::Binary;
            break;
        default:
            // A type without a counterpart is still passed on with its bytes, so the value counts
            // as present and the user of the reader decides about it.
            out.type = RegistryValue::Other;
            break;
        }
        return out;
    }

  private:
    // Held by reference: the key must outlive the reader. CContentItem::Load makes a reader for
    // the length of one call.
    const CRegKey& m_key;
};

std::optional<QString> ReadString(const CRegKey& key, const QString& name)
{
    const std::optional<CRegValue> v = key.QueryValue(name);
    // Missing, wrongly typed, too long and empty values all give the same answer, so callers have
    // one failure to test. A long string is refused, not cut.
    if (!v || v->type != RegType::String || v->bytes.size() > kValueBufferSize || v->text.isEmpty())
        return std::nullopt;
    return v->text;
}

std::optional<DWORD> ReadDword(const CRegKey& key, const QString& name)
{
    const std::optional<CRegValue> v = key.QueryValue(name);
    if (!v)
        return std::nullopt;
    return v->AsDword();
}

// A name inside the pack's folder, or nothing.
std::optional<QString> ReadInsideName(const CRegKey& key, const QString& name)
{
    std::optional<QString> value = ReadString(key, name);
    if (value && !StaysInsideFolder(*value))
        return std::nullopt;
    return value;
}

QString CanonicalFolder(const QString& path)
{
    // The canonical path resolves symbolic links and "..", so different routes to one folder
    // compare equal. It is empty for a folder that does not exist.
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

} // namespace

bool StaysInsideFolder(const QString& relative)
{
    const QString p = paths::ToSlashes(relative);
    // The second test catches drive forms such as "C:art", which has no leading slash but still
    // leaves the folder.
    if (p.startsWith(u'/') || (p.size() >= 2 && p.at(1) == u':'))
        return false;
    // Counts the levels below the start: "a/../b" goes 1, 0, 1 and passes, "a/../../b" reaches -1
    // and fails. The test sits inside the loop because "../a" ends at 0 although it left the
    // folder on the way. An empty name stays at 0 and passes.
    int depth = 0;
    for (const QString& part : p.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            --depth;
        else if (part != QLatin1String("."))
            ++depth;
        if (depth < 0)
            return false;
    }
    return true;
}

// ---- CContentItem

QString CContentItem::GetTitle() const
{
    const qsizetype tab = m_displayName.indexOf(u'\t');
    return tab < 0 ? m_displayName : m_displayName.left(tab);
}

DWORD CContentItem::SetFlag(DWORD bits, bool on)
{
    // Masked with the bits asked for: with only kInstalled set, asking about both flags answers 2.
    // Flags outside the mask are left alone.
    const DWORD previous = m_flags & bits;
    if (on)
        m_flags |= bits;
    else
        m_flags &= ~bits;
    return previous;
}

bool CContentItem::Load(const CRegKey& key, const QString& keyName, int packIndex)
{
    m_packIndex = packIndex;
    DWORD installed = 0;
    // The lambda lets a missing value leave early while the flag below is still written. After an
    // early exit installed is 0, so a failed load also clears kInstalled.
    const bool loaded = [&] {
        const std::optional<QString> displayName = ReadString(key, QStringLiteral("DisplayName"));
        if (!displayName)
            return false;
        m_displayName = *displayName;
        // "Trees" under the key "Item2" is kept as "Trees", a TAB and "Item2"; under the key
        // "Trees" it stays as it is. GetTitle cuts the key off again.
        if (*displayName != keyName)
            m_displayName += u'\t' + keyName;
        if (!m_props.LoadFromRegistry(CRegKeyReader(key)))
            return false;
        const std::optional<QString> description = ReadString(key, QStringLiteral("Description"));
        if (!description)
            return false;
        m_description = *description;
        const std::optional<QString> tabPic = ReadInsideName(key, QStringLiteral("TabPicName"));
        if (!tabPic)
            return false;
        m_tabPicName = *tabPic;
        const std::optional<QString> path = ReadInsideName(key, QStringLiteral("Path"));
        if (!path)
            return false;
        m_path = *path;
        const std::optional<QString> pgv = ReadInsideName(key, QStringLiteral("PgvName"));
        if (!pgv)
            return false;
        m_pgvName = *pgv;
        const std::optional<DWORD> isInstalled = ReadDword(key, QStringLiteral("IsInstalled"));
        // Only a missing or unreadable value fails the load; a stored 0 is valid and means not
        // installed.
        if (!isInstalled)
            return false;
        installed = *isInstalled;
        return true;
    }();
    SetFlag(kInstalled, installed != 0);
    return loaded;
}

// ---- CContentPack

bool CContentPack::Load(const CRegKey& packs, const QString& keyName, int packIndex)
{
    const CRegKey key = packs.OpenSubKey(keyName);
    if (!key.IsOpen())
        return false;
    // Needs "this->" because the opened registry key above hides the member of the same name.
    this->key = keyName;
    const auto desc = ReadString(key, QStringLiteral("Description"));
    if (!desc)
        return false;
    description = *desc;
    const auto name = ReadString(key, QStringLiteral("DisplayName"));
    if (!name)
        return false;
    displayName = *name;
    const auto dir = ReadString(key, QStringLiteral("InstallDir"));
    if (!dir)
        return false;
    installDir = *dir;
    if (installDir.startsWith(u'$'))
        ExpandPortablePath(installDir);
    installDir = paths::ToSlashes(installDir);
    // Trailing slashes go, so "/art//" becomes "/art"; the size test keeps a bare "/" from
    // becoming empty.
    while (installDir.size() > 1 && installDir.endsWith(u'/'))
        installDir.chop(1);
    const auto ver = ReadDword(key, QStringLiteral("Version"));
    if (!ver || *ver == 0)
        return false;
    version = *ver;
    const CRegKey content = key.OpenSubKey(QStringLiteral("Content"));
    if (!content.IsOpen())
        return false;
    for (const QString& itemKey : content.SubKeyNames()) {
        // The reference is good only for this turn, since the next emplace_back may move the
        // items. A "Content" key without subkeys gives a valid pack with no items.
        CContentItem& item = items.emplace_back();
        if (!item.Load(content.OpenSubKey(itemKey), itemKey, packIndex)) {
            items.clear();
            return false;
        }
    }
    return true;
}

// ---- CContentPackInfo

CContentPackInfo::CContentPackInfo() : m_programFolder(paths::ProgramFolder())
{
    Load(profile_service::App().ContentPacksKey());
}

CContentPackInfo::CContentPackInfo(const CRegKey& packs, const QString& programFolder)
    : m_programFolder(programFolder)
{
    Load(packs);
}

void CContentPackInfo::Load(const CRegKey& packs)
{
    if (!packs.IsOpen())
        return;
    const QString program = CanonicalFolder(m_programFolder);
    for (const QString& keyName : packs.SubKeyNames()) {
        // Taken before the pack is known to be good. A failed pack is popped and the next one gets
        // its number, so there are no gaps: if the second of three keys fails, the others become 0
        // and 1.
        const int index = int(m_packs.size());
        CContentPack& pack = m_packs.emplace_back();
        if (!pack.Load(packs, keyName, index)) {
            m_packs.pop_back();
            continue;
        }
        // Without the empty test, two folders that do not exist would match, as both have an empty
        // canonical path. If several packs match, the last wins; if none does, m_current stays 0.
        if (!program.isEmpty() && CanonicalFolder(pack.installDir) == program)
            m_current = index;
    }
}

const CContentPack* CContentPackInfo::GetPack(int pack) const
{
    return pack >= 0 && pack < GetPackCount() ? &m_packs[size_t(pack)] : nullptr;
}

const CContentItem* CContentPackInfo::GetItem(int pack, int item) const
{
    const CContentPack* p = GetPack(pack);
    // Past the end the answer is nullptr, which the iterator relies on to notice that a pack is
    // finished.
    return p && item >= 0 && item < int(p->items.size()) ? &p->items[size_t(item)] : nullptr;
}

CContentItem* CContentPackInfo::GetItem(int pack, int item)
{
    // as_const selects the const overload; without it this function would call itself forever.
    return const_cast<CContentItem*>(std::as_const(*this).GetItem(pack, item));
}

QString CContentPackInfo::GetInstallPath(int pack, const QString& part) const
{
    const CContentPack* p = GetPack(pack);
    if (!p)
        return {};
    return part.isEmpty() ? p->installDir : paths::JoinConfined(p->installDir, part);
}

void CContentPackInfo::ShowCurrentPack()
{
    // With no packs m_current is still 0, so the empty test must come before the indexing.
    if (CContentPack* pack = m_packs.empty() ? nullptr : &m_packs[size_t(m_current)])
        for (CContentItem& item : pack->items)
            item.SetFlag(CContentItem::kShown, true);
}

bool CContentPackInfo::LoadPrefs()
{
    return LoadPrefs(paths::FindReadable(QLatin1String(kPrefsFile)).value_or(QString()));
}

bool CContentPackInfo::LoadPrefs(const QString& prefsPath)
{
    QFile file(prefsPath);
    // No readable file counts as success with the default items shown, whereas a file of another
    // version gives false and marks nothing.
    if (prefsPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        ShowCurrentPack();
        return true;
    }
    return LoadPrefsFrom(file.read(kMaxPrefsSize));
}

bool CContentPackInfo::LoadPrefsFrom(const QByteArray& bytes)
{
    CArchive ar(CArchive::load, bytes);
    try {
        DWORD version = 0;
        ar >> version;
        if (version != kPrefsVersion)
            return false;
        for (;;) {
            QString packName;
            QString title;
            ar >> packName >> title;
            if (packName.isEmpty() || title.isEmpty())
                return true;
            bool found = false;
            // Display names need not be unique: the search goes on to the next pack of that name
            // until one has the title. Only the first item with the title is marked, and a pair
            // without a match is passed over.
            for (CContentPack& pack : m_packs) {
                if (pack.displayName != packName)
                    continue;
                for (CContentItem& item : pack.items) {
                    if (item.GetTitle() == title) {
                        item.SetFlag(CContentItem::kShown, true);
                        found = true;
                        break;
                    }
                }
                if (found)
                    break;
            }
        }
    } catch (const CException&) {
        return false; // cut short: what was marked stays marked
    }
}

// ---- CContentPackIterator

const CContentItem* CContentPackIterator::First()
{
    Reset();
    return Next();
}

const CContentItem* CContentPackIterator::Next()
{
    // A negative m_pack means a fresh start; otherwise the walk resumes one past the item last
    // returned. After item 2 of a three-item pack 0, item 3 does not exist, so the outer loop
    // moves on to pack 1 and sets item back to 0.
    int pack = m_pack < 0 ? 0 : m_pack;
    int item = m_pack < 0 ? 0 : m_item + 1;
    for (; pack < m_info.GetPackCount(); ++pack, item = 0) {
        for (const CContentItem* it; (it = m_info.GetItem(pack, item)) != nullptr; ++item) {
            if (it->TestFlag(CContentItem::kShown)) {
                m_pack = pack;
                m_item = item;
                return it;
            }
        }
    }
    // Another call after the nullptr starts again from the first item, so loops must stop at
    // nullptr.
    Reset();
    return nullptr;
}
