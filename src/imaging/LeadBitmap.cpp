/*
 * Keeps a picture as a QImage together with its nominal depth, key colours, resolution and an
 * optional one-bit region mask, and loads, saves, converts, scales, paints and filters it. Depths
 * up to 8 are stored as Indexed8, 16 and 24 as RGB32, and 32 as ARGB32; 16-bit colours are rounded
 * to five bits per channel. File bytes are sniffed, decoded into a temporary bitmap and taken over
 * after success. AdoptImage keeps the size fields and region in step with new pixels. Filters call
 * PrepareFilter first, so they can treat rows as QRgb arrays.
 */
#include "imaging/LeadBitmap.h"

#include "imaging/ImageCodecs.h"
#include "imaging/Quantizer.h"

#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include <QFile>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>

namespace {

// ReadWholeFile compares the file's size with this before reading, so a larger file costs no
// memory.
constexpr qint64 kMaxFileSize = 512LL * 1024 * 1024;

bool ValidDepth(int bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// Pictures of these depths hold one index byte per pixel in memory, also at 1 and 4 bits; the
// packed form matters for DataSize and files.
bool IsPaletteDepth(int bpp)
{
    return bpp <= 8;
}

// 5-5-5 precision with the top bits repeated, so that 16-bit files round-trip exactly.
inline int To5(int v)
{
    // 200 >> 3 is 25, and 25 << 3 | 25 >> 2 is 200 | 6 = 206. Applying it again to 206 gives 206,
    // so repeated rounding does not drift, and 255 stays 255.
    v >>= 3;
    return (v << 3) | (v >> 2);
}
inline QRgb To555(QRgb c)
{
    // qRgb sets alpha to 255, so a caller that needs the old alpha must put it back.
    return qRgb(To5(qRed(c)), To5(qGreen(c)), To5(qBlue(c)));
}

// Squared distance with equal channel weights. The largest value is 3 * 255 * 255 = 195075, well
// inside an int.
inline int ColorDistance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

// The exact entry of colour c (red, green, blue), else the nearest one.
int NearestIndex(const QList<QRgb>& table, QRgb c)
{
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < table.size(); ++i) {
        const int d = ColorDistance(table[i], c);
        // The strict comparison gives ties to the lowest index, so among duplicate entries the
        // first one wins. An empty table yields 0.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

// Maps colours to entries of one palette, remembering earlier answers.
class CNearestCache {
  public:
    // The table is kept by reference: it must outlive the cache and stay unchanged, because
    // earlier answers are not computed again.
    explicit CNearestCache(const QList<QRgb>& table) : table_(table) {}
    int Index(QRgb c)
    {
        // Alpha is forced to 255 so that the same colour with different alpha shares one cached
        // answer.
        const QRgb key = c | 0xFF000000u;
        auto it = cache_.constFind(key);
        if (it != cache_.constEnd())
            return it.value();
        const int index = NearestIndex(table_, key);
        cache_.insert(key, index);
        return index;
    }

  private:
    const QList<QRgb>& table_;
    QHash<QRgb, int> cache_;
};

QList<QRgb> GreyRamp(int count)
{
    QList<QRgb> table;
    table.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The steps run from 0 to 255 inclusive: 2 entries give 0 and 255, 16 entries give 0, 17,
        // 34 and so on up to 255.
        const int v = count > 1 ? (i * 255) / (count - 1) : 0;
        table.append(qRgb(v, v, v));
    }
    return table;
}

// The colour table padded (black) or cut to exactly 2^bpp opaque entries.
void FitColorTable(QImage& image, int bpp)
{
    QList<QRgb> table = image.colorTable();
    const int count = 1 << bpp;
    for (QRgb& c : table)
        c |= 0xFF000000u;
    // Cutting the table is correct when no pixel uses an index of count or more. FromImage checks
    // this with MaxIndex, and ColorRes keeps a palette just when the new depth is at least the old
    // one.
    table.resize(count, qRgb(0, 0, 0));
    image.setColorTable(table);
}

// Reads each byte as an index, so the image must be Indexed8.
int MaxIndex(const QImage& image)
{
    int maxIndex = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            maxIndex = std::max<int>(maxIndex, line[x]);
    }
    return maxIndex;
}

// Opaque RGB32 copy of any image.
QImage ToRgb32(const QImage& image)
{
    // The returned image shares its pixels with the argument until one of them is written.
    if (image.format() == QImage::Format_RGB32)
        return image;
    QImage out;
    if (image.format() == QImage::Format_ARGB32) {
        // RGB32 expects 0xFF in the top byte, so alpha is set before the format label is changed.
        // The colours of transparent pixels are kept as stored, not blended.
        out = image.copy();
        if (out.isNull())
            return out;
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                line[x] |= 0xFF000000u;
        }
        out.reinterpretAsFormat(QImage::Format_RGB32);
        return out;
    }
    if (image.format() == QImage::Format_Indexed8) {
        QImage opaque = image;
        // Palette entries may carry alpha too. They are made opaque in a copy of the table, so the
        // caller's image keeps its own.
        QList<QRgb> table = opaque.colorTable();
        for (QRgb& c : table)
            c |= 0xFF000000u;
        opaque.setColorTable(table);
        return opaque.convertToFormat(QImage::Format_RGB32);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

void QuantizeTo555(QImage& image)
{
    // Expects 32-bit rows, and leaves the pixels opaque because To555 does.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = To555(line[x]);
    }
}

// Pixel colour without alpha.
inline QRgb PixelRgb(const QImage& image, int x, int y)
{
    // Handles the storage formats of this class and does no bounds check. Alpha is forced to 255,
    // so results can be compared directly with a key that was made opaque in the same way.
    if (image.format() == QImage::Format_Indexed8)
        return image.color(image.constScanLine(y)[x]) | 0xFF000000u;
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] | 0xFF000000u;
}

inline bool RegionBit(const QImage& mask, int x, int y)
{
    // The mask holds eight pixels per byte, the leftmost in the highest bit. Pixel x = 10 is in
    // byte 1 under 0x80 >> 2 = 0x20. SetRegionColor writes the bits by the same rule.
    return (mask.constScanLine(y)[x >> 3] & (0x80 >> (x & 7))) != 0;
}

QImage NewMask(int width, int height)
{
    QImage mask(width, height, QImage::Format_Mono);
    if (mask.isNull())
        return mask;
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // A new QImage has undefined pixels; filling with 0 starts the region empty.
    mask.fill(0);
    return mask;
}

// Nearest-neighbour scaling of any of the three storage formats.
QImage ScaleNearest(const QImage& source, int width, int height)
{
    QImage out(width, height, source.format());
    if (out.isNull())
        return out;
    if (source.format() == QImage::Format_Indexed8)
        out.setColorTable(source.colorTable());
    const int sw = source.width();
    const int sh = source.height();
    std::vector<int> xs(static_cast<std::size_t>(width));
    // Source columns are worked out once and reused for each row. Taking the centre of the target
    // pixel spreads the picks evenly: from 4 columns to 2 it picks 1 and 3, from 2 to 4 it picks
    // 0, 0, 1, 1. The result stays below sw because 2x + 1 is less than 2 * width.
    for (int x = 0; x < width; ++x)
        xs[static_cast<std::size_t>(x)] =
            static_cast<int>((static_cast<long long>(2 * x + 1) * sw) / (2LL * width));
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>((static_cast<long long>(2 * y + 1) * sh) / (2LL * height));
        if (source.format() == QImage::Format_Indexed8) {
            const uchar* in = source.constScanLine(sy);
            uchar* line = out.scanLine(y);
            for (int x = 0; x < width; ++x)
                line[x] = in[xs[static_cast<std::size_t>(x)]];
        } else {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = in[xs[static_cast<std::size_t>(x)]];
        }
    }
    return out;
}

QImage ScaleSmooth(const QImage& source, int width, int height)
{
    QImage scaled = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return scaled;
    // Qt may return a smoothly scaled image in another format, so it is brought back to the
    // storage format that the row casts in this class rely on.
    if (source.format() == QImage::Format_ARGB32)
        return scaled.convertToFormat(QImage::Format_ARGB32);
    return ToRgb32(scaled);
}

void RgbToHsv(QRgb c, double& h, double& s, double& v)
{
    const double r = qRed(c) / 255.0, g = qGreen(c) / 255.0, b = qBlue(c) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    // Greys have no hue; 0 is returned and the divisions by d below are avoided.
    if (d <= 0) {
        h = 0;
        return;
    }
    if (mx == r)
        h = 60.0 * std::fmod((g - b) / d, 6.0);
    else if (mx == g)
        h = 60.0 * ((b - r) / d + 2.0);
    else
        h = 60.0 * ((r - g) / d + 4.0);
    // The red branch gives a negative angle when blue exceeds green. Magenta (255, 0, 255) takes
    // that branch, gives 60 * -1 = -60 and ends at 300.
    if (h < 0)
        h += 360.0;
}

QRgb HsvToRgb(double h, double s, double v, int alpha)
{
    // c is the span between the strongest and weakest channel, x the middle channel and m the
    // amount added to all three. Each case covers 60 degrees of hue. Hue 120 with s = v = 1 gives
    // hp = 2 and x = 0, so case 2 yields pure green.
    const double c = v * s;
    const double hp = h / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hp) % 6) {
    case 0:
        r = c;
        g = x;
        break;
    case 1:
        r = x;
        g = c;
        break;
    case 2:
        g = c;
        b = x;
        break;
    case 3:
        g = x;
        b = c;
        break;
    case 4:
        r = x;
        b = c;
        break;
    default:
        r = c;
        b = x;
        break;
    }
    const double m = v - c;
    auto to8 = [](double f) { return std::clamp(static_cast<int>(std::lround(f * 255.0)), 0, 255); };
    return qRgba(to8(r + m), to8(g + m), to8(b + m), alpha);
}

QRgb ShiftHue(QRgb c, int degrees)
{
    // Greys are returned untouched: they have no hue to turn, and skipping the floating-point
    // round trip keeps them exact.
    if (qRed(c) == qGreen(c) && qGreen(c) == qBlue(c))
        return c;
    double h, s, v;
    RgbToHsv(c, h, s, v);
    // degrees must not be negative, or the hue could fall below 0 and choose a wrong sector.
    // ChangeHue passes 1 to 359.
    h = std::fmod(h + degrees, 360.0);
    return HsvToRgb(h, s, v, qAlpha(c));
}

inline int Luminance(QRgb c)
{
    // The weights add up to 1000 and the 500 rounds to nearest, so grey input comes back as the
    // same level. Brightness, used by the filters, has coarser weights and truncates.
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114 + 500) / 1000;
}

