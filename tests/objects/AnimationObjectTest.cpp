// The animated picture: loading an animated GIF, its record, copies, comparison, hue and
// the animated GIF it writes (read back by Qt's own GIF reader and by giflib).
#include "GraphicTestSupport.h"

#include "documents/FolioDoc.h"
#include "objects/AnimationObject.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace graphic_test;

namespace {

// giflib's output callback. EGifOpen keeps the address of a QByteArray in UserData, and each write
// is appended there. Returning less than length would count as a write error.
int WriteGifBytes(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

struct GifInput {
    const QByteArray* bytes;
    int pos;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int length)
{
    auto* in = static_cast<GifInput*>(gif->UserData);
    // A request past the end is cut to what is left: with 10 bytes left and 16 asked for, 10 are
    // copied and returned. giflib takes the short read as an error, so a truncated file ends as a
    // null gif in CRawGif.
    const int n = std::min(length, static_cast<int>(in->bytes->size()) - in->pos);
    std::memcpy(out, in->bytes->constData() + in->pos, static_cast<std::size_t>(n));
    in->pos += n;
    return n;
}

// The raw records of a GIF file.
struct CRawGif {
    GifFileType* gif = nullptr;
    GifInput input;
    // DGifSlurp decodes the whole file here, and the byte array is not read again afterwards. That
    // is why a test may pass a temporary such as the result of Write, although input keeps a
    // pointer to it. On failure gif stays null, so tests check it before calling the other
    // methods.
    explicit CRawGif(const QByteArray& bytes) : input{&bytes, 0}
    {
        int error = 0;
        gif = DGifOpen(&input, ReadGifBytes, &error);
        // The handle already exists when slurping fails, so it is closed here; clearing the
        // pointer then keeps the destructor from closing it twice.
        if (gif && DGifSlurp(gif) != GIF_OK) {
            DGifCloseFile(gif, &error);
            gif = nullptr;
        }
    }
    ~CRawGif()
    {
        int error = 0;
        if (gif)
            DGifCloseFile(gif, &error);
    }
    CRawGif(const CRawGif&) = delete;
    CRawGif& operator=(const CRawGif&) = delete;
    GraphicsControlBlock Gcb(int frame) const
    {
        // giflib sets TransparentColor to -1 when the frame has no transparent entry, so a test
        // must rule that out before using it as a palette index.
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, frame, &gcb);
        return gcb;
    }
    bool HasLoopBlock() const
    {
        // giflib files the extensions it meets before an image under that image, so a loop block
        // ahead of the first frame turns up in SavedImages[0]. The 11 identifier bytes have no
        // terminator, hence the length check before memcmp.
        for (int i = 0; i < gif->ImageCount; ++i)
            for (int e = 0; e < gif->SavedImages[i].ExtensionBlockCount; ++e) {
                const ExtensionBlock& b = gif->SavedImages[i].ExtensionBlocks[e];
                if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                    std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0)
                    return true;
            }
        return false;
    }
    QRgb Color(int frame, int index) const
    {
        const ColorMapObject* map = gif->SavedImages[frame].ImageDesc.ColorMap;
        if (!map)
            map = gif->SColorMap;
        const GifColorType& c = map->Colors[index];
        return qRgb(c.Red, c.Green, c.Blue);
    }
};

constexpr int kScreenW = 24;
constexpr int kScreenH = 16;
const QRgb kKey = qRgb(255, 0, 255);

