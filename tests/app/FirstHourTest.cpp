// The program as a new user meets it, started as the user starts it: every accelerator
// pressed as a key while a text is edited reaches its command, and none is ambiguous;
// Ctrl+E centres a selected text, Ctrl+B and Ctrl+I reach the edited text; hiding the page
// list keeps the active page; deleting a maximised page leaves the next one maximised; five
// fonts dragged from the Text gallery make five texts, each in editing and taking typed
// keys. Also run on a real X display (tools/check_under_xvfb.sh).
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/ui/PageListBar.h"
#include "documents/FolioDoc.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "gallery/GalleryItems.h"
#include "gallery/ui/CellPane.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"
#include "text/TextServices.h"
#include "text/ui/TextEditControl.h"

#include <QApplication>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <algorithm>
#include <map>

using namespace app_test;
using namespace app_commands;

namespace {

// Every line the program logs through Qt while it lives.
class CMessageLog {
  public:
    CMessageLog()
    {
        s_log = this;
        m_previous = qInstallMessageHandler(&CMessageLog::Handle);
    }
    ~CMessageLog()
    {
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    CMessageLog(const CMessageLog&) = delete;
    CMessageLog& operator=(const CMessageLog&) = delete;

    QStringList Matching(const QString& part) const { return lines.filter(part); }
    QStringList lines;

  private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s_log)
            s_log->lines.append(text);
        if (s_log && s_log->m_previous)
            s_log->m_previous(type, context, text);
    }
    static inline CMessageLog* s_log = nullptr;
    QtMessageHandler m_previous = nullptr;
};

class FirstHourTest : public AppTest {
  protected:
    // A new site, its page window shown and active, a text object on the page.
    void StartWithPage()
    {
        ASSERT_TRUE(Start());
        Frame().resize(1024, 768);
        Frame().show();
        QApplication::setActiveWindow(&Frame());
        Frame().RunCommand(kFileNew);
        Settle();
        view = Frame().GetActiveFolioView();
        ASSERT_NE(view, nullptr);
        page = view->GetDocument();
        auto object = std::make_unique<CTextObject>(CRect(40, 40, 240, 72));
        object->SetDocument(page);
        object->CreateEditControl(view, 40, 40, 200, 32, nullptr);
        object->SetPlainText(QStringLiteral("Hello world"), nullptr);
        text = object.get();
        page->AddObject(std::move(object));
        Settle();
    }
    void EditAllOfTheText()
    {
        view->ActivateTextEdit(text);
        ASSERT_NE(view->GetEditCtrl(), nullptr);
        view->SetEditSel(0, -1);
        view->GetEditCtrl()->setFocus();
        Settle();
        Frame().UpdateCommandUI();
    }
    WORD Alignment()
    {
        PARAFORMAT pf;
        text->GetEditCtrl()->GetParaFormat(pf);
        return pf.wAlignment;
    }
    bool Bold(int from, int to)
    {
        CHARFORMAT cf;
        text->GetEditCtrl()->GetCharFormat(from, to, cf);
        return (cf.dwEffects & CFE_BOLD) != 0;
    }
    bool Italic(int from, int to)
    {
        CHARFORMAT cf;
        text->GetEditCtrl()->GetCharFormat(from, to, cf);
        return (cf.dwEffects & CFE_ITALIC) != 0;
    }
    // The key as the user presses it, to the widget with the keyboard focus.
    static void Press(QKeyCombination key)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }

    CMessageLog messages;
    CFolioView* view = nullptr;
    CFolioDoc* page = nullptr;
    CTextObject* text = nullptr;
};

