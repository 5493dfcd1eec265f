// CFODockedBar: a bar the main window lays out along one of its four edges, without the
// toolkit's own docking. It draws a gripper caption with a small close button and a
// splitter strip on its inner edge; dragging the splitter resizes the bar, dragging the
// caption moves it to another edge. A derived bar hosts its controls and says what size
// they need per edge; the base does the layout, tracking, drawing and cursors.
//
// CDockedBarHost is the window the bars live in: it lays out its visible bars in its
// order (each takes a strip from what the ones before it left), and gives the rest to the
// window area in the middle. So a bar earlier in the order lies outside a later one on the
// same edge.
#pragma once

#include "common/UserPreferences.h"
#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class CBitmapButton;
class CDockedBarHost;
class QRubberBand;

class CFODockedBar : public QWidget {
    Q_OBJECT
  public:
    // The edge a bar is docked at: the toolkit's alignment values, as stored.
    static constexpr DWORD kLeft = CUserPreferences::kDockLeft;
    static constexpr DWORD kTop = CUserPreferences::kDockTop;
    static constexpr DWORD kRight = CUserPreferences::kDockRight;
    static constexpr DWORD kBottom = CUserPreferences::kDockBottom;
    static bool IsVertical(DWORD side) { return side == kLeft || side == kRight; }

    enum Tracking { kNotTracking = 0, kResizing = 1, kDragging = 2 };
    enum Hit { kHitNone, kHitCaption, kHitSplitter };

    // Geometry in the bar's own coordinates (width w, height h).
    static CRect CaptionRect(DWORD side, int w, int h);
    static CRect CloseButtonRect(DWORD side, int w, int h);
    static CRect SplitterRect(DWORD side, int w, int h);
    static CRect SplitterHitRect(DWORD side, int w, int h);
    // From the bar's edges to its controls' (left, top, right, bottom).
    static CRect Insets(DWORD side);
    // Moves each side of the rectangle by its inset: inward from bar to controls, outward
    // with inflate.
    static CRect AdjustBarRect(DWORD side, bool inflate, const CRect& rect);
    // The same for this bar's edge: what a hosted control asks its bar.
    CRect AdjustBarRect(bool inflate, const CRect& rect) const
    {
        return AdjustBarRect(m_side, inflate, rect);
    }
    // The edge a caption drag released at the point (in the host's coordinates, host of
    // size c) docks at: the current one outside the host or over the bar itself.
    static DWORD SideForPoint(const QPoint& point, const QSize& c, const QRect& barRect, DWORD current);

    CFODockedBar(CDockedBarHost& host, UINT captionPromptId, UINT splitterPromptId);
    ~CFODockedBar() override;

    // The View command that shows the bar; also the close button's id.
    virtual UINT GetViewCommandId() const = 0;
    // Re-docks at the edge; returns the previous one.
    virtual DWORD DockTo(DWORD side, bool force);
    DWORD GetDockSide() const { return m_side; }
    // The content size wanted when docking at the edge.
    virtual CSize GetDockedSize(DWORD side) const = 0;
    // The smallest content size at the edge.
    virtual CSize GetSizeForSide(DWORD side) const = 0;
    virtual CSize GetContentSize() const;
    // Control rectangle to content rectangle (base: unchanged).
    virtual CRect ControlToContentRect(const CRect& rect) const { return rect; }
    // Between content and control rectangles (base: unchanged).
    virtual CRect AdjustContentRect(bool inflate, const CRect& rect) const;
    CSize ContentToBarSize(bool inflate, CSize size) const;
    // The hosted controls' rectangle, in the bar's coordinates.
    virtual CRect GetContentRect() const = 0;

    void HideBar();
    void ShowBar();
    void ToggleBar();
    bool IsBarShown() const { return !isHidden(); }

    // The size the next layout gives the content (0, 0: its current size).
    CSize GetRequestedSize() const { return m_requested; }
    void SetRequestedSize(CSize size) { m_requested = size; }
    // The size a hidden bar takes when shown again.
    CSize GetSavedSize() const { return m_saved; }
    void SetSavedSize(CSize size) { m_saved = size; }
    Tracking GetTracking() const { return m_tracking; }
    // The rubber band of the splitter or of the drag (in the host); nullptr when none.
    QWidget* Feedback() const;
    CDockedBarHost& Host() const { return m_host; }
    CBitmapButton* CloseButton() const { return m_close; }

    // Takes the bar's strip from the rest of the host (host coordinates).
    void LayoutInParent(CRect& remaining);
    // The next layout computes the bar again.
    void ForgetLayout() { m_lastParent = CRect(); }

  protected:
    // The controls follow a new size or side.
    virtual void OnBarGeometryChanged() {}
    void ShowPrompt(UINT stringId) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // Before the bar hides with the focus inside: the focus goes to the window worked in.
    void GiveFocusToCenter();
    Hit HitTest(const QPoint& point) const;
    CSize SmallestBarSize() const;
    void SetFeedback(const QRect& hostRect);
    void EndTracking();
    void TrackDrag(const QPoint& hostPoint);
    void PlaceCloseButton();

    CDockedBarHost& m_host;
    CRect m_lastParent;
    CRect m_barRect;
    CBitmapButton* m_close;
    DWORD m_side = kTop;
    Tracking m_tracking = kNotTracking;
    QPointer<QRubberBand> m_feedback;
    QPoint m_lastPoint;
    QPoint m_startPoint;
    QRect m_limit;
    CSize m_requested;
    CSize m_saved;
    DWORD m_dragSide = kTop;
    UINT m_captionPromptId;
    UINT m_splitterPromptId;
};

class CDockedBarHost : public QWidget {
    Q_OBJECT
  public:
    // The window area in the middle is taken as a child.
    CDockedBarHost(QWidget* center, QWidget* parent);
    ~CDockedBarHost() override;

    QWidget* Center() const { return m_center; }
    // Bars enter the order when made, after the ones before them.
    void AddBar(CFODockedBar* bar);
    void RemoveBar(CFODockedBar* bar);
    // The layout order: the first lies outermost.
    const std::vector<CFODockedBar*>& Bars() const { return m_bars; }
    // Puts the bar directly before the first other bar.
    void MoveBeforeOtherBars(CFODockedBar* bar);
    // Puts the bar at the end of the order.
    void MoveToEnd(CFODockedBar* bar);
    void RecalcLayout();

    // Where the bars' prompts go (the status bar's first pane).
    void SetPromptSink(std::function<void(const QString&)> sink) { m_prompt = std::move(sink); }
    void ShowPrompt(const QString& text) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* m_center;
    std::vector<CFODockedBar*> m_bars;
    std::function<void(const QString&)> m_prompt;
};
