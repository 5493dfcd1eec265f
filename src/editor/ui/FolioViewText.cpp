// The page view's side of editing text in place: which text object is edited, starting
// and ending editing, the editor's keys and notifications, keeping the caret in sight,
// and the commands that act on the edited text's selection or on the selected text
// objects (formatting, upper case, links, spelling, background).
#include "editor/ui/FolioView.h"

#include "editor/ActionGroup.h"
#include "editor/EditorShell.h"
#include "editor/KeyState.h"
#include "editor/PropertyActions.h"
#include "editor/UndoManager.h"
#include "editor/ui/TextCreationDialogs.h"
#include "objects/GraphicObject.h"
#include "objects/HyperLink.h"
#include "platform/StringTable.h"
#include "text/RichTextEngine.h"
#include "text/SpellCheckHook.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"
#include "text/TextServices.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>

namespace {

// Runs in-place text editing and the text commands. Each text object holds its own engine control
// and its editing flag; the view owns a single CTextEditControl that is attached to the edited
// text. A key or a triggered action goes through RunTextAction to a handler, which works on the
// edited text if there is one and otherwise on the selected objects, gathering their changes into
// one undo group. Handlers change the engine directly, so SyncFromEngine must follow to bring the
// widget in line. ActivateTextEdit ends other edits first, which keeps one text at a time in
// editing.
constexpr UINT kTextStyleNameId = 190;
constexpr UINT kUpperCaseNameId = 188;
constexpr UINT kChangesToTextObjectsId = 194;
constexpr UINT kTextBackColorNameId = 217;
constexpr UINT kTransparentTextBackNameId = 218;
constexpr UINT kRemoveLinksNameId = 220;
constexpr UINT kTextPropertiesNameId = 67;

// One table row serves three purposes: OnEditorKey looks up the key, MakeTextActions creates an
// action for the id, and TextCommandIds lists it. A new command also needs its cases in
// IsTextActionEnabled and RunTextAction.
struct STextCommand {
    UINT id;
    QKeyCombination key;
};

// The keys of the text commands (none for those the menus alone reach). In the program
// the frame's accelerators own these keys and route them here; the edit control hands a
// key to the view itself only when no accelerator takes it (a view without a frame).
const STextCommand kTextCommands[] = {
    {CFolioView::kTextPlain, Qt::CTRL | Qt::Key_Space},
    {CFolioView::kTextUpperCase, Qt::CTRL | Qt::SHIFT | Qt::Key_A},
    {CFolioView::kTextExtendLeft, Qt::SHIFT | Qt::Key_Left},
    {CFolioView::kTextExtendRight, Qt::SHIFT | Qt::Key_Right},
    {CFolioView::kTextPrevParagraph, Qt::CTRL | Qt::Key_Up},
    {CFolioView::kTextNextParagraph, Qt::CTRL | Qt::Key_Down},
    {CFolioView::kTextLineEnd, QKeyCombination(Qt::Key_End)},
    {CFolioView::kTextLineStart, QKeyCombination(Qt::Key_Home)},
    {CFolioView::kTextHome, Qt::CTRL | Qt::Key_Home},
    {CFolioView::kTextEnd, Qt::CTRL | Qt::Key_End},
    {CFolioView::kFormatTextBackColor, QKeyCombination()},
    {CFolioView::kFormatTextColor, QKeyCombination()},
    {CFolioView::kFormatLeftJustify, Qt::CTRL | Qt::Key_L},
    {CFolioView::kFormatCenterJustify, Qt::CTRL | Qt::Key_E},
    {CFolioView::kFormatRightJustify, Qt::CTRL | Qt::Key_R},
    {CFolioView::kFormatFirstLineIndent, Qt::CTRL | Qt::Key_M},
    {CFolioView::kFormatHangingIndent, Qt::CTRL | Qt::Key_F},
    {CFolioView::kFormatParagraphIndent, QKeyCombination()},
    {CFolioView::kRemoveLink, QKeyCombination()},
    {CFolioView::kLinkInfo, QKeyCombination()},
    {CFolioView::kCheckSpelling, QKeyCombination()},
    {CFolioView::kFormatTransparentTextBack, QKeyCombination()},
    {CFolioView::kToolbarTextColor, QKeyCombination()},
    {CFolioView::kFormatFont, Qt::CTRL | Qt::Key_D},
};

// A range test, so the ids from kTextExtendLeft to kTextEnd must stay consecutive and hold nothing
// but caret commands. An id placed among them would be sent to OnTextCaretCommand.
bool IsCaretCommand(UINT id)
{
    return id >= CFolioView::kTextExtendLeft && id <= CFolioView::kTextEnd;
}

// The cast is unchecked and relies on IsTextObject being true only for a CTextObject. Null gives
// null.
CTextObject* AsText(CFolioObj* object)
{
    return object && object->IsTextObject() ? static_cast<CTextObject*>(object) : nullptr;
}

// The text objects among the selected ones, in selection order.
std::vector<CTextObject*> SelectedTexts(const CPageSelection& selection)
{
    std::vector<CTextObject*> texts;
    for (CFolioObj* object : selection.GetList().items)
        if (CTextObject* text = AsText(object))
            texts.push_back(text);
    return texts;
}

} // namespace

