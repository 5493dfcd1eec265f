// The drag and drop of special gallery items and the two text updaters.
#include "editor/SpecialItemDrop.h"

#include "documents/FolioDoc.h"
#include "documents/SpecialItems.h"
#include "documents/WebSiteDoc.h"
#include "editor/ActionGroup.h"
#include "editor/ObjectActions.h"
#include "editor/PageSelection.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "objects/HTMLObject.h"
#include "objects/HyperLink.h"
#include "platform/Clock.h"
#include "platform/StringTable.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"

#include <algorithm>

using namespace special_items;

namespace {

// Puts the object on the page as one history step of that name (directly on a page
// without a history) and selects it alone.
void AddWithUndo(CPageSelection& selection, std::unique_ptr<CFolioObj> object, unsigned nameId)
{
    // Callers finish the object before passing it in, so one undo step covers the object with its
    // link, code and formatting.
    CFolioDoc* page = selection.GetDocument();
    // The plain pointer is taken before ownership moves on, because the object is still needed for
    // the lookup and the selection.
    CFolioObj* added = object.get();
    if (CUndoManager* history = CUndoManager::Of(*page))
        history->AddAction(std::make_unique<CAddObjectAction>(std::move(object), LoadString(nameId)), true);
    else
        page->AddObject(std::move(object), CFolioDoc::kTop);
    page->SetModifiedFlag(true);
    selection.DeselectAll();
    // Only an object the page really holds is selected, so the selection gets no pointer to
    // something that was not added.
    if (page->IndexOf(added) >= 0)
        selection.Select(added, false);
}

// Deletes the selected objects as one history step of that name.
void DeleteSelected(CPageSelection& selection, unsigned nameId)
{
    CFolioDoc* page = selection.GetDocument();
    // This is a copy, because clearing the selection below empties the list it came from.
    const std::vector<CFolioObj*> objects = selection.GetList().items;
    if (objects.empty())
        return;
    // The views are told first, while the objects are still on the page and the selection list
    // passed as the hint is still filled.
    page->UpdateAllViews(nullptr, view_hint::kObjectsRemoved, &selection.GetList());
    selection.Clear();
    const QString name = LoadString(nameId);
    CUndoManager* history = CUndoManager::Of(*page);
    if (!history) {
        for (CFolioObj* object : objects)
            page->RemoveObject(object);
    } else if (objects.size() == 1) {
        history->AddAction(std::make_unique<CDeleteObjectAction>(objects.front(), name), true);
    } else {
        // Several deletions are bundled so that a single undo brings all the objects back.
        auto group = std::make_unique<CActionGroup>(page, name);
        for (CFolioObj* object : objects)
            group->AddAction(std::make_unique<CDeleteObjectAction>(object, name), true);
        history->AddAction(std::move(group), true);
    }
    page->SetModifiedFlag(true);
}

// Works on the loose object until all questions are answered. A false return destroys it with its
// owner, and the page never sees it; the other Place functions work the same way.
bool PlaceAppletText(CPageSelection& selection, std::unique_ptr<CFolioObj> object, CoolTextKind kind,
                     const CPoint& at)
{
    auto* html = dynamic_cast<CHTMLObject*>(object.get());
    if (!html)
        return false;
    SCoolTextAnswers answers;
    answers.background = StartingAppletBackground(*selection.GetDocument());
    if (!Dialogs().AskCoolText(kind, answers))
        return false;
    if (!ApplyCoolText(*html, at, kind, answers, DefaultTextMeasurer()))
        return false;
    AddWithUndo(selection, std::move(object), kAddFromGalleryId);
    return true;
}

bool PlaceSlideShow(CPageSelection& selection, std::unique_ptr<CFolioObj> object)
{
    auto* html = dynamic_cast<CHTMLObject*>(object.get());
    if (!html)
        return false;
    CFolioDoc& page = *selection.GetDocument();
    SSlideShowAnswers answers;
    // The wizard starts with a background derived from the page, which the user's answers may
    // replace.
    answers.background = StartingAppletBackground(page);
    if (!SlideShowWizard().RunSlideShowWizard(page, answers))
        return false;
    // With no picture accepted the applet would keep its token: nothing is placed.
    if (BuildSlideShow(*html, answers, Dialogs()) == 0)
        return false;
    AddWithUndo(selection, std::move(object), kAddFromGalleryId);
    return true;
}

bool PlaceEmailLink(CPageSelection& selection, std::unique_ptr<CFolioObj> object)
{
    QString address;
    if (!Dialogs().AskEmailAddress(address))
        return false;
    CFolioDoc* page = selection.GetDocument();
    std::unique_ptr<CHyperLink> link =
        EditHyperlink(page, object.get(), MailtoLinkText(address), QString(), QString(), false);
    if (!link)
        return false;
    // The link is attached before the object is added, so it needs no history step of its own.
    object->SetLink(std::move(link));
    AddWithUndo(selection, std::move(object), kAddFromGalleryId);
    return true;
}

bool PlaceServerFragment(CPageSelection& selection, std::unique_ptr<CFolioObj> object, const QString& value)
{
    // An object already carrying this name blocks a second one. The call has selected it by then,
    // so the user sees the existing object although the result is false. An empty value skips the
    // test, as it names nothing to look for.
    if (!value.isEmpty() && selection.SelectByNamePrefix(value) > 0)
        return false;
    auto* html = dynamic_cast<CHTMLObject*>(object.get());
    if (!html)
        return false;
    // The fragment's own code supplies the caption and the question. The answer and a name made
    // from the page title then replace its placeholders.
    const SPromptHeader header = ParsePrompt(html->GetHTML());
    QString userText;
    if (!Dialogs().AskPromptText(header.caption, header.prompt, userText))
        return false;
    const CFolioDoc* page = selection.GetDocument();
    html->SetHTMLCode(FillPlaceholders(html->GetHTML(), userText, PromptPageName(page->GetTitleText())));
    // Stores the same string that the test at the top searches by, so that a later drop finds this
    // object.
    if (!value.isEmpty())
        object->SetWizardType(value);
    AddWithUndo(selection, std::move(object), kAddFromGalleryId);
    return true;
}

} // namespace

