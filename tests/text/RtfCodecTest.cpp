// The RTF codec: hand-made fixtures of both control forms, hostile input, and the
// write / read / write round trip.
#include "support/TestSupport.h"
#include "text/RichTextEngine.h"
#include "text/RtfReader.h"
#include "text/RtfWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// LATTICA_TEST_DATA has to be a string literal, because it is joined to the "/" when the code is
// compiled.
QByteArray Fixture(const char* name)
{
    return ReadFile(QStringLiteral(LATTICA_TEST_DATA "/") + QLatin1String(name));
}

// Every run's text with its format, one line each.
QString Describe(const CRtfContent& c)
{
    // The description leaves out the pitch and family and the objects, so the round trip tests
    // compare the contents with == as well. What it adds is a failure message that can be read.
    QString out;
    for (const CRtfParagraph& p : c.paragraphs) {
        out += QStringLiteral("[li%1 off%2 al%3]")
                   .arg(p.format.startIndent)
                   .arg(p.format.offset)
                   .arg(p.format.alignment);
        for (const CRtfRun& r : p.runs) {
            // Colours are printed as the hex of a COLORREF, whose low byte is red: pure red reads
            // "ff" and pure blue "ff0000". The text is filled in last, so a percent sign in it
            // cannot be taken for a placeholder.
            const CRtfCharFormat& f = r.format;
            out += QStringLiteral("{%1 %2 %3%4%5%6 c%7 '%8'}")
                       .arg(f.face)
                       .arg(f.sizeTwips)
                       .arg(f.bold ? "b" : "")
                       .arg(f.italic ? "i" : "")
                       .arg(f.underline ? "u" : "")
                       .arg(f.strike ? "s" : "")
                       .arg(f.autoColor ? QStringLiteral("auto") : QString::number(f.color, 16))
                       .arg(r.text);
        }
        out += u'\n';
    }
    return out;
}

TEST(RtfReader, ControlFormWithCodePageGivesTextRunsAndParagraphs)
{
    const CRtfContent c = rtf::Read(Fixture("control-ansicpg.rtf"));
    ASSERT_EQ(c.paragraphs.size(), 3u);
    // A \r parts paragraphs, while the \n before "y" is a line break inside the third one.
    EXPECT_EQ(c.PlainText(), QStringLiteral("Plain bold italic under gone\rCentred red\rCaf\u00e9 \tx\ny"));
    // The alignment numbers are those of PARAFORMAT: 1 left, 2 right, 3 centre. Sizes are in
    // twips, so 200 is 10 points and 280 is 14.
    EXPECT_EQ(Describe(c),
              QStringLiteral("[li0 off0 al1]{Arial 200  cauto 'Plain '}{Arial 200 b cauto 'bold'}"
                             "{Arial 200  cauto ' '}{Arial 200 i cauto 'italic'}{Arial 200  cauto ' '}"
                             "{Arial 200 u cauto 'under'}{Arial 200  cauto ' '}{Arial 200 s cauto 'gone'}\n"
                             "[li0 off0 al3]{Times New Roman 280  cff 'Centred red'}\n"
                             "[li360 off360 al2]{Times New Roman 200  cff0000 'Caf\u00e9 \tx\ny'}\n"));
    // 0x22 is the swiss family (0x20) with variable pitch (2), and 0x12 below is the roman family
    // (0x10) with the same pitch.
    EXPECT_EQ(c.paragraphs[0].runs[0].format.pitchAndFamily, 0x22);
    EXPECT_EQ(c.paragraphs[1].runs[0].format.pitchAndFamily, 0x12);
}

TEST(RtfReader, ControlFormWithoutCodePageReadsUnicodeFieldsAndEscapes)
{
    const CRtfContent c = rtf::Read(Fixture("control-plain.rtf"));
    ASSERT_EQ(c.paragraphs.size(), 1u);
    // The character U+1F60A lies beyond 16 bits, so in the QString it is a surrogate pair that
    // must arrive whole and in order.
    EXPECT_EQ(c.PlainText(), QString::fromUtf8("A\u20acB\U0001F60AC  link {}\\"));
    // Without the auto entry, colour 0 is a real colour.
    EXPECT_FALSE(c.paragraphs[0].runs[0].format.autoColor);
    EXPECT_EQ(c.paragraphs[0].runs[0].format.color, RGB(0, 128, 0));
    EXPECT_EQ(c.paragraphs[0].runs[0].format.face, QStringLiteral("Courier New"));
    EXPECT_EQ(c.paragraphs[0].runs[0].format.sizeTwips, 240);
}

