// The maintenance builders on trees made in the test: art databases of a folder tree (the
// map's bytes, nesting refused, links, empty folders, names without a dot, page files,
// names equal but for case, a stale map) and the gallery page of the page templates
// (the list's lines, templates left out, the thumbnails' size, keyword and pixels).
#include "gallery/ArtBuilder.h"

#include "documents/FolioDoc.h"
#include "gallery/ArtDatabase.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace {

// Stores each caption and text as a pair. The tests also check the number of messages, so an
// unexpected one makes them fail.
class CRecordingReporter : public IArtBuilderReporter {
  public:
    void Report(const QString& caption, const QString& text) override
    {
        messages.emplace_back(caption, text);
    }
    std::vector<std::pair<QString, QString>> messages;
};

class ArtBuilderTreeTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    QString Path(const QString& relative) const { return root.filePath(relative); }
    // Fills the file with one repeated character, so that the packed data shows whose bytes lie
    // where. The content is no picture, which is enough here because the database is built from
    // plain bytes.
    void File(const QString& relative, int size, char fill = 'x')
    {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        ASSERT_TRUE(WriteFile(Path(relative), QByteArray(size, fill)));
    }
    // Lists files and folders together in name order. Comparing the whole list also catches an
    // entry that should not be there.
    QStringList Names(const QString& relative) const
    {
        return QDir(Path(relative)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir root;
    CRecordingReporter reporter;
    // Holds on to the reporter, which therefore has to be declared before it.
    CArtBuilder builder{reporter};
};

// Fixes the written files byte for byte, so a change of the format cannot pass unnoticed.
TEST_F(ArtBuilderTreeTest, TwoFilesGiveTheGoldenMap)
{
    File("src/art/a.gif", 300, 'a');
    File("src/art/b.jpg", 200, 'b');
    ASSERT_TRUE(builder.BuildArtworkDB(Path("src/art"), Path("dst/art")));
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(Names("dst/art"), QStringList({"graphics.dat", "map.dat"}));
    // The files are packed in name order without gaps: a.gif takes bytes 0 to 299 and b.jpg 300 to
    // 499.
    EXPECT_EQ(ReadFile(Path("dst/art/graphics.dat")), QByteArray(300, 'a') + QByteArray(200, 'b'));
    // Bucket 0 holds B.JPG, bucket 2 A.GIF.
    const QByteArray golden = QByteArray::fromHex("0200"
                                                  "05"
                                                  "422e4a5047"
                                                  "c8000000"
                                                  "2c010000"
                                                  "05"
                                                  "412e474946"
                                                  "2c010000"
                                                  "00000000");
    EXPECT_EQ(ReadFile(Path("dst/art/map.dat")), golden);
}

// The builder has to compare the real folders and not the spelling of the paths, and to do so
// before it creates anything.
TEST_F(ArtBuilderTreeTest, NestedOrEqualTreesAreRefusedWithNothingMade)
{
    File("art/a.gif", 10);
    QDir().mkpath(Path("other"));
    // This link leads back into the source, so other/link/sub lies inside art although its path
    // does not say so.
    ASSERT_TRUE(QFile::link(Path("art"), Path("other/link")));
    // Each pair is source, then destination. The destinations inside the source do not exist yet,
    // so the check has to work for those too. In the last pair, art/.. is the root, which contains
    // art/db.
    const std::pair<const char*, const char*> cases[] = {
        {"art", "art"},       {"art", "art/inner/db"}, {"art/", "art/./deeper"}, {"art", "other/link/sub"},
        {"art/..", "art/db"},
    };
    for (const auto& [source, destination] : cases) {
        reporter.messages.clear();
        EXPECT_FALSE(builder.BuildArtworkDB(Path(source), Path(destination))) << source << " " << destination;
        ASSERT_EQ(reporter.messages.size(), 1u);
        EXPECT_EQ(reporter.messages[0].first, "ERROR");
        EXPECT_EQ(reporter.messages[0].second, "Source and destination are the same");
    }
    // The listings show that no folder or file was left behind, neither in the source nor behind
    // the link.
    EXPECT_EQ(Names("art"), QStringList({"a.gif"}));
    EXPECT_EQ(Names("other"), QStringList({"link"}));
    // The destination holding the source is refused as well.
    EXPECT_FALSE(builder.BuildArtworkDB(Path("art"), root.path()));
    EXPECT_FALSE(QFile::exists(Path("graphics.dat")));
}

// Builds a tree with nested folders, an empty folder, a link to a folder and a link to a file.
TEST_F(ArtBuilderTreeTest, SubFoldersAreBuiltLinksNotFollowedEmptyFoldersFine)
{
    File("src/Buttons/round.gif", 5);
    File("src/Buttons/Blue/x.png", 7);
    QDir().mkpath(Path("src/Empty"));
    File("elsewhere/far.gif", 9);
    ASSERT_TRUE(QFile::link(Path("elsewhere"), Path("src/Linked")));
    ASSERT_TRUE(QFile::link(Path("elsewhere/far.gif"), Path("src/Buttons/linked.gif")));
    ASSERT_TRUE(builder.BuildArtworkDB(Path("src"), Path("dst")));
    EXPECT_TRUE(reporter.messages.empty());
    // There is no Linked here. A folder without files of its own, such as src, still gets a
    // graphics.dat but no map.dat.
    EXPECT_EQ(Names("dst"), QStringList({"Buttons", "Empty", "graphics.dat"}));
    EXPECT_EQ(Names("dst/Buttons"), QStringList({"Blue", "graphics.dat", "map.dat"}));
    // Only the 5 bytes of round.gif. If the linked file had been followed, its 9 bytes would make
    // 14.
    EXPECT_EQ(QFileInfo(Path("dst/Buttons/graphics.dat")).size(), 5);
    EXPECT_EQ(QFileInfo(Path("dst/Buttons/Blue/graphics.dat")).size(), 7);
    EXPECT_EQ(Names("dst/Empty"), QStringList({"graphics.dat"}));
    EXPECT_EQ(QFileInfo(Path("dst/Empty/graphics.dat")).size(), 0);
}

// The files are taken in the order a.gif, b, c.gif. The name without a dot ends the packing there,
// yet the subfolder is still built and the whole build still reports success.
TEST_F(ArtBuilderTreeTest, ANameWithoutADotEndsItsFolderOnly)
{
    File("src/a.gif", 3);
    File("src/b", 4);
    File("src/c.gif", 5);
    File("src/sub/d.gif", 6);
    ASSERT_TRUE(builder.BuildArtworkDB(Path("src"), Path("dst")));
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0],
              std::make_pair(QString("ERROR: File name without a dot???"), QString("b")));
    const std::optional<ArtMap> map = ReadArtMap(ReadFile(Path("dst/map.dat")));
    ASSERT_TRUE(map);
    // The entry holds the size and then the offset: a.gif has 3 bytes at 0. c.gif is missing
    // because it comes after b.
    EXPECT_EQ(*map, (ArtMap{{"A.GIF", {3, 0}}}));
    EXPECT_EQ(QFileInfo(Path("dst/sub/graphics.dat")).size(), 6);
}

