#include "editor/ui/FolioView.h"
#include "platform/PainterSave.h"

#include "common/ShellUtils.h"
#include "editor/InsertPictures.h"
#include "editor/UndoManager.h"
#include "editor/ui/PictureFileDialog.h"
#include "imaging/Scanner.h"
#include "objects/FolioObj.h"

#include <QAction>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

const QColor kPaperWhite(255, 255, 255);

// The source part of the buffer stretched into the target, kept in proportion and
// centred, pixel for pixel without smoothing.
void BlitFitted(QPainter& painter, const QImage& buffer, const CRect& source, const CRect& target)
{
    CRect fitted = source;
    fitted.OffsetRect(-source.left, -source.top);
    FitRectInRect(fitted, target, true);
    if (fitted.IsRectEmpty() || source.IsRectEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(fitted.ToQRect(), buffer, source.ToQRect());
}

} // namespace

CFolioView::CFolioView(CFolioDoc* document, QWidget* parent)
    : QAbstractScrollArea(parent), m_pDocument(document), m_selection(document, this)
{
    setFrameShape(QFrame::NoFrame);
    // Every pixel of a paint comes from the page or is filled here: no background erase.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    if (m_pDocument)
        m_pDocument->AddView(this);
    SetScrollSizes();
}

CFolioView::~CFolioView()
{
    DeleteOffscreenBitmap();
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CFolioView::OnInitialUpdate()
{
    OnUpdate(nullptr, view_hint::kPageSize, nullptr);
}

void CFolioView::OnActivateView(bool activate)
{
    if (activate == m_bActive)
        return;
    // Set before the repaint is asked for, so that the handles are part of it.
    if (activate)
        m_bActive = true;
    viewport()->update();
    m_bActive = activate;
    if (!activate)
        DeleteOffscreenBitmap();
    if (m_pDocument)
        m_pDocument->RefreshTransparentObjects();
}

// ---- Coordinates ----

CPoint CFolioView::GetScrollPosition() const
{
    return CPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CFolioView::ScrollToPosition(CPoint position)
{
    horizontalScrollBar()->setValue(position.x);
    verticalScrollBar()->setValue(position.y);
}

bool CFolioView::IsPageRectVisible(const CRect& rect) const
{
    CRect r = rect;
    DocToClient(r);
    CRect overlap;
    return overlap.IntersectRect(r, CRect(CPoint(0, 0), GetClientSize()));
}

CSize CFolioView::GetClientSize() const
{
    return CSize(viewport()->width(), viewport()->height());
}

void CFolioView::DocToClient(CPoint& point) const
{
    const CPoint scroll = GetScrollPosition();
    point.Offset(-scroll.x, -scroll.y);
}

void CFolioView::DocToClient(CRect& rect) const
{
    const CPoint scroll = GetScrollPosition();
    rect.OffsetRect(-scroll.x, -scroll.y);
    rect.NormalizeRect();
}

void CFolioView::ClientToDoc(CPoint& point) const
{
    const CPoint scroll = GetScrollPosition();
    point.Offset(scroll.x, scroll.y);
}

void CFolioView::ClientToDoc(CRect& rect) const
{
    const CPoint scroll = GetScrollPosition();
    rect.OffsetRect(scroll.x, scroll.y);
}

void CFolioView::SetScrollSizes()
{
    const CSize page = m_pDocument ? m_pDocument->GetPageSize() : CSize();
    const QSize client = viewport()->size();
    // The class library's defaults: a page is a tenth of the total, a line a tenth of that.
    const auto setup = [](QScrollBar* bar, int total, int visible) {
        bar->setRange(0, std::max(0, total - visible));
        const int pageStep = std::max(1, total / 10);
        bar->setPageStep(pageStep);
        bar->setSingleStep(std::max(1, pageStep / 10));
    };
    setup(horizontalScrollBar(), page.cx, client.width());
    setup(verticalScrollBar(), page.cy, client.height());
}

void CFolioView::InvalidatePageArea(const CRect& area)
{
    CRect r = area;
    DocToClient(r);
    if (!r.IsRectEmpty())
        viewport()->update(r.ToQRect());
}

// ---- Document notifications ----

void CFolioView::OnUpdate(IFolioDocView* /*sender*/, long hint, CObject* hintObject)
{
    switch (hint) {
    case view_hint::kPageSize:
    case view_hint::kPageRect:
        // A page read anew or resized: objects that left it must not stay selected.
        m_selection.DropObjectsOffPage();
        SetScrollSizes();
        viewport()->update();
        break;
    case view_hint::kObject:
        m_selection.InvalidateObject(dynamic_cast<CFolioObj*>(hintObject));
        break;
    case view_hint::kObjectList:
        m_selection.InvalidateList(dynamic_cast<CFolioObjList*>(hintObject));
        break;
    case view_hint::kObjectsRemoved: {
        const auto* list = dynamic_cast<CFolioObjList*>(hintObject);
        if (!list || list == &m_selection.GetList())
            break;
        const std::vector<CFolioObj*> objects = list->items;
        for (CFolioObj* object : objects) {
            m_selection.InvalidateObject(object);
            m_selection.RemoveFromSelection(object);
        }
        break;
    }
    default:
        break;
    }
}

void CFolioView::OnDocumentClosing()
{
    m_selection.Clear();
    m_selection.SetDocument(nullptr);
    m_pDocument = nullptr;
    DeleteOffscreenBitmap();
    viewport()->update();
}

// ---- Selection ----

void CFolioView::SelectInRect(const CRect& clientRect, bool add)
{
    CRect r = clientRect;
    ClientToDoc(r);
    m_selection.SelectInRect(r, add);
}

// ---- Drawing ----

bool CFolioView::CheckSuppressHandles()
{
    const bool suppress = m_bSuppressHandles;
    m_bSuppressHandles = false;
    return suppress;
}

void CFolioView::SetRecordBufferDraws(bool record)
{
    m_bRecordDraws = record;
    if (!record)
        m_bufferDraws.clear();
}

void CFolioView::DrawIntoBuffer()
{
    if (m_bRecordDraws && !m_pDocument->GetUpdateRect().IsRectEmpty())
        m_bufferDraws.push_back(m_pDocument->GetUpdateRect());
    QPainter painter(&m_backBuffer);
    m_pDocument->DrawObjects(painter, this);
}

bool CFolioView::UpdateOffscreenBitmap(QPainter* window)
{
    if (!m_pDocument)
        return false;
    const CSize page = m_pDocument->GetPageSize();
    if (!m_backBuffer.isNull() && m_backBuffer.size() != page.ToQSize()) {
        if (window) {
            CRect old(0, 0, m_backBuffer.width(), m_backBuffer.height());
            DocToClient(old);
            const CPainterSave restore(*window);
            window->resetTransform();
            window->fillRect(old.ToQRect(), kPaperWhite);
        }
        DeleteOffscreenBitmap();
    }
    if (m_backBuffer.isNull()) {
        const qint64 bytes = qint64(page.cx) * page.cy * 4;
        if (page.cx <= 0 || page.cy <= 0 || bytes > kMaxBackBufferBytes)
            return false;
        m_backBuffer = QImage(page.cx, page.cy, QImage::Format_RGB32);
        // Out of memory: the view draws directly.
        if (m_backBuffer.isNull())
            return false;
        m_pDocument->RefreshPageRect();
    }
    DrawIntoBuffer();
    return true;
}

void CFolioView::DrawDirect(QPainter& painter, const CRect& pageClip)
{
    const CPainterSave restore(painter);
    const CPoint scroll = GetScrollPosition();
    painter.translate(-scroll.x, -scroll.y);
    // Only the page: beyond it the window stays white, as with a back buffer.
    const CRect onPage = pageClip & CRect(CPoint(0, 0), m_pDocument->GetPageSize());
    if (!onPage.IsRectEmpty())
        m_pDocument->AddUpdateRect(onPage);
    m_pDocument->DrawObjects(painter, this);
}

void CFolioView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const CRect clientClip = CRect::FromQRect(event->rect());
    if (!m_pDocument) {
        painter.fillRect(clientClip.ToQRect(), kPaperWhite);
        return;
    }
    CRect pageClip = clientClip;
    ClientToDoc(pageClip);
    // What lies beyond the page is white, as the window's background.
    CRect page(CPoint(0, 0), m_pDocument->GetPageSize());
    DocToClient(page);
    const QRegion beyond = QRegion(clientClip.ToQRect()).subtracted(QRegion(page.ToQRect()));
    for (const QRect& r : beyond)
        painter.fillRect(r, kPaperWhite);

    if (!m_bActive) {
        DeleteOffscreenBitmap();
        DrawDirect(painter, pageClip);
        return;
    }
    if (!UpdateOffscreenBitmap(&painter)) {
        DrawDirect(painter, pageClip);
        return;
    }
    const CRect source = pageClip & CRect(0, 0, m_backBuffer.width(), m_backBuffer.height());
    if (source.IsRectEmpty())
        return;
    CPoint at = source.TopLeft();
    DocToClient(at);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(at.ToQPoint(), m_backBuffer, source.ToQRect());
}

void CFolioView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    SetScrollSizes();
}

