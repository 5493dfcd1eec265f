// Special effects: picture operations that a Special FX gallery item names by keyword
// (optionally with an argument, the texture file of EDGE and UNDER). Dropped on a picture,
// an animation, a text object or on empty page space over a background picture, the
// effect changes that picture as one undo step "Special Effect".
#pragma once

#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QString>
#include <memory>

class CEffectTransferData;
class CFolioDoc;
class CLeadBitmap;
class CPageSelection;
class CTransferData;

namespace special_effects {

constexpr UINT kSpecialEffectNameId = 155;

// The 39 keywords, separated by blanks.
const QString& KeywordList();
// A special-effect item when the keyword occurs in the list (a substring search, so
// "BLUR" makes one), else nullptr.
std::unique_ptr<CEffectTransferData> MakeEffectItem(const QString& keyword, const QString& argument);

// Runs the effect on the bitmap; the imaging result (1 = success). A keyword that matches
// no effect, and COLORIZE cancelled, change nothing and give 1; PHOTO gives the photo
// wizard's result (0 when cancelled). The bitmap's transparency is kept; after an effect
// that moves no pixel, the pixels that had the key colour get it back, so the picture
// stays see-through there.
int ApplyEffectToBitmap(CLeadBitmap& bitmap, QString keyword, const QString& argument);

// Applies the item's effect to the picture under the page point (or the background
// picture) as one "Special Effect" step; true when it was recorded. A text object is
// replaced by its picture (and leaves the selection, when one is given); an animation's
// frames all take the effect, with a progress bar, and what the effect asks (the colour,
// the photo settings) is asked once for all of them. A failed effect, and a cancelled
// PHOTO, record nothing and leave the page as it was, a text still selected and edited.
bool ApplySpecialEffect(CTransferData& item, CFolioDoc& page, CPoint at, CPageSelection* selection = nullptr);

} // namespace special_effects
