// Text links: ranges kept in step with every kind of edit, their look, their record,
// their descriptions and their image-map hot spots.
#include "objects/DrawPoly.h"
#include "objects/DrawRect.h"
#include "objects/HyperLink.h"
#include "platform/Archive.h"
#include "platform/StringTable.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"
#include "text/TextServices.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<CHyperLink> Url(const char* url)
{
    auto link = std::make_unique<CHyperLink>();
    link->SetURL(QLatin1String(url));
    return link;
}

// "alpha beta gamma delta" with links over beta [6, 10) and delta [17, 22).
struct LinkedText {
    // The control has to exist first, because engine() dereferences GetEditCtrl() without a check.
    // The text comes before the links, whose positions count its characters: "alpha " takes 0 to
    // 5, so "beta" starts at 6 and ends before 10.
    LinkedText()
    {
        object.CreateEditControl(nullptr, 0, 0, 400, 40, nullptr);
        engine().StreamInText(QStringLiteral("alpha beta gamma delta"));
        links().AddLinkRange(6, 10, Url("http://b/"), false);
        links().AddLinkRange(17, 22, Url("http://d/"), false);
    }
    CRichTextEngine& engine() { return *object.GetEditCtrl(); }
    CTextLinkMgr& links() { return *object.GetLinkMgr(); }
    // Copies the ranges in the manager's own order, so a comparison with the result checks that
    // order too.
    std::vector<std::pair<int, int>> Ranges()
    {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < links().GetCount(); ++i)
            out.emplace_back(links().GetAt(i)->m_cpMin, links().GetAt(i)->m_cpMax);
        return out;
    }
    // Typing as the editor does it: the upkeep call, then the engine's edit.
    void Type(int from, int to, char16_t c)
    {
        // The selection must be set before the upkeep call: OnCharTyped() is passed only the
        // character, so the range being typed over can reach it only through the engine.
        engine().SetSel(from, to);
        links().OnCharTyped(c);
        if (c >= 32 || c == 9 || c == 13)
            engine().ReplaceSel(QString(QChar(c)));
    }
    void Backspace(int from, int to)
    {
        engine().SetSel(from, to);
        links().OnBackspace();
        // The selection is widened to the character on the left only after OnBackspace() has seen
        // the bare caret. At 0 there is nothing to the left, so the selection stays empty and the
        // edit below is skipped.
        if (from == to && from > 0)
            engine().SetSel(from - 1, from);
        if (engine().GetSel().cpMin != engine().GetSel().cpMax)
            engine().ReplaceSel(QString());
    }
    CTextObject object{CRect(0, 0, 400, 40)};
};

using Ranges = std::vector<std::pair<int, int>>;

// Each case edits a fresh LinkedText by one of several routes: an upkeep call followed by the
// engine's edit, the engine's edit alone, or a cursor on the document. A change must be counted
// once on every route: one character typed at 6 moves "delta" from 17 to 18, not 19.
TEST(TextLinks, TypingAndDeletingMovesTheRanges)
{
    struct Case {
        const char* what;
        std::function<void(LinkedText&)> edit;
        Ranges expected;
    } cases[] = {
        {"typing at a link's first character extends it",
         [](LinkedText& t) { t.Type(6, 6, u'x'); },
         {{6, 11}, {18, 23}}},
        {"typing just after a link does not",
         [](LinkedText& t) { t.Type(10, 10, u'x'); },
         {{6, 10}, {18, 23}}},
        {"typing over a linked word removes the link",
         [](LinkedText& t) { t.Type(6, 10, u'x'); },
         {{14, 19}}},
        {"a tab moves later links", [](LinkedText& t) { t.Type(0, 0, u'\t'); }, {{7, 11}, {18, 23}}},
        {"a line break moves later links", [](LinkedText& t) { t.Type(0, 0, u'\r'); }, {{7, 11}, {18, 23}}},
        {"a control character moves nothing", [](LinkedText& t) { t.Type(0, 0, 1); }, {{6, 10}, {17, 22}}},
        {"backspace after a link's end shortens it",
         [](LinkedText& t) { t.Backspace(10, 10); },
         {{6, 9}, {16, 21}}},
        {"backspace at the start moves nothing",
         [](LinkedText& t) { t.Backspace(0, 0); },
         {{6, 10}, {17, 22}}},
        {"a link reduced to nothing goes",
         [](LinkedText& t) {
             for (int i = 0; i < 4; ++i)
                 t.Backspace(10 - i, 10 - i);
         },
         {{13, 18}}},
        {"Delete through a view of the document moves the links",
         [](LinkedText& t) {
             QTextCursor c(&t.engine().Document());
             c.setPosition(0);
             c.deleteChar();
         },
         {{5, 9}, {16, 21}}},
        {"a removal overlapping a link's start pulls it to the removal's start",
         [](LinkedText& t) {
             // Characters 4 to 7 go. The start at 6 falls inside the removal and becomes 4, while
             // the end at 10 lies beyond it and becomes 10 - 4 = 6.
             t.engine().SetSel(4, 8);
             t.engine().ReplaceSel(QString());
         },
         {{4, 6}, {13, 18}}},
        {"a removal overlapping a link's end pulls its end in",
         [](LinkedText& t) {
             t.engine().SetSel(8, 12);
             t.engine().ReplaceSel(QString());
         },
         {{6, 8}, {13, 18}}},
        {"a removal inside a link shortens it",
         [](LinkedText& t) {
             t.engine().SetSel(7, 9);
             t.engine().ReplaceSel(QString());
         },
         {{6, 8}, {15, 20}}},
        {"replacing a range holding both links removes them",
         [](LinkedText& t) {
             t.engine().SetSel(5, 22);
             t.links().BeforePaste();
             t.engine().ReplaceSel(QStringLiteral("!"));
         },
         {}},
        {"a dropped text moves later links",
         [](LinkedText& t) {
             // BeforeInsert() is told the length, so "delta" goes from 17 to 20. The engine's edit
             // that follows must not add the same three characters again.
             t.engine().SetSel(11, 11);
             t.links().BeforeInsert(3);
             t.engine().ReplaceSel(QStringLiteral("new"));
         },
         {{6, 10}, {20, 25}}},
    };
    for (const Case& c : cases) {
        LinkedText t;
        c.edit(t);
        EXPECT_EQ(t.Ranges(), c.expected) << c.what;
        for (const auto& [from, to] : t.Ranges())
            EXPECT_LT(from, to) << c.what;
    }
}

