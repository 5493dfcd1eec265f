/*
 * Edits a text object in place by showing the document of its engine directly in a QTextEdit, so
 * both work on the same text. The selection exists twice, in the widget's cursor and in the
 * engine: SyncToEngine copies it before the object or host acts and after the user moves it, and
 * SyncFromEngine copies it back after they may have changed it. Before typing changes the
 * document, the object is told through OnTypeChar or OpenTypingRecord; the host hears of it
 * afterwards. Attach chooses the object, and with none a blank document is shown.
 */
#include "text/ui/TextEditControl.h"

#include "text/RichTextEngine.h"
#include "text/TextObject.h"
#include "text/TextServices.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

CTextEditControl::CTextEditControl(QWidget* parent, ITextEditHost& host)
    : QTextEdit(parent), m_host(host), m_pBlank(std::make_unique<QTextDocument>())
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setAcceptRichText(false);
    // Qt's own undo is off here, and Attach turns it off again for each document it shows.
    setUndoRedoEnabled(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Lines wrap at a width given in pixels, which Attach and Place set, and not at the edge of
    // the widget.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setTabChangesFocus(false);
    m_pBlank->setDocumentMargin(0);
    setDocument(m_pBlank.get());
    hide();
}

CTextEditControl::~CTextEditControl()
{
    // The shown document belongs to its text object: let go of it first.
    setDocument(m_pBlank.get());
}

// A null object and an object without an engine are treated alike: m_pObject becomes null and the
// blank document is shown. Attaching the document already shown skips the exchange but still takes
// over the engine's selection.
void CTextEditControl::Attach(CTextObject* object)
{
    CRichTextEngine* engine = object ? object->GetEditCtrl() : nullptr;
    m_pObject = engine ? object : nullptr;
    QTextDocument* doc = engine ? &engine->Document() : m_pBlank.get();
    if (document() != doc) {
        // Showing a document must not change how it lays out: keep what the engine set.
        const QFont font = doc->defaultFont();
        const QTextOption option = doc->defaultTextOption();
        const qreal margin = doc->documentMargin();
        const qreal width = doc->textWidth();
        QPaintDevice* device = doc->documentLayout() ? doc->documentLayout()->paintDevice() : nullptr;
        // SyncToEngine does nothing while this is set, so the fresh cursor of the new document
        // cannot replace the engine's selection.
        m_bSyncing = true;
        setDocument(doc);
        doc->setUndoRedoEnabled(false);
        doc->setDefaultFont(font);
        doc->setDefaultTextOption(option);
        doc->setDocumentMargin(margin);
        // A document without a set width reports -1, and the wrap width then stays as it was. The
        // width is cut to whole pixels: 200.7 becomes 200.
        if (width > 0)
            setLineWrapColumnOrWidth(static_cast<int>(width));
        // Font metrics depend on the layout's paint device, so line breaks could move if it were
        // not put back.
        if (device && doc->documentLayout())
            doc->documentLayout()->setPaintDevice(device);
        m_bSyncing = false;
        // Has to be set before SyncFromEngine, which returns at once unless the engine's document
        // is the one shown.
        m_pShown = doc;
    }
    if (m_pObject)
        SyncFromEngine();
    if (m_pObject && doc->isEmpty()) {
        // An empty text is typed in its own font (the one it was made with, a dropped
        // font too): showing the document left the cursor without a format.
        QTextCursor c = textCursor();
        if (!c.hasSelection()) {
            // Without a selection this sets the format for the next typed characters and changes
            // no text.
            c.setCharFormat(c.blockCharFormat());
            m_bSyncing = true;
            setTextCursor(c);
            m_bSyncing = false;
        }
    }
}

// The colour holds red in its lowest byte, then green, then blue: 0x00FF8000 gives red 0, green
// 128 and blue 255. The rectangle is in the coordinates of the parent widget.
void CTextEditControl::Place(const CRect& rect, unsigned int background)
{
    QPalette p = palette();
    const QColor color(background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF);
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Window, color);
    setPalette(p);
    // Setting the wrap width lays the text out again, so an unchanged width is skipped.
    if (lineWrapColumnOrWidth() != rect.Width())
        setLineWrapColumnOrWidth(rect.Width());
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    // The scroll bars are hidden but the view can still scroll, for instance to follow the caret;
    // this brings the text back to the top left corner.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void CTextEditControl::SyncFromEngine()
{
    CRichTextEngine* engine = m_pObject ? m_pObject->GetEditCtrl() : nullptr;
    if (!engine || m_pShown != &engine->Document())
        return;
    // The count includes the closing paragraph mark, so "abc" has 4 characters and 3 is the last
    // valid position. An engine selection of 2 to 10 is cut to 2 to 3, since a cursor rejects a
    // position beyond the end.
    const int last = engine->Document().characterCount() - 1;
    const CHARRANGE sel = engine->GetSel();
    const int start = std::clamp<int>(sel.cpMin, 0, last);
    const int end = std::clamp<int>(sel.cpMax, 0, last);
    QTextCursor c = textCursor();
    // Besides saving work, this keeps the direction of a selection the user dragged backwards;
    // setting it anew puts the anchor at the start and the caret at the end.
    if (c.selectionStart() == start && c.selectionEnd() == end)
        return;
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    m_bSyncing = true;
    setTextCursor(c);
    m_bSyncing = false;
}

