// CLeadBitmap: one bitmap of the imaging layer, with the record fields and the status
// conventions its callers rely on (1 is success, anything else failure; no call throws).
//
// Pixels live in a QImage: Format_Indexed8 for 1, 4 and 8 bits per pixel (the colour
// table then has exactly 2, 16 or 256 entries and every pixel indexes into it),
// Format_RGB32 for 16 and 24 bits per pixel (16-bit pictures hold 5-5-5 colours) and
// Format_ARGB32 (not premultiplied) for 32. The reported depth is a field of its own,
// because callers choose file formats and conversions by it.
//
// Files are read and written by our own codecs: GIF (giflib), PNG (libpng), JPEG
// (libjpeg-turbo) and BMP; TIFF, TARGA, WebP and icons are read (never written) through
// Qt's image plugins where installed. Every decoder caps the picture size (kMaxDimension,
// kMaxPixels) and turns every library error into a failure status.
#pragma once

#include "imaging/DibTypes.h"
#include "platform/ColorRef.h"
#include "platform/Geometry.h"
#include "platform/GlobalBlock.h"
#include "platform/Types.h"

#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>
#include <functional>

#include <cstddef>
#include <memory>
#include <vector>

class QPainter;

// What a picture file holds, as the file-information query reports it.
struct LeadFileInfo {
    int Format = 0; // CLeadBitmap::kFormat...
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0; // 1, 4, 8, 16, 24 or 32
    int TotalPages = 0;   // frames of an animated GIF; 1 for other pictures
};

// Options of the GIF writer: the logical screen, the global palette, the background
// colour and looping. Members take effect as their flag says; without options (or
// without a flag) the writer uses the picture's own size, palette and background colour.
struct LeadSaveOptions {
    static constexpr UINT kGlobalColor = 0x4;   // GlobalColor is the background colour
    static constexpr UINT kGlobalPalette = 0x8; // GlobalPalette is the global colour table
    static constexpr UINT kLoop = 0x20;         // Loop is given

    UINT Flags = 0;
    int GlobalWidth = 0; // logical screen; 0 takes the (first) picture's size
    int GlobalHeight = 0;
    QList<RGBQUAD> GlobalPalette; // up to 256 entries
    COLORREF GlobalColor = 0;     // a colour or the palette-index form
    // How often an animation plays: 0 = endlessly, n >= 1 = n times. Lists loop
    // endlessly unless told otherwise.
    int Loop = 0;
};

class CLeadBitmap {
  public:
    // Status values. Callers compare with kSuccess only.
    static constexpr int kSuccess = 1;
    static constexpr int kErrorFailure = -1;
    static constexpr int kErrorNoMemory = -2;
    static constexpr int kErrorNoBitmap = -3; // the bitmap has no pixels
    static constexpr int kErrorInvalidParameter = -4;
    static constexpr int kErrorFileOpen = -5;   // missing or unreadable file
    static constexpr int kErrorFileFormat = -6; // not a picture we read, or corrupt
    static constexpr int kErrorFileWrite = -7;
    static constexpr int kErrorImageTooLarge = -8;
    static constexpr int kErrorNotSupported = -9;

    // File formats.
    static constexpr int kFormatGif = 2;
    static constexpr int kFormatBmp = 6;
    static constexpr int kFormatJpeg = 10;
    static constexpr int kFormatPng = 75;
    // Read only, through Qt's image plugins.
    static constexpr int kFormatTiff = 3;
    static constexpr int kFormatTga = 4;
    static constexpr int kFormatIcon = 16; // Windows icons and cursors
    static constexpr int kFormatWebp = 94;
    static constexpr int kFormatIcns = 95;

    // Flag bits of the record.
    static constexpr UINT kFlagInitialised = 0x1;
    static constexpr UINT kFlagTransparent = 0x80;

    // ColorRes flags. The palette kind is one of the low values; kColorResDither adds
    // Floyd-Steinberg error diffusion.
    static constexpr int kColorResFixedPalette = 0x1;     // the fixed thumbnail palette
    static constexpr int kColorResOptimizedPalette = 0x2; // a palette made for the picture
    static constexpr int kColorResWebPalette = 0x40;      // the 216-colour web palette
    static constexpr int kColorResDither = 0x10000;

    // GIF disposal methods.
    static constexpr int kDisposalNone = 0;
    static constexpr int kDisposalLeave = 1;
    static constexpr int kDisposalBackground = 2;
    static constexpr int kDisposalPrevious = 3;

    // Region combine mode: the new region replaces any earlier one.
    static constexpr int kRegionSet = 6;

