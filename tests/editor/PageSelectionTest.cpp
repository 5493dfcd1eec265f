// The selection without a window: selecting by index, name and group, the indices,
// rectangles and prompts, reading values in bulk and applying them with undo.
#include "editor/PageSelection.h"

#include "documents/FolioDoc.h"
#include "editor/ObjectActions.h"
#include "editor/UndoManager.h"
#include "objects/BackgroundObject.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"
#include "objects/HyperLink.h"
#include "objects/SoundObject.h"
#include "platform/GlobalBlock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Records what the selection asks to repaint.
class CFakeHost : public IPageSelectionHost {
  public:
    // The tests leave this true throughout, so the selection works here as it would for an active
    // page view.
    bool IsActive() const override { return active; }
    // Calls are kept one by one and in order, not merged, so a test can check how many areas were
    // repainted, which came first and how wide their margins are.
    void InvalidatePageArea(const CRect& area) override { areas.push_back(area); }
    void EndTextEditing() override { ++endEditing; }

    bool active = true;
    std::vector<CRect> areas;
    int endEditing = 0;
};

// One flat colour is enough here: the tests look at the size and the raw bytes of a picture, not
// at what it shows.
QImage Solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The caller gets the only owner of the link and hands it on with SetLink.
std::unique_ptr<CHyperLink> UrlLink(const QString& url)
{
    auto link = std::make_unique<CHyperLink>();
    link->SetURL(url);
    return link;
}

// Four objects, bottom first:
//   0 shape   "SITEIDX1", group "A", link (enabled), rectangle (10, 10, 50, 30)
//   1 picture "SITEIDX2", group "B", 40 x 40 at (100, 100), prompt "Your photo"
//   2 shape   "PHOTO",    group "A", disabled link, (200, 20, 260, 50), prompt "Pick one"
//   3 shape   "",         no group, empty rectangle at (300, 300)
class PageSelectionTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The undo history is installed before the page is made. The assertion at the end of SetUp
        // confirms that the page has one, since the apply tests count its steps.
        CUndoManager::InstallAsPageHistory();
        doc = std::make_unique<CFolioDoc>();
        doc->SetAutoResize(false);
        doc->SetPageSize(600, 600);

        auto first = std::make_unique<CDrawRect>(CRect(10, 10, 50, 30));
        first->SetWizardType(QStringLiteral("SITEIDX1"));
        first->SetGroupName(QStringLiteral("A"));
        first->SetLink(UrlLink(QStringLiteral("http://example.org/a.html")));
        // The plain pointer is taken before the object moves into the page, because the unique_ptr
        // is empty afterwards. It stays usable only while the page, or an undo step, keeps the
        // object alive.
        shape = first.get();
        doc->AddObject(std::move(first));

        auto graphic = std::make_unique<CGraphicObject>();
        EXPECT_EQ(graphic->SetFromBitmap(Solid(40, 40, qRgb(10, 120, 200))), CGraphicObject::kSuccess);
        // The rectangle has the size of the bitmap, 40 x 40, so the picture starts square and
        // unscaled. The fit-size test depends on that shape.
        graphic->MoveTo(CRect(100, 100, 140, 140));
        graphic->SetWizardType(QStringLiteral("SITEIDX2"));
        graphic->SetGroupName(QStringLiteral("B"));
        graphic->SetWizardPrompt(QStringLiteral("Your photo"));
        picture = graphic.get();
        doc->AddObject(std::move(graphic));

        auto third = std::make_unique<CDrawRect>(CRect(200, 20, 260, 50));
        third->SetWizardType(QStringLiteral("PHOTO"));
        third->SetGroupName(QStringLiteral("A"));
        third->SetLink(UrlLink(QStringLiteral("http://example.org/off.html")));
        // The link stays on the object but is switched off. Reading links must therefore give an
        // empty string for this object, although a URL is stored.
        third->SetLinkEnabled(0);
        third->SetWizardPrompt(QStringLiteral("Pick one"));
        photo = third.get();
        doc->AddObject(std::move(third));

        // Left equals right and top equals bottom, so this object has no width, height or
        // proportions. It also has no name, group or prompt, which makes it the odd one out for
        // empty search strings.
        auto fourth = std::make_unique<CDrawRect>(CRect(300, 300, 300, 300));
        flat = fourth.get();
        doc->AddObject(std::move(fourth));

        // The selection gets plain pointers to the page and the host and owns neither, so both
        // have to outlive it.
        selection = std::make_unique<CPageSelection>(doc.get(), &host);
        history = CUndoManager::Of(*doc);
        ASSERT_NE(history, nullptr);
    }
    void TearDown() override
    {
        // The selection goes before the page it points to.
        selection.reset();
        doc.reset();
    }

    // Gives the objects in the order they were selected, not in page order. Comparisons with this
    // list therefore check the order as well as the members.
    std::vector<CFolioObj*> Selected() const { return selection->GetList().items; }

    CFakeHost host;
    std::unique_ptr<CFolioDoc> doc;
    std::unique_ptr<CPageSelection> selection;
    // Belongs to the page's history mechanism and is not deleted here. It is looked up once in
    // SetUp and is of no use after the page is gone.
    CUndoManager* history = nullptr;
    CDrawRect* shape = nullptr;
    CGraphicObject* picture = nullptr;
    CDrawRect* photo = nullptr;
    CDrawRect* flat = nullptr;
};

