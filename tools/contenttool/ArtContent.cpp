// The art of the shipped galleries and their gallery pages, made into the staged program
// folder: Backgrounds, Buttons, Lines, Signs and Clip Art under ART/, the special effects'
// items, and the textures of EDGE and UNDER in Underlay/. Pictures are drawn here, rendered
// from the SVG sources in tools/content/, or taken from the Tango icon theme (public
// domain); each tab's page lists its folder through the gallery builder, so the thumbnails
// name their files relative to the tab's content folder. The art is written loose here;
// the build packs it into art databases afterwards.
#include "ArtPictures.h"
#include "ProgramFolderGuard.h"

#include "documents/FolioDoc.h"
#include "editor/EditorShell.h"
#include "editor/SpecialEffects.h"
#include "gallery/ArtBuilder.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <stdexcept>
#include <vector>

namespace {

using art_builder::CollectBrowserImages;
using art_builder::MakeBitmapThumbnail;

// The icons' folder on the machine that builds the art; MakeClipArt stops the run when an icon it
// names is not there.
constexpr QLatin1String kTangoFolder("/usr/share/icons/Tango/scalable");

// The tabs' content properties: kind, tab properties shifted by 8, behaviours.
const CContentProps kBackgroundProps(0x0D02, 4);
const CContentProps kButtonProps(0x0D01, 4);
const CContentProps kLineProps(0x0C09, 0);
const CContentProps kSignProps(0x0103, 0);
const CContentProps kClipArtProps(0x0D00, 1);
const CContentProps kEffectProps(0x050C, 0);

// Nothing in this file catches the exception, so the first failure ends the whole run and leaves
// what was written up to then. Being noreturn, it can stand where a value would have to be
// returned.
[[noreturn]] void Fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

// Ties all output to one root folder: callers name tab folders relative to it and get full paths
// back. Each method either succeeds or ends the run through Fail, so callers have no result to
// check.
class CArtWriter {
  public:
    explicit CArtWriter(const QDir& root) : m_root(root) {}

    QString Path(const QString& relative) const { return m_root.filePath(relative); }

    // A folder of the content emptied and made anew.
    QString FreshFolder(const QString& relative) const
    {
        // Old pictures have to go because the pages list whatever lies in a folder. This removes
        // the sub-folders too, so a tab's own folder must be made fresh before the folders in it;
        // the other order would delete them again.
        QDir folder(Path(relative));
        if (folder.exists() && !folder.removeRecursively())
            Fail(QStringLiteral("cannot empty ") + folder.path());
        if (!QDir().mkpath(folder.path()))
            Fail(QStringLiteral("cannot make ") + folder.path());
        return folder.path();
    }

    // formats: GIF at 8 bits (keyed: white is transparent), JPEG, PNG at 24 bits.
    void SaveGif(const QImage& image, const QString& path, bool keyed) const
    {
        // The conversion to RGB32 drops any transparency of the image, so what is to be
        // see-through in a GIF has to be white by now.
        CLeadBitmap bitmap;
        if (bitmap.FromImage(image.convertToFormat(QImage::Format_RGB32), 24) != CLeadBitmap::kSuccess)
            Fail(path);
        // Exactly white pixels let the page show through, so a keyed picture must not use pure
        // white for anything but its background.
        if (keyed) {
            bitmap.SetTransparent(true);
            bitmap.SetTransparentColor(0xFFFFFF);
        }
        // The 256 colours are chosen for this very picture. Saving is tried only after the
        // reduction worked, and either failure is reported with the file's path.
        if (bitmap.ColorRes(bitmap, 8, CLeadBitmap::kColorResOptimizedPalette) != CLeadBitmap::kSuccess ||
            bitmap.Save(path, CLeadBitmap::kFormatGif, 8, 0) != CLeadBitmap::kSuccess)
            Fail(path);
    }
    void Save24(const QImage& image, const QString& path, int format) const
    {
        // The 30 goes along for JPEG only; other formats get 0 for the same argument.
        CLeadBitmap bitmap;
        if (bitmap.FromImage(image.convertToFormat(QImage::Format_RGB32), 24) != CLeadBitmap::kSuccess ||
            bitmap.Save(path, format, 24, format == CLeadBitmap::kFormatJpeg ? 30 : 0) !=
                CLeadBitmap::kSuccess)
            Fail(path);
    }

