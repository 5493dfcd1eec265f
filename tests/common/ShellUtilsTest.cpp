/*
 * Checks unique names, rectangle fitting, byte comparison, and the questions put to the display
 * and the home folder. The name tests replace the clock by a fixed one, because a name is built
 * from the time plus a counter that outlives the single call. That state is shared between tests,
 * so a test that expects an exact counter first asks for a name at another millisecond. The
 * display and folder tests likewise swap in a fake service and a temporary home before they ask.
 */
#include "common/ShellUtils.h"

#include "platform/Clock.h"
#include "platform/services.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QDateTime Utc(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

TEST(MakeUniqueName, StampOfTheTimeAndACounter)
{
    // 14:05:09.123 on Tuesday 3 August 1999.
    CFixedClock clock(Utc(1999, 8, 3, 14, 5, 9, 122));
    CClockOverride use(clock);
    MakeUniqueName("PGVDOC"); // another millisecond before, so the counter restarts
    clock.AdvanceMs(1);
    // The stamp is hexadecimal without padding: year 7CF, month 8, weekday 2, day 3, hour E,
    // minute 5, second 9, millisecond 7B, then counter 0.
    EXPECT_EQ(MakeUniqueName("PGVDOC"), "PGVDOC7CF823E597B0");
    // The counter is shared by all prefixes: another prefix in the same millisecond gets 1, not 0.
    EXPECT_EQ(MakeUniqueName("PGVOBJ"), "PGVOBJ7CF823E597B1");
    clock.AdvanceMs(1);
    EXPECT_EQ(MakeUniqueName("TXTOBJ"), "TXTOBJ7CF823E597C0"); // the next millisecond starts again
}

TEST(MakeUniqueName, TenThousandInARowAreUnique)
{
    // The clock stands still, so the counter alone has to keep the names apart, and waiting for
    // the next millisecond would never end.
    CFixedClock clock(Utc(2004, 2, 29, 23, 59, 59, 999));
    CClockOverride use(clock);
    QSet<QString> names;
    for (int i = 0; i < 10000; ++i)
        names.insert(MakeUniqueName("GFXOBJ"));
    EXPECT_EQ(names.size(), 10000);
}

TEST(MakeUniqueName, TimesThatSpellTheSameTextStillGiveNewNames)
{
    CFixedClock clock(Utc(2001, 1, 1, 10, 1, 26, 5));
    CClockOverride use(clock);

    // Minute 1 and second 0x1A spell "11A", as do minute 0x11 and second 0xA.
    clock.Set(Utc(2001, 1, 1, 10, 1, 26, 4));
    MakeUniqueName("BKGOBJ");
    clock.Set(Utc(2001, 1, 1, 10, 1, 26, 5));
    const QString first = MakeUniqueName("BKGOBJ");
    // The call at millisecond 6 makes the next one, back at 5, start a new count. Otherwise the
    // counter could simply go on from the first name and the clash would not be tried.
    clock.Set(Utc(2001, 1, 1, 10, 17, 10, 6));
    MakeUniqueName("BKGOBJ");
    clock.Set(Utc(2001, 1, 1, 10, 17, 10, 5));
    const QString second = MakeUniqueName("BKGOBJ");
    EXPECT_EQ(first, "BKGOBJ7D1111A11A50");
    EXPECT_EQ(second, "BKGOBJ7D1111A11A51"); // the counter counted on past the clash

    // The 17th name of millisecond 1 ends in "1" "10"; the first of millisecond 0x11 in "11" "0".
    clock.Set(Utc(2002, 6, 6, 6, 6, 6, 1));
    QString seventeenth;
    // The counter runs from 0 to hexadecimal 10, so the last name ends in second 6, millisecond 1
    // and counter 10: "6110". Second 6, millisecond 11 and counter 0 spell the same, so the next
    // name has to move on to counter 1.
    for (int i = 0; i < 17; ++i)
        seventeenth = MakeUniqueName("TXTANC");
    clock.Set(Utc(2002, 6, 6, 6, 6, 6, 0x11));
    const QString next = MakeUniqueName("TXTANC");
    EXPECT_TRUE(seventeenth.endsWith("6110"));
    EXPECT_NE(next, seventeenth);
    EXPECT_TRUE(next.endsWith("6111"));
}

