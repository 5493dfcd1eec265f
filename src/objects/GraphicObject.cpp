#include "objects/GraphicObject.h"

#include "objects/AnimationObject.h"

#include "common/FileUtils.h"
#include "common/ShellUtils.h"
#include "imaging/DIB.h"
#include "imaging/DIBObject.h"
#include "platform/Exceptions.h"
#include "platform/WebPalette.h"

#include <QList>
#include <QLoggingCategory>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

IMPLEMENT_SERIAL(CGraphicObject, CFolioObj)

Q_LOGGING_CATEGORY(lcGraphicObject, "lattica.objects.graphic", QtWarningMsg)

namespace {

// Layout versions of the picture record.
constexpr int kVersionNoOldPictureFields = 17; // below: an old name and two values follow the kind
constexpr int kVersionOptimizedPalettes = 35;  // below: 8-bit pictures get a palette of their own on load

// The fields of an old record's device bitmap, as the bitmap reported them. The bits
// pointer's place holds the number of bytes that follow.
struct DeviceBitmapRecord {
    LONG type = 0;
    LONG width = 0;
    LONG height = 0;
    LONG widthBytes = 0;
    WORD planes = 0;
    WORD bitsPixel = 0;
    DWORD byteCount = 0;
};

[[noreturn]] void ThrowDamaged(const char* what)
{
    throw CArchiveException(CArchiveException::genericException, QString::fromLatin1(what));
}

// The sixteen colours of a 4-bit display.
QList<QRgb> SixteenColorPalette()
{
    static constexpr std::array<QRgb, 16> kColors{
        0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
        0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
    };
    return QList<QRgb>(kColors.begin(), kColors.end());
}

// The pixels of an old record's device bitmap. Its rows are in the display's own format;
// a palette display's colours are not in the record, so 8-bit bits are read against the
// web palette, the one the program's displays were set to.
QImage DeviceBitmapToImage(const DeviceBitmapRecord& rec, const QByteArray& bits)
{
    const int width = rec.width;
    const int height = rec.height;
    const int stride = rec.widthBytes;
    auto row = [&](int y) {
        return reinterpret_cast<const uchar*>(bits.constData()) + std::size_t(y) * stride;
    };
    QImage image;
    switch (rec.bitsPixel) {
    case 1:
        image = QImage(width, height, QImage::Format_Mono);
        if (image.isNull())
            return image;
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), row(y), std::size_t((width + 7) / 8));
        break;
    case 4:
    case 8: {
        image = QImage(width, height, QImage::Format_Indexed8);
        if (image.isNull())
            return image;
        QList<QRgb> table = rec.bitsPixel == 4 ? SixteenColorPalette() : WebPalette216();
        table.resize(rec.bitsPixel == 4 ? 16 : 256, qRgb(0, 0, 0));
        image.setColorTable(table);
        for (int y = 0; y < height; ++y) {
            const uchar* in = row(y);
            uchar* out = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = rec.bitsPixel == 8 ? in[x] : uchar((x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4));
        }
        break;
    }
    case 16:
        image = QImage(width, height, QImage::Format_RGB16); // 5-6-5, little-endian
        if (image.isNull())
            return image;
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), row(y), std::size_t(width) * 2);
        break;
    case 24:
        image = QImage(width, height, QImage::Format_BGR888);
        if (image.isNull())
            return image;
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), row(y), std::size_t(width) * 3);
        break;
    case 32:
        image = QImage(width, height, QImage::Format_RGB32);
        if (image.isNull())
            return image;
        for (int y = 0; y < height; ++y) {
            const uchar* in = row(y);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Blue, green, red and an unused byte.
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(in[4 * x + 2], in[4 * x + 1], in[4 * x]);
        }
        break;
    default:
        break;
    }
    return image;
}

