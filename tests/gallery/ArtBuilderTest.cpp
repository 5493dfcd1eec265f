// Gallery pages made from a folder of pictures: the order of the items, their positions,
// thumbnail sizes and depth, the remote names relative to the content folder, and the
// files that are no pictures.
#include "gallery/ArtBuilder.h"

#include "documents/FolioDoc.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

using namespace art_builder;

// A picture of that size in many colours (so that it needs more than 8 bits).
QImage Colourful(int width, int height)
{
    // Red follows x, green follows y and blue follows their product. At 60 x 40 every one of the
    // 2400 pixels already has its own colour, far more than a palette of 256 can hold.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * y) % 256));
    return image;
}

class ArtBuilderTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    // Makes the folders first, because saving does not create them, and returns the full path.
    QString Picture(const QString& relative, int width, int height)
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(Colourful(width, height).save(path, "PNG"));
        return path;
    }
    QTemporaryDir root;
};

// The cell is 74 x 68. Larger pictures are scaled down in proportion and smaller ones keep their
// size.
TEST_F(ArtBuilderTest, ThumbnailsFitTheCellAndHaveEightBits)
{
    const CContentProps props(kContentBackgrounds, 4);
    struct SCase {
        int width, height;
        CSize thumbnail;
    };
    // 200 x 50 is limited by its width: 50 * 74 / 200 = 18.5, rounded to 19. 50 x 300 is limited
    // by its height: 50 * 68 / 300 = 11.3, giving 11. For 1 x 500 the width would come to 0.14,
    // but it is kept at 1 so that the picture does not vanish.
    const SCase cases[] = {
        {200, 50, {74, 19}}, {60, 40, {60, 40}}, {74, 68, {74, 68}}, {50, 300, {11, 68}}, {1, 500, {1, 68}},
    };
    for (const SCase& c : cases) {
        const QString path =
            Picture(QStringLiteral("p%1x%2.png").arg(c.width).arg(c.height), c.width, c.height);
        const auto thumbnail = MakeBrowserThumbnail(path, CPoint(30, 40), props);
        ASSERT_TRUE(thumbnail) << c.width << "x" << c.height;
        EXPECT_EQ(thumbnail->GetNaturalSize(), c.thumbnail) << c.width << "x" << c.height;
        EXPECT_EQ(thumbnail->GetBounds(false), CRect(CPoint(30, 40), c.thumbnail));
        EXPECT_LE(thumbnail->GetBitsPerPixel(), 8);
        // The remote rectangle keeps the size of the file, not that of the thumbnail.
        EXPECT_EQ(thumbnail->GetRemoteFileRect(), CRect(0, 0, c.width, c.height));
        EXPECT_EQ(thumbnail->GetContentProps(), props);
    }
}

TEST_F(ArtBuilderTest, ATransparentPictureStaysTransparent)
{
    // White surrounds a blue bar, so the corner pixel belongs to the part that is made
    // transparent.
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(10, 10, 100, 20, Qt::blue);
    CLeadBitmap bitmap;
    ASSERT_EQ(bitmap.FromImage(image, 24), CLeadBitmap::kSuccess);
    // GIF holds at most 256 colours, so the picture is reduced to a palette before it is saved.
    // The transparent colour is set after that and before saving, so that it goes into the file.
    ASSERT_EQ(bitmap.ColorRes(bitmap, 8, CLeadBitmap::kColorResOptimizedPalette), CLeadBitmap::kSuccess);
    bitmap.SetTransparent(true);
    bitmap.SetTransparentColor(0xFFFFFF);
    const QString path = root.filePath("button.gif");
    ASSERT_EQ(bitmap.Save(path, CLeadBitmap::kFormatGif, 8, 0), CLeadBitmap::kSuccess);
    const auto thumbnail = MakeBrowserThumbnail(path, CPoint(10, 10), CContentProps(kContentButtons, 4));
    ASSERT_TRUE(thumbnail);
    EXPECT_NE(thumbnail->GetTransparencyMode(), 0);
    const std::unique_ptr<CLeadBitmap> picture = thumbnail->GetImage();
    ASSERT_TRUE(picture);
    // 120 x 40 is wider than the cell, so the picture really was scaled. The transparency has to
    // survive both the scaling and the new palette.
    EXPECT_EQ(picture->Width(), 74);
    // Both the transparent colour and the corner must still be exactly white. If they drifted
    // apart, the surround would be drawn as a solid colour.
    EXPECT_EQ(picture->ResolveColor(picture->TransparentColor()), COLORREF(0xFFFFFF));
    EXPECT_EQ(picture->ResolveColor(picture->GetPixelColor(0, 0)), COLORREF(0xFFFFFF));
}

// The files are made out of order, so the order found can only come from the collecting. Names
// such as b.png and B.png need a case-sensitive file system to exist side by side.
TEST_F(ArtBuilderTest, APageListsTheFolderInGalleryOrder)
{
    Picture("art/b.png", 10, 10);
    Picture("art/_cover.png", 10, 10);
    Picture("art/a.png", 10, 10);
    Picture("art/B.png", 10, 10);
    Picture("art/_A.png", 10, 10);
    // The name says PNG but the content does not, so the file can only be turned away by reading
    // it.
    ASSERT_TRUE(WriteFile(root.filePath("art/notes.png"), "not a picture"));
    // Lies in a subfolder and must not appear, since only the folder itself is listed.
    Picture("art/sub/inner.png", 10, 10);

    CFolioDoc page;
    ASSERT_TRUE(
        CollectBrowserImages(page, root.filePath("art"), CContentProps(kContentSigns, 0), root.path()));
    QStringList names;
    QList<CPoint> places;
    for (const auto& object : page.GetObjectList()) {
        names << object->GetRemoteFileName();
        places << object->GetBounds(false).TopLeft();
    }
    // Names with a leading underscore come first and the rest follow by character code, B before
    // a. Plain code order would have put the underscore between B and a.
    EXPECT_EQ(names,
              QStringList({"art\\_A.png", "art\\_cover.png", "art\\B.png", "art\\a.png", "art\\b.png"}));
    // The position moves on also past the file that is no picture (it sorts after b.png).
    const QList<CPoint> expected = {{10, 10}, {20, 20}, {30, 30}, {40, 40}, {50, 50}};
    EXPECT_EQ(places, expected);

    // Outside the content folder the remote name is the whole path; an empty or missing
    // folder adds nothing.
    EXPECT_EQ(RemoteNameFor(root.filePath("art/a.png"), root.filePath("other")), root.filePath("art/a.png"));
    // Inside the content folder the name is relative and its separators are backslashes.
    EXPECT_EQ(RemoteNameFor(root.filePath("art/sub/inner.png"), root.path()), "art\\sub\\inner.png");
    CFolioDoc empty;
    ASSERT_TRUE(QDir(root.path()).mkdir("empty"));
    EXPECT_FALSE(CollectBrowserImages(empty, root.filePath("empty"), {}, root.path()));
    EXPECT_FALSE(CollectBrowserImages(empty, root.filePath("missing"), {}, root.path()));
    EXPECT_TRUE(empty.GetObjectList().empty());
}

} // namespace
