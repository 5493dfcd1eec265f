#include "documents/FolioDoc.h"
#include "platform/PainterSave.h"

#include "common/FileUtils.h"
#include "common/ShellUtils.h"
#include "documents/AudioClipTable.h"
#include "documents/ImageTable.h"
#include "objects/BackgroundObject.h"
#include "objects/FolioObj.h"
#include "objects/GraphicObject.h"
#include "objects/HTMLWriter.h"
#include "objects/PageBounds.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/ServiceSlot.h"
#include "platform/StringTable.h"
#include "text/TextObject.h"

#include <QFile>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Switches automatic resizing off for the scope (so a nested resize does nothing) and
// puts back what was there.
class CAutoResizeOff {
  public:
    explicit CAutoResizeOff(int& flag) : m_flag(flag), m_previous(flag) { m_flag = 0; }
    ~CAutoResizeOff() { m_flag = m_previous; }
    CAutoResizeOff(const CAutoResizeOff&) = delete;
    CAutoResizeOff& operator=(const CAutoResizeOff&) = delete;

  private:
    int& m_flag;
    int m_previous;
};

// Makes the page the archive's document for the scope.
class CArchiveDocumentScope {
  public:
    CArchiveDocumentScope(CArchive& ar, IArchiveDocument* document) : m_ar(ar), m_previous(ar.GetDocument())
    {
        m_ar.SetDocument(document);
    }
    ~CArchiveDocumentScope() { m_ar.SetDocument(m_previous); }
    CArchiveDocumentScope(const CArchiveDocumentScope&) = delete;
    CArchiveDocumentScope& operator=(const CArchiveDocumentScope&) = delete;

  private:
    CArchive& m_ar;
    IArchiveDocument* m_previous;
};

// The pages objects keep of their own (an image map's hot spots) are page documents too,
// from the program's start to its end.
class CFolioDocMaker : public object_page::IPageMaker {
  public:
    std::unique_ptr<IObjectPage> NewPage() override { return std::make_unique<CFolioDoc>(); }
};

CFolioDocMaker g_pageMaker;
const CScopedService<object_page::IPageMaker> g_pageMakerInstalled(object_page::InstallPageMaker,
                                                                   g_pageMaker);

