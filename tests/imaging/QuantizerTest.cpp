/*
 * Checks that the colour reduction in QuantizeImage keeps its promises, on small pictures built in
 * memory from fixed seeds so that a failure can be repeated. Pictures that fit the limit must come
 * back exact, while larger ones are judged by table size, by PSNR or by comparison with a plain
 * nearest-entry search. The helpers at the top build the pictures and compare results in two ways:
 * by the colour seen at each pixel, or by format, table and raw index bytes. The tests share no
 * state, so they can run in any order.
 */
#include "imaging/Quantizer.h"
#include "platform/WebPalette.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

namespace {

// Sets alpha to 255 so that two pixels compare equal on colour alone, whatever their formats did
// with the alpha byte.
QRgb Opaque(QRgb c)
{
    return 0xFF000000u | (c & 0x00FFFFFFu);
}

// A picture of exactly `colours` distinct colours in a scattered arrangement.
QImage ScatteredPicture(int width, int height, int colours, QImage::Format format, unsigned seed)
{
    // A fixed seed makes the arrangement repeatable, so tests can build the same source again and
    // expect the same result.
    std::mt19937 rng(seed);
    QList<QRgb> set;
    QSet<QRgb> seen;
    while (set.size() < colours) {
        // C++ leaves the order in which the three arguments are evaluated open, so another
        // compiler may hand the draws to different channels. Tests should therefore depend on the
        // number of colours, not on particular values.
        const QRgb c = qRgb(static_cast<int>(rng() & 0xFF), static_cast<int>(rng() & 0xFF),
                            static_cast<int>(rng() & 0xFF));
        if (!seen.contains(c)) {
            seen.insert(c);
            set.append(c);
        }
    }
    // Needs at least one colour, and at least as many pixels as colours, or the last ones in the
    // set never get placed.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Every colour appears at least once, the rest at random.
            const int i = y * width + x;
            image.setPixel(x, y,
                           set[i < colours ? i : static_cast<int>(rng() % static_cast<unsigned>(colours))]);
        }
    // The conversion can merge colours: RGB16 keeps only 5, 6 and 5 bits per channel, so the
    // returned picture may hold fewer than `colours` distinct ones.
    return image.convertToFormat(format);
}

// A smooth photograph-like picture: two gradients and a soft ring.
QImage GradientPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Width and height must be at least 2, because the gradients below divide by width - 1
            // and height - 1.
            const double dx = x - width / 2.0, dy = y - height / 2.0;
            // The cosine is brought into 0 to 1, so blue runs from 60 to 180 and the cast below
            // cannot leave the channel's range.
            const double ring = 0.5 + 0.5 * std::cos(std::sqrt(dx * dx + dy * dy) / 24.0);
            image.setPixel(
                x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), static_cast<int>(60 + 120 * ring)));
        }
    return image;
}

// Peak signal-to-noise ratio in decibels over red, green and blue, where higher means closer. The
// second picture is read at the first one's coordinates, so both must have the same size.
double Psnr(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const double dr = qRed(p) - qRed(q), dg = qGreen(p) - qGreen(q), db = qBlue(p) - qBlue(q);
            sum += dr * dr + dg * dg + db * db;
        }
    const double mse = sum / (3.0 * x.width() * x.height());
    // Equal pictures have no error and would divide by zero, so they get a fixed high score of 99.
    // Otherwise a mean squared error of 65.025 gives 65025 / 65.025 = 1000, which is 30 dB.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Compares what a viewer would see and ignores format, table order and alpha. A failed ASSERT
// leaves only this helper, so the calling test carries on after it.
void ExpectSameColours(const QImage& original, const QImage& reduced)
{
    ASSERT_EQ(original.size(), reduced.size());
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            ASSERT_EQ(Opaque(original.pixel(x, y)), Opaque(reduced.pixel(x, y))) << "at " << x << "," << y;
}

// Stricter than ExpectSameColours: the same colours under different indexes fail here. It compares
// one byte per pixel, which suits Indexed8, and stops at the width because the padding that fills
// a scan line has no defined content. Both pictures must have the same size.
void ExpectIdentical(const QImage& a, const QImage& b)
{
    ASSERT_EQ(a.format(), b.format());
    ASSERT_EQ(a.colorTable(), b.colorTable());
    for (int y = 0; y < a.height(); ++y)
        ASSERT_EQ(0, memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<size_t>(a.width())));
}

} // namespace

TEST(Quantizer, NullSourceGivesNullImage)
{
    EXPECT_TRUE(QuantizeImage(QImage(), {}).isNull());
}

