/*
 * Shows a gallery page as a list of objects and moves down into sub-galleries and back up. A page
 * is loaded as a document, its objects are moved into m_items and the document is closed. m_levels
 * keeps the page path, hue and scroll position by depth, and m_nDepth picks the current one.
 * Populate records the root without reading it; Show, GoUp and OpenSubFolder then load the page of
 * the level they stand on. Register also makes this class the fallback for content kinds without a
 * class of their own.
 */
#include "gallery/FolderContents.h"

#include "documents/FolioDoc.h"
#include "editor/EditorShell.h"
#include "gallery/BrowserTabInfo.h"
#include "gallery/GalleryItems.h"
#include "gallery/LinkContents.h"
#include "gallery/MyStuffContents.h"
#include "gallery/SoundContents.h"
#include "gallery/TextArtContents.h"
#include "objects/GraphicObject.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <QFileInfo>
#include <array>

namespace {

constexpr int kSubFolderPrefixLength = 5;
constexpr UINT kBrowsersString = CBrowserTabInfo::kBrowsersFolderString;
constexpr int kTransparentBitmap = 1;

// One colour swatch offered ahead of a page's objects. The tables end with a row whose bitmap is
// -1, because AddColorChoices walks them by bare pointer without a count.
struct SColorChoice {
    int bitmap;
    UINT tooltip;
    const char* keyword;
};

constexpr std::array kBackgroundChoices{
    SColorChoice{479, 166, "RGB?"},
    SColorChoice{-1, 0, nullptr},
};

constexpr std::array kButtonChoices{
    SColorChoice{486, 486, "RGB? 3D"},
    SColorChoice{485, 485, "RGB? OUTLINEROUNDED"},
    SColorChoice{483, 487, "RGB? OUTLINEFILLET"},
    SColorChoice{484, 484, "RGB? OUTLINEFLAT"},
    SColorChoice{480, 480, "RGB? ROUNDED"},
    SColorChoice{481, 481, "RGB? FILLET"},
    SColorChoice{482, 482, "RGB? FLAT"},
    SColorChoice{-1, 0, nullptr},
};

// Shared by all folder contents and set through InstallBadge; while it is null no badge is drawn.
folder_contents::BadgeSource g_badge = nullptr;

} // namespace

CFolderContents::CFolderContents(const CContentProps& props, CContentsSite* site)
    : CBrowserContents(site), m_props(props)
{
}

CFolderContents::~CFolderContents() = default;

int CFolderContents::GetItemCount()
{
    return static_cast<int>(m_items.size());
}

