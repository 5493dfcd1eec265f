/*
 * Draws small pictures in code: seamless background tiles, horizontal rules, bullets, pictures
 * rendered from SVG and one fixed sample scene. The noise, wood and marble tiles are computed
 * pixel by pixel, with periodic noise choosing a blend of two colours through Mix, while the
 * pattern tiles are painted, mostly through Wrapped so that shapes meet across the edges. Rules,
 * bullets and one kind of SVG go through Keyed, which turns a smoothly drawn shape into an opaque
 * picture on the key colour. The functions share no mutable state, and the random parts draw from
 * generators seeded by the caller, so the same arguments repeat the same tile.
 */
#include "ArtPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QtMath>
#include <algorithm>
#include <random>
#include <vector>

namespace art_pictures {

namespace {

// Periodic value noise: a grid of random values that wraps round the tile.
class CTileNoise {
  public:
    // Both cell counts must be above zero, since Value divides by them. The table is filled once
    // here and only read afterwards.
    CTileNoise(int cellsX, int cellsY, unsigned seed) : m_cellsX(cellsX), m_cellsY(cellsY)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        m_values.resize(static_cast<std::size_t>(cellsX * cellsY));
        for (double& v : m_values)
            v = unit(random);
    }
    // u, v in [0, 1): the position in the tile.
    double At(double u, double v) const
    {
        const double x = u * m_cellsX;
        const double y = v * m_cellsY;
        // The cell's corner and its right and lower neighbours are blended. With 4 cells and u =
        // 0.99, x is 3.96, so the cell is 3 and the neighbour 4 wraps to column 0; that is what
        // joins the right edge to the left.
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const double fx = Smooth(x - x0);
        const double fy = Smooth(y - y0);
        const double a = Value(x0, y0), b = Value(x0 + 1, y0);
        const double c = Value(x0, y0 + 1), d = Value(x0 + 1, y0 + 1);
        return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
    }

  private:
    // Eases the blend so that its slope is zero at both ends of a cell, which hides the grid
    // lines: 0.25 becomes 0.156, 0.5 stays 0.5.
    static double Smooth(double t) { return t * t * (3 - 2 * t); }
    double Value(int x, int y) const
    {
        // The remainder of a negative number is negative in C++, so the count is added and the
        // remainder taken again: with 4 cells, -1 gives 3 and 4 gives 0.
        x = ((x % m_cellsX) + m_cellsX) % m_cellsX;
        y = ((y % m_cellsY) + m_cellsY) % m_cellsY;
        return m_values[static_cast<std::size_t>(y * m_cellsX + x)];
    }
    int m_cellsX;
    int m_cellsY;
    std::vector<double> m_values;
};

// Fractal noise in [0, 1]: octaves of doubling grain and halving weight.
class CFractalNoise {
  public:
    // Needs at least one octave, because At divides by the summed weights.
    CFractalNoise(int cellsX, int cellsY, int octaves, unsigned seed)
    {
        // Doubling keeps a whole number of cells per tile, so each layer still wraps: 4 by 2 cells
        // with 3 octaves gives 4x2, 8x4 and 16x8. The seed is moved for each layer so that they
        // don't repeat one another's values.
        for (int i = 0; i < octaves; ++i)
            m_layers.emplace_back(cellsX << i, cellsY << i, seed + 7919u * static_cast<unsigned>(i));
    }
    double At(double u, double v) const
    {
        double sum = 0, weight = 1, total = 0;
        for (const CTileNoise& layer : m_layers) {
            sum += layer.At(u, v) * weight;
            total += weight;
            weight /= 2;
        }
        // Dividing by the total weight brings the sum back to the range of a single layer; with 3
        // octaves the total is 1 + 0.5 + 0.25 = 1.75.
        return sum / total;
    }

