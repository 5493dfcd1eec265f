/*
 * Pins the exact bytes of the functions that write HTML tags, text and files into a CHTMLStream.
 * The writers share one global indentation depth: block openers write at the current depth and
 * then raise it, closers lower it first and then write, and inline tags leave it alone. Openers
 * and closers must therefore be paired, and the fixture resets the depth around each test. The
 * later tests cover escaping, the character set, small helpers, copying of text files, and a file
 * stream whose page is replaced only on Commit.
 */
#include "objects/HTMLWriter.h"

#include "common/FileUtils.h"
#include "objects/HTMLColor.h"
#include "objects/HTMLStream.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Resets the shared depth around each test so that one failing test cannot shift the next.
class HTMLWriterTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetHTMLIndent(); }
    void TearDown() override { ResetHTMLIndent(); }
};

std::string Bytes(const CHTMLStream& out)
{
    return out.Data().toStdString();
}

// Expands "{k}" into the indentation of depth + k (k from -2 to +2).
std::string Expand(const std::string& pattern, int depth)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // For "{-1}</HTML>" at depth 2, close is 3, the number read is -1 and the level is 1, so
        // two blanks are added and the scan goes on at the "<". The level must not be negative,
        // since the cast to size_t would turn it into a huge length. An expected text cannot hold
        // a literal brace.
        if (pattern[i] == '{') {
            const std::size_t close = pattern.find('}', i);
            const int level = depth + std::stoi(pattern.substr(i + 1, close - i - 1));
            out += std::string(static_cast<std::size_t>(2 * level), ' ');
            i = close;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

struct TagCase {
    const char* name;
    std::function<void(CHTMLStream&)> write;
    const char* expected; // "{0}" the indentation at the starting depth, "{-1}" one level less ...
    // The difference from the starting depth once the writer is done: +1 for a block opener, +2
    // for script and style, whose comment opener takes a level of its own.
    int depthChange;
};

} // namespace

