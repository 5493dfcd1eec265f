// The dialogs of special gallery items, offscreen: their texts and controls, the colour
// buttons painting the swatches, and the answers they give. Each is grabbed to a PNG in
// the temporary folder for a look.
#include "documents/ui/SpecialItemDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace special_items;

namespace {

// Shows the widget first, so that its layout is settled before it is grabbed. The PNG goes to the
// system's temporary folder under the given name, replacing one from an earlier run, and the
// result of save is not checked, so no test outcome depends on it.
QString Shot(QWidget& widget, const QString& name)
{
    widget.show();
    const QString path = QDir::temp().filePath(name + QStringLiteral(".png"));
    widget.grab().save(path);
    return path;
}

// Gathers the captions a user can read, from children at any depth. They come back as the widgets
// store them, so expected texts must include the "&" of a shortcut key and the blanks at either
// end.
QStringList Texts(const QWidget& widget)
{
    QStringList texts;
    for (const QGroupBox* group : widget.findChildren<QGroupBox*>())
        texts << group->title();
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : widget.findChildren<QAbstractButton*>())
        texts << button->text();
    return texts;
}

// Grabs the widget as painted and reads its middle pixel. The alpha bits are forced on because
// qRgb() yields an opaque value, and the comparison is of the whole number.
QRgb Centre(QWidget& widget)
{
    return widget.grab().toImage().pixel(widget.width() / 2, widget.height() / 2) | 0xFF000000u;
}

// Answers every colour question with one colour.
ColorChooser Always(COLORREF color)
{
    // The colour is captured by value, since the lambda outlives this call. Returning true reports
    // the question as answered.
    return [color](QWidget*, COLORREF& out) {
        out = color;
        return true;
    };
}

TEST(SpecialItemDialogs, EmailAndPrompt)
{
    CEmailAddressDlg email;
    EXPECT_TRUE(email.windowTitle().isEmpty());
    const QStringList texts = Texts(email);
    EXPECT_TRUE(texts.contains(" &Enter Your Email Address "));
    EXPECT_TRUE(
        texts.contains("Type an email address below. This can be your email address or any other address. "));
    email.AddressEdit()->setText("me@example.org");
    EXPECT_EQ(email.GetAddress(), "me@example.org");
    Shot(email, "EmailAddressDlg");

    CHTMLPromptDlg prompt("Visitor Counter", "Type the name shown on the counter:");
    EXPECT_EQ(prompt.windowTitle(), "Visitor Counter");
    // Fatal, because the following checks dereference the label.
    ASSERT_NE(prompt.findChild<QLabel*>("static1259"), nullptr);
    EXPECT_EQ(prompt.findChild<QLabel*>("static1259")->text(), "Type the name shown on the counter:");
    // A QLabel guesses by default whether its text is rich text. With plain text fixed, a prompt
    // containing "<b>" shows those characters as they are.
    EXPECT_EQ(prompt.findChild<QLabel*>("static1259")->textFormat(), Qt::PlainText);
    prompt.UserEdit()->setText("Ann");
    EXPECT_EQ(prompt.GetUserText(), "Ann");
    Shot(prompt, "HTMLPromptDlg");
}

TEST(SpecialItemDialogs, CoolTextLayouts)
{
    struct SCase {
        CoolTextKind kind;
        const char* name;
        const char* group;
        const char* instruction;
        const char* background;
        // True for a layout that has the third swatch, "swatch1257". In the table this is Tracker
        // alone.
        bool highlight;
    };
    const char* scrolled =
        "Type the text to be scrolled. For multiple lines, enter a line then press Enter.  Press OK "
        "when done.";
    const SCase cases[] = {
        {CoolTextKind::Scroll, "CoolText338", " Text To &Scroll ", scrolled, "&Background Color", false},
        {CoolTextKind::Tracker, "CoolText339", " Te&xt ", scrolled, "&Background Color", true},
        {CoolTextKind::CoalesceMulti, "CoolText340", " Text To Coale&sce ",
         "Type the text to be coalesced. For multiple lines, type a line then press Enter.  Press OK when "
         "done.",
         "&Background Color", false},
        {CoolTextKind::Coalesce, "CoolText341", " Text To Coale&sce ",
         "Type the text to be coalesced. Press OK when done.", "Background Color", false},
    };
    for (const SCase& c : cases) {
        SCoolTextAnswers start;
        // The two starting colours differ, so a swatch showing the other's colour is noticed.
        start.background = RGB(255, 255, 0);
        start.textColor = RGB(200, 0, 0);
        CCoolTextDlg dialog(c.kind, start, Always(RGB(0, 0, 255)));
        EXPECT_EQ(dialog.windowTitle(), "Cool Text Effects");
        const QStringList texts = Texts(dialog);
        EXPECT_TRUE(texts.contains(c.group)) << c.name;
        EXPECT_TRUE(texts.contains(" Colors ")) << c.name;
        EXPECT_TRUE(texts.contains(c.instruction)) << c.name;
        EXPECT_TRUE(texts.contains(c.background)) << c.name;
        EXPECT_EQ(dialog.findChild<CColorSwatch*>("swatch1257") != nullptr, c.highlight) << c.name;
        dialog.TextEdit()->setPlainText("One\nTwo");
        Shot(dialog, c.name);
        // COLORREF keeps red in the low byte and QRgb keeps it in bits 16 to 23. RGB(255, 255, 0)
        // is 0x00FFFF but must be painted as qRgb(255, 255, 0), so a missing conversion would show
        // cyan here.
        EXPECT_EQ(Centre(*dialog.findChild<CColorSwatch*>("swatch1252")), qRgb(255, 255, 0));
        EXPECT_EQ(Centre(*dialog.findChild<CColorSwatch*>("swatch1253")), qRgb(200, 0, 0));
        // The click asks the chooser, which answers blue. The text colour must take it, while the
        // background stays yellow, which proves the button is tied to the right colour.
        dialog.findChild<QPushButton*>("button1254")->click();
        const SCoolTextAnswers answers = dialog.GetAnswers();
        EXPECT_EQ(answers.text, "One\nTwo");
        EXPECT_EQ(answers.textColor, RGB(0, 0, 255));
        EXPECT_EQ(answers.background, RGB(255, 255, 0));
    }
}

} // namespace
