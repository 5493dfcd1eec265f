/*
 * Tracks held keys by watching the application's key events. Install hooks the single tracker into
 * the application, its filter turns presses and releases into set entries, and IsKeyDown reads
 * that set. CHeldKeys writes to the same set, so simulated and real keys look alike to callers.
 */
#include "editor/KeyState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

CKeyTracker& CKeyTracker::Instance()
{
    static CKeyTracker tracker;
    return tracker;
}

void CKeyTracker::SetKeyDown(int key, bool down)
{
    if (down)
        m_down.insert(key);
    else
        m_down.erase(key);
}

void CKeyTracker::Install()
{
    // With no application yet the flag stays false, so a later call can still install the filter.
    if (m_bInstalled || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_bInstalled = true;
}

bool CKeyTracker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The same event reaches the filter once per object it is sent on to (a widget,
        // then its parents when ignored); the set makes that harmless.
        if (!key->isAutoRepeat())
            SetKeyDown(key->key(), event->type() == QEvent::KeyPress);
        break;
    }
    case QEvent::ApplicationDeactivate:
        ReleaseAll();
        break;
    default:
        break;
    }
    // The base filter returns false, so events are only observed and still reach their targets.
    return QObject::eventFilter(watched, event);
}

bool IsKeyDown(int key)
{
    return CKeyTracker::Instance().IsKeyDown(key);
}

CHeldKeys::CHeldKeys(std::initializer_list<int> keys) : m_keys(keys)
{
    for (int key : m_keys)
        CKeyTracker::Instance().SetKeyDown(key, true);
}

CHeldKeys::~CHeldKeys()
{
    for (int key : m_keys)
        CKeyTracker::Instance().SetKeyDown(key, false);
}
