// CDIBObject: a stored picture held as one packed DIB with the palette of its colour
// table. Archive form: a 32-bit length L, then L bytes of BMP file image (the 14-byte
// file header and the DIB with its 40-byte header).
#pragma once

#include "imaging/DIB.h"
#include "imaging/DibTypes.h"
#include "platform/Archive.h"
#include "platform/Geometry.h"
#include "platform/GlobalBlock.h"
#include "platform/Object.h"

#include <memory>

class QPainter;

class CDIBObject : public CObject {
    DECLARE_SERIAL(CDIBObject)
  public:
    // Result of SetHandle.
    static constexpr int kSetHandleOk = 0;
    static constexpr int kSetHandleFailed = 1;

    CDIBObject();
    ~CDIBObject() override;
    CDIBObject(const CDIBObject&) = delete;
    CDIBObject& operator=(const CDIBObject&) = delete;

    // Storing throws CArchiveException, before anything is written, when there is no DIB
    // or it cannot be stored. Loading throws CArchiveException for a length that cannot
    // hold a picture or runs past the archive, for a file type other than "BM" and for a
    // damaged DIB, CMemoryException (after telling the user) for a picture over the size
    // limits.
    void Serialize(CArchive& ar) override;
    // A copy made through memory; exceptions pass on.
    virtual std::unique_ptr<CDIBObject> Clone();

    // Takes the DIB (always; it is freed on failure). DIBs from outside are checked and
    // brought to the normal form first. kSetHandleOk or kSetHandleFailed.
    int SetHandle(HGLOBAL dib);
    // Size and palette from the DIB; false without one.
    bool InitDIBData();

    // The picture stretched to the rectangle, its hue turned by the angle (mod 360).
    void DrawWithHue(QPainter& dc, const CRect& rect, int hueAngle) const;
    // Fitted into the rectangle with its proportions kept, centred.
    void DrawFitted(QPainter& dc, const CRect& rect, int hueAngle) const;
    // The source part unscaled at the destination.
    void DrawPart(QPainter& dc, const CRect& destination, const CRect& source) const;
    // From the top, at most the rectangle's height, unscaled.
    void DrawClipped(QPainter& dc, const CRect& rect) const;

    HGLOBAL CopyHandle() const;
    int GetBitCount() const;
    DWORD GetDIBSize() const;
    // The DIB, still owned by the object.
    CGlobalBlock* GetHandle() const { return m_hDIB.get(); }
    const LOGPALETTE* GetPalette() const { return m_pPalette.get(); }
    CSize GetSize() const { return m_size; }

  private:
    void FreeDIB();

    HGLOBAL m_hDIB;
    std::unique_ptr<LOGPALETTE> m_pPalette;
    CSize m_size;
};
