/*
 * Shows one document page in a scrolling viewport and turns mouse, keys, menu commands, clipboard
 * and drag and drop into changes to that page. The active view draws the page's objects into a
 * page-sized back buffer, copies the exposed part to the window and lays the rubber band and drop
 * frame on top; an inactive view, or a page too large for the buffer, is drawn directly. Object
 * edits mostly become undo actions given to the document's undo manager, and the document's
 * notifications come back through OnUpdate. A press picks the tool that handles the gesture until
 * the release. Page coordinates are client coordinates plus the scroll position, so points pass
 * through ClientToDoc before the document is asked about them.
 */
#include "editor/ui/FolioView.h"

#include "editor/FormatDrop.h"
#include "platform/PainterSave.h"

#include "common/ShellUtils.h"
#include "editor/ActionGroup.h"
#include "editor/ArrangeCommands.h"
#include "editor/EditorShell.h"
#include "editor/InsertPictures.h"
#include "editor/KeyState.h"
#include "editor/ObjectActions.h"
#include "editor/PageWizardService.h"
#include "editor/SpecialEffects.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "editor/ui/PagePrinting.h"
#include "editor/ui/PageTools.h"
#include "editor/ui/PictureFileDialog.h"
#include "imaging/Scanner.h"
#include "objects/BackgroundObject.h"
#include "objects/DrawRect.h"
#include "objects/FolioObj.h"
#include "objects/GraphicObject.h"
#include "objects/SoundObject.h"
#include "platform/StringTable.h"
#include "text/TextObject.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>

