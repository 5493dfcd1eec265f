// Transfer data: the item block byte for byte, link kinds, strings beyond Latin-1,
// malformed blocks, objects handed over then cloned, the picture of the objects, Cut,
// Clear and Paste on a page view, and a copy that another process pastes.
#include "editor/TransferData.h"
#include "objects/CompoundObject.h"

#include "documents/FolioDoc.h"
#include "editor/ObjectActions.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"
#include "objects/HyperLink.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <memory>

namespace {

// Draws a checkerboard of 4-pixel squares, so a shift, crop or scale of the content shows up in an
// image comparison. Pixel (0, 0) gives 0 and the blue colour, (4, 0) gives 1 and the red one, and
// (4, 4) gives 2 and blue again.
QImage Checks(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, ((x / 4 + y / 4) % 2) ? qRgb(200, 20, 90) : qRgb(10, 160, 240));
    return image;
}

// The three objects both processes make alike: a picture, a shape and a linked picture.
std::vector<std::unique_ptr<CFolioObj>> SampleObjects()
{
    std::vector<std::unique_ptr<CFolioObj>> objects;
    auto picture = std::make_unique<CGraphicObject>();
    picture->SetFromBitmap(Checks(40, 30));
    // The rectangle is 40 by 30, the size of the bitmap. The bounds of the three objects together
    // run from (10, 20) to (120, 104), and the picture test below expects that 110 by 84 extent.
    picture->MoveTo(CRect(10, 20, 50, 50));
    objects.push_back(std::move(picture));
    auto shape = std::make_unique<CDrawRect>(CRect(60, 20, 120, 70));
    shape->SetFillColor(RGB(0, 128, 0));
    objects.push_back(std::move(shape));
    auto linked = std::make_unique<CGraphicObject>();
    linked->SetFromBitmap(Checks(24, 24));
    linked->MoveTo(CRect(30, 80, 54, 104));
    auto link = std::make_unique<CHyperLink>();
    link->SetURL(QStringLiteral("https://example.org/"));
    linked->SetLink(std::move(link));
    objects.push_back(std::move(linked));
    return objects;
}

// Borrows the pointers and leaves ownership with the vector passed in, so that vector has to
// outlive every use of the result.
std::vector<CFolioObj*> Raw(const std::vector<std::unique_ptr<CFolioObj>>& objects)
{
    std::vector<CFolioObj*> raw;
    for (const auto& o : objects)
        raw.push_back(o.get());
    return raw;
}

// Writer and Reader both walk this list and derive their file names from it, so a format added
// here is written by one process and demanded by the other.
const char* const kFormats[] = {transfer_format::kHeader, transfer_format::kItem, transfer_format::kObjects,
                                transfer_format::kPicture};

TEST(TransferBlock, BytesAndKinds)
{
    // No strings, no content properties: exactly 24 bytes.
    const auto empty = CSelectionTransferData({}, nullptr).MakeMimeData();
    // Six 32-bit words make up the fixed part of the block. An item with neither strings nor
    // content properties must add nothing to it, not even an empty placeholder.
    EXPECT_EQ(empty->data(transfer_format::kItem).size(), 24);
    EXPECT_EQ(empty->data(transfer_format::kHeader).size(), 20);

    struct SLink {
        const char* url;
        int type;
    };
    // The three cases pin down when a link gets type 7: the match is case-sensitive, and an
    // "#Anchor" that follows an address does not count, so the other two stay at 4.
    for (const SLink c : {SLink{"#Anchor", 7}, SLink{"#anchor", 4}, SLink{"https://x.org/#Anchor", 4}}) {
        const CLinkTransferData link(QStringLiteral("Title"), QString::fromLatin1(c.url), QString());
        EXPECT_EQ(link.GetContentType(), c.type) << c.url;
        // The mime data is a temporary that is gone at the end of this statement. The checks below
        // therefore also show that the item keeps its own copies of the strings.
        const auto back = CreateTransferData(link.MakeMimeData().get());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetKind(), 8);
        EXPECT_EQ(back->GetContentType(), c.type);
        EXPECT_EQ(back->GetString(1), QString::fromLatin1(c.url));
        // An empty last string still has to be readable at its index. QString equality treats null
        // and empty alike, so this does not tell the two apart.
        EXPECT_EQ(back->GetString(2), QString());
    }
    const CFileTransferData file(QStringLiteral("/sounds/a.wav"));
    EXPECT_TRUE(file.GetRect().IsRectEmpty());
    EXPECT_EQ(file.GetContentType(), transfer_type::kFile);

    // Strings beyond Latin-1 and content properties come back as they went.
    const CContentProps props(5, 1);
    const QString path = QStringLiteral("/art/Ärt/写真 ß.gif");
    const CPictureTransferData picture(&props, CRect(0, 0, 30, 20), path, 90);
    const auto mime = picture.MakeMimeData();
    const QByteArray block = mime->data(transfer_format::kItem);
    // Content properties add two words and the string adds its UTF-8 bytes plus a terminator. This
    // path has 17 characters but 23 bytes, so the block is 24 + 8 + 23 + 1 = 56 bytes; a length
    // counted in characters would be 6 short.
    EXPECT_EQ(block.size(), 24 + 8 + path.toUtf8().size() + 1);
    const auto back = CreateTransferData(mime.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetKind(), 3);
    EXPECT_EQ(back->GetFirstString(), path);
    EXPECT_EQ(back->GetExtra(), 90u);
    EXPECT_EQ(back->GetContentProps(), props);
    EXPECT_EQ(back->GetRect(), CRect(0, 0, 30, 20));
    EXPECT_EQ(ClassifyDataObject(mime.get()), 1);
}

