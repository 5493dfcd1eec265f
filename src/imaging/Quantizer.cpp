// Colour reduction. Outline:
//  - exact path: up to the requested number of distinct colours, the palette is the
//    colours in order of first appearance (row by row), so a second reduction gives the
//    very same picture and palette;
//  - otherwise a palette from a weighted colour histogram (6 bits per channel): a
//    variance-minimising median cut, refined by a few k-means passes over the histogram;
//  - mapping through lazily built tables of colour cells (3, 4 and 5 bits per channel):
//    each cell gets the short list of palette entries that can be nearest to any colour
//    inside it, and the exact nearest entry is searched among those only;
//  - optional serpentine Floyd-Steinberg error diffusion, selective and damped;
//  - the key colour owns one palette entry that only key pixels use; key pixels neither
//    receive nor pass on diffused error.
#include "imaging/Quantizer.h"

#include "platform/WebPalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kMaxPaletteSize = 256;
constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu; // never a masked RGB value

inline int Red(std::uint32_t c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}
inline int Green(std::uint32_t c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
inline int Blue(std::uint32_t c)
{
    return static_cast<int>(c & 0xFF);
}
inline std::uint32_t Pack(int r, int g, int b)
{
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}
inline int Square(int v)
{
    return v * v;
}
inline int Distance2(std::uint32_t a, int r, int g, int b)
{
    return Square(Red(a) - r) + Square(Green(a) - g) + Square(Blue(a) - b);
}
inline int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
inline std::uint32_t HashRgb(std::uint32_t rgb)
{
    return (rgb * 2654435761u) >> 8;
}
// A colour far from c, for an entry that must differ from the key.
inline std::uint32_t FarFrom(std::uint32_t c)
{
    return Distance2(c, 0, 0, 0) > Distance2(c, 255, 255, 255) ? 0u : kRgbMask;
}

// Open-addressing map from a masked RGB value to a small value. Capacity is a power of
// two and at least twice the number of entries it will ever hold.
class RgbTable {
  public:
    explicit RgbTable(std::size_t capacity)
        : keys_(capacity, kEmptySlot), values_(capacity, 0), mask_(capacity - 1)
    {
    }

    // The slot of rgb: either holding it or the empty slot where it belongs.
    std::size_t Slot(std::uint32_t rgb) const
    {
        std::size_t i = HashRgb(rgb) & mask_;
        while (keys_[i] != kEmptySlot && keys_[i] != rgb)
            i = (i + 1) & mask_;
        return i;
    }
    bool Holds(std::size_t slot) const { return keys_[slot] != kEmptySlot; }
    void Put(std::size_t slot, std::uint32_t rgb, std::uint32_t value)
    {
        keys_[slot] = rgb;
        values_[slot] = value;
    }
    std::uint32_t& Value(std::size_t slot) { return values_[slot]; }
    std::uint32_t Key(std::size_t slot) const { return keys_[slot]; }
    std::size_t Capacity() const { return keys_.size(); }

  private:
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint32_t> values_;
    std::size_t mask_;
};

// The pixels as 32-bit RGB rows (alpha ignored): the source itself when it already has
// that layout, else a converted copy.
QImage AsRgb32(const QImage& source)
{
    switch (source.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return source;
    default:
        return source.convertToFormat(QImage::Format_RGB32);
    }
}

QImage MakeIndexed(const QImage& source, const std::vector<std::uint32_t>& palette)
{
    QImage out(source.size(), QImage::Format_Indexed8);
    if (out.isNull())
        return out;
    QList<QRgb> table;
    table.reserve(static_cast<qsizetype>(palette.size()));
    for (std::uint32_t c : palette)
        table.append(0xFF000000u | c);
    out.setColorTable(table);
    out.setDotsPerMeterX(source.dotsPerMeterX());
    out.setDotsPerMeterY(source.dotsPerMeterY());
    return out;
}

// ---------------------------------------------------------------- exact reduction

// Maps every pixel to a palette of the colours in order of first appearance. Returns
// false (and leaves out unspecified) when the picture has more than limit colours.
bool ReduceExactRgb(const QImage& rgb, int limit, std::vector<std::uint32_t>& palette, QImage& out)
{
    RgbTable table(1024); // at most 257 entries ever go in
    palette.clear();
    const int width = rgb.width();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* dst = out.scanLine(y);
        std::uint32_t last = kEmptySlot;
        uchar lastIndex = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = src[x] & kRgbMask;
            if (c != last) {
                const std::size_t slot = table.Slot(c);
                if (!table.Holds(slot)) {
                    if (static_cast<int>(palette.size()) >= limit)
                        return false;
                    table.Put(slot, c, static_cast<std::uint32_t>(palette.size()));
                    palette.push_back(c);
                }
                last = c;
                lastIndex = static_cast<uchar>(table.Value(slot));
            }
            dst[x] = lastIndex;
        }
    }
    return true;
}

