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

#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gif_lib.h>

using namespace undo_test;

namespace {

class CMessageLog : public picture_insertion::IMessages {
  public:
    CMessageLog() { picture_insertion::InstallMessages(this); }
    ~CMessageLog() override { picture_insertion::InstallMessages(nullptr); }
    void ShowError(const QString& text) override { messages << text; }
    QStringList messages;
};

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

class CFakeScanner : public IScanner {
  public:
    ScanStatus select = ScanStatus::Good;
    ScanStatus acquire = ScanStatus::Good;
    QSize size{600, 400};
    ScanStatus SelectSource() override { return select; }
    ScanStatus Acquire(CLeadBitmap& bitmap) override
    {
        if (acquire != ScanStatus::Good)
            return acquire;
        bitmap.Create(size.width(), size.height(), 24);
        return ScanStatus::Good;
    }
};

bool WritePicture(const QString& path, int width, int height)
{
    CLeadBitmap bitmap;
    if (bitmap.Create(width, height, 24) != CLeadBitmap::kSuccess)
        return false;
    bitmap.Fill(RGB(200, 10, 10));
    QDir().mkpath(QFileInfo(path).absolutePath());
    return bitmap.Save(path, CLeadBitmap::kFormatBmp, 24, 0) == CLeadBitmap::kSuccess;
}

int WriteBytes(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// A two-frame GIF.
bool WriteAnimatedGif(const QString& path)
{
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteBytes, &error);
    GifColorType colors[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colors);
    EGifPutScreenDesc(gif, 4, 4, 1, 0, map);
    for (int frame = 0; frame < 2; ++frame) {
        EGifPutImageDesc(gif, 0, 0, 4, 4, false, nullptr);
        GifPixelType line[4] = {GifPixelType(frame), 1, 0, 1};
        for (int y = 0; y < 4; ++y)
            EGifPutLine(gif, line, 4);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return WriteFile(path, bytes);
}

class InsertPicturesTest : public UndoPageTest {
  protected:
    void SetUp() override
    {
        UndoPageTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        env.Set("LATTICA_HOME", QFile::encodeName(dir.path()));
        selectionOwner = std::make_unique<CPageSelection>(&UndoPageTest::Page(), nullptr);
    }
    void TearDown() override
    {
        selectionOwner.reset();
        UndoPageTest::TearDown();
    }
    QString Picture(const QString& name, int w = 30, int h = 20)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WritePicture(path, w, h));
        return path;
    }
    std::vector<CRect> Positions() const
    {
        std::vector<CRect> rects;
        for (const auto& object : Page().GetObjectList())
            rects.push_back(object->GetPosition());
        return rects;
    }
    CPageSelection& Selection() { return *selectionOwner; }
    const CFolioDoc& Page() const { return const_cast<InsertPicturesTest*>(this)->UndoPageTest::Page(); }

    QTemporaryDir dir;
    CEnvGuard env;
    CMessageLog log;
    std::unique_ptr<CPageSelection> selectionOwner;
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
    EXPECT_EQ(rects[10].TopLeft(), CPoint(0, 20));
    EXPECT_EQ(rects[11].TopLeft(), CPoint(20, 40));
    EXPECT_EQ(rects[0].Size(), CSize(30, 20));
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
    ASSERT_TRUE(WriteFile(bad, "GIF89a but not really"));
    const QStringList paths{Picture(QStringLiteral("a.bmp")), bad, Picture(QStringLiteral("c.bmp"))};
    ASSERT_TRUE(InsertPicturesFromPaths(Selection(), pictures, CPoint(0, 0), paths));
    const std::vector<CRect> rects = Positions();
    ASSERT_EQ(rects.size(), 2u);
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
    EXPECT_EQ(Positions().at(0), CRect(5, 6, 35, 26));
    EXPECT_EQ(Selection().GetCount(), 1);