    // Browsers/<name>.
    void SavePage(CFolioDoc& page, const QString& name) const
    {
        // Unlike the picture folders this one is not emptied: all tabs put their pages here, so a
        // page only replaces the one of the same name.
        if (!QDir().mkpath(Path(QStringLiteral("Browsers"))))
            Fail(Path(QStringLiteral("Browsers")));
        page.SaveToFile(Path(QStringLiteral("Browsers/") + name));
    }

  private:
    QDir m_root;
};

// The item that opens a sub-gallery page: a folder drawn with its name, beneath it in a
// square cell; in the low cells of the button tabs the folder is on the right and its name
// at the bottom left, clear of the sub-folder badge drawn over the cell's top-left corner.
std::unique_ptr<CGraphicObject> FolderItem(const QString& title, const QString& pageName, int index,
                                           const CContentProps& props)
{
    // The button tabs have low cells, so the folder is drawn smaller there and the name goes
    // beside it instead of beneath.
    const bool low = props.IsKind(kContentButtons);
    QImage image(low ? 74 : 64, low ? 30 : 52, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn on it.
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own, so that drawing has ended before the image is
        // read into the bitmap below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(150, 110, 20), 1));
        // A pen one pixel wide centred on x.5 covers exactly one column or row, so the straight
        // edges stay sharp in spite of the smoothing.
        const QRectF tab = low ? QRectF(44.5, 4.5, 11, 5) : QRectF(6.5, 4.5, 22, 10);
        // The sizes leave room for the name: in a low cell it takes x 2 to 44 and the folder
        // starts at 44.5; in a square cell the folder ends at y 38.5 and the name starts at 39.
        const QRectF body = low ? QRectF(44.5, 7.5, 27, 19) : QRectF(6.5, 8.5, 51, 30);
        QLinearGradient shade(0, body.top(), 0, body.bottom());
        shade.setColorAt(0, QColor(255, 220, 120));
        shade.setColorAt(1, QColor(225, 170, 50));
        p.setBrush(QColor(235, 185, 70));
        p.drawRoundedRect(tab, 2, 2);
        p.setBrush(shade);
        // Drawn after the tab to cover its lower part: in a square cell the tab reaches down to
        // 14.5 and the body begins at 8.5, so the two look like one folder.
        p.drawRoundedRect(body, 3, 3);
        QFont font(QStringLiteral("Liberation Sans"));
        // A size in pixels, not points, keeps the name inside its fixed rectangle whatever
        // resolution the machine reports.
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(40, 40, 40));
        if (low)
            p.drawText(QRect(2, 15, 42, 14), Qt::AlignVCenter | Qt::AlignLeft, title);
        else
            p.drawText(QRect(0, 39, 64, 13), Qt::AlignCenter, title);
    }
    CLeadBitmap bitmap;
    if (bitmap.FromImage(image, 24) != CLeadBitmap::kSuccess)
        Fail(title);
    // The place grows with the index: item 0 is at (10, 10), item 1 at (20, 20). No two folder
    // items of a page share one.
    auto item = MakeBitmapThumbnail(bitmap, CPoint(10 * (index + 1), 10 * (index + 1)), props);
    if (!item)
        Fail(title);
    // This text turns the picture into a link to another page: for BackPaper it reads "PATH
    // $\Browsers\BackPaper". The page name must therefore be the one SavePage gets for that
    // sub-folder.
    item->SetWizardType(QStringLiteral("PATH $\\Browsers\\") + pageName);
    item->SetWizardPrompt(title);
    return item;
}

