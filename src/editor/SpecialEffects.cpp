/*
 * Applies picture effects chosen by keyword to bitmaps, page pictures, text turned into a picture,
 * and animation frames. Both functions that run an effect raise the keyword to upper case and go
 * through CEffectRun, which wraps the dispatcher RunEffect in KeepingKeyColour so that
 * transparency survives the change. ApplySpecialEffect first runs the effect on the bitmap it got
 * from the target, and only then fills the undo group that swaps in the result, resizes the object
 * and treats the frames. One CEffectRun has to serve a whole run, because it holds the answers its
 * pictures share.
 */
#include "editor/SpecialEffects.h"

#include "documents/FolioDoc.h"
#include "editor/ActionGroup.h"
#include "editor/EditorShell.h"
#include "editor/KeyState.h"
#include "editor/ObjectActions.h"
#include "editor/PageSelection.h"
#include "editor/PhotoWizardService.h"
#include "editor/PropertyActions.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "imaging/LeadBitmap.h"
#include "objects/AnimationObject.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "text/TextObject.h"

#include <QDir>
#include <QPainter>
#include <optional>

namespace special_effects {

namespace {

constexpr UINT kUnderlayFolderId = 52;
// The shadow canvas and the object's rectangle on the page both grow by twice this margin, so a
// 100 by 80 picture becomes 108 by 88. BuildShadow and ApplySpecialEffect share the constant to
// stay in step.
constexpr int kShadowMargin = 4;

// The texture of EDGE and UNDER: a plain file name in the Underlay folder only.
int LoadTexture(const QString& name, CLeadBitmap& texture)
{
    // An empty name would make the path the folder itself, and a separator or dot name could lead
    // out of it. Such names get the status of a file that cannot be opened, so callers treat them
    // as an ordinary failed load.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..") || name == QLatin1String("."))
        return CLeadBitmap::kErrorFileOpen;
    const QString path =
        QDir(QDir(paths::ProgramFolder()).filePath(LoadString(kUnderlayFolderId))).filePath(name);
    return texture.Load(path, 24, 1);
}

// Adds an edge-filtered copy onto the picture. The filter runs on the copy because Combine still
// needs the original pixels as its destination; a failure before that point leaves the bitmap
// untouched.
int EnhanceEdges(CLeadBitmap& bitmap)
{
    CLeadBitmap work;
    if (const int status = work.Copy(bitmap); status != CLeadBitmap::kSuccess)
        return status;
    if (const int status = work.SpatialFilter(CLeadBitmap::kFilterEdges); status != CLeadBitmap::kSuccess)
        return status;
    return bitmap.Combine(0, 0, bitmap.Width(), bitmap.Height(), work, 0, 0, CLeadBitmap::kCombineAdd);
}

// Reduces the picture to its brightness and multiplies that by a solid fill of the chosen colour,
// so light areas take the colour and dark ones stay dark.
int Colorize(CLeadBitmap& bitmap, COLORREF color)
{
    if (const int status = bitmap.GrayScale(); status != CLeadBitmap::kSuccess)
        return status;
    // The grey picture is brought to 24 bits, the same depth as the fill it is combined with.
    if (const int status = bitmap.ColorRes(bitmap, 24, 0); status != CLeadBitmap::kSuccess)
        return status;
    QImage fill(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    fill.fill(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    CLeadBitmap work;
    if (const int status = work.FromImage(fill, 24); status != CLeadBitmap::kSuccess)
        return status;
    return bitmap.Combine(0, 0, bitmap.Width(), bitmap.Height(), work, 0, 0, CLeadBitmap::kCombineMultiply);
}

// The picture's non-white pixels at (0, 0) over a grey copy of it blurred and offset by
// the margin, on a white canvas twice the margin larger.
int BuildShadow(CLeadBitmap& bitmap)
{
    // The conversion comes first so that the pixels read and written below are plain RGB, whatever
    // depth the picture had.
    if (const int status = bitmap.ColorRes(bitmap, 24, 0); status != CLeadBitmap::kSuccess)
        return status;
    const QImage picture = bitmap.Image().convertToFormat(QImage::Format_RGB32);
    const int m = kShadowMargin;
    QImage shadow(picture.width() + 2 * m, picture.height() + 2 * m, QImage::Format_RGB32);
    shadow.fill(Qt::white);
    {
        QPainter painter(&shadow);
        // Drawn one margin in from each side, the copy leaves a white border for the blur to
        // spread into. The sharp picture goes to (0, 0) later, so the shadow shows at the right
        // and bottom.
        painter.drawImage(m, m, picture);
    }
    CLeadBitmap work;
    if (const int status = work.FromImage(shadow, 24); status != CLeadBitmap::kSuccess)
        return status;
    if (const int status = work.GrayScale(); status != CLeadBitmap::kSuccess)
        return status;
    if (const int status = work.Blur(2 * m); status != CLeadBitmap::kSuccess)
        return status;
    QImage result = work.Image().convertToFormat(QImage::Format_RGB32);
    // White source pixels are skipped, so the blurred grey under them stays visible and the shadow
    // follows the drawn shape instead of the picture's box. The mask drops the top byte, which
    // holds no colour in this format. The loops run over the smaller picture, not the enlarged
    // canvas.
    for (int y = 0; y < picture.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((from[x] & 0xFFFFFF) != 0xFFFFFF)
                to[x] = from[x];
    }
    return bitmap.FromImage(result, 24);
}

// Effects that leave every pixel where it was (and the size as it was).
bool KeepsPixelPlaces(const QString& keyword)
{
    // PAINT_WITH_SPARKLES belongs here because its last step is BuildShadow. A new effect that
    // shifts pixels or resizes the picture must be added, or KeepingKeyColour would repaint the
    // key colour in the wrong places.
    static const QStringList kMoving = {"ROTATE", "FLIP", "REVERSE", "SHADOW", "PAINT_WITH_SPARKLES",
                                        "PHOTO"};
    return !kMoving.contains(keyword);
}

// What the effects ask the user: the colour of COLORIZE (none when the dialog was
// cancelled) and the settings the photo wizard finished with. A run asks each once, on its
// first picture, and replays the answer on the others (the frames of an animation).
struct SEffectAnswers {
    // Kept apart from the colour so that a cancelled dialog also counts as asked. With the
    // optional alone, each further frame would open the dialog again.
    bool colorAsked = false;
    std::optional<COLORREF> color;
    std::optional<photo_wizard::SPhotoSettings> photo;
};

// Compares keywords exactly, so callers pass them in upper case. Effects of several steps stop at
// the first failing status and may leave the bitmap half changed; ApplySpecialEffect therefore
// drops the bitmap when the status is not success.
int RunEffect(CLeadBitmap& bitmap, const QString& keyword, const QString& argument, SEffectAnswers& answers)
{
    using B = CLeadBitmap;
    const auto chain = [](std::initializer_list<std::function<int()>> steps) {
        int status = B::kSuccess;
        for (const auto& step : steps)
            if ((status = step()) != B::kSuccess)
                break;
        return status;
    };
    if (keyword == "FLIP")
        return bitmap.Flip();
    if (keyword == "REVERSE")
        return bitmap.Reverse();
    // The quarter turn exchanges the sides of the picture, which ApplySpecialEffect later
    // recognises by comparing the sizes before and after.
    if (keyword == "ROTATE")
        return bitmap.Rotate(IsKeyDown(Qt::Key_Alt) ? 15 : 90, 1);
    if (keyword == "EMBOSS")
        return bitmap.Emboss(1, 500);
    if (keyword == "BLUR_LOW")
        return bitmap.Blur(2);
    if (keyword == "BLUR_MED")
        return bitmap.Blur(8);
    if (keyword == "BLUR_HI")
        return bitmap.Blur(11);
    // The level count is whatever follows the ten characters of the prefix: POSTERIZE_4 gives 4. A
    // suffix that is not a number leaves the picture alone and still reports success.
    if (keyword.startsWith("POSTERIZE_")) {
        bool ok = false;
        const int levels = keyword.mid(10).toInt(&ok);
        return ok ? bitmap.Posterize(levels) : B::kSuccess;
    }
    if (keyword == "MOSAIC_SMALL")
        return bitmap.Mosaic(2);
    if (keyword == "MOSAIC_MED")
        return bitmap.Mosaic(3);
    if (keyword == "MOSAIC_LARGE")
        return bitmap.Mosaic(5);
    if (keyword == "SHARPEN")
        return bitmap.Sharpen(700);
    if (keyword == "NOISE")
        return bitmap.AddNoise(100, 0);
    if (keyword == "COLOR_NOISE")
        return chain({[&] { return bitmap.AddNoise(100, 2); }, [&] { return bitmap.AddNoise(100, 1); },
                      [&] { return bitmap.AddNoise(50, 3); }});
    // The texture is loaded before the picture is touched, so a missing file fails the effect with
    // the bitmap intact.
    if (keyword == "EDGE" || keyword == "UNDER") {
        CLeadBitmap texture;
        if (const int status = LoadTexture(argument, texture); status != B::kSuccess)
            return status;
        if (keyword == "UNDER")
            return bitmap.Underlay(texture, 0);
        return chain(
            {[&] { return bitmap.Underlay(texture, 1); }, [&] { return bitmap.Underlay(texture, 1); }});
    }
    if (keyword == "HALFTONE_1")
        return bitmap.Halftone(0);
    if (keyword == "HALFTONE_2")
        return bitmap.Halftone(1);
    if (keyword == "GRAY")
        return bitmap.GrayScale();
    if (keyword == "HUE")
        return bitmap.ChangeHue(45);
    if (keyword == "SATURATION")
        return bitmap.ChangeSaturation(25);
    if (keyword == "INVERT_COLOR")
        return bitmap.Invert();
    if (keyword == "EQUALIZE")
        return bitmap.Equalize();
    if (keyword == "LIGHTEN")
        return bitmap.ChangeBrightness(100);
    if (keyword == "DARKEN")
        return bitmap.ChangeBrightness(-100);
    if (keyword == "CONTRAST_ADD")
        return bitmap.ChangeContrast(100);
    if (keyword == "CONTRAST_LESS")
        return bitmap.ChangeContrast(-100);
    if (keyword == "OIL_PAINT")
        return bitmap.OilPaint(5);
    if (keyword == "SOLARIZE")
        return bitmap.Solarize(90);
    if (keyword == "COLORIZE") {
        if (!answers.colorAsked) {
            answers.colorAsked = true;
            if (COLORREF color = 0; services::EditorShell().ChooseColor(color))
                answers.color = color;
        }
        return answers.color ? Colorize(bitmap, *answers.color) : B::kSuccess;
    }
    if (keyword == "ENHANCE_EDGES")
        return EnhanceEdges(bitmap);
    if (keyword == "PAINT_BY_NUMBERS")
        return chain({[&] { return bitmap.Posterize(6); }, [&] { return bitmap.OilPaint(5); },
                      [&] { return bitmap.Sharpen(900); }});
    // BuildShadow has to come last: it takes the palette picture back to 24 bits and enlarges it,
    // and an edge pass after it would work on the shadow as well.
    if (keyword == "PAINT_WITH_SPARKLES")
        return chain({[&] { return bitmap.ColorRes(bitmap, 8, B::kColorResOptimizedPalette); },
                      [&] { return EnhanceEdges(bitmap); }, [&] { return BuildShadow(bitmap); }});
    if (keyword == "SHADOW")
        return BuildShadow(bitmap);
    if (keyword == "PHOTO") {
        // Animation frames after the first picture come through here, so the wizard opens once and
        // its settings are replayed.
        if (answers.photo)
            return photo_wizard::ApplyPhotoSettings(bitmap, *answers.photo);
        // The wizard's result is the effect's: cancelled, the picture stays as it was and
        // nothing is recorded.
        photo_wizard::SPhotoSettings settings;
        const int status = photo_wizard::PhotoWizard().Run(bitmap, settings);
        // Settings are kept only from a successful run, so an empty optional means there is
        // nothing to replay.
        if (status == B::kSuccess)
            answers.photo = settings;
        return status;
    }
    // Unknown keywords change nothing.
    return B::kSuccess;
}

} // namespace

// The adjacent literals join into one string, so each piece but the last must end in a blank;
// otherwise two keywords would run together, as in EDGEUNDER. A keyword added here also needs its
// branch in RunEffect.
const QString& KeywordList()
{
    static const QString list = QStringLiteral(
        "COLORIZE ROTATE SHADOW FLIP PHOTO REVERSE EMBOSS BLUR_LOW BLUR_MED BLUR_HI POSTERIZE_2 POSTERIZE_3 "
        "POSTERIZE_4 POSTERIZE_5 POSTERIZE_6 MOSAIC_SMALL MOSAIC_MED MOSAIC_LARGE SHARPEN NOISE COLOR_NOISE "
        "EDGE "
        "UNDER HALFTONE_1 HALFTONE_2 GRAY HUE SATURATION INVERT_COLOR EQUALIZE LIGHTEN DARKEN CONTRAST_ADD "
        "CONTRAST_LESS OIL_PAINT SOLARIZE ENHANCE_EDGES PAINT_BY_NUMBERS PAINT_WITH_SPARKLES");
    return list;
}

// The search is case-sensitive, although the effect itself later accepts any case: "flip" gives
// nullptr here, "FLIP" gives an item.
std::unique_ptr<CEffectTransferData> MakeEffectItem(const QString& keyword, const QString& argument)
{
    if (keyword.isEmpty() || !KeywordList().contains(keyword))
        return nullptr;
    return std::make_unique<CEffectTransferData>(keyword, argument);
}

namespace {

// Runs change on the bitmap keeping its transparency: after a change that moves no pixel
// (keepsPlaces), the pixels that had the key colour get it back, so the picture stays
// see-through there.
int KeepingKeyColour(CLeadBitmap& bitmap, bool keepsPlaces, const std::function<int()>& change)
{
    // These are read before the change, which may replace the bitmap's contents. The stored value
    // is what the bitmap holds as its key, the resolved one the actual colour it stands for at
    // this moment.
    const bool transparent = bitmap.IsTransparent();
    const COLORREF stored = bitmap.TransparentColor();
    const COLORREF resolved = bitmap.ResolveColor(stored);
    // Where the key colour was, for effects that keep pixels in place.
    QImage keyMask;
    if (transparent && keepsPlaces) {
        const QImage before = bitmap.Image().convertToFormat(QImage::Format_RGB32);
        // qRgb sets the alpha byte to 255, as the pixels of this format have it, so the comparison
        // inside the mask matches on colour alone.
        const QRgb key = qRgb(GetRValue(resolved), GetGValue(resolved), GetBValue(resolved));
        keyMask = before.createMaskFromColor(key, Qt::MaskInColor);
    }
    const int status = change();
    if (transparent) {
        // Transparency is put back whatever the status, so a failed change does not leave the
        // bitmap opaque.
        bitmap.SetTransparent(true);
        const COLORREF now = bitmap.ResolveColor(stored);
        // The stored form is kept while it still resolves to the same colour. If the change
        // altered its meaning, the resolved colour is set instead, so the key does not silently
        // become another one.
        bitmap.SetTransparentColor(now == resolved ? stored : resolved);
        // The mask is null for moving effects. The size check keeps the lookups below within the
        // mask should a change resize the picture after all.
        if (!keyMask.isNull() && keyMask.size() == bitmap.Image().size()) {
            QImage pixels = bitmap.Image().convertToFormat(QImage::Format_RGB32);
            const QRgb key = qRgb(GetRValue(resolved), GetGValue(resolved), GetBValue(resolved));
            for (int y = 0; y < pixels.height(); ++y)
                for (int x = 0; x < pixels.width(); ++x)
                    if (keyMask.pixelIndex(x, y) == 1)
                        pixels.setPixel(x, y, key);
            // Loading the image replaces the contents, so the transparency is set a second time,
            // now with the resolved colour, which is exactly what the loop has painted.
            bitmap.FromImage(pixels, 24);
            bitmap.SetTransparent(true);
            bitmap.SetTransparentColor(resolved);
        }
    }
    return status;
}

// The item's effect on one picture after another, each question asked on the first
// picture only and its answer replayed on the others.
class CEffectRun {
  public:
    CEffectRun(QString keyword, QString argument)
        : m_keyword(std::move(keyword)), m_argument(std::move(argument))
    {
    }
    int operator()(CLeadBitmap& bitmap)
    {
        if (m_keyword.isEmpty())
            return CLeadBitmap::kSuccess;
        return KeepingKeyColour(bitmap, KeepsPixelPlaces(m_keyword),
                                [&] { return RunEffect(bitmap, m_keyword, m_argument, m_answers); });
    }

  private:
    QString m_keyword;
    QString m_argument;
    // Filled by the first picture and read by the later ones. Running the frames through a copy
    // made before the first picture would ask the user again.
    SEffectAnswers m_answers;
};

} // namespace

// Each call makes a new run, so COLORIZE and PHOTO ask again on every call; a series of frames
// should share one CEffectRun.
int ApplyEffectToBitmap(CLeadBitmap& bitmap, QString keyword, const QString& argument)
{
    return CEffectRun(keyword.toUpper(), argument)(bitmap);
}

bool ApplySpecialEffect(CTransferData& item, CFolioDoc& page, CPoint at, CPageSelection* selection)
{
    CUndoManager* history = CUndoManager::Of(page);
    if (!history)
        return false;
    CFolioObj* under = page.ObjectAt(at, false);
    CGraphicObject* target = nullptr;
    CTextObject* text = nullptr;
    bool background = false;
    // The background is used only where no object lies under the point. An object that is neither
    // picture nor text ends the drop instead of letting it fall through to the background.
    if (under) {
        target = dynamic_cast<CGraphicObject*>(under);
        if (!target && under->IsTextObject())
            text = static_cast<CTextObject*>(under);
    } else if (page.GetBackground().GetStorageKind() != 0) {
        target = &page.GetBackground();
        background = true;
    }
    if (!target && !text)
        return false;
    const QString keyword = item.GetFirstString().toUpper();
    const QString name = LoadString(kSpecialEffectNameId);
    // Until it is recorded, the group takes back whatever it did when it goes.
    auto group = std::make_unique<CActionGroup>(&page, name);
    std::unique_ptr<CFolioObj> picture;
    if (text) {
        // The text becomes its picture, in the same step.
        picture = text->GetAsGraphic();
        target = dynamic_cast<CGraphicObject*>(picture.get());
        if (!target)
            return false;
    }
    CEffectRun run(keyword, item.GetString(1));
    // The effect runs (and asks what it asks) before anything on the page changes, so a
    // cancelled one leaves the text on the page, selected and edited as it was.
    std::unique_ptr<CLeadBitmap> bitmap = target->GetImage();
    const QSize before = bitmap ? QSize(bitmap->Width(), bitmap->Height()) : QSize();
    if (bitmap && run(*bitmap) != CLeadBitmap::kSuccess)
        return false;
    // Moving the pointer hands the new graphic to the action without moving the object, so target
    // stays usable for the image and rectangle changes below.
    if (text)
        group->AddAction(std::make_unique<CReplaceObjectAction>(&page, name, text, std::move(picture)), true);
    if (bitmap) {
        // The new size is read here because the next line gives the bitmap away.
        const QSize after(bitmap->Width(), bitmap->Height());
        group->AddAction(std::make_unique<CImageChangeAction>(target, name, std::move(bitmap)), true);
        // The background has no object rectangle to adjust, and the test for an empty size
        // prevents a division by zero in the scaling.
        if (!background && before != after && !before.isEmpty()) {
            const CRect oldRect = target->GetBounds(false);
            CSize size = oldRect.Size();
            if (keyword == QLatin1String("SHADOW")) {
                size = CSize(size.cx + 2 * kShadowMargin, size.cy + 2 * kShadowMargin);
            } else if (keyword == QLatin1String("ROTATE") ||
                       keyword == QLatin1String("PAINT_WITH_SPARKLES")) {
                // The rectangle scales with the picture (a quarter turn exchanges the sides).
                size = CSize(static_cast<int>(qint64(size.cx) * after.width() / before.width()),
                             static_cast<int>(qint64(size.cy) * after.height() / before.height()));
                // Swapping the sides is exact even if the object is stretched. With a 200 by 100
                // rectangle and a 400 by 300 picture, scaling would give 150 by 133, the swap
                // gives 100 by 200.
                if (keyword == QLatin1String("ROTATE") && after == before.transposed())
                    size = CSize(oldRect.Height(), oldRect.Width());
            }
            // The top left corner stays in place, so the object grows or shrinks at its right and
            // bottom.
            const CRect newRect(oldRect.TopLeft(), size);
            if (newRect != oldRect)
                group->AddAction(std::make_unique<CObjectRectAction>(target, name, oldRect, newRect), true);
        }
    }
    // An animation shows its first frame; the frames it is published with follow.
    if (auto* animation = dynamic_cast<CAnimationObject*>(target))
        if (!ChangeAnimationFrames(*animation, *group, name,
                                   [&run](CLeadBitmap& frame) { return run(frame); }))
            return false;
    history->AddAction(std::move(group), true);
    // The selection is changed only after recording, so the early returns above leave it as it
    // was.
    if (text && selection)
        selection->RemoveFromSelection(text);
    return true;
}

} // namespace special_effects
