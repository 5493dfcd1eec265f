/*
 * Runs the maintenance builders of the gallery and the dump of a page file. IsGalleryCommand
 * claims the arguments first; RunGalleryCommand then relies on that check when it indexes them. A
 * builder run fixes the clock if a time was given, has CArtBuilder or MakeTemplate make the page,
 * and hands it to SavePage. Failures on that path meet in one CStderrReporter, whose count decides
 * the exit status. A dump goes straight to DumpPage, which prints its own errors and returns its
 * own status.
 */
#include "GalleryCommands.h"

#include "common/ContentProps.h"
#include "documents/FolioDoc.h"
#include "gallery/ArtBuilder.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"
#include "text/RichTextEngine.h"
#include "text/RtfContent.h"
#include "text/TextObject.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace sitetool {

namespace {

// The standard My Stuff tab's content properties: what the Debug menu's Build Browser uses.
const CContentProps kBrowserProps(0x906, 0);

// Prints each message as it comes and counts it. RunGalleryCommand turns a count above zero into
// exit status 1, so whatever is reported here makes the run a failed one, even if a page was
// saved.
class CStderrReporter : public IArtBuilderReporter {
  public:
    void Report(const QString& caption, const QString& text) override
    {
        std::fprintf(stderr, "sitetool: %s: %s\n", qPrintable(caption), qPrintable(text));
        ++count;
    }
    int count = 0;
};

// Returns 2, so that a caller can print the usage and leave in one statement; 1 is kept for runs
// that started and failed.
int GalleryUsage()
{
    std::fputs("usage: sitetool gallery artdb SRC DST [--now TIME]\n"
               "       sitetool gallery browser FOLDER OUT.pgv [--root DIR] [--now TIME]\n"
               "       sitetool gallery wizdt TEMPLATES OUT [--now TIME]\n"
               "       sitetool gallery template TEMPLATE.json OUT.pgv [--now TIME]\n"
               "       sitetool dump FILE.pgv\n",
               stderr);
    return 2;
}

// Quotation marks inside the text are not escaped.
QString Quote(const QString& text)
{
    return u'"' + text + u'"';
}

// Gives the four edges, not a size: a rectangle at 10, 20 that is 300 wide and 40 high reads "(10,
// 20, 310, 60)".
QString RectText(const CRect& r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

// The page saved, or the failure reported.
void SavePage(CFolioDoc& page, const QString& path, CStderrReporter& reporter)
{
    // The exception ends here and becomes a report, so the caller learns of the failure only
    // through the reporter's count.
    try {
        page.SaveToFile(path);
    } catch (const CException& e) {
        reporter.Report(QStringLiteral("Could not save page"), e.GetErrorMessage());
    }
}

// Turns [X, Y, W, H] into edges: [10, 20, 300, 40] becomes left 10, top 20, right 310, bottom 60.
// A missing value or one that is not an array reads as an empty array and fails the size test. A
// rectangle with no width or no height is refused too, so MakePicture gets a real size for its
// image.
bool ReadRect(const QJsonValue& value, CRect& rect)
{
    const QJsonArray a = value.toArray();
    if (a.size() != 4)
        return false;
    rect = CRect(CPoint(a[0].toInt(), a[1].toInt()), CSize(a[2].toInt(), a[3].toInt()));
    return !rect.IsRectEmpty();
}

// Text that QColor cannot read gives the fallback, so a mistyped colour is not an error.
COLORREF ReadColor(const QJsonValue& value, COLORREF fallback)
{
    const QColor color(value.toString());
    return color.isValid() ? RGB(color.red(), color.green(), color.blue()) : fallback;
}

// An SVG drawn at the object's size on white, white its transparent colour, at 8 bits.
std::unique_ptr<CFolioObj> MakePicture(const QString& svg, const CRect& rect, QString& error)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        error = svg;
        return nullptr;
    }
    QImage image(rect.Width(), rect.Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read below; a painter must not
        // still be active on an image that others use.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    CLeadBitmap bitmap;
    auto picture = std::make_unique<CGraphicObject>(rect);
    // The bitmap is taken in at 24 bits and reduced only after the transparent colour is set.
    if (bitmap.FromImage(image, 24) != CLeadBitmap::kSuccess) {
        error = svg;
        return nullptr;
    }
    // White is the ground the drawing was laid on, so the parts it leaves bare become transparent.
    // White shapes inside the drawing have the same colour and count as transparent as well.
    bitmap.SetTransparent(true);
    bitmap.SetTransparentColor(0xFFFFFF);
    // The reduction works in place, the bitmap being both source and target. The picture is given
    // a clone because this bitmap is local and ends with the function.
    if (bitmap.ColorRes(bitmap, 8, CLeadBitmap::kColorResOptimizedPalette) != CLeadBitmap::kSuccess ||
        picture->SetImage(bitmap.Clone()) != CGraphicObject::kSuccess) {
        error = svg;
        return nullptr;
    }
    picture->FitToImage();
    return picture;
}

// Each entry of the "text" array becomes one paragraph, all of them sharing one character format
// and one alignment. An entry that is not a string gives an empty paragraph.
std::unique_ptr<CFolioObj> MakeText(const QJsonObject& description, const CRect& rect)
{
    CRtfCharFormat format;
    format.face = description.value(QLatin1String("font")).toString(QStringLiteral("Liberation Sans"));
    format.pitchAndFamily = format.face.contains(QLatin1String("Serif")) ? 0x12 : 0x22;
    // A twip is a twentieth of a point, so 12 points become 240. The default of 12 also applies
    // when the value is not a whole number: 10.5 gives 240 too.
    format.sizeTwips = description.value(QLatin1String("points")).toInt(12) * 20;
    format.bold = description.value(QLatin1String("bold")).toBool();
    format.italic = description.value(QLatin1String("italic")).toBool();
    // The automatic colour is given up only when the description names a colour; one that cannot
    // be read then comes out as black (0).
    if (description.contains(QLatin1String("color"))) {
        format.autoColor = false;
        format.color = ReadColor(description.value(QLatin1String("color")), 0);
    }
    const QString align = description.value(QLatin1String("align")).toString();
    CRtfContent content;
    for (const QJsonValue& line : description.value(QLatin1String("text")).toArray()) {
        CRtfParagraph paragraph;
        // Any other word, or none, falls through to 1, the left alignment.
        paragraph.format.alignment = align == QLatin1String("center")  ? 3
                                     : align == QLatin1String("right") ? 2
                                                                       : 1;
        // The run and the paragraph's end carry the same format.
        paragraph.runs.push_back(CRtfRun{line.toString(), format});
        paragraph.endFormat = format;
        content.paragraphs.push_back(paragraph);
    }
    auto text = std::make_unique<CTextObject>(rect);
    // The edit control has to exist before the next line can put the content into it.
    text->CreateEditControl(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), nullptr);
    text->GetEditCtrl()->SetContent(content);
    return text;
}