// ---- Which text is edited ----

CTextObject* CFolioView::GetEditingTextObject() const
{
    if (!m_pDocument)
        return nullptr;
    // The editing flag lives in the objects and is looked up afresh on each call, so a text that
    // has left the page's list is no longer found. The first flagged text wins.
    for (const auto& object : m_pDocument->GetObjectList())
        if (CTextObject* text = AsText(object.get()); text && text->IsEditing())
            return text;
    return nullptr;
}

// Gives the view's editor widget, not the engine control that a text object's own GetEditCtrl
// returns. Null when the widget is attached to another object or to none, so callers test it
// before syncing.
CTextEditControl* CFolioView::GetEditCtrl() const
{
    CTextObject* text = GetEditingTextObject();
    return text && m_pTextEdit && m_pTextEdit->Object() == text ? m_pTextEdit.get() : nullptr;
}

// Stricter than the object's own flag: the widget must also be attached to this object and not
// hidden. DropStaleTextEditing uses the difference to find leftover edits.
bool CFolioView::IsEditingText(const CTextObject* object) const
{
    return object && m_pTextEdit && m_pTextEdit->Object() == object && object->IsEditing() &&
           !m_pTextEdit->isHidden();
}

void CFolioView::ActivateTextEdit(CTextObject* object)
{
    // An object that is not in this page's list is ignored; editing it could not be found again by
    // GetEditingTextObject.
    if (!m_pDocument || !object || m_pDocument->IndexOf(object) < 0)
        return;
    // Other texts stop editing before this one starts, so that the search for the edited text has
    // one answer.
    for (const auto& other : m_pDocument->GetObjectList())
        if (CTextObject* text = AsText(other.get()); text && text != object)
            text->EndEdit();
    // The engine control is made ready when it does not exist yet or when stored text still waits
    // to be loaded. The argument says whether a control was already there.
    if (!object->GetEditCtrl() || object->HasStoredText())
        object->Realize(object->GetEditCtrl() != nullptr);
    // Must precede PlaceTextEditor below, which finds its text through the editing flag.
    object->StartEdit();
    // The widget is created on the first edit and then reused for later ones.
    if (!m_pTextEdit) {
        m_pTextEdit = std::make_unique<CTextEditControl>(viewport(), *this);
        // Moves over the editor show the edited text's hint.
        m_pTextEdit->viewport()->setMouseTracking(true);
        m_pTextEdit->viewport()->installEventFilter(this);
    }
    // Attached before it is placed: PlaceTextEditor hides and detaches a widget whose object is
    // not the edited text.
    m_pTextEdit->Attach(object);
    PlaceTextEditor();
    m_pTextEdit->show();
    m_pTextEdit->setFocus();
    m_selection.InvalidateObject(object);
    UpdateTextActions();
}

void CFolioView::EndTextEditing()
{
    // Remembered before the flags are cleared, because the lookup finds nothing afterwards and the
    // object still has to be repainted.
    CTextObject* edited = GetEditingTextObject();
    // Runs over all texts on the page rather than just the one found, so a second leftover flag is
    // cleared too.
    if (m_pDocument)
        for (const auto& object : m_pDocument->GetObjectList())
            if (CTextObject* text = AsText(object.get()))
                text->EndEdit();
    if (m_pTextEdit && (m_pTextEdit->Object() || !m_pTextEdit->isHidden())) {
        // Read before hide(), since a hidden widget loses the focus. The view takes the focus over
        // only if the editor had it, so ending an edit does not steal it from another window.
        const bool focused = m_pTextEdit->hasFocus();
        m_pTextEdit->hide();
        m_pTextEdit->Attach(nullptr);
        if (focused)
            setFocus();
    }
    if (edited)
        m_selection.InvalidateObject(edited);
    UpdateTextActions();
}

bool CFolioView::EditSelectedTextObject()
{
    if (m_selection.GetCount() == 0)
        return false;
    // Only the first selected object is looked at. If it is not a text the answer is false, even
    // if a text follows it in the selection.
    CTextObject* text = AsText(m_selection.GetList().items.front());
    if (!text)
        return false;
    ActivateTextEdit(text);
    return true;
}

bool CFolioView::SetEditSel(int start, int end)
{
    CTextObject* text = GetEditingTextObject();
    if (!text || !text->GetEditCtrl())
        return false;
    // The engine holds the real selection; the widget, if there is one, copies it afterwards.
    text->GetEditCtrl()->SetSel(start, end);
    if (CTextEditControl* editor = GetEditCtrl())
        editor->SyncFromEngine();
    return true;
}