namespace {

const QColor kPaperWhite(255, 255, 255);

// String table ids passed to LoadString: those ending in NameId name undo steps, those ending in
// MenuTextId are the texts of menu entries.
constexpr UINT kMoveNameId = 148;
constexpr UINT kCopyObjectNameId = 61723;
constexpr UINT kCopyObjectsNameId = 61724;
constexpr UINT kClearNameId = 135;
constexpr UINT kCutNameId = 134;
constexpr UINT kPasteNameId = 140;
constexpr UINT kAddFromGalleryNameId = 142;
constexpr UINT kCopyMenuTextId = 35;
constexpr UINT kCutMenuTextId = 36;
constexpr UINT kClearMenuTextId = 37;
constexpr UINT kPasteMenuTextId = 38;
// The menu texts while text is edited in place.
constexpr UINT kCopyTextMenuTextId = 31;
constexpr UINT kCutTextMenuTextId = 32;
constexpr UINT kPasteTextMenuTextId = 33;
constexpr UINT kClearTextMenuTextId = 34;

// The context menus' resource ids.
constexpr UINT kMenuMixedMulti = 233;
constexpr UINT kMenuNoSelection = 234;
constexpr UINT kMenuNotText = 235;
constexpr UINT kMenuText = 236;
constexpr UINT kMenuNotTextMulti = 237;
constexpr UINT kMenuTextMulti = 238;

// Whether an object edits text in place.
bool IsTextObject(const CFolioObj* object)
{
    return object && object->IsTextObject();
}

UINT MouseFlags(const QMouseEvent& event)
{
    // For a release, Qt's buttons() no longer contains the button just let go, so OnLButtonUp gets
    // its flags without kLButton.
    UINT flags = 0;
    if (event.buttons() & Qt::LeftButton)
        flags |= mouse_keys::kLButton;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= mouse_keys::kShift;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= mouse_keys::kControl;
    return flags;
}

CPoint ClientPoint(const QMouseEvent& event)
{
    // Qt reports fractional positions; toPoint rounds them to the nearest pixel, so 10.6 becomes
    // 11.
    const QPoint p = event.position().toPoint();
    return CPoint(p.x(), p.y());
}

// The frame of the rubber band: a dotted black line over a white one, visible on any page.
void DrawBandFrame(QPainter& painter, const CRect& band)
{
    const CPainterSave restore(painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen makes drawRect cover one pixel more than the given width and height. A band
    // from 10 to 30 is therefore drawn with width 19 and covers pixels 10 to 29. The lower limit
    // of 0 keeps an empty band from getting a negative size.
    const QRect r(band.left, band.top, std::max(0, band.Width() - 1), std::max(0, band.Height() - 1));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(r);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(r);
}

// The source part of the buffer stretched into the target, kept in proportion and
// centred, pixel for pixel without smoothing.
void BlitFitted(QPainter& painter, const QImage& buffer, const CRect& source, const CRect& target)
{
    // The fit is worked out on a copy moved to the origin; the untouched source still says which
    // part of the buffer to read.
    CRect fitted = source;
    fitted.OffsetRect(-source.left, -source.top);
    FitRectInRect(fitted, target, true);
    if (fitted.IsRectEmpty() || source.IsRectEmpty())
        return;
    // The hint and the composition mode set here stay on the painter, so both callers wrap the
    // call in CPainterSave.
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
    // The hover cursor over handles needs moves without a button.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAcceptDrops(true);
    // The tools ask which keys are held; the tracker learns it from the application.
    CKeyTracker::Instance().Install();
    // Registering lets the document reach this view with its notifications. The destructor takes
    // the registration back, unless OnDocumentClosing has already cleared m_pDocument.
    if (m_pDocument)
        m_pDocument->AddView(this);
    SetScrollSizes();
    MakeTextActions();
}

CFolioView::~CFolioView()
{
    // Editing ends while the document, the selection and the editor control still exist; only then
    // are the control and the buffer released and the view taken off the document.
    EndTextEditing();
    m_pTextEdit.reset();
    DeleteOffscreenBitmap();
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CFolioView::OnInitialUpdate()
{
    // The first showing is handled like a change of page size, which sets the scroll ranges and
    // repaints the whole viewport.
    OnUpdate(nullptr, view_hint::kPageSize, nullptr);
}

void CFolioView::OnActivateView(bool activate)
{
    if (activate == m_bActive)
        return;
    // Set before the repaint is asked for, so that the handles are part of it.
    if (activate)
        m_bActive = true;
    // update() only schedules a paint. By the time it runs after a deactivation, m_bActive is
    // already false, and the page is drawn without back buffer or overlays.
    viewport()->update();
    m_bActive = activate;
    // A view in the background keeps no page-sized image in memory; the buffer is built again at
    // the first paint after activation.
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
    // Qt limits each value to its bar's range, so a caller such as AutoScroll may ask for a
    // position past either end of the page.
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
    // With the page scrolled by (100, 50), the page point (120, 80) becomes the client point (20,
    // 30).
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
    // Unlike the way back, this does not normalise: a rectangle with swapped edges keeps them
    // swapped.
    rect.OffsetRect(scroll.x, scroll.y);
}

void CFolioView::SetScrollSizes()
{
    const CSize page = m_pDocument ? m_pDocument->GetPageSize() : CSize();
    const QSize client = viewport()->size();
    // The class library's defaults: a page is a tenth of the total, a line a tenth of that.
    const auto setup = [](QScrollBar* bar, int total, int visible) {
        // For a page 1000 wide in a viewport 400 wide the range is 0 to 600, the page step 100 and
        // the line step 10. A page that fits gets the range 0 to 0, and the steps never fall below
        // 1.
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
    // Whatever the hint, also an unknown one, control reaches PlaceTextEditor after the switch;
    // the breaks inside the cases only leave the switch.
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
        // DeleteSelection and OnEditPaste send this hint without a list; the null then goes on to
        // InvalidateList, the same call DrawPagePreview uses to have the selection repainted.
        m_selection.InvalidateList(dynamic_cast<CFolioObjList*>(hintObject));
        break;
    case view_hint::kObjectsRemoved: {
        const auto* list = dynamic_cast<CFolioObjList*>(hintObject);
        // The view that deletes its own selection passes its own list here and clears it itself
        // afterwards. Removing entries now would empty the list before DeleteSelection has copied
        // it.
        if (!list || list == &m_selection.GetList())
            break;
        // The loop walks a copy, so it holds even if the removals change the list that was passed
        // in.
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
    // The edited object may have moved, grown or left the page.
    PlaceTextEditor();
}

void CFolioView::OnDocumentClosing()
{
    // Editing and selection are wound up while the document is still attached. After that both
    // pointers to it are cleared, so later paints only fill the background and the destructor does
    // not unregister again.
    EndTextEditing();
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
    // Reading the flag also clears it, so one request to leave out the handles is used up by the
    // first query. DrawPagePreview still resets it by hand, in case no query came during its draw.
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
    // The rectangle is noted before DrawObjects runs, since the draw may use it up.
    if (m_bRecordDraws && !m_pDocument->GetUpdateRect().IsRectEmpty())
        m_bufferDraws.push_back(m_pDocument->GetUpdateRect());
    // Needs a document and an allocated buffer, both of which UpdateOffscreenBitmap has checked.
    // The painter ends with this method, so the image is free to be read or replaced when the
    // caller goes on.
    QPainter painter(&m_backBuffer);
    m_pDocument->DrawObjects(painter, this);
}

// Returns true when the buffer holds the current page, false when there can be none and the caller
// has to draw directly. A buffer that already exists is brought up to date on each call, not
// reused as it is.
bool CFolioView::UpdateOffscreenBitmap(QPainter* window)
{
    if (!m_pDocument)
        return false;
    const CSize page = m_pDocument->GetPageSize();
    if (!m_backBuffer.isNull() && m_backBuffer.size() != page.ToQSize()) {
        // Only paintEvent passes its painter. The other callers draw into a target of their own,
        // where the buffer's old area on the screen means nothing.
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
        // The buffer takes four bytes a pixel, counted in 64 bits: a page of 50000 by 50000 would
        // need 10,000,000,000 bytes, more than a 32-bit product can hold.
        const qint64 bytes = qint64(page.cx) * page.cy * 4;
        if (page.cx <= 0 || page.cy <= 0 || bytes > kMaxBackBufferBytes)
            return false;
        m_backBuffer = QImage(page.cx, page.cy, QImage::Format_RGB32);
        // Out of memory: the view draws directly.
        if (m_backBuffer.isNull())
            return false;
        // A new QImage starts with undefined pixels, so the whole page is asked for, not just the
        // part that was waiting for an update.
        m_pDocument->RefreshPageRect();
    }
    DrawIntoBuffer();
    return true;
}

void CFolioView::DrawDirect(QPainter& painter, const CRect& pageClip)
{
    const CPainterSave restore(painter);
    const CPoint scroll = GetScrollPosition();
    // After this shift the objects draw in page coordinates and still land at the right place in
    // the viewport.
    painter.translate(-scroll.x, -scroll.y);
    // Only the page: what lies beyond it is the window's, as with a back buffer.
    const CRect onPage = pageClip & CRect(CPoint(0, 0), m_pDocument->GetPageSize());
    if (!onPage.IsRectEmpty())
        m_pDocument->AddUpdateRect(onPage);
    // Runs even when no part of the page is exposed, because the document may have other updates
    // pending.
    m_pDocument->DrawObjects(painter, this);
}

void CFolioView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // This is the bounding rectangle of the exposed region, so areas that lie apart are repainted
    // together with what is between them.
    const CRect clientClip = CRect::FromQRect(event->rect());
    if (!m_pDocument) {
        painter.fillRect(clientClip.ToQRect(), palette().color(QPalette::Window));
        return;
    }
    CRect pageClip = clientClip;
    ClientToDoc(pageClip);
    // What lies beyond the page is drawn in the dialog colour, so the page's edge shows;
    // last, over the white a page that shrank leaves behind.
    CRect page(CPoint(0, 0), m_pDocument->GetPageSize());
    DocToClient(page);
    // For a page 600 wide, not scrolled, in a viewport 800 wide, what remains is the strip from
    // 600 to 799, cut down to the exposed part.
    const QRegion beyond = QRegion(clientClip.ToQRect()).subtracted(QRegion(page.ToQRect()));
    const QColor beyondColor = palette().color(QPalette::Window);
    const auto fillBeyond = [&painter, &beyond, &beyondColor] {
        // The copy from the buffer leaves the painter in Source mode, so the mode is set again
        // before filling.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const QRect& r : beyond)
            painter.fillRect(r, beyondColor);
    };

    // A view that is not active shows neither rubber band nor drop frame, and a buffer left from
    // earlier is dropped here.
    if (!m_bActive) {
        DeleteOffscreenBitmap();
        DrawDirect(painter, pageClip);
        fillBeyond();
        return;
    }
    if (!UpdateOffscreenBitmap(&painter)) {
        DrawDirect(painter, pageClip);
        fillBeyond();
        DrawOverlays(painter);
        return;
    }
    // Only the exposed part that the buffer covers is copied. With a scroll of 100 and client
    // pixels 0 to 50 exposed, columns 100 to 150 of the buffer are drawn at client position 0.
    const CRect source = pageClip & CRect(0, 0, m_backBuffer.width(), m_backBuffer.height());
    if (!source.IsRectEmpty()) {
        CPoint at = source.TopLeft();
        DocToClient(at);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(at.ToQPoint(), m_backBuffer, source.ToQRect());
    }
    fillBeyond();
    // The overlays go onto the window and never into the buffer, so a frame disappears by
    // repainting its area from the buffer.
    DrawOverlays(painter);
}

void CFolioView::DrawOverlays(QPainter& painter)
{
    // The rubber band is kept in client coordinates and drawn as it is; the drop rectangle below
    // is kept in page coordinates and has to be converted first.
    if (m_bRubberBand)
        DrawBandFrame(painter, m_rectRubberBand);
    if (m_nLastDropEffect == kDropEffectNone)
        return;
    // Over an object that takes the item the object itself is framed, otherwise the outline of
    // what would be dropped. A rectangle without width means there is nothing to show.
    CRect frame = m_pDropTarget ? m_pDropTarget->GetBounds(false) : m_rectDrop;
    if (frame.Width() == 0)
        return;
    DocToClient(frame);
    DrawBandFrame(painter, frame);
}

void CFolioView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges depend on the viewport: widening it from 400 to 700 on a page 1000 wide
    // shortens the range from 600 to 300.
    SetScrollSizes();
}

void CFolioView::scrollContentsBy(int dx, int dy)
{
    // The pixels still shown move; only what comes into view is painted.
    viewport()->scroll(dx, dy);
    PlaceTextEditor();
}

void CFolioView::DrawPageImage(QPainter& painter, const CRect& target)
{
    if (!m_pDocument)
        return;
    const CSize size = m_pDocument->GetPageSize();
    const CRect page(0, 0, size.cx, size.cy);
    {
        const CPainterSave restore(painter);
        // The target is given in device pixels, so any transform the caller had set is taken away
        // for the draw and comes back at the end of the block.
        painter.resetTransform();
        if (UpdateOffscreenBitmap()) {
            BlitFitted(painter, m_backBuffer, page, target);
        } else if (!page.IsRectEmpty()) {
            // No buffer for a page this large: the page is drawn scaled, straight in.
            CRect fitted = page;
            FitRectInRect(fitted, target, true);
            if (!fitted.IsRectEmpty()) {
                painter.setClipRect(fitted.ToQRect(), Qt::IntersectClip);
                // The shift is applied after the scaling: a page 2000 wide fitted to 500 at left
                // edge 10 has the scale 0.25, and page position 400 lands at 110.
                painter.translate(fitted.left, fitted.top);
                painter.scale(double(fitted.Width()) / page.Width(), double(fitted.Height()) / page.Height());
                m_pDocument->AddUpdateRect(page);
                m_pDocument->DrawObjects(painter, this);
            }
        }
    }
    // The buffer was built just for this image; an inactive view does not hold on to it.
    if (!m_bActive)
        DeleteOffscreenBitmap();
}

void CFolioView::DrawPagePreview(QPainter& painter, const CRect& target)
{
    if (!m_pDocument)
        return;
    const CSize size = m_pDocument->GetPageSize();
    const CRect page(0, 0, size.cx, size.cy);
    // The selected objects are previewed, or the whole page when the selection's extent is empty.
    CRect source = GetSelectionExtent();
    if (source.IsRectEmpty())
        source = page;
    // The buffer may hold handles drawn earlier: the previewed area is drawn anew without
    // them, and the selection repainted with them afterwards.
    CRect area = source;
    // Handles reach beyond the bounds of their object, so the area drawn anew is larger than the
    // source by their margin.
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
                // Brings the corner of the source to the corner of the target. A source from 200
                // to 600 fitted to 100 pixels at left edge 10 has the scale 0.25, so page position
                // 300 becomes (300 - 200) * 0.25 + 10 = 35.
                painter.translate(-clipped.left, -clipped.top);
                m_pDocument->AddUpdateRect(clipped);
                // The earlier request was used up or cleared by the attempt with the buffer, so
                // this second draw needs its own.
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
    // Typing not yet recorded becomes its step first, so that Undo takes it back.
    if (CTextObject* text = GetEditingTextObject())
        text->CloseTypingRecord();
    if (CUndoManager* history = m_pDocument ? CUndoManager::Of(*m_pDocument) : nullptr)
        history->Undo();
    // A step may have added, removed or changed any of the selected objects, so no selection is
    // carried over it.
    m_selection.Clear();
    // Stale editing is dropped before the editor is placed and synchronised, and the editor is
    // fetched anew after that, so both only meet text that is still being edited.
    DropStaleTextEditing();
    PlaceTextEditor();
    if (CTextEditControl* editor = GetEditCtrl())
        editor->SyncFromEngine();
    UpdateTextActions();
}

void CFolioView::OnEditRedo()
{
    // Unrecorded typing is a new step: it ends the redo tail instead of being
    // overwritten by an older text.
    if (CTextObject* text = GetEditingTextObject())
        text->CloseTypingRecord();
    if (CUndoManager* history = m_pDocument ? CUndoManager::Of(*m_pDocument) : nullptr)
        history->Redo();
    // From here on the order is the same as in OnEditUndo, for the same reasons.
    m_selection.Clear();
    DropStaleTextEditing();
    PlaceTextEditor();
    if (CTextEditControl* editor = GetEditCtrl())
        editor->SyncFromEngine();
    UpdateTextActions();
}

bool CFolioView::CanUndo() const
{
    // An open typing record is not in the history yet but can be undone all the same, because
    // OnEditUndo closes it into a step before it asks the history.
    if (const CTextObject* text = GetEditingTextObject(); text && text->IsTypingRecordOpen())
        return true;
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
    // While typing is open, the menu names the typing, since that is what Undo would take back,
    // not the newest step in the history.
    if (const CTextObject* text = GetEditingTextObject(); text && text->IsTypingRecordOpen())
        return TypingUndoMenuText();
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
    // The scroll position is the page point at the window's top left corner, so pictures are
    // inserted in the part of the page being looked at: scrolled to (0, 300), the starting point
    // is (0, 300).
    InsertPicturesFromFiles(m_selection, kPictureProps, GetScrollPosition(), true, chooser);
}

void CFolioView::OnInsertBackgroundFromFile()
{
    CPictureFileDialogChooser chooser(window());
    InsertPicturesFromFiles(m_selection, kBackgroundProps, GetScrollPosition(), false, chooser);
}

void CFolioView::OnInsertPictureFromScan()
{
    // The scanner lives only until the end of this method, so its callback may hold a pointer to
    // the view.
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

// ---- Mouse, keys and context menus ----

void CFolioView::ReleaseCapture()
{
    // The capture is just a flag that a gesture is running. Qt itself keeps sending the moves and
    // the release to the widget that took the press.
    m_bCapture = false;
}

void CFolioView::SetViewCursor(Qt::CursorShape shape)
{
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

void CFolioView::SetRubberBand(const CRect& clientRect)
{
    // Only the frame's old and new edges need painting again.
    const auto repaintFrame = [this](const CRect& r) {
        if (r.IsRectEmpty() && r.TopLeft() == r.BottomRight() && !m_bRubberBand)
            return;
        // The region is a ring, the band grown by a pixel minus the band shrunk by a pixel. For a
        // band from 10 to 30 it covers pixels 9, 10, 29 and 30, which includes the frame drawn at
        // 10 and 29.
        QRegion frame(QRect(r.left - 1, r.top - 1, r.Width() + 2, r.Height() + 2));
        frame -=
            QRegion(QRect(r.left + 1, r.top + 1, std::max(0, r.Width() - 2), std::max(0, r.Height() - 2)));
        viewport()->update(frame);
    };
    // The old frame has to be invalidated before its rectangle is overwritten, or it would stay on
    // the screen.
    if (m_bRubberBand)
        repaintFrame(m_rectRubberBand);
    m_rectRubberBand = clientRect;
    // A drag up or to the left gives swapped edges; the drawing and the ring need them in order.
    m_rectRubberBand.NormalizeRect();
    m_bRubberBand = true;
    repaintFrame(m_rectRubberBand);
}

void CFolioView::ClearRubberBand()
{
    if (!m_bRubberBand)
        return;
    const CRect r = m_rectRubberBand;
    viewport()->update(QRect(r.left - 1, r.top - 1, r.Width() + 2, r.Height() + 2));
    // The paint asked for above comes later and finds the flag off, so it restores the page
    // without the frame.
    m_bRubberBand = false;
    m_rectRubberBand.SetRectEmpty();
}

void CFolioView::CloneSelection()
{
    CFolioDoc* page = m_pDocument;
    CUndoManager* history = page ? CUndoManager::Of(*page) : nullptr;
    // The selection is copied first, since adding objects to the page may send notifications that
    // change it.
    const std::vector<CFolioObj*> objects = m_selection.GetList().items;
    if (!history || objects.empty())
        return;
    if (objects.size() == 1) {
        // Clone(false) is also what PasteObjects uses to give a second copy a name of its own.
        // Where it returns nothing, no action is made.
        std::unique_ptr<CFolioObj> copy = objects.front()->Clone(false);
        if (copy)
            history->AddAction(
                std::make_unique<CAddObjectAction>(std::move(copy), LoadString(kCopyObjectNameId)), true);
        return;
    }
    const QString name = LoadString(kCopyObjectsNameId);
    // Several copies are grouped, so that a single Undo takes all of them back.
    auto group = std::make_unique<CActionGroup>(page, name);
    for (CFolioObj* object : objects)
        if (std::unique_ptr<CFolioObj> copy = object->Clone(false))
            group->AddAction(std::make_unique<CAddObjectAction>(std::move(copy), name), true);
    if (group->GetCount() > 0)
        history->AddAction(std::move(group), true);
}

void CFolioView::MoveSelectionBy(int dx, int dy)
{
    if (!m_pDocument || m_selection.GetCount() == 0)
        return;
    const QString name = LoadString(kMoveNameId);
    auto group = std::make_unique<CActionGroup>(m_pDocument, name);
    for (CFolioObj* object : std::vector<CFolioObj*>(m_selection.GetList().items)) {
        // Locked objects stay where they are and get no action, though they remain selected while
        // the others move.
        if (object->IsPositionLocked())
            continue;
        const CRect oldRect = object->GetBounds(false);
        CRect newRect = oldRect;
        newRect.OffsetRect(dx, dy);
        // A shift of (0, 0) or an object with empty bounds gives no action. The action gets both
        // rectangles: for a shift by -3 an object at left 20 gets 20 as its old and 17 as its new
        // left edge.
        if (newRect != oldRect && !oldRect.IsRectEmpty())
            group->AddAction(std::make_unique<CObjectRectAction>(object, name, oldRect, newRect), true);
        // Runs for each object that is not locked, also when no action was added for it.
        object->EndMove();
    }
    arrange::StoreGroup(*m_pDocument, std::move(group), true, this);
}

void CFolioView::AutoScroll(CPoint clientPoint)
{
    if (!m_pDocument)
        return;
    const CSize client = GetClientSize();
    const QScrollBar* vertical = verticalScrollBar();
    const QScrollBar* horizontal = horizontalScrollBar();
    // The step toward a cursor beyond one edge: a line for every ten pixels beyond it,
    // at least a line and at most a page.
    const auto step = [](int position, int extent, const QScrollBar* bar) {
        // With a line of 10 and a page of 100, a cursor 35 pixels above the window gives -30, one
        // 4 pixels above gives 0 lines and is raised to -10, and one 500 pixels above is held at
        // -100. A bar already at its end gives 0.
        const int line = bar->singleStep();
        const int page = bar->pageStep();
        if (position < 0 && bar->value() > bar->minimum())
            return std::clamp((position / 10) * line, -page, -line);
        if (position > extent && bar->value() < bar->maximum())
            return std::clamp(((position - extent) / 10) * line, line, page);
        return 0;
    };
    int dy = step(clientPoint.y, client.cy, vertical);
    int dx = step(clientPoint.x, client.cx, horizontal);
    const CRect page = m_pDocument->GetPageRect();
    // A page smaller than the window needs no scrolling in that direction, whatever the cursor
    // does.
    if (page.Height() < client.cy)
        dy = 0;
    if (page.Width() < client.cx)
        dx = 0;
    if (dx == 0 && dy == 0)
        return;
    CPoint position = GetScrollPosition();
    position.Offset(dx, dy);
    ScrollToPosition(position);
}

void CFolioView::DragSelection()
{
    if (m_selection.GetCount() == 0)
        return;
    const CSelectionTransferData item(m_selection.GetList().items, nullptr);
    // A drag leaves the selection on the clipboard as well.
    item.CopyToClipboard();
    // Without a drag service the command still has its use, as the selection is on the clipboard
    // by now.
    if (IDragDrop* drag = services::DragDrop()) {
        CMimeDataSource source(item.MakeMimeData());
        // Copying is offered but moving is not, so the objects dragged stay on this page.
        drag->DoDragDrop(source, kDropEffectCopy | kDropEffectScroll);
    }
}

void CFolioView::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_bActive)
        return;
    // A press on the page silences whatever sound is playing.
    CSoundObject::Stop();
    // A press that reaches the page lies outside the edited text.
    EndTextEditing();
    // The tool is stored before it is called, so that mouse events arriving while it handles the
    // press already find it.
    m_pGestureTool = FindTool(tool_id::kSelect);
    if (m_pGestureTool)
        m_pGestureTool->OnLButtonDown(*this, flags, point);
    // A tool that wants the rest of the gesture takes the capture during the press. If none was
    // taken, moves and the release look the tool up afresh.
    if (!m_bCapture)
        m_pGestureTool = nullptr;
}

void CFolioView::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (!m_bActive)
        return;
    CSoundObject::Stop();
    if (CPageTool* tool = FindTool(tool_id::kSelect))
        tool->OnLButtonDblClk(*this, flags, point);
}

void CFolioView::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_bActive)
        return;
    // During a gesture the moves go to the tool that took the press. Without one the select tool
    // gets them, so it can set the cursor when no button is down.
    CPageTool* tool = m_bCapture && m_pGestureTool ? m_pGestureTool : FindTool(tool_id::kSelect);
    if (tool)
        tool->OnMouseMove(*this, flags, point);
}