TEST(Quantizer, ExactAndIdempotentUpToTheLimit)
{
    struct Case {
        int colours;
        QImage::Format format;
        int maxColors;
    };
    // Several cases sit exactly on the limit (2 of 2, 16 of 16, 256 of 256), where an off-by-one
    // would force a needless reduction.
    const Case cases[] = {
        {1, QImage::Format_RGB32, 256},    {2, QImage::Format_RGB32, 2},
        {17, QImage::Format_ARGB32, 256},  {256, QImage::Format_RGB32, 256},
        {256, QImage::Format_RGB888, 256}, {200, QImage::Format_Indexed8, 256},
        {16, QImage::Format_Indexed8, 16}, {100, QImage::Format_RGB16, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colours << " colours, format " << c.format);
        // A width of 37 is not a multiple of 4, so rows of one-byte and three-byte pixels carry
        // padding: 111 bytes of RGB888 become a 112-byte scan line. Code that took rows as
        // contiguous would fail here.
        const QImage source = ScatteredPicture(37, 23, c.colours, c.format, static_cast<unsigned>(c.colours));
        QuantizeOptions options;
        options.maxColors = c.maxColors;
        options.dither = true; // changes nothing when the picture fits
        const QImage once = QuantizeImage(source, options);
        ASSERT_EQ(once.format(), QImage::Format_Indexed8);
        // The expected count is taken from the source rather than from c.colours, because the
        // RGB16 conversion may have merged some of the colours.
        ASSERT_EQ(once.colorCount(), CountColors(source, 256));
        ExpectSameColours(source, once);
        // Feeding the result back in must keep the table order and every index, not just the
        // colours.
        const QImage twice = QuantizeImage(once, options);
        ExpectIdentical(once, twice);
        ExpectIdentical(once, QuantizeImage(source, options));
    }
}

TEST(Quantizer, IndexedPictureWithUnusedAndDuplicateEntriesStaysExact)
{
    QImage image(8, 4, QImage::Format_Indexed8);
    // Fills all 256 entries with a grey that no pixel uses, so a table built from the entries
    // instead of the pixels would show it.
    QList<QRgb> table(256, qRgb(9, 9, 9));
    table[3] = qRgb(255, 0, 0);
    table[7] = qRgb(255, 0, 0); // the same colour twice
    table[200] = qRgb(0, 0, 255);
    image.setColorTable(table);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, x < 3 ? 3u : (x < 6 ? 7u : 200u));
    const QImage reduced = QuantizeImage(image, {});
    // Entries 3 and 7 are both red and must merge into one, the unused grey must go, and only red
    // and blue remain.
    EXPECT_EQ(reduced.colorTable(), (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)}));
    ExpectSameColours(image, reduced);
}

TEST(Quantizer, MoreColoursThanAskedStayWithinTheLimit)
{
    // 300 colours exceed every limit below, so each pass has to reduce. The 1600 pixels leave room
    // for all of them.
    const QImage source = ScatteredPicture(40, 40, 300, QImage::Format_RGB32, 5);
    for (int limit : {2, 16, 255, 256}) {
        QuantizeOptions options;
        options.maxColors = limit;
        const QImage reduced = QuantizeImage(source, options);
        EXPECT_LE(reduced.colorCount(), limit);
        // A lower bound as well, since a picture collapsed to a single colour would also satisfy
        // the upper one.
        EXPECT_GE(reduced.colorCount(), 2);
        // Deterministic: the same picture gives the same result.
        ExpectIdentical(reduced, QuantizeImage(source, options));
    }
}

TEST(Quantizer, GradientReducesWithGoodQuality)
{
    const QImage source = GradientPicture(256, 256);
    // CountColors gives limit + 1 once the limit is passed, so a result above 256 shows that the
    // exact path cannot be taken.
    ASSERT_GT(CountColors(source, 256), 256);
    QuantizeOptions options;
    const double plain = Psnr(source, QuantizeImage(source, options));
    options.dither = true;
    const double dithered = Psnr(source, QuantizeImage(source, options));
    options.palette = QuantizePalette::Web;
    // Dithering goes off again so that the web palette is compared with the plain result on equal
    // terms.
    options.dither = false;
    const double web = Psnr(source, QuantizeImage(source, options));
    EXPECT_GE(plain, 32.0);
    // The bar is lower than for the plain result because dithering trades error at single pixels
    // for a better average over an area, and PSNR sees only the single pixels.
    EXPECT_GE(dithered, 28.0);
    // A palette made for the picture beats the fixed one by a wide margin.
    EXPECT_GT(plain, web + 5.0);
}

