// Commands of the page view over selected objects: Check Spelling over several text
// objects is one run (one dialog, one summary, Ignore All and Change All for the whole
// run, one undo step); Format > Font changes only what the user changed in the dialog;
// Link Info of a picture's link shows the default texts of a link without title or
// description. The spelling dialog stopped in the second object is grabbed into the
// temporary folder (lattica-spelling-run.png).
#include "editor/ui/FolioView.h"

#include "EditorShellFake.h"
#include "documents/FolioDoc.h"
#include "editor/ActivePageView.h"
#include "editor/UndoManager.h"
#include "objects/GraphicObject.h"
#include "objects/HyperLink.h"
#include "platform/StringTable.h"
#include "support/TestSupport.h"
#include "text/RichTextEngine.h"
#include "text/SpellCheckHook.h"
#include "text/SpellChecker.h"
#include "text/TextObject.h"
#include "text/TextServices.h"
#include "text/ui/FOFontDialog.h"
#include "text/ui/SpellCheckDlg.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Keeps the texts a link description is shown with, in the order they are passed, instead of
// opening a window. Errors are swallowed, so a test using this shell does not notice them.
class CRecordingTextShell : public text_services::ITextShell {
  public:
    void ShowError(const QString&) override {}
    void ShowLinkDescription(const QString& a, const QString& b, const QString& c) override
    {
        shown.push_back({a, b, c});
    }
    std::vector<QStringList> shown;
};

// Gives each test a document with an active view on it, and routes the global services to the
// fixture's own objects. A test selects objects in the view, calls a command handler directly and
// then reads the texts, the history or the recorded messages.
class PageCommandRunTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CUndoManager::InstallAsPageHistory();
        doc = std::make_unique<CFolioDoc>();
        doc->SetAutoResize(false);
        doc->SetPageSize(800, 900);
        view = std::make_unique<CFolioView>(doc.get());
        view->resize(400, 300);
        view->OnInitialUpdate();
        view->OnActivateView(true);
        // The finder reads the view at the time of the call. Finder and shells refer to members of
        // the fixture, so TearDown has to uninstall them all.
        services::InstallActivePageViewFinder([this] { return view.get(); });
        services::InstallEditorShell(&shell);
        text_services::InstallShell(&textShell);
    }
    void TearDown() override
    {
        // The spelling hook is set by the derived fixture, which has no TearDown of its own. Its
        // closure refers to that fixture and must not outlive it.
        text_services::InstallSpellCheck({});
        text_services::InstallShell(nullptr);
        services::InstallEditorShell(nullptr);
        services::InstallActivePageViewFinder({});
        // The view was built on the document's pointer, so it goes first.
        view.reset();
        doc.reset();
    }

    CTextObject* AddText(const CRect& rect, const QString& content)
    {
        auto object = std::make_unique<CTextObject>(rect);
        object->SetDocument(doc.get());
        // The object needs its edit control before text can be set and later read back through
        // GetEditCtrl. The document owns the object afterwards; the returned pointer is for
        // looking at it.
        object->CreateEditControl(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), nullptr);
        object->SetPlainText(content, nullptr);
        CTextObject* raw = object.get();
        doc->AddObject(std::move(object));
        return raw;
    }

    std::unique_ptr<CFolioDoc> doc;
    std::unique_ptr<CFolioView> view;
    CFakeEditorShell shell;
    CRecordingTextShell textShell;
};

