// CTextEditControl: the in-place editor of a text object, a QTextEdit in the page view's
// viewport showing the object's own document. It has no frame, scroll bars or margin of
// its own and lays the text out at the object's width, so no pixel of the text moves
// when editing starts or ends.
//
// Its own undo, context menu and rich-text import are off. Every change the user makes
// (typed characters, Delete, word deletions, input-method text, drags inside the text)
// first opens the object's typing record; the keys of the page's commands (undo, redo,
// clipboard, formatting, caret keys) go to the host, so Ctrl+Z and Ctrl+Y reach the
// page's history and pasted data reaches the text object. The control and the object's
// engine share one selection: the control hands its cursor to the engine after every
// user event, and takes the engine's back when the host asks.
#pragma once

#include "platform/Geometry.h"

#include <QPointer>
#include <QTextEdit>
#include <memory>

class CTextObject;
class QTextDocument;

class ITextEditHost {
  public:
    virtual ~ITextEditHost() = default;
    // A key of the page's commands: true when the host took it.
    virtual bool OnEditorKey(QKeyEvent& event) = 0;
    // After a user event changed the text: page modified, caret kept in sight.
    virtual void OnEditorTyped() = 0;
    // The text's own context menu at the global point.
    virtual void OnEditorContextMenu(const QPoint& globalPos) = 0;
};

class CTextEditControl : public QTextEdit {
    Q_OBJECT
  public:
    CTextEditControl(QWidget* parent, ITextEditHost& host);
    ~CTextEditControl() override;

    // Shows the object's document (nullptr: none); the engine's selection becomes the
    // cursor.
    void Attach(CTextObject* object);
    CTextObject* Object() const { return m_pObject; }
    // The control over the rectangle (the parent's coordinates), laid out at its width.
    void Place(const CRect& rect, unsigned int background);
    // The engine's selection to the cursor, and back.
    void SyncFromEngine();
    void SyncToEngine();

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // A dragged font is taken by the text under it (the saved selection or the word).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

  private:
    // Keys that type into the text, which no accelerator may take from the control.
    static bool TypesText(const QKeyEvent& event);
    // Whether the key changes the text when the control handles it.
    static bool ChangesText(const QKeyEvent& event);

    ITextEditHost& m_host;
    CTextObject* m_pObject = nullptr; // not owned
    QPointer<QTextDocument> m_pShown;
    std::unique_ptr<QTextDocument> m_pBlank;
    bool m_bSyncing = false;
};