TEST(TransferBlock, MalformedBlocksGiveNoItem)
{
    // Builds a block word by word in little-endian order whatever the host's order is, so the
    // malformed cases are the same bytes on every platform.
    const auto u32 = [](std::initializer_list<quint32> values) {
        QByteArray out;
        for (quint32 v : values) {
            char b[4];
            qToLittleEndian(v, b);
            out.append(b, 4);
        }
        return out;
    };
    struct SCase {
        const char* what;
        QByteArray block;
        QByteArray objects;
    };
    // Each block breaks one rule, and the reader has to notice before it reads past the end: 12
    // bytes where 24 are needed, or a count of 0x7FFFFFFF with two bytes left. The explicit length
    // in QByteArray("a\0", 2) keeps the zero byte, while appending the plain literal "/x/y.wav"
    // drops it, which is what leaves that string unterminated.
    const SCase cases[] = {
        {"short", u32({8, 0, 0}), {}},
        {"kind 0", u32({0, 0, 0, 0, 0, 0}), {}},
        {"kind 10", u32({10, 0, 0, 0, 0, 0}), {}},
        {"a count beyond the block", u32({8, 0, 0, 0, 0, 0x7FFFFFFF}) + QByteArray("a\0", 2), {}},
        {"a string without its terminator", u32({9, 0, 0, 0, 0, 1}) + "/x/y.wav", {}},
        {"content properties cut short", u32({3, 0, 0, 1, 5}), {}},
        {"objects promised but missing", u32({2, 0, 1, 0, 0, 0}), {}},
        {"objects of an unknown class", u32({2, 0, 1, 0, 0, 0}),
         QByteArray::fromHex("0100FFFF00000900434E6F53756368")},
    };
    for (const SCase& c : cases) {
        QMimeData data;
        data.setData(transfer_format::kItem, c.block);
        // The format is set only when the case supplies bytes. In the case of the missing objects
        // it is therefore absent altogether, not present and empty.
        if (!c.objects.isEmpty())
            data.setData(transfer_format::kObjects, c.objects);
        EXPECT_EQ(CreateTransferData(&data), nullptr) << c.what;
    }
}

TEST(TransferObjects, HandedOverOnceThenClonedWithNewNames)
{
    const auto objects = SampleObjects();
    const auto mime = CSelectionTransferData(Raw(objects), nullptr).MakeMimeData();
    EXPECT_EQ(ClassifyDataObject(mime.get()), 2);
    const auto item = CreateTransferData(mime.get());
    ASSERT_TRUE(item);
    // The first call hands over the objects as they were read, still under their stored names.
    // Later calls have to return clones, because the caller now owns the first set, and the clones
    // get names of their own.
    const auto first = item->GetObjectList();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0]->GetName(), objects[0]->GetName());
    const auto second = item->GetObjectList();
    ASSERT_EQ(second.size(), 3u);
    EXPECT_NE(second[0]->GetName(), objects[0]->GetName());
    // Only the name changes in a clone; the shape keeps the rectangle it was created with.
    EXPECT_EQ(second[1]->GetBounds(false), CRect(60, 20, 120, 70));
}

TEST(TransferObjects, ThePictureOfTheObjectsIsMadeWhenAsked)
{
    const auto objects = SampleObjects();
    const auto mime = CSelectionTransferData(Raw(objects), nullptr).MakeMimeData();
    // The image is announced before anyone has asked for its bytes; the request on the next line
    // is what has to yield a PNG.
    EXPECT_TRUE(mime->hasImage());
    QByteArray png = mime->data(transfer_format::kPicture);
    // The buffer reads from the byte array through a pointer, so the array has to stay alive and
    // unchanged until the reader is done.
    QBuffer buffer(&png);
    QImageReader reader(&buffer);
    const QImage decoded = reader.read().convertToFormat(QImage::Format_RGB32);
    const QImage expected = RenderObjectListToBitmap(Raw(objects));
    // The picture covers just the union of the bounds: 120 - 10 = 110 wide and 104 - 20 = 84 high.
    // The size is asserted first so that a wrong extent is reported as such and not as a pixel
    // difference.
    ASSERT_EQ(decoded.size(), QSize(110, 84));
    // Both images are brought to one format because QImage equality also takes the format into
    // account.
    EXPECT_EQ(decoded, expected.convertToFormat(QImage::Format_RGB32));
}

