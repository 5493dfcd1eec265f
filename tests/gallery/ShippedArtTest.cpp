// The gallery art made into the build tree's program folder: every page holds the items
// it should, every thumbnail fits a cell at 8 bits, every picture item's file is there
// (or packed beside its folder's map), the packed Weather pictures decode at their own
// size, the special effects' items name each effect once, and the web extras' items each
// special keyword. With LATTICA_SAVE_SHOTS set, a contact sheet of every page is written
// there.
#include "documents/FolioDoc.h"
#include "documents/SpecialItems.h"
#include "editor/SpecialEffects.h"
#include "gallery/ArtDatabase.h"
#include "objects/GraphicObject.h"
#include "objects/HTMLObject.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <memory>
#include <set>

namespace {

// One row of what a page must hold. A new sub-gallery needs a row of its own to be checked, and
// one more in the folders count of the page that opens it.
struct SPage {
    const char* name;   // in Browsers/
    // Sub-gallery pages name the same folder as their tab, because the remote names of their items
    // are taken relative to it.
    const char* folder; // the tab's content folder, under the program folder
    int pictures;       // items that stand for a picture file
    int folders;        // items that open a sub-gallery page
    // Compared together with behaviours as one CContentProps, for folder items as well as picture
    // items.
    DWORD style;        // content properties of the items
    DWORD behaviours;
};

const SPage kPages[] = {
    {"BackDt", "ART/Backgrounds", 8, 2, 0x0D02, 4},
    {"BackPaper", "ART/Backgrounds", 8, 0, 0x0D02, 4},
    {"BackPatterns", "ART/Backgrounds", 8, 0, 0x0D02, 4},
    {"ButtonDt", "ART/Buttons", 16, 1, 0x0D01, 4},
    {"ButtonRound", "ART/Buttons", 6, 0, 0x0D01, 4},
    {"LineDt", "ART/Lines", 0, 2, 0x0C09, 0},
    {"LineRules", "ART/Lines", 8, 0, 0x0C09, 0},
    {"LineBullets", "ART/Lines", 8, 0, 0x0C09, 0},
    {"SignDt", "ART/Signs", 12, 0, 0x0103, 0},
    {"ClipDt", "ART/ClipArt", 0, 3, 0x0D00, 1},
    {"ClipFaces", "ART/ClipArt", 8, 0, 0x0D00, 1},
    {"ClipWeather", "ART/ClipArt", 8, 0, 0x0D00, 1},
    {"ClipThings", "ART/ClipArt", 8, 0, 0x0D00, 1},
};

// EXPECT is used because ASSERT cannot return from a function that gives back a value. A failed
// load is recorded and the caller still gets a page object, never null.
std::unique_ptr<CFolioDoc> LoadPage(const QString& name)
{
    auto page = std::make_unique<CFolioDoc>();
    const QString path = QDir(paths::ProgramFolder()).filePath(QStringLiteral("Browsers/") + name);
    EXPECT_TRUE(page->LoadFromFile(path)) << path.toStdString();
    return page;
}

// Remote names separate folders with backslashes, so "Faces\a.gif" becomes "Faces/a.gif" for Qt.
// The copy is needed because replace() changes the string it is called on.
QString Local(const QString& remote)
{
    return QString(remote).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The ASSERT leaves this function only, so after a thumbnail of the wrong type the caller goes on
// with its other checks.
void CheckThumbnail(CFolioObj& object, const QString& what)
{
    auto* picture = dynamic_cast<CGraphicObject*>(&object);
    ASSERT_TRUE(picture) << what.toStdString();
    const CSize size = picture->GetNaturalSize();
    EXPECT_GT(size.cx, 0) << what.toStdString();
    // 74 x 68 is also what the contact sheet leaves inside its 80 x 74 cells after their margins,
    // so a thumbnail within these limits fits there at its own size.
    EXPECT_LE(size.cx, 74) << what.toStdString();
    EXPECT_LE(size.cy, 68) << what.toStdString();
    EXPECT_LE(picture->GetBitsPerPixel(), 8) << what.toStdString();
}

TEST(ShippedArt, EveryPageHoldsItsItemsAndFindsItsFiles)
{
    const QDir home(paths::ProgramFolder());
    for (const SPage& expected : kPages) {
        // Puts the page's name on any failure below, including those raised inside the helpers.
        SCOPED_TRACE(expected.name);
        const auto page = LoadPage(QString::fromLatin1(expected.name));
        int pictures = 0;
        int folders = 0;
        for (const auto& object : page->GetObjectList()) {
            const QString what = QString::fromLatin1(expected.name) + QLatin1Char(' ') +
                                 object->GetRemoteFileName() + object->GetWizardType();
            CheckThumbnail(*object, what);
            EXPECT_EQ(object->GetContentProps(), CContentProps(expected.style, expected.behaviours))
                << what.toStdString();
            // Folder items are told from picture items by this prefix alone; everything else on
            // the page counts as a picture and must have a file.
            if (object->GetWizardType().startsWith(QLatin1String("PATH $\\Browsers\\"))) {
                ++folders;
                // Folder items come first and open a page that is there.
                EXPECT_EQ(pictures, 0);
                // The prefix is 16 characters long, so "PATH $\Browsers\BackPaper" leaves
                // "BackPaper". A change to the prefix has to change this number too.
                const QString target = object->GetWizardType().mid(16);
                EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Browsers/") + target)))
                    << what.toStdString();
                EXPECT_FALSE(object->GetWizardPrompt().isEmpty());
                // A folder item stands for no picture file, so the file checks below do not apply
                // to it.
                continue;
            }
            ++pictures;
            // Buttons, signs, rules and bullets are see-through GIFs, and so are their thumbnails.
            const QString remote = object->GetRemoteFileName();
            // The pages of style 0x0D02 are the backgrounds, whose GIFs may be opaque.
            if (remote.endsWith(QLatin1String(".gif")) && expected.style != 0x0D02)
                EXPECT_NE(object->GetTransparencyMode(), 0) << what.toStdString();
            // Relative to the tab's folder, not a path of the machine that made it.
            EXPECT_FALSE(remote.isEmpty() || remote.startsWith(QLatin1Char('/')) ||
                         remote.contains(QLatin1Char('/')))
                << what.toStdString();
            // The remote name has been checked to hold no forward slash, so those in the path
            // below the tab's folder come from Local().
            const QString file =
                home.filePath(QString::fromLatin1(expected.folder) + QLatin1Char('/') + Local(remote));
            // The size stored with the item, which must match the decoded file and not the
            // thumbnail.
            const CRect own = object->GetRemoteFileRect();
            QString readable = file;
            // Stays empty for a loose file, so the shipped art is not deleted. For an extracted
            // one it removes the temporary copy on every way out, including a failed ASSERT. It is
            // declared before the reader, so the reader lets go of the file first.
            std::unique_ptr<QFile, void (*)(QFile*)> extracted(nullptr, [](QFile* f) {
                f->remove();
                delete f;
            });
            // A loose file is used where there is one; otherwise the picture must come out of the
            // pack in its folder, and an empty path means it did not.
            if (!QFile::exists(file)) {
                readable = ExtractPackedPicture(file);
                ASSERT_FALSE(readable.isEmpty()) << what.toStdString();
                extracted.reset(new QFile(readable));
            }
            QImageReader reader(readable);
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull()) << what.toStdString();
            EXPECT_EQ(image.size(), QSize(own.Width(), own.Height())) << what.toStdString();
        }
        // The counts are compared after the whole page has been walked, so both missing and
        // surplus items fail.
        EXPECT_EQ(pictures, expected.pictures);
        EXPECT_EQ(folders, expected.folders);
    }
}

TEST(ShippedArt, TheWeatherPicturesShipPackedAndDecode)
{
    const QDir weather(QDir(paths::ProgramFolder()).filePath(QStringLiteral("ART/ClipArt/Weather")));
    // Hidden files are listed too, so a loose picture left beside the pack fails the test. Sorting
    // by name fixes the order in which the two files are expected.
    EXPECT_EQ(weather.entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"graphics.dat", "map.dat"}));
    QFile mapFile(weather.filePath("map.dat"));
    ASSERT_TRUE(mapFile.open(QIODevice::ReadOnly));
    const std::optional<ArtMap> map = ReadArtMap(mapFile.readAll());
    // Stops here when the map cannot be read, since the lines below dereference it.
    ASSERT_TRUE(map);
    EXPECT_EQ(map->size(), 8u);
    // The folder holds no file of this name, as checked above; the path tells ExtractPackedPicture
    // which folder and which entry to take.
    for (const auto& [name, entry] : *map) {
        const QString path = ExtractPackedPicture(weather.filePath(name));
        ASSERT_FALSE(path.isEmpty()) << name.toStdString();
        const QImage image = QImageReader(path).read();
        // Removed before the size is checked, once the image is in memory. A picture that failed
        // to decode has size 0 x 0 and fails below.
        QFile::remove(path);
        EXPECT_EQ(image.size(), QSize(96, 96)) << name.toStdString();
    }
}