// A page file ends up twice in the result: as a file of its own beside the database, and inside
// the packed data like a picture.
TEST_F(ArtBuilderTreeTest, PageFilesAreCopiedAndPacked)
{
    File("src/Templates/family.pgv", 40, 'p');
    File("src/Templates/family.gif", 2, 'g');
    ASSERT_TRUE(builder.BuildArtworkDB(Path("src"), Path("dst")));
    EXPECT_EQ(Names("dst/Templates"), QStringList({"family.pgv", "graphics.dat", "map.dat"}));
    EXPECT_EQ(ReadFile(Path("dst/Templates/family.pgv")), QByteArray(40, 'p'));
    const std::optional<ArtMap> map = ReadArtMap(ReadFile(Path("dst/Templates/map.dat")));
    ASSERT_TRUE(map);
    // The names are stored in upper case. family.gif comes first with 2 bytes at offset 0, so
    // family.pgv follows with 40 bytes at offset 2.
    EXPECT_EQ(*map, (ArtMap{{"FAMILY.GIF", {2, 0}}, {"FAMILY.PGV", {40, 2}}}));
}

// The map's names are in upper case, so both files would be SUN.GIF. The one that sorts first is
// kept, the other is reported with its full path, and the build goes on.
TEST_F(ArtBuilderTreeTest, NamesEqualButForCaseAreReportedAndLeftOut)
{
    File("src/Sun.gif", 3, 's');
    File("src/sun.GIF", 4, 't');
    ASSERT_TRUE(builder.BuildArtworkDB(Path("src"), Path("dst")));
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].second, Path("src/sun.GIF"));
    // The three bytes of Sun.gif alone; nothing of the second file was packed.
    EXPECT_EQ(ReadFile(Path("dst/graphics.dat")), QByteArray(3, 's'));
}

