// The animated picture: its frames, their record, recolouring and the animated GIF of the
// built pages.
#include "objects/AnimationObject.h"

#include "common/FileUtils.h"
#include "common/ShellUtils.h"
#include "platform/Exceptions.h"
#include "platform/services.h"

#include <array>

// An animation is a picture object that also owns a list of frames, which are picture objects
// themselves. Its own picture, a copy of the first frame once SetFramesFromList has run, is what
// gets drawn; the frames are what goes into the GIF. Changes to all frames make a round trip:
// MakeBitmapList exports them, the list is altered, and SetFramesFromList builds new frames from
// it. m_kind tells whether the object counts as having frames.
IMPLEMENT_SERIAL(CAnimationFrame, CGraphicObject)
IMPLEMENT_SERIAL(CAnimationObject, CGraphicObject)

namespace {

// Transfer kinds an animation takes when dropped on: picture files, format items and
// special items.
constexpr int kDropPictureFile = 4;
constexpr int kDropFormatItem = 5;
constexpr int kDropSpecialItem = 7;

} // namespace

// ---- Frames ----

CAnimationFrame::CAnimationFrame() = default;

CAnimationFrame::CAnimationFrame(const CRect& position) : CGraphicObject(position) {}

// The delay follows the picture's record. Reading and writing must keep this order, or the rest of
// the archive is read out of step.
void CAnimationFrame::Serialize(CArchive& ar)
{
    CGraphicObject::Serialize(ar);
    if (ar.IsStoring())
        ar << m_delay;
    else
        ar >> m_delay;
}

// The cast gives null for a null pointer and for another type, so both compare as different. Equal
// pictures with different delays are different frames.
bool CAnimationFrame::IsSameImage(const CFolioObj* other) const
{
    const auto* frame = dynamic_cast<const CAnimationFrame*>(other);
    return frame && frame->m_delay == m_delay && CGraphicObject::IsSameImage(other);
}

// The 4 bytes are the stored delay. The sum stops at the largest UINT instead of wrapping:
// 0xFFFFFFFD plus 4 would come out as 1.
UINT CAnimationFrame::GetDataSize() const
{
    const UINT size = CGraphicObject::GetDataSize();
    return size > 0xFFFFFFFFu - 4 ? 0xFFFFFFFFu : size + 4;
}

// The delay is read before the bitmap is moved away. A negative delay becomes 0, and a null bitmap
// leaves the old delay standing.
int CAnimationFrame::SetImage(std::unique_ptr<CLeadBitmap> bitmap)
{
    if (bitmap)
        m_delay = static_cast<DWORD>(std::max(bitmap->Delay(), 0));
    return CGraphicObject::SetImage(std::move(bitmap));
}

std::unique_ptr<CLeadBitmap> CAnimationFrame::GetImage()
{
    std::unique_ptr<CLeadBitmap> bitmap = CGraphicObject::GetImage();
    // GIF stores a delay in 16 bits, so the bitmap gets at most 65535: a stored 70000 goes out as
    // 65535, while m_delay itself is unchanged.
    if (bitmap)
        bitmap->SetDelay(static_cast<int>(std::min<DWORD>(m_delay, 0xFFFF)));
    return bitmap;
}

// The delay kept is the one the given bitmap carries. It is the frame's own when that bitmap came
// from GetImage, as it does in Serialize.
int CAnimationFrame::ReplaceImageKeepDelay(const CLeadBitmap& bitmap)
{
    m_delay = static_cast<DWORD>(std::max(bitmap.Delay(), 0));
    return ReplaceImage(bitmap, true);
}

// ---- Construction ----

CAnimationObject::CAnimationObject()
{
    Init();
}

CAnimationObject::CAnimationObject(const CRect& position) : CGraphicObject(position)
{
    Init();
}

CAnimationObject::~CAnimationObject() = default;

void CAnimationObject::Init()
{
    SetName(MakeUniqueName(QString::fromLatin1(kNamePrefix)));
    m_kind = kKindNoFrames;
    m_loop = kLoopContinuously;
}

// The frame stays owned by the animation. The pointer is null for an index out of range, and it
// dangles once the frames are deleted or rebuilt.
CAnimationFrame* CAnimationObject::GetFrame(int index) const
{
    if (index < 0 || index >= GetFrameCount())
        return nullptr;
    return m_frames[static_cast<std::size_t>(index)].get();
}

// The object's own picture is not touched, so the animation still has something to draw
// afterwards.
void CAnimationObject::DeleteFrames()
{
    m_frames.clear();
    m_kind = kKindNoFrames;
}