  private:
    std::vector<CTileNoise> m_layers;
};

// Gives a at t = 0 and b at t = 1. Values of t outside that range are clamped, which keeps each
// channel between those of the two colours; fractions are cut off, not rounded.
QRgb Mix(QColor a, QColor b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return qRgb(static_cast<int>(a.red() + (b.red() - a.red()) * t),
                static_cast<int>(a.green() + (b.green() - a.green()) * t),
                static_cast<int>(a.blue() + (b.blue() - a.blue()) * t));
}

// Draws the shape on a key-coloured picture with smoothing, then hardens the edges: a pixel
// is the key colour only where nothing was drawn.
template <typename Draw> QImage Keyed(int width, int height, Draw draw)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the alpha left after drawing decides what counts as
    // drawn, so the picture must start fully transparent.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(from[x]);
            // The cut is at half coverage: alpha 127 becomes the key colour and 128 is kept. Faint
            // parts of a drawing therefore vanish as well as the untouched ground.
            if (alpha < 128) {
                to[x] = kKeyRgb;
                continue;
            }
            // Laid on white, then kept off the key colour.
            const auto over = [&](int c) { return std::min(250, (c * 255 + 255 * (255 - alpha)) / 255); };
            const QRgb straight = qUnpremultiply(from[x]);
            to[x] = qRgb(over(qRed(straight) * alpha / 255), over(qGreen(straight) * alpha / 255),
                         over(qBlue(straight) * alpha / 255));
        }
    }
    return out;
}

// Goes round points * 2 corners, alternating outer and inner radius. It starts at -90 degrees,
// which is straight up because y grows downwards; with 5 points the corners are 36 degrees apart.
QPainterPath StarPath(QPointF centre, double outer, double inner, int points)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2) ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / points;
        const QPointF p(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// Starts at the bottom tip, curves up the left side to the notch a quarter of the way down, then
// returns by the mirrored right side. Some control points lie outside the box, but the curve stays
// inside it, about a tenth of the width in from either side.
QPainterPath HeartPath(QRectF box)
{
    QPainterPath path;
    const double w = box.width(), h = box.height();
    const double x = box.left(), y = box.top();
    path.moveTo(x + w / 2, y + h);
    path.cubicTo(x - w * 0.1, y + h * 0.55, x + w * 0.05, y - h * 0.1, x + w / 2, y + h * 0.25);
    path.cubicTo(x + w * 0.95, y - h * 0.1, x + w * 1.1, y + h * 0.55, x + w / 2, y + h);
    return path;
}

// Draws the shape at every place it shows in a tile of that side (itself and its
// neighbours across the edges), so the pattern has no seams.
template <typename Draw> void Wrapped(QPainter& painter, int side, Draw draw)
{
    // The callback runs nine times and must draw the same thing each time, so random values have
    // to be picked before the call. With side 48, a part that sticks out to x = 50 is drawn again
    // at x = 2 by the copy with dx = -1. A shape may reach at most one tile beyond the edges.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // Undoes the shift, and any pen or brush the callback sets, before the next copy.
            painter.save();
            painter.translate(dx * side, dy * side);
            draw(painter);
            painter.restore();
        }
}

} // namespace

// Low noise shows the light colour and high noise the dark one. With fibres at zero or below, the
// noise is the whole picture.
QImage NoiseTile(int size, QColor light, QColor dark, int cellsX, int cellsY, int octaves, unsigned seed,
                 int fibres)
{
    const CFractalNoise noise(cellsX, cellsY, octaves, seed);
    QImage image(size, size, QImage::Format_RGB32);
    // Dividing by size keeps u and v below 1; the next tile's first pixel takes up the pattern
    // where 1 would be.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, Mix(light, dark, noise.At(double(x) / size, double(y) / size)));
    if (fibres > 0) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A generator of its own, so the fibre count never alters the noise beneath. Every fibre
        // takes its numbers from this one sequence, so adding or removing a draw changes the
        // fibres after it.
        std::mt19937 random(seed * 31 + 5);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < fibres; ++i) {
            const QPointF from(unit(random) * size, unit(random) * size);
            const double angle = unit(random) * 2 * M_PI;
            // For a tile of 96 pixels this gives lengths from 4 to 20.
            const double length = 4 + unit(random) * size / 6;
            QColor ink = dark;
            ink.setAlphaF(0.25 + 0.25 * unit(random));
            painter.setPen(QPen(ink, 0.8));
            const QPointF to(from.x() + length * std::cos(angle), from.y() + length * std::sin(angle));
            Wrapped(painter, size, [&](QPainter& p) { p.drawLine(from, to); });
        }
    }
    return image;
}

