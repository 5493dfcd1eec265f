// Editing text on the page offscreen: typing in the in-place editor with its undo steps,
// the text commands of the view, cut and paste of text, new text objects (Alt-drag,
// files, data) and the Graphical Alphabet. After each Undo and Redo the object's record
// is compared byte for byte with the record it had at that point.
#include "editor/ui/FolioView.h"

#include "EditorShellFake.h"
#include "documents/FolioDoc.h"
#include "editor/ActivePageView.h"
#include "editor/DeferredDelete.h"
#include "editor/KeyState.h"
#include "editor/ObjectActions.h"
#include "editor/TextCreation.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "editor/ui/PageTools.h"
#include "objects/BackgroundObject.h"
#include "objects/DrawRect.h"
#include "objects/HTMLColor.h"
#include "objects/HyperLink.h"
#include "objects/SoundObject.h"
#include "platform/Archive.h"
#include "platform/StringTable.h"
#include "support/TestSupport.h"
#include "text/RichTextEngine.h"
#include "text/SpellCheckHook.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"
#include "text/TextServices.h"
#include "text/ui/GraphicalAlphabetDlg.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Drives a real page, view and undo history through one fixture and checks what a command leaves
// behind: text, linked ranges, undo name and stored record. Key presses go to the view's in-place
// editor, which exists only while a text object is edited, so such tests start editing first and
// read results back from the object's own edit control. Typing stays pending until editing ends or
// another command records it, which decides how many steps a test may expect. Fakes for the shell,
// the font dialog and the creation dialogs supply answers without a user.
QByteArray Record(CFolioObj& object)
{
    return StoreToMemory(object, object.GetDocument());
}

// Where two records part, for the failure message.
std::string FirstDifference(const QByteArray& a, const QByteArray& b)
{
    // Stops at the first unequal byte or at the end of the shorter record, so when one record is
    // only the beginning of the other, the reported position is the shorter one's size.
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // The excerpts start 40 bytes before the difference to give it context: for i = 100 they cover
    // bytes 60 to 179. The lower bound of 0 keeps a difference near the front, say at 10, from
    // asking for a negative start, which would shorten the excerpt.
    return "at " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) +
           ": " + a.mid(std::max<qsizetype>(0, i - 40), 120).toStdString() + " | " +
           b.mid(std::max<qsizetype>(0, i - 40), 120).toStdString();
}
// The arguments appear twice, and the streamed message is evaluated only on failure. A failing
// check therefore takes its records a second time, so the arguments must be free of side effects.
#define EXPECT_RECORD(a, b) EXPECT_TRUE((a) == (b)) << FirstDifference((a), (b))

// Reads the object's own control rather than the on-screen editor, so it works whether or not the
// object is being edited. The object must already have a control; one that was never given text
// has none.
QString Text(CTextObject& object)
{
    return object.GetEditCtrl()->GetText();
}

// The text of each link's range.
QStringList LinkedWords(CTextObject& object)
{
    // The list follows the link manager's index order, so comparing it with {"Hello", "world"}
    // checks the order of the links as well as their ranges. An object without links gives an
    // empty list.
    QStringList words;
    for (int i = 0; i < object.GetLinkMgr()->GetCount(); ++i) {
        const CTextHyperLink* link = object.GetLinkMgr()->GetAt(i);
        words << object.GetEditCtrl()->GetTextRange(link->m_cpMin, link->m_cpMax);
    }
    return words;
}

// Answers a font request with bold switched on. With ok cleared it returns false before touching
// the format, the way a cancelled dialog would, and the run is still counted.
class CFakeFontDialog : public text_services::IFontDialog {
  public:
    bool Run(CTextFormat& format, QWidget*) override
    {
        ++runs;
        if (!ok)
            return false;
        format.Init(CTextFormat::kBold);
        format.SetBold(CTextFormat::kOn);
        return true;
    }
    bool ok = true;
    int runs = 0;
};

// Hands out preset answers and keeps the filter and the multiple-choice flag it was called with,
// so a test can check what was asked as well as what was done with the answer.
class CFakeDialogs : public ITextCreationDialogs {
  public:
    QStringList ChooseTextFiles(const QString& f, bool several) override
    {
        filter = f;
        allowedSeveral = several;
        return files;
    }
    bool AskGraphicalAlphabetMessage(QString& m) override
    {
        m = message;
        // A null message stands for a cancelled prompt. An empty but non-null string still counts
        // as an answer.
        return !message.isNull();
    }
    QStringList files;
    QString filter;
    bool allowedSeveral = false;
    QString message;
};

// A page with one text object "Hello world" whose second word carries a link, shown in
// an active view of 400 x 300.
class TextEditingTest : public ::testing::Test {
  public:
    // Builds the page and its text before the view, then installs the services that point back
    // into this fixture. Tests that loop over cases call it themselves to start each case on a new
    // page with an empty history.
    void SetUp() override
    {
        CUndoManager::InstallAsPageHistory();
        doc = std::make_unique<CFolioDoc>();
        doc->SetAutoResize(false);
        doc->SetPageSize(800, 900);
        text = AddText(CRect(40, 40, 240, 72), QStringLiteral("Hello world"));
        // AddLink is given no range, so the link goes onto the selection: characters 6 up to but
        // not including 11 of "Hello world" are "world". The selection is then put back to 0 so
        // that it doesn't carry over into the tests.
        text->GetEditCtrl()->SetSel(6, 11);
        auto link = std::make_unique<CHyperLink>();
        link->SetURL(QStringLiteral("http://example.com/"));
        text->GetLinkMgr()->AddLink(std::move(link), false);
        text->GetEditCtrl()->SetSel(0, 0);
        view = std::make_unique<CFolioView>(doc.get());
        view->resize(400, 300);
        view->OnInitialUpdate();
        view->OnActivateView(true);
        services::InstallActivePageViewFinder([this] { return view.get(); });
        services::InstallEditorShell(&shell);
        text_services::InstallFontDialog(&fontDialog);
    }
    // The services go first because the finder captures this fixture and the shell and font dialog
    // are its members. The view is released before the page it was built on.
    void TearDown() override
    {
        text_services::InstallFontDialog(nullptr);
        services::InstallEditorShell(nullptr);
        services::InstallActivePageViewFinder({});
        view.reset();
        doc.reset();
    }

