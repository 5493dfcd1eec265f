/*
 * Serves the gallery's link lists and carries out what the user does with them: dragging,
 * dropping, opening and the context menu. Populate builds the lists from a source function, and
 * fixed positions among them stand for the site links and the user's own links. Menu and drop
 * handlers first store a target list and entry, the commands act on that target, and it is reset
 * afterwards. Edits to the user's links end in SaveMyLinks, which saves and redraws, while changes
 * to the site links are followed by a redraw alone. Menus, dialogs and the opening of URLs go
 * through installable services.
 */
#include "gallery/LinkContents.h"

#include "editor/KeyState.h"
#include "editor/TransferData.h"
#include "objects/EditorServices.h"
#include "platform/Profile.h"
#include "platform/ServiceSlot.h"
#include "platform/StringTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcLinkGallery, "lattica.gallery.links", QtWarningMsg)

constexpr UINT kIdsEditLink = 167;
constexpr int kNoSelection = 0xFFFF;

using namespace link_gallery;

// Used while no interface is installed. The menu answers 0, which means nothing chosen, and the
// dialog answers false, which means cancelled, so commands end without changing a link; errors go
// to the log.
class CHeadlessUi : public ILinkGalleryUi {
  public:
    UINT TrackMenu(int, int, const std::vector<SMenuItem>&, CContentsSite*) override { return 0; }
    bool RunLinkDialog(UINT, QString&, QString&, QString&) override { return false; }
    void ShowLinkDescription(const QString&, const QString&, const QString&) override {}
    void ShowError(const QString& text) override { qCWarning(lcLinkGallery).noquote() << text; }
    void RegisterDropTarget(CLinkContents&, CContentsSite*) override {}
    void RevokeDropTarget(CLinkContents&) override {}
};

class CHeadlessOpener : public IUrlOpener {
  public:
    void OpenURL(const QString&, bool, bool) override {}
};

// A link that is not an anchor, or a URL of another program.
bool HoldsDroppableLink(const QMimeData* data)
{
    return data && (data->hasUrls() || CTransferHeader::FromData(data).type == transfer_type::kLink);
}

// Narrower than HoldsDroppableLink: plain URLs on the clipboard do not enable Paste in the menu.
bool ClipboardHoldsLink()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && CTransferHeader::FromData(data).type == transfer_type::kLink;
}

} // namespace

namespace link_gallery {

// Copy works on an entry of any list, while the changing commands need the user's own. For entry 0
// of 3, Move Up is off and Move Down on; for entry 2 it is the reverse. Paste and Add Link also
// work with entry -1. Rows with id 0 cannot pass for a command, since OnContextMenu reads 0 as
// nothing chosen.
std::vector<SMenuItem> ContextMenu(int list, int entry, int entryCount, bool pasteable)
{
    const bool mine = list == CLinkContents::kMyLinks;
    const bool onEntry = entry != -1;
    return {
        {kCmdCut, QStringLiteral("Cu&t"), mine && onEntry},
        {kCmdCopy, QStringLiteral("&Copy"), onEntry},
        {kCmdPaste, QStringLiteral("&Paste"), mine && pasteable},
        {kCmdDelete, QStringLiteral("&Delete"), mine && onEntry},
        {0, {}, false},
        {kCmdMoveUp, QStringLiteral("Move &Up"), mine && entry > 0},
        {kCmdMoveDown, QStringLiteral("Move Dow&n"), mine && onEntry && entry < entryCount - 1},
        {0, {}, false},
        {kCmdAddLink, QStringLiteral("&Add Link..."), mine},
        {kCmdEditLink, QStringLiteral("&Edit Link..."), mine && onEntry},
    };
}

IMPLEMENT_SERVICE(Ui, InstallUi, ILinkGalleryUi, CHeadlessUi)
IMPLEMENT_SERVICE(UrlOpener, InstallUrlOpener, IUrlOpener, CHeadlessOpener)

CLinkSources CLinkSources::Default()
{
    return {CLinkOrder::Read(profile_service::App()), CBookmarkRoots::Default(), CLinkFolders::Default()};
}

} // namespace link_gallery

CLinkContents::CLinkContents(CContentsSite* site, std::function<CLinkSources()> sources)
    : CLinkListContents(site), m_sources(std::move(sources))
{
    // After this the function is never empty, so Populate can call it unchecked.
    if (!m_sources)
        m_sources = &link_gallery::CLinkSources::Default;
}

