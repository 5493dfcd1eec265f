// sitetool gallery sounds
//     Each sound list's name, then its sounds as text TAB file name, in pane order.
// sitetool gallery links [--nn N] [--ie N] [--nn-bookmark F] [--ie-favorites D]
//     Each link list's name, then its links as title TAB URL TAB description, in pane
//     order. The options stand in for the "LinkOrder" values of the profile.
// sitetool gallery mylinks add TITLE URL DESCRIPTION | delete N
//     Appends a link to My Links, or removes its link at index N (from 0), and saves it.
#include "GalleryLinksCommand.h"

#include "gallery/BookmarkImport.h"
#include "gallery/LinkLists.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace sitetool {
namespace {

void Print(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
}

// The entries' indices in the order the list pane shows them.
std::vector<int> PaneOrder(int listIndex, const CLinkList& list, bool links)
{
    std::vector<int> order(static_cast<size_t>(list.GetCount()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return links ? links::CompareLinkEntries(listIndex, list, a, b) < 0
                     : links::CompareByLevelAndText(*list.GetEntry(a), *list.GetEntry(b)) < 0;
    });
    return order;
}

int Sounds()
{
    const auto lists = ListSoundFolders(paths::ProgramFolder() + u'/' + QLatin1String(links::kSoundFolder));
    for (const auto& list : lists) {
        Print(list->GetDisplayName());
        for (const int index : PaneOrder(0, *list, false)) {
            const auto* entry = static_cast<const CLinkFolderEntry*>(list->GetEntry(index));
            Print(entry->GetText() + u'\t' + entry->GetFileName());
        }
    }
    return 0;
}

int Links(const QStringList& args)
{
    CLinkOrder order = CLinkOrder::Read(profile_service::App());
    for (qsizetype at = 3; at < args.size(); at += 2) {
        if (at + 1 >= args.size())
            return 2;
        const QString& value = args[at + 1];
        bool ok = true;
        if (args[at] == QLatin1String("--nn"))
            order.nn = value.toInt(&ok);
        else if (args[at] == QLatin1String("--ie"))
            order.ie = value.toInt(&ok);
        else if (args[at] == QLatin1String("--nn-bookmark"))
            order.nnBookmark = value;
        else if (args[at] == QLatin1String("--ie-favorites"))
            order.ieFavorites = value;
        else
            return 2;
        if (!ok)
            return 2;
    }
    const auto lists = PopulateLinkLists(order, CBookmarkRoots::Default(), CLinkFolders::Default());
    for (size_t listIndex = 0; listIndex < lists.size(); ++listIndex) {
        const CLinkList& list = *lists[listIndex];
        Print(list.GetDisplayName());
        for (const int index : PaneOrder(static_cast<int>(listIndex), list, true))
            if (const CLinkItem* link = list.GetLink(index))
                Print(link->Title() + u'\t' + link->Url() + u'\t' + link->Description());
    }
    return 0;
}

int MyLinks(const QStringList& args)
{
    CMyLinksList mine(CLinkFolders::Default());
    if (args.size() == 7 && args[3] == QLatin1String("add")) {
        if (args[4].isEmpty() || args[5].isEmpty()) {
            std::fputs("sitetool: a link needs a title and a URL\n", stderr);
            return 1;
        }
        mine.AddLink(args[4], args[5], args[6]);
    } else if (args.size() == 5 && args[3] == QLatin1String("delete")) {
        bool ok = false;
        const int index = args[4].toInt(&ok);
        if (!ok)
            return 2;
        if (index < 0 || index >= mine.GetCount()) {
            std::fprintf(stderr, "sitetool: My Links has no link %d\n", index);
            return 1;
        }
        mine.RemoveAt(index);
    } else {
        return 2;
    }
    if (!mine.Save()) {
        std::fputs("sitetool: My Links could not be saved\n", stderr);
        return 1;
    }
    return 0;
}

} // namespace

bool IsLinksGalleryCommand(const QStringList& args)
{
    return args.size() >= 3 && args[1] == QLatin1String("gallery") &&
           (args[2] == QLatin1String("sounds") || args[2] == QLatin1String("links") ||
            args[2] == QLatin1String("mylinks"));
}

int LinksGalleryCommand(const QStringList& args)
{
    int status = 2;
    if (args[2] == QLatin1String("sounds"))
        status = args.size() == 3 ? Sounds() : 2;
    else if (args[2] == QLatin1String("links"))
        status = Links(args);
    else
        status = MyLinks(args);
    if (status == 2)
        std::fputs("usage: sitetool gallery sounds\n"
                   "       sitetool gallery links [--nn N] [--ie N] [--nn-bookmark F] [--ie-favorites D]\n"
                   "       sitetool gallery mylinks add TITLE URL DESCRIPTION | delete N\n",
                   stderr);
    return status;
}

} // namespace sitetool
