/*
 * Makes sample sites and inspects, builds or changes site files from the command line.
 * WriteSampleSite creates a document, lets BuildSampleSite fill it with generated pictures, texts,
 * tones and links, then names and saves it. DumpSiteFile reads a stored site page by page into
 * text, and the remaining functions convert RTF, list fonts, build the web pages and insert
 * pictures. The generated pictures and words come from seeded CRandom objects, so the order in
 * which numbers are drawn is part of the result. Failures are returned as false, with a text where
 * an error string was given.
 */
#include "SiteSample.h"

#include "editor/InsertPictures.h"
#include "editor/PageSelection.h"
#include "objects/PictureInsertion.h"

#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "imaging/LeadBitmap.h"
#include "objects/FolioObj.h"
#include "objects/GraphicObject.h"
#include "objects/HyperLink.h"
#include "objects/SoundObject.h"
#include "platform/Process.h"
#include "platform/Storage.h"
#include "text/FontCatalog.h"
#include "text/RichTextEngine.h"
#include "text/RtfContent.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"

#include <QFile>
#include <QSaveFile>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <algorithm>
#include <cstdint>

namespace sitetool {
namespace {

// A small deterministic generator (xorshift), so samples are the same on every run.
class CRandom {
  public:
    // Xorshift maps zero to zero for good, so a zero seed is replaced by a fixed non-zero one.
    // From a non-zero state the steps never reach zero, since each can be undone.
    explicit CRandom(std::uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

  private:
    std::uint32_t m_state;
};

// A picture with smooth colour fields, a few shapes and a little noise: it compresses
// about as well as clip art and photographs mixed.
QImage MakePicture(int width, int height, CRandom& random)
{
    // Width and height must be at least 1: both serve as divisors below, here for the centre and
    // later for the colour fields.
    QImage image(width, height, QImage::Format_RGB32);
    const int r0 = static_cast<int>(random.Next() % 256);
    const int g0 = static_cast<int>(random.Next() % 256);
    const int b0 = static_cast<int>(random.Next() % 256);
    const int cx = static_cast<int>(random.Next() % static_cast<std::uint32_t>(width));
    const int cy = static_cast<int>(random.Next() % static_cast<std::uint32_t>(height));
    // A third of the shorter side, so 120 x 90 gives radius 30; tiny pictures still get 4.
    const int radius = std::max(4, std::min(width, height) / 3);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The mask wraps the sum round instead of clamping it: with r0 200, width 100 and x 50
            // the sum is 200 + 127 = 327, which becomes 71. That gives a sharp edge where the
            // field passes 255.
            int r = (r0 + x * 255 / width) & 0xFF;
            int g = (g0 + y * 255 / height) & 0xFF;
            int b = (b0 + (x + y) * 2) & 0xFF;
            const int dx = x - cx;
            const int dy = y - cy;
            // Comparing squares avoids a root. Inside the disc red and green are inverted while
            // blue runs on unchanged.
            if (dx * dx + dy * dy < radius * radius) {
                r = 255 - r;
                g = 255 - g;
            }
            // One number is drawn per pixel, so changing a picture's size also changes the
            // pictures generated after it. The noise adds 0 to 7, and the clamp below keeps a
            // bright channel from spilling over.
            const int noise = static_cast<int>(random.Next() & 7);
            line[x] = qRgb(std::min(255, r + noise), std::min(255, g + noise), std::min(255, b + noise));
        }
    }
    return image;
}

QString Quote(const QString& text)
{
    return u'"' + text + u'"';
}

QString RectText(const CRect& r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

QString SizeText(const CSize& s)
{
    return QStringLiteral("%1 x %2").arg(s.cx).arg(s.cy);
}

QString ColorText(COLORREF c)
{
    // Digits follow the COLORREF layout, blue first and red last: RGB(0, 0, 160) prints as
    // 0xa00000.
    return QStringLiteral("0x%1").arg(static_cast<uint>(c), 6, 16, QLatin1Char('0'));
}

// Written into the site's storage as its window closes.
void CloseSamplePage(CWebSiteDoc& site, CFolioDoc& page)
{
    // The flag goes on before the close, so the page already counts as changed when its window
    // closes.
    page.SetModifiedFlag(true);
    site.ClosePageWindow(&page);
}

// A text object's text, RTF size, indentation records and links.
void DumpText(QTextStream& text, CTextObject& object)
{
    text << "       RTF " << object.GetRtfLength() << " bytes, render mode " << object.GetRenderMode()
         << '\n';
    for (const auto& record : object.GetIndentations())
        text << "       indent at " << record->GetCharacter() << ": start " << record->GetStartIndent()
             << " offset " << record->GetOffset() << " alignment " << record->GetAlignment() << '\n';
    // The control's text is read after Realize; keep this order. It is also why the object is
    // taken by non-const reference.
    object.Realize(false);
    QString plain = object.GetEditCtrl()->GetText();
    // Carriage returns are spelt out as two characters, so a text of several paragraphs stays on
    // one line of the dump.
    plain.replace(u'\r', QStringLiteral("\\r"));
    text << "       text: " << Quote(plain) << '\n';
    const CTextLinkMgr* links = object.GetLinkMgr();
    // A null link manager ends the loop at once. Ranges are printed half open, so [0, 4) covers
    // characters 0 to 3.
    for (int i = 0; links && i < links->GetCount(); ++i) {
        const CTextHyperLink& link = *links->GetAt(i);
        text << "       link [" << link.m_cpMin << ", " << link.m_cpMax << ") "
             << (link.HasAnchor() ? QStringLiteral("anchor ") + Quote(link.GetAnchorName())
                                  : QStringLiteral("to ") + Quote(link.GetHref(CHyperLink::kDisplay)))
             << '\n';
    }
}

} // namespace

// Builds three paragraphs of four runs each from a seed derived from n, so the same n gives the
// same words. The links sit at fixed character positions, which the length of the runs guarantees
// to exist.
std::unique_ptr<CTextObject> MakeSampleText(int n, const CRect& position)
{
    static const char* const words[] = {"site", "page",  "picture", "garden", "recipe", "holiday", "family",
                                        "news", "music", "photo",   "letter", "friend", "weekend", "story"};
    static const char* const faces[] = {"Arial", "Times New Roman", "Courier New"};
    static const BYTE families[] = {0x22, 0x12, 0x31};
    // Unsigned multiplication wraps without harm and spreads neighbouring numbers over distant
    // seeds; n = 0 gives seed 1.
    CRandom random(static_cast<unsigned>(n) * 2654435761u + 1);
    CRtfContent content;
    for (int p = 0; p < 3; ++p) {
        CRtfParagraph paragraph;
        // The first paragraph keeps the default format; the second gets indents and the third an
        // alignment, so one object covers several paragraph formats.
        if (p == 1) {
            paragraph.format.startIndent = 360;
            paragraph.format.offset = -360;
        }
        if (p == 2)
            paragraph.format.alignment = 3;
        for (int r = 0; r < 4; ++r) {
            CRtfCharFormat f;
            // Four runs over three faces move the start on by one in each paragraph: the first
            // begins with Arial, the second with Times New Roman, the third with Courier New. Runs
            // 0 and 3 of a paragraph therefore share a face.
            const int k = (p * 4 + r) % 3;
            f.face = QLatin1String(faces[k]);
            f.pitchAndFamily = families[k];
            // Sizes run 200, 240, 280 and 200 twips, that is 10, 12, 14 and 10 points.
            f.sizeTwips = 200 + 40 * (r % 3);
            f.bold = r == 1;
            f.italic = r == 2;
            f.underline = r == 3 && p == 2;
            if (r == 3) {
                f.autoColor = false;
                f.color = RGB(0, 0, 160);
            }
            QString text;
            // Whole words are added until the run has at least 34 characters; the longest word
            // with its space is 8, so a run ends at 41 at most. Four runs make 136 characters or
            // more, which puts both link ranges inside the first paragraph.
            while (text.size() < 34)
                text += QLatin1String(words[random.Next() % std::size(words)]) + u' ';
            paragraph.runs.push_back(CRtfRun{text, f});
        }
        // The paragraph's end takes the format of its last run; back() is valid because four runs
        // were just added.
        paragraph.endFormat = paragraph.runs.back().format;
        content.paragraphs.push_back(paragraph);
    }
    auto object = std::make_unique<CTextObject>(position);
    // The edit control has to exist before content can be set through it, and the content comes
    // before the links, whose ranges count characters of that text.
    object->CreateEditControl(nullptr, position.left, position.top, position.Width(), position.Height(),
                              nullptr);
    object->GetEditCtrl()->SetContent(content);
    auto url = std::make_unique<CHyperLink>();
    url->SetURL(QStringLiteral("http://example.com/%1").arg(n));
    object->GetLinkMgr()->AddLinkRange(0, 4, std::move(url), false);
    auto more = std::make_unique<CHyperLink>();
    more->SetURL(QStringLiteral("mailto:someone@example.com"));
    object->GetLinkMgr()->AddLinkRange(40, 50, std::move(more), false);
    // Comes last, once the text that decides the height is in place.
    object->FitHeightToText(nullptr);
    return object;
}

// Passes the input through the rich text engine and writes what the engine streams out, so the
// result is the engine's own form of the text rather than a copy.
bool ConvertToRtf(const QString& in, const QString& out, QString* error)
{
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(in);
        return false;
    }
    CRichTextEngine engine;
    engine.StreamInRtf(file.readAll());
    QSaveFile target(out);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an existing file as it was.
    if (!target.open(QIODevice::WriteOnly) || target.write(engine.StreamOutRtf()) < 0 || !target.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(out);
        return false;
    }
    return true;
}