// ---- Frames and kit lists ----

std::unique_ptr<CLeadBitmapList> CAnimationObject::MakeBitmapList(bool resize)
{
    // Frames that are missing or have no picture are left out, so the list can be shorter than
    // m_frames and its indexes need not match.
    auto list = std::make_unique<CLeadBitmapList>();
    const CSize shown = GetSize();
    for (const auto& frame : m_frames) {
        if (!frame)
            continue;
        std::unique_ptr<CLeadBitmap> bitmap = frame->GetImage();
        if (!bitmap)
            continue;
        if (GetTransparencyMode() != 0) {
            // The key colour is translated for each bitmap separately, not once for the list, and
            // then serves as both transparent and background colour.
            const COLORREF key = bitmap->TranslateColor(*bitmap, GetTransparentColor());
            bitmap->SetTransparent(true);
            bitmap->SetTransparentColor(key);
            bitmap->SetBackgroundColor(key);
        } else {
            bitmap->SetTransparent(false);
        }
        if (resize)
            bitmap->Resample(shown.cx, shown.cy);
        // The area is cleared before the next frame is shown. Otherwise the transparent parts of a
        // frame would let the previous one show through.
        bitmap->SetDisposalMethod(CLeadBitmap::kDisposalBackground);
        // One failure gives up the whole list, so callers get null and never a list cut short.
        if (list->TakeItem(std::move(bitmap)) != CLeadBitmap::kSuccess)
            return nullptr;
    }
    return list;
}

bool CAnimationObject::SetFramesFromList(const CLeadBitmapList* list)
{
    // Without a list the object keeps its frames. From here on they are gone, whatever the result.
    if (!list)
        return false;
    Invalidate();
    DeleteFrames();
    // Each item is cloned, so the caller's list stays as it is. A failure at any item is thrown to
    // the handler below, which removes the frames built so far: the animation ends with all frames
    // or with none.
    try {
        const int count = list->Count();
        m_frames.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const CLeadBitmap* item = list->Item(i);
            std::unique_ptr<CLeadBitmap> copy = item ? item->Clone() : nullptr;
            if (!copy)
                throw CMemoryException();
            auto frame = std::make_unique<CAnimationFrame>(GetPosition());
            frame->SetDocument(GetPage());
            if (frame->SetImage(std::move(copy)) != kSuccess)
                throw CMemoryException();
            if (i == 0) {
                // The object keeps its place and size; only its picture changes.
                const CRect position = GetPosition();
                if (CopyImageFrom(*frame) != kSuccess)
                    throw CMemoryException();
                SetPositionDirect(position);
                ResetDrawCache();
            }
            m_frames.push_back(std::move(frame));
        }
    } catch (const CMemoryException&) {
        DeleteFrames();
        return false;
    }
    // Set after the loop because DeleteFrames has reset the kind to kKindNoFrames.
    m_kind = kKindFrames;
    Invalidate();
    return true;
}

// The old frames go before the file is looked at, so a file that is refused or cannot be read
// leaves no frames. The two numbers of the signature are not used.
bool CAnimationObject::LoadFromFile(const QString& path, int, int)
{
    DeleteFrames();
    if (!IsAnimatedGIFFile(path))
        return false;
    CLeadBitmapList list;
    if (list.Load(path, 8, 1) != CLeadBitmap::kSuccess)
        return false;
    if (!SetFramesFromList(&list))
        return false;
    // SetFramesFromList puts the old position back, so the object takes the size of the new
    // picture only here.
    FitToImage();
    return true;
}

// ---- Record ----

