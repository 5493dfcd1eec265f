// The page history: recording, undo and redo with the modified flag, the redo tail and
// the deferred deletion of what it held, groups, and bringing a change into view.
#include "UndoTestSupport.h"

#include "editor/ActionGroup.h"
#include "editor/ActivePageView.h"
#include "editor/PropertyActions.h"

using namespace undo_test;

namespace {

using UndoManagerTest = UndoPageTest;

TEST_F(UndoManagerTest, OneActionMarksThePageAndUndoRestoresTheSavedState)
{
    CUndoManager& history = *History();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());

    // The object is added through the history, so the page is marked modified and the step's name
    // becomes the undo name.
    CFolioObj* object = AddRecorded(CRect(40, 40, 80, 80), QStringLiteral("Paste graphic object"));
    EXPECT_TRUE(Page().IsPageModified());
    EXPECT_EQ(Page().IndexOf(object), 0);
    EXPECT_EQ(history.GetUndoName(), QStringLiteral("Paste graphic object"));
    EXPECT_EQ(history.GetRedoName(), QString());

    const CRect undone = history.Undo();
    EXPECT_FALSE(Page().IsPageModified()) << "undoing back to the saved state";
    EXPECT_TRUE(undone.IsRectEmpty()) << "a removed object gives nothing to scroll to";
    EXPECT_EQ(Page().IndexOf(object), -1);
    // Undoing an addition takes the object off the page without deleting it. It is held for
    // deferred deletion, so redo can put back the same object and pointers to it stay valid.
    EXPECT_TRUE(IsDeferredHeld(object));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.GetRedoName(), QStringLiteral("Paste graphic object"));

    const CRect redone = history.Redo();
    EXPECT_TRUE(Page().IsPageModified());
    EXPECT_EQ(redone, CRect(40, 40, 80, 80));
    EXPECT_EQ(Page().IndexOf(object), 0);
    EXPECT_FALSE(Died(object));

    // Nothing more to redo: nothing changes.
    EXPECT_TRUE(history.Redo().IsRectEmpty());
    // A redo with nothing left must not move the position in the history: one step is done before
    // the call and one after it.
    EXPECT_EQ(history.GetDoneCount(), 1);
}

TEST_F(UndoManagerTest, AGroupOnAnUnmodifiedPageIsTaggedModified)
{
    QStringList log;
    auto group = std::make_unique<CActionGroup>(&Page(), QStringLiteral("Move"));
    group->AddAction(std::make_unique<CLogAction>(QStringLiteral("a"), log), true);
    // In the first test, undoing the only step cleared the modified flag. Here the step inside the
    // group ran before the group reached the history, so by then the page was no longer in its
    // saved state, and undoing the group does not clear the flag.
    ASSERT_TRUE(History()->AddAction(std::move(group), true));
    History()->Undo();
    // Its steps, added first, already marked the page.
    EXPECT_TRUE(Page().IsPageModified());
}

TEST_F(UndoManagerTest, CuttingTheRedoTailDeletesWhatOnlyItHeld)
{
    CFolioObj* kept = AddRecorded(CRect(40, 40, 80, 80));
    // The second addition is undone and so lies in the redo tail, while the first stays done.
    // Cutting the tail may delete only the second object.
    CFolioObj* undone = AddRecorded(CRect(100, 40, 140, 80));
    History()->Undo();
    EXPECT_FALSE(Died(undone)) << "an undone addition stays redoable";

    QStringList log;
    // Recording a new step discards the steps that could still be redone. With them goes the last
    // holder of the undone object, so it is deleted now, and the deferred list ends up empty.
    History()->AddAction(std::make_unique<CLogAction>(QStringLiteral("next"), log), true);
    EXPECT_FALSE(History()->CanRedo());
    EXPECT_TRUE(Died(undone));
    EXPECT_FALSE(Died(kept));
    EXPECT_EQ(Stacking(), std::vector<CFolioObj*>{kept});
    EXPECT_EQ(DeferredHeldCount(), 0u);

    // Clearing the history leaves what is on the page alone.
    History()->Clear();
    EXPECT_FALSE(Died(kept));
    EXPECT_EQ(History()->GetCount(), 0);
}

