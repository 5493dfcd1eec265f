// The group of objects: bounds and thumbnail, its record and the renderer of object lists.
#include "GraphicTestSupport.h"

#include "objects/CompoundObject.h"
#include "objects/DrawRect.h"
#include "objects/PageBounds.h"
#include "objects/TransferServices.h"
#include "support/TestSupport.h"

#include <QPainter>
#include <QtEndian>
#include <climits>
#include <gtest/gtest.h>

using namespace graphic_test;

namespace {

std::unique_ptr<CFolioObj> Picture(const CRect& at, QRgb color)
{
    // The bitmap has exactly the size of the rectangle, so at page scale one bitmap pixel covers
    // one page unit and colours can be checked without blending at the edges.
    auto picture = MakePicture(SolidBitmap(at.Width(), at.Height(), color));
    picture->MoveTo(at);
    return picture;
}

std::vector<std::unique_ptr<CFolioObj>> Objects(std::initializer_list<std::pair<CRect, QRgb>> items)
{
    std::vector<std::unique_ptr<CFolioObj>> objects;
    for (const auto& [at, color] : items)
        objects.push_back(Picture(at, color));
    return objects;
}

} // namespace

TEST(CompoundObjectTest, BoundsAndThumbnailSizes)
{
    // The thumbnail fits into 74 x 68 and keeps its proportions. For 300 x 300 the height decides,
    // giving 68 x 68; for 100 x 50 the factor is 0.74 from the width, giving 74 x 37. A 50 x 20
    // group already fits and stays as it is.
    const struct {
        std::vector<CRect> rects;
        CRect bounds;
        QSize thumbnail;
    } cases[] = {
        {{CRect(0, 0, 200, 100), CRect(150, 50, 300, 300)}, CRect(0, 0, 300, 300), QSize(68, 68)},
        {{CRect(10, 10, 60, 30)}, CRect(10, 10, 60, 30), QSize(50, 20)}, // never enlarged
        // Stored flipped: the union is of the normalised rectangles.
        {{CRect(100, 50, 0, 0)}, CRect(0, 0, 100, 50), QSize(74, 37)},
        {{CRect(0, 0, 10, 10), CRect(100000, 100000, 100010, 100010)},
         CRect(0, 0, 100010, 100010),
         QSize(68, 68)},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<CFolioObj>> objects;
        for (const CRect& r : c.rects) {
            auto shape = std::make_unique<CDrawRect>(r);
            objects.push_back(std::move(shape));
        }
        // The constructor takes the objects out of the vector it is given, so the caller's vector
        // is empty afterwards and the group owns them.
        CCompoundObject group(objects);
        EXPECT_TRUE(objects.empty());
        EXPECT_EQ(group.GetChildren().size(), c.rects.size());
        EXPECT_EQ(group.GetGroupBounds(), c.bounds);
        EXPECT_EQ(group.GetThumbnail().size(), c.thumbnail);
        EXPECT_LE(group.GetThumbnail().width(), CCompoundObject::kThumbnailWidth);
        EXPECT_LE(group.GetThumbnail().height(), CCompoundObject::kThumbnailHeight);
    }
}

TEST(CompoundObjectTest, ThumbnailShowsTheObjectsInOrder)
{
    // The blue picture lies wholly on top of the red one's right half. At a scale of 0.68 it
    // starts at column 34, so blue at column 60 proves that later objects are drawn over earlier
    // ones.
    auto objects = Objects({{CRect(0, 0, 100, 100), kRed}, {CRect(50, 0, 100, 100), kBlue}});
    CCompoundObject group(objects);
    const QImage& thumbnail = group.GetThumbnail();
    ASSERT_EQ(thumbnail.size(), QSize(68, 68));
    EXPECT_EQ(thumbnail.pixel(10, 30), kRed);
    EXPECT_EQ(thumbnail.pixel(60, 30), kBlue);

    // In a gallery cell it is centred and clipped to the cell.
    QImage canvas = Canvas(120, 100, Qt::black);
    QPainter painter(&canvas);
    group.DrawClipped(painter, CRect(10, 10, 110, 90), 0, 0);
    painter.end();
    EXPECT_EQ(canvas.pixel(28 + 10, 16 + 30), kRed); // 68 x 68 centred in 100 x 80
    EXPECT_EQ(canvas.pixel(28 + 60, 16 + 30), kBlue);
    // This point is inside the cell but left of the picture, so the black shows that the surround
    // is not painted.
    EXPECT_EQ(canvas.pixel(20, 50), qRgb(0, 0, 0));
}