// The same for a palette picture: only its colour table needs looking at.
bool ReduceExactIndexed(const QImage& indexed, int limit, std::vector<std::uint32_t>& palette, QImage& out)
{
    std::array<std::uint32_t, 256> colours{}; // indices past the table read as black
    const QList<QRgb> table = indexed.colorTable();
    for (qsizetype i = 0; i < table.size() && i < 256; ++i)
        colours[static_cast<std::size_t>(i)] = table[i] & kRgbMask;

    std::array<int, 256> remap;
    remap.fill(-1);
    RgbTable seen(1024);
    palette.clear();
    const int width = indexed.width();
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* src = indexed.constScanLine(y);
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            int& target = remap[src[x]];
            if (target < 0) {
                const std::uint32_t c = colours[src[x]];
                const std::size_t slot = seen.Slot(c);
                if (!seen.Holds(slot)) {
                    if (static_cast<int>(palette.size()) >= limit)
                        return false;
                    seen.Put(slot, c, static_cast<std::uint32_t>(palette.size()));
                    palette.push_back(c);
                }
                target = static_cast<int>(seen.Value(slot));
            }
            dst[x] = static_cast<uchar>(target);
        }
    }
    return true;
}

// ---------------------------------------------------------------- palette design

struct ColorPoint {
    double r, g, b;
    double weight;
};

double Channel(const ColorPoint& p, int axis)
{
    return axis == 0 ? p.r : (axis == 1 ? p.g : p.b);
}

// The histogram counts 6-bit cells; each 5-bit cell (eight of them) becomes one point,
// unless it holds so many pixels that the palette should tell its parts apart.
constexpr int kCellBits = 6;
constexpr int kCellCount = 1 << (3 * kCellBits);
inline int CellOf(int r, int g, int b)
{
    return ((r >> (8 - kCellBits)) << (2 * kCellBits)) | ((g >> (8 - kCellBits)) << kCellBits) |
           (b >> (8 - kCellBits));
}

// The weighted colours of the picture without the key: one point per occupied 5-bit cell
// at the mean of its pixels, or, for a cell that holds a large share of the picture (as
// on a dark photograph, or around the flat colours of a graphic), one point per occupied
// 6-bit cell inside it; when that leaves too few points for a good palette (a picture of
// few, close colours), one point per distinct colour instead.
std::vector<ColorPoint> CollectColours(const QImage& rgb, std::optional<std::uint32_t> key, int paletteSize)
{
    struct Bin {
        std::uint64_t count = 0, r = 0, g = 0, b = 0;
    };
    std::vector<Bin> bins(kCellCount);
    const int width = rgb.width();
    const std::uint32_t keyValue = key.value_or(kEmptySlot);
    std::uint64_t total = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = src[x] & kRgbMask;
            if (c == keyValue)
                continue;
            const int r = Red(c), g = Green(c), b = Blue(c);
            Bin& bin = bins[static_cast<std::size_t>(CellOf(r, g, b))];
            ++bin.count;
            bin.r += static_cast<std::uint64_t>(r);
            bin.g += static_cast<std::uint64_t>(g);
            bin.b += static_cast<std::uint64_t>(b);
            ++total;
        }
    }
    const std::uint64_t heavy =
        std::max<std::uint64_t>(1, total / (2 * static_cast<std::uint64_t>(paletteSize)));
    std::vector<ColorPoint> points;
    auto add = [&points](const Bin& bin) {
        const double n = static_cast<double>(bin.count);
        points.push_back({static_cast<double>(bin.r) / n, static_cast<double>(bin.g) / n,
                          static_cast<double>(bin.b) / n, n});
    };
    constexpr int kCoarse = 1 << (kCellBits - 1);
    std::array<const Bin*, 8> parts{};
    for (int r = 0; r < kCoarse; ++r)
        for (int g = 0; g < kCoarse; ++g)
            for (int b = 0; b < kCoarse; ++b) {
                Bin merged;
                std::size_t count = 0;
                for (int part = 0; part < 8; ++part) {
                    const int fr = 2 * r + (part >> 2), fg = 2 * g + ((part >> 1) & 1),
                              fb = 2 * b + (part & 1);
                    const Bin& bin =
                        bins[static_cast<std::size_t>((fr << (2 * kCellBits)) | (fg << kCellBits) | fb)];
                    if (bin.count == 0)
                        continue;
                    parts[count++] = &bin;
                    merged.count += bin.count;
                    merged.r += bin.r;
                    merged.g += bin.g;
                    merged.b += bin.b;
                }
                if (count == 0)
                    continue;
                if (merged.count < heavy || count == 1) {
                    add(merged);
                    continue;
                }
                for (std::size_t i = 0; i < count; ++i)
                    add(*parts[i]);
            }
    if (static_cast<int>(points.size()) >= 4 * paletteSize)
        return points;

    // Few cells: count the distinct colours themselves, as long as they stay bounded.
    constexpr std::size_t kMaxDistinct = 1u << 20;
    const auto pixels = static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(rgb.height());
    std::size_t capacity = 1024;
    while (capacity < 2 * std::min(pixels, kMaxDistinct))
        capacity <<= 1;
    RgbTable counts(capacity);
    std::size_t distinct = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = src[x] & kRgbMask;
            if (c == keyValue)
                continue;
            const std::size_t slot = counts.Slot(c);
            if (counts.Holds(slot)) {
                ++counts.Value(slot);
            } else {
                if (++distinct > kMaxDistinct)
                    return points;
                counts.Put(slot, c, 1);
            }
        }
    }
    std::vector<ColorPoint> exact;
    exact.reserve(distinct);
    for (std::size_t i = 0; i < counts.Capacity(); ++i) {
        if (!counts.Holds(i))
            continue;
        const std::uint32_t c = counts.Key(i);
        exact.push_back({static_cast<double>(Red(c)), static_cast<double>(Green(c)),
                         static_cast<double>(Blue(c)), static_cast<double>(counts.Value(i))});
    }
    // The table's order depends on hashing only, so this is deterministic; sort anyway so
    // that the palette does not depend on the table's size.
    std::sort(exact.begin(), exact.end(), [](const ColorPoint& a, const ColorPoint& b) {
        return Pack(static_cast<int>(a.r), static_cast<int>(a.g), static_cast<int>(a.b)) <
               Pack(static_cast<int>(b.r), static_cast<int>(b.g), static_cast<int>(b.b));
    });
    return exact;
}

