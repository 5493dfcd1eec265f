#include "gallery/LinkLists.h"

#include "platform/Codec1252.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr UINT kIdsSiteLinks = 344;
constexpr UINT kIdsMyLinks = 345;
constexpr UINT kIdsAddAnchorTitle = 61461;
constexpr UINT kIdsAddAnchorDescription = 61462;

// Link files are small; a larger file is not a link file.
constexpr qint64 kMaxLinkFileSize = 32 * 1024 * 1024;

int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

bool IsTxtName(const QString& name)
{
    return name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
}

// Regular files of a folder (symbolic links followed only to regular files).
QStringList TxtFilesOf(const QString& folder)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (info.isFile() && IsTxtName(info.fileName()))
            names << info.fileName();
    return names;
}

} // namespace

QString CLinkFolderEntry::GetText() const
{
    QString text = fileName_.section(u'.', 0, 0).toLower();
    bool upper = true;
    for (QChar& ch : text) {
        if (upper)
            ch = ch.toUpper();
        upper = ch == u' ';
    }
    return text;
}

QString CLinkList::GetDisplayName() const
{
    QString shown = name_.section(u'.', 0, 0);
    qsizetype skip = 0;
    while (skip < shown.size() && shown[skip] == u'_')
        ++skip;
    return shown.mid(skip);
}

int CLinkList::AddLink(const QString& title, const QString& url, const QString& description)
{
    return AddEntry(std::make_unique<CLinkItem>(title, url, description, links::kUserLinkFlags));
}

int CLinkList::InsertLink(int index, const QString& title, const QString& url, const QString& description)
{
    if (index < 0 || index > GetCount())
        return AddLink(title, url, description);
    entries_.insert(entries_.begin() + index,
                    std::make_unique<CLinkItem>(title, url, description, links::kUserLinkFlags));
    return index;
}

int CLinkList::AddEntry(std::unique_ptr<CLinkListEntry> entry)
{
    entries_.push_back(std::move(entry));
    return GetCount() - 1;
}

void CLinkList::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount())
        entries_.erase(entries_.begin() + index);
}

bool CLinkList::RemoveByTitle(const QString& title)
{
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&title](const auto& entry) { return entry->GetText() == title; });
    if (found == entries_.end())
        return false;
    entries_.erase(found);
    return true;
}

void CLinkList::SwapEntries(int a, int b)
{
    if (a >= 0 && b >= 0 && a < GetCount() && b < GetCount())
        std::swap(entries_[a], entries_[b]);
}

CLinkListEntry* CLinkList::GetEntry(int index) const
{
    return index >= 0 && index < GetCount() ? entries_[index].get() : nullptr;
}

const CLinkItem* CLinkList::GetLink(int index) const
{
    return dynamic_cast<const CLinkItem*>(GetEntry(index));
}

int CLinkFolderList::AddEntry(const QString& fileName)
{
    return CLinkList::AddEntry(std::make_unique<CLinkFolderEntry>(fileName));
}

CLinkFolders CLinkFolders::Default()
{
    CLinkFolders folders;
    const QString data = paths::UserFolderPath(paths::UserFolder::Data);
    if (!data.isEmpty())
        folders.user = data + u'/' + QLatin1String(links::kLinkFolder);
    const QString program = paths::ProgramFolder();
    if (!program.isEmpty())
        folders.program = program + u'/' + QLatin1String(links::kLinkFolder);
    return folders;
}

