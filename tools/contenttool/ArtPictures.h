// The pictures of the shipped galleries, drawn here rather than kept as files: tiling
// textures for page backgrounds, rules and bullets, the sample picture of the special
// effects, and SVG art rendered to a picture with a transparent key colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QRgb>
#include <QString>

namespace art_pictures {

// The colour that stands for "see-through" in the keyed pictures; no drawn pixel that
// shows has it.
constexpr QRgb kKeyRgb = 0xFFFFFFFF;

// A texture that tiles without seams: fractal noise between the two colours. cellsX and
// cellsY set the grain (cells per tile in each direction), octaves its detail, fibres
// adds thin random strokes of the dark colour.
QImage NoiseTile(int size, QColor light, QColor dark, int cellsX, int cellsY, int octaves, unsigned seed,
                 int fibres = 0);
// Wood: rings of the two colours bent by noise.
QImage WoodTile(int size, QColor light, QColor dark, unsigned seed);
// Marble: veins of the dark colour through the light one.
QImage MarbleTile(int size, QColor light, QColor dark, unsigned seed);
// Geometric patterns that tile: 0 checks, 1 stripes, 2 dots, 3 diamonds, 4 grid,
// 5 waves, 6 stars, 7 hearts.
QImage PatternTile(int pattern, QColor ground, QColor ink);

// Keyed pictures: transparent where the key colour is.
// Horizontal rules: 0 bar, 1 double, 2 dotted, 3 dashed, 4 rope, 5 wave, 6 fading, 7 beads.
QImage RulePicture(int style, QColor color);
// Bullets: 0 ball, 1 square, 2 star, 3 arrow, 4 check, 5 diamond, 6 ring, 7 heart.
QImage BulletPicture(int style, QColor color);
// An SVG document rendered at its own size; pixels less than half covered take the key
// colour, the others are laid on white (and never come out as the key colour).
QImage RenderKeyedSvg(const QByteArray& svg);
// An SVG file rendered into a square of that side on white.
QImage RenderSvgOnWhite(const QString& path, int side);

// The picture the special effects are shown on: a small landscape with a sun and a house.
QImage EffectSample();

} // namespace art_pictures
