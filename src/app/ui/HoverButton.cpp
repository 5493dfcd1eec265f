/*
 * Shows one of four pictures, with m_state as the record of which. The mouse handlers turn events
 * into SetState calls; SetState repaints and emits Entered or Left as kOver begins or ends.
 * Enabling and disabling write m_state directly and so send no signal. Until Setup has loaded
 * pictures, paintEvent fills a plain rectangle.
 */
#include "app/ui/HoverButton.h"

#include "app/ui/StartupPictures.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

CHoverButton::CHoverButton(QWidget* parent, int id) : QAbstractButton(parent), m_id(id)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

bool CHoverButton::Setup(const QString& name)
{
    static constexpr char kLetters[] = {'U', 'O', 'D', 'X'};
    // The letters stand in the order of State, so that m_state can index m_pictures: index 2 is
    // kDown and loads NAME + "D".
    for (int i = 0; i < 4; ++i)
        m_pictures[i] = LoadStartupPicture(name + QLatin1Char(kLetters[i]), true);
    setObjectName(name);
    if (!m_pictures[kUp].isNull())
        resize(m_pictures[kUp].size());
    m_state = isEnabled() ? kUp : kDisabled;
    update();
    return !m_pictures[kUp].isNull();
}

QSize CHoverButton::sizeHint() const
{
    return m_pictures[kUp].isNull() ? QSize(80, 28) : m_pictures[kUp].size();
}

void CHoverButton::SetState(State state)
{
    // Mouse moves repeat the same state many times; this return keeps it to one Entered per hover.
    if (!isEnabled() || state == m_state)
        return;
    const State old = m_state;
    m_state = state;
    update();
    if (state == kOver)
        emit Entered(this);
    // Pressing also ends a hover: kOver to kDown emits Left.
    if (old == kOver)
        emit Left(this);
}

void CHoverButton::mouseMoveEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint())) {
        if (event->buttons() & Qt::LeftButton)
            SetState(kDown);
        else
            SetState(kOver);
    } else {
        SetState(kUp);
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CHoverButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetState(kDown);
    QAbstractButton::mousePressEvent(event);
}

void CHoverButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetState(kUp);
    // The click goes out last: its handler may close the window.
    QAbstractButton::mouseReleaseEvent(event);
}

void CHoverButton::enterEvent(QEnterEvent* event)
{
    SetState(kOver);
    QAbstractButton::enterEvent(event);
}

void CHoverButton::leaveEvent(QEvent* event)
{
    SetState(kUp);
    QAbstractButton::leaveEvent(event);
}

void CHoverButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Set directly: the disabled state is no hover and tells the parent nothing.
        m_state = isEnabled() ? kUp : kDisabled;
        update();
    }
}

void CHoverButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& picture = m_pictures[m_state];
    if (picture.isNull()) {
        painter.fillRect(rect(), palette().button());
        return;
    }
    // Source and target have equal sizes, so the picture is not scaled; a smaller button cuts it
    // at the right and bottom.
    painter.drawImage(rect(), picture, QRect(QPoint(0, 0), size()));
}
