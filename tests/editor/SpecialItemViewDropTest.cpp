// A special gallery item dropped on a page window lands through the view's drop: at the
// drop point, once per page.
#include "documents/FolioDoc.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "objects/HTMLObject.h"

#include <gtest/gtest.h>

#include <memory>

// Feeds the same mime data, made from a wizard-typed gallery object, to a shown view twice. The
// first drop must add one object whose top left is the drop point converted from client to page
// coordinates, and leave one named undo step. The second drop, at another point, must still report
// success, yet the page keeps its single object and the view ends with one selected.
TEST(SpecialItemViewDrop, ADateItemLandsOnce)
{
    CUndoManager::InstallAsPageHistory();
    CFolioDoc page;
    page.SetAutoResize(false);
    page.SetPageSize(500, 400);
    CFolioView view(&page);
    view.resize(400, 300);
    view.show();

    CHTMLObject gallery(CRect(0, 0, 10, 10));
    gallery.SetWizardType(QStringLiteral("DATE"));
    const auto data = CBehaviorTransferData(CRect(0, 0, 266, 70), &gallery, QStringLiteral("ADDONLYONEOBJ"),
                                            QStringLiteral("DATE"))
                          .MakeMimeData();
    EXPECT_TRUE(view.OnDrop(data.get(), kDropEffectCopy, CPoint(40, 30)));
    ASSERT_EQ(page.GetObjectList().size(), 1u);
    CPoint at(40, 30);
    view.ClientToDoc(at);
    EXPECT_EQ(page.GetObjectList().front()->GetBounds(false).TopLeft(), at);
    EXPECT_EQ(CUndoManager::Of(page)->GetUndoName(), "Add From Gallery");

    EXPECT_TRUE(view.OnDrop(data.get(), kDropEffectCopy, CPoint(100, 100)));
    EXPECT_EQ(page.GetObjectList().size(), 1u);
    EXPECT_EQ(view.Selection().GetCount(), 1);
}
