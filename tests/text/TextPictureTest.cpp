// Text that HTML cannot show becomes a picture: which texts do, and the picture built
// without any view, read back with Qt's own decoder: the text's pixels as the object
// draws them, the key colour around the letters, the fill where there is one, and AREAs
// over the link words.
#include "documents/FolioDoc.h"
#include "objects/FolioObj.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"
#include "objects/HyperLink.h"
#include "objects/LinkMap.h"
#include "platform/ColorRef.h"
#include "platform/Exceptions.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test builds a text object from RTF through MakeText, then either asks NeedsGraphic for its
// answer or lets the object write its content and checks the result. Written and Drawn supply the
// two sides of the pixel tests: one decodes the image file left in the media folder, the other
// paints the same object on a page in memory and cuts out its rectangle, so that equal coordinates
// can be compared. The font table here steers many outcomes, since f2 declares no family while f1
// does. Its outer RTF group stays open, and whoever appends a body must close it.
const QByteArray kFonts = "{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}"
                          "{\\f2\\fnil Lattica Symbols;}{\\f3\\fdecor Comic Lattica;}}";

// Builds the object with no parent view. The edit control gets the same origin and size as the
// rectangle, and the height is fitted only after the RTF is in, because it depends on how the text
// wraps at the given width.
std::unique_ptr<CTextObject> MakeText(const QByteArray& body, int width = 300)
{
    auto text = std::make_unique<CTextObject>(CRect(20, 30, 20 + width, 70));
    text->CreateEditControl(nullptr, 20, 30, width, 40, nullptr);
    text->GetEditCtrl()->StreamInRtf(kFonts + body + "}");
    text->FitHeightToText(nullptr);
    return text;
}

// One row of the table: html32 is the answer expected from NeedsGraphic(false), html40 the one
// from NeedsGraphic(true).
struct NeedsCase {
    const char* name;
    const char* body;
    int renderMode;
    bool html32;
    bool html40;
};

class NeedsGraphicTable : public ::testing::TestWithParam<NeedsCase> {};

TEST_P(NeedsGraphicTable, AsExpected)
{
    const NeedsCase& c = GetParam();
    auto text = MakeText(c.body);
    text->SetRenderMode(c.renderMode);
    EXPECT_EQ(text->NeedsGraphic(false), c.html32) << c.name;
    EXPECT_EQ(text->NeedsGraphic(true), c.html40) << c.name;
}

// RTF gives font sizes in half points, so fs72 is 36 points, fs74 is 37 and fs80 is 40. The first
// two rows pin the limit: 36 points stays text, while a single 37 point character is enough for a
// picture on HTML 3.2. Size does not matter for HTML 4.0; a face without a family or render mode 2
// does, for both.
const NeedsCase kNeeds[] = {
    {"all36ptArial", "\\f1\\fs72 thirty-six points", 0, false, false},
    {"one37ptCharacter", "\\f1\\fs72 thirty\\fs74 -\\fs72 six", 0, true, false},
    {"faceWithoutFamily", "\\f2\\fs24 symbols", 0, true, true},
    {"decorativeFace", "\\f3\\fs24 decorative", 0, false, false},
    {"renderMode2", "\\f0\\fs20 plain", 2, true, true},
    // The last character counts too.
    {"largeLastLetter", "\\f1\\fs24 H\\fs80 i", 0, true, false},
    {"oneLargeCharacter", "\\f1\\fs80 X", 0, true, false},
    {"empty", "\\f1\\fs24 ", 0, false, false},
};

INSTANTIATE_TEST_SUITE_P(Texts, NeedsGraphicTable, ::testing::ValuesIn(kNeeds),
                         [](const auto& info) { return std::string(info.param.name); });

// Clone(false) gives an object that still holds its text in stored form, which the ASSERT
// confirms. The answer must nevertheless come from the fonts inside that text.
TEST(NeedsGraphic, AStoredTextIsRealisedFirst)
{
    auto text = MakeText("\\f2\\fs24 symbols");
    auto copy = text->Clone(false);
    auto* stored = dynamic_cast<CTextObject*>(copy.get());
    ASSERT_TRUE(stored && stored->HasStoredText());
    EXPECT_TRUE(stored->NeedsGraphic(true));
}

