/*
 * Shows a gallery page that the user fills, keeps it on disk and falls back to an installed
 * default page. Menu commands, picked files and drops set a target index and then reach AddFiles,
 * Paste or Delete; the first two wrap their work in BeginChange and EndChange, which drop the
 * default items, write the page and refresh the panes. LoadPage decides which of the two pages is
 * shown and sets m_bDefaultPage, which the editing methods consult. A drag that starts here marks
 * its item while it runs, so that a drop inside the tab is a move and not an addition.
 */
#include "gallery/MyStuffContents.h"

#include "documents/FolioDoc.h"
#include "editor/EditorShell.h"
#include "editor/KeyState.h"
#include "editor/TransferData.h"
#include "gallery/ArtBuilder.h"
#include "gallery/BrowserTabInfo.h"
#include "imaging/PictureTypes.h"
#include "objects/CompoundObject.h"
#include "objects/GraphicObject.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/ServiceSlot.h"
#include "platform/StringTable.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <system_error>

namespace {

// The content properties of an item made from a file: kind 6, no behaviours.
const CContentProps kFileItemProps(kContentMyStuff, 0);

// TrackMenu answers 0, which OnContextMenu takes as no command chosen.
class CHeadlessWindows : public my_stuff::IMyStuffWindows {
  public:
    UINT TrackMenu(const std::vector<my_stuff::SMenuCommand>&, int, int, QWidget*) override { return 0; }
    void SetDropTarget(QWidget*, CMyStuffDropTarget*) override {}
};

CServiceSlot<my_stuff::IMyStuffWindows, CHeadlessWindows> g_windows;

// The data stays the clipboard's own and is good only until the clipboard changes, so callers use
// it at once.
const QMimeData* ClipboardData()
{
    // The clipboard needs a GUI application; under a plain QCoreApplication, or none, the cast
    // gives null and there is nothing to paste.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard()->mimeData();
}

// Page objects, a selection or a picture file of ours, or a picture of any program.
bool OffersObjectsOrPicture(const QMimeData* data)
{
    return data && (ClassifyDataObject(data) != 0 || CGraphicObject::CanPaste(data));
}

// The local files the data names, in order.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data)
        return files;
    if (data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    // The single-name format is a fallback, read only when the URLs gave nothing, so a source that
    // offers both does not add its file twice.
    if (files.isEmpty() && data->hasFormat(QLatin1String(CMyStuffContents::kFileNameFormat))) {
        const QString name =
            QString::fromLocal8Bit(data->data(QLatin1String(CMyStuffContents::kFileNameFormat))).trimmed();
        if (!name.isEmpty())
            files << name;
    }
    return files;
}

// False for a missing path as well as for folders, pipes and devices. A symbolic link is judged by
// what it points to.
bool IsRegularFile(const QString& path)
{
    // With an error code a failed lookup comes back as false instead of an exception, which would
    // leave AddFiles in the middle of an open change.
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                            error);
}

// An object that has no copy of its own (a group) copied as its record reads back.
std::unique_ptr<CFolioObj> CopyThroughArchive(CFolioObj& object)
{
    // Storing and loading a list of one gives a separate object. Anything but exactly one object
    // read back counts as failure, and Save then gives up the write.
    std::optional<std::vector<std::unique_ptr<CFolioObj>>> copies =
        LoadObjectList(StoreObjectList({&object}));
    if (!copies || copies->size() != 1)
        return nullptr;
    return std::move(copies->front());
}

} // namespace

CMyStuffContents::CMyStuffContents(const CContentProps& props, CContentsSite* site)
    : CFolderContents(props, site)
{
}

CMyStuffContents::~CMyStuffContents()
{
    // The window was handed a bare pointer to this object, so it must be withdrawn before the
    // object is gone.
    SetAcceptDrops(false);
}

// ---- Pages ----

