// The page-free part of special gallery items: the keyword test, server fragments,
// the modification date text, and the applet code of slide shows and text effects,
// checked as whole golden blocks.
#include "documents/SpecialItems.h"

#include "documents/FolioDoc.h"
#include "imaging/LeadBitmap.h"
#include "objects/HTMLObject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>

using namespace special_items;

namespace {

// Runs each keyword and value through the test and compares the pair that comes back. The output
// columns of a refused keyword are not looked at.
TEST(SpecialKeywords, WholeWordsOfTheList)
{
    struct SCase {
        const char* keyword;
        const char* value;
        bool special;
        const char* outKeyword;
        const char* outValue;
        // Expected value of carriesObject. MODDATE is the one special keyword in the table for
        // which it is false.
        bool carries;
    };
    // DATE and TIME come back as ADDONLYONEOBJ with the original keyword as the value, so the "X"
    // given with TIME is lost, while SERVER keeps its "HITS". SHOW is only the end of SLIDESHOW
    // and must be refused. COALESCE is the beginning of COALESCEMULTI, yet each must be recognised
    // as itself.
    const SCase cases[] = {
        {"DATE", "", true, "ADDONLYONEOBJ", "DATE", true},
        {"TIME", "X", true, "ADDONLYONEOBJ", "TIME", true},
        {"ADDONLYONEOBJ", "", true, "ADDONLYONEOBJ", "", true},
        {"MODDATE", "", true, "MODDATE", "", false},
        {"COALESCE", "", true, "COALESCE", "", true},
        {"COALESCEMULTI", "", true, "COALESCEMULTI", "", true},
        {"SERVER", "HITS", true, "SERVER", "HITS", true},
        {"LIN", "", false, "", "", false},
        {"SHOW", "", false, "", "", false},
        {"EMAILX", "", false, "", "", false},
        {"", "", false, "", "", false},
    };
    for (const SCase& c : cases) {
        const auto item = TestSpecialKeyword(QString::fromLatin1(c.keyword), QString::fromLatin1(c.value));
        // Fatal on a mismatch, because the checks below read the item. A keyword that is rightly
        // refused has none, and the loop goes on.
        ASSERT_EQ(item.has_value(), c.special) << c.keyword;
        if (!item)
            continue;
        EXPECT_EQ(item->keyword, c.outKeyword);
        EXPECT_EQ(item->value, c.outValue);
        EXPECT_EQ(item->carriesObject, c.carries);
    }
    // The prefix is added unless the text already has it in any mix of cases, and then the text is
    // kept as typed. An empty address still gives the bare prefix.
    EXPECT_EQ(MailtoLinkText("a@b"), "mailto:a@b");
    EXPECT_EQ(MailtoLinkText("MailTo:a@b"), "MailTo:a@b");
    EXPECT_EQ(MailtoLinkText(""), "mailto:");
}

// Checks both halves of a fragment's handling: splitting the caption and prompt from the front,
// and filling the HTML that follows them.
TEST(ServerFragments, PromptAndPlaceholders)
{
    struct SCase {
        const char* code;
        const char* user;
        const char* caption;
        const char* prompt;
        const char* filled;
    };
    // The form is "@caption@^prompt^HTML", and the caption may be absent. Only the exact
    // lower-case names between dollar signs are replaced, each time they occur, so "$5 for
    // $username$" with "Cy" becomes "$5 for Cy". An empty user text removes the placeholder.
    // Blanks and line ends around the HTML are trimmed.
    const SCase cases[] = {
        {"@Name@^Your name?^<b>$username$</b>", "Ann", "Name", "Your name?", "<b>Ann</b>"},
        {"^p^$username$ and $username$", "Bo", "", "p", "Bo and Bo"},
        {"^p^$5 for $username$", "Cy", "", "p", "$5 for Cy"},
        {"^p^a $ b $$ c$pagename$", "", "", "p", "a $ b $$ cMy_Home_Page"},
        {"^p^<i>$username$</i>", "", "", "p", "<i></i>"},
        {"@C@^p^ \r\n  <p>x</p> \n", "", "C", "p", "<p>x</p>"},
        // A "^" or an at sign of the HTML is neither header nor caption.
        {"@C@^p^<a href=\"mailto:x@y\">^</a>", "", "C", "p", "<a href=\"mailto:x@y\">^</a>"},
        {"^p^ mail x@y", "", "", "p", "mail x@y"},
        // No header: filled from the start.
        {"plain $username$", "D", "", "", "plain D"},
        {"$USERNAME$", "E", "", "", "$USERNAME$"},
    };
    for (const SCase& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        const SPromptHeader header = ParsePrompt(code);
        EXPECT_EQ(header.caption, c.caption) << c.code;
        EXPECT_EQ(header.prompt, c.prompt) << c.code;
        // Gets the whole code, header included, so the function itself must drop the header before
        // filling in the names.
        EXPECT_EQ(FillPlaceholders(code, QString::fromLatin1(c.user), PromptPageName("My Home Page")),
                  c.filled)
            << c.code;
    }
    // Blanks become underscores, which is the form that $pagename$ received in the table above.
    EXPECT_EQ(PromptPageName("My Home Page"), "My_Home_Page");
}

TEST(ModificationDate, EnglishWhateverTheLocale)
{
    // A default-constructed QLocale copies the current default. That default is shared by the
    // whole process, so it is put back at the end for the tests that follow.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German would give "Mittwoch" and "März". The day is padded to two digits, hence "07".
    EXPECT_EQ(ModDateText(QDate(2001, 3, 7)), "This page last modified on Wednesday, March 07, 2001");
    EXPECT_EQ(ModDateText(QDate(2024, 12, 25)), "This page last modified on Wednesday, December 25, 2024");
    QLocale::setDefault(saved);
}

TEST(AppletCode, TokenReplacedOnceOrCodeKept)
{
    // Only the first token gives way to the block, and the second stays as text. Code without a
    // token comes back unchanged.
    EXPECT_EQ(ReplaceInsertParams("<a INSERTPARAMS x INSERTPARAMS", "[B]"), "<a [B] x INSERTPARAMS");
    EXPECT_EQ(ReplaceInsertParams("<applet>", "[B]"), "<applet>");

    CFolioDoc page;
    page.SetBackgroundColor(RGB(0, 0, 0));
    // A black page starts the applet with white, while another colour is taken over as it is.
    EXPECT_EQ(StartingAppletBackground(page), RGB(255, 255, 255));
    page.SetBackgroundColor(RGB(10, 20, 30));
    EXPECT_EQ(StartingAppletBackground(page), RGB(10, 20, 30));
}

// ---- Slide show ----

class CRecordingMessages : public ISpecialItemDialogs {
  public:
    bool AskEmailAddress(QString&) override { return false; }
    bool AskPromptText(const QString&, const QString&, QString&) override { return false; }
    bool AskCoolText(CoolTextKind, SCoolTextAnswers&) override { return false; }
    // Kept in order of arrival, so a test can check both the wording and the number of messages.
    // Tests with several parts clear the list between them.
    void ShowError(const QString& message) override { errors << message; }
    QStringList errors;
};

// Supplies pictures in a temporary folder, a fresh slide show object and a message recorder to the
// tests below.
class SlideShowTest : public ::testing::Test {
  protected:
    // Writes a real picture under the relative name and returns its full path. Name and format are
    // independent, so a test can give valid contents an unsuitable extension.
    QString Picture(const QString& relative, int width, int height, int format = CLeadBitmap::kFormatJpeg)
    {
        const QString path = dir.filePath(relative);
        // Needed for names with a folder in them, such as "my pictures/fine.jpg", as saving does
        // not rely on the folder being there.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(200, 100, 50));
        CLeadBitmap bitmap;
        EXPECT_EQ(bitmap.FromImage(image, 24), CLeadBitmap::kSuccess);
        // A GIF holds at most 256 colours, so it is saved with 8 bits and the JPEG with 24.
        EXPECT_EQ(bitmap.Save(path, format, format == CLeadBitmap::kFormatGif ? 8 : 24, 0),
                  CLeadBitmap::kSuccess);
        return path;
    }
    std::unique_ptr<CHTMLObject> Item()
    {
        // The rectangle is empty, so any size found later comes from the pictures. In the code the
        // applet tag is left open after the token, because the inserted block brings the closing
        // ">" itself.
        auto object = std::make_unique<CHTMLObject>(CRect(40, 50, 40, 50));
        object->SetHTMLCode("<applet code=Slides.class INSERTPARAMS</applet>");
        return object;
    }