// Moves the widget over the edited text. Called again after typing and scrolling, since both can
// shift or resize the text's place in the window.
void CFolioView::PlaceTextEditor()
{
    CTextObject* text = GetEditingTextObject();
    if (!m_pTextEdit)
        return;
    if (!text || m_pTextEdit->Object() != text) {
        // The edited object left the page or stopped editing behind our back.
        if (!m_pTextEdit->isHidden() || m_pTextEdit->Object()) {
            m_pTextEdit->hide();
            m_pTextEdit->Attach(nullptr);
        }
        return;
    }
    CRect rect = text->GetPosition();
    DocToClient(rect);
    // A text without a fill colour is edited on white.
    m_pTextEdit->Place(rect, text->HasFillColor() ? text->GetFillColor() : 0xFFFFFF);
}

void CFolioView::ScrollToCaret()
{
    CTextObject* text = GetEditingTextObject();
    if (!text || !text->GetEditCtrl())
        return;
    // Follows the start of the selection. The engine gives the position relative to the text, so
    // the object's top-left corner is added to get page coordinates.
    CPoint caret = text->GetEditCtrl()->PosFromChar(text->GetEditCtrl()->GetSel().cpMin);
    caret.Offset(text->GetBounds(false).left, text->GetBounds(false).top);
    const CPoint scroll = GetScrollPosition();
    const CSize client = GetClientSize();
    CPoint target = scroll;
    // The view scrolls only when the caret is out of sight, and then puts it a quarter of the way
    // in. With scroll 0, height 400 and caret at 500, the target is 500 - 100 = 400, which shows
    // the caret 100 below the top edge. A caret at exactly 400 already counts as outside.
    if (caret.y < scroll.y || caret.y >= scroll.y + client.cy)
        target.y = caret.y - client.cy / 4;
    if (caret.x < scroll.x || caret.x >= scroll.x + client.cx)
        target.x = caret.x - client.cx / 4;
    if (target != scroll) {
        ScrollToPosition(target);
        OnUpdate(nullptr, view_hint::kPageSize, nullptr);
    }
    // Done even without scrolling, because callers rely on the widget being in place afterwards.
    PlaceTextEditor();
}

// ---- The editor's notifications ----

bool CFolioView::OnEditorKey(QKeyEvent& event)
{
    // Undo, redo and the clipboard keys go to the view's own commands, so the widget does not
    // handle them itself. True means the key is used up, false leaves it to the editor.
    if (event.matches(QKeySequence::Undo)) {
        OnEditUndo();
        return true;
    }
    // Ctrl+Y is accepted in addition to the platform's own redo keys.
    if (event.matches(QKeySequence::Redo) ||
        (event.modifiers() == Qt::ControlModifier && event.key() == Qt::Key_Y)) {
        OnEditRedo();
        return true;
    }
    if (event.matches(QKeySequence::Cut)) {
        OnEditCut();
        return true;
    }
    if (event.matches(QKeySequence::Copy)) {
        OnEditCopy();
        return true;
    }
    if (event.matches(QKeySequence::Paste)) {
        OnEditPaste();
        return true;
    }
    if (event.matches(QKeySequence::SelectAll)) {
        if (CTextObject* text = GetEditingTextObject())
            text->SelectAll();
        return true;
    }
    const QKeyCombination pressed = event.keyCombination();
    for (const STextCommand& command : kTextCommands) {
        // Rows without a key hold Key_unknown. They are skipped, or a key press that Qt cannot
        // identify would match the first of them.
        if (command.key.key() == Qt::Key_unknown || command.key != pressed)
            continue;
        // A disabled command still uses up its key. With only a caret and no selection, Ctrl+L
        // does nothing and is not passed on to the editor.
        if (IsTextActionEnabled(command.id))
            RunTextAction(command.id);
        return true;
    }
    return false;
}

// Brings the page in line after the edited text has changed. EditTextClear, EditTextCopy when
// cutting, and EditTextPaste call it too, so it is not for typed keys alone.
void CFolioView::OnEditorTyped()
{
    CTextObject* text = GetEditingTextObject();
    if (!text)
        return;
    text->RequestResize();
    // The height is fitted before the page size is worked out, which depends on how far the text
    // now reaches.
    text->FitHeightToText(nullptr);
    if (m_pDocument) {
        m_pDocument->SetModifiedFlag(true);
        // The page follows a text that typing took past its edge (the text keeps its
        // top-left corner, so nothing is shifted).
        const CSize size = m_pDocument->GetPageSize();
        m_pDocument->RecalcPageSize(nullptr, nullptr);
        // Other views are told only if the size really changed, which spares them an update on
        // each key.
        if (m_pDocument->GetPageSize() != size)
            m_pDocument->UpdateAllViews(nullptr, view_hint::kPageSize, nullptr);
    }
    PlaceTextEditor();
    ScrollToCaret();
    UpdateTextActions();
}

void CFolioView::OnEditorContextMenu(const QPoint& globalPos)
{
    constexpr UINT kMenuTextWithinObject = 239;
    // The view has no menu of its own: without a handler nothing is shown.
    if (m_contextMenuHandler)
        m_contextMenuHandler(kMenuTextWithinObject, globalPos);
}