int CombinePixel(int d, int s, int operation)
{
    switch (operation) {
    case CLeadBitmap::kCombineAdd:
        return std::min(255, d + s);
    case CLeadBitmap::kCombineCopy:
        return s;
    case CLeadBitmap::kCombineMultiply:
        // Adding 127 rounds to nearest, which makes 255 neutral: d * 255 + 127 divided by 255 is d
        // again.
        return (d * s + 127) / 255;
    default:
        return d;
    }
}

QPainter::CompositionMode ModeForRop(DWORD rop, bool& ok)
{
    ok = true;
    switch (rop) {
    case CLeadBitmap::kSrcCopy:
        // SourceOver rather than a plain copy, so pixels with alpha, among them the region pixels
        // PaintImage clears, let the destination show through.
        return QPainter::CompositionMode_SourceOver;
    case 0x8800C6:
        return QPainter::RasterOp_SourceAndDestination; // SRCAND
    case 0xEE0086:
        return QPainter::RasterOp_SourceOrDestination; // SRCPAINT
    case 0x660046:
        return QPainter::RasterOp_SourceXorDestination; // SRCINVERT
    default:
        // The mode returned below is a filler; callers must test ok before using it.
        ok = false;
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

// ---------------------------------------------------------------- life time

CLeadBitmap::CLeadBitmap()
{
    flags_ &= ~kFlagInitialised;
    // A new bitmap is described as 1 by 1 at one bit but has no pixel storage, since Init sets
    // just the description. Create, Copy, FromImage or a load supplies pixels.
    Init(1, 1, 1);
}

CLeadBitmap::~CLeadBitmap()
{
    Free();
}

void CLeadBitmap::ResetFields()
{
    // Assigning instead of or-ing drops whatever other flag bits were set.
    flags_ = kFlagInitialised;
    delay_ = 0;
    background_ = 0;
    transparent_ = 0;
    disposal_ = 0;
    xResolution_ = 0;
    yResolution_ = 0;
}

int CLeadBitmap::Init(int width, int height, int bitsPerPixel)
{
    // Tested before anything changes, so a refused call keeps the old picture.
    if (width <= 0 || height <= 0 || !ValidDepth(bitsPerPixel) || !imaging::SizeAllowed(width, height))
        return kErrorInvalidParameter;
    image_ = QImage();
    region_ = QImage();
    ResetFields();
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    return kSuccess;
}

int CLeadBitmap::Free()
{
    image_ = QImage();
    region_ = QImage();
    return kSuccess;
}

// Copies the descriptive fields but not the pixels, region, size or depth, which callers set
// themselves.
void CLeadBitmap::CopyFieldsFrom(const CLeadBitmap& source)
{
    flags_ = source.flags_;
    delay_ = source.delay_;
    background_ = source.background_;
    transparent_ = source.transparent_;
    disposal_ = source.disposal_;
    xResolution_ = source.xResolution_;
    yResolution_ = source.yResolution_;
}

void CLeadBitmap::AdoptImage(QImage image, int bitsPerPixel)
{
    // The mask is addressed by pixel coordinates, so it is dropped when the size changes and kept
    // when it does not. This must be tested before image_ is replaced. Key colours and other
    // fields are left to the caller.
    if (image.size() != image_.size())
        region_ = QImage();
    image_ = std::move(image);
    width_ = image_.width();
    height_ = image_.height();
    bitsPerPixel_ = bitsPerPixel;
}

int CLeadBitmap::Copy(const CLeadBitmap& source)
{
    if (&source == this)
        return kSuccess;
    // An unallocated source is an error and leaves this bitmap as it was.
    if (!source.IsAllocated())
        return kErrorNoBitmap;
    // Shared until one side writes: QImage then copies the pixels.
    CopyFieldsFrom(source);
    image_ = source.image_;
    region_ = source.region_;
    width_ = source.width_;
    height_ = source.height_;
    bitsPerPixel_ = source.bitsPerPixel_;
    return kSuccess;
}

std::unique_ptr<CLeadBitmap> CLeadBitmap::Clone() const
{
    auto copy = std::make_unique<CLeadBitmap>();
    // A bitmap without pixels cannot be cloned and gives null; InsertItem turns that into its own
    // error code.
    if (copy->Copy(*this) != kSuccess)
        return nullptr;
    return copy;
}

int CLeadBitmap::Create(int width, int height, int bitsPerPixel, const QList<QRgb>& palette)
{
    if (width <= 0 || height <= 0 || !ValidDepth(bitsPerPixel))
        return kErrorInvalidParameter;
    if (!imaging::SizeAllowed(width, height))
        return kErrorImageTooLarge;
    QImage image(width, height, imaging::StorageFormat(bitsPerPixel));
    if (image.isNull())
        return kErrorNoMemory;
    if (IsPaletteDepth(bitsPerPixel)) {
        // Without a palette the ramp gives black and white at one bit and 16 or 256 greys at 4 or
        // 8 bits. FitColorTable then pads a short palette with black or cuts a long one.
        image.setColorTable(palette.isEmpty() ? GreyRamp(1 << bitsPerPixel) : palette);
        FitColorTable(image, bitsPerPixel);
        image.fill(0);
    } else {
        image.fill(qRgb(0, 0, 0));
    }
    // Reached after the allocation has succeeded, so a failed Create keeps the earlier picture and
    // its fields.
    ResetFields();
    region_ = QImage();
    AdoptImage(std::move(image), bitsPerPixel);
    return kSuccess;
}

std::size_t CLeadBitmap::DataSize() const
{
    // The size at the nominal depth with rows padded to four bytes, as in a DIB, not the size of
    // the QImage. Ten pixels at 24 bits are 240 bits, and (240 + 31) / 32 * 4 gives 32 bytes per
    // row.
    const std::size_t stride = ((static_cast<std::size_t>(width_) * bitsPerPixel_ + 31) / 32) * 4;
    return stride * static_cast<std::size_t>(height_);
}

// ---------------------------------------------------------------- images

int CLeadBitmap::FromImage(QImage source, int bitsPerPixel)
{
    if (source.isNull())
        return kErrorNoBitmap;
    if (!imaging::SizeAllowed(source.width(), source.height()))
        return kErrorImageTooLarge;
    // A depth of 0 means the depth that suits the source's own format.
    const int bpp = bitsPerPixel != 0 ? bitsPerPixel : imaging::DepthOfFormat(source.format());
    if (!ValidDepth(bpp))
        return kErrorInvalidParameter;

    QImage image;
    if (IsPaletteDepth(bpp)) {
        // Images that already have indices keep their palette and pixel values when those fit the
        // depth. A 256-entry picture whose pixels stay below 16 passes unchanged at 4 bits; one
        // that uses index 20 is quantised below.
        if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB ||
            source.format() == QImage::Format_Indexed8) {
            image = source.convertToFormat(QImage::Format_Indexed8);
            if (!image.isNull() && MaxIndex(image) >= (1 << bpp))
                image = QImage(); // indices do not fit the depth: reduce below
        }
        if (image.isNull()) {
            QuantizeOptions options;
            options.maxColors = 1 << bpp;
            image = QuantizeImage(ToRgb32(source), options);
        }
        if (image.isNull())
            return kErrorNoMemory;
        FitColorTable(image, bpp);
    } else if (bpp == 32) {
        image = source.convertToFormat(QImage::Format_ARGB32);
    } else {
        image = ToRgb32(source);
        if (!image.isNull() && bpp == 16) {
            image = image.copy();
            if (!image.isNull())
                QuantizeTo555(image);
        }
    }
    // Pixels may still be shared with the caller's image: QImage copies them on the first write.
    if (image.isNull())
        return kErrorNoMemory;
    // Every failure has returned by now, so an error keeps the old picture. On success the key,
    // background, delay, disposal and resolution are cleared; callers that need them must set them
    // again.
    ResetFields();
    region_ = QImage();
    AdoptImage(std::move(image), bpp);
    return kSuccess;
}

int CLeadBitmap::FromDDB(const QImage& bitmap)
{
    return FromImage(bitmap, 0);
}

QImage CLeadBitmap::ToDDB() const
{
    if (!IsAllocated())
        return QImage();
    if (bitsPerPixel_ == 32)
        return image_.copy();
    // The nominal 16 and 24 bit depths and palette pictures are handed out as opaque RGB32; the
    // final copy gives the caller pixels of its own.
    return ToRgb32(image_).copy();
}

int CLeadBitmap::FromDIB(const BYTE* packedDib, std::size_t size)
{
    if (!packedDib)
        return kErrorInvalidParameter;
    // Decoding goes into a temporary, so a bad DIB does not disturb the current picture.
    CLeadBitmap decoded;
    const int status = imaging::DecodeDib(packedDib, size, 0, decoded);
    if (status != kSuccess)
        return status;
    return Copy(decoded);
}

int CLeadBitmap::FromDIB(const CGlobalBlock& dib)
{
    return FromDIB(dib.Data(), dib.Size());
}

HGLOBAL CLeadBitmap::ToDIB() const
{
    QByteArray bytes;
    if (imaging::EncodeDib(*this, bytes) != kSuccess)
        return nullptr;
    HGLOBAL block = GlobalAllocBlock(static_cast<std::size_t>(bytes.size()));
    if (!block)
        return nullptr;
    std::memcpy(block->Data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return block;
}

std::unique_ptr<QPainter> CLeadBitmap::CreateDC()
{
    // Palette pictures are refused because QPainter cannot paint on an Indexed8 image.
    if (!IsAllocated() || IsPaletteDepth(bitsPerPixel_))
        return nullptr;
    auto painter = std::make_unique<QPainter>();
    // The painter draws directly into image_, so it has to be ended before the bitmap is reloaded,
    // resized or destroyed.
    if (!painter->begin(&image_))
        return nullptr;
    return painter;
}

int CLeadBitmap::DeleteDC(std::unique_ptr<QPainter> dc)
{
    if (!dc)
        return kErrorInvalidParameter;
    if (dc->isActive())
        dc->end();
    return kSuccess;
}

// ---------------------------------------------------------------- files

int CLeadBitmap::DecodeInto(const BYTE* buffer, std::size_t size, int bitsPerPixel)
{
    if (!buffer || size == 0)
        return kErrorFileFormat;
    // Refused before decoding, so an impossible depth does not cost a full decode.
    if (bitsPerPixel != 0 && !ValidDepth(bitsPerPixel))
        return kErrorInvalidParameter;
    CLeadBitmap decoded;
    int status = kErrorFileFormat;
    const int format = imaging::SniffFormat(buffer, size);
    switch (format) {
    case kFormatGif:
        status = imaging::DecodeGif(buffer, size, decoded);
        break;
    case kFormatPng:
        status = imaging::DecodePng(buffer, size, decoded);
        break;
    case kFormatJpeg:
        status = imaging::DecodeJpeg(buffer, size, decoded);
        break;
    case kFormatBmp:
        status = imaging::DecodeBmp(buffer, size, decoded);
        break;
    // An unknown format keeps the file-format status set above. Other values outside the four
    // built-in formats go to the plugin reader.
    case 0:
        break;
    default:
        status = imaging::DecodePlugin(buffer, size, format, decoded);
        break;
    }
    if (status != kSuccess)
        return status;
    if (bitsPerPixel != 0 && bitsPerPixel != decoded.bitsPerPixel_) {
        const int flags = bitsPerPixel <= 8 ? (kColorResOptimizedPalette | kColorResDither) : 0;
        // The temporary is converted in place, which ColorRes allows, so a failure here also
        // leaves this bitmap untouched.
        status = decoded.ColorRes(decoded, bitsPerPixel, flags);
        if (status != kSuccess)
            return status;
    }
    // Keep the old picture until the new one is complete.
    std::swap(image_, decoded.image_);
    // The old mask described other pixels and is dropped even when the new picture has the same
    // size.
    region_ = QImage();
    CopyFieldsFrom(decoded);
    width_ = decoded.width_;
    height_ = decoded.height_;
    bitsPerPixel_ = decoded.bitsPerPixel_;
    return kSuccess;
}

namespace {
// The whole file, or an empty array with status set.
QByteArray ReadWholeFile(const QString& path, int& status)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        status = CLeadBitmap::kErrorFileOpen;
        return {};
    }
    if (file.size() > kMaxFileSize) {
        status = CLeadBitmap::kErrorImageTooLarge;
        return {};
    }
    QByteArray bytes = file.readAll();
    // readAll gives an empty array both for an empty file and for a read that fails at once; both
    // are reported as a format error.
    status = bytes.isEmpty() ? CLeadBitmap::kErrorFileFormat : CLeadBitmap::kSuccess;
    return bytes;
}

int WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    // Whole or not at all; flushed to disk unless the caller writes files in bulk.
    try {
        paths::CAtomicFile file(path);
        file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        file.Commit();
    } catch (const CFileException&) {
        return CLeadBitmap::kErrorFileWrite;
    }
    return CLeadBitmap::kSuccess;
}
} // namespace