int ClampToInt(qint64 value)
{
    return static_cast<int>(
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The part of the rectangle (in page units) that falls on the painter's device; the whole
// rectangle when the device has no extent of its own (a recording).
CRect VisiblePart(const QPainter& painter, const CRect& rect)
{
    const QPaintDevice* device = painter.device();
    if (!device || device->width() <= 0 || device->height() <= 0)
        return rect;
    // The world transform, not the device transform: a widget painted into its window's
    // backing store has the store's offset in the device transform, while its size is
    // the widget's own.
    bool invertible = false;
    const QTransform toPage = painter.worldTransform().inverted(&invertible);
    if (!invertible)
        return rect;
    const QRectF visible = toPage.mapRect(QRectF(0, 0, device->width(), device->height()));
    auto toInt = [](double v) {
        return static_cast<int>(
            std::clamp<double>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    const CRect bounds(toInt(std::floor(visible.left())), toInt(std::floor(visible.top())),
                       toInt(std::ceil(visible.right())), toInt(std::ceil(visible.bottom())));
    CRect part;
    part.IntersectRect(rect, bounds);
    return part;
}

bool IsPrinting(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return device && device->devType() == QInternal::Printer;
}

// A page object tag takes at least two bytes.
constexpr DWORD kMinObjectBytes = 2;

} // namespace

CFolioDoc::CFolioDoc()
{
    m_pAudioClipTable = std::make_unique<CAudioClipTable>();
    MakeUniqueName();
    m_pBackground = std::make_unique<CBackgroundObject>(m_rectPage);
    m_pBackground->SetDocument(this);
    SetBackgroundColor(kDefaultBackground);
    ResetDefaults();
}

CFolioDoc::~CFolioDoc()
{
    // Views that outlive the page must not keep pointing at it.
    const std::vector<IFolioDocView*> views = std::exchange(m_views, {});
    for (IFolioDocView* view : views)
        view->OnDocumentClosing();
    // The history may still refer to objects of the page: it goes while they are whole.
    m_pUndoManager.reset();
    DeleteAllObjects();
    m_pBackground.reset();
}

// ---- Lifetime ----

void CFolioDoc::ResetDefaults()
{
    m_pSite = nullptr;
    m_nFileVersion = kFileVersion;
    m_nCollection = 0;
    m_strTitle = LoadString(kUntitledStringId);
    m_bBorderOnLinks = 0;
    m_nReserved = 1;
    m_linkColor.SetColor(kDefaultLinkColor);
    m_visitedLinkColor.SetColor(kDefaultVisitedLinkColor);
    m_strMediaFolder.clear();
    m_strError.clear();
    m_sizeMargins = CSize(kDefaultMargin, kDefaultMargin);
    m_bAutoResize = 1;
    m_sizeMin = CSize(kDefaultWidth, kDefaultHeight);
    SetPageSize(0, 0);
    m_pUndoManager.reset();
    m_rectUpdate.SetRectEmpty();
    ClearStyleMap();
    ResetUndoManager();
    DeleteImageGroups();
    DeleteImageCells();
    DeleteAllObjects();
    m_pAudioClipTable->Reset();
    m_strHeadHTML.clear();
    m_strHeadBodyHTML.clear();
    m_strBodyStartHTML.clear();
    m_strBodyTagHTML.clear();
}

void CFolioDoc::DeleteContents()
{
    DeleteImageGroups();
    // Before the objects go: the old history may refer to them.
    ResetUndoManager();
    m_pBackground->FreeImage();
    DeleteAllObjects();
    DeleteImageCells();
    m_pAudioClipTable->Reset();
}

bool CFolioDoc::OnNewDocument()
{
    DeleteContents();
    SetModifiedFlag(false);
    ResetDefaults();
    return true;
}

void CFolioDoc::CloseBase()
{
    const std::vector<IFolioDocView*> views = m_views;
    for (IFolioDocView* view : views)
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnDocumentClosing();
    m_views.clear();
    DeleteContents();
}

bool CFolioDoc::OnCloseDocument()
{
    if (m_pSite && !m_pSite->ClosePageDocument(this))
        return false;
    CloseBase();
    return true;
}

void CFolioDoc::CloseWithoutSite()
{
    SetModifiedFlag(false);
    CloseBase();
}

void CFolioDoc::MakeUniqueName()
{
    m_strPageName = ::MakeUniqueName(QString::fromLatin1(kNamePrefix));
}

void CFolioDoc::ResetUndoManager()
{
    m_pUndoManager.reset();
    m_pUndoManager = page_services::CreateUndoManager();
    m_pUndoManager->SetDocument(this);
}

// ---- Modified state ----

void CFolioDoc::SetModifiedFlag(bool modified)
{
    if (m_pSite)
        m_pSite->SetPageModified(this, modified);
    else
        m_bModified = modified;
}

bool CFolioDoc::IsModified() const
{
    return m_pSite ? false : m_bModified;
}

bool CFolioDoc::IsPageModified() const
{
    return m_pSite ? m_pSite->IsPageModified(this) : m_bModified;
}

// ---- Storage and copies ----

void CFolioDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_nFileVersion = kFileVersion;
        ar << static_cast<DWORD>(kFileVersion);
        ar << m_strPageName << static_cast<DWORD>(m_nCollection) << m_strTitle;
        ar << m_sizePage << m_sizeMin << m_sizeMargins << static_cast<DWORD>(m_bAutoResize);
        m_linkColor.Serialize(ar);
        m_visitedLinkColor.Serialize(ar);
        ar << static_cast<DWORD>(m_bBorderOnLinks) << m_nReserved;
        ar << m_strHeadHTML << m_strBodyStartHTML << m_strBodyTagHTML << m_strHeadBodyHTML;
        m_pBackground->SetDocument(this);
        m_pBackground->Serialize(ar);
        ar.WriteCount(static_cast<DWORD>(m_objects.size()));
        for (const auto& object : m_objects)
            ar.WriteObject(object.get());
        return;
    }

    // Everything is read before anything changes, so a damaged archive leaves the page
    // as it was. The objects take the version from the page while they are read.
    DWORD version = 0;
    ar >> version;
    if (version > static_cast<DWORD>(kFileVersion))
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("page archive version %1").arg(version));

    QString pageName, title;
    DWORD collection = 0, autoResize = 0, border = 0, reserved = 0;
    CSize pageSize, minSize, margins;
    CHTMLColor linkColor, visitedLinkColor;
    QString headHTML, bodyStartHTML, bodyTagHTML, headBodyHTML;
    ar >> pageName >> collection >> title;
    ar >> pageSize >> minSize >> margins >> autoResize;
    linkColor.Serialize(ar);
    visitedLinkColor.Serialize(ar);
    ar >> border >> reserved;
    if (version >= kVersionPageHTML)
        ar >> headHTML >> bodyStartHTML >> bodyTagHTML;
    if (version >= kVersionHeadBodyHTML)
        ar >> headBodyHTML;

    const int previousVersion = m_nFileVersion;
    const int previousArchiveVersion = ar.GetVersion();
    // The objects bind to the archive's document and read its version: this page.
    const CArchiveDocumentScope scope(ar, this);
    m_nFileVersion = static_cast<int>(version);
    ar.SetVersion(m_nFileVersion);
    auto background = std::make_unique<CBackgroundObject>();
    std::vector<std::unique_ptr<CFolioObj>> objects;
    try {
        background->SetDocument(this);
        background->Serialize(ar);
        const DWORD count = ar.ReadCount(kMinObjectBytes);
        for (DWORD i = 0; i < count; ++i) {
            std::unique_ptr<CFolioObj> object = ar.ReadObject<CFolioObj>();
            if (!object)
                throw CArchiveException(CArchiveException::badIndex, QStringLiteral("page object missing"));
            object->SetDocument(this);
            objects.push_back(std::move(object));
        }
    } catch (...) {
        m_nFileVersion = previousVersion;
        ar.SetVersion(previousArchiveVersion);
        throw;
    }

    // The old history may refer to the objects that are replaced.
    ResetUndoManager();
    std::vector<std::unique_ptr<CFolioObj>> replaced = std::move(m_objects);
    m_objects = std::move(objects);
    replaced.clear();
    m_pBackground = std::move(background);

    m_strPageName = pageName;
    m_nCollection = static_cast<int>(collection);
    m_strTitle = title;
    // Sizes from the file stay within what a page can hold.
    for (CSize* size : {&pageSize, &minSize, &margins}) {
        size->cx = std::clamp(size->cx, 0, kMaxPageCoordinate);
        size->cy = std::clamp(size->cy, 0, kMaxPageCoordinate);
    }
    m_sizeMin = minSize;
    // The page is never smaller than its minimum.
    m_sizePage = CSize(std::max(pageSize.cx, minSize.cx), std::max(pageSize.cy, minSize.cy));
    m_sizeMargins = margins;
    m_bAutoResize = static_cast<int>(autoResize);
    m_linkColor.SetColor(linkColor.GetColor());
    m_visitedLinkColor.SetColor(visitedLinkColor.GetColor());
    m_bBorderOnLinks = static_cast<int>(border);
    m_nReserved = reserved;
    m_strHeadHTML = headHTML;
    m_strBodyStartHTML = bodyStartHTML;
    m_strBodyTagHTML = bodyTagHTML;
    m_strHeadBodyHTML = headBodyHTML;

    m_rectPage = CRect(0, 0, m_sizePage.cx, m_sizePage.cy);
    m_pBackground->MoveTo(m_rectPage);
    RefreshPageRect();
    if (version < static_cast<DWORD>(kFileVersion))
        SetModifiedFlag(true);
    m_nFileVersion = kFileVersion;
    ar.SetVersion(previousArchiveVersion);
}