// Reads an old record's device bitmap into a kit bitmap. The byte count must be the one
// the record's own fields give, and the bytes must be there.
std::unique_ptr<CLeadBitmap> ReadDeviceBitmap(CArchive& ar)
{
    DeviceBitmapRecord rec;
    ar >> rec.type >> rec.width >> rec.height >> rec.widthBytes >> rec.planes >> rec.bitsPixel >>
        rec.byteCount;
    const int bpp = rec.bitsPixel;
    if (rec.width <= 0 || rec.height <= 0 || rec.widthBytes <= 0 || rec.planes != 1 ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        ThrowDamaged("damaged device bitmap");
    const quint64 rowBytes = (quint64(rec.width) * quint64(bpp) + 7) / 8;
    const quint64 expected = quint64(rec.height) * quint64(rec.widthBytes) * rec.planes;
    if (quint64(rec.widthBytes) < rowBytes || expected != rec.byteCount)
        ThrowDamaged("damaged device bitmap");
    if (rec.width > CLeadBitmap::kMaxDimension || rec.height > CLeadBitmap::kMaxDimension ||
        qint64(rec.width) * rec.height > CLeadBitmap::kMaxPixels)
        throw CMemoryException();
    const QByteArray bits = ar.ReadBytes(rec.byteCount); // throws when the bytes are not there
    const QImage image = DeviceBitmapToImage(rec, bits);
    if (image.isNull())
        throw CMemoryException();
    auto bitmap = std::make_unique<CLeadBitmap>();
    if (bitmap->FromImage(image, bpp == 4 ? 4 : 0) != CLeadBitmap::kSuccess)
        throw CMemoryException();
    return bitmap;
}

// A status of the kit that means the picture could not be had, not that it is damaged.
bool IsOutOfMemory(int status)
{
    return status == CLeadBitmap::kErrorNoMemory || status == CLeadBitmap::kErrorImageTooLarge;
}

// Bitmap resources are the program's Qt resources under ":/bitmaps", by number.
QImage LoadBitmapResource(int resourceId)
{
    return QImage(QStringLiteral(":/bitmaps/%1.bmp").arg(resourceId));
}

UINT SaturatedSize(quint64 size)
{
    return static_cast<UINT>(std::min<quint64>(size, std::numeric_limits<UINT>::max()));
}

} // namespace

// ---- Construction ----

CGraphicObject::CGraphicObject()
{
    SetName(MakeUniqueName(QString::fromLatin1(kNamePrefix)));
    Init();
}

CGraphicObject::CGraphicObject(const CRect& position, int resourceId) : CFolioObj(position)
{
    SetName(MakeUniqueName(QString::fromLatin1(kNamePrefix)));
    Init();
    if (resourceId == kNoResource)
        return;
    const QImage resource = LoadBitmapResource(resourceId);
    if (resource.isNull())
        return;
    auto attached = std::make_unique<CDIBObject>();
    if (attached->SetHandle(BitmapToDIB(resource)) == CDIBObject::kSetHandleOk)
        CFolioObj::SetDIB(attached.get());
}

CGraphicObject::~CGraphicObject() = default;

// Fresh objects only: what the base record reads (content properties among it) must
// survive every later change of the picture.
void CGraphicObject::Init()
{
    m_nStorageKind = kStorageNone;
    m_pDIBObject.reset();
    m_pKitBitmap.reset();
    m_nImageTableIndex = kNoImageTableEntry;
    m_bKeepKind = 0;
    SetContentProps(CContentProps(0, 0));
}

void CGraphicObject::HoldPicture(std::unique_ptr<CDIBObject> dib, std::unique_ptr<CLeadBitmap> kit)
{
    // Whatever the object held as a file image is not this picture.
    m_storedImage = QByteArray();
    m_storedImageSize = CSize(0, 0);
    m_nStoredImageBits = 0;
    m_bStoredImageFailed = false;
    m_pDIBObject = std::move(dib);
    m_pKitBitmap = std::move(kit);
    m_nStorageKind = m_pDIBObject ? kStorageDIB : (m_pKitBitmap ? kStorageKitBitmap : kStorageNone);
}

void CGraphicObject::DropPictureCaches()
{
    m_pHueCopy.reset();
}

void CGraphicObject::FreeImage()
{
    HoldPicture(nullptr, nullptr);
    m_nImageTableIndex = kNoImageTableEntry;
    DropPictureCaches();
    ResetDrawCache();
    ReleaseDrawObject();
}

