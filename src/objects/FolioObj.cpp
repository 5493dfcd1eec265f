/*
 * Gives page objects their shared state and behaviour: name, position, link, anchor, sound, image
 * map, colours, drag handles and an archive record that can be read in several layouts. Visible
 * changes end in Invalidate, which reports the position to the document, or does nothing while
 * there is none. BeginMove arms a flag, the first MoveTo after it records the starting rectangle,
 * and MoveHandleTo takes its proportions from there. Copies are made by running Serialize into
 * memory and back. Several virtual methods are neutral defaults for derived classes to replace.
 */
#include "objects/FolioObj.h"

#include "common/ShellUtils.h"
#include "common/UserPreferences.h"
#include "imaging/DIBObject.h"
#include "imaging/LeadBitmap.h"
#include "imaging/MaskedBitmap.h"
#include "objects/EditorServices.h"
#include "objects/HTMLColor.h"
#include "objects/HyperLink.h"
#include "objects/LinkMap.h"
#include "objects/PageBounds.h"
#include "objects/SoundObject.h"
#include "platform/PainterSave.h"
#include "platform/StringTable.h"
#include "platform/services.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <limits>

IMPLEMENT_SERIAL(CFolioObj, CObject)

namespace {

// Layout versions at which fields of the object record appeared or changed.
constexpr int kVersionAltText = 18;
constexpr int kVersionLinkMap = 21;
constexpr int kVersionColors = 22; // line and fill colour, line width; the old pen and brush record gone
constexpr int kVersionHTMLTexts = 23;
constexpr int kVersionLocks = 26;
constexpr int kVersionAttachedPicture = 28;
constexpr int kVersionContentProps = 36;

// The pen and brush record of the oldest layouts, read and dropped: a word, the pen
// (style, two widths, colour), a word, the brush (style, colour, hatch).
constexpr std::size_t kOldPenBrushSize = 2 + 16 + 2 + 12;

// The run-time class name image maps are stored under.
constexpr const char* kLinkMapClassName = "CLinkMap";

// The content properties that an old single category number stands for. Categories 7, 9,
// 10 and 11 are those of the standard Text, Sounds, My Stuff and Links gallery tabs.
CContentProps ContentPropsFromOldCategory(DWORD category)
{
    struct Row {
        DWORD style;
        DWORD behaviors;
    };
    static constexpr std::array<Row, 16> kTable{{
        {0x0D00, 2}, // 0: none
        {0x0D02, 2}, // 1: page backgrounds
        {0x0D03, 3}, // 2: signs
        {0x0D01, 3}, // 3: buttons
        {0x0D00, 2}, // 4
        {0x0A09, 2}, // 5: list-box browser
        {0x0D00, 2}, // 6
        {0x050A, 0}, // 7: text
        {0x050C, 0}, // 8: special effects
        {0x0304, 0}, // 9: sounds
        {0x0906, 0}, // 10: My Stuff
        {0x0305, 0}, // 11: links
        {0x0108, 2}, // 12: page templates
        {0x0507, 2}, // 13
        {0x0D00, 2}, // 14
        {0x0D00, 3}, // 15
    }};
    // A number past the table, such as 16 from a damaged record, takes row 0, so the lookup stays
    // inside the array.
    const Row& row = category < kTable.size() ? kTable[category] : kTable[0];
    return CContentProps(row.style, row.behaviors);
}

// Handle numbers after the rectangle turned over left-to-right or top-to-bottom.
int SwapLeftRight(int handle)
{
    // Handles run clockwise from 1 at (left, top): 3 is (right, top), 5 (right, bottom), 7 (left,
    // bottom), with the even numbers at the middles of the sides. Handles 2 and 6 sit on the
    // vertical axis and keep their numbers here.
    switch (handle) {
    case 1:
        return 3;
    case 3:
        return 1;
    case 4:
        return 8;
    case 8:
        return 4;
    case 5:
        return 7;
    case 7:
        return 5;
    default:
        return handle;
    }
}

int SwapTopBottom(int handle)
{
    // Handles 4 and 8 sit on the horizontal axis and keep their numbers.
    switch (handle) {
    case 1:
        return 7;
    case 7:
        return 1;
    case 2:
        return 6;
    case 6:
        return 2;
    case 3:
        return 5;
    case 5:
        return 3;
    default:
        return handle;
    }
}

bool IsCornerHandle(int handle)
{
    return handle == 1 || handle == 3 || handle == 5 || handle == 7;
}

// The image map's body behind its presence flag. Image maps are created by their class name
// so that the record reads whatever image map class the program holds; the holder lets the
// archive count the nesting of maps within maps.
struct LinkMapBody {
    std::unique_ptr<CFolioObj> map;