// Three frames on a 24 x 16 screen, each left as it is (disposal 1) with delays 10, 20,
// 30: a full first frame whose left column is transparent (the key's entry), then two
// smaller frames at offsets with palettes of their own, each with transparent pixels.
QByteArray MakeAnimatedGif()
{
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteGifBytes, &error);
    EGifSetGifVersion(gif, true);
    GifColorType global[4] = {{255, 0, 255}, {255, 0, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject* globalMap = GifMakeMapObject(4, global);
    EGifPutScreenDesc(gif, kScreenW, kScreenH, 2, 0, globalMap);
    // Sub-block number 1, then the repeat count as a little-endian 16-bit number; a count of 0
    // means forever.
    const GifByteType loop[3] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
    // Writes one frame in the order the format needs: graphics control, image descriptor, then the
    // rows from the top. The pixel function gets coordinates inside the frame, not on the screen,
    // and a null map selects the global palette. Delays are in hundredths of a second.
    auto frame = [&](int left, int top, int w, int h, int delay, ColorMapObject* map,
                     const std::function<int(int, int)>& pixel) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = delay;
        // Index 0 is transparent in each frame, but its palette colour differs: (255, 0, 255), (1,
        // 2, 3) and (9, 9, 9). The written file has to bring these to one key colour.
        gcb.TransparentColor = 0;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, left, top, w, h, false, map);
        std::vector<GifPixelType> line(static_cast<std::size_t>(w));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                line[std::size_t(x)] = static_cast<GifPixelType>(pixel(x, y));
            EGifPutLine(gif, line.data(), w);
        }
    };
    // Index 0 appears in column 0 alone, since 1 + (x + y) % 3 gives 1 to 3; the pixel at (2, 1)
    // gets 1, the red entry.
    frame(0, 0, kScreenW, kScreenH, 10, nullptr, [](int x, int y) { return x == 0 ? 0 : 1 + (x + y) % 3; });
    GifColorType second[2] = {{1, 2, 3}, {0, 200, 0}};
    ColorMapObject* secondMap = GifMakeMapObject(2, second);
    frame(4, 3, 8, 6, 20, secondMap, [](int x, int) { return x % 2; });
    GifColorType third[4] = {{9, 9, 9}, {200, 200, 0}, {0, 90, 90}, {30, 60, 120}};
    ColorMapObject* thirdMap = GifMakeMapObject(4, third);
    // Covers columns 10 to 19 and rows 8 to 12, overlapping the second frame at columns 10 and 11
    // of row 8. At (10, 8) both smaller frames are transparent, since 0 % 4 and 6 % 2 are 0, so
    // the first frame shows through.
    frame(10, 8, 10, 5, 30, thirdMap, [](int x, int y) { return (x + 2 * y) % 4; });
    EGifCloseFile(gif, &error);
    GifFreeMapObject(globalMap);
    GifFreeMapObject(secondMap);
    GifFreeMapObject(thirdMap);
    return bytes;
}

// The composited frames as Qt's GIF reader shows them, with their delays in ms.
struct CShownFrames {
    std::vector<QImage> images;
    std::vector<int> delays;
    int loops = 0;
};

CShownFrames ReadWithQt(const QByteArray& bytes)
{
    CShownFrames shown;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    shown.loops = reader.loopCount();
    QImage image;
    // Qt lays each frame over the earlier ones, so each image has the size of the screen, not of
    // the stored frame. One common pixel format lets images from different files be compared by
    // value.
    while (reader.read(&image)) {
        shown.images.push_back(image.convertToFormat(QImage::Format_ARGB32));
        shown.delays.push_back(reader.nextImageDelay());
        if (!reader.canRead())
            break;
    }
    return shown;
}

// Both transparent, or both opaque with the same colour.
bool SameShown(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Clear pixels may carry different colour bits. A clear pixel against an opaque one
            // goes on to the full comparison and differs there, because alpha is part of the
            // value.
            if (qAlpha(p) == 0 && qAlpha(q) == 0)
                continue;
            if (p != q)
                return false;
        }
    return true;
}

class AnimationTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = MakeAnimatedGif();
        path = dir.filePath(QStringLiteral("anim.gif"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(source);
    }

    std::unique_ptr<CAnimationObject> Load(CPoint at = {})
    {
        // The box starts without width or height, and loading gives it the size of the screen. The
        // check below is an EXPECT because gtest's ASSERT macros need a function that returns
        // void.
        auto animation = std::make_unique<CAnimationObject>(CRect(at.x, at.y, at.x, at.y));
        EXPECT_TRUE(animation->LoadFromFile(path, 0, 0));
        return animation;
    }

    // Writes the animation's GIF into the folder and returns its bytes.
    QByteArray Write(CAnimationObject& animation, bool scale, QString* fileName = nullptr)
    {
        // WriteImageFiles changes the string it is given: the folder goes in and comes back as the
        // path of the written file, which is then opened. If that fails the result is empty, which
        // CRawGif turns into a null gif.
        QString folder = dir.path();
        QString name = animation.MakeImageFileName(7);
        animation.WriteImageFiles(folder, name, scale);
        if (fileName)
            *fileName = name;
        QFile file(folder);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static std::vector<QByteArray> FrameBytes(const CAnimationObject& animation)
    {
        std::vector<QByteArray> frames;
        for (int i = 0; i < animation.GetFrameCount(); ++i)
            frames.push_back(DibBytes(*animation.GetFrame(i)));
        return frames;
    }

    QTemporaryDir dir;
    QByteArray source;
    QString path;
};

} // namespace

TEST_F(AnimationTest, LoadsEveryFrameWithItsDelay)
{
    auto animation = Load(CPoint(30, 40));
    ASSERT_EQ(animation->GetFrameCount(), 3);
    EXPECT_EQ(animation->GetKind(), CAnimationObject::kKindFrames);
    EXPECT_EQ(animation->GetLoop(), CAnimationObject::kLoopContinuously);
    EXPECT_EQ(animation->GetPosition(), CRect(30, 40, 30 + kScreenW, 40 + kScreenH));
    EXPECT_TRUE(animation->GetName().startsWith(QLatin1String("ANIOBJ")));
    const DWORD delays[] = {10, 20, 30};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(animation->GetFrame(i)->GetDelay(), delays[i]);
    EXPECT_EQ(animation->GetFrame(3), nullptr);
    EXPECT_EQ(animation->GetFrame(-1), nullptr);
    EXPECT_NE(animation->GetTransparencyMode(), 0);
    EXPECT_EQ(animation->GetTransparentColor() & 0xFFFFFF, FromQRgb(kKey));
}

TEST_F(AnimationTest, StillGifAndOtherPicturesAreNotAnimations)
{
    auto still = SolidBitmap(8, 8, kRed, 8);
    const QString stillPath = dir.filePath(QStringLiteral("still.gif"));
    ASSERT_EQ(still->Save(stillPath, CLeadBitmap::kFormatGif, 8, 0), CLeadBitmap::kSuccess);
    CAnimationObject animation;
    EXPECT_FALSE(animation.LoadFromFile(stillPath, 0, 0));
    EXPECT_FALSE(animation.LoadFromFile(dir.filePath(QStringLiteral("missing.gif")), 0, 0));
    EXPECT_EQ(animation.GetFrameCount(), 0);
    EXPECT_EQ(animation.GetKind(), CAnimationObject::kKindNoFrames);
}

