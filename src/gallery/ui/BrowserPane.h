// The gallery panes: small objects that each own one or more child windows of the gallery
// window and receive that window's mouse, scroll, context-menu, command and prompt
// messages (CPaneWindowRouter turns the window's Qt events into these calls). Every
// handler returns true when it took the message; the panes are asked in order and the
// first that takes a message ends it.
//
// CRectPane adds the pane's rectangle (in the window's client coordinates) and its first
// control id; CChildPane is an item pane with its owner and orientation. CBrowserCell is
// one cell of a pane group: a window showing one item.
#pragma once

#include "gallery/ui/PaneOwner.h"
#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QString>

class QScrollBar;
class QWidget;

// Scroll codes of the scroll messages (the classic scroll-bar notifications).
enum ScrollCode : int {
    kScrollLineUp = 0, // also line left
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollTop = 6,
    kScrollBottom = 7,
    kScrollEnd = 8,
};

// Orientation of an item pane.
enum PaneOrientation : int {
    kPaneHorizontal = 1, // the bar is docked at the top or bottom: the pane grows sideways
    kPaneVertical = 2,   // any other docking: the pane grows downwards
};

class CBrowserPane {
  public:
    virtual ~CBrowserPane() = default;
    virtual bool OnCmdMsg(UINT /*id*/, int /*code*/) { return false; }
    // Points in the window's client coordinates.
    virtual bool OnLButtonDblClk(UINT /*flags*/, CPoint /*point*/) { return false; }
    virtual bool OnLButtonDown(UINT /*flags*/, CPoint /*point*/) { return false; }
    virtual bool OnHScroll(int /*code*/, int /*position*/, QScrollBar* /*bar*/) { return false; }
    virtual bool OnVScroll(int /*code*/, int /*position*/, QScrollBar* /*bar*/) { return false; }
    // window is the child of the gallery window under the point; the point in screen
    // coordinates.
    virtual bool OnContextMenu(QWidget* /*window*/, CPoint /*screenPoint*/) { return false; }
    virtual bool GetPrompt(QWidget* /*window*/, CPoint /*screenPoint*/, QString& /*text*/) { return false; }
    // Wheel notches over the window (positive away from the user); a pane that scrolls
    // moves one line per notch.
    virtual bool OnMouseWheel(int /*notches*/, CPoint /*point*/) { return false; }
};

class CRectPane : public CBrowserPane {
  public:
    // Makes the pane's windows in the parent at the origin; returns how many control ids
    // it used from firstId on.
    virtual int Create(QWidget* /*parent*/, CPoint /*origin*/, int /*firstId*/) { return 0; }
    virtual void Destroy() {}
    virtual void GetRect(CRect& rect) { rect = m_rect; }
    // item -1 refreshes everything.
    virtual void Refresh(int /*item*/, int /*hint*/) {}
    virtual int GetPaneType() = 0;

    int GetControlId() const { return m_nID; }

  protected:
    CRect m_rect;
    int m_nID = -1;
};

class CChildPane : public CRectPane {
  public:
    CChildPane(CBrowserItemSource* owner, int orientation) : m_pOwner(owner), m_nOrientation(orientation) {}

    int GetPaneType() override { return kPaneMain; }
    // Fits the pane to the area (window client coordinates); true when it was placed.
    virtual bool Layout(QWidget* parent, const CRect& area) = 0;
    virtual void InvalidateAll() = 0;
    virtual bool HitTest(CPoint /*point*/, int& item, int& subItem)
    {
        item = subItem = -1;
        return false;
    }
    virtual void SelectEntry(int /*item*/, int /*value*/, bool /*byRow*/) {}
    virtual int FindEntry(int /*item*/, int /*value*/) { return -1; }
    virtual int GetEntryData(int /*item*/, int /*row*/) { return -1; }

    int GetOrientation() const { return m_nOrientation; }

  protected:
    CBrowserItemSource* m_pOwner; // not owned
    int m_nOrientation;
};

// One cell of a pane group.
class CBrowserCell {
  public:
    explicit CBrowserCell(CBrowserItemSource* owner) : m_pOwner(owner) {}
    virtual ~CBrowserCell() = default;
    virtual void SetIndex(int index, int hint) = 0;
    // To a rectangle in the parent's client coordinates; nothing when it is there already.
    virtual void Move(const CRect& rect) = 0;
    virtual bool Create(int x, int y, int cx, int cy, QWidget* parent, int id) = 0;
    virtual void Invalidate() = 0;
    // Screen coordinates; empty without a window.
    virtual void GetWindowRect(CRect& rect) = 0;
    // Screen to the parent's client coordinates; empty without a window.
    virtual void ScreenToParent(CRect& rect) = 0;
    virtual void Show(bool show) = 0;
    virtual int GetIndex() { return m_nIndex; }
    // The value under the point (parent coordinates); base: outside, -1.
    virtual int HitTest(CPoint /*point*/, bool& outside)
    {
        outside = true;
        return -1;
    }
    // Shows no item (a position past the last item).
    virtual void ClearIndex() { SetIndex(-1, -1); }

  protected:
    int m_nIndex = -1;
    CBrowserItemSource* m_pOwner; // not owned
};

// The control id a pane gave one of its windows; -1 when it gave none.
void SetControlId(QWidget* window, int id);
int GetControlId(const QWidget* window);
