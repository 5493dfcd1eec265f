// The toolbars and the status bar of the main window, with a stand-in for the text of the
// active page view.
#include "AppTestSupport.h"
#include "app/AppCommands.h"
#include "app/ui/PageListBar.h"
#include "app/ui/ToolBars.h"
#include "text/FontCatalog.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>

namespace {

using namespace app_test;
using namespace app_commands;

// The selection's format, and what was applied to it.
class CFakeText : public ITextFormatSeam {
  public:
    bool GetSelectionFormat(SSelectionFormat& format) override
    {
        // The mask is the caller's request, so it survives the copy of the whole structure.
        const int mask = format.mask;
        format = current;
        format.mask = mask;
        return true;
    }
    // Applying only records: the current format stays as it was, so a test must change it by hand
    // to play the effect of a command.
    void ApplyToSelection(const SSelectionFormat& format) override { applied.push_back(format); }
    std::vector<SFontEntry> FontNames() override
    {
        // Three names, so a count of 3 in the box shows that the list came from here.
        return {{"Arial", Qt::black}, {"Courier New", Qt::darkBlue}, {"Times New Roman", Qt::darkRed}};
    }

    // The three style attributes start in three different states: 1 is on, 0 is off and 2 is
    // mixed. A state of 1 for face or size means one value for the whole selection.
    SSelectionFormat current = [] {
        SSelectionFormat f;
        f.bold = 1;
        f.italic = 0;
        f.underline = 2;
        f.faceState = 1;
        f.face = "Arial";
        f.sizeState = 1;
        f.size = 12;
        return f;
    }();
    std::vector<SSelectionFormat> applied;
};

// Tests that need text call StartWithText, which puts the fake behind the format toolbar; the
// others call Start alone and see the toolbar with no page text.
class ToolBarTest : public AppTest {
  protected:
    void StartWithText()
    {
        ASSERT_TRUE(Start());
        Frame().show();
        // Qt gives the focus and window shortcuts only to the active window, and the key tests
        // depend on both.
        QApplication::setActiveWindow(&Frame());
        // The seam goes in before the update, which is what fills the boxes and buttons from it.
        Format().SetSeam(&text);
        Frame().UpdateCommandUI();
    }
    void TearDown() override
    {
        // The toolbar was given a plain pointer to the fixture's fake, so it is taken back while
        // the frame still exists. The checks cover a test whose start failed.
        if (app && app->GetMainFrame())
            Format().SetSeam(nullptr);
        AppTest::TearDown();
    }
    CFormatToolBar& Format() { return Frame().FormatToolBar(); }
    QToolButton* Button(CMyToolBar& bar, UINT id)
    {
        // Null when the bar has no such button or shows it as another kind of widget.
        return qobject_cast<QToolButton*>(bar.widgetForAction(bar.ButtonAction(id)));
    }
    CFakeText text;
};

TEST(PlainMenuTextTest, KeysMnemonicsAndDialogDotsGo)
{
    // The text is cut at the tab, the ampersand goes and so do the dots at the end, two or three
    // of them: "&Open...\tCtrl+O" becomes "Open".
    const std::pair<const char*, const char*> cases[] = {
        {"&Open...\tCtrl+O", "Open"},
        {"Text &Background Color..", "Text Background Color"},
        {"Move &Forward\tAlt+=", "Move Forward"},
        {"Bring Forward", "Bring Forward"},
        {"&Debug", "Debug"},
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ(PlainMenuText(text), words) << text;
}

TEST_F(ToolBarTest, ButtonsInResourceOrderWithTheirTips)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().MainToolBar().ButtonOrder(),
              toolbar_resources::Buttons(toolbar_resources::kMainToolBar));
    // The two boxes lead, each followed by a 0, an entry without a button; the resource's own list
    // comes after them.
    std::vector<UINT> format = {CFormatToolBar::kNameBoxId, 0, CFormatToolBar::kSizeBoxId, 0};
    for (UINT id : toolbar_resources::Buttons(toolbar_resources::kFormatToolBar))
        format.push_back(id);
    EXPECT_EQ(Format().ButtonOrder(), format);
    EXPECT_EQ(Frame().MainToolBar().windowTitle(), "Main Toolbar");
    EXPECT_EQ(Format().windowTitle(), "Text Format Toolbar");