TEST(CompoundObjectTest, EmptyGroupOffersNothingAndDrawsNothing)
{
    std::vector<std::unique_ptr<CFolioObj>> none;
    CCompoundObject group(none);
    EXPECT_TRUE(group.GetThumbnail().isNull());
    EXPECT_EQ(group.CreateDataSource(nullptr, 0), nullptr);
    EXPECT_TRUE(group.GetName().startsWith(QLatin1String("PGVOBJ")));
    QImage canvas = Canvas(80, 80, Qt::white);
    QPainter painter(&canvas);
    group.DrawClipped(painter, CRect(0, 0, 80, 80), 0, 0);
    painter.end();
    EXPECT_EQ(canvas.pixel(40, 40), qRgb(255, 255, 255));
    EXPECT_TRUE(RenderObjectListToBitmap({}).isNull());
    EXPECT_TRUE(RenderThumbnail({}, 74, 68).isNull());
    EXPECT_TRUE(CCompoundObject().GetName().startsWith(QLatin1String("CMPOBJ")));
}

TEST(CompoundObjectTest, RecordKeepsChildrenBoundsAndThumbnail)
{
    auto objects = Objects({{CRect(0, 0, 40, 20), kRed}, {CRect(20, 10, 60, 50), kGreen}});
    // Read before the group is made, because the constructor empties the vector.
    const QString first = objects[0]->GetName();
    CCompoundObject group(objects);
    CFolioDoc page;
    const QByteArray record = StoreRecord(group, &page);

    CCompoundObject loaded;
    LoadRecord(loaded, record, CFolioDoc::kFileVersion);
    ASSERT_EQ(loaded.GetChildren().size(), 2u);
    EXPECT_EQ(loaded.GetChildren()[0]->GetName(), first);
    EXPECT_EQ(loaded.GetChildren()[1]->GetPosition(), CRect(20, 10, 60, 50));
    EXPECT_EQ(loaded.GetGroupBounds(), group.GetGroupBounds());
    // Taken off the page it was read with, the children leave it too: that page is gone.
    for (const auto& child : loaded.GetChildren())
        EXPECT_EQ(child->GetDocument(), nullptr);
    CFolioDoc other;
    loaded.SetDocument(&other);
    for (const auto& child : loaded.GetChildren())
        EXPECT_EQ(child->GetDocument(), &other);
    // The second page is declared after the group and so destroyed first; detaching here keeps the
    // group and its children from pointing at it.
    loaded.SetDocument(nullptr);
    EXPECT_EQ(loaded.GetThumbnail().convertToFormat(QImage::Format_RGB32),
              group.GetThumbnail().convertToFormat(QImage::Format_RGB32));

    // A thumbnail that cannot be decoded is left out; the rest still reads.
    const QByteArray png = QByteArray("\x89PNG", 4);
    // The children hold pictures too, so the search runs from the end of the record to find the
    // thumbnail rather than one of them.
    const qsizetype at = record.lastIndexOf(png); // the thumbnail comes last
    ASSERT_GT(at, 0);
    QByteArray damaged = record;
    // One byte of the PNG signature changes and the length stays, so the loader can still step
    // over the thumbnail.
    damaged[at + 1] = 'X';
    CCompoundObject partial;
    LoadRecord(partial, damaged, CFolioDoc::kFileVersion);
    EXPECT_EQ(partial.GetChildren().size(), 2u);
    EXPECT_TRUE(partial.GetThumbnail().isNull());

    CCompoundObject truncated;
    // Here the record ends 10 bytes into the thumbnail. Missing bytes fail the whole load, unlike
    // bytes that are present but cannot be decoded.
    EXPECT_THROW(LoadRecord(truncated, record.left(at + 10), CFolioDoc::kFileVersion), CException);

    // Stored bounds far off any page are brought within the page's limits.
    const qsizetype boundsAt = record.lastIndexOf(StoredRectBytes(group.GetGroupBounds()), at);
    ASSERT_GT(boundsAt, 0);
    QByteArray far = record;
    // Four 32-bit coordinates replace four others, so the rest of the record keeps its place. The
    // width of this rectangle would not fit in an int, which is why the limits matter before any
    // size is computed.
    far.replace(boundsAt, 16, StoredRectBytes(CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX)));
    CCompoundObject bounded;
    LoadRecord(bounded, far, CFolioDoc::kFileVersion);
    EXPECT_EQ(bounded.GetGroupBounds(),
              CRect(-kMaxPageCoordinate, -kMaxPageCoordinate, kMaxPageCoordinate, kMaxPageCoordinate));
}

