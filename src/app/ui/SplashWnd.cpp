#include "app/ui/SplashWnd.h"

#include "app/ui/StartupPictures.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {

bool g_enabled = false;
// The one splash window; it owns itself from its creation to its removal.
std::unique_ptr<CSplashWnd> g_splash;

bool IsDismissingPress(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick: {
        const auto button = static_cast<const QMouseEvent&>(event).button();
        return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
    }
    default:
        return false;
    }
}

} // namespace

// Gives the splash window the first look at every event of the program.
class CSplashWnd::CInputFilter : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A key that is a shortcut would run its command before the key press arrives:
        // claim it for the press, which then dismisses the window and is eaten.
        if (event->type() == QEvent::ShortcutOverride && g_splash) {
            event->accept();
            return true;
        }
        return PreTranslateAppMessage(event);
    }
};

CSplashWnd::CSplashWnd(QImage picture, QWidget* parent)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(std::move(picture)), m_filter(std::make_unique<CInputFilter>())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    setFixedSize(m_picture.size());
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [] { HideSplashScreen(); });
    qApp->installEventFilter(m_filter.get());
}

CSplashWnd::~CSplashWnd()
{
    qApp->removeEventFilter(m_filter.get());
}

void CSplashWnd::EnableSplashScreen(bool enable)
{
    g_enabled = enable;
}

bool CSplashWnd::IsSplashScreenEnabled()
{
    return g_enabled;
}

void CSplashWnd::ShowSplashScreen(QWidget* parent, const QString& picture)
{
    if (!g_enabled || g_splash)
        return;
    QImage image = LoadStartupPicture(picture);
    if (image.isNull())
        return;
    g_splash.reset(new CSplashWnd(std::move(image), parent));
    g_splash->show();
    g_splash->repaint();
    g_splash->m_timer.start();
}

bool CSplashWnd::PreTranslateAppMessage(QEvent* event)
{
    if (!g_splash || !event || !IsDismissingPress(*event))
        return false;
    HideSplashScreen();
    return true;
}

void CSplashWnd::HideSplashScreen()
{
    if (!g_splash)
        return;
    // The window may be inside one of its own handlers (its timer): it is hidden and
    // forgotten now, and deleted once control is back in the event loop.
    CSplashWnd* going = g_splash.release();
    qApp->removeEventFilter(going->m_filter.get());
    going->m_timer.stop();
    going->hide();
    going->deleteLater();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            window->repaint();
}

CSplashWnd* CSplashWnd::Current()
{
    return g_splash.get();
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}