    const std::pair<UINT, const char*> tips[] = {
        {57635, "Cut"},
        {57634, "Copy"},
        {57643, "Undo"},
        {32780, "Send to Back"},
        {32808, "Move Backward"},
        {33001, "Play Sounds"},
        {32989, "Preview Web Site"},
        {32970, "Left Justify"},
        {33029, "Text Color"},
        {33026, "Bold"},
    };
    for (const auto& [id, tip] : tips) {
        EXPECT_EQ(toolbar_resources::ToolTip(id), tip) << id;
        // A null action from the format toolbar means the button belongs to the main one. The cast
        // gives both branches the same reference type.
        CMyToolBar& bar =
            Format().ButtonAction(id) ? static_cast<CMyToolBar&>(Format()) : Frame().MainToolBar();
        ASSERT_NE(bar.ButtonAction(id), nullptr) << id;
        EXPECT_EQ(bar.ButtonAction(id)->toolTip(), tip) << id;
    }
    // Every button of the three toolbars has its picture.
    for (UINT resource : {toolbar_resources::kMainToolBar, toolbar_resources::kPreviewToolBar,
                          toolbar_resources::kFormatToolBar})
        for (UINT id : toolbar_resources::Buttons(resource))
            if (id)
                EXPECT_FALSE(toolbar_resources::Icon(id).pixmap(20, 20).isNull()) << id;
}

TEST_F(ToolBarTest, WithoutTheTextTheFormatToolbarIsDisabled)
{
    // No page is opened and no seam is set, so there is no text to format.
    ASSERT_TRUE(Start());
    Frame().UpdateCommandUI();
    for (UINT id : {33026u, 33027u, 33028u}) {
        EXPECT_FALSE(Frame().Action(id)->isEnabled()) << id;
        EXPECT_FALSE(Format().ButtonAction(id)->isEnabled()) << id;
    }
    EXPECT_FALSE(Format().NameBox()->isEnabled());
    EXPECT_FALSE(Format().SizeBox()->isEnabled());
    // The names come from the font catalogue even while there is no text to format.
    EXPECT_EQ(Format().NameBox()->count(), CFontCatalog::Instance().GetCount());
}

TEST_F(ToolBarTest, TheBoxesShowTheSelection)
{
    StartWithText();
    EXPECT_EQ(Format().NameBox()->currentText(), "Arial");
    EXPECT_EQ(Format().NameBox()->count(), 3);
    EXPECT_EQ(Format().SizeBox()->currentText(), "12");
    EXPECT_EQ(Format().SizeBox()->count(), 16);
    // Three characters make 999 the largest size that can be typed.
    EXPECT_EQ(Format().SizeBox()->lineEdit()->maxLength(), 3);
    // A size not in the list shows as text; a mixed face selects nothing.
    text.current.size = 13;
    // A state of 2 is mixed, so the face name still held in the format must not be shown.
    text.current.faceState = 2;
    Frame().UpdateCommandUI();
    EXPECT_EQ(Format().SizeBox()->currentText(), "13");
    EXPECT_EQ(Format().SizeBox()->currentIndex(), -1);
    EXPECT_EQ(Format().NameBox()->currentIndex(), -1);
    EXPECT_TRUE(Format().NameBox()->isEnabled());
    // The style buttons: checked for on, enabled unless unset.
    EXPECT_TRUE(Format().ButtonAction(33026)->isChecked());
    EXPECT_FALSE(Format().ButtonAction(33027)->isChecked());
    // Mixed counts as not checked, yet the button stays enabled; only the unset value -1 disables
    // it.
    EXPECT_FALSE(Format().ButtonAction(33028)->isChecked()); // mixed
    EXPECT_TRUE(Format().ButtonAction(33028)->isEnabled());
}