// Returns the drag data for a special keyword, not a yes or no; nullptr means the gallery item is
// an ordinary one.
std::unique_ptr<IDataSource> IsSpecialItemKeyword(const QString& keyword, const QString& value,
                                                  CFolioObj& galleryObject)
{
    const std::optional<SSpecialKeyword> special = TestSpecialKeyword(keyword, value);
    if (!special)
        return nullptr;
    // Only the size is kept, since the drop point decides the position: an object at (30, 40)
    // measuring 100 by 20 travels as (0, 0, 100, 20).
    const CRect bounds = galleryObject.GetBounds(false);
    CBehaviorTransferData item(CRect(0, 0, bounds.Width(), bounds.Height()),
                               special->carriesObject ? &galleryObject : nullptr, special->keyword,
                               special->value);
    // The item goes on the clipboard as well as into the returned source, so starting such a drag
    // replaces the clipboard's contents.
    item.CopyToClipboard();
    return std::make_unique<CMimeDataSource>(item.MakeMimeData());
}

bool InsertSpecialItem(CTransferData* item, CPageSelection& selection, const CPoint& at)
{
    if (!item || !selection.GetDocument())
        return false;
    const QString keyword = item->GetString(0);
    const QString value = item->GetString(1);
    // LINK and MODDATE are handled before the object is fetched, because their updaters build
    // their own text and choose its place; the drop point plays no part.
    if (keyword == QLatin1String("LINK"))
        return CSiteIndexUpdater(selection).Run();
    if (keyword == QLatin1String("MODDATE"))
        return CModDateUpdater(selection).Run();
    if (!TestSpecialKeyword(keyword, value))
        return false;

    std::unique_ptr<CFolioObj> object = item->GetObject();
    if (!object)
        return false;
    // The object is placed before the branches, so each of them adds it where it was dropped.
    object->MoveTopLeftTo(at);

    if (keyword == QLatin1String("ADDONLYONEOBJ")) {
        if (selection.SelectByNamePrefix(value) > 0)
            return false;
        AddWithUndo(selection, std::move(object), kAddFromGalleryId);
        return true;
    }
    if (keyword == QLatin1String("SLIDESHOW"))
        return PlaceSlideShow(selection, std::move(object));
    if (keyword == QLatin1String("EMAIL"))
        return PlaceEmailLink(selection, std::move(object));
    // Several keywords map to a kind of cool text, so this branch tests the result of the lookup
    // instead of one string.
    if (const std::optional<CoolTextKind> kind = CoolTextKindOf(keyword))
        return PlaceAppletText(selection, std::move(object), *kind, at);
    if (keyword == QLatin1String("SERVER"))
        return PlaceServerFragment(selection, std::move(object), value);
    return false;
}