TEST_F(AnimationTest, RecordAndCloneKeepFramesDelaysAndLoop)
{
    auto animation = Load();
    // The source loads as looping forever, so the other setting is stored here; a record or clone
    // that lost it would then be noticed.
    animation->SetLoop(CAnimationObject::kLoopOnce);
    CFolioDoc page;
    const QByteArray record = StoreRecord(*animation, &page);

    CAnimationObject loaded;
    LoadRecord(loaded, record, CFolioDoc::kFileVersion);
    EXPECT_EQ(loaded.GetFrameCount(), 3);
    EXPECT_EQ(loaded.GetLoop(), CAnimationObject::kLoopOnce);
    EXPECT_EQ(loaded.GetKind(), CAnimationObject::kKindFrames);
    EXPECT_EQ(loaded.GetFrame(2)->GetDelay(), 30u);
    EXPECT_TRUE(loaded.IsSameImage(animation.get()));
    EXPECT_EQ(FrameBytes(loaded), FrameBytes(*animation));

    std::unique_ptr<CFolioObj> copy = animation->Clone(false);
    auto* clone = dynamic_cast<CAnimationObject*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->GetName().startsWith(QLatin1String("ANIOBJ")));
    EXPECT_NE(clone->GetName(), animation->GetName());
    EXPECT_EQ(clone->GetLoop(), CAnimationObject::kLoopOnce);
    EXPECT_TRUE(clone->IsSameImage(animation.get()));
    // Moving one delay from 20 to 21 shows that the clone's frames are not shared with the source,
    // and that the comparison covers delays as well as pixels.
    clone->GetFrame(1)->SetDelay(21);
    EXPECT_FALSE(clone->IsSameImage(animation.get()));
    EXPECT_FALSE(animation->IsSameImage(clone));
}

TEST_F(AnimationTest, TruncatedRecordThrowsAndKeepsNoFrames)
{
    auto animation = Load();
    CFolioDoc page;
    QByteArray record = StoreRecord(*animation, &page);
    record.chop(record.size() / 3);
    CAnimationObject loaded;
    EXPECT_THROW(LoadRecord(loaded, record, CFolioDoc::kFileVersion), CException);
    EXPECT_EQ(loaded.GetFrameCount(), 0);
}

// The record an older page holds: the picture object's part (a PNG picture), kind, loop
// and the frames with their class tags (the class once, then its index).
QByteArray OldRecord(int version, CAnimationObject& animation, int loop)
{
    auto picture = [version](CGraphicObject& object) {
        CBytes b;
        b.Raw(BaseRecord(version, object.GetPosition(), DWORD(object.GetTransparencyMode()),
                         object.GetTransparentColor()));
        std::unique_ptr<CLeadBitmap> bitmap = object.GetImage();
        const QByteArray png = bitmap->SaveToBytes(CLeadBitmap::kFormatPng, 0, 0);
        b.U32(CGraphicObject::kStorageKitBitmap).U32(DWORD(png.size())).Raw(png);
        return b.Get();
    };
    CBytes b;
    b.Raw(picture(animation));
    // Pages before 33 did not keep the kind.
    b.I32(version < 33 ? CAnimationObject::kKindNoFrames : CAnimationObject::kKindFrames).I32(loop);
    b.U16(WORD(animation.GetFrameCount()));
    for (int i = 0; i < animation.GetFrameCount(); ++i) {
        // The archive writes a class once, as 0xFFFF, a schema number of 0, the length of its name
        // and the name. The class then counts as entry 1, and later objects of it carry that index
        // with the high bit set: 0x8000 | 1 = 0x8001.
        if (i == 0) {
            const QByteArray name("CAnimationFrame");
            b.U16(0xFFFF).U16(0).U16(WORD(name.size())).Raw(name);
        } else {
            b.U16(0x8001);
        }
        b.Raw(picture(*animation.GetFrame(i))).U32(animation.GetFrame(i)->GetDelay());
    }
    return b.Get();
}