// Return applies the number at the start of the text: leading blanks are skipped and reading stops
// at the first other character, so "12x" gives 12. Text without a number, and values of 0 or less,
// apply nothing.
TEST_F(ToolBarTest, TypedSizes)
{
    StartWithText();
    struct Case {
        const char* typed;
        int applied; // 0: nothing
    } cases[] = {
        {"13", 13}, {"abc", 0}, {"-5", 0},   {" 12", 12},  {"\t9", 9},
        {"0", 0},   {"", 0},    {"12x", 12}, {"999", 999},
    };
    QLineEdit* edit = Format().SizeBox()->lineEdit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        text.applied.clear();
        // An update leaves the box alone only while it has the focus; without it the typed text
        // could be replaced by the selection's size.
        edit->setFocus();
        edit->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        if (c.applied == 0) {
            EXPECT_TRUE(text.applied.empty());
        } else {
            // Exactly one, so a size applied on Return and then again on leaving the box would
            // fail.
            ASSERT_EQ(text.applied.size(), 1u);
            EXPECT_EQ(text.applied[0].mask, SSelectionFormat::kSize);
            EXPECT_EQ(text.applied[0].sizeState, 1);
            EXPECT_EQ(text.applied[0].size, c.applied);
        }
    }
    // Typed text never becomes an item.
    EXPECT_EQ(Format().SizeBox()->count(), 16);
}

