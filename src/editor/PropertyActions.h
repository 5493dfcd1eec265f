// Undo actions that change one property of a page object, of the page background or of
// the page: names and groups, links and anchors, sounds with their mode and trigger,
// pictures and animation frames, alternate text, transparency, the user's own HTML of
// objects and pages, the code and attached files of HTML objects and the loop setting of
// animations.
//
// Most are value actions (ValueAction.h). Links, anchors and sounds that an action swaps
// off an object are parked in the deferred-deletion map, never owned by the action.
#pragma once

#include "documents/FolioDoc.h"
#include "editor/DeferredDelete.h"
#include "editor/UndoAction.h"
#include "editor/ValueAction.h"
#include "objects/AnimationObject.h"
#include "objects/BackgroundObject.h"
#include "objects/FolioObj.h"
#include "objects/HTMLObject.h"
#include "objects/SoundObject.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CActionGroup;
class CHyperLink;
class CGraphicObject;
class CLeadBitmap;
class CLeadBitmapList;

// A value of a target of any class: as CObjectValueAction, for getters and setters that
// a subclass of CFolioObj declares.
template <class Target, class T, auto Get, auto Set> class CTypedValueAction : public CUndoAction {
  public:
    CTypedValueAction(Target* target, const QString& name, T value, T initialOld = T{})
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
    Target* m_pTarget;
    T m_new;
    T m_old;
};

// A value of an object or, for a null target, of the page's background object. With an
// object the result is its bounds, with the background an empty rectangle (the view
// does not scroll). AfterDo runs after the value was set by a Do (never by an Undo).
template <class T, auto Get, auto Set> class CObjectOrPageValueAction : public CUndoAction {
  public:
    CObjectOrPageValueAction(CFolioObj* target, const QString& name, T value, T initialOld = T{})
        : CUndoAction(name), m_pTarget(target), m_new(std::move(value)), m_old(std::move(initialOld))
    {
    }
    CRect Do(CFolioDoc& page) override
    {
        CFolioObj& target = Resolve(page);
        m_old = static_cast<T>((target.*Get)());
        (target.*Set)(m_new);
        AfterDo(target);
        return Result(target);
    }
    CRect Undo(CFolioDoc& page) override
    {
        CFolioObj& target = Resolve(page);
        (target.*Set)(m_old);
        return Result(target);
    }

  protected:
    virtual void AfterDo(CFolioObj&) {}

  private:
    CFolioObj& Resolve(CFolioDoc& page) const { return m_pTarget ? *m_pTarget : page.GetBackground(); }
    CRect Result(CFolioObj& target) const { return m_pTarget ? target.GetBounds(false) : CRect(); }

    CFolioObj* m_pTarget; // nullptr: the page background
    T m_new;
    T m_old;
};

// One of the page's own HTML strings; the page is the one the action is done for, the
// result its rectangle.
template <auto Get, auto Set> class CPageValueAction : public CUndoAction {
  public:
    CPageValueAction(const QString& name, const QString& text) : CUndoAction(name), m_new(text) {}
    CRect Do(CFolioDoc& page) override
    {
        m_old = (page.*Get)();
        (page.*Set)(m_new);
        return page.GetPageRect();
    }
    CRect Undo(CFolioDoc& page) override
    {
        (page.*Set)(m_old);
        return page.GetPageRect();
    }

  private:
    QString m_new;
    QString m_old;
};

