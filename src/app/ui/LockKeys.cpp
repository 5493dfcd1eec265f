// The lock keys' state for the status bar, read with XKB when the program runs on X11.
// Apart from the rest: the X11 headers define names the toolkit uses.
#include "app/ui/ToolBars.h"

#include <QGuiApplication>

#if defined(LATTICA_HAVE_X11) && QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#define LATTICA_READ_XKB 1
#endif

std::optional<int> ReadLockKeys()
{
#ifdef LATTICA_READ_XKB
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    int keys = 0;
    const char* names[] = {"Caps Lock", "Num Lock", "Scroll Lock"};
    for (int i = 0; i < 3; ++i) {
        Bool on = False;
        const Atom atom = XInternAtom(display, names[i], True);
        if (atom != None && XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on)
            keys |= 1 << i;
    }
    return keys;
#else
    return std::nullopt;
#endif
}