TEST(Quantizer, DitheredReductionKeepsTheKeyExact)
{
    // The key lies inside the picture's colour range, so without care neighbouring pixels
    // would map to it and key pixels would be speckled by diffused error.
    const QRgb key = qRgb(128, 128, 200);
    QImage source = GradientPicture(120, 90);
    std::mt19937 rng(11);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            // A disc of radius 20 around (40, 45) gives a solid key area, and roughly one pixel in
            // 17 elsewhere gives lone key pixels whose neighbours can push diffused error into
            // them.
            const bool disc = (x - 40) * (x - 40) + (y - 45) * (y - 45) < 400;
            if (disc || rng() % 17 == 0)
                source.setPixel(x, y, key);
        }

    struct Case {
        const char* name;
        QuantizePalette palette;
        QList<QRgb> given;
        int maxColors;
    };
    QList<QRgb> fullGiven = FixedPalette256();
    // The palette is already full and holds a colour one blue step from the key. The key cannot
    // simply be appended, and a nearest-entry search that ignored it would settle on this
    // neighbour.
    fullGiven[0] = qRgb(128, 128, 201);
    const Case cases[] = {
        {"optimized", QuantizePalette::Optimized, {}, 256},
        {"optimized few", QuantizePalette::Optimized, {}, 8},
        {"web", QuantizePalette::Web, {}, 256},
        {"fixed", QuantizePalette::Fixed, {}, 256},
        {"given full, key missing", QuantizePalette::Given, fullGiven, 256},
        {"given with key twice", QuantizePalette::Given, {qRgb(0, 0, 0), key, qRgb(255, 255, 255), key}, 256},
    };
    for (const Case& c : cases) {
        for (bool dither : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (dither ? " dithered" : ""));
            QuantizeOptions options;
            options.palette = c.palette;
            options.givenPalette = c.given;
            options.maxColors = c.maxColors;
            options.dither = dither;
            options.keyColor = key;
            // Starts outside the valid range, so the check below fails if the call leaves it
            // unwritten.
            int keyIndex = -2;
            const QImage reduced = QuantizeImage(source, options, &keyIndex);
            ASSERT_GE(keyIndex, 0);
            ASSERT_LT(keyIndex, reduced.colorCount());
            ASSERT_LE(reduced.colorCount(), c.palette == QuantizePalette::Optimized ? c.maxColors : 256);
            EXPECT_EQ(Opaque(reduced.color(keyIndex)), key);
            // The key's entry is the first of its colour, so a writer that looks it up finds it.
            EXPECT_EQ(reduced.colorTable().indexOf(reduced.color(keyIndex)), keyIndex);
            int wrong = 0;
            for (int y = 0; y < source.height(); ++y)
                for (int x = 0; x < source.width(); ++x) {
                    const bool isKey = Opaque(source.pixel(x, y)) == key;
                    const bool mappedToKey = Opaque(reduced.pixel(x, y)) == key;
                    // Counts errors in both directions: a key pixel that lost the key, and another
                    // pixel that took it on.
                    if (isKey != mappedToKey)
                        ++wrong;
                    // Catches a key pixel that has the right colour under the wrong index. In the
                    // palette with the key twice, index 3 looks the same as index 1, but only
                    // index 1 is accepted.
                    if (isKey && reduced.pixelIndex(x, y) != keyIndex)
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(Quantizer, KeyOnTheExactPath)
{
    const QRgb key = qRgb(255, 0, 255);
    QImage source = ScatteredPicture(20, 10, 50, QImage::Format_RGB32, 3);
    QuantizeOptions options;
    options.keyColor = key;
    int keyIndex = -2;
    // Not in the picture: the key still gets an entry while there is room.
    QImage reduced = QuantizeImage(source, options, &keyIndex);
    ExpectSameColours(source, reduced);
    // The 50 picture colours take indexes 0 to 49, so the added key comes last. This holds as long
    // as the random colours don't include the key.
    ASSERT_EQ(keyIndex, 50);
    EXPECT_EQ(Opaque(reduced.color(keyIndex)), key);
    // In the picture: its own entry, used by key pixels only.
    source.setPixel(5, 5, key);
    reduced = QuantizeImage(source, options, &keyIndex);
    ExpectSameColours(source, reduced);
    ASSERT_GE(keyIndex, 0);
    EXPECT_EQ(reduced.pixelIndex(5, 5), keyIndex);
}

TEST(Quantizer, WebModeUsesOnlyWebColours)
{
    const QImage source = GradientPicture(64, 48);
    const QList<QRgb> web = WebPalette216();
    for (bool dither : {false, true}) {
        QuantizeOptions options;
        options.palette = QuantizePalette::Web;
        options.dither = dither;
        const QImage reduced = QuantizeImage(source, options);
        // The table is the whole web palette in its own order, including entries that no pixel
        // uses.
        EXPECT_EQ(reduced.colorTable(), web);
        for (int y = 0; y < reduced.height(); ++y)
            for (int x = 0; x < reduced.width(); ++x) {
                const QRgb c = reduced.pixel(x, y);
                // Web colours use the six levels 0, 51, 102, 153, 204 and 255 per channel, all
                // multiples of 51.
                ASSERT_TRUE(qRed(c) % 51 == 0 && qGreen(c) % 51 == 0 && qBlue(c) % 51 == 0);
            }
    }
    // Without dithering each pixel takes the nearest web colour.
    QImage one(1, 1, QImage::Format_RGB32);
    // Red 30 is 21 from 51 but 30 from 0, green 120 is 18 from 102 but 33 from 153, and blue 230
    // is 25 from 255 but 26 from 204. Rounding down would get red and blue wrong.
    one.setPixel(0, 0, qRgb(30, 120, 230));
    QuantizeOptions options;
    options.palette = QuantizePalette::Web;
    EXPECT_EQ(Opaque(QuantizeImage(one, options).pixel(0, 0)), qRgb(51, 102, 255));
}

TEST(Quantizer, EveryPixelTakesTheNearestEntry)
{
    // Spread palettes and dense ones (many entries in a small cube, where the lookup's
    // candidate lists are longest), checked against a plain search.
    std::mt19937 rng(21);
    // Draws a value from lo up to lo + span - 1, so a base of 100 with a span of 156 ends at 255.
    auto channel = [&](int lo, int span) {
        return lo + static_cast<int>(rng() % static_cast<unsigned>(span));
    };
    for (int spread : {256, 12}) {
        SCOPED_TRACE(testing::Message() << "palette spread " << spread);
        // The first 200 entries share one region, which at spread 12 is a cube of only 12 levels
        // per side. The other 56 lie anywhere in the colour space.
        QList<QRgb> palette;
        for (int i = 0; i < 256; ++i)
            palette.append(i < 200 ? qRgb(channel(100, spread == 256 ? 156 : spread),
                                          channel(90, spread == 256 ? 166 : spread),
                                          channel(80, spread == 256 ? 176 : spread))
                                   : qRgb(channel(0, 256), channel(0, 256), channel(0, 256)));
        palette[7] = palette[3]; // a tie: the lower index wins
        QImage source(200, 100, QImage::Format_RGB32);
        // Odd columns test the whole colour space. Even columns stay around the dense cube, for
        // instance red 96 to 119 against entries at 100 to 111, where many entries are almost
        // equally near.
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y,
                                x % 2 ? qRgb(channel(0, 256), channel(0, 256), channel(0, 256))
                                      : qRgb(channel(96, 24), channel(86, 24), channel(76, 24)));
        QuantizeOptions options;
        options.palette = QuantizePalette::Given;
        options.givenPalette = palette;
        const QImage reduced = QuantizeImage(source, options);
        int wrong = 0;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const QRgb c = source.pixel(x, y);
                int best = 0, bestDist = INT_MAX;
                for (int i = 0; i < palette.size(); ++i) {
                    const int dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]),
                              db = qBlue(c) - qBlue(palette[i]);
                    // The strict comparison keeps the first of equal distances, which sets the tie
                    // rule the quantizer must follow. Squared distances reach at most 3 * 255 *
                    // 255 = 195075, well within an int.
                    if (dr * dr + dg * dg + db * db < bestDist) {
                        bestDist = dr * dr + dg * dg + db * db;
                        best = i;
                    }
                }
                if (reduced.pixelIndex(x, y) != best)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Quantizer, DitheringAPictureInThePalettesColoursChangesNothing)
{
    const QList<QRgb> web = WebPalette216();
    QImage source(50, 30, QImage::Format_RGB32);
    // Steps of 7 across and 13 down give adjacent pixels different entries, so any error passed on
    // would land on a pixel of another colour.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, web[(x * 7 + y * 13) % web.size()]);
    // The fixed palette begins with the web cube, so both kinds can show every source pixel with
    // zero error, leaving nothing to diffuse.
    for (QuantizePalette kind : {QuantizePalette::Web, QuantizePalette::Fixed}) {
        QuantizeOptions options;
        options.palette = kind;
        options.dither = true;
        ExpectSameColours(source, QuantizeImage(source, options));
    }
}