struct Box {
    std::size_t begin = 0, end = 0;
    double weight = 0;
    std::array<double, 3> sum{};
    std::array<double, 3> sumSq{};
    double Error() const
    {
        double e = 0;
        for (int c = 0; c < 3; ++c)
            e += sumSq[static_cast<std::size_t>(c)] -
                 sum[static_cast<std::size_t>(c)] * sum[static_cast<std::size_t>(c)] / weight;
        return e;
    }
};

Box MakeBox(const std::vector<ColorPoint>& points, std::size_t begin, std::size_t end)
{
    Box box;
    box.begin = begin;
    box.end = end;
    for (std::size_t i = begin; i < end; ++i) {
        const ColorPoint& p = points[i];
        box.weight += p.weight;
        for (int c = 0; c < 3; ++c) {
            const double v = Channel(p, c);
            box.sum[static_cast<std::size_t>(c)] += p.weight * v;
            box.sumSq[static_cast<std::size_t>(c)] += p.weight * v * v;
        }
    }
    return box;
}

// Median cut: repeatedly splits the box of largest squared error along its widest
// channel, at the cut that leaves the least error on both sides.
std::vector<ColorPoint> MedianCut(std::vector<ColorPoint>& points, int count)
{
    std::vector<Box> boxes;
    boxes.push_back(MakeBox(points, 0, points.size()));
    std::vector<std::array<double, 4>> prefix; // weight and channel sums
    while (static_cast<int>(boxes.size()) < count) {
        int worst = -1;
        double worstError = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2)
                continue;
            const double e = boxes[i].Error();
            if (worst < 0 || e > worstError) {
                worst = static_cast<int>(i);
                worstError = e;
            }
        }
        if (worst < 0)
            break;
        const Box box = boxes[static_cast<std::size_t>(worst)];
        int axis = 0;
        double widest = -1;
        for (int c = 0; c < 3; ++c) {
            const auto ci = static_cast<std::size_t>(c);
            const double variance = box.sumSq[ci] - box.sum[ci] * box.sum[ci] / box.weight;
            if (variance > widest) {
                widest = variance;
                axis = c;
            }
        }
        const auto first = points.begin() + static_cast<std::ptrdiff_t>(box.begin);
        const auto last = points.begin() + static_cast<std::ptrdiff_t>(box.end);
        std::sort(first, last, [axis](const ColorPoint& a, const ColorPoint& b) {
            const double va = Channel(a, axis), vb = Channel(b, axis);
            if (va != vb)
                return va < vb;
            // A total order keeps the result independent of the sort's implementation.
            if (a.r != b.r)
                return a.r < b.r;
            if (a.g != b.g)
                return a.g < b.g;
            return a.b < b.b;
        });
        const std::size_t n = box.end - box.begin;
        prefix.assign(n + 1, {0, 0, 0, 0});
        for (std::size_t i = 0; i < n; ++i) {
            const ColorPoint& p = points[box.begin + i];
            prefix[i + 1] = {prefix[i][0] + p.weight, prefix[i][1] + p.weight * p.r,
                             prefix[i][2] + p.weight * p.g, prefix[i][3] + p.weight * p.b};
        }
        std::size_t cut = 1;
        double best = -1;
        for (std::size_t i = 1; i < n; ++i) {
            const double wl = prefix[i][0], wr = prefix[n][0] - wl;
            double score = 0;
            for (std::size_t c = 1; c < 4; ++c) {
                const double sl = prefix[i][c], sr = prefix[n][c] - sl;
                score += sl * sl / wl + sr * sr / wr;
            }
            if (score > best) {
                best = score;
                cut = i;
            }
        }
        boxes[static_cast<std::size_t>(worst)] = MakeBox(points, box.begin, box.begin + cut);
        boxes.push_back(MakeBox(points, box.begin + cut, box.end));
    }
    std::vector<ColorPoint> centres;
    centres.reserve(boxes.size());
    for (const Box& box : boxes)
        centres.push_back(
            {box.sum[0] / box.weight, box.sum[1] / box.weight, box.sum[2] / box.weight, box.weight});
    return centres;
}