TEST_F(HTMLWriterTest, EveryTagWriterAtTwoDepths)
{
    // The full table case captures this by reference, so it has to outlive the list. It is no
    // named colour and is written as #123456.
    const CHTMLColor background(RGB(0x12, 0x34, 0x56));
    // Zero sizes and nullopt leave their attribute out, and so does a span of 1, but the three
    // table numbers are written even when 0. Alignment 0 means no attribute, while an unknown
    // number such as 5 still writes one with an empty value. ScriptEnd at depth 5 puts its comment
    // closer at level 4, the tag at level 3, and leaves the depth at 3.
    const std::vector<TagCase> cases = {
        {"DocType", [](CHTMLStream& o) { WriteDocType(o, QStringLiteral("4.0")); },
         "{0}<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\r\n\r\n{0}<HTML>\r\n\r\n", 1},
        {"HTMLEnd", [](CHTMLStream& o) { WriteHTMLEnd(o); }, "{-1}</HTML>\r\n", -1},
        {"HeadStart", [](CHTMLStream& o) { WriteHeadStart(o); }, "{0}<HEAD>\r\n\r\n", 1},
        {"HeadEnd", [](CHTMLStream& o) { WriteHeadEnd(o); }, "{-1}</HEAD>\r\n\r\n", -1},
        {"TableStart plain", [](CHTMLStream& o) { WriteTableStart(o, 0, 0, 0, 0, nullptr); },
         "{0}<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0>\r\n\r\n", 1},
        {"TableStart full", [&](CHTMLStream& o) { WriteTableStart(o, 1, 2, 3, 640, &background); },
         "{0}<TABLE BORDER=1 CELLSPACING=2 CELLPADDING=3 WIDTH=640 BGCOLOR=\"#123456\">\r\n\r\n", 1},
        {"TableEnd", [](CHTMLStream& o) { WriteTableEnd(o); }, "{-1}</TABLE>\r\n\r\n", -1},
        {"RowStart plain", [](CHTMLStream& o) { WriteRowStart(o, 0, 0); }, "{0}<TR>\r\n", 1},
        {"RowStart aligned", [](CHTMLStream& o) { WriteRowStart(o, 1, 3); },
         "{0}<TR VALIGN=\"TOP\" ALIGN=\"CENTER\">\r\n", 1},
        {"RowStart unknown keyword", [](CHTMLStream& o) { WriteRowStart(o, 5, 0); },
         "{0}<TR VALIGN=\"\">\r\n", 1},
        {"RowEnd", [](CHTMLStream& o) { WriteRowEnd(o); }, "{-1}</TR>\r\n\r\n", -1},
        {"CellStart plain", [](CHTMLStream& o) { WriteCellStart(o, false, 0, 0, 0, 0, 1, 1); }, "{0}<TD>\r\n",
         1},
        {"CellStart full", [](CHTMLStream& o) { WriteCellStart(o, true, 1, 4, 100, 50, 2, 3); },
         "{0}<TD NOWRAP VALIGN=\"TOP\" ALIGN=\"RIGHT\" WIDTH=100 HEIGHT=50 COLSPAN=2 ROWSPAN=3>\r\n", 1},
        {"CellEnd", [](CHTMLStream& o) { WriteCellEnd(o); }, "{-1}</TD>\r\n", -1},
        {"DivStart plain",
         [](CHTMLStream& o) { WriteDivStart(o, std::nullopt, std::nullopt, std::nullopt, std::nullopt); },
         "{0}<DIV>\r\n", 1},
        {"DivStart full",
         [](CHTMLStream& o) {
             // The last argument is ready-made attribute text. The writer puts one blank before it
             // and copies it unchanged.
             WriteDivStart(o, QStringLiteral("PGVOBJ1"), QStringLiteral("c1"), QStringLiteral("left:0px"),
                           QStringLiteral("onClick=\"f()\""));
         },
         "{0}<DIV ID=\"PGVOBJ1\" CLASS=\"c1\" STYLE=\"left:0px\" onClick=\"f()\">\r\n", 1},
        {"DivEnd", [](CHTMLStream& o) { WriteDivEnd(o); }, "{-1}</DIV>\r\n", -1},
        {"SpanStart plain", [](CHTMLStream& o) { WriteSpanStart(o, std::nullopt, std::nullopt); }, "<SPAN>",
         0},
        {"SpanStart full",
         [](CHTMLStream& o) { WriteSpanStart(o, QStringLiteral("c"), QStringLiteral("s")); },
         "<SPAN CLASS=\"c\" STYLE=\"s\">", 0},
        {"SpanEnd", [](CHTMLStream& o) { WriteSpanEnd(o); }, "</SPAN>", 0},
        {"ScriptStart", [](CHTMLStream& o) { WriteScriptStart(o, QStringLiteral("JavaScript")); },
         "{0}<SCRIPT LANGUAGE=\"JavaScript\">\r\n{1}<!--\r\n", 2},
        {"ScriptEnd", [](CHTMLStream& o) { WriteScriptEnd(o); }, "{-1}//-->\r\n{-2}</SCRIPT>\r\n\r\n", -2},
        {"StyleStart", [](CHTMLStream& o) { WriteStyleStart(o, QStringLiteral("text/css")); },
         "{0}<STYLE TYPE=\"text/css\">\r\n{1}<!--\r\n", 2},
        {"StyleEnd", [](CHTMLStream& o) { WriteStyleEnd(o); }, "{-1}-->\r\n{-2}</STYLE>\r\n\r\n", -2},
        {"AppletStart",
         [](CHTMLStream& o) {
             // Height 0 drops HEIGHT while the width stays, so each size is decided by itself. The
             // next case is the reverse.
             WriteAppletStart(o, QStringLiteral("java"), QStringLiteral("Fx.class"), QStringLiteral("fx"),
                              200, 0, QStringLiteral("fx.jar"));
         },
         "{0}<APPLET CODEBASE=\"java\" CODE=\"Fx.class\" NAME=\"fx\" WIDTH=200 ARCHIVE=\"fx.jar\">\r\n", 1},
        {"AppletStart plain",
         [](CHTMLStream& o) {
             WriteAppletStart(o, std::nullopt, std::nullopt, std::nullopt, 0, 30, std::nullopt);
         },
         "{0}<APPLET HEIGHT=30>\r\n", 1},
        {"Param", [](CHTMLStream& o) { WriteParam(o, QStringLiteral("text"), QStringLiteral("Hi")); },
         "{0}<PARAM NAME=\"text\" VALUE=\"Hi\">\r\n", 0},
        {"Param empty value", [](CHTMLStream& o) { WriteParam(o, QStringLiteral("text"), QString()); }, "",
         0},
        {"Param empty name", [](CHTMLStream& o) { WriteParam(o, QString(), QStringLiteral("Hi")); }, "", 0},
        {"AppletEnd", [](CHTMLStream& o) { WriteAppletEnd(o); }, "{-1}</APPLET>\r\n\r\n", -1},
        {"Img plain",
         [](CHTMLStream& o) {
             // BORDER is written even when it is 0, unlike WIDTH and HEIGHT. There is no
             // indentation and no line break, because white space around an inline picture could
             // show on the page.
             WriteImg(o, QStringLiteral("a.gif"), std::nullopt, std::nullopt, 0, 0, 0, std::nullopt,
                      std::nullopt, std::nullopt);
         },
         "<IMG SRC=\"a.gif\" BORDER=0>", 0},
        {"Img full",
         [](CHTMLStream& o) {
             // The map is passed by its bare name, and the writer adds the "#" that USEMAP needs.
             WriteImg(o, QStringLiteral("a.gif"), QStringLiteral("s"), QStringLiteral("c"), 10, 20, 1,
                      QStringLiteral("Tree"), QStringLiteral("LNKMAP1"), QStringLiteral("onLoad=\"f()\""));
         },
         "<IMG SRC=\"a.gif\" STYLE=\"s\" CLASS=\"c\" WIDTH=10 HEIGHT=20 BORDER=1 ALT=\"Tree\" "
         "USEMAP=\"#LNKMAP1\" "
         "onLoad=\"f()\">",
         0},
        {"Spacer", [](CHTMLStream& o) { WriteSpacer(o, 5, 6); },
         "<IMG SRC=\"SPACER.GIF\" WIDTH=5 HEIGHT=6 BORDER=0>", 0},
        {"Title", [](CHTMLStream& o) { WriteTitle(o, QStringLiteral("Home")); },
         "{0}<TITLE>Home</TITLE>\r\n\r\n", 0},
        {"Title empty", [](CHTMLStream& o) { WriteTitle(o, QString()); }, "", 0},
        {"Meta", [](CHTMLStream& o) { WriteMeta(o, QStringLiteral("keywords"), QStringLiteral("a, b")); },
         "{0}<META NAME=\"keywords\" CONTENT=\"a, b\">\r\n", 0},
        {"Meta empty content", [](CHTMLStream& o) { WriteMeta(o, QStringLiteral("keywords"), QString()); },
         "", 0},
        {"Break", [](CHTMLStream& o) { WriteBreak(o); }, "<BR>\r\n", 0},
        {"AnchorStart block",
         [](CHTMLStream& o) {
             // The first flag chooses the block form, which takes a line of its own and raises the
             // depth. WriteAnchorEnd must get the same flag, or the depth stays one off for the
             // rest of the page.
             WriteAnchorStart(o, true, QStringLiteral("p.htm"), QStringLiteral("top"),
                              QStringLiteral("onClick=\"f()\""));
         },
         "{0}<A HREF=\"p.htm\" NAME=\"top\" onClick=\"f()\">\r\n", 1},
        {"AnchorStart inline",
         [](CHTMLStream& o) {
             WriteAnchorStart(o, false, QStringLiteral("p.htm"), std::nullopt, std::nullopt);
         },
         "<A HREF=\"p.htm\">", 0},
        {"AnchorEnd block", [](CHTMLStream& o) { WriteAnchorEnd(o, true); }, "{-1}</A>\r\n", -1},
        {"AnchorEnd inline", [](CHTMLStream& o) { WriteAnchorEnd(o, false); }, "</A>", 0},
        {"Area with handlers",
         [](CHTMLStream& o) {
             // This handler text brings its own leading blank, because WriteArea adds none, unlike
             // the DIV, IMG and anchor writers.
             WriteArea(o, QStringLiteral("RECT"), QStringLiteral("0,0,10,10"), QStringLiteral("p.htm"),
                       QStringLiteral(" onClick=\"f()\""));
         },
         "{0}<AREA SHAPE=\"RECT\" COORDS=\"0,0,10,10\" HREF=\"p.htm\" onClick=\"f()\">\r\n", 0},
        {"Area empty href",
         [](CHTMLStream& o) {
             // An empty address still gives HREF="", and the extra text follows the closing quote
             // directly, which shows that the blank is up to the caller.
             WriteArea(o, QStringLiteral("POLY"), QStringLiteral("1,2,3,4"), QString(),
                       QStringLiteral("x=1"));
         },
         "{0}<AREA SHAPE=\"POLY\" COORDS=\"1,2,3,4\" HREF=\"\"x=1>\r\n", 0},
        {"HTMLLine", [](CHTMLStream& o) { WriteHTMLLine(o, QStringLiteral("<P>")); }, "{0}<P>\r\n", 0},
        {"HTMLLine empty", [](CHTMLStream& o) { WriteHTMLLine(o, QString()); }, "\r\n", 0},
        {"Indent", [](CHTMLStream& o) { WriteIndent(o); }, "{0}", 0},
        {"Newlines", [](CHTMLStream& o) { WriteNewlines(o, 3); }, "\r\n\r\n\r\n", 0},
        {"Newlines none", [](CHTMLStream& o) { WriteNewlines(o, -1); }, "", 0},
        {"TagClose", [](CHTMLStream& o) { WriteTagClose(o, 2); }, ">\r\n\r\n", 0},
    };

    // Depth 2 is the lowest at which "{-2}" does not go below zero. The second depth shows that
    // the indentation follows the setting and is not fixed.
    for (const int depth : {2, 5}) {
        for (const TagCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at depth " + std::to_string(depth));
            // Set anew for each case, since the previous writer may have moved the depth.
            SetHTMLIndent(depth);
            CHTMLStream out;
            c.write(out);
            EXPECT_EQ(Bytes(out), Expand(c.expected, depth));
            EXPECT_EQ(GetHTMLIndent(), depth + c.depthChange);
        }
    }
}