TEST_F(ArtBuilderTreeTest, AFolderEmptiedSinceTheLastBuildLosesItsMap)
{
    File("src/a.gif", 3);
    ASSERT_TRUE(builder.BuildArtworkDB(Path("src"), Path("dst")));
    ASSERT_TRUE(QFile::exists(Path("dst/map.dat")));
    ASSERT_TRUE(QFile::remove(Path("src/a.gif")));
    ASSERT_TRUE(builder.BuildArtworkDB(Path("src"), Path("dst")));
    EXPECT_EQ(Names("dst"), QStringList({"graphics.dat"}));
    EXPECT_TRUE(ExtractPackedPicture(Path("dst/a.gif")).isEmpty());
}

// The failure must come before the destination is created.
TEST_F(ArtBuilderTreeTest, AMissingSourceFails)
{
    EXPECT_FALSE(builder.BuildArtworkDB(Path("nowhere"), Path("dst")));
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].second, Path("nowhere"));
    EXPECT_FALSE(QFile::exists(Path("dst")));
}

// A page of that size whose left half is a blue picture.
void WriteTemplate(const QString& path, int width, int height)
{
    // Returns nothing because the ASSERT macros need a void function. The folder of the path has
    // to exist already.
    CFolioDoc page;
    // Resizing is turned off and the minimum lowered before the size is set, so that the page is
    // saved at exactly the size asked for. The expected thumbnail sizes depend on it.
    page.SetAutoResize(false);
    page.SetMinPageSize(1, 1);
    page.SetPageSize(width, height);
    QImage image(width / 2, height, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    CLeadBitmap bitmap;
    ASSERT_EQ(bitmap.FromImage(image, 24), CLeadBitmap::kSuccess);
    auto picture = std::make_unique<CGraphicObject>(CRect(0, 0, width / 2, height));
    ASSERT_EQ(picture->SetImage(bitmap.Clone()), CGraphicObject::kSuccess);
    // Fits the object to its picture, so the blue ends at exactly half the page's width.
    picture->FitToImage();
    page.AddObject(std::move(picture));
    page.SaveToFile(path);
}

// Covers the way from the lines of the list to the finished items, with good and unusable
// templates mixed.
TEST_F(ArtBuilderTreeTest, TemplateListMakesTitledThumbnailsAtTheFittedSize)
{
    QDir().mkpath(Path("Templates"));
    // Thumbnails here fit into 148 x 136. 740 x 680 shrinks to a fifth and fills that exactly; 100
    // x 400 is limited by its height, and 100 * 136 / 400 = 34 gives its width.
    WriteTemplate(Path("Templates/family.pgv"), 740, 680);
    WriteTemplate(Path("Templates/Pet.pgv"), 100, 400);
    File("Templates/broken.pgv", 30);
    // CR LF ends, blanks at the ends, a title longer than any line buffer, a template in
    // other case, one that does not open and one that is missing; the empty line ends it.
    const QByteArray longTitle(700, 'T');
    // The lines come in pairs, the template's file name and then its title. The file on disk is
    // Pet.pgv while the list says pet.pgv, and the keyword checked below keeps the list's
    // spelling.
    ASSERT_TRUE(WriteFile(Path("Templates/pagewizards.txt"),
                          "family.pgv  \r\n  My family \r\nbroken.pgv\r\nBroken\r\nmissing.pgv\r\nGone\r\n"
                          "pet.pgv\r\n" +
                              longTitle + "\r\n\r\nnever.pgv\r\nNever\r\n"));
    const CContentProps props(kContentPageTemplates, 0);
    const std::unique_ptr<CFolioDoc> page = builder.ProcessPageWizardList(Path("Templates"), props);
    ASSERT_TRUE(page);
    // Two messages, one for each template left out. never.pgv is not among them because reading
    // stopped at the empty line before it.
    ASSERT_EQ(reporter.messages.size(), 2u);
    EXPECT_EQ(reporter.messages[0].second, Path("Templates/broken.pgv"));
    EXPECT_EQ(reporter.messages[1].second, Path("Templates/missing.pgv"));

    const auto& items = page->GetObjectList();
    ASSERT_EQ(items.size(), 2u);
    const struct {
        const char* keyword;
        QString prompt;
        CSize size;
    } expected[] = {{"Page family.pgv", "My family", {148, 136}},
                    {"Page pet.pgv", QString(longTitle), {34, 136}}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* item = dynamic_cast<CGraphicObject*>(items[i].get());
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetWizardType(), expected[i].keyword);
        EXPECT_EQ(item->GetWizardPrompt(), expected[i].prompt);
        EXPECT_EQ(item->GetNaturalSize(), expected[i].size);
        EXPECT_LE(item->GetBitsPerPixel(), 8);
        EXPECT_EQ(item->GetContentProps(), props);
    }
    // Drawn at the thumbnail's size: the blue half is there, sharp at its edge.
    const std::unique_ptr<CLeadBitmap> family = dynamic_cast<CGraphicObject&>(*items[0]).GetImage();
    ASSERT_TRUE(family);
    // The row comes first, then the column. The picture is 148 wide, so the blue covers columns 0
    // to 73: column 72 is still blue and column 76 is already white, with no blurred edge between
    // them.
    EXPECT_EQ(family->GetPixelColor(60, 10), RGB(0, 0, 255));
    EXPECT_EQ(family->GetPixelColor(60, 72), RGB(0, 0, 255));
    EXPECT_EQ(family->GetPixelColor(60, 76), RGB(255, 255, 255));
}

