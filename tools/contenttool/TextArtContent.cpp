// The decorative fonts of the Text gallery, made into ART/TextArt of the program folder:
// four alphabets, each a folder of letter pictures ("A.BMP" to "Z.BMP", "_a.BMP" to
// "_z.BMP") and a "thumbnail.BMP", with a thumbnail of the whole collection beside them.
// The letters are the outlines of DejaVu Sans Bold (Bitstream Vera licence) and
// Liberation Serif Bold (SIL Open Font License 1.1), read straight from their files so
// that every build draws the same glyphs, filled with drawn patterns and outlined on
// white (the colour the Graphical Alphabet makes clear).
#include "ContentTool.h"

#include "imaging/LeadBitmap.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <array>
#include <functional>

namespace {

constexpr const char* kTextArtFolder = "ART/TextArt";
constexpr const char* kThumbnailName = "thumbnail.BMP";
constexpr QLatin1String kDejaVuSansBold("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
constexpr QLatin1String
    kLiberationSerifBold("/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf");
// Letter pictures: the glyphs at this pixel size inside a margin on every side.
constexpr int kLetterPixels = 40;
constexpr int kMargin = 2;
// Thumbnails have the proportions of a gallery cell's picture area.
constexpr int kThumbnailWidth = 64;
constexpr int kThumbnailHeight = 60;

struct SAlphabet {
    const char* name;
    QLatin1String font;
    QRgb outline;
    // The fill of a letter in its picture's rectangle.
    std::function<QBrush(const QRectF&)> fill;
};

QBrush SunsetFill(const QRectF& r)
{
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0.0, QColor(255, 236, 64));
    gradient.setColorAt(0.5, QColor(255, 140, 0));
    gradient.setColorAt(1.0, QColor(200, 30, 30));
    return gradient;
}

QBrush OceanFill(const QRectF& r)
{
    // Bands of blue, four to a letter's height.
    QLinearGradient gradient(r.topLeft(), QPointF(r.left(), r.top() + r.height() / 4));
    gradient.setSpread(QGradient::RepeatSpread);
    gradient.setColorAt(0.0, QColor(20, 90, 200));
    gradient.setColorAt(0.5, QColor(90, 190, 240));
    gradient.setColorAt(1.0, QColor(20, 90, 200));
    return gradient;
}

QBrush GardenFill(const QRectF& r)
{
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0.0, QColor(170, 230, 90));
    gradient.setColorAt(1.0, QColor(20, 120, 40));
    return gradient;
}

QBrush CandyFill(const QRectF& r)
{
    // Diagonal stripes of pink and a pale rose that is not white.
    QLinearGradient gradient(r.topLeft(), r.topLeft() + QPointF(8, 8));
    gradient.setSpread(QGradient::RepeatSpread);
    gradient.setColorAt(0.0, QColor(235, 60, 150));
    gradient.setColorAt(0.49, QColor(235, 60, 150));
    gradient.setColorAt(0.5, QColor(255, 214, 232));
    gradient.setColorAt(1.0, QColor(255, 214, 232));
    return gradient;
}

const std::array<SAlphabet, 4> kAlphabets = {{
    {"Sunset", kDejaVuSansBold, qRgb(120, 20, 0), SunsetFill},
    {"Ocean", kDejaVuSansBold, qRgb(0, 30, 90), OceanFill},
    {"Garden", kLiberationSerifBold, qRgb(0, 70, 20), GardenFill},
    {"Candy", kLiberationSerifBold, qRgb(110, 0, 80), CandyFill},
}};

QRawFont LoadFont(const QString& file)
{
    if (!QFileInfo(file).isFile())
        throw CFileException(CFileException::fileNotFound, file);
    QRawFont font(file, kLetterPixels);
    if (!font.isValid())
        throw CFileException(CFileException::invalidFile, file);
    return font;
}

// The outline of the text with its baseline at y = 0 and its pen position starting at 0;
// the advance of the whole text in width.
QPainterPath TextPath(const QRawFont& font, const QString& text, qreal& width)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    QPainterPath path;
    qreal x = 0;
    for (int i = 0; i < glyphs.size(); ++i) {
        path.addPath(font.pathForGlyph(glyphs[i]).translated(x, 0));
        x += advances.value(i).x();
    }
    width = x;
    return path;
}