    CFakeChooser chooser({Picture(QStringLiteral("back.bmp"), 16, 8), Picture(QStringLiteral("x.bmp"))});
    ASSERT_TRUE(InsertPicturesFromFiles(Selection(), background, CPoint(0, 0), false, chooser));
    EXPECT_EQ(chooser.asked, QList<bool>{false});
    EXPECT_EQ(History()->GetUndoName(), QStringLiteral("Set Background"));
    EXPECT_EQ(Page().GetBackground().GetNaturalSize(), CSize(16, 8));
    EXPECT_EQ(Positions().size(), 1u);
    EXPECT_EQ(Selection().GetCount(), 1);
}

TEST_F(InsertPicturesTest, StoredPathsFindFilesWhateverTheCaseAndSeparators)
{
    Picture(QStringLiteral("art/buttons/x.bmp"));
    ASSERT_TRUE(
        InsertPictureFromFile(Selection(), pictures, CPoint(0, 0), QStringLiteral("ART\\Buttons\\X.BMP")));
    ASSERT_TRUE(
        InsertPictureFromFile(Selection(), pictures, CPoint(0, 0), QStringLiteral("$ART\\buttons\\x.bmp")));
    EXPECT_TRUE(log.messages.isEmpty());

    const QString missing = dir.filePath(QStringLiteral("ART/none.gif"));
    EXPECT_FALSE(InsertPictureFromFile(Selection(), pictures, CPoint(0, 0), missing));
    ASSERT_EQ(log.messages.size(), 1);
    EXPECT_TRUE(log.messages[0].contains(missing));
    EXPECT_TRUE(log.messages[0].startsWith(QStringLiteral("Lattica couldn't find the file:")));
    EXPECT_EQ(History()->GetCount(), 2);
}

TEST_F(InsertPicturesTest, AnimatedGifBecomesAnAnimationButNeverABackground)
{
    const QString gif = dir.filePath(QStringLiteral("anim.gif"));
    ASSERT_TRUE(WriteAnimatedGif(gif));
    EXPECT_FALSE(InsertPictureFromFile(Selection(), background, CPoint(0, 0), gif));
    EXPECT_EQ(log.messages, QStringList{LoadString(picture_insertion::kCannotReadId)});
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
    EXPECT_EQ(Positions().at(0), CRect(10, 10, 610, 410));
    EXPECT_EQ(History()->GetUndoName(), QStringLiteral("Insert graphic object"));
    EXPECT_TRUE(log.messages.isEmpty());
}

TEST_F(InsertPicturesTest, ScanStatusesShowTheirMessages)
{
    const struct {
        ScanStatus status;
        UINT id;
    } cases[] = {{ScanStatus::NoDevice, 20},   {ScanStatus::NoMemory, 21}, {ScanStatus::DeviceBusy, 22},
                 {ScanStatus::OpenFailed, 23}, {ScanStatus::Failed, 24},   {ScanStatus::Cancelled, 0}};
    for (const auto& c : cases) {
        for (const bool atSelection : {true, false}) {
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
    EXPECT_EQ(Positions().at(0), CRect(3, 4, 15, 11));
    EXPECT_EQ(History()->GetUndoName(), QStringLiteral("Paste graphic object"));
    QMimeData text;
    text.setText(QStringLiteral("no picture"));
    EXPECT_FALSE(PastePicture(Selection(), pictures, CPoint(0, 0), &text));
    EXPECT_EQ(History()->GetCount(), 1);
    EXPECT_TRUE(log.messages.isEmpty());
}

TEST(PictureFileFilterTest, PatternsMatchEitherCase)
{
    const QStringList filters = PictureFileFilters(LoadString(picture_insertion::kFilterId));
    ASSERT_GE(filters.size(), 3);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("All Readable Files (*.[gG][iI][fF] *.[jJ][pP][gG]")));
    EXPECT_EQ(filters[1], QStringLiteral("All Files (*)"));
    EXPECT_EQ(filters[2], QStringLiteral("GIF (*.[gG][iI][fF])"));
    QRegularExpression gif(QRegularExpression::wildcardToRegularExpression(QStringLiteral("*.[gG][iI][fF]")));
    EXPECT_TRUE(gif.match(QStringLiteral("X.GIF")).hasMatch());
    EXPECT_TRUE(gif.match(QStringLiteral("x.gif")).hasMatch());
}
