/*
 * Checks the Text gallery from its list down to single pixels: decorative-font folders come first
 * at the root, then the fonts of the catalogue, and a folder opens one level of alphabets. The
 * fixture builds a program folder with a content pack, pictures and tab preferences, and installs
 * fakes for the drag service and the font list; Make then fills and shows a contents object over
 * it. Because Make reads that state, a test that changes the files or the placeholder does so
 * first. The drawing tests look for ink, meaning pixels that are not white, and judge layout by
 * the rows and columns it covers.
 */
#include "gallery/TextArtContents.h"

#include "editor/TransferData.h"
#include "gallery/ContentPacks.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include "support/ContentPackFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Counts refreshes and otherwise answers as an empty pane would, so the contents can be driven
// directly by their item numbers.
class CFakeSite : public CContentsSite {
  public:
    void RefreshPanes() override { ++refreshes; }
    QString GetTabPath(const QString& part) override { return part; }
    QString GetRootPage() override { return QStringLiteral("/nowhere/Browsers/TextDt"); }
    void RedrawMainPaneItems(int, int, int) override {}
    void SelectMainPaneEntry(int, int, bool) override {}
    int FindMainPaneEntry(int, int) override { return -1; }
    int GetMainPaneEntryData(int, int) override { return 0; }
    bool MainPaneHitTest(CPoint, int&, int&) override { return false; }
    int refreshes = 0;
};

// Records what each drag carried.
class CFakeDrag : public IDragDrop {
  public:
    DWORD DoDragDrop(IDataSource& source, DWORD allowedEffects) override
    {
        auto* mime = dynamic_cast<CMimeDataSource*>(&source);
        // Both lists grow by one with each drag, so entry i of one belongs to entry i of the
        // other. A source of an unknown type is kept as null and still counts.
        items.push_back(mime ? CreateTransferData(mime->Get()) : nullptr);
        effects.push_back(allowedEffects);
        return kDropEffectCopy;
    }
    std::vector<std::unique_ptr<CTransferData>> items;
    std::vector<DWORD> effects;
};

// Makes the parent folders as needed. The format is named outright, so the suffix may be written
// in either case. A failed ASSERT leaves only this helper: the caller goes on with the failure
// recorded.
void WriteBmp(const QString& path, QSize size, QRgb colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "BMP")) << path.toStdString();
}

// Written with full alpha, the form in which pixel() returns the colours of an RGB32 image, so
// they can be compared directly.
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kMagenta = 0xFFFF00FFu;

// Magenta occurs in no picture the fixture writes, so finding it in a cell proves that the
// placeholder was used.
QImage MagentaPlaceholder()
{
    QImage image(51, 56, QImage::Format_RGB32);
    image.fill(kMagenta);
    return image;
}

// The rows of the picture that hold anything but white.
std::vector<int> InkRows(const QImage& image)
{
    // The break puts a row in the list once however much ink it has, which leaves the rows in
    // rising order without repeats, as InkRuns needs. Alpha is forced to 0xFF so that colour alone
    // decides.
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xFF000000u) != kWhite) {
                rows.push_back(y);
                break;
            }
    return rows;
}

// Runs of consecutive ink rows: [first, last] each.
std::vector<std::pair<int, int>> InkRuns(const QImage& image)
{
    // Rows 3, 4, 5 and 9 become [3, 5] and [9, 9]: a row next to the last run stretches it, any
    // other starts a new one. A blank or null picture gives no runs.
    std::vector<std::pair<int, int>> runs;
    for (int y : InkRows(image)) {
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.push_back({y, y});
    }
    return runs;
}