void CFolioView::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_bActive)
        return;
    CPageTool* tool = m_bCapture && m_pGestureTool ? m_pGestureTool : FindTool(tool_id::kSelect);
    // Cleared before the call but after the local copy was made, so that nothing called from the
    // tool's release finds the finished gesture still open.
    m_pGestureTool = nullptr;
    if (tool)
        tool->OnLButtonUp(*this, flags, point);
    // Whatever tool ends it, a gesture leaves no capture behind.
    m_bCapture = false;
    // The text commands' keys follow the new selection.
    UpdateTextActions();
}

void CFolioView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons do nothing here, but their events are accepted all the same and do not travel
    // on to the parent widget.
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(MouseFlags(*event), ClientPoint(*event));
    event->accept();
}

void CFolioView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(MouseFlags(*event), ClientPoint(*event));
    event->accept();
}

void CFolioView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(MouseFlags(*event), ClientPoint(*event));
    event->accept();
}

void CFolioView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(MouseFlags(*event), ClientPoint(*event));
    UpdateStatusHint(ClientPoint(*event));
    event->accept();
}

void CFolioView::keyPressEvent(QKeyEvent* event)
{
    // Qt may merge repeats of a held key into one event; the count makes up for it, so an event
    // with count 3 moves the selection by three pixels.
    const int count = std::max(1, event->count());
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // With Alt or Shift held the key goes to the base class. Control does not stop it, so
        // Ctrl+Delete clears too.
        if (event->modifiers() & (Qt::AltModifier | Qt::ShiftModifier))
            break;
        OnEditClear();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
            break;
        // Shift+Left and Shift+Right extend the edited text's selection; without edited
        // text they do nothing.
        if ((event->modifiers() & Qt::ShiftModifier) &&
            (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right))
            return;
        // Up with count 2 gives (0, -2). Shift+Up and Shift+Down get here as well and move like
        // the plain keys.
        MoveSelectionBy(event->key() == Qt::Key_Left    ? -count
                        : event->key() == Qt::Key_Right ? count
                                                        : 0,
                        event->key() == Qt::Key_Up     ? -count
                        : event->key() == Qt::Key_Down ? count
                                                       : 0);
        return;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

UINT CFolioView::PrepareContextMenu(CPoint clientPoint)
{
    // A gesture still running is ended as if the button had been released at this point, so no
    // drag stays open behind the menu.
    if (m_bCapture)
        OnLButtonUp(0, clientPoint);
    CPoint pagePoint = clientPoint;
    ClientToDoc(pagePoint);
    ActivateFrame();
    CFolioObj* hit = m_pDocument ? m_pDocument->ObjectAt(pagePoint, false) : nullptr;
    const int count = m_selection.GetCount();
    // A click on an object that is not selected selects it alone. A click on one of several
    // selected objects, or on empty page while objects are selected, keeps the selection and gets
    // a menu for all of it.
    if (hit && (!IsSelected(hit) || count == 1)) {
        if (!IsSelected(hit))
            Select(hit, false);
        return IsTextObject(hit) ? kMenuText : kMenuNotText;
    }
    if (count == 0)
        return kMenuNoSelection;
    int texts = 0;
    for (const CFolioObj* object : m_selection.GetList().items)
        texts += IsTextObject(object) ? 1 : 0;
    // Of three selected objects, one text gives the mixed menu, three texts the text menu and no
    // text the menu for other objects.
    if (texts > 0 && texts < count)
        return kMenuMixedMulti;
    return texts == count ? kMenuTextMulti : kMenuNotTextMulti;
}

void CFolioView::contextMenuEvent(QContextMenuEvent* event)
{
    const UINT menu = PrepareContextMenu(CPoint(event->pos().x(), event->pos().y()));
    viewport()->update();
    // Without a handler the selection is still adjusted, but no menu appears.
    if (m_contextMenuHandler)
        m_contextMenuHandler(menu, event->globalPos());
    event->accept();
}

// ---- Edit > Clear and the arrange commands ----

void CFolioView::DeleteSelection(const QString& undoName)
{
    if (!m_pDocument)
        return;
    // Views hear of the removal while the objects are still on the page, so they can repaint them
    // and drop them from their selections. This view skips the hint, because the list is its own,
    // and repaints through the call that follows.
    m_pDocument->UpdateAllViews(nullptr, view_hint::kObjectsRemoved, &m_selection.GetList());
    OnUpdate(nullptr, view_hint::kObjectList, nullptr);
    CUndoManager* history = CUndoManager::Of(*m_pDocument);
    // The objects are copied out, since the delete actions may send notifications that touch the
    // selection while the loop runs.
    const std::vector<CFolioObj*> objects = m_selection.GetList().items;
    if (history && objects.size() == 1) {
        history->AddAction(std::make_unique<CDeleteObjectAction>(objects.front(), undoName), true);
    } else if (history && objects.size() > 1) {
        auto group = std::make_unique<CActionGroup>(m_pDocument, undoName);
        for (CFolioObj* object : objects)
            group->AddAction(std::make_unique<CDeleteObjectAction>(object, undoName), true);
        if (group->GetCount() > 0)
            history->AddAction(std::move(group), true);
    }
    // The selection must not go on pointing at objects that have left the page.
    m_selection.Clear();
}

void CFolioView::OnEditClear()
{
    // While text is edited in place the command belongs to the text, and the page's objects are
    // left alone.
    if (EditTextClear())
        return;
    DeleteSelection(LoadString(kClearNameId));
}

void CFolioView::OnUpdateEditClear(QAction& action) const
{
    action.setText(LoadString(GetEditingTextObject() ? kClearTextMenuTextId : kClearMenuTextId));
    action.setEnabled(HasTextOrObjectSelection());
}

void CFolioView::OnEditCopy()
{
    if (EditTextCopy(false))
        return;
    if (m_selection.GetCount() == 0)
        return;
    CSelectionTransferData(m_selection.GetList().items, nullptr).CopyToClipboard();
}

void CFolioView::OnEditCut()
{
    // The argument separates the two text commands: true cuts, false, as in OnEditCopy, only
    // copies.
    if (EditTextCopy(true))
        return;
    if (m_selection.GetCount() == 0)
        return;
    // The copy has to come first, because DeleteSelection empties the selection it would be made
    // from.
    OnEditCopy();
    DeleteSelection(LoadString(kCutNameId));
}

void CFolioView::OnUpdateEditCopy(QAction& action) const
{
    action.setText(LoadString(GetEditingTextObject() ? kCopyTextMenuTextId : kCopyMenuTextId));
    action.setEnabled(HasTextOrObjectSelection());
}

void CFolioView::OnUpdateEditCut(QAction& action) const
{
    action.setText(LoadString(GetEditingTextObject() ? kCutTextMenuTextId : kCutMenuTextId));
    action.setEnabled(HasTextOrObjectSelection());
}

void CFolioView::OnUpdateEditPaste(QAction& action) const
{
    // The edited text takes whatever the clipboard holds, also nothing.
    if (GetEditingTextObject()) {
        action.setText(LoadString(kPasteTextMenuTextId));
        action.setEnabled(true);
        return;
    }
    action.setText(LoadString(kPasteMenuTextId));
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // These are the kinds OnEditPaste tries in turn: objects of this program, text, then pictures.
    const int type = CTransferHeader::FromData(data).type;
    action.setEnabled(type == transfer_type::kObject || type == transfer_type::kSelection ||
                      CTextObject::CanPasteFrom(data) || CGraphicObject::CanPaste(data));
}

// Adds the item's objects to the page as one undo step and leaves them selected. When bounds is
// given, it receives the rectangle around all of them, which OnDrop needs to place them. Without a
// page, a history or any objects it returns false before changing anything.
bool CFolioView::PasteObjects(CTransferData& item, UINT nameId, CRect* bounds)
{
    if (!m_pDocument)
        return false;
    CUndoManager* history = CUndoManager::Of(*m_pDocument);
    std::vector<std::unique_ptr<CFolioObj>> objects = GetTransferObjects(item);
    if (objects.empty() || !history)
        return false;
    // Only the low 16 bits count as the string id; kPasteNameId, 140, passes through unchanged.
    const QString name = LoadString(nameId & 0xFFFF);
    std::vector<CFolioObj*> pasted;
    std::unique_ptr<CActionGroup> group =
        objects.size() > 1 ? std::make_unique<CActionGroup>(m_pDocument, name) : nullptr;
    for (std::unique_ptr<CFolioObj>& object : objects) {
        // A second copy of an object on the page must not share its name or anchor.
        if (m_pDocument->FindObjectByName(object->GetName()))
            if (std::unique_ptr<CFolioObj> renamed = object->Clone(false))
                object = std::move(renamed);
        const CRect r = object->GetBounds(false);
        if (bounds)
            *bounds = pasted.empty() ? r : (*bounds | r);
        // The plain pointer is noted before ownership goes to the action, since the unique_ptr is
        // empty after that.
        pasted.push_back(object.get());
        auto action = std::make_unique<CAddObjectAction>(std::move(object), name);
        if (group)
            group->AddAction(std::move(action), true);
        else
            history->AddAction(std::move(action), true);
    }
    if (group && group->GetCount() > 0)
        history->AddAction(std::move(group), true);
    m_selection.DeselectAll();
    for (CFolioObj* object : pasted) {
        // The pointer is followed only once the page has confirmed that it holds the object; one
        // that was not added is passed over.
        if (m_pDocument->IndexOf(object) < 0)
            continue;
        // Pasted text is laid out (editing started and ended once) before it is selected.
        if (object->IsTextObject() && object->GetContentProps().IsKind(kContentText)) {
            ActivateTextEdit(static_cast<CTextObject*>(object));
            EndTextEditing();
        }
        Select(object, true);
    }
    return true;
}

bool CFolioView::PastePicture(const QMimeData* data, CPoint at)
{
    if (!m_pDocument || !CUndoManager::Of(*m_pDocument) || !CGraphicObject::CanPaste(data))
        return false;
    // The leading colons are needed: without them the name would mean this method, which hides the
    // free function.
    return ::PastePicture(m_selection, kPictureProps, at, data);
}

void CFolioView::OnEditPaste()
{
    if (!m_pDocument || EditTextPaste())
        return;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    std::unique_ptr<CTransferData> item = CreateTransferData(data);
    // The old selection is repainted while it is still known and then cleared, even if nothing
    // turns out to be pasted.
    OnUpdate(nullptr, view_hint::kObjectList, nullptr);
    m_selection.Clear();
    // Objects come before text, text before pictures.
    const bool pasted = (item && PasteObjects(*item, kPasteNameId, nullptr)) ||
                        (CTextObject::CanPasteFrom(data) &&
                         text_creation::AddTextObjectFromData(*this, GetScrollPosition(), data)) ||
                        PastePicture(data, GetScrollPosition());
    if (!pasted)
        return;
    m_pDocument->SetModifiedFlag(true);
    m_pDocument->UpdateAllViews(nullptr, view_hint::kObjectList, &m_selection.GetList());
}

void CFolioView::OnEditPasteAsBackground()
{
    // Also while text is edited: the clipboard's picture goes to the page, not the text.
    if (!m_pDocument)
        return;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (CGraphicObject::CanPaste(data))
        ::PastePicture(m_selection, kBackgroundProps, CPoint(0, 0), data);
}

void CFolioView::OnUpdateEditPasteAsBackground(QAction& action) const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    action.setEnabled(m_pDocument && CGraphicObject::CanPaste(clipboard ? clipboard->mimeData() : nullptr));
}

