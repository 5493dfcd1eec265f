// A realised text object drawn offscreen at 96 and 300 dpi: its ink lies in the engine's
// line boxes at the object's corner; HTML text is smoothed as a browser draws it, text
// that becomes a keyed picture unsmoothed (pure text colour, no fringe).
// The pictures are kept in LATTICA_SAVE_SHOTS, when set, to be looked at (text-*.png).
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// QImage takes dots per metre: 96 / 0.0254 = 3779.5, rounded to 3780; at 300 dpi the test scales
// this to 11813.
constexpr int kDotsPerMetre96 = 3780;

struct DrawCase {
    const char* name;
    int dpi;
    bool picture; // always made a picture on the page
};

class TextDrawing : public ::testing::TestWithParam<DrawCase> {};

TEST_P(TextDrawing, InkLiesInTheLineBoxesAtTheObjectsCorner)
{
    // The rectangle is 200 by 80 pixels at 96 dpi. The text wraps at the 200, and the checks below
    // use only the corner and the width, so fitting the height does not disturb them.
    const CRect position(40, 30, 240, 110);
    CTextObject object(position);
    object.CreateEditControl(nullptr, position.left, position.top, position.Width(), position.Height(),
                             nullptr);
    object.GetEditCtrl()->StreamInRtf(
        "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red0\\green0\\blue160;}"
        "\\pard\\f0\\fs24 Lattica text drawn offscreen, wrapped at the object's width."
        "\\par\\pard\\qc\\b\\cf1 Centred bold\\par}");
    object.FitHeightToText(nullptr);
    if (GetParam().picture)
        object.SetRenderMode(CTextObject::kRenderPicture);
    const CRichTextEngine& e = *object.GetEditCtrl();
    // The long paragraph must wrap to at least two lines besides the centred one, or the box
    // checks would not cover wrapped text.
    ASSERT_GE(e.GetLineCount(), 3);

    const double scale = GetParam().dpi / 96.0;
    QImage image(qRound(300 * scale), qRound(180 * scale), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(kDotsPerMetre96 * scale));
    image.setDotsPerMeterY(qRound(kDotsPerMetre96 * scale));
    image.fill(Qt::white);
    {
        // The painter has a block of its own so that it ends before the image is saved and its
        // pixels are read.
        QPainter painter(&image);
        painter.scale(scale, scale);
        object.Draw(painter, nullptr, true);
    }
    if (const QString shots = ShotsFolder(); !shots.isEmpty())
        EXPECT_TRUE(image.save(
            QDir(shots).filePath(QStringLiteral("text-%1.png").arg(QLatin1String(GetParam().name)))));

    std::vector<QRect> boxes;
    for (int line = 0; line < e.GetLineCount(); ++line) {
        CRect box = e.LineBox(line);
        box.OffsetRect(position.TopLeft());
        // Each box is floored and widened so that at least one device pixel is spare on each side,
        // for glyph edges and rounding. At 300 dpi a left edge of 40 becomes 125, and the box
        // starts at 124.
        boxes.push_back(QRect(qFloor(box.left * scale) - 1, qFloor(box.top * scale) - 1,
                              qCeil(box.Width() * scale) + 3, qCeil(box.Height() * scale) + 3));
    }
    int ink = 0;
    int outside = 0;
    int smoothed = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == qRgb(255, 255, 255))
                continue;
            ++ink;
            // Smoothing blends the text colour with the white page, so a pixel that is neither
            // white, black nor the RTF's blue counts as a smoothed edge.
            if (p != qRgb(0, 0, 0) && p != qRgb(0, 0, 160))
                ++smoothed;
            if (std::none_of(boxes.begin(), boxes.end(), [&](const QRect& r) { return r.contains(x, y); }))
                ++outside;
        }
    }
    // Ink grows with the area: over 200 pixels at 96 dpi, over 1953 at 300. This also keeps a
    // blank image from passing the next check unnoticed.
    EXPECT_GT(ink, 200 * scale * scale);
    EXPECT_EQ(outside, 0);
    if (GetParam().picture)
        EXPECT_EQ(smoothed, 0);
    else
        EXPECT_GT(smoothed, ink / 10);
    // The centred line's ink is centred in the object.
    const CRect centred = e.LineBox(e.GetLineCount() - 1);
    // The line box is relative to the object, whose centre on the page is at 40 + 100 = 140.
    const int middle = position.left + (centred.left + centred.right) / 2;
    EXPECT_NEAR(middle, position.left + position.Width() / 2, 2);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, TextDrawing,
                         ::testing::Values(DrawCase{"screen", 96, false}, DrawCase{"print", 300, false},
                                           DrawCase{"screenPicture", 96, true},
                                           DrawCase{"printPicture", 300, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextDrawing, StoredObjectRealisesWhenDrawnAndFillsItsBackground)
{
    CTextObject source(CRect(0, 0, 100, 30));
    source.CreateEditControl(nullptr, 0, 0, 100, 30, nullptr);
    source.GetEditCtrl()->StreamInText(QStringLiteral("x"));
    source.SetFillColor(RGB(255, 255, 0));
    // The clone holds its text in stored form until it is drawn, which the two HasStoredText
    // checks show.
    auto copy = source.Clone(true);
    auto* text = static_cast<CTextObject*>(copy.get());
    ASSERT_TRUE(text->HasStoredText());
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    text->Draw(painter, nullptr, true);
    painter.end();
    EXPECT_FALSE(text->HasStoredText());
    // (90, 25) lies in the 100 by 30 object, well to the right of the one letter; (110, 35) lies
    // outside it and must keep the white.
    EXPECT_EQ(image.pixel(90, 25), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(110, 35), qRgb(255, 255, 255));
    // While edited, the editor shows the text: nothing is painted.
    text->StartEdit();
    QImage editing(120, 40, QImage::Format_RGB32);
    editing.fill(Qt::white);
    QPainter p2(&editing);
    text->Draw(p2, nullptr, true);
    p2.end();
    EXPECT_EQ(editing.pixel(90, 25), qRgb(255, 255, 255));
}

} // namespace
