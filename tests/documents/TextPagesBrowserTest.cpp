// Text objects on built pages in a real browser (Chromium, headless): the browser breaks
// and places the lines where the page's engine laid them out. Per paragraph the line
// count, the paragraph box (HTML 4.0 DIV, HTML 3.2 TD) and each line's top and left edge
// agree with the page's; the text after a tab starts where the tab ended. Chromium's
// screenshot of the HTML 4.0 page is kept in the temporary folder
// (lattica-text-pages/), beside the page drawn as the view draws it.
#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "objects/HyperLink.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "support/HeadlessChromium.h"
#include "support/TestSupport.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Per text object (its DIV's id) and paragraph: the paragraph box, then per line (lines
// end at BR) the first text's left, the line's top and the text after a tab's left.
const char* const kProbeScript = R"(<SCRIPT>
window.addEventListener("load", function () {
  var out = [];
  document.querySelectorAll("div[class^=parastyle], td[nowrap]").forEach(function (p) {
    if (p.tagName == "TD" && p.querySelector("div[class^=parastyle]")) return;
    var owner = p.closest("div[id]");
    var box = p.getBoundingClientRect();
    var line = {left: null, top: null, tab: null, img: false};
    var lines = [];
    var walk = function (node) {
      node.childNodes.forEach(function (n) {
        if (n.nodeType == 1 && n.tagName == "BR") { lines.push(line); line = {left: null, top: null, tab: null, img: false}; return; }
        if (n.nodeType == 1 && n.tagName == "IMG") { if (line.left !== null) line.img = true; return; }
        if (n.nodeType == 1) { walk(n); return; }
        if (n.nodeType != 3 || n.textContent.trim() == "") return;
        var r = document.createRange(); r.selectNodeContents(n);
        var rects = r.getClientRects(); if (!rects.length) return;
        var abs = n.parentNode.tagName == "SPAN" && getComputedStyle(n.parentNode).position == "absolute";
        if ((abs || line.img) && line.tab === null) line.tab = rects[0].left;
        if (line.left === null) line.left = rects[0].left;
        for (var i = 0; i < rects.length; ++i) if (line.top === null || rects[i].top < line.top) line.top = rects[i].top;
      });
    };
    walk(p);
    out.push([owner ? owner.id : "-", box.top, box.height, lines.map(function (l) {
      return [l.left, l.top, l.tab === null ? "" : l.tab].join(":"); }).join(",")].join(" "));
  });
  var pre = document.createElement("pre"); pre.id = "probe"; pre.textContent = out.join("\n");
  document.body.appendChild(pre);
});
</SCRIPT>
)";

// BuildSite takes the left, top and width from here as the room in which the engine wraps the
// text. The height is a starting value, as FitHeightToText sets it again once the RTF has been
// read.
struct TextSpec {
    CRect position;
    // RTF counts type sizes in half points and indents in twips, 1440 to the inch: \fs24 is 12
    // points, and \fi-360\li360 hangs the first line a quarter inch to the left of the following
    // ones.
    const char* rtf;
};

// Five texts in the three faces from 9 to 24 points: wrapped lines, a tab, indents, a
// link and a fill.
const TextSpec kTexts[] = {
    {CRect(20, 20, 320, 60),
     "{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs24 Times New Roman at twelve points, "
     "long enough to wrap onto a second and a third line in this block.\\par\\fs18 Nine points "
     "follow in a paragraph of their own.\\par\\qc\\fs24 A centred line\\par\\qr Right aligned}"},
    {CRect(360, 20, 640, 60),
     "{\\rtf1{\\fonttbl{\\f1\\fswiss Arial;}}\\f1\\fs20 Arial at ten points\\tab after a tab\\par"
     "\\fi-360\\li360 A hanging indent of a quarter inch that wraps to show the indent of its "
     "following lines.}"},
    {CRect(20, 200, 320, 240),
     "{\\rtf1{\\fonttbl{\\f2\\fmodern Courier New;}}\\f2\\fs22 Courier New at eleven points, "
     "wrapped at the block's edge.\\par\\li720\\fs28 Indented fourteen points.}"},
    {CRect(360, 200, 640, 240),
     "{\\rtf1{\\fonttbl{\\f1\\fswiss Arial;}}\\f1\\fs48 Arial twenty-four, with a link word.}"},
    {CRect(20, 360, 320, 400),
     "{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs32 Sixteen points on a fill, "
     "{\\b bold} and {\\i italic} words.}"},
};

