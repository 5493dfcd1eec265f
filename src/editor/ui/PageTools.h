// The mouse tools of the page view. The select tool selects, moves and resizes objects
// and draws the rubber band; the other tools are variants that a held key calls up: Ctrl
// resizes a picture by resampling it, and F, B, E, L and R run one arrange command on the
// objects just clicked or moved. F4 held gives no tool, so the mouse does nothing on the
// page. Alt gives the text tool, which draws a new text object.
//
// The view asks FindTool for every mouse message, except that the tool that took a press
// keeps the gesture to its release: a key pressed in the middle of a drag cannot hand the
// moves to a tool that never saw the press.
#pragma once

#include "platform/Geometry.h"
#include "platform/Types.h"

#include <memory>
#include <vector>

class CFolioView;

// The key flags of a mouse message.
namespace mouse_keys {
constexpr UINT kLButton = 0x1;
constexpr UINT kShift = 0x4;
constexpr UINT kControl = 0x8;
} // namespace mouse_keys

// Tool ids.
namespace tool_id {
constexpr int kSelect = 0;
constexpr int kText = 7;
constexpr int kDisabled = 8; // F4: no tool has it
constexpr int kBringToFront = 9;
constexpr int kSendToBack = 10;
constexpr int kAlignLeft = 11;
constexpr int kAlignRight = 12;
constexpr int kResize = 13;
constexpr int kEqualSize = 14;
} // namespace tool_id

class CPageTool {
  public:
    explicit CPageTool(int id) : m_id(id) {}
    virtual ~CPageTool() = default;
    CPageTool(const CPageTool&) = delete;
    CPageTool& operator=(const CPageTool&) = delete;

    // Points are client coordinates of the view.
    virtual void OnLButtonDown(CFolioView& view, UINT flags, CPoint point);
    virtual void OnLButtonDblClk(CFolioView& view, UINT flags, CPoint point);
    virtual void OnLButtonUp(CFolioView& view, UINT flags, CPoint point);
    virtual void OnMouseMove(CFolioView& view, UINT flags, CPoint point);

    const int m_id;

  protected:
    // Shared by every tool: the press and the last point, and the keys of the press.
    static CPoint c_down;
    static CPoint c_last;
    static UINT c_nDownFlags;
};

class CSelectTool : public CPageTool {
  public:
    enum Mode : int { kNone = 0, kRubberBand = 1, kMove = 2, kSize = 3 };

    explicit CSelectTool(int id = tool_id::kSelect) : CPageTool(id) {}

    void OnLButtonDown(CFolioView& view, UINT flags, CPoint point) override;
    void OnLButtonDblClk(CFolioView& view, UINT flags, CPoint point) override;
    void OnLButtonUp(CFolioView& view, UINT flags, CPoint point) override;
    void OnMouseMove(CFolioView& view, UINT flags, CPoint point) override;

    Mode GetMode() const { return m_mode; }

  protected:
    int m_nHandle = 0;
    Mode m_mode = kNone;
    CPoint m_lastPagePoint;
    CPoint m_pressPoint;
    bool m_bDragging = false; // the cursor has left the press threshold
};

// Resizing one picture resamples its pixels to the new size, in the same step.
class CResizeTool : public CSelectTool {
  public:
    CResizeTool() : CSelectTool(tool_id::kResize) {}
    void OnLButtonUp(CFolioView& view, UINT flags, CPoint point) override;
};

// Alt-drag: a rectangle, and on release a new empty text object over it in editing.
class CTextTool : public CSelectTool {
  public:
    CTextTool() : CSelectTool(tool_id::kText) {}
    void OnLButtonDown(CFolioView& view, UINT flags, CPoint point) override;
    void OnLButtonUp(CFolioView& view, UINT flags, CPoint point) override;
};

// The select tool followed by one arrange command of the view on release.
class CArrangeTool : public CSelectTool {
  public:
    using Command = void (CFolioView::*)();
    CArrangeTool(int id, Command command) : CSelectTool(id), m_command(command) {}
    void OnLButtonUp(CFolioView& view, UINT flags, CPoint point) override;

  private:
    Command m_command;
};

// The id of the first held key in the order Alt, Ctrl, F4, F, B, L, R, E; else fallback.
int GetToolIdForKeys(int fallback);
// The tool whose id GetToolIdForKeys(id) gives, or nullptr (F4).
CPageTool* FindTool(int id);
// Every tool, in the order they were made.
const std::vector<std::unique_ptr<CPageTool>>& PageToolList();
