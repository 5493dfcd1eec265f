// The rich-text engine: positions, selections, formats with their uniform masks, lines,
// the change report and the size request.
#include "text/RichTextEngine.h"
#include "text/RtfReader.h"

#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The text comes to "one two", "three" and "four": "one" at 0 to 3, the bold "two" at 4 to 7,
// "three" at 8 to 13 and "four" at 14 to 18, each paragraph end taking one position. "three" turns
// centred and Times New Roman, while the size stays at 10 points throughout. The ranges in the
// tests below are counted from this layout.
QByteArray ThreeParagraphs()
{
    return "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
           "\\pard\\f0\\fs20 one \\b two\\b0\\par\\pard\\qc\\f1 three\\par four}";
}

TEST(RichTextEngine, PositionsCountParagraphEndsAsOne)
{
    CRichTextEngine e;
    e.StreamInRtf(ThreeParagraphs());
    EXPECT_EQ(e.GetText(), QStringLiteral("one two\rthree\rfour"));
    EXPECT_EQ(e.GetTextLength(), 18);
    // An end of -1 stands for the end of the text with its final mark, so 18 characters give 19.
    // The selected text still leaves the mark out, which is why it equals GetText().
    e.SetSel(0, -1);
    EXPECT_EQ(e.GetSel(), (CHARRANGE{0, 19})); // the final mark included
    EXPECT_EQ(e.GetSelText(), e.GetText());
    // An end beyond the text is cut back to 19, the position after the final mark.
    e.SetSel(5, 1000);
    EXPECT_EQ(e.GetSel(), (CHARRANGE{5, 19}));
    // The ends may come in either order: 13 and 4 select 4 to 13, which takes in the paragraph end
    // at 7.
    e.SetSel(13, 4);
    EXPECT_EQ(e.GetSelText(), QStringLiteral("two\rthree"));
    EXPECT_EQ(e.GetSelectionType(), SEL_TEXT | SEL_MULTICHAR);
}

TEST(RichTextEngine, EmptyTextSelectsOnlyTheFinalMark)
{
    CRichTextEngine e;
    e.SetSel(0, -1);
    // Even without text there is one final mark to select, so cpMax is 1, yet the selection counts
    // as empty both by its text and by its type.
    EXPECT_EQ(e.GetSel().cpMax, 1);
    EXPECT_TRUE(e.GetSelText().isEmpty());
    EXPECT_EQ(e.GetSelectionType(), SEL_EMPTY);
}

TEST(RichTextEngine, FormatsOfRangesAnswerTheirUniformMask)
{
    CRichTextEngine e;
    e.StreamInRtf(ThreeParagraphs());
    // A bit stays in the returned mask when the whole range agrees on that property. Where it does
    // not agree, the value follows the first character: 4 to 10 starts in the bold "two" and
    // answers bold with the bit gone, while 2 to 6 starts at the plain "e" and answers not bold.
    struct Case {
        int from, to;
        DWORD uniform; // of bold, face, size
        bool bold;
    } cases[] = {
        {0, 3, CFM_BOLD | CFM_FACE | CFM_SIZE, false}, // "one"
        {4, 7, CFM_BOLD | CFM_FACE | CFM_SIZE, true},  // "two"
        {2, 6, CFM_FACE | CFM_SIZE, false},            // across the bold run
        {4, 10, CFM_SIZE, true},                       // across faces
        {5, 6, CFM_BOLD | CFM_FACE | CFM_SIZE, true},  // one character
    };
    for (const Case& c : cases) {
        CHARFORMAT cf;
        // dwMask carries the question in and the answer out, so it has to be set before each call.
        cf.dwMask = CFM_BOLD | CFM_FACE | CFM_SIZE;
        e.GetCharFormat(c.from, c.to, cf);
        EXPECT_EQ(cf.dwMask, c.uniform) << c.from << ".." << c.to;
        EXPECT_EQ(bool(cf.dwEffects & CFE_BOLD), c.bold) << c.from << ".." << c.to;
    }
    CHARFORMAT cf;
    cf.dwMask = CFM_FACE;
    e.GetCharFormat(8, 9, cf);
    EXPECT_EQ(cf.szFaceName, QStringLiteral("Times New Roman"));
    // 0x10 is the roman family from \froman. The font table gives no pitch for this font, so the
    // low pitch bits stay 0.
    EXPECT_EQ(cf.bPitchAndFamily, 0x10);
}