// ---- On a page view ----

class ClipboardTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Installed before the page is made, since History() dereferences what CUndoManager::Of
        // returns for the page without checking it.
        CUndoManager::InstallAsPageHistory();
        page = std::make_unique<CFolioDoc>();
        page->SetAutoResize(false);
        page->SetPageSize(400, 300);
        view = std::make_unique<CFolioView>(page.get());
        view->resize(300, 200);
        view->OnActivateView(true);
    }
    void TearDown() override
    {
        // The view was built on a raw pointer to the page, so it goes first. The clipboard belongs
        // to the whole application and is emptied so that no test pastes what an earlier one left
        // there.
        view.reset();
        QGuiApplication::clipboard()->clear();
    }
    std::vector<CFolioObj*> Fill()
    {
        std::vector<CFolioObj*> placed;
        for (auto& object : SampleObjects()) {
            // The pointer is taken before the move that hands the object to the page. The page
            // owns the object from then on, and the returned pointers are only good while it
            // exists.
            placed.push_back(object.get());
            page->AddObject(std::move(object));
        }
        return placed;
    }
    CUndoManager& History() { return *CUndoManager::Of(*page); }

    // Declared before the view so that, by reverse order of destruction, the page outlives it even
    // when TearDown has not run.
    std::unique_ptr<CFolioDoc> page;
    std::unique_ptr<CFolioView> view;
};

TEST_F(ClipboardTest, CutAndClearNameTheirStepAndUndoAsOne)
{
    const std::vector<CFolioObj*> objects = Fill();
    struct SCase {
        void (CFolioView::*command)();
        int selected;
        const char* step;
    };
    for (const SCase c :
         {SCase{&CFolioView::OnEditClear, 1, "Cle&ar"}, SCase{&CFolioView::OnEditClear, 3, "Cle&ar"},
          SCase{&CFolioView::OnEditCut, 1, "Cu&t"}, SCase{&CFolioView::OnEditCut, 2, "Cu&t"}}) {
        // The first call passes false and starts a new selection, the following ones add to it.
        // The same pointers serve every case, so undo has to bring back the very same objects and
        // not copies of them.
        for (int i = 0; i < c.selected; ++i)
            view->Select(objects[i], i > 0);
        (view.get()->*c.command)();
        EXPECT_EQ(page->GetObjectList().size(), 3u - c.selected);
        EXPECT_EQ(History().GetUndoName(), c.step);
        // A single undo has to restore all the objects of the case, which shows that removing
        // three of them was recorded as one step.
        History().Undo();
        EXPECT_EQ(page->GetObjectList().size(), 3u);
    }
    // Cut left the last selection on the clipboard.
    const auto item = CreateTransferData(QGuiApplication::clipboard()->mimeData());
    ASSERT_TRUE(item);
    // The last case cut two objects. Undoing the cut puts them back on the page but must leave the
    // clipboard as it was.
    EXPECT_EQ(item->GetObjectList().size(), 2u);
}

TEST_F(ClipboardTest, PastePrefersObjectsToTheirPictureAndRenewsNamesOnThePage)
{
    const std::vector<CFolioObj*> objects = Fill();
    view->SelectAllObjects();
    view->OnEditCopy();
    view->OnEditPaste();
    // The clipboard offers the objects and a picture of them. Taking the objects gives 3 + 3 = 6;
    // taking the picture would give 4.
    ASSERT_EQ(page->GetObjectList().size(), 6u);
    EXPECT_EQ(History().GetUndoName(), "&Paste");
    EXPECT_EQ(view->Selection().GetCount(), 3);
    for (std::size_t i = 0; i < 3; ++i) {
        // Pasted objects are appended behind the existing ones in the same order, so the copy of
        // object i stands at index 3 + i.
        CFolioObj* copy = page->GetObjectList()[3 + i].get();
        EXPECT_EQ(copy->GetBounds(false), objects[i]->GetBounds(false));
        EXPECT_NE(copy->GetName(), objects[i]->GetName()) << "a second object of the same name";
        EXPECT_TRUE(view->IsSelected(copy));
    }
    History().Undo();
    EXPECT_EQ(page->GetObjectList().size(), 3u);
}