    // Adds the object straight to the page instead of through an undo action, so the history stays
    // empty and tests can count steps from zero. The page owns the object; the returned pointer is
    // taken before the move and is valid only as long as the object lives.
    CTextObject* AddText(const CRect& rect, const QString& content)
    {
        auto object = std::make_unique<CTextObject>(rect);
        object->SetDocument(doc.get());
        object->CreateEditControl(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), nullptr);
        object->SetPlainText(content, nullptr);
        CTextObject* raw = object.get();
        doc->AddObject(std::move(object));
        return raw;
    }

    CUndoManager& History() { return *CUndoManager::Of(*doc); }
    CTextEditControl* Editor() { return view->GetEditCtrl(); }

    // A failed ASSERT in this helper returns from the helper alone; the calling test goes on. The
    // caret is a character index, so 0 is before the first character and 11 is after "Hello
    // world".
    void StartEditing(CTextObject* object, int caret)
    {
        view->ActivateTextEdit(object);
        ASSERT_NE(Editor(), nullptr);
        view->SetEditSel(caret, caret);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Editor(), key, modifiers);
    }

    // Declared before the view so that the view is destroyed first, members being destroyed in
    // reverse order.
    std::unique_ptr<CFolioDoc> doc;
    std::unique_ptr<CFolioView> view;
    // Owned by the page. It is replaced whenever SetUp runs, so a test must not keep a copy across
    // that call.
    CTextObject* text = nullptr;
    CFakeEditorShell shell;
    CFakeFontDialog fontDialog;
};

TEST_F(TextEditingTest, TypingBurstsAreOneStepEachAndUndoRedoRestoreTheRecords)
{
    // A double click on the selected object starts editing.
    CPoint at(100, 50);
    // The mouse handlers take client coordinates, so the page point is converted first. The full
    // press, release and double click are sent because the first click is what selects the object.
    view->DocToClient(at);
    view->OnLButtonDown(mouse_keys::kLButton, at);
    view->OnLButtonUp(0, at);
    view->OnLButtonDblClk(mouse_keys::kLButton, at);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Editor()->isVisibleTo(view.get()));
    // The width is the 240 - 40 = 200 the object was made with. The height is read from the object
    // instead of using the original 32, since laying out the text can change it.
    EXPECT_EQ(Editor()->geometry(), QRect(40, 40, 200, text->GetPosition().Height()));

    // Burst one: typing, Enter, Backspace and Delete.
    view->SetEditSel(0, 0);
    // Taken with the editor already open, so the later comparison shows only what the typing
    // changed and not what opening the editor may have done to the object.
    const QByteArray r0 = Record(*text);
    QTest::keyClicks(Editor(), QStringLiteral("Oh "));
    // The pending burst is already offered for undo under its own menu text, although it becomes a
    // step in the history only when editing ends.
    EXPECT_EQ(view->GetUndoMenuText(), TypingUndoMenuText());
    // After "Oh " the caret is at 3. Enter splits the line there, Backspace joins it again, and
    // Delete removes the character after the caret. The link moves along from 6..11 to 8..13 and
    // still covers "world".
    Key(Qt::Key_Return);
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Delete); // takes the "H"
    EXPECT_EQ(Text(*text), QStringLiteral("Oh ello world"));
    EXPECT_EQ(LinkedWords(*text), QStringList{"world"});
    EXPECT_TRUE(doc->IsModified());
    view->EndTextEditing();
    EXPECT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), LoadString(195));
    const QByteArray r1 = Record(*text);

    // Burst two: a word deletion and an input method's text.
    StartEditing(text, 7);
    // A new record is taken because editing was ended and started again; the undo of the second
    // burst has to return to exactly this state.
    const QByteArray r1b = Record(*text);
    // With the caret at 7, behind "ello", the word deletion leaves "Oh " and " world" around a
    // caret at 3. The committed "é" goes in there, and the link shifts from 8..13 to 5..10.
    Key(Qt::Key_Backspace, Qt::ControlModifier);
    // Text from an input method arrives as an event of its own and not as key presses, so it is
    // sent directly to cover that second way into the editor.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("é"));
    QApplication::sendEvent(Editor(), &commit);
    EXPECT_EQ(Text(*text), QStringLiteral("Oh é world"));
    EXPECT_EQ(LinkedWords(*text), QStringList{"world"});
    // Undo first records the pending typing, then takes it back.
    view->OnEditUndo();
    // The count includes undone steps that can still be redone, so it stays at 2 after this undo.
    EXPECT_EQ(History().GetCount(), 2);
    EXPECT_RECORD(Record(*text), r1b);
    view->OnEditUndo();
    EXPECT_RECORD(Record(*text), r0);
    view->OnEditRedo();
    EXPECT_RECORD(Record(*text), r1);
    EXPECT_EQ(LinkedWords(*text), QStringList{"world"});

    // Typing after an undo, then Redo: the typing is kept as a new step.
    ASSERT_NE(Editor(), nullptr);
    view->SetEditSel(0, 0);
    QTest::keyClicks(Editor(), QStringLiteral("X"));
    // Redo first records the "X" as a step, which discards the undone second burst. Nothing is
    // left to redo, and the count is again 2: the first burst and the "X".
    view->OnEditRedo();
    EXPECT_EQ(Text(*text), QStringLiteral("XOh ello world"));
    EXPECT_FALSE(History().CanRedo());
    EXPECT_EQ(History().GetCount(), 2);
}

// Check Spelling: typing not yet recorded stays a step of its own; the run's replacements
// (here two, made through the engine as the dialog makes them) are one "Check Spelling"
// step, whose Undo brings back the text and its link.
TEST_F(TextEditingTest, ASpellingRunIsOneStepAfterThePendingTyping)
{
    int runs = 0;
    // The fake takes the place of the dialog: it is handed the texts to check and a callback, and
    // edits the engine directly, so no key press is involved in the replacements.
    text_services::InstallSpellCheck([&runs](QWidget*, const std::vector<CTextObject*>& texts,
                                             const text_services::BeforeSpellingChange& beforeFirstChange) {
        ++runs;
        ASSERT_EQ(texts.size(), 1u);
        CTextObject* checked = texts.front();
        // Must come before the first replacement. The state that undo returns to, with the typed
        // "!" in it, can only be captured while the text is still untouched.
        beforeFirstChange(*checked);
        CRichTextEngine& engine = *checked->GetEditCtrl();
        // Each replacement swaps one character, so positions stay stable: 0..1 turns "Hello" into
        // "Jello", then 1..2 turns that into "Jallo".
        engine.SetSel(0, 1);
        engine.ReplaceSel(QStringLiteral("J"));
        engine.SetSel(1, 2);
        engine.ReplaceSel(QStringLiteral("a"));
    });
    // Position 11 is the end of the text and also the end of the link. The "!" typed there must
    // stay outside it, so the link still reads "world" later on.
    StartEditing(text, 11);
    QTest::keyClicks(Editor(), QStringLiteral("!"));
    // Read while the "!" is still pending, so the run must add two steps: one for the typing and
    // one for both replacements together.
    const int before = History().GetCount();
    view->OnCheckSpelling();
    // The installed function holds a reference to the local counter, so it is removed before the
    // test returns.
    text_services::InstallSpellCheck({});
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(History().GetCount(), before + 2);
    EXPECT_EQ(History().GetUndoName(), LoadString(61726));
    EXPECT_EQ(Text(*text), QStringLiteral("Jallo world!"));
    view->OnEditUndo();
    EXPECT_EQ(Text(*text), QStringLiteral("Hello world!"));
    EXPECT_EQ(LinkedWords(*text), QStringList{"world"});
    EXPECT_EQ(History().GetUndoName(), LoadString(195));
}

