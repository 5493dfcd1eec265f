// CGraphicObject: the page object that shows a picture (a photograph, clip art, a scan, a
// pasted bitmap, or the rendering of other objects). It is also the base of the page
// background, the HTML fragment and the animated picture.
//
// Between operations the picture is held as a packed DIB (storage kind 2). Operations
// that work through the imaging kit use a kit bitmap (kind 3) while they run, and the page
// archive stores a PNG file image (kind 3) or, in a collection of saved objects, a BMP
// file image (kind 2). Old records may carry a device bitmap (kind 1): it is read and
// converted on load, never held.
//
// A DIB passed through the kit and back comes out byte for byte as it went in once it is
// in the kit's form, so every DIB the object takes is brought to that form first: equal
// pictures stay equal (IsSameImage) whatever operations and saves they went through.
//
// A PNG read from a record is not decoded on loading: the object keeps the file image
// (its header checked, its size and depth taken from it) and decodes it into the DIB the
// first time the pixels are needed. While nothing changes the picture, storing writes the
// same bytes back, decoded or not; every change of the picture lets the file image go.
// Closed pages hold neither form; a picture that has been decoded (drawn, compared) holds
// both, which costs its compressed size and saves encoding it again at every save.
// Decoding happens inside const accessors; objects belong to one thread.
#pragma once

#include "imaging/LeadBitmap.h"
#include "imaging/MaskedBitmap.h"
#include "objects/FolioObj.h"
#include "platform/GlobalBlock.h"

#include <QImage>
#include <QString>
#include <memory>

class CDIBObject;
class QMimeData;

class CGraphicObject : public CFolioObj {
    DECLARE_SERIAL(CGraphicObject)
  public:
    enum StorageKind : int {
        kStorageNone = 0,
        kStorageDeviceBitmap = 1, // only in old records
        kStorageDIB = 2,
        kStorageKitBitmap = 3,
    };

    // Results of taking, converting and replacing pictures.
    static constexpr int kSuccess = 0;
    static constexpr int kFailure = 1;

    static constexpr int kNoResource = -1;
    static constexpr int kNoImageTableEntry = -1;
    static constexpr const char* kNamePrefix = "GFXOBJ";
    static constexpr const char* kImageFilePrefix = "GOIM";
    // "Graphic Object Properties".
    static constexpr UINT kPropertiesTitle = 66;

    // How a kind-3 record holds its picture: a PNG file image at the picture's own depth.
    static constexpr int kStoredImageFormat = CLeadBitmap::kFormatPng;
    static constexpr int kStoredImageQuality = -4;

    CGraphicObject();
    // At that position, without a picture. A bitmap resource other than kNoResource becomes
    // the attached picture, which gallery thumbnails show.
    explicit CGraphicObject(const CRect& position, int resourceId = kNoResource);
    ~CGraphicObject() override;

    // The object record, then the storage kind and the picture in that kind's form.
    // Loading throws CArchiveException for a record that does not hold what it says and
    // CMemoryException for a picture too large to hold; the picture is empty then.
    void Serialize(CArchive& ar) override;

    // ---- Overrides, in the base's order ----