// The page a template description gives; nullptr with the reason when it cannot be made.
std::unique_ptr<CFolioDoc> MakeTemplate(const QString& specPath, QString& error)
{
    QFile file(specPath);
    if (!file.open(QIODevice::ReadOnly)) {
        error = specPath;
        return nullptr;
    }
    QJsonParseError parse;
    const QJsonObject description = QJsonDocument::fromJson(file.readAll(), &parse).object();
    // A failed parse yields an empty object above, so the error must be looked at before the
    // description is used.
    if (parse.error != QJsonParseError::NoError) {
        error = specPath + QStringLiteral(": ") + parse.errorString();
        return nullptr;
    }
    const QDir folder = QFileInfo(specPath).dir();
    auto page = std::make_unique<CFolioDoc>();
    page->SetPageTitle(description.value(QLatin1String("title")).toString());
    const QJsonArray size = description.value(QLatin1String("size")).toArray();
    page->SetAutoResize(false);
    // Without exactly two numbers the page keeps the size it was made with.
    if (size.size() == 2) {
        page->SetMinPageSize(size[0].toInt(), size[1].toInt());
        page->SetPageSize(size[0].toInt(), size[1].toInt());
    }
    if (description.contains(QLatin1String("background")))
        page->SetBackgroundColor(
            ReadColor(description.value(QLatin1String("background")), CFolioDoc::kDefaultBackground));
    // Objects are added in the order of the description. The first one that cannot be made
    // abandons the whole page, so no partial template is returned.
    for (const QJsonValue& value : description.value(QLatin1String("objects")).toArray()) {
        const QJsonObject item = value.toObject();
        CRect rect;
        if (!ReadRect(item.value(QLatin1String("rect")), rect)) {
            error = specPath + QStringLiteral(": an object without a rect");
            return nullptr;
        }
        std::unique_ptr<CFolioObj> object;
        // An object with both keys is taken as a picture and its text is ignored.
        if (item.contains(QLatin1String("picture"))) {
            // Pictures come from beside the description only.
            const QString name = QFileInfo(item.value(QLatin1String("picture")).toString()).fileName();
            // Only the last part of the name was kept, so "art/sun.svg" is looked up as "sun.svg"
            // in the description's folder.
            object = MakePicture(folder.filePath(name), rect, error);
        } else if (item.contains(QLatin1String("text"))) {
            object = MakeText(item, rect);
        } else {
            error = specPath + QStringLiteral(": an object neither picture nor text");
        }
        // The branches that leave the object null have set the error already.
        if (!object)
            return nullptr;
        object->SetWizardType(item.value(QLatin1String("keyword")).toString());
        object->SetWizardPrompt(item.value(QLatin1String("prompt")).toString());
        page->AddObject(std::move(object));
    }
    return page;
}