void CFolioView::OnObjectAlignLeft()
{
    // This and the arrange commands after it only choose the operation; the work on the selected
    // objects is done by the arrange functions, which also get this view.
    arrange::Align(m_selection, arrange::Edge::kLeft, this);
}

void CFolioView::OnObjectAlignRight()
{
    arrange::Align(m_selection, arrange::Edge::kRight, this);
}

void CFolioView::OnObjectAlignTops()
{
    arrange::Align(m_selection, arrange::Edge::kTop, this);
}

void CFolioView::OnObjectAlignBottoms()
{
    arrange::Align(m_selection, arrange::Edge::kBottom, this);
}

void CFolioView::OnObjectMakeEqualSize()
{
    arrange::MakeEqualSize(m_selection, this);
}

void CFolioView::OnObjectSpaceAcross()
{
    arrange::SpaceEvenly(m_selection, true, this);
}

void CFolioView::OnObjectSpaceDown()
{
    arrange::SpaceEvenly(m_selection, false, this);
}

void CFolioView::OnObjectBringToFront()
{
    arrange::ChangeZOrder(m_selection, CZOrderAction::kToFront, this);
}

void CFolioView::OnObjectSendToBack()
{
    arrange::ChangeZOrder(m_selection, CZOrderAction::kToBack, this);
}

