/*
 * Turns a template page into a finished one by leading the user through steps derived from the
 * tags on its objects. RunWizard finds and loads the template, has BuildSteps make the step list,
 * hands the wizard to the dialogs and gives the resulting document to the host. Changes come in
 * through ApplyChoice for backgrounds and gallery pictures, ApplyText for texts and ReplacePhotos
 * for photos. BuildSteps must run before pictures or photos are changed, because it copies each
 * tag into the group name by which they are found; texts are found by the tag itself.
 */
#include "gallery/PageWizard.h"

#include "common/FileUtils.h"
#include "common/ShellUtils.h"
#include "documents/FolioDoc.h"
#include "editor/InsertPictures.h"
#include "editor/KeyState.h"
#include "editor/ObjectActions.h"
#include "editor/PageSelection.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "gallery/ArtBuilder.h"
#include "gallery/ContentPacks.h"
#include "gallery/FolderContents.h"
#include "gallery/GalleryItems.h"
#include "objects/GraphicObject.h"
#include "platform/Exceptions.h"
#include "platform/GlobalBlock.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <set>

namespace page_wizard {
namespace {

const QString kRtfMime = QStringLiteral("text/rtf");
// The tags in the order their steps come.
constexpr const char* kTags[] = {"TITLE", "BUTTON", "PHOTO", "SIGN", "BODYTEXT"};

// The wizard type up to its first blank.
QString FirstWord(const QString& wizardType)
{
    // "PHOTO1 left side" gives "PHOTO1"; a type without a blank is returned whole.
    const QString trimmed = wizardType.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    return blank < 0 ? trimmed : trimmed.left(blank);
}

// An empty key matches nothing; otherwise it would match each object that has no tag.
bool HasKey(const CFolioObj& object, const QString& key)
{
    return !key.isEmpty() && FirstWord(object.GetWizardType()).compare(key, Qt::CaseInsensitive) == 0;
}

// Puts the clipboard back as it was: a gallery item's data source may put its item
// there, and the user's clipboard is not the wizard's to change.
class CClipboardKeeper {
  public:
    CClipboardKeeper()
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        m_clipboard = QGuiApplication::clipboard();
        // The clipboard owns the data it returns and may drop it at the next change, so the bytes
        // of each format are copied into an object of the keeper's own.
        if (const QMimeData* data = m_clipboard ? m_clipboard->mimeData() : nullptr) {
            m_saved = std::make_unique<QMimeData>();
            for (const QString& format : data->formats())
                m_saved->setData(format, data->data(format));
        }
    }
    ~CClipboardKeeper()
    {
        // The watch ends before the clipboard is put back: the keeper's own change is
        // not one to note, and no later change may reach a keeper that is gone.
        m_watch.reset();
        if (!m_clipboard || !m_bChanged)
            return;
        // setMimeData takes ownership, so the saved copy is released to it. If there was nothing
        // to save, an empty object replaces what was put there meanwhile.
        m_clipboard->setMimeData(m_saved ? m_saved.release() : new QMimeData);
    }
    CClipboardKeeper(const CClipboardKeeper&) = delete;
    CClipboardKeeper& operator=(const CClipboardKeeper&) = delete;
    void Watch()
    {
        if (!m_clipboard || m_watch)
            return;
        // The watch's context lives exactly as long as the keeper, so the connection does.
        m_watch = std::make_unique<QObject>();
        // A direct connection sets the flag within the signal itself, so the destructor sees it
        // without an event loop having run.
        QObject::connect(
            m_clipboard, &QClipboard::dataChanged, m_watch.get(), [this] { m_bChanged = true; },
            Qt::DirectConnection);
    }

  private:
    QClipboard* m_clipboard = nullptr;
    std::unique_ptr<QMimeData> m_saved;
    std::unique_ptr<QObject> m_watch;
    bool m_bChanged = false;
};

// Removes the object as the view's Clear does: one step of the page's history when it
// has one.
void DeleteObject(CFolioDoc& page, CFolioObj* object)
{
    if (CUndoManager* history = CUndoManager::Of(page)) {
        history->AddAction(
            std::make_unique<CDeleteObjectAction>(object, LoadString(CTextObject::kClearNameId)), true);
        return;
    }
    page.RemoveObject(object);
}

} // namespace

