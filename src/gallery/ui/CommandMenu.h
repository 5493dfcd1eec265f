// A popup menu of a gallery's commands: each item's id (0 a separator), text and enabled
// state; the id chosen, or 0 when the menu was dismissed.
#pragma once

#include "platform/Types.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

template <class Items> UINT TrackCommandMenu(const Items& items, const QPoint& at, QWidget* parent)
{
    QMenu menu(parent);
    for (const auto& item : items) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(item.text);
        action->setData(item.id);
        action->setEnabled(item.enabled);
    }
    const QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toUInt() : 0;
}