TEST_F(HTMLWriterTest, DepthNeverGoesBelowZero)
{
    // SetUp has just reset the depth to 0, so this decrement has nothing to take away.
    DecHTMLIndent();
    EXPECT_EQ(GetHTMLIndent(), 0);
    SetHTMLIndent(-3);
    EXPECT_EQ(GetHTMLIndent(), 0);
    CHTMLStream out;
    WriteTableEnd(out); // a close at depth 0 stays at 0 and is not indented
    EXPECT_EQ(Bytes(out), "</TABLE>\r\n\r\n");
    EXPECT_EQ(GetHTMLIndent(), 0);
}

TEST_F(HTMLWriterTest, PageSkeletonNestsAndReturnsToZero)
{
    // The depth runs 0, 1 after the HTML tag, 2 after HEAD, back to 1 at its end, and 0 at the end
    // of the page. The BODY line goes through WriteHTMLLine, which indents but does not change the
    // depth, so it needs no matching close here.
    CHTMLStream out;
    WriteDocType(out, QStringLiteral("3.2"));
    WriteHeadStart(out);
    WriteTitle(out, QStringLiteral("Home"));
    WriteHeadEnd(out);
    WriteHTMLLine(out, QStringLiteral("<BODY>"));
    WriteHTMLEnd(out);
    EXPECT_EQ(Bytes(out), "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n\r\n"
                          "<HTML>\r\n\r\n"
                          "  <HEAD>\r\n\r\n"
                          "    <TITLE>Home</TITLE>\r\n\r\n"
                          "  </HEAD>\r\n\r\n"
                          "  <BODY>\r\n"
                          "</HTML>\r\n");
    EXPECT_EQ(GetHTMLIndent(), 0);
}