void CFolioView::OnObjectMoveForward()
{
    arrange::ChangeZOrder(m_selection, CZOrderAction::kForward, this);
}

void CFolioView::OnObjectMoveBackward()
{
    arrange::ChangeZOrder(m_selection, CZOrderAction::kBackward, this);
}

void CFolioView::OnEditSelectAll()
{
    // While text is edited in place, its text is selected instead.
    if (CTextObject* text = GetEditingTextObject()) {
        text->SelectAll();
        // The selection was made in the text engine, so the editor control has to catch up to show
        // it.
        if (CTextEditControl* editor = GetEditCtrl())
            editor->SyncFromEngine();
        return;
    }
    m_selection.SelectAllObjects();
}

void CFolioView::OnUpdateArrange(QAction& action) const
{
    action.setEnabled(arrange::CanAlign(m_selection));
}

void CFolioView::OnUpdateZOrder(QAction& action) const
{
    action.setEnabled(arrange::CanChangeZOrder(m_selection));
}

void CFolioView::OnUpdateEditSelectAll(QAction& action) const
{
    action.setEnabled(m_pDocument && !m_pDocument->GetObjectList().empty());
}

// ---- Dropping ----

namespace {

UINT DropKeys(Qt::KeyboardModifiers modifiers)
{
    UINT keys = 0;
    if (modifiers & Qt::ControlModifier)
        keys |= mouse_keys::kControl;
    if (modifiers & Qt::ShiftModifier)
        keys |= mouse_keys::kShift;
    if (modifiers & Qt::AltModifier)
        keys |= CFolioView::kAltKey;
    return keys;
}

Qt::DropAction ToDropAction(DWORD effect)
{
    // The comparison is exact: an effect with further bits set, such as kDropEffectScroll, gives
    // IgnoreAction.
    return effect == kDropEffectMove   ? Qt::MoveAction
           : effect == kDropEffectCopy ? Qt::CopyAction
                                       : Qt::IgnoreAction;
}

// Whether the object takes the item: by its content type or by the item itself.
bool TakesItem(CFolioObj* object, int type, const QMimeData* data)
{
    // The content type alone often decides. Only if it does not is an item built from the data,
    // which would otherwise happen for each new position of the pointer.
    if (object->CanAcceptDrop(type))
        return true;
    std::unique_ptr<CTransferData> item = CreateTransferData(data);
    return item && object->AcceptDrop(item.get());
}

// The object as a picture object, or nullptr (and the object gone) when it is none.
std::unique_ptr<CGraphicObject> AsPictureObject(std::unique_ptr<CFolioObj> object)
{
    auto* picture = dynamic_cast<CGraphicObject*>(object.get());
    if (!picture)
        return nullptr;
    // Ownership moves only after the cast has succeeded; released any earlier, an object that is
    // no picture would leak.
    object.release();
    return std::unique_ptr<CGraphicObject>(picture);
}

bool BackgroundHasPicture(const CFolioDoc& page)
{
    const CBackgroundObject& background = page.GetBackground();
    return background.GetStorageKind() != 0;
}

} // namespace