// A program folder with a pack of three kind-11 items (two shown by the tab preferences,
// one not) and a picture gallery; its decorative fonts under ART/, and two fonts.
class TextArtContentsTest : public ::testing::Test {
  protected:
    // The home folder, the user folder and the profile are redirected before anything is written,
    // so the test works in its temporary folder. The fonts and the drag fake are installed last.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = dir.filePath(QStringLiteral("program"));
        QDir().mkpath(program);
        env.Set("LATTICA_HOME", QFile::encodeName(program));
        userFolders = std::make_unique<paths::CUserFolderOverride>(dir.filePath(QStringLiteral("user")));
        profile = std::make_unique<CProfile>(dir.filePath(QStringLiteral("profile")), program);
        profileOverride = std::make_unique<CProfileOverride>(*profile);
        const CRegKey packs = profile->ContentPacksKey().CreateSubKey(QString());
        // The pack writes its paths with backslashes and one with other capitals: "Art\FANCY" has
        // to lead to the folder "ART/Fancy" on disk, which the tests expect in the disk's
        // spelling.
        WritePack(
            packs, QStringLiteral("Pack"), QStringLiteral("Pack"), QStringLiteral("$"),
            {{QStringLiteral("Fancy"), QStringLiteral("Fancy Fonts"), kContentFontFolders, 0, 0,
              QStringLiteral("Art\\FANCY")},
             {QStringLiteral("Hidden"), QStringLiteral("Hidden Fonts"), kContentFontFolders, 0, 0,
              QStringLiteral("ART\\Hidden")},
             {QStringLiteral("Clip"), QStringLiteral("Clip Art"), 0, 0x0D, 0, QStringLiteral("ART\\Clip")},
             {QStringLiteral("Plain"), QStringLiteral("Plain Fonts"), kContentFontFolders, 0, 0,
              QStringLiteral("ART\\Plain")}});
        // Three of the four pack items are named here. "Hidden Fonts" is missing and must not
        // show; "Clip Art" is named but is of another kind, so it must not show either.
        ASSERT_TRUE(WriteFile(program + QStringLiteral("/tabprefs.cfg"),
                              MakeTabPrefs(1, {{QStringLiteral("Pack"), QStringLiteral("Fancy Fonts")},
                                               {QStringLiteral("Pack"), QStringLiteral("Clip Art")},
                                               {QStringLiteral("Pack"), QStringLiteral("Plain Fonts")}})));
        const QString fancy = program + QStringLiteral("/ART/Fancy");
        // The spelling of the picture names varies on purpose between capitals and small letters,
        // so a lookup that minds case would miss some of them.
        WriteBmp(fancy + QStringLiteral("/THUMBNAIL.BMP"), QSize(20, 20), qRgb(0, 0, 255));
        WriteBmp(fancy + QStringLiteral("/Alpha/thumbnail.bmp"), QSize(30, 20), qRgb(255, 0, 0));
        WriteBmp(fancy + QStringLiteral("/Alpha/A.BMP"), QSize(30, 20), qRgb(0, 0, 0));
        WriteBmp(fancy + QStringLiteral("/Beta/a.bmp"), QSize(10, 40), qRgb(0, 160, 0));
        // Gamma's thumbnail is no picture at all and it has no "A".
        QDir().mkpath(fancy + QStringLiteral("/Gamma"));
        // The file starts with the two letters of a bitmap but has no usable header, so it is
        // found by name and then fails to decode. That is a different path from a missing
        // thumbnail.
        ASSERT_TRUE(WriteFile(fancy + QStringLiteral("/Gamma/thumbnail.BMP"), QByteArray("BM not a bitmap")));
        // A hidden folder and a loose text file, neither of which may turn up among the alphabets.
        QDir().mkpath(fancy + QStringLiteral("/.hidden"));
        ASSERT_TRUE(WriteFile(fancy + QStringLiteral("/notes.txt"), QByteArray("x")));
        // This folder exists but is empty: it is listed at the root, has no picture of its own and
        // opens to an empty level.
        QDir().mkpath(program + QStringLiteral("/ART/Plain"));
        WriteBmp(program + QStringLiteral("/ART/Hidden/A.BMP"), QSize(10, 10), qRgb(0, 0, 0));