    // Size modes.
    static constexpr int kSizeNearest = 0;
    static constexpr int kSizeResample = 2;

    // Combine operations.
    static constexpr int kCombineAdd = 0x300;      // destination + source, saturated
    static constexpr int kCombineCopy = 0x320;     // source replaces destination
    static constexpr int kCombineMultiply = 0x600; // destination x source / 255

    // Paint raster operation.
    static constexpr DWORD kSrcCopy = 0xCC0020;

    // Limits of every decoder and allocation.
    static constexpr int kMaxDimension = 16384;
    static constexpr long long kMaxPixels = 64LL * 1024 * 1024;

    CLeadBitmap();
    ~CLeadBitmap();
    CLeadBitmap(const CLeadBitmap&) = delete;
    CLeadBitmap& operator=(const CLeadBitmap&) = delete;

    // --- life time and copying
    // An empty (pixel-less) bitmap of the given size and depth; (1, 1, 1) resets.
    int Init(int width, int height, int bitsPerPixel);
    int Free();
    int Copy(const CLeadBitmap& source);
    // A new copy, or nullptr when the copy fails.
    std::unique_ptr<CLeadBitmap> Clone() const;
    CLeadBitmap* GetHandle() { return this; }
    const CLeadBitmap* GetHandle() const { return this; }
    // A new bitmap of that size and depth, zero-filled; palette pictures get the given
    // palette (padded with black) or a grey ramp.
    int Create(int width, int height, int bitsPerPixel, const QList<QRgb>& palette = {});

