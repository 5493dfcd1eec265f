// CSplashWnd: the borderless window with the product picture (277, 600 x 400) shown in the
// middle of the screen while the main window is built. It goes after 750 ms, or at the
// first key or mouse-button press anywhere in the program, which it eats; everything
// else passes. While it exists an application-wide event filter watches for that press.
//
// There is at most one splash window; whether it may be shown at all is set once from
// the command line (a program started for embedding shows none).
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>

class CSplashWnd : public QWidget {
  public:
    static constexpr int kPictureId = 277;
    static constexpr int kDelayMs = 750;

    ~CSplashWnd() override;
    CSplashWnd(const CSplashWnd&) = delete;
    CSplashWnd& operator=(const CSplashWnd&) = delete;

    static void EnableSplashScreen(bool enable);
    static bool IsSplashScreenEnabled();
    // When enabled and none exists, shows the splash window centred on the parent's screen
    // (the primary screen without a parent) and paints it at once. A missing picture shows
    // nothing. picture names the resource; tests replace it.
    static void ShowSplashScreen(QWidget* parent, const QString& picture = QString::number(kPictureId));
    // True when the event is a key or mouse-button press and a splash window exists: the
    // window goes and the event must be eaten.
    static bool PreTranslateAppMessage(QEvent* event);
    // Removes the splash window and repaints the main window at once.
    static void HideSplashScreen();
    // The splash window on show, or nullptr.
    static CSplashWnd* Current();

    QTimer& Timer() { return m_timer; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    class CInputFilter;
    CSplashWnd(QImage picture, QWidget* parent);

    QImage m_picture;
    QTimer m_timer;
    std::unique_ptr<CInputFilter> m_filter;
};