    void Serialize(CArchive& ar)
    {
        const CRuntimeClass* cls = CRuntimeClass::FromName(kLinkMapClassName);
        // An unregistered name, a failed creation and an object that is no CFolioObj all end in a
        // null pointer after the cast, so one test covers the three.
        std::unique_ptr<CObject> created = cls ? cls->CreateObject() : nullptr;
        auto* object = dynamic_cast<CFolioObj*>(created.get());
        if (!object)
            throw CArchiveException(CArchiveException::badClass, QString::fromLatin1(kLinkMapClassName));
        // Until the class has been checked, created owns the object and frees it if the exception
        // is thrown. Ownership then moves to map before the record is read, so a failing read
        // frees it too.
        created.release();
        map.reset(object);
        map->Serialize(ar);
    }
};

} // namespace

int BoundPageCoordinate(int value)
{
    // Coordinates from a file pass through here, so a damaged number stops at the edge of the
    // range before sizes and offsets are worked out from it.
    return std::clamp(value, -kMaxPageCoordinate, kMaxPageCoordinate);
}

void BoundToPage(CPoint& point)
{
    point.x = BoundPageCoordinate(point.x);
    point.y = BoundPageCoordinate(point.y);
}

void BoundToPage(CRect& rect)
{
    // Each side is held on its own, so a rectangle lying wholly beyond the range collapses to no
    // width or height instead of being shifted back in.
    rect.left = BoundPageCoordinate(rect.left);
    rect.top = BoundPageCoordinate(rect.top);
    rect.right = BoundPageCoordinate(rect.right);
    rect.bottom = BoundPageCoordinate(rect.bottom);
}

CFolioObj::CFolioObj() : m_strName(MakeUniqueName(QString::fromLatin1(kNamePrefix))) {}

CFolioObj::CFolioObj(const CRect& position) : CFolioObj()
{
    // Stored as given; GetBounds and storing put the sides in order later.
    m_position = position;
}

// The unique_ptr members need the complete types of what they delete, which the includes above
// provide.
CFolioObj::~CFolioObj() = default;

// ---- Storage ----