TEST(ShippedArt, TheSpecialEffectsPageNamesEveryEffectOnce)
{
    const auto page = LoadPage(QStringLiteral("FxDt"));
    QStringList keywords;
    const QDir underlay(QDir(paths::ProgramFolder()).filePath(QStringLiteral("Underlay")));
    for (const auto& object : page->GetObjectList()) {
        CheckThumbnail(*object, object->GetWizardType());
        EXPECT_EQ(object->GetContentProps(), CContentProps(0x050C, 0));
        EXPECT_TRUE(object->GetRemoteFileName().isEmpty());
        EXPECT_FALSE(object->GetWizardPrompt().isEmpty());
        // The first word is the effect's keyword, the second, where there is one, names its
        // texture.
        const QStringList parts = object->GetWizardType().split(QLatin1Char(' '));
        keywords << parts[0];
        if (parts[0] == QLatin1String("EDGE") || parts[0] == QLatin1String("UNDER")) {
            // The texture is found under the name the keyword grammar makes of it.
            ASSERT_EQ(parts.size(), 2);
            // Checked apart from the file's existence, because a file system that ignores case
            // would accept a lower-case name as well.
            EXPECT_EQ(parts[1], parts[1].toUpper());
            EXPECT_TRUE(QFile::exists(underlay.filePath(parts[1]))) << parts[1].toStdString();
        } else {
            // The other effects take no argument, so a stray second word is an error.
            EXPECT_EQ(parts.size(), 1);
        }
    }
    // Comparing lists rather than sets also catches a keyword that is doubled, missing or out of
    // order.
    EXPECT_EQ(keywords, special_effects::KeywordList().split(QLatin1Char(' ')));
}

