// Gallery items that are formats rather than pictures: a colour swatch ("RGB?" with a
// frame style as argument), a graphical alphabet ("GRA_" with its folder) or a font
// ("FNT_" with a font description: face, size and style). Dragged, they travel as a
// format transfer item (key and value); dropped on a page they become a page background
// colour, a picture of the colour in one of seven frame styles, an alphabet text, or a
// font for a text object.
//
// Swatch pictures are drawn without smoothing, so that they hold only the colour, white
// and (for the rounded styles) the key colour that becomes their transparent colour:
// pure red for a white or black swatch, else black. The "3D" style rings the colour with
// three bevel frames of brighter and darker shades stepped through the imaging kit.
#pragma once

#include "common/ContentProps.h"
#include "objects/EditorServices.h"
#include "platform/ColorRef.h"
#include "platform/Geometry.h"

#include <QImage>
#include <QString>
#include <memory>

class CGraphicObject;
class CPageSelection;
class CTransferData;
class QMimeData;

namespace gallery_items {

inline constexpr char kColorKey[] = "RGB?";
inline constexpr char kAlphabetKey[] = "GRA_";
inline constexpr char kFontKey[] = "FNT_";

constexpr UINT kSetBackgroundString = 141;
constexpr UINT kAddFromGalleryString = 142;
constexpr UINT kAddTextString = 7;

// A swatch picture and its transparency.
struct SwatchBitmap {
    QImage image;
    bool transparent = false;
    COLORREF key = 0;
};

// A data source carrying the format item, or nullptr when the key is not a format key.
std::unique_ptr<IDataSource> CreateFormatTransfer(const CContentProps* props, const CRect& rect,
                                                  const QString& key, const QString& value);
bool IsColorSwatch(const CTransferData& item);
// The font description of a dropped object item that carries a "FNT_" format item;
// else an empty string.
QString GetTransferFontSpec(const QMimeData* data);
bool IsTransferFontSpecEmpty(const QMimeData* data);

// The colour last chosen for a swatch (black until one is chosen).
COLORREF GetLastSwatchColor();
void SetLastSwatchColor(COLORREF color);
// With Ctrl held, the last colour; else the shell's colour dialog, which stores what it
// gives. False when nothing was chosen.
bool PickSwatchColor(COLORREF& color);

// The picture of a swatch of the style in the colour at the size.
SwatchBitmap PaintSwatch(const QString& style, COLORREF color, CSize size);
// 100 x 25 for buttons, else 100 x 100.
CSize SwatchSize(const CContentProps& props);
// A new swatch picture with its top-left corner at the point.
std::unique_ptr<CGraphicObject> MakeSwatchPicture(const CContentProps& props, const QString& style,
                                                  COLORREF color, const CPoint& point);
// The thumbnail of a colour-choice item by its picture number (479 to 486).
SwatchBitmap MakeColorChoiceBitmap(int bitmap);

// Applies a dropped format item at the page point; true when the page changed.
bool ApplyDroppedItem(CTransferData& item, CPageSelection& selection, const CPoint& at);

// Where a graphical alphabet is turned into text on the page; the gallery's windows
// install it, joined to the page view. Headless there is none: the alphabet drop does
// nothing. (A dropped font makes its text through the page view that shows the selection,
// or on the page alone without one.)
class IAlphabetText {
  public:
    virtual ~IAlphabetText() = default;
    virtual bool AddGraphicalAlphabetText(CPageSelection& selection, const CPoint& at,
                                          const QString& folder) = 0;
};
void InstallAlphabetText(IAlphabetText* alphabet);

// Installs the format maker of gallery drags and the format drop of page views.
void Install();
void Uninstall();

} // namespace gallery_items