TEST(Quantizer, GivenPaletteIsKeptAsItStands)
{
    const QList<QRgb> given{qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0)};
    QImage source(3, 1, QImage::Format_RGB32);
    // Each pixel is near one entry without equalling it. The third is at squared distance 75² +
    // 40² + 30² = 8125 from red but 34900 from black.
    source.setPixel(0, 0, qRgb(20, 10, 10));
    source.setPixel(1, 0, qRgb(200, 210, 220));
    source.setPixel(2, 0, qRgb(180, 40, 30));
    QuantizeOptions options;
    options.palette = QuantizePalette::Given;
    options.givenPalette = given;
    const QImage reduced = QuantizeImage(source, options);
    // Size and order must survive, since a caller who supplies a palette may rely on its own index
    // numbers.
    EXPECT_EQ(reduced.colorTable(), given);
    EXPECT_EQ(reduced.pixelIndex(0, 0), 0);
    EXPECT_EQ(reduced.pixelIndex(1, 0), 1);
    EXPECT_EQ(reduced.pixelIndex(2, 0), 2);
}

TEST(Quantizer, FixedPaletteHoldsTheWebCubeAndGreys)
{
    const QList<QRgb> fixed = FixedPalette256();
    ASSERT_EQ(fixed.size(), 256);
    EXPECT_EQ(fixed.mid(0, 216), WebPalette216());
    // No duplicates at all, so the 40 greys after the cube must avoid the six greys the cube
    // already holds.
    EXPECT_EQ(QSet<QRgb>(fixed.begin(), fixed.end()).size(), 256);
    for (int i = 216; i < 256; ++i)
        EXPECT_TRUE(qRed(fixed[i]) == qGreen(fixed[i]) && qGreen(fixed[i]) == qBlue(fixed[i]));
}