void CAnimationObject::Serialize(CArchive& ar)
{
    // The record holds the picture, the kind, the loop setting, the frame count and the frames, in
    // this order. After reading, records of older versions are brought up to date in up to three
    // steps.
    CGraphicObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(m_kind) << static_cast<LONG>(m_loop);
        ar.WriteCount(static_cast<DWORD>(m_frames.size()));
        for (const auto& frame : m_frames)
            ar.WriteObject(frame.get());
        return;
    }

    // An archive without a document has no version to ask for and is read as the current one.
    const int version = ar.GetDocument() ? ar.GetVersion() : CArchive::kCurrentVersion;
    LONG kind = 0;
    LONG loop = 0;
    ar >> kind >> loop;
    // This resets m_kind, which is why the values read wait in locals. The frames are collected in
    // a local list too, so an exception while reading leaves an animation without frames, not with
    // half of them.
    DeleteFrames();
    // Every element is at least a class tag.
    const DWORD count = ar.ReadCount(2);
    std::vector<std::unique_ptr<CAnimationFrame>> frames;
    frames.reserve(count);
    for (DWORD i = 0; i < count; ++i)
        frames.push_back(ar.ReadObject<CAnimationFrame>());
    m_frames = std::move(frames);
    m_kind = kind;
    m_loop = loop;

    if (version < kVersionRebuiltFrames) {
        // If the list cannot be made, the frames stay as they were read. If rebuilding fails they
        // are already deleted, so reading ends with an exception.
        if (std::unique_ptr<CLeadBitmapList> list = MakeBitmapList(false)) {
            if (!SetFramesFromList(list.get()))
                throw CMemoryException();
            // The rebuilt frames are the ones the record held.
            m_kind = kind;
        }
    }
    // Runs after the rebuild, so it works on the rebuilt frames. A frame whose palette cannot be
    // optimized keeps its picture.
    if (version < kVersionOptimizedFrames) {
        for (const auto& frame : m_frames) {
            if (!frame || !frame->HasImage())
                continue;
            std::unique_ptr<CLeadBitmap> copy = frame->GetImage();
            if (copy && copy->OptimizePalette() == CLeadBitmap::kSuccess)
                frame->ReplaceImageKeepDelay(*copy);
        }
    }
    // The same for the object's own picture, which the loop over the frames does not reach.
    if (version < kVersionOptimizedFirstFrame) {
        if (std::unique_ptr<CLeadBitmap> copy = GetImage()) {
            if (copy->OptimizePalette() == CLeadBitmap::kSuccess)
                ReplaceImage(*copy, true);
        }
        // A record can hold frames and still say it has none. Without this correction IsSameImage
        // would compare the drawn picture and ignore the frames.
        if (!m_frames.empty() && m_kind == kKindNoFrames)
            m_kind = kKindFrames;
    }
}

// ---- Comparison, transparency, size ----

bool CAnimationObject::IsSameImage(const CFolioObj* other) const
{
    // Compares from cheap to costly: transparency, kind and frame count before any picture. The
    // key colour counts only when transparency is on. The loop setting is not compared.
    const auto* animation = dynamic_cast<const CAnimationObject*>(other);
    if (!animation)
        return false;
    if (GetTransparencyMode() != animation->GetTransparencyMode())
        return false;
    if (GetTransparencyMode() != 0 && GetTransparentColor() != animation->GetTransparentColor())
        return false;
    if (m_kind != animation->m_kind)
        return false;
    // Without frames the object's own picture decides; with frames, the frames alone do.
    if (m_kind == kKindNoFrames)
        return CGraphicObject::IsSameImage(other);
    if (m_kind != kKindFrames || m_frames.size() != animation->m_frames.size())
        return false;
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        const CAnimationFrame* mine = m_frames[i].get();
        const CAnimationFrame* theirs = animation->m_frames[i].get();
        // A missing frame makes the animations different, even if it is missing in both.
        if (!mine || !theirs || !mine->IsSameImage(theirs))
            return false;
    }
    return true;
}

// The base class changes the object's own picture. The frames are picture objects with a mode of
// their own and have to be told separately.
void CAnimationObject::SetTransparencyMode(int mode)
{
    CGraphicObject::SetTransparencyMode(mode);
    for (const auto& frame : m_frames)
        if (frame)
            frame->SetTransparencyMode(mode);
}

void CAnimationObject::SetTransparentColor(COLORREF color)
{
    CGraphicObject::SetTransparentColor(color);
    for (const auto& frame : m_frames)
        if (frame)
            frame->SetTransparentColor(color);
}

UINT CAnimationObject::GetDataSize() const
{
    // Added up in 64 bits and capped at the end: 3,000,000,000 and 2,000,000,000 bytes are
    // reported as 4,294,967,295 instead of wrapping.
    quint64 size = CGraphicObject::GetDataSize();
    for (const auto& frame : m_frames)
        if (frame)
            size += frame->GetDataSize();
    return static_cast<UINT>(std::min<quint64>(size, 0xFFFFFFFFu));
}

bool CAnimationObject::CanAcceptDrop(int transferKind) const
{
    return transferKind == kDropPictureFile || transferKind == kDropFormatItem ||
           transferKind == kDropSpecialItem;
}

QString CAnimationObject::MakeImageFileName(UINT number) const
{
    return MakeUniqueFileName(QString::fromLatin1(kImageFilePrefix), number);
}

