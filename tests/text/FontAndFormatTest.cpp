// The font catalogue and font specs, the text format record and the run style.
#include "text/FontCatalog.h"
#include "text/RichTextEngine.h"
#include "text/TextFormat.h"
#include "text/TextRecords.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

namespace {

// Puts the program's catalogue back to the system's fonts after a test.
struct CatalogGuard {
    explicit CatalogGuard(const std::vector<CFontReport>& fonts) { CFontCatalog::InstallFontList(&fonts); }
    // As a destructor this also runs when a failed ASSERT leaves the test early, so an injected
    // list does not reach the next test.
    ~CatalogGuard() { CFontCatalog::InstallFontList(nullptr); }
};

TEST(FontSpec, ParsesDigitsWithFallBacks)
{
    // A spec is five digits and then the face. The second digit is the group plus one, followed by
    // the natural family, the family in use and the safety class: 03222Verdana is group 2, family
    // 2, in use 2, class 2. A group digit outside 1 to 4 gives group 3, and a family or class out
    // of range gives 0.
    struct Case {
        const char* spec;
        int group, natural, inUse, safety;
        const char* face;
    } cases[] = {
        {"01111Times New Roman", 0, 1, 1, 1, "Times New Roman"},
        {"03222Verdana", 2, 2, 2, 2, "Verdana"},
        {"00111x", 3, 1, 1, 1, "x"}, // group digit 0
        {"0A111x", 3, 1, 1, 1, "x"}, // a letter
        {"05111x", 3, 1, 1, 1, "x"}, // above 4
        {"01711x", 0, 0, 1, 1, "x"}, // family 7
        {"01173x", 0, 1, 0, 0, "x"}, // family in use 7, class 3
        {"012", 0, 2, 0, 0, ""},     // short: missing digits read as 0
        {"", 3, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const CFontEntry e = ParseFontSpec(QLatin1String(c.spec));
        EXPECT_EQ(e.GetGroup(), c.group) << c.spec;
        EXPECT_EQ(e.GetNaturalFamily(), c.natural) << c.spec;
        EXPECT_EQ(e.GetFamilyInUse(), c.inUse) << c.spec;
        EXPECT_EQ(e.GetSafetyClass(), c.safety) << c.spec;
        EXPECT_EQ(e.GetFace(), QLatin1String(c.face)) << c.spec;
    }
    // The family is the high four bits of the byte, so 0x12 is family 1. Group 0 is written as
    // digit 1.
    EXPECT_EQ(FormatFontSpec(CFontEntry(QStringLiteral("Times New Roman"), 0x12)),
              QStringLiteral("01111Times New Roman"));
    EXPECT_EQ(FormatFontSpec(ParseFontSpec(QStringLiteral("03222Verdana"))), QStringLiteral("03222Verdana"));
    // A web font of the list has its family even where the spec gives none; the spec's
    // digits stay as they were.
    struct Family {
        const char* spec;
        BYTE pitchAndFamily;
    };
    // The byte is taken from the family in use. Where that digit is 0 the web font list fills it
    // in, whatever the case of the name; a digit of 5 wins over the list and gives 0x50. A face
    // that is not listed stays at 0.
    for (const Family f : {Family{"01000Arial", 0x20}, Family{"01000courier new", 0x30},
                           Family{"01050Arial", 0x50}, Family{"01000Lattica Display", 0}}) {
        const CFontEntry e = ParseFontSpec(QLatin1String(f.spec));
        EXPECT_EQ(e.GetPitchAndFamily(), f.pitchAndFamily) << f.spec;
        // The family from the list must not leak into the written spec, or reading and writing a
        // spec would change it.
        EXPECT_EQ(FormatFontSpec(e), QLatin1String(f.spec));
    }
}

TEST(FontEntry, ClassifiesFamiliesAndGroups)
{
    // Group 0 holds the three main web faces, group 1 other listed web faces, group 2 remaining
    // faces that have a family, and group 3 a face without one. The group depends on the exact
    // case of the name: Arial is in group 0, but arial falls to group 2.
    struct Case {
        const char* face;
        BYTE pitchAndFamily;
        int group, family;
        COLORREF color;
    } cases[] = {
        {"Times New Roman", 0x12, 0, 1, RGB(0, 0, 0)}, {"Arial", 0x22, 0, 2, RGB(0, 0, 0)},
        {"arial", 0x22, 2, 2, RGB(192, 128, 0)},       {"Verdana", 0x22, 1, 2, RGB(0, 0, 128)},
        {"Comic", 0x42, 2, 4, RGB(192, 128, 0)},       {"Odd", 0x02, 3, 0, RGB(128, 0, 0)},
        {"Fancy", 0x52, 2, 5, RGB(192, 128, 0)},       {"Mono", 0x31, 2, 3, RGB(192, 128, 0)},
        {"Courier New", 0x31, 0, 3, RGB(0, 0, 0)},     {"Helvetica", 0x22, 1, 2, RGB(0, 0, 128)},
        {"Impact", 0x22, 1, 2, RGB(0, 0, 128)},        {"Arial Black", 0x22, 1, 2, RGB(0, 0, 128)},
        {"verdana", 0x22, 2, 2, RGB(192, 128, 0)},
    };
    for (const Case& c : cases) {
        const CFontEntry e(QLatin1String(c.face), c.pitchAndFamily);
        EXPECT_EQ(e.GetGroup(), c.group) << c.face;
        EXPECT_EQ(e.GetNaturalFamily(), c.family) << c.face;
        EXPECT_EQ(e.GetGroupColor(), c.color) << c.face;
        // Only the family bits survive; the pitch in the low four bits is dropped, so 0x31 comes
        // back as 0x30.
        EXPECT_EQ(e.GetPitchAndFamily(), c.pitchAndFamily & 0xF0) << c.face;
    }
    // The second argument is put before the generic name, and it is returned even when the family
    // has no such name.
    EXPECT_EQ(GetGenericFamilyName(0, QStringLiteral(",")), QStringLiteral(","));
    EXPECT_EQ(GetGenericFamilyName(2, QStringLiteral(",")), QStringLiteral(",sans-serif"));
    EXPECT_EQ(GetGenericFamilyName(6), QString());
}

TEST(FontCatalog, InjectedListsSortDeduplicateAndPickTheDefault)
{
    // Times New Roman is the default wherever it is present, although Arial sorts before it in
    // group 0. Without it these cases expect the first entry in order: Arial of group 0 comes
    // before Zeta of group 2, and Alpha comes before both Zeta and Beta, which has no family and
    // so sorts last in group 3.
    struct Case {
        std::vector<CFontReport> fonts;
        const char* defaultFace;
        int count;
    } cases[] = {
        {{{QStringLiteral("Zeta"), 0x22},
          {QStringLiteral("Arial"), 0x22},
          {QStringLiteral("Times New Roman"), 0x12}},
         "Times New Roman",
         3},
        {{{QStringLiteral("Zeta"), 0x22}, {QStringLiteral("Arial"), 0x22}}, "Arial", 2},
        {{{QStringLiteral("Zeta"), 0x22}, {QStringLiteral("Beta"), 0x02}, {QStringLiteral("Alpha"), 0x22}},
         "Alpha",
         3},
        {{}, "Times New Roman", 1}, // nothing passes: the built-in default
        {{{QStringLiteral("Dup"), 0x12}, {QStringLiteral("Dup"), 0x22}}, "Dup", 1},
    };
    for (const Case& c : cases) {
        CFontCatalog catalog(c.fonts);
        EXPECT_EQ(catalog.GetCount(), c.count) << c.defaultFace;
        EXPECT_EQ(catalog.GetDefaultEntry().GetFace(), QLatin1String(c.defaultFace));
        for (int i = 1; i < catalog.GetCount(); ++i) {
            const CFontEntry* a = catalog.GetAt(i - 1);
            const CFontEntry* b = catalog.GetAt(i);
            // Order is by group, then by face. The comparison is strict, so a duplicate left in
            // the list fails here as well.
            EXPECT_TRUE(a->GetGroup() < b->GetGroup() ||
                        (a->GetGroup() == b->GetGroup() && a->GetFace() < b->GetFace()));
        }
    }
    CFontCatalog dup({{QStringLiteral("Dup"), 0x12}, {QStringLiteral("Dup"), 0x22}});
    EXPECT_EQ(dup.GetAt(0)->GetNaturalFamily(), 1); // the first report wins
    CFontCatalog arial({{QStringLiteral("Arial"), 0x22}});
    // The search ignores case, unlike the grouping, and returns a pointer to the catalogue's own
    // entry.
    EXPECT_EQ(arial.FindFontByFace(QStringLiteral("arial")), arial.GetAt(0));
    EXPECT_EQ(arial.FindFontByFace(QStringLiteral("Nope")), nullptr);
    // The null font spec gives the program catalogue's default.
    CatalogGuard guard(std::vector<CFontReport>{{QStringLiteral("Arial"), 0x22}});
    // Arial is the answer only because the installed list has no Times New Roman.
    EXPECT_EQ(ParseFontSpec().GetFace(), QStringLiteral("Arial"));
}

TEST(FontCatalog, SystemFontsServeTheWebFaces)
{
    if (!QFontDatabase::families().contains(QStringLiteral("Liberation Serif")))
        GTEST_SKIP() << "fonts-liberation2 is not installed";
    CFontCatalog catalog(CFontCatalog::SystemFonts());
    EXPECT_EQ(catalog.GetDefaultEntry().GetFace(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(catalog.GetDefaultEntry().GetGroup(), 0);
    EXPECT_EQ(catalog.GetDefaultEntry().GetNaturalFamily(), 1);
    ASSERT_NE(catalog.FindFontByFace(QStringLiteral("Arial")), nullptr);
    EXPECT_EQ(catalog.FindFontByFace(QStringLiteral("Arial"))->GetNaturalFamily(), 2);
    ASSERT_NE(catalog.FindFontByFace(QStringLiteral("Courier New")), nullptr);
    EXPECT_EQ(catalog.FindFontByFace(QStringLiteral("Courier New"))->GetNaturalFamily(), 3);
    // These are generic names rather than fonts. A search for one may find nothing or lead to a
    // real face, but no entry may carry the generic name itself.
    for (const char* alias : {"Serif", "Sans Serif", "Monospace"}) {
        const CFontEntry* e = catalog.FindFontByFace(QLatin1String(alias));
        EXPECT_TRUE(e == nullptr || e->GetFace() != QLatin1String(alias)) << alias;
    }
    // A face name has at most 31 characters; one installed font with a longer name in the
    // catalogue would fail this.
    for (int i = 0; i < catalog.GetCount(); ++i)
        EXPECT_LT(catalog.GetAt(i)->GetFace().size(), 32);
    // A web font is offered only where a face of its metrics stands in for it: Verdana has
    // none among the Linux faces, so it is offered only when it is installed itself.
    if (!QFontDatabase::families().contains(QStringLiteral("Verdana")))
        EXPECT_EQ(catalog.FindFontByFace(QStringLiteral("Verdana")), nullptr);
}

// ---------------------------------------------------------------------------------------

TEST(TextFormat, UnitsAndStates)
{
    // A point is 20 twips, and the half point is dropped rather than rounded: 190 / 20 = 9.5 gives
    // 9, and 230 / 20 = 11.5 gives 11.
    EXPECT_EQ(TwipsToPoints(190), 9);
    EXPECT_EQ(TwipsToPoints(200), 10);
    EXPECT_EQ(TwipsToPoints(210), 10);
    EXPECT_EQ(TwipsToPoints(230), 11);
    EXPECT_EQ(PointsToTwips(11), 220);
    CTextFormat f(CTextFormat::kFace);
    // A part named in the mask has no state until one is set, and -1 says so. A bit that the mask
    // does not hold gives -1 as well.
    EXPECT_EQ(f.GetState(CTextFormat::kFace), -1);
    EXPECT_EQ(f.GetState(0x100), -1);
    f.SetFace(QStringLiteral("Arial"), CTextFormat::kMixed);
    // The name handed over with a mixed state is not kept, so a caller cannot take it for the face
    // of the whole selection.
    EXPECT_TRUE(f.GetFace().isEmpty());
    CHARFORMAT cf;
    f.ToCharFormat(cf);
    // A mixed part sets no mask bit, so applying the record would leave the faces of the text
    // alone.
    EXPECT_EQ(cf.dwMask, 0u);
    EXPECT_TRUE(f.IsAllMixed());
    // With no part in the mask there is nothing known, which also counts as all mixed.
    EXPECT_TRUE(CTextFormat(0).IsAllMixed());
    f.Clear(true);
    EXPECT_EQ(f.GetMask(), 0xFFFFFFFFu);
}

TEST(TextFormat, IndentModes)
{
    CTextFormat f(CTextFormat::kIndentation);
    // The second argument decides how a mode is taken. With false it is set outright. With true
    // the present mode counts: a hanging step on a mixed indent gives only the absolute mode, and
    // the same call again gives the hanging step.
    f.SetIndentMode(CTextFormat::kIndentMixed, false);
    f.SetIndentMode(CTextFormat::kHangingStep, true);
    EXPECT_EQ(f.GetIndentMode(), CTextFormat::kIndentAbsolute);
    f.SetIndentMode(CTextFormat::kHangingStep, true);
    EXPECT_EQ(f.GetIndentMode(), CTextFormat::kHangingStep);
    EXPECT_EQ(f.GetStartIndent(), 0);

    // Steps are 360 twips, and a value that has reached 1440 goes back to 0. A first-line step
    // moves only the first line: from 1080 it goes to 1440, and the offset of -360 keeps the other
    // lines at 1080. A hanging step adds to the offset, 360 to 720. A paragraph step adds to the
    // start, 360 to 720, and keeps the offset.
    struct Case {
        int mode;
        int startTwips, offsetTwips;
        int wantStart, wantOffset;
    } cases[] = {
        {CTextFormat::kFirstLineStep, 1440, 0, 0, 0}, {CTextFormat::kFirstLineStep, 1080, 0, 1440, -360},
        {CTextFormat::kHangingStep, 0, 1440, 0, 0},   {CTextFormat::kHangingStep, 0, 360, 0, 720},
        {CTextFormat::kParagraphStep, 1440, 0, 0, 0}, {CTextFormat::kParagraphStep, 360, 360, 720, 360},
    };
    for (const Case& c : cases) {
        CRichTextEngine e;
        e.StreamInText(QStringLiteral("text"));
        PARAFORMAT cur;
        cur.dwMask = PFM_STARTINDENT | PFM_OFFSET;
        cur.dxStartIndent = c.startTwips;
        cur.dxOffset = c.offsetTwips;
        // The whole text is selected and given the starting indent first, because the step below
        // is worked out from the indent the selection already has.
        e.SetSel(0, -1);
        e.SetParaFormat(cur);
        CTextFormat step(CTextFormat::kIndentation);
        step.SetIndentMode(c.mode, false);
        PARAFORMAT pf;
        // The record holds only a mode, so it needs the engine to turn the step into actual
        // distances.
        step.ToParaFormat(e, pf);
        EXPECT_EQ(pf.dxStartIndent, c.wantStart) << c.mode << " " << c.startTwips;
        EXPECT_EQ(pf.dxOffset, c.wantOffset) << c.mode << " " << c.startTwips;
    }
}

TEST(TextFormat, MergingSelections)
{
    CRichTextEngine e;
    // The blank after a control word belongs to the word, so the text is "boldplain": characters 0
    // to 4 are bold in Arial, 4 to 9 are plain in ARIAL.
    e.StreamInRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 ARIAL;}}\\f0\\b bold\\b0\\f1 plain}");
    CTextFormat f(CTextFormat::kBold | CTextFormat::kFace);
    e.SetSel(0, 4);
    f.MergeFromSelection(e);
    EXPECT_EQ(f.GetBold(), CTextFormat::kOn);
    e.SetSel(4, 9);
    // Merging adds to what the first selection left in the record, so bold on followed by bold off
    // becomes mixed.
    f.MergeFromSelection(e);
    EXPECT_EQ(f.GetBold(), CTextFormat::kMixed);
    EXPECT_EQ(f.GetFaceState(), CTextFormat::kKnown); // faces differ in case only

    CTextFormat a(CTextFormat::kBold | CTextFormat::kSize);
    CTextFormat b(CTextFormat::kBold | CTextFormat::kSize);
    b.SetBold(CTextFormat::kOn);
    b.SetSize(12, CTextFormat::kKnown);
    // No state has been set in a yet, so it takes over the values of b. Only the second merge,
    // with bold off against on, finds a conflict.
    a.Merge(b);
    EXPECT_EQ(a.GetBold(), CTextFormat::kOn);
    EXPECT_EQ(a.GetSize(), 12);
    b.SetBold(CTextFormat::kOff);
    a.Merge(b);
    EXPECT_EQ(a.GetBold(), CTextFormat::kMixed);

    CHARFORMAT cf;
    cf.dwMask = CFM_BOLD | CFM_SIZE;
    cf.dwEffects = CFE_BOLD;
    cf.yHeight = 230;
    CTextFormat from;
    from.FromCharFormat(cf);
    // The record covers all six mask bits although the character format named only bold and size.
    // The parts it left out are mixed, not off. The height of 230 twips is 11.5 points and becomes
    // 11.
    EXPECT_EQ(from.GetMask(), 0x3Fu);
    EXPECT_EQ(from.GetSize(), 11);
    EXPECT_EQ(from.GetItalic(), CTextFormat::kMixed);
    EXPECT_EQ(from.GetFaceState(), CTextFormat::kMixed);

    CTextFormat face(CTextFormat::kFace);
    face.SetFace(QStringLiteral("Not Installed Anywhere"), CTextFormat::kKnown);
    // The same structure is used again with its bold and size bits still set, so the exact mask
    // below shows that the call replaces the mask instead of adding to it.
    face.ToCharFormat(cf);
    EXPECT_EQ(cf.dwMask, CFM_FACE | CFM_CHARSET);
    // The face is neither installed nor a listed web font, so no family can be found for it.
    EXPECT_EQ(cf.bPitchAndFamily, 0);
}

// ---------------------------------------------------------------------------------------

// The web fonts of the font list are HTML text by their name, whatever the run or the
// machine says of their family: with a family of 0 they take the list's.
TEST(TextRunStyle, WebFontsHaveTheirListedFamilyWithoutOne)
{
    struct Listed {
        const char* face;
        int family;
        const char* css;
    };
    for (const Listed l : {Listed{"Times New Roman", 1, "Times New Roman,Liberation Serif,serif"},
                           Listed{"arial", 2, "arial,Liberation Sans,sans-serif"},
                           Listed{"Courier New", 3, "Courier New,Liberation Mono,monospace"},
                           Listed{"Verdana", 2, "Verdana,sans-serif"}}) {
        CHARFORMAT cf;
        cf.dwMask = CFM_FACE | CFM_SIZE;
        cf.szFaceName = QString::fromLatin1(l.face);
        // A family of 0 is what makes the run style look in the web font list.
        cf.bPitchAndFamily = 0;
        cf.yHeight = 200;
        const CTextRunStyle run(cf, nullptr, 0);
        EXPECT_EQ(run.m_nFamily, l.family) << l.face;
        EXPECT_TRUE(run.IsHTMLRepresentable(true)) << l.face;
        EXPECT_TRUE(run.IsHTMLRepresentable(false)) << l.face;
        EXPECT_EQ(run.GetFaceText(), QString::fromLatin1(l.css));
    }
    // What the family says is kept: a decorative face stays decorative.
    EXPECT_EQ(ListedFamily(QStringLiteral("Arial"), 5), 5);
    EXPECT_EQ(ListedFamily(QStringLiteral("Lattica Display"), 0), 0);
    EXPECT_EQ(EngineFamilies(QStringLiteral("Times New Roman")),
              QStringList({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")}));

    // The format toolbar's face box gives a listed face its family even where the font
    // list of this machine does not hold it.
    const std::vector<CFontReport> fonts = {{QStringLiteral("DejaVu Sans"), 0x22}};
    // The installed list holds just DejaVu Sans, so the family found below can only come from the
    // web font list.
    CatalogGuard guard(fonts);
    CTextFormat face(CTextFormat::kFace);
    face.SetFace(QStringLiteral("Times New Roman"), CTextFormat::kKnown);
    CHARFORMAT cf;
    face.ToCharFormat(cf);
    EXPECT_EQ(FamilyFromPitchAndFamily(cf.bPitchAndFamily), 1);
}

TEST(TextRunStyle, FillsComparesAndWritesCss)
{
    CHARFORMAT cf;
    cf.dwMask = CFM_FACE | CFM_BOLD;
    cf.szFaceName = QStringLiteral("Arial");
    cf.bPitchAndFamily = 0x22;
    cf.dwEffects = CFE_BOLD;
    CTextRunStyle s(cf, nullptr, 0);
    EXPECT_EQ(s.m_nSize, 9); // no size in the mask
    // The browser is sent the face the page view draws it in before the generic family.
    EXPECT_EQ(s.GetFaceText(), QStringLiteral("Arial,Liberation Sans,sans-serif"));
    // This face is not in the web font list, so its family stays 0. It then gets no generic name
    // after it, and the run does not count as HTML text.
    CHARFORMAT noFamily = cf;
    noFamily.bPitchAndFamily = 0;
    noFamily.szFaceName = QStringLiteral("Lattica Display");
    EXPECT_EQ(CTextRunStyle(noFamily, nullptr, 0).GetFaceText(), QStringLiteral("Lattica Display"));
    EXPECT_EQ(CTextRunStyle(noFamily, nullptr, 0).m_nFamily, 0);
    EXPECT_FALSE(CTextRunStyle(noFamily, nullptr, 0).IsHTMLRepresentable(true));

    PARAFORMAT pf;
    pf.dwMask = PFM_STARTINDENT | PFM_OFFSET;
    // The offset is where the later lines begin, measured from the first line. CSS counts the
    // other way: margin-left is start plus offset, and text-indent is the negated offset. Here 360
    // - 360 = 0 gives margin 0 and an indent of 360 twips, which is 18 points or 24 pixels at 96
    // dpi.
    pf.dxStartIndent = 360;
    pf.dxOffset = -360;
    // A paragraph DIV's declarations and a SPAN's.
    EXPECT_EQ(CTextRunStyle(cf, &pf, 0).GetParagraphCSS(),
              QStringLiteral("text-align:left;margin-left:0px;text-indent:24px;"));
    // Now the first line is at 0 and the others at 360, so the margin is 24px and the indent
    // -24px.
    pf.dxStartIndent = 0;
    pf.dxOffset = 360;
    EXPECT_EQ(CTextRunStyle(cf, &pf, 0).GetParagraphCSS(),
              QStringLiteral("text-align:left;margin-left:24px;text-indent:-24px;"));
    // The 12px come from the default of 9 points: 9 * 96 / 72 = 12.
    EXPECT_EQ(
        s.GetCharacterCSS(),
        QStringLiteral("font-family:Arial,Liberation Sans,sans-serif;font-weight:bold;font-style:normal;"
                       "font-size:12px;text-decoration:none;color:black;"));
    // The result is a set of bits. The character format is the same on both sides, so only the
    // added paragraph format and the other link number show.
    EXPECT_EQ(s.Compare(CTextRunStyle(cf, &pf, 1)),
              CTextRunStyle::kDiffersInParagraph | CTextRunStyle::kDiffersInLink);

    // 10 and 11 points share HTML size 2: no new FONT tag; 12 points do get one.
    auto sized = [&](int points) {
        CHARFORMAT c = cf;
        c.dwMask |= CFM_SIZE;
        c.yHeight = points * 20;
        return CTextRunStyle(c, nullptr, 0);
    };
    // The three calls below share this record of open tags, so their order matters: the first
    // opens a FONT tag, the second leaves it open, and the third must close it before opening its
    // own.
    CHTML32OpenTags open;
    const CTextRunStyle ten = sized(10);
    EXPECT_TRUE(ten.GetHTML32Start(open, nullptr, nullptr)
                    .startsWith(QStringLiteral("<FONT FACE=\"Arial,Liberation Sans,sans-serif\" SIZE=2")));
    EXPECT_FALSE(sized(11).GetHTML32Start(open, &ten, &ten).contains(QStringLiteral("<FONT")));
    EXPECT_TRUE(sized(12).GetHTML32Start(open, &ten, &ten).startsWith(QStringLiteral("</FONT><FONT")));
}

} // namespace