QString CMyStuffContents::SavePathFor(const QString& pagePath) const
{
    if (pagePath.isEmpty())
        return {};
    const QString data = paths::UserFolderPath(paths::UserFolder::Data);
    if (data.isEmpty())
        return {};
    QString relative;
    const QString program = paths::ProgramFolder();
    if (!program.isEmpty()) {
        // With the program in /app, /app/Browsers/Fun gives Browsers/Fun, while /packs/Fun gives
        // ../packs/Fun and is cleared. A path on another drive stays absolute and is cleared too,
        // since neither form may be joined to the user's data folder.
        relative = QDir(program).relativeFilePath(QFileInfo(pagePath).absoluteFilePath());
        if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
            relative.clear();
    }
    // A page from elsewhere (another pack) keeps only its name.
    if (relative.isEmpty())
        relative = LoadString(CBrowserTabInfo::kBrowsersFolderString) + QLatin1Char('/') +
                   QFileInfo(pagePath).fileName();
    return paths::JoinConfined(data, relative) + QLatin1Char('_');
}

QString CMyStuffContents::GetSavePath()
{
    const CFolderLevel* level = GetCurrentLevel();
    return level ? SavePathFor(level->pagePath) : QString();
}

// Prefers the level's saved page to the installed one. While m_bDefaultPage is true, items can be
// neither deleted nor moved, and the first addition throws them away.
void CMyStuffContents::LoadPage(const QString& path)
{
    const QString saved = SavePathFor(path);
    if (!saved.isEmpty() && QFileInfo(saved).isFile()) {
        m_bDefaultPage = false;
        FreeItems();
        // ReadPage may change the level itself, so the depth is noted first to tell a plain read
        // failure from a return to the parent.
        const int depth = GetDepth();
        if (ReadPage(saved)) {
            GetSite()->RefreshPanes();
            return;
        }
        // A sub-gallery whose page cannot be read went back to its parent.
        if (GetDepth() != depth)
            return;
        // An unreadable saved page: the default items are shown, and as the user's own,
        // so that the next edit keeps them and writes the page anew.
    } else {
        m_bDefaultPage = true;
    }
    CFolderContents::LoadPage(path);
    ResolveDefaultFiles();
}

void CMyStuffContents::ResolveDefaultFiles()
{
    const QString program = paths::ProgramFolder();
    if (program.isEmpty())
        return;
    // Absolute names are kept. A relative one becomes the path found under the program folder or,
    // when nothing is found, the plain joined path, so it no longer depends on the current folder.
    for (const auto& item : GetItems()) {
        const QString name = item->GetRemoteFileName();
        if (name.isEmpty() || QDir::isAbsolutePath(paths::ToSlashes(name)))
            continue;
        const std::optional<QString> found = paths::LookupPath(program, name);
        item->SetRemoteFileName(found ? *found : paths::JoinConfined(program, name));
    }
}

void CMyStuffContents::Show()
{
    CFolderContents::Show();
    SetAcceptDrops(true);
}

void CMyStuffContents::Hide()
{
    CFolderContents::Hide();
    SetAcceptDrops(false);
}

// Moves the registration to the site's present window, or ends it. The old window is released
// first, so this object is the target of at most one window at a time.
void CMyStuffContents::SetAcceptDrops(bool accept)
{
    if (m_pDropWindow) {
        g_windows.Get().SetDropTarget(m_pDropWindow, nullptr);
        m_pDropWindow = nullptr;
    }
    if (accept) {
        m_pDropWindow = GetSite() ? GetSite()->GetWindow() : nullptr;
        if (m_pDropWindow)
            g_windows.Get().SetDropTarget(m_pDropWindow, this);
    }
}

// ---- Changes ----

bool CMyStuffContents::BeginChange()
{
    // An item dropped on itself or on its right neighbour would land where it is: item 1 aimed at
    // index 1 or 2 is no move. No busy scope is open on this return, so Paste leaves without
    // calling EndChange.
    if (m_nTargetIndex != -1 && m_nDragIndex != -1 && !m_bDefaultPage &&
        (m_nTargetIndex == m_nDragIndex || m_nTargetIndex == m_nDragIndex + 1))
        return false;
    // The scope outlives this call and is closed by EndChange. m_bDefaultPage stays true although
    // the default items are freed: AddItem reads it as a sign to append, since the target index
    // counted items that are gone.
    m_changeBusy.emplace(*this);
    if (m_bDefaultPage)
        FreeItems();
    return true;
}