TEST_F(PageSelectionTest, SelectRepaintsWhatChanges)
{
    selection->Select(shape, false);
    ASSERT_EQ(host.areas.size(), 1u);
    // The repainted area is the object's rectangle grown by 6 on each side: 10 - 6 = 4 at the left
    // and top, 50 + 6 = 56 at the right, 30 + 6 = 36 at the bottom.
    EXPECT_EQ(host.areas[0], CRect(4, 4, 56, 36)) << "the new object with room for its handles";

    host.areas.clear();
    selection->Select(shape, true);
    EXPECT_TRUE(host.areas.empty()) << "already selected";
    EXPECT_EQ(selection->GetCount(), 1);

    // Without add: the old selection repainted (still with handles), then the new object.
    selection->Select(photo, false);
    ASSERT_EQ(host.areas.size(), 2u);
    // The old object comes first, with the same margin of 6 as when it was selected. Without that
    // margin its handles would stay on the screen after it lost them.
    EXPECT_EQ(host.areas[0], CRect(4, 4, 56, 36));
    EXPECT_EQ(host.areas[1], CRect(194, 14, 266, 56));
    EXPECT_EQ(Selected(), std::vector<CFolioObj*>{photo});

    host.areas.clear();
    selection->Deselect(shape);
    EXPECT_TRUE(host.areas.empty()) << "not selected: nothing";
    selection->Deselect(photo);
    ASSERT_EQ(host.areas.size(), 1u);
    EXPECT_EQ(host.areas[0], CRect(194, 14, 266, 56));
    EXPECT_EQ(selection->GetCount(), 0);

    selection->Select(photo, false);
    host.areas.clear();
    // Unlike Deselect, this only takes the object off the list. It suits a caller that repaints by
    // itself or whose object is already leaving the page.
    selection->RemoveFromSelection(photo);
    EXPECT_TRUE(host.areas.empty()) << "removed without repainting";
    EXPECT_EQ(selection->GetCount(), 0);
}