std::unique_ptr<CFolioDoc> CFolioDoc::Clone(bool keepName)
{
    CArchive out(CArchive::store, {}, this);
    Serialize(out);
    auto copy = std::make_unique<CFolioDoc>();
    CArchive in(CArchive::load, out.TakeBuffer(), copy.get());
    copy->Serialize(in);
    if (!keepName)
        copy->m_strPageName = ::MakeUniqueName(m_strPageName.left(kNamePrefixLength));
    return copy;
}

bool CFolioDoc::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > kMaxPageFileSize)
        throw CMemoryException();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw CFileException(CFileException::hardIO, path);
    CArchive ar(CArchive::load, bytes, this);
    Serialize(ar);
    return true;
}

void CFolioDoc::SaveToFile(const QString& path)
{
    // The whole archive is made first: a page that cannot be stored never touches the file.
    CArchive ar(CArchive::store, {}, this);
    Serialize(ar);
    const QByteArray bytes = ar.TakeBuffer();

    // Put in place whole; a link in the file's place is replaced, never written through.
    paths::CAtomicFile file(path);
    file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    file.Commit();
}

// ---- Title ----

void CFolioDoc::SetPageTitle(const QString& title)
{
    QString cleaned = title;
    RemoveSpecialChars(cleaned, true);
    m_strTitle = cleaned;
    SetModifiedFlag(true);
}

