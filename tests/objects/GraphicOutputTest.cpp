// The picture in built pages: the web image file of each form (decoded by Qt's readers,
// not ours), its size and transparent pixels, the IMG tag, and the picture's answers on
// links, drops, hue, pasting and dragging out of a gallery.
#include "GraphicTestSupport.h"

#include "documents/FolioDoc.h"
#include "imaging/LeadBitmap.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"
#include "objects/HyperLink.h"
#include "objects/TransferServices.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace graphic_test;
using folio_test::CFakePageSite;

namespace {

constexpr QRgb kKey = kWhite;
// One step below white in every channel, and so the hardest colour to tell from the key: a nearest
// match would take it for white.
constexpr QRgb kNearKey = 0xFFFEFEFE;

// A 40 x 30 photograph: a gradient of more than 256 colours, with its top-left 10 x 10
// corner in the key colour (white).
QRgb Photo(int x, int y)
{
    // Outside the corner red and green alone tell all pixels apart, which gives 1100 colours
    // besides the key. The largest values are 39 * 6 = 234, 29 * 8 = 232 and 68 * 3 = 204, so the
    // gradient does not reach white and the corner holds the only key pixels.
    if (x < 10 && y < 10)
        return kKey;
    return qRgb(x * 6, y * 8, (x + y) * 3);
}

// The alpha of a picture whose left column is clear, its middle one half transparent and
// its right one opaque.
int StripAlpha(int x, int)
{
    // 128 lies just above the middle, so it is the lowest alpha that must still count as visible
    // where a form has nothing but clear and opaque pixels.
    return x == 0 ? 0 : (x == 1 ? 128 : 255);
}

// A palette picture of red, green, blue and, in its left column, either the key colour or
// a visible colour one step from it.
std::unique_ptr<CLeadBitmap> PalettePicture(QRgb leftColumn, int bpp = 8)
{
    // Four colours at most, so the same picture also fits a 4-bit palette. With the key on the
    // left, exactly the six pixels of column 0 may become transparent.
    return MakeBitmap(8, 6, bpp, [leftColumn](int x, int y) {
        if (x == 0)
            return leftColumn;
        return y % 3 == 0 ? kRed : (y % 3 == 1 ? kGreen : kBlue);
    });
}

// What Qt's own reader makes of a written file.
struct Decoded {
    QByteArray format;
    QImage image;
};

// A file that cannot be read gives a null image. TransparentPixels returns an empty list for that
// as well, so a test that expects no transparent pixels must also check the size or a pixel.
Decoded Decode(const QString& path)
{
    QImageReader reader(path);
    Decoded d;
    d.format = reader.format();
    d.image = reader.read();
    return d;
}

// The pixels whose alpha is 0, as "x,y" texts.
QStringList TransparentPixels(const QImage& image)
{
    QStringList list;
    // In this format palette pictures and pictures without alpha can be asked in the same way; the
    // latter come out opaque. The list runs row by row, as in Square, so the two can be compared
    // directly.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) == 0)
                list << QStringLiteral("%1,%2").arg(x).arg(y);
    return list;
}

int DistinctColours(const QImage& image)
{
    // The alpha is part of the value, so a clear pixel and an opaque one of the same colour count
    // as two. The limit of 256 thus includes the transparent entry.
    QSet<QRgb> colours;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            colours.insert(argb.pixel(x, y));
    return static_cast<int>(colours.size());
}

// The texts TransparentPixels gives when exactly the top-left width x height pixels are clear;
// Square(10, 10) has 100 entries, from "0,0" to "9,9".
QStringList Square(int width, int height)
{
    QStringList list;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            list << QStringLiteral("%1,%2").arg(x).arg(y);
    return list;
}

// A page that belongs to a fake site, and a folder for the files it writes. A test steers the
// written form through site.png and the page's collection flag. The page is declared after the
// site and so is destroyed first, while the site it refers to still exists.
class GraphicOutputTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        page.SetWebSiteDoc(&site);
    }
    // The HTML indentation is shared by the whole program, so a test that left it changed would
    // shift the lines another test expects.
    void TearDown() override { ResetHTMLIndent(); }

    // A picture on the page, transparent (key white) or not.
    CGraphicObject& Place(std::unique_ptr<CLeadBitmap> bitmap, bool transparent)
    {
        auto owned = MakePicture(std::move(bitmap));
        owned->SetTransparencyMode(transparent ? 1 : 0);
        // The key is set on opaque pictures too, which shows that the mode alone decides whether
        // white pixels become transparent.
        owned->SetTransparentColor(RGB(255, 255, 255));
        // Taken before the pointer is moved away. The page owns the object from then on, and the
        // reference must not be used after RemoveObject.
        CGraphicObject& object = *owned;
        page.AddObject(std::move(owned));
        return object;
    }

    QString folderPath() const { return folder.path(); }

    QTemporaryDir folder;
    CFakePageSite site;
    CFolioDoc page;
};

