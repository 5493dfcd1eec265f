// CDrawPoly: a closed polygon through a list of points, drawn with the object's fill and
// line colours (even-odd fill). Its position is the box of its points.
#pragma once

#include "objects/FolioObj.h"

#include <span>
#include <vector>

class CDrawPoly : public CFolioObj {
    DECLARE_SERIAL(CDrawPoly)
  public:
    static constexpr const char* kNamePrefix = "PLYOBJ";
    // The point array grows by this many points at a time.
    static constexpr int kGrowBy = 10;
    // The record stores the point count in 16 bits.
    static constexpr int kMaxPoints = 0xFFFF;

    CDrawPoly();
    explicit CDrawPoly(const CRect& position);
    ~CDrawPoly() override;

    // The object record, then the point count and the allocated count as 16-bit words and
    // the points (x, y).
    void Serialize(CArchive& ar) override;

    // One handle per point, numbered from 1.
    int GetHandleCount() const override;
    CPoint GetHandle(int n) const override;
    Qt::CursorShape GetHandleCursor(int n) const override;
    // Moves point n there; the handle keeps its number.
    int MoveHandleTo(int handle, CPoint point, const IFolioView* view, UINT keyFlags) override;
    // Moves every point by the shift of the top-left corner; points are never scaled.
    void MoveTo(const CRect& rect) override;
    // Whether the rectangle touches the filled polygon.
    bool Intersects(const CRect& rect, bool useReplacement) override;
    void Draw(QPainter& painter, const CRect* clip, bool keepCache) override;
    // An AREA with SHAPE "POLYGON" and every point in COORDS.
    void WriteMapArea(CHTMLStream& out, int mode) override;
    std::unique_ptr<CFolioObj> Clone(bool keepIdentity) override;

    // Appends the point unless it repeats the last one or the polygon is full. Returns
    // whether it was appended.
    bool AddPoint(CPoint point);
    // Makes the position the box of the points; returns whether it changed.
    bool RecalcBounds();

    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    // How many points the array holds room for (stored with the points).
    int GetAllocatedCount() const { return m_nAllocated; }
    std::span<const CPoint> GetPoints() const { return m_points; }

  private:
    // The position itself, as the points say, without the moving rules of MoveTo.
    void ReplacePosition(const CRect& rect);

    std::vector<CPoint> m_points;
    int m_nAllocated = 0;
    // The box of the points, kept with them so that adding a point costs no scan.
    CRect m_pointBox;
};
