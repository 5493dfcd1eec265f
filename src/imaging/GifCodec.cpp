// GIF reading and writing over giflib. Reading walks the records itself (no DGifSlurp) so
// that every frame is checked against the size limits before its pixels are allocated;
// every frame is composited onto the logical screen with its offsets and disposal.
#include "imaging/ImageCodecs.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace imaging {
namespace {

// Frames and composited screens of one file together stay below this many pixels.
constexpr long long kMaxListPixels = 2 * CLeadBitmap::kMaxPixels;

// A read cursor over bytes owned by the caller. It copies nothing, so the buffer has to stay valid
// as long as the reader that uses it; pos never passes size.
struct MemoryInput {
    const BYTE* data;
    std::size_t size;
    std::size_t pos;
};

// giflib's input callback. It hands out at most what is left and returns the number of bytes
// copied, so at the end of the data giflib gets a short count and reports a read error, which
// ReadRecords takes as the end of the file.
int ReadInput(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    if (length <= 0)
        return 0;
    // With 10 bytes left and 16 wanted, n is 10. Since pos grows by n alone, the subtraction
    // cannot go below zero.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), in->size - in->pos);
    std::memcpy(buffer, in->data + in->pos, n);
    in->pos += n;
    return static_cast<int>(n);
}

// Closes a reader on every way out of ReadRecords, including returns in the middle of a record.
// The close status is dropped because nothing read depends on it.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifReader = std::unique_ptr<GifFileType, GifCloser>;

// Closes a writer abandoned by an early return in EncodeGif. Closing still writes through the
// output callback, so the target byte array must outlive the handle.
struct EncoderCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};
using GifWriter = std::unique_ptr<GifFileType, EncoderCloser>;

struct MapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using GifMap = std::unique_ptr<ColorMapObject, MapFree>;

// Rounds the bits of a colour map up to a depth of 1, 4 or 8: a map of 8 colours has 3 bits and
// becomes depth 4. With no map the depth is 8.
int DepthOfMap(const ColorMapObject* map)
{
    if (!map)
        return 8;
    if (map->BitsPerPixel <= 1)
        return 1;
    if (map->BitsPerPixel <= 4)
        return 4;
    return 8;
}

// Builds a table of exactly 2^depth colours. Entries beyond the map are black: 8 colours at depth
// 4 give 16 entries, the last 8 of them black. With no map it is a grey ramp, which at depth 4
// rises in steps of 17 from 0 to 255.
QList<QRgb> PaletteOfMap(const ColorMapObject* map, int depth)
{
    QList<QRgb> table;
    const int count = 1 << depth;
    if (!map || !map->Colors) {
        for (int i = 0; i < count; ++i) {
            const int v = (i * 255) / std::max(1, count - 1);
            table.append(qRgb(v, v, v));
        }
        return table;
    }
    for (int i = 0; i < count; ++i) {
        if (i < map->ColorCount)
            table.append(qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
        else
            table.append(qRgb(0, 0, 0));
    }
    return table;
}

// One image record as stored, before compositing. The offsets are relative to the logical screen,
// and pixels holds one index per byte, top row first, with no padding between rows.
struct RawFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<BYTE> pixels;
    QList<QRgb> palette;
    int depth = 8;
    // Palette index of the transparent colour; -1 means none and can never equal a pixel byte.
    int transparent = -1;
    // In hundredths of a second, as the graphics control block stores it.
    int delay = 0;
    int disposal = 0;
};

// What a walk over the records yields. When only measuring, frames stays empty and frameCount
// alone tells how many images were found.
struct RawGif {
    int screenWidth = 0, screenHeight = 0;
    int background = 0;
    // Stays 1 when the file has no loop block, so such an animation plays once.
    int loop = 1; // plays; 0 endlessly
    int frameCount = 0;
    // Depth and size of the first image, for GifInfo, which has no frames to look at.
    int firstDepth = 8;
    int firstWidth = 0, firstHeight = 0;
    std::vector<RawFrame> frames;
};