// The spelling dialog over a small dictionary of its own, answered by the test.
class SpellingRunTest : public PageCommandRunTest {
  protected:
    void SetUp() override
    {
        PageCommandRunTest::SetUp();
        ASSERT_TRUE(
            WriteFile(dir.filePath(QStringLiteral("t.aff")), "SET UTF-8\nTRY esianrtolcdugmfphbyvkw\n"));
        // The first line of the word list is the number of words that follow. With these six words
        // known, each test can tell exactly where the run will stop: zorp, blah and catt are
        // unknown.
        ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("t.dic")), "6\nthe\ncat\nsat\na\nand\nmat\n"));
        checker = std::make_unique<CSpellChecker>(dir.filePath(QStringLiteral("t.aff")),
                                                  dir.filePath(QStringLiteral("t.dic")),
                                                  dir.filePath(QStringLiteral("userdic.dic")));
        // Replaces the modal dialog: the dialog lives on the stack, answer presses its buttons,
        // and it is destroyed when the hook returns. A test must set answer before it starts the
        // command, because calling an empty std::function throws. Summaries are collected here
        // instead of being shown in a message box.
        text_services::InstallSpellCheck([this](QWidget* parent, const std::vector<CTextObject*>& texts,
                                                const text_services::BeforeSpellingChange& before) {
            ++dialogs;
            CSpellCheckDlg dialog(*checker, texts, before, parent);
            dialog.SetShowSummary([this](QWidget*, const QString& s) { summaries.append(s); });
            dialog.show();
            answer(dialog);
        });
    }

    static void Click(CSpellCheckDlg& d, int id) { d.Button(id)->click(); }
    static void Type(CSpellCheckDlg& d, const QString& replacement)
    {
        d.ReplacementEdit()->setText(replacement);
        // QLineEdit::setText emits textChanged but not textEdited, which Qt reserves for input by
        // the user. It is emitted by hand so that the dialog treats the replacement as typed.
        emit d.ReplacementEdit()->textEdited(replacement);
    }

    QTemporaryDir dir;
    std::unique_ptr<CSpellChecker> checker;
    std::function<void(CSpellCheckDlg&)> answer;
    int dialogs = 0;
    QStringList summaries;
};

TEST_F(SpellingRunTest, TwoSelectedObjectsAreOneRunWithOneSummaryAndOneStep)
{
    CTextObject* first = AddText(CRect(40, 40, 240, 72), QStringLiteral("the zorp sat"));
    CTextObject* second = AddText(CRect(40, 120, 240, 152), QStringLiteral("a zorp and blah"));
    view->Select(first, false);
    // With true the object joins the selection; false, as above, starts a new one.
    view->Select(second, true);
    QStringList stops;
    answer = [&](CSpellCheckDlg& d) {
        Click(d, CSpellCheckDlg::kStart);
        stops << d.WordEdit()->text();
        // Ignore All in the first object holds in the second.
        Click(d, CSpellCheckDlg::kIgnoreAll);
        stops << d.WordEdit()->text();
        // A picture is written only if the environment variable names a folder, so a normal run
        // leaves no file behind.
        if (const QByteArray folder = qgetenv("LATTICA_SAVE_SHOTS"); !folder.isEmpty())
            EXPECT_TRUE(d.grab().save(QString::fromLocal8Bit(folder) + "/spelling-run.png"));
        Type(d, QStringLiteral("mat"));
        Click(d, CSpellCheckDlg::kChange);
        EXPECT_EQ(d.GetState(), CSpellCheckDlg::kFinished);
    };
    view->OnCheckSpelling();
    EXPECT_EQ(dialogs, 1);
    // Two stops for three unknown words: the zorp in the second object is passed over after Ignore
    // All in the first. The summary accordingly counts 2 errors, zorp once and blah, and 1 changed
    // word.
    EXPECT_EQ(stops, (QStringList{"zorp", "blah"}));
    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries.front(),
              QStringLiteral("The spelling check is complete.\r\n2 text objects checked, 2 "
                             "errors detected, 1 words changed."));
    EXPECT_EQ(second->GetEditCtrl()->GetText(), QStringLiteral("a zorp and mat"));
    CUndoManager& history = *CUndoManager::Of(*doc);
    // One step for the whole run, named from the string table. Undoing it brings back blah in the
    // second object.
    ASSERT_EQ(history.GetCount(), 1);
    EXPECT_EQ(history.GetUndoName(), LoadString(61726));
    view->OnEditUndo();
    EXPECT_EQ(second->GetEditCtrl()->GetText(), QStringLiteral("a zorp and blah"));
}