// Six waves run down the tile, so the grain lies roughly along x, and the noise pushes them by up
// to one and a half waves.
QImage WoodTile(int size, QColor light, QColor dark, unsigned seed)
{
    const CFractalNoise noise(4, 2, 3, seed);
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            // Rings across the tile (a whole number of them, so the edges meet).
            const double ring = std::sin((v * 6 + noise.At(u, v) * 1.5) * 2 * M_PI);
            // Cubing keeps the sign but flattens the middle: a ring value of 0.5 gives 0.125 and a
            // blend of 0.5625, so most of the surface stays near the mean colour with narrower
            // light and dark bands.
            image.setPixel(x, y, Mix(light, dark, 0.5 + 0.5 * ring * ring * ring));
        }
    return image;
}

// The veins follow the diagonal u + v, bent by noise. Crossing the tile either way adds exactly
// one full turn, so the edges meet.
QImage MarbleTile(int size, QColor light, QColor dark, unsigned seed)
{
    const CFractalNoise noise(3, 3, 5, seed);
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            const double vein = std::abs(std::sin((u + v + noise.At(u, v) * 2.5) * 2 * M_PI));
            // The colours are passed dark first, so veins lie where the sine is near zero. The
            // small power lifts everything else quickly towards light, 0.1 becoming about 0.45,
            // which keeps the veins thin.
            image.setPixel(x, y, Mix(dark, light, std::pow(vein, 0.35)));
        }
    return image;
}

// The tile is always 48 pixels square, and any number without a case of its own gives hearts.
QImage PatternTile(int pattern, QColor ground, QColor ink)
{
    const int side = 48;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    switch (pattern) {
    case 0: // checks
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawRect(0, 0, side / 2, side / 2);
        painter.drawRect(side / 2, side / 2, side / 2, side / 2);
        break;
    case 1: // diagonal stripes
        Wrapped(painter, side, [&](QPainter& p) {
            // Bands start every 24 pixels and lean 24 pixels over the tile's height, so the top of
            // each meets the foot of the next band in the tile above.
            for (int i = -2; i < 3; ++i) {
                const double o = i * side / 2.0;
                p.drawPolygon(QPolygonF({QPointF(o, side), QPointF(o + 10, side),
                                         QPointF(o + side / 2.0 + 10, 0), QPointF(o + side / 2.0, 0)}));
            }
        });
        break;
    case 2: // dots
        Wrapped(painter, side, [&](QPainter& p) {
            p.drawEllipse(QPointF(12, 12), 7, 7);
            p.drawEllipse(QPointF(36, 36), 7, 7);
        });
        break;
    case 3: // diamonds
        Wrapped(painter, side, [&](QPainter& p) {
            p.drawPolygon(QPolygonF({QPointF(24, 4), QPointF(44, 24), QPointF(24, 44), QPointF(4, 24)}));
        });
        break;
    case 4: // grid
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The thick lines are drawn on the top and left edges only; the neighbouring tiles supply
        // the other two sides.
        painter.drawRect(0, 0, side, 3);
        painter.drawRect(0, 0, 3, side);
        painter.drawRect(0, side / 2, side, 1);
        painter.drawRect(side / 2, 0, 1, side);
        break;
    case 5: { // waves
        // Without this the open curve would be filled as a shape.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ink, 4));
        Wrapped(painter, side, [&](QPainter& p) {
            for (int row = 0; row < 2; ++row) {
                QPainterPath wave;
                const double y = 12 + row * 24;
                wave.moveTo(0, y);
                // Each curve leaves and arrives in the same direction, so the halves join
                // smoothly, and so do neighbouring tiles.
                wave.cubicTo(side / 4.0, y - 10, side / 4.0, y + 10, side / 2.0, y);
                wave.cubicTo(side * 3 / 4.0, y - 10, side * 3 / 4.0, y + 10, side, y);
                p.drawPath(wave);
            }
        });
        break;
    }
    case 6: // stars
        Wrapped(painter, side, [&](QPainter& p) {
            p.drawPath(StarPath(QPointF(14, 14), 10, 4, 5));
            p.drawPath(StarPath(QPointF(38, 38), 7, 3, 5));
        });
        break;
    default: // hearts
        Wrapped(painter, side, [&](QPainter& p) {
            p.drawPath(HeartPath(QRectF(4, 5, 18, 16)));
            p.drawPath(HeartPath(QRectF(28, 29, 16, 14)));
        });
        break;
    }
    return image;
}