TEST(FitRectInRect, Table)
{
    // The smaller of the width and height ratios scales inner, and the result is placed relative
    // to outer; inner's own position is lost. In the first row the ratios are 80/100 and 80/50, so
    // 0.8 wins, the size is 80 x 40 and the top is (80 - 40) / 2 = 20.
    struct Case {
        CRect inner;
        CRect outer;
        bool centre;
        CRect expected;
    } cases[] = {
        {{0, 0, 100, 50}, {0, 0, 80, 80}, true, {0, 20, 80, 60}},    // width limits, centred
        {{0, 0, 100, 50}, {0, 0, 80, 80}, false, {0, 0, 80, 40}},    // at the top
        {{0, 0, 50, 100}, {10, 10, 90, 90}, true, {30, 10, 70, 90}}, // height limits, centred
        {{0, 0, 50, 100}, {10, 10, 90, 90}, false, {10, 10, 50, 90}},
        {{5, 5, 25, 15}, {0, 0, 200, 100}, true, {0, 0, 200, 100}}, // equal ratios fill outer
        {{100, 50, 0, 0}, {80, 80, 0, 0}, true, {0, 20, 80, 60}},   // both normalised
        {{0, 0, 3, 1}, {0, 0, 10, 10}, true, {0, 3, 10, 6}},        // 3.33 rounds to 3, offset (10-3)/2
        {{0, 0, 3, 2}, {0, 0, 10, 10}, false, {0, 0, 10, 7}},       // 6.67 rounds to 7
        // Empty rectangles leave inner as it was.
        {{0, 0, 0, 50}, {0, 0, 80, 80}, true, {0, 0, 0, 50}},
        {{0, 0, 100, 0}, {0, 0, 80, 80}, true, {0, 0, 100, 0}},
        {{0, 0, 100, 50}, {10, 10, 10, 80}, true, {0, 0, 100, 50}},
        {{0, 0, 100, 50}, {}, false, {0, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        CRect r = c.inner;
        FitRectInRect(r, c.outer, c.centre);
        EXPECT_EQ(r, c.expected) << c.inner.left << "," << c.inner.top << "," << c.inner.right << ","
                                 << c.inner.bottom << " into " << c.outer.Width() << "x" << c.outer.Height();
    }
}

TEST(CompareBytes, EqualRanges)
{
    const BYTE a[] = {1, 2, 3, 4};
    const BYTE b[] = {1, 2, 3, 5};
    // True means equal, the reverse of memcmp's zero. The ranges differ in the fourth byte only,
    // and with length 0 the pointers are not read, so null is allowed.
    EXPECT_TRUE(CompareBytes(a, b, 3));
    EXPECT_FALSE(CompareBytes(a, b, 4));
    EXPECT_TRUE(CompareBytes(a, b, 0));
    EXPECT_TRUE(CompareBytes(nullptr, nullptr, 0));
}

// Answers 16 bits where the default is 32, which shows that the question reached the installed
// service.
class FakeDisplay : public services::IDisplayInfo {
  public:
    COLORREF DingyWhite() const override { return RGB(250, 250, 250); }
    int BitsPerPixel() const override { return 16; }
    bool IsPaletteDevice() const override { return false; }
};

TEST(DisplayQuestions, AskTheDisplayService)
{
    EXPECT_FALSE(IsPaletteDevice());
    EXPECT_EQ(GetBitsPerPixel(), 32);
    FakeDisplay fake;
    services::InstallDisplay(&fake);
    EXPECT_EQ(GetBitsPerPixel(), 16);
    EXPECT_FALSE(IsPaletteDevice());
    // The fake lives on the stack, so its pointer has to be withdrawn before the test returns.
    services::InstallDisplay(nullptr);
}

TEST(SpecialFolders, DocumentsPicturesAndMusic)
{
    QTemporaryDir dir;
    CEnvGuard env;
    UseHome(env, dir.filePath("home"));

    const struct {
        int folder;
        const char* name;
    } cases[] = {
        {CShellFuncs::kPersonal, "Documents"},
        {CShellFuncs::kMyPictures, "Pictures"},
        {CShellFuncs::kMyMusic, "Music"},
    };
    for (const auto& c : cases) {
        // Not on this system yet.
        QString out = "old";
        // A folder that is not there gives false and clears the old text; once it is created the
        // same call succeeds, so the failure must not be remembered.
        EXPECT_FALSE(CShellFuncs::GetSpecialFolderPath(out, c.folder)) << c.name;
        EXPECT_EQ(out, "") << c.name;

        const QString folder = dir.filePath(QStringLiteral("home/") + QLatin1String(c.name));
        QDir().mkpath(folder);
        EXPECT_TRUE(CShellFuncs::GetSpecialFolderPath(out, c.folder)) << c.name;
        EXPECT_EQ(out, folder) << c.name;
    }

    // Folders this system does not have (Favorites).
    QString out = "old";
    EXPECT_FALSE(CShellFuncs::GetSpecialFolderPath(out, 6));
    EXPECT_EQ(out, "");
}

} // namespace
