// What the browser shows against what the page view draws, for text: a table of text
// objects in the three web fonts at 9 to 36 points, a large first word, an underlined and
// a linked first word, centred and right-aligned lines that end in blanks and a long
// paragraph, built as HTML 4.0 and opened in headless Chromium. Per case the line count
// and every line's baseline and left edge agree with the page's within a pixel; the share
// of the text's rectangle that differs from the page's own picture of itself (Save Page
// as Graphic) by more than 32 in a channel is printed per case.
// The two pictures and their difference are kept in the folder LATTICA_SAVE_SHOTS names,
// when it is set. The HTML 3.2 page is compared line by line where its seven
// sizes show the points exactly.
#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "editor/ui/PagePrinting.h"
#include "objects/HyperLink.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "support/HeadlessChromium.h"
#include "support/TestSupport.h"
#include "text/FontCatalog.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Per text object (its DIV's id) on an HTML 4.0 page, or per paragraph cell (its corner
// first) on an HTML 3.2 page: per line (lines end at BR) the first text's left and the
// line's baseline, found by a box of no size put before the line's first text.
const char* const kProbeScript = R"(<SCRIPT>
window.addEventListener("load", function () {
  var rowsOf = function (owner) {
    var lines = [], line = {left: null, first: null};
    var walk = function (node) {
      Array.prototype.slice.call(node.childNodes).forEach(function (n) {
        if (n.nodeType == 1 && n.tagName == "BR") { lines.push(line); line = {left: null, first: null}; return; }
        if (n.nodeType == 1) { walk(n); return; }
        if (n.nodeType != 3 || n.textContent.trim() == "") return;
        if (line.first === null) {
          var r = document.createRange(); r.selectNodeContents(n);
          var rects = r.getClientRects(); if (!rects.length) return;
          line.left = rects[0].left; line.first = n;
        }
      });
    };
    walk(owner);
    var marks = lines.map(function (l) {
      if (!l.first) return null;
      var m = document.createElement("span");
      m.style.cssText = "display:inline-block;width:0;height:0;vertical-align:baseline";
      l.first.parentNode.insertBefore(m, l.first); return m;
    });
    return lines.map(function (l, i) {
      return l.first ? l.left + ":" + marks[i].getBoundingClientRect().top : "-";
    }).join(",");
  };
  var out = [];
  document.querySelectorAll("div[id]").forEach(function (owner) {
    out.push(owner.id + " " + rowsOf(owner));
  });
  document.querySelectorAll("td[nowrap]").forEach(function (cell) {
    var box = cell.getBoundingClientRect();
    out.push(box.left + ":" + box.top + " " + rowsOf(cell));
  });
  var pre = document.createElement("pre"); pre.id = "probe"; pre.textContent = out.join("\n");
  pre.style.cssText = "position:absolute;left:0;top:0;visibility:hidden";
  document.body.appendChild(pre);
});
</SCRIPT>
)";

struct Case {
    QString name;
    QByteArray rtf;
    int width = 280;
    bool linkFirstWord = false;
};

const char* const kFaces[][2] = {
    {"froman", "Times New Roman"}, {"fswiss", "Arial"}, {"fmodern", "Courier New"}};

QByteArray Rtf(int face, const QByteArray& body)
{
    return QByteArray("{\\rtf1{\\fonttbl{\\f0\\") + kFaces[face][0] + ' ' + kFaces[face][1] + ";}}\\f0 " +
           body + '}';
}

const char* const kWords = "The quick brown fox jumps over the lazy dog while the page view and the browser "
                           "draw the same words on the same lines";