TEST(ShippedArt, TheWebExtrasPageHoldsOneItemPerSpecialKeyword)
{
    using namespace special_items;
    const auto page = LoadPage(QStringLiteral("WebDt"));
    // Matches a lower-case word between dollar signs, such as $username$.
    const QRegularExpression placeholder(QStringLiteral("\\$[a-z]+\\$"));
    QStringList types;
    // A set, because several items may share one special keyword; the list of types keeps every
    // item in page order.
    std::set<QString> special;
    for (const auto& object : page->GetObjectList()) {
        const QString type = object->GetWizardType();
        SCOPED_TRACE(type.toStdString());
        types << type;
        CheckThumbnail(*object, type);
        EXPECT_EQ(object->GetContentProps(), CContentProps(0x0100, 0));
        EXPECT_TRUE(object->GetRemoteFileName().isEmpty());
        EXPECT_FALSE(object->GetWizardPrompt().isEmpty());
        const GalleryKeyword parsed = ParseGalleryKeyword(type);
        const std::optional<SSpecialKeyword> keyword = TestSpecialKeyword(parsed.keyword, parsed.argument);
        ASSERT_TRUE(keyword);
        special.insert(keyword->keyword);
        // Null for an item that is not an HTML object. Each branch below says which kind it
        // expects, so null is right for some keywords and a failure for others.
        auto* fragment = dynamic_cast<CHTMLObject*>(object.get());
        if (CoolTextKindOf(parsed.keyword) || parsed.keyword == QLatin1String("SLIDESHOW")) {
            // The shipped applet item, as the program makes it.
            const std::unique_ptr<CHTMLObject> shipped = MakeAppletItem(parsed.keyword);
            ASSERT_NE(shipped, nullptr);
            ASSERT_NE(fragment, nullptr);
            // The page stores a copy of what MakeAppletItem gives, so a change to the markup or
            // the attached files there means the page has to be made again.
            EXPECT_EQ(fragment->GetHTML(), shipped->GetHTML());
            EXPECT_EQ(fragment->GetAttachedFiles(), shipped->GetAttachedFiles());
            EXPECT_TRUE(fragment->GetHTML().contains(QLatin1String(kInsertParamsToken)));
        } else if (parsed.keyword == QLatin1String("SERVER")) {
            // A prompt under a caption, then the code with both placeholders, one kind
            // to a page.
            ASSERT_NE(fragment, nullptr);
            // For "SERVER COUNTER" the keyword is SERVER and the argument COUNTER.
            EXPECT_FALSE(parsed.argument.isEmpty());
            // The caption and the prompt are read out of the fragment's own HTML, so they travel
            // with the item.
            const SPromptHeader header = ParsePrompt(fragment->GetHTML());
            EXPECT_FALSE(header.caption.isEmpty());
            EXPECT_FALSE(header.prompt.isEmpty());
            EXPECT_TRUE(fragment->GetHTML().contains(QStringLiteral("$username$")));
            EXPECT_TRUE(fragment->GetHTML().contains(QStringLiteral("$pagename$")));
            const QString filled =
                FillPlaceholders(fragment->GetHTML(), QStringLiteral("jane"), QStringLiteral("Home"));
            EXPECT_FALSE(placeholder.match(filled).hasMatch());
            // Neither value put in holds a ^ or an @, so one found here would have come from the
            // fragment itself.
            EXPECT_FALSE(filled.contains(QLatin1Char('^')) || filled.contains(QLatin1Char('@')));
        } else if (parsed.keyword == QLatin1String("DATE") || parsed.keyword == QLatin1String("TIME")) {
            // Shows what it is itself: the script of the fragment.
            ASSERT_NE(fragment, nullptr);
            EXPECT_TRUE(fragment->GetHTML().contains(QStringLiteral("<SCRIPT")));
            EXPECT_FALSE(placeholder.match(fragment->GetHTML()).hasMatch());
        } else {
            // The site index, the date line and the e-mail link: pictures.
            EXPECT_EQ(fragment, nullptr);
        }
    }
    // The exact list also fixes the order of the items and fails on one that is added without
    // being named here.
    EXPECT_EQ(types,
              (QStringList{"LINK", "MODDATE", "DATE", "TIME", "SLIDESHOW", "EMAIL", "SCROLLLEFT", "TRACKER",
                           "TRACKFADE", "COALESCE", "COALESCEMULTI", "SERVER COUNTER", "SERVER GUESTBOOK"}));
    const QStringList words = QString::fromLatin1(kKeywordList).split(QLatin1Char(' '));
    // Works both ways: a keyword without an item fails, and so does an item whose keyword is not
    // in the list.
    EXPECT_EQ(special, std::set<QString>(words.begin(), words.end()));
}

