// Pictures onto a page: from files (cascaded, one history step, messages for files that
// cannot be read), as the background, from a scanner and from pasted data.
#include "UndoTestSupport.h"

#include "editor/InsertPictures.h"
#include "editor/PageSelection.h"
#include "editor/ui/PictureFileDialog.h"
#include "imaging/LeadBitmap.h"
#include "imaging/Scanner.h"
#include "objects/AnimationObject.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"
#include "objects/PictureInsertion.h"
#include "platform/StringTable.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gif_lib.h>

using namespace undo_test;

namespace {

// Construction installs the object as the message sink and destruction installs null instead of
// putting back a previous sink. Two logs alive at once would therefore interfere: the first one
// destroyed leaves the other without messages.
class CMessageLog : public picture_insertion::IMessages {
  public:
    CMessageLog() { picture_insertion::InstallMessages(this); }
    ~CMessageLog() override { picture_insertion::InstallMessages(nullptr); }
    void ShowError(const QString& text) override { messages << text; }
    QStringList messages;
};

// Hands back the same paths whatever the caller asks for and records the flag of each call.
// Because the list is not cut down when a single file is requested, a test can check what the
// caller does with surplus paths.
class CFakeChooser : public insert_pictures::IPictureFileChooser {
  public:
    explicit CFakeChooser(QStringList paths) : m_paths(std::move(paths)) {}
    QStringList ChoosePictureFiles(bool multiple) override
    {
        asked << multiple;
        return m_paths;
    }
    QList<bool> asked;

  private:
    QStringList m_paths;
};

// Tests set the public fields before the scan to choose which of the two stages fails. With the
// defaults both stages succeed and deliver a 600 by 400 picture.
class CFakeScanner : public IScanner {
  public:
    ScanStatus select = ScanStatus::Good;
    ScanStatus acquire = ScanStatus::Good;
    QSize size{600, 400};
    ScanStatus SelectSource() override { return select; }
    ScanStatus Acquire(CLeadBitmap& bitmap) override
    {
        // A failed scan returns before the bitmap is created, so the caller gets its bitmap back
        // untouched along with the status.
        if (acquire != ScanStatus::Good)
            return acquire;
        bitmap.Create(size.width(), size.height(), 24);
        return ScanStatus::Good;
    }
};

// Writes a plain one-colour BMP and returns false if the bitmap cannot be created or saved.
bool WritePicture(const QString& path, int width, int height)
{
    CLeadBitmap bitmap;
    if (bitmap.Create(width, height, 24) != CLeadBitmap::kSuccess)
        return false;
    bitmap.Fill(RGB(200, 10, 10));
    // Names such as "art/buttons/x.bmp" lie in folders that do not exist yet in the temporary
    // directory; saving there needs them made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return bitmap.Save(path, CLeadBitmap::kFormatBmp, 24, 0) == CLeadBitmap::kSuccess;
}

// The output callback for giflib. UserData is the pointer that was given to EGifOpen, here the
// QByteArray that collects the file. Returning the full length tells the library that everything
// was written; a smaller number counts as a write error.
int WriteBytes(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// A two-frame GIF.
bool WriteAnimatedGif(const QString& path)
{
    // Must outlive the GIF handle, since giflib keeps appending to it until the file is closed.
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteBytes, &error);
    GifColorType colors[2] = {{0, 0, 0}, {255, 255, 255}};
    // A GIF colour map holds a power of two colours, so two entries is the smallest useful map.
    // Pixel values in the frames below are indexes into it, 0 for black and 1 for white.
    ColorMapObject* map = GifMakeMapObject(2, colors);
    EGifPutScreenDesc(gif, 4, 4, 1, 0, map);
    for (int frame = 0; frame < 2; ++frame) {
        // The null map makes the frame use the global colours from the screen descriptor.
        EGifPutImageDesc(gif, 0, 0, 4, 4, false, nullptr);
        // The first pixel carries the frame number, so the rows read 0 1 0 1 in the first frame
        // and 1 1 0 1 in the second, and the two frames really differ.
        GifPixelType line[4] = {GifPixelType(frame), 1, 0, 1};
        for (int y = 0; y < 4; ++y)
            EGifPutLine(gif, line, 4);
    }
    // Closing writes the GIF trailer through WriteBytes, so it has to happen before the bytes go
    // to disk. The library works with its own copy of the colour map, which is why ours is freed
    // separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return WriteFile(path, bytes);
}

// Gives each test a page, a selection on it, a message log and a temporary folder that also serves
// as the home directory for stored paths.
class InsertPicturesTest : public UndoPageTest {
  protected:
    void SetUp() override
    {
        // The base sets up first because the selection created below takes a pointer to its page.
        UndoPageTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Relative picture paths are looked up below this folder, which lets the tests use stored
        // paths without touching a real home directory.
        env.Set("LATTICA_HOME", QFile::encodeName(dir.path()));
        selectionOwner = std::make_unique<CPageSelection>(&UndoPageTest::Page(), nullptr);
    }
    void TearDown() override
    {
        // The selection was given a pointer to the page, so it goes before the base class tears
        // down.
        selectionOwner.reset();
        UndoPageTest::TearDown();
    }
    QString Picture(const QString& name, int w = 30, int h = 20)
    {
        const QString path = dir.filePath(name);
        // EXPECT is needed here because the fatal ASSERT macros cannot be used in a function that
        // returns a value. The path comes back even when writing failed.
        EXPECT_TRUE(WritePicture(path, w, h));
        return path;
    }
    // The rectangles follow the order of the page's object list, so index i in a test is the i-th
    // inserted picture.
    std::vector<CRect> Positions() const
    {
        std::vector<CRect> rects;
        for (const auto& object : Page().GetObjectList())
            rects.push_back(object->GetPosition());
        return rects;
    }
    CPageSelection& Selection() { return *selectionOwner; }
    // Hides the base accessor so that tests see the page as read-only; code that needs to change
    // it must name the base class, as SetUp does. The cast is needed because the base accessor is
    // not const.
    const CFolioDoc& Page() const { return const_cast<InsertPicturesTest*>(this)->UndoPageTest::Page(); }