QString ListFonts()
{
    QString out;
    QTextStream text(&out);
    const CFontCatalog& catalog = CFontCatalog::Instance();
    for (int i = 0; i < catalog.GetCount(); ++i) {
        const CFontEntry& e = *catalog.GetAt(i);
        // Tabs separate the font spec, the group colour and the mark on the default entry.
        text << FormatFontSpec(e) << "\tcolour " << ColorText(e.GetGroupColor())
             << (i == catalog.GetDefaultIndex() ? "\tdefault" : "") << '\n';
    }
    return out;
}

namespace {

// A short tone made by the sound converter, as a sound object; none when it cannot be made.
std::unique_ptr<CSoundObject> MakeTone(const QString& folder, int frequency)
{
    const QString path = folder + QStringLiteral("/tone%1.wav").arg(frequency);
    // The frequency is in the file name, so a second request for the same tone in this folder
    // reuses the file.
    if (!QFileInfo::exists(path)) {
        ProcessOptions options;
        options.timeoutMs = 30000;
        // The outcome of the run is not examined here: if sox is absent or fails, loading the file
        // below fails and the caller gets null. The tone is 0.4 seconds at 8000 samples a second,
        // 3200 samples of 8 bits in one channel.
        RunProcess(QStringLiteral("sox"),
                   {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-c"),
                    QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("8"), path,
                    QStringLiteral("synth"), QStringLiteral("0.4"), QStringLiteral("sine"),
                    QString::number(frequency)},
                   options);
    }
    auto sound = std::make_unique<CSoundObject>();
    if (!sound->LoadFromFile(path))
        return nullptr;
    return sound;
}

} // namespace