// ---- The undecoded file image ----

bool CGraphicObject::KeepUndecoded(const QByteArray& image)
{
    // Only a PNG whose header and leading chunks read is kept: anything else is decoded at
    // once, so it fails (or loads) exactly as it always did.
    LeadFileInfo info;
    if (CLeadBitmap::GetFileInfoMemory(reinterpret_cast<const BYTE*>(image.constData()),
                                       std::size_t(image.size()), info) != CLeadBitmap::kSuccess ||
        info.Format != CLeadBitmap::kFormatPng || info.Width <= 0 || info.Height <= 0 ||
        info.BitsPerPixel <= 0)
        return false;
    HoldPicture(nullptr, nullptr);
    m_storedImage = image;
    m_storedImageSize = CSize(info.Width, info.Height);
    m_nStoredImageBits = info.BitsPerPixel;
    m_nStorageKind = kStorageDIB;
    return true;
}

bool CGraphicObject::DecodeStoredImage() const
{
    if (m_pDIBObject || m_storedImage.isEmpty())
        return true;
    if (m_bStoredImageFailed)
        return false;
    // The same steps as a picture decoded on loading: the file image into the kit, the kit
    // bitmap into a DIB.
    CLeadBitmap bitmap;
    const int status = bitmap.LoadMemory(reinterpret_cast<const BYTE*>(m_storedImage.constData()), 0, 1,
                                         std::size_t(m_storedImage.size()));
    std::unique_ptr<CDIBObject> dib = status == CLeadBitmap::kSuccess ? MakeDIBObject(bitmap) : nullptr;
    if (!dib) {
        m_bStoredImageFailed = true;
        qCWarning(lcGraphicObject).noquote() << "the picture of" << GetName() << "cannot be decoded (status"
                                             << status << "); it is not drawn and is stored as it was read";
        return false;
    }
    // The file image stays: the picture has not changed, and the next save writes it
    // instead of encoding the picture again.
    m_pDIBObject = std::move(dib);
    return true;
}

CDIBObject* CGraphicObject::GetDIBObject() const
{
    DecodeStoredImage();
    return m_pDIBObject.get();
}

// ---- Conversions ----

std::unique_ptr<CLeadBitmap> CGraphicObject::MakeKitBitmap() const
{
    if (m_pKitBitmap)
        return m_pKitBitmap->Clone();
    DecodeStoredImage();
    if (m_pDIBObject && m_pDIBObject->GetHandle()) {
        auto bitmap = std::make_unique<CLeadBitmap>();
        if (bitmap->FromDIB(*m_pDIBObject->GetHandle()) == CLeadBitmap::kSuccess)
            return bitmap;
    }
    return nullptr;
}

std::unique_ptr<CDIBObject> CGraphicObject::MakeDIBObject(const CLeadBitmap& bitmap)
{
    HGLOBAL handle = bitmap.ToDIB();
    if (!handle)
        return nullptr;
    auto dib = std::make_unique<CDIBObject>();
    if (dib->SetHandle(std::move(handle)) != CDIBObject::kSetHandleOk)
        return nullptr;
    return dib;
}

void CGraphicObject::Canonicalise(std::unique_ptr<CDIBObject>& dib)
{
    if (!dib || !dib->GetHandle())
        return;
    CLeadBitmap bitmap;
    if (bitmap.FromDIB(*dib->GetHandle()) != CLeadBitmap::kSuccess)
        return;
    if (std::unique_ptr<CDIBObject> canonical = MakeDIBObject(bitmap))
        dib = std::move(canonical);
}

int CGraphicObject::StoreAsKitBitmap()
{
    if (m_nStorageKind != kStorageDIB)
        return kSuccess;
    std::unique_ptr<CLeadBitmap> bitmap = MakeKitBitmap();
    if (!bitmap)
        return kFailure;
    HoldPicture(nullptr, std::move(bitmap));
    return kSuccess;
}

