// The Text gallery's items dropped on a page view: an alphabet asks for its message and
// adds one picture; a font dropped on the page makes a text in editing, and one dropped
// into the edited text gives its face to the words there.
#include "gallery/ui/TextArtJoins.h"

#include "documents/FolioDoc.h"
#include "editor/TextCreation.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "objects/GraphicObject.h"
#include "text/FontCatalog.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"
#include "text/TextServices.h"
#include "text/ui/TextEditControl.h"

#include "../editor/EditorShellFake.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stands in for the user at the alphabet prompt. The answer is returned as typed text, and a null
// QString plays a cancel, since the return value is only whether the answer is null; an empty but
// non-null string would count as accepted.
class CAnswerDialogs : public ITextCreationDialogs {
  public:
    QStringList ChooseTextFiles(const QString&, bool) override { return {}; }
    bool AskGraphicalAlphabetMessage(QString& message) override
    {
        ++asked;
        message = answer;
        return !answer.isNull();
    }
    QString answer;
    int asked = 0;
};

class TextArtDropTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CUndoManager::InstallAsPageHistory();
        gallery_items::Install();
        text_art_joins::Install();
        gallery_items::InstallAlphabetText(&alphabet);
        services::InstallEditorShell(&shell);
        // The finder reads the view member each time it is called, so it can be installed before
        // the view exists and gives null until then.
        services::InstallActivePageViewFinder([this] { return view.get(); });
        page.SetAutoResize(false);
        page.SetPageSize(600, 500);
        view = std::make_unique<CFolioView>(&page);
        view->resize(500, 400);
        view->OnInitialUpdate();
        view->show();
        view->OnActivateView(true);
    }
    // The view goes first, while the shell and the finder it was built under are still in place.
    // The shell and the finder refer to members of this fixture, so both must be cleared before
    // the fixture dies.
    void TearDown() override
    {
        view.reset();
        services::InstallActivePageViewFinder({});
        services::InstallEditorShell(nullptr);
        text_art_joins::Uninstall();
        gallery_items::Uninstall();
    }

    // Builds what a drag out of the gallery carries. The key tells the kind of item ("GRA_" with a
    // folder of letters, "FNT_" with a font spec) and the value is its content. The data is taken
    // out of the source because the source is destroyed on return; a source of another type gives
    // null.
    static std::unique_ptr<QMimeData> Drag(const QString& key, const QString& value)
    {
        const CContentProps props(0x50A, 0);
        std::unique_ptr<IDataSource> source =
            gallery_items::CreateFormatTransfer(&props, CRect(0, 0, 200, 32), key, value);
        auto* mime = dynamic_cast<CMimeDataSource*>(source.get());
        return mime ? mime->Take() : nullptr;
    }
    CTextObject* AddText(const CRect& rect, const QString& content)
    {
        auto object = std::make_unique<CTextObject>(rect);
        object->SetDocument(&page);
        object->CreateEditControl(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), nullptr);
        object->SetPlainText(content, nullptr);
        // The raw pointer is read before the move empties the unique_ptr. The page owns the text
        // from then on, so the pointer is good only until the page drops its contents.
        CTextObject* raw = object.get();
        page.AddObject(std::move(object));
        return raw;
    }
    static QString FaceAt(CTextObject* text, int start, int end)
    {
        CHARFORMAT format;
        text->GetEditCtrl()->GetCharFormat(start, end, format);
        return format.szFaceName;
    }

    // Members are destroyed in reverse order, so the view goes before the page it shows, and the
    // alphabet join goes before the dialogs it points to.
    CFolioDoc page;
    CFakeEditorShell shell;
    CAnswerDialogs dialogs;
    CAlphabetTextJoin alphabet{&dialogs};
    std::unique_ptr<CFolioView> view;
};