TEST_F(HTMLWriterTest, UserValuesInAttributesCannotEndTheTag)
{
    // The quote would end the attribute and the angle brackets could end the tag. Escaped, the
    // whole text stays inside one value, as the expected string shows.
    const QString hostile = QStringLiteral("x\" onMouseOver=\"alert(1)\" <b>");
    const std::string escaped = "x&quot; onMouseOver=&quot;alert(1)&quot; &lt;b&gt;";
    {
        CHTMLStream out;
        // The same text serves as ALT and as the map name. The "#" is put in front of the escaped
        // name.
        WriteImg(out, QStringLiteral("a.gif"), std::nullopt, std::nullopt, 0, 0, 0, hostile, hostile,
                 std::nullopt);
        EXPECT_EQ(Bytes(out),
                  "<IMG SRC=\"a.gif\" BORDER=0 ALT=\"" + escaped + "\" USEMAP=\"#" + escaped + "\">");
    }
    {
        CHTMLStream out;
        WriteAnchorStart(out, false, hostile, hostile, std::nullopt);
        EXPECT_EQ(Bytes(out), "<A HREF=\"" + escaped + "\" NAME=\"" + escaped + "\">");
    }
    {
        CHTMLStream out;
        // Without handler text the tag closes right after the quoted address.
        WriteArea(out, QStringLiteral("RECT"), QStringLiteral("0,0,1,1"), hostile, std::nullopt);
        EXPECT_EQ(Bytes(out), "<AREA SHAPE=\"RECT\" COORDS=\"0,0,1,1\" HREF=\"" + escaped + "\">\r\n");
    }
    {
        // Ordinary addresses keep their ampersands; the user's own HTML stays as typed.
        CHTMLStream out;
        // The handler text, with its quotes and "<x>", is copied without escaping, so a caller
        // that builds it from other values has to escape those itself.
        WriteAnchorStart(out, false, QStringLiteral("find.cgi?a=1&b=2"), std::nullopt,
                         QStringLiteral("onClick=\"go('<x>')\""));
        EXPECT_EQ(Bytes(out), "<A HREF=\"find.cgi?a=1&b=2\" onClick=\"go('<x>')\">");
    }
}