void CMyStuffContents::EndChange()
{
    if (GetItems().empty()) {
        // Nothing could be added: an empty saved page would hide the default page for
        // good, so the default page comes back as after deleting the last item.
        m_changeBusy.reset();
        // The file must go before LoadPage runs, which would otherwise choose it again.
        QFile::remove(GetSavePath());
        if (const CFolderLevel* level = GetCurrentLevel())
            LoadPage(level->pagePath);
        return;
    }
    m_bDefaultPage = false;
    Save();
    // The busy scope has to end first, or the refresh would come while drawing is still held back.
    m_changeBusy.reset();
    GetSite()->RefreshPanes();
}

bool CMyStuffContents::Save()
{
    const QString path = GetSavePath();
    if (path.isEmpty())
        return false;
    bool saved = false;
    QString error;
    {
        // The page holds copies: whatever happens to it, the items stay where they are.
        CFolioDoc page;
        page.SetWebSiteDoc(nullptr);
        page.SetCollectionFlag(1);
        try {
            for (const auto& item : GetItems()) {
                std::unique_ptr<CFolioObj> copy = item->Clone(true);
                if (!copy)
                    copy = CopyThroughArchive(*item);
                // One item that cannot be copied abandons the save before SaveToFile, so an
                // incomplete page does not replace an older one.
                if (!copy)
                    throw CMemoryException();
                page.AddObject(std::move(copy));
            }
            QDir().mkpath(QFileInfo(path).absolutePath());
            page.SaveToFile(path);
            saved = true;
        } catch (const CException& e) {
            error = e.GetErrorMessage();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        page.OnCloseDocument();
    }
    if (!saved)
        services::EditorShell().ReportError(error.isEmpty() ? path : error);
    return saved;
}

void CMyStuffContents::AddItem(std::unique_ptr<CFolioObj> object)
{
    auto& items = GetItems();
    // With three items, targets 0 to 2 insert before that item, while -1 and 3 append.
    if (m_bDefaultPage || m_nTargetIndex < 0 || m_nTargetIndex >= static_cast<int>(items.size()))
        items.push_back(std::move(object));
    else
        items.insert(items.begin() + m_nTargetIndex, std::move(object));
}

void CMyStuffContents::AddFiles(int index, const QStringList& paths)
{
    // Ctrl is read once, so the files of one call are treated alike even if the key is released
    // while they load.
    const bool thumbnails = !IsKeyDown(Qt::Key_Control);
    m_nTargetIndex = index;
    if (paths.isEmpty())
        return;
    BeginChange();
    QString errors;
    for (const QString& name : paths) {
        const QString path = QFileInfo(name).absoluteFilePath();
        std::unique_ptr<CGraphicObject> picture;
        // Only regular files are read: a pipe or a device would never end.
        if (IsRegularFile(path)) {
            if (thumbnails) {
                picture = art_builder::MakeBrowserThumbnail(path, CPoint(0, 0), kFileItemProps);
            } else {
                picture = std::make_unique<CGraphicObject>(CRect(0, 0, 0, 0));
                // A failed load drops the object, so that both ways report failure as null to the
                // check below.
                if (!picture->LoadFromFile(path, 0, 0))
                    picture.reset();
            }
        }
        if (!picture) {
            errors += path + QLatin1Char('\n');
            continue;
        }
        picture->SetRemoteFileName(path);
        picture->SetContentProps(kFileItemProps);
        AddItem(std::move(picture));
    }
    // One message lists the failed names together. EndChange still follows, because the change
    // must be closed and the files that worked must be saved.
    if (!errors.isEmpty())
        services::EditorShell().ReportError(LoadString(kNotAddedString) + errors);
    EndChange();
}

// Takes the item out and puts the same object back before the target. With A B C D, moving index 0
// to 3 leaves B C D, lowers the target to 2 and gives B C A D. A target of -1 puts the item last.
bool CMyStuffContents::MoveDraggedItem()
{
    auto& items = GetItems();
    const int from = m_nDragIndex;
    if (from < 0 || from >= static_cast<int>(items.size()))
        return false;
    std::unique_ptr<CFolioObj> item = std::move(items[static_cast<std::size_t>(from)]);
    items.erase(items.begin() + from);
    int to = m_nTargetIndex;
    if (to > from)
        --to; // its old place is gone
    if (to < 0 || to >= static_cast<int>(items.size()))
        items.push_back(std::move(item));
    else
        items.insert(items.begin() + to, std::move(item));
    return true;
}

void CMyStuffContents::Paste(const QMimeData* data)
{
    // The default page's items stay where they are.
    if (m_nDragIndex != -1 && m_bDefaultPage)
        return;
    if (!BeginChange())
        return;
    if (m_nDragIndex != -1) {
        // The data is not looked at for a move inside the tab; OnDrop passes null.
        MoveDraggedItem();
    } else if (data && ClassifyDataObject(data) != 0) {
        if (std::unique_ptr<CTransferData> transfer = CreateTransferData(data)) {
            std::vector<std::unique_ptr<CFolioObj>> objects = GetTransferObjects(*transfer);
            // Two or more objects become one group when neither Shift nor Ctrl is held, or both
            // are. With just one key held, or for a single object, pictures are added one by one
            // and other objects are left out.
            if (objects.size() >= 2 && IsKeyDown(Qt::Key_Shift) == IsKeyDown(Qt::Key_Control)) {
                AddItem(std::make_unique<CCompoundObject>(objects));
            } else {
                for (auto& object : objects)
                    if (dynamic_cast<CGraphicObject*>(object.get()))
                        AddItem(std::move(object));
            }
        }
    } else if (data && CGraphicObject::CanPaste(data)) {
        auto picture = std::make_unique<CGraphicObject>(CRect(0, 0, 0, 0));
        if (picture->PasteFrom(data))
            AddItem(std::move(picture));
    }
    // Reached even when nothing was added, as the busy scope must be closed.
    EndChange();
}

bool CMyStuffContents::Copy()
{
    CFolioObj* item = GetItemObject(m_nTargetIndex);
    if (!item)
        return false;
    std::unique_ptr<IDataSource> source = item->CreateDataSource(GetSite()->GetTab(), GetHue());
    auto* mime = dynamic_cast<CMimeDataSource*>(source.get());
    if (!mime || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(mime->Take().release());
    return true;
}

void CMyStuffContents::Delete()
{
    auto& items = GetItems();
    if (m_bDefaultPage || m_nTargetIndex < 0 || m_nTargetIndex >= static_cast<int>(items.size()))
        return;
    {
        CBusyScope busy(*this);
        items.erase(items.begin() + m_nTargetIndex);
    }
    if (items.empty()) {
        // LoadPage takes the saved page whenever its file exists, so the file is removed before
        // the contents are shown again.
        Hide();
        QFile::remove(GetSavePath()); // a file that stays is shown again, harmless
        Show();
        return;
    }
    Save();
    GetSite()->RefreshPanes();
}

void CMyStuffContents::RunAddFiles()
{
    const QStringList files = services::EditorShell().GetOpenFileNames(imaging::PictureFileFilter());
    if (!files.isEmpty())
        AddFiles(m_nTargetIndex, files);
}

// ---- Commands ----

void CMyStuffContents::BeginDrag(CBrowserTab* tab, int item, int entry)
{
    // Set only while the base call runs. OnDragOver and OnDrop reached during it treat the drag as
    // a move; afterwards -1 makes later drops additions again.
    m_nDragIndex = item;
    CFolderContents::BeginDrag(tab, item, entry);
    m_nDragIndex = -1;
}

bool CMyStuffContents::OnContextMenu(int x, int y, int item, int)
{
    // The commands act on this index, so it is set before the menu opens. With -1, Paste and Add
    // Files append.
    m_nTargetIndex = item;
    const bool onItem = !m_bDefaultPage && item != -1 && GetItemObject(item) != nullptr;
    std::vector<my_stuff::SMenuCommand> menu = my_stuff::ContextMenu();
    for (my_stuff::SMenuCommand& command : menu) {
        if (command.id == kCut || command.id == kCopy || command.id == kDelete)
            command.enabled = onItem;
        else if (command.id == kPaste)
            command.enabled = OffersObjectsOrPicture(ClipboardData());
    }
    const UINT chosen = g_windows.Get().TrackMenu(menu, x, y, GetSite()->GetWindow());
    if (chosen != 0)
        OnCommand(chosen, 0);
    return true;
}

bool CMyStuffContents::OnWindowContextMenu(void* window, int x, int y)
{
    // Takes only clicks in this tab's own window, and passes no item, so Cut, Copy and Delete are
    // off.
    if (!window || window != GetSite()->GetWindow())
        return false;
    OnContextMenu(x, y, -1, -1);
    return true;
}

bool CMyStuffContents::OnCommand(UINT id, int code)
{
    if (code != 0)
        return false;
    switch (id) {
    case kCut:
        // The item goes only once the clipboard holds it.
        if (GetItemObject(m_nTargetIndex)) {
            if (Copy())
                Delete();
            else
                services::EditorShell().ReportError(LoadString(kNotCutString));
        }
        return true;
    case kCopy:
        Copy();
        return true;
    case kPaste:
        Paste(ClipboardData());
        return true;
    case kDelete:
        Delete();
        return true;
    case kInsertMyStuff:
        // A target left over from an earlier menu or drop must not steer this command, so its
        // files are appended.
        m_nTargetIndex = -1;
        RunAddFiles();
        return true;
    case kAddFiles:
        RunAddFiles();
        return true;
    default:
        return false;
    }
}

// ---- Drops ----

DWORD CMyStuffContents::OnDragOver(QWidget*, const QMimeData* data, DWORD, CPoint)
{
    // The default page cannot be rearranged; Paste refuses the same case.
    if (m_nDragIndex != -1 && m_bDefaultPage)
        return kDropEffectNone;
    if (OffersObjectsOrPicture(data) || !DroppedFiles(data).isEmpty())
        return m_nDragIndex != -1 ? kDropEffectMove : kDropEffectCopy;
    return kDropEffectNone;
}

bool CMyStuffContents::OnDrop(QWidget*, const QMimeData* data, DWORD, CPoint point)
{
    int item = -1;
    int subItem = -1;
    if (!GetSite()->MainPaneHitTest(point, item, subItem))
        item = -1;
    m_nTargetIndex = item;
    // The drag index decides before the data does: an item dragged inside the tab is moved even if
    // its data also names a file.
    if (m_nDragIndex != -1) {
        Paste(nullptr);
        return true;
    }
    // Files first, from whatever folders they come; folders themselves are passed over.
    QStringList files;
    for (const QString& path : DroppedFiles(data)) {
        const QFileInfo info(path);
        if (info.exists() && !info.isDir())
            files << path;
    }
    if (!files.isEmpty()) {
        AddFiles(m_nTargetIndex, files);
        return true;
    }
    // What was dropped, never what the clipboard happens to hold.
    Paste(data);
    return true;
}

namespace my_stuff {

IMPLEMENT_SERVICE_INSTALLER(g_windows, InstallWindows)

std::vector<SMenuCommand> ContextMenu()
{
    // The list is built anew for each call, so commands that OnContextMenu switches off are
    // enabled again for the next menu.
    return {
        {CMyStuffContents::kCut, QStringLiteral("Cu&t"), true},
        {CMyStuffContents::kCopy, QStringLiteral("&Copy"), true},
        {CMyStuffContents::kPaste, QStringLiteral("&Paste"), true},
        {CMyStuffContents::kDelete, QStringLiteral("&Delete"), true},
        {0, QString(), true},
        {CMyStuffContents::kAddFiles, QStringLiteral("&Add Files..."), true},
    };
}

} // namespace my_stuff