TEST(NeedsGraphic, FollowsTheFormatsTheRenderModeAndThePage)
{
    auto text = MakeText("\\f1\\fs24 plain");
    EXPECT_FALSE(text->NeedsGraphic(false));
    EXPECT_FALSE(text->NeedsGraphic(true));
    // Format changes, which the change report never hears of.
    CHARFORMAT large;
    // Only the size is marked as valid, so the face stays Arial. The height is in twips, 20 to a
    // point: 40 * 20 = 800.
    large.dwMask = CFM_SIZE;
    large.yHeight = 40 * 20;
    text->GetEditCtrl()->SetCharFormat(0, 1, large);
    EXPECT_TRUE(text->NeedsGraphic(false));
    EXPECT_FALSE(text->NeedsGraphic(true));
    CHARFORMAT symbols;
    // Family 0 says nothing about the kind of face, like the fnil entry of the font table. This is
    // what turns the HTML 4.0 answer as well.
    symbols.dwMask = CFM_FACE;
    symbols.szFaceName = QStringLiteral("Lattica Symbols");
    symbols.bPitchAndFamily = 0;
    text->GetEditCtrl()->SetCharFormat(2, 3, symbols);
    EXPECT_TRUE(text->NeedsGraphic(true));
    // Streaming in new text replaces both formatted ranges, so an answer remembered from before
    // would show up here as a wrong true.
    text->GetEditCtrl()->StreamInRtf(kFonts + "\\f1\\fs24 plain again}");
    EXPECT_FALSE(text->NeedsGraphic(false));
    // From here the text stays plain and only the render mode moves, there and back, so the answer
    // has to follow the mode in both directions.
    text->SetRenderMode(CTextObject::kRenderPicture);
    EXPECT_TRUE(text->NeedsGraphic(true));
    text->SetRenderMode(CTextObject::kRenderAuto);
    EXPECT_FALSE(text->NeedsGraphic(true));
}

class TextPicture : public ::testing::Test {
  protected:
    // The picture as the page's HTML 3.2 content writes it, read back by Qt.
    QImage Written(CTextObject& text, QByteArray* html = nullptr)
    {
        // The indent is state outside the stream, so it is reset to keep one test's output from
        // depending on what was written before.
        ResetHTMLIndent();
        CHTMLStream out;
        text.WriteHTML32Content(out, media.path(), QStringLiteral("m/"), 3);
        if (html)
            *html = out.Data();
        // Every file in the folder is counted, so a test must put nothing else into media before
        // calling this.
        const QStringList files = QDir(media.path()).entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1);
        // A null image goes back when nothing was written; the callers' size or null checks then
        // stop the test before any pixel is compared.
        if (files.isEmpty())
            return {};
        QImageReader reader(media.filePath(files.first()));
        QImage image = reader.read();
        EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
        // One fixed format, whatever the file used, lets the callers read transparency with qAlpha
        // and compare plain colour values.
        return image.convertToFormat(QImage::Format_ARGB32);
    }
    // The object drawn on a page of the key colour, cut to its rectangle.
    static QImage Drawn(CTextObject& text)
    {
        const CRect r = text.GetPosition();
        QImage page(r.right + 10, r.bottom + 10, QImage::Format_RGB32);
        // 3780 dots per metre is 96 dpi (3780 * 0.0254 = 96.01). Font sizes in points turn into
        // pixels through this value, so another one would change the letters and break the exact
        // comparison.
        page.setDotsPerMeterX(3780);
        page.setDotsPerMeterY(3780);
        // The page starts in the key colour, so letter edges blend with the same background as in
        // the picture.
        page.fill(ToQColor(text.GetTransparentColor()));
        {
            // The inner block ends the painter before the page's pixels are copied.
            QPainter painter(&page);
            text.Draw(painter, nullptr, true);
        }
        // Cutting at the object's rectangle moves its top left corner from (20, 30) on the page to
        // (0, 0), where the picture starts.
        return page.copy(r.ToQRect());
    }
    QTemporaryDir media;
};