TEST_F(GraphicOutputTest, EachPictureGetsTheFormOfTheFirstCaseThatApplies)
{
    struct Case {
        const char* what;
        // A function and not a bitmap, because the object takes the bitmap over: the loop calls it
        // once for the picture and again to compare the depth afterwards.
        std::function<std::unique_ptr<CLeadBitmap>()> picture;
        bool transparent;
        bool collection;
        bool sitePng;
        const char* name;
        QByteArray format;
        QStringList transparentPixels;
        bool indexed;       // a palette of 256 colours at most
        bool alpha = false; // the alpha channel of StripAlpha kept as it is
    };
    auto photo = [] { return MakeBitmap(40, 30, 24, Photo); };
    auto photo16 = [] { return MakeBitmap(40, 30, 16, Photo); };
    auto keyed8 = [] { return PalettePicture(kKey); };
    auto withAlpha = [] { return AlphaBitmap(3, 2, StripAlpha); };
    const QStringList clearColumn = {"0,0", "0,1"};
    // Taken together, the cases give this order. In a collection the file is a PNG without keyed
    // pixels. Elsewhere a transparent picture is reduced to a palette and becomes GIF or PNG, as
    // the site asks. An opaque picture with alpha needs PNG; an opaque palette picture follows the
    // site, and any other opaque picture becomes JPEG even on a PNG site.
    const std::vector<Case> cases = {
        {"opaque photograph", photo, false, false, false, "GOIM0003.JPG", "jpeg", {}, false},
        {"opaque photograph, PNG site", photo, false, false, true, "GOIM0003.JPG", "jpeg", {}, false},
        {"opaque 16-bit picture", photo16, false, false, false, "GOIM0003.JPG", "jpeg", {}, false},
        {"opaque 32-bit picture",
         [] { return MakeBitmap(40, 30, 32, Photo); },
         false,
         false,
         false,
         "GOIM0003.JPG",
         "jpeg",
         {},
         false},
        {"transparent 32-bit picture, PNG site", [] { return MakeBitmap(40, 30, 32, Photo); }, true, false,
         true, "GOIM0003.PNG", "png", Square(10, 10), true},
        {"transparent photograph", photo, true, false, false, "GOIM0003.GIF", "gif", Square(10, 10), true},
        {"transparent photograph, PNG site", photo, true, false, true, "GOIM0003.PNG", "png", Square(10, 10),
         true},
        {"opaque palette picture", keyed8, false, false, false, "GOIM0003.GIF", "gif", {}, true},
        {"opaque palette picture, PNG site", keyed8, false, false, true, "GOIM0003.PNG", "png", {}, true},
        {"transparent palette picture", keyed8, true, false, false, "GOIM0003.GIF", "gif",
         QStringList{"0,0", "0,1", "0,2", "0,3", "0,4", "0,5"}, true},
        {"transparent 4-bit picture, PNG site", [] { return PalettePicture(kKey, 4); }, true, false, true,
         "GOIM0003.PNG", "png", QStringList{"0,0", "0,1", "0,2", "0,3", "0,4", "0,5"}, true},
        {"transparent photograph in a collection",
         photo,
         true,
         true,
         false,
         "GOIM0003.PNG",
         "png",
         {},
         false},
        {"transparent palette picture in a collection",
         keyed8,
         true,
         true,
         true,
         "GOIM0003.PNG",
         "png",
         {},
         true},
        // Only PNG carries an alpha channel as it is.
        {"opaque picture with alpha", withAlpha, false, false, false, "GOIM0003.PNG", "png", clearColumn,
         false, true},
        {"opaque picture with alpha, PNG site", withAlpha, false, false, true, "GOIM0003.PNG", "png",
         clearColumn, false, true},
        {"transparent picture with alpha in a collection", withAlpha, true, true, false, "GOIM0003.PNG",
         "png", clearColumn, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page and the site serve all cases, so both settings are made anew each time and not
        // left over from the case before.
        page.SetCollectionFlag(c.collection ? 1 : 0);
        site.png = c.sitePng;
        std::unique_ptr<CLeadBitmap> bitmap = c.picture();
        // Read before the bitmap is moved into the object; afterwards the pointer is empty.
        const int width = bitmap->Width();
        const int height = bitmap->Height();
        CGraphicObject& object = Place(std::move(bitmap), c.transparent);
        QString path = folderPath();
        QString name = object.MakeImageFileName(3);
        // Both texts go in and come out: path enters as the folder and returns as the full file
        // name, name enters without an extension and returns with the one of the chosen form. They
        // must be set again before another call.
        object.WriteImageFiles(path, name, true);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        EXPECT_EQ(path, QDir(folderPath()).filePath(QString::fromLatin1(c.name)));

        const Decoded d = Decode(path);
        EXPECT_EQ(d.format, c.format);
        ASSERT_FALSE(d.image.isNull());
        EXPECT_EQ(d.image.size(), QSize(width, height));
        EXPECT_EQ(TransparentPixels(d.image), c.transparentPixels);
        if (c.indexed) {
            EXPECT_LE(DistinctColours(d.image), 256);
            // For PNG, Qt hands back a palette image, so the palette itself can be checked. Its
            // GIF reader does not, which leaves the count of colours as the test for both.
            if (c.format == "png")
                EXPECT_EQ(d.image.format(), QImage::Format_Indexed8);
        } else if (c.alpha) {
            ASSERT_TRUE(d.image.hasAlphaChannel());
            const QImage argb = d.image.convertToFormat(QImage::Format_ARGB32);
            // All three levels must come back exactly: 0, 128 and 255. Writing the picture as
            // keyed would turn the 128 into fully clear or fully opaque.
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(qAlpha(argb.pixel(x, 1)), StripAlpha(x, 1)) << x;
            EXPECT_EQ(argb.pixel(2, 0), kRed);
        } else {
            EXPECT_FALSE(d.image.hasAlphaChannel());
        }
        // The picture itself is not changed by writing it.
        EXPECT_EQ(object.GetBitsPerPixel(), c.picture()->BitsPerPixel());
        page.RemoveObject(&object);
    }
}

TEST_F(GraphicOutputTest, ExactlyThePixelsOfTheKeyColourAreTransparent)
{
    // The picture shows a near-white column but no white: a nearest match would make that
    // visible column vanish.
    for (const bool sitePng : {false, true}) {
        SCOPED_TRACE(sitePng);
        site.png = sitePng;
        CGraphicObject& object = Place(PalettePicture(kNearKey), true);
        QString path = folderPath();
        QString name = object.MakeImageFileName(5);
        object.WriteImageFiles(path, name, false);
        const Decoded d = Decode(path);
        EXPECT_EQ(d.format, sitePng ? QByteArray("png") : QByteArray("gif"));
        EXPECT_EQ(TransparentPixels(d.image), QStringList());
        // The colour has to survive as well: 254 in each channel and not the white of the key. The
        // alpha is added so that the comparison is about the colour alone.
        EXPECT_EQ(d.image.pixel(0, 0) | 0xFF000000u, kNearKey);
        page.RemoveObject(&object);
    }

    // Every pixel of the key colour is transparent, whichever of its entries it uses.
    for (const bool sitePng : {false, true}) {
        SCOPED_TRACE(sitePng);
        site.png = sitePng;
        QImage indexed(3, 2, QImage::Format_Indexed8);
        // Entries 0 and 2 are both white and entry 1 is red; the rest is filled with black. The
        // rows 0, 1, 2 and 2, 1, 0 then put white at x = 0 and x = 2, through either entry. GIF
        // can name just one transparent entry, so the pixels of the other have to be moved to it.
        QList<QRgb> table{kKey, kRed, kKey};
        table.resize(256, qRgb(0, 0, 0));
        indexed.setColorTable(table);
        const uchar rows[2][3] = {{0, 1, 2}, {2, 1, 0}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                indexed.setPixel(x, y, rows[y][x]);
        auto bitmap = std::make_unique<CLeadBitmap>();
        ASSERT_EQ(bitmap->FromImage(indexed, 8), CLeadBitmap::kSuccess);
        CGraphicObject& object = Place(std::move(bitmap), true);
        QString path = folderPath();
        QString name = QStringLiteral("TWOKEYS");
        object.WriteImageFiles(path, name, false);
        EXPECT_EQ(TransparentPixels(Decode(path).image), (QStringList{"0,0", "2,0", "0,1", "2,1"}));
        page.RemoveObject(&object);
    }

    // A photograph reduced to a palette keeps an exact entry for its key.
    CGraphicObject& photo = Place(MakeBitmap(40, 30, 24, Photo), true);
    site.png = false;
    QString path = folderPath();
    QString name = QStringLiteral("KEYED");
    photo.WriteImageFiles(path, name, false);
    EXPECT_EQ(TransparentPixels(Decode(path).image), Square(10, 10));
}

TEST_F(GraphicOutputTest, APictureShownSmallerIsWrittenAtItsShownSize)
{
    struct Case {
        CRect shown;
        bool scale;
        bool collection;
        QSize written;
    };
    // Areas are compared, not sides. 200 x 50 is 10000, the same as 100 x 100, so the picture is
    // written at its own size; 150 x 60 is 9000, so it is written at that size, although it is
    // wider than the original. Larger rectangles, a false scale argument and collections leave the
    // size alone.
    const Case cases[] = {
        {CRect(0, 0, 50, 50), true, false, QSize(50, 50)},
        {CRect(0, 0, 200, 50), true, false, QSize(100, 100)}, // the same area is not smaller
        {CRect(0, 0, 150, 60), true, false, QSize(150, 60)},  // a smaller area, wider
        {CRect(0, 0, 200, 200), true, false, QSize(100, 100)},
        {CRect(0, 0, 50, 50), false, false, QSize(100, 100)},
        {CRect(0, 0, 50, 50), true, true, QSize(100, 100)},
        {CRect(50, 50, 0, 0), true, false, QSize(50, 50)}, // stored reversed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shown.Width() << "x" << c.shown.Height() << " scale " << c.scale
                                        << " collection " << c.collection);
        page.SetCollectionFlag(c.collection ? 1 : 0);
        CGraphicObject& object = Place(SolidBitmap(100, 100, kBlue), false);
        // Moved after it was placed, because taking a picture fits the object to it and would undo
        // a rectangle set earlier.
        object.MoveTo(c.shown);
        QString path = folderPath();
        QString name = QStringLiteral("SCALED");
        object.WriteImageFiles(path, name, c.scale);
        EXPECT_EQ(Decode(path).image.size(), c.written);
        page.RemoveObject(&object);
    }
}

TEST_F(GraphicOutputTest, WritingReplacesAnOldFileAndFailuresThrow)
{
    CGraphicObject& object = Place(SolidBitmap(4, 4, kRed), false);
    const QString target = QDir(folderPath()).filePath(QStringLiteral("GOIM0001.JPG"));
    {
        // The inner block closes the old file before the writer has to replace it; an open file
        // may be locked or still have its bytes in a buffer.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
    }
    QString path = folderPath();
    QString name = QStringLiteral("GOIM0001");
    object.WriteImageFiles(path, name, false);
    EXPECT_EQ(Decode(target).format, QByteArray("jpeg"));

    // A folder of the file's name cannot be removed: the writer fails.
    ASSERT_TRUE(QDir(folderPath()).mkpath(QStringLiteral("GOIM0002.JPG/inside")));
    // The call before has put the full file path and the finished name into these two, so both are
    // set again for each attempt.
    path = folderPath();
    name = QStringLiteral("GOIM0002");
    EXPECT_THROW(object.WriteImageFiles(path, name, false), CFileException);

    path = QDir(folderPath()).filePath(QStringLiteral("missing"));
    name = QStringLiteral("GOIM0003");
    EXPECT_THROW(object.WriteImageFiles(path, name, false), CFileException);

    CGraphicObject empty(CRect(0, 0, 10, 10));
    path = folderPath();
    name = QStringLiteral("GOIM0004");
    // An object without a picture is reported by another exception type than a file that cannot be
    // written, so a caller that catches CFileException alone does not see this one.
    EXPECT_THROW(empty.WriteImageFiles(path, name, false), CMemoryException);
}

// A page whose pictures carrying an active link get a border, as a page archive says so.
void LoadBorderedPage(CFolioDoc& page)
{
    // Saves a fresh page, changes one byte of the archive and loads the result into the caller's
    // page, so the flag arrives the way it does from a stored page.
    CFolioDoc source;
    CArchive store(CArchive::store, {}, &source);
    source.Serialize(store);
    QByteArray bytes = store.TakeBuffer();
    // Version, name, collection flag, title, three sizes, auto-resize, two colours: then
    // the border flag.
    const int offset = 4 + 1 + static_cast<int>(source.GetPageName().size()) + 4 + 1 +
                       static_cast<int>(source.GetTitleText().size()) + 24 + 4 + 8;
    bytes[offset] = 1;
    CArchive load(CArchive::load, bytes, &page);
    page.Serialize(load);
}

TEST_F(GraphicOutputTest, TheImgTagNamesTheWrittenFile)
{
    CGraphicObject& object = Place(MakeBitmap(40, 30, 24, Photo), false);
    // Shown at 20 x 15, which is 300 pixels against 1200 of the picture, so the file is written
    // smaller. WIDTH and HEIGHT in the tag and the size of the file must then agree.
    object.MoveTo(CRect(10, 20, 30, 35));
    // The expected text begins at the left margin and indents the IMG line by two spaces, so the
    // shared indentation has to start from zero.
    ResetHTMLIndent();
    CHTMLStream out;
    // The number 3 makes the file name GOIM0003, and the last argument becomes the z-index. The
    // folder says where the file goes, the prefix "Home/" how the page refers to it; they are
    // independent of each other.
    object.WriteHTML40(out, folderPath(), QStringLiteral("Home/"), 3, 0);
    EXPECT_EQ(out.Data(), QByteArray("<DIV ID=\"") + object.GetName().toLatin1() +
                              "\" STYLE=\"position:absolute; top:20px; left:10px; width:20px; height:15px; "
                              "z-index:0;\">\r\n"
                              "  <IMG SRC=\"Home/GOIM0003.JPG\" WIDTH=20 HEIGHT=15 BORDER=0>\r\n"
                              "</DIV>\r\n");
    EXPECT_EQ(Decode(QDir(folderPath()).filePath(QStringLiteral("GOIM0003.JPG"))).image.size(),
              QSize(20, 15));

    struct Case {
        const char* what;
        std::function<void(CGraphicObject&)> setUp;
        bool borderedPage;
        QByteArray line;
    };
    // The alt text is escaped, while the user's attributes go into the tag as they were typed,
    // quotes included. BORDER=1 needs both the page's flag and a link that is enabled; either one
    // alone gives 0.
    const std::vector<Case> cases = {
        {"alt text and the user's attributes",
         [](CGraphicObject& o) {
             o.SetAltText(QStringLiteral("A \"big\" <cat>"));
             o.SetHTMLInside(QStringLiteral("onload=\"x()\""));
         },
         false,
         "<IMG SRC=\"m/GOIM0007.JPG\" WIDTH=20 HEIGHT=15 BORDER=0 ALT=\"A &quot;big&quot; &lt;cat&gt;\" "
         "onload=\"x()\">\r\n"},
        {"linked picture on a page without borders",
         [](CGraphicObject& o) {
             auto link = std::make_unique<CHyperLink>();
             link->SetURL(QStringLiteral("http://example.com/"));
             o.SetLink(std::move(link));
         },
         false, "<IMG SRC=\"m/GOIM0007.JPG\" WIDTH=20 HEIGHT=15 BORDER=0>\r\n"},
        {"linked picture on a page with borders",
         [](CGraphicObject& o) {
             auto link = std::make_unique<CHyperLink>();
             link->SetURL(QStringLiteral("http://example.com/"));
             o.SetLink(std::move(link));
         },
         true, "<IMG SRC=\"m/GOIM0007.JPG\" WIDTH=20 HEIGHT=15 BORDER=1>\r\n"},
        {"disabled link on a page with borders",
         [](CGraphicObject& o) {
             auto link = std::make_unique<CHyperLink>();
             link->SetURL(QStringLiteral("http://example.com/"));
             o.SetLink(std::move(link));
             o.SetLinkEnabled(0);
         },
         true, "<IMG SRC=\"m/GOIM0007.JPG\" WIDTH=20 HEIGHT=15 BORDER=0>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFolioDoc other;
        if (c.borderedPage)
            LoadBorderedPage(other);
        // Stops here if the patched byte was not the border flag, since the BORDER values below
        // would then prove nothing.
        ASSERT_EQ(other.GetBorderOnLinkedPictures(), c.borderedPage);
        auto owned = MakePicture(MakeBitmap(40, 30, 24, Photo));
        owned->MoveTo(CRect(10, 20, 30, 35));
        c.setUp(*owned);
        CGraphicObject& o = *owned;
        other.AddObject(std::move(owned));
        // Both HTML versions place the picture differently but share this tag, so the same line is
        // expected. The indentation is reset in between, because the first writer may have moved
        // it.
        for (const bool html40 : {true, false}) {
            ResetHTMLIndent();
            CHTMLStream line;
            if (html40)
                o.WriteHTML40Content(line, folderPath(), QStringLiteral("m/"), 7);
            else
                o.WriteHTML32Content(line, folderPath(), QStringLiteral("m/"), 7);
            EXPECT_EQ(line.Data(), c.line);
        }
    }
}

TEST_F(GraphicOutputTest, TheBackgroundWritesItsPictureAtItsOwnSizeInTheFormTheSiteAsks)
{
    struct Case {
        int bpp;
        bool sitePng;
        const char* attribute;
        QByteArray format;
    };
    const Case cases[] = {
        {8, false, " BACKGROUND=\"media/BKIM0000.GIF\"", "gif"},
        {8, true, " BACKGROUND=\"media/BKIM0000.PNG\"", "png"},
        {24, true, " BACKGROUND=\"media/BKIM0000.JPG\"", "jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        site.png = c.sitePng;
        // The background belongs to the page and is reused by every case; the new picture replaces
        // the one before.
        CBackgroundObject& background = page.GetBackground();
        // A transparent picture is taken as opaque; the page is smaller than the tile.
        auto bitmap = MakeBitmap(100, 100, c.bpp, [](int x, int) { return x < 50 ? kKey : kRed; });
        bitmap->SetTransparent(true);
        bitmap->SetTransparentColor(RGB(255, 255, 255));
        ASSERT_EQ(background.SetImage(std::move(bitmap)), CGraphicObject::kSuccess);
        // An ordinary picture shown at 50 x 50 would be written at that size. A background repeats
        // over the page, so a smaller file would change the pattern; it must stay 100 x 100.
        background.MoveTo(CRect(0, 0, 50, 50));
        for (const bool html40 : {false, true}) {
            ResetHTMLIndent();
            CHTMLStream out;
            if (html40)
                background.WriteHTML40(out, folderPath(), QStringLiteral("media/"), 0, 0);
            else
                background.WriteHTML32(out, folderPath(), QStringLiteral("media/"), 0);
            // The background gives just an attribute with a space in front, without a tag or a
            // line end, so that it can be put inside a tag its caller writes.
            EXPECT_EQ(out.Data(), QByteArray(c.attribute));
        }
        // Takes what follows the slash and drops the closing quote: BKIM0000.GIF" becomes
        // BKIM0000.GIF.
        const QString file = QString::fromLatin1(c.attribute).section(QLatin1Char('/'), 1).chopped(1);
        const Decoded d = Decode(QDir(folderPath()).filePath(file));
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.image.size(), QSize(100, 100));
        EXPECT_EQ(TransparentPixels(d.image), QStringList());
    }
}

TEST(GraphicAnswersTest, LinksCountWhenTheyLeadSomewhere)
{
    struct Case {
        bool link;
        const char* url;
        int enabled;
        bool countDisabled;
        int answer;
    };
    // countDisabled brings back a link that is switched off, but not one with an empty address:
    // that counts as none whatever the other settings are.
    const Case cases[] = {
        {false, "", 1, true, 0},
        {true, "http://example.com/", 1, false, 1},
        {true, "http://example.com/", 0, false, 0},
        {true, "http://example.com/", 0, true, 1},
        {true, "", 1, true, 0}, // a link to nowhere
    };
    for (const Case& c : cases) {
        CGraphicObject object(CRect(0, 0, 10, 10));
        if (c.link) {
            auto link = std::make_unique<CHyperLink>();
            link->SetURL(QString::fromLatin1(c.url));
            object.SetLink(std::move(link));
        }
        object.SetLinkEnabled(c.enabled);
        EXPECT_EQ(object.HasHyperlinks(c.countDisabled), c.answer) << c.url << " " << c.enabled;
    }
}

TEST(GraphicAnswersTest, PicturesTakeFilesFormatsTemplatesAndSpecialItems)
{
    CGraphicObject object(CRect(0, 0, 10, 10));
    // Goes over all kinds from 0 to 10, so the test also fails when one that must be refused is
    // accepted.
    for (int kind = 0; kind <= 10; ++kind)
        EXPECT_EQ(object.CanAcceptDrop(kind), kind == 3 || kind == 4 || kind == 5 || kind == 7) << kind;
}

TEST(GraphicAnswersTest, AHueChangeTurnsTheColoursAndZeroChangesNothing)
{
    auto object = MakePicture(SolidBitmap(4, 4, kRed));
    const QByteArray before = DibBytes(*object);
    object->ChangeHue(0);
    EXPECT_EQ(DibBytes(*object), before);

    object->ChangeHue(120);
    CLeadBitmap pixels;
    HGLOBAL dib = object->GetDIB();
    ASSERT_TRUE(dib);
    ASSERT_EQ(pixels.FromDIB(*dib), CLeadBitmap::kSuccess);
    const QColor colour = ToQColor(pixels.GetPixelColor(0, 0));
    // Red has hue 0, so a turn of 120 degrees gives green. The tolerance of 2 leaves room for
    // rounding on the way through the 8-bit channels and back.
    EXPECT_NEAR(colour.hue(), 120, 2);
    EXPECT_EQ(object->GetNaturalSize(), CSize(4, 4));

    // A turn and a half lands where half a turn does.
    auto again = MakePicture(SolidBitmap(4, 4, kRed));
    auto half = MakePicture(SolidBitmap(4, 4, kRed));
    // 540 is 360 + 180, so the full turn has to drop out, and the results must agree to the byte
    // and not just nearly.
    again->ChangeHue(540);
    half->ChangeHue(180);
    EXPECT_EQ(DibBytes(*again), DibBytes(*half));

    CGraphicObject empty(CRect(0, 0, 5, 5));
    empty.ChangeHue(90);
    EXPECT_FALSE(empty.HasImage());
}

QByteArray BmpFile(const CLeadBitmap& bitmap)
{
    int status = 0;
    QByteArray bytes = bitmap.SaveToBytes(CLeadBitmap::kFormatBmp, 0, 0, &status);
    EXPECT_EQ(status, CLeadBitmap::kSuccess);
    return bytes;
}

TEST(GraphicAnswersTest, APictureIsPastedFromTheBmpFormFirstThenFromAnImage)
{
    struct Case {
        const char* what;
        std::function<void(QMimeData&)> offer;
        bool canPaste;
        bool pasted;
        QSize size;
    };
    const QByteArray bmp = BmpFile(*SolidBitmap(6, 3, kGreen, 8));
    // Every offer has a size of its own, so the size tells which form was used: 6 x 3 for the BMP,
    // 5 x 7 for the image. The packed DIB is the same file without its 14-byte file header. The
    // damaged data needs an explicit length, because a zero byte lies inside it.
    const std::vector<Case> cases = {
        {"nothing", [](QMimeData&) {}, false, false, QSize()},
        {"text", [](QMimeData& d) { d.setText(QStringLiteral("hello")); }, false, false, QSize()},
        {"a BMP file", [&bmp](QMimeData& d) { d.setData(QStringLiteral("image/bmp"), bmp); }, true, true,
         QSize(6, 3)},
        {"a packed DIB", [&bmp](QMimeData& d) { d.setData(QStringLiteral("image/bmp"), bmp.mid(14)); }, true,
         true, QSize(6, 3)},
        {"an image", [](QMimeData& d) { d.setImageData(QImage(5, 7, QImage::Format_RGB32)); }, true, true,
         QSize(5, 7)},
        {"both, the BMP form wins",
         [&bmp](QMimeData& d) {
             d.setImageData(QImage(5, 7, QImage::Format_RGB32));
             d.setData(QStringLiteral("image/bmp"), bmp);
         },
         true, true, QSize(6, 3)},
        {"a damaged BMP file",
         [](QMimeData& d) { d.setData(QStringLiteral("image/bmp"), QByteArray("BM\x10\x00garbage", 11)); },
         true, false, QSize()},
        {"an empty BMP form", [](QMimeData& d) { d.setData(QStringLiteral("image/bmp"), QByteArray()); },
         true, false, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        c.offer(data);
        // CanPaste looks at which forms are offered and not at their bytes, so it says yes to
        // damaged or empty BMP data that PasteFrom then fails to read.
        EXPECT_EQ(CGraphicObject::CanPaste(&data), c.canPaste);
        auto object = MakePicture(SolidBitmap(2, 2, kRed));
        EXPECT_EQ(object->PasteFrom(&data), c.pasted);
        if (c.pasted) {
            EXPECT_EQ(object->GetNaturalSize(), CSize(c.size.width(), c.size.height()));
        } else if (c.canPaste) {
            // A form that was offered but could not be read costs the object its old picture;
            // PasteFrom does not put it back.
            EXPECT_FALSE(object->HasImage());
        }
    }
    EXPECT_FALSE(CGraphicObject::CanPaste(nullptr));
}

// Records which makers were asked, with what; the makers named in `succeed` make a source.
class CRecordingMakers : public transfer_services::IDataSourceMakers {
  public:
    int GetTabContentKind(const CBrowserTabInfo*) const override { return contentKind; }
    QString GetTabFolder(const CBrowserTabInfo*) const override { return QStringLiteral("/art/tab"); }
    std::unique_ptr<IDataSource> MakeFormatTransfer(const CBrowserTabInfo*, const CRect&,
                                                    const QString& keyword, const QString& argument) override
    {
        return Asked("format", keyword + QLatin1Char('|') + argument);
    }
    std::unique_ptr<IDataSource> MakeSpecialItemTransfer(const QString& keyword, const QString& argument,
                                                         CFolioObj&) override
    {
        return Asked("special", keyword + QLatin1Char('|') + argument);
    }
    std::unique_ptr<IDataSource> MakeEffectTransfer(const QString& keyword, const QString& argument) override
    {
        return Asked("effect", keyword + QLatin1Char('|') + argument);
    }
    std::unique_ptr<IDataSource> MakePageTemplateTransfer(const CBrowserTabInfo*, const QString& keyword,
                                                          const QString& argument) override
    {
        return Asked("template", keyword + QLatin1Char('|') + argument);
    }
    std::unique_ptr<IDataSource> MakePictureFileTransfer(const CBrowserTabInfo*, const CRect&,
                                                         const QString& path, int extra) override
    {
        return Asked("file", path + QLatin1Char('|') + QString::number(extra));
    }
    std::unique_ptr<IDataSource> MakeObjectTransfer(const CBrowserTabInfo*, const CRect&, CFolioObj&,
                                                    int extra) override
    {
        return Asked("object", QString::number(extra));
    }

    // Set contentKind and succeed before the call under test and read asked after it; asked keeps
    // the order of the calls, which is what the test compares.
    int contentKind = 0;
    QStringList succeed;
    QStringList asked;

  private:
    std::unique_ptr<IDataSource> Asked(const char* maker, const QString& what)
    {
        // Noted before the answer is made, so makers that refuse appear in the list too. A refusal
        // is a null pointer, and the object then goes on to the next maker.
        asked << QString::fromLatin1(maker) + QLatin1Char(':') + what;
        return succeed.contains(QString::fromLatin1(maker)) ? std::make_unique<IDataSource>() : nullptr;
    }
};

TEST(GraphicAnswersTest, DraggingOutOfAGalleryFollowsTheKeywordThenTheFileThenTheObject)
{
    struct Case {
        const char* keyword;
        const char* remoteName;
        int contentKind;
        QStringList succeed;
        QStringList asked;
        bool made;
    };
    // The keyword text is split into a first word and the rest, with outer and repeated spaces
    // dropped and letters made capital: "  page  mypage.pgv " becomes PAGE and MYPAGE.PGV. The
    // four makers are asked in this order.
    const QStringList allKeyword = {"format:PAGE|MYPAGE.PGV", "special:PAGE|MYPAGE.PGV",
                                    "effect:PAGE|MYPAGE.PGV", "template:PAGE|MYPAGE.PGV"};
    // The first maker that succeeds ends the search, so the lists stop there: "Spin fast" ends at
    // the effect and no template is asked for. Without a taker, or with a blank keyword, the
    // remote file name is tried, and the object itself if there is none. A plain name is joined to
    // the tab's folder; the full path with content kind 6 is passed on as it stands.
    const Case cases[] = {
        {"  page  mypage.pgv ", "", 0, {"template"}, allKeyword, true},
        {"page  mypage.pgv", "", 0, {}, allKeyword + QStringList{"object:9"}, false},
        // A keyword that nothing takes leaves a plain item: its file, else the object.
        {"BUTTON1 Home",
         "btn/home.gif",
         0,
         {"file"},
         {"format:BUTTON1|HOME", "special:BUTTON1|HOME", "effect:BUTTON1|HOME", "template:BUTTON1|HOME",
          "file:/art/tab/btn/home.gif|9"},
         true},
        {"Title",
         "",
         0,
         {"object"},
         {"format:TITLE|", "special:TITLE|", "effect:TITLE|", "template:TITLE|", "object:9"},
         true},
        {"RGB?", "pic.gif", 0, {"format"}, {"format:RGB?|"}, true},
        {"sitemap", "", 0, {"special", "effect"}, {"format:SITEMAP|", "special:SITEMAP|"}, true},
        {"Spin fast", "", 0, {"effect"}, {"format:SPIN|FAST", "special:SPIN|FAST", "effect:SPIN|FAST"}, true},
        {"", "pics/cat.gif", 0, {"file"}, {"file:/art/tab/pics/cat.gif|9"}, true},
        {"   ", "/home/me/cat.gif", 6, {"file"}, {"file:/home/me/cat.gif|9"}, true},
        {"", "", 0, {"object"}, {"object:9"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        CRecordingMakers makers;
        makers.contentKind = c.contentKind;
        makers.succeed = c.succeed;
        transfer_services::InstallMakers(&makers);
        CGraphicObject object(CRect(0, 0, 10, 10));
        object.SetWizardType(QString::fromLatin1(c.keyword));
        object.SetRemoteFileName(QString::fromLatin1(c.remoteName));
        // The source made is compared and destroyed within this line. The 9 is handed through
        // unchanged and comes back at the end of the file and object entries.
        const bool made = object.CreateDataSource(nullptr, 9) != nullptr;
        // Taken out before anything is checked: the installed pointer is shared by the whole
        // program, and makers is gone at the end of this round.
        transfer_services::InstallMakers(nullptr);
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(makers.asked, c.asked);
    }
    // Headless, nothing is dragged.
    CGraphicObject object(CRect(0, 0, 10, 10));
    EXPECT_EQ(object.CreateDataSource(nullptr, 0), nullptr);
}

} // namespace

TEST_F(GraphicOutputTest, InTheKeyedFormsAlphaBelowHalfIsTheKeyAndTheRestBlendsOverThePage)
{
    page.SetBackgroundColor(RGB(0, 0, 255));
    page.SetCollectionFlag(0);
    for (const bool sitePng : {false, true}) {
        SCOPED_TRACE(sitePng);
        site.png = sitePng;
        // Keyed on white; the picture has no white of its own.
        CGraphicObject& object = Place(AlphaBitmap(3, 2, StripAlpha), true);
        QString path = folderPath();
        QString name = object.MakeImageFileName(6);
        object.WriteImageFiles(path, name, false);
        const Decoded d = Decode(path);
        EXPECT_EQ(d.format, sitePng ? QByteArray("png") : QByteArray("gif"));
        // Alpha 0 lies below half and becomes the key, while 128 does not, so column 1 must be
        // missing from this list.
        EXPECT_EQ(TransparentPixels(d.image), (QStringList{"0,0", "0,1"}));
        const QImage argb = d.image.convertToFormat(QImage::Format_ARGB32);
        // Half-transparent red over the page's blue, made opaque.
        EXPECT_EQ(qAlpha(argb.pixel(1, 0)), 255);
        // Red at alpha 128 over blue: the red part is 255 * 128 / 255 = 128, and the page's blue
        // keeps the remaining 127. The tolerance covers rounding and the reduction to a palette.
        EXPECT_NEAR(qRed(argb.pixel(1, 0)), 128, 2);
        EXPECT_NEAR(qBlue(argb.pixel(1, 0)), 127, 2);
        EXPECT_EQ(argb.pixel(2, 1), kRed);
        page.RemoveObject(&object);
    }
}

TEST_F(GraphicOutputTest, AMergedPictureShowsTheLowerPictureThroughTheUpperOnesAlpha)
{
    page.SetBackgroundColor(RGB(0, 0, 255));
    // The lower picture covers the upper one's top row only.
    CGraphicObject& lower = Place(SolidBitmap(3, 1, kGreen), false);
    CGraphicObject& upper = Place(AlphaBitmap(3, 2, StripAlpha), false);
    auto merged = lower.CreateMergedPicture(&upper);
    ASSERT_TRUE(merged);
    std::unique_ptr<CLeadBitmap> result = merged->GetImage();
    ASSERT_TRUE(result);
    // A 24-bit result has no alpha channel, so the places where neither picture shows anything can
    // only be marked by a key colour.
    EXPECT_EQ(result->BitsPerPixel(), 24);
    // The key is read from the merged object and not assumed, since the test does not say which
    // colour has to be chosen.
    const QRgb key = ToQRgb(merged->GetTransparentColor()) | 0xFF000000u;
    auto rgb = [&](int x, int y) { return ToQRgb(result->GetPixelColor(y, x)) | 0xFF000000u; };
    EXPECT_EQ(rgb(0, 0), kGreen); // the upper picture is clear here
    EXPECT_EQ(rgb(0, 1), key);    // and here nothing is below it
    // Half red over the lower picture's green ...
    EXPECT_NEAR(qRed(rgb(1, 0)), 128, 2);
    EXPECT_NEAR(qGreen(rgb(1, 0)), 127, 2);
    EXPECT_EQ(qBlue(rgb(1, 0)), 0);
    // ... and over the page's blue where the lower picture is not.
    EXPECT_NE(rgb(1, 1), key);
    EXPECT_NEAR(qRed(rgb(1, 1)), 128, 2);
    EXPECT_EQ(qGreen(rgb(1, 1)), 0);
    EXPECT_NEAR(qBlue(rgb(1, 1)), 127, 2);
    // Where the upper picture is opaque its red comes through exactly, with or without the lower
    // one beneath it.
    EXPECT_EQ(rgb(2, 0), kRed);
    EXPECT_EQ(rgb(2, 1), kRed);
}