TEST_F(SpellingRunTest, ChangeAllHoldsForTheRunAndDoneEndsIt)
{
    CTextObject* first = AddText(CRect(40, 40, 240, 72), QStringLiteral("the catt"));
    CTextObject* second = AddText(CRect(40, 120, 240, 152), QStringLiteral("a catt and blah"));
    CTextObject* third = AddText(CRect(40, 200, 240, 232), QStringLiteral("zorp"));
    // The first object starts a new selection and the other two are added to it.
    for (CTextObject* t : {first, second, third})
        view->Select(t, t != first);
    answer = [&](CSpellCheckDlg& d) {
        Click(d, CSpellCheckDlg::kStart);
        Type(d, QStringLiteral("cat"));
        Click(d, CSpellCheckDlg::kChangeAll);
        // The second "catt" was changed on the way; the run stops at "blah".
        EXPECT_EQ(d.WordEdit()->text(), QStringLiteral("blah"));
        // Done ends the run at "blah", before the third object is reached. No summary is shown,
        // but the words already changed stay changed and are recorded.
        Click(d, CSpellCheckDlg::kDone);
    };
    view->OnCheckSpelling();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(summaries.isEmpty());
    EXPECT_EQ(first->GetEditCtrl()->GetText(), QStringLiteral("the cat"));
    EXPECT_EQ(second->GetEditCtrl()->GetText(), QStringLiteral("a cat and blah"));
    EXPECT_EQ(third->GetEditCtrl()->GetText(), QStringLiteral("zorp"));
    ASSERT_EQ(CUndoManager::Of(*doc)->GetCount(), 1);
    // Change All touched two objects, and a single Undo has to restore both of them.
    view->OnEditUndo();
    EXPECT_EQ(first->GetEditCtrl()->GetText(), QStringLiteral("the catt"));
    EXPECT_EQ(second->GetEditCtrl()->GetText(), QStringLiteral("a catt and blah"));
}

TEST_F(SpellingRunTest, OneObjectIsCountedInTheMessageAsItIs)
{
    CTextObject* only = AddText(CRect(40, 40, 240, 72), QStringLiteral("the cat"));
    view->Select(only, false);
    answer = [](CSpellCheckDlg& d) { Click(d, CSpellCheckDlg::kStart); };
    view->OnCheckSpelling();
    ASSERT_EQ(summaries.size(), 1);
    // The message keeps its plural for a count of 1. A run that changes nothing still shows its
    // summary but leaves the history empty.
    EXPECT_EQ(summaries.front(),
              QStringLiteral("The spelling check is complete.\r\n1 text objects checked, 0 "
                             "errors detected, 0 words changed."));
    EXPECT_EQ(CUndoManager::Of(*doc)->GetCount(), 0);
}