void CFolioObj::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    // Storing writes one layout, the current one, and the loading half alone branches on the
    // version. A new field needs a version test at the same place in the reading order, or older
    // records are read out of step.
    if (ar.IsStoring()) {
        // This orders the object's own position, not just the stored copy.
        m_position.NormalizeRect();
        ar << m_strName << m_position;
        ar << static_cast<LONG>(m_bLockPosition) << static_cast<LONG>(m_bLockSize);
        m_contentProps.Serialize(ar);
        ar.WriteOptional(m_pLink.get());
        ar << static_cast<LONG>(m_nLinkEnabled);
        ar.WriteOptional(m_pAnchor.get());
        ar << m_strRemoteFileName << m_rectRemoteFile;
        // The trigger is written just when a sound follows, so reading takes it under the same
        // flag. Loading a record without a sound leaves m_nSoundTrigger as it was.
        ar << (m_pSound != nullptr);
        if (m_pSound) {
            ar << static_cast<LONG>(m_nSoundTrigger);
            m_pSound->Serialize(ar);
        }
        // The archive order differs from the order of the members in three places: ALT
        // text after the wizard prompt, line colour before fill colour, and the HTML texts.
        ar << m_strWizardType << m_strGroupName << m_strWizardPrompt << m_strAltText;
        ar << static_cast<LONG>(m_nTransparencyMode) << static_cast<DWORD>(m_crTransparent);
        // The map's record follows its flag without a class name; LinkMapBody supplies the class
        // when reading.
        ar << (m_pLinkMap != nullptr);
        if (m_pLinkMap)
            m_pLinkMap->Serialize(ar);
        ar.WriteOptional(m_pLineColor.get());
        ar.WriteOptional(m_pFillColor.get());
        ar << m_lineWidth;
        ar << m_strHTMLBefore << m_strHTMLInside << m_strHTMLAfter << m_strHTMLDiv;
        ar.WriteOptional(m_pDIB.get());
        return;
    }

    // The record carries no version of its own: it is the archive's, that of the page
    // being read (always the current one for copies through memory).
    const int version = ar.GetVersion();
    // The page is not part of the record but comes from the archive. An archive without one leaves
    // the object's present page in place.
    if (IObjectPage* document = ar.GetDocumentAs<IObjectPage>())
        m_pDocument = document;

    // An object may be loaded over in the middle of a drag; a leftover starting rectangle would
    // give MoveHandleTo proportions of the old contents.
    m_bMoving = 0;
    m_rectBeforeMove.SetRectEmpty();

    ar >> m_strName >> m_position;
    BoundToPage(m_position);
    m_position.NormalizeRect();
    if (version >= kVersionLocks) {
        LONG lockPosition = 0;
        LONG lockSize = 0;
        ar >> lockPosition >> lockSize;
        m_bLockPosition = lockPosition;
        m_bLockSize = lockSize;
    } else {
        // Records below 26 hold no locks. They are cleared because the object may carry values
        // from before the load.
        m_bLockPosition = 0;
        m_bLockSize = 0;
    }
    // These 32 bytes have no use any more but must be consumed, or everything after them would be
    // read from the wrong place.
    if (version < kVersionColors) {
        std::array<char, kOldPenBrushSize> penAndBrush{};
        ar.ReadExact(penAndBrush.data(), penAndBrush.size());
    }
    if (version >= kVersionContentProps) {
        m_contentProps.Serialize(ar);
    } else {
        // In layouts below 36 a single number stands where the content properties are now.
        DWORD category = 0;
        ar >> category;
        m_contentProps = ContentPropsFromOldCategory(category);
    }

    // Link, anchor, sound and image map: an absent flag leaves none.
    ar.ReadOptionalReplace(m_pLink);
    // The LONG temporary fixes the size of the field in the record, whatever type the member has.
    LONG linkEnabled = 0;
    ar >> linkEnabled;
    m_nLinkEnabled = linkEnabled;
    ar.ReadOptionalReplace(m_pAnchor);
    ar >> m_strRemoteFileName >> m_rectRemoteFile;
    BoundToPage(m_rectRemoteFile);

    // The old sound goes before the flag is read, and the new one is attached after its whole
    // record has been read. An exception in between leaves the object without a sound rather than
    // with half of one.
    m_pSound.reset();
    bool hasSound = false;
    ar >> hasSound;
    if (hasSound) {
        LONG trigger = 0;
        ar >> trigger;
        m_nSoundTrigger = trigger;
        auto sound = std::make_unique<CSoundObject>();
        sound->Serialize(ar);
        m_pSound = std::move(sound);
    }

    ar >> m_strWizardType >> m_strGroupName >> m_strWizardPrompt;
    if (version >= kVersionAltText)
        ar >> m_strAltText;
    else
        m_strAltText.clear();

    LONG transparencyMode = 0;
    DWORD transparentColor = 0; // a colour value's body below 29: the same single u32
    ar >> transparencyMode >> transparentColor;
    m_nTransparencyMode = transparencyMode;
    m_crTransparent = transparentColor;

    // Reset outside the version test, so that records below 21, which hold no map, also leave
    // none.
    m_pLinkMap.reset();
    if (version >= kVersionLinkMap)
        ReadLinkMap(ar);

    // Colours and the attached picture: an absent flag keeps what the object has.
    if (version >= kVersionColors) {
        // Line comes before fill, as in storing. Both have the same type, so exchanging the two
        // reads would swap the colours without any error.
        ar.ReadOptionalReuse(m_pLineColor);
        ar.ReadOptionalReuse(m_pFillColor);
        ar >> m_lineWidth;
    }
    if (version >= kVersionHTMLTexts) {
        ar >> m_strHTMLBefore >> m_strHTMLInside >> m_strHTMLAfter >> m_strHTMLDiv;
    } else {
        m_strHTMLBefore.clear();
        m_strHTMLInside.clear();
        m_strHTMLAfter.clear();
        m_strHTMLDiv.clear();
    }
    if (version >= kVersionAttachedPicture)
        ar.ReadOptionalReuse(m_pDIB);
}

void CFolioObj::ReadLinkMap(CArchive& ar)
{
    std::unique_ptr<LinkMapBody> body;
    // body stays null when the flag is absent; the caller has already dropped the old map.
    ar.ReadOptionalReplace(body);
    if (body)
        m_pLinkMap = std::move(body->map);
}

void CFolioObj::CopyThroughMemoryInto(CFolioObj& copy)
{
    // What Serialize leaves out, such as the merged picture and the drawing caches, does not reach
    // the copy. The copy must be of this object's class, since each side runs its own virtual
    // Serialize and the fields have to match. Storing also orders this object's position, so the
    // source is not left untouched.
    LoadFromMemory(copy, StoreToMemory(*this, m_pDocument), m_pDocument);
}

void CFolioObj::TakeNewName()
{
    // The leading characters are kept as the prefix and the rest is made anew, so a copy of a
    // derived object keeps its own kind of name.
    m_strName = MakeUniqueName(m_strName.left(kNamePrefixLength));
}

void CFolioObj::TakeNewIdentity(bool renameLinkMap)
{
    TakeNewName();
    // The map's name is changed directly, without TakeNewIdentity, so the map's own anchor and any
    // map within it stay as they are.
    if (renameLinkMap && m_pLinkMap)
        m_pLinkMap->m_strName = MakeUniqueName(m_pLinkMap->m_strName.left(kNamePrefixLength));
    // Anchor names stay unique on a page: a new object is not the old one's anchor.
    m_pAnchor.reset();
}

std::unique_ptr<CFolioObj> CFolioObj::Clone(bool keepIdentity)
{
    // The position given here is overwritten by the loaded record. A derived class overrides Clone
    // to create its own type, as CDrawRect does.
    auto copy = std::make_unique<CFolioObj>(m_position);
    CopyThroughMemoryInto(*copy);
    if (!keepIdentity)
        copy->TakeNewIdentity(true);
    return copy;
}