// The engine gets the lower position first whichever way the user selected, so a selection from 5
// back to 2 arrives as 2 to 5.
void CTextEditControl::SyncToEngine()
{
    CRichTextEngine* engine = m_pObject ? m_pObject->GetEditCtrl() : nullptr;
    if (!engine || m_bSyncing || m_pShown != &engine->Document())
        return;
    const QTextCursor c = textCursor();
    engine->SetSel(c.selectionStart(), c.selectionEnd());
}

// Decides which keys are kept from the window's shortcuts. Shift may be held, but Ctrl, Alt or
// Meta makes the key a possible command. Home has no text and Escape's is not printable, so both
// give false.
bool CTextEditControl::TypesText(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers != Qt::NoModifier)
        return false;
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return true;
    // Shift+Delete is left to the window, as it is a common key for Cut.
    case Qt::Key_Delete:
        return !(event.modifiers() & Qt::ShiftModifier);
    default:
        break;
    }
    const QString text = event.text();
    return !text.isEmpty() && text.front().isPrint();
}

// Wider than TypesText: it also covers editing commands with modifiers, such as deleting a word.
// Ctrl+V gives false here, because a paste reaches insertFromMimeData, which opens its own record.
bool CTextEditControl::ChangesText(const QKeyEvent& event)
{
    static const QKeySequence::StandardKey kEdits[] = {QKeySequence::Delete,
                                                       QKeySequence::Backspace,
                                                       QKeySequence::DeleteStartOfWord,
                                                       QKeySequence::DeleteEndOfWord,
                                                       QKeySequence::DeleteEndOfLine,
                                                       QKeySequence::DeleteCompleteLine,
                                                       QKeySequence::InsertParagraphSeparator,
                                                       QKeySequence::InsertLineSeparator};
    for (QKeySequence::StandardKey key : kEdits)
        if (event.matches(key))
            return true;
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)
        return true;
    const QString text = event.text();
    if (text.isEmpty() || (event.modifiers() & Qt::ControlModifier))
        return false;
    const QChar c = text.front();
    return c.isPrint() || c == u'\r' || c == u'\n' || c == u'\t';
}

bool CTextEditControl::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // A command a key starts works on the selection as the user sees it.
        SyncToEngine();
        // Typing is the control's; every other key is the window's accelerator when it
        // has one (Ctrl+B, Ctrl+E, Home ...), else it comes to keyPressEvent.
        if (TypesText(*static_cast<QKeyEvent*>(e)))
            e->accept();
        else
            e->ignore();
        // The base class is not asked, as it would claim keys such as copy and paste for itself
        // before the window could use them.
        return true;
    }
    return QTextEdit::event(e);
}

void CTextEditControl::keyPressEvent(QKeyEvent* e)
{
    // The host may act on the selection, so the engine must have the current one first; if the
    // host handles the key, the engine's selection is taken back.
    SyncToEngine();
    if (m_host.OnEditorKey(*e)) {
        SyncFromEngine();
        return;
    }
    if (!m_pObject) {
        QTextEdit::keyPressEvent(e);
        return;
    }
    // The object is told before the base class changes the shared document. Backspace is passed as
    // 8 and Enter as 13, a printable key as its first UTF-16 unit; others, such as Delete, Tab or
    // Ctrl+Backspace, just open a record.
    const bool changes = ChangesText(*e);
    if (changes) {
        const QString text = e->text();
        const bool backspace = e->key() == Qt::Key_Backspace && !(e->modifiers() & Qt::ControlModifier);
        if (backspace)
            m_pObject->OnTypeChar(8);
        else if (!text.isEmpty() && text.front().isPrint() && !(e->modifiers() & Qt::ControlModifier))
            m_pObject->OnTypeChar(text.front().unicode());
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            m_pObject->OnTypeChar(13);
        else
            m_pObject->OpenTypingRecord();
    }
    QTextEdit::keyPressEvent(e);
    SyncToEngine();
    if (changes) {
        // The pointer hides while the user types and comes back with the mouse.
        viewport()->setCursor(Qt::BlankCursor);
        m_host.OnEditorTyped();
    }
}

