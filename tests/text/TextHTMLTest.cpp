// A text object's HTML 3.2 and 4.0 content, byte for byte, for a table of small texts;
// the page's CSS classes they make; and the cases that become a picture.
#include "documents/FolioDoc.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"
#include "objects/HyperLink.h"
#include "platform/Clock.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// RTF head that TextOnPage puts before a case's body. The bodies pick a face by its index: \f0
// comes out with a serif list and \f1 with a sans-serif list, while \f2 is \fnil and names no
// family, and the faceWithoutFamily case expects a picture for it. The colour table opens with an
// empty entry, so \cf1 is red and text without \cf keeps the automatic colour, written as black.
const char* const kFonts = "{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}"
                           "{\\f2\\fnil Lattica Symbols;}{\\f3\\fmodern Courier New;}}"
                           "{\\colortbl ;\\red255\\green0\\blue0;}";

// kGolden fills these fields by position, so inserting or reordering one moves the values in the
// whole table. The pointers are to string literals, which outlive the copies made for the test
// parameters.
struct HtmlCase {
    const char* name;
    // A space after a control word only ends it and is not text: \fs24 followed by four spaces
    // leaves three, which is what the leadingSpaces case relies on.
    const char* body;   // RTF after the font and colour tables
    // The positions count characters of the text, not of the RTF: in "see bigger words", 4 to 10
    // covers "bigger", and 10 is the first position past it. A negative start means no link.
    int linkStart = -1; // a link to "next.htm" over [linkStart, linkEnd)
    int linkEnd = -1;
    // Handed to SetRenderMode as it is. With 0 the content decides between text and picture; the
    // renderMode2 case passes 2 and expects a picture in both versions, though its small serif
    // text could be written as text.
    int renderMode = 0;
    // HTML 3.2 places text with tables and spacer images, so measured widths show up here. Three
    // leading blanks of 4 pixels become a spacer of 12; in the tab case a spacer of 27 reaches the
    // tab stop at 48, which puts the end of "left" at 21. Line ends are CRLF, and the indentation
    // counts too, as the whole text is compared.
    const char* html32;
    // HTML 4.0 moves the looks into classes, so alignment, indents and sizes have to be looked for
    // in styles: the rightAligned case still has a cell aligned LEFT here, and the class of its
    // DIV holds text-align:right.
    const char* html40;
    // Class numbers run on across both kinds of class: with a centred and a right-aligned
    // paragraph they are parastyle0, iltextstyle1 and parastyle2. A style met again is reused, so
    // both paragraphs there share iltextstyle1. An empty string says that the 4.0 content made no
    // class, as when it is a picture.
    const char* styles; // the page's classes after the 4.0 content, "name{style}" each
};

// One text object on a page of its own, loaded as the case says. A new page for each case starts
// the class numbers at 0 again, so a case does not depend on those run before it.
struct TextOnPage {
    explicit TextOnPage(const HtmlCase& c, int width = 300)
    {
        auto owned = std::make_unique<CTextObject>(CRect(10, 20, 10 + width, 60));
        text = owned.get();
        page.AddObject(std::move(owned));
        text->CreateEditControl(nullptr, 10, 20, width, 40, nullptr);
        text->GetEditCtrl()->StreamInRtf(QByteArray("{\\rtf1") + kFonts + c.body + "}");
        // Fitting needs the text in place, so it follows StreamInRtf. The control starts 40 pixels
        // high; the picture cases expect heights from 17 to 61 in their IMG tags.
        text->FitHeightToText(nullptr);
        text->SetRenderMode(c.renderMode);
        if (c.linkStart >= 0) {
            auto link = std::make_unique<CHyperLink>();
            link->SetURL(QStringLiteral("next.htm"));
            // The link is handed over for good, so each range needs a new one. In the expected
            // output the link also changes the look of its text: "bigger" comes out red and
            // underlined though the body asks for neither, and the italic that starts at "ger"
            // does not split it into two runs.
            text->GetLinkMgr()->AddLinkRange(c.linkStart, c.linkEnd, std::move(link), false);
        }
    }
    QByteArray Html32(const QString& folder)
    {
        // The indent is state kept outside the stream, so earlier output could shift this one; the
        // expected bytes start at column 0.
        ResetHTMLIndent();
        CHTMLStream out;
        // The prefix and the number show where the text becomes a picture: m/ and 7 give
        // m/GOIM0007.GIF, with the number padded to four digits. The folder is the temporary one
        // of the fixture.
        text->WriteHTML32Content(out, folder, QStringLiteral("m/"), 7);
        return out.Data();
    }
    // Writing the 4.0 content also adds the classes it uses to the page's style map. It must
    // therefore run before Styles, and a second call on the same object would meet a map that is
    // already filled.
    QByteArray Html40(const QString& folder)
    {
        ResetHTMLIndent();
        CHTMLStream out;
        text->WriteHTML40Content(out, folder, QStringLiteral("m/"), 7);
        return out.Data();
    }
    // Joins the page's classes into one string, in the order in which the style map gives them.
    // Face names in the cases have to stay within Latin-1, as other characters would not survive
    // the conversion.
    QByteArray Styles() const
    {
        QByteArray s;
        for (const CStyleClass& c : page.GetStyleMap())
            s += c.name.toLatin1() + '{' + c.style.toLatin1() + "}\n";
        return s;
    }
    CFolioDoc page;
    CTextObject* text = nullptr;
};

