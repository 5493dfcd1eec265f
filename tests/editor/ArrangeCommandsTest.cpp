// The arrange commands over a selection: one table of alignments, equal sizes and even
// spacing (rectangles in, rectangles and the recorded step out), then the stacking
// order and the page re-fit.
#include "editor/ArrangeCommands.h"

#include "documents/FolioDoc.h"
#include "editor/KeyState.h"
#include "editor/ObjectActions.h"
#include "editor/PageSelection.h"
#include "editor/UndoManager.h"
#include "objects/DrawRect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Command = std::function<bool(CPageSelection&)>;

// One row of the table. The lists share one index, the object's place in selection order, so after
// needs an entry for every rectangle in before.
struct SArrangeCase {
    const char* what;
    Command command;
    std::vector<CRect> before; // in selection order
    // Objects past the end of the list stay unlocked; the list must not be longer than before. One
    // number per object means a row cannot lock both position and size.
    std::vector<int> locks;    // 1 position locked, 2 size locked, per object (may be short)
    std::vector<int> keys;     // held while the command runs
    std::vector<CRect> after;
    // Also decides the expected return value and history count: a name means true and one step,
    // nullptr means false and none.
    const char* step; // the recorded step's name, or nullptr for none
};

Command AlignCmd(arrange::Edge edge)
{
    // Captures by value, because the command runs long after this call has returned.
    return [edge](CPageSelection& s) { return arrange::Align(s, edge, nullptr); };
}
Command SpaceCmd(bool across)
{
    return [across](CPageSelection& s) { return arrange::SpaceEvenly(s, across, nullptr); };
}
Command EqualCmd()
{
    return [](CPageSelection& s) { return arrange::MakeEqualSize(s, nullptr); };
}

// A rectangle from its left edge and width, which keeps the rows short. W(10, 20, 20) spans 10 to
// 30 across and, with the default height of 10, 20 to 30 down.
CRect W(int left, int width, int top = 0, int height = 10)
{
    return CRect(left, top, left + width, top + height);
}

// Gives each test an empty page with an undo history and a selection on it. The selection holds a
// plain pointer to the page, so the page has to outlive it.
class ArrangeCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // History() dereferences the page's manager without a check, so this has to be in place
        // before a test uses it.
        CUndoManager::InstallAsPageHistory();
        page = std::make_unique<CFolioDoc>();
        // With automatic resizing on, the page re-fit could shift the objects, and the table's
        // plain coordinates would no longer match.
        page->SetAutoResize(false);
        // Wide enough for the row that places objects at 33000 and beyond.
        page->SetPageSize(40000, 2000);
        selection = std::make_unique<CPageSelection>(page.get(), nullptr);
    }
    void TearDown() override
    {
        // The selection goes first, while its page still exists.
        selection.reset();
        // The key tracker is shared by the whole process, so a key left down would change the
        // spacing in later tests.
        CKeyTracker::Instance().ReleaseAll();
    }

    // Adds one rectangle object per entry and selects them in the same order, which the commands
    // depend on. The page owns the objects; the returned pointers are valid only while it keeps
    // them.
    std::vector<CFolioObj*> Place(const std::vector<CRect>& rects)
    {
        std::vector<CFolioObj*> objects;
        for (const CRect& r : rects) {
            auto shape = std::make_unique<CDrawRect>(r);
            // The pointer has to be taken before the move below empties shape.
            objects.push_back(shape.get());
            page->AddObject(std::move(shape));
            // True adds to the selection; false would leave only the last object selected.
            selection->Select(objects.back(), true);
        }
        return objects;
    }
    CUndoManager& History() { return *CUndoManager::Of(*page); }

    std::unique_ptr<CFolioDoc> page;
    std::unique_ptr<CPageSelection> selection;
};

