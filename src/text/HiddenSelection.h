// An RAII guard for the engine's selection: hides it while code walks the text by
// selecting characters, and puts selection and highlight back when it goes.
#pragma once

#include "text/RichTextEngine.h"

class CHiddenSelection {
  public:
    explicit CHiddenSelection(CRichTextEngine& engine) : m_engine(engine), m_sel(engine.GetSel())
    {
        m_wasHidden = engine.IsSelectionHidden();
        engine.HideSelection(true);
    }
    ~CHiddenSelection()
    {
        m_engine.SetSel(m_sel.cpMin, m_sel.cpMax);
        m_engine.HideSelection(m_wasHidden);
    }
    CHiddenSelection(const CHiddenSelection&) = delete;
    CHiddenSelection& operator=(const CHiddenSelection&) = delete;

  private:
    CRichTextEngine& m_engine;
    CHARRANGE m_sel;
    bool m_wasHidden = false;
};