TEST(ShippedArt, ContactSheet)
{
    // The pictures are made to be looked at; apart from loading the pages, this test only checks
    // that they could be saved.
    const QString folder = qEnvironmentVariable("LATTICA_SAVE_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "LATTICA_SAVE_SHOTS not set";
    QStringList names;
    for (const SPage& expected : kPages)
        names << QString::fromLatin1(expected.name);
    names << QStringLiteral("FxDt") << QStringLiteral("WebDt");
    const int cellW = 80, cellH = 74, perRow = 20, label = 16;
    int rows = 0;
    std::vector<std::unique_ptr<CFolioDoc>> pages;
    for (const QString& name : names) {
        pages.push_back(LoadPage(name));
        // Rounds up to whole rows: 20 items take one row, 21 take two, and an empty page still
        // gets one. The drawing loop must step by the same sum, or the last pages run off the
        // sheet.
        rows += std::max<int>(1, (int(pages.back()->GetObjectList().size()) + perRow - 1) / perRow);
    }
    QImage sheet(cellW * perRow, rows * cellH + int(names.size()) * label, QImage::Format_RGB32);
    sheet.fill(QColor(235, 235, 235));
    QPainter painter(&sheet);
    int y = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        painter.setPen(Qt::black);
        painter.drawText(4, y + 12, names[int(p)]);
        y += label;
        const auto& objects = pages[p]->GetObjectList();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const int x = int(i % perRow) * cellW;
            const int top = y + int(i / perRow) * cellH;
            // Margins of 2 before and 4 after leave 74 x 68 of the 80 x 74 cell.
            const CRect cell(x + 2, top + 2, x + cellW - 4, top + cellH - 4);
            painter.fillRect(QRect(cell.left, cell.top, cell.Width(), cell.Height()), Qt::white);
            objects[i]->DrawClipped(painter, cell, 0, 0);
        }
        y += std::max<int>(1, (int(objects.size()) + perRow - 1) / perRow) * cellH;
    }
    // The painter must be finished with the image before it is saved.
    painter.end();
    EXPECT_TRUE(sheet.save(QDir(folder).filePath(QStringLiteral("gallery-art.png"))));

    // The keyed pictures at their own size, on grey so that what is see-through shows
    // (from the loose art the build packed).
    const QDir home(QStringLiteral(LATTICA_CONTENT_STAGE));
    // A fixed size, unlike the sheet above: art beyond 700 rows would be cut off without a
    // failure.
    QImage sources(1000, 700, QImage::Format_RGB32);
    sources.fill(QColor(160, 160, 160));
    QPainter p(&sources);
    int x = 4, top = 4, rowHeight = 0;
    for (const char* sub :
         {"ART/Buttons", "ART/Buttons/Round", "ART/Signs", "ART/Lines/Rules", "ART/Lines/Bullets"}) {
        for (const QFileInfo& info :
             QDir(home.filePath(QString::fromLatin1(sub))).entryInfoList(QDir::Files)) {
            const QImage image(info.filePath());
            // Starts a new row when the picture would cross the right edge, moving down by the
            // tallest picture of the row just filled.
            if (x + image.width() > sources.width()) {
                x = 4;
                top += rowHeight + 4;
                rowHeight = 0;
            }
            p.drawImage(x, top, image);
            x += image.width() + 4;
            rowHeight = std::max(rowHeight, image.height());
        }
        // Each folder begins on a row of its own, with a wider gap of 8.
        x = 4;
        top += rowHeight + 8;
        rowHeight = 0;
    }
    p.end();
    EXPECT_TRUE(sources.save(QDir(folder).filePath(QStringLiteral("gallery-art-sources.png"))));

    // The special effects, twice their size, each under its keyword.
    const auto effects = LoadPage(QStringLiteral("FxDt"));
    const int across = 8, boxW = 170, boxH = 160;
    const int count = int(effects->GetObjectList().size());
    QImage fx(across * boxW, (count + across - 1) / across * boxH, QImage::Format_RGB32);
    fx.fill(Qt::white);
    QPainter f(&fx);
    for (int i = 0; i < count; ++i) {
        CFolioObj& item = *effects->GetObjectList()[std::size_t(i)];
        const int x = (i % across) * boxW, y = (i / across) * boxH;
        const CSize size = item.GetNaturalSize();
        // A thumbnail of the largest size, 74 x 68, doubles to 148 x 136 and with the margin of 8
        // ends at 156 across and 144 down. That is just where the caption begins, and its 16 rows
        // fill the box of 160.
        item.DrawScaled(f, CRect(x + 8, y + 8, x + 8 + 2 * size.cx, y + 8 + 2 * size.cy));
        f.setPen(Qt::black);
        f.drawText(QRect(x, y + 144, boxW, 16), Qt::AlignCenter, item.GetWizardType());
    }
    f.end();
    EXPECT_TRUE(fx.save(QDir(folder).filePath(QStringLiteral("gallery-effects.png"))));
}

} // namespace