// Spreads the requested pictures and texts over the pages, laying pictures out first and texts
// below them. Each page stays open for one extra round so that it can be linked to its successor,
// then it is closed.
void BuildSampleSite(CWebSiteDoc& site, const SampleOptions& options)
{
    CRandom random(options.seed);
    // The longer of the two wins: 2 pages with 5 titles makes 5 pages. With none at all the loop
    // is skipped, so the divisions by pages never see zero.
    const int pages = std::max<int>(std::max(0, options.pages), static_cast<int>(options.titles.size()));
    const int pictures = std::max(0, options.pictures);
    site.SetBuildHTML32(options.html32);
    site.SetBuildHTML40(options.html40);
    site.SetUsePNG(options.usePNG);
    int pictureNumber = 0;
    // Removes itself and the tone files when this function returns.
    QTemporaryDir toneFolder;
    // Kept open until the next page exists, so that it can link to it.
    CFolioDoc* previous = nullptr;
    for (int p = 0; p < pages; ++p) {
        const int number = site.NextPageNumber();
        const QString title =
            p < options.titles.size() ? options.titles[p] : QStringLiteral("Page %1").arg(number);
        site.NewPage(title);
        CFolioDoc* page = site.GetPageDocument(site.GetPageCount() - 1, false);
        if (!page)
            continue;
        // The first pages take the remainder: 7 pictures on 3 pages are shared out as 3, 2 and 2.
        const int share = pictures / pages + (p < pictures % pages ? 1 : 0);
        for (int i = 0; i < share; ++i, ++pictureNumber) {
            // pictureNumber runs on across pages, so the transparent and sound limits count
            // pictures of the whole site, not of one page.
            const bool transparent = pictureNumber < options.transparent;
            // The middle picture of a row reaches 20 units into each neighbour.
            const int widen = options.overlap && i % 3 == 1 ? 20 : 0;
            // Columns are 12 units apart, so part of the widening fills the gap. With pictureWidth
            // 120 the first picture spans 18 to 138 and a widened middle one 130 to 290, an
            // overlap of 8.
            const int width = options.pictureWidth + 2 * widen;
            QImage image = MakePicture(width, options.pictureHeight, random);
            auto bitmap = std::make_unique<CLeadBitmap>();
            if (transparent) {
                // A white band across the middle: the key colour is there to be left out.
                for (int y = options.pictureHeight / 3; y < 2 * options.pictureHeight / 3; ++y)
                    for (int x = 0; x < width; ++x)
                        image.setPixel(x, y, qRgb(255, 255, 255));
                bitmap->FromImage(image, 8);
                bitmap->SetTransparent(true);
                // White has the same value in QRgb and COLORREF byte order, so the band's colour
                // needs no conversion to serve as the key.
                bitmap->SetTransparentColor(0xFFFFFF);
            } else {
                bitmap->FromImage(image, 24);
            }
            // Laid out in rows of three.
            const int left = 18 + (i % 3) * (options.pictureWidth + 12) - widen;
            const int top = 18 + (i / 3) * (options.pictureHeight + 12);
            auto object =
                std::make_unique<CGraphicObject>(CRect(left, top, left + width, top + options.pictureHeight));
            object->SetImage(std::move(bitmap));
            // The position is set again after the image, so the top left ends at the computed
            // point even if setting the image moved it.
            object->MoveTopLeftTo(CPoint(left, top));
            if (pictureNumber < options.sounds) {
                // Pictures 0 and 1 share a tone; the others each have one of their own.
                object->SetSound(MakeTone(toneFolder.path(), 300 + 100 * std::max(0, pictureNumber - 1)));
                object->SetSoundTrigger(0);
            }
            page->AddObject(std::move(object));
        }
        // Shared out like the pictures, the first pages taking the remainder; a negative count is
        // treated as zero.
        const int textShare =
            std::max(0, options.texts) / pages + (p < std::max(0, options.texts) % pages ? 1 : 0);
        // Rounds the picture rows up: 4 pictures need 2 rows, and at height 90 the texts begin at
        // 18 + 2 * 102 = 222. Without pictures they begin at 18.
        const int below = 18 + ((share + 2) / 3) * (options.pictureHeight + 12);
        for (int i = 0; i < textShare; ++i) {
            const int left = 18 + (i % 2) * 300;
            const int top = below + (i / 2) * 140;
            // The number feeds the text's seed and its URL; it stays distinct across pages as long
            // as a page has no more than 1000 texts.
            page->AddObject(MakeSampleText(p * 1000 + i, CRect(left, top, left + 280, top + 120)));
        }
        if (previous) {
            // The previous page links to this one, then goes into the storage.
            if (options.links && !previous->GetObjectList().empty()) {
                auto link = std::make_unique<CHyperLink>();
                link->SetPage(page->GetPageName());
                link->SetTitle(title);
                // The link goes on the first object in the previous page's list. It has to be set
                // before that page is closed below, and could not be made earlier because this
                // page's name was not yet known.
                previous->GetObjectList().front()->SetLink(std::move(link));
            }
            CloseSamplePage(site, *previous);
        }
        previous = page;
        if (p == 0)
            site.SetHomePage(page->GetPageName());
    }
    // The last page has no successor to close it in the loop, so it is closed here, without a
    // link.
    if (previous)
        CloseSamplePage(site, *previous);
}