void DrawLetters(QPainter& painter, const SAlphabet& alphabet, const QPainterPath& path)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(alphabet.outline), 1.5));
    painter.setBrush(alphabet.fill(path.boundingRect()));
    painter.drawPath(path);
}

void SaveBmp(const QImage& image, const QString& path)
{
    CLeadBitmap bitmap;
    if (bitmap.FromImage(image.convertToFormat(QImage::Format_RGB32), 24) != CLeadBitmap::kSuccess ||
        bitmap.Save(path, CLeadBitmap::kFormatBmp, 24, 0) != CLeadBitmap::kSuccess)
        throw CFileException(CFileException::genericException, path);
}

// One letter: its advance wide, the font's ascent and descent high, inside the margin.
QImage LetterPicture(const QRawFont& font, const SAlphabet& alphabet, QChar letter)
{
    qreal advance = 0;
    const QPainterPath path = TextPath(font, QString(letter), advance);
    const int ascent = qCeil(font.ascent());
    const int descent = qCeil(font.descent());
    const int width = qMax(qCeil(advance), qCeil(path.boundingRect().right())) + 2 * kMargin;
    QImage image(width, ascent + descent + 2 * kMargin, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawLetters(painter, alphabet, path.translated(kMargin, kMargin + ascent));
    return image;
}

// The text scaled to fit the thumbnail, centred.
void DrawThumbnailText(QPainter& painter, const QRawFont& font, const SAlphabet& alphabet,
                       const QString& text, const QRectF& box)
{
    qreal advance = 0;
    const QPainterPath path = TextPath(font, text, advance);
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty())
        return;
    const qreal scale = qMin(box.width() / bounds.width(), box.height() / bounds.height());
    painter.save();
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
    DrawLetters(painter, alphabet, path);
    painter.restore();
}

QImage BlankThumbnail()
{
    QImage image(kThumbnailWidth, kThumbnailHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

void WriteTextArt(const QDir& contentRoot)
{
    const QString root = contentRoot.filePath(QLatin1String(kTextArtFolder));
    QDir folder(root);
    if (folder.exists() && !folder.removeRecursively())
        throw CFileException(CFileException::accessDenied, root);
    QImage collection = BlankThumbnail();
    QPainter collectionPainter(&collection);
    for (std::size_t i = 0; i < kAlphabets.size(); ++i) {
        const SAlphabet& alphabet = kAlphabets[i];
        const QRawFont font = LoadFont(alphabet.font);
        const QDir out(root + u'/' + QLatin1String(alphabet.name));
        if (!out.mkpath(QStringLiteral(".")))
            throw CFileException(CFileException::badPath, out.path());
        for (char c = 'A'; c <= 'Z'; ++c) {
            const QChar upper = QLatin1Char(c);
            const QChar lower = upper.toLower();
            SaveBmp(LetterPicture(font, alphabet, upper),
                    out.filePath(QString(upper) + QStringLiteral(".BMP")));
            SaveBmp(LetterPicture(font, alphabet, lower),
                    out.filePath(QStringLiteral("_") + lower + QStringLiteral(".BMP")));
        }
        QImage thumbnail = BlankThumbnail();
        {
            QPainter painter(&thumbnail);
            DrawThumbnailText(painter, font, alphabet, QStringLiteral("Ab"),
                              QRectF(4, 6, kThumbnailWidth - 8, kThumbnailHeight - 12));
        }
        SaveBmp(thumbnail, out.filePath(QLatin1String(kThumbnailName)));
        // The collection shows one letter of each alphabet, two by two.
        const qreal cellWidth = kThumbnailWidth / 2.0;
        const qreal cellHeight = kThumbnailHeight / 2.0;
        const QRectF cell((i % 2) * cellWidth, (i / 2) * cellHeight, cellWidth, cellHeight);
        DrawThumbnailText(collectionPainter, font, alphabet, QString(QLatin1Char(char('A' + i))),
                          cell.adjusted(3, 3, -3, -3));
    }
    collectionPainter.end();
    SaveBmp(collection, folder.filePath(QLatin1String(kThumbnailName)));
}