int CLeadBitmap::Load(const QString& path, int bitsPerPixel, int /*colorOrder*/)
{
    int status = kSuccess;
    const QByteArray bytes = ReadWholeFile(path, status);
    if (status != kSuccess)
        return status;
    return DecodeInto(reinterpret_cast<const BYTE*>(bytes.constData()),
                      static_cast<std::size_t>(bytes.size()), bitsPerPixel);
}

int CLeadBitmap::LoadMemory(const BYTE* buffer, int bitsPerPixel, int /*colorOrder*/, std::size_t size)
{
    return DecodeInto(buffer, size, bitsPerPixel);
}

int CLeadBitmap::GetFileInfoMemory(const BYTE* buffer, std::size_t size, LeadFileInfo& info)
{
    // Cleared first, so that an early failure does not leave the values of an earlier picture in
    // the caller's record.
    info = LeadFileInfo{};
    if (!buffer || size == 0)
        return kErrorFileFormat;
    const int format = imaging::SniffFormat(buffer, size);
    switch (format) {
    case kFormatGif:
        return imaging::GifInfo(buffer, size, info);
    case kFormatPng:
        return imaging::PngInfo(buffer, size, info);
    case kFormatJpeg:
        return imaging::JpegInfo(buffer, size, info);
    case kFormatBmp:
        return imaging::BmpInfo(buffer, size, info);
    case 0:
        return kErrorFileFormat;
    default:
        return imaging::PluginInfo(buffer, size, format, info);
    }
}

int CLeadBitmap::GetFileInfo(const QString& path, LeadFileInfo& info)
{
    int status = kSuccess;
    const QByteArray bytes = ReadWholeFile(path, status);
    if (status != kSuccess) {
        info = LeadFileInfo{};
        return status;
    }
    return GetFileInfoMemory(reinterpret_cast<const BYTE*>(bytes.constData()),
                             static_cast<std::size_t>(bytes.size()), info);
}

QByteArray CLeadBitmap::SaveToBytes(int format, int bitsPerPixel, int quality, int* statusOut,
                                    const LeadSaveOptions* options) const
{
    // statusOut may be null; the empty array is then the caller's sign of failure.
    auto fail = [statusOut](int status) {
        if (statusOut)
            *statusOut = status;
        return QByteArray();
    };
    if (!IsAllocated())
        return fail(kErrorNoBitmap);
    if (bitsPerPixel != 0 && !ValidDepth(bitsPerPixel))
        return fail(kErrorInvalidParameter);

    // Work on a copy only when the depth must change.
    CLeadBitmap converted;
    const CLeadBitmap* work = this;
    auto convert = [&](int bpp) -> int {
        if (work->bitsPerPixel_ == bpp)
            return kSuccess;
        const int flags = bpp <= 8 ? (kColorResOptimizedPalette | kColorResDither) : 0;
        // On a second conversion work already points to converted, so source and destination are
        // the same object, which ColorRes supports. Asking for a GIF at 24 bits does this: first
        // to 24, then to 8.
        const int status = work->ColorRes(converted, bpp, flags);
        work = &converted;
        return status;
    };
    int status = kSuccess;
    if (bitsPerPixel != 0)
        status = convert(bitsPerPixel);
    QByteArray out;
    if (status == kSuccess) {
        switch (format) {
        case kFormatGif:
            // GIF frames hold at most 8 bits per pixel, so deeper pictures are reduced whatever
            // depth was asked for.
            if (work->bitsPerPixel_ > 8)
                status = convert(8);
            if (status == kSuccess)
                status = imaging::EncodeGif({work}, false, options, out);
            break;
        case kFormatPng:
            status = imaging::EncodePng(*work, quality, out);
            break;
        case kFormatJpeg:
            // EncodeJpeg accepts a palette picture just when the colours in use are grey, so
            // coloured ones are expanded first.
            if (work->bitsPerPixel_ <= 8 && !work->IsGrayScale())
                status = convert(24);
            if (status == kSuccess)
                status = imaging::EncodeJpeg(*work, quality, out);
            break;
        case kFormatBmp:
            status = imaging::EncodeBmp(*work, out);
            break;
        default:
            status = kErrorNotSupported;
            break;
        }
    }
    if (status != kSuccess)
        return fail(status);
    if (statusOut)
        *statusOut = kSuccess;
    return out;
}

int CLeadBitmap::Save(const QString& path, int format, int bitsPerPixel, int quality,
                      const LeadSaveOptions* options) const
{
    int status = kSuccess;
    const QByteArray bytes = SaveToBytes(format, bitsPerPixel, quality, &status, options);
    if (status != kSuccess)
        return status;
    // The file is encoded completely before the disk is touched, so an encoding error leaves an
    // existing file alone.
    return WriteWholeFile(path, bytes);
}