// ---- Formats ----

void CFolioView::GetSelectionTextFormat(CTextFormat* format)
{
    if (!format)
        return;
    // Starts from an empty format, so values the caller left in it do not count.
    format->Clear(false);
    if (CTextObject* text = GetEditingTextObject()) {
        text->GetFormatOfSelection(format);
        return;
    }
    // The selected texts all report into the same format, which ends up describing what they
    // share.
    for (CFolioObj* object : m_selection.GetList().items) {
        if (CTextObject* text = AsText(object))
            text->GetFormatOfWholeText(format);
        // Once each property is mixed, further texts cannot change the result.
        if (format->IsAllMixed())
            break;
    }
}

// For an edited text this is 1 with a selection and 0 with just a caret, whatever else is selected
// on the page. Otherwise it counts the selected texts.
int CFolioView::CountTextTargets() const
{
    if (CTextObject* text = GetEditingTextObject()) {
        const CHARRANGE sel = text->GetEditCtrl() ? text->GetEditCtrl()->GetSel() : CHARRANGE{};
        return sel.cpMin != sel.cpMax ? 1 : 0;
    }
    int count = 0;
    for (CFolioObj* object : m_selection.GetList().items)
        count += AsText(object) ? 1 : 0;
    return count;
}

void CFolioView::ApplyTextFormatToSelection(const CTextFormat& format)
{
    if (!m_pDocument)
        return;
    // An edited text takes the format on its own selection and gets no group; the selected objects
    // are left alone even if there are several.
    if (CTextObject* text = GetEditingTextObject()) {
        text->ApplyTextFormat(nullptr, format, false);
        if (CTextEditControl* editor = GetEditCtrl())
            editor->SyncFromEngine();
        ScrollToCaret();
        return;
    }
    CUndoManager* history = CUndoManager::Of(*m_pDocument);
    if (!history)
        return;
    setUpdatesEnabled(false);
    auto group = std::make_unique<CActionGroup>(m_pDocument, LoadString(kTextStyleNameId));
    // Loops over a copy of the list, so a change to the selection while formats are applied cannot
    // upset the loop.
    for (CFolioObj* object : std::vector<CFolioObj*>(m_selection.GetList().items))
        if (CTextObject* text = AsText(object))
            text->ApplyTextFormat(group.get(), format, true);
    if (group->GetCount() > 0)
        history->AddAction(std::move(group), false);
    OnUpdate(nullptr, view_hint::kObjectList, nullptr);
    setUpdatesEnabled(true);
    ScrollToCaret();
}

void CFolioView::OnTextPlain()
{
    // The mask limits the format to these three properties. They are set to off explicitly, so
    // mixed text becomes plain throughout while font and colour stay.
    CTextFormat format(CTextFormat::kBold | CTextFormat::kItalic | CTextFormat::kUnderline);
    format.SetBold(CTextFormat::kOff);
    format.SetItalic(CTextFormat::kOff);
    format.SetUnderline(CTextFormat::kOff);
    ApplyTextFormatToSelection(format);
}

void CFolioView::OnFormatJustify(int alignment)
{
    CTextFormat format(CTextFormat::kAlignment);
    format.SetAlignment(alignment, CTextFormat::kKnown);
    ApplyTextFormatToSelection(format);
}

void CFolioView::OnFormatIndent(int mode)
{
    CTextFormat format(CTextFormat::kIndentation);
    // Reads the current indentation first; the choice below depends on it.
    GetSelectionTextFormat(&format);
    // Control held while the command runs takes an existing indentation away (the
    // selection reads back as indents, so indented text is text with an indent).
    const bool indented = format.GetIndentMode() == CTextFormat::kIndentMixed ||
                          format.GetStartIndent() != 0 || format.GetOffset() != 0;
    // Ctrl+M and Ctrl+F hold Control down themselves. So by key, the first press on text without
    // an indent applies one, and a second press finds it indented and takes it away. From a menu
    // without Control the step is applied each time.
    const bool remove = IsKeyDown(Qt::Key_Control) && indented;
    format.SetIndentMode(remove ? CTextFormat::kIndentAbsolute : mode, false);
    ApplyTextFormatToSelection(format);
}

void CFolioView::OnFormatFont()
{
    CTextFormat format(CTextFormat::kAll);
    // The dialog opens with the present format. If there is no dialog or it is cancelled, nothing
    // is applied.
    GetSelectionTextFormat(&format);
    text_services::IFontDialog* dialog = text_services::FontDialog();
    if (dialog && dialog->Run(format, this))
        ApplyTextFormatToSelection(format);
}

void CFolioView::OnFormatTextColor()
{
    COLORREF color = 0;
    // A cancelled colour choice returns before anything is changed.
    if (!services::EditorShell().ChooseColor(color))
        return;
    CTextFormat format(CTextFormat::kColor);
    format.SetColor(color, CTextFormat::kKnown);
    ApplyTextFormatToSelection(format);
}

