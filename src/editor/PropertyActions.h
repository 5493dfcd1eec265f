// Undo actions that change one property of a page object: its name for the page wizard
// and for selecting by name, its group, its link and its transparency.
//
// Each is a value action (ValueAction.h); the link action parks the links it swaps.
#pragma once

#include "editor/UndoAction.h"
#include "editor/ValueAction.h"

#include <QString>
#include <memory>

class CFolioObj;
class CHyperLink;

// The object's "Page Wizard Type" text (CFolioObj::GetWizardType).
class CObjectNameAction
    : public CObjectValueAction<QString, &CFolioObj::GetWizardType, &CFolioObj::SetWizardType> {
  public:
    using CObjectValueAction::CObjectValueAction;
};

// The object's group string.
class CObjectGroupAction
    : public CObjectValueAction<QString, &CFolioObj::GetGroupName, &CFolioObj::SetGroupName> {
  public:
    using CObjectValueAction::CObjectValueAction;
};

// The object's transparency mode (0 opaque, 1 transparent).
class CTransparencyAction
    : public CObjectValueAction<int, &CFolioObj::GetTransparencyMode, &CFolioObj::SetTransparencyMode> {
  public:
    // Before the first Do the old mode counts as the opposite of the new one.
    CTransparencyAction(CFolioObj* target, const QString& name, int mode)
        : CObjectValueAction(target, name, mode, mode != 0 ? 0 : 1)
    {
    }
};

// The object's link. The link that is off the object (the new one before Do and after
// Undo, the old one in between) is parked in the deferred-deletion map; the action
// points at both and registers both when it is destroyed, so the one nothing uses any
// more is deleted by the sweep.
class CSetLinkAction : public CUndoAction {
  public:
    // nullptr removes the object's link.
    CSetLinkAction(CFolioObj* target, const QString& name, std::unique_ptr<CHyperLink> link);
    ~CSetLinkAction() override;
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;
    // The new or the old link.
    bool RefersTo(const CObject* p) const override;

  private:
    // Parks the link the target has now and gives it the link (taken from the map).
    void PutLink(CHyperLink* link);

    CFolioObj* m_pTarget;
    CHyperLink* m_pNew; // parked or on the target
    CHyperLink* m_pOld = nullptr;
};

class CGraphicObject;
class CLeadBitmap;

// Gives a picture object a new picture; Undo puts back the one it had before the last Do.
// The action owns both pictures; the object always takes copies.
class CImageChangeAction : public CUndoAction {
  public:
    CImageChangeAction(CGraphicObject* target, const QString& name, std::unique_ptr<CLeadBitmap> picture);
    ~CImageChangeAction() override;
    // The object's bounds.
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;

  private:
    CGraphicObject* m_pTarget;
    std::unique_ptr<CLeadBitmap> m_pNew;
    std::unique_ptr<CLeadBitmap> m_pOld;
};