// A tab's pages: the root page lists its sub-folders, then its own pictures; each
// sub-folder has a page of its own.
struct SSubFolder {
    QString folder;   // under the tab's folder
    QString pageName; // in Browsers/
};

// Call it only when all pictures of the tab are written, since the pages list the files found at
// that moment. The names in subFolders must be those of folders already made under tabFolder, and
// they also serve as the titles of the folder items.
void WriteTabPages(const CArtWriter& out, const QString& tabFolder, const QString& rootPage,
                   const std::vector<SSubFolder>& subFolders, const CContentProps& props)
{
    const QString content = out.Path(tabFolder);
    CFolioDoc root;
    for (std::size_t i = 0; i < subFolders.size(); ++i) {
        root.AddObject(FolderItem(subFolders[i].folder, subFolders[i].pageName, int(i), props));
        CFolioDoc page;
        // A sub-folder without pictures would give an empty page behind a folder item, so that
        // ends the run.
        if (!CollectBrowserImages(page, QDir(content).filePath(subFolders[i].folder), props, content))
            Fail(QStringLiteral("no pictures in ") + subFolders[i].folder);
        out.SavePage(page, subFolders[i].pageName);
    }
    // The result is left unchecked on purpose: a tab such as Lines or ClipArt has pictures only in
    // its sub-folders, and its root page then consists of folder items alone.
    CollectBrowserImages(root, content, props, content);
    out.SavePage(root, rootPage);
}

void MakeBackgrounds(const CArtWriter& out)
{
    using namespace art_pictures;
    // The tab's folder comes before Paper and Patterns, because making it fresh removes everything
    // below it.
    const QString root = out.FreshFolder(QStringLiteral("ART/Backgrounds"));
    const QString paper = out.FreshFolder(QStringLiteral("ART/Backgrounds/Paper"));
    const QString patterns = out.FreshFolder(QStringLiteral("ART/Backgrounds/Patterns"));
    // Tiles with smooth noise go out as 24-bit JPEG; the flat two-colour patterns below are saved
    // as GIF instead.
    const auto jpeg = [&](const QString& folder, const char* name, const QImage& image) {
        out.Save24(image, QDir(folder).filePath(QString::fromLatin1(name)), CLeadBitmap::kFormatJpeg);
    };
    jpeg(root, "Sky.jpg", NoiseTile(128, QColor(200, 225, 250), QColor(110, 160, 225), 2, 2, 5, 11));
    jpeg(root, "Sand.jpg", NoiseTile(96, QColor(240, 220, 170), QColor(200, 170, 110), 8, 8, 4, 12));
    jpeg(root, "Grass.jpg", NoiseTile(96, QColor(120, 190, 80), QColor(40, 110, 30), 12, 3, 4, 13, 120));
    jpeg(root, "Water.jpg", NoiseTile(128, QColor(120, 200, 230), QColor(20, 90, 160), 3, 6, 4, 14));
    jpeg(root, "Wood.jpg", WoodTile(128, QColor(215, 165, 105), QColor(140, 85, 40), 15));
    jpeg(root, "Marble.jpg", MarbleTile(128, QColor(245, 245, 240), QColor(120, 120, 130), 16));
    jpeg(root, "Stone.jpg", NoiseTile(96, QColor(180, 175, 165), QColor(95, 90, 85), 6, 6, 5, 17));
    jpeg(root, "Clouds.jpg", NoiseTile(128, QColor(250, 250, 255), QColor(150, 185, 230), 3, 3, 5, 18));

    jpeg(paper, "Parchment.jpg", NoiseTile(128, QColor(250, 238, 205), QColor(220, 195, 145), 3, 3, 5, 21));
    jpeg(paper, "Recycled.jpg",
         NoiseTile(128, QColor(235, 230, 215), QColor(190, 180, 160), 16, 16, 3, 22, 200));
    jpeg(paper, "Linen.jpg", NoiseTile(96, QColor(245, 240, 228), QColor(205, 195, 175), 48, 2, 2, 23));
    jpeg(paper, "RicePaper.jpg",
         NoiseTile(128, QColor(252, 250, 242), QColor(225, 220, 200), 4, 4, 3, 24, 90));
    jpeg(paper, "Kraft.jpg", NoiseTile(96, QColor(205, 160, 110), QColor(165, 120, 75), 12, 12, 4, 25, 60));
    jpeg(paper, "BluePaper.jpg",
         NoiseTile(128, QColor(215, 230, 250), QColor(170, 195, 230), 5, 5, 4, 26, 60));
    jpeg(paper, "RosePaper.jpg",
         NoiseTile(128, QColor(252, 225, 230), QColor(225, 175, 190), 5, 5, 4, 27, 60));
    jpeg(paper, "GreyPaper.jpg",
         NoiseTile(128, QColor(225, 225, 225), QColor(175, 175, 178), 8, 8, 4, 28, 120));

    const char* names[] = {"Checks.gif", "Stripes.gif", "Dots.gif",  "Diamonds.gif",
                           "Grid.gif",   "Waves.gif",   "Stars.gif", "Hearts.gif"};
    const std::pair<QColor, QColor> colours[] = {
        {QColor(255, 250, 235), QColor(230, 205, 160)}, {QColor(235, 245, 255), QColor(185, 210, 240)},
        {QColor(255, 240, 245), QColor(240, 170, 190)}, {QColor(240, 250, 235), QColor(175, 215, 160)},
        {QColor(250, 250, 250), QColor(190, 205, 225)}, {QColor(230, 245, 250), QColor(130, 190, 215)},
        {QColor(25, 35, 90), QColor(250, 225, 120)},    {QColor(255, 245, 245), QColor(230, 120, 140)},
    };
    // The index joins three things: the pattern PatternTile draws, its file name and its two
    // colours. Index 2 is Dots.gif in pink on light pink, for example. A new pattern needs an
    // entry in both lists and a higher count here.
    for (int i = 0; i < 8; ++i)
        out.SaveGif(PatternTile(i, colours[i].first, colours[i].second),
                    QDir(patterns).filePath(QString::fromLatin1(names[i])), false);

    WriteTabPages(out, QStringLiteral("ART/Backgrounds"), QStringLiteral("BackDt"),
                  {{QStringLiteral("Paper"), QStringLiteral("BackPaper")},
                   {QStringLiteral("Patterns"), QStringLiteral("BackPatterns")}},
                  kBackgroundProps);
}