int CLeadBitmap::SaveMemory(HGLOBAL& block, int format, int bitsPerPixel, int quality, std::size_t& size,
                            const LeadSaveOptions* options) const
{
    // size is 0 after any failure, and block is replaced only at the end, so the caller's old
    // block survives an error.
    size = 0;
    int status = kSuccess;
    const QByteArray bytes = SaveToBytes(format, bitsPerPixel, quality, &status, options);
    if (status != kSuccess)
        return status;
    HGLOBAL out = GlobalAllocBlock(static_cast<std::size_t>(bytes.size()));
    if (!out)
        return kErrorNoMemory;
    std::memcpy(out->Data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    size = static_cast<std::size_t>(bytes.size());
    block = std::move(out);
    return kSuccess;
}

// ---------------------------------------------------------------- colour

int CLeadBitmap::ColorRes(CLeadBitmap& destination, int bitsPerPixel, int flags) const
{
    if (!IsAllocated())
        return kErrorNoBitmap;
    if (!ValidDepth(bitsPerPixel))
        return kErrorInvalidParameter;

    // destination may be this object, so the key and background are resolved through the old
    // palette before it is replaced.
    const bool transparent = IsTransparent();
    const bool keyWasIndex = IsPaletteIndex(transparent_) && IsPaletteDepth(bitsPerPixel_);
    const COLORREF keyRgb = ResolveColor(transparent_);
    const COLORREF backgroundRgb = ResolveColor(background_);
    const bool backgroundWasIndex = IsPaletteIndex(background_) && IsPaletteDepth(bitsPerPixel_);

    QImage result;
    bool samePalette = false;
    if (!IsPaletteDepth(bitsPerPixel)) {
        if (bitsPerPixel == 32) {
            result =
                bitsPerPixel_ == 32 ? image_.copy() : ToRgb32(image_).convertToFormat(QImage::Format_ARGB32);
        } else {
            result = ToRgb32(image_);
            if (!result.isNull())
                result = result.copy();
            // A 16-bit source already has rounded channels, so the pass is needed just for other
            // depths.
            if (!result.isNull() && bitsPerPixel == 16 && bitsPerPixel_ != 16)
                QuantizeTo555(result);
        }
    } else if (IsPaletteDepth(bitsPerPixel_) && bitsPerPixel_ <= bitsPerPixel &&
               (flags & (kColorResWebPalette | kColorResFixedPalette)) == 0) {
        // A palette picture that fits: keep its palette and pixels as they are.
        samePalette = true;
        // Padding the table does not renumber entries, so a 4-bit picture taken to 8 bits keeps
        // its indices and gains black entries from 16 up. The web and fixed palettes are excluded
        // because they would replace the colours.
        result = image_.copy();
        if (!result.isNull())
            FitColorTable(result, bitsPerPixel);
    } else {
        QuantizeOptions options;
        options.maxColors = 1 << bitsPerPixel;
        // These palettes are honoured at 8 bits. At 1 and 4 bits the flags still force a new
        // quantisation, but with the default palette choice.
        if (bitsPerPixel == 8 && (flags & kColorResWebPalette))
            options.palette = QuantizePalette::Web;
        else if (bitsPerPixel == 8 && (flags & kColorResFixedPalette))
            options.palette = QuantizePalette::Fixed;
        options.dither = (flags & kColorResDither) != 0;
        // The quantiser is told the key colour before it chooses the palette.
        if (transparent)
            options.keyColor = ToQRgb(keyRgb);
        result = QuantizeImage(ToRgb32(image_), options);
        if (!result.isNull())
            FitColorTable(result, bitsPerPixel);
    }
    if (result.isNull())
        return kErrorNoMemory;

    // Held in a local because destination may be another bitmap of a different size, whose
    // AdoptImage drops its region. The size does not change here, so the mask still fits the
    // pixels.
    QImage region = region_;
    if (&destination != this)
        destination.CopyFieldsFrom(*this);
    destination.AdoptImage(std::move(result), bitsPerPixel);
    destination.region_ = region;
    // Colours named by palette index keep naming the same colour (and, when the palette
    // stays, the same entry).
    if (samePalette)
        return kSuccess;
    if (keyWasIndex) {
        // The plain colour is the fallback and is right for depths without a palette. With index 3
        // naming red, a 24-bit result gets red itself; an 8-bit result gets an index just when an
        // entry is exactly red.
        destination.transparent_ = keyRgb;
        // The key's own entry only: a full exact palette may have none, and the nearest
        // entry is a visible colour that must not turn transparent.
        if (IsPaletteDepth(bitsPerPixel)) {
            const COLORREF entry = destination.TranslateColor(destination, keyRgb);
            if (destination.ResolveColor(entry) == keyRgb)
                destination.transparent_ = entry;
        }
    }
    // Unlike the key, the background accepts the nearest entry even when it is not exact.
    if (backgroundWasIndex)
        destination.background_ = IsPaletteDepth(bitsPerPixel)
                                      ? destination.TranslateColor(destination, backgroundRgb)
                                      : backgroundRgb;
    return kSuccess;
}

int CLeadBitmap::ReduceTo256Colors(bool netscape, bool dither)
{
    // An 8-bit picture is returned unchanged even when the web palette is asked for. A smaller
    // palette picture without that request keeps its colours and is padded to 256 entries.
    if (bitsPerPixel_ == 8)
        return kSuccess;
    return ColorRes(*this, 8,
                    (netscape ? kColorResWebPalette : kColorResOptimizedPalette) |
                        (dither ? kColorResDither : 0));
}

int CLeadBitmap::OptimizePalette()
{
    if (bitsPerPixel_ != 8)
        return kSuccess;
    const bool transparent = IsTransparent();
    const COLORREF noted = ResolveColor(transparent_);
    // The detour through 24 bits is what rebuilds the palette: a direct 8 to 8 conversion would
    // take the branch in ColorRes that keeps palette and pixels.
    int status = ColorRes(*this, 24, 0);
    if (status != kSuccess)
        return status;
    status = ColorRes(*this, 8, kColorResOptimizedPalette);
    if (transparent && ResolveColor(transparent_) != noted)
        transparent_ = TranslateColor(*this, noted);
    return status;
}

COLORREF CLeadBitmap::TranslateColor(const CLeadBitmap& source, COLORREF color) const
{
    // The answer is in terms of source's palette; this object's own palette plays no part. Without
    // a palette in source, a colour comes back with its top byte cleared.
    if (!IsPaletteDepth(source.bitsPerPixel_) || !source.IsAllocated())
        return IsPaletteIndex(color) ? source.ResolveColor(color) : (color & 0x00FFFFFFu);
    if (IsPaletteIndex(color)) {
        const int last = source.image_.colorCount() - 1;
        // An index past the end is cut to the last entry, so the result can be used on the table
        // directly.
        return PALETTEINDEX(std::min(GetPaletteIndex(color), last));
    }
    return PALETTEINDEX(NearestIndex(source.image_.colorTable(), ToQRgb(color)));
}

COLORREF CLeadBitmap::ResolveColor(COLORREF color) const
{
    // Colours, and any value on a bitmap deeper than 8 bits, pass through unchanged, so callers
    // can resolve without testing the form first.
    if (bitsPerPixel_ > 8 || !IsPaletteIndex(color))
        return color;
    int index = GetPaletteIndex(color);
    const int last = (1 << bitsPerPixel_) - 1;
    // The limit comes from the depth: at 4 bits index 200 is read as 15.
    if (index >= last)
        index = last;
    RGBQUAD entry;
    GetPaletteEntries(index, 1, &entry);
    return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

int CLeadBitmap::PaletteSize() const
{
    return IsPaletteDepth(bitsPerPixel_) ? image_.colorCount() : 0;
}

QList<QRgb> CLeadBitmap::Palette() const
{
    return IsPaletteDepth(bitsPerPixel_) ? image_.colorTable() : QList<QRgb>();
}

int CLeadBitmap::GetPaletteEntries(int first, int count, RGBQUAD* entries) const
{
    if (first < 0 || count < 0 || (count > 0 && !entries))
        return kErrorInvalidParameter;
    if (!IsPaletteDepth(bitsPerPixel_))
        return kErrorNotSupported;
    const int size = image_.colorCount();
    for (int i = 0; i < count; ++i) {
        RGBQUAD q;
        const int index = first + i;
        if (index < size) {
            const QRgb c = image_.color(index);
            q.rgbRed = static_cast<BYTE>(qRed(c));
            q.rgbGreen = static_cast<BYTE>(qGreen(c));
            q.rgbBlue = static_cast<BYTE>(qBlue(c));
        }
        entries[i] = q;
    }
    return kSuccess;
}

int CLeadBitmap::SetPaletteEntries(int first, int count, const RGBQUAD* entries)
{
    if (first < 0 || count < 0 || (count > 0 && !entries))
        return kErrorInvalidParameter;
    if (!IsAllocated())
        return kErrorNoBitmap;
    if (!IsPaletteDepth(bitsPerPixel_))
        return kErrorNotSupported;
    const int size = image_.colorCount();
    // Summed as long long so that a large first plus count cannot overflow. A range that runs past
    // the table is refused as a whole; no part of it is written.
    if (first + static_cast<long long>(count) > size)
        return kErrorInvalidParameter;
    for (int i = 0; i < count; ++i)
        image_.setColor(first + i, qRgb(entries[i].rgbRed, entries[i].rgbGreen, entries[i].rgbBlue));
    return kSuccess;
}

COLORREF CLeadBitmap::GetPixelColor(int row, int column) const
{
    // Outside the picture the answer is 0, the same value as for a black pixel. Note the order
    // here: row first, column second, while PixelRgb takes x first.
    if (!IsAllocated() || row < 0 || column < 0 || row >= height_ || column >= width_)
        return 0;
    return FromQRgb(PixelRgb(image_, column, row));
}

int CLeadBitmap::Fill(COLORREF color)
{
    if (!IsAllocated())
        return kErrorNoBitmap;
    if (IsPaletteDepth(bitsPerPixel_)) {
        // For an Indexed8 image fill takes an index, not a colour, so the colour is mapped to its
        // nearest entry first.
        image_.fill(static_cast<uint>(GetPaletteIndex(TranslateColor(*this, color))));
        return kSuccess;
    }
    QRgb c = ToQRgb(ResolveColor(color));
    if (bitsPerPixel_ == 16)
        c = To555(c);
    image_.fill(c);
    return kSuccess;
}

bool CLeadBitmap::HasAlpha() const
{
    if (!IsAllocated() || bitsPerPixel_ != 32 || image_.format() != QImage::Format_ARGB32)
        return false;
    // Looks at every pixel unless it finds one that is not fully opaque, so the cost for an opaque
    // picture is a full pass.
    for (int y = 0; y < height_; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        for (int x = 0; x < width_; ++x)
            if (qAlpha(line[x]) != 255)
                return true;
    }
    return false;
}

int CLeadBitmap::FlattenAlpha(COLORREF ground, const COLORREF* key, bool* keyed)
{
    if (keyed)
        *keyed = false;
    if (!IsAllocated())
        return kErrorNoBitmap;
    // A picture without transparent pixels is left exactly as it is, at its present depth, even
    // when a key is given.
    if (!HasAlpha())
        return kSuccess;
    QImage out(width_, height_, key ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (out.isNull())
        return kErrorNoMemory;
    // With a key, pixels that are mostly transparent take the key colour in a 24-bit result.
    // Without one they become fully transparent in a 32-bit result.
    const QRgb clear = key ? ToQRgb(ResolveColor(*key)) | 0xFF000000u : 0u;
    const QRgb groundRgb = ToQRgb(ResolveColor(ground));
    // Rounded mix of picture and ground. With over 200, under 100 and alpha 128 it is (25600 +
    // 12700 + 127) / 255 = 150. Alpha 255 returns over unchanged.
    auto blend = [](int over, int under, int a) { return (over * a + under * (255 - a) + 127) / 255; };
    bool anyClear = false;
    for (int y = 0; y < height_; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            const int a = qAlpha(in[x]);
            // Alpha below 128 counts as clear and everything else as solid, so the result has no
            // partly transparent pixels left.
            if (a < 128) {
                line[x] = clear;
                anyClear = true;
            } else {
                line[x] =
                    qRgb(blend(qRed(in[x]), qRed(groundRgb), a), blend(qGreen(in[x]), qGreen(groundRgb), a),
                         blend(qBlue(in[x]), qBlue(groundRgb), a));
            }
        }
    }
    // FromImage clears the key along with the other fields. Marking the key colour transparent is
    // left to the caller, who learns through keyed whether any pixel uses it.
    const int status = FromImage(std::move(out), key ? 24 : 32);
    if (status == kSuccess && keyed)
        *keyed = anyClear;
    return status;
}

int CLeadBitmap::IsGrayScale() const
{
    if (!IsAllocated())
        return 0;
    if (IsPaletteDepth(bitsPerPixel_)) {
        // Entries no pixel uses are ignored, so a grey picture with stray coloured entries still
        // counts as grey.
        std::vector<bool> used(static_cast<std::size_t>(image_.colorCount()), false);
        for (int y = 0; y < height_; ++y) {
            const uchar* line = image_.constScanLine(y);
            for (int x = 0; x < width_; ++x)
                if (line[x] < used.size())
                    used[line[x]] = true;
        }
        for (int i = 0; i < image_.colorCount(); ++i) {
            const QRgb c = image_.color(i);
            if (used[static_cast<std::size_t>(i)] && (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)))
                return 0;
        }
        return kGrayScale;
    }
    for (int y = 0; y < height_; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        for (int x = 0; x < width_; ++x)
            if (qRed(line[x]) != qGreen(line[x]) || qGreen(line[x]) != qBlue(line[x]))
                return 0;
    }
    return kGrayScale;
}

int CLeadBitmap::GrayScale()
{
    if (!IsAllocated())
        return kErrorNoBitmap;
    if (IsPaletteDepth(bitsPerPixel_)) {
        // Changing the palette is enough here: the pixels keep their indices and no row is
        // touched.
        for (int i = 0; i < image_.colorCount(); ++i) {
            const int v = Luminance(image_.color(i));
            image_.setColor(i, qRgb(v, v, v));
        }
        return kSuccess;
    }
    for (int y = 0; y < height_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            // Luminance can produce a level that five bits cannot hold, so 16-bit pictures round
            // it again. Alpha is kept for 32-bit ones.
            const int v = bitsPerPixel_ == 16 ? To5(Luminance(line[x])) : Luminance(line[x]);
            line[x] = qRgba(v, v, v, qAlpha(line[x]));
        }
    }
    return kSuccess;
}

