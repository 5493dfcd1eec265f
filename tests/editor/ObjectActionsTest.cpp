// The object, page and property actions on a real page: stacking order after delete,
// z-order, replace and merge and their undo; the page grow; the background; the locks;
// names, groups, transparency and links, with the deletion of links nothing uses.
#include "UndoTestSupport.h"

#include "editor/ActionGroup.h"
#include "editor/PropertyActions.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"

#include <QImage>

using namespace undo_test;

namespace {

// Runs undoable actions against a live page: the tests put objects on it, hand an action to
// History() and compare the page after doing, undoing and redoing. With true as second argument
// AddAction also carries the action out, which the checks right after it rely on. Stacking is
// compared by pointer, so the very same objects have to come back, not copies. m_deaths records
// destroyed probes and so shows who owned an object or a link when a step was cleared or cut off.
class ObjectActionsTest : public UndoPageTest {
  protected:
    // Five objects side by side, bottom first.
    void PutFive()
    {
        // Object i spans x from 40 + 50i to 80 + 50i, so object 0 starts at 40 and object 4 ends
        // at 280, with gaps of 10 and no overlap. The expected rectangles further down are worked
        // out from these numbers.
        for (int i = 0; i < 5; ++i)
            m_objects.push_back(PutOnPage(CRect(40 + 50 * i, 40, 80 + 50 * i, 80)));
    }
    // Turns indices into pointers in the order given, so an expected stacking can be written as
    // digits, bottom first. The indices are not checked and need PutFive to have run.
    std::vector<CFolioObj*> Order(std::initializer_list<int> indices) const
    {
        std::vector<CFolioObj*> order;
        for (int i : indices)
            order.push_back(m_objects[static_cast<std::size_t>(i)]);
        return order;
    }
    // Plain pointers in order of creation. The vector is not changed by any action, so an index
    // names the same object for the whole test, wherever that object now lies in the stacking.
    std::vector<CFolioObj*> m_objects;
};

TEST_F(ObjectActionsTest, DeletingSeveralAsOneStepAndUndoingRestoresTheStacking)
{
    PutFive();
    const std::vector<CFolioObj*> before = Stacking();
    auto group = std::make_unique<CActionGroup>(&Page(), QStringLiteral("Cle&ar"));
    // Selection order is not stacking order.
    for (int i : {3, 0, 1})
        group->AddAction(
            std::make_unique<CDeleteObjectAction>(m_objects[static_cast<std::size_t>(i)], "Cle&ar"), true);
    History()->AddAction(std::move(group), true);
    // Taken away one by one, the objects leave places 3, 0 and 0. Putting them back by place
    // therefore works only in reverse: 1 at 0, 0 at 0, then 3 at 3.
    EXPECT_EQ(Stacking(), Order({2, 4}));

    History()->Undo();
    EXPECT_EQ(Stacking(), before);
    History()->Redo();
    EXPECT_EQ(Stacking(), Order({2, 4}));
    History()->Undo();
    EXPECT_EQ(Stacking(), before);
    // Two rounds of deletion have passed and all five objects are on the page again, so none may
    // have been destroyed on the way.
    EXPECT_TRUE(m_deaths.empty());
}

TEST_F(ObjectActionsTest, ZOrderStepsAndTheirUndo)
{
    // The object and the numbers in after are indices into m_objects, bottom first. The last two
    // rows ask for a step past the end: the order stays, yet the action still has to undo and redo
    // like the others.
    struct Case {
        const char* what;
        int object;
        int kind;
        std::vector<int> after;
    } cases[] = {
        {"to the front", 1, CZOrderAction::kToFront, {0, 2, 3, 4, 1}},
        {"to the back", 3, CZOrderAction::kToBack, {3, 0, 1, 2, 4}},
        {"one forward", 1, CZOrderAction::kForward, {0, 2, 1, 3, 4}},
        {"one backward", 3, CZOrderAction::kBackward, {0, 1, 3, 2, 4}},
        {"forward from the front", 4, CZOrderAction::kForward, {0, 1, 2, 3, 4}},
        {"backward from the back", 0, CZOrderAction::kBackward, {0, 1, 2, 3, 4}},
    };
    PutFive();
    const std::vector<CFolioObj*> before = Stacking();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFolioObj* object = m_objects[static_cast<std::size_t>(c.object)];
        History()->AddAction(std::make_unique<CZOrderAction>(object, "Move Forward", c.kind), true);
        std::vector<CFolioObj*> expected;
        for (int i : c.after)
            expected.push_back(m_objects[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Stacking(), expected);
        // A change of order moves nothing, so the rectangle handed back by the undo is just the
        // object's own bounds.
        const CRect undone = History()->Undo();
        EXPECT_EQ(Stacking(), before);
        EXPECT_EQ(undone, object->GetBounds(false));
        History()->Redo();
        EXPECT_EQ(Stacking(), expected);
        // Back to the starting order, since each case is written as a change from 0, 1, 2, 3, 4.
        History()->Undo();
    }
}

TEST_F(ObjectActionsTest, AZOrderChangeKeepsThePageSize)
{
    // The frontmost object is the one that sets the page's width.
    PutOnPage(CRect(40, 40, 80, 80));
    CFolioObj* wide = PutOnPage(CRect(40, 40, 900, 80));
    // Brings the size in line with the two objects before it is noted, so that it depends on the
    // wide one, which reaches x = 900.
    Page().RecalcPageSize(nullptr, nullptr);
    const CSize size = Page().GetPageSize();
    History()->AddAction(std::make_unique<CZOrderAction>(wide, "Send To back", CZOrderAction::kToBack), true);
    // If the size were worked out while the object is off the page for its move, the width would
    // shrink to what the narrow object needs.
    EXPECT_EQ(Page().GetPageSize(), size);
}

TEST_F(ObjectActionsTest, MergingNonAdjacentObjectsAndUndoingRestoresTheStacking)
{
    PutFive();
    const std::vector<CFolioObj*> before = Stacking();
    // Selected in an order of their own; 1 and 2 lie between and stay.
    auto merge =
        std::make_unique<CMergeObjectsAction>(&Page(), Order({3, 0}), QStringLiteral("Object Merge"));
    // The action is moved into the history below, so it is read through this pointer only until
    // then.
    CMergeObjectsAction* action = merge.get();
    // The picture is already there before the action has been done: it is made during
    // construction.
    ASSERT_NE(action->GetMergedObject(), nullptr);
    EXPECT_EQ(action->GetSources(), Order({0, 3})) << "the page's stacking order";
    CGraphicObject* merged = action->GetMergedObject();
    // The union of objects 0 and 3: x runs from 40 to 80 and from 190 to 230, which gives 40 to
    // 230.
    EXPECT_EQ(merged->GetBounds(false), CRect(40, 40, 230, 80));
    EXPECT_TRUE(merged->HasImage());
    History()->AddAction(std::move(merge), true);

    // The merged picture goes to the very front, above object 4, and not into the place of its
    // topmost source.
    std::vector<CFolioObj*> after = Order({1, 2, 4});
    after.push_back(merged);
    EXPECT_EQ(Stacking(), after);

    History()->Undo();
    EXPECT_EQ(Stacking(), before);
    History()->Redo();
    EXPECT_EQ(Stacking(), after);
    History()->Undo();
    EXPECT_EQ(Stacking(), before);

    // The merged picture goes with the redo tail; the sources stay.
    QStringList log;
    // A new action after an undo cuts off the redo tail, and the undone merge is destroyed with
    // it.
    History()->AddAction(std::make_unique<CLogAction>(QStringLiteral("next"), log), true);
    EXPECT_EQ(Stacking(), before);
    EXPECT_TRUE(m_deaths.empty());
}

TEST_F(ObjectActionsTest, AMergedPictureShowsTheSources)
{
    CFolioObj* red = PutOnPage(CRect(40, 40, 60, 60));
    // COLORREF keeps red in the lowest byte, so this is pure red.
    red->SetFillColor(0x0000FF);
    // Never handed to the history, because the picture can be read from the action alone.
    CMergeObjectsAction merge(&Page(), {red}, QStringLiteral("Object Merge"));
    ASSERT_NE(merge.GetMergedObject(), nullptr);
    const HGLOBAL dib = merge.GetMergedObject()->GetDIB();
    ASSERT_TRUE(dib);
    // The middle of the rendered square is the object's fill.
    auto bitmap = merge.GetMergedObject()->GetImage();
    ASSERT_TRUE(bitmap);
    // The picture starts at page point (40, 40), so its pixel (10, 10) is page point (50, 50), the
    // centre of the 20 by 20 square.
    EXPECT_EQ(bitmap->GetPixelColor(10, 10), COLORREF(0x0000FF));
}

TEST_F(ObjectActionsTest, AMergeWithoutSourcesChangesNothing)
{
    PutFive();
    const std::vector<CFolioObj*> before = Stacking();
    // This probe is never put on the page, so the merge finds no source there. The test keeps
    // ownership through owner.
    CFolioObj* elsewhere = MakeProbe().release();
    std::unique_ptr<CFolioObj> owner(elsewhere);
    History()->AddAction(
        std::make_unique<CMergeObjectsAction>(&Page(), std::vector<CFolioObj*>{elsewhere}, "Merge"), true);
    EXPECT_EQ(Stacking(), before);
    EXPECT_TRUE(History()->Undo().IsRectEmpty());
    EXPECT_EQ(Stacking(), before);
    // Destroys the action. The probe has to outlive it, or owner would delete it a second time.
    History()->Clear();
    EXPECT_TRUE(m_deaths.empty()) << "a merge without a picture registers nothing";
}

TEST_F(ObjectActionsTest, ReplaceKeepsThePlaceAndHoldsBothObjects)
{
    PutFive();
    CFolioObj* old = m_objects[2];
    // Covers the old object's rectangle, (140, 40) to (180, 80), completely, so the union expected
    // from the undo equals this rectangle.
    auto replacement = MakeProbe(CRect(140, 40, 200, 90));
    CFolioObj* fresh = replacement.get();
    auto replace =
        std::make_unique<CReplaceObjectAction>(&Page(), "Special Effect", old, std::move(replacement));
    EXPECT_TRUE(replace->RefersTo(old));
    EXPECT_TRUE(replace->RefersTo(fresh));
    History()->AddAction(std::move(replace), true);
    // The new object takes over stacking place 2, and -1 then says that the old one is no longer
    // on the page.
    EXPECT_EQ(Page().IndexOf(fresh), 2);
    EXPECT_EQ(Page().IndexOf(old), -1);

    EXPECT_EQ(History()->Undo(), CRect(140, 40, 200, 90)) << "the union of both objects";
    EXPECT_EQ(Page().IndexOf(old), 2);
    History()->Redo();
    EXPECT_EQ(Page().IndexOf(fresh), 2);

    // Cleared while done: the old object goes, the new one stays on the page.
    History()->Clear();
    EXPECT_TRUE(Died(old));
    EXPECT_FALSE(Died(fresh));
}

TEST_F(ObjectActionsTest, PageGrowMovesEveryObjectAndBack)
{
    PutFive();
    History()->AddAction(std::make_unique<CPageGrowAction>(&Page(), "Move", 10, 20), true);
    // Object 0 started at (40, 40) to (80, 80); 10 is added to x and 20 to y, and the size stays.
    EXPECT_EQ(m_objects[0]->GetPosition(), CRect(50, 60, 90, 100));
    History()->Undo();
    EXPECT_EQ(m_objects[0]->GetPosition(), CRect(40, 40, 80, 80));
}

// A picture object holding a 4 x 4 picture of one colour.
std::unique_ptr<CGraphicObject> MakePicture(QRgb color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    auto picture = std::make_unique<CGraphicObject>(CRect(0, 0, 4, 4));
    // A failed check here is reported but does not stop the helper, so the caller gets an object
    // in either case.
    EXPECT_EQ(picture->SetFromBitmap(image), CGraphicObject::kSuccess);
    return picture;
}

TEST_F(ObjectActionsTest, RemovingTheBackgroundAndUndoingBringsPictureAndColourBack)
{
    Page().SetBackgroundColor(0x00FF00);
    // The temporary picture dies at the end of this statement, so the background must not depend
    // on that pointer afterwards.
    Page().SetBackgroundImage(MakePicture(qRgb(0, 0, 255)).get());
    ASSERT_TRUE(Page().GetBackground().HasImage());

    // One action changes both picture and colour, so a single undo has to bring back both.
    History()->AddAction(std::make_unique<CBackgroundAction>(0xFFFFFF, "Remove Background"), true);
    EXPECT_FALSE(Page().GetBackground().HasImage());
    EXPECT_EQ(Page().GetBackgroundColor(), COLORREF(0xFFFFFF));

    History()->Undo();
    EXPECT_TRUE(Page().GetBackground().HasImage());
    EXPECT_EQ(Page().GetBackgroundColor(), COLORREF(0x00FF00));
}

TEST_F(ObjectActionsTest, SettingABackgroundPictureAndUndoing)
{
    Page().SetBackgroundColor(0x00FF00);
    History()->AddAction(
        std::make_unique<CSetBackgroundObjectAction>(MakePicture(qRgb(255, 0, 0)), "Set Background"), true);
    EXPECT_TRUE(Page().GetBackground().HasImage());
    History()->Undo();
    EXPECT_FALSE(Page().GetBackground().HasImage());
    EXPECT_EQ(Page().GetBackgroundColor(), COLORREF(0x00FF00));
    // The undo must not use up the picture, or nothing would be left to set again here.
    History()->Redo();
    EXPECT_TRUE(Page().GetBackground().HasImage());
}

TEST_F(ObjectActionsTest, LocksAndValueActionsPutTheOldValueBack)
{
    CFolioObj* a = PutOnPage();
    // The starting values differ from those set below, so a value that was not put back shows up.
    a->SetWizardType(QStringLiteral("OLD"));
    a->SetGroupName(QStringLiteral("g1"));
    a->SetTransparencyMode(0);
    History()->AddAction(std::make_unique<CLockSizeAction>(a, "Set Object Properties", 1), true);
    History()->AddAction(std::make_unique<CLockPositionAction>(a, "Set Object Properties", 1), true);
    History()->AddAction(std::make_unique<CObjectNameAction>(a, "Set Object Name", QStringLiteral("BANNER")),
                         true);
    History()->AddAction(std::make_unique<CObjectGroupAction>(a, "Set Object Group", QStringLiteral("g2")),
                         true);
    History()->AddAction(std::make_unique<CTransparencyAction>(a, "Change transparency", 1), true);
    EXPECT_TRUE(a->IsSizeLocked());
    EXPECT_TRUE(a->IsPositionLocked());
    EXPECT_EQ(a->GetWizardType(), QStringLiteral("BANNER"));
    EXPECT_EQ(a->GetGroupName(), QStringLiteral("g2"));
    EXPECT_EQ(a->GetTransparencyMode(), 1);

    // One undo for each of the five actions. None of them moves the object, so each undo reports
    // the same bounds.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(History()->Undo(), a->GetBounds(false));
    EXPECT_FALSE(a->IsSizeLocked());
    EXPECT_FALSE(a->IsPositionLocked());
    EXPECT_EQ(a->GetWizardType(), QStringLiteral("OLD"));
    EXPECT_EQ(a->GetGroupName(), QStringLiteral("g1"));
    EXPECT_EQ(a->GetTransparencyMode(), 0);
}

TEST_F(ObjectActionsTest, AnUndoneLinkIsDeletedWhenTheTailIsCutAndTheOldOneStays)
{
    CFolioObj* a = PutOnPage();
    auto oldLink = std::make_unique<CProbeLink>(m_deaths);
    // Ownership moves to the object next; the plain pointer serves to recognise the link later.
    const CHyperLink* before = oldLink.get();
    a->SetLink(std::move(oldLink));

    auto newLink = std::make_unique<CProbeLink>(m_deaths);
    const CHyperLink* set = newLink.get();
    History()->AddAction(std::make_unique<CSetLinkAction>(a, "Set Link", std::move(newLink)), true);
    EXPECT_EQ(a->GetLink(), set);
    EXPECT_TRUE(IsDeferredHeld(before)) << "the old link waits for an undo";

    History()->Undo();
    EXPECT_EQ(a->GetLink(), before);
    QStringList log;
    History()->AddAction(std::make_unique<CLogAction>(QStringLiteral("next"), log), true);
    // After the undo only the undone action could still bring this link back, so it goes with that
    // action, while the old link is in use on the object again.
    EXPECT_TRUE(Died(set));
    EXPECT_FALSE(Died(before));
    EXPECT_EQ(a->GetLink(), before);
}

TEST_F(ObjectActionsTest, RemovingALinkAndClearingTheHistoryDeletesIt)
{
    CFolioObj* a = PutOnPage();
    auto link = std::make_unique<CProbeLink>(m_deaths);
    const CHyperLink* held = link.get();
    a->SetLink(std::move(link));
    // A null link stands for removal.
    History()->AddAction(std::make_unique<CSetLinkAction>(a, "Remove Links", nullptr), true);
    EXPECT_EQ(a->GetLink(), nullptr);
    // Carries the link to the object and back again. The step ends up done, so the link is off the
    // object but still needed for an undo.
    History()->Undo();
    History()->Redo();
    EXPECT_FALSE(Died(held));
    // Drops the last step that could bring the link back.
    History()->Clear();
    EXPECT_TRUE(Died(held));
}

} // namespace