TEST_F(PageSelectionTest, SelectObjectAtTable)
{
    struct Case {
        int index;
        bool add;
        // The index that was asked for when an object is there, otherwise the number of objects,
        // which is 4 on this page. A caller can tell a miss by comparing the result with the
        // object count.
        int result;
        std::vector<int> selected; // page indices, in selection order
    };
    const Case cases[] = {
        {0, false, 0, {0}}, {3, false, 3, {3}}, {2, true, 2, {0, 2}}, // added to a selection of object 0
        {4, false, 4, {}},  // the number of objects: nothing, and the selection empty
        {4, true, 4, {0}},  // past the end with add: the selection stays
        {-1, false, 4, {}}, // a negative index finds nothing either
        {99, false, 4, {}},
    };
    for (const Case& c : cases) {
        // Every round starts from object 0 alone, so a case without add shows whether the old
        // selection was dropped, and a case with add shows whether it was kept.
        selection->Select(shape, false);
        EXPECT_EQ(selection->SelectObjectAt(c.index, c.add), c.result) << "index " << c.index;
        std::vector<CFolioObj*> expected;
        // Turns the page indices of the case into object pointers, since the selection holds
        // pointers and not indices.
        for (int i : c.selected)
            expected.push_back(doc->GetObjectList()[static_cast<std::size_t>(i)].get());
        EXPECT_EQ(Selected(), expected) << "index " << c.index << " add " << c.add;
    }
}

