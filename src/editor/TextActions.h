// The undo steps of text objects: the record of an edit inside the text (typing, pasting,
// cutting, formatting), and the text object's background and render mode.
//
// A text change keeps two snapshots of the text part (TextObject.h) and loads one or the
// other back into the live object. It holds the object itself, so the sweep keeps an
// object that left the page while the step is in the history. When the edit was made
// while the text was edited in place, undoing or redoing it resumes editing in the active
// page view, provided that view shows the object's page; a view that has closed is never
// asked.
#pragma once

#include "editor/UndoAction.h"
#include "platform/ColorRef.h"
#include "text/TextObject.h"

#include <memory>

class CFolioDoc;

// What a text change asks of the page view it resumes editing in.
class ITextEditingView {
  public:
    virtual ~ITextEditingView() = default;
    virtual CFolioDoc* GetTextPage() const = 0;
    virtual bool IsEditingText(const CTextObject* object) const = 0;
    virtual void ActivateTextEdit(CTextObject* object) = 0;
};

class CTextChangeAction : public CUndoAction {
  public:
    CTextChangeAction(CFolioDoc* page, const QString& name, CTextObject* object,
                      std::unique_ptr<CTextSnapshot> before, std::unique_ptr<CTextSnapshot> after,
                      bool wasEditing);
    ~CTextChangeAction() override;

    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;
    bool RefersTo(const CObject* p) const override { return p == m_pObject; }

    CTextObject* GetObject() const { return m_pObject; }
    bool WasEditing() const { return m_bWasEditing; }

  private:
    CRect Apply(const CTextSnapshot& snapshot);

    CTextObject* m_pObject; // not owned
    std::unique_ptr<CTextSnapshot> m_pBefore;
    std::unique_ptr<CTextSnapshot> m_pAfter;
    CFolioDoc* m_pPage; // not owned
    bool m_bWasEditing;
};

// The text background's colour ("Text Background Color").
class CTextBackColorAction : public CUndoAction {
  public:
    CTextBackColorAction(CTextObject* object, const QString& name, COLORREF color);
    ~CTextBackColorAction() override;
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;

  private:
    CTextObject* m_pObject; // not owned
    bool m_bHadColor = false;
    COLORREF m_new;
    COLORREF m_old = 0xFFFFFF;
};

// No background: the text is drawn over the page ("Transparent Text Background ").
class CTextBackTransparentAction : public CUndoAction {
  public:
    CTextBackTransparentAction(CTextObject* object, const QString& name);
    ~CTextBackTransparentAction() override;
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;

  private:
    CTextObject* m_pObject; // not owned
    bool m_bHadColor = false;
    COLORREF m_saved = 0xFFFFFF;
};

// Whether the text becomes a picture in built pages.
class CTextRenderModeAction : public CUndoAction {
  public:
    CTextRenderModeAction(CTextObject* object, const QString& name, int mode);
    ~CTextRenderModeAction() override;
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;

  private:
    CTextObject* m_pObject; // not owned
    int m_new;
    int m_old;
};

// Text objects record their edits into their page's history (or the given group) from
// then on. Done with the page histories at start.
void InstallTextChangeRecorder();
