// The format toolbar's view of the text in the active page view: it reads the format of
// the edited text's selection (or of the selected text objects) and applies the boxes'
// and buttons' choices through the view, one undo step each.
#pragma once

#include "app/ui/ToolBars.h"

#include <functional>

class CFolioView;

class CPageTextFormatSeam : public ITextFormatSeam {
  public:
    explicit CPageTextFormatSeam(std::function<CFolioView*()> activeView)
        : m_activeView(std::move(activeView))
    {
    }
    bool GetSelectionFormat(SSelectionFormat& format) override;
    void ApplyToSelection(const SSelectionFormat& format) override;
    std::vector<SFontEntry> FontNames() override;

  private:
    std::function<CFolioView*()> m_activeView;
};