void CFolioView::OnTextUpperCase()
{
    if (!m_pDocument)
        return;
    if (CTextObject* text = GetEditingTextObject()) {
        // The edited text passes no group, unlike the loop over selected objects further down.
        text->MakeUpperCase(nullptr, nullptr);
        if (CTextEditControl* editor = GetEditCtrl())
            editor->SyncFromEngine();
        ScrollToCaret();
        return;
    }
    CUndoManager* history = CUndoManager::Of(*m_pDocument);
    if (!history)
        return;
    // The pointers are collected up front, so the count for the step name and the loop work on the
    // same texts.
    const std::vector<CTextObject*> texts = SelectedTexts(m_selection);
    if (texts.empty())
        return;
    setUpdatesEnabled(false);
    OnUpdate(nullptr, view_hint::kObjectList, nullptr);
    // One object's step carries the command's own name.
    auto group = std::make_unique<CActionGroup>(
        m_pDocument, LoadString(texts.size() > 1 ? kChangesToTextObjectsId : kUpperCaseNameId));
    for (CTextObject* text : texts)
        text->MakeUpperCase(group.get(), nullptr);
    if (group->GetCount() > 0)
        history->AddAction(std::move(group), false);
    EndTextEditing();
    OnUpdate(nullptr, view_hint::kObjectList, nullptr);
    setUpdatesEnabled(true);
}

// ---- Background ----

namespace {

// Shared frame of the two background commands: make builds the action for one text, and the
// actions of all selected texts become one undo step. It goes by the selected objects, not by a
// selection inside an edited text, and IsTextActionEnabled refuses both commands during editing.
template <class Make> void RecordBackgroundGroup(CFolioView& view, UINT nameId, Make make)
{
    CFolioDoc* page = view.GetDocument();
    // Without a page or a history it returns before updates are switched off, so the view cannot
    // be left frozen.
    CUndoManager* history = page ? CUndoManager::Of(*page) : nullptr;
    if (!history)
        return;
    view.setUpdatesEnabled(false);
    view.OnUpdate(nullptr, view_hint::kObjectList, nullptr);
    auto group = std::make_unique<CActionGroup>(page, LoadString(nameId));
    for (CFolioObj* object : view.Selection().GetList().items)
        if (CTextObject* text = AsText(object))
            group->AddAction(make(text), true);
    if (group->GetCount() > 0)
        history->AddAction(std::move(group), true);
    view.OnUpdate(nullptr, view_hint::kObjectList, nullptr);
    view.setUpdatesEnabled(true);
}

} // namespace

void CFolioView::OnFormatTextBackColor()
{
    COLORREF color = 0;
    if (!services::EditorShell().ChooseColor(color))
        return;
    // The colour is captured by value; each text gets its own action with the same colour.
    RecordBackgroundGroup(*this, kTextBackColorNameId, [color](CTextObject* text) {
        return std::make_unique<CTextBackColorAction>(text, LoadString(kTextPropertiesNameId), color);
    });
}

void CFolioView::OnFormatTransparentTextBack()
{
    RecordBackgroundGroup(*this, kTransparentTextBackNameId, [](CTextObject* text) {
        return std::make_unique<CTextBackTransparentAction>(text, LoadString(kTextPropertiesNameId));
    });
}

// ---- Links and spelling ----

void CFolioView::OnRemoveLink()
{
    if (!m_pDocument)
        return;
    if (CTextObject* text = GetEditingTextObject()) {
        // Limited to the selection inside the edited text. Other objects on the page keep their
        // links.
        text->RemoveLinksInSelection(nullptr);
        if (CTextEditControl* editor = GetEditCtrl())
            editor->SyncFromEngine();
        return;
    }
    CUndoManager* history = CUndoManager::Of(*m_pDocument);
    if (!history)
        return;
    setUpdatesEnabled(false);
    const QString name = LoadString(kRemoveLinksNameId);
    auto group = std::make_unique<CActionGroup>(m_pDocument, name);
    // Texts remove their own links and add the steps to the group. A picture has its link replaced
    // by null, and only if it has one, so untouched pictures add no step.
    for (CFolioObj* object : std::vector<CFolioObj*>(m_selection.GetList().items)) {
        if (CTextObject* text = AsText(object))
            text->RemoveLinksInSelection(group.get());
        else if (dynamic_cast<CGraphicObject*>(object) && object->GetLink())
            group->AddAction(std::make_unique<CSetLinkAction>(object, name, nullptr), true);
    }
    if (group->GetCount() > 0) {
        history->AddAction(std::move(group), false);
        OnUpdate(nullptr, view_hint::kObjectList, nullptr);
    }
    OnUpdate(nullptr, view_hint::kObjectList, nullptr);
    setUpdatesEnabled(true);
}