    QTemporaryDir temp;
    // Initialised from temp, which therefore has to be declared before it.
    QDir dir{temp.path()};
    CRecordingMessages messages;
};

TEST_F(SlideShowTest, GoldenBlockForEachMode)
{
    const QString a = Picture("a.jpg", 320, 200);
    const QString b = Picture("b.GIF", 200, 300, CLeadBitmap::kFormatGif);
    // Indexed by mode: 0 runs by itself with a delay, 1 has controls, and 2 adds no parameter.
    const char* const tails[] = {
        "<param name=AutoPlay            value=true>\r\n<param name=DelayBetweenImages  value=10>\r\n",
        "<param name=Controls            value=true>\r\n",
        "",
    };
    for (int mode = 0; mode < 3; ++mode) {
        auto object = Item();
        SSlideShowAnswers answers{mode, RGB(255, 255, 255), {a, b}};
        ASSERT_EQ(BuildSlideShow(*object, answers, messages), 2);
        // The top left corner stays, and the size is the largest width and the largest height over
        // all pictures: 40 + 320 = 360 and 50 + 300 = 350.
        EXPECT_EQ(object->GetPosition(), CRect(40, 50, 360, 350));
        EXPECT_EQ(object->GetAttachedFiles(), QStringList({a, b}));
        // The blanks, tabs and line ends are part of the expected text. Pictures are numbered from
        // 1 and named without their folder, with $thisfolderurl$ still unfilled. The upper-case
        // extension of "b.GIF" is accepted and kept.
        EXPECT_EQ(object->GetHTML(),
                  QString("<applet code=Slides.class     Width = 320\r\n    Height = 300>\r\n"
                          "<param name=AppBGColor   value = white>\r\n"
                          "<param name=NumImages\t          value=2>\r\n"
                          "<param name=Image1          value=$thisfolderurl$a.jpg>\r\n"
                          "<param name=Image2          value=$thisfolderurl$b.GIF>\r\n") +
                      tails[mode] + "</applet>");
    }
    EXPECT_TRUE(messages.errors.isEmpty());
    // White is written by name, other colours as "#" with red first. RGB(1, 2, 3) is stored as
    // 0x030201, so its bytes must be turned round to give "#010203".
    EXPECT_TRUE(SlideShowParameters(CSize(1, 1), RGB(1, 2, 3), 2, {}).contains("value = #010203>"));
}

// Each part feeds a list with one unsuitable picture and checks three things: the count returned,
// the message shown and what the object keeps.
TEST_F(SlideShowTest, RefusedPictures)
{
    const QString good = Picture("ok.jpg", 30, 20);
    // Its contents are an ordinary JPEG, so the name alone is the cause of the refusal.
    const QString jpeg = Picture("four.jpeg", 30, 20);
    const QString blank = Picture("with blank.jpg", 30, 20);
    const QString folder = Picture("my pictures/fine.jpg", 60, 10);
    // The file is never written, which makes it unreadable.
    const QString missing = dir.filePath("missing.jpg");

    // Unreadable: reported, left out, the test goes on.
    auto object = Item();
    EXPECT_EQ(BuildSlideShow(*object, {0, 0xFFFFFF, {missing, good}}, messages), 1);
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_EQ(messages.errors[0],
              "The file, " + missing + ", is not a type that can be used in the slide show.");

    // A four-letter extension stops the test; what came before stays.
    messages.errors.clear();
    object = Item();
    // The last picture is suitable but comes after the stop, so the count is 1 and not 2.
    EXPECT_EQ(BuildSlideShow(*object, {0, 0xFFFFFF, {good, jpeg, folder}}, messages), 1);
    EXPECT_EQ(messages.errors, QStringList{"Slide shows only support GIF and JPG file types."});
    EXPECT_EQ(object->GetAttachedFiles(), QStringList{good});

    // A blank in the file name stops it; one in a folder name does not.
    messages.errors.clear();
    object = Item();
    // The first path has a blank in its folder and is accepted, the second has one in the file
    // name and stops the run. The width of 60 checked below belongs to the first picture, as the
    // unreached one is only 30 wide.
    EXPECT_EQ(BuildSlideShow(*object, {0, 0xFFFFFF, {folder, blank, good}}, messages), 1);
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(messages.errors[0].startsWith("The file name\n\n " + blank + "\n\ncontains spaces."));
    EXPECT_EQ(object->GetPosition().Width(), 60);

    // All refused: the object is left as it was.
    messages.errors.clear();
    object = Item();
    const CRect before = object->GetPosition();
    EXPECT_EQ(BuildSlideShow(*object, {0, 0xFFFFFF, {jpeg}}, messages), 0);
    // With no picture accepted the token stays in the code, so a later attempt can still fill it.
    EXPECT_EQ(object->GetHTML(), "<applet code=Slides.class INSERTPARAMS</applet>");
    EXPECT_EQ(object->GetPosition(), before);
    EXPECT_TRUE(object->GetAttachedFiles().isEmpty());
}

// ---- Text effects ----

// Ten pixels a character, 20 high.
class CFixedMeasurer : public ITextMeasurer {
  public:
    // Makes sizes independent of the installed fonts: "Two!" measures 40 by 20.
    CSize Measure(const QString& line) const override { return CSize(10 * line.size(), 20); }
};

// Compares the complete parameter block of five effects, built from the same answers and the fixed
// measurer.
TEST(TextEffects, GoldenBlocks)
{
    SCoolTextAnswers answers;
    // The blank line in the middle is left out and not counted, so "Two!" becomes text2.
    answers.text = "One\r\n\r\nTwo!";
    answers.background = RGB(255, 255, 255);
    answers.textColor = RGB(255, 0, 0);
    answers.highlight = RGB(127, 127, 127);
    const CFixedMeasurer measurer;
    const QString lines = "<param name=text1     value=\"One\">\r\n<param name=text2     value=\"Two!\">\r\n";
    // The longest line is 4 characters, 40 pixels, and both measures grow by three tenths: 40 *
    // 130 / 100 = 52 and 20 * 130 / 100 = 26.
    const QString tall =
        "    Width = 52\r\n    Height = 26>\r\n<param name=AppBGColor   value = #ffffff>\r\n";
    // The coalescing effects widen in the same way, but their height is twice the measured line,
    // 40.
    const QString flat =
        "    Width = 52\r\n    Height = 40>\r\n<param name=AppBGColor   value = #ffffff>\r\n";
    struct SCase {
        CoolTextKind kind;
        QString block;
    };
    // TrackFade puts the highlight in TextColor and the text colour in FadeToColor. Coalesce takes
    // the first line alone, so its width comes from "One": 30 * 130 / 100 = 39. CoalesceMulti
    // names its colour parameter Colors and has twice the steps.
    const SCase cases[] = {
        {CoolTextKind::Scroll, tall +
                                   "<param name=TextColor    value = #ff0000>\r\n"
                                   "<param name=TextCount     value=2>\r\n" +
                                   lines},
        {CoolTextKind::Tracker, tall +
                                    "<param name=TextColor    value = #ff0000>\r\n"
                                    "<param name=HighlightColor    value = #7f7f7f>\r\n"
                                    "<param name=TextCount     value=2>\r\n" +
                                    lines},
        {CoolTextKind::TrackFade, tall +
                                      "<param name=TextColor    value = #7f7f7f>\r\n"
                                      "<param name=FadeToColor    value = #ff0000>\r\n"
                                      "<param name=FadeSize       value = 5>\r\n"
                                      "<param name=HighlightColor    value = #7f7f7f>\r\n"
                                      "<param name=TextCount     value=2>\r\n" +
                                      lines},
        {CoolTextKind::Coalesce,
         "    Width = 39\r\n    Height = 40>\r\n<param name=AppBGColor   value = #ffffff>\r\n"
         "<param name=TextColor    value = #ff0000>\r\n"
         "<param name=Steps        value=25>\r\n"
         "<param name=Text     value=\"One\">\r\n"},
        {CoolTextKind::CoalesceMulti, flat +
                                          "<param name=Colors    value = #ff0000>\r\n"
                                          "<param name=Steps        value=50>\r\n"
                                          "<param name=TextCount     value=2>\r\n" +
                                          lines},
    };
    for (const SCase& c : cases) {
        const auto result = BuildCoolText(c.kind, answers, measurer);
        // Without text there is no result, so this must hold before the block is read.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->block, c.block) << static_cast<int>(c.kind);
    }
}

TEST(TextEffects, LinesTakenCutAndEscaped)
{
    const CFixedMeasurer measurer;
    SCoolTextAnswers answers;
    // Coalesce looks at the first line only, which is empty here, and gives no result.
    // CoalesceMulti passes over it and finds "later".
    answers.text = "\nlater";
    EXPECT_FALSE(BuildCoolText(CoolTextKind::Coalesce, answers, measurer));
    EXPECT_TRUE(BuildCoolText(CoolTextKind::CoalesceMulti, answers, measurer));
    // Blank lines alone count as no text, even for an effect that takes several lines.
    answers.text = "\n\n";
    EXPECT_FALSE(BuildCoolText(CoolTextKind::Scroll, answers, measurer));

    answers.text = QString(300, u'x');
    auto result = BuildCoolText(CoolTextKind::Scroll, answers, measurer);
    ASSERT_TRUE(result);
    // A line is cut to 252 characters. The width is measured after the cut: 2520 * 130 / 100 =
    // 3276, where all 300 characters would give 3900.
    EXPECT_TRUE(result->block.contains("value=\"" + QString(252, u'x') + "\">"));
    EXPECT_EQ(result->size.cx, 2520 * 130 / 100);

    // The text stands inside a quoted attribute, where a bare quotation mark would end the value
    // early.
    answers.text = "Say \"hi\" <b>";
    result = BuildCoolText(CoolTextKind::Scroll, answers, measurer);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->block.contains("value=\"Say &quot;hi&quot; &lt;b&gt;\">"))
        << result->block.toStdString();

