// CHoverButton: a picture button of the start-up windows. Its four pictures are named
// after the button: NAME + "U" (up), "O" (the mouse over it), "D" (pressed) and "X"
// (disabled). It tells its parent when the mouse enters it (Entered) and leaves it (Left),
// so the welcome window can show a preview of what the button does. A disabled button
// keeps its disabled picture and tells nothing. The pictures may have transparent corners,
// where the window behind the button shows.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QString>

class CHoverButton : public QAbstractButton {
    Q_OBJECT
  public:
    enum State { kUp = 0, kOver = 1, kDown = 2, kDisabled = 3 };

    CHoverButton(QWidget* parent, int id);

    // Loads the four pictures and sizes the button to the up picture; a missing picture
    // leaves its state drawn without one. False when the up picture is missing.
    bool Setup(const QString& name);

    int GetControlId() const { return m_id; }
    State GetState() const { return m_state; }
    // Does nothing while the button is disabled.
    void SetState(State state);
    const QImage& Picture(State state) const { return m_pictures[state]; }

    QSize sizeHint() const override;

  signals:
    void Entered(CHoverButton* button);
    void Left(CHoverButton* button);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    int m_id;
    State m_state = kUp;
    QImage m_pictures[4];
};
