// CCompoundObject: several page objects kept together as one item of the user's own
// gallery, shown there by a small rendered picture of them. It is never shown on a page:
// it draws only its thumbnail in a gallery cell, writes no HTML and cannot be copied.
//
// Two free routines live with it: RenderObjectListToBitmap draws objects into one white
// picture of their union (the merge command and the clipboard use it), RenderThumbnail
// draws them straight at a thumbnail's scale.
//
// Record (after the page object's record), little-endian:
//     reserved         u32, written 0, ignored
//     children         count, then each object with its class
//     bounds           i32 left, top, right, bottom
//     has thumbnail    u32, 0 or 1
//     length, bytes    u32 n and n bytes of a PNG file image (only with a thumbnail)
#pragma once

#include "objects/FolioObj.h"

#include <QImage>
#include <memory>
#include <vector>

class CCompoundObject : public CFolioObj {
    DECLARE_SERIAL(CCompoundObject)
  public:
    static constexpr const char* kNamePrefix = "CMPOBJ";
    static constexpr int kThumbnailWidth = 74;
    static constexpr int kThumbnailHeight = 68;

    CCompoundObject();
    // Takes every object of the list in order (the list is emptied) and renders the
    // thumbnail.
    explicit CCompoundObject(std::vector<std::unique_ptr<CFolioObj>>& objects);
    ~CCompoundObject() override;

    void Serialize(CArchive& ar) override;
    CFolioObj& SetDocument(IObjectPage* document) override;

    int HasHyperlinks(bool) const override { return 0; }
    bool IsSameImage(const CFolioObj*) const override { return false; }
    bool HasImage() const override { return false; }
    bool IsMergeCandidate() const override { return false; }
    // The thumbnail placed as a picture's thumbnail is, clipped to the cell.
    void DrawClipped(QPainter& painter, const CRect& cell, int hueAngle, int fitFlags) override;
    // The children with the bounds as a selection transfer, put on the clipboard; none
    // without children or without the editor's selection transfer.
    std::unique_ptr<IDataSource> CreateDataSource(const CBrowserTabInfo* tab, int extra) override;
    std::unique_ptr<CFolioObj> Clone(bool) override { return nullptr; }
    UINT GetDataSize() const override { return 0; }
    void ChangeHue(int) override {}
    void WriteHTML40Content(CHTMLStream&, const QString&, const QString&, int) override {}
    void WriteHTML32Content(CHTMLStream&, const QString&, const QString&, int) override {}
    void AddPropertyPages(PropertyPageArray&) override {}

    const std::vector<std::unique_ptr<CFolioObj>>& GetChildren() const { return m_children; }
    const CRect& GetGroupBounds() const { return m_bounds; }
    const QImage& GetThumbnail() const { return m_thumbnail; }

  private:
    std::vector<std::unique_ptr<CFolioObj>> m_children;
    CRect m_bounds;
    QImage m_thumbnail;
};

// Pictures larger than this are not rendered.
constexpr qint64 kMaxRenderPixels = 64LL * 1024 * 1024;

// The union of the objects' normalised positions.
CRect ObjectListBounds(const std::vector<CFolioObj*>& objects);
// The objects drawn in list order, without highlight frames, into a white picture of
// their union (reported in bounds when asked). A null image for an empty list, an empty
// union or one of more than maxPixels.
QImage RenderObjectListToBitmap(const std::vector<CFolioObj*>& objects, CRect* bounds = nullptr,
                                qint64 maxPixels = kMaxRenderPixels);
// The same drawn straight at the scale that fits the union into maxWidth x maxHeight in
// proportion (never enlarged), so far-apart objects need no picture of their full union.
QImage RenderThumbnail(const std::vector<CFolioObj*>& objects, int maxWidth, int maxHeight,
                       CRect* bounds = nullptr);
