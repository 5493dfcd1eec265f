// What the Text gallery's items do on a page, joined to the page editor: a decorative
// alphabet dropped on a page asks for a message and places its picture (the view's
// Graphical Alphabet), a font dropped into the edited text gives it its face; and the
// placeholder picture of a decorative font without a picture of its own.
#pragma once

#include "gallery/GalleryItems.h"

class ITextCreationDialogs;

// The alphabet drop of the page views: the view that shows the selection places the text.
class CAlphabetTextJoin : public gallery_items::IAlphabetText {
  public:
    // dialogs: where the message is asked (not owned); nullptr asks with the real dialog
    // over the view's window.
    explicit CAlphabetTextJoin(ITextCreationDialogs* dialogs = nullptr) : m_pDialogs(dialogs) {}
    bool AddGraphicalAlphabetText(CPageSelection& selection, const CPoint& at,
                                  const QString& folder) override;

  private:
    ITextCreationDialogs* m_pDialogs;
};

namespace text_art_joins {

// Picture 423, the decorative-font placeholder (51 x 56), drawn from its resource.
QImage RenderPlaceholder();

// Installs the alphabet drop, the font drop into edited text and the placeholder.
void Install();
void Uninstall();

} // namespace text_art_joins
