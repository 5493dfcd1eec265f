// The hue strip, the parent-folder pane and the sub-folder badge.
#include "GalleryFakes.h"

#include "gallery/ui/FolderBadge.h"
#include "gallery/ui/HueButtonPane.h"
#include "objects/GraphicObject.h"
#include "platform/StringTable.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Shared by the row and the column layout. The strip is declared after the gallery it points to,
// so it is built later and destroyed first.
template <typename Strip> struct CStripFixture {
    CFakeGallery gallery;
    Strip strip{&gallery};
    CStripFixture()
    {
        // Create returns the number of ids it used: eight from 3100 on, so 3100 to 3107. EXPECT is
        // used because an ASSERT can't return from a constructor.
        EXPECT_EQ(strip.Create(gallery.window.get(), CPoint(10, 4), 3100), 8);
        gallery.router->SetPanes({&strip});
        gallery.window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(gallery.window.get()));
        // Takes over the stored hue, 0 at first, so each test starts with button 0 disabled.
        strip.Refresh(-1, -1);
    }
    std::vector<bool> Enabled() const
    {
        std::vector<bool> out;
        for (int i = 0; i < 8; ++i)
            out.push_back(strip.GetButton(i)->isEnabled());
        return out;
    }
    void Click(int i) { QTest::mouseClick(strip.GetButton(i), Qt::LeftButton); }
};

// The expected state of a strip: the button of the current hue is disabled and the other seven are
// enabled.
std::vector<bool> AllBut(int i)
{
    std::vector<bool> v(8, true);
    v[size_t(i)] = false;
    return v;
}

// Button i stands for i * 45 degrees, so button 3 gives 135 and button 7 gives 315. The test does
// not refresh after a click, so the strip must update its buttons by itself.
TEST(HueButtons, ClickingTheFourthButtonTurns135DegreesAndDisablesIt)
{
    CStripFixture<CHueButtonRow> f;
    EXPECT_EQ(f.Enabled(), AllBut(0));
    f.Click(3);
    EXPECT_EQ(f.gallery.calls, QStringList{"SetHue(135)"});
    EXPECT_EQ(f.Enabled(), AllBut(3));
    f.Click(3); // a disabled button gives no click
    EXPECT_EQ(f.gallery.calls.size(), 1);
    f.Click(7);
    EXPECT_EQ(f.gallery.calls.last(), QStringLiteral("SetHue(315)"));
}

TEST(HueButtons, StoredHueChoosesTheDisabledButton)
{
    // The hue is first brought into 0 to 359 and then divided by 45, rounding down: 400 becomes 40
    // and button 0, 89 gives button 1, and -45 becomes 315 and button 7.
    const struct {
        int hue, disabled;
    } cases[] = {{400, 0}, {45, 1}, {89, 1}, {90, 2}, {359, 7}, {720, 0}, {-45, 7}};
    CStripFixture<CHueButtonRow> f;
    for (const auto& c : cases) {
        // Set past SetHue, as if the hue had changed elsewhere, so the strip learns of it only by
        // the refresh.
        f.gallery.hue = c.hue;
        f.strip.Refresh(-1, -1);
        EXPECT_EQ(f.Enabled(), AllBut(c.disabled)) << c.hue;
    }
}

TEST(HueButtons, OnlyItsOwnClicksAreHandled)
{
    CStripFixture<CHueButtonRow> f;
    // 3099 and 3108 lie just outside the strip's ids, and 3102 with code 1 is its own id but not a
    // click. Only the last call is handled: 3102 - 3100 = 2, so 90 degrees.
    EXPECT_FALSE(f.strip.OnCmdMsg(3099, 0));
    EXPECT_FALSE(f.strip.OnCmdMsg(3108, 0));
    EXPECT_FALSE(f.strip.OnCmdMsg(3102, 1));
    EXPECT_TRUE(f.strip.OnCmdMsg(3102, 0));
    EXPECT_EQ(f.gallery.calls, QStringList{"SetHue(90)"});
}

TEST(HueButtons, RowAndColumnPlacement)
{
    CStripFixture<CHueButtonRow> row;
    CStripFixture<CHueButtonColumns> columns;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(row.strip.GetButton(i)->geometry(), QRect(10 + i * 22, 4, 19, 19)) << i;
        // Two columns filled row by row: button 5 is in column 1 and row 2, at (32, 48).
        EXPECT_EQ(columns.strip.GetButton(i)->geometry(), QRect(10 + (i % 2) * 22, 4 + (i / 2) * 22, 19, 19))
            << i;
    }
    CRect r;
    row.strip.GetRect(r);
    // Buttons are 19 wide at a pitch of 22, with no gap after the last: 7 * 22 + 19 = 173 for the
    // row. The columns give 22 + 19 = 41 across and 3 * 22 + 19 = 85 down.
    EXPECT_EQ(r, CRect(10, 4, 10 + 173, 4 + 19));
    columns.strip.GetRect(r);
    EXPECT_EQ(r, CRect(10, 4, 10 + 41, 4 + 85));
    EXPECT_EQ(row.strip.GetPaneType(), kPaneHueStrip);
}