// Both exclamation marks belong to one burst, so a single Ctrl+Z takes them back together and a
// single Ctrl+Y restores them. The keys are sent to the editor, which therefore has to stay open
// through the undo.
TEST_F(TextEditingTest, UndoAndRedoKeysReachThePageHistory)
{
    StartEditing(text, 5);
    QTest::keyClicks(Editor(), QStringLiteral("!!"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(*text), QStringLiteral("Hello world"));
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Text(*text), QStringLiteral("Hello!! world"));
}

TEST_F(TextEditingTest, ClearIsOneStepAndUndoesWithItsLinks)
{
    StartEditing(text, 0);
    // Covers the space and the whole linked word, so clearing removes the link's entire range.
    // Undo must then bring back the link itself and not just the characters.
    view->SetEditSel(5, 11);
    const QByteArray r0 = Record(*text);
    view->OnEditClear();
    EXPECT_EQ(Text(*text), QStringLiteral("Hello"));
    EXPECT_EQ(History().GetUndoName(), LoadString(135));
    view->OnEditUndo();
    EXPECT_RECORD(Record(*text), r0);
    EXPECT_EQ(LinkedWords(*text), QStringList{"world"});
}

TEST_F(TextEditingTest, CaretKeysAndShiftRightReachTheLastCharacter)
{
    // From 9, two presses reach 11, the end of the text, and a third must change nothing. The
    // range in the object's control and the selection in the editor widget are both checked, as
    // the two have to agree.
    StartEditing(text, 9);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(text->GetEditCtrl()->GetSel(), (CHARRANGE{9, 11}));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(text->GetEditCtrl()->GetSel(), (CHARRANGE{9, 11}));
    EXPECT_EQ(Editor()->textCursor().selectedText(), QStringLiteral("ld"));
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(text->GetEditCtrl()->GetSel(), (CHARRANGE{0, 0}));
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(text->GetEditCtrl()->GetSel(), (CHARRANGE{0, 0}));
    Key(Qt::Key_End);
    EXPECT_EQ(text->GetEditCtrl()->GetSel(), (CHARRANGE{11, 11}));
    // Moving the caret and selecting are not edits and must leave no step behind.
    EXPECT_EQ(History().GetCount(), 0);
}

TEST_F(TextEditingTest, EachFormattingCommandIsOneNamedStep)
{
    // One row of the table: a label for the failure trace, the command to run on the fixture, and
    // the string id of the undo name it must leave.
    struct Case {
        const char* what;
        std::function<void(TextEditingTest&)> run;
        UINT nameId;
    };
    const Case cases[] = {
        {"Ctrl+E", [](TextEditingTest& t) { t.Key(Qt::Key_E, Qt::ControlModifier); }, 190},
        {"Ctrl+R", [](TextEditingTest& t) { t.Key(Qt::Key_R, Qt::ControlModifier); }, 190},
        {"Ctrl+M", [](TextEditingTest& t) { t.Key(Qt::Key_M, Qt::ControlModifier); }, 190},
        {"Ctrl+F", [](TextEditingTest& t) { t.Key(Qt::Key_F, Qt::ControlModifier); }, 190},
        {"Font", [](TextEditingTest& t) { t.Key(Qt::Key_D, Qt::ControlModifier); }, 190},
        {"Text Color",
         [](TextEditingTest& t) {
             // The shell supplies the chosen colour, so the command gets its answer without
             // opening a dialog.
             t.shell.colorChosen = true;
             t.shell.color = RGB(255, 255, 255);
             t.view->TextAction(CFolioView::kFormatTextColor)->trigger();
         },
         190},
        {"Ctrl+Space", [](TextEditingTest& t) { t.Key(Qt::Key_Space, Qt::ControlModifier); }, 190},
        {"Ctrl+Shift+A",
         [](TextEditingTest& t) { t.Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier); }, 188},
        {"Remove Link", [](TextEditingTest& t) { t.view->TextAction(CFolioView::kRemoveLink)->trigger(); },
         220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row starts on a fresh page with an empty history, so exactly one step after the
        // command proves that the command made one and no more.
        SetUp();
        StartEditing(text, 0);
        view->UpdateTextActions();
        // A caret alone is no target of the paragraph commands.
        EXPECT_FALSE(view->TextAction(CFolioView::kFormatCenterJustify)->isEnabled());
        // The range "lo world" contains the linked word, so the same selection serves the
        // formatting rows and also gives Remove Link something to remove.
        view->SetEditSel(3, 11);
        const QByteArray r0 = Record(*text);
        view->UpdateTextActions();
        EXPECT_TRUE(view->TextAction(CFolioView::kFormatCenterJustify)->isEnabled());
        c.run(*this);
        ASSERT_EQ(History().GetCount(), 1);
        EXPECT_EQ(History().GetUndoName(), LoadString(c.nameId));
        const QByteArray r1 = Record(*text);
        // Guards the two comparisons below: if the command had changed nothing, undo and redo
        // would match their records without proving anything.
        EXPECT_NE(r1, r0);
        view->OnEditUndo();
        EXPECT_RECORD(Record(*text), r0);
        view->OnEditRedo();
        EXPECT_RECORD(Record(*text), r1);
        TearDown();
    }
    // The last pass ended torn down, so the fixture is built once more for the TearDown that the
    // framework runs after the test.
    SetUp();
}

TEST_F(TextEditingTest, WhiteTextShowsAsTheDingyWhite)
{
    StartEditing(text, 0);
    view->SetEditSel(0, 5);
    shell.colorChosen = true;
    shell.color = RGB(255, 255, 255);
    view->OnFormatTextColor();
    CHARFORMAT cf;
    cf.dwMask = CFM_COLOR;
    text->GetEditCtrl()->GetCharFormat(0, 5, cf);
    // Pure white is stored one level darker in each channel, and the HTML name for that value is
    // still "white". A light colour such as (250, 250, 100) passes through the clamp unchanged.
    EXPECT_EQ(cf.crTextColor, RGB(254, 254, 254));
    EXPECT_EQ(CHTMLColor(cf.crTextColor).GetHTMLText(), QStringLiteral("white"));
    EXPECT_EQ(CTextObject::ClampToDingyWhite(RGB(250, 250, 100)), RGB(250, 250, 100));
}

