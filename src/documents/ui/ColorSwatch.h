// The colour swatch of dialogs and property pages: a static control filled with a colour,
// 2 pixels in from every side.
#pragma once

#include "platform/ColorRef.h"

#include <QFrame>
#include <functional>

class CColorSwatch : public QFrame {
    Q_OBJECT
  public:
    // Shows its own colour (SetColor).
    explicit CColorSwatch(QWidget* parent = nullptr);
    // Shows what the source answers each time it paints; update() after it changes.
    CColorSwatch(std::function<COLORREF()> source, QWidget* parent);

    COLORREF GetColor() const { return m_source ? m_source() : m_color; }
    // Shows that colour from now on.
    void SetColor(COLORREF color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    COLORREF m_color = 0xFFFFFF;
    std::function<COLORREF()> m_source;
};