TEST(TextLinks, FindAddRemoveAndTheLook)
{
    LinkedText t;
    EXPECT_EQ(t.links().FindLinkAt(6), t.links().GetAt(0));
    EXPECT_EQ(t.links().FindLinkAt(10), nullptr); // cpMax is outside
    // Overlap alone is not enough: [7, 10) cuts into "beta" but misses its start at 6, so the
    // answer is false, whereas [5, 10) holds the whole link.
    EXPECT_TRUE(t.links().HasLinkInRange(5, 10));
    EXPECT_FALSE(t.links().HasLinkInRange(7, 10));
    CHARFORMAT cf;
    t.engine().GetCharFormat(6, 10, cf);
    EXPECT_EQ(cf.dwEffects & (CFE_UNDERLINE | CFE_LINK), CFE_UNDERLINE | CFE_LINK);
    // A new link starting inside an old one replaces it.
    t.links().AddLinkRange(8, 9, Url("http://n/"), false);
    // The old link is dropped whole; no remainder of [6, 10) survives on either side of the new
    // one.
    EXPECT_EQ(t.Ranges(), (Ranges{{8, 9}, {17, 22}}));
    // Removal at a caret takes the link under it, with its look; the selection stays.
    t.engine().SetSel(1, 2);
    t.links().RemoveLinksInRange(18, 18);
    EXPECT_EQ(t.Ranges(), (Ranges{{8, 9}}));
    EXPECT_EQ(t.engine().GetSel(), (CHARRANGE{1, 2}));
    t.engine().GetCharFormat(17, 22, cf);
    EXPECT_FALSE(cf.dwEffects & (CFE_UNDERLINE | CFE_LINK));
    t.links().RemoveAllLinks();
    EXPECT_EQ(t.links().GetCount(), 0);
    // A link on the word at the caret.
    t.engine().SetSel(13, 13);
    t.links().AddLink(Url("http://g/"), false);
    EXPECT_EQ(t.Ranges(), (Ranges{{11, 16}}));
}

TEST(TextLinks, RecordIsTheCountAndTheRecordsAlone)
{
    LinkedText t;
    // Although added last, this anchor starts at 0 and so becomes index 0. The checks on the
    // reloaded manager rely on that order by position.
    t.links().AddLinkRange(0, 5, Url("http://a/"), true);
    CArchive out(CArchive::store);
    t.links().Serialize(out);
    const QByteArray bytes = out.TakeBuffer();
    CArchive count(CArchive::load, bytes);
    DWORD n = 0;
    count >> n;
    EXPECT_EQ(n, 3u);
    // Exactly the three records follow.
    QByteArray records;
    // Each link is written to an archive of its own and the results are joined. Equality with the
    // bytes after the four-byte count shows that nothing, such as a class tag, stands between the
    // records.
    for (int i = 0; i < 3; ++i) {
        CArchive one(CArchive::store);
        t.links().GetAt(i)->Serialize(one);
        records += one.TakeBuffer();
    }
    EXPECT_EQ(bytes.mid(4), records);
    CTextLinkMgr back;
    back.Create(nullptr);
    CArchive in(CArchive::load, bytes);
    back.Serialize(in);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_TRUE(back.GetAt(0)->HasAnchor());
    EXPECT_EQ(back.GetAt(2)->GetHref(CHyperLink::kHtml40), QStringLiteral("http://d/"));
    // Without its array a manager refuses to load.
    CTextLinkMgr uncreated;
    // A new archive over the same bytes is needed because the first has already been read. The
    // throw must come from the missing array, not from running out of data.
    CArchive again(CArchive::load, bytes);
    EXPECT_THROW(uncreated.Serialize(again), CMemoryException);
}