bool WriteSampleSite(const QString& path, const SampleOptions& options, QString* error)
{
    CWebSiteDoc site;
    if (!site.OnNewDocument()) {
        if (error)
            *error = QStringLiteral("cannot make a new site");
        return false;
    }
    BuildSampleSite(site, options);
    QString name = path;
    name = name.mid(name.lastIndexOf(u'/') + 1);
    // Cuts the last extension but keeps a leading dot: "a.b.site" becomes "a.b", while ".site"
    // stays whole because its dot is at index 0.
    name.truncate(name.lastIndexOf(u'.') > 0 ? name.lastIndexOf(u'.') : name.size());
    site.SetSiteName(name);
    if (!site.OnSaveDocument(path)) {
        if (error)
            *error = site.GetErrorText();
        return false;
    }
    return true;
}

// Writes the site record first, then each page with its objects, into out. If a storage error
// interrupts it, the function returns false and out may already hold the lines written so far.
bool DumpSiteFile(const QString& path, QString& out, QString* error)
{
    try {
        std::unique_ptr<CRootStorage> root = StgOpenStorage(path, CWebSiteDoc::kModeOpenReadOnly);
        const QString recordName = QString::fromLatin1(CWebSiteDoc::kSiteRecordName);
        DWORD storedVersion = 0;
        {
            // This inner block closes the stream and its storage again before ReadSiteInfo is
            // handed the same root. The version is read raw from the first four bytes, which are
            // little endian whatever the host.
            auto sub = root->OpenStorage(recordName, CWebSiteDoc::kModeReadElement);
            auto stream = sub->OpenStream(recordName, CWebSiteDoc::kModeReadElement);
            if (stream->Read(&storedVersion, sizeof storedVersion) != sizeof storedVersion)
                throw CArchiveException(CArchiveException::endOfFile, QStringLiteral("empty site record"));
            storedVersion = qFromLittleEndian(storedVersion);
        }
        CWebSiteDoc site;
        if (!site.ReadSiteInfo(*root)) {
            if (error)
                *error = QStringLiteral("no site record");
            return false;
        }
        QTextStream text(&out);
        text << "site record version " << storedVersion << '\n';
        text << "site name: " << Quote(site.GetSiteName()) << '\n';
        text << "page counter: " << site.GetPageCounter() << '\n';
        text << "authors: " << Quote(site.GetAuthors()) << '\n';
        text << "key words: " << Quote(site.GetKeywords()) << '\n';
        text << "description: " << Quote(site.GetDescription()) << '\n';
        text << "build HTML 4.0: " << site.GetBuildHTML40() << '\n';
        text << "use PNG: " << site.GetUsePNG() << '\n';
        text << "build HTML 3.2: " << site.GetBuildHTML32() << '\n';
        text << "suppress script errors: " << site.GetSuppressScriptErrors() << '\n';
        text << "upload placement: " << site.GetUploadPlacement() << '\n';
        text << "minimum page size: " << SizeText(site.GetMinPageSize()) << '\n';
        text << "resize margins: " << SizeText(site.GetResizeMargins()) << '\n';
        text << "automatic resize: " << site.GetAutoResize() << '\n';
        text << "link colour: " << ColorText(site.GetLinkColor()) << '\n';
        text << "visited-link colour: " << ColorText(site.GetVisitedLinkColor()) << '\n';
        text << "home page: " << Quote(site.GetHomePage()) << '\n';
        text << "pages: " << site.GetPageCount() << '\n';
        for (int i = 0; i < site.GetPageCount(); ++i) {
            const CDocListEntry& entry = *site.GetPageEntry(i);
            text << "page " << i + 1 << ": " << Quote(entry.m_strTitle) << " storage "
                 << Quote(entry.m_strStorageName) << " was open " << entry.m_bWasOpen << '\n';
            std::unique_ptr<CFolioDoc> page = site.ReadPageStream(*root, entry.m_strStorageName);
            // A page that cannot be read is noted and passed over, so one bad entry does not end
            // the dump.
            if (!page) {
                text << "  (no page element)\n";
                continue;
            }
            text << "  title " << Quote(page->GetTitleText()) << ", name " << Quote(page->GetPageName())
                 << ", size " << SizeText(page->GetPageSize()) << ", minimum "
                 << SizeText(page->GetMinPageSize()) << ", margins " << SizeText(page->GetMargins())
                 << ", auto-resize " << page->GetAutoResize() << '\n';
            text << "  link " << ColorText(page->GetLinkColor().GetColor()) << ", visited "
                 << ColorText(page->GetVisitedLinkColor().GetColor()) << ", background "
                 << ColorText(page->GetBackgroundColor()) << '\n';
            const auto& objects = page->GetObjectList();
            text << "  objects: " << objects.size() << '\n';
            for (std::size_t n = 0; n < objects.size(); ++n) {
                CFolioObj& object = *objects[n];
                text << "    " << n + 1 << ". " << object.GetRuntimeClass()->m_lpszClassName << ' '
                     << Quote(object.GetName()) << " at " << RectText(object.GetPosition());
                if (const auto* picture = dynamic_cast<const CGraphicObject*>(&object))
                    text << ", picture kind " << picture->GetStorageKind() << ", "
                         << picture->GetBitsPerPixel() << " bits";
                text << '\n';
                if (auto* textObject = dynamic_cast<CTextObject*>(&object))
                    DumpText(text, *textObject);
            }
        }
        return true;
    } catch (const CException& e) {
        if (error)
            *error = e.GetErrorMessage();
        return false;
    }
}

