// The page-free part of the special gallery items: keywords, texts and applet code.
#include "documents/SpecialItems.h"

#include "common/FileUtils.h"
#include "documents/FolioDoc.h"
#include "imaging/LeadBitmap.h"
#include "objects/BackgroundObject.h"
#include "objects/HTMLColor.h"
#include "objects/HTMLObject.h"
#include "objects/HTMLWriter.h"
#include "platform/Paths.h"
#include "platform/ServiceSlot.h"
#include "platform/StringTable.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <algorithm>

namespace special_items {

namespace {
// More is no gallery item's code.
constexpr qint64 kMaxAppletCode = 1 << 20;
} // namespace

// ---- Services ----

namespace {

// Headless: every question is cancelled, so nothing is placed.
class CNoWizard : public ISlideShowWizard {
  public:
    // False is the wizard's answer for Cancel, and the answers stay as the caller filled them.
    bool RunSlideShowWizard(CFolioDoc&, SSlideShowAnswers&) override { return false; }
};

class CNoDialogs : public ISpecialItemDialogs {
  public:
    bool AskEmailAddress(QString&) override { return false; }
    bool AskPromptText(const QString&, const QString&, QString&) override { return false; }
    bool AskCoolText(CoolTextKind, SCoolTextAnswers&) override { return false; }
    // The message is dropped, but the caller goes on as after a shown one: BuildSlideShow still
    // leaves out or stops at the same pictures.
    void ShowError(const QString&) override {}
};

} // namespace

IMPLEMENT_SERVICE(SlideShowWizard, InstallSlideShowWizard, ISlideShowWizard, CNoWizard)
IMPLEMENT_SERVICE(Dialogs, InstallDialogs, ISpecialItemDialogs, CNoDialogs)

// ---- Keywords ----

std::optional<SSpecialKeyword> TestSpecialKeyword(const QString& keyword, const QString& value)
{
    // The object is carried unless the branch for MODDATE below says otherwise.
    SSpecialKeyword item{keyword, value, true};
    if (keyword == QLatin1String("DATE") || keyword == QLatin1String("TIME")) {
        // Neither word is in the keyword list, so the rewrite has to come before the lookup. DATE
        // with any value becomes ADDONLYONEOBJ with the value DATE; the value passed in is
        // dropped.
        item.value = keyword;
        item.keyword = QStringLiteral("ADDONLYONEOBJ");
    } else if (keyword == QLatin1String("MODDATE")) {
        item.carriesObject = false;
    }
    // A whole word of the list: a part of one ("LIN", "SHOW") is an ordinary object.
    static const QStringList words = QString::fromLatin1(kKeywordList).split(u' ');
    // The rewritten keyword is looked up, not the parameter. The comparison is case-sensitive, so
    // the keyword must arrive in upper case, and an empty keyword matches no word.
    if (!words.contains(item.keyword))
        return std::nullopt;
    return item;
}

QString MailtoLinkText(const QString& address)
{
    // Only a temporary copy is upper-cased for the test; the address goes back with the user's own
    // letter case. An empty address gives a bare "mailto:".
    if (address.toUpper().startsWith(QLatin1String("MAILTO:")))
        return address;
    return QStringLiteral("mailto:") + address;
}

// ---- Server fragments ----

namespace {

constexpr QChar kCaptionMark = u'@';
constexpr QChar kPromptMark = u'^';
constexpr QChar kPlaceholderMark = u'$';

// The text between the first and the second mark within the text; empty without two.
QString Between(const QString& text, QChar mark)
{
    const qsizetype first = text.indexOf(mark);
    if (first < 0)
        return QString();
    // The search starts one past the first mark, so the same character cannot serve as both. Two
    // marks side by side give an empty text, just as a missing mark does.
    const qsizetype second = text.indexOf(mark, first + 1);
    if (second < 0)
        return QString();
    return text.mid(first + 1, second - first - 1);
}

// Where the header ends (the index after its last character); 0 without one.
qsizetype HeaderEnd(const QString& code)
{
    // In "@Name@^Your name^<b>" the marks stand at 6 and 16, so the result is 17 and the body
    // starts at "<b>". With a single mark the header ends right after that one.
    const qsizetype first = code.indexOf(kPromptMark);
    if (first < 0)
        return 0;
    const qsizetype second = code.indexOf(kPromptMark, first + 1);
    return (second < 0 ? first : second) + 1;
}

} // namespace

SPromptHeader ParsePrompt(const QString& code)
{
    // Without a "^" the header is empty, so both texts are empty even when the code holds at
    // signs. With one "^" the caption can still be found, but the prompt stays empty.
    const QString header = code.left(HeaderEnd(code));
    return {Between(header, kCaptionMark), Between(header, kPromptMark)};
}

QString FillPlaceholders(const QString& code, const QString& userText, const QString& pageName)
{
    const QString userKey = LoadString(kUserNamePlaceholderId);
    const QString pageKey = LoadString(kPageNamePlaceholderId);
    // The same HeaderEnd as in ParsePrompt decides the cut, so what was shown as caption and
    // prompt does not reach the page. Code without a header is kept whole.
    const QString body = code.mid(HeaderEnd(code));
    QString out;
    out.reserve(body.size() + userText.size());
    qsizetype at = 0;
    for (;;) {
        const qsizetype mark = body.indexOf(kPlaceholderMark, at);
        if (mark < 0)
            break;
        out += QStringView(body).mid(at, mark - at);
        const QStringView rest = QStringView(body).mid(mark);
        // The test for an empty key matters: every text starts with an empty string, so the
        // position would never move past the mark and the loop would not end.
        if (!userKey.isEmpty() && rest.startsWith(userKey)) {
            // The user's text goes to the output, not into the body being scanned, so a
            // placeholder typed by the user is not filled in turn.
            out += userText;
            at = mark + userKey.size();
        } else if (!pageKey.isEmpty() && rest.startsWith(pageKey)) {
            out += pageName;
            at = mark + pageKey.size();
        } else {
            // A price or other text: the mark alone, so a placeholder right after it is
            // still found.
            out += kPlaceholderMark;
            // Moving on by one character only: in "$$username$" the first mark is copied, the scan
            // resumes at index 1 and finds the placeholder there.
            at = mark + 1;
        }
    }
    // The rest after the last mark, or the whole body when it holds none.
    out += QStringView(body).mid(at);
    return out.trimmed();
}

QString PromptPageName(const QString& title)
{
    QString name = title;
    name.replace(u' ', u'_');
    return name;
}

// ---- Modification date ----

QString ModDateText(const QDate& date)
{
    // The date format of the string table in strftime's conversions, read as Qt's.
    QString format = LoadString(kModDateFormatId);
    // Just these four conversions are translated. No replacement text contains a percent sign, so
    // a later step cannot damage an earlier one. "%d" becomes "dd", which writes the seventh as
    // 07.
    format.replace(QLatin1String("%A"), QLatin1String("dddd"))
        .replace(QLatin1String("%B"), QLatin1String("MMMM"))
        .replace(QLatin1String("%d"), QLatin1String("dd"))
        .replace(QLatin1String("%Y"), QLatin1String("yyyy"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The lead text is joined on after formatting. Inside the format its letters, such as d or M,
    // would be read as parts of the date.
    return LoadString(kModDateLeadId) + english.toString(date, format);
}

// ---- Applet code ----

QString ReplaceInsertParams(const QString& code, const QString& block)
{
    const QLatin1String token(kInsertParamsToken);
    const qsizetype at = code.indexOf(token);
    if (at < 0)
        return code;
    // Joined by position instead of QString::arg, so percent signs in the applet code or the block
    // are left alone. A second token further on stays in the code.
    return code.left(at) + block + code.mid(at + token.size());
}

std::optional<COLORREF> PageAppletColor(const CFolioDoc& page)
{
    const CBackgroundObject& background = page.GetBackground();
    const COLORREF color = background.GetColor();
    // Black counts as no colour set, so callers fall back to their own default instead of giving
    // the applet a black background.
    if (!background.HasImage() && color != 0)
        return color;
    return std::nullopt;
}

COLORREF StartingAppletBackground(const CFolioDoc& page)
{
    return PageAppletColor(page).value_or(CHTMLColor().GetColor());
}

namespace {

// Has to be the first part of a block: the ">" after the height closes the applet's opening tag,
// and the PARAM lines must follow as its content.
QString SizeLines(const CSize& size)
{
    return QStringLiteral("    Width = %1\r\n    Height = %2>\r\n").arg(size.cx).arg(size.cy);
}

// The value is written without quotes, so it must hold no blank. Blanks at the end of a name only
// pad the line, since HTML ends the unquoted name at the first of them. Both texts are filled in
// one arg call, so a "%2" inside one is not replaced.
QString ParamLine(const char* name, const QString& value)
{
    return QStringLiteral("<param name=%1 value = %2>\r\n").arg(QLatin1String(name), value);
}

QString Hex(COLORREF color)
{
    return CHTMLColor(color).GetHexText();
}

} // namespace

// ---- Slide show ----

QString SlideShowParameters(const CSize& size, COLORREF background, int mode, const QStringList& fileNames)
{
    QString block = SizeLines(size);
    block += ParamLine("AppBGColor  ", CHTMLColor(background).GetHTMLText());
    block += QStringLiteral("<param name=NumImages\t          value=%1>\r\n").arg(fileNames.size());
    // Image numbers start at 1 and run up to NumImages. The second name "b.gif" gives Image2 with
    // the value $thisfolderurl$b.gif; that folder mark is written as it stands. The name is filled
    // in last, so a percent sign in it is not taken for a place marker.
    for (int i = 0; i < fileNames.size(); ++i)
        block += QStringLiteral("<param name=Image%1          value=$thisfolderurl$%2>\r\n")
                     .arg(i + 1)
                     .arg(fileNames[i]);
    // Click mode, like any other number, adds no line of its own.
    if (mode == kSlidesAutomatic) {
        block += QStringLiteral("<param name=AutoPlay            value=true>\r\n");
        block += QStringLiteral("<param name=DelayBetweenImages  value=10>\r\n");
    } else if (mode == kSlidesButtons) {
        block += QStringLiteral("<param name=Controls            value=true>\r\n");
    }
    return block;
}

namespace {

// The file name after the last separator of either kind, so a folder with a blank in
// its name does not count.
QString FileNamePart(const QString& path)
{
    // The later of the two separators wins: in "My Pics\a.gif" it is at 7 and the name starts at
    // 8. Without a separator both searches give -1, and the whole text is the name.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

QString ExtensionOf(const QString& name)
{
    // The dot stays part of the result, and upper case makes "a.gif" and "a.GIF" equal for the
    // caller. A name without a dot gives an empty text, which fails the type test.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

} // namespace

int BuildSlideShow(CHTMLObject& object, const SSlideShowAnswers& answers, ISpecialItemDialogs& messages)
{
    QStringList accepted;
    CSize largest(0, 0);
    for (const QString& entry : answers.files) {
        // A copy, because the expansion rewrites the path in place and the answers are const.
        QString path = entry;
        ExpandPortablePath(path);
        const QString name = FileNamePart(path);
        LeadFileInfo info;
        CLeadBitmap bitmap;
        // The file information comes first because Load needs its bits per pixel; when it cannot
        // be read, Load is not tried.
        if (CLeadBitmap::GetFileInfo(path, info) != CLeadBitmap::kSuccess ||
            bitmap.Load(path, info.BitsPerPixel, 0) != CLeadBitmap::kSuccess) {
            messages.ShowError(LoadString(kSlideShowBadFileId).replace(QLatin1String("%s"), path));
            continue;
        }
        // The type is judged by the name's ending and only after the file could be read. Stopping
        // here keeps what was accepted before: with readable a.gif, b.bmp and c.gif, the show gets
        // a.gif alone.
        const QString extension = ExtensionOf(name);
        if (extension != QLatin1String(".JPG") && extension != QLatin1String(".GIF")) {
            messages.ShowError(LoadString(kSlideShowTypesId));
            break;
        }
        // The name goes into its parameter without quotes, so a blank would cut it short. Folders
        // may hold blanks because only the name is written.
        if (name.contains(u' ')) {
            messages.ShowError(LoadString(kSlideShowSpacesId).replace(QLatin1String("%s"), path));
            break;
        }
        // Width and height grow separately, so the result need not be the size of one picture: 400
        // x 200 and 300 x 300 give 400 x 300.
        largest.cx = std::max(largest.cx, static_cast<LONG>(bitmap.Width()));
        largest.cy = std::max(largest.cy, static_cast<LONG>(bitmap.Height()));
        accepted << path;
    }
    // Up to here the object has not been touched, so returning leaves it unchanged.
    if (accepted.isEmpty())
        return 0;

    QStringList names;
    for (const QString& path : accepted) {
        // The pictures are added behind files already attached, such as the script from
        // MakeAppletItem. The full path goes here and the bare name into the parameters, both in
        // the same order.
        object.GetAttachedFiles() << path;
        names << FileNamePart(path);
    }
    const CRect old = object.GetPosition();
    object.MoveTo(CRect(old.left, old.top, old.left + largest.cx, old.top + largest.cy));
    // The token is used up by this step, so code with a single token takes parameters only once.
    object.SetHTMLCode(ReplaceInsertParams(
        object.GetHTML(), SlideShowParameters(largest, answers.background, answers.mode, names)));
    return static_cast<int>(accepted.size());
}

// ---- Text effects ----

namespace {

class CFontMeasurer : public ITextMeasurer {
  public:
    CSize Measure(const QString& line) const override
    {
        QFont font(QStringLiteral("Arial"));
        // 20 points at 96 dpi are 20 * 96 / 72 = 26.7, rounded to 27. A size in pixels keeps the
        // result independent of the screen's resolution. Qt fonts need a running QGuiApplication.
        font.setPixelSize(27);
        const QFontMetrics metrics(font);
        return CSize(metrics.horizontalAdvance(line), metrics.height());
    }
};

bool IsCoalescing(CoolTextKind kind)
{
    return kind == CoolTextKind::Coalesce || kind == CoolTextKind::CoalesceMulti;
}

} // namespace

const ITextMeasurer& DefaultTextMeasurer()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const CFontMeasurer measurer;
    return measurer;
}

// SLIDESHOW gives nullopt here although MakeAppletItem knows it: a slide show is completed by
// BuildSlideShow, not by ApplyCoolText.
std::optional<CoolTextKind> CoolTextKindOf(const QString& keyword)
{
    if (keyword == QLatin1String("SCROLLLEFT"))
        return CoolTextKind::Scroll;
    if (keyword == QLatin1String("TRACKER"))
        return CoolTextKind::Tracker;
    if (keyword == QLatin1String("TRACKFADE"))
        return CoolTextKind::TrackFade;
    if (keyword == QLatin1String("COALESCE"))
        return CoolTextKind::Coalesce;
    if (keyword == QLatin1String("COALESCEMULTI"))
        return CoolTextKind::CoalesceMulti;
    return std::nullopt;
}

std::optional<SCoolTextResult> BuildCoolText(CoolTextKind kind, const SCoolTextAnswers& answers,
                                             const ITextMeasurer& measurer)
{
    // Works on a copy of the typed text. Line breaks are brought to a single form first, and any
    // carriage return left over is removed from the lines below.
    QStringList lines =
        QString(answers.text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (QString& line : lines)
        line.remove(u'\r');
    // This takes the first typed line, not the first filled one: when it is empty, nothing is left
    // and the result is nullopt.
    if (kind == CoolTextKind::Coalesce)
        lines = lines.mid(0, 1);

    // Collected apart from the block, because the size that must open the block is known only
    // after all lines are measured.
    QString params;
    int count = 0;
    LONG widest = 0;
    LONG highest = 0;
    for (const QString& typed : lines) {
        // Skipped lines do not raise the count, so the numbers have no gaps: "One", an empty line
        // and "Two" become text1 and text2. A line of blanks is not empty and counts.
        if (typed.isEmpty())
            continue;
        // Cut before escaping, so the cut cannot fall inside an entity. The escaped value may
        // therefore be longer than the limit.
        const QString line = typed.left(kMaxEffectLine);
        // A typed quote or angle bracket would end the value or the tag.
        const QString value = EscapeAttributeValue(line);
        if (kind == CoolTextKind::Coalesce)
            params += QStringLiteral("<param name=Text     value=\"%1\">\r\n").arg(value);
        else
            params += QStringLiteral("<param name=text%1     value=\"%2\">\r\n").arg(count + 1).arg(value);
        // The unescaped line is measured, since the reader sees "<" and not the entity written for
        // it.
        const CSize extent = measurer.Measure(line);
        widest = std::max(widest, extent.cx);
        highest = std::max(highest, extent.cy);
        ++count;
    }
    if (count == 0)
        return std::nullopt;

    SCoolTextResult result;
    result.lines = count;
    // Room around the text, in whole pixels rounded down: a widest line of 200 and a height of 31
    // give 260 x 40, or 260 x 62 for the coalescing effects.
    result.size = CSize(widest * 130 / 100, IsCoalescing(kind) ? highest * 2 : highest * 130 / 100);
    QString block = SizeLines(result.size);
    block += ParamLine("AppBGColor  ", Hex(answers.background));
    const QString textCount = QStringLiteral("<param name=TextCount     value=%1>\r\n").arg(count);
    // Every effect but the single-line Coalesce also gets TextCount, which must match the numbered
    // text lines that follow.
    switch (kind) {
    case CoolTextKind::Scroll:
        block += ParamLine("TextColor   ", Hex(answers.textColor)) + textCount;
        break;
    case CoolTextKind::Tracker:
        block += ParamLine("TextColor   ", Hex(answers.textColor));
        block += ParamLine("HighlightColor   ", Hex(answers.highlight)) + textCount;
        break;
    case CoolTextKind::TrackFade:
        // The colours change roles here: the highlight fills both TextColor and HighlightColor,
        // while the chosen text colour is the one faded to.
        block += ParamLine("TextColor   ", Hex(answers.highlight));
        block += ParamLine("FadeToColor   ", Hex(answers.textColor));
        block += QStringLiteral("<param name=FadeSize       value = 5>\r\n");
        block += ParamLine("HighlightColor   ", Hex(answers.highlight)) + textCount;
        break;
    case CoolTextKind::Coalesce:
        block += ParamLine("TextColor   ", Hex(answers.textColor));
        block += QStringLiteral("<param name=Steps        value=25>\r\n");
        break;
    case CoolTextKind::CoalesceMulti:
        block += ParamLine("Colors   ", Hex(answers.textColor));
        block += QStringLiteral("<param name=Steps        value=50>\r\n") + textCount;
        break;
    }
    result.block = block + params;
    return result;
}

bool ApplyCoolText(CHTMLObject& object, CPoint at, CoolTextKind kind, const SCoolTextAnswers& answers,
                   const ITextMeasurer& measurer)
{
    // Worked out before the object is touched, so a failure leaves its position and code as they
    // were.
    const std::optional<SCoolTextResult> result = BuildCoolText(kind, answers, measurer);
    if (!result)
        return false;
    object.MoveTopLeftTo(at);
    // Read after the move, so the new size is laid out from the new corner.
    const CRect bounds = object.GetBounds(false);
    object.MoveTo(
        CRect(bounds.left, bounds.top, bounds.left + result->size.cx, bounds.top + result->size.cy));
    object.SetHTMLCode(ReplaceInsertParams(object.GetHTML(), result->block));
    return true;
}

// ---- The shipped applet items ----

std::unique_ptr<CHTMLObject> MakeAppletItem(const QString& keyword)
{
    static const std::pair<const char*, const char*> files[] = {
        {"SLIDESHOW", "SlideShow.htm"}, {"SCROLLLEFT", "ScrollLeft.htm"},
        {"TRACKER", "Tracker.htm"},     {"TRACKFADE", "TrackFade.htm"},
        {"COALESCE", "Coalesce.htm"},   {"COALESCEMULTI", "CoalesceMulti.htm"},
    };
    // Special keywords that have no applet, such as EMAIL or MODDATE, are not in the table and end
    // in nullptr.
    const auto found = std::find_if(std::begin(files), std::end(files),
                                    [&](const auto& entry) { return keyword == QLatin1String(entry.first); });
    if (found == std::end(files))
        return nullptr;
    const std::optional<QString> path =
        paths::FindReadable(QStringLiteral("Resource/Applets/") + QLatin1String(found->second));
    if (!path)
        return nullptr;
    QFile file(*path);
    // The limit is 1,048,576 bytes, and a file of exactly that size still passes. It is tested
    // before the read, so a larger file is not loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxAppletCode)
        return nullptr;
    // Starts without a size; BuildSlideShow or ApplyCoolText gives it one when the item is placed.
    auto item = std::make_unique<CHTMLObject>(CRect(0, 0, 0, 0));
    item->SetHTMLCode(QString::fromUtf8(file.readAll()));
    item->SetWizardType(keyword);
    item->GetAttachedFiles() << QString::fromLatin1(kAppletScriptPath);
    return item;
}

} // namespace special_items