    QTemporaryDir dir;
    CEnvGuard env;
    CMessageLog log;
    std::unique_ptr<CPageSelection> selectionOwner;
    // The first value decides where a picture goes: with 0 it becomes an object on the page, with
    // 2 it becomes the background.
    const CContentProps pictures{0, 0};
    const CContentProps background{2, 0};
};

} // namespace

TEST_F(InsertPicturesTest, TwelveFilesCascadeAsOneStep)
{
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths << Picture(QStringLiteral("p%1.bmp").arg(i));
    CFakeChooser chooser(paths);
    ASSERT_TRUE(InsertPicturesFromFiles(Selection(), pictures, CPoint(0, 0), true, chooser));
    EXPECT_EQ(chooser.asked, QList<bool>{true});
    const std::vector<CRect> rects = Positions();
    ASSERT_EQ(rects.size(), 12u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rects[std::size_t(i)].TopLeft(), CPoint(20 * i, 20 * i)) << i;
    // After ten steps of 20 the cascade starts again at the left, but 20 lower: picture 9 is at
    // (180, 180), picture 10 at (0, 20) and picture 11 at (20, 40). The new run thus does not
    // cover the first one exactly.
    EXPECT_EQ(rects[10].TopLeft(), CPoint(0, 20));
    EXPECT_EQ(rects[11].TopLeft(), CPoint(20, 40));
    EXPECT_EQ(rects[0].Size(), CSize(30, 20));
    // All twelve insertions share one history entry, so the single Undo below empties the page.
    EXPECT_EQ(History()->GetCount(), 1);
    EXPECT_EQ(History()->GetUndoName(), QStringLiteral("Insert graphic objects"));
    EXPECT_EQ(Selection().GetCount(), 12);
    EXPECT_TRUE(Page().IsModified());
    History()->Undo();
    EXPECT_TRUE(Page().GetObjectList().empty());
}

