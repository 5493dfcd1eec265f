// The page view's commands that change properties of the selected objects or of the page:
// sounds, transparency, the property sheets, Remove Background, Merge Selected Objects,
// dropped links and sound files, and the status-bar hint.
#include "editor/ActionGroup.h"
#include "editor/EditorShell.h"
#include "editor/ObjectActions.h"
#include "editor/PropertyActions.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "editor/ui/TransparencyColorDlg.h"
#include "imaging/LeadBitmap.h"
#include "objects/AnimationObject.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"
#include "objects/HTMLObject.h"
#include "objects/HyperLink.h"
#include "objects/SoundObject.h"
#include "platform/StringTable.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <QAction>
#include <QEvent>

namespace {

// Turns menu commands and drops into actions on the document's undo history. A handler works out
// its targets from the selection or the drop point, builds one action or a CActionGroup, and gives
// it to the CUndoManager of the current document, which from then on owns it. The OnUpdate
// handlers read the same selection, or the page background, to enable, tick or rename the matching
// menu entry. In a sound action a null target stands for the page itself, so an empty selection or
// a drop on the bare page leads to the background sound.
constexpr UINT kChangeTransparencyId = 51;
constexpr UINT kRemoveBackgroundId = 60;
constexpr UINT kSetPropertiesId = 70;
constexpr UINT kMergeWarningId = 97;
constexpr UINT kMergeNameId = 98;
constexpr UINT kSetSoundId = 154;
constexpr UINT kTransparentColorId = 219;
constexpr UINT kRemovePageSoundMenuId = 221;
constexpr UINT kRemoveSoundId = 222;
// Passed to LoadString like the other ids here, but it yields the filter text of the file dialog
// rather than a step name or a hint.
constexpr UINT kSoundFilterId = 61450;
constexpr UINT kSetLinkId = 150;
constexpr UINT kPasteTextObjectId = 224;
constexpr UINT kHintSelectedText = 1041;
constexpr UINT kHintSelected = 1042;
constexpr UINT kHintText = 1043;
constexpr UINT kHintObject = 1044;
constexpr UINT kHintBackground = 1045;
constexpr UINT kHintEditedTextSelected = 1046;
constexpr UINT kHintEditedText = 1047;
// COLORREF keeps red in the low byte, but white has the same value in either byte order.
constexpr COLORREF kWhite = 0xFFFFFF;

// Gives nullptr for a null pointer as well as for an object of another class, so callers need no
// check of their own.
CGraphicObject* AsPicture(CFolioObj* object)
{
    return dynamic_cast<CGraphicObject*>(object);
}

// Selection order decides: this picture sets the state that the transparency commands toggle from
// and the tick in the menu.
CGraphicObject* FirstPicture(const std::vector<CFolioObj*>& objects)
{
    for (CFolioObj* object : objects)
        if (CGraphicObject* picture = AsPicture(object))
            return picture;
    return nullptr;
}

int CountPictures(const std::vector<CFolioObj*>& objects)
{
    int count = 0;
    for (CFolioObj* object : objects)
        count += AsPicture(object) ? 1 : 0;
    return count;
}

// A new sound from the file, or nullptr when it cannot be read (the sound said why).
std::unique_ptr<CSoundObject> LoadSound(const QString& path, int mode)
{
    auto sound = std::make_unique<CSoundObject>();
    if (!sound->LoadFromFile(path))
        return nullptr;
    sound->SetPlayMode(mode);
    return sound;
}

// Runs modally on the copy, so the user's choices land there and not in the page's object. False
// means the dialog was not accepted, and the caller then drops the copy.
bool RunTransparencyDialog(CGraphicObject& copy, QWidget* parent)
{
    CTransparencyColorDlg dialog(&copy, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

// ---- Sounds ----

void CFolioView::OnInsertSoundFromFile()
{
    if (!m_pDocument)
        return;
    CUndoManager* history = CUndoManager::Of(*m_pDocument);
    const auto& items = m_selection.GetList().items;
    // Only a selection of exactly one object gives a target. With none, and also with two or more,
    // it stays null and the sound would go to the page; the update handler below disables the
    // command for two or more.
    CFolioObj* target = items.size() == 1 ? items.front() : nullptr;
    const QString path =
        services::EditorShell().GetOpenFileName(LoadString(kSoundFilterId), QStringLiteral("*.wav"));
    // An empty path, as a cancelled dialog leaves it, ends the command before the name is checked.
    if (path.isEmpty() || !CheckWavFileName(path))
        return;
    // An object plays its sound once, the page loops its background sound.
    std::unique_ptr<CSoundObject> sound =
        LoadSound(path, target ? CSoundObject::kPlayOnce : CSoundObject::kPlayLoop);
    if (!sound || !history)
        return;
    // The action takes ownership of the sound, so it must not be used here after this call.
    history->AddAction(
        std::make_unique<CSoundAction>(target, LoadString(kSetSoundId), std::move(sound), true), true);
}

// Enabled with nothing selected, for the page, or with one object that is neither an HTML nor an
// animation object. Two or more selected objects leave the flag false.
void CFolioView::OnUpdateInsertSoundFromFile(QAction& action) const
{
    const auto& items = m_selection.GetList().items;
    bool enable = items.empty();
    if (items.size() == 1)
        enable =
            !dynamic_cast<CHTMLObject*>(items.front()) && !dynamic_cast<CAnimationObject*>(items.front());
    action.setEnabled(m_pDocument && enable);
}

void CFolioView::OnObjectRemoveSound()
{
    if (!m_pDocument)
        return;
    CUndoManager* history = CUndoManager::Of(*m_pDocument);
    if (!history)
        return;
    const QString name = LoadString(kRemoveSoundId);
    // A copy, so the loop below does not depend on the selection staying unchanged while actions
    // run.
    const std::vector<CFolioObj*> objects = m_selection.GetList().items;
    if (objects.empty()) {
        // A null target with a null sound removes the page's own sound.
        history->AddAction(std::make_unique<CSoundAction>(nullptr, name, nullptr), true);
        return;
    }
    // Painting is held back until the whole group has run. Each path from here on must reach the
    // matching setUpdatesEnabled(true), or the view stays frozen.
    setUpdatesEnabled(false);
    auto group = std::make_unique<CActionGroup>(m_pDocument, name);
    // Objects without a sound are skipped: of three selected objects where one has a sound, the
    // group gets a single action.
    for (CFolioObj* object : objects)
        if (object->HasSound())
            group->AddAction(std::make_unique<CSoundAction>(object, QString(), nullptr), true);
    // An empty group is dropped, so the undo history gains no step that does nothing.
    if (group->GetCount() > 0)
        history->AddAction(std::move(group), true);
    OnUpdate(nullptr, view_hint::kObjectList, nullptr);
    setUpdatesEnabled(true);
}

void CFolioView::OnUpdateObjectRemoveSound(QAction& action) const
{
    const auto& items = m_selection.GetList().items;
    bool enable = false;
    if (m_pDocument && items.empty())
        enable = m_pDocument->GetBackground().HasSound();
    // With objects selected, one with a sound is enough. The page's sound counts only when nothing
    // is selected.
    for (CFolioObj* object : items)
        enable = enable || object->HasSound();
    // Not while text is edited in place.
    if (GetEditingTextObject())
        enable = false;
    // The page wording appears only when nothing is selected and the page has a sound. A silent
    // page shows the plain wording, disabled.
    action.setText(m_pDocument && items.empty() && m_pDocument->GetBackground().HasSound()
                       ? LoadString(kRemovePageSoundMenuId)
                       : QStringLiteral("Remove &Sound"));
    action.setEnabled(enable);
}

bool CFolioView::DropSoundFile(CTransferData& item, CPoint pagePoint)
{
    if (!m_pDocument)
        return false;
    CUndoManager* history = CUndoManager::Of(*m_pDocument);
    const QString path = item.GetFirstString();
    if (!history || !CheckWavFileName(path))
        return false;
    // The drop point picks the target, not the selection. Null means the bare page, and the sound
    // then loops as the page's background.
    CFolioObj* target = m_pDocument->ObjectAt(pagePoint, false);
    std::unique_ptr<CSoundObject> sound =
        LoadSound(path, target ? CSoundObject::kPlayOnce : CSoundObject::kPlayLoop);
    if (!sound)
        return false;
    // False from here or from the checks above tells the caller that the drop was not carried out.
    return history->AddAction(
        std::make_unique<CSoundAction>(target, LoadString(kSetSoundId), std::move(sound), true), true);
}

// ---- Links ----

// A link dropped on the bare page: a new text object of the link's title, 200 x 32 at
// the point, linked over its whole text, one "Paste Text Object" step, then the only
// selected object.
bool CFolioView::DropLinkAsNewText(const QString& title, const QString& url, const QString& description,
                                   CPoint pagePoint)
{
    // Uses m_pDocument unchecked; DropLink has tested it before calling.
    CUndoManager* history = CUndoManager::Of(*m_pDocument);
    if (!history)
        return false;
    constexpr int kWidth = 200;
    constexpr int kHeight = 32;
    auto text = std::make_unique<CTextObject>(CRect(pagePoint, CSize(kWidth, kHeight)));
    text->SetDocument(m_pDocument);
    text->CreateEditControl(this, pagePoint.x, pagePoint.y, kWidth, kHeight, nullptr);
    // On failure the unique_ptr frees the half-built object. Nothing has reached the page or the
    // undo history yet.
    if (!text->GetEditCtrl() || !text->SetPlainText(title, this))
        return false;
    text->SetContentProps(CContentProps(kContentText, 0));
    // The raw pointer is taken before the move below, because the action then owns the object
    // while the rest of this method still needs it.
    CTextObject* added = text.get();
    if (!history->AddAction(
            std::make_unique<CAddObjectAction>(std::move(text), LoadString(kPasteTextObjectId)), true))
        return false;
    // Editing once lays the new text out.
    ActivateTextEdit(added);
    // The edit started just above is closed again before the link is set, so the drop does not
    // leave the user in the editor.
    EndTextEditing();
    if (std::unique_ptr<CHyperLink> link = EditHyperlink(m_pDocument, added, url, title, description, false))
        added->SetLink(link.get());
    OnUpdate(nullptr, view_hint::kObject, added);
    m_selection.Select(added, false);
    return true;
}

bool CFolioView::DropLink(CTransferData& item, CPoint pagePoint)
{
    if (!m_pDocument)
        return false;
    CUndoManager* history = CUndoManager::Of(*m_pDocument);
    if (!history)
        return false;
    // The dropped item carries title, address and description in this order. InsertHyperLink and
    // EditHyperlink take the address first.
    const QString title = item.GetString(0);
    const QString url = item.GetString(1);
    const QString description = item.GetString(2);
    CFolioObj* target = m_pDocument->ObjectAt(pagePoint, false);
    // No object under the point: the link needs a text object of its own to sit on.
    if (!target)
        return DropLinkAsNewText(title, url, description, pagePoint);
    CTextObject* text = dynamic_cast<CTextObject*>(target);
    if (text && IsEditingText(text)) {
        // The text being edited links its selection (or the word under the drop) itself,
        // as its own undo step.
        text->InsertHyperLink(url, title, description);
        OnUpdate(nullptr, view_hint::kObject, target);
        return true;
    }
    std::unique_ptr<CHyperLink> link = EditHyperlink(m_pDocument, target, url, title, description, false);
    // Without a link from EditHyperlink the target stays as it was and the drop counts as refused.
    if (!link)
        return false;
    // This address marks an anchor, not a link to follow. Case does not matter, so "#anchor" is
    // taken the same way. The link object then goes to the anchor action instead of the link
    // action.
    if (url.compare(QLatin1String("#Anchor"), Qt::CaseInsensitive) == 0) {
        history->AddAction(
            std::make_unique<CSetAnchorAction>(target, QStringLiteral("Set Anchor"), std::move(link)), true);
        return true;
    }
    // A text object gets a raw pointer and the link is still freed here on return, whereas the
    // action in the other branch takes ownership of it.
    if (text)
        text->SetLink(link.get()); // over the whole text, replacing its links; its own step
    else
        history->AddAction(std::make_unique<CSetLinkAction>(target, LoadString(kSetLinkId), std::move(link)),
                           true);
    OnUpdate(nullptr, view_hint::kObject, target);
    return true;
}

// ---- Transparency ----

void CFolioView::SetTransparency(const COLORREF* color)
{
    if (!m_pDocument)
        return;
    CUndoManager* history = CUndoManager::Of(*m_pDocument);
    const std::vector<CFolioObj*> objects = m_selection.GetList().items;
    if (!history || objects.empty())
        return;
    // The selection may mix pictures with other objects. Without a single picture the command does
    // nothing.
    CGraphicObject* first = FirstPicture(objects);
    if (!first)
        return;
    const QString name = LoadString(kChangeTransparencyId);
    // All selected pictures follow the first one's toggled state.
    const int mode = first->GetTransparencyMode() == 0 ? 1 : 0;
    // A null colour means toggle. One lone picture needs no group, so its action goes straight
    // into the history.
    if (!color && objects.size() == 1) {
        history->AddAction(std::make_unique<CTransparencyAction>(first, name, mode), true);
    } else {
        auto group = std::make_unique<CActionGroup>(m_pDocument, name);
        for (CFolioObj* object : objects) {
            if (!AsPicture(object))
                continue;
            // A given colour does not toggle: the colour is set and transparency is turned on with
            // mode 1, even for a picture that was already transparent.
            if (color) {
                group->AddAction(std::make_unique<CTransparentColorAction>(object, name, *color), true);
                group->AddAction(std::make_unique<CTransparencyAction>(object, name, 1), true);
            } else {
                // Worked case: the first picture has mode 0 and the second mode 1. The new mode is
                // 1, so both end up transparent. Had the first been at 1, both would end at 0.
                group->AddAction(std::make_unique<CTransparencyAction>(object, name, mode), true);
            }
        }
        if (group->GetCount() > 0)
            history->AddAction(std::move(group), true);
    }
    m_pDocument->UpdateAllViews(this, view_hint::kPageSize, nullptr);
}

void CFolioView::OnObjectTransparent()
{
    SetTransparency(nullptr);
}

// The tick shows the state of the first selected picture, the same one SetTransparency toggles
// from, so it tells which way the command will go.
void CFolioView::OnUpdateObjectTransparent(QAction& action) const
{
    CGraphicObject* first = FirstPicture(m_selection.GetList().items);
    action.setEnabled(first != nullptr);
    action.setCheckable(true);
    action.setChecked(first && first->GetTransparencyMode() != 0);
}

void CFolioView::OnObjectTransparentWhite()
{
    // SetTransparency takes a pointer so that null can mean "no colour". It reads the value during
    // the call, so a local is enough.
    const COLORREF white = kWhite;
    SetTransparency(&white);
}

void CFolioView::OnUpdateObjectTransparentWhite(QAction& action) const
{
    action.setEnabled(FirstPicture(m_selection.GetList().items) != nullptr);
}

void CFolioView::OnObjectChooseTransparentColor()
{
    if (!m_pDocument)
        return;
    CUndoManager* history = CUndoManager::Of(*m_pDocument);
    CGraphicObject* object = FirstPicture(m_selection.GetList().items);
    if (!history || !object)
        return;
    // The user works on a clone. Afterwards it is compared with the original, and only the
    // differences become undoable actions; a cancelled choice leaves the object untouched.
    std::unique_ptr<CFolioObj> clone = object->Clone(true);
    auto* copy = dynamic_cast<CGraphicObject*>(clone.get());
    if (!copy)
        return;
    // The clone is detached from the document before the dialog changes it.
    copy->SetDocument(nullptr);
    copy->SetTransparencyMode(1);
    // A chooser set on the view takes the place of the dialog and must follow the same contract:
    // change the copy and return whether to accept it.
    const bool chosen =
        m_transparencyChooser ? m_transparencyChooser(*copy, this) : RunTransparencyDialog(*copy, this);
    if (!chosen)
        return;
    const QString name = LoadString(kSetPropertiesId);
    auto group = std::make_unique<CActionGroup>(m_pDocument, LoadString(kTransparentColorId));
    // The picture itself is replaced only if the dialog changed it, and only if the copy can
    // supply an image.
    if (!IsSamePicture(*copy, *object))
        if (std::unique_ptr<CLeadBitmap> picture = copy->GetImage())
            group->AddAction(std::make_unique<CImageChangeAction>(object, name, std::move(picture)), true);
    // Accepting turns transparency on even if nothing else was changed. An object at mode 0 with
    // the same picture and colour gives a group of one action.
    if (object->GetTransparencyMode() == 0)
        group->AddAction(std::make_unique<CTransparencyAction>(object, name, 1), true);
    if (copy->GetTransparentColor() != object->GetTransparentColor())
        group->AddAction(std::make_unique<CTransparentColorAction>(object, name, copy->GetTransparentColor()),
                         true);
    // An object that was already transparent and came back unchanged leaves the group empty, and
    // no undo step is made.
    if (group->GetCount() > 0)
        history->AddAction(std::move(group), true);
}

void CFolioView::OnUpdateObjectChooseTransparentColor(QAction& action) const
{
    // Counts pictures, not objects: one picture selected together with two texts still enables the
    // command, two pictures do not.
    action.setEnabled(CountPictures(m_selection.GetList().items) == 1);
}

// ---- Property sheets ----

void CFolioView::OnObjectProperties()
{
    const auto& items = m_selection.GetList().items;
    // Would take the first of several objects, but the update handler enables the command for
    // exactly one.
    if (!items.empty())
        items.front()->ShowProperties(window());
}

void CFolioView::OnUpdateObjectProperties(QAction& action) const
{
    action.setEnabled(m_selection.GetCount() == 1);
}

void CFolioView::OnPageProperties()
{
    if (m_pDocument)
        m_pDocument->GetBackground().ShowProperties(window());
}

void CFolioView::OnUpdatePageProperties(QAction& action) const
{
    action.setEnabled(m_pDocument != nullptr);
}

// ---- Remove Background, Merge ----

void CFolioView::OnObjectRemoveBackground()
{
    if (!m_pDocument)
        return;
    // Removing the background is recorded as setting it to white, which is also the state in which
    // the update handler turns the command off.
    if (CUndoManager* history = CUndoManager::Of(*m_pDocument))
        history->AddAction(std::make_unique<CBackgroundAction>(kWhite, LoadString(kRemoveBackgroundId)),
                           true);
}

void CFolioView::OnUpdateObjectRemoveBackground(QAction& action) const
{
    bool enable = false;
    if (m_pDocument) {
        const CBackgroundObject& background = m_pDocument->GetBackground();
        // Any non-zero bit depth or any colour other than white counts as a background to remove.
        // A white page with depth 0 disables the command.
        enable = background.GetBitsPerPixel() != 0 || background.GetColor() != kWhite;
    }
    action.setEnabled(enable);
}

void CFolioView::OnObjectMergeSelected()
{
    if (!m_pDocument)
        return;
    CUndoManager* history = CUndoManager::Of(*m_pDocument);
    if (!history || m_selection.GetCount() < 2)
        return;
    // The copy outlives the Clear further down; the merge action is built from it.
    const std::vector<CFolioObj*> objects = m_selection.GetList().items;
    // A link, sound, anchor or link map on any one object is enough to bring up the warning.
    const bool losesSomething = std::any_of(objects.begin(), objects.end(), [](const CFolioObj* object) {
        return object->HasActiveLink() || object->HasSound() || object->HasAnchor() || object->HasLinkMap();
    });
    // Asked before any view or object is touched, so Cancel leaves everything as it was.
    if (losesSomething && !services::EditorShell().AskOkCancel(LoadString(kMergeWarningId)))
        return;
    // The views receive the selection's own list, so this must come before the selection is
    // cleared.
    m_pDocument->UpdateAllViews(nullptr, view_hint::kObjectsRemoved, &m_selection.GetList());
    OnUpdate(nullptr, view_hint::kObjectList, nullptr);
    auto merge = std::make_unique<CMergeObjectsAction>(m_pDocument, objects, LoadString(kMergeNameId));
    // Cleared before the merge runs, so the selection does not keep pointing at objects the merge
    // takes off the page.
    m_selection.Clear();
    history->AddAction(std::move(merge), true);
}

void CFolioView::OnUpdateObjectMergeSelected(QAction& action) const
{
    const auto& items = m_selection.GetList().items;
    // The size test matters on its own, because all_of is true for an empty list.
    action.setEnabled(items.size() >= 2 &&
                      std::all_of(items.begin(), items.end(),
                                  [](const CFolioObj* object) { return object->IsMergeCandidate(); }));
}

// ---- Status-bar hint ----

QString CFolioView::GetStatusHint(CPoint clientPoint) const
{
    // ClientToDoc converts in place, hence the local copy.
    CPoint point = clientPoint;
    ClientToDoc(point);
    // The object a click would select: the topmost one under the mouse.
    CFolioObj* object = m_pDocument ? m_pDocument->ObjectAt(point, false) : nullptr;
    // Covers both the bare page and a view without a document.
    if (!object)
        return LoadString(kHintBackground);
    const bool text = object->IsTextObject();
    if (m_selection.IsSelected(object))
        return LoadString(text ? kHintSelectedText : kHintSelected);
    return LoadString(text ? kHintText : kHintObject);
}

void CFolioView::UpdateStatusHint(CPoint clientPoint)
{
    services::EditorShell().SetStatusPrompt(GetStatusHint(clientPoint));
}

QString CFolioView::GetEditedTextStatusHint() const
{
    const CTextObject* text = GetEditingTextObject();
    // With no edited text or no edit control the range is 0 to 0, which reads as "nothing
    // selected".
    const CHARRANGE sel = text && text->GetEditCtrl() ? text->GetEditCtrl()->GetSel() : CHARRANGE{};
    return LoadString(sel.cpMin != sel.cpMax ? kHintEditedTextSelected : kHintEditedText);
}

// Watches the editor's viewport, where ActivateTextEdit installs this filter. It only sets the
// hint; the base class result is returned, so the editor still gets its mouse events. Before the
// first edit there is no editor, hence the null test first.
bool CFolioView::eventFilter(QObject* watched, QEvent* event)
{
    // The mouse over the text being edited.
    if (m_pTextEdit && watched == m_pTextEdit->viewport() &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) && GetEditCtrl())
        services::EditorShell().SetStatusPrompt(GetEditedTextStatusHint());
    return QAbstractScrollArea::eventFilter(watched, event);
}