// ---- The virtual interface ----

int CFolioObj::HasHyperlinks(bool) const
{
    return 0;
}

const QString& CFolioObj::GetName() const
{
    return m_strName;
}

CRect CFolioObj::GetBounds(bool useReplacement)
{
    // The stored position itself is put in order, which is why this method and Intersects are not
    // const.
    m_position.NormalizeRect();
    // Asking the picture with false stops at the first replacement: a picture merged into that one
    // is not followed.
    if (useReplacement && m_pMergedPicture)
        return m_pMergedPicture->GetBounds(false);
    return m_position;
}

int CFolioObj::GetHandleCount() const
{
    return kHandleCount;
}

CPoint CFolioObj::GetHandle(int n) const
{
    const CRect& r = m_position;
    // In 64 bits: the centre of any rectangle a file holds lies between its sides.
    const int centerX = static_cast<int>(r.left + (qint64{r.right} - r.left) / 2);
    const int centerY = static_cast<int>(r.top + (qint64{r.bottom} - r.top) / 2);
    switch (n) {
    case 2:
        return {centerX, r.top};
    case 3:
        return {r.right, r.top};
    case 4:
        return {r.right, centerY};
    case 5:
        return {r.right, r.bottom};
    case 6:
        return {centerX, r.bottom};
    case 7:
        return {r.left, r.bottom};
    case 8:
        return {r.left, centerY};
    // Handle 1 lands here, and so does a number outside 2 to 8, which gives the first corner
    // instead of an error.
    default:
        return {r.left, r.top};
    }
}

Qt::CursorShape CFolioObj::GetHandleCursor(int n) const
{
    // Opposite handles pull along the same axis and share a cursor; corners 1 and 5 take the
    // default.
    switch (n) {
    case 2:
    case 6:
        return Qt::SizeVerCursor;
    case 3:
    case 7:
        return Qt::SizeBDiagCursor;
    case 4:
    case 8:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeFDiagCursor;
    }
}

bool CFolioObj::IsReduced() const
{
    const CSize size = GetSize();
    const CSize natural = GetNaturalSize();
    // Areas are compared, not sides: 200 by 20 against a natural 100 by 100 is 4000 against 10000
    // and counts as reduced, though it is wider. The products need 64 bits, as 50000 by 50000
    // already exceeds an int. With this class's GetNaturalSize both sides are equal and the answer
    // is false.
    return static_cast<qint64>(size.cx) * size.cy < static_cast<qint64>(natural.cx) * natural.cy;
}

CSize CFolioObj::GetSize() const
{
    CRect r = m_position;
    r.NormalizeRect();
    return r.Size();
}

CSize CFolioObj::GetNaturalSize() const
{
    return GetSize();
}

void CFolioObj::BeginMove()
{
    m_bMoving = 1;
    // Empty means that no step of this gesture has been recorded yet; MoveHandleTo then falls back
    // on the current position.
    m_rectBeforeMove.SetRectEmpty();
}

void CFolioObj::EndMove()
{
    // The flag says that the start is still to be recorded, so MoveTo may have cleared it already.
    // The starting rectangle is kept.
    m_bMoving = 0;
}

void CFolioObj::RestartMove()
{
    BeginMove();
}

bool CFolioObj::IsSameImage(const CFolioObj*) const
{
    return false;
}

bool CFolioObj::HasImage() const
{
    return false;
}

int CFolioObj::GetTransparencyMode() const
{
    return m_nTransparencyMode;
}

void CFolioObj::SetTransparencyMode(int mode)
{
    m_nTransparencyMode = mode;
    // The cache goes before the repaint is requested, so pixels made under the old mode are not
    // shown again.
    ResetDrawCache();
    Invalidate();
}

void CFolioObj::SetTransparentColor(COLORREF color)
{
    m_crTransparent = color;
    // Both the cache and the copy kept for drawing are dropped, so nothing made with the old
    // colour is left when the repaint comes.
    ResetDrawCache();
    ReleaseDrawObject();
    Invalidate();
}

std::unique_ptr<CFolioObj> CFolioObj::GetAsGraphic()
{
    return nullptr;
}

bool CFolioObj::IsMergeCandidate() const
{
    return true;
}

void CFolioObj::Draw(QPainter& painter, const CRect* clip, bool keepCache)
{
    if (!services::HighlightEnabled())
        return;
    if (!keepCache)
        ResetDrawCache();
    // Intersects is virtual, so a derived shape's own outline decides whether the clip reaches it.
    if (clip && !Intersects(*clip, false))
        return;
    if (!m_pDocument)
        return;
    if (NeedsHighlight(CUserPreferences::Instance().m_whatToHighlight))
        DrawHighlightFrame(painter);
}

void CFolioObj::DrawImage(QPainter&, const CRect&, bool, int) {}

void CFolioObj::DrawScaled(QPainter&, const CRect&) {}