// Weighted k-means (Lloyd) passes over the histogram points, starting from the median
// cut. The nearest centre is searched along the centres sorted by r + g + b: a centre
// whose sum differs by d is at least d / sqrt(3) away, which ends the search early.
void RefineKMeans(const std::vector<ColorPoint>& points, std::vector<ColorPoint>& centres, int passes)
{
    const std::size_t k = centres.size();
    std::vector<std::size_t> assignment(points.size(), 0);
    std::vector<std::size_t> order(k);
    std::vector<double> sums(k);
    std::vector<std::array<double, 4>> acc(k);
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < k; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const double sa = centres[a].r + centres[a].g + centres[a].b;
            const double sb = centres[b].r + centres[b].g + centres[b].b;
            return sa != sb ? sa < sb : a < b;
        });
        for (std::size_t i = 0; i < k; ++i)
            sums[i] = centres[order[i]].r + centres[order[i]].g + centres[order[i]].b;

        for (auto& a : acc)
            a = {0, 0, 0, 0};
        double moved = 0;
        for (std::size_t p = 0; p < points.size(); ++p) {
            const ColorPoint& pt = points[p];
            const double s = pt.r + pt.g + pt.b;
            const std::size_t start =
                static_cast<std::size_t>(std::lower_bound(sums.begin(), sums.end(), s) - sums.begin());
            std::size_t best = order[std::min(start, k - 1)];
            auto dist = [&](std::size_t c) {
                const double dr = centres[c].r - pt.r, dg = centres[c].g - pt.g, db = centres[c].b - pt.b;
                return dr * dr + dg * dg + db * db;
            };
            double bestDist = dist(best);
            for (std::size_t i = start; i < k; ++i) {
                const double ds = sums[i] - s;
                if (ds * ds >= 3 * bestDist)
                    break;
                const double d = dist(order[i]);
                if (d < bestDist || (d == bestDist && order[i] < best)) {
                    bestDist = d;
                    best = order[i];
                }
            }
            for (std::size_t i = start; i-- > 0;) {
                const double ds = s - sums[i];
                if (ds * ds >= 3 * bestDist)
                    break;
                const double d = dist(order[i]);
                if (d < bestDist || (d == bestDist && order[i] < best)) {
                    bestDist = d;
                    best = order[i];
                }
            }
            assignment[p] = best;
            acc[best][0] += pt.weight;
            acc[best][1] += pt.weight * pt.r;
            acc[best][2] += pt.weight * pt.g;
            acc[best][3] += pt.weight * pt.b;
        }
        for (std::size_t c = 0; c < k; ++c) {
            if (acc[c][0] <= 0) {
                centres[c].weight = 0; // keeps its place; dropped if it stays empty
                continue;
            }
            const ColorPoint next{acc[c][1] / acc[c][0], acc[c][2] / acc[c][0], acc[c][3] / acc[c][0],
                                  acc[c][0]};
            moved += std::abs(next.r - centres[c].r) + std::abs(next.g - centres[c].g) +
                     std::abs(next.b - centres[c].b);
            centres[c] = next;
        }
        if (moved < 0.5)
            break;
    }
}

std::vector<std::uint32_t> DesignPalette(const QImage& rgb, std::optional<std::uint32_t> key, int size)
{
    std::vector<ColorPoint> points = CollectColours(rgb, key, size);
    std::vector<std::uint32_t> palette;
    if (points.empty())
        return palette;
    std::vector<ColorPoint> centres = MedianCut(points, size);
    RefineKMeans(points, centres, 4);

    RgbTable used(1024);
    for (const ColorPoint& c : centres) {
        if (c.weight <= 0)
            continue;
        int r = Clamp255(static_cast<int>(c.r + 0.5));
        int g = Clamp255(static_cast<int>(c.g + 0.5));
        int b = Clamp255(static_cast<int>(c.b + 0.5));
        std::uint32_t value = Pack(r, g, b);
        if (key && value == *key) {
            // Only key pixels may use the key's colour: move this entry one step aside.
            b = b < 255 ? b + 1 : b - 1;
            value = Pack(r, g, b);
        }
        const std::size_t slot = used.Slot(value);
        if (used.Holds(slot))
            continue;
        used.Put(slot, value, 0);
        palette.push_back(value);
    }
    return palette;
}

// ---------------------------------------------------------------- nearest colour

// Up to eight candidates of a cell, laid out for a vector search. Short lists are padded
// by repeating their first entry, which changes no minimum.
struct alignas(16) CandidateChunk {
    uchar red[8];
    uchar green[8];
    uchar blue[8];
    uchar index[8];
};