// One line as the browser shows it, in CSS pixels from the page's corner. A tab of -1 stands for a
// line in which the probe saw no text after a tab; Compare reads the field where the engine's own
// line holds a tab, and there -1 fails the comparison.
struct Line {
    double left = 0;
    double top = 0;
    double tab = -1;
};
struct Paragraph {
    double top = 0;
    double height = 0;
    std::vector<Line> lines;
};

// The order of the members matters: they are destroyed from the last to the first, so the site
// goes before the user folder override and the temporary folder that its files lie in.
class TextPagesInChromium : public ::testing::Test {
  protected:
    // A skip or a fatal failure in here keeps the test body from running, so the test may take a
    // built site for granted. An ASSERT inside BuildSite leaves just BuildSite, which is why that
    // call stands last.
    void SetUp() override
    {
        m_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (m_chromium.isEmpty())
            GTEST_SKIP() << "chromium is not installed";
        ASSERT_TRUE(m_dir.isValid());
        m_env.Set("LATTICA_HOME", LATTICA_SOURCE_DIR "/content");
        m_users.emplace(m_dir.filePath(QStringLiteral("users")));
        m_out = m_dir.filePath(QStringLiteral("site"));
        BuildSite();
    }

    void BuildSite()
    {
        // Both objects live until the function returns, so the build at its end still reads the
        // fixed time and its output does not vary from run to run.
        CFixedClock clock(QDateTime(QDate(2026, 7, 1), QTime(9, 0), Qt::UTC));
        CClockOverride fixed(clock);
        ASSERT_TRUE(m_site.OnNewDocument());
        ASSERT_TRUE(m_site.NewPage(QStringLiteral("Texts")));
        m_page = m_site.GetPageDocument(0, false);
        ASSERT_TRUE(m_page);
        for (const TextSpec& spec : kTexts) {
            // The steps depend on each other: the edit control has to exist before the RTF goes
            // in, and the height can be fitted only when the text is there. The raw pointer is
            // noted before the move, after which the unique_ptr is empty.
            auto text = std::make_unique<CTextObject>(spec.position);
            text->CreateEditControl(nullptr, spec.position.left, spec.position.top, spec.position.Width(),
                                    spec.position.Height(), nullptr);
            text->GetEditCtrl()->StreamInRtf(QByteArray(spec.rtf));
            text->FitHeightToText(nullptr);
            m_texts.push_back(text.get());
            m_page->AddObject(std::move(text));
        }
        // The link over "link" of the fourth, the fill of the fifth.
        CTextObject* linked = m_texts[3];
        // The position counts characters of the plain text and not of the RTF source. In "Arial
        // twenty-four, with a link word." the word begins at 26, so the link covers 26 up to, but
        // not including, 30.
        const int at = static_cast<int>(linked->GetEditCtrl()->GetText().indexOf(QStringLiteral("link")));
        auto link = std::make_unique<CHyperLink>();
        link->SetURL(QStringLiteral("http://example.com/"));
        linked->GetLinkMgr()->AddLinkRange(at, at + 4, std::move(link), false);
        m_texts[4]->SetFillColor(RGB(255, 240, 200));
        ASSERT_EQ(m_site.BuildWebSite(false, m_out), CWebSiteDoc::kBuildSucceeded)
            << m_site.GetErrorText().toStdString();
    }

    // A scale factor of 1 makes one CSS pixel one pixel of the image, whatever the display
    // settings of the machine. Probe passes the same switch, so the measured positions and the
    // screenshot share one scale.
    QByteArray Chromium(const QStringList& extra, const QString& file)
    {
        return RunHeadlessChromium(m_chromium, m_dir.filePath(QStringLiteral("profile")),
                                   QStringList{QStringLiteral("--force-device-scale-factor=1")} + extra,
                                   QUrl::fromLocalFile(file).toString());
    }