TEST_F(UndoManagerTest, AGroupUndoesNewestFirstAndRedoesOldestFirst)
{
    QStringList log;
    auto group = std::make_unique<CActionGroup>(&Page(), QStringLiteral("Move"));
    // The log gets "+" and the name when a step is performed and "-" and the name when it is
    // undone, so the order of the entries shows the order of execution.
    group->AddAction(std::make_unique<CLogAction>(QStringLiteral("first"), log), true);
    group->AddAction(std::make_unique<CLogAction>(QStringLiteral("second"), log), true);
    EXPECT_EQ(group->GetCount(), 2);
    // The flag is true here as well, yet the log must not grow: the group performed its steps as
    // they were added and must not run them again when it is recorded.
    ASSERT_TRUE(History()->AddAction(std::move(group), true));
    EXPECT_EQ(log, QStringList({"+first", "+second"})) << "performed on adding, not again when recorded";
    EXPECT_EQ(History()->GetCount(), 1);

    log.clear();
    History()->Undo();
    // Steps are undone in reverse because a later one may build on the state an earlier one left;
    // redo goes forward again for the same reason.
    EXPECT_EQ(log, QStringList({"-second", "-first"}));
    log.clear();
    History()->Redo();
    EXPECT_EQ(log, QStringList({"+first", "+second"}));
}

TEST_F(UndoManagerTest, AGroupOfMovesPutsTheSecondObjectBackFirst)
{
    CFolioObj* a = PutOnPage(CRect(40, 40, 80, 80));
    CFolioObj* b = PutOnPage(CRect(100, 40, 140, 80));
    auto group = std::make_unique<CActionGroup>(&Page(), QStringLiteral("Move"));
    // The group performs this move at once, so both objects are already at their new places when
    // the group is recorded.
    group->AddAction(
        std::make_unique<CObjectRectAction>(a, "Move", CRect(40, 40, 80, 80), CRect(40, 100, 80, 140)), true);
    group->AddAction(
        std::make_unique<CObjectRectAction>(b, "Move", CRect(100, 40, 140, 80), CRect(100, 100, 140, 140)),
        true);
    ASSERT_TRUE(History()->AddAction(std::move(group), true));

    // Automatic resizing is off while the steps run and back on afterwards.
    EXPECT_TRUE(Page().GetAutoResize());
    const CRect undone = History()->Undo();
    EXPECT_EQ(a->GetPosition(), CRect(40, 40, 80, 80));
    EXPECT_EQ(b->GetPosition(), CRect(100, 40, 140, 80));
    // The result covers where the objects are after the undo, (40, 40, 80, 80) and (100, 40, 140,
    // 80). The places they left, between y 100 and 140, are not part of it.
    EXPECT_EQ(undone, CRect(40, 40, 140, 80)) << "the union of both areas";
    EXPECT_TRUE(Page().GetAutoResize());
}

// A group thrown away after its steps were performed, outside the page's history: the
// page gets back what the group took and the older steps still work on live objects.
TEST_F(UndoManagerTest, DiscardingAPerformedGroupLosesNothing)
{
    CFolioObj* a = AddRecorded(CRect(40, 40, 80, 80));
    CFolioObj* b = AddRecorded(CRect(100, 40, 140, 80));
    {
        // The group lives on the stack and is never handed to the history. Leaving the block
        // destroys it, and its destructor has to roll back the steps it performed.
        CActionGroup group(&Page(), QStringLiteral("Special Effect"));
        group.AddAction(std::make_unique<CDeleteObjectAction>(a, QStringLiteral("Cle&ar")), true);
        group.AddAction(
            std::make_unique<CObjectRectAction>(b, "Move", CRect(100, 40, 140, 80), CRect(200, 40, 240, 80)),
            true);
        EXPECT_EQ(Page().IndexOf(a), -1);
        // The effect failed: the recorder drops the group.
    }
    // The deleted object has to return to its old place in the stacking order, below b, and not
    // just to the end of the list.
    EXPECT_EQ(Stacking(), (std::vector<CFolioObj*>{a, b}));
    EXPECT_EQ(b->GetPosition(), CRect(100, 40, 140, 80));
    EXPECT_FALSE(Died(a));

    // The two recorded additions still refer to a and b. Undoing and redoing them works only
    // because the rollback put back the same objects and deleted neither.
    History()->Undo();
    History()->Undo();
    EXPECT_TRUE(Stacking().empty());
    History()->Redo();
    History()->Redo();
    EXPECT_EQ(Stacking(), (std::vector<CFolioObj*>{a, b}));
    EXPECT_TRUE(m_deaths.empty());
}