        // The catalogue is given a pointer to this list, so the list is a member and lives until
        // TearDown has withdrawn it.
        reports = {{QStringLiteral("Liberation Serif"), 0x12}, {QStringLiteral("DejaVu Sans"), 0x22}};
        CFontCatalog::InstallFontList(&reports);
        services::InstallDragDrop(&drag);
    }
    void TearDown() override
    {
        // The pointers go back to null while the members they refer to still exist. The
        // placeholder is reset here too, in case a test stopped before doing so itself.
        services::InstallDragDrop(nullptr);
        text_art::InstallPlaceholder(nullptr);
        CFontCatalog::InstallFontList(nullptr);
    }

    // Returns contents that are filled and shown. Each call starts afresh at the root, and the
    // contents refer to the fixture's site, so they must not outlive the test.
    std::unique_ptr<CTextArtContents> Make()
    {
        auto contents = std::make_unique<CTextArtContents>(CContentProps(0x50A, 0), &site);
        contents->Populate();
        contents->Show();
        return contents;
    }
    // Takes an index into the catalogue, not an item number: at the root, the font's item number
    // is this index plus the number of folders.
    const CFontEntry& Entry(int font) { return *CFontCatalog::Instance().GetAt(font); }

    QTemporaryDir dir;
    QString program;
    CEnvGuard env;
    std::unique_ptr<paths::CUserFolderOverride> userFolders;
    std::unique_ptr<CProfile> profile;
    std::unique_ptr<CProfileOverride> profileOverride;
    std::vector<CFontReport> reports;
    CFakeSite site;
    CFakeDrag drag;
};

TEST_F(TextArtContentsTest, TheRootListsTheShownDecorativeFoldersThenEveryFont)
{
    auto contents = Make();
    const int fonts = CFontCatalog::Instance().GetCount();
    ASSERT_GE(fonts, 2);
    // The hidden pack item and the picture gallery are not folders of the tab.
    ASSERT_EQ(contents->GetFolderItemCount(), 2);
    // With the two folders in front, item 2 is catalogue entry 0, item 3 is entry 1 and so on,
    // which the loop below relies on.
    ASSERT_EQ(contents->GetItemCount(), 2 + fonts);
    EXPECT_EQ(contents->GetItem(0)->GetPath(), program + QStringLiteral("/ART/Fancy"));
    EXPECT_EQ(contents->GetItem(1)->GetPath(), program + QStringLiteral("/ART/Plain"));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(contents->GetItemType(i), CTextArtContents::kFontFolderType);
    for (int font = 0; font < fonts; ++font) {
        EXPECT_EQ(contents->GetItemType(2 + font), 0);
        EXPECT_EQ(contents->GetItem(2 + font)->GetName(), FormatFontSpec(Entry(font)));
    }
    // One past the last item and a negative number both give null instead of a neighbouring item.
    EXPECT_EQ(contents->GetItem(2 + fonts), nullptr);
    EXPECT_EQ(contents->GetItem(-1), nullptr);
    EXPECT_GE(site.refreshes, 1);
}