// ---- CSiteIndexUpdater ----

CSiteIndexUpdater::CSiteIndexUpdater(CPageSelection& selection) : m_selection(selection) {}

QString CSiteIndexUpdater::FinalName() const
{
    return QString::fromLatin1(kSiteIndexName);
}

void CSiteIndexUpdater::Prepare()
{
    // Ends in-place editing of every text object of the page, on the page's own view.
    m_selection.SelectAllObjects();
    m_selection.DeselectAll();
    m_selection.GetDocument()->EndAllTextEditing();
    // CreateTextObject reads these members, so Prepare has to run before it. The width is the
    // page's less the margins, but at least kMinWidth on a narrow page.
    m_nLeft = kLeft;
    m_nTop = ComputeTop();
    m_nWidth = std::max(m_selection.GetDocument()->GetPageSize().cx - kMargins, LONG(kMinWidth));
}

// An earlier text of the same name passes its top on to the new one, so an update stays where the
// user put it. Otherwise the text goes kGap below the lowest object, or at kGap on an empty page.
// The selection is empty again afterwards.
int CSiteIndexUpdater::ComputeTop()
{
    if (m_selection.SelectByNamePrefix(FinalName()) > 0) {
        std::vector<CPoint> positions;
        m_selection.GetSelectionValues(CPageSelection::kPosition, positions);
        m_selection.DeselectAll();
        return positions.empty() ? kGap : positions.front().y;
    }
    m_selection.SelectAllObjects();
    std::vector<CRect> rects;
    m_selection.GetSelectionRects(rects);
    m_selection.DeselectAll();
    CRect all;
    for (const CRect& r : rects) {
        // Swapped edges are put in order first, so that the union's bottom really is the lowest
        // edge.
        CRect normal = r;
        normal.NormalizeRect();
        all.UnionRect(all, normal);
    }
    return all.IsRectEmpty() ? kGap : all.bottom + kGap;
}

// Builds the text off the page. Without an edit control it returns nullptr, and Run stops before
// the old text is deleted.
std::unique_ptr<CTextObject> CSiteIndexUpdater::CreateTextObject()
{
    auto text = std::make_unique<CTextObject>(
        CRect(m_nLeft, m_nTop, m_nLeft + m_nWidth, m_nTop + CTextObject::kDefaultHeight));
    text->SetDocument(m_selection.GetDocument());
    text->CreateEditControl(nullptr, m_nLeft, m_nTop, m_nWidth, CTextObject::kDefaultHeight, nullptr);
    if (!text->GetEditCtrl())
        return nullptr;
    text->SetContentProps(CContentProps(kContentText, 0));
    return text;
}