TEST(RichTextEngine, SetFormatOnSelectionAllAndDefault)
{
    CRichTextEngine e;
    e.StreamInText(QStringLiteral("abc def"));
    CHARFORMAT italic;
    italic.dwMask = CFM_ITALIC | CFM_COLOR;
    italic.dwEffects = CFE_ITALIC;
    italic.crTextColor = RGB(0, 128, 0);
    // 4 to 7 is "def", so the range 0 to 7 asked for further down is half italic and loses its
    // italic bit.
    e.SetSel(4, 7);
    e.SetSelectionCharFormat(italic);
    CHARFORMAT got;
    e.GetCharFormat(4, 7, got);
    EXPECT_TRUE(got.dwEffects & CFE_ITALIC);
    EXPECT_EQ(got.crTextColor, RGB(0, 128, 0));
    e.GetCharFormat(0, 3, got);
    EXPECT_FALSE(got.dwEffects & CFE_ITALIC);
    e.GetCharFormat(0, 7, got);
    EXPECT_FALSE(got.dwMask & CFM_ITALIC);

    CHARFORMAT big;
    big.dwMask = CFM_SIZE;
    big.yHeight = 480;
    e.SetAllCharFormat(big);
    // The mixed range before this took bits out of got's mask. Size is asked for afresh, so that
    // the bit tested below is an answer to this call.
    got.dwMask = CFM_SIZE;
    e.GetCharFormat(0, -1, got);
    EXPECT_TRUE(got.dwMask & CFM_SIZE);
    EXPECT_EQ(got.yHeight, 480);
}

TEST(RichTextEngine, ParagraphFormatsInTwips)
{
    CRichTextEngine e;
    // RTF gives the left indent and the first line relative to it, PARAFORMAT the first line and
    // the later lines relative to that. So 720 with -360 becomes a start of 720 - 360 = 360 and an
    // offset of 360. The text is "a", "b" and "c" at positions 0, 2 and 4.
    e.StreamInRtf("{\\rtf1\\pard\\li720\\fi-360 a\\par\\pard\\qr b\\par c}");
    PARAFORMAT pf;
    e.SetSel(0, 0);
    e.GetParaFormat(pf);
    EXPECT_EQ(pf.dxStartIndent, 360);
    EXPECT_EQ(pf.dxOffset, 360);
    e.SetSel(2, 3);
    e.GetParaFormat(pf);
    EXPECT_EQ(pf.wAlignment, PFA_RIGHT);
    // The selection now spans a left-aligned paragraph and right-aligned ones, so the alignment
    // bit must come back cleared. After SetParaFormat has centred them all, the same question
    // finds them uniform.
    e.SetSel(0, 5);
    pf.dwMask = PFM_ALIGNMENT;
    e.GetParaFormat(pf);
    EXPECT_FALSE(pf.dwMask & PFM_ALIGNMENT);
    PARAFORMAT centre;
    centre.dwMask = PFM_ALIGNMENT;
    centre.wAlignment = PFA_CENTER;
    e.SetParaFormat(centre);
    pf.dwMask = PFM_ALIGNMENT;
    e.GetParaFormat(pf);
    EXPECT_TRUE(pf.dwMask & PFM_ALIGNMENT);
    EXPECT_EQ(pf.wAlignment, PFA_CENTER);
}

TEST(RichTextEngine, IndentsStayWithinWhatTheControlHolds)
{
    CRichTextEngine e;
    e.StreamInText(QStringLiteral("a"));
    PARAFORMAT huge;
    huge.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_RIGHTINDENT;
    // Start and offset are each close to the largest int, so adding them unchecked would overflow.
    // The limit is 31680 twips, or 22 inches at 1440 to the inch, and it holds for the sum as
    // well: with the offset at 31680, the start is left at 0.
    huge.dxStartIndent = 0x7FFFFFF0;
    huge.dxOffset = 0x7FFFFFF0;
    huge.dxRightIndent = -0x7FFFFFF0;
    e.SetSel(0, -1);
    e.SetParaFormat(huge);
    PARAFORMAT pf;
    e.GetParaFormat(pf);
    EXPECT_EQ(pf.dxOffset, 31680);
    EXPECT_EQ(pf.dxStartIndent + pf.dxOffset, 31680);
    EXPECT_EQ(pf.dxRightIndent, -31680);
    // The held value must also survive being written as RTF and read back, not just the query.
    const CRtfContent c = rtf::Read(e.StreamOutRtf());
    EXPECT_EQ(c.paragraphs[0].format.offset, 31680);
}