QByteArray Source(const QString& name)
{
    // The sources are read from the resources built into the program, so the tool needs no source
    // folder when it runs. A name that is not among them ends the run.
    QFile file(QStringLiteral(":/content/") + name);
    if (!file.open(QIODevice::ReadOnly))
        Fail(file.fileName());
    return file.readAll();
}

void MakeButtons(const CArtWriter& out)
{
    const QString folder = out.FreshFolder(QStringLiteral("ART/Buttons"));
    const std::pair<const char*, const char*> shapes[] = {
        {"Pill", "pill.svg"}, {"Rounded", "rounded.svg"}, {"Bevel", "bevel.svg"}, {"Oval", "oval.svg"}};
    struct SColour {
        const char* name;
        const char* light;
        const char* dark;
    };
    const SColour colours[] = {{"Blue", "#7fb4ee", "#1f4e8c"},
                               {"Green", "#9ddc7a", "#2e7d1f"},
                               {"Red", "#f0897c", "#8c1f1f"},
                               {"Gold", "#f8d872", "#a0761a"}};
    // Every shape is made in every colour, 4 times 4 files, named shape then colour: PillBlue.gif,
    // OvalGold.gif.
    for (const auto& [shape, file] : shapes) {
        const QByteArray svg = Source(QStringLiteral("buttons/") + QString::fromLatin1(file));
        for (const SColour& colour : colours) {
            // A copy for each colour, because replace() works in place and the next colour needs
            // the marks @LIGHT@ and @DARK@ again.
            QByteArray text = svg;
            text.replace("@LIGHT@", colour.light).replace("@DARK@", colour.dark);
            const QImage image = art_pictures::RenderKeyedSvg(text);
            // An empty image means the SVG could not be drawn, so the message names the source
            // file and not the button.
            if (image.isNull())
                Fail(QString::fromLatin1(file));
            out.SaveGif(image, QDir(folder).filePath(QString::fromLatin1(shape) + colour.name + ".gif"),
                        true);
        }
    }

    // The round buttons of the sub-gallery, one symbol each.
    const QString round = out.FreshFolder(QStringLiteral("ART/Buttons/Round"));
    struct SRound {
        const char* name;
        const char* glyph;
        SColour colour;
    };
    // The symbol is SVG path data set into the shared button drawing. Next is Back mirrored at x
    // 24, so 13 becomes 35, and Down is Up mirrored at y 24. The first four take the colours
    // above, the last two bring their own.
    const SRound rounds[] = {
        {"Back", "M13 24 L24 13 L24 19 L35 19 L35 29 L24 29 L24 35 Z", colours[0]},
        {"Next", "M35 24 L24 13 L24 19 L13 19 L13 29 L24 29 L24 35 Z", colours[1]},
        {"Up", "M24 13 L35 24 L29 24 L29 35 L19 35 L19 24 L13 24 Z", colours[2]},
        {"Down", "M24 35 L35 24 L29 24 L29 13 L19 13 L19 24 L13 24 Z", colours[3]},
        {"Home",
         "M24 12 L36 23 L32 23 L32 35 L27 35 L27 28 L21 28 L21 35 L16 35 L16 23 L12 23 Z",
         {"Purple", "#c9a0f0", "#5a2a8c"}},
        {"Mail", "M12 16 H36 V32 H12 Z M12 16 L24 26 L36 16", {"Teal", "#86dcd4", "#1f6f6a"}},
    };
    const QByteArray roundSvg = Source(QStringLiteral("buttons/round.svg"));
    for (const SRound& button : rounds) {
        QByteArray text = roundSvg;
        // The replacements are chained on one text, so round.svg has to contain the three marks
        // but may do so in any order and more than once.
        text.replace("@LIGHT@", button.colour.light)
            .replace("@DARK@", button.colour.dark)
            .replace("@GLYPH@", button.glyph);
        const QImage image = art_pictures::RenderKeyedSvg(text);
        if (image.isNull())
            Fail(QStringLiteral("round.svg"));
        out.SaveGif(image, QDir(round).filePath(QString::fromLatin1(button.name) + ".gif"), true);
    }
    WriteTabPages(out, QStringLiteral("ART/Buttons"), QStringLiteral("ButtonDt"),
                  {{QStringLiteral("Round"), QStringLiteral("ButtonRound")}}, kButtonProps);
}