// Returns a 160 by 12 strip. The repeating styles use fixed steps, and an unlisted style gives the
// beads.
QImage RulePicture(int style, QColor color)
{
    const int width = 160;
    const int height = 12;
    const QColor light = color.lighter(160);
    return Keyed(width, height, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        switch (style) {
        case 0: { // bar with a light top
            QLinearGradient g(0, 0, 0, height);
            g.setColorAt(0, light);
            g.setColorAt(1, color.darker(130));
            p.setBrush(g);
            p.drawRect(QRectF(0, 2, width, height - 4));
            break;
        }
        case 1: // double line
            p.setBrush(color);
            p.drawRect(QRectF(0, 2, width, 3));
            p.drawRect(QRectF(0, 7, width, 3));
            break;
        case 2: // dotted
            p.setBrush(color);
            for (int x = 5; x < width; x += 12)
                p.drawEllipse(QPointF(x, height / 2.0), 4, 4);
            break;
        case 3: // dashed
            p.setBrush(color);
            for (int x = 0; x < width; x += 20)
                p.drawRect(QRectF(x, 3, 14, 6));
            break;
        case 4: // rope
            p.setPen(QPen(color.darker(140), 1));
            p.setBrush(color);
            // Starts left of the picture and runs past its right edge so that the rope has no
            // visible ends; each 12 pixel oval covers 4 pixels of the one before.
            for (int x = -6; x < width; x += 8)
                p.drawEllipse(QRectF(x, 1, 12, 10));
            break;
        case 5: { // wave
            QPainterPath wave;
            wave.moveTo(0, height / 2.0);
            for (int x = 0; x < width; x += 20) {
                // A quadratic curve goes only halfway to its control point, so the line peaks at
                // 1.5 and dips to 10.5; with the pen 3 wide it just fills the height of 12.
                wave.quadTo(x + 5, -3, x + 10, height / 2.0);
                wave.quadTo(x + 15, height + 3, x + 20, height / 2.0);
            }
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(color, 3));
            p.drawPath(wave);
            break;
        }
        case 6: { // fading at both ends
            QLinearGradient g(0, 0, width, 0);
            // Keyed makes alpha below 128 the key colour, so with an opaque colour roughly the
            // outer 40 pixels at each end disappear and the remainder fades towards white.
            g.setColorAt(0, QColor(color.red(), color.green(), color.blue(), 0));
            g.setColorAt(0.5, color);
            g.setColorAt(1, QColor(color.red(), color.green(), color.blue(), 0));
            p.setBrush(g);
            p.drawRect(QRectF(0, 3, width, 6));
            break;
        }
        default: { // beads on a thread
            p.setBrush(color.darker(150));
            p.drawRect(QRectF(0, height / 2.0 - 0.5, width, 1));
            for (int x = 6; x < width; x += 16) {
                // The gradient is placed in picture coordinates, so each bead needs its own for
                // the highlight to sit at its upper left.
                QRadialGradient g(QPointF(x - 2, height / 2.0 - 2), 6);
                g.setColorAt(0, light);
                g.setColorAt(1, color);
                p.setBrush(g);
                p.drawEllipse(QPointF(x, height / 2.0), 5, 5);
            }
            break;
        }
        }
    });
}