TEST_F(InsertPicturesTest, AnUnreadableFileIsReportedOnceAndLeftOut)
{
    const QString bad = dir.filePath(QStringLiteral("bad.gif"));
    // The content starts with a genuine GIF signature, so looking at the extension or the first
    // bytes is not enough to find out that it cannot be read.
    ASSERT_TRUE(WriteFile(bad, "GIF89a but not really"));
    const QStringList paths{Picture(QStringLiteral("a.bmp")), bad, Picture(QStringLiteral("c.bmp"))};
    // One bad file does not fail the call; the readable ones are still inserted and the result is
    // true.
    ASSERT_TRUE(InsertPicturesFromPaths(Selection(), pictures, CPoint(0, 0), paths));
    const std::vector<CRect> rects = Positions();
    ASSERT_EQ(rects.size(), 2u);
    // A skipped file takes no cascade position: the third path lands at (20, 20), not at (40, 40).
    EXPECT_EQ(rects[1].TopLeft(), CPoint(20, 20));
    EXPECT_EQ(History()->GetCount(), 1);
    EXPECT_EQ(History()->GetUndoName(), QStringLiteral("Insert graphic objects"));
    EXPECT_EQ(log.messages, QStringList{LoadString(picture_insertion::kCannotReadId)});
}

TEST_F(InsertPicturesTest, OneFileAndABackgroundNameTheirSteps)
{
    ASSERT_TRUE(
        InsertPictureFromFile(Selection(), pictures, CPoint(5, 6), Picture(QStringLiteral("one.bmp"))));
    EXPECT_EQ(History()->GetUndoName(), QStringLiteral("Insert graphic object"));
    // The picture is 30 by 20 and starts at (5, 6), which gives a right edge of 35 and a bottom
    // edge of 26.
    EXPECT_EQ(Positions().at(0), CRect(5, 6, 35, 26));
    EXPECT_EQ(Selection().GetCount(), 1);

    // Two paths come back although a single file is asked for. The first must win, which the size
    // shows: 16 by 8 instead of the default 30 by 20.
    CFakeChooser chooser({Picture(QStringLiteral("back.bmp"), 16, 8), Picture(QStringLiteral("x.bmp"))});
    ASSERT_TRUE(InsertPicturesFromFiles(Selection(), background, CPoint(0, 0), false, chooser));
    EXPECT_EQ(chooser.asked, QList<bool>{false});
    EXPECT_EQ(History()->GetUndoName(), QStringLiteral("Set Background"));
    EXPECT_EQ(Page().GetBackground().GetNaturalSize(), CSize(16, 8));
    // The background is kept apart from the object list, and setting it leaves the earlier picture
    // selected.
    EXPECT_EQ(Positions().size(), 1u);
    EXPECT_EQ(Selection().GetCount(), 1);
}

TEST_F(InsertPicturesTest, StoredPathsFindFilesWhateverTheCaseAndSeparators)
{
    // On disk the names are in lower case; the stored paths below differ in case and use
    // backslashes.
    Picture(QStringLiteral("art/buttons/x.bmp"));
    ASSERT_TRUE(
        InsertPictureFromFile(Selection(), pictures, CPoint(0, 0), QStringLiteral("ART\\Buttons\\X.BMP")));
    // A dollar sign in front of the first folder must still lead to the same file.
    ASSERT_TRUE(
        InsertPictureFromFile(Selection(), pictures, CPoint(0, 0), QStringLiteral("$ART\\buttons\\x.bmp")));
    EXPECT_TRUE(log.messages.isEmpty());

    // A missing file gets a message of its own that quotes the path, unlike a file that exists but
    // cannot be read.
    const QString missing = dir.filePath(QStringLiteral("ART/none.gif"));
    EXPECT_FALSE(InsertPictureFromFile(Selection(), pictures, CPoint(0, 0), missing));
    ASSERT_EQ(log.messages.size(), 1);
    EXPECT_TRUE(log.messages[0].contains(missing));
    EXPECT_TRUE(log.messages[0].startsWith(QStringLiteral("Lattica couldn't find the file:")));
    // Each of the two successful insertions made its own step and the failed one made none.
    EXPECT_EQ(History()->GetCount(), 2);
}

