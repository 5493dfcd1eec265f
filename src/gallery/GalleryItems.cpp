/*
 * Turns the gallery's format items, each a key with a value, into drag data and applies them when
 * they land on a page. Install hands two stateless objects to service slots: one makes data
 * sources for drags, the other passes a drop to ApplyDroppedItem, which picks its branch by the
 * key. A colour drop first asks PickSwatchColor, then becomes a background action or a picture
 * drawn by PaintSwatch, which also draws the style thumbnails. The last chosen colour is shared by
 * all swatches and outlives a single drop. Background colours, and font changes to existing text,
 * go through the page's undo history and are refused when it has none.
 */
#include "gallery/GalleryItems.h"
#include "gallery/PageWizard.h"

#include "documents/FolioDoc.h"
#include "editor/ActionGroup.h"
#include "editor/EditorShell.h"
#include "editor/FormatDrop.h"
#include "editor/InsertPictures.h"
#include "editor/KeyState.h"
#include "editor/ObjectActions.h"
#include "editor/PageSelection.h"
#include "editor/SpecialEffects.h"
#include "editor/SpecialItemDrop.h"
#include "editor/TextCreation.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "gallery/BrowserTabInfo.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"
#include "objects/TransferServices.h"
#include "platform/ServiceSlot.h"
#include "platform/StringTable.h"
#include "text/FontCatalog.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <QPainter>
#include <vector>

