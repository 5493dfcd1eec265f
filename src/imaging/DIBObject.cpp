/*
 * Holds one packed DIB with the size and palette derived from it, and keeps the three in step.
 * Loading and SetHandle follow the same path: check or normalise the incoming block, free the old
 * picture, take the new one, then call InitDIBData. A block that fails the check therefore leaves
 * the old picture in place. All drawing ends in PaintDIB, fitted pictures by way of DrawWithHue
 * and clipped ones by way of DrawPart.
 */
#include "imaging/DIBObject.h"

#include "common/ShellUtils.h"
#include "imaging/ImagingServices.h"
#include "imaging/LeadBitmap.h"
#include "platform/StringTable.h"

#include <QPainter>

#include <algorithm>

IMPLEMENT_SERIAL(CDIBObject, CObject)

namespace {

constexpr UINT kIdsBitmapTooBig = 109;

void TellBitmapTooBig()
{
    QString text = LoadString(kIdsBitmapTooBig);
    // The user still gets a message when the string table yields no text.
    if (text.isEmpty())
        text = QStringLiteral("The requested bitmap file is too big.");
    services::ImagingNotices().ShowInformation(text);
}

} // namespace

CDIBObject::CDIBObject() = default;

CDIBObject::~CDIBObject()
{
    FreeDIB();
}

void CDIBObject::FreeDIB()
{
    FreeGlobalHandle(m_hDIB);
    m_pPalette.reset();
    m_size = CSize(0, 0);
}

void CDIBObject::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        // The whole record is made first, so a picture that cannot be stored throws
        // before the length reaches the archive.
        CArchive record(CArchive::store);
        if (!SaveDIB(m_hDIB.get(), record))
            throw CArchiveException(CArchiveException::genericException,
                                    m_hDIB ? QStringLiteral("the picture cannot be stored")
                                           : QStringLiteral("no picture to store"));
        const QByteArray& bytes = record.GetBuffer();
        // The length counts the 14-byte file header as well as the DIB, matching what ReadDIBFile
        // expects.
        ar << static_cast<DWORD>(bytes.size());
        ar.Write(bytes);
        return;
    }
    DWORD length = 0;
    ar >> length;
    HGLOBAL raw = ReadDIBFile(ar, length);
    // Not a bitmap record. Reported as damage: a silent cancel would lose the page
    // without a word to the user.
    if (!raw)
        throw CArchiveException(CArchiveException::badClass, QStringLiteral("the picture is not a bitmap"));
    bool tooLarge = false;
    // A block already in the normal form is moved, not copied; otherwise a new block is built. The
    // test runs before the move, so raw is still filled when it is checked.
    HGLOBAL dib = IsNormalDIB(raw.get()) ? std::move(raw) : NormalizeDIB(raw->Data(), raw->Size(), &tooLarge);
    if (!dib) {
        if (tooLarge) {
            TellBitmapTooBig();
            throw CMemoryException();
        }
        throw CArchiveException(CArchiveException::genericException, QStringLiteral("damaged picture"));
    }
    // Nothing of the object changes before this point, so each throw above keeps the previous
    // picture.
    FreeDIB();
    m_hDIB = std::move(dib);
    if (!InitDIBData())
        throw CMemoryException();
}

std::unique_ptr<CDIBObject> CDIBObject::Clone()
{
    return CloneThroughMemory(*this);
}

int CDIBObject::SetHandle(HGLOBAL dib)
{
    // An empty handle is refused without touching the current picture, so this is no way to clear
    // the object.
    if (!dib)
        return kSetHandleFailed;
    bool tooLarge = false;
    HGLOBAL normal =
        IsNormalDIB(dib.get()) ? std::move(dib) : NormalizeDIB(dib->Data(), dib->Size(), &tooLarge);
    if (!normal) {
        if (tooLarge)
            TellBitmapTooBig();
        return kSetHandleFailed;
    }
    FreeDIB();
    m_hDIB = std::move(normal);
    return InitDIBData() ? kSetHandleOk : kSetHandleFailed;
}

bool CDIBObject::InitDIBData()
{
    if (!m_hDIB)
        return false;
    // Old values go first, so a failure below cannot leave the size or palette of another picture.
    m_pPalette.reset();
    m_size = CSize(0, 0);
    const DWORD width = DIBWidth(m_hDIB.get());
    const DWORD height = DIBHeight(m_hDIB.get());
    // CSize holds signed ints, and a value with the top bit set would turn negative. The DIB is
    // dropped too, leaving the object empty.
    if (width >= 0x80000000u || height >= 0x80000000u) {
        FreeGlobalHandle(m_hDIB);
        TellBitmapTooBig();
        return false;
    }
    m_size = CSize(static_cast<int>(width), static_cast<int>(height));
    m_pPalette = CreateDIBPalette(m_hDIB.get());
    return true;
}

void CDIBObject::DrawWithHue(QPainter& dc, const CRect& rect, int hueAngle) const
{
    if (!m_hDIB)
        return;
    HGLOBAL hued;
    // The remainder keeps its sign: 370 gives 10, -370 gives -10. At 720 it is 0 and the stored
    // DIB is painted without a conversion.
    const int angle = hueAngle % 360;
    if (angle != 0) {
        CLeadBitmap bitmap;
        // The turn is made on a temporary copy. If a step fails, hued stays empty and the picture
        // is painted in its own colours.
        if (bitmap.FromDIB(*m_hDIB) == CLeadBitmap::kSuccess &&
            bitmap.ChangeHue(angle) == CLeadBitmap::kSuccess)
            hued = bitmap.ToDIB();
    }
    CRect dest = rect;
    dest.NormalizeRect();
    const CRect source(0, 0, m_size.cx, m_size.cy);
    PaintDIB(dc, dest, hued ? hued.get() : m_hDIB.get(), source, m_pPalette.get(), false,
             CLeadBitmap::kSrcCopy);
}

void CDIBObject::DrawFitted(QPainter& dc, const CRect& rect, int hueAngle) const
{
    CRect fitted(0, 0, m_size.cx, m_size.cy);
    FitRectInRect(fitted, rect, true);
    DrawWithHue(dc, fitted, hueAngle);
}

void CDIBObject::DrawPart(QPainter& dc, const CRect& destination, const CRect& source) const
{
    if (!m_hDIB)
        return;
    CRect dest = destination;
    CRect src = source;
    dest.NormalizeRect();
    src.NormalizeRect();
    // With noStretch true, PaintDIB uses just the top-left corner of src and takes the extent from
    // dest.
    PaintDIB(dc, dest, m_hDIB.get(), src, m_pPalette.get(), true, CLeadBitmap::kSrcCopy);
}

void CDIBObject::DrawClipped(QPainter& dc, const CRect& rect) const
{
    const CRect source(0, 0, m_size.cx, std::min(rect.Height(), m_size.cy));
    DrawPart(dc, rect, source);
}

HGLOBAL CDIBObject::CopyHandle() const
{
    return CopyGlobalHandle(m_hDIB.get());
}

int CDIBObject::GetBitCount() const
{
    // Gives 0 without a DIB, as the header reader accepts a null block.
    return DIBBitCount(m_hDIB.get());
}

DWORD CDIBObject::GetDIBSize() const
{
    // Although the method is const, DIBSize may rewrite the image-size field inside the held
    // block.
    return DIBSize(m_hDIB.get());
}