int CGraphicObject::StoreAsDIB()
{
    // Already a DIB, and one in the kit's form once it is decoded.
    if (HoldsUndecodedImage())
        return m_bStoredImageFailed ? kFailure : kSuccess;
    if (StoreAsKitBitmap() != kSuccess)
        return kFailure;
    if (m_nStorageKind != kStorageKitBitmap)
        return kSuccess;
    std::unique_ptr<CDIBObject> dib = MakeDIBObject(*m_pKitBitmap);
    if (!dib)
        return kFailure;
    HoldPicture(std::move(dib), nullptr);
    return kSuccess;
}

int CGraphicObject::StoreAsDeviceBitmap()
{
    return m_nStorageKind == kStorageNone ? kSuccess : kFailure;
}

int CGraphicObject::ConvertStorage(int kind)
{
    switch (kind) {
    case kStorageDeviceBitmap:
        return StoreAsDeviceBitmap();
    case kStorageDIB:
        return StoreAsDIB();
    case kStorageKitBitmap:
        return StoreAsKitBitmap();
    default:
        return kSuccess;
    }
}

// ---- Taking a picture ----

void CGraphicObject::FitToImage()
{
    const CSize before = GetSize();
    CRect r = GetPosition();
    const bool flipX = r.right < r.left;
    const bool flipY = r.bottom < r.top;
    r.NormalizeRect();
    const CSize natural = GetNaturalSize();
    r.right = r.left + natural.cx;
    r.bottom = r.top + natural.cy;
    if (flipX) {
        const int left = r.left;
        r.left = left + natural.cx;
        r.right = left;
    }
    if (flipY) {
        const int top = r.top;
        r.top = top + natural.cy;
        r.bottom = top;
    }
    // Not a move of the user's: the gesture's saved rectangle stays as it is.
    SetPositionDirect(r);
    if (GetSize() != before)
        ResetDrawCache();
}

int CGraphicObject::SetImage(std::unique_ptr<CLeadBitmap> bitmap)
{
    FreeImage();
    if (!bitmap)
        return kFailure;
    const bool transparent = bitmap->IsTransparent();
    const COLORREF key = bitmap->ResolveColor(bitmap->TransparentColor());
    HoldPicture(nullptr, std::move(bitmap));
    SetTransparencyMode(transparent ? 1 : 0);
    SetTransparentColor(key);
    if (StoreAsDIB() != kSuccess) {
        FreeImage();
        return kFailure;
    }
    FitToImage();
    Invalidate();
    ResetDrawCache();
    return kSuccess;
}

int CGraphicObject::TakeDIB(HGLOBAL dib)
{
    FreeImage();
    auto object = std::make_unique<CDIBObject>();
    if (!dib || object->SetHandle(std::move(dib)) != CDIBObject::kSetHandleOk)
        return kFailure;
    Canonicalise(object);
    HoldPicture(std::move(object), nullptr);
    FitToImage();
    Invalidate();
    ResetDrawCache();
    return kSuccess;
}

int CGraphicObject::SetFromBitmap(const QImage& bitmap)
{
    auto converted = std::make_unique<CLeadBitmap>();
    if (converted->FromDDB(bitmap) != CLeadBitmap::kSuccess) {
        FreeImage();
        return kFailure;
    }
    return SetImage(std::move(converted));
}

int CGraphicObject::SetFromResource(int resourceId)
{
    return SetFromBitmap(LoadBitmapResource(resourceId));
}

int CGraphicObject::CopyImageFrom(const CGraphicObject& other)
{
    if (&other == this)
        return kSuccess;
    int result = kSuccess;
    switch (other.m_nStorageKind) {
    case kStorageDIB:
        // The copy shares the file image; one not decoded yet it decodes when it needs to.
        if (other.HoldsUndecodedImage())
            FreeImage();
        else
            result = TakeDIB(other.m_pDIBObject->CopyHandle());
        if (result == kSuccess && other.KeepsStoredImage()) {
            m_storedImage = other.m_storedImage;
            m_storedImageSize = other.m_storedImageSize;
            m_nStoredImageBits = other.m_nStoredImageBits;
            m_bStoredImageFailed = other.m_bStoredImageFailed;
            if (other.HoldsUndecodedImage()) {
                m_nStorageKind = kStorageDIB;
                FitToImage();
                Invalidate();
                ResetDrawCache();
            }
        }
        break;
    case kStorageKitBitmap:
        result = SetImage(other.m_pKitBitmap->Clone());
        break;
    default:
        FreeImage();
        break;
    }
    if (result != kSuccess) {
        FreeImage();
        return kFailure;
    }
    SetTransparencyMode(other.GetTransparencyMode());
    SetTransparentColor(other.GetTransparentColor());
    return kSuccess;
}