TEST_F(AnimationTest, OldRecordsRebuildFramesAndKeepTheLoop)
{
    auto animation = Load();
    // One version on either side of the change at 33. The version 30 record says there are no
    // frames although three follow, so the loader must derive the kind from the frames it reads.
    for (const int version : {30, 33}) {
        CAnimationObject loaded;
        LoadRecord(loaded, OldRecord(version, *animation, CAnimationObject::kLoopOnce), version);
        EXPECT_EQ(loaded.GetFrameCount(), 3) << version;
        EXPECT_EQ(loaded.GetLoop(), CAnimationObject::kLoopOnce) << version;
        EXPECT_EQ(loaded.GetKind(), CAnimationObject::kKindFrames) << version;
        EXPECT_EQ(loaded.GetFrame(1)->GetDelay(), 20u) << version;
        CShownFrames expected = ReadWithQt(source);
        QString folder = dir.path();
        QString name = QStringLiteral("old");
        loaded.WriteImageFiles(folder, name, false);
        CShownFrames shown = ReadWithQt(ReadFile(folder));
        ASSERT_EQ(shown.images.size(), 3u) << version;
        // The last image of the source is composed from all three frames, so comparing that one
        // covers the layers below it too.
        EXPECT_TRUE(SameShown(shown.images[2], expected.images[2])) << version;
    }
}

TEST_F(AnimationTest, WrittenGifShowsTheSourceFramesAndMarksTheKey)
{
    auto animation = Load();
    QString name;
    const QByteArray written = Write(*animation, false, &name);
    EXPECT_EQ(name, QStringLiteral("AOIM0007.GIF"));
    ASSERT_FALSE(written.isEmpty());

    const CShownFrames expected = ReadWithQt(source);
    const CShownFrames shown = ReadWithQt(written);
    ASSERT_EQ(expected.images.size(), 3u);
    ASSERT_EQ(shown.images.size(), 3u);
    // The source leaves small frames in place at offsets, while the written file clears each frame
    // after showing it. The stored records therefore differ, and it is the composed pictures and
    // their delays that must agree.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(SameShown(shown.images[i], expected.images[i])) << "frame " << i;
        EXPECT_EQ(shown.delays[i], expected.delays[i]) << "frame " << i;
    }

    CRawGif raw(written);
    ASSERT_NE(raw.gif, nullptr);
    EXPECT_EQ(raw.gif->SWidth, kScreenW);
    EXPECT_TRUE(raw.HasLoopBlock());
    for (int i = 0; i < raw.gif->ImageCount; ++i) {
        // Clearing to the background means that the next frame starts from an empty screen and
        // must carry the full picture. The transparent entry must hold the key colour in each
        // frame, whichever palette the frame uses.
        const GraphicsControlBlock gcb = raw.Gcb(i);
        EXPECT_EQ(gcb.DisposalMode, DISPOSE_BACKGROUND) << i;
        ASSERT_GE(gcb.TransparentColor, 0) << i;
        EXPECT_EQ(raw.Color(i, gcb.TransparentColor), kKey) << i;
    }
}

TEST_F(AnimationTest, LoopSettingChoosesEndlessOrOnce)
{
    auto animation = Load();
    {
        CRawGif raw(Write(*animation, false));
        ASSERT_NE(raw.gif, nullptr);
        EXPECT_TRUE(raw.HasLoopBlock());
    }
    // Playing once is expressed by leaving the loop block out, not by writing a block with a
    // repeat count.
    animation->SetLoop(CAnimationObject::kLoopOnce);
    CRawGif raw(Write(*animation, false));
    ASSERT_NE(raw.gif, nullptr);
    EXPECT_FALSE(raw.HasLoopBlock());
}

TEST_F(AnimationTest, ScaledOnlyWhenAskedAndNotOnACollectionPage)
{
    auto animation = Load();
    // The box is now 12 x 8, half the screen, so the width tells a scaled file from an unscaled
    // one. The third case below shows the collection flag winning over a request to scale.
    animation->MoveTo(CRect(0, 0, kScreenW / 2, kScreenH / 2));
    struct Case {
        bool scale;
        int collection;
        int width;
    } cases[] = {{true, 0, kScreenW / 2}, {false, 0, kScreenW}, {true, 1, kScreenW}};
    for (const Case& c : cases) {
        CFolioDoc page;
        page.SetCollectionFlag(c.collection);
        animation->SetDocument(&page);
        CRawGif raw(Write(*animation, c.scale));
        // The page lives for one turn of the loop, the animation for the whole test. It is
        // detached before the ASSERT, since a failed ASSERT returns at once and would leave the
        // object pointing at a destroyed page.
        animation->SetDocument(nullptr);
        ASSERT_NE(raw.gif, nullptr);
        EXPECT_EQ(raw.gif->SWidth, c.width) << c.scale << c.collection;
        // The third source frame is 10 wide, yet the written one is as wide as its screen: it was
        // written as a full picture.
        EXPECT_EQ(raw.gif->SavedImages[2].ImageDesc.Width, c.width) << c.scale << c.collection;
    }
}