TEST_F(TextArtContentsTest, ASampleHasTheNameOnTopAndALargeABelowInTheGroupColour)
{
    auto contents = Make();
    // The face is searched for, since the catalogue decides the order of its entries; -1 would
    // mean that it is not there.
    const int serif = [&] {
        for (int i = 0; i < CFontCatalog::Instance().GetCount(); ++i)
            if (Entry(i).GetFace() == QStringLiteral("Liberation Serif"))
                return i;
        return -1;
    }();
    ASSERT_GE(serif, 0);
    const QImage* sample = contents->RenderItem(2 + serif, CSize(80, 74));
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(sample->size(), QSize(80, 74));
    const COLORREF group = Entry(serif).GetGroupColor();
    // A COLORREF has red in its lowest byte and a QRgb has blue there, so the channels are taken
    // out one by one. Copying the number over would turn pure red, 0x0000FF, into blue.
    const QRgb ink = qRgb(GetRValue(group), GetGValue(group), GetBValue(group));
    for (int y = 0; y < sample->height(); ++y)
        for (int x = 0; x < sample->width(); ++x) {
            const QRgb p = sample->pixel(x, y) | 0xFF000000u;
            // Just two colours are allowed, so a single blended pixel from smoothed letter edges
            // fails the test.
            ASSERT_TRUE(p == kWhite || p == ink) << x << "," << y << " " << std::hex << p;
        }
    // Two bands of ink: "Liberation" in the top 16 rows, the "A" below them.
    const auto runs = InkRuns(*sample);
    // The later lines index both runs, so the test has to stop here when the name and the letter
    // touch or one is missing.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_LT(runs[0].second, 16);
    EXPECT_GE(runs[1].first, 16);
    EXPECT_GT(runs[1].second - runs[1].first, 30); // a large letter
    EXPECT_LE(runs[1].second, 66 + 1);             // standing on its baseline
    // The name is centred: about as much white on either side.
    int left = 80, right = -1;
    // Finds the outermost ink columns of the name's rows alone. The starting values lie outside
    // the cell on the wrong sides, so the first pixel with ink replaces both.
    for (int y = runs[0].first; y <= runs[0].second; ++y)
        for (int x = 0; x < 80; ++x)
            if ((sample->pixel(x, y) | 0xFF000000u) != kWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(right - left, 30);
    // The white on the right is 79 - right. Ink from column 10 to 71 leaves 10 and 8, a difference
    // of 2, which passes.
    EXPECT_LE(std::abs(left - (79 - right)), 3);
}

TEST_F(TextArtContentsTest, TheNameIsLeftOutBelowSixPoints)
{
    // At 96 pixels per inch h x 72 / 5 / 96 points: 30 and 39 pixels give 4 and 5, 40 gives 6.
    struct Case {
        int height;
        bool named;
    } cases[] = {{30, false}, {39, false}, {40, true}};
    // The division drops its fraction: 39 x 72 / 5 / 96 is 5.85 and counts as 5, just short of the
    // limit. At 120 pixels per inch a height of 40 gives 4.8, hence 4, so the last cell loses the
    // name that it has at 96.
    for (const Case& c : cases) {
        const QImage sample = text_art::RenderFontSample(Entry(0), 1, CSize(60, c.height), 96);
        ASSERT_EQ(sample.size(), QSize(60, c.height));
        // The run count stands for the layout: name and letter make two bands, the letter alone
        // makes one.
        EXPECT_EQ(InkRuns(sample).size(), c.named ? 2u : 1u) << c.height;
    }
    // A screen of more pixels per inch needs a taller cell for the name.
    EXPECT_EQ(InkRuns(text_art::RenderFontSample(Entry(0), 1, CSize(60, 40), 120)).size(), 1u);
    // No picture for an empty cell.
    EXPECT_TRUE(text_art::RenderFontSample(Entry(0), 1, CSize(0, 40), 96).isNull());
}

TEST_F(TextArtContentsTest, TheSampleNamesItsWholeFace)
{
    // Faces here share their first words ("Liberation Serif", "Liberation Sans"): each
    // sample shows its whole name, inside the cell, with the blank between the words.
    for (const char* face : {"Liberation Serif", "DejaVu Sans"}) {
        SCOPED_TRACE(face);
        const CFontEntry* entry = CFontCatalog::Instance().FindFontByFace(QString::fromLatin1(face));
        ASSERT_NE(entry, nullptr);
        const QImage sample = text_art::RenderFontSample(*entry, 1, CSize(80, 74), 96);
        const auto runs = InkRuns(sample);
        ASSERT_EQ(runs.size(), 2u) << "the name, then the A";
        // One flag for each column, set when any row of the name has ink there. The rows of the
        // large A are left out, as the letter would fill the gap between the words.
        std::vector<bool> inked(80, false);
        for (int y = runs[0].first; y <= runs[0].second; ++y)
            for (int x = 0; x < 80; ++x)
                inked[x] = inked[x] || (sample.pixel(x, y) | 0xFF000000u) != kWhite;
        // Ink in column 0 or 79 would mean that the name runs up to the edge of the cell and may
        // be cut off, so both have to stay white.
        EXPECT_FALSE(inked.front()) << "not cut on the left";
        EXPECT_FALSE(inked.back()) << "not cut on the right";
        // The widest gap between inked columns is the blank between the two words.
        int first = 0, last = 79;
        // The limits keep both searches inside the 80 columns even if no column has ink.
        while (first < 80 && !inked[first])
            ++first;
        while (last >= 0 && !inked[last])
            --last;
        int widest = 0, gap = 0;
        // The gap grows with each blank column and falls back to zero on ink. Columns inked,
        // blank, blank, inked give 1, then 2, then 0, and the widest stays 2. Starting at the
        // first ink keeps the margins out of the count.
        for (int x = first; x <= last; ++x) {
            gap = inked[x] ? 0 : gap + 1;
            widest = std::max(widest, gap);
        }
        EXPECT_GE(widest, 2) << "two words";
        EXPECT_GT(last - first, 50) << "the whole name is wide";
        // Blanks in the face become hyphens in the file name, as in "sample-DejaVu-Sans.png".
        if (qEnvironmentVariableIsSet("LATTICA_SAVE_SHOTS"))
            sample.save(qEnvironmentVariable("LATTICA_SAVE_SHOTS") +
                        QStringLiteral("/sample-%1.png").arg(QString::fromLatin1(face).replace(u' ', u'-')));
    }
}

// Needs no fixture, as it asks for a font by face and not through the catalogue. Two checks pin
// the size from both sides: the font returned fits the cell, and the same font one pixel larger
// does not.
TEST(TextArtFonts, AFontHeightIsACellHeight)
{
    // The largest pixel size whose ascent and descent fit: one more would not.
    for (const char* face : {"Liberation Serif", "DejaVu Sans"})
        for (int cell : {1, 9, 16, 58, 200})
            for (bool bold : {false, true}) {
                const QFont font = text_art::CellHeightFont(QLatin1String(face), cell, bold, false);
                const QFontMetrics metrics(font);
                const std::string where = std::string(face) + " " + std::to_string(cell);
                EXPECT_EQ(font.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias) << where;
                EXPECT_EQ(font.bold(), bold) << where;
                // No pixel size below 1 exists to fall back on, so in a cell of 1 even the
                // smallest font may stand too tall; the upper limit is left out there.
                if (cell > 1) {
                    EXPECT_LE(metrics.ascent() + metrics.descent(), cell) << where;
                }
                // A copy, so that face, weight and style stay the same and the size is the only
                // thing that changes.
                QFont larger = font;
                larger.setPixelSize(font.pixelSize() + 1);
                const QFontMetrics largerMetrics(larger);
                EXPECT_GT(largerMetrics.ascent() + largerMetrics.descent(), cell) << where;
            }
}

TEST_F(TextArtContentsTest, TheSameSizeReusesThePictureAndAnotherDrawsAgain)
{
    auto contents = Make();
    const int font = contents->GetFolderItemCount();
    const QImage* first = contents->RenderItem(font, CSize(80, 74));
    ASSERT_NE(first, nullptr);
    // The cache key names the picture's data: a reused picture keeps its key and a fresh drawing
    // gets a new one. The number is saved because the pointer may show another picture after the
    // next call.
    const qint64 key = first->cacheKey();
    EXPECT_EQ(contents->RenderItem(font, CSize(80, 74))->cacheKey(), key);
    // A smaller cell must not get the old picture scaled down or handed out as it was, so both the
    // size and the key are checked.
    const QImage* small = contents->RenderItem(font, CSize(55, 51));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->size(), QSize(55, 51));
    EXPECT_NE(small->cacheKey(), key);
    // Another style draws again at the same size; folders keep theirs at the same size.
    auto* item = dynamic_cast<CFontItem*>(contents->GetItem(font));
    ASSERT_NE(item, nullptr);
    // Calls the item directly to choose the style, which RenderItem does not take. Two styles at
    // one size must give two pictures, so the style is part of what decides on reuse.
    const qint64 regular = item->Render(1, CSize(55, 51))->cacheKey();
    EXPECT_NE(item->Render(3, CSize(55, 51))->cacheKey(), regular);
    const qint64 folder = contents->RenderItem(0, CSize(80, 74))->cacheKey();
    EXPECT_EQ(contents->RenderItem(0, CSize(80, 74))->cacheKey(), folder);
    // A cell without area gets no picture.
    EXPECT_EQ(contents->RenderItem(font, CSize(0, 10)), nullptr);
}