// The surroundings of one case: a clock that stands still and an empty folder of its own, to keep
// the time of the run and the files of other cases out of the result.
class TextHTMLGolden : public ::testing::TestWithParam<HtmlCase> {
  protected:
    CFixedClock clock{QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC)};
    // Built from the clock above, which must therefore be declared first. Members are destroyed in
    // reverse order, so the override goes before the clock it was given.
    CClockOverride useClock{clock};
    QTemporaryDir media;
};

TEST_P(TextHTMLGolden, WritesTheseBytes)
{
    const HtmlCase& c = GetParam();
    TextOnPage t(c);
    // The 3.2 content is written first and leaves no classes behind: the styles compared last hold
    // only those that the 4.0 content names, numbered from 0. A failed check does not stop the
    // test, so one run shows the differences in all three texts.
    EXPECT_EQ(t.Html32(media.path()).toStdString(), std::string(c.html32)) << c.name;
    EXPECT_EQ(t.Html40(media.path()).toStdString(), std::string(c.html40)) << c.name;
    EXPECT_EQ(t.Styles().toStdString(), std::string(c.styles)) << c.name;
}

// Pixel sizes are two thirds of the half points: \fs24 is 16 pixels and SIZE=3, \fs20 is 13.3,
// shown as 13, and SIZE=2. HTML 3.2 ends at size 7: \fs72, 48 pixels, is still text, while a
// single letter at \fs74 makes the whole object a picture there and stays text at 49 pixels in
// 4.0. In 3.2 an open B or U runs on across a change of FONT and is closed only after the next
// FONT has begun. Blanks that end a centred or right-aligned line become no-break spaces, since a
// browser would drop plain ones and shift the line.
const HtmlCase kGolden[] = {
    {"empty", "\\f0\\fs24 ", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=18>\r\n"
     "      <FONT FACE=\"Times New Roman,Liberation Serif,serif\" SIZE=3 COLOR=black>\r\n"
     "      <BR>\r\n"
     "      </FONT>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        <BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-size:0px;height:18px;}\n"
     "iltextstyle1{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;line-"
     "height:18px;position:relative;top:0.265625px;}\n"
     ""},
    {"boldSecondHalf", "\\f0\\fs24 plain half \\b bold half", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=18>\r\n"
     "      <FONT FACE=\"Times New Roman,Liberation Serif,serif\" SIZE=3 COLOR=black>\r\n"
     "      plain half <B>bold half<BR>\r\n"
     "      </B></FONT>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        plain half </SPAN><SPAN CLASS=\"iltextstyle2\">bold half<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-size:0px;height:18px;}\n"
     "iltextstyle1{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;line-"
     "height:18px;position:relative;top:0.265625px;}\n"
     "iltextstyle2{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:bold;font-style:normal;font-size:16px;text-decoration:none;color:black;line-"
     "height:18px;position:relative;top:0.265625px;}\n"
     ""},
    {"faceChangeWithBoldOpen", "\\f0\\fs24\\b Times bold \\f1 Arial bold\\b0  plain", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=18>\r\n"
     "      <FONT FACE=\"Times New Roman,Liberation Serif,serif\" SIZE=3 COLOR=black><B>\r\n"
     "      Times bold </FONT><FONT FACE=\"Arial,Liberation Sans,sans-serif\" SIZE=3 COLOR=black>Arial "
     "bold</FONT><FONT FACE=\"Arial,Liberation Sans,sans-serif\" SIZE=3 COLOR=black></B> plain<BR>\r\n"
     "      </FONT>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        Times bold </SPAN><SPAN CLASS=\"iltextstyle2\">Arial bold</SPAN><SPAN CLASS=\"iltextstyle3\"> "
     "plain<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-size:0px;height:18px;}\n"
     "iltextstyle1{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:bold;font-style:normal;font-size:16px;text-decoration:none;color:black;line-"
     "height:18px;position:relative;top:0.265625px;}\n"
     "iltextstyle2{font-family:Arial,Liberation "
     "Sans,sans-serif;font-weight:bold;font-style:normal;font-size:16px;text-decoration:none;color:black;"
     "line-height:18px;position:relative;top:0.484375px;}\n"
     "iltextstyle3{font-family:Arial,Liberation "
     "Sans,sans-serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;"
     "line-height:18px;position:relative;top:0.484375px;}\n"
     ""},
    {"linkOverBoldWordWithChangeInside", "\\f0\\fs24 see \\b\\fs36 big\\i ger\\i0\\b0\\fs24  words", 4, 10, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=27>\r\n"
     "      <FONT FACE=\"Times New Roman,Liberation Serif,serif\" SIZE=3 COLOR=black>\r\n"
     "      see </FONT><FONT FACE=\"Times New Roman,Liberation Serif,serif\" SIZE=5 COLOR=red><B><U><A "
     "HREF=\"next.htm\">bigger</A></FONT><FONT FACE=\"Times New Roman,Liberation Serif,serif\" SIZE=3 "
     "COLOR=black></B></U> words<BR>\r\n"
     "      </FONT>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        see </SPAN><SPAN CLASS=\"iltextstyle2\"><A HREF=\"next.htm\">bigger</A></SPAN><SPAN "
     "CLASS=\"iltextstyle1\"> words<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-size:0px;height:27px;}\n"
     "iltextstyle1{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;line-"
     "height:18px;position:relative;top:0.265625px;}\n"
     "iltextstyle2{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:bold;font-style:normal;font-size:24px;text-decoration:underline;color:red;line-"
     "height:27px;position:relative;top:0.390625px;}\n"
     ""},
    {"leadingSpaces", "\\f0\\fs24    three spaces", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=18>\r\n"
     "      <FONT FACE=\"Times New Roman,Liberation Serif,serif\" SIZE=3 COLOR=black>\r\n"
     "      <IMG SRC=\"SPACER.GIF\" WIDTH=12 HEIGHT=1 BORDER=0>three spaces<BR>\r\n"
     "      </FONT>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        three spaces<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-size:0px;height:18px;}\n"
     "iltextstyle1{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;line-"
     "height:18px;position:relative;top:0.265625px;}\n"
     ""},
    {"tab", "\\f0\\fs24 left\\tab\\cf1 right", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=18>\r\n"
     "      <FONT FACE=\"Times New Roman,Liberation Serif,serif\" SIZE=3 COLOR=black>\r\n"
     "      left<IMG SRC=\"SPACER.GIF\" WIDTH=27 HEIGHT=1 BORDER=0></FONT><FONT FACE=\"Times New "
     "Roman,Liberation Serif,serif\" SIZE=3 COLOR=red>right<BR>\r\n"
     "      </FONT>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        left</SPAN><SPAN CLASS=\"iltextstyle2\"></SPAN><SPAN CLASS=\"iltextstyle3\">right</SPAN><SPAN "
     "CLASS=\"iltextstyle4\"><BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-size:0px;height:18px;}\n"
     "iltextstyle1{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;line-"
     "height:18px;position:relative;top:0.265625px;}\n"
     "iltextstyle2{position:absolute; left:48px;font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;line-"
     "height:18px;margin-top:0.265625px;}\n"
     "iltextstyle3{position:absolute; left:48px;font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:red;line-"
     "height:18px;margin-top:0.265625px;}\n"
     "iltextstyle4{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:red;line-"
     "height:18px;position:relative;top:0.265625px;}\n"
     ""},
    {"rightAligned", "\\qr\\f0\\fs24 to the right", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"RIGHT\" HEIGHT=18>\r\n"
     "      <FONT FACE=\"Times New Roman,Liberation Serif,serif\" SIZE=3 COLOR=black>\r\n"
     "      to the right<BR>\r\n"
     "      </FONT>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        to the right<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:right;margin-left:0px;text-indent:0px;font-size:0px;height:18px;}\n"
     "iltextstyle1{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;line-"
     "height:18px;position:relative;top:0.265625px;}\n"
     ""},
    {"hangingIndent", "\\fi-360\\li360\\f1\\fs20 a hanging indent that wraps onto a second line of text here",
     -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=30>\r\n"
     "      <FONT FACE=\"Arial,Liberation Sans,sans-serif\" SIZE=2 COLOR=black>\r\n"
     "      a hanging indent that wraps onto a second line of<BR>\r\n"
     "      <IMG SRC=\"SPACER.GIF\" WIDTH=24 HEIGHT=1 BORDER=0>text here<BR>\r\n"
     "      </FONT>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        a hanging indent that wraps onto a second line of<BR>\r\n"
     "        text here<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:24px;text-indent:-24px;font-size:0px;height:30px;}\n"
     "iltextstyle1{font-family:Arial,Liberation "
     "Sans,sans-serif;font-weight:normal;font-style:normal;font-size:13px;text-decoration:none;color:black;"
     "line-height:15px;position:relative;top:-0.234375px;}\n"
     ""},
    {"size36", "\\f1\\fs72 Big", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=55>\r\n"
     "      <FONT FACE=\"Arial,Liberation Sans,sans-serif\" SIZE=7 COLOR=black>\r\n"
     "      Big<BR>\r\n"
     "      </FONT>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        Big<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-size:0px;height:55px;}\n"
     "iltextstyle1{font-family:Arial,Liberation "
     "Sans,sans-serif;font-weight:normal;font-style:normal;font-size:48px;text-decoration:none;color:black;"
     "line-height:55px;position:relative;top:-0.546875px;}\n"
     ""},
    {"size37", "\\f1\\fs72 Bi\\fs74 g", -1, -1, 0,
     "<IMG SRC=\"m/GOIM0007.GIF\" WIDTH=300 HEIGHT=57 BORDER=0>\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        Bi</SPAN><SPAN CLASS=\"iltextstyle2\">g<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-size:0px;height:56px;}\n"
     "iltextstyle1{font-family:Arial,Liberation "
     "Sans,sans-serif;font-weight:normal;font-style:normal;font-size:48px;text-decoration:none;color:black;"
     "line-height:55px;position:relative;top:-0.546875px;}\n"
     "iltextstyle2{font-family:Arial,Liberation "
     "Sans,sans-serif;font-weight:normal;font-style:normal;font-size:49px;text-decoration:none;color:black;"
     "line-height:56px;position:relative;top:-0.640625px;}\n"
     ""},
    {"largeFirstWord", "\\f0\\fs80 Big\\fs24  words follow", -1, -1, 0,
     "<IMG SRC=\"m/GOIM0007.GIF\" WIDTH=300 HEIGHT=61 BORDER=0>\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        Big</SPAN><SPAN CLASS=\"iltextstyle2\"> words follow<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-size:0px;height:60px;}\n"
     "iltextstyle1{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:53px;text-decoration:none;color:black;line-"
     "height:60px;position:relative;top:-0.765625px;}\n"
     "iltextstyle2{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;line-"
     "height:18px;position:relative;top:0.265625px;}\n"
     ""},
    {"underlinedFirstWord", "\\f0\\fs24{\\ul First} plain", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=18>\r\n"
     "      <FONT FACE=\"Times New Roman,Liberation Serif,serif\" SIZE=3 COLOR=black><U>\r\n"
     "      First</U> plain<BR>\r\n"
     "      </FONT>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        First</SPAN><SPAN CLASS=\"iltextstyle2\"> plain<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-size:0px;height:18px;}\n"
     "iltextstyle1{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:underline;color:black;"
     "line-height:18px;position:relative;top:0.265625px;}\n"
     "iltextstyle2{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;line-"
     "height:18px;position:relative;top:0.265625px;}\n"
     ""},
    {"blanksEndingCentredAndRightLines", "\\f0\\fs24\\qc Centred   \\par\\qr Right  ", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"CENTER\" HEIGHT=18>\r\n"
     "      <FONT FACE=\"Times New Roman,Liberation Serif,serif\" SIZE=3 COLOR=black>\r\n"
     "      Centred&#160;&#160;&#160;<BR>\r\n"
     "      </FONT>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"RIGHT\" HEIGHT=18>\r\n"
     "      <FONT FACE=\"Times New Roman,Liberation Serif,serif\" SIZE=3 COLOR=black>\r\n"
     "      Right&#160;&#160;<BR>\r\n"
     "      </FONT>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        Centred&#160;&#160;&#160;<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "      <DIV CLASS=\"parastyle2\">\r\n"
     "        <SPAN CLASS=\"iltextstyle1\">\r\n"
     "        Right&#160;&#160;<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:center;margin-left:0px;text-indent:0px;font-size:0px;height:18px;}\n"
     "iltextstyle1{font-family:Times New Roman,Liberation "
     "Serif,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;line-"
     "height:18px;position:relative;top:0.265625px;}\n"
     "parastyle2{text-align:right;margin-left:0px;text-indent:0px;font-size:0px;height:18px;}\n"
     ""},
    {"faceWithoutFamily", "\\f2\\fs24 Symbols", -1, -1, 0,
     "<IMG SRC=\"m/GOIM0007.GIF\" WIDTH=300 HEIGHT=20 BORDER=0>\r\n"
     "",
     "<IMG SRC=\"m/GOIM0007.GIF\" WIDTH=300 HEIGHT=20 BORDER=0>\r\n"
     "",
     ""},
    {"renderMode2", "\\f0\\fs20 Always a picture", -1, -1, 2,
     "<IMG SRC=\"m/GOIM0007.GIF\" WIDTH=300 HEIGHT=17 BORDER=0>\r\n"
     "",
     "<IMG SRC=\"m/GOIM0007.GIF\" WIDTH=300 HEIGHT=17 BORDER=0>\r\n"
     "",
     ""},
};