TEST_F(AnimationTest, PaintingWithAHueChangesNothingStored)
{
    auto animation = Load();
    const std::vector<QByteArray> before = FrameBytes(*animation);
    const QByteArray ownBefore = DibBytes(*animation);
    QImage canvas = Canvas(kScreenW, kScreenH, Qt::white);
    // Two passes, because a hue that leaked into the stored pixels would add up from one to the
    // next. Each painter ends with its turn, before the canvas is read.
    for (int pass = 0; pass < 2; ++pass) {
        QPainter painter(&canvas);
        animation->DrawImage(painter, CRect(0, 0, kScreenW, kScreenH), true, 90);
    }
    EXPECT_EQ(FrameBytes(*animation), before);
    EXPECT_EQ(DibBytes(*animation), ownBefore);
    // What was painted is hued: the red of the first frame is not there.
    EXPECT_NE(canvas.pixel(1, 0), qRgb(255, 0, 0));
}

TEST_F(AnimationTest, ChangeHueRecoloursEveryFrameAndKeepsTheLoop)
{
    auto animation = Load();
    animation->SetLoop(CAnimationObject::kLoopOnce);
    const std::vector<QByteArray> before = FrameBytes(*animation);
    animation->ChangeHue(120);
    const std::vector<QByteArray> after = FrameBytes(*animation);
    ASSERT_EQ(after.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(after[i], before[i]) << i;
    EXPECT_EQ(animation->GetLoop(), CAnimationObject::kLoopOnce);
    EXPECT_EQ(animation->GetFrame(2)->GetDelay(), 30u);
}

TEST_F(AnimationTest, WithoutFramesItIsAStillPicture)
{
    CAnimationObject empty(CRect(0, 0, 1, 1));
    empty.SetImage(SolidBitmap(6, 4, kBlue, 8));
    CAnimationObject other(CRect(0, 0, 1, 1));
    other.SetImage(SolidBitmap(6, 4, kGreen, 8));
    // Without frames the comparison has to fall back on the still picture. The sizes match, so the
    // colour alone separates these two.
    EXPECT_FALSE(empty.IsSameImage(&other));
    CAnimationObject same(CRect(0, 0, 1, 1));
    same.SetImage(SolidBitmap(6, 4, kBlue, 8));
    EXPECT_TRUE(empty.IsSameImage(&same));

    QString name;
    const QByteArray written = Write(empty, true, &name);
    EXPECT_TRUE(name.startsWith(QLatin1String("AOIM0007.")));
    CLeadBitmap read;
    ASSERT_EQ(read.LoadMemory(reinterpret_cast<const BYTE*>(written.constData()), 0, 1, written.size()),
              CLeadBitmap::kSuccess);
    EXPECT_EQ(read.Width(), 6);
}

TEST_F(AnimationTest, StillPictureNeverSharesAnAnimationsFile)
{
    auto animation = Load();
    auto still = std::make_unique<CGraphicObject>(CRect(0, 0, 1, 1));
    // The still object now holds the animation's picture, so comparing that picture alone could
    // call them equal. Both directions are asked, as the answer must not depend on which object is
    // asked.
    still->CopyImageFrom(*animation);
    EXPECT_FALSE(still->IsSameImage(animation.get()));
    EXPECT_FALSE(animation->IsSameImage(still.get()));
}