    // The probe's paragraphs of the page, by object name.
    std::vector<std::pair<QString, Paragraph>> Probe(const QString& page)
    {
        const QString seen = RunDomProbe(
            m_chromium, m_dir.filePath(QStringLiteral("profile")), ReadFile(m_out + u'/' + page),
            kProbeScript, QStringLiteral("probe"), m_out + QStringLiteral("/probe.htm"),
            {QStringLiteral("--force-device-scale-factor=1"), QStringLiteral("--virtual-time-budget=5000")});
        std::vector<std::pair<QString, Paragraph>> out;
        // A row such as "T 20 57 20:21:,20:40:90" gives the owner T, a box at 20 that is 57 high,
        // and two lines. The first has an empty third part and so gets tab -1; the second has its
        // text after the tab at 90.
        for (const QString& row : seen.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList f = row.split(u' ');
            if (f.size() < 3)
                continue;
            Paragraph p;
            p.top = f[1].toDouble();
            p.height = f[2].toDouble();
            if (f.size() > 3)
                for (const QString& l : f[3].split(u',')) {
                    const QStringList v = l.split(u':');
                    Line line;
                    line.left = v.value(0).toDouble();
                    line.top = v.value(1).toDouble();
                    line.tab = v.value(2).isEmpty() ? -1 : v.value(2).toDouble();
                    p.lines.push_back(line);
                }
            out.emplace_back(f[0], p);
        }
        return out;
    }

    // The page's paragraphs of a text: first line, line count.
    static std::vector<std::pair<int, int>> Paragraphs(CTextObject& text)
    {
        std::vector<std::pair<int, int>> out;
        const CRichTextEngine& e = *text.GetEditCtrl();
        int first = 0;
        for (int line = 0; line < e.GetLineCount(); ++line) {
            int s = 0, t = 0;
            text.GetLineRange(line, s, t);
            if (line + 1 == e.GetLineCount() || e.GetTextRange(s, t).contains(u'\r')) {
                out.emplace_back(first, line - first + 1);
                first = line + 1;
            }
        }
        return out;
    }

    static bool ShownExactlyIn32(CTextObject& text, int cp)
    {
        // The mask asks for the size alone, and yHeight is in twips, 20 to the point: 240 gives
        // 12. Of the sizes in kTexts 10, 12 and 24 points pass, while lines of 9, 11, 14 and 16
        // points have their top edge left unchecked in HTML 3.2. The first character decides for
        // its whole line.
        CHARFORMAT cf;
        cf.dwMask = CFM_SIZE;
        text.GetEditCtrl()->GetCharFormat(cp, cp + 1, cf);
        const int points = cf.yHeight / 20;
        return points == 10 || points == 12 || points == 18 || points == 24 || points == 36;
    }