// Reads the records; with pixels false only counts and measures the frames.
int ReadRecords(const BYTE* data, std::size_t size, int maxFrames, bool pixels, RawGif& raw)
{
    // Declared before the reader so that it is destroyed after it; giflib keeps a pointer to it as
    // its user data.
    MemoryInput input{data, size, 0};
    int error = 0;
    GifReader gif(DGifOpen(&input, ReadInput, &error));
    if (!gif)
        return CLeadBitmap::kErrorFileFormat;
    raw.screenWidth = gif->SWidth;
    raw.screenHeight = gif->SHeight;
    raw.background = gif->SBackGroundColor;
    // Shrinks by the area of each frame before its pixels are allocated, which bounds the memory
    // that many small compressed frames can demand.
    long long budget = kMaxListPixels;

    // Holds the latest graphics control block until the image it applies to arrives. It is reset
    // after each image, so one frame's delay, disposal and transparency do not leak into the next.
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    bool done = false;
    while (!done) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            break; // a truncated tail keeps the frames read so far
        switch (type) {
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) {
                done = true;
                break;
            }
            bool loopBlock = false;
            // giflib hands over an extension block with its length in ext[0] and the data from ext
            // + 1. A control block needs 4 data bytes; a shorter one is ignored.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            } else if (code == APPLICATION_EXT_FUNC_CODE && ext && ext[0] == 11 &&
                       (std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0 ||
                        std::memcmp(ext + 1, "ANIMEXTS1.0", 11) == 0)) {
                // The name block only identifies the extension; the repeat count is in a sub-block
                // that follows, so it is picked up in the loop below.
                loopBlock = true;
            }
            // The sub-blocks are read to the end even when their content is of no interest,
            // because the next record starts only after the terminator, for which giflib sets ext
            // to null.
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
                    done = true;
                    break;
                }
                // Sub-block 1 holds the number of repeats, low byte first. Data bytes 1, 4, 0 mean
                // 4 repeats after the first showing, so loop becomes 5; a count of 0 is kept as 0,
                // endless. Clearing loopBlock makes the first match in this extension count.
                if (loopBlock && ext && ext[0] >= 3 && ext[1] == 1) {
                    const int count = ext[2] | (ext[3] << 8);
                    raw.loop = count == 0 ? 0 : count + 1;
                    loopBlock = false;
                }
            }
            break;
        }
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
                done = true;
                break;
            }
            const GifImageDesc& desc = gif->Image;
            // Checked before anything is allocated for the frame. A bad first image fails the
            // whole read, while a bad later one ends it with success and keeps what came before.
            // frameCount is tested too, because frames stays empty when only measuring.
            if (!SizeAllowed(desc.Width, desc.Height) || desc.Left < 0 || desc.Top < 0)
                return raw.frames.empty() && raw.frameCount == 0 ? CLeadBitmap::kErrorImageTooLarge
                                                                 : CLeadBitmap::kSuccess;
            // A frame's own colour map takes precedence over the global one; both may be absent,
            // and then map is null.
            const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (raw.frameCount == 0) {
                raw.firstDepth = DepthOfMap(map);
                raw.firstWidth = desc.Width;
                raw.firstHeight = desc.Height;
            }
            // Measuring skips the compressed data block by block without decompressing it. The
            // blocks still have to be consumed, or the next record type would be read from the
            // middle of the image data.
            if (!pixels) {
                int codeSize = 0;
                GifByteType* block = nullptr;
                if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR) {
                    done = true;
                    break;
                }
                while (block) {
                    if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) {
                        done = true;
                        break;
                    }
                }
                ++raw.frameCount;
                gcb = GraphicsControlBlock{};
                gcb.TransparentColor = NO_TRANSPARENT_COLOR;
                break;
            }
            // Widened before multiplying: both sides can reach 65535, and their product does not
            // fit in an int.
            const long long area = static_cast<long long>(desc.Width) * desc.Height;
            if (area > budget) {
                done = true;
                break;
            }
            budget -= area;
            RawFrame frame;
            frame.left = desc.Left;
            frame.top = desc.Top;
            frame.width = desc.Width;
            frame.height = desc.Height;
            frame.depth = DepthOfMap(map);
            frame.palette = PaletteOfMap(map, frame.depth);
            // The control block preceded this image, so its values are already in gcb; without
            // one, transparent is -1 and the other two are 0.
            frame.transparent = gcb.TransparentColor;
            frame.delay = gcb.DelayTime;
            frame.disposal = gcb.DisposalMode;
            try {
                frame.pixels.assign(static_cast<std::size_t>(area), 0);
            } catch (const std::bad_alloc&) {
                return CLeadBitmap::kErrorNoMemory;
            }
            bool complete = true;
            // Interlaced rows arrive in four passes, and each is stored at its final place, so the
            // pixels end up in normal order. For 10 rows the passes deliver 0 and 8, then 4, then
            // 2 and 6, then 1, 3, 5, 7 and 9.
            if (desc.Interlace) {
                static const int start[4] = {0, 4, 2, 1};
                static const int step[4] = {8, 8, 4, 2};
                for (int pass = 0; pass < 4 && complete; ++pass)
                    for (int y = start[pass]; y < desc.Height; y += step[pass])
                        if (DGifGetLine(gif.get(),
                                        frame.pixels.data() + static_cast<std::size_t>(y) * desc.Width,
                                        desc.Width) == GIF_ERROR) {
                            // The break leaves only the row loop; the flag in the outer condition
                            // stops the remaining passes.
                            complete = false;
                            break;
                        }
            } else {
                for (int y = 0; y < desc.Height; ++y)
                    if (DGifGetLine(gif.get(), frame.pixels.data() + static_cast<std::size_t>(y) * desc.Width,
                                    desc.Width) == GIF_ERROR) {
                        complete = false;
                        break;
                    }
            }
            if (!complete) {
                // A broken frame ends the file; earlier frames stay.
                done = true;
                break;
            }
            // The compressed data can hold indices beyond a small colour map. Setting them to 0
            // keeps every later lookup in frame.palette in range, which Composite relies on, as it
            // does not check. With a map of 4 colours, a pixel of 9 becomes 0.
            const int colors = map ? map->ColorCount : 256;
            for (BYTE& v : frame.pixels)
                if (v >= colors)
                    v = 0;
            // Only complete frames get here, so frames never holds one with missing rows.
            raw.frames.push_back(std::move(frame));
            ++raw.frameCount;
            gcb = GraphicsControlBlock{};
            gcb.TransparentColor = NO_TRANSPARENT_COLOR;
            // Stops right after the wanted number of frames, so decoding one picture does not
            // decompress a long animation. With maxFrames 0 the walk goes on to the end.
            if (maxFrames > 0 && raw.frameCount >= maxFrames)
                done = true;
            break;
        }
        case TERMINATE_RECORD_TYPE:
        default:
            done = true;
            break;
        }
    }
    // Without a single usable image the data counts as malformed, even if the header was read.
    if (raw.frameCount == 0)
        return CLeadBitmap::kErrorFileFormat;
    return CLeadBitmap::kSuccess;
}