// A history bound to the page that is not the page's own (as a sheet's own history would
// be) deletes a step that took an object off the page: the page's history still puts
// that object back, so the sweep keeps it.
TEST_F(UndoManagerTest, TheSweepKeepsWhatThePagesHistoryStillHolds)
{
    CFolioObj* a = AddRecorded(CRect(40, 40, 80, 80));
    {
        CUndoManager other;
        other.SetDocument(&Page());
        // Two histories now refer to a: the page's own holds its addition, this one its removal.
        other.AddAction(std::make_unique<CDeleteObjectAction>(a, QStringLiteral("Cle&ar")), true);
        EXPECT_EQ(Page().IndexOf(a), -1);
    }
    // Unlike a dropped group, a destroyed history does not undo its steps, so the object stays off
    // the page. The removal step that went with it must not delete the object, as the page's
    // history still needs it for redo.
    EXPECT_FALSE(Died(a));
    EXPECT_TRUE(IsDeferredHeld(a));

    // The undo of the addition meets an object that is already off the page and has to cope with
    // that. The redo then puts it back.
    History()->Undo();
    History()->Redo();
    EXPECT_EQ(Stacking(), std::vector<CFolioObj*>{a});
    EXPECT_FALSE(Died(a));
}

TEST_F(UndoManagerTest, AGroupRecordedInADeletedTailGoesWithItsObjects)
{
    auto group = std::make_unique<CActionGroup>(&Page(), QStringLiteral("Add From Gallery"));
    auto first = MakeProbe(CRect(40, 40, 80, 80));
    auto second = MakeProbe(CRect(100, 40, 140, 80));
    // Kept for identity only. Both objects are deleted later in the test, and from then on the
    // pointers are compared with the death log and not followed.
    const CFolioObj* a = first.get();
    const CFolioObj* b = second.get();
    group->AddAction(std::make_unique<CAddObjectAction>(std::move(first), "Add"), true);
    group->AddAction(std::make_unique<CAddObjectAction>(std::move(second), "Add"), true);
    History()->AddAction(std::move(group), true);
    History()->Undo();
    EXPECT_TRUE(Stacking().empty());
    EXPECT_TRUE(m_deaths.empty());

    QStringList log;
    // The group sits in the redo tail. Cutting the tail deletes the group, its two additions and,
    // as nothing else holds them, both objects.
    History()->AddAction(std::make_unique<CLogAction>(QStringLiteral("next"), log), true);
    EXPECT_TRUE(Died(a));
    EXPECT_TRUE(Died(b));
}

TEST_F(UndoManagerTest, AManagerWithoutAPageFreesTheActionAndRecordsNothing)
{
    // No SetDocument call follows, so this manager has no page to act on.
    CUndoManager detached;
    // Declared before the probe so that the log is still there when the probe's destruction is
    // entered in it.
    DeathLog deaths;
    auto probe = std::make_unique<CProbeRect>(CRect(0, 0, 10, 10), deaths);
    const CFolioObj* raw = probe.get();
    // A refused action is still owned by the manager, which frees it and the object inside it
    // before returning false. The caller has nothing left to clean up, and the log holds exactly
    // that one object.
    EXPECT_FALSE(detached.AddAction(std::make_unique<CAddObjectAction>(std::move(probe), "Add"), true));
    EXPECT_EQ(detached.GetCount(), 0);
    EXPECT_EQ(deaths, DeathLog{raw});
    EXPECT_FALSE(detached.AddAction(nullptr, true));
    EXPECT_TRUE(detached.Undo().IsRectEmpty());
    EXPECT_TRUE(detached.Redo().IsRectEmpty());

    // A group it is given rolls back what it did on its page first.
    CFolioObj* a = PutOnPage(CRect(40, 40, 80, 80));
    auto group = std::make_unique<CActionGroup>(&Page(), QStringLiteral("Cle&ar"));
    // The group belongs to the fixture's page and has already taken the object off it when the
    // detached manager refuses the group. Freeing it therefore has to put the object back.
    group->AddAction(std::make_unique<CDeleteObjectAction>(a, "Cle&ar"), true);
    EXPECT_FALSE(detached.AddAction(std::move(group), true));
    EXPECT_EQ(Stacking(), std::vector<CFolioObj*>{a});
    EXPECT_FALSE(Died(a));
}

TEST_F(UndoManagerTest, MenuTextsFollowTheNames)
{
    // The name stands between "&Undo " and the tab. Without a name the blank before the tab
    // remains, and a missing history gives the same text as an empty one.
    EXPECT_EQ(UndoMenuText(History()), QStringLiteral("&Undo \tCtrl-Z"));
    EXPECT_EQ(RedoMenuText(History()), QStringLiteral("&Redo \tCtrl-Y"));
    EXPECT_EQ(UndoMenuText(nullptr), QStringLiteral("&Undo \tCtrl-Z"));
    EXPECT_EQ(TypingUndoMenuText(), QStringLiteral("&Undo Typing"));

    CFolioObj* a = PutOnPage();
    History()->AddAction(
        std::make_unique<CZOrderAction>(a, QStringLiteral("Send To &Front"), CZOrderAction::kToFront), true);
    // The step's name goes in unchanged, with its own ampersand, so the text carries two of them.
    EXPECT_EQ(UndoMenuText(History()), QStringLiteral("&Undo Send To &Front\tCtrl-Z"));
    History()->Undo();
    EXPECT_EQ(UndoMenuText(History()), QStringLiteral("&Undo \tCtrl-Z"));
    EXPECT_EQ(RedoMenuText(History()), QStringLiteral("&Redo Send To &Front\tCtrl-Y"));
}

