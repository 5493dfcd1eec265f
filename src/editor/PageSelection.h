// The selection of a page view and what other parts of the program do with it: select by
// position, name, group or rectangle, read values of the selected objects in bulk and
// apply values to them with undo. It also knows which page area an object's repaint
// concerns (its rectangle, the room for its handles, the neighbours a highlight frame
// depends on). The page view owns one and forwards to it; it needs no window, so the
// rules can be driven without one.
#pragma once

#include "platform/Geometry.h"
#include "platform/GlobalBlock.h"
#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <vector>

class CFolioDoc;
class CFolioObj;

// A list of page objects passed as the hint object of update hints 3 and 4. Not owning.
class CFolioObjList : public CObject {
  public:
    std::vector<CFolioObj*> items;

    bool Contains(const CFolioObj* object) const;
    bool Remove(const CFolioObj* object);
};

// Update hints a page's views are sent.
namespace view_hint {
// Scroll sizes from the page size again; the whole window repainted.
constexpr long kPageSize = 0;
// The same, the page rectangle having changed.
constexpr long kPageRect = 1;
// The hint object is a page object whose area changed.
constexpr long kObject = 2;
// The hint object is a CFolioObjList (or nullptr: the view's own selection) to repaint.
constexpr long kObjectList = 3;
// The hint object is a CFolioObjList of objects leaving the page: other views repaint
// them and drop them from their selection.
constexpr long kObjectsRemoved = 4;
} // namespace view_hint

// What the selection asks of the view that shows it.
class IPageSelectionHost {
  public:
    virtual ~IPageSelectionHost() = default;
    // The view has the user's focus (handles are drawn only then).
    virtual bool IsActive() const = 0;
    // Repaint this page area in the window (page coordinates), without erasing.
    virtual void InvalidatePageArea(const CRect& area) = 0;
    // Ends in-place editing of every text object of the page.
    virtual void EndTextEditing() {}
};

class CPageSelection {
  public:
    // Room the handles of a selected object take beyond its rectangle, on every side.
    static constexpr int kHandleMargin = 6;

    // Value kinds of GetSelectionValues and ApplyToSelection.
    enum ValueKind : int {
        kName = 0,         // user name ("Page Wizard Type"); strings
        kGroup = 1,        // group name; strings
        kContentKind = 2,  // content kind; DWORDs (read only)
        kContentKind2 = 3, // the same
        kSize = 4,         // width and height; CSize
        kPosition = 5,     // top-left corner; CPoint
        kSoundFile = 6,    // the attached sound's file name; strings (read only)
        kLink = 7,         // the link's address; strings
        kTransparency = 8, // transparency mode; DWORDs
        kPicture = 9,      // the picture as a packed DIB; HGLOBAL
        kFitSize = 10,     // a box the shape is fitted into, centred; CSize (apply only)
    };

    // String ids of the undo steps ApplyToSelection records.
    static constexpr UINT kSetObjectNameId = 62;
    static constexpr UINT kSetObjectGroupId = 63;
    static constexpr UINT kMoveId = 148;
    static constexpr UINT kSetLinkId = 150;
    static constexpr UINT kChangeTransparencyId = 51;

    // Neither is owned; the host may be nullptr (nothing is repainted in a window then,
    // and the view counts as inactive).
    CPageSelection(CFolioDoc* document, IPageSelectionHost* host);
    CPageSelection(const CPageSelection&) = delete;
    CPageSelection& operator=(const CPageSelection&) = delete;

    CFolioDoc* GetDocument() const { return m_pDocument; }
    void SetDocument(CFolioDoc* document);
    // The view that shows the selection, or nullptr.
    IPageSelectionHost* GetHost() const { return m_pHost; }

    // ---- The list ----

    // The selected objects in the order they were selected.
    const CFolioObjList& GetList() const { return m_list; }
    CFolioObjList& GetList() { return m_list; }
    int GetCount() const { return static_cast<int>(m_list.items.size()); }
    bool IsSelected(const CFolioObj* object) const { return m_list.Contains(object); }