// Two ways to end up without a page: the list itself is missing, or its only template is refused.
TEST_F(ArtBuilderTreeTest, AListWithoutTemplatesGivesNoPage)
{
    QDir().mkpath(Path("Templates"));
    EXPECT_FALSE(builder.ProcessPageWizardList(Path("Templates"), CContentProps(kContentPageTemplates, 0)));
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].second, Path("Templates/pagewizards.txt"));
    // The name leads out of the template folder. A real page is written at that place, so the
    // template is refused for its path and not because it could not be opened.
    ASSERT_TRUE(WriteFile(Path("Templates/pagewizards.txt"), "../escape.pgv\nOut\n"));
    WriteTemplate(Path("escape.pgv"), 100, 100);
    reporter.messages.clear();
    EXPECT_FALSE(builder.ProcessPageWizardList(Path("Templates"), CContentProps(kContentPageTemplates, 0)));
    EXPECT_EQ(reporter.messages.size(), 2u);
}

} // namespace

namespace {

// Follows one picture through the whole builder, with a text file beside it that must be passed
// over without a message.
TEST_F(ArtBuilderTreeTest, ABrowserPageNamesItsPicturesFromTheContentFolder)
{
    QDir().mkpath(Path("art/Signs/New"));
    QImage image(90, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(Path("art/Signs/New/sale.png")));
    File("art/Signs/New/notes.txt", 12);
    const CContentProps props(0x906, 0);
    const std::unique_ptr<CFolioDoc> page = builder.BuildBrowser(Path("art/Signs/New"), props, Path("art"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(reporter.messages.empty());
    ASSERT_EQ(page->GetObjectList().size(), 1u);
    // The name starts below the content folder, so art itself is not part of it.
    EXPECT_EQ(page->GetObjectList()[0]->GetRemoteFileName(), "Signs\\New\\sale.png");
    // The size of the file on disk; at 90 x 30 it is wider than the 74 of a thumbnail cell.
    EXPECT_EQ(page->GetObjectList()[0]->GetRemoteFileRect(), CRect(0, 0, 90, 30));

    // A folder without pictures gives no page, and says so.
    EXPECT_FALSE(builder.BuildBrowser(Path("art/Signs"), props, Path("art")));
    // art/Signs holds only the folder New. The picture in there does not count, because subfolders
    // are not searched.
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].second, Path("art/Signs"));
}

} // namespace