TEST_F(TextEditingTest, FirstLineIndentTogglesWithControl)
{
    StartEditing(text, 0);
    view->SetEditSel(0, 5);
    // Reads the paragraph format afresh from the object's control on each call, so the checks see
    // the state after the latest key press.
    auto indent = [&] {
        PARAFORMAT pf;
        text->GetEditCtrl()->GetParaFormat(pf);
        return pf.dxStartIndent;
    };
    Key(Qt::Key_M, Qt::ControlModifier);
    EXPECT_GT(indent(), 0);
    Key(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(indent(), 0);
    // Switching the indent off again is an edit of its own; it does not take back the first step.
    EXPECT_EQ(History().GetCount(), 2);
}

// Formatting selected objects must work without opening an editor on them. The change to both is a
// single step, so one undo has to restore both records.
TEST_F(TextEditingTest, TwoSelectedObjectsFormatAsOneGroup)
{
    CTextObject* second = AddText(CRect(40, 120, 240, 152), QStringLiteral("Second text"));
    const QByteArray a0 = Record(*text);
    const QByteArray b0 = Record(*second);
    // Passing false starts a new selection and true adds to it, so both objects are selected in
    // the end.
    view->Select(text, false);
    view->Select(second, true);
    view->UpdateTextActions();
    ASSERT_TRUE(view->TextAction(CFolioView::kFormatCenterJustify)->isEnabled());
    view->TextAction(CFolioView::kFormatCenterJustify)->trigger();
    ASSERT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), LoadString(190));
    EXPECT_FALSE(text->IsEditing());
    EXPECT_FALSE(second->IsEditing());
    PARAFORMAT pf;
    // A range of 0 to -1 selects the whole text, so the alignment read next is that of the text
    // and not of a leftover caret.
    second->GetEditCtrl()->SetSel(0, -1);
    second->GetEditCtrl()->GetParaFormat(pf);
    EXPECT_EQ(pf.wAlignment, PFA_CENTER);
    view->OnEditUndo();
    EXPECT_RECORD(Record(*text), a0);
    EXPECT_RECORD(Record(*second), b0);

    // Upper case of several objects, and Remove Link, as one step each.
    view->Select(text, false);
    view->Select(second, true);
    view->OnTextUpperCase();
    EXPECT_EQ(History().GetUndoName(), LoadString(194));
    EXPECT_EQ(Text(*second), QStringLiteral("SECOND TEXT"));
    view->OnRemoveLink();
    EXPECT_EQ(History().GetUndoName(), LoadString(220));
    EXPECT_EQ(text->GetLinkMgr()->GetCount(), 0);
    // Takes back only the link removal. The upper case step beneath it stays in force, which is
    // why the returning link reads "WORLD".
    view->OnEditUndo();
    EXPECT_EQ(LinkedWords(*text), QStringList{"WORLD"});
}

TEST_F(TextEditingTest, CutAndPasteKeepLinksAndLeaveTheClipboardAlone)
{
    StartEditing(text, 0);
    // Cutting "Hello " moves the link from 6..11 to 0..5. Pasting at 0 then inserts right at the
    // link's start, and the inserted text must push the link back to 6..11 instead of becoming
    // part of it.
    view->SetEditSel(0, 6);
    const QByteArray r0 = Record(*text);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(*text), QStringLiteral("world"));
    EXPECT_EQ(History().GetUndoName(), LoadString(184));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Hello "));
    view->SetEditSel(0, 0);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(*text), QStringLiteral("Hello world"));
    EXPECT_EQ(History().GetUndoName(), LoadString(183));
    EXPECT_EQ(LinkedWords(*text), QStringList{"world"});
    view->OnEditUndo();
    // The second undo takes back the cut, after the first has taken back the paste.
    view->OnEditUndo();
    EXPECT_RECORD(Record(*text), r0);

    // Rich text, plain text, HTML alone and a picture from another program.
    struct Case {
        const char* what;
        std::function<void(QMimeData&)> fill;
        QString inserted;
    };
    const Case cases[] = {
        {"rtf", [](QMimeData& m) { m.setData("text/rtf", "{\\rtf1\\ansi {\\b Big} }"); }, "Big"},
        {"plain", [](QMimeData& m) { m.setText("plain"); }, "plain"},
        {"html", [](QMimeData& m) { m.setHtml("<p><b>bold</b> web</p>"); }, "bold web"},
        {"picture",
         [](QMimeData& m) {
             QImage image(8, 6, QImage::Format_RGB32);
             image.fill(Qt::red);
             m.setImageData(image);
         },
         QString(QChar(0xFFFC))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto data = std::make_unique<QMimeData>();
        c.fill(*data);
        const QStringList formats = data->formats();
        // The clipboard takes ownership of the data, hence the release; the data must not be used
        // through the old pointer afterwards.
        QGuiApplication::clipboard()->setMimeData(data.release());
        // The formats are read back from the clipboard itself, so that the later check compares
        // like with like: pasting must neither replace nor convert what the other program put
        // there.
        const QStringList before = QGuiApplication::clipboard()->mimeData()->formats();
        view->SetEditSel(0, 0);
        const QByteArray before0 = Record(*text);
        view->OnEditPaste();
        EXPECT_TRUE(Text(*text).startsWith(c.inserted)) << Text(*text).toStdString();
        EXPECT_EQ(LinkedWords(*text), QStringList{"world"});
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), before);
        EXPECT_EQ(History().GetUndoName(), LoadString(183));
        // Returns the text to its state before the paste, so each row starts from the same "Hello
        // world" and its single link.
        view->OnEditUndo();
        EXPECT_RECORD(Record(*text), before0);
    }
}

TEST_F(TextEditingTest, AUrlPastedAsANewObjectLinksItsWholeText)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QStringLiteral("http://example.org/page.html"));
    data->setUrls({QUrl(QStringLiteral("http://example.org/page.html"))});
    QGuiApplication::clipboard()->setMimeData(data.release());
    // No editor is open here, so the paste makes a new object instead of inserting into the
    // existing text.
    view->OnEditPaste();
    ASSERT_EQ(doc->GetObjectList().size(), 2u);
    auto* pasted = static_cast<CTextObject*>(doc->GetObjectList().back().get());
    ASSERT_TRUE(pasted->IsTextObject());
    ASSERT_EQ(pasted->GetLinkMgr()->GetCount(), 1);
    EXPECT_EQ(LinkedWords(*pasted), QStringList{"http://example.org/page.html"});
    // The paste leaves two steps, one for the object and one for its link.
    ASSERT_EQ(History().GetCount(), 2);
    EXPECT_EQ(History().GetUndoName(), LoadString(13));
    // Undo, a new step that cuts the redo tail, and a further Undo on "Set Link": the
    // object that step refers to is still there.
    view->OnEditUndo();
    History().AddAction(std::make_unique<CAddObjectAction>(std::make_unique<CDrawRect>(CRect(0, 0, 10, 10)),
                                                           QStringLiteral("Add")),
                        true);
    view->OnEditUndo();
    EXPECT_EQ(History().GetRedoName(), QStringLiteral("Add"));
    // Works on an object whose own paste step was undone and then discarded. It is kept alive for
    // the "Set Link" step that still refers to it, which also makes the pointer valid on the next
    // line.
    view->OnEditUndo();
    EXPECT_EQ(pasted->GetLinkMgr()->GetCount(), 0);
    // Once the history lets go, nothing of it stays behind.
    History().Clear();
    // Objects held back for the history must be let go together with its last step; a count above
    // zero would mean one is still kept.
    EXPECT_EQ(DeferredHeldCount(), 0u);
}