// ---- Reading the picture ----

std::unique_ptr<CLeadBitmap> CGraphicObject::GetImage()
{
    std::unique_ptr<CLeadBitmap> copy = MakeKitBitmap();
    if (!copy)
        return nullptr;
    const COLORREF key = copy->ResolveColor(copy->TranslateColor(*copy, GetTransparentColor()));
    copy->SetTransparent(GetTransparencyMode() != 0);
    copy->SetTransparentColor(key);
    copy->SetBackgroundColor(key);
    copy->SetDisposalMethod(CLeadBitmap::kDisposalBackground);
    return copy;
}

HGLOBAL CGraphicObject::GetDIB() const
{
    DecodeStoredImage();
    if (m_pDIBObject)
        return m_pDIBObject->CopyHandle();
    if (m_pKitBitmap)
        return m_pKitBitmap->ToDIB();
    return nullptr;
}

int CGraphicObject::GetBitsPerPixel() const
{
    if (HoldsUndecodedImage())
        return m_nStoredImageBits;
    if (m_pDIBObject)
        return m_pDIBObject->GetBitCount();
    if (m_pKitBitmap)
        return m_pKitBitmap->BitsPerPixel();
    return 0;
}

CSize CGraphicObject::GetNaturalSize() const
{
    if (HoldsUndecodedImage())
        return m_storedImageSize;
    if (m_pDIBObject)
        return m_pDIBObject->GetSize();
    if (m_pKitBitmap)
        return CSize(m_pKitBitmap->Width(), m_pKitBitmap->Height());
    return CSize(0, 0);
}

bool CGraphicObject::HasImage() const
{
    return m_nStorageKind != kStorageNone;
}

bool CGraphicObject::IsSameImage(const CFolioObj* other) const
{
    const auto* picture = dynamic_cast<const CGraphicObject*>(other);
    if (!picture)
        return false;
    // An animation's file is an animated GIF: a still picture never shares it, even when
    // it shows the same first frame.
    if ((dynamic_cast<const CAnimationObject*>(this) != nullptr) !=
        (dynamic_cast<const CAnimationObject*>(other) != nullptr))
        return false;
    if (GetTransparencyMode() != picture->GetTransparencyMode())
        return false;
    if (GetTransparencyMode() != 0 && GetTransparentColor() != picture->GetTransparentColor())
        return false;
    if (m_nStorageKind != picture->m_nStorageKind)
        return false;
    if (m_nStorageKind == kStorageNone)
        return true;
    if (m_nStorageKind != kStorageDIB)
        return false;
    // The same file image decodes into the same DIB.
    if (KeepsStoredImage() && picture->KeepsStoredImage() && m_storedImage == picture->m_storedImage)
        return true;
    if (!DecodeStoredImage() || !picture->DecodeStoredImage())
        return false;
    const CGlobalBlock* mine = m_pDIBObject->GetHandle();
    const CGlobalBlock* theirs = picture->m_pDIBObject->GetHandle();
    if (!mine || !theirs)
        return false;
    const DWORD size = m_pDIBObject->GetDIBSize();
    if (size != picture->m_pDIBObject->GetDIBSize() || size > mine->Size() || size > theirs->Size())
        return false;
    return CompareBytes(mine->Data(), theirs->Data(), size);
}

UINT CGraphicObject::GetDataSize() const
{
    quint64 size = CFolioObj::GetDataSize();
    if (m_pDIBObject)
        size += m_pDIBObject->GetDIBSize();
    else if (m_pKitBitmap)
        size += m_pKitBitmap->DataSize();
    size += static_cast<quint64>(m_storedImage.size());
    if (const CLeadBitmap* copy = GetDrawObject())
        size += copy->DataSize();
    if (m_pHueCopy && m_pHueCopy->bitmap)
        size += m_pHueCopy->bitmap->DataSize() + static_cast<quint64>(m_pHueCopy->masked.GetMemorySize());
    return SaturatedSize(size);
}