void CFolioObj::DrawClipped(QPainter&, const CRect&, int, int) {}

void CFolioObj::DoDragDrop(const CBrowserTabInfo* tab, int hueAngle)
{
    std::unique_ptr<IDataSource> source = CreateDataSource(tab, hueAngle);
    // With no data source or no installed service the drag does not start; this class's
    // CreateDataSource returns null. source lives to the end of the method and so outlasts the
    // drag, which holds just a reference.
    IDragDrop* dragDrop = services::DragDrop();
    if (source && dragDrop)
        dragDrop->DoDragDrop(*source, kDropEffectCopy | kDropEffectMove | kDropEffectScroll);
}

std::unique_ptr<IDataSource> CFolioObj::CreateDataSource(const CBrowserTabInfo*, int)
{
    return nullptr;
}

void CFolioObj::DrawTracker(QPainter& painter, int state)
{
    // States 1 and 2 draw the same marks; other states draw none.
    if (state != 1 && state != 2)
        return;
    CPainterSave guard(painter);
    // Inverting what is there keeps the marks visible on any picture and lets a second
    // drawing take them away again.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    const int half = kTrackerSize / 2;
    // The virtual count and positions bring in a derived class's extra handles. Taking the marks
    // away needs the same handle positions, so the second drawing has to come before the object
    // moves.
    for (int n = 1; n <= GetHandleCount(); ++n) {
        const CPoint p = GetHandle(n);
        painter.fillRect(QRect(p.x - half, p.y - half, kTrackerSize, kTrackerSize), Qt::black);
    }
}

void CFolioObj::MoveTopLeftTo(const CPoint& point)
{
    const CPoint topLeft = m_position.TopLeft();
    if (point == topLeft)
        return;
    const CSize offset = point - topLeft;
    MoveBy(offset.cx, offset.cy);
}

void CFolioObj::MoveBy(int dx, int dy)
{
    CRect moved = m_position;
    // The change is made on a copy so that MoveTo can still see the old position, compare it and
    // record it.
    moved.OffsetRect(dx, dy);
    MoveTo(moved);
}

void CFolioObj::MoveTo(const CRect& rect)
{
    if (rect == m_position)
        return;
    // Clearing the flag at the first change keeps the true start for the rest of the gesture. If a
    // box 100 wide is dragged to 110 and then 120, m_rectBeforeMove stays 100 wide.
    if (m_bMoving) {
        m_bMoving = 0;
        m_rectBeforeMove = m_position;
    }
    SetPositionDirect(rect);
}

void CFolioObj::SetPositionDirect(const CRect& rect)
{
    if (rect == m_position)
        return;
    // Invalidate reports the current position, so it runs once for the area being left and once
    // for the one being entered. Without the first call the old picture would stay on screen.
    Invalidate();
    m_position = rect;
    Invalidate();
}

int CFolioObj::HitTest(CPoint point, const IFolioView* view, bool selected)
{
    // Unselected, the answer is 1 for a hit and 0 for a miss. Selected, it is a handle number, and
    // a point inside the object but off its handles gives 0.
    if (!selected)
        return m_position.PtInRect(point) ? 1 : 0;
    // On a small object the handle squares can overlap; the lowest number wins.
    for (int n = 1; n <= GetHandleCount(); ++n)
        if (GetHandleRect(n, view).PtInRect(point))
            return n;
    return 0;
}

bool CFolioObj::Intersects(const CRect& rect, bool useReplacement)
{
    const CRect bounds = GetBounds(useReplacement);
    CRect other = rect;
    other.NormalizeRect();
    CRect overlap;
    // IntersectRect fails when the common area is empty, so rectangles that merely share an edge
    // do not count, and neither does one without width or height.
    return overlap.IntersectRect(bounds, other);
}