TEST(Quantizer, CountColorsStopsPastTheLimit)
{
    const QImage source = ScatteredPicture(30, 30, 300, QImage::Format_RGB32, 9);
    EXPECT_EQ(CountColors(source, 1000), 300);
    EXPECT_EQ(CountColors(source, 100000), 300); // the large-limit path
    // One more than the limit means "too many" and is not the real count, so callers must compare
    // with the limit. With a limit of 0, the first pixel already gives 1.
    EXPECT_EQ(CountColors(source, 256), 257);
    EXPECT_EQ(CountColors(source, 0), 1);
    EXPECT_EQ(CountColors(QImage(), 10), 0);
}

TEST(Quantizer, DitheringLeavesFlatAreasAnEntryMatchesWithoutGrain)
{
    // Greys in steps of 8. The left half is within one step of an entry's grey, which
    // plain error diffusion would pile up into a scatter of the next entry; the right
    // half lies half-way between entries and is dithered, sending error into the left
    // half, which must stay one entry all the same.
    QList<QRgb> greys;
    // Makes 32 greys from 0 to 248, with the grey v at index v / 8.
    for (int v = 0; v < 256; v += 8)
        greys.append(qRgb(v, v, v));
    QImage source(120, 60, QImage::Format_RGB32);
    // The left colour differs from grey 96 by one step in red and green. On the right, 100 lies
    // exactly between 96 and 104, and red varies by row from 100 to 102.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, x < 60 ? qRgb(97, 97, 96) : qRgb(100 + (y % 3), 100, 100));
    QuantizeOptions options;
    options.palette = QuantizePalette::Given;
    options.givenPalette = greys;
    options.dither = true;
    const QImage reduced = QuantizeImage(source, options);
    // Collects the distinct indexes of each half, so a single stray pixel on the left makes the
    // first set larger than one.
    QSet<int> flat, halfway;
    for (int y = 0; y < reduced.height(); ++y)
        for (int x = 0; x < reduced.width(); ++x)
            (x < 60 ? flat : halfway).insert(reduced.pixelIndex(x, y));
    EXPECT_EQ(flat.size(), 1);
    EXPECT_EQ(reduced.color(*flat.begin()) & 0xFFFFFF, qRgb(96, 96, 96) & 0xFFFFFF);
    EXPECT_GT(halfway.size(), 1); // still dithered where no entry is close
}