TEST(RichTextEngine, LinesWrapAtTheRectangleWidth)
{
    CRichTextEngine e;
    e.StreamInText(QStringLiteral("word word word word word word word word\rnext"));
    e.SetRect(CRect(0, 0, 80, 20));
    const int lines = e.GetLineCount();
    // Without wrapping the two paragraphs would give two lines, so more than three shows that the
    // 80 pixel width was used.
    EXPECT_GT(lines, 3);
    int previousTop = -1;
    for (int line = 0; line < lines; ++line) {
        const int first = e.LineIndex(line);
        ASSERT_GE(first, 0);
        // LineIndex and LineFromChar must undo each other at a line's first character, where an
        // error of one would land in the line before.
        EXPECT_EQ(e.LineFromChar(first), line);
        const CPoint p = e.PosFromChar(first);
        EXPECT_GT(p.y, previousTop);
        previousTop = p.y;
    }
    // Line numbers run from 0 to lines - 1, and the next one has no first character, which is
    // reported as -1.
    EXPECT_EQ(e.LineIndex(lines), -1);
    EXPECT_EQ(e.LineFromChar(e.GetTextLength()), lines - 1); // the final mark
    // "next" is short enough for one line, so the last line starts just after the paragraph end.
    EXPECT_EQ(e.LineIndex(lines - 1), e.GetText().indexOf(u'\r') + 1);
    EXPECT_GT(e.CharExtent(e.GetTextLength()).cx, 0);
    // The needed height may fall short of the summed character heights by one pixel a line, which
    // leaves room for rounding.
    EXPECT_GE(e.GetNeededHeight(), lines * e.CharExtent(0).cy - lines);
}

TEST(RichTextEngine, ChangeReportsOncePerEditAndNeverForFormats)
{
    CRichTextEngine e;
    e.StreamInText(QStringLiteral("hello world"));
    std::vector<std::array<int, 3>> reports;
    // The callback is set after the text has been streamed in, so the reports hold just the edits
    // below. Each one gives the position, the characters removed and the characters added.
    e.SetChangeCallback([&](int p, int r, int a) { reports.push_back({p, r, a}); });
    e.SetSel(6, 11);
    e.ReplaceSel(QStringLiteral("there\rmore"));
    e.SetSel(0, 5);
    CHARFORMAT bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    // The revision counts the format changes the callback does not hear of.
    const std::uint64_t plain = e.GetRevision();
    e.SetSelectionCharFormat(bold);
    EXPECT_GT(e.GetRevision(), plain);
    const std::uint64_t bolded = e.GetRevision();
    e.SetDefaultCharFormat(bold);
    EXPECT_GT(e.GetRevision(), bolded);
    // An edit through a view of the document: Delete of one character.
    QTextCursor c(&e.Document());
    // Position 1 lies between "h" and "e", so deleteChar removes the "e" without going through the
    // engine's own methods.
    c.setPosition(1);
    c.deleteChar();
    // Two edits, two reports: "world" (5) gave way to "there", a paragraph end and "more" (5 + 1 +
    // 4 = 10) at 6, then one character went at 1. The format changes in between added none.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], (std::array<int, 3>{6, 5, 10}));
    EXPECT_EQ(reports[1], (std::array<int, 3>{1, 1, 0}));
    EXPECT_EQ(e.GetText(), QStringLiteral("hllo there\rmore"));
    EXPECT_TRUE(e.GetModify());
}

TEST(RichTextEngine, PaintingFitsTheLinePitchToTheTextAsItIs)
{
    // Painting takes a const engine, so whatever it brings up to date in the layout has to be
    // possible through a const reference. The image is filled first because a new QImage starts
    // with undefined pixels.
    const auto painted = [](const CRichTextEngine& e) {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        e.Paint(painter, CPoint(0, 0), CRect(0, 0, 300, 200), false);
        return image;
    };
    CRichTextEngine e;
    e.SetRect(CRect(0, 0, 300, 200));
    e.StreamInRtf(
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs20 one\\line two\\line three}");
    // Asking for the line count here has the lines worked out for the 10 point letters, so a pitch
    // kept from them would show up in the painting below.
    ASSERT_EQ(e.GetLineCount(), 3);
    // Larger letters need another pitch; nothing asks for the lines before the text is drawn.
    CHARFORMAT large;
    large.dwMask = CFM_SIZE;
    large.yHeight = 24 * 20;
    e.SetCharFormat(0, -1, large);
    const QImage first = painted(e);
    // This query comes between the two paintings. If painting relied on such a query to refresh
    // the pitch, the second image would differ from the first.
    ASSERT_EQ(e.GetLineCount(), 3);
    EXPECT_EQ(painted(e), first);
}