    // 1 when the object has a link, enabled or counted anyway, whose display HREF is not
    // empty; else 0.
    int HasHyperlinks(bool countDisabled) const override;
    CSize GetNaturalSize() const override;
    // Same class family, transparency and kind, and either no pictures or equal DIBs.
    bool IsSameImage(const CFolioObj* other) const override;
    bool HasImage() const override;
    void SetTransparentColor(COLORREF color) override;
    // A copy of the object with its name (the caller owns it).
    std::unique_ptr<CFolioObj> GetAsGraphic() override;
    // A new picture of the union of this object's and other's bounds that shows both as
    // the page does (other on top), with their links, anchors and sounds as hot spots of
    // its image map (other's first) and their user HTML joined; none when other is none
    // or the picture cannot be made. In a transparent result no painted pixel keeps the
    // key colour.
    std::unique_ptr<CGraphicObject> CreateMergedPicture(CGraphicObject* other);
    // The picture at the position (with transparency when keepCache allows it), then the
    // highlight frame.
    void Draw(QPainter& painter, const CRect* clip, bool keepCache) override;
    // The picture stretched into the target; with a hue angle that is not a multiple of 360
    // a hued copy is drawn and the picture itself stays as it is.
    void DrawImage(QPainter& painter, const CRect& target, bool allowTransparent, int hueAngle) override;
    // Stretched, never transparent.
    void DrawScaled(QPainter& painter, const CRect& target) override;
    // A gallery thumbnail: the attached picture when there is one, else the picture, kept
    // in proportion, centred in the cell and clipped to it.
    void DrawClipped(QPainter& painter, const CRect& cell, int hueAngle, int fitFlags) override;
    // Where a thumbnail of that source size goes in a gallery cell: in proportion, never
    // enlarged along an axis whose fit flag is clear, centred; empty when nothing fits.
    static CRect PlaceInCell(const CSize& source, const CRect& cell, int fitFlags);
    // The base's move; a new size empties the transparent-drawing cache.
    void MoveTo(const CRect& rect) override;
    // What dragging the picture out of a gallery tab carries: by its keyword a format
    // item, a special item, a special effect or a page template (the first that applies);
    // without a keyword, or with one that none of them takes, its remote picture file,
    // else the object itself. nullptr when nothing could be made.
    std::unique_ptr<IDataSource> CreateDataSource(const CBrowserTabInfo* tab, int extra) override;
    std::unique_ptr<CFolioObj> Clone(bool keepIdentity) override;
    UINT GetDataSize() const override;
    // Reads the picture file (at its own depth) into the object, which takes its size;
    // a palette PNG is transparent by its first fully transparent entry. False, with the
    // picture empty, when the file cannot be read.
    bool LoadFromFile(const QString& path, int flag, int extra) override;
    // Picture files, format items, page templates and special items.
    bool CanAcceptDrop(int transferKind) const override;
    // Turns the picture's colours round the colour wheel; nothing for 0 or when it fails.
    void ChangeHue(int angle) override;
    // The IMG tag of the picture (and its image map), its file written into the media
    // folder unless the page's image table holds it.
    void WriteHTML40Content(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                            int objectNumber) override;
    void WriteHTML32Content(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                            int objectNumber) override;
    // The web image file, by the first case that applies:
    //   in a collection of saved objects  PNG at the picture's own depth, never scaled or
    //                                     transparent                              ".PNG"
    //   opaque, more than 8 bits a pixel  JPEG, quality factor 32                  ".JPG"
    //   the site uses PNG                 PNG; a transparent picture is reduced to 256
    //                                     colours, its key entries transparent     ".PNG"
    //   otherwise                         GIF of 256 colours at most, a transparent one
    //                                     with the key's palette entry as its
    //                                     transparent index                       ".GIF"
    // A key colour that no palette entry holds exactly makes nothing transparent. Throws
    // CMemoryException without a picture and CFileException when the file cannot be
    // written.
    void WriteImageFiles(QString& path, QString& name, bool scaleToDisplay) override;
    UINT GetPropertiesTitleId() const override;
    // The pages of its property sheet, in tab order.
    void AddPropertyPages(PropertyPageArray& pages) override;
    // There are no palette displays here: the palette copy is never used (and released).
    bool PrepareScreenCopy() override;

    // ---- New virtual operations ----

    // Takes the bitmap (always) with its transparency and fits the object to it. kSuccess,
    // or kFailure with the picture empty (also for nullptr).
    virtual int SetImage(std::unique_ptr<CLeadBitmap> bitmap);
    // "GOIM" and the number in four digits.
    virtual QString MakeImageFileName(UINT number) const;
    // The picture in proportion, centred in the rectangle.
    virtual void DrawFitted(QPainter& painter, const CRect& rect, bool allowTransparent, int hueAngle);
    // A copy of the picture with the object's transparency (bit, key colour as the copy's
    // palette shows it, background colour the same, disposal 2); nullptr without a picture
    // or when the copy fails.
    virtual std::unique_ptr<CLeadBitmap> GetImage();
    // Puts a copy of the bitmap in the place of the picture, keeping the object's size;
    // with optimise an 8-bit copy gets a palette of its own and the key colour follows it.
    // kFailure, and nothing changed, without a picture or when the copy fails.
    virtual int ReplaceImage(const CLeadBitmap& bitmap, bool optimise);

    // ---- Taking a picture (kSuccess or kFailure; any earlier picture is freed) ----

    // Whether the data offers a picture: a BMP file or packed DIB ("image/bmp"), or an
    // image.
    static bool CanPaste(const QMimeData* data);
    // Takes the picture from the data, the BMP form first; false, with the picture empty,
    // when there is none or it cannot be read.
    bool PasteFrom(const QMimeData* data);

    // A packed DIB; the object owns it afterwards in every case.
    int TakeDIB(HGLOBAL dib);
    // A device bitmap (any QImage).
    int SetFromBitmap(const QImage& bitmap);
    int SetFromResource(int resourceId);
    // The other object's picture, transparency mode and key colour.
    int CopyImageFrom(const CGraphicObject& other);
    // Deletes the picture (kind 0). What the object is besides its picture stays.
    void FreeImage();

    // ---- Reading and changing the picture ----
    // These two hide the base's accessors of the attached picture; reach those through
    // CFolioObj:: on a picture object.

    // The picture as a new packed DIB the caller owns; nullptr without one.
    HGLOBAL GetDIB() const;
    // Replaces the picture from a packed DIB (ignored when null), keeping the storage kind,
    // and fits the object to it. A DIB that cannot be taken leaves the old picture.
    void SetDIB(HGLOBAL dib);