// ---- Drawing and colour ----

void CAnimationObject::DrawImage(QPainter& painter, const CRect& target, bool allowTransparent, int hueAngle)
{
    // The picture object draws a hued copy of the first frame and leaves the frames as
    // they are, so painting never changes what is stored or published.
    CGraphicObject::DrawImage(painter, target, allowTransparent, hueAngle);
}

void CAnimationObject::ChangeHue(int angle)
{
    // This turns the object's own picture. The frames are turned from their own pictures, and
    // SetFramesFromList then replaces the object's picture with the first of them, so it is not
    // turned twice. Without frames this call's result stands.
    CGraphicObject::ChangeHue(angle);
    std::unique_ptr<CLeadBitmapList> list = MakeBitmapList(false);
    if (!list)
        return;
    bool failed = false;
    {
        // The block ends the progress bar before the frames are rebuilt.
        std::unique_ptr<services::IProgressBar> progress = services::CreateProgressBar(0, list->Count(), 1);
        for (int i = 0; i < list->Count(); ++i) {
            CLeadBitmap copy;
            // Works on a copy of each item and puts it back. The first failure drops the whole
            // list, so m_frames never holds a mix of old and new hues.
            if (list->GetItem(i, copy) != CLeadBitmap::kSuccess ||
                copy.ChangeHue(angle) != CLeadBitmap::kSuccess ||
                list->SetItem(i, copy) != CLeadBitmap::kSuccess) {
                failed = true;
                break;
            }
            if (progress)
                progress->StepIt();
        }
    }
    if (!failed)
        SetFramesFromList(list.get());
}

// ---- Output ----

void CAnimationObject::WriteImageFiles(QString& path, QString& name, bool scaleToDisplay)
{
    // Without frames there is no animation to write; the picture it shows is.
    if (m_frames.empty()) {
        CGraphicObject::WriteImageFiles(path, name, scaleToDisplay);
        return;
    }
    // Frames are scaled only if the caller asks for it, the object is shown reduced and the page's
    // collection flag is not 1. Otherwise they go out in their stored size.
    const IObjectPage* document = GetPage();
    const bool collection = document && document->GetCollectionFlag() == 1;
    const bool resize = scaleToDisplay && IsReduced() && !collection;

    std::unique_ptr<CLeadBitmapList> list = MakeBitmapList(resize);
    std::unique_ptr<CLeadBitmap> bitmap = GetImage();
    // The object's own picture is needed as well: it supplies the global palette, the key colour
    // and, without scaling, the global size.
    if (!list || !bitmap || list->Count() == 0)
        throw CMemoryException();

    LeadSaveOptions options;
    const CSize shown = GetSize();
    options.GlobalWidth = resize ? shown.cx : bitmap->Width();
    options.GlobalHeight = resize ? shown.cy : bitmap->Height();
    // The kit counts plays: 0 endlessly, 1 once (no loop block, which browsers would
    // otherwise read as one repeat).
    options.Loop = m_loop == kLoopContinuously ? 0 : 1;
    // Starts as zeros, so entries that the bitmap's palette does not fill have a defined value.
    std::array<RGBQUAD, 256> palette{};
    bitmap->GetPaletteEntries(0, static_cast<int>(palette.size()), palette.data());
    options.GlobalPalette = QList<RGBQUAD>(palette.begin(), palette.end());
    options.Flags = LeadSaveOptions::kLoop | LeadSaveOptions::kGlobalPalette;
    if (GetTransparencyMode() != 0) {
        options.GlobalColor = bitmap->TranslateColor(*bitmap, GetTransparentColor());
        options.Flags |= LeadSaveOptions::kGlobalColor;
    }

    // Both parameters are also results: name gains the extension, and path turns from the folder
    // into the full path of the file.
    name += QStringLiteral(".GIF");
    path = JoinPath(path, name);
    // The codec does not say why a write failed.
    if (list->Save(path, CLeadBitmap::kFormatGif, 8, 0, &options) != CLeadBitmap::kSuccess)
        throw CFileException::FromLostCause(path);
}

// ---- Copies ----

std::unique_ptr<CFolioObj> CAnimationObject::Clone(bool keepIdentity)
{
    // The new object first gets a unique name and no frames from its constructor. CloneInto then
    // fills it and is told whether to keep the identity.
    auto copy = std::make_unique<CAnimationObject>();
    CloneInto(*copy, keepIdentity);
    return copy;
}