// The logical screen: at least as large as every frame, within the limits.
bool FixScreen(RawGif& raw)
{
    // Composite writes rows without clipping, so it depends on this growth. A screen 100 wide with
    // a frame 20 wide at left 90 becomes 110 wide.
    long long w = raw.screenWidth, h = raw.screenHeight;
    for (const RawFrame& f : raw.frames) {
        w = std::max<long long>(w, static_cast<long long>(f.left) + f.width);
        h = std::max<long long>(h, static_cast<long long>(f.top) + f.height);
    }
    if (!SizeAllowed(w, h))
        return false;
    raw.screenWidth = static_cast<int>(w);
    raw.screenHeight = static_cast<int>(h);
    return true;
}

// Draws the frames in turn on one running canvas and stores a full-screen snapshot after each.
// While the frames share one palette the canvas holds indices and the colours stay exact;
// otherwise it holds RGB values, and each snapshot is reduced to 8 bits.
int Composite(RawGif& raw, std::vector<std::unique_ptr<CLeadBitmap>>& out)
{
    if (raw.frames.empty())
        return CLeadBitmap::kErrorFileFormat;
    if (!FixScreen(raw))
        return CLeadBitmap::kErrorImageTooLarge;
    const int sw = raw.screenWidth, sh = raw.screenHeight;
    const long long screenPixels = static_cast<long long>(sw) * sh;
    const RawFrame& first = raw.frames.front();
    bool sameMaps = true;
    for (const RawFrame& f : raw.frames)
        if (f.palette != first.palette)
            sameMaps = false;
    const int paletteSize = static_cast<int>(first.palette.size());
    // The background index comes from the file and may lie outside the palette, so it falls back
    // to entry 0.
    const int background = raw.background < paletteSize ? raw.background : 0;
    // The colour of untouched and cleared areas: the first frame's transparent index if it is
    // valid, otherwise the background. This lets empty areas show as transparent where the first
    // frame has transparency.
    const int clearIndex =
        first.transparent >= 0 && first.transparent < paletteSize ? first.transparent : background;
    const QRgb clearRgb = first.palette[clearIndex];
    const bool anyTransparent = std::any_of(raw.frames.begin(), raw.frames.end(),
                                            [](const RawFrame& f) { return f.transparent >= 0; });

    // A separate count from the one in ReadRecords: a tiny frame still costs a whole screen here,
    // because each output bitmap has the full screen size.
    long long budget = kMaxListPixels;
    std::vector<BYTE> canvas8;
    std::vector<QRgb> canvas32;
    try {
        if (sameMaps)
            canvas8.assign(static_cast<std::size_t>(screenPixels), static_cast<BYTE>(clearIndex));
        else
            canvas32.assign(static_cast<std::size_t>(screenPixels), clearRgb);
    } catch (const std::bad_alloc&) {
        return CLeadBitmap::kErrorNoMemory;
    }
    for (const RawFrame& f : raw.frames) {
        if (screenPixels > budget)
            break; // too many full-screen frames: keep the first ones
        budget -= screenPixels;
        std::vector<BYTE> saved8;
        std::vector<QRgb> saved32;
        // Copied before the frame is drawn, since this disposal has to bring back the screen as it
        // was without it. Only one of the two canvases is in use; copying the other copies an
        // empty vector.
        if (f.disposal == CLeadBitmap::kDisposalPrevious) {
            saved8 = canvas8;
            saved32 = canvas32;
        }
        for (int y = 0; y < f.height; ++y) {
            const BYTE* src = f.pixels.data() + static_cast<std::size_t>(y) * f.width;
            // Canvas position of the row's first pixel. On a screen 10 wide, row 1 of a frame at
            // left 3, top 2 starts at (2 + 1) * 10 + 3 = 33.
            const std::size_t row = static_cast<std::size_t>(f.top + y) * sw + f.left;
            for (int x = 0; x < f.width; ++x) {
                // Transparent pixels leave the canvas alone, so earlier frames show through.
                if (src[x] == f.transparent)
                    continue;
                if (sameMaps)
                    canvas8[row + x] = src[x];
                else
                    canvas32[row + x] = f.palette[src[x]];
            }
        }
        auto bitmap = std::make_unique<CLeadBitmap>();
        int status;
        if (sameMaps) {
            QImage image(sw, sh, QImage::Format_Indexed8);
            if (image.isNull())
                return CLeadBitmap::kErrorNoMemory;
            image.setColorTable(first.palette);
            // Copied row by row because QImage pads its scan lines to 4 bytes, while the canvas
            // rows are packed tightly.
            for (int y = 0; y < sh; ++y)
                std::memcpy(image.scanLine(y), canvas8.data() + static_cast<std::size_t>(y) * sw,
                            static_cast<std::size_t>(sw));
            status = bitmap->FromImage(std::move(image), first.depth);
            if (status != CLeadBitmap::kSuccess)
                return status;
            if (f.transparent >= 0 && f.transparent < paletteSize) {
                bitmap->SetTransparent(true);
                bitmap->SetTransparentColor(PALETTEINDEX(f.transparent));
            }
            bitmap->SetBackgroundColor(PALETTEINDEX(background));
        } else {
            QImage image(sw, sh, QImage::Format_RGB32);
            if (image.isNull())
                return CLeadBitmap::kErrorNoMemory;
            for (int y = 0; y < sh; ++y)
                std::memcpy(image.scanLine(y), canvas32.data() + static_cast<std::size_t>(y) * sw,
                            static_cast<std::size_t>(sw) * sizeof(QRgb));
            // Frames with palettes of their own: reduce the composite to one palette,
            // the cleared colour keeping its entry.
            status = bitmap->FromImage(std::move(image), 24);
            if (status != CLeadBitmap::kSuccess)
                return status;
            // Asks about all frames, not just this one, and must run before ColorRes so that the
            // reduction already knows the cleared colour.
            if (anyTransparent) {
                bitmap->SetTransparent(true);
                bitmap->SetTransparentColor(FromQRgb(clearRgb));
            }
            status = bitmap->ColorRes(*bitmap, 8, CLeadBitmap::kColorResOptimizedPalette);
            if (status != CLeadBitmap::kSuccess)
                return status;
            // The flag set above served the reduction; now it is set to what this frame itself
            // declares.
            bitmap->SetTransparent(f.transparent >= 0);
            bitmap->SetBackgroundColor(FromQRgb(first.palette[background]));
        }
        bitmap->SetDelay(f.delay);
        bitmap->SetDisposalMethod(f.disposal);
        // The snapshot is stored before the disposal below, which therefore affects only the
        // frames that follow.
        out.push_back(std::move(bitmap));

        // Clears just the frame's own rectangle, not the whole screen, with the same colour the
        // canvas started with.
        if (f.disposal == CLeadBitmap::kDisposalBackground) {
            for (int y = 0; y < f.height; ++y) {
                const std::size_t row = static_cast<std::size_t>(f.top + y) * sw + f.left;
                if (sameMaps)
                    std::fill_n(canvas8.begin() + static_cast<std::ptrdiff_t>(row), f.width,
                                static_cast<BYTE>(clearIndex));
                else
                    std::fill_n(canvas32.begin() + static_cast<std::ptrdiff_t>(row), f.width, clearRgb);
            }
        } else if (f.disposal == CLeadBitmap::kDisposalPrevious) {
            canvas8 = std::move(saved8);
            canvas32 = std::move(saved32);
        }
    }
    // The list is empty here only if a single screen already exceeds the budget; running out later
    // keeps the frames done so far and succeeds.
    return out.empty() ? CLeadBitmap::kErrorImageTooLarge : CLeadBitmap::kSuccess;
}