TEST_F(ClipboardTest, APictureOnTheClipboardIsPastedAtTheScrollPosition)
{
    auto data = std::make_unique<QMimeData>();
    data->setImageData(Checks(16, 12));
    // The clipboard takes ownership of the mime data, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release());
    view->OnEditPaste();
    ASSERT_EQ(page->GetObjectList().size(), 1u);
    EXPECT_EQ(History().GetUndoName(), "Paste graphic object");
    // The view has not been scrolled, so the top left corner is (0, 0) and the rectangle has the
    // size of the bitmap.
    EXPECT_EQ(page->GetObjectList()[0]->GetBounds(false), CRect(0, 0, 16, 12));
    EXPECT_EQ(view->Selection().GetCount(), 1);
}

// ---- Two processes ----

constexpr char kTransferDirVariable[] = "LATTICA_TRANSFER_OUT";

// Run by the other process only: copies the sample objects and writes each format.
TEST(TransferTwoProcesses, Writer)
{
    // The variable carries the output directory and also selects the role. It is empty in an
    // ordinary run, so the test then skips itself.
    const QString out = qEnvironmentVariable(kTransferDirVariable);
    if (out.isEmpty())
        GTEST_SKIP() << "run by TransferTwoProcesses.Reader";
    const auto objects = SampleObjects();
    const auto mime = CSelectionTransferData(Raw(objects), nullptr).MakeMimeData();
    for (const char* format : kFormats) {
        // Format names contain a slash, which cannot be part of a file name. Reader makes the same
        // replacement, and the two have to stay in step.
        QFile file(QDir(out).filePath(QString::fromLatin1(format).replace('/', '_')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(mime->data(QString::fromLatin1(format)));
    }
}

TEST(TransferTwoProcesses, Reader)
{
    // Keeps a process that was started as the writer from starting another one in turn.
    if (!qEnvironmentVariable(kTransferDirVariable).isEmpty())
        GTEST_SKIP();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kTransferDirVariable, dir.path());
    writer.setProcessEnvironment(env);
    // Starts this same test program again, limited to the writer. If the writer skipped itself the
    // exit code would still be 0, but the files would be missing and opening them below would
    // fail.
    writer.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TransferTwoProcesses.Writer"});
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardOutput().toStdString();

    // Rebuilt from the bytes in the files alone, so nothing can lean on pointers or state of the
    // process that made the copy.
    QMimeData data;
    for (const char* format : kFormats) {
        QFile file(dir.filePath(QString::fromLatin1(format).replace('/', '_')));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << format;
        data.setData(QString::fromLatin1(format), file.readAll());
    }
    const auto expected = SampleObjects();

    // On a fresh page the objects keep their names; a second paste renews them.
    CUndoManager::InstallAsPageHistory();
    CFolioDoc page;
    page.SetAutoResize(false);
    page.SetPageSize(400, 300);
    CFolioView view(&page);
    for (int round = 0; round < 2; ++round) {
        // A new item is made in each round because an item's first object list keeps the stored
        // names. The new names in the second round therefore come from the clash with objects
        // already on the page, not from cloning.
        const auto item = CreateTransferData(&data);
        ASSERT_TRUE(item);
        ASSERT_TRUE(view.PasteObjects(*item, 140, nullptr));
    }
    ASSERT_EQ(page.GetObjectList().size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        CFolioObj* first = page.GetObjectList()[i].get();
        CFolioObj* second = page.GetObjectList()[3 + i].get();
        // Applied to a dereferenced polymorphic object, typeid gives the dynamic type, so a shape
        // read back as some other class fails here.
        EXPECT_EQ(typeid(*first), typeid(*expected[i]));
        EXPECT_EQ(first->GetBounds(false), expected[i]->GetBounds(false));
        EXPECT_EQ(RenderObjectListToBitmap({first}), RenderObjectListToBitmap({expected[i].get()}));
        // A renewed name keeps its first six characters, and the difference has to lie in what
        // follows them.
        EXPECT_EQ(first->GetName().left(6), second->GetName().left(6));
        EXPECT_NE(first->GetName(), second->GetName());
    }
    ASSERT_TRUE(page.GetObjectList()[2]->GetLink());
    EXPECT_EQ(page.GetObjectList()[2]->GetLink()->GetURL(), QStringLiteral("https://example.org/"));

    // The picture decodes to the objects' rendering.
    QByteArray png = data.data(transfer_format::kPicture);
    QBuffer buffer(&png);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.read().convertToFormat(QImage::Format_RGB32),
              RenderObjectListToBitmap(Raw(expected)).convertToFormat(QImage::Format_RGB32));
}

} // namespace