void MakeLines(const CArtWriter& out)
{
    using namespace art_pictures;
    // This folder gets no pictures itself, but emptying it removes sub-folders of an earlier run
    // that are no longer made.
    out.FreshFolder(QStringLiteral("ART/Lines"));
    const QString rules = out.FreshFolder(QStringLiteral("ART/Lines/Rules"));
    const QString bullets = out.FreshFolder(QStringLiteral("ART/Lines/Bullets"));
    const char* ruleNames[] = {"Bar.gif",  "Double.gif", "Dotted.gif", "Dashed.gif",
                               "Rope.gif", "Wave.gif",   "Fading.gif", "Beads.gif"};
    const char* bulletNames[] = {"Ball.gif",  "Square.gif",  "Star.gif", "Arrow.gif",
                                 "Check.gif", "Diamond.gif", "Ring.gif", "Heart.gif"};
    const QColor colours[] = {QColor(40, 90, 170),  QColor(30, 30, 30),   QColor(200, 60, 50),
                              QColor(60, 140, 60),  QColor(160, 110, 40), QColor(30, 140, 180),
                              QColor(120, 60, 160), QColor(200, 150, 20)};
    // One index picks the drawing, the file name and the colour, so the lists must keep the same
    // order as the shapes in RulePicture and BulletPicture.
    for (int i = 0; i < 8; ++i) {
        out.SaveGif(RulePicture(i, colours[i]), QDir(rules).filePath(QString::fromLatin1(ruleNames[i])),
                    true);
        // Bullets take the colour two places further on, so a rule and a bullet of the same index
        // differ: Ball.gif gets entry 2, and index 6 wraps round to entry 0.
        out.SaveGif(BulletPicture(i, colours[(i + 2) % 8]),
                    QDir(bullets).filePath(QString::fromLatin1(bulletNames[i])), true);
    }
    WriteTabPages(out, QStringLiteral("ART/Lines"), QStringLiteral("LineDt"),
                  {{QStringLiteral("Rules"), QStringLiteral("LineRules")},
                   {QStringLiteral("Bullets"), QStringLiteral("LineBullets")}},
                  kLineProps);
}