TEST_F(TextPicture, WithoutFillIsTransparentAroundTheLettersAndShowsTheTextAsDrawn)
{
    // The f2 face makes this text need a picture; bold and a second paragraph put more than one
    // format and line into the comparison.
    auto text = MakeText("\\f2\\fs28 Picture {\\b text}\\par second line");
    const QImage picture = Written(*text);
    const QImage drawn = Drawn(*text);
    ASSERT_EQ(picture.size(), drawn.size());
    int ink = 0;
    int clear = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const QRgb d = drawn.pixel(x, y);
            // A transparent pixel must be white in the drawing, white being the key colour of an
            // object that was given no other. Any other pixel must match exactly, with no
            // tolerance.
            if (qAlpha(p) == 0) {
                // Only the key colour was left out.
                EXPECT_EQ(d, qRgb(255, 255, 255)) << x << "," << y;
                ++clear;
            } else {
                EXPECT_EQ(qRgb(qRed(p), qGreen(p), qBlue(p)), d) << x << "," << y;
                ++ink;
            }
        }
    // Without these counts a picture that is wholly transparent, or wholly opaque, could pass the
    // loop above.
    EXPECT_GT(ink, 100);
    EXPECT_GT(clear, ink);
}

TEST_F(TextPicture, OnAnHTML32PageLargeTextIsDrawnAsItsPicture)
{
    // Above 36 points: HTML text on an HTML 4.0 page, a keyed picture on an HTML 3.2 one.
    CFolioDoc page;
    page.SetSiteBuildsHTML32(true);
    // The raw pointer is taken before the move, because the page owns the object afterwards. It
    // stays valid only as long as the page does.
    auto made = MakeText("\\f1\\fs80 Large");
    CTextObject* text = made.get();
    page.AddObject(std::move(made));
    ASSERT_TRUE(text->NeedsGraphic(false));
    const QImage picture = Written(*text);
    const QImage drawn = Drawn(*text);
    ASSERT_EQ(picture.size(), drawn.size());
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            // Transparent pixels count as the white page behind them, so the comparison is of what
            // a reader would see.
            const QRgb shown = qAlpha(p) == 0 ? qRgb(255, 255, 255) : qRgb(qRed(p), qGreen(p), qBlue(p));
            differing += shown != drawn.pixel(x, y) ? 1 : 0;
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(TextPicture, FillShowsAndTheKeyColourIsTheObjects)
{
    auto text = MakeText("\\f2\\fs28 Filled");
    text->SetFillColor(RGB(200, 220, 255));
    // The key colour differs from the fill, so no pixel of the fill can be taken for the key and
    // dropped.
    text->SetTransparentColor(RGB(0, 255, 0));
    const QImage picture = Written(*text);
    ASSERT_FALSE(picture.isNull());
    int fill = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            EXPECT_NE(qAlpha(p), 0) << "a filled text covers its whole rectangle";
            fill += p == qRgb(200, 220, 255) ? 1 : 0;
        }
    // Letters cover far less than half of the rectangle, so the fill must win by a clear margin.
    EXPECT_GT(fill, picture.width() * picture.height() / 2);
}

