// The cells of the thumbnail, button and text-art pane groups: a white window with a
// 2-pixel sunken edge and a 1-pixel white margin round the item drawing. The window takes
// no mouse input of its own: presses over a cell reach the gallery window, whose pane
// group finds the cell under the point.
#pragma once

#include "gallery/ui/BrowserPane.h"

#include <QWidget>
#include <memory>

class CCellPane;

class CWhiteStatic : public QWidget {
  public:
    // The edge and the margin, in pixels on each side.
    static constexpr int kEdge = 2;
    static constexpr int kMargin = 1;

    CWhiteStatic(CCellPane* pane, QWidget* parent);

    // The drawing rectangle in the window's own coordinates.
    CRect DrawingRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CCellPane* m_pPane; // not owned
};

class CCellPane : public CBrowserPane, public CBrowserCell {
  public:
    explicit CCellPane(CBrowserItemSource* owner) : CBrowserCell(owner) {}
    ~CCellPane() override;
    CCellPane(const CCellPane&) = delete;
    CCellPane& operator=(const CCellPane&) = delete;

    // The pane side: the group has already chosen the cell. Items outside the owner's
    // range (a cell past the last item) go nowhere.
    bool OnLButtonDblClk(UINT flags, CPoint point) override;
    bool OnLButtonDown(UINT flags, CPoint point) override;
    bool OnContextMenu(QWidget* window, CPoint screenPoint) override;
    bool GetPrompt(QWidget* window, CPoint screenPoint, QString& text) override;

    // The cell side.
    void SetIndex(int index, int hint) override;
    void Move(const CRect& rect) override;
    bool Create(int x, int y, int cx, int cy, QWidget* parent, int id) override;
    void Invalidate() override;
    void GetWindowRect(CRect& rect) override;
    void ScreenToParent(CRect& rect) override;
    void Show(bool show) override;

    // The window's paint: the owner draws the item into the rectangle.
    void Paint(QPainter& painter, const CRect& rect);

    QWidget* Window() const { return m_pWindow.get(); }

  private:
    bool HasItem();

    std::unique_ptr<CWhiteStatic> m_pWindow;
};

class CThumbnailCell : public CCellPane {
  public:
    using CCellPane::CCellPane;
};

// A cell of the button gallery; its own class so that each pane group has its cell type.
class CButtonCell : public CThumbnailCell {
  public:
    using CThumbnailCell::CThumbnailCell;
};

class CTextArtCell : public CCellPane {
  public:
    using CCellPane::CCellPane;
};