void CFolioView::OnLinkInfo()
{
    if (CTextObject* text = GetEditingTextObject()) {
        const CHARRANGE sel = text->GetEditCtrl()->GetSel();
        // A bare caret asks for the link at that position, a selection for the links within it.
        if (sel.cpMin == sel.cpMax)
            text->GetLinkMgr()->ShowLinkInfoAt(sel.cpMin);
        else
            text->GetLinkMgr()->ShowLinkInfoInRange(sel.cpMin, sel.cpMax);
        return;
    }
    for (CFolioObj* object : m_selection.GetList().items) {
        if (CTextObject* text = AsText(object)) {
            // The first text in the selection ends the search, whether or not it has anything to
            // show. Pictures before it are passed over if they have no address.
            if (text->GetLinkMgr())
                text->GetLinkMgr()->ShowLinkInfo(0);
            return;
        }
        const CHyperLink* link = dynamic_cast<CGraphicObject*>(object) ? object->GetLink() : nullptr;
        const QString href = link ? link->ResolveHref(CHyperLink::kDisplay) : QString();
        // An object that is neither text nor a picture with a usable address is skipped and the
        // next one is tried.
        if (href.isEmpty())
            continue;
        const SLinkInfoTexts texts = LinkInfoTexts(link);
        text_services::Shell().ShowLinkDescription(texts.title, href, texts.description);
        return;
    }
}

// "Check Spelling": one run over the edited text or over every selected text object, with
// one dialog and one summary. The run's replacements are one undo step, each object's
// record opened just before its first replacement (typing not yet recorded becomes its
// own step first).
void CFolioView::OnCheckSpelling()
{
    constexpr UINT kCheckSpellingNameId = 61726;
    if (CTextObject* text = GetEditingTextObject()) {
        // The callback runs before a text's first replacement, so typing not yet recorded is
        // closed off under id 0 and does not mix with the corrections.
        text_services::RunSpellCheck(this, {text},
                                     [](CTextObject& t) { t.RecordTextChange(0, nullptr, nullptr); });
        // Recorded after the run, so that the corrections form a step under the command's name.
        text->RecordTextChange(kCheckSpellingNameId, nullptr, nullptr);
        if (CTextEditControl* editor = GetEditCtrl())
            editor->SyncFromEngine();
        return;
    }
    if (!m_pDocument)
        return;
    const std::vector<CTextObject*> texts = SelectedTexts(m_selection);
    if (texts.empty())
        return;
    EndTextEditing();
    auto group = std::make_unique<CActionGroup>(m_pDocument, LoadString(kCheckSpellingNameId));
    // A plain pointer for the callback and the loop, while the unique_ptr keeps ownership. It must
    // not be used once the group has been moved into the history.
    CActionGroup* steps = group.get();
    text_services::RunSpellCheck(this, texts,
                                 [steps](CTextObject& t) { t.RecordTextChange(0, nullptr, steps); });
    for (CTextObject* text : texts)
        text->RecordTextChange(kCheckSpellingNameId, nullptr, steps);
    // If nothing was recorded, or there is no history, the group is simply freed here.
    if (CUndoManager* history = CUndoManager::Of(*m_pDocument); history && group->GetCount() > 0)
        history->AddAction(std::move(group), false);
    OnUpdate(nullptr, view_hint::kObjectList, nullptr);
}

// ---- Caret keys ----

void CFolioView::OnTextCaretCommand(UINT id)
{
    CTextObject* text = GetEditingTextObject();
    // Without an edited text only Home and End act, and they scroll the page. This matches
    // IsTextActionEnabled, which leaves just these two enabled then.
    if (!text) {
        if (id == kTextHome) {
            horizontalScrollBar()->setValue(0);
            verticalScrollBar()->setValue(0);
            OnUpdate(nullptr, view_hint::kPageSize, nullptr);
        } else if (id == kTextEnd) {
            // End goes to the bottom but keeps the horizontal position, while Home resets both
            // bars.
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
            OnUpdate(nullptr, view_hint::kPageSize, nullptr);
        }
        return;
    }
    switch (id) {
    case kTextExtendLeft:
        text->ExtendSelectionLeft();
        break;
    case kTextExtendRight:
        text->ExtendSelectionRight();
        break;
    case kTextPrevParagraph:
        text->MoveToPreviousParagraph();
        break;
    case kTextNextParagraph:
        text->MoveToNextParagraph();
        break;
    case kTextLineEnd:
        text->MoveToLineEnd();
        break;
    case kTextLineStart:
        text->MoveToLineStart();
        break;
    case kTextHome:
        text->MoveToTextStart();
        break;
    case kTextEnd:
        text->MoveToTextEnd();
        break;
    default:
        // An id outside the caret range changes nothing, so the sync and scroll below are skipped.
        return;
    }
    // The caret was moved in the engine, so the widget must take over the new selection before the
    // view scrolls to it.
    if (CTextEditControl* editor = GetEditCtrl())
        editor->SyncFromEngine();
    ScrollToCaret();
}