std::vector<Case> Cases()
{
    std::vector<Case> out;
    for (int face = 0; face < 3; ++face) {
        const QString f = QString::fromLatin1(kFaces[face][1]);
        for (int points : {9, 10, 11, 12, 14, 18, 24, 36})
            out.push_back({QStringLiteral("%1 %2pt").arg(f).arg(points),
                           Rtf(face, "\\fs" + QByteArray::number(points * 2) + ' ' + kWords)});
        out.push_back(
            {f + QStringLiteral(" large first word"), Rtf(face, "\\fs80 Large\\fs24  first word, then "
                                                                "twelve points on every other line "
                                                                "of this wrapped paragraph")});
        out.push_back({f + QStringLiteral(" underlined first word"),
                       Rtf(face, "\\fs24{\\ul Underlined} first word, the rest of the paragraph plain and "
                                 "wrapped over lines")});
        out.push_back(
            {f + QStringLiteral(" linked first word"),
             Rtf(face, "\\fs24 Linked first word, the rest of the paragraph plain and wrapped over lines"),
             280, true});
        out.push_back(
            {f + QStringLiteral(" centred and right blanks"),
             Rtf(face, "\\fs24\\qc Centred line   \\par\\qc Centred again      \\par\\qr Right line   "
                       "\\par\\qr Right again        \\par\\qr Right last")});
        out.push_back({f + QStringLiteral(" empty paragraph between"),
                       Rtf(face, "\\fs24 A paragraph before an empty one\\par\\par\\fs20 and one after it, "
                                 "smaller")});
        QByteArray twenty;
        for (int i = 0; i < 20; ++i)
            twenty += "Line " + QByteArray::number(i + 1) + " of twenty in one paragraph ";
        out.push_back({f + QStringLiteral(" twenty lines"), Rtf(face, "\\fs24 " + twenty), 200});
    }
    return out;
}

struct ProbedLine {
    double left = -1;
    double baseline = -1;
};

class TextLikenessInChromium : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (m_chromium.isEmpty())
            GTEST_SKIP() << "chromium is not installed";
        ASSERT_TRUE(m_dir.isValid());
        m_env.Set("LATTICA_HOME", LATTICA_SOURCE_DIR "/content");
        m_users.emplace(m_dir.filePath(QStringLiteral("users")));
        m_out = m_dir.filePath(QStringLiteral("site"));
    }

    QByteArray Chromium(const QStringList& extra, const QString& file)
    {
        return RunHeadlessChromium(m_chromium, m_dir.filePath(QStringLiteral("profile")),
                                   QStringList{QStringLiteral("--force-device-scale-factor=1")} + extra,
                                   QUrl::fromLocalFile(file).toString());
    }

    // What the script put into the page's <pre id="..."> when it ran in Chromium on a copy
    // of the HTML, with the page's redirect to its other version held back; a null string
    // (and a failure) when there is none.
    QString RunProbe(const QByteArray& html, const char* script, const QString& id, const QString& name)
    {
        return RunDomProbe(
            m_chromium, m_dir.filePath(QStringLiteral("profile")), html, script, id, m_out + u'/' + name,
            {QStringLiteral("--force-device-scale-factor=1"), QStringLiteral("--virtual-time-budget=5000")});
    }

    // The cases in three columns, one per face, on one page of a new site, built.
    void BuildCases(const std::vector<Case>& cases, CWebSiteDoc& site, std::vector<CTextObject*>& texts)
    {
        CFixedClock clock(QDateTime(QDate(2026, 7, 1), QTime(9, 0), Qt::UTC));
        CClockOverride fixed(clock);
        ASSERT_TRUE(site.OnNewDocument());
        ASSERT_TRUE(site.NewPage(QStringLiteral("Texts")));
        CFolioDoc* page = site.GetPageDocument(0, false);
        ASSERT_TRUE(page);
        const int perFace = static_cast<int>(cases.size()) / 3;
        int bottom = 0;
        for (int face = 0; face < 3; ++face) {
            int y = 10;
            for (int i = 0; i < perFace; ++i) {
                const Case& c = cases[static_cast<std::size_t>(face * perFace + i)];
                const CRect at(10 + face * 320, y, 10 + face * 320 + c.width, y + 20);
                auto text = std::make_unique<CTextObject>(at);
                text->CreateEditControl(nullptr, at.left, at.top, at.Width(), at.Height(), nullptr);
                text->GetEditCtrl()->StreamInRtf(c.rtf);
                text->FitHeightToText(nullptr);
                if (c.linkFirstWord) {
                    auto link = std::make_unique<CHyperLink>();
                    link->SetURL(QStringLiteral("http://example.com/"));
                    text->GetLinkMgr()->AddLinkRange(0, 6, std::move(link), false);
                }
                y = text->GetPosition().bottom + 12;
                texts.push_back(text.get());
                page->AddObject(std::move(text));
            }
            bottom = std::max(bottom, y);
        }
        page->SetPageSize(980, bottom + 10);
        ASSERT_EQ(site.BuildWebSite(false, m_out), CWebSiteDoc::kBuildSucceeded)
            << site.GetErrorText().toStdString();
    }

    QString m_chromium;
    QTemporaryDir m_dir;
    CEnvGuard m_env;
    std::optional<paths::CUserFolderOverride> m_users;
    QString m_out;
};

