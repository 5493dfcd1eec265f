// Text that HTML cannot show (a face without a generic family, a size above 36 points
// on an HTML 3.2 page, or the render mode that always asks for it) is published as a
// picture of itself: the text drawn as the object draws itself into a bitmap of the
// object's size on its transparent colour, made a transparent picture object, with the
// text's links as the picture's image map. The bitmap is made in memory, so a closed
// window or a headless build makes the same picture.
#include "text/TextObject.h"

#include "imaging/ImageCodecs.h"
#include "objects/GraphicObject.h"
#include "objects/LinkMap.h"
#include "platform/ColorRef.h"
#include "platform/Exceptions.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"

#include <QImage>
#include <QPainter>

namespace {

// 96 dots per inch in dots per metre: the page's resolution.
constexpr int kDotsPerMetre96 = 3780;

// Whether a character's run cannot be shown as HTML text (html40 false: on an HTML 3.2
// page).
bool HasUnrepresentableRun(const CRichTextEngine& engine, bool html40)
{
    const int length = engine.GetTextLength();
    CTextRunStyle run;
    CTextRunStyle next;
    // Every character, the last one too: one large last letter is as large as any other.
    for (int i = 0; i < length; ++i) {
        CHARFORMAT cf;
        cf.dwMask = CFM_ALL;
        engine.GetCharFormat(i, i + 1, cf);
        if (i == 0) {
            run.Set(cf, nullptr, 0);
            if (!run.IsHTMLRepresentable(html40))
                return true;
            continue;
        }
        next.Set(cf, nullptr, 0);
        if (next.Compare(run) & CTextRunStyle::kDiffersInCharacter) {
            if (!next.IsHTMLRepresentable(html40))
                return true;
            run = next;
        }
    }
    return false;
}

} // namespace

bool CTextObject::NeedsGraphic(bool html40) const
{
    if (m_nRenderMode == kRenderPicture)
        return true;
    // Reading the formats needs the laid-out text; realising changes no content.
    auto* self = const_cast<CTextObject*>(this);
    if (m_bHasRtfBlock)
        self->Realize(m_pEditCtrl != nullptr);
    if (!m_pEditCtrl)
        return false;
    const CRichTextEngine& engine = *m_pEditCtrl;
    // The verdict holds until the text or a format changes.
    if (m_graphicVerdictRevision != engine.GetRevision()) {
        m_graphicVerdicts = {};
        m_graphicVerdictRevision = engine.GetRevision();
    }
    std::optional<bool>& verdict = m_graphicVerdicts[html40 ? 1 : 0];
    if (!verdict)
        verdict = HasUnrepresentableRun(engine, html40);
    return *verdict;
}

bool CTextObject::IsTooLargeForPicture() const
{
    // A picture is never sized by what a file says beyond what any picture may be.
    CRect rect = GetPosition();
    rect.NormalizeRect();
    return !rect.IsRectEmpty() && !imaging::SizeAllowed(rect.Width(), rect.Height());
}

std::unique_ptr<CFolioObj> CTextObject::GetOutputPicture()
{
    if (IsTooLargeForPicture())
        throw CMemoryException();
    return GetAsGraphic();
}

std::unique_ptr<CFolioObj> CTextObject::GetAsGraphic()
{
    if (m_bHasRtfBlock)
        Realize(m_pEditCtrl != nullptr);
    if (!m_pEditCtrl)
        return nullptr;
    CRect rect = GetPosition();
    rect.NormalizeRect();
    if (rect.IsRectEmpty() || IsTooLargeForPicture())
        return nullptr;
    QImage bitmap(rect.Width(), rect.Height(), QImage::Format_RGB32);
    if (bitmap.isNull())
        return nullptr;
    bitmap.setDotsPerMeterX(kDotsPerMetre96);
    bitmap.setDotsPerMeterY(kDotsPerMetre96);
    bitmap.fill(ToQColor(GetTransparentColor()));
    {
        QPainter painter(&bitmap);
        if (!painter.isActive())
            return nullptr;
        const CRect area(0, 0, rect.Width(), rect.Height());
        if (HasFillColor())
            painter.fillRect(area.ToQRect(), ToQColor(GetFillColor()));
        DrawScaled(painter, area);
    }
    auto picture = std::make_unique<CGraphicObject>(rect);
    if (picture->SetFromBitmap(bitmap) != CGraphicObject::kSuccess)
        return nullptr;
    picture->MoveTo(rect);
    picture->SetTransparentColor(GetTransparentColor());
    picture->SetTransparencyMode(1);
    picture->SetDocument(GetPage());
    if (m_pLinkMgr) {
        std::vector<std::unique_ptr<CFolioObj>> spots = m_pLinkMgr->CreateImageMapHotSpots(0, 0);
        if (!spots.empty()) {
            auto map = std::make_unique<CLinkMap>(rect.Width(), rect.Height());
            for (std::unique_ptr<CFolioObj>& spot : spots)
                map->AddHotSpots(spot);
            picture->SetLinkMap(std::move(map));
        }
    }
    return picture;
}