TEST_F(TextEditingTest, AltDragMakesATextObjectReadyForTyping)
{
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards);
        SetUp();
        // Scrolled so that client and page coordinates differ: the corner (50, 60) in the window
        // is (50 + 30, 60 + 40) = (80, 100) on the page. The width stays 190 - 50 = 140.
        view->ScrollToPosition(CPoint(30, 40));
        const CPoint a(50, 60), b(190, 110);
        {
            // Alt counts as held for this block only, so it is released again before the letter is
            // typed below. Dragging from either corner must give the same rectangle.
            const CHeldKeys alt{Qt::Key_Alt};
            view->OnLButtonDown(mouse_keys::kLButton, backwards ? b : a);
            view->OnMouseMove(mouse_keys::kLButton, CPoint(120, 90));
            view->OnMouseMove(mouse_keys::kLButton, backwards ? a : b);
            view->OnLButtonUp(0, backwards ? a : b);
        }
        ASSERT_EQ(doc->GetObjectList().size(), 2u);
        auto* made = static_cast<CTextObject*>(doc->GetObjectList().back().get());
        EXPECT_EQ(made->GetPosition().TopLeft(), CPoint(80, 100));
        EXPECT_EQ(made->GetPosition().Width(), 140);
        EXPECT_EQ(History().GetUndoName(), LoadString(7));
        EXPECT_EQ(text->GetPosition(), CRect(40, 40, 240, 72)); // nothing moved
        ASSERT_EQ(Editor(), view->GetEditCtrl());
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(Editor()->Object(), made);
        QTest::keyClicks(Editor(), QStringLiteral("Q"));
        EXPECT_EQ(Text(*made), QStringLiteral("Q"));
        TearDown();
    }
    SetUp();
}

TEST_F(TextEditingTest, ImportingThreeFilesOfWhichOneIsUnreadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFile(dir.filePath("one.txt"), "first"));
    ASSERT_TRUE(WriteFile(dir.filePath("three.rtf"), "{\\rtf1\\ansi third}"));
    CFakeDialogs dialogs;
    dialogs.files = {dir.filePath("one.txt"), dir.filePath("missing.txt"), dir.filePath("three.rtf")};
    // Succeeds although one file is missing. The skipped file uses up no place in the cascade: the
    // third file lands one step of 20 units from the first, at (120, 220), and not two. Both new
    // objects share one step.
    EXPECT_TRUE(text_creation::ImportTextFiles(*view, CPoint(100, 200), true, dialogs));
    EXPECT_EQ(dialogs.filter, LoadString(39));
    ASSERT_EQ(doc->GetObjectList().size(), 3u);
    auto* first = static_cast<CTextObject*>(doc->GetObjectList()[1].get());
    auto* third = static_cast<CTextObject*>(doc->GetObjectList()[2].get());
    EXPECT_EQ(first->GetPosition().TopLeft(), CPoint(100, 200));
    EXPECT_EQ(third->GetPosition().TopLeft(), CPoint(120, 220));
    EXPECT_EQ(Text(*third), QStringLiteral("third"));
    EXPECT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), LoadString(8));
    // The cascade does not run on in a straight line for ever: 20 units a step would put index 12
    // at (240, 240).
    EXPECT_EQ(GetCascadePoint(CPoint(0, 0), 12), CPoint(40, 60));

    // The extension is matched without regard to case. A name without a dot, or with nothing after
    // it, is not a text file.
    for (const char* name : {"a.TXT", "b.Htm", "c.html", "d.rtf"})
        EXPECT_TRUE(text_creation::IsTextFileName(name)) << name;
    for (const char* name : {"noext", "dot.", "pic.png"})
        EXPECT_FALSE(text_creation::IsTextFileName(name)) << name;
}

TEST_F(TextEditingTest, TextFromFileAtThePageCornerIsUndoneWithTheShiftItCaused)
{
    // Insert > Text from File puts the text at the view's scroll position: (0, 0) lies in
    // the page's margins, so every object moves 18 units right and down.
    doc->SetAutoResize(true);
    // Auto resize was switched on above because the fixture turns it off, and the shift depends on
    // it. The existing text moves from (40, 40, 240, 72) to (58, 58, 258, 90) within the same step
    // as the insertion.
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFile(dir.filePath("one.txt"), "first"));
    CFakeDialogs dialogs;
    dialogs.files = {dir.filePath("one.txt")};
    ASSERT_TRUE(text_creation::ImportTextFiles(*view, CPoint(0, 0), true, dialogs));
    ASSERT_EQ(doc->GetObjectList().size(), 2u);
    EXPECT_EQ(doc->GetObjectList()[1]->GetPosition().TopLeft(), CPoint(18, 18));
    EXPECT_EQ(text->GetPosition(), CRect(58, 58, 258, 90));
    EXPECT_EQ(History().GetCount(), 1);
    // A single imported file gets the same undo name as a text object drawn with Alt, unlike the
    // import of several files.
    EXPECT_EQ(History().GetUndoName(), LoadString(7));

    view->OnEditUndo();
    ASSERT_EQ(doc->GetObjectList().size(), 1u);
    EXPECT_EQ(text->GetPosition(), CRect(40, 40, 240, 72)) << "back where it was";
    view->OnEditRedo();
    ASSERT_EQ(doc->GetObjectList().size(), 2u);
    EXPECT_EQ(text->GetPosition(), CRect(58, 58, 258, 90));
}