int CLeadBitmap::ChangeHue(int degrees)
{
    if (!IsAllocated())
        return kErrorNoBitmap;
    // Brings any angle into 0 to 359: -30 becomes 330 and 390 becomes 30. The middle addition is
    // needed because % keeps the sign of a negative number.
    const int angle = ((degrees % 360) + 360) % 360;
    if (angle == 0)
        return kSuccess;
    if (IsPaletteDepth(bitsPerPixel_)) {
        for (int i = 0; i < image_.colorCount(); ++i)
            image_.setColor(i, ShiftHue(image_.color(i), angle) | 0xFF000000u);
        return kSuccess;
    }
    // The conversion through HSV is slow and pictures repeat colours, so results are remembered by
    // the full pixel value, alpha included.
    QHash<QRgb, QRgb> cache;
    for (int y = 0; y < height_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            auto it = cache.constFind(line[x]);
            if (it == cache.constEnd()) {
                QRgb shifted = ShiftHue(line[x], angle);
                if (bitsPerPixel_ == 16)
                    shifted = To555(shifted);
                it = cache.insert(line[x], shifted);
                // Keeps the cache from growing with the number of colours. Clearing invalidates
                // the iterator, which is why the pixel is set from shifted and not from it.
                if (cache.size() > 65536)
                    cache.clear();
                line[x] = shifted;
            } else {
                line[x] = it.value();
            }
        }
    }
    return kSuccess;
}

// ---------------------------------------------------------------- geometry

int CLeadBitmap::Size(int width, int height, int mode)
{
    if (!IsAllocated())
        return kErrorNoBitmap;
    if (width <= 0 || height <= 0)
        return kErrorInvalidParameter;
    if (!imaging::SizeAllowed(width, height))
        return kErrorImageTooLarge;
    // An unchanged size returns before scaling, which also keeps the region.
    if (width == width_ && height == height_)
        return kSuccess;
    // Palette pictures are scaled by nearest pixel whatever the mode, because an average of two
    // indices is not a colour between them.
    QImage scaled = (mode == kSizeNearest || IsPaletteDepth(bitsPerPixel_))
                        ? ScaleNearest(image_, width, height)
                        : ScaleSmooth(image_, width, height);
    if (scaled.isNull())
        return kErrorNoMemory;
    // Smooth scaling mixes colours, and the mixtures must be brought back to five bits per
    // channel. Nearest scaling gives values that this leaves unchanged.
    if (bitsPerPixel_ == 16)
        QuantizeTo555(scaled);
    AdoptImage(std::move(scaled), bitsPerPixel_);
    return kSuccess;
}

int CLeadBitmap::Resample(int width, int height)
{
    return Size(width, height, kSizeResample);
}

int CLeadBitmap::Crop(int left, int top, int width, int height)
{
    if (!IsAllocated())
        return kErrorNoBitmap;
    CRect want(left, top, left + width, top + height);
    CRect cut;
    // Parts of the rectangle outside the picture are ignored: left 90 and width 20 on a picture
    // 100 wide keep 10 columns. No overlap at all is an error.
    if (!cut.IntersectRect(want, CRect(0, 0, width_, height_)))
        return kErrorInvalidParameter;
    QImage cropped = image_.copy(cut.ToQRect());
    if (cropped.isNull())
        return kErrorNoMemory;
    // Cut before AdoptImage, which drops the region when the size changes, and put back
    // afterwards.
    QImage region = region_.isNull() ? QImage() : region_.copy(cut.ToQRect());
    AdoptImage(std::move(cropped), bitsPerPixel_);
    region_ = region;
    return kSuccess;
}

int CLeadBitmap::Rotate(int degrees, int resize)
{
    if (!IsAllocated())
        return kErrorNoBitmap;
    const int angle = ((degrees % 360) + 360) % 360;
    if (angle == 0)
        return kSuccess;
    const bool palette = IsPaletteDepth(bitsPerPixel_);
    const double radians = angle * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    int outW = width_, outH = height_;
    // Quarter turns swap the sides for 90 and 270 degrees whether or not resize is set. Other
    // angles keep the old size unless resize asks for the enclosing box.
    if (angle % 90 == 0) {
        if (angle != 180) {
            outW = height_;
            outH = width_;
        }
    } else if (resize) {
        // A 100 by 50 picture at 30 degrees needs 86.6 + 25 = 111.6, so 112 columns, and 50 + 43.3
        // = 93.3, so 94 rows. The tiny subtraction stops rounding noise from adding a row or
        // column.
        outW = static_cast<int>(std::ceil(std::fabs(width_ * c) + std::fabs(height_ * s) - 1e-9));
        outH = static_cast<int>(std::ceil(std::fabs(width_ * s) + std::fabs(height_ * c) - 1e-9));
    }
    if (!imaging::SizeAllowed(outW, outH))
        return kErrorImageTooLarge;
    QImage out(outW, outH, image_.format());
    if (out.isNull())
        return kErrorNoMemory;
    // Uncovered corners take the key colour of a transparent picture, else white.
    const COLORREF fillColor = IsTransparent() ? transparent_ : RGB(255, 255, 255);
    if (palette) {
        out.setColorTable(image_.colorTable());
        out.fill(static_cast<uint>(GetPaletteIndex(TranslateColor(*this, fillColor))));
    } else {
        out.fill(ToQRgb(ResolveColor(fillColor)));
    }
    const bool exact = angle % 90 == 0;
    // Clockwise on screen: destination (x, y) comes from the source point turned back.
    const double cxOut = outW / 2.0, cyOut = outH / 2.0, cxIn = width_ / 2.0, cyIn = height_ / 2.0;
    for (int y = 0; y < outH; ++y) {
        for (int x = 0; x < outW; ++x) {
            // Offsets are measured from pixel centres, hence the half. At 90 degrees c is 0 and s
            // is 1, so sx follows dy: a picture of two pixels side by side becomes a column with
            // the left one on top.
            const double dx = x + 0.5 - cxOut, dy = y + 0.5 - cyOut;
            const double sx = dx * c + dy * s + cxIn, sy = -dx * s + dy * c + cyIn;
            int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            if (exact) {
                // On a quarter turn sx falls on a source pixel centre, k + 0.5. Taking off the
                // half and rounding gives k even when sine and cosine are slightly off.
                ix = static_cast<int>(std::lround(sx - 0.5));
                iy = static_cast<int>(std::lround(sy - 0.5));
            }
            // Target pixels with no source keep the fill colour set above.
            if (ix < 0 || iy < 0 || ix >= width_ || iy >= height_)
                continue;
            if (palette)
                out.scanLine(y)[x] = image_.constScanLine(iy)[ix];
            else
                reinterpret_cast<QRgb*>(out.scanLine(y))[x] =
                    reinterpret_cast<const QRgb*>(image_.constScanLine(iy))[ix];
        }
    }
    AdoptImage(std::move(out), bitsPerPixel_);
    // The mask is not rotated, so it is dropped explicitly; AdoptImage would keep it when the size
    // happens to stay the same.
    region_ = QImage();
    return kSuccess;
}

int CLeadBitmap::Flip()
{
    if (!IsAllocated())
        return kErrorNoBitmap;
    // Turns the picture upside down. The mask is turned the same way so that it stays on its
    // pixels.
    image_ = image_.mirrored(false, true);
    if (!region_.isNull())
        region_ = region_.mirrored(false, true);
    return image_.isNull() ? kErrorNoMemory : kSuccess;
}

int CLeadBitmap::Reverse()
{
    if (!IsAllocated())
        return kErrorNoBitmap;
    // Swaps left and right, again for picture and mask together.
    image_ = image_.mirrored(true, false);
    if (!region_.isNull())
        region_ = region_.mirrored(true, false);
    return image_.isNull() ? kErrorNoMemory : kSuccess;
}

int CLeadBitmap::Combine(int destLeft, int destTop, int width, int height, const CLeadBitmap& source,
                         int sourceLeft, int sourceTop, int operation)
{
    if (!IsAllocated() || !source.IsAllocated())
        return kErrorNoBitmap;
    if (operation != kCombineAdd && operation != kCombineCopy && operation != kCombineMultiply)
        return kErrorNotSupported;
    if (width <= 0 || height <= 0)
        return kErrorInvalidParameter;
    // Clip both rectangles to their bitmaps.
    long long x0 = 0, y0 = 0, x1 = width, y1 = height;
    // x and y are offsets common to both rectangles. With destLeft -5, width 20, a destination 10
    // wide and a source 50 wide from 0, x runs from 5 to 15: source columns 5 to 14 land on
    // columns 0 to 9. long long keeps extreme positions from overflowing.
    x0 = std::max({x0, -static_cast<long long>(destLeft), -static_cast<long long>(sourceLeft)});
    y0 = std::max({y0, -static_cast<long long>(destTop), -static_cast<long long>(sourceTop)});
    x1 = std::min(
        {x1, static_cast<long long>(width_) - destLeft, static_cast<long long>(source.width_) - sourceLeft});
    y1 = std::min(
        {y1, static_cast<long long>(height_) - destTop, static_cast<long long>(source.height_) - sourceTop});
    // Rectangles that do not meet are a successful call that changes nothing.
    if (x0 >= x1 || y0 >= y1)
        return kSuccess;
    const bool palette = IsPaletteDepth(bitsPerPixel_);
    // A local copy, because CNearestCache keeps a reference to it for the whole loop.
    const QList<QRgb> table = image_.colorTable();
    CNearestCache nearest(table);
    const bool sameTable =
        palette && source.image_.format() == QImage::Format_Indexed8 && source.image_.colorTable() == table;
    for (long long y = y0; y < y1; ++y) {
        const int dy = static_cast<int>(destTop + y), sy = static_cast<int>(sourceTop + y);
        for (long long x = x0; x < x1; ++x) {
            const int dx = static_cast<int>(destLeft + x), sx = static_cast<int>(sourceLeft + x);
            // With equal palettes the index is copied directly. This is exact and keeps the choice
            // between duplicate entries, which a search by colour would lose.
            if (sameTable && operation == kCombineCopy) {
                image_.scanLine(dy)[dx] = source.image_.constScanLine(sy)[sx];
                continue;
            }
            const QRgb d = PixelRgb(image_, dx, dy);
            const QRgb s = PixelRgb(source.image_, sx, sy);
            QRgb r =
                qRgb(CombinePixel(qRed(d), qRed(s), operation), CombinePixel(qGreen(d), qGreen(s), operation),
                     CombinePixel(qBlue(d), qBlue(s), operation));
            if (palette) {
                image_.scanLine(dy)[dx] = static_cast<uchar>(nearest.Index(r));
            } else {
                if (bitsPerPixel_ == 16)
                    r = To555(r);
                auto* line = reinterpret_cast<QRgb*>(image_.scanLine(dy));
                // Just the colour is combined; the destination keeps its own alpha.
                line[dx] = (r & 0x00FFFFFFu) | (line[dx] & 0xFF000000u);
            }
        }
    }
    return kSuccess;
}