// ---- Site ----

bool CFolioDoc::SiteBuildsHTML32() const
{
    return m_pSite ? m_pSite->GetBuildHTML32() : m_bSiteBuildsHTML32;
}

bool CFolioDoc::SiteBuildsHTML40() const
{
    return m_pSite && m_pSite->GetBuildHTML40();
}

bool CFolioDoc::SiteUsesPNG() const
{
    return m_pSite && m_pSite->GetUsePNG();
}

bool CFolioDoc::SiteSuppressesScriptErrors() const
{
    return m_pSite && m_pSite->GetSuppressScriptErrors();
}

bool CFolioDoc::MayCopyAttachedFile(const QString& canonicalPath) const
{
    return m_pSite ? m_pSite->MayCopyAttachedFile(canonicalPath)
                   : IsAttachedFilePlace(canonicalPath, QString());
}

// ---- Views ----

void CFolioDoc::AddView(IFolioDocView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CFolioDoc::RemoveView(IFolioDocView* view)
{
    std::erase(m_views, view);
}

void CFolioDoc::UpdateAllViews(IFolioDocView* sender, long hint, CObject* hintObject)
{
    // A view may remove itself while it is told.
    const std::vector<IFolioDocView*> views = m_views;
    for (IFolioDocView* view : views)
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, hintObject);
}

// ---- Objects ----

int CFolioDoc::AddObject(std::unique_ptr<CFolioObj> object, int position)
{
    if (!object)
        return -1;
    const auto count = static_cast<int>(m_objects.size());
    const int index = position < 0 || position >= count ? count : position;
    CFolioObj& added = *object;
    m_objects.insert(m_objects.begin() + index, std::move(object));
    added.SetDocument(this);
    added.Invalidate();
    return index;
}

int CFolioDoc::IndexOf(const CFolioObj* object) const
{
    auto it = std::find_if(m_objects.begin(), m_objects.end(),
                           [object](const std::unique_ptr<CFolioObj>& held) { return held.get() == object; });
    return it == m_objects.end() ? -1 : static_cast<int>(it - m_objects.begin());
}

std::unique_ptr<CFolioObj> CFolioDoc::RemoveObject(CFolioObj* object, int* oldIndex)
{
    const int index = object ? IndexOf(object) : -1;
    if (oldIndex)
        *oldIndex = index;
    if (index < 0)
        return nullptr;
    object->Invalidate();
    if (auto* text = dynamic_cast<CTextObject*>(object)) {
        text->EndEdit();
        text->ReleaseRichEditOle();
    }
    std::unique_ptr<CFolioObj> removed = std::move(m_objects[static_cast<std::size_t>(index)]);
    m_objects.erase(m_objects.begin() + index);
    removed->SetDocument(nullptr);
    RecalcPageSize(nullptr, nullptr);
    return removed;
}

CTextObject* CFolioDoc::FindEditingTextObject() const
{
    for (const auto& object : m_objects)
        if (auto* text = dynamic_cast<CTextObject*>(object.get()); text && text->IsEditing())
            return text;
    return nullptr;
}

CRichTextEngine* CFolioDoc::GetEditingTextControl() const
{
    const CTextObject* text = FindEditingTextObject();
    return text ? text->GetEditCtrl() : nullptr;
}

void CFolioDoc::EndAllTextEditing()
{
    // Laying text out fits heights and marks the page; that is no change of the user's,
    // but a page that was modified before (an older layout read) stays modified.
    const bool modified = IsPageModified();
    for (const auto& object : m_objects) {
        auto* text = dynamic_cast<CTextObject*>(object.get());
        if (!text)
            continue;
        if (!text->GetEditCtrl() || text->HasStoredText())
            text->Realize(text->GetEditCtrl() != nullptr);
        text->EndEdit();
    }
    SetModifiedFlag(modified);
}