// The command sends the opposite of the selection's state, 1 giving 0 and 0 giving 1. The fake
// does not change by itself, so the key and the button ask for the same value.
TEST_F(ToolBarTest, BoldByKeyAndByButtonTurnsBoldTextOff)
{
    StartWithText();
    QTest::keyClick(&Frame(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(text.applied.size(), 1u);
    EXPECT_EQ(text.applied[0].mask, SSelectionFormat::kBold);
    EXPECT_EQ(text.applied[0].bold, 0);

    Frame().UpdateCommandUI();
    QToolButton* bold = Button(Format(), 33026);
    ASSERT_NE(bold, nullptr);
    ASSERT_TRUE(bold->isChecked());
    QTest::mouseClick(bold, Qt::LeftButton);
    ASSERT_EQ(text.applied.size(), 2u);
    EXPECT_EQ(text.applied[1].bold, 0);

    // Plain text: both turn it on; Italic and Underline likewise.
    text.current.bold = 0;
    // A click flips a checkable button by itself; each update sets it back from the selection
    // before the next press.
    Frame().UpdateCommandUI();
    QTest::keyClick(&Frame(), Qt::Key_B, Qt::ControlModifier);
    Frame().UpdateCommandUI();
    QTest::mouseClick(bold, Qt::LeftButton);
    Frame().UpdateCommandUI();
    QTest::keyClick(&Frame(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(text.applied.size(), 5u);
    // Entries 0 and 1 are from the bold text above; 2 is the key, 3 the button and 4 the Italic
    // key.
    EXPECT_EQ(text.applied[2].bold, 1);
    EXPECT_EQ(text.applied[3].bold, 1);
    EXPECT_EQ(text.applied[4].mask, SSelectionFormat::kItalic);
    EXPECT_EQ(text.applied[4].italic, 1);

    // An unset attribute: the button is disabled and the key does nothing.
    text.current.underline = -1;
    Frame().UpdateCommandUI();
    text.applied.clear();
    // Running the command directly, without the button, shows that the command itself does nothing
    // for an unset attribute.
    Frame().RunCommand(CFormatToolBar::kUnderline);
    EXPECT_TRUE(text.applied.empty());
}

TEST_F(ToolBarTest, EscapeRevertsTabAppliesAndMovesOn)
{
    StartWithText();
    QLineEdit* edit = Format().SizeBox()->lineEdit();
    edit->setFocus();
    edit->setText("30");
    // The idle update leaves a box with the focus alone.
    text.current.size = 14;
    Frame().UpdateCommandUI();
    EXPECT_EQ(edit->text(), "30");
    QTest::keyClick(edit, Qt::Key_Escape);
    // Escape reads the selection afresh: 14, not the 12 the box showed before the typing began.
    EXPECT_EQ(edit->text(), "14");
    EXPECT_TRUE(text.applied.empty());

    edit->setText("20");
    // Tab both applies the pending size and hands the focus to the name box.
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_EQ(text.applied.size(), 1u);
    EXPECT_EQ(text.applied[0].size, 20);
    EXPECT_TRUE(Format().NameBox()->hasFocus());

    // Changing the index alone applies nothing. Escape drops this choice, and the total of two at
    // the end, 20 and Courier New, shows that it never went out.
    Format().NameBox()->setCurrentIndex(2);
    QTest::keyClick(Format().NameBox(), Qt::Key_Escape);
    EXPECT_EQ(Format().NameBox()->currentText(), "Arial");
    // Down opens the list; Escape closes it and shows the selection's face again.
    Format().NameBox()->setFocus();
    QTest::keyClick(Format().NameBox(), Qt::Key_Down);
    EXPECT_TRUE(Format().NameBox()->view()->isVisible());
    Format().NameBox()->hidePopup();
    Format().NameBox()->setCurrentIndex(1);
    QTest::keyClick(Format().NameBox(), Qt::Key_Return);
    ASSERT_EQ(text.applied.size(), 2u);
    EXPECT_EQ(text.applied[1].mask, SSelectionFormat::kFace);
    EXPECT_EQ(text.applied[1].face, "Courier New");
}

TEST_F(ToolBarTest, ViewCommandsHideAndShowTheToolbars)
{
    ASSERT_TRUE(Start());
    Frame().show();
    QApplication::setActiveWindow(&Frame());
    EXPECT_EQ(Frame().Action(kMainToolbar)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_T));
    QTest::keyClick(&Frame(), Qt::Key_T, Qt::AltModifier);
    // Hidden is asked of the bar itself, so the answer does not depend on whether the window
    // around it is visible.
    EXPECT_TRUE(Frame().MainToolBar().isHidden());
    Frame().RunCommand(kViewFormatToolbar);
    // The check mark follows the bar only after an update.
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Format().isHidden());
    EXPECT_FALSE(Frame().Action(kViewFormatToolbar)->isChecked());
    Frame().RunCommand(kViewFormatToolbar);
    Frame().RunCommand(kMainToolbar);
    EXPECT_FALSE(Format().isHidden());
    EXPECT_FALSE(Frame().MainToolBar().isHidden());
}

TEST_F(ToolBarTest, StatusBarPanes)
{
    ASSERT_TRUE(Start());
    CMyStatusBar& status = Frame().StatusBar();
    // Offscreen the lock keys cannot be read: the indicators stay blank.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(status.IndicatorText(i), "");
    status.SetAddressText("http://example.com/");
    EXPECT_EQ(status.AddressText(), "http://example.com/");

    // A bar's prompt goes when the mouse enters the window area's background.
    Frame().SetPrompt("Press this to hide the Page List.");
    // One event on the stack serves all three sends, as sendEvent is synchronous and does not take
    // ownership.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(Frame().MdiArea()->viewport(), &enter);
    EXPECT_EQ(Frame().Prompt(), "");
    // Over a page view it stays.
    Frame().RunCommand(kFileNew);
    Settle();
    Frame().SetPrompt("kept");
    QApplication::sendEvent(Frame().GetActiveView(true), &enter);
    EXPECT_EQ(Frame().Prompt(), "kept");
    // The window around the page view, unlike the view itself, clears the prompt.
    QApplication::sendEvent(Frame().PageWindows().front(), &enter);
    EXPECT_EQ(Frame().Prompt(), "");
}

} // namespace