int CFolioObj::MoveHandleTo(int handle, CPoint point, const IFolioView*, UINT keyFlags)
{
    // Work goes on in a copy, so the object changes and repaints once, in MoveTo at the end.
    CRect r = m_position;
    switch (handle) {
    case 1:
        r.left = point.x;
        r.top = point.y;
        break;
    case 2:
        r.top = point.y;
        break;
    case 3:
        r.right = point.x;
        r.top = point.y;
        break;
    case 4:
        r.right = point.x;
        break;
    case 5:
        r.right = point.x;
        r.bottom = point.y;
        break;
    case 6:
        r.bottom = point.y;
        break;
    case 7:
        r.left = point.x;
        r.bottom = point.y;
        break;
    case 8:
        r.left = point.x;
        break;
    default:
        break;
    }

    // Crossing has to be noted before NormalizeRect, which wipes out the evidence. Pulling handle
    // 4 of a box from 0 to 100 to x -30 gives right -30 and left 0; ordered, the box runs from -30
    // to 0 and the mouse now holds handle 8. The caller needs the returned number for its next
    // step, or it would pull the wrong side.
    const bool crossedLeftRight = r.right < r.left;
    const bool crossedTopBottom = r.bottom < r.top;
    if (crossedLeftRight || crossedTopBottom) {
        r.NormalizeRect();
        if (crossedLeftRight && crossedTopBottom)
            handle = GetOppositeHandle(handle);
        else if (crossedLeftRight)
            handle = SwapLeftRight(handle);
        else
            handle = SwapTopBottom(handle);
    }

    // Dragging a corner keeps the proportions the object had when the gesture started;
    // Shift lets the user stretch it. Without an area at the start, or with none left,
    // there are no proportions to keep.
    const int fixedCorner = GetOppositeHandle(handle);
    // The corner opposite the dragged one stays put. It is looked up after the swap and so belongs
    // to the turned-over box. For handles 2, 4, 6 and 8 the opposite is no corner, and a side can
    // be pulled freely.
    if (!IsTextObject() && !(keyFlags & kKeyShift) && IsCornerHandle(fixedCorner)) {
        // At the first step of a gesture nothing has been recorded, and the current position is
        // itself the start.
        const CRect& source = m_rectBeforeMove.IsRectEmpty() ? m_position : m_rectBeforeMove;
        CRect normalSource = source;
        normalSource.NormalizeRect();
        if (!normalSource.IsRectEmpty() && !r.IsRectEmpty()) {
            CRect fitted = normalSource;
            FitRectInRect(fitted, r, false);
            // Fitting decides the size; the position it leaves is replaced here in each branch.
            // With corner 3 fixed and r from 0 to 200, a fitted width of 160 puts left at 40, so
            // the right side does not move.
            switch (fixedCorner) {
            case 1:
                fitted.MoveToXY(r.left, r.top);
                break;
            case 3:
                fitted.MoveToXY(r.right - fitted.Width(), r.top);
                break;
            case 5:
                fitted.MoveToXY(r.right - fitted.Width(), r.bottom - fitted.Height());
                break;
            // The condition above admits corners alone, so what remains is 7.
            default:
                fitted.MoveToXY(r.left, r.bottom - fitted.Height());
                break;
            }
            r = fitted;
        }
    }

    MoveTo(r);
    return handle;
}

UINT CFolioObj::GetDataSize() const
{
    // The sum runs in 64 bits and is capped at the largest UINT, so a huge object does not wrap
    // round to a small size. Texts count by QString length, that is in UTF-16 units and not in
    // bytes.
    quint64 size = 0;
    if (m_pSound)
        size += m_pSound->GetDataSize();
    size += static_cast<quint64>(std::max(m_drawCache.GetMemorySize(), 0));
    size += static_cast<quint64>(m_strHTMLInside.size() + m_strHTMLBefore.size() + m_strHTMLAfter.size() +
                                 m_strHTMLDiv.size());
    return static_cast<UINT>(std::min<quint64>(size, std::numeric_limits<UINT>::max()));
}

bool CFolioObj::LoadFromFile(const QString&, int, int)
{
    return false;
}

bool CFolioObj::AcceptDrop(CTransferData*)
{
    return false;
}

bool CFolioObj::CanAcceptDrop(int) const
{
    return false;
}

void CFolioObj::ChangeHue(int) {}

void CFolioObj::WriteImageFiles(QString&, QString&, bool) {}

UINT CFolioObj::GetPropertiesTitleId() const
{
    return kObjectPropertiesTitle;
}

void CFolioObj::AddPropertyPage(PropertyPageArray& pages, std::unique_ptr<IObjectPropertyPage> page,
                                bool help)
{
    // Dropping a null page here keeps null entries out of the array. help can just take the button
    // away: true leaves the page's own setting.
    if (!page)
        return;
    if (!help)
        page->SetHasHelp(false);
    pages.push_back(std::move(page));
}

void CFolioObj::AddPropertyPages(PropertyPageArray&) {}

bool CFolioObj::PrepareScreenCopy()
{
    return false;
}

bool CFolioObj::IsTextObject() const
{
    return false;
}

bool CFolioObj::NeedsGraphic(bool) const
{
    return false;
}

// ---- Document, link, anchor, sound ----

CFolioObj& CFolioObj::SetDocument(IObjectPage* document)
{
    m_pDocument = document;
    return *this;
}

void CFolioObj::BindLinks(IArchiveDocument* document)
{
    // Links and anchors hold a document pointer of their own, which SetDocument does not reach.
    if (m_pLink)
        m_pLink->SetDocument(document);
    if (m_pAnchor)
        m_pAnchor->SetDocument(document);
}

void CFolioObj::SetLink(std::unique_ptr<CHyperLink> link)
{
    // The previous link is destroyed here; TakeLink first if it is still needed. A null link
    // removes it.
    m_pLink = std::move(link);
    Invalidate();
}