namespace gallery_items {

namespace {

constexpr int kTransparentBitmap = 1;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRedKey = RGB(255, 0, 0);

// Changes when the colour dialog is confirmed or SetLastSwatchColor is called; PickSwatchColor
// reuses it while Ctrl is held.
COLORREF g_lastSwatchColor = kBlack;
CServiceSlot<IAlphabetText> g_alphabet;

// COLORREF and QRgb keep red and blue in opposite byte places, so the value is rebuilt channel by
// channel: RGB(0x33, 0x66, 0xCC) is 0x00CC6633 as a COLORREF and 0xFF3366CC as a QRgb.
QRgb ToRgb(COLORREF color)
{
    return qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

// PaintSwatch relies on this exact list: past this test it tells the four names apart by their
// OUTLINE start and FILLET end alone.
bool IsRoundedStyle(const QString& style)
{
    return style.compare(QLatin1String("ROUNDED"), Qt::CaseInsensitive) == 0 ||
           style.compare(QLatin1String("OUTLINEROUNDED"), Qt::CaseInsensitive) == 0 ||
           style.compare(QLatin1String("FILLET"), Qt::CaseInsensitive) == 0 ||
           style.compare(QLatin1String("OUTLINEFILLET"), Qt::CaseInsensitive) == 0;
}

bool IsStyle(const QString& style, const char* name)
{
    return style.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Fills the 4-connected area around the start that is not the border colour.
void FloodFill(QImage& image, QPoint start, QRgb border, QRgb fill)
{
    if (!image.rect().contains(start))
        return;
    std::vector<QPoint> stack{start};
    // The marks are what ends the fill. An outline style fills with white, which need not be the
    // border colour, so filled pixels would otherwise be taken up again without end.
    std::vector<bool> seen(static_cast<std::size_t>(image.width() * image.height()), false);
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        // Neighbours are pushed unchecked and dropped here, before the index is computed: x = -1
        // on row 1 would otherwise name the last pixel of row 0.
        if (!image.rect().contains(p))
            continue;
        const auto index = static_cast<std::size_t>(p.y() * image.width() + p.x());
        // The alpha byte is masked off, so the colour alone decides what counts as border.
        if (seen[index] || (image.pixel(p) & 0xFFFFFF) == (border & 0xFFFFFF))
            continue;
        seen[index] = true;
        image.setPixel(p, fill);
        stack.push_back({p.x() + 1, p.y()});
        stack.push_back({p.x() - 1, p.y()});
        stack.push_back({p.x(), p.y() + 1});
        stack.push_back({p.x(), p.y() - 1});
    }
}

// The colour with its brightness changed by the kit (a one-pixel picture).
COLORREF StepBrightness(COLORREF color, int amount)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.setPixel(0, 0, ToRgb(color));
    CLeadBitmap bitmap;
    // When the kit fails, the colour comes back unchanged, so a caller cannot count on the shade
    // having moved.
    if (bitmap.FromDDB(pixel) != CLeadBitmap::kSuccess ||
        bitmap.ChangeBrightness(amount) != CLeadBitmap::kSuccess)
        return color;
    const QRgb out = bitmap.Image().pixel(0, 0);
    return RGB(qRed(out), qGreen(out), qBlue(out));
}

// Runs from 0 for black to 765 for white. Ramp compares it with three times a channel threshold,
// at first 3 * 204 = 612 for highlights and 3 * 51 = 153 for shadows.
int Sum(COLORREF color)
{
    return GetRValue(color) + GetGValue(color) + GetBValue(color);
}

// Shades stepped from the colour until one passes the threshold; a pass that collects
// fewer than three starts again with a smaller step and a threshold nearer the end.
std::vector<COLORREF> Ramp(COLORREF color, bool brighter)
{
    // Integer division takes the step through 150, 112, 84, 63, 47, 35, 26 and 19; the next value,
    // 14, ends the search, so there are at most eight passes.
    int step = 150;
    int threshold = brighter ? 204 : 51;
    std::vector<COLORREF> ramp;
    while (step >= 15) {
        ramp.clear();
        COLORREF shade = color;
        // The cap ends a pass whose shade stops moving before it reaches the threshold. Such a
        // pass holds 100 shades and is returned like any other long enough one.
        for (int i = 0; i < 100; ++i) {
            shade = StepBrightness(shade, brighter ? step : -step);
            ramp.push_back(shade);
            if (brighter ? Sum(shade) >= 3 * threshold : Sum(shade) <= 3 * threshold)
                break;
        }
        if (ramp.size() >= 3)
            return ramp;
        ramp.clear();
        step = step * 3 / 4;
        // The threshold moves halfway to its end of the range: 204, 229, 242 for highlights and
        // 51, 25, 12 for shadows. Together with the smaller step this leaves room for more shades.
        threshold = brighter ? threshold + (255 - threshold) / 2 : threshold / 2;
    }
    // The last short pass was cleared, so the result is empty here and RingShade falls back for
    // all three rings.
    return ramp;
}

// The ring's shade counted from the last one collected, or the fall-back.
COLORREF RingShade(const std::vector<COLORREF>& ramp, int ring, COLORREF fallback)
{
    // With five shades, ring 0 takes index 4, ring 1 index 3 and ring 2 index 2, so the shade
    // furthest from the colour lies on the outer edge. An empty ramp gives a negative index.
    const int index = static_cast<int>(ramp.size()) - 1 - ring;
    return index >= 0 ? ramp[static_cast<std::size_t>(index)] : fallback;
}

void Paint3D(QImage& image, COLORREF color)
{
    image.fill(ToRgb(color));
    const std::vector<COLORREF> highlights = Ramp(color, true);
    const std::vector<COLORREF> shadows = Ramp(color, false);
    static constexpr COLORREF kLightFallback[] = {RGB(255, 255, 255), RGB(0xCC, 0xCC, 0xCC),
                                                  RGB(0x99, 0x99, 0x99)};
    static constexpr COLORREF kDarkFallback[] = {RGB(0, 0, 0), RGB(0x33, 0x33, 0x33), RGB(0x66, 0x66, 0x66)};
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QRect r = image.rect();
    // A ring takes two pixels off both dimensions, so a 3 x 3 image ends after two rings instead
    // of going on with a negative size.
    for (int ring = 0; ring < 3 && r.width() > 0 && r.height() > 0; ++ring) {
        const QColor light(ToRgb(RingShade(highlights, ring, kLightFallback[ring])));
        const QColor dark(ToRgb(RingShade(shadows, ring, kDarkFallback[ring])));
        const int x = r.x(), y = r.y(), cx = r.width(), cy = r.height();
        // The light edges stop one pixel short, which leaves the top-right and bottom-left corners
        // to the dark ones. On a 100 x 25 swatch the first ring lights x 0 to 98 of the top row
        // and darkens column 99 and row 24.
        painter.fillRect(x, y, cx - 1, 1, light);
        painter.fillRect(x, y, 1, cy - 1, light);
        painter.fillRect(x + cx - 1, y, 1, cy, dark);
        painter.fillRect(x, y + cy - 1, cx, 1, dark);
        r.adjust(1, 1, -1, -1);
    }
}

// Builds the data sources for gallery drags. The methods that take a tab accept null: the content
// kind is then 0, the folder empty and the content properties null.
class CGalleryMakers : public transfer_services::IDataSourceMakers {
  public:
    int GetTabContentKind(const CBrowserTabInfo* tab) const override
    {
        return tab ? tab->GetContentPropsInfo().GetCategory() : 0;
    }
    QString GetTabFolder(const CBrowserTabInfo* tab) const override
    {
        return tab ? tab->GetContentPathInfo() : QString();
    }
    std::unique_ptr<IDataSource> MakeFormatTransfer(const CBrowserTabInfo* tab, const CRect& remoteRect,
                                                    const QString& keyword, const QString& argument) override
    {
        return CreateFormatTransfer(tab ? &tab->GetContentPropsInfo() : nullptr, remoteRect, keyword,
                                    argument);
    }
    std::unique_ptr<IDataSource> MakeSpecialItemTransfer(const QString& keyword, const QString& argument,
                                                         CFolioObj& object) override
    {
        return IsSpecialItemKeyword(keyword, argument, object);
    }
    std::unique_ptr<IDataSource> MakeEffectTransfer(const QString& keyword, const QString& argument) override
    {
        std::unique_ptr<CEffectTransferData> item = special_effects::MakeEffectItem(keyword, argument);
        return item ? std::make_unique<CMimeDataSource>(item->MakeMimeData()) : nullptr;
    }
    std::unique_ptr<IDataSource> MakePageTemplateTransfer(const CBrowserTabInfo* tab, const QString& keyword,
                                                          const QString& argument) override
    {
        return page_wizard::MakePageTemplateTransfer(keyword, GetTabFolder(tab), argument);
    }
    std::unique_ptr<IDataSource> MakePictureFileTransfer(const CBrowserTabInfo* tab, const CRect& remoteRect,
                                                         const QString& path, int extra) override
    {
        CPictureTransferData item(tab ? &tab->GetContentPropsInfo() : nullptr, remoteRect, path,
                                  static_cast<DWORD>(extra));
        // The picture goes to the clipboard as well as into the drag source; MakeObjectTransfer
        // fills the source alone.
        item.CopyToClipboard();
        return std::make_unique<CMimeDataSource>(item.MakeMimeData());
    }
    std::unique_ptr<IDataSource> MakeObjectTransfer(const CBrowserTabInfo* tab, const CRect& bounds,
                                                    CFolioObj& object, int extra) override
    {
        CObjectTransferData item(tab ? &tab->GetContentPropsInfo() : nullptr, bounds, &object,
                                 static_cast<DWORD>(extra));
        return std::make_unique<CMimeDataSource>(item.MakeMimeData());
    }
};

class CGalleryFormatDrop : public IFormatDrop {
  public:
    bool ApplyDroppedItem(CTransferData& item, CPageSelection& selection, const CPoint& at) override
    {
        // The namespace must be spelled out: the bare name would find this method and call it
        // again without end.
        return gallery_items::ApplyDroppedItem(item, selection, at);
    }
};

// The slots receive plain pointers to these two objects, so they must outlive their installation;
// static lifetime sees to that until Uninstall clears the slots.
CGalleryMakers g_makers;
CGalleryFormatDrop g_formatDrop;

// Takes over the action. Without a history it is destroyed unused, together with an object it may
// hold, and the result is false. The true flag has the history carry out the action as it records
// it, unlike the group in ApplyFont.
bool AddToHistory(CFolioDoc& page, std::unique_ptr<CUndoAction> action)
{
    CUndoManager* history = CUndoManager::Of(page);
    if (!history)
        return false;
    return history->AddAction(std::move(action), true);
}

// Gives the font to the text under the point, or makes a new text there when the spot is empty or
// holds something else. The selection must have a document, which ApplyDroppedItem has checked.
bool ApplyFont(CTransferData& item, CPageSelection& selection, const CPoint& at)
{
    CFolioDoc& page = *selection.GetDocument();
    const QString spec = item.GetString(1);
    CFolioObj* target = page.ObjectAt(at, false);
    if (auto* text = dynamic_cast<CTextObject*>(target)) {
        // Only the face changes: of every selected text object as one step when the
        // target is selected, else of the target's whole text.
        CTextFormat format(CTextFormat::kFace);
        format.SetFace(ParseFontSpec(spec).GetFace(), CTextFormat::kKnown);
        // The history is looked up before a face is set, so a page without one stays as it was
        // instead of changing with no undo step.
        CUndoManager* history = CUndoManager::Of(page);
        if (!history)
            return false;
        auto group = std::make_unique<CActionGroup>(&page, LoadString(CTextObject::kTextStyleNameId));
        if (selection.IsSelected(text)) {
            // Loops over a copy of the list, so a selection that changes during the formatting
            // cannot upset the loop. Selected objects that are not text are skipped.
            for (CFolioObj* object : std::vector<CFolioObj*>(selection.GetList().items))
                if (auto* selected = dynamic_cast<CTextObject*>(object))
                    selected->ApplyTextFormat(group.get(), format, true);
        } else {
            text->ApplyTextFormat(group.get(), format, true);
        }
        // An empty group means that no change was collected, so no blank step enters the history.
        if (group->GetCount() == 0)
            return false;
        // The faces are set already: the group is recorded, not done again.
        return history->AddAction(std::move(group), false);
    }
    const CRect rect = item.GetRect();
    // Width and height fall back separately, so an item with an empty rectangle still makes a text
    // of usable size.
    const int width = rect.Width() > 0 ? rect.Width() : 200;
    const int height = rect.Height() > 0 ? rect.Height() : CTextObject::kDefaultHeight;
    // On a page view the new text is selected and ready for typing.
    if (auto* view = dynamic_cast<ITextCreationView*>(selection.GetHost()))
        return text_creation::AddTextObjectWithFont(*view, at, CSize(width, height), true, spec);
    auto text = std::make_unique<CTextObject>(CRect(at.x, at.y, at.x + width, at.y + height));
    text->SetDocument(&page);
    text->CreateEditControl(nullptr, at.x, at.y, width, height, &spec);
    // Without an edit control the drop fails here, and the new text is freed before it reaches the
    // history.
    if (!text->GetEditCtrl())
        return false;
    text->SetContentProps(CContentProps(kContentText, 0));
    return AddToHistory(page,
                        std::make_unique<CAddObjectAction>(std::move(text), LoadString(kAddTextString)));
}

} // namespace

std::unique_ptr<IDataSource> CreateFormatTransfer(const CContentProps* props, const CRect& rect,
                                                  const QString& key, const QString& value)
{
    if (!::IsFormatKey(key))
        return nullptr;
    CFormatTransferData item(props, rect, key, value);
    return std::make_unique<CMimeDataSource>(item.MakeMimeData());
}

bool IsColorSwatch(const CTransferData& item)
{
    // Keys are compared with case, unlike the frame styles.
    return item.GetString(0) == QLatin1String(kColorKey);
}

QString GetTransferFontSpec(const QMimeData* data)
{
    std::unique_ptr<CTransferData> item = CreateTransferData(data);
    // String 0 is the key and string 1 its value, so the key is checked before the value is taken
    // for a font description.
    if (!item || item->GetContentType() != transfer_type::kObject || item->GetKind() != 4 ||
        item->GetString(0) != QLatin1String(kFontKey))
        return {};
    return item->GetString(1);
}

bool IsTransferFontSpecEmpty(const QMimeData* data)
{
    // True both when the data carries no font item and when the item's description is empty; the
    // two cannot be told apart here.
    return GetTransferFontSpec(data).isEmpty();
}

COLORREF GetLastSwatchColor()
{
    return g_lastSwatchColor;
}

void SetLastSwatchColor(COLORREF color)
{
    g_lastSwatchColor = color;
}

bool PickSwatchColor(COLORREF& color)
{
    if (IsKeyDown(Qt::Key_Control)) {
        color = g_lastSwatchColor;
        return true;
    }
    // The dialog works on a copy, so a cancel leaves the stored colour and the caller's colour
    // untouched.
    COLORREF chosen = g_lastSwatchColor;
    if (!services::EditorShell().ChooseColor(chosen))
        return false;
    g_lastSwatchColor = chosen;
    color = chosen;
    return true;
}

CSize SwatchSize(const CContentProps& props)
{
    return props.IsKind(kContentButtons) ? CSize(100, 25) : CSize(100, 100);
}

SwatchBitmap PaintSwatch(const QString& style, COLORREF color, CSize size)
{
    SwatchBitmap swatch;
    // At least one pixel each way, because a QImage of zero size is null and cannot be painted on.
    swatch.image = QImage(std::max(1, size.cx), std::max(1, size.cy), QImage::Format_RGB32);
    QImage& image = swatch.image;
    const QRgb rgb = ToRgb(color);
    if (IsRoundedStyle(style)) {
        const bool outline = style.startsWith(QLatin1String("OUTLINE"), Qt::CaseInsensitive);
        const bool fillet = style.endsWith(QLatin1String("FILLET"), Qt::CaseInsensitive);
        swatch.transparent = true;
        // The key must differ from the frame colour, or the frame would turn transparent with the
        // corners: a black swatch takes red, a red one black.
        swatch.key = color == kWhite || color == kBlack ? kRedKey : kBlack;
        image.fill(ToRgb(swatch.key));
        {
            // The block ends the painter before FloodFill reads and writes pixels directly.
            // Smoothing is off because blended frame pixels would match neither the border nor the
            // key.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(QColor(rgb), 0));
            painter.setBrush(Qt::NoBrush);
            // 12.5 is half the 25 pixel height of a button swatch, which gives it fully round
            // ends; a 100 x 100 swatch just gets rounded corners.
            const qreal radius = fillet ? 3.0 : 12.5;
            // With a one-pixel pen Qt's outline reaches one pixel past the given size, so the size
            // less one keeps the right and bottom edges in the image.
            painter.drawRoundedRect(QRectF(0, 0, image.width() - 1, image.height() - 1), radius, radius);
        }
        // The fill starts at the centre and stops at the frame. The corners outside keep the key
        // colour, which is what later makes them transparent.
        FloodFill(image, QPoint(image.width() / 2, image.height() / 2), rgb, outline ? ToRgb(kWhite) : rgb);
    } else if (IsStyle(style, "OUTLINEFLAT")) {
        image.fill(ToRgb(kWhite));
        QPainter painter(&image);
        painter.setPen(QPen(QColor(rgb), 0));
        painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
    } else if (IsStyle(style, "3D")) {
        Paint3D(image, color);
    } else {
        // FLAT, an empty style and unknown names all end here as a plain block.
        image.fill(rgb);
    }
    return swatch;
}

std::unique_ptr<CGraphicObject> MakeSwatchPicture(const CContentProps& props, const QString& style,
                                                  COLORREF color, const CPoint& point)
{
    const CSize size = SwatchSize(props);
    const SwatchBitmap swatch = PaintSwatch(style, color, size);
    auto picture =
        std::make_unique<CGraphicObject>(CRect(point.x, point.y, point.x + size.cx, point.y + size.cy));
    picture->SetFromBitmap(swatch.image);
    // The key of an opaque swatch is left at 0, which equals black, so setting it regardless would
    // put a wrong key on a flat black picture.
    if (swatch.transparent) {
        picture->SetTransparencyMode(kTransparentBitmap);
        picture->SetTransparentColor(swatch.key);
    }
    return picture;
}

SwatchBitmap MakeColorChoiceBitmap(int bitmap)
{
    // The thumbnails show each style in a sample blue; the background one a band of hues.
    constexpr COLORREF kSample = RGB(0x33, 0x66, 0xCC);
    const CSize buttonSize(74, 30);
    switch (bitmap) {
    case 479: {
        SwatchBitmap swatch;
        swatch.image = QImage(58, 53, QImage::Format_RGB32);
        for (int x = 0; x < swatch.image.width(); ++x) {
            // Spreads the hues over the width: x = 0 gives 0 and x = 57 gives 57 * 359 / 58 = 352,
            // so the hue stays in Qt's range of 0 to 359.
            const QColor hue = QColor::fromHsv(x * 359 / swatch.image.width(), 200, 230);
            for (int y = 0; y < swatch.image.height(); ++y)
                swatch.image.setPixel(x, y, hue.rgb());
        }
        QPainter painter(&swatch.image);
        painter.setPen(QColor(Qt::black));
        painter.drawRect(0, 0, swatch.image.width() - 1, swatch.image.height() - 1);
        return swatch;
    }
    case 480:
        return PaintSwatch(QStringLiteral("ROUNDED"), kSample, buttonSize);
    case 481:
        return PaintSwatch(QStringLiteral("FILLET"), kSample, buttonSize);
    case 483:
        return PaintSwatch(QStringLiteral("OUTLINEFILLET"), kSample, buttonSize);
    case 484:
        return PaintSwatch(QStringLiteral("OUTLINEFLAT"), kSample, buttonSize);
    case 485:
        return PaintSwatch(QStringLiteral("OUTLINEROUNDED"), kSample, buttonSize);
    case 486:
        return PaintSwatch(QStringLiteral("3D"), kSample, buttonSize);
    default:
        // Number 482 has no case of its own and comes here, as does a number outside the list.
        return PaintSwatch(QStringLiteral("FLAT"), kSample, buttonSize);
    }
}

bool ApplyDroppedItem(CTransferData& item, CPageSelection& selection, const CPoint& at)
{
    CFolioDoc* page = selection.GetDocument();
    if (!page || item.GetKind() != 4)
        return false;
    const QString key = item.GetString(0);
    const CContentProps props = item.GetContentProps().value_or(CContentProps());
    if (key == QLatin1String(kColorKey)) {
        // The colour is settled before anything is built, so a cancelled dialog leaves the page
        // unchanged.
        COLORREF color = 0;
        if (!PickSwatchColor(color))
            return false;
        // A background takes the colour alone; the frame style in string 1 is not read.
        if (props.IsKind(kContentBackgrounds))
            return AddToHistory(*page,
                                std::make_unique<CBackgroundAction>(color, LoadString(kSetBackgroundString)));
        std::vector<std::unique_ptr<CGraphicObject>> objects;
        // The drop point becomes the top-left corner: a button swatch dropped at (10, 20) covers
        // (10, 20) to (110, 45).
        objects.push_back(MakeSwatchPicture(props, item.GetString(1), color, at));
        return InsertGraphicObjects(selection, props, std::move(objects), kAddFromGalleryString,
                                    kAddFromGalleryString, kSetBackgroundString);
    }
    if (key == QLatin1String(kAlphabetKey))
        return g_alphabet.Get() &&
               g_alphabet.Get()->AddGraphicalAlphabetText(selection, at, item.GetString(1));
    if (key == QLatin1String(kFontKey))
        return ApplyFont(item, selection, at);
    return false;
}

IMPLEMENT_SERVICE_INSTALLER(g_alphabet, InstallAlphabetText)

void Install()
{
    transfer_services::InstallMakers(&g_makers);
    services::InstallFormatDrop(&g_formatDrop);
}

void Uninstall()
{
    // Clears the two slots that Install filled; the alphabet service has its own installer and
    // stays.
    transfer_services::InstallMakers(nullptr);
    services::InstallFormatDrop(nullptr);
}

} // namespace gallery_items