TEST_F(InsertPicturesTest, AnimatedGifBecomesAnAnimationButNeverABackground)
{
    const QString gif = dir.filePath(QStringLiteral("anim.gif"));
    ASSERT_TRUE(WriteAnimatedGif(gif));
    EXPECT_FALSE(InsertPictureFromFile(Selection(), background, CPoint(0, 0), gif));
    // What is wrong is the animation, not the file.
    ASSERT_EQ(log.messages, QStringList{LoadString(picture_insertion::kAnimatedBackgroundId)});
    EXPECT_TRUE(log.messages[0].startsWith(QStringLiteral("A page background cannot be animated")));
    // The refusal must leave no history entry, and no object either, since the animation is
    // expected at index 0 below.
    EXPECT_EQ(History()->GetCount(), 0);

    ASSERT_TRUE(InsertPictureFromFile(Selection(), pictures, CPoint(0, 0), gif));
    auto* animation = dynamic_cast<CAnimationObject*>(Page().GetObjectList().at(0).get());
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetFrameCount(), 2);
}

TEST_F(InsertPicturesTest, ScannedPictureStartsAtTenTen)
{
    CFakeScanner scanner;
    ASSERT_TRUE(InsertPictureFromScan(Selection(), pictures, scanner));
    // The call takes no position, so the origin is the default (10, 10); adding 600 by 400 gives
    // 610 and 410.
    EXPECT_EQ(Positions().at(0), CRect(10, 10, 610, 410));
    EXPECT_EQ(History()->GetUndoName(), QStringLiteral("Insert graphic object"));
    EXPECT_TRUE(log.messages.isEmpty());
}

TEST_F(InsertPicturesTest, ScanStatusesShowTheirMessages)
{
    // An id of 0 stands for no message: a cancelled scan returns false like the others but stays
    // silent.
    const struct {
        ScanStatus status;
        UINT id;
    } cases[] = {{ScanStatus::NoDevice, 20},   {ScanStatus::NoMemory, 21}, {ScanStatus::DeviceBusy, 22},
                 {ScanStatus::OpenFailed, 23}, {ScanStatus::Failed, 24},   {ScanStatus::Cancelled, 0}};
    for (const auto& c : cases) {
        // Each status is tried at both stages, since choosing the source and acquiring the picture
        // must report it the same way.
        for (const bool atSelection : {true, false}) {
            // The log belongs to the fixture and would otherwise carry messages over from the
            // previous round.
            log.messages.clear();
            CFakeScanner scanner;
            (atSelection ? scanner.select : scanner.acquire) = c.status;
            EXPECT_FALSE(InsertPictureFromScan(Selection(), pictures, scanner));
            const QStringList expected = c.id ? QStringList{LoadString(c.id)} : QStringList{};
            EXPECT_EQ(log.messages, expected) << c.id;
        }
    }
    EXPECT_EQ(History()->GetCount(), 0);
    EXPECT_TRUE(Page().GetObjectList().empty());
}

TEST_F(InsertPicturesTest, PastedPictureIsOneStep)
{
    QMimeData data;
    QImage image(12, 7, QImage::Format_RGB32);
    image.fill(Qt::blue);
    data.setImageData(image);
    ASSERT_TRUE(PastePicture(Selection(), pictures, CPoint(3, 4), &data));
    // The image is 12 by 7, so from (3, 4) it reaches 15 and 11.
    EXPECT_EQ(Positions().at(0), CRect(3, 4, 15, 11));
    EXPECT_EQ(History()->GetUndoName(), QStringLiteral("Paste graphic object"));
    QMimeData text;
    text.setText(QStringLiteral("no picture"));
    // Data without a picture is turned down quietly, with neither a message nor a history step.
    EXPECT_FALSE(PastePicture(Selection(), pictures, CPoint(0, 0), &text));
    EXPECT_EQ(History()->GetCount(), 1);
    EXPECT_TRUE(log.messages.isEmpty());
}

namespace {

// An uncompressed true-colour TARGA (version 2) file of the picture, rows from the top
// (Qt reads TARGA but does not write it).
QByteArray TargaFile(const QImage& image)
{
    // The header is 18 bytes. Zero fill leaves the fields not set below at "none": no image id, no
    // colour map and an origin of 0.
    QByteArray bytes(18, '\0');
    bytes[2] = 2; // uncompressed true colour
    // Sizes are stored low byte first: a width of 300 would become 44 and 1, since 1 * 256 + 44 =
    // 300.
    bytes[12] = char(image.width() & 0xFF);
    bytes[13] = char(image.width() >> 8);
    bytes[14] = char(image.height() & 0xFF);
    bytes[15] = char(image.height() >> 8);
    bytes[16] = 24;
    bytes[17] = 0x20; // top-left origin
    // Rows are written from the top to agree with the origin bit set above; without that bit a
    // reader would show the picture upside down.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // TARGA stores the channels as blue, green, red.
            bytes.append(char(qBlue(pixel))).append(char(qGreen(pixel))).append(char(qRed(pixel)));
        }
    // The version 2 footer: no extension or developer area, then the signature.
    bytes.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.").append('\0');
    // The footer is 26 bytes: 8 for the two offsets, 17 for the signature text and a closing null.
    // A 24 by 16 picture gives 18 + 24 * 16 * 3 + 26 = 1196 bytes.
    return bytes;
}