// giflib's output callback, appending to the byte array in UserData. A failed allocation is caught
// and returned as 0 bytes written, so that no exception passes through giflib's C code and the
// encoder sees a write error.
int WriteOutput(GifFileType* gif, const GifByteType* buffer, int length)
{
    auto* out = static_cast<QByteArray*>(gif->UserData);
    if (length <= 0)
        return 0;
    try {
        out->append(reinterpret_cast<const char*>(buffer), length);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return length;
}

// giflib accepts only maps whose size is a power of two, so the count is rounded up between 2 and
// 256: 5 colours give 8 entries, the last three black. Colours past 256 are dropped. giflib copies
// the entries, so the local vector may go; the result is null if the map could not be made.
GifMap MakeMap(const QList<QRgb>& colors)
{
    int count = 2;
    while (count < colors.size() && count < 256)
        count <<= 1;
    std::vector<GifColorType> entries(static_cast<std::size_t>(count), GifColorType{0, 0, 0});
    for (int i = 0; i < count && i < colors.size(); ++i)
        entries[static_cast<std::size_t>(i)] = GifColorType{static_cast<GifByteType>(qRed(colors[i])),
                                                            static_cast<GifByteType>(qGreen(colors[i])),
                                                            static_cast<GifByteType>(qBlue(colors[i]))};
    return GifMap(GifMakeMapObject(count, entries.data()));
}

// Turns a colour into a table index. A palette index is limited to the last entry; an RGB colour
// gets the entry with the smallest squared distance, the lower index winning a tie. For grey 100
// in a black and white table, 30000 beats 72075, so the result is 0.
int IndexIn(const QList<QRgb>& table, COLORREF color)
{
    if (table.isEmpty())
        return 0;
    if (IsPaletteIndex(color))
        return std::min(GetPaletteIndex(color), static_cast<int>(table.size()) - 1);
    const QRgb want = ToQRgb(color);
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < table.size(); ++i) {
        const int dr = qRed(table[i]) - qRed(want), dg = qGreen(table[i]) - qGreen(want),
                  db = qBlue(table[i]) - qBlue(want);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0)
                break;
        }
    }
    return best;
}

