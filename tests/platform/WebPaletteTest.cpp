/*
 * Checks the 216-colour palette: its size, its order, and that its colours are opaque and all
 * different.
 */
#include "platform/WebPalette.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(WebPalette, SixLevelsOfEachPrimaryRedSlowest)
{
    const QList<QRgb> p = WebPalette216();
    ASSERT_EQ(p.size(), 216);
    EXPECT_EQ(p.first(), qRgb(0, 0, 0));
    EXPECT_EQ(p[1], qRgb(0, 0, 51));
    EXPECT_EQ(p[6], qRgb(0, 51, 0));
    EXPECT_EQ(p[36], qRgb(51, 0, 0));
    // Index 5*36 + 2*6 + 4 = 196 is red level 5, green 2 and blue 4, each times 51.
    EXPECT_EQ(p[5 * 36 + 2 * 6 + 4], qRgb(255, 102, 204));
    EXPECT_EQ(p.last(), qRgb(255, 255, 255));
    QSet<QRgb> unique;
    for (QRgb c : p) {
        EXPECT_EQ(qRed(c) % 51, 0);
        EXPECT_EQ(qGreen(c) % 51, 0);
        EXPECT_EQ(qBlue(c) % 51, 0);
        EXPECT_EQ(qAlpha(c), 255);
        unique.insert(c);
    }
    EXPECT_EQ(unique.size(), 216);
}

} // namespace