// The least (distance << 8 | index) over the chunks: the nearest entry, ties to the
// lowest index.
int ScanChunks(const CandidateChunk* chunk, const CandidateChunk* end, int r, int g, int b)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i vr = _mm_set1_epi16(static_cast<short>(r));
    const __m128i vg = _mm_set1_epi16(static_cast<short>(g));
    const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
    __m128i best = _mm_set1_epi32(std::numeric_limits<int>::max());
    for (; chunk != end; ++chunk) {
        const __m128i redGreen = _mm_load_si128(reinterpret_cast<const __m128i*>(chunk->red));
        const __m128i blueIndex = _mm_load_si128(reinterpret_cast<const __m128i*>(chunk->blue));
        const __m128i dr = _mm_sub_epi16(_mm_unpacklo_epi8(redGreen, zero), vr);
        const __m128i dg = _mm_sub_epi16(_mm_unpackhi_epi8(redGreen, zero), vg);
        const __m128i db = _mm_sub_epi16(_mm_unpacklo_epi8(blueIndex, zero), vb);
        const __m128i index = _mm_unpackhi_epi8(blueIndex, zero);
        for (int half = 0; half < 2; ++half) {
            const __m128i rg = half == 0 ? _mm_unpacklo_epi16(dr, dg) : _mm_unpackhi_epi16(dr, dg);
            const __m128i bz = half == 0 ? _mm_unpacklo_epi16(db, zero) : _mm_unpackhi_epi16(db, zero);
            const __m128i iz = half == 0 ? _mm_unpacklo_epi16(index, zero) : _mm_unpackhi_epi16(index, zero);
            const __m128i distance = _mm_add_epi32(_mm_madd_epi16(rg, rg), _mm_madd_epi16(bz, bz));
            const __m128i key = _mm_or_si128(_mm_slli_epi32(distance, 8), iz);
            const __m128i less = _mm_cmplt_epi32(key, best);
            best = _mm_or_si128(_mm_and_si128(less, key), _mm_andnot_si128(less, best));
        }
    }
    alignas(16) int lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), best);
    return std::min(std::min(lanes[0], lanes[1]), std::min(lanes[2], lanes[3]));
#else
    int best = std::numeric_limits<int>::max();
    for (; chunk != end; ++chunk)
        for (int j = 0; j < 8; ++j) {
            const int key =
                ((Square(chunk->red[j] - r) + Square(chunk->green[j] - g) + Square(chunk->blue[j] - b))
                 << 8) |
                chunk->index[j];
            best = std::min(best, key);
        }
    return best;
#endif
}