TEST_F(TextArtContentsTest, FolderPicturesFallBackToTheLetterAThenToThePlaceholder)
{
    // Installed before the contents are made, so that the folders without a usable picture show
    // magenta from their first drawing.
    text_art::InstallPlaceholder(&MagentaPlaceholder);
    auto contents = Make();
    // The root folder's own THUMBNAIL.BMP, whatever the case of its name.
    const QImage* root = contents->RenderItem(0, CSize(80, 74));
    ASSERT_NE(root, nullptr);
    // The margins are 80 / 10 = 8 columns and 74 / 10 = 7 rows. The blue picture therefore fills x
    // 8 to 71 and y 7 to 66, which the corner pixels below test from both sides. As 20 x 20
    // becomes 64 x 60, it is stretched without keeping its proportions.
    EXPECT_EQ(root->pixel(40, 37), qRgb(0, 0, 255));
    EXPECT_EQ(root->pixel(0, 0), kWhite); // the margin of a tenth
    EXPECT_EQ(root->pixel(7, 6), kWhite);
    EXPECT_EQ(root->pixel(8, 7), qRgb(0, 0, 255));
    EXPECT_EQ(root->pixel(71, 66), qRgb(0, 0, 255));
    EXPECT_EQ(root->pixel(72, 67), kWhite);
    // A folder without a picture of its own: the placeholder, stretched into the margin.
    EXPECT_EQ(contents->RenderItem(1, CSize(80, 74))->pixel(40, 37), kMagenta);

    ASSERT_TRUE(contents->OpenSubFolder(0));
    ASSERT_EQ(contents->GetItemCount(), 3); // not ".hidden", not the text file
    // Alpha has a red thumbnail and a black "A", so red shows that the thumbnail wins. Beta has
    // just a green "a.bmp", and Gamma a broken thumbnail and no letter, so each row ends at a
    // different step of the fallback.
    struct Case {
        const char* name;
        QRgb centre;
    } cases[] = {{"Alpha", qRgb(255, 0, 0)}, {"Beta", qRgb(0, 160, 0)}, {"Gamma", kMagenta}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(contents->GetItem(i)->GetPath(),
                  program + QStringLiteral("/ART/Fancy/") + QLatin1String(cases[i].name));
        EXPECT_EQ(contents->GetItemType(i), 0);
        const QImage* picture = contents->RenderItem(i, CSize(80, 74));
        ASSERT_NE(picture, nullptr) << cases[i].name;
        EXPECT_EQ(picture->pixel(40, 37), cases[i].centre) << cases[i].name;
        // Column 2 and row 2 lie inside the margin, which stays white for the placeholder as well
        // at this size.
        EXPECT_EQ(picture->pixel(2, 2), kWhite) << cases[i].name;
    }
    // At the placeholder's own size it is shown as it is, edge to edge.
    const QImage* exact = contents->RenderItem(2, CSize(51, 56));
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->pixel(0, 0), kMagenta);
    // Headless, a framed white picture stands in.
    text_art::InstallPlaceholder(nullptr);
    EXPECT_EQ(text_art::Placeholder().size(), QSize(51, 56));
}

