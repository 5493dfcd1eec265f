// Special gallery items: the gallery objects whose type text carries a keyword that makes
// a drop on a page do something of its own (a site index, a modification date, a slide
// show, a text-effect applet, an e-mail link, a server fragment filled with the user's
// name, an item of which a page holds one copy). This file holds the page-free part:
// which keywords are special, and the texts and applet code the items get. The drop
// itself, which changes the page through its selection and history, is the editor's
// (editor/SpecialItemDrop.h).
//
// Applet code: a slide-show or text-effect item is an HTML fragment whose code holds the
// applet tag with the token "INSERTPARAMS" inside its opening tag. Placing the item puts
// the size (which closes the opening tag) and the PARAM lines in place of the token:
//
//     <applet code=... INSERTPARAMS ... </applet>
//  -> <applet code=...     Width = 320\r\n    Height = 300>\r\n<param ...>\r\n... </applet>
#pragma once

#include "documents/SpecialItemServices.h"
#include "platform/Geometry.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class CFolioDoc;
class CHTMLObject;

namespace special_items {

// The special keywords, each a whole word of this list.
inline constexpr char kKeywordList[] =
    "ADDONLYONEOBJ LINK MODDATE SLIDESHOW EMAIL SCROLLLEFT TRACKER TRACKFADE COALESCE COALESCEMULTI SERVER";
// The token of applet code that the parameters replace.
inline constexpr char kInsertParamsToken[] = "INSERTPARAMS";

// Type texts of the objects the updaters make, and their temporary forms.
inline constexpr char kSiteIndexName[] = "FolioSiteIndex";
inline constexpr char kModDateName[] = "ModOnObj";

// String ids.
constexpr unsigned kAddFromGalleryId = 142;
constexpr unsigned kSlideShowFilterId = 196;
constexpr unsigned kSlideShowTypesId = 197;
constexpr unsigned kSlideShowSpacesId = 200;
constexpr unsigned kSlideShowCaptionId = 216;
constexpr unsigned kUserNamePlaceholderId = 303;
constexpr unsigned kPageNamePlaceholderId = 304;
constexpr unsigned kModDateLeadId = 61448;
constexpr unsigned kModDateFormatId = 61470;
constexpr unsigned kSlideShowBadFileId = 61458;

// What a drag of a special item carries.
struct SSpecialKeyword {
    QString keyword;
    QString value;
    // False for the modification date, which makes its own text object.
    bool carriesObject = true;
};

// The keyword and value as the gallery item's drag parsed them (trimmed, upper-cased).
// "DATE" and "TIME" become "ADDONLYONEOBJ" with themselves as the value. nullopt when the
// keyword is not a whole word of the keyword list.
std::optional<SSpecialKeyword> TestSpecialKeyword(const QString& keyword, const QString& value);

// The link text of an e-mail item: the address as typed when it begins with "mailto:"
// (any letter case), else "mailto:" and the address.
QString MailtoLinkText(const QString& address);

// ---- Server fragments ----

struct SPromptHeader {
    QString caption; // between the first and the second at sign of the header
    QString prompt;  // between the first and the second "^"
};
// The header of a server fragment's code, which ends at its second "^". The caption is
// read inside the header only, so an at sign of the HTML is never taken for one.
SPromptHeader ParsePrompt(const QString& code);
// The code without its header, "$username$" and "$pagename$" filled, blanks and line
// breaks trimmed from both ends. A "$" that starts no placeholder is copied as it is and
// the scan goes on right after it.
QString FillPlaceholders(const QString& code, const QString& userText, const QString& pageName);
// The page's title with every blank replaced by "_".
QString PromptPageName(const QString& title);

// ---- Modification date ----

// "This page last modified on Wednesday, March 07, 2001": English names whatever the
// locale.
QString ModDateText(const QDate& date);

// ---- Applet code ----

// The code with the first token replaced by the block; the code unchanged without one.
QString ReplaceInsertParams(const QString& code, const QString& block);
// The page's colour for an applet's background: none when the page has a background
// picture or is black.
std::optional<COLORREF> PageAppletColor(const CFolioDoc& page);
// The colour an applet's background starts with: the page's colour for an applet, else white.
COLORREF StartingAppletBackground(const CFolioDoc& page);

// ---- Slide show ----

// The PARAM block of a slide show for the accepted file names (without folders).
QString SlideShowParameters(const CSize& size, COLORREF background, int mode, const QStringList& fileNames);

// Tests the chosen pictures in order and completes the object: accepted pictures become
// its attached files (their paths expanded), it takes the size of the largest picture
// from its top-left corner and its token is replaced by the parameters. A picture that
// cannot be read is reported and left out; one that is neither GIF nor JPEG, or whose
// file name holds a blank, is reported and ends the test. Returns the number accepted;
// with none the object is left as it was.
int BuildSlideShow(CHTMLObject& object, const SSlideShowAnswers& answers, ISpecialItemDialogs& messages);

// ---- Text effects ----

// Measures a line as the applet will show it.
class ITextMeasurer {
  public:
    virtual ~ITextMeasurer() = default;
    virtual CSize Measure(const QString& line) const = 0;
};
// "Arial" at 20 points on the 96-dpi display: 27 pixels, the advance and the line height.
const ITextMeasurer& DefaultTextMeasurer();

// Lines longer than this are cut.
constexpr int kMaxEffectLine = 252;

struct SCoolTextResult {
    QString block;
    CSize size;
    int lines = 0;
};
// The applet's size and PARAM block from the dialog's answers; nullopt when no line is
// taken (the single-line coalescing effect takes its first line only).
std::optional<SCoolTextResult> BuildCoolText(CoolTextKind kind, const SCoolTextAnswers& answers,
                                             const ITextMeasurer& measurer);
// Moves the object's top-left corner to the point, sizes it and writes the block into its
// code. False, and the object unchanged, when no line is taken.
bool ApplyCoolText(CHTMLObject& object, CPoint at, CoolTextKind kind, const SCoolTextAnswers& answers,
                   const ITextMeasurer& measurer);

// ---- The shipped applet items ----

// The script that runs slide shows and text effects in browsers, in portable form.
inline constexpr char kAppletScriptPath[] = "$\\Resource\\Applets\\lattica-applets.js";
// The gallery item of a slide-show or text-effect keyword, as shipped in the program
// folder's Resource/Applets: an HTML fragment with the item's code, the keyword as its
// type text and the script as its attached file. nullptr for another keyword or when the
// code cannot be read.
std::unique_ptr<CHTMLObject> MakeAppletItem(const QString& keyword);

// The text-effect kind of a keyword; nullopt for another keyword.
std::optional<CoolTextKind> CoolTextKindOf(const QString& keyword);

} // namespace special_items