void MakeSigns(const CArtWriter& out)
{
    const QString folder = out.FreshFolder(QStringLiteral("ART/Signs"));
    // The file name and the words on the sign are kept apart, because the words may hold blanks
    // and marks: ThankYou.gif shows "Thank You", Sale.gif shows "Sale!".
    struct SSign {
        const char* shape;
        const char* file;
        const char* text;
        const char* fill;
        const char* edge;
        const char* ink;
    };
    const SSign signs[] = {
        {"banner.svg", "Welcome", "Welcome", "#fff3b0", "#c0392b", "#7b1e12"},
        {"banner.svg", "ThankYou", "Thank You", "#d9f0ff", "#2c6fb0", "#17406b"},
        {"banner.svg", "Sale", "Sale!", "#ffe0e0", "#d62828", "#a01010"},
        {"banner.svg", "New", "New!", "#e3f7d4", "#3f8f29", "#245c16"},
        {"arrow.svg", "ClickHere", "Click Here", "#ffd166", "#9c6a00", "#402a00"},
        {"arrow.svg", "Next", "Next", "#a8e6cf", "#2d8062", "#104030"},
        {"arrow.svg", "Home", "Home", "#bcd4ff", "#3056a0", "#142850"},
        {"arrow.svg", "MoreInfo", "More Info", "#ffc8dd", "#b0406a", "#5a1030"},
        {"plaque.svg", "Open", "Open", "#f4fff4", "#2e7d32", "#1b4d1e"},
        {"plaque.svg", "Closed", "Closed", "#fff4f4", "#b71c1c", "#6d0f0f"},
        {"plaque.svg", "ComingSoon", "Coming Soon", "#fffbe6", "#8d6e00", "#4a3a00"},
        {"plaque.svg", "ContactUs", "Contact Us", "#f0f4ff", "#34495e", "#1c2833"},
    };
    for (const SSign& sign : signs) {
        // Read anew for each sign, since the replacements use up the marks.
        QByteArray svg = Source(QStringLiteral("signs/") + QString::fromLatin1(sign.shape));
        // The words go into the SVG as they are, so a sign with "&" or "<" would have to be given
        // in its XML form to keep the drawing readable.
        svg.replace("@TEXT@", sign.text)
            .replace("@FILL@", sign.fill)
            .replace("@EDGE@", sign.edge)
            .replace("@INK@", sign.ink);
        const QImage image = art_pictures::RenderKeyedSvg(svg);
        if (image.isNull())
            Fail(QString::fromLatin1(sign.file));
        out.SaveGif(image, QDir(folder).filePath(QString::fromLatin1(sign.file) + ".gif"), true);
    }
    // Without sub-folders the root page lists just the signs.
    WriteTabPages(out, QStringLiteral("ART/Signs"), QStringLiteral("SignDt"), {}, kSignProps);
}

