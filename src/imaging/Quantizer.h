// Colour reduction to a palette of at most 256 entries.
//
// Exact when the picture already has no more colours than asked for: every pixel keeps
// its colour and the palette holds exactly the colours used (so reducing an already
// reduced picture changes nothing, every time). Otherwise the palette is built for the
// picture (median cut refined by k-means) or fixed (web or thumbnail palette), with
// optional Floyd-Steinberg error diffusion. When a key (transparent) colour is given,
// it keeps one exact palette entry, key pixels map to it exactly and take no part in
// the error diffusion, and no other pixel maps to it.
#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <optional>

enum class QuantizePalette {
    Optimized, // built from the picture's colours
    Web,       // the fixed 216-colour web palette
    Fixed,     // the fixed general palette used for thumbnails
    Given      // QuantizeOptions::givenPalette as it stands
};

struct QuantizeOptions {
    QuantizePalette palette = QuantizePalette::Optimized;
    int maxColors = 256;          // 2..256, for Optimized
    bool dither = false;          // Floyd-Steinberg
    std::optional<QRgb> keyColor; // compared on red, green and blue only
    QList<QRgb> givenPalette;     // for QuantizePalette::Given
};

// Reduces any picture (alpha ignored) to Format_Indexed8 with a colour table of at most
// the requested size. Returns a null image only when the source is null.
QImage QuantizeImage(const QImage& source, const QuantizeOptions& options);
// The same; keyIndex receives the key's entry (the first entry of the key's colour), or
// -1 without key. On the exact path the key has an entry when the picture uses it or
// there is room for it; otherwise it always has one.
QImage QuantizeImage(const QImage& source, const QuantizeOptions& options, int* keyIndex);

// The number of distinct colours (red, green, blue) of a picture, stopping once limit is passed.
int CountColors(const QImage& source, int limit);

// The fixed general palette used for thumbnails (256 entries).
QList<QRgb> FixedPalette256();
