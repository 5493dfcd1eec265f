// A page template and a buttons gallery made in a temporary program folder, for the
// tests of the page wizard and its dialogs.
#pragma once

#include "support/ContentPackFixture.h"
#include "support/TestSupport.h"

#include "documents/FolioDoc.h"
#include "gallery/ContentPacks.h"
#include "gallery/GalleryItems.h"
#include "gallery/PageWizard.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"
#include "platform/Profile.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace page_wizard_test {

// Makes a picture of one solid colour, with one image pixel for each unit of rect, so CRect(10,
// 60, 90, 80) gives 80 x 20 pixels. The colour is what CentrePixel reads back later.
inline std::unique_ptr<CGraphicObject> Picture(const CRect& rect, QRgb color, const QString& tag = {},
                                               const QString& prompt = {})
{
    auto picture = std::make_unique<CGraphicObject>(rect);
    QImage image(rect.Width(), rect.Height(), QImage::Format_RGB32);
    image.fill(color);
    picture->SetFromBitmap(image);
    // The position is set again after the bitmap, so the object stands on rect however taking the
    // picture placed it.
    picture->MoveTo(rect);
    picture->SetWizardType(tag);
    picture->SetWizardPrompt(prompt);
    return picture;
}

inline std::unique_ptr<CTextObject> Text(const CRect& rect, const QString& text, const QString& tag,
                                         const QString& prompt = {})
{
    auto object = std::make_unique<CTextObject>(rect);
    // The edit control has to exist before the text is streamed, as the text goes in through
    // GetEditCtrl.
    object->CreateEditControl(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), nullptr);
    object->GetEditCtrl()->StreamInText(text);
    object->SetWizardType(tag);
    object->SetWizardPrompt(prompt);
    return object;
}

// The pixel at the centre of a picture object.
inline QRgb CentrePixel(CGraphicObject& picture)
{
    const std::unique_ptr<CLeadBitmap> bitmap = picture.GetImage();
    // A picture without an image reads as 0, the same as black, so tests compare against other
    // colours.
    if (!bitmap)
        return 0;
    const QImage image = bitmap->Image().convertToFormat(QImage::Format_RGB32);
    // The mask drops the alpha byte: a red pixel is 0xFFFF0000 in RGB32 and is compared as
    // 0xFF0000.
    return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
}