    int GetStorageKind() const { return m_nStorageKind; }
    // The picture in its current form (nullptr unless the object holds that kind); a
    // picture still held as its file image is decoded first (nullptr when it cannot be).
    // For reading: a change made through it would not reach the stored file image.
    CDIBObject* GetDIBObject() const;
    CLeadBitmap* GetKitBitmap() const { return m_pKitBitmap.get(); }
    // Bits per pixel of the picture; 0 without one.
    int GetBitsPerPixel() const;
    // Whether the picture is still only the file image it was read as: not decoded yet,
    // or not decodable.
    bool HoldsUndecodedImage() const { return !m_storedImage.isEmpty() && !m_pDIBObject; }
    // Whether the picture is unchanged since it was read, so that it stores as the same
    // file image.
    bool KeepsStoredImage() const { return !m_storedImage.isEmpty(); }

    // The entry of the page's image table that stands for this picture in the HTML output.
    int GetImageTableIndex() const { return m_nImageTableIndex; }
    void SetImageTableIndex(int index) { m_nImageTableIndex = index; }
    void ResetImageTableIndex() { m_nImageTableIndex = kNoImageTableEntry; }

    // Makes the object as large as the picture's pixels, keeping its top-left corner and a
    // stored flip.
    void FitToImage();

    // ---- Storage conversions (kSuccess or kFailure; kind 0 stays 0 and succeeds) ----

    int StoreAsKitBitmap();
    int StoreAsDIB();
    // Device bitmaps are only read, never made: kind 1 fails.
    int StoreAsDeviceBitmap();
    int ConvertStorage(int kind);

  protected:
    // The steps of every Clone of the picture family: the copy is loaded from a memory
    // store of this object made in the current storage kind; without keepIdentity it gets
    // a new name (its image map keeps its own).
    void CloneInto(CGraphicObject& copy, bool keepIdentity);

  private:
    // A hued copy of the picture for drawing, kept for the last angle asked for.
    struct CHueCopy {
        int angle = 0;
        std::unique_ptr<CLeadBitmap> bitmap;
        COLORREF key = 0;
        CMaskedBitmap masked;
    };

    void Init();
    // A new kit bitmap of the picture in its current form; nullptr without one or on failure.
    std::unique_ptr<CLeadBitmap> MakeKitBitmap() const;
    // A new DIB object from a kit bitmap; nullptr on failure.
    static std::unique_ptr<CDIBObject> MakeDIBObject(const CLeadBitmap& bitmap);
    // Brings a new DIB object into the kit's form; unchanged when the kit cannot read it.
    static void Canonicalise(std::unique_ptr<CDIBObject>& dib);
    // Holds exactly this picture (either may be null) and sets the kind to match.
    void HoldPicture(std::unique_ptr<CDIBObject> dib, std::unique_ptr<CLeadBitmap> kit);
    // Every cache drawn from the picture is out of date.
    void DropPictureCaches();
    void ReadPicture(CArchive& ar, DWORD kind, int version);
    // Keeps a PNG file image undecoded when its header reads; false leaves the object as
    // it was.
    bool KeepUndecoded(const QByteArray& image);
    // Decodes the kept file image into the DIB (the file image stays). True when there is
    // nothing to decode or decoding worked; a failure is logged once (the picture is stored
    // again as it was, and nothing is drawn).
    bool DecodeStoredImage() const;
    CHueCopy* GetHueCopy(int angle);
    void DrawHued(QPainter& painter, const CRect& target, bool allowTransparent, CHueCopy& hued);
    // The colour a picture's half-transparent pixels are blended over where the file
    // cannot carry alpha: the page's background colour.
    COLORREF PageGround() const;
    // The web image writers (kSuccess or kFailure). Each removes an old file of the path
    // first.
    int WriteGIF(CLeadBitmap& bitmap, const QString& path) const;
    int WriteJPEG(const CLeadBitmap& bitmap, const QString& path) const;
    int WritePNG(CLeadBitmap& bitmap, const QString& path, bool plain) const;
    // The IMG content of either HTML version.
    void WriteImgContent(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                         int objectNumber, bool html40);

    int m_nStorageKind = kStorageNone;
    // Filled by DecodeStoredImage, which const accessors call.
    mutable std::unique_ptr<CDIBObject> m_pDIBObject;
    // The PNG file image of a picture read and not changed since (the kind says DIB; until
    // it is decoded m_pDIBObject is null), with the size and depth its header gives.
    mutable QByteArray m_storedImage;
    CSize m_storedImageSize;
    int m_nStoredImageBits = 0;
    mutable bool m_bStoredImageFailed = false;
    std::unique_ptr<CLeadBitmap> m_pKitBitmap;
    int m_nImageTableIndex = kNoImageTableEntry;
    int m_bKeepKind = 0;
    std::unique_ptr<CHueCopy> m_pHueCopy;
};