std::unique_ptr<CHyperLink> CFolioObj::TakeLink()
{
    // The move leaves the member null, so the object already has no link when the repaint is
    // requested, and the caller owns the old one. TakeAnchor and TakeSound work the same way.
    std::unique_ptr<CHyperLink> old = std::move(m_pLink);
    Invalidate();
    return old;
}

void CFolioObj::SetLinkEnabled(int enabled)
{
    m_nLinkEnabled = enabled;
    Invalidate();
}

QString CFolioObj::GetLinkHref(int mode) const
{
    // Without an active link the result is an empty string.
    return HasActiveLink() ? m_pLink->ResolveHref(mode) : QString();
}

void CFolioObj::SetAnchor(std::unique_ptr<CHyperLink> anchor)
{
    m_pAnchor = std::move(anchor);
    Invalidate();
}

std::unique_ptr<CHyperLink> CFolioObj::TakeAnchor()
{
    std::unique_ptr<CHyperLink> old = std::move(m_pAnchor);
    Invalidate();
    return old;
}

QString CFolioObj::GetAnchorName() const
{
    return m_pAnchor ? m_pAnchor->GetAnchorName() : QString();
}

void CFolioObj::SetSound(std::unique_ptr<CSoundObject> sound)
{
    m_pSound = std::move(sound);
    Invalidate();
}

std::unique_ptr<CSoundObject> CFolioObj::TakeSound()
{
    std::unique_ptr<CSoundObject> old = std::move(m_pSound);
    Invalidate();
    return old;
}

void CFolioObj::PlaySound()
{
    if (m_pSound)
        m_pSound->Play();
}

void CFolioObj::SetSoundMode(int mode)
{
    if (m_pSound)
        m_pSound->SetPlayMode(mode);
}

int CFolioObj::GetSoundMode() const
{
    // The result is 0 without a sound too, so it does not tell whether there is one.
    return m_pSound ? m_pSound->GetPlayMode() : 0;
}

// ---- Image map ----

void CFolioObj::SetLinkMap(std::unique_ptr<CFolioObj> linkMap)
{
    m_pLinkMap = std::move(linkMap);
    // The map takes the page this object has at this moment.
    if (m_pLinkMap)
        m_pLinkMap->SetDocument(m_pDocument);
}

void CFolioObj::CreateLinkMap(std::unique_ptr<CFolioObj>& shape)
{
    if (!m_pLinkMap)
        SetLinkMap(std::make_unique<CLinkMap>());
    // shape goes on by reference, so the map can take it over. If the holder contains another kind
    // of object, nothing is added and the caller keeps shape.
    if (auto* map = dynamic_cast<CLinkMap*>(m_pLinkMap.get()))
        map->AddHotSpots(shape);
}

// ---- Colours ----

COLORREF CFolioObj::GetFillColor() const
{
    // Having no colour is expressed by the null pointer; the grey is merely what the getter
    // answers then, so it does not prove that a colour is set.
    return m_pFillColor ? m_pFillColor->GetColor() : kNoColorGrey;
}

void CFolioObj::SetFillColor(COLORREF color)
{
    // An existing colour object is changed in place, so pointers to it stay valid.
    if (m_pFillColor)
        m_pFillColor->SetColor(color);
    else
        m_pFillColor = std::make_unique<CHTMLColor>(color);
    Invalidate();
}

void CFolioObj::ClearFillColor()
{
    m_pFillColor.reset();
    Invalidate();
}

COLORREF CFolioObj::GetLineColor() const
{
    return m_pLineColor ? m_pLineColor->GetColor() : kNoColorGrey;
}

void CFolioObj::SetLineColor(COLORREF color)
{
    if (m_pLineColor)
        m_pLineColor->SetColor(color);
    else
        m_pLineColor = std::make_unique<CHTMLColor>(color);
    Invalidate();
}

void CFolioObj::ClearLineColor()
{
    m_pLineColor.reset();
    Invalidate();
}

// ---- Attached picture ----

void CFolioObj::SetDIB(CDIBObject* dib)
{
    if (!dib) {
        m_pDIB.reset();
        return;
    }
    // The object owns its clone and the caller keeps dib. Cloning comes before the assignment
    // frees the old picture, so passing the object's own picture works.
    m_pDIB = dib->Clone();
}

void CFolioObj::RemoveDIB()
{
    m_pDIB.reset();
}

// ---- Merge step ----

void CFolioObj::SetMergedPicture(std::unique_ptr<CFolioObj> picture)
{
    // While a picture is set, GetBounds(true) answers with its bounds instead of the position.
    m_pMergedPicture = std::move(picture);
}

void CFolioObj::ReleaseMergedPicture()
{
    m_pMergedPicture.reset();
}

// ---- Drawing caches ----

void CFolioObj::ResetDrawCache()
{
    m_drawCache.FreeBitmaps();
}

void CFolioObj::SetDrawObject(std::unique_ptr<CLeadBitmap> copy, int depth)
{
    m_pDrawObject = std::move(copy);
    // The member is tested because copy is empty after the move. Without a copy the depth goes to
    // 0, the same state that ReleaseDrawObject leaves.
    m_nDrawObjectDepth = m_pDrawObject ? depth : 0;
}