TEST_F(TextArtContentsTest, FoldersOpenOneLevelAndGoingUpKeepsTheRoot)
{
    auto contents = Make();
    const int count = contents->GetItemCount();
    // Item 2 is the first font, behind the two folders. The pointer is kept to show later that
    // going up finds the same item and does not build the root again.
    CTextArtItem* firstFont = contents->GetItem(2);
    // Only folder items at the root open; fonts do not.
    EXPECT_FALSE(contents->OpenSubFolder(2));
    EXPECT_FALSE(contents->OpenSubFolder(-1));
    // A folder without alphabets shows an empty list.
    ASSERT_TRUE(contents->OpenSubFolder(1));
    QString name;
    // Starts at a value no level has, so the check below fails if GetLevel leaves it alone.
    int depth = -1;
    contents->GetLevel(name, depth);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(contents->GetItemCount(), 0);
    contents->GoUp(1);
    EXPECT_EQ(contents->GetItemCount(), count);
    EXPECT_EQ(contents->GetItem(2), firstFont);
    // The double-click opens a folder; its level keeps its scroll position.
    contents->ActivateItem(nullptr, 0, -1);
    // The three alphabets of "Fancy", which the activation of item 0 has just opened.
    EXPECT_EQ(contents->GetItemCount(), 3);
    EXPECT_FALSE(contents->OpenSubFolder(0)); // alphabets hold no folders
    contents->SetScrollPosition(2);
    // Five levels up from a depth of one stops at the root instead of going below zero.
    contents->GoUp(5);
    EXPECT_EQ(contents->GetDepth(), 0);
    ASSERT_TRUE(contents->OpenSubFolder(0));
    // The position of 2 was set before leaving the folder, so finding it again shows that it is
    // remembered for the folder while the root is on view.
    EXPECT_EQ(contents->GetScrollPosition(), 2);
    // Hidden, a folder level lists nothing; shown again it is read anew.
    contents->Hide();
    EXPECT_EQ(contents->GetItemCount(), 0);
    contents->Show();
    EXPECT_EQ(contents->GetItemCount(), 3);
    contents->Clear();
    EXPECT_EQ(contents->GetItemCount(), 0);
    // Both counts drop to zero, so the folders of the root are gone as well as the fonts.
    EXPECT_EQ(contents->GetFolderItemCount(), 0);
}

