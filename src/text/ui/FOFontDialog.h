// CFOFontDialog: the Font dialog of text formatting, over a text format record. It shows
// the selection's face, size and style (mixed parts start from the first known value) and
// gives back every part the user can set, as known.
#pragma once

#include "text/TextServices.h"

class CFOFontDialog : public text_services::IFontDialog {
  public:
    bool Run(CTextFormat& format, QWidget* parent) override;
};