void CFolioObj::ReleaseDrawObject()
{
    m_pDrawObject.reset();
    m_nDrawObjectDepth = 0;
}

// ---- Handles, repainting, highlighting, properties ----

CRect CFolioObj::GetHandleRect(int n, const IFolioView* view) const
{
    CPoint p = GetHandle(n);
    if (view)
        view->DocToClient(p);
    // The square is built in client pixels and then turned back into page coordinates, so the area
    // to grab keeps its size on screen at any zoom. Without a view no conversion is made and the
    // half width counts in page units.
    CRect square(p.x - kHandleHitHalf, p.y - kHandleHitHalf, p.x + kHandleHitHalf, p.y + kHandleHitHalf);
    if (view)
        view->ClientToDoc(square);
    return square;
}

int CFolioObj::GetOppositeHandle(int n)
{
    // Opposite numbers lie four apart on the ring of eight.
    switch (n) {
    case 1:
        return 5;
    case 2:
        return 6;
    case 3:
        return 7;
    case 4:
        return 8;
    case 5:
        return 1;
    case 6:
        return 2;
    case 7:
        return 3;
    case 8:
        return 4;
    default:
        return 1;
    }
}

void CFolioObj::Invalidate()
{
    if (!m_pDocument)
        return;
    // The rectangle goes out as it is now, so code that changes the position has to call this
    // before and after, as SetPositionDirect does.
    m_pDocument->AddUpdateRect(m_position);
    m_pDocument->UpdateObjectViews(this);
}

bool CFolioObj::OverlapsAnotherObject() const
{
    // The page must be set; NeedsHighlight checks it before calling. Stored positions are
    // compared, so the empty corners of an ellipse count as overlap.
    for (const auto& other : m_pDocument->GetObjectList()) {
        // The list can hold this object too, and it would overlap itself.
        if (other.get() == this)
            continue;
        CRect overlap;
        if (overlap.IntersectRect(other->m_position, m_position))
            return true;
    }
    return false;
}

bool CFolioObj::NeedsHighlight(int whatToHighlight) const
{
    if (!m_pDocument)
        return false;
    switch (whatToHighlight) {
    case highlight_mode::kSounds:
        return HasSound();
    case highlight_mode::kLinks:
        return HasHyperlinks(false) != 0;
    case highlight_mode::kOverlapping:
    case highlight_mode::kTextAsPictures: {
        // In overlap mode any object is tested for overlap. In text mode a text is marked if it
        // overlaps on an HTML 3.2 site or needs a graphic by itself, and other objects are not
        // marked.
        const bool text = IsTextObject();
        const bool html32 = m_pDocument->SiteBuildsHTML32();
        bool highlight = false;
        // Overlapping objects are merged into one picture for HTML 3.2 pages.
        if (whatToHighlight == highlight_mode::kOverlapping || (text && html32))
            highlight = OverlapsAnotherObject();
        if (!highlight && whatToHighlight == highlight_mode::kTextAsPictures && text)
            highlight = NeedsGraphic(!html32);
        return highlight;
    }
    default:
        return false;
    }
}

void CFolioObj::DrawHighlightFrame(QPainter& painter) const
{
    CRect r = m_position;
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return;
    const QColor color = ToQColor(CUserPreferences::Instance().m_highlightColor);
    const int w = kHighlightFrameWidth;
    CPainterSave guard(painter);
    // The frame is painted in plain colour whatever mode the caller had set; the guard puts that
    // mode back.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The frame lies inside the object's rectangle.
    painter.fillRect(CRect(r.left, r.top, r.right, std::min(r.top + w, r.bottom)).ToQRect(), color);
    // The limits keep each strip inside an object smaller than the frame: with top 0, bottom 2 and
    // a width of 3, the lower strip starts at 0 and not at -1.
    painter.fillRect(CRect(r.left, std::max(r.bottom - w, r.top), r.right, r.bottom).ToQRect(), color);
    painter.fillRect(CRect(r.left, r.top, std::min(r.left + w, r.right), r.bottom).ToQRect(), color);
    painter.fillRect(CRect(std::max(r.right - w, r.left), r.top, r.right, r.bottom).ToQRect(), color);
}

void CFolioObj::ShowProperties(QWidget* parent)
{
    IObjectPropertySheets* sheets = services::PropertySheets();
    if (!sheets)
        return;
    // The title comes from a virtual id, so a derived class can name its own kind, while the
    // caption passed below is the same for all.
    const QString title = LoadString(GetPropertiesTitleId());
    PropertyPageArray pages;
    // This class adds no pages; derived classes fill the array, which stays alive here until the
    // modal sheet returns.
    AddPropertyPages(pages);
    sheets->DoModalForObject(*this, kObjectPropertiesTitle, title, pages, parent);
}