TEST_F(TextEditingTest, ATextMadeOrTypedBeyondThePageGrowsItAndStaysSelected)
{
    doc->SetAutoResize(true);
    const CSize before = doc->GetPageSize();
    // Starts 10 units beyond the right edge. For a page 800 wide that is x = 810, and the page
    // must grow to 810 + 200 + 36 = 1046.
    const CPoint at(before.cx + 10, 100);
    ASSERT_TRUE(text_creation::AddNewTextObject(*view, at, CSize(200, 32), true));
    auto* made = static_cast<CTextObject*>(doc->GetObjectList().back().get());
    EXPECT_EQ(doc->GetPageSize().cx, at.x + 200 + 2 * 18) << "the page holds it with its margin";
    EXPECT_TRUE(view->IsSelected(made));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->Object(), made);
    QTest::keyClicks(Editor(), QStringLiteral("Far out"));
    EXPECT_EQ(Text(*made), QStringLiteral("Far out"));
    EXPECT_TRUE(view->IsSelected(made)) << "the page size update keeps it selected";
    EXPECT_EQ(doc->ObjectAt(CPoint(at.x + 5, at.y + 5), false), made);

    // Lines typed past the page's bottom grow it too.
    const CSize tall = doc->GetPageSize();
    // Starts 60 units above the bottom, where an object 32 high still fits, so it is the typed
    // lines that carry it over the edge.
    ASSERT_TRUE(text_creation::AddNewTextObject(*view, CPoint(40, tall.cy - 60), CSize(200, 32), true));
    made = static_cast<CTextObject*>(doc->GetObjectList().back().get());
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(Editor(), Qt::Key_Return);
        QTest::keyClicks(Editor(), QStringLiteral("x"));
    }
    const CRect grown = made->GetBounds(false);
    // Makes sure that the typing really went past the old page; otherwise the size check that
    // follows could pass without any growth.
    ASSERT_GT(grown.bottom, tall.cy);
    EXPECT_GE(doc->GetPageSize().cy, grown.bottom + 18);
    EXPECT_TRUE(view->IsSelected(made));
}

// Draws a letter as one vertical stroke at x = 1 on white, so a test can find where it was placed
// by looking at a single pixel.
QImage Letter(int width, QRgb ink)
{
    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 2; y < 8; ++y)
        image.setPixel(1, y, ink);
    return image;
}

TEST_F(TextEditingTest, GraphicalAlphabetLaysTheLettersSideBySide)
{
    QTemporaryDir dir;
    ASSERT_TRUE(Letter(12, qRgb(200, 0, 0)).save(dir.filePath("H.bmp"), "BMP"));
    // The underscore marks the picture of the lower case letter. Its width differs from that of
    // the capital, so the width of the result shows which picture was used.
    ASSERT_TRUE(Letter(5, qRgb(0, 0, 200)).save(dir.filePath("_I.BMP"), "BMP")); // case differs
    ASSERT_TRUE(Letter(7, qRgb(0, 200, 0)).save(dir.filePath("I.bmp"), "BMP"));
    // "H" and "i" give 12 + 5 = 17; the space and digit at the end add nothing. A space between
    // letters is 7 wide here, the same as the picture of "I".
    EXPECT_EQ(text_creation::ComposeGraphicalAlphabet(dir.path(), "Hi 2").width(), 17);
    EXPECT_EQ(text_creation::ComposeGraphicalAlphabet(dir.path(), "H i").width(), 12 + 7 + 5);
    // A letter without a picture leaves a gap.
    const QImage gap = text_creation::ComposeGraphicalAlphabet(dir.path(), "HzH");
    EXPECT_EQ(gap.width(), 12 + 7 + 12);
    // The stroke of the second "H" lies 1 pixel into its picture, which begins after the first
    // letter (12) and the gap (7), so at x = 20.
    EXPECT_EQ(gap.pixel(12 + 7 + 1, 4), qRgb(200, 0, 0));
    EXPECT_TRUE(text_creation::ComposeGraphicalAlphabet(dir.path(), "12 !").isNull());

    CFakeDialogs dialogs;
    dialogs.message = QStringLiteral("Hi");
    EXPECT_TRUE(text_creation::AddGraphicalAlphabetText(*view, CPoint(10, 20), dir.path(), dialogs));
    EXPECT_EQ(History().GetUndoName(), LoadString(142));
    // The object takes the picture's size: 17 wide and 10 high from (10, 20).
    EXPECT_EQ(doc->GetObjectList().back()->GetPosition(), CRect(10, 20, 27, 30));
    dialogs.message = QStringLiteral("42");
    // A message without a single letter gives no picture, so nothing is added and the call reports
    // failure.
    EXPECT_FALSE(text_creation::AddGraphicalAlphabetText(*view, CPoint(10, 20), dir.path(), dialogs));
}

} // namespace

