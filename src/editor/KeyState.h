// Which keys are held down right now. Commands whose behaviour changes with a held key
// (Space Evenly, the mouse tools, turning a picture) ask here at the moment they run,
// rather than trusting the modifier flags of some earlier event.
//
// The state is kept by a tracker that sees every key event of the application: a key is
// down from its first press (repeats ignored) to its release, and every key counts as up
// again once the application loses the focus, since its releases go elsewhere then.
#pragma once

#include <QObject>
#include <set>

class CKeyTracker : public QObject {
  public:
    // The one tracker of the process.
    static CKeyTracker& Instance();

    // Qt key codes (Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_F4, Qt::Key_F...).
    bool IsKeyDown(int key) const { return m_down.count(key) != 0; }
    // Also for tests, which hold keys without sending events.
    void SetKeyDown(int key, bool down);
    void ReleaseAll() { m_down.clear(); }

    // Installs the tracker as an event filter of the application (once).
    void Install();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CKeyTracker() = default;
    std::set<int> m_down;
    bool m_bInstalled = false;
};

// Shorthand for CKeyTracker::Instance().IsKeyDown.
bool IsKeyDown(int key);

// While it exists, the given keys count as held; released again afterwards.
class CHeldKeys {
  public:
    explicit CHeldKeys(std::initializer_list<int> keys);
    ~CHeldKeys();
    CHeldKeys(const CHeldKeys&) = delete;
    CHeldKeys& operator=(const CHeldKeys&) = delete;

  private:
    std::set<int> m_keys;
};