TEST(CompoundObjectTest, RendererDrawsAtPageCoordinatesOverWhite)
{
    auto objects = Objects({{CRect(10, 20, 30, 40), kRed}, {CRect(40, 20, 50, 60), kBlue}});
    std::vector<CFolioObj*> list{objects[0].get(), objects[1].get()};
    CRect bounds;
    const QImage image = RenderObjectListToBitmap(list, &bounds);
    EXPECT_EQ(bounds, CRect(10, 20, 50, 60));
    // The image covers just the bounds, so its pixel (0, 0) is page point (10, 20). Pixel (35, 39)
    // is page point (45, 59) in the blue picture, and (25, 30) is (35, 50), which neither picture
    // covers.
    ASSERT_EQ(image.size(), QSize(40, 40));
    EXPECT_EQ(image.pixel(0, 0), kRed);
    EXPECT_EQ(image.pixel(35, 39), kBlue);
    EXPECT_EQ(image.pixel(25, 30), qRgb(255, 255, 255));
    // The limit of 100 refuses this image although neither side is longer than 40, so it does not
    // apply to the sides. The bounds are optional and may be null.
    EXPECT_TRUE(RenderObjectListToBitmap(list, nullptr, 100).isNull());
}

namespace {

// Keeps what a group hands on and answers with a data source.
class CRecordingSelection : public transfer_services::ISelectionTransferMaker {
  public:
    std::unique_ptr<IDataSource> MakeSelectionTransfer(const std::vector<CFolioObj*>& list,
                                                       const CRect& rect) override
    {
        // The pointers are borrowed from the group, so they can be compared as long as the group
        // lives.
        objects = list;
        bounds = rect;
        return std::make_unique<IDataSource>();
    }
    std::vector<CFolioObj*> objects;
    CRect bounds;
};

} // namespace

TEST(CompoundObjectTest, ItsChildrenTravelAsOneSelectionWithTheBounds)
{
    std::vector<std::unique_ptr<CFolioObj>> objects;
    objects.push_back(Picture(CRect(0, 0, 200, 100), qRgb(255, 0, 0)));
    objects.push_back(Picture(CRect(150, 50, 300, 300), qRgb(0, 0, 255)));
    CCompoundObject group(objects);
    // Without the editor's selection transfer nothing travels.
    EXPECT_EQ(group.CreateDataSource(nullptr, 0), nullptr);
    CRecordingSelection maker;
    transfer_services::InstallSelectionTransferMaker(&maker);
    const bool made = group.CreateDataSource(nullptr, 7) != nullptr;
    std::vector<std::unique_ptr<CFolioObj>> none;
    CCompoundObject empty(none);
    // The maker is still installed, so the refusal comes from the group being empty. The maker
    // must not be called either, or the list it recorded would be overwritten.
    const bool emptyMade = empty.CreateDataSource(nullptr, 0) != nullptr;
    // The maker is a local object behind a global pointer, so it is removed before it goes out of
    // scope. The results are kept in variables and checked afterwards, with no ASSERT before this
    // line that could return early.
    transfer_services::InstallSelectionTransferMaker(nullptr);
    EXPECT_TRUE(made);
    EXPECT_FALSE(emptyMade);
    ASSERT_EQ(maker.objects.size(), 2u);
    // Comparing addresses shows that the group hands on its own children, in order, and not
    // copies.
    EXPECT_EQ(maker.objects[0], group.GetChildren()[0].get());
    EXPECT_EQ(maker.objects[1], group.GetChildren()[1].get());
    EXPECT_EQ(maker.bounds, CRect(0, 0, 300, 300));
}