    // Every paragraph of every text, in the order the page writes them, checked against
    // the probe's; the number of lines compared.
    int Compare(const QString& file, bool html40)
    {
        const auto probed = Probe(file);
        // The index runs on through all texts, so m_texts has to be in the order in which the page
        // writes its objects. It advances even when a paragraph fails, which keeps the later ones
        // paired with their own rows.
        std::size_t next = 0;
        int compared = 0;
        for (CTextObject* text : m_texts) {
            SCOPED_TRACE(text->GetEditCtrl()->GetText().left(24).toStdString() + (html40 ? " 4.0" : " 3.2"));
            const CRect at = text->GetPosition();
            const CRichTextEngine& e = *text->GetEditCtrl();
            for (const auto& [first, count] : Paragraphs(*text)) {
                if (next >= probed.size()) {
                    ADD_FAILURE() << "the page has fewer paragraphs";
                    return compared;
                }
                const auto& [owner, p] = probed[next++];
                if (html40)
                    EXPECT_EQ(owner, text->GetName());
                EXPECT_EQ(p.height, text->GetParagraphHeight(first)) << "paragraph at line " << first;
                EXPECT_EQ(static_cast<int>(p.lines.size()), count) << "paragraph at line " << first;
                // Without equal counts the lines cannot be paired, and indexing p.lines by the
                // engine's count could run past its end. The skipped lines are missing from the
                // returned number too.
                if (static_cast<int>(p.lines.size()) != count)
                    continue;
                for (int l = 0; l < count; ++l) {
                    int s = 0, t = 0;
                    text->GetLineRange(first + l, s, t);
                    const QString lineText = e.GetTextRange(s, t);
                    // The probe measures from the first text that is not blank, so the engine's
                    // position is taken at the first character that is not white space.
                    int lead = 0;
                    while (lead < lineText.size() && lineText[lead].isSpace())
                        ++lead;
                    // The line box and the character positions are relative to the text object,
                    // the probe's values to the page; adding the object's corner brings both to
                    // the same origin.
                    const CRect box = e.LineBox(first + l);
                    // HTML 3.2 has seven sizes: its lines stand as the page's where the
                    // size shows the points exactly.
                    if (html40 || ShownExactlyIn32(*text, s))
                        EXPECT_NEAR(p.lines[l].top, at.top + box.top, 2.0) << "line " << first + l;
                    EXPECT_NEAR(p.lines[l].left, at.left + e.PosFromChar(s + lead).x, 2.0)
                        << "line " << first + l;
                    // Only the first tab of a line is compared, as the probe also keeps one value
                    // a line. The +1 asks for the character behind the tab, whose left edge is
                    // where the tab ended.
                    const qsizetype tab = lineText.indexOf(u'\t');
                    if (tab >= 0)
                        EXPECT_NEAR(p.lines[l].tab, at.left + e.PosFromChar(s + static_cast<int>(tab) + 1).x,
                                    1.0)
                            << "line " << first + l;
                    ++compared;
                }
            }
        }
        // Paragraphs left over mean that the page shows more than the engine laid out, which the
        // loop alone would not notice.
        EXPECT_EQ(next, probed.size());
        return compared;
    }

    QString m_chromium;
    QTemporaryDir m_dir;
    CEnvGuard m_env;
    std::optional<paths::CUserFolderOverride> m_users;
    QString m_out;
    CWebSiteDoc m_site;
    CFolioDoc* m_page = nullptr;
    // Borrowed pointers: the page owns the objects, so these hold as long as the page stays loaded
    // in m_site.
    std::vector<CTextObject*> m_texts;
};

TEST_F(TextPagesInChromium, LinesStandWhereThePageLaidThemOut)
{
    const QString file40 = QStringLiteral("Textsx.htm");
    // The home page's HTML 3.2 file is the site's index.
    const QString file32 = QStringLiteral("index.htm");
    ASSERT_TRUE(QFileInfo::exists(m_out + u'/' + file40));
    ASSERT_TRUE(QFileInfo::exists(m_out + u'/' + file32));
    // The number guards the comparison itself: if Compare broke off early or passed over a
    // paragraph, fewer than 17 lines would come back. It is the same for both formats because the
    // engine's lines are counted.
    EXPECT_EQ(Compare(file40, true), 17);
    EXPECT_EQ(Compare(file32, false), 17);

    // The screenshot and the page as the view draws it, to be looked at.
    const QString folder = QDir::temp().filePath(QStringLiteral("lattica-text-pages"));
    QDir().mkpath(folder);
    // The window has the size of the image drawn below, so the two pictures can be laid over each
    // other. Nothing is asserted about them, and the folder lies outside m_dir so that they
    // outlast the test.
    Chromium({QStringLiteral("--window-size=700,520"),
              QStringLiteral("--screenshot=") + folder + QStringLiteral("/chromium.png")},
             m_out + u'/' + file40);
    QImage drawn(700, 520, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&drawn);
        for (CTextObject* text : m_texts)
            text->Draw(painter, nullptr, true);
    }
    drawn.save(folder + QStringLiteral("/view.png"));
}

} // namespace
