// What the gallery panes ask of the gallery they belong to. The panes never know the
// gallery's data: they reach it through these small interfaces, which the gallery host
// implements and hands to each pane. Every interface derives virtually from
// CPaneContainer, so any of them also gives the window the panes live in.
#pragma once

#include "platform/Geometry.h"

#include <QString>

class CBrowserTab;
class CRectPane;
class QPainter;
class QWidget;
struct ListDrawInfo;

// Pane types, as CRectPane::GetPaneType answers and CPaneContainer::FindPane looks up.
enum PaneType : int {
    kPaneMain = 1,         // the item pane: a pane group or the list box
    kPaneHueStrip = 2,     // the eight hue buttons
    kPaneParentFolder = 3, // the parent-folder button
};

class CPaneContainer {
  public:
    virtual ~CPaneContainer() = default;
    // The n-th pane (from 0) of that type, or nullptr.
    virtual CRectPane* FindPane(int paneType, int n) = 0;
    // The window every pane window is a child of; nullptr when there is none yet.
    virtual QWidget* GetWindow() = 0;
    virtual CBrowserTab* GetTab() = 0;
};

// What DrawItem is asked to draw.
enum ItemDrawKind : int {
    kDrawCell = 0,       // a thumbnail, button or text-art cell
    kDrawListBoxRow = 1, // a row of the multi-column list box
    kDrawListRow = 2,    // an entry row of an item list; the draw information is given
};

// The items of the gallery, for the item panes.
class CBrowserItemSource : public virtual CPaneContainer {
  public:
    virtual int GetItemCount() = 0;
    // The number of leading items that never scroll.
    virtual int GetLayoutHint() = 0;
    // The number of scrolled items that lie before the first one shown.
    virtual void SetScrollPosition(int position) = 0;
    virtual int GetScrollPosition() = 0;
    // An item list's name, one entry's text and the number of entries.
    virtual void GetItemText(QString& text, int list) = 0;
    virtual void GetItemSubText(QString& text, int list, int entry) = 0;
    virtual int GetItemValue(int list) = 0;
    // Draws the item into the rectangle; info is given with kDrawListRow only.
    virtual void DrawItem(QPainter& painter, const CRect& rect, int item, ItemDrawKind kind,
                          const ListDrawInfo* info) = 0;
    // entry is -1 for an item that is not a list.
    virtual void BeginDrag(int item, int entry) = 0;
    virtual void ActivateItem(int item, int entry) = 0;
    // Orders two entries of a list: negative, 0 or positive.
    virtual int CompareItems(int list, int entry1, int entry2) = 0;
    // The point in screen coordinates; true when a menu was handled.
    virtual bool OnItemContextMenu(int x, int y, int item, int entry) = 0;
    // false when the item has no tip.
    virtual bool GetTooltip(QString& text, int item, int entry) = 0;
};

// The hue the gallery's items are drawn with, for the hue buttons.
class CBrowserHueTarget : public virtual CPaneContainer {
  public:
    // Degrees; the main pane redraws every item.
    virtual void SetHue(int hue) = 0;
    virtual int GetHue() = 0;
};

// The folder levels of the gallery, for the parent-folder button.
class CBrowserFolderNav : public virtual CPaneContainer {
  public:
    // Leaves that many sub-folder levels, never going above the top.
    virtual void GoUp(int levels) = 0;
    // The current level's name and depth (0 at the top).
    virtual void GetLevel(QString& name, int& depth) = 0;
};
