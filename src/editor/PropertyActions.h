// Undo actions that change one property of a page object: its name for the page wizard
// and for selecting by name, its group, its link and its transparency.
//
// Each is a value action: Do reads the target's current value as the old value (again on
// every Do, so a redo starts from the state the undo left), then sets the new one; Undo
// sets the old one back. Both return the target's bounds.
#pragma once

#include "editor/UndoAction.h"

#include <QString>
#include <memory>

class CFolioObj;
class CHyperLink;

// The object's "Page Wizard Type" text (CFolioObj::GetWizardType).
class CObjectNameAction : public CUndoAction {
  public:
    CObjectNameAction(CFolioObj* target, const QString& name, const QString& value);
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;

  private:
    CFolioObj* m_pTarget;
    QString m_strNew;
    QString m_strOld;
};

// The object's group string.
class CObjectGroupAction : public CUndoAction {
  public:
    CObjectGroupAction(CFolioObj* target, const QString& name, const QString& value);
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;

  private:
    CFolioObj* m_pTarget;
    QString m_strNew;
    QString m_strOld;
};

// The object's transparency mode (0 opaque, 1 transparent).
class CTransparencyAction : public CUndoAction {
  public:
    CTransparencyAction(CFolioObj* target, const QString& name, int mode);
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;

  private:
    CFolioObj* m_pTarget;
    int m_nNew;
    int m_nOld; // the opposite of the new mode before the first Do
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
