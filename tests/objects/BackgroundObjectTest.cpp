// The page background: its defaults, colour and transparency rules, its archive record at
// old versions, and the BODY attributes it writes.
#include "GraphicTestSupport.h"

#include "documents/FolioDoc.h"
#include "imaging/DIBObject.h"
#include "imaging/LeadBitmap.h"
#include "objects/BackgroundObject.h"
#include "objects/HTMLStream.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace graphic_test;

namespace {

// The folder is where a picture file is put on disk, while media/ is the prefix that appears in
// the attribute. A plain colour writes no file, so tests of colours can leave the folder empty.
QString BodyAttributes(CBackgroundObject& background, const QString& folder = QString(), int number = 3,
                       bool html40 = false)
{
    CHTMLStream out;
    if (html40)
        background.WriteHTML40(out, folder, QStringLiteral("media/"), number, 0);
    else
        background.WriteHTML32(out, folder, QStringLiteral("media/"), number);
    return QString::fromLatin1(out.Data());
}

TEST(BackgroundObjectTest, ANewBackgroundIsWhiteOpaqueAndPlaysItsSoundOnOpening)
{
    for (const auto& background : {std::make_unique<CBackgroundObject>(),
                                   std::make_unique<CBackgroundObject>(CRect(0, 0, 576, 720))}) {
        EXPECT_TRUE(background->GetName().startsWith(QLatin1String("BKGOBJ")));
        EXPECT_EQ(background->GetTransparencyMode(), 0);
        EXPECT_EQ(background->GetColor(), RGB(255, 255, 255));
        EXPECT_EQ(background->GetSoundTrigger(), 2);
        EXPECT_FALSE(background->HasImage());
        EXPECT_EQ(background->GetPropertiesTitleId(), 68u);
        EXPECT_EQ(background->MakeImageFileName(7), QStringLiteral("BKIM0007"));
    }
    CBackgroundObject background(CRect(0, 0, 576, 720));
    EXPECT_EQ(background.GetPosition(), CRect(0, 0, 576, 720));
    // The grey is what GetColor reports once the fill is cleared. It is not a colour of the page:
    // AColourIsWrittenAsBgcolor expects no attribute at all in this state.
    background.ClearFillColor();
    EXPECT_EQ(background.GetColor(), RGB(0x80, 0x80, 0x80));
}

TEST(BackgroundObjectTest, ItIsNeverTransparentAndAColourDropsThePicture)
{
    CBackgroundObject background(CRect(0, 0, 100, 100));
    background.SetTransparencyMode(1);
    EXPECT_EQ(background.GetTransparencyMode(), 0);
    // The second way in: the picture itself is marked transparent, and taking it over must not
    // carry that mark to the background.
    auto keyed = SolidBitmap(10, 10, 0xFFFF0000);
    keyed->SetTransparent(true);
    ASSERT_EQ(background.SetImage(std::move(keyed)), CGraphicObject::kSuccess);
    EXPECT_EQ(background.GetTransparencyMode(), 0);
    ASSERT_TRUE(background.HasImage());

    background.SetColor(RGB(1, 2, 3));
    EXPECT_FALSE(background.HasImage());
    EXPECT_EQ(background.GetColor(), RGB(1, 2, 3));

    // A stored record that says otherwise is read as opaque.
    CBytes none;
    // A storage kind of 0 stands for no picture, so the base record with its transparency mode of
    // 1 is all that the loader has to judge by.
    none.U32(0);
    CBackgroundObject loaded;
    LoadRecord(loaded, BaseRecord(36, CRect(0, 0, 576, 720), 1) + none.Get(), 36);
    EXPECT_EQ(loaded.GetTransparencyMode(), 0);
}

TEST(BackgroundObjectTest, OldRecordsCarryTheColourAfterThePictureAndNoTrigger)
{
    struct Case {
        int version;
        bool colourRecord;
        int trigger;
    };
    // The versions sit in pairs on either side of a change. At 21 the colour follows the picture
    // and at 22 it does not; at 18 loading sets the trigger to 2, while at 19 it stays 0.
    const Case cases[] = {{36, false, 0}, {22, false, 0}, {21, true, 0}, {19, true, 0}, {18, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CBytes picture;
        picture.U32(0); // no picture
        if (c.colourRecord)
            picture.U32(RGB(0xCC, 0xFF, 0x00));
        CBackgroundObject background(CRect(0, 0, 576, 720));
        // A new background has trigger 2, so it is set to 0 first. The 2 expected at version 18
        // can then come from loading alone.
        background.SetSoundTrigger(0);
        LoadRecord(background, BaseRecord(c.version) + picture.Get(), c.version);
        EXPECT_EQ(background.GetColor(), c.colourRecord ? RGB(0xCC, 0xFF, 0x00) : RGB(255, 255, 255));
        EXPECT_EQ(background.GetSoundTrigger(), c.trigger);
    }

    // An old record cut before its colour fails as a whole: no picture is left behind.
    {
        // The picture is complete and the record stops right after it, where version 21 still
        // expects four bytes of colour. The loader has already read the picture by then and must
        // drop it again when the archive throws.
        const std::unique_ptr<CGraphicObject> source = MakePicture(SolidBitmap(4, 2, kRed));
        CArchive dib(CArchive::store);
        source->GetDIBObject()->Serialize(dib);
        CBytes picture;
        picture.U32(CGraphicObject::kStorageDIB).Raw(dib.GetBuffer());
        CBackgroundObject cut(CRect(0, 0, 576, 720));
        EXPECT_THROW(LoadRecord(cut, BaseRecord(21) + picture.Get(), 21), CArchiveException);
        EXPECT_FALSE(cut.HasImage());
    }

    // Storing writes nothing after the picture record: the colour travels in the base.
    CBackgroundObject background(CRect(0, 0, 576, 720));
    background.SetColor(RGB(0xCC, 0xFF, 0x00));
    CFolioDoc page;
    const QByteArray record = StoreRecord(background, &page);
    EXPECT_TRUE(record.endsWith(QByteArray(4, '\0'))); // storage kind 0, last
    CBackgroundObject reread;
    LoadRecord(reread, record, 36);
    EXPECT_EQ(reread.GetColor(), RGB(0xCC, 0xFF, 0x00));
}

TEST(BackgroundObjectTest, AColourIsWrittenAsBgcolor)
{
    CBackgroundObject background(CRect(0, 0, 576, 720));
    EXPECT_EQ(BodyAttributes(background), QStringLiteral(" BGCOLOR=\"white\""));
    // RGB keeps red in the lowest byte, so the stored value is 0x0000FFCC, while the attribute
    // lists red first: ccff00. White above is written by its name instead.
    background.SetColor(RGB(0xCC, 0xFF, 0x00));
    EXPECT_EQ(BodyAttributes(background), QStringLiteral(" BGCOLOR=\"#ccff00\""));
    EXPECT_EQ(BodyAttributes(background, {}, 3, true), BodyAttributes(background));
    background.ClearFillColor();
    EXPECT_EQ(BodyAttributes(background), QString());
}

TEST(BackgroundObjectTest, APictureIsWrittenAsBackgroundWithItsOwnFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        int bpp;
        bool collection;
        const char* attribute;
        const char* file;
        int format;
    };
    // The colour depth chooses the format: 24 bits give a JPEG and 8 bits a GIF. The collection
    // flag overrides this, so the same 24-bit picture becomes a PNG there.
    const Case cases[] = {
        {24, false, " BACKGROUND=\"media/BKIM0003.JPG\"", "BKIM0003.JPG", CLeadBitmap::kFormatJpeg},
        {8, false, " BACKGROUND=\"media/BKIM0003.GIF\"", "BKIM0003.GIF", CLeadBitmap::kFormatGif},
        {24, true, " BACKGROUND=\"media/BKIM0003.PNG\"", "BKIM0003.PNG", CLeadBitmap::kFormatPng},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CFolioDoc page;
        page.SetCollectionFlag(c.collection ? 1 : 0);
        CBackgroundObject background(CRect(0, 0, 576, 720));
        background.SetDocument(&page);
        ASSERT_EQ(background.SetImage(SolidBitmap(20, 10, 0xFF336699, c.bpp)), CGraphicObject::kSuccess);
        EXPECT_EQ(BodyAttributes(background, folder.path()), QString::fromLatin1(c.attribute));
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(c.file));
        LeadFileInfo info;
        // The format is read back from the file itself, so a right extension on wrong contents
        // would fail. The HTML 4.0 writer is then run with the same number and must name the same
        // file.
        ASSERT_EQ(CLeadBitmap::GetFileInfo(path, info), CLeadBitmap::kSuccess);
        EXPECT_EQ(info.Format, c.format);
        EXPECT_EQ(info.Width, 20);
        EXPECT_EQ(BodyAttributes(background, folder.path(), 3, true), QString::fromLatin1(c.attribute));
        background.SetDocument(nullptr);
    }

    // A folder that cannot take the file fails the page with a file exception.
    CBackgroundObject background(CRect(0, 0, 576, 720));
    background.SetImage(SolidBitmap(20, 10, 0xFF336699));
    EXPECT_THROW(BodyAttributes(background, folder.filePath(QStringLiteral("missing/folder"))),
                 CFileException);
}

} // namespace