void CFolioView::scrollContentsBy(int dx, int dy)
{
    // The pixels still shown move; only what comes into view is painted.
    viewport()->scroll(dx, dy);
}

void CFolioView::DrawPageImage(QPainter& painter, const CRect& target)
{
    if (!m_pDocument)
        return;
    const CSize size = m_pDocument->GetPageSize();
    const CRect page(0, 0, size.cx, size.cy);
    {
        const CPainterSave restore(painter);
        painter.resetTransform();
        if (UpdateOffscreenBitmap()) {
            BlitFitted(painter, m_backBuffer, page, target);
        } else if (!page.IsRectEmpty()) {
            // No buffer for a page this large: the page is drawn scaled, straight in.
            CRect fitted = page;
            FitRectInRect(fitted, target, true);
            if (!fitted.IsRectEmpty()) {
                painter.setClipRect(fitted.ToQRect(), Qt::IntersectClip);
                painter.translate(fitted.left, fitted.top);
                painter.scale(double(fitted.Width()) / page.Width(), double(fitted.Height()) / page.Height());
                m_pDocument->AddUpdateRect(page);
                m_pDocument->DrawObjects(painter, this);
            }
        }
    }
    if (!m_bActive)
        DeleteOffscreenBitmap();
}

void CFolioView::DrawPagePreview(QPainter& painter, const CRect& target)
{
    if (!m_pDocument)
        return;
    const CSize size = m_pDocument->GetPageSize();
    const CRect page(0, 0, size.cx, size.cy);
    CRect source = GetSelectionExtent();
    if (source.IsRectEmpty())
        source = page;
    // The buffer may hold handles drawn earlier: the previewed area is drawn anew without
    // them, and the selection repainted with them afterwards.
    CRect area = source;
    area.InflateRect(CPageSelection::kHandleMargin, CPageSelection::kHandleMargin);
    m_pDocument->AddUpdateRect(area & page);
    SuppressHandlesOnce();
    const bool buffered = UpdateOffscreenBitmap();
    m_bSuppressHandles = false;
    {
        const CPainterSave restore(painter);
        painter.resetTransform();
        if (buffered) {
            BlitFitted(painter, m_backBuffer, source & page, target);
        } else {
            CRect clipped = source & page;
            CRect fitted = clipped;
            FitRectInRect(fitted, target, true);
            if (!fitted.IsRectEmpty() && !clipped.IsRectEmpty()) {
                painter.setClipRect(fitted.ToQRect(), Qt::IntersectClip);
                painter.translate(fitted.left, fitted.top);
                painter.scale(double(fitted.Width()) / clipped.Width(),
                              double(fitted.Height()) / clipped.Height());
                painter.translate(-clipped.left, -clipped.top);
                m_pDocument->AddUpdateRect(clipped);
                SuppressHandlesOnce();
                m_pDocument->DrawObjects(painter, this);
                m_bSuppressHandles = false;
            }
        }
    }
    if (m_bActive)
        m_selection.InvalidateList(nullptr);
}