class CDescriptions : public text_services::ITextShell {
  public:
    void ShowError(const QString&) override {}
    void ShowLinkDescription(const QString& a, const QString& b, const QString& c) override
    {
        shown << QStringList{a, b, c};
    }
    QList<QStringList> shown;
};

TEST(TextLinks, DescriptionsFallBackToTheirStrings)
{
    CDescriptions shell;
    text_services::InstallShell(&shell);
    LinkedText t;
    auto titled = Url("http://t/");
    titled->SetTitle(QStringLiteral("Title"));
    titled->SetDescription(QStringLiteral("About"));
    t.links().AddLinkRange(0, 5, std::move(titled), false);
    auto anchor = std::make_unique<CHyperLink>();
    anchor->SetURL(QStringLiteral("PAGE/spot"));
    t.links().AddLinkRange(11, 16, std::move(anchor), true);
    t.links().ShowLinkInfoAt(7);
    t.links().ShowLinkInfoAt(2);
    // [10, 17) holds only the anchor at [11, 16): "beta" ends at 10 and "delta" starts at 17, so
    // this call adds one description.
    t.links().ShowLinkInfoInRange(10, 17);
    t.links().ShowLinkInfoAt(10); // no link there
    // The shell is a local variable, so it is taken out before the ASSERT below, which could leave
    // the function with its address still installed.
    text_services::InstallShell(nullptr);
    ASSERT_EQ(shell.shown.size(), 3);
    // A missing title becomes string 179 for both kinds, while a missing description becomes 174
    // for a plain link and 173 for an anchor.
    EXPECT_EQ(shell.shown[0], (QStringList{LoadString(179), QStringLiteral("http://b/"), LoadString(174)}));
    EXPECT_EQ(shell.shown[1],
              (QStringList{QStringLiteral("Title"), QStringLiteral("http://t/"), QStringLiteral("About")}));
    EXPECT_EQ(shell.shown[2], (QStringList{LoadString(179), QStringLiteral("spot"), LoadString(173)}));
}

TEST(TextLinks, ImageMapShapesFollowTheLines)
{
    CTextObject object(CRect(0, 0, 90, 40));
    object.CreateEditControl(nullptr, 0, 0, 90, 40, nullptr);
    CRichTextEngine& e = *object.GetEditCtrl();
    e.StreamInText(QStringLiteral("abc one two three four five six seven"));
    e.SetRect(CRect(0, 0, 90, 40));
    ASSERT_GE(e.GetLineCount(), 3);
    // One line: a rectangle from the first character to the end of the last.
    object.GetLinkMgr()->AddLinkRange(0, 3, Url("http://a/"), false);
    // A link that ends exactly where a wrapped line ends.
    const int line1End = e.LineIndex(1);
    object.GetLinkMgr()->AddLinkRange(4, line1End, Url("http://w/"), false);
    // A link over three lines.
    const int last = e.GetTextLength();
    object.GetLinkMgr()->AddLinkRange(line1End + 1, last, Url("http://m/"), false);
    auto spots = object.GetLinkMgr()->CreateImageMapHotSpots(100, 200);
    ASSERT_EQ(spots.size(), 3u);
    auto* abc = dynamic_cast<CDrawRect*>(spots[0].get());
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(abc->GetPosition().left, 100);
    EXPECT_EQ(abc->GetPosition().top, 200);
    // With cpMax at 3 the last linked character is 2, so the right edge is that character's left
    // edge plus its width, shifted by the 100 passed in.
    EXPECT_EQ(abc->GetPosition().right, 100 + e.PosFromChar(2).x + e.CharExtent(2).cx);
    EXPECT_EQ(abc->GetLink()->GetURL(), QStringLiteral("http://a/"));
    auto* wrapped = dynamic_cast<CDrawRect*>(spots[1].get());
    ASSERT_NE(wrapped, nullptr) << "a link ending at its line's end stays on that line";
    EXPECT_EQ(wrapped->GetPosition().bottom, 200 + object.GetLineRect(0).bottom);
    auto* poly = dynamic_cast<CDrawPoly*>(spots[2].get());
    ASSERT_NE(poly, nullptr);
    // Down the right side first, then up the left.
    const auto points = poly->GetPoints();
    ASSERT_GE(points.size(), 6u);
    EXPECT_GT(points[0].x, points[points.size() - 1].x);
    EXPECT_LT(points[0].y, points[1].y);
    EXPECT_EQ(poly->GetLink()->GetURL(), QStringLiteral("http://m/"));
}

} // namespace
