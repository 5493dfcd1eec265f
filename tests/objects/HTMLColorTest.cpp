/*
 * Checks how a colour word becomes the text written into a page, and how it survives an archive
 * and a clone. Most checks go through Html, which wraps a COLORREF and returns its name or its hex
 * form. The near-white case depends on the installed display, so that test puts its own in place
 * first. A COLORREF keeps red in its low byte, so 0xFF0000 here is blue.
 */
#include "objects/HTMLColor.h"

#include "platform/services.h"

#include <gtest/gtest.h>

namespace {

// A display whose near-white differs from white, installed for one test.
class CDingyDisplay : public services::IDisplayInfo {
  public:
    // The object installs its own address, so it has to stay a live local for the whole test. The
    // destructor installs null, not the display that was there before, so two of these must not be
    // nested.
    explicit CDingyDisplay(COLORREF dingy) : m_dingy(dingy) { services::InstallDisplay(this); }
    ~CDingyDisplay() override { services::InstallDisplay(nullptr); }
    COLORREF DingyWhite() const override { return m_dingy; }
    int BitsPerPixel() const override { return 8; }
    bool IsPaletteDevice() const override { return true; }

  private:
    COLORREF m_dingy;
};

std::string Html(COLORREF c)
{
    return CHTMLColor(c).GetHTMLText().toStdString();
}

} // namespace

TEST(HTMLColor, StandardIndexesGiveTheirRowAndName)
{
    const char* names[] = {"black", "navy", "silver", "blue", "maroon", "purple", "red",    "fuchsia",
                           "lime",  "teal", "lime",   "aqua", "olive",  "gray",   "yellow", "white"};
    const COLORREF colors[] = {0x000000, 0x800000, 0xC0C0C0, 0xFF0000, 0x000080, 0x800080,
                               0x0000FF, 0xFF00FF, 0x00FF00, 0x808000, 0x00FF00, 0xFFFF00,
                               0x008080, 0x808080, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        CHTMLColor c(RGB(1, 2, 3));
        c.SetStandardColor(i);
        EXPECT_EQ(c.GetColor(), colors[i]);
        EXPECT_EQ(c.GetHTMLText().toStdString(), names[i]);
        EXPECT_EQ(CHTMLColor(CHTMLColor::StandardIndex{i}).GetColor(), colors[i]);
    }
    CHTMLColor c(RGB(1, 2, 3));
    // Indexes outside 0 to 15 leave the colour as it was.
    c.SetStandardColor(16);
    c.SetStandardColor(-1);
    EXPECT_EQ(c.GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(CHTMLColor().GetColor(), 0xFFFFFFu);
}

TEST(HTMLColor, NamesOnlyForExactColours)
{
    EXPECT_EQ(Html(0x008000), "green");
    EXPECT_EQ(Html(0x00FF00), "lime");
    EXPECT_EQ(Html(0x0000FF), "red");
    EXPECT_EQ(Html(0xFF0000), "blue");
    EXPECT_EQ(Html(RGB(0x12, 0xAB, 0xCD)), "#12abcd");
    // Red is the low byte, so the word 1 is written as #010000.
    EXPECT_EQ(Html(0x000001), "#010000");
    EXPECT_EQ(Html(RGB(253, 253, 253)), "#fdfdfd");
    // A true-colour display's dingy white is grey 254, which text shows for white.
    EXPECT_EQ(Html(RGB(254, 254, 254)), "white");
    // GetHexText never swaps in a name, even for black and white.
    EXPECT_EQ(CHTMLColor(0x000000u).GetHexText().toStdString(), "#000000");
    EXPECT_EQ(CHTMLColor(0xFFFFFFu).GetHexText().toStdString(), "#ffffff");
}

TEST(HTMLColor, TheScreensNearWhiteIsWrittenWhite)
{
    CDingyDisplay display(RGB(254, 254, 254));
    EXPECT_EQ(Html(RGB(254, 254, 254)), "white");
    EXPECT_EQ(Html(0xFFFFFF), "white");
    EXPECT_EQ(Html(RGB(253, 253, 253)), "#fdfdfd");
}

TEST(HTMLColor, StoresOneWordAndCopiesThroughMemory)
{
    CHTMLColor color(RGB(0x12, 0x34, 0x56));
    CArchive out(CArchive::store);
    color.Serialize(out);
    // The word 0x00563412 goes out low byte first, which gives 12 34 56 00.
    EXPECT_EQ(out.GetBuffer().toHex().toStdString(), "12345600");
    out.WriteObject(&color);

    CArchive in(CArchive::load, out.TakeBuffer());
    CHTMLColor loaded;
    loaded.Serialize(in);
    EXPECT_EQ(loaded.GetColor(), color.GetColor());
    auto byName = in.ReadObject<CHTMLColor>();
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->GetColor(), color.GetColor());
    EXPECT_STREQ(byName->GetRuntimeClass()->m_lpszClassName, "CHTMLColor");

    auto copy = color.Clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), &color);
    EXPECT_EQ(copy->GetColor(), color.GetColor());
}