// Each test gets a program folder and a user folder of its own under dir. A fatal failure in SetUp
// skips the test body, but TearDown still runs.
class CWizardFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        home = dir.filePath(QStringLiteral("home"));
        templates = home + QStringLiteral("/ART/Templates");
        QDir().mkpath(templates);
        QDir().mkpath(home + QStringLiteral("/ART/Buttons"));
        // Set before the gallery items are installed and the packs are read, so that a lookup of
        // the variable from here on finds the temporary folder.
        env.Set("LATTICA_HOME", QFile::encodeName(home));
        gallery_items::Install();
        WriteTemplate();
        WriteGallery();
        profile = std::make_unique<CProfile>(dir.filePath(QStringLiteral("user")));
        // The pack has a buttons tab and nothing else, so a chooser for signs finds no tab. It
        // must be in the profile before LoadPrefs reads it.
        WritePack(profile->ContentPacksKey().CreateSubKey(QString()), QStringLiteral("Art"),
                  QStringLiteral("Art"), home,
                  {{QStringLiteral("Buttons"), QStringLiteral("Buttons"), 1, 0x0D, 0,
                    QStringLiteral("ART/Buttons"), QStringLiteral("ButtonDt")}});
        packs = std::make_unique<CContentPackInfo>(profile->ContentPacksKey(), home);
        packs->LoadPrefs(QString());
    }
    void TearDown() override { gallery_items::Uninstall(); }

    // TITLE, "button1 Home link" and BUTTON1, BUTTON2, BUTTON4 (after a gap, never
    // reached), two PHOTO of different sizes, SIGN, BODYTEXT and an untagged text.
    void WriteTemplate()
    {
        CFolioDoc page;
        page.SetAutoResize(false);
        page.SetMinPageSize(400, 300);
        page.SetPageSize(400, 300);
        // The order of these calls is the order of GetObjectList, and tests count on it: objects 1
        // and 2 form the BUTTON1 group, and the untagged text is last.
        page.AddObject(Text(CRect(100, 10, 300, 40), QStringLiteral("Our Family"), QStringLiteral("TITLE"),
                            QStringLiteral("Name your page.")));
        page.AddObject(Picture(CRect(10, 60, 90, 80), qRgb(0, 0, 255), QStringLiteral("button1 Home link")));
        page.AddObject(Picture(CRect(10, 200, 90, 220), qRgb(0, 0, 255), QStringLiteral("BUTTON1")));
        page.AddObject(Picture(CRect(10, 90, 90, 110), qRgb(0, 0, 255), QStringLiteral("BUTTON2")));
        page.AddObject(Picture(CRect(10, 120, 90, 140), qRgb(0, 0, 255), QStringLiteral("BUTTON4")));
        page.AddObject(Picture(CRect(120, 60, 220, 110), qRgb(200, 200, 200), QStringLiteral("PHOTO"),
                               QStringLiteral("Pick a photo.")));
        // The lower-case tag joins the PHOTO group. This box is 60 x 90 and the other 100 x 50, so
        // one picture has to fit a tall and a wide place.
        page.AddObject(Picture(CRect(240, 60, 300, 150), qRgb(200, 200, 200), QStringLiteral("photo")));
        page.AddObject(Picture(CRect(320, 10, 390, 50), qRgb(255, 255, 0), QStringLiteral("SIGN")));
        page.AddObject(Text(CRect(120, 160, 390, 290), QStringLiteral("Tell us about you."),
                            QStringLiteral("BODYTEXT")));
        page.AddObject(Text(CRect(10, 250, 100, 290), QStringLiteral("no tag"), QString()));
        page.SaveToFile(templates + QStringLiteral("/family.pgv"));
        CFolioDoc plain;
        plain.AddObject(Picture(CRect(0, 0, 50, 50), qRgb(9, 9, 9)));
        plain.SaveToFile(templates + QStringLiteral("/plain.pgv"));
    }

    // The buttons gallery: a red picture file and a green page object.
    void WriteGallery()
    {
        QImage red(40, 20, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        ASSERT_TRUE(red.save(home + QStringLiteral("/ART/Buttons/red.png")));
        CFolioDoc gallery;
        auto file = Picture(CRect(0, 0, 40, 20), qRgb(255, 0, 0));
        // The name is set before the move below, which leaves file null. This object is gallery
        // item 0 and the green one item 1.
        file->SetRemoteFileName(QStringLiteral("red.png"));
        gallery.AddObject(std::move(file));
        gallery.AddObject(Picture(CRect(50, 0, 90, 20), qRgb(0, 255, 0)));
        QDir().mkpath(home + QStringLiteral("/Browsers"));
        gallery.SaveToFile(home + QStringLiteral("/Browsers/ButtonDt"));
    }

    // Returns a wizard with its steps already built. A load that fails is reported but does not
    // stop the test.
    std::unique_ptr<page_wizard::CPageWizard> Open(const QString& name = QStringLiteral("family.pgv"))
    {
        auto page = std::make_unique<CFolioDoc>();
        EXPECT_TRUE(page->LoadFromFile(templates + QLatin1Char('/') + name));
        auto wizard = std::make_unique<page_wizard::CPageWizard>(std::move(page));
        wizard->BuildSteps();
        return wizard;
    }

    // Declared first and so destroyed last: the profile and the packs are gone before the folder
    // is removed.
    QTemporaryDir dir;
    QString home;
    QString templates;
    CEnvGuard env;
    std::unique_ptr<CProfile> profile;
    std::unique_ptr<CContentPackInfo> packs;
};

// What the program does with a finished page, recorded.
class CFakeWizardHost : public page_wizard::IPageWizardHost {
  public:
    // The title is recorded even when the page is refused, so titles counts the attempts and pages
    // the successes. A refused page is destroyed with the parameter.
    bool AddDocToSite(std::unique_ptr<CFolioDoc> page, const QString& documentTitle) override
    {
        titles << documentTitle;
        if (!accept)
            return false;
        pages.push_back(std::move(page));
        return true;
    }
    void ShowError(const QString& text) override { errors << text; }

    bool accept = true;
    QStringList titles;
    QStringList errors;
    std::vector<std::unique_ptr<CFolioDoc>> pages;
};

} // namespace page_wizard_test