TEST_F(HTMLWriterTest, TextAndAttributeValuesEachEscapeTheirOwnCharacters)
{
    // One string holds all the characters in question. Element text escapes the ampersand but
    // keeps the double quote, and attribute values do the opposite; both escape the angle
    // brackets, and both keep the apostrophe.
    const QString text = QStringLiteral("a&b\"c<d>e'f");
    EXPECT_EQ(EscapeElementText(text), QStringLiteral("a&amp;b\"c&lt;d&gt;e'f"));
    EXPECT_EQ(EscapeAttributeValue(text), QStringLiteral("a&b&quot;c&lt;d&gt;e'f"));
}

TEST_F(HTMLWriterTest, TextIsWindows1252WithReferencesBeyondIt)
{
    CHTMLStream out;
    // Euro and trade mark have bytes of their own; Greek and the emoji do not.
    WriteTitle(out, QStringLiteral("Caf\u00e9 \u20ac\u2122 \u03a9 ") + QString::fromUcs4(U"\U0001F600", 1));
    // The e with acute is the single byte E9, the euro 80 and the trade mark 99. Omega, U+03A9,
    // becomes 937. The emoji takes two UTF-16 units in a QString but must give one reference,
    // 128512, and not one for each half.
    EXPECT_EQ(Bytes(out), "<TITLE>Caf\xe9 \x80\x99 &#937; &#128512;</TITLE>\r\n\r\n");
}

TEST_F(HTMLWriterTest, WriteHTMLChar)
{
    // A character written singly follows other rules than a title: U+00E9 becomes the reference
    // 233 here instead of a byte, and the markup characters become numbers instead of named
    // entities. The euro and the trade mark are still bytes of Windows-1252. A line feed grows
    // into CR LF, while a lone CR stays as it is.
    const struct {
        char32_t character;
        const char* expected;
    } cases[] = {
        {U'>', "&#62;"},       {U'<', "&#60;"},
        {U'&', "&#38;"},       {U'"', "&#34;"},
        {U'\u00e9', "&#233;"}, {U'\u00a0', "&#160;"},
        {U'\n', "\r\n"},       {U'\r', "\r"},
        {U'a', "a"},           {U'\'', "'"},
        {U'\u20ac', "\x80"},   {U'\u2122', "\x99"},
        {U'\u0394', "&#916;"}, {U'\U0001F600', "&#128512;"},
    };
    for (const auto& c : cases) {
        CHTMLStream out;
        WriteHTMLChar(out, c.character);
        EXPECT_EQ(Bytes(out), c.expected) << "U+" << std::hex << static_cast<unsigned>(c.character);
    }
}