std::unique_ptr<IDataSource> MakePageTemplateTransfer(const QString& keyword, const QString& folder,
                                                      const QString& argument)
{
    // Any other keyword gives null and no transfer is made.
    if (keyword.compare(QLatin1String(kTemplateKeyword), Qt::CaseInsensitive) != 0)
        return nullptr;
    // The keyword grammar upper-cases its argument; the file is found in any case, and
    // only inside the gallery's folder.
    const QString path = paths::LookupPath(folder, argument).value_or(paths::JoinConfined(folder, argument));
    const CPageTemplateTransferData item(path);
    return std::make_unique<CMimeDataSource>(item.MakeMimeData());
}

// The path as stored is tried first; if it names no file, its folder is searched for the name in
// another case. A folder of that name does not count either time.
std::optional<QString> FindTemplateFile(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString stored = paths::ToSlashes(path);
    if (QFileInfo(stored).isFile())
        return stored;
    const QFileInfo info(stored);
    if (const std::optional<QString> found = paths::LookupPath(info.absolutePath(), info.fileName());
        found && QFileInfo(*found).isFile())
        return found;
    return std::nullopt;
}

// Counts the tabs of the wanted kind, standard ones first and then those of the content packs, and
// returns the one numbered index from 0. With two matching standard tabs, index 2 is the first
// match among the packs. An index beyond the matches, or a negative one, gives nothing.
std::optional<CBrowserTabInfo> FindChooserTab(const CContentPackInfo& packs, const CContentProps& props,
                                              int index)
{
    int matched = 0;
    for (int standard = 0; standard < CBrowserTabInfo::kStandardTabCount; ++standard) {
        try {
            const CBrowserTabInfo tab(standard);
            // The count goes up only for a tab of the right kind, as && skips its right side
            // otherwise. A tab that throws takes no number.
            if (tab.GetContentPropsInfo().IsSameKind(props) && matched++ == index)
                return tab;
        } catch (const CException&) {
            // A standard tab that cannot be described is no match.
        }
    }
    CContentPackIterator it(packs);
    for (const CContentItem* item = it.First(); item; item = it.Next()) {
        if (!item->GetContentProps().HasTabProperties() || !item->GetContentProps().IsSameKind(props))
            continue;
        if (matched++ == index)
            return CBrowserTabInfo(packs, *item);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------

CPageWizard::CPageWizard(std::unique_ptr<CFolioDoc> page)
    : m_page(std::move(page)), m_selection(std::make_unique<CPageSelection>(m_page.get(), nullptr))
{
}

CPageWizard::~CPageWizard() = default;

// Hands the page to the caller. The selection is emptied and detached first, since it would
// otherwise go on pointing into a page the wizard no longer owns. Afterwards m_page is null, so
// methods that work on the page must not be called.
std::unique_ptr<CFolioDoc> CPageWizard::TakeDocument()
{
    m_selection->Clear();
    m_selection->SetDocument(nullptr);
    return std::move(m_page);
}

// Rebuilds the step list: the intro, the background, one step for each key found in the order of
// kTags, and the end. Objects that share a key share a step. The result refers to the member, so
// another call changes the list under whoever holds it.
const std::vector<SWizardStep>& CPageWizard::BuildSteps()
{
    std::set<QString> keys;
    for (const auto& object : m_page->GetObjectList()) {
        const QString key = FirstWord(object->GetWizardType()).toUpper();
        if (key.isEmpty())
            continue;
        keys.insert(key);
        // The group name gets the same upper-case spelling as the step keys. ApplyChoice and
        // RenderGroup compare it exactly, so a tag written as photo1 is found only because of
        // this.
        object->SetGroupName(key);
    }
    m_steps.clear();
    m_steps.push_back({StepKind::Intro, {}, 0, 0, {}});
    // This is the one chooser step with an empty key, by which ApplyChoice knows that the
    // background is meant.
    m_steps.push_back(
        {StepKind::Chooser, {}, kBackgroundTitleId, kBackgroundPromptId, CContentProps(kBackgroundStyle, 0)});
    for (const char* tag : kTags) {
        const QString base = QLatin1String(tag);
        // Numbers run without gaps: PHOTO, PHOTO1 and PHOTO3 give two steps, as the missing PHOTO2
        // ends the search.
        for (int n = 0;; ++n) {
            const QString key = n == 0 ? base : base + QString::number(n);
            if (!keys.count(key)) {
                if (n == 0)
                    continue; // without TAG, TAG1 may still be there
                break;
            }
            SWizardStep step;
            step.key = key;
            if (base == QLatin1String("TITLE") || base == QLatin1String("BODYTEXT")) {
                const bool title = base == QLatin1String("TITLE");
                step.kind = StepKind::Text;
                step.titleId = title ? kPageTitleTitleId : kBodyTextTitleId;
                step.promptId = title ? kPageTitlePromptId : kBodyTextPromptId;
            } else if (base == QLatin1String("PHOTO")) {
                // No string ids are set here; GetPrompt takes the text for photos from the objects
                // themselves.
                step.kind = StepKind::Photo;
            } else {
                const bool button = base == QLatin1String("BUTTON");
                step.kind = StepKind::Chooser;
                step.titleId = button ? kButtonsTitleId : kSignsTitleId;
                step.promptId = button ? kButtonsPromptId : kSignsPromptId;
                step.props = CContentProps(button ? kButtonStyle : kSignStyle, 0);
            }
            m_steps.push_back(step);
        }
    }
    m_steps.push_back({StepKind::Done, {}, 0, 0, {}});
    return m_steps;
}

QString CPageWizard::GetPrompt(const SWizardStep& step) const
{
    switch (step.kind) {
    case StepKind::Intro:
        return m_selection->GetPagePrompt();
    case StepKind::Chooser:
        return step.promptId ? LoadString(step.promptId) : QString();
    case StepKind::Text: {
        const CTextObject* text = FindTextObject(step.key);
        if (!text)
            return {};
        // A prompt written into the template comes before the general one of the step.
        return !text->GetWizardPrompt().isEmpty() ? text->GetWizardPrompt() : LoadString(step.promptId);
    }
    case StepKind::Photo: {
        // The prompt can be had only by selecting the group, so the selected items are set aside
        // and put back, and the caller's selection is unchanged.
        const std::vector<CFolioObj*> before = m_selection->GetList().items;
        m_selection->SelectByGroup(step.key);
        const QString prompt = m_selection->GetSelectionPrompt();
        m_selection->GetList().items = before;
        return prompt;
    }
    case StepKind::Done:
        break;
    }
    return {};
}

// Applies a gallery item to the background, or to each picture whose group name is the step's key.
// False means that nothing was changed: no colour was picked, the item gave no picture, or no
// object matched.
bool CPageWizard::ApplyChoice(const SWizardStep& step, CTransferData& item)
{
    const bool background = step.key.isEmpty();
    std::unique_ptr<CFolioObj> chosen;
    if (item.GetKind() == 4 && gallery_items::IsColorSwatch(item)) {
        COLORREF color = 0;
        if (!gallery_items::PickSwatchColor(color))
            return false;
        if (background) {
            m_page->SetBackgroundColor(color);
            m_page->SetModifiedFlag(true);
            return true;
        }
        // The objects below take over a picture, not a colour, so for them the colour is first
        // made into one.
        chosen = gallery_items::MakeSwatchPicture(step.props, item.GetString(1), color, CPoint(0, 0));
    } else if (item.GetKind() == 1 || item.GetKind() == 3) {
        chosen = ExtractGalleryPicture(item);
    }
    // The cast also gives null when nothing was chosen, as for an item of another kind, so one
    // test covers both cases.
    const auto* picture = dynamic_cast<const CGraphicObject*>(chosen.get());
    if (!picture)
        return false;
    if (background) {
        m_page->SetBackgroundImage(picture);
        m_page->SetModifiedFlag(true);
        return true;
    }
    bool changed = false;
    for (const auto& object : m_page->GetObjectList()) {
        auto* target = dynamic_cast<CGraphicObject*>(object.get());
        if (!target || target->GetGroupName() != step.key)
            continue;
        // Invalidated before and after, for the old look and the new one. The draw cache is reset
        // in between, so that nothing kept from the former picture is drawn again.
        target->Invalidate();
        target->SetDIB(picture->GetDIB());
        target->SetTransparencyMode(picture->GetTransparencyMode());
        target->SetTransparentColor(picture->GetTransparentColor());
        target->ResetDrawCache();
        target->Invalidate();
        changed = true;
    }
    if (changed)
        m_page->SetModifiedFlag(true);
    return changed;
}

// Asks the item for its transfer data and passes that to ApplyChoice. Contents that are no folder,
// an index without an object and an item type other than 0 are refused.
bool CPageWizard::ChooseItem(const SWizardStep& step, CBrowserContents& contents, CBrowserTab* tab, int item)
{
    auto* folder = dynamic_cast<CFolderContents*>(&contents);
    CFolioObj* object = folder ? folder->GetItemObject(item) : nullptr;
    if (!object || folder->GetItemType(item) != 0)
        return false;
    std::unique_ptr<CTransferData> data;
    {
        // Declared before the source, the keeper is destroyed after it, so the clipboard is put
        // back once the transfer data has been made and before ApplyChoice runs.
        CClipboardKeeper keeper;
        keeper.Watch();
        const std::unique_ptr<IDataSource> source = object->CreateDataSource(tab, folder->GetHue());
        if (const auto* mime = dynamic_cast<const CMimeDataSource*>(source.get()))
            data = CreateTransferData(mime->Get());
    }
    return data && ApplyChoice(step, *data);
}

bool CPageWizard::ChooseItem(const SWizardStep& step, const CBrowserTabInfo& info, int item)
{
    // The site is built on the tab and the contents on the site, so they are declared in this
    // order and destroyed in reverse. They last only for this one choice.
    CBrowserTab tab(info);
    CWindowlessSite site(tab);
    CFolderContents contents(info.GetContentPropsInfo(), &site);
    contents.Populate();
    contents.Show();
    return ChooseItem(step, contents, &tab, item);
}

// Returns the first match in list order. GetText and GetPrompt speak for that one alone, while
// ApplyText changes each match.
CTextObject* CPageWizard::FindTextObject(const QString& key) const
{
    for (const auto& object : m_page->GetObjectList())
        if (auto* text = dynamic_cast<CTextObject*>(object.get()); text && HasKey(*text, key))
            return text;
    return nullptr;
}

QByteArray CPageWizard::GetText(const QString& key) const
{
    CTextObject* text = FindTextObject(key);
    if (!text)
        return {};
    // If Realize gives no edit control either, the text reads as empty bytes.
    if (!text->GetEditCtrl())
        text->Realize(false);
    return text->GetEditCtrl() ? text->GetEditCtrl()->StreamOutRtf() : QByteArray();
}

// Replaces the whole text of each object that has the key and returns how many were changed.
// Objects that get no edit control are passed over and not counted.
int CPageWizard::ApplyText(const QString& key, const QByteArray& rtf)
{
    QMimeData data;
    data.setData(kRtfMime, rtf);
    // Empty RTF still empties the text: the selection is replaced by nothing.
    data.setText(QString());
    int changed = 0;
    for (const auto& object : m_page->GetObjectList()) {
        auto* text = dynamic_cast<CTextObject*>(object.get());
        if (!text || !HasKey(*text, key))
            continue;
        if (!text->GetEditCtrl())
            text->Realize(false);
        if (!text->GetEditCtrl())
            continue;
        // Pasting replaces only what is selected, so the whole text is selected first, within an
        // edit that is closed before the next object.
        text->StartEdit();
        text->SelectAll();
        text->Paste(&data);
        text->EndEdit();
        ++changed;
    }
    if (changed)
        m_page->SetModifiedFlag(true);
    return changed;
}

// A text object that belongs to no page reads the file, so the template stays untouched. A file
// that cannot be loaded gives empty bytes, which ApplyText would take as a request to clear the
// text.
QByteArray CPageWizard::ImportTextFile(const QString& path)
{
    CTextObject scratch;
    scratch.CreateEditControl(nullptr, 0, 0, 0, 0, nullptr);
    if (!scratch.LoadTextFile(path, nullptr) || !scratch.GetEditCtrl())
        return {};
    return scratch.GetEditCtrl()->StreamOutRtf();
}

// The file is first inserted as an object of its own, and its picture is then copied to the
// photos. The count is taken beforehand, so that ReplaceWithInserted can tell whether an object
// arrived.
bool CPageWizard::ReplacePhotos(const QString& key, const QString& file)
{
    const std::size_t before = m_page->GetObjectList().size();
    return InsertPictureFromFile(*m_selection, CContentProps(0, 0), CPoint(0, 0), file) &&
           ReplaceWithInserted(key, before);
}

// As for a file; && keeps a failed scan from reaching the replacement.
bool CPageWizard::ReplacePhotosFromScan(const QString& key, IScanner& scanner)
{
    const std::size_t before = m_page->GetObjectList().size();
    return InsertPictureFromScan(*m_selection, CContentProps(0, 0), scanner) &&
           ReplaceWithInserted(key, before);
}

// Uses the inserted object only as a carrier: its picture goes to each member of the group, and it
// is deleted whether or not the group had members.
bool CPageWizard::ReplaceWithInserted(const QString& key, std::size_t countBefore)
{
    CPageSelection& selection = *m_selection;
    if (m_page->GetObjectList().size() <= countBefore)
        return false;
    // The inserted picture is the topmost object.
    selection.SelectLastObject();
    // Noted now, because SelectByGroup below puts other objects into the selection.
    CFolioObj* inserted = selection.GetList().items.empty() ? nullptr : selection.GetList().items.front();
    std::vector<HGLOBAL> pictures;
    selection.GetSelectionValues(CPageSelection::kPicture, pictures);
    bool replaced = false;
    if (!pictures.empty() && pictures.front() && selection.SelectByGroup(key) > 0) {
        std::vector<CSize> sizes;
        selection.GetSelectionValues(CPageSelection::kSize, sizes);
        std::vector<HGLOBAL> copies;
        // Each member gets a handle of its own: three photos take three copies.
        for (std::size_t i = 0; i < sizes.size(); ++i)
            copies.push_back(CopyGlobalHandle(pictures.front().get()));
        selection.ApplyToSelection(CPageSelection::kPicture, copies);
        // The sizes were read before the new picture went in, so each photo is fitted to the size
        // it had in the template.
        selection.ApplyToSelection(CPageSelection::kFitSize, sizes);
        replaced = true;
    }
    // If the group had no members, the inserted object may still be selected, so the selection
    // lets go before it is deleted.
    selection.Clear();
    if (inserted)
        DeleteObject(*m_page, inserted);
    if (replaced)
        m_page->SetModifiedFlag(true);
    return replaced;
}

QImage CPageWizard::Render(const CRect& area, const CSize& box) const
{
    return art_builder::RenderPageArea(*m_page, area, box);
}

QImage CPageWizard::RenderPage(const CSize& box) const
{
    const CSize size = m_page->GetPageSize();
    return Render(CRect(0, 0, size.cx, size.cy), box);
}

// Bounds of 10,10,50,50 and 60,20,90,80 are drawn as the one area 10,10,90,80, including what lies
// between them. A key without objects, or an empty one, shows the whole page.
QImage CPageWizard::RenderGroup(const QString& key, const CSize& box) const
{
    CRect area;
    for (const auto& object : m_page->GetObjectList())
        if (!key.isEmpty() && object->GetGroupName() == key)
            area.UnionRect(area, object->GetBounds(false));
    if (area.IsRectEmpty())
        return RenderPage(box);
    return Render(area, box);
}

// ---------------------------------------------------------------------------------------

int RunWizard(const QString& templatePath, IPageWizardHost& host, const WizardDialogs& dialogs)
{
    const std::optional<QString> file = FindTemplateFile(templatePath);
    auto page = std::make_unique<CFolioDoc>();
    bool opened = false;
    // A load that returns false and one that throws end alike, in the message below. Past that
    // message a file was found for certain, so the last line may use its name.
    if (file) {
        try {
            opened = page->LoadFromFile(*file);
        } catch (const CException&) {
            opened = false;
        }
    }
    if (!opened) {
        host.ShowError(LoadString(kTemplateNotFoundId)
                           .replace(QStringLiteral("%s"), QDir::toNativeSeparators(templatePath)));
        return 0;
    }
    CPageWizard wizard(std::move(page));
    // With Ctrl held the template becomes a page as it is.
    if (!IsKeyDown(Qt::Key_Control)) {
        // The dialogs find the steps ready. If there are none to run, or they return false, the
        // page goes away with the wizard and the host gets nothing.
        wizard.BuildSteps();
        if (!dialogs || !dialogs(wizard))
            return 0;
    }
    std::unique_ptr<CFolioDoc> finished = wizard.TakeDocument();
    // The steps have set this flag on the page; it is cleared so that the host receives an
    // unmodified document.
    finished->SetModifiedFlag(false);
    return host.AddDocToSite(std::move(finished), QFileInfo(*file).fileName()) ? 1 : 0;
}

} // namespace page_wizard
