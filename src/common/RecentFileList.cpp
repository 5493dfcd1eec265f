/*
 * Keeps a short list of paths with the newest in front, moves it to and from a profile section,
 * and shortens its entries for display. Add, Remove and ReadList change names_, and WriteList
 * stores its order through the numbers in the entry names. Both directions build those names with
 * EntryName, so what WriteList stores is what ReadList looks for.
 */
#include "common/RecentFileList.h"

#include "platform/Profile.h"

#include <algorithm>

CRecentFileList::CRecentFileList(QString section, QString entryFormat, int size, int maxDisplayLength)
    : section_(std::move(section)), entryFormat_(std::move(entryFormat)), size_(std::max(size, 0)),
      maxDisplayLength_(maxDisplayLength)
{
}

QString CRecentFileList::EntryName(int index) const
{
    QString name = entryFormat_;
    return name.replace(QStringLiteral("%d"), QString::number(index + 1));
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty() || size_ == 0)
        return;
    // Taking out an equal entry first keeps the list free of duplicates: with size 3, adding C to
    // A, B, C gives C, A, B, and adding D then drops B.
    names_.removeAll(path);
    names_.prepend(path);
    while (names_.size() > size_)
        names_.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < names_.size())
        names_.removeAt(index);
}

QString CRecentFileList::GetDisplayName(int index) const
{
    if (index < 0 || index >= names_.size())
        return {};
    return AbbreviateName(names_[index], maxDisplayLength_);
}

QString CRecentFileList::AbbreviateName(const QString& path, int maxLength)
{
    if (path.size() <= maxLength)
        return path;
    auto isSep = [](QChar c) { return c == u'/' || c == u'\\'; };
    qsizetype lastSep = -1;
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSep(path[i])) {
            lastSep = i;
            break;
        }
    const QString fileName = path.mid(lastSep + 1);
    if (lastSep < 0)
        return fileName;

    // The root: "/", "C:\" or "\\server\share\" (the part that a reader needs to place the path).
    qsizetype rootEnd = 0;
    if (path.size() >= 3 && path[1] == u':' && isSep(path[2]))
        rootEnd = 3;
    else if (path.startsWith(QStringLiteral("\\\\"))) {
        int seps = 0;
        for (qsizetype i = 2; i < path.size(); ++i)
            if (isSep(path[i]) && ++seps == 2) {
                rootEnd = i + 1;
                break;
            }
    } else if (isSep(path[0]))
        rootEnd = 1;

    const QString root = path.left(rootEnd);
    // Leading folders are dropped one at a time, so the first candidate that fits keeps the most.
    // With maxLength 20, "C:\web\shop\index.html" first gives "C:\...\shop\index.html" (22, too
    // long), then "C:\...\index.html" (17). A file directly in the root skips the loop and comes
    // back as its bare name, whatever its length.
    for (qsizetype i = rootEnd; i <= lastSep; ++i) {
        if (!isSep(path[i]))
            continue;
        const QString candidate = root + QStringLiteral("...") + path.mid(i);
        if (candidate.size() <= maxLength)
            return candidate;
    }
    return fileName;
}

void CRecentFileList::ReadList(const CProfile& profile)
{
    names_.clear();
    for (int i = 0; i < size_; ++i) {
        const QString name = profile.GetProfileString(section_, EntryName(i));
        if (!name.isEmpty() && !names_.contains(name))
            names_.append(name);
    }
}

bool CRecentFileList::WriteList(CProfile& profile) const
{
    // Clear first so that entries beyond the list's end do not come back.
    bool ok = profile.RemoveProfileSection(section_);
    // The write stands before "&& ok" so that one failure does not keep the later entries from
    // being tried.
    for (int i = 0; i < names_.size(); ++i)
        ok = profile.WriteProfileString(section_, EntryName(i), names_[i]) && ok;
    return ok;
}