// The first maxFrames frames (0: all) composited to the logical screen.
int ReadComposited(const BYTE* data, std::size_t size, int maxFrames, RawGif& raw,
                   std::vector<std::unique_ptr<CLeadBitmap>>& frames)
{
    const int status = ReadRecords(data, size, maxFrames, true, raw);
    return status == CLeadBitmap::kSuccess ? Composite(raw, frames) : status;
}

} // namespace

// Gives the first frame as it appears on the logical screen, at screen size and not at the size of
// the image record. Success from ReadComposited means at least one frame, so front() is valid; on
// a failed read out is left as it was.
int DecodeGif(const BYTE* data, std::size_t size, CLeadBitmap& out)
{
    RawGif raw;
    std::vector<std::unique_ptr<CLeadBitmap>> frames;
    const int status = ReadComposited(data, size, 1, raw, frames);
    if (status != CLeadBitmap::kSuccess)
        return status;
    return out.Copy(*frames.front());
}

// Decodes everything before touching out, so a malformed file leaves the old list in place. If
// TakeItem fails, the list keeps the frames added up to then.
int DecodeGifList(const BYTE* data, std::size_t size, CLeadBitmapList& out)
{
    RawGif raw;
    std::vector<std::unique_ptr<CLeadBitmap>> frames;
    int status = ReadComposited(data, size, 0, raw, frames);
    if (status != CLeadBitmap::kSuccess)
        return status;
    out.Clear();
    for (auto& frame : frames) {
        status = out.TakeItem(std::move(frame));
        if (status != CLeadBitmap::kSuccess)
            return status;
    }
    out.SetAnimationInfo(raw.screenWidth, raw.screenHeight, raw.loop);
    return CLeadBitmap::kSuccess;
}