namespace {

// The page under the object, as the window shows it.
QImage Grab(CFolioView& view, const QRect& area)
{
    // Grabbing a widget also draws its child widgets, so an open editor appears in the picture.
    // Converting to one fixed format lets the comparisons depend on the pixels alone.
    return view.viewport()->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

void SaveShot(const QImage& image, const char* name)
{
    // Pictures are written only when the variable names a folder, which must already exist because
    // saving does not create it. The result of saving does not affect the test.
    const QString folder = qEnvironmentVariable("LATTICA_SAVE_SHOTS");
    if (!folder.isEmpty())
        image.save(folder + "/" + name);
}

TEST_F(TextEditingTest, TheEditorShowsTheTextWhereTheObjectDrewIt)
{
    view->SetEditSel(0, 0);
    // A fill other than white makes the background count in the comparison, so an editor that
    // painted its own would show up.
    text->SetFillColor(RGB(255, 255, 200));
    text->SetPlainText(QStringLiteral("Hello world, edited in place\rand a second line"), nullptr);
    text->RequestResize();
    // The height has to be final before the area is worked out from it below.
    text->FitHeightToText(nullptr);
    doc->UpdateAllViews(nullptr, view_hint::kPageSize, nullptr);
    // Inside the object's highlight frame, which the editor covers.
    const QRect area(42, 42, 196, text->GetPosition().Height() - 4);
    const QImage before = Grab(*view, area);
    SaveShot(view->viewport()->grab().toImage(), "text-before.png");

    StartEditing(text, 0);
    // A visible caret would make the pictures differ although the text sits in the right place.
    Editor()->setCursorWidth(0); // the caret off
    const QImage during = Grab(*view, area);
    EXPECT_EQ(during, before);
    view->SetEditSel(6, 11);
    Editor()->setCursorWidth(1);
    SaveShot(view->viewport()->grab().toImage(), "text-during.png");

    Key(Qt::Key_E, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ControlModifier); // bold from the fake font dialog
    Editor()->setCursorWidth(0);
    // Clears the selection, whose highlight would otherwise be in the picture taken next.
    view->SetEditSel(0, 0);
    const QImage formatted = Grab(*view, area);
    // Shows that the formatting is visible at all, so the match after editing ends says something
    // about the formatted text.
    EXPECT_NE(formatted, before);
    view->EndTextEditing();
    view->viewport()->repaint();
    const QImage after = Grab(*view, area);
    EXPECT_EQ(after, formatted);
    SaveShot(view->viewport()->grab().toImage(), "text-after.png");
}

} // namespace

TEST(GraphicalAlphabetDlg, TakesAtMostFiftyCharacters)
{
    CGraphicalAlphabetDlg dialog;
    // One character more than the limit is typed, so the last one has to be dropped.
    QTest::keyClicks(dialog.MessageEdit(), QString(51, u'a'));
    EXPECT_EQ(dialog.Message().size(), 50);
}

namespace {

TEST_F(TextEditingTest, TypingKeepsTheCaretInSight)
{
    CTextObject* low = AddText(CRect(40, 700, 240, 732), QStringLiteral("Far down"));
    doc->UpdateAllViews(nullptr, view_hint::kPageSize, nullptr);
    StartEditing(low, 8);
    // Opening the editor does not scroll, even though the text at y = 700 lies below a window 300
    // high. Only the typing brings the caret into sight.
    EXPECT_EQ(view->GetScrollPosition().y, 0);
    QTest::keyClicks(Editor(), QStringLiteral("!"));
    const CSize client = view->GetClientSize();
    // The "!" makes the text nine characters long, so index 9 is the caret's place behind it.
    const int caretY = low->GetPosition().top + low->GetEditCtrl()->PosFromChar(9).y;
    // A quarter of the client area below the top.
    EXPECT_EQ(view->GetScrollPosition().y,
              std::min(caretY - client.cy / 4, view->verticalScrollBar()->maximum()));
    CRect shown = low->GetPosition();
    // Converted after the scrolling, so this checks that the open editor moved along with its
    // object.
    view->DocToClient(shown);
    EXPECT_EQ(Editor()->geometry().topLeft(), QPoint(shown.left, shown.top));
}

} // namespace

namespace {

TEST_F(TextEditingTest, AnObjectUndoneWhileEditedComesBackDisplayed)
{
    {
        const CHeldKeys alt{Qt::Key_Alt};
        view->OnLButtonDown(mouse_keys::kLButton, CPoint(50, 150));
        view->OnMouseMove(mouse_keys::kLButton, CPoint(200, 180));
        view->OnLButtonUp(0, CPoint(200, 180));
    }
    auto* made = static_cast<CTextObject*>(doc->GetObjectList().back().get());
    QTest::keyClicks(Editor(), QStringLiteral("Back"));
    view->OnEditUndo(); // the typing
    view->OnEditUndo(); // the new object
    // The object is off the page but still held by the step that can be redone, so its pointer
    // remains good for the checks below.
    EXPECT_EQ(doc->IndexOf(made), -1);
    view->OnEditRedo();
    ASSERT_EQ(doc->IndexOf(made), 1);
    EXPECT_FALSE(made->IsEditing());
    EXPECT_EQ(view->GetEditCtrl(), nullptr);
    // The typing was recorded as a step of its own, so it takes a second redo to bring the text
    // back, without an editor being open.
    view->OnEditRedo();
    EXPECT_EQ(Text(*made), QStringLiteral("Back"));
}

} // namespace

namespace {

TEST_F(TextEditingTest, SelectingATextObjectWithTheMouseArmsItsKeys)
{
    QAction* center = view->TextAction(CFolioView::kFormatCenterJustify);
    // Ctrl+E is the frame's accelerator, routed here; a second binding would be ambiguous.
    EXPECT_TRUE(center->shortcut().isEmpty());
    EXPECT_FALSE(center->isEnabled());
    CPoint at(100, 50);
    view->DocToClient(at);
    view->OnLButtonDown(mouse_keys::kLButton, at);
    view->OnLButtonUp(0, at);
    // The click alone has to switch the command on: the test does not ask the view to update its
    // actions.
    EXPECT_TRUE(center->isEnabled());
    EXPECT_TRUE(view->TextAction(CFolioView::kFormatTextBackColor)->isEnabled());
    EXPECT_FALSE(view->TextAction(CFolioView::kTextLineStart)
                     ->isEnabled()); // Home is the page's while no text is edited
}

} // namespace

namespace {

TEST_F(TextEditingTest, DroppedLinksGoOnTheEditedSelectionOrOverTheWholeText)
{
    const CPoint onText(100, 50);
    CLinkTransferData drop(QStringLiteral("Home"), QStringLiteral("https://example.org/"), QString());

    // Not being edited: one link over the whole text replaces its links.
    EXPECT_TRUE(view->DropLink(drop, onText));
    EXPECT_EQ(LinkedWords(*text), QStringList{"Hello world"});
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Set Link"));
    History().Undo();
    EXPECT_EQ(LinkedWords(*text), QStringList{"world"});

    // Being edited: the link goes onto the selection only.
    StartEditing(text, 0);
    // Selects "Hello", which has no link yet, so the new link stands beside the one on "world"
    // instead of replacing it.
    view->SetEditSel(0, 5);
    EXPECT_TRUE(view->DropLink(drop, onText));
    EXPECT_EQ(LinkedWords(*text), (QStringList{"Hello", "world"}));
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Insert HyperLink"));
    EXPECT_TRUE(view->IsEditingText(text));
    // The history is called directly here and not through the view's undo command, so editing is
    // ended first.
    view->EndTextEditing();
    History().Undo();
    EXPECT_EQ(LinkedWords(*text), QStringList{"world"});
}

TEST_F(TextEditingTest, ALinkDraggedOverTheViewKeepsTheSelectionTheTextHadWhenItCame)
{
    const auto link =
        CLinkTransferData(QStringLiteral("Home"), QStringLiteral("https://example.org/"), QString())
            .MakeMimeData();
    StartEditing(text, 0);
    view->SetEditSel(0, 3);
    // Entering with the drag is the moment at which the selection 0..3 is remembered. The drop
    // must link "Hel" although only a caret at 1 is left by then.
    view->OnDragEnter(link.get(), 0, CPoint(100, 50));
    // The drag over the text moved the caret into that selection.
    view->SetEditSel(1, 1);
    view->OnDrop(link.get(), kDropEffectCopy, CPoint(100, 50));
    EXPECT_EQ(LinkedWords(*text), (QStringList{"Hel", "world"}));
}

// On the bare page the link becomes a new text object of its title, 200 x 32 at the drop
// point, linked over its whole text and selected alone; Undo takes the link, then the object.
TEST_F(TextEditingTest, ALinkOnTheBarePageMakesALinkedTextObject)
{
    const CPoint bare(300, 400);
    ASSERT_EQ(doc->ObjectAt(bare, false), nullptr);
    CLinkTransferData drop(QStringLiteral("Home page"), QStringLiteral("https://example.org/"), QString());
    const size_t before = doc->GetObjectList().size();
    EXPECT_TRUE(view->DropLink(drop, bare));
    ASSERT_EQ(doc->GetObjectList().size(), before + 1);
    // A point 10 units inside the expected object, which covers 300 to 500 across and starts at y
    // = 400.
    auto* made = dynamic_cast<CTextObject*>(doc->ObjectAt(CPoint(310, 410), false));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetPosition().TopLeft(), bare);
    EXPECT_EQ(made->GetPosition().Width(), 200);
    EXPECT_EQ(Text(*made), QStringLiteral("Home page"));
    EXPECT_EQ(LinkedWords(*made), QStringList{"Home page"});
    EXPECT_EQ(made->GetContentProps().GetCategory(), kContentText);
    EXPECT_TRUE(view->Selection().IsSelected(made));
    EXPECT_EQ(view->Selection().GetList().items.size(), 1u);
    EXPECT_FALSE(view->IsEditingText(made));
    History().Undo();
    History().Undo();
    EXPECT_EQ(doc->GetObjectList().size(), before);
}

// A link without a title has nothing to show on the bare page: no empty linked text.
TEST_F(TextEditingTest, ALinkWithAnEmptyTitleAddsNoTextObject)
{
    const CPoint bare(300, 400);
    ASSERT_EQ(doc->ObjectAt(bare, false), nullptr);
    CLinkTransferData drop(QString(), QStringLiteral("https://example.org/"), QStringLiteral("about"));
    const size_t before = doc->GetObjectList().size();
    const int steps = History().GetCount();
    // Refused as a whole, although the address is there: no object is added and the history gets
    // no step.
    EXPECT_FALSE(view->DropLink(drop, bare));
    EXPECT_EQ(doc->GetObjectList().size(), before);
    EXPECT_EQ(History().GetCount(), steps);

    CTextObject empty(CRect(0, 0, 200, 32));
    // An empty text is refused before an edit control is made; the first real text creates it.
    EXPECT_FALSE(empty.SetPlainText(QString(), nullptr));
    EXPECT_EQ(empty.GetEditCtrl(), nullptr);
    EXPECT_TRUE(empty.SetPlainText(QStringLiteral("x"), nullptr));
    EXPECT_NE(empty.GetEditCtrl(), nullptr);
}

} // namespace