int CFolioDoc::DeleteEmptyTextObjects()
{
    std::vector<std::unique_ptr<CFolioObj>> kept;
    std::vector<std::unique_ptr<CFolioObj>> gone;
    for (auto& object : m_objects) {
        auto* text = dynamic_cast<CTextObject*>(object.get());
        (text && text->IsTextEmpty() ? gone : kept).push_back(std::move(object));
    }
    m_objects = std::move(kept);
    return static_cast<int>(gone.size());
}

void CFolioDoc::ReleaseTextControls()
{
    for (const auto& object : m_objects)
        if (auto* text = dynamic_cast<CTextObject*>(object.get()))
            text->ReleaseRichEditOle();
}

void CFolioDoc::DeleteAllObjects()
{
    // The list is empty before the objects go, so none of them sees another half deleted.
    std::vector<std::unique_ptr<CFolioObj>> objects = std::move(m_objects);
    m_objects.clear();
    objects.clear();
}

CFolioObj* CFolioDoc::ObjectAt(CPoint point, bool skipMerged)
{
    using geometry_detail::WrapAdd;
    return HitTestObjects(CRect(point.x, point.y, WrapAdd(point.x, 1), WrapAdd(point.y, 1)), skipMerged);
}

CFolioObj* CFolioDoc::HitTestObjects(const CRect& rect, bool skipMerged)
{
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        CFolioObj* object = it->get();
        if (skipMerged && object->IsMergedAway())
            continue;
        if (object->Intersects(rect, skipMerged))
            return object;
    }
    return nullptr;
}

CFolioObj* CFolioDoc::FindObjectByName(const QString& name) const
{
    for (const auto& object : m_objects)
        if (object->GetName() == name)
            return object.get();
    return nullptr;
}

bool CFolioDoc::UsesSound(const CSoundObject* sound) const
{
    if (!sound)
        return false;
    if (m_pBackground->GetSound() == sound)
        return true;
    return std::any_of(m_objects.begin(), m_objects.end(), [sound](const std::unique_ptr<CFolioObj>& object) {
        return object->GetSound() == sound;
    });
}

bool CFolioDoc::UsesLink(const CHyperLink* link) const
{
    return link &&
           std::any_of(m_objects.begin(), m_objects.end(), [link](const std::unique_ptr<CFolioObj>& object) {
               return object->GetLink() == link;
           });
}

bool CFolioDoc::UsesSecondLink(const CHyperLink* link) const
{
    return link &&
           std::any_of(m_objects.begin(), m_objects.end(), [link](const std::unique_ptr<CFolioObj>& object) {
               return object->GetAnchorLink() == link;
           });
}

void CFolioDoc::UpdateObjectLinks()
{
    for (const auto& object : m_objects)
        object->ReportAnchors();
}

// ---- Background ----

void CFolioDoc::SetBackgroundColor(COLORREF color)
{
    m_pBackground->SetColor(color);
    m_pBackground->Invalidate();
}

COLORREF CFolioDoc::GetBackgroundColor() const
{
    return m_pBackground->GetColor();
}

void CFolioDoc::SetBackgroundImage(const CGraphicObject* source)
{
    if (!source) {
        SetBackgroundColor(kDefaultBackground);
        return;
    }
    m_pBackground->TakeDIB(source->GetDIB());
    m_rectPage = CRect(0, 0, m_sizePage.cx, m_sizePage.cy);
    m_pBackground->MoveTo(m_rectPage);
    m_pBackground->SetDocument(this);
    m_pBackground->Invalidate();
}

// ---- Geometry ----

void CFolioDoc::SetPageSize(int width, int height)
{
    const CSize size(std::max(width, m_sizeMin.cx), std::max(height, m_sizeMin.cy));
    if (size == m_sizePage)
        return;
    m_sizePage = size;
    m_rectPage = CRect(0, 0, size.cx, size.cy);
    m_pBackground->MoveTo(m_rectPage);
    RefreshPageRect();
}

void CFolioDoc::SetMinPageSize(int width, int height)
{
    const CSize size(width, height);
    if (size == m_sizeMin)
        return;
    m_sizeMin = size;
    if (m_bAutoResize)
        SetPageSize(0, 0);
}