// The case's name becomes the last part of the test's name, so it must be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Texts, TextHTMLGolden, ::testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The page measures text as the built pages' CSS shows it: the whole pixel size of the
// font-size declaration, design advances (hinted only vertically, as browsers on Linux
// hint); the stored size stays exact.
TEST(TextMetricsForPages, FontsAreShownAtTheWholePixelSizeTheirCSSGets)
{
    // halfPoints is the number that follows \fs; pixels is the whole size it is shown at, about
    // two thirds of that number at 96 dpi.
    struct Size {
        int halfPoints;
        int pixels;
    };
    // The sizes differ in their fractions. 18 and 48 give exactly 12 and 32; 20 gives 13.3 and
    // goes down to 13; 22 and 28 give 14.7 and 18.7 and go up to 15 and 19. 21, which is 10.5
    // points, would be exactly 14 but is expected at 13, the same as 20: the odd half point does
    // not count in the shown size, though the stored size keeps it.
    for (const Size s :
         {Size{18, 12}, Size{20, 13}, Size{21, 13}, Size{22, 15}, Size{28, 19}, Size{48, 32}}) {
        CRichTextEngine engine;
        engine.StreamInRtf(QByteArray("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs") +
                           QByteArray::number(s.halfPoints) + " Sized}");
        QTextCursor c(&engine.Document());
        // A cursor reports the format of the character before it, here the first letter.
        c.setPosition(1);
        const QFont font = c.charFormat().font();
        // QFont gives a pixel size only for a font that was set in pixels, and -1 for one set in
        // points, so this also checks how the engine set it.
        EXPECT_EQ(font.pixelSize(), s.pixels) << s.halfPoints;
        EXPECT_EQ(font.hintingPreference(), QFont::PreferVerticalHinting);
        EXPECT_TRUE(engine.Document().useDesignMetrics());
        CHARFORMAT cf;
        cf.dwMask = CFM_SIZE;
        engine.GetCharFormat(0, 1, cf);
        // yHeight is in twips, 20 to a point and so 10 to a half point. 20 must come back as 200,
        // not as the 195 that the 13 pixels shown would make.
        EXPECT_EQ(cf.yHeight, s.halfPoints * 10);
        // Saving must not go through the shown size either: 13 pixels would be 19.5 half points,
        // and a size of 20 could change each time the text is stored and read again.
        EXPECT_TRUE(engine.StreamOutRtf().contains("\\fs" + QByteArray::number(s.halfPoints)));
        // Two ways to the pixel size must agree: the layout's font checked above, and the stored
        // size just read, taken through CTextRunStyle. For 28 half points both give 19.
        CTextRunStyle run(cf, nullptr, 0);
        EXPECT_EQ(CTextRunStyle::PointsToPixelsY(run.m_nSize), s.pixels);
    }
}

} // namespace

