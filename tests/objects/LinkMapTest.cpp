// Image maps: which shapes become hot spots, the map's bounds and moves, its copies, its
// MAP block, and pages whose objects carry maps storing and reopening unchanged.
#include "objects/LinkMap.h"
#include "documents/FolioDoc.h"
#include "objects/DrawPoly.h"
#include "objects/DrawRect.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"
#include "objects/HyperLink.h"
#include "objects/SoundObject.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<CHyperLink> Link(const QString& url)
{
    auto link = std::make_unique<CHyperLink>();
    link->SetURL(url);
    return link;
}

std::unique_ptr<CHyperLink> Anchor(const QString& title)
{
    auto anchor = std::make_unique<CHyperLink>();
    anchor->SetTitle(title);
    return anchor;
}

// Returned as the base type because AddHotSpots takes a reference to a std::unique_ptr<CFolioObj>,
// so that it can leave a refused object with the caller.
std::unique_ptr<CFolioObj> LinkedRect(const CRect& r, const QString& url)
{
    auto spot = std::make_unique<CDrawRect>(r);
    spot->SetLink(Link(url));
    return spot;
}

// A map with a link rectangle, a sound polygon and an anchor rectangle.
std::unique_ptr<CLinkMap> ThreeSpotMap()
{
    // The order of adding is the order in the map's object list, and the tests count on it: link
    // at 0, sound at 1, anchor at 2.
    auto map = std::make_unique<CLinkMap>();
    std::unique_ptr<CFolioObj> link = LinkedRect(CRect(0, 0, 10, 10), QStringLiteral("http://example.com/"));
    map->AddHotSpots(link);
    auto poly = std::make_unique<CDrawPoly>(CRect(20, 5, 30, 40));
    for (CPoint p : {CPoint(20, 5), CPoint(30, 20), CPoint(22, 40)})
        poly->AddPoint(p);
    poly->SetSound(std::make_unique<CSoundObject>());
    std::unique_ptr<CFolioObj> sound = std::move(poly);
    map->AddHotSpots(sound);
    auto anchored = std::make_unique<CDrawRect>(CRect(5, 30, 15, 35));
    anchored->SetAnchor(Anchor(QStringLiteral("Middle")));
    std::unique_ptr<CFolioObj> anchor = std::move(anchored);
    map->AddHotSpots(anchor);
    return map;
}

QByteArray Store(CFolioDoc& doc)
{
    CArchive ar(CArchive::store, {}, &doc);
    doc.Serialize(ar);
    return ar.TakeBuffer();
}

// The indent depth is shared between writers, so it is reset first; otherwise two texts written at
// different times could differ just in their leading spaces.
std::string Written(CLinkMap& map, int mode)
{
    ResetHTMLIndent();
    CHTMLStream out;
    map.WriteMap(out, mode);
    return out.Data().toStdString();
}

} // namespace

TEST(LinkMap, OnlyShapesThatCarrySomethingBecomeHotSpots)
{
    CLinkMap map;
    std::unique_ptr<CFolioObj> plain = std::make_unique<CDrawRect>(CRect(0, 0, 5, 5));
    map.AddHotSpots(plain);
    EXPECT_NE(plain, nullptr) << "a shape without link, anchor or sound stays the caller's";
    // This one does get a link, so its type alone is what keeps it out.
    std::unique_ptr<CFolioObj> object = std::make_unique<CFolioObj>(CRect(0, 0, 5, 5));
    object->SetLink(Link(QStringLiteral("a.htm")));
    map.AddHotSpots(object);
    EXPECT_NE(object, nullptr) << "only shapes are hot spots";
    EXPECT_TRUE(map.GetHotSpotDocument().GetObjectList().empty());
    EXPECT_EQ(Written(map, 0), "") << "a map without hot spots writes nothing";
    EXPECT_EQ(Written(map, 1), "");
    EXPECT_EQ(map.GetHotSpotKinds(), 0);

    auto full = ThreeSpotMap();
    EXPECT_EQ(full->GetHotSpotKinds(), CLinkMap::kLinkSpots | CLinkMap::kSoundSpots | CLinkMap::kAnchorSpots);
    // The bounds are the union of the spots: (0,0,10,10), (20,5,30,40) and (5,30,15,35) together
    // reach from 0,0 to 30,40. The inner document has the same 30 by 40 as its page size.
    EXPECT_EQ(full->GetPosition(), CRect(0, 0, 30, 40));
    EXPECT_EQ(full->GetHotSpotDocument().GetPageSize(), CSize(30, 40));
    EXPECT_FALSE(full->GetHotSpotDocument().GetAutoResize());
}

