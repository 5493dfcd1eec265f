// The undo step that sets one value of a page object: Do reads the target's current value
// as the old one (again on every Do, so a redo starts from the state the undo left), then
// sets the new one; Undo sets the old one back. Both return the target's bounds.
#pragma once

#include "editor/UndoAction.h"
#include "objects/FolioObj.h"

#include <utility>

template <class T, auto Get, auto Set> class CObjectValueAction : public CUndoAction {
  public:
    CObjectValueAction(CFolioObj* target, const QString& name, T value, T initialOld = T{})
        : CUndoAction(name), m_pTarget(target), m_new(std::move(value)), m_old(std::move(initialOld))
    {
    }
    CRect Do(CFolioDoc&) override
    {
        m_old = static_cast<T>((m_pTarget->*Get)());
        (m_pTarget->*Set)(m_new);
        return m_pTarget->GetBounds(false);
    }
    CRect Undo(CFolioDoc&) override
    {
        (m_pTarget->*Set)(m_old);
        return m_pTarget->GetBounds(false);
    }

  private:
    CFolioObj* m_pTarget;
    T m_new;
    T m_old;
};