// The exact nearest palette entry (red, green, blue distance; the lowest index on ties)
// among the allowed entries, through lazily built lists of candidates per colour cell
// at 3, 4 and 5 bits per channel. A cell's list holds the entries that can be nearest
// to some colour inside it and is chosen from the list of the enclosing cell one level
// up (a superset), so building one is cheap; the per-pixel search covers the handful of
// entries of a 5-bit cell, eight at a time. The tables stay small (the 5-bit one takes
// 128 KB) because cache misses, not arithmetic, bound the speed once dithering
// scatters the colours.
class NearestColor {
  public:
    NearestColor(const std::vector<std::uint32_t>& palette, const std::vector<bool>& allowed)
    {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            colours_[i] = palette[i];
            if (allowed[i])
                entries_.push_back(static_cast<uchar>(i));
        }
        for (int level = 0; level < kLevels; ++level)
            cells_[static_cast<std::size_t>(level)].assign(std::size_t{1} << (3 * (kFirstBits + level)),
                                                           kUnbuilt);
        pool_.reserve(std::size_t{1} << 16);
        chunks_.reserve(std::size_t{1} << 13);
    }

    uchar Find(int r, int g, int b)
    {
        constexpr int kShift = 8 - kLastBits;
        const auto cell = static_cast<std::size_t>(((r >> kShift) << (2 * kLastBits)) |
                                                   ((g >> kShift) << kLastBits) | (b >> kShift));
        std::uint32_t slot = cells_[kLevels - 1][cell];
        if (slot == kUnbuilt)
            slot = Build(r, g, b);
        const CandidateChunk* first = chunks_.data() + (slot >> kCountBits);
        return static_cast<uchar>(ScanChunks(first, first + (slot & kCountMask), r, g, b) & 0xFF);
    }

  private:
    static constexpr int kLevels = 3;
    static constexpr int kFirstBits = 3;
    static constexpr int kLastBits = kFirstBits + kLevels - 1;
    // A slot is offset << 9 | length: entries of the pool for the coarser levels, chunks
    // for the finest. No list is empty, so 0 means "not built".
    static constexpr int kCountBits = 9;
    static constexpr std::uint32_t kCountMask = (1u << kCountBits) - 1;
    static constexpr std::uint32_t kUnbuilt = 0;

    // Builds the missing lists of the cells holding (r, g, b), coarsest first. Each list
    // is built once; all of them together stay within 8 MB (the offsets' 23 bits).
    std::uint32_t Build(int r, int g, int b)
    {
        std::uint32_t parent = 0;
        for (int level = 0; level < kLevels; ++level) {
            const int bits = kFirstBits + level;
            const int shift = 8 - bits;
            std::uint32_t& slot = cells_[static_cast<std::size_t>(level)][static_cast<std::size_t>(
                ((r >> shift) << (2 * bits)) | ((g >> shift) << bits) | (b >> shift))];
            if (slot == kUnbuilt) {
                const int lo[3] = {(r >> shift) << shift, (g >> shift) << shift, (b >> shift) << shift};
                std::size_t n = entries_.size();
                if (level == 0) {
                    std::copy(entries_.begin(), entries_.end(), from_.begin());
                } else {
                    n = parent & kCountMask;
                    std::copy_n(pool_.data() + (parent >> kCountBits), n, from_.begin());
                }
                const std::size_t chosen = Select(from_.data(), n, lo, (1 << shift) - 1);
                slot = level + 1 < kLevels ? AddList(chosen) : AddChunks(chosen);
            }
            parent = slot;
        }
        return parent;
    }

    // Puts into chosen_ every entry of `from` whose least distance to the box
    // lo..lo+span is within the smallest greatest distance of any entry (only those can
    // be nearest to a colour of the box), in the order of `from`. Returns their number.
    std::size_t Select(const uchar* from, std::size_t n, const int lo[3], int span)
    {
        int bound = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t c = colours_[from[i]];
            const int v[3] = {Red(c), Green(c), Blue(c)};
            int dmin = 0, dmax = 0;
            for (int ch = 0; ch < 3; ++ch) {
                const int below = lo[ch] - v[ch];        // > 0 when the entry lies below the box
                const int above = v[ch] - lo[ch] - span; // > 0 when it lies above
                const int outside = std::max(0, std::max(below, above));
                dmin += outside * outside;
                dmax += std::max(Square(below), Square(above));
            }
            minDist_[i] = dmin;
            bound = std::min(bound, dmax);
        }
        std::size_t count = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (minDist_[i] <= bound)
                chosen_[count++] = from[i];
        return count;
    }

    std::uint32_t AddList(std::size_t count)
    {
        const auto offset = static_cast<std::uint32_t>(pool_.size());
        pool_.insert(pool_.end(), chosen_.begin(), chosen_.begin() + static_cast<std::ptrdiff_t>(count));
        return (offset << kCountBits) | static_cast<std::uint32_t>(count);
    }

    std::uint32_t AddChunks(std::size_t count)
    {
        const auto offset = static_cast<std::uint32_t>(chunks_.size());
        const std::size_t n = (count + 7) / 8;
        for (std::size_t c = 0; c < n; ++c) {
            CandidateChunk chunk;
            for (std::size_t j = 0; j < 8; ++j) {
                const std::size_t k = c * 8 + j;
                const uchar index = chosen_[k < count ? k : 0];
                chunk.red[j] = static_cast<uchar>(Red(colours_[index]));
                chunk.green[j] = static_cast<uchar>(Green(colours_[index]));
                chunk.blue[j] = static_cast<uchar>(Blue(colours_[index]));
                chunk.index[j] = index;
            }
            chunks_.push_back(chunk);
        }
        return (offset << kCountBits) | static_cast<std::uint32_t>(n);
    }

    std::array<std::uint32_t, kMaxPaletteSize> colours_{};
    std::vector<uchar> entries_;
    std::array<std::vector<std::uint32_t>, kLevels> cells_;
    std::vector<uchar> pool_;
    std::vector<CandidateChunk> chunks_;
    std::array<uchar, kMaxPaletteSize> from_{};
    std::array<uchar, kMaxPaletteSize> chosen_{};
    std::array<int, kMaxPaletteSize> minDist_{};
};