// ---- Bringing a change into view ----

class CFakeView : public IActivePageView, public IFolioDocView {
  public:
    CFolioDoc* GetPageDocument() const override { return page; }
    bool IsPageRectVisible(const CRect& rect) const override
    {
        // An overlap of any size counts as visible, so a change that is partly in sight does not
        // scroll the view.
        CRect overlap;
        return overlap.IntersectRect(rect, visible);
    }
    CSize GetClientSize() const override { return visible.Size(); }
    void ScrollToPosition(CPoint point) override { scrolledTo.push_back(point); }
    void OnUpdate(IFolioDocView*, long hint, CObject*) override { hints.push_back(hint); }

    CFolioDoc* page = nullptr;
    // The client size is taken from this rectangle: 200 by 100, so half the client is (100, 50) in
    // the expected positions below.
    CRect visible{0, 0, 200, 100};
    std::vector<CPoint> scrolledTo;
    std::vector<long> hints;
};

class ScrollToChangeTest : public UndoPageTest {
  protected:
    void SetUp() override
    {
        // The base class comes first because the lines after it need its page.
        UndoPageTest::SetUp();
        m_view.page = &Page();
        Page().AddView(&m_view);
        services::InstallActivePageViewFinder([this] { return &m_view; });
    }
    void TearDown() override
    {
        // The finder returns a pointer to a member of this fixture, and the page holds that
        // pointer too. Both have to let go of it before the base class tears the page down and the
        // fixture is destroyed.
        services::InstallActivePageViewFinder({});
        Page().RemoveView(&m_view);
        UndoPageTest::TearDown();
    }
    CFakeView m_view;
};

TEST_F(ScrollToChangeTest, OnlyAChangeWhollyOutOfSightIsCentred)
{
    // The odd extents show the rounding: (400 + 501) / 2 is 450.5 and becomes 450, (300 + 341) / 2
    // becomes 320. Less half the client that gives (350, 270). The reversed rectangle has to give
    // the same result.
    struct Case {
        CRect changed;
        bool scrolls;
        CPoint to;
    } cases[] = {
        {CRect(150, 50, 250, 150), false, {}},         // partly visible
        {CRect(0, 0, 0, 0), false, {}},                // empty
        {CRect(400, 300, 501, 341), true, {350, 270}}, // centre (450, 320) less half the client
        {CRect(501, 341, 400, 300), true, {350, 270}}, // normalised first
    };
    for (const Case& c : cases) {
        m_view.scrolledTo.clear();
        m_view.hints.clear();
        History()->ScrollToChange(c.changed);
        if (c.scrolls) {
            ASSERT_EQ(m_view.scrolledTo.size(), 1u);
            EXPECT_EQ(m_view.scrolledTo[0], c.to);
            EXPECT_EQ(m_view.hints, std::vector<long>{0}) << "every view of the page is told";
        } else {
            EXPECT_TRUE(m_view.scrolledTo.empty());
        }
    }
}

TEST_F(ScrollToChangeTest, AViewOfAnotherPageIsNotScrolled)
{
    CFolioDoc other;
    // The view stays registered with the fixture's page but now reports a different document. The
    // document it shows decides, so it is neither scrolled nor told of a change.
    m_view.page = &other;
    History()->ScrollToChange(CRect(400, 300, 500, 340));
    EXPECT_TRUE(m_view.scrolledTo.empty());
    EXPECT_TRUE(m_view.hints.empty());
}

TEST_F(ScrollToChangeTest, RedoingAnAdditionScrollsToTheObject)
{
    CFolioObj* a = AddRecorded(CRect(300, 400, 340, 440));
    History()->Undo();
    EXPECT_TRUE(m_view.scrolledTo.empty()) << "undoing an addition gives nothing to scroll to";
    History()->Redo();
    ASSERT_EQ(m_view.scrolledTo.size(), 1u);
    // Redo scrolls by itself, with no call to ScrollToChange here. The object's centre is (320,
    // 420), less (100, 50) gives (220, 370).
    EXPECT_EQ(m_view.scrolledTo[0], CPoint(220, 370));
    EXPECT_EQ(Page().IndexOf(a), 0);
}

} // namespace
