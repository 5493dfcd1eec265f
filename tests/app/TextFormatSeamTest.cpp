// The format toolbar's seam over the active page view: reading the edited text's format
// and applying the boxes' choices as one undo step.
#include "app/ui/TextFormatSeam.h"

#include "documents/FolioDoc.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "platform/StringTable.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <gtest/gtest.h>

// Drives the text format seam against a real page view with one text object. The seam asks a
// lambda for the active view, so the test can switch the view on halfway. Reading fails with no
// view and with nothing edited; once the word is selected, bold is applied as a named undo step
// and read back.
TEST(TextFormatSeam, ReadsAndFormatsTheEditedText)
{
    CUndoManager::InstallAsPageHistory();
    CFolioDoc doc;
    auto object = std::make_unique<CTextObject>(CRect(10, 10, 210, 42));
    object->SetDocument(&doc);
    object->CreateEditControl(nullptr, 10, 10, 200, 32, nullptr);
    object->SetPlainText(QStringLiteral("Some text"), nullptr);
    // The document takes ownership below, so this plain pointer is kept for ActivateTextEdit.
    CTextObject* text = object.get();
    doc.AddObject(std::move(object));
    CFolioView view(&doc);
    view.OnActivateView(true);
    CFolioView* active = nullptr;
    CPageTextFormatSeam seam([&] { return active; });

    SSelectionFormat format;
    format.mask = SSelectionFormat::kBold | SSelectionFormat::kSize;
    EXPECT_FALSE(seam.GetSelectionFormat(format));
    active = &view;
    EXPECT_FALSE(seam.GetSelectionFormat(format)); // nothing selected, nothing edited

    view.ActivateTextEdit(text);
    // Positions 0 to 4 cover "Some".
    view.SetEditSel(0, 4);
    ASSERT_TRUE(seam.GetSelectionFormat(format));
    EXPECT_EQ(format.bold, 0);
    EXPECT_EQ(format.size, 10);

    SSelectionFormat bold;
    bold.mask = SSelectionFormat::kBold;
    bold.bold = 1;
    seam.ApplyToSelection(bold);
    EXPECT_EQ(CUndoManager::Of(doc)->GetUndoName(), LoadString(190));
    ASSERT_TRUE(seam.GetSelectionFormat(format));
    EXPECT_EQ(format.bold, 1);
    EXPECT_FALSE(seam.FontNames().empty());
}