// Opens the site, builds its web pages into folder and hands back the start path. home is assigned
// after a successful build and is left untouched on failure.
bool BuildSiteFile(const QString& path, const QString& folder, bool longExtension, QString& home,
                   QString* error)
{
    CWebSiteDoc site;
    // Opened and never saved: the file stays as it was.
    if (!site.OnOpenDocument(path)) {
        if (error)
            *error = QStringLiteral("cannot open the site %1").arg(path);
        return false;
    }
    if (site.BuildWebSite(longExtension, folder) != CWebSiteDoc::kBuildSucceeded) {
        if (error)
            *error = site.GetErrorText();
        return false;
    }
    home = CWebSiteDoc::GetPreviewStartPath();
    return true;
}

namespace {

// Collects the insertion's messages instead of showing them.
class CCollectedMessages : public picture_insertion::IMessages {
  public:
    // Registration lasts as long as the object, and the destructor installs null rather than a
    // former receiver, so keep one at a time.
    CCollectedMessages() { picture_insertion::InstallMessages(this); }
    ~CCollectedMessages() override { picture_insertion::InstallMessages(nullptr); }
    CCollectedMessages(const CCollectedMessages&) = delete;
    CCollectedMessages& operator=(const CCollectedMessages&) = delete;
    void ShowError(const QString& text) override { messages << text; }
    QStringList messages;
};

} // namespace