// The baseline of each of the engine's lines, in the text's coordinates.
std::vector<double> Baselines(const CRichTextEngine& e)
{
    std::vector<double> out;
    const QTextDocument& doc = e.Document();
    (void)doc.documentLayout()->documentSize();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i)
            out.push_back(layout->position().y() + layout->lineAt(i).y() + layout->lineAt(i).ascent());
    }
    return out;
}

TEST_F(TextLikenessInChromium, LinesAndInkMatchThePageViewInHtml40)
{
    const std::vector<Case> cases = Cases();
    CWebSiteDoc site;
    std::vector<CTextObject*> texts;
    BuildCases(cases, site, texts);
    if (HasFatalFailure())
        return;
    CFolioDoc* page = site.GetPageDocument(0, false);
    const CSize pageSize = page->GetPageSize();
    const QString file = m_out + QStringLiteral("/Textsx.htm");
    QByteArray html = ReadFile(file);
    ASSERT_FALSE(html.isEmpty());

    // The lines.
    const QString rows = RunProbe(html, kProbeScript, QStringLiteral("probe"), QStringLiteral("probe.htm"));
    ASSERT_FALSE(rows.isNull());
    std::map<QString, std::vector<ProbedLine>> lines;
    for (const QString& row : rows.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = row.split(u' ');
        std::vector<ProbedLine>& l = lines[f[0]];
        for (const QString& v : f.value(1).split(u',')) {
            const QStringList xy = v.split(u':');
            l.push_back(xy.size() == 2 ? ProbedLine{xy[0].toDouble(), xy[1].toDouble()} : ProbedLine{});
        }
    }

    // The ink.
    const QString folder = m_dir.filePath(QStringLiteral("shots"));
    QDir().mkpath(folder);
    Chromium({QStringLiteral("--window-size=%1,%2").arg(pageSize.cx).arg(pageSize.cy),
              QStringLiteral("--screenshot=") + folder + QStringLiteral("/chromium.png")},
             file);
    const QImage shot =
        QImage(folder + QStringLiteral("/chromium.png")).convertToFormat(QImage::Format_RGB32);
    const QImage drawn = RenderPageImage(*page).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    ASSERT_FALSE(drawn.isNull());
    drawn.save(folder + QStringLiteral("/view.png"));
    WriteFile(folder + QStringLiteral("/page.htm"), html);
    QImage diff(drawn.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);

    std::vector<double> shares;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        CTextObject& text = *texts[i];
        SCOPED_TRACE(cases[i].name.toStdString());
        const CRect at = text.GetPosition();
        const CRichTextEngine& e = *text.GetEditCtrl();
        const std::vector<double> baselines = Baselines(e);
        const std::vector<ProbedLine>& got = lines[text.GetName()];
        EXPECT_EQ(static_cast<int>(got.size()), e.GetLineCount());
        double worstTop = 0, worstLeft = 0;
        for (int l = 0; l < std::min<int>(e.GetLineCount(), static_cast<int>(got.size())); ++l) {
            int s = 0, t = 0;
            text.GetLineRange(l, s, t);
            const QString lineText = e.GetTextRange(s, t);
            int lead = 0;
            while (lead < lineText.size() && lineText[lead].isSpace())
                ++lead;
            if (got[static_cast<std::size_t>(l)].baseline < 0)
                continue; // an empty line
            const double top =
                got[static_cast<std::size_t>(l)].baseline - (at.top + baselines[static_cast<std::size_t>(l)]);
            const double left = got[static_cast<std::size_t>(l)].left - (at.left + e.PosFromChar(s + lead).x);
            worstTop = std::abs(top) > std::abs(worstTop) ? top : worstTop;
            worstLeft = std::abs(left) > std::abs(worstLeft) ? left : worstLeft;
            EXPECT_LE(std::abs(top), 1.0) << "baseline of line " << l;
            EXPECT_LE(std::abs(left), 1.0) << "left of line " << l;
        }
        int differing = 0;
        // Inside the frame the page view draws around a linked text.
        const QRect r = at.ToQRect().adjusted(2, 2, -2, -2) & drawn.rect() & shot.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = shot.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) > 32 || std::abs(qGreen(a) - qGreen(b)) > 32 ||
                    std::abs(qBlue(a) - qBlue(b)) > 32) {
                    ++differing;
                    diff.setPixel(x, y, qRgb(255, 0, 0));
                } else if (qGray(a) < 128) {
                    diff.setPixel(x, y, qRgb(160, 160, 160));
                }
            }
        const double share = 100.0 * differing / std::max(1, r.width() * r.height());
        std::printf("%-36s at %4d,%4d  lines %2d/%2d  baseline %+5.1f  left %+5.1f  differing %5.2f%%\n",
                    cases[i].name.toUtf8().constData(), at.left, at.top, static_cast<int>(got.size()),
                    e.GetLineCount(), worstTop, worstLeft, share);
        shares.push_back(share);
        // Lines and letters stand where the page view has them; what still differs is how
        // the two rasterisers hint and shade the letters (the aim is 2%, met only by some
        // sizes). The bounds catch letters that move or change face.
        EXPECT_LT(share, 25.0);
    }
    diff.save(folder + QStringLiteral("/difference.png"));
    if (const QString shots = qEnvironmentVariable("LATTICA_SAVE_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            QFile::copy(folder + u'/' + name, shots + QStringLiteral("/text-likeness-") + name);
    }
    std::sort(shares.begin(), shares.end());
    const double median = shares[shares.size() / 2];
    std::printf("median differing %5.2f%%\n", median);
    EXPECT_LT(median, 12.0);
}