CLinkContents::~CLinkContents()
{
    // Contents destroyed while still shown must be withdrawn here, or the interface would be left
    // with a drop target that no longer exists.
    if (m_registered)
        Ui().RevokeDropTarget(*this);
}

CSiteLinksList* CLinkContents::SiteLinks() const
{
    // Null when the list is absent or of another type, so callers test the result before using it.
    return dynamic_cast<CSiteLinksList*>(GetList(kSiteLinks));
}

CMyLinksList* CLinkContents::MyLinks() const
{
    return dynamic_cast<CMyLinksList*>(GetList(kMyLinks));
}

void CLinkContents::Populate()
{
    Clear();
    // The sources are fetched again on each call. The new lists must arrive in the order of the
    // list constants, because ResetSiteLinks uses kSiteLinks as an index into them.
    const CLinkSources sources = m_sources();
    for (auto& list : PopulateLinkLists(sources.order, sources.roots, sources.folders))
        Lists().push_back(std::move(list));
}

void CLinkContents::Show()
{
    CLinkListContents::Show();
    // The flag pairs registering with revoking, so a repeated Show does not register twice and a
    // Hide without a Show revokes nothing.
    if (!m_registered) {
        Ui().RegisterDropTarget(*this, GetSite());
        m_registered = true;
    }
}

void CLinkContents::Hide()
{
    if (m_registered) {
        Ui().RevokeDropTarget(*this);
        m_registered = false;
    }
}

int CLinkContents::CompareItems(int item, int entry1, int entry2)
{
    const CLinkList* list = GetList(item);
    return list ? links::CompareLinkEntries(item, *list, entry1, entry2) : 0;
}

void CLinkContents::BeginDrag(CBrowserTab*, int item, int entry)
{
    const CLinkList* list = GetList(item);
    const CLinkItem* link = list ? list->GetLink(entry) : nullptr;
    if (!link)
        return;
    // CanDropAt reads this while the drag runs and refuses a link that comes from the user's own
    // list, which would otherwise be pasted in a second time.
    m_nDragList = item;
    const CLinkTransferData transfer(link->Title(), link->Url(), link->Description());
    // The link is left on the clipboard too, even when there is no drag service.
    transfer.CopyToClipboard();
    if (IDragDrop* drag = services::DragDrop()) {
        CMimeDataSource source(transfer.MakeMimeData());
        drag->DoDragDrop(source, kDropEffectCopy | kDropEffectScroll);
    }
    m_nDragList = -1;
}

void CLinkContents::ActivateItem(CBrowserTab*, int item, int entry)
{
    if (item == kSiteLinks)
        return;
    const CLinkList* list = GetList(item);
    const CLinkItem* link = list ? list->GetLink(entry) : nullptr;
    if (!link)
        return;
    if (IsKeyDown(Qt::Key_Control))
        UrlOpener().OpenURL(link->Url(), true, true);
    else
        Ui().ShowLinkDescription(link->Title(), link->Url(), link->Description());
}

bool CLinkContents::OnContextMenu(int x, int y, int item, int entry)
{
    if (CContentsSite* site = GetSite())
        site->SelectMainPaneEntry(item, entry, false);
    if (item == -1 || !GetList(item))
        return true;
    // Commands carry no list or entry of their own, so the target has to be stored before
    // OnCommand runs.
    m_nTargetList = item;
    m_nTargetEntry = entry;
    const UINT chosen = Ui().TrackMenu(
        x, y, link_gallery::ContextMenu(item, entry, GetEntryCount(item), ClipboardHoldsLink()), GetSite());
    // A handled command has already reset the target; this covers a menu closed without a choice
    // and an id that OnCommand does not know.
    if (chosen == 0 || !OnCommand(chosen, 0))
        ResetTarget();
    return true;
}

