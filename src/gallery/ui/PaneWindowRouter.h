// How the gallery window's events reach its panes. Controls of the panes report to the
// window they are children of, as scroll and command messages (CPaneScrollEvent,
// CPaneCommandEvent); the router watches the window and turns presses, double-clicks,
// context menus, the wheel, those messages and the mouse's hovering into pane calls,
// offered to the panes in order until one takes them.
#pragma once

#include "gallery/ui/BrowserPane.h"

#include <QEvent>
#include <QObject>
#include <QScrollBar>
#include <QString>
#include <vector>

// A scroll action of a pane's scroll bar, sent to the bar's parent window.
class CPaneScrollEvent : public QEvent {
  public:
    CPaneScrollEvent(QScrollBar* bar, int code, int position)
        : QEvent(EventType()), m_bar(bar), m_code(code), m_position(position)
    {
    }
    static QEvent::Type EventType();
    QScrollBar* Bar() const { return m_bar; }
    int Code() const { return m_code; }
    int Position() const { return m_position; }

  private:
    QScrollBar* m_bar;
    int m_code;
    int m_position;
};

// A button's command (its control id and a notification code, 0 for a click), sent to
// the button's parent window.
class CPaneCommandEvent : public QEvent {
  public:
    CPaneCommandEvent(UINT id, int code) : QEvent(EventType()), m_id(id), m_code(code) {}
    static QEvent::Type EventType();
    UINT Id() const { return m_id; }
    int Code() const { return m_code; }

  private:
    UINT m_id;
    int m_code;
};

// The scroll bar of a pane group. It never moves by itself: every action, and every
// wheel notch over it, goes to the parent window as a scroll message, and the group's
// rules set the new position.
class CPaneScrollBar : public QScrollBar {
  public:
    CPaneScrollBar(Qt::Orientation orientation, QWidget* parent);

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    void Send(int code, int position);
    void OnAction(int action);
    int m_wheelRemainder = 0;
};

// Sends the command of a click to the window (helper of the pane buttons).
void SendPaneCommand(QWidget* window, UINT id, int code);

class CPaneWindowRouter : public QObject {
    Q_OBJECT
  public:
    // Watches the window and every window that becomes its child.
    explicit CPaneWindowRouter(QWidget* window);
    ~CPaneWindowRouter() override;

    // The panes in the order they are asked (not owned).
    void SetPanes(std::vector<CBrowserPane*> panes) { m_panes = std::move(panes); }

    // The prompt for what lies under the screen point; false when no pane gives one.
    bool GetPrompt(const QPoint& screenPoint, QString& text);
    // The last prompt shown (empty when none).
    const QString& CurrentPrompt() const { return m_prompt; }

  signals:
    // A new prompt for the status bar (empty: clear it).
    void PromptChanged(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The child of the window under the screen point; nullptr over the window itself.
    QWidget* ChildAt(const QPoint& screenPoint) const;
    void Watch(QObject* object);
    void UpdatePrompt(const QPoint& screenPoint);
    template <typename Call> bool Offer(Call call);

    QWidget* m_window; // not owned
    std::vector<CBrowserPane*> m_panes;
    QString m_prompt;
};