int CLeadBitmap::Underlay(const CLeadBitmap& texture, int flag)
{
    if (!IsAllocated() || !texture.IsAllocated())
        return kErrorNoBitmap;
    QImage tex = ToRgb32(texture.image_);
    // Flag 1 stretches the texture over the whole picture. Otherwise it keeps its size and is
    // repeated by the modulo below.
    if (flag == 1)
        tex = ScaleSmooth(tex, width_, height_);
    if (tex.isNull())
        return kErrorNoMemory;
    const int originalDepth = bitsPerPixel_;
    if (IsPaletteDepth(originalDepth)) {
        // Shading gives colours the palette may not hold, so the work is done at 24 bits and the
        // old depth is restored at the end with a new dithered palette.
        const int status = ColorRes(*this, 24, 0);
        if (status != kSuccess)
            return status;
    }
    for (int y = 0; y < height_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        const auto* texLine = reinterpret_cast<const QRgb*>(tex.constScanLine(y % tex.height()));
        for (int x = 0; x < width_; ++x) {
            // The texture acts through its brightness, not its colour. White leaves the pixel as
            // it is, black makes it black, and luminance 128 turns 200 into (200 * 128 + 127) /
            // 255 = 100.
            const int l = Luminance(texLine[x % tex.width()]);
            const QRgb p = line[x];
            QRgb r = qRgba((qRed(p) * l + 127) / 255, (qGreen(p) * l + 127) / 255, (qBlue(p) * l + 127) / 255,
                           qAlpha(p));
            if (bitsPerPixel_ == 16)
                r = To555(r) | (p & 0xFF000000u);
            line[x] = r;
        }
    }
    if (IsPaletteDepth(originalDepth))
        return ColorRes(*this, originalDepth, kColorResOptimizedPalette | kColorResDither);
    return kSuccess;
}

// ---------------------------------------------------------------- painting

namespace {
// The image as painted: opaque, and with the region's pixels cleared when asked.
QImage PaintImage(const QImage& image, const QImage& region, bool leaveRegion)
{
    // A picture's own alpha channel is drawn as it is: the page shows through.
    if (!leaveRegion || region.isNull())
        return image;
    // Clearing pixels needs an alpha channel, so opaque and palette pictures are converted. The
    // result is a separate image and the bitmap keeps its pixels.
    QImage out = image.format() == QImage::Format_ARGB32
                     ? image.copy()
                     : ToRgb32(image).convertToFormat(QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < out.height() && y < region.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width() && x < region.width(); ++x)
            if (RegionBit(region, x, y))
                line[x] = 0;
    }
    return out;
}
} // namespace

// Shared path of Paint and PaintTransparent, which differ in leaveRegion. A null source means the
// whole picture, and an empty source or destination succeeds without drawing.
static int PaintCommon(const CLeadBitmap& bitmap, QPainter& dc, const CRect* source, const CRect* sourceClip,
                       const CRect& destination, const CRect* destinationClip, DWORD rop, bool leaveRegion)
{
    if (!bitmap.IsAllocated())
        return CLeadBitmap::kErrorNoBitmap;
    bool ropKnown = false;
    const QPainter::CompositionMode mode = ModeForRop(rop, ropKnown);
    if (!ropKnown)
        return CLeadBitmap::kErrorNotSupported;
    CRect src = source ? *source : CRect(0, 0, bitmap.Width(), bitmap.Height());
    CRect dst = destination;
    // A negative width or height asks for a mirrored picture. The sign must be read before
    // NormalizeRect, which swaps the edges and loses it.
    const bool mirrorX = dst.Width() < 0, mirrorY = dst.Height() < 0;
    dst.NormalizeRect();
    src.NormalizeRect();
    if (src.IsRectEmpty() || dst.IsRectEmpty())
        return CLeadBitmap::kSuccess;
    QImage image = PaintImage(bitmap.Image(), bitmap.Region(), leaveRegion);
    if (image.isNull())
        return CLeadBitmap::kErrorNoMemory;
    if (mirrorX || mirrorY) {
        // The source rectangle moves with the mirrored pixels: in a picture 100 wide, columns 10
        // to 30 are found at 70 to 90 afterwards.
        src = CRect(
            mirrorX ? image.width() - src.right : src.left, mirrorY ? image.height() - src.bottom : src.top,
            mirrorX ? image.width() - src.left : src.right, mirrorY ? image.height() - src.top : src.bottom);
        image = image.mirrored(mirrorX, mirrorY);
    }
    // Render hints, mode and clip set below are the caller's state, so each return after this line
    // has to restore it.
    dc.save();
    // Stretching repeats or skips pixels instead of smoothing them.
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setCompositionMode(mode);
    if (destinationClip) {
        CRect clip = *destinationClip;
        clip.NormalizeRect();
        // Narrows the clip the caller already has instead of replacing it.
        dc.setClipRect(clip.ToQRect(), Qt::IntersectClip);
    }
    if (sourceClip) {
        // The part of the destination that the clipped source maps onto.
        CRect sc;
        if (!sc.IntersectRect(*sourceClip, src)) {
            dc.restore();
            return CLeadBitmap::kSuccess;
        }
        // The scale from source to destination. A source 100 wide from 0 drawn 200 wide gives 2,
        // so a clip from 10 to 20 covers 20 to 40 to the right of dst.left.
        const double fx = static_cast<double>(dst.Width()) / src.Width();
        const double fy = static_cast<double>(dst.Height()) / src.Height();
        const QRectF mapped(dst.left + (sc.left - src.left) * fx, dst.top + (sc.top - src.top) * fy,
                            sc.Width() * fx, sc.Height() * fy);
        dc.setClipRect(mapped, Qt::IntersectClip);
    }
    dc.drawImage(QRectF(dst.ToQRect()), image, QRectF(src.ToQRect()));
    dc.restore();
    return CLeadBitmap::kSuccess;
}

int CLeadBitmap::Paint(QPainter& dc, const CRect* source, const CRect* sourceClip, const CRect& destination,
                       const CRect* destinationClip, DWORD rop) const
{
    // The region is ignored here and its pixels are drawn like the others.
    return PaintCommon(*this, dc, source, sourceClip, destination, destinationClip, rop, false);
}

int CLeadBitmap::PaintTransparent(QPainter& dc, const CRect* source, const CRect* sourceClip,
                                  const CRect& destination, const CRect* destinationClip, DWORD rop) const
{
    // The last argument leaves the region's pixels out, so a caller normally sets the region
    // first, for example with SetRegionColor. Without one this draws the same as Paint.
    return PaintCommon(*this, dc, source, sourceClip, destination, destinationClip, rop, true);
}

int CLeadBitmap::DrawAt(QPainter& dc, int x, int y, bool transparent) const
{
    CRect dest(x, y, x + width_, y + height_);
    dest.NormalizeRect();
    return transparent ? PaintTransparent(dc, nullptr, nullptr, dest, &dest, kSrcCopy)
                       : Paint(dc, nullptr, nullptr, dest, &dest, kSrcCopy);
}

// ---------------------------------------------------------------- regions

int CLeadBitmap::SetRegionColor(COLORREF color, int mode)
{
    if (!IsAllocated())
        return kErrorNoBitmap;
    if (mode != kRegionSet)
        return kErrorNotSupported;
    QImage mask = NewMask(width_, height_);
    if (mask.isNull())
        return kErrorNoMemory;
    // Made opaque to match what PixelRgb returns. The match is by exact colour, so on a palette
    // picture all entries holding that colour are taken, not one index.
    const QRgb key = ToQRgb(ResolveColor(color)) | 0xFF000000u;
    for (int y = 0; y < height_; ++y) {
        uchar* bits = mask.scanLine(y);
        for (int x = 0; x < width_; ++x)
            if (PixelRgb(image_, x, y) == key)
                bits[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
    }
    // Replaces any earlier region. If no pixel matched, the mask is empty but not null, so the
    // bitmap still counts as having a region.
    region_ = std::move(mask);
    return kSuccess;
}

int CLeadBitmap::CopyRegion(CLeadBitmap& destination) const
{
    if (!IsAllocated())
        return kErrorNoBitmap;
    if (region_.isNull())
        return kErrorInvalidParameter;
    // Hands over the whole picture together with its mask, not just the masked pixels. PasteRegion
    // applies the mask later.
    return destination.Copy(*this);
}

int CLeadBitmap::PasteRegion(int /*flags*/, const CLeadBitmap& source, int /*mode*/)
{
    if (!IsAllocated() || !source.IsAllocated())
        return kErrorNoBitmap;
    if (source.region_.isNull())
        return kErrorInvalidParameter;
    // Both pictures are aligned at their top left corners, and pixels outside the smaller of them
    // are skipped.
    const int w = std::min(width_, source.width_);
    const int h = std::min(height_, source.height_);
    const bool palette = IsPaletteDepth(bitsPerPixel_);
    const QList<QRgb> table = image_.colorTable();
    CNearestCache nearest(table);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!RegionBit(source.region_, x, y))
                continue;
            const QRgb c = PixelRgb(source.image_, x, y);
            if (palette) {
                image_.scanLine(y)[x] = static_cast<uchar>(nearest.Index(c));
            } else {
                auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
                // Alpha is carried over just between two 32-bit pictures; in other cases the
                // pasted pixel is opaque.
                const QRgb withAlpha = bitsPerPixel_ == 32 && source.bitsPerPixel_ == 32
                                           ? reinterpret_cast<const QRgb*>(source.image_.constScanLine(y))[x]
                                           : (c | 0xFF000000u);
                line[x] = bitsPerPixel_ == 16 ? To555(withAlpha) : withAlpha;
            }
        }
    }
    return kSuccess;
}

// ---------------------------------------------------------------- lists

CLeadBitmapList::CLeadBitmapList() = default;
CLeadBitmapList::~CLeadBitmapList() = default;

void CLeadBitmapList::SetAnimationInfo(int logicalWidth, int logicalHeight, int loop)
{
    logicalWidth_ = logicalWidth;
    logicalHeight_ = logicalHeight;
    loop_ = loop;
}

const CLeadBitmap* CLeadBitmapList::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    // The list keeps ownership. Adding or removing other items moves the owning pointers, not the
    // bitmaps, so the pointer holds until its own item is removed or the list is reloaded.
    return items_[static_cast<std::size_t>(index)].get();
}

int CLeadBitmapList::GetItem(int index, CLeadBitmap& bitmap) const
{
    const CLeadBitmap* item = Item(index);
    if (!item)
        return CLeadBitmap::kErrorInvalidParameter;
    return bitmap.Copy(*item);
}

int CLeadBitmapList::SetItem(int index, const CLeadBitmap& bitmap)
{
    if (index < 0 || index >= Count())
        return CLeadBitmap::kErrorInvalidParameter;
    // Copies into the existing object, so pointers from Item stay valid. An unallocated bitmap is
    // an error and the item keeps its picture.
    return items_[static_cast<std::size_t>(index)]->Copy(bitmap);
}