// Returns a 24 by 24 picture. The pen and shaded brush set first serve the filled shapes; the tick
// and the ring replace both. An unlisted style gives a heart.
QImage BulletPicture(int style, QColor color)
{
    const int side = 24;
    const QColor light = color.lighter(170);
    const QColor dark = color.darker(150);
    return Keyed(side, side, [&](QPainter& p) {
        p.setPen(QPen(dark, 1));
        QRadialGradient shine(QPointF(9, 8), 14);
        shine.setColorAt(0, light);
        shine.setColorAt(1, color);
        p.setBrush(shine);
        switch (style) {
        case 0:
            p.drawEllipse(QPointF(12, 12), 10, 10);
            break;
        case 1:
            p.drawRoundedRect(QRectF(3, 3, 18, 18), 3, 3);
            break;
        case 2:
            p.drawPath(StarPath(QPointF(12, 13), 11, 4.5, 5));
            break;
        case 3:
            p.drawPolygon(QPolygonF({QPointF(3, 7), QPointF(12, 7), QPointF(12, 2), QPointF(22, 12),
                                     QPointF(12, 22), QPointF(12, 17), QPointF(3, 17)}));
            break;
        case 4:
            p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({QPointF(4, 13), QPointF(10, 19), QPointF(20, 5)}));
            break;
        case 5:
            p.drawPolygon(QPolygonF({QPointF(12, 1), QPointF(23, 12), QPointF(12, 23), QPointF(1, 12)}));
            break;
        case 6:
            p.setPen(QPen(color, 4));
            p.setBrush(Qt::NoBrush);
            // The pen straddles radius 8, giving a band from 6 to 10; the untouched middle comes
            // out in the key colour.
            p.drawEllipse(QPointF(12, 12), 8, 8);
            break;
        default:
            p.drawPath(HeartPath(QRectF(2, 3, 20, 19)));
            break;
        }
    });
}

// Takes the SVG text itself and uses the document's own default size for the picture. Returns a
// null image if it can't be parsed, so callers must check for that.
QImage RenderKeyedSvg(const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    const QSize size = renderer.defaultSize();
    return Keyed(size.width(), size.height(), [&](QPainter& p) { renderer.render(&p); });
}

// Takes a file path and, unlike the keyed version, keeps the smooth edges blended into white. The
// drawing is fitted to the square, so one that isn't square is stretched. Returns a null image if
// the file can't be loaded.
QImage RenderSvgOnWhite(const QString& path, int side)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return image;
}

// Paints a fixed 64 by 48 landscape from back to front, so the order of the shapes matters: sky,
// sun, two hills, then the house over them.
QImage EffectSample()
{
    const int width = 64;
    const int height = 48;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(70, 130, 220));
    sky.setColorAt(1, QColor(190, 225, 250));
    // Covers every pixel, which the new image needs because its contents start undefined.
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 40));
    p.drawEllipse(QPointF(50, 11), 7, 7);
    p.setBrush(QColor(60, 160, 60));
    // Both hills are ovals that run beyond the picture, so only their tops show.
    p.drawEllipse(QRectF(-20, 30, 70, 40));
    p.setBrush(QColor(40, 120, 45));
    p.drawEllipse(QRectF(25, 34, 60, 34));
    // The house.
    p.setBrush(QColor(235, 225, 200));
    p.drawRect(QRectF(12, 24, 20, 14));
    p.setBrush(QColor(190, 40, 40));
    // The eaves reach 3 pixels past the walls on each side and 1 pixel below their top, so no gap
    // shows between roof and wall.
    p.drawPolygon(QPolygonF({QPointF(9, 25), QPointF(22, 14), QPointF(35, 25)}));
    p.setBrush(QColor(110, 70, 40));
    p.drawRect(QRectF(19, 30, 6, 8));
    p.setBrush(QColor(120, 180, 230));
    p.drawRect(QRectF(14, 27, 4, 4));
    p.drawRect(QRectF(27, 27, 4, 4));
    return image;
}

} // namespace art_pictures