TEST_F(TextArtDropTest, AnAlphabetDropAsksForTheMessageAndAddsOnePicture)
{
    QTemporaryDir letters;
    ASSERT_TRUE(letters.isValid());
    // The three letters share one size and colour, so the checks below count the letters used but
    // do not tell which file served for the small i.
    for (const char* name : {"H.BMP", "_i.BMP", "I.BMP"}) {
        QImage letter(12, 20, QImage::Format_RGB32);
        letter.fill(qRgb(200, 0, 0));
        ASSERT_TRUE(letter.save(QDir(letters.path()).filePath(QLatin1String(name)), "BMP"));
    }
    dialogs.answer = QStringLiteral("Hi");
    const auto data = Drag(QStringLiteral("GRA_"), letters.path());
    ASSERT_NE(data, nullptr);
    view->OnDrop(data.get(), kDropEffectCopy, CPoint(30, 40));
    EXPECT_EQ(dialogs.asked, 1);
    ASSERT_EQ(page.GetObjectList().size(), 1u);
    auto* picture = dynamic_cast<CGraphicObject*>(page.GetObjectList().front().get());
    ASSERT_NE(picture, nullptr);
    // OnDrop takes a client point while bounds are in document units; ClientToDoc converts the
    // point in place.
    CPoint at(30, 40);
    view->ClientToDoc(at);
    // Two letters of 12 x 20 stand side by side: 12 + 12 = 24 wide and 20 high.
    EXPECT_EQ(picture->GetBounds(false), CRect(at.x, at.y, at.x + 24, at.y + 20));
    EXPECT_EQ(CUndoManager::Of(page)->GetUndoName(), QStringLiteral("Add From Gallery"));

    // Cancelled, nothing is added.
    dialogs.answer = QString();
    // The same data is dropped again, so the first drop must have left it whole and in the test's
    // ownership.
    view->OnDrop(data.get(), kDropEffectCopy, CPoint(30, 140));
    EXPECT_EQ(page.GetObjectList().size(), 1u);
}

TEST_F(TextArtDropTest, TheEditedTextTakesADroppedFontWhereItLands)
{
    const CFontCatalog& catalog = CFontCatalog::Instance();
    const QString spec = FormatFontSpec(*catalog.GetAt(catalog.GetCount() - 1));
    const QString face = ParseFontSpec(spec).GetFace();
    // In "Hello world" the second word covers 6 to 11, end not included. With only a caret, a drop
    // at 8 changes that whole word; with "Hel" selected, a drop at 1 changes those three letters
    // and not the rest of "Hello".
    struct Case {
        const char* what;
        CHARRANGE selection; // when the drag enters
        int dropAt;          // the character under the drop
        CHARRANGE changed;
    } cases[] = {
        {"the word under a caret", {0, 0}, 8, {6, 11}},
        {"the selection it was dropped in", {0, 3}, 1, {0, 3}},
    };
    for (const Case& c : cases) {
        page.DeleteContents();
        CTextObject* text = AddText(CRect(40, 40, 300, 80), QStringLiteral("Hello world"));
        const QString before = FaceAt(text, 0, 1);
        // Were the text already in the dropped face, the checks below would pass without any
        // change being made.
        ASSERT_NE(before, face);
        view->ActivateTextEdit(text);
        CTextEditControl* editor = view->GetEditCtrl();
        ASSERT_NE(editor, nullptr);
        view->SetEditSel(c.selection.cpMin, c.selection.cpMax);
        // Counted after the edit has opened and the selection is set, so the difference at the end
        // is the drop's alone.
        const int steps = CUndoManager::Of(page)->GetDoneCount();

        // A separate cursor on the document finds the place without moving the editor's own
        // selection.
        QTextCursor cursor(editor->document());
        cursor.setPosition(c.dropAt);
        // cursorRect answers in viewport coordinates, which is why the events go to the viewport.
        // The 2 pixels to the right move the point off the boundary and onto the character that
        // starts at dropAt.
        const QPoint point = editor->cursorRect(cursor).center() + QPoint(2, 0);
        const auto data = Drag(QStringLiteral("FNT_"), spec);
        QDragEnterEvent enter(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted()) << c.what;
        QDropEvent drop(QPointF(point), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &drop);

        EXPECT_EQ(FaceAt(text, c.changed.cpMin, c.changed.cpMax), face) << c.what;
        // With a change from 0 there is nothing in front to compare; likewise 11 is the text's
        // length, so a change ending there has nothing after it.
        if (c.changed.cpMin > 0)
            EXPECT_EQ(FaceAt(text, 0, c.changed.cpMin), before) << c.what;
        if (c.changed.cpMax < 11)
            EXPECT_EQ(FaceAt(text, c.changed.cpMax, 11), before) << c.what;
        EXPECT_EQ(text->GetEditCtrl()->GetText(), QStringLiteral("Hello world")) << c.what;
        // The whole drop must be undone in one step.
        EXPECT_EQ(CUndoManager::Of(page)->GetDoneCount(), steps + 1) << c.what;
        // Editing ends before the next round deletes the text being edited.
        view->EndTextEditing();
    }
}