// Swaps a sub-object that the object owns (a link, an anchor, a sound). The one that is
// off the object (the new one before Do and after Undo, the old one in between) is parked
// in the deferred-deletion map; the action points at both and registers both when it is
// destroyed, so the one nothing uses any more is deleted by the sweep. A null target
// means the page background; its result is then empty.
template <class T, auto Get, auto Take, auto Set, int Kind> class CParkedSwapAction : public CUndoAction {
  public:
    // nullptr removes what the object has.
    CParkedSwapAction(CFolioObj* target, const QString& name, std::unique_ptr<T> value)
        : CUndoAction(name), m_pTarget(target), m_pNew(value.get())
    {
        ParkDeferred(std::move(value), Kind);
    }
    ~CParkedSwapAction() override
    {
        RegisterDeferredDelete(m_pNew, Kind);
        RegisterDeferredDelete(m_pOld, Kind);
    }
    CRect Do(CFolioDoc& page) override
    {
        CFolioObj& target = Resolve(page);
        // The old one is whatever the object carries now.
        T* current = (target.*Get)();
        if (current != m_pNew)
            m_pOld = current;
        Put(target, m_pNew);
        AfterDo(target);
        return Result(target);
    }
    CRect Undo(CFolioDoc& page) override
    {
        CFolioObj& target = Resolve(page);
        Put(target, m_pOld);
        return Result(target);
    }
    // The new or the old one.
    bool RefersTo(const CObject* p) const override { return p && (p == m_pNew || p == m_pOld); }

  protected:
    virtual void AfterDo(CFolioObj&) {}

  private:
    CFolioObj& Resolve(CFolioDoc& page) const { return m_pTarget ? *m_pTarget : page.GetBackground(); }
    CRect Result(CFolioObj& target) const { return m_pTarget ? target.GetBounds(false) : CRect(); }
    // Parks what the target has now and gives it p (taken from the map).
    void Put(CFolioObj& target, T* p)
    {
        std::unique_ptr<T> current = (target.*Take)();
        const T* taken = current.get();
        ParkDeferred(std::move(current), Kind);
        // One this action does not know (set outside the history) is left to the next
        // sweep, which deletes it as nothing refers to it.
        if (taken && taken != m_pNew && taken != m_pOld)
            RegisterDeferredDelete(taken, Kind);
        (target.*Set)(ReclaimDeferred(p));
    }

    CFolioObj* m_pTarget; // nullptr: the page background
    T* m_pNew;            // parked or on the target
    T* m_pOld = nullptr;
};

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

// The object's transparent (key) colour.
class CTransparentColorAction
    : public CObjectValueAction<COLORREF, &CFolioObj::GetTransparentColor, &CFolioObj::SetTransparentColor> {
  public:
    CTransparentColorAction(CFolioObj* target, const QString& name, COLORREF color)
        : CObjectValueAction(target, name, color, 0xFFFFFF)
    {
    }
};

// Whether the object's link is enabled (1) or disabled (0).
class CLinkEnabledAction
    : public CObjectValueAction<int, &CFolioObj::GetLinkFlag, &CFolioObj::SetLinkEnabled> {
  public:
    CLinkEnabledAction(CFolioObj* target, const QString& name, int enabled)
        : CObjectValueAction(target, name, enabled, 1)
    {
    }
};

// The object's alternate text.
class CAltTextAction : public CObjectValueAction<QString, &CFolioObj::GetAltText, &CFolioObj::SetAltText> {
  public:
    using CObjectValueAction::CObjectValueAction;
};

// The user's HTML before the object, after it, inside its tag and inside its division.
class CObjHTMLBeforeAction
    : public CObjectValueAction<QString, &CFolioObj::GetHTMLBefore, &CFolioObj::SetHTMLBefore> {
  public:
    using CObjectValueAction::CObjectValueAction;
};
class CObjHTMLAfterAction
    : public CObjectValueAction<QString, &CFolioObj::GetHTMLAfter, &CFolioObj::SetHTMLAfter> {
  public:
    using CObjectValueAction::CObjectValueAction;
};
class CObjHTMLInsideAction
    : public CObjectValueAction<QString, &CFolioObj::GetHTMLInside, &CFolioObj::SetHTMLInside> {
  public:
    using CObjectValueAction::CObjectValueAction;
};
class CObjHTMLDivAction
    : public CObjectValueAction<QString, &CFolioObj::GetHTMLDivText, &CFolioObj::SetHTMLDivText> {
  public:
    using CObjectValueAction::CObjectValueAction;
};

// The code of an HTML object.
class CHTMLSourceAction
    : public CTypedValueAction<CHTMLObject, QString, &CHTMLObject::GetHTML, &CHTMLObject::SetHTMLCode> {
  public:
    using CTypedValueAction::CTypedValueAction;
};

// Whether an animation plays once (0) or continuously (1).
class CAnimationLoopAction : public CTypedValueAction<CAnimationObject, int, &CAnimationObject::GetLoop,
                                                      &CAnimationObject::SetLoop> {
  public:
    using CTypedValueAction::CTypedValueAction;
};

// The page's HTML inside the header, between header and body, at the start of the body
// and inside the BODY tag.
class CPageHTMLHeadAction : public CPageValueAction<&CFolioDoc::GetHeadHTML, &CFolioDoc::SetHeadHTML> {
  public:
    using CPageValueAction::CPageValueAction;
};
class CPageHTMLAfterHeadAction
    : public CPageValueAction<&CFolioDoc::GetHeadBodyHTML, &CFolioDoc::SetHeadBodyHTML> {
  public:
    using CPageValueAction::CPageValueAction;
};
class CPageHTMLBodyAction
    : public CPageValueAction<&CFolioDoc::GetBodyStartHTML, &CFolioDoc::SetBodyStartHTML> {
  public:
    using CPageValueAction::CPageValueAction;
};
class CPageHTMLBodyTagAction
    : public CPageValueAction<&CFolioDoc::GetBodyTagHTML, &CFolioDoc::SetBodyTagHTML> {
  public:
    using CPageValueAction::CPageValueAction;
};

