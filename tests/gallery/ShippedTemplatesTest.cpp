// The page templates made into the build tree's program folder and their gallery page:
// every item names its template ("Page family.pgv"), is titled and fits 148 x 136 at 8
// bits; every template opens and carries the tags the wizard walks through. With
// LATTICA_SAVE_SHOTS set, the templates and their thumbnails are written there.
#include "documents/FolioDoc.h"
#include "objects/GraphicObject.h"
#include "platform/Paths.h"
#include "text/TextObject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <memory>

namespace {

const QString kTemplates = QStringLiteral("ART/Templates");

// Reads a document below the program folder. A failed load is recorded with EXPECT, as an ASSERT
// cannot return from a function with a result, so the caller gets a document object even then and
// its own checks run on whatever was read.
std::unique_ptr<CFolioDoc> Load(const QString& relative)
{
    auto page = std::make_unique<CFolioDoc>();
    const QString path = QDir(paths::ProgramFolder()).filePath(relative);
    EXPECT_TRUE(page->LoadFromFile(path)) << path.toStdString();
    return page;
}

// The first word of every wizard type on the page, in capitals, with how often it is there.
QMap<QString, int> Tags(const CFolioDoc& page)
{
    // section() with field 0 keeps what stands before the first blank, so "Photo left" would count
    // under "PHOTO" and a gallery item's "Page family.pgv" under "PAGE". An object without a
    // wizard type gives an empty tag and is not counted.
    QMap<QString, int> tags;
    for (const auto& object : page.GetObjectList()) {
        const QString tag = object->GetWizardType().section(QLatin1Char(' '), 0, 0).toUpper();
        if (!tag.isEmpty())
            ++tags[tag];
    }
    return tags;
}

TEST(ShippedTemplates, TheGalleryPageNamesEveryTemplate)
{
    const std::unique_ptr<CFolioDoc> gallery = Load(QStringLiteral("Browsers/WizDt"));
    // The order matters: item i of the gallery page is compared with name i, so a new template has
    // to be put here at the place its thumbnail has on the page.
    const QStringList names = {"family.pgv", "holiday.pgv", "pet.pgv",
                               "club.pgv",   "aboutme.pgv", "recipe.pgv"};
    const auto& items = gallery->GetObjectList();
    // This has to be an ASSERT, because the loop indexes the items by the number of names and
    // would run past the end of a shorter list.
    ASSERT_EQ(items.size(), std::size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* item = dynamic_cast<CGraphicObject*>(items[i].get());
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetWizardType(), "Page " + names[i]);
        EXPECT_FALSE(item->GetWizardPrompt().isEmpty()) << names[i].toStdString();
        const CSize size = item->GetNaturalSize();
        EXPECT_TRUE(size.cx > 0 && size.cx <= 148 && size.cy > 0 && size.cy <= 136) << names[i].toStdString();
        // One side has to touch its limit, so a thumbnail is as large as its proportions let it
        // be: 148 x 100 and 90 x 136 pass, while 140 x 130 fits the frame but fails here.
        EXPECT_TRUE(size.cx == 148 || size.cy == 136) << names[i].toStdString();
        EXPECT_LE(item->GetBitsPerPixel(), 8);
        EXPECT_TRUE(item->GetContentProps().IsKind(kContentPageTemplates));
    }
}

TEST(ShippedTemplates, EveryTemplateOpensWithItsTags)
{
    // The maps are compared whole, so a tag too many fails just as a missing one does, and so does
    // a wrong count. The two templates that differ adjust a copy of this map.
    const QMap<QString, int> common = {{"TITLE", 1}, {"BUTTON1", 1}, {"BUTTON2", 1}, {"BUTTON3", 1},
                                       {"SIGN", 1},  {"PHOTO", 1},   {"BODYTEXT", 1}};
    for (const char* name : {"family", "holiday", "pet", "club", "aboutme", "recipe"}) {
        const std::unique_ptr<CFolioDoc> page = Load(kTemplates + QLatin1Char('/') + name + ".pgv");
        QMap<QString, int> expected = common;
        if (QLatin1String(name) == QLatin1String("holiday"))
            expected["PHOTO"] = 2;
        if (QLatin1String(name) == QLatin1String("recipe"))
            expected["BODYTEXT1"] = 1;
        EXPECT_EQ(Tags(*page), expected) << name;
        for (const auto& object : page->GetObjectList()) {
            const QString tag = object->GetWizardType().section(QLatin1Char(' '), 0, 0).toUpper();
            // The prefix test also takes in "BODYTEXT1", which the recipe page has besides
            // "BODYTEXT".
            const bool text = tag == "TITLE" || tag.startsWith("BODYTEXT");
            // The comparison works both ways: a title or body text must be a text object, and any
            // other tagged object, such as a button or a photo, must not be one.
            if (!tag.isEmpty())
                EXPECT_EQ(dynamic_cast<CTextObject*>(object.get()) != nullptr, text)
                    << name << " " << tag.toStdString();
        }
    }
    // The two holiday photos differ in size, so the wizard fits one picture to each.
    const std::unique_ptr<CFolioDoc> holiday = Load(kTemplates + "/holiday.pgv");
    // Each size goes in as a string like "200x150". Two photos of one size would fall together
    // into a single entry, so a count of 2 shows that they differ.
    QSet<QString> sizes;
    for (const auto& object : holiday->GetObjectList())
        if (object->GetWizardType() == "PHOTO")
            sizes << QString::number(object->GetPosition().Width()) + "x" +
                         QString::number(object->GetPosition().Height());
    EXPECT_EQ(sizes.size(), 2);
}

TEST(ShippedTemplates, Pictures)
{
    const QString folder = qEnvironmentVariable("LATTICA_SAVE_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "LATTICA_SAVE_SHOTS not set";
    const std::unique_ptr<CFolioDoc> gallery = Load(QStringLiteral("Browsers/WizDt"));
    // Six cells of 160 pixels, one for each template. A thumbnail of at most 148 x 136 drawn 6
    // pixels in ends by x 154 and y 142, which leaves room for the prompt on its baseline at 146.
    QImage sheet(160 * 6, 150, QImage::Format_RGB32);
    sheet.fill(QColor(235, 235, 235));
    {
        // The inner block ends the painter before the sheet is saved.
        QPainter painter(&sheet);
        int x = 0;
        for (const auto& object : gallery->GetObjectList()) {
            // The cast to a reference throws when an object is not a graphic, which fails the test
            // instead of leaving a gap in the sheet.
            const std::unique_ptr<CLeadBitmap> image = dynamic_cast<CGraphicObject&>(*object).GetImage();
            painter.drawImage(x + 6, 6, image->Image());
            painter.drawText(x + 6, 146, object->GetWizardPrompt());
            x += 160;
        }
    }
    EXPECT_TRUE(sheet.save(QDir(folder).filePath("templates-gallery.png")));
    for (const char* name : {"family", "holiday", "recipe"}) {
        std::unique_ptr<CFolioDoc> page = Load(kTemplates + QLatin1Char('/') + name + ".pgv");
        const CSize size = page->GetPageSize();
        QImage image(size.cx, size.cy, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        page->RefreshPageRect();
        page->DrawObjects(painter, nullptr);
        // The painter is still in scope here, so it is ended by hand before its image is saved.
        painter.end();
        EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("template-%1.png").arg(name))));
    }
}

} // namespace