TEST_F(TextPicture, AreasCoverTheLinkWords)
{
    // One link over a word, one over three lines.
    auto text = MakeText("\\f2\\fs24 one word linked and then a long link that runs over three lines of "
                         "this narrow text object here",
                         160);
    CRichTextEngine& e = *text->GetEditCtrl();
    const QString all = e.GetText();
    // Character positions serve as link ranges with an exclusive end: "word" starts at 4, so its
    // link runs from 4 to 8.
    const int word = static_cast<int>(all.indexOf(QStringLiteral("word")));
    const int longStart = static_cast<int>(all.indexOf(QStringLiteral("long")));
    const int longEnd = static_cast<int>(all.indexOf(QStringLiteral("narrow")));
    // A difference of 2 between line numbers means the range touches at least three lines.
    // Wrapping depends on the fonts at hand, so this is checked before the outline is.
    ASSERT_GE(e.LineFromChar(longEnd) - e.LineFromChar(longStart), 2);
    auto url = [](const char* u) {
        auto l = std::make_unique<CHyperLink>();
        l->SetURL(QLatin1String(u));
        return l;
    };
    text->GetLinkMgr()->AddLinkRange(word, word + 4, url("http://one/"), false);
    text->GetLinkMgr()->AddLinkRange(longStart, longEnd, url("http://three/"), false);

    QByteArray html;
    Written(*text, &html);
    const QString page = QString::fromLatin1(html);
    EXPECT_TRUE(page.contains(QStringLiteral("USEMAP=\"#"))) << html.toStdString();
    const QRegularExpression rect(QStringLiteral(
        "<AREA SHAPE=\"RECT\" COORDS=\"(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)\" HREF=\"http://one/\""));
    const QRegularExpressionMatch m = rect.match(page);
    ASSERT_TRUE(m.hasMatch()) << html.toStdString();
    const CRect box = text->GetRangeRect(word, word + 4);
    EXPECT_LE(m.captured(1).toInt(), box.left);
    EXPECT_LE(m.captured(2).toInt(), box.top);
    // The right and bottom of a CRect lie one past the last pixel. A box with right 50 ends at
    // pixel 49, so an AREA that names 49 still covers it.
    EXPECT_GE(m.captured(3).toInt(), box.right - 1);
    EXPECT_GE(m.captured(4).toInt(), box.bottom - 1);
    const QRegularExpression poly(
        QStringLiteral("<AREA SHAPE=\"POLYGON\" COORDS=\"([-0-9,]+)\" HREF=\"http://three/\""));
    const QRegularExpressionMatch pm = poly.match(page);
    ASSERT_TRUE(pm.hasMatch()) << html.toStdString();
    // The list alternates x and y. A plain rectangle has four corners, or 8 numbers; an outline
    // that steps between lines of different extent needs at least six corners, hence 12.
    const QStringList numbers = pm.captured(1).split(u',');
    // One outline around the three lines' boxes.
    ASSERT_GE(numbers.size(), 2 * 6);
    // The bounds start as an empty rectangle at the first point and grow with each further one,
    // giving the box around the whole polygon.
    CRect outline(numbers[0].toInt(), numbers[1].toInt(), numbers[0].toInt(), numbers[1].toInt());
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2) {
        outline.left = std::min(outline.left, numbers[i].toInt());
        outline.right = std::max(outline.right, numbers[i].toInt());
        outline.top = std::min(outline.top, numbers[i + 1].toInt());
        outline.bottom = std::max(outline.bottom, numbers[i + 1].toInt());
    }
    // Only the outer bounds are compared, so the exact path of the outline between the lines is
    // left open.
    const CRect covered = text->GetRangeRect(longStart, longEnd);
    EXPECT_LE(outline.left, covered.left);
    EXPECT_LE(outline.top, covered.top);
    EXPECT_GE(outline.right, covered.right - 1);
    EXPECT_GE(outline.bottom, covered.bottom - 1);
}

// The clone still has its stored text when the picture is asked for, and the test gives it neither
// an edit control nor a view. The result must take over position and key colour, with transparency
// switched on.
TEST_F(TextPicture, IsMadeWithoutAnyViewForATextThatWasNeverShown)
{
    auto source = MakeText("\\f2\\fs24 stored");
    auto copy = source->Clone(false);
    auto* stored = dynamic_cast<CTextObject*>(copy.get());
    ASSERT_TRUE(stored && stored->HasStoredText());
    std::unique_ptr<CFolioObj> picture = stored->GetAsGraphic();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetPosition(), stored->GetPosition());
    EXPECT_EQ(picture->GetTransparencyMode(), 1);
    EXPECT_EQ(picture->GetTransparentColor(), stored->GetTransparentColor());
}

TEST_F(TextPicture, LargerThanAnyPictureIsNoPictureAndOutOfMemoryOnABuiltPage)
{
    // Wider than any picture may be, in a face that HTML cannot show.
    auto text = MakeText("\\f2\\fs24 wide");
    // The rectangle alone makes the picture 20000 pixels wide; the text itself stays short.
    text->MoveTo(CRect(0, 0, 20000, 40));
    std::unique_ptr<CFolioObj> picture;
    // Asking for the picture reports failure by a null pointer, while writing the page throws, so
    // callers of the two need different handling.
    EXPECT_NO_THROW(picture = text->GetAsGraphic());
    EXPECT_FALSE(picture);
    ResetHTMLIndent();
    CHTMLStream out;
    EXPECT_THROW(text->WriteHTML32Content(out, media.path(), QStringLiteral("m/"), 3), CMemoryException);
    EXPECT_THROW(text->WriteHTML40Content(out, media.path(), QStringLiteral("m/"), 3), CMemoryException);
    // Neither failed write may leave a partial file behind.
    EXPECT_TRUE(QDir(media.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