    // --- record fields
    bool IsAllocated() const { return !image_.isNull(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    UINT Flags() const { return flags_; }
    void SetFlags(UINT flags) { flags_ = flags; }
    bool IsTransparent() const { return (flags_ & kFlagTransparent) != 0; }
    void SetTransparent(bool on) { flags_ = on ? (flags_ | kFlagTransparent) : (flags_ & ~kFlagTransparent); }
    int Delay() const { return delay_; } // hundredths of a second, as in GIF files
    void SetDelay(int delay) { delay_ = delay; }
    COLORREF BackgroundColor() const { return background_; }
    void SetBackgroundColor(COLORREF color) { background_ = color; }
    COLORREF TransparentColor() const { return transparent_; }
    void SetTransparentColor(COLORREF color) { transparent_ = color; }
    int DisposalMethod() const { return disposal_; }
    void SetDisposalMethod(int method) { disposal_ = method; }
    int XResolution() const { return xResolution_; } // dots per metre, 0 when unknown
    int YResolution() const { return yResolution_; }
    void SetResolution(int x, int y)
    {
        xResolution_ = x;
        yResolution_ = y;
    }
    // The pixels (null when not allocated).
    const QImage& Image() const { return image_; }
    // Bytes the pixels take in the reported depth (rows padded to 4 bytes, as a DIB).
    std::size_t DataSize() const;

    // --- files and memory images
    static int GetFileInfo(const QString& path, LeadFileInfo& info);
    static int GetFileInfoMemory(const BYTE* buffer, std::size_t size, LeadFileInfo& info);
    // bitsPerPixel 0 keeps the file's own depth; colorOrder is accepted and ignored.
    int Load(const QString& path, int bitsPerPixel, int colorOrder);
    int LoadMemory(const BYTE* buffer, int bitsPerPixel, int colorOrder, std::size_t size);
    // bitsPerPixel 0 keeps the bitmap's depth where the format can hold it. quality is
    // the JPEG factor (2 best .. 255 smallest; 0 a default); other formats ignore it.
    // The file is replaced atomically.
    int Save(const QString& path, int format, int bitsPerPixel, int quality,
             const LeadSaveOptions* options = nullptr) const;
    // The same file image in a new block; size receives its length.
    int SaveMemory(HGLOBAL& block, int format, int bitsPerPixel, int quality, std::size_t& size,
                   const LeadSaveOptions* options = nullptr) const;
    // The file image as bytes (empty on failure); status receives the result.
    QByteArray SaveToBytes(int format, int bitsPerPixel, int quality, int* status = nullptr,
                           const LeadSaveOptions* options = nullptr) const;

    // --- conversions and drawing surfaces
    // A "device bitmap" is a QImage: any format; 1-bit and indexed images keep their
    // palette depth, alpha images become 32 bits per pixel, others 24.
    int FromDDB(const QImage& bitmap);
    QImage ToDDB() const;
    // Takes an image as it stands at the given depth (0: from the image's format).
    int FromImage(QImage image, int bitsPerPixel = 0);
    // A packed DIB (header, colour table, bits). Top-down, bit-field, V4/V5 and RLE DIBs
    // are read; the block must hold everything the header promises.
    int FromDIB(const BYTE* packedDib, std::size_t size);
    int FromDIB(const CGlobalBlock& dib);
    // A new bottom-up BI_RGB packed DIB with a 40-byte header; nullptr on failure.
    HGLOBAL ToDIB() const;
    // A painter that draws into the pixels (16, 24 and 32 bits per pixel only; nullptr
    // otherwise). The bitmap must not be changed while it is active.
    std::unique_ptr<QPainter> CreateDC();
    static int DeleteDC(std::unique_ptr<QPainter> dc);

    // --- colour
    // Converts into destination (usually *this) at the given depth; see the kColorRes
    // flags. A transparent bitmap's key colour keeps one exact entry and is not dithered.
    int ColorRes(CLeadBitmap& destination, int bitsPerPixel, int flags) const;
    int ReduceTo256Colors(bool netscape, bool dither);
    int OptimizePalette();
    // The colour as source's palette represents it: the palette-index form of the
    // matching (else nearest) entry on a palette bitmap, the colour itself otherwise.
    COLORREF TranslateColor(const CLeadBitmap& source, COLORREF color) const;
    COLORREF ResolveColor(COLORREF color) const;
    // Entries beyond the palette read as zero.
    int GetPaletteEntries(int first, int count, RGBQUAD* entries) const;
    int SetPaletteEntries(int first, int count, const RGBQUAD* entries);
    int PaletteSize() const;
    QList<QRgb> Palette() const;
    COLORREF GetPixelColor(int row, int column) const;
    int Fill(COLORREF color);
    // 0 when not grey, kGrayScale when every pixel is grey.
    static constexpr int kGrayScale = 8;
    int IsGrayScale() const;
    // Whether the picture has an alpha channel that leaves some pixel less than opaque.
    bool HasAlpha() const;
    // Alpha made two-valued, for the forms that cannot blend. Pixels below half opacity
    // become the key colour when one is given (the result is then opaque, 24 bits per
    // pixel), else fully transparent; the others are blended over the ground colour and
    // made opaque. keyed (when given) says whether any pixel was below half. A picture
    // without alpha is left as it is.
    int FlattenAlpha(COLORREF ground, const COLORREF* key = nullptr, bool* keyed = nullptr);
    int GrayScale();
    int ChangeHue(int degrees);

    // --- filters. Each works on 24 or 32 bits per pixel; a palette bitmap is converted
    // to 24 bits first. Units as given; kErrorInvalidParameter outside them.
    int Invert();
    // Percent of the full scale, -1000 to 1000 (100 adds a tenth of white).
    int ChangeBrightness(int amount);
    // Percent, -1000 to 1000: positive spreads the channels from the middle grey.
    int ChangeContrast(int amount);
    // Percent, -1000 to 1000: positive moves away from grey.
    int ChangeSaturation(int amount);
    // Levels per channel, 2 to 64.
    int Posterize(int levels);
    // Channel threshold in percent of full scale (0 to 100): brighter values are inverted.
    int Solarize(int threshold);
    // Square box blur of that size in pixels (1 to 100).
    int Blur(int size);
    // Strength in tenths of a percent (0 to 1000).
    int Sharpen(int amount);
    // Relief lit from the upper left; depth in tenths of a percent (0 to 1000) of the
    // difference, direction 0 to 7 (1: from the upper left).
    int Emboss(int direction, int depth);
    // Blocks of that side in pixels (1 to 64) take their mean colour.
    int Mosaic(int size);
    // Random noise of up to that many tenths of a percent of full scale (0 to 1000); channel
    // 0 all, 1 red, 2 green, 3 blue. The generator is seeded from the bitmap's size, so
    // the same picture always gets the same noise.
    int AddNoise(int amount, int channel);
    // Spreads the brightness histogram over the whole range.
    int Equalize();
    // Black and white by an ordered dither: pattern 0 dots, 1 lines.
    int Halftone(int pattern);
    // Each pixel takes the most frequent brightness of its square neighbourhood (side in
    // pixels, 1 to 15).
    int OilPaint(int size);
    // Filter 16: edges (a Laplacian) as bright lines on black.
    static constexpr int kFilterEdges = 16;
    int SpatialFilter(int filter);

    // --- geometry and combination
    int Size(int width, int height, int mode);
    int Resample(int width, int height);
    int Crop(int left, int top, int width, int height);
    // Degrees clockwise; resize set grows the bitmap to hold the turned picture.
    int Rotate(int degrees, int resize);
    int Flip();    // top to bottom
    int Reverse(); // left to right
    int Combine(int destLeft, int destTop, int width, int height, const CLeadBitmap& source, int sourceLeft,
                int sourceTop, int operation);
    // Lays a texture under the picture: flag 0 tiles it, 1 stretches it.
    int Underlay(const CLeadBitmap& texture, int flag);

    // --- painting
    // Source rectangles null mean the whole bitmap; clip null means no clip.
    int Paint(QPainter& dc, const CRect* source, const CRect* sourceClip, const CRect& destination,
              const CRect* destinationClip, DWORD rop) const;
    // As Paint, leaving the region's pixels unpainted.
    int PaintTransparent(QPainter& dc, const CRect* source, const CRect* sourceClip, const CRect& destination,
                         const CRect* destinationClip, DWORD rop) const;
    int DrawAt(QPainter& dc, int x, int y, bool transparent) const;

    // --- regions (a one-bit mask of the bitmap's size)
    int SetRegionColor(COLORREF color, int mode);
    bool HasRegion() const { return !region_.isNull(); }
    const QImage& Region() const { return region_; } // Format_Mono, 1 = inside
    void FreeRegion() { region_ = QImage(); }
    int CopyRegion(CLeadBitmap& destination) const;
    int PasteRegion(int flags, const CLeadBitmap& source, int mode);

  private:
    friend class CLeadBitmapList;
    void ResetFields();
    // Filters work on 24 or 32 bits: palette and 16-bit bitmaps are converted first.
    int PrepareFilter();
    // Every channel of every pixel through the map (clamped to 0..255).
    int MapChannels(const std::function<int(int)>& map);
    // A 3 x 3 kernel (row by row), the sum divided and offset; edges repeat.
    int Convolve(const int* kernel, int divisor, int offset);
    void CopyFieldsFrom(const CLeadBitmap& source);
    // Replaces the pixels (already in the right storage format for bpp) and the depth.
    void AdoptImage(QImage image, int bitsPerPixel);
    int DecodeInto(const BYTE* buffer, std::size_t size, int bitsPerPixel);

    QImage image_;
    QImage region_;
    int width_ = 1;
    int height_ = 1;
    int bitsPerPixel_ = 1;
    UINT flags_ = 0;
    int delay_ = 0;
    COLORREF background_ = 0;
    COLORREF transparent_ = 0;
    int disposal_ = 0;
    int xResolution_ = 0;
    int yResolution_ = 0;
};

// The frames of an animation: each a full bitmap of the logical screen.
class CLeadBitmapList {
  public:
    CLeadBitmapList();
    ~CLeadBitmapList();
    CLeadBitmapList(const CLeadBitmapList&) = delete;
    CLeadBitmapList& operator=(const CLeadBitmapList&) = delete;

    // Every frame of a GIF composited to the logical screen (offsets and disposal
    // honoured); other formats give one frame. bitsPerPixel 0 keeps the file's depth.
    int Load(const QString& path, int bitsPerPixel, int colorOrder);
    int LoadMemory(const BYTE* buffer, int bitsPerPixel, int colorOrder, std::size_t size);
    // An animated GIF of every frame (format kFormatGif only).
    int Save(const QString& path, int format, int bitsPerPixel, int quality,
             const LeadSaveOptions* options = nullptr) const;
    QByteArray SaveToBytes(int format, int bitsPerPixel, int quality, int* status = nullptr,
                           const LeadSaveOptions* options = nullptr) const;

    int Count() const { return static_cast<int>(items_.size()); }
    // The frame (owned by the list), or nullptr for an index outside the list.
    const CLeadBitmap* Item(int index) const;
    // Copies frame index into bitmap.
    int GetItem(int index, CLeadBitmap& bitmap) const;
    // Replaces frame index by a copy of bitmap.
    int SetItem(int index, const CLeadBitmap& bitmap);
    // Inserts a copy of bitmap before index (-1 or Count() appends).
    int InsertItem(const CLeadBitmap& bitmap, int index = -1);
    // Inserts bitmap itself before index (-1 or Count() appends).
    int TakeItem(std::unique_ptr<CLeadBitmap> bitmap, int index = -1);
    int RemoveItem(int index);
    void Clear() { items_.clear(); }

    // As read from the last loaded file.
    int LogicalWidth() const { return logicalWidth_; }
    int LogicalHeight() const { return logicalHeight_; }
    int Loop() const { return loop_; } // 0 endless, n plays
    void SetAnimationInfo(int logicalWidth, int logicalHeight, int loop);

  private:
    std::vector<std::unique_ptr<CLeadBitmap>> items_;
    int logicalWidth_ = 0;
    int logicalHeight_ = 0;
    int loop_ = 1;
};