// ---- Changing the picture ----

int CGraphicObject::ReplaceImage(const CLeadBitmap& bitmap, bool optimise)
{
    // The picture the object holds, whatever its kind says about having one for the
    // build (an HTML object's placeholder is replaced too).
    if (!CGraphicObject::HasImage())
        return kFailure;
    auto copy = std::make_unique<CLeadBitmap>();
    if (copy->Copy(bitmap) != CLeadBitmap::kSuccess)
        return kFailure;
    COLORREF key = GetTransparentColor();
    if (optimise) {
        copy->OptimizePalette();
        key = copy->ResolveColor(copy->TransparentColor());
    }
    Invalidate();
    if (m_nStorageKind == kStorageDIB) {
        std::unique_ptr<CDIBObject> dib = MakeDIBObject(*copy);
        if (!dib)
            return kFailure;
        HoldPicture(std::move(dib), nullptr);
    } else {
        HoldPicture(nullptr, std::move(copy));
    }
    if (optimise)
        SetTransparentColor(key);
    DropPictureCaches();
    ResetDrawCache();
    ReleaseDrawObject();
    Invalidate();
    return kSuccess;
}

void CGraphicObject::SetDIB(HGLOBAL dib)
{
    if (!dib)
        return;
    auto object = std::make_unique<CDIBObject>();
    if (object->SetHandle(std::move(dib)) != CDIBObject::kSetHandleOk)
        return;
    Canonicalise(object);
    const bool wasKit = m_nStorageKind == kStorageKitBitmap;
    Invalidate();
    HoldPicture(std::move(object), nullptr);
    if (wasKit)
        StoreAsKitBitmap();
    FitToImage();
    DropPictureCaches();
    ResetDrawCache();
    ReleaseDrawObject();
    Invalidate();
}

void CGraphicObject::SetTransparentColor(COLORREF color)
{
    DropPictureCaches();
    CFolioObj::SetTransparentColor(color);
}

void CGraphicObject::MoveTo(const CRect& rect)
{
    const CSize before = GetSize();
    CFolioObj::MoveTo(rect);
    if (GetSize() != before)
        ResetDrawCache();
}

// ---- Storage ----

void CGraphicObject::Serialize(CArchive& ar)
{
    CFolioObj::Serialize(ar);
    if (ar.IsStoring()) {
        int kind = m_nStorageKind;
        if (!m_bKeepKind && kind != kStorageNone) {
            const IObjectPage* document = GetPage();
            kind = document && document->GetCollectionFlag() == 1 ? kStorageDIB : kStorageKitBitmap;
        }
        // The picture's part is made before anything of it is written, so a picture that
        // cannot be stored throws before its record begins.
        CArchive picture(CArchive::store);
        // A picture not decoded since it was read goes back as the same PNG bytes: into a
        // page, into a copy, and anywhere when it cannot be decoded (it stays as it was).
        if (kind != kStorageNone && KeepsStoredImage() &&
            (kind == kStorageKitBitmap || m_bKeepKind || !DecodeStoredImage())) {
            kind = kStorageKitBitmap;
            picture << static_cast<DWORD>(m_storedImage.size());
            picture.Write(m_storedImage);
        } else if (kind == kStorageDIB) {
            std::unique_ptr<CDIBObject> converted;
            CDIBObject* dib = m_pDIBObject.get();
            if (!dib) {
                if (std::unique_ptr<CLeadBitmap> bitmap = MakeKitBitmap())
                    converted = MakeDIBObject(*bitmap);
                dib = converted.get();
            }
            if (!dib)
                throw CMemoryException();
            dib->Serialize(picture);
        } else if (kind == kStorageKitBitmap) {
            std::unique_ptr<CLeadBitmap> converted;
            const CLeadBitmap* bitmap = m_pKitBitmap.get();
            if (!bitmap) {
                converted = MakeKitBitmap();
                bitmap = converted.get();
            }
            if (!bitmap)
                throw CMemoryException();
            int status = CLeadBitmap::kErrorFailure;
            const QByteArray image = bitmap->SaveToBytes(kStoredImageFormat, 0, kStoredImageQuality, &status);
            if (status != CLeadBitmap::kSuccess || image.isEmpty())
                throw CMemoryException();
            picture << static_cast<DWORD>(image.size());
            picture.Write(image);
        }
        ar << static_cast<DWORD>(kind);
        ar.Write(picture.GetBuffer());
        return;
    }

    const int version = ar.GetVersion();
    DWORD kind = 0;
    ar >> kind;
    if (version < kVersionNoOldPictureFields) {
        QString oldName;
        DWORD oldValue1 = 0;
        DWORD oldValue2 = 0;
        ar >> oldName >> oldValue1 >> oldValue2;
    }
    FreeImage();
    ReadPicture(ar, kind, version);

    // Older pages kept 8-bit pictures with the palette they were reduced to for the screen.
    if (version < kVersionOptimizedPalettes && GetBitsPerPixel() == 8 && StoreAsKitBitmap() == kSuccess) {
        const bool keyed = m_pKitBitmap->IsTransparent();
        if (m_pKitBitmap->OptimizePalette() == CLeadBitmap::kSuccess && keyed)
            SetTransparentColor(m_pKitBitmap->ResolveColor(m_pKitBitmap->TransparentColor()));
    }
    StoreAsDIB();
}