TEST(RtfReader, PictureIsOneItemKeepingItsGroup)
{
    const QByteArray bytes = Fixture("picture.rtf");
    const CRtfContent c = rtf::Read(bytes);
    ASSERT_EQ(c.objects.size(), 1u);
    // The picture stands in the text as one U+FFFC character, which is how a position in the text
    // leads to an object.
    EXPECT_EQ(c.PlainText(), QStringLiteral("Pic \uFFFC end"));
    EXPECT_TRUE(c.objects[0].groupBytes.startsWith("{\\pict\\pngblip"));
    EXPECT_TRUE(c.objects[0].groupBytes.endsWith("}"));
    // The kept group must be one unbroken stretch of the input, not something put together again
    // from parsed values.
    EXPECT_TRUE(bytes.contains(c.objects[0].groupBytes));
    ASSERT_FALSE(c.objects[0].picture.isNull());
    EXPECT_EQ(c.objects[0].picture.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(c.objects[0].size, CSize(20, 20)); // 300 twips at 96 dpi
    // Written back unchanged.
    EXPECT_TRUE(rtf::Write(c).contains(c.objects[0].groupBytes));
}

TEST(RtfReader, PicturesAreDecodedUpToTheirLimitLeavingOtherReadersAlone)
{
    // The allocation limit belongs to the whole process, not to one reader. It is noted before any
    // reading, so that a change left behind by rtf::Read would show.
    const int processLimit = QImageReader::allocationLimit();
    const struct {
        // A side of 2100 needs 2100 x 2100 x 4 = 17,640,000 bytes against 16,777,216 in 16 MB,
        // while a side of 2 needs 16 bytes.
        int side;
        bool decoded;
    } cases[] = {{2, true}, {2100, false}}; // 2100 x 2100 at 4 bytes a pixel is over 16 MB
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        QImage image(c.side, c.side, QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 0));
        QByteArray png;
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.save(&buffer, "PNG"));
        // RTF carries picture data as hex digits, so the PNG bytes are turned into hex before they
        // go into the group.
        const CRtfContent content = rtf::Read("{\\rtf1 {\\pict\\pngblip " + png.toHex() + "}}");
        // A picture over the limit still counts as an object. It just has no decoded image.
        ASSERT_EQ(content.objects.size(), 1u);
        EXPECT_EQ(!content.objects[0].picture.isNull(), c.decoded);
        // The limit the process's other readers go by is left as it was.
        EXPECT_EQ(QImageReader::allocationLimit(), processLimit);
    }
}

TEST(RtfReader, TextThatIsNotRtfIsWindows1252)
{
    // The length is passed because the constructor would otherwise stop at the zero byte; 34 is
    // the 33 characters plus the literal's own closing zero. \r\n and a lone \n each end one
    // paragraph, and byte 0x80 is the euro sign in Windows-1252.
    const CRtfContent c = rtf::Read(QByteArray("line one\r\nline \x80two\nthree\0ignored", 34));
    EXPECT_EQ(c.PlainText(), QStringLiteral("line one\rline \u20actwo\rthree"));
}

TEST(RtfReader, ZeroByteEndsInput)
{
    // All 15 bytes are handed in, yet reading stops at the zero. The group is then still open, and
    // the text read so far is kept.
    const CRtfContent c = rtf::Read(QByteArray("{\\rtf1 abc\0def}", 15));
    EXPECT_EQ(c.PlainText(), QStringLiteral("abc"));
}