namespace {

// A paragraph's lines follow one another at a browser's "normal" line height of its font
// (the font's ascent, descent and line gap, each rounded to whole pixels), so that HTML
// 3.2 lines, which no CSS places, stand where the page has them.
TEST(TextMetricsForPages, LinesFollowAtABrowsersNormalLineHeight)
{
    // pixels is the step from the top of one line to the top of the next. It does not grow evenly
    // with the size, as its parts are rounded one by one: Times New Roman at 24 half points steps
    // by 18, and at 72, three times the size, by 55 instead of 54.
    struct Pitch {
        const char* face;
        int halfPoints;
        int pixels;
    };
    for (const Pitch p : {Pitch{"froman Times New Roman", 24, 18}, Pitch{"froman Times New Roman", 18, 15},
                          Pitch{"fswiss Arial", 24, 18}, Pitch{"fmodern Courier New", 24, 18},
                          Pitch{"froman Times New Roman", 72, 55}}) {
        // Puts the face and the size into the message of a failure in this round, as the checks
        // below name at most the line.
        SCOPED_TRACE(std::string(p.face) + " " + std::to_string(p.halfPoints));
        CRichTextEngine engine;
        // The 120 pixels of width force the text to wrap. The 40 of height are no limit: four
        // lines at the smallest step, 15, already need 60.
        engine.SetRect(CRect(0, 0, 120, 40));
        QByteArray words;
        // Twelve times 11 characters, 132 in all, form a single paragraph, so that the steps
        // measured lie between wrapped lines and not between paragraphs.
        for (int i = 0; i < 12; ++i)
            words += "words wrap ";
        engine.StreamInRtf(QByteArray("{\\rtf1{\\fonttbl{\\f0\\") + p.face + ";}}\\f0\\fs" +
                           QByteArray::number(p.halfPoints) + ' ' + words + "}");
        // Without this a text that did not wrap would pass, as the loop below would have nothing
        // to compare. Four lines give three steps.
        ASSERT_GE(engine.GetLineCount(), 4);
        // Stops one short, as the last line has no next one; its own height is covered by the
        // total below.
        for (int l = 0; l + 1 < engine.GetLineCount(); ++l)
            EXPECT_EQ(engine.LineBox(l + 1).top - engine.LineBox(l).top, p.pixels) << "line " << l;
        // The total comes out only if the last line takes a full step too and nothing is added
        // above or below the text: five lines at 18 need 90.
        EXPECT_EQ(engine.GetNeededHeight(), p.pixels * engine.GetLineCount());
    }
}

} // namespace