// Loading can fail in two ways, by returning false or by throwing, and both end with status 1. The
// listing is gathered in a string and written as UTF-8 in one go, after the page has loaded.
int DumpPage(const QString& path)
{
    CFolioDoc page;
    try {
        if (!page.LoadFromFile(path)) {
            std::fprintf(stderr, "sitetool: cannot open %s\n", qPrintable(path));
            return 1;
        }
    } catch (const CException& e) {
        std::fprintf(stderr, "sitetool: %s: %s\n", qPrintable(path), qPrintable(e.GetErrorMessage()));
        return 1;
    }
    QString out;
    QTextStream text(&out);
    text << "page " << Quote(page.GetTitleText()) << ", size " << page.GetPageSize().cx << " x "
         << page.GetPageSize().cy << '\n';
    const auto& objects = page.GetObjectList();
    text << "objects: " << objects.size() << '\n';
    for (std::size_t n = 0; n < objects.size(); ++n) {
        const CFolioObj& object = *objects[n];
        text << "  " << n + 1 << ". " << object.GetRuntimeClass()->m_lpszClassName << " at "
             << RectText(object.GetPosition()) << '\n';
        text << "     keyword " << Quote(object.GetWizardType()) << ", prompt "
             << Quote(object.GetWizardPrompt()) << ", group " << Quote(object.GetGroupName()) << '\n';
        text << "     remote " << Quote(object.GetRemoteFileName()) << " "
             << RectText(object.GetRemoteFileRect()) << '\n';
        // Only graphic objects have a natural size and a colour depth to show; other kinds end
        // with the remote line.
        if (const auto* picture = dynamic_cast<const CGraphicObject*>(&object)) {
            const CSize size = picture->GetNaturalSize();
            text << "     picture " << size.cx << " x " << size.cy << ", " << picture->GetBitsPerPixel()
                 << " bits\n";
        }
    }
    text.flush();
    std::fputs(out.toUtf8().constData(), stdout);
    return 0;
}

} // namespace

// The program's name is args[0], so the command word is args[1]. A false answer covers gallery
// subcommands handled elsewhere as well as unknown ones.
bool IsGalleryCommand(const QStringList& args)
{
    // The builders' subcommands; the gallery's other subcommands have their own files.
    static const QStringList kBuilders = {QStringLiteral("artdb"), QStringLiteral("browser"),
                                          QStringLiteral("wizdt"), QStringLiteral("template")};
    if (args.size() >= 2 && args[1] == QLatin1String("gallery"))
        return args.size() >= 3 && kBuilders.contains(args[2]);
    if (args.size() != 3 || args[1] != QLatin1String("dump"))
        return false;
    // A site file is a compound file; anything else is taken for a page file.
    QFile file(args[2]);
    // The first four bytes tell the kinds apart. A file that cannot be opened is not claimed; one
    // shorter than four bytes cannot match and is taken for a page file.
    return file.open(QIODevice::ReadOnly) && file.read(4) != QByteArray::fromHex("d0cf11e0");
}

// Call it only after IsGalleryCommand has said yes: args[1] and args[2] are used without a check
// of the length.
int RunGalleryCommand(const QStringList& args)
{
    if (args[1] == QLatin1String("dump"))
        return DumpPage(args[2]);
    // Five are the program's name, "gallery", the subcommand and its two paths; options start at
    // index 5.
    if (args.size() < 5)
        return GalleryUsage();
    const QString command = args[2];
    QString root;
    std::optional<CFixedClock> clock;
    for (int at = 5; at < args.size(); ++at) {
        // The value is consumed by the increment of the index inside the branch. An option that
        // comes last, without a value, fails the length test and ends in the usage text.
        if (args[at] == QLatin1String("--now") && at + 1 < args.size()) {
            const QDateTime now = QDateTime::fromString(args[++at], Qt::ISODateWithMs);
            if (!now.isValid())
                return GalleryUsage();
            clock.emplace(now.toUTC());
        } else if (command == QLatin1String("browser") && args[at] == QLatin1String("--root") &&
                   at + 1 < args.size()) {
            root = args[++at];
        } else {
            return GalleryUsage();
        }
    }
    // Declared after the clock, so it is destroyed before the clock it was made from. Without
    // --now it stays empty and no override is made.
    std::optional<CClockOverride> fixed;
    if (clock)
        fixed.emplace(*clock);

    CStderrReporter reporter;
    CArtBuilder builder(reporter);
    if (command == QLatin1String("artdb")) {
        builder.BuildArtworkDB(args[3], args[4]);
    } else if (command == QLatin1String("browser")) {
        // With no --root the pictures' folder serves as the root. A null page is not saved.
        if (std::unique_ptr<CFolioDoc> page =
                builder.BuildBrowser(args[3], kBrowserProps, root.isEmpty() ? args[3] : root))
            SavePage(*page, args[4], reporter);
    } else if (command == QLatin1String("wizdt")) {
        if (std::unique_ptr<CFolioDoc> page =
                builder.ProcessPageWizardList(args[3], CContentProps(kContentPageTemplates, 0)))
            SavePage(*page, args[4], reporter);
    } else if (command == QLatin1String("template")) {
        // MakeTemplate knows no reporter; its reason is passed on here so that the failure counts
        // towards the exit status.
        QString error;
        if (std::unique_ptr<CFolioDoc> page = MakeTemplate(args[3], error))
            SavePage(*page, args[4], reporter);
        else
            reporter.Report(QStringLiteral("Could not make template"), error);
    } else {
        return GalleryUsage();
    }
    return reporter.count == 0 ? 0 : 1;
}

} // namespace sitetool
