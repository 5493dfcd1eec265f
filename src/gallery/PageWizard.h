// The page wizard: a page template (a page file whose objects carry wizard tags in their
// "Page Wizard Type": TITLE, BUTTON, PHOTO, SIGN, BODYTEXT, optionally numbered) becomes a
// new page of the site. The template is opened as a page of its own; the wizard walks
// through one step per tag, and each step edits the tagged objects of that page at once
// (there is no write-back at the end). Finish adds the page to the site, anything else
// closes it; with Ctrl held as the wizard starts the template is added unchanged.
//
// This is the wizard without its dialogs: the steps, what each step does to the page,
// and the run. The dialogs (src/gallery/ui/PageWizard*) and the command-line tool drive
// it. Text moves between a text object and the step's edit box as RTF, and gallery items
// are taken straight from their data source, so the user's clipboard is never touched.
#pragma once

#include "common/ContentProps.h"
#include "gallery/BrowserTabInfo.h"
#include "objects/EditorServices.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CBrowserContents;
class CBrowserTab;
class CContentPackInfo;
class CFolioDoc;
class CGraphicObject;
class CPageSelection;
class CTextObject;
class CTransferData;
class IScanner;

namespace page_wizard {

constexpr UINT kCaptionId = 76;           // "Page Wizard"
constexpr UINT kTemplateNotFoundId = 177; // "Lattica couldn't find the file: ..."
constexpr UINT kBackgroundTitleId = 336;
constexpr UINT kButtonsTitleId = 337;
constexpr UINT kSignsTitleId = 339;
constexpr UINT kPageTitleTitleId = 340;
constexpr UINT kBodyTextTitleId = 342;
constexpr UINT kBackgroundPromptId = 334;
constexpr UINT kButtonsPromptId = 335;
constexpr UINT kSignsPromptId = 338;
constexpr UINT kPageTitlePromptId = 341;
constexpr UINT kBodyTextPromptId = 343;
// The content properties of the three choosers.
constexpr DWORD kBackgroundStyle = 0xD02;
constexpr DWORD kButtonStyle = 0xD01;
constexpr DWORD kSignStyle = 0xD03;
// The gallery keyword of a page template item.
inline constexpr char kTemplateKeyword[] = "PAGE";

enum class StepKind { Intro, Chooser, Text, Photo, Done };

struct SWizardStep {
    StepKind kind = StepKind::Intro;
    // The tag the step edits (empty for the intro, done and background steps).
    QString key;
    // The caption's string while the step shows; 0 leaves the caption as it was.
    UINT titleId = 0;
    // The prompt string shown when the page has none of its own; 0 for none.
    UINT promptId = 0;
    // A chooser's gallery kind.
    CContentProps props;
};

// The drag data of a template item: for "PAGE" a page-template item (kind 5) naming the
// argument inside the folder (found in any letter case there), else nullptr.
std::unique_ptr<IDataSource> MakePageTemplateTransfer(const QString& keyword, const QString& folder,
                                                      const QString& argument);

// The template file a stored path names: the path itself, else the file of that name in
// its folder in any letter case (gallery keywords upper-case their argument). Nothing
// when neither exists.
std::optional<QString> FindTemplateFile(const QString& path);

// The gallery tab a chooser shows: the index-th tab of the kind, first among the five
// standard tabs, then among the shown content-pack items that have tab properties.
std::optional<CBrowserTabInfo> FindChooserTab(const CContentPackInfo& packs, const CContentProps& props,
                                              int index = 0);

// The wizard on the opened template.
class CPageWizard {
  public:
    explicit CPageWizard(std::unique_ptr<CFolioDoc> page);
    ~CPageWizard();
    CPageWizard(const CPageWizard&) = delete;
    CPageWizard& operator=(const CPageWizard&) = delete;

    CFolioDoc& GetDocument() const { return *m_page; }
    CPageSelection& GetSelection() const { return *m_selection; }
    // The page, handed on to the site (the wizard is done with it then).
    std::unique_ptr<CFolioDoc> TakeDocument();