int CLeadBitmapList::InsertItem(const CLeadBitmap& bitmap, int index)
{
    auto copy = bitmap.Clone();
    if (!copy)
        return bitmap.IsAllocated() ? CLeadBitmap::kErrorNoMemory : CLeadBitmap::kErrorNoBitmap;
    return TakeItem(std::move(copy), index);
}

int CLeadBitmapList::TakeItem(std::unique_ptr<CLeadBitmap> bitmap, int index)
{
    if (!bitmap)
        return CLeadBitmap::kErrorNoBitmap;
    // -1 and Count() both append. The list takes the bitmap by value, so it is destroyed when the
    // index is refused.
    if (index < -1 || index > Count())
        return CLeadBitmap::kErrorInvalidParameter;
    if (index == -1)
        index = Count();
    items_.insert(items_.begin() + index, std::move(bitmap));
    return CLeadBitmap::kSuccess;
}

int CLeadBitmapList::RemoveItem(int index)
{
    if (index < 0 || index >= Count())
        return CLeadBitmap::kErrorInvalidParameter;
    items_.erase(items_.begin() + index);
    return CLeadBitmap::kSuccess;
}

int CLeadBitmapList::LoadMemory(const BYTE* buffer, int bitsPerPixel, int colorOrder, std::size_t size)
{
    if (!buffer || size == 0)
        return CLeadBitmap::kErrorFileFormat;
    if (bitsPerPixel != 0 && !ValidDepth(bitsPerPixel))
        return CLeadBitmap::kErrorInvalidParameter;
    // Everything is built in a temporary list, so an error in any frame leaves the present items
    // and animation data unchanged.
    CLeadBitmapList loaded;
    int status;
    if (imaging::SniffFormat(buffer, size) == CLeadBitmap::kFormatGif) {
        status = imaging::DecodeGifList(buffer, size, loaded);
    } else {
        auto single = std::make_unique<CLeadBitmap>();
        // Loaded at its own depth; the loop below does the conversion for single pictures and GIF
        // frames alike.
        status = single->LoadMemory(buffer, 0, colorOrder, size);
        if (status == CLeadBitmap::kSuccess) {
            // A still picture becomes a list of one whose logical size is the picture's own.
            loaded.SetAnimationInfo(single->Width(), single->Height(), 1);
            status = loaded.TakeItem(std::move(single));
        }
    }
    if (status != CLeadBitmap::kSuccess)
        return status;
    if (bitsPerPixel != 0) {
        for (auto& item : loaded.items_) {
            if (item->BitsPerPixel() == bitsPerPixel)
                continue;
            const int flags = bitsPerPixel <= 8
                                  ? (CLeadBitmap::kColorResOptimizedPalette | CLeadBitmap::kColorResDither)
                                  : 0;
            // Each frame is converted separately and so gets its own palette.
            status = item->ColorRes(*item, bitsPerPixel, flags);
            if (status != CLeadBitmap::kSuccess)
                return status;
        }
    }
    items_ = std::move(loaded.items_);
    SetAnimationInfo(loaded.logicalWidth_, loaded.logicalHeight_, loaded.loop_);
    return CLeadBitmap::kSuccess;
}

int CLeadBitmapList::Load(const QString& path, int bitsPerPixel, int colorOrder)
{
    int status = CLeadBitmap::kSuccess;
    const QByteArray bytes = ReadWholeFile(path, status);
    if (status != CLeadBitmap::kSuccess)
        return status;
    return LoadMemory(reinterpret_cast<const BYTE*>(bytes.constData()), bitsPerPixel, colorOrder,
                      static_cast<std::size_t>(bytes.size()));
}

QByteArray CLeadBitmapList::SaveToBytes(int format, int bitsPerPixel, int /*quality*/, int* statusOut,
                                        const LeadSaveOptions* options) const
{
    auto fail = [statusOut](int status) {
        if (statusOut)
            *statusOut = status;
        return QByteArray();
    };
    if (format != CLeadBitmap::kFormatGif)
        return fail(CLeadBitmap::kErrorNotSupported);
    if (items_.empty())
        return fail(CLeadBitmap::kErrorNoBitmap);
    if (bitsPerPixel != 0 && (bitsPerPixel > 8 || !ValidDepth(bitsPerPixel)))
        return fail(CLeadBitmap::kErrorInvalidParameter);
    std::vector<std::unique_ptr<CLeadBitmap>> converted;
    std::vector<const CLeadBitmap*> frames;
    for (const auto& item : items_) {
        // Without a requested depth each frame decides for itself: a 24-bit frame is written at 8
        // bits and a 4-bit one stays at 4.
        const int want =
            bitsPerPixel != 0 ? bitsPerPixel : (item->BitsPerPixel() > 8 ? 8 : item->BitsPerPixel());
        if (item->BitsPerPixel() == want) {
            frames.push_back(item.get());
            continue;
        }
        auto copy = std::make_unique<CLeadBitmap>();
        const int status = item->ColorRes(
            *copy, want, CLeadBitmap::kColorResOptimizedPalette | CLeadBitmap::kColorResDither);
        if (status != CLeadBitmap::kSuccess)
            return fail(status);
        frames.push_back(copy.get());
        // frames holds plain pointers and converted owns the copies. When the vector grows it
        // moves the owners, not the bitmaps, so the pointers last until EncodeGif is done.
        converted.push_back(std::move(copy));
    }
    QByteArray out;
    const int status = imaging::EncodeGif(frames, true, options, out);
    if (status != CLeadBitmap::kSuccess)
        return fail(status);
    if (statusOut)
        *statusOut = CLeadBitmap::kSuccess;
    return out;
}

int CLeadBitmapList::Save(const QString& path, int format, int bitsPerPixel, int quality,
                          const LeadSaveOptions* options) const
{
    int status = CLeadBitmap::kSuccess;
    const QByteArray bytes = SaveToBytes(format, bitsPerPixel, quality, &status, options);
    if (status != CLeadBitmap::kSuccess)
        return status;
    return WriteWholeFile(path, bytes);
}

// ---- Filters ----

namespace {

int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The luminance of a colour, 0 to 255.
int Brightness(QRgb c)
{
    // The weights add up to 100, so the result stays within 0 to 255 and can index the tables of
    // the filters. The division truncates: pure red gives 7650 / 100 = 76.
    return (qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11) / 100;
}

} // namespace

// Brings the picture to 24 or 32 bits so that each row is an array of QRgb. Palette and 16-bit
// pictures stay at 24 bits after a filter. The filters check their arguments first, so a refused
// call does not change the depth.
int CLeadBitmap::PrepareFilter()
{
    if (!IsAllocated())
        return kErrorNoBitmap;
    if (IsPaletteDepth(bitsPerPixel_) || bitsPerPixel_ == 16)
        return ColorRes(*this, 24, 0);
    return kSuccess;
}

int CLeadBitmap::MapChannels(const std::function<int(int)>& map)
{
    if (const int status = PrepareFilter(); status != kSuccess)
        return status;
    int table[256];
    // The map runs 256 times instead of once per channel of each pixel, and clamping here lets it
    // return values outside 0 to 255. Alpha is not mapped.
    for (int i = 0; i < 256; ++i)
        table[i] = Clamp255(map(i));
    for (int y = 0; y < height_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < width_; ++x)
            line[x] =
                qRgba(table[qRed(line[x])], table[qGreen(line[x])], table[qBlue(line[x])], qAlpha(line[x]));
    }
    return kSuccess;
}

int CLeadBitmap::Invert()
{
    return MapChannels([](int v) { return 255 - v; });
}

int CLeadBitmap::ChangeBrightness(int amount)
{
    if (amount < -1000 || amount > 1000)
        return kErrorInvalidParameter;
    // The amount is in thousandths of the full range: 200 adds 255 * 200 / 1000 = 51 to each
    // channel.
    return MapChannels([amount](int v) { return v + 255 * amount / 1000; });
}

int CLeadBitmap::ChangeContrast(int amount)
{
    if (amount < -1000 || amount > 1000)
        return kErrorInvalidParameter;
    // Stretches the distance from 128. At 500, level 200 becomes 128 + 72 * 1500 / 1000 = 236. At
    // -1000 everything turns to 128, and at 0 nothing changes.
    return MapChannels([amount](int v) { return 128 + (v - 128) * (1000 + amount) / 1000; });
}

int CLeadBitmap::Posterize(int levels)
{
    if (levels < 2 || levels > 64)
        return kErrorInvalidParameter;
    // Finds the band first, then spreads the bands over 0 to 255. With 4 levels, 100 falls in band
    // 1 and becomes 85, while 255 falls in band 3 and stays 255. At least two levels are needed
    // because of the division by levels - 1.
    return MapChannels([levels](int v) { return (v * levels / 256) * 255 / (levels - 1); });
}

int CLeadBitmap::Solarize(int threshold)
{
    if (threshold < 0 || threshold > 100)
        return kErrorInvalidParameter;
    const int limit = 255 * threshold / 100;
    // Levels above the limit are inverted and the others kept. Threshold 50 gives limit 127, so
    // 200 becomes 55 and 100 stays. Threshold 100 changes nothing.
    return MapChannels([limit](int v) { return v > limit ? 255 - v : v; });
}

int CLeadBitmap::ChangeSaturation(int amount)
{
    if (amount < -1000 || amount > 1000)
        return kErrorInvalidParameter;
    if (const int status = PrepareFilter(); status != kSuccess)
        return status;
    for (int y = 0; y < height_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            const int grey = Brightness(line[x]);
            // Moves each channel away from the pixel's own grey, or toward it. With grey 100 and
            // amount 500, a channel of 140 becomes 100 + 40 * 1500 / 1000 = 160. At -1000 all
            // three equal the grey.
            const auto spread = [&](int c) { return Clamp255(grey + (c - grey) * (1000 + amount) / 1000); };
            line[x] = qRgba(spread(qRed(line[x])), spread(qGreen(line[x])), spread(qBlue(line[x])),
                            qAlpha(line[x]));
        }
    }
    return kSuccess;
}

// Applies a 3 by 3 kernel given row by row, entry 0 at the upper left and 8 at the lower right.
// kernel must have nine entries and divisor must not be 0.
int CLeadBitmap::Convolve(const int* kernel, int divisor, int offset)
{
    if (const int status = PrepareFilter(); status != kSuccess)
        return status;
    // The neighbours must be read from the old picture, because the rows are overwritten as the
    // loop goes.
    const QImage source = image_.copy();
    for (int y = 0; y < height_; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            int r = 0, g = 0, b = 0;
            for (int k = 0; k < 9; ++k) {
                // Outside the picture the nearest edge pixel is used again, so the border has nine
                // samples as well.
                const int sx = std::clamp(x + k % 3 - 1, 0, width_ - 1);
                const int sy = std::clamp(y + k / 3 - 1, 0, height_ - 1);
                const QRgb c = reinterpret_cast<const QRgb*>(source.constScanLine(sy))[sx];
                r += kernel[k] * qRed(c);
                g += kernel[k] * qGreen(c);
                b += kernel[k] * qBlue(c);
            }
            // The offset is added after the division, so it is in output levels. Sums below 0 or
            // above 255 are cut off, and the pixel keeps its alpha.
            out[x] = qRgba(Clamp255(r / divisor + offset), Clamp255(g / divisor + offset),
                           Clamp255(b / divisor + offset), qAlpha(out[x]));
        }
    }
    return kSuccess;
}