// Opens the site, inserts the files at the given point of the titled page and saves back to the
// same path. Returning before the save leaves the file on disk as it was.
bool InsertIntoSite(const QString& path, const QString& pageTitle, const QStringList& files, int x, int y,
                    bool background, QString* error)
{
    CWebSiteDoc site;
    if (!site.OnOpenDocument(path)) {
        if (error)
            *error = QStringLiteral("cannot open the site %1").arg(path);
        return false;
    }
    const int index = site.FindPageByTitle(pageTitle);
    // A title that is not found and a page that cannot be opened both end as null and give the
    // same message.
    CFolioDoc* page = index >= 0 ? site.GetPageDocument(index, true) : nullptr;
    if (!page) {
        if (error)
            *error = QStringLiteral("the site has no page \"%1\"").arg(pageTitle);
        return false;
    }
    // Has to be installed before the insertion starts, or its messages would not be gathered here.
    CCollectedMessages messages;
    CPageSelection selection(page, nullptr);
    const CContentProps props(background ? picture_insertion::kBackgroundKind : 0, 0);
    const bool inserted = InsertPicturesFromPaths(selection, props, CPoint(x, y), files);
    // Set after success as well, so a non-empty text can accompany a true result; callers must
    // judge by the return value.
    if (error)
        *error = messages.messages.join(QLatin1Char('\n'));
    if (!inserted)
        return false;
    // Marked before saving, so that the document knows the page has changed when it is written.
    site.SetPageModified(page, true);
    if (!site.OnSaveDocument(path)) {
        if (error)
            *error = site.GetErrorText().isEmpty() ? QStringLiteral("cannot save the site %1").arg(path)
                                                   : site.GetErrorText();
        return false;
    }
    return true;
}

} // namespace sitetool