void CFolioView::RepaintDropFeedback()
{
    // Uses the current target and rectangle, so it is called before they change, to wipe the old
    // frame, and again afterwards, to show the new one. The extra pixel on each side covers the
    // frame's edge.
    CRect frame = m_pDropTarget ? m_pDropTarget->GetBounds(false) : m_rectDrop;
    if (frame.Width() == 0)
        return;
    DocToClient(frame);
    viewport()->update(QRect(frame.left - 1, frame.top - 1, frame.Width() + 2, frame.Height() + 2));
}

DWORD CFolioView::OnDragEnter(const QMimeData* data, UINT keys, CPoint clientPoint)
{
    // A drop into the edited text (a link, for one) works on the selection it had now.
    if (CTextObject* text = GetEditingTextObject())
        text->SaveSelection();
    CPoint at = clientPoint;
    ClientToDoc(at);
    m_rectDrop = CRect(at, at);
    m_nLastDropEffect = kDropEffectNone;
    m_pDropTarget = nullptr;
    // An empty rectangle at the point would count as "not moved": the first answer is
    // worked out in full.
    m_rectDrop.right = m_rectDrop.left - 1;
    const DWORD effect = OnDragOver(data, keys, clientPoint);
    return effect;
}

DWORD CFolioView::OnDragOver(const QMimeData* data, UINT keys, CPoint clientPoint)
{
    if (!m_pDocument)
        return kDropEffectNone;
    CPoint at = clientPoint;
    ClientToDoc(at);
    // The last rectangle is carried to the pointer with its size unchanged. If the result equals
    // the old one, the pointer is where it was, and the previous answer is returned without
    // another hit test.
    const CRect moved(at, CSize(std::max(0, m_rectDrop.Width()), std::max(0, m_rectDrop.Height())));
    if (moved == m_rectDrop)
        return m_nLastDropEffect;
    if (!IsFolioDataObject(data)) {
        m_rectDrop = moved;
        // Data from other programs is taken as text or picture wherever it is dropped. Its
        // rectangle still has no width from OnDragEnter, so no frame is drawn for it.
        m_nLastDropEffect = CTextObject::CanPasteFrom(data) || CGraphicObject::CanPaste(data)
                                ? kDropEffectCopy
                                : kDropEffectNone;
        return m_nLastDropEffect;
    }
    // The old frame is wiped here, while the target and rectangle it was drawn from are still
    // unchanged.
    if (m_nLastDropEffect != kDropEffectNone)
        RepaintDropFeedback();
    const CTransferHeader header = CTransferHeader::FromData(data);
    CFolioObj* under = m_pDocument->ObjectAt(moved.TopLeft(), false);
    if (m_pDropTarget && under != m_pDropTarget)
        m_pDropTarget = nullptr;

    const int type = header.type;
    const bool takes = under && TakesItem(under, type, data);
    DWORD effect = kDropEffectCopy;
    // A held key decides first, Control before Alt, and the refusals below are then not looked at.
    // Without a key, an effect on empty page needs a background picture, an anchor needs an object
    // under it, and an object refuses anything it does not take, except whole objects and
    // selections, which may land on top of it.
    if (keys & mouse_keys::kControl) {
        effect = kDropEffectCopy;
    } else if (keys & kAltKey) {
        effect = kDropEffectMove;
    } else if (!under && type == transfer_type::kEffect && !BackgroundHasPicture(*m_pDocument)) {
        effect = kDropEffectNone;
    } else if (!under && type == transfer_type::kAnchor) {
        effect = kDropEffectNone;
    } else if (under && type != transfer_type::kObject && type != transfer_type::kSelection && !takes) {
        effect = kDropEffectNone;
    }
    m_rectDrop = moved;
    if (effect != kDropEffectNone) {
        if (takes) {
            m_pDropTarget = under;
            // The target's own bounds are framed, so the rectangle shrinks to the point and only
            // keeps track of where the pointer is.
            m_rectDrop = CRect(moved.TopLeft(), moved.TopLeft());
        } else if (type == transfer_type::kObject || type == transfer_type::kSelection ||
                   (!under && (type == transfer_type::kFile || type == transfer_type::kLink))) {
            // The frame shows how much room the item will take: the size comes from the transfer
            // header, the corner from the pointer.
            m_rectDrop = CRect(moved.TopLeft(), header.rect.Size());
        }
    }
    m_nLastDropEffect = effect;
    RepaintDropFeedback();
    return effect;
}