// A new site's text in the default font is HTML text on both versions of its page, also
// where the system reports no generic family for the face (the font list gives Times New
// Roman its family): the browser's text of the page holds it.
TEST_F(TextLikenessInChromium, DefaultTextOfANewSiteIsText)
{
    struct CatalogGuard {
        explicit CatalogGuard(const std::vector<CFontReport>& fonts)
        {
            CFontCatalog::InstallFontList(&fonts);
        }
        ~CatalogGuard() { CFontCatalog::InstallFontList(nullptr); }
    };
    const std::vector<CFontReport> fonts = {{QStringLiteral("Times New Roman"), 0x02},
                                            {QStringLiteral("Liberation Sans"), 0x22}};
    CatalogGuard guard(fonts);
    ASSERT_EQ(CFontCatalog::Instance().GetDefaultEntry().GetFace(), QStringLiteral("Times New Roman"));
    const QString words = QStringLiteral("Welcome to my new site");
    CWebSiteDoc site;
    {
        CFixedClock clock(QDateTime(QDate(2026, 7, 1), QTime(9, 0), Qt::UTC));
        CClockOverride fixed(clock);
        ASSERT_TRUE(site.OnNewDocument());
        ASSERT_TRUE(site.NewPage(QStringLiteral("Home")));
        CFolioDoc* page = site.GetPageDocument(0, false);
        ASSERT_TRUE(page);
        const CRect at(40, 40, 340, 60);
        auto text = std::make_unique<CTextObject>(at);
        text->CreateEditControl(nullptr, at.left, at.top, at.Width(), at.Height(), nullptr);
        text->GetEditCtrl()->ReplaceSel(words);
        text->FitHeightToText(nullptr);
        EXPECT_FALSE(text->NeedsGraphic(true));
        EXPECT_FALSE(text->NeedsGraphic(false));
        page->AddObject(std::move(text));
        ASSERT_EQ(site.BuildWebSite(false, m_out), CWebSiteDoc::kBuildSucceeded)
            << site.GetErrorText().toStdString();
    }
    const char* const script = "<SCRIPT>window.addEventListener('load', function () {"
                               "var p = document.createElement('pre'); p.id = 'words';"
                               "p.textContent = document.body.innerText; document.body.appendChild(p);});"
                               "</SCRIPT>";
    for (const QString& file : {QStringLiteral("Homex.htm"), QStringLiteral("index.htm")}) {
        SCOPED_TRACE(file.toStdString());
        QByteArray html = ReadFile(m_out + u'/' + file);
        ASSERT_FALSE(html.isEmpty());
        // No picture but the layout's spacers.
        EXPECT_EQ(html.count("<IMG"), html.count("<IMG SRC=\"SPACER.GIF\"")) << html.constData();
        const QString shown = RunProbe(html, script, QStringLiteral("words"), QStringLiteral("words.htm"));
        EXPECT_TRUE(shown.simplified().contains(words)) << shown.toStdString();
    }
}

