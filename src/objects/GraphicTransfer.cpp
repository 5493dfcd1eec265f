// The picture's answers to the world around it: its links, the drops and pastes it takes,
// the hue change of the galleries, and what dragging it out of a gallery carries.
#include "objects/GraphicObject.h"

#include "common/FileUtils.h"
#include "objects/HyperLink.h"
#include "objects/TransferServices.h"
#include "platform/GlobalBlock.h"

#include <QImage>
#include <QMimeData>
#include <algorithm>
#include <cstring>

namespace {

// Transfer kinds a picture takes when dropped on: a picture file, a format item, a page
// template and a special item.
constexpr int kAcceptedDrops[] = {3, 4, 5, 7};
// The content kind of the tab that shows the user's own collection, whose remote names
// are whole paths.
constexpr int kOwnCollectionKind = 6;

constexpr QLatin1String kBmpMime("image/bmp");

} // namespace

int CGraphicObject::HasHyperlinks(bool countDisabled) const
{
    const CHyperLink* link = GetLink();
    if (!link || (GetLinkFlag() == 0 && !countDisabled))
        return 0;
    return link->ResolveHref(CHyperLink::kDisplay).isEmpty() ? 0 : 1;
}

bool CGraphicObject::CanAcceptDrop(int transferKind) const
{
    return std::find(std::begin(kAcceptedDrops), std::end(kAcceptedDrops), transferKind) !=
           std::end(kAcceptedDrops);
}

void CGraphicObject::ChangeHue(int angle)
{
    if (angle == 0)
        return;
    std::unique_ptr<CLeadBitmap> copy = GetImage();
    // The kit takes the angle as it is, also beyond a full turn.
    if (copy && copy->ChangeHue(angle) == CLeadBitmap::kSuccess)
        ReplaceImage(*copy, true);
}

bool CGraphicObject::CanPaste(const QMimeData* data)
{
    return data && (data->hasFormat(kBmpMime) || data->hasImage());
}

bool CGraphicObject::PasteFrom(const QMimeData* data)
{
    if (!data)
        return false;
    if (data->hasFormat(kBmpMime)) {
        const QByteArray bytes = data->data(kBmpMime);
        // Other programs offer a BMP file; ours may offer the packed DIB alone.
        if (bytes.startsWith("BM")) {
            auto bitmap = std::make_unique<CLeadBitmap>();
            if (bitmap->LoadMemory(reinterpret_cast<const BYTE*>(bytes.constData()), 0, 1,
                                   static_cast<std::size_t>(bytes.size())) != CLeadBitmap::kSuccess) {
                FreeImage();
                return false;
            }
            return SetImage(std::move(bitmap)) == kSuccess;
        }
        HGLOBAL dib = GlobalAllocBlock(static_cast<std::size_t>(bytes.size()));
        if (!dib || bytes.isEmpty()) {
            FreeImage();
            return false;
        }
        std::memcpy(dib->Data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return TakeDIB(std::move(dib)) == kSuccess;
    }
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (image.isNull()) {
            FreeImage();
            return false;
        }
        return SetFromBitmap(image) == kSuccess;
    }
    return false;
}

std::unique_ptr<IDataSource> CGraphicObject::CreateDataSource(const CBrowserTabInfo* tab, int extra)
{
    transfer_services::IDataSourceMakers& makers = transfer_services::Makers();
    const GalleryKeyword parsed = ParseGalleryKeyword(GetWizardType());
    if (!parsed.keyword.isEmpty()) {
        if (auto source =
                makers.MakeFormatTransfer(tab, GetRemoteFileRect(), parsed.keyword, parsed.argument))
            return source;
        if (auto source = makers.MakeSpecialItemTransfer(parsed.keyword, parsed.argument, *this))
            return source;
        if (auto source = makers.MakeEffectTransfer(parsed.keyword, parsed.argument))
            return source;
        if (auto source = makers.MakePageTemplateTransfer(tab, parsed.keyword, parsed.argument))
            return source;
        // A keyword that no kind of item takes, such as a template button's "BUTTON1 Home",
        // names the item without changing what it is: it travels as a plain item.
    }
    if (!GetRemoteFileName().isEmpty()) {
        const QString path = makers.GetTabContentKind(tab) == kOwnCollectionKind
                                 ? GetRemoteFileName()
                                 : JoinPath(makers.GetTabFolder(tab), GetRemoteFileName());
        return makers.MakePictureFileTransfer(tab, GetRemoteFileRect(), path, extra);
    }
    return makers.MakeObjectTransfer(tab, GetBounds(false), *this, extra);
}