TEST_F(ArrangeCommandsTest, AlignEqualSizeAndSpaceEvenlyTable)
{
    using arrange::Edge;
    // Spacing shares out the room between the outer edges. Three objects of 10 over 0 to 100 leave
    // 70, so two gaps of 35 and lefts 0, 45 and 90. Four of 10 over 0 to 50 leave 10 for three
    // gaps: 3, 3 and 4 give lefts 0, 13, 26 and 40. With equal lefts, widths 10, 20 and 10 over 0
    // to 70 leave 30, so gaps of 15 and lefts 0, 25 and 60. Results are listed in selection order,
    // not from left to right.
    const SArrangeCase cases[] = {
        {"align left: a locked leftmost object counts and stays",
         AlignCmd(Edge::kLeft),
         {W(30, 20), W(10, 20, 20), W(50, 5, 40)},
         {0, 1},
         {},
         {W(10, 20), W(10, 20, 20), W(10, 5, 40)},
         "Align left sides"},
        {"align left of objects already lined up records nothing",
         AlignCmd(Edge::kLeft),
         {W(10, 20), W(10, 30, 20)},
         {},
         {},
         {W(10, 20), W(10, 30, 20)},
         nullptr},
        {"align left with one object does nothing",
         AlignCmd(Edge::kLeft),
         {W(30, 20)},
         {},
         {},
         {W(30, 20)},
         nullptr},
        {"align left beyond the search start lines up at 32700",
         AlignCmd(Edge::kLeft),
         {W(33000, 10), W(33100, 10, 20)},
         {},
         {},
         {W(32700, 10), W(32700, 10, 20)},
         "Align left sides"},
        {"align right to the largest right",
         AlignCmd(Edge::kRight),
         {W(0, 10), W(50, 30, 20)},
         {},
         {},
         {W(70, 10), W(50, 30, 20)},
         "Align right sides"},
        {"align tops",
         AlignCmd(Edge::kTop),
         {W(0, 10, 40), W(20, 10, 15)},
         {},
         {},
         {W(0, 10, 15), W(20, 10, 15)},
         "Align tops"},
        {"align bottoms",
         AlignCmd(Edge::kBottom),
         {W(0, 10, 40, 20), W(20, 10, 15)},
         {},
         {},
         {W(0, 10, 40, 20), W(20, 10, 50)},
         "Align bottoms"},
        {"equal size: the first is the reference, size-locked ones stay",
         EqualCmd(),
         {W(0, 30, 0, 40), W(50, 10), W(100, 10, 60)},
         {0, 2},
         {},
         {W(0, 30, 0, 40), W(50, 10), W(100, 30, 60, 40)},
         "Resize Objects"},
        {"equal size records even when nothing changes",
         EqualCmd(),
         {W(0, 10), W(50, 10)},
         {},
         {},
         {W(0, 10), W(50, 10)},
         "Resize Objects"},
        {"three of 10 over 0 to 100: lefts 0, 45, 90",
         SpaceCmd(true),
         {W(90, 10), W(0, 10), W(20, 10)},
         {},
         {},
         {W(90, 10), W(0, 10), W(45, 10)},
         "Space across"},
        {"room 10 among four: gaps 3, 3 and 4",
         SpaceCmd(true),
         {W(0, 10), W(12, 10), W(30, 10), W(40, 10)},
         {},
         {},
         {W(0, 10), W(13, 10), W(26, 10), W(40, 10)},
         "Space across"},
        {"overlapping objects are stacked edge to edge",
         SpaceCmd(true),
         {W(0, 30), W(10, 30), W(20, 30)},
         {},
         {},
         {W(0, 30), W(30, 30), W(60, 30)},
         "Space across"},
        {"overlapping objects with Shift are 1 apart",
         SpaceCmd(true),
         {W(0, 30), W(10, 30), W(20, 30)},
         {},
         {Qt::Key_Shift},
         {W(0, 30), W(31, 30), W(62, 30)},
         "Space across"},
        {"a gap of -1/2 truncates to 0: lefts 0, 40, 81",
         SpaceCmd(true),
         {W(0, 40), W(39, 40), W(79, 40)},
         {},
         {},
         {W(0, 40), W(40, 40), W(81, 40)},
         "Space across"},
        {"Ctrl stacks even with room",
         SpaceCmd(true),
         {W(0, 10), W(50, 10), W(90, 10)},
         {},
         {Qt::Key_Control},
         {W(0, 10), W(10, 10), W(20, 10)},
         "Space across"},
        {"equal lefts keep selection order; locks are not consulted",
         SpaceCmd(true),
         {W(0, 10), W(0, 20), W(60, 10)},
         {1, 1, 1},
         {},
         {W(0, 10), W(25, 20), W(60, 10)},
         "Space across"},
        {"space down",
         SpaceCmd(false),
         {W(0, 10, 0, 10), W(0, 10, 90, 10), W(0, 10, 20, 10)},
         {},
         {},
         {W(0, 10, 0, 10), W(0, 10, 90, 10), W(0, 10, 45, 10)},
         "Space down"},
    };
    for (const SArrangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already called SetUp once; calling it again gives each row its own
        // page and an empty history, so a count of 1 means this row's step.
        SetUp();
        const std::vector<CFolioObj*> objects = Place(c.before);
        for (std::size_t i = 0; i < c.locks.size(); ++i) {
            objects[i]->SetPositionLocked(c.locks[i] == 1 ? 1 : 0);
            objects[i]->SetSizeLocked(c.locks[i] == 2 ? 1 : 0);
        }
        for (int key : c.keys)
            CKeyTracker::Instance().SetKeyDown(key, true);
        // Keys are held only during the command and released before the checks, so Undo does not
        // run with Shift or Ctrl down.
        const bool recorded = c.command(*selection);
        CKeyTracker::Instance().ReleaseAll();
        for (std::size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(objects[i]->GetBounds(false), c.after[i]) << "object " << i;
        EXPECT_EQ(recorded, c.step != nullptr);
        // The return value and the history must agree: a command that reports nothing done may not
        // leave a step behind.
        EXPECT_EQ(History().GetCount(), c.step ? 1 : 0);
        if (c.step) {
            EXPECT_EQ(History().GetUndoName(), c.step);
            History().Undo();
            // Undo has to restore every object, including those the command left alone.
            for (std::size_t i = 0; i < objects.size(); ++i)
                EXPECT_EQ(objects[i]->GetBounds(false), c.before[i]) << "undone, object " << i;
        }
        // Pairs with the SetUp in the loop. The framework calls TearDown once more after the last
        // row, which is harmless because the selection is then already empty.
        TearDown();
    }
}

TEST_F(ArrangeCommandsTest, AlignRefitsThePageAndUndoTakesBackItsShiftToo)
{
    page->SetMinPageSize(100, 100);
    // Placed while automatic resizing is still off, so both objects start exactly at these
    // coordinates.
    const std::vector<CFolioObj*> objects = Place({W(20, 10, 20, 300), W(40, 10, 20, 20)});
    // Margins wider than the objects' distance from the edges: the re-fit shifts them.
    page->SetAutoResize(true);
    page->SetResizeMargins(50, 50);
    ASSERT_TRUE(arrange::Align(*selection, arrange::Edge::kBottom, nullptr));
    // The largest bottom is 320, so the second object, 20 high, first moves to top 300. The re-fit
    // then moves everything by 30 each way to bring the first object from (20, 20) to the margin
    // at (50, 50), giving left 70 and top 330.
    EXPECT_EQ(objects[1]->GetBounds(false), W(70, 10, 330, 20));
    EXPECT_EQ(objects[0]->GetBounds(false), W(50, 10, 50, 300));
    // The shift does not count as a step of its own.
    EXPECT_EQ(History().GetCount(), 1);
    // Undo puts the rectangle back; the page, still too tight, is re-fitted after the step
    // and shifts both alike, so the layout is the one before the command.
    History().Undo();
    CRect first = objects[0]->GetBounds(false);
    CRect second = objects[1]->GetBounds(false);
    // Absolute positions may differ after the undo, so the first object's distance from its
    // original corner (20, 20) is taken as the shift and removed from the second before comparing.
    const CSize shift = first.TopLeft() - CPoint(20, 20);
    second.OffsetRect(-shift.cx, -shift.cy);
    EXPECT_EQ(second, W(40, 10, 20, 20));
}

TEST_F(ArrangeCommandsTest, StackingOrderFollowsTheSelectionOrder)
{
    const std::vector<CFolioObj*> all = Place({W(0, 10), W(20, 10), W(40, 10), W(60, 10)});
    CFolioObj* a = all[1];
    CFolioObj* b = all[2];
    // Place left all four selected; false starts a new selection, so the order is now a, then b.
    selection->Select(a, false);
    selection->Select(b, true);
    ASSERT_TRUE(arrange::ChangeZOrder(*selection, CZOrderAction::kToFront, nullptr));
    // Index 0 is the bottom and 3 the top. Moving a and then b to the front leaves b above a.
    EXPECT_EQ(page->IndexOf(b), 3);
    EXPECT_EQ(page->IndexOf(a), 2);
    EXPECT_EQ(History().GetUndoName(), "Send To &Front");
    ASSERT_TRUE(arrange::ChangeZOrder(*selection, CZOrderAction::kToBack, nullptr));
    // Moving a and then b to the back puts b lowest, so the pair's order is reversed compared with
    // the move to the front.
    EXPECT_EQ(page->IndexOf(b), 0);
    EXPECT_EQ(page->IndexOf(a), 1);
    EXPECT_EQ(History().GetUndoName(), "Send To back");
    // The bottom-most object stays at the bottom, and the step is still recorded.
    selection->Select(b, false);
    ASSERT_TRUE(arrange::ChangeZOrder(*selection, CZOrderAction::kBackward, nullptr));
    EXPECT_EQ(page->IndexOf(b), 0);
    EXPECT_EQ(History().GetUndoName(), "Move Back");
    // Three commands, three steps, even though the last one moved nothing.
    EXPECT_EQ(History().GetCount(), 3);
    selection->Select(nullptr, false);
    // With nothing selected the command returns false and records nothing, unlike the move above
    // that had an object but no effect.
    EXPECT_FALSE(arrange::ChangeZOrder(*selection, CZOrderAction::kForward, nullptr));
    EXPECT_EQ(History().GetCount(), 3);
}

} // namespace