void MakeClipArt(const CArtWriter& out)
{
    out.FreshFolder(QStringLiteral("ART/ClipArt"));
    struct SGroup {
        const char* folder;
        std::vector<std::pair<const char*, const char*>> icons; // file name, Tango icon
    };
    // The folder names here have to match those in the WriteTabPages call at the end, which looks
    // for the pictures by them.
    const SGroup groups[] = {
        {"Faces",
         {{"Angel", "emotes/face-angel"},
          {"Crying", "emotes/face-crying"},
          {"Glasses", "emotes/face-glasses"},
          {"Grin", "emotes/face-grin"},
          {"Kiss", "emotes/face-kiss"},
          {"Sad", "emotes/face-sad"},
          {"Smile", "emotes/face-smile"},
          {"Surprise", "emotes/face-surprise"}}},
        {"Weather",
         {{"Clear", "status/weather-clear"},
          {"ClearNight", "status/weather-clear-night"},
          {"FewClouds", "status/weather-few-clouds"},
          {"Overcast", "status/weather-overcast"},
          {"Showers", "status/weather-showers"},
          {"Snow", "status/weather-snow"},
          {"Storm", "status/weather-storm"},
          {"Alert", "status/weather-severe-alert"}}},
        {"Things",
         {{"Calculator", "apps/accessories-calculator"},
          {"Calendar", "apps/office-calendar"},
          {"Mail", "apps/internet-mail"},
          {"Camera", "devices/camera-photo"},
          {"Printer", "devices/printer"},
          {"Home", "places/user-home"},
          {"Computer", "devices/computer"},
          {"GamePad", "devices/input-gaming"}}},
    };
    for (const SGroup& group : groups) {
        const QString folder = out.FreshFolder(QStringLiteral("ART/ClipArt/") + group.folder);
        for (const auto& [name, icon] : group.icons) {
            // Gives, for instance, "/usr/share/icons/Tango/scalable/emotes/face-angel.svg", saved
            // as Faces/Angel.png.
            const QString source = kTangoFolder + QLatin1Char('/') + icon + QStringLiteral(".svg");
            const QImage image = art_pictures::RenderSvgOnWhite(source, 96);
            // The likely cause is that the icon theme is not installed, so the message names the
            // package along with the path.
            if (image.isNull())
                Fail(source + QStringLiteral(" (install tango-icon-theme)"));
            // PNG keeps the smoothed edges without loss. They are blended with white, as Save24
            // stores no transparency.
            out.Save24(image, QDir(folder).filePath(QString::fromLatin1(name) + ".png"),
                       CLeadBitmap::kFormatPng);
        }
    }
    WriteTabPages(out, QStringLiteral("ART/ClipArt"), QStringLiteral("ClipDt"),
                  {{QStringLiteral("Faces"), QStringLiteral("ClipFaces")},
                   {QStringLiteral("Weather"), QStringLiteral("ClipWeather")},
                   {QStringLiteral("Things"), QStringLiteral("ClipThings")}},
                  kClipArtProps);
}

// Effects ask for a colour (COLORIZE); the gallery's sample shows a sepia tone.
class CSampleColourShell : public IEditorShell {
  public:
    // The tool runs without a user, so no request here opens a window: errors are dropped, no file
    // name is given and a setting stays as it is.
    void ReportError(const QString&) override {}
    QString GetSaveFileName(const QString&, const QString&) override { return {}; }
    bool AskFitOnOneSheet(bool current) override { return current; }
    bool ChooseColor(COLORREF& color) override
    {
        color = RGB(190, 140, 80);
        // True counts as a colour having been chosen, so the effect goes on with the one set
        // above.
        return true;
    }
};

QString EffectTitle(const QString& keyword)
{
    // "SOME_EFFECT" becomes "Some effect". The keyword must not be empty, since the first letter
    // is accessed directly; the list is split without empty parts for that reason.
    QString title = keyword.toLower().replace(QLatin1Char('_'), QLatin1Char(' '));
    title[0] = title[0].toUpper();
    return title;
}