TEST_F(FirstHourTest, EveryAcceleratorReachesItsCommandWhileTextIsEditedAndNoneIsAmbiguous)
{
    StartWithPage();
    EditAllOfTheText();
    ASSERT_EQ(QApplication::focusWidget(), view->GetEditCtrl());

    // Every command is taken where routing asks first, so each key's command is seen and
    // none runs (Ctrl+Q would end the run).
    std::vector<UINT> reached;
    std::map<UINT, SCommandHandler> spies;
    for (const SAccelerator& a : Accelerators())
        spies[a.id] = {[&reached, id = a.id] { reached.push_back(id); }, {}};
    Frame().SetFormatToolbarRoute([&spies](UINT id) -> const SCommandHandler* {
        const auto it = spies.find(id);
        return it == spies.end() ? nullptr : &it->second;
    });
    Frame().UpdateCommandUI();
    for (const SAccelerator& a : Accelerators()) {
        reached.clear();
        view->GetEditCtrl()->setFocus();
        Press(a.key);
        EXPECT_EQ(reached, std::vector<UINT>{a.id}) << QKeySequence(a.key).toString().toStdString();
    }
    Frame().SetFormatToolbarRoute({});
    EXPECT_EQ(messages.Matching(QStringLiteral("Ambiguous")), QStringList());
}

TEST_F(FirstHourTest, TextKeysWorkBeforeAnyMenuWasOpened)
{
    StartWithPage();

    // Ctrl+E, Ctrl+R, Ctrl+L on the selected (not edited) text object: its whole text.
    CPoint at(100, 50);
    view->DocToClient(at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at.ToQPoint());
    Settle();
    ASSERT_TRUE(view->IsSelected(text));
    ASSERT_FALSE(text->IsEditing());
    Press(Qt::CTRL | Qt::Key_E);
    EXPECT_EQ(Alignment(), PFA_CENTER);
    EXPECT_EQ(CUndoManager::Of(*page)->GetUndoName(), QStringLiteral("Text Style Change"));
    Press(Qt::CTRL | Qt::Key_R);
    EXPECT_EQ(Alignment(), PFA_RIGHT);
    Press(Qt::CTRL | Qt::Key_L);
    EXPECT_EQ(Alignment(), PFA_LEFT);

    // In the edited text: bold and italic on the selection, centring of its paragraph.
    EditAllOfTheText();
    view->SetEditSel(0, 5);
    Settle();
    Frame().UpdateCommandUI();
    Press(Qt::CTRL | Qt::Key_B);
    EXPECT_TRUE(Bold(0, 5));
    EXPECT_FALSE(Bold(6, 11));
    Press(Qt::CTRL | Qt::Key_I);
    EXPECT_TRUE(Italic(0, 5));
    Press(Qt::CTRL | Qt::Key_E);
    EXPECT_EQ(Alignment(), PFA_CENTER);
    EXPECT_TRUE(text->IsEditing());
    // Ctrl+D asks for the font of the selection.
    struct CCountingFontDialog : text_services::IFontDialog {
        bool Run(CTextFormat&, QWidget*) override { return ++runs, false; }
        int runs = 0;
    } fonts;
    text_services::IFontDialog* frameFonts = text_services::FontDialog();
    text_services::InstallFontDialog(&fonts);
    Frame().UpdateCommandUI();
    Press(Qt::CTRL | Qt::Key_D);
    text_services::InstallFontDialog(frameFonts);
    EXPECT_EQ(fonts.runs, 1);
    // Typing still goes into the text.
    QTest::keyClicks(view->GetEditCtrl(), QStringLiteral("Oh "));
    EXPECT_TRUE(text->GetEditCtrl()->GetText().contains(QStringLiteral("Oh ")));

    for (QMenu* menu : Frame().findChildren<QMenu*>())
        EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(messages.Matching(QStringLiteral("Ambiguous")), QStringList());
}

TEST_F(FirstHourTest, HidingThePageListKeepsTheActivePage)
{
    StartWithPage();
    Frame().RunCommand(kNewPage);
    Settle();
    ASSERT_EQ(Frame().GetWebSiteDoc().GetPageCount(), 2);
    CFolioDoc* second = Frame().GetActiveFolioView()->GetDocument();
    ASSERT_NE(second, page);
    // The second page picked in the list: the focus is the list's. Left to itself, the
    // focus would go on to the first page's window when the list hides.
    auto* list = Frame().PageListBar().List();
    const QRect row = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    Settle();
    ASSERT_EQ(Frame().GetActiveFolioView()->GetDocument(), second);
    ASSERT_TRUE(list->hasFocus());

    Press(Qt::ALT | Qt::Key_P);
    Settle();
    EXPECT_FALSE(Frame().PageListBar().IsBarShown());
    ASSERT_NE(Frame().GetActiveFolioView(), nullptr);
    EXPECT_EQ(Frame().GetActiveFolioView()->GetDocument(), second);
    EXPECT_TRUE(Frame().GetActiveFolioView()->hasFocus());
    Press(Qt::ALT | Qt::Key_P);
    Settle();
    EXPECT_TRUE(Frame().PageListBar().IsBarShown());
    EXPECT_EQ(Frame().GetActiveFolioView()->GetDocument(), second);
}