TEST(RtfReader, ControlCodePagesDecodeTheirBytes)
{
    // Cyrillic font: \'e0 is U+0430; the default font stays in 1252.
    const CRtfContent c = rtf::Read("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
                                    "\\f0\\'e0\\f1\\'e0}");
    // The same byte 0xE0 gives two letters: U+00E0 in 1252 for the first font, and U+0430 in the
    // Cyrillic page that charset 204 selects for the second.
    EXPECT_EQ(c.PlainText(), QStringLiteral("\u00e0\u0430"));
}

struct HostileCase {
    // The name becomes part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    QByteArray bytes;
};

class RtfHostile : public ::testing::TestWithParam<HostileCase> {};

// No exact text is expected for these inputs. What must hold is that reading gives at least one
// paragraph, even for empty input, and that whatever was read survives writing: it reads back
// equal, and a second writing gives the same bytes.
TEST_P(RtfHostile, ReadsSafelyAndRoundTrips)
{
    const CRtfContent first = rtf::Read(GetParam().bytes);
    ASSERT_FALSE(first.paragraphs.empty());
    const QByteArray written = rtf::Write(first);
    const CRtfContent second = rtf::Read(written);
    EXPECT_EQ(first, second);
    EXPECT_EQ(rtf::Write(second), written);
}

// The braces balance, so depth is the sole difficulty here. A reader that called itself once for
// each group would need 100,000 nested calls.
QByteArray Nested(int depth)
{
    return "{\\rtf1 " + QByteArray(depth, '{') + "deep" + QByteArray(depth, '}') + " after}";
}

// Some of the numbers are chosen for how they wrap. -10179 and -8694 are 0xD83D and 0xDE0A in 16
// bits, two halves of a pair kept apart by an "x". -4 is 0xFFFC, the object character, here
// without an object. 4294967296 is 2 to the 32nd and would turn into 0 in 32 bits. The \bin counts
// are larger than the bytes that follow, or negative.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RtfHostile,
    ::testing::Values(
        HostileCase{"unbalanced_open", "{\\rtf1 {\\b bold {\\i more"},
        HostileCase{"unbalanced_close", "{\\rtf1 text}}}} trailing {\\b x}"},
        HostileCase{"bin_past_end", "{\\rtf1 a{\\pict\\bin999999999 xyz"},
        HostileCase{"bin_negative", "{\\rtf1 a\\bin-5 b}"}, HostileCase{"nested_100000", Nested(100000)},
        HostileCase{"huge_numbers", "{\\rtf1\\fs99999999999999999999\\li-99999999999999 \\cf4294967296 "
                                    "\\u99999999999 x\\uc2147483647 y\\tx999999999999}"},
        HostileCase{"long_word", "{\\rtf1\\" + QByteArray(100000, 'a') + " z}"},
        HostileCase{"lone_surrogate", "{\\rtf1 \\u-10179?x\\u-8694?}"},
        HostileCase{"object_char_as_text", "{\\rtf1 \\u-4? x}"}, HostileCase{"empty", ""},
        HostileCase{"bare_header", "{\\rtf1}"}, HostileCase{"hex_truncated", "{\\rtf1 a\\'"},
        HostileCase{"font_table_unclosed", "{\\rtf1{\\fonttbl{\\f0\\fswiss Ar"},
        HostileCase{"pict_without_its_group", "{\\rtf1\\par5 x\\pict\\picw2 0102} end\\par}"},
        HostileCase{"zero_in_font_name", "{\\rtf1{\\fonttbl{\\f0 a\\'00b;}}\\f0 x}"},
        HostileCase{"blank_before_pict", "{\\rtf1 a{ \\pict\\picw2 01}b{\r\n\\pict 02}c}"},
        HostileCase{"unicode_in_font_name", "{\\rtf1{\\fonttbl{\\f0\\fcharse\xf0t0 \\u269?x;}}\\f0 a}"}),
    [](const auto& info) { return std::string(info.param.name); });

class RtfFixtureRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RtfFixtureRoundTrip, WriteReadIsEqualAndSecondWriteIdentical)
{
    const CRtfContent first = rtf::Read(Fixture(GetParam()));
    const QByteArray written = rtf::Write(first);
    EXPECT_TRUE(written.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    const CRtfContent second = rtf::Read(written);
    // The descriptions are compared before the contents, so a difference in text or format is
    // shown in words.
    EXPECT_EQ(Describe(first), Describe(second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(rtf::Write(second), written);

    // The same through the engine's document.
    CRichTextEngine engine;
    // Here the content passes through the engine's document between reading and writing. It must
    // come out equal, and the RTF must match the direct writer's byte for byte.
    engine.StreamInRtf(Fixture(GetParam()));
    EXPECT_EQ(Describe(engine.GetContent()), Describe(first));
    EXPECT_EQ(engine.GetContent(), first);
    EXPECT_EQ(engine.StreamOutRtf(), written);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RtfFixtureRoundTrip,
                         ::testing::Values("control-ansicpg.rtf", "control-plain.rtf", "picture.rtf"));

TEST(RtfWriter, WritesUsedTablesAndUnicodeBeyond1252)
{
    CRtfContent c;
    CRtfParagraph p;
    CRtfCharFormat f;
    f.face = QStringLiteral("Verdana");
    f.pitchAndFamily = 0x22;
    f.autoColor = false;
    f.color = RGB(1, 2, 3);
    p.runs.push_back(CRtfRun{QStringLiteral("\u00e9\u20ac\u0416{x}"), f});
    c.paragraphs.push_back(p);
    const QByteArray out = rtf::Write(c);
    EXPECT_TRUE(out.contains("{\\f0\\fswiss\\fprq2\\fcharset0 Verdana;}")) << out.constData();
    // The empty first entry of the colour table stands for the automatic colour, so the run's own
    // colour has index 1.
    EXPECT_TRUE(out.contains("{\\colortbl ;\\red1\\green2\\blue3;}"));
    EXPECT_TRUE(out.contains("\\'e9\\'80\\u1046?\\{x\\}"));
    EXPECT_EQ(rtf::Read(out), c);
}

// Runs of the unrtf --html output: text between tags, with the tags open at that point.
TEST(RtfWriter, UnrtfReadsTheSameTextAndRuns)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    // unrtf is an outside program, so its absence skips the test instead of failing it.
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed (scripts/install-deps)";
    CRichTextEngine engine;
    engine.StreamInRtf(Fixture("control-ansicpg.rtf"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.rtf"));
    ASSERT_TRUE(WriteFile(path, engine.StreamOutRtf()));
    QProcess p;
    p.start(unrtf, {QStringLiteral("--html"), path});
    // The wait ends after 20 seconds, so a program that hangs fails the test and does not block
    // the run.
    ASSERT_TRUE(p.waitForFinished(20000));
    // Latin-1 maps each byte to one character, so a raw 0xE9 in the output can be found by the
    // search for "Caf" below.
    const QString html = QString::fromLatin1(p.readAllStandardOutput());
    auto has = [&](const char* what) { return html.contains(QLatin1String(what)); };
    EXPECT_TRUE(has("<b>bold</b>")) << html.toStdString();
    EXPECT_TRUE(has("<i>italic</i>"));
    EXPECT_TRUE(has("<u>under</u>"));
    // Where an assertion lists alternatives, any one of them will do, as the same format can be
    // written in HTML in several ways.
    EXPECT_TRUE(has("<s>gone</s>") || has("<strike>gone</strike>"));
    EXPECT_TRUE(has("face=\"Arial\""));
    EXPECT_TRUE(has("face=\"Times New Roman\""));
    // HTML puts red first, so these are the red of the second paragraph and the blue of the third,
    // which Describe prints as "ff" and "ff0000".
    EXPECT_TRUE(has("#ff0000"));
    EXPECT_TRUE(has("#0000ff"));
    EXPECT_TRUE(has("Centred red"));
    EXPECT_TRUE(has("Caf&eacute;") || has("Caf\xe9") || has("Caf&#233;"));
    // 10 and 14 points.
    EXPECT_TRUE(has("size=\"2\"") || has("font-size:10pt"));
    EXPECT_TRUE(has("size=\"4\"") || has("font-size:14pt"));
}

} // namespace