void CTextEditControl::inputMethodEvent(QInputMethodEvent* e)
{
    SyncToEngine();
    // Text still being composed commits and replaces nothing, so it opens no record and sends no
    // notice to the host.
    const bool changes = !e->commitString().isEmpty() || e->replacementLength() > 0;
    if (changes && m_pObject) {
        if (!e->commitString().isEmpty())
            m_pObject->OnTypeChar(e->commitString().front().unicode());
        else
            m_pObject->OpenTypingRecord();
    }
    QTextEdit::inputMethodEvent(e);
    SyncToEngine();
    if (changes)
        m_host.OnEditorTyped();
}

void CTextEditControl::mousePressEvent(QMouseEvent* e)
{
    QTextEdit::mousePressEvent(e);
    SyncToEngine();
}

void CTextEditControl::mouseMoveEvent(QMouseEvent* e)
{
    if (viewport()->cursor().shape() == Qt::BlankCursor)
        viewport()->setCursor(Qt::IBeamCursor);
    QTextEdit::mouseMoveEvent(e);
    SyncToEngine();
}

void CTextEditControl::mouseReleaseEvent(QMouseEvent* e)
{
    QTextEdit::mouseReleaseEvent(e);
    SyncToEngine();
}

void CTextEditControl::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTextEdit::mouseDoubleClickEvent(e);
    SyncToEngine();
}

void CTextEditControl::dragEnterEvent(QDragEnterEvent* e)
{
    if (m_pObject && !text_services::GetDroppedFontSpec(e->mimeData()).isEmpty()) {
        // The selection goes to the engine first, so that the object saves the one the user sees.
        SyncToEngine();
        m_pObject->SaveSelection();
        e->acceptProposedAction();
        return;
    }
    QTextEdit::dragEnterEvent(e);
}

// Qt asks again on each move of a drag, so the font test of dragEnterEvent is repeated here.
void CTextEditControl::dragMoveEvent(QDragMoveEvent* e)
{
    if (m_pObject && !text_services::GetDroppedFontSpec(e->mimeData()).isEmpty()) {
        e->acceptProposedAction();
        return;
    }
    QTextEdit::dragMoveEvent(e);
}

void CTextEditControl::dropEvent(QDropEvent* e)
{
    const QString fontSpec = m_pObject ? text_services::GetDroppedFontSpec(e->mimeData()) : QString();
    if (!fontSpec.isEmpty()) {
        // The caret goes where the font was dropped; the text there takes the face.
        setTextCursor(cursorForPosition(e->position().toPoint()));
        // The object applies the font at the engine's selection, so the new caret must reach the
        // engine before the call.
        SyncToEngine();
        const bool applied = m_pObject->ApplyDroppedFont(fontSpec);
        SyncFromEngine();
        if (applied)
            m_host.OnEditorTyped();
        e->acceptProposedAction();
        return;
    }
    // A drag inside the text moves it: both the removal and the insertion are typing.
    if (m_pObject && canInsertFromMimeData(e->mimeData()))
        m_pObject->OpenTypingRecord();
    QTextEdit::dropEvent(e);
    SyncToEngine();
    m_host.OnEditorTyped();
}

void CTextEditControl::contextMenuEvent(QContextMenuEvent* e)
{
    m_host.OnEditorContextMenu(e->globalPos());
    // Accepting stops the event from going on to the parent widget.
    e->accept();
}

bool CTextEditControl::canInsertFromMimeData(const QMimeData* source) const
{
    return source && (CTextObject::CanPasteFrom(source) || source->hasImage() || source->hasHtml());
}

// Qt calls this for a paste and for a drop. The object does the insertion instead of the base
// class, so the selection to replace is sent to the engine first and the resulting caret is
// fetched afterwards.
void CTextEditControl::insertFromMimeData(const QMimeData* source)
{
    if (!m_pObject)
        return;
    SyncToEngine();
    m_pObject->OpenTypingRecord();
    m_pObject->InsertData(source);
    SyncFromEngine();
}

QMimeData* CTextEditControl::createMimeDataFromSelection() const
{
    if (!m_pObject)
        return QTextEdit::createMimeDataFromSelection();
    // Qt declares this method const, while SyncToEngine is not. The copy is made from the engine's
    // selection, which therefore has to be current.
    const_cast<CTextEditControl*>(this)->SyncToEngine();
    // The caller (the text edit's drag) takes the data.
    return m_pObject->CopySelection().release();
}