// The picture written as a file of the Qt image writer's format, or one of ours.
bool WriteTestPicture(const QString& path, const QImage& image, const char* format)
{
    if (qstrcmp(format, "tga") == 0)
        return WriteFile(path, TargaFile(image));
    // These formats are written by CLeadBitmap itself; a name not in the table falls through to
    // Qt's writer.
    const struct {
        const char* name;
        int ours;
    } own[] = {{"gif", CLeadBitmap::kFormatGif},
               {"jpeg", CLeadBitmap::kFormatJpeg},
               {"png", CLeadBitmap::kFormatPng},
               {"bmp", CLeadBitmap::kFormatBmp}};
    for (const auto& o : own)
        if (qstrcmp(format, o.name) == 0) {
            CLeadBitmap bitmap;
            return bitmap.FromImage(image) == CLeadBitmap::kSuccess &&
                   bitmap.Save(path, o.ours, 0, o.ours == CLeadBitmap::kFormatJpeg ? 32 : 0) ==
                       CLeadBitmap::kSuccess;
        }
    // The format is passed explicitly, so the suffix of the file name does not decide what is
    // written.
    QImageWriter writer(path, format);
    if (qstrcmp(format, "webp") == 0)
        writer.setQuality(100); // lossless
    return writer.write(image);
}

} // namespace

// Pictures of the types read through Qt's image plugins, made here; the file dialog's
// filter names exactly the types that can be read, and matches them in either case.
TEST_F(InsertPicturesTest, TiffTargaAndWebpFilesInsertAsPictures)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(qRgb(30, 140, 220));
    // One odd pixel away from the centre reveals a picture that is loaded flipped, transposed or
    // with its colour channels swapped.
    image.setPixel(3, 2, qRgb(250, 10, 10));
    const struct {
        const char* format;
        const char* name;
    } cases[] = {{"tiff", "scan.TIF"}, {"tga", "art.tga"}, {"webp", "photo.webp"}};
    int inserted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QImageReader::supportedImageFormats().contains(c.format)) << "qt6-image-formats-plugins";
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(WriteTestPicture(path, image, c.format));
        ASSERT_TRUE(InsertPictureFromFile(Selection(), pictures, CPoint(10, 10), path));
        ++inserted;
        ASSERT_EQ(Page().GetObjectList().size(), static_cast<std::size_t>(inserted));
        auto* picture = dynamic_cast<CGraphicObject*>(Page().GetObjectList().back().get());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetNaturalSize(), CSize(24, 16));
        const std::unique_ptr<CLeadBitmap> bitmap = picture->GetImage();
        ASSERT_NE(bitmap, nullptr);
        // GetPixelColor takes the row first, while setPixel takes x first, so (2, 3) here is the
        // pixel set at x = 3, y = 2.
        EXPECT_EQ(bitmap->GetPixelColor(2, 3), RGB(250, 10, 10));
        EXPECT_EQ(bitmap->GetPixelColor(10, 10), RGB(30, 140, 220));
    }
    EXPECT_TRUE(log.messages.isEmpty());

    // Bytes that are none of them still cannot be read.
    const QString bad = dir.filePath(QStringLiteral("bad.tif"));
    // The length is given because the text contains a null byte; without it the array would end
    // after "II*". Those first four bytes are a valid TIFF signature, so the failure comes from
    // what follows.
    ASSERT_TRUE(WriteFile(bad, QByteArray("II*\0 not really a TIFF", 22)));
    EXPECT_FALSE(InsertPictureFromFile(Selection(), pictures, CPoint(0, 0), bad));
    EXPECT_EQ(log.messages, QStringList{LoadString(picture_insertion::kCannotReadId)});

    // A TIFF that states a size beyond the limits is refused before it is read.
    QImage tall(1, CLeadBitmap::kMaxDimension + 1, QImage::Format_Mono);
    tall.fill(0);
    const QString huge = dir.filePath(QStringLiteral("huge.tiff"));
    ASSERT_TRUE(QImageWriter(huge, "tiff").write(tall));
    CLeadBitmap refused;
    EXPECT_EQ(refused.Load(huge, 0, 1), CLeadBitmap::kErrorImageTooLarge);
}