TEST_F(PageSelectionTest, SelectLastObject)
{
    selection->Select(shape, false);
    EXPECT_TRUE(selection->SelectLastObject());
    EXPECT_EQ(Selected(), std::vector<CFolioObj*>{flat});

    // On a page without objects there is no last one: the call reports false and the selection
    // stays empty instead of pointing past the list.
    CFolioDoc empty;
    CPageSelection none(&empty, &host);
    EXPECT_FALSE(none.SelectLastObject());
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(PageSelectionTest, SelectAllAndDeselectAll)
{
    EXPECT_EQ(selection->SelectAllObjects(), 4);
    // The objects come in page-list order, bottom first, so the values of a later bulk call are
    // matched with them in that order.
    EXPECT_EQ(Selected(), (std::vector<CFolioObj*>{shape, picture, photo, flat}));
    // The result is the number of objects still selected, hence 0. The host is told to end text
    // editing exactly once across both calls.
    EXPECT_EQ(selection->DeselectAll(), 0);
    EXPECT_EQ(selection->GetCount(), 0);
    EXPECT_EQ(host.endEditing, 1) << "text editing ends first";
}

TEST_F(PageSelectionTest, SelectByNamePrefixTable)
{
    struct Case {
        QString prefix;
        std::vector<CFolioObj*> selected;
    };
    const Case cases[] = {
        {QStringLiteral("SITEIDX"), {shape, picture}},
        {QStringLiteral("SITEIDX2"), {picture}},
        {QStringLiteral("siteidx"), {}},            // case-sensitive
        {QStringLiteral("SITEIDX1X"), {}},          // longer than the name
        {QString(), {shape, picture, photo, flat}}, // an empty prefix selects all
        {QStringLiteral("PHOTO"), {photo}},
    };
    for (const Case& c : cases) {
        // The object selected beforehand has an empty name, so no prefix except the empty one can
        // match it. If it turned up in another result, the old selection would not have been
        // replaced.
        selection->Select(flat, false);
        // The comparison runs from the start of the name: SITEIDX fits both SITEIDX1 and SITEIDX2,
        // while SITEIDX1X fits neither because it goes on after the name has ended.
        EXPECT_EQ(selection->SelectByNamePrefix(c.prefix), static_cast<int>(c.selected.size()))
            << c.prefix.toStdString();
        EXPECT_EQ(Selected(), c.selected) << c.prefix.toStdString();
    }
}

TEST_F(PageSelectionTest, SelectByGroupTable)
{
    struct Case {
        QString group;
        std::vector<CFolioObj*> selected;
    };
    const Case cases[] = {
        {QStringLiteral("A"), {shape, photo}},
        {QStringLiteral("B"), {picture}},
        {QStringLiteral("a"), {}},
        {QStringLiteral("Z"), {}}, // no object carries it: the selection is emptied
        {QString(), {flat}},
    };
    for (const Case& c : cases) {
        // The picture is in group B, so it must vanish from the results for the other groups,
        // including those that nothing matches.
        selection->Select(picture, false);
        // Groups are compared whole and with case, not by prefix. An empty group name therefore
        // finds only the object without a group, whereas an empty name prefix finds all four.
        EXPECT_EQ(selection->SelectByGroup(c.group), static_cast<int>(c.selected.size()))
            << c.group.toStdString();
        EXPECT_EQ(Selected(), c.selected) << c.group.toStdString();
    }
}

TEST_F(PageSelectionTest, IndicesRectanglesAndPrompts)
{
    // The selection order is photo, shape, picture, which is 2, 0, 1 in the page list. Mixing the
    // two orders makes the difference between the calls below visible.
    selection->Select(photo, false);
    selection->Select(shape, true);
    selection->Select(picture, true);

    // The array starts longer than the result and full of other numbers. Exactly three entries may
    // remain, so the call has to shrink the array as well as fill it.
    std::vector<DWORD> indices{77, 78, 79, 80, 81};
    EXPECT_EQ(selection->GetSelectedIndices(indices), 3);
    EXPECT_EQ(indices, (std::vector<DWORD>{0, 1, 2})) << "page-list order, whatever the selection order";

    // Here the entry already in the array has to survive: rectangles are added behind it, and the
    // result counts only the 3 added, not the 4 now held.
    std::vector<CRect> rects{CRect(1, 2, 3, 4)};
    EXPECT_EQ(selection->GetSelectionRects(rects), 3);
    EXPECT_EQ(rects, (std::vector<CRect>{CRect(1, 2, 3, 4), CRect(200, 20, 260, 50), CRect(10, 10, 50, 30),
                                         CRect(100, 100, 140, 140)}))
        << "appended in selection order";
    // The smallest rectangle around the three: left and top 10 come from the shape, right 260 from
    // the photo object and bottom 140 from the picture.
    EXPECT_EQ(selection->GetSelectionExtent(), CRect(10, 10, 260, 140));

    EXPECT_EQ(selection->GetSelectionPrompt(), QStringLiteral("Pick one")) << "first in selection order";
    // The shape has no prompt of its own, and the page's prompt does not step in for it. The page
    // prompt is a separate value, read from the background object.
    selection->Select(shape, false);
    EXPECT_EQ(selection->GetSelectionPrompt(), QString());
    EXPECT_EQ(selection->GetPagePrompt(), QString());
    doc->GetBackground().SetWizardPrompt(QStringLiteral("Choose a background"));
    EXPECT_EQ(selection->GetPagePrompt(), QStringLiteral("Choose a background"));
}

TEST_F(PageSelectionTest, GetSelectionValuesTable)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString wav = folder.filePath(QStringLiteral("chime.wav"));
    {
        // The inner block closes the file before the sound is loaded, so the written bytes are on
        // disk by then.
        QFile file(wav);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF....WAVE");
    }
    auto sound = std::make_unique<CSoundObject>();
    ASSERT_TRUE(sound->LoadFromFile(wav));
    // Only the object in the middle of the selection gets a sound. A result that skipped objects
    // without one would put the path in the first place and be noticed.
    picture->SetSound(std::move(sound));
    // Set to 0 because objects that are not pictures report 1. With mode 1 the picture could not
    // be told from them.
    picture->SetTransparencyMode(0);
    // The content kind read back below is 4, so the high byte 0x03 of this value is not part of
    // it.
    shape->GetContentProps().Set(0x0304, 0);

    // Nothing selected: the array stays and the result is 0.
    QStringList untouched{QStringLiteral("keep")};
    EXPECT_EQ(selection->GetSelectionValues(CPageSelection::kName, untouched), 0);
    EXPECT_EQ(untouched, QStringList{QStringLiteral("keep")});

    selection->Select(photo, false);
    selection->Select(picture, true);
    selection->Select(shape, true);

    // Unlike the rectangles, string values replace what the array held: the entry "old" must be
    // gone and exactly three values left, in selection order. An object without a value still
    // takes a place, so index i belongs to the i-th selected object.
    const auto strings = [&](int kind) {
        QStringList values{QStringLiteral("old")};
        EXPECT_EQ(selection->GetSelectionValues(kind, values), 3) << "kind " << kind;
        return values;
    };
    EXPECT_EQ(strings(CPageSelection::kName),
              (QStringList{QStringLiteral("PHOTO"), QStringLiteral("SITEIDX2"), QStringLiteral("SITEIDX1")}));
    EXPECT_EQ(strings(CPageSelection::kGroup),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(strings(CPageSelection::kSoundFile), (QStringList{QString(), wav, QString()}));
    EXPECT_EQ(strings(CPageSelection::kLink),
              (QStringList{QString(), QString(), QStringLiteral("http://example.org/a.html")}))
        << "a disabled link gives an empty string";

    std::vector<DWORD> numbers;
    EXPECT_EQ(selection->GetSelectionValues(CPageSelection::kContentKind, numbers), 3);
    EXPECT_EQ(numbers, (std::vector<DWORD>{0, 0, 4}));
    // The same array is used again and still ends with three entries, so numbers replace the
    // earlier values too.
    EXPECT_EQ(selection->GetSelectionValues(CPageSelection::kTransparency, numbers), 3);
    EXPECT_EQ(numbers, (std::vector<DWORD>{1, 0, 1})) << "1 for objects that are not pictures";

    std::vector<CSize> sizes;
    EXPECT_EQ(selection->GetSelectionValues(CPageSelection::kSize, sizes), 3);
    EXPECT_EQ(sizes, (std::vector<CSize>{CSize(60, 30), CSize(40, 40), CSize(40, 20)}));
    std::vector<CPoint> points;
    EXPECT_EQ(selection->GetSelectionValues(CPageSelection::kPosition, points), 3);
    EXPECT_EQ(points, (std::vector<CPoint>{CPoint(200, 20), CPoint(100, 100), CPoint(10, 10)}));

    std::vector<HGLOBAL> dibs;
    EXPECT_EQ(selection->GetSelectionValues(CPageSelection::kPicture, dibs), 3);
    ASSERT_EQ(dibs.size(), 3u);
    // Objects that are not pictures give a null block, which keeps the blocks in step with the
    // selection. A caller must test an entry before using it.
    EXPECT_EQ(dibs[0], nullptr);
    ASSERT_NE(dibs[1], nullptr);
    EXPECT_EQ(dibs[2], nullptr);
    const HGLOBAL own = picture->GetDIB();
    // The sizes are compared first because the byte comparison below reads that many bytes from
    // both blocks.
    ASSERT_EQ(dibs[1]->Size(), own->Size());
    EXPECT_EQ(std::memcmp(dibs[1]->Data(), own->Data(), own->Size()), 0);

    // A kind the array's type does not serve leaves it alone.
    QStringList wrong{QStringLiteral("keep")};
    EXPECT_EQ(selection->GetSelectionValues(CPageSelection::kSize, wrong), 0);
    EXPECT_EQ(wrong, QStringList{QStringLiteral("keep")});
    std::vector<CSize> fit{CSize(1, 1)};
    // The array type fits, yet nothing is read: a fit size is a box to fit an object into, not a
    // property the object has. The plain size is read with kSize.
    EXPECT_EQ(selection->GetSelectionValues(CPageSelection::kFitSize, fit), 0) << "apply only";
    EXPECT_EQ(fit, std::vector<CSize>{CSize(1, 1)});
}

TEST_F(PageSelectionTest, ApplySizeRecordsOneStepPerObject)
{
    selection->Select(shape, false);
    selection->Select(picture, true);
    selection->Select(photo, true);
    const std::vector<CSize> sizes{CSize(5, 6), CSize(7, 8), CSize(9, 10)};
    // Values are matched by selection order, so the shape gets 5 x 6, the picture 7 x 8 and the
    // photo object 9 x 10. The top-left corner stays: the shape runs from (10, 10) to (15, 16).
    EXPECT_EQ(selection->ApplyToSelection(CPageSelection::kSize, sizes), 3);
    EXPECT_EQ(history->GetCount(), 3);
    // A size change is recorded as a change of rectangle, so it carries the same undo name as a
    // move.
    EXPECT_EQ(history->GetUndoName(), QStringLiteral("Move"));
    EXPECT_EQ(shape->GetPosition(), CRect(10, 10, 15, 16));
    EXPECT_EQ(picture->GetPosition(), CRect(100, 100, 107, 108));
    EXPECT_EQ(photo->GetPosition(), CRect(200, 20, 209, 30));

    // Three undos restore them one by one, newest first.
    history->Undo();
    EXPECT_EQ(photo->GetPosition(), CRect(200, 20, 260, 50));
    EXPECT_EQ(picture->GetPosition(), CRect(100, 100, 107, 108));
    history->Undo();
    EXPECT_EQ(picture->GetPosition(), CRect(100, 100, 140, 140));
    EXPECT_EQ(shape->GetPosition(), CRect(10, 10, 15, 16));
    history->Undo();
    EXPECT_EQ(shape->GetPosition(), CRect(10, 10, 50, 30));
    EXPECT_FALSE(history->CanUndo());
}

TEST_F(PageSelectionTest, ApplyPosition)
{
    selection->Select(photo, false);
    EXPECT_EQ(selection->ApplyToSelection(CPageSelection::kPosition, std::vector<CPoint>{CPoint(5, 400)}), 1);
    // Only the corner is given, and the old size of 60 x 30 is carried along: 5 + 60 = 65 and 400
    // + 30 = 430.
    EXPECT_EQ(photo->GetPosition(), CRect(5, 400, 65, 430)) << "the same size";
    history->Undo();
    EXPECT_EQ(photo->GetPosition(), CRect(200, 20, 260, 50));
}

TEST_F(PageSelectionTest, ApplyFitSizeKeepsTheShape)
{
    selection->Select(picture, false);
    selection->Select(flat, true);
    // A box twice as wide as high on a square picture: a square of the box's height,
    // centred horizontally in the box.
    EXPECT_EQ(selection->ApplyToSelection(CPageSelection::kFitSize,
                                          std::vector<CSize>{CSize(80, 40), CSize(10, 10)}),
              2);
    // The square is scaled to the box's height of 40, leaving 80 - 40 = 40 of the width free. Half
    // of that goes to the left, so it starts at 100 + 20 = 120.
    EXPECT_EQ(picture->GetPosition(), CRect(120, 100, 160, 140));
    EXPECT_EQ(flat->GetPosition(), CRect(300, 300, 300, 300)) << "an object without a shape is left alone";
    EXPECT_EQ(history->GetCount(), 1) << "and records no step";
    history->Undo();
    EXPECT_EQ(picture->GetPosition(), CRect(100, 100, 140, 140));

    // A box taller than wide: the width of the box, centred vertically.
    selection->Select(picture, false);
    selection->ApplyToSelection(CPageSelection::kFitSize, std::vector<CSize>{CSize(20, 60)});
    // The width of 20 limits the square, and (60 - 20) / 2 = 20 is left above it, so it runs from
    // 120 to 140 downwards.
    EXPECT_EQ(picture->GetPosition(), CRect(100, 120, 120, 140));
}

TEST_F(PageSelectionTest, ApplyAtMostAsManyAsTheArrayHolds)
{
    selection->SelectAllObjects();
    // The result is the number of selected objects, not the number changed: one name is given, one
    // object changes, and the call still returns 4.
    EXPECT_EQ(selection->ApplyToSelection(CPageSelection::kName, QStringList{QStringLiteral("FIRST")}), 4);
    EXPECT_EQ(history->GetCount(), 1);
    EXPECT_EQ(shape->GetWizardType(), QStringLiteral("FIRST"));
    EXPECT_EQ(picture->GetWizardType(), QStringLiteral("SITEIDX2")) << "no value for it: unchanged";

    EXPECT_EQ(selection->ApplyToSelection(CPageSelection::kPosition, std::vector<CPoint>{}), 4);
    EXPECT_EQ(
        selection->ApplyToSelection(CPageSelection::kSize, std::vector<CSize>{CSize(1, 1), CSize(2, 2)}), 4);
    // One step from the name, none from the empty array and two from the two sizes. The third
    // object gets no size and keeps its rectangle.
    EXPECT_EQ(history->GetCount(), 3);
    EXPECT_EQ(photo->GetPosition(), CRect(200, 20, 260, 50));
}

TEST_F(PageSelectionTest, ApplyNamesGroupsAndLinks)
{
    selection->Select(photo, false);
    selection->Select(shape, true);

    selection->ApplyToSelection(CPageSelection::kName,
                                QStringList{QStringLiteral("N1"), QStringLiteral("N2")});
    EXPECT_EQ(photo->GetWizardType(), QStringLiteral("N1"));
    EXPECT_EQ(shape->GetWizardType(), QStringLiteral("N2"));
    EXPECT_EQ(history->GetUndoName(), QStringLiteral("Set Object Name"));

    selection->ApplyToSelection(CPageSelection::kGroup,
                                QStringList{QStringLiteral("G1"), QStringLiteral("G2")});
    EXPECT_EQ(photo->GetGroupName(), QStringLiteral("G1"));
    EXPECT_EQ(shape->GetGroupName(), QStringLiteral("G2"));
    EXPECT_EQ(history->GetUndoName(), QStringLiteral("Set Object Group"));

    // One link for two selected objects: only the photo object, selected first, gets it, and the
    // shape records no step.
    selection->ApplyToSelection(CPageSelection::kLink,
                                QStringList{QStringLiteral("http://example.org/new.html")});
    ASSERT_NE(photo->GetLink(), nullptr);
    EXPECT_EQ(photo->GetLink()->GetURL(), QStringLiteral("http://example.org/new.html"));
    EXPECT_EQ(photo->GetLink()->GetDocument(), doc.get()) << "bound to the page";
    EXPECT_EQ(history->GetUndoName(), QStringLiteral("Set Link"));
    // Two names, two groups and one link make five steps.
    EXPECT_EQ(history->GetCount(), 5);

    // The steps come back newest first: the link, then both groups, then both names. The restored
    // link has its old URL, so the step kept the whole previous link.
    history->Undo();
    EXPECT_EQ(photo->GetLink()->GetURL(), QStringLiteral("http://example.org/off.html"));
    history->Undo();
    history->Undo();
    EXPECT_EQ(photo->GetGroupName(), QStringLiteral("A"));
    EXPECT_EQ(shape->GetGroupName(), QStringLiteral("A"));
    history->Undo();
    history->Undo();
    EXPECT_EQ(photo->GetWizardType(), QStringLiteral("PHOTO"));
    EXPECT_EQ(shape->GetWizardType(), QStringLiteral("SITEIDX1"));
}

TEST_F(PageSelectionTest, ApplyTransparencyToPicturesOnly)
{
    // The picture starts at 1 so that applying 0 is a real change with a value for the undo to
    // restore.
    picture->SetTransparencyMode(1);
    selection->Select(shape, false);
    selection->Select(picture, true);
    EXPECT_EQ(selection->ApplyToSelection(CPageSelection::kTransparency, std::vector<DWORD>{0, 0}), 2);
    EXPECT_EQ(picture->GetTransparencyMode(), 0);
    EXPECT_EQ(shape->GetTransparencyMode(), 1);
    // Two objects are selected and two values given, but the shape is passed over. It keeps
    // reporting 1 and adds no step.
    EXPECT_EQ(history->GetCount(), 1);
    EXPECT_EQ(history->GetUndoName(), QStringLiteral("Change transparency"));
    history->Undo();
    EXPECT_EQ(picture->GetTransparencyMode(), 1);
}

TEST_F(PageSelectionTest, ApplyPictureCopiesAndLeavesTheBlockWithTheCaller)
{
    CGraphicObject source;
    ASSERT_EQ(source.SetFromBitmap(Solid(8, 6, qRgb(250, 10, 10))), CGraphicObject::kSuccess);
    std::vector<HGLOBAL> dibs;
    // The null entry keeps the picture's block at index 1, where the picture stands in the
    // selection. Without it the block would be matched with the shape.
    dibs.push_back(nullptr);         // for the shape
    dibs.push_back(source.GetDIB()); // for the picture
    // A separate copy of the bytes, taken before the call, so that a change made in the caller's
    // block would show.
    const std::vector<BYTE> before(dibs[1]->Data(), dibs[1]->Data() + dibs[1]->Size());

    selection->Select(shape, false);
    selection->Select(picture, true);
    EXPECT_EQ(selection->ApplyToSelection(CPageSelection::kPicture, dibs), 2);
    EXPECT_EQ(picture->GetNaturalSize(), CSize(8, 6));
    ASSERT_NE(dibs[1], nullptr) << "the caller keeps its block";
    EXPECT_EQ(std::vector<BYTE>(dibs[1]->Data(), dibs[1]->Data() + dibs[1]->Size()), before);
    EXPECT_EQ(history->GetCount(), 0) << "no undo step";

    // The picture's own block is a copy: freeing the caller's leaves it whole.
    dibs.clear();
    EXPECT_TRUE(picture->IsSameImage(&source));
}

TEST_F(PageSelectionTest, KindsThatChangeNothing)
{
    selection->SelectAllObjects();
    EXPECT_EQ(selection->ApplyToSelection(CPageSelection::kContentKind, std::vector<DWORD>{5, 5, 5, 5}), 4);
    EXPECT_EQ(selection->ApplyToSelection(CPageSelection::kContentKind2, std::vector<DWORD>{5, 5, 5, 5}), 4);
    EXPECT_EQ(selection->ApplyToSelection(CPageSelection::kSoundFile, QStringList{QStringLiteral("x.wav")}),
              4);
    EXPECT_EQ(selection->ApplyToSelection(11, QStringList{QStringLiteral("x")}), 4);
    EXPECT_EQ(selection->ApplyToSelection(-1, std::vector<CSize>{CSize(1, 1)}), 4);
    // The kind alone does not decide: a name needs an array of strings, so sizes passed for it are
    // ignored.
    EXPECT_EQ(selection->ApplyToSelection(CPageSelection::kName, std::vector<CSize>{CSize(1, 1)}), 4)
        << "a kind of another array type";
    // The result is 4 whether or not anything was applied, so it cannot tell a caller that values
    // were ignored. The empty history and the unchanged properties show it.
    EXPECT_EQ(history->GetCount(), 0);
    EXPECT_EQ(shape->GetContentProps().GetCategory(), 0);
    EXPECT_EQ(shape->GetPosition(), CRect(10, 10, 50, 30));
}

// The first step cuts the redo tail, which deletes a selected object that an undo took
// off the page: the values meant for it are not applied to freed memory.
TEST_F(PageSelectionTest, ApplySkipsAnObjectTheFirstStepDeletes)
{
    auto added = std::make_unique<CDrawRect>(CRect(400, 400, 440, 440));
    // The action owns the object from the next line on. While it is undone, the step in the redo
    // tail is what keeps the object alive.
    CDrawRect* gone = added.get();
    ASSERT_TRUE(history->AddAction(std::make_unique<CAddObjectAction>(std::move(added), "Add"), true));
    selection->Select(shape, false);
    selection->Select(gone, true);
    history->Undo(); // off the page, still listed: this selection belongs to no view

    // Naming the shape records a new step, which drops the redo tail and the added object with it.
    // N2 must then go nowhere, though the result still counts both objects.
    EXPECT_EQ(selection->ApplyToSelection(CPageSelection::kName, QStringList{"N1", "N2"}), 2);
    EXPECT_EQ(shape->GetWizardType(), QStringLiteral("N1"));
    EXPECT_EQ(history->GetCount(), 1) << "the tail went; the deleted object took no step";
    selection->RemoveFromSelection(gone);
}

} // namespace