void CFolioView::OnDragLeave()
{
    // The repaint needs the target and the rectangle, so it comes before they are reset. OnDrop
    // and dropEvent call this method too, to end the feedback once something is dropped.
    if (m_nLastDropEffect != kDropEffectNone)
        RepaintDropFeedback();
    m_nLastDropEffect = kDropEffectNone;
    m_pDropTarget = nullptr;
    m_rectDrop.SetRectEmpty();
}

void CFolioView::ActivateFrame()
{
    // Climbs to the nearest subwindow around the view and stops there; a view that is in none is
    // left as it is.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(widget)) {
            if (QMdiArea* area = frame->mdiArea())
                area->setActiveSubWindow(frame);
            return;
        }
}

bool CFolioView::OnDrop(const QMimeData* data, DWORD /*effect*/, CPoint clientPoint)
{
    // The frame is taken away first, since the drop may return early at many places below.
    OnDragLeave();
    if (!m_pDocument)
        return true;
    // What is dropped lands in the window the user works in from now on.
    if (services::ActivePageView() != this)
        ActivateFrame();
    CPoint at = clientPoint;
    ClientToDoc(at);
    std::unique_ptr<CTransferData> item = CreateTransferData(data);
    if (!item) {
        // Outside data: text becomes a text object, else a picture.
        if (!IsFolioDataObject(data) &&
            !(CTextObject::CanPasteFrom(data) && text_creation::AddTextObjectFromData(*this, at, data)))
            PastePicture(data, at);
    } else {
        const int kind = item->GetKind();
        switch (item->GetContentType()) {
        case transfer_type::kObject:
        case transfer_type::kSelection: {
            if (kind == 7) {
                DropSpecialItem(*item, at);
                break;
            }
            if (kind == 4) {
                // Colour swatches, alphabets and fonts: the galleries apply them.
                if (IFormatDrop* formats = services::FormatDrop())
                    formats->ApplyDroppedItem(*item, m_selection, at);
                break;
            }
            const bool background = (kind == 1 || kind == 3) && item->GetContentProps() &&
                                    item->GetContentProps()->IsKind(kContentBackgrounds);
            if (background) {
                // The page's own background insertion: one "Set Background" step that
                // marks and updates the page itself.
                if (std::unique_ptr<CGraphicObject> picture = AsPictureObject(ExtractGalleryPicture(*item))) {
                    std::vector<std::unique_ptr<CGraphicObject>> pictures;
                    pictures.push_back(std::move(picture));
                    InsertGraphicObjects(m_selection, *item->GetContentProps(), std::move(pictures), 0, 0,
                                         insert_pictures::kSetBackgroundId);
                }
                return true;
            }
            // An item of another kind leaves this page as it was, so the method returns before the
            // page is marked as modified.
            if (kind != 1 && kind != 2 && kind != 3)
                return true;
            CRect bounds;
            if (PasteObjects(*item, kAddFromGalleryNameId, &bounds))
                for (CFolioObj* object : std::vector<CFolioObj*>(m_selection.GetList().items)) {
                    const CRect r = object->GetBounds(false);
                    // The objects keep their places relative to each other: with bounds starting
                    // at (10, 10) and a drop at (200, 100), an object at (50, 20) goes to (240,
                    // 110).
                    object->MoveTopLeftTo(at + (r.TopLeft() - bounds.TopLeft()));
                }
            break;
        }
        case transfer_type::kFile:
            if (kind == 9)
                DropSoundFile(*item, at);
            break;
        case transfer_type::kLink:
        case transfer_type::kAnchor:
            if (kind == 8)
                DropLink(*item, at);
            break;
        case transfer_type::kEffect:
            // An effect that failed or was cancelled left the page, its selection and the
            // text editing as they were.
            if (kind != 6 || !special_effects::ApplySpecialEffect(*item, *m_pDocument, at, &m_selection))
                return true;
            break;
        case transfer_type::kPageTemplate:
            // A page template becomes a new page of its own; this page stays as it was.
            if (kind == 5)
                page_wizard_service::RunPageWizard(item.get());
            return true;
        default:
            break;
        }
    }
    // Reached by the cases that end in a break and by data without an item. New objects may need a
    // larger page, so the size is worked out before the views are told to fit their scroll ranges
    // to it.
    m_pDocument->RecalcPageSize(nullptr, nullptr);
    m_pDocument->SetModifiedFlag(true);
    m_pDocument->UpdateAllViews(nullptr, view_hint::kPageSize, nullptr);
    return true;
}