TEST_F(HTMLWriterTest, RemoveSpecialChars)
{
    // The loose form takes out the angle brackets, the ampersand and the double quote. The strict
    // form also drops hyphens, brackets and other signs, so "my-page (1)" becomes "mypage 1", but
    // it keeps blanks, dots, commas and apostrophes.
    const struct {
        const char* in;
        bool strict;
        const char* out;
    } cases[] = {
        {"a<b>&\"c", false, "abc"},        {"my-page (1)", false, "my-page (1)"},
        {"my-page (1)", true, "mypage 1"}, {"!@#$%^*()-=+{}[];ok", true, "ok"},
        {"a b.c,d'e", true, "a b.c,d'e"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.in);
        // Edits the string in place, so each case works on a fresh copy.
        RemoveSpecialChars(text, c.strict);
        EXPECT_EQ(text, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST_F(HTMLWriterTest, AlignKeywordsAndHalfOf)
{
    // One numbering serves both directions, so a row start with 1 and 3 gets VALIGN TOP and ALIGN
    // CENTER. Numbers outside 1 to 4 give an empty keyword.
    EXPECT_EQ(GetAlignKeyword(0), QString());
    EXPECT_EQ(GetAlignKeyword(1), QStringLiteral("TOP"));
    EXPECT_EQ(GetAlignKeyword(2), QStringLiteral("LEFT"));
    EXPECT_EQ(GetAlignKeyword(3), QStringLiteral("CENTER"));
    EXPECT_EQ(GetAlignKeyword(4), QStringLiteral("RIGHT"));
    EXPECT_EQ(GetAlignKeyword(5), QString());
    EXPECT_EQ(HalfOf(7), 3);
    // Halving rounds towards zero, so -7 gives -3; an arithmetic shift to the right would give -4.
    EXPECT_EQ(HalfOf(-7), -3);
}

TEST_F(HTMLWriterTest, GmtTimeComesFromTheClockInEnglish)
{
    // The single-digit minute and second show the padding with zeros, and hour 13 shows the
    // 24-hour form.
    const CFixedClock clock(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9), Qt::UTC));
    // Declared after the clock it refers to, so it is destroyed first and does not outlive it.
    const CClockOverride use(clock);
    EXPECT_EQ(GetGmtTimeString(), QStringLiteral("Thu, 29 Feb, 2024 13:05:09 GMT"));
}

TEST_F(HTMLWriterTest, TextAndFilesAreWrittenLineByLine)
{
    // Stays in force for the whole test, so the lines of text and of the script file below both
    // start with two blanks.
    SetHTMLIndent(1);
    {
        CHTMLStream out;
        // Both CR LF and a lone LF end a line, and each comes out as CR LF. The empty line gets no
        // indentation, and the last line receives a line end although the input has none.
        WriteTextToHTML(out, QStringLiteral("<B>a</B>\r\nb\n\nc"));
        EXPECT_EQ(Bytes(out), "  <B>a</B>\r\n  b\r\n\r\n  c\r\n");
    }
    {
        CHTMLStream out;
        // Empty text writes nothing at all, not even a line break, unlike WriteHTMLLine with an
        // empty string.
        WriteTextToHTML(out, QString());
        EXPECT_EQ(Bytes(out), "");
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("redirect.js"));
    // A line longer than any string limit of the text buffer comes through whole.
    const QByteArray longLine(40000, 'x');
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The closing LF ends the long line and does not start another, so exactly two lines are
        // expected. The block around the file closes it, which flushes the bytes before they are
        // read back.
        f.write("var a;\r\n" + longLine + "\n");
    }
    CHTMLStream out;
    WriteFileToHTML(out, script);
    EXPECT_EQ(out.Data(), QByteArray("  var a;\r\n  " + longLine + "\r\n"));

    try {
        WriteFileToHTML(out, dir.filePath(QStringLiteral("missing.js")));
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        // A missing script is reported with the generic cause and the error number -1, so callers
        // cannot tell the reason from these two fields.
        EXPECT_EQ(e.m_cause, CFileException::genericException);
        EXPECT_EQ(e.m_lOsError, -1);
    }
}

TEST_F(HTMLWriterTest, FileStreamAppearsOnlyWhenCommitted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("index.htm"));
    {
        QFile old(page);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        // Leaves the block without Commit, so the destructor has to drop what was written.
        CHTMLStream out(page);
        WriteBreak(out);
        // Abandoned: the old page stays and no temporary file is left behind.
    }
    QFile check(page);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old"));
    // Closed so that it can be opened again after the commit; a QFile that is already open refuses
    // a second open.
    check.close();
    // Hidden files are counted too, so a temporary file with a leading dot would be noticed. Only
    // index.htm may remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    {
        CHTMLStream out(page);
        WriteBreak(out);
        out.Commit();
    }
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("<BR>\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The constructor itself throws when the folder does not exist, so a build fails before any
    // page content is written.
    EXPECT_THROW(CHTMLStream(dir.filePath(QStringLiteral("no/such/folder/x.htm"))), CFileException);
}