bool CLinkContents::OnCommand(UINT id, int code)
{
    if (code != 0)
        return false;
    switch (id) {
    case kCmdCopy:
        if (const CLinkItem* link = TargetLink())
            CLinkTransferData(link->Title(), link->Url(), link->Description()).CopyToClipboard();
        break;
    case kCmdCut:
        // The target is tested again here rather than trusting the disabled menu rows, so the
        // command does nothing without one of the user's links.
        if (TargetIsMyLink()) {
            const CLinkItem* link = TargetLink();
            // The copy comes before DeleteTarget, because the pointer refers to the entry that is
            // about to be removed.
            CLinkTransferData(link->Title(), link->Url(), link->Description()).CopyToClipboard();
            DeleteTarget();
        }
        break;
    case kCmdDelete:
        if (TargetIsMyLink())
            DeleteTarget();
        break;
    case kCmdPaste:
        if (m_nTargetList == kMyLinks) {
            const QClipboard* clipboard = QGuiApplication::clipboard();
            PasteLink(clipboard ? clipboard->mimeData() : nullptr);
        }
        break;
    case kCmdMoveUp:
        MoveTarget(-1);
        break;
    case kCmdMoveDown:
        MoveTarget(1);
        break;
    case kCmdAddLink:
        if (m_nTargetList == kMyLinks)
            AddMyLink(m_nTargetEntry);
        break;
    case kCmdEditLink:
        EditTarget();
        break;
    case kCmdInsertMyLink:
        // This command is not in the context menu and passes -1 instead of using the stored
        // target.
        AddMyLink(-1);
        break;
    default:
        return false;
    }
    // Handled ids get here even when they found nothing to do. Unknown ids and non-zero codes
    // return earlier and leave the target alone.
    ResetTarget();
    return true;
}

void CLinkContents::ResetTarget()
{
    m_nTargetList = -1;
    m_nTargetEntry = -1;
}

const CLinkItem* CLinkContents::TargetLink() const
{
    const CLinkList* list = GetList(m_nTargetList);
    return list ? list->GetLink(m_nTargetEntry) : nullptr;
}

bool CLinkContents::TargetIsMyLink() const
{
    return m_nTargetList == kMyLinks && TargetLink() != nullptr;
}

void CLinkContents::SaveMyLinks(int select, bool byRow)
{
    CMyLinksList* mine = MyLinks();
    if (!mine)
        return;
    // The change stays in the list, so nothing the user did is lost while the program runs.
    if (!mine->Save())
        Ui().ShowError(QStringLiteral("Lattica couldn't save your links to:\n\n%1")
                           .arg(mine->Folders().user + u'/' + mine->Name()));
    // The redraw also follows a failed save, since the list in memory has changed either way.
    if (CContentsSite* site = GetSite())
        site->RedrawMainPaneItems(kMyLinks, select < 0 ? kNoSelection : select, byRow ? 1 : 0);
}

void CLinkContents::ReloadSiteLinks()
{
    if (CContentsSite* site = GetSite())
        site->RedrawMainPaneItems(kSiteLinks, kNoSelection, 0);
}

void CLinkContents::DeleteTarget()
{
    CMyLinksList* mine = MyLinks();
    if (!mine)
        return;
    CContentsSite* site = GetSite();
    // The row must be found before the removal, while the entry still has one; the pane's row can
    // differ from the entry's index.
    const int row = site ? site->FindMainPaneEntry(kMyLinks, m_nTargetEntry) : -1;
    mine->RemoveAt(m_nTargetEntry);
    // The selection stays on the same row, or moves to the new last one: removing row 4 of 5
    // selects min(4, 3) = 3. Removing the sole entry gives min(0, -1) = -1, which means no
    // selection.
    SaveMyLinks(row < 0 ? -1 : std::min(row, mine->GetCount() - 1), true);
}

void CLinkContents::MoveTarget(int by)
{
    CMyLinksList* mine = MyLinks();
    const int to = m_nTargetEntry + by;
    // The target is tested first, so GetCount is not reached when the list is missing. Moving
    // entry 0 up gives -1 and moving the last one down gives the count; both are ignored.
    if (!TargetIsMyLink() || to < 0 || to >= mine->GetCount())
        return;
    mine->SwapEntries(m_nTargetEntry, to);
    SaveMyLinks(to);
}

void CLinkContents::EditTarget()
{
    if (!TargetIsMyLink())
        return;
    const CLinkItem* link = TargetLink();
    // The dialog edits copies, so a cancel, or an empty title or URL, leaves the entry as it was.
    QString title = link->Title();
    QString url = link->Url();
    QString description = link->Description();
    if (!Ui().RunLinkDialog(kIdsEditLink, title, url, description) || title.isEmpty() || url.isEmpty())
        return;
    CMyLinksList* mine = MyLinks();
    const int at = m_nTargetEntry;
    // The new link goes in ahead of the old one, which moves down by one: editing entry 2 inserts
    // at 2 and removes 3, so the position is kept.
    mine->InsertLink(at, links::OneLine(title), links::OneLine(url), links::OneLine(description));
    mine->RemoveAt(at + 1);
    SaveMyLinks(at);
}

