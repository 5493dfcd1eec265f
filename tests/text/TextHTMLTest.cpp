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

const char* const kFonts = "{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}"
                           "{\\f2\\fnil Lattica Symbols;}{\\f3\\fmodern Courier New;}}"
                           "{\\colortbl ;\\red255\\green0\\blue0;}";

struct HtmlCase {
    const char* name;
    const char* body;   // RTF after the font and colour tables
    int linkStart = -1; // a link to "next.htm" over [linkStart, linkEnd)
    int linkEnd = -1;
    int renderMode = 0;
    const char* html32;
    const char* html40;
    const char* styles; // the page's classes after the 4.0 content, "name{style}" each
};

struct TextOnPage {
    explicit TextOnPage(const HtmlCase& c, int width = 300)
    {
        auto owned = std::make_unique<CTextObject>(CRect(10, 20, 10 + width, 60));
        text = owned.get();
        page.AddObject(std::move(owned));
        text->CreateEditControl(nullptr, 10, 20, width, 40, nullptr);
        text->GetEditCtrl()->StreamInRtf(QByteArray("{\\rtf1") + kFonts + c.body + "}");
        text->FitHeightToText(nullptr);
        text->SetRenderMode(c.renderMode);
        if (c.linkStart >= 0) {
            auto link = std::make_unique<CHyperLink>();
            link->SetURL(QStringLiteral("next.htm"));
            text->GetLinkMgr()->AddLinkRange(c.linkStart, c.linkEnd, std::move(link), false);
        }
    }
    QByteArray Html32(const QString& folder)
    {
        ResetHTMLIndent();
        CHTMLStream out;
        text->WriteHTML32Content(out, folder, QStringLiteral("m/"), 7);
        return out.Data();
    }
    QByteArray Html40(const QString& folder)
    {
        ResetHTMLIndent();
        CHTMLStream out;
        text->WriteHTML40Content(out, folder, QStringLiteral("m/"), 7);
        return out.Data();
    }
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

class TextHTMLGolden : public ::testing::TestWithParam<HtmlCase> {
  protected:
    CFixedClock clock{QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC)};
    CClockOverride useClock{clock};
    QTemporaryDir media;
};

TEST_P(TextHTMLGolden, WritesTheseBytes)
{
    const HtmlCase& c = GetParam();
    TextOnPage t(c);
    EXPECT_EQ(t.Html32(media.path()).toStdString(), std::string(c.html32)) << c.name;
    EXPECT_EQ(t.Html40(media.path()).toStdString(), std::string(c.html40)) << c.name;
    EXPECT_EQ(t.Styles().toStdString(), std::string(c.styles)) << c.name;
}

