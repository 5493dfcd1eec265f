// CDrawRect: a rectangle, round rectangle, ellipse or line drawn in its position with the
// object's fill and line colours. Shapes mostly serve as the hot spots of image maps.
#pragma once

#include "objects/FolioObj.h"

class CDrawRect : public CFolioObj {
    DECLARE_SERIAL(CDrawRect)
  public:
    enum Shape { kRectangle = 0, kRoundRectangle = 1, kEllipse = 2, kLine = 3 };

    static constexpr const char* kNamePrefix = "RECOBJ";
    // The extra handle of a round rectangle, which sets the roundness.
    static constexpr int kRoundnessHandle = 9;
    static constexpr CPoint kDefaultRoundness{16, 16};

    CDrawRect();
    explicit CDrawRect(const CRect& position);

    // The object record, then the shape as a 16-bit word and the roundness (x, y).
    void Serialize(CArchive& ar) override;

    // A line has 2 handles, (left, top) and (right, bottom); a round rectangle 9, the last
    // inside its bottom-right corner at half the roundness.
    int GetHandleCount() const override;
    CPoint GetHandle(int n) const override;
    Qt::CursorShape GetHandleCursor(int n) const override;
    // Handle 9 of a round rectangle sets the roundness and leaves the position; a line's
    // handle 2 moves its (right, bottom) end.
    int MoveHandleTo(int handle, CPoint point, const IFolioView* view, UINT keyFlags) override;
    // Whether the rectangle touches the drawn shape over the bounds.
    bool Intersects(const CRect& rect, bool useReplacement) override;
    void Draw(QPainter& painter, const CRect* clip, bool keepCache) override;
    std::unique_ptr<CFolioObj> Clone(bool keepIdentity) override;

    int GetShape() const { return m_nShape; }
    void SetShape(int shape);
    // Width and height of the corner ellipse of a round rectangle.
    CPoint GetRoundness() const { return m_roundness; }
    void SetRoundness(CPoint roundness);

  private:
    // What a line counts as for hit tests: a band along the diagonal of the bounds.
    bool LineBandTouches(const CRect& bounds, const CRect& rect) const;
    void DrawLine(QPainter& painter, int penWidth) const;

    int m_nShape = kRectangle;
    CPoint m_roundness = kDefaultRoundness;
};

// Where the n-th of several objects added at once goes: 20 units right and down for each
// one, starting a new column every ten.
CPoint GetCascadePoint(CPoint origin, int n);