bool CLinkContents::PasteLink(const QMimeData* data)
{
    CMyLinksList* mine = MyLinks();
    if (!mine || !data)
        return false;
    QString title, url, description;
    // URLs win over the program's own link item. Of several URLs the first is taken, and it serves
    // as the title too, since no other title comes with it.
    if (data->hasUrls() && !data->urls().isEmpty()) {
        url = data->urls().front().toString();
        title = url;
    } else if (const std::unique_ptr<CTransferData> item = CreateTransferData(data);
               item && item->GetKind() == 8) {
        title = item->GetString(0);
        url = item->GetString(1);
        description = item->GetString(2);
    }
    // A link without a title or URL would not come back from the file.
    if (title.isEmpty() || url.isEmpty())
        return false;
    title = links::OneLine(title);
    url = links::OneLine(url);
    description = links::OneLine(description);
    // A target of -1 or past the end appends, and the new index is stored for the selection below.
    // With target 1 of 3 the link becomes entry 1 and the old entry 1 moves to 2.
    if (m_nTargetEntry < 0 || m_nTargetEntry > mine->GetCount())
        m_nTargetEntry = mine->AddLink(title, url, description);
    else
        mine->InsertLink(m_nTargetEntry, title, url, description);
    SaveMyLinks(m_nTargetEntry);
    return true;
}

bool CLinkContents::CanDropAt(const QMimeData* data, CPoint point)
{
    if (m_nDragList == kMyLinks)
        return false;
    int item = -1;
    int entry = -1;
    CContentsSite* site = GetSite();
    if (!site || !site->MainPaneHitTest(point, item, entry)) {
        ResetTarget();
        return false;
    }
    // Besides answering, this stores the target under the pointer, which PasteLink then uses as
    // the place to insert.
    m_nTargetList = item;
    m_nTargetEntry = entry;
    return item == kMyLinks && HoldsDroppableLink(data);
}

DWORD CLinkContents::OnDragOver(const QMimeData* data, CPoint point)
{
    return CanDropAt(data, point) ? kDropEffectCopy : kDropEffectNone;
}

bool CLinkContents::OnDrop(const QMimeData* data, CPoint point)
{
    // CanDropAt is asked again at the final point because it sets the target for PasteLink. The
    // result is true even for a refused drop.
    if (CanDropAt(data, point))
        PasteLink(data);
    ResetTarget();
    return true;
}

// ---- CLinkCommands ----

void CLinkContents::AddMyLink(int insertAt)
{
    CMyLinksList* mine = MyLinks();
    if (!mine)
        return;
    QString title;
    QString url = QStringLiteral("http://");
    QString description;
    if (!Ui().RunLinkDialog(0, title, url, description) || title.isEmpty() || url.isEmpty())
        return;
    // The position that comes back is selected rather than insertAt, which may be -1 and then
    // names no entry.
    const int at =
        mine->InsertLink(insertAt, links::OneLine(title), links::OneLine(url), links::OneLine(description));
    SaveMyLinks(at);
}

void CLinkContents::AddSiteLink(const QString& title, const QString& url)
{
    if (CSiteLinksList* site = SiteLinks()) {
        site->AddSiteLink(title, url);
        ReloadSiteLinks();
    }
}

void CLinkContents::RemoveSiteLink(const QString& title)
{
    if (CSiteLinksList* site = SiteLinks()) {
        site->RemoveSiteLink(title);
        ReloadSiteLinks();
    }
}

void CLinkContents::RenameSiteLink(const QString& oldTitle, const QString& newTitle, const QString& url)
{
    if (CSiteLinksList* site = SiteLinks()) {
        site->RenameSiteLink(oldTitle, newTitle, url);
        ReloadSiteLinks();
    }
}

void CLinkContents::ResetSiteLinks()
{
    if (!SiteLinks())
        return;
    // Replaces the list object itself, so pointers to the old list or its links are invalid from
    // here on. The check above makes sure that this index exists.
    Lists()[kSiteLinks] = std::make_unique<CSiteLinksList>();
    ReloadSiteLinks();
}

void CLinkContents::AddAnchorLink(const QString& title, const QString& url, const QString& description)
{
    if (CSiteLinksList* site = SiteLinks()) {
        site->AddAnchorLink(title, url, description);
        ReloadSiteLinks();
    }
}

void CLinkContents::RemoveByTitle(const QString& title)
{
    RemoveSiteLink(title);
}