// The list keeps ownership, so the pointer is good only until the items are next freed or a page
// is loaded.
CFolioObj* CFolderContents::GetItemObject(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

CFolderLevel* CFolderContents::GetCurrentLevel()
{
    // The depth is -1 until Populate and after Clear. The hue and scroll setters then do nothing
    // and their getters answer 0.
    if (m_nDepth < 0 || m_nDepth >= static_cast<int>(m_levels.size()))
        return nullptr;
    return &m_levels[static_cast<std::size_t>(m_nDepth)];
}

void CFolderContents::SetHue(int degrees)
{
    if (CFolderLevel* level = GetCurrentLevel())
        level->hue = degrees;
}

int CFolderContents::GetHue()
{
    const CFolderLevel* level = GetCurrentLevel();
    return level ? level->hue : 0;
}

void CFolderContents::SetScrollPosition(int position)
{
    if (CFolderLevel* level = GetCurrentLevel())
        level->scroll = position;
}

int CFolderContents::GetScrollPosition()
{
    const CFolderLevel* level = GetCurrentLevel();
    return level ? level->scroll : 0;
}

void CFolderContents::DrawItem(QPainter& painter, const CRect& rect, int item, int flags, const ListDrawInfo*)
{
    // Items are freed and read under a busy scope, so a paint that arrives meanwhile must not
    // touch the half-changed list.
    if (m_nBusy != 0)
        return;
    CFolioObj* object = GetItemObject(item);
    if (!object)
        return;
    object->DrawClipped(painter, rect, GetHue(), flags);
    if (GetItemType(item) == kSubFolderType)
        DrawSubFolderBadge(painter, rect);
}

void CFolderContents::DrawSubFolderBadge(QPainter& painter, const CRect& cell)
{
    if (!g_badge)
        return;
    CRect badgeRect;
    if (CGraphicObject* badge = g_badge(badgeRect)) {
        // The source gives the rectangle relative to the cell: a badge at (2, 2) in a cell whose
        // corner is (100, 50) is drawn at (102, 52).
        badgeRect.OffsetRect(cell.left, cell.top);
        badge->DrawFitted(painter, badgeRect, true, 0);
    }
}

void CFolderContents::BeginDrag(CBrowserTab* tab, int item, int)
{
    // A sub-gallery item opens its page; it is nothing to place on one.
    if (GetItemType(item) == kSubFolderType)
        return;
    if (CFolioObj* object = GetItemObject(item))
        object->DoDragDrop(tab, GetHue());
}

void CFolderContents::ActivateItem(CBrowserTab*, int item, int)
{
    if (GetItemType(item) != 0)
        OpenSubFolder(item);
}

void CFolderContents::ResetDrawCaches()
{
    for (const auto& object : m_items)
        object->ResetDrawCache();
}

bool CFolderContents::GetTooltip(QString& text, int item, int)
{
    const CFolioObj* object = GetItemObject(item);
    if (!object)
        return false;
    const QString tip =
        GetItemType(item) == kSubFolderType ? LoadString(kSubFolderTipString) : object->GetWizardPrompt();
    // An object without a prompt gets no tooltip, and the caller's text is left as it was.
    if (tip.isEmpty())
        return false;
    text = tip;
    return true;
}

void CFolderContents::Populate()
{
    m_levels.clear();
    m_levels.push_back({0, GetSite()->GetRootPage(), 0});
    m_nDepth = 0;
}

void CFolderContents::Clear()
{
    FreeItems();
    m_levels.clear();
    // Unlike Hide, this also forgets the levels; Show does nothing until Populate has run again.
    m_nDepth = -1;
}

void CFolderContents::Show()
{
    if (const CFolderLevel* level = GetCurrentLevel())
        LoadPage(level->pagePath);
}

void CFolderContents::Hide()
{
    // Levels and depth stay, so the next Show reads the same page again and its hue and scroll
    // position still apply.
    FreeItems();
}

void CFolderContents::GoUp(int levels)
{
    if (m_nDepth < 0)
        return;
    // Held at both ends: from depth 2, going up 5 lands on the root, and a negative count stays at
    // 2 and reloads the page. The deeper levels are kept for EnterLevel to reuse.
    m_nDepth = std::max(0, m_nDepth - std::max(0, levels));
    FreeItems();
    LoadPage(m_levels[static_cast<std::size_t>(m_nDepth)].pagePath);
}

void CFolderContents::GetLevel(QString& name, int& depth)
{
    name.clear();
    depth = std::max(0, m_nDepth);
}

void CFolderContents::FreeItems()
{
    CBusyScope busy(*this);
    m_items.clear();
}

void CFolderContents::LoadPage(const QString& path)
{
    if (!m_items.empty())
        FreeItems();
    // On failure ReadPage has already reported the page and, below the root, loaded the parent
    // through GoUp, so adding or refreshing here would be done twice.
    if (!ReadPage(path))
        return;
    if (m_nDepth == 0)
        AddColorChoices();
    GetSite()->RefreshPanes();
}

void CFolderContents::AddColorChoices()
{
    if (!m_props.HasBehavior(CContentProps::kBehaviorColorSwatches))
        return;
    const SColorChoice* choices = nullptr;
    if (m_props.IsKind(kContentBackgrounds))
        choices = kBackgroundChoices.data();
    else if (m_props.IsKind(kContentButtons))
        choices = kButtonChoices.data();
    if (!choices)
        return;
    for (const SColorChoice* choice = choices; choice->bitmap != -1; ++choice) {
        auto picture = std::make_unique<CGraphicObject>(CRect(0, 0, 0, 0));
        const gallery_items::SwatchBitmap bitmap = gallery_items::MakeColorChoiceBitmap(choice->bitmap);
        picture->SetFromBitmap(bitmap.image);
        if (bitmap.transparent) {
            picture->SetTransparencyMode(kTransparentBitmap);
            picture->SetTransparentColor(bitmap.key);
        }
        picture->SetWizardType(QString::fromLatin1(choice->keyword));
        picture->SetWizardPrompt(LoadString(choice->tooltip));
        // Inserting at the front puts the swatches before the page's own objects and in reverse
        // table order: the button row starts with bitmap 482 and ends with 486.
        m_items.insert(m_items.begin(), std::move(picture));
    }
}

bool CFolderContents::ReadPage(const QString& path)
{
    bool read = false;
    {
        // The inner block ends the busy scope and destroys the document before an error is
        // reported or GoUp starts another load.
        CBusyScope busy(*this);
        CFolioDoc page;
        page.SetWebSiteDoc(nullptr);
        try {
            // An empty path, a false result and an exception all end up as the same failed read.
            read = !path.isEmpty() && page.LoadFromFile(path);
        } catch (const CException&) {
            read = false;
        } catch (const std::exception&) {
            read = false;
        }
        if (read) {
            // The pointers are copied first because RemoveObject changes the list that would
            // otherwise be walked.
            std::vector<CFolioObj*> objects;
            for (const auto& object : page.GetObjectList())
                objects.push_back(object.get());
            m_items.reserve(m_items.size() + objects.size());
            for (CFolioObj* object : objects) {
                std::unique_ptr<CFolioObj> taken = page.RemoveObject(object);
                if (taken) {
                    // The object outlives the page document, which is destroyed at the end of this
                    // block, so it must not keep pointing to it.
                    taken->SetDocument(nullptr);
                    m_items.push_back(std::move(taken));
                }
            }
        }
        page.OnCloseDocument();
    }
    if (read)
        return true;
    // If the parent cannot be read either, GoUp comes back here one level higher. The depth falls
    // each time, so the chain ends at the root.
    ReportMissingPage(path);
    // A sub-gallery returns to its parent; the root has no parent to return to, so the
    // tab stays empty rather than reading the same page again.
    if (m_nDepth > 0)
        GoUp(1);
    return false;
}

void CFolderContents::ReportMissingPage(const QString& path)
{
    services::EditorShell().ReportError(LoadString(kMissingPageString).replace(QLatin1String("%s"), path));
}

int CFolderContents::GetItemType(int index)
{
    const CFolioObj* object = GetItemObject(index);
    // An index out of range answers 0, the same as an ordinary object.
    return object && IsSubGalleryLink(object->GetWizardType()) ? kSubFolderType : 0;
}

QString CFolderContents::ResolveSubFolder(const QString& keyword) const
{
    // What follows the prefix has two forms. "$\Art\a" gives "Art\a", and text between the "$" and
    // the first backslash is ignored; a target without "$" is looked up in the program's
    // "Browsers" folder.
    const QString target = keyword.mid(kSubFolderPrefixLength);
    QStringList bases;
    QString relative;
    if (target.startsWith(QLatin1Char('$'))) {
        const int slash = target.indexOf(QLatin1Char('\\'));
        if (slash < 0)
            return {};
        // Inside the tab's content path, else inside the folder of the tab's pack (the
        // folder above the one that holds the root page: the program folder for the
        // standard tabs).
        bases << GetSite()->GetTabPath(QString());
        const QString root = GetSite()->GetRootPage();
        // For the root page "/p/Browsers/Top" the inner call gives "/p/Browsers" and the outer one
        // "/p".
        if (!root.isEmpty())
            bases << QFileInfo(QFileInfo(root).absolutePath()).absolutePath();
        relative = target.mid(slash + 1);
    } else {
        bases << paths::ProgramFolder() + QLatin1Char('/') + LoadString(kBrowsersString);
        relative = target;
    }
    relative = relative.trimmed();
    // An empty content path is dropped so that no lookup starts from an empty base.
    bases.removeAll(QString());
    if (bases.isEmpty() || relative.isEmpty() || relative.startsWith(QLatin1Char('/')) ||
        relative.startsWith(QLatin1Char('\\')))
        return {};
    // The order of the bases matters: the first one that has the page wins, and a page found in
    // none is placed under the front one.
    for (const QString& base : bases)
        if (std::optional<QString> found = paths::LookupPath(base, relative))
            return *found;
    // A page that is not there is still opened (and reported) when it lies inside the
    // base; one that climbs above the base names nothing.
    int depth = 0;
    for (const QString& part : paths::ToSlashes(relative).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            --depth;
        else if (part != QLatin1String("."))
            ++depth;
        if (depth < 0)
            return {};
    }
    // The depth must end above 0: "a/.." stays inside but comes back to 0, which names the base
    // folder and not a page.
    return depth > 0 ? paths::JoinConfined(bases.front(), relative) : QString();
}

bool CFolderContents::OpenSubFolder(int index)
{
    if (GetItemType(index) != kSubFolderType)
        return false;
    const QString path = ResolveSubFolder(GetItemObject(index)->GetWizardType());
    if (path.isEmpty())
        return false;
    // The level is entered before loading because LoadPage and ReadPage use m_nDepth to decide on
    // swatches and on the way back up. The path is a string of its own, so freeing the item it
    // came from does no harm.
    EnterLevel(path);
    FreeItems();
    LoadPage(path);
    // True means the target was resolved, not that its page was read; after a failed read the
    // parent is shown again.
    return true;
}

void CFolderContents::EnterLevel(const QString& path)
{
    ++m_nDepth;
    if (static_cast<int>(m_levels.size()) < m_nDepth + 1)
        m_levels.emplace_back();
    CFolderLevel& level = m_levels[static_cast<std::size_t>(m_nDepth)];
    // Going back into the same page, whatever the letter case, keeps its hue, its scroll position
    // and the levels below it. Another page cuts those off: with root, A, B stored, entering C
    // from the root leaves root, C.
    if (level.pagePath.isEmpty() || level.pagePath.compare(path, Qt::CaseInsensitive) != 0) {
        m_levels.resize(static_cast<std::size_t>(m_nDepth) + 1);
        m_levels.back() = {0, path, 0};
    }
}

namespace folder_contents {

void InstallBadge(BadgeSource source)
{
    g_badge = source;
}

void Register()
{
    // The category is looked at once, when the contents are made. The lambda captures nothing, so
    // it depends on no object that could go away.
    browser_contents::RegisterDefaultFactory(
        [](const CContentProps& props, CContentsSite* site) -> std::unique_ptr<CBrowserContents> {
            // The standard tabs have contents of their own; every other kind shows its
            // gallery pages.
            switch (props.GetCategory()) {
            case kContentSounds:
                return std::make_unique<CSoundContents>(site);
            case kContentMyStuff:
                return std::make_unique<CMyStuffContents>(props, site);
            case kContentText:
                return std::make_unique<CTextArtContents>(props, site);
            case kContentLinks:
                return std::make_unique<CLinkContents>(site);
            default:
                return std::make_unique<CFolderContents>(props, site);
            }
        });
}

} // namespace folder_contents
