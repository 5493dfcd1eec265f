/*
 * Paints a framed box in a stored colour or in one asked from a callback at each paint; SetColor
 * drops the callback, which GetColor would otherwise prefer.
 */
#include "documents/ui/ColorSwatch.h"

#include <QPainter>

CColorSwatch::CColorSwatch(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setMinimumSize(32, 20);
}

CColorSwatch::CColorSwatch(std::function<COLORREF()> source, QWidget* parent) : CColorSwatch(parent)
{
    m_source = std::move(source);
}

void CColorSwatch::SetColor(COLORREF color)
{
    m_source = nullptr;
    m_color = color;
    update();
}

void CColorSwatch::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect().adjusted(2, 2, -2, -2), ToQColor(GetColor()));
}