TEST_F(TextArtDropTest, AFontDroppedOnThePageMakesATextInEditingThatTakesTypedKeys)
{
    const CFontCatalog& catalog = CFontCatalog::Instance();
    const QString spec = FormatFontSpec(*catalog.GetAt(catalog.GetCount() - 1));
    const QString face = ParseFontSpec(spec).GetFace();
    const auto data = Drag(QStringLiteral("FNT_"), spec);
    ASSERT_NE(data, nullptr);
    // Qt gives keyboard focus only within the active window, so the view is activated before the
    // drop opens an editor in it.
    QApplication::setActiveWindow(view.get());
    view->OnDrop(data.get(), kDropEffectCopy, CPoint(60, 70));

    ASSERT_EQ(page.GetObjectList().size(), 1u);
    auto* text = dynamic_cast<CTextObject*>(page.GetObjectList().front().get());
    ASSERT_NE(text, nullptr);
    CPoint at(60, 70);
    view->ClientToDoc(at);
    EXPECT_EQ(text->GetBounds(false).TopLeft(), at);
    // The same width as the rectangle that Drag gives its items.
    EXPECT_EQ(text->GetBounds(false).Width(), 200);
    EXPECT_TRUE(view->IsSelected(text));
    EXPECT_TRUE(text->IsEditing());
    ASSERT_NE(view->GetEditCtrl(), nullptr);
    EXPECT_EQ(view->GetEditCtrl()->Object(), text);
    EXPECT_TRUE(view->GetEditCtrl()->isVisible());
    EXPECT_EQ(CUndoManager::Of(page)->GetUndoName(), QStringLiteral("Add text object"));

    QTest::keyClicks(view->GetEditCtrl(), QStringLiteral("Hi"));
    EXPECT_EQ(text->GetEditCtrl()->GetText(), QStringLiteral("Hi"));
    // Typed text is in the dropped font, and keeps it when the page is read back.
    EXPECT_EQ(FaceAt(text, 0, 2), face);
    // The edit is closed first, so the copy is made from the finished text.
    view->EndTextEditing();
    std::unique_ptr<CFolioDoc> copy = page.Clone(true);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetObjectList().size(), 1u);
    auto* read = dynamic_cast<CTextObject*>(copy->GetObjectList().front().get());
    ASSERT_NE(read, nullptr);
    read->Realize(read->GetEditCtrl() != nullptr);
    ASSERT_NE(read->GetEditCtrl(), nullptr);
    EXPECT_EQ(read->GetEditCtrl()->GetText(), QStringLiteral("Hi"));
    EXPECT_EQ(FaceAt(read, 0, 2), face);
}

TEST_F(TextArtDropTest, OtherDataDroppedIntoEditedTextIsNotAFont)
{
    // The temporary drag data lives until the end of the full expression, long enough for the
    // result to be tested.
    EXPECT_TRUE(
        text_services::GetDroppedFontSpec(Drag(QStringLiteral("GRA_"), QStringLiteral("x")).get()).isEmpty());
    EXPECT_TRUE(text_services::GetDroppedFontSpec(nullptr).isEmpty());
    QMimeData plain;
    // The key as plain text is not enough; the data must come in the gallery's own format.
    plain.setText(QStringLiteral("FNT_"));
    EXPECT_TRUE(text_services::GetDroppedFontSpec(&plain).isEmpty());
    EXPECT_EQ(
        text_services::GetDroppedFontSpec(Drag(QStringLiteral("FNT_"), QStringLiteral("01111Arial")).get()),
        QStringLiteral("01111Arial"));
    // Without the galleries nothing carries a font.
    text_art_joins::Uninstall();
    EXPECT_TRUE(
        text_services::GetDroppedFontSpec(Drag(QStringLiteral("FNT_"), QStringLiteral("01111Arial")).get())
            .isEmpty());
}

} // namespace