TEST(RichTextEngine, SizeRequestOnlyWithItsEventBit)
{
    CRichTextEngine e;
    e.StreamInText(QStringLiteral("a\rb\rc"));
    // Five pixels are too low for three lines, so the request has to ask for more height. The
    // width is kept at 100, since only the height follows the text.
    e.SetRect(CRect(0, 0, 100, 5));
    std::vector<CRect> asked;
    e.SetResizeCallback([&](const CRect& r) { asked.push_back(r); });
    e.RequestResize();
    // Without ENM_REQUESTRESIZE in the event mask the call does nothing, although a callback is
    // set.
    EXPECT_TRUE(asked.empty());
    e.SetEventMask(ENM_REQUESTRESIZE);
    e.RequestResize();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Width(), 100);
    EXPECT_EQ(asked[0].Height(), e.GetNeededHeight());
    EXPECT_GT(asked[0].Height(), 30);
}

TEST(RichTextEngine, ItemsArePositionsAndKeepTheirBytes)
{
    CRichTextEngine e;
    // The picture takes one position between "ab" and "cd", which puts it at 2 and makes the
    // length 2 + 1 + 2 = 5. Its group is kept byte for byte from brace to brace and appears
    // unchanged in the RTF written out.
    e.StreamInRtf("{\\rtf1 ab{\\pict\\wmetafile8\\picwgoal300\\pichgoal150 0102}cd}");
    ASSERT_EQ(e.GetObjectCount(), 1);
    const auto objects = e.GetObjects();
    EXPECT_EQ(objects[0].first, 2);
    EXPECT_EQ(objects[0].second->data.groupBytes,
              QByteArray("{\\pict\\wmetafile8\\picwgoal300\\pichgoal150 0102}"));
    EXPECT_EQ(e.GetTextLength(), 5);
    // A selection holding just the item is of type SEL_OBJECT, without the SEL_TEXT bit.
    e.SetSel(2, 3);
    EXPECT_EQ(e.GetSelectionType(), SEL_OBJECT);
    EXPECT_TRUE(e.StreamOutRtf().contains(objects[0].second->data.groupBytes));
}

TEST(RichTextEngine, PositionsHandedInAreClamped)
{
    CRichTextEngine e;
    e.StreamInText(QStringLiteral("abc"));
    EXPECT_EQ(e.LineFromChar(1000), 0);
    EXPECT_EQ(e.PosFromChar(-5), e.PosFromChar(0));
    CHARFORMAT cf;
    // Both ends lie beyond the three letters. The format that comes back is then set over a range
    // too wide at both ends, which must leave the text as it was.
    e.GetCharFormat(50, 60, cf);
    e.SetCharFormat(-3, 99, cf);
    EXPECT_EQ(e.GetText(), QStringLiteral("abc"));
}

} // namespace

#include <QTest>
#include <QTextEdit>

namespace {

// The editor shows the engine's document in a text edit: typing there reports its edits,
// and a whole new text streamed in shows in the edit.
TEST(RichTextEngine, ATextEditShowsAndEditsTheDocument)
{
    CRichTextEngine e;
    e.StreamInText(QStringLiteral("first"));
    QTextEdit edit;
    // The edit works on the engine's own document, not on a copy. It is declared after the engine,
    // so it is destroyed first and does not outlive the document it shows.
    edit.setDocument(&e.Document());
    edit.resize(200, 80);
    edit.show();
    std::vector<std::array<int, 3>> reports;
    e.SetChangeCallback([&](int p, int r, int a) { reports.push_back({p, r, a}); });
    QTextCursor c = edit.textCursor();
    c.setPosition(5);
    // textCursor() returned a copy, so moving it has no effect on the edit until it is set back.
    edit.setTextCursor(c);
    QTest::keyClicks(&edit, QStringLiteral("!?"));
    EXPECT_EQ(e.GetText(), QStringLiteral("first!?"));
    // Each key is an edit of its own with its own report: one character added at 5, then one at 6.
    EXPECT_EQ(reports, (std::vector<std::array<int, 3>>{{5, 0, 1}, {6, 0, 1}}));
    e.StreamInText(QStringLiteral("second text"));
    // End takes the cursor to the end of the line wherever the new text left it, so the full stop
    // is typed last.
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClicks(&edit, QStringLiteral("."));
    EXPECT_EQ(e.GetText(), QStringLiteral("second text."));
    EXPECT_FALSE(edit.grab().isNull());
}

} // namespace
