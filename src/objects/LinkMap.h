// CLinkMap: the image map of a picture. Its hot spots (rectangles and polygons that carry
// a link, an anchor or a sound) live as the objects of a page of their own, in the
// picture's coordinates; the map's position is their union. It is written as a MAP block
// with one AREA per hot spot, and stored with its owner's record.
#pragma once

#include "objects/FolioObj.h"

#include <memory>

class CFolioDoc;

class CLinkMap : public CFolioObj {
    DECLARE_SERIAL(CLinkMap)
  public:
    static constexpr const char* kNamePrefix = "LNKMAP";
    // Bits of GetHotSpotKinds.
    static constexpr int kLinkSpots = 0x1;
    static constexpr int kAnchorSpots = 0x2;
    static constexpr int kSoundSpots = 0x4;

    CLinkMap();
    // A map whose hot-spot page is at least that large.
    CLinkMap(int width, int height);
    ~CLinkMap() override;

    // The object record, then the hot-spot page as a page stores itself.
    void Serialize(CArchive& ar) override;
    // Moves every hot spot by the move of the top-left corner; the size is never applied.
    void MoveTo(const CRect& rect) override;
    // A copy with the same name and hot spots (new names too when keepIdentity is false).
    std::unique_ptr<CFolioObj> Clone(bool keepIdentity) override;
    void WriteHTML40Content(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                            int objectNumber) override;
    void WriteHTML32Content(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                            int objectNumber) override;

    // Takes a shape that carries an active link, an anchor or a sound as a hot spot (the
    // pointer is then empty), or adds copies of the hot spots of a map (which stays the
    // caller's, as anything else that is not taken).
    void AddHotSpots(std::unique_ptr<CFolioObj>& object);
    // Adds a copy of each hot spot of the other map, each with a name of its own; anchors
    // are kept.
    void AddHotSpotsFrom(const CLinkMap& other);
    // The position := the union of the hot spots' bounds, and the hot-spot page that size.
    void RecalcBounds();
    int GetHotSpotKinds() const;
    IObjectPage& GetHotSpotPage() const { return *m_pHotSpots; }
    CFolioDoc& GetHotSpotDocument() const { return *m_pHotSpots->GetFolioDoc(); }
    // The MAP block (mode 0 for HTML 3.2 links, 1 for HTML 4.0); nothing without hot spots.
    void WriteMap(CHTMLStream& out, int mode);

  private:
    std::unique_ptr<IObjectPage> m_pHotSpots;
};