// On the HTML 3.2 page the paragraphs are table cells in FONT tags of seven sizes: where
// the sizes show the points exactly (10, 12, 18, 24 and 36), the lines have the page
// view's pitch; every line's left edge stands within a pixel of the page view's, its
// baseline within a pixel and a half.
TEST_F(TextLikenessInChromium, LinesMatchThePageViewInHtml32WhereTheSizesAreExact)
{
    const std::vector<Case> cases = Cases();
    CWebSiteDoc site;
    std::vector<CTextObject*> texts;
    BuildCases(cases, site, texts);
    if (HasFatalFailure())
        return;
    QByteArray html = ReadFile(m_out + QStringLiteral("/index.htm"));
    ASSERT_FALSE(html.isEmpty());
    const QString rows = RunProbe(html, kProbeScript, QStringLiteral("probe"), QStringLiteral("probe32.htm"));
    ASSERT_FALSE(rows.isNull());
    struct Cell {
        QPointF corner;
        std::vector<ProbedLine> lines;
    };
    std::vector<Cell> cells;
    for (const QString& row : rows.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = row.split(u' ');
        Cell cell;
        const QStringList corner = f[0].split(u':');
        cell.corner = QPointF(corner.value(0).toDouble(), corner.value(1).toDouble());
        for (const QString& v : f.value(1).split(u',')) {
            const QStringList xy = v.split(u':');
            cell.lines.push_back(xy.size() == 2 ? ProbedLine{xy[0].toDouble(), xy[1].toDouble()}
                                                : ProbedLine{});
        }
        cells.push_back(cell);
    }
    int compared = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        CTextObject& text = *texts[i];
        const CRichTextEngine& e = *text.GetEditCtrl();
        // Only texts whose every size HTML 3.2 shows exactly.
        bool exact = true;
        for (int cp = 0; cp < e.GetTextLength(); ++cp) {
            CHARFORMAT cf;
            cf.dwMask = CFM_SIZE;
            e.GetCharFormat(cp, cp + 1, cf);
            const int points = cf.yHeight / 20;
            exact = exact && (points == 10 || points == 12 || points == 18 || points == 24 || points == 36);
        }
        if (!exact)
            continue;
        SCOPED_TRACE(cases[i].name.toStdString());
        const CRect at = text.GetPosition();
        std::vector<ProbedLine> got;
        for (const Cell& c : cells)
            if (c.corner.x() >= at.left - 1 && c.corner.x() < at.right && c.corner.y() >= at.top - 1 &&
                c.corner.y() < at.bottom)
                got.insert(got.end(), c.lines.begin(), c.lines.end());
        const std::vector<double> baselines = Baselines(e);
        ASSERT_EQ(static_cast<int>(got.size()), e.GetLineCount());
        double worstTop = 0, worstLeft = 0;
        for (int l = 0; l < e.GetLineCount(); ++l) {
            const ProbedLine& p = got[static_cast<std::size_t>(l)];
            if (p.baseline < 0)
                continue;
            int s = 0, t = 0;
            text.GetLineRange(l, s, t);
            const QString lineText = e.GetTextRange(s, t);
            int lead = 0;
            while (lead < lineText.size() && lineText[lead].isSpace())
                ++lead;
            const double top = p.baseline - (at.top + baselines[static_cast<std::size_t>(l)]);
            const double left = p.left - (at.left + e.PosFromChar(s + lead).x);
            worstTop = std::abs(top) > std::abs(worstTop) ? top : worstTop;
            worstLeft = std::abs(left) > std::abs(worstLeft) ? left : worstLeft;
            // Without CSS the letters stay on the browser's whole-pixel baseline, which lies
            // up to a pixel and a half from the engine's exact one.
            EXPECT_LE(std::abs(top), 1.5) << "baseline of line " << l;
            EXPECT_LE(std::abs(left), 1.0) << "left of line " << l;
        }
        std::printf("HTML 3.2 %-36s lines %2d  baseline %+5.1f  left %+5.1f\n",
                    cases[i].name.toUtf8().constData(), e.GetLineCount(), worstTop, worstLeft);
        ++compared;
    }
    EXPECT_GE(compared, 20);
}

} // namespace
