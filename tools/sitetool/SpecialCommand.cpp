// sitetool special: a special gallery item dropped on a page of a site file, the dialogs
// answered from the arguments, then the site saved.
//
//     sitetool special FILE.lsf PAGE TYPE [--code FILE] [--at X,Y] [--email ADDRESS]
//                      [--user TEXT] [--text LINE]... [--background RRGGBB]
//                      [--color RRGGBB] [--highlight RRGGBB] [--mode 0|1|2]
//                      [--picture FILE]... [--cancel]
//
// TYPE is the gallery item's type text ("DATE", "LINK", "SERVER COUNTER" ...). The item is
// an HTML fragment with the code of FILE, else the shipped code of a slide-show or
// text-effect item, else empty. --text gives the lines of a text effect, --picture the
// slide show's pictures in order, --cancel cancels every dialog. Prints what the page
// holds afterwards; exit 0 when something was placed, 1 when nothing was, 2 on misuse.
#include "SpecialCommand.h"

#include "common/ContentProps.h"
#include "documents/FolioDoc.h"
#include "documents/SpecialItems.h"
#include "documents/WebSiteDoc.h"
#include "editor/PageSelection.h"
#include "editor/SpecialItemDrop.h"
#include "editor/TransferData.h"
#include "objects/HTMLObject.h"

#include <QFile>

#include <cstdio>
#include <memory>

using namespace special_items;

namespace {

// Answers the item dialogs and the slide-show wizard from fields that the option loop fills. Each
// override writes its answer even when cancelled; the false it returns is what tells the caller of
// the cancel.
class CArgumentAnswers : public ISpecialItemDialogs, public ISlideShowWizard {
  public:
    bool AskEmailAddress(QString& address) override
    {
        address = email;
        return !cancel;
    }
    bool AskPromptText(const QString& caption, const QString& prompt, QString& text) override
    {
        std::printf("prompt: %s: %s\n", qPrintable(caption), qPrintable(prompt));
        text = userText;
        return !cancel;
    }
    bool AskCoolText(CoolTextKind, SCoolTextAnswers& answers) override
    {
        // Each --text is one line of the effect: "A" then "B" gives "A\nB", and no --text gives an
        // empty text.
        answers.text = lines.join(u'\n');
        // A colour that was not given is left as the caller set it in `answers`, so the effect
        // keeps its own default.
        if (background)
            answers.background = *background;
        if (color)
            answers.textColor = *color;
        if (highlight)
            answers.highlight = *highlight;
        return !cancel;
    }
    void ShowError(const QString& message) override
    {
        std::fprintf(stderr, "sitetool: %s\n", qPrintable(message));
    }
    bool RunSlideShowWizard(CFolioDoc&, SSlideShowAnswers& answers) override
    {
        answers.mode = mode;
        if (background)
            answers.background = *background;
        answers.files = pictures;
        // An empty picture list counts as a cancel, even without --cancel.
        return !cancel && !pictures.isEmpty();
    }

