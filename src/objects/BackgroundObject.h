// CBackgroundObject: a page's background, one per page, outside the page's object list.
// It is the page colour (the fill colour), or a picture repeated over the whole page, and
// optionally the page's sound. Its position is the page rectangle; it is never
// transparent. In built pages it is not a block of its own but the BGCOLOR or BACKGROUND
// attribute of the BODY tag.
#pragma once

#include "objects/GraphicObject.h"

class CBackgroundObject : public CGraphicObject {
    DECLARE_SERIAL(CBackgroundObject)
  public:
    static constexpr const char* kNamePrefix = "BKGOBJ";
    static constexpr const char* kImageFilePrefix = "BKIM";
    // "Background Object Properties".
    static constexpr UINT kPropertiesTitle = 68;
    // The sound of a background plays when the page opens.
    static constexpr int kBackgroundSoundTrigger = 2;
    static constexpr COLORREF kDefaultColor = 0xFFFFFF;

    CBackgroundObject();
    explicit CBackgroundObject(const CRect& pageRect);

    // The picture object's record; pages older than 22 follow it with the colour.
    void Serialize(CArchive& ar) override;

    // Always 0, whatever is asked.
    void SetTransparencyMode(int mode) override;
    // The colour over the clip (the page without one), or the picture in tiles of its own
    // size from the page's top-left corner; no highlight frame.
    void Draw(QPainter& painter, const CRect* clip, bool keepCache) override;
    std::unique_ptr<CFolioObj> Clone(bool keepIdentity) override;
    // Both write the BODY tag's attribute, each after a blank: BGCOLOR="colour" without a
    // picture, else BACKGROUND="address" of the picture's file: the page's image-table
    // entry, or the web image file written into the media folder at the picture's own size
    // (a background is opaque: GIF, JPEG or PNG as the picture and the site ask).
    void WriteHTML40(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                     int objectNumber, int topOffset) override;
    void WriteHTML32(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                     int objectNumber) override;
    UINT GetPropertiesTitleId() const override;
    // The pages of its property sheet, in tab order.
    void AddPropertyPages(PropertyPageArray& pages) override;
    // "BKIM" and the number in four digits.
    QString MakeImageFileName(UINT number) const override;

    // Drops the picture and makes the page that colour.
    void SetColor(COLORREF color);
    // The fill colour; grey without one.
    COLORREF GetColor() const;

  private:
    void Init();
};