QString CLinkFolders::FindFile(const QString& name) const
{
    for (const QString& folder : {user, program}) {
        if (folder.isEmpty())
            continue;
        const QString path = folder + u'/' + name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

namespace links {

QString OneLine(QString field)
{
    for (QChar& ch : field)
        if (ch == u'\r' || ch == u'\n')
            ch = u' ';
    return field;
}

std::vector<CLinkFileGroup> ParseLinkFile(const QByteArray& bytes)
{
    QString text = codec1252::DecodeUtf8Or1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(u'\n');
    // The text after the last line break is a line only when it holds something.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    std::vector<CLinkFileGroup> groups;
    for (qsizetype at = 0; at + 2 < lines.size(); at += 3) {
        if (lines[at].isEmpty() || lines[at + 1].isEmpty())
            continue;
        groups.push_back({lines[at], lines[at + 1], lines[at + 2]});
    }
    return groups;
}

QByteArray FormatLinkFile(const std::vector<CLinkFileGroup>& groups)
{
    QString text;
    for (const CLinkFileGroup& group : groups) {
        text += OneLine(group.title) + u'\n';
        text += OneLine(group.url) + u'\n';
        text += OneLine(group.description) + u'\n';
    }
    return text.toUtf8();
}

QStringList ListLinkFiles(const CLinkFolders& folders)
{
    QStringList names;
    const auto known = [&names](const QString& name) {
        return std::any_of(names.begin(), names.end(), [&name](const QString& have) {
            return have.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    for (const QString& folder : {folders.user, folders.program})
        for (const QString& name : TxtFilesOf(folder))
            if (name.compare(QLatin1String(kMyLinksFile), Qt::CaseInsensitive) != 0 && !known(name))
                names << name;
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

int CompareByLevelAndText(const CLinkListEntry& a, const CLinkListEntry& b)
{
    const int levelA = EntryLevel(a.Flags());
    const int levelB = EntryLevel(b.Flags());
    if (levelA != levelB)
        return levelA < levelB ? -1 : 1;
    const QByteArray textA = a.GetText().toUtf8();
    const QByteArray textB = b.GetText().toUtf8();
    return Sign(std::string_view(textA.constData(), static_cast<size_t>(textA.size()))
                    .compare(std::string_view(textB.constData(), static_cast<size_t>(textB.size()))));
}

int CompareLinkEntries(int listIndex, const CLinkList& list, int a, int b)
{
    if (a == b)
        return 0;
    if (listIndex == 1)
        return a < b ? -1 : 1;
    const CLinkListEntry* entryA = list.GetEntry(a);
    const CLinkListEntry* entryB = list.GetEntry(b);
    if (entryA == nullptr || entryB == nullptr)
        return Sign(a - b);
    return CompareByLevelAndText(*entryA, *entryB);
}

} // namespace links

CLinkFileList::CLinkFileList(const QString& name, CLinkFolders folders)
    : CLinkList(name), folders_(std::move(folders))
{
    const QString path = folders_.FindFile(name);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.size() > kMaxLinkFileSize || !file.open(QIODevice::ReadOnly))
        return;
    for (links::CLinkFileGroup& group : links::ParseLinkFile(file.readAll()))
        AddEntry(std::make_unique<CLinkItem>(std::move(group.title), std::move(group.url),
                                             std::move(group.description), links::kFileLinkFlags));
}

bool CLinkFileList::Save()
{
    if (folders_.user.isEmpty() || !QDir().mkpath(folders_.user))
        return false;
    std::vector<links::CLinkFileGroup> groups;
    for (int index = 0; index < GetCount(); ++index)
        if (const CLinkItem* link = GetLink(index))
            groups.push_back({link->Title(), link->Url(), link->Description()});
    const QByteArray bytes = links::FormatLinkFile(groups);
    try {
        paths::CAtomicFile file(folders_.user + u'/' + Name());
        file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        file.Commit();
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

CMyLinksList::CMyLinksList(CLinkFolders folders)
    : CLinkFileList(QString::fromLatin1(links::kMyLinksFile), std::move(folders))
{
}

QString CMyLinksList::GetDisplayName() const
{
    return LoadString(kIdsMyLinks);
}

CSiteLinksList::CSiteLinksList() : CLinkList(QStringLiteral("Site Links"))
{
    AddEntry(std::make_unique<CLinkItem>(LoadString(kIdsAddAnchorTitle), QString::fromLatin1(kAnchorUrl),
                                         LoadString(kIdsAddAnchorDescription), links::kAddAnchorFlags));
}

QString CSiteLinksList::GetDisplayName() const
{
    return LoadString(kIdsSiteLinks);
}

void CSiteLinksList::AddSiteLink(const QString& title, const QString& url)
{
    AddEntry(std::make_unique<CLinkItem>(title, url, title, links::kPageLinkFlags));
}

bool CSiteLinksList::RemoveSiteLink(const QString& title)
{
    for (int index = 0; index < GetCount(); ++index) {
        const CLinkListEntry* entry = GetEntry(index);
        if (entry->Flags() == links::kPageLinkFlags && entry->GetText() == title) {
            RemoveAt(index);
            return true;
        }
    }
    return false;
}

void CSiteLinksList::RenameSiteLink(const QString& oldTitle, const QString& newTitle, const QString& url)
{
    RemoveSiteLink(oldTitle);
    AddSiteLink(newTitle, url);
}

void CSiteLinksList::AddAnchorLink(const QString& title, const QString& url, const QString& description)
{
    AddEntry(std::make_unique<CLinkItem>(title, url, description, links::kAnchorLinkFlags));
}

std::vector<std::unique_ptr<CLinkFolderList>> ListSoundFolders(const QString& soundFolder)
{
    std::vector<std::unique_ptr<CLinkFolderList>> lists;
    const QDir dir(soundFolder);
    if (soundFolder.isEmpty() || !dir.exists())
        return lists;
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& name : folders) {
        if (name.startsWith(u'.'))
            continue;
        auto list = std::make_unique<CLinkFolderList>(name);
        const auto after = std::find_if(lists.begin(), lists.end(), [&name](const auto& have) {
            return have->Name().toLower() > name.toLower();
        });
        lists.insert(after, std::move(list));
    }
    for (const auto& list : lists) {
        const QDir sub(dir.filePath(list->Name()));
        for (const QString& file : sub.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            if (file.startsWith(u'.'))
                continue;
            struct stat st {};
            // Only regular files: a FIFO or device would hang the player.
            if (::stat(QFile::encodeName(sub.filePath(file)).constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            list->AddEntry(file);
        }
    }
    return lists;
}