// ---- Edit > Undo and Edit > Redo ----

void CFolioView::OnEditUndo()
{
    // In-place text editing closes its typing record here first, once text objects exist.
    if (CUndoManager* history = m_pDocument ? CUndoManager::Of(*m_pDocument) : nullptr)
        history->Undo();
    m_selection.Clear();
}

void CFolioView::OnEditRedo()
{
    if (CUndoManager* history = m_pDocument ? CUndoManager::Of(*m_pDocument) : nullptr)
        history->Redo();
    m_selection.Clear();
}

bool CFolioView::CanUndo() const
{
    const CUndoManager* history = m_pDocument ? CUndoManager::Of(*m_pDocument) : nullptr;
    return history && history->CanUndo();
}

bool CFolioView::CanRedo() const
{
    const CUndoManager* history = m_pDocument ? CUndoManager::Of(*m_pDocument) : nullptr;
    return history && history->CanRedo();
}

QString CFolioView::GetUndoMenuText() const
{
    return UndoMenuText(m_pDocument ? CUndoManager::Of(*m_pDocument) : nullptr);
}

QString CFolioView::GetRedoMenuText() const
{
    return RedoMenuText(m_pDocument ? CUndoManager::Of(*m_pDocument) : nullptr);
}

void CFolioView::OnUpdateEditUndo(QAction& action) const
{
    action.setText(GetUndoMenuText());
    action.setEnabled(CanUndo());
}

void CFolioView::OnUpdateEditRedo(QAction& action) const
{
    action.setText(GetRedoMenuText());
    action.setEnabled(CanRedo());
}

// ---- Insert > Picture / Background from File / Scan ----

namespace {

const CContentProps kPictureProps{0, 0};
const CContentProps kBackgroundProps{2, 0};

} // namespace

void CFolioView::OnInsertPictureFromFile()
{
    CPictureFileDialogChooser chooser(window());
    InsertPicturesFromFiles(m_selection, kPictureProps, GetScrollPosition(), true, chooser);
}

void CFolioView::OnInsertBackgroundFromFile()
{
    CPictureFileDialogChooser chooser(window());
    InsertPicturesFromFiles(m_selection, kBackgroundProps, GetScrollPosition(), false, chooser);
}

void CFolioView::OnInsertPictureFromScan()
{
    auto scanner = CreateSaneScanner([this](const QStringList& names, const QStringList& descriptions) {
        return ChooseScanSource(window(), names, descriptions);
    });
    InsertPictureFromScan(m_selection, kPictureProps, *scanner);
}

void CFolioView::OnInsertBackgroundFromScan()
{
    auto scanner = CreateSaneScanner([this](const QStringList& names, const QStringList& descriptions) {
        return ChooseScanSource(window(), names, descriptions);
    });
    InsertPictureFromScan(m_selection, kBackgroundProps, *scanner);
}