TEST_F(FirstHourTest, DeletingAMaximisedPageLeavesTheNextOneMaximisedAsClosingItDoes)
{
    StartWithPage();
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "deleted" : "closed");
        Frame().RunCommand(kNewPage);
        Settle();
        std::vector<CChildFrame*> windows = Frame().PageWindows();
        ASSERT_EQ(windows.size(), 2u);
        CChildFrame* second = windows.back();
        ASSERT_EQ(Frame().MdiArea()->activeSubWindow(), second);
        second->showMaximized();
        Settle();
        if (deleting) {
            dialogs.Answer(QMessageBox::Ok);
            Frame().RunCommand(kDeletePage);
        } else {
            second->close();
        }
        Settle();
        ASSERT_EQ(Frame().PageWindows().size(), 1u);
        CChildFrame* first = Frame().PageWindows().front();
        EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), first);
        EXPECT_TRUE(first->isMaximized());
        EXPECT_EQ(Frame().GetActiveFolioView()->GetDocument(), page) << "the page kept its view";
        EXPECT_EQ(Frame().GetActiveFolioView(), view);
        first->showNormal();
        Settle();
    }
}

// The Text gallery as the user drags from it: the button goes down on a font's sample and
// the drag ends over the page.
using FirstHourGalleryTest = BuiltContentTest;

TEST_F(FirstHourGalleryTest, AFontDraggedFromTheTextGalleryMakesATextInEditingThatTakesTypedKeys)
{
    ASSERT_TRUE(StartShown());
    QApplication::setActiveWindow(&Frame());
    Frame().RunCommand(kFileNew);
    Settle();
    CFolioView* view = Frame().GetActiveFolioView();
    ASSERT_NE(view, nullptr);
    CFolioDoc* page = view->GetDocument();
    const int tab = FindTab(QStringLiteral("Text"));
    ASSERT_GE(tab, 0);
    Bar().Tabs().SelectTab(tab);
    Settle();

    // The cells on show, left to right: the decorative fonts' folder, then the fonts.
    std::vector<QWidget*> cells;
    for (QWidget* widget : Bar().findChildren<QWidget*>())
        if (dynamic_cast<CWhiteStatic*>(widget) && widget->isVisible())
            cells.push_back(widget);
    std::sort(cells.begin(), cells.end(), [](QWidget* a, QWidget* b) {
        return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
    });
    ASSERT_GE(cells.size(), 6u);

    // Five drags, one after the other, each where the last one's text is not.
    for (int drag = 0; drag < 5; ++drag) {
        SCOPED_TRACE(drag);
        QWidget* font = cells[static_cast<std::size_t>(drag) + 1];
        const std::size_t before = page->GetObjectList().size();
        CDragOntoView drop(*view->viewport(), QPoint(60 + 20 * drag, 40 + 40 * drag));
        QTest::mousePress(font, Qt::LeftButton, Qt::NoModifier, font->rect().center());
        QTest::mouseRelease(font, Qt::LeftButton, Qt::NoModifier, font->rect().center());
        Settle();
        ASSERT_EQ(drop.drags, 1);
        ASSERT_EQ(page->GetObjectList().size(), before + 1) << "one text object per drag";
        auto* text = dynamic_cast<CTextObject*>(page->GetObjectList().back().get());
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(view->IsSelected(text));
        EXPECT_TRUE(text->IsEditing());
        EXPECT_EQ(CUndoManager::Of(*page)->GetUndoName(), QStringLiteral("Add text object"));
        ASSERT_NE(view->GetEditCtrl(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), view->GetEditCtrl()) << "the caret is where the user types";
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typed"));
        EXPECT_EQ(text->GetEditCtrl()->GetText(), QStringLiteral("Typed"));
    }
}

} // namespace