void CFolioDoc::SetResizeMargins(int x, int y)
{
    const CSize margins(x, y);
    if (margins == m_sizeMargins)
        return;
    m_sizeMargins = margins;
    RecalcPageSize(nullptr, nullptr);
}

void CFolioDoc::RecalcPageSize(int* shiftX, int* shiftY)
{
    if (!m_bAutoResize)
        return;
    const CAutoResizeOff off(m_bAutoResize);

    if (m_objects.empty()) {
        SetPageSize(0, 0);
        return;
    }
    // The union of every object's own position, degenerate ones (a straight line) too.
    qint64 left = std::numeric_limits<qint64>::max();
    qint64 top = std::numeric_limits<qint64>::max();
    qint64 right = std::numeric_limits<qint64>::min();
    qint64 bottom = std::numeric_limits<qint64>::min();
    for (const auto& object : m_objects) {
        const CRect r = object->GetBounds(false);
        left = std::min<qint64>(left, r.left);
        top = std::min<qint64>(top, r.top);
        right = std::max<qint64>(right, r.right);
        bottom = std::max<qint64>(bottom, r.bottom);
    }

    const qint64 marginX = m_sizeMargins.cx;
    const qint64 marginY = m_sizeMargins.cy;
    const int dx = left < marginX ? ClampToInt(marginX - left) : 0;
    const int dy = top < marginY ? ClampToInt(marginY - top) : 0;
    if (dx != 0 || dy != 0) {
        for (const auto& object : m_objects)
            object->MoveBy(dx, dy);
        if (shiftX)
            *shiftX = dx;
        if (shiftY)
            *shiftY = dy;
    }
    // Sized from where the objects are after the shift, so the page holds every one.
    SetPageSize(ClampToInt(right + dx + 2 * marginX), ClampToInt(bottom + dy + 2 * marginY));
}

void CFolioDoc::AddUpdateRect(const CRect& rect)
{
    CRect normal = rect;
    normal.NormalizeRect();
    if (m_rectUpdate.IsRectEmpty())
        m_rectUpdate = normal;
    else
        m_rectUpdate.UnionRect(m_rectUpdate, normal);
}

void CFolioDoc::RefreshPageRect()
{
    m_rectPage = CRect(0, 0, m_sizePage.cx, m_sizePage.cy);
    AddUpdateRect(m_rectPage);
    UpdateAllViews(nullptr, kHintPageRect, nullptr);
}

void CFolioDoc::DrawObjects(QPainter& painter, IFolioDrawView* view)
{
    if (m_rectUpdate.IsRectEmpty())
        return;
    // What is pending outside the device cannot be seen: the objects are asked for no
    // more than the part that can, however large a page some file claims.
    const CRect area = VisiblePart(painter, m_rectUpdate);
    if (!area.IsRectEmpty()) {
        const CPainterSave guard(painter);
        painter.setClipRect(area.ToQRect(), Qt::IntersectClip);
        const bool printing = IsPrinting(painter);
        const bool active = view && view->IsActive();
        const bool keepCache = !view || active || printing;
        // The suppression holds for one drawing, not for one object.
        const bool handles = view && !view->CheckSuppressHandles() && active && !printing;

        m_pBackground->Draw(painter, &area, keepCache);
        for (std::size_t i = 0; i < m_objects.size(); ++i) {
            CFolioObj* object = m_objects[i].get();
            object->Draw(painter, &area, keepCache);
            if (handles && view->IsSelected(object))
                object->DrawTracker(painter, 1);
        }
    }
    m_rectUpdate.SetRectEmpty();
}

void CFolioDoc::RefreshTransparentObjects()
{
    for (const auto& object : m_objects)
        if (object->GetTransparencyMode() != 0)
            object->Invalidate();
}

// ---- Tables of the HTML build ----

void CFolioDoc::DeleteImageGroups()
{
    m_imageTable.clear();
}

void CFolioDoc::DeleteImageCells()
{
    m_imageCells.clear();
}

void CFolioDoc::ClearStyleMap()
{
    m_styleMap.clear();
    m_nStyleClassCounter = 0;
}

bool CFolioDoc::HasAudioClips() const
{
    return m_pAudioClipTable->HasClips();
}
