/*
 * Keeps a control id on the widget itself as a dynamic property, so it lasts as long as the widget
 * does.
 */
#include "gallery/ui/BrowserPane.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr char kControlIdProperty[] = "latticaControlId";

} // namespace

void SetControlId(QWidget* window, int id)
{
    window->setProperty(kControlIdProperty, id);
}

int GetControlId(const QWidget* window)
{
    const QVariant v = window != nullptr ? window->property(kControlIdProperty) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}