TEST_F(TextArtContentsTest, FontsDragTheirSpecAlphabetsTheirFolderAndRootFoldersNothing)
{
    auto contents = Make();
    // The second font, not the first, so that a drag which forgot to take off the number of
    // folders would carry the wrong entry.
    const int font = contents->GetFolderItemCount() + 1;
    contents->BeginDrag(nullptr, 0, -1); // a decorative-font folder
    contents->BeginDrag(nullptr, font, -1);
    ASSERT_TRUE(contents->OpenSubFolder(0));
    // The same numbers now mean alphabets: item 1 is "Beta", second in name order.
    contents->BeginDrag(nullptr, 1, -1);
    contents->BeginDrag(nullptr, 7, -1); // no such item
    // Four drags were asked for and two are recorded: the root folder and the missing item end
    // without calling the drag service.
    ASSERT_EQ(drag.items.size(), 2u);
    struct Expected {
        const char* key;
        QString value;
    } expected[] = {{"FNT_", FormatFontSpec(Entry(1))},
                    {"GRA_", program + QStringLiteral("/ART/Fancy/Beta")}};
    // Both kinds of drag have one layout: the first string says what the second holds, either a
    // font's spec or an alphabet's folder. The remaining values must be the same for both.
    for (std::size_t i = 0; i < 2; ++i) {
        const CTransferData* item = drag.items[i].get();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetKind(), 4);
        EXPECT_EQ(item->GetString(0), QLatin1String(expected[i].key));
        EXPECT_EQ(item->GetString(1), expected[i].value);
        EXPECT_EQ(item->GetRect(), CRect(0, 0, 200, 32));
        ASSERT_TRUE(item->GetContentProps().has_value());
        EXPECT_TRUE(item->GetContentProps()->IsKind(kContentText));
        EXPECT_EQ(drag.effects[i], kDropEffectCopy | kDropEffectScroll);
    }
}