// A text in two faces, one run bold, the other italic, given a new size in the dialog:
// both runs take the size and keep their faces and styles.
TEST_F(PageCommandRunTest, ANewSizeKeepsEachRunsFaceAndStyle)
{
    CTextObject* text = AddText(CRect(40, 40, 340, 72), QStringLiteral("Hello world"));
    CRichTextEngine& engine = *text->GetEditCtrl();
    // Formats a range through the engine directly, which adds no step to the page's history; the
    // final count of 1 therefore belongs to the dialog alone. The mask names the attributes to
    // set, so an effect whose mask bit is set but whose effect bit is not is switched off.
    const auto format = [&](int from, int to, const QString& face, DWORD effects) {
        CHARFORMAT cf;
        cf.dwMask = CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_SIZE;
        cf.szFaceName = face;
        cf.dwEffects = effects;
        cf.yHeight = PointsToTwips(12);
        engine.SetSel(from, to);
        engine.SetSelectionCharFormat(cf);
    };
    format(0, 6, QStringLiteral("Arial"), CFE_BOLD);
    format(6, 11, QStringLiteral("Times New Roman"), CFE_ITALIC);
    // Collapses the selection to an empty one, so that no run is left selected: the command has to
    // work on the whole object.
    engine.SetSel(0, 0);
    view->Select(text, false);

    QString opened;
    CFontDialogService dialog([&opened](CFOFontDialog& d) {
        // The text has two faces, so the dialog opens with no face selected. That missing choice
        // is what must later leave both faces alone, because only the size was entered.
        opened = d.FaceList()->currentItem() ? d.FaceList()->currentItem()->text() : QStringLiteral("(none)");
        d.SizeBox()->setEditText(QStringLiteral("20"));
        return int(QDialog::Accepted);
    });
    text_services::InstallFontDialog(&dialog);
    view->OnFormatFont();
    // The service is a local object, so it is uninstalled before the test can return.
    text_services::InstallFontDialog(nullptr);
    EXPECT_EQ(opened, QStringLiteral("(none)"));

    const auto run = [&](int from, int to) {
        CHARFORMAT cf;
        engine.SetSel(from, to);
        engine.GetSelectionCharFormat(cf);
        return cf;
    };
    // Five characters, without the space, lie within the first run. The size is now 20 points,
    // which is 400 twips at 20 twips to the point, up from 240.
    const CHARFORMAT hello = run(0, 5);
    EXPECT_EQ(hello.szFaceName, QStringLiteral("Arial"));
    EXPECT_EQ(hello.yHeight, PointsToTwips(20));
    // Masked to bold and italic, so other effect bits cannot disturb the comparison. Each run must
    // have kept its own style and must not have taken on the other's.
    EXPECT_EQ(hello.dwEffects & (CFE_BOLD | CFE_ITALIC), DWORD(CFE_BOLD));
    const CHARFORMAT world = run(6, 11);
    EXPECT_EQ(world.szFaceName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(world.yHeight, PointsToTwips(20));
    EXPECT_EQ(world.dwEffects & (CFE_BOLD | CFE_ITALIC), DWORD(CFE_ITALIC));
    EXPECT_EQ(CUndoManager::Of(*doc)->GetCount(), 1);
}

// Link Info of a selected picture: a link without title or description shows strings 179
// and 174 around its target, as a text link does; a link's own texts are shown as they are.
TEST_F(PageCommandRunTest, LinkInfoOfAPictureShowsTheDefaultTexts)
{
    struct SCase {
        const char* title;
        const char* description;
        QStringList shown;
    };
    const SCase cases[] = {
        {"", "", {LoadString(179), "http://example.com/", LoadString(174)}},
        {"Home", "", {"Home", "http://example.com/", LoadString(174)}},
        {"", "Our shop", {LoadString(179), "http://example.com/", "Our shop"}},
    };
    // Pins the two default texts themselves. The table above uses the same LoadString calls, so it
    // would not notice a wrong string on its own.
    ASSERT_EQ(LoadString(179), QStringLiteral("This hyperlink..."));
    ASSERT_EQ(LoadString(174), QStringLiteral("This is a hyperlink"));
    for (const SCase& c : cases) {
        auto picture = std::make_unique<CGraphicObject>();
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_EQ(picture->SetFromBitmap(image), CGraphicObject::kSuccess);
        auto link = std::make_unique<CHyperLink>();
        link->SetURL(QStringLiteral("http://example.com/"));
        link->SetTitle(QString::fromUtf8(c.title));
        link->SetDescription(QString::fromUtf8(c.description));
        picture->SetLink(std::move(link));
        CGraphicObject* raw = picture.get();
        doc->AddObject(std::move(picture));
        // Pictures of earlier rows stay on the page. A new selection for each row makes the
        // command work on the latest one, and the cleared record leaves exactly one message to
        // check.
        view->Select(raw, false);
        textShell.shown.clear();
        view->OnLinkInfo();
        ASSERT_EQ(textShell.shown.size(), 1u) << c.title << c.description;
        EXPECT_EQ(textShell.shown.front(), c.shown);
    }
}

} // namespace