void CFolioView::OnInsertTextFromFile()
{
    CTextCreationDialogs dialogs(window());
    // The texts are placed from the current scroll position, the corner of the page now in view.
    text_creation::ImportTextFiles(*this, GetScrollPosition(), true, dialogs);
}

// ---- The actions ----

void CFolioView::MakeTextActions()
{
    for (const STextCommand& command : kTextCommands) {
        auto action = std::make_unique<QAction>();
        // The id stored here is how TextAction and UpdateTextActions find the command again.
        action->setData(command.id);
        // No shortcut: a second binding of a frame key would make both ambiguous.
        const UINT id = command.id;
        // The id is captured by value, since the lambda runs long after the loop has ended. With
        // the view as context, the connection ends with it.
        connect(action.get(), &QAction::triggered, this, [this, id] { RunTextAction(id); });
        addAction(action.get());
        // QWidget::addAction does not take ownership, so the view keeps the action alive in this
        // list.
        m_textActions.push_back(std::move(action));
    }
    // Enabled states are set once the list is complete.
    UpdateTextActions();
}

std::vector<UINT> CFolioView::TextCommandIds()
{
    std::vector<UINT> ids;
    for (const STextCommand& command : kTextCommands)
        ids.push_back(command.id);
    return ids;
}

QAction* CFolioView::TextAction(UINT id) const
{
    // Null for an id without a row in the command table.
    for (const auto& action : m_textActions)
        if (action->data().toUInt() == id)
            return action.get();
    return nullptr;
}

bool CFolioView::IsTextActionEnabled(UINT id)
{
    CTextObject* text = GetEditingTextObject();
    // Stays 0 to 0 without an edit control, which the tests below read as a caret without a
    // selection.
    const CHARRANGE sel = text && text->GetEditCtrl() ? text->GetEditCtrl()->GetSel() : CHARRANGE{};
    int selectedTexts = 0;
    for (CFolioObj* object : m_selection.GetList().items)
        selectedTexts += AsText(object) ? 1 : 0;
    if (IsCaretCommand(id))
        return text || id == kTextHome || id == kTextEnd;
    switch (id) {
    case kFormatLeftJustify:
    case kFormatCenterJustify:
    case kFormatRightJustify:
    case kFormatFirstLineIndent:
    case kFormatHangingIndent:
    case kFormatParagraphIndent:
    case kFormatFont:
        // While editing, a caret alone is not enough; these formats need selected characters.
        // Outside editing one selected text suffices.
        return text ? sel.cpMin != sel.cpMax : selectedTexts > 0;
    case kFormatTextBackColor:
    case kFormatTransparentTextBack:
        // The background belongs to the whole object, so it cannot be changed from inside an edit.
        return !text && selectedTexts > 0;
    case kFormatTextColor:
    case kToolbarTextColor: {
        CTextFormat format(CTextFormat::kColor);
        GetSelectionTextFormat(&format);
        // Any state other than unset enables the command, so the test depends on
        // GetSelectionTextFormat having found a text to report on.
        return format.GetColorState() != CTextFormat::kUnset;
    }
    case kCheckSpelling:
        return text || selectedTexts > 0;
    case kRemoveLink: {
        if (text) {
            CTextLinkMgr* links = text->GetLinkMgr();
            // With a caret there must be a link at that very position; with a selection a link
            // anywhere in the range is enough.
            return links && (sel.cpMin == sel.cpMax ? links->FindLinkAt(sel.cpMin) != nullptr
                                                    : links->HasLinkInRange(sel.cpMin, sel.cpMax));
        }
        for (CFolioObj* object : m_selection.GetList().items)
            if (object->HasHyperlinks(true) > 0)
                return true;
        return false;
    }
    case kLinkInfo: {
        if (text) {
            CTextLinkMgr* links = text->GetLinkMgr();
            // Enabled with the caret on a link, or when the text has exactly one link, wherever
            // the caret is.
            return links &&
                   ((sel.cpMin == sel.cpMax && links->FindLinkAt(sel.cpMin)) || links->GetCount() == 1);
        }
        int count = 0;
        for (CFolioObj* object : m_selection.GetList().items) {
            count += object->HasHyperlinks(false);
            // Only "exactly one" matters, so counting stops at two. Two pictures with one link
            // each give 2 and disable the command.
            if (count >= 2)
                break;
        }
        return count == 1;
    }
    case kTextPlain:
    case kTextUpperCase:
        return text || selectedTexts > 0;
    default:
        // A command without a case here is enabled at all times.
        return true;
    }
}

// Nothing calls this on its own when the state changes; code that starts or ends editing or alters
// the text has to call it.
void CFolioView::UpdateTextActions()
{
    for (const auto& action : m_textActions)
        action->setEnabled(IsTextActionEnabled(action->data().toUInt()));
}