int CLeadBitmap::Blur(int size)
{
    if (size < 1 || size > 100)
        return kErrorInvalidParameter;
    if (const int status = PrepareFilter(); status != kSuccess)
        return status;
    // Two passes of a running box sum: horizontal, then vertical.
    const int before = (size - 1) / 2;
    // Together with the pixel itself the window is exactly size wide. Size 5 takes 2 on each side;
    // size 4 takes 1 before and 2 after.
    const int after = size - 1 - before;
    const auto pass = [&](bool horizontal) {
        // Copied anew in each pass, so the vertical pass reads the result of the horizontal one.
        const QImage source = image_.copy();
        const int length = horizontal ? width_ : height_;
        const int lines = horizontal ? height_ : width_;
        for (int l = 0; l < lines; ++l) {
            const auto at = [&](int i) {
                // Positions beyond the ends repeat the edge pixel, so the sum has size terms
                // everywhere and the fixed divisor is right.
                i = std::clamp(i, 0, length - 1);
                return horizontal ? reinterpret_cast<const QRgb*>(source.constScanLine(l))[i]
                                  : reinterpret_cast<const QRgb*>(source.constScanLine(i))[l];
            };
            int r = 0, g = 0, b = 0;
            for (int i = -before; i <= after; ++i) {
                r += qRed(at(i));
                g += qGreen(at(i));
                b += qBlue(at(i));
            }
            for (int i = 0; i < length; ++i) {
                QRgb& out = horizontal ? reinterpret_cast<QRgb*>(image_.scanLine(l))[i]
                                       : reinterpret_cast<QRgb*>(image_.scanLine(i))[l];
                out = qRgba(r / size, g / size, b / size, qAlpha(out));
                // The sum covers i - before to i + after. Dropping the first and adding the next
                // one moves the window a step, so the time per pixel does not depend on size.
                const QRgb leaving = at(i - before);
                const QRgb entering = at(i + after + 1);
                r += qRed(entering) - qRed(leaving);
                g += qGreen(entering) - qGreen(leaving);
                b += qBlue(entering) - qBlue(leaving);
            }
        }
    };
    pass(true);
    pass(false);
    return kSuccess;
}

int CLeadBitmap::Sharpen(int amount)
{
    if (amount < 0 || amount > 1000)
        return kErrorInvalidParameter;
    // The centre weighs 1 + 8a, the neighbours -a (a = amount / 1000), in thousandths.
    const int a = amount;
    // The weights add up to 1000 whatever a is, so with the divisor of 1000 flat areas keep their
    // colour. At 500 the centre weighs 5000 and each neighbour -500; at 0 the picture is
    // unchanged.
    const int kernel[9] = {-a, -a, -a, -a, 1000 + 8 * a, -a, -a, -a, -a};
    return Convolve(kernel, 1000, 0);
}

int CLeadBitmap::Emboss(int direction, int depth)
{
    if (direction < 0 || direction > 7 || depth < 0 || depth > 1000)
        return kErrorInvalidParameter;
    // The neighbour toward the light minus the one away from it, on middle grey.
    static constexpr int kToward[8] = {1, 0, 3, 6, 7, 8, 5, 2};
    int kernel[9] = {};
    const int toward = kToward[direction];
    // Entry 8 - k lies opposite entry k across the centre. Direction 0 sets entry 1, above, to
    // depth and entry 7, below, to -depth; higher directions go round counter-clockwise.
    kernel[toward] = depth;
    kernel[8 - toward] = -depth;
    // With divisor 100 a depth of 100 adds the plain difference of the two neighbours to 128.
    // Equal neighbours cancel and leave middle grey.
    if (const int status = Convolve(kernel, 100, 128); status != kSuccess)
        return status;
    // The channels were filtered separately and may differ, so colour is removed last.
    return GrayScale();
}

int CLeadBitmap::SpatialFilter(int filter)
{
    if (filter != kFilterEdges)
        return kErrorInvalidParameter;
    // The weights add up to 0, so flat areas turn black and what remains are places where a pixel
    // is brighter than its surroundings.
    const int kernel[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
    return Convolve(kernel, 1, 0);
}

int CLeadBitmap::Mosaic(int size)
{
    if (size < 1 || size > 64)
        return kErrorInvalidParameter;
    if (const int status = PrepareFilter(); status != kSuccess)
        return status;
    for (int top = 0; top < height_; top += size)
        for (int left = 0; left < width_; left += size) {
            // Blocks at the right and bottom edges may be smaller: width 10 with size 4 gives
            // blocks of 4, 4 and 2 columns. The average therefore divides by the real pixel count.
            const int bottom = std::min(height_, top + size);
            const int right = std::min(width_, left + size);
            qint64 r = 0, g = 0, b = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    const QRgb c = reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                }
            const qint64 n = qint64(bottom - top) * (right - left);
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    // Writing into the same image is fine because a block is summed completely
                    // before it is filled, and blocks do not overlap.
                    QRgb& c = reinterpret_cast<QRgb*>(image_.scanLine(y))[x];
                    c = qRgba(int(r / n), int(g / n), int(b / n), qAlpha(c));
                }
        }
    return kSuccess;
}

int CLeadBitmap::AddNoise(int amount, int channel)
{
    if (amount < 0 || amount > 1000 || channel < 0 || channel > 3)
        return kErrorInvalidParameter;
    if (const int status = PrepareFilter(); status != kSuccess)
        return status;
    // Seeded from the picture's size, so a repeated call on the same input gives the same noise,
    // and pictures of equal size get the same pattern.
    std::mt19937 random(static_cast<unsigned>(width_) * 7919u + static_cast<unsigned>(height_));
    // Amount 100 allows shifts from -25 to 25, since 255 * 100 / 1000 is 25.
    const int range = 255 * amount / 1000;
    std::uniform_int_distribution<int> noise(-range, range);
    for (int y = 0; y < height_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            // One value is drawn per pixel, whatever the channel. Channel 0 applies it to red,
            // green and blue alike; 1, 2 and 3 pick one of them.
            const int d = noise(random);
            const auto add = [&](int c, int which) {
                return channel == 0 || channel == which ? Clamp255(c + d) : c;
            };
            line[x] = qRgba(add(qRed(line[x]), 1), add(qGreen(line[x]), 2), add(qBlue(line[x]), 3),
                            qAlpha(line[x]));
        }
    }
    return kSuccess;
}

int CLeadBitmap::Equalize()
{
    if (const int status = PrepareFilter(); status != kSuccess)
        return status;
    qint64 histogram[256] = {};
    for (int y = 0; y < height_; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        for (int x = 0; x < width_; ++x)
            ++histogram[Brightness(line[x])];
    }
    const qint64 total = qint64(width_) * height_;
    int table[256];
    qint64 running = 0;
    for (int i = 0; i < 256; ++i) {
        running += histogram[i];
        // Each brightness maps to the share of pixels that are no brighter. If 40 of 100 pixels
        // are at 50 or below, table[50] is 40 * 255 / 100 = 102.
        table[i] = static_cast<int>(running * 255 / total);
    }
    for (int y = 0; y < height_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            const int from = Brightness(line[x]);
            const int to = table[from];
            // Scaling the three channels by the same factor keeps their proportions. When 50 maps
            // to 102, a channel of 80 becomes 80 * 102 / 50 = 163. Brightness 0 has no factor and
            // takes the new level directly.
            const auto scale = [&](int c) { return from == 0 ? to : Clamp255(c * to / from); };
            line[x] =
                qRgba(scale(qRed(line[x])), scale(qGreen(line[x])), scale(qBlue(line[x])), qAlpha(line[x]));
        }
    }
    return kSuccess;
}

int CLeadBitmap::Halftone(int pattern)
{
    if (pattern < 0 || pattern > 1)
        return kErrorInvalidParameter;
    if (const int status = PrepareFilter(); status != kSuccess)
        return status;
    // Thresholds of a 4 by 4 cell, repeated over the picture and spread so that neighbouring
    // pixels switch on at different levels.
    static constexpr int kDots[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    for (int y = 0; y < height_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            // Pattern 0 uses the cell; pattern 1 uses one threshold per row, 2, 6, 10 or 14, which
            // gives horizontal lines. Brightness 128 is level 8: it lights the 8 cell positions
            // with thresholds 0 to 7, or the first two rows of every four.
            const int level = pattern == 0 ? kDots[(y % 4) * 4 + x % 4] : (y % 4) * 4 + 2;
            const int v = Brightness(line[x]) * 16 / 256 > level ? 255 : 0;
            line[x] = qRgba(v, v, v, qAlpha(line[x]));
        }
    }
    return kSuccess;
}

int CLeadBitmap::OilPaint(int size)
{
    if (size < 1 || size > 15)
        return kErrorInvalidParameter;
    if (const int status = PrepareFilter(); status != kSuccess)
        return status;
    // The windows must see the unpainted picture, not pixels already replaced.
    const QImage source = image_.copy();
    const int before = (size - 1) / 2;
    const int after = size - 1 - before;
    constexpr int kBins = 32;
    for (int y = 0; y < height_; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            int count[kBins] = {};
            int r[kBins] = {}, g[kBins] = {}, b[kBins] = {};
            // The window is cut off at the picture's edges instead of repeating them, so border
            // pixels are judged by fewer neighbours.
            for (int sy = std::max(0, y - before); sy <= std::min(height_ - 1, y + after); ++sy) {
                const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
                for (int sx = std::max(0, x - before); sx <= std::min(width_ - 1, x + after); ++sx) {
                    const QRgb c = line[sx];
                    // Groups the window's pixels by brightness in steps of 8; brightness 100 goes
                    // to bin 12 and 255 to bin 31, the last.
                    const int bin = Brightness(c) * kBins / 256;
                    ++count[bin];
                    r[bin] += qRed(c);
                    g[bin] += qGreen(c);
                    b[bin] += qBlue(c);
                }
            }
            // The fullest bin wins, and in a tie the darkest of them, since max_element returns
            // the first. The window contains the pixel itself, so the winning count is at least 1
            // and the averages below do not divide by zero.
            const int best = int(std::max_element(count, count + kBins) - count);
            out[x] =
                qRgba(r[best] / count[best], g[best] / count[best], b[best] / count[best], qAlpha(out[x]));
        }
    }
    return kSuccess;
}