namespace {

TEST_F(TextEditingTest, WhileTextIsEditedTheEditMenuShowsItsTextForms)
{
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("Loop.wav"));
    // The length is given explicitly because the header contains zero bytes, at the first of which
    // a plain string conversion would stop: 8 bytes of chunk head, then "WAVE" and "fmt ".
    ASSERT_TRUE(WriteFile(wav, QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)));
    auto sound = std::make_unique<CSoundObject>();
    ASSERT_TRUE(sound->LoadFromFile(wav));
    doc->GetBackground().SetSound(std::move(sound));
    // Emptied so that the enabled Paste command further down cannot be owed to leftover content.
    QGuiApplication::clipboard()->clear();
    // Pairs an update handler with the string ids of its menu text for objects and for edited
    // text.
    struct SMenu {
        void (CFolioView::*update)(QAction&) const;
        UINT objectText;
        UINT textText;
    };
    const SMenu menus[] = {{&CFolioView::OnUpdateEditCopy, 35, 31},
                           {&CFolioView::OnUpdateEditCut, 36, 32},
                           {&CFolioView::OnUpdateEditPaste, 38, 33},
                           {&CFolioView::OnUpdateEditClear, 37, 34}};
    // Each call uses a new action, so the text and the enabled state come from this one update and
    // not from an earlier one.
    const auto shown = [this](void (CFolioView::*update)(QAction&) const) {
        auto action = std::make_unique<QAction>();
        (view.get()->*update)(*action);
        return action;
    };
    view->DeselectAll();
    for (const SMenu& m : menus)
        EXPECT_EQ(shown(m.update)->text(), LoadString(m.objectText));
    EXPECT_TRUE(shown(&CFolioView::OnUpdateObjectRemoveSound)->isEnabled()) << "the page has a sound";

    StartEditing(text, 3);
    for (const SMenu& m : menus)
        EXPECT_EQ(shown(m.update)->text(), LoadString(m.textText));
    EXPECT_TRUE(shown(&CFolioView::OnUpdateEditPaste)->isEnabled()) << "even with an empty clipboard";
    EXPECT_FALSE(shown(&CFolioView::OnUpdateEditCut)->isEnabled()) << "only a caret";
    EXPECT_FALSE(shown(&CFolioView::OnUpdateObjectRemoveSound)->isEnabled()) << "not while text is edited";
    view->SetEditSel(0, 5);
    EXPECT_TRUE(shown(&CFolioView::OnUpdateEditCut)->isEnabled());
    EXPECT_TRUE(shown(&CFolioView::OnUpdateEditClear)->isEnabled());
}

TEST_F(TextEditingTest, TheMouseOverTheEditedTextGetsItsOwnHints)
{
    // Remembers the last status text, which the fixture's shell is not asked for.
    class CPromptShell : public CFakeEditorShell {
      public:
        void SetStatusPrompt(const QString& text) override { prompt = text; }
        QString prompt;
    } prompts;
    services::InstallEditorShell(&prompts);
    StartEditing(text, 3);
    const auto hover = [this] {
        // No button is down, so the move counts as hovering. The same point is used both times,
        // which leaves the selection as the only difference between the two prompts.
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 8), Editor()->viewport()->mapToGlobal(QPointF(10, 8)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Editor()->viewport(), &move);
    };
    hover();
    EXPECT_EQ(prompts.prompt, LoadString(1047));
    view->SetEditSel(0, 5);
    hover();
    EXPECT_EQ(prompts.prompt, LoadString(1046));
    // The recording shell is local to this test, so the fixture's own is put back before it goes
    // out of scope.
    services::InstallEditorShell(&shell);
}

TEST_F(TextEditingTest, PastedTextIsLaidOutBeforeItIsSelected)
{
    // Too tall for its one line, as a gallery's text item may be.
    CTextObject* tall = AddText(CRect(300, 300, 500, 400), QStringLiteral("One line"));
    tall->SetContentProps(CContentProps(kContentText, 0));
    view->Select(tall, false);
    view->OnEditCopy();
    view->OnEditPaste();
    ASSERT_EQ(doc->GetObjectList().size(), 3u);
    auto* pasted = dynamic_cast<CTextObject*>(doc->GetObjectList().back().get());
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, tall);
    EXPECT_NE(pasted->GetEditCtrl(), nullptr) << "its text is live";
    // The pasted text must have been turned from its stored form into a live control, without the
    // object being put into editing.
    EXPECT_FALSE(pasted->HasStoredText());
    EXPECT_FALSE(pasted->IsEditing());
    EXPECT_TRUE(view->IsSelected(pasted));
    EXPECT_EQ(view->GetEditCtrl(), nullptr);
    // The height the text takes once laid out.
    view->ActivateTextEdit(tall);
    view->EndTextEditing();
    // Proves that the layout really shrank the object from 100, so equal bounds cannot come from
    // two objects that were both left as they were.
    EXPECT_LT(tall->GetBounds(false).Height(), 100);
    EXPECT_EQ(pasted->GetBounds(false), tall->GetBounds(false));
    QGuiApplication::clipboard()->clear();
}

} // namespace