    bool cancel = false;
    QString email, userText;
    QStringList lines, pictures;
    int mode = kSlidesAutomatic;
    // Empty means the option was not given, which keeps 000000 usable as a real choice of black.
    std::optional<COLORREF> background, color, highlight;
};

// Reads RRGGBB into a COLORREF, which holds red in its lowest byte, so the parts are split and put
// together again: "FF8000" becomes RGB(255, 128, 0).
std::optional<COLORREF> ReadColor(const QString& text)
{
    bool ok = false;
    const uint rgb = text.toUInt(&ok, 16);
    // The length is checked as well because a short text such as "FFF" is a valid hex number.
    if (!ok || text.size() != 6)
        return std::nullopt;
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Makes the item that is dropped. Null comes back only when the code file cannot be opened, and
// the caller's message relies on that; a type without shipped code still gives an empty fragment.
std::unique_ptr<CHTMLObject> MakeItem(const QString& type, const QString& codeFile)
{
    std::unique_ptr<CHTMLObject> item;
    if (!codeFile.isEmpty()) {
        QFile file(codeFile);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        item = std::make_unique<CHTMLObject>(CRect(0, 0, 0, 0));
        item->SetHTMLCode(QString::fromUtf8(file.readAll()));
    } else {
        item = MakeAppletItem(ParseGalleryKeyword(type).keyword);
        if (!item)
            item = std::make_unique<CHTMLObject>(CRect(0, 0, 0, 0));
    }
    // Set on every path and with the whole type text, since SpecialCommand parses the keyword and
    // argument back out of the item.
    item->SetWizardType(type);
    return item;
}

// Keeps the answers installed for one scope. The installed pointers are not owned, so `answers`
// must outlive this object; the destructor clears them before they can dangle.
struct SInstalled {
    explicit SInstalled(CArgumentAnswers& answers)
    {
        InstallDialogs(&answers);
        InstallSlideShowWizard(&answers);
    }
    ~SInstalled()
    {
        InstallDialogs(nullptr);
        InstallSlideShowWizard(nullptr);
    }
};

} // namespace

namespace sitetool {

int SpecialCommand(const QStringList& args)
{
    // args[0] is the program and args[1] the command, then come the site file, the page title and
    // the type; options start at 5.
    if (args.size() < 5)
        return 2;
    CArgumentAnswers answers;
    QString codeFile;
    CPoint at(0, 0);
    for (int i = 5; i < args.size(); ++i) {
        const QString& option = args[i];
        const bool hasValue = i + 1 < args.size();
        // Tested before hasValue because it is the one option without a value, so it may stand
        // last on the line.
        if (option == QLatin1String("--cancel")) {
            answers.cancel = true;
        } else if (!hasValue) {
            return 2;
        } else if (option == QLatin1String("--code")) {
            codeFile = args[++i];
        } else if (option == QLatin1String("--at")) {
            const QStringList point = args[++i].split(u',');
            bool okX = false, okY = false;
            if (point.size() != 2)
                return 2;
            // Both numbers must parse whole: "10,20" is taken, "10,x" is misuse.
            at = CPoint(point[0].toInt(&okX), point[1].toInt(&okY));
            if (!okX || !okY)
                return 2;
        } else if (option == QLatin1String("--email")) {
            answers.email = args[++i];
        } else if (option == QLatin1String("--user")) {
            answers.userText = args[++i];
        } else if (option == QLatin1String("--text")) {
            answers.lines << args[++i];
        } else if (option == QLatin1String("--picture")) {
            answers.pictures << args[++i];
        } else if (option == QLatin1String("--mode")) {
            bool ok = false;
            answers.mode = args[++i].toInt(&ok);
            if (!ok || answers.mode < 0 || answers.mode > 2)
                return 2;
        } else if (option == QLatin1String("--background") || option == QLatin1String("--color") ||
                   option == QLatin1String("--highlight")) {
            // Parsed once for the three colour options; the conditional below then yields the
            // chosen field itself, which is assigned to.
            const std::optional<COLORREF> color = ReadColor(args[++i]);
            if (!color)
                return 2;
            (option == QLatin1String("--background") ? answers.background
             : option == QLatin1String("--color")    ? answers.color
                                                     : answers.highlight) = color;
        } else {
            return 2;
        }
    }

    // The site is opened only after the whole command line has been checked, so misuse never
    // touches the file.
    CWebSiteDoc site;
    if (!site.OnOpenDocument(args[2])) {
        std::fprintf(stderr, "sitetool: cannot open the site %s\n", qPrintable(args[2]));
        return 1;
    }
    const int index = site.FindPageByTitle(args[3]);
    CFolioDoc* page = index >= 0 ? site.GetPageDocument(index, true) : nullptr;
    if (!page) {
        std::fprintf(stderr, "sitetool: the site has no page \"%s\"\n", qPrintable(args[3]));
        return 1;
    }
    std::unique_ptr<CHTMLObject> gallery = MakeItem(args[4], codeFile);
    if (!gallery) {
        std::fprintf(stderr, "sitetool: cannot read the code %s\n", qPrintable(codeFile));
        return 1;
    }
    const GalleryKeyword parsed = ParseGalleryKeyword(gallery->GetWizardType());
    // Despite its name this returns a data source, not a yes or no. A null source, a source of
    // another class and data that makes no transfer item all end in a null `item`, so the one
    // check below covers them.
    std::unique_ptr<IDataSource> source = IsSpecialItemKeyword(parsed.keyword, parsed.argument, *gallery);
    auto* mime = dynamic_cast<CMimeDataSource*>(source.get());
    std::unique_ptr<CTransferData> item = mime ? CreateTransferData(mime->Get()) : nullptr;
    if (!item) {
        std::fprintf(stderr, "sitetool: \"%s\" is no special item\n", qPrintable(args[4]));
        return 1;
    }

    // Must be in place before InsertSpecialItem, which may ask for answers. Declared after
    // `answers`, it is destroyed first on every return below.
    const SInstalled installed(answers);
    CPageSelection selection(page, nullptr);
    // A cancelled dialog ends here too. The return comes before the save, so the site file stays
    // as it was.
    if (!InsertSpecialItem(item.get(), selection, at)) {
        std::printf("nothing placed\n");
        return 1;
    }
    // Lists everything on the page, objects that were there before included. It is printed ahead
    // of the save, so the listing appears even when the save then fails and the status is 1.
    for (const auto& object : page->GetObjectList()) {
        const CRect r = object->GetPosition();
        std::printf("%s \"%s\" at (%d, %d, %d, %d)\n", object->GetRuntimeClass()->m_lpszClassName,
                    qPrintable(object->GetWizardType()), int(r.left), int(r.top), int(r.right),
                    int(r.bottom));
    }
    // The object went in through the page document, so the site is told of the change before it is
    // saved.
    site.SetPageModified(page, true);
    if (!site.OnSaveDocument(args[2])) {
        std::fprintf(stderr, "sitetool: %s\n",
                     qPrintable(site.GetErrorText().isEmpty() ? QStringLiteral("cannot save the site")
                                                              : site.GetErrorText()));
        return 1;
    }
    return 0;
}

} // namespace sitetool