TEST_F(TextArtContentsTest, TooltipsNameTheFontOrSayWhatTheFolderDoes)
{
    auto contents = Make();
    const int font = contents->GetFolderItemCount();
    QString tip;
    ASSERT_TRUE(contents->GetTooltip(tip, 0, -1));
    EXPECT_EQ(tip, QStringLiteral("Double click on this thumbnail to view subfolder."));
    ASSERT_TRUE(contents->GetTooltip(tip, font, -1));
    EXPECT_EQ(tip, QStringLiteral("Drag this thumbnail to create a text object with the \"%1\" font. ")
                       .arg(Entry(0).GetFace()));
    // Without such an item the call answers false, so no tip is shown.
    EXPECT_FALSE(contents->GetTooltip(tip, 99, -1));
    ASSERT_TRUE(contents->OpenSubFolder(0));
    ASSERT_TRUE(contents->GetTooltip(tip, 0, -1));
    // Item 0 is an alphabet now. It is dragged and not opened, so its tip differs from that of
    // item 0 at the root.
    EXPECT_EQ(tip,
              QStringLiteral("Drag this thumnail to create a graphical object using a decorative font."));
}

TEST_F(TextArtContentsTest, DrawItemCopiesThePictureIntoTheCell)
{
    auto contents = Make();
    const int font = contents->GetFolderItemCount();
    QImage cell(120, 100, QImage::Format_RGB32);
    cell.fill(qRgb(10, 20, 30));
    {
        // The painter has to be finished before the pixels are read, which the inner block sees
        // to.
        QPainter painter(&cell);
        // The rectangle runs from 10 to 90 and from 10 to 84, so the cell is 80 x 74, the size of
        // the sample it is compared with.
        contents->DrawItem(painter, CRect(10, 10, 90, 84), font, 0, nullptr);
        contents->DrawItem(painter, CRect(0, 0, 50, 50), 999, 0, nullptr); // nothing
    }
    // Drawn with the screen's own resolution, because that decides whether and how large the name
    // appears; another value could give a different picture.
    const QImage sample = text_art::RenderFontSample(Entry(0), 1, CSize(80, 74), text_art::ScreenDpi());
    EXPECT_EQ(cell.copy(10, 10, 80, 74), sample);
    // This point lies inside the rectangle of the missing item 999 but outside the font's cell, so
    // the old colour shows that the second call drew nothing. The next point lies beyond the far
    // corner of the cell.
    EXPECT_EQ(cell.pixel(5, 5), qRgb(10, 20, 30));
    EXPECT_EQ(cell.pixel(95, 90), qRgb(10, 20, 30));
}

TEST_F(TextArtContentsTest, UnreadablePacksStillListTheFonts)
{
    // The length is given because the bytes contain zeros: read as a plain string, the data would
    // end after the first byte. This replaces the preferences that SetUp wrote.
    ASSERT_TRUE(WriteFile(program + QStringLiteral("/tabprefs.cfg"), QByteArray("\x07\x00\x00\x00", 4)));
    // The pack's entry goes too, and both changes come before Make, which reads them. The fonts
    // come from the catalogue and must be listed without either.
    profile->ContentPacksKey().CreateSubKey(QStringLiteral("Pack")).DeleteKey();
    auto contents = Make();
    EXPECT_EQ(contents->GetFolderItemCount(), 0);
    EXPECT_EQ(contents->GetItemCount(), CFontCatalog::Instance().GetCount());
}

} // namespace