// Maps every pixel of rgb into out through the palette. Key pixels take keyIndex and stay
// out of the error diffusion; every other pixel takes an allowed entry.
void MapPixels(const QImage& rgb, QImage& out, const std::vector<std::uint32_t>& palette,
               const std::vector<bool>& allowed, std::optional<std::uint32_t> key, int keyIndex, bool dither)
{
    NearestColor nearest(palette, allowed);
    const int width = rgb.width();
    const int height = rgb.height();
    const std::uint32_t keyValue = key.value_or(kEmptySlot);

    if (!dither) {
        for (int y = 0; y < height; ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            uchar* dst = out.scanLine(y);
            std::uint32_t last = kEmptySlot;
            uchar lastIndex = 0;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t c = src[x] & kRgbMask;
                if (c != last) {
                    last = c;
                    lastIndex = c == keyValue ? static_cast<uchar>(keyIndex)
                                              : nearest.Find(Red(c), Green(c), Blue(c));
                }
                dst[x] = lastIndex;
            }
        }
        return;
    }

    // Serpentine Floyd-Steinberg, made selective so that smooth areas stay smooth:
    //  - a pixel whose own colour has a palette entry within kCloseDistance2 takes that
    //    entry and passes no error on (flat areas an entry matches show no grain);
    //  - the error a pixel receives is bounded (kMaxCarried per channel), so that error
    //    never piles up into blotches;
    //  - the error it passes on is scaled down while it is small (below kFullError in
    //    sum over the channels), where diffusing it shows as noise more than as colour,
    //    and only kPassedOn sixteenths of it are passed on at all: full diffusion
    //    overshoots and adds more noise than it takes away;
    //  - key pixels take their entry, receive nothing and pass nothing on.
    // Errors are kept in sixteenths, one pixel of margin on each side of the row.
    constexpr int kCloseDistance2 = 3;
    constexpr int kMaxCarried = 24;
    constexpr int kFullError = 12;
    constexpr int kPassedOn = 10;
    const auto stride = static_cast<std::size_t>(width + 2) * 3;
    std::vector<int> current(stride, 0), next(stride, 0);
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* dst = out.scanLine(y);
        std::fill(next.begin(), next.end(), 0);
        const bool forward = (y & 1) == 0;
        const int step = forward ? 1 : -1;
        std::uint32_t lastPlain = kEmptySlot;
        uchar lastPlainIndex = 0;
        int lastPlainDistance = 0;
        for (int i = 0; i < width; ++i) {
            const int x = forward ? i : width - 1 - i;
            const std::uint32_t c = src[x] & kRgbMask;
            if (c == keyValue) {
                dst[x] = static_cast<uchar>(keyIndex);
                continue;
            }
            if (c != lastPlain) {
                lastPlain = c;
                lastPlainIndex = nearest.Find(Red(c), Green(c), Blue(c));
                lastPlainDistance = Distance2(palette[lastPlainIndex], Red(c), Green(c), Blue(c));
            }
            if (lastPlainDistance <= kCloseDistance2) {
                dst[x] = lastPlainIndex;
                continue;
            }
            int* here = &current[static_cast<std::size_t>(x + 1) * 3];
            const auto carried = [&](int e) { return std::clamp((e + 8) >> 4, -kMaxCarried, kMaxCarried); };
            const int r = Clamp255(Red(c) + carried(here[0]));
            const int g = Clamp255(Green(c) + carried(here[1]));
            const int b = Clamp255(Blue(c) + carried(here[2]));
            const uchar index = nearest.Find(r, g, b);
            dst[x] = index;
            const std::uint32_t chosen = palette[index];
            int err[3] = {r - Red(chosen), g - Green(chosen), b - Blue(chosen)};
            const int size = std::abs(err[0]) + std::abs(err[1]) + std::abs(err[2]);
            if (size < kFullError)
                for (int& e : err)
                    e = e * size / kFullError;
            for (int& e : err)
                e = e * kPassedOn / 16;
            int* ahead = here + 3 * step;
            int* below = &next[static_cast<std::size_t>(x + 1) * 3];
            int* belowAhead = below + 3 * step;
            int* belowBehind = below - 3 * step;
            for (int ch = 0; ch < 3; ++ch) {
                ahead[ch] += err[ch] * 7;
                belowBehind[ch] += err[ch] * 3;
                below[ch] += err[ch] * 5;
                belowAhead[ch] += err[ch];
            }
        }
        current.swap(next);
    }
}

// A fixed or given palette made ready for a key: the key's entry is the first entry of
// that colour, else it is appended, else it replaces the entry nearest to it. Returns
// the key's index (or -1 without key).
int PlaceKey(std::vector<std::uint32_t>& palette, std::optional<std::uint32_t> key)
{
    if (!key)
        return -1;
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (palette[i] == *key)
            return static_cast<int>(i);
    if (palette.size() < kMaxPaletteSize) {
        palette.push_back(*key);
        return static_cast<int>(palette.size()) - 1;
    }
    std::size_t nearest = 0;
    int nearestDist = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int d = Distance2(palette[i], Red(*key), Green(*key), Blue(*key));
        if (d < nearestDist) {
            nearestDist = d;
            nearest = i;
        }
    }
    palette[nearest] = *key;
    return static_cast<int>(nearest);
}

// Entries other pixels may take: all but those of the key's colour. When that leaves
// none, a colour of its own is added (or replaces an entry) so that they have one.
std::vector<bool> AllowedEntries(std::vector<std::uint32_t>& palette, std::optional<std::uint32_t> key,
                                 int& keyIndex)
{
    std::vector<bool> allowed(palette.size(), true);
    bool any = !key;
    if (key) {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            allowed[i] = palette[i] != *key;
            any = any || allowed[i];
        }
    }
    if (!any) {
        const std::uint32_t other = FarFrom(*key);
        if (palette.size() < kMaxPaletteSize) {
            palette.push_back(other);
            allowed.push_back(true);
        } else {
            const std::size_t last =
                keyIndex == static_cast<int>(palette.size()) - 1 ? 0 : palette.size() - 1;
            palette[last] = other;
            allowed[last] = true;
        }
    }
    return allowed;
}

} // namespace

QImage QuantizeImage(const QImage& source, const QuantizeOptions& options)
{
    return QuantizeImage(source, options, nullptr);
}