    // Makes each object's tag (its wizard type up to the first blank, upper-cased) its
    // group name and lists the steps: intro, background, then TITLE, BUTTON, PHOTO, SIGN
    // and BODYTEXT each as TAG, TAG1, TAG2 ... while found (a missing TAG still lets
    // TAG1 be tried), then done.
    const std::vector<SWizardStep>& BuildSteps();
    const std::vector<SWizardStep>& GetSteps() const { return m_steps; }

    // What the step shows as its prompt: the intro the page's own prompt, a text step its
    // object's prompt, a photo step its group's first prompt, else the step's string
    // (empty when there is none: the dialog keeps its own text).
    QString GetPrompt(const SWizardStep& step) const;

    // ---- Choosers ----

    // A gallery item chosen on the step: a colour swatch asks for its colour (Cancel
    // changes nothing) and becomes the page colour on the background step, else a framed
    // swatch picture; any other item gives its picture. The background step makes the
    // picture the page background; the other choosers give it (image, transparency mode
    // and colour) to every picture object whose group is the step's key. Not undoable.
    // True when the page changed.
    bool ApplyChoice(const SWizardStep& step, CTransferData& item);
    // The item-th item of the gallery contents (a folder gallery), chosen as its drag
    // would carry it; false when it carries nothing the step can use.
    bool ChooseItem(const SWizardStep& step, CBrowserContents& contents, CBrowserTab* tab, int item);
    // The same with the chosen tab's gallery read headless (the command-line tool).
    bool ChooseItem(const SWizardStep& step, const CBrowserTabInfo& tab, int item);

    // ---- Text steps ----

    // The first text object whose tag is the key (letter case ignored), or nullptr.
    CTextObject* FindTextObject(const QString& key) const;
    // Its text as RTF; empty without one.
    QByteArray GetText(const QString& key) const;
    // Every text object of the key gets the RTF as its whole text (an empty text empties
    // it), each an undoable step of the page. The number changed.
    int ApplyText(const QString& key, const QByteArray& rtf);
    // The text of a .txt, .htm, .html or .rtf file as RTF; empty when it cannot be read
    // (after the error message).
    static QByteArray ImportTextFile(const QString& path);

    // ---- Photo steps ----

    // The picture file given to every object of the key's group, each keeping its old
    // size with the picture's aspect; no other object is left on the page. False when the
    // file gives no picture or the group is empty.
    bool ReplacePhotos(const QString& key, const QString& file);
    // The same with a picture from the scanner.
    bool ReplacePhotosFromScan(const QString& key, IScanner& scanner);

    // ---- Previews ----

    // The whole page fitted into the size.
    QImage RenderPage(const CSize& box) const;
    // The area of the key's group enlarged into the size (the whole page without one).
    QImage RenderGroup(const QString& key, const CSize& box) const;

  private:
    // After an insertion that added objects (the picture topmost): its picture given to
    // the group, then the inserted object removed.
    bool ReplaceWithInserted(const QString& key, std::size_t countBefore);
    QImage Render(const CRect& area, const CSize& box) const;

    std::unique_ptr<CFolioDoc> m_page;
    std::unique_ptr<CPageSelection> m_selection;
    std::vector<SWizardStep> m_steps;
};

// What a run needs of the program.
class IPageWizardHost {
  public:
    virtual ~IPageWizardHost() = default;
    // Adds the page to the site (named after the document title); false when it was not
    // added (the site has shown why).
    virtual bool AddDocToSite(std::unique_ptr<CFolioDoc> page, const QString& documentTitle) = 0;
    // The program's error dialog.
    virtual void ShowError(const QString& text) = 0;
};

// Shows the steps; true for Finish.
using WizardDialogs = std::function<bool(CPageWizard&)>;

// Opens the template (string 177 with the path when it is missing or no page), then with
// Ctrl held adds it unchanged, else builds the steps and runs the dialogs. 1 only when
// the page was added to the site; otherwise the page is closed without joining it.
int RunWizard(const QString& templatePath, IPageWizardHost& host, const WizardDialogs& dialogs);

} // namespace page_wizard