TEST(LinkMap, MovesKeepTheSizeAndCopiesKeepTheirAnchors)
{
    auto map = ThreeSpotMap();
    map->MoveTo(CRect(0, 0, 500, 500));
    EXPECT_EQ(map->GetPosition(), CRect(0, 0, 30, 40));
    // Only the top left corner counts: moving to 30,10 gives (30,10,60,50), still 30 by 40. The
    // spots shift along, the first from (0,0,10,10) to (30,10,40,20).
    map->MoveTo(CRect(30, 10, 31, 11));
    EXPECT_EQ(map->GetPosition(), CRect(30, 10, 60, 50));
    EXPECT_EQ(map->GetHotSpotDocument().GetObjectList()[0]->GetPosition(), CRect(30, 10, 40, 20));

    // Adding a map adds copies of its hot spots, with names of their own and their anchors.
    CLinkMap joined;
    std::unique_ptr<CFolioObj> other = std::move(map);
    joined.AddHotSpots(other);
    ASSERT_NE(other, nullptr) << "the added map stays the caller's";
    // Both lists are references into the maps, so other and joined must stay alive and unchanged
    // through the loop.
    const auto& source = static_cast<CLinkMap&>(*other).GetHotSpotDocument().GetObjectList();
    const auto& copies = joined.GetHotSpotDocument().GetObjectList();
    ASSERT_EQ(copies.size(), 3u);
    // Each copy has a new name but keeps the first six characters of the source's name.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(copies[i]->GetName(), source[i]->GetName());
        EXPECT_EQ(copies[i]->GetName().left(6), source[i]->GetName().left(6));
    }
    EXPECT_TRUE(copies[2]->HasAnchor());
    // And again, as a group's second merge step does.
    CLinkMap again;
    // The copies are copied once more, since an anchor could survive the first step and still be
    // lost in the second.
    std::unique_ptr<CFolioObj> first = joined.Clone(true);
    again.AddHotSpots(first);
    EXPECT_EQ(again.GetHotSpotKinds() & CLinkMap::kAnchorSpots, CLinkMap::kAnchorSpots);

    // A copy writes the same MAP name.
    auto copy = joined.Clone(true);
    EXPECT_EQ(Written(static_cast<CLinkMap&>(*copy), 1), Written(joined, 1));
}

TEST(LinkMap, TheMapBlockStandsAtTheWritersDepth)
{
    auto map = ThreeSpotMap();
    ResetHTMLIndent();
    // Depth 1 stands for the two spaces before MAP, and AREA goes one step deeper with four.
    IncHTMLIndent();
    CHTMLStream out;
    map->WriteMap(out, 1);
    const QString text = QString::fromLatin1(out.Data());
    const QString name = map->GetName();
    EXPECT_TRUE(text.startsWith(QStringLiteral("  <MAP NAME=\"%1\">\r\n    <AREA").arg(name))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n  </MAP>\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SHAPE=\"RECT\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SHAPE=\"POLYGON\""))) << text.toStdString();
    // WriteMap must return to the depth it started at, or whatever is written next would be
    // shifted.
    EXPECT_EQ(GetHTMLIndent(), 1);
}

TEST(LinkMap, APageWhoseObjectCarriesAMapReopensAndStoresTheSameBytes)
{
    CFolioDoc page;
    auto picture = std::make_unique<CDrawRect>(CRect(40, 40, 100, 100));
    picture->SetLinkMap(ThreeSpotMap());
    // A map nested in a hot spot of a map.
    auto nested = std::make_unique<CDrawRect>(CRect(0, 0, 8, 8));
    nested->SetLink(Link(QStringLiteral("b.htm")));
    nested->SetLinkMap(ThreeSpotMap());
    std::unique_ptr<CFolioObj> spot = std::move(nested);
    // This is the map's fourth spot. It is added here because picture is empty once it has been
    // moved into the page.
    static_cast<CLinkMap*>(picture->GetLinkMap())->AddHotSpots(spot);
    page.AddObject(std::move(picture));
    const QByteArray stored = Store(page);

    CFolioDoc reopened;
    {
        // The archive carries the new page, which the loaded map must then report as its document.
        CArchive ar(CArchive::load, stored, &reopened);
        ASSERT_NO_THROW(reopened.Serialize(ar));
    }
    ASSERT_EQ(reopened.GetObjectList().size(), 1u);
    auto* map = dynamic_cast<CLinkMap*>(reopened.GetObjectList()[0]->GetLinkMap());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetDocument(), &reopened);
    EXPECT_EQ(map->GetHotSpotDocument().GetObjectList().size(), 4u);
    EXPECT_FALSE(map->GetHotSpotDocument().GetAutoResize());
    // Comparing the bytes also covers the nested map, which is not looked at directly.
    EXPECT_EQ(Store(reopened), stored);
}