void MakeEffects(const CArtWriter& out)
{
    using namespace art_pictures;
    // The two textures are written before any effect is applied, because EDGE and UNDER read them
    // from this folder.
    const QString underlay = out.FreshFolder(QStringLiteral("Underlay"));
    out.Save24(NoiseTile(64, QColor(235, 225, 200), QColor(170, 150, 115), 32, 32, 1, 31, 80),
               QDir(underlay).filePath(QStringLiteral("CANVAS.JPG")), CLeadBitmap::kFormatJpeg);
    out.Save24(MarbleTile(64, QColor(245, 240, 235), QColor(140, 120, 110), 32),
               QDir(underlay).filePath(QStringLiteral("MARBLE.JPG")), CLeadBitmap::kFormatJpeg);

    // EDGE and UNDER find their textures in the content being made.
    const CProgramFolderGuard home(out.Path(QString()));
    CSampleColourShell shell;
    services::InstallEditorShell(&shell);
    // Takes the shell out again when the function is left, also when Fail throws. It is declared
    // after shell and so destroyed before it, which means that no pointer to a dead shell stays
    // installed.
    struct SShellReset {
        ~SShellReset() { services::InstallEditorShell(nullptr); }
    } reset;

    CFolioDoc page;
    const QStringList keywords = special_effects::KeywordList().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int index = 0;
    for (const QString& keyword : keywords) {
        // Only these two effects take a texture; the names must be those of the files written
        // above.
        const QString argument = keyword == QLatin1String("EDGE")    ? QStringLiteral("CANVAS.JPG")
                                 : keyword == QLatin1String("UNDER") ? QStringLiteral("MARBLE.JPG")
                                                                     : QString();
        // PHOTO asks the user through its wizard: its item shows the sample as it is.
        const bool asksUser = keyword == QLatin1String("PHOTO");
        CLeadBitmap sample;
        // The conditions run from left to right: the effect is applied only to a sample that
        // loaded, and for PHOTO it is skipped without counting as a failure.
        if (sample.FromImage(EffectSample(), 24) != CLeadBitmap::kSuccess ||
            (!asksUser &&
             special_effects::ApplyEffectToBitmap(sample, keyword, argument) != CLeadBitmap::kSuccess))
            Fail(QStringLiteral("effect ") + keyword);
        // A palette made for each picture: the fixed one's dithering would hide the
        // gentler effects (lighten, saturation) that the items are there to show.
        if (sample.BitsPerPixel() > 8 &&
            sample.ColorRes(sample, 8, CLeadBitmap::kColorResOptimizedPalette) != CLeadBitmap::kSuccess)
            Fail(QStringLiteral("effect ") + keyword);
        // Raised before use, so the first item lies at (10, 10), as on the other pages.
        ++index;
        auto item = MakeBitmapThumbnail(sample, CPoint(10 * index, 10 * index), kEffectProps);
        if (!item)
            Fail(QStringLiteral("effect ") + keyword);
        // The item carries the effect with its argument, "EDGE CANVAS.JPG" for example, and the
        // keyword alone where there is none.
        item->SetWizardType(argument.isEmpty() ? keyword : keyword + QLatin1Char(' ') + argument);
        item->SetWizardPrompt(EffectTitle(keyword));
        // The page takes over the item, so its type and prompt have to be set before this.
        page.AddObject(std::move(item));
    }
    out.SavePage(page, QStringLiteral("FxDt"));
}

} // namespace

// Fills the content folder in one go and throws std::runtime_error at the first thing that fails.
// Each step empties only its own folders and saves pages under names of its own, so a second run
// over the same folder replaces the art of the first.
void GenerateArt(const QDir& contentRoot)
{
    // Page names are made from the time: a set time makes every build of the art the same.
    const CFixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    // Declared after the clock it refers to and so ended before it; the set time holds for all
    // steps below, as each of them makes pages.
    const CClockOverride useClock(clock);
    const CArtWriter out(contentRoot);
    MakeBackgrounds(out);
    MakeButtons(out);
    MakeLines(out);
    MakeSigns(out);
    MakeClipArt(out);
    MakeEffects(out);
}