// Does not test whether the command is enabled. OnEditorKey does so before calling, and a disabled
// QAction does not trigger.
void CFolioView::RunTextAction(UINT id)
{
    if (IsCaretCommand(id)) {
        OnTextCaretCommand(id);
        return;
    }
    switch (id) {
    case kTextPlain:
        OnTextPlain();
        break;
    case kTextUpperCase:
        OnTextUpperCase();
        break;
    case kFormatTextBackColor:
        OnFormatTextBackColor();
        break;
    case kFormatTextColor:
    // The toolbar button and the menu entry have separate ids but share one handler.
    case kToolbarTextColor:
        OnFormatTextColor();
        break;
    case kFormatLeftJustify:
        OnFormatJustify(PFA_LEFT);
        break;
    case kFormatCenterJustify:
        OnFormatJustify(PFA_CENTER);
        break;
    case kFormatRightJustify:
        OnFormatJustify(PFA_RIGHT);
        break;
    case kFormatFirstLineIndent:
        OnFormatIndent(CTextFormat::kFirstLineStep);
        break;
    case kFormatHangingIndent:
        OnFormatIndent(CTextFormat::kHangingStep);
        break;
    case kFormatParagraphIndent:
        OnFormatIndent(CTextFormat::kParagraphStep);
        break;
    case kRemoveLink:
        OnRemoveLink();
        break;
    case kLinkInfo:
        OnLinkInfo();
        break;
    case kCheckSpelling:
        OnCheckSpelling();
        break;
    case kFormatTransparentTextBack:
        OnFormatTransparentTextBack();
        break;
    case kFormatFont:
        OnFormatFont();
        break;
    default:
        break;
    }
    // A command may have changed links, formats or the selection, which decide what is enabled
    // next.
    UpdateTextActions();
}

// ---- Edit commands on the edited text ----

bool CFolioView::EditTextClear()
{
    CTextObject* text = GetEditingTextObject();
    // False means that no text is being edited. True is returned even if nothing is selected,
    // because the command still belongs to the text and not to the selected objects.
    if (!text || !text->GetEditCtrl())
        return false;
    const CHARRANGE sel = text->GetEditCtrl()->GetSel();
    if (sel.cpMin == sel.cpMax)
        return true;
    // Typing not yet recorded becomes a step of its own first, so undoing the deletion does not
    // take that typing with it.
    text->RecordTextChange(0, nullptr, nullptr);
    // The link manager must be told while the selected characters still exist; after ReplaceSel
    // their range is gone.
    if (text->GetLinkMgr())
        text->GetLinkMgr()->BeforeCut();
    text->GetEditCtrl()->ReplaceSel(QString());
    text->RequestResize();
    // Recorded after the deletion, under the name of the clear command.
    text->RecordTextChange(CTextObject::kClearNameId, nullptr, nullptr);
    if (CTextEditControl* editor = GetEditCtrl())
        editor->SyncFromEngine();
    OnEditorTyped();
    return true;
}

bool CFolioView::EditTextCopy(bool cut)
{
    CTextObject* text = GetEditingTextObject();
    if (!text || !text->GetEditCtrl())
        return false;
    const CHARRANGE sel = text->GetEditCtrl()->GetSel();
    // With a bare caret the clipboard keeps its present content.
    if (sel.cpMin == sel.cpMax)
        return true;
    std::unique_ptr<QMimeData> data = cut ? text->Cut() : text->CopySelection();
    // The clipboard takes ownership in setMimeData, hence release(). It is called only once a
    // clipboard is known to exist, so otherwise the unique_ptr still frees the data.
    if (data)
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setMimeData(data.release());
    // A plain copy leaves the text as it is and needs no refresh.
    if (cut) {
        if (CTextEditControl* editor = GetEditCtrl())
            editor->SyncFromEngine();
        OnEditorTyped();
    }
    return true;
}

bool CFolioView::EditTextPaste()
{
    CTextObject* text = GetEditingTextObject();
    if (!text)
        return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // This data belongs to the clipboard and must not be freed here.
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (data)
        text->Paste(data);
    if (CTextEditControl* editor = GetEditCtrl())
        editor->SyncFromEngine();
    OnEditorTyped();
    return true;
}

bool CFolioView::HasTextOrObjectSelection() const
{
    // While a text is edited its own selection decides: a bare caret gives false even if objects
    // are selected on the page.
    if (CTextObject* text = GetEditingTextObject()) {
        const CHARRANGE sel = text->GetEditCtrl() ? text->GetEditCtrl()->GetSel() : CHARRANGE{};
        return sel.cpMin != sel.cpMax;
    }
    return m_selection.GetCount() > 0;
}

void CFolioView::DropStaleTextEditing()
{
    if (!m_pDocument)
        return;
    // Looks for texts still flagged as editing although the widget is hidden or attached
    // elsewhere. Their edit is ended and they are repainted; the text shown in the editor is left
    // alone.
    for (const auto& object : m_pDocument->GetObjectList())
        if (CTextObject* text = AsText(object.get()); text && text->IsEditing() && !IsEditingText(text)) {
            text->EndEdit();
            m_selection.InvalidateObject(text);
        }
}