void CFolioView::DropFiles(const QStringList& paths, CPoint clientPoint)
{
    if (!m_pDocument)
        return;
    CPoint at = clientPoint;
    ClientToDoc(at);
    for (int i = 0; i < paths.size(); ++i) {
        if (text_creation::IsTextFileName(paths[i])) {
            // Each file is placed by its index in the list, so several files dropped together do
            // not all start at the same point.
            text_creation::AddTextObjectFromFile(*this, GetCascadePoint(at, i), paths[i]);
            continue;
        }
        InsertPictureFromFile(m_selection, kPictureProps, GetCascadePoint(at, i), paths[i]);
    }
    // Done once after the loop, so the page is measured with all the new objects on it.
    m_pDocument->RecalcPageSize(nullptr, nullptr);
    m_pDocument->SetModifiedFlag(true);
    m_pDocument->UpdateAllViews(nullptr, view_hint::kPageSize, nullptr);
}

void CFolioView::dragEnterEvent(QDragEnterEvent* event)
{
    const CPoint at(event->position().toPoint().x(), event->position().toPoint().y());
    DWORD effect = kDropEffectNone;
    // Data with URLs is offered as a copy without asking OnDragEnter, so no drop frame is set up
    // for it.
    if (event->mimeData()->hasUrls())
        effect = kDropEffectCopy;
    else
        effect = OnDragEnter(event->mimeData(), DropKeys(event->modifiers()), at);
    event->setDropAction(ToDropAction(effect));
    // Accepted even where the effect is none, because Qt sends no further moves to a widget that
    // refused the enter. The first point may be unsuitable and a later one not.
    event->setAccepted(true);
}

void CFolioView::dragMoveEvent(QDragMoveEvent* event)
{
    const CPoint at(event->position().toPoint().x(), event->position().toPoint().y());
    const DWORD effect = event->mimeData()->hasUrls()
                             ? kDropEffectCopy
                             : OnDragOver(event->mimeData(), DropKeys(event->modifiers()), at);
    event->setDropAction(ToDropAction(effect));
    // Here a refusal counts for the current position only; the next move is judged again.
    event->setAccepted(effect != kDropEffectNone);
}

void CFolioView::dragLeaveEvent(QDragLeaveEvent* event)
{
    OnDragLeave();
    event->accept();
}

void CFolioView::dropEvent(QDropEvent* event)
{
    const CPoint at(event->position().toPoint().x(), event->position().toPoint().y());
    const QMimeData* data = event->mimeData();
    QStringList paths;
    // The program's own data is passed over even if it carries URLs, so that it reaches OnDrop
    // with its full content.
    if (data->hasUrls() && !IsFolioDataObject(data))
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
    // Files from the file manager; a web address dropped from a browser is data.
    if (!paths.isEmpty()) {
        // DropFiles does not end the drop feedback, while OnDrop in the other branch does so
        // itself.
        OnDragLeave();
        DropFiles(paths, at);
    } else {
        OnDrop(data, kDropEffectCopy, at);
    }
    event->acceptProposedAction();
}

// ---- Printing and Save Page as Graphic ----

bool CFolioView::PrintTo(QPrinter& printer)
{
    return m_pDocument && PrintPage(*m_pDocument, printer, m_bFitOnOneSheet);
}

void CFolioView::OnFilePrint()
{
    if (!m_pDocument)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, window());
    // Cancelling the dialog leaves the printer unused and the page unprinted.
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer);
}

void CFolioView::OnFileSaveAsGraphic()
{
    if (!m_pDocument)
        return;
    const QString path =
        services::EditorShell().GetSaveFileName(QStringLiteral("Bitmap File (*.bmp)"), QStringLiteral("bmp"));
    // An empty path means that no file was chosen, so nothing is written.
    if (!path.isEmpty())
        SavePageAsGraphic(*m_pDocument, path);
}