TEST(PictureFileFilterTest, TheFilterListsExactlyTheReadableTypes)
{
    const QStringList filters = PictureFileFilters();
    const QStringList expected = {
        "Pictures (*.gif *.jpg *.jpeg *.jpe *.png *.bmp *.dib *.tif *.tiff *.webp *.icns *.tga *.ico *.cur)",
        "GIF (*.gif)",
        "JPEG (*.jpg *.jpeg *.jpe)",
        "Portable Network Graphics (*.png)",
        "Bitmaps (*.bmp *.dib)",
        "TIFF (*.tif *.tiff)",
        "WebP (*.webp)",
        "Apple Icons (*.icns)",
        "Truevision TARGA (*.tga)",
        "Icons & Cursors (*.ico *.cur)",
        "All Files (*)",
    };
    EXPECT_EQ(filters, expected);
    // Every listed type is one a picture is read from: a picture of each is loaded.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One extension stands for each group of the filter list, written by whichever encoder
    // WriteTestPicture picks for it.
    const struct {
        const char* pattern;
        const char* writer;
    } written[] = {{"*.gif", "gif"},   {"*.jpg", "jpeg"}, {"*.png", "png"},
                   {"*.bmp", "bmp"},   {"*.tif", "tiff"}, {"*.webp", "webp"},
                   {"*.icns", "icns"}, {"*.ico", "ico"},  {"*.tga", "tga"}};
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 0));
    for (const auto& w : written) {
        SCOPED_TRACE(w.pattern);
        EXPECT_TRUE(filters[0].contains(QString::fromLatin1(w.pattern)));
        // Dropping the star turns "*.gif" into ".gif", so the file becomes "x.gif".
        const QString path = dir.filePath(QStringLiteral("x") + QString::fromLatin1(w.pattern).mid(1));
        ASSERT_TRUE(WriteTestPicture(path, image, w.writer));
        CLeadBitmap bitmap;
        EXPECT_EQ(bitmap.Load(path, 0, 1), CLeadBitmap::kSuccess);
        EXPECT_EQ(bitmap.Width(), 16);
    }
    // Types the program has no reader for are not offered.
    for (const char* unread : {"*.pcx", "*.psd", "*.wmf", "*.eps", "*.pct", "*.cmp"})
        EXPECT_FALSE(filters.join(' ').contains(QString::fromLatin1(unread))) << unread;

    // The dialog matches the patterns in either case.
    QDir folder(dir.path());
    ASSERT_TRUE(QFile::copy(dir.filePath("x.gif"), dir.filePath("UPPER.GIF")));
    QFileDialog dialog;
    MatchFiltersInEitherCase(dialog);
    EXPECT_FALSE(dialog.filter() & QDir::CaseSensitive);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    // The dialog's own filter flags are applied to a plain QDir, so matching can be checked
    // without showing the dialog. With the case flag absent, "*.gif" has to find UPPER.GIF as
    // well.
    folder.setFilter(dialog.filter() | QDir::Files);
    folder.setNameFilters({"*.gif"});
    EXPECT_EQ(folder.entryList(), (QStringList{"UPPER.GIF", "x.gif"}));
    // Saves a picture of the dialog when the variable names a folder; otherwise the test ends
    // here.
    if (const QString shots = qEnvironmentVariable("LATTICA_SAVE_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        dialog.setNameFilters(filters);
        dialog.setDirectory(dir.path());
        dialog.resize(760, 460);
        dialog.show();
        QCoreApplication::processEvents();
        // The file dialog fills its list asynchronously, so it gets a moment to load and paint
        // before it is grabbed.
        QTest::qWait(300);
        EXPECT_TRUE(dialog.grab().save(shots + "/picture-file-dialog.png"));
    }
}