    // Placed: the object at the point, at the applet's size, its token replaced.
    CHTMLObject object(CRect(0, 0, 10, 10));
    object.SetHTMLCode("<applet INSERTPARAMS</applet>");
    answers.text = "Hello";
    // "Hello" measures 50 by 20 and grows to 65 by 26. The old size of 10 by 10 is dropped, and
    // the point becomes the top left corner.
    ASSERT_TRUE(ApplyCoolText(object, CPoint(7, 9), CoolTextKind::Scroll, answers, measurer));
    EXPECT_EQ(object.GetPosition(), CRect(7, 9, 7 + 65, 9 + 26));
    EXPECT_TRUE(object.GetHTML().startsWith("<applet     Width = 65\r\n"));
}

// At 96 dots per inch, 20 points are 20 * 96 / 72 = 26.7 pixels, rounded to 27. The limits are
// ranges because the real font, or its substitute, differs between machines.
TEST(TextEffects, ArialTwentyPointsIsTwentySevenPixels)
{
    const CSize size = DefaultTextMeasurer().Measure("Hello");
    EXPECT_GT(size.cx, 40);
    EXPECT_LT(size.cx, 90);
    EXPECT_GE(size.cy, 27);
    EXPECT_LE(size.cy, 33);
}

} // namespace