TEST(HueButtons, EachButtonShowsItsOwnHue)
{
    CStripFixture<CHueButtonRow> f;
    const QImage red = f.strip.GetButton(1)->grab().toImage();     // enabled: the up picture
    const QImage shifted = f.strip.GetButton(4)->grab().toImage(); // 180 degrees: cyan
    // (9, 9) is the middle of a 19 x 19 button. Button 1 should show hue 45 and button 4 hue 180;
    // the tolerance of 2 allows for rounding in the colour conversion.
    const QColor a = red.pixelColor(9, 9), b = shifted.pixelColor(9, 9);
    EXPECT_NEAR(a.hsvHue(), 45, 2);
    EXPECT_NEAR(b.hsvHue(), 180, 2);
    EXPECT_EQ(f.strip.GetButton(0)->focusPolicy(), Qt::NoFocus);
}

TEST(HueButtons, PromptOverAButton)
{
    CStripFixture<CHueButtonRow> f;
    QString text;
    // GetPrompt takes screen coordinates. The second point below is still inside the window but
    // well to the right of the strip, which ends at x = 183.
    const QPoint onButton = f.strip.GetButton(2)->mapToGlobal(QPoint(5, 5));
    EXPECT_TRUE(f.gallery.router->GetPrompt(onButton, text));
    EXPECT_EQ(text, QStringLiteral("Press this button to change the colors of the items in this Gallery "));
    EXPECT_FALSE(f.gallery.router->GetPrompt(f.gallery.window->mapToGlobal(QPoint(500, 300)), text));
}

// Like the strip's fixture but with a single button and id, and without a first refresh, so a test
// has to call Refresh before it relies on the button's state.
struct CParentFixture {
    CFakeGallery gallery;
    CParentFolderPane pane{&gallery};
    CParentFixture()
    {
        EXPECT_EQ(pane.Create(gallery.window.get(), CPoint(2, 4), 3200), 1);
        gallery.router->SetPanes({&pane});
        gallery.window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(gallery.window.get()));
    }
};

// Starts at the top, jumps to depth 2 and clicks back up: 2 to 1 leaves the button enabled, 1 to 0
// disables it. After the clicks no refresh is called, so the pane has to follow the new depth
// itself.
TEST(ParentFolderPane, EnabledOnlyInASubFolderAndGoesUpOneLevel)
{
    CParentFixture f;
    CBitmapButton* button = f.pane.GetButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(2, 4, 38, 20));
    f.pane.Refresh(-1, -1);
    EXPECT_FALSE(button->isEnabled());
    // Writing the depth directly tells the pane nothing, hence the refresh after it.
    f.gallery.depth = 2;
    f.pane.Refresh(-1, -1);
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(f.gallery.calls, QStringList{"GoUp(1)"});
    EXPECT_TRUE(button->isEnabled()); // depth 1
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isEnabled()); // the top
    EXPECT_EQ(f.gallery.calls.size(), 2);
    EXPECT_FALSE(f.pane.OnCmdMsg(3201, 0));
    EXPECT_FALSE(f.pane.OnCmdMsg(3200, 5));
    EXPECT_EQ(f.pane.GetPaneType(), kPaneParentFolder);
}

TEST(ParentFolderPane, Prompt)
{
    CParentFixture f;
    QString text;
    EXPECT_TRUE(f.gallery.router->GetPrompt(f.pane.GetButton()->mapToGlobal(QPoint(3, 3)), text));
    EXPECT_EQ(text, QStringLiteral("Click here to return to the other items in this Gallery."));
}

// Both calls must give the same pointer and fill in the same rectangle. The badge is shared, so a
// caller must not delete it.
TEST(FolderBadge, MadeOnceRedIsTransparent)
{
    CRect first, second;
    CGraphicObject* badge = GetFolderBadge(first);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(GetFolderBadge(second), badge);
    EXPECT_EQ(first, CRect(0, 0, 31, 13));
    EXPECT_EQ(second, first);
    EXPECT_EQ(badge->GetTransparencyMode(), 1);
    EXPECT_EQ(badge->GetTransparentColor(), RGB(255, 0, 0));
    ASSERT_TRUE(badge->HasImage());

    // Drawn over green, the red round the badge lets the green through.
    QImage canvas(31, 13, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it has to be filled before the badge is drawn over
    // it.
    canvas.fill(Qt::green);
    QPainter painter(&canvas);
    badge->DrawImage(painter, first, true, 0);
    painter.end();
    // The top right corner is outside the folder shape and must stay pure green. The mask drops
    // the alpha byte, leaving the colour alone to be compared.
    EXPECT_EQ(canvas.pixel(30, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(canvas.pixel(5, 8) & 0xFFFFFF, 0x00FF00u); // inside the folder
}

} // namespace