const HtmlCase kGolden[] = {
    {"empty", "\\f0\\fs24 ", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=19>\r\n"
     "      <FONT FACE=\"Times New Roman,serif\" SIZE=3 COLOR=black>\r\n"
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
     "        <BR>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-family:Times New "
     "Roman,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;"
     "height:19px;}\n"
     ""},
    {"boldSecondHalf", "\\f0\\fs24 plain half \\b bold half", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=19>\r\n"
     "      <FONT FACE=\"Times New Roman,serif\" SIZE=3 COLOR=black>\r\n"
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
     "        plain half <SPAN CLASS=\"iltextstyle1\">bold half<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-family:Times New "
     "Roman,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;"
     "height:19px;}\n"
     "iltextstyle1{font-weight:bold;}\n"
     ""},
    {"faceChangeWithBoldOpen", "\\f0\\fs24\\b Times bold \\f1 Arial bold\\b0  plain", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=19>\r\n"
     "      <FONT FACE=\"Times New Roman,serif\" SIZE=3 COLOR=black><B>\r\n"
     "      Times bold </FONT><FONT FACE=\"Arial,sans-serif\" SIZE=3 COLOR=black>Arial bold</FONT><FONT "
     "FACE=\"Arial,sans-serif\" SIZE=3 COLOR=black></B> plain<BR>\r\n"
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
     "        Times bold <SPAN CLASS=\"iltextstyle1\">Arial bold</SPAN><SPAN CLASS=\"iltextstyle2\"> "
     "plain<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-family:Times New "
     "Roman,serif;font-weight:bold;font-style:normal;font-size:16px;text-decoration:none;color:black;height:"
     "19px;}\n"
     "iltextstyle1{font-family:Arial,sans-serif;}\n"
     "iltextstyle2{font-family:Arial,sans-serif;font-weight:normal;}\n"
     ""},
    {"linkOverBoldWordWithChangeInside", "\\f0\\fs24 see \\b\\fs36 big\\i ger\\i0\\b0\\fs24  words", 4, 10, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=28>\r\n"
     "      <FONT FACE=\"Times New Roman,serif\" SIZE=3 COLOR=black>\r\n"
     "      see </FONT><FONT FACE=\"Times New Roman,serif\" SIZE=5 COLOR=red><B><U><A "
     "HREF=\"next.htm\">bigger</A></FONT><FONT FACE=\"Times New Roman,serif\" SIZE=3 COLOR=black></B></U> "
     "words<BR>\r\n"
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
     "        see <SPAN CLASS=\"iltextstyle1\"><A HREF=\"next.htm\">bigger</A></SPAN> words<BR>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-family:Times New "
     "Roman,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;"
     "height:28px;}\n"
     "iltextstyle1{font-weight:bold;font-size:24px;text-decoration:underline;color:red;}\n"
     ""},
    {"leadingSpaces", "\\f0\\fs24    three spaces", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=19>\r\n"
     "      <FONT FACE=\"Times New Roman,serif\" SIZE=3 COLOR=black>\r\n"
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
     "        three spaces<BR>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-family:Times New "
     "Roman,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;"
     "height:19px;}\n"
     ""},
    {"tab", "\\f0\\fs24 left\\tab\\cf1 right", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=19>\r\n"
     "      <FONT FACE=\"Times New Roman,serif\" SIZE=3 COLOR=black>\r\n"
     "      left<IMG SRC=\"SPACER.GIF\" WIDTH=27 HEIGHT=1 BORDER=0></FONT><FONT FACE=\"Times New "
     "Roman,serif\" SIZE=3 COLOR=red>right<BR>\r\n"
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
     "        left<SPAN CLASS=\"iltextstyle1\"></SPAN><SPAN CLASS=\"iltextstyle2\">right</SPAN><SPAN "
     "CLASS=\"iltextstyle3\"><BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-family:Times New "
     "Roman,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;"
     "height:19px;}\n"
     "iltextstyle1{position:absolute; left:48px;}\n"
     "iltextstyle2{position:absolute; left:48px;color:red;}\n"
     "iltextstyle3{color:red;}\n"
     ""},
    {"rightAligned", "\\qr\\f0\\fs24 to the right", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"RIGHT\" HEIGHT=19>\r\n"
     "      <FONT FACE=\"Times New Roman,serif\" SIZE=3 COLOR=black>\r\n"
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
     "        to the right<BR>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:right;margin-left:0px;text-indent:0px;font-family:Times New "
     "Roman,serif;font-weight:normal;font-style:normal;font-size:16px;text-decoration:none;color:black;"
     "height:19px;}\n"
     ""},
    {"hangingIndent", "\\fi-360\\li360\\f1\\fs20 a hanging indent that wraps onto a second line of text here",
     -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=30>\r\n"
     "      <FONT FACE=\"Arial,sans-serif\" SIZE=2 COLOR=black>\r\n"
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
     "        a hanging indent that wraps onto a second line of<BR>\r\n"
     "        text here<BR>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:24px;text-indent:-24px;font-family:Arial,sans-serif;font-weight:"
     "normal;font-style:normal;font-size:13px;text-decoration:none;color:black;height:30px;}\n"
     ""},
    {"size36", "\\f1\\fs72 Big", -1, -1, 0,
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\" HEIGHT=56>\r\n"
     "      <FONT FACE=\"Arial,sans-serif\" SIZE=7 COLOR=black>\r\n"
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
     "        Big<BR>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-family:Arial,sans-serif;font-weight:"
     "normal;font-style:normal;font-size:48px;text-decoration:none;color:black;height:56px;}\n"
     ""},
    {"size37", "\\f1\\fs72 Bi\\fs74 g", -1, -1, 0,
     "<IMG SRC=\"m/GOIM0007.GIF\" WIDTH=300 HEIGHT=58 BORDER=0>\r\n"
     "",
     "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>\r\n"
     "\r\n"
     "  <TR>\r\n"
     "    <TD NOWRAP VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
     "      <DIV CLASS=\"parastyle0\">\r\n"
     "        Bi<SPAN CLASS=\"iltextstyle1\">g<BR>\r\n"
     "        </SPAN>\r\n"
     "      </DIV>\r\n"
     "    </TD>\r\n"
     "  </TR>\r\n"
     "\r\n"
     "</TABLE>\r\n"
     "\r\n"
     "",
     "parastyle0{text-align:left;margin-left:0px;text-indent:0px;font-family:Arial,sans-serif;font-weight:"
     "normal;font-style:normal;font-size:48px;text-decoration:none;color:black;height:57px;}\n"
     "iltextstyle1{font-size:49px;}\n"
     ""},
    {"faceWithoutFamily", "\\f2\\fs24 Symbols", -1, -1, 0,
     "<IMG SRC=\"m/GOIM0007.GIF\" WIDTH=300 HEIGHT=20 BORDER=0>\r\n"
     "",
     "<IMG SRC=\"m/GOIM0007.GIF\" WIDTH=300 HEIGHT=20 BORDER=0>\r\n"
     "",
     ""},
    {"renderMode2", "\\f0\\fs20 Always a picture", -1, -1, 2,
     "<IMG SRC=\"m/GOIM0007.GIF\" WIDTH=300 HEIGHT=16 BORDER=0>\r\n"
     "",
     "<IMG SRC=\"m/GOIM0007.GIF\" WIDTH=300 HEIGHT=16 BORDER=0>\r\n"
     "",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Texts, TextHTMLGolden, ::testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The page measures text as the built pages' CSS shows it: the whole pixel size of the
// font-size declaration, unhinted design advances; the stored size stays exact.
TEST(TextMetricsForPages, FontsAreShownAtTheWholePixelSizeTheirCSSGets)
{
    struct Size {
        int halfPoints;
        int pixels;
    };
    for (const Size s :
         {Size{18, 12}, Size{20, 13}, Size{21, 13}, Size{22, 15}, Size{28, 19}, Size{48, 32}}) {
        CRichTextEngine engine;
        engine.StreamInRtf(QByteArray("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs") +
                           QByteArray::number(s.halfPoints) + " Sized}");
        QTextCursor c(&engine.Document());
        c.setPosition(1);
        const QFont font = c.charFormat().font();
        EXPECT_EQ(font.pixelSize(), s.pixels) << s.halfPoints;
        EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting);
        EXPECT_TRUE(engine.Document().useDesignMetrics());
        CHARFORMAT cf;
        cf.dwMask = CFM_SIZE;
        engine.GetCharFormat(0, 1, cf);
        EXPECT_EQ(cf.yHeight, s.halfPoints * 10);
        EXPECT_TRUE(engine.StreamOutRtf().contains("\\fs" + QByteArray::number(s.halfPoints)));
        CTextRunStyle run(cf, nullptr, 0);
        EXPECT_EQ(CTextRunStyle::PointsToPixelsY(run.m_nSize), s.pixels);
    }
}

} // namespace