// Writes the page titles in a row and links all but the page's own. For Home, News and Links,
// updated on News, the text reads "Home | News | Links" with links on the first and last.
void CSiteIndexUpdater::FillText(CTextObject& text, CWebSiteDoc* site)
{
    CRichTextEngine& engine = *text.GetEditCtrl();
    const int self = site->FindPageIndexOfDocument(m_selection.GetDocument());
    // Puts the caret at the end, so that the next ReplaceSel appends, and returns that position.
    // Calling it before and after an insertion gives the range of the new characters.
    const auto end = [&] {
        engine.SetSel(-1, -1);
        return engine.GetSel().cpMax;
    };
    for (int i = 0; i < site->GetPageCount(); ++i) {
        if (i > 0) {
            const int from = end();
            engine.ReplaceSel(QStringLiteral(" | "));
            // Plain: no colour, underline or link carried over from a linked title.
            CHARFORMAT plain;
            plain.dwMask = CFM_COLOR | CFM_UNDERLINE | CFM_LINK;
            plain.crTextColor = 0;
            engine.SetCharFormat(from, end(), plain);
        }
        const int from = end();
        engine.ReplaceSel(site->GetPageTitle(i));
        const int to = end();
        // An untitled page adds no characters, and an empty range gets no link.
        if (i != self && to > from) {
            auto link = std::make_unique<CHyperLink>();
            link->SetDocument(m_selection.GetDocument());
            link->SetPage(site->GetPageStorageName(i));
            text.GetLinkMgr()->AddLinkRange(from, to, std::move(link), false);
        }
    }
}

void CSiteIndexUpdater::Finish(std::unique_ptr<CTextObject> text)
{
    CRichTextEngine& engine = *text->GetEditCtrl();
    // The paragraph format applies to the selection, so the whole text is selected before it is
    // centred, and the selection is collapsed again afterwards.
    engine.SetSel(0, -1);
    PARAFORMAT centre;
    centre.dwMask = PFM_ALIGNMENT;
    centre.wAlignment = PFA_CENTER;
    engine.SetParaFormat(centre);
    engine.SetSel(-1, -1);
    text->FitHeightToText(nullptr);
    text->SetWizardType(FinalName());

    // The old text must go before the new one is added: both carry the same name, and a later
    // search would select and delete the new one too. Removal and insertion are separate history
    // steps.
    if (m_selection.SelectByNamePrefix(FinalName()) > 0)
        DeleteSelected(m_selection, kClearId);
    AddWithUndo(m_selection, std::move(text), kInsertTextId);
    CFolioDoc* page = m_selection.GetDocument();
    // The new text may be taller or shorter than the one it replaces, so the page size is worked
    // out again before the views hear of it.
    page->RecalcPageSize(nullptr, nullptr);
    m_selection.DeselectAll();
    page->UpdateAllViews(nullptr, view_hint::kPageSize, nullptr);
}

bool CSiteIndexUpdater::Run()
{
    CFolioDoc* page = m_selection.GetDocument();
    if (!page)
        return false;
    // The pages of the page's own site, whichever page the user is looking at.
    auto* site = dynamic_cast<CWebSiteDoc*>(page->GetSite());
    if (!site)
        return false;
    // From here on the order is fixed: Prepare measures the page while the old text is still on
    // it, and Finish removes that text only once its successor is complete.
    Prepare();
    std::unique_ptr<CTextObject> text = CreateTextObject();
    if (!text)
        return false;
    FillText(*text, site);
    Finish(std::move(text));
    return true;
}

// ---- CModDateUpdater ----

QString CModDateUpdater::FinalName() const
{
    return QString::fromLatin1(kModDateName);
}

void CModDateUpdater::FillText(CTextObject& text, CWebSiteDoc*)
{
    CRichTextEngine& engine = *text.GetEditCtrl();
    engine.SetSel(-1, -1);
    // The clock gives UTC, and the conversion comes before the date is taken, since near midnight
    // the local day can be a different one.
    engine.ReplaceSel(ModDateText(clock_service::Get().NowUtc().toLocalTime().date()));
    CHARFORMAT size;
    // The mask limits the change to the size, so the other character formats of the text stay as
    // they are.
    size.dwMask = CFM_SIZE;
    size.yHeight = kSizeTwips;
    engine.SetCharFormat(0, -1, size);
}

// Follows the same steps as the site index but needs no site, so it also works on a page outside
// one; FillText ignores the null it is given.
bool CModDateUpdater::Run()
{
    if (!m_selection.GetDocument())
        return false;
    Prepare();
    std::unique_ptr<CTextObject> text = CreateTextObject();
    if (!text)
        return false;
    FillText(*text, nullptr);
    Finish(std::move(text));
    return true;
}