    // Without add, every selected object is repainted and the list emptied; then a given
    // object that is not yet selected is appended and repainted. (nullptr, false)
    // deselects everything.
    void Select(CFolioObj* object, bool add);
    // Repaints the object, then removes it; nothing when it is not selected.
    void Deselect(CFolioObj* object);
    // Removes it without repainting.
    void RemoveFromSelection(const CFolioObj* object);
    // Empties the list without repainting.
    void Clear() { m_list.items.clear(); }
    // Drops selected objects that are no longer on the page.
    void DropObjectsOffPage();
    // Without add, deselects everything first; then selects every page object that
    // intersects the rectangle (page coordinates), from the bottom up.
    void SelectInRect(const CRect& pageRect, bool add);
    // The union of the normalised bounds of the selected objects; empty when none.
    CRect GetSelectionExtent() const;

    // ---- Repainting ----

    // The object's rectangle (grown by the handle margin when it is selected in an
    // active view) joins its page's pending update area and is repainted in the window.
    // With highlighting of overlapping objects (or of text written as a picture, for such
    // text) every other object it meets is repainted too, since its frame may change.
    void InvalidateObject(CFolioObj* object);
    // Each object of the list, or of the selection when list is nullptr.
    void InvalidateList(const CFolioObjList* list);

    // ---- The programmatic interface ----

    // Ends text editing and deselects everything; 0.
    int DeselectAll();
    // Selects every page object, bottom first; the number selected.
    int SelectAllObjects();
    // The index-th object from the bottom joins the selection (after deselecting all
    // unless add). The index when there is such an object, else the number of objects.
    int SelectObjectAt(int index, bool add);
    // Only the topmost object selected; false, and nothing changed, on an empty page.
    bool SelectLastObject();
    // Deselects all, then selects, bottom first, every object whose user name begins
    // with the prefix (case-sensitive; an empty prefix matches all). The number selected.
    int SelectByNamePrefix(const QString& prefix);
    // The same for objects whose group name equals the text.
    int SelectByGroup(const QString& group);
    // The page-list index of every selected object, in page-list order; their number.
    int GetSelectedIndices(std::vector<DWORD>& indices) const;
    // Appends the bounds of every selected object in selection order; the number appended.
    int GetSelectionRects(std::vector<CRect>& rects) const;
    // The page background's prompt text.
    QString GetPagePrompt() const;
    // The first non-empty prompt among the selected objects, in selection order.
    QString GetSelectionPrompt() const;

    // One value per selected object, in selection order, into the array (resized to the
    // selection). With nothing selected, or a kind that is not one of the array's type,
    // the array is left alone and 0 returned; otherwise the number of selected objects.
    int GetSelectionValues(int kind, QStringList& values) const;
    int GetSelectionValues(int kind, std::vector<DWORD>& values) const;
    int GetSelectionValues(int kind, std::vector<CSize>& values) const;
    int GetSelectionValues(int kind, std::vector<CPoint>& values) const;
    // Kind 9: new DIBs the caller owns (nullptr for objects that are not pictures).
    int GetSelectionValues(int kind, std::vector<HGLOBAL>& values) const;

    // The i-th value to the i-th selected object, each change its own undo step in the
    // object's page history; objects past the end of the array are left alone. A kind
    // that is not one of the array's type changes nothing. Returns the number of selected
    // objects.
    int ApplyToSelection(int kind, const QStringList& values);
    int ApplyToSelection(int kind, const std::vector<DWORD>& values);
    int ApplyToSelection(int kind, const std::vector<CSize>& values);
    int ApplyToSelection(int kind, const std::vector<CPoint>& values);
    // Kind 9: each picture takes a copy of its DIB (nullptr skips it); the caller keeps
    // the blocks. No undo step is recorded.
    int ApplyToSelection(int kind, const std::vector<HGLOBAL>& values);

  private:
    bool IsActive() const { return m_pHost && m_pHost->IsActive(); }
    // The object's normalised rectangle, grown for handles when selected in an active view.
    CRect RepaintRect(const CFolioObj& object) const;
    // A copy of the selection's first n objects (n = the array's size): recording may
    // tell the views, and they may change the list.
    std::vector<CFolioObj*> Targets(std::size_t arraySize) const;
    // Whether the object is on this selection's page (pointer comparison, no access).
    bool IsOnPage(const CFolioObj* object) const;

    CFolioDoc* m_pDocument;      // not owned
    IPageSelectionHost* m_pHost; // not owned
    CFolioObjList m_list;
};