void CGraphicObject::ReadPicture(CArchive& ar, DWORD kind, int version)
{
    switch (kind) {
    case kStorageNone:
        return;
    case kStorageDeviceBitmap:
        HoldPicture(nullptr, ReadDeviceBitmap(ar));
        return;
    case kStorageDIB: {
        auto dib = std::make_unique<CDIBObject>();
        dib->Serialize(ar);
        HoldPicture(std::move(dib), nullptr);
        return;
    }
    case kStorageKitBitmap: {
        DWORD length = 0;
        ar >> length;
        const QByteArray image = ar.ReadBytes(length); // throws when the bytes are not there
        // Decoded when first needed, except in older pages, whose 8-bit pictures are
        // changed on loading.
        if (version >= kVersionOptimizedPalettes && KeepUndecoded(image))
            return;
        auto bitmap = std::make_unique<CLeadBitmap>();
        const int status = bitmap->LoadMemory(reinterpret_cast<const BYTE*>(image.constData()), 0, 1,
                                              std::size_t(image.size()));
        if (status != CLeadBitmap::kSuccess) {
            if (IsOutOfMemory(status))
                throw CMemoryException();
            ThrowDamaged("damaged picture");
        }
        HoldPicture(nullptr, std::move(bitmap));
        return;
    }
    default:
        ThrowDamaged("unknown picture storage kind");
    }
}

// ---- Copies ----

void CGraphicObject::CloneInto(CGraphicObject& copy, bool keepIdentity)
{
    // The copy holds the picture in the same kind as this object, whatever the page.
    struct KeepKind {
        int& flag;
        explicit KeepKind(int& f) : flag(f) { flag = 1; }
        ~KeepKind() { flag = 0; }
        KeepKind(const KeepKind&) = delete;
        KeepKind& operator=(const KeepKind&) = delete;
    } keep(m_bKeepKind);
    CopyThroughMemoryInto(copy);
    if (!keepIdentity)
        copy.TakeNewIdentity(false);
}

std::unique_ptr<CFolioObj> CGraphicObject::Clone(bool keepIdentity)
{
    auto copy = std::make_unique<CGraphicObject>(GetPosition());
    CloneInto(*copy, keepIdentity);
    return copy;
}

std::unique_ptr<CFolioObj> CGraphicObject::GetAsGraphic()
{
    return Clone(true);
}

// ---- Properties and files ----

UINT CGraphicObject::GetPropertiesTitleId() const
{
    return kPropertiesTitle;
}

QString CGraphicObject::MakeImageFileName(UINT number) const
{
    return MakeUniqueFileName(QString::fromLatin1(kImageFilePrefix), number);
}