// The object's link.
class CSetLinkAction : public CParkedSwapAction<CHyperLink, &CFolioObj::GetLink, &CFolioObj::TakeLink,
                                                &CFolioObj::SetLink, kDeferredLink> {
  public:
    using CParkedSwapAction::CParkedSwapAction;
};

// The object's anchor.
class CSetAnchorAction
    : public CParkedSwapAction<CHyperLink, &CFolioObj::GetAnchorLink, &CFolioObj::TakeAnchor,
                               &CFolioObj::SetAnchor, kDeferredAnchor> {
  public:
    using CParkedSwapAction::CParkedSwapAction;
};

// The sound of an object or (null target) of the page background. With the play flag
// each Do (the first and every redo) plays the new sound; Undo never plays.
class CSoundAction : public CParkedSwapAction<CSoundObject, &CFolioObj::GetSound, &CFolioObj::TakeSound,
                                              &CFolioObj::SetSound, kDeferredSound> {
  public:
    CSoundAction(CFolioObj* target, const QString& name, std::unique_ptr<CSoundObject> sound,
                 bool play = false)
        : CParkedSwapAction(target, name, std::move(sound)), m_bPlay(play)
    {
    }

  protected:
    void AfterDo(CFolioObj& target) override
    {
        if (m_bPlay)
            target.PlaySound();
    }

  private:
    bool m_bPlay;
};

// The play mode of the attached sound of an object or of the page background.
class CSoundModeAction
    : public CObjectOrPageValueAction<int, &CFolioObj::GetSoundMode, &CFolioObj::SetSoundMode> {
  public:
    CSoundModeAction(CFolioObj* target, const QString& name, int mode, bool play = false)
        : CObjectOrPageValueAction(target, name, mode), m_bPlay(play)
    {
    }

  protected:
    void AfterDo(CFolioObj& target) override
    {
        if (m_bPlay)
            target.PlaySound();
    }

  private:
    bool m_bPlay;
};

// When the sound of an object or of the page background plays (0 on click, 1 while the
// mouse is over it).
class CSoundTriggerAction
    : public CObjectOrPageValueAction<int, &CFolioObj::GetSoundTrigger, &CFolioObj::SetSoundTrigger> {
  public:
    using CObjectOrPageValueAction::CObjectOrPageValueAction;
};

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

// Gives an animation new frames (copies of the list); Undo puts back the frames it had
// before the last Do. The action owns both lists.
class CAnimationFramesAction : public CUndoAction {
  public:
    CAnimationFramesAction(CAnimationObject* target, const QString& name,
                           std::unique_ptr<CLeadBitmapList> frames);
    ~CAnimationFramesAction() override;
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;

  private:
    CAnimationObject* m_pTarget;
    std::unique_ptr<CLeadBitmapList> m_pNew;
    std::unique_ptr<CLeadBitmapList> m_pOld;
};

// Every frame of the animation through the change, each as a copy that keeps its delay
// and disposal, under the wait cursor with a progress bar stepped once a frame; then one
// CAnimationFramesAction of that name into the group, performed. False when the change
// or the imaging library fails on a frame: then the frames stay as they were and nothing
// is added. An animation without frames has nothing to change (true, nothing added).
bool ChangeAnimationFrames(CAnimationObject& animation, CActionGroup& group, const QString& name,
                           const std::function<int(CLeadBitmap&)>& change);

// The list of files attached to an HTML object.
class CAttachedFilesAction : public CUndoAction {
  public:
    CAttachedFilesAction(CHTMLObject* target, const QString& name, const QStringList& files);
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;

  private:
    CHTMLObject* m_pTarget;
    QStringList m_new;
    QStringList m_old;
};

// Whether two pictures hold the same pixels and palette (their transparency settings
// aside); two objects without pictures are the same.
bool IsSamePicture(CGraphicObject& a, CGraphicObject& b);

// Sounds enter only as WAV files: a file name of at least five characters ending in
// ".wav" in any letter case.
bool IsWavFileName(const QString& path);
// The same, telling the user (through the editor's shell) when the name is refused.
bool CheckWavFileName(const QString& path);