// Reads size, depth and page count without decompressing pixels. info is written only after the
// walk succeeds.
int GifInfo(const BYTE* data, std::size_t size, LeadFileInfo& info)
{
    RawGif raw;
    const int status = ReadRecords(data, size, 0, false, raw);
    if (status != CLeadBitmap::kSuccess)
        return status;
    info.Format = CLeadBitmap::kFormatGif;
    // Some files give a logical screen of zero size; the first image then supplies the measure.
    info.Width = raw.screenWidth > 0 ? raw.screenWidth : raw.firstWidth;
    info.Height = raw.screenHeight > 0 ? raw.screenHeight : raw.firstHeight;
    info.BitsPerPixel = raw.firstDepth;
    info.TotalPages = raw.frameCount;
    return CLeadBitmap::kSuccess;
}

// Writes the frames into a local buffer and appends it to out only after the file is closed
// without error, so out keeps its old content on failure. Frames must be allocated and at most 8
// bits deep; this is checked for all of them before any byte is written.
int EncodeGif(const std::vector<const CLeadBitmap*>& frames, bool animation, const LeadSaveOptions* options,
              QByteArray& out)
{
    if (frames.empty())
        return CLeadBitmap::kErrorNoBitmap;
    for (const CLeadBitmap* f : frames)
        if (!f || !f->IsAllocated() || f->BitsPerPixel() > 8)
            return CLeadBitmap::kErrorInvalidParameter;
    const CLeadBitmap& first = *frames.front();

    int screenWidth = first.Width(), screenHeight = first.Height();
    // The options count only when both sides are positive. They are limited to 65535 because GIF
    // stores sizes in 16 bits; a frame beyond that is refused below instead of cut.
    if (options && options->GlobalWidth > 0 && options->GlobalHeight > 0) {
        screenWidth = std::min(options->GlobalWidth, 65535);
        screenHeight = std::min(options->GlobalHeight, 65535);
    }
    for (const CLeadBitmap* f : frames)
        if (f->Width() > 65535 || f->Height() > 65535)
            return CLeadBitmap::kErrorImageTooLarge;

    QList<QRgb> global;
    if (options && (options->Flags & LeadSaveOptions::kGlobalPalette) && !options->GlobalPalette.isEmpty()) {
        for (int i = 0; i < options->GlobalPalette.size() && i < 256; ++i) {
            const RGBQUAD& q = options->GlobalPalette[i];
            global.append(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
        }
    } else {
        global = first.Palette();
    }
    GifMap globalMap = MakeMap(global);
    if (!globalMap)
        return CLeadBitmap::kErrorNoMemory;
    // Read back from the map, not taken from global, so that it includes the black padding and
    // matches the table in the file entry by entry. The background index and the palette
    // comparison below both rely on that.
    QList<QRgb> globalTable;
    for (int i = 0; i < globalMap->ColorCount; ++i)
        globalTable.append(
            qRgb(globalMap->Colors[i].Red, globalMap->Colors[i].Green, globalMap->Colors[i].Blue));
    const COLORREF backgroundColor = options && (options->Flags & LeadSaveOptions::kGlobalColor)
                                         ? options->GlobalColor
                                         : first.BackgroundColor();
    const int background = IndexIn(globalTable, backgroundColor);

    // Has to be declared before the writer: on an early return the writer is destroyed first, and
    // closing it can still append here.
    QByteArray bytes;
    int error = 0;
    GifWriter gif(EGifOpen(&bytes, WriteOutput, &error));
    if (!gif)
        return CLeadBitmap::kErrorNoMemory;
    // Selects GIF89a, the version that has the control and application extensions used below. It
    // must come before the screen descriptor, because the version is written together with it.
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), screenWidth, screenHeight, globalMap->BitsPerPixel, background,
                          globalMap.get()) == GIF_ERROR)
        return CLeadBitmap::kErrorFileWrite;

    if (animation) {
        // Without the loop option the value is 0, so an animation repeats endlessly by default.
        const int plays = options && (options->Flags & LeadSaveOptions::kLoop) ? options->Loop : 0;
        // Playing once needs no loop block; n plays repeat n - 1 times; 0 loops forever.
        if (plays != 1) {
            // The block stores repeats, not plays: 3 plays are written as bytes 1, 2, 0, and
            // ReadRecords turns the 2 back into 3.
            const int repeat = plays <= 0 ? 0 : std::min(plays - 1, 65535);
            const GifByteType loopBlock[3] = {1, static_cast<GifByteType>(repeat & 0xFF),
                                              static_cast<GifByteType>(repeat >> 8)};
            if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
                EGifPutExtensionBlock(gif.get(), 11, "NETSCAPE2.0") == GIF_ERROR ||
                EGifPutExtensionBlock(gif.get(), 3, loopBlock) == GIF_ERROR ||
                EGifPutExtensionTrailer(gif.get()) == GIF_ERROR)
                return CLeadBitmap::kErrorFileWrite;
        }
    }

    std::vector<GifPixelType> line;
    for (const CLeadBitmap* frame : frames) {
        const QList<QRgb> palette = frame->Palette();
        // The global table serves when it starts with the frame's palette.
        bool useGlobal = palette.size() <= globalTable.size();
        // Compares colours without their alpha byte. A frame palette of 3 colours fits a global
        // table of 4 if the first three agree, since its pixels use no index past its own palette.
        for (int i = 0; useGlobal && i < palette.size(); ++i)
            if ((palette[i] & 0xFFFFFF) != (globalTable[i] & 0xFFFFFF))
                useGlobal = false;
        // Stays null when the global table serves; giflib then writes no local table with the
        // image.
        GifMap localMap;
        if (!useGlobal) {
            localMap = MakeMap(palette);
            if (!localMap)
                return CLeadBitmap::kErrorNoMemory;
        }
        const int transparent = TransparentIndex(*frame);
        // The control block applies to the image after it, so it is written ahead of the
        // descriptor. A still picture without transparency, delay or disposal does without it.
        if (animation || transparent >= 0 || frame->Delay() != 0 || frame->DisposalMethod() != 0) {
            GraphicsControlBlock gcb{};
            // The format has 3 bits for the disposal and 16 for the delay, so both are clamped; a
            // wider value would spill into neighbouring bits or be cut.
            gcb.DisposalMode = std::clamp(frame->DisposalMethod(), 0, 7);
            gcb.UserInputFlag = false;
            gcb.DelayTime = std::clamp(frame->Delay(), 0, 65535);
            gcb.TransparentColor = transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR;
            GifByteType extension[4];
            const std::size_t length = EGifGCBToExtension(&gcb, extension);
            if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
                GIF_ERROR)
                return CLeadBitmap::kErrorFileWrite;
        }
        const int w = frame->Width(), h = frame->Height();
        // Frames are written at the top left corner and not interlaced, so the rows below go out
        // in plain order from top to bottom.
        if (EGifPutImageDesc(gif.get(), 0, 0, w, h, false, localMap.get()) == GIF_ERROR)
            return CLeadBitmap::kErrorFileWrite;
        line.resize(static_cast<std::size_t>(w));
        const QImage& image = frame->Image();
        for (int y = 0; y < h; ++y) {
            // giflib takes a writable row, so it gets a copy and the bitmap stays untouched. The
            // copy takes w bytes, one per pixel, and leaves out the padding of the scan line.
            std::memcpy(line.data(), image.constScanLine(y), static_cast<std::size_t>(w));
            if (EGifPutLine(gif.get(), line.data(), w) == GIF_ERROR)
                return CLeadBitmap::kErrorFileWrite;
        }
    }
    // Released first so that the deleter does not close the handle a second time. The explicit
    // close is needed for its status: it writes the end of the file, and that can fail too.
    GifFileType* raw = gif.release();
    if (EGifCloseFile(raw, &error) == GIF_ERROR)
        return CLeadBitmap::kErrorFileWrite;
    out.append(bytes);
    return CLeadBitmap::kSuccess;
}

} // namespace imaging