QImage QuantizeImage(const QImage& source, const QuantizeOptions& options, int* keyIndexOut)
{
    if (keyIndexOut)
        *keyIndexOut = -1;
    if (source.isNull())
        return {};
    std::optional<std::uint32_t> key;
    if (options.keyColor)
        key = *options.keyColor & kRgbMask;

    std::vector<std::uint32_t> palette;
    int keyIndex = -1;

    if (options.palette == QuantizePalette::Optimized) {
        const int limit = std::clamp(options.maxColors, 2, kMaxPaletteSize);
        QImage out = MakeIndexed(source, {});
        if (out.isNull())
            return out;
        bool exact = false;
        if (source.format() == QImage::Format_Indexed8) {
            exact = ReduceExactIndexed(source, limit, palette, out);
        } else if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB) {
            exact = ReduceExactIndexed(source.convertToFormat(QImage::Format_Indexed8), limit, palette, out);
        } else {
            exact = ReduceExactRgb(AsRgb32(source), limit, palette, out);
        }
        if (exact) {
            if (key) {
                const auto it = std::find(palette.begin(), palette.end(), *key);
                if (it != palette.end()) {
                    keyIndex = static_cast<int>(it - palette.begin());
                } else if (static_cast<int>(palette.size()) < limit) {
                    palette.push_back(*key); // no pixel uses it, but the key keeps its entry
                    keyIndex = static_cast<int>(palette.size()) - 1;
                }
            }
            QList<QRgb> table;
            for (std::uint32_t c : palette)
                table.append(0xFF000000u | c);
            out.setColorTable(table);
            if (keyIndexOut)
                *keyIndexOut = keyIndex;
            return out;
        }
        const QImage rgb = AsRgb32(source);
        palette = DesignPalette(rgb, key, key ? limit - 1 : limit);
        if (palette.empty())
            palette.push_back(key ? FarFrom(*key) : 0u); // only key pixels: this entry is never used
        if (key) {
            palette.push_back(*key);
            keyIndex = static_cast<int>(palette.size()) - 1;
        }
        std::vector<bool> allowed = AllowedEntries(palette, key, keyIndex);
        out = MakeIndexed(source, palette);
        MapPixels(rgb, out, palette, allowed, key, keyIndex, options.dither);
        if (keyIndexOut)
            *keyIndexOut = keyIndex;
        return out;
    }

    QList<QRgb> fixed;
    switch (options.palette) {
    case QuantizePalette::Web:
        fixed = WebPalette216();
        break;
    case QuantizePalette::Fixed:
        fixed = FixedPalette256();
        break;
    default:
        fixed = options.givenPalette;
        break;
    }
    for (qsizetype i = 0; i < fixed.size() && i < kMaxPaletteSize; ++i)
        palette.push_back(fixed[i] & kRgbMask);
    if (palette.empty())
        palette.push_back(key ? FarFrom(*key) : 0u);
    keyIndex = PlaceKey(palette, key);
    std::vector<bool> allowed = AllowedEntries(palette, key, keyIndex);
    QImage out = MakeIndexed(source, palette);
    if (out.isNull())
        return out;
    MapPixels(AsRgb32(source), out, palette, allowed, key, keyIndex, options.dither);
    if (keyIndexOut)
        *keyIndexOut = keyIndex;
    return out;
}

int CountColors(const QImage& source, int limit)
{
    if (source.isNull() || limit < 0)
        return 0;
    const QImage rgb = source.format() == QImage::Format_Indexed8 || source.format() == QImage::Format_Mono ||
                               source.format() == QImage::Format_MonoLSB
                           ? source.convertToFormat(QImage::Format_RGB32)
                           : AsRgb32(source);
    const int width = rgb.width();
    int count = 0;
    if (limit <= (1 << 16)) {
        std::size_t capacity = 16;
        while (capacity < 2 * (static_cast<std::size_t>(limit) + 1))
            capacity <<= 1;
        RgbTable seen(capacity);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            std::uint32_t last = kEmptySlot;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t c = src[x] & kRgbMask;
                if (c == last)
                    continue;
                last = c;
                const std::size_t slot = seen.Slot(c);
                if (seen.Holds(slot))
                    continue;
                if (++count > limit)
                    return count;
                seen.Put(slot, c, 0);
            }
        }
        return count;
    }
    std::vector<std::uint64_t> bits((1u << 24) / 64, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = src[x] & kRgbMask;
            std::uint64_t& word = bits[c >> 6];
            const std::uint64_t bit = std::uint64_t{1} << (c & 63);
            if (word & bit)
                continue;
            word |= bit;
            if (++count > limit)
                return count;
        }
    }
    return count;
}

QList<QRgb> FixedPalette256()
{
    // The web cube, then 40 greys that fill the gaps between its six grey levels
    // (eight between each pair), which serves pictures with soft grey ramps.
    QList<QRgb> palette = WebPalette216();
    for (int level = 0; level < 5; ++level) {
        for (int step = 1; step <= 8; ++step) {
            const int v = level * 51 + (step * 51 + 4) / 9;
            palette.append(qRgb(v, v, v));
        }
    }
    return palette;
}
